/*
 * Shows a finished PDF in a modal page, saves it, prints it, and asks for a document language in a
 * bottom sheet. The preview page emits signals for share and print; preview() connects them to
 * share() and print() through reportFailures(), which turns an exception into a message on the
 * page. An accepted print dialog leads to sendToPrinter(), which picks a plain file write, the
 * CUPS queue or pages drawn by printPages(). Lower methods report failure by throwing, so code
 * that calls share() or print() directly has to catch for itself.
 */
#include "platform/ui/qt_pdf_presenter.h"

#include "widgets/sheet_geometry.h"
#include "core/errors.h"
#include "platform/ui/qt_file_dialogs.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/service_messages.h"
#include "services/pdf/pdf_service.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#if ZELTO_HAVE_CUPS
#include <QLibrary>

#include <cups/cups.h>
#endif

namespace {

// A widget gives its top-level window. A null context or a plain QObject falls back to the active
// window, which is null when no window of the program is active, so callers must cope with a null
// host.
QWidget *hostWindow(QObject *context)
{
    if (auto *widget = qobject_cast<QWidget *>(context))
        return widget->window();
    return QApplication::activeWindow();
}

bool darkTheme()
{
    // Lightness runs from 0 to 255: #101827 has 27 and counts as dark, #F4F6FA has 247 and does
    // not. Callers read this once and write the colours into style sheets, so the answer holds for
    // the life of that dialog.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

// The page takes its own copy of the bytes because the document goes on reading them while pages
// are shown. The file name goes to the window title, and `title` to the heading in the bar.
PdfPreviewPage::PdfPreviewPage(QWidget *parent, const QByteArray &bytes, const QString &title, const QString &fileName)
    : QDialog(parent), m_bytes(bytes)
{
    const bool dark = darkTheme();
    setObjectName(QStringLiteral("pdfPreviewPage"));
    setWindowTitle(fileName);
    // The rule is tied to the object name so that the background does not spread to the child
    // widgets.
    setStyleSheet(QStringLiteral("#pdfPreviewPage { background: %1; }").arg(dark ? QStringLiteral("#101827")
                                                                                 : QStringLiteral("#F4F6FA")));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pdfPreviewBar"));
    bar->setFixedHeight(62);
    const QString ink = dark ? QStringLiteral("white") : QStringLiteral("#172033");
    // The second rule has no object name: it reaches each label and tool button inside the bar,
    // including ones added later.
    bar->setStyleSheet(QStringLiteral("#pdfPreviewBar { background: %1; } QLabel, QToolButton { color: %2; }")
                           .arg(dark ? QStringLiteral("#0D1727") : QStringLiteral("white"), ink));
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("pdfPreviewBack"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setAutoRaise(true);
    // Leaving the page ends exec() in preview(), which ignores the result, so this and Escape come
    // to the same end.
    connect(back, &QToolButton::clicked, this, &QDialog::accept);
    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("pdfPreviewTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    auto *print = new QToolButton(bar);
    print->setObjectName(QStringLiteral("pdfPreviewPrint"));
    print->setText(ZeltoI18n::translate(QStringLiteral("چاپکردن")));
    print->setAutoRaise(true);
    connect(print, &QToolButton::clicked, this, &PdfPreviewPage::printRequested);
    auto *share = new QToolButton(bar);
    share->setObjectName(QStringLiteral("pdfPreviewShare"));
    share->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    share->setToolTip(ZeltoI18n::translate(QStringLiteral("ناردنی PDF")));
    share->setAutoRaise(true);
    connect(share, &QToolButton::clicked, this, &PdfPreviewPage::shareRequested);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addWidget(back);
    // The stretch gives the title all spare width and so holds the buttons at the two ends of the
    // bar.
    barLayout->addWidget(m_title, 1);
    barLayout->addWidget(print);
    barLayout->addWidget(share);

    auto *rule = new QFrame(this);
    rule->setFixedHeight(2);
    rule->setStyleSheet(QStringLiteral("background: #C9912E;"));

    // QPdfDocument reads from the device it is given instead of copying it. The buffer must
    // therefore be open before load() and stay open while the view draws pages.
    m_buffer = new QBuffer(&m_bytes, this);
    m_buffer->open(QIODevice::ReadOnly);
    m_document = new QPdfDocument(this);
    m_document->load(m_buffer);
    m_view = new QPdfView(this);
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(rule);
    layout->addWidget(m_view, 1);
    // preview() maximizes the page afterwards; this size is set for the window's normal state.
    resize(parent ? parent->size() : QSize(900, 1000));
}

QString PdfPreviewPage::title() const
{
    return m_title->text();
}

// Blocks until the page is closed. That is what lets the handlers capture the arguments and the
// page by reference; with a dialog shown without blocking they would point at values already gone.
void QtPdfPresenter::preview(QObject *context, const QByteArray &bytes, const QString &title, const QString &fileName)
{
    PdfPreviewPage page(hostWindow(context), bytes, title, fileName);
    QObject::connect(&page, &PdfPreviewPage::shareRequested, &page, [&] {
        reportFailures(&page, QStringLiteral("پاشەکەوتکردنی PDF سەرکەوتوو نەبوو:"), [&] { share(bytes, fileName); });
    });
    QObject::connect(&page, &PdfPreviewPage::printRequested, &page, [&] {
        reportFailures(&page, QStringLiteral("چاپکردنی PDF سەرکەوتوو نەبوو:"),
                       [&] { print(bytes, QStringLiteral("Document")); });
    });
    // The flag is added to the current state so that other window state bits are kept.
    page.setWindowState(page.windowState() | Qt::WindowMaximized);
    page.exec();
}

void QtPdfPresenter::writeFile(const QByteArray &bytes, const QString &path)
{
    QSaveFile file(path);
    // The checks run in order and stop at the first failure, a short write included. Until
    // commit() succeeds, a file already at the path keeps its old content, and an uncommitted
    // QSaveFile drops what it wrote.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError(file.errorString());
}

void QtPdfPresenter::share(const QByteArray &bytes, const QString &fileName)
{
    // Folder and name are joined into one path, so the dialog opens in that folder with the name
    // filled in: "/home/u/Documents" and "a.pdf" become "/home/u/Documents/a.pdf".
    const QStringList chosen = QtFileDialogs::run(QApplication::activeWindow(), QFileDialog::AcceptSave, QFileDialog::AnyFile,
                                                  ZeltoI18n::translate(QStringLiteral("ناردنی PDF")),
                                                  QtFileDialogs::startFolder() + QLatin1Char('/') + PdfService::safeFileName(fileName),
                                                  QStringLiteral("PDF (*.pdf)"));
    const QString path = chosen.isEmpty() ? QString() : chosen.first();
    // Cancelling is a normal end: nothing is written, thrown or shown.
    if (path.isEmpty())
        return;
    // A failed write throws here, so the message below appears just for a file that was really
    // saved.
    writeFile(bytes, path);
    // Say where the file went; the path is kept left to right inside the line.
    if (QWidget *window = QApplication::activeWindow())
        MessageBar::showRaw(window, ZeltoI18n::translate(QStringLiteral("پاشەکەوت کرا لە:")) + QLatin1Char(' ') + QChar(0x2066)
                                        + QDir::toNativeSeparators(path) + QChar(0x2069));
}

void QtPdfPresenter::printPages(const QByteArray &bytes, QPrinter &printer)
{
    // QBuffer takes a pointer to a non-const array. The copy shares its data with `bytes`, so it
    // costs next to nothing.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // Declared after the buffer so that it is destroyed first, while the device it reads from
    // still exists.
    QPdfDocument document;
    document.load(&buffer);
    // A buffer is not a sequential device, so loading is finished when load() returns and the
    // status can be tested at once. Damaged data ends here, before the printer is started.
    if (document.status() != QPdfDocument::Status::Ready)
        throw FormatError(QStringLiteral("The PDF could not be read for printing"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw StateError(QStringLiteral("The printer could not be started"));
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    for (int page = 0; page < document.pageCount(); ++page) {
        // painter.begin() already opened the first page, so a new one is asked for from the second
        // on; otherwise a blank sheet would lead the job.
        if (page > 0)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        // The smaller ratio makes the whole page fit without distortion. A page of 595 x 842
        // points on an area of 4760 x 6840 pixels gives 8.0 and about 8.12; 8.0 is taken and the
        // image is 4760 x 6736.
        const double scale = std::min(area.width() / points.width(), area.height() / points.height());
        const QSize pixels(int(points.width() * scale), int(points.height() * scale));
        const QImage image = document.render(page, pixels);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), image);
    }
    painter.end();
}

// Runs inside a signal handler, and Qt does not support exceptions that leave a handler and pass
// through its event loop. Whatever derives from std::exception stops here; the page stays open and
// the action can be tried again.
void QtPdfPresenter::reportFailures(QWidget *page, const QString &caption, const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        MessageBar::showRaw(page, ZeltoI18n::translate(caption) + QLatin1Char(' ') + ZeltoServiceMessages::forPerson(error),
                            true);
    }
}

namespace {

#if ZELTO_HAVE_CUPS
// The print system's library, loaded when the first job goes to it: linked to the program, it and
// the libraries it brings were loaded on every start.
struct Cups
{
    // decltype takes the signatures from the CUPS header without calling the functions, so they
    // need not be linked.
    decltype(&cupsAddOption) addOption = nullptr;
    decltype(&cupsPrintFile) printFile = nullptr;
    decltype(&cupsFreeOptions) freeOptions = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
};

// The library's calls, or none when it cannot be loaded.
const Cups *cups()
{
    // The initializer runs once per process, on the first call. A failed load is remembered as
    // well and is not tried again.
    static const std::optional<Cups> calls = []() -> std::optional<Cups> {
        // The 2 is the library's major version. The QLibrary object goes out of scope below, but
        // its destructor does not unload the library, so the resolved addresses stay valid.
        QLibrary library(QStringLiteral("cups"), 2);
        if (!library.load())
            return std::nullopt;
        Cups found;
        found.addOption = reinterpret_cast<decltype(found.addOption)>(library.resolve("cupsAddOption"));
        found.printFile = reinterpret_cast<decltype(found.printFile)>(library.resolve("cupsPrintFile"));
        found.freeOptions = reinterpret_cast<decltype(found.freeOptions)>(library.resolve("cupsFreeOptions"));
        found.lastErrorString =
            reinterpret_cast<decltype(found.lastErrorString)>(library.resolve("cupsLastErrorString"));
        // One missing function rejects the whole table, so users of it need not test the pointers
        // one by one.
        if (!found.addOption || !found.printFile || !found.freeOptions || !found.lastErrorString)
            return std::nullopt;
        return found;
    }();
    return calls ? &*calls : nullptr;
}

// Queues the file on the print system with what was chosen in the dialog; the job number.
int queueWithCups(const Cups &cups, const QString &path, const QPrinter &printer, const QString &jobName)
{
    cups_option_t *options = nullptr;
    int count = 0;
    // cupsAddOption may reallocate the array and returns the new number of options, so both
    // `options` and `count` must be carried from call to call.
    const auto add = [&](const char *name, const QByteArray &value) {
        count = cups.addOption(name, value.constData(), count, &options);
    };
    add("copies", QByteArray::number(std::max(1, printer.copyCount())));
    // CUPS counts pages from 1. Pages 2 to 5 give "2-5"; a start of 3 with an end of 0 gives
    // "3-3", since the end is never below the start.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        add("page-ranges", QByteArray::number(printer.fromPage()) + '-'
                               + QByteArray::number(std::max(printer.fromPage(), printer.toPage())));
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    // No option is sent, which leaves the choice to the queue's own default.
    case QPrinter::DuplexAuto:
        break;
    }
    if (printer.collateCopies())
        add("collate", "true");
    add("fit-to-page", "true");
    // The temporary byte arrays live until this call returns, which is as long as their pointers
    // are needed. A result of 0 means that no job was made.
    const int job = cups.printFile(printer.printerName().toLocal8Bit().constData(), QFile::encodeName(path).constData(),
                                   jobName.toUtf8().constData(), count, options);
    cups.freeOptions(count, options);
    return job;
}
#endif

} // namespace

// The order of the cases matters: a file target is served first, then CUPS, and drawing is what
// remains when the library is absent or the printer has no name.
void QtPdfPresenter::sendToPrinter(const QByteArray &bytes, QPrinter &printer, const QString &jobName)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        writeFile(bytes, printer.outputFileName());
        return;
    }
#if ZELTO_HAVE_CUPS
    if (const Cups *system = cups(); system && !printer.printerName().isEmpty()) {
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zelto-print-XXXXXX.pdf"));
        // flush() pushes the buffered bytes to disk, because CUPS opens the file by its name and
        // would otherwise find it incomplete.
        if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
            throw FileSystemError(file.errorString());
        // Closing keeps the file and its name. It is removed when `file` goes out of scope, after
        // the queue call has returned.
        file.close();
        if (queueWithCups(*system, file.fileName(), printer, jobName) == 0) {
            qWarning("Printing to %s failed: %s", qPrintable(printer.printerName()), system->lastErrorString());
            // A refused job is reported and not drawn by printPages() instead.
            throw StateError(QStringLiteral("The printer could not be started"));
        }
        return;
    }
#else
    Q_UNUSED(jobName);
#endif
    printPages(bytes, printer);
}

void QtPdfPresenter::print(const QByteArray &bytes, const QString &jobName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The dialog writes the user's choices into `printer`, which sendToPrinter() then reads.
    // Cancelling leaves without an error.
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() == QDialog::Accepted)
        sendToPrinter(bytes, printer, jobName);
}

std::optional<QString> QtPdfPresenter::chooseLanguage(QObject *context, const QString &title,
                                                      const QList<LanguageChoice> &choices,
                                                      const std::optional<QString> &preselected)
{
    // An empty caption makes the longer overload leave out the caption line.
    return chooseLanguage(context, title, QString(), choices, preselected);
}

// Returns the code of the tile that was clicked, or no value when the sheet is dismissed.
// `preselected` marks a tile but is not returned on dismissal.
std::optional<QString> QtPdfPresenter::chooseLanguage(QObject *context, const QString &title, const QString &caption,
                                                      const QList<LanguageChoice> &choices,
                                                      const std::optional<QString> &preselected)
{
    QWidget *host = hostWindow(context);
    QDialog sheet(host);
    sheet.setObjectName(QStringLiteral("documentLanguageSheet"));
    const bool dark = darkTheme();
    // The six colours are passed in one arg() call and fill %1 to %6 in order: ground, border,
    // tile, text, chosen tile and subtitle.
    sheet.setStyleSheet(QStringLiteral("#documentLanguageSheet { background: %1; border-top-left-radius: 26px;"
                                       " border-top-right-radius: 26px; }"
                                       " QPushButton { padding: 10px; border-radius: 14px;"
                                       " border: 1px solid %2; background: %3; color: %4; font-weight: 700; }"
                                       " QPushButton QLabel { background: transparent; border: none; color: %4;"
                                       " font-weight: 700; }"
                                       " QPushButton:checked { border: 2px solid #D8A33E; background: %5; color: %4; }"
                                       // The badge and the icon stand in a square of gold at 12 %.
                                       " QPushButton QLabel#languageBadge, QPushButton QLabel#languageIcon {"
                                       " background: rgba(216,163,62,31); border-radius: 9px; color: #D8A33E; }"
                                       " QPushButton QLabel[subtitle=\"true\"] { font-weight: 400; color: %6; }")
                            .arg(dark ? QStringLiteral("#0B141D") : QStringLiteral("white"),
                                 dark ? QStringLiteral("#22303D") : QStringLiteral("#D9DEE6"),
                                 dark ? QStringLiteral("#111C27") : QStringLiteral("#F5F7FA"),
                                 dark ? QStringLiteral("#F5F7FA") : QStringLiteral("#101820"),
                                 // The chosen row keeps its text colour on a faint gold tint.
                                 dark ? QStringLiteral("#2A2414") : QStringLiteral("#FBF1DC"),
                                 dark ? QStringLiteral("#9AA5B4") : QStringLiteral("#5F6B7A")));
    auto *layout = new QVBoxLayout(&sheet);
    layout->setSpacing(7);
    auto *handle = new QFrame(&sheet);
    handle->setObjectName(QStringLiteral("languageSheetHandle"));
    handle->setFixedSize(44, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(dark ? QStringLiteral("#22303D") : QStringLiteral("#D9DEE6")));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto *heading = new QLabel(title, &sheet);
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPointSizeF(15);
    font.setWeight(QFont::Black);
    heading->setFont(font);
    layout->addWidget(heading);
    if (!caption.isEmpty()) {
        auto *line = new QLabel(caption, &sheet);
        line->setObjectName(QStringLiteral("languageSheetCaption"));
        line->setAlignment(Qt::AlignCenter);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(dark ? QStringLiteral("#9AA5B4") : QStringLiteral("#5F6B7A")));
        layout->addWidget(line);
    }
    // Written by a tile's handler while exec() runs below; it stays empty if no tile is clicked.
    std::optional<QString> chosen;
    // A tile is a row laid out in the page's direction: the icon and the texts where the page
    // starts reading, the arrow at its end.
    for (const LanguageChoice &choice : choices) {
        auto *tile = new QPushButton(&sheet);
        tile->setObjectName(QStringLiteral("language_") + choice.code);
        tile->setMinimumHeight(44);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(10);
        const auto makeLabel = [&](const QString &text, const char *name) {
            auto *label = new QLabel(text, tile);
            label->setObjectName(QString::fromLatin1(name));
            // The labels cover the button, so the mouse has to pass through them for the tile to
            // be clicked.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            return label;
        };
        if (choice.icon) {
            // An icon in its 42-point square, the badge as the title over the name as subtitle.
            QLabel *icon = makeLabel(QString(), "languageIcon");
            icon->setFixedSize(42, 42);
            icon->setAlignment(Qt::AlignCenter);
            icon->setPixmap(icons::icon(choice.icon, QColor(0xD8, 0xA3, 0x3E), 24).pixmap(24, 24));
            row->addWidget(icon);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(makeLabel(choice.badge, "languageTitle"));
            QLabel *subtitle = makeLabel(choice.name, "languageName");
            // Matched by the [subtitle="true"] rule of the sheet; it is set before the sheet is
            // first shown and styled.
            subtitle->setProperty("subtitle", true);
            texts->addWidget(subtitle);
            row->addLayout(texts);
        } else {
            // The badge in its 38-point square beside the name.
            QLabel *badge = makeLabel(choice.badge, "languageBadge");
            badge->setFixedSize(38, 38);
            badge->setAlignment(Qt::AlignCenter);
            QFont small = badge->font();
            small.setPointSizeF(9);
            badge->setFont(small);
            row->addWidget(badge);
            row->addWidget(makeLabel(choice.name, "languageName"));
        }
        row->addStretch(1);
        // A mirrored character: it points to the row's end on either side.
        row->addWidget(makeLabel(QStringLiteral("›"), "languageArrow"));
        tile->setCheckable(true);
        tile->setChecked(preselected && *preselected == choice.code);
        // The code is copied because the loop variable changes with each tile, while `chosen` and
        // `sheet` outlive the handlers' use.
        QObject::connect(tile, &QPushButton::clicked, &sheet, [&chosen, &sheet, code = choice.code] {
            chosen = code;
            sheet.accept();
        });
        layout->addWidget(tile);
    }
    // Without a host there is no window to measure, and the dialog keeps Qt's own placement. With
    // one, the width is capped: a window 1200 wide gives 640, one 400 wide gives 400.
    if (host) {
        sheet_geometry::place(&sheet, std::min(host->window()->width(), 640));
    }
    sheet.exec();
    return chosen;
}

// Loaded on demand by OnDemandPdfPresenter.
extern "C" Q_DECL_EXPORT PdfPresenter *zelto_make_pdf_presenter()
{
    // C linkage keeps the symbol name plain, so it can be found by name at run time. Nothing here
    // deletes the object; it passes to the caller.
    return new QtPdfPresenter;
}
