#pragma once

#include <QString>
#include <QtGlobal>

namespace core {

// Minor units: the one rounding rule that the program and its SQL triggers share.
//
// An amount is scaled by its currency factor (10 to the power of its minor units) and rounded half
// away from zero. The scaled value is first nudged away from zero by 2^-40 of itself, so that a
// decimal half such as 1.005 × 100, which binary floating point holds as 100.4999…, still rounds
// up as the amount was typed; genuine values below the half by more than that sliver are not
// affected. Both sides perform the same IEEE operations in the same order, so they agree bit for bit:
//
//   x = amount * factor
//   y = x + x / 2^40
//   n = trunc(y + (y < 0 ? -0.5 : 0.5))        (SQLite's ROUND(y) with no digits)
//
// Values beyond ±2^52 are integral already and are only converted (saturating at the qint64 range,
// as SQLite's CAST does).
qint64 toMinorUnits(double amount, qint64 factor);

// The SQL expression of the same rule for an SQL expression giving the scaled value x
// (amount * factor). The expression is spliced in twice, so it must be free of side effects.
QString minorUnitsSql(const QString &scaledExpression);

// 10 to the power of minor units clamped to 0..4.
qint64 minorUnitFactor(int minorUnits);

// An amount still owed counts only above 0.01; the sliver absorbs binary remainders such as
// 100 - 99.99 = 0.0100000000000051.
inline constexpr double owingTolerance = 0.01;
constexpr bool isOwing(double amount)
{
    return amount > owingTolerance + 1e-9;
}

} // namespace core
