#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 4.
class CustomersScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit CustomersScreen(AppState &state, QWidget *parent = nullptr);
};
