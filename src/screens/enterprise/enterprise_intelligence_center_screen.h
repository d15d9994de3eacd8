#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 37.
class EnterpriseIntelligenceCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit EnterpriseIntelligenceCenterScreen(AppState &state, QWidget *parent = nullptr);
};
