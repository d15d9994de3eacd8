#include "services/database/database_service.h"

#include "core/clock.h"
#include "services/database/ledger_cash.h"
#include "services/database/sql.h"

// The posting queue: the ledger-dirty triggers name, beside raising the flag, the source
// documents a changed row belongs to, so that bringing the ledger up to date re-posts only those.
// A row of type '*' asks for a full rebuild; 'inventory' names no document (only the stock value
// changed) and 'product' a product whose cost may reach the sales that hold it.

namespace {

const char *const queueSql = R"SQL(
CREATE TABLE IF NOT EXISTS accounting_posting_queue (
  source_type TEXT NOT NULL,
  source_id INTEGER NOT NULL,
  PRIMARY KEY (source_type, source_id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS accounting_posting_state (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  base_currency TEXT NOT NULL,
  minor_unit INTEGER NOT NULL,
  inventory_minor INTEGER NOT NULL
);
)SQL";

// Per table, the documents a row names as (queue type, column of the row). The workforce and
// after-sales tables post through rules that read tables outside the trigger family, so a change
// there asks for a full rebuild (their writes rebuild right after their own transaction anyway).
struct QueueName
{
    const char *table;
    const char *type;
    const char *column;
};

const QueueName queueNames[] = {
    {"customers", "customer_opening", "id"},
    {"suppliers", "supplier_opening", "id"},
    {"invoices", "invoice", "id"},
    {"invoice_items", "invoice", "invoice_id"},
    {"purchases", "purchase", "id"},
    {"purchase_items", "inventory", nullptr},
    {"payments", "payment", "id"},
    {"payments", "invoice", "invoice_id"},
    {"supplier_payments", "supplier_payment", "id"},
    {"supplier_returns", "supplier_return", "id"},
    {"supplier_return_items", "supplier_return", "supplier_return_id"},
    {"credit_notes", "credit_note", "id"},
    {"credit_note_items", "credit_note", "credit_note_id"},
    {"expenses", "expense", "id"},
    {"wallets", "wallet", "id"},
    {"wallet_transactions", "wallet_adjustment", "id"},
    {"inventory_adjustments", "inventory_adjustment", "id"},
};

// An outer statement's conflict policy overrides OR IGNORE inside a trigger (a sync upsert
// would abort on a document already queued), so the trigger skips queued pairs itself.
QString notQueued(const QString &type, const QString &value)
{
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM accounting_posting_queue q "
                          "WHERE q.source_type = '%1' AND q.source_id = %2)")
        .arg(type, value);
}

QString enqueue(const QString &type, const QString &value, const QString &condition = {})
{
    if (condition.isEmpty())
        return QStringLiteral("INSERT OR IGNORE INTO accounting_posting_queue(source_type, source_id) "
                              "SELECT '%1', %2 WHERE %2 IS NOT NULL%3;\n")
            .arg(type, value, notQueued(type, value));
    return QStringLiteral("INSERT OR IGNORE INTO accounting_posting_queue(source_type, source_id) "
                          "SELECT '%1', %2 WHERE %2 IS NOT NULL AND (%3)%4;\n")
        .arg(type, value, condition, notQueued(type, value));
}

} // namespace

void DatabaseService::_createAccountingPostingQueue(SQLite::Database &db)
{
    const bool existed = sql::tableExists(db, QStringLiteral("accounting_posting_queue"));
    sql::execScript(db, QString::fromLatin1(queueSql));
    if (!existed)
        _requestFullLedgerRebuild(db);
}

void DatabaseService::_requestFullLedgerRebuild(SQLite::Database &db)
{
    if (sql::tableExists(db, QStringLiteral("accounting_posting_queue")))
        sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO accounting_posting_queue(source_type, source_id) "
                                     "VALUES ('*', 0)"));
}

QString DatabaseService::_ledgerQueueSql(const QString &table, const QString &operationWord)
{
    QStringList rows;
    if (operationWord != QLatin1String("delete"))
        rows << QStringLiteral("NEW");
    if (operationWord != QLatin1String("insert"))
        rows << QStringLiteral("OLD");
    QString body;
    bool named = false;
    for (const QueueName &name : queueNames) {
        if (table != QLatin1String(name.table))
            continue;
        named = true;
        if (!name.column) {
            body += enqueue(QString::fromLatin1(name.type), QStringLiteral("0"));
            continue;
        }
        for (const QString &row : rows)
            body += enqueue(QString::fromLatin1(name.type), row + QLatin1Char('.') + QString::fromLatin1(name.column));
    }
    if (table == QLatin1String("products")) {
        // Every stock change moves the inventory reconciliation; a cost change also reaches the
        // sales whose lines take the product's current cost.
        body += enqueue(QStringLiteral("inventory"), QStringLiteral("0"));
        for (const QString &row : rows)
            body += enqueue(QStringLiteral("product"), row + QStringLiteral(".id"),
                            operationWord == QLatin1String("update")
                                ? QStringLiteral("NEW.cost_price IS NOT OLD.cost_price OR NEW.id IS NOT OLD.id")
                                : QString());
        named = true;
    }
    if (!named)
        body += enqueue(QStringLiteral("*"), QStringLiteral("0"));
    return body;
}

void ledger::queueOwnCashExchangeJournals(SQLite::Database &db)
{
    for (const char *table : {"accounting_journal", "accounting_posting_queue", "accounting_posting_outbox",
                              "wallet_transactions"}) {
        if (!sql::tableExists(db, QString::fromLatin1(table)))
            return;
    }
    // Through the journals' source index: the wallet adjustments are few beside the documents.
    const QString stale = QStringLiteral(
        "FROM accounting_journal j JOIN wallet_transactions t ON t.id = j.source_id "
        "WHERE j.source_type = 'wallet_adjustment' AND j.generated_by = 'system' "
        "AND COALESCE(t.type, '') IN ('fx_in', 'fx_out')");
    if (!sql::scalar(db, QStringLiteral("SELECT 1 ") + stale + QStringLiteral(" LIMIT 1")).isValid())
        return;
    // A savepoint, since the first write may already hold a transaction when the file check ends.
    sql::savepoint(db, "own_cash_exchanges", [&] {
        sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO accounting_posting_queue(source_type, source_id) "
                                     "SELECT DISTINCT 'wallet_adjustment', j.source_id ") + stale);
        sql::exec(db, QStringLiteral("INSERT INTO accounting_posting_outbox(id, dirty, dirty_reason, changed_at) "
                                     "VALUES (1, 1, 'own_cash_exchanges', ?) ON CONFLICT(id) DO UPDATE SET dirty = 1, "
                                     "dirty_reason = excluded.dirty_reason, changed_at = excluded.changed_at"),
                  {core::nowIsoUtc()});
    });
}
