#pragma once

#include "core/i18n/zelto_catalogs.h"
#include "core/json_text.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One interface language delivered as JSON (format "zelto_language_pack"). Immutable.
class ZeltoLanguagePack
{
public:
    QString code;
    QString localeTag;
    QString direction;
    int version = 1;
    // Language code (lower-case) to the name of this language in that language; holds "en".
    ZeltoTextTable names;
    // Source text to translated text; no blank key or value.
    ZeltoTextTable translations;
    QString countryCode;
    QString defaultCurrency;
    QString reportingCurrency = QStringLiteral("USD");
    QStringList allowedCurrencies;

    // Reads a pack; throws FormatError with the reason. Pack files are outside input: texts larger
    // than the limits below are refused.
    // The outcome of each distinct text is kept, so a stored pack read on every reload is checked
    // once per process.
    static ZeltoLanguagePack fromJson(const QString &jsonText);
    // The ordered document of the pack, ready for encoding.
    core::JsonValue toJson() const;
    QString toJsonText() const { return toJson().toIndentedText(); }

    bool isRtl() const { return direction == QLatin1String("rtl"); }

private:
    static ZeltoLanguagePack readJson(const QString &jsonText);

public:

    static constexpr qsizetype kMaxJsonLength = 16 * 1024 * 1024;
    static constexpr qsizetype kMaxTextLength = 16 * 1024;
};

// The process-wide registry of the language packs in force. The compiled Turkish pack is always
// among them and cannot be replaced or removed. Packs are registered and removed on the interface
// thread; lookups run on any thread.
class ZeltoLanguagePackRegistry
{
public:
    // Adds the pack or replaces the one of its code; ignored for a compiled pack's code.
    static void registerPack(const ZeltoLanguagePack &pack);
    static void unregister(const QString &code);
    // Keeps the compiled packs only and empties every cache.
    static void clear();

    // The pack in force, held by the caller for as long as it keeps the pointer.
    static std::shared_ptr<const ZeltoLanguagePack> find(const QString &code);
    // The same, valid until the pack is next registered, removed or cleared: for the interface
    // thread, which alone changes the registry.
    static const ZeltoLanguagePack *pack(const QString &code);
    static bool contains(const QString &code);
    // Codes in force, ascending ("tr" always among them).
    static QStringList codes();
    static bool isRtl(const QString &code);
    // The pack's translation map; an empty table when there is no pack.
    static ZeltoTextTable translations(const QString &code);
    // The translation of exactly that text when present and not blank (untrimmed).
    static std::optional<QString> translate(const QString &code, const QString &source);
    // The translation of a text that fills one of the pack's entries with placeholders.
    static std::optional<QString> translateInterpolated(const QString &code, const QString &text);

    // The compiled Turkish pack.
    static const ZeltoLanguagePack &compiledTurkish();
    // Trimmed, lower-cased, cut at the first "-" or "_".
    static QString normalizeCode(const QString &code);

    // Interpolation works on texts up to this length; entries with more placeholders than this
    // serve exact lookups only. Both bound the matching work of a hostile pack.
    static constexpr qsizetype kMaxInterpolatedTextLength = 4096;
    static constexpr qsizetype kMaxPlaceholders = 16;
    static constexpr qsizetype kResultCacheLimit = 4096;

    // Counts every change of the registry, so that derived data can tell when to rebuild.
    static quint64 generation();

    // Sizes of the two result caches of the calling thread (tests).
    static qsizetype resolvedCacheSize();
    static qsizetype missingCacheSize();
};
