/*
 * Notes the time of the last input through an application-wide event filter, and runs the given
 * check from a repeating timer; nothing here compares the idle time with a limit.
 */
#include "widgets/idle_watch.h"

#include "core/clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

IdleWatch::IdleWatch(QObject *parent, std::function<void()> check) : QObject(parent), m_lastUse(core::Clock::nowUtc())
{
    // Needs the application object to exist already.
    QCoreApplication::instance()->installEventFilter(this);
    auto *timer = new QTimer(this);
    timer->setInterval(15000);
    connect(timer, &QTimer::timeout, this, std::move(check));
    timer->start();
}

void IdleWatch::touch()
{
    m_lastUse = core::Clock::nowUtc();
}

qint64 IdleWatch::idleSeconds() const
{
    return m_lastUse.secsTo(core::Clock::nowUtc());
}

bool IdleWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        touch();
        break;
    default:
        break;
    }
    // The base returns false, so input is only noted and still reaches its receiver.
    return QObject::eventFilter(watched, event);
}
