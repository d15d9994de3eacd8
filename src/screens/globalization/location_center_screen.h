#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 39.
class LocationCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit LocationCenterScreen(AppState &state, QWidget *parent = nullptr);
};
