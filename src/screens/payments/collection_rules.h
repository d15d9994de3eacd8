#pragma once

#include "core/i18n/zelto_i18n.h"
#include "models/cash_records.h"
#include "models/party_records.h"
#include "models/sales_records.h"
#include "services/pdf/payment_voucher_pdf_service.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The money rules of the collection centre and the payment editor, without widgets. Records hold
// base-currency amounts; a document amount is the base amount divided by the invoice's rate.
namespace collection_rules {

// Open balances and amounts within this are settled.
inline constexpr double kDueTolerance = 0.01;

// A rate that is not above 0, or not a number, counts as 1.
double effectiveRate(double rate);
// Total minus paid minus the balance-reducing credit notes of the invoice, not below 0 (base).
double baseDue(const InvoiceRecord &invoice, const QList<CreditNoteRecord> &creditNotes);
// baseDue in the invoice's own currency.
double invoiceDue(const InvoiceRecord &invoice, const QList<CreditNoteRecord> &creditNotes);
// The invoices that are not voided and still owe more than the tolerance, in the given order.
QList<InvoiceRecord> outstandingInvoices(const QList<InvoiceRecord> &invoices, const QList<CreditNoteRecord> &creditNotes);

// The due as the amount field offers it: thousands separators, at most two decimals
// ("12,345.6", "99.46"); readAmount takes it back.
QString amountFillText(double due);
// Commas removed, trimmed, read as a number; unreadable text is 0.
double readAmount(const QString &text);
// Above 0 and not above the due plus the tolerance.
bool amountInRange(double amount, double due);
// The range message in the interface language.
QString amountRangeMessage(double due, const QString &currency);

// The history filters, by their Kurdish chip texts.
inline const QString kFilterAll = ZELTO_I18N("هەموو");
inline const QString kFilterToday = ZELTO_I18N("ئەمڕۆ");
inline const QString kFilterCash = ZELTO_I18N("نەقد");
QList<PaymentRecord> history(const QList<PaymentRecord> &payments, const QString &filter, const QDateTime &now);
// The sum of the payments whose invoice is not voided (base).
double collectedTotal(const QList<PaymentRecord> &payments, const QList<InvoiceRecord> &invoices);
// Whether the payment's invoice is among the invoices that are not voided.
bool isOnLiveInvoice(const PaymentRecord &payment, const QList<InvoiceRecord> &invoices);

// The voucher's party for a customer, or, when there is none, one made from a name only.
pdfdoc::CustomerParty voucherParty(const std::optional<Customer> &customer, const QString &fallbackName);
// The wallet's name, "—" when it is not among the wallets.
QString walletName(const QList<WalletAccount> &wallets, std::optional<qint64> walletId);

// The allocation lines of a new receipt: the payments of the receipt number for that customer
// (a missing id matches a missing id), by invoice number; one line from the target invoice when
// there are none.
QList<VoucherAllocation> receiptAllocations(const QList<PaymentRecord> &payments, std::optional<qint64> customerId,
                                            const QString &receiptNumber, const InvoiceRecord &target,
                                            double typedAmount, const QString &method);

// What the reprint of one stored payment shows, in the payment's currency.
struct Reprint
{
    pdfdoc::CustomerParty customer;
    VoucherAllocation allocation;
    double amount = 0;
    double balanceBefore = 0;
    double balanceAfter = 0;
    QString receiptNumber;
    QString walletName;
};
Reprint reprintOf(const PaymentRecord &payment, const QList<InvoiceRecord> &invoices,
                  const QList<CreditNoteRecord> &creditNotes, const QList<PaymentRecord> &payments,
                  const QList<Customer> &customers, const QList<WalletAccount> &wallets);
// The reference before its first "|", trimmed; "CR-" and the id (or the date's milliseconds) when
// the reference is blank.
QString reprintReceiptNumber(const PaymentRecord &payment);

} // namespace collection_rules
