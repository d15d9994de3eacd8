// Fuzz target: language-pack reading, writing, registration and interpolated lookups, and the
// translation engine over the pack, with arbitrary bytes as the pack text.
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    ZeltoLanguagePackRegistry::clear();
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    try {
        const ZeltoLanguagePack pack = ZeltoLanguagePack::fromJson(text);
        ZeltoLanguagePackRegistry::registerPack(pack);
        for (const auto &[key, value] : pack.translations.rows()) {
            ZeltoLanguagePackRegistry::translateInterpolated(pack.code, key);
            ZeltoLanguagePackRegistry::translateInterpolated(pack.code, value + key);
        }
        ZeltoLanguagePack::fromJson(pack.toJsonText());
        ZeltoI18n::setLanguage(pack.code);
        for (const auto &[key, value] : pack.translations.rows())
            ZeltoI18n::translate(key + QLatin1Char(' ') + value);
    } catch (const core::Error &) {
        // Refused with a clear error.
    }
    // The raw input as an interface text, against the compiled Turkish pack and a built-in language.
    ZeltoLanguagePackRegistry::translateInterpolated(QStringLiteral("tr"), text);
    ZeltoI18n::translateFor(QStringLiteral("en"), text);
    return 0;
}
