/*
 * Builds the decorated pieces of a page (tinted frames, chips, tiles, elided text) and three
 * layouts whose height depends on their width. The chip variants share one private builder, and
 * the coloured surfaces declare their fill through access_kit::setGround so texts and icons on
 * them can pick a readable shade. Each layout has one arrange() that serves both as a dry run
 * measuring the height and as the pass that places the items, so the two agree. Measured heights
 * are cached by width until invalidate() clears them. Positions are worked out left to right and
 * mirrored at the last moment for right-to-left pages.
 */
#include "screens/access/showcase_kit.h"

#include "screens/access/access_kit.h"
#include "widgets/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace showcase {

namespace {

// Alpha runs from 0 to 255, as in QColor, so the same number can be given to withAlpha() when a
// tint is both painted by a sheet and marked as ground.
QString rgba(const QColor &color, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// Wrapped text needs more height as it gets narrower, so an item that can answer for a width is
// asked for it; the plain size hint serves the rest.
int itemHeight(QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

Qt::LayoutDirection directionOf(const QLayout *layout)
{
    const QWidget *parent = layout->parentWidget();
    return parent ? parent->layoutDirection() : Qt::LeftToRight;
}

// The target is given as if the page read left to right. In an area 300 wide, a target at x 0 and
// 100 wide lands at x 200 on a right-to-left page. The area must be the same one the target was
// computed in, or the mirrored position is off.
void place(const QLayout *layout, QLayoutItem *item, const QRect &area, const QRect &target)
{
    item->setGeometry(QStyle::visualRect(directionOf(layout), area, target));
}

QRect inner(const QLayout *layout, const QRect &rect)
{
    const QMargins m = layout->contentsMargins();
    return rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
}

QColor withAlpha(const QColor &color, int alpha)
{
    return QColor(color.red(), color.green(), color.blue(), alpha);
}

QLabel *glyphLabel(char16_t glyph, const QColor &color, int pixelSize, QWidget *parent = nullptr)
{
    QLabel *icon = icons::label(glyph, color, pixelSize, parent);
    access_kit::inkIcon(icon, color);
    return icon;
}

// Fill comes as a colour because it is both written into the sheet and marked as ground; the
// border is used in the sheet alone, so any colour text a sheet accepts will do.
QWidget *chip(char16_t glyph, const QColor &iconColor, const QString &text, const QColor &textColor, const QColor &fill,
              const QString &border, bool latin, QWidget *parent = nullptr)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("showcaseChip"));
    // The object name in the selector matters: QLabel is a QFrame too, so a bare QFrame rule would
    // also draw a border round the icon and the caption.
    frame->setStyleSheet(QStringLiteral("QFrame#showcaseChip { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(fill.name(QColor::HexArgb), border));
    access_kit::setGround(frame, fill);
    // Maximum lets the chip shrink but not grow past its hint, so a wide row does not stretch it.
    frame->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(9, 4, 10, 4);
    row->setSpacing(5);
    row->addWidget(glyphLabel(glyph, iconColor, 13, frame));
    QLabel *caption = latin ? access_kit::latinLabel(text, frame, 7.6, true, textColor)
                            : access_kit::label(text, frame, 7.6, true, textColor, false);
    caption->setObjectName(QStringLiteral("chipText"));
    row->addWidget(caption);
    // Repeats the caption on the frame itself, so the chip's text can be read without looking up
    // the inner label.
    frame->setProperty("text", text);
    return frame;
}

} // namespace

void ClickableCard::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the card: pressing, dragging off and letting go cancels the
    // click. An unset onClick is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
    QFrame::mouseReleaseEvent(event);
}

// The Ignored policy makes a layout disregard the width of the full text, so a long text cannot
// widen its page. Plain text and no wrapping keep it to the single line paintEvent() draws.
ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

// A minimum width of 0 lets the label shrink below its text, while one line of height is kept.
QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

// The text is cut afresh at each paint and text() keeps the full wording, so a label that gets
// wider shows more of it again. visualAlignment() swaps left and right for right-to-left pages,
// which drawing by hand would otherwise miss.
void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(area, int(QStyle::visualAlignment(layoutDirection(), alignment() | Qt::AlignVCenter)), shown);
}

// Pads with a zero to at least two places: 7 gives 07, while 123 stays 123.
QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The sheet and the ground mark must use the same fillAlpha; otherwise texts in the frame would be
// shaded for a colour that is not the one behind them.
QFrame *tintedFrame(const QColor &color, int radius, int fillAlpha, int borderAlpha, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("tinted"));
    frame->setStyleSheet(QStringLiteral("QFrame#tinted { background: %1; border: 1px solid %2; border-radius: %3px; }")
                             .arg(rgba(color, fillAlpha), rgba(color, borderAlpha))
                             .arg(radius));
    access_kit::setGround(frame, withAlpha(color, fillAlpha));
    return frame;
}

// Glyph and corner follow the side in whole pixels: a side of 40 gives a glyph of 22 and a radius
// of 13.
QLabel *iconSquare(char16_t glyph, const QColor &color, int side, QWidget *parent)
{
    QLabel *square = icons::label(glyph, color, side * 11 / 20, parent);
    square->setFixedSize(side, side);
    // Appended to the label's present sheet, since setStyleSheet() replaces the whole of it and
    // would drop what the icon was given.
    square->setStyleSheet(square->styleSheet()
                          + QStringLiteral(" background: %1; border: 1px solid %2; border-radius: %3px;")
                                .arg(rgba(color, 34), rgba(color, 60))
                                .arg(side / 3));
    access_kit::setGround(square, withAlpha(color, 34));
    access_kit::inkIcon(square, color);
    return square;
}

QWidget *eyebrow(char16_t glyph, const QString &text, bool latin, QWidget *parent)
{
    QWidget *widget = chip(glyph, access_kit::kGold, text, access_kit::kGold, withAlpha(access_kit::kGold, 30),
                           rgba(access_kit::kGold, 90), latin, parent);
    widget->setProperty("role", QStringLiteral("eyebrow"));
    return widget;
}

QWidget *statusPill(char16_t glyph, const QString &text, const QColor &color, bool latin, QWidget *parent)
{
    QWidget *widget = chip(glyph, color, text, color, withAlpha(color, 19), rgba(color, 46), latin, parent);
    widget->setProperty("role", QStringLiteral("status"));
    return widget;
}

// The theme is read once, while building: the colours are fixed in the sheet and the labels here.
// The chip is returned without a parent, so the caller has to give it one or add it to a layout.
QWidget *storyChip(char16_t glyph, const QString &text, bool light)
{
    const QColor fill = light ? QColor(0xF5, 0xF7, 0xFA) : QColor(0x11, 0x1C, 0x27);
    const QString border = light ? QStringLiteral("#E3E8EF") : QStringLiteral("#1E2A38");
    QWidget *widget = chip(glyph, access_kit::kGold, text, light ? QColor(0x11, 0x11, 0x11) : QColor(0xF4, 0xF7, 0xFA),
                           fill, border, false);
    widget->setProperty("role", QStringLiteral("story"));
    return widget;
}

QWidget *previewTile(const QString &number, const QString &text, char16_t glyph, const QColor &color, bool light)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("previewTile"));
    tile->setStyleSheet(QStringLiteral("QFrame#previewTile { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(light ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141D"), rgba(color, 90)));
    access_kit::setGround(tile, light ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x0B, 0x14, 0x1D));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(11, 9, 11, 9);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    // The icon has no parent yet; addLayout() below hands the row to the tile's column, and Qt
    // then makes the tile its parent.
    top->addWidget(glyphLabel(glyph, color, 18));
    top->addStretch(1);
    top->addWidget(access_kit::latinLabel(number, tile, 8, true, color));
    column->addLayout(top);
    column->addWidget(access_kit::label(text, tile, 8.6, true, light ? QColor(0x11, 0x11, 0x11) : QColor(0xF4, 0xF7, 0xFA), true));
    return tile;
}

// ---- TileGridLayout ----

TileGridLayout::TileGridLayout(QList<Step> steps, int spacing, QWidget *parent, int rowSpacing)
    : QLayout(parent), m_steps(std::move(steps)), m_spacing(spacing), m_rowSpacing(rowSpacing < 0 ? spacing : rowSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TileGridLayout::~TileGridLayout()
{
    qDeleteAll(m_items);
}

// The first step that fits wins, so steps must run from the widest minimum to the narrowest. With
// 4 columns from 900 and 2 from 600, a width of 700 gives 2 and a width of 500 falls through to 1.
// A step's column count must be at least 1, as it is divided by.
int TileGridLayout::columnsFor(int width) const
{
    for (const Step &step : m_steps)
        if (width >= step.minWidth)
            return step.columns;
    return 1;
}

// Expects the width inside the margins, as arrange() uses it. Three columns in 400 with a spacing
// of 12 give (400 - 24) / 3, about 125.33.
double TileGridLayout::tileWidthFor(int width) const
{
    const int columns = columnsFor(width);
    return (width - double(m_spacing) * (columns - 1)) / columns;
}

// The function returns width divided by height for a column count and must not return 0. An empty
// function goes back to rows as high as their content. Cached heights no longer hold after the
// change, hence the invalidate().
void TileGridLayout::setTileAspect(std::function<double(int columns)> widthPerHeight)
{
    m_aspect = std::move(widthPerHeight);
    invalidate();
}

void TileGridLayout::addItem(QLayoutItem *item)
{
    m_items << item;
    invalidate();
}

// An index out of range gives null, which is how Qt's loops that empty a layout know they are
// done. A taken item belongs to the caller; those left are deleted by the destructor.
QLayoutItem *TileGridLayout::takeAt(int index)
{
    QLayoutItem *taken = index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    invalidate();
    return taken;
}

// The width is that of the widest tile, not of a row, so the grid can be squeezed to fewer
// columns; the height is what the tiles need at that width.
QSize TileGridLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : m_items)
        width = std::max(width, item->minimumSize().width());
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize TileGridLayout::sizeHint() const
{
    return minimumSize();
}

// Qt may ask for the same width many times in one layout pass, so each answer is kept. The
// rectangle's height of 0 does no harm, as arrange() reads its position and width.
int TileGridLayout::heightForWidth(int width) const
{
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    const int height = arrange(QRect(0, 0, width, 0), false);
    m_heights.insert(width, height);
    return height;
}

// Qt also calls this when a child's size hint changes, so the cache has to go here or the grid
// would keep the height of the old content.
void TileGridLayout::invalidate()
{
    m_heights.clear();
    QLayout::invalidate();
}

void TileGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TileGridLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = inner(this, rect);
    const int columns = columnsFor(area.width());
    // Recorded when placing, not when measuring, so a question about some trial width does not
    // change the column count in use.
    if (apply)
        m_columns = columns;
    const double tile = (area.width() - double(m_spacing) * (columns - 1)) / columns;
    int y = area.top();
    for (int start = 0; start < m_items.size(); start += columns) {
        int rowHeight = 0;
        // int(tile) rounds down and the placed width is never below it, so text measured here
        // still fits. With an aspect set, the row starts from the minimum heights instead.
        for (int i = start; i < std::min<int>(start + columns, m_items.size()); ++i)
            rowHeight = std::max(rowHeight, m_aspect ? m_items.at(i)->minimumSize().height() : itemHeight(m_items.at(i), int(tile)));
        // The aspect can raise a row but not push it below its tiles' minimum: a tile 200 wide at
        // 1.6 asks for 125, and content needing 140 keeps 140.
        if (m_aspect)
            rowHeight = std::max(rowHeight, int(std::lround(tile / m_aspect(columns))));
        if (apply)
            for (int i = start; i < std::min<int>(start + columns, m_items.size()); ++i) {
                const int column = i - start;
                // Both edges are rounded from the exact position instead of adding up rounded
                // widths, so no error builds up along the row. Tiles of 125.33 with a spacing of
                // 12 span 0 to 125, 137 to 263 and 275 to 400, ending exactly at the area's edge.
                const int x = area.left() + int(std::lround(column * (tile + m_spacing)));
                const int right = area.left() + int(std::lround(column * (tile + m_spacing) + tile));
                place(this, m_items.at(i), area, QRect(x, y, right - x, rowHeight));
            }
        y += rowHeight + m_rowSpacing;
    }
    // The loop adds a gap after each row, so the last one is taken back.
    if (!m_items.isEmpty())
        y -= m_rowSpacing;
    const QMargins m = contentsMargins();
    return y - area.top() + m.top() + m.bottom();
}

// ---- FlowLayout ----

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items << item;
    invalidate();
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    QLayoutItem *taken = index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    invalidate();
    return taken;
}

// Covers the largest single item, since items can wrap down to one a row; the height of the
// wrapped rows comes from heightForWidth().
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// The preferred size is everything on one line, with a gap before each item but the first.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : m_items) {
        width += item->sizeHint().width() + (width > 0 ? m_hSpacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

int FlowLayout::heightForWidth(int width) const
{
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    const int height = arrange(QRect(0, 0, width, 0), false);
    m_heights.insert(width, height);
    return height;
}

void FlowLayout::invalidate()
{
    m_heights.clear();
    QLayout::invalidate();
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Works in two passes, because a row's height and its end alignment are known only once its items
// are all collected.
int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = inner(this, rect);
    struct Row {
        QList<QLayoutItem *> items;
        int width = 0;
        int height = 0;
    };
    // Starts with one empty row so that last() is valid for the first item.
    QList<Row> rows(1);
    for (QLayoutItem *item : m_items) {
        // Hidden widgets report themselves empty; skipping them avoids a stray gap.
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int w = std::min(hint.width(), area.width());
        Row *row = &rows.last();
        // An empty row takes its item without this test, so no blank row arises. With an area of
        // 200 and a gap of 8, items of 90 and 90 fill 188; a third of 60 would make 256 and opens
        // a new row.
        if (!row->items.isEmpty() && row->width + m_hSpacing + w > area.width()) {
            rows.append(Row{});
            row = &rows.last();
        }
        row->width += (row->items.isEmpty() ? 0 : m_hSpacing) + w;
        row->height = std::max(row->height, hint.height());
        row->items << item;
    }
    int y = area.top();
    for (const Row &row : rows) {
        if (row.items.isEmpty())
            continue;
        // End alignment moves the row by its unused width, 12 for a row of 188 in 200. Since
        // place() mirrors afterwards, the end is the left side on a right-to-left page.
        int x = area.left() + (m_alignEnd ? area.width() - row.width : 0);
        for (QLayoutItem *item : row.items) {
            const QSize hint = item->sizeHint();
            const int w = std::min(hint.width(), area.width());
            // Lower items are centred in their row: one 22 high in a row of 30 sits 4 down.
            if (apply)
                place(this, item, area, QRect(x, y + (row.height - hint.height()) / 2, w, hint.height()));
            x += w + m_hSpacing;
        }
        y += row.height + m_vSpacing;
    }
    // Takes back the gap after the last row; with nothing visible y has not moved and there is
    // none to remove.
    if (y > area.top())
        y -= m_vSpacing;
    const QMargins m = contentsMargins();
    return y - area.top() + m.top() + m.bottom();
}

// ---- SplitLayout ----

SplitLayout::SplitLayout(int threshold, int startStretch, int endStretch, int sideGap, int stackGap, QWidget *parent)
    : QLayout(parent), m_threshold(threshold), m_startStretch(startStretch), m_endStretch(endStretch), m_sideGap(sideGap),
      m_stackGap(stackGap)
{
    setContentsMargins(0, 0, 0, 0);
}

SplitLayout::~SplitLayout()
{
    qDeleteAll(m_items);
}

// Order counts: arrange() treats the first item as the start part and the second as the end.
// Calling this again would add to the items, and with any number but two they are stacked.
void SplitLayout::setParts(QWidget *start, QWidget *end)
{
    addWidget(start);
    addWidget(end);
}

void SplitLayout::addItem(QLayoutItem *item)
{
    m_items << item;
    invalidate();
}

QLayoutItem *SplitLayout::takeAt(int index)
{
    QLayoutItem *taken = index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    invalidate();
    return taken;
}

QSize SplitLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Asks for the widest part rather than the sum of both, and for the height needed at that width.
QSize SplitLayout::sizeHint() const
{
    int width = 0;
    for (QLayoutItem *item : m_items)
        width = std::max(width, item->sizeHint().width());
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

int SplitLayout::heightForWidth(int width) const
{
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    const int height = arrange(QRect(0, 0, width, 0), false);
    m_heights.insert(width, height);
    return height;
}

void SplitLayout::invalidate()
{
    m_heights.clear();
    QLayout::invalidate();
}

void SplitLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// A fixed end width takes precedence over the stretches and is cut to what is free. Otherwise 1000
// wide with a gap of 40 and stretches 3 and 2 leaves 960, split into 576 and 384. The end gets the
// remainder, so rounding loses no pixel, and two zero stretches give it everything instead of
// dividing by zero.
std::pair<int, int> SplitLayout::sideWidths(int width) const
{
    const int free = std::max(0, width - m_sideGap);
    if (m_fixedEnd > 0)
        return {std::max(0, free - m_fixedEnd), std::min(free, m_fixedEnd)};
    const int start = free * m_startStretch / std::max(1, m_startStretch + m_endStretch);
    return {start, free - start};
}

int SplitLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = inner(this, rect);
    // The threshold is compared with the width inside the margins, the same width sideWidths()
    // shares out.
    const bool side = sideBySideFor(area.width()) && m_items.size() == 2;
    if (apply)
        m_sideBySide = side;
    int height = 0;
    if (side) {
        const auto [startWidth, endWidth] = sideWidths(area.width());
        QLayoutItem *start = m_items.at(0);
        QLayoutItem *end = m_items.at(1);
        const int startHeight = itemHeight(start, startWidth);
        const int endHeight = itemHeight(end, endWidth);
        // Each part keeps its own height and both start at the top; the taller one sets the height
        // of the layout.
        height = std::max(startHeight, endHeight);
        if (apply) {
            place(this, start, area, QRect(area.left(), area.top(), startWidth, startHeight));
            place(this, end, area, QRect(area.left() + startWidth + m_sideGap, area.top(), endWidth, endHeight));
        }
    } else {
        int y = area.top();
        for (QLayoutItem *item : m_items) {
            const int h = itemHeight(item, area.width());
            if (apply)
                place(this, item, area, QRect(area.left(), y, area.width(), h));
            y += h + m_stackGap;
        }
        // Drops the gap after the last part; without items there was no gap, so the height is 0
        // instead of negative.
        height = m_items.isEmpty() ? 0 : y - m_stackGap - area.top();
    }
    const QMargins m = contentsMargins();
    return height + m.top() + m.bottom();
}

} // namespace showcase
