#include "pdf_probe.h"

#include "services/pdf/pdf_canvas.h"
#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_layout.h"

#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace pdf;

namespace {

// The file places glyphs by the font's own advances, which differ a little from the rounded ones
// of Qt's layout; over a long line the difference must not add up: every word starts and ends
// where the layout puts it, within a fraction of a point, at small and large sizes alike.
TEST(CanvasText, TheWordsOfALongLineStandWhereTheLayoutPutsThem)
{
    const PdfFontSet set = PdfFontService::load(QStringLiteral("en"));
    const PdfTheme theme = set.createTheme();
    const QString line = QStringLiteral(
        "Invoice INV-2026-000141 was paid in full by Customer 201 on 07/03/2026, with many thanks from us");
    constexpr double kTolerance = 0.25;
    for (const double size : {6.25, 9.0, 11.0}) {
        SCOPED_TRACE(size);
        Canvas canvas(QSizeF(842, 595));
        QPainter painter(&canvas);
        const QFont font(theme.font(set.latin, size), &canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        QTextLayout layout(line, font, &canvas);
        layout.beginLayout();
        QTextLine laid = layout.createLine();
        laid.setLineWidth(10000);
        layout.endLayout();
        const QPointF origin(20, 100);
        layout.draw(&painter, origin);
        painter.end();

        const PdfProbe probe(canvas.finish(), QStringLiteral("canvas_long_line_%1").arg(size));
        const QList<PdfProbe::Word> words = probe.words(1);
        const QStringList expected = line.split(QLatin1Char(' '));
        ASSERT_EQ(words.size(), expected.size());
        qsizetype at = 0;
        for (qsizetype w = 0; w < words.size(); ++w) {
            ASSERT_EQ(words[w].text, expected[w]);
            const double start = origin.x() + laid.cursorToX(int(at));
            const double end = origin.x() + laid.cursorToX(int(at + expected[w].size()));
            EXPECT_NEAR(words[w].box.left(), start, kTolerance) << expected[w].toStdString();
            EXPECT_NEAR(words[w].box.right(), end, kTolerance) << expected[w].toStdString();
            at += expected[w].size() + 1;
        }
    }
}

// A table cell drawn from its recording (as the reports draw their rows) and the same text drawn
// by its layout: the same page image, and pdftotext reads the same words in the same order, in
// both of its modes. In the recorded cell a slash between spaces of an Arabic amount stays in
// the Arabic face's text operation, so this holds the text it stands for and the glyph it shows
// to that of the plain road: neither lost nor read twice, nor drawn on another place.
enum class Road
{
    layout,
    recording
};

// The largest difference of one colour channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            largest = std::max({largest, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return largest;
}

// The cells one under another on one page of one file.
QByteArray cellPdf(const QStringList &texts, bool rightToLeft, Road road)
{
    const PdfFontSet set = PdfFontService::load(QStringLiteral("ku"));
    const PdfTheme theme = set.createTheme();
    Canvas canvas(QSizeF(595, 842));
    QPainter painter(&canvas);
    const QFont font(theme.font(set.base, 9), &canvas);
    painter.setPen(QColor(0x17, 0x20, 0x33));
    TextRecorder recorder;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QTextLayout layout(texts[i], font, &canvas);
        QTextOption option;
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(400);
        layout.endLayout();
        const QPointF origin(60, 100 + 30 * double(i));
        if (road == Road::layout) {
            layout.draw(&painter, origin);
        } else {
            const auto [first, count] = recorder.record(layout);
            Canvas::drawText(painter, origin, recorder.text(), first, count);
        }
    }
    painter.end();
    return canvas.finish();
}

TEST(CanvasText, ARecordedCellReadsAndLooksAsItsLayoutDrawsIt)
{
    const struct
    {
        const char *name;
        QStringList texts;
        bool rightToLeft;
    } cases[] = {
        {"amount", {QStringLiteral("38,000 دینار / 29.01 دولار")}, true},
        {"slashes in a row", {QStringLiteral("دینار / دولار / 5 / لیرە")}, true},
        {"slash without spaces", {QStringLiteral("سەرمایە/کۆگا")}, true},
        {"slash first", {QStringLiteral("/ دینار")}, true},
        {"slash last", {QStringLiteral("دینار /")}, true},
        {"latin code between arabic", {QStringLiteral("کاش • TRY • 0")}, true},
        {"left to right", {QStringLiteral("Total 38,000 / 29.01 IQD")}, false},
        // More kinds of such words in one file than the face has glyphs that show nothing: each
        // reads as itself, however often it comes back.
        {"several such words in one file",
         {QStringLiteral("دینار / دولار"), QStringLiteral("دینار @ دولار"), QStringLiteral("دینار & دولار"),
          QStringLiteral("دینار # دولار"), QStringLiteral("دینار / دولار @ لیرە"), QStringLiteral("کاش & TRY # 0 @ 1 / 2")},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("canvas_cell_%1").arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        const PdfProbe plain(cellPdf(c.texts, c.rightToLeft, Road::layout), name + QStringLiteral("_layout"));
        const PdfProbe recorded(cellPdf(c.texts, c.rightToLeft, Road::recording), name + QStringLiteral("_recorded"));
        EXPECT_EQ(recorded.rawText(), plain.rawText());
        QStringList plainWords, recordedWords;
        for (const PdfProbe::Word &word : plain.words(1))
            plainWords << word.text;
        for (const PdfProbe::Word &word : recorded.words(1))
            recordedWords << word.text;
        EXPECT_EQ(recordedWords, plainWords);
        EXPECT_EQ(PdfProbe::run(QStringLiteral("pdftotext"), {recorded.path(), QStringLiteral("-")}),
                  PdfProbe::run(QStringLiteral("pdftotext"), {plain.path(), QStringLiteral("-")}));
        // Glyphs may land a rounding of the file's positions apart (thousandths of a point), which
        // the renderer may turn into a step of a quarter pixel, where it places glyphs: at most a
        // quarter of the ink's depth in their edges, never a glyph more, less or moved.
        const QImage plainImage = plain.pageImage(1, 200);
        const QImage recordedImage = recorded.pageImage(1, 200);
        ASSERT_FALSE(plainImage.isNull());
        ASSERT_EQ(recordedImage.size(), plainImage.size());
        EXPECT_LE(largestDifference(recordedImage, plainImage), 64);
        EXPECT_TRUE(recorded.qpdfComplaint().isEmpty()) << recorded.qpdfComplaint().toStdString();
    }
}

} // namespace
