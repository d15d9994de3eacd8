#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

struct AppModuleDefinition;

// A handbook text in the four built-in languages.
struct HandbookText
{
    QString ku;
    QString ar;
    QString fa;
    QString en;
    // The catalogue key the forms were read from (the Kurdish text, or it with its sense in
    // brackets); empty for texts that come with their forms.
    QString key = {};

    // ar, fa and en their own field; tr the translation engine's Turkish rendering of the key (else
    // the Kurdish text), exactly as returned; every other code the Kurdish text.
    QString text(const QString &language) const;
};

// One of four literals for a language, as HandbookText::text, except that a blank Turkish
// rendering falls back to the English literal.
QString handbookPick(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                     const QString &language);
QString handbookPick(const HandbookText &text, const QString &language);

// One module of the handbook. Its 1-based position in the catalogue is its number.
struct HandbookEntry
{
    char16_t icon = 0;
    std::uint32_t color = 0; // ARGB
    HandbookText category;
    HandbookText title;
    HandbookText summary;
    HandbookText usage;
    HandbookText connections;
};

namespace handbook {

// The catalogue: the written entries, then one entry per visible registry module that they do
// not cover, in registry order. Built on first use and kept for the process.
const QList<HandbookEntry> &modules();

// The registry keys of the modules the written entries describe, in entry order.
const QStringList &coveredKeys();
// The entries made from the definitions that are neither retired nor covered, in their order.
QList<HandbookEntry> registrySupplements(const QList<AppModuleDefinition> &definitions);
HandbookEntry definitionToEntry(const AppModuleDefinition &definition);

// The recommended way of working and the checks after saving, by the entry's English category.
const HandbookText &categoryGuide(const HandbookEntry &entry);
const HandbookText &categoryVerify(const HandbookEntry &entry);

struct WorkflowStep
{
    char16_t icon = 0;
    std::uint32_t color = 0;
    HandbookText title;
    HandbookText body;
};
QList<WorkflowStep> workflow();

struct BookChapter
{
    int number = 0;
    char16_t icon = 0;
    HandbookText title;
    QList<HandbookText> paragraphs;
};
QList<BookChapter> bookChapters();

// A fixed text of the screen by its English wording, chosen for the language with handbookPick.
// An unknown wording is returned as it stands.
QString phrase(const char *english, const QString &language);

// The font family, size factor and direction of a handbook language.
QString fontFamily(const QString &language);
double sizeFactor(const QString &language);

// Tone colours indexed like AppModuleTone.
std::uint32_t toneColor(int tone);

} // namespace handbook
