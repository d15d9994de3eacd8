#include "screens/exchange/currency_exchange_screen.h"

CurrencyExchangeScreen::CurrencyExchangeScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 6, parent)
{
}
