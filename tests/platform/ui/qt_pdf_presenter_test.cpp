/*
 * Checks the PDF preview page, printing, saving and the sheet that asks for a document language,
 * all on real widgets and a real invoice. Preview and sheet block their caller, so the tests queue
 * a zero timer first; it finds the open window among the top-level widgets, presses or measures
 * something and closes it. Printing is checked on files: once by counting the printed pages, once
 * by comparing bytes. Language and layout direction are shared by the whole process, so the tests
 * that change them set them again at the end.
 */
#include "platform/ui/qt_pdf_presenter.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "services/pdf/pdf_service.h"
#include "support/qt_printers.h"
#include "widgets/message_bar.h"
#include "widgets/zelto_style.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLayout>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Seventy lines are more than one page can hold. The tests ask only for two pages or more, so a
// change of layout that moves a few lines does not break them.
QByteArray threePageInvoice()
{
    pdfdoc::InvoiceDocument doc;
    doc.business.shopName = QStringLiteral("ZELTO Market");
    doc.language = InvoiceLanguage::english;
    doc.invoiceNumber = QStringLiteral("INV-1");
    for (int i = 0; i < 70; ++i) {
        pdfdoc::SaleLine line;
        line.product.name = QStringLiteral("Item %1").arg(i);
        line.qty = 1;
        line.unitPrice = 10;
        doc.items.append(line);
    }
    return PdfService::buildInvoice(doc);
}

} // namespace

TEST(QtPdfPresenter, PreviewShowsTheFinishedPagesUnderItsTitle)
{
    const QByteArray bytes = threePageInvoice();
    PdfPreviewPage page(nullptr, bytes, QStringLiteral("PDF • INV-1"), QStringLiteral("ZELTOVizivoro_Invoice_INV-1.pdf"));
    EXPECT_EQ(page.title(), QStringLiteral("PDF • INV-1"));
    // Page count and page size mean something only once the document has loaded, so the test stops
    // here otherwise.
    ASSERT_EQ(page.document()->status(), QPdfDocument::Status::Ready);
    QPdfDocument direct;
    // QBuffer wants an array it may change, hence the copy. The second load gives a page count
    // that does not depend on the preview page.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    direct.load(&buffer);
    EXPECT_EQ(page.document()->pageCount(), direct.pageCount());
    EXPECT_GE(page.document()->pageCount(), 2);
    // The width of A4 in points: 210 mm / 25.4 * 72 is about 595.3.
    EXPECT_NEAR(page.document()->pagePointSize(0).width(), 595.3, 0.5);

    bool shared = false;
    // The page only signals the wish to share, so a flag is enough here and no file is saved.
    QObject::connect(&page, &PdfPreviewPage::shareRequested, [&] { shared = true; });
    page.show();
    QTest::mouseClick(page.findChild<QToolButton *>(QStringLiteral("pdfPreviewShare")), Qt::LeftButton);
    EXPECT_TRUE(shared);
    QTest::mouseClick(page.findChild<QToolButton *>(QStringLiteral("pdfPreviewBack")), Qt::LeftButton);
    EXPECT_FALSE(page.isVisible());
}

TEST(QtPdfPresenter, PrintsEveryRenderedPageOntoThePrinterPaper)
{
    const QByteArray bytes = threePageInvoice();
    QPdfDocument source;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    source.load(&buffer);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter)); // the bytes keep their A4 pages, scaled to fit
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    QtPdfPresenter::printPages(bytes, printer);
    QProcess info;
    // An outside tool counts the pages, so the result does not rest on the code that wrote them.
    // If pdfinfo is not installed the text is empty and the last check fails.
    info.start(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("printed.pdf"))});
    info.waitForFinished();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_GE(source.pageCount(), 2);
    // The line break in the pattern ends the number, so 3 pages expected do not match 30.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(source.pageCount()))))
        << text.toStdString();
}

TEST(QtPdfPresenter, SendsTheDocumentItselfToAFilePrinter)
{
    const QByteArray bytes = threePageInvoice();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    QtPdfPresenter::sendToPrinter(bytes, printer, QStringLiteral("Document"));
    QFile printed(dir.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // The pages stay what they were built as (text and vectors), not pictures of them.
    EXPECT_EQ(printed.readAll(), bytes);
}

namespace {

// A platform whose save and print fail, as a full disk or a printer that is off would.
class FailingPresenter : public QtPdfPresenter
{
public:
    // The two failures differ in kind, and the page treats them differently: the text of this one
    // is kept off the page, while that of the StateError below is shown translated.
    void share(const QByteArray &, const QString &) override { throw FileSystemError(QStringLiteral("No space left")); }
    void print(const QByteArray &, const QString &) override
    {
        throw StateError(QStringLiteral("The printer could not be started"));
    }
};

// Presses a button of the open preview page and gives back the message the page then shows.
QString messageAfterPressing(const char *button)
{
    QString shown;
    // Queued before preview(), which returns only when the page is closed; the click then runs
    // inside the page's own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *page = qobject_cast<PdfPreviewPage *>(widget);
            if (!page || !page->isVisible())
                continue;
            QTest::mouseClick(page->findChild<QToolButton *>(QString::fromLatin1(button)), Qt::LeftButton);
            // The bar is read while the page is still open. The prefix makes an ordinary message
            // differ from the expected text, so a failure shown as plain news does not pass.
            if (MessageBar *bar = MessageBar::current(page))
                shown = bar->isError() ? bar->text() : QStringLiteral("(not an error) ") + bar->text();
            // Closes the page whether or not a message came up; otherwise preview() would never
            // return.
            page->accept();
        }
    });
    FailingPresenter presenter;
    presenter.preview(nullptr, threePageInvoice(), QStringLiteral("PDF • INV-1"), QStringLiteral("INV-1.pdf"));
    return shown;
}

} // namespace

TEST(QtPdfPresenter, AFailedSaveOrPrintShowsOnThePageInTheInterfaceLanguage)
{
    ZeltoI18n::setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(messageAfterPressing("pdfPreviewPrint"), QStringLiteral("تعذرت طباعة ملف PDF: تعذر تشغيل الطابعة"));
    // Arabic for a save that failed through a system error whose details are in the log; "No space
    // left" itself does not appear.
    EXPECT_EQ(messageAfterPressing("pdfPreviewShare"), QStringLiteral("تعذر حفظ ملف PDF: حدث خطأ في النظام؛ كُتبت تفاصيله في سجل البرنامج"));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(messageAfterPressing("pdfPreviewPrint"),
              QStringLiteral("The PDF could not be printed: The printer could not be started"));
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

TEST(QtPdfPresenter, WritesSharedFilesWhole)
{
    QTemporaryDir dir;
    // The slash in the name would otherwise point into a folder "…_CR"; safeFileName() turns it
    // into an underscore, giving CR_1.pdf.
    const QString path = dir.filePath(PdfService::safeFileName(QStringLiteral("ZELTO_Cash_Receipt_CR/1.pdf")));
    QtPdfPresenter::writeFile(QByteArray("%PDF-1.4"), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("%PDF-1.4"));
    EXPECT_TRUE(path.endsWith(QStringLiteral("ZELTO_Cash_Receipt_CR_1.pdf")));
    // The folder "missing" was not made, so the file can't be opened, and the caller must hear of
    // it through an exception.
    EXPECT_THROW(QtPdfPresenter::writeFile(QByteArray("x"), dir.filePath(QStringLiteral("missing/x.pdf"))),
                 std::exception);
}

TEST(QtPdfPresenter, LanguageSheetReturnsTheTappedLanguage)
{
    QtPdfPresenter presenter;
    // Looks for the tile in every top-level widget, as the sheet is created inside
    // chooseLanguage() and the test has no pointer to it.
    QTimer::singleShot(0, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *tile = widget->findChild<QPushButton *>(QStringLiteral("language_fa"))) {
                // The call below passes "tr" as the present language, so that tile alone of these
                // two is marked before the click.
                EXPECT_FALSE(tile->isChecked());
                EXPECT_TRUE(widget->findChild<QPushButton *>(QStringLiteral("language_tr"))->isChecked());
                QTest::mouseClick(tile, Qt::LeftButton);
            }
        }
    });
    QList<PdfPresenter::LanguageChoice> choices;
    for (InvoiceLanguage language : invoice_language::all)
        choices.append({invoice_language::code(language), invoice_language::shortLabel(language),
                        invoice_language::nativeName(language)});
    // No choice at all becomes an empty text, which fails the comparison instead of throwing.
    EXPECT_EQ(presenter.chooseLanguage(nullptr, QStringLiteral("PDF Language / زمانی سند"), choices,
                                       QStringLiteral("tr")).value_or(QString()),
              QStringLiteral("fa"));

    // A second timer is needed, since a single shot fires once and a new sheet opens below.
    // Closing it without a tap must give no value, not an empty code.
    QTimer::singleShot(0, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("documentLanguageSheet"))
                static_cast<QDialog *>(widget)->reject();
        }
    });
    EXPECT_FALSE(presenter.chooseLanguage(nullptr, QStringLiteral("x"), choices, std::nullopt).has_value());
}

TEST(QtPdfPresenter, LanguageTilesReadFromTheSideWhereTheirPageStarts)
{
    ZeltoStyle::install(); // the program's own style paints its buttons
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        // Set before the sheet is built, so that its widgets take this direction from the
        // application.
        QApplication::setLayoutDirection(direction);
        QtPdfPresenter presenter;
        // The checks sit inside a loop that may find nothing; this flag makes the test fail if
        // they never ran.
        bool looked = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *tile = widget->findChild<QPushButton *>(QStringLiteral("language_fa"));
                if (!tile)
                    continue;
                looked = true;
                widget->resize(640, widget->height());
                // The new width reaches the tile's labels only when the pending layout events have
                // run, so geometry is read after this.
                QApplication::processEvents();
                const auto *texts = tile->findChild<QLabel *>(QStringLiteral("languageName"));
                const auto *arrow = tile->findChild<QLabel *>(QStringLiteral("languageArrow"));
                // Closed before the assertion, which leaves the lambda when it fails; a sheet
                // still open would block the test for good.
                static_cast<QDialog *>(widget)->reject();
                ASSERT_TRUE(texts && arrow);
                const QRect text = texts->geometry();
                // On a tile 600 wide, right to left asks for a name that starts beyond 300 and an
                // arrow that ends before 150; left to right asks for the mirror of it, an arrow
                // beyond 450.
                if (direction == Qt::RightToLeft) {
                    EXPECT_GT(text.left(), tile->width() / 2) << text.left() << " of " << tile->width();
                    EXPECT_LT(arrow->geometry().right(), tile->width() / 4);
                } else {
                    EXPECT_LT(text.right(), tile->width() / 2) << text.right() << " of " << tile->width();
                    EXPECT_GT(arrow->geometry().left(), tile->width() * 3 / 4);
                }
            }
        });
        presenter.chooseLanguage(nullptr, QStringLiteral("x"),
                                 {{QStringLiteral("fa"), QStringLiteral("فارسی"), QStringLiteral("سند به زبان فارسی"), 0xe262}},
                                 std::nullopt);
        EXPECT_TRUE(looked);
    }
    // Later tests in the same process expect the usual direction.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// The sheet has its drag handle; a badge stands in a 38-point square beside the name, an icon in a
// 42-point square beside the title over the subtitle; the tiles stand 7 points apart.
TEST(QtPdfPresenter, LanguageSheetTilesCarryTheirSquares)
{
    QtPdfPresenter presenter;
    // An icon of 0 means a choice without one, whose tile carries the badge instead.
    const struct {
        char16_t icon;
        const char *square;
        int side;
    } cases[] = {{0, "languageBadge", 38}, {0xe262, "languageIcon", 42}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.square);
        bool looked = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() != QLatin1String("documentLanguageSheet"))
                    continue;
                looked = true;
                auto *sheet = static_cast<QDialog *>(widget);
                const auto *handle = sheet->findChild<QWidget *>(QStringLiteral("languageSheetHandle"));
                // Pointer and size are checked in one condition, so a missing widget fails the
                // test instead of being read through null.
                EXPECT_TRUE(handle && handle->size() == QSize(44, 4));
                EXPECT_EQ(sheet->layout()->spacing(), 7);
                auto *tile = sheet->findChild<QPushButton *>(QStringLiteral("language_ku"));
                const auto *square = tile ? tile->findChild<QLabel *>(QString::fromLatin1(c.square)) : nullptr;
                EXPECT_TRUE(square && square->size() == QSize(c.side, c.side));
                // The title over the subtitle is looked for only on tiles with an icon.
                if (c.icon) {
                    const auto *title = tile->findChild<QLabel *>(QStringLiteral("languageTitle"));
                    const auto *subtitle = tile->findChild<QLabel *>(QStringLiteral("languageName"));
                    EXPECT_TRUE(title && subtitle && title->geometry().bottom() <= subtitle->geometry().top());
                }
                // Reached even when a check above fails, because EXPECT does not leave the lambda,
                // so chooseLanguage() can return.
                sheet->reject();
            }
        });
        presenter.chooseLanguage(nullptr, QStringLiteral("x"),
                                 {{QStringLiteral("ku"), QStringLiteral("KU"), QStringLiteral("کوردی"), c.icon},
                                  {QStringLiteral("en"), QStringLiteral("EN"), QStringLiteral("English"), c.icon}},
                                 std::nullopt);
        EXPECT_TRUE(looked);
    }
}
