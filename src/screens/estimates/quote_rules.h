#pragma once

#include "core/i18n/zelto_i18n.h"
#include "models/party_records.h"
#include "models/product.h"
#include "models/sales_records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the quote editor and the quotations page, without widgets. Line prices, the
// discount and the totals are base-currency amounts; the quote currency serves display and entry.
namespace quote_rules {

inline const QString kAllGroups = ZELTO_I18N("هەموو");

// Totals of the editor as typed: discount in the quote currency, tax as a percentage.
struct Totals
{
    double subtotal = 0;
    double discount = 0; // base
    double taxable = 0;
    double taxRate = 0;
    double tax = 0;
    double total = 0;
};
Totals totals(const QList<SaleItem> &lines, const QString &discountText, const QString &taxText, const QString &currency,
              double estimateRate);
// 1 for the runtime's base currency, else the quote rate.
double estimateRate(const QString &currency, double quoteRate);

// Commas removed, trimmed, read as a number; unreadable text is 0.
double readNumber(const QString &text);

// The group names of the chips: distinct, non-empty, in character-code order.
QStringList groupNames(const QList<Product> &products);
// The products that pass the group chip and the search text, in catalogue order.
QList<Product> catalogue(const QList<Product> &products, const QString &groupFilter, const QString &search);
// The first product whose trimmed, lower-cased SKU equals the trimmed, lower-cased text.
std::optional<Product> productByBarcode(const QList<Product> &products, const QString &text);
// Whether the unit sheet is offered: a package unit and no warranty.
bool offersUnitChoice(const Product &product);
// Adds one unit of the product: an existing line of the same product and unit grows by 1, else a
// new line at the sale price times the factor.
void addProduct(QList<SaleItem> &lines, const Product &product, double unitFactor, const QString &unitLabel);
// Split at ",", ";" and line breaks, trimmed, empty and repeated pieces dropped.
QStringList parseSerials(const QString &text);
// The quantity plus the step, kept within 0..999,999.
double steppedQuantity(double quantity, double delta);
// Moves the line at `from` to `to`.
void moveLine(QList<SaleItem> &lines, qsizetype from, qsizetype to);

// "QTN-" + yyyyMMdd + "-" + the epoch milliseconds without their first seven digits.
QString newQuotationNumber(const QDateTime &now);
// The tax percentage of a stored quotation: tax × 100 ÷ (subtotal − discount), 0 when the subtotal
// does not exceed the discount.
double storedTaxPercent(const EstimateRecord &estimate);
// The tax field of a stored quotation: the percentage with exactly two decimals, or "0".
QString storedTaxText(const EstimateRecord &estimate);

// Customer search: trimmed, lower-cased, blanks, "-", "(", ")" and "+" removed.
QString normalizeCustomerSearch(const QString &text);
// The name or phone holds the normalised query, or the phone's ASCII digits hold the query's (three
// or more), also without one leading zero.
bool customerMatches(const Customer &customer, const QString &query);
// The options of the customer search: the first 12 customers while the normalised text is empty,
// else at most 30 that match, in list order.
QList<Customer> customerOptions(const QList<Customer> &customers, const QString &text);
// The customer as the search shows it: the name, with " • " and the trimmed phone when there is one.
QString customerDisplay(const Customer &customer);

// ---- The quotations page ----
bool isAccepted(const EstimateRecord &estimate);
// Not accepted and valid-until before now minus one day.
bool isExpired(const EstimateRecord &estimate, const QDateTime &now);
// "expired" for an expired quotation, else the lower-cased stored status.
QString statusKey(const EstimateRecord &estimate, const QDateTime &now);
bool passesFilter(const EstimateRecord &estimate, const QString &filterKey, const QDateTime &now);
bool passesSearch(const EstimateRecord &estimate, const QString &search);

struct Figures
{
    int accepted = 0;
    int expired = 0;
    int open = 0;
    double openValue = 0;
};
Figures figures(const QList<EstimateRecord> &estimates, const QDateTime &now);

// The lines the conversion would refuse: a missing product or short stock, as the review lists them.
QStringList conversionProblems(const QList<SaleItem> &lines, const QList<Product> &products);

} // namespace quote_rules
