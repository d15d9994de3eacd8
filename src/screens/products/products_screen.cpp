#include "screens/products/products_screen.h"

ProductsScreen::ProductsScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 3, parent)
{
}
