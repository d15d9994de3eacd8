#include "services/globalization/globalization_service.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_language_pack.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <sqlite3.h>

namespace {

QStringList allowedCurrenciesOf(const QVariantMap &profile)
{
    QStringList codes;
    try {
        const core::JsonValue list =
            core::JsonValue::parse(profile.value(QStringLiteral("allowed_currencies_json")).toString());
        for (const core::JsonValue &item : list.items())
            codes.append(item.toString());
    } catch (const FormatError &) {
        // An unreadable list leaves the base currency alone, which configure adds.
    }
    return codes;
}

QDateTime isoMoment(const QString &text)
{
    QDateTime moment = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return moment;
}

constexpr double kReadyCompleteness = 0.98;

} // namespace

void GlobalizationService::configureRuntime()
{
    loadRuntimeLanguagePacks();
    SQLite::Database &db = m_database.database();
    const QVariantMap profile = activeProfile();
    const QString base = format::normalizeCurrency(profile.value(QStringLiteral("base_currency")).toString());

    GlobalMoneyProfile money;
    money.allowedCurrencies = allowedCurrenciesOf(profile);
    money.baseCurrency = base;
    money.countryCode = profile.value(QStringLiteral("country_code")).toString();
    money.reportingCurrency = profile.value(QStringLiteral("reporting_currency")).toString();
    money.datePattern = profile.value(QStringLiteral("date_pattern")).toString();
    money.timePattern = profile.value(QStringLiteral("time_pattern")).toString();
    money.decimalSeparator = profile.value(QStringLiteral("decimal_separator")).toString();
    money.groupingSeparator = profile.value(QStringLiteral("grouping_separator")).toString();
    money.numberLocale = profile.value(QStringLiteral("number_locale")).toString();

    const auto currencies = sql::select(
        db, QStringLiteral("SELECT code, symbol, minor_units FROM global_currency_registry WHERE is_active = 1 "
                           "ORDER BY code"));
    for (const QVariantMap &row : currencies) {
        const QString code = row.value(QStringLiteral("code")).toString();
        const QVariant minor = row.value(QStringLiteral("minor_units"));
        money.minorUnits.insert(code, minor.isNull() || minor.toString().isEmpty() ? 2 : minor.toInt());
        const QString symbol = row.value(QStringLiteral("symbol")).toString();
        money.symbols.insert(code, symbol.isEmpty() ? code : symbol);
    }

    const QDateTime now = core::Clock::nowUtc();
    QSet<QString> seen;
    money.rates.append({base, 1.0});
    seen.insert(base);
    const auto rates = sql::select(
        db, QStringLiteral("SELECT quote_currency, rate, effective_at, valid_until FROM global_exchange_rates "
                           "WHERE base_currency = ? ORDER BY effective_at DESC, id DESC"),
        {base});
    for (const QVariantMap &row : rates) {
        const QString quote = row.value(QStringLiteral("quote_currency")).toString();
        if (seen.contains(quote))
            continue;
        const QDateTime effective = isoMoment(row.value(QStringLiteral("effective_at")).toString());
        if (!effective.isValid() || effective > now)
            continue;
        const QString validUntilText = row.value(QStringLiteral("valid_until")).toString().trimmed();
        if (!validUntilText.isEmpty()) {
            const QDateTime validUntil = isoMoment(validUntilText);
            if (validUntil.isValid() && validUntil <= now)
                continue;
        }
        seen.insert(quote);
        money.rates.append({quote, row.value(QStringLiteral("rate")).toDouble()});
    }
    GlobalMoneyRuntime::configure(money);
}

const QSet<QString> &GlobalizationService::languagePackCanonicalKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> set;
        for (const auto &entry : ZeltoCatalogs::phraseCatalog().entries)
            set.insert(entry.first);
        for (const auto &row : ZeltoCatalogs::turkishCore().rows())
            set.insert(row.first);
        return set;
    }();
    return keys;
}

void GlobalizationService::_revalidateLanguagePackCoverage(SQLite::Database &db)
{
    const QSet<QString> &canonical = languagePackCanonicalKeys();
    const qint64 canonicalCount = canonical.size();
    const auto rows = sql::select(
        db, QStringLiteral("SELECT code, is_builtin, pack_json, translation_count, canonical_count, completeness, "
                           "is_enabled, status FROM global_language_packs"));
    for (const QVariantMap &row : rows) {
        const QString code = row.value(QStringLiteral("code")).toString();
        qint64 translated = canonicalCount;
        double completeness = 1.0;
        int enabled = 1;
        QString status = QStringLiteral("builtin");
        if (row.value(QStringLiteral("is_builtin")).toInt() != 1) {
            try {
                QString text = row.value(QStringLiteral("pack_json")).toString();
                const ZeltoLanguagePack pack = ZeltoLanguagePack::fromJson(text.trimmed().isEmpty() ? QStringLiteral("{}") : text);
                translated = 0;
                for (const QString &key : canonical) {
                    const QString *value = pack.translations.find(key);
                    if (value && !value->trimmed().isEmpty())
                        ++translated;
                }
                completeness = canonicalCount > 0 ? double(translated) / double(canonicalCount) : 0.0;
                const bool ready = completeness >= kReadyCompleteness;
                enabled = ready ? 1 : 0;
                status = ready ? QStringLiteral("ready") : QStringLiteral("incomplete");
            } catch (const std::exception &) {
                translated = 0;
                completeness = 0;
                enabled = 0;
                status = QStringLiteral("disabled");
            }
            if (status != QLatin1String("ready"))
                ZeltoLanguagePackRegistry::unregister(code);
        }
        const bool changed = row.value(QStringLiteral("translation_count")).toLongLong() != translated
            || row.value(QStringLiteral("canonical_count")).toLongLong() != canonicalCount
            || row.value(QStringLiteral("completeness")).toDouble() != completeness
            || row.value(QStringLiteral("is_enabled")).toInt() != enabled
            || row.value(QStringLiteral("status")).toString() != status;
        if (changed) {
            sql::exec(db,
                      QStringLiteral("UPDATE global_language_packs SET translation_count = ?, canonical_count = ?, "
                                     "completeness = ?, is_enabled = ?, status = ?, updated_at = ? WHERE code = ?"),
                      {translated, canonicalCount, completeness, enabled, status, core::nowIsoUtc(), code});
        }
    }
}

void GlobalizationService::loadRuntimeLanguagePacks()
{
    ZeltoLanguagePackRegistry::clear();
    SQLite::Database &db = m_database.database();
    // Inside a caller's transaction the rows are written there; else in one of their own.
    if (sqlite3_get_autocommit(db.getHandle()) != 0)
        sql::transaction(db, [&] { _revalidateLanguagePackCoverage(db); });
    else
        _revalidateLanguagePackCoverage(db);
    const auto rows = sql::select(
        db, QStringLiteral("SELECT pack_json FROM global_language_packs WHERE is_builtin = 0 AND is_enabled = 1 "
                           "AND status = 'ready' ORDER BY code"));
    for (const QVariantMap &row : rows) {
        QString text = row.value(QStringLiteral("pack_json")).toString();
        if (text.trimmed().isEmpty())
            text = QStringLiteral("{}");
        try {
            ZeltoLanguagePackRegistry::registerPack(ZeltoLanguagePack::fromJson(text));
        } catch (const std::exception &) {
            // A stored pack that does not read is skipped.
        }
    }
}

QVariantMap GlobalizationService::activeProfile()
{
    const QVariantMap row = sql::selectOne(m_database.database(),
                                           QStringLiteral("SELECT * FROM global_business_profiles WHERE id = 1"));
    if (row.isEmpty())
        throw StateError(QStringLiteral("Global business profile is missing."));
    return row;
}

void GlobalizationService::setUiLanguage(const QString &code, const QString &actor)
{
    (void)actor;
    const QString normalized = code.trimmed().toLower();
    SQLite::Database &db = m_database.database();
    const QVariantMap pack = sql::selectOne(
        db, QStringLiteral("SELECT is_builtin, is_enabled, status FROM global_language_packs WHERE code = ?"),
        {normalized});
    const bool ready = !pack.isEmpty()
        && (pack.value(QStringLiteral("is_builtin")).toInt() == 1
            || (pack.value(QStringLiteral("is_enabled")).toInt() == 1
                && pack.value(QStringLiteral("status")).toString() == QLatin1String("ready")));
    if (!ready)
        throw ArgumentError(QStringLiteral("Language pack is not ready."));
    sql::transaction(db, [&] {
        sql::exec(db, QStringLiteral("UPDATE global_business_profiles SET ui_language = ?, updated_at = "
                                     "STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = 1"),
                  {normalized});
        DatabaseService::_writeSetting(db, QStringLiteral("app_language"), normalized);
    });
    loadRuntimeLanguagePacks();
}

bool GlobalizationService::verifyAuditChain()
{
    const auto text = [](const QVariantMap &row, const char *column, const QString &whenNull = {}) {
        const QVariant value = row.value(QLatin1String(column));
        return value.isNull() ? whenNull : value.toString();
    };
    QString expected;
    for (const QVariantMap &row : sql::select(m_database.database(), QStringLiteral("SELECT * FROM global_pack_events ORDER BY id"))) {
        const QVariant previous = row.value(QStringLiteral("previous_hash"));
        if (previous.isNull() || previous.toString() != expected)
            return false;
        const QString material = QStringList{expected,
                                             text(row, "event_type"),
                                             text(row, "entity_type"),
                                             text(row, "entity_key"),
                                             text(row, "payload_json", QStringLiteral("{}")),
                                             text(row, "actor"),
                                             text(row, "created_at")}
                                     .join(QLatin1Char('|'));
        const QString hash = QString::fromLatin1(core::crypto::sha256(material.toUtf8()).toHex());
        if (hash != text(row, "event_hash"))
            return false;
        expected = hash;
    }
    return true;
}
