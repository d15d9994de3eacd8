/*
 * Checks how GlobalizationService carries database rows into process-wide state: configureRuntime
 * fills GlobalMoneyRuntime from the profile, currencies and rates, and loadRuntimeLanguagePacks
 * fills ZeltoLanguagePackRegistry from the stored packs. The tests edit rows with raw SQL, run one
 * of the two methods and read the static state back. That state and the clock outlive a test, so
 * the fixture resets them before and after. The time is fixed at noon UTC on 10 March 2026, and
 * the dates of the rates are judged against it.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "support/temp_data_folder.h"

namespace {

class GlobalizationRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalMoneyRuntime::resetForTesting();
        ZeltoLanguagePackRegistry::clear();
        core::Clock::setNow(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC));
    }
    void TearDown() override
    {
        core::Clock::reset();
        GlobalMoneyRuntime::resetForTesting();
        ZeltoLanguagePackRegistry::clear();
        // The pack test switches to de, whose pack has just been cleared, so the language goes
        // back to ku for the tests that follow.
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
    }

    SQLite::Database &db() { return folder.database().database(); }

    // Writes the row directly, without the checks of saveExchangeRate. An empty validUntil is
    // stored as NULL, which leaves the rate without an end date.
    void addRate(const QString &base, const QString &quote, double rate, const QString &effective,
                 const QString &validUntil = {})
    {
        sql::exec(db(),
                  QStringLiteral("INSERT INTO global_exchange_rates(base_currency, quote_currency, rate, effective_at, "
                                 "valid_until, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                  {base, quote, rate, effective, validUntil.isEmpty() ? QVariant() : QVariant(validUntil), effective});
    }

    // A pack that translates every canonical key, plus its own rows.
    static QString completePack(const QString &code)
    {
        QJsonObject translations;
        // Each value is its key behind the pack's code, such as "[de] " plus the key, so a
        // translated text shows which pack it came from.
        for (const QString &key : GlobalizationService::languagePackCanonicalKeys())
            translations.insert(key, QStringLiteral("[%1] ").arg(code) + key);
        const QJsonObject pack{{"format", "zelto_language_pack"}, {"code", code}, {"direction", "ltr"},
                               {"names", QJsonObject{{"en", code.toUpper()}}}, {"translations", translations}};
        return QString::fromUtf8(QJsonDocument(pack).toJson(QJsonDocument::Compact));
    }

    void storePack(const QString &code, const QString &json, int enabled, const QString &status)
    {
        // The direction column is 'ltr' whatever the JSON says, so the refusal of fr below rests
        // on its pack_json and not on the column.
        sql::exec(db(),
                  QStringLiteral("INSERT INTO global_language_packs(code, locale_tag, direction, pack_json, is_builtin, "
                                 "is_enabled, status, created_at, updated_at) VALUES (?, 'xx_XX', 'ltr', ?, 0, ?, ?, '', '')"),
                  {code, json, enabled, status});
    }

    TempDataFolder folder;
};

TEST_F(GlobalizationRuntimeTest, ConfiguresTheMoneyRuntimeFromTheActiveProfile)
{
    // TRY is not in the stored list; the runtime must put the base currency in front, giving TRY,
    // USD, EUR.
    sql::exec(db(), QStringLiteral("UPDATE global_business_profiles SET country_code = 'TR', base_currency = 'TRY', "
                                   "allowed_currencies_json = '[\"USD\",\"EUR\"]', decimal_separator = ',', "
                                   "grouping_separator = '.', date_pattern = 'yyyy-MM-dd' WHERE id = 1"));
    sql::exec(db(), QStringLiteral("UPDATE global_currency_registry SET symbol = '' WHERE code = 'EUR'"));
    // On 10 March two USD rates are in force and the later one, 32.5, wins over 30. For EUR the
    // newer 35 has run out, so the older 36 applies.
    addRate("TRY", "USD", 30.0, "2026-01-01T00:00:00.000Z");
    addRate("TRY", "USD", 32.5, "2026-03-01T00:00:00.000Z");
    addRate("TRY", "USD", 40.0, "2026-04-01T00:00:00.000Z");  // not yet in force
    addRate("TRY", "EUR", 35.0, "2026-02-01T00:00:00.000Z", "2026-03-01T00:00:00.000Z");  // expired
    addRate("TRY", "EUR", 36.0, "2026-01-01T00:00:00.000Z");
    addRate("IQD", "USD", 1310.0, "2026-01-01T00:00:00.000Z");  // another base

    GlobalizationService(folder.database()).configureRuntime();
    EXPECT_TRUE(GlobalMoneyRuntime::configured());
    EXPECT_EQ(GlobalMoneyRuntime::baseCurrency(), QStringLiteral("TRY"));
    EXPECT_EQ(GlobalMoneyRuntime::allowedCurrencies(), (QStringList{"TRY", "USD", "EUR"}));
    EXPECT_DOUBLE_EQ(GlobalMoneyRuntime::rateFor(QStringLiteral("USD")), 32.5);
    EXPECT_DOUBLE_EQ(GlobalMoneyRuntime::rateFor(QStringLiteral("EUR")), 36.0);
    EXPECT_EQ(GlobalMoneyRuntime::symbols().value(QStringLiteral("EUR")), QString()) << "an empty symbol stays empty";
    EXPECT_EQ(GlobalMoneyRuntime::minorUnits().value(QStringLiteral("TRY")), 2);
    // The profile's separators turn 1234.5 into 1.234,50, with two decimals for USD.
    EXPECT_EQ(format::currencyAmount(1234.5, QStringLiteral("USD")), QStringLiteral("1.234,50"));
    EXPECT_EQ(format::dateText(QDate(2026, 3, 10)), QStringLiteral("2026-03-10"));
}

TEST_F(GlobalizationRuntimeTest, MissingProfileFails)
{
    sql::exec(db(), QStringLiteral("DELETE FROM global_business_profiles"));
    EXPECT_THROW(GlobalizationService(folder.database()).configureRuntime(), StateError);
}

TEST_F(GlobalizationRuntimeTest, RegistersTheStoredPacksThatAreReady)
{
    // All four rows claim to be enabled and ready, but only de holds up when its JSON is read. fr
    // has an unknown direction, es does not parse, and it translates a single canonical key.
    // Loading must judge the JSON afresh and write the result back to the status column.
    storePack("de", completePack("de"), 1, "ready");
    storePack("fr", completePack("fr").replace("\"ltr\"", "\"sideways\""), 1, "ready");
    storePack("es", "{not json", 1, "ready");
    storePack("it", R"({"format":"zelto_language_pack","code":"it","direction":"ltr","names":{"en":"Italian"},)"
                    R"("translations":{"داخستن":"Chiudi"}})",
              1, "ready");

    GlobalizationService(folder.database()).loadRuntimeLanguagePacks();
    // tr is in the list although this test never stored it, since it comes from the seeded rows.
    // ku is seeded too but keeps its builtin status and is not registered.
    EXPECT_EQ(ZeltoLanguagePackRegistry::codes(), (QStringList{"de", "tr"}));
    ZeltoI18n::setLanguage(QStringLiteral("de"));
    EXPECT_EQ(ZeltoI18n::translate(QStringLiteral("داخستن")), QStringLiteral("[de] داخستن"));

    const auto status = [&](const char *code) {
        return sql::scalar(db(), QStringLiteral("SELECT status FROM global_language_packs WHERE code = ?"),
                           {QString::fromUtf8(code)})
            .toString();
    };
    EXPECT_EQ(status("de"), QStringLiteral("ready"));
    EXPECT_EQ(status("fr"), QStringLiteral("disabled"));
    EXPECT_EQ(status("es"), QStringLiteral("disabled"));
    EXPECT_EQ(status("it"), QStringLiteral("incomplete"));
    EXPECT_EQ(status("ku"), QStringLiteral("builtin"));

    // A second load starts from a clean registry.
    sql::exec(db(), QStringLiteral("DELETE FROM global_language_packs WHERE code = 'de'"));
    GlobalizationService(folder.database()).loadRuntimeLanguagePacks();
    EXPECT_EQ(ZeltoLanguagePackRegistry::codes(), QStringList{"tr"});
}

} // namespace
