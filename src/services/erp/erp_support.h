#pragma once

#include "core/number_checks.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>

// Small shared pieces of the ERP service files.
namespace erp {

// Stock and lot arithmetic tolerance.
constexpr double quantityTolerance = 0.0001;
// Amount equality in bank matching and finalising.
constexpr double amountTolerance = 0.01;

// The active company and branch as columns c and b (1 when the settings are absent).
inline constexpr const char *activeScopeColumns
    = "CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_company_id'), '1') AS INTEGER) AS c, "
      "CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_branch_id'), '1') AS INTEGER) AS b";

// A number column of a row, 0 for a missing or null value.
inline double num(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isNull() ? 0.0 : value.toDouble();
}
inline qint64 id(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isNull() ? 0 : value.toLongLong();
}
inline QString text(const QVariantMap &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

inline double clampValue(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// Subtotal less the discount (limited to 0..subtotal), plus tax at the rate limited to 0..100.
struct DocumentAmounts
{
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
};
inline DocumentAmounts documentAmounts(double subtotal, double discount, double taxRate)
{
    DocumentAmounts amounts;
    amounts.subtotal = subtotal;
    amounts.discount = clampValue(discount, 0, std::max(subtotal, 0.0));
    const double taxable = std::max(subtotal - amounts.discount, 0.0);
    amounts.tax = taxable * clampValue(taxRate, 0, 100) / 100;
    amounts.total = taxable + amounts.tax;
    return amounts;
}

// The figures of an order as typed, before anything is written: a finite exchange rate within its
// range; a discount and a tax rate that are numbers (documentAmounts then limits them); lines whose
// quantity, unit factor and price are finite and within range.
inline void checkOrderFigures(double discount, double exchangeRate, double taxRate)
{
    core::checkedNumber(core::fields::exchangeRate(), exchangeRate);
    core::finiteNumber(QStringLiteral("Discount"), discount);
    core::finiteNumber(QStringLiteral("Tax rate"), taxRate);
}
inline void checkLineFigures(double quantity, double unitFactor, double price, const QString &priceName)
{
    core::checkedNumber({QStringLiteral("Quantity"), 0, core::maxMoney, true}, quantity);
    core::checkedNumber({QStringLiteral("Unit factor"), 0, core::maxMoney, true}, unitFactor);
    core::checkedNumber(core::fields::money(priceName), price);
}

// The document's tax rate in percent back from its stored amounts.
inline double storedTaxRate(double subtotal, double discount, double tax)
{
    const double taxable = std::max(subtotal - discount, 0.0);
    return taxable > 0.000001 ? tax / taxable * 100 : 0.0;
}

} // namespace erp
