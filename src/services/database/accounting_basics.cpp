/*
 * Reads financial figures from journal lines kept in minor units and from the business tables, and
 * keeps the record of integrity runs. The period summary and the executive snapshot first go
 * through ensureAccountingLedgerCurrent, which looks at the single dirty-flag row in
 * accounting_posting_outbox and calls synchronizeAccountingLedger when needed. getTotals mixes
 * direct sums over business tables with two such period summaries. Account balances are debit
 * minus credit, so an account in credit comes out negative until a caller flips the sign.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <cmath>

// What the business records store needs of the ledger: minor units, the accounting money profile,
// period locks, the dirty flag, the stored integrity runs and the figures read from journal lines.
// Posting documents into journals belongs to the ledger's own files.

namespace {

// getAccountingPeriodSummary joins these codes straight into an SQL list, so they must stay plain
// text without quotes. An account left out here never reaches the profit figures.
const QStringList profitAndLossAccounts = {
    QStringLiteral("4000"), QStringLiteral("4100"), QStringLiteral("4900"), QStringLiteral("4905"),
    QStringLiteral("5000"), QStringLiteral("6000"), QStringLiteral("6100"), QStringLiteral("6110"),
    QStringLiteral("6200"), QStringLiteral("6210"), QStringLiteral("6300"), QStringLiteral("6310"),
};

// Bounds are compared with entry_date as text, which gives time order only while both sides use
// the same ISO layout.
QString dayStartText(const QDate &date)
{
    return core::isoLocal(QDateTime(date, QTime(0, 0)));
}

// The last millisecond of the day, for use with <=, so a range from one day to the same day covers
// all of it.
QString dayEndText(const QDate &date)
{
    return core::isoLocal(QDateTime(date, QTime(23, 59, 59, 999)));
}

// The balance (debit minus credit, in major units) of one account over every journal line.
double accountBalance(SQLite::Database &db, const QString &code, qint64 factor)
{
    // COALESCE turns an account without lines into 0. The sum is taken in minor units and divided
    // once at the end: debits of 12500 and credits of 2500 at factor 100 give 100.0. The factor
    // must not be zero.
    return sql::scalar(db,
                       QStringLiteral("SELECT COALESCE(SUM(debit_minor - credit_minor), 0) FROM accounting_journal_lines "
                                      "WHERE account_code = ?"),
                       {code})
               .toDouble()
        / double(factor);
}

} // namespace

// Throws when the day of the moment lies in a locked period. The day is read in the moment's own
// time zone, so a UTC time near midnight may count for another day than local time would.
void DatabaseService::_assertAccountingDateOpen(SQLite::Database &db, const QDateTime &moment)
{
    const QString day = moment.date().toString(QStringLiteral("yyyy-MM-dd"));
    // Dates written year first sort as text in calendar order. Both ends belong to the lock, so
    // one from the 1st to the 31st still catches the 31st. Where locks overlap, the lowest id
    // supplies the name.
    const QVariant name = sql::scalar(db,
                                      QStringLiteral("SELECT period_name FROM accounting_period_locks WHERE is_locked = 1 "
                                                     "AND start_date <= ? AND end_date >= ? ORDER BY id LIMIT 1"),
                                      {day, day});
    if (name.isValid())
        throw StateError(QStringLiteral("ACCOUNTING_PERIOD_LOCKED:") + name.toString());
}

void DatabaseService::ensureAccountingLedgerCurrent()
{
    SQLite::Database &db = database();
    if (!sql::tableExists(db, QStringLiteral("accounting_posting_outbox"))) {
        synchronizeAccountingLedger();
        return;
    }
    const QVariantMap row
        = sql::selectOne(db, QStringLiteral("SELECT dirty FROM accounting_posting_outbox WHERE id = 1"));
    // A missing row counts as dirty, just like a missing table above; a row has to say otherwise
    // before the synchronization is skipped.
    if (row.isEmpty() || store::integer(row, "dirty", 1) == 1)
        synchronizeAccountingLedger();
}

void DatabaseService::synchronizeAccountingLedger()
{
    SQLite::Database &db = database();
    _createAccountingTables(db);
    sql::transaction(db, [&] {
        // This leaves only the lambda, so the transaction ends with nothing written.
        if (!sql::tableExists(db, QStringLiteral("accounting_posting_outbox")))
            return;
        // The id is fixed at 1: the first call inserts the row and later calls update that same
        // row, which keeps the flag a single value.
        sql::exec(db, QStringLiteral("INSERT INTO accounting_posting_outbox(id, dirty, dirty_reason, changed_at) "
                                     "VALUES (1, 0, '', ?) ON CONFLICT(id) DO UPDATE SET dirty = 0, dirty_reason = '', "
                                     "changed_at = excluded.changed_at"),
                  {core::nowIsoUtc()});
    });
}

// Returns one text per kind of problem found, and an empty list when there is none. The actor is
// used only in the stored run, so it has no effect unless recordAudit is set.
QStringList DatabaseService::validateAccountingIntegrity(const QString &actor, bool rebuildLedger, bool recordAudit)
{
    SQLite::Database &db = database();
    // Read before the optional rebuild, because synchronizing clears the flag and the stored run
    // would then always say the ledger was clean.
    bool wasDirty = false;
    if (sql::tableExists(db, QStringLiteral("accounting_posting_outbox"))) {
        const QVariantMap row
            = sql::selectOne(db, QStringLiteral("SELECT dirty FROM accounting_posting_outbox WHERE id = 1"));
        wasDirty = row.isEmpty() || store::integer(row, "dirty", 1) == 1;
    }
    if (rebuildLedger)
        synchronizeAccountingLedger();
    // An empty currency throws before the first check, so such a call leaves no run behind.
    const MoneyProfile profile = _accountingMoneyProfile(db);
    if (profile.currency.isEmpty())
        throw StateError(QStringLiteral("Accounting currency is missing"));

    QStringList issues;
    int foreignKeyViolations = 0;
    // SQLite returns one row per violation here, over all tables, whether or not foreign keys are
    // being enforced on this connection.
    sql::forEach(db, QStringLiteral("PRAGMA foreign_key_check"), {},
                 [&](const SQLite::Statement &) { ++foreignKeyViolations; });
    if (foreignKeyViolations > 0)
        issues.append(QStringLiteral("%1 foreign-key violation(s)").arg(foreignKeyViolations));
    // This test does not depend on a declared foreign key. Where one is declared, the same item
    // can show up in both issues.
    const qint64 orphanItems = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM invoice_items ii WHERE NOT EXISTS "
                                                              "(SELECT 1 FROM invoices i WHERE i.id = ii.invoice_id)"))
                                   .toLongLong();
    if (orphanItems > 0)
        issues.append(QStringLiteral("%1 orphan invoice item(s)").arg(orphanItems));

    if (recordAudit) {
        // Stock value counts active products with stock above zero. It is stored beside the
        // balance of account 1200 so the two can be compared; a difference between them adds no
        // issue and does not change the status.
        const double stockValue = sql::scalar(db, QStringLiteral("SELECT COALESCE(SUM(stock * cost_price), 0) FROM products "
                                                                 "WHERE is_active = 1 AND stock > 0"))
                                      .toDouble();
        const double ledgerInventory = accountBalance(db, QStringLiteral("1200"), profile.factor);
        core::JsonValue issueList = core::JsonValue::array();
        for (const QString &issue : issues)
            issueList.append(core::JsonValue(issue));
        // The insert and the trimming share one transaction, so a failure in either leaves the
        // table as it was.
        sql::transaction(db, [&] {
            sql::exec(db,
                      QStringLiteral("INSERT INTO accounting_integrity_runs(checked_at, status, issue_count, issues_json, "
                                     "base_currency, minor_unit, stock_value_minor, ledger_inventory_minor, "
                                     "foreign_key_violations, ledger_was_dirty, actor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {core::nowIsoUtc(), issues.isEmpty() ? QStringLiteral("passed") : QStringLiteral("failed"),
                       qint64(issues.size()), issueList.toCompactText(), profile.currency, profile.minorUnits,
                       _toMinorUnits(stockValue, profile.factor), _toMinorUnits(ledgerInventory, profile.factor),
                       foreignKeyViolations, wasDirty ? 1 : 0, actor});
            // Keeps the newest 2000 runs. The timestamps are ISO text in UTC and so sort by time,
            // and the id decides between runs with the same stamp.
            sql::exec(db, QStringLiteral("DELETE FROM accounting_integrity_runs WHERE id NOT IN (SELECT id FROM "
                                         "accounting_integrity_runs ORDER BY checked_at DESC, id DESC LIMIT 2000)"));
        });
    }
    return issues;
}

// Brings the ledger up to date, then sums the journal between the given days, both included. A
// missing bound leaves that side open, so two missing bounds cover the whole ledger. An empty
// currency or negative minor units throw.
AccountingPeriodSummary DatabaseService::getAccountingPeriodSummary(std::optional<QDate> start, std::optional<QDate> end)
{
    ensureAccountingLedgerCurrent();
    SQLite::Database &db = database();
    const MoneyProfile profile = _accountingMoneyProfile(db);
    if (profile.currency.isEmpty() || profile.minorUnits < 0)
        throw StateError(QStringLiteral("Accounting money profile is invalid"));

    // The neutral first condition lets each bound be added with AND. The text and the bound values
    // must grow in the same order, since both queries below use the pair.
    QString window = QStringLiteral("1 = 1");
    sql::Params bounds;
    if (start) {
        window += QStringLiteral(" AND j.entry_date >= ?");
        bounds.append(dayStartText(*start));
    }
    if (end) {
        window += QStringLiteral(" AND j.entry_date <= ?");
        bounds.append(dayEndText(*end));
    }
    // An account without lines in the window is absent from this map, not zero. Signs are left as
    // debit minus credit: credits of 50000 alone at factor 100 arrive as -500.0.
    QMap<QString, double> balances;
    sql::forEach(db,
                 QStringLiteral("SELECT l.account_code, SUM(l.debit_minor - l.credit_minor) FROM accounting_journal_lines l "
                                "JOIN accounting_journal j ON j.id = l.journal_id WHERE %1 AND l.account_code IN ('%2') "
                                "GROUP BY l.account_code")
                     .arg(window, profitAndLossAccounts.join(QStringLiteral("','"))),
                 bounds, [&](const SQLite::Statement &row) {
                     balances.insert(QString::fromUtf8(row.getColumn(0).getText()),
                                     row.getColumn(1).getDouble() / double(profile.factor));
                 });
    // Debits and credits are summed apart because a balance would hide the flows: 300 in and 120
    // out must give both figures, not 180. Without lines, both are 0.
    const QVariantMap cash = sql::selectOne(
        db,
        QStringLiteral("SELECT COALESCE(SUM(l.debit_minor), 0) AS inflow, COALESCE(SUM(l.credit_minor), 0) AS outflow "
                       "FROM accounting_journal_lines l JOIN accounting_journal j ON j.id = l.journal_id "
                       "WHERE %1 AND l.account_code = '1000'")
            .arg(window),
        bounds);
    return AccountingPeriodSummary::fromLedgerBalances(balances, store::real(cash, "inflow", 0) / double(profile.factor),
                                                       store::real(cash, "outflow", 0) / double(profile.factor));
}

// Despite reading like a plain getter, this writes: each successful call stores an integrity run.
// The issues found are not returned to the caller; they are only in that run.
QVariantMap DatabaseService::getExecutiveAccountingSnapshot()
{
    ensureAccountingLedgerCurrent();
    SQLite::Database &db = database();
    const MoneyProfile profile = _accountingMoneyProfile(db);
    validateAccountingIntegrity(QStringLiteral("executive_dashboard"), false, true);
    QVariantMap snapshot;
    snapshot.insert(QStringLiteral("cash"), accountBalance(db, QStringLiteral("1000"), profile.factor));
    snapshot.insert(QStringLiteral("receivables"), accountBalance(db, QStringLiteral("1100"), profile.factor));
    // The sign is flipped so that money owed reads as positive: credits 80 above debits give a
    // balance of -80 and a figure of 80.
    snapshot.insert(QStringLiteral("payables"), -accountBalance(db, QStringLiteral("2000"), profile.factor));
    // Takes the latest close of the active company and branch. A setting that is missing or null
    // falls back to 1, and the cast is there because settings are compared with numeric ids.
    const QVariantMap close = sql::selectOne(db, QStringLiteral(R"SQL(
SELECT business_date, status, cash_difference_minor, minor_unit FROM daily_financial_closes
WHERE company_id = CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_company_id'), '1') AS INTEGER)
  AND branch_id = CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_branch_id'), '1') AS INTEGER)
ORDER BY business_date DESC, id DESC LIMIT 1
)SQL"));
    // Columns turn into keys such as daily_close_status. With no close there are no such keys, so
    // readers must test for them. The cash difference stays in minor units, unlike the balances
    // above, and minor_unit travels with it.
    for (auto it = close.cbegin(); it != close.cend(); ++it)
        snapshot.insert(QStringLiteral("daily_close_") + it.key(), it.value());
    return snapshot;
}

// Sales, expense, stock and wallet figures come straight from the business tables, while cost and
// profit come from the ledger, so the two groups need not agree to the cent. An exception from the
// period summary leaves the caller without any totals.
QMap<QString, double> DatabaseService::getTotals()
{
    SQLite::Database &db = database();
    // Null and missing results both become 0.0, so the totals never carry an undefined number.
    // Queries passed here are read as Latin-1.
    const auto value = [&](const char *query) {
        const QVariant result = sql::scalar(db, QString::fromLatin1(query));
        return result.isValid() && !result.isNull() ? result.toDouble() : 0.0;
    };
    QMap<QString, double> totals;
    const double grossRevenue = value("SELECT COALESCE(SUM(total), 0) FROM invoices WHERE is_voided = 0");
    // Credit notes of voided invoices are left out, because their invoices are not in the gross
    // figure they are taken from.
    const double credited = value("SELECT COALESCE(SUM(c.amount), 0) FROM credit_notes c JOIN invoices i "
                                  "ON i.id = c.invoice_id WHERE i.is_voided = 0");
    totals.insert(QStringLiteral("revenue"), store::notBelowZero(grossRevenue - credited));
    totals.insert(QStringLiteral("paid"), value("SELECT COALESCE(SUM(paid), 0) FROM invoices WHERE is_voided = 0"));
    totals.insert(QStringLiteral("grossRevenue"), grossRevenue);
    totals.insert(QStringLiteral("credited"), credited);
    // MAX with two arguments works per invoice in SQLite, so an overpaid invoice does not lower
    // what others owe: -30 and 30 give 30, not 0. Credit notes are summed per invoice before the
    // join, or an invoice with two notes would be counted twice. Only notes that reduce the
    // customer balance count.
    totals.insert(QStringLiteral("due"), value(R"SQL(
SELECT COALESCE(SUM(MAX(0, i.total - i.paid - COALESCE(c.amount, 0))), 0) FROM invoices i
LEFT JOIN (SELECT invoice_id, SUM(amount) AS amount FROM credit_notes WHERE reduce_customer_balance = 1
           GROUP BY invoice_id) c ON c.invoice_id = i.id
WHERE i.is_voided = 0
)SQL"));
    totals.insert(QStringLiteral("expenses"), value("SELECT COALESCE(SUM(amount), 0) FROM expenses"));
    const double invoiceCount = value("SELECT COUNT(*) FROM invoices WHERE is_voided = 0");
    const double productCount = value("SELECT COUNT(*) FROM products WHERE is_active = 1");
    const double customerCount = value("SELECT COUNT(*) FROM customers WHERE is_active = 1");
    const double stockValue = value("SELECT COALESCE(SUM(stock * cost_price), 0) FROM products WHERE is_active = 1");

    const AccountingPeriodSummary all = getAccountingPeriodSummary(std::nullopt, std::nullopt);
    totals.insert(QStringLiteral("cogs"), all.costOfGoodsSold);
    totals.insert(QStringLiteral("grossProfit"), all.grossProfit());
    totals.insert(QStringLiteral("net"), all.netProfit());
    const QDate today = core::Clock::today();
    // The same day serves as both bounds, which stretch from midnight to its last millisecond.
    const AccountingPeriodSummary day = getAccountingPeriodSummary(today, today);
    totals.insert(QStringLiteral("todayRevenue"), day.revenue - day.salesReturns);
    totals.insert(QStringLiteral("todayCogs"), day.costOfGoodsSold);
    totals.insert(QStringLiteral("todayTotalCosts"), day.totalCosts());
    totals.insert(QStringLiteral("todayNet"), day.netProfit());
    totals.insert(QStringLiteral("todayCashInflow"), day.cashInflow);
    totals.insert(QStringLiteral("todayCashOutflow"), day.cashOutflow);
    totals.insert(QStringLiteral("invoices"), invoiceCount);
    totals.insert(QStringLiteral("products"), productCount);
    totals.insert(QStringLiteral("customers"), customerCount);
    totals.insert(QStringLiteral("stockValue"), stockValue);

    // Six days back plus today makes seven days, so salesDay0 is the oldest and salesDay6 is
    // today.
    const QDate firstDay = today.addDays(-6);
    QMap<QString, double> salesByDay;
    // Credit minus debit makes sales positive. This query reads the credit and debit columns
    // rather than the minor ones, so no factor is applied. The first ten characters of entry_date
    // are the day. Later dates are not filtered out here, but the loop below never looks them up.
    sql::forEach(db,
                 QStringLiteral("SELECT SUBSTR(j.entry_date, 1, 10), SUM(l.credit - l.debit) FROM accounting_journal_lines l "
                                "JOIN accounting_journal j ON j.id = l.journal_id WHERE l.account_code IN ('4000', '4100') "
                                "AND j.entry_date >= ? GROUP BY SUBSTR(j.entry_date, 1, 10)"),
                 {dayStartText(firstDay)}, [&](const SQLite::Statement &row) {
                     salesByDay.insert(QString::fromUtf8(row.getColumn(0).getText()), row.getColumn(1).getDouble());
                 });
    // A day without sales gets 0.0, so all seven keys exist. The key format must match the ten
    // characters cut out in the query.
    for (int i = 0; i < 7; ++i)
        totals.insert(QStringLiteral("salesDay%1").arg(i),
                      salesByDay.value(firstDay.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), 0.0));

    // Stock equal to the minimum already counts as low, so 5 on hand with a minimum of 5 is
    // included.
    totals.insert(QStringLiteral("lowStock"), value("SELECT COUNT(*) FROM products WHERE is_active = 1 AND stock <= min_stock"));
    totals.insert(QStringLiteral("purchaseValue"), value("SELECT COALESCE(SUM(total), 0) FROM purchases"));
    totals.insert(QStringLiteral("estimates"), value("SELECT COUNT(*) FROM estimates"));
    // Only the opening balance is multiplied by its rate, with 1 standing in for a rate that is
    // null or not above zero; transaction amounts are added as they stand. An opening 100 at 1.5
    // with transactions of -30 gives 120. Summing transactions per wallet first keeps the opening
    // balance from being counted once per transaction.
    totals.insert(QStringLiteral("walletBalance"), value(R"SQL(
SELECT COALESCE(SUM(w.opening_balance * (CASE WHEN w.opening_exchange_rate > 0 THEN w.opening_exchange_rate ELSE 1 END)
                    + COALESCE(t.amount, 0)), 0)
FROM wallets w LEFT JOIN (SELECT wallet_id, SUM(amount) AS amount FROM wallet_transactions GROUP BY wallet_id) t
  ON t.wallet_id = w.id
WHERE w.is_active = 1
)SQL"));
    // Incoming transfers and currency exchanges are excluded, since they would otherwise count as
    // income when money only changes wallets.
    totals.insert(QStringLiteral("walletIncome"), value(R"SQL(
SELECT COALESCE(SUM(t.amount), 0) FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id
WHERE w.is_active = 1 AND t.amount > 0 AND t.type NOT IN ('transfer_in', 'fx_in')
)SQL"));
    // The mirror of the income figure, with the sign turned: an amount of -40 adds 40.
    totals.insert(QStringLiteral("walletOut"), value(R"SQL(
SELECT COALESCE(SUM(-t.amount), 0) FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id
WHERE w.is_active = 1 AND t.amount < 0 AND t.type NOT IN ('transfer_out', 'fx_out')
)SQL"));
    return totals;
}
