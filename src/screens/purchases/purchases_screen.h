#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 2.
class PurchasesScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit PurchasesScreen(AppState &state, std::function<void()> openProducts, std::function<void()> openSuppliers, QWidget *parent = nullptr);
    // Runs the openProducts callback the shell gave.
    void openProductsRequested() { if (m_openProducts) m_openProducts(); }
    // Runs the openSuppliers callback the shell gave.
    void openSuppliersRequested() { if (m_openSuppliers) m_openSuppliers(); }

private:
    std::function<void()> m_openProducts;
    std::function<void()> m_openSuppliers;
};
