#include "screens/purchases/purchases_screen.h"

PurchasesScreen::PurchasesScreen(AppState &state, std::function<void()> openProducts, std::function<void()> openSuppliers, QWidget *parent)
    : PlaceholderScreen(state, 2, parent)
    , m_openProducts(std::move(openProducts))
    , m_openSuppliers(std::move(openSuppliers))
{
}
