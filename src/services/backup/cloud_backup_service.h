#pragma once

#include "services/backup/backup_service.h"

#include <QDateTime>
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
    QString appVersion;
    qint64 sizeBytes = 0;
    QString businessName;

    // Fails with a FormatError when id, size_bytes or schema_version is present but not a number.
    static CloudBackupRecord fromJson(const QJsonObject &object);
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

    QJsonObject _request(DatabaseService &database, const QString &method, const QString &path,
                         bool authenticated = false, const QJsonObject &body = {}) const;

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

    bool getAutoBackup(DatabaseService &database) const;
    void setAutoBackup(DatabaseService &database, bool on) const;
    bool getLiveSync(DatabaseService &database) const;
    void setLiveSync(DatabaseService &database, bool on) const;
};
