#include "pdf_probe.h"

#include "services/pdf/pdf_canvas.h"
#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_layout.h"

#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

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

} // namespace
