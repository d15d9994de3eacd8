#include "screens/suppliers/supplier_invoices_screen.h"

SupplierInvoicesScreen::SupplierInvoicesScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 19, parent)
{
}
