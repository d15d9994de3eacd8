#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 21.
class ManagerCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit ManagerCenterScreen(AppState &state, QWidget *parent = nullptr);
};
