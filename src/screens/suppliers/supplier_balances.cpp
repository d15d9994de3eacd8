/*
 * Answers what a supplier is owed and how a payment to one is printed, from the lists held in
 * AppState. The debt queries pass those lists to party_balance, which holds the arithmetic, so a
 * rule changed there reaches them all. For vouchers, paymentGroups first folds flat payment rows
 * into payment actions; one such group then goes to voucherFigures for the totals and to
 * voucherAllocations for the lines. Nothing is cached: each call reads the state as it stands.
 */
#include "screens/suppliers/supplier_balances.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "models/party_balances.h"
#include "services/pdf/payment_voucher_pdf_service.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace suppliers_screen {

namespace {

using party_balance::ofSupplier;
using party_balance::sameCurrency;

party_balance::SupplierLedger ledger(const AppState &state)
{
    return {state.suppliers, state.purchases, state.supplierPayments};
}

} // namespace

double effectiveRate(double rate)
{
    return party_balance::effectiveRate(rate);
}

double purchaseBase(const PurchaseRecord &purchase, double amount)
{
    return party_balance::purchaseBase(purchase, amount);
}

double paymentNative(const SupplierPaymentRecord &payment)
{
    return party_balance::supplierPaymentNative(payment);
}

bool purchaseHasDue(const PurchaseRecord &purchase)
{
    // The comparison is strict, so a due amount of exactly 0.01 or a rounding remainder such as
    // 0.004 counts as settled.
    return purchase.due() > 0.01;
}

double supplierOpeningRemaining(const AppState &state, const Supplier &supplier)
{
    return party_balance::supplierOpeningRemaining(supplier, state.supplierPayments);
}

double supplierPurchaseDebt(const AppState &state, const Supplier &supplier)
{
    return ledger(state).purchaseDebt(supplier);
}

double supplierDebt(const AppState &state, const Supplier &supplier)
{
    return ledger(state).debt(supplier);
}

QList<std::pair<QString, double>> supplierDebtByCurrency(const AppState &state, const Supplier &supplier)
{
    return ledger(state).debtByCurrency(supplier);
}

// Prefer this to calling supplierDebtByCurrency in a loop over suppliers, where each call would
// build its own ledger.
QHash<qint64, QList<std::pair<QString, double>>> allSupplierDebtsByCurrency(const AppState &state)
{
    return ledger(state).allDebtsByCurrency();
}

QHash<qint64, double> allSupplierDebts(const AppState &state)
{
    return ledger(state).allDebts();
}

double debtIn(const QList<std::pair<QString, double>> &debts, const QString &currency)
{
    return party_balance::debtIn(debts, currency);
}

QString PaymentGroup::walletName(const AppState &state) const
{
    if (walletId) {
        for (const WalletAccount &wallet : state.wallets)
            if (wallet.id && *wallet.id == *walletId)
                return wallet.name;
    }
    // Reached both when the group names no wallet and when its wallet is not in the state's list.
    return QStringLiteral("—");
}

QList<PaymentGroup> paymentGroups(const QList<SupplierPaymentRecord> &rows)
{
    // QHash has no stable order, so the keys are also listed in order of first appearance.
    QList<QString> order;
    QHash<QString, QList<SupplierPaymentRecord>> byKey;
    for (const SupplierPaymentRecord &row : rows) {
        // Rows with a reference share a group when the untrimmed references are equal. A row
        // without one stands alone under its id, so id 41 gives "ROW-41"; without an id, its
        // timestamp serves as the key.
        QString key;
        if (!row.reference.trimmed().isEmpty())
            key = row.reference;
        else if (row.id)
            key = QStringLiteral("ROW-%1").arg(*row.id);
        else
            key = QStringLiteral("ROW-T%1").arg(row.date.toMSecsSinceEpoch() * 1000);
        if (!byKey.contains(key))
            order.append(key);
        byKey[key].append(row);
    }
    QList<PaymentGroup> groups;
    for (const QString &key : order) {
        const QList<SupplierPaymentRecord> &payments = byKey[key];
        // A key enters the order list only together with a row, so first() has a row to return.
        // That row speaks for the whole group on method, wallet, note, currency and rate; only
        // amount, date and purchase numbers are gathered from all rows.
        const SupplierPaymentRecord &first = payments.first();
        PaymentGroup group;
        group.reference = first.reference;
        group.method = first.method;
        group.walletId = first.walletId;
        group.note = first.note;
        group.currency = first.currency;
        group.exchangeRate = first.exchangeRate;
        group.payments = payments;
        group.date = first.date;
        for (const SupplierPaymentRecord &payment : payments) {
            group.amount += payment.amount;
            if (payment.date > group.date)
                group.date = payment.date;
            const QString number = payment.purchaseNo.trimmed();
            if (!number.isEmpty() && !group.purchaseNumbers.contains(payment.purchaseNo))
                group.purchaseNumbers.append(payment.purchaseNo);
        }
        groups.append(group);
    }
    // The stable sort keeps groups with equal dates in the order their first rows came in.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const PaymentGroup &a, const PaymentGroup &b) { return a.date > b.date; });
    return groups;
}

QString voucherNumber(const PaymentGroup &group)
{
    QString reference = group.reference.trimmed();
    if (!reference.isEmpty()) {
        // The store writes the SP number, then " • " and the reference the user typed.
        reference = reference.section(QLatin1Char('|'), 0, 0);
        // With "SP-12 • INV-7|x", the cut at "|" leaves "SP-12 • INV-7" and this one leaves
        // "SP-12".
        reference = reference.section(QStringLiteral(" \u2022 "), 0, 0).trimmed();
        if (!reference.isEmpty())
            return reference;
    }
    // The group must hold at least one row here. A first row with id 41 gives "PV-41"; without an
    // id, the group's date in milliseconds is used.
    const SupplierPaymentRecord &first = group.payments.first();
    return QStringLiteral("PV-%1").arg(first.id ? *first.id : group.date.toMSecsSinceEpoch());
}

VoucherFigures voucherFigures(const AppState &state, const Supplier &supplier, const PaymentGroup &group)
{
    VoucherFigures figures;
    figures.currency = format::normalizeCurrency(group.currency);
    figures.number = voucherNumber(group);
    for (const SupplierPaymentRecord &payment : group.payments)
        figures.amount += paymentNative(payment);

    // Rebuilds the debt as it stood just before the payment, adding up only amounts in the
    // voucher's currency.
    double before = 0;
    if (sameCurrency(supplier.openingCurrency, figures.currency))
        before += supplier.openingBalance;
    for (const PurchaseRecord &purchase : state.purchases) {
        // A purchase dated at the same moment as the payment still counts as debt it could settle.
        if (!ofSupplier(supplier, purchase.supplierId) || !sameCurrency(purchase.currency, figures.currency)
            || purchase.date > group.date)
            continue;
        // Linked rows are summed whatever their date, to tell the initial payment from later ones.
        // Only the initial part comes off here; the rows themselves come off in the next loop, by
        // date.
        double linked = 0;
        for (const SupplierPaymentRecord &payment : state.supplierPayments)
            if (purchase.id && payment.purchaseId == purchase.id)
                linked += payment.amount;
        const double initialPaid = party_balance::purchaseInitialPaid(purchase.paid, linked, purchase.exchangeRate);
        before += std::max(0.0, purchase.total - initialPaid);
    }
    for (const SupplierPaymentRecord &payment : state.supplierPayments) {
        if (!supplier.id || payment.supplierId != *supplier.id || !sameCurrency(payment.currency, figures.currency)
            || !(payment.date < group.date))
            continue;
        // The group's date is that of its newest row, so its own older rows pass the date test and
        // must be kept out, or the payment would be deducted twice.
        const bool inGroup = std::any_of(group.payments.begin(), group.payments.end(),
                                         [&](const SupplierPaymentRecord &own) { return own == payment; });
        if (!inGroup)
            before -= paymentNative(payment);
    }
    // Neither balance goes below zero: 500 before and 120 paid leaves 380, while 600 paid leaves
    // 0.
    figures.balanceBefore = std::max(0.0, before);
    figures.balanceAfter = std::max(0.0, figures.balanceBefore - figures.amount);

    // These defaults stand unless a wallet movement carrying the voucher number is found; the
    // first match wins.
    figures.paid = figures.amount;
    figures.paidCurrency = figures.currency;
    for (const WalletTransaction &movement : state.walletTransactions) {
        if (movement.type == QLatin1String("supplier_payment") && movement.reference == figures.number
            && (!group.walletId || movement.walletId == *group.walletId)) {
            // Outgoing movements are negative, hence the sign change: -150000 at a rate of 1500
            // prints as 100.
            figures.paid = -movement.amount / effectiveRate(movement.exchangeRate);
            figures.paidCurrency = format::normalizeCurrency(movement.currency);
            break;
        }
    }
    return figures;
}

QList<VoucherAllocation> voucherAllocations(const AppState &state, const PaymentGroup &group, AllocationDetails details)
{
    QList<VoucherAllocation> lines;
    for (const SupplierPaymentRecord &row : group.payments) {
        VoucherAllocation line;
        line.document = row.purchaseNo.trimmed().isEmpty() ? QStringLiteral("OPENING") : row.purchaseNo;
        line.date = row.date;
        // The row's own date stays when it has no purchase id or the purchase is not in the state.
        for (const PurchaseRecord &purchase : state.purchases)
            if (row.purchaseId && purchase.id == row.purchaseId)
                line.date = purchase.date;
        line.amount = paymentNative(row);
        line.currency = row.currency;
        const bool opening = row.purchaseNo.trimmed().isEmpty();
        if (details == AllocationDetails::method)
            line.details = opening ? QStringLiteral("Opening balance") : row.method;
        else
            line.details = row.note.trimmed().isEmpty() ? row.method : row.note.trimmed();
        lines.append(line);
    }
    return lines;
}

QList<PurchaseRecord> purchasesOf(const AppState &state, const Supplier &supplier)
{
    QList<PurchaseRecord> own;
    for (const PurchaseRecord &purchase : state.purchases)
        if (ofSupplier(supplier, purchase.supplierId))
            own.append(purchase);
    return own;
}

std::optional<Supplier> supplierById(const AppState &state, std::optional<qint64> id)
{
    // Without this check an empty id would equal that of a supplier not yet saved, since two empty
    // optionals compare equal.
    if (!id)
        return std::nullopt;
    for (const Supplier &supplier : state.suppliers)
        if (supplier.id == id)
            return supplier;
    return std::nullopt;
}

} // namespace suppliers_screen
