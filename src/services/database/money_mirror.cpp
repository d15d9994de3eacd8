/*
 * Keeps operational_money_amounts, which holds one row per money column of a source row, with the
 * amount in minor units beside the original value. One static list of tables drives the triggers,
 * the first fill and the column probes. After setup SQLite does the work: source triggers pass
 * their fields to a view, whose own trigger writes the mirror. Setup can be repeated, as markers
 * in settings hold back the one-time fill and the baseline that queues existing rows for sync.
 * Older files can have just their triggers rewritten.
 */
#include "services/database/money_mirror.h"

#include "core/clock.h"
#include "core/money.h"
#include "services/database/compact_tables.h"
#include "services/database/portable_tables.h"
#include "services/database/sql.h"

#include <QRegularExpression>

// Minor-unit mirror of operational money columns, the remote-batch table and the one-time capture
// baseline of existing rows.

namespace {

// Also serves as a mark: _mirroredMoney compares a table's currency text with this one to tell
// which tables follow the base currency. Without a profile row the lookup yields NULL, which
// _moneyCurrencySql turns into IQD.
const char *const baseCurrency = "(SELECT base_currency FROM global_business_profiles WHERE id = 1)";

// One source table and its money columns. The currency is an SQL expression and not a code: a
// column of the row itself, a lookup through a parent row, or the base currency. The table needs
// an id column, since a mirror row is keyed by table name, that id as text, and field name.
struct MoneyTable {
    const char *table;
    const char *currency; // {row} stands for the row
    std::initializer_list<const char *> fields;
};

// The mirrored money columns, table by table.
const MoneyTable moneyTables[] = {
    {"products", baseCurrency, {"sale_price", "cost_price"}},
    {"customers", baseCurrency, {"opening_balance", "credit_limit"}},
    {"suppliers", baseCurrency, {"opening_balance"}},
    {"wallets", "{row}.currency", {"opening_balance"}},
    {"invoices", "{row}.currency", {"subtotal", "discount", "tax", "total", "paid"}},
    {"invoice_items", "(SELECT currency FROM invoices WHERE id = {row}.invoice_id)", {"unit_price", "total", "cost_snapshot"}},
    {"purchases", "{row}.currency", {"subtotal", "discount", "tax", "total", "paid"}},
    {"purchase_items", "(SELECT currency FROM purchases WHERE id = {row}.purchase_id)", {"unit_cost", "total"}},
    {"payments", "{row}.currency", {"amount"}},
    {"supplier_payments", "{row}.currency", {"amount"}},
    {"supplier_returns", "{row}.currency", {"amount", "payable_credit_amount", "cash_refund_amount"}},
    {"supplier_return_items", "(SELECT currency FROM supplier_returns WHERE id = {row}.supplier_return_id)",
     {"unit_cost", "total", "original_unit_cost"}},
    {"credit_notes", "(SELECT i.currency FROM invoices i WHERE i.id = {row}.invoice_id)", {"amount"}},
    {"credit_note_items",
     "(SELECT i.currency FROM credit_notes c INNER JOIN invoices i ON i.id = c.invoice_id WHERE c.id = {row}.credit_note_id)",
     {"unit_price", "total"}},
    {"expenses", "{row}.currency", {"amount"}},
    {"wallet_transactions", "{row}.currency", {"amount"}},
    {"estimates", "{row}.currency", {"subtotal", "discount", "tax", "total"}},
    {"estimate_items", "(SELECT currency FROM estimates WHERE id = {row}.estimate_id)", {"unit_price", "total"}},
    {"contracts", baseCurrency, {"total"}},
    {"manager_wallets", baseCurrency, {"opening_balance"}},
    {"manager_finance_transactions", "{row}.currency", {"amount"}},
    {"manager_deals", "{row}.currency", {"agreed_amount", "manager_fee"}},
    {"manager_deal_entries", "{row}.currency", {"amount"}},
    {"inventory_transfer_items", baseCurrency, {"unit_cost"}},
    {"stock_count_items", baseCurrency, {"unit_cost"}},
    {"purchase_orders", "{row}.currency", {"subtotal", "discount", "tax", "total"}},
    {"purchase_order_items", "(SELECT currency FROM purchase_orders WHERE id = {row}.purchase_order_id)", {"unit_cost"}},
    {"goods_receipt_items",
     "(SELECT po.currency FROM goods_receipts g INNER JOIN purchase_orders po ON po.id = g.purchase_order_id "
     "WHERE g.id = {row}.goods_receipt_id)",
     {"unit_cost"}},
    {"supplier_bills", "{row}.currency", {"subtotal", "discount", "tax", "total"}},
    {"supplier_bill_items", "(SELECT currency FROM supplier_bills WHERE id = {row}.supplier_bill_id)", {"unit_cost", "total"}},
    {"landed_costs", "{row}.currency", {"amount"}},
    {"landed_cost_allocations", "(SELECT currency FROM landed_costs WHERE id = {row}.landed_cost_id)",
     {"base_amount", "allocated_amount"}},
    {"inventory_lots", baseCurrency, {"unit_cost"}},
    {"bank_reconciliations", baseCurrency, {"opening_balance", "closing_balance", "book_closing_balance", "difference"}},
    {"bank_statement_lines", "{row}.currency", {"amount"}},
    {"sales_orders", "{row}.currency", {"subtotal", "discount", "tax", "total"}},
    {"sales_order_items", "(SELECT currency FROM sales_orders WHERE id = {row}.sales_order_id)", {"unit_price", "total"}},
    {"service_technicians", baseCurrency, {"hourly_rate"}},
    {"service_contracts", baseCurrency, {"price"}},
    {"service_tickets", baseCurrency, {"parts_estimate", "labor_estimate", "discount", "total_estimate"}},
    {"service_job_parts", baseCurrency, {"unit_cost", "unit_price"}},
    {"service_job_labor", baseCurrency, {"rate", "total"}},
    {"employee_advances", "{row}.currency", {"amount", "repaid_amount", "balance", "installment_amount"}},
    {"payroll_periods", baseCurrency, {"gross_total", "deduction_total", "employer_cost_total", "net_total", "paid_total"}},
    {"payroll_slips", "{row}.currency",
     {"base_salary", "payable_base", "overtime_amount", "allowance_total", "deduction_total", "advance_deduction",
      "employer_cost_total", "gross_pay", "net_pay", "paid_amount"}},
    {"payroll_slip_lines", "(SELECT currency FROM payroll_slips WHERE id = {row}.payroll_slip_id)", {"rate", "amount"}},
    {"payroll_payments", "{row}.currency", {"amount"}},
    {"employee_advance_repayments", "(SELECT currency FROM employee_advances WHERE id = {row}.advance_id)", {"amount"}},
    {"fixed_assets", "{row}.currency", {"acquisition_cost", "residual_value", "accumulated_depreciation"}},
    {"fixed_asset_maintenance", "(SELECT currency FROM fixed_assets WHERE id = {row}.asset_id)", {"cost"}},
    {"asset_depreciation_runs", baseCurrency, {"total_depreciation"}},
    {"asset_depreciation_lines", baseCurrency,
     {"opening_accumulated", "depreciation_amount", "closing_accumulated", "closing_book_value"}},
    {"fixed_asset_disposals", "(SELECT currency FROM fixed_assets WHERE id = {row}.asset_id)",
     {"proceeds", "book_value", "gain_loss"}},
    {"inventory_adjustments", baseCurrency, {"unit_cost_before", "unit_cost_after", "value_delta"}},
    {"tax_documents", "{row}.currency",
     {"subtotal", "discount", "taxable_amount", "tax_amount", "recoverable_tax", "total_amount", "source_total",
      "discrepancy"}},
    {"tax_document_lines", "(SELECT currency FROM tax_documents WHERE id = {row}.tax_document_id)",
     {"unit_price", "gross_amount", "discount_amount", "taxable_amount", "tax_amount", "recoverable_tax", "line_total"}},
    {"tax_document_breakdowns", "(SELECT currency FROM tax_documents WHERE id = {row}.tax_document_id)",
     {"taxable_amount", "tax_amount", "recoverable_tax"}},
    {"fiscal_notes", "{row}.currency", {"taxable_amount", "tax_amount", "total_amount"}},
    {"fiscal_note_lines", "(SELECT currency FROM fiscal_notes WHERE id = {row}.fiscal_note_id)",
     {"taxable_amount", "tax_amount", "total_amount"}},
    {"tax_return_periods", "{row}.currency",
     {"taxable_sales", "output_tax", "taxable_purchases", "input_tax", "recoverable_input_tax", "credit_adjustments",
      "debit_adjustments", "other_adjustments", "net_tax_due"}},
    {"tax_return_lines", "(SELECT currency FROM tax_return_periods WHERE id = {row}.tax_return_id)",
     {"taxable_sales", "output_tax", "taxable_purchases", "input_tax", "recoverable_input_tax", "credit_adjustments",
      "debit_adjustments"}},
};

// The primary key admits a given batch id once, and the check refuses a revision of 0 or less. IF
// NOT EXISTS lets the script run at each setup.
const char *const appliedBatchesSql = R"SQL(
CREATE TABLE IF NOT EXISTS sync_applied_batches (
  batch_id TEXT PRIMARY KEY,
  server_revision INTEGER NOT NULL CHECK (server_revision > 0),
  device_id TEXT NOT NULL,
  payload_hash TEXT NOT NULL,
  applied_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_sync_applied_revision ON sync_applied_batches(server_revision);
)SQL";

// UTC with milliseconds, taken from SQLite's clock. SQLite holds 'now' steady while one statement
// runs, so the rows of one fill statement share a time.
const QString isoNowSql = QStringLiteral("STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now')");

// Puts in the name the surrounding SQL uses for the row: with NEW, "{row}.currency" becomes
// "NEW.currency". The base currency lookup has no placeholder and comes back unchanged.
QString currencyFor(const MoneyTable &moneyTable, const QString &row)
{
    return QString::fromLatin1(moneyTable.currency).replace(QStringLiteral("{row}"), row);
}

// Whether SQLite can resolve the expression over a row of the table (tables and columns exist).
bool resolves(SQLite::Database &db, const QString &table, const QString &expression)
{
    try {
        // Preparing is enough to make SQLite look up the names; the statement is never stepped, so
        // no data is read.
        SQLite::Statement probe(db, (QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM ") + table
                                     + QStringLiteral(" AS t LIMIT 0"))
                                        .toStdString());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The minor units of a currency code (already normalised): the registry's, else 0 for IQD and IRR
// and 2 for the others.
QString minorUnitOfSql(const QString &code)
{
    // The code expression is pasted in twice, so mirrorRowsSql and the view's trigger compute it
    // in an inner SELECT and pass just its column name. A registry row with NULL minor_units falls
    // through to the CASE as well.
    return QStringLiteral("COALESCE((SELECT minor_units FROM global_currency_registry WHERE code = %1 LIMIT 1), "
                          "CASE %1 WHEN 'IQD' THEN 0 WHEN 'IRR' THEN 0 ELSE 2 END)")
        .arg(code);
}

// Ten to the power of a number of minor units (0 to 4).
QString factorOfSql(const QString &minorUnit)
{
    // Two minor units give 100, so 12.34 becomes 1234. A number above 4, or NULL, ends in the ELSE
    // branch and is scaled by 10000.
    return QStringLiteral("CASE %1 WHEN 0 THEN 1 WHEN 1 THEN 10 WHEN 2 THEN 100 WHEN 3 THEN 1000 ELSE 10000 END")
        .arg(minorUnit);
}

// The mirror's source rows: one row per source row with its id, normalised currency, minor units,
// factor and the listed money columns (NULL read as 0), over the table's rows (the one-time fill).
QString mirrorRowsSql(const MoneyTable &moneyTable, const QStringList &fields, const QString &row, const QString &from)
{
    QStringList amounts;
    // The alias keeps the column's own name, because mirrorInsertSql later reads the amounts by
    // that name.
    for (const QString &field : fields)
        amounts << QStringLiteral("COALESCE(%1.%2, 0) AS %2").arg(row, field);
    const QString source = QStringLiteral("SELECT %1.id AS id, %2 AS currency, %3%4")
                               .arg(row, DatabaseService::_moneyCurrencySql(currencyFor(moneyTable, row)),
                                    amounts.join(QStringLiteral(", ")), from);
    // Nested because a SELECT cannot use its own aliases in its other columns: the innermost gives
    // the currency, the next adds the minor units found from it, and the outer one adds the factor
    // found from those.
    return QStringLiteral("SELECT s.*, %1 AS factor FROM (SELECT c.*, %2 AS minor_unit FROM (%3) c) s")
        .arg(factorOfSql(QStringLiteral("s.minor_unit")), minorUnitOfSql(QStringLiteral("c.currency")), source);
}

// One statement that writes the mirror rows of every listed column of the rows given.
QString mirrorInsertSql(const MoneyTable &moneyTable, const QStringList &fields, const QString &row, const QString &from,
                        const QString &timeSql = isoNowSql)
{
    // The names become a small row set with one row per field, and the picks a CASE that takes the
    // matching column. Joined to the source rows they turn columns into rows: three products with
    // sale_price and cost_price give six mirror rows.
    QStringList names;
    QStringList picks;
    for (const QString &field : fields) {
        names << QStringLiteral("SELECT '%1' AS name").arg(field);
        picks << QStringLiteral("WHEN '%1' THEN m.%1").arg(field);
    }
    const QString amount = QStringLiteral("(CASE f.name %1 END)").arg(picks.join(QLatin1Char(' ')));
    // REPLACE lets a fill be repeated over rows already mirrored. source_amount keeps the unscaled
    // value, which the base currency trigger needs in order to scale again. The time goes in as
    // SQL text, so it can be an expression or a bound placeholder.
    return QStringLiteral("INSERT OR REPLACE INTO operational_money_amounts(entity_type, entity_id, field_name, currency, "
                          "minor_unit, amount_minor, source_amount, updated_at) "
                          "SELECT '%1', CAST(m.id AS TEXT), f.name, m.currency, m.minor_unit, %2, %3, %4 "
                          "FROM (%5) m, (%6) f WHERE 1")
        .arg(QString::fromLatin1(moneyTable.table), core::minorUnitsSql(amount + QStringLiteral(" * m.factor")), amount,
             timeSql, mirrorRowsSql(moneyTable, fields, row, from), names.join(QStringLiteral(" UNION ALL ")));
}

// A mirrored row's money goes through this view, one field a row, with the currency as the row
// names it: the view's INSTEAD OF trigger normalises the currency, finds its minor units and writes
// the mirror row. Each table's triggers only hand their fields on; SQLite parses every trigger
// into each connection's schema, and the statement written out in the triggers of every mirrored
// table took a quarter of it.
const char *const moneyChangesView = "operational_money_changes";

void createMoneyChangesView(SQLite::Database &db)
{
    // The view yields no rows; it is just a target for inserts. It must exist before the trigger
    // that hangs on it, and its presence is what _compactMoneyMirror tests.
    sql::exec(db, QStringLiteral("CREATE VIEW IF NOT EXISTS %1(entity_type, entity_id, field_name, currency, amount) "
                                 "AS SELECT NULL, NULL, NULL, NULL, NULL WHERE 0")
                      .arg(QLatin1String(moneyChangesView)));
    // Made again at each call, so a file that already has the trigger still gets the present body.
    sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS phase13_money_write"));
    // With NEW.currency ' usd ' and an amount of 12.5, the mirror row gets USD, two minor units
    // and 1250, provided the registry gives USD two units or has no entry for it.
    const QString currency = DatabaseService::_moneyCurrencySql(QStringLiteral("NEW.currency"));
    // WHERE 1 is required: without it SQLite's parser takes the ON of ON CONFLICT for a join
    // condition. The upsert needs a unique key over its three named columns. It also keeps working
    // when the statement that fired the trigger has its own OR clause, whose policy SQLite would
    // apply in place of an INSERT OR written inside a trigger.
    sql::exec(db, QStringLiteral(
                      "CREATE TRIGGER phase13_money_write INSTEAD OF INSERT ON %1 BEGIN\n"
                      "INSERT INTO operational_money_amounts(entity_type, entity_id, field_name, currency, "
                      "minor_unit, amount_minor, source_amount, updated_at) "
                      "SELECT NEW.entity_type, NEW.entity_id, NEW.field_name, s.currency, s.minor_unit, %2, "
                      "NEW.amount, %3 FROM (SELECT c.currency, %5 AS minor_unit FROM (SELECT %4 AS currency) c) s "
                      "WHERE 1 "
                      "ON CONFLICT(entity_type, entity_id, field_name) DO UPDATE SET "
                      "currency = excluded.currency, minor_unit = excluded.minor_unit, "
                      "amount_minor = excluded.amount_minor, source_amount = excluded.source_amount, "
                      "updated_at = excluded.updated_at;\nEND")
                      .arg(QLatin1String(moneyChangesView),
                           core::minorUnitsSql(QStringLiteral("NEW.amount * (%1)")
                                                   .arg(factorOfSql(QStringLiteral("s.minor_unit")))),
                           isoNowSql, currency, minorUnitOfSql(QStringLiteral("c.currency"))));
}

// The insert or update trigger of a mirrored table: its fields (NULL read as 0), each with the
// row's currency, handed to the view.
QString moneyTriggerSql(const MoneyTable &moneyTable, const QStringList &fields, QLatin1String word)
{
    // The same turn from columns to rows as in mirrorInsertSql, except that the CASE reads NEW
    // directly and scaling is left to the view's trigger.
    QStringList names;
    QStringList picks;
    for (const QString &field : fields) {
        names << QStringLiteral("SELECT '%1' AS name").arg(field);
        picks << QStringLiteral("WHEN '%1' THEN COALESCE(NEW.%1, 0)").arg(field);
    }
    const QString table = QString::fromLatin1(moneyTable.table);
    // AFTER matters on insert, since NEW.id may not be assigned before the row is written. A
    // currency found through a parent is looked up when the trigger fires; if the parent row is
    // not there yet, the lookup gives NULL and the view's trigger takes IQD.
    return QStringLiteral("CREATE TRIGGER phase13_money_%1_%2 AFTER %3 ON %1 BEGIN\n"
                          "INSERT INTO %4(entity_type, entity_id, field_name, currency, amount) "
                          "SELECT '%1', CAST(NEW.id AS TEXT), f.name, %5, CASE f.name %6 END FROM (%7) f;\nEND")
        .arg(table, word, QString(word).toUpper(), QLatin1String(moneyChangesView),
             currencyFor(moneyTable, QStringLiteral("NEW")), picks.join(QLatin1Char(' ')),
             names.join(QStringLiteral(" UNION ALL ")));
}

// The pointer refers to the static list, so it stays valid for the whole run. A table that is not
// mirrored gives null.
const MoneyTable *moneyTableOf(const QString &table)
{
    for (const MoneyTable &candidate : moneyTables) {
        if (table == QLatin1String(candidate.table))
            return &candidate;
    }
    return nullptr;
}

// Keys in settings whose presence means a step is done. Changing the text of the fill or baseline
// key makes that step run again on files that already had it; the foundation key records when
// setup first completed.
const char *const moneyFillMarker = "phase13_operational_money_v45";
const char *const foundationMarker = "phase13_enterprise_foundation_v45";
const char *const baselineMarker = "phase13_delta_baseline_v45";

// Tests for the row and not for its value, since SELECT 1 gives a valid result even when the
// stored value is empty.
bool settingExists(SQLite::Database &db, const char *key)
{
    return sql::scalar(db, QStringLiteral("SELECT 1 FROM settings WHERE key = ?"), {QString::fromLatin1(key)})
        .isValid();
}

} // namespace

// NULL and blank text end as IQD, and ' usd ' becomes USD. The argument is pasted in as SQL, so it
// must be an expression and not a currency code.
QString DatabaseService::_moneyCurrencySql(const QString &currencyExpression)
{
    return QStringLiteral("UPPER(COALESCE(NULLIF(TRIM(") + currencyExpression + QStringLiteral("), ''), 'IQD'))");
}

// Takes a raw currency expression and normalises it first, whereas minorUnitOfSql expects that to
// be done already.
QString DatabaseService::_moneyMinorUnitSql(const QString &currencyExpression)
{
    return minorUnitOfSql(_moneyCurrencySql(currencyExpression));
}

QString DatabaseService::_moneyFactorSql(const QString &currencyExpression)
{
    return factorOfSql(_moneyMinorUnitSql(currencyExpression));
}

qint64 DatabaseService::_toMinorUnits(double amount, qint64 factor)
{
    return core::toMinorUnits(amount, factor);
}

// Gives the base currency with its minor units and factor to C++ code. The inner join demands both
// a profile and a registry entry for its currency; if either is absent, or the query fails because
// a table does not exist, the answer is IQD with 0 units and factor 1.
DatabaseService::MoneyProfile DatabaseService::_accountingMoneyProfile(SQLite::Database &db)
{
    try {
        const QVariantMap row = sql::selectOne(
            db, QStringLiteral("SELECT UPPER(COALESCE(p.base_currency, 'IQD')) AS currency, r.minor_units AS minor_units "
                               "FROM global_business_profiles p "
                               "INNER JOIN global_currency_registry r ON r.code = p.base_currency "
                               "WHERE p.id = 1 LIMIT 1"));
        if (row.isEmpty())
            return {QStringLiteral("IQD"), 0, 1};
        const QVariant minor = row.value(QStringLiteral("minor_units"));
        // Held to 0 through 4, the span that factorOfSql covers; a stored 7 is read as 4.
        const int minorUnits = minor.isNull() ? 0 : qBound(0, minor.toInt(), 4);
        return {row.value(QStringLiteral("currency")).toString(), minorUnits, core::minorUnitFactor(minorUnits)};
    } catch (const std::exception &) {
        return {QStringLiteral("IQD"), 0, 1};
    }
}

// Reports what the open database really has. A table is left out if it is missing or its currency
// cannot be looked up, and single missing columns are dropped from its fields, so the result also
// suits a file whose schema is behind the list.
QList<DatabaseService::MirroredMoney> DatabaseService::_mirroredMoney(SQLite::Database &db)
{
    QList<MirroredMoney> mirrored;
    for (const MoneyTable &moneyTable : moneyTables) {
        const QString table = QString::fromLatin1(moneyTable.table);
        if (!resolves(db, table, currencyFor(moneyTable, QStringLiteral("t"))))
            continue;
        // The placeholder is replaced by itself here, so the receiver gets the expression with
        // {row} still in it. The last member compares text and is true for tables that use the
        // base currency lookup.
        MirroredMoney entry{table, currencyFor(moneyTable, QStringLiteral("{row}")), {},
                            QString::fromLatin1(moneyTable.currency) == QLatin1String(baseCurrency)};
        for (const char *field : moneyTable.fields) {
            const QString name = QString::fromLatin1(field);
            if (resolves(db, table, QStringLiteral("t.") + name))
                entry.fields << name;
        }
        if (!entry.fields.isEmpty())
            mirrored << entry;
    }
    return mirrored;
}

// Counts the list and not the database, so a table that a file lacks is still included.
int DatabaseService::_moneyMirrorTableCount()
{
    return int(std::size(moneyTables));
}

// Also taken from the list; a column name that several tables share counts once for each table.
int DatabaseService::_moneyColumnCount()
{
    int columns = 0;
    for (const MoneyTable &moneyTable : moneyTables)
        columns += int(moneyTable.fields.size());
    return columns;
}

void DatabaseService::_fillOperationalMoney(SQLite::Database &db, const MirroredMoney &money)
{
    money_mirror::fillStamped(db, money, QString());
}

namespace money_mirror {

// Writes one table's rows straight to the mirror, without the view. The fields come from the
// argument, so columns dropped by _mirroredMoney stay out of the SQL. A table name that is not in
// the list writes nothing.
void fillStamped(SQLite::Database &db, const DatabaseService::MirroredMoney &money, const QString &updatedAt)
{
    for (const MoneyTable &moneyTable : moneyTables) {
        if (money.table != QLatin1String(moneyTable.table))
            continue;
        // The alias t has to match the row name passed to mirrorInsertSql below.
        const QString from = QStringLiteral(" FROM ") + money.table + QStringLiteral(" AS t");
        // Without a time each statement stamps its own.
        if (updatedAt.isEmpty())
            sql::exec(db, mirrorInsertSql(moneyTable, money.fields, QStringLiteral("t"), from));
        else
            sql::exec(db, mirrorInsertSql(moneyTable, money.fields, QStringLiteral("t"), from, QStringLiteral("?")),
                      {updatedAt});
    }
}

} // namespace money_mirror

// Sets the mirror up or refreshes it, and may be called again. The order counts: table scripts
// first, then the probe, the view, the source triggers with the fill, and the markers after the
// work they stand for, so that a failure on the way leaves a one-time step due.
void DatabaseService::_createPhaseThirteenEnterpriseFoundation(SQLite::Database &db)
{
    sql::execScript(db, QString::fromLatin1(compact_tables::moneyMirrorSql));
    sql::execScript(db, QString::fromLatin1(appliedBatchesSql));
    if (sql::tableExists(db, QStringLiteral("sync_conflicts"))) {
        const QString conflicts = QStringLiteral("sync_conflicts");
        _addColumnIfMissing(db, conflicts, QStringLiteral("remote_operation"), QStringLiteral("TEXT NOT NULL DEFAULT ''"));
        _addColumnIfMissing(db, conflicts, QStringLiteral("remote_payload_json"),
                            QStringLiteral("TEXT NOT NULL DEFAULT ''"));
        _addColumnIfMissing(db, conflicts, QStringLiteral("remote_entity_revision"),
                            QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    }

    // Read once before the loop, so the decision holds for the whole list of tables.
    const bool fillDue = !settingExists(db, moneyFillMarker);
    // Every source table and column must be there: one that is missing fails here, with SQLite's
    // own words, instead of leaving its amounts without a mirror.
    for (const MoneyTable &moneyTable : moneyTables) {
        QStringList columns{currencyFor(moneyTable, QStringLiteral("t"))};
        for (const char *field : moneyTable.fields)
            columns << QStringLiteral("t.") + QString::fromLatin1(field);
        SQLite::Statement probe(db, QStringLiteral("SELECT %1 FROM %2 AS t LIMIT 0")
                                        .arg(columns.join(QStringLiteral(", ")), QString::fromLatin1(moneyTable.table))
                                        .toStdString());
    }
    // The probe has passed by now, so no listed table or column is dropped here.
    const QList<MirroredMoney> mirrored = _mirroredMoney(db);
    createMoneyChangesView(db);
    QStringList baseTables;
    for (const MirroredMoney &money : mirrored) {
        // Not null, because the entries of mirrored were built from the same list.
        const MoneyTable *moneyTable = moneyTableOf(money.table);
        // Quoted as an SQL literal for the IN list of the base currency trigger.
        if (money.pricedInBaseCurrency)
            baseTables << QLatin1Char('\'') + money.table + QLatin1Char('\'');
        // Dropped first because CREATE TRIGGER fails on a name in use, and because a changed field
        // list has to replace the old body.
        for (const char *word : {"insert", "update"}) {
            const QString name = QStringLiteral("phase13_money_%1_%2").arg(money.table, QLatin1String(word));
            sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
            sql::exec(db, moneyTriggerSql(*moneyTable, money.fields, QLatin1String(word)));
        }
        const QString name = QStringLiteral("phase13_money_%1_delete").arg(money.table);
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
        // Goes to the mirror table directly, as the view's trigger handles inserts only. OLD.id is
        // cast because entity_id is stored as text.
        sql::exec(db, QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN\n"
                                     "DELETE FROM operational_money_amounts WHERE entity_type = '%2' "
                                     "AND entity_id = CAST(OLD.id AS TEXT);\nEND")
                          .arg(name, money.table));
        // The fill reads the source table and writes the mirror, so it does not set off the
        // triggers just made.
        if (fillDue)
            _fillOperationalMoney(db, money);
    }

    // A change of the base currency re-prices the rows priced in it.
    sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS phase13_money_base_currency_update"));
    if (sql::tableExists(db, QStringLiteral("global_business_profiles")) && !baseTables.isEmpty()) {
        const QString c = _moneyCurrencySql(QStringLiteral("NEW.base_currency"));
        // Scaling starts from source_amount and not from the old minor units. Going from IQD with
        // no minor units to USD with two, a source amount of 1500 moves from 1500 to 150000; no
        // exchange rate is applied. IS NOT also notices a change to or from NULL.
        sql::exec(db, QStringLiteral("CREATE TRIGGER phase13_money_base_currency_update "
                                     "AFTER UPDATE OF base_currency ON global_business_profiles "
                                     "WHEN OLD.base_currency IS NOT NEW.base_currency BEGIN\n"
                                     "UPDATE operational_money_amounts SET currency = %1, minor_unit = %2, "
                                     "amount_minor = %3, updated_at = %4 WHERE entity_type IN (%5);\nEND")
                          .arg(c, _moneyMinorUnitSql(QStringLiteral("NEW.base_currency")),
                               core::minorUnitsSql(QStringLiteral("COALESCE(source_amount, 0) * (")
                                                   + _moneyFactorSql(QStringLiteral("NEW.base_currency"))
                                                   + QLatin1Char(')')),
                               isoNowSql, baseTables.join(QStringLiteral(", "))));
    }
    // Comes after the loop: if one table's fill throws, the marker stays absent and the next run
    // fills again, which REPLACE permits.
    if (fillDue)
        _writeSetting(db, QString::fromLatin1(moneyFillMarker), core::nowIsoUtc());

    if (!settingExists(db, baselineMarker))
        _runDeltaBaseline(db);

    // IGNORE keeps the time of the first completed setup.
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO settings(key, value) VALUES (?, ?)"),
              {QString::fromLatin1(foundationMarker), core::nowIsoUtc()});
}

// Moves an older file to the view form without the full setup. The view's presence marks a file as
// done, and amounts already mirrored are left as they are. Returns true just when triggers were
// rewritten.
bool DatabaseService::_compactMoneyMirror(SQLite::Database &db)
{
    // Files made before carry the mirror's statement in the triggers of every mirrored table.
    if (sql::viewExists(db, QString::fromLatin1(moneyChangesView)))
        return false;
    // Each trigger the file has is made again with the fields it names.
    struct Found {
        // This pointer and word refer to static data, the table list and a string literal, so they
        // remain valid after the row callback returns.
        const MoneyTable *moneyTable;
        QStringList fields;
        const char *word;
    };
    QList<Found> found;
    // Needs AS name after the quoted word, so other quoted words in a trigger body are not taken
    // for fields.
    static const QRegularExpression fieldName(QStringLiteral("SELECT '([a-z0-9_]+)' AS name"));
    // The triggers are gathered first and changed later, so the schema table is not altered while
    // it is being read. The backslashes make LIKE take the underscores literally instead of as
    // wildcards.
    sql::forEach(db, QStringLiteral("SELECT tbl_name, name, sql FROM sqlite_master WHERE type = 'trigger' "
                                    "AND name LIKE 'phase13\\_money\\_%' ESCAPE '\\' ORDER BY rowid"),
                 {}, [&](const SQLite::Statement &row) {
                     const QString table = QString::fromUtf8(row.getColumn(0).getText());
                     const QString name = QString::fromUtf8(row.getColumn(1).getText());
                     const MoneyTable *mirrored = moneyTableOf(table);
                     // Passes over triggers on other tables, such as the one for the base
                     // currency.
                     if (!mirrored)
                         return;
                     for (const char *word : {"insert", "update"}) {
                         // The whole name must match, so the delete triggers, which do not write
                         // amounts, are left as they are.
                         if (name != QStringLiteral("phase13_money_%1_%2").arg(table, QLatin1String(word)))
                             continue;
                         // The fields come from the file's own trigger and not from the list, so
                         // the new one names no column that the old one did not.
                         Found trigger{mirrored, {}, word};
                         QRegularExpressionMatchIterator names =
                             fieldName.globalMatch(QString::fromUtf8(row.getColumn(2).getText()));
                         while (names.hasNext())
                             trigger.fields << names.next().captured(1);
                         // A body in which no field name was found is left alone, since rebuilding
                         // it would give a trigger without columns.
                         if (!trigger.fields.isEmpty())
                             found.append(trigger);
                     }
                 });
    // With nothing to convert, the view is not created either.
    if (found.isEmpty())
        return false;
    // A savepoint, since the first write may already hold a transaction when the file check ends.
    sql::savepoint(db, "compact_money_mirror", [&] {
        createMoneyChangesView(db);
        for (const Found &trigger : found) {
            // No IF EXISTS is needed, as the name was just read from the schema.
            sql::exec(db, QStringLiteral("DROP TRIGGER phase13_money_%1_%2")
                              .arg(QLatin1String(trigger.moneyTable->table), QLatin1String(trigger.word)));
            sql::exec(db, moneyTriggerSql(*trigger.moneyTable, trigger.fields, QLatin1String(trigger.word)));
        }
    });
    return true;
}

// Brings rows that already exist into sync: each gets a revision if it has none and one queued
// upsert. Excluded tables and those without an id column are passed over.
void DatabaseService::_runDeltaBaseline(SQLite::Database &db)
{
    QStringList excluded = portable_tables::captureExclusions();
    excluded << QStringLiteral("accounting_vizivoro");
    for (const QString &table : portable_tables::names()) {
        if (excluded.contains(table) || !resolves(db, table, QStringLiteral("t.id")))
            continue;
        // IGNORE keeps a revision that is already there: a row at 5 stays at 5, and an unknown one
        // starts at local 1 and server 0. This has to run before the queue insert, which reads the
        // number back.
        sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO sync_entity_revisions(entity_type, entity_id, "
                                     "local_revision, server_revision, updated_at) "
                                     "SELECT '%1', CAST(id AS TEXT), 1, 0, %2 FROM %1")
                          .arg(table, isoNowSql));
        // randomblob is evaluated per row, so each event gets its own 32 hex digits. A row already
        // queued is not added twice: its entry takes the new id, time and revision, and its
        // attempts and error are reset. WHERE 1 = 1 is there for the parser, as in the view's
        // trigger.
        sql::exec(db, QStringLiteral("INSERT INTO sync_change_outbox(event_id, entity_type, entity_id, operation, "
                                     "local_revision, created_at) "
                                     "SELECT lower(hex(randomblob(16))), '%1', CAST(t.id AS TEXT), 'upsert', "
                                     "(SELECT r.local_revision FROM sync_entity_revisions r WHERE r.entity_type = '%1' "
                                     "AND r.entity_id = CAST(t.id AS TEXT)), %2 FROM %1 t WHERE 1 = 1 "
                                     "ON CONFLICT(entity_type, entity_id) DO UPDATE SET event_id = excluded.event_id, "
                                     "operation = excluded.operation, local_revision = excluded.local_revision, "
                                     "created_at = excluded.created_at, attempt_count = 0, last_error = ''")
                          .arg(table, isoNowSql));
    }
    sql::exec(db, QStringLiteral("DELETE FROM sync_change_outbox WHERE entity_type = 'business_snapshot'"));
    // Written after the last table, so a run that fails part way is repeated; both inserts
    // tolerate rows from the earlier try.
    _writeSetting(db, QString::fromLatin1(baselineMarker), core::nowIsoUtc());
}
