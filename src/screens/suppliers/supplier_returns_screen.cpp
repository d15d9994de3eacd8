#include "screens/suppliers/supplier_returns_screen.h"

SupplierReturnsScreen::SupplierReturnsScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 24, parent)
{
}
