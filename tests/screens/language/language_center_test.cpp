/*
 * Drives the language center page through simulated clicks and checks what it shows, what it
 * stores and which language becomes active. Most tests share a fixture that opens the application
 * state on a temporary data folder and builds the screen inside a shown window, where the result
 * messages are then looked up. A test feeds the page either from the real database or from a
 * source of lambdas that return hand-made rows, throw, or record an install. The chosen language
 * also lives in process-wide places, so tests end by putting Kurdish ("ku") back. Grid columns and
 * pack file reading are checked through static functions of the screen, without the fixture.
 */
#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/language/language_center_screen.h"
#include "core/i18n/zelto_language_pack.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_service.h"
#include "support/screen_checks.h"
#include "support/temp_data_folder.h"
#include "widgets/message_bar.h"
#include "widgets/theme_apply.h"

#include <QApplication>

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds one language pack row as a data source would hand it to the screen. Completeness is a
// QVariant so that a test can pass a number, a numeric string or a null; the direction is fixed to
// "ltr", the version to 1, and the locale tag is derived from the code, so "de" gives "de_XX".
QVariantMap row(const char *code, QVariant completeness, int builtin, int enabled, const char *status)
{
    return {{QStringLiteral("code"), QString::fromLatin1(code)},
            {QStringLiteral("locale_tag"), QString::fromLatin1(code) + QStringLiteral("_XX")},
            {QStringLiteral("direction"), QStringLiteral("ltr")},
            {QStringLiteral("version"), 1},
            {QStringLiteral("completeness"), completeness},
            {QStringLiteral("is_builtin"), builtin},
            {QStringLiteral("is_enabled"), enabled},
            {QStringLiteral("status"), QString::fromLatin1(status)}};
}

// Gives each test its own temporary database, state, window and click counters. GoogleTest
// constructs a new fixture object per test, so rows written by one test do not reach the next,
// while process-wide language settings do and need TearDown.
class LanguageCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state opens the database that belongs to the folder, so the folder has to exist
        // first and outlive it.
        state = std::make_unique<AppState>(folder.database());
        state->reload();
        window.resize(1100, 800);
        window.show();
    }
    // The screen goes first, while the state it refers to is still alive and before the language
    // changes under it. Then the language is put back, so that a test which ended in English or
    // Arabic does not change the texts the next one expects.
    void TearDown() override
    {
        screen.reset();
        if (state->appLanguage != QLatin1String("ku"))
            state->setAppLanguage(QStringLiteral("ku"));
        // Set without a condition, because this language is static and can differ from what the
        // state holds.
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
    }

    // Builds and shows the screen, replacing an earlier one; the new screen is constructed before
    // the old one is destroyed. An empty source leaves the page on the database, as the first test
    // relies on. The returned reference is valid until the next call or TearDown.
    LanguageCenterScreen &make(LanguageCenterScreen::Source source = {})
    {
        // The two callbacks count navigation requests in place of opening other pages. The window
        // is the parent, and message() searches that same window.
        screen = std::make_unique<LanguageCenterScreen>(*state, [this] { ++accountOpened; },
                                                        [this] { ++globalizationOpened; }, std::move(source), &window);
        screen->resize(1100, 800);
        screen->show();
        // Lets pending show and layout events run, so that clicks and size checks meet a laid-out
        // page.
        QCoreApplication::processEvents();
        return *screen;
    }

    // Returns the text of the window's current message bar, or an empty string when there is none,
    // so a test can also assert that nothing was announced.
    QString message()
    {
        MessageBar *bar = MessageBar::current(&window);
        return bar ? bar->text() : QString();
    }

    // Declaration order matters, since members are destroyed in reverse: the screen before its
    // parent window, the state after both, and the folder last. If the window went first, it would
    // delete its child screen, which the unique_ptr would then delete again.
    TempDataFolder folder;
    std::unique_ptr<AppState> state;
    QWidget window;
    std::unique_ptr<LanguageCenterScreen> screen;
    int accountOpened = 0;
    int globalizationOpened = 0;
};

TEST_F(LanguageCenterTest, ListsTheBuiltInLanguagesFromTheDatabase)
{
    LanguageCenterScreen &center = make();
    EXPECT_FALSE(center.loading());
    EXPECT_TRUE(center.errorText().isEmpty());
    // A lower bound, so that adding a built-in language does not break the test; the badge below
    // is compared with the actual count for the same reason.
    ASSERT_GE(center.cards().size(), 4);
    EXPECT_EQ(center.cards().first()->code(), QStringLiteral("ar")) << "built-in first, then by code";
    EXPECT_EQ(center.card(QStringLiteral("ku"))->stateWord(), QStringLiteral("چالاکە"));
    const QString count = QString::number(center.cards().size());
    // Both halves are equal because every pack in a new database is expected to be ready for use.
    EXPECT_EQ(center.badgeText(), count + QLatin1Char('/') + count);
    QTest::mouseClick(center.accountButton(), Qt::LeftButton);
    QTest::mouseClick(center.globalizationButton(), Qt::LeftButton);
    EXPECT_EQ(accountOpened, 1);
    EXPECT_EQ(globalizationOpened, 1);
}

TEST_F(LanguageCenterTest, CompletenessAndReadiness)
{
    LanguageCenterScreen::Source source;
    source.languagePacks = [] {
        return QList<QVariantMap>{row("ku", 1.0, 1, 1, "builtin"), row("de", QVariant(), 0, 0, "disabled"),
                                  row("fr", QStringLiteral("0.5"), 0, 0, "incomplete"), row("it", 1.7, 0, 1, "ready"),
                                  row("nl", 0.975, 0, 1, "incomplete")};
    };
    LanguageCenterScreen &center = make(source);
    EXPECT_EQ(center.card(QStringLiteral("de"))->percentText(), QStringLiteral("0.0%"));
    EXPECT_EQ(center.card(QStringLiteral("fr"))->percentText(), QStringLiteral("50.0%"));
    EXPECT_EQ(center.card(QStringLiteral("it"))->percentText(), QStringLiteral("100.0%"));
    EXPECT_EQ(center.card(QStringLiteral("nl"))->percentText(), QStringLiteral("97.5%"));
    // This pack is enabled and nearly complete, yet its card still says it is unfinished: being
    // enabled is not enough without a ready status.
    EXPECT_EQ(center.card(QStringLiteral("nl"))->stateWord(), QStringLiteral("هێشتا تەواو نییە"));
    EXPECT_EQ(center.card(QStringLiteral("it"))->stateWord(), QStringLiteral("بۆ گۆڕین کرتە بکە"));
    // Of the five rows, "ku" (built in) and "it" (ready) count as usable. "nl" is enabled but
    // incomplete, and "de" and "fr" are disabled, which gives 2/5.
    EXPECT_EQ(center.badgeText(), QStringLiteral("2/5"));
}

TEST_F(LanguageCenterTest, TappingAReadyCardSwitchesTheLanguage)
{
    LanguageCenterScreen &center = make();
    // The language is already "ku", so an unchanged language alone would prove little; the empty
    // message shows that the tap triggered no switch at all.
    QTest::mouseClick(center.card(QStringLiteral("ku")), Qt::LeftButton);
    EXPECT_EQ(state->appLanguage, QStringLiteral("ku")) << "the active card ignores taps";
    EXPECT_TRUE(message().isEmpty());
    QTest::mouseClick(center.card(QStringLiteral("en")), Qt::LeftButton);
    EXPECT_EQ(state->appLanguage, QStringLiteral("en"));
    // The confirmation is already in the new language, so the switch has to take effect before the
    // message is composed.
    EXPECT_EQ(message(), QStringLiteral("The system language was changed successfully."));
    EXPECT_EQ(center.card(QStringLiteral("en"))->stateWord(), QStringLiteral("ACTIVE"));
    EXPECT_FALSE(center.busy());
}

// Switching the language live, from card to card, keeps one card per language and one of each
// panel, and every text of the page follows into the new language, Turkish included.
TEST_F(LanguageCenterTest, LiveSwitchKeepsOneOfEachRowInTheNewLanguage)
{
    LanguageCenterScreen &center = make();
    // Collects the codes from the widget tree rather than from cards(), so a stale card left
    // behind by a rebuild would show up as a duplicate even if the screen no longer lists it.
    const auto shownCards = [&] {
        QStringList codes;
        for (const LanguageCard *card : screen->findChildren<LanguageCard *>()) {
            // Widgets that were explicitly hidden are skipped, since they are not part of what the
            // user sees.
            if (card->isVisibleTo(screen.get()))
                codes << card->code();
        }
        // Sorted so that the comparison does not depend on the order in which the cards were
        // created.
        codes.sort();
        return codes;
    };
    // Counts visible labels whose whole text equals the given one; a second hero or panel would
    // turn an expected 1 into 2.
    const auto shownTexts = [&](const QString &text) {
        int count = 0;
        for (const QLabel *label : screen->findChildren<QLabel *>()) {
            if (label->isVisibleTo(screen.get()) && label->text() == text)
                ++count;
        }
        return count;
    };
    // The starting set is the yardstick for every step below, so it is first checked to match
    // cards() and to hold no code twice.
    const QStringList codes = shownCards();
    ASSERT_EQ(codes.size(), center.cards().size());
    ASSERT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
    ASSERT_TRUE(codes.contains(QStringLiteral("tr")));

    // The route en, tr, ar, tr, ku crosses between left-to-right and right-to-left in both ways
    // and reaches Turkish once from English and once from Arabic. It ends on the language it began
    // with, and no step repeats the active language, whose card would ignore the tap.
    const struct
    {
        const char *code;
        const char *title;
        const char *add;
        const char *active;
        const char *tapToSwitch;
        const char *direction;
        const char *message;
    } steps[] = {
        {"en", "Language Center", "Add Language", "ACTIVE", "TAP TO SWITCH", "Left to right",
         "The system language was changed successfully."},
        {"tr", "Dil Merkezi", "Dil ekle", "ETKİN", "GEÇMEK İÇİN DOKUNUN", "Soldan sağa",
         "Sistem dili başarıyla değiştirildi."},
        {"ar", "مركز اللغات", "إضافة لغة", "نشطة", "اضغط للتبديل", "من اليمين إلى اليسار", "تم تغيير لغة النظام بنجاح."},
        {"tr", "Dil Merkezi", "Dil ekle", "ETKİN", "GEÇMEK İÇİN DOKUNUN", "Soldan sağa",
         "Sistem dili başarıyla değiştirildi."},
        {"ku", "ناوەندی زمانەکان", "زیادکردنی زمان", "چالاکە", "بۆ گۆڕین کرتە بکە", "ڕاست بۆ چەپ",
         "زمانی سیستەم بە سەرکەوتوویی گۆڕدرا."},
    };
    for (const auto &step : steps) {
        const QString code = QString::fromLatin1(step.code);
        SCOPED_TRACE(step.code);
        // The card is looked up again in each step, because a language switch may have replaced
        // the widgets of the previous one.
        QTest::mouseClick(screen->card(code), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(state->appLanguage, code);
        EXPECT_EQ(message(), QString::fromUtf8(step.message));
        EXPECT_EQ(shownCards(), codes) << "one card per language";
        EXPECT_EQ(screen->cards().size(), codes.size());
        EXPECT_EQ(shownTexts(QString::fromUtf8(step.title)), 1) << "one hero";
        EXPECT_EQ(screen->addLanguageButton()->text(), QString::fromUtf8(step.add));
        EXPECT_EQ(screen->card(code)->stateWord(), QString::fromUtf8(step.active));
        // Checks an inactive card too: normally "ku", but "en" in the last step, where "ku" itself
        // is the active card.
        EXPECT_EQ(screen->card(QStringLiteral("ku") == code ? QStringLiteral("en") : QStringLiteral("ku"))->stateWord(),
                  QString::fromUtf8(step.tapToSwitch));
        EXPECT_EQ(shownTexts(QString::fromUtf8(step.direction)), 1);
        EXPECT_EQ(shownTexts(code.toUpper()), 2) << "the current-language figure and the card's badge";
    }
}

// The "de" row is disabled and incomplete at 0.2, so a click on its card must leave the language
// at "ku".
TEST_F(LanguageCenterTest, NotReadyCardIgnoresTaps)
{
    LanguageCenterScreen::Source source;
    source.languagePacks = [] { return QList<QVariantMap>{row("ku", 1.0, 1, 1, "builtin"), row("de", 0.2, 0, 0, "incomplete")}; };
    LanguageCenterScreen &center = make(source);
    QTest::mouseClick(center.card(QStringLiteral("de")), Qt::LeftButton);
    EXPECT_EQ(state->appLanguage, QStringLiteral("ku"));
}

TEST_F(LanguageCenterTest, InstallShowsTheResultOrTheRefusalAsASentence)
{
    QStringList installed;
    LanguageCenterScreen::Source source;
    // Stands in for the installer: it records each call before it can throw, so refused attempts
    // are logged as well. Empty text is refused, and any other text yields the code "de".
    source.installLanguagePack = [&](const QString &json, const QString &actor) -> QString {
        installed.append(json + QLatin1Char('|') + actor);
        if (json.isEmpty())
            throw FormatError(QStringLiteral("Language pack must be a JSON object."));
        // Clicks another card from inside the install, the moment at which the page must ignore
        // taps. It goes through the fixture's screen because the local reference is declared after
        // this lambda.
        QTest::mouseClick(screen->card(QStringLiteral("en")), Qt::LeftButton);
        return QStringLiteral("de");
    };
    LanguageCenterScreen &center = make(source);

    // An empty optional means the dialog was dismissed, which differs from an optional holding an
    // empty string, used further down, which still reaches the installer.
    center.runInstallDialog = [] { return std::optional<QString>(); };
    QTest::mouseClick(center.addLanguageButton(), Qt::LeftButton);
    EXPECT_TRUE(installed.isEmpty()) << "a dismissed dialog installs nothing";

    center.runInstallDialog = [] { return std::optional<QString>(QStringLiteral("{\"code\":\"de\"}")); };
    QTest::mouseClick(center.addLanguageButton(), Qt::LeftButton);
    // One entry proves that the installer ran once, with the JSON unchanged and "local-user" as
    // the actor.
    EXPECT_EQ(installed, QStringList{QStringLiteral("{\"code\":\"de\"}|local-user")});
    EXPECT_EQ(message(), QStringLiteral("DE • پشکنرا و دانرا"));
    // The click made during the install was aimed at "en", so a language still at "ku" shows that
    // it was ignored.
    EXPECT_EQ(state->appLanguage, QStringLiteral("ku")) << "cards do not react while an install runs";

    center.runInstallDialog = [] { return std::optional<QString>(QString()); };
    QTest::mouseClick(center.addLanguageButton(), Qt::LeftButton);
    // The exception's English sentence must arrive translated into the page language, and the
    // failure must still release the busy state checked next.
    EXPECT_EQ(message(), QStringLiteral("پاکێجی زمان دەبێت ئۆبجێکتێکی JSON بێت."));
    EXPECT_FALSE(center.busy());
}

TEST_F(LanguageCenterTest, FailedLoadShowsTheErrorViewUntilRetry)
{
    bool fail = true;
    LanguageCenterScreen::Source source;
    // Captures the flag by reference, so clearing it later makes the same source succeed when
    // retry calls it again.
    source.languagePacks = [&] {
        if (fail)
            throw StateError(QStringLiteral("database is locked"));
        return QList<QVariantMap>{row("ku", 1.0, 1, 1, "builtin")};
    };
    LanguageCenterScreen &center = make(source);
    // The view shows the exception's own text, with the "Bad state: " prefix that StateError adds
    // to the message thrown above.
    EXPECT_EQ(center.errorText(), QStringLiteral("Bad state: database is locked"));
    fail = false;
    QTest::mouseClick(center.retryButton(), Qt::LeftButton);
    EXPECT_TRUE(center.errorText().isEmpty());
    EXPECT_EQ(center.cards().size(), 1);
}

// The hero's title and metrics stand side by side from 620 px inside the hero; the actions stand
// in a row from 560 px, below that one above the other, 46 px high at full width.
TEST_F(LanguageCenterTest, HeroAndActionsFollowTheWidth)
{
    LanguageCenterScreen &center = make();
    const struct
    {
        int width;
        bool heroSideBySide;
        // At 660 the two limits part: the actions already have their 560, while the space inside
        // the hero is still under 620. Returning to 480 at the end checks that the layout also
        // folds back after having been wide.
        bool actionsInARow;
    } cases[] = {{480, false, false}, {660, false, true}, {1000, true, true}, {480, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        center.resize(c.width, 800);
        QCoreApplication::processEvents();
        EXPECT_EQ(center.heroIsSideBySide(), c.heroSideBySide);
        EXPECT_EQ(center.actionsAreInARow(), c.actionsInARow);
        if (!c.actionsInARow) {
            QPushButton *add = center.addLanguageButton();
            EXPECT_GE(add->height(), 46);
            // Full width is tested loosely, to leave room for margins: at 480 the button must be
            // wider than 240.
            EXPECT_GT(add->width(), c.width / 2);
        }
    }
}

// Each limit is tested on both sides and belongs to the wider layout: 419 gives one column and 420
// two, 679 two and 680 three, 1049 three and 1050 four.
TEST(LanguageCenterGrid, ColumnsFollowTheWidth)
{
    const struct
    {
        int width;
        int columns;
    } cases[] = {{419, 1}, {420, 2}, {679, 2}, {680, 3}, {1049, 3}, {1050, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(LanguageCenterScreen::gridColumns(c.width), c.columns) << c.width;
}

} // namespace

namespace {

// A right-to-left pack in Arabic script that covers every canonical text.
QString arabicScriptPack(const QString &code, bool withProfile)
{
    QString translations;
    for (const QString &key : GlobalizationService::languagePackCanonicalKeys()) {
        if (!translations.isEmpty())
            translations += QLatin1Char(',');
        // Each text is a fixed Arabic word followed by its key, so the pack counts as Arabic
        // script and a test can recognize any of its texts by the prefix. Quoting both parts keeps
        // the JSON valid whatever characters a key contains.
        translations += core::jsonQuote(key) + QLatin1Char(':') + core::jsonQuote(QStringLiteral("عربي ") + key);
    }
    // Brings its own leading comma, so leaving the profile out still yields valid JSON and the
    // pack is refused for its content, not its syntax.
    const QString profile = withProfile
        ? QStringLiteral(",\"business_profile\":{\"default_currency\":\"IQD\",\"allowed_currencies\":[\"IQD\",\"USD\"]}")
        : QString();
    // The three values are filled in by a single arg() call, which does not rescan inserted text;
    // chained calls could replace a percent sign and digit that came from a translation.
    return QStringLiteral("{\"format\":\"zelto_language_pack\",\"code\":\"%1\",\"locale_tag\":\"%1_IQ\","
                          "\"direction\":\"rtl\",\"names\":{\"en\":\"Iraqi Arabic\"},\"translations\":{%2}%3}")
        .arg(code, translations, profile);
}

TEST_F(LanguageCenterTest, InstalledArabicPackChangesTheTextsAtOnce)
{
    LanguageCenterScreen &center = make();
    const QString before = center.addLanguageButton()->text();
    center.runInstallDialog = [] { return std::optional<QString>(arabicScriptPack(QStringLiteral("acm"), true)); };
    QTest::mouseClick(center.addLanguageButton(), Qt::LeftButton);
    // A missing card ends the test here and prints the page's message, which carries the reason
    // for a refusal.
    ASSERT_NE(screen->card(QStringLiteral("acm")), nullptr) << message().toStdString();
    EXPECT_TRUE(message().startsWith(QStringLiteral("ACM"))) << message().toStdString();
    // Read straight from the table, so the check covers what was stored and not just what the card
    // displays.
    EXPECT_EQ(sql::scalar(state->database.database(),
                          QStringLiteral("SELECT status FROM global_language_packs WHERE code = 'acm'"))
                  .toString(),
              QStringLiteral("ready"));

    QTest::mouseClick(screen->card(QStringLiteral("acm")), Qt::LeftButton);
    EXPECT_EQ(state->appLanguage, QStringLiteral("acm"));
    // Fetched through the screen again after the switch, and compared with the text taken before
    // the install to show that the page itself was retranslated.
    const QString after = screen->addLanguageButton()->text();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.startsWith(QStringLiteral("عربي "))) << after.toStdString();
    EXPECT_TRUE(ZeltoLanguagePackRegistry::isRtl(QStringLiteral("acm")));
}

TEST_F(LanguageCenterTest, ARightToLeftPackTurnsTheLayoutAtOnce)
{
    // Starts from a left-to-right language, because from "ku" the layout would already be
    // right-to-left and the test could not see it turn.
    state->setAppLanguage(QStringLiteral("en"));
    applyInterfaceLanguage(state->appLanguage, state->themeMode);
    LanguageCenterScreen &center = make();
    ASSERT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    center.runInstallDialog = [] { return std::optional<QString>(arabicScriptPack(QStringLiteral("acm"), true)); };
    QTest::mouseClick(center.addLanguageButton(), Qt::LeftButton);
    ASSERT_NE(screen->card(QStringLiteral("acm")), nullptr) << message().toStdString();
    QTest::mouseClick(screen->card(QStringLiteral("acm")), Qt::LeftButton);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    // The layout direction belongs to the application object and outlives this test. TearDown
    // resets the language but does not apply the interface again, so that is done here.
    state->setAppLanguage(QStringLiteral("ku"));
    applyInterfaceLanguage(state->appLanguage, state->themeMode);
}

// A pack's detail line reads left to right whatever the page, and stands under the language's name
// on the page's reading side.
TEST_F(LanguageCenterTest, APacksDetailLineStandsUnderItsNameOnThePagesReadingSide)
{
    const struct {
        const char *language;
        Qt::Alignment side;
    } cases[] = {{"fa", Qt::AlignRight}, {"ku", Qt::AlignRight}, {"en", Qt::AlignLeft}};
    for (const auto &c : cases) {
        state->setAppLanguage(QString::fromLatin1(c.language));
        applyInterfaceLanguage(state->appLanguage, state->themeMode);
        // Builds a new screen for each language, which also replaces the one from the previous
        // round.
        LanguageCenterScreen &center = make();
        LanguageCard *card = center.card(QStringLiteral("ar"));
        ASSERT_NE(card, nullptr);
        auto *detail = card->findChild<QLabel *>(QStringLiteral("packDetail"));
        ASSERT_NE(detail, nullptr);
        // Direction marks are stripped before comparing; "ar_001 •" is exactly eight characters
        // long, hence left(8).
        EXPECT_EQ(format::withoutIsolates(detail->text()).left(8), QStringLiteral("ar_001 •")) << c.language;
        // The text must open with a left-to-right isolate, which keeps the tag, direction and
        // version in order inside a right-to-left page.
        EXPECT_EQ(detail->text().front(), QChar(format::kLeftToRightIsolate)) << c.language;
        // The mask drops the vertical alignment flags, which would otherwise make the comparison
        // fail.
        EXPECT_EQ(detail->alignment() & (Qt::AlignLeft | Qt::AlignRight), c.side) << c.language;
    }
    state->setAppLanguage(QStringLiteral("ku"));
    applyInterfaceLanguage(state->appLanguage, state->themeMode);
}

// A pack's fields are its author's text: markup in them is shown as written, never drawn.
TEST_F(LanguageCenterTest, APacksFieldsAreShownAsPlainText)
{
    QVariantMap marked = row("xx", 1.0, 0, 1, "ready");
    // Overwrites the tag "xx_XX" that row() derived with text that looks like HTML.
    marked.insert(QStringLiteral("locale_tag"), QStringLiteral("<b>xx</b><img src=\"x.png\">"));
    LanguageCard card(marked, QStringLiteral("ku"), {});
    auto *detail = card.findChild<QLabel *>(QStringLiteral("packDetail"));
    ASSERT_NE(detail, nullptr);
    // A QLabel's default format guesses rich text from its content, so plain text has to be set
    // explicitly for the tags to stay visible as characters.
    EXPECT_EQ(detail->textFormat(), Qt::PlainText);
    EXPECT_TRUE(format::withoutIsolates(detail->text()).startsWith(QStringLiteral("<b>xx</b>")));
    for (const char *name : {"packCode", "packName"}) {
        auto *label = card.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
}

// A chosen pack file is measured before it is read and read no further than the pack limit.
TEST(LanguagePackFile, TheSizeIsCheckedFirstAndTheTextMustBeUtf8)
{
    QTemporaryDir dir;
    // Writes one file and returns its path. The QFile closes at the end of the lambda, so the
    // bytes are on disk before the caller reads them. EXPECT is used because ASSERT cannot return
    // from a function that yields a value.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    using Failure = LanguageCenterScreen::PackFile::Failure;
    // The cases run with a limit of 16 bytes: 13 bytes and exactly 16 fit, 17 is too large. An
    // empty file is no failure at this stage and gives empty text. In the last case 0xE9 opens a
    // multi-byte UTF-8 sequence that is not continued, so decoding fails and no text is returned.
    const struct {
        const char *name;
        QByteArray bytes;
        Failure failure;
        QString text;
    } cases[] = {
        {"fits.json", QByteArray("{\"code\":\"de\"}"), Failure::none, QStringLiteral("{\"code\":\"de\"}")},
        {"at-limit.json", QByteArray(16, 'a'), Failure::none, QString(16, QLatin1Char('a'))},
        {"over.json", QByteArray(17, 'a'), Failure::tooLarge, QString()},
        {"empty.json", QByteArray(), Failure::none, QString()},
        {"latin1.json", QByteArray("caf\xE9"), Failure::notUtf8, QString()},
    };
    for (const auto &c : cases) {
        const LanguageCenterScreen::PackFile read = LanguageCenterScreen::_readPackFile(write(c.name, c.bytes), 16);
        EXPECT_EQ(int(read.failure), int(c.failure)) << c.name;
        EXPECT_EQ(read.text, c.text) << c.name;
    }
    // No file of this name was written, so opening it fails, which is reported apart from the size
    // and encoding failures. The call also leaves out the limit and so uses the default.
    EXPECT_EQ(int(LanguageCenterScreen::_readPackFile(dir.filePath(QStringLiteral("missing.json"))).failure),
              int(Failure::unreadable));
    EXPECT_EQ(ZeltoLanguagePack::kMaxJsonLength, 16 * 1024 * 1024) << "the default limit is the pack's own";
}

TEST_F(LanguageCenterTest, APackThatFailsValidationChangesNothing)
{
    LanguageCenterScreen &center = make();
    const int cards = center.cards().size();
    // Taken as a baseline before the attempts, so that rows already in the table do not matter.
    const qint64 events = sql::scalar(state->database.database(), QStringLiteral("SELECT COUNT(*) FROM global_pack_events"))
                              .toLongLong();
    // Each pack differs in one respect from the "acm" pack that installs elsewhere in these tests:
    // the first lacks the business profile, the second claims the code "ar" of a built-in
    // language.
    for (const QString &json : {arabicScriptPack(QStringLiteral("acm"), false), arabicScriptPack(QStringLiteral("ar"), true)}) {
        center.runInstallDialog = [json] { return std::optional<QString>(json); };
        QTest::mouseClick(center.addLanguageButton(), Qt::LeftButton);
        // The refusal has to be a sentence in the page's own script, without the exception wording
        // that a raw error text would bring along.
        EXPECT_TRUE(ZeltoI18n::containsArabicScript(message()) && !message().contains(QStringLiteral("Exception"))
                    && !message().contains(QStringLiteral("Invalid argument")))
            << message().toStdString();
        EXPECT_EQ(screen->cards().size(), cards);
    }
    // A refused pack must leave no trace in any layer: not in the registry, not in the event
    // table, and not in the active language.
    EXPECT_FALSE(ZeltoLanguagePackRegistry::contains(QStringLiteral("acm")));
    EXPECT_EQ(sql::scalar(state->database.database(), QStringLiteral("SELECT COUNT(*) FROM global_pack_events")).toLongLong(),
              events);
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ku"));
}

} // namespace

namespace {

TEST_F(LanguageCenterTest, ReadableInEveryLanguageAndTheme)
{
    screenChecks::Options options;
    // Each card shows its language's code, locale tag and direction code ("ku_IQ • RTL • v1") as the
    // pack gives them: codes, written alike in every language.
    options.allowedWords = {QStringLiteral("KU"), QStringLiteral("AR"), QStringLiteral("FA"), QStringLiteral("EN"),
                            QStringLiteral("TR"), QStringLiteral("IQ"), QStringLiteral("IR"), QStringLiteral("RTL"),
                            QStringLiteral("LTR")};
    // Passes a factory instead of a finished screen, so the helper can build the page itself for
    // the settings it checks. The navigation callbacks are empty because only the texts matter
    // here.
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("language_centre"), [&] {
        return std::make_unique<LanguageCenterScreen>(*state, [] {}, [] {});
    }, options);
}

} // namespace
