/*
 * Creates, lists, fetches, deletes and restores the encrypted backups held by the cloud server,
 * and uploads one automatically when it is due. Data leaves as an envelope encrypted with the
 * stored backup secret and comes back in two steps, download and then decoding with that secret.
 * Recovery chains the parts: sign in, save the session, list, download, decode, compare the owner
 * and restore. The time of the last upload, kept in the settings, links uploadBackup with the
 * automatic pass, which reads it to decide whether to upload again.
 */
#include "services/backup/cloud_backup_service.h"

#include "core/app_version.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/json_value_text.h"
#include "core/local_auth.h"
#include "services/database/database_service.h"
#include "services/database/portable_tables.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString missingSecret = QStringLiteral("Cloud encryption key is unavailable. Sign in again.");

// A missing or null field gives 0, but any other kind of value is an error: the string "12" is
// refused, not converted.
qint64 wholeNumber(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw FormatError(QStringLiteral("The cloud backup field %1 must be a number.").arg(QLatin1String(key)));
    return portable_tables::wholeNumber(value.toDouble(), QLatin1String(key));
}


} // namespace

CloudBackupRecord CloudBackupRecord::fromJson(const QJsonObject &object)
{
    CloudBackupRecord record;
    record.id = wholeNumber(object, "id");
    record.sizeBytes = wholeNumber(object, "size_bytes");
    // The result is dropped on purpose. The call is here for its check, which refuses a record
    // whose schema_version is not a number.
    wholeNumber(object, "schema_version");
    const QString stored = core::jsonValueText(object.value(QStringLiteral("created_at")));
    // QDateTime holds nothing finer than milliseconds, so the text is cut to that precision for
    // parsing and the digits beyond it are kept separately below.
    const QDateTime created = QDateTime::fromString(BackupService::toMilliseconds(stored), Qt::ISODateWithMs);
    // A time that cannot be parsed becomes the current time, with the extra digits left empty, so
    // one bad date does not fail the whole listing.
    record.createdAt = created.isValid() ? created.toLocalTime() : core::Clock::now();
    if (created.isValid())
        record.createdMicroseconds = BackupService::microsecondDigits(stored);
    record.appVersion = core::jsonValueText(object.value(QStringLiteral("app_version")));
    record.businessName = core::jsonValueText(object.value(QStringLiteral("business_name")));
    return record;
}

// Needs both a stored secret and a token. The secret is checked first, before the business is
// exported and encrypted.
CloudBackupRecord CloudBackupService::uploadBackup(const QString &businessName, DatabaseService &database) const
{
    const std::optional<QString> secret = _readSecure(secretKey);
    if (!secret)
        throw StateError(missingSecret);
    const QByteArray envelope = BackupService(database).createEncryptedBytes(*secret);
    const QString device = ensureDeviceId(database);
    core::JsonValue body = core::JsonValue::object();
    // Time plus device id, such as 1700000000000-<device id>. Each attempt makes a new one, so
    // uploading again after a failure sends a different uid.
    body.insert(QStringLiteral("backup_uid"), QString::number(core::Clock::epochMillis()) + QLatin1Char('-') + device);
    body.insert(QStringLiteral("device_id"), device);
    body.insert(QStringLiteral("business_name"), businessName);
    body.insert(QStringLiteral("app_version"), core::applicationVersion);
    body.insert(QStringLiteral("schema_version"), DatabaseService::schemaVersion);
    // The size of the encrypted envelope, not of the business data inside it.
    body.insert(QStringLiteral("size_bytes"), qint64(envelope.size()));
    body.insert(QStringLiteral("payload"), QString::fromUtf8(envelope));
    const QJsonObject answer = _request(database, QStringLiteral("POST"), QStringLiteral("/api/v1/backups"), true, body);
    // The cadence restarts only once the server's answer shows that it holds the backup.
    if (!answer.value(QStringLiteral("backup")).isObject())
        throw StateError(QStringLiteral("Invalid cloud backup response."));
    const CloudBackupRecord record = CloudBackupRecord::fromJson(answer.value(QStringLiteral("backup")).toObject());
    // Saved after the record has been parsed, so a malformed record also leaves the old time
    // standing and the next automatic pass tries again. It is kept in UTC.
    database.saveSetting(QStringLiteral("cloud_last_backup_at"), core::Clock::nowUtc().toString(Qt::ISODateWithMs));
    return record;
}

// An answer without an item list gives an empty result, and items that are not objects are
// skipped. An object with a wrongly typed number throws and ends the listing. The server's order
// is kept, and recoverLatestBusiness depends on it.
QList<CloudBackupRecord> CloudBackupService::listBackups(DatabaseService &database) const
{
    const QJsonObject answer = _request(database, QStringLiteral("GET"), QStringLiteral("/api/v1/backups"), true);
    QList<CloudBackupRecord> records;
    if (!answer.value(QStringLiteral("items")).isArray())
        return records;
    for (const QJsonValue &item : answer.value(QStringLiteral("items")).toArray())
        if (item.isObject())
            records << CloudBackupRecord::fromJson(item.toObject());
    return records;
}

// Returns the envelope still encrypted; decodeCloudBackup opens it.
QByteArray CloudBackupService::downloadBackup(DatabaseService &database, qint64 backupId) const
{
    const QJsonObject answer = _request(database, QStringLiteral("GET"),
                                        QStringLiteral("/api/v1/backups/") + QString::number(backupId), true);
    const QString payload = core::jsonValueText(answer.value(QStringLiteral("payload")));
    if (payload.isEmpty())
        throw StateError(QStringLiteral("Cloud backup payload is empty."));
    return payload.toUtf8();
}

// Uses the secret stored now. A backup made under another password or passphrase needs that one's
// secret instead.
DecodedBusinessBackup CloudBackupService::decodeCloudBackup(DatabaseService &database, const QByteArray &bytes) const
{
    const std::optional<QString> secret = _readSecure(secretKey);
    if (!secret)
        throw StateError(missingSecret);
    return BackupService(database).decodeEncryptedBytes(bytes, *secret);
}

// The answer is ignored because _request already throws when the server refuses.
void CloudBackupService::deleteBackup(DatabaseService &database, qint64 backupId) const
{
    _request(database, QStringLiteral("DELETE"), QStringLiteral("/api/v1/backups/") + QString::number(backupId), true);
}

// Password length and PIN are checked before anything is sent or stored. From _saveSession on, the
// device stays signed in even if a later step throws.
CloudBackupRecord CloudBackupService::recoverLatestBusiness(DatabaseService &database, const QString &email,
                                                            const QString &password, const QString &pin) const
{
    const QString account = email.trimmed().toLower();
    if (password.size() < 8)
        throw StateError(QStringLiteral("Password must be at least 8 characters."));
    const QString digits = pin.trimmed();
    // The PIN stays text, so a leading zero survives: " 0420 " is trimmed to "0420" and passes,
    // while "420" is refused.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(digits).hasMatch())
        throw StateError(QStringLiteral("PIN must contain exactly 4 digits."));

    const QString device = ensureDeviceId(database);
    core::JsonValue body = core::JsonValue::object();
    body.insert(QStringLiteral("email"), account);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("device_id"), device);
    body.insert(QStringLiteral("platform"), QStringLiteral("windows"));
    body.insert(QStringLiteral("replace_device"), false);
    const QJsonObject answer = _request(database, QStringLiteral("POST"), QStringLiteral("/api/v1/auth/recover"), false, body);

    // Built from the owner name in the answer and the typed e-mail, password and PIN, then handed
    // to restoreDecoded together with the backup.
    QMap<QString, QString> destination;
    const auto identity = LocalAuthSecurity::identitySettings(
        core::jsonValueText(answer.value(QStringLiteral("owner_name"))), account, password, digits);
    for (const auto &[key, value] : identity)
        destination.insert(key, value);
    // Must come before the listing: listBackups and downloadBackup read the token from the secure
    // store, and decodeCloudBackup reads the secret.
    _saveSession(database, answer, email, password);

    const QList<CloudBackupRecord> backups = listBackups(database);
    if (backups.isEmpty())
        throw StateError(QStringLiteral("No cloud backup was found for this account."));
    // Nothing is sorted here: the first item of the server's list is taken as the newest.
    const CloudBackupRecord latest = backups.first();
    const DecodedBusinessBackup decoded = decodeCloudBackup(database, downloadBackup(database, latest.id));
    // Compared before the restore because that step writes to the local business. A backup that
    // names no owner is refused as well.
    const QString owner = decoded.info.ownerEmail.trimmed().toLower();
    if (owner.isEmpty() || owner != account)
        throw StateError(QStringLiteral("Cloud backup owner identity does not match the authenticated account."));
    // A recovery runs on an installation without a manager PIN; one that has a PIN is refused.
    BackupService(database).restoreDecoded(decoded, destination, {});
    return latest;
}

// 30 days, 7 days or 1 day in seconds, for example 7 * 86400 = 604800. An unknown cadence counts
// as daily.
qint64 CloudBackupService::autoBackupPeriodSeconds(const QString &cadence)
{
    if (cadence == QLatin1String("monthly"))
        return 2592000;
    if (cadence == QLatin1String("weekly"))
        return 604800;
    return 86400;
}

void CloudBackupService::maybeAutoBackup(const QString &businessName, DatabaseService &database) const
{
    try {
        if (!isServerConfigured(database) || !session(database).connected || !getAutoBackup(database))
            return;
        QString cadence = database.getSetting(QStringLiteral("notification_backup_cadence"));
        if (cadence.isEmpty())
            cadence = QStringLiteral("daily");
        // An empty or unreadable time is invalid and makes the backup due at once. With a weekly
        // cadence, an upload six days ago is 518400 seconds old, below 604800, so the pass ends.
        const QDateTime last = QDateTime::fromString(database.getSetting(QStringLiteral("cloud_last_backup_at")),
                                                     Qt::ISODateWithMs);
        if (last.isValid() && last.toUTC().secsTo(core::Clock::nowUtc()) < autoBackupPeriodSeconds(cadence))
            return;
        // The inner try separates a failed upload, which the user is told about, from failures of
        // the checks above, which end the pass without a word. A failed upload leaves the last
        // backup time unchanged, so the next call tries again.
        try {
            uploadBackup(businessName, database);
            database.addSystemNotification(QStringLiteral("backup_success"), QStringLiteral("Automatic backup completed"),
                                           QStringLiteral("Cadence: ") + cadence, QStringLiteral("success"));
        } catch (const std::exception &error) {
            database.addSystemNotification(QStringLiteral("backup_failed"), QStringLiteral("Automatic backup needs attention"),
                                           core::errorText(error), QStringLiteral("warning"));
        }
    } catch (const std::exception &) {
        // A background pass never reports further.
    }
}
