/*
 * Works out what invoices still owe, filters and totals payments, and assembles the values that
 * receipts and their reprints show. Sums are kept in base currency, and the division by an
 * exchange rate comes last, when an amount is to appear in a document's own currency. No function
 * here holds state: callers pass whole lists in and get new values or lists back. An invoice's due
 * is built in layers, from credit notes to base remainder to converted amount, and the list of
 * open invoices rests on the same base remainder.
 */
#include "screens/payments/collection_rules.h"

#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "models/party_balances.h"
#include "core/number_checks.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace collection_rules {

double effectiveRate(double rate)
{
    return party_balance::effectiveRate(rate);
}

// Only notes that point at this invoice and are flagged to reduce the balance count: with notes of
// 20 and 5 where just the 20 is flagged, 20 is credited. An invoice without an id matches no note.
double baseDue(const InvoiceRecord &invoice, const QList<CreditNoteRecord> &creditNotes)
{
    double credited = 0;
    for (const CreditNoteRecord &note : creditNotes)
        if (invoice.id && note.invoiceId == *invoice.id && note.reduceCustomerBalance)
            credited += note.amount;
    return party_balance::invoiceRemainder(invoice, credited);
}

// A base remainder of 2,600 at rate 1,300 gives 2. Going through effectiveRate keeps a stored rate
// of 0 from becoming a division by zero.
double invoiceDue(const InvoiceRecord &invoice, const QList<CreditNoteRecord> &creditNotes)
{
    return baseDue(invoice, creditNotes) / effectiveRate(invoice.exchangeRate);
}

QList<InvoiceRecord> outstandingInvoices(const QList<InvoiceRecord> &invoices, const QList<CreditNoteRecord> &creditNotes)
{
    QList<InvoiceRecord> open;
    // The tolerance is held against the base remainder, not the converted one, so the invoice's
    // rate has no say in whether it counts as open.
    for (const InvoiceRecord &invoice : invoices)
        if (!invoice.isVoided && baseDue(invoice, creditNotes) > kDueTolerance)
            open.append(invoice);
    return open;
}

QString amountFillText(double due)
{
    return format::money(due);
}

double readAmount(const QString &text)
{
    return core::typedNumberOr(text);
}

// With a due of 100, 100.01 passes and 100.02 fails. A value that is not a number fails too, since
// it is not above 0.
bool amountInRange(double amount, double due)
{
    // The tiny margin keeps "due + 0.01" itself inside despite binary rounding.
    return amount > 0 && amount <= due + kDueTolerance + 1e-9;
}

QString amountRangeMessage(double due, const QString &currency)
{
    const QString shown = format::money(due) + QLatin1Char(' ') + currency;
    return ZeltoI18n::pick(QStringLiteral("بڕی پارە دەبێت لە 0 زیاتر و لە ") + shown + QStringLiteral(" کەمتر یان یەکسان بێت."),
                           QStringLiteral("يجب أن يكون المبلغ أكبر من 0 وأقل من أو يساوي ") + shown + QStringLiteral("."),
                           QStringLiteral("مبلغ باید بیشتر از 0 و کمتر یا مساوی ") + shown + QStringLiteral(" باشد."),
                           QStringLiteral("Amount must be greater than 0 and no more than ") + shown + QStringLiteral("."), QStringLiteral("Tutar 0'dan büyük ve en fazla ") + shown + QStringLiteral(" olmalıdır."));
}

QList<PaymentRecord> history(const QList<PaymentRecord> &payments, const QString &filter, const QDateTime &now)
{
    QList<PaymentRecord> kept;
    // Both dates are taken in local time, so a payment stored in UTC counts for the day the local
    // calendar showed.
    const QDate today = now.toLocalTime().date();
    for (const PaymentRecord &payment : payments) {
        // The two filters are tested one by one; a filter text that is neither of them drops
        // nothing, which is how the choice of everything works.
        if (filter == kFilterToday && payment.date.toLocalTime().date() != today)
            continue;
        if (filter == kFilterCash && payment.method != QLatin1String("Cash"))
            continue;
        kept.append(payment);
    }
    return kept;
}

bool isOnLiveInvoice(const PaymentRecord &payment, const QList<InvoiceRecord> &invoices)
{
    // A payment whose invoice is not in the list gets the same answer as one on a voided invoice:
    // false.
    return std::any_of(invoices.begin(), invoices.end(), [&](const InvoiceRecord &invoice) {
        return !invoice.isVoided && invoice.id && *invoice.id == payment.invoiceId;
    });
}

double collectedTotal(const QList<PaymentRecord> &payments, const QList<InvoiceRecord> &invoices)
{
    // Collecting the ids first costs one pass over the invoices; each payment is then a single
    // lookup instead of another scan.
    QSet<qint64> live;
    for (const InvoiceRecord &invoice : invoices)
        if (!invoice.isVoided && invoice.id)
            live.insert(*invoice.id);
    double total = 0;
    for (const PaymentRecord &payment : payments)
        if (live.contains(payment.invoiceId))
            total += payment.amount;
    return total;
}

pdfdoc::CustomerParty voucherParty(const std::optional<Customer> &customer, const QString &fallbackName)
{
    // The bare party has no id, so the voucher shows the name alone, with IQD as currency and 30
    // in the place of the payment terms.
    if (!customer)
        return {std::nullopt, fallbackName, {}, {}, 0, QStringLiteral("IQD"), 0, 30};
    return {customer->id,          customer->name,           customer->phone,
            customer->address,     customer->openingBalance, customer->openingCurrency,
            customer->creditLimit, int(customer->paymentTermsDays)};
}

QString walletName(const QList<WalletAccount> &wallets, std::optional<qint64> walletId)
{
    // The test of walletId comes first because two missing ids compare equal: without it, a wallet
    // lacking an id would lend its name to a payment that has no wallet.
    for (const WalletAccount &wallet : wallets)
        if (walletId && wallet.id == walletId)
            return wallet.name;
    return QStringLiteral("—");
}

QList<VoucherAllocation> receiptAllocations(const QList<PaymentRecord> &payments, std::optional<qint64> customerId,
                                            const QString &receiptNumber, const InvoiceRecord &target,
                                            double typedAmount, const QString &method)
{
    QList<PaymentRecord> ofReceipt;
    for (const PaymentRecord &payment : payments)
        if (payment.customerId == customerId && party_balance::referenceOfDocument(payment.reference, receiptNumber))
            ofReceipt.append(payment);
    // Invoice numbers are compared as text, so "10" would sort before "9". Lines with the same
    // number keep the order of the payments list.
    std::stable_sort(ofReceipt.begin(), ofReceipt.end(),
                     [](const PaymentRecord &a, const PaymentRecord &b) { return a.invoiceNo < b.invoiceNo; });
    QList<VoucherAllocation> lines;
    for (const PaymentRecord &payment : ofReceipt)
        lines.append({payment.invoiceNo, payment.date, payment.amount / effectiveRate(payment.exchangeRate),
                      payment.currency, payment.method});
    // typedAmount goes in undivided because it is already in the target invoice's currency, unlike
    // the stored payments above, which are in base.
    if (lines.isEmpty())
        lines.append({target.invoiceNo, target.date, typedAmount, target.currency, method});
    return lines;
}

QString reprintReceiptNumber(const PaymentRecord &payment)
{
    const QString reference = payment.reference.trimmed();
    // A reference such as "CR-7|note" gives "CR-7".
    if (!reference.isEmpty())
        return reference.section(QLatin1Char('|'), 0, 0).trimmed();
    return QStringLiteral("CR-") + QString::number(payment.id ? *payment.id : payment.date.toMSecsSinceEpoch());
}

Reprint reprintOf(const PaymentRecord &payment, const QList<InvoiceRecord> &invoices,
                  const QList<CreditNoteRecord> &creditNotes, const QList<PaymentRecord> &payments,
                  const QList<Customer> &customers, const QList<WalletAccount> &wallets)
{
    std::optional<InvoiceRecord> invoice;
    for (const InvoiceRecord &candidate : invoices)
        if (candidate.id && *candidate.id == payment.invoiceId) {
            invoice = candidate;
            break;
        }
    std::optional<Customer> customer;
    for (const Customer &candidate : customers) {
        // The id decides when the payment carries one; only a payment without it is matched by its
        // exact customer name.
        const bool same = payment.customerId ? candidate.id == payment.customerId : candidate.name == payment.customerName;
        if (same) {
            customer = candidate;
            break;
        }
    }
    const double rate = effectiveRate(payment.exchangeRate);
    QList<PaymentRecord> ofInvoice;
    for (const PaymentRecord &other : payments)
        if (other.invoiceId == payment.invoiceId)
            ofInvoice.append(other);
    // Without its invoice the payment is its own basis, so the reprint starts from what was paid.
    double basis = payment.amount;
    if (invoice) {
        double paymentsSum = 0;
        for (const PaymentRecord &other : ofInvoice)
            paymentsSum += other.amount;
        // The part of the invoice's paid sum that no payment record explains is taken off the
        // basis. With total 1,000, paid 700 and records adding up to 500, 200 was paid outside; a
        // credit of 100 then leaves a basis of 700.
        const double paidOutside = std::max(0.0, invoice->paid - paymentsSum);
        double credited = 0;
        for (const CreditNoteRecord &note : creditNotes)
            if (note.invoiceId == *invoice->id && note.reduceCustomerBalance)
                credited += note.amount;
        basis = std::max(0.0, invoice->total - paidOutside - credited);
    }
    double earlier = 0;
    const qint64 ownId = payment.id.value_or(0);
    // Payments of the same moment are ordered by id, so each has a definite place. Going on with
    // the basis of 700, a payment of 200 that follows one of 300 shows 400 before and 200 after.
    for (const PaymentRecord &other : ofInvoice)
        if (other.date < payment.date || (other.date == payment.date && other.id.value_or(0) < ownId))
            earlier += other.amount;
    const double before = std::max(0.0, basis - earlier);

    Reprint reprint;
    reprint.customer = voucherParty(customer, payment.customerName);
    reprint.amount = payment.amount / rate;
    reprint.balanceBefore = before / rate;
    reprint.balanceAfter = std::max(0.0, before / rate - payment.amount / rate);
    reprint.receiptNumber = reprintReceiptNumber(payment);
    reprint.walletName = walletName(wallets, payment.walletId);
    reprint.allocation = {payment.invoiceNo, invoice ? invoice->date : payment.date, payment.amount / rate,
                          payment.currency, payment.method};
    return reprint;
}

} // namespace collection_rules
