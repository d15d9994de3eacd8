/*
 * Turns the stored business profile, the currency registry and the dated exchange rates into plain
 * values and hands them to the money runtime. configureRuntime joins the parts: it reloads the
 * language packs, reads the profile, fills a GlobalMoneyProfile from the profile, the active
 * currencies and the current rates, and passes it on in one call. Reads go to the database each
 * time and nothing is cached here, so after a change to those tables the money runtime needs
 * another configureRuntime to receive it.
 */
#include "services/globalization/globalization_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

namespace {

// Falls back for a column that is absent as well as for one that is null; a non-null empty text is
// kept as it is.
QString textOr(const QVariantMap &row, const char *column, const QString &whenNull)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull() ? value.toString() : whenNull;
}

} // namespace

GlobalBusinessProfile GlobalBusinessProfile::fromRow(const QVariantMap &row)
{
    GlobalBusinessProfile profile;
    QStringList allowed;
    try {
        const QVariant stored = row.value(QStringLiteral("allowed_currencies_json"));
        const core::JsonValue list =
            core::JsonValue::parse(stored.isNull() ? QStringLiteral("[]") : stored.toString());
        if (list.isArray()) {
            for (const core::JsonValue &item : list.items()) {
                const QString code = format::normalizeCurrency(item.isNull() ? QString() : item.toString());
                if (!allowed.contains(code))
                    allowed.append(code);
            }
        }
    } catch (const std::exception &) {
        // Codes gathered before the failure are dropped too, so an unreadable list leaves just the
        // base currency, never a partial list.
        allowed.clear();
    }
    profile.baseCurrency = format::normalizeCurrency(textOr(row, "base_currency", QStringLiteral("IQD")));
    // Keeps the rule that the base currency is always allowed. A stored list of USD, EUR, USD with
    // base IQD first shrinks to USD, EUR and then becomes IQD, USD, EUR; a base already in the
    // list keeps its place.
    if (!allowed.contains(profile.baseCurrency))
        allowed.prepend(profile.baseCurrency);
    profile.allowedCurrencies = allowed;
    profile.reportingCurrency = format::normalizeCurrency(textOr(row, "reporting_currency", QStringLiteral("USD")));
    profile.countryCode = textOr(row, "country_code", QStringLiteral("IQ"));
    profile.uiLanguage = textOr(row, "ui_language", QStringLiteral("ku"));
    profile.localeTag = textOr(row, "locale_tag", QStringLiteral("ku_IQ"));
    profile.timeZone = textOr(row, "time_zone", QStringLiteral("Asia/Baghdad"));
    profile.datePattern = textOr(row, "date_pattern", QStringLiteral("dd/MM/yyyy"));
    profile.timePattern = textOr(row, "time_pattern", QStringLiteral("HH:mm"));
    profile.numberLocale = textOr(row, "number_locale", QStringLiteral("en_US"));
    profile.decimalSeparator = textOr(row, "decimal_separator", QStringLiteral("."));
    profile.groupingSeparator = textOr(row, "grouping_separator", QStringLiteral(","));
    const QVariant month = row.value(QStringLiteral("fiscal_year_start_month"));
    // Without a stored month the fiscal year starts in January.
    profile.fiscalYearStartMonth = month.isValid() && !month.isNull() ? month.toInt() : 1;
    profile.taxJurisdictionCode = textOr(row, "tax_jurisdiction_code", QStringLiteral("IQ-GCT"));
    profile.complianceAdapterCode = textOr(row, "compliance_adapter_code", QStringLiteral("IQ-EXPORT"));
    profile.eInvoiceMode = textOr(row, "e_invoice_mode", QStringLiteral("export_only"));
    return profile;
}

SQLite::Database &GlobalizationService::_db()
{
    return m_database.database();
}

QVariantMap GlobalizationService::activeProfileRow()
{
    const QVariantMap row =
        sql::selectOne(_db(), QStringLiteral("SELECT * FROM global_business_profiles WHERE id = 1 LIMIT 1"));
    // An empty map means there is no row 1. Throwing here stops fromRow from building a plausible
    // profile purely out of its defaults.
    if (row.isEmpty())
        throw StateError(QStringLiteral("Global business profile is missing."));
    return row;
}

GlobalBusinessProfile GlobalizationService::activeProfile()
{
    return GlobalBusinessProfile::fromRow(activeProfileRow());
}

// Inactive currencies are left out, so configureRuntime gives them no minor units or symbol and
// installLanguagePack refuses a pack that names one.
QList<QVariantMap> GlobalizationService::currencies()
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM global_currency_registry WHERE is_active = 1 ORDER BY code"));
}

// Rows come newest first and the first one for each quote wins; a higher id breaks a tie on
// effective_at. With USD rates from 1 May and 1 June, both open-ended, asOf 15 May finds only the
// May row, while asOf 15 June meets the June row first and skips May. A rate counts from
// effective_at inclusive to valid_until exclusive.
QList<std::pair<QString, double>> GlobalizationService::latestRatesForBase(const QString &baseCurrency,
                                                                           std::optional<QDateTime> asOf)
{
    const QString base = format::normalizeCurrency(baseCurrency);
    // The query compares times as text, so stored times must have the same form as isoUtc gives
    // for their order to be the order in time.
    const QString at = core::isoUtc(asOf.value_or(core::Clock::now()));
    QList<std::pair<QString, double>> result{{base, 1.0}};
    // Starting with the base in the set keeps a stored base-to-base row from adding a second entry
    // beside the fixed 1.0.
    QSet<QString> seen{base};
    // An empty valid_until in files written before the column allowed null counts as open-ended.
    const auto rows = sql::select(
        _db(),
        QStringLiteral("SELECT quote_currency, rate FROM global_exchange_rates WHERE base_currency = ? "
                       "AND effective_at <= ? AND (valid_until IS NULL OR valid_until = '' OR valid_until > ?) "
                       "ORDER BY effective_at DESC, id DESC"),
        {base, at, at});
    for (const QVariantMap &row : rows) {
        const QString quote = row.value(QStringLiteral("quote_currency")).toString();
        if (seen.contains(quote))
            continue;
        seen.insert(quote);
        result.append({quote, row.value(QStringLiteral("rate")).toDouble()});
    }
    return result;
}

// Searches the list from latestRatesForBase, so a quote equal to the base gives 1.0. A result of
// 0.0 means no rate is valid at that time; callers must test for it before dividing or converting.
double GlobalizationService::latestRate(const QString &baseCurrency, const QString &quoteCurrency,
                                        std::optional<QDateTime> asOf)
{
    const QString quote = format::normalizeCurrency(quoteCurrency);
    for (const auto &[code, rate] : latestRatesForBase(baseCurrency, asOf)) {
        if (code == quote)
            return rate;
    }
    return 0.0;
}

void GlobalizationService::configureRuntime()
{
    loadRuntimeLanguagePacks();
    const GlobalBusinessProfile profile = activeProfile();
    GlobalMoneyProfile money;
    for (const QVariantMap &row : currencies()) {
        const QString code = row.value(QStringLiteral("code")).toString();
        const QVariant minor = row.value(QStringLiteral("minor_units"));
        // Null means two decimals, but a stored 0 is kept, since some currencies have no minor
        // unit.
        money.minorUnits.insert(code, minor.isNull() ? 2 : minor.toInt());
        const QVariant symbol = row.value(QStringLiteral("symbol"));
        money.symbols.insert(code, symbol.isNull() ? code : symbol.toString());
    }
    money.allowedCurrencies = profile.allowedCurrencies;
    money.baseCurrency = profile.baseCurrency;
    money.countryCode = profile.countryCode;
    money.datePattern = profile.datePattern;
    money.decimalSeparator = profile.decimalSeparator;
    money.groupingSeparator = profile.groupingSeparator;
    // Uses the rates valid now; one with a later effective_at enters only when the runtime is
    // configured again after that time.
    money.rates = latestRatesForBase(profile.baseCurrency);
    money.numberLocale = profile.numberLocale;
    money.reportingCurrency = profile.reportingCurrency;
    money.timePattern = profile.timePattern;
    // Handing over comes last, so a missing profile or a failed query above throws before the
    // money runtime is touched.
    GlobalMoneyRuntime::configure(money);
}
