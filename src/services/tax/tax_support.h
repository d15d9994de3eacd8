#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Small readers shared by the files of the tax service.
namespace tax_support {

inline QString text(const QVariantMap &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    return value.isNull() ? QString() : value.toString();
}

inline QVariant nullable(std::optional<qint64> id) { return id ? QVariant(*id) : QVariant(); }

inline std::optional<qint64> optionalId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

inline QString s(const char *latin) { return QString::fromLatin1(latin); }

} // namespace tax_support
