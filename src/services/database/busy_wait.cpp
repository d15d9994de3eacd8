#include "services/database/busy_wait.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <atomic>

namespace sql {

namespace {

using Clock = std::chrono::steady_clock;

// A wait this long is another program holding the file, not a write of the moment.
constexpr std::chrono::milliseconds longWait{300};

std::atomic<long long> &lockWaitMs()
{
    static std::atomic<long long> wait{defaultLockWait.count()};
    return wait;
}

// When a long wait last tried again, in milliseconds of the steady clock (0: never).
std::atomic<long long> lastLongWait{0};

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count() + 1;
}

} // namespace

std::chrono::milliseconds lockWait()
{
    return std::chrono::milliseconds(lockWaitMs().load(std::memory_order_relaxed));
}

void setLockWait(std::chrono::milliseconds wait)
{
    lockWaitMs().store(wait.count(), std::memory_order_relaxed);
}

int busyWait(void *, int attempt)
{
    // Each statement's wait is timed from its first try on this thread.
    thread_local Clock::time_point began;
    const Clock::time_point now = Clock::now();
    if (attempt == 0)
        began = now;
    const auto waited = now - began;
    if (waited >= lockWait())
        return 0;
    if (waited >= longWait)
        lastLongWait.store(nowMs(), std::memory_order_relaxed);
    // SQLite's own timeout sleeps 100 ms between tries after the first few, so a waiter that has
    // waited long keeps losing the lock to newer ones; short, even sleeps keep the queue fair.
    constexpr int firstTries = 4;
    constexpr int sleepMs = 4;
    sqlite3_sleep(attempt < firstTries ? 1 : sleepMs);
    return 1;
}

void waitWhenBusy(sqlite3 *connection)
{
    sqlite3_busy_handler(connection, &busyWait, nullptr);
}

bool waitingForLock()
{
    const long long last = lastLongWait.load(std::memory_order_relaxed);
    // A waiter tries again every few milliseconds; one that has not for a while got the lock or gave up.
    return last != 0 && nowMs() - last < 100;
}

bool isLockTimeout(const std::exception &error)
{
    const auto *failure = dynamic_cast<const SQLite::Exception *>(&error);
    return failure && (failure->getErrorCode() & 0xff) == SQLITE_BUSY;
}

} // namespace sql
