/*
 * Reads language packs from JSON, writes them back, keeps the packs in force by code and looks
 * texts up in them. A pack text goes through fromJson to readJson, which yields a complete pack or
 * throws; registerPack then wraps the pack in a shared entry. An exact text is found by translate,
 * while translateInterpolated matches texts with values filled in against an index that the entry
 * builds on first use. A lock guards the map of packs, and a generation counter raised on changes
 * tells each thread's result cache to start afresh. The built-in Turkish pack can be neither
 * replaced nor removed.
 */
#include "core/i18n/zelto_language_pack.h"

#include "core/errors.h"
#include "core/number_text.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

using core::JsonValue;

namespace {

// Shared by readJson and toJson, so that a written pack passes the format check when it is read
// again.
const QString kFormat = QStringLiteral("zelto_language_pack");

// A JSON value as text, the way a pack's loose values are read: strings as they are, numbers in
// their shortest form, null as the empty text.
QString valueText(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::Type::Null:
        return {};
    case JsonValue::Type::String:
        return value.toString();
    case JsonValue::Type::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Type::Integer:
        return QString::number(value.toInteger());
    case JsonValue::Type::Real:
        return core::shortestNumberText(value.toReal());
    case JsonValue::Type::Array:
    case JsonValue::Type::Object:
        return value.toCompactText();
    }
    return {};
}

// A null version counts as 1 and fractions are cut off: 2.9 gives 2, 0 gives 1 and 5000000 gives
// 999999. A version in quotes is refused, since a string is not converted here.
int clampedVersion(const JsonValue &value)
{
    double number = 1;
    switch (value.type()) {
    case JsonValue::Type::Null:
        return 1;
    case JsonValue::Type::Integer:
        number = static_cast<double>(value.toInteger());
        break;
    case JsonValue::Type::Real:
        number = std::trunc(value.toReal());
        break;
    default:
        throw FormatError(QStringLiteral("Language pack version must be a number."));
    }
    // The clamp works on the double, before the narrowing, so a number too large for int cannot
    // overflow the cast.
    return static_cast<int>(std::clamp(number, 1.0, 999999.0));
}

// Lengths are counted in UTF-16 units. One text over the limit refuses the whole pack; nothing is
// shortened.
void checkTextLength(const QString &text)
{
    if (text.size() > ZeltoLanguagePack::kMaxTextLength)
        throw FormatError(QStringLiteral("Language pack text is too long."));
}

ZeltoLanguagePack buildCompiledTurkish()
{
    ZeltoLanguagePack pack;
    pack.code = QStringLiteral("tr");
    pack.localeTag = QStringLiteral("tr_TR");
    pack.direction = QStringLiteral("ltr");
    pack.version = 13;
    pack.names.set(QStringLiteral("ku"), QStringLiteral("تورکی"));
    pack.names.set(QStringLiteral("ar"), QStringLiteral("التركية"));
    pack.names.set(QStringLiteral("fa"), QStringLiteral("ترکی"));
    pack.names.set(QStringLiteral("en"), QStringLiteral("Turkish"));
    pack.names.set(QStringLiteral("tr"), QStringLiteral("Türkçe"));
    pack.countryCode = QStringLiteral("TR");
    pack.defaultCurrency = QStringLiteral("TRY");
    pack.reportingCurrency = QStringLiteral("USD");
    pack.allowedCurrencies = {QStringLiteral("TRY"), QStringLiteral("USD")};
    // Rows with a blank key or value are left out, the same rule readJson applies to translations.
    for (const ZeltoTextTable *table : {&ZeltoCatalogs::turkishCore(), &ZeltoCatalogs::turkishShell(),
                                        &ZeltoCatalogs::turkishCustomer()}) {
        for (const auto &[key, value] : table->rows()) {
            if (!key.trimmed().isEmpty() && !value.trimmed().isEmpty())
                pack.translations.set(key, value);
        }
    }
    return pack;
}

// Two forms count as placeholders: ${...} with at least one character inside, and $ followed by a
// letter or underscore. Dots belong to the name, so $order.total is one placeholder, while $5 is
// plain text.
const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\$\\{[^}]+\\}|\\$[A-Za-z_][A-Za-z0-9_.]*"));
    return pattern;
}

// The span covers the whole marker, with the dollar sign and braces, in UTF-16 units; cutting by
// it leaves only literal text.
struct Placeholder
{
    qsizetype start;
    qsizetype length;
};

QList<Placeholder> placeholdersOf(const QString &text)
{
    QList<Placeholder> found;
    // Texts without a dollar sign skip the regular expression, which matters because buildEntries
    // sends every row of a pack through here.
    if (!text.contains(QLatin1Char('$')))
        return found;
    auto it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        found.append({match.capturedStart(), match.capturedLength()});
    }
    return found;
}

// One translation with placeholders, compiled for matching. `pieces` are the literal texts of the
// source around its placeholders (one more than there are placeholders); the match has the
// meaning of the pattern "^piece0(.+?)piece1(.+?)...pieceN$" with "." matching line breaks.
struct InterpolatedEntry
{
    // Only the length of this text is used, to order the entries; the matching itself works on the
    // pieces.
    QString pattern;
    QStringList pieces;
    QString templateText;
    QList<Placeholder> templatePlaceholders;
    // The longest piece. A text that matches the entry must contain it, which lets the index rule
    // out entries without running the matcher. It is empty when the source is made of placeholders
    // alone.
    QString anchor;
};

using EntryList = std::vector<InterpolatedEntry>;
// Keyed by the first two UTF-16 units of an anchor; kShortAnchor for an anchor shorter than two.
using EntryIndex = QHash<quint64, QList<const InterpolatedEntry *>>;
constexpr quint64 kShortAnchor = 0;

// Bit 32 is set in each key, so no pair can equal kShortAnchor. The text "ab" gives 0x100610062.
// The caller must make sure that i + 1 is still inside the text.
quint64 pairAt(const QString &text, qsizetype i)
{
    return (quint64(1) << 32) | (quint64(text.at(i).unicode()) << 16) | quint64(text.at(i + 1).unicode());
}

// Lazy left-to-right matching of the pieces, as the regular expression would, with the failed
// (position, group) states remembered so that the work stays bounded by text length × groups.
class PieceMatcher
{
public:
    // The pieces must number at least two, that is one group, and both arguments must outlive the
    // matcher because it keeps references. The failure table has one row per piece and one column
    // per position from 0 to the text's length, the end included.
    PieceMatcher(const QString &text, const QStringList &pieces)
        : m_text(text), m_pieces(pieces), m_groups(pieces.size() - 1),
          m_failed(static_cast<size_t>(pieces.size()) * static_cast<size_t>(text.size() + 1), false)
    {
    }

    // For the pieces "Page ", " of " and "" and the text "Page 3 of 10", the first group starts at
    // 5, " of " is found at 6, and the last group runs from 10 to the end: the groups are "3" and
    // "10".
    std::optional<QStringList> match()
    {
        const QString &first = m_pieces.first();
        if (!m_text.startsWith(first))
            return std::nullopt;
        if (!from(first.size(), 1))
            return std::nullopt;
        return m_groups;
    }

private:
    // The group `group` (1-based) starts at `pos`.
    bool from(qsizetype pos, qsizetype group)
    {
        const qsizetype n = m_text.size();
        const qsizetype last = m_pieces.size() - 1;
        // The last group has no choice to make, since the closing piece must sit at the very end
        // of the text. Everything between is the group.
        if (group == last) {
            const QString &tail = m_pieces.at(last);
            const qsizetype end = n - tail.size();
            // A group holds at least one character. The length test comes first, as it also stops
            // a tail longer than the text from giving a negative position to mid().
            if (end < pos + 1 || QStringView(m_text).mid(end) != tail)
                return false;
            m_groups[group - 1] = m_text.mid(pos, end - pos);
            return true;
        }
        const size_t state = static_cast<size_t>(group) * static_cast<size_t>(n + 1) + static_cast<size_t>(pos);
        if (m_failed[state])
            return false;
        const QString &next = m_pieces.at(group);
        // Two placeholders side by side have no literal between them, so each end is tried from
        // the shortest up: two such groups over "xyz" take "x" and "yz".
        if (next.isEmpty()) {
            for (qsizetype end = pos + 1; end <= n; ++end) {
                if (from(end, group + 1)) {
                    m_groups[group - 1] = m_text.mid(pos, end - pos);
                    return true;
                }
            }
        } else {
            // The search starts at pos + 1 to keep the group from being empty. If the rest fails
            // after one occurrence, the next is tried one unit further on, so overlapping
            // occurrences are seen too.
            for (qsizetype at = m_text.indexOf(next, pos + 1); at >= 0; at = m_text.indexOf(next, at + 1)) {
                if (from(at + next.size(), group + 1)) {
                    m_groups[group - 1] = m_text.mid(pos, at - pos);
                    return true;
                }
            }
        }
        // Whether the rest matches depends only on the position and the group, so a failure here
        // holds for every path that comes back to this state. Without the mark, repeated pieces
        // could make the work grow exponentially.
        m_failed[state] = true;
        return false;
    }

    const QString &m_text;
    const QStringList &m_pieces;
    QStringList m_groups;
    std::vector<bool> m_failed;
};

// Turns the rows with placeholders into matchable entries. A row is passed over when it has too
// many placeholders or when its translation has a different number of them, because fillTemplate
// pairs the two sides one to one.
EntryList buildEntries(const ZeltoTextTable &translations)
{
    EntryList list;
    for (const auto &[source, target] : translations.rows()) {
        const QList<Placeholder> sourceHolders = placeholdersOf(source);
        if (sourceHolders.isEmpty() || sourceHolders.size() > ZeltoLanguagePackRegistry::kMaxPlaceholders)
            continue;
        const QList<Placeholder> targetHolders = placeholdersOf(target);
        if (targetHolders.size() != sourceHolders.size())
            continue;
        InterpolatedEntry entry;
        entry.pattern = QStringLiteral("^");
        qsizetype cursor = 0;
        for (const Placeholder &holder : sourceHolders) {
            const QString piece = source.mid(cursor, holder.start - cursor);
            entry.pieces.append(piece);
            entry.pattern += QRegularExpression::escape(piece) + QStringLiteral("(.+?)");
            cursor = holder.start + holder.length;
        }
        // The text after the last placeholder is added even when it is empty; the matcher relies
        // on a closing piece to anchor the end.
        const QString rest = source.mid(cursor);
        entry.pieces.append(rest);
        entry.pattern += QRegularExpression::escape(rest) + QLatin1Char('$');
        for (const QString &piece : std::as_const(entry.pieces)) {
            // The strict comparison keeps the earliest of several equally long pieces.
            if (piece.size() > entry.anchor.size())
                entry.anchor = piece;
        }
        entry.templateText = target;
        entry.templatePlaceholders = targetHolders;
        list.push_back(std::move(entry));
    }
    // Longer patterns, which usually carry more literal text, come before general ones. The stable
    // sort leaves entries of equal length in table order, so the choice between them stays the
    // same from run to run.
    std::stable_sort(list.begin(), list.end(), [](const InterpolatedEntry &a, const InterpolatedEntry &b) {
        return a.pattern.size() > b.pattern.size();
    });
    return list;
}

// One pack in force with the pattern index of its interpolated entries, built on first use.
// Immutable once made; whoever reads it holds it, so unregistering the pack frees nothing that a
// lookup on another thread still walks.
struct PackEntry
{
    explicit PackEntry(ZeltoLanguagePack value) : pack(std::move(value)) { }

    // The first caller builds the index and others arriving meanwhile wait for it. The index
    // points into the entry list, so the list must be complete and sorted before the pointers are
    // taken and must not change afterwards. Filling in list order also keeps each bucket sorted
    // with the longest pattern first.
    const EntryIndex &patternIndex() const
    {
        std::call_once(indexBuilt, [this] {
            entries = buildEntries(pack.translations);
            for (const InterpolatedEntry &entry : entries)
                index[entry.anchor.size() < 2 ? kShortAnchor : pairAt(entry.anchor, 0)].append(&entry);
        });
        return index;
    }

    const ZeltoLanguagePack pack;

private:
    mutable std::once_flag indexBuilt;
    mutable EntryList entries;
    mutable EntryIndex index;
};

using SharedPack = std::shared_ptr<const PackEntry>;

// The packs in force. Every read and write takes the lock; a reader leaves with its own hold on
// the pack it asked for.
struct RegistryState
{
    std::mutex lock;
    QMap<QString, SharedPack> compiled;
    QMap<QString, SharedPack> packs;
    std::atomic<quint64> generation{0};

    // The built-in pack is placed in both maps: lookups use `packs`, while `compiled` marks the
    // codes that may not be changed and is what clear() restores.
    RegistryState()
    {
        ZeltoLanguagePack turkish = buildCompiledTurkish();
        const QString code = turkish.code;
        compiled.insert(code, std::make_shared<const PackEntry>(std::move(turkish)));
        packs = compiled;
    }

    SharedPack find(const QString &normalized)
    {
        const std::lock_guard guard(lock);
        return packs.value(normalized);
    }
};

RegistryState &registry()
{
    static RegistryState state;
    return state;
}

// The interpolation results of one thread and the packs whose indexes it walks, kept until the
// registry changes. Threads drawing one document look up at once and wait on no one.
struct InterpolationCache
{
    // Starts at a value the registry's counter does not begin with, so a thread's first lookup
    // takes the refresh path.
    quint64 generation = std::numeric_limits<quint64>::max();
    QHash<QString, QString> resolved;
    QSet<QString> missing;
    QHash<QString, SharedPack> packs;
};

// Compares generations without taking the registry's lock. A thread therefore notices a changed
// registry at its next call, and it drops results, misses and held packs together, since all three
// may stem from a pack no longer in force.
InterpolationCache &threadInterpolation()
{
    static thread_local InterpolationCache cache;
    const quint64 generation = registry().generation.load();
    if (cache.generation != generation) {
        cache.resolved.clear();
        cache.missing.clear();
        cache.packs.clear();
        cache.generation = generation;
    }
    return cache;
}

// Values go in by position, not by name: the first placeholder of the translation receives the
// first group, whatever either is called. A translation must therefore keep its placeholders in
// the source's order.
QString fillTemplate(const InterpolatedEntry &entry, const QStringList &groups)
{
    QString out;
    qsizetype cursor = 0;
    for (qsizetype i = 0; i < entry.templatePlaceholders.size(); ++i) {
        const Placeholder &holder = entry.templatePlaceholders.at(i);
        out += QStringView(entry.templateText).mid(cursor, holder.start - cursor);
        out += groups.value(i);
        cursor = holder.start + holder.length;
    }
    out += QStringView(entry.templateText).mid(cursor);
    return out;
}

} // namespace

namespace {

// The outcome of reading one pack text: the pack, or the reason it was refused.
struct ReadOutcome
{
    std::optional<ZeltoLanguagePack> pack;
    QString error;
};

// Packs stored in the database are read on every reload (coverage check, then registration); the
// same text gives the same outcome, so each distinct text is read once per process.
class PackReadCache
{
public:
    // The pointer leads into the vector, so it holds only until the next store().
    const ReadOutcome *find(const QString &text) const
    {
        for (const auto &entry : m_entries) {
            if (entry.first.size() == text.size() && entry.first == text)
                return &entry.second;
        }
        return nullptr;
    }

    // At capacity the oldest stored text gives way, however recently it was used. The returned
    // reference is good until the next store().
    const ReadOutcome &store(const QString &text, ReadOutcome outcome)
    {
        if (m_entries.size() >= kCapacity)
            m_entries.erase(m_entries.begin());
        m_entries.emplace_back(text, std::move(outcome));
        return m_entries.back().second;
    }

private:
    static constexpr size_t kCapacity = 8;
    std::vector<std::pair<QString, ReadOutcome>> m_entries;
};

PackReadCache &packReadCache()
{
    static PackReadCache cache;
    return cache;
}

} // namespace

// A refusal is remembered like a success, and each later call with the same text throws a new
// FormatError with the stored message. Other exceptions pass through and leave nothing in the
// cache. The caller gets a copy, so changing it does not touch the cached pack.
ZeltoLanguagePack ZeltoLanguagePack::fromJson(const QString &jsonText)
{
    PackReadCache &cache = packReadCache();
    const ReadOutcome *outcome = cache.find(jsonText);
    if (!outcome) {
        ReadOutcome read;
        try {
            read.pack = readJson(jsonText);
        } catch (const FormatError &error) {
            read.error = QString::fromUtf8(error.what());
        }
        outcome = &cache.store(jsonText, std::move(read));
    }
    if (!outcome->pack)
        throw FormatError(outcome->error);
    return *outcome->pack;
}

// Builds the pack in a local object, so a failed check leaves no half-read pack behind. The size
// limit is tested before parsing to avoid spending work on an oversized text.
ZeltoLanguagePack ZeltoLanguagePack::readJson(const QString &jsonText)
{
    if (jsonText.size() > kMaxJsonLength)
        throw FormatError(QStringLiteral("Language pack is too large."));
    const JsonValue root = JsonValue::parse(jsonText);
    if (!root.isObject())
        throw FormatError(QStringLiteral("Language pack must be a JSON object."));
    if (valueText(root.value(QStringLiteral("format"))) != kFormat)
        throw FormatError(QStringLiteral("Unsupported ZELTO language pack format."));

    ZeltoLanguagePack pack;
    // The code is normalised before it is checked: "DE-at" becomes "de" and is accepted, while a
    // single letter is refused.
    pack.code = ZeltoLanguagePackRegistry::normalizeCode(valueText(root.value(QStringLiteral("code"))));
    static const QRegularExpression codePattern(QStringLiteral("^[a-z]{2,8}$"));
    if (!codePattern.match(pack.code).hasMatch())
        throw FormatError(QStringLiteral("Language code must contain 2-8 lowercase letters."));
    pack.direction = valueText(root.value(QStringLiteral("direction"))).toLower();
    if (pack.direction != QLatin1String("rtl") && pack.direction != QLatin1String("ltr"))
        throw FormatError(QStringLiteral("Language direction must be rtl or ltr."));

    // The business profile is optional; a value that is not an object counts as an empty one and
    // does not refuse the pack.
    const JsonValue profileValue = root.value(QStringLiteral("business_profile"));
    const JsonValue profile = profileValue.isObject() ? profileValue : JsonValue::object();

    const JsonValue &names = root.member(QStringLiteral("names"));
    const JsonValue &translations = root.member(QStringLiteral("translations"));
    if (!names.isObject() || !translations.isObject())
        throw FormatError(QStringLiteral("Language names and translations are required."));

    // Name keys are language codes, so they are trimmed and lower-cased before use. Blank names
    // are dropped in a second pass, over the normalised table.
    ZeltoTextTable nameTable;
    for (const auto &[key, value] : names.members()) {
        checkTextLength(key);
        const QString text = valueText(value);
        checkTextLength(text);
        nameTable.set(key.trimmed().toLower(), text.trimmed());
    }
    for (const auto &[key, value] : nameTable.rows()) {
        if (!key.isEmpty() && !value.isEmpty())
            pack.names.set(key, value);
    }
    // Unlike names, translations keep their outer spaces: lookups compare the exact source text,
    // and trimming a key would stop it from being found. Trimming serves only to recognise blank
    // entries, which are skipped.
    for (const auto &[key, value] : translations.members()) {
        checkTextLength(key);
        const QString text = valueText(value);
        checkTextLength(text);
        if (!key.trimmed().isEmpty() && !text.trimmed().isEmpty())
            pack.translations.set(key, text);
    }
    if (pack.names.value(QStringLiteral("en")).isEmpty())
        throw FormatError(QStringLiteral("The language pack requires an English name."));

    pack.localeTag = valueText(root.value(QStringLiteral("locale_tag"))).trimmed();
    if (pack.localeTag.isEmpty())
        pack.localeTag = pack.code;
    pack.version = clampedVersion(root.value(QStringLiteral("version")));

    pack.countryCode = valueText(profile.value(QStringLiteral("country_code"))).trimmed().toUpper();
    pack.defaultCurrency = valueText(profile.value(QStringLiteral("default_currency"))).trimmed().toUpper();
    const JsonValue reporting = profile.value(QStringLiteral("reporting_currency"));
    // Only a null value falls back to USD; an empty string stays empty.
    pack.reportingCurrency = reporting.isNull() ? QStringLiteral("USD") : valueText(reporting).trimmed().toUpper();
    const JsonValue allowed = profile.value(QStringLiteral("allowed_currencies"));
    if (allowed.isArray()) {
        static const QRegularExpression currencyPattern(QStringLiteral("^[A-Z]{3,8}$"));
        // An unsuitable currency is skipped without refusing the pack: "usd " is kept as "USD",
        // "US" is dropped for being too short.
        for (const JsonValue &item : allowed.items()) {
            const QString currency = valueText(item).trimmed().toUpper();
            if (currencyPattern.match(currency).hasMatch())
                pack.allowedCurrencies.append(currency);
        }
    }
    return pack;
}

// Writes the layout that readJson accepts. The business profile appears only when a country or a
// default currency is set, and the reporting and allowed currencies are written only along with
// it.
JsonValue ZeltoLanguagePack::toJson() const
{
    const auto tableObject = [](const ZeltoTextTable &table) {
        std::vector<JsonValue::Member> members;
        members.reserve(static_cast<size_t>(table.size()));
        for (const auto &[key, value] : table.rows())
            members.emplace_back(key, JsonValue(value));
        return JsonValue::object(std::move(members));
    };
    JsonValue document = JsonValue::object({
        {QStringLiteral("format"), JsonValue(kFormat)},
        {QStringLiteral("version"), JsonValue(version)},
        {QStringLiteral("code"), JsonValue(code)},
        {QStringLiteral("locale_tag"), JsonValue(localeTag)},
        {QStringLiteral("direction"), JsonValue(direction)},
        {QStringLiteral("names"), tableObject(names)},
        {QStringLiteral("translations"), tableObject(translations)},
    });
    if (!countryCode.isEmpty() || !defaultCurrency.isEmpty()) {
        std::vector<JsonValue> currencies;
        for (const QString &currency : allowedCurrencies)
            currencies.emplace_back(currency);
        document.insert(QStringLiteral("business_profile"),
                        JsonValue::object({
                            {QStringLiteral("country_code"), JsonValue(countryCode)},
                            {QStringLiteral("default_currency"), JsonValue(defaultCurrency)},
                            {QStringLiteral("reporting_currency"), JsonValue(reportingCurrency)},
                            {QStringLiteral("allowed_currencies"), JsonValue::array(std::move(currencies))},
                        }));
    }
    return document;
}

// "tr_TR" and " TR-tr " both become "tr". A code that begins with a separator becomes empty.
QString ZeltoLanguagePackRegistry::normalizeCode(const QString &code)
{
    QString normalized = code.trimmed().toLower();
    for (qsizetype i = 0; i < normalized.size(); ++i) {
        if (normalized.at(i) == QLatin1Char('-') || normalized.at(i) == QLatin1Char('_')) {
            normalized.truncate(i);
            break;
        }
    }
    return normalized;
}

// The pack's code is used as the key unchanged, so it must already be normalised, as readJson
// leaves it; lookups normalise the code they are given and would miss any other spelling. A pack
// with a built-in code is ignored silently, and an existing pack with the same code is replaced.
void ZeltoLanguagePackRegistry::registerPack(const ZeltoLanguagePack &pack)
{
    RegistryState &state = registry();
    // The pack is copied before the lock is taken, so other threads do not wait for a large table
    // to be copied.
    auto entry = std::make_shared<const PackEntry>(pack);
    const std::lock_guard guard(state.lock);
    if (state.compiled.contains(pack.code))
        return;
    state.packs.insert(pack.code, std::move(entry));
    ++state.generation;
}

// Built-in codes are left alone. For a code that is not registered nothing is removed, but the
// generation still rises and the threads empty their caches.
void ZeltoLanguagePackRegistry::unregister(const QString &code)
{
    RegistryState &state = registry();
    const QString normalized = normalizeCode(code);
    SharedPack dropped; // let go outside the lock
    const std::lock_guard guard(state.lock);
    if (state.compiled.contains(normalized))
        return;
    dropped = state.packs.take(normalized);
    ++state.generation;
}

void ZeltoLanguagePackRegistry::clear()
{
    RegistryState &state = registry();
    // Declared before the guard, so it is destroyed after the lock is released, and freeing large
    // packs holds up no reader.
    QMap<QString, SharedPack> dropped;
    const std::lock_guard guard(state.lock);
    // Goes back to the built-in packs, not to an empty registry.
    dropped = std::exchange(state.packs, state.compiled);
    ++state.generation;
}

// The result points at the pack but shares ownership of the whole entry, so the pack stays alive
// for the caller even after it is unregistered.
std::shared_ptr<const ZeltoLanguagePack> ZeltoLanguagePackRegistry::find(const QString &code)
{
    SharedPack entry = registry().find(normalizeCode(code));
    if (!entry)
        return nullptr;
    const ZeltoLanguagePack *pack = &entry->pack;
    return std::shared_ptr<const ZeltoLanguagePack>(std::move(entry), pack);
}

// The hold taken by find() ends with this call. The pointer is good only while the registry or
// another holder keeps the pack, so callers that may overlap with a change of the registry need
// find().
const ZeltoLanguagePack *ZeltoLanguagePackRegistry::pack(const QString &code)
{
    return find(code).get();
}

bool ZeltoLanguagePackRegistry::contains(const QString &code)
{
    return find(code) != nullptr;
}

QStringList ZeltoLanguagePackRegistry::codes()
{
    RegistryState &state = registry();
    const std::lock_guard guard(state.lock);
    return state.packs.keys();
}

// False for a code that is not registered, as for a left-to-right pack.
bool ZeltoLanguagePackRegistry::isRtl(const QString &code)
{
    const auto found = find(code);
    return found && found->isRtl();
}

// Returns a copy of the table, independent of later registry changes.
ZeltoTextTable ZeltoLanguagePackRegistry::translations(const QString &code)
{
    const auto found = find(code);
    return found ? found->translations : ZeltoTextTable();
}

// Exact lookup only. An unknown code, an absent source and a blank translation all give nullopt,
// so the caller needs one fallback for the three.
std::optional<QString> ZeltoLanguagePackRegistry::translate(const QString &code, const QString &source)
{
    const auto found = find(code);
    if (!found)
        return std::nullopt;
    const QString *value = found->translations.find(source);
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return *value;
}

std::optional<QString> ZeltoLanguagePackRegistry::translateInterpolated(const QString &code, const QString &text)
{
    InterpolationCache &state = threadInterpolation();
    const QString normalized = normalizeCode(code);
    // The null character keeps code and text apart; without it "tr" with "abc" and "tra" with "bc"
    // would share a key.
    const QString key = normalized + QChar(u'\0') + text;
    if (const auto hit = state.resolved.constFind(key); hit != state.resolved.constEnd())
        return *hit;
    if (state.missing.contains(key))
        return std::nullopt;

    std::optional<QString> result;
    SharedPack held;
    // Longer texts are not searched at all. They end up among the misses below, like texts that
    // match nothing.
    if (text.size() <= kMaxInterpolatedTextLength) {
        // The thread holds the pack whose index it walks until the registry changes.
        held = state.packs.value(normalized);
        if (!held) {
            held = registry().find(normalized);
            if (held)
                state.packs.insert(normalized, held);
        }
    }
    if (held) {
        const EntryIndex &index = held->patternIndex();
        QList<const InterpolatedEntry *> candidates;
        // An entry sits in one bucket, but the same pair can occur several times in a text, and
        // the set keeps the entry from being tried again.
        QSet<const InterpolatedEntry *> seen;
        const auto collect = [&](quint64 prefix) {
            const auto found = index.constFind(prefix);
            if (found == index.constEnd())
                return;
            for (const InterpolatedEntry *entry : *found) {
                if (!seen.contains(entry)) {
                    seen.insert(entry);
                    candidates.append(entry);
                }
            }
        };
        if (!index.isEmpty()) {
            // Looks up the pair at each position, since an anchor may begin anywhere in the text.
            // Candidates are ordered by where their pair first occurs, then by pattern length
            // within a bucket, and the first match wins; pattern length does not rank entries
            // across buckets.
            for (qsizetype i = 0; i + 1 < text.size(); ++i)
                collect(pairAt(text, i));
            // Entries with an anchor of fewer than two units cannot be found by a pair, so they
            // are added for every text, behind the others.
            collect(kShortAnchor);
        }
        for (const InterpolatedEntry *entry : std::as_const(candidates)) {
            // A shared pair does not prove that the whole anchor is there. This search is cheaper
            // than the matcher, which allocates its failure table for each attempt.
            if (!entry->anchor.isEmpty() && !text.contains(entry->anchor))
                continue;
            const std::optional<QStringList> groups = PieceMatcher(text, entry->pieces).match();
            if (groups) {
                result = fillTemplate(*entry, *groups);
                break;
            }
        }
    }

    if (result) {
        // Either collection reaching the limit empties both, which bounds the memory of each
        // thread without tracking the age of results.
        if (state.resolved.size() >= kResultCacheLimit) {
            state.resolved.clear();
            state.missing.clear();
        }
        state.resolved.insert(key, *result);
        return result;
    }
    if (state.missing.size() >= kResultCacheLimit) {
        state.resolved.clear();
        state.missing.clear();
    }
    // Misses are kept too, so a text that fits no pattern is not matched again until the caches
    // are emptied.
    state.missing.insert(key);
    return std::nullopt;
}

// The `compiled` map holds this pack for the life of the registry, so the reference stays valid
// after clear().
const ZeltoLanguagePack &ZeltoLanguagePackRegistry::compiledTurkish()
{
    // The compiled packs are made with the registry and never change.
    return registry().compiled.constFind(QStringLiteral("tr")).value()->pack;
}

quint64 ZeltoLanguagePackRegistry::generation() { return registry().generation.load(); }
// This size and the next count the calling thread's cache alone, and asking first drops results
// from an older generation.
qsizetype ZeltoLanguagePackRegistry::resolvedCacheSize() { return threadInterpolation().resolved.size(); }
qsizetype ZeltoLanguagePackRegistry::missingCacheSize() { return threadInterpolation().missing.size(); }
