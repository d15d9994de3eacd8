#pragma once

#include "screens/payments/collection_rules.h"

#include <QList>
#include <QString>

#include <optional>

// The state of the payment editor and its derived values, without widgets. The outstanding list is
// the one the collection centre found when it opened the editor; the customers, credit notes and
// wallets are read live from the lists given.
class PaymentEditorModel
{
public:
    PaymentEditorModel(QList<InvoiceRecord> outstanding, const std::optional<InvoiceRecord> &initial,
                       const QList<Customer> &customers, const QList<CreditNoteRecord> &creditNotes,
                       const QList<WalletAccount> &wallets);

    // ---- Derived values ----
    double baseDue(const InvoiceRecord &invoice) const;
    double invoiceDue(const InvoiceRecord &invoice) const;
    QList<WalletAccount> walletsForInvoice() const;
    QList<InvoiceRecord> customerInvoices() const;
    double customerDue() const;
    QList<Customer> eligibleCustomers() const;
    double currentDue() const;
    double targetRate() const;
    QString currency() const;

    // ---- Changes made through the controls ----
    // A customer with open invoices becomes the selected one, with its oldest invoice as target.
    void selectCustomer(const Customer &customer);
    // Switches between one invoice and the whole account and refills the amount with the new due;
    // the choice already made changes nothing.
    void setWholeAccount(bool wholeAccount);
    void selectInvoice(const InvoiceRecord &invoice);
    // Fills the amount field with the current due.
    void fillAmount();

    // The message that refuses a save, or none when it may go ahead.
    std::optional<QString> refusal() const;
    double typedAmount() const { return collection_rules::readAmount(amount); }
    // The typed amount in the base currency, what the payment stores. An amount the sheet accepts as
    // the whole due (the due as the field offers it) pays the due exactly.
    double baseAmount() const;

    std::optional<InvoiceRecord> invoice;
    QString amount;
    std::optional<Customer> customer;
    bool wholeAccount = false;
    QString reference;
    QString note;
    QString method = QStringLiteral("Cash");
    std::optional<qint64> walletId;

    const QList<InvoiceRecord> &outstanding() const { return m_outstanding; }

private:
    std::optional<Customer> customerFor(const InvoiceRecord &invoice) const;
    void selectFirstWallet();

    QList<InvoiceRecord> m_outstanding;
    const QList<Customer> &m_customers;
    const QList<CreditNoteRecord> &m_creditNotes;
    const QList<WalletAccount> &m_wallets;
};
