#include "screens/sale/sale_screen.h"

SaleScreen::SaleScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 1, parent)
{
}
