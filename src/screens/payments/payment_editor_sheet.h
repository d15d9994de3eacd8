#pragma once

#include "screens/access/access_kit.h"
#include "screens/payments/payment_editor_model.h"

#include <QPointer>

class AppState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Text;

// The bottom sheet in which a customer payment is recorded against one invoice or the customer's
// whole account, followed by its cash receipt voucher. Closes accepted after a stored payment.
class PaymentEditorSheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    PaymentEditorSheet(AppState &state, const QList<InvoiceRecord> &outstanding,
                       const std::optional<InvoiceRecord> &initial, QWidget *anchor);

    // Opens the sheet over the anchor with the invoices open now, starting on the given one, and
    // reloads the state after a stored payment. Nothing opens when no invoice is open; true when
    // a payment was stored.
    static bool collect(AppState &state, const std::optional<InvoiceRecord> &invoice, QWidget *anchor);

    // Checks, records the payment, reloads and opens the voucher.
    void _save();
    PaymentEditorModel &model() { return m_model; }
    bool saving() const { return m_saving; }

private:
    void build();
    // Puts the model's values into the controls.
    void refresh();
    void updateCurrencyLine();
    void tellAfterClose(const QString &message);

    AppState &m_state;
    PaymentEditorModel m_model;
    QPointer<QWidget> m_anchor;
    bool m_saving = false;
    bool m_refreshing = false;

    QComboBox *m_customer = nullptr;
    QPushButton *m_oneInvoice = nullptr;
    QPushButton *m_wholeAccount = nullptr;
    QWidget *m_invoiceBox = nullptr;
    QComboBox *m_invoice = nullptr;
    QLabel *m_summary = nullptr;
    Text *m_amountLabel = nullptr;
    QLineEdit *m_amount = nullptr;
    QPushButton *m_fillAll = nullptr;
    QLabel *m_currencyLine = nullptr;
    QComboBox *m_method = nullptr;
    QComboBox *m_wallet = nullptr;
    Text *m_walletNote = nullptr;
    QLineEdit *m_reference = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QPushButton *m_save = nullptr;
};
