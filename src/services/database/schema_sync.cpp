#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/money.h"
#include "services/database/compact_tables.h"
#include "services/database/guard_support.h"
#include "services/database/portable_tables.h"
#include "services/database/sql.h"

// Ledger-dirty and sync-capture trigger families, and the sync tables they write.

namespace {

// Tables whose changes make the ledger's system journals out of date, in creation order.
const char *const ledgerDirtyTables[] = {
    "products", "customers", "suppliers", "invoices", "invoice_items", "purchases", "purchase_items",
    "payments", "supplier_payments", "supplier_returns", "supplier_return_items", "credit_notes",
    "credit_note_items", "expenses", "wallets", "wallet_transactions", "inventory_adjustments",
    "service_tickets", "service_job_parts", "payroll_slips", "payroll_payments", "employee_advances",
    "employee_advance_repayments", "fixed_assets", "asset_depreciation_lines",
    "fixed_asset_maintenance", "fixed_asset_disposals",
};

struct TriggerEvent {
    const char *word;  // the name suffix and the reason word
    const char *event; // the SQL event
};
const TriggerEvent triggerEvents[] = {
    {"insert", "INSERT"},
    {"update", "UPDATE"},
    {"delete", "DELETE"},
};

// Settings that never leave the device through delta sync: credentials, cloud identity and state,
// the owner's identity, setup state, device-local scope and switches, and migration markers.
// LIKE patterns (ASCII case-insensitive; "_" matches any one character).
const char *const uncapturedSettingPatterns[] = {
    "cloud_%",
    "auth_%",
    "pin_%",
    "manager_finance_pin%",
    "enterprise_active_%",
};
const char *const uncapturedSettingKeys[] = {
    "owner_email",
    "owner_name",
    "profile_setup_complete",
    "pin",
    "sync_capture_suspended",
    "enterprise_restore_mode",
    "admin_audit_chain_head",
    "inventory_opening_migration_v36",
    "phase10_enterprise_foundation_v42",
    "phase11_turkish_production_v43",
    "phase12_production_integrity_v44",
    "phase13_enterprise_foundation_v45",
    "phase13_operational_money_v45",
    "phase13_delta_baseline_v45",
};

const QString captureActive = QStringLiteral(
    "COALESCE((SELECT value FROM settings WHERE key = 'sync_capture_suspended'), '0') <> '1'");

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Runs one statement; an error leaves only that statement undone.
void execSwallowing(SQLite::Database &db, const QString &sqlText)
{
    try {
        sql::exec(db, sqlText);
    } catch (const std::exception &) {
    }
}

// The revision upsert of one row, then (for upserts) the tombstone removal or (for deletes) the
// tombstone, then the outbox event carrying the new revision; the row is named by two expressions.
QString captureBody(const QString &entityType, const QString &entityId, bool isDelete)
{
    const QString &e = entityType;
    const QString operation = isDelete ? QStringLiteral("'delete'") : QStringLiteral("'upsert'");
    QString body;
    body += QStringLiteral(
                "INSERT INTO sync_entity_revisions(entity_type, entity_id, local_revision, server_revision, updated_at) "
                "VALUES (%1, %2, 1, 0, datetime('now')) "
                "ON CONFLICT(entity_type, entity_id) DO UPDATE SET local_revision = local_revision + 1, "
                "updated_at = excluded.updated_at;\n")
                .arg(e, entityId);
    if (isDelete) {
        body += QStringLiteral(
                    "INSERT INTO sync_tombstones(entity_type, entity_id, local_revision, deleted_at) "
                    "SELECT %1, %2, local_revision, datetime('now') FROM sync_entity_revisions "
                    "WHERE entity_type = %1 AND entity_id = %2 "
                    "ON CONFLICT(entity_type, entity_id) DO UPDATE SET local_revision = excluded.local_revision, "
                    "deleted_at = excluded.deleted_at;\n")
                    .arg(e, entityId);
    } else {
        body += QStringLiteral("DELETE FROM sync_tombstones WHERE entity_type = %1 AND entity_id = %2;\n")
                    .arg(e, entityId);
    }
    body += QStringLiteral(
                "INSERT INTO sync_change_outbox(event_id, entity_type, entity_id, operation, local_revision, created_at) "
                "SELECT lower(hex(randomblob(16))), %1, %2, %3, local_revision, datetime('now') "
                "FROM sync_entity_revisions WHERE entity_type = %1 AND entity_id = %2 "
                "ON CONFLICT(entity_type, entity_id) DO UPDATE SET event_id = excluded.event_id, "
                "operation = excluded.operation, local_revision = excluded.local_revision, "
                "created_at = excluded.created_at, attempt_count = 0, last_error = '';\n")
                .arg(e, entityId, operation);
    return body;
}

// A captured change goes through one of two views, whose INSTEAD OF trigger holds the capture's
// statements once for every table: each table's triggers only hand the row on. SQLite parses every
// trigger into each connection's schema, and the statements written out in the triggers of every
// table took half of it (some 4 MB a connection).
struct CaptureView {
    const char *view;
    const char *trigger;
    bool isDelete;
};
const CaptureView captureViews[] = {
    {"sync_capture_upserts", "sync_capture_upsert", false},
    {"sync_capture_deletes", "sync_capture_delete", true},
};

QString handOn(const CaptureView &view, const QString &entityType, const QString &entityId)
{
    return QStringLiteral("INSERT INTO %1(entity_type, entity_id) VALUES (%2, %3);\n")
        .arg(QLatin1String(view.view), entityType, entityId);
}

QString settingsCaptureCondition()
{
    QStringList tests;
    tests << captureActive;
    for (const char *pattern : uncapturedSettingPatterns)
        tests << QStringLiteral("NEW.key NOT LIKE '%1'").arg(QLatin1String(pattern));
    QStringList keys;
    for (const char *key : uncapturedSettingKeys)
        keys << QLatin1Char('\'') + QLatin1String(key) + QLatin1Char('\'');
    tests << QStringLiteral("NEW.key NOT IN (%1)").arg(keys.join(QStringLiteral(", ")));
    return tests.join(QStringLiteral("\n  AND "));
}

bool hasIdColumn(SQLite::Database &db, const QString &table)
{
    bool found = false;
    try {
        sql::forEach(db, QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'), {},
                     [&](const SQLite::Statement &row) {
                         if (QString::fromUtf8(row.getColumn("name").getText()) == QLatin1String("id"))
                             found = true;
                     });
    } catch (const std::exception &) {
        return false;
    }
    return found;
}

const char *const phaseTenTablesSql = R"SQL(
CREATE TABLE IF NOT EXISTS accounting_posting_outbox (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  dirty INTEGER NOT NULL DEFAULT 0 CHECK (dirty IN (0, 1)),
  dirty_reason TEXT NOT NULL DEFAULT '',
  changed_at TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS sync_change_outbox (
  event_id TEXT PRIMARY KEY,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  operation TEXT NOT NULL CHECK (operation IN ('upsert', 'delete')),
  local_revision INTEGER NOT NULL CHECK (local_revision > 0),
  created_at TEXT NOT NULL,
  attempt_count INTEGER NOT NULL DEFAULT 0 CHECK (attempt_count >= 0),
  last_error TEXT NOT NULL DEFAULT '',
  UNIQUE (entity_type, entity_id)
);
CREATE TABLE IF NOT EXISTS sync_conflicts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  local_revision INTEGER NOT NULL DEFAULT 0,
  remote_revision INTEGER NOT NULL DEFAULT 0,
  local_event_id TEXT NOT NULL DEFAULT '',
  remote_hash TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'local_kept', 'remote_kept', 'merged')),
  detected_at TEXT NOT NULL,
  resolved_at TEXT,
  resolution_note TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_sync_outbox_created ON sync_change_outbox(created_at, event_id);
CREATE INDEX IF NOT EXISTS idx_sync_conflicts_status ON sync_conflicts(status, detected_at);
)SQL";

const char *const phaseTenMarker = "phase10_enterprise_foundation_v42";

const char *const syncBatchInsertsSql = R"SQL(
CREATE TABLE IF NOT EXISTS sync_batch_inserts (
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  PRIMARY KEY (entity_type, entity_id)
);
)SQL";

// The capture views and their INSTEAD OF triggers.
void createCaptureViews(SQLite::Database &db)
{
    for (const CaptureView &view : captureViews) {
        sql::exec(db, QStringLiteral("CREATE VIEW IF NOT EXISTS %1(entity_type, entity_id) AS SELECT NULL, NULL WHERE 0")
                          .arg(QLatin1String(view.view)));
        const QString name = QString::fromLatin1(view.trigger);
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
        sql::exec(db, QStringLiteral("CREATE TRIGGER %1 INSTEAD OF INSERT ON %2 WHEN %3 BEGIN\n%4END")
                          .arg(name, QLatin1String(view.view), captureActive,
                               captureBody(QStringLiteral("NEW.entity_type"), QStringLiteral("NEW.entity_id"),
                                           view.isDelete)));
    }
}

// The capture trigger of one table for one event ("insert", "update" or "delete"; the settings
// have no delete capture and skip the excluded key families). A table's trigger that cannot be made
// (the table is not there) is left out.
void createCaptureTrigger(SQLite::Database &db, const QString &table, QLatin1String word)
{
    const QString name = QStringLiteral("sync_capture_%1_%2").arg(table, word);
    const bool settings = table == QLatin1String("settings");
    const bool isDelete = word == QLatin1String("delete");
    const QString when = settings ? QStringLiteral(" WHEN ") + settingsCaptureCondition() : QString();
    const QString row = settings ? QStringLiteral("NEW.key")
        : isDelete               ? QStringLiteral("CAST(OLD.id AS TEXT)")
                                 : QStringLiteral("CAST(NEW.id AS TEXT)");
    const QString sqlText = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3%4 BEGIN\n%5END")
                                .arg(name, QString(word).toUpper(), table, when,
                                     handOn(captureViews[isDelete ? 1 : 0], quoted(table), row));
    if (settings) {
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
        sql::exec(db, sqlText);
        return;
    }
    execSwallowing(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    execSwallowing(db, sqlText);
}

} // namespace

void guard_support::createSyncBatchInsertsTable(SQLite::Database &db)
{
    sql::execScript(db, QString::fromLatin1(syncBatchInsertsSql));
}

QString guard_support::valueChangedTest(SQLite::Database &db, const QString &table, const QStringList &columns)
{
    QStringList names = columns;
    if (names.isEmpty()) {
        for (const sql::Column &column : sql::columnsOf(db, table))
            names << column.name;
    }
    QStringList tests;
    for (const QString &name : names)
        tests << QStringLiteral("NEW.\"%1\" IS NOT OLD.\"%1\"").arg(name.trimmed());
    return tests.join(QStringLiteral(" OR "));
}

QString DatabaseService::_ledgerDirtyTriggerSql(const QString &table, const QString &operationWord,
                                                const QString &event)
{
    return QStringLiteral("CREATE TRIGGER accounting_dirty_%1_%2 AFTER %3 ON %1 BEGIN\n"
                          "INSERT INTO accounting_posting_outbox(id, dirty, dirty_reason, changed_at) "
                          "VALUES (1, 1, '%1:%2', datetime('now')) "
                          "ON CONFLICT(id) DO UPDATE SET dirty = 1, dirty_reason = excluded.dirty_reason, "
                          "changed_at = excluded.changed_at;\n%4END")
        .arg(table, operationWord, event, _ledgerQueueSql(table, operationWord));
}

QStringList DatabaseService::_ledgerDirtyTables()
{
    QStringList tables;
    for (const char *table : ledgerDirtyTables)
        tables << QString::fromLatin1(table);
    return tables;
}

QStringList DatabaseService::_capturedTables(SQLite::Database &db)
{
    QStringList tables;
    const QStringList &excluded = portable_tables::captureExclusions();
    for (const QString &table : portable_tables::names()) {
        if (excluded.contains(table))
            continue;
        if (hasIdColumn(db, table))
            tables << table;
    }
    return tables;
}

void DatabaseService::_createSyncCaptureTriggers(SQLite::Database &db)
{
    createCaptureViews(db);
    for (const QString &table : _capturedTables(db)) {
        for (const char *word : {"insert", "update", "delete"})
            createCaptureTrigger(db, table, QLatin1String(word));
    }
    for (const char *word : {"insert", "update"})
        createCaptureTrigger(db, QStringLiteral("settings"), QLatin1String(word));
}

bool DatabaseService::_compactSyncCapture(SQLite::Database &db)
{
    // Files made before carry the capture's statements in the triggers of every table.
    if (sql::viewExists(db, QString::fromLatin1(captureViews[0].view)))
        return false;
    // The capture triggers the file has, each made again in the compact form: a table that the
    // capture runs have not reached yet stays as it is.
    QList<std::pair<QString, const char *>> triggers;
    sql::forEach(db, QStringLiteral("SELECT tbl_name, name FROM sqlite_master WHERE type = 'trigger' "
                                    "AND name LIKE 'sync\\_capture\\_%' ESCAPE '\\' ORDER BY rowid"),
                 {}, [&](const SQLite::Statement &row) {
                     const QString table = QString::fromUtf8(row.getColumn(0).getText());
                     const QString name = QString::fromUtf8(row.getColumn(1).getText());
                     for (const char *word : {"insert", "update", "delete"}) {
                         if (name == QStringLiteral("sync_capture_%1_%2").arg(table, QLatin1String(word)))
                             triggers.append({table, word});
                     }
                 });
    if (triggers.isEmpty())
        return false;
    // A savepoint, since the first write may already hold a transaction when the file check ends.
    sql::savepoint(db, "compact_sync_capture", [&] {
        createCaptureViews(db);
        for (const auto &[table, word] : triggers)
            createCaptureTrigger(db, table, QLatin1String(word));
    });
    return true;
}

void DatabaseService::_createPhaseTenEnterpriseTables(SQLite::Database &db)
{
    // 1. Minor-unit columns of journal lines and the chain columns of the admin log.
    if (sql::tableExists(db, QStringLiteral("accounting_journal_lines"))) {
        for (const char *column : {"debit_minor", "credit_minor", "minor_unit"})
            _addColumnIfMissing(db, QStringLiteral("accounting_journal_lines"), QString::fromLatin1(column),
                                QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    }
    if (sql::tableExists(db, QStringLiteral("admin_action_log"))) {
        const QString log = QStringLiteral("admin_action_log");
        _addColumnIfMissing(db, log, QStringLiteral("sequence_no"), QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
        _addColumnIfMissing(db, log, QStringLiteral("previous_hash"), QStringLiteral("TEXT NOT NULL DEFAULT ''"));
        _addColumnIfMissing(db, log, QStringLiteral("event_hash"), QStringLiteral("TEXT NOT NULL DEFAULT ''"));
        _addColumnIfMissing(db, log, QStringLiteral("hash_algorithm"),
                            QStringLiteral("TEXT NOT NULL DEFAULT 'SHA-256'"));
    }

    // 2–3. The dirty flag, revisions, outbox, tombstones and conflicts.
    sql::execScript(db, QString::fromLatin1(compact_tables::entityRevisionsSql));
    sql::execScript(db, QString::fromLatin1(phaseTenTablesSql));
    sql::execScript(db, QString::fromLatin1(compact_tables::tombstonesSql));
    guard_support::createSyncBatchInsertsTable(db);
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO accounting_posting_outbox(id, dirty, dirty_reason, changed_at) "
                                 "VALUES (1, 0, '', ?)"),
              {core::nowIsoUtc()});

    // 4. Ledger-dirty triggers; a table that does not exist yet simply gets none.
    _createAccountingPostingQueue(db);
    for (const QString &table : _ledgerDirtyTables()) {
        for (const TriggerEvent &event : triggerEvents) {
            const QString word = QString::fromLatin1(event.word);
            execSwallowing(db, QStringLiteral("DROP TRIGGER IF EXISTS accounting_dirty_%1_%2").arg(table, word));
            execSwallowing(db, _ledgerDirtyTriggerSql(table, word, QString::fromLatin1(event.event)));
        }
    }

    // 5–6. Capture triggers on the portable tables that exist now and have an id, and on the
    // settings without the excluded key families.
    _createSyncCaptureTriggers(db);

    // 7. One-time step: minor units of existing journal lines, the admin hash chain, a ledger
    // rebuild and a whole-business sync event for files that already hold data.
    if (sql::scalar(db, QStringLiteral("SELECT 1 FROM settings WHERE key = ?"), {QString::fromLatin1(phaseTenMarker)})
            .isValid())
        return;
    const MoneyProfile profile = _accountingMoneyProfile(db);
    if (profile.currency.trimmed().isEmpty())
        throw StateError(QStringLiteral("Accounting currency is missing"));
    if (sql::tableExists(db, QStringLiteral("accounting_journal_lines"))) {
        const QString factor = QString::number(profile.factor);
        sql::exec(db, QStringLiteral("UPDATE accounting_journal_lines SET debit_minor = %1, credit_minor = %2, "
                                     "minor_unit = ?")
                          .arg(core::minorUnitsSql(QStringLiteral("COALESCE(debit, 0) * ") + factor),
                               core::minorUnitsSql(QStringLiteral("COALESCE(credit, 0) * ") + factor)),
                  {profile.minorUnits});
    }
    if (sql::tableExists(db, QStringLiteral("admin_action_log")))
        _backfillAdminAuditChain(db);
    const QString now = core::nowIsoUtc();
    sql::exec(db, QStringLiteral("INSERT INTO accounting_posting_outbox(id, dirty, dirty_reason, changed_at) "
                                 "VALUES (1, 1, 'phase10-v42-migration', ?) "
                                 "ON CONFLICT(id) DO UPDATE SET dirty = 1, dirty_reason = excluded.dirty_reason, "
                                 "changed_at = excluded.changed_at"),
              {now});
    _requestFullLedgerRebuild(db);
    qint64 documents = 0;
    for (const char *table : {"invoices", "purchases", "products"}) {
        if (sql::tableExists(db, QString::fromLatin1(table)))
            documents += sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table))
                             .toLongLong();
    }
    if (documents > 0) {
        sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO sync_change_outbox(event_id, entity_type, entity_id, "
                                     "operation, local_revision, created_at) "
                                     "VALUES ('phase10-baseline', 'business_snapshot', 'account', 'upsert', 1, ?)"),
                  {now});
    }
    _writeSetting(db, QString::fromLatin1(phaseTenMarker), core::nowIsoUtc());
}
