#include "services/database/records_support.h"

#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/number_text.h"

#include <algorithm>

namespace store {

QString baseCurrency()
{
    return format::normalizeCurrency(GlobalMoneyRuntime::baseCurrency());
}

QString normalizedCurrency(const QString &code)
{
    return format::normalizeCurrency(code);
}

double real(const QVariantMap &row, const char *column, double fallback)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!value.isValid() || value.isNull())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : fallback;
}

qint64 integer(const QVariantMap &row, const char *column, qint64 fallback)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!value.isValid() || value.isNull())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? static_cast<qint64>(std::trunc(number)) : fallback;
}

QString text(const QVariantMap &row, const char *column, const QString &fallback)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!value.isValid() || value.isNull())
        return fallback;
    return value.toString();
}

QVariant nullableId(const std::optional<qint64> &id)
{
    return id ? QVariant::fromValue<qint64>(*id) : QVariant();
}

QString numberText(double value)
{
    return core::shortestNumberText(value);
}

IdRange idRange(SQLite::Database &db, const QString &table, int count, qint64 smallest)
{
    // One end per query: SQLite finds a lone MIN or MAX at the end of the index, but scans the whole
    // table for the two together.
    const QVariant low = sql::scalar(db, QStringLiteral("SELECT MIN(id) FROM ") + table);
    if (low.isNull())
        return {};
    const QVariant high = sql::scalar(db, QStringLiteral("SELECT MAX(id) FROM ") + table);
    IdRange range{low.toLongLong(), high.toLongLong()};
    range.slices = int(std::clamp<qint64>((range.high - range.low + 1) / std::max<qint64>(smallest, 1), 1,
                                          std::max(count, 1)));
    return range;
}

} // namespace store
