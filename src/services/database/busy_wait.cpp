#include "services/database/busy_wait.h"

#include <sqlite3.h>

namespace sql {

int busyWait(void *, int attempt)
{
    // SQLite's own timeout sleeps 100 ms between tries after the first few, so a waiter that has
    // waited long keeps losing the lock to newer ones; short, even sleeps keep the queue fair.
    constexpr int firstTries = 4;
    constexpr int sleepMs = 4;
    const long long waitedMs = attempt < firstTries ? attempt : firstTries + (long long)(attempt - firstTries) * sleepMs;
    if (waitedMs >= busyWaitMs)
        return 0;
    sqlite3_sleep(attempt < firstTries ? 1 : sleepMs);
    return 1;
}

void waitWhenBusy(sqlite3 *connection)
{
    sqlite3_busy_handler(connection, &busyWait, nullptr);
}

} // namespace sql
