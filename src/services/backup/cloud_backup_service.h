#pragma once

#include "core/errors.h"
#include "core/json_text.h"
#include "services/backup/backup_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class DatabaseService;

// One backup as the server lists it.
struct CloudBackupRecord
{
    qint64 id = 0;
    QDateTime createdAt; // local time
    QString createdMicroseconds; // the three digits after the milliseconds, when the server's time has them
    QString appVersion;
    qint64 sizeBytes = 0;
    QString businessName;

    // Fails with a FormatError when id, size_bytes or schema_version is present but not a number.
    static CloudBackupRecord fromJson(const QJsonObject &object);
};

// The server's own refusal of a request: its "detail" text, as the server wrote it. A person reads
// these words (or their translation) rather than the system-failure sentence of an unknown text.
class CloudServerRefusal : public StateError
{
public:
    using StateError::StateError;
};

struct CloudSession
{
    bool connected = false;
    QString email;
};

// The client of the business's own private cloud server. It keeps nothing in memory: the server
// address and switches live in the settings, the session and secrets in the secure store.
class CloudBackupService
{
public:
    CloudBackupService() = default;
    static CloudBackupService &instance();

    static inline const QString tokenKey = QStringLiteral("qd_cloud_token");
    static inline const QString emailKey = QStringLiteral("qd_cloud_email");
    static inline const QString secretKey = QStringLiteral("qd_cloud_backup_secret");
    static inline const QString deviceIdKey = QStringLiteral("qd_cloud_device_id");
    // The text mixed into the backup secret; devices of one account must use the same one.
    static inline const QString secretPepperSetting = QStringLiteral("cloud_backup_secret_pepper");
    static inline const QString defaultSecretPepper = QStringLiteral("Pq7Rw2Xn5Tz8Yv3Lm6Kb9Hd4Gf1|");

    QString serverUrl(DatabaseService &database) const;
    void setServerUrl(DatabaseService &database, const QString &address) const;
    bool isServerConfigured(DatabaseService &database) const;
    static QString _normalizeBaseUrl(const QString &text);
    static bool _allowedCloudUri(const QUrl &address);

    // A POST sends the body as written, its keys in the order they were inserted.
    QJsonObject _request(DatabaseService &database, const QString &method, const QString &path,
                         bool authenticated = false, const core::JsonValue &body = core::JsonValue::object()) const;

    static std::optional<QString> _readSecure(const QString &key);
    static void _writeSecure(const QString &key, const QString &value);
    static void _deleteSecure(const QString &key);

    static QString _deviceId();
    QString ensureDeviceId(DatabaseService &database) const;
    CloudSession session(DatabaseService &database) const;
    void login(DatabaseService &database, const QString &email, const QString &password) const;
    void registerAccount(const QString &businessName, DatabaseService &database, const QString &email,
                         const QString &ownerName, const QString &password) const;
    void _saveSession(DatabaseService &database, const QJsonObject &response, const QString &email,
                      const QString &password) const;
    static QString _deriveBackupSecret(const QString &email, const QString &password,
                                       const QString &pepper = defaultSecretPepper);
    // The secret with this installation's pepper setting.
    QString backupSecretFor(DatabaseService &database, const QString &email, const QString &password) const;
    void disconnect(DatabaseService &database) const;
    bool testServer(DatabaseService &database) const;
    bool testRecoveryServer(DatabaseService &database) const;

    // Backups (cloud_backups.cpp).
    CloudBackupRecord uploadBackup(const QString &businessName, DatabaseService &database) const;
    QList<CloudBackupRecord> listBackups(DatabaseService &database) const;
    QByteArray downloadBackup(DatabaseService &database, qint64 backupId) const;
    DecodedBusinessBackup decodeCloudBackup(DatabaseService &database, const QByteArray &bytes) const;
    void deleteBackup(DatabaseService &database, qint64 backupId) const;
    CloudBackupRecord recoverLatestBusiness(DatabaseService &database, const QString &email, const QString &password,
                                            const QString &pin) const;
    // Uploads when a backup is due and records a notification of the outcome; never throws.
    void maybeAutoBackup(const QString &businessName, DatabaseService &database) const;
    // The automatic backup period of a cadence setting.
    static qint64 autoBackupPeriodSeconds(const QString &cadence);

    // Live sync (live_sync.cpp).
    // One pass: pull the other devices' batches, apply them, push this device's pending changes.
    // True when at least one pulled batch went through the apply. Failures of the exchange end the
    // pass quietly (false).
    bool maybeLiveSync(const QString &businessName, DatabaseService &database) const;
    bool _maybeLiveSyncLegacySnapshot(const QString &businessName, DatabaseService &database) const;
    // Settles the open conflicts; true when local data was replaced by the cloud's.
    bool resolveLiveSyncConflict(const QString &businessName, DatabaseService &database, bool keepLocal) const;
    // Sends this device's whole business as the account's sync snapshot (after a restore, so that
    // the restore does not reach the other devices as a stream of deletions).
    void publishSyncSnapshot(const QString &businessName, DatabaseService &database) const;
    // The push id of a batch: the same pending events give the same id.
    static QString _deltaBatchId(const QString &deviceId, const QJsonArray &events);

    // The end-to-end passphrase. Without one the envelope key comes from the account password,
    // which the server receives at sign-in; with one the key is PBKDF2 of a passphrase that never
    // leaves the devices of the account.
    static inline const QString passphraseSetting = QStringLiteral("cloud_e2e_passphrase");
    static constexpr int passphraseIterations = 210000;
    bool hasEndToEndPassphrase(DatabaseService &database) const;
    // Derives the secret from the passphrase (at least 8 characters, trimmed) and the account e-mail
    // and keeps it in the secure store; every device of the account enters the same passphrase.
    void setEndToEndPassphrase(DatabaseService &database, const QString &passphrase) const;
    static QString _derivePassphraseSecret(const QString &email, const QString &passphrase);

    bool getAutoBackup(DatabaseService &database) const;
    void setAutoBackup(DatabaseService &database, bool on) const;
    bool getLiveSync(DatabaseService &database) const;
    void setLiveSync(DatabaseService &database, bool on) const;
};
