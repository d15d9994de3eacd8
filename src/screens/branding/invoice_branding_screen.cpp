#include "screens/branding/invoice_branding_screen.h"

InvoiceBrandingScreen::InvoiceBrandingScreen(AppState &state, QWidget *parent)
    : PlaceholderScreen(state, 20, parent)
{
}
