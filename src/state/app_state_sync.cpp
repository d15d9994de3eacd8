#include "state/app_state.h"

#include "services/backup/cloud_backup_service.h"

// One live-sync pass over this state's database; true when remote changes came in.
bool AppState::_maybeLiveSync()
{
    return CloudBackupService::instance().maybeLiveSync(shopName, database);
}

// The automatic cloud backup on the cadence of the notification settings; it records its outcome
// as a notification and never throws.
void AppState::_maybeAutoBackup()
{
    CloudBackupService::instance().maybeAutoBackup(shopName, database);
}
