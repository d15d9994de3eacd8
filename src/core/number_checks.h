#pragma once

#include <QString>

#include <optional>

namespace core {

// The limits of one number that comes from a form or an import before it is written: an amount, a
// rate, a quantity or hours. The name is the field as the message names it.
struct NumberField
{
    QString name;
    double min;
    double max;
    // The minimum itself is refused (a rate must be above 0).
    bool aboveMin = false;
};

// The value when it is finite and inside the field's limits; otherwise an ArgumentError that names
// the field: "Exchange rate must be a number above 0 and at most 1000000000".
double checkedNumber(const NumberField &field, double value);
// A value that is not given passes as not given.
std::optional<double> checkedNumber(const NumberField &field, std::optional<double> value);
// Only finiteness, for a number whose range the caller then clamps: NaN and infinities are refused.
double finiteNumber(const QString &name, double value);

// A number typed in a form field: every comma removed (they group thousands), trimmed, read with a
// dot as the decimal point. None when the text is empty, does not read as a number or is not finite.
std::optional<double> typedNumber(const QString &text);
// The typed number, or the fallback when there is none.
double typedNumberOr(const QString &text, double fallback = 0);

// The largest amount of money, in any currency, that a form or an import may carry.
constexpr double maxMoney = 1e15;
// The largest exchange rate to the base currency.
constexpr double maxExchangeRate = 1e9;

namespace fields {
// An amount of money of at least 0.
NumberField money(const QString &name);
// An amount of money that may be below 0 (a balance).
NumberField signedMoney(const QString &name);
// An exchange rate to the base currency: above 0.
NumberField exchangeRate(const QString &name = QStringLiteral("Exchange rate"));
// Hours worked in one day: 0 to 24.
NumberField dayHours(const QString &name);
} // namespace fields

} // namespace core
