#pragma once

#include "state/credential_checks.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <memory>

// Waits, turning the event loop, until no PIN or password check is hashing.
inline void waitForPinChecks()
{
    QElapsedTimer waited;
    waited.start();
    while (credential_checks::running() > 0 && waited.elapsed() < 30000)
        QTest::qWait(5);
    ASSERT_EQ(credential_checks::running(), 0);
    QTest::qWait(0);
}

// Holds every hashing of the credential checks until the test lets it go, and notes the threads
// the hashing ran on.
class HeldHashing
{
public:
    HeldHashing()
    {
        credential_checks::setBeforeHashing([seen = m_seen, released = m_released] {
            {
                const QMutexLocker locker(&seen->lock);
                seen->threads.append(QThread::currentThread());
            }
            released.wait();
        });
    }
    ~HeldHashing()
    {
        letGo();
        waitForPinChecks();
        credential_checks::setBeforeHashing({});
    }
    HeldHashing(const HeldHashing &) = delete;
    HeldHashing &operator=(const HeldHashing &) = delete;

    void letGo()
    {
        if (!m_let)
            m_release.set_value();
        m_let = true;
    }
    // The threads the hashings ran on so far, in order.
    QList<QThread *> threads() const
    {
        const QMutexLocker locker(&m_seen->lock);
        return m_seen->threads;
    }

private:
    struct Seen
    {
        mutable QMutex lock;
        QList<QThread *> threads;
    };
    std::shared_ptr<Seen> m_seen = std::make_shared<Seen>();
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    bool m_let = false;
};
