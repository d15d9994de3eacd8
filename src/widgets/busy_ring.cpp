/*
 * Draws a three-quarter ring that turns while the widget is visible. Showing it starts a timer,
 * each tick advances the angle and requests a repaint, and hiding it stops the timer, so a hidden
 * ring costs no ticks.
 */
#include "widgets/busy_ring.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimerEvent>

BusyRing::BusyRing(const QColor &color, int size, QWidget *parent) : QWidget(parent), m_color(color)
{
    setObjectName(QStringLiteral("busyRing"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

BusyRing *BusyRing::onButton(QAbstractButton *button, const QColor &color, int size)
{
    auto *ring = new BusyRing(color, size, button);
    // The button must not have a layout yet, since Qt refuses a second one.
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->addWidget(ring);
    layout->addStretch(1);
    ring->hide();
    return ring;
}

void BusyRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(2.0, width() / 8.0);
    QPen stroke(m_color, pen, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(stroke);
    // Inset by half the pen so the stroke isn't clipped: at size 24 the pen is 3 and the inset
    // 1.5.
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise: the ring turns clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void BusyRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(40, this);
}

void BusyRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void BusyRing::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    // Fifteen steps of 24 degrees make a full turn, about 600 ms at 40 ms a tick.
    m_angle = (m_angle + 24) % 360;
    update();
}
