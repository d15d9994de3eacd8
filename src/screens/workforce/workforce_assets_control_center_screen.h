#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 27.
class WorkforceAssetsControlCenterScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit WorkforceAssetsControlCenterScreen(AppState &state, QWidget *parent = nullptr);
};
