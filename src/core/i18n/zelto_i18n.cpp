/*
 * Translates interface text by exact lookup first, then through reverse maps that lead from a
 * known form back to its key, and last by replacing known phrases inside the sentence. translate()
 * is the main way in: it tries the Turkish shortcuts, then this thread's cache, then
 * translateUncached(), which sends the built-in languages to translateBuiltIn() and the rest to
 * translatePack(). Both of those can call translate() again, with a mended text or with English as
 * the language, so look-ups nest on one thread. The language is the process-wide active one unless
 * a LanguageSwitch has laid another over it on this thread.
 */
#include "core/i18n/zelto_i18n.h"

#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_language_pack.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

using namespace ZeltoCatalogs;

namespace {

const QString kKu = QStringLiteral("ku");
const QString kAr = QStringLiteral("ar");
const QString kFa = QStringLiteral("fa");
const QString kEn = QStringLiteral("en");
const QString kTr = QStringLiteral("tr");

// Turkish is not among these: it has a core table of its own but otherwise takes the pack path.
bool isBuiltIn(const QString &code)
{
    return code == kKu || code == kAr || code == kFa || code == kEn;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Phrase material of dynamic translation: the keys of at least two characters, longest first,
// with an index from the first two characters of a key to the ranks of the keys that start so.
struct PhraseMaterial
{
    // The position in this list is a phrase's rank; a lower rank is tried earlier.
    QList<std::pair<QString, QString>> phrases;
    // The ranks under one prefix are ascending, because they are added in rank order.
    QHash<quint32, QList<qsizetype>> byPrefix;

    // Packs two UTF-16 units into one number, the first in the high half: "ab" gives 0x00610062.
    // The caller must make sure that i + 1 is still inside the text.
    static quint32 prefixAt(const QString &text, qsizetype i)
    {
        return (quint32(text.at(i).unicode()) << 16) | quint32(text.at(i + 1).unicode());
    }

    explicit PhraseMaterial(const QHash<QString, QString> &map)
    {
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it.key().size() >= 2)
                phrases.append({it.key(), it.value()});
        }
        // Longest first lets a whole phrase win over a shorter one inside it. Comparing the keys
        // on equal length makes the order total, so it does not depend on the iteration order of
        // the hash.
        std::sort(phrases.begin(), phrases.end(), [](const auto &a, const auto &b) {
            if (a.first.size() != b.first.size())
                return a.first.size() > b.first.size();
            return a.first < b.first;
        });
        for (qsizetype rank = 0; rank < phrases.size(); ++rank)
            byPrefix[prefixAt(phrases.at(rank).first, 0)].append(rank);
    }
    PhraseMaterial() = default;
};

// Lookups may run on several threads at once (reports draw on several). Each thread keeps its own
// result cache, so a lookup takes no lock once its materials exist; a change of language moves
// `epoch` on, which empties every thread's cache at its next lookup. The materials are built on
// first use under `materialLock`, and once built they stay where they are (node-based maps), so a
// reference outlives the lock.
struct EngineState
{
    QString active = kKu;
    std::atomic<quint64> epoch = 0;
    // Recursive because builtInMaterial() holds it while calling catalogView(), which takes it
    // again on the same thread.
    std::recursive_mutex materialLock;
    std::map<QString, ZeltoTextTable> catalogViews;
    std::map<QString, PhraseMaterial> builtInMaterial;
    // Each entry carries the registry generation it was built from, which packMaterial() compares
    // to decide on a rebuild.
    std::map<QString, std::pair<quint64, std::shared_ptr<const PhraseMaterial>>> packMaterial;
};

EngineState &engine()
{
    static EngineState state;
    return state;
}

struct ResultCache
{
    quint64 epoch = 0;
    QHash<QString, QString> results;
};

// This thread's results, emptied when the language has changed since they were stored.
QHash<QString, QString> &threadResults()
{
    // A new cache starts at epoch 0, as the engine does, so it is valid from the start.
    static thread_local ResultCache cache;
    const quint64 epoch = engine().epoch.load(std::memory_order_acquire);
    if (cache.epoch != epoch) {
        cache.results.clear();
        cache.epoch = epoch;
    }
    return cache.results;
}

// The language a lookup on this thread uses for a while instead of the active one.
thread_local const QString *t_language = nullptr;

// A language laid over this thread wins over the active one, so code below must ask here and not
// read `active` itself.
const QString &current()
{
    return t_language ? *t_language : engine().active;
}

// Makes a language current on this thread for the life of the guard, also when the work throws.
class LanguageSwitch
{
public:
    // The guard keeps its own copy of the code, since t_language points into it for as long as it
    // lives. Remembering the previous pointer lets guards nest: the inner one gives back the outer
    // one's language. A copied guard would restore the pointer twice, hence the deleted copies.
    explicit LanguageSwitch(const QString &language) : m_language(language), m_previous(t_language)
    {
        t_language = &m_language;
    }
    ~LanguageSwitch() { t_language = m_previous; }
    LanguageSwitch(const LanguageSwitch &) = delete;
    LanguageSwitch &operator=(const LanguageSwitch &) = delete;

private:
    QString m_language;
    const QString *m_previous;
};

QString cutCode(const QString &code)
{
    return ZeltoLanguagePackRegistry::normalizeCode(code);
}

// Where a misspelt form can begin: the first two characters of each form (a form of one character
// by itself), so that a text holding none of them is known to hold no misspelt form after one pass.
struct TypoStarts
{
    // One flag for each possible UTF-16 unit, so any character indexes the vector without a bounds
    // check.
    std::vector<bool> first = std::vector<bool>(0x10000, false);
    std::vector<bool> alone = std::vector<bool>(0x10000, false);
    std::vector<quint32> pairs;

    TypoStarts()
    {
        // Each misspelt form must hold at least one character, because front() needs one.
        for (const auto &[misspelt, fixed] : typoFixes()) {
            const char16_t head = misspelt.front().unicode();
            first[head] = true;
            if (misspelt.size() == 1)
                alone[head] = true;
            else
                pairs.push_back((quint32(head) << 16) | misspelt.at(1).unicode());
        }
        // mayHold() searches the pairs by bisection, which needs them sorted.
        std::sort(pairs.begin(), pairs.end());
    }

    // A false result is certain, a true one only a hint: with the form "abc" listed, the text
    // "abx" passes on its first two characters and the real search then finds nothing.
    bool mayHold(QStringView text) const
    {
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t unit = text[i].unicode();
            if (!first[unit])
                continue;
            if (alone[unit])
                return true;
            if (i + 1 < size
                && std::binary_search(pairs.begin(), pairs.end(), (quint32(unit) << 16) | text[i + 1].unicode()))
                return true;
        }
        return false;
    }
};

// Most of the work is avoided by the test up front: when no form stands in the text, no fix could
// fire, so it comes back unchanged. Otherwise each fix works on the result of those before it,
// which makes the order of the list matter.
QString normalizeKnownTextTypos(const QString &text)
{
    static const TypoStarts starts;
    if (!starts.mayHold(text))
        return text;
    QString result = text;
    for (const auto &[misspelt, fixed] : typoFixes()) {
        if (result.contains(misspelt))
            result.replace(misspelt, fixed);
    }
    return result;
}

// Handles a text that is nothing but a number and a record word, so "12 records" gives "12 kayıt"
// while "12 new records" gives no value. The number is captured as written and must consist of
// ASCII digits.
std::optional<QString> turkishRecordCount(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]+)\\s+(?:تۆمار|records?|kayıt(?:lar)?)$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1) + QStringLiteral(" kayıt");
}

// Besides ASCII letters, digits and the underscore, the whole block U+0600 to U+06FF counts, which
// holds the Arabic letters and the extra Kurdish and Persian ones.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_'
        || (u >= 0x0600 && u <= 0x06FF);
}

// Replaces the phrase only where it is not part of a longer word. With "cat" to "dog", "cat
// category" becomes "dog category": the second match ends at an "e" and is copied as it is.
QString replaceWholePhrase(const QString &source, const QString &phrase, const QString &replacement)
{
    // An empty phrase has to stop here: it has no front() or back(), and the loop below would find
    // it at the same place for ever.
    if (phrase.isEmpty() || phrase == replacement || !source.contains(phrase))
        return source;
    // An end of the phrase that is no word character, such as a closing colon, needs no boundary,
    // so a letter may follow it directly.
    const bool checkBefore = isWordChar(phrase.front());
    const bool checkAfter = isWordChar(phrase.back());
    QString out;
    out.reserve(source.size());
    qsizetype cursor = 0;
    // The search runs over the source and never over the output, so a replacement that contains
    // the phrase is not replaced again.
    for (qsizetype at = source.indexOf(phrase); at >= 0; at = source.indexOf(phrase, at + phrase.size())) {
        out += QStringView(source).mid(cursor, at - cursor);
        const qsizetype end = at + phrase.size();
        const bool gluedBefore = checkBefore && at > 0 && isWordChar(source.at(at - 1));
        const bool gluedAfter = checkAfter && end < source.size() && isWordChar(source.at(end));
        out += (gluedBefore || gluedAfter) ? phrase : replacement;
        cursor = end;
    }
    out += QStringView(source).mid(cursor);
    return out;
}

// Flattens the phrase catalogue into a plain table for one language, so that builtInMaterial() can
// layer it with the other tables.
const ZeltoTextTable &catalogView(const QString &language)
{
    EngineState &state = engine();
    const std::lock_guard guard(state.materialLock);
    auto found = state.catalogViews.find(language);
    if (found != state.catalogViews.end())
        return found->second;
    ZeltoTextTable view;
    for (const auto &[key, phrase] : phraseCatalog().entries)
        view.set(key, phrase.form(language));
    return state.catalogViews.emplace(language, std::move(view)).first->second;
}

// Built once; every lookup that misses its cache reads it, so it takes no lock afterwards.
const QHash<QString, QString> &neutralReverse()
{
    static const QHash<QString, QString> reverse = [] {
        QHash<QString, QString> map;
        // The first table to hold a value keeps it, so this order decides which key a wording
        // shared by two languages leads back to.
        for (const QString &language : {kKu, kAr, kFa, kEn}) {
            for (const auto &[key, value] : neutralTable(language).rows()) {
                if (!map.contains(value))
                    map.insert(value, key);
            }
        }
        return map;
    }();
    return reverse;
}

// Leads from a displayed form in any of the listed tables back to the key it is filed under. The
// first entry wins, so the order of the tables is their precedence: strict before main and
// professional, with the phrase catalogue last. Reordering them can change the key of a shared
// wording.
const QHash<QString, QString> &canonicalReverse()
{
    static const QHash<QString, QString> reverse = [] {
        QHash<QString, QString> map;
        const auto add = [&map](const QString &value, const QString &key) {
            // A blank form is left out, since otherwise every blank text would lead to one
            // arbitrary key.
            if (!isBlank(value) && !map.contains(value))
                map.insert(value, key);
        };
        const QList<const ZeltoTextTable *> tables = {
            &strictTable(kKu),       &strictTable(kAr),       &strictTable(kFa), &strictTable(kEn),
            &mainTable(kAr),         &mainTable(kEn),         &mainTable(kFa),   &professionalTable(kAr),
            &professionalTable(kEn), &professionalTable(kFa),
        };
        for (const ZeltoTextTable *table : tables) {
            for (const auto &[key, value] : table->rows())
                add(value, key);
        }
        for (const auto &[key, phrase] : phraseCatalog().entries) {
            add(phrase.ku, key);
            add(phrase.ar, key);
            add(phrase.fa, key);
            add(phrase.en, key);
        }
        return map;
    }();
    return reverse;
}

// Treats a blank form like a missing one, so that callers go on to the next table instead of
// showing nothing.
const QString *catalogForm(const QString &key, const QString &language)
{
    const ZeltoUiPhrase *phrase = phraseCatalog().find(key);
    if (!phrase)
        return nullptr;
    const QString &form = phrase->form(language);
    return isBlank(form) ? nullptr : &form;
}

// Always yields a text: when no table has the key, the key itself is the answer. Callers that need
// to know whether anything was found compare the result with what they had.
QString fromCanonical(const QString &key, const QString &language)
{
    if (const QString *form = catalogForm(key, language))
        return *form;
    if (const QString *value = strictTable(language).find(key))
        return *value;
    // Kurdish ends here because its main and professional tables are empty.
    if (language == kKu)
        return key;
    if (const QString *value = professionalTable(language).find(key))
        return *value;
    if (const QString *value = mainTable(language).find(key))
        return *value;
    return key;
}

// Recognises a text that is already a translation in some language. A neutral entry without a form
// in the wanted language gives its key; no value at all means that neither reverse map knows the
// text.
std::optional<QString> crossLocaleExact(const QString &text, const QString &language)
{
    const QHash<QString, QString> &neutral = neutralReverse();
    if (const auto found = neutral.constFind(text); found != neutral.constEnd()) {
        const QString *value = neutralTable(language).find(*found);
        return value ? *value : *found;
    }
    const QHash<QString, QString> &canonical = canonicalReverse();
    if (const auto found = canonical.constFind(text); found != canonical.constEnd())
        return fromCanonical(*found, language);
    return std::nullopt;
}

const PhraseMaterial &builtInMaterial(const QString &language)
{
    // Materials stay where they were built, so a thread keeps the ones it has asked for.
    static thread_local QHash<QString, const PhraseMaterial *> known;
    // A hit returns before the lock below is touched, which keeps repeated look-ups on a thread
    // free of waiting.
    if (const auto hit = known.constFind(language); hit != known.constEnd())
        return **hit;
    EngineState &state = engine();
    const std::lock_guard guard(state.materialLock);
    auto found = state.builtInMaterial.find(language);
    if (found != state.builtInMaterial.end())
        return **known.insert(language, &found->second);
    // insert() overwrites, so a later layer replaces the value of an earlier one: professional
    // over main, main over strict, strict over the catalogue, and for English the three extra
    // tables over all of these.
    QHash<QString, QString> combined;
    QList<const ZeltoTextTable *> layers = {&catalogView(language), &strictTable(language),
                                            &mainTable(language), &professionalTable(language)};
    if (language == kEn)
        layers << &englishShell() << &englishWorkspace() << &englishFragment();
    for (const ZeltoTextTable *layer : layers) {
        for (const auto &[key, value] : layer->rows()) {
            if (!isBlank(value)) // a missing form never blanks a phrase out of a sentence
                combined.insert(key, value);
        }
    }
    return **known.insert(language, &state.builtInMaterial.emplace(language, PhraseMaterial(combined)).first->second);
}

// The pack's phrase material, rebuilt after any change of the registry; a lookup still using the
// previous one keeps it alive.
std::shared_ptr<const PhraseMaterial> packMaterial(const QString &language)
{
    EngineState &state = engine();
    const std::lock_guard guard(state.materialLock);
    // Read before the translations: if the registry changes in between, the material is filed
    // under the older number and the next call builds it again.
    const quint64 generation = ZeltoLanguagePackRegistry::generation();
    auto found = state.packMaterial.find(language);
    if (found != state.packMaterial.end() && found->second.first == generation)
        return found->second.second;
    const ZeltoTextTable &table = ZeltoLanguagePackRegistry::translations(language);
    QHash<QString, QString> map;
    for (const auto &[key, value] : table.rows())
        map.insert(key, value);
    // Shared ownership lets a new generation replace the map entry while another thread is still
    // translating with the old material.
    auto material = std::make_shared<const PhraseMaterial>(map);
    state.packMaterial[language] = {generation, material};
    return material;
}

// The ranks of the phrases that occur in the text, after `afterRank`: each is looked for only where
// its first two characters stand.
QList<qsizetype> candidateRanks(const PhraseMaterial &material, const QString &text, qsizetype afterRank)
{
    // Passing -1 as `afterRank` admits every phrase, since ranks start at 0.
    QList<qsizetype> ranks;
    const QStringView view(text);
    // Stopping one short of the end keeps prefixAt() within the text; a text under two characters
    // gives no candidates.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const auto found = material.byPrefix.constFind(PhraseMaterial::prefixAt(text, i));
        if (found == material.byPrefix.constEnd())
            continue;
        const QStringView rest = view.sliced(i);
        for (qsizetype rank : *found) {
            if (rank > afterRank && rest.startsWith(material.phrases.at(rank).first))
                ranks.append(rank);
        }
    }
    // Matches were gathered by their position in the text, but the caller needs them by rank,
    // longest phrase first. A phrase that occurs twice has its rank here twice until unique()
    // drops the repeat.
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    return ranks;
}

// Replaces phrases from longest to shortest, then single words from the word list. With "red car"
// to "X" and "car" to "Y", the text "red car car" first becomes "X car" and then "X Y".
QString translateDynamic(const QString &text, const PhraseMaterial &material, const QString &language)
{
    QString current = text;
    QList<qsizetype> ranks = candidateRanks(material, current, -1);
    for (qsizetype i = 0; i < ranks.size(); ++i) {
        const auto &[key, value] = material.phrases.at(ranks.at(i));
        const QString replaced = replaceWholePhrase(current, key, value);
        // Unchanged when every occurrence is glued to a longer word, or when the phrase translates
        // to itself; the present candidates then still hold.
        if (replaced == current)
            continue;
        current = replaced;
        // The rank has to be saved before the list is overwritten. A replacement can create or
        // destroy later matches, so the candidates are searched anew in the changed text, but only
        // beyond this rank: each phrase is applied at most once and the loop must end.
        const qsizetype rank = ranks.at(i);
        ranks = candidateRanks(material, current, rank);
        // The loop's increment turns this into 0, the start of the new list.
        i = -1;
    }
    // The word list has English, Persian, Arabic and Turkish columns; an installed pack language
    // gets none, since the Arabic words would only mix scripts into its text.
    if (language != kEn && language != kFa && language != kAr && language != kTr)
        return current;
    for (const ZeltoWordListRow &row : wordList()) {
        // Arabic can be the default because every language outside the four has already returned.
        const QString *form = &row.ar;
        if (language == kEn)
            form = &row.en;
        else if (language == kFa)
            form = &row.fa;
        else if (language == kTr)
            form = &row.tr;
        // An empty search text would make replace() insert the form throughout the sentence, and
        // an empty form would delete the Kurdish word.
        if (form->isEmpty() || row.ku.isEmpty())
            continue;
        // A plain replacement without a word boundary check, so it also acts inside longer words,
        // and an earlier row can change what a later one finds.
        current.replace(row.ku, *form);
    }
    return current;
}

// Turns a table's pointer into an optional copy. A blank entry still counts as found, unlike in
// catalogForm() and turkishCoreEntry().
std::optional<QString> found(const QString *value)
{
    if (!value)
        return std::nullopt;
    return *value;
}

// A blank entry counts as missing, so that the search goes on to the pack.
std::optional<QString> turkishCoreEntry(const QString &text)
{
    const QString *value = turkishCore().find(text);
    if (value && !isBlank(*value))
        return *value;
    return std::nullopt;
}

QString translateUncached(const QString &text);

// Tries the tables from the most specific wording to the most general, and only then changes the
// text phrase by phrase. The first hit ends the search, so moving a step changes which wording
// wins for a text held by several tables.
QString translateBuiltIn(const QString &text, const QString &fixed, const QString &language)
{
    const auto done = [](const QString &value) { return ZeltoI18n::preserveAsciiDigits(value); };
    // A mended text starts again through translate(), which also caches it under its own spelling.
    // Mending runs on it once more there, so the fixes must settle: two that undid each other
    // would recurse without end. Below this point `text` and `fixed` are equal.
    if (fixed != text)
        return language == kKu ? done(fixed) : ZeltoI18n::translate(fixed);
    if (const QString *form = catalogForm(text, language))
        return done(*form);
    if (language == kEn) {
        if (const auto value = found(englishShell().find(text)))
            return done(*value);
        if (const auto value = found(englishWorkspace().find(text)))
            return done(*value);
        // Text without Arabic script is taken to be English already, so the remaining tables are
        // not asked and only the digits pass through done().
        if (!ZeltoI18n::containsArabicScript(text))
            return done(text);
    }
    if (const auto value = found(strictTable(language).find(text)))
        return done(*value);
    if (const auto value = found(neutralTable(language).find(text)))
        return done(*value);
    if (language != kKu) {
        if (const auto value = found(professionalTable(language).find(text)))
            return done(*value);
        if (const auto value = found(mainTable(language).find(text)))
            return done(*value);
    }
    // A missing form comes back as the key, which can be the text itself; that counts as no
    // result, and the phrase replacement gets its turn.
    if (const auto value = crossLocaleExact(text, language); value && *value != text)
        return done(*value);
    const QString result = language == kKu ? text : translateDynamic(text, builtInMaterial(language), language);
    // Replacing phrases can bring misspelt forms into the sentence, so the result is mended again.
    return done(normalizeKnownTextTypos(result));
}

// Asks the pack for the text as it stands, then for its key, then for phrases inside it, and falls
// back to English, so a gap in a pack shows English wording. Turkish gets one more try, with that
// English wording as the key.
QString translatePack(const QString &fixed, const QString &language)
{
    const auto done = [](const QString &value) { return ZeltoI18n::preserveAsciiDigits(value); };
    if (const auto value = ZeltoLanguagePackRegistry::translate(language, fixed))
        return done(*value);
    if (const auto value = ZeltoLanguagePackRegistry::translateInterpolated(language, fixed))
        return done(*value);
    std::optional<QString> key;
    if (const auto hit = neutralReverse().constFind(fixed); hit != neutralReverse().constEnd())
        key = *hit;
    else if (const auto hit2 = canonicalReverse().constFind(fixed); hit2 != canonicalReverse().constEnd())
        key = *hit2;
    if (key) {
        if (const auto value = ZeltoLanguagePackRegistry::translate(language, *key))
            return done(*value);
    }
    // The temporary shared pointer lives until the call has returned, so the material cannot
    // vanish under it when another thread rebuilds the pack.
    const QString dynamic = translateDynamic(fixed, *packMaterial(language), language);
    // For Turkish, a sentence still holding Arabic script is dropped in favour of the English
    // route; other packs accept a partly translated one.
    if (dynamic != fixed && (language != kTr || !ZeltoI18n::containsArabicScript(dynamic)))
        return done(dynamic);
    QString english;
    {
        // The guard covers only this block, so the language is back before the pack is asked
        // again. English is built in, so the nested call does not return to this function.
        LanguageSwitch toEnglish(kEn);
        english = ZeltoI18n::translate(key.value_or(fixed));
    }
    if (language == kTr) {
        std::optional<QString> value = ZeltoLanguagePackRegistry::translate(language, english);
        if (!value)
            value = ZeltoLanguagePackRegistry::translateInterpolated(language, english);
        if (value && !isBlank(*value))
            return done(*value);
    }
    return done(english);
}

QString translateUncached(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QString language = current();
    const QString fixed = normalizeKnownTextTypos(text);
    if (language == kTr) {
        // The text is tried as given before its mended form, so a core entry filed under the
        // unmended spelling is still found.
        if (const auto value = turkishCoreEntry(text))
            return ZeltoI18n::preserveAsciiDigits(*value);
        if (const auto value = turkishCoreEntry(fixed))
            return ZeltoI18n::preserveAsciiDigits(*value);
    }
    if (isBuiltIn(language))
        return translateBuiltIn(text, fixed, language);
    return translatePack(fixed, language);
}

} // namespace

// Maps the Arabic-Indic digits (U+0660 to U+0669) and the Persian ones (U+06F0 to U+06F9) to 0 to
// 9 by their offset: U+0663 is 3 past the start of its row and becomes "3". Other characters stay
// as they are.
QString ZeltoI18n::preserveAsciiDigits(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return result;
}

// Looks at the whole block, so a single Arabic digit or punctuation mark is enough; an empty text
// gives false.
bool ZeltoI18n::containsArabicScript(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF;
    });
}

QString ZeltoI18n::upper(const QString &text)
{
    // Turkish has its own rule for the letter i: it becomes a dotted İ, where the general
    // toUpper() gives I.
    if (language() == QLatin1String("tr")) {
        static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        return turkish.toUpper(text);
    }
    return text.toUpper();
}

bool ZeltoI18n::isLanguageAvailable(const QString &code)
{
    const QString cut = cutCode(code);
    return isBuiltIn(cut) || ZeltoLanguagePackRegistry::contains(cut);
}

// A code that is neither built in nor installed becomes Kurdish, so callers can use the result
// without a further check.
QString ZeltoI18n::normalizeLanguage(const QString &code)
{
    const QString cut = cutCode(code);
    return isLanguageAvailable(cut) ? cut : kKu;
}

QStringList ZeltoI18n::availableLanguages()
{
    QStringList codes = {kKu, kAr, kFa, kEn};
    for (const QString &code : ZeltoLanguagePackRegistry::codes()) {
        if (!codes.contains(code))
            codes.append(code);
    }
    return codes;
}

void ZeltoI18n::setLanguage(const QString &code)
{
    EngineState &state = engine();
    const QString normalized = normalizeLanguage(code);
    // Setting the same language again must not move the epoch, or every thread would lose its
    // results for nothing.
    if (normalized == state.active)
        return;
    state.active = normalized;
    // The release half of this step pairs with the acquire load in threadResults(): a thread that
    // sees the new number also sees the language stored above.
    state.epoch.fetch_add(1, std::memory_order_acq_rel);
}

// Inside a translateFor() call this is the language of that call, not the one given to
// setLanguage().
QString ZeltoI18n::language()
{
    return current();
}

// Called only to build the two static maps ahead of time, which reads the tables of all four
// built-in languages; later calls cost next to nothing.
void ZeltoI18n::prepareReverseLookups()
{
    neutralReverse();
    canonicalReverse();
}

namespace {

// The Turkish forms found before the cache: record counts and the core table.
std::optional<QString> turkishFirst(const QString &text)
{
    // Counts come first because their number varies, so a table of exact texts could not list
    // them.
    if (const auto count = turkishRecordCount(text))
        return *count;
    std::optional<QString> value = turkishCoreEntry(text);
    if (!value && text == QStringLiteral("خاڵی پشکنینی حسابداری"))
        value = QStringLiteral("Muhasebe bütünlüğü kontrol noktası");
    if (value && !isBlank(*value))
        return ZeltoI18n::preserveAsciiDigits(*value);
    return std::nullopt;
}

// Set while an unstored translation runs, so that the look-ups it makes on the way (a mended
// text, the English of a pack) are not kept either.
thread_local bool t_unstored = false;

} // namespace

QString ZeltoI18n::translateUnstored(const QString &text)
{
    // Keeping the outer value means that a nested call does not switch storing back on while the
    // outer one still runs.
    const bool outer = t_unstored;
    t_unstored = true;
    struct Restore
    {
        bool value;
        // Runs after the result has been made, and also when translate() throws.
        ~Restore() { t_unstored = value; }
    } restore{outer};
    return translate(text);
}

QString ZeltoI18n::translate(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QString language = current();
    // These forms are found again on each call and never stored, so cacheSize() does not count
    // them.
    if (language == kTr) {
        if (auto value = turkishFirst(text))
            return *std::move(value);
    }
    // An unstored look-up does not read the cache either.
    if (t_unstored)
        return translateUncached(text);
    // The language is part of the key because a LanguageSwitch changes it without moving the
    // epoch. The null character keeps code and text apart, so no two pairs of them run together
    // into one key.
    QString key = language;
    key += QChar(u'\0');
    key += text;
    QHash<QString, QString> &results = threadResults();
    if (const auto hit = results.constFind(key); hit != results.constEnd())
        return *hit;
    // This can call translate() again, which adds to or clears the same hash. The iterator above
    // is therefore not used past this point, while the reference to the thread's hash stays good.
    const QString result = translateUncached(text);
    // At the limit the whole cache is dropped rather than single entries, which bounds its size
    // without tracking how recently each was used.
    if (results.size() >= kCacheLimit)
        results.clear();
    results.insert(key, result);
    return result;
}

QString ZeltoI18n::translateFor(const QString &language, const QString &text)
{
    const QString normalized = normalizeLanguage(language);
    // No guard is needed when the language is already current.
    if (normalized == current())
        return translate(text);
    LanguageSwitch use(normalized);
    return translate(text);
}

QString ZeltoI18n::literalFor(const QString &languageCode, const QString &ku, const QString &ar, const QString &fa,
                              const QString &en, const QString &tr)
{
    // Only trims and lowers the code, without asking for available languages, so " EN " gives the
    // English text but "en-US" falls through to the Kurdish one.
    const QString code = languageCode.trimmed().toLower();
    if (code == QLatin1String("ar"))
        return ar;
    if (code == QLatin1String("fa"))
        return fa;
    if (code == QLatin1String("en"))
        return en;
    if (code == QLatin1String("tr"))
        return tr;
    return ku;
}

// Only exactly 1 takes the singular; 0 and negative counts take the plural. The number is written
// in plain digits without grouping, so 1200 gives "1200".
QString ZeltoI18n::counted(qint64 count, const QString &many, const QString &one)
{
    return QString::number(count) + QLatin1Char(' ') + translate(count == 1 ? one : many);
}

// Chooses among wordings the caller supplies, and looks in the tables only for Turkish without a
// given form and for other pack languages. The Kurdish, Arabic, Persian and English texts are
// returned untouched.
QString ZeltoI18n::pick(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                        const QString &tr, const QString &languageCode)
{
    const QString language = normalizeLanguage(languageCode.isEmpty() ? current() : languageCode);
    if (language == kTr) {
        if (!isBlank(tr))
            return preserveAsciiDigits(tr);
        if (const auto count = turkishRecordCount(ku))
            return *count;
        if (const auto count = turkishRecordCount(en))
            return *count;
        std::optional<QString> chosen;
        // The Kurdish text is tried before the English one. A value that is blank or still holds
        // Arabic script is passed over, and with no usable value the English text is shown.
        for (const QString &source : {ku, en}) {
            std::optional<QString> value = ZeltoLanguagePackRegistry::translate(kTr, source);
            if (!value)
                value = ZeltoLanguagePackRegistry::translateInterpolated(kTr, source);
            if (value && !isBlank(*value) && !containsArabicScript(*value)) {
                chosen = value;
                break;
            }
        }
        return preserveAsciiDigits(chosen.value_or(en));
    }
    if (language == kKu)
        return ku;
    if (language == kAr)
        return ar;
    if (language == kFa)
        return fa;
    if (language == kEn)
        return en;
    const QString translated = translateFor(language, ku);
    // Getting the Kurdish text back means that nothing was found for it, so the English wording is
    // tried as the key next.
    if (!isBlank(translated) && translated != ku)
        return translated;
    if (const auto value = ZeltoLanguagePackRegistry::translate(language, en))
        return *value;
    if (const auto value = ZeltoLanguagePackRegistry::translateInterpolated(language, en))
        return *value;
    return en;
}

bool ZeltoI18n::isRtlLanguage(const QString &code)
{
    const QString language = normalizeLanguage(code);
    if (language == kKu || language == kAr || language == kFa)
        return true;
    // English comes here as well as the pack languages, so the registry answers for it too.
    return ZeltoLanguagePackRegistry::isRtl(language);
}

bool ZeltoI18n::isRtl(const QString &code)
{
    return isRtlLanguage(code.isEmpty() ? current() : code);
}

namespace {

struct LanguageNames
{
    QString ku, ar, fa, en;
};

// The key is the language being named and the field is the language it is named in: the `fa` field
// of the Arabic row is the Persian word for Arabic.
const QHash<QString, LanguageNames> &builtInNames()
{
    static const QHash<QString, LanguageNames> names = {
        {kKu, {QStringLiteral("کوردی"), QStringLiteral("الكردية"), QStringLiteral("کردی"), QStringLiteral("Kurdish")}},
        {kAr, {QStringLiteral("عەرەبی"), QStringLiteral("العربية"), QStringLiteral("عربی"), QStringLiteral("Arabic")}},
        {kFa, {QStringLiteral("فارسی"), QStringLiteral("الفارسية"), QStringLiteral("فارسی"), QStringLiteral("Persian")}},
        {kEn, {QStringLiteral("ئینگلیزی"), QStringLiteral("الإنجليزية"), QStringLiteral("انگلیسی"), QStringLiteral("English")}},
    };
    return names;
}

QString inLanguageOrActive(const QString &inLanguage)
{
    return ZeltoI18n::normalizeLanguage(inLanguage.isEmpty() ? current() : inLanguage);
}

} // namespace

QString ZeltoI18n::languageName(const QString &code, const QString &inLanguage)
{
    const QString language = normalizeLanguage(code);
    const QString in = inLanguageOrActive(inLanguage);
    // A pack's own names go first: the name in the wanted language, then the English one, and at
    // last the code in capitals, so "de" would show as "DE".
    if (const ZeltoLanguagePack *pack = ZeltoLanguagePackRegistry::pack(language)) {
        if (const QString *name = pack->names.find(in))
            return *name;
        if (const QString *name = pack->names.find(kEn))
            return *name;
        return language.toUpper();
    }
    // value() returns a copy; binding it to a const reference keeps it alive to the end of the
    // function.
    const LanguageNames &names = builtInNames().value(language);
    if (in == kKu)
        return names.ku;
    if (in == kAr)
        return names.ar;
    if (in == kFa)
        return names.fa;
    if (in != kEn) {
        // A pack language finds the name by its Kurdish form, and the English name stands in when
        // the pack lacks it.
        if (const auto value = ZeltoLanguagePackRegistry::translate(in, names.ku))
            return *value;
    }
    return names.en;
}

QString ZeltoI18n::languageDirectionLabel(const QString &code, const QString &inLanguage)
{
    const QString language = normalizeLanguage(code);
    const QString in = inLanguageOrActive(inLanguage);
    const ZeltoLanguagePack *pack = ZeltoLanguagePackRegistry::pack(language);
    // A language without a pack counts as right to left unless it is English, which fits Kurdish,
    // Arabic and Persian.
    const bool leftToRight = language == kEn || (pack && !pack->isRtl());
    struct Labels
    {
        QString ltr, rtl;
    };
    static const QHash<QString, Labels> labels = {
        {kKu, {QStringLiteral("چەپ بۆ ڕاست"), QStringLiteral("ڕاست بۆ چەپ")}},
        {kAr, {QStringLiteral("من اليسار إلى اليمين"), QStringLiteral("من اليمين إلى اليسار")}},
        {kFa, {QStringLiteral("چپ به راست"), QStringLiteral("راست به چپ")}},
        {kEn, {QStringLiteral("Left to right"), QStringLiteral("Right to left")}},
    };
    const auto pickLabel = [&](const Labels &l) { return leftToRight ? l.ltr : l.rtl; };
    if (const auto found = labels.constFind(in); found != labels.constEnd())
        return pickLabel(*found);
    // The Kurdish label serves as the key into the pack, and the English label is used when the
    // pack has no entry for it.
    if (const auto value = ZeltoLanguagePackRegistry::translate(in, pickLabel(labels.value(kKu))))
        return *value;
    return pickLabel(labels.value(kEn));
}

QString ZeltoI18n::documentLanguageTitle(const QString &code)
{
    const QString active = normalizeLanguage(current());
    // The name is asked for in the active language, so that it matches the words joined to it.
    // Turkish, German and the English default put those words after the name; Arabic, Persian and
    // Kurdish put them before it.
    const QString name = languageName(code, active);
    if (active == kTr)
        return name + QStringLiteral(" belgesi");
    if (active == QLatin1String("de"))
        return name + QStringLiteral("-Dokument");
    if (active == kAr)
        return QStringLiteral("مستند باللغة ") + name;
    if (active == kFa)
        return QStringLiteral("سند به زبان ") + name;
    if (active == kKu)
        return QStringLiteral("بەڵگە بە زمانی ") + name;
    return name + QStringLiteral(" document");
}

// Counts the calling thread's results only, and gives 0 just after a change of language, since
// asking for the cache empties it first.
qsizetype ZeltoI18n::cacheSize()
{
    return threadResults().size();
}
