#pragma once

#include <chrono>
#include <exception>

struct sqlite3;

namespace sql {

// How long a statement waits for another connection's lock before it gives up with
// "database is locked".
constexpr std::chrono::milliseconds defaultLockWait{30000};

// The wait of every connection of the program (the default until set; tests shorten it).
std::chrono::milliseconds lockWait();
void setLockWait(std::chrono::milliseconds wait);

// Waits for a lock held by another connection for up to lockWait(), trying again every few
// milliseconds, so that a writer that has waited long is not passed over by newer ones.
void waitWhenBusy(sqlite3 *connection);
// The busy handler waitWhenBusy sets: sleeps and gives 1 to try again, or 0 once it has waited long
// enough.
int busyWait(void *, int attempt);

// Whether a statement of the program has been waiting for a lock for a while and is waiting still.
bool waitingForLock();
// Whether the failure is a statement that waited for another connection's lock until the wait ran out.
bool isLockTimeout(const std::exception &error);

} // namespace sql
