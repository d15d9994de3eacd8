#pragma once

#include <QString>

// The translation engine: every interface text is written in Kurdish and passes through
// ZeltoI18n::translate when it is drawn. Process-wide state, used on the interface thread only.
class ZeltoI18n
{
public:
    // Trimmed, lower-cased, cut at the first "-" or "_"; unknown codes become "ku".
    static QString normalizeLanguage(const QString &code);
    static void setLanguage(const QString &code);
    static QString language();
    // The Kurdish text in the active language.
    static QString translate(const QString &kurdish);
    // The Kurdish text in the given language.
    static QString translateTo(const QString &kurdish, const QString &language);
    // One of the per-language literals for the active language.
    static QString pick(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                        const QString &tr = {});
    // Right to left for ku, ar and fa (and packs that say so); the active language when empty.
    static bool isRtl(const QString &language = {});
};

// Shorthand used by screens.
inline QString tr_(const QString &kurdish)
{
    return ZeltoI18n::translate(kurdish);
}
