#include "screens/suppliers/suppliers_screen.h"

SuppliersScreen::SuppliersScreen(AppState &state, bool debtsOnly, QWidget *parent)
    : PlaceholderScreen(state, debtsOnly ? 23 : 15, parent)
    , m_debtsOnly(debtsOnly)
{
}
