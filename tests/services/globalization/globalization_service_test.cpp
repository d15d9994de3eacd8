/*
 * Runs GlobalizationService and GlobalizationSchema against a SQLite database in a temporary
 * folder. Service rules are tested through the service, while triggers, seeding and older table
 * layouts are reached with raw SQL. Results are read back from the tables, the mirrored settings
 * and the static money runtime and pack registry, which the fixture resets around each test. The
 * clock stands at 18:00 UTC on 7 March 2025, so a rate from 08:00 and a revaluation as of 17:00
 * both lie in the past. Several tests also count the rows of global_pack_events and verify their
 * chain.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_language_pack.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_schema.h"
#include "services/globalization/globalization_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "support/temp_data_folder.h"

namespace {

class GlobalizationServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalMoneyRuntime::resetForTesting();
        ZeltoLanguagePackRegistry::clear();
        core::Clock::setNow(QDateTime(QDate(2025, 3, 7), QTime(18, 0), Qt::UTC));
    }
    void TearDown() override
    {
        core::Clock::reset();
        GlobalMoneyRuntime::resetForTesting();
        ZeltoLanguagePackRegistry::clear();
    }

    SQLite::Database &db() { return folder.database().database(); }
    // Creates the service on first use, so a test can prepare or replace tables with raw SQL
    // before it is constructed. The same object then serves the rest of the test.
    GlobalizationService &service()
    {
        if (!m_service)
            m_service = std::make_unique<GlobalizationService>(folder.database());
        return *m_service;
    }
    // Reads a single value as an integer, so it also serves for sums and for one column such as
    // debit_minor. A null value converts to 0.
    qint64 count(const QString &query, const sql::Params &params = {})
    {
        return sql::scalar(db(), query, params).toLongLong();
    }
    QString setting(const char *key)
    {
        return sql::scalar(db(), QStringLiteral("SELECT value FROM settings WHERE key = ?"), {QLatin1String(key)})
            .toString();
    }
    // The tax engine's tables as the jurisdiction link writes them, for files that hold them.
    void createTaxTables()
    {
        // The presence of tax_jurisdictions stands for all three tables. Without this return the
        // CREATE statements would fail on a database that already has them.
        if (sql::tableExists(db(), QStringLiteral("tax_jurisdictions")))
            return;
        // The UNIQUE constraints refuse a second jurisdiction or tax code of the same name, but
        // tax_rates has none. Rates added twice would raise no error, which is why the Saudi
        // Arabia test counts them after a repeated activation.
        sql::execScript(db(), QStringLiteral(R"SQL(
CREATE TABLE tax_jurisdictions (id INTEGER PRIMARY KEY AUTOINCREMENT, jurisdiction_code TEXT NOT NULL UNIQUE,
  country_code TEXT, name TEXT, currency TEXT, integration_mode TEXT, official_endpoint TEXT, validation_profile TEXT,
  is_active INTEGER DEFAULT 1, legal_notice TEXT, created_at TEXT, updated_at TEXT);
CREATE TABLE tax_codes (id INTEGER PRIMARY KEY AUTOINCREMENT, jurisdiction_id INTEGER NOT NULL, tax_code TEXT NOT NULL,
  name TEXT, category TEXT, recoverable_percent REAL, requires_exemption_reason INTEGER, created_at TEXT,
  UNIQUE (jurisdiction_id, tax_code));
CREATE TABLE tax_rates (id INTEGER PRIMARY KEY AUTOINCREMENT, tax_code_id INTEGER NOT NULL, direction TEXT,
  rate_percent REAL, price_includes_tax INTEGER, valid_from TEXT, valid_to TEXT, authority_reference TEXT,
  is_active INTEGER DEFAULT 1, created_by TEXT, created_at TEXT);
)SQL"));
    }
    // Gives a request that passes the checks for a known country and an active base currency.
    // Tests then change single fields to reach one rule at a time. allowedCurrencies stays empty
    // unless a test fills it.
    GlobalizationService::Activation activation(const QString &country, const QString &base = QStringLiteral("IQD"))
    {
        GlobalizationService::Activation a;
        a.actor = QStringLiteral("owner@example.com");
        a.countryCode = country;
        a.languageCode = QStringLiteral("ku");
        a.baseCurrency = base;
        a.reportingCurrency = QStringLiteral("USD");
        a.fiscalYearStartMonth = 1;
        return a;
    }
    // total and paid are amounts in the base currency even when currency is foreign, and rate is
    // the number of base units for one foreign unit. An invoice with total 1310000, currency USD
    // and rate 1310 therefore stands for 1000 USD.
    qint64 addInvoice(const QString &number, double total, double paid, const QString &currency, double rate)
    {
        sql::exec(db(),
                  QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, "
                                 "paid, payment_method, currency, exchange_rate) VALUES (?, 'Karwan', "
                                 "'2025-03-01T10:00:00.000', ?, 0, 0, ?, ?, 'cash', ?, ?)"),
                  {number, total, total, paid, currency, rate});
        return sql::lastInsertId(db());
    }
    // Unlike invoices, total and paid are in the purchase's own currency. A total of 500 with 100
    // paid in USD leaves 400 USD open, and only the product with the rate gives dinars.
    qint64 addPurchase(const QString &number, double total, double paid, const QString &currency, double rate)
    {
        sql::exec(db(),
                  QStringLiteral("INSERT INTO purchases(reference_no, supplier_name, date, total, paid, currency, "
                                 "exchange_rate) VALUES (?, 'Supplier', '2025-03-01T10:00:00.000', ?, ?, ?, ?)"),
                  {number, total, paid, currency, rate});
        return sql::lastInsertId(db());
    }
    // Saves how many IQD one USD is worth from the given moment on, through the service and so
    // with its checks.
    void rate(double value, const QDateTime &at)
    {
        service().saveExchangeRate(QStringLiteral("owner"), QStringLiteral("IQD"), QStringLiteral("USD"), value, at,
                                   QString());
    }
    // Sums debits minus credits over all journal lines in minor units. A balanced ledger gives 0,
    // and COALESCE gives 0 for an empty one, where SUM alone would be NULL.
    qint64 ledgerImbalance()
    {
        return count(QStringLiteral("SELECT COALESCE(SUM(debit_minor - credit_minor), 0) FROM accounting_journal_lines"));
    }

    TempDataFolder folder;
    std::unique_ptr<GlobalizationService> m_service;
};

TEST_F(GlobalizationServiceTest, SchemaSeedsEverythingOnceAndKeepsUserChanges)
{
    sql::exec(db(), QStringLiteral("UPDATE global_currency_registry SET symbol = 'Dinar' WHERE code = 'IQD'"));
    sql::exec(db(), QStringLiteral("UPDATE global_language_packs SET version = 3, is_enabled = 0 WHERE code = 'tr'"));
    // The tables already exist, as the updates above need them, so this is a second run over
    // edited rows. It must add no duplicate seed rows and keep the user's symbol 'Dinar', yet set
    // the built-in tr pack back to version 12 and enabled.
    GlobalizationSchema::create(db());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_currency_registry")), 42);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_country_packs")), 39);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_address_profiles")), 39);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_compliance_adapters")), 39);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_document_profiles")), 16);
    // The triggers are looked up by name, so one that is dropped or renamed lowers the count below
    // 14. A new trigger has to be added to the list by hand to be covered.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN ("
                                   "'global_base_currency_lock', 'global_locked_rate_update_guard', "
                                   "'global_locked_rate_delete_guard', 'global_country_in_use_delete_guard', "
                                   "'global_currency_in_use_delete_guard', 'global_builtin_language_delete_guard', "
                                   "'global_adapter_api_guard_insert', 'global_adapter_api_guard_update', "
                                   "'global_posted_revaluation_update_guard', 'global_posted_revaluation_delete_guard', "
                                   "'global_posted_revaluation_line_update_guard', "
                                   "'global_posted_revaluation_line_delete_guard', 'global_pack_event_update_guard', "
                                   "'global_pack_event_delete_guard')")),
              14);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_global_%'")),
              12);
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT symbol FROM global_currency_registry WHERE code = 'IQD'")).toString(),
              QStringLiteral("Dinar"));
    const QVariantMap turkish = sql::selectOne(db(), QStringLiteral("SELECT * FROM global_language_packs WHERE code = 'tr'"));
    EXPECT_EQ(turkish.value(QStringLiteral("version")).toInt(), 12);
    EXPECT_EQ(turkish.value(QStringLiteral("is_enabled")).toInt(), 1);
    const QVariantMap us = sql::selectOne(db(), QStringLiteral("SELECT * FROM global_country_packs WHERE country_code = 'US'"));
    EXPECT_EQ(us.value(QStringLiteral("date_pattern")).toString(), QStringLiteral("MM/dd/yyyy"));
    EXPECT_EQ(us.value(QStringLiteral("tax_jurisdiction_code")).toString(), QStringLiteral("US-GENERIC"));
}

TEST_F(GlobalizationServiceTest, TheSeededProfileFollowsTheStoredInterfaceLanguage)
{
    // The language stored in settings decides what is seeded. de and the empty value are not taken
    // over and end up as ku. Of these cases only fa lists TOMAN instead of IQD, while the base
    // currency is IQD in all of them.
    const struct
    {
        const char *stored;
        const char *language;
        const char *locale;
        const char *allowed;
    } cases[] = {
        {"fa", "fa", "fa_IR", "[\"TOMAN\",\"USD\"]"}, {"tr", "tr", "tr_TR", "[\"IQD\",\"USD\"]"},
        {"ar", "ar", "ar_IQ", "[\"IQD\",\"USD\"]"},   {"de", "ku", "ku_IQ", "[\"IQD\",\"USD\"]"},
        {"", "ku", "ku_IQ", "[\"IQD\",\"USD\"]"},
    };
    for (const auto &c : cases) {
        // The profile row is removed in each round so that create has one to seed again. The old
        // setting goes as well, so that the plain INSERT below leaves one value for the key.
        sql::exec(db(), QStringLiteral("DELETE FROM global_business_profiles"));
        sql::exec(db(), QStringLiteral("DELETE FROM settings WHERE key = 'app_language'"));
        sql::exec(db(), QStringLiteral("INSERT INTO settings(key, value) VALUES ('app_language', ?)"), {QString::fromUtf8(c.stored)});
        GlobalizationSchema::create(db());
        const QVariantMap profile = sql::selectOne(db(), QStringLiteral("SELECT * FROM global_business_profiles WHERE id = 1"));
        EXPECT_EQ(profile.value(QStringLiteral("ui_language")).toString(), QLatin1String(c.language)) << c.stored;
        EXPECT_EQ(profile.value(QStringLiteral("locale_tag")).toString(), QLatin1String(c.locale)) << c.stored;
        EXPECT_EQ(profile.value(QStringLiteral("allowed_currencies_json")).toString(), QLatin1String(c.allowed)) << c.stored;
        EXPECT_EQ(profile.value(QStringLiteral("base_currency")).toString(), QStringLiteral("IQD")) << c.stored;
    }
}

TEST_F(GlobalizationServiceTest, ACountryWithoutAddressOrAdapterReceivesTheSeededOnes)
{
    // XK is added without an address profile, and its compliance_adapter_code names an adapter
    // that has no row yet. create must supply both from this row: the label 'Post code' goes into
    // the address and the English name into the adapter's display name, while the template and the
    // mode are defaults.
    sql::exec(db(), QStringLiteral("INSERT INTO global_country_packs(country_code, iso3, region_group, name_ku, name_ar, name_fa, "
                                   "name_en, default_language, default_currency, locale_tag, time_zone, postal_code_label, "
                                   "compliance_adapter_code, updated_at) VALUES ('XK', 'XKX', 'custom', 'k', 'a', 'f', 'Kosovo', "
                                   "'en', 'EUR', 'en_XK', 'Europe/Belgrade', 'Post code', 'XK-EXPORT', 'x')"));
    // GB already has an address profile. Its edited label shows that create fills gaps only and
    // leaves existing rows alone.
    sql::exec(db(), QStringLiteral("UPDATE global_address_profiles SET locality_label = 'Town' WHERE country_code = 'GB'"));
    GlobalizationSchema::create(db());
    const QVariantMap address = sql::selectOne(db(), QStringLiteral("SELECT * FROM global_address_profiles WHERE country_code = 'XK'"));
    EXPECT_EQ(address.value(QStringLiteral("address_template")).toString(),
              QStringLiteral("{line1}\n{city}\n{admin_area}\n{postal_code}\n{country}"));
    EXPECT_EQ(address.value(QStringLiteral("postal_code_label")).toString(), QStringLiteral("Post code"));
    EXPECT_EQ(address.value(QStringLiteral("postal_code_required")).toInt(), 0);
    const QVariantMap adapter = sql::selectOne(db(), QStringLiteral("SELECT * FROM global_compliance_adapters WHERE adapter_code = 'XK-EXPORT'"));
    EXPECT_EQ(adapter.value(QStringLiteral("display_name")).toString(), QString::fromUtf8("Kosovo — accountant-reviewed export"));
    EXPECT_EQ(adapter.value(QStringLiteral("config_json")).toString(),
              QStringLiteral("{\"government_acceptance\":false,\"requires_local_adviser_review\":true}"));
    EXPECT_EQ(adapter.value(QStringLiteral("mode")).toString(), QStringLiteral("export_only"));
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT locality_label FROM global_address_profiles WHERE country_code = 'GB'")).toString(),
              QStringLiteral("Town"));
}

TEST_F(GlobalizationServiceTest, GuardsRefuseWhatTheRecordsForbid)
{
    // The statements go straight to the database, so nothing but its triggers can refuse them. In
    // the second case the adapter is certified but its endpoint is two spaces, which must count as
    // missing. The country and currency deletes fail because the seeded profile uses IQ and USD.
    const struct
    {
        const char *statement;
        const char *message;
    } cases[] = {
        {"UPDATE global_compliance_adapters SET mode = 'api', certification_status = 'configured', endpoint = "
         "'https://x' WHERE adapter_code = 'IQ-EXPORT'",
         "API adapters require a certified profile and endpoint."},
        {"UPDATE global_compliance_adapters SET mode = 'api', certification_status = 'certified', endpoint = '  ' "
         "WHERE adapter_code = 'IQ-EXPORT'",
         "API adapters require a certified profile and endpoint."},
        {"DELETE FROM global_language_packs WHERE code = 'ku'", "Built-in language packs cannot be deleted."},
        {"DELETE FROM global_country_packs WHERE country_code = 'IQ'", "The active business country pack cannot be deleted."},
        {"DELETE FROM global_currency_registry WHERE code = 'USD'", "An active business currency cannot be deleted."},
    };
    for (const auto &c : cases) {
        try {
            sql::exec(db(), QString::fromUtf8(c.statement));
            // Reached only if the statement went through. ADD_FAILURE records the failure without
            // leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.statement;
        } catch (const std::exception &error) {
            // The text is compared in full, so the trigger's message must arrive unchanged,
            // without a prefix from the database layer.
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(c.message)) << c.statement;
        }
    }
}

TEST_F(GlobalizationServiceTest, ProfileReadsAllowedCurrenciesNormalised)
{
    // Codes are normalised before duplicates are dropped: usd becomes USD and falls away, and IRT
    // becomes TOMAN. A base currency that is not listed goes to the front, so the first case gives
    // IQD, USD, TOMAN; one that is listed keeps its place, as in the second. Broken JSON, a JSON
    // object and null each leave just the base currency.
    const struct
    {
        QVariant json;
        QString base;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("[\"USD\",\"usd\",\"IRT\"]"), QStringLiteral("IQD"), {"IQD", "USD", "TOMAN"}},
        {QStringLiteral("[\"USD\",\"IQD\"]"), QStringLiteral("IQD"), {"USD", "IQD"}},
        {QStringLiteral("not json"), QStringLiteral("IQD"), {"IQD"}},
        {QStringLiteral("{\"a\":1}"), QStringLiteral("TRY"), {"TRY"}},
        {QVariant(), QStringLiteral("IQD"), {"IQD"}},
    };
    for (const auto &c : cases) {
        const GlobalBusinessProfile profile = GlobalBusinessProfile::fromRow(
            {{QStringLiteral("allowed_currencies_json"), c.json}, {QStringLiteral("base_currency"), c.base}});
        EXPECT_EQ(profile.allowedCurrencies, c.expected) << c.json.toString().toStdString();
        // The row holds neither column, so this and the next line check the defaults: USD for
        // reporting and January as the start of the fiscal year.
        EXPECT_EQ(profile.reportingCurrency, QStringLiteral("USD"));
        EXPECT_EQ(profile.fiscalYearStartMonth, 1);
    }
}

TEST_F(GlobalizationServiceTest, ActivationStoresTheProfileAndItsMirrorSettings)
{
    // The month is clamped to 1 to 12, so 0 is stored as 1 and 13 as 12. The base irt is
    // normalised to TOMAN, while x1 is not a usable code and is stored as IQD.
    const struct
    {
        int month;
        int stored;
        QString base;
        QString storedBase;
    } cases[] = {
        {0, 1, QStringLiteral("IQD"), QStringLiteral("IQD")},
        {13, 12, QStringLiteral("irt"), QStringLiteral("TOMAN")},
        {7, 7, QStringLiteral("x1"), QStringLiteral("IQD")},
    };
    for (const auto &c : cases) {
        // The code has spaces around it and is in lower case; activation must still find the IQ
        // pack.
        GlobalizationService::Activation a = activation(QStringLiteral(" iq "), c.base);
        a.fiscalYearStartMonth = c.month;
        a.allowedCurrencies = {QStringLiteral("eur")};
        service().activateProfile(a);
        const QVariantMap row = service().activeProfileRow();
        EXPECT_EQ(row.value(QStringLiteral("fiscal_year_start_month")).toInt(), c.stored);
        EXPECT_EQ(row.value(QStringLiteral("base_currency")).toString(), c.storedBase);
        EXPECT_EQ(setting("currency"), c.storedBase);
    }
    // Read after the last round, whose base is IQD. Only eur was requested, so activation has
    // upper-cased it and added the base and reporting currencies.
    EXPECT_EQ(setting("business_allowed_currencies"), QStringLiteral("[\"EUR\",\"IQD\",\"USD\"]"));
    EXPECT_EQ(setting("tax_default_jurisdiction"), QStringLiteral("IQ-GCT"));
    // Each of the three activations writes its own event, although the country stays the same.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_pack_events WHERE event_type = 'profile_activated'")), 3);
    EXPECT_EQ(GlobalMoneyRuntime::baseCurrency(), QStringLiteral("IQD"));
    EXPECT_TRUE(service().verifyAuditChain());
}

TEST_F(GlobalizationServiceTest, ActivationRefusesBeforeWritingAnything)
{
    // Each case breaks one condition and keeps the other fields valid, so the message shows which
    // check refused: XX has no active country pack, de is not a ready language and BRL is not an
    // active currency.
    const struct
    {
        QString country;
        QString language;
        QString base;
        const char *message;
    } cases[] = {
        {QStringLiteral("XX"), QStringLiteral("ku"), QStringLiteral("IQD"), "Country pack is not active."},
        {QStringLiteral("IQ"), QStringLiteral("de"), QStringLiteral("IQD"), "Language pack is not ready."},
        {QStringLiteral("IQ"), QStringLiteral("ku"), QStringLiteral("BRL"), "One or more currencies are not active."},
    };
    for (const auto &c : cases) {
        GlobalizationService::Activation a = activation(c.country, c.base);
        a.languageCode = c.language;
        try {
            service().activateProfile(a);
            ADD_FAILURE() << c.message;
        } catch (const ArgumentError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // All three refusals have to come before the first write; an event found here would mean that
    // an activation stopped halfway.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_pack_events")), 0);
}

TEST_F(GlobalizationServiceTest, ActivatingSaudiArabiaCreatesItsJurisdiction)
{
    // Activation writes the jurisdiction, its codes and its rates into these tables, so they have
    // to exist before it runs.
    createTaxTables();
    GlobalizationService::Activation a = activation(QStringLiteral("SA"), QStringLiteral("SAR"));
    a.languageCode = QStringLiteral("ar");
    service().activateProfile(a);
    EXPECT_EQ(setting("tax_default_jurisdiction"), QStringLiteral("SA-GENERIC"));
    EXPECT_EQ(setting("app_language"), QStringLiteral("ar"));
    const auto codes = sql::select(db(), QStringLiteral(
        "SELECT c.tax_code, (SELECT COUNT(*) FROM tax_rates r WHERE r.tax_code_id = c.id AND r.rate_percent = 0) AS zero "
        "FROM tax_codes c JOIN tax_jurisdictions j ON j.id = c.jurisdiction_id WHERE j.jurisdiction_code = 'SA-GENERIC' "
        "ORDER BY c.id"));
    // Stops the test if the number is off, since the loop below indexes rows 0 to 3.
    ASSERT_EQ(codes.size(), 4);
    // STANDARD gets no rate row at all: the count at the end is 3, one zero rate each for ZERO,
    // EXEMPT and OUT. The percentage of the standard rate is thus left open instead of being
    // entered as 0.
    const char *const expected[][2] = {{"STANDARD", "0"}, {"ZERO", "1"}, {"EXEMPT", "1"}, {"OUT", "1"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(codes[i].value(QStringLiteral("tax_code")).toString(), QLatin1String(expected[i][0]));
        EXPECT_EQ(codes[i].value(QStringLiteral("zero")).toString(), QLatin1String(expected[i][1]));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_document_profiles WHERE country_code = 'SA'")), 8);
    // A second activation adds no tax or document rows.
    service().activateProfile(a);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tax_rates r JOIN tax_codes c ON c.id = r.tax_code_id "
                                   "JOIN tax_jurisdictions j ON j.id = c.jurisdiction_id WHERE j.jurisdiction_code = 'SA-GENERIC'")),
              3);
}

TEST_F(GlobalizationServiceTest, BaseCurrencyIsLockedOnceBooksHoldPostings)
{
    // One invoice is enough to count as financial data, even when it is fully paid and in the base
    // currency.
    addInvoice(QStringLiteral("INV-1"), 1000, 1000, QStringLiteral("IQD"), 1);
    EXPECT_TRUE(service().hasFinancialData());
    try {
        service().activateProfile(activation(QStringLiteral("TR"), QStringLiteral("TRY")));
        ADD_FAILURE() << "base currency changed with postings";
    } catch (const std::exception &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Base currency is locked after financial posting; use an approved migration."));
    }
    // After the refusal the profile, the mirrored currency setting and the event log must all be
    // as before, so nothing of the attempted switch to TR and TRY may remain.
    EXPECT_EQ(service().activeProfile().countryCode, QStringLiteral("IQ"));
    EXPECT_EQ(setting("currency"), QStringLiteral("IQD"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_pack_events")), 0);
    // Keeping the base currency passes the guard.
    EXPECT_NO_THROW(service().activateProfile(activation(QStringLiteral("TR"), QStringLiteral("IQD"))));
}

TEST_F(GlobalizationServiceTest, CustomCountryPacks)
{
    createTaxTables();
    GlobalizationService::CountryPack pack;
    pack.actor = QStringLiteral("owner");
    // The codes come with spaces and in lower case; the stored row must hold XK, XKX and, for irt,
    // TOMAN.
    pack.countryCode = QStringLiteral(" xk ");
    pack.iso3 = QStringLiteral("xkx");
    pack.defaultCurrency = QStringLiteral("irt");
    pack.localeTag = QStringLiteral("sq_XK");
    pack.names = {{"ku", "کۆسۆڤۆ"}, {"ar", "كوسوفو"}, {"fa", "کوزوو"}, {"en", "Kosovo"}};
    service().saveCustomCountryPack(pack);
    const QVariantMap row =
        sql::selectOne(db(), QStringLiteral("SELECT * FROM global_country_packs WHERE country_code = 'XK'"));
    EXPECT_EQ(row.value(QStringLiteral("iso3")).toString(), QStringLiteral("XKX"));
    EXPECT_EQ(row.value(QStringLiteral("default_currency")).toString(), QStringLiteral("TOMAN"));
    // Saving a country pack also creates its export adapter and, since the tax tables exist here,
    // a generic tax jurisdiction.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_compliance_adapters WHERE adapter_code = 'XK-EXPORT'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tax_jurisdictions WHERE jurisdiction_code = 'XK-GENERIC'")), 1);
    // The pack has names in four languages but none in Turkish, so the English one is returned.
    // The seeded IQ row at the end of the test does answer in Turkish, with Irak.
    EXPECT_EQ(GlobalizationService::localizedCountryName(row, QStringLiteral("tr")), QStringLiteral("Kosovo"));

    // XKK is too long and X1 contains a digit. The first case has no English name either but
    // reports the codes, so these are checked before the names. In the last case the codes are
    // valid, and a name made of spaces counts as missing.
    const struct
    {
        QString code;
        QString iso3;
        QString english;
        const char *message;
    } refused[] = {
        {QStringLiteral("XKK"), QStringLiteral("XKX"), QString(), "ISO alpha-2 and alpha-3 codes are required."},
        {QStringLiteral("X1"), QStringLiteral("XKX"), QStringLiteral("Kosovo"), "ISO alpha-2 and alpha-3 codes are required."},
        {QStringLiteral("XK"), QStringLiteral("XKX"), QStringLiteral("   "), "All four country names are required."},
    };
    for (const auto &c : refused) {
        // Each case changes a copy, so the other three names and the currency stay valid and an
        // earlier case cannot affect a later one.
        GlobalizationService::CountryPack bad = pack;
        bad.countryCode = c.code;
        bad.iso3 = c.iso3;
        bad.names[QStringLiteral("en")] = c.english;
        try {
            service().saveCustomCountryPack(bad);
            ADD_FAILURE() << c.message;
        } catch (const ArgumentError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    const QVariantMap iraq =
        sql::selectOne(db(), QStringLiteral("SELECT * FROM global_country_packs WHERE country_code = 'IQ'"));
    EXPECT_EQ(GlobalizationService::localizedCountryName(iraq, QStringLiteral("tr")), QStringLiteral("Irak"));
    EXPECT_EQ(GlobalizationService::localizedCountryName(iraq, QStringLiteral("ku")), QString::fromUtf8("عێراق"));
}

TEST_F(GlobalizationServiceTest, ComplianceAdapters)
{
    GlobalizationService::AdapterConfiguration c;
    c.actor = QStringLiteral("owner");
    c.adapterCode = QStringLiteral("IQ-EXPORT");
    c.mode = QStringLiteral("API");
    c.certificationStatus = QStringLiteral("certified");
    c.validationProfile = QStringLiteral("UBL-2.1");
    // The adapter is certified but has no endpoint, and the request is refused with ArgumentError.
    // The next attempt has an endpoint but is only configured, not certified, and must fail as
    // well. API mode therefore needs both.
    EXPECT_THROW(service().configureComplianceAdapter(c), ArgumentError);
    c.mode = QStringLiteral("api");
    c.certificationStatus = QStringLiteral("configured");
    c.endpoint = QStringLiteral("https://portal.example");
    EXPECT_THROW(service().configureComplianceAdapter(c), std::exception);
    // This mode does not need certification, so the status and endpoint that were just refused are
    // now accepted.
    c.mode = QStringLiteral("manual_portal");
    c.credentialReference = QStringLiteral("tax-portal");
    service().configureComplianceAdapter(c);
    // The adapter belongs to the active country, so the change of its mode must also show in the
    // business profile.
    EXPECT_EQ(service().activeProfile().eInvoiceMode, QStringLiteral("manual_portal"));
    // The event may say that an endpoint is set but must not contain the address itself, because
    // event rows can be neither changed nor deleted later.
    const QString payload = sql::scalar(db(), QStringLiteral("SELECT payload_json FROM global_pack_events "
                                                             "WHERE event_type = 'adapter_configured'"))
                                .toString();
    EXPECT_TRUE(payload.contains(QStringLiteral("\"endpoint_configured\":true")));
    EXPECT_FALSE(payload.contains(QStringLiteral("portal.example")));
    c.adapterCode = QStringLiteral("NOPE");
    EXPECT_THROW(service().configureComplianceAdapter(c), ArgumentError);
}

TEST_F(GlobalizationServiceTest, LanguagePackInstallAndTheEventChain)
{
    EXPECT_TRUE(service().verifyAuditChain()) << "an empty chain is intact";
    // Builds a pack with all canonical keys translated, so that only the code or the business
    // profile can be a reason for refusal. A null profile leaves the key out of the JSON instead
    // of writing a null value.
    const auto packJson = [](const QString &code, const QJsonValue &profile) {
        QJsonObject translations;
        for (const QString &key : GlobalizationService::languagePackCanonicalKeys())
            translations.insert(key, QStringLiteral("[%1] ").arg(code) + key);
        QJsonObject pack{{"format", "zelto_language_pack"}, {"code", code}, {"direction", "rtl"},
                         {"locale_tag", code + "_IQ"}, {"names", QJsonObject{{"en", code.toUpper()}}},
                         {"translations", translations}};
        if (!profile.isNull())
            pack.insert("business_profile", profile);
        return QString::fromUtf8(QJsonDocument(pack).toJson(QJsonDocument::Compact));
    };
    const QJsonObject good{{"default_currency", "IQD"}, {"allowed_currencies", QJsonArray{"IQD", "USD"}}};
    // tr is refused for its code although its profile is good. The two ckb packs fail on the
    // business profile, which is absent in one and allows the inactive BRL in the other.
    const struct
    {
        QString json;
        const char *message;
    } refused[] = {
        {packJson(QStringLiteral("tr"), good), "Built-in language packs cannot be replaced."},
        {packJson(QStringLiteral("ckb"), QJsonValue()),
         "A production language pack requires business_profile.default_currency and allowed_currencies."},
        {packJson(QStringLiteral("ckb"), QJsonObject{{"default_currency", "IQD"}, {"allowed_currencies", QJsonArray{"BRL"}}}),
         "The language pack references a currency that is not active in the global currency registry."},
    };
    for (const auto &c : refused) {
        try {
            service().installLanguagePack(c.json, QStringLiteral("owner"));
            ADD_FAILURE() << c.message;
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_pack_events")), 0);

    const ZeltoLanguagePack installed = service().installLanguagePack(packJson(QStringLiteral("ckb"), good),
                                                                      QStringLiteral(" owner "));
    EXPECT_EQ(installed.code, QStringLiteral("ckb"));
    EXPECT_TRUE(ZeltoLanguagePackRegistry::contains(QStringLiteral("ckb")));
    // The code is folded to lower case before it is looked up and stored. The call depends on the
    // installation above, which made ckb a ready language.
    service().setUiLanguage(QStringLiteral("CKB"), QStringLiteral("owner"));
    EXPECT_EQ(setting("app_language"), QStringLiteral("ckb"));
    // One event is for the installation and one for the change of language; the refused packs have
    // added none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_pack_events")), 2);
    EXPECT_TRUE(service().verifyAuditChain());

    // The guard trigger refuses the update. The guards are then dropped so that an edit can reach
    // the table and the chain check has something to find.
    EXPECT_THROW(sql::exec(db(), QStringLiteral("UPDATE global_pack_events SET actor = 'x'")), std::exception);
    GlobalizationSchema::dropGuards(db());
    // Changes just the payload of the oldest event. The later row is untouched, and the check must
    // still report the chain as broken.
    sql::exec(db(), QStringLiteral("UPDATE global_pack_events SET payload_json = '{}' WHERE id = "
                                   "(SELECT MIN(id) FROM global_pack_events)"));
    EXPECT_FALSE(service().verifyAuditChain()) << "an edited row breaks the chain";
}

TEST_F(GlobalizationServiceTest, RevaluationPostsTheDifferenceOnceThroughTheLedger)
{
    // The invoice of 1310000 IQD was booked at 1310, which makes 1000 USD. At 1320 these are worth
    // 1320000 IQD, so the difference is 10000.
    rate(1320, QDateTime(QDate(2025, 3, 7), QTime(8, 0), Qt::UTC));
    const qint64 invoice = addInvoice(QStringLiteral("INV-USD"), 1310000, 0, QStringLiteral("USD"), 1310);
    // An open invoice in the base currency carries no exchange risk and must not appear among the
    // lines, hence the single line expected below.
    addInvoice(QStringLiteral("INV-IQD"), 50000, 0, QStringLiteral("IQD"), 1);
    const QDateTime asOf(QDate(2025, 3, 7), QTime(17, 0), Qt::UTC);
    const qint64 runId = service().createRevaluationPreview(QStringLiteral("owner"), asOf);
    const auto lines = service().revaluationLines(runId);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value(QStringLiteral("reference_id")).toString(), QString::number(invoice));
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("foreign_amount")).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("difference")).toDouble(), 10000);
    EXPECT_THROW(service().createRevaluationPreview(QStringLiteral("owner"), asOf), std::exception)
        << "one run per day and base currency";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_revaluation_runs")), 1);

    service().postRevaluation(runId, QStringLiteral("owner"));
    const QVariantMap journal = sql::selectOne(
        db(), QStringLiteral("SELECT * FROM accounting_journal WHERE generated_by = 'fx_revaluation'"));
    EXPECT_EQ(journal.value(QStringLiteral("entry_no")).toString(), QStringLiteral("FXR-2025-03-07-%1").arg(runId));
    const auto journalLines = sql::select(
        db(), QStringLiteral("SELECT account_code, debit_minor, credit_minor FROM accounting_journal_lines "
                             "WHERE journal_id = ? ORDER BY id"),
        {journal.value(QStringLiteral("id"))});
    ASSERT_EQ(journalLines.size(), 2);
    // A receivable that gained value is debited to 1100 with 4900 as the other side. For IQD the
    // minor unit is the whole dinar, so 10000 dinars are stored as 10000 and not as 1000000.
    EXPECT_EQ(journalLines[0].value(QStringLiteral("account_code")).toString(), QStringLiteral("1100"));
    EXPECT_EQ(journalLines[0].value(QStringLiteral("debit_minor")).toLongLong(), 10000);
    EXPECT_EQ(journalLines[1].value(QStringLiteral("account_code")).toString(), QStringLiteral("4900"));
    EXPECT_EQ(journalLines[1].value(QStringLiteral("credit_minor")).toLongLong(), 10000);
    EXPECT_EQ(ledgerImbalance(), 0);
    // A run can be posted once. A second posting would book the same 10000 again.
    EXPECT_THROW(service().postRevaluation(runId, QStringLiteral("owner")), StateError);

    // The trial balance reads the revaluation with the rebuilt system journals and stays level.
    folder.database().synchronizeAccountingLedger();
    double debit = 0;
    double credit = 0;
    double otherIncome = 0;
    for (const QVariantMap &account : folder.database().getTrialBalance()) {
        debit += account.value(QStringLiteral("debit")).toDouble();
        credit += account.value(QStringLiteral("credit")).toDouble();
        if (account.value(QStringLiteral("code")).toString() == QLatin1String("4900"))
            otherIncome = account.value(QStringLiteral("credit")).toDouble();
    }
    // Without this an empty trial balance would pass the next comparison as 0 against 0.
    EXPECT_GT(debit, 0);
    EXPECT_DOUBLE_EQ(debit, credit);
    EXPECT_DOUBLE_EQ(otherIncome, 10000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM accounting_journal WHERE generated_by = 'fx_revaluation'")), 1);

    // The next day at an unchanged rate books nothing again; a new rate books only the movement.
    const qint64 second = service().createRevaluationPreview(QStringLiteral("owner"), asOf.addDays(1));
    // The first run has already carried the invoice to 1320000, so the same rate leaves 0.
    // Measured against the original 1310 it would show 10000 again.
    EXPECT_DOUBLE_EQ(service().revaluationLines(second)[0].value(QStringLiteral("difference")).toDouble(), 0);
    // A run whose difference is 0 can still be posted.
    service().postRevaluation(second, QStringLiteral("owner"));
    rate(1325, asOf.addDays(2));
    core::Clock::setNow(asOf.addDays(3));
    // The as-of time lies one minute after the new rate takes effect, so 1325 applies. The
    // movement from 1320 on 1000 USD is 5000, where a comparison with the original 1310 would give
    // 15000.
    const qint64 third = service().createRevaluationPreview(QStringLiteral("owner"), asOf.addDays(2).addSecs(60));
    EXPECT_DOUBLE_EQ(service().revaluationLines(third)[0].value(QStringLiteral("difference")).toDouble(), 5000);
    EXPECT_TRUE(service().verifyAuditChain());
}

// Differences under half a dinar each are added up before the journal is rounded to whole dinars:
// three of 0.4 book one dinar instead of nothing.
TEST_F(GlobalizationServiceTest, SmallDifferencesAreBookedTogether)
{
    // Each invoice of 1000 IQD booked at 1000 is 1 USD and now worth 1000.4. Rounded one by one
    // the three differences of 0.4 would vanish; their sum of 1.2 rounds to 1.
    rate(1000.4, QDateTime(QDate(2025, 3, 7), QTime(8, 0), Qt::UTC));
    for (const char *number : {"INV-1", "INV-2", "INV-3"})
        addInvoice(QString::fromLatin1(number), 1000, 0, QStringLiteral("USD"), 1000);
    const qint64 runId =
        service().createRevaluationPreview(QStringLiteral("owner"), QDateTime(QDate(2025, 3, 7), QTime(17, 0), Qt::UTC));
    const auto lines = service().revaluationLines(runId);
    ASSERT_EQ(lines.size(), 3);
    // 1000.4 has no exact binary form, so the difference is compared within a tolerance.
    for (const QVariantMap &line : lines)
        EXPECT_NEAR(line.value(QStringLiteral("difference")).toDouble(), 0.4, 1e-9);
    service().postRevaluation(runId, QStringLiteral("owner"));
    const QVariant journal = sql::scalar(db(), QStringLiteral("SELECT journal_id FROM global_revaluation_runs WHERE id = ?"), {runId});
    // A null journal_id would mean that the run was posted without booking anything, and the query
    // below would have no journal to read.
    ASSERT_FALSE(journal.isNull());
    const auto journalLines = sql::select(
        db(), QStringLiteral("SELECT account_code, debit, credit, debit_minor, credit_minor FROM accounting_journal_lines "
                             "WHERE journal_id = ? ORDER BY id"),
        {journal});
    ASSERT_EQ(journalLines.size(), 2);
    EXPECT_EQ(journalLines[0].value(QStringLiteral("account_code")).toString(), QStringLiteral("1100"));
    EXPECT_EQ(journalLines[0].value(QStringLiteral("debit_minor")).toLongLong(), 1);
    EXPECT_DOUBLE_EQ(journalLines[0].value(QStringLiteral("debit")).toDouble(), 1);
    EXPECT_EQ(journalLines[1].value(QStringLiteral("account_code")).toString(), QStringLiteral("4900"));
    EXPECT_EQ(journalLines[1].value(QStringLiteral("credit_minor")).toLongLong(), 1);
    EXPECT_EQ(ledgerImbalance(), 0);
}

TEST_F(GlobalizationServiceTest, PayablesAreReadInThePurchaseCurrency)
{
    // The open 400 USD were booked at 1310, which is 524000 IQD. At 1300 they cost 520000, so the
    // difference is -4000.
    rate(1300, QDateTime(QDate(2025, 3, 7), QTime(8, 0), Qt::UTC));
    addPurchase(QStringLiteral("PUR-USD"), 500, 100, QStringLiteral("USD"), 1310);
    const qint64 runId =
        service().createRevaluationPreview(QStringLiteral("owner"), QDateTime(QDate(2025, 3, 7), QTime(17, 0), Qt::UTC));
    // value(0) yields an empty map if the run has no lines, so the checks below would fail on 0
    // instead of reading past the end of the list.
    const QVariantMap line = service().revaluationLines(runId).value(0);
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("foreign_amount")).toDouble(), 400);
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("base_book_value")).toDouble(), 524000);
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("difference")).toDouble(), -4000);
    const QVariantMap run =
        sql::selectOne(db(), QStringLiteral("SELECT * FROM global_revaluation_runs WHERE id = ?"), {runId});
    // The line's difference is negative but the run shows a gain, because owing 4000 dinars less
    // is to the firm's advantage. For receivables the sign is the other way round.
    EXPECT_DOUBLE_EQ(run.value(QStringLiteral("unrealized_gain")).toDouble(), 4000);
    service().postRevaluation(runId, QStringLiteral("owner"));
    EXPECT_EQ(ledgerImbalance(), 0);
    // The gain is a debit on the payables account, which lowers the debt by 4000.
    EXPECT_EQ(count(QStringLiteral("SELECT debit_minor FROM accounting_journal_lines WHERE account_code = '2000'")), 4000);
}

TEST_F(GlobalizationServiceTest, RatesAreValidatedAndDated)
{
    // In the first case the codes differ only in letter case, so they must be normalised before
    // they are compared. A rate of 0 is refused just like a negative one.
    const struct
    {
        QString base;
        QString quote;
        double rate;
        const char *message;
    } refused[] = {
        {QStringLiteral("usd"), QStringLiteral("USD"), 1, "Base and quote currencies must differ."},
        {QStringLiteral("IQD"), QStringLiteral("USD"), 0, "Exchange rate must be positive."},
        {QStringLiteral("IQD"), QStringLiteral("USD"), -2, "Exchange rate must be positive."},
        {QStringLiteral("IQD"), QStringLiteral("BRL"), 5, "Both currencies must be active."},
    };
    for (const auto &c : refused) {
        try {
            service().saveExchangeRate(QStringLiteral("owner"), c.base, c.quote, c.rate, core::Clock::now(), QString());
            ADD_FAILURE() << c.message;
        } catch (const ArgumentError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // irt is stored as TOMAN, the code under which the rate is looked up below. The last argument
    // locks the rate, which the DELETE further down depends on.
    service().saveExchangeRate(QStringLiteral("owner"), QStringLiteral("IQD"), QStringLiteral("irt"), 0.09,
                               core::Clock::now().addDays(-1), QString(), true);
    service().saveExchangeRate(QStringLiteral("owner"), QStringLiteral("IQD"), QStringLiteral("IRT"), 0.1,
                               core::Clock::now().addDays(1), QString());
    EXPECT_DOUBLE_EQ(service().latestRate(QStringLiteral("IQD"), QStringLiteral("TOMAN")), 0.09) << "tomorrow's rate waits";
    EXPECT_DOUBLE_EQ(GlobalMoneyRuntime::rateFor(QStringLiteral("TOMAN")), 0.09);
    // A row trigger fires only for rows that match. The locked rate saved above is what makes this
    // statement throw; with no locked row it would delete nothing and succeed.
    EXPECT_THROW(sql::exec(db(), QStringLiteral("DELETE FROM global_exchange_rates WHERE is_locked = 1")), std::exception);
    // The year is padded to four digits, so 987 becomes 0987 and dates held as text still sort in
    // order of time.
    EXPECT_EQ(GlobalizationService::_dateOnly(QDateTime(QDate(987, 3, 7), QTime(1, 0))), QStringLiteral("0987-03-07"));
}

TEST_F(GlobalizationServiceTest, RatesSaveIntoTheOlderRateTable)
{
    // The guards are dropped before the rate table is replaced, so that none of them stands in the
    // way of the DROP.
    GlobalizationSchema::dropGuards(db());
    // In this layout valid_until must not be NULL and is an empty string by default, and there is
    // no is_locked column. A rate without an end date must still save, and the empty string must
    // not make it look expired.
    sql::execScript(db(), QStringLiteral(R"SQL(
DROP TABLE global_exchange_rates;
CREATE TABLE global_exchange_rates (id INTEGER PRIMARY KEY AUTOINCREMENT, base_currency TEXT NOT NULL,
  quote_currency TEXT NOT NULL, rate REAL NOT NULL CHECK (rate > 0), effective_at TEXT NOT NULL,
  valid_until TEXT NOT NULL DEFAULT '', source TEXT NOT NULL DEFAULT 'manual',
  created_at TEXT NOT NULL DEFAULT (STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now')));
)SQL"));
    GlobalizationSchema::create(db());
    // The rate starts a minute before the fixed clock, so latestRate must already find it in
    // force.
    rate(1315, core::Clock::now().addSecs(-60));
    EXPECT_DOUBLE_EQ(service().latestRate(QStringLiteral("IQD"), QStringLiteral("USD")), 1315);
}

} // namespace
