#include "screens/manager/manager_center_screen.h"
#include "screens/manager/manager_control_center_screen.h"
#include "screens/manager/manager_deals_screen.h"
#include "screens/manager/manager_finance_screen.h"
#include "screens/manager/manager_helpers.h"

#include "support/screen_checks.h"
#include "core/format/bidi.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace manager_test;

namespace {

class ManagerPagesLook : public ::testing::Test, public AccessScreenFixture
{
protected:
    ManagerPagesLook()
    {
        state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
        DatabaseService &db = folder.database();
        const qint64 person = db.addManagerCounterparty(QStringLiteral("ئارام"), {}, {});
        const qint64 deal = db.addManagerDeal(person, QStringLiteral("بینای نوێ"), {}, 1000, 0, QStringLiteral("IQD"), 1);
        state.reload();
        db.addManagerDealEntry(deal, QStringLiteral("received"), 300, *state.managerWallets.first().id, {}, {},
                               QStringLiteral("IQD"), 1);
        state.unlockManagerCenterSession();
        state.reload();
    }
    template <typename Screen> std::unique_ptr<Screen> open()
    {
        auto screen = std::make_unique<Screen>(state);
        screen->resize(1100, 900);
        screen->show();
        QApplication::processEvents();
        return screen;
    }
};

// The hub's badges are the same words in every language.
screenChecks::Options hubOptions()
{
    screenChecks::Options options;
    options.allowedWords = {QStringLiteral("PIN"),    QStringLiteral("POS"),   QStringLiteral("VAULT"),
                            QStringLiteral("IN"),     QStringLiteral("OUT"),   QStringLiteral("NET"),
                            QStringLiteral("LOAN"),   QStringLiteral("EARNED"), QStringLiteral("COLLECT"),
                            QStringLiteral("DUE"),    QStringLiteral("PAID")};
    return options;
}

} // namespace

// The hub, the vault, the deals ledger and the control centre in Kurdish and English, light and
// dark; in Kurdish the hub shows no English word but its badges and the titles kept in English.
TEST_F(ManagerPagesLook, PagesInKurdishAndEnglishInBothThemes)
{
    for (const QString &language : {QStringLiteral("ku"), QStringLiteral("en")}) {
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            screenChecks::useLanguageAndTheme(state, language, theme);
            const QString suffix = QLatin1Char('_') + language + QLatin1Char('_') + theme;
            auto hub = open<ManagerCenterScreen>();
            ASSERT_TRUE(hub->showsHub());
            if (language == QLatin1String("ku")) {
                EXPECT_EQ(screenChecks::languageFaults(hub.get(), language, hubOptions()), QStringList()) << theme.toStdString();
            }
            shot(hub.get(), QStringLiteral("look_manager_hub") + suffix);
            shot(open<ManagerFinanceScreen>().get(), QStringLiteral("look_manager_vault") + suffix);
            shot(open<ManagerDealsScreen>().get(), QStringLiteral("look_manager_deals") + suffix);
            auto centre = open<ManagerControlCenterScreen>();
            if (!centre->showsCentre()) {
                type(centre->gate(), QStringLiteral("managerPinField"), QStringLiteral("4321"));
                press(centre->gate(), QStringLiteral("unlockButton"));
            }
            ASSERT_TRUE(centre->showsCentre());
            shot(centre.get(), QStringLiteral("look_control_center") + suffix);
        }
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The hub, the vault, the deals ledger and the control centre leave no English word on a Kurdish,
// Arabic or Persian page, but for the labels the Kurdish pages write in Latin letters: the vault's
// "MANAGER DATA FIREWALL" and the ledger's "Manager-only financial workspace", which Arabic and
// Persian pages read in their own words.
TEST_F(ManagerPagesLook, RightToLeftPagesHoldNoEnglishWords)
{
    const QStringList latinLabels{QStringLiteral("MANAGER DATA FIREWALL"), QStringLiteral("Manager-only financial workspace")};
    const auto shows = [](QWidget *page, const QString &text) {
        for (QLabel *label : page->findChildren<QLabel *>())
            if (format::withoutIsolates(label->text()) == text)
                return true;
        return false;
    };
    for (const QString &language : {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa")}) {
        // PIN and POS are written in Latin letters in every language.
        screenChecks::Options options;
        options.allowedWords = {QStringLiteral("PIN"), QStringLiteral("POS")};
        const bool kurdish = language == QLatin1String("ku");
        if (kurdish)
            options.enteredTexts = latinLabels;
        screenChecks::useLanguageAndTheme(state, language, QStringLiteral("light"));
        auto vaultPage = open<ManagerFinanceScreen>();
        auto dealsPage = open<ManagerDealsScreen>();
        EXPECT_EQ(shows(vaultPage.get(), latinLabels[0]), kurdish) << language.toStdString();
        EXPECT_EQ(shows(dealsPage.get(), latinLabels[1]), kurdish) << language.toStdString();
        auto hub = open<ManagerCenterScreen>();
        ASSERT_TRUE(hub->showsHub());
        EXPECT_EQ(screenChecks::languageFaults(hub.get(), language, hubOptions()), QStringList());
        EXPECT_EQ(screenChecks::languageFaults(vaultPage.get(), language, options), QStringList());
        EXPECT_EQ(screenChecks::languageFaults(dealsPage.get(), language, options), QStringList());
        auto centre = open<ManagerControlCenterScreen>();
        if (!centre->showsCentre()) {
            type(centre->gate(), QStringLiteral("managerPinField"), QStringLiteral("4321"));
            press(centre->gate(), QStringLiteral("unlockButton"));
        }
        ASSERT_TRUE(centre->showsCentre());
        EXPECT_EQ(screenChecks::languageFaults(centre.get(), language, options), QStringList());
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}
