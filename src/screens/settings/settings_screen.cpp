#include "screens/settings/settings_screen.h"

SettingsScreen::SettingsScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 10, parent)
{
}
