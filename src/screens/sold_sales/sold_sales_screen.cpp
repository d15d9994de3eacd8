#include "screens/sold_sales/sold_sales_screen.h"

SoldSalesScreen::SoldSalesScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 17, parent)
{
}
