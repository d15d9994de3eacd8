#include "screens/invoices/invoices_screen.h"

InvoicesScreen::InvoicesScreen(AppState &state, std::optional<qint64> invoiceId, QWidget *parent)
    : PlaceholderScreen(state, 5, parent)
{
    setRequestedInvoiceId(invoiceId);
}

void InvoicesScreen::setRequestedInvoiceId(std::optional<qint64> invoiceId)
{
    if (invoiceId && invoiceId != m_invoiceId)
        ++m_openRequests;
    m_invoiceId = invoiceId;
}
