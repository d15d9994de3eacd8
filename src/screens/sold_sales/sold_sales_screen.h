#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 17.
class SoldSalesScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit SoldSalesScreen(AppState &state, QWidget *parent = nullptr);
};
