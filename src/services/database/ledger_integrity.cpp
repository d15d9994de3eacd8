/*
 * Counts broken rows in the business tables, compares the stock value with the ledger and collects
 * each problem as a line of text, so an empty list means that nothing was found. A run may first
 * bring the ledger up to date, then gathers its findings read-only, and may store them as one row
 * in accounting_integrity_runs. The money mirror is handled apart: its validation recomputes the
 * minor-unit amounts from the source rows and compares them with the stored ones. The repair runs
 * that validation, refills the mirror if something differs, and validates again before it reports
 * success.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/money.h"
#include "services/database/money_mirror.h"
#include "services/database/sql.h"

// The integrity validation of the books and the check and repair of the operational money mirror.

namespace {

// One counting check: the tables it reads, the query giving the count and the text behind it.
struct CountCheck
{
    // Each table that the query names should be listed here, because runChecks skips the check
    // when one of them is absent. The list does not own its strings' array; that array lives as
    // long as the constant arrays below.
    std::initializer_list<const char *> tables;
    const char *query;
    // Starts with a space because the count is put directly in front of it: 3 gives "3 orphan
    // invoice item(s)".
    const char *text;
};

// Purchases keep their own currency; these checks compare them with base-money documents.
#define PURCHASE_RATE "(CASE WHEN p.exchange_rate > 0 THEN p.exchange_rate ELSE 1 END)"

// Amounts are compared with a tolerance of 0.01, quantities and signs with 0.0001, since the
// columns hold fractional numbers. An invoice with subtotal 100, discount 10 and tax 18 must total
// 108; a stored 108.02 is counted. An invoice without items is compared with a line sum of 0.
// Quantities are brought to base units first: 2 at unit_factor 12 count as 24, and a factor that
// is null or not positive counts as 1. Results are reported in the order of this array.
const CountCheck checksBeforeInventory[] = {
    {{"invoice_items", "invoices"},
     "SELECT COUNT(*) FROM invoice_items ii WHERE NOT EXISTS (SELECT 1 FROM invoices i WHERE i.id = ii.invoice_id)",
     " orphan invoice item(s)"},
    {{"purchase_items", "purchases"},
     "SELECT COUNT(*) FROM purchase_items pi WHERE NOT EXISTS (SELECT 1 FROM purchases p WHERE p.id = pi.purchase_id)",
     " orphan purchase item(s)"},
    {{"products"}, "SELECT COUNT(*) FROM products WHERE stock < -0.0001 OR cost_price < 0",
     " invalid inventory product(s)"},
    {{"invoices", "invoice_items"},
     "SELECT COUNT(*) FROM invoices i LEFT JOIN (SELECT invoice_id, SUM(total) AS lines FROM invoice_items "
     "GROUP BY invoice_id) it ON it.invoice_id = i.id WHERE i.subtotal < -0.0001 OR i.discount < -0.0001 "
     "OR i.tax < -0.0001 OR i.total < -0.0001 OR i.paid < -0.0001 OR i.paid > i.total + 0.01 "
     "OR ABS(i.subtotal - COALESCE(it.lines, 0)) > 0.01 OR ABS(i.total - (i.subtotal - i.discount + i.tax)) > 0.01",
     " invalid sales invoice total(s)"},
    {{"purchases", "purchase_items"},
     "SELECT COUNT(*) FROM purchases i LEFT JOIN (SELECT purchase_id, SUM(total) AS lines FROM purchase_items "
     "GROUP BY purchase_id) it ON it.purchase_id = i.id WHERE i.subtotal < -0.0001 OR i.discount < -0.0001 "
     "OR i.tax < -0.0001 OR i.total < -0.0001 OR i.paid < -0.0001 OR i.paid > i.total + 0.01 "
     "OR ABS(i.subtotal - COALESCE(it.lines, 0)) > 0.01 OR ABS(i.total - (i.subtotal - i.discount + i.tax)) > 0.01",
     " invalid purchase total(s)"},
    {{"invoices", "payments", "credit_notes"},
     "SELECT COUNT(*) FROM invoices i WHERE i.is_voided = 0 AND ("
     "COALESCE((SELECT SUM(amount) FROM payments p WHERE p.invoice_id = i.id), 0) > i.paid + 0.01 OR "
     "COALESCE((SELECT SUM(amount) FROM credit_notes c WHERE c.invoice_id = i.id AND c.reduce_customer_balance = 1), 0)"
     " > i.total - i.paid + 0.01)",
     " invalid customer settlement(s)"},
    {{"purchases", "supplier_payments", "supplier_returns"},
     "SELECT COUNT(*) FROM purchases p WHERE p.paid * " PURCHASE_RATE
     " + COALESCE((SELECT SUM(amount) FROM supplier_payments s WHERE s.purchase_id = p.id), 0)"
     " + COALESCE((SELECT SUM(payable_credit_amount) FROM supplier_returns r WHERE r.purchase_id = p.id AND "
     "r.is_voided = 0), 0) * " PURCHASE_RATE " > p.total * " PURCHASE_RATE " + 0.01",
     " over-settled supplier purchase(s)"},
    {{"credit_notes", "credit_note_items", "invoice_items"},
     "SELECT COUNT(*) FROM (SELECT c.invoice_id, ci.product_id, SUM(ci.qty * CASE WHEN ci.unit_factor > 0 THEN "
     "ci.unit_factor ELSE 1 END) AS q FROM credit_note_items ci JOIN credit_notes c ON c.id = ci.credit_note_id "
     "WHERE ci.product_id IS NOT NULL GROUP BY c.invoice_id, ci.product_id) r WHERE r.q > COALESCE((SELECT "
     "SUM(ii.qty * CASE WHEN ii.unit_factor > 0 THEN ii.unit_factor ELSE 1 END) FROM invoice_items ii WHERE "
     "ii.invoice_id = r.invoice_id AND ii.product_id = r.product_id), 0) + 0.0001",
     " over-returned customer product(s)"},
    {{"supplier_returns", "supplier_return_items", "purchase_items"},
     "SELECT COUNT(*) FROM (SELECT s.purchase_id, si.product_id, SUM(si.qty * CASE WHEN si.unit_factor > 0 THEN "
     "si.unit_factor ELSE 1 END) AS q FROM supplier_return_items si JOIN supplier_returns s ON "
     "s.id = si.supplier_return_id WHERE s.is_voided = 0 AND si.product_id IS NOT NULL GROUP BY s.purchase_id, "
     "si.product_id) r WHERE r.q > COALESCE((SELECT SUM(pi.qty * CASE WHEN pi.unit_factor > 0 THEN pi.unit_factor "
     "ELSE 1 END) FROM purchase_items pi WHERE pi.purchase_id = r.purchase_id AND pi.product_id = r.product_id), 0) "
     "+ 0.0001",
     " over-returned supplier product(s)"},
    {{"payments", "invoices", "credit_notes", "supplier_payments", "suppliers", "supplier_returns", "purchases"},
     "SELECT (SELECT COUNT(*) FROM payments x WHERE NOT EXISTS (SELECT 1 FROM invoices i WHERE i.id = x.invoice_id))"
     " + (SELECT COUNT(*) FROM credit_notes x WHERE NOT EXISTS (SELECT 1 FROM invoices i WHERE i.id = x.invoice_id))"
     " + (SELECT COUNT(*) FROM supplier_payments x WHERE NOT EXISTS (SELECT 1 FROM suppliers s WHERE "
     "s.id = x.supplier_id)) + (SELECT COUNT(*) FROM supplier_returns x WHERE NOT EXISTS (SELECT 1 FROM purchases p "
     "WHERE p.id = x.purchase_id))",
     " orphan commercial document(s)"},
    {{"wallet_transactions", "wallets"},
     "SELECT COUNT(*) FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id "
     "WHERE UPPER(TRIM(t.currency)) <> UPPER(TRIM(w.currency))",
     " wallet transaction currency mismatch(es)"},
    {{"invoices", "payments", "wallet_transactions"},
     "SELECT COUNT(*) FROM invoices i WHERE i.is_voided = 0 AND i.paid - COALESCE((SELECT SUM(amount) FROM payments p "
     "WHERE p.invoice_id = i.id), 0) > 0.0001 AND NOT EXISTS (SELECT 1 FROM wallet_transactions t WHERE "
     "t.type = 'sale' AND t.reference = i.invoice_no AND t.amount > 0 AND UPPER(TRIM(t.currency)) = "
     "UPPER(TRIM(i.currency)))",
     " paid sale(s) without matching wallet receipt"},
    {{"purchases", "supplier_payments", "wallet_transactions"},
     "SELECT COUNT(*) FROM purchases p WHERE p.paid * " PURCHASE_RATE " - COALESCE((SELECT SUM(amount) FROM "
     "supplier_payments s WHERE s.purchase_id = p.id), 0) > 0.0001 AND NOT EXISTS (SELECT 1 FROM wallet_transactions t "
     "WHERE t.type = 'purchase' AND t.reference = p.reference_no AND t.amount < 0 AND UPPER(TRIM(t.currency)) = "
     "UPPER(TRIM(p.currency)))",
     " paid purchase(s) without matching wallet payment"},
};

// Payroll and asset totals get a wider tolerance of 0.05. A slip with gross 1000 and deductions
// 200 passes with net 800 and is counted with net 800.06. Draft periods are left out, and the
// inner join also drops periods that have no slips, while a depreciation run without lines is
// still compared with 0.
const CountCheck checksAfterJournals[] = {
    {{"payroll_slips"},
     "SELECT COUNT(*) FROM payroll_slips WHERE ABS(gross_pay - deduction_total - net_pay) > 0.05 "
     "OR paid_amount < -0.0001 OR paid_amount > net_pay + 0.05",
     " invalid payroll slip(s)"},
    {{"payroll_periods", "payroll_slips"},
     "SELECT COUNT(*) FROM payroll_periods p JOIN (SELECT payroll_period_id, SUM(gross_pay) AS g, "
     "SUM(deduction_total) AS d, SUM(employer_cost_total) AS e, SUM(net_pay) AS n, SUM(paid_amount) AS pd "
     "FROM payroll_slips GROUP BY payroll_period_id) s ON s.payroll_period_id = p.id WHERE p.status <> 'draft' AND "
     "(ABS(p.gross_total - s.g) > 0.05 OR ABS(p.deduction_total - s.d) > 0.05 OR "
     "ABS(p.employer_cost_total - s.e) > 0.05 OR ABS(p.net_total - s.n) > 0.05 OR ABS(p.paid_total - s.pd) > 0.05)",
     " invalid payroll period total(s)"},
    {{"employee_advances"},
     "SELECT COUNT(*) FROM employee_advances WHERE ABS(amount - repaid_amount - balance) > 0.05 "
     "OR balance < -0.0001 OR balance > amount + 0.05",
     " invalid employee advance(s)"},
    {{"fixed_assets"},
     "SELECT COUNT(*) FROM fixed_assets WHERE residual_value < -0.0001 OR residual_value > acquisition_cost + 0.05 "
     "OR accumulated_depreciation < -0.0001 OR accumulated_depreciation > acquisition_cost - residual_value + 0.05",
     " invalid fixed asset balance(s)"},
    {{"asset_depreciation_runs", "asset_depreciation_lines"},
     "SELECT COUNT(*) FROM asset_depreciation_runs r WHERE ABS(r.total_depreciation - COALESCE((SELECT "
     "SUM(depreciation_amount) FROM asset_depreciation_lines l WHERE l.depreciation_run_id = r.id), 0)) > 0.05",
     " invalid depreciation run total(s)"},
};

#undef PURCHASE_RATE

// Stops at the first missing table; an empty list counts as present.
bool tablesExist(SQLite::Database &db, std::initializer_list<const char *> tables)
{
    for (const char *table : tables) {
        if (!sql::tableExists(db, QString::fromLatin1(table)))
            return false;
    }
    return true;
}

// Walks the half-open range from begin to end and appends one text for each check that finds rows,
// so the number of issues is not the number of bad rows. A skipped check leaves no trace in the
// list and looks the same as one that passed.
void runChecks(SQLite::Database &db, const CountCheck *begin, const CountCheck *end, QStringList &issues)
{
    for (const CountCheck *check = begin; check != end; ++check) {
        // SQLite cannot prepare a query that names a missing table, so the check has to be skipped
        // before its query is run.
        if (!tablesExist(db, check->tables))
            continue;
        const qint64 count = sql::scalar(db, QString::fromLatin1(check->query)).toLongLong();
        if (count > 0)
            issues << QString::number(count) + QString::fromLatin1(check->text);
    }
}

// Gives the name stored with an integrity run: trimmed, "system" when blank, and cut to 120
// characters.
QString actorOf(const QString &actor)
{
    // The cut is made on code points and not on UTF-16 units, so a character stored as a surrogate
    // pair is not split in half.
    const QList<uint> codePoints = actor.trimmed().toUcs4();
    if (codePoints.isEmpty())
        return QStringLiteral("system");
    // A shorter name comes through whole, because mid stops at the end of the list.
    const QList<uint> kept = codePoints.mid(0, 120);
    // The list holds uint while fromUcs4 takes char32_t. Both are 32 bits wide here, so the cast
    // only changes the type; kept must stay alive until the string is built.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

} // namespace

// Returns the issue texts, empty when the books pass. The two switches are independent: without
// rebuildLedger the ledger is judged as it stands, and without recordAudit this method stores no
// run.
QStringList DatabaseService::validateAccountingIntegrity(const QString &actor, bool rebuildLedger, bool recordAudit)
{
    // Read before the ledger is synchronized, so the stored run tells in what state the ledger was
    // found and not how the rebuild left it.
    const bool wasDirty = isAccountingLedgerDirty();
    if (rebuildLedger)
        synchronizeAccountingLedger();
    const IntegrityFindings findings = _findAccountingIssues();
    if (recordAudit)
        _recordIntegrityRun(findings, wasDirty, actor);
    return findings.issues;
}

// Collects the findings without writing anything. Besides the texts it returns the raw figures,
// which _recordIntegrityRun stores in columns of their own.
DatabaseService::IntegrityFindings DatabaseService::_findAccountingIssues()
{
    SQLite::Database &db = database();
    const MoneyProfile profile = _accountingMoneyProfile(db);
    // The profile supplies the factor for the stock comparison below, so without a currency the
    // whole run is refused instead of giving a partial result.
    if (profile.currency.isEmpty())
        throw StateError(QStringLiteral("Accounting currency is missing"));

    IntegrityFindings found;
    found.currency = profile.currency;
    found.minorUnits = profile.minorUnits;
    // A reference into found, so texts added here are already part of the returned value.
    QStringList &issues = found.issues;
    sql::forEach(db, QStringLiteral("PRAGMA foreign_key_check"), {},
                 [&](const SQLite::Statement &) { ++found.foreignKeyViolations; });
    if (found.foreignKeyViolations > 0)
        issues << QStringLiteral("%1 foreign-key violation(s)").arg(found.foreignKeyViolations);
    runChecks(db, std::begin(checksBeforeInventory), std::end(checksBeforeInventory), issues);

    const double stockValue = sql::tableExists(db, QStringLiteral("products"))
        ? sql::scalar(db, QStringLiteral("SELECT COALESCE(SUM(stock * cost_price), 0) FROM products")).toDouble()
        : 0.0;
    // The sum is converted once, not product by product, so rounding happens a single time. With a
    // factor of 100, a stock of 3 at cost 2.50 gives 7.50 and so 750.
    found.stockMinor = _toMinorUnits(stockValue, profile.factor);
    // Takes debits minus credits on account 1200 from system journals only. A manual or adjusting
    // journal on that account therefore does not change this figure.
    found.ledgerMinor = sql::scalar(db, QStringLiteral(
        "SELECT COALESCE(SUM(l.debit_minor - l.credit_minor), 0) FROM accounting_journal_lines l "
        "JOIN accounting_journal j ON j.id = l.journal_id WHERE l.account_code = '1200' "
        "AND j.generated_by = 'system'")).toLongLong();
    // Both sides are whole minor units, so they must be equal; a difference of a single unit is
    // reported.
    if (found.stockMinor != found.ledgerMinor)
        issues << QStringLiteral("Inventory valuation mismatch (stock %1, ledger %2, minor %3)")
                      .arg(found.stockMinor)
                      .arg(found.ledgerMinor)
                      .arg(profile.minorUnits);
    // The left join keeps journals that have no lines at all. A journal is reported when its sides
    // differ or when it has fewer than two lines, so a lone line with zero on both sides appears
    // here with gap 0. Unlike the counting checks, this adds one issue per journal.
    sql::forEach(db,
                 QStringLiteral("SELECT j.entry_no, COALESCE(SUM(l.debit_minor), 0) AS d, "
                                "COALESCE(SUM(l.credit_minor), 0) AS c, COUNT(l.id) AS n FROM accounting_journal j "
                                "LEFT JOIN accounting_journal_lines l ON l.journal_id = j.id GROUP BY j.id "
                                "HAVING d <> c OR n < 2 ORDER BY j.entry_date, j.posting_key, j.id"),
                 {}, [&](const SQLite::Statement &row) {
                     // The gap has no sign: debits of 1000 against credits of 990 give 10, and so
                     // does the reverse.
                     issues << QStringLiteral("Unbalanced journal %1 (gap %2)")
                                   .arg(QString::fromUtf8(row.getColumn(0).getText()))
                                   .arg(std::llabs(row.getColumn(1).getInt64() - row.getColumn(2).getInt64()));
                 });
    runChecks(db, std::begin(checksAfterJournals), std::end(checksAfterJournals), issues);

    return found;
}

// Stores one row per run and then trims the history. The dirty flag is passed in because it has to
// be the value from before the rebuild.
void DatabaseService::_recordIntegrityRun(const IntegrityFindings &findings, bool ledgerWasDirty, const QString &actor)
{
    SQLite::Database &db = database();
    core::JsonValue issueList = core::JsonValue::array();
    for (const QString &issue : findings.issues)
        issueList.append(core::JsonValue(issue));
    // The status depends only on whether the list is empty. issue_count counts texts, so "3 orphan
    // invoice item(s)" adds 1 to it and not 3.
    sql::exec(db,
              QStringLiteral("INSERT INTO accounting_integrity_runs(checked_at, status, issue_count, issues_json, "
                             "base_currency, minor_unit, stock_value_minor, ledger_inventory_minor, "
                             "foreign_key_violations, ledger_was_dirty, actor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {core::nowIsoUtc(), findings.issues.isEmpty() ? QStringLiteral("passed") : QStringLiteral("failed"),
               qint64(findings.issues.size()), issueList.toCompactText(), findings.currency, findings.minorUnits,
               findings.stockMinor, findings.ledgerMinor, findings.foreignKeyViolations, ledgerWasDirty ? 1 : 0,
               actorOf(actor)});
    // Keeps the newest 2000 runs. It follows the insert so that the new run is included in the
    // limit, and id decides between runs with the same checked_at.
    sql::exec(db, QStringLiteral("DELETE FROM accounting_integrity_runs WHERE id NOT IN (SELECT id FROM "
                                 "accounting_integrity_runs ORDER BY checked_at DESC, id DESC LIMIT 2000)"));
}

// Returns the latest run only, as a list of at most one row; the list is empty when no run is
// stored. The sort order matches the one used for trimming.
QList<QVariantMap> DatabaseService::getAccountingIntegrityRuns()
{
    return sql::select(database(), QStringLiteral("SELECT * FROM accounting_integrity_runs "
                                                  "ORDER BY checked_at DESC, id DESC LIMIT 1"));
}

// Runs one query per table and money field, and reports the number of rows whose mirror entry is
// missing or differs. The walk starts from the source rows, so a mirror entry whose source row is
// gone is not counted.
QStringList DatabaseService::validateOperationalMoneyIntegrity()
{
    SQLite::Database &db = database();
    QStringList issues;
    for (const MirroredMoney &money : _mirroredMoney(db)) {
        // Works on a copy, since replace changes the string in place. The placeholder becomes t,
        // the alias of the source table in the query below.
        const QString currency = QString(money.currencyExpression).replace(QStringLiteral("{row}"), QStringLiteral("t"));
        for (const QString &field : money.fields) {
            // Builds the expected amount as SQL, so the comparison happens inside the database. A
            // null amount is expected to be mirrored as zero.
            const QString minor = core::minorUnitsSql(QStringLiteral("(COALESCE(t.%1, 0) * (%2))")
                                                          .arg(field, _moneyFactorSql(currency)));
            // IS NOT is used because it treats null as an ordinary value: with <>, comparing null
            // with an amount gives null and the row would escape the count. The id is cast because
            // entity_id is matched as text. The values are filled in by one arg call, so a percent
            // sign inside an inserted SQL piece is not taken for a placeholder.
            const qint64 count = sql::scalar(db,
                QStringLiteral("SELECT COUNT(*) FROM %1 t LEFT JOIN operational_money_amounts m ON "
                               "m.entity_type = '%1' AND m.entity_id = CAST(t.id AS TEXT) AND m.field_name = '%2' "
                               "WHERE m.entity_id IS NULL OR m.currency IS NOT %3 OR m.minor_unit IS NOT %4 "
                               "OR m.amount_minor IS NOT %5")
                    .arg(money.table, field, _moneyCurrencySql(currency), _moneyMinorUnitSql(currency), minor))
                                     .toLongLong();
            if (count > 0)
                issues << QStringLiteral("%1.%2 has %3 minor-unit mismatch(es)").arg(money.table, field).arg(count);
        }
    }
    return issues;
}

// Rebuilds the mirror only when the first validation finds something. Otherwise it returns at once
// with the same three keys and writes no admin entry.
QVariantMap DatabaseService::repairOperationalMoneyIntegrity(const QString &actor)
{
    const QStringList before = validateOperationalMoneyIntegrity();
    QVariantMap result;
    if (before.isEmpty()) {
        result.insert(QStringLiteral("repaired"), 0);
        result.insert(QStringLiteral("issues_before"), QStringList());
        result.insert(QStringLiteral("issues_after"), QStringList());
        return result;
    }
    SQLite::Database &db = database();
    qint64 rebuilt = 0;
    // The refill of all tables and the admin entry share one transaction, so that a rebuilt mirror
    // is not stored without its record.
    sql::transaction(db, [&] {
        // Taken once, so all entries refilled by this repair carry the same time.
        const QString now = core::nowIsoUtc();
        for (const MirroredMoney &money : _mirroredMoney(db)) {
            // Counts the entries rebuilt, not the ones that were wrong: a table with 40 rows and 3
            // money fields adds 120 even if a single amount differed.
            rebuilt += sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + money.table).toLongLong()
                * money.fields.size();
            money_mirror::fillStamped(db, money, now);
        }
        core::JsonValue issues = core::JsonValue::array();
        for (const QString &issue : before)
            issues.append(core::JsonValue(issue));
        const QString trimmed = actor.trimmed();
        // A blank actor is recorded under a name of its own, not under the "system" used for
        // integrity runs.
        _insertAdminAction(db, QStringLiteral("repair"), trimmed.isEmpty() ? QStringLiteral("backup_health_center") : trimmed,
                           0, QStringLiteral("OMI-%1").arg(core::Clock::epochMillis()),
                           QStringLiteral("operational_money_integrity"),
                           core::JsonValue::object({{QStringLiteral("issues_before"), issues},
                                                    {QStringLiteral("rows_rebuilt"), core::JsonValue(rebuilt)},
                                                    {QStringLiteral("source_values_changed"), core::JsonValue(false)}}),
                           QStringLiteral("Rebuilt derived minor-unit mirror before backup"));
    });
    // Runs once the transaction block has returned, so when this throws, the refill and its admin
    // entry have already been written.
    const QStringList after = validateOperationalMoneyIntegrity();
    if (!after.isEmpty())
        throw StateError(QStringLiteral("Operational money repair did not pass verification: ")
                         + after.join(QStringLiteral("; ")));
    result.insert(QStringLiteral("repaired"), rebuilt);
    result.insert(QStringLiteral("issues_before"), before);
    // Can only be empty here, because remaining issues have thrown above.
    result.insert(QStringLiteral("issues_after"), QStringList());
    return result;
}
