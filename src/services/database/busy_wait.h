#pragma once

struct sqlite3;

namespace sql {

// How long a statement waits for another connection's lock before it gives up with
// "database is locked".
constexpr int busyWaitMs = 30000;

// Waits for a lock held by another connection for up to busyWaitMs, trying again every few
// milliseconds, so that a writer that has waited long is not passed over by newer ones.
void waitWhenBusy(sqlite3 *connection);
// The busy handler waitWhenBusy sets: sleeps and gives 1 to try again, or 0 once it has waited long
// enough.
int busyWait(void *, int attempt);

} // namespace sql
