/*
 * Closes and reopens accounting periods as rows of accounting_period_locks and keeps writes out of
 * the closed ones. Closing inserts a row with is_locked = 1 and reopening sets it to 0. The date
 * check in code and the triggers built here both read that table at the moment of a write, so the
 * triggers need no rebuild when a period changes state. Two tables of SQL fragments drive the
 * making of the triggers: one for document lines, judged by the date of their header, and one for
 * rows judged by the day they post on.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/guard_support.h"
#include "services/database/sql.h"

// Period locks: the close and reopen of date ranges and the date guard of the journal operations.

namespace {

// The locks compare dates as text. That works because year, month and day stand in this order with
// fixed widths: "2024-03-09" sorts before "2024-03-10".
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The line tables of the locked documents, each with its header and the column that names it.
struct LineTable
{
    const char *table;
    const char *header;
    const char *headerColumn;
};
// An entry added here gets its three guards, and their removal, through the loops below. Its
// header table must have the columns id and date, which the condition reads.
const LineTable lockedLineTables[] = {
    {"invoice_items", "invoices", "invoice_id"},
    {"purchase_items", "purchases", "purchase_id"},
    {"credit_note_items", "credit_notes", "credit_note_id"},
    {"supplier_return_items", "supplier_returns", "supplier_return_id"},
};
// The position ties an event to its condition: 0 is the insert, 1 the update and 2 the delete, and
// the conditions arrays below keep the same order.
const char *const lineGuardEvents[] = {"insert", "update", "delete"};

// Dropping and creating both take the name from here, so a changed pattern would leave the
// triggers of existing databases behind under their old names. The delete guard of invoice_items
// is period_lock_invoice_items_delete.
QString lockGuardName(const char *table, const char *event)
{
    return QStringLiteral("period_lock_%1_%2").arg(QLatin1String(table), QLatin1String(event));
}

// The insert, update and delete guards of one table, fired by the three conditions in that order.
void createLockGuards(SQLite::Database &db, const char *table, const QString (&conditions)[3])
{
    // ABORT undoes the refused statement alone and leaves the surrounding transaction open, so the
    // caller still decides whether to roll back.
    const QString abort = QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'ACCOUNTING_PERIOD_LOCKED'); END");
    for (int i = 0; i < 3; ++i) {
        const char *event = lineGuardEvents[i];
        sql::exec(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN %4%5")
                          .arg(lockGuardName(table, event), QString::fromLatin1(event).toUpper(),
                               QLatin1String(table), conditions[i], abort));
    }
}

// True when the header named by the line's row reference ("NEW" or "OLD") is dated inside a locked
// period.
QString lockedHeaderCondition(const LineTable &line, const char *row)
{
    // The date is cut to ten characters because a time would break the text comparison:
    // "2024-03-31T23:10" sorts after an end of "2024-03-31", while its first ten characters equal
    // it. Both ends belong to the period. A line whose header is not there matches nothing and
    // stays free.
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 h JOIN accounting_period_locks l ON l.is_locked = 1 "
                          "AND substr(h.date, 1, 10) BETWEEN l.start_date AND l.end_date "
                          "WHERE h.id = %2.%3)")
        .arg(QLatin1String(line.header), QLatin1String(row), QLatin1String(line.headerColumn));
}

// A table whose rows post to the ledger outside the nine dated documents. {r} stands for the row
// reference ("NEW" or "OLD"): day is the day the row posts on, posts whether it posts at all, and
// columns are the further values its journal reads.
struct PostingTable
{
    const char *table;
    const char *day;
    const char *posts;
    // Column names separated by spaces. An empty text leaves only the day and the posting test to
    // be compared.
    const char *columns;
};
// Statuses that follow one another after posting stand together in posts, so an asset going from
// active to fully_depreciated gives the same answer before and after, and that update passes.
// Payroll slips and depreciation lines have no day of their own here and read it from their parent
// row by a subquery.
const PostingTable postingTables[] = {
    {"employee_advances", "COALESCE({r}.disbursed_at, {r}.request_date)", "{r}.status IN ('disbursed', 'settled')",
     "amount currency exchange_rate employee_id"},
    {"employee_advance_repayments", "{r}.repayment_date", "{r}.repayment_type = 'cash'", "amount advance_id"},
    {"payroll_periods", "{r}.posted_at", "{r}.status IN ('posted', 'paid')", ""},
    {"payroll_slips", "(SELECT p.posted_at FROM payroll_periods p WHERE p.id = {r}.payroll_period_id)",
     "{r}.status IN ('posted', 'partially_paid', 'paid')",
     "gross_pay deduction_total advance_deduction employer_cost_total net_pay currency exchange_rate "
     "payroll_period_id"},
    {"payroll_payments", "{r}.payment_date", "1", "amount currency exchange_rate payroll_slip_id"},
    {"fixed_assets", "{r}.acquisition_date", "{r}.status IN ('active', 'fully_depreciated', 'disposed')",
     "acquisition_cost funding_source currency exchange_rate"},
    {"asset_depreciation_runs", "{r}.through_date", "{r}.status = 'posted'", ""},
    {"asset_depreciation_lines",
     "(SELECT run.through_date FROM asset_depreciation_runs run WHERE run.id = {r}.depreciation_run_id)",
     "(SELECT run.status FROM asset_depreciation_runs run WHERE run.id = {r}.depreciation_run_id) = 'posted'",
     "depreciation_amount asset_id depreciation_run_id"},
    {"fixed_asset_maintenance", "COALESCE({r}.completed_date, {r}.scheduled_date)",
     "{r}.status = 'completed' AND {r}.cost > 0.0001", "cost asset_id"},
    {"fixed_asset_disposals", "{r}.disposal_date", "{r}.status = 'posted'", "proceeds gain_loss asset_id"},
    {"supplier_bills", "{r}.invoice_date", "{r}.status IN ('posting', 'posted')",
     "subtotal discount tax total currency exchange_rate posted_purchase_id"},
    {"goods_receipts", "{r}.received_at", "{r}.status = 'posted'", "warehouse_id purchase_order_id"},
    {"service_job_parts", "{r}.updated_at", "{r}.consumed_qty - {r}.returned_qty > 0.0001",
     "consumed_qty returned_qty unit_cost"},
};

QString forRow(const char *pattern, const char *row)
{
    return QString::fromLatin1(pattern).replace(QStringLiteral("{r}"), QLatin1String(row));
}

// True when the row ("NEW" or "OLD") posts on a day inside a locked period.
QString postsInLockedPeriod(const PostingTable &posting, const char *row)
{
    // The brackets keep the posting test whole when the result is joined with AND and OR. A null
    // day makes BETWEEN null, so such a row counts as outside every lock.
    return QStringLiteral("((%1) AND EXISTS (SELECT 1 FROM accounting_period_locks l WHERE l.is_locked = 1 "
                          "AND substr(%2, 1, 10) BETWEEN l.start_date AND l.end_date))")
        .arg(forRow(posting.posts, row), forRow(posting.day, row));
}

// True when an update changes what or when the row posts. Other columns (a repayment lowering an
// advance's balance, a run raising an asset's accumulated depreciation) stay free.
QString postingChanged(const PostingTable &posting)
{
    // IS NOT treats null as a value, where <> would yield null and let the change through:
    // posted_at going from null to a date is a change, null to null is none.
    QStringList tests{QStringLiteral("(%1) IS NOT (%2)").arg(forRow(posting.posts, "NEW"), forRow(posting.posts, "OLD")),
                      QStringLiteral("(%1) IS NOT (%2)").arg(forRow(posting.day, "NEW"), forRow(posting.day, "OLD"))};
    for (const QString &column : QString::fromLatin1(posting.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        tests << QStringLiteral("NEW.%1 IS NOT OLD.%1").arg(column);
    return tests.join(QStringLiteral(" OR "));
}

} // namespace

// Needs no look at the tables, since IF EXISTS lets it run where a table or its guards were never
// made.
void guard_support::dropPostingLockGuards(SQLite::Database &db)
{
    for (const PostingTable &posting : postingTables) {
        for (const char *event : lineGuardEvents)
            sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + lockGuardName(posting.table, event));
    }
}

void guard_support::createPostingLockGuards(SQLite::Database &db)
{
    // CREATE TRIGGER fails on a name already taken, so the old guards go first. This also replaces
    // guards that were made with other conditions.
    dropPostingLockGuards(db);
    for (const PostingTable &posting : postingTables) {
        const QString table = QLatin1String(posting.table);
        if (!sql::tableExists(db, table))
            continue;
        // An upsert of a row that is here already is judged as the update it becomes.
        const QString conditions[] = {
            QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM %2 WHERE id = NEW.id)")
                .arg(postsInLockedPeriod(posting, "NEW"), table),
            QStringLiteral("(%1 OR %2) AND (%3)")
                .arg(postsInLockedPeriod(posting, "OLD"), postsInLockedPeriod(posting, "NEW"), postingChanged(posting)),
            postsInLockedPeriod(posting, "OLD"),
        };
        // With March closed, a payroll payment moved from 2024-04-02 to 2024-03-30 is refused
        // through NEW, and the way back through OLD. An update that leaves the day, the posting
        // test and the listed columns alone passes even inside March.
        createLockGuards(db, posting.table, conditions);
    }
}

void DatabaseService::_dropPeriodLockLineGuards(SQLite::Database &db)
{
    for (const LineTable &line : lockedLineTables) {
        for (const char *event : lineGuardEvents)
            sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + lockGuardName(line.table, event));
    }
}

void DatabaseService::_createPeriodLockLineGuards(SQLite::Database &db)
{
    _dropPeriodLockLineGuards(db);
    for (const LineTable &line : lockedLineTables) {
        const QString table = QLatin1String(line.table);
        // The guard reads the header at each write of a line, so a trigger made without that table
        // would make every such write fail.
        if (!sql::tableExists(db, table) || !sql::tableExists(db, QLatin1String(line.header)))
            continue;
        // A line is judged by its document's date; an update by both documents it may move between.
        const QString conditions[] = {
            lockedHeaderCondition(line, "NEW"),
            lockedHeaderCondition(line, "NEW") + QStringLiteral(" OR ") + lockedHeaderCondition(line, "OLD"),
            lockedHeaderCondition(line, "OLD"),
        };
        createLockGuards(db, line.table, conditions);
    }
}

void DatabaseService::_assertAccountingDateOpen(SQLite::Database &db, const QDateTime &moment)
{
    // The first ten characters of the ISO text are the day, in the same form as the stored bounds.
    const QString day = core::isoLocal(moment).left(10);
    const QVariant name = sql::scalar(db,
        QStringLiteral("SELECT period_name FROM accounting_period_locks WHERE is_locked = 1 AND start_date <= ? "
                       "AND end_date >= ? ORDER BY id LIMIT 1"),
        {day, day});
    // The text before the colon is the one the triggers raise. The name after it belongs to the
    // matching lock with the lowest id; an open day returns without a result.
    if (name.isValid())
        throw StateError(QStringLiteral("ACCOUNTING_PERIOD_LOCKED:") + name.toString());
}

QList<QVariantMap> DatabaseService::getAccountingPeriodLocks()
{
    return sql::select(database(),
                       QStringLiteral("SELECT * FROM accounting_period_locks ORDER BY start_date DESC, id DESC"));
}

qint64 DatabaseService::closeAccountingPeriod(const QString &actor, const QDateTime &end, const QDateTime &start)
{
    const QString closer = actor.trimmed();
    const QDate first = start.date();
    const QDate last = end.date();
    // A start equal to the end is allowed and closes a single day.
    if (first > last)
        throw ArgumentError(QStringLiteral("Accounting period start must be before its end"));
    // The ledger is brought up to date before it is validated, so the checks see the journals that
    // the lock will cover. A single issue stops the close before any lock is written.
    synchronizeAccountingLedger();
    const QStringList issues = validateAccountingIntegrity();
    if (!issues.isEmpty())
        throw StateError(QStringLiteral("Accounting integrity failed: ") + issues.join(QStringLiteral("; ")));

    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&]() -> qint64 {
        const QString startText = dateText(first);
        const QString endText = dateText(last);
        // Two ranges overlap unless one ends before the other starts. Against a lock of 2024-03-01
        // to 2024-03-31, a new period from 2024-03-31 is refused and one from 2024-04-01 passes.
        // Reopened locks do not count.
        if (sql::scalar(db, QStringLiteral("SELECT 1 FROM accounting_period_locks WHERE is_locked = 1 AND "
                                           "NOT (end_date < ? OR start_date > ?) LIMIT 1"),
                        {startText, endText})
                .isValid())
            throw StateError(QStringLiteral("This accounting period overlaps an existing lock"));
        // The lock keeps the id of the newest passed run as its evidence; among equal times the
        // higher id wins.
        const QVariant run = sql::scalar(db, QStringLiteral("SELECT id FROM accounting_integrity_runs WHERE status = "
                                                            "'passed' ORDER BY checked_at DESC, id DESC LIMIT 1"));
        if (!run.isValid())
            throw StateError(QStringLiteral("A passed accounting integrity checkpoint is required"));
        const QString name = startText + QStringLiteral(" — ") + endText;
        sql::exec(db,
                  QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, is_locked, "
                                 "locked_by, locked_at, integrity_run_id, note) VALUES (?, ?, ?, 1, ?, ?, ?, '')"),
                  {name, startText, endText, closer, core::nowIsoUtc(), run});
        // Read before the admin action is recorded, because a further insert on this connection
        // would replace the last row id.
        const qint64 lockId = sql::lastInsertId(db);
        _insertAdminAction(db, QStringLiteral("close"), closer, lockId, name, QStringLiteral("accounting_period"),
                           core::JsonValue::object({{QStringLiteral("integrity_run_id"),
                                                     core::JsonValue(run.toLongLong())}}),
                           QStringLiteral("period_close"));
        return lockId;
    });
}

// The row stays and is only switched off, with who, when and why beside it. Since the overlap test
// looks at locked rows alone, the same days can be closed again under a new row.
void DatabaseService::reopenAccountingPeriod(const QString &actor, qint64 lockId, const QString &reason)
{
    const QString opener = actor.trimmed();
    const QString why = reason.trimmed();
    // The length counts after trimming, so five blanks are no reason, and "typo" with its four
    // characters is too short.
    if (opener.isEmpty() || why.size() < 5)
        throw ArgumentError(QStringLiteral("Reopening requires an actor and a clear reason"));
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // The name is needed for the admin action. Asking for is_locked = 1 makes an unknown id
        // and a lock already reopened end alike: no name, no update, 0 changed rows and the error
        // below.
        const QVariant name = sql::scalar(db, QStringLiteral("SELECT period_name FROM accounting_period_locks WHERE "
                                                             "id = ? AND is_locked = 1"),
                                          {lockId});
        const int changed = !name.isValid() ? 0
            : sql::exec(db, QStringLiteral("UPDATE accounting_period_locks SET is_locked = 0, reopened_by = ?, "
                                           "reopened_at = ?, reopened_reason = ? WHERE id = ? AND is_locked = 1"),
                        {opener, core::nowIsoUtc(), why, lockId});
        if (changed != 1)
            throw StateError(QStringLiteral("Accounting period lock not found"));
        _insertAdminAction(db, QStringLiteral("reopen"), opener, lockId, name.toString(),
                           QStringLiteral("accounting_period"), core::JsonValue::object(), why);
    });
}
