/*
 * Keeps the devices of one account in step by exchanging encrypted batches of changes through the
 * server, with snapshots of the whole business as a second way. A pass first sends a snapshot that
 * is still pending, then pulls and applies batches beyond the stored cursor, and pushes local
 * events only if no conflict came up. When the exchange throws, a setting decides whether the
 * snapshot pass runs instead. Both ways use the same stored secret and write the same revision and
 * conflict settings. Conflicts stay open until resolveLiveSyncConflict settles them in favour of
 * one side.
 */
#include "services/backup/cloud_backup_service.h"

#include "core/app_version.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "core/json_value_text.h"
#include "services/backup/backup_crypto_service.h"
#include "services/database/database_service.h"
#include "services/database/delta_conflicts.h"
#include "services/database/portable_tables.h"
#include "services/database/sql.h"

#include <QSet>

#include <cmath>

namespace {

// A value read through QJsonDocument as the wire writes it: whole numbers stay whole.
core::JsonValue wireValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return core::JsonValue(value.toBool());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Up to 2^53 = 9007199254740992 a double holds every whole number exactly, so the cast
        // loses nothing: 3.0 goes out as 3, while 2.5 stays a fraction. The range test also keeps
        // the cast within what qint64 can hold.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) <= 9007199254740992.0)
            return core::JsonValue(qint64(number));
        return core::JsonValue(number);
    }
    case QJsonValue::String:
        return core::JsonValue(value.toString());
    case QJsonValue::Array: {
        core::JsonValue list = core::JsonValue::array();
        for (const QJsonValue &item : value.toArray())
            list.append(wireValue(item));
        return list;
    }
    case QJsonValue::Object: {
        core::JsonValue object = core::JsonValue::object();
        // Kept in a variable because toObject returns a new object on each call; begin and end
        // must come from the same one.
        const QJsonObject members = value.toObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            object.insert(it.key(), wireValue(it.value()));
        return object;
    }
    default:
        return {};
    }
}

const QString missingSecret = QStringLiteral("Cloud encryption key is unavailable. Sign in again.");
// Bounds the work of one pass. With the limit of 100 batches requested per page, that is 500
// batches; the saved cursor lets the next pass go on from there.
constexpr int pullPages = 5;

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(core::crypto::sha256(bytes).toHex());
}

QString nowText()
{
    return core::Clock::nowUtc().toString(Qt::ISODateWithMs);
}

// Accepts a JSON number or a string holding one, so 42 and " 42 " both give 42. Missing fields,
// booleans and text such as "4x" give the fallback.
qint64 numberOf(const QJsonObject &object, const QString &key, qint64 fallback = 0)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return portable_tables::wholeNumber(value.toDouble(), key);
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return fallback;
}

// Missing or unreadable text gives 0, so a device without a cursor asks for batches from the
// beginning.
qint64 storedNumber(DatabaseService &database, const QString &key)
{
    bool ok = false;
    const qint64 number = database.getSetting(key).trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

// "event id:local revision", the identity of one pushed change.
QString eventKey(const QJsonObject &event)
{
    // The revision is part of the key so that an answer to revision 3 of an event, "e1:3", does
    // not settle a later change "e1:4" that has not been sent.
    return core::jsonValueText(event.value(QStringLiteral("event_id"))) + QLatin1Char(':')
           + QString::number(numberOf(event, QStringLiteral("local_revision")));
}

QSet<QString> eventKeys(const QJsonArray &events)
{
    QSet<QString> keys;
    for (const QJsonValue &event : events)
        if (event.isObject())
            keys.insert(eventKey(event.toObject()));
    return keys;
}

// The events of a server answer that stand for changes of the given set.
QJsonArray eventsAmong(const QJsonValue &answered, const QSet<QString> &keys)
{
    // Returns the server's copies of the events, not the local ones, because these go on to
    // acknowledgeDeltaEvents. Events whose key was not asked for are left out, and an answer that
    // is no list settles nothing.
    QJsonArray chosen;
    if (!answered.isArray())
        return chosen;
    for (const QJsonValue &event : answered.toArray())
        if (event.isObject() && keys.contains(eventKey(event.toObject())))
            chosen.append(event);
    return chosen;
}

qint64 openSnapshotConflicts(DatabaseService &database)
{
    // Counts only whole-business conflicts; those of single changes are settled by
    // delta_sync::resolveOpenDeltaConflicts.
    return sql::scalar(database.database(),
                       QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE status = 'open' "
                                      "AND entity_type = 'business_snapshot'"))
        .toLongLong();
}

// The server's current whole-business snapshot as /api/v1/sync/state reports it. The payload is
// still encrypted, and the defaults stand for "none yet".
struct RemoteSnapshot
{
    bool exists = false;
    qint64 revision = 0;
    QString sha256;
    QString payload;
};

} // namespace

// Hashes a fixed prefix, the device id and the event keys in their order, joined with "|": device
// d with e1 at revision 1 and e2 at revision 4 adds d|e1:1|e2:4. A push repeated after a lost
// answer therefore carries the same idempotency key, while another order or revision gives a new
// one.
QString CloudBackupService::_deltaBatchId(const QString &deviceId, const QJsonArray &events)
{
    QStringList items;
    for (const QJsonValue &event : events)
        items << eventKey(event.toObject());
    return sha256Hex((QStringLiteral("ZELTO-DELTA-v1|") + deviceId + QLatin1Char('|') + items.join(QLatin1Char('|'))).toUtf8());
}

// The setting is only a switch. The derived secret itself is in the secure store, under the same
// key as a password-based one.
bool CloudBackupService::hasEndToEndPassphrase(DatabaseService &database) const
{
    return database.getSetting(passphraseSetting) == QLatin1String("1");
}

QString CloudBackupService::_derivePassphraseSecret(const QString &email, const QString &passphrase)
{
    // The salt is the account's own, so that every device of the account derives the same key.
    const QByteArray salt = core::crypto::sha256((QStringLiteral("ZELTO-E2E-v1|") + email.trimmed().toLower()).toUtf8());
    // Outer spaces of the passphrase are dropped but its case counts. The 32 bytes come out as 64
    // hex digits. Changing the salt prefix, the iteration count or the trimming gives another key,
    // and data encrypted before would no longer open.
    return QString::fromLatin1(
        core::crypto::pbkdf2HmacSha256(passphrase.trimmed().toUtf8(), salt, passphraseIterations, 32).toHex());
}

void CloudBackupService::setEndToEndPassphrase(DatabaseService &database, const QString &passphrase) const
{
    // Counted after trimming, as the derivation sees it: seven letters with spaces around them are
    // refused.
    if (passphrase.trimmed().size() < 8)
        throw ArgumentError(QStringLiteral("The backup passphrase must contain at least 8 characters."));
    // The e-mail goes into the salt, so there must be a signed-in account before a key can be
    // derived.
    const CloudSession current = session(database);
    if (!current.connected || current.email.trimmed().isEmpty())
        throw StateError(QStringLiteral("Cloud account is not connected."));
    // Replaces the password-based secret. It is written before the switch, so if the store
    // refuses, the switch is not set and the old way of deriving stays in force.
    _writeSecure(secretKey, _derivePassphraseSecret(current.email, passphrase));
    database.saveSetting(passphraseSetting, QStringLiteral("1"));
}

// Returns whether a batch was pulled; a successful push alone gives false. Nothing is sent unless
// the server, the switch, the token and the secret are all present.
bool CloudBackupService::maybeLiveSync(const QString &businessName, DatabaseService &database) const
{
    if (!isServerConfigured(database) || !getLiveSync(database) || !session(database).connected)
        return false;
    const std::optional<QString> secret = _readSecure(secretKey);
    if (!secret)
        return false;
    const QString device = ensureDeviceId(database);
    qint64 cursor = storedNumber(database, QStringLiteral("cloud_delta_cursor"));
    bool pulled = false;
    try {
        // Goes before the pull. If publishing throws, the pass ends with the pending flag still
        // set, so the next pass starts with the snapshot again. On success publishSyncSnapshot
        // clears the flag itself.
        if (database.getSetting(QStringLiteral("cloud_sync_snapshot_pending")) == QLatin1String("1"))
            publishSyncSnapshot(businessName, database);

        qint64 conflicts = 0;
        // Each page asks from the cursor that the page before has moved, so pages do not overlap.
        for (int page = 0; page < pullPages; ++page) {
            const QJsonObject answer = _request(database, QStringLiteral("GET"),
                                                QStringLiteral("/api/v1/sync/delta?since_revision=%1&limit=100").arg(cursor), true);
            const QJsonValue batches = answer.value(QStringLiteral("batches"));
            if (!batches.isArray() || batches.toArray().isEmpty())
                break;
            for (const QJsonValue &element : batches.toArray()) {
                if (!element.isObject())
                    continue;
                const QJsonObject batch = element.toObject();
                const qint64 serverRevision = numberOf(batch, QStringLiteral("server_revision"));
                const QString batchId = core::jsonValueText(batch.value(QStringLiteral("batch_id")));
                const QString payload = core::jsonValueText(batch.value(QStringLiteral("payload")));
                const QString digest = core::jsonValueText(batch.value(QStringLiteral("sha256")));
                // Revisions must rise strictly, though gaps are allowed: with the cursor at 7, a
                // batch numbered 9 is accepted and one numbered 7 or 5 throws. A throw leaves the
                // cursor at the last batch applied.
                if (batchId.isEmpty() || serverRevision <= cursor || payload.isEmpty())
                    throw FormatError(QStringLiteral("Incomplete Delta Sync batch"));
                // The hash covers the encrypted text, so a damaged payload is found before
                // decryption is tried.
                if (sha256Hex(payload.toUtf8()) != digest)
                    throw FormatError(QStringLiteral("Delta Sync payload hash mismatch"));
                QJsonObject sealed = BackupCryptoService::decryptJson(payload.toUtf8(), *secret);
                // Only the ids inside the authenticated payload count; the server's plain copies
                // must agree with them.
                const QString sealedBatchId = core::jsonValueText(sealed.value(QStringLiteral("batch_id")));
                const QString sealedDevice = core::jsonValueText(sealed.value(QStringLiteral("device_id")));
                if (sealedBatchId != batchId
                    || sealedDevice != core::jsonValueText(batch.value(QStringLiteral("device_id"))))
                    throw FormatError(QStringLiteral("Delta Sync batch identity mismatch"));
                // A batch applied here comes once; served again under another revision it is a replay.
                const QVariant appliedAt = sql::scalar(
                    database.database(), QStringLiteral("SELECT server_revision FROM sync_applied_batches WHERE batch_id = ?"),
                    {sealedBatchId});
                // The same revision is let through, as when an earlier pass ended after applying
                // the batch but before saving the cursor.
                if (appliedAt.isValid() && !appliedAt.isNull() && appliedAt.toLongLong() != serverRevision)
                    throw FormatError(QStringLiteral("Delta Sync batch was already applied"));

                // Maps "entity_type::entity_id" to the revision the server lists for it, for
                // example "product::17" to 5. If an entity occurs twice in a batch, the later
                // entry replaces the earlier one.
                QMap<QString, qint64> revisions;
                const QJsonValue summaries = batch.value(QStringLiteral("events"));
                for (const QJsonValue &summary : summaries.toArray()) {
                    if (!summary.isObject())
                        continue;
                    const QJsonObject event = summary.toObject();
                    revisions.insert(core::jsonValueText(event.value(QStringLiteral("entity_type"))) + QStringLiteral("::")
                                         + core::jsonValueText(event.value(QStringLiteral("entity_id"))),
                                     numberOf(event, QStringLiteral("entity_revision")));
                }
                if (sealedDevice == device) {
                    // This device's own batch coming back: it settles the events it carried, and
                    // its rows are already here.
                    database.acknowledgeDeltaEvents(
                        eventsAmong(summaries, eventKeys(sealed.value(QStringLiteral("events")).toArray())));
                    // With its events emptied, the batch goes through the same call as the others,
                    // and the cursor moves past it in the same way.
                    sealed.insert(QStringLiteral("events"), QJsonArray());
                }
                // The size of the result counts as conflicts. A single one is enough to hold back
                // the push further down.
                conflicts += database.applyRemoteDeltaBatch(batchId, sealedDevice, revisions, sealed, digest, serverRevision)
                                 .size();
                // Saved after each batch, not once at the end, so a failure later in the pass does
                // not bring the applied batches back.
                cursor = serverRevision;
                database.saveSetting(QStringLiteral("cloud_delta_cursor"), QString::number(cursor));
                pulled = true;
            }
            // Only a literal true asks for another page; a missing field ends the pull.
            if (answer.value(QStringLiteral("has_more")) != QJsonValue(true))
                break;
        }

        // Exported after the pull, so that events settled by this device's own returning batch
        // have been acknowledged first.
        QJsonObject batch = database.exportPendingDeltaBatch();
        const QJsonArray events = batch.value(QStringLiteral("events")).toArray();
        // After a conflict nothing is pushed in this pass; the local events are left for a later
        // one.
        if (!events.isEmpty() && conflicts == 0) {
            const QString batchId = _deltaBatchId(device, events);
            // The id and device go inside the encrypted batch as well as into the plain body,
            // because the pulling side refuses a batch where the two do not agree.
            batch.insert(QStringLiteral("batch_id"), batchId);
            batch.insert(QStringLiteral("device_id"), device);
            const QByteArray envelope = BackupCryptoService::encryptJson(batch, *secret);
            QJsonArray summaries;
            QStringList eventIds;
            for (const QJsonValue &value : events) {
                QJsonObject summary = value.toObject();
                // The summary travels unencrypted, so the row contents are taken out of it; they
                // go only inside the envelope.
                summary.remove(QStringLiteral("row"));
                summaries.append(summary);
                eventIds << core::jsonValueText(summary.value(QStringLiteral("event_id")));
            }
            core::JsonValue body = core::JsonValue::object();
            body.insert(QStringLiteral("idempotency_key"), batchId);
            body.insert(QStringLiteral("device_id"), device);
            body.insert(QStringLiteral("business_name"), businessName);
            body.insert(QStringLiteral("app_version"), core::applicationVersion);
            body.insert(QStringLiteral("schema_version"), DatabaseService::schemaVersion);
            body.insert(QStringLiteral("payload"), QString::fromUtf8(envelope));
            // Taken over the encrypted text, which is what a pulling device hashes for its own
            // check.
            body.insert(QStringLiteral("sha256"), sha256Hex(envelope));
            // Converted so that revisions and other whole numbers are written without a fraction.
            body.insert(QStringLiteral("events"), wireValue(summaries));
            const QJsonObject answer = _request(database, QStringLiteral("POST"), QStringLiteral("/api/v1/sync/delta"), true, body);
            // The server took none of these as settled, so the events are marked failed rather
            // than acknowledged. An answer without a conflict list still counts as one, so that
            // the conflict flag below is set.
            if (answer.value(QStringLiteral("status")).toString() == QLatin1String("conflict")) {
                database.markDeltaEventsFailed(eventIds);
                const QJsonValue list = answer.value(QStringLiteral("conflicts"));
                conflicts += list.isArray() ? list.toArray().size() : 1;
            } else {
                // Only changes this device sent are settled by the answer.
                database.acknowledgeDeltaEvents(eventsAmong(answer.value(QStringLiteral("accepted")), eventKeys(events)));
                // Without a revision in the answer this falls back to the cursor itself, which
                // fails the test below and leaves the cursor where it is.
                const qint64 revision = numberOf(answer, QStringLiteral("server_revision"), cursor);
                // A revision further on means another device's batch lies in between: the cursor
                // stays, and the next pull brings that batch and this one's echo.
                if (revision == cursor + 1) {
                    cursor = revision;
                    database.saveSetting(QStringLiteral("cloud_delta_cursor"), QString::number(cursor));
                }
            }
        }
        // Written also when nothing was pulled or pushed, so the time shows the last pass that ran
        // to its end.
        database.saveSettingsBatch({
            {QStringLiteral("cloud_sync_mode"), QStringLiteral("delta_v1")},
            {QStringLiteral("cloud_sync_revision"), QString::number(cursor)},
            {QStringLiteral("cloud_sync_last_at"), nowText()},
            {QStringLiteral("cloud_sync_conflict"), conflicts > 0 ? QStringLiteral("1") : QStringLiteral("0")},
        });
        return pulled;
    } catch (const std::exception &) {
        // Batches applied before the failure stay applied and their cursor stays saved. The
        // snapshot pass runs only when the setting is "1"; otherwise the next call repeats the
        // exchange.
        if (database.getSetting(QStringLiteral("cloud_sync_allow_legacy_snapshot")) == QLatin1String("1"))
            return _maybeLiveSyncLegacySnapshot(businessName, database);
        return false;
    }
}

namespace {

// Only a literal true counts as existing, and a missing revision reads as 0.
RemoteSnapshot readRemoteSnapshot(const QJsonObject &answer)
{
    RemoteSnapshot remote;
    remote.exists = answer.value(QStringLiteral("exists")) == QJsonValue(true);
    remote.revision = numberOf(answer, QStringLiteral("revision"));
    remote.sha256 = core::jsonValueText(answer.value(QStringLiteral("sha256")));
    remote.payload = core::jsonValueText(answer.value(QStringLiteral("payload")));
    return remote;
}

} // namespace

// Sends everything as one encrypted envelope and throws on any failure. It does not clear the
// change outbox; the snapshot pass and the conflict resolution do that themselves after it
// returns.
void CloudBackupService::publishSyncSnapshot(const QString &businessName, DatabaseService &database) const
{
    const std::optional<QString> secret = _readSecure(secretKey);
    if (!secret)
        throw StateError(missingSecret);
    // Read first because the upload must name the revision it expects to find on the server, or 0
    // when there is no snapshot yet.
    const RemoteSnapshot remote =
        readRemoteSnapshot(_request(database, QStringLiteral("GET"), QStringLiteral("/api/v1/sync/state"), true));
    const QString device = ensureDeviceId(database);
    const QByteArray envelope = BackupService(database).createEncryptedBytes(*secret);
    core::JsonValue body = core::JsonValue::object();
    body.insert(QStringLiteral("expected_revision"), remote.exists ? remote.revision : 0);
    body.insert(QStringLiteral("device_id"), device);
    body.insert(QStringLiteral("business_name"), businessName);
    body.insert(QStringLiteral("app_version"), core::applicationVersion);
    body.insert(QStringLiteral("schema_version"), DatabaseService::schemaVersion);
    body.insert(QStringLiteral("payload"), QString::fromUtf8(envelope));
    body.insert(QStringLiteral("sha256"), sha256Hex(envelope));
    const QJsonObject answer = _request(database, QStringLiteral("POST"), QStringLiteral("/api/v1/sync/state"), true, body);
    // If the answer names no revision, the next one is assumed: 5 after a remote 4, or 1 for the
    // first snapshot.
    const qint64 revision = numberOf(answer, QStringLiteral("revision"), remote.exists ? remote.revision + 1 : 1);
    // Reached only when the server accepted the snapshot, since _request throws otherwise. The
    // settings go in one batch, so the new revision and the cleared pending flag are handed over
    // together.
    database.saveSettingsBatch({
        {QStringLiteral("cloud_sync_last_hash"), sha256Hex(envelope)},
        {QStringLiteral("cloud_sync_revision"), QString::number(revision)},
        {QStringLiteral("cloud_sync_last_at"), nowText()},
        {QStringLiteral("cloud_sync_conflict"), QStringLiteral("0")},
        {QStringLiteral("cloud_sync_snapshot_pending"), QStringLiteral("0")},
    });
}

// Decides from two facts, whether local changes are pending and whether the stored revision equals
// the remote one. With both at 4, two pending changes are published and none means nothing to do.
// With the remote at 6, no pending changes means taking its snapshot, while pending ones make a
// conflict.
bool CloudBackupService::_maybeLiveSyncLegacySnapshot(const QString &businessName, DatabaseService &database) const
{
    try {
        if (!isServerConfigured(database) || !getLiveSync(database) || !session(database).connected)
            return false;
        const std::optional<QString> secret = _readSecure(secretKey);
        if (!secret)
            return false;
        ensureDeviceId(database);
        const qint64 pending = database.pendingSyncChangeCount();
        const qint64 localRevision = storedNumber(database, QStringLiteral("cloud_sync_revision"));
        const RemoteSnapshot remote =
            readRemoteSnapshot(_request(database, QStringLiteral("GET"), QStringLiteral("/api/v1/sync/state"), true));
        // No snapshot on the server, or local changes on top of the very revision it holds: in
        // both cases sending this device's data overwrites no other device's newer state.
        if (!remote.exists || (pending > 0 && localRevision == remote.revision)) {
            publishSyncSnapshot(businessName, database);
            // The snapshot already contains these changes, so they need not be sent one by one. If
            // publishing throws, this line is not reached and they stay pending.
            database.clearSyncChangeOutbox();
            return false;
        }
        if (pending == 0 && localRevision == remote.revision) {
            database.saveSetting(QStringLiteral("cloud_sync_last_at"), nowText());
            return false;
        }
        if (pending == 0) {
            if (remote.payload.isEmpty())
                return false;
            BackupService backups(database);
            // Decoding finishes before the restore begins, so an envelope that does not open
            // leaves the local data untouched.
            backups.restorePeerSnapshot(backups.decodeEncryptedBytes(remote.payload.toUtf8(), *secret));
            // Emptied so that nothing recorded during the restore is taken for a local change by
            // the next pass.
            database.clearSyncChangeOutbox();
            database.saveSettingsBatch({
                {QStringLiteral("cloud_sync_last_hash"), remote.sha256},
                {QStringLiteral("cloud_sync_revision"), QString::number(remote.revision)},
                {QStringLiteral("cloud_sync_last_at"), nowText()},
                {QStringLiteral("cloud_sync_conflict"), QStringLiteral("0")},
                {QStringLiteral("cloud_sync_snapshot_pending"), QStringLiteral("0")},
            });
            return true;
        }
        // Both sides have changed. This device's version is put among the cloud backups, and
        // neither the local data nor the remote snapshot is replaced here.
        try {
            uploadBackup(businessName, database);
        } catch (const std::exception &) {
            // The conflict is recorded all the same.
        }
        // The stored sync revision is left as it was, so later snapshot passes still see the
        // difference until the conflict is resolved.
        database.recordSnapshotSyncConflict(localRevision, remote.sha256, remote.revision);
        database.saveSettingsBatch({
            {QStringLiteral("cloud_sync_last_at"), nowText()},
            {QStringLiteral("cloud_sync_conflict"), QStringLiteral("1")},
            {QStringLiteral("cloud_sync_conflict_remote_revision"), QString::number(remote.revision)},
        });
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

// Settles conflicts of single changes first and whole-business ones second. When the cloud's data
// is chosen, a failed backup upload throws before any conflict is touched.
bool CloudBackupService::resolveLiveSyncConflict(const QString &businessName, DatabaseService &database,
                                                 bool keepLocal) const
{
    const std::optional<QString> secret = _readSecure(secretKey);
    if (!secret)
        throw StateError(missingSecret);
    // The confirmation promises that this device's data is kept: it is, as a cloud backup, before
    // anything of it is replaced.
    if (!keepLocal)
        uploadBackup(businessName, database);

    bool replaced = false;
    // Counts as replaced only if there was a conflict to settle and the cloud's side was chosen.
    if (delta_sync::resolveOpenDeltaConflicts(database, keepLocal) > 0 && !keepLocal)
        replaced = true;
    // Without a whole-business conflict the work is done, and the server's snapshot need not be
    // fetched.
    if (openSnapshotConflicts(database) == 0)
        return replaced;

    const RemoteSnapshot remote =
        readRemoteSnapshot(_request(database, QStringLiteral("GET"), QStringLiteral("/api/v1/sync/state"), true));
    if (!remote.exists)
        throw StateError(QStringLiteral("Remote sync state is unavailable."));
    ensureDeviceId(database);
    // The conflict is closed only after the snapshot has been accepted; if publishing throws, it
    // stays open and can be resolved again. Since local data was kept, replaced is still false
    // here.
    if (keepLocal) {
        publishSyncSnapshot(businessName, database);
        database.clearSyncChangeOutbox();
        database.resolveOpenSyncConflicts(true);
        return replaced;
    }
    if (remote.payload.isEmpty())
        throw StateError(QStringLiteral("Remote sync payload is empty."));
    BackupService backups(database);
    // The restore comes before the outbox is emptied and the conflict closed, so if it throws,
    // both are still there. The remote revision is stored last, which makes the next snapshot pass
    // see this device as level with the server.
    backups.restorePeerSnapshot(backups.decodeEncryptedBytes(remote.payload.toUtf8(), *secret));
    database.clearSyncChangeOutbox();
    database.resolveOpenSyncConflicts(false);
    database.saveSettingsBatch({
        {QStringLiteral("cloud_sync_last_hash"), remote.sha256},
        {QStringLiteral("cloud_sync_revision"), QString::number(remote.revision)},
        {QStringLiteral("cloud_sync_conflict"), QStringLiteral("0")},
        {QStringLiteral("cloud_sync_last_at"), nowText()},
        {QStringLiteral("cloud_sync_snapshot_pending"), QStringLiteral("0")},
    });
    return true;
}
