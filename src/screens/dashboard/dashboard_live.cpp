/*
 * Makes dashboard widgets whose text, colour, icon or layout can be drawn again in place. Each
 * builder creates its widget and registers a closure with live_part; the closure asks the given
 * functions for current values and, for texts, icons and grids, touches the widget only when the
 * outcome differs. The drawing counter is shared by the whole dashboard: newDrawing() raises it,
 * and values kept by perDrawing() are worked out again on their next read.
 */
#include "screens/dashboard/dashboard_live.h"

#include "core/format/bidi.h"
#include "core/theme/contrast.h"
#include "screens/common/live_part.h"
#include "screens/reports/report_ui.h"
#include "widgets/icon.h"
#include "widgets/page_alignment.h"
#include "widgets/text.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace dashboard_live {

namespace {

// Starts at 0 while perDrawing() marks a value not yet computed with -1, so the first read
// computes even before newDrawing() has been called.
int drawings = 0;

} // namespace

void newDrawing()
{
    ++drawings;
}

int drawingNumber()
{
    return drawings;
}

void paint(QLabel *label, const QColor &color, int pointSize, bool bold)
{
    QString css;
    // An invalid colour, a size of 0 and a normal weight each add nothing to the sheet, so the
    // label inherits them.
    if (color.isValid())
        css += QStringLiteral("color: %1;").arg(report_ui::ink(color).name());
    if (pointSize > 0)
        css += QStringLiteral("font-size: %1pt;").arg(pointSize);
    if (bold)
        css += QStringLiteral("font-weight: 700;");
    live_part::setSheet(label, css);
}

QLabel *label(QWidget *parent, Words words, Hue hue, int pointSize, bool bold)
{
    auto *shown = new QLabel(parent);
    shown->setWordWrap(true);
    pageAlignment::follow(shown, shown->alignment());
    live_part::add(shown, [shown, words = std::move(words), hue = std::move(hue), pointSize, bold] {
        // The isolated form is what the label holds, so the comparison must be made on that form
        // too; comparing raw words could set the text at every drawing.
        const QString text = format::isolateNumbers(words());
        if (shown->text() != text)
            shown->setText(text);
        paint(shown, hue ? hue() : QColor(), pointSize, bold);
    });
    return shown;
}

Text *kurdish(const QString &kurdish, QWidget *parent, const QColor &color, int pointSize, bool bold)
{
    auto *text = new Text(kurdish, parent);
    text->setWordWrap(true);
    live_part::add(text, [text, color, pointSize, bold] { paint(text, color, pointSize, bold); });
    return text;
}

Text *kurdish(Words kurdish, QWidget *parent, Hue hue, int pointSize, bool bold)
{
    auto *text = new Text(QString(), parent);
    text->setWordWrap(true);
    live_part::add(text, [text, kurdish = std::move(kurdish), hue = std::move(hue), pointSize, bold] {
        const QString source = kurdish();
        // Compared by source, because the text on display may be a translation of it.
        if (text->source() != source)
            text->setSource(source);
        paint(text, hue ? hue() : QColor(), pointSize, bold);
    });
    return text;
}

QFrame *card(QWidget *parent, QVBoxLayout **layout, Hue accent)
{
    QFrame *frame = report_ui::card(parent, layout);
    // The surface and the line are the theme's palette roles, so a theme switch restyles the card
    // without a new sheet.
    live_part::add(frame, [frame, accent = std::move(accent)] {
        const QColor border = accent ? accent() : QColor();
        live_part::setSheet(frame, QStringLiteral("QFrame[reportCard=\"true\"] { background: palette(alternate-base); border: 1px solid %1; "
                                                  "border-radius: 16px; }")
                                       .arg(border.isValid() ? border.name() : QStringLiteral("palette(mid)")));
    });
    return frame;
}

void showIcon(QLabel *label, char16_t glyph, const QColor &color, int size)
{
    // What setLabelGlyph would draw: the glyph in the colour kept readable on the theme's surface.
    const QString drawn = QString::number(glyph) + QLatin1Char(' ') + ZeltoContrast::readable(color, 3.6).name(QColor::HexArgb)
                          + QLatin1Char(' ') + QString::number(size);
    // The key on the label joins glyph, readable colour and size, so a theme switch that alters
    // the shown colour still redraws the icon.
    if (label->property("dashboardIcon").toString() == drawn)
        return;
    label->setProperty("dashboardIcon", drawn);
    icons::setLabelGlyph(label, glyph, color, size);
}

QLabel *icon(QWidget *parent, int size, std::function<char16_t()> glyph, Hue hue)
{
    auto *shown = new QLabel(parent);
    shown->setAccessibleName(QString());
    live_part::add(shown, [shown, size, glyph = std::move(glyph), hue = std::move(hue)] { showIcon(shown, glyph(), hue(), size); });
    return shown;
}

QLabel *icon(QWidget *parent, int size, char16_t glyph, const QColor &color)
{
    return icon(parent, size, [glyph] { return glyph; }, [color] { return report_ui::ink(color); });
}

void grid(QBoxLayout *into, const QList<QWidget *> &items, std::function<int()> columns, int spacing)
{
    auto *layout = new QGridLayout;
    layout->setSpacing(spacing);
    into->addLayout(layout);
    // The first item's parent carries the redraw closure. Without items or without a parent
    // nothing is registered and the grid stays empty.
    QWidget *owner = items.isEmpty() ? nullptr : items.first()->parentWidget();
    if (!owner)
        return;
    // The column count last laid out, shared with the closure; 0 makes the first run place the
    // items.
    auto laid = std::make_shared<int>(0);
    live_part::add(owner, [layout, items, columns = std::move(columns), laid] {
        const int count = std::max(1, columns());
        if (*laid == count)
            return;
        for (QWidget *item : items)
            layout->removeWidget(item);
        // Stretches of the former layout must be cleared as well: going from 4 columns to 2 sets
        // columns 0 and 1 to 1 and columns 2 and 3 to 0, which would otherwise keep taking up
        // width.
        for (int c = 0; c < std::max(count, *laid); ++c)
            layout->setColumnStretch(c, c < count ? 1 : 0);
        for (int i = 0; i < items.size(); ++i)
            layout->addWidget(items[i], i / count, i % count);
        *laid = count;
    });
}

} // namespace dashboard_live
