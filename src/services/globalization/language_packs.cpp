/*
 * Measures how many canonical interface keys each language pack translates, keeps the stored
 * status and the in-memory pack registry in line with that, and logs changes as a chain of hashed
 * events. Coverage is measured again before packs are loaded, listed or chosen, because those
 * steps rely on the stored is_enabled and status columns. Installing a pack and changing the
 * interface language each write their rows and their event in one transaction, and register packs
 * only after it has committed. The canonical key set is shared by every measurement and is built
 * once per process.
 */
#include "services/globalization/globalization_service.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_language_pack.h"
#include "core/registry/app_module_registry.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <sqlite3.h>

namespace {

// Share of canonical keys a pack must translate to be ready. With 1000 keys, 980 translations are
// enough and 979 are not. Installing and revalidating must use the same limit, or a pack would
// change status at the next reload.
constexpr double kReadyCompleteness = 0.98;

// Codes that an installed pack may not take, because installLanguagePack writes with INSERT OR
// REPLACE and could overwrite the built-in row.
bool isBuiltInCode(const QString &code)
{
    static const QSet<QString> codes{QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"),
                                     QStringLiteral("en"), QStringLiteral("tr")};
    return codes.contains(code);
}

// Walks the canonical keys rather than the pack's own, so extra keys earn nothing and the count
// cannot exceed the size of the set. A translation of only white space counts as missing.
qint64 coveredKeys(const ZeltoLanguagePack &pack, const QSet<QString> &canonical)
{
    qint64 covered = 0;
    for (const QString &key : canonical) {
        const QString *value = pack.translations.find(key);
        if (value && !value->trimmed().isEmpty())
            ++covered;
    }
    return covered;
}

// The order of the parts is part of the stored format: _appendAudit and verifyAuditChain must pass
// the same fields in the same order, and changing the order or the separator would make existing
// events fail verification.
QString eventHash(const QStringList &parts)
{
    return QString::fromLatin1(core::crypto::sha256(parts.join(QLatin1Char('|')).toUtf8()).toHex());
}

// SQLite reports autocommit as nonzero while no transaction is open, and it refuses a BEGIN inside
// an open one. When work joins a caller's transaction, commit and rollback stay with that caller.
template<typename Work>
void inTransaction(SQLite::Database &db, Work work)
{
    // Inside a caller's transaction the rows are written there; else in one of their own.
    if (sqlite3_get_autocommit(db.getHandle()) != 0)
        sql::transaction(db, work);
    else
        work();
}

} // namespace

// Union of the phrase catalog, the module registry's keys and the Turkish core keys; a key found
// in several of them counts once. The set is built on the first call and then kept, so later
// changes to its sources are not seen until the process restarts.
const QSet<QString> &GlobalizationService::languagePackCanonicalKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> set;
        for (const auto &entry : ZeltoCatalogs::phraseCatalog().entries)
            set.insert(entry.first);
        for (const QString &key : AppModuleRegistry::languagePackCanonicalKeys())
            set.insert(key);
        for (const auto &row : ZeltoCatalogs::turkishCore().rows())
            set.insert(row.first);
        return set;
    }();
    return keys;
}

// Stored figures go stale when the canonical set grows: a pack with 980 of 1000 keys is ready, but
// with 1010 keys it reaches only about 0.970 and becomes incomplete. Built-in rows are set to full
// coverage without reading their text; other packs are parsed and counted again. When the first
// pass finds a difference, the second measures everything anew inside the transaction instead of
// reusing the earlier findings.
void GlobalizationService::_revalidateLanguagePackCoverage(SQLite::Database &db)
{
    const QSet<QString> &canonical = languagePackCanonicalKeys();
    const qint64 canonicalCount = canonical.size();
    const QString now = core::nowIsoUtc();
    // One pass over the rows; it writes the corrections it finds only when asked, and tells
    // whether there are any.
    const auto pass = [&](bool write) {
        bool corrected = false;
        // The same condition serves the probe and the update, so the update touches just the rows
        // that are off and leaves updated_at alone on the rest. Its two placeholders both take the
        // canonical count and follow the three of the SET part.
        const QString stale = QStringLiteral(" WHERE is_builtin = 1 AND (translation_count <> ? OR canonical_count <> ? "
                                             "OR completeness <> 1.0 OR is_enabled <> 1 OR status <> 'builtin')");
        if (sql::scalar(db, QStringLiteral("SELECT 1 FROM global_language_packs") + stale + QStringLiteral(" LIMIT 1"),
                        {canonicalCount, canonicalCount})
                .isValid()) {
            corrected = true;
            if (write)
                sql::exec(db,
                          QStringLiteral("UPDATE global_language_packs SET translation_count = ?, canonical_count = ?, "
                                         "completeness = 1.0, is_enabled = 1, status = 'builtin', updated_at = ?")
                              + stale,
                          {canonicalCount, canonicalCount, now, canonicalCount, canonicalCount});
        }
        const auto rows = sql::select(
            db, QStringLiteral("SELECT code, pack_json, translation_count, canonical_count, completeness, is_enabled, "
                               "status FROM global_language_packs WHERE is_builtin = 0"));
        for (const QVariantMap &row : rows) {
            const QString code = row.value(QStringLiteral("code")).toString();
            qint64 translated = 0;
            QString status;
            try {
                const QVariant text = row.value(QStringLiteral("pack_json"));
                const ZeltoLanguagePack pack
                    = ZeltoLanguagePack::fromJson(text.isNull() ? QStringLiteral("{}") : text.toString());
                translated = coveredKeys(pack, canonical);
                // The test for a positive count avoids a division by zero; with no canonical keys
                // no pack is ready.
                const bool ready
                    = canonicalCount > 0 && double(translated) / double(canonicalCount) >= kReadyCompleteness;
                status = ready ? QStringLiteral("ready") : QStringLiteral("incomplete");
            } catch (const std::exception &) {
                // A pack that cannot be read gets no coverage and its own status, which tells it
                // apart from one that reads but lacks translations.
                translated = 0;
                status = QStringLiteral("disabled");
            }
            const double completeness = canonicalCount > 0 ? double(translated) / double(canonicalCount) : 0.0;
            const int enabled = status == QLatin1String("ready") ? 1 : 0;
            // Runs in the checking pass as well, so a pack that is no longer ready leaves the
            // registry even if its row is already correct. The opposite does not happen here: a
            // pack that becomes ready is registered by loadRuntimeLanguagePacks.
            if (!enabled)
                ZeltoLanguagePackRegistry::unregister(code);
            // Null becomes -1, which no count or share can equal, so a row with an empty figure is
            // always seen as different and gets filled in.
            const auto number = [&](const char *column) {
                const QVariant value = row.value(QLatin1String(column));
                return value.isNull() ? -1.0 : value.toDouble();
            };
            // Comparing doubles exactly works because completeness comes from the same division of
            // the same two counts: an unchanged pack gives the identical value. A comparison that
            // differed by rounding would cause a write at each start.
            const bool same = number("translation_count") == double(translated)
                && number("canonical_count") == double(canonicalCount) && number("completeness") == completeness
                && row.value(QStringLiteral("is_enabled")).toInt() == enabled
                && row.value(QStringLiteral("status")).toString() == status;
            if (!same) {
                corrected = true;
                if (write)
                    sql::exec(db,
                              QStringLiteral("UPDATE global_language_packs SET translation_count = ?, canonical_count = ?, "
                                             "completeness = ?, is_enabled = ?, status = ?, updated_at = ? WHERE code = ?"),
                              {translated, canonicalCount, completeness, enabled, status, now, code});
            }
        }
        return corrected;
    };
    // Asked first outside a write transaction, so that a start-up with nothing to correct takes no
    // write lock: committing one waits until no other connection reads the file (the quick check
    // beside the first reload reads it whole).
    if (pass(false))
        inTransaction(db, [&] { pass(true); });
}

// Rebuilds the registry from the table. Clearing first removes packs whose rows are gone, and
// revalidating before the query matters because the query selects by the status that revalidation
// may just have corrected.
void GlobalizationService::loadRuntimeLanguagePacks()
{
    ZeltoLanguagePackRegistry::clear();
    SQLite::Database &db = _db();
    _revalidateLanguagePackCoverage(db);
    const auto rows = sql::select(
        db, QStringLiteral("SELECT pack_json FROM global_language_packs WHERE is_builtin = 0 AND is_enabled = 1 "
                           "AND status = 'ready' ORDER BY code"));
    for (const QVariantMap &row : rows) {
        const QVariant text = row.value(QStringLiteral("pack_json"));
        try {
            ZeltoLanguagePackRegistry::registerPack(
                ZeltoLanguagePack::fromJson(text.isNull() ? QStringLiteral("{}") : text.toString()));
        } catch (const std::exception &) {
            // A stored pack that does not read is skipped.
        }
    }
}

// Lists packs of every status, so incomplete and disabled ones appear too. The call is not purely
// a read: revalidation may correct rows and unregister packs.
QList<QVariantMap> GlobalizationService::languagePacks()
{
    SQLite::Database &db = _db();
    _revalidateLanguagePackCoverage(db);
    return sql::select(db, QStringLiteral("SELECT * FROM global_language_packs ORDER BY is_builtin DESC, code"));
}

// All checks come before the transaction, so a refused pack changes neither the table, the event
// log nor the registry. Low coverage is no reason to refuse: a pack with 500 of 1000 keys is
// stored as incomplete, not enabled, and returned just like a ready one.
ZeltoLanguagePack GlobalizationService::installLanguagePack(const QString &json, const QString &actor)
{
    const ZeltoLanguagePack pack = ZeltoLanguagePack::fromJson(json);
    if (isBuiltInCode(pack.code))
        throw ArgumentError(QStringLiteral("Built-in language packs cannot be replaced."));
    const QSet<QString> &canonical = languagePackCanonicalKeys();
    const qint64 canonicalCount = canonical.size();
    const qint64 translated = coveredKeys(pack, canonical);
    const double completeness = canonicalCount > 0 ? double(translated) / double(canonicalCount) : 0.0;
    const bool enabled = canonicalCount > 0 && completeness >= kReadyCompleteness;
    const QString now = core::nowIsoUtc();
    if (pack.defaultCurrency.trimmed().isEmpty() || pack.allowedCurrencies.isEmpty())
        throw FormatError(QStringLiteral(
            "A production language pack requires business_profile.default_currency and allowed_currencies."));
    QSet<QString> referenced{format::normalizeCurrency(pack.defaultCurrency),
                             format::normalizeCurrency(pack.reportingCurrency)};
    for (const QString &code : pack.allowedCurrencies)
        referenced.insert(format::normalizeCurrency(code));
    QSet<QString> active;
    for (const QVariantMap &row : currencies())
        active.insert(row.value(QStringLiteral("code")).toString());
    // Contains with a set argument tests for a subset: a pack naming TRY and USD passes only if
    // both are active. The active codes are compared as stored, while the pack's codes are
    // normalised first.
    if (!active.contains(referenced))
        throw FormatError(QStringLiteral(
            "The language pack references a currency that is not active in the global currency registry."));

    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        // Replaces the whole row when the code is already stored, so created_at starts again with
        // each install. The text saved is the parsed pack written out again, not the caller's
        // JSON.
        sql::exec(db,
                  QStringLiteral("INSERT OR REPLACE INTO global_language_packs(code, locale_tag, direction, fallback_code, "
                                 "version, translation_count, canonical_count, completeness, pack_json, is_builtin, "
                                 "is_enabled, status, created_at, updated_at) VALUES (?, ?, ?, 'en', ?, ?, ?, ?, ?, 0, ?, "
                                 "?, ?, ?)"),
                  {pack.code, pack.localeTag, pack.direction, pack.version, translated, canonicalCount, completeness,
                   pack.toJson().toCompactText(), enabled ? 1 : 0,
                   enabled ? QStringLiteral("ready") : QStringLiteral("incomplete"), now, now});
        // Logged in the same transaction, so a pack cannot be stored without its event, nor an
        // event remain for a pack that was rolled back.
        _appendAudit(db, actor, pack.code, QStringLiteral("language_pack"), QStringLiteral("language_pack_installed"),
                     core::JsonValue::object({{QStringLiteral("version"), core::JsonValue(pack.version)},
                                              {QStringLiteral("translations"), core::JsonValue(translated)},
                                              {QStringLiteral("canonical"), core::JsonValue(canonicalCount)},
                                              {QStringLiteral("completeness"), core::JsonValue(completeness)},
                                              {QStringLiteral("enabled"), core::JsonValue(enabled)}}));
    });
    // Done after the commit, so a failed write leaves the registry as it was. The else branch
    // matters when an incomplete pack replaces a ready one with the same code, whose translations
    // would otherwise stay in use.
    if (enabled)
        ZeltoLanguagePackRegistry::registerPack(pack);
    else
        ZeltoLanguagePackRegistry::unregister(pack.code);
    return pack;
}

// Meant as a starting point for another language: with its code still set to tr,
// installLanguagePack rejects it as built in.
QString GlobalizationService::turkishTemplateJson()
{
    core::JsonValue translations = core::JsonValue::object();
    for (const auto &row : ZeltoCatalogs::turkishCore().rows())
        translations.insert(row.first, core::JsonValue(row.second));
    const core::JsonValue document = core::JsonValue::object({
        {QStringLiteral("format"), core::JsonValue("zelto_language_pack")},
        {QStringLiteral("version"), core::JsonValue(12)},
        {QStringLiteral("code"), core::JsonValue("tr")},
        {QStringLiteral("locale_tag"), core::JsonValue("tr_TR")},
        {QStringLiteral("direction"), core::JsonValue("ltr")},
        {QStringLiteral("names"),
         core::JsonValue::object({{QStringLiteral("ku"), core::JsonValue(QString::fromUtf8("تورکی"))},
                                  {QStringLiteral("ar"), core::JsonValue(QString::fromUtf8("التركية"))},
                                  {QStringLiteral("fa"), core::JsonValue(QString::fromUtf8("ترکی"))},
                                  {QStringLiteral("en"), core::JsonValue("Turkish")},
                                  {QStringLiteral("tr"), core::JsonValue(QString::fromUtf8("Türkçe"))}})},
        {QStringLiteral("business_profile"),
         core::JsonValue::object({{QStringLiteral("country_code"), core::JsonValue("TR")},
                                  {QStringLiteral("default_currency"), core::JsonValue("TRY")},
                                  {QStringLiteral("reporting_currency"), core::JsonValue("USD")},
                                  {QStringLiteral("allowed_currencies"),
                                   core::JsonValue::array({core::JsonValue("TRY"), core::JsonValue("USD")})}})},
        {QStringLiteral("translations"), translations},
    });
    return document.toIndentedText();
}

void GlobalizationService::setUiLanguage(const QString &code, const QString &actor)
{
    const QString normalized = code.trimmed().toLower();
    SQLite::Database &db = _db();
    _revalidateLanguagePackCoverage(db);
    // Built-in rows pass whatever their status, others must be both enabled and ready. The figures
    // are fresh because coverage was measured just before; an unknown code counts 0 and is
    // refused.
    const qint64 usable = sql::scalar(db,
                                      QStringLiteral("SELECT COUNT(*) FROM global_language_packs WHERE code = ? AND "
                                                     "(is_builtin = 1 OR (is_enabled = 1 AND status = 'ready'))"),
                                      {normalized})
                              .toLongLong();
    if (usable != 1)
        throw ArgumentError(QStringLiteral("Language pack is not ready."));
    // The language is kept both in the profile row and in the app_language setting; one
    // transaction keeps the two and the event in step.
    sql::transaction(db, [&] {
        sql::exec(db, QStringLiteral("UPDATE global_business_profiles SET ui_language = ?, updated_at = ? WHERE id = 1"),
                  {normalized, core::nowIsoUtc()});
        DatabaseService::_writeSetting(db, QStringLiteral("app_language"), normalized);
        _appendAudit(db, actor, QStringLiteral("1"), QStringLiteral("business_profile"),
                     QStringLiteral("ui_language_changed"),
                     core::JsonValue::object({{QStringLiteral("language"), core::JsonValue(normalized)}}));
    });
    loadRuntimeLanguagePacks();
}

// Links the new event to the newest one: if the last row has hash H1, the new row stores H1 as
// previous_hash and also hashes it in front of its own fields. The caller's transaction must cover
// both the read and the insert, otherwise another writer could append in between and two events
// would name the same predecessor.
void GlobalizationService::_appendAudit(SQLite::Database &db, const QString &actor, const QString &entityKey,
                                        const QString &entityType, const QString &eventType,
                                        const core::JsonValue &payload)
{
    const QVariant last =
        sql::scalar(db, QStringLiteral("SELECT event_hash FROM global_pack_events ORDER BY id DESC LIMIT 1"));
    const QString previous = last.isValid() && !last.isNull() ? last.toString() : QString();
    const QString now = core::nowIsoUtc();
    const QString payloadText = payload.toCompactText();
    const QString who = actor.trimmed();
    // Hashes exactly the values that are stored below, including the trimmed actor and the one
    // timestamp taken above. Reading the clock again or writing the payload in another form for
    // the insert would break verification.
    const QString hash = eventHash({previous, eventType, entityType, entityKey, payloadText, who, now});
    sql::exec(db,
              QStringLiteral("INSERT INTO global_pack_events(event_type, entity_type, entity_key, payload_json, "
                             "previous_hash, event_hash, actor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              {eventType, entityType, entityKey, payloadText, previous, hash, who, now});
}

// Walks the events from the oldest, carrying the hash the next row must name as its predecessor.
// If the second of three events is deleted, the third still names the second's hash while the
// first's is expected, so the result is false. A changed field shows up at its own row, where the
// recomputed hash no longer matches.
bool GlobalizationService::verifyAuditChain()
{
    const auto text = [](const QVariantMap &row, const char *column, const QString &whenNull = {}) {
        const QVariant value = row.value(QLatin1String(column));
        return value.isNull() ? whenNull : value.toString();
    };
    QString expected;
    for (const QVariantMap &row : sql::select(_db(), QStringLiteral("SELECT * FROM global_pack_events ORDER BY id"))) {
        const QVariant previous = row.value(QStringLiteral("previous_hash"));
        if (previous.isNull() || previous.toString() != expected)
            return false;
        // Works on the stored payload text without parsing it, since the same JSON with other
        // spacing would hash differently. A null payload is hashed as an empty object.
        const QString hash = eventHash({expected, text(row, "event_type"), text(row, "entity_type"),
                                        text(row, "entity_key"), text(row, "payload_json", QStringLiteral("{}")),
                                        text(row, "actor"), text(row, "created_at")});
        if (hash != text(row, "event_hash"))
            return false;
        expected = hash;
    }
    return true;
}

// Newest events first. A limit of 0 gives an empty list, and SQLite takes a negative one as no
// limit.
QList<QVariantMap> GlobalizationService::packEvents(int limit)
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM global_pack_events ORDER BY id DESC LIMIT ?"), {limit});
}
