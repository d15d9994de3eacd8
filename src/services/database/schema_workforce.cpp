/*
 * Builds the workforce and fixed-asset tables and installs triggers that make SQLite itself
 * enforce their status rules. One method assembles the triggers as pairs of name and definition;
 * the create method makes each one again after the tables exist, and the drop method removes the
 * same names, so the two cannot drift apart. Helpers in the unnamed namespace supply the SQL
 * fragments: a change test, an abort statement and a leave overlap test. The slip amount guard and
 * the slip line insert and update guards read the setting sync_capture_suspended, and are looser
 * while it is '1'.
 */
#include "services/database/database_service.h"
#include "services/database/guard_support.h"

#include "services/database/sql.h"

// Employees, payroll, leave and fixed assets, with the guards that freeze decided records.

namespace {

// Each statement is IF NOT EXISTS, so the script can run repeatedly, but a column or CHECK edited
// here does not reach a table that already exists. The CHECKs compare dates as text, which orders
// them properly only in zero-padded ISO form: '2024-09-30' sorts before '2024-10-01', '2024-9-30'
// after it. Amounts are REAL, so several limits allow 0.0001 for rounding: an asset costing 1200
// with residual value 200 may accumulate up to 1000.0001. Partial unique indexes permit one active
// assignment per asset and one repayment per advance and slip, while repayments without a slip are
// not limited.
const char *const workforceTablesSql = R"SQL(
CREATE TABLE IF NOT EXISTS hr_departments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  department_code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  cost_center TEXT NOT NULL DEFAULT '',
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS hr_employees (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  employee_no TEXT NOT NULL UNIQUE,
  department_id INTEGER REFERENCES hr_departments(id) ON DELETE SET NULL,
  full_name TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  job_title TEXT NOT NULL DEFAULT '',
  employment_type TEXT NOT NULL DEFAULT 'full_time' CHECK (employment_type IN ('full_time', 'part_time', 'contract', 'temporary')),
  hire_date TEXT NOT NULL,
  termination_date TEXT,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'suspended', 'terminated')),
  base_salary REAL NOT NULL DEFAULT 0 CHECK (base_salary >= 0),
  standard_daily_hours REAL NOT NULL DEFAULT 8 CHECK (standard_daily_hours > 0),
  overtime_multiplier REAL NOT NULL DEFAULT 1.5 CHECK (overtime_multiplier >= 1),
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK (exchange_rate > 0),
  bank_account TEXT NOT NULL DEFAULT '',
  emergency_contact TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  CHECK (termination_date IS NULL OR termination_date >= hire_date)
);
CREATE TABLE IF NOT EXISTS hr_attendance (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  employee_id INTEGER NOT NULL REFERENCES hr_employees(id) ON DELETE CASCADE,
  attendance_date TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'present' CHECK (status IN ('present', 'absent', 'paid_leave', 'unpaid_leave', 'holiday', 'day_off')),
  check_in TEXT,
  check_out TEXT,
  regular_hours REAL NOT NULL DEFAULT 0 CHECK (regular_hours >= 0),
  overtime_hours REAL NOT NULL DEFAULT 0 CHECK (overtime_hours >= 0),
  note TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (employee_id, attendance_date)
);
CREATE TABLE IF NOT EXISTS hr_leave_requests (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  leave_no TEXT NOT NULL UNIQUE,
  employee_id INTEGER NOT NULL REFERENCES hr_employees(id) ON DELETE CASCADE,
  leave_type TEXT NOT NULL DEFAULT 'annual' CHECK (leave_type IN ('annual', 'sick', 'unpaid', 'maternity', 'bereavement', 'other')),
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  days REAL NOT NULL CHECK (days > 0),
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('draft', 'pending', 'approved', 'rejected', 'cancelled')),
  reason TEXT NOT NULL DEFAULT '',
  decision_note TEXT NOT NULL DEFAULT '',
  requested_at TEXT NOT NULL,
  decided_at TEXT,
  decided_by TEXT NOT NULL DEFAULT '',
  CHECK (start_date <= end_date)
);
CREATE TABLE IF NOT EXISTS payroll_components (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  component_code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  component_type TEXT NOT NULL CHECK (component_type IN ('allowance', 'deduction', 'employer_cost')),
  calculation_type TEXT NOT NULL DEFAULT 'fixed' CHECK (calculation_type IN ('fixed', 'percent_base')),
  default_value REAL NOT NULL DEFAULT 0 CHECK (default_value >= 0),
  is_taxable INTEGER NOT NULL DEFAULT 0 CHECK (is_taxable IN (0, 1)),
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS employee_payroll_components (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  employee_id INTEGER NOT NULL REFERENCES hr_employees(id) ON DELETE CASCADE,
  component_id INTEGER NOT NULL REFERENCES payroll_components(id),
  value REAL NOT NULL DEFAULT 0 CHECK (value >= 0),
  effective_from TEXT NOT NULL,
  effective_to TEXT,
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  note TEXT NOT NULL DEFAULT '',
  CHECK (effective_to IS NULL OR effective_to >= effective_from),
  UNIQUE (employee_id, component_id, effective_from)
);
CREATE TABLE IF NOT EXISTS employee_advances (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  advance_no TEXT NOT NULL UNIQUE,
  employee_id INTEGER NOT NULL REFERENCES hr_employees(id),
  request_date TEXT NOT NULL,
  amount REAL NOT NULL CHECK (amount > 0),
  repaid_amount REAL NOT NULL DEFAULT 0 CHECK (repaid_amount >= 0),
  balance REAL NOT NULL CHECK (balance >= -0.0001),
  installment_amount REAL NOT NULL DEFAULT 0 CHECK (installment_amount >= 0),
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'approved', 'disbursed', 'settled', 'cancelled')),
  wallet_id INTEGER REFERENCES wallets(id),
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK (exchange_rate > 0),
  reason TEXT NOT NULL DEFAULT '',
  approved_by TEXT NOT NULL DEFAULT '',
  approved_at TEXT,
  disbursed_at TEXT,
  created_at TEXT NOT NULL,
  CHECK (repaid_amount <= amount + 0.0001),
  CHECK (balance <= amount + 0.0001)
);
CREATE TABLE IF NOT EXISTS payroll_periods (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  period_no TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL,
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  pay_date TEXT,
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'calculated', 'approved', 'posted', 'paid', 'voided')),
  gross_total REAL NOT NULL DEFAULT 0,
  deduction_total REAL NOT NULL DEFAULT 0,
  employer_cost_total REAL NOT NULL DEFAULT 0,
  net_total REAL NOT NULL DEFAULT 0,
  paid_total REAL NOT NULL DEFAULT 0,
  created_by TEXT NOT NULL DEFAULT '',
  approved_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  calculated_at TEXT,
  approved_at TEXT,
  posted_at TEXT,
  paid_at TEXT,
  CHECK (start_date <= end_date)
);
CREATE TABLE IF NOT EXISTS payroll_slips (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  slip_no TEXT NOT NULL UNIQUE,
  payroll_period_id INTEGER NOT NULL REFERENCES payroll_periods(id) ON DELETE CASCADE,
  employee_id INTEGER NOT NULL REFERENCES hr_employees(id),
  employee_no TEXT NOT NULL,
  employee_name TEXT NOT NULL,
  base_salary REAL NOT NULL DEFAULT 0,
  payable_base REAL NOT NULL DEFAULT 0,
  work_days REAL NOT NULL DEFAULT 0,
  absent_days REAL NOT NULL DEFAULT 0,
  unpaid_leave_days REAL NOT NULL DEFAULT 0,
  overtime_hours REAL NOT NULL DEFAULT 0,
  overtime_amount REAL NOT NULL DEFAULT 0,
  allowance_total REAL NOT NULL DEFAULT 0,
  deduction_total REAL NOT NULL DEFAULT 0,
  advance_deduction REAL NOT NULL DEFAULT 0,
  employer_cost_total REAL NOT NULL DEFAULT 0,
  gross_pay REAL NOT NULL DEFAULT 0,
  net_pay REAL NOT NULL DEFAULT 0,
  paid_amount REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'calculated' CHECK (status IN ('calculated', 'approved', 'posted', 'partially_paid', 'paid', 'voided')),
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK (exchange_rate > 0),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (payroll_period_id, employee_id),
  CHECK (net_pay >= -0.0001),
  CHECK (paid_amount <= net_pay + 0.0001)
);
CREATE TABLE IF NOT EXISTS payroll_slip_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  payroll_slip_id INTEGER NOT NULL REFERENCES payroll_slips(id) ON DELETE CASCADE,
  component_id INTEGER REFERENCES payroll_components(id),
  line_type TEXT NOT NULL CHECK (line_type IN ('base', 'overtime', 'allowance', 'deduction', 'unpaid_leave', 'absence',
    'advance', 'employer_cost')),
  description TEXT NOT NULL,
  quantity REAL NOT NULL DEFAULT 1,
  rate REAL NOT NULL DEFAULT 0,
  amount REAL NOT NULL CHECK (amount >= 0),
  effect TEXT NOT NULL CHECK (effect IN ('earning', 'deduction', 'employer_cost')),
  source_id INTEGER
);
CREATE TABLE IF NOT EXISTS payroll_payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  payment_no TEXT NOT NULL UNIQUE,
  payroll_slip_id INTEGER NOT NULL REFERENCES payroll_slips(id),
  wallet_id INTEGER NOT NULL REFERENCES wallets(id),
  payment_date TEXT NOT NULL,
  amount REAL NOT NULL CHECK (amount > 0),
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK (exchange_rate > 0),
  reference TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS employee_advance_repayments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  advance_id INTEGER NOT NULL REFERENCES employee_advances(id),
  payroll_slip_id INTEGER REFERENCES payroll_slips(id),
  wallet_id INTEGER REFERENCES wallets(id),
  repayment_date TEXT NOT NULL,
  amount REAL NOT NULL CHECK (amount > 0),
  repayment_type TEXT NOT NULL DEFAULT 'payroll' CHECK (repayment_type IN ('payroll', 'cash')),
  reference TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS hr_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity_type TEXT NOT NULL,
  entity_id INTEGER NOT NULL,
  action TEXT NOT NULL,
  from_status TEXT NOT NULL DEFAULT '',
  to_status TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  actor TEXT NOT NULL DEFAULT '',
  metadata_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS fixed_asset_categories (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  category_code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  useful_life_months INTEGER NOT NULL DEFAULT 60 CHECK (useful_life_months > 0),
  depreciation_method TEXT NOT NULL DEFAULT 'straight_line' CHECK (depreciation_method IN ('straight_line', 'declining_balance')),
  declining_rate REAL NOT NULL DEFAULT 20 CHECK (declining_rate > 0 AND declining_rate <= 100),
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS fixed_assets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  asset_no TEXT NOT NULL UNIQUE,
  category_id INTEGER NOT NULL REFERENCES fixed_asset_categories(id),
  name TEXT NOT NULL,
  serial_no TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  acquisition_date TEXT NOT NULL,
  depreciation_start_date TEXT NOT NULL,
  acquisition_cost REAL NOT NULL CHECK (acquisition_cost > 0),
  residual_value REAL NOT NULL DEFAULT 0 CHECK (residual_value >= 0),
  accumulated_depreciation REAL NOT NULL DEFAULT 0 CHECK (accumulated_depreciation >= 0),
  useful_life_months INTEGER NOT NULL CHECK (useful_life_months > 0),
  depreciation_method TEXT NOT NULL CHECK (depreciation_method IN ('straight_line', 'declining_balance')),
  declining_rate REAL NOT NULL DEFAULT 20 CHECK (declining_rate > 0 AND declining_rate <= 100),
  last_depreciation_date TEXT,
  funding_source TEXT NOT NULL DEFAULT 'opening' CHECK (funding_source IN ('wallet', 'payable', 'opening')),
  wallet_id INTEGER REFERENCES wallets(id),
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK (exchange_rate > 0),
  location TEXT NOT NULL DEFAULT '',
  custodian_employee_id INTEGER REFERENCES hr_employees(id) ON DELETE SET NULL,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('draft', 'active', 'fully_depreciated', 'disposed', 'retired')),
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  CHECK (residual_value <= acquisition_cost),
  CHECK (accumulated_depreciation <= acquisition_cost - residual_value + 0.0001)
);
CREATE TABLE IF NOT EXISTS fixed_asset_assignments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  asset_id INTEGER NOT NULL REFERENCES fixed_assets(id) ON DELETE CASCADE,
  employee_id INTEGER REFERENCES hr_employees(id) ON DELETE SET NULL,
  location TEXT NOT NULL DEFAULT '',
  assigned_at TEXT NOT NULL,
  returned_at TEXT,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'returned')),
  assigned_by TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  CHECK (returned_at IS NULL OR returned_at >= assigned_at)
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_asset_active_assignment ON fixed_asset_assignments(asset_id) WHERE status = 'active';
CREATE TABLE IF NOT EXISTS fixed_asset_maintenance (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  maintenance_no TEXT NOT NULL UNIQUE,
  asset_id INTEGER NOT NULL REFERENCES fixed_assets(id),
  maintenance_type TEXT NOT NULL DEFAULT 'preventive' CHECK (maintenance_type IN ('preventive', 'corrective', 'inspection', 'upgrade')),
  scheduled_date TEXT NOT NULL,
  completed_date TEXT,
  next_due_date TEXT,
  vendor TEXT NOT NULL DEFAULT '',
  cost REAL NOT NULL DEFAULT 0 CHECK (cost >= 0),
  wallet_id INTEGER REFERENCES wallets(id),
  status TEXT NOT NULL DEFAULT 'scheduled' CHECK (status IN ('scheduled', 'completed', 'cancelled')),
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS asset_depreciation_runs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  run_no TEXT NOT NULL UNIQUE,
  through_date TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'calculated', 'posted', 'voided')),
  total_depreciation REAL NOT NULL DEFAULT 0 CHECK (total_depreciation >= 0),
  created_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  calculated_at TEXT,
  posted_at TEXT,
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS asset_depreciation_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  depreciation_run_id INTEGER NOT NULL REFERENCES asset_depreciation_runs(id) ON DELETE CASCADE,
  asset_id INTEGER NOT NULL REFERENCES fixed_assets(id),
  opening_accumulated REAL NOT NULL DEFAULT 0,
  depreciation_amount REAL NOT NULL CHECK (depreciation_amount >= 0),
  closing_accumulated REAL NOT NULL DEFAULT 0,
  closing_book_value REAL NOT NULL DEFAULT 0,
  period_months INTEGER NOT NULL DEFAULT 0 CHECK (period_months >= 0),
  UNIQUE (depreciation_run_id, asset_id)
);
CREATE TABLE IF NOT EXISTS fixed_asset_disposals (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  disposal_no TEXT NOT NULL UNIQUE,
  asset_id INTEGER NOT NULL UNIQUE REFERENCES fixed_assets(id),
  disposal_date TEXT NOT NULL,
  disposal_type TEXT NOT NULL DEFAULT 'sale' CHECK (disposal_type IN ('sale', 'scrap', 'write_off')),
  proceeds REAL NOT NULL DEFAULT 0 CHECK (proceeds >= 0),
  book_value REAL NOT NULL DEFAULT 0 CHECK (book_value >= 0),
  gain_loss REAL NOT NULL DEFAULT 0,
  wallet_id INTEGER REFERENCES wallets(id),
  buyer TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'posted' CHECK (status IN ('draft', 'posted', 'voided')),
  note TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  posted_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_employee_department_status ON hr_employees(department_id, status);
CREATE INDEX IF NOT EXISTS idx_attendance_date_status ON hr_attendance(attendance_date, status);
CREATE INDEX IF NOT EXISTS idx_leave_employee_status ON hr_leave_requests(employee_id, status, start_date);
CREATE INDEX IF NOT EXISTS idx_employee_component_dates ON employee_payroll_components(employee_id, effective_from, effective_to);
CREATE INDEX IF NOT EXISTS idx_advance_employee_status ON employee_advances(employee_id, status);
CREATE INDEX IF NOT EXISTS idx_payroll_period_status ON payroll_periods(status, end_date);
CREATE INDEX IF NOT EXISTS idx_payroll_slip_period_status ON payroll_slips(payroll_period_id, status);
CREATE INDEX IF NOT EXISTS idx_payroll_payment_slip ON payroll_payments(payroll_slip_id, payment_date);
CREATE UNIQUE INDEX IF NOT EXISTS idx_advance_payroll_repayment_unique
  ON employee_advance_repayments(advance_id, payroll_slip_id) WHERE payroll_slip_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_hr_event_entity ON hr_events(entity_type, entity_id, created_at);
CREATE INDEX IF NOT EXISTS idx_fixed_asset_category_status ON fixed_assets(category_id, status);
CREATE INDEX IF NOT EXISTS idx_fixed_asset_serial ON fixed_assets(serial_no);
CREATE INDEX IF NOT EXISTS idx_asset_maintenance_due ON fixed_asset_maintenance(status, next_due_date);
CREATE INDEX IF NOT EXISTS idx_depreciation_run_status ON asset_depreciation_runs(status, through_date);
)SQL";

// Holds each status that payroll_slips allows except 'calculated', which is therefore the one
// state where amounts and lines can still be edited. The text is a complete parenthesised list,
// ready to follow IN. A status added to the table's CHECK leaves its slips editable until it is
// added here as well.
const QString lockedSlipStatuses = QStringLiteral("('approved', 'posted', 'partially_paid', 'paid', 'voided')");

// Set while a peer's sync batch is written. A batch upserts whole rows, so a locked slip it brings
// again is written column by column with the values it has; only a real change is refused then.
const QString applying = QStringLiteral(
    "COALESCE((SELECT value FROM settings WHERE key = 'sync_capture_suspended'), '0') = '1'");

// Makes the part of a WHEN clause that decides whether an update of a locked row is refused.
// Outside a sync batch the NOT term is true, so the result is true whatever the values are, and
// even an update that writes the same values is refused. Inside a batch that term is false and the
// column tests alone decide.
QString changed(const char *columns)
{
    QStringList tests;
    // The names must be separated by exactly one space: split keeps empty parts, so a doubled
    // space would yield the broken test "NEW. IS NOT OLD.". IS NOT treats NULL as a value, so NULL
    // to 5 counts as a change and NULL to NULL does not; with <> both would give NULL, and the
    // trigger would miss the first.
    for (const QString &column : QString::fromLatin1(columns).split(QLatin1Char(' ')))
        tests << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(column);
    // The outer parentheses are needed because callers place this text after an AND; without them
    // the OR terms would escape the locked-status test and the guard would also hit editable
    // slips. For "rate amount" the result reads (NOT (batch test) OR NEW.rate IS NOT OLD.rate OR
    // NEW.amount IS NOT OLD.amount).
    return QStringLiteral("(NOT (%1) OR %2)").arg(applying, tests.join(QStringLiteral(" OR ")));
}

// These names must match the UPDATE OF list of payroll_slip_amount_guard. A column only in that
// list could be changed by a batch unnoticed, and one only here would not fire the trigger when it
// is updated alone. The columns status and paid_amount are left out, so a locked slip can still
// move on to paid and record what has been paid. The space that ends the first literal keeps the
// joined names apart.
const char *const slipAmountColumns = "base_salary payable_base overtime_amount allowance_total deduction_total "
                                      "advance_deduction employer_cost_total gross_pay net_pay";
// Covers every column of payroll_slip_lines except id, so a batch cannot alter any content of a
// locked line. A column added to the table belongs here too. component_id and source_id may be
// NULL, which is where the NULL-aware comparison matters.
const char *const slipLineColumns = "payroll_slip_id component_id line_type description quantity rate amount effect "
                                    "source_id";

// Produces the trigger body that refuses a write. ABORT undoes the statement that fired the
// trigger and reports the code as the error message, but keeps the surrounding transaction open
// with its earlier statements, so the caller still has to decide between going on and rolling
// back.
QString guard(const QString &code)
{
    // The code goes between single quotes without escaping, so it must not contain an apostrophe.
    // The callers pass fixed words in capitals with underscores.
    return QStringLiteral("SELECT RAISE(ABORT, '%1');").arg(code);
}

// Makes the test that the new row is approved while the same employee has another approved leave
// sharing at least one day with it. Pending, draft, rejected and cancelled requests do not count
// on either side, so overlapping requests may wait together and only the second approval fails.
// The argument is extra SQL appended to the inner WHERE, and may be empty.
QString overlapTest(const QString &excludeSelf)
{
    // Both ends are inclusive. With an approved leave from 4 to 8 March, a request for 8 to 10
    // March overlaps, since 4 <= 10 and 8 >= 8; one for 9 to 10 March does not, since 8 >= 9
    // fails. date() drops any time part before comparing, and yields NULL for text it cannot read,
    // which makes the test not true.
    return QStringLiteral("NEW.status = 'approved' AND EXISTS (SELECT 1 FROM hr_leave_requests o "
                          "WHERE o.employee_id = NEW.employee_id AND o.status = 'approved'%1 "
                          "AND date(o.start_date) <= date(NEW.end_date) AND date(o.end_date) >= date(NEW.start_date))")
        .arg(excludeSelf);
}

} // namespace

// Returns each trigger as its name and the text that follows the name in CREATE TRIGGER, from
// BEFORE or AFTER to END. Creation and removal both walk this list, so a new trigger needs an
// entry only here. If an entry is renamed or removed, a database that already has the old trigger
// keeps it, because neither method knows the former name.
QList<std::pair<QString, QString>> DatabaseService::_workforceTriggers()
{
    // A SQL condition that the notification triggers join with AND to a test that the status
    // really changed, so writing the same status again notifies nobody. It is passed to arg
    // together with the insert statement: that form fills the placeholders in one pass, whereas
    // chained arg calls would search the inserted text for placeholders as well.
    const QString enabled = _notificationsEnabledSql();
    // A template whose %1 is the row alias, NEW or OLD. The subquery looks up the parent slip's
    // current status, since the lines carry none of their own. If no such slip exists the lookup
    // gives NULL, the IN test is NULL too, and a WHEN built on it does not fire.
    const QString slipOf = QStringLiteral("(SELECT status FROM payroll_slips WHERE id = %1.payroll_slip_id) IN ")
                           + lockedSlipStatuses;
    // Used for inserts, where only NEW exists. Outside a batch, no line can be added to a locked
    // slip. Inside one, the insert passes if the line id is already stored, or if
    // sync_batch_inserts lists the slip: for slip 7 that is the row ('payroll_slips', '7'). The id
    // is cast to TEXT because entity_id is a text column.
    const QString slipNewLocked = QString(slipOf).arg(QStringLiteral("NEW"));
    // Used for updates and deletes, which are judged by the slip the line belonged to before the
    // statement. The update guard adds the change test, so a batch may write an identical line
    // again. The delete guard has no such exception: a line of a locked slip cannot be deleted, in
    // a batch or outside it.
    const QString slipOldLocked = QString(slipOf).arg(QStringLiteral("OLD"));
    // The line guards and the amount guard share this code, so callers see one error for any
    // refused change to a locked slip's content. Refused status changes report
    // PAYROLL_SLIP_STATUS_INVALID instead.
    const QString slipImmutable = guard(QStringLiteral("PAYROLL_SLIP_IMMUTABLE"));
    // Slips go from approved to posted, then to partially_paid or paid; paid and voided are final.
    // Reopening sets the period to calculated first, because an approved slip may return to
    // calculated only when its period already has that status. Periods leave posted only for paid.
    // The payment guard runs before the insert, so its sum lacks the new row: with net pay 1000
    // and 600 paid, 400 passes and 401 fails. The leave update guard excludes the row itself,
    // otherwise saving an approved leave as approved would collide with its own stored copy.
    return {
        {QStringLiteral("payroll_period_terminal_guard"),
         QStringLiteral("BEFORE UPDATE OF status ON payroll_periods "
                        "WHEN (OLD.status = 'posted' AND NEW.status NOT IN ('posted', 'paid')) "
                        "OR (OLD.status IN ('paid', 'voided') AND NEW.status IS NOT OLD.status) BEGIN\n%1\nEND")
             .arg(guard(QStringLiteral("PAYROLL_PERIOD_IMMUTABLE")))},
        // A batch may bring the lines of a slip it brought itself, and lines that are here already
        // (the update guard judges those).
        {QStringLiteral("payroll_slip_line_insert_guard"),
         QStringLiteral("BEFORE INSERT ON payroll_slip_lines WHEN %1 AND (NOT (%2) OR (NOT EXISTS (SELECT 1 FROM "
                        "payroll_slip_lines WHERE id = NEW.id) AND NOT EXISTS (SELECT 1 FROM sync_batch_inserts WHERE "
                        "entity_type = 'payroll_slips' AND entity_id = CAST(NEW.payroll_slip_id AS TEXT)))) "
                        "BEGIN\n%3\nEND")
             .arg(slipNewLocked, applying, slipImmutable)},
        {QStringLiteral("payroll_slip_line_update_guard"),
         QStringLiteral("BEFORE UPDATE ON payroll_slip_lines WHEN %1 AND %2 BEGIN\n%3\nEND")
             .arg(slipOldLocked, changed(slipLineColumns), slipImmutable)},
        {QStringLiteral("payroll_slip_line_delete_guard"),
         QStringLiteral("BEFORE DELETE ON payroll_slip_lines WHEN %1 BEGIN\n%2\nEND").arg(slipOldLocked, slipImmutable)},
        {QStringLiteral("payroll_slip_amount_guard"),
         QStringLiteral("BEFORE UPDATE OF base_salary, payable_base, overtime_amount, allowance_total, deduction_total, "
                        "advance_deduction, employer_cost_total, gross_pay, net_pay ON payroll_slips "
                        "WHEN OLD.status IN %1 AND %2 BEGIN\n%3\nEND")
             .arg(lockedSlipStatuses, changed(slipAmountColumns), slipImmutable)},
        {QStringLiteral("payroll_slip_status_guard"),
         QStringLiteral("BEFORE UPDATE OF status ON payroll_slips "
                        "WHEN (OLD.status = 'approved' AND NEW.status NOT IN ('approved', 'posted') "
                        // Back to calculated only together with its period (a reopened payroll).
                        "AND NOT (NEW.status = 'calculated' AND (SELECT status FROM payroll_periods "
                        "WHERE id = NEW.payroll_period_id) = 'calculated')) "
                        "OR (OLD.status = 'posted' AND NEW.status NOT IN ('posted', 'partially_paid', 'paid')) "
                        "OR (OLD.status = 'partially_paid' AND NEW.status NOT IN ('partially_paid', 'paid')) "
                        "OR (OLD.status IN ('paid', 'voided') AND NEW.status IS NOT OLD.status) BEGIN\n%1\nEND")
             .arg(guard(QStringLiteral("PAYROLL_SLIP_STATUS_INVALID")))},
        {QStringLiteral("payroll_payment_amount_guard"),
         QStringLiteral("BEFORE INSERT ON payroll_payments "
                        "WHEN NEW.amount + COALESCE((SELECT SUM(amount) FROM payroll_payments "
                        "WHERE payroll_slip_id = NEW.payroll_slip_id), 0) "
                        "> COALESCE((SELECT net_pay FROM payroll_slips WHERE id = NEW.payroll_slip_id), 0) + 0.0001 "
                        "BEGIN\n%1\nEND")
             .arg(guard(QStringLiteral("PAYROLL_PAYMENT_EXCEEDS_DUE")))},
        {QStringLiteral("leave_overlap_insert_guard"),
         QStringLiteral("BEFORE INSERT ON hr_leave_requests WHEN %1 BEGIN\n%2\nEND")
             .arg(overlapTest(QString()), guard(QStringLiteral("OVERLAPPING_APPROVED_LEAVE")))},
        {QStringLiteral("leave_overlap_guard"),
         QStringLiteral("BEFORE UPDATE OF status ON hr_leave_requests WHEN %1 BEGIN\n%2\nEND")
             .arg(overlapTest(QStringLiteral(" AND o.id <> NEW.id")), guard(QStringLiteral("OVERLAPPING_APPROVED_LEAVE")))},
        {QStringLiteral("leave_terminal_guard"),
         QStringLiteral("BEFORE UPDATE OF status ON hr_leave_requests "
                        "WHEN OLD.status IN ('approved', 'rejected', 'cancelled') AND NEW.status IS NOT OLD.status "
                        "BEGIN\n%1\nEND")
             .arg(guard(QStringLiteral("LEAVE_DECISION_IMMUTABLE")))},
        {QStringLiteral("depreciation_run_terminal_guard"),
         QStringLiteral("BEFORE UPDATE OF status ON asset_depreciation_runs "
                        "WHEN OLD.status IN ('posted', 'voided') AND NEW.status IS NOT OLD.status BEGIN\n%1\nEND")
             .arg(guard(QStringLiteral("DEPRECIATION_RUN_IMMUTABLE")))},
        {QStringLiteral("asset_disposal_terminal_guard"),
         QStringLiteral("BEFORE UPDATE OF status ON fixed_asset_disposals "
                        "WHEN OLD.status IN ('posted', 'voided') AND NEW.status IS NOT OLD.status BEGIN\n%1\nEND")
             .arg(guard(QStringLiteral("ASSET_DISPOSAL_IMMUTABLE")))},
        {QStringLiteral("notification_payroll_period_update"),
         QStringLiteral("AFTER UPDATE OF status ON payroll_periods WHEN NEW.status IS NOT OLD.status AND %1 BEGIN\n%2\nEND")
             .arg(enabled, _notificationInsertSql(
                               QStringLiteral("payroll"), QStringLiteral("NEW.status"), QStringLiteral("NEW.id"),
                               QStringLiteral("NEW.period_no"),
                               QStringLiteral("'Payroll ' || NEW.period_no || ' • ' || NEW.status"),
                               QStringLiteral("CASE WHEN NEW.status IN ('approved', 'posted', 'paid') THEN 'success' "
                                              "ELSE 'info' END")))},
        {QStringLiteral("notification_leave_update"),
         QStringLiteral("AFTER UPDATE OF status ON hr_leave_requests WHEN NEW.status IS NOT OLD.status AND %1 BEGIN\n%2\nEND")
             .arg(enabled, _notificationInsertSql(
                               QStringLiteral("hr"), QStringLiteral("NEW.status"), QStringLiteral("NEW.id"),
                               QStringLiteral("NEW.leave_no"),
                               QStringLiteral("'Leave ' || NEW.leave_no || ' • ' || NEW.status"),
                               QStringLiteral("CASE WHEN NEW.status = 'rejected' THEN 'warning' ELSE 'info' END")))},
        {QStringLiteral("notification_asset_maintenance_update"),
         QStringLiteral("AFTER UPDATE OF status ON fixed_asset_maintenance WHEN NEW.status IS NOT OLD.status AND %1 "
                        "BEGIN\n%2\nEND")
             .arg(enabled, _notificationInsertSql(
                               QStringLiteral("assets"), QStringLiteral("NEW.status"), QStringLiteral("NEW.id"),
                               QStringLiteral("NEW.maintenance_no"),
                               QStringLiteral("'Asset maintenance ' || NEW.maintenance_no"),
                               QStringLiteral("CASE WHEN NEW.status = 'completed' THEN 'success' ELSE 'info' END")))},
    };
}

// Can be run again on an existing database: present tables are kept and the triggers are replaced.
// Errors are not caught here, so a failing statement ends the method with the remaining triggers
// not yet made.
void DatabaseService::_createWorkforceAssetsPhaseFourTables(SQLite::Database &db)
{
    // The script below refers to wallets in its foreign keys without creating that table. SQLite
    // accepts such a reference when the table is created, but with foreign keys on, a write that
    // needs the missing parent fails, so wallets has to exist before rows are stored.
    _createAccountingTables(db);
    // Has to come before the trigger loop, because CREATE TRIGGER fails when the table it is
    // attached to does not exist.
    sql::execScript(db, QString::fromLatin1(workforceTablesSql));
    // payroll_slip_line_insert_guard queries this table. SQLite does not check that when the
    // trigger is created, only when a statement that fires it is prepared, so without the table
    // every insert into payroll_slip_lines would fail, including those for editable slips.
    guard_support::createSyncBatchInsertsTable(db);
    for (const auto &[name, definition] : _workforceTriggers()) {
        // Dropping first lets a changed definition reach databases that already have the trigger;
        // CREATE TRIGGER IF NOT EXISTS would silently keep the old body.
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
        // The definition begins directly with BEFORE or AFTER, so the space added here is what
        // separates it from the name.
        sql::exec(db, QStringLiteral("CREATE TRIGGER ") + name + QLatin1Char(' ') + definition);
    }
    // Created last of the professional tables, so the ERP and service tables are there too.
    guard_support::createPostingLockGuards(db);
}

// Undoes only the trigger part of the create method; the tables, their rows and sync_batch_inserts
// stay. Afterwards these guards no longer protect decided records and the notification triggers no
// longer fire, until the create method runs again. IF EXISTS makes a second call, or one on a
// database that never had the triggers, harmless.
void DatabaseService::_dropWorkforceAssetsPhaseFourTriggers(SQLite::Database &db)
{
    // Only the name of each pair is used, but the whole list is built again, so the names are the
    // very ones that creation uses.
    for (const auto &trigger : _workforceTriggers())
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger.first);
    // The counterpart of the last call in the create method. These guards are not in the list
    // above, so the loop does not remove them.
    guard_support::dropPostingLockGuards(db);
}
