#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 33.
class ExpensesScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit ExpensesScreen(AppState &state, QWidget *parent = nullptr);
};
