/*
 * Takes the ledger's whole debt per supplier and splits off what is owed on purchases, so that the
 * rest can stand for the opening balance or be turned into another currency. Both public functions
 * start from allDebts() and subtract the sums gathered by purchaseDues(), and their results keep
 * exactly the keys of allDebts().
 */
#include "models/supplier_debt_views.h"

#include <algorithm>

namespace party_balance {

namespace {

// The base money still owed on each saved supplier's purchases, the whole and the part in `currency`.
struct PurchaseDues
{
    double base = 0;
    double baseIn = 0;
    // The same purchases as baseIn, counted in units of the currency itself, so no rate is applied
    // to them later.
    double nativeIn = 0;
};

QHash<qint64, PurchaseDues> purchaseDues(const SupplierLedger &ledger, const QHash<qint64, double> &debts,
                                         const QString &currency)
{
    QHash<qint64, PurchaseDues> dues;
    for (const PurchaseRecord &purchase : ledger.purchases) {
        // The first test also guards the dereference of an absent supplier id in the second.
        if (!purchase.supplierId || !debts.contains(*purchase.supplierId))
            continue;
        PurchaseDues &own = dues[*purchase.supplierId];
        const double base = purchaseBase(purchase, purchase.due());
        own.base += base;
        if (!currency.isEmpty() && sameCurrency(purchase.currency, currency)) {
            own.baseIn += base;
            own.nativeIn += purchase.due();
        }
    }
    return dues;
}

} // namespace

QHash<qint64, double> openingDebts(const SupplierLedger &ledger)
{
    // The whole debt less what is owed on the purchases.
    QHash<qint64, double> debts = ledger.allDebts();
    const QHash<qint64, PurchaseDues> dues = purchaseDues(ledger, debts, {});
    // A debt of 100 with 120 due on purchases gives 0, not -20.
    for (auto it = debts.begin(); it != debts.end(); ++it)
        *it = std::max(0.0, *it - dues.value(it.key()).base);
    return debts;
}

QHash<qint64, double> debtsAs(const SupplierLedger &ledger, const QString &currency, double rate)
{
    const double viewRate = effectiveRate(rate);
    QHash<qint64, double> debts = ledger.allDebts();
    const QHash<qint64, PurchaseDues> dues = purchaseDues(ledger, debts, currency);
    QHash<qint64, const Supplier *> byId;
    for (const Supplier &supplier : ledger.suppliers)
        if (supplier.id)
            byId.insert(*supplier.id, &supplier);
    for (auto it = debts.begin(); it != debts.end(); ++it) {
        const Supplier &supplier = *byId.value(it.key());
        const PurchaseDues due = dues.value(it.key());
        // Example: debt 100, 30 of it from purchases worth 10 in the currency, an opening balance
        // in another currency and a view rate of 2 give 10 + (100 - 30) / 2 = 45.
        double ownNative = due.nativeIn;
        double ownBase = due.baseIn;
        if (sameCurrency(supplier.openingCurrency, currency)) {
            const double openingBase = std::max(0.0, *it - due.base);
            // Turned at the supplier's own opening rate, not the view rate.
            ownNative += openingBase / effectiveRate(supplier.openingExchangeRate);
            ownBase += openingBase;
        }
        *it = ownNative + std::max(0.0, *it - ownBase) / viewRate;
    }
    return debts;
}

} // namespace party_balance
