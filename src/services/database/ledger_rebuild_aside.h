#pragma once

#include <QString>

#include <optional>

class DatabaseService;

// A ledger that was never built is rebuilt after the window is up, on a connection of its own on
// another thread, while the file's own connection serves the window. The rebuild holds the file's
// write lock while it writes, so a write of the file's connection waits for it;
// DatabaseService::ensureAccountingLedgerCurrent waits for it to finish. The state of each service
// is kept here, beside it.
namespace ledger_rebuild_aside {

// Holds back the rebuild of a ledger that is out of date and has never been built: true when it
// is held. Nothing runs yet: until start() runs it, ledger reads take the ledger as it stands (the
// state reads everything again once the rebuild is through).
bool hold(DatabaseService &service);
// Whether a rebuild is held or running (the state's reloads then leave the ledger alone).
bool pending(const DatabaseService &service);
// Starts the held rebuild; false when none is held. The service's file must have passed its check.
bool start(DatabaseService &service);
// The error text of a finished rebuild (empty when it went through), taken once; nothing while it
// runs or when none was started.
std::optional<QString> takeResult(DatabaseService &service);
// Waits for a running rebuild (its result stays to be taken). True when a rebuild is held back,
// so the caller leaves the ledger as it stands.
bool await(DatabaseService &service);
// Stops a running rebuild, which rolls back, and forgets it.
void cancel(DatabaseService &service);

} // namespace ledger_rebuild_aside
