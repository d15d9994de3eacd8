/*
 * Turns ledger journals, invoices, purchases and wallets into the money figures shown on
 * statements and the dashboard. Ledger readers first bring the ledger up to date, then read sums
 * in integer minor units, by kept account totals where available or by journal lines otherwise,
 * and divide by the money profile's factor at the end. Balances are debit minus credit until a
 * statement line flips the sign. The dashboard totals and the executive snapshot are built on the
 * period summary and the statements, and add figures read straight from the business tables. The
 * snapshot is first filled with the last recorded integrity verdict, which a fresh check then
 * replaces before that check is itself recorded.
 */
#include "services/database/database_service.h"
#include "services/database/executive_figures.h"

#include "core/clock.h"
#include "core/errors.h"
#include "models/statement_figures.h"
#include "services/database/ledger_cash.h"
#include "services/database/ledger_totals.h"
#include "services/database/sql.h"

#include <cmath>
#include <map>

// Financial statements, the period summary, the dashboard totals and the executive snapshot.

namespace {

// Journals of a fiscal-year close and its reversal move a year's result into retained earnings;
// a period's figures leave them out so that a closed year still reports its profit.
const char *const withoutFiscalJournals
    = "j.source_type NOT IN ('fiscal_year_close', 'fiscal_year_close_reversal')";

// An SQL expression, not a value: it is pasted into a query and evaluated there, so it follows the
// setting at the time of the query. Without a settings row the company is 1.
const char *const activeCompany
    = "CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_company_id'), '1') AS INTEGER)";
// Works like activeCompany, with branch 1 when the setting has no row.
const char *const activeBranch
    = "CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_branch_id'), '1') AS INTEGER)";

// Lower bound for comparing with entry_date, which the queries compare as text, so a bound has to
// come from the same ISO local form. Only the calendar day counts; callers drop the time of their
// start.
QString dayStartText(const QDate &date)
{
    return core::isoLocal(QDateTime(date, QTime(0, 0)));
}

// Inclusive upper bound to go with dayStartText. A caller may pass any time on the last day, even
// midnight, and still gets the whole day.
QString dayEndText(const QDate &date)
{
    return core::isoLocal(QDateTime(date, QTime(23, 59, 59, 999)));
}

// Reads an SQL result as a number, so a query without a row or with a NULL counts as zero in the
// sums.
double realOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

// The balance-sheet and profit-and-loss figures over account balances (debit minus credit).
struct StatementInput
{
    // Account code to balance in major units; credit-side accounts such as 2000 are normally
    // negative here.
    QMap<QString, double> byCode;
    // Account code to account type, filled for the same codes as byCode; it decides where an
    // account outside systemCodes is added.
    QMap<QString, QString> typeOf;
    // An account without lines has no entry and reads as 0, so the statement formulas need no
    // check for missing accounts.
    double bal(const char *code) const { return byCode.value(QString::fromLatin1(code), 0.0); }
};

// Accounts that the formulas in getFinancialStatements name one by one. The others are added up by
// type. A code listed here but used in no formula would drop out of the statements, and a code
// used in a formula but missing here would be counted twice.
const QStringList systemCodes = {
    QStringLiteral("1000"), QStringLiteral("1100"), QStringLiteral("1200"), QStringLiteral("1250"),
    QStringLiteral("1300"), QStringLiteral("1310"), QStringLiteral("1400"), QStringLiteral("2000"),
    QStringLiteral("2050"), QStringLiteral("2100"), QStringLiteral("2150"), QStringLiteral("2160"),
    QStringLiteral("3000"), QStringLiteral("3100"), QStringLiteral("3200"), QStringLiteral("4000"),
    QStringLiteral("4100"), QStringLiteral("4900"), QStringLiteral("4905"), QStringLiteral("5000"),
    QStringLiteral("6000"), QStringLiteral("6100"), QStringLiteral("6110"), QStringLiteral("6200"),
    QStringLiteral("6210"), QStringLiteral("6300"), QStringLiteral("6310"),
};

// Sums of open documents per aging bucket; `openDocuments` gives open, ref and named (whether the
// document has a party: only those are aged). `allOpen`, when given, counts every open document.
QVariantMap agingOf(SQLite::Database &db, const QString &openDocuments, qint64 *allOpen = nullptr)
{
    // These names must match the CASE results in the query below. The first one is special: it is
    // the bucket left out of the overdue sum.
    static const QStringList buckets{QStringLiteral("current"), QStringLiteral("1_30"), QStringLiteral("31_60"),
                                     QStringLiteral("61_90"), QStringLiteral("90_plus")};
    QMap<QString, double> sums;
    qint64 documents = 0;
    // The CASE takes the first match, so the upper limits are enough: a reference date 45 days
    // back fails the 30-day test and lands in 31_60, and one that falls today is still current. A
    // date SQLite can't read goes to 90_plus. Amounts up to 0.01 are treated as settled, which
    // keeps rounding remainders out of the counts.
    sql::forEach(db,
                 QStringLiteral("SELECT CASE WHEN date(ref) IS NULL THEN '90_plus' "
                                "WHEN date(ref) >= date('now') THEN 'current' "
                                "WHEN julianday(date('now')) - julianday(date(ref)) <= 30 THEN '1_30' "
                                "WHEN julianday(date('now')) - julianday(date(ref)) <= 60 THEN '31_60' "
                                "WHEN julianday(date('now')) - julianday(date(ref)) <= 90 THEN '61_90' "
                                "ELSE '90_plus' END AS bucket, COUNT(*), SUM(open), named FROM (%1) WHERE open > 0.01 "
                                "GROUP BY bucket, named")
                     .arg(openDocuments),
                 {}, [&](const SQLite::Statement &row) {
                     // Counted before the party test below, so allOpen also holds documents
                     // without a customer or supplier and can exceed document_count. It is added
                     // to, not set, so the caller must start it at zero.
                     if (allOpen)
                         *allOpen += row.getColumn(1).getInt64();
                     if (row.getColumn(3).getInt64() == 0)
                         return;
                     QString bucket = QString::fromUtf8(row.getColumn(0).getText());
                     // Any name not in the list is added to the current bucket, so its amount
                     // still reaches the total.
                     if (!buckets.contains(bucket))
                         bucket = buckets.first();
                     // Grouping by named as well as bucket can give two rows per bucket, of which
                     // only the named one gets this far.
                     sums[bucket] += row.getColumn(2).getDouble();
                     documents += row.getColumn(1).getInt64();
                 });
    QVariantMap aging;
    double total = 0;
    // Walks the fixed list and not the sums, so that every bucket is present in the result, with 0
    // when nothing fell into it.
    for (const QString &bucket : buckets) {
        aging.insert(bucket, sums.value(bucket, 0.0));
        total += sums.value(bucket, 0.0);
    }
    aging.insert(QStringLiteral("total"), total);
    // Everything past its date: with 100 current, 40 in 1_30 and 10 in 90_plus, the total is 150
    // and overdue is 50.
    aging.insert(QStringLiteral("overdue"), total - sums.value(buckets.first(), 0.0));
    aging.insert(QStringLiteral("document_count"), documents);
    return aging;
}

// The invoices that are not voided and still owe something, named when they have a customer; one
// pass gives the receivable aging and the count of open invoices. A credit note only lowers what
// is owed, so the open ones are among those whose total exceeds what was paid, which the amount
// index finds without reading the settled history.
const char *const openInvoicesSql = R"SQL(
SELECT MAX(0, i.total - i.paid - COALESCE(c.amount, 0)) AS open, COALESCE(NULLIF(i.due_date, ''), i.date) AS ref,
  i.customer_id IS NOT NULL AS named
FROM invoices i LEFT JOIN (SELECT invoice_id, SUM(amount) AS amount FROM credit_notes
  WHERE reduce_customer_balance = 1 GROUP BY invoice_id) c ON c.invoice_id = i.id
WHERE i.id IN (SELECT id FROM invoices WHERE is_voided = 0 AND total - paid > 0.01)
)SQL";

// Purchases and their returns keep their own currency; their open amount is converted to base money.
const char *const openPurchasesSql = R"SQL(
SELECT MAX(0, (p.total - p.paid) * (CASE WHEN p.exchange_rate > 0 THEN p.exchange_rate ELSE 1 END)
  - COALESCE((SELECT SUM(amount) FROM supplier_payments s WHERE s.purchase_id = p.id), 0)
  - COALESCE((SELECT SUM(payable_credit_amount) FROM supplier_returns r WHERE r.purchase_id = p.id
              AND r.is_voided = 0), 0) * (CASE WHEN p.exchange_rate > 0 THEN p.exchange_rate ELSE 1 END)) AS open,
  COALESCE(NULLIF(p.due_date, ''), p.date) AS ref, p.supplier_id IS NOT NULL AS named
FROM purchases p
)SQL";

// Revenue and cost accounts of the period summary, as a ready SQL list. The text must begin with
// the bracket: getAccountingPeriodSummary skips that one character to put the cash account in
// front of the list.
const char *const periodAccounts
    = "('4000', '4100', '4900', '4905', '5000', '6000', '6100', '6110', '6200', '6210', '6300', '6310')";

// Debit and credit per account of the whole history outside the fiscal-year journals: the kept
// account totals less the lines of those few journals (found through the source index).
QMap<QString, std::pair<qint64, qint64>> wholeHistorySides(SQLite::Database &db)
{
    // Debit and credit stay apart, because cash is reported as inflow and outflow and a net
    // balance would lose them. Integer minor units make the subtraction below exact.
    QMap<QString, std::pair<qint64, qint64>> sides;
    sql::forEach(db,
                 QStringLiteral("SELECT account_code, debit_minor, credit_minor FROM accounting_account_totals "
                                "WHERE account_code IN %1 OR account_code = '1000'")
                     .arg(QLatin1String(periodAccounts)),
                 {}, [&](const SQLite::Statement &row) {
                     sides.insert(QString::fromUtf8(row.getColumn(0).getText()),
                                  {row.getColumn(1).getInt64(), row.getColumn(2).getInt64()});
                 });
    // SQLite keeps the table order of a CROSS JOIN, so the few fiscal journals are found first and
    // only their lines are read. This must run after the totals are loaded, since it only corrects
    // accounts already in the map.
    sql::forEach(db,
                 QStringLiteral("SELECT l.account_code, SUM(l.debit_minor), SUM(l.credit_minor) FROM accounting_journal j "
                                "CROSS JOIN accounting_journal_lines l ON l.journal_id = j.id WHERE j.source_type IN "
                                "('fiscal_year_close', 'fiscal_year_close_reversal') GROUP BY l.account_code"),
                 {}, [&](const SQLite::Statement &row) {
                     const QString code = QString::fromUtf8(row.getColumn(0).getText());
                     // The fiscal journals also touch accounts the summary doesn't use, such as
                     // retained earnings; those are passed over so they don't enter the map with
                     // negative sides.
                     if (!sides.contains(code))
                         return;
                     // If sales account 4000 was credited 80000 and the close debited 80000, the
                     // kept sides are 80000 and 80000. Taking off the close leaves debit 0 and
                     // credit 80000, so the year's sales show again.
                     sides[code].first -= row.getColumn(1).getInt64();
                     sides[code].second -= row.getColumn(2).getInt64();
                 });
    return sides;
}

// Due is floored at zero for each invoice before summing, so an overpaid invoice can't hide what
// another one owes: 100 less 30 paid and a 20 credit gives 50, while 100 with 120 paid gives 0,
// not -20. Credit notes are summed per invoice before the join; joined singly, an invoice with two
// notes would be counted twice.
const char *const invoiceSumsSql = R"SQL(
SELECT COALESCE(SUM(i.total), 0) AS gross, COALESCE(SUM(i.paid), 0) AS paid, COUNT(*) AS count,
  COALESCE(SUM(MAX(0, i.total - i.paid - COALESCE(c.amount, 0))), 0) AS due
FROM invoices i LEFT JOIN (SELECT invoice_id, SUM(amount) AS amount FROM credit_notes
  WHERE reduce_customer_balance = 1 GROUP BY invoice_id) c ON c.invoice_id = i.id
WHERE i.is_voided = 0
)SQL";

// The movements per wallet, from the sums kept beside them.
const char *const walletSumsSql = R"SQL(
SELECT wallet_id, base_sum + base_err, income_sum + income_err, out_sum + out_err
FROM wallet_movement_totals
)SQL";

} // namespace

// The keys that getFinancialStatements fills, in statement order. Its result is a map sorted by
// key, so a caller that needs the order of a balance sheet takes it from here. A figure added
// there needs its key added here too.
const QStringList &DatabaseService::financialStatementKeys()
{
    static const QStringList keys = {
        QStringLiteral("cash"), QStringLiteral("receivables"), QStringLiteral("inventory"),
        QStringLiteral("tax_asset"), QStringLiteral("fixed_assets_cost"), QStringLiteral("accumulated_depreciation"),
        QStringLiteral("fixed_assets_net"), QStringLiteral("employee_advances"), QStringLiteral("other_assets"),
        QStringLiteral("assets"), QStringLiteral("payables"), QStringLiteral("customer_credits"),
        QStringLiteral("tax_payable"), QStringLiteral("payroll_payable"), QStringLiteral("payroll_withholdings"),
        QStringLiteral("other_liabilities"), QStringLiteral("liabilities"), QStringLiteral("equity"),
        QStringLiteral("sales"), QStringLiteral("returns"), QStringLiteral("other_income"), QStringLiteral("cogs"),
        QStringLiteral("gross_profit"), QStringLiteral("operating_expenses"), QStringLiteral("other_expenses"),
        QStringLiteral("net_profit"), QStringLiteral("liabilities_equity"),
    };
    return keys;
}

// Computes lifetime balances without leaving out the fiscal-year journals, unlike the period
// summary: a result that has been closed shows in equity and no longer in net_profit.
QMap<QString, double> DatabaseService::getFinancialStatements()
{
    // Must come before any read below, because both the kept totals and the journal lines are only
    // as recent as the last posting.
    ensureAccountingLedgerCurrent();
    SQLite::Database &db = database();
    const MoneyProfile profile = _accountingMoneyProfile(db);
    if (profile.currency.isEmpty() || profile.minorUnits < 0)
        throw StateError(QStringLiteral("Accounting money profile is invalid"));

    // Every account that has lines counts, active or not, seeded or created by a user.
    StatementInput in;
    // Both queries give the same three columns, so the callback serves either one; the second adds
    // up the lines when the kept totals can't be used. The inner join means that lines count only
    // if their account code is in the account table.
    sql::forEach(db,
                 ledger_totals::available(db)
                     ? QStringLiteral("SELECT a.code, a.account_type, t.debit_minor - t.credit_minor "
                                      "FROM accounting_account_totals t JOIN accounting_vizivoro a "
                                      "ON a.code = t.account_code WHERE t.line_count > 0")
                     : QStringLiteral("SELECT a.code, a.account_type, SUM(l.debit_minor - l.credit_minor) "
                                      "FROM accounting_journal_lines l JOIN accounting_vizivoro a "
                                      "ON a.code = l.account_code GROUP BY a.code, a.account_type"),
                 {}, [&](const SQLite::Statement &row) {
                     const QString code = QString::fromUtf8(row.getColumn(0).getText());
                     // Minor units to major units: 12345 with a factor of 100 becomes 123.45.
                     in.byCode.insert(code, double(row.getColumn(2).getInt64()) / double(profile.factor));
                     in.typeOf.insert(code, QString::fromUtf8(row.getColumn(1).getText()));
                 });
    double otherAssets = 0, otherLiabilities = 0, otherEquity = 0, otherRevenue = 0, otherReturns = 0,
           otherExpenses = 0;
    // Places each remaining account in exactly one sum. Together with the named accounts this
    // makes assets minus liabilities_equity equal the sum of all balances, which is zero when
    // debits equal credits.
    for (auto it = in.byCode.cbegin(); it != in.byCode.cend(); ++it) {
        if (systemCodes.contains(it.key()))
            continue;
        const QString type = in.typeOf.value(it.key());
        // Types that normally carry a debit balance are added as they are, and credit types are
        // subtracted so that they come out positive. The last branch takes expenses and also any
        // type not named above, so no account is dropped.
        if (type == QLatin1String("asset") || type == QLatin1String("contra_asset"))
            otherAssets += it.value();
        else if (type == QLatin1String("liability"))
            otherLiabilities -= it.value();
        else if (type == QLatin1String("equity"))
            otherEquity -= it.value();
        else if (type == QLatin1String("revenue"))
            otherRevenue -= it.value();
        else if (type == QLatin1String("contra_revenue"))
            otherReturns += it.value();
        else
            otherExpenses += it.value();
    }

    QMap<QString, double> f;
    f[QStringLiteral("cash")] = in.bal("1000");
    f[QStringLiteral("receivables")] = in.bal("1100");
    f[QStringLiteral("inventory")] = in.bal("1200");
    f[QStringLiteral("tax_asset")] = in.bal("1250");
    f[QStringLiteral("fixed_assets_cost")] = in.bal("1300");
    // The account holds a credit balance, so it is flipped to a positive amount and then
    // subtracted: cost 1000 and balance -300 give accumulated 300 and net 700.
    f[QStringLiteral("accumulated_depreciation")] = -in.bal("1310");
    f[QStringLiteral("fixed_assets_net")] = f[QStringLiteral("fixed_assets_cost")] - f[QStringLiteral("accumulated_depreciation")];
    f[QStringLiteral("employee_advances")] = in.bal("1400");
    f[QStringLiteral("other_assets")] = otherAssets;
    f[QStringLiteral("assets")] = f[QStringLiteral("cash")] + f[QStringLiteral("receivables")] + f[QStringLiteral("inventory")]
        + f[QStringLiteral("tax_asset")] + f[QStringLiteral("fixed_assets_net")] + f[QStringLiteral("employee_advances")]
        + otherAssets;
    // Liabilities are credit balances: 100 debited and 350 credited is a balance of -250, shown as
    // 250 owed.
    f[QStringLiteral("payables")] = -in.bal("2000");
    f[QStringLiteral("customer_credits")] = -in.bal("2050");
    f[QStringLiteral("tax_payable")] = -in.bal("2100");
    f[QStringLiteral("payroll_payable")] = -in.bal("2150");
    f[QStringLiteral("payroll_withholdings")] = -in.bal("2160");
    f[QStringLiteral("other_liabilities")] = otherLiabilities;
    f[QStringLiteral("liabilities")] = f[QStringLiteral("payables")] + f[QStringLiteral("customer_credits")]
        + f[QStringLiteral("tax_payable")] + f[QStringLiteral("payroll_payable")]
        + f[QStringLiteral("payroll_withholdings")] + otherLiabilities;
    // Holds no unclosed profit. That is in net_profit, and liabilities_equity below adds it so
    // that the two sides of the balance sheet can be compared.
    f[QStringLiteral("equity")] = -(in.bal("3000") + in.bal("3100") + in.bal("3200")) + otherEquity;
    f[QStringLiteral("sales")] = -in.bal("4000");
    f[QStringLiteral("returns")] = in.bal("4100") + otherReturns;
    // Revenue accounts outside the fixed list come in here and not in sales, so they raise net
    // profit but leave gross profit alone. Extra contra-revenue accounts, in contrast, are part of
    // returns and do lower gross profit.
    f[QStringLiteral("other_income")] = -(in.bal("4900") + in.bal("4905")) + otherRevenue;
    f[QStringLiteral("cogs")] = in.bal("5000");
    f[QStringLiteral("gross_profit")] = f[QStringLiteral("sales")] - f[QStringLiteral("returns")] - f[QStringLiteral("cogs")];
    f[QStringLiteral("operating_expenses")]
        = in.bal("6000") + in.bal("6200") + in.bal("6210") + in.bal("6300") + in.bal("6310");
    // Accounts 6100 and 6110 are kept out of operating_expenses and reported here with the
    // accounts outside the fixed list; net_profit subtracts both groups.
    f[QStringLiteral("other_expenses")] = in.bal("6100") + in.bal("6110") + otherExpenses;
    f[QStringLiteral("net_profit")] = f[QStringLiteral("gross_profit")] + f[QStringLiteral("other_income")]
        - f[QStringLiteral("operating_expenses")] - f[QStringLiteral("other_expenses")];
    // Should equal assets up to floating-point rounding; the executive snapshot reports the
    // difference.
    f[QStringLiteral("liabilities_equity")]
        = f[QStringLiteral("liabilities")] + f[QStringLiteral("equity")] + f[QStringLiteral("net_profit")];
    return f;
}

// Sums the ledger over whole days, both ends included. Either end may be missing, which leaves
// that side open; the time of day in the arguments has no effect.
AccountingPeriodSummary DatabaseService::getAccountingPeriodSummary(const std::optional<QDateTime> &start,
                                                                    const std::optional<QDateTime> &end)
{
    ensureAccountingLedgerCurrent();
    SQLite::Database &db = database();
    const MoneyProfile profile = _accountingMoneyProfile(db);
    if (profile.currency.isEmpty() || profile.minorUnits < 0)
        throw StateError(QStringLiteral("Accounting money profile is invalid"));

    const double factor = double(profile.factor);
    // The kept totals have no dates, so they can only answer for the whole history. With a bound,
    // or without usable totals, the lines themselves are summed below.
    if (!start && !end && ledger_totals::available(db)) {
        const QMap<QString, std::pair<qint64, qint64>> sides = wholeHistorySides(db);
        QMap<QString, double> balances;
        for (auto it = sides.cbegin(); it != sides.cend(); ++it) {
            // Cash is left out of the balances because it is handed over separately as its two
            // sides.
            if (it.key() != QLatin1String("1000"))
                balances.insert(it.key(), double(it.value().first - it.value().second) / factor);
        }
        const std::pair<qint64, qint64> cash = sides.value(QStringLiteral("1000"), {0, 0});
        return AccountingPeriodSummary::fromLedgerBalances(balances, double(cash.first) / factor,
                                                           double(cash.second) / factor);
    }

    QString window = QString::fromLatin1(withoutFiscalJournals);
    // Values for the question marks in the window, in the same order: start before end. A
    // condition added with its own placeholder must add its value at the same point.
    sql::Params bounds;
    if (start) {
        window += QStringLiteral(" AND j.entry_date >= ?");
        bounds << dayStartText(start->date());
    }
    if (end) {
        window += QStringLiteral(" AND j.entry_date <= ?");
        bounds << dayEndText(end->date());
    }
    // A period starting somewhere reads its journals through the date index and their lines
    // through the journal index; the whole history reads the lines by account.
    const QString lines = start ? QStringLiteral("accounting_journal j CROSS JOIN accounting_journal_lines l "
                                                 "ON l.journal_id = j.id")
                                : QStringLiteral("accounting_journal_lines l JOIN accounting_journal j "
                                                 "ON j.id = l.journal_id");
    // One pass over the window's lines gives the period accounts and the cash account's two sides.
    QMap<QString, double> balances;
    // Stay zero when the period has no cash lines, since the query then returns no row for account
    // 1000.
    qint64 cashInflow = 0;
    qint64 cashOutflow = 0;
    // The list constant is passed without its opening bracket, so the text continues as IN
    // ('1000', '4000', and so on up to the constant's own closing bracket. Changing either the
    // constant or this text alone would break the SQL.
    sql::forEach(db,
                 QStringLiteral("SELECT l.account_code, SUM(l.debit_minor), SUM(l.credit_minor) FROM %2 WHERE %1 AND "
                                "l.account_code IN ('1000', %3 GROUP BY l.account_code")
                     .arg(window, lines, QLatin1String(periodAccounts + 1)),
                 bounds, [&](const SQLite::Statement &row) {
                     const QString code = QString::fromUtf8(row.getColumn(0).getText());
                     const qint64 debit = row.getColumn(1).getInt64();
                     const qint64 credit = row.getColumn(2).getInt64();
                     if (code == QLatin1String("1000")) {
                         cashInflow = debit;
                         cashOutflow = credit;
                     } else {
                         // Keeps the ledger's sign, as the whole-history path does: sales of 50000
                         // minor units on the credit side with a factor of 100 are passed on as
                         // -500.
                         balances.insert(code, double(debit - credit) / factor);
                     }
                 });
    return AccountingPeriodSummary::fromLedgerBalances(balances, double(cashInflow) / factor,
                                                       double(cashOutflow) / factor);
}

// Gives the opening cash for a period that starts on the day of start: the net of account 1000
// over earlier days. It leaves out the fiscal-year journals like the period summary, so this
// opening plus the period's inflow less its outflow gives the closing cash.
double ledger::cashBefore(DatabaseService &database, const QDateTime &start)
{
    database.ensureAccountingLedgerCurrent();
    SQLite::Database &db = database.database();
    const DatabaseService::MoneyProfile profile = DatabaseService::_accountingMoneyProfile(db);
    if (profile.currency.isEmpty() || profile.minorUnits < 0)
        throw StateError(QStringLiteral("Accounting money profile is invalid"));
    const QString day = dayStartText(start.date());
    // The whole history's kept total less what is dated from the day on (through the date
    // index: a period is short beside the history), or the earlier lines themselves.
    qint64 minor = 0;
    if (ledger_totals::available(db)) {
        const std::pair<qint64, qint64> whole = wholeHistorySides(db).value(QStringLiteral("1000"), {0, 0});
        // Needs the same journal filter as wholeHistorySides. The fiscal journals are already out
        // of the whole, so counting them here would take them off a second time.
        const qint64 later = sql::scalar(db, QStringLiteral("SELECT COALESCE(SUM(l.debit_minor - l.credit_minor), 0) "
                                                            "FROM accounting_journal j CROSS JOIN accounting_journal_lines l "
                                                            "ON l.journal_id = j.id WHERE j.entry_date >= ? AND "
                                                            "l.account_code = '1000' AND %1")
                                                 .arg(QString::fromLatin1(withoutFiscalJournals)),
                                             {day})
                                 .toLongLong();
        // With 90000 debited and 60000 credited over the whole history and a net 10000 from the
        // day on, 20000 minor units remain, or 200 with a factor of 100.
        minor = whole.first - whole.second - later;
    } else {
        // The strict less-than complements the greater-or-equal of the other path, so an entry at
        // midnight of the start day belongs to the period and not to the opening in both.
        minor = sql::scalar(db, QStringLiteral("SELECT COALESCE(SUM(l.debit_minor - l.credit_minor), 0) FROM "
                                               "accounting_journal j CROSS JOIN accounting_journal_lines l ON "
                                               "l.journal_id = j.id WHERE j.entry_date < ? AND l.account_code = '1000' "
                                               "AND %1")
                                    .arg(QString::fromLatin1(withoutFiscalJournals)),
                            {day})
                    .toLongLong();
    }
    return double(minor) / double(profile.factor);
}

// Combines sums from the business tables with the ledger's figures in one map. Counts are stored
// as doubles too, because the map has a single value type.
QMap<QString, double> DatabaseService::getTotals()
{
    SQLite::Database &db = database();
    const auto value = [&](const char *query) { return realOf(sql::scalar(db, QString::fromLatin1(query))); };
    QMap<QString, double> totals;
    // One pass over the invoices' amount index (the table itself is not read) and one over the
    // credit notes.
    const QVariantMap invoiceSums = sql::selectOne(db, QString::fromLatin1(invoiceSumsSql));
    // Invoice totals before credit notes, with voided invoices left out. The credited sum below
    // skips notes of voided invoices as well, so neither side of the subtraction includes them.
    const double grossRevenue = realOf(invoiceSums.value(QStringLiteral("gross")));
    // Few credit notes, each finding its invoice by key.
    const double credited = value("SELECT COALESCE(SUM(c.amount), 0) FROM credit_notes c CROSS JOIN invoices i "
                                  "ON i.id = c.invoice_id WHERE i.is_voided = 0");
    // Credited covers every note on a valid invoice, whereas due is lowered only by notes marked
    // reduce_customer_balance. Revenue less paid therefore need not equal due.
    totals.insert(QStringLiteral("revenue"), std::max(grossRevenue - credited, 0.0));
    totals.insert(QStringLiteral("paid"), realOf(invoiceSums.value(QStringLiteral("paid"))));
    totals.insert(QStringLiteral("grossRevenue"), grossRevenue);
    totals.insert(QStringLiteral("credited"), credited);
    totals.insert(QStringLiteral("due"), realOf(invoiceSums.value(QStringLiteral("due"))));
    totals.insert(QStringLiteral("expenses"), value("SELECT COALESCE(SUM(amount), 0) FROM expenses"));
    totals.insert(QStringLiteral("invoices"), realOf(invoiceSums.value(QStringLiteral("count"))));
    totals.insert(QStringLiteral("products"), value("SELECT COUNT(*) FROM products WHERE is_active = 1"));
    totals.insert(QStringLiteral("customers"), value("SELECT COUNT(*) FROM customers WHERE is_active = 1"));
    totals.insert(QStringLiteral("stockValue"),
                  value("SELECT COALESCE(SUM(stock * cost_price), 0) FROM products WHERE is_active = 1"));
    totals.insert(QStringLiteral("lowStock"), value("SELECT COUNT(*) FROM products WHERE is_active = 1 AND stock <= min_stock"));
    totals.insert(QStringLiteral("purchaseValue"), value("SELECT COALESCE(SUM(total), 0) FROM purchases"));
    totals.insert(QStringLiteral("estimates"), value("SELECT COUNT(*) FROM estimates"));
    // Merges the ledger figures in; their keys differ from those set above, so nothing is
    // overwritten.
    totals.insert(executive_figures::ledgerTotals(*this));
    return totals;
}

// The ledger and wallet half of getTotals, usable without the invoice and product queries.
QMap<QString, double> executive_figures::ledgerTotals(DatabaseService &service)
{
    SQLite::Database &db = service.database();
    QMap<QString, double> totals;
    // Runs first for a reason: this call brings the ledger up to date, and the sales query further
    // down reads the journal tables directly without doing so itself.
    const AccountingPeriodSummary all = service.getAccountingPeriodSummary(std::nullopt, std::nullopt);
    totals.insert(QStringLiteral("cogs"), all.costOfGoodsSold);
    totals.insert(QStringLiteral("grossProfit"), all.grossProfit());
    totals.insert(QStringLiteral("net"), all.netProfit());
    // Read once, so that today's figures and the seven-day series agree on the date even when
    // midnight passes during the call.
    const QDateTime now = core::Clock::now();
    const AccountingPeriodSummary day = service.getAccountingPeriodSummary(QDateTime(now.date(), QTime(0, 0)), now);
    totals.insert(QStringLiteral("todayRevenue"), day.revenue - day.salesReturns);
    totals.insert(QStringLiteral("todayCogs"), day.costOfGoodsSold);
    totals.insert(QStringLiteral("todayTotalCosts"), day.totalCosts());
    totals.insert(QStringLiteral("todayNet"), day.netProfit());
    totals.insert(QStringLiteral("todayCashInflow"), day.cashInflow);
    totals.insert(QStringLiteral("todayCashOutflow"), day.cashOutflow);

    // Six days back plus today makes seven days: if today is the 10th, salesDay0 is the 4th and
    // salesDay6 is the 10th.
    const QDate firstDay = now.date().addDays(-6);
    QMap<QString, double> salesByDay;
    // Credit minus debit over both accounts gives sales net of returns: 500 credited to 4000 and
    // 40 debited to 4100 is 460. The first ten characters of entry_date are its day, and they must
    // match the yyyy-MM-dd text used for the lookup below.
    sql::forEach(db,
                 QStringLiteral("SELECT SUBSTR(j.entry_date, 1, 10), SUM(l.credit - l.debit) FROM accounting_journal j "
                                "CROSS JOIN accounting_journal_lines l ON l.journal_id = j.id WHERE l.account_code IN ('4000', '4100') "
                                "AND j.entry_date >= ? AND %1 GROUP BY SUBSTR(j.entry_date, 1, 10)")
                     .arg(QString::fromLatin1(withoutFiscalJournals)),
                 {dayStartText(firstDay)}, [&](const SQLite::Statement &row) {
                     salesByDay.insert(QString::fromUtf8(row.getColumn(0).getText()), row.getColumn(1).getDouble());
                 });
    // Goes by calendar day and not by row, so a day without sales still gets its key with 0. The
    // query has no upper bound, but days after today are never looked up.
    for (int i = 0; i < 7; ++i)
        totals.insert(QStringLiteral("salesDay%1").arg(i),
                      salesByDay.value(firstDay.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), 0.0));

    // The opening of every active wallet and its movements.
    struct WalletSums
    {
        // The zero defaults are what a wallet without any movement row gets below.
        double movements = 0, income = 0, out = 0;
    };
    // Loaded in full and then matched by wallet id, so the wallets need no query each. Sums of
    // inactive wallets are loaded as well but never picked up.
    std::map<qint64, WalletSums> movements;
    sql::forEach(db, QString::fromLatin1(walletSumsSql), {}, [&](const SQLite::Statement &row) {
        movements[row.getColumn(0).getInt64()]
            = {row.getColumn(1).getDouble(), row.getColumn(2).getDouble(), row.getColumn(3).getDouble()};
    });
    double walletBalance = 0, walletIncome = 0, walletOut = 0;
    // The opening balance is converted to base money, with rate 1 when none above zero is stored.
    // An opening of 100 at rate 1.5 with movements of 20 adds 170 to the balance.
    sql::forEach(db,
                 QStringLiteral("SELECT id, opening_balance * (CASE WHEN opening_exchange_rate > 0 THEN "
                                "opening_exchange_rate ELSE 1 END) FROM wallets WHERE is_active = 1 ORDER BY id"),
                 {}, [&](const SQLite::Statement &row) {
                     const auto found = movements.find(row.getColumn(0).getInt64());
                     const WalletSums sums = found == movements.end() ? WalletSums() : found->second;
                     walletBalance += row.getColumn(1).getDouble() + sums.movements;
                     walletIncome += sums.income;
                     walletOut += sums.out;
                 });
    totals.insert(QStringLiteral("walletBalance"), walletBalance);
    totals.insert(QStringLiteral("walletIncome"), walletIncome);
    totals.insert(QStringLiteral("walletOut"), walletOut);
    return totals;
}

// The ledger is brought current, not rebuilt in full, before the snapshot's check: the incremental
// posting gives the very ledger of a rebuild, and a rebuild of a long history (seconds) would run
// after every reload the dashboard follows.
QVariantMap DatabaseService::getExecutiveAccountingSnapshot()
{
    ensureAccountingLedgerCurrent();
    // Taken after the ledger is brought current and before the snapshot is read, since the read
    // posts to the ledger again and could change the flag.
    const bool wasDirty = isAccountingLedgerDirty();
    const ExecutiveSnapshotRead read = readExecutiveAccountingSnapshot();
    recordExecutiveSnapshotCheck(read, wasDirty);
    return read.snapshot;
}

// Stores the findings of a finished read as an integrity run. Later calls of snapshotFigures take
// their first verdict from the newest such run.
void DatabaseService::recordExecutiveSnapshotCheck(const ExecutiveSnapshotRead &read, bool ledgerWasDirty)
{
    _recordIntegrityRun(read.integrity, ledgerWasDirty, QStringLiteral("executive_dashboard"));
}

// Builds the snapshot and checks the ledger without recording the run, which is left to
// recordExecutiveSnapshotCheck. The figures come first because setIntegrity works on a filled
// snapshot.
DatabaseService::ExecutiveSnapshotRead DatabaseService::readExecutiveAccountingSnapshot()
{
    QVariantMap snapshot = executive_figures::snapshotFigures(*this);
    IntegrityFindings integrity = _findAccountingIssues();
    executive_figures::setIntegrity(snapshot, integrity.issues);
    // Both are moved only now, after setIntegrity has read the issue list.
    return {std::move(snapshot), std::move(integrity)};
}

// Replaces the verdict of the last recorded run with that of a fresh check. It needs the shift and
// cashbox counts from snapshotFigures already in the map: a missing count reads as 0 and would let
// daily_close_ready pass.
void executive_figures::setIntegrity(QVariantMap &snapshot, const QStringList &issues)
{
    const bool passed = issues.isEmpty();
    snapshot.insert(QStringLiteral("ledger_balanced"), passed);
    snapshot.insert(QStringLiteral("integrity_issue_count"), qint64(issues.size()));
    snapshot.insert(QStringLiteral("commercial_controls_passed"), passed);
    // Must keep the same conditions as the last lines of snapshotFigures, which set this key
    // first; otherwise the answer would change with the verdict's source.
    snapshot.insert(QStringLiteral("daily_close_ready"), passed && snapshot.value(QStringLiteral("open_cashier_shifts")).toLongLong() == 0
                                                             && snapshot.value(QStringLiteral("unreconciled_cashboxes")).toLongLong() == 0);
}

// Collects the snapshot without running an integrity check, so its verdict keys are provisional
// until setIntegrity overwrites them.
QVariantMap executive_figures::snapshotFigures(DatabaseService &service)
{
    SQLite::Database &db = service.database();
    const QDateTime now = core::Clock::now();
    const QDate monthStart(now.date().year(), now.date().month(), 1);
    // Counting from the first of the month avoids trouble with month lengths and the turn of the
    // year: on 15 January, last month runs from 1 to 31 December.
    const QDate lastMonthStart = monthStart.addMonths(-1);
    const QDate lastMonthEnd = monthStart.addDays(-1);

    const QMap<QString, double> statements = service.getFinancialStatements();
    const AccountingPeriodSummary month = service.getAccountingPeriodSummary(QDateTime(monthStart, QTime(0, 0)), now);
    // The end is given as midnight, but the summary extends it to the end of that day. This is the
    // full last month, so the growth figures set the current month so far against a complete one.
    const AccountingPeriodSummary previous = service.getAccountingPeriodSummary(QDateTime(lastMonthStart, QTime(0, 0)),
                                                                        QDateTime(lastMonthEnd, QTime(0, 0)));
    // Start at zero because agingOf adds to them. They also count documents without a customer or
    // supplier, which the aging amounts leave out.
    qint64 openInvoices = 0;
    qint64 openPurchases = 0;
    const QVariantMap receivableAging = agingOf(db, QString::fromLatin1(openInvoicesSql), &openInvoices);
    const QVariantMap payableAging = agingOf(db, QString::fromLatin1(openPurchasesSql), &openPurchases);
    // A comparison is 1 or 0 in SQLite, so summing it counts the products for which it holds.
    // COALESCE turns the NULL sum of an empty table into 0.
    const QVariantMap products = sql::selectOne(db, QStringLiteral(
        "SELECT COUNT(*) AS count, COALESCE(SUM(stock <= min_stock), 0) AS low, COALESCE(SUM(stock <= 0), 0) AS out, "
        "COALESCE(SUM(stock * cost_price), 0) AS value FROM products WHERE is_active = 1"));
    // The verdict of the last recorded run stands until this snapshot's own run is in.
    const QVariantMap lastRun = sql::selectOne(db, QStringLiteral(
        "SELECT status, issue_count FROM accounting_integrity_runs ORDER BY checked_at DESC, id DESC LIMIT 1"));

    // The latest close of the active company and branch. A missing table and a table without a
    // matching row both give an empty map, which is reported as not_closed further down.
    const QVariantMap close = sql::tableExists(db, QStringLiteral("daily_financial_closes"))
        ? sql::selectOne(db, QStringLiteral("SELECT business_date, status, cash_difference_minor, minor_unit FROM "
                                            "daily_financial_closes WHERE company_id = %1 AND branch_id = %2 "
                                            "ORDER BY business_date DESC, id DESC LIMIT 1")
                                 .arg(QString::fromLatin1(activeCompany), QString::fromLatin1(activeBranch)))
        : QVariantMap();
    // Indexed by the number of decimal places stored with the close: a difference of 1250 with
    // minor_unit 2 is divided by 100 and gives 12.5. Values outside 1 to 4, including a missing
    // one, leave the amount undivided and keep the index within the array.
    static const qint64 closeDivisors[] = {1, 10, 100, 1000, 10000};
    const int closeMinor = close.value(QStringLiteral("minor_unit")).toInt();
    const double cashDifference = close.isEmpty() ? 0.0
        : realOf(close.value(QStringLiteral("cash_difference_minor")))
            / double(closeMinor >= 1 && closeMinor <= 4 ? closeDivisors[closeMinor] : 1);

    // Counts rows in a table that may not exist in this database, in which case the answer is 0
    // and the query isn't run. Only the named table is tested, so a query that uses a second one
    // needs its own test.
    const auto count = [&](const char *table, const QString &query, const sql::Params &params = {}) -> qint64 {
        if (!sql::tableExists(db, QString::fromLatin1(table)))
            return 0;
        return sql::scalar(db, query, params).toLongLong();
    };
    const qint64 openShifts
        = count("cashier_shifts", QStringLiteral("SELECT COUNT(*) FROM cashier_shifts WHERE status = 'open'"));
    const qint64 openBankReconciliations = count("bank_reconciliations",
        QStringLiteral("SELECT COUNT(*) FROM bank_reconciliations WHERE status IN ('draft', 'in_progress')"));
    // The query below also reads this second table, which count doesn't test for. Without it the
    // NOT EXISTS part is dropped, and every active cash wallet counts as unreconciled.
    const bool hasCashCounts = sql::tableExists(db, QStringLiteral("cashbox_reconciliations"));
    const qint64 unreconciledCashboxes = count("wallets",
        QStringLiteral("SELECT COUNT(*) FROM wallets w WHERE w.is_active = 1 AND LOWER(TRIM(w.kind)) = 'cash'%1")
            .arg(hasCashCounts ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM cashbox_reconciliations c WHERE "
                                                "c.wallet_id = w.id AND c.business_date = ?)")
                               : QString()),
        hasCashCounts ? sql::Params{now.date().toString(QStringLiteral("yyyy-MM-dd"))} : sql::Params{});
    const qint64 monthCustomerReturns = count("credit_notes",
        QStringLiteral("SELECT COUNT(*) FROM credit_notes WHERE date(date) >= date('now', 'start of month')"));
    const qint64 monthSupplierReturns = count("supplier_returns",
        QStringLiteral("SELECT COUNT(*) FROM supplier_returns WHERE is_voided = 0 AND "
                       "date(date) >= date('now', 'start of month')"));

    const double monthSales = month.revenue - month.salesReturns;
    const double previousSales = previous.revenue - previous.salesReturns;
    const double monthCogs = month.costOfGoodsSold;
    // With no run recorded yet, the verdict starts as passed.
    const bool passed = lastRun.isEmpty() || lastRun.value(QStringLiteral("status")).toString() == QLatin1String("passed");
    // A key the statements don't have reads as 0 without an error, so the names used below must
    // match those in financialStatementKeys.
    const auto figure = [&](const char *key) { return statements.value(QString::fromLatin1(key), 0.0); };
    // Share of the month's net sales in percent: 50 of 200 is 25. Sales close to zero give 0,
    // which avoids dividing by zero; the absolute value lets a month with more returns than sales
    // through.
    const auto margin = [&](double part) { return std::abs(monthSales) <= 0.0001 ? 0.0 : part / monthSales * 100.0; };
    const double receivableTotal = receivableAging.value(QStringLiteral("total")).toDouble();

    QVariantMap s;
    s.insert(QStringLiteral("generated_at"), core::nowIsoUtc());
    s.insert(QStringLiteral("ledger_balanced"), passed);
    s.insert(QStringLiteral("integrity_issue_count"), lastRun.value(QStringLiteral("issue_count")).toLongLong());
    for (const char *key : {"cash", "receivables", "payables", "inventory", "assets", "liabilities"})
        s.insert(QString::fromLatin1(key), figure(key));
    s.insert(QStringLiteral("month_sales"), monthSales);
    s.insert(QStringLiteral("month_cogs"), monthCogs);
    s.insert(QStringLiteral("month_gross_profit"), monthSales - monthCogs);
    s.insert(QStringLiteral("month_net_profit"), month.netProfit());
    s.insert(QStringLiteral("month_cash_in"), month.cashInflow);
    s.insert(QStringLiteral("month_cash_out"), month.cashOutflow);
    s.insert(QStringLiteral("sales_growth_percent"), statement_figures::growthPercent(monthSales, previousSales));
    s.insert(QStringLiteral("profit_growth_percent"), statement_figures::growthPercent(month.netProfit(), previous.netProfit()));
    s.insert(QStringLiteral("receivable_aging"), receivableAging);
    s.insert(QStringLiteral("payable_aging"), payableAging);
    s.insert(QStringLiteral("product_count"), products.value(QStringLiteral("count")).toLongLong());
    s.insert(QStringLiteral("low_stock"), products.value(QStringLiteral("low")).toLongLong());
    s.insert(QStringLiteral("out_of_stock"), products.value(QStringLiteral("out")).toLongLong());
    s.insert(QStringLiteral("inventory_value"), realOf(products.value(QStringLiteral("value"))));
    s.insert(QStringLiteral("last_daily_close_date"),
             close.isEmpty() ? QString() : close.value(QStringLiteral("business_date")).toString());
    s.insert(QStringLiteral("last_daily_close_status"),
             close.isEmpty() ? QStringLiteral("not_closed") : close.value(QStringLiteral("status")).toString());
    s.insert(QStringLiteral("last_cash_difference"), cashDifference);
    // Zero up to rounding when the ledger balances. It is computed from the statements alone and
    // has no influence on ledger_balanced.
    s.insert(QStringLiteral("accounting_equation_difference"), figure("assets") - figure("liabilities_equity"));
    s.insert(QStringLiteral("gross_margin_percent"), margin(monthSales - monthCogs));
    s.insert(QStringLiteral("net_margin_percent"), margin(month.netProfit()));
    // Subtracts all liabilities, not just those due soon, and leaves tax assets and employee
    // advances out of the asset side.
    s.insert(QStringLiteral("working_capital"),
             figure("cash") + figure("receivables") + figure("inventory") - figure("liabilities"));
    // Based on the aged amounts, so invoices without a customer affect neither side: 100 overdue
    // of 400 is 25 percent. Nothing receivable gives 0.
    s.insert(QStringLiteral("overdue_receivable_percent"),
             receivableTotal <= 0.0001
                 ? 0.0
                 : receivableAging.value(QStringLiteral("overdue")).toDouble() / receivableTotal * 100.0);
    s.insert(QStringLiteral("open_cashier_shifts"), openShifts);
    s.insert(QStringLiteral("open_bank_reconciliations"), openBankReconciliations);
    s.insert(QStringLiteral("unreconciled_cashboxes"), unreconciledCashboxes);
    s.insert(QStringLiteral("open_customer_invoices"), openInvoices);
    s.insert(QStringLiteral("open_supplier_purchases"), openPurchases);
    s.insert(QStringLiteral("month_customer_returns"), monthCustomerReturns);
    s.insert(QStringLiteral("month_supplier_returns"), monthSupplierReturns);
    s.insert(QStringLiteral("commercial_controls_passed"), passed);
    // Needs a passed verdict, no open cashier shift and no active cash wallet without a count for
    // today.
    s.insert(QStringLiteral("daily_close_ready"), passed && openShifts == 0 && unreconciledCashboxes == 0);
    return s;
}
