#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 9.
class ReportsScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit ReportsScreen(AppState &state, QWidget *parent = nullptr);
};
