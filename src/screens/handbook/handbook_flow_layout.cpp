/*
 * Places a layout's items row by row, wrapping at the available width and mirroring for
 * right-to-left parents. One pass, arrange, serves both measuring and placing: heightForWidth runs
 * it without touching the items, and setGeometry runs it again to position them, so the promised
 * height and the real one follow the same rules. Once tile widths are set, tileWidth replaces each
 * item's own width.
 */
#include "screens/handbook/handbook_flow_layout.h"

#include <QWidget>

#include <algorithm>

HandbookFlowLayout::HandbookFlowLayout(int horizontalGap, int verticalGap, QWidget *parent)
    : QLayout(parent)
    , m_hGap(horizontalGap)
    , m_vGap(verticalGap)
{
    setContentsMargins(0, 0, 0, 0);
}

HandbookFlowLayout::~HandbookFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void HandbookFlowLayout::setTileWidths(int minimum, int maximum)
{
    m_tileMin = minimum;
    // A maximum below the minimum is raised to it, which keeps the bounds of the clamp in
    // tileWidth in order.
    m_tileMax = std::max(minimum, maximum);
    invalidate();
}

void HandbookFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int HandbookFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *HandbookFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *HandbookFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations HandbookFlowLayout::expandingDirections() const
{
    return {};
}

bool HandbookFlowLayout::hasHeightForWidth() const
{
    return true;
}

int HandbookFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void HandbookFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize HandbookFlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize HandbookFlowLayout::minimumSize() const
{
    // Room for the largest single item, since the rest can wrap below it.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// With 700 available, a minimum of 200 and a gap of 10, 710 / 210 gives 3 per row and (700 - 20) /
// 3 gives 226, capped at the maximum. An area of 150 still gets one tile, 150 wide.
int HandbookFlowLayout::tileWidth(int available) const
{
    const int perRow = std::max(1, (available + m_hGap) / (m_tileMin + m_hGap));
    const int width = (available - (perRow - 1) * m_hGap) / perRow;
    return std::clamp(width, std::min(m_tileMin, available), m_tileMax);
}

int HandbookFlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    const int tile = m_tileMin > 0 ? tileWidth(area.width()) : 0;
    int x = 0;
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int width = tile > 0 ? tile : std::min(item->sizeHint().width(), area.width());
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        // The first item of a row never wraps, so no empty row appears.
        if (x > 0 && x + width > area.width()) {
            x = 0;
            y += rowHeight + m_vGap;
            rowHeight = 0;
        }
        if (apply) {
            // QRect::right() is one less than the true edge, hence the + 1.
            const int left = rtl ? area.right() + 1 - x - width : area.x() + x;
            item->setGeometry(QRect(left, y, width, height));
        }
        x += width + m_hGap;
        rowHeight = std::max(rowHeight, height);
    }
    const QMargins margins = contentsMargins();
    return y + rowHeight - rect.y() + margins.bottom();
}
