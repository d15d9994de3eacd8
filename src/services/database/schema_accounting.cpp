/*
 * Builds the accounting part of the database and brings older files up to the same shape. It
 * creates tables and indexes, seeds the chart of accounts, adds columns that older tables lack,
 * fills them for existing rows, and then installs triggers that refuse bad values and writes into
 * locked periods. The steps can be repeated on a file that already has them. Order matters: the
 * journal tables have to exist before _createAccountingIntegrityTables alters and guards them, and
 * so do the sales, product and payment tables it touches.
 */
#include "services/database/database_service.h"

#include "services/database/ledger_totals.h"
#include "services/database/wallet_totals.h"
#include "services/database/sql.h"

// Chart of accounts, journals, integrity runs, period locks, closes, cash counts, inventory
// adjustments, document sequences and the guard triggers the database enforces on them.

namespace {

// One seed row of the chart. The pointers refer to string literals, which live as long as the
// program, so nothing here needs freeing.
struct ChartAccount
{
    const char *code;
    const char *name;
    const char *type;
    const char *normalSide;
};

// The contra accounts carry the side opposite to the group they reduce: 1310 lowers assets and is
// credit, 4100 lowers revenue and is debit. Journal lines refer to accounts by these codes, so a
// code in use cannot simply be changed.
const ChartAccount systemAccounts[] = {
    { "1000", "Cash, Bank & Wallets", "asset", "debit" },
    { "1100", "Zuzozuva Receivable", "asset", "debit" },
    { "1200", "Inventory", "asset", "debit" },
    { "1250", "Recoverable Purchase Tax", "asset", "debit" },
    { "1300", "Property, Plant & Equipment", "asset", "debit" },
    { "1310", "Accumulated Depreciation", "contra_asset", "credit" },
    { "1400", "Employee Advances", "asset", "debit" },
    { "2000", "Zuzozuva Payable", "liability", "credit" },
    { "2050", "Customer Credits / Refunds Payable", "liability", "credit" },
    { "2100", "Sales Tax Payable", "liability", "credit" },
    { "2150", "Payroll Payable", "liability", "credit" },
    { "2160", "Payroll Withholdings Payable", "liability", "credit" },
    { "3000", "Owner Equity", "equity", "credit" },
    { "3100", "Opening Balance Equity", "equity", "credit" },
    { "3200", "Retained Earnings", "equity", "credit" },
    { "4000", "Sales Revenue", "revenue", "credit" },
    { "4100", "Sales Returns & Allowances", "contra_revenue", "debit" },
    { "4900", "Other Income", "revenue", "credit" },
    { "4905", "Gain on Asset Disposal", "revenue", "credit" },
    { "5000", "Cost of Goods Sold", "expense", "debit" },
    { "6000", "Operating Expenses", "expense", "debit" },
    { "6100", "Other / Wallet Expenses", "expense", "debit" },
    { "6110", "Loss on Asset Disposal", "expense", "debit" },
    { "6200", "Salaries & Wages", "expense", "debit" },
    { "6210", "Employer Payroll Costs", "expense", "debit" },
    { "6300", "Depreciation Expense", "expense", "debit" },
    { "6310", "Fixed Asset Maintenance", "expense", "debit" },
};

// Money documents whose dated rows a locked period protects.
const char *const periodLockedTables[] = {
    "invoices",
    "purchases",
    "expenses",
    "payments",
    "supplier_payments",
    "supplier_returns",
    "credit_notes",
    "wallet_transactions",
    "inventory_adjustments",
};

// The definition is what follows the column name in ALTER TABLE. SQLite refuses to add a NOT NULL
// column without a default that is not null, so each such entry must bring one.
struct AddedColumn
{
    const char *table;
    const char *column;
    const char *definition;
};

void run(SQLite::Database &db, const char *script)
{
    sql::execScript(db, QString::fromUtf8(script));
}

// The table has to exist already. Columns are handled in the order listed, and a new column gives
// existing rows its default, or null when it has none.
void addColumns(SQLite::Database &db, std::initializer_list<AddedColumn> columns)
{
    for (const AddedColumn &column : columns)
        DatabaseService::_addColumnIfMissing(db, QString::fromLatin1(column.table),
            QString::fromLatin1(column.column), QString::fromLatin1(column.definition));
}

// Dropping first lets a changed condition reach files that already hold a trigger of this name;
// CREATE TRIGGER IF NOT EXISTS would leave the old one standing. Name and body are joined into the
// SQL as they are, so both must come from code, not from data.
void replaceTrigger(SQLite::Database &db, const QString &name, const QString &body)
{
    sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    sql::exec(db, QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') + body);
}

// True when a locked period covers the day of the given row reference ("NEW" or "OLD").
QString lockedDayCondition(const QString &row)
{
    // Only the first ten characters, the day, are compared. A sale at 18:20 on the last day of a
    // period is thus inside it, whereas the full text would sort after end_date and escape the
    // lock. Text comparison works because year, month and day stand in that order with fixed
    // widths.
    return QStringLiteral("EXISTS (SELECT 1 FROM accounting_period_locks l WHERE l.is_locked = 1 "
                          "AND substr(%1.date, 1, 10) BETWEEN l.start_date AND l.end_date)")
        .arg(row);
}

// Gives one table its three guards, for example period_lock_expenses_insert, _update and _delete.
// The table must have a date column. An insert has only a NEW row and a delete only an OLD one, so
// each of these tests the single row it has.
void createPeriodLockTriggers(SQLite::Database &db, const QString &table)
{
    // RAISE(ABORT) undoes the statement and hands this text to the caller as the error, so code
    // that recognises the error depends on its exact wording.
    const QString abort
        = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'ACCOUNTING_PERIOD_LOCKED'); END");
    const QString prefix = QStringLiteral("period_lock_") + table + QLatin1Char('_');
    replaceTrigger(db, prefix + QStringLiteral("insert"),
        QStringLiteral("BEFORE INSERT ON ") + table + QStringLiteral(" FOR EACH ROW WHEN ")
            + lockedDayCondition(QStringLiteral("NEW")) + abort);
    // An update is judged on both days: a row may neither enter nor leave, nor change inside, a
    // locked period.
    replaceTrigger(db, prefix + QStringLiteral("update"),
        QStringLiteral("BEFORE UPDATE ON ") + table + QStringLiteral(" FOR EACH ROW WHEN ")
            + lockedDayCondition(QStringLiteral("NEW")) + QStringLiteral(" OR ")
            + lockedDayCondition(QStringLiteral("OLD")) + abort);
    replaceTrigger(db, prefix + QStringLiteral("delete"),
        QStringLiteral("BEFORE DELETE ON ") + table + QStringLiteral(" FOR EACH ROW WHEN ")
            + lockedDayCondition(QStringLiteral("OLD")) + abort);
}

} // namespace

// Creates the journal with its lines and the accounts they refer to. CREATE TABLE IF NOT EXISTS
// leaves an existing table exactly as it is, so a column added to this script also needs an
// addColumns entry to reach older files.
void DatabaseService::_createAccountingTables(SQLite::Database &db)
{
    // Deleting a journal removes its lines through the cascade, but SQLite does this only while
    // foreign keys are enforced on the connection. Amounts are held twice, as real numbers and as
    // whole minor units, with the number of decimals beside them.
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS accounting_vizivoro (
  code TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  account_type TEXT NOT NULL,
  normal_side TEXT NOT NULL,
  is_system INTEGER NOT NULL DEFAULT 1,
  is_active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS accounting_journal (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entry_no TEXT NOT NULL UNIQUE,
  entry_date TEXT NOT NULL,
  source_type TEXT NOT NULL DEFAULT '',
  source_id INTEGER,
  source_no TEXT NOT NULL DEFAULT '',
  memo TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1,
  generated_by TEXT NOT NULL DEFAULT 'system',
  created_by TEXT NOT NULL DEFAULT '',
  reversed_journal_id INTEGER,
  is_reversed INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS accounting_journal_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  journal_id INTEGER NOT NULL REFERENCES accounting_journal(id) ON DELETE CASCADE,
  account_code TEXT NOT NULL REFERENCES accounting_vizivoro(code),
  debit REAL NOT NULL DEFAULT 0,
  credit REAL NOT NULL DEFAULT 0,
  debit_minor INTEGER NOT NULL DEFAULT 0,
  credit_minor INTEGER NOT NULL DEFAULT 0,
  minor_unit INTEGER NOT NULL DEFAULT 0 CHECK(minor_unit BETWEEN 0 AND 4)
);
)SQL");
    // The stored order of a system journal among those of its date (rule rank and source id),
    // written alike by the full rebuild and the incremental posting; journal lines are found by
    // their journal when a journal is re-posted. The journals are found by position through the
    // date index; an index of the positions, which files of earlier builds carry, only cost
    // every rebuild its build and pages.
    addColumns(db, { { "accounting_journal", "posting_key", "TEXT NOT NULL DEFAULT ''" } });
    // SQLite does not index a referencing column by itself, so without the second statement the
    // cascade from a deleted journal would also have to scan all lines.
    run(db, R"SQL(
DROP INDEX IF EXISTS idx_accounting_journal_posting;
CREATE INDEX IF NOT EXISTS idx_accounting_lines_journal ON accounting_journal_lines(journal_id);
)SQL");
    ledger_totals::create(db);
    wallet_totals::create(db);
    for (const ChartAccount &account : systemAccounts) {
        // An account code already present is left untouched, so changing a name or side in the
        // list above affects only files that do not have that code yet.
        sql::exec(db,
            QStringLiteral(
                "INSERT OR IGNORE INTO accounting_vizivoro(code, name, account_type, normal_side, "
                "is_system, is_active) VALUES (?, ?, ?, ?, 1, 1)"),
            { QString::fromLatin1(account.code), QString::fromLatin1(account.name),
                QString::fromLatin1(account.type), QString::fromLatin1(account.normalSide) });
    }
}

// Holds the outcome of each integrity run. Period locks, daily closes and yearly closes refer to
// these rows by id, so a run that a close rests on should stay. Both indexes put the latest check
// first, and the first one breaks ties by id.
void DatabaseService::_createPhaseTwelveIntegrityTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS accounting_integrity_runs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  checked_at TEXT NOT NULL,
  status TEXT NOT NULL CHECK(status IN ('passed','failed')),
  issue_count INTEGER NOT NULL DEFAULT 0 CHECK(issue_count >= 0),
  issues_json TEXT NOT NULL DEFAULT '[]',
  base_currency TEXT NOT NULL,
  minor_unit INTEGER NOT NULL CHECK(minor_unit BETWEEN 0 AND 4),
  stock_value_minor INTEGER NOT NULL DEFAULT 0,
  ledger_inventory_minor INTEGER NOT NULL DEFAULT 0,
  foreign_key_violations INTEGER NOT NULL DEFAULT 0 CHECK(foreign_key_violations >= 0),
  ledger_was_dirty INTEGER NOT NULL DEFAULT 0 CHECK(ledger_was_dirty IN (0,1)),
  actor TEXT NOT NULL DEFAULT 'system'
);
CREATE INDEX IF NOT EXISTS idx_accounting_integrity_runs_checked
  ON accounting_integrity_runs(checked_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS idx_accounting_integrity_runs_status
  ON accounting_integrity_runs(status, checked_at DESC);
)SQL");
}

// Runs in a fixed order: columns first, then the updates that fill them, then the triggers that
// judge later writes. Moving an update ahead of its column would fail on an older file.
void DatabaseService::_createAccountingIntegrityTables(SQLite::Database &db)
{
    addColumns(db,
        {
            { "customers", "credit_limit", "REAL NOT NULL DEFAULT 0" },
            { "customers", "payment_terms_days", "INTEGER NOT NULL DEFAULT 30" },
            { "customers", "is_active", "INTEGER NOT NULL DEFAULT 1" },
            { "invoices", "due_date", "TEXT" },
        });
    // Only blank due dates are filled, so dates set from a customer's terms are kept and a
    // repeated run finds nothing new to do. The 30 days equal the default of payment_terms_days
    // above.
    sql::exec(db,
        QStringLiteral("UPDATE invoices SET due_date = datetime(date, '+30 days') "
                       "WHERE due_date IS NULL OR TRIM(due_date) = ''"));
    addColumns(db, { { "products", "is_active", "INTEGER NOT NULL DEFAULT 1" } });

    // The product's name is stored with the adjustment and the product id carries no foreign key,
    // so the entry stays readable after the product is renamed or removed.
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS inventory_adjustments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  reference_no TEXT NOT NULL UNIQUE,
  product_id INTEGER NOT NULL,
  product_name TEXT NOT NULL,
  quantity_before REAL NOT NULL DEFAULT 0,
  quantity_after REAL NOT NULL DEFAULT 0,
  unit_cost_before REAL NOT NULL DEFAULT 0,
  unit_cost_after REAL NOT NULL DEFAULT 0,
  value_delta REAL NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  actor TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_inventory_adjustment_product_date ON inventory_adjustments(product_id, date);
)SQL");

    // The journal columns repeat the script of _createAccountingTables for files whose table is
    // older. The zero default of cost_snapshot_locked marks existing invoice lines as not yet
    // settled, which is what the update further down looks for; new sales write 1 themselves.
    addColumns(db,
        {
            { "accounting_journal", "created_by", "TEXT NOT NULL DEFAULT ''" },
            { "accounting_journal", "reversed_journal_id", "INTEGER" },
            { "accounting_journal", "is_reversed", "INTEGER NOT NULL DEFAULT 0" },
            { "invoice_items", "cost_snapshot_locked", "INTEGER NOT NULL DEFAULT 0" },
        });

    // The unique indexes on the yearly and daily closes cover only rows with status 'closed'. A
    // day can therefore be closed, reopened and closed again, with the reopened row kept as
    // history, but it cannot have two closes in force at once. The check on start_date and
    // end_date compares text, so both need the same year-month-day form.
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS document_sequences (
  document_type TEXT PRIMARY KEY,
  prefix TEXT NOT NULL,
  next_value INTEGER NOT NULL DEFAULT 1 CHECK(next_value > 0),
  padding INTEGER NOT NULL DEFAULT 6 CHECK(padding BETWEEN 3 AND 12),
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS accounting_period_locks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  period_name TEXT NOT NULL,
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  is_locked INTEGER NOT NULL DEFAULT 1 CHECK(is_locked IN (0, 1)),
  locked_by TEXT NOT NULL DEFAULT '',
  locked_at TEXT NOT NULL,
  reopened_by TEXT NOT NULL DEFAULT '',
  reopened_at TEXT,
  reopened_reason TEXT NOT NULL DEFAULT '',
  integrity_run_id INTEGER REFERENCES accounting_integrity_runs(id),
  note TEXT NOT NULL DEFAULT '',
  CHECK(start_date <= end_date)
);
CREATE TABLE IF NOT EXISTS fiscal_year_closes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL DEFAULT 1,
  branch_id INTEGER NOT NULL DEFAULT 1,
  fiscal_year INTEGER NOT NULL CHECK(fiscal_year BETWEEN 1900 AND 2200),
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  closing_journal_id INTEGER NOT NULL REFERENCES accounting_journal(id),
  period_lock_id INTEGER NOT NULL REFERENCES accounting_period_locks(id),
  integrity_run_id INTEGER NOT NULL REFERENCES accounting_integrity_runs(id),
  net_profit_minor INTEGER NOT NULL DEFAULT 0,
  minor_unit INTEGER NOT NULL DEFAULT 0 CHECK(minor_unit BETWEEN 0 AND 4),
  status TEXT NOT NULL DEFAULT 'closed' CHECK(status IN ('closed','reopened')),
  closed_by TEXT NOT NULL,
  closed_at TEXT NOT NULL,
  close_note TEXT NOT NULL DEFAULT '',
  reopened_by TEXT NOT NULL DEFAULT '',
  reopened_at TEXT,
  reopen_reason TEXT NOT NULL DEFAULT '',
  reversal_journal_id INTEGER REFERENCES accounting_journal(id)
);
CREATE INDEX IF NOT EXISTS idx_fiscal_year_close_status
  ON fiscal_year_closes(company_id, branch_id, status, fiscal_year DESC);
CREATE UNIQUE INDEX IF NOT EXISTS idx_fiscal_year_one_active_close
  ON fiscal_year_closes(company_id, branch_id, fiscal_year) WHERE status = 'closed';
CREATE TABLE IF NOT EXISTS daily_financial_closes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL DEFAULT 1,
  branch_id INTEGER NOT NULL DEFAULT 1,
  business_date TEXT NOT NULL,
  period_lock_id INTEGER NOT NULL REFERENCES accounting_period_locks(id),
  integrity_run_id INTEGER NOT NULL REFERENCES accounting_integrity_runs(id),
  base_currency TEXT NOT NULL,
  minor_unit INTEGER NOT NULL CHECK(minor_unit BETWEEN 0 AND 4),
  sales_minor INTEGER NOT NULL DEFAULT 0,
  purchases_minor INTEGER NOT NULL DEFAULT 0,
  expenses_minor INTEGER NOT NULL DEFAULT 0,
  cash_in_minor INTEGER NOT NULL DEFAULT 0,
  cash_out_minor INTEGER NOT NULL DEFAULT 0,
  book_cash_minor INTEGER NOT NULL DEFAULT 0,
  declared_cash_minor INTEGER NOT NULL DEFAULT 0,
  cash_difference_minor INTEGER NOT NULL DEFAULT 0,
  receivables_minor INTEGER NOT NULL DEFAULT 0,
  payables_minor INTEGER NOT NULL DEFAULT 0,
  net_profit_minor INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'closed' CHECK(status IN ('closed','reopened')),
  closed_by TEXT NOT NULL,
  closed_at TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  reopened_by TEXT NOT NULL DEFAULT '',
  reopened_at TEXT,
  reopen_reason TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_daily_financial_close_active
  ON daily_financial_closes(company_id, branch_id, business_date) WHERE status = 'closed';
CREATE INDEX IF NOT EXISTS idx_daily_financial_close_history
  ON daily_financial_closes(company_id, branch_id, business_date DESC, id DESC);
CREATE TABLE IF NOT EXISTS cashbox_reconciliations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  wallet_id INTEGER NOT NULL REFERENCES wallets(id),
  reconciliation_no TEXT NOT NULL UNIQUE,
  business_date TEXT NOT NULL,
  currency TEXT NOT NULL,
  minor_unit INTEGER NOT NULL CHECK(minor_unit BETWEEN 0 AND 4),
  book_balance_minor INTEGER NOT NULL,
  counted_balance_minor INTEGER NOT NULL,
  variance_minor INTEGER NOT NULL,
  adjustment_transaction_id INTEGER REFERENCES wallet_transactions(id),
  status TEXT NOT NULL DEFAULT 'posted' CHECK(status = 'posted'),
  actor TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_cashbox_reconciliation_wallet_date
  ON cashbox_reconciliations(wallet_id, business_date DESC, id DESC);
)SQL");

    addColumns(db,
        {
            { "accounting_period_locks", "reopened_reason", "TEXT NOT NULL DEFAULT ''" },
            { "accounting_period_locks", "integrity_run_id", "INTEGER" },
        });
    // The lock triggers search by these columns on each guarded write: is_locked by equality
    // first, then the range of days, which is why they stand in this order.
    run(db,
        "CREATE INDEX IF NOT EXISTS idx_accounting_period_lock_dates "
        "ON accounting_period_locks(is_locked, start_date, end_date);");

    // Lines written before snapshots were kept take the product's present cost once.
    _dropPeriodLockLineGuards(db);
    // A snapshot above zero is kept and only locked: 9 stays 9 even if the product now costs 12. A
    // snapshot of 0 takes the 12, or stays 0 when the product is gone. Setting the flag means the
    // next run skips the line, so later cost changes do not reach it.
    sql::exec(db, QStringLiteral(R"SQL(
UPDATE invoice_items SET
  cost_snapshot = CASE WHEN cost_snapshot > 0 THEN cost_snapshot
                       ELSE COALESCE((SELECT p.cost_price FROM products p WHERE p.id = invoice_items.product_id), 0) END,
  cost_snapshot_locked = 1
WHERE cost_snapshot_locked = 0
)SQL"));

    // Stock may fall below zero by the same 0.0001 that the sale check allows. Selling 5.00005 out
    // of 5 leaves -0.00005, which passes both; a stricter limit here would abort sales already
    // accepted there.
    const QString productValueBad = QStringLiteral("NEW.stock < -0.0001 OR NEW.cost_price < 0");
    const QString productAbort
        = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'INVALID_INVENTORY_VALUE'); END");
    replaceTrigger(db, QStringLiteral("product_value_guard_insert"),
        QStringLiteral("BEFORE INSERT ON products FOR EACH ROW WHEN ") + productValueBad
            + productAbort);
    // Fires only when stock or cost_price is among the columns set, so renaming a product does not
    // run the check.
    replaceTrigger(db, QStringLiteral("product_value_guard_update"),
        QStringLiteral("BEFORE UPDATE OF stock, cost_price ON products FOR EACH ROW WHEN ")
            + productValueBad + productAbort);

    // A journal line must be either a debit or a credit. 100 and 0 passes; 0 and 0, 100 and 100,
    // or a negative amount on either side is refused. Only the real amounts are judged, not the
    // minor units, and whether a journal balances is not tested here.
    const QString lineBad = QStringLiteral("NEW.debit < 0 OR NEW.credit < 0 OR (NEW.debit > 0 AND "
                                           "NEW.credit > 0) OR (NEW.debit = 0 AND NEW.credit = 0)");
    const QString lineAbort
        = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'INVALID_ACCOUNTING_LINE'); END");
    replaceTrigger(db, QStringLiteral("accounting_line_guard_insert"),
        QStringLiteral("BEFORE INSERT ON accounting_journal_lines FOR EACH ROW WHEN ") + lineBad
            + lineAbort);
    // Without a column list this runs on every update of a line, even one that leaves the amounts
    // alone.
    replaceTrigger(db, QStringLiteral("accounting_line_guard_update"),
        QStringLiteral("BEFORE UPDATE ON accounting_journal_lines FOR EACH ROW WHEN ") + lineBad
            + lineAbort);

    // Nine tables with three triggers each make 27. The loop has to follow the script above,
    // because inventory_adjustments, one of the nine, is created there. A new dated money table is
    // protected only once it is added to the list.
    for (const char *table : periodLockedTables)
        createPeriodLockTriggers(db, QString::fromLatin1(table));
    // Puts the line guards back as the last step; they were dropped before the snapshot update, so
    // that update must stay between the two calls.
    _createPeriodLockLineGuards(db);
}
