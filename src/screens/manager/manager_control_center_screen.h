#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 18.
class ManagerControlCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit ManagerControlCenterScreen(AppState &state, QWidget *parent = nullptr);
};
