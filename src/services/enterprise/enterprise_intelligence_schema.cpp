#include "services/enterprise/enterprise_intelligence_schema.h"

#include "core/clock.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QStringList>

namespace {

const char *const organisationSql = R"SQL(
CREATE TABLE IF NOT EXISTS enterprise_companies (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT NOT NULL UNIQUE,
  legal_name TEXT NOT NULL,
  trading_name TEXT NOT NULL DEFAULT '',
  tax_number TEXT NOT NULL DEFAULT '',
  base_currency TEXT NOT NULL DEFAULT 'IQD',
  country_code TEXT NOT NULL DEFAULT 'IQ',
  is_active INTEGER NOT NULL DEFAULT 1 CHECK(is_active IN (0, 1)),
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS enterprise_branches (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  is_head_office INTEGER NOT NULL DEFAULT 0 CHECK(is_head_office IN (0, 1)),
  is_active INTEGER NOT NULL DEFAULT 1 CHECK(is_active IN (0, 1)),
  created_at TEXT NOT NULL,
  UNIQUE(company_id, code)
);
)SQL";

// Restore mode is on only when the setting holds exactly "1".
const char *const restoreModeOff
    = "COALESCE((SELECT value FROM settings WHERE key = 'enterprise_restore_mode'), '0') <> '1'";
const char *const activeCompany = "CAST(COALESCE((SELECT value FROM settings WHERE key = "
                                  "'enterprise_active_company_id'), '1') AS INTEGER)";
const char *const activeBranch = "CAST(COALESCE((SELECT value FROM settings WHERE key = "
                                 "'enterprise_active_branch_id'), '1') AS INTEGER)";

QString noActiveBranch()
{
    return QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM enterprise_branches b WHERE b.id = NEW.branch_id "
        "AND b.company_id = NEW.company_id AND b.is_active = 1)");
}

void replaceTrigger(SQLite::Database &db, const QString &name, const QString &body)
{
    sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    sql::exec(db, QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') + body);
}

} // namespace

const QStringList &EnterpriseIntelligenceSchema::scopedTables()
{
    static const QStringList tables = {
        QStringLiteral("wallets"),
        QStringLiteral("warehouses"),
        QStringLiteral("invoices"),
        QStringLiteral("purchases"),
        QStringLiteral("expenses"),
        QStringLiteral("payments"),
        QStringLiteral("supplier_payments"),
        QStringLiteral("supplier_returns"),
        QStringLiteral("purchase_orders"),
        QStringLiteral("supplier_bills"),
        QStringLiteral("service_tickets"),
        QStringLiteral("hr_employees"),
        QStringLiteral("fixed_assets"),
        QStringLiteral("accounting_journal"),
    };
    return tables;
}

void EnterpriseIntelligenceSchema::_setting(
    SQLite::Database &db, const QString &key, const QString &value, bool replace)
{
    sql::exec(db,
        replace ? QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)")
                : QStringLiteral("INSERT OR IGNORE INTO settings(key, value) VALUES (?, ?)"),
        { key, value });
}

void EnterpriseIntelligenceSchema::create(SQLite::Database &db)
{
    sql::execScript(db, QString::fromUtf8(organisationSql));

    if (sql::tableExists(db, QStringLiteral("suppliers")))
        DatabaseService::_addColumnIfMissing(db, QStringLiteral("suppliers"),
            QStringLiteral("payment_terms_days"), QStringLiteral("INTEGER NOT NULL DEFAULT 30"));
    if (sql::tableExists(db, QStringLiteral("purchases"))) {
        DatabaseService::_addColumnIfMissing(
            db, QStringLiteral("purchases"), QStringLiteral("due_date"), QStringLiteral("TEXT"));
        sql::exec(db, QStringLiteral(R"SQL(
UPDATE purchases SET due_date = datetime(date, '+' || COALESCE(
    (SELECT s.payment_terms_days FROM suppliers s WHERE s.id = purchases.supplier_id), 30) || ' days')
WHERE (due_date IS NULL OR TRIM(due_date) = '') AND datetime(date) IS NOT NULL
)SQL"));
    }

    // Tables of subsystems that a file may not have yet are left to the next run.
    for (const QString &table : scopedTables()) {
        if (!sql::tableExists(db, table))
            continue;
        DatabaseService::_addColumnIfMissing(
            db, table, QStringLiteral("company_id"), QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
        DatabaseService::_addColumnIfMissing(
            db, table, QStringLiteral("branch_id"), QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
    }
    if (sql::tableExists(db, QStringLiteral("document_sequences"))) {
        DatabaseService::_addColumnIfMissing(db, QStringLiteral("document_sequences"),
            QStringLiteral("company_id"), QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
        DatabaseService::_addColumnIfMissing(db, QStringLiteral("document_sequences"),
            QStringLiteral("branch_id"), QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
        DatabaseService::_addColumnIfMissing(db, QStringLiteral("document_sequences"),
            QStringLiteral("fiscal_year"), QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    }

    const QString now = core::nowIsoUtc();
    sql::exec(db,
        QStringLiteral(
            "INSERT OR IGNORE INTO enterprise_companies(id, code, legal_name, trading_name, "
            "base_currency, country_code, is_active, created_at) "
            "VALUES (1, 'ZELTO', 'ZELTO Zuzozuva', 'ZELTO Zuzozuva', 'IQD', 'IQ', 1, ?)"),
        { now });
    sql::exec(db,
        QStringLiteral(
            "INSERT OR IGNORE INTO enterprise_branches(id, company_id, code, name, is_head_office, "
            "is_active, created_at) VALUES (1, 1, 'HQ', 'Head Office', 1, 1, ?)"),
        { now });
    _setting(db, QStringLiteral("enterprise_active_company_id"), QStringLiteral("1"), false);
    _setting(db, QStringLiteral("enterprise_active_branch_id"), QStringLiteral("1"), false);
    _setting(db, QStringLiteral("enterprise_restore_mode"), QStringLiteral("0"), false);

    _createScopeGuards(db);
    validateActiveScope(db);
}

void EnterpriseIntelligenceSchema::_createScopeGuards(SQLite::Database &db)
{
    const QString refuse
        = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'INVALID_ENTERPRISE_SCOPE'); END");
    const QString restoreOff = QString::fromLatin1(restoreModeOff);
    for (const QString &table : scopedTables()) {
        if (!sql::columnExists(db, table, QStringLiteral("branch_id")))
            continue;
        const QString prefix = QStringLiteral("enterprise_scope_") + table;
        replaceTrigger(db, prefix + QStringLiteral("_guard"),
            QStringLiteral("BEFORE INSERT ON ") + table + QStringLiteral(" FOR EACH ROW WHEN ")
                + restoreOff + QStringLiteral(" AND ") + noActiveBranch() + refuse);
        replaceTrigger(db, prefix + QStringLiteral("_update_guard"),
            QStringLiteral("BEFORE UPDATE OF company_id, branch_id ON ") + table
                + QStringLiteral(" FOR EACH ROW WHEN ") + restoreOff + QStringLiteral(" AND ")
                + noActiveBranch() + refuse);
        // A row left at the default scope takes the active one; when that is 1/1 already there is
        // nothing to change, so the update is skipped.
        replaceTrigger(db, prefix + QStringLiteral("_stamp"),
            QStringLiteral("AFTER INSERT ON ") + table
                + QStringLiteral(" FOR EACH ROW WHEN NEW.company_id = 1 AND NEW.branch_id = 1 AND ")
                + restoreOff + QStringLiteral(" AND (") + QString::fromLatin1(activeCompany)
                + QStringLiteral(" <> 1 OR ") + QString::fromLatin1(activeBranch)
                + QStringLiteral(" <> 1) BEGIN UPDATE ") + table
                + QStringLiteral(" SET company_id = ") + QString::fromLatin1(activeCompany)
                + QStringLiteral(", branch_id = ") + QString::fromLatin1(activeBranch)
                + QStringLiteral(" WHERE rowid = NEW.rowid; END"));
    }
}

void EnterpriseIntelligenceSchema::validateActiveScope(SQLite::Database &db)
{
    const QVariant found = sql::scalar(db,
        QStringLiteral("SELECT 1 FROM enterprise_companies c JOIN enterprise_branches b ON "
                       "b.company_id = c.id "
                       "WHERE c.id = ")
            + QString::fromLatin1(activeCompany) + QStringLiteral(" AND b.id = ")
            + QString::fromLatin1(activeBranch)
            + QStringLiteral(" AND c.is_active = 1 AND b.is_active = 1 LIMIT 1"));
    if (found.isValid())
        return;
    _setting(db, QStringLiteral("enterprise_active_company_id"), QStringLiteral("1"), true);
    _setting(db, QStringLiteral("enterprise_active_branch_id"), QStringLiteral("1"), true);
}
