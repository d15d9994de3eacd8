/*
 * Reads and writes the country-dependent part of the globalization settings. Activating a profile
 * checks the country pack, language and currencies, seeds tax rows, then writes the business
 * profile, its mirrored settings and an audit entry in one transaction before the runtime is
 * configured again. Saving a custom pack stores it with its address and adapter rows, then seeds
 * tax rows from the stored copy. Jurisdiction and adapter codes link these tables: both paths
 * build default codes from the country code with the same suffixes, and configuring an adapter
 * finds the business profile through its adapter code.
 */
#include "services/globalization/globalization_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_schema.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A missing column and an SQL NULL both come back as a null QString, so callers can bind or
// compare the result without checking the variant first.
QString nullableText(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// An empty text still counts as a value here; only a missing column or an SQL NULL does not.
bool hasValue(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull();
}

// Falls back to a code derived from the country when the pack names none: a pack for IQ without
// its own code gives "IQ-GENERIC". saveCustomCountryPack writes the same form, so the two must
// change together.
QString jurisdictionCodeOf(const QVariantMap &pack)
{
    return hasValue(pack, "tax_jurisdiction_code")
        ? pack.value(QStringLiteral("tax_jurisdiction_code")).toString()
        : pack.value(QStringLiteral("country_code")).toString() + QStringLiteral("-GENERIC");
}

// Same fallback as for the jurisdiction, with another suffix: IQ gives "IQ-EXPORT". That is also
// the adapter_code saveCustomCountryPack inserts, so a profile activated from such a pack refers
// to an adapter row that was stored with it.
QString adapterCodeOf(const QVariantMap &pack)
{
    return hasValue(pack, "compliance_adapter_code")
        ? pack.value(QStringLiteral("compliance_adapter_code")).toString()
        : pack.value(QStringLiteral("country_code")).toString() + QStringLiteral("-EXPORT");
}

// Keeps the order of the list, so a caller that needs stable text has to sort first, as
// activateProfile does.
core::JsonValue codeArray(const QStringList &codes)
{
    core::JsonValue array = core::JsonValue::array();
    for (const QString &code : codes)
        array.append(core::JsonValue(code));
    return array;
}

// The map is built on the first call and shared afterwards; the function-local static makes that
// first build happen once even with several threads. Packs have no Turkish name column that
// localizedCountryName reads, so a country absent here is shown in English.
const QHash<QString, QString> &turkishCountryNames()
{
    static const QHash<QString, QString> names = [] {
        const char *const rows[][2] = {
            {"IQ", "Irak"}, {"SA", "Suudi Arabistan"}, {"AE", "Birleşik Arap Emirlikleri"}, {"KW", "Kuveyt"},
            {"QA", "Katar"}, {"BH", "Bahreyn"}, {"OM", "Umman"}, {"YE", "Yemen"}, {"JO", "Ürdün"},
            {"LB", "Lübnan"}, {"SY", "Suriye"}, {"PS", "Filistin"}, {"EG", "Mısır"}, {"SD", "Sudan"},
            {"LY", "Libya"}, {"TN", "Tunus"}, {"DZ", "Cezayir"}, {"MA", "Fas"}, {"MR", "Moritanya"},
            {"SO", "Somali"}, {"DJ", "Cibuti"}, {"KM", "Komorlar"}, {"IR", "İran"}, {"TR", "Türkiye"},
            {"US", "Amerika Birleşik Devletleri"}, {"GB", "Birleşik Krallık"}, {"CA", "Kanada"},
            {"AU", "Avustralya"}, {"NZ", "Yeni Zelanda"}, {"IE", "İrlanda"}, {"SG", "Singapur"},
            {"IN", "Hindistan"}, {"ZA", "Güney Afrika"}, {"MY", "Malezya"}, {"PH", "Filipinler"},
            {"NG", "Nijerya"}, {"KE", "Kenya"}, {"GH", "Gana"}, {"ZZ", "Uluslararası"},
        };
        QHash<QString, QString> map;
        // Keys are plain ASCII, but the names hold letters outside Latin-1, such as the first one
        // in "İran", and must be decoded as UTF-8.
        for (const auto &row : rows)
            map.insert(QLatin1String(row[0]), QString::fromUtf8(row[1]));
        return map;
    }();
    return names;
}

} // namespace

// Inactive packs are left out, in line with activateProfile, which refuses them.
QList<QVariantMap> GlobalizationService::countries()
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM global_country_packs WHERE is_active = 1 "
                                             "ORDER BY region_group, name_en"));
}

QList<QVariantMap> GlobalizationService::documentProfiles()
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM global_document_profiles "
                                             "ORDER BY country_code, document_type, language_code"));
}

// Adds up row counts from the tables that exist and reports whether the sum is above zero. With
// only invoices and payments present, the query is one SELECT of two bracketed counts joined by "
// + ".
bool GlobalizationService::hasFinancialData()
{
    SQLite::Database &db = _db();
    QStringList parts;
    // Voided invoices do not count as data; COALESCE treats a null flag as not voided. The tables
    // below are counted in full.
    if (sql::tableExists(db, QStringLiteral("invoices")))
        parts << QStringLiteral("(SELECT COUNT(*) FROM invoices WHERE COALESCE(is_voided, 0) = 0)");
    for (const char *table : {"purchases", "payments", "expenses", "accounting_journal"}) {
        // Naming a table that does not exist would make the whole statement fail, hence the check
        // for each one. A table name cannot be bound as a parameter, so it is put into the text
        // from this fixed list.
        if (sql::tableExists(db, QLatin1String(table)))
            parts << QStringLiteral("(SELECT COUNT(*) FROM %1)").arg(QLatin1String(table));
    }
    // With no parts the text would be a bare SELECT, which is not valid SQL.
    if (parts.isEmpty())
        return false;
    return sql::scalar(db, QStringLiteral("SELECT ") + parts.join(QStringLiteral(" + "))).toLongLong() > 0;
}

// Creates the jurisdiction, its tax codes and the zero rates for a pack. It can run again for the
// same pack: inserts that conflict with existing rows are ignored, and rates are added only where
// a code has none, so values already configured are kept.
void GlobalizationService::_ensureTaxJurisdiction(SQLite::Database &db, const QVariantMap &pack)
{
    // The tax tables belong to the tax engine; a file without them has nothing to link.
    for (const char *table : {"tax_jurisdictions", "tax_codes", "tax_rates"}) {
        if (!sql::tableExists(db, QLatin1String(table)))
            return;
    }
    const QString country = pack.value(QStringLiteral("country_code")).toString();
    const QString code = jurisdictionCodeOf(pack);
    const QString now = core::nowIsoUtc();
    // An existing jurisdiction is left as it is, including its name and currency, even if the pack
    // has changed since.
    sql::exec(db,
              QStringLiteral("INSERT OR IGNORE INTO tax_jurisdictions(jurisdiction_code, country_code, name, currency, "
                             "integration_mode, official_endpoint, validation_profile, is_active, legal_notice, "
                             "created_at, updated_at) VALUES (?, ?, ?, ?, 'export_only', '', 'UBL-2.1', 1, ?, ?, ?)"),
              {code, country, nullableText(pack, "name_en") + QString::fromUtf8(" — accountant configured"),
               nullableText(pack, "default_currency"),
               QStringLiteral("Export-ready accounting data only. Rates and filing require authorized local review."),
               now, now});
    // The id is looked up by code because an ignored insert creates no row, and the last insert id
    // would then belong to something else.
    const QVariant id =
        sql::scalar(db, QStringLiteral("SELECT id FROM tax_jurisdictions WHERE jurisdiction_code = ? LIMIT 1"), {code});
    if (!id.isValid() || id.isNull())
        return;
    // The columns are tax code, display name, category and recoverable percent. The percent is
    // held as text so that a row fits one array type, and is converted when bound.
    const char *const codes[][4] = {
        {"STANDARD", "Standard — accountant configured", "standard", "100"},
        {"ZERO", "Zero-rated", "zero", "100"},
        {"EXEMPT", "Exempt", "exempt", "0"},
        {"OUT", "Out of scope", "out_of_scope", "0"},
    };
    for (const auto &row : codes) {
        // Only EXEMPT and OUT ask for an exemption reason; STANDARD and ZERO do not.
        const bool needsReason = qstrcmp(row[0], "EXEMPT") == 0 || qstrcmp(row[0], "OUT") == 0;
        sql::exec(db,
                  QStringLiteral("INSERT OR IGNORE INTO tax_codes(jurisdiction_id, tax_code, name, category, "
                                 "recoverable_percent, requires_exemption_reason, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {id, QLatin1String(row[0]), QString::fromUtf8(row[1]), QLatin1String(row[2]),
                   QString::fromLatin1(row[3]).toDouble(), needsReason ? 1 : 0, now});
    }
    // STANDARD is left out on purpose: it gets no rate here, because its percentage has to be
    // entered locally. The CASE fixes the order in which the zero rates are inserted.
    const auto zeroCodes = sql::select(
        db, QStringLiteral("SELECT id FROM tax_codes WHERE jurisdiction_id = ? AND tax_code IN ('ZERO', 'EXEMPT', 'OUT') "
                           "ORDER BY CASE tax_code WHEN 'ZERO' THEN 0 WHEN 'EXEMPT' THEN 1 ELSE 2 END"),
        {id});
    for (const QVariantMap &row : zeroCodes) {
        const QVariant codeId = row.value(QStringLiteral("id"));
        // Any existing rate, whatever its dates or direction, stops the default from being added.
        // This check is what keeps repeated runs from piling up rates, since the insert below has
        // no OR IGNORE.
        if (sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tax_rates WHERE tax_code_id = ?"), {codeId}).toLongLong()
            > 0)
            continue;
        // The rate is 0 percent in both directions, with an early start date and no end date, so
        // it covers documents from 2000 onwards.
        sql::exec(db,
                  QStringLiteral("INSERT INTO tax_rates(tax_code_id, direction, rate_percent, price_includes_tax, "
                                 "valid_from, valid_to, authority_reference, created_by, created_at) VALUES (?, 'both', 0, "
                                 "0, '2000-01-01', NULL, 'Non-standard category; verify local eligibility', 'system', ?)"),
                  {codeId, now});
    }
}

// Makes a country, language and set of currencies the active business profile. All argument checks
// come before the first write, so an ArgumentError raised here leaves the database as it was.
void GlobalizationService::activateProfile(const Activation &activation)
{
    const QString country = activation.countryCode.trimmed().toUpper();
    const QString language = activation.languageCode.trimmed().toLower();
    const QString base = format::normalizeCurrency(activation.baseCurrency);
    const QString reporting = format::normalizeCurrency(activation.reportingCurrency);
    SQLite::Database &db = _db();

    // Only an active pack is accepted, and it supplies the locale, time zone, date, number and
    // measurement values written below; the caller chooses only language, currencies and fiscal
    // month.
    const QVariantMap pack = sql::selectOne(
        db, QStringLiteral("SELECT * FROM global_country_packs WHERE country_code = ? AND is_active = 1 LIMIT 1"),
        {country});
    if (pack.isEmpty())
        throw ArgumentError(QStringLiteral("Country pack is not active."));
    // A built-in language is usable regardless of its flags; another one must be both enabled and
    // in status 'ready'.
    const qint64 usable = sql::scalar(db,
                                      QStringLiteral("SELECT COUNT(*) FROM global_language_packs WHERE code = ? AND "
                                                     "(is_builtin = 1 OR (is_enabled = 1 AND status = 'ready'))"),
                                      {language})
                              .toLongLong();
    if (usable == 0)
        throw ArgumentError(QStringLiteral("Language pack is not ready."));

    // The base and reporting currencies are always allowed, even if the caller's list omits them.
    // Base USD, reporting EUR and a list of USD and IQD give USD, EUR, IQD, with the second USD
    // dropped.
    QStringList allowed{base};
    for (const QString &code : QStringList{reporting} + activation.allowedCurrencies) {
        // Normalizing before the comparison lets two spellings that normalize alike count as one
        // currency.
        const QString normalized = format::normalizeCurrency(code);
        if (!allowed.contains(normalized))
            allowed.append(normalized);
    }
    QSet<QString> active;
    for (const QVariantMap &row : currencies())
        active.insert(row.value(QStringLiteral("code")).toString());
    for (const QString &code : allowed) {
        if (!active.contains(code))
            throw ArgumentError(QStringLiteral("One or more currencies are not active."));
    }
    // Sorting makes the stored JSON independent of the order the caller used: USD, EUR, IQD is
    // saved as EUR, IQD, USD.
    std::sort(allowed.begin(), allowed.end());
    const QString allowedJson = codeArray(allowed).toCompactText();
    const QString jurisdiction = jurisdictionCodeOf(pack);
    const QString adapter = adapterCodeOf(pack);

    // This runs before the transaction opens, so rows it adds stay even if the profile update
    // below fails. A later attempt finds them and adds nothing twice.
    _ensureTaxJurisdiction(db, pack);

    const QString now = core::nowIsoUtc();
    // An out-of-range month is pulled to the nearest valid one instead of being refused: 0 becomes
    // 1 and 15 becomes 12.
    const int month = std::clamp(activation.fiscalYearStartMonth, 1, 12);
    sql::transaction(db, [&] {
        // Shares the transaction so that the document profiles for this country and language and
        // the business profile are saved together or not at all.
        GlobalizationSchema::ensureDocumentProfiles(db, country, language, now);
        // The business profile is a single row with id 1, which must exist already, as this is an
        // UPDATE. The pack's locale_tag fills both locale_tag and number_locale, and
        // e_invoice_mode goes back to export_only on each activation.
        const int changed = sql::exec(
            db,
            QStringLiteral("UPDATE global_business_profiles SET country_code = ?, ui_language = ?, locale_tag = ?, "
                           "base_currency = ?, reporting_currency = ?, allowed_currencies_json = ?, time_zone = ?, "
                           "date_pattern = ?, time_pattern = ?, number_locale = ?, decimal_separator = ?, "
                           "grouping_separator = ?, digit_system = ?, measurement_system = ?, "
                           "fiscal_year_start_month = ?, tax_jurisdiction_code = ?, compliance_adapter_code = ?, "
                           "e_invoice_mode = 'export_only', config_version = 2, updated_at = ? WHERE id = 1"),
            {country, language, pack.value(QStringLiteral("locale_tag")), base, reporting, allowedJson,
             pack.value(QStringLiteral("time_zone")), pack.value(QStringLiteral("date_pattern")),
             pack.value(QStringLiteral("time_pattern")), pack.value(QStringLiteral("locale_tag")),
             pack.value(QStringLiteral("decimal_separator")), pack.value(QStringLiteral("grouping_separator")),
             pack.value(QStringLiteral("digit_system")), pack.value(QStringLiteral("measurement_system")), month,
             jurisdiction, adapter, now});
        // Zero changed rows means the profile row is missing. Throwing inside the transaction
        // stops the settings from being written for a profile that was not.
        if (changed != 1)
            throw StateError(QStringLiteral("Global business profile update failed."));
        // The same values are copied to the settings table under their keys; the base currency
        // goes to both global_base_currency and currency. Whoever changes one of these in the
        // profile must keep its copy in step.
        const std::pair<const char *, QString> settings[] = {
            {"global_country_code", country},
            {"global_base_currency", base},
            {"global_reporting_currency", reporting},
            {"global_time_zone", nullableText(pack, "time_zone")},
            {"global_locale_tag", nullableText(pack, "locale_tag")},
            {"global_digit_system", nullableText(pack, "digit_system")},
            {"business_allowed_currencies", allowedJson},
            {"currency", base},
            {"app_language", language},
            {"tax_default_jurisdiction", jurisdiction},
        };
        for (const auto &[key, value] : settings)
            DatabaseService::_writeSetting(db, QLatin1String(key), value);
        _appendAudit(db, activation.actor, QStringLiteral("1"), QStringLiteral("business_profile"),
                     QStringLiteral("profile_activated"),
                     core::JsonValue::object({{QStringLiteral("country"), core::JsonValue(country)},
                                              {QStringLiteral("language"), core::JsonValue(language)},
                                              {QStringLiteral("base_currency"), core::JsonValue(base)},
                                              {QStringLiteral("reporting_currency"), core::JsonValue(reporting)},
                                              {QStringLiteral("allowed_currencies"), codeArray(allowed)},
                                              {QStringLiteral("jurisdiction"), core::JsonValue(jurisdiction)},
                                              {QStringLiteral("adapter"), core::JsonValue(adapter)}}));
    });
    // Called after the transaction, so the runtime is configured from saved values and stays
    // untouched if anything above threw.
    configureRuntime();
}

// Stores a user-defined country pack with its address profile and export adapter, keyed by the
// country code. The pack is active at once, but it does not become the business profile until
// activateProfile is called.
void GlobalizationService::saveCustomCountryPack(const CountryPack &input)
{
    // The anchors make the pattern cover the whole text. Input is trimmed and upper-cased first,
    // so " iq " passes as IQ while "IRQ" fails as an alpha-2 code.
    static const QRegularExpression alpha2(QStringLiteral("^[A-Z]{2}$"));
    static const QRegularExpression alpha3(QStringLiteral("^[A-Z]{3}$"));
    const QString country = input.countryCode.trimmed().toUpper();
    const QString iso3 = input.iso3.trimmed().toUpper();
    if (!alpha2.match(country).hasMatch() || !alpha3.match(iso3).hasMatch())
        throw ArgumentError(QStringLiteral("ISO alpha-2 and alpha-3 codes are required."));
    QStringList names;
    // The order matters: names[0] to names[3] are bound to name_ku, name_ar, name_fa and name_en
    // below, and names[3] also labels the adapter.
    for (const char *key : {"ku", "ar", "fa", "en"}) {
        const QString name = input.names.value(QLatin1String(key)).toString().trimmed();
        if (name.isEmpty())
            throw ArgumentError(QStringLiteral("All four country names are required."));
        names << name;
    }
    const QString currency = format::normalizeCurrency(input.defaultCurrency);
    const QString now = core::nowIsoUtc();
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        // OR REPLACE removes a conflicting row and inserts a new one, so saving a code again
        // overwrites the earlier pack instead of merging with it. Formats, separators and default
        // language are fixed values, not caller input.
        sql::exec(db,
                  QStringLiteral("INSERT OR REPLACE INTO global_country_packs(country_code, iso3, region_group, name_ku, "
                                 "name_ar, name_fa, name_en, default_language, default_currency, locale_tag, time_zone, "
                                 "date_pattern, time_pattern, first_weekday, decimal_separator, grouping_separator, "
                                 "digit_system, measurement_system, phone_prefix, postal_code_label, "
                                 "tax_jurisdiction_code, compliance_adapter_code, config_json, is_preinstalled, "
                                 "is_active, updated_at) VALUES (?, ?, 'custom', ?, ?, ?, ?, 'en', ?, ?, ?, 'dd/MM/yyyy', "
                                 "'HH:mm', 6, '.', ',', 'latn', 'metric', ?, 'Postal code', ?, ?, "
                                 "'{\"source\":\"user_country_pack\"}', 0, 1, ?)"),
                  {country, iso3, names[0], names[1], names[2], names[3], currency, input.localeTag.trimmed(),
                   input.timeZone.trimmed(), input.phonePrefix.trimmed(), country + QStringLiteral("-GENERIC"),
                   country + QStringLiteral("-EXPORT"), now});
        sql::exec(db,
                  QStringLiteral("INSERT OR REPLACE INTO global_address_profiles(country_code, address_template, "
                                 "admin_area_label, locality_label, postal_code_label, postal_code_required, "
                                 "phone_min_length, phone_max_length, updated_at) VALUES (?, ?, 'State / Province', "
                                 "'City', 'Postal code', 0, 7, 15, ?)"),
                  {country, GlobalizationSchema::fullAddressTemplate(), now});
        // The adapter starts in export_only mode with no endpoint or credential reference.
        // Replacing an existing row also puts these back, so an adapter set up earlier has to be
        // configured again after its pack is saved.
        sql::exec(db,
                  QStringLiteral("INSERT OR REPLACE INTO global_compliance_adapters(adapter_code, country_code, "
                                 "display_name, document_standard, mode, certification_status, endpoint, "
                                 "validation_profile, credential_reference, config_json, last_validated_at, is_active, "
                                 "updated_at) VALUES (?, ?, ?, 'UBL-2.1', 'export_only', 'export_only', '', 'UBL-2.1', '', "
                                 "?, NULL, 1, ?)"),
                  {country + QStringLiteral("-EXPORT"), country,
                   names[3] + QString::fromUtf8(" — accountant-reviewed export"),
                   GlobalizationSchema::exportAdapterConfig(), now});
        _appendAudit(db, input.actor, country, QStringLiteral("country_pack"), QStringLiteral("country_pack_saved"),
                     core::JsonValue::object({{QStringLiteral("iso3"), core::JsonValue(iso3)},
                                              {QStringLiteral("currency"), core::JsonValue(currency)},
                                              {QStringLiteral("locale"), core::JsonValue(input.localeTag)}}));
    });
    // The pack is read back so that the tax rows are built from a row with the database's column
    // names, as in activateProfile. This happens after the transaction, so the pack stays saved
    // whatever the tax step does.
    const QVariantMap pack = sql::selectOne(
        db, QStringLiteral("SELECT * FROM global_country_packs WHERE country_code = ? LIMIT 1"), {country});
    if (!pack.isEmpty())
        _ensureTaxJurisdiction(db, pack);
}

// Picks a name by language: Turkish from the built-in map, Kurdish, Arabic, Persian and English
// from the row's own columns, and other languages through the language pack registry. Each route
// ends in the English name, which is itself null if the row has none.
QString GlobalizationService::localizedCountryName(const QVariantMap &row, const QString &languageCode)
{
    const QString language = ZeltoI18n::normalizeLanguage(languageCode);
    const QString english = nullableText(row, "name_en");
    if (language == QLatin1String("tr"))
        return turkishCountryNames().value(nullableText(row, "country_code"), english);
    if (language == QLatin1String("ku") || language == QLatin1String("ar") || language == QLatin1String("fa")
        || language == QLatin1String("en")) {
        // The language code completes the column name, so "ar" reads name_ar. The test above
        // limits it to the four columns that saveCustomCountryPack fills.
        const QByteArray column = "name_" + language.toLatin1();
        return hasValue(row, column.constData()) ? row.value(QLatin1String(column)).toString() : english;
    }
    // The registry is asked with the Kurdish name as source text first and with the English one
    // only if that gives no translation.
    if (const auto kurdish = ZeltoLanguagePackRegistry::translate(language, nullableText(row, "name_ku")))
        return *kurdish;
    if (const auto fromEnglish = ZeltoLanguagePackRegistry::translate(language, english))
        return *fromEnglish;
    return english;
}

QList<QVariantMap> GlobalizationService::adapters()
{
    return sql::select(_db(),
                       QStringLiteral("SELECT * FROM global_compliance_adapters ORDER BY country_code, adapter_code"));
}

// Updates an existing adapter and carries its mode over to the business profile that uses it. It
// never creates an adapter; those come from elsewhere, such as saveCustomCountryPack.
void GlobalizationService::configureComplianceAdapter(const AdapterConfiguration &c)
{
    static const QStringList modes{QStringLiteral("export_only"), QStringLiteral("manual_portal"), QStringLiteral("api")};
    if (!modes.contains(c.mode))
        throw ArgumentError(QStringLiteral("Unsupported compliance adapter mode."));
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        const QString now = core::nowIsoUtc();
        const int changed = sql::exec(
            db,
            QStringLiteral("UPDATE global_compliance_adapters SET mode = ?, certification_status = ?, "
                           "validation_profile = ?, endpoint = ?, credential_reference = ?, last_validated_at = ?, "
                           "updated_at = ? WHERE adapter_code = ?"),
            {c.mode, c.certificationStatus, c.validationProfile.trimmed(), c.endpoint.trimmed(),
             c.credentialReference.trimmed(), now, now, c.adapterCode});
        // An unknown adapter code matches no row. Throwing here keeps the profile update and the
        // audit entry from going ahead.
        if (changed != 1)
            throw ArgumentError(QStringLiteral("Compliance adapter not found."));
        // Changing no row is fine here: it means that the adapter is not the one the active
        // profile uses.
        sql::exec(db,
                  QStringLiteral("UPDATE global_business_profiles SET e_invoice_mode = ?, updated_at = ? "
                                 "WHERE compliance_adapter_code = ?"),
                  {c.mode, now, c.adapterCode});
        // The audit entry records only whether an endpoint and a credential reference are set, not
        // their text, so these values do not spread into the log.
        _appendAudit(
            db, c.actor, c.adapterCode, QStringLiteral("compliance_adapter"), QStringLiteral("adapter_configured"),
            core::JsonValue::object(
                {{QStringLiteral("mode"), core::JsonValue(c.mode)},
                 {QStringLiteral("certification_status"), core::JsonValue(c.certificationStatus)},
                 {QStringLiteral("validation_profile"), core::JsonValue(c.validationProfile)},
                 {QStringLiteral("endpoint_configured"), core::JsonValue(!c.endpoint.trimmed().isEmpty())},
                 {QStringLiteral("credential_reference_configured"),
                  core::JsonValue(!c.credentialReference.trimmed().isEmpty())}}));
    });
}
