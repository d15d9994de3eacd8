/*
 * Does the sums behind a purchase form and shapes a stored purchase into its receipt. totals()
 * turns basket lines and three typed numbers into amounts that agree with each other, while
 * mergeLines() and rescaled() work on the basket itself. exchangeSource() picks a second cashbox
 * and exchangeAmount() sizes what to take out of it. Nothing is kept between calls: the inputs
 * come in as arguments, and mergeLines() alone changes one of them in place.
 */
#include "screens/purchases/purchase_form_rules.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/money.h"
#include "screens/common/document_inputs.h"
#include "services/pdf/pdf_service.h"

#include <algorithm>
#include <cmath>

namespace purchase_form {

// Each typed number is clamped before the next step uses it, so the order matters. A subtotal of
// 200 with 20 off and a tax rate of 10 gives net 180, total 198 and tax 18; a typed payment of 250
// then counts as 198 and leaves 0 due.
Totals totals(const QList<PurchaseItem> &lines, double typedDiscount, double typedTaxRate, double typedPaid)
{
    Totals t;
    for (const PurchaseItem &line : lines)
        t.subtotal += line.qty * line.unitCost;
    t.discount = std::clamp(typedDiscount, 0.0, std::max(0.0, t.subtotal));
    t.taxRate = std::clamp(typedTaxRate, 0.0, 100.0);
    const double net = std::max(0.0, t.subtotal - t.discount);
    t.total = net + t.taxRate * net / 100.0;
    t.tax = t.total - (t.subtotal - t.discount);
    t.paid = std::clamp(typedPaid, 0.0, std::max(0.0, t.total));
    t.due = std::max(0.0, t.total - t.paid);
    return t;
}

void mergeLines(QList<PurchaseItem> &basket, const QList<PurchaseItem> &added)
{
    for (const PurchaseItem &line : added) {
        // The factor is a floating-point number, hence the tolerance. A box of 12 and a box of 24
        // of one product differ in factor and stay separate lines.
        auto match = std::find_if(basket.begin(), basket.end(), [&line](const PurchaseItem &existing) {
            return existing.product.id == line.product.id && existing.effectiveUnitLabel() == line.effectiveUnitLabel()
                && std::abs(existing.unitFactor - line.unitFactor) < 0.000001;
        });
        if (match == basket.end()) {
            basket.append(line);
            continue;
        }
        match->qty += line.qty;
        // The earlier cost is replaced, not averaged: 3 at 5 joined by 2 at 6 becomes 5 at 6.
        match->unitCost = line.unitCost;
    }
}

// Cost times rate stays the same: 10 at rate 1500 becomes 15000 at rate 1. newRate is the divisor,
// so callers check it first.
QList<PurchaseItem> rescaled(const QList<PurchaseItem> &lines, double oldRate, double newRate)
{
    QList<PurchaseItem> moved;
    moved.reserve(lines.size());
    for (const PurchaseItem &line : lines)
        moved.append(line.copyWith(line.unitCost * oldRate / newRate));
    return moved;
}

QString friendlyError(const QString &raw)
{
    QString text = raw.trimmed();
    // Cuts the first occurrence of each prefix wherever it stands, so the tests below and the
    // final fallback see the bare message.
    for (const QString &prefix : {QStringLiteral("Bad state: "), QStringLiteral("Invalid argument(s): ")}) {
        const qsizetype at = text.indexOf(prefix);
        if (at >= 0)
            text.remove(at, prefix.size());
    }
    if (text.contains(QLatin1String("UNIQUE constraint failed: purchases.reference_no")))
        return ZELTO_I18N("ژمارەی ئەم پسوولەیە پێشتر بەکارهاتووە؛ دووبارە هەوڵ بدە.");
    if (text.contains(QLatin1String("wallet")) || text.contains(QLatin1String("Wallet")))
        return ZELTO_I18N("صندوق / والێتی هەمان دراو بپشکنە و دڵنیابە لە باڵانس و چالاکبوونی.");
    return text.isEmpty() ? ZELTO_I18N("هەڵەیەکی نەناسراو ڕوویدا.") : text;
}

std::optional<qint64> exchangeSource(const QList<WalletAccount> &wallets, const QMap<qint64, double> &balances, qint64 target,
                                     const QStringList &offeredCurrencies)
{
    const auto cashbox = [&](const WalletAccount &wallet) {
        return wallet.id && wallet.isActive && wallet.kind.trimmed().toLower() == QLatin1String("cash")
            && offeredCurrencies.contains(wallet.currency);
    };
    const auto payer = std::find_if(wallets.cbegin(), wallets.cend(), [&](const WalletAccount &w) { return w.id == target; });
    if (payer == wallets.cend() || !cashbox(*payer))
        return std::nullopt;
    const QString usd = QStringLiteral("USD");
    // The order of the wallet list decides between several candidates, not the size of their
    // balances.
    for (const WalletAccount &wallet : wallets) {
        if (!cashbox(wallet) || wallet.id == target || wallet.currency == payer->currency
            || (wallet.currency != usd && payer->currency != usd))
            continue;
        // A wallet without an entry counts as 0, and a millionth or less counts as empty.
        if (balances.value(*wallet.id, 0) > 0.000001)
            return wallet.id;
    }
    return std::nullopt;
}

double exchangeAmount(double shortfall, double sourceRate, double targetRate, const QString &sourceCurrency,
                      double sourceBalance)
{
    // The negated comparisons turn away NaN as well as zero and negative values.
    if (!(shortfall > 0) || !(sourceRate > 0) || !(targetRate > 0))
        return 0;
    const double factor = double(core::minorUnitFactor(format::currencyFractionDigits(sourceCurrency)));
    // The sliver keeps an exact amount (1,310 × 1.5) from rounding up a minor unit.
    const double needed = std::ceil(shortfall * targetRate / sourceRate * factor - 1e-6) / factor;
    return std::clamp(needed, 0.0, std::max(0.0, sourceBalance));
}

// Reverses the tax step of totals(): tax 18 on 200 less 20 gives back 10.
double storedTaxRate(const PurchaseRecord &purchase)
{
    const double base = std::max(0.0, purchase.subtotal - purchase.discount);
    return base > 0 ? purchase.tax * 100.0 / base : 0.0;
}

pdfdoc::PurchaseReceiptDocument receiptDocument(const AppState &state, const PurchaseRecord &purchase,
                                                const QList<PurchaseItem> &items,
                                                const std::optional<Supplier> &supplier)
{
    pdfdoc::PurchaseReceiptDocument document;
    document.business = document_inputs::businessProfile(state);
    document.language = document_inputs::documentLanguage(state.language());
    for (const PurchaseItem &item : items)
        document.items.append({document_inputs::product(item.product), item.qty, item.unitCost, item.effectiveUnitLabel()});
    pdfdoc::PurchaseHeader &header = document.purchase;
    header.id = purchase.id;
    header.referenceNo = purchase.referenceNo;
    header.supplierName = purchase.supplierName;
    header.date = purchase.date;
    header.subtotal = purchase.subtotal;
    header.discount = purchase.discount;
    header.tax = purchase.tax;
    header.total = purchase.total;
    header.paid = purchase.paid;
    header.paymentMethod = purchase.paymentMethod;
    header.note = purchase.note;
    header.currency = purchase.currency;
    header.exchangeRate = purchase.exchangeRate;
    // Without a supplier the party block stays unset, while the header still carries the name
    // stored with the purchase.
    if (supplier)
        document.supplier = pdfdoc::Party{supplier->id, supplier->name, supplier->phone, supplier->address};
    return document;
}

QByteArray receiptPdf(const AppState &state, const PurchaseRecord &purchase, const QList<PurchaseItem> &items,
                      const std::optional<Supplier> &supplier)
{
    return PdfService::buildSupplierPurchaseReceipt(receiptDocument(state, purchase, items, supplier));
}

} // namespace purchase_form
