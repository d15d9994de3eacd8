// Pages that follow a live language switch in place: after each switch a page holds the same
// widgets and shows the same texts as the page made anew in that language.
#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/erp/erp_control_center_screen.h"
#include "screens/globalization/globalization_control_center_screen.h"
#include "screens/language/language_center_screen.h"
#include "screens/settings/settings_screen.h"
#include "support/access_screen_fixture.h"
#include "support/qt_printers.h"
#include "support/page_makeup.h"
#include "support/screen_checks.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LiveLanguageSwitch : public ::testing::Test, public AccessScreenFixture
{
protected:
    ~LiveLanguageSwitch() override { screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light")); }

    // The page shown in a window of its own, with its first read landed.
    std::unique_ptr<QWidget> show(const std::function<QWidget *()> &make,
                                  const std::function<bool(QWidget *)> &ready = {})
    {
        std::unique_ptr<QWidget> page(make());
        page->resize(1280, 860);
        page->show();
        QApplication::processEvents();
        if (ready) {
            EXPECT_TRUE(pageMakeup::waitFor([&] { return ready(page.get()); }));
        }
        settle();
        return page;
    }
    // Lets reads beside the window land and the queued redraws run.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

struct PageCase
{
    const char *name;
    std::function<QWidget *(AppState &)> make;
    // Whether what the page reads beside the window has landed.
    std::function<bool(QWidget *)> ready = {};
    // Gives the fresh page the choices the kept page holds across a switch.
    std::function<void(QWidget *kept, QWidget *fresh)> keepChoices = {};
};

// The dashboard keeps its currencies across a switch; a new one starts in the language's own.
void sameDashboardCurrencies(QWidget *kept, QWidget *fresh)
{
    auto *shown = static_cast<DashboardScreen *>(kept);
    auto *made = static_cast<DashboardScreen *>(fresh);
    made->_changeDashboardCurrency(shown->currencyView());
    made->_changeWalletCurrency(shown->walletCurrency());
}

TEST_F(LiveLanguageSwitch, PagesMatchAFreshBuildAfterEverySwitch)
{
    const PageCase pages[] = {
        {"language centre", [](AppState &s) { return new LanguageCenterScreen(s, {}, {}); }},
        {"globalization centre", [](AppState &s) { return new GlobalizationControlCenterScreen(s, 3); },
         [](QWidget *page) { return !static_cast<GlobalizationControlCenterScreen *>(page)->isLoading(); }},
        {"settings", [](AppState &s) { return new SettingsScreen(s); }},
        {"dashboard", [](AppState &s) { return new DashboardScreen(s, {}, {}); },
         [](QWidget *page) {
             return static_cast<DashboardScreen *>(page)->snapshotState() != DashboardScreen::SnapshotState::pending;
         },
         sameDashboardCurrencies},
    };
    for (const PageCase &page : pages) {
        SCOPED_TRACE(page.name);
        screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
        std::unique_ptr<QWidget> live = show([&] { return page.make(state); }, page.ready);
        for (const char *language : {"en", "fa", "tr", "ku"}) {
            SCOPED_TRACE(language);
            screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
            settle();
            if (page.ready) {
                EXPECT_TRUE(pageMakeup::waitFor([&] { return page.ready(live.get()); }));
            }
            settle();
            const pageMakeup::Makeup switched = pageMakeup::of(live.get());
            std::unique_ptr<QWidget> fresh = show([&] { return page.make(state); }, page.ready);
            if (page.keepChoices) {
                page.keepChoices(live.get(), fresh.get());
                settle();
            }
            const pageMakeup::Makeup made = pageMakeup::of(fresh.get());
            EXPECT_EQ(switched.widgets, made.widgets);
            EXPECT_EQ(switched.texts, made.texts);
        }
    }
}

// Settings and the language centre are made once: a language switch, a theme switch and a reload
// show the same widgets anew, and the page then matches one made fresh in that language and theme.
TEST_F(LiveLanguageSwitch, SettingsAndTheLanguageCentreKeepTheirWidgetsAcrossSwitchesAndReloads)
{
    const PageCase pages[] = {
        {"language centre", [](AppState &s) { return new LanguageCenterScreen(s, {}, {}); }},
        {"settings", [](AppState &s) { return new SettingsScreen(s); }},
    };
    for (const PageCase &page : pages) {
        SCOPED_TRACE(page.name);
        screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
        std::unique_ptr<QWidget> live = show([&] { return page.make(state); });
        const auto before = live->findChildren<QWidget *>();
        QList<QPointer<QWidget>> kept(before.begin(), before.end());
        for (const char *language : {"en", "ar"}) {
            screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("dark"));
            settle();
            state.reload();
            settle();
        }
        EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](const QPointer<QWidget> &widget) { return !widget.isNull(); }))
            << "no widget of the page is made anew";
        const pageMakeup::Makeup switched = pageMakeup::of(live.get());
        std::unique_ptr<QWidget> fresh = show([&] { return page.make(state); });
        const pageMakeup::Makeup made = pageMakeup::of(fresh.get());
        EXPECT_EQ(switched.widgets, made.widgets);
        EXPECT_EQ(switched.texts, made.texts);
    }
}

// The dashboard is made once too: after a language switch, a theme switch and a reload (which
// reads its snapshot again) it holds the very widgets it was made with, no more, showing the new
// language as a page made fresh would.
TEST_F(LiveLanguageSwitch, TheDashboardKeepsItsWidgetsAcrossSwitchesAndReloads)
{
    const auto landed = [](QWidget *page) {
        return static_cast<DashboardScreen *>(page)->snapshotState() == DashboardScreen::SnapshotState::loaded;
    };
    const auto make = [this] { return new DashboardScreen(state, {}, {}); };
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
    std::unique_ptr<QWidget> live = show(make, landed);
    const auto before = live->findChildren<QWidget *>();
    QList<QPointer<QWidget>> kept(before.begin(), before.end());
    const struct
    {
        const char *language;
        const char *theme;
        const char *deckTitle;
    } steps[] = {
        {"en", "dark", "Control & Management Center"},
        {"ar", "light", "مركز التحكم والإدارة"},
        {"ku", "dark", "ناوەندی کۆنترۆڵ و بەڕێوەبردن"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(step.language), QString::fromLatin1(step.theme));
        settle();
        state.reload();
        ASSERT_TRUE(pageMakeup::waitFor([&] { return landed(live.get()); }));
        settle();
        EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](const QPointer<QWidget> &widget) { return !widget.isNull(); }))
            << "no widget of the page is made anew";
        EXPECT_EQ(live->findChildren<QWidget *>().size(), before.size()) << "nothing is added beside what the page holds";
        EXPECT_EQ(live->findChildren<QWidget *>(QStringLiteral("dashboardPage")).size(), 1);
        const pageMakeup::Makeup switched = pageMakeup::of(live.get());
        EXPECT_TRUE(switched.texts.contains(QString::fromUtf8(step.deckTitle)));
        std::unique_ptr<QWidget> fresh = show(make, landed);
        sameDashboardCurrencies(live.get(), fresh.get());
        settle();
        const pageMakeup::Makeup made = pageMakeup::of(fresh.get());
        EXPECT_EQ(switched.widgets, made.widgets);
        EXPECT_EQ(switched.texts, made.texts);
    }
}

// The centre's read runs beside the window: a switch while it runs shows the centre, once landed,
// in the new language with each of its parts once.
TEST_F(LiveLanguageSwitch, ACentreLoadingDuringASwitchLandsInTheNewLanguage)
{
    auto centre = std::make_unique<ErpControlCenterScreen>(state);
    centre->resize(1100, 860);
    centre->show();
    ASSERT_TRUE(centre->isLoading());
    auto *bar = centre->findChild<QProgressBar *>(QStringLiteral("erpLoading"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible()) << "the busy bar is on screen while the lists are read";
    EXPECT_FALSE(centre->tabs()->isVisible());

    screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QStringLiteral("light"));
    ASSERT_TRUE(pageMakeup::waitFor([&] { return !centre->isLoading(); }));
    settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(centre->loadError().isEmpty()) << centre->loadError().toStdString();
    EXPECT_EQ(centre->tabs()->tabText(0), QStringLiteral("Procurement"));
    EXPECT_EQ(centre->findChildren<QTabWidget *>(QStringLiteral("erpTabs")).size(), 1);

    auto fresh = std::make_unique<ErpControlCenterScreen>(state);
    fresh->resize(1100, 860);
    fresh->show();
    ASSERT_TRUE(pageMakeup::waitFor([&] { return !fresh->isLoading(); }));
    settle();
    const pageMakeup::Makeup switched = pageMakeup::of(centre.get());
    const pageMakeup::Makeup made = pageMakeup::of(fresh.get());
    EXPECT_EQ(switched.widgets, made.widgets);
    EXPECT_EQ(switched.texts, made.texts);
}

} // namespace
