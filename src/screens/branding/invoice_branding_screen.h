#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 20.
class InvoiceBrandingScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit InvoiceBrandingScreen(AppState &state, QWidget *parent = nullptr);
};
