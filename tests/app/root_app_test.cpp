/*
 * Drives the root window through start-up, leaving and returning, and changes of theme and
 * language, mostly against a temporary database and a clock that moves only when told to. Settings
 * are written to the database and, where the state must know them, brought in by a reload; the
 * tests then look at the navigator's pages, the away moment and the build count. Rebuilds arrive
 * through the event loop, so tests that expect one wait for the count to rise. The last test
 * stands apart and checks how an error of the interface is logged.
 */
#include "core/theme/zelto_theme.h"
#include "state/app_state.h"
#include "app/navigator.h"
#include "app/zelto_application.h"
#include "app/zelto_vizivoro_app.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/login/login_screen.h"
#include "widgets/sections_in_turns.h"
#include "screens/setup/business_setup_screen.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace std::chrono_literals;
using Lifecycle = ZeltoVizivoroApp::Lifecycle;

namespace {

// The members depend on their order: the state uses the folder's database, so it is declared after
// the folder and destroyed before it.
class RootAppTest : public ::testing::Test
{
protected:
    FixedClock clock{QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC)};
    TempDataFolder folder;
    AppState state{folder.database()};

    // Language and layout direction belong to the whole process, so a test that changed them would
    // otherwise pass them on to the next one.
    void TearDown() override
    {
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Saving writes to the database only; the state learns of the finished setup through the
    // reload.
    void completeSetup()
    {
        folder.database().saveSetting(QStringLiteral("profile_setup_complete"), QStringLiteral("1"));
        state.reload();
    }
    // No value deletes the row, while an empty string is stored as such; the two lead to different
    // lock times. The state is not reloaded here, so the new value has to reach the root from the
    // database.
    void storeAutoLock(const std::optional<QString> &value)
    {
        if (value)
            folder.database().saveSetting(QStringLiteral("security_auto_lock_seconds"), *value);
        else
            sql::exec(folder.database().database(),
                      QStringLiteral("DELETE FROM settings WHERE key = 'security_auto_lock_seconds'"));
    }
    // Away for the given time, then back: true when a fresh login replaced every page.
    bool lockedAfter(ZeltoVizivoroApp &root, std::chrono::seconds away)
    {
        // A second page is pushed so that a count of 1 afterwards proves that the stack was
        // replaced. The guarded pointer turns null once the earlier top page has really been
        // deleted.
        QPointer<QWidget> before = root.navigator()->top();
        root.navigator()->push(new QWidget);
        root.didChangeAppLifecycleState(Lifecycle::Hidden);
        clock.advance(away);
        root.didChangeAppLifecycleState(Lifecycle::Resumed);
        // Deferred deletions wait for the event loop, which this helper never enters, so they are
        // delivered by hand before the guarded pointer is read.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool locked = root.navigator()->count() == 1 && before.isNull()
            && qobject_cast<LoginScreen *>(root.navigator()->top());
        // Without a lock the extra page is still on top; taking it off leaves the stack as the
        // next call expects it.
        if (!locked)
            root.navigator()->pop();
        return locked;
    }
};

} // namespace

TEST_F(RootAppTest, TheFirstScreenIsTheSetupUntilTheProfileIsComplete)
{
    // Nothing has been saved yet, so this reload gives the state of a fresh database, for which
    // the root opens the setup.
    state.reload();
    ZeltoVizivoroApp setup(state);
    EXPECT_TRUE(qobject_cast<BusinessSetupScreen *>(setup.navigator()->top()));
    completeSetup();
    ZeltoVizivoroApp login(state);
    EXPECT_TRUE(qobject_cast<LoginScreen *>(login.navigator()->top()));
    EXPECT_EQ(login.navigator()->count(), 1);
}

TEST_F(RootAppTest, TheAutoLockTimeFollowsTheStoredSettingWithinItsBounds)
{
    // Text that is no whole number, including "90.5" and the empty string, gives 120 seconds.
    // Whole numbers are held between 60 and 86400, so 10 becomes 60 and 999999 becomes 86400. An
    // absent row gives 3600.
    const struct {
        std::optional<QString> stored;
        int seconds;
    } cases[] = {
        {QStringLiteral("soon"), 120}, {QStringLiteral("10"), 60},   {QStringLiteral("999999"), 86400},
        {QString(), 120},              {std::nullopt, 3600},         {QStringLiteral("300"), 300},
        {QStringLiteral("90.5"), 120},
    };
    completeSetup();
    ZeltoVizivoroApp root(state);
    for (const auto &c : cases) {
        const std::string label = c.stored ? ("'" + c.stored->toStdString() + "'") : std::string("absent");
        storeAutoLock(c.stored);
        // The limit itself already locks: with 300 stored, 299 seconds away keep the pages and 300
        // replace them. The clock is never set back, so each absence has to be measured from its
        // own start.
        EXPECT_FALSE(lockedAfter(root, std::chrono::seconds(c.seconds - 1))) << label;
        EXPECT_TRUE(lockedAfter(root, std::chrono::seconds(c.seconds))) << label;
    }
}

TEST_F(RootAppTest, LeavingTwiceKeepsTheFirstMomentAndLocksBothCentres)
{
    completeSetup();
    ZeltoVizivoroApp root(state);
    state.unlockManagerCenterSession();
    state.unlockControlCenterSession();
    root.didChangeAppLifecycleState(Lifecycle::Hidden);
    const QDateTime firstMoment = *root.awayMoment();
    clock.advance(100s);
    root.didChangeAppLifecycleState(Lifecycle::Paused);
    // The absence is counted from the first leaving; had Paused moved the moment, the 100 seconds
    // already spent away would be lost.
    EXPECT_EQ(*root.awayMoment(), firstMoment);
    EXPECT_FALSE(state.managerCenterUnlocked);
    EXPECT_FALSE(state.controlCenterUnlocked);
    // Inactive neither ends the absence nor clears its moment; the Resumed below does that.
    root.didChangeAppLifecycleState(Lifecycle::Inactive);
    EXPECT_TRUE(root.awayMoment().has_value());

    // Back before the limit: nothing locks and the next absence is measured afresh.
    root.didChangeAppLifecycleState(Lifecycle::Resumed);
    EXPECT_FALSE(root.awayMoment().has_value());
    // No lock time is stored, so 3600 seconds apply. A moment kept from the first absence would
    // now lie 3750 seconds back and bring a fresh login; counted anew, the absence lasts only 100.
    clock.advance(3550s);
    root.didChangeAppLifecycleState(Lifecycle::Hidden);
    clock.advance(100s);
    QPointer<QWidget> login = root.navigator()->top();
    root.didChangeAppLifecycleState(Lifecycle::Resumed);
    EXPECT_EQ(root.navigator()->top(), login.data());
}

// The first screen is built once, at the size the window shows at: showing the window keeps the
// widgets it was built with (it was built once at a default size and again on showing), and the
// setup keeps them when it stores the dark theme it opens in after its first frame.
TEST_F(RootAppTest, TheFirstScreenIsBuiltOnceAtTheSizeTheWindowShowsAt)
{
    // The setup case comes first because both rounds share one database, and a profile once
    // completed stays so.
    for (const bool setupComplete : {false, true}) {
        SCOPED_TRACE(setupComplete ? "login" : "setup");
        if (setupComplete)
            completeSetup();
        else
            state.reload();
        ZeltoVizivoroApp root(state);
        QWidget *screen = root.navigator()->top();
        ASSERT_NE(screen, nullptr);
        // Guarded pointers turn null when their widget is deleted, so counting those still set
        // tells how much of the first build survived.
        QList<QPointer<QWidget>> built;
        for (QWidget *child : screen->findChildren<QWidget *>())
            built << child;
        // Guards the count below, which would also hold for a screen that had built next to
        // nothing.
        ASSERT_GT(built.size(), 20);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        QApplication::processEvents();
        const qsizetype kept = std::count_if(built.cbegin(), built.cend(), [](const QPointer<QWidget> &widget) {
            return !widget.isNull();
        });
        EXPECT_EQ(kept, built.size()) << "widgets of the first build were dropped when the window showed";
        if (!setupComplete)
            EXPECT_EQ(state.themeMode, QStringLiteral("dark"));
        // The sections below the first screen follow on the next turns, until the page is whole.
        for (int turn = 0; SectionsInTurns::anyDue() && turn < 200; ++turn)
            QApplication::processEvents();
        EXPECT_FALSE(SectionsInTurns::anyDue());
        EXPECT_NE(screen->findChild<QWidget *>(setupComplete ? QStringLiteral("footerOwner") : QStringLiteral("setupForm")),
                  nullptr);
    }
}

TEST_F(RootAppTest, BeforeSetupResumingNeverShowsTheLoginButLeavingStillLocks)
{
    state.reload();
    ZeltoVizivoroApp root(state);
    state.unlockManagerCenterSession();
    root.didChangeAppLifecycleState(Lifecycle::Paused);
    EXPECT_FALSE(state.managerCenterUnlocked);
    // Longer than the highest possible lock time of 86400 seconds, so with a finished profile this
    // return would show the login.
    clock.advance(100000s);
    root.didChangeAppLifecycleState(Lifecycle::Resumed);
    EXPECT_TRUE(qobject_cast<BusinessSetupScreen *>(root.navigator()->top()));
}

TEST_F(RootAppTest, ChangingTheThemeRebuildsAndKeepsTheOpenPages)
{
    state.reload();
    ZeltoVizivoroApp root(state);
    auto *page = new QWidget;
    root.navigator()->push(page);
    const int builds = root.buildCount();

    folder.database().saveSetting(QStringLiteral("business_phone"), QStringLiteral("0750 000"));
    state.reload();
    QApplication::processEvents();
    EXPECT_EQ(root.buildCount(), builds) << "a phone number does not rebuild the root";

    // Set twice on purpose: both calls together may cause only one rebuild.
    state.setAppThemeMode(QStringLiteral("dark"));
    state.setAppThemeMode(QStringLiteral("dark"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.buildCount() == builds + 1; }, 1000));
    // One more turn of the event loop gives a second queued rebuild the chance to show itself
    // before the count is read again.
    QApplication::processEvents();
    EXPECT_EQ(root.buildCount(), builds + 1);
    // The very page pushed above must still be on top, not a new one like it: a rebuild restyles
    // open pages and does not replace them.
    EXPECT_EQ(root.navigator()->top(), page);
    EXPECT_EQ(root.palette().color(QPalette::Window), ZeltoTheme::dark(QStringLiteral("ku")).background);
    EXPECT_FALSE(isLightTheme);
}

// A theme change fades from a picture of the old theme over 200 ms, through which clicks reach
// the page; the picture is gone once the fade has run.
TEST_F(RootAppTest, ATurnOfThemeFadesFromTheOldPictureOverAFifthOfASecond)
{
    // A static switch that holds for every root in the process, so it is handed back with nullopt
    // at the end.
    ZeltoVizivoroApp::setThemeFadeForTesting(true);
    state.reload();
    ZeltoVizivoroApp root(state);
    root.resize(600, 400);
    root.show();
    QApplication::processEvents();
    const int builds = root.buildCount();
    state.setAppThemeMode(QStringLiteral("dark"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.buildCount() == builds + 1; }, 1000));
    // Looked up straight after the rebuild, as the cover exists only while the fade runs.
    auto *cover = root.findChild<QLabel *>(QStringLiteral("themeFade"));
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(cover->geometry(), root.rect());
    auto *fade = cover->findChild<QPropertyAnimation *>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 200);
    EXPECT_EQ(fade->endValue().toDouble(), 0.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !root.findChild<QLabel *>(QStringLiteral("themeFade")); }, 2000));
    // A language change alone does not fade.
    state.setAppLanguage(QStringLiteral("en"));
    // The theme change was the first rebuild and the language the second. The check follows at
    // once, before a fade could have ended unseen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.buildCount() == builds + 2; }, 1000));
    EXPECT_EQ(root.findChild<QLabel *>(QStringLiteral("themeFade")), nullptr);
    ZeltoVizivoroApp::setThemeFadeForTesting(std::nullopt);
    state.setAppLanguage(QStringLiteral("ku"));
}

namespace {

// What each widget of a page is drawn with: its own sheet and the colours its style gave it.
QStringList looksOf(const QWidget *page)
{
    QStringList looks;
    // Widgets are listed in the order of the object tree, so two pages built alike can be compared
    // entry by entry.
    for (const QWidget *widget : page->findChildren<QWidget *>()) {
        QStringList roles;
        for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                QPalette::Button, QPalette::ButtonText})
            roles << widget->palette().color(role).name(QColor::HexArgb);
        looks << QStringLiteral("%1 %2 {%3} %4")
                     .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), widget->styleSheet(),
                          roles.join(QLatin1Char(' ')));
    }
    return looks;
}

} // namespace

// The sign-in screen's theme toggle and language buttons turn the whole screen: once the root has
// taken the new theme or language, it is drawn as a sign-in screen opened in it.
TEST_F(RootAppTest, TheSignInTogglesTurnTheWholeScreenAsOneOpenedThatWay)
{
    completeSetup();
    state.setAppThemeMode(QStringLiteral("dark"));
    ZeltoVizivoroApp root(state);
    root.show();
    QApplication::processEvents();
    // Starting from dark, the presses lead to light, then English, then dark again, then Arabic,
    // so each language change happens in a different theme.
    const char *presses[] = {"themeToggle", "languageButton_en", "themeToggle", "languageButton_ar"};
    for (const char *press : presses) {
        auto *login = qobject_cast<LoginScreen *>(root.navigator()->top());
        ASSERT_NE(login, nullptr);
        // Sections still due would be missing from the list of looks, so they are all built before
        // the press.
        while (SectionsInTurns::anyDue())
            QApplication::processEvents();
        const int builds = root.buildCount();
        auto *button = login->findChild<QPushButton *>(QString::fromLatin1(press));
        ASSERT_NE(button, nullptr) << press;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return root.buildCount() > builds; }, 1000)) << press;
        QApplication::processEvents();
        ASSERT_EQ(isLightTheme, state.themeMode == QLatin1String("light")) << press;
        // The language buttons pass between their looks in 180 ms.
        QTest::qWait(260);
        // Recorded before replaceAll takes this screen off the navigator. The new screen then
        // serves as the model, and the next press starts from it.
        const QStringList switched = looksOf(login);
        root.navigator()->replaceAll(new LoginScreen(state, root.navigator()));
        QApplication::processEvents();
        const QStringList opened = looksOf(root.navigator()->top());
        // Has to stop the test on a difference, because the loop below uses the same index in both
        // lists.
        ASSERT_EQ(switched.size(), opened.size()) << press;
        QStringList differ;
        for (qsizetype i = 0; i < switched.size(); ++i) {
            if (switched.at(i) != opened.at(i))
                differ << switched.at(i) + QStringLiteral("\n  opened: ") + opened.at(i);
        }
        EXPECT_TRUE(differ.isEmpty()) << press << ": " << differ.size() << " widgets differ, first:\n"
                                      << differ.mid(0, 4).join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(RootAppTest, TheLanguageSetsTheDirectionAndTheShopNameTheTitle)
{
    folder.database().saveSetting(QStringLiteral("shop_name"), QStringLiteral("Erbil Tools"));
    state.reload();
    ZeltoVizivoroApp root(state);
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Erbil Tools"));
    // The root has set the direction by the time its constructor returns; the later change of
    // language arrives through the event loop and is waited for.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);

    state.setAppLanguage(QStringLiteral("en"));
    // A name of spaces alone counts as none, so the title falls back to "Business System".
    folder.database().saveSetting(QStringLiteral("shop_name"), QStringLiteral("   "));
    state.reload();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::layoutDirection() == Qt::LeftToRight; }, 1000));
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Business System"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("en"));
}

// Kurdish pages read 7 % larger: the page and every window opened over it (a dialog, a sheet) alike,
// each once; English pages and the program after the root keep the size of the program's font.
TEST_F(RootAppTest, KurdishTextIsScaledOnceInThePageAndInEveryWindowOverIt)
{
    // Taken before a root exists, as the unscaled size that each later figure is measured against.
    const qreal unscaled = QApplication::font().pointSizeF();
    state.reload();
    // Held in an optional so that the root can be destroyed within the test and the program's font
    // checked after it.
    std::optional<ZeltoVizivoroApp> root(std::in_place, state);
    auto *page = new QLabel(QStringLiteral("page"));
    root->navigator()->push(page);
    // Makes a new dialog each time, so its label shows the size that a window opened at that
    // moment would get.
    const auto dialogSize = [&] {
        QDialog dialog(root->navigator()->top());
        auto *label = new QLabel(QStringLiteral("sheet"), &dialog);
        return label->font().pointSizeF();
    };
    struct Case
    {
        const char *language;
        double scale;
    };
    // The first round needs no wait, as the root already opened in Kurdish. The return to Kurdish
    // catches scaling on top of scaling: a 10 point font must read 10.7 again, not 11.449.
    for (const Case &c : {Case{"ku", 1.07}, Case{"en", 1.0}, Case{"ku", 1.07}}) {
        if (state.appLanguage != QLatin1String(c.language)) {
            const int builds = root->buildCount();
            state.setAppLanguage(QString::fromLatin1(c.language));
            ASSERT_TRUE(QTest::qWaitFor([&] { return root->buildCount() > builds; }, 1000)) << c.language;
        }
        EXPECT_DOUBLE_EQ(root->textScale(), c.scale) << c.language;
        EXPECT_NEAR(dialogSize(), unscaled * c.scale, 1e-6) << c.language;
        EXPECT_NEAR(page->font().pointSizeF(), unscaled * c.scale, 1e-6) << c.language;
    }
    // Destroying the root must give the program's font back its first size.
    root.reset();
    EXPECT_NEAR(QApplication::font().pointSizeF(), unscaled, 1e-6);
}

TEST_F(RootAppTest, AMinimisedWindowCountsAsLeavingTheForeground)
{
    completeSetup();
    ZeltoVizivoroApp root(state);
    state.unlockControlCenterSession();
    root.setWindowState(Qt::WindowMinimized); // not shown: the change event arrives at once
    EXPECT_TRUE(root.awayMoment().has_value());
    EXPECT_FALSE(state.controlCenterUnlocked);
    root.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(root.awayMoment().has_value());
}

// On the desktop the program leaves the foreground when its window is minimised or hidden, and
// the toolkit reports hidden, paused and detached: each way ends both PIN sessions, and coming back
// within the auto-lock time asks for no sign-in.
TEST_F(RootAppTest, EveryWayOfLeavingTheForegroundLocksBothCentres)
{
    completeSetup();
    ZeltoVizivoroApp root(state);
    root.show();
    QApplication::processEvents();
    // Each way back is checked against this page, so a sign-in shown after any of them would be
    // noticed.
    QPointer<QWidget> firstPage = root.navigator()->top();
    const struct {
        const char *what;
        std::function<void()> leave;
        std::function<void()> back;
    } ways[] = {
        {"minimised", [&] { root.setWindowState(Qt::WindowMinimized); }, [&] { root.setWindowState(Qt::WindowNoState); }},
        {"hidden", [&] { root.hide(); }, [&] { root.show(); }},
        {"toolkit hidden", [&] { root.didChangeAppLifecycleState(Lifecycle::Hidden); },
         [&] { root.didChangeAppLifecycleState(Lifecycle::Resumed); }},
        {"paused", [&] { root.didChangeAppLifecycleState(Lifecycle::Paused); },
         [&] { root.didChangeAppLifecycleState(Lifecycle::Resumed); }},
        {"detached", [&] { root.didChangeAppLifecycleState(Lifecycle::Detached); },
         [&] { root.didChangeAppLifecycleState(Lifecycle::Resumed); }},
    };
    for (const auto &way : ways) {
        // Both sessions are opened anew in each round, since the leaving before it has closed
        // them.
        state.unlockManagerCenterSession();
        state.unlockControlCenterSession();
        way.leave();
        QApplication::processEvents();
        EXPECT_FALSE(state.managerCenterUnlocked) << way.what;
        EXPECT_FALSE(state.controlCenterUnlocked) << way.what;
        EXPECT_TRUE(root.awayMoment().has_value()) << way.what;
        // The five absences add up to 300 seconds, well below the 3600 that apply without a stored
        // setting.
        clock.advance(60s);
        way.back();
        QApplication::processEvents();
        EXPECT_FALSE(root.awayMoment().has_value()) << way.what << ": the return was seen";
        EXPECT_EQ(root.navigator()->top(), firstPage.data()) << way.what;
    }
}

namespace {

// A Qt message handler is a plain function without captures, so the lines it collects need a
// variable outside the test.
QStringList capturedLog;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog << message;
}

} // namespace

TEST(UiErrorHandler, WritesTheErrorAndThenTheMarkedLine)
{
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    ZeltoApplication::reportUiError(StateError(QStringLiteral("widget gone")));
    // Put back before the check, so a failure is reported with the usual handler in place.
    qInstallMessageHandler(previous);
    // Comparing whole lists also fixes the order and the number of lines: the bare error first,
    // then the same text behind its marker.
    EXPECT_EQ(capturedLog, (QStringList{QStringLiteral("Bad state: widget gone"),
                                        QStringLiteral("ZELTO UI ERROR: Bad state: widget gone")}));
}
