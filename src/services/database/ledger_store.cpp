#include "services/database/database_service.h"

#include "core/money.h"
#include "services/database/ledger_posting.h"
#include "services/database/ledger_rebuild_aside.h"
#include "services/database/sql.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Read-only connections for a full rebuild to read its sources on beside this one, opened while
// this connection has no transaction (a rebuild inside a caller's transaction reads on it alone).
struct RebuildReaders
{
    std::vector<std::unique_ptr<DatabaseService>> services;
    std::vector<SQLite::Database *> connections;
};

RebuildReaders openRebuildReaders(DatabaseService &service, SQLite::Database &db)
{
    RebuildReaders readers;
    const int count = DatabaseService::_rebuildReaderCount(db);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<DatabaseService> reader = service.openReader();
        if (!reader)
            break;
        try {
            readers.connections.push_back(&reader->database());
        } catch (const std::exception &) {
            break;
        }
        readers.services.push_back(std::move(reader));
    }
    return readers;
}

// A full rebuild in one transaction, with the connection's foreign key checks off while it writes
// when the connection has no transaction open (the setting cannot change inside one): the rebuild
// checks the references of what it writes itself (its lines' journals are its own, their accounts
// are looked up once), where the per-line checks of both parents cost as much as a third of the
// writing. The checks come back on, whatever the outcome. The transaction takes the write lock at
// once, so no other writer comes between the rebuild's reads and its writes.
void inOneTransaction(SQLite::Database &db, const std::function<void()> &rebuild)
{
    const bool lift = sqlite3_get_autocommit(db.getHandle())
        && sql::scalar(db, QStringLiteral("PRAGMA foreign_keys")).toInt() == 1;
    if (lift)
        db.exec("PRAGMA foreign_keys = OFF");
    try {
        sql::transaction(db, rebuild);
    } catch (...) {
        if (lift)
            db.exec("PRAGMA foreign_keys = ON");
        throw;
    }
    if (lift)
        db.exec("PRAGMA foreign_keys = ON");
}

} // namespace

// The ledger's dirty flag and the two entry points that bring the system journal up to date.

double DatabaseService::_fromMinorUnits(qint64 minor, qint64 factor)
{
    return double(minor) / double(factor > 0 ? factor : 1);
}

bool DatabaseService::isAccountingLedgerDirty()
{
    SQLite::Database &db = database();
    if (!sql::tableExists(db, QStringLiteral("accounting_posting_outbox")))
        return true;
    const QVariantMap row = sql::selectOne(
        db, QStringLiteral("SELECT dirty FROM accounting_posting_outbox WHERE id = 1 LIMIT 1"));
    if (row.isEmpty())
        return true;
    const QVariant dirty = row.value(QStringLiteral("dirty"));
    return (dirty.isNull() ? 1 : dirty.toLongLong()) == 1;
}

// Re-posts only the queued documents when the queue can say what changed, else rebuilds in full.
// Either way one transaction: a failure leaves the previous journals, the flag and the queue.
void DatabaseService::ensureAccountingLedgerCurrent()
{
    // A rebuild running beside the window is waited for; one held back until the file's check has
    // passed leaves the ledger as it stands until then.
    if (ledger_rebuild_aside::await(*this))
        return;
    if (!isAccountingLedgerDirty())
        return;
    SQLite::Database &db = database();
    _createAccountingTables(db);
    bool posted = false;
    sql::transaction(db, [&] { posted = _postQueuedAccountingDocuments(db); });
    if (!posted) {
        const RebuildReaders readers = openRebuildReaders(*this, db);
        inOneTransaction(db, [&] { _rebuildAccountingLedger(db, readers.connections); });
    }
}

void DatabaseService::synchronizeAccountingLedger()
{
    SQLite::Database &db = database();
    // While the file's check still runs beside this connection, every write waits for its verdict:
    // the rebuild then reads and posts its sources meanwhile, and the ledger's tables and system
    // accounts are seeded in its transaction, right before its first write.
    const bool checking = integrityCheckPending();
    if (!checking)
        _createAccountingTables(db);
    const RebuildReaders readers = openRebuildReaders(*this, db);
    inOneTransaction(db, [&] {
        ledger::rebuildLedger(db, readers.connections,
                              checking ? std::function<void()>([&] { _createAccountingTables(db); }) : nullptr);
    });
}
