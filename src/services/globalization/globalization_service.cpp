#include "services/globalization/globalization_service.h"

#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

void GlobalizationService::configureRuntime()
{
    loadRuntimeLanguagePacks();
    activeProfile();
}

void GlobalizationService::loadRuntimeLanguagePacks() { }

QVariantMap GlobalizationService::activeProfile()
{
    const QVariantMap row = sql::selectOne(m_database.database(),
                                           QStringLiteral("SELECT * FROM global_business_profiles WHERE id = 1"));
    if (row.isEmpty())
        throw StateError(QStringLiteral("Global business profile is missing."));
    return row;
}

void GlobalizationService::setUiLanguage(const QString &code, const QString &actor)
{
    (void)actor;
    const QString normalized = code.trimmed().toLower();
    SQLite::Database &db = m_database.database();
    const QVariantMap pack = sql::selectOne(
        db, QStringLiteral("SELECT is_builtin, is_enabled, status FROM global_language_packs WHERE code = ?"),
        {normalized});
    const bool ready = !pack.isEmpty()
        && (pack.value(QStringLiteral("is_builtin")).toInt() == 1
            || (pack.value(QStringLiteral("is_enabled")).toInt() == 1
                && pack.value(QStringLiteral("status")).toString() == QLatin1String("ready")));
    if (!ready)
        throw ArgumentError(QStringLiteral("Language pack is not ready."));
    sql::transaction(db, [&] {
        sql::exec(db, QStringLiteral("UPDATE global_business_profiles SET ui_language = ?, updated_at = "
                                     "STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = 1"),
                  {normalized});
        DatabaseService::_writeSetting(db, QStringLiteral("app_language"), normalized);
    });
    loadRuntimeLanguagePacks();
}
