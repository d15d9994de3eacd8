#include "services/globalization/globalization_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <cmath>

namespace {

// Older files hold the rate table without the columns a recorded rate carries.
void ensureRateColumns(SQLite::Database &db)
{
    QStringList columns;
    for (const QVariantMap &row : sql::select(db, QStringLiteral("PRAGMA table_info(global_exchange_rates)")))
        columns << row.value(QStringLiteral("name")).toString();
    const std::pair<const char *, const char *> wanted[] = {
        {"provider_reference", "TEXT NOT NULL DEFAULT ''"},
        {"note", "TEXT NOT NULL DEFAULT ''"},
        {"is_locked", "INTEGER NOT NULL DEFAULT 0"},
        {"created_by", "TEXT NOT NULL DEFAULT ''"},
    };
    for (const auto &[name, definition] : wanted) {
        if (!columns.contains(QLatin1String(name)))
            sql::exec(db, QStringLiteral("ALTER TABLE global_exchange_rates ADD COLUMN %1 %2")
                              .arg(QLatin1String(name), QLatin1String(definition)));
    }
}

QString utcIso(const QDateTime &moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

} // namespace

void GlobalizationService::saveExchangeRate(const QString &actor, const QString &baseCurrency, const QString &quoteCurrency,
                                            double rate, const QDateTime &effectiveAt, const QString &note, bool locked)
{
    const QString base = format::normalizeCurrency(baseCurrency);
    const QString quote = format::normalizeCurrency(quoteCurrency);
    if (base == quote)
        throw core::ArgumentError(QStringLiteral("Base and quote currencies must differ."));
    if (!std::isfinite(rate) || rate <= 0)
        throw core::ArgumentError(QStringLiteral("Exchange rate must be positive."));
    SQLite::Database &db = m_database.database();
    const qint64 active = sql::scalar(db,
                                      QStringLiteral("SELECT COUNT(*) FROM global_currency_registry "
                                                     "WHERE is_active = 1 AND code IN (?, ?)"),
                                      {base, quote})
                              .toLongLong();
    if (active < 2)
        throw core::ArgumentError(QStringLiteral("Both currencies must be active."));
    ensureRateColumns(db);
    sql::transaction(db, [&] {
        sql::exec(db,
                  QStringLiteral("INSERT INTO global_exchange_rates(base_currency, quote_currency, rate, effective_at, "
                                 "valid_until, source, provider_reference, note, is_locked, created_by, created_at) "
                                 "VALUES (?, ?, ?, ?, '', 'manual', '', ?, ?, ?, ?)"),
                  {base, quote, rate, utcIso(effectiveAt), note.trimmed(), locked ? 1 : 0, actor.trimmed(),
                   utcIso(core::Clock::now())});
    });
    configureRuntime();
}
