/*
 * Checks the daily exchange rate page in two layers. The first tests call the daily_rate functions
 * directly for the mode, the conversion, the currency pair, the refusals and the dated rates. The
 * rest open the real screen on a test database, type and click as a user would, and then compare
 * the labels, the stored settings, the history rows and the shared state. The language decides the
 * mode, and with it which rate the one rate field holds, so those tests set the language before
 * they open the page. Language and layout direction are global to the process, which is why
 * several tests put them back at the end.
 */
#include "screens/exchange/currency_exchange_screen.h"
#include "screens/exchange/daily_rate_rules.h"
#include "screens/wallets/screen_helpers.h"
#include "support/screen_checks.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "widgets/text.h"

#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "services/database/sql.h"

#include <gtest/gtest.h>

using namespace daily_rate;
using namespace screen_helpers;

// Persian and Turkish have modes of their own and the other listed languages share the standard
// one. " TR " shows that the code is trimmed and compared without case.
TEST(DailyRateModes, LanguageChoosesTheMode)
{
    const std::pair<const char *, Mode> cases[] = {{"fa", Mode::persian}, {" TR ", Mode::turkish}, {"ku", Mode::standard},
                                                   {"en", Mode::standard}, {"ar", Mode::standard}};
    for (auto [language, mode] : cases)
        EXPECT_EQ(modeFor(QString::fromLatin1(language)), mode) << language;
    EXPECT_EQ(converterCurrencies(Mode::persian), (QStringList{QStringLiteral("TOMAN"), QStringLiteral("USD")}));
}

// The rates stand for dinar, toman and lira per dollar, in that order. From the dollar the amount
// is multiplied, 100 × 1310 = 131000; towards the dollar it is divided, 2620 / 1310 = 2. The mode
// picks which of the three rates is used.
TEST(DailyRateConverter, ConvertsAtTheTypedRates)
{
    const Rates rates{1310, 60000, 40};
    const struct {
        Mode mode;
        QString from, to;
        double amount, expected;
    } cases[] = {
        {Mode::standard, QStringLiteral("USD"), QStringLiteral("IQD"), 100, 131000},
        {Mode::standard, QStringLiteral("IQD"), QStringLiteral("USD"), 2620, 2},
        {Mode::persian, QStringLiteral("USD"), QStringLiteral("TOMAN"), 2, 120000},
        {Mode::turkish, QStringLiteral("USD"), QStringLiteral("TRY"), 3, 120},
        {Mode::turkish, QStringLiteral("TRY"), QStringLiteral("USD"), 80, 2},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(converted(c.mode, c.from, c.to, c.amount, rates), c.expected, 1e-9) << c.from.toStdString();
    // Without a toman rate the TOMAN side gives 0.
    EXPECT_DOUBLE_EQ(converted(Mode::persian, QStringLiteral("USD"), QStringLiteral("TOMAN"), 5, Rates{1310, 0, 0}), 0);
    // Grouping commas are dropped before the number is read, and text that is no number reads as
    // 0, the same value as a missing rate.
    EXPECT_DOUBLE_EQ(readValue(QStringLiteral("1,475.25")), 1475.25);
    EXPECT_DOUBLE_EQ(readValue(QStringLiteral("x")), 0);
    // An infinite rate is no rate: the converter gives 0 instead of infinity.
    EXPECT_DOUBLE_EQ(readValue(QStringLiteral("inf")), 0);
}

// A currency the mode does not offer is replaced, and the two sides must differ. With TOMAN to USD
// in standard mode, the from side falls back to USD, which collides with the to side, so that one
// moves to IQD.
TEST(DailyRateConverter, PairStaysValid)
{
    const struct {
        Mode mode;
        QString from, to, expectedFrom, expectedTo;
    } cases[] = {
        {Mode::standard, QStringLiteral("USD"), QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("IQD")},
        {Mode::persian, QStringLiteral("USD"), QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("TOMAN")},
        {Mode::standard, QStringLiteral("TOMAN"), QStringLiteral("USD"), QStringLiteral("USD"), QStringLiteral("IQD")},
        {Mode::standard, QStringLiteral("IQD"), QStringLiteral("IQD"), QStringLiteral("IQD"), QStringLiteral("USD")},
    };
    for (const auto &c : cases) {
        QString from = c.from, to = c.to;
        normalizeConverter(c.mode, from, to);
        EXPECT_EQ(from, c.expectedFrom);
        EXPECT_EQ(to, c.expectedTo);
    }
    // Picking the currency that stands on the other side moves the other side away: choosing USD
    // as the target of USD to IQD leaves IQD to USD. Picking USD as the source afterwards turns
    // the pair back.
    QString from = QStringLiteral("USD"), to = QStringLiteral("IQD");
    pickTo(Mode::standard, QStringLiteral("USD"), from, to);
    EXPECT_EQ(from, QStringLiteral("IQD"));
    pickFrom(Mode::standard, QStringLiteral("USD"), from, to);
    EXPECT_EQ(to, QStringLiteral("IQD"));
}

// The dinar benchmark is checked before the rate of the mode, so {0, 0, 40} is refused in Turkish
// mode although its lira rate is fine. The standard mode asks for neither a toman nor a lira rate.
TEST(DailyRateSave, RefusalsAndDatedRates)
{
    EXPECT_EQ(saveRefusal(Mode::standard, {0, 0, 0}, QStringLiteral("en")),
              QStringLiteral("The protected accounting benchmark is invalid. Update the USD base rate first."));
    EXPECT_EQ(saveRefusal(Mode::persian, {1310, 0, 0}, QStringLiteral("en")), QStringLiteral("A TOMAN per USD rate is required for Persian mode."));
    EXPECT_EQ(saveRefusal(Mode::turkish, {1310, 0, 0}, QStringLiteral("tr")),
              QStringLiteral("Türkiye sistemi için 1 USD karşılığı Türk lirası kuru zorunludur."));
    EXPECT_EQ(saveRefusal(Mode::turkish, {0, 0, 40}, QStringLiteral("tr")),
              QStringLiteral("Korunan muhasebe temel kuru geçersiz. Önce USD temel kurunu güncelleyin."));
    EXPECT_TRUE(saveRefusal(Mode::standard, {1310, 0, 0}).isEmpty());

    // Dated rates are given per home currency. For the dinar they are 1310 per dollar and 1310 /
    // 40 = 32.75 per lira; for the lira the first is 40 per dollar, and for the dollar the first
    // is 1 / 40 = 0.025 per lira.
    const Rates rates{1310, 0, 40};
    const QList<DatedRate> iqd = turkishDatedRates(QStringLiteral("IQD"), rates);
    ASSERT_EQ(iqd.size(), 2);
    EXPECT_EQ(iqd.at(0).quote, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(iqd.at(0).rate, 1310);
    EXPECT_DOUBLE_EQ(iqd.at(1).rate, 32.75);
    EXPECT_DOUBLE_EQ(turkishDatedRates(QStringLiteral("TRY"), rates).first().rate, 40);
    EXPECT_DOUBLE_EQ(turkishDatedRates(QStringLiteral("USD"), rates).first().rate, 0.025);

    // A history record without a toman rate shows a dash in Persian mode instead of a rate of 0,
    // while the same record still reads normally in standard mode.
    ExchangeRateRecord record;
    record.usdRate = 1310;
    record.tomanPerUsd = 0;
    EXPECT_EQ(historyValue(Mode::standard, record), QStringLiteral("1 USD = 1,310 IQD"));
    EXPECT_EQ(historyValue(Mode::persian, record), QStringLiteral("—"));
}

namespace {

// Gives the page tests a screen built on the fixture's own state and database. Tests may write
// rows straight into that database first, as long as they do so before openPage, which loads them.
class DailyRateTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    std::unique_ptr<CurrencyExchangeScreen> openPage()
    {
        // The reload brings rows a test wrote directly to the database into the state; without it
        // the page would be built from older lists.
        state.reload();
        auto screen = std::make_unique<CurrencyExchangeScreen>(state);
        screen->resize(800, 1000);
        screen->show();
        // Showing the page and running the pending events lets the layout settle, so the positions
        // and texts the tests read are the ones on screen.
        QApplication::processEvents();
        return screen;
    }
    static QString labelText(QWidget *root, const char *name) { return child<QLabel>(root, name)->text(); }
};

} // namespace

// Walks through one standard save. The converter starts at 100 dollars, so 1310 gives 131,000 and
// typing 1,475.25 gives 147,525 before anything is saved. The save trims the note, stores the rate
// without its grouping comma and leaves the toman rate unset or 0.
TEST_F(DailyRateTest, StandardModeSavesTheUsdRateAndAddsHistory)
{
    auto screen = openPage();
    EXPECT_EQ(labelText(screen.get(), "rateHeadline"), QStringLiteral("1 USD = 1,310 ") + format::currencyCompactLabel(QStringLiteral("IQD")));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("rateHistoryEmpty")), nullptr);
    EXPECT_EQ(labelText(screen.get(), "convertResult"), QStringLiteral("131,000 IQD"));
    type(screen.get(), "dailyRateField", QStringLiteral("1,475.25"));
    EXPECT_EQ(labelText(screen.get(), "convertResult"), QStringLiteral("147,525 IQD"));
    type(screen.get(), "rateNoteField", QStringLiteral("  market  "));
    click(screen.get(), "saveRateButton");
    EXPECT_EQ(barText(screen.get()), QStringLiteral("نرخی ئەمڕۆ پاشەکەوت کرا و بۆ مامەڵە نوێکان چالاکە."));
    EXPECT_EQ(setting("usd_rate"), QStringLiteral("1475.25"));
    EXPECT_TRUE(setting("toman_per_usd").isEmpty() || setting("toman_per_usd") == QStringLiteral("0"));
    ASSERT_EQ(state.exchangeRates.size(), 1);
    EXPECT_EQ(state.exchangeRates.first().note, QStringLiteral("market"));
    EXPECT_DOUBLE_EQ(state.exchangeRates.first().tomanPerUsd, 0);
    // Pending events run first, so that the history label read next belongs to the list after the
    // save.
    QApplication::processEvents();
    EXPECT_EQ(labelText(screen.get(), "rateHistoryValue"), QStringLiteral("1 USD = 1,475.25 IQD"));
    // Every save adds a row, also when nothing changed.
    click(screen.get(), "saveRateButton");
    EXPECT_EQ(state.exchangeRates.size(), 2);
    EXPECT_FALSE(screen->saving());

    // The converter's pair moves apart.
    screen->chooseTo(QStringLiteral("USD"));
    EXPECT_EQ(screen->fromCurrency(), QStringLiteral("IQD"));
    // In standard mode the field is the benchmark itself, so a typed 0 is refused with the
    // benchmark message and the history stays at two rows.
    type(screen.get(), "dailyRateField", QStringLiteral("0"));
    click(screen.get(), "saveRateButton");
    EXPECT_EQ(barText(screen.get()), QStringLiteral("نرخی بنەڕەتی هەژمار هەڵەیە؛ سەرەتا لە زمانی کوردی/عەرەبی نرخی USD نوێ بکەرەوە."));
    EXPECT_EQ(state.exchangeRates.size(), 2);
}

// The rate headline opens with a Latin word; it stands where its page starts reading.
TEST_F(DailyRateTest, TheRateHeadlineStandsWhereThePageStarts)
{
    for (const auto &[language, side] : {std::pair{"ku", Qt::AlignRight}, std::pair{"en", Qt::AlignLeft}}) {
        SCOPED_TRACE(language);
        state.setAppLanguage(QString::fromLatin1(language));
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        // The layout direction belongs to the whole application and is set before the page is
        // built, so the page is laid out in the direction of its language from the start.
        QApplication::setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        auto screen = openPage();
        QLabel *headline = child<QLabel>(screen.get(), "rateHeadline");
        ASSERT_TRUE(headline->text().startsWith(QStringLiteral("1 USD = ")));
        // Qt mirrors left and right in a right-to-left layout unless AlignAbsolute is set. The
        // check therefore wants that flag together with the side; comparing the side alone would
        // let a mirrored label pass.
        EXPECT_EQ(headline->alignment() & (Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignRight), Qt::AlignAbsolute | side);
    }
    // Both settings outlive the test, so they go back to what the following tests expect.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// A history row reads from the icon: the date and the note stand on the page's reading side next
// to it, the value at the row's end, in a right-to-left page as in a left-to-right one.
TEST_F(DailyRateTest, AHistoryRowReadsFromItsIcon)
{
    // The row is saved once, before the loop; each pass reloads the state in openPage and shows
    // the same row in another language.
    folder.database().saveDailyUsdRate(QDateTime(QDate(2026, 12, 20), QTime(9, 0)), QStringLiteral("نرخ روز"), 1450, 0);
    for (const auto &[language, side] : {std::pair{"ar", Qt::AlignRight}, std::pair{"en", Qt::AlignLeft}}) {
        SCOPED_TRACE(language);
        state.setAppLanguage(QString::fromLatin1(language));
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        QApplication::setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        auto screen = openPage();
        QLabel *value = child<QLabel>(screen.get(), "rateHistoryValue");
        for (const char *name : {"rateHistoryDate", "rateHistoryNote"}) {
            SCOPED_TRACE(name);
            QLabel *label = child<QLabel>(screen.get(), name);
            EXPECT_EQ(label->alignment() & (Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignRight), Qt::AlignAbsolute | side);
            // A geometry is relative to the label's own parent, and the labels may have different
            // parents. Adding the parent's origin within the screen puts both rectangles into the
            // same coordinates, so their centres can be compared.
            const QRect shown = label->geometry().translated(label->parentWidget()->mapTo(screen.get(), QPoint()));
            const QRect end = value->geometry().translated(value->parentWidget()->mapTo(screen.get(), QPoint()));
            // Right to left, the date and note lie to the right of the value; left to right, they
            // lie to its left. One comparison covers both because the expected answer changes with
            // the side.
            EXPECT_EQ(shown.center().x() > end.center().x(), side == Qt::AlignRight);
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// In Persian mode the field holds the toman rate, not the dinar benchmark. With none stored the
// headline says so, the converter shows 0 and the save is refused. After 60,000 is typed, 100
// dollars give 6,000,000 toman, and the save writes that rate while the benchmark stays at 1310.
TEST_F(DailyRateTest, PersianModeNeedsATomanRate)
{
    state.setAppLanguage(QStringLiteral("fa"));
    ZeltoI18n::setLanguage(QStringLiteral("fa"));
    auto screen = openPage();
    EXPECT_EQ(screen->toCurrency(), QStringLiteral("TOMAN"));
    EXPECT_EQ(labelText(screen.get(), "rateHeadline"), QStringLiteral("نرخ تومان هنوز ثبت نشده است."));
    EXPECT_EQ(labelText(screen.get(), "convertResult"), QStringLiteral("0 TOMAN"));
    click(screen.get(), "saveRateButton");
    EXPECT_EQ(barText(screen.get()), QStringLiteral("برای حالت فارسی، نرخ ۱ دلار به تومان الزامی است."));
    type(screen.get(), "dailyRateField", QStringLiteral("60,000"));
    EXPECT_EQ(labelText(screen.get(), "convertResult"), QStringLiteral("6,000,000 TOMAN"));
    click(screen.get(), "saveRateButton");
    EXPECT_EQ(setting("toman_per_usd"), QStringLiteral("60000.0"));
    EXPECT_EQ(setting("usd_rate"), QStringLiteral("1310.0"));
    EXPECT_DOUBLE_EQ(state.tomanPerUsd, 60000);
}

// The lira rate lives in the dated rates, so the test replaces the recordDatedRate hook and
// collects what the page sends. The first click has no lira rate and is refused. After 40 is typed
// two rates arrive, the second being 1310 / 40 = 32.75 dinars per lira.
TEST_F(DailyRateTest, TurkishModeRecordsTheDatedRates)
{
    state.setAppLanguage(QStringLiteral("tr"));
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    auto screen = openPage();
    QList<DatedRate> recorded;
    QString recordedActor;
    screen->recordDatedRate = [&](const QString &actor, const DatedRate &rate, const QString &) {
        recordedActor = actor;
        recorded << rate;
    };
    click(screen.get(), "saveRateButton");
    EXPECT_EQ(barText(screen.get()), QStringLiteral("Türkiye sistemi için 1 USD karşılığı Türk lirası kuru zorunludur."));
    type(screen.get(), "dailyRateField", QStringLiteral("40"));
    // Eleven characters cover "1 USD = 40 " with its closing blank, which leaves the currency
    // label after it out of the comparison.
    EXPECT_EQ(labelText(screen.get(), "rateHeadline").left(11), QStringLiteral("1 USD = 40 "));
    click(screen.get(), "saveRateButton");
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded.at(1).quote, QStringLiteral("TRY"));
    EXPECT_DOUBLE_EQ(recorded.at(1).rate, 32.75);
    EXPECT_EQ(recordedActor, QStringLiteral("local-user"));
}

// The fields start as the money texts they show (two decimals at most), and a standard save
// writes the toman rate the page started with again, as shown.
TEST_F(DailyRateTest, ASaveWritesTheRatesAsTheFieldsShowThem)
{
    folder.database().saveSetting(QStringLiteral("usd_rate"), QStringLiteral("1310.125"));
    folder.database().saveSetting(QStringLiteral("toman_per_usd"), QStringLiteral("60000.456"));
    auto screen = openPage();
    EXPECT_EQ(child<QLineEdit>(screen.get(), "dailyRateField")->text(), QStringLiteral("1,310.13"));
    click(screen.get(), "saveRateButton");
    EXPECT_EQ(setting("usd_rate"), QStringLiteral("1310.13"));
    EXPECT_EQ(setting("toman_per_usd"), QStringLiteral("60000.46"));
    ASSERT_EQ(state.exchangeRates.size(), 1);
    EXPECT_DOUBLE_EQ(state.exchangeRates.first().tomanPerUsd, 60000.46);
}

// Sixteen days are stored with rates 1301 to 1316. The list runs from the newest down and stops
// after fourteen, so it starts at 1,316 and ends at 1,303; the two oldest are left out.
TEST_F(DailyRateTest, HistoryShowsTheNewestFourteen)
{
    for (int day = 1; day <= 16; ++day)
        folder.database().saveDailyUsdRate(QDateTime(QDate(2026, 11, day), QTime(9, 0)), QString(), 1300 + day, 0);
    auto screen = openPage();
    const QList<QLabel *> values = screen->findChildren<QLabel *>(QStringLiteral("rateHistoryValue"));
    ASSERT_EQ(values.size(), 14);
    EXPECT_EQ(values.first()->text(), QStringLiteral("1 USD = 1,316 IQD"));
    EXPECT_EQ(values.last()->text(), QStringLiteral("1 USD = 1,303 IQD"));
}

// A dated rate the globalization store refuses leaves the daily rate stored, the state as it was
// and the button free again.
// A rate that is stored is told as saved, even when the reload after it fails: read as a refusal
// it would be entered again.
TEST_F(DailyRateTest, ARateWhoseReloadFailsIsToldAsSaved)
{
    auto screen = openPage();
    type(screen.get(), "dailyRateField", QStringLiteral("1,480"));
    // Dropping a table that the reload reads makes the reload fail while the rate itself can still
    // be written. It has to happen after openPage, which needs a working reload of its own.
    sql::exec(folder.database().database(), QStringLiteral("DROP TABLE expenses"));
    click(screen.get(), "saveRateButton");
    // The row is counted in the database, because the state cannot be relied on after a failed
    // reload.
    EXPECT_EQ(folder.database().getExchangeRates().size(), 1);
    EXPECT_EQ(setting("usd_rate"), QStringLiteral("1480.0"));
    EXPECT_FALSE(screen->saving());
    // Only the opening of the message is compared, since the text of the database error follows
    // it.
    EXPECT_TRUE(barText(screen.get()).startsWith(tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"))))
        << barText(screen.get()).toStdString();
}

TEST_F(DailyRateTest, ARefusedDatedRateKeepsTheDailyRate)
{
    state.setAppLanguage(QStringLiteral("tr"));
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    auto screen = openPage();
    // The hook throws in place of the store. One row in the database and none in the state show
    // the order of the save: the daily rate is written first, then the dated rates, and the state
    // is reloaded after both.
    screen->recordDatedRate = [](const QString &, const DatedRate &, const QString &) {
        throw StateError(QStringLiteral("Both currencies must be active."));
    };
    type(screen.get(), "dailyRateField", QStringLiteral("40"));
    click(screen.get(), "saveRateButton");
    EXPECT_EQ(folder.database().getExchangeRates().size(), 1);
    EXPECT_TRUE(state.exchangeRates.isEmpty());
    // The saving flag and the button must be released on the failing path too, or the user could
    // not try again.
    EXPECT_FALSE(screen->saving());
    EXPECT_TRUE(child<QPushButton>(screen.get(), "saveRateButton")->isEnabled());
    EXPECT_FALSE(barText(screen.get()).isEmpty());
}

// Takes pictures of one open page in two languages. The announcement makes the living page take up
// the new language, so the second picture also covers switching without reopening; the history
// value must still be there afterwards.
TEST_F(DailyRateTest, Screenshots)
{
    folder.database().saveDailyUsdRate(QDateTime::currentDateTime(), QStringLiteral("Market open"), 1305, 0);
    auto screen = openPage();
    shot(screen.get(), QStringLiteral("daily_rates_ku"));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.setAppLanguage(QStringLiteral("en"));
    announceLanguageChange();
    shot(screen.get(), QStringLiteral("daily_rates_en"));
    EXPECT_EQ(labelText(screen.get(), "rateHistoryValue"), QStringLiteral("1 USD = 1,305 IQD"));
}

TEST_F(DailyRateTest, ReadsInEveryLanguageAndTheme)
{
    folder.database().saveDailyUsdRate(QDateTime::currentDateTime(), QStringLiteral("Market"), 1305, 0);
    state.reload();
    screenChecks::Options seeded;
    // The note is stored data and stays "Market" in each language, so it is named as an allowed
    // word for the readability check.
    seeded.allowedWords = {QStringLiteral("Market")};
    // The check gets a function that builds the page, not a finished page, so it can make a fresh
    // one when it needs it. The state was reloaded above because openPage is not used here.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("daily_rates"),
                                           [&] { return std::make_unique<CurrencyExchangeScreen>(state); }, seeded);
}

// A Turkish page reads the two notes as the pick gives them for Turkish (the catalogue's translation
// of the source), never with content of its own that differs from the source.
TEST_F(DailyRateTest, TurkishNotesReadAsTheirSource)
{
    state.setAppLanguage(QStringLiteral("tr"));
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    auto screen = openPage();
    QStringList shown;
    for (const QLabel *label : screen->findChildren<QLabel *>())
        shown << format::withoutIsolates(label->text()).remove(QChar(0x200E)).remove(QChar(0x200F));
    const QString headline = ZeltoI18n::pick(
        QStringLiteral("تەنها IQD و USD پیشان دەدرێن؛ مامەڵە مێژووییەکان نرخە هەڵگیراوەکانی خۆیان دەپارێزن."), {}, {},
        QStringLiteral("The screen exposes only IQD and USD. Historical transactions keep their saved exchange rates."), {},
        QStringLiteral("tr"));
    const QString benchmark = ZeltoI18n::pick(
        QStringLiteral("تەنها نرخی بنچینەی IQD/USD لێرە پیشان دەدرێت؛ نرخی TOMAN لە دەرەوەی فارسی شاردراوەیە."), {}, {},
        QStringLiteral("Only the IQD/USD benchmark is shown here; the TOMAN rate stays hidden outside Persian mode."), {},
        QStringLiteral("tr"));
    EXPECT_TRUE(shown.contains(headline)) << headline.toStdString();
    EXPECT_TRUE(shown.contains(benchmark)) << benchmark.toStdString();
    // No label may name the lira pair in these wordings, since the source sentences speak of IQD
    // and USD.
    for (const QString &text : shown)
        EXPECT_FALSE(text.contains(QLatin1String("TRY ve USD")) || text.contains(QLatin1String("USD/TRY"))) << text.toStdString();
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}
