#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 3.
class ProductsScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit ProductsScreen(AppState &state, QWidget *parent = nullptr);
};
