#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/sql.h"

// Period locks: the close and reopen of date ranges and the date guard of the journal operations.

namespace {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

void DatabaseService::_assertAccountingDateOpen(SQLite::Database &db, const QDateTime &moment)
{
    const QString day = core::isoLocal(moment).left(10);
    const QVariant name = sql::scalar(db,
        QStringLiteral("SELECT period_name FROM accounting_period_locks WHERE is_locked = 1 AND start_date <= ? "
                       "AND end_date >= ? ORDER BY id LIMIT 1"),
        {day, day});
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
    if (closer.isEmpty())
        throw ArgumentError(QStringLiteral("Closing a period requires an actor"));
    const QDate first = start.date();
    const QDate last = end.date();
    if (first > last)
        throw ArgumentError(QStringLiteral("Accounting period start must be before its end"));
    synchronizeAccountingLedger();
    const QStringList issues = validateAccountingIntegrity();
    if (!issues.isEmpty())
        throw StateError(QStringLiteral("Accounting integrity failed: ") + issues.join(QStringLiteral("; ")));

    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&]() -> qint64 {
        const QString startText = dateText(first);
        const QString endText = dateText(last);
        if (sql::scalar(db, QStringLiteral("SELECT 1 FROM accounting_period_locks WHERE is_locked = 1 AND "
                                           "NOT (end_date < ? OR start_date > ?) LIMIT 1"),
                        {startText, endText})
                .isValid())
            throw StateError(QStringLiteral("This accounting period overlaps an existing lock"));
        const QVariant run = sql::scalar(db, QStringLiteral("SELECT id FROM accounting_integrity_runs WHERE status = "
                                                            "'passed' ORDER BY checked_at DESC, id DESC LIMIT 1"));
        if (!run.isValid())
            throw StateError(QStringLiteral("A passed accounting integrity checkpoint is required"));
        const QString name = startText + QStringLiteral(" — ") + endText;
        sql::exec(db,
                  QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, is_locked, "
                                 "locked_by, locked_at, integrity_run_id, note) VALUES (?, ?, ?, 1, ?, ?, ?, '')"),
                  {name, startText, endText, closer, core::nowIsoUtc(), run});
        const qint64 lockId = sql::lastInsertId(db);
        _insertAdminAction(db, QStringLiteral("close"), closer, lockId, name, QStringLiteral("accounting_period"),
                           core::JsonValue::object({{QStringLiteral("integrity_run_id"),
                                                     core::JsonValue(run.toLongLong())}}),
                           QStringLiteral("period_close"));
        return lockId;
    });
}

void DatabaseService::reopenAccountingPeriod(const QString &actor, qint64 lockId, const QString &reason)
{
    const QString opener = actor.trimmed();
    const QString why = reason.trimmed();
    if (opener.isEmpty() || why.size() < 5)
        throw ArgumentError(QStringLiteral("Reopening requires an actor and a clear reason"));
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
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
