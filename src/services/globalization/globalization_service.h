#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <SQLiteCpp/Database.h>

class DatabaseService;

// Countries, currencies, languages and the active business profile.
class GlobalizationService
{
public:
    explicit GlobalizationService(DatabaseService &database) : m_database(database) { }

    // Loads the runtime language packs and configures the money and date runtime from the active
    // business profile, its active currencies and the latest rates of its base currency.
    void configureRuntime();
    // Clears the pack registry, revalidates the stored packs' coverage and registers every stored
    // pack that is not built in, enabled and "ready"; a stored pack that does not read is skipped.
    void loadRuntimeLanguagePacks();
    // The Kurdish source texts against which a pack's coverage is measured.
    static const QSet<QString> &languagePackCanonicalKeys();
    // Recomputes translation_count, completeness, is_enabled and status of every stored pack and
    // unregisters the codes that are not ready; writes a row only when a value changed.
    void _revalidateLanguagePackCoverage(SQLite::Database &db);
    // Row 1 of global_business_profiles; throws StateError("Global business profile is missing.").
    QVariantMap activeProfile();
    // Stores the interface language; throws ArgumentError("Language pack is not ready.").
    void setUiLanguage(const QString &code, const QString &actor);

    // Walks global_pack_events by id: true when every row's previous_hash and event_hash agree
    // with the chain (also for an empty table).
    bool verifyAuditChain();

    // Records one dated rate (one unit of quote is worth rate units of base) and reconfigures the
    // money runtime so it is used at once (exchange_rate_store.cpp).
    void saveExchangeRate(const QString &actor, const QString &baseCurrency, const QString &quoteCurrency, double rate,
                          const QDateTime &effectiveAt, const QString &note, bool locked = false);

    DatabaseService &database() const { return m_database; }

private:
    DatabaseService &m_database;
};
