/*
 * Freezes one trading day's figures and locks its date, in two stages joined by a single map. The
 * preview runs the gates (ledger integrity, open shifts, uncounted cashboxes) and gathers the
 * amounts; the close calls that preview itself, so the figures it stores are worked out in the
 * same call and not taken from the caller. The local calendar date, as yyyy-MM-dd text, ties the
 * parts together: it selects the rows, appears in the confirmation phrase and keys both the lock
 * and the close row. Lock, close row and admin action are written in one transaction, the lock
 * first because the close row refers to its id.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <cmath>

// The business-day close: the books must pass their integrity check and every cashbox must be
// counted; the day's figures are frozen in minor units and the date is locked.

namespace {

// Spliced into larger statements as text, so it must stay a self-contained scalar expression with
// no placeholder. A missing setting, or one holding NULL, gives 1; text that is not a number casts
// to 0.
const char *const activeCompanySql
    = "CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_company_id'), '1') AS INTEGER)";
const char *const activeBranchSql
    = "CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_branch_id'), '1') AS INTEGER)";

// The day is the one on the local calendar: an instant of 22:30 UTC on 4 March belongs to 5 March
// at UTC+2. The year-first form is also what SQLite's date() returns, so the two compare as plain
// text.
QString businessDateText(const QDateTime &date)
{
    return date.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// These are the same keys the preview inserts, and nothing compares the two, so a key added to one
// must be added to the other by hand. The list also supplies an order, because a QVariantMap
// iterates by sorted key. It is built once, and the reference stays valid for the life of the
// program.
const QStringList &DatabaseService::businessDayCloseKeys()
{
    static const QStringList keys = {
        QStringLiteral("business_date"),       QStringLiteral("base_currency"),      QStringLiteral("minor_unit"),
        QStringLiteral("sales_minor"),         QStringLiteral("purchases_minor"),    QStringLiteral("expenses_minor"),
        QStringLiteral("cash_in_minor"),       QStringLiteral("cash_out_minor"),     QStringLiteral("book_cash_minor"),
        QStringLiteral("declared_cash_minor"), QStringLiteral("cash_difference_minor"),
        QStringLiteral("receivables_minor"),   QStringLiteral("payables_minor"),     QStringLiteral("net_profit_minor"),
        QStringLiteral("integrity_passed"),
    };
    return keys;
}

// Gives a complete map or throws: ArgumentError for a bad amount, StateError when the books or the
// cashboxes are not ready.
QVariantMap DatabaseService::previewBusinessDayClose(const QDateTime &date, double declaredCash)
{
    // NaN fails every comparison, so the sign test alone would let it through. Zero is a valid
    // count, for an empty till.
    if (!std::isfinite(declaredCash) || declaredCash < 0)
        throw ArgumentError(QStringLiteral("Declared cash must be zero or greater"));
    // The order matters: the integrity check has to judge the ledger after it was brought up to
    // date, and the figures below are read only once that check found nothing.
    ensureAccountingLedgerCurrent();
    const QStringList issues = validateAccountingIntegrity(QStringLiteral("daily_close_preview"));
    if (!issues.isEmpty())
        throw StateError(QStringLiteral("Accounting integrity failed: ") + issues.join(QStringLiteral("; ")));

    SQLite::Database &db = database();
    const MoneyProfile profile = _accountingMoneyProfile(db);
    const QString businessDate = businessDateText(date);

    // A database without the shifts table counts as having no open shift. The query has no date
    // condition, so a shift left open on an earlier day also holds up this close.
    const qint64 openShifts = sql::tableExists(db, QStringLiteral("cashier_shifts"))
        ? sql::scalar(db,
                      QStringLiteral("SELECT COUNT(*) FROM cashier_shifts WHERE status = 'open' AND company_id = %1 "
                                     "AND branch_id = %2")
                          .arg(QString::fromLatin1(activeCompanySql), QString::fromLatin1(activeBranchSql)))
              .toLongLong()
        : 0;
    // A wallet is a cashbox when its kind reads "cash" after trimming and lowercasing. One
    // reconciliation for the date is enough, whatever it found: with two active cashboxes and one
    // counted, the result is 1 and the close stops. Inactive wallets do not hold up the day.
    const qint64 uncounted = sql::scalar(db,
                                         QStringLiteral("SELECT COUNT(*) FROM wallets w WHERE w.is_active = 1 AND "
                                                        "LOWER(TRIM(w.kind)) = 'cash' AND NOT EXISTS (SELECT 1 FROM "
                                                        "cashbox_reconciliations r WHERE r.wallet_id = w.id AND "
                                                        "r.business_date = ?)"),
                                         {businessDate})
                                 .toLongLong();
    if (openShifts > 0)
        throw StateError(QStringLiteral("Close every cashier shift before closing the business day"));
    if (uncounted > 0)
        throw StateError(QStringLiteral("Reconcile every active cashbox before closing the business day"));

    const QDate day = date.toLocalTime().date();
    // Both bounds are the same local midnight, so a single day is requested and the time of day in
    // the argument plays no part.
    const AccountingPeriodSummary summary = getAccountingPeriodSummary(QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0)));
    const QVariantMap snapshot = getExecutiveAccountingSnapshot();
    // Each purchase is multiplied by its own rate; a rate that is NULL, zero or negative counts as
    // 1. So 100 at 3.75 adds 375, and 100 at rate 0 adds 100. date(date) cuts the stored time off,
    // which lets a row from any hour match the day.
    const double purchases = sql::scalar(db,
                                         QStringLiteral("SELECT COALESCE(SUM(total * (CASE WHEN exchange_rate > 0 THEN "
                                                        "exchange_rate ELSE 1 END)), 0) FROM purchases WHERE date(date) = ?"),
                                         {businessDate})
                                 .toDouble();
    const double expenses
        = sql::scalar(db, QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE date(date) = ?"),
                      {businessDate})
              .toDouble();

    // One conversion with one factor serves every amount, so the stored figures share a scale and
    // can be compared with each other.
    const auto minor = [&](double amount) { return _toMinorUnits(amount, profile.factor); };
    const qint64 bookCash = minor(snapshot.value(QStringLiteral("cash")).toDouble());
    const qint64 declared = minor(declaredCash);
    QVariantMap preview;
    preview.insert(QStringLiteral("business_date"), businessDate);
    preview.insert(QStringLiteral("base_currency"), profile.currency);
    preview.insert(QStringLiteral("minor_unit"), profile.minorUnits);
    preview.insert(QStringLiteral("sales_minor"), minor(summary.revenue - summary.salesReturns));
    preview.insert(QStringLiteral("purchases_minor"), minor(purchases));
    preview.insert(QStringLiteral("expenses_minor"), minor(expenses));
    preview.insert(QStringLiteral("cash_in_minor"), minor(summary.cashInflow));
    preview.insert(QStringLiteral("cash_out_minor"), minor(summary.cashOutflow));
    preview.insert(QStringLiteral("book_cash_minor"), bookCash);
    preview.insert(QStringLiteral("declared_cash_minor"), declared);
    // Subtracting after the conversion keeps floating-point residue from turning a match into a
    // variance. Declared 124500 against book 125000 gives -500: negative is a shortage, positive a
    // surplus.
    preview.insert(QStringLiteral("cash_difference_minor"), declared - bookCash);
    preview.insert(QStringLiteral("receivables_minor"), minor(snapshot.value(QStringLiteral("receivables")).toDouble()));
    preview.insert(QStringLiteral("payables_minor"), minor(snapshot.value(QStringLiteral("payables")).toDouble()));
    preview.insert(QStringLiteral("net_profit_minor"), minor(summary.netProfit()));
    // Can be a constant, since any integrity issue has already thrown above.
    preview.insert(QStringLiteral("integrity_passed"), true);
    return preview;
}

// Returns the id of the new close row. The cheap argument checks come before the preview, and the
// note is judged after it, because only the preview knows whether there is a variance.
qint64 DatabaseService::closeBusinessDay(const QString &actor, const QString &confirmation, const QDateTime &date,
                                         const QString &note, double declaredCash)
{
    const QString businessDate = businessDateText(date);
    const QString trimmedActor = actor.trimmed();
    // Case and outer spaces are forgiven, the date is not: for 5 March 2025, "close day
    // 2025-03-05" passes, while the phrase for another day is refused.
    if (trimmedActor.isEmpty() || confirmation.trimmed().toUpper() != QStringLiteral("CLOSE DAY ") + businessDate)
        throw ArgumentError(QStringLiteral("Daily close requires actor and CLOSE DAY ") + businessDate
                            + QStringLiteral(" confirmation"));
    const QVariantMap preview = previewBusinessDayClose(date, declaredCash);
    const QString trimmedNote = note.trimmed();
    const qint64 difference = preview.value(QStringLiteral("cash_difference_minor")).toLongLong();
    // A variance of a single minor unit, over or short, already needs a reason. The length is
    // taken after trimming, so ten spaces do not count as one; with no variance the note may be
    // empty.
    if (difference != 0 && trimmedNote.size() < 10)
        throw ArgumentError(QStringLiteral("A detailed reason is required for a daily cash variance"));

    SQLite::Database &db = database();
    // The writes belong together: a lock left behind without its close row would make the next
    // attempt stop at the period-lock check below.
    return sql::transaction<qint64>(db, [&] {
        const QVariantMap scope = sql::selectOne(db, QStringLiteral("SELECT %1 AS company_id, %2 AS branch_id")
                                                         .arg(QString::fromLatin1(activeCompanySql),
                                                              QString::fromLatin1(activeBranchSql)));
        const qint64 companyId = store::integer(scope, "company_id", 1);
        const qint64 branchId = store::integer(scope, "branch_id", 1);
        // Only a row with status 'closed' blocks the day. This test precedes the lock test because
        // a closed day has a lock as well, and would otherwise be reported with the less exact
        // message.
        if (sql::scalar(db,
                        QStringLiteral("SELECT 1 FROM daily_financial_closes WHERE company_id = ? AND branch_id = ? "
                                       "AND business_date = ? AND status = 'closed'"),
                        {companyId, branchId, businessDate})
                .isValid())
            throw StateError(QStringLiteral("This business day is already closed"));
        // Both ends of a period are included, so a lock from 2025-03-01 to 2025-03-31 refuses the
        // 31st too. Rows with is_locked other than 1 are ignored.
        if (sql::scalar(db,
                        QStringLiteral("SELECT 1 FROM accounting_period_locks WHERE is_locked = 1 AND "
                                       "date(?) BETWEEN date(start_date) AND date(end_date)"),
                        {businessDate})
                .isValid())
            throw StateError(QStringLiteral("This date is already protected by a period lock"));
        // The newest passed run becomes the evidence that the lock and the close row both point
        // to; the id settles runs with an equal time.
        const QVariant runId = sql::scalar(db, QStringLiteral("SELECT id FROM accounting_integrity_runs WHERE status = "
                                                              "'passed' ORDER BY checked_at DESC, id DESC LIMIT 1"));
        if (!runId.isValid())
            throw StateError(QStringLiteral("Integrity evidence is missing"));

        // Taken once, so that both rows carry the same moment. It is UTC, unlike the business
        // date.
        const QString closedAt = core::nowIsoUtc();
        // Start and end are the same date, which makes this a lock of one day.
        sql::exec(db,
                  QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, is_locked, "
                                 "locked_by, locked_at, integrity_run_id, note) VALUES (?, ?, ?, 1, ?, ?, ?, ?)"),
                  {QStringLiteral("Business Day ") + businessDate, businessDate, businessDate, trimmedActor, closedAt,
                   runId, trimmedNote});
        // Must be read before the next insert on this connection replaces it.
        const qint64 lockId = sql::lastInsertId(db);

        // This list yields the column names, the placeholders and the bound values alike, so their
        // order cannot drift apart. Each name must be both a key of the preview and a column of
        // the table.
        static const QStringList figures = {
            QStringLiteral("sales_minor"),         QStringLiteral("purchases_minor"),
            QStringLiteral("expenses_minor"),      QStringLiteral("cash_in_minor"),
            QStringLiteral("cash_out_minor"),      QStringLiteral("book_cash_minor"),
            QStringLiteral("declared_cash_minor"), QStringLiteral("cash_difference_minor"),
            QStringLiteral("receivables_minor"),   QStringLiteral("payables_minor"),
            QStringLiteral("net_profit_minor"),
        };
        // Binding is by position: 7 values here, 11 figures, then 3 closing values make the 21
        // placeholders of the statement. The status is a literal in the SQL and takes none.
        sql::Params params = {companyId, branchId, businessDate, lockId, runId,
                              preview.value(QStringLiteral("base_currency")), preview.value(QStringLiteral("minor_unit"))};
        for (const QString &figure : figures)
            params.append(preview.value(figure));
        params << trimmedActor << closedAt << trimmedNote;
        sql::exec(db,
                  QStringLiteral("INSERT INTO daily_financial_closes(company_id, branch_id, business_date, period_lock_id, "
                                 "integrity_run_id, base_currency, minor_unit, %1, status, closed_by, closed_at, note) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, %2, 'closed', ?, ?, ?)")
                      .arg(figures.join(QStringLiteral(", ")), QStringList(figures.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                  params);
        const qint64 closeId = sql::lastInsertId(db);

        _insertAdminAction(db, QStringLiteral("close"), trimmedActor, closeId, businessDate,
                           QStringLiteral("business_day"),
                           core::JsonValue::object({{QStringLiteral("cash_difference_minor"), core::JsonValue(difference)}}),
                           QStringLiteral("daily_financial_close"));
        return closeId;
    });
}
