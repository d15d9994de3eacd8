#include "screens/backup/backup_center_screen.h"

BackupCenterScreen::BackupCenterScreen(AppState &state, bool recoveryMode, QWidget *parent)
    : PlaceholderScreen(state, 32, parent)
    , m_recoveryMode(recoveryMode)
{
}
