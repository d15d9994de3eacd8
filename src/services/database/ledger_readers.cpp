/*
 * Answers accounting queries by reading posted journals, their lines and the chart of accounts
 * into variant maps. The methods that read postings first have the ledger brought up to date, and
 * only then query it, taking the money profile where they need its currency and factor. The
 * general ledger walks its rows here to convert, round and carry a running balance, while the
 * other methods leave the arithmetic and ordering to SQL and return the rows as selected.
 */
#include "services/database/database_service.h"

#include "core/errors.h"
#include "core/format/format.h"
#include "services/database/ledger_totals.h"
#include "services/database/sql.h"

#include <cmath>

// The general ledger, the journal list, the trial balance and the chart of accounts. Amounts come
// from the integer minor-unit columns divided by the base currency's factor.

namespace {

// The year-month-day form makes text order equal date order, which the SQL comparisons on the
// first ten characters of entry_date rely on. The day is taken in the time zone the value itself
// carries, without conversion.
QString dayText(const QDateTime &moment)
{
    return moment.date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Lists the lines of a period with the balance carried forward from before it. A blank currency
// means journals of any currency in base amounts; a given one restricts the ledger to journals in
// that currency. Without a start the opening balance stays zero.
QVariantMap DatabaseService::getGeneralLedger(const QString &currency, const std::optional<QDateTime> &start,
                                              const std::optional<QDateTime> &end)
{
    ensureAccountingLedgerCurrent();
    SQLite::Database &db = database();
    const MoneyProfile profile = _accountingMoneyProfile(db);
    // The filters compare this code with UPPER(TRIM(...)) of the stored one, so it has to be in
    // that same form to match.
    const QString requested = currency.trimmed().isEmpty() ? QString() : format::normalizeCurrency(currency);
    const QString display = requested.isEmpty() ? profile.currency : requested;
    const double factor = double(profile.factor);

    // Filters and parameters are appended in pairs because the placeholders are positional: a new
    // condition needs its value added at the same point.
    QStringList filters;
    sql::Params params;
    if (!requested.isEmpty()) {
        filters << QStringLiteral("UPPER(TRIM(j.currency)) = ?");
        params << requested;
    }
    if (start) {
        filters << QStringLiteral("SUBSTR(j.entry_date, 1, 10) >= ?");
        params << dayText(*start);
    }
    // The end day is inclusive: cutting entry_date to ten characters drops any time of day, so a
    // journal from the evening of that day still counts.
    if (end) {
        filters << QStringLiteral("SUBSTR(j.entry_date, 1, 10) <= ?");
        params << dayText(*end);
    }
    const QString where = filters.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND "));

    double opening = 0;
    if (start) {
        // A foreign-currency ledger shows base amounts divided by each journal's own rate.
        const QString divisor = requested.isEmpty()
            ? QStringLiteral("1.0")
            : QStringLiteral("(CASE WHEN UPPER(TRIM(j.currency)) = ? AND UPPER(TRIM(j.currency)) <> ? AND "
                             "j.exchange_rate > 0 THEN j.exchange_rate ELSE 1.0 END)");
        // The division happens per line before the sum, since journals may have different rates.
        // With a factor of 100, 1000 minor units at rate 4 and 1000 at rate 5 give 2.5 + 2 = 4.5.
        // Lines dated on the start day are left to the period.
        QString query = QStringLiteral("SELECT COALESCE(SUM((l.debit_minor - l.credit_minor) / ? / %1), 0) FROM "
                                       "accounting_journal_lines l JOIN accounting_journal j ON j.id = l.journal_id "
                                       "WHERE SUBSTR(j.entry_date, 1, 10) < ?")
                            .arg(divisor);
        // The order follows the placeholders in the finished text: the factor, the two currencies
        // inside the divisor, the day, then the currency filter.
        sql::Params openingParams{factor};
        if (!requested.isEmpty())
            openingParams << requested << profile.currency;
        openingParams << dayText(*start);
        if (!requested.isEmpty()) {
            query += QStringLiteral(" AND UPPER(TRIM(j.currency)) = ?");
            openingParams << requested;
        }
        opening = sql::scalar(db, query, openingParams).toDouble();
    }

    QVariantList entries;
    double running = opening;
    double periodDebit = 0;
    double periodCredit = 0;
    // The running balance depends on this row order; the journal id and line id settle ties, so
    // that repeated reads give the same sequence.
    sql::forEach(db,
                 QStringLiteral("SELECT l.id AS line_id, j.id AS journal_id, j.entry_no, j.entry_date, j.source_type, "
                                "j.source_id, j.source_no, j.memo, j.currency, j.exchange_rate, j.generated_by, "
                                "j.is_reversed, l.account_code, a.name AS account_name, a.account_type, a.normal_side, "
                                "l.debit_minor, l.credit_minor FROM accounting_journal_lines l "
                                "JOIN accounting_journal j ON j.id = l.journal_id "
                                "JOIN accounting_vizivoro a ON a.code = l.account_code%1 "
                                "ORDER BY j.entry_date ASC, j.posting_key ASC, j.id ASC, l.id ASC LIMIT 5000")
                     .arg(where),
                 params, [&](const SQLite::Statement &statement) {
                     QVariantMap row = sql::rowMap(statement);
                     const QString stored = row.value(QStringLiteral("currency")).toString();
                     const QString rowCurrency = stored.trimmed().isEmpty() ? profile.currency
                                                                            : format::normalizeCurrency(stored);
                     const QVariant rate = row.value(QStringLiteral("exchange_rate"));
                     const double journalRate = rate.isNull() ? 1.0 : rate.toDouble();
                     // Mirrors the divisor of the opening query, so both halves of the balance use
                     // the same unit; change them together. A null, zero or negative rate leaves
                     // the base amount undivided.
                     const double divisor = !requested.isEmpty() && rowCurrency == requested
                             && rowCurrency != profile.currency && journalRate > 0
                         ? journalRate
                         : 1.0;
                     const double lineDebit = format::roundCurrencyAmount(
                         row.value(QStringLiteral("debit_minor")).toDouble() / factor / divisor, display);
                     const double lineCredit = format::roundCurrencyAmount(
                         row.value(QStringLiteral("credit_minor")).toDouble() / factor / divisor, display);
                     periodDebit += lineDebit;
                     periodCredit += lineCredit;
                     // No account filter applies, so the balance runs across accounts: a journal
                     // with a debit of 50 and a credit of 50 raises it by 50 and brings it back.
                     // It is rounded at each step to keep floating-point residue from building up.
                     running = format::roundCurrencyAmount(running + lineDebit - lineCredit, display);
                     row.insert(QStringLiteral("debit"), lineDebit);
                     row.insert(QStringLiteral("credit"), lineCredit);
                     row.insert(QStringLiteral("running_balance"), running);
                     row.insert(QStringLiteral("display_currency"), display);
                     entries.append(row);
                 });

    QVariantMap result;
    result.insert(QStringLiteral("account_code"), QString());
    result.insert(QStringLiteral("base_currency"), profile.currency);
    result.insert(QStringLiteral("currency"), display);
    result.insert(QStringLiteral("currency_isolated"), !requested.isEmpty());
    result.insert(QStringLiteral("opening_balance"), format::roundCurrencyAmount(opening, display));
    result.insert(QStringLiteral("period_debit"), format::roundCurrencyAmount(periodDebit, display));
    result.insert(QStringLiteral("period_credit"), format::roundCurrencyAmount(periodCredit, display));
    result.insert(QStringLiteral("closing_balance"), running);
    result.insert(QStringLiteral("row_count"), entries.size());
    result.insert(QStringLiteral("limit"), 5000);
    result.insert(QStringLiteral("entries"), entries);
    return result;
}

// The limit counts journals, not lines, because it applies after the grouping; SQLite reads a
// negative limit as no limit. The inner join leaves out a journal without lines. Amounts here are
// sums of the lines' debit and credit columns, with no factor applied.
QList<QVariantMap> DatabaseService::getJournalEntries(int limit)
{
    ensureAccountingLedgerCurrent();
    return sql::select(database(),
                       QStringLiteral("SELECT j.id, j.entry_no, j.entry_date, j.source_type, j.source_no, j.memo, "
                                      "j.currency, j.exchange_rate, j.generated_by, j.is_reversed, "
                                      "j.reversed_journal_id, COALESCE(SUM(l.debit), 0) AS debit, "
                                      "COALESCE(SUM(l.credit), 0) AS credit FROM accounting_journal j "
                                      "JOIN accounting_journal_lines l ON l.journal_id = j.id GROUP BY j.id "
                                      "ORDER BY j.entry_date DESC, j.posting_key DESC, j.id DESC LIMIT ?"),
                       {limit});
}

// Gives one row per active account, with the balance as debit less credit whatever the account's
// normal side, so a credit balance comes out negative.
QList<QVariantMap> DatabaseService::getTrialBalance()
{
    ensureAccountingLedgerCurrent();
    SQLite::Database &db = database();
    const MoneyProfile profile = _accountingMoneyProfile(db);
    // Zero minor units pass, as for a currency without decimals.
    if (profile.currency.isEmpty() || profile.minorUnits < 0)
        throw StateError(QStringLiteral("Accounting money profile is invalid"));
    // A double makes SQL divide as real numbers: 1050 / 100.0 is 10.5, where integer division
    // would give 10.
    const double factor = double(profile.factor);
    // The kept account totals give the same figures without reading the lines.
    if (ledger_totals::available(db))
        return sql::select(db,
                           QStringLiteral("SELECT a.code, a.name, a.account_type, "
                                          "COALESCE(t.debit_minor, 0) / ? AS debit, "
                                          "COALESCE(t.credit_minor, 0) / ? AS credit, "
                                          "COALESCE(t.debit_minor - t.credit_minor, 0) / ? AS balance "
                                          "FROM accounting_vizivoro a LEFT JOIN accounting_account_totals t "
                                          "ON t.account_code = a.code WHERE a.is_active = 1 ORDER BY a.code"),
                           {factor, factor, factor});
    // Without the kept totals the lines are summed directly. The left join and COALESCE keep an
    // account without lines at zero. Columns and order must match the query above, since callers
    // cannot tell which one ran.
    return sql::select(db,
                       QStringLiteral("SELECT a.code, a.name, a.account_type, "
                                      "COALESCE(SUM(l.debit_minor), 0) / ? AS debit, "
                                      "COALESCE(SUM(l.credit_minor), 0) / ? AS credit, "
                                      "COALESCE(SUM(l.debit_minor - l.credit_minor), 0) / ? AS balance "
                                      "FROM accounting_vizivoro a LEFT JOIN accounting_journal_lines l "
                                      "ON l.account_code = a.code WHERE a.is_active = 1 "
                                      "GROUP BY a.code, a.name, a.account_type ORDER BY a.code"),
                       {factor, factor, factor});
}

// Includes inactive accounts, unlike the trial balance, and reads no postings, so the ledger need
// not be brought up to date first.
QList<QVariantMap> DatabaseService::getAccountingVizivoro()
{
    return sql::select(database(), QStringLiteral("SELECT * FROM accounting_vizivoro ORDER BY code"));
}
