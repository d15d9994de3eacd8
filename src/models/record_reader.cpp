#include "models/record_reader.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/number_text.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace records {

namespace {

bool isIntegerType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isRealType(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool isNumber(const QVariant &value)
{
    return isIntegerType(value) || isRealType(value);
}

[[noreturn]] void typeError(const char *column, const char *expected, const QVariant &value)
{
    throw FormatError(QStringLiteral("Column %1 holds %2 where %3 is expected")
                          .arg(QString::fromLatin1(column), QString::fromLatin1(value.typeName()),
                              QString::fromLatin1(expected)));
}

qint64 truncated(const QVariant &value)
{
    if (isIntegerType(value))
        return value.toLongLong();
    return static_cast<qint64>(std::trunc(value.toDouble()));
}

} // namespace

bool isAbsent(const QVariantMap &row, const char *column)
{
    const auto it = row.constFind(QString::fromLatin1(column));
    return it == row.constEnd() || !it->isValid() || it->isNull();
}

OptionalId id(const QVariantMap &row, const char *column)
{
    if (isAbsent(row, column))
        return std::nullopt;
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!isIntegerType(value))
        typeError(column, "an integer id", value);
    return value.toLongLong();
}

OptionalId idAnyNumber(const QVariantMap &row, const char *column)
{
    if (isAbsent(row, column))
        return std::nullopt;
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!isNumber(value))
        typeError(column, "a number", value);
    return truncated(value);
}

qint64 integer(const QVariantMap &row, const char *column, qint64 fallback)
{
    const OptionalId value = optionalInteger(row, column);
    return value ? *value : fallback;
}

OptionalId optionalInteger(const QVariantMap &row, const char *column)
{
    return idAnyNumber(row, column);
}

double real(const QVariantMap &row, const char *column, double fallback)
{
    if (isAbsent(row, column))
        return fallback;
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!isNumber(value))
        typeError(column, "a number", value);
    return value.toDouble();
}

QString variantText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isIntegerType(value))
        return QString::number(value.toLongLong());
    if (isRealType(value))
        return core::shortestNumberText(value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QString text(const QVariantMap &row, const char *column, const QString &fallback)
{
    if (isAbsent(row, column))
        return fallback;
    return variantText(row.value(QString::fromLatin1(column)));
}

bool flag(const QVariantMap &row, const char *column, int fallback)
{
    if (isAbsent(row, column))
        return fallback == 1;
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!isNumber(value))
        typeError(column, "a number", value);
    return value.toDouble() == 1.0;
}

std::optional<QDateTime> parseIsoDateTime(const QString &input)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch match = pattern.match(input.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(
        match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    int milliseconds = 0;
    if (const QString fraction = match.captured(7); !fraction.isEmpty())
        milliseconds = (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
        match.captured(6).toInt(), milliseconds);
    if (!time.isValid())
        return std::nullopt;
    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return QDateTime(day, time);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return QDateTime(day, time, Qt::UTC);
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int offset
        = digits.left(2).toInt() * 3600 + (digits.size() > 2 ? digits.mid(2, 2).toInt() * 60 : 0);
    return QDateTime(day, time, QTimeZone(sign * offset));
}

QDateTime date(const QVariantMap &row, const char *column, const QDateTime &fallback)
{
    if (const OptionalDate parsed = optionalDate(row, column))
        return *parsed;
    return fallback.isValid() ? fallback : core::Clock::now();
}

OptionalDate optionalDate(const QVariantMap &row, const char *column)
{
    if (isAbsent(row, column))
        return std::nullopt;
    return parseIsoDateTime(variantText(row.value(QString::fromLatin1(column))));
}

QVariant idValue(const OptionalId &value)
{
    return value ? QVariant::fromValue<qint64>(*value) : QVariant();
}

QVariant dateValue(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    return value.timeSpec() == Qt::LocalTime ? core::isoLocal(value) : core::isoUtc(value);
}

QVariant dateValue(const OptionalDate &value)
{
    return value ? dateValue(*value) : QVariant();
}

} // namespace records
