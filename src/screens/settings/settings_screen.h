#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 10.
class SettingsScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit SettingsScreen(AppState &state, QWidget *parent = nullptr);
};
