#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>

#include <functional>

class ProgressRing;
class QScrollArea;

// Pull-to-refresh for a scrolling page: with the page at its top, dragging it down by the
// threshold (a press and a pull of the mouse or a finger) or going on scrolling up past its top
// by three wheel notches calls the refresh. While pulled, a ring in the colour comes down from
// the top edge with the pull.
class PullToRefresh : public QObject
{
    Q_OBJECT

public:
    static constexpr int kThreshold = 72;
    static constexpr int kWheelThreshold = 360;

    PullToRefresh(QScrollArea *area, const QColor &color, std::function<void()> refresh);

    // How far the page is pulled now (0 when not pulled).
    int pullDistance() const { return m_pull; }
    ProgressRing *indicator() const { return m_indicator; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool atTop() const;
    void showPull(int distance);
    void release();

    QScrollArea *m_area;
    std::function<void()> m_refresh;
    ProgressRing *m_indicator;
    bool m_pressed = false;
    QPoint m_pressAt;
    int m_pull = 0;
    int m_wheel = 0;
    QElapsedTimer m_lastWheel;
};
