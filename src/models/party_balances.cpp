/*
 * Works out what is owed to suppliers and by customers, in the currency of each document and in
 * the base currency. Supplier debt is the unpaid part of the opening balance plus the dues of the
 * purchases; payments without a purchase reduce only the opening part. The methods for a single
 * supplier scan the ledger's lists each time, while the all-supplier ones index the suppliers and
 * go through payments and purchases once, so both paths must keep the same rules. The customer
 * side covers invoice dues, credit notes and statement rows.
 */
#include "models/party_balances.h"

#include "core/format/format.h"

#include <algorithm>
#include <cmath>

namespace party_balance {

namespace {

// Matches the currency text exactly, so callers pass a normalized code. Currencies keep the order
// in which they were first added.
void addTo(SupplierLedger::Debts &debts, const QString &currency, double amount)
{
    const auto entry = std::find_if(debts.begin(), debts.end(), [&](const auto &e) { return e.first == currency; });
    if (entry == debts.end())
        debts.append({currency, amount});
    else
        entry->second += amount;
}

// What each saved supplier was paid without a purchase in its opening currency, in that currency.
QHash<qint64, double> openingPaidBySupplier(const QHash<qint64, const Supplier *> &byId,
                                            const QList<SupplierPaymentRecord> &payments)
{
    QHash<qint64, double> paid;
    for (const SupplierPaymentRecord &payment : payments) {
        // This filter and the currency test below mirror supplierOpeningRemaining; changing one
        // alone would make single and all-supplier debts differ.
        if (payment.purchaseId)
            continue;
        // An unknown supplier id gives a null pointer, and the payment is then skipped.
        const Supplier *supplier = byId.value(payment.supplierId);
        if (supplier && sameCurrency(payment.currency, supplier->openingCurrency))
            paid[payment.supplierId] += supplierPaymentNative(payment);
    }
    return paid;
}

// The hash points into the given list, which must outlive it and stay unmodified meanwhile.
// Unsaved suppliers are left out, and for a repeated id the last one wins.
QHash<qint64, const Supplier *> savedSuppliers(const QList<Supplier> &suppliers)
{
    QHash<qint64, const Supplier *> byId;
    for (const Supplier &supplier : suppliers)
        if (supplier.id)
            byId.insert(*supplier.id, &supplier);
    return byId;
}

// Overpayment stops at 0: an opening balance of 100 with 120 paid leaves 0, and the extra 20 does
// not reduce purchase debt.
double openingLeft(const Supplier &supplier, double paid)
{
    return std::max(0.0, supplier.openingBalance - paid);
}

} // namespace

bool sameCurrency(const QString &a, const QString &b)
{
    return format::normalizeCurrency(a) == format::normalizeCurrency(b);
}

// Both ids must be set; comparing the optionals directly would make an unsaved supplier match
// purchases that have no supplier.
bool ofSupplier(const Supplier &supplier, const records::OptionalId &supplierId)
{
    return supplier.id && supplierId && *supplierId == *supplier.id;
}

double purchaseBase(const PurchaseRecord &purchase, double amount)
{
    return amount * effectiveRate(purchase.exchangeRate);
}

// Payments are stored in the base currency, so this divides where purchaseBase multiplies: 15000
// at an effective rate of 1500 is 10.
double supplierPaymentNative(const SupplierPaymentRecord &payment)
{
    return payment.amount / effectiveRate(payment.exchangeRate);
}

// Separates what was paid at the purchase itself from later linked payments. The paid figure is in
// the purchase currency and the linked sum in base: 100 paid with 60000 linked at an effective
// rate of 1500 leaves 60.
double purchaseInitialPaid(double paid, double linkedBase, double purchaseRate)
{
    return std::max(0.0, paid - linkedBase / effectiveRate(purchaseRate));
}

double supplierOpeningRemaining(qint64 supplierId, double openingBalance, const QString &currency,
                                const QList<SupplierPaymentRecord> &payments)
{
    double paid = 0;
    for (const SupplierPaymentRecord &payment : payments) {
        if (payment.supplierId == supplierId && !payment.purchaseId && sameCurrency(payment.currency, currency))
            paid += supplierPaymentNative(payment);
    }
    return std::max(0.0, openingBalance - paid);
}

double supplierOpeningRemaining(const Supplier &supplier, const QList<SupplierPaymentRecord> &payments)
{
    // Without an id no payment can belong to the supplier, so the opening balance is returned as
    // it is.
    if (!supplier.id)
        return supplier.openingBalance;
    return supplierOpeningRemaining(*supplier.id, supplier.openingBalance, supplier.openingCurrency, payments);
}

// Only the opening part is converted here; the purchase dues must already be in the base currency.
double supplierDebt(const Supplier &supplier, double openingRemaining, double purchaseDuesBase)
{
    return openingRemaining * effectiveRate(supplier.openingExchangeRate) + purchaseDuesBase;
}

SupplierLedger::Debts SupplierLedger::debtByCurrency(const Supplier &supplier) const
{
    Debts debts;
    const double opening = supplierOpeningRemaining(supplier, payments);
    // Remainders up to kSettled are left out, so a currency with only a rounding residue is not
    // listed as a debt.
    if (opening > kSettled)
        addTo(debts, format::normalizeCurrency(supplier.openingCurrency), opening);
    if (!supplier.id)
        return debts;
    for (const PurchaseRecord &purchase : purchases) {
        if (ofSupplier(supplier, purchase.supplierId) && purchase.due() > kSettled)
            addTo(debts, format::normalizeCurrency(purchase.currency), purchase.due());
    }
    return debts;
}

QHash<qint64, SupplierLedger::Debts> SupplierLedger::allDebtsByCurrency() const
{
    const QHash<qint64, const Supplier *> byId = savedSuppliers(suppliers);
    const QHash<qint64, double> openingPaid = openingPaidBySupplier(byId, payments);
    QHash<qint64, Debts> debts;
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        // Creates an entry even when nothing is owed; the purchase loop relies on it to recognise
        // saved suppliers.
        Debts &own = debts[it.key()];
        const double opening = openingLeft(*it.value(), openingPaid.value(it.key()));
        if (opening > kSettled)
            own.append({format::normalizeCurrency(it.value()->openingCurrency), opening});
    }
    for (const PurchaseRecord &purchase : purchases) {
        if (!purchase.supplierId || !(purchase.due() > kSettled))
            continue;
        // Uses find rather than operator[], which would add an entry for a supplier that is not in
        // the list.
        const auto found = debts.find(*purchase.supplierId);
        if (found != debts.end())
            addTo(*found, format::normalizeCurrency(purchase.currency), purchase.due());
    }
    return debts;
}

// Each due is converted at its own purchase's rate before summing, and no kSettled threshold
// applies.
double SupplierLedger::purchaseDebt(const Supplier &supplier) const
{
    double debt = 0;
    for (const PurchaseRecord &purchase : purchases) {
        if (ofSupplier(supplier, purchase.supplierId))
            debt += purchaseBase(purchase, purchase.due());
    }
    return debt;
}

// The opening part is valued at the rate passed in, not at the supplier's own opening rate;
// purchases keep their own rates.
double SupplierLedger::debtBaseIn(const Supplier &supplier, const QString &currency, double openingRate) const
{
    double debt = 0;
    if (sameCurrency(supplier.openingCurrency, currency))
        debt += supplierOpeningRemaining(supplier, payments) * effectiveRate(openingRate);
    if (!supplier.id)
        return debt;
    for (const PurchaseRecord &purchase : purchases) {
        if (ofSupplier(supplier, purchase.supplierId) && sameCurrency(purchase.currency, currency) && purchase.due() > kSettled)
            debt += purchaseBase(purchase, purchase.due());
    }
    return debt;
}

double SupplierLedger::debt(const Supplier &supplier) const
{
    return supplierDebt(supplier, supplierOpeningRemaining(supplier, payments), purchaseDebt(supplier));
}

QHash<qint64, double> SupplierLedger::allDebts() const
{
    const QHash<qint64, const Supplier *> byId = savedSuppliers(suppliers);
    const QHash<qint64, double> openingPaid = openingPaidBySupplier(byId, payments);
    QHash<qint64, double> debts;
    // Starts each supplier with the opening debt alone, passing 0 for purchases, whose dues the
    // next loop adds.
    for (auto it = byId.cbegin(); it != byId.cend(); ++it)
        debts.insert(it.key(), supplierDebt(*it.value(), openingLeft(*it.value(), openingPaid.value(it.key())), 0));
    for (const PurchaseRecord &purchase : purchases) {
        if (!purchase.supplierId)
            continue;
        const auto found = debts.find(*purchase.supplierId);
        if (found != debts.end())
            *found += purchaseBase(purchase, purchase.due());
    }
    return debts;
}

double debtIn(const SupplierLedger::Debts &debts, const QString &currency)
{
    const QString code = format::normalizeCurrency(currency);
    for (const auto &entry : debts)
        if (entry.first == code)
            return entry.second;
    return 0;
}

// Paid money and credits cannot push the result below 0: total 100, paid 70 and credit 50 give 0.
double invoiceRemainder(const InvoiceRecord &invoice, double reducingCredit)
{
    return std::max(0.0, invoice.total - invoice.paid - reducingCredit);
}

double invoiceDue(const InvoiceRecord &invoice, double reducingCredit)
{
    return invoice.isVoided ? 0 : invoiceRemainder(invoice, reducingCredit);
}

// When the typed sum is the offered one, the exact base debt is returned so that rounding leaves
// no residue. With 10000 owed, a rate of 1500 and 6.67 offered, typing 6.67 gives 10000 instead of
// 10005.
double typedPaymentBase(double typed, double rate, double owedBase, double offered)
{
    // The tolerance grows with offers above 1 in size and is a fixed 1e-9 below that.
    const bool asOffered = std::abs(typed - offered) <= 1e-9 * std::max(1.0, std::abs(offered));
    if (typed > 0 && owedBase > 0 && asOffered)
        return owedBase;
    return typed * rate;
}

bool referenceOfDocument(const QString &reference, const QString &number)
{
    static const QString separator = QStringLiteral(" \u2022 ");
    // An empty number is refused first, because every reference starts with the empty string.
    if (number.isEmpty() || !reference.startsWith(number))
        return false;
    // Requiring the end or the separator after the number keeps INV-1 from matching INV-10. The
    // prefix test above ensures that sliced gets a position within the reference.
    return reference.size() == number.size() || QStringView(reference).sliced(number.size()).startsWith(separator);
}

// Several notes on one invoice add up; an invoice without a reducing note has no entry.
QHash<qint64, double> reducingCredits(const QList<CreditNoteRecord> &notes)
{
    QHash<qint64, double> credits;
    for (const CreditNoteRecord &note : notes)
        if (note.reduceCustomerBalance)
            credits[note.invoiceId] += note.amount;
    return credits;
}

double customerOpeningBase(const Customer &customer)
{
    return customer.openingBalance * effectiveRate(customer.openingExchangeRate);
}

// Row order matters, as each balance runs on from earlier rows of the same currency. An opening
// debit of 100 USD, then a USD debit of 30000 at an effective rate of 1500, gives balances of 100
// and 120.
QList<QVariantMap> customerStatementInOwnCurrencies(QList<QVariantMap> rows)
{
    QHash<QString, double> balances;
    for (QVariantMap &row : rows) {
        const bool opening = row.value(QStringLiteral("entry_type")).toString() == QLatin1String("opening_balance");
        // The opening row is taken as already in its own currency, so its figures are divided by
        // 1.
        const double rate = opening ? 1.0 : effectiveRate(row.value(QStringLiteral("exchange_rate")).toDouble());
        const double debit = row.value(QStringLiteral("debit")).toDouble() / rate;
        const double credit = row.value(QStringLiteral("credit")).toDouble() / rate;
        // Keyed by the exact currency text of the row; a currency seen for the first time starts
        // at 0.
        double &balance = balances[row.value(QStringLiteral("currency")).toString()];
        balance += debit - credit;
        row.insert(QStringLiteral("debit"), debit);
        row.insert(QStringLiteral("credit"), credit);
        row.insert(QStringLiteral("balance"), balance);
    }
    return rows;
}

} // namespace party_balance
