#include "services/database/database_service.h"

#include "core/money.h"
#include "services/database/sql.h"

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
    if (!isAccountingLedgerDirty())
        return;
    SQLite::Database &db = database();
    _createAccountingTables(db);
    bool posted = false;
    sql::transaction(db, [&] { posted = _postQueuedAccountingDocuments(db); });
    if (!posted)
        sql::transaction(db, [&] { _rebuildAccountingLedger(db); });
}

void DatabaseService::synchronizeAccountingLedger()
{
    SQLite::Database &db = database();
    _createAccountingTables(db);
    sql::transaction(db, [&] { _rebuildAccountingLedger(db); });
}
