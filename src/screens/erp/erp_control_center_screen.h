#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 25.
class ErpControlCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit ErpControlCenterScreen(AppState &state, QWidget *parent = nullptr);
};
