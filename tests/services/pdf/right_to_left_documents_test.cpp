#include "pdf_probe.h"
#include "sample_documents.h"

#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "services/pdf/contract_pdf.h"
#include "services/pdf/payment_voucher_pdf_service.h"
#include "services/pdf/pdf_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const std::pair<InvoiceLanguage, const char *> arabicAndKurdish[] = {{InvoiceLanguage::arabic, "ar"},
                                                                     {InvoiceLanguage::kurdish, "ku"}};

// Where each caption starts on the first line of the -layout text that holds all of them as
// whole words; empty when no line does.
std::vector<qsizetype> captionColumns(const QString &layout, const QStringList &captions)
{
    for (const QString &line : layout.split(QLatin1Char('\n'))) {
        std::vector<qsizetype> columns;
        for (const QString &caption : captions) {
            const QRegularExpression word(QStringLiteral("(?:^|\\s)(") + QRegularExpression::escape(caption)
                                          + QStringLiteral(")(?:\\s|$)"));
            const auto match = word.match(line);
            if (!match.hasMatch())
                break;
            columns.push_back(match.capturedStart(1));
        }
        if (columns.size() == size_t(captions.size()))
            return columns;
    }
    return {};
}

struct TableCase
{
    const char *document;
    std::function<QByteArray(InvoiceLanguage)> build;
    // Texts of the table's columns in their order (captions, or the cells of one row), per
    // language; chosen among those that pdftotext reads back whole.
    QStringList arabic, kurdish;
};

const TableCase tableCases[] = {
    {"invoice",
     [](InvoiceLanguage language) {
         // In dinars, so that the Arabic-script currency label follows every amount.
         auto doc = sampleInvoice(language);
         doc.currency = QStringLiteral("IQD");
         doc.exchangeRate = 1;
         return PdfService::buildInvoice(doc);
     },
     {QStringLiteral("#"), QStringLiteral("الصنف"), QStringLiteral("الكمية"), QStringLiteral("سعر")},
     {QStringLiteral("#"), QStringLiteral("نرخی"), QStringLiteral("کۆ")}},
    {"purchase", [](InvoiceLanguage language) { return PdfService::buildSupplierPurchaseReceipt(samplePurchase(language)); },
     {QStringLiteral("#"), QStringLiteral("المادة"), QStringLiteral("الكمية"), QStringLiteral("المجموع")},
     {QStringLiteral("#"), QStringLiteral("بر"), QStringLiteral("نرخی"), QStringLiteral("کۆ")}},
    {"voucher",
     [](InvoiceLanguage language) { return PaymentVoucherPdfService::_build(sampleVoucher(VoucherKind::receipt, language)); },
     // The opening-balance row: document, date and amount (the details print in the document's language).
     {QStringLiteral("OPENING"), QStringLiteral("2026-02-01"), QStringLiteral("1,000")},
     {QStringLiteral("OPENING"), QStringLiteral("2026-02-01"), QStringLiteral("1,000")}},
};

double luminance(QColor color)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// Contrast against white of the darkest ink inside a box of the page (points), drawn at 300 dpi.
double inkContrast(const QImage &page, const QRectF &box)
{
    const double scale = 300.0 / 72.0;
    const QRect pixels = QRectF(box.left() * scale, box.top() * scale, box.width() * scale, box.height() * scale)
                             .toAlignedRect()
                             .intersected(page.rect());
    double darkest = 1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            darkest = std::min(darkest, luminance(page.pixelColor(x, y)));
    }
    return 1.05 / (darkest + 0.05);
}

} // namespace

// The document tables keep their columns running from the left edge in right-to-left documents:
// the first column ("#", or the document number of a voucher's allocation) stands at the left.
TEST(RightToLeftDocuments, TablesKeepTheirColumnsFromTheLeft)
{
    for (const TableCase &c : tableCases) {
        for (const auto &[language, code] : arabicAndKurdish) {
            const QString name = QStringLiteral("columns_%1_%2").arg(QLatin1String(c.document), QLatin1String(code));
            PdfProbe probe(c.build(language), name);
            probe.pngs();
            const QStringList &captions = language == InvoiceLanguage::arabic ? c.arabic : c.kurdish;
            const std::vector<qsizetype> columns = captionColumns(probe.text(1), captions);
            ASSERT_FALSE(columns.empty()) << name.toStdString() << "\n" << probe.text(1).toStdString();
            EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end())) << name.toStdString();
        }
    }
}

// The invoice family and the contract print the shop's logo when one is set and the built-in logo
// otherwise (one rule for all of them); the vouchers always print the built-in one.
TEST(DocumentLogos, TheShopLogoWhereTheDocumentCarriesOne)
{
    const QString shopLogo = QStringLiteral("97x61");
    const QString brandLogo = QStringLiteral("160x160");
    struct Case
    {
        const char *document;
        std::function<QByteArray(const QString &logo)> build;
        bool carriesShopLogo;
    };
    const Case cases[] = {
        {"invoice",
         [](const QString &logo) {
             auto doc = sampleInvoice(InvoiceLanguage::kurdish);
             doc.business.logoDataUri = logo;
             return PdfService::buildInvoice(doc);
         },
         true},
        {"purchase",
         [](const QString &logo) {
             auto doc = samplePurchase(InvoiceLanguage::kurdish);
             doc.business.logoDataUri = logo;
             return PdfService::buildSupplierPurchaseReceipt(doc);
         },
         true},
        {"return",
         [](const QString &logo) {
             pdfdoc::ReturnReceiptDocument doc;
             doc.shopName = QStringLiteral("ZELTO Market");
             doc.businessLogo = logo;
             doc.language = InvoiceLanguage::kurdish;
             doc.returnRow = {{QStringLiteral("return_no"), QStringLiteral("SR-1")}};
             return PdfService::buildSupplierReturnReceipt(doc);
         },
         true},
        {"contract",
         [](const QString &logo) {
             ContractRecord contract;
             contract.contractNo = QStringLiteral("CON-2026-000004");
             contract.customerName = QStringLiteral("دیلان کەریم");
             contract.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
             contract.total = 500;
             return ContractPdf::build({}, {}, contract, QStringLiteral("ku"), logo, QStringLiteral("ZELTO Market"), 0, 1310);
         },
         true},
        // A voucher prints the program's mark whatever logo the shop has.
        {"voucher",
         [](const QString &) { return PaymentVoucherPdfService::_build(sampleVoucher(VoucherKind::receipt, InvoiceLanguage::kurdish)); },
         false},
    };
    for (const Case &c : cases) {
        // A usable shop logo, none, and one that does not decode.
        for (const auto &[logo, usable] : {std::pair{shopLogoDataUri(), true}, std::pair{QString(), false},
                                           std::pair{QStringLiteral("data:image/png;base64,broken"), false}}) {
            const bool shop = c.carriesShopLogo && usable;
            const QStringList images = PdfProbe(c.build(logo), QStringLiteral("logo_%1").arg(QLatin1String(c.document))).imageSizes();
            EXPECT_EQ(images.contains(shopLogo), shop) << c.document << " " << images.join(',').toStdString();
            EXPECT_EQ(images.contains(brandLogo), !shop) << c.document << " " << images.join(',').toStdString();
        }
    }
}

// The supplier's phone and address lines of the purchase receipt stand on a white box: they must
// read at a contrast of at least 4.5 : 1.
TEST(PurchaseReceiptPdf, SupplierContactLinesAreReadable)
{
    for (const InvoiceLanguage language : {InvoiceLanguage::kurdish, InvoiceLanguage::arabic, InvoiceLanguage::english}) {
        auto doc = samplePurchase(language);
        doc.supplier->address = QStringLiteral("Erbil 60m Street");
        PdfProbe probe(PdfService::buildSupplierPurchaseReceipt(doc), QStringLiteral("purchase_contact"));
        const QImage page = probe.pageImage(1, 300);
        ASSERT_FALSE(page.isNull());
        int checked = 0;
        for (const PdfProbe::Word &word : probe.words(1)) {
            if (word.text != QLatin1String("0770") && word.text != QLatin1String("60m"))
                continue;
            ++checked;
            EXPECT_GE(inkContrast(page, word.box), 4.5) << word.text.toStdString();
        }
        EXPECT_EQ(checked, 2);
    }
}

// A preview title made of a caption and a number is shown in the interface language.
TEST(PdfPreviewTitle, CaptionAndNumberInTheInterfaceLanguage)
{
    struct Case
    {
        const char *language;
        QString title;
        QString expected;
    };
    const Case cases[] = {
        {"ku", QStringLiteral("Supplier Purchase • PUR-7"), QStringLiteral("PDF • وەسلی کڕین لە فرۆشیار • PUR-7")},
        {"ar", QStringLiteral("Supplier Purchase • PUR-7"), QStringLiteral("PDF • فاتورة شراء من المورّد • PUR-7")},
        {"en", QStringLiteral("Supplier Purchase • PUR-7"), QStringLiteral("PDF • Supplier Purchase • PUR-7")},
        {"ku", QStringLiteral("Supplier Return • SR-2"), QStringLiteral("PDF • وەسڵی گەڕاندنەوە بۆ فرۆشیار • SR-2")},
        // Already in the interface language, or a number alone: unchanged.
        {"ku", QStringLiteral("سندی پارەدان"), QStringLiteral("PDF • سندی پارەدان")},
        {"ku", QStringLiteral("PUR-7 • 2026"), QStringLiteral("PDF • PUR-7 • 2026")},
    };
    for (const Case &c : cases) {
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(PdfService::previewTitle(QStringLiteral("PUR-7"), c.title), c.expected) << c.language;
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    EXPECT_EQ(PdfService::previewTitle(QStringLiteral("PUR-7"), std::nullopt), QStringLiteral("PDF • PUR-7"));
}

// Words the program stored (the walk-in customer or supplier, payment methods) print in the
// document's language; names the user typed print as typed.
TEST(StoredWordsInDocuments, PrintInTheDocumentLanguage)
{
    const auto arabic = [](const QString &stored) {
        return ZeltoStoredWords::forms(stored)->ar.normalized(QString::NormalizationForm_KC);
    };
    auto invoice = sampleInvoice(InvoiceLanguage::arabic);
    invoice.customerName = ZeltoStoredWords::word::cashCustomer;
    const QString invoiceText = PdfProbe(PdfService::buildInvoice(invoice), QStringLiteral("stored_invoice_ar")).text();
    EXPECT_TRUE(invoiceText.contains(arabic(ZeltoStoredWords::word::cashCustomer)));
    EXPECT_FALSE(invoiceText.contains(QStringLiteral("Cash Customer")));

    auto purchase = samplePurchase(InvoiceLanguage::arabic);
    purchase.supplier.reset();
    purchase.purchase.supplierName = ZeltoStoredWords::word::cashSupplier;
    const QString purchaseText =
        PdfProbe(PdfService::buildSupplierPurchaseReceipt(purchase), QStringLiteral("stored_purchase_ar")).text();
    EXPECT_TRUE(purchaseText.contains(arabic(ZeltoStoredWords::word::cashSupplier)));
    EXPECT_FALSE(purchaseText.contains(QStringLiteral("Cash supplier")));

    VoucherInput voucher = sampleVoucher(VoucherKind::receipt, InvoiceLanguage::arabic);
    voucher.party = ZeltoStoredWords::word::cashCustomer;
    voucher.method = ZeltoStoredWords::word::transfer;
    // The built-in cash wallet, as it is stored.
    voucher.wallet = ZeltoStoredWords::word::cash + QStringLiteral(" • IQD");
    const QByteArray voucherBytes = PaymentVoucherPdfService::_build(voucher);
    const QString voucherText = PdfProbe(voucherBytes, QStringLiteral("stored_voucher_ar")).text();
    EXPECT_TRUE(voucherText.contains(arabic(ZeltoStoredWords::word::cashCustomer)));
    EXPECT_TRUE(voucherText.contains(arabic(ZeltoStoredWords::word::transfer)));
    EXPECT_TRUE(voucherText.contains(arabic(ZeltoStoredWords::word::cash)));
    // The allocation details "Cash" of the sample, in Arabic; the stamp still covers the stored words.
    EXPECT_FALSE(voucherText.contains(QRegularExpression(QStringLiteral("\\bCash\\b"))));
    EXPECT_TRUE(voucherText.contains(PdfService::_verificationCode(PaymentVoucherPdfService::verificationFields(voucher))));

    // A typed name is no stored word, even in an Arabic document.
    invoice.customerName = QStringLiteral("Cash & Carry Ltd");
    EXPECT_TRUE(PdfProbe(PdfService::buildInvoice(invoice), QStringLiteral("typed_invoice_ar")).text().contains(QStringLiteral("Cash & Carry Ltd")));
}
