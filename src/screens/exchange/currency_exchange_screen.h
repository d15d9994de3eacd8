#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 6.
class CurrencyExchangeScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit CurrencyExchangeScreen(AppState &state, QWidget *parent = nullptr);
};
