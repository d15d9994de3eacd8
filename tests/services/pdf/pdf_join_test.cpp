#include "pdf_probe.h"

#include "core/errors.h"
#include "services/pdf/pdf_assets.h"
#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_join.h"
#include "services/pdf/pdf_layout.h"
#include "services/pdf/pdf_canvas.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>
#include <QPainter>
#include <QTextLayout>

#include <atomic>
#include <latch>
#include <thread>

using namespace pdf;

namespace {

// A title, a long table cut over many pages, and a footer with the page number and count.
std::unique_ptr<Document> longDocument(int rows)
{
    const PdfFontSet set = PdfFontService::load(QStringLiteral("en"));
    const PdfTheme theme = set.createTheme();
    const QFont font = theme.font(set.latin, 8);
    const auto text = [font](const QString &value, double size) {
        TextStyle style;
        style.font = font;
        style.font.setPointSizeF(size);
        style.maxLines = 2;
        return std::make_shared<Text>(value, style);
    };
    auto document = std::make_unique<Document>(QMarginsF(26, 28, 26, 35));
    document->setTitle(QStringLiteral("Joined"));
    document->setFooter([text](int page, int pages) -> ElementPtr {
        return text(QStringLiteral("page %1 of %2").arg(page + 1).arg(pages), 7);
    }, false);
    document->add(text(QStringLiteral("Ledger of the year"), 14));
    auto table = std::make_shared<Table>(std::vector<TableColumn>{{1.0}, {2.0}}, TableGrid::uniform(Qt::gray, 0.5));
    for (int r = 0; r < rows; ++r)
        table->addRow({text(QStringLiteral("row-%1").arg(r, 4, 10, QLatin1Char('0')), 8),
                       text(r % 7 == 0 ? QStringLiteral("a longer note that wraps over the width of its column, twice")
                                       : QStringLiteral("note"),
                            8)});
    document->add(table);
    return document;
}

// A cell laid out on the device it renders to, recorded and drawn from the recording, as report
// tables draw their cells.
class GlyphCell : public Element
{
public:
    GlyphCell(QString text, QFont font, Qt::LayoutDirection direction)
        : m_text(std::move(text)), m_font(std::move(font)), m_direction(direction)
    {
    }
    double height(double width) const override { return laid(width).height + 4; }
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        painter.setPen(QColor(0x17, 0x20, 0x33));
        const Laid &cell = laid(rect.width());
        Canvas::drawText(painter, rect.topLeft() + QPointF(0, 2), m_recorder.text(), cell.firstRun, cell.runCount);
    }

private:
    struct Laid
    {
        double width = -1;
        double height = 0;
        qsizetype firstRun = 0, runCount = 0;
    };
    const Laid &laid(double width) const
    {
        if (m_laid.width == width)
            return m_laid;
        QTextLayout layout(m_text, m_font, metricsDevice());
        QTextOption option;
        option.setTextDirection(m_direction);
        option.setAlignment((m_direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        const auto [first, count] = m_recorder.record(layout);
        m_laid = {width, y, first, count};
        return m_laid;
    }
    QString m_text;
    QFont m_font;
    Qt::LayoutDirection m_direction;
    mutable Laid m_laid;
    mutable TextRecorder m_recorder;
};

// A table of recorded cells in Kurdish and English, long enough for several pages.
std::unique_ptr<Document> glyphDocument(int rows)
{
    const PdfFontSet set = PdfFontService::load(QStringLiteral("ku"));
    const PdfTheme theme = set.createTheme();
    const QFont kurdish = theme.font(set.base, 7);
    const QFont latin = theme.font(set.latin, 7);
    auto document = std::make_unique<Document>(QMarginsF(26, 28, 26, 35));
    document->setFooter([latin](int page, int pages) -> ElementPtr {
        TextStyle style;
        style.font = latin;
        return std::make_shared<Text>(QStringLiteral("page %1 of %2").arg(page + 1).arg(pages), style);
    }, false);
    auto table = std::make_shared<Table>(std::vector<TableColumn>{{1.0}, {2.0}, {1.0}}, TableGrid::uniform(Qt::gray, 0.5));
    for (int r = 0; r < rows; ++r) {
        const QString name = r % 3 ? QStringLiteral("کڕیاری نەقد و فرۆشتنی ڕۆژانە") : QStringLiteral("دارا ئەحمەد");
        table->addRow({std::make_shared<GlyphCell>(QStringLiteral("INV-%1").arg(r, 5, 10, QLatin1Char('0')), latin,
                                                   Qt::LeftToRight),
                       std::make_shared<GlyphCell>(r % 5 ? name : name + QStringLiteral(" ") + name + QStringLiteral(" ") + name,
                                                   kurdish, Qt::RightToLeft),
                       std::make_shared<GlyphCell>(QStringLiteral("%1,250 IQD").arg(r * 7), latin, Qt::LeftToRight)});
    }
    document->add(table);
    return document;
}

QStringList pages(const QByteArray &bytes, const QString &name, int *count)
{
    const PdfProbe probe(bytes, name);
    *count = probe.pageCount();
    QStringList split = probe.text().split(QChar(0x0C));
    if (!split.isEmpty() && split.last().trimmed().isEmpty())
        split.removeLast();
    return split;
}

} // namespace

// The same document drawn on one thread and on several: the same pages with the same text, page
// numbers counted over the whole document, for more threads than pages too.
TEST(PdfThreads, RenderOnThreadsGivesThePagesOfOneRender)
{
    int serialCount = 0;
    const QStringList serial = pages(longDocument(400)->render(), QStringLiteral("threads_serial"), &serialCount);
    ASSERT_GE(serialCount, 5);
    for (const int threads : {1, 2, 3, 5, 64}) {
        int count = 0;
        const QStringList parallel = pages(Document::renderOnThreads([] { return longDocument(400); }, threads),
                                           QStringLiteral("threads_%1").arg(threads), &count);
        EXPECT_EQ(count, serialCount) << threads;
        ASSERT_EQ(parallel.size(), serial.size()) << threads;
        for (qsizetype p = 0; p < serial.size(); ++p)
            EXPECT_EQ(parallel[p], serial[p]) << "threads " << threads << " page " << p + 1;
        EXPECT_TRUE(parallel.last().contains(QStringLiteral("page %1 of %1").arg(count))) << threads;
    }
}

// Recorded cells drawn by the threads read as when drawn on one thread: the same text on every
// page, left to right and right to left, wrapped lines too, with every font embedded.
TEST(PdfThreads, RecordedCellsReadAsWhenDrawnOnOneThread)
{
    int serialCount = 0;
    const QStringList serial = pages(glyphDocument(300)->render(), QStringLiteral("glyphs_serial"), &serialCount);
    ASSERT_GE(serialCount, 3);
    ASSERT_TRUE(serial.join(QString()).contains(QStringLiteral("INV-00299")));
    ASSERT_TRUE(serial.join(QString()).contains(QStringLiteral("کڕیاری نەقد و فرۆشتنی ڕۆژانە")));
    for (const int threads : {1, 3}) {
        int count = 0;
        const QByteArray bytes = Document::renderOnThreads([] { return glyphDocument(300); }, threads);
        const QString name = QStringLiteral("glyphs_threads_%1").arg(threads);
        EXPECT_EQ(pages(bytes, name, &count), serial) << threads;
        EXPECT_EQ(count, serialCount) << threads;
        bool embedded = false;
        EXPECT_FALSE(PdfProbe(bytes, name).fonts(&embedded).isEmpty());
        EXPECT_TRUE(embedded) << threads;
    }
}

// Many documents written at once, on threads of their own and drawn on several threads each: every
// file is sound (qpdf finds nothing amiss), carries its fonts and reads page for page as the same
// document written alone. The documents differ in length, so the threads are at different points of
// their files (pages, fonts, images, the file's end) at any moment.
TEST(PdfThreads, DocumentsWrittenAtOnceAreEachSound)
{
    constexpr int kKinds = 3;
    const auto make = [](int kind) {
        auto document = glyphDocument(70 + 45 * kind);
        QImage mark(37 + kind, 23, QImage::Format_ARGB32);
        mark.fill(QColor(0x2A, 0x7F, 0xD4, 160 + 40 * kind));
        document->add(std::make_shared<Image>(mark, 37, 23));
        return document;
    };
    std::vector<QStringList> alone(kKinds);
    for (int kind = 0; kind < kKinds; ++kind) {
        int count = 0;
        alone[size_t(kind)] = pages(make(kind)->render(), QStringLiteral("concurrent_alone_%1").arg(kind), &count);
        ASSERT_GE(count, 2) << kind;
    }

    // Each writer: one document on its own thread, then one drawn on three threads, by turns.
    constexpr int kWriters = 8;
    constexpr int kRounds = 4;
    std::vector<std::vector<QByteArray>> written(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int round = 0; round < kRounds; ++round) {
                const int kind = (w + round) % kKinds;
                written[size_t(w)].push_back((w + round) % 2 ? Document::renderOnThreads([&] { return make(kind); }, 3)
                                                             : make(kind)->render());
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();

    for (int w = 0; w < kWriters; ++w) {
        for (int round = 0; round < kRounds; ++round) {
            const int kind = (w + round) % kKinds;
            const QString name = QStringLiteral("concurrent_%1_%2").arg(w).arg(round);
            const QByteArray &bytes = written[size_t(w)][size_t(round)];
            const PdfProbe probe(bytes, name);
            EXPECT_EQ(probe.qpdfComplaint(), QString()) << name.toStdString();
            bool embedded = false;
            EXPECT_FALSE(probe.fonts(&embedded).isEmpty()) << name.toStdString();
            EXPECT_TRUE(embedded) << name.toStdString();
            int count = 0;
            EXPECT_EQ(pages(bytes, name, &count), alone[size_t(kind)]) << name.toStdString();
        }
    }
}

// A face Qt reads from a file (as it does where the system has its own copy of a family), drawn
// for the first time on many canvases at once: every file embeds that face itself (not cairo's
// stand-in for a face it could not read), is sound and reads as drawn. The threads read the file
// at the same moment; the faces made from it must all read bytes that stay. Each round draws a
// file of its own, read for the first time.
TEST(PdfThreads, AFontFileFirstDrawnOnManyThreadsAtOnceIsEmbeddedInEveryFile)
{
    const QByteArray bundled = PdfAssets::read(QStringLiteral("assets/fonts/CabinetGrotesk-Regular.ttf"));
    const auto utf16 = [](const QByteArray &latin) {
        QByteArray wide;
        for (const char c : latin)
            wide.append('\0').append(c);
        return wide;
    };
    ASSERT_TRUE(bundled.contains(utf16("Noto Sans")));
    const QTemporaryDir dir;
    const QString line = QStringLiteral("Ledger 2026 written at once");
    constexpr int kRounds = 6;
    constexpr int kThreads = 12;
    for (int round = 0; round < kRounds; ++round) {
        // A family no other face has (the name keeps its length), so that Qt draws with this file.
        const QByteArray family = "Ztest In" + QByteArray::number(round);
        QByteArray face = bundled;
        face.replace(utf16("Noto Sans"), utf16(family)).replace("Noto Sans", family);
        const QString path = dir.filePath(QStringLiteral("ztest-%1.ttf").arg(round));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(face);
        }
        const int id = QFontDatabase::addApplicationFont(path);
        ASSERT_GE(id, 0);
        ASSERT_EQ(QFontDatabase::applicationFontFamilies(id).value(0), QString::fromLatin1(family));

        std::vector<QByteArray> written(kThreads);
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                Canvas canvas(QSizeF(595, 842));
                QPainter painter(&canvas);
                QFont font(QString::fromLatin1(family));
                font.setPixelSize(14);
                painter.setFont(font);
                // Qt's own face is loaded first, so that the threads reach the canvas's at once.
                QFontMetricsF(font, &canvas).horizontalAdvance(line);
                start.arrive_and_wait();
                for (int row = 0; row < 40; ++row)
                    painter.drawText(QPointF(40, 60 + 18 * row), line);
                // Memory of the face's size taken and written meanwhile, as a busy program does
                // (so that bytes freed under a face no longer read as the face).
                const std::vector<QByteArray> busy(3, QByteArray(face.size(), 'Z'));
                painter.end();
                written[size_t(t)] = canvas.finish();
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QFontDatabase::removeApplicationFont(id);

        for (int t = 0; t < kThreads; ++t) {
            const QString name = QStringLiteral("font_file_at_once_%1_%2").arg(round).arg(t);
            const PdfProbe probe(written[size_t(t)], name);
            EXPECT_EQ(probe.qpdfComplaint(), QString()) << name.toStdString();
            bool embedded = false;
            EXPECT_EQ(probe.fonts(&embedded).join(QLatin1Char(' ')), QStringLiteral("NotoSans-Regular")) << name.toStdString();
            EXPECT_TRUE(embedded) << name.toStdString();
            EXPECT_EQ(probe.text().count(line), 40) << name.toStdString();
        }
    }
}

// A family whose file changes between two renders (one font taken out of the font database and
// another put in under its name): the second render draws with the new file on every thread,
// also on the threads that drew the first.
TEST(PdfThreads, ARenderAfterTheFontsChangedDrawsWithTheNewFiles)
{
    const auto utf16 = [](const QByteArray &latin) {
        QByteArray wide;
        for (const char c : latin)
            wide.append('\0').append(c);
        return wide;
    };
    const QTemporaryDir dir;
    // As long as "Noto Sans", so that the names of the file keep their lengths.
    const QByteArray family = "Ztest Swp";
    const auto document = [&family] {
        TextStyle style;
        style.font = QFont(QString::fromLatin1(family));
        style.font.setPixelSize(9);
        auto document = std::make_unique<Document>(QMarginsF(26, 28, 26, 35));
        auto table = std::make_shared<Table>(std::vector<TableColumn>{{1.0}}, TableGrid::uniform(Qt::gray, 0.5));
        for (int r = 0; r < 400; ++r)
            table->addRow({std::make_shared<Text>(QStringLiteral("Ledger row %1").arg(r), style)});
        document->add(table);
        return document;
    };
    const std::pair<const char *, const char *> rounds[] = {
        {"assets/fonts/CabinetGrotesk-Regular.ttf", "NotoSans-Regular"},
        {"assets/fonts/CabinetGrotesk-Bold.ttf", "NotoSans-Bold"},
    };
    for (const auto &[asset, postscript] : rounds) {
        QByteArray face = PdfAssets::read(QString::fromLatin1(asset));
        ASSERT_TRUE(face.contains(utf16("Noto Sans"))) << asset;
        face.replace(utf16("Noto Sans"), utf16(family)).replace("Noto Sans", family);
        const QString path = dir.filePath(QStringLiteral("swap-%1.ttf").arg(QLatin1String(postscript)));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(face);
        }
        const int id = QFontDatabase::addApplicationFont(path);
        ASSERT_GE(id, 0);
        const QByteArray bytes = Document::renderOnThreads(document, 4);
        QFontDatabase::removeApplicationFont(id);
        const PdfProbe probe(bytes, QStringLiteral("fonts_changed_%1").arg(QLatin1String(postscript)));
        bool embedded = false;
        const QStringList fonts = probe.fonts(&embedded);
        ASSERT_FALSE(fonts.isEmpty()) << postscript;
        EXPECT_TRUE(embedded) << postscript;
        for (const QString &font : fonts)
            EXPECT_TRUE(font.endsWith(QLatin1String(postscript))) << postscript << ": " << font.toStdString();
        EXPECT_TRUE(probe.rawText().contains(QStringLiteral("Ledger row 399"))) << postscript;
    }
}

// A failure while one thread builds its copy reaches the caller, and no thread is left waiting.
TEST(PdfThreads, AFailingThreadFailsTheRender)
{
    std::atomic<int> calls = 0;
    const auto make = [&calls]() -> std::unique_ptr<Document> {
        if (calls.fetch_add(1) == 2)
            throw FormatError(QStringLiteral("broken part"));
        return longDocument(50);
    };
    EXPECT_THROW(Document::renderOnThreads(make, 4), FormatError);
}

TEST(PdfJoin, JoinsThePagesOfEveryPartInOrder)
{
    std::vector<QByteArray> parts;
    for (int part = 0; part < 3; ++part)
        parts.push_back(longDocument(60 * (part + 1))->render());
    int expected = 0;
    QStringList texts;
    for (qsizetype i = 0; i < qsizetype(parts.size()); ++i) {
        int count = 0;
        texts += pages(parts[size_t(i)], QStringLiteral("join_part_%1").arg(i), &count);
        expected += count;
    }
    int count = 0;
    const QByteArray joined = joinPdfParts(parts);
    EXPECT_EQ(pages(joined, QStringLiteral("join_all"), &count), texts);
    EXPECT_EQ(count, expected);
    const PdfProbe probe(joined, QStringLiteral("join_all"));
    EXPECT_TRUE(probe.info().contains(QStringLiteral("Title:           Joined")));
    EXPECT_EQ(joinPdfParts({parts[0]}), parts[0]);
}

// A file as a render thread's canvas writes it: no properties, no metadata, subsets untagged.
QByteArray canvasPart(int pages, const QString &word)
{
    const PdfFontSet set = PdfFontService::load(QStringLiteral("ku"));
    const PdfTheme theme = set.createTheme();
    Canvas canvas(QSizeF(595, 842));
    QPainter painter(&canvas);
    painter.setFont(QFont(theme.font(set.base, 10), &canvas));
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            canvas.newPage();
        painter.drawText(QPointF(60, 100), QStringLiteral("%1 %2 Total").arg(word).arg(page));
        painter.fillRect(QRectF(60, 120, 200, 10), QColor(0xE2, 0xE8, 0xF0));
    }
    painter.end();
    return canvas.finish();
}

// The one-pass join of the render threads writes the very file of joining first and giving the
// properties after: same numbers, objects, subset tags, information and metadata.
TEST(PdfJoin, JoiningWithThePropertiesWritesTheFileOfTheTwoPasses)
{
    const DocumentInfo info{QStringLiteral("ڕاپۆرتی فرۆشتن"), QStringLiteral("Bench & <Market>"), QStringLiteral("Sales"),
                            QStringLiteral("ZELTO"), QStringLiteral("ZELTO Zuzozuva")};
    const struct
    {
        const char *name;
        std::vector<QByteArray> parts;
    } cases[] = {
        {"canvas parts", {canvasPart(3, QStringLiteral("کاڵا")), canvasPart(1, QStringLiteral("دولار")),
                          canvasPart(2, QStringLiteral("ژمارە"))}},
        {"finished documents", {longDocument(40)->render(), longDocument(90)->render()}},
        {"one part", {canvasPart(2, QStringLiteral("کڕیار"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray joined = joinPdfParts(c.parts, info);
        EXPECT_EQ(joined, withDocumentInfo(joinPdfParts(c.parts), info));
        const PdfProbe probe(joined, QStringLiteral("join_properties_%1").arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        EXPECT_TRUE(probe.qpdfComplaint().isEmpty()) << probe.qpdfComplaint().toStdString();
        EXPECT_TRUE(probe.info().contains(QStringLiteral("Author:          Bench & <Market>"))) << probe.info().toStdString();
    }
}

TEST(PdfJoin, RejectsWhatIsNotAWrittenPdf)
{
    const QByteArray good = longDocument(5)->render();
    QByteArray noXref = good;
    noXref.replace("startxref", "startxxxx");
    QByteArray badOffset = good;
    badOffset.replace(badOffset.lastIndexOf("startxref") + 10, 3, "999");
    for (const QByteArray &bad : {QByteArray("not a pdf"), QByteArray(), noXref, badOffset, good.left(good.size() / 2)}) {
        EXPECT_THROW(joinPdfParts({good, bad}), FormatError) << bad.left(20).toStdString();
        EXPECT_THROW(joinPdfParts({bad, good, good}, DocumentInfo{}), FormatError) << bad.left(20).toStdString();
    }
}
