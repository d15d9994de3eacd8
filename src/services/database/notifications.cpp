/*
 * Records inserts, updates and deletes on a fixed list of business tables through SQLite triggers,
 * so code that writes such a row need not report it. _createNotificationTables builds those
 * triggers from the specs, with _notificationInsertSql supplying each body, and adds one more
 * trigger that limits the size of the feed. addSystemNotification writes to the same table
 * directly, and the remaining methods list, count and mark its rows. The business triggers look up
 * the notifications_enabled setting each time they fire, so changing it needs no rebuild; direct
 * inserts do not consult it.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/sql.h"

#include <QDateTime>
#include <QRegularExpression>

// The activity feed: its table, the triggers that fill it from business tables, and its readers.

namespace {

// The title and reference are SQL expressions pasted into the trigger text as they are, so they
// may name only columns that the table has. The module is plain text that gets its quotes later.
struct NotificationSpec {
    const char *table;
    const char *module;
    const char *title;     // over NEW; OLD is put in for deletes
    const char *reference; // likewise
};

// Every expression must yield a non-null value, because title and reference are NOT NULL in the
// feed. 'Invoice ' || NULL is NULL, for example, and the failed feed insert would make the write
// to invoices fail too; hence the COALESCE around each nullable column. NULLIF(TRIM(...), '') also
// turns a blank name into the fallback word.
const NotificationSpec notificationSpecs[] = {
    {"products", "inventory", "COALESCE(NULLIF(TRIM(NEW.name), ''), 'Product')", "COALESCE(NEW.sku, '')"},
    {"customers", "customers", "COALESCE(NULLIF(TRIM(NEW.name), ''), 'Customer')", "COALESCE(NEW.phone, '')"},
    {"suppliers", "suppliers", "COALESCE(NULLIF(TRIM(NEW.name), ''), 'Supplier')", "COALESCE(NEW.phone, '')"},
    {"invoices", "sales", "'Invoice ' || COALESCE(NEW.invoice_no, '')", "COALESCE(NEW.invoice_no, '')"},
    {"purchases", "purchases", "'Purchase ' || COALESCE(NEW.reference_no, '')", "COALESCE(NEW.reference_no, '')"},
    {"expenses", "expenses", "COALESCE(NULLIF(TRIM(NEW.title), ''), 'Expense')", "CAST(NEW.id AS TEXT)"},
    {"payments", "payments", "'Payment • ' || COALESCE(NEW.customer_name, '')",
     "COALESCE(NEW.invoice_no, NEW.reference, '')"},
    {"supplier_payments", "supplier_payments", "'Supplier payment • ' || COALESCE(NEW.supplier_name, '')",
     "COALESCE(NEW.purchase_no, NEW.reference, '')"},
    {"supplier_returns", "supplier_returns", "'Supplier return • ' || COALESCE(NEW.supplier_name, '')",
     "COALESCE(NEW.return_no, '')"},
    {"inventory_adjustments", "inventory", "'Inventory adjustment • ' || COALESCE(NEW.product_name, '')",
     "COALESCE(NEW.reference_no, '')"},
    {"credit_notes", "returns", "'Credit note ' || COALESCE(NEW.credit_no, '')", "COALESCE(NEW.credit_no, '')"},
    {"estimates", "estimates", "'Estimate ' || COALESCE(NEW.estimate_no, '')", "COALESCE(NEW.estimate_no, '')"},
    {"contracts", "contracts", "'Contract ' || COALESCE(NEW.contract_no, '')", "COALESCE(NEW.contract_no, '')"},
    {"wallet_transactions", "wallets", "COALESCE(NULLIF(TRIM(NEW.title), ''), 'Wallet transaction')",
     "COALESCE(NEW.reference, '')"},
    {"manager_finance_transactions", "manager_finance", "COALESCE(NULLIF(TRIM(NEW.title), ''), 'Manager finance')",
     "COALESCE(NEW.reference, '')"},
    {"manager_counterparties", "manager_people", "COALESCE(NULLIF(TRIM(NEW.name), ''), 'Manager counterparty')",
     "COALESCE(NEW.phone, '')"},
    {"manager_deals", "manager_projects", "COALESCE(NULLIF(TRIM(NEW.title), ''), 'Manager project')",
     "CAST(NEW.id AS TEXT)"},
    {"manager_deal_entries", "manager_projects", "COALESCE(NULLIF(TRIM(NEW.title), ''), 'Manager project entry')",
     "COALESCE(NULLIF(NEW.reference, ''), CAST(NEW.deal_id AS TEXT))"},
};

// A product added with stock 3 and a minimum of 5 is a stock_alert; with stock 8 it is created.
const char *const productInsertAction = "CASE WHEN NEW.stock <= NEW.min_stock THEN 'stock_alert' ELSE 'created' END";
// Any change of stock counts as a stock_alert, even from 10 to 9 with a minimum of 5, where the
// severity stays info. A product at or below its minimum reports stock_alert on every update,
// including one that only changes its name.
const char *const productUpdateAction
    = "CASE WHEN NEW.stock <= NEW.min_stock OR NEW.stock <> OLD.stock THEN 'stock_alert' ELSE 'updated' END";
// The order of the tests matters: stock 0 with a minimum of 5 meets both conditions and must come
// out as critical, not warning.
const char *const productSeverity
    = "CASE WHEN NEW.stock <= 0 THEN 'critical' WHEN NEW.stock <= NEW.min_stock THEN 'warning' ELSE 'info' END";

// The trigger inserts leave out message and is_read and rely on the defaults, empty text and 0
// (unread). created_at has no default, so every insert must supply it.
const char *const notificationTableSql = R"SQL(
CREATE TABLE IF NOT EXISTS app_notifications (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  module TEXT NOT NULL DEFAULT 'system',
  action TEXT NOT NULL DEFAULT 'updated',
  entity_id INTEGER,
  reference TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL,
  message TEXT NOT NULL DEFAULT '',
  severity TEXT NOT NULL DEFAULT 'info',
  is_read INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_app_notifications_unread_created ON app_notifications(is_read, created_at DESC);
CREATE INDEX IF NOT EXISTS idx_app_notifications_created ON app_notifications(created_at);
)SQL";

// A DELETE trigger has no NEW row, so COALESCE(NEW.sku, '') becomes COALESCE(OLD.sku, ''). This is
// a plain text replacement, so a literal in a spec must not itself contain "NEW.".
QString oldRow(const char *expression)
{
    return QString::fromUtf8(expression).replace(QStringLiteral("NEW."), QStringLiteral("OLD."));
}

} // namespace

// The number is written into the text of the retention trigger, so a new value reaches an existing
// file only when _createNotificationTables runs on it again.
const int DatabaseService::notificationRetention = 5000;

QString DatabaseService::_notificationsEnabledSql()
{
    // A missing setting counts as on; any stored value other than '1' turns the business triggers
    // off.
    return QStringLiteral("COALESCE((SELECT value FROM settings WHERE key = 'notifications_enabled'), '1') = '1'");
}

QString DatabaseService::_notificationInsertSql(const QString &module, const QString &action,
                                                const QString &entityId, const QString &reference,
                                                const QString &title, const QString &severity)
{
    // Only the module is quoted here. The other arguments are SQL expressions, so a literal action
    // has to bring its own quotes, as 'created' does. The arg() call with several strings replaces
    // all markers in one pass, so text inside an argument is not searched for markers, and the
    // percent signs of the time format stay because no digit follows them.
    return QStringLiteral("INSERT INTO app_notifications(module, action, entity_id, reference, title, severity, "
                          "created_at) VALUES ('%1', %2, %3, %4, %5, %6, STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now'));")
        .arg(module, action, entityId, reference, title, severity);
}

void DatabaseService::_createNotificationTables(SQLite::Database &db)
{
    sql::execScript(db, QString::fromLatin1(notificationTableSql));
    const QString enabled = _notificationsEnabledSql();
    for (const NotificationSpec &entry : notificationSpecs) {
        const QString table = QString::fromLatin1(entry.table);
        // CREATE TRIGGER fails on a table that does not exist, so absent tables are passed over.
        // They get their triggers when this method is run after they have been made.
        if (sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                        {table})
                .toInt()
            != 1)
            continue;
        // The triggers are remade on every call so that a file takes up changed specs. The CREATE
        // TRIGGER below has no IF NOT EXISTS and would fail on a leftover one.
        for (const char *word : {"insert", "update", "delete"})
            sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS notification_%1_%2").arg(table, QLatin1String(word)));

        const bool isProduct = table == QLatin1String("products");
        const QString module = QString::fromLatin1(entry.module);
        const QString title = QString::fromUtf8(entry.title);
        const QString reference = QString::fromUtf8(entry.reference);
        const QString info = QStringLiteral("'info'");
        const QString insertBody = _notificationInsertSql(
            module, isProduct ? QString::fromLatin1(productInsertAction) : QStringLiteral("'created'"),
            QStringLiteral("NEW.id"), reference, title, isProduct ? QString::fromLatin1(productSeverity) : info);
        const QString updateBody = _notificationInsertSql(
            module, isProduct ? QString::fromLatin1(productUpdateAction) : QStringLiteral("'updated'"),
            QStringLiteral("NEW.id"), reference, title, isProduct ? QString::fromLatin1(productSeverity) : info);
        // Deletions are warnings for every table, products included, whatever the stock was.
        const QString deleteBody = _notificationInsertSql(module, QStringLiteral("'deleted'"), QStringLiteral("OLD.id"),
                                                          oldRow(entry.reference), oldRow(entry.title),
                                                          QStringLiteral("'warning'"));
        const struct {
            const char *word;
            const char *event;
            const QString &body;
        } triggers[] = {
            {"insert", "INSERT", insertBody},
            {"update", "UPDATE", updateBody},
            {"delete", "DELETE", deleteBody},
        };
        for (const auto &trigger : triggers) {
            // SQLite fires these once per changed row, so one UPDATE touching three invoices adds
            // three entries. They run within the statement that fired them, so rolling back the
            // business write removes its entries as well.
            sql::exec(db, QStringLiteral("CREATE TRIGGER notification_%1_%2 AFTER %3 ON %1 WHEN %4 BEGIN\n%5\nEND")
                              .arg(table, QLatin1String(trigger.word), QLatin1String(trigger.event), enabled,
                                   trigger.body));
        }
    }

    sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS app_notifications_retention"));
    // Keeps the newest rows (by created_at, then id) by deleting the oldest excess ones; the count
    // test and the created_at index keep this cheap on every insert.
    sql::exec(db, QStringLiteral("CREATE TRIGGER app_notifications_retention AFTER INSERT ON app_notifications "
                                 "WHEN (SELECT COUNT(*) FROM app_notifications) > %1 BEGIN\n"
                                 "DELETE FROM app_notifications WHERE id IN (SELECT id FROM app_notifications "
                                 "ORDER BY created_at ASC, id ASC "
                                 "LIMIT (SELECT COUNT(*) FROM app_notifications) - %1);\nEND")
                      .arg(notificationRetention));
}

// Removes the triggers but leaves the feed table and its rows. Names come from the file's own
// schema rather than the specs, so triggers for tables no longer listed are found too.
void DatabaseService::_dropNotificationTriggers(SQLite::Database &db)
{
    static const QRegularExpression safeIdentifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    QStringList names;
    // The underscore is escaped because in LIKE it would otherwise match any character.
    for (const QVariantMap &row :
         sql::select(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' "
                                        "AND (name LIKE 'notification\\_%' ESCAPE '\\' "
                                        "OR name = 'app_notifications_retention')")))
        names << row.value(QStringLiteral("name")).toString();
    // An identifier cannot be bound as a parameter and is joined into the SQL below, so only
    // letters, digits and underscores are let through. All names are tested before the first drop,
    // so a refused one leaves every trigger in place.
    for (const QString &name : names) {
        if (!safeIdentifier.match(name).hasMatch())
            throw StateError(QStringLiteral("Unsafe notification trigger identifier: ") + name);
    }
    for (const QString &name : names)
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
}

QString DatabaseService::_notificationSeverity(const QString &severity)
{
    static const QStringList known = {QStringLiteral("info"), QStringLiteral("success"), QStringLiteral("warning"),
                                      QStringLiteral("critical")};
    // The match is exact, so "Warning" with a capital is stored as info.
    return known.contains(severity) ? severity : QStringLiteral("info");
}

void DatabaseService::addSystemNotification(const QString &action, const QString &title, const QString &message,
                                            const QString &severity)
{
    SQLite::Database &db = database();
    const QDateTime now = core::Clock::nowUtc();
    // ISO-8601 UTC with microseconds.
    const QString createdAt = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss."))
                              + QStringLiteral("%1Z").arg(core::Clock::epochMicros() % 1000000, 6, 10, QLatin1Char('0'));
    // These entries belong to no business row, hence the NULL entity_id and empty reference. The
    // retention trigger fires for them as for any other insert.
    sql::exec(db, QStringLiteral("INSERT INTO app_notifications(module, action, entity_id, reference, title, message, "
                                 "severity, is_read, created_at) VALUES ('backup', ?, NULL, '', ?, ?, ?, 0, ?)"),
              {action, title, message, _notificationSeverity(severity), createdAt});
}

QList<QVariantMap> DatabaseService::getAppNotifications()
{
    // The id settles the order of entries with equal times. Rows beyond the newest 250 stay in the
    // table and still count as unread until they are marked.
    return sql::select(database(), QStringLiteral("SELECT * FROM app_notifications ORDER BY created_at DESC, id DESC "
                                                  "LIMIT 250"));
}

int DatabaseService::getUnreadNotificationCount()
{
    SQLite::Database &db = database();
    // A file whose feed table has not been made yet reports 0 instead of failing on the query.
    if (!sql::tableExists(db, QStringLiteral("app_notifications")))
        return 0;
    const QVariant count
        = sql::scalar(db, QStringLiteral("SELECT COUNT(*) AS count FROM app_notifications WHERE is_read = 0"));
    return count.isNull() ? 0 : count.toInt();
}

void DatabaseService::markNotificationRead(qint64 id)
{
    sql::exec(database(), QStringLiteral("UPDATE app_notifications SET is_read = 1 WHERE id = ?"), {id});
}

void DatabaseService::markAllNotificationsRead()
{
    // Covers the whole table, not just the 250 rows the list returns, so the unread count drops to
    // 0.
    sql::exec(database(), QStringLiteral("UPDATE app_notifications SET is_read = 1"));
}
