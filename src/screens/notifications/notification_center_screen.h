#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 31.
class NotificationCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit NotificationCenterScreen(AppState &state, QWidget *parent = nullptr);
};
