#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>

// The last key press, click, wheel turn or pointer move anywhere in the program, and a check asked
// every few seconds: a PIN-locked centre locks itself once the owner's auto-lock time has passed
// since, so a till left alone keeps no session open.
class IdleWatch : public QObject
{
public:
    IdleWatch(QObject *parent, std::function<void()> check);

    // Counts now as use (an unlock, for one).
    void touch();
    // Whole seconds since the last use, on the program's clock.
    qint64 idleSeconds() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateTime m_lastUse;
};
