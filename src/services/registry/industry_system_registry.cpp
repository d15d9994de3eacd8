/*
 * Reads and writes three secure-store entries that record the active, legacy and installed
 * workspace codes. Codes read from the store pass through the profile lookup, so callers get the
 * code of the profile found, not the raw text. Nothing is cached: each load reads the store again,
 * and initialization builds on a load before writing.
 */
#include "services/registry/industry_system_registry.h"

#include "core/json_text.h"
#include "core/registry/industry_profiles.h"
#include "platform/secure_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

QString profileCode(const QString &code)
{
    return IndustryProfiles::byCode(code).code;
}

QString storedCode(SecureStore &store, const QString &key)
{
    // A missing entry stays empty instead of going through the lookup, which lets initializeLegacy
    // tell it from a stored choice.
    const QString value = store.read(key).value_or(QString());
    return value.isEmpty() ? QString() : profileCode(value);
}

void appendOnce(QStringList &list, const QString &code)
{
    if (!list.contains(code))
        list.append(code);
}

} // namespace

IndustrySystemRegistryService &IndustrySystemRegistryService::instance()
{
    static IndustrySystemRegistryService service;
    return service;
}

SecureStore &IndustrySystemRegistryService::store() const
{
    // An injected store is only borrowed, so it must outlive this service.
    return m_store ? *m_store : SecureStore::instance();
}

QSet<QString> IndustrySystemRegistryService::keys()
{
    return {activeKey, legacyKey, codesKey};
}

IndustrySystemRegistry IndustrySystemRegistryService::load() const
{
    try {
        IndustrySystemRegistry registry;
        registry.activeCode = storedCode(store(), activeKey);
        registry.legacyCode = storedCode(store(), legacyKey);
        const QString codes = store().read(codesKey).value_or(QStringLiteral("[]"));
        // Any JSON value is read; only a list holds installed codes (a single value gives none and
        // leaves the active and legacy codes as they are).
        const core::JsonValue document = core::JsonValue::parse(codes);
        if (document.isArray()) {
            // Duplicates are checked after the lookup, so two stored codes that resolve to one
            // profile leave one entry.
            for (const core::JsonValue &item : document.items())
                appendOnce(registry.installedCodes, profileCode(item.toVariant().toString()));
        }
        return registry;
    } catch (...) {
        // Codes already read are dropped too, so a half-filled registry never gets out.
        return {};
    }
}

IndustrySystemRegistry IndustrySystemRegistryService::initializeLegacy(const QString &industryProfileCode) const
{
    const IndustrySystemRegistry loaded = load();
    IndustrySystemRegistry registry;
    // A stored legacy code wins over the argument, so later calls with another profile don't
    // change it.
    registry.legacyCode = loaded.legacyCode.isEmpty() ? profileCode(industryProfileCode) : loaded.legacyCode;
    registry.activeCode = loaded.activeCode.isEmpty() ? defaultCode : loaded.activeCode;
    registry.installedCodes = loaded.installedCodes;
    // With nothing stored, the list becomes just general_trade, as the active code is then the
    // same and is not added twice.
    appendOnce(registry.installedCodes, defaultCode);
    appendOnce(registry.installedCodes, registry.activeCode);

    store().write(legacyKey, registry.legacyCode);
    store().write(activeKey, registry.activeCode);
    store().write(codesKey, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(registry.installedCodes))
                                                  .toJson(QJsonDocument::Compact)));
    return registry;
}
