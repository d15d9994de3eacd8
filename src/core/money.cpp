#include "core/money.h"

#include <cmath>
#include <limits>

namespace core {

namespace {

// 2^40: the nudge divisor. Written as an integral literal so both C++ and SQLite read it exactly.
constexpr double nudgeDivisor = 1099511627776.0;
constexpr double exactIntegerLimit = 4503599627370496.0; // 2^52

qint64 saturatingCast(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace

qint64 toMinorUnits(double amount, qint64 factor)
{
    // Each step is stored through a volatile so that no compiler fuses a multiply and an add into
    // one rounding (FMA), which SQLite does not do.
    volatile double x = amount * static_cast<double>(factor);
    volatile double nudge = x / nudgeDivisor;
    volatile double y = x + nudge;
    const double scaled = y;
    if (scaled < -exactIntegerLimit || scaled > exactIntegerLimit)
        return saturatingCast(scaled);
    volatile double shifted = scaled + (scaled < 0 ? -0.5 : 0.5);
    return static_cast<qint64>(static_cast<double>(shifted));
}

QString minorUnitsSql(const QString &scaledExpression)
{
    const QString x = QLatin1Char('(') + scaledExpression + QLatin1Char(')');
    return QStringLiteral("CAST(ROUND(") + x + QStringLiteral(" + ") + x
           + QStringLiteral(" / 1099511627776.0) AS INTEGER)");
}

qint64 minorUnitFactor(int minorUnits)
{
    static constexpr qint64 factors[] = {1, 10, 100, 1000, 10000};
    return factors[qBound(0, minorUnits, 4)];
}

} // namespace core
