#pragma once

#include <QString>
#include <QStringList>

class SecureStore;

// Which workspace (industry system) is active, which one owns the unsuffixed database file, and
// which are installed. Kept in the operating system's secure store.
struct IndustrySystemRegistry
{
    QString activeCode;
    QString legacyCode;
    QStringList installedCodes; // no duplicates, first-seen order

    bool operator==(const IndustrySystemRegistry &) const = default;
};

class IndustrySystemRegistryService
{
public:
    static inline const QString activeKey = QStringLiteral("zelto_active_industry_system_v1");
    static inline const QString legacyKey = QStringLiteral("zelto_legacy_industry_system_v1");
    static inline const QString codesKey = QStringLiteral("zelto_industry_system_codes_v1");
    static inline const QString defaultCode = QStringLiteral("general_trade");

    // Over the process's secure store.
    static IndustrySystemRegistryService &instance();
    // Over a given store (tests).
    explicit IndustrySystemRegistryService(SecureStore *store = nullptr) : m_store(store) { }

    // Never fails: any error of the store or of the stored JSON gives the empty registry.
    IndustrySystemRegistry load() const;
    // Fills in the defaults and writes all three entries back; errors of the store pass on.
    IndustrySystemRegistry initializeLegacy(const QString &industryProfileCode) const;

    // The keys of this registry, which are not secret.
    static QSet<QString> keys();

private:
    SecureStore &store() const;
    SecureStore *m_store;
};
