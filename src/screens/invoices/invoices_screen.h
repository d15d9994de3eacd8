#pragma once

#include "screens/common/placeholder_screen.h"

#include <optional>

// Home-shell page 5. Opens the requested invoice when it first gets an id and whenever the id
// changes.
class InvoicesScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    InvoicesScreen(AppState &state, std::optional<qint64> invoiceId, QWidget *parent = nullptr);

    void setRequestedInvoiceId(std::optional<qint64> invoiceId);
    std::optional<qint64> requestedInvoiceId() const { return m_invoiceId; }
    // How many times an arriving id asked to open an invoice.
    int openRequests() const { return m_openRequests; }

private:
    std::optional<qint64> m_invoiceId;
    int m_openRequests = 0;
};
