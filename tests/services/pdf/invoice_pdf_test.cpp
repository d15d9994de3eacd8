#include "pdf_probe.h"

#include "services/pdf/pdf_service.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

pdfdoc::InvoiceDocument sampleInvoice(InvoiceLanguage language, int lines = 3)
{
    pdfdoc::InvoiceDocument doc;
    doc.business.shopName = QStringLiteral("ZELTO Market");
    doc.business.address = QStringLiteral("هەولێر، شەقامی ٦٠ مەتری");
    doc.business.phone = QStringLiteral("0750 123 4567");
    doc.business.publicEmail = QStringLiteral("shop@example.com");
    doc.business.socialLine = QStringLiteral("fb: zeltomarket • insta: @zelto.market • wa: +964 750 123 4567");
    doc.business.website = QStringLiteral("zelto.example");
    doc.language = language;
    doc.currency = QStringLiteral("USD");
    doc.exchangeRate = 1310;
    doc.invoiceNumber = QStringLiteral("INV-2026-000042");
    doc.invoiceDate = QDateTime(QDate(2026, 3, 5), QTime(14, 30));
    doc.paymentMethod = QStringLiteral("cash");
    doc.customerName = QStringLiteral("ئاراس محەمەد");
    doc.customerPhone = QStringLiteral("0770 555 1212");
    doc.customerAddress = QStringLiteral("سلێمانی");
    for (int i = 0; i < lines; ++i) {
        pdfdoc::SaleLine line;
        line.product.id = 100 + i;
        line.product.name = i % 2 == 0 ? QStringLiteral("مۆبایلی سامسۆنگ %1").arg(i + 1)
                                       : QStringLiteral("USB-C Cable %1").arg(i + 1);
        line.product.description = i == 0 ? QStringLiteral("ڕەنگی ڕەش، ١٢٨ گێگابایت") : QString();
        if (i == 0)
            line.serialNumbers = {QStringLiteral("SN-A1"), QStringLiteral("SN-A2")};
        line.qty = i == 0 ? 2 : 1;
        line.unitPrice = 1310 * (10 + i);
        line.unitLabel = i == 1 ? QStringLiteral("ctn") : QString();
        doc.items.append(line);
    }
    doc.paid = 1310 * 10;
    return doc;
}

} // namespace

TEST(InvoicePdf, RendersInKurdishEnglishAndArabic)
{
    for (const auto &[language, name] : {std::pair{InvoiceLanguage::kurdish, "invoice_ku"},
                                         std::pair{InvoiceLanguage::english, "invoice_en"},
                                         std::pair{InvoiceLanguage::arabic, "invoice_ar"}}) {
        const QByteArray bytes = PdfService::buildInvoice(sampleInvoice(language));
        PdfProbe probe(bytes, QString::fromLatin1(name));
        EXPECT_EQ(probe.pageCount(), 1) << name;
        const QString text = probe.text();
        EXPECT_TRUE(text.contains(QStringLiteral("INV-2026-000042"))) << name;
        bool embedded = false;
        const QStringList fonts = probe.fonts(&embedded);
        EXPECT_TRUE(embedded) << name;
        EXPECT_TRUE(onlyBundledFonts(fonts)) << name << " " << fonts.join(QLatin1Char(',')).toStdString();
        probe.pngs();
    }
}
