#pragma once

#include <QString>
#include <QVariantMap>

class DatabaseService;

// Countries, currencies, languages and the active business profile.
class GlobalizationService
{
public:
    explicit GlobalizationService(DatabaseService &database) : m_database(database) { }

    // Loads the runtime language packs and configures the money and date runtime from the active
    // business profile.
    void configureRuntime();
    void loadRuntimeLanguagePacks();
    // Row 1 of global_business_profiles; throws StateError("Global business profile is missing.").
    QVariantMap activeProfile();
    // Stores the interface language; throws ArgumentError("Language pack is not ready.").
    void setUiLanguage(const QString &code, const QString &actor);

    DatabaseService &database() const { return m_database; }

private:
    DatabaseService &m_database;
};
