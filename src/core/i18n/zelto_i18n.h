#pragma once

#include <QString>
#include <QStringList>

// The translation engine: every interface text is written in Kurdish in the code and passes
// through ZeltoI18n::translate when it is drawn. Static only; process-wide state (the active
// language, a result cache of at most 8192 entries, views and reverse maps over the built-in
// catalogues), used on the interface thread only.
class ZeltoI18n
{
public:
    ZeltoI18n() = delete;

    // Trimmed, lower-cased, cut at the first "-" or "_"; a code that is not available becomes "ku".
    static QString normalizeLanguage(const QString &code);
    static bool isLanguageAvailable(const QString &code);
    // ku, ar, fa, en, then the registered pack codes in ascending order.
    static QStringList availableLanguages();

    // Makes the normalised code active; a change of language empties the result cache.
    static void setLanguage(const QString &code);
    static QString language();
    static QString activeLanguage() { return language(); }

    // The text in the active language.
    static QString translate(const QString &text);
    // The same text as translate() gives, found without the result cache and not kept in it: for
    // callers that keep their results themselves (a document's table cells, each distinct one
    // translated once), whose texts are mostly numbers and names seen once.
    static QString translateUnstored(const QString &text);
    // Builds the maps that read a text of any language back to its key, which the first text
    // found in no table of the language asks for (a few milliseconds: the program builds them
    // while it waits for its file).
    static void prepareReverseLookups();
    // The text in the given language; the active language is unchanged afterwards.
    static QString translateFor(const QString &language, const QString &text);
    static QString translateTo(const QString &text, const QString &language)
    {
        return translateFor(language, text);
    }
    // One of the per-language literals; `languageCode` defaults to the active language.
    static QString pick(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                        const QString &tr = {}, const QString &languageCode = {});
    // A count and the word it counts in the active language: `many` and `one` are catalogue keys
    // of the word's forms; exactly one takes `one` (a language without a singular after numbers
    // gives both keys the same form).
    static QString counted(qint64 count, const QString &many, const QString &one);
    // The literal of the code, trimmed and lower-cased: "ar", "fa", "en", "tr"; Kurdish for any
    // other code. No translation and no pack lookup.
    static QString literalFor(const QString &languageCode, const QString &ku, const QString &ar, const QString &fa,
                              const QString &en, const QString &tr);

    // Right to left for ku, ar and fa, for packs whose direction is "rtl", and for codes that are
    // not available (they count as Kurdish).
    static bool isRtlLanguage(const QString &code);
    // The active language when the code is empty.
    static bool isRtl(const QString &code = {});
    static bool isLeftToRight() { return !isRtl(); }
    static bool isEnglish() { return language() == QLatin1String("en"); }

    // The name of a language in `inLanguage` (the active language when empty).
    static QString languageName(const QString &code, const QString &inLanguage = {});
    static QString languageDirectionLabel(const QString &code, const QString &inLanguage = {});
    // The caption of a document-language choice, worded in the active language.
    static QString documentLanguageTitle(const QString &code);

    // Arabic-Indic and Persian digits as ASCII digits.
    static QString preserveAsciiDigits(const QString &text);
    // Whether the text holds a character of U+0600..U+06FF.
    static bool containsArabicScript(const QString &text);
    // Capitals as the interface language writes them: Turkish keeps the dot of i (İ).
    static QString upper(const QString &text);

    // Size of the result cache (tests and diagnostics).
    static qsizetype cacheSize();
    static constexpr qsizetype kCacheLimit = 8192;
};

// Shorthand used by screens.
inline QString tr_(const QString &kurdish)
{
    return ZeltoI18n::translate(kurdish);
}

// Marks a Kurdish interface text that is stored first and translated later, so that the
// catalogue check sees it. It is the text itself.
#define ZELTO_I18N(text) QStringLiteral(text)
