#include "platform/ui/pdf_presenter_on_demand.h"
#include "services/pdf/pdf_service.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Whether a library whose file name holds the text is mapped into this process.
bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

QByteArray invoice()
{
    pdfdoc::InvoiceDocument doc;
    doc.business.shopName = QStringLiteral("ZELTO Market");
    doc.language = InvoiceLanguage::english;
    doc.invoiceNumber = QStringLiteral("INV-7");
    pdfdoc::SaleLine line;
    line.product.name = QStringLiteral("Tea");
    line.qty = 2;
    line.unitPrice = 5;
    doc.items.append(line);
    return PdfService::buildInvoice(doc);
}

} // namespace

// The program starts without the PDF viewer and the print support; the first preview loads them
// and shows the document's page, and a second one uses the same presenter.
TEST(PdfPreviewOnDemand, TheFirstPreviewLoadsTheViewerAndShowsTheDocument)
{
    ASSERT_FALSE(mapped("libQt6Pdf")) << "the program's libraries link the PDF viewer";
    ASSERT_FALSE(mapped("libQt6PrintSupport")) << "the program's libraries link the print support";
    OnDemandPdfPresenter presenter;
    EXPECT_FALSE(presenter.loaded());

    const QByteArray bytes = invoice();
    for (int round = 0; round < 2; ++round) {
        QString shownTitle;
        QTimer::singleShot(0, qApp, [&] {
            auto *page = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->objectName(), QStringLiteral("pdfPreviewPage"));
            if (auto *title = page->findChild<QLabel *>(QStringLiteral("pdfPreviewTitle")))
                shownTitle = title->text();
            page->reject();
        });
        presenter.preview(nullptr, bytes, QStringLiteral("PDF • INV-7"), QStringLiteral("Invoice_INV-7.pdf"));
        EXPECT_EQ(shownTitle, QStringLiteral("PDF • INV-7")) << "round " << round;
        EXPECT_TRUE(presenter.loaded());
    }
    EXPECT_TRUE(mapped("libQt6Pdf"));
    EXPECT_TRUE(mapped("libzelto_pdf_preview"));
}
