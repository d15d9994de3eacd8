#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 26.
class AfterSalesControlCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit AfterSalesControlCenterScreen(AppState &state, QWidget *parent = nullptr);
};
