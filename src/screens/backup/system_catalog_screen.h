#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 22.
class SystemCatalogScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit SystemCatalogScreen(AppState &state, QWidget *parent = nullptr);
};
