#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 16.
class FinancialStatementsScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit FinancialStatementsScreen(AppState &state, QWidget *parent = nullptr);
};
