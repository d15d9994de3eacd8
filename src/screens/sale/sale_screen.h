#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 1.
class SaleScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit SaleScreen(AppState &state, QWidget *parent = nullptr);
};
