#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 8.
class OperationsScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit OperationsScreen(AppState &state, QWidget *parent = nullptr);
};
