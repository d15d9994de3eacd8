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
    makeUpTo(std::max(made, kBatch));
    // The holder is placed in its scroll area after it is made.
    QTimer::singleShot(0, this, [this] { followScrollArea(); });
}

bool LazyRows::more()
{
    if (m_made >= m_count)
        return false;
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
    for (QWidget *parent = m_holder->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent)) {
            m_area = area;
            break;
        }
    }
    if (!m_area)
        return;
    QScrollBar *bar = m_area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { topUp(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { topUp(); });
    topUp();
}

void LazyRows::topUp()
{
    if (!m_area || m_made >= m_count || m_made == 0 || !m_holder->isVisible())
        return;
    // The last row made is within a screen's height of the bottom of the view: make the next batch.
    QWidget *last = m_column->itemAt(m_column->count() - 1)->widget();
    const QWidget *viewport = m_area->viewport();
    const int lastTop = last->mapTo(m_area->widget(), QPoint(0, 0)).y();
    const int viewBottom = m_area->verticalScrollBar()->value() + viewport->height();
    if (lastTop <= viewBottom + viewport->height())
        more();
}
