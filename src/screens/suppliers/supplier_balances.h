#pragma once

#include "models/party_records.h"
#include "models/purchase_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class AppState;
struct WalletAccount;
struct VoucherAllocation;

// What the business still owes its suppliers, read from the lists of the application state. The
// rules themselves live in models/party_balances; these read them over the state's lists.
namespace suppliers_screen {

// A stored rate that is not a positive number counts as 1.
double effectiveRate(double rate);
// An amount of a purchase in base money.
double purchaseBase(const PurchaseRecord &purchase, double amount);
// An amount of a supplier payment row in the currency of the debt it settled.
double paymentNative(const SupplierPaymentRecord &payment);
// The due amount is above 0.01.
bool purchaseHasDue(const PurchaseRecord &purchase);

// What is still owed of the opening balance, in the supplier's opening currency.
double supplierOpeningRemaining(const AppState &state, const Supplier &supplier);
// What is still owed on the supplier's purchases, in base money.
double supplierPurchaseDebt(const AppState &state, const Supplier &supplier);
// The supplier's whole debt, in base money.
double supplierDebt(const AppState &state, const Supplier &supplier);
// What is owed per currency, in that currency: the opening currency first when an opening balance
// remains, then each currency in the order of its newest open purchase.
QList<std::pair<QString, double>> supplierDebtByCurrency(const AppState &state, const Supplier &supplier);
// supplierDebtByCurrency of every saved supplier at once (one pass over the lists), by id.
QHash<qint64, QList<std::pair<QString, double>>> allSupplierDebtsByCurrency(const AppState &state);
// supplierDebt of every saved supplier at once, in base money, by id.
QHash<qint64, double> allSupplierDebts(const AppState &state);
// The debt of one currency in that map, 0 when absent.
double debtIn(const QList<std::pair<QString, double>> &debts, const QString &currency);

// One payment action: the rows that share one reference.
struct PaymentGroup
{
    QString reference;
    QDateTime date;
    double amount = 0; // base money
    QString method;
    std::optional<qint64> walletId;
    QString note;
    QStringList purchaseNumbers;
    QString currency;
    double exchangeRate = 1;
    QList<SupplierPaymentRecord> payments;

    QString walletName(const AppState &state) const;
};
// Newest first.
QList<PaymentGroup> paymentGroups(const QList<SupplierPaymentRecord> &rows);

// The number a payment action prints: the SP number the payment drew (the part of the stored
// reference before a typed reference or a "|"), as the voucher printed with the payment shows
// it; else "PV-" and the id of its first row.
QString voucherNumber(const PaymentGroup &group);

// The figures a payment voucher prints, in the currency of the debt the payment settled.
struct VoucherFigures
{
    QString currency;
    double amount = 0;
    double balanceBefore = 0;
    double balanceAfter = 0;
    QString number;
    // What left the wallet, in the wallet's currency; the settled amount in `currency` when the
    // payment's wallet movement is not found.
    double paid = 0;
    QString paidCurrency;
};
// The supplier's debt in the currency of the group just before the group's payment (opening
// balance, purchases up to its date, less earlier payments and return credits of that currency),
// the payment and what stays, and what the wallet paid for it. The first print and every reprint of
// one payment read alike.
VoucherFigures voucherFigures(const AppState &state, const Supplier &supplier, const PaymentGroup &group);
// What the last column of an allocation line tells: the row's note, else its method (a reprint);
// or the row's method, "Opening balance" for the opening row (the voucher of a payment just made).
enum class AllocationDetails { noteElseMethod, method };
// One allocation line per row of the group, in the group's order: the purchase (or "OPENING"), its
// date, the amount in the row's currency and the details asked for.
QList<VoucherAllocation> voucherAllocations(const AppState &state, const PaymentGroup &group,
                                            AllocationDetails details = AllocationDetails::noteElseMethod);

// The purchases of the supplier, in the order of the state (newest first).
QList<PurchaseRecord> purchasesOf(const AppState &state, const Supplier &supplier);
// The supplier of the state with that id.
std::optional<Supplier> supplierById(const AppState &state, std::optional<qint64> id);

} // namespace suppliers_screen
