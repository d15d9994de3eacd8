#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 7.
class EstimatesScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit EstimatesScreen(AppState &state, QWidget *parent = nullptr);
};
