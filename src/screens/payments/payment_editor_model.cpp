/*
 * Holds what is chosen and typed in the payment editor and derives dues, selectable lists and the
 * refusal message from it. Choosing a customer or an invoice sets the target, picks a wallet in
 * its currency and refills the amount text; switching between one invoice and the whole account
 * only refills the amount. Derived values are worked out anew on each call, so they follow changes
 * in the lists behind them. A caller asks refusal before it stores baseAmount.
 */
#include "screens/payments/payment_editor_model.h"

#include "core/i18n/zelto_i18n.h"
#include "models/party_balances.h"

#include <algorithm>

using namespace collection_rules;

// The outstanding list becomes the model's own, but customers, credit notes and wallets are held
// by reference, so those lists must outlive the model.
PaymentEditorModel::PaymentEditorModel(QList<InvoiceRecord> outstanding, const std::optional<InvoiceRecord> &initial,
                                       const QList<Customer> &customers, const QList<CreditNoteRecord> &creditNotes,
                                       const QList<WalletAccount> &wallets)
    : m_outstanding(std::move(outstanding)), m_customers(customers), m_creditNotes(creditNotes), m_wallets(wallets)
{
    // A given invoice wins over the first outstanding one. With neither, customer, amount and
    // wallet stay empty.
    invoice = initial;
    if (!invoice && !m_outstanding.isEmpty())
        invoice = m_outstanding.first();
    if (invoice) {
        customer = customerFor(*invoice);
        amount = amountFillText(invoiceDue(*invoice));
    }
    selectFirstWallet();
}

double PaymentEditorModel::baseDue(const InvoiceRecord &target) const
{
    return collection_rules::baseDue(target, m_creditNotes);
}

double PaymentEditorModel::invoiceDue(const InvoiceRecord &target) const
{
    return collection_rules::invoiceDue(target, m_creditNotes);
}

QString PaymentEditorModel::currency() const
{
    return invoice ? invoice->currency.text() : QStringLiteral("IQD");
}

double PaymentEditorModel::targetRate() const
{
    return invoice ? effectiveRate(invoice->exchangeRate) : 1;
}

QList<WalletAccount> PaymentEditorModel::walletsForInvoice() const
{
    QList<WalletAccount> allowed;
    if (!invoice)
        return allowed;
    for (const WalletAccount &wallet : m_wallets)
        if (wallet.id && wallet.currency == invoice->currency)
            allowed.append(wallet);
    return allowed;
}

QList<InvoiceRecord> PaymentEditorModel::customerInvoices() const
{
    QList<InvoiceRecord> open;
    if (!customer || !customer->id || !invoice)
        return open;
    // The remainder is tested again because the invoices are a copy while credit notes are read
    // live: a note added since can settle one. The currency must match because the dues are added
    // into one sum.
    for (const InvoiceRecord &candidate : m_outstanding)
        if (!candidate.isVoided && candidate.customerId == customer->id && candidate.currency == invoice->currency
            && baseDue(candidate) > kDueTolerance)
            open.append(candidate);
    return open;
}

double PaymentEditorModel::customerDue() const
{
    // Each invoice at its own rate, as the receipt brings it into the wallet.
    double total = 0;
    for (const InvoiceRecord &open : customerInvoices())
        total += invoiceDue(open);
    return total;
}

QList<Customer> PaymentEditorModel::eligibleCustomers() const
{
    QList<Customer> eligible;
    for (const Customer &candidate : m_customers) {
        // The check on the invoice's own customerId keeps an invoice without a customer from
        // matching a candidate without an id.
        const bool owes = std::any_of(m_outstanding.begin(), m_outstanding.end(), [&](const InvoiceRecord &open) {
            return !open.isVoided && open.customerId && open.customerId == candidate.id && baseDue(open) > kDueTolerance;
        });
        if (candidate.id && owes)
            eligible.append(candidate);
    }
    std::stable_sort(eligible.begin(), eligible.end(),
                     [](const Customer &a, const Customer &b) { return a.name.toLower() < b.name.toLower(); });
    return eligible;
}

double PaymentEditorModel::currentDue() const
{
    if (wholeAccount)
        return customerDue();
    return invoice ? invoiceDue(*invoice) : 0;
}

double PaymentEditorModel::baseAmount() const
{
    const double typed = typedAmount();
    double owed = 0;
    if (wholeAccount) {
        for (const InvoiceRecord &open : customerInvoices())
            owed += baseDue(open);
    } else if (invoice) {
        owed = baseDue(*invoice);
    }
    // The due is turned into field text and read back, so the typed amount is compared with the
    // rounded figure the user saw, not with the unrounded due.
    const double base = party_balance::typedPaymentBase(typed, targetRate(), owed, readAmount(amountFillText(currentDue())));
    // The range allows slightly more than the due, and this cut keeps that surplus out of the
    // books. With 10 due at rate 1,300, owing 13,000, a typed 10.01 that comes to 13,013 is stored
    // as 13,000. Amounts out of range are not cut; refusal turns them away.
    return amountInRange(typed, currentDue()) && base > owed ? owed : base;
}

std::optional<Customer> PaymentEditorModel::customerFor(const InvoiceRecord &target) const
{
    for (const Customer &candidate : m_customers)
        if (target.customerId && candidate.id == target.customerId)
            return candidate;
    return std::nullopt;
}

void PaymentEditorModel::selectFirstWallet()
{
    const QList<WalletAccount> allowed = walletsForInvoice();
    walletId = allowed.isEmpty() ? std::nullopt : allowed.first().id;
}

void PaymentEditorModel::selectCustomer(const Customer &chosen)
{
    QList<InvoiceRecord> open;
    for (const InvoiceRecord &candidate : m_outstanding)
        if (!candidate.isVoided && chosen.id && candidate.customerId == chosen.id && baseDue(candidate) > kDueTolerance)
            open.append(candidate);
    // A customer without open invoices changes nothing, so the earlier selection stays whole.
    if (open.isEmpty())
        return;
    std::stable_sort(open.begin(), open.end(),
                     [](const InvoiceRecord &a, const InvoiceRecord &b) { return a.date < b.date; });
    customer = chosen;
    invoice = open.first();
    // The wallet follows the invoice because walletsForInvoice reads its currency, and the amount
    // comes last because currentDue reads both customer and invoice.
    selectFirstWallet();
    fillAmount();
}

void PaymentEditorModel::setWholeAccount(bool whole)
{
    // Tapping the choice already made keeps what was typed.
    if (!customer || whole == wholeAccount)
        return;
    wholeAccount = whole;
    fillAmount();
}

void PaymentEditorModel::selectInvoice(const InvoiceRecord &chosen)
{
    invoice = chosen;
    amount = amountFillText(invoiceDue(chosen));
    selectFirstWallet();
}

void PaymentEditorModel::fillAmount()
{
    amount = amountFillText(currentDue());
}

std::optional<QString> PaymentEditorModel::refusal() const
{
    // The first failing check gives the message, so an amount out of range is reported before a
    // missing customer or wallet.
    if (!amountInRange(typedAmount(), currentDue()))
        return amountRangeMessage(currentDue(), currency());
    if (wholeAccount && !customer)
        return tr_(QStringLiteral("تکایە کڕیار هەڵبژێرە"));
    if (!walletId)
        return tr_(QStringLiteral("تکایە والێتی وەرگرتن هەڵبژێرە"));
    return std::nullopt;
}
