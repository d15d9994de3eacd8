/*
 * Guards numbers on their way in: typedNumber() turns form text into a finite double, and
 * checkedNumber() holds a value to the limits of a NumberField, throwing ArgumentError rather than
 * adjusting it. The functions in fields build the limits for common kinds of number.
 */
#include "core/number_checks.h"

#include "core/errors.h"

#include <cmath>

namespace core {

namespace {

QString limit(double value) { return QString::number(value, 'g', 15); }

} // namespace

double checkedNumber(const NumberField &field, double value)
{
    // Only the lower limit can be exclusive: with a minimum of 0 and aboveMin set, 0 is refused
    // and 0.001 passes.
    const bool low = field.aboveMin ? value > field.min : value >= field.min;
    if (std::isfinite(value) && low && value <= field.max)
        return value;
    throw ArgumentError(QStringLiteral("%1 must be a number %2 %3 and at most %4")
                            .arg(field.name, field.aboveMin ? QStringLiteral("above") : QStringLiteral("of at least"),
                                 limit(field.min), limit(field.max)));
}

std::optional<double> checkedNumber(const NumberField &field, std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    return checkedNumber(field, *value);
}

double finiteNumber(const QString &name, double value)
{
    if (!std::isfinite(value))
        throw ArgumentError(QStringLiteral("%1 must be a finite number").arg(name));
    return value;
}

std::optional<double> typedNumber(const QString &text)
{
    QString cleaned = text;
    // "1,234.50" becomes "1234.50" and reads as 1234.5.
    cleaned.remove(QLatin1Char(','));
    cleaned = cleaned.trimmed();
    bool ok = false;
    // Qt also reads "inf" and "nan" as numbers, so ok alone does not prove the value finite.
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double typedNumberOr(const QString &text, double fallback)
{
    return typedNumber(text).value_or(fallback);
}

namespace fields {

NumberField money(const QString &name) { return {name, 0, maxMoney, false}; }
NumberField signedMoney(const QString &name) { return {name, -maxMoney, maxMoney, false}; }
NumberField exchangeRate(const QString &name) { return {name, 0, maxExchangeRate, true}; }
NumberField dayHours(const QString &name) { return {name, 0, 24, false}; }

} // namespace fields

} // namespace core
