#include "screens/customers/customers_screen.h"

CustomersScreen::CustomersScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 4, parent)
{
}
