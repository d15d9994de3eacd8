#pragma once

#include "models/cash_records.h"
#include "models/party_records.h"
#include "models/purchase_records.h"
#include "services/pdf/pdf_inputs.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QString>

#include <optional>

class AppState;

// The arithmetic of the purchase form, in the purchase's own currency.
namespace purchase_form {

struct Totals
{
    double subtotal = 0;
    double discount = 0; // clamped to 0 .. subtotal
    double taxRate = 0;  // clamped to 0 .. 100
    double tax = 0;
    double total = 0;
    double paid = 0; // clamped to 0 .. total
    double due = 0;
};
Totals totals(const QList<PurchaseItem> &lines, double typedDiscount, double typedTaxRate, double typedPaid);

// Adds the lines to the basket: a line of the same product, unit label and factor takes the
// quantities together and the later unit cost; any other line is appended.
void mergeLines(QList<PurchaseItem> &basket, const QList<PurchaseItem> &added);
// The unit costs moved from one rate to another (both already positive).
QList<PurchaseItem> rescaled(const QList<PurchaseItem> &lines, double oldRate, double newRate);
// The store's refusal in the words the form shows.
QString friendlyError(const QString &text);

// A purchase is paid from a cashbox of its own currency. When that box holds too little, money of
// another cashbox comes in by an exchange (cashboxes only, one side in US dollars, in a currency
// the page offers): the first such box that holds any; none when the paying wallet is no cashbox
// or no other box holds money.
std::optional<qint64> exchangeSource(const QList<WalletAccount> &wallets, const QMap<qint64, double> &balances, qint64 target,
                                     const QStringList &offeredCurrencies);
// What to exchange out of the source to bring `shortfall` of the target's currency (each rate in
// base money per unit): rounded up to the source currency's minor units, at most what it holds.
double exchangeAmount(double shortfall, double sourceRate, double targetRate, const QString &sourceCurrency,
                      double sourceBalance);

// The tax percentage of a stored purchase: tax × 100 ÷ (subtotal − discount), 0 without a base.
double storedTaxRate(const PurchaseRecord &purchase);

// The supplier purchase receipt of a stored purchase.
pdfdoc::PurchaseReceiptDocument receiptDocument(const AppState &state, const PurchaseRecord &purchase,
                                                const QList<PurchaseItem> &items,
                                                const std::optional<Supplier> &supplier);
QByteArray receiptPdf(const AppState &state, const PurchaseRecord &purchase, const QList<PurchaseItem> &items,
                      const std::optional<Supplier> &supplier);

} // namespace purchase_form
