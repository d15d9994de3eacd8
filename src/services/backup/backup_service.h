#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class DatabaseService;

// The summary of a business snapshot.
struct BackupSnapshotInfo
{
    QString businessName;
    QString ownerName;
    QString ownerEmail;
    QDateTime createdAt; // local time
    QString createdMicroseconds; // the three digits after the milliseconds, when the stored time has them
    qint64 totalRows = 0;
};

struct DecodedBusinessBackup
{
    QJsonObject snapshot; // normalised
    BackupSnapshotInfo info;
};

// Writes the file through a temporary file beside it, flushed to disk, then moved over the target.
void writeBackupFileAtomically(const QString &path, const QByteArray &bytes);

// Makes, reads and restores encrypted backups and moves backup files through the file dialogs.
class BackupService
{
public:
    explicit BackupService(DatabaseService &database) : m_database(database) { }

    static constexpr int maxTables = 256;
    static constexpr qint64 maxRows = 2000000;
    static constexpr int maxFieldsPerRow = 256;

    QByteArray createEncryptedBytes(const QString &password);
    DecodedBusinessBackup decodeEncryptedBytes(const QByteArray &bytes, const QString &password) const;
    // Replaces the whole business: a manager action, so `approval` must pass when a manager PIN is
    // set (without one, an install that has none yet — a recovery — restores freely).
    void restoreDecoded(const DecodedBusinessBackup &backup, const QMap<QString, QString> &destinationSettings,
                        const std::function<bool()> &approval);
    // The snapshot another device of the account published, applied by live sync (the account's
    // sign-in and the batch's authentication are its gate).
    void restorePeerSnapshot(const DecodedBusinessBackup &backup);

    // The bytes of a picked backup file, or nothing when the user cancelled.
    std::optional<QByteArray> pickEncryptedFile() const;
    // True when the user chose where to save (and the file was written), false when cancelled.
    bool exportEncryptedFile(const QString &password);

    // Checks a snapshot read back (older shapes included) and fills every header key.
    static QJsonObject normalizeSnapshot(const QJsonObject &map);
    // The same for a map read from that JSON text: a fault is then named for the first faulty
    // table in the text's order of tables (the map alone knows its keys only sorted).
    static QJsonObject normalizeSnapshot(const QJsonObject &map, const QByteArray &sourceJson);
    static BackupSnapshotInfo inspect(const QJsonObject &map);
    // "456" of "2026-01-31T09:15:02.123456Z": the digits past the milliseconds (padded to three),
    // empty when the time has none.
    static QString microsecondDigits(const QString &isoTime);
    // The ISO time cut at its milliseconds, so that reading it never rounds them up.
    static QString toMilliseconds(const QString &isoTime);
    // "ZELTO-Zuzozuva-Backup-2026-01-31T09-15-02.zeltobackup" for that local time.
    static QString defaultFileName(const QDateTime &localTime);

    // The row checks of the named tables, in that order, against a limit of rows in all; returns
    // the number of rows.
    static qint64 _checkTableRows(const QJsonObject &tables, const QStringList &order, qint64 rowLimit = maxRows);

private:
    DatabaseService &m_database;
};
