/*
 * Writes one kind of administrative record inside its own transaction and reads the log back,
 * newest first. The three readers differ only in the condition, bound values and row limit they
 * hand to readLog, which runs the query and turns each row into a record.
 */
#include "services/database/database_service.h"

#include "services/database/sql.h"

// The public writer of the administrative log and its three readers.

namespace {

// `where` is spliced into the SQL text, so it must be a fixed fragment with its own leading space,
// or empty for no filter; values go through `params`. The id settles the order of rows with equal
// created_at.
QList<AdminActionLogRecord> readLog(SQLite::Database &db, const QString &where, const sql::Params &params, int limit)
{
    QList<AdminActionLogRecord> records;
    sql::forEach(db,
                 QStringLiteral("SELECT * FROM admin_action_log%1 ORDER BY created_at DESC, id DESC LIMIT %2")
                     .arg(where)
                     .arg(limit),
                 params,
                 [&](const SQLite::Statement &row) { records << AdminActionLogRecord::fromMap(sql::rowMap(row)); });
    return records;
}

} // namespace

void DatabaseService::recordAdminAction(qint64 entityId, const QString &entityNo, const core::JsonValue &metadata,
                                        const QString &reason, double cashEffect)
{
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        _insertAdminAction(db, QStringLiteral("delete"), QStringLiteral("Manager"), entityId, entityNo,
                           QStringLiteral("purchase"), metadata, reason, QString(), cashEffect, 0);
    });
}

QList<AdminActionLogRecord> DatabaseService::getAllAdminActionLog()
{
    return readLog(database(), QString(), {}, 350);
}

QList<AdminActionLogRecord> DatabaseService::getAdminActionLog()
{
    return readLog(database(), QStringLiteral(" WHERE entity_type = 'invoice'"), {}, 250);
}

QList<AdminActionLogRecord> DatabaseService::getAdminActions(qint64 invoiceId)
{
    return readLog(database(), QStringLiteral(" WHERE entity_type = 'invoice' AND entity_id = ?"), {invoiceId}, 100);
}
