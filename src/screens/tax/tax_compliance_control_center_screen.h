#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 28.
class TaxComplianceControlCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit TaxComplianceControlCenterScreen(AppState &state, QWidget *parent = nullptr);
};
