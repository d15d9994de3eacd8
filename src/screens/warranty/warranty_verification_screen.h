#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 14.
class WarrantyVerificationScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit WarrantyVerificationScreen(AppState &state, std::function<void(qint64)> openInvoice, QWidget *parent = nullptr);
    void openInvoiceRequested(qint64 id) { if (m_openInvoice) m_openInvoice(id); }

private:
    std::function<void(qint64)> m_openInvoice;
};
