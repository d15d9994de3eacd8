#pragma once

#include "models/party_records.h"
#include "models/sales_records.h"
#include "screens/shell/shell_sheets.h"

#include <optional>

class AppState;

// The details of one archived invoice: barcode, customer, sold goods and the payment summary, with
// a PDF action that rebuilds the sales-invoice document.
class SoldInvoiceDetails : public BottomSheet
{
    Q_OBJECT

public:
    SoldInvoiceDetails(AppState &state, InvoiceRecord invoice, std::optional<Customer> customer,
                       QList<SaleItem> lines, double due, QWidget *window);

    // The label and value texts of the rows in order, for the payment summary and the customer.
    QList<std::pair<QString, QString>> rows() const;
    QString barcodeText() const;

    // Builds the document from what the sheet was given.
    QByteArray buildPdf() const;
    void openPdf();

private:
    void addRow(QLayout *layout, const QString &label, const QString &value, bool emphasis = false,
                std::optional<QColor> color = std::nullopt);

    AppState &m_state;
    InvoiceRecord m_invoice;
    std::optional<Customer> m_customer;
    QList<SaleItem> m_lines;
    double m_due;
    QList<std::pair<QString, QString>> m_rows;
};
