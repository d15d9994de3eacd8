/*
 * Checks currency, rate, date and percentage formatting against literal strings and numbers. Two
 * pieces of process-wide state drive most results: the money profile held by GlobalMoneyRuntime
 * and the interface language held by ZeltoI18n. A test first sets one or both, then calls format
 * functions that read them; a language passed as an argument takes the place of the interface
 * language. Amounts go in as units of the base currency unless the function converts towards the
 * base. The fixture restores the unconfigured Kurdish state around its tests, while the percentage
 * tests at the end use no fixture and name the language in each call.
 */
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// The money texts come isolated (see bidi_test.cpp); these cases read their characters.
QString plain(const QString &text)
{
    // Only the direction marks go. Digits, separators and spaces stay, so the two spaces on each
    // side of the bullet are still compared.
    return format::withoutIsolates(text);
}

// The profile, the language packs and the interface language outlive a single test, so each case
// here starts unconfigured, without packs and in Kurdish. A case that needs a profile has to
// configure it itself.
class FormatTest : public ::testing::Test
{
protected:
    // Resetting on both sides keeps state left by other tests in the same program out of these
    // cases, and keeps a Turkish or Iraqi profile from reaching the tests that run afterwards.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        // Configuring a new profile is not enough to start fresh: symbols given to one profile
        // survive the next configure, as ConfigureBuildsTheProfile shows.
        GlobalMoneyRuntime::resetForTesting();
        ZeltoLanguagePackRegistry::clear();
        // Kurdish is what calls without a language argument use, which is why SingleAmountTexts
        // expects Kurdish words from moneyInCurrency.
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
    }
    // An Iraqi profile with the default minor units.
    static void configureIraq()
    {
        GlobalMoneyProfile profile;
        profile.countryCode = QStringLiteral("IQ");
        profile.baseCurrency = QStringLiteral("IQD");
        profile.reportingCurrency = QStringLiteral("USD");
        profile.allowedCurrencies = {QStringLiteral("IQD"), QStringLiteral("USD")};
        // A rate is the number of base units for one unit of the currency, here 1,310 dinars for a
        // dollar. Converting out of the base divides by it: 131,000 / 1310 = 100.
        profile.rates = {{QStringLiteral("USD"), 1310.0}};
        GlobalMoneyRuntime::configure(profile);
    }
    // The codes come in lower case, with stray spaces and with USD twice, so configure has to tidy
    // them before the getters can return TR, TRY and a list without repeats. Separators left empty
    // stand for the defaults.
    static void configureTurkey(const QString &decimal = {}, const QString &grouping = {})
    {
        GlobalMoneyProfile profile;
        profile.countryCode = QStringLiteral("tr ");
        profile.baseCurrency = QStringLiteral("try");
        profile.reportingCurrency = QStringLiteral("USD");
        profile.allowedCurrencies = {QStringLiteral("usd"), QStringLiteral("EUR"), QStringLiteral("usd")};
        profile.rates = {{QStringLiteral("USD"), 32.5}, {QStringLiteral("EUR"), 35.0}};
        profile.decimalSeparator = decimal;
        profile.groupingSeparator = grouping;
        // The outer spaces are trimmed on configure; datePattern() is expected to return the
        // pattern without them.
        profile.datePattern = QStringLiteral(" yyyy-MM-dd ");
        profile.timePattern = QStringLiteral("HH:mm:ss");
        GlobalMoneyRuntime::configure(profile);
    }
};

TEST_F(FormatTest, NormalizesCurrencyCodes)
{
    // Codes are trimmed and upper-cased, and IRT becomes TOMAN. EURO passes through unchanged and
    // is not turned into EUR. An empty code, one with a symbol, one of two letters and one of six
    // letters all fall back to IQD.
    const struct
    {
        const char *code;
        const char *normalized;
    } cases[] = {{" irt ", "TOMAN"}, {"usd", "USD"}, {"EURO", "EURO"}, {"US$", "IQD"},
                 {"", "IQD"},        {"ABCDEF", "IQD"}, {"toman", "TOMAN"}, {"IQ", "IQD"}};
    for (const auto &c : cases)
        EXPECT_EQ(format::normalizeCurrency(QString::fromUtf8(c.code)), QString::fromUtf8(c.normalized)) << c.code;
}

TEST_F(FormatTest, FractionDigitsAndRounding)
{
    GlobalMoneyProfile profile;
    profile.countryCode = QStringLiteral("IQ");
    profile.baseCurrency = QStringLiteral("IQD");
    // The profile's digits are requests, not the final word: 3 for IQD still gives 0, 3 for KWD is
    // held to 2, and -1 for ABC is raised to 0. XYZ, which is not listed, gets 2.
    profile.minorUnits = {{QStringLiteral("IQD"), 3}, {QStringLiteral("KWD"), 3}, {QStringLiteral("ABC"), -1}};
    GlobalMoneyRuntime::configure(profile);
    EXPECT_EQ(format::currencyFractionDigits(QStringLiteral("IQD")), 0);
    EXPECT_EQ(format::currencyFractionDigits(QStringLiteral("irt")), 0);
    EXPECT_EQ(format::currencyFractionDigits(QStringLiteral("KWD")), 2);
    EXPECT_EQ(format::currencyFractionDigits(QStringLiteral("ABC")), 0);
    EXPECT_EQ(format::currencyFractionDigits(QStringLiteral("XYZ")), 2);
    EXPECT_DOUBLE_EQ(format::roundCurrencyAmount(2.345, QStringLiteral("USD")), 2.35);
    // A half goes away from zero, so -2.5 becomes -3 and 1234.5 becomes 1235; rounding halves to
    // even would give -2 and 1234.
    EXPECT_DOUBLE_EQ(format::roundCurrencyAmount(-2.5, QStringLiteral("IQD")), -3.0);
    EXPECT_DOUBLE_EQ(format::roundCurrencyAmount(1234.5, QStringLiteral("IQD")), 1235.0);
}

TEST_F(FormatTest, MoneyIgnoresTheRuntime)
{
    // At most two decimals are written and trailing zeros are dropped. Rounding comes before the
    // sign and the grouping are settled: -0.001 becomes a plain 0 without a minus, and 999.999
    // carries over into 1,000.
    const struct
    {
        double amount;
        const char *text;
    } cases[] = {{1234.5, "1,234.5"}, {1234, "1,234"}, {0, "0"}, {-0.001, "0"},
                 {-1234567.891, "-1,234,567.89"}, {0.1, "0.1"}, {999.999, "1,000"}};
    for (const auto &c : cases)
        EXPECT_EQ(format::money(c.amount), QString::fromUtf8(c.text)) << c.amount;
    // With a decimal comma and a grouping point configured, money() must still write 1,234.5. Only
    // the profile-aware functions change their separators.
    configureTurkey(QStringLiteral(","), QStringLiteral("."));
    EXPECT_EQ(format::money(1234.5), QStringLiteral("1,234.5"));
}

TEST_F(FormatTest, RuntimeFormatUsesDecimalsAndSeparators)
{
    // Unlike format::money, the runtime pads to the currency's own digit count, so 1234.5 is
    // 1,234.50 in dollars but is rounded to 1,235 in dinars, which have no decimals.
    EXPECT_EQ(GlobalMoneyRuntime::format(1234.5, QStringLiteral("USD")), QStringLiteral("1,234.50"));
    EXPECT_EQ(GlobalMoneyRuntime::format(1234.5, QStringLiteral("IQD")), QStringLiteral("1,235"));
    EXPECT_EQ(GlobalMoneyRuntime::format(-1234.5, QStringLiteral("USD")), QStringLiteral("-1,234.50"));
    configureTurkey(QStringLiteral(","), QStringLiteral("."));
    EXPECT_EQ(GlobalMoneyRuntime::format(1234.5, QStringLiteral("USD")), QStringLiteral("1.234,50"));
    EXPECT_EQ(format::currencyAmount(1234567.5, QStringLiteral("USD")), QStringLiteral("1.234.567,50"));
    // A single space counts as a real decimal separator. Trimming it as if it were a stray blank
    // would turn it into the default point and lose the expected 1'234 50.
    configureTurkey(QStringLiteral(" "), QStringLiteral("'"));
    EXPECT_EQ(GlobalMoneyRuntime::format(1234.5, QStringLiteral("USD")), QStringLiteral("1'234 50"));
}

TEST_F(FormatTest, ConfigureBuildsTheProfile)
{
    EXPECT_FALSE(GlobalMoneyRuntime::configured());
    // Before any configure call the getters still answer, with dinar and dollar as the allowed
    // currencies.
    EXPECT_EQ(GlobalMoneyRuntime::allowedCurrencies(), (QStringList{"IQD", "USD"}));
    configureTurkey();
    EXPECT_TRUE(GlobalMoneyRuntime::configured());
    EXPECT_EQ(GlobalMoneyRuntime::countryCode(), QStringLiteral("TR"));
    EXPECT_EQ(GlobalMoneyRuntime::baseCurrency(), QStringLiteral("TRY"));
    // TRY was not in the list passed in, so the base is put in front. The second "usd" is dropped
    // and the others keep their order.
    EXPECT_EQ(GlobalMoneyRuntime::allowedCurrencies(), (QStringList{"TRY", "USD", "EUR"}));
    ASSERT_FALSE(GlobalMoneyRuntime::rates().isEmpty());
    // The base joins the rate list at 1.0, ahead of the rates supplied, so a lookup of the base
    // needs no special case by the caller.
    EXPECT_EQ(GlobalMoneyRuntime::rates().first(), (std::pair<QString, double>{"TRY", 1.0}));
    EXPECT_EQ(GlobalMoneyRuntime::datePattern(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(GlobalMoneyRuntime::decimalSeparator(), QStringLiteral("."));
    EXPECT_DOUBLE_EQ(GlobalMoneyRuntime::rateFor(QStringLiteral("usd")), 32.5);
    EXPECT_DOUBLE_EQ(GlobalMoneyRuntime::rateFor(QStringLiteral("try")), 1.0);
    // An unknown currency gives 0, not 1. Callers can then tell a missing rate from parity and
    // show a dash instead of a wrong amount.
    EXPECT_DOUBLE_EQ(GlobalMoneyRuntime::rateFor(QStringLiteral("GBP")), 0.0);

    GlobalMoneyProfile usd;
    usd.baseCurrency = QStringLiteral("USD");
    // The base is already in this list, in second place, and stays there: only a missing base is
    // moved to the front.
    usd.allowedCurrencies = {QStringLiteral("IQD"), QStringLiteral("USD")};
    usd.symbols = {{QStringLiteral("EUR"), QStringLiteral("€")}};
    GlobalMoneyRuntime::configure(usd);
    EXPECT_EQ(GlobalMoneyRuntime::allowedCurrencies(), (QStringList{"IQD", "USD"}));
    // A field left empty returns to its default and does not keep the previous profile's value:
    // the Turkish date pattern gives way to dd/MM/yyyy, and the country becomes empty.
    EXPECT_EQ(GlobalMoneyRuntime::datePattern(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(GlobalMoneyRuntime::countryCode(), QString());
    // This profile carries no symbols, yet the euro sign set by the one before it is still found,
    // as is the built-in dinar symbol. Symbols are merged over configure calls, not replaced.
    GlobalMoneyProfile again;
    again.baseCurrency = QStringLiteral("USD");
    GlobalMoneyRuntime::configure(again);
    EXPECT_EQ(GlobalMoneyRuntime::symbols().value(QStringLiteral("EUR")), QStringLiteral("€"));
    EXPECT_EQ(GlobalMoneyRuntime::symbols().value(QStringLiteral("IQD")), QStringLiteral("د.ع"));
}

TEST_F(FormatTest, RatesAndConversions)
{
    // A dollar rate of 0 is read as 1, which keeps the divisor away from zero. The dinar is the
    // base here, so its rate is 1 even when 1310 is passed.
    EXPECT_DOUBLE_EQ(format::rateForCurrency(QStringLiteral("USD"), 0), 1.0);
    EXPECT_DOUBLE_EQ(format::rateForCurrency(QStringLiteral("IQD"), 1310), 1.0);
    EXPECT_DOUBLE_EQ(format::fromBaseIqd(131000, QStringLiteral("USD"), 1310), 100.0);
    EXPECT_DOUBLE_EQ(format::toBaseIqd(QStringLiteral("USD"), 100, 1310), 131000.0);
    // The second argument is the toman price of a dollar and the third the base price of a dollar.
    // With neither known, the dollar falls back to 1.
    EXPECT_DOUBLE_EQ(format::baseRateForCurrency(QStringLiteral("USD"), 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(format::baseRateForCurrency(QStringLiteral("USD"), 0, 1310), 1310.0);
    // The toman rate is derived through the dollar: 1310 dinars / 65000 tomans is about 0.02
    // dinars for one toman. If the toman price is 0 the rate is 0, meaning unknown.
    EXPECT_DOUBLE_EQ(format::baseRateForCurrency(QStringLiteral("IRT"), 65000, 1310), 1310.0 / 65000.0);
    EXPECT_DOUBLE_EQ(format::baseRateForCurrency(QStringLiteral("TOMAN"), 0, 1310), 0.0);
    EXPECT_DOUBLE_EQ(format::baseRateForCurrency(QStringLiteral("EUR"), 0, 1310), 0.0);
    EXPECT_DOUBLE_EQ(format::baseRateForCurrency(QStringLiteral("IQD"), 0, 0), 1.0);
    // With no euro rate the result is 0; the 5 is not passed on as if it were already in the base
    // currency.
    EXPECT_DOUBLE_EQ(format::toBaseForCurrency(QStringLiteral("EUR"), 5, 0, 1310), 0.0);
    // The rate is 1310 / 50000 = 0.0262, and 1310 / 0.0262 gives back 50,000 tomans, the price of
    // one dollar.
    EXPECT_DOUBLE_EQ(format::fromBaseForCurrency(QStringLiteral("TOMAN"), 1310, 50000, 1310), 50000.0);
    configureTurkey();
    // Once a profile is configured, its rates win over the arguments: the euro comes from the
    // profile at 35, and 2 dollars are 2 x 32.5 = 65 although 1310 is passed.
    EXPECT_DOUBLE_EQ(format::baseRateForCurrency(QStringLiteral("EUR"), 0, 1310), 35.0);
    EXPECT_DOUBLE_EQ(format::toBaseForCurrency(QStringLiteral("USD"), 2, 0, 1310), 65.0);
}

// Holds both labels for one currency and language. In the table they differ only in Turkish rows,
// where the compact label keeps the code and the native one spells out the name.
struct LabelCase
{
    const char *currency;
    const char *language;
    QString compact;
    QString native;
};

TEST_F(FormatTest, CurrencyLabelsPerLanguage)
{
    // The unusable code "xx" is normalized to IQD first and so gets the dinar's symbol. That
    // symbol is also the English label, since no English word replaces it.
    const LabelCase cases[] = {
        {"USD", "fa", "دلار", "دلار"},          {"USD", "ar", "دولار", "دولار"},
        {"USD", "ku", "دولار", "دولار"},        {"USD", "en", "USD", "USD"},
        {"USD", "tr", "USD", "ABD doları"},     {"IQD", "tr", "IQD", "Irak dinarı"},
        {"TRY", "tr", "TRY", "Türk lirası"},    {"IRT", "tr", "Tümen", "Tümen"},
        {"TOMAN", "fa", "تومان", "تومان"},      {"TOMAN", "en", "TOMAN", "TOMAN"},
        {"IQD", "ku", "د.ع", "د.ع"},            {"IQD", "en", "د.ع", "د.ع"},
        {"EUR", "en", "EUR", "EUR"},            {"xx", "ar", "د.ع", "د.ع"},
    };
    for (const LabelCase &c : cases) {
        EXPECT_EQ(format::currencyCompactLabel(c.currency, c.language), c.compact) << c.currency << " " << c.language;
        EXPECT_EQ(format::currencyNativeLabel(c.currency, c.language), c.native) << c.currency << " " << c.language;
    }
    // Without a language argument the interface language decides. Persian and Kurdish spell the
    // dollar differently, so this would fail if the Kurdish default were used.
    ZeltoI18n::setLanguage(QStringLiteral("fa"));
    EXPECT_EQ(format::currencyCompactLabel(QStringLiteral("USD")), QStringLiteral("دلار"));
}

TEST_F(FormatTest, CurrencyNamesPerLanguage)
{
    // Names are words where labels may be symbols or codes: the dinar is written out instead of
    // its symbol, and English has "US dollar" where its label is USD.
    const struct
    {
        const char *currency, *language;
        QString name;
    } cases[] = {
        {"IQD", "ku", "دینار"},       {"IQD", "ar", "دينار"},       {"USD", "fa", "دلار"},     {"USD", "en", "US dollar"},
        {"IQD", "tr", "Irak dinarı"}, {"IRT", "fa", "تومان"},       {"TRY", "tr", "Türk lirası"}, {"EUR", "ar", "يورو"},
        {"GBP", "ku", "GBP"}, // no name known: the code
    };
    for (const auto &c : cases)
        EXPECT_EQ(format::currencyName(QString::fromUtf8(c.currency), QString::fromUtf8(c.language)), c.name) << c.currency << " " << c.language;
}

TEST_F(FormatTest, LanguageCurrenciesUnconfigured)
{
    // Here the language alone decides, as no profile is set. English has the dollar as its local
    // currency, so its pair shrinks to one entry, yet the dinar is still offered beside it.
    const struct
    {
        const char *language;
        QString pair;
        const char *local;
        QStringList offered;
    } cases[] = {
        {"fa", "تومان + دلار", "TOMAN", {"TOMAN", "USD"}},
        {"ar", "دينار + دولار", "IQD", {"IQD", "USD"}},
        {"ku", "دینار + دولار", "IQD", {"IQD", "USD"}},
        {"tr", "Türk lirası + ABD doları", "TRY", {"TRY", "USD"}},
        {"de", "Euro + US-Dollar", "EUR", {"EUR", "USD"}},
        {"en", "USD", "USD", {"IQD", "USD"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(format::localizedCurrencyPairLabel(c.language), c.pair) << c.language;
        EXPECT_EQ(format::primaryLocalCurrencyForLanguage(c.language), QString::fromUtf8(c.local)) << c.language;
        EXPECT_EQ(format::commercialCurrenciesForLanguage(c.language), c.offered) << c.language;
    }
    // Case and outer spaces are ignored, but the rest must match exactly: a locale name such as
    // fa_IR does not count as Persian.
    EXPECT_TRUE(format::isPersianLanguage(QStringLiteral(" FA ")));
    EXPECT_FALSE(format::isPersianLanguage(QStringLiteral("fa_IR")));
}

TEST_F(FormatTest, LanguageCurrenciesConfigured)
{
    configureIraq();
    // Persian would offer TOMAN and USD, but the Iraqi profile allows only IQD and USD. The
    // language's choice is cut down to what is allowed, which leaves the dollar alone.
    EXPECT_EQ(format::commercialCurrenciesForLanguage(QStringLiteral("fa")), (QStringList{"USD"}));
    EXPECT_EQ(format::commercialCurrenciesForLanguage(QStringLiteral("ku")), (QStringList{"IQD", "USD"}));
    EXPECT_EQ(format::localizedCurrencyPairLabel(QStringLiteral("ku")), QStringLiteral("دینار + دولار"));

    configureTurkey();
    // With this profile the label names all three allowed currencies, not just two, and keeps the
    // profile's order with the base first. English writes the same list in codes.
    EXPECT_EQ(format::localizedCurrencyPairLabel(QStringLiteral("ku")), QStringLiteral("لیرەی تورکی + دولار + یۆرۆ"));
    EXPECT_EQ(format::localizedCurrencyPairLabel(QStringLiteral("en")), QStringLiteral("TRY + USD + EUR"));
    // Unconfigured, English has USD as its local currency; under the Turkish profile it takes the
    // base instead.
    EXPECT_EQ(format::primaryLocalCurrencyForLanguage(QStringLiteral("en")), QStringLiteral("TRY"));
    EXPECT_EQ(format::commercialCurrenciesForLanguage(QStringLiteral("ar")), (QStringList{"TRY", "USD", "EUR"}));

    GlobalMoneyProfile iran;
    iran.countryCode = QStringLiteral("IR");
    iran.baseCurrency = QStringLiteral("IRR");
    iran.allowedCurrencies = {QStringLiteral("IRT"), QStringLiteral("USD")};
    GlobalMoneyRuntime::configure(iran);
    // Under an Iranian profile a Kurdish interface works in TOMAN although the base is given as
    // IRR. Turkish still keeps its own TRY, which this profile does not list.
    EXPECT_EQ(format::primaryLocalCurrencyForLanguage(QStringLiteral("ku")), QStringLiteral("TOMAN"));
    EXPECT_EQ(format::primaryLocalCurrencyForLanguage(QStringLiteral("tr")), QStringLiteral("TRY"));
}

TEST_F(FormatTest, SingleAmountTexts)
{
    EXPECT_EQ(plain(format::moneyInCurrency(QStringLiteral("USD"), 131000, 1310)), QStringLiteral("100 دولار"));
    // A transaction shows its own currency first and the base amount after it. When the two are
    // the same, as in the next check, the amount is written once.
    EXPECT_EQ(plain(format::transactionMoney(131000, QStringLiteral("USD"), 1310)), QStringLiteral("100 دولار  •  131,000 د.ع"));
    EXPECT_EQ(plain(format::transactionMoney(131000, QStringLiteral("IQD"), 1310)), QStringLiteral("131,000 د.ع"));
    // The sign is dropped: -131,000 at 1310 reads as 100. A rate of 0 gives a dash in the check
    // below, because the amount cannot be converted.
    EXPECT_EQ(plain(format::historicalCurrencyMoney(QStringLiteral("USD"), QStringLiteral("en"), -131000, 1310)),
              QStringLiteral("100 USD"));
    EXPECT_EQ(plain(format::historicalCurrencyMoney(QStringLiteral("USD"), QStringLiteral("en"), 5, 0)), QStringLiteral("— USD"));
    EXPECT_EQ(plain(format::localizedSingleMoney(1000, QStringLiteral("TOMAN"), 1310, 0, QStringLiteral("fa"))),
              QStringLiteral("— تومان"));
    // 1,310 dinars are one dollar, and a dollar is 65,000 tomans, so that is the amount. The check
    // before it passes no toman price and gets a dash.
    EXPECT_EQ(plain(format::localizedSingleMoney(1310, QStringLiteral("IRT"), 1310, 65000, QStringLiteral("fa"))),
              QStringLiteral("65,000 تومان"));
    EXPECT_EQ(plain(format::localizedSingleMoney(2620, QStringLiteral("USD"), 1310, 0, QStringLiteral("tr"))),
              QStringLiteral("2 USD"));
    // With a profile set, amounts take the currency's fixed digits: the 100 dollars of the
    // unconfigured checks above become 100.00, while dinars stay whole.
    configureIraq();
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(plain(format::transactionMoney(131000, QStringLiteral("USD"), 1310)), QStringLiteral("100.00 USD  •  131,000 د.ع"));
    // 3250.5 / 32.5 is 100.0153..., rounded to two digits and written with the profile's comma as
    // 100,02.
    configureTurkey(QStringLiteral(","), QStringLiteral("."));
    // The base part always uses format::money.
    EXPECT_EQ(plain(format::transactionMoney(3250.5, QStringLiteral("USD"), 32.5)), QStringLiteral("100,02 USD  •  3,250.5 TRY"));
}

TEST_F(FormatTest, AmountsInEveryLanguage)
{
    const struct
    {
        const char *language;
        QString inUsd;
        QString inToman;
        QString single;
    } unconfigured[] = {
        {"ku", "100 دولار", "65,000 TOMAN", "100 دولار"},
        {"ar", "100 دولار", "65,000 TOMAN", "100 دولار"},
        {"fa", "100 دلار", "65,000 تومان", "100 دلار"},
        {"en", "100 USD", "65,000 TOMAN", "100 USD"},
        {"tr", "100 USD", "65,000 Tümen", "100 USD"},
    };
    for (const auto &c : unconfigured) {
        // moneyInCurrency has no language parameter, so the interface language itself must change
        // for each row.
        ZeltoI18n::setLanguage(QString::fromUtf8(c.language));
        EXPECT_EQ(plain(format::moneyInCurrency(QStringLiteral("usd"), 131000, 1310)), c.inUsd) << c.language;
        // The rate argument is in base units for one toman: 1310 / 650 is about 2.015 dinars, and
        // 131,000 divided by that is 65,000.
        EXPECT_EQ(plain(format::moneyInCurrency(QStringLiteral("IRT"), 131000, 1310.0 / 650.0)), c.inToman) << c.language;
        EXPECT_EQ(plain(format::localizedSingleMoney(131000, QStringLiteral("USD"), 1310, 0)), c.single) << c.language;
    }
    configureIraq();
    // The loop above leaves Turkish as the interface language. These rows pass their language in
    // each call, so they do not depend on it.
    const struct
    {
        const char *language;
        QString single;
        QString dual;
    } configured[] = {
        {"ku", "100.00 دولار", "131,000 دینار  •  100.00 دولار"},
        {"ar", "100.00 دولار", "131,000 دينار  •  100.00 دولار"},
        {"fa", "100.00 دلار", "131,000 دینار  •  100.00 دلار"},
        {"en", "100.00 USD", "100.00 USD"},
        {"tr", "100.00 USD", "131,000 IQD  •  100.00 ABD doları"},
    };
    for (const auto &c : configured) {
        EXPECT_EQ(plain(format::localizedSingleMoney(131000, QStringLiteral("USD"), 1310, 0, c.language)), c.single)
            << c.language;
        EXPECT_EQ(plain(format::localizedDualMoney(131000, 1310, c.language, 0)), c.dual) << c.language;
    }
    // The registry writes the dinar's code as its symbol: a Persian line still reads in words.
    GlobalMoneyProfile registrySymbols;
    registrySymbols.countryCode = QStringLiteral("IQ");
    registrySymbols.baseCurrency = QStringLiteral("IQD");
    registrySymbols.symbols = {{QStringLiteral("IQD"), QStringLiteral("IQD")}};
    GlobalMoneyRuntime::configure(registrySymbols);
    EXPECT_EQ(plain(format::localizedDualMoney(131000, 1310, QStringLiteral("fa"), 0, QStringLiteral(" / "))),
              QStringLiteral("131,000 دینار / 100.00 دلار"));
    GlobalMoneyProfile withLira;
    withLira.countryCode = QStringLiteral("IQ");
    withLira.baseCurrency = QStringLiteral("IQD");
    // A lira rate in the profile lets a Turkish line lead with liras in place of dinars: 131,000 /
    // 40 = 3,275.00. Without that rate, the Turkish row above shows IQD.
    withLira.rates = {{QStringLiteral("USD"), 1310.0}, {QStringLiteral("TRY"), 40.0}};
    GlobalMoneyRuntime::configure(withLira);
    EXPECT_EQ(plain(format::localizedDualMoney(131000, 1310, QStringLiteral("tr"), 0)),
              QStringLiteral("3,275.00 Türk lirası  •  100.00 ABD doları"));
}

TEST_F(FormatTest, DualCurrencyTexts)
{
    const struct
    {
        const char *language;
        // The toman price of one dollar; 100 dollars at 65,000 make 6,500,000 tomans. At 0 a
        // Persian line falls back to dinars and shows no dash.
        double tomanPerUsd;
        QString text;
    } unconfigured[] = {
        {"ku", 0, "131,000 دینار  •  100 دولار"},
        {"ar", 0, "131,000 دينار  •  100 دولار"},
        {"en", 0, "100 USD"},
        {"fa", 0, "131,000 دینار  •  100 دلار"},
        {"fa", 65000, "6,500,000 تومان  •  100 دلار"},
        {" FA ", 65000, "6,500,000 تومان  •  100 دلار"},
        {"tr", 0, "131,000 IQD  •  100 ABD doları"},
        {"de", 0, "131,000 IQD  •  100 US-Dollar"},
    };
    for (const auto &c : unconfigured)
        EXPECT_EQ(plain(format::localizedDualMoney(131000, 1310, c.language, c.tomanPerUsd)), c.text) << c.language;
    EXPECT_EQ(plain(format::localizedDualMoney(131000, 0, QStringLiteral("en"), 0)), QStringLiteral("131,000 USD"));
    // The separator replaces the default bullet together with its spaces, so the caller has to
    // supply the spacing.
    EXPECT_EQ(plain(format::localizedDualMoney(131000, 1310, QStringLiteral("ku"), 0, QStringLiteral(" | "))),
              QStringLiteral("131,000 دینار | 100 دولار"));
    EXPECT_EQ(plain(format::dualMoney(131000, 1310)), QStringLiteral("131,000 دینار  •  100 دولار"));

    configureIraq();
    EXPECT_EQ(plain(format::localizedDualMoney(131000, 1310, QStringLiteral("ku"), 0)), QStringLiteral("131,000 دینار  •  100.00 دولار"));

    configureTurkey(QStringLiteral(","), QStringLiteral("."));
    // The profile's 32.5 is used, not the 1310 passed in: 3,250,000 / 32.5 = 100,000. English
    // shows both currencies here, whereas with a dinar base it shows only dollars.
    EXPECT_EQ(plain(format::localizedDualMoney(3250000, 1310, QStringLiteral("en"), 0)),
              QStringLiteral("3.250.000,00 TRY  •  100.000,00 USD"));
}

TEST_F(FormatTest, ExchangeRateLines)
{
    // Each line prices one dollar in the language's local currency. English, whose local currency
    // is the dollar, shows just the code. Persian needs the toman price, and Turkish and German
    // have no rate here, so they show a dash. An unknown language falls back to IQD.
    const struct
    {
        const char *language;
        double tomanRate;
        double usdRate;
        QString line;
    } cases[] = {
        {"ku", 0, 1310, "1 USD = 1,310 دینار"}, {"ar", 0, 1310, "1 USD = 1,310 دينار"},
        {"en", 0, 1310, "USD"},                 {"fa", 0, 1310, "1 USD = — تومان"},
        {"fa", 65000, 1310, "1 USD = 65,000 تومان"}, {"ku", 0, 0, "1 USD = — دینار"},
        {"xx", 0, 0, "1 USD = — IQD"},          {"xx", 0, 1310, "1 USD = 1,310 IQD"},
        {"tr", 0, 1310, "1 USD = — TRY"},       {"de", 0, 1310, "1 USD = — EUR"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plain(format::localizedLiveExchangeRate(c.language, c.tomanRate, c.usdRate)), c.line) << c.language;

    GlobalMoneyProfile iraqWithLira;
    iraqWithLira.countryCode = QStringLiteral("IQ");
    iraqWithLira.baseCurrency = QStringLiteral("IQD");
    iraqWithLira.rates = {{QStringLiteral("USD"), 1310.0}, {QStringLiteral("TRY"), 40.0}};
    GlobalMoneyRuntime::configure(iraqWithLira);
    // The price of a dollar in liras is crossed through the dinar base: 1310 / 40 = 32.75.
    EXPECT_EQ(plain(format::localizedLiveExchangeRate(QStringLiteral("tr"), 0, 1310)), QStringLiteral("1 USD = 32.75 TRY"));

    configureTurkey(QStringLiteral(","), QStringLiteral("."));
    EXPECT_EQ(plain(format::localizedLiveExchangeRate(QStringLiteral("ku"), 0, 1310)), QStringLiteral("1 USD = 32,50 TRY"));
    GlobalMoneyProfile sameReporting;
    sameReporting.countryCode = QStringLiteral("DE");
    // Base and reporting currency are the same, so there is nothing to compare: the rate line
    // shrinks to the code and the dual text to a single amount.
    sameReporting.baseCurrency = QStringLiteral("EUR");
    sameReporting.reportingCurrency = QStringLiteral("EUR");
    GlobalMoneyRuntime::configure(sameReporting);
    EXPECT_EQ(plain(format::localizedLiveExchangeRate(QStringLiteral("ku"), 0, 1310)), QStringLiteral("EUR"));
    EXPECT_EQ(plain(format::localizedDualMoney(10, 1310, QStringLiteral("ku"), 0)), QStringLiteral("10.00 EUR"));
    sameReporting.reportingCurrency = QStringLiteral("GBP");
    GlobalMoneyRuntime::configure(sameReporting);
    // The 1310 passed in is a dollar rate and must not stand in for the missing pound rate, so a
    // dash is shown.
    EXPECT_EQ(plain(format::localizedLiveExchangeRate(QStringLiteral("ku"), 0, 1310)), QStringLiteral("1 GBP = — EUR"));
    EXPECT_EQ(plain(format::localizedDualMoney(10, 1310, QStringLiteral("ku"), 0)), QStringLiteral("10.00 EUR"))
        << "without a GBP rate the base amount stands alone";
}

TEST_F(FormatTest, Dates)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7));
    EXPECT_EQ(format::dateText(moment), QStringLiteral("05/03/2024"));
    EXPECT_EQ(format::dateText(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    EXPECT_EQ(format::dateTimeText(moment), QStringLiteral("05/03/2024  14:07"));
    // A UTC moment is written with its own clock and not moved to local time. In a zone three
    // hours ahead, a conversion would show 02:30 on the following day.
    const QDateTime utc(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(format::dateTimeText(utc), QStringLiteral("05/03/2024  23:30"));
    configureTurkey();
    EXPECT_EQ(format::dateText(moment), QStringLiteral("2024-03-05"));
    // The seconds come from the profile's time pattern. The default shows only hours and minutes,
    // and two spaces part date and time in both.
    EXPECT_EQ(format::dateTimeText(moment), QStringLiteral("2024-03-05  14:07:00"));
}

} // namespace

namespace {

TEST(Percentages, TheSignStandsWhereEachLanguageWritesIt)
{
    // The marks are compared exactly here, without plain(), because their place is part of what
    // percentText promises.
    const QString lri(QChar(0x2066));
    const QString pdi(QChar(0x2069));
    const QString arabicPercent(QChar(0x066A));
    struct Case
    {
        const char *language;
        int value;
        QString expected;
    };
    const Case cases[] = {
        // Right-to-left: one left-to-right run, the digits first, never "%0" or "٪0" on the screen.
        {"ku", 0, lri + QStringLiteral("0") + arabicPercent + pdi},
        {"ar", 100, lri + QStringLiteral("100") + arabicPercent + pdi},
        {"fa", 45, lri + QStringLiteral("45") + arabicPercent + pdi},
        {"en", 45, QStringLiteral("45%")},
        {"tr", 45, QStringLiteral("%45")},
    };
    for (const Case &c : cases) {
        // Names the language in a failure message, since the checks below share one loop.
        SCOPED_TRACE(c.language);
        EXPECT_EQ(format::percentText(c.value, QString::fromLatin1(c.language)), c.expected);
        // Beside right-to-left words the percentage stays one isolated run.
        if (c.expected.startsWith(lri)) {
            // percentText already returns a closed isolate for these languages. isolateNumbers has
            // to pass over it, or the digits would end up in a second isolate nested in the first.
            EXPECT_EQ(format::isolateNumbers(QStringLiteral("ئامادەیی ") + format::percentText(c.value, QString::fromLatin1(c.language))),
                  QStringLiteral("ئامادەیی ") + format::percentText(c.value, QString::fromLatin1(c.language)))
            << "isolated twice";
        }
    }
}


// Unlike percentText, decimalPercentText writes the ordinary % after the digits in every language
// tested, Turkish included.
TEST(Format, ADecimalPercentageKeepsItsSignBeforeItsDigitsInRightToLeftLines)
{
    const QString lri(QChar(0x2066));
    const QString pdi(QChar(0x2069));
    const struct {
        const char *language;
        double value;
        // Asks for a plus on values that are not negative, so 0 becomes +0.0%. A minus is written
        // either way: -5 with this off is still -5.0%.
        bool sign;
        QString expected;
    } cases[] = {
        {"fa", 100, true, lri + QStringLiteral("+100.0%") + pdi},
        {"ar", -12.34, true, lri + QStringLiteral("-12.3%") + pdi},
        {"ku", 0, true, lri + QStringLiteral("+0.0%") + pdi},
        {"ku", -5, false, lri + QStringLiteral("-5.0%") + pdi},
        {"ar", 45, false, lri + QStringLiteral("45.0%") + pdi},
        {"en", 100, true, QStringLiteral("+100.0%")},
        {"tr", -12.34, true, QStringLiteral("-12.3%")},
        {"en", 45, false, QStringLiteral("45.0%")},
    };
    for (const auto &c : cases) {
        // Languages repeat in the table, so the value is needed as well to tell which row failed.
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.value));
        // The 1 is the number of decimals: -12.34 is cut to -12.3, and 100 is padded to 100.0.
        const QString shown = format::decimalPercentText(c.value, 1, c.sign, QString::fromLatin1(c.language));
        EXPECT_EQ(shown, c.expected);
        // Put in a line of right-to-left words, or isolated again, it stays the one run it is.
        EXPECT_EQ(format::isolated(shown), c.expected.startsWith(lri) ? shown : format::isolated(c.expected));
        // Only the right-to-left rows carry their own isolate. The English and Turkish texts have
        // no marks, so they could not be expected to pass through unchanged.
        if (c.expected.startsWith(lri)) {
            EXPECT_EQ(format::isolateNumbers(QStringLiteral("قازانجی پاک • ") + shown), QStringLiteral("قازانجی پاک • ") + shown);
        }
    }
}

} // namespace
