/*
 * Paints a faint full circle with a stronger arc over it, which a timer moves round. Show and hide
 * events start and stop that timer, so the angle outlasts hiding and the arc goes on from where it
 * stood. A ring put in a button also filters the button's events, to move itself when the button
 * changes size or direction.
 */
#include "widgets/progress_ring.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QTimer>

ProgressRing::ProgressRing(const QColor &color, int diameter, QWidget *parent)
    : QWidget(parent), m_color(color), m_diameter(std::max(8, diameter)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("progressRing"));
    setFixedSize(m_diameter, m_diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(33);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Thirty ticks of 12 degrees at 33 ms make a turn in about a second; 348 wraps to 0.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

bool ProgressRing::isTurning() const
{
    return m_timer->isActive();
}

QSize ProgressRing::sizeHint() const
{
    return {m_diameter, m_diameter};
}

QSize ProgressRing::minimumSizeHint() const
{
    return sizeHint();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(2.0, m_diameter / 9.0);
    // The pen straddles the outline, so half a stroke comes off each side to avoid clipping:
    // diameter 16 gives stroke 2 and a box from 1 to 15.
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor track = m_color;
    track.setAlphaF(0.18);
    painter.setPen(QPen(track, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(box);
    painter.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

ProgressRing *ProgressRing::setInButton(QAbstractButton *button, bool busy, const QColor &color, int diameter)
{
    auto *ring = button->findChild<ProgressRing *>(QStringLiteral("buttonBusyRing"), Qt::FindDirectChildrenOnly);
    if (!busy) {
        delete ring;
        return nullptr;
    }
    if (!ring) {
        ring = new ProgressRing(color, diameter, button);
        // Replaces the constructor's name, because findChild above looks for this one; otherwise
        // each busy call would add another ring.
        ring->setObjectName(QStringLiteral("buttonBusyRing"));
        ring->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->installEventFilter(ring);
    }
    ring->standAtStart();
    ring->show();
    return ring;
}

void ProgressRing::standAtStart()
{
    const QWidget *button = parentWidget();
    if (!button)
        return;
    constexpr int inset = 10;
    // In a button 120 wide, a ring 16 wide gets x = 10, or 94 from right to left.
    const int x = button->layoutDirection() == Qt::RightToLeft ? button->width() - width() - inset : inset;
    move(x, (button->height() - height()) / 2);
}

bool ProgressRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        standAtStart();
    return QWidget::eventFilter(watched, event);
}
