/*
 * Replaces the whole business by a backup picked as an encrypted file, in a fixed chain: manager
 * approval, file, password, decoding, identity, confirmation, and last the one call that writes
 * the restored data. A declined approval, prompt or confirmation ends the chain with false; an
 * exception from a step is not caught here and reaches the caller.
 */
#include "screens/backup/backup_file_restore.h"

#include "core/i18n/zelto_i18n.h"
#include "screens/invoices/invoice_ui.h"
#include "services/database/database_service.h"
#include "services/backup/backup_service.h"

#include <QApplication>
#include <QInputDialog>

bool restoreBusinessFromBackupFile(AppState &state, const BackupCenterScreen::RestoreRequest &request)
{
    // Replacing the whole business is a manager action: the manager PIN is asked when one is set.
    const auto approval = invoice_ui::askManagerApproval(QApplication::activeWindow(), state);
    if (!approval)
        return false;
    BackupService backups(state.database);
    const std::optional<QByteArray> bytes = backups.pickEncryptedFile();
    if (!bytes)
        return false;
    QString password = request.password;
    if (password.isEmpty()) {
        bool accepted = false;
        password = QInputDialog::getText(QApplication::activeWindow(), tr_(QStringLiteral("پاسۆردی Backup")),
                                         tr_(QStringLiteral("پاسۆردی فایلی Backup ـەکە بنووسە")), QLineEdit::Password, {},
                                         &accepted);
        if (!accepted)
            return false;
    }
    const DecodedBusinessBackup decoded = backups.decodeEncryptedBytes(*bytes, password);
    QMap<QString, QString> destination;
    // Resolved before the confirmation, so a backup of another account throws before the user is
    // asked anything about it.
    if (request.recoveryMode && request.identity) {
        for (const auto &[key, value] : request.identity(decoded.info))
            destination.insert(key, value);
    }
    if (request.confirm && !request.confirm(decoded))
        return false;
    backups.restoreDecoded(decoded, destination, *approval);
    return true;
}
