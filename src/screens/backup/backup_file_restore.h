#pragma once

#include "screens/backup/backup_center_screen.h"

// Restores a business from an encrypted backup file the user picks: asks for the backup password,
// decodes the file and replaces the business in one transaction. In recovery mode the owner
// identity typed on the page is written with the restored data.
bool restoreBusinessFromBackupFile(AppState &state, const BackupCenterScreen::RestoreRequest &request);
