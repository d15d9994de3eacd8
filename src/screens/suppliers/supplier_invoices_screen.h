#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 19.
class SupplierInvoicesScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit SupplierInvoicesScreen(AppState &state, QWidget *parent = nullptr);
};
