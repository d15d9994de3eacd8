#include "screens/backup/backup_file_restore.h"

#include "core/i18n/zelto_i18n.h"
#include "services/backup/backup_service.h"

#include <QApplication>
#include <QInputDialog>

bool restoreBusinessFromBackupFile(AppState &state, const BackupCenterScreen::RestoreRequest &request)
{
    BackupService backups(state.database);
    const std::optional<QByteArray> bytes = backups.pickEncryptedFile();
    if (!bytes)
        return false;
    bool accepted = false;
    const QString password = QInputDialog::getText(QApplication::activeWindow(), tr_(QStringLiteral("پاسۆردی Backup")),
                                                   tr_(QStringLiteral("پاسۆردی فایلی Backup ـەکە بنووسە")),
                                                   QLineEdit::Password, {}, &accepted);
    if (!accepted)
        return false;
    const DecodedBusinessBackup decoded = backups.decodeEncryptedBytes(*bytes, password);
    QMap<QString, QString> destination;
    if (request.recoveryMode && request.identity) {
        for (const auto &[key, value] : request.identity(decoded.info.ownerEmail, decoded.info.ownerName))
            destination.insert(key, value);
    }
    backups.restoreDecoded(decoded, destination);
    return true;
}
