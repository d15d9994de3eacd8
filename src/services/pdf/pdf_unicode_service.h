#pragma once

#include <QHash>
#include <QString>

// Turns any text the program holds into plain logical-order Unicode for the PDF writer, which
// shapes and orders it itself: repairs UTF-8 read as Latin-1, normalises line ends and blanks,
// drops invisible controls, maps Arabic presentation forms, digits and dashes to their plain forms.
class PdfUnicodeService
{
public:
    PdfUnicodeService() = delete;

    static QString prepare(const QString &text);
    // prepare(), then the Kurdish letter forms (keheh, Farsi yeh) for Kurdish codes.
    static QString prepareLocalized(const QString &text, const QString &languageCode);
    // True when the prepared text holds an Arabic-script character.
    static bool isRtl(const QString &text);
    static Qt::LayoutDirection directionFor(const QString &text);

    // Exposed for the tests of the repair and language rules.
    static QString _repairMojibake(const QString &text);
    static QString _normalizeLanguageCode(const QString &code);

    // True when the already prepared text holds an Arabic-script character.
    static bool containsRtlScript(const QString &prepared);
    // isRtl() of a text prepare() or prepareLocalized() returned, without preparing it again.
    static bool isRtlPrepared(const QString &prepared);

private:
    static const QHash<char32_t, QString> &_presentationToBase();
};
