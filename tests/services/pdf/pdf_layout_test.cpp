#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_layout.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pdf;

namespace {

// A cell that remembers where it was painted.
ElementPtr recorder(std::vector<QRectF> &rects, double height)
{
    return std::make_shared<Custom>(1e6, height, [&rects](QPainter &, const QRectF &rect) { rects.push_back(rect); });
}

} // namespace

// An amount in the Latin face followed by an Arabic-script currency label: the label must stand
// on the figures' baseline, not be lifted by the taller Arabic face.
TEST(PdfRow, BaselineAlignmentSetsFacesOfDifferentHeightsOnOneLine)
{
    const kit::Faces faces(PdfFontService::load(QStringLiteral("ku")), InvoiceLanguage::kurdish);
    struct Case
    {
        const char *name;
        QFont amountFont;
        QFont labelFont;
    };
    const Case cases[] = {
        {"same size", faces.font(faces.set().latin, 6.75), faces.font(faces.set().base, 6.75)},
        {"bold amount", faces.font(faces.set().latinBold, 9.2), faces.font(faces.set().bold, 9.2)},
        {"smaller label", faces.font(faces.set().latin, 8), faces.font(faces.set().base, 6)},
    };
    for (const Case &c : cases) {
        auto amount = kit::plainText(c.amountFont, QStringLiteral("1,250,000"), kit::color::navy, Qt::LeftToRight);
        auto label = kit::plainText(c.labelFont, QStringLiteral("د.ع"), kit::color::navy, Qt::RightToLeft);
        // The Arabic-script face reaches deeper below its baseline, so bottom edges do not meet.
        ASSERT_GT(label->height(200) - *label->baseline(200), amount->height(200) - *amount->baseline(200)) << c.name;
        Row run({amount, std::make_shared<Gap>(2.2, 0), label}, Qt::LeftToRight, 0, Align::baseline);
        const QRectF area(10, 20, 200, run.height(200));
        const std::vector<QRectF> rects = run.childRects(area);
        const double amountBaseline = rects[0].top() + *amount->baseline(rects[0].width());
        const double labelBaseline = rects[2].top() + *label->baseline(rects[2].width());
        EXPECT_NEAR(amountBaseline, labelBaseline, 0.01) << c.name;
        EXPECT_NEAR(*run.baseline(200), amountBaseline - area.top(), 0.01) << c.name;
        // Nothing is cut: every child fits inside the row's height.
        for (const QRectF &rect : rects)
            EXPECT_LE(rect.bottom(), area.bottom() + 0.01) << c.name;
        EXPECT_GE(rects[0].top(), area.top() - 0.01) << c.name;
        EXPECT_GE(rects[2].top(), area.top() - 0.01) << c.name;
    }
}

TEST(PdfTable, ColumnsRunFromTheReadingStart)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        std::vector<QRectF> first, second, third;
        Table table({{1, 30}, {2}, {1}}, TableGrid::uniform(Qt::black, 0.5), direction);
        table.addRow({recorder(first, 10), recorder(second, 10), recorder(third, 12)});
        QImage image(300, 100, QImage::Format_ARGB32);
        QPainter painter(&image);
        table.paint(painter, QRectF(10, 5, 230, table.height(230)));
        painter.end();
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        ASSERT_EQ(third.size(), 1u);
        // Widths follow the columns whatever the direction: 30 fixed, the rest shared 2 : 1.
        EXPECT_NEAR(first[0].width(), 30, 1e-9);
        EXPECT_NEAR(second[0].width(), 200.0 * 2 / 3, 1e-9);
        EXPECT_NEAR(third[0].width(), 200.0 / 3, 1e-9);
        EXPECT_NEAR(first[0].height(), 12, 1e-9); // the row is as tall as its tallest cell
        if (direction == Qt::LeftToRight) {
            EXPECT_NEAR(first[0].left(), 10, 1e-9);
            EXPECT_NEAR(second[0].left(), first[0].right(), 1e-9);
            EXPECT_NEAR(third[0].right(), 240, 1e-9);
        } else {
            EXPECT_NEAR(first[0].right(), 240, 1e-9);
            EXPECT_NEAR(second[0].right(), first[0].left(), 1e-9);
            EXPECT_NEAR(third[0].left(), 10, 1e-9);
        }
    }
}

// The free width of a row goes where its main alignment puts it: spaced evenly, the same space
// stands before the first child, between any two and after the last, from either side.
TEST(PdfRow, FreeWidthFollowsTheMainAlignment)
{
    const struct {
        Row::MainAlign main;
        Qt::LayoutDirection direction;
        double lefts[3];
    } cases[] = {
        {Row::MainAlign::start, Qt::LeftToRight, {0, 10, 20}},
        {Row::MainAlign::spaceBetween, Qt::LeftToRight, {0, 45, 90}},
        {Row::MainAlign::spaceEvenly, Qt::LeftToRight, {17.5, 45, 72.5}},
        {Row::MainAlign::spaceEvenly, Qt::RightToLeft, {72.5, 45, 17.5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.main));
        std::vector<ElementPtr> cells;
        for (int i = 0; i < 3; ++i)
            cells.push_back(std::make_shared<Gap>(10, 5));
        Row row(std::move(cells), c.direction, 0, Align::center, c.main);
        const std::vector<QRectF> rects = row.childRects(QRectF(0, 0, 100, 5));
        ASSERT_EQ(rects.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rects[size_t(i)].left(), c.lefts[i], 1e-9) << i;
    }
}
