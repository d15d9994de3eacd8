#pragma once

#include "screens/common/placeholder_screen.h"

// Home-shell page 32 (recovery mode false); the start-up recovery uses it in recovery mode.
class BackupCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    BackupCenterScreen(AppState &state, bool recoveryMode, QWidget *parent = nullptr);
    bool recoveryMode() const { return m_recoveryMode; }

private:
    bool m_recoveryMode;
};
