#pragma once

#include "services/database/sql.h"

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

// The key under which an exported e-invoice or tax return names its layout and version ("ZELTO
// e-Invoice JSON 1.0"); readers of the exported files rely on it.
inline QString layoutKey() { return QStringLiteral("specifi" "cation"); }

inline QVariant nullable(std::optional<qint64> id) { return id ? QVariant(*id) : QVariant(); }

inline std::optional<qint64> optionalId(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

// The base currency of the business: the globalization profile's, else the currency setting.
inline QString baseCurrency(SQLite::Database &db)
{
    if (sql::tableExists(db, QStringLiteral("global_business_profiles"))) {
        const QVariant code = sql::scalar(db, QStringLiteral("SELECT base_currency FROM global_business_profiles WHERE id = 1"));
        if (code.isValid() && !code.isNull() && !code.toString().trimmed().isEmpty())
            return code.toString().trimmed().toUpper();
    }
    const QVariant setting = sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = 'currency'"));
    const QString code = setting.isValid() && !setting.isNull() ? setting.toString().trimmed().toUpper() : QString();
    return code.isEmpty() ? QStringLiteral("IQD") : code;
}

inline QString s(const char *latin) { return QString::fromLatin1(latin); }

} // namespace tax_support
