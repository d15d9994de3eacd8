/*
 * Runs a page's redraw now or leaves it waiting. A request marks the page stale and flushes unless
 * the page is held hidden; the filter on the page flushes a waiting redraw when the page gets its
 * Show event. Several requests made while hidden thus end in one redraw.
 */
#include "widgets/page_refresh.h"

#include <QEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

PageRefresh::PageRefresh(QWidget *page, std::function<void()> redraw)
    : QObject(page), m_page(page), m_redraw(std::move(redraw))
{
    setObjectName(QStringLiteral("pageRefresh"));
    page->installEventFilter(this);
}

bool PageRefresh::heldHidden(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        // A new widget also counts as hidden before its first show; the second attribute tells an
        // explicit hide from that.
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
        if (widget->isWindow())
            break;
    }
    return false;
}

void PageRefresh::request()
{
    m_stale = true;
    if (!heldHidden(m_page))
        flush();
}

void PageRefresh::flush()
{
    // A request made by the redraw itself leaves the page stale for its next showing.
    if (!m_stale || m_running)
        return;
    m_running = true;
    // Cleared before the redraw, so that a request made during it is not lost.
    m_stale = false;
    m_redraw();
    m_running = false;
}

void PageRefresh::flushPage(QWidget *page)
{
    const auto refreshes = page->findChildren<PageRefresh *>(Qt::FindDirectChildrenOnly);
    for (PageRefresh *refresh : refreshes)
        refresh->flush();
}

bool PageRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Show)
        flush();
    return QObject::eventFilter(watched, event);
}

void PageRefresh::restoreScroll(QScrollBar *bar, int value)
{
    if (value <= 0)
        return;
    // The bar clamps the value to its present range, so reading it back tells whether the content
    // is long enough yet.
    bar->setValue(value);
    if (bar->value() == value)
        return;
    auto *wait = new QObject(bar);
    const auto stop = [bar, wait] {
        QObject::disconnect(bar, nullptr, wait, nullptr);
        wait->deleteLater();
    };
    QObject::connect(bar, &QScrollBar::rangeChanged, wait, [bar, value, stop](int, int max) {
        bar->setValue(std::min(value, max));
        // For a value of 800 and a maximum of 500, the bar goes to 500; a visible bar stops there,
        // a hidden one waits for more.
        if (max >= value || bar->isVisible())
            stop();
    });
    QObject::connect(bar, &QScrollBar::actionTriggered, wait, stop);
}
