#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 24.
class SupplierReturnsScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit SupplierReturnsScreen(AppState &state, QWidget *parent = nullptr);
};
