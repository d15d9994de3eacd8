/*
 * Builds the rows of a long list in batches. The first rows are made in the constructor; after
 * that, scroll bar signals lead to topUp, which asks for one more batch when the last row made is
 * close to the view. The count of rows made only grows, and it doubles as the index of the next
 * row.
 */
#include "widgets/lazy_rows.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

LazyRows::LazyRows(QWidget *holder, qsizetype count, Make make, qsizetype made, int spacing)
    : QObject(holder), m_holder(holder), m_column(new QVBoxLayout(holder)), m_count(count), m_make(std::move(make))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    // With a count of 120, a `made` of 10 gives 50 rows and a `made` of 80 gives 80.
    makeUpTo(std::max(made, kBatch));
    // The holder is placed in its scroll area after it is made.
    QTimer::singleShot(0, this, [this] { followScrollArea(); });
}

bool LazyRows::more()
{
    if (m_made >= m_count)
        return false;
    // May ask past the end, as makeUpTo caps it: of 120 rows, 50 become 100, then 120.
    makeUpTo(m_made + kBatch);
    return true;
}

void LazyRows::makeUpTo(qsizetype rows)
{
    const qsizetype end = std::min(rows, m_count);
    for (; m_made < end; ++m_made)
        m_column->addWidget(m_make(m_made, m_holder));
}

void LazyRows::followScrollArea()
{
    m_area = lazy_rows::followScroll(m_holder, this, [this] { topUp(); });
    topUp();
}

void LazyRows::topUp()
{
    if (!m_area || m_made >= m_count || m_made == 0 || !m_holder->isVisible())
        return;
    // The last row made is within a screen's height of the bottom of the view: make the next batch.
    if (lazy_rows::nearTheView(m_area, m_column->itemAt(m_column->count() - 1)->widget()))
        more();
}

namespace lazy_rows {

QScrollArea *followScroll(QWidget *inside, QObject *context, const std::function<void()> &moved)
{
    QScrollArea *area = nullptr;
    for (QWidget *parent = inside->parentWidget(); parent && !area; parent = parent->parentWidget())
        area = qobject_cast<QScrollArea *>(parent);
    if (!area)
        return nullptr;
    QScrollBar *bar = area->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, context, moved);
    // New rows lengthen the content, so the range change calls topUp again until the last row is
    // far enough down.
    QObject::connect(bar, &QScrollBar::rangeChanged, context, moved);
    return area;
}

bool nearTheView(const QScrollArea *area, const QWidget *row)
{
    if (!area || !row || !area->widget())
        return false;
    const QWidget *viewport = area->viewport();
    const int rowTop = row->mapTo(area->widget(), QPoint(0, 0)).y();
    const int viewBottom = area->verticalScrollBar()->value() + viewport->height();
    // At scroll value 0 with a viewport 600 high, a row whose top is at 1200 or less counts as
    // near.
    return rowTop <= viewBottom + viewport->height();
}

} // namespace lazy_rows
