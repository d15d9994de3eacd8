/*
 * Builds and upgrades the enterprise part of the SQLite database, and can run again on a file that
 * already has it. create() drives the work: it makes the tables, adds columns that existing tables
 * lack, seeds a first company, branch and roles, then installs triggers on the business tables and
 * checks the stored scope. The active company and branch live in the settings table, not in
 * memory, and the triggers read them there as they fire. Order matters: columns come before the
 * triggers that name them, and seeds before the check that looks for them.
 */
#include "services/enterprise/enterprise_intelligence_schema.h"

#include "core/clock.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QStringList>

namespace {

// IF NOT EXISTS leaves a table that is already there untouched, so a column added to this text
// reaches existing files only through a matching _addColumnIfMissing in create(). SQLite treats
// NULLs as distinct in a UNIQUE constraint, which is why some nullable scopes have an extra index.
// With UNIQUE alone, user 5 could hold role 2 twice with a NULL branch; idx_user_role_global
// refuses the second row. The budget and open insight indexes do the same by turning NULL into 0,
// an id AUTOINCREMENT does not hand out. idx_cashier_open_wallet allows one open shift per wallet,
// with closed ones unlimited.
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
CREATE TABLE IF NOT EXISTS enterprise_roles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  is_system INTEGER NOT NULL DEFAULT 0 CHECK(is_system IN (0, 1)),
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS enterprise_role_permissions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  role_id INTEGER NOT NULL REFERENCES enterprise_roles(id) ON DELETE CASCADE,
  permission_code TEXT NOT NULL,
  UNIQUE(role_id, permission_code)
);
CREATE TABLE IF NOT EXISTS enterprise_users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  username TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  pin_hash TEXT NOT NULL DEFAULT '',
  is_active INTEGER NOT NULL DEFAULT 1 CHECK(is_active IN (0, 1)),
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS enterprise_user_roles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES enterprise_users(id) ON DELETE CASCADE,
  role_id INTEGER NOT NULL REFERENCES enterprise_roles(id) ON DELETE CASCADE,
  branch_id INTEGER REFERENCES enterprise_branches(id),
  assigned_at TEXT NOT NULL,
  assigned_by TEXT NOT NULL DEFAULT '',
  UNIQUE(user_id, role_id, branch_id)
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_user_role_global
  ON enterprise_user_roles(user_id, role_id) WHERE branch_id IS NULL;
CREATE TABLE IF NOT EXISTS cashier_shifts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  branch_id INTEGER NOT NULL REFERENCES enterprise_branches(id),
  user_id INTEGER REFERENCES enterprise_users(id),
  wallet_id INTEGER NOT NULL REFERENCES wallets(id),
  opened_at TEXT NOT NULL,
  opening_minor INTEGER NOT NULL DEFAULT 0,
  expected_closing_minor INTEGER,
  counted_closing_minor INTEGER,
  variance_minor INTEGER,
  currency TEXT NOT NULL,
  minor_unit INTEGER NOT NULL DEFAULT 0 CHECK(minor_unit BETWEEN 0 AND 4),
  status TEXT NOT NULL DEFAULT 'open' CHECK(status IN ('open', 'closed', 'voided')),
  closed_at TEXT,
  note TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_cashier_open_wallet
  ON cashier_shifts(wallet_id) WHERE status = 'open';
CREATE TABLE IF NOT EXISTS enterprise_cost_centers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  branch_id INTEGER REFERENCES enterprise_branches(id),
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  is_active INTEGER NOT NULL DEFAULT 1 CHECK(is_active IN (0, 1)),
  UNIQUE(company_id, code)
);
CREATE TABLE IF NOT EXISTS enterprise_budgets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  branch_id INTEGER REFERENCES enterprise_branches(id),
  cost_center_id INTEGER REFERENCES enterprise_cost_centers(id),
  account_code TEXT NOT NULL,
  fiscal_year INTEGER NOT NULL,
  period_month INTEGER NOT NULL CHECK(period_month BETWEEN 1 AND 12),
  amount_minor INTEGER NOT NULL,
  currency TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  UNIQUE(company_id, branch_id, cost_center_id, account_code, fiscal_year, period_month)
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_enterprise_budget_scope
  ON enterprise_budgets(company_id, COALESCE(branch_id, 0), COALESCE(cost_center_id, 0),
                        account_code, fiscal_year, period_month);
CREATE TABLE IF NOT EXISTS enterprise_projects (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  branch_id INTEGER REFERENCES enterprise_branches(id),
  project_no TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  customer_id INTEGER REFERENCES customers(id),
  status TEXT NOT NULL DEFAULT 'active' CHECK(status IN ('draft', 'active', 'completed', 'cancelled')),
  start_date TEXT NOT NULL,
  end_date TEXT,
  budget_minor INTEGER NOT NULL DEFAULT 0,
  currency TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS enterprise_project_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  project_id INTEGER NOT NULL REFERENCES enterprise_projects(id) ON DELETE CASCADE,
  entry_type TEXT NOT NULL CHECK(entry_type IN ('revenue', 'cost')),
  source_type TEXT NOT NULL DEFAULT '',
  source_id INTEGER,
  amount_minor INTEGER NOT NULL CHECK(amount_minor >= 0),
  currency TEXT NOT NULL,
  entry_date TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS portal_access_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  party_type TEXT NOT NULL CHECK(party_type IN ('customer', 'supplier')),
  party_id INTEGER NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  label TEXT NOT NULL DEFAULT '',
  expires_at TEXT,
  revoked_at TEXT,
  last_used_at TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS integration_webhooks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  event_code TEXT NOT NULL,
  endpoint TEXT NOT NULL CHECK(endpoint LIKE 'https://%'),
  secret_hash TEXT NOT NULL,
  is_active INTEGER NOT NULL DEFAULT 1 CHECK(is_active IN (0, 1)),
  created_at TEXT NOT NULL,
  UNIQUE(company_id, event_code, endpoint)
);
CREATE TABLE IF NOT EXISTS integration_delivery_outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  webhook_id INTEGER NOT NULL REFERENCES integration_webhooks(id) ON DELETE CASCADE,
  idempotency_key TEXT NOT NULL UNIQUE,
  event_code TEXT NOT NULL,
  payload_json TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending' CHECK(status IN ('pending', 'sending', 'sent', 'failed', 'dead')),
  attempt_count INTEGER NOT NULL DEFAULT 0,
  next_attempt_at TEXT NOT NULL,
  last_error TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  sent_at TEXT
);
CREATE TABLE IF NOT EXISTS integration_import_batches (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  provider TEXT NOT NULL CHECK(provider IN ('excel', 'csv', 'quickbooks', 'zoho', 'generic')),
  entity_type TEXT NOT NULL CHECK(entity_type IN ('customers', 'suppliers', 'products')),
  source_name TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'staged' CHECK(status IN ('staged', 'validated', 'committed', 'rejected')),
  row_count INTEGER NOT NULL DEFAULT 0,
  valid_count INTEGER NOT NULL DEFAULT 0,
  error_count INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  committed_at TEXT
);
CREATE TABLE IF NOT EXISTS integration_import_rows (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  batch_id INTEGER NOT NULL REFERENCES integration_import_batches(id) ON DELETE CASCADE,
  row_number INTEGER NOT NULL,
  source_key TEXT NOT NULL DEFAULT '',
  payload_json TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending' CHECK(status IN ('pending', 'valid', 'invalid', 'committed')),
  validation_error TEXT NOT NULL DEFAULT '',
  committed_id INTEGER,
  UNIQUE(batch_id, row_number)
);
CREATE TABLE IF NOT EXISTS ai_accounting_drafts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  branch_id INTEGER NOT NULL REFERENCES enterprise_branches(id),
  draft_type TEXT NOT NULL CHECK(draft_type IN ('supplier_bill', 'expense', 'journal_suggestion')),
  source_kind TEXT NOT NULL DEFAULT '',
  source_reference TEXT NOT NULL DEFAULT '',
  extracted_text TEXT NOT NULL DEFAULT '',
  payload_json TEXT NOT NULL,
  confidence REAL NOT NULL DEFAULT 0 CHECK(confidence BETWEEN 0 AND 1),
  status TEXT NOT NULL DEFAULT 'needs_review' CHECK(status IN ('needs_review', 'approved', 'rejected')),
  reviewed_by TEXT NOT NULL DEFAULT '',
  reviewed_at TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS ai_business_insights (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  branch_id INTEGER REFERENCES enterprise_branches(id),
  insight_type TEXT NOT NULL,
  severity TEXT NOT NULL CHECK(severity IN ('info', 'warning', 'critical')),
  entity_type TEXT NOT NULL DEFAULT '',
  entity_id INTEGER,
  title TEXT NOT NULL,
  detail TEXT NOT NULL,
  evidence_json TEXT NOT NULL DEFAULT '{}',
  status TEXT NOT NULL DEFAULT 'open' CHECK(status IN ('open', 'acknowledged', 'dismissed')),
  detected_at TEXT NOT NULL,
  UNIQUE(company_id, branch_id, insight_type, entity_type, entity_id, status)
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_ai_open_insight
  ON ai_business_insights(company_id, COALESCE(branch_id, 0), insight_type, entity_type,
                          COALESCE(entity_id, 0)) WHERE status = 'open';
CREATE TABLE IF NOT EXISTS cashflow_forecasts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  branch_id INTEGER REFERENCES enterprise_branches(id),
  forecast_date TEXT NOT NULL,
  currency TEXT NOT NULL,
  inflow_minor INTEGER NOT NULL DEFAULT 0,
  outflow_minor INTEGER NOT NULL DEFAULT 0,
  net_minor INTEGER NOT NULL DEFAULT 0,
  confidence REAL NOT NULL DEFAULT 0 CHECK(confidence BETWEEN 0 AND 1),
  generated_at TEXT NOT NULL,
  UNIQUE(company_id, branch_id, forecast_date, currency)
);
CREATE TABLE IF NOT EXISTS recurring_document_templates (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES enterprise_companies(id),
  branch_id INTEGER NOT NULL REFERENCES enterprise_branches(id),
  template_code TEXT NOT NULL,
  document_type TEXT NOT NULL CHECK(document_type IN ('invoice', 'expense')),
  title TEXT NOT NULL,
  frequency TEXT NOT NULL CHECK(frequency IN ('daily', 'weekly', 'monthly', 'yearly')),
  interval_count INTEGER NOT NULL DEFAULT 1 CHECK(interval_count BETWEEN 1 AND 365),
  anchor_day INTEGER NOT NULL DEFAULT 1 CHECK(anchor_day BETWEEN 1 AND 31),
  next_run_on TEXT NOT NULL,
  end_on TEXT,
  payload_json TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'active' CHECK(status IN ('active', 'paused', 'archived')),
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE(company_id, branch_id, template_code)
);
)SQL";

// Needs recurring_document_templates to exist, since an index on a missing table fails.
// UNIQUE(template_id, scheduled_for) gives a template at most one occurrence per scheduled text,
// so generating the same one twice is refused, not doubled. The comparison is on exact text, so
// one day written in two layouts would count as two. The audit table has no foreign key on
// entity_id because the id may belong to a template or an occurrence; deleting a template
// therefore cascades to its occurrences but leaves the audit rows.
const char *const recurringSql = R"SQL(
CREATE INDEX IF NOT EXISTS idx_recurring_template_due
  ON recurring_document_templates(status, next_run_on, company_id, branch_id);
CREATE TABLE IF NOT EXISTS recurring_document_occurrences (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  template_id INTEGER NOT NULL REFERENCES recurring_document_templates(id) ON DELETE CASCADE,
  scheduled_for TEXT NOT NULL,
  document_type TEXT NOT NULL CHECK(document_type IN ('invoice', 'expense')),
  title TEXT NOT NULL,
  payload_snapshot_json TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'awaiting_approval'
    CHECK(status IN ('awaiting_approval', 'approved', 'rejected', 'cancelled', 'materialized')),
  generated_at TEXT NOT NULL,
  reviewed_by TEXT NOT NULL DEFAULT '',
  reviewed_at TEXT,
  review_reason TEXT NOT NULL DEFAULT '',
  materialized_entity_id INTEGER,
  UNIQUE(template_id, scheduled_for)
);
CREATE INDEX IF NOT EXISTS idx_recurring_occurrence_status
  ON recurring_document_occurrences(status, scheduled_for, id);
CREATE TABLE IF NOT EXISTS recurring_document_audit (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity_type TEXT NOT NULL CHECK(entity_type IN ('template', 'occurrence')),
  entity_id INTEGER NOT NULL,
  action TEXT NOT NULL,
  actor TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  metadata_json TEXT NOT NULL DEFAULT '{}',
  previous_hash TEXT NOT NULL DEFAULT '',
  event_hash TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL
);
)SQL";

// Holds string literals only, which live as long as the program, so nothing here owns or frees
// memory. _seedRoles turns each entry into one role row and one row per permission.
struct SystemRole
{
    // The lookup key of the role in enterprise_roles, and the source of its display name. Changing
    // a code here makes _seedRoles add a new role beside the existing one, whose row and user
    // assignments stay under the former code.
    const char *code;
    // Stored as written, one row per string. Entries such as "*" or "sales.*" are not expanded
    // here, so "owner" ends up with a single permission row.
    QList<const char *> permissions;
};

// Seeded in this order; a fresh file gives them the ids 1 to 6.
const SystemRole systemRoles[] = {
    {"owner", {"*"}},
    {"accountant", {"accounting.read", "accounting.post", "reports.read", "period.close"}},
    {"manager", {"sales.*", "purchases.*", "inventory.*", "reports.read", "approvals.decide"}},
    {"cashier", {"sales.create", "payments.create", "cashier.shift"}},
    {"warehouse", {"inventory.read", "inventory.receive", "inventory.transfer", "stock.count"}},
    {"auditor", {"reports.read", "accounting.read", "audit.export"}},
};

// Restore mode is on only when the setting holds exactly "1".
const char *const restoreModeOff
    = "COALESCE((SELECT value FROM settings WHERE key = 'enterprise_restore_mode'), '0') <> '1'";
// An SQL expression, not a value: it is pasted into triggers and queries and evaluated when they
// run, so a changed setting takes effect without rebuilding a trigger. A missing or NULL setting
// counts as 1. Text that is not a number casts to 0, which matches no AUTOINCREMENT id, so
// validateActiveScope then resets the pair.
const char *const activeCompany = "CAST(COALESCE((SELECT value FROM settings WHERE key = "
                                  "'enterprise_active_company_id'), '1') AS INTEGER)";
// Evaluated apart from the company, so nothing in this expression ties the branch to that company;
// validateActiveScope tests the two as a pair.
const char *const activeBranch = "CAST(COALESCE((SELECT value FROM settings WHERE key = "
                                 "'enterprise_active_branch_id'), '1') AS INTEGER)";

// Usable only inside a trigger, because it refers to NEW. It is true when the row must be refused:
// the branch has to exist, be active and belong to the row's own company. If branch 4 belongs to
// company 2, a row with company 1 and branch 4 finds no match and is refused, although both ids
// exist. A NULL in either column matches nothing and is refused as well.
QString noActiveBranch()
{
    return QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM enterprise_branches b WHERE b.id = NEW.branch_id "
        "AND b.company_id = NEW.company_id AND b.is_active = 1)");
}

// Replacing the trigger, where IF NOT EXISTS would keep the stored one, makes an existing file
// follow the body written in this code after each run of create(). Name and body are joined into
// the statement because SQLite cannot bind identifiers or trigger bodies, so they must come from
// constants and not from user input.
void replaceTrigger(SQLite::Database &db, const QString &name, const QString &body)
{
    // CREATE TRIGGER fails on a name that is taken, so the drop has to come first.
    sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    sql::exec(db, QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') + body);
}

} // namespace

// Adding a name here is enough to give that table both scope columns and its three triggers at the
// next create(). The names are joined into SQL without quotes, so each must be a plain identifier.
// The list is built once, on the first call, and shared by reference afterwards.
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

// With replace false a stored value wins over the one given, which suits defaults; with replace
// true the given value wins. Both forms act through a uniqueness conflict, so they rely on key
// being unique in settings.
void EnterpriseIntelligenceSchema::_setting(
    SQLite::Database &db, const QString &key, const QString &value, bool replace)
{
    sql::exec(db,
        replace ? QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)")
                : QStringLiteral("INSERT OR IGNORE INTO settings(key, value) VALUES (?, ?)"),
        { key, value });
}

// Expects the settings table to exist already, since defaults are written to it and the scope is
// read from it. Each step tests for what is there before it adds anything, which is what makes a
// second run possible. No transaction is opened here, so whether a failure half way undoes the
// earlier steps depends on the caller.
void EnterpriseIntelligenceSchema::create(SQLite::Database &db)
{
    sql::execScript(db, QString::fromUtf8(organisationSql));
    // The salt of a user's PIN hash.
    DatabaseService::_addColumnIfMissing(db, QStringLiteral("enterprise_users"), QStringLiteral("pin_salt"),
        QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    // The CREATE TABLE text has this column too; the call is for a file whose table was made
    // without it, which IF NOT EXISTS leaves alone. SQLite accepts a new NOT NULL column only with
    // a default that is not NULL, so existing templates get day 1.
    DatabaseService::_addColumnIfMissing(db, QStringLiteral("recurring_document_templates"),
        QStringLiteral("anchor_day"),
        QStringLiteral("INTEGER NOT NULL DEFAULT 1 CHECK(anchor_day BETWEEN 1 AND 31)"));
    // Runs after the first script because its index and its foreign key both name the templates
    // table made there.
    sql::execScript(db, QString::fromUtf8(recurringSql));

    // Must precede the purchases step, whose update reads payment_terms_days. Suppliers already
    // stored receive the default of 30 days.
    if (sql::tableExists(db, QStringLiteral("suppliers")))
        DatabaseService::_addColumnIfMissing(db, QStringLiteral("suppliers"),
            QStringLiteral("payment_terms_days"),
            QStringLiteral("INTEGER NOT NULL DEFAULT 30 CHECK(payment_terms_days >= 0)"));
    if (sql::tableExists(db, QStringLiteral("purchases"))) {
        // Left nullable, without a default, because the right value differs per row; the update
        // that follows works it out.
        DatabaseService::_addColumnIfMissing(
            db, QStringLiteral("purchases"), QStringLiteral("due_date"), QStringLiteral("TEXT"));
        // Fills only rows without a due date, so dates already set survive later runs. A purchase
        // dated 1 March from a supplier with 45 days gets 15 April. If the supplier is not found,
        // the subquery gives NULL and COALESCE falls back to 30 days, making it 31 March. A date
        // SQLite cannot read yields NULL, so that row is tried again at the next run.
        sql::exec(db, QStringLiteral(R"SQL(
UPDATE purchases SET due_date = datetime(date, '+' || COALESCE(
    (SELECT s.payment_terms_days FROM suppliers s WHERE s.id = purchases.supplier_id), 30) || ' days')
WHERE due_date IS NULL OR TRIM(due_date) = ''
)SQL"));
    }

    // Tables of subsystems that a file may not have yet are left to the next run.
    for (const QString &table : scopedTables()) {
        if (!sql::tableExists(db, table))
            continue;
        // The default of 1 places rows already stored in the seeded company 1 and branch 1. The
        // same default matters for new rows: the stamp trigger recognises an insert that named no
        // scope by exactly this 1/1 pair.
        DatabaseService::_addColumnIfMissing(
            db, table, QStringLiteral("company_id"), QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
        DatabaseService::_addColumnIfMissing(
            db, table, QStringLiteral("branch_id"), QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
    }
    // Handled apart from scopedTables() because that list also brings the triggers: the sequences
    // get the scope columns but no guard and no stamp, so code writing them has to set company and
    // branch itself.
    if (sql::tableExists(db, QStringLiteral("document_sequences"))) {
        DatabaseService::_addColumnIfMissing(db, QStringLiteral("document_sequences"),
            QStringLiteral("company_id"), QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
        DatabaseService::_addColumnIfMissing(db, QStringLiteral("document_sequences"),
            QStringLiteral("branch_id"), QStringLiteral("INTEGER NOT NULL DEFAULT 1"));
        DatabaseService::_addColumnIfMissing(db, QStringLiteral("document_sequences"),
            QStringLiteral("fiscal_year"), QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    }

    // Seeds are inserted only where missing, so an existing file keeps its rows and its
    // AUTOINCREMENT counters.
    const QString now = core::nowIsoUtc();
    // Tests the id and the code, since a clash on either would break the primary key or the UNIQUE
    // code and stop the whole run.
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO enterprise_companies(id, code, legal_name, trading_name, "
            "base_currency, country_code, is_active, created_at) "
            "SELECT 1, 'ZELTO', 'ZELTO Zuzozuva', 'ZELTO Zuzozuva', 'IQD', 'IQ', 1, ? "
            "WHERE NOT EXISTS (SELECT 1 FROM enterprise_companies WHERE id = 1 OR code = 'ZELTO')"),
        { now });
    // Comes after the company because it hangs on company 1. If the company's code is already held
    // by another id, say 3, no company 1 is inserted, and the first EXISTS then skips this branch
    // instead of leaving it without a parent.
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO enterprise_branches(id, company_id, code, name, is_head_office, "
            "is_active, created_at) SELECT 1, 1, 'HQ', 'Head Office', 1, 1, ? "
            "WHERE EXISTS (SELECT 1 FROM enterprise_companies WHERE id = 1) AND NOT EXISTS "
            "(SELECT 1 FROM enterprise_branches WHERE id = 1 OR (company_id = 1 AND code = 'HQ'))"),
        { now });
    // Gets the same timestamp as the company and branch, so all seeds of one run share one
    // created_at.
    _seedRoles(db, now);
    // Passing false keeps the scope the user last activated; true would throw every run back to
    // company 1.
    _setting(db, QStringLiteral("enterprise_active_company_id"), QStringLiteral("1"), false);
    _setting(db, QStringLiteral("enterprise_active_branch_id"), QStringLiteral("1"), false);
    // A file that already holds '1' keeps it, and the scope triggers then stay inactive until
    // something sets the value back.
    _setting(db, QStringLiteral("enterprise_restore_mode"), QStringLiteral("0"), false);
    // Written once, like the other migration markers: rewriting it at every run would make an
    // unchanged file, a restored one and the sync outbox differ.
    _setting(db, QStringLiteral("phase15_recurring_documents_v54"), now, false);

    // The triggers name company_id and branch_id, so they are built after the columns were added.
    // The scope check comes last because it needs the seeded company and branch: on a fresh file
    // it then finds the pair 1/1 and changes nothing.
    _createScopeGuards(db);
    validateActiveScope(db);
}

// Fills gaps and takes nothing away. A permission removed by hand from one of these roles returns
// at the next run, while extra permissions stay. A role already stored under the same code keeps
// its own name and is_system flag but still receives the listed permissions.
void EnterpriseIntelligenceSchema::_seedRoles(SQLite::Database &db, const QString &createdAt)
{
    for (const SystemRole &role : systemRoles) {
        const QString code = QString::fromLatin1(role.code);
        // Upper-cases the first letter only: "owner" splits into "o" and "wner" and becomes
        // "Owner".
        const QString name = code.left(1).toUpper() + code.mid(1);
        sql::exec(db,
            QStringLiteral("INSERT INTO enterprise_roles(code, name, is_system, created_at) "
                           "SELECT ?, ?, 1, ? WHERE NOT EXISTS "
                           "(SELECT 1 FROM enterprise_roles WHERE code = ?)"),
            { code, name, createdAt, code });
        // Looked up by code, not taken from the last insert id, because an existing role inserted
        // nothing and that id would belong to some earlier row.
        const QVariant roleId = sql::scalar(db,
            QStringLiteral("SELECT id FROM enterprise_roles WHERE code = ? ORDER BY id LIMIT 1"),
            { code });
        for (const char *permission : role.permissions) {
            const QString text = QString::fromLatin1(permission);
            // The pair is bound twice, once as the values to insert and once for the NOT EXISTS
            // test, so the order of the four parameters matters.
            sql::exec(db,
                QStringLiteral("INSERT INTO enterprise_role_permissions(role_id, permission_code) "
                               "SELECT ?, ? WHERE NOT EXISTS (SELECT 1 FROM "
                               "enterprise_role_permissions WHERE role_id = ? AND permission_code = ?)"),
                { roleId, text, roleId, text });
        }
    }
}

// An insert passes two of the three triggers directly. The guard first checks the scope the row
// came with, then the stamp moves a 1/1 row to the active scope. That move is itself an update of
// the scope columns, so it fires the update guard, and an active branch that has since been
// switched off aborts the insert. The stamp goes by values alone: an explicit 1/1 is treated like
// the default. With company 2 and branch 5 active, a row inserted without scope ends as 2/5, while
// one inserted as 2/6 stays there if branch 6 is active.
void EnterpriseIntelligenceSchema::_createScopeGuards(SQLite::Database &db)
{
    // ABORT undoes the statement that fired the trigger but leaves the surrounding transaction
    // open, so the caller decides whether to roll back. Callers see this text as the error
    // message, so it is part of the interface.
    const QString refuse
        = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'INVALID_ENTERPRISE_SCOPE'); END");
    // Part of all three conditions, so in restore mode rows keep the scope they carry and may
    // arrive before their branch does.
    const QString restoreOff = QString::fromLatin1(restoreModeOff);
    for (const QString &table : scopedTables()) {
        // A table without the column is skipped, because its triggers would refer to a
        // NEW.branch_id that does not exist.
        if (!sql::columnExists(db, table, QStringLiteral("branch_id")))
            continue;
        const QString prefix = QStringLiteral("enterprise_scope_") + table;
        replaceTrigger(db, prefix + QStringLiteral("_guard"),
            QStringLiteral("BEFORE INSERT ON ") + table + QStringLiteral(" FOR EACH ROW WHEN ")
                + restoreOff + QStringLiteral(" AND ") + noActiveBranch() + refuse);
        // Fires only when a statement sets one of these two columns. Other edits pass, so an
        // invoice of a branch that was closed later can still be marked as paid, but cannot be
        // moved to an inactive branch.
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

// Joins the branch through its company, so two ids that exist but do not belong together also
// count as invalid. With company 2 and branch 1 stored, and branch 1 belonging to company 1, no
// row is found and the scope goes back to 1/1.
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
    // Needs replace true: the key normally exists by now, and the ignoring form would keep the bad
    // value. Both settings are rewritten even if only one was wrong, because they are valid only
    // as a pair.
    _setting(db, QStringLiteral("enterprise_active_company_id"), QStringLiteral("1"), true);
    _setting(db, QStringLiteral("enterprise_active_branch_id"), QStringLiteral("1"), true);
}
