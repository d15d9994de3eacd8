#include "screens/warranty/warranty_verification_screen.h"

WarrantyVerificationScreen::WarrantyVerificationScreen(AppState &state, std::function<void(qint64)> openInvoice, QWidget *parent)
    : PlaceholderScreen(state, 14, parent)
    , m_openInvoice(std::move(openInvoice))
{
}
