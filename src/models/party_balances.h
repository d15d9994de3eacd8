#pragma once

#include "models/party_records.h"
#include "models/purchase_records.h"
#include "models/sales_records.h"

#include <QHash>
#include <QList>
#include <QVariantMap>
#include <QString>

#include <cmath>
#include <utility>

// What a customer owes the business and what the business owes a supplier, computed once for the
// pages, the store, the reports and the documents.
//
// Invoices, customer payments and credit notes keep base money with their rate beside them.
// Purchases keep their own currency (base = amount × rate). Supplier payment rows keep base money
// with the rate of the debt they settle (amount ÷ rate is the debt currency). A supplier's opening
// balance is in its opening currency; the payments tied to no purchase in that currency settle it.
namespace party_balance {

// Open amounts within this are settled.
inline constexpr double kSettled = 1e-6;

// A stored rate that is not a positive number counts as 1.
inline double effectiveRate(double rate)
{
    return std::isfinite(rate) && rate > 0 ? rate : 1.0;
}
// Currency codes compared as format::normalizeCurrency writes them.
bool sameCurrency(const QString &a, const QString &b);
// The row names the saved supplier.
bool ofSupplier(const Supplier &supplier, const records::OptionalId &supplierId);
// An amount of a purchase in base money.
double purchaseBase(const PurchaseRecord &purchase, double amount);
// A supplier payment row in the currency of the debt it settled.
double supplierPaymentNative(const SupplierPaymentRecord &payment);
// What was paid with the purchase itself (its paid amount less the payments tied to it later), in
// the purchase's currency. `linkedBase` is the base money of the payments tied to it.
double purchaseInitialPaid(double paid, double linkedBase, double purchaseRate);

// What is still owed of an opening balance in `currency` once the supplier's payments tied to no
// purchase in that currency are taken off, never below 0.
double supplierOpeningRemaining(qint64 supplierId, double openingBalance, const QString &currency,
                                const QList<SupplierPaymentRecord> &payments);
// The same for the supplier's own opening balance (the whole balance for an unsaved supplier).
double supplierOpeningRemaining(const Supplier &supplier, const QList<SupplierPaymentRecord> &payments);
// The supplier's whole debt in base money: the opening remainder at its rate and the purchase dues.
double supplierDebt(const Supplier &supplier, double openingRemaining, double purchaseDuesBase);

// One pass over the lists for every saved supplier.
struct SupplierLedger
{
    const QList<Supplier> &suppliers;
    const QList<PurchaseRecord> &purchases;
    const QList<SupplierPaymentRecord> &payments;

    // What is owed per currency, in that currency: the opening currency first when an opening
    // balance remains, then each currency in the order of its newest open purchase.
    using Debts = QList<std::pair<QString, double>>;
    Debts debtByCurrency(const Supplier &supplier) const;
    QHash<qint64, Debts> allDebtsByCurrency() const;
    // What is still owed on the supplier's purchases, in base money.
    double purchaseDebt(const Supplier &supplier) const;
    // What a whole-account payment in `currency` can settle, in base money: the opening remainder
    // at `openingRate` (the rate the payment gives the debt) and each open purchase of that
    // currency at the rate it was recorded at.
    double debtBaseIn(const Supplier &supplier, const QString &currency, double openingRate) const;
    double debt(const Supplier &supplier) const;
    QHash<qint64, double> allDebts() const;
};

// The debt of one currency in such a list, 0 when absent.
double debtIn(const SupplierLedger::Debts &debts, const QString &currency);

// What is left of an invoice in base money after its balance-reducing credit: total less paid less
// credit, never below 0, whether or not the invoice is voided.
double invoiceRemainder(const InvoiceRecord &invoice, double reducingCredit);
// What an invoice still owes: its remainder, 0 for a voided invoice.
double invoiceDue(const InvoiceRecord &invoice, double reducingCredit);
// What a typed payment brings in base money at `rate`. Typed as the page offers what is owed
// (`offered`: `owedBase` ÷ rate rounded for the field), it pays exactly `owedBase`, whichever way
// the rounding went: what lies below the offered unit cannot be handed over.
double typedPaymentBase(double typed, double rate, double owedBase, double offered);
// A payment row belongs to the document `number` (a receipt or a supplier payment): its stored
// reference is that number alone, or the number, " • " and the reference the user typed.
bool referenceOfDocument(const QString &reference, const QString &number);
// The balance-reducing credit notes of each invoice, by invoice id.
QHash<qint64, double> reducingCredits(const QList<CreditNoteRecord> &notes);
// A customer's opening balance in base money.
double customerOpeningBase(const Customer &customer);

// A customer's statement rows as the store gives them (opening rows in their currency, documents
// in base money with their rate) turned into each row's own currency: debit, credit and the
// running balance of that currency divided by the document's rate.
QList<QVariantMap> customerStatementInOwnCurrencies(QList<QVariantMap> rows);

} // namespace party_balance
