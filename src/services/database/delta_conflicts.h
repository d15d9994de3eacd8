#pragma once

class DatabaseService;

namespace delta_sync {

// Settles the open record conflicts of Delta Sync one by one: keep-remote writes each stored
// remote payload and drops the pending local event; keep-local keeps the local record and lets its
// pending event be pushed over the remote revision. Snapshot conflicts are left to the snapshot
// exchange. Returns the number of conflicts settled.
int resolveOpenDeltaConflicts(DatabaseService &database, bool keepLocal);

} // namespace delta_sync
