#pragma once

#include "core/json_text.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <SQLiteCpp/Database.h>

#include <optional>

class DatabaseService;
class ZeltoLanguagePack;

// The single business profile (row 1 of global_business_profiles) as an immutable value.
struct GlobalBusinessProfile
{
    QString countryCode;
    QString uiLanguage;
    QString localeTag;
    QString baseCurrency;
    QString reportingCurrency;
    QStringList allowedCurrencies; // normalised, de-duplicated, base currency always included
    QString timeZone;
    QString datePattern;
    QString timePattern;
    QString numberLocale;
    QString decimalSeparator;
    QString groupingSeparator;
    int fiscalYearStartMonth = 1;
    QString taxJurisdictionCode;
    QString complianceAdapterCode;
    QString eInvoiceMode;

    static GlobalBusinessProfile fromRow(const QVariantMap &row);
};

// Countries, currencies, languages, compliance adapters, dated rates and FX revaluation.
class GlobalizationService
{
public:
    explicit GlobalizationService(DatabaseService &database) : m_database(database) { }

    // ---- profile and money runtime (globalization_service.cpp)
    // Row 1 of global_business_profiles; throws StateError("Global business profile is missing.").
    GlobalBusinessProfile activeProfile();
    QVariantMap activeProfileRow();
    // Active rows of the currency registry by code.
    QList<QVariantMap> currencies();
    // The base currency at 1.0 and each quote currency at its newest valid rate at asOf (default now).
    QList<std::pair<QString, double>> latestRatesForBase(const QString &baseCurrency,
                                                     std::optional<QDateTime> asOf = std::nullopt);
    double latestRate(const QString &baseCurrency, const QString &quoteCurrency,
                      std::optional<QDateTime> asOf = std::nullopt);
    // Reloads the runtime language packs and configures the money and date runtime from the profile.
    void configureRuntime();

    // ---- language packs and the event chain (language_packs.cpp)
    void loadRuntimeLanguagePacks();
    static const QSet<QString> &languagePackCanonicalKeys();
    void _revalidateLanguagePackCoverage(SQLite::Database &db);
    // Every pack row, built-in rows first, then by code (after measuring coverage again).
    QList<QVariantMap> languagePacks();
    // Validates and stores a pack that is not built in; registers it at once when it is ready.
    ZeltoLanguagePack installLanguagePack(const QString &json, const QString &actor);
    // The complete Turkish pack in pack format, indented by two spaces.
    static QString turkishTemplateJson();
    // Stores the interface language; throws ArgumentError("Language pack is not ready.").
    void setUiLanguage(const QString &code, const QString &actor);
    // Appends one hash-linked event inside the caller's transaction.
    static void _appendAudit(SQLite::Database &db, const QString &actor, const QString &entityKey,
                             const QString &entityType, const QString &eventType, const core::JsonValue &payload);
    // True when every row's previous_hash and event_hash agree with the chain (also for an empty table).
    bool verifyAuditChain();
    QList<QVariantMap> packEvents(int limit = 100);

    // ---- countries, activation, adapters (country_profiles.cpp)
    struct Activation
    {
        QString actor;
        QStringList allowedCurrencies;
        QString baseCurrency;
        QString countryCode;
        int fiscalYearStartMonth = 1;
        QString languageCode;
        QString reportingCurrency;
    };
    void activateProfile(const Activation &activation);
    QList<QVariantMap> countries();
    QList<QVariantMap> documentProfiles();
    bool hasFinancialData();
    void _ensureTaxJurisdiction(SQLite::Database &db, const QVariantMap &pack);

    struct CountryPack
    {
        QString actor;
        QString countryCode;
        QString defaultCurrency;
        QString iso3;
        QString localeTag;
        QVariantMap names; // ku, ar, fa, en
        QString phonePrefix;
        QString timeZone;
    };
    void saveCustomCountryPack(const CountryPack &pack);
    static QString localizedCountryName(const QVariantMap &row, const QString &language);

    QList<QVariantMap> adapters();
    struct AdapterConfiguration
    {
        QString actor;
        QString adapterCode;
        QString certificationStatus;
        QString credentialReference;
        QString endpoint;
        QString mode;
        QString validationProfile;
    };
    void configureComplianceAdapter(const AdapterConfiguration &configuration);

    // ---- rates and revaluation (exchange_rate_store.cpp)
    // Records one dated rate (one unit of quote is worth rate units of base) and reconfigures the
    // money runtime so it is used at once.
    void saveExchangeRate(const QString &actor, const QString &baseCurrency, const QString &quoteCurrency, double rate,
                          const QDateTime &effectiveAt, const QString &note, bool locked = false);
    QList<QVariantMap> exchangeRates();
    QList<QVariantMap> revaluationRuns();
    QList<QVariantMap> revaluationLines(qint64 runId);
    qint64 createRevaluationPreview(const QString &actor, const QDateTime &asOf);
    void postRevaluation(qint64 runId, const QString &actor);
    static QString _dateOnly(const QDateTime &moment);

    DatabaseService &database() const { return m_database; }

private:
    SQLite::Database &_db();
    DatabaseService &m_database;
};
