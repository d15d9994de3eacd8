/*
 * Checks the wallet rules that can be tested without opening a window: text repair, currency
 * order, dashboard sums, which movements may be corrected, and the texts of numbers and rates. The
 * cases feed plain values or small hand-built movements and wallets straight into a rule and
 * compare what comes back. A movement's amount is in the base ledger currency, and its exchange
 * rate turns it back into its own currency. One dashboard test depends on the local time zone and
 * sets it first. The last test changes the process-wide money runtime and puts the defaults back
 * at its end.
 */
#include "screens/wallets/wallet_rules.h"
#include "screens/wallets/wallet_sheets.h"

#include "core/format/format.h"
#include "support/local_zone.h"

#include <gtest/gtest.h>

using namespace wallet_rules;

namespace {

// The text as it reads after its UTF-8 bytes were taken for Latin-1 characters.
QString garbled(const QString &text)
{
    // One call adds one layer of damage: an Arabic letter takes two UTF-8 bytes and comes back as
    // two characters, while plain ASCII comes back unchanged.
    return QString::fromLatin1(text.toUtf8());
}

// The amount is in the ledger currency, so 1310 at rate 1310 in USD stands for one dollar. The
// default date is the 15 December that the dashboard tests pass as today, so a movement counts for
// that day unless a test gives another date.
WalletTransaction movement(const QString &type, double amount, double rate = 1, const QString &currency = QStringLiteral("IQD"),
                           const QDateTime &date = QDateTime(QDate(2026, 12, 15), QTime(10, 0)), qint64 wallet = 1)
{
    WalletTransaction m;
    // An edit needs a stored id, so the default movement has one and a case that wants none resets
    // it.
    m.id = 1;
    m.type = type;
    m.amount = amount;
    m.exchangeRate = rate;
    m.currency = currency;
    m.date = date;
    m.walletId = wallet;
    return m;
}

WalletAccount wallet(qint64 id, const QString &currency, const QString &kind = QStringLiteral("Cash"))
{
    WalletAccount w;
    w.id = id;
    w.name = QStringLiteral("W%1").arg(id);
    w.currency = currency;
    w.kind = kind;
    return w;
}

} // namespace

TEST(WalletTextRepair, UndoesLatin1ReadingsAtMostTwice)
{
    // Two layers of damage are undone and a third stays: a name garbled three times comes back
    // garbled once. Surrounding spaces are trimmed, and a null text gives an empty one.
    const QString name = QStringLiteral("صندوقی سەرەکی");
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {QStringLiteral("  Cash  "), QStringLiteral("Cash")},
        {QString(), QString()},
        {garbled(name), name},
        {garbled(garbled(name)), name},
        {garbled(garbled(garbled(name))), garbled(name)},
        // A character above U+00FF stops the repair.
        {garbled(name) + QStringLiteral(" • x"), garbled(name) + QStringLiteral(" • x")},
        // Re-decoding "Ã" alone gives U+FFFD: kept.
        {QStringLiteral("Ã"), QStringLiteral("Ã")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanWalletText(c.input), c.expected) << c.input.toStdString();
}

TEST(WalletTexts, FiveFormsFollowTheLanguage)
{
    // The texts stand in the order Kurdish, Arabic, Persian, English, Turkish. A language code is
    // trimmed and matched without regard to case, and the unknown code de falls back to the
    // Kurdish text.
    const Texts texts{u"کوردی", u"عربي", u"فارسی", u"English", u"Türkçe"};
    const std::pair<const char *, const char *> cases[] = {{"ar", "عربي"}, {" FA ", "فارسی"}, {"en", "English"},
                                                           {"tr", "Türkçe"}, {"ku", "کوردی"},  {"de", "کوردی"}};
    for (auto [language, expected] : cases)
        EXPECT_EQ(l(QString::fromUtf8(language), texts), QString::fromUtf8(expected)) << language;
}

TEST(WalletCurrencies, LocalFirstThenUsdThenByCode)
{
    // The second wallet's lower-case iqd counts as the local IQD, so that code appears once. EUR
    // is neither local nor USD and comes after them.
    const QList<WalletAccount> wallets{wallet(1, QStringLiteral("EUR")), wallet(2, QStringLiteral("iqd"))};
    EXPECT_EQ(walletCurrencies(QStringLiteral("ku"), QStringLiteral("IQ"), wallets),
              (QStringList{QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR")}));
    // Persian puts TOMAN first even with the country set to IQ, and IQD stays in the list although
    // no wallet holds it.
    EXPECT_EQ(walletCurrencies(QStringLiteral("fa"), QStringLiteral("IQ"), {}),
              (QStringList{QStringLiteral("TOMAN"), QStringLiteral("USD"), QStringLiteral("IQD")}));
    EXPECT_EQ(walletCurrencies(QStringLiteral("tr"), QStringLiteral("TR"), {}),
              (QStringList{QStringLiteral("TRY"), QStringLiteral("USD"), QStringLiteral("IQD")}));
}

TEST(WalletViewCurrency, KeptWhileHeldOrOffered)
{
    const QList<WalletAccount> wallets{wallet(1, QStringLiteral("EUR"))};
    // The asked currency is trimmed and upper-cased before it is looked up. GBP is neither held
    // nor offered, so the view goes back to the local IQD.
    EXPECT_EQ(currencyView(QStringLiteral(" eur "), QStringLiteral("ku"), QStringLiteral("IQ"), wallets), QStringLiteral("EUR"));
    EXPECT_EQ(currencyView(QStringLiteral("GBP"), QStringLiteral("ku"), QStringLiteral("IQ"), wallets), QStringLiteral("IQD"));
}

TEST(WalletDashboard, TransfersAreKeptApartFromInAndOut)
{
    const QDate today(2026, 12, 15);
    const QDateTime yesterday(QDate(2026, 12, 14), QTime(23, 0));
    const QList<WalletTransaction> movements{
        movement(QStringLiteral("income"), 1000),
        movement(QStringLiteral("sale"), 500),
        movement(QStringLiteral("expense"), -300),
        movement(QStringLiteral("transfer_in"), 200),
        movement(QStringLiteral("fx_in"), 100),
        movement(QStringLiteral("transfer_out"), -700),
        movement(QStringLiteral("fx_out"), -50),
        movement(QStringLiteral("income"), 80, 0),
        movement(QStringLiteral("income"), 9999, 1, QStringLiteral("IQD"), yesterday),
        movement(QStringLiteral("income"), 1310, 1310, QStringLiteral("USD")),
    };
    // Incoming is 1000 + 500 + 80, where the movement with rate 0 counts at its plain amount.
    // Transfers is 200 + 100, the receiving legs; the sending legs of 700 and 50 enter neither it
    // nor outgoing. Net is 1580 - 300. The count of 8 includes the transfer legs but not
    // yesterday's movement or the USD one.
    const Dashboard figures = dashboard(movements, QStringLiteral("IQD"), today);
    EXPECT_DOUBLE_EQ(figures.incoming, 1580);
    EXPECT_DOUBLE_EQ(figures.outgoing, 300);
    EXPECT_DOUBLE_EQ(figures.transfers, 300);
    EXPECT_DOUBLE_EQ(figures.net, 1280);
    EXPECT_EQ(figures.movements, 8);
    // The same list seen in USD: 1310 in the ledger divided by the rate 1310 gives one dollar.
    const Dashboard usd = dashboard(movements, QStringLiteral("USD"), today);
    EXPECT_DOUBLE_EQ(usd.incoming, 1);
    // Net is not held at zero when the day has more going out than coming in.
    const Dashboard negative = dashboard({movement(QStringLiteral("expense"), -10)}, QStringLiteral("IQD"), today);
    EXPECT_DOUBLE_EQ(negative.net, -10);
}

// A movement stored in UTC counts on the local day it was made: 22:30 UTC on the 14th is the
// 15th in Baghdad, and 21:30 UTC on the 15th is already the 16th there.
TEST(WalletDashboard, AMovementStoredInUtcCountsOnItsLocalDay)
{
    // The local day of a UTC time depends on the zone, so the zone is set before the movements are
    // built. Baghdad is three hours ahead, which makes 22:30 UTC 01:30 on the next day.
    const LocalZone baghdad("Asia/Baghdad");
    const QDate today(2026, 12, 15);
    const QList<WalletTransaction> movements{
        movement(QStringLiteral("income"), 100, 1, QStringLiteral("IQD"), QDateTime(QDate(2026, 12, 14), QTime(22, 30), Qt::UTC)),
        movement(QStringLiteral("income"), 20, 1, QStringLiteral("IQD"), QDateTime(QDate(2026, 12, 15), QTime(21, 30), Qt::UTC)),
        movement(QStringLiteral("income"), 3, 1, QStringLiteral("IQD"), QDateTime(QDate(2026, 12, 15), QTime(9, 0))),
    };
    // 100 and 3 fall on the 15th and make 103; the 20 was made at 00:30 on the 16th and drops out
    // of both the sum and the count.
    const Dashboard figures = dashboard(movements, QStringLiteral("IQD"), today);
    EXPECT_DOUBLE_EQ(figures.incoming, 103);
    EXPECT_EQ(figures.movements, 2);
}

// The page offers the edit and the delete for exactly the movements the store corrects: manual
// income and outflows and both kinds of adjustment, not a transfer leg, a linked document's
// movement or an expense's own movement.
TEST(WalletMovements, TheEditAndDeleteAreOfferedForWhatTheStoreCorrects)
{
    // A group of blanks counts as no group. The reference EXP-7 ties a movement to its expense and
    // rules out the edit, while REC-7 does not.
    const struct {
        QString type;
        QString group;
        QString reference;
        bool withId;
        bool editable;
    } cases[] = {
        {QStringLiteral("income"), QString(), QString(), true, true},
        {QStringLiteral("expense"), QStringLiteral("  "), QString(), true, true},
        {QStringLiteral("income"), QString(), QStringLiteral("ADJ-1"), true, true},
        {QStringLiteral("wallet_adjustment_out"), QString(), QStringLiteral("ADJ-2"), true, true},
        {QStringLiteral("expense"), QString(), QStringLiteral("EXP-7"), true, false},
        {QStringLiteral("expense"), QString(), QStringLiteral("REC-7"), true, true},
        {QStringLiteral("income"), QStringLiteral("TRX-1"), QString(), true, false},
        {QStringLiteral("sale"), QString(), QString(), true, false},
        {QStringLiteral("fx_out"), QStringLiteral("FX-1"), QString(), true, false},
        {QStringLiteral("income"), QString(), QString(), false, false},
    };
    for (const auto &c : cases) {
        WalletTransaction m = movement(c.type, 10);
        m.transferGroup = c.group;
        m.reference = c.reference;
        // The missing id alone makes this otherwise editable income refused.
        if (!c.withId)
            m.id.reset();
        EXPECT_EQ(isEditableManualTransaction(m), c.editable) << c.type.toStdString() << " " << c.reference.toStdString();
    }
}

TEST(WalletMovements, NativeAmountsAndEditTexts)
{
    // The ledger amount is divided by the rate and keeps its sign: -131000 / 1310 = -100. With a
    // rate of 0 no division is possible, so the amount is taken as it stands.
    EXPECT_DOUBLE_EQ(nativeAmount(movement(QStringLiteral("income"), -131000, 1310, QStringLiteral("USD"))), -100);
    EXPECT_DOUBLE_EQ(nativeAmount(movement(QStringLiteral("income"), 50, 0)), 50);
    // The edit text is a bare number without grouping or sign; the edit sheet shows the direction
    // on a switch instead. IQD gets no decimals here and USD gets two.
    EXPECT_EQ(editAmountText(movement(QStringLiteral("income"), 12500)), QStringLiteral("12500"));
    EXPECT_EQ(editAmountText(movement(QStringLiteral("expense"), -131000, 1310, QStringLiteral("USD"))), QStringLiteral("100.00"));
}

TEST(WalletNumbers, RatesAndAmounts)
{
    // A whole rate still shows one decimal, and a rate of 0 gives an empty text, so an unknown
    // rate does not read as a zero.
    EXPECT_EQ(rateText(1310), QStringLiteral("1310.0"));
    EXPECT_EQ(rateText(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(rateText(0), QString());
    // Grouping commas are dropped before reading, and unreadable text reads as 0 instead of
    // failing.
    EXPECT_DOUBLE_EQ(readAmount(QStringLiteral("1,250.5")), 1250.5);
    EXPECT_DOUBLE_EQ(readAmount(QStringLiteral("abc")), 0);
    // USD gets the known dollar rate and the base currency IQD gets 1. TOMAN without a rate gets
    // 0, which stands for no rate rather than a guess.
    EXPECT_DOUBLE_EQ(suggestedRate(QStringLiteral("usd"), 0, 1310), 1310);
    EXPECT_DOUBLE_EQ(suggestedRate(QStringLiteral("IQD"), 0, 1310), 1);
    EXPECT_DOUBLE_EQ(suggestedRate(QStringLiteral("TOMAN"), 0, 1310), 0);
    EXPECT_EQ(actorName(QStringLiteral("  ")), QStringLiteral("Manager"));
    EXPECT_EQ(actorName(QStringLiteral(" Aram ")), QStringLiteral("Aram"));
}

TEST(WalletKinds, PresetsFollowTheCountry)
{
    EXPECT_EQ(walletKindPresets(QStringLiteral(" iq ")).size(), 9);
    EXPECT_EQ(walletKindPresets(QStringLiteral("IQ")).first(), QStringLiteral("Cash"));
    EXPECT_EQ(walletKindPresets(QStringLiteral("TR")).size(), 7);
    EXPECT_EQ(walletKindPresets(QStringLiteral("IR")).size(), 6);
}

TEST(WalletRateNote, ByCurrencyAndLanguage)
{
    EXPECT_EQ(rateNote(QStringLiteral("USD"), QStringLiteral("en"), 1310, 0),
              QStringLiteral("1 USD = 1,310 IQD • The historical rate is saved with the transaction."));
    // The Persian note depends on the TOMAN rate, the last argument. With 0 it asks for that rate
    // even though the dollar rate in IQD is known; with 60000 it shows the rate grouped.
    EXPECT_EQ(rateNote(QStringLiteral("USD"), QStringLiteral("fa"), 1310, 0),
              QStringLiteral("ابتدا نرخ TOMAN را در تنظیمات وارد کنید؛ سیستم هیچ نرخی را حدس نمیزند."));
    EXPECT_EQ(rateNote(QStringLiteral("TOMAN"), QStringLiteral("fa"), 1310, 60000),
              QStringLiteral("1 USD = 60,000 TOMAN • دفتر کل یکپارچه باقی میماند."));
    EXPECT_EQ(rateNote(QStringLiteral("IQD"), QStringLiteral("en"), 1310, 0), QStringLiteral("All values are preserved in the base ledger in IQD."));
}

TEST(CashCount, ReadsTheRuntimeSeparatorsOfThePrefilledCount)
{
    // Unreadable text gives no value here, unlike readAmount with its 0, because an empty cashbox
    // may truly be counted as 0.
    EXPECT_EQ(wallet_sheets::parsedCount(QStringLiteral("1,250,000")), 1250000);
    EXPECT_EQ(wallet_sheets::parsedCount(QStringLiteral("abc")), std::nullopt);
    GlobalMoneyProfile profile;
    profile.baseCurrency = QStringLiteral("TRY");
    profile.allowedCurrencies = {QStringLiteral("TRY"), QStringLiteral("USD")};
    profile.countryCode = QStringLiteral("TR");
    profile.decimalSeparator = QStringLiteral(",");
    profile.groupingSeparator = QStringLiteral(".");
    // From here the comma is the decimal mark and the dot groups digits. Read with the default
    // separators, 1.250,50 would not give back 1250.5.
    GlobalMoneyRuntime::configure(profile);
    const QString prefilled = GlobalMoneyRuntime::format(1250.5, QStringLiteral("TRY"));
    EXPECT_EQ(prefilled, QStringLiteral("1.250,50"));
    EXPECT_EQ(wallet_sheets::parsedCount(prefilled), 1250.5);
    // The runtime is shared by the whole process, so a profile left behind would change the number
    // texts that later tests expect.
    GlobalMoneyRuntime::resetForTesting();
}
