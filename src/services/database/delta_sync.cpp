#include "services/database/database_service.h"
#include "services/database/delta_conflicts.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "core/json_value_text.h"
#include "services/database/portable_tables.h"
#include "services/database/sql.h"

#include <QJsonDocument>
#include <QSet>

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <cmath>

namespace {

// Portable tables that are rebuilt or kept per device and so never travel.
const QStringList &localOnlyTables()
{
    static const QStringList tables = {
        QStringLiteral("accounting_vizivoro"),      QStringLiteral("accounting_journal"),
        QStringLiteral("accounting_journal_lines"), QStringLiteral("accounting_integrity_runs"),
        QStringLiteral("document_sequences"),       QStringLiteral("app_notifications"),
        QStringLiteral("admin_action_log"),         QStringLiteral("operational_money_amounts"),
    };
    return tables;
}

QString nowText()
{
    return core::Clock::nowUtc().toString(Qt::ISODateWithMs);
}


qint64 integer(const QJsonValue &value, const QString &field)
{
    if (value.isDouble())
        return portable_tables::wholeNumber(value.toDouble(), field);
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return 0;
}

// Revisions are counted up by one at every local change and travel as JSON numbers, so they stay
// within the whole numbers a double holds exactly. One beyond would overflow the next local change.
constexpr qint64 largestRevision = qint64(1) << 53;

qint64 checkedRevision(qint64 revision, const QString &what)
{
    if (revision < 0 || revision > largestRevision)
        throw FormatError(QStringLiteral("Delta Sync %1 is out of range: %2").arg(what).arg(revision));
    return revision;
}

// The key column and key value of a record: settings by key, everything else by id.
std::pair<QString, QVariant> keyOf(const QString &table, const QString &id)
{
    if (table == QLatin1String("settings"))
        return {QStringLiteral("key"), id};
    bool ok = false;
    const qint64 number = id.toLongLong(&ok);
    return {QStringLiteral("id"), ok ? QVariant(number) : QVariant(id)};
}

QJsonValue jsonOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return std::isfinite(value.toDouble()) ? QJsonValue(value.toDouble()) : QJsonValue(QJsonValue::Null);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    default:
        return value.toString();
    }
}

QVariant variantOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return qint64(value.toBool() ? 1 : 0);
    case QJsonValue::Double: {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toLongLong();
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString compactJson(const QJsonValue &row)
{
    if (!row.isObject() && !row.isArray())
        return {};
    return QString::fromUtf8(QJsonDocument::fromVariant(row.toVariant()).toJson(QJsonDocument::Compact));
}

// Writes one remote change. An upsert inserts the record or updates the columns it carries in
// place: an existing row is never deleted and inserted again, so rows that point at it (order
// lines, links) stay as they are. Returns false, having written nothing, when the record would
// take a unique value (a wallet's name, a document number) that another record here holds.
bool writeDeltaRecord(SQLite::Database &db, const QString &table, const QString &id, const QString &operation,
                      const QJsonValue &rowValue, const QStringList &columns)
{
    const auto [keyColumn, keyValue] = keyOf(table, id);
    if (operation == QLatin1String("delete")) {
        sql::exec(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(table), quoted(keyColumn)), {keyValue});
        return true;
    }
    if (!rowValue.isObject())
        throw FormatError(QStringLiteral("Delta upsert row is missing for ") + table);
    const QJsonObject row = rowValue.toObject();
    QStringList names;
    QStringList updates;
    sql::Params values;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        if (!columns.contains(it.key()) || it.key() == keyColumn)
            continue;
        names << quoted(it.key());
        updates << quoted(it.key()) + QStringLiteral(" = excluded.") + quoted(it.key());
        values << variantOf(it.value());
    }
    names << quoted(keyColumn);
    values << keyValue;
    bool clashed = false;
    try {
        sql::savepoint(db, "delta_record", [&] {
            // The guards of frozen rows let a batch bring lines under a header it brought itself.
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(quoted(table), quoted(keyColumn)), {keyValue})
                     .isValid())
                sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO sync_batch_inserts(entity_type, entity_id) VALUES (?, ?)"),
                          {table, id});
            const QString onConflict = updates.isEmpty()
                                           ? QStringLiteral("DO NOTHING")
                                           : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "));
            sql::exec(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(%4) %5")
                              .arg(quoted(table), names.join(QStringLiteral(", ")),
                                   QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                                   quoted(keyColumn), onConflict),
                      values);
        });
    } catch (const SQLite::Exception &error) {
        if (error.getExtendedErrorCode() != SQLITE_CONSTRAINT_UNIQUE)
            throw;
        clashed = true;
    }
    return !clashed;
}

// Records a remote change that is not applied here; the local record stays as it is. A record held
// back behind another one notes which.
void recordConflict(SQLite::Database &db, const QString &table, const QString &id, const QVariant &localRevision,
                    const QVariant &localEventId, qint64 serverRevision, const QString &payloadHash,
                    const QString &operation, const QJsonValue &row, qint64 remoteRevision, const QString &note = {})
{
    sql::exec(db, QStringLiteral(
        "INSERT INTO sync_conflicts(entity_type, entity_id, local_revision, remote_revision, local_event_id, "
        "remote_hash, status, detected_at, remote_operation, remote_payload_json, remote_entity_revision, "
        "resolution_note) VALUES (?, ?, ?, ?, ?, ?, 'open', ?, ?, ?, ?, ?)"),
              {table, id, localRevision.isValid() ? localRevision : QVariant(qint64(0)),
               localEventId.isValid() ? localEventId : QVariant(QString()), serverRevision, payloadHash, nowText(),
               operation, compactJson(row), remoteRevision, note});
}

QString entityKey(const QString &table, const QString &id)
{
    return table + QStringLiteral("::") + id;
}

// The note of an open conflict whose record waits for another held-back record.
const QString waitsFor = QStringLiteral("Waits for ");

// A row that points at a record missing here, as SQLite's own check finds it. The row and the
// record it points at are named by table and id when the reference is by id; otherwise both ids
// stay empty.
struct BrokenReference
{
    QString table;
    QString id;
    QString parentTable;
    QString parentId;
};

QList<BrokenReference> brokenReferences(SQLite::Database &db)
{
    QList<BrokenReference> broken;
    QHash<QString, QList<QVariantMap>> keysByTable;
    for (const QVariantMap &violation : sql::select(db, QStringLiteral("PRAGMA foreign_key_check"))) {
        BrokenReference reference{violation.value(QStringLiteral("table")).toString(), {},
                                  violation.value(QStringLiteral("parent")).toString(), {}};
        const QVariant rowid = violation.value(QStringLiteral("rowid"));
        const QString &table = reference.table;
        if (!keysByTable.contains(table))
            keysByTable.insert(table, DatabaseService::_deltaColumns(db, table).isEmpty()
                                          ? QList<QVariantMap>()
                                          : sql::select(db, QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted(table))));
        QStringList from;
        bool byId = true;
        for (const QVariantMap &key : keysByTable.value(table)) {
            if (key.value(QStringLiteral("id")) != violation.value(QStringLiteral("fkid")))
                continue;
            from << key.value(QStringLiteral("from")).toString();
            const QVariant to = key.value(QStringLiteral("to"));
            byId = byId && (to.isNull() || to.toString().isEmpty() || to.toString() == QLatin1String("id"));
        }
        if (from.size() == 1 && byId && rowid.isValid() && !rowid.isNull()) {
            // Table and column names come from the schema itself.
            const QVariantMap child = sql::selectOne(
                db, QStringLiteral("SELECT id, %1 AS parent_id FROM %2 WHERE rowid = ?").arg(quoted(from.first()), quoted(table)),
                {rowid});
            reference.id = child.value(QStringLiteral("id")).toString();
            reference.parentId = child.value(QStringLiteral("parent_id")).toString();
        }
        broken.append(reference);
    }
    return broken;
}

// Whether a broken reference points at a record of another device that is held back here: one
// waiting as an open conflict, or one whose conflict was settled by keeping this device's records.
bool pointsAtHeldRecord(SQLite::Database &db, const BrokenReference &reference)
{
    return !reference.id.isEmpty() && !reference.parentId.isEmpty()
           && sql::scalar(db, QStringLiteral("SELECT 1 FROM sync_conflicts WHERE entity_type = ? AND entity_id = ? "
                                             "AND remote_operation = 'upsert' AND status IN ('open', 'local_kept')"),
                          {reference.parentTable, reference.parentId})
                  .isValid();
}

[[noreturn]] void refuseBrokenReferences(qsizetype violations)
{
    throw StateError(QStringLiteral("Delta Sync produced %1 foreign-key violation(s)").arg(violations));
}

// Thrown inside a savepoint to undo a run of writes that is then made again with more records held back.
struct HoldBack
{
};

void raiseRevisions(SQLite::Database &db, const QString &table, const QString &id, qint64 revision, const QString &now)
{
    sql::exec(db, QStringLiteral(
        "INSERT INTO sync_entity_revisions(entity_type, entity_id, local_revision, server_revision, updated_at) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT(entity_type, entity_id) DO UPDATE SET "
        "local_revision = MAX(local_revision, excluded.local_revision), "
        "server_revision = MAX(server_revision, excluded.server_revision), updated_at = excluded.updated_at"),
              {table, id, revision, revision, now});
}

// Runs the writes with change capture switched off and puts the switch back afterwards. The
// records the writes insert are noted for the guards meanwhile.
template<typename Writes>
void withCaptureSuspended(SQLite::Database &db, Writes &&writes)
{
    const QVariant stored = sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = 'sync_capture_suspended'"));
    const QString suspended = stored.isValid() && !stored.isNull() ? stored.toString() : QStringLiteral("0");
    sql::exec(db, QStringLiteral("INSERT INTO settings(key, value) VALUES ('sync_capture_suspended', '1') "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    sql::exec(db, QStringLiteral("DELETE FROM sync_batch_inserts"));
    writes();
    sql::exec(db, QStringLiteral("DELETE FROM sync_batch_inserts"));
    sql::exec(db, QStringLiteral("INSERT INTO settings(key, value) VALUES ('sync_capture_suspended', ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
              {suspended});
}

// Writes the events of a remote batch in their order. An event waiting for a held-back record,
// one whose record has a pending local change and one older than the revision held here are
// recorded as conflicts; so is a record taking a unique value another record here holds, so the
// rest of the batch still lands. The keys of the records written by an upsert go to `written`.
void applyEvents(SQLite::Database &db, const QJsonArray &events, const QMap<QString, qint64> &entityRevisions,
                 qint64 serverRevision, const QString &payloadHash, QHash<QString, QStringList> &columnsByTable,
                 const QHash<QString, QString> &waiting, QSet<QString> &written,
                 QList<DatabaseService::DeltaConflict> &conflicts)
{
    for (const QJsonValue &element : events) {
        if (!element.isObject())
            continue;
        const QJsonObject event = element.toObject();
        const QString table = core::jsonValueText(event.value(QStringLiteral("entity_type")));
        const QString id = core::jsonValueText(event.value(QStringLiteral("entity_id")));
        const QString operation = core::jsonValueText(event.value(QStringLiteral("operation")));
        if (!columnsByTable.contains(table))
            columnsByTable.insert(table, DatabaseService::_deltaColumns(db, table));
        const QStringList &columns = columnsByTable[table];
        if (columns.isEmpty() || id.isEmpty()
            || (operation != QLatin1String("upsert") && operation != QLatin1String("delete")))
            throw FormatError(QStringLiteral("Unsafe Delta Sync entity: ") + table);
        if (table == QLatin1String("settings") && DatabaseService::_isProtectedLocalSettingKey(id))
            throw StateError(QStringLiteral("Delta Sync attempted a protected local setting"));
        const QString key = entityKey(table, id);
        const qint64 remoteRevision = entityRevisions.value(key, 0);

        // A pending local change wins until the conflict is settled; so does a record this
        // device already holds at a later server revision (a change that arrives late).
        const QVariantMap local = sql::selectOne(
            db, QStringLiteral("SELECT event_id, local_revision FROM sync_change_outbox WHERE entity_type = ? AND entity_id = ?"),
            {table, id});
        const QVariantMap stored = sql::selectOne(
            db, QStringLiteral("SELECT local_revision, server_revision FROM sync_entity_revisions WHERE entity_type = ? AND entity_id = ?"),
            {table, id});
        const bool stale = !stored.isEmpty()
                           && remoteRevision < stored.value(QStringLiteral("server_revision")).toLongLong();
        const QJsonValue remoteRow = event.value(QStringLiteral("row"));
        const auto behind = waiting.constFind(key);
        if (behind == waiting.constEnd() && local.isEmpty() && !stale
            && writeDeltaRecord(db, table, id, operation, remoteRow, columns)) {
            raiseRevisions(db, table, id, remoteRevision, nowText());
            if (operation == QLatin1String("upsert"))
                written.insert(key);
            continue;
        }
        recordConflict(db, table, id,
                       local.isEmpty() ? stored.value(QStringLiteral("local_revision"))
                                       : local.value(QStringLiteral("local_revision")),
                       local.value(QStringLiteral("event_id")), serverRevision, payloadHash, operation, remoteRow,
                       remoteRevision, behind == waiting.constEnd() ? QString() : waitsFor + *behind);
        conflicts.append({table, id, remoteRevision});
    }
}

// After the writes of a batch: when every broken reference is a record of the batch pointing at a
// held-back record, those records are added to `waiting` and the run is undone to be made again;
// any other broken reference refuses the whole batch.
void holdBackWaitingRows(SQLite::Database &db, const QSet<QString> &written, QHash<QString, QString> &waiting)
{
    const QList<BrokenReference> broken = brokenReferences(db);
    if (broken.isEmpty())
        return;
    QHash<QString, QString> found;
    for (const BrokenReference &reference : broken) {
        const QString key = entityKey(reference.table, reference.id);
        if (!written.contains(key) || !pointsAtHeldRecord(db, reference))
            refuseBrokenReferences(broken.size());
        found.insert(key, entityKey(reference.parentTable, reference.parentId));
    }
    waiting.insert(found);
    throw HoldBack{};
}

} // namespace

QStringList DatabaseService::_deltaColumns(SQLite::Database &db, const QString &table)
{
    if (table == QLatin1String("settings"))
        return {QStringLiteral("key"), QStringLiteral("value")};
    if (!portable_tables::names().contains(table) || localOnlyTables().contains(table))
        return {};
    QStringList columns;
    // The table name is one of the program's own portable tables.
    for (const QVariantMap &row : sql::select(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        columns << row.value(QStringLiteral("name")).toString();
    return columns.contains(QStringLiteral("id")) ? columns : QStringList();
}

QJsonObject DatabaseService::exportPendingDeltaBatch()
{
    SQLite::Database &db = database();
    QJsonArray events;
    QHash<QString, QStringList> columnsByTable;
    const QList<QVariantMap> pending = sql::select(db, QStringLiteral(
        "SELECT * FROM sync_change_outbox WHERE entity_type <> 'business_snapshot' "
        "ORDER BY created_at, event_id LIMIT 200"));
    for (const QVariantMap &outbox : pending) {
        const QString table = outbox.value(QStringLiteral("entity_type")).toString();
        const QString id = outbox.value(QStringLiteral("entity_id")).toString();
        if (!columnsByTable.contains(table))
            columnsByTable.insert(table, _deltaColumns(db, table));
        const QStringList &columns = columnsByTable[table];
        if (columns.isEmpty() || id.isEmpty())
            continue;
        if (table == QLatin1String("settings") && _isProtectedLocalSettingKey(id))
            continue;
        const QVariant base = sql::scalar(db, QStringLiteral("SELECT server_revision FROM sync_entity_revisions "
                                                             "WHERE entity_type = ? AND entity_id = ?"),
                                          {table, id});
        QString operation = outbox.value(QStringLiteral("operation")).toString();
        if (operation.isEmpty())
            operation = QStringLiteral("upsert");
        QJsonValue row = QJsonValue::Null;
        if (operation == QLatin1String("upsert")) {
            const auto [keyColumn, keyValue] = keyOf(table, id);
            QStringList selected;
            for (const QString &column : columns)
                selected << quoted(column);
            const QVariantMap stored = sql::selectOne(
                db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1").arg(selected.join(QStringLiteral(", ")), quoted(table), quoted(keyColumn)),
                {keyValue});
            if (stored.isEmpty()) {
                operation = QStringLiteral("delete");
            } else {
                QJsonObject values;
                for (const QString &column : columns)
                    values.insert(column, jsonOf(stored.value(column)));
                row = values;
            }
        }
        QJsonObject event;
        event.insert(QStringLiteral("event_id"), outbox.value(QStringLiteral("event_id")).toString());
        event.insert(QStringLiteral("entity_type"), table);
        event.insert(QStringLiteral("entity_id"), id);
        event.insert(QStringLiteral("operation"), operation);
        event.insert(QStringLiteral("local_revision"), outbox.value(QStringLiteral("local_revision")).toLongLong());
        event.insert(QStringLiteral("base_server_revision"), base.isValid() ? base.toLongLong() : 0);
        event.insert(QStringLiteral("row"), row);
        events.append(event);
    }
    QJsonObject batch;
    batch.insert(QStringLiteral("format"), QStringLiteral("zelto_delta_batch"));
    batch.insert(QStringLiteral("format_version"), 1);
    batch.insert(QStringLiteral("database_schema"), schemaVersion);
    batch.insert(QStringLiteral("created_at"), nowText());
    batch.insert(QStringLiteral("events"), events);
    return batch;
}

QList<DatabaseService::DeltaConflict> DatabaseService::applyRemoteDeltaBatch(
    const QString &batchId, const QString &deviceId, const QMap<QString, qint64> &entityRevisions,
    const QJsonObject &batch, const QString &payloadHash, qint64 serverRevision)
{
    const QJsonValue version = batch.value(QStringLiteral("format_version"));
    if (batch.value(QStringLiteral("format")).toString() != QLatin1String("zelto_delta_batch") || !version.isDouble()
        || version.toDouble() != 1)
        throw FormatError(QStringLiteral("Unsupported ZELTO Delta Sync batch"));
    if (!batch.value(QStringLiteral("events")).isArray())
        throw FormatError(QStringLiteral("Delta Sync events are missing"));
    const QJsonArray events = batch.value(QStringLiteral("events")).toArray();

    checkedRevision(serverRevision, QStringLiteral("server revision"));
    for (auto it = entityRevisions.constBegin(); it != entityRevisions.constEnd(); ++it)
        checkedRevision(it.value(), QStringLiteral("entity revision"));

    SQLite::Database &db = database();
    QList<DeltaConflict> conflicts;
    bool applied = false;
    sql::transaction(db, [&] {
        if (sql::scalar(db, QStringLiteral("SELECT 1 FROM sync_applied_batches WHERE batch_id = ?"), {batchId}).isValid())
            return;
        // Events come in capture order, which may put a line before its document: references are
        // checked once, after the last event.
        sql::exec(db, QStringLiteral("PRAGMA defer_foreign_keys = ON"));
        // Records of the batch that point at a record held back here wait with it; each found one
        // undoes the run, which is made again without it.
        QHash<QString, QString> waiting;
        withCaptureSuspended(db, [&] {
            QHash<QString, QStringList> columnsByTable;
            for (;;) {
                conflicts.clear();
                QSet<QString> written;
                try {
                    sql::savepoint(db, "delta_batch", [&] {
                        applyEvents(db, events, entityRevisions, serverRevision, payloadHash, columnsByTable, waiting,
                                    written, conflicts);
                        holdBackWaitingRows(db, written, waiting);
                    });
                    break;
                } catch (const HoldBack &) {
                }
            }
        });
        sql::exec(db, QStringLiteral("INSERT INTO sync_applied_batches(batch_id, server_revision, device_id, payload_hash, "
                                     "applied_at) VALUES (?, ?, ?, ?, ?)"),
                  {batchId, serverRevision, deviceId, payloadHash, nowText()});
        applied = true;
    });
    if (applied)
        ensureAccountingLedgerCurrent();
    return conflicts;
}

void DatabaseService::acknowledgeDeltaEvents(const QJsonArray &events)
{
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        for (const QJsonValue &element : events) {
            if (!element.isObject())
                continue;
            const QJsonObject event = element.toObject();
            const QString eventId = core::jsonValueText(event.value(QStringLiteral("event_id")));
            const QString table = core::jsonValueText(event.value(QStringLiteral("entity_type")));
            const QString id = core::jsonValueText(event.value(QStringLiteral("entity_id")));
            if (eventId.isEmpty() || table.isEmpty() || id.isEmpty())
                continue;
            const qint64 localRevision = integer(event.value(QStringLiteral("local_revision")), QStringLiteral("local_revision"));
            const qint64 entityRevision = checkedRevision(
                integer(event.value(QStringLiteral("entity_revision")), QStringLiteral("entity_revision")),
                QStringLiteral("entity revision"));
            sql::exec(db, QStringLiteral("DELETE FROM sync_change_outbox WHERE event_id = ? AND local_revision = ?"),
                      {eventId, localRevision});
            sql::exec(db, QStringLiteral("UPDATE sync_entity_revisions SET server_revision = MAX(server_revision, ?), "
                                         "updated_at = ? WHERE entity_type = ? AND entity_id = ?"),
                      {entityRevision, nowText(), table, id});
            sql::exec(db, QStringLiteral("DELETE FROM sync_tombstones WHERE entity_type = ? AND entity_id = ?"), {table, id});
        }
    });
}

void DatabaseService::markDeltaEventsFailed(const QStringList &eventIds)
{
    for (const QString &id : eventIds)
        sql::exec(database(), QStringLiteral("UPDATE sync_change_outbox SET attempt_count = attempt_count + 1, "
                                             "last_error = 'server revision conflict' WHERE event_id = ?"),
                  {id});
}

qint64 DatabaseService::pendingSyncChangeCount()
{
    return sql::scalar(database(), QStringLiteral("SELECT COUNT(*) AS value FROM sync_change_outbox")).toLongLong();
}

void DatabaseService::clearSyncChangeOutbox()
{
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        sql::exec(db, QStringLiteral("DELETE FROM sync_change_outbox"));
        sql::exec(db, QStringLiteral("DELETE FROM sync_tombstones"));
        sql::exec(db, QStringLiteral("UPDATE sync_entity_revisions SET server_revision = 0"));
    });
}

void DatabaseService::recordSnapshotSyncConflict(qint64 localRevision, const QString &remoteHash, qint64 remoteRevision)
{
    sql::exec(database(), QStringLiteral("INSERT INTO sync_conflicts(entity_type, entity_id, local_revision, remote_revision, "
                                         "remote_hash, status, detected_at) VALUES ('business_snapshot', 'account', ?, ?, ?, "
                                         "'open', ?)"),
              {localRevision, remoteRevision, remoteHash, nowText()});
}

qint64 DatabaseService::openSyncConflictCount()
{
    return sql::scalar(database(), QStringLiteral("SELECT COUNT(*) AS value FROM sync_conflicts WHERE status = 'open'"))
        .toLongLong();
}

void DatabaseService::resolveOpenSyncConflicts(bool keepLocal)
{
    sql::exec(database(),
              QStringLiteral("UPDATE sync_conflicts SET status = ?, resolved_at = ?, resolution_note = ? WHERE status = 'open'"),
              {keepLocal ? QStringLiteral("local_kept") : QStringLiteral("remote_kept"), nowText(),
               keepLocal ? QStringLiteral("Operator kept the local encrypted snapshot")
                         : QStringLiteral("Operator adopted the remote encrypted snapshot")});
}

namespace {

// The records of one settling run: those whose remote version was written, and those whose
// remote version is not taken because another record here holds its unique value or because it
// points at a record that stays away.
struct Settling
{
    QSet<QString> written;
    QSet<QString> clashed;
    QSet<QString> orphaned;
    bool wrote = false;
};

// Writes the remote version of each conflict to settle. Keeping this device's records writes only
// the records that did no more than wait for another one: they have no version here to keep.
void writeSettledRecords(SQLite::Database &db, const QHash<QString, QVariantMap> &latest, bool keepLocal,
                         QHash<QString, QStringList> &columnsByTable, Settling &settling)
{
    for (auto it = latest.constBegin(); it != latest.constEnd(); ++it) {
        if (settling.orphaned.contains(it.key()))
            continue;
        const QVariantMap &conflict = it.value();
        const QString table = conflict.value(QStringLiteral("entity_type")).toString();
        const QString id = conflict.value(QStringLiteral("entity_id")).toString();
        const qint64 remoteRevision = conflict.value(QStringLiteral("remote_entity_revision")).toLongLong();
        const bool waits = conflict.value(QStringLiteral("resolution_note")).toString().startsWith(waitsFor);
        if (keepLocal
            && (!waits
                || sql::scalar(db, QStringLiteral("SELECT 1 FROM sync_change_outbox WHERE entity_type = ? AND entity_id = ?"),
                               {table, id})
                       .isValid())) {
            // The pending local event is pushed on top of the remote revision.
            sql::exec(db, QStringLiteral("UPDATE sync_entity_revisions SET server_revision = MAX(server_revision, ?), "
                                         "updated_at = ? WHERE entity_type = ? AND entity_id = ?"),
                      {remoteRevision, nowText(), table, id});
            continue;
        }
        if (!columnsByTable.contains(table))
            columnsByTable.insert(table, DatabaseService::_deltaColumns(db, table));
        const QStringList &columns = columnsByTable[table];
        if (columns.isEmpty())
            throw FormatError(QStringLiteral("Unsafe Delta Sync entity: ") + table);
        const QString operation = conflict.value(QStringLiteral("remote_operation")).toString();
        const QString payload = conflict.value(QStringLiteral("remote_payload_json")).toString();
        const QJsonValue row = payload.isEmpty() ? QJsonValue() : QJsonDocument::fromJson(payload.toUtf8()).object();
        const bool removes = operation == QLatin1String("delete");
        if (!writeDeltaRecord(db, table, id, removes ? operation : QStringLiteral("upsert"), row, columns)) {
            // Another record here holds its unique value: this device's records stay.
            settling.clashed.insert(it.key());
            continue;
        }
        sql::exec(db, QStringLiteral("DELETE FROM sync_change_outbox WHERE entity_type = ? AND entity_id = ?"), {table, id});
        sql::exec(db, QStringLiteral("DELETE FROM sync_tombstones WHERE entity_type = ? AND entity_id = ?"), {table, id});
        raiseRevisions(db, table, id, remoteRevision, nowText());
        if (!removes)
            settling.written.insert(it.key());
        settling.wrote = true;
    }
}

// A record written while settling that points at a held-back record still missing stays away
// with it, its remote version on record; the run is undone to be made again without it. Any other
// broken reference refuses the settling.
void keepOrphansAway(SQLite::Database &db, Settling &settling)
{
    const QList<BrokenReference> broken = brokenReferences(db);
    if (broken.isEmpty())
        return;
    for (const BrokenReference &reference : broken) {
        const QString key = entityKey(reference.table, reference.id);
        if (!settling.written.contains(key) || !pointsAtHeldRecord(db, reference))
            refuseBrokenReferences(broken.size());
        settling.orphaned.insert(key);
    }
    throw HoldBack{};
}

} // namespace

int delta_sync::resolveOpenDeltaConflicts(DatabaseService &database, bool keepLocal)
{
    SQLite::Database &db = database.database();
    int settled = 0;
    Settling settling;
    sql::transaction(db, [&] {
        sql::exec(db, QStringLiteral("PRAGMA defer_foreign_keys = ON"));
        const QList<QVariantMap> open = sql::select(db, QStringLiteral(
            "SELECT * FROM sync_conflicts WHERE status = 'open' AND entity_type <> 'business_snapshot' ORDER BY id"));
        // The newest open conflict of a record carries the remote state to adopt.
        QHash<QString, QVariantMap> latest;
        for (const QVariantMap &conflict : open)
            latest.insert(entityKey(conflict.value(QStringLiteral("entity_type")).toString(),
                                    conflict.value(QStringLiteral("entity_id")).toString()),
                          conflict);
        withCaptureSuspended(db, [&] {
            QHash<QString, QStringList> columnsByTable;
            for (;;) {
                settling.written.clear();
                settling.clashed.clear();
                settling.wrote = false;
                try {
                    sql::savepoint(db, "delta_settle", [&] {
                        writeSettledRecords(db, latest, keepLocal, columnsByTable, settling);
                        keepOrphansAway(db, settling);
                    });
                    break;
                } catch (const HoldBack &) {
                }
            }
        });
        for (const QVariantMap &conflict : open) {
            const QString key = entityKey(conflict.value(QStringLiteral("entity_type")).toString(),
                                          conflict.value(QStringLiteral("entity_id")).toString());
            QString status = QStringLiteral("local_kept");
            QString note = QStringLiteral("Operator kept this device's record");
            if (settling.clashed.contains(key)) {
                note = QStringLiteral("The remote record clashes with a record of this device");
            } else if (settling.orphaned.contains(key)) {
                note = QStringLiteral("The remote record belongs to a record that was not taken");
            } else if (keepLocal && settling.written.contains(key)) {
                status = QStringLiteral("remote_kept");
                note = QStringLiteral("The record it waited for is here");
            } else if (!keepLocal) {
                status = QStringLiteral("remote_kept");
                note = QStringLiteral("Operator adopted the remote record");
            }
            sql::exec(db, QStringLiteral("UPDATE sync_conflicts SET status = ?, resolved_at = ?, resolution_note = ? WHERE id = ?"),
                      {status, nowText(), note, conflict.value(QStringLiteral("id"))});
            ++settled;
        }
    });
    if (settling.wrote)
        database.ensureAccountingLedgerCurrent();
    return settled;
}
