#include "screens/suppliers/supplier_balances.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "services/pdf/payment_voucher_pdf_service.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace suppliers_screen {

namespace {

bool sameCurrency(const QString &a, const QString &b)
{
    return format::normalizeCurrency(a) == format::normalizeCurrency(b);
}

bool ofSupplier(const Supplier &supplier, const records::OptionalId &supplierId)
{
    return supplier.id && supplierId && *supplierId == *supplier.id;
}

QHash<qint64, const Supplier *> suppliersById(const AppState &state)
{
    QHash<qint64, const Supplier *> byId;
    for (const Supplier &supplier : state.suppliers)
        if (supplier.id)
            byId.insert(*supplier.id, &supplier);
    return byId;
}

// What each supplier was paid without a purchase in its opening currency, in that currency.
QHash<qint64, double> openingPaidBySupplier(const AppState &state, const QHash<qint64, const Supplier *> &byId)
{
    QHash<qint64, double> openingPaid;
    for (const SupplierPaymentRecord &payment : state.supplierPayments) {
        if (payment.purchaseId)
            continue;
        const Supplier *supplier = byId.value(payment.supplierId);
        if (supplier && sameCurrency(payment.currency, supplier->openingCurrency))
            openingPaid[payment.supplierId] += suppliers_screen::paymentNative(payment);
    }
    return openingPaid;
}

} // namespace

double effectiveRate(double rate)
{
    return std::isfinite(rate) && rate > 0 ? rate : 1.0;
}

double purchaseBase(const PurchaseRecord &purchase, double amount)
{
    return amount * effectiveRate(purchase.exchangeRate);
}

double paymentNative(const SupplierPaymentRecord &payment)
{
    return payment.amount / effectiveRate(payment.exchangeRate);
}

bool purchaseHasDue(const PurchaseRecord &purchase)
{
    return purchase.due() > 0.01;
}

double supplierOpeningRemaining(const AppState &state, const Supplier &supplier)
{
    if (!supplier.id)
        return supplier.openingBalance;
    double paid = 0;
    for (const SupplierPaymentRecord &payment : state.supplierPayments) {
        if (payment.supplierId == *supplier.id && !payment.purchaseId
            && sameCurrency(payment.currency, supplier.openingCurrency))
            paid += paymentNative(payment);
    }
    return std::max(0.0, supplier.openingBalance - paid);
}

double supplierPurchaseDebt(const AppState &state, const Supplier &supplier)
{
    if (!supplier.id)
        return 0;
    double debt = 0;
    for (const PurchaseRecord &purchase : state.purchases) {
        if (ofSupplier(supplier, purchase.supplierId))
            debt += purchaseBase(purchase, purchase.due());
    }
    return debt;
}

double supplierDebt(const AppState &state, const Supplier &supplier)
{
    return supplierOpeningRemaining(state, supplier) * effectiveRate(supplier.openingExchangeRate)
        + supplierPurchaseDebt(state, supplier);
}

QList<std::pair<QString, double>> supplierDebtByCurrency(const AppState &state, const Supplier &supplier)
{
    QList<std::pair<QString, double>> debts;
    const auto add = [&debts](const QString &currency, double amount) {
        for (auto &entry : debts) {
            if (entry.first == currency) {
                entry.second += amount;
                return;
            }
        }
        debts.append({currency, amount});
    };
    const double opening = supplierOpeningRemaining(state, supplier);
    if (opening > 1e-6)
        add(format::normalizeCurrency(supplier.openingCurrency), opening);
    if (!supplier.id)
        return debts;
    for (const PurchaseRecord &purchase : state.purchases) {
        if (!ofSupplier(supplier, purchase.supplierId) || !(purchase.due() > 1e-6))
            continue;
        add(format::normalizeCurrency(purchase.currency), purchase.due());
    }
    return debts;
}

QHash<qint64, QList<std::pair<QString, double>>> allSupplierDebtsByCurrency(const AppState &state)
{
    const QHash<qint64, const Supplier *> byId = suppliersById(state);
    const QHash<qint64, double> openingPaid = openingPaidBySupplier(state, byId);
    QHash<qint64, QList<std::pair<QString, double>>> debts;
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        QList<std::pair<QString, double>> &own = debts[it.key()];
        const double opening = std::max(0.0, it.value()->openingBalance - openingPaid.value(it.key()));
        if (opening > 1e-6)
            own.append({format::normalizeCurrency(it.value()->openingCurrency), opening});
    }
    for (const PurchaseRecord &purchase : state.purchases) {
        if (!purchase.supplierId || !(purchase.due() > 1e-6))
            continue;
        const auto found = debts.find(*purchase.supplierId);
        if (found == debts.end())
            continue;
        const QString currency = format::normalizeCurrency(purchase.currency);
        auto entry = std::find_if(found->begin(), found->end(), [&](const auto &e) { return e.first == currency; });
        if (entry == found->end())
            found->append({currency, purchase.due()});
        else
            entry->second += purchase.due();
    }
    return debts;
}

QHash<qint64, double> allSupplierDebts(const AppState &state)
{
    const QHash<qint64, const Supplier *> byId = suppliersById(state);
    const QHash<qint64, double> openingPaid = openingPaidBySupplier(state, byId);
    QHash<qint64, double> debts;
    for (auto it = byId.cbegin(); it != byId.cend(); ++it)
        debts.insert(it.key(), std::max(0.0, it.value()->openingBalance - openingPaid.value(it.key()))
                                   * effectiveRate(it.value()->openingExchangeRate));
    for (const PurchaseRecord &purchase : state.purchases) {
        if (!purchase.supplierId)
            continue;
        const auto found = debts.find(*purchase.supplierId);
        if (found != debts.end())
            *found += purchaseBase(purchase, purchase.due());
    }
    return debts;
}

double debtIn(const QList<std::pair<QString, double>> &debts, const QString &currency)
{
    const QString code = format::normalizeCurrency(currency);
    for (const auto &entry : debts)
        if (entry.first == code)
            return entry.second;
    return 0;
}

QString PaymentGroup::walletName(const AppState &state) const
{
    if (walletId) {
        for (const WalletAccount &wallet : state.wallets)
            if (wallet.id && *wallet.id == *walletId)
                return wallet.name;
    }
    return QStringLiteral("—");
}

QList<PaymentGroup> paymentGroups(const QList<SupplierPaymentRecord> &rows)
{
    QList<QString> order;
    QHash<QString, QList<SupplierPaymentRecord>> byKey;
    for (const SupplierPaymentRecord &row : rows) {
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
        reference = reference.section(QStringLiteral(" \u2022 "), 0, 0).trimmed();
        if (!reference.isEmpty())
            return reference;
    }
    const SupplierPaymentRecord &first = group.payments.first();
    return QStringLiteral("PV-%1").arg(first.id ? *first.id : group.date.toMSecsSinceEpoch());
}

QString voucherReference(const PaymentGroup &group)
{
    const QString separator = QStringLiteral(" \u2022 ");
    const qsizetype at = group.reference.indexOf(separator);
    return at < 0 ? QString() : group.reference.mid(at + separator.size()).trimmed();
}

VoucherFigures voucherFigures(const AppState &state, const Supplier &supplier, const PaymentGroup &group)
{
    VoucherFigures figures;
    figures.currency = format::normalizeCurrency(group.currency);
    figures.number = voucherNumber(group);
    for (const SupplierPaymentRecord &payment : group.payments)
        figures.amount += paymentNative(payment);

    double before = 0;
    if (sameCurrency(supplier.openingCurrency, figures.currency))
        before += supplier.openingBalance;
    for (const PurchaseRecord &purchase : state.purchases) {
        if (!ofSupplier(supplier, purchase.supplierId) || !sameCurrency(purchase.currency, figures.currency)
            || purchase.date > group.date)
            continue;
        double linked = 0;
        for (const SupplierPaymentRecord &payment : state.supplierPayments)
            if (purchase.id && payment.purchaseId == purchase.id)
                linked += payment.amount / effectiveRate(purchase.exchangeRate);
        const double initialPaid = std::max(0.0, purchase.paid - linked);
        before += std::max(0.0, purchase.total - initialPaid);
    }
    for (const SupplierPaymentRecord &payment : state.supplierPayments) {
        if (!supplier.id || payment.supplierId != *supplier.id || !sameCurrency(payment.currency, figures.currency)
            || !(payment.date < group.date))
            continue;
        const bool inGroup = std::any_of(group.payments.begin(), group.payments.end(),
                                         [&](const SupplierPaymentRecord &own) { return own == payment; });
        if (!inGroup)
            before -= paymentNative(payment);
    }
    figures.balanceBefore = std::max(0.0, before);
    figures.balanceAfter = std::max(0.0, figures.balanceBefore - figures.amount);
    return figures;
}

QList<VoucherAllocation> voucherAllocations(const AppState &state, const PaymentGroup &group)
{
    QList<SupplierPaymentRecord> rows = group.payments;
    std::stable_sort(rows.begin(), rows.end(), [](const SupplierPaymentRecord &a, const SupplierPaymentRecord &b) {
        return a.purchaseNo < b.purchaseNo;
    });
    QList<VoucherAllocation> lines;
    for (const SupplierPaymentRecord &row : rows) {
        VoucherAllocation line;
        line.document = row.purchaseNo.trimmed().isEmpty() ? QStringLiteral("OPENING") : row.purchaseNo;
        line.date = row.date;
        for (const PurchaseRecord &purchase : state.purchases)
            if (row.purchaseId && purchase.id == row.purchaseId)
                line.date = purchase.date;
        line.amount = paymentNative(row);
        line.currency = row.currency;
        if (!row.purchaseId)
            line.details = QStringLiteral("Opening balance");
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
    if (!id)
        return std::nullopt;
    for (const Supplier &supplier : state.suppliers)
        if (supplier.id == id)
            return supplier;
    return std::nullopt;
}

} // namespace suppliers_screen
