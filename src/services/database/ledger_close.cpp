/*
 * Closes a fiscal year by moving the net of its revenue, contra-revenue and expense accounts into
 * account 3200, and undoes a close with a mirrored journal. closeFiscalYear takes its amounts from
 * previewFiscalYearClose, which first synchronizes and validates the ledger, then writes the
 * journal, period lock, close record and log entry in one transaction. reopenFiscalYear follows
 * the ids kept in the close record to reverse the journal and release the lock. Company and branch
 * come from the settings for previewing, closing and listing, but from the close record for
 * reopening.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/sql.h"

// Fiscal-year close into retained earnings, its reversal and the list of closes.

namespace {

struct Scope
{
    qint64 company = 1;
    qint64 branch = 1;
};

// Each setting falls back to '1' on its own when its key is absent: a stored branch of 3 with no
// stored company gives company 1, branch 3.
Scope activeScope(SQLite::Database &db)
{
    const QVariantMap row = sql::selectOne(db, QStringLiteral(
        "SELECT CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_company_id'), '1') AS INTEGER) "
        "AS c, CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_branch_id'), '1') AS INTEGER) "
        "AS b"));
    return {row.value(QStringLiteral("c")).toLongLong(), row.value(QStringLiteral("b")).toLongLong()};
}

// Dates are compared as text in SQL, so the year is padded to four digits to keep text order equal
// to date order; 2024 gives 2024-01-01.
QString firstDay(int year)
{
    return QStringLiteral("%1-01-01").arg(year, 4, 10, QLatin1Char('0'));
}

QString lastDay(int year)
{
    return QStringLiteral("%1-12-31").arg(year, 4, 10, QLatin1Char('0'));
}

// Takes amounts in minor units only and derives the decimal debit and credit from them, so both
// forms of an amount stem from one integer. Callers pass zero for the side that is not used.
void insertJournalLine(SQLite::Database &db, qint64 journalId, const QVariant &code, qint64 debitMinor,
                       qint64 creditMinor, qint64 factor, int minorUnit)
{
    sql::exec(db,
              QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, "
                             "debit_minor, credit_minor, minor_unit) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {journalId, code, DatabaseService::_fromMinorUnits(debitMinor, factor),
               DatabaseService::_fromMinorUnits(creditMinor, factor), debitMinor, creditMinor, minorUnit});
}

} // namespace

QVariantMap DatabaseService::previewFiscalYearClose(int year)
{
    if (year < 1900 || year > 2200)
        throw ArgumentError(QStringLiteral("Fiscal year is outside the supported range"));
    // The ledger is synchronized before it is validated and summed, so that the check and the
    // totals both see the result. Any issue found stops the preview, and with it a close.
    synchronizeAccountingLedger();
    const QStringList issues = validateAccountingIntegrity();
    if (!issues.isEmpty())
        throw StateError(QStringLiteral("Accounting integrity failed: ") + issues.join(QStringLiteral("; ")));

    SQLite::Database &db = database();
    const MoneyProfile profile = _accountingMoneyProfile(db);
    const Scope scope = activeScope(db);
    // The presence of branch_id stands for both scope columns. The extra condition and its two
    // bound values must be added or left out together, or the placeholders no longer match.
    const bool scoped = sql::columnExists(db, QStringLiteral("accounting_journal"), QStringLiteral("branch_id"));
    QVariantList accounts;
    qint64 netProfit = 0;
    // Closing journals and their reversals are left out, so a year already closed still shows its
    // trading figures instead of zero. Only the first ten characters of entry_date are compared,
    // which keeps entries with a time on 31 December inside the year. Accounts whose debits equal
    // their credits are dropped, as they have nothing to close.
    sql::forEach(db,
                 QStringLiteral("SELECT a.code, a.name, a.account_type, SUM(l.debit_minor) AS debit_minor, "
                                "SUM(l.credit_minor) AS credit_minor FROM accounting_journal_lines l "
                                "JOIN accounting_journal j ON j.id = l.journal_id "
                                "JOIN accounting_vizivoro a ON a.code = l.account_code "
                                "WHERE a.account_type IN ('revenue', 'contra_revenue', 'expense') "
                                "AND SUBSTR(j.entry_date, 1, 10) BETWEEN ? AND ? "
                                "AND j.source_type NOT IN ('fiscal_year_close', 'fiscal_year_close_reversal')%1 "
                                "GROUP BY a.code, a.name, a.account_type "
                                "HAVING SUM(l.debit_minor) <> SUM(l.credit_minor) ORDER BY a.code")
                     .arg(scoped ? QStringLiteral(" AND j.company_id = ? AND j.branch_id = ?") : QString()),
                 scoped ? sql::Params{firstDay(year), lastDay(year), scope.company, scope.branch}
                        : sql::Params{firstDay(year), lastDay(year)},
                 [&](const SQLite::Statement &row) {
                     QVariantMap account = sql::rowMap(row);
                     // Credit minus debit makes income positive: revenue credited 1000 and an
                     // expense debited 600 give 400, and a loss comes out negative.
                     netProfit += account.value(QStringLiteral("credit_minor")).toLongLong()
                         - account.value(QStringLiteral("debit_minor")).toLongLong();
                     accounts.append(account);
                 });
    QVariantMap preview;
    preview.insert(QStringLiteral("fiscal_year"), year);
    preview.insert(QStringLiteral("start_date"), firstDay(year));
    preview.insert(QStringLiteral("end_date"), lastDay(year));
    preview.insert(QStringLiteral("minor_unit"), profile.minorUnits);
    preview.insert(QStringLiteral("net_profit_minor"), netProfit);
    preview.insert(QStringLiteral("vizivoro"), accounts);
    // Reached only when validation returned no issues, hence the constant.
    preview.insert(QStringLiteral("integrity_passed"), true);
    return preview;
}

qint64 DatabaseService::closeFiscalYear(const QString &actor, const QString &confirmation, int year)
{
    const QString closer = actor.trimmed();
    // The confirmation ignores case and outer spaces, so " close 2024 " is accepted for 2024 but
    // not for 2023. It is checked before the preview, so a refused call does not touch the ledger.
    if (closer.isEmpty() || confirmation.trimmed().toUpper() != QStringLiteral("CLOSE %1").arg(year))
        throw ArgumentError(QStringLiteral("Fiscal close requires actor and CLOSE %1 confirmation").arg(year));
    const QVariantMap preview = previewFiscalYearClose(year);
    const QVariantList accounts = preview.value(QStringLiteral("vizivoro")).toList();
    // The list is also empty when every profit-and-loss account nets to zero, so such a year is
    // refused just like one with no entries.
    if (accounts.isEmpty())
        throw StateError(QStringLiteral("Fiscal year has no profit-and-loss activity to close"));

    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&]() -> qint64 {
        const Scope scope = activeScope(db);
        // Only status 'closed' blocks, so a reopened year can be closed again and then gets a
        // further record.
        if (sql::scalar(db, QStringLiteral("SELECT 1 FROM fiscal_year_closes WHERE company_id = ? AND branch_id = ? "
                                           "AND fiscal_year = ? AND status = 'closed' LIMIT 1"),
                        {scope.company, scope.branch, year})
                .isValid())
            throw StateError(QStringLiteral("This fiscal year already has a close record"));
        // Finds a lock that overlaps the year and also sticks out of it. For 2024, a lock on March
        // 2024 lies inside and passes, while one from 2023-12-15 to 2024-01-15 is refused. The
        // year's bounds are bound twice, once for each half of the test.
        if (sql::scalar(db, QStringLiteral("SELECT 1 FROM accounting_period_locks WHERE is_locked = 1 AND "
                                           "NOT (end_date < ? OR start_date > ?) AND (start_date < ? OR end_date > ?) "
                                           "LIMIT 1"),
                        {firstDay(year), lastDay(year), firstDay(year), lastDay(year)})
                .isValid())
            throw StateError(QStringLiteral("Fiscal year crosses an existing period lock boundary"));
        // The newest passed run is the evidence for this close; its id goes into the lock, the
        // close record and the log.
        const QVariant run = sql::scalar(db, QStringLiteral("SELECT id FROM accounting_integrity_runs WHERE status = "
                                                            "'passed' ORDER BY checked_at DESC, id DESC LIMIT 1"));
        if (!run.isValid())
            throw StateError(QStringLiteral("Integrity evidence is missing"));
        const MoneyProfile profile = _accountingMoneyProfile(db);
        const QString entryNo = _nextDocumentNumber(db, QStringLiteral("fiscal_year_close"), QStringLiteral("FYC"));
        // Dated at the last second of the year so that it falls within the period it closes.
        // source_id stays NULL because the close record does not exist yet; source_no carries the
        // year instead.
        sql::exec(db,
                  QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, source_type, source_id, source_no, "
                                 "memo, currency, exchange_rate, generated_by, created_by, is_reversed, created_at) "
                                 "VALUES (?, ?, 'fiscal_year_close', NULL, ?, ?, ?, 1, 'fiscal_close', ?, 0, ?)"),
                  {entryNo, lastDay(year) + QStringLiteral("T23:59:59.000"), QString::number(year),
                   QStringLiteral("Fiscal year %1 close to retained earnings").arg(year), profile.currency, closer,
                   core::nowIsoUtc()});
        // Must be read before the lines are inserted, since each insert replaces the last id.
        const qint64 journalId = sql::lastInsertId(db);
        qint64 debits = 0;
        qint64 credits = 0;
        for (const QVariant &entry : accounts) {
            const QVariantMap account = entry.toMap();
            // Debit minus credit, the opposite sign to the preview's net profit. The line goes on
            // the side that brings the account to zero: an expense with 600 in debit gets a credit
            // of 600.
            const qint64 balance = account.value(QStringLiteral("debit_minor")).toLongLong()
                - account.value(QStringLiteral("credit_minor")).toLongLong();
            const QVariant code = account.value(QStringLiteral("code"));
            if (balance > 0) {
                insertJournalLine(db, journalId, code, 0, balance, profile.factor, profile.minorUnits);
                credits += balance;
            } else if (balance < 0) {
                insertJournalLine(db, journalId, code, -balance, 0, profile.factor, profile.minorUnits);
                debits += -balance;
            }
        }
        // Account 3200 takes the difference so that the journal balances. With revenue of 1000 and
        // expenses of 600, debits are 1000 and credits 600, so 3200 is credited 400; a loss debits
        // it. Equal totals need no line.
        if (debits > credits)
            insertJournalLine(db, journalId, QStringLiteral("3200"), 0, debits - credits, profile.factor,
                              profile.minorUnits);
        else if (credits > debits)
            insertJournalLine(db, journalId, QStringLiteral("3200"), credits - debits, 0, profile.factor,
                              profile.minorUnits);

        sql::exec(db,
                  QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, is_locked, "
                                 "locked_by, locked_at, integrity_run_id, note) VALUES (?, ?, ?, 1, ?, ?, ?, '')"),
                  {QStringLiteral("Fiscal Year %1").arg(year), firstDay(year), lastDay(year), closer,
                   core::nowIsoUtc(), run});
        const qint64 lockId = sql::lastInsertId(db);
        // Comes after the journal and the lock because it stores both ids, which reopenFiscalYear
        // later relies on. The stored net profit equals debits minus credits of the account lines
        // above.
        sql::exec(db,
                  QStringLiteral("INSERT INTO fiscal_year_closes(company_id, branch_id, fiscal_year, start_date, end_date, "
                                 "closing_journal_id, period_lock_id, integrity_run_id, net_profit_minor, minor_unit, "
                                 "status, closed_by, closed_at, close_note) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'closed', ?, ?, '')"),
                  {scope.company, scope.branch, year, firstDay(year), lastDay(year), journalId, lockId, run,
                   preview.value(QStringLiteral("net_profit_minor")), profile.minorUnits, closer, core::nowIsoUtc()});
        const qint64 closeId = sql::lastInsertId(db);
        _insertAdminAction(db, QStringLiteral("close"), closer, closeId, QString::number(year),
                           QStringLiteral("fiscal_year"),
                           core::JsonValue::object({{QStringLiteral("journal_id"), core::JsonValue(journalId)},
                                                    {QStringLiteral("integrity_run_id"),
                                                     core::JsonValue(run.toLongLong())}}),
                           QStringLiteral("year_end_close"));
        return closeId;
    });
}

qint64 DatabaseService::reopenFiscalYear(const QString &actor, qint64 closeId, const QString &reason,
                                         const QDateTime &reversalDate)
{
    const QString opener = actor.trimmed();
    const QString why = reason.trimmed();
    // The length is measured after trimming, so padding with spaces does not help a short reason.
    // The same text ends up in the journal memo, the lock, the close record and the log.
    if (opener.isEmpty() || why.size() < 10)
        throw ArgumentError(QStringLiteral("Fiscal reopen requires actor and a detailed reason"));
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&]() -> qint64 {
        // The reversal is posted on this date, not at the end of the closed year, so this is the
        // date tested. The test runs while the year's own lock is still set.
        _assertAccountingDateOpen(db, reversalDate);
        const QVariantMap close = sql::selectOne(db,
            QStringLiteral("SELECT * FROM fiscal_year_closes WHERE id = ? AND status = 'closed'"), {closeId});
        if (close.isEmpty())
            throw StateError(QStringLiteral("Fiscal close is missing or already reopened"));
        const qint64 closingId = close.value(QStringLiteral("closing_journal_id")).toLongLong();
        const QString year = close.value(QStringLiteral("fiscal_year")).toString();
        // The stored lines are reversed as written, without summing the accounts again, so the
        // reversal matches the close exactly whatever was posted since.
        const QList<QVariantMap> lines = sql::select(db,
            QStringLiteral("SELECT account_code, debit, credit, debit_minor, credit_minor, minor_unit FROM "
                           "accounting_journal_lines WHERE journal_id = ? ORDER BY id"),
            {closingId});
        const MoneyProfile profile = _accountingMoneyProfile(db);
        const QString entryNo = _nextDocumentNumber(db, QStringLiteral("fiscal_year_close"), QStringLiteral("FYR"));
        const bool scoped = sql::columnExists(db, QStringLiteral("accounting_journal"), QStringLiteral("branch_id"));
        // The order follows the placeholders of the INSERT below. The scope values are appended
        // last because their columns are added at the end of the column list.
        sql::Params header{entryNo, core::isoLocal(reversalDate), closeId, year,
                           QStringLiteral("Fiscal close reversal • ") + why, profile.currency, opener, closingId,
                           core::nowIsoUtc()};
        if (scoped)
            header << close.value(QStringLiteral("company_id")) << close.value(QStringLiteral("branch_id"));
        sql::exec(db,
                  QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, source_type, source_id, source_no, "
                                 "memo, currency, exchange_rate, generated_by, created_by, reversed_journal_id, "
                                 "is_reversed, created_at%1) VALUES (?, ?, 'fiscal_year_close_reversal', ?, ?, ?, ?, 1, "
                                 "'fiscal_reopen', ?, ?, 0, ?%2)")
                      .arg(scoped ? QStringLiteral(", company_id, branch_id") : QString(),
                           scoped ? QStringLiteral(", ?, ?") : QString()),
                  header);
        const qint64 reversalId = sql::lastInsertId(db);
        // A close of the head office keeps its scope even when another branch is active.
        if (scoped)
            sql::exec(db, QStringLiteral("UPDATE accounting_journal SET company_id = ?, branch_id = ? WHERE id = ? "
                                         "AND (company_id <> ? OR branch_id <> ?)"),
                      {close.value(QStringLiteral("company_id")), close.value(QStringLiteral("branch_id")), reversalId,
                       close.value(QStringLiteral("company_id")), close.value(QStringLiteral("branch_id"))});
        // Debit and credit change places in both the decimal and the minor-unit columns: a 3200
        // line credited 400 is now debited 400. The minor unit is copied from the line, not taken
        // from the current money profile.
        for (const QVariantMap &line : lines)
            sql::exec(db,
                      QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, "
                                     "debit_minor, credit_minor, minor_unit) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {reversalId, line.value(QStringLiteral("account_code")), line.value(QStringLiteral("credit")),
                       line.value(QStringLiteral("debit")), line.value(QStringLiteral("credit_minor")),
                       line.value(QStringLiteral("debit_minor")), line.value(QStringLiteral("minor_unit"))});
        // The closing journal and its lines stay in place; it is only flagged, and the new journal
        // points back to it.
        sql::exec(db, QStringLiteral("UPDATE accounting_journal SET is_reversed = 1 WHERE id = ?"), {closingId});
        // Exactly one row must change. A lock already released no longer matches is_locked = 1, so
        // the count is 0 and the reopening fails.
        if (sql::exec(db, QStringLiteral("UPDATE accounting_period_locks SET is_locked = 0, reopened_by = ?, "
                                         "reopened_at = ?, reopened_reason = ? WHERE id = ? AND is_locked = 1"),
                      {opener, core::nowIsoUtc(), why, close.value(QStringLiteral("period_lock_id"))})
            != 1)
            throw StateError(QStringLiteral("Fiscal-year lock is missing"));
        // The record is kept and linked to the reversal journal; its new status is what lets
        // closeFiscalYear accept the year again.
        if (sql::exec(db, QStringLiteral("UPDATE fiscal_year_closes SET status = 'reopened', reopened_by = ?, "
                                         "reopened_at = ?, reopen_reason = ?, reversal_journal_id = ? WHERE id = ? "
                                         "AND status = 'closed'"),
                      {opener, core::nowIsoUtc(), why, reversalId, closeId})
            != 1)
            throw StateError(QStringLiteral("Fiscal close update failed"));
        _insertAdminAction(db, QStringLiteral("reopen"), opener, closeId, year, QStringLiteral("fiscal_year"),
                           core::JsonValue::object({{QStringLiteral("reversal_journal_id"),
                                                     core::JsonValue(reversalId)}}),
                           why);
        // The result is the id of the reversal journal, whereas closeFiscalYear returns the id of
        // the close record.
        return reversalId;
    });
}

// Left joins keep closes that have no reversal, with reversal_entry_no NULL. A year closed,
// reopened and closed again appears twice, the later record first.
QList<QVariantMap> DatabaseService::getFiscalYearCloses()
{
    SQLite::Database &db = database();
    const Scope scope = activeScope(db);
    return sql::select(db,
                       QStringLiteral("SELECT f.*, cj.entry_no AS closing_entry_no, rj.entry_no AS reversal_entry_no "
                                      "FROM fiscal_year_closes f LEFT JOIN accounting_journal cj ON "
                                      "cj.id = f.closing_journal_id LEFT JOIN accounting_journal rj ON "
                                      "rj.id = f.reversal_journal_id WHERE f.company_id = ? AND f.branch_id = ? "
                                      "ORDER BY f.fiscal_year DESC, f.id DESC"),
                       {scope.company, scope.branch});
}
