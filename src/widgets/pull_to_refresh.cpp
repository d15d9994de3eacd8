/*
 * Watches the scroll area's viewport through an event filter and turns two separate gestures into
 * a call of the refresh. A drag runs from a press at the top through showPull, which keeps the
 * distance, to release, which judges it. Wheel steps add up in a counter of their own and move no
 * ring.
 */
#include "widgets/pull_to_refresh.h"

#include "widgets/progress_ring.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Wheel notches further apart than this start a new pull.
constexpr qint64 kWheelPauseMs = 600;

} // namespace

PullToRefresh::PullToRefresh(QScrollArea *area, const QColor &color, std::function<void()> refresh)
    : QObject(area), m_area(area), m_refresh(std::move(refresh)), m_indicator(new ProgressRing(color, 30, area))
{
    setObjectName(QStringLiteral("pullToRefresh"));
    m_indicator->setObjectName(QStringLiteral("pullToRefreshIndicator"));
    // Hidden explicitly, or the ring would appear together with the area.
    m_indicator->hide();
    area->viewport()->installEventFilter(this);
}

bool PullToRefresh::atTop() const
{
    const QScrollBar *bar = m_area->verticalScrollBar();
    return !bar || bar->value() <= bar->minimum();
}

void PullToRefresh::showPull(int distance)
{
    m_pull = std::max(0, distance);
    if (m_pull == 0) {
        m_indicator->hide();
        return;
    }
    // The ring follows half the pull, and stops once the pull is enough to refresh.
    const int travel = std::min(m_pull, kThreshold) / 2;
    // The ring is a child of the area, not of the viewport, hence the viewport's offset. At a pull
    // of 72 the travel is 36, so a ring 30 high has its top at 36 - 15 + 8 = 29.
    const QWidget *viewport = m_area->viewport();
    m_indicator->move(viewport->x() + (viewport->width() - m_indicator->width()) / 2,
                      viewport->y() + travel - m_indicator->height() / 2 + 8);
    m_indicator->raise();
    m_indicator->show();
}

void PullToRefresh::release()
{
    // Read before showPull(0) clears the pull. The state is reset first, so the callback finds no
    // pull in progress.
    const bool enough = m_pull >= kThreshold;
    m_pressed = false;
    showPull(0);
    if (enough && m_refresh)
        m_refresh();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && atTop()) {
            m_pressed = true;
            m_pressAt = mouse->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A move without the left button means the release was not seen here; the pull then ends
        // as a release would end it.
        if (m_pressed && (mouse->buttons() & Qt::LeftButton) && atTop())
            showPull(mouse->globalPosition().toPoint().y() - m_pressAt.y());
        else if (m_pressed && !(mouse->buttons() & Qt::LeftButton))
            release();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressed && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            release();
        break;
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int up = wheel->angleDelta().y();
        // The filter runs before the area scrolls, so the notch that brings the page to its top is
        // not counted.
        if (!atTop() || up <= 0) {
            m_wheel = 0;
            break;
        }
        // The pause is measured from the previous notch: notches at 0, 500 and 1000 ms make one
        // pull.
        if (!m_lastWheel.isValid() || m_lastWheel.elapsed() > kWheelPauseMs)
            m_wheel = 0;
        m_lastWheel.restart();
        m_wheel += up;
        if (m_wheel >= kWheelThreshold) {
            m_wheel = 0;
            if (m_refresh)
                m_refresh();
        }
        break;
    }
    default:
        break;
    }
    return false;
}
