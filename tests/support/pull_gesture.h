#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

#include <functional>

namespace pullGesture {

// A finger's drag on a scroll area's viewport: pressed at `from`, moved `distance` straight down and
// let go there. `whileHeld` runs after the move, before the release, to see what the page shows
// while it is pulled.
inline void pullDown(QWidget *viewport, QPoint from, int distance, const std::function<void()> &whileHeld = {})
{
    const QPoint to = from + QPoint(0, distance);
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &press);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    if (whileHeld)
        whileHeld();
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(viewport, &release);
}

} // namespace pullGesture
