/*
 * Drives the manager PIN gate, the hub, the control centre and the finance vault as real widgets,
 * then compares what they show with what the database and shared state hold. The fixture supplies
 * both: tests write rows through the database, reload the state so its cached wallets and balances
 * follow, and then open a screen on it. Dialogs are handled by a callback registered before the
 * call that opens them, because the sheet is filled in and closed while that call is still
 * running. Shown texts are expected in Kurdish unless a test switches the language. Time-based
 * tests move a fixed clock, and PIN changes are waited for because their hashing runs on another
 * thread.
 */
#include "screens/manager/manager_center_screen.h"
#include "screens/manager/manager_control_center_screen.h"
#include "screens/manager/manager_finance_screen.h"
#include "screens/manager/manager_kit.h"
#include "screens/manager/manager_helpers.h"
#include "screens/common/starting_shops.h"

#include "core/clock.h"
#include "core/format/format.h"
#include "support/fixed_clock.h"
#include "support/pin_hashing.h"
#include "support/screen_checks.h"
#include "core/i18n/stored_words.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QSet>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace manager_test;

namespace {

// The gate and the vault's PIN dialog both answer a wrong code with this text. It matches only
// while the language is Kurdish, so a test that switches to English compares with the English
// sentence instead.
const QString kWrong = QStringLiteral("کۆدی بەڕێوەبەر هەڵەیە.");

// The state and the database folder are not declared here but come with the shared screen fixture.
// The helpers below read through them on each call, so they give current values after a reload.
class ManagerCenter : public ::testing::Test, public AccessScreenFixture
{
protected:
    DatabaseService &db() { return folder.database(); }
    // The index must exist in the loaded wallets and that wallet must have an id, since both are
    // used without a check.
    qint64 managerWallet(int index) { return *state.managerWallets.at(index).id; }
    // Takes the first business wallet kept in IQD. It returns 0 when there is none, and callers
    // pass the result straight to the database without testing for that.
    qint64 businessIqd()
    {
        for (const WalletAccount &w : db().getWallets())
            if (w.currency == QLatin1String("IQD"))
                return *w.id;
        return 0;
    }
    // Writes straight to the store at rate 1, with no screen involved, so the reload is what
    // brings the new balance into the state. Without it, a test reading the cached balances would
    // see the old ones.
    void income(qint64 wallet, double amount)
    {
        db().addManagerFinanceTransaction(wallet, QStringLiteral("income"), QStringLiteral("Personal"), amount, {}, {},
                                          QStringLiteral("IQD"), 1);
        state.reload();
    }
    // Formats through the same state as the screens, so an expected amount follows the language
    // and currency in force instead of being spelled out in the test.
    QString money(double amount) { return manager_kit::money(state, amount); }
    // Reads the figure from the widget's "value" property rather than from painted text. A widget
    // without that property gives an empty string.
    QString value(QWidget *root, const QString &name) { return child<QWidget>(root, name)->property("value").toString(); }
    // Reads from the database, not from the page. Tests take the first element as the row written
    // last, so they depend on the newest row coming first.
    QList<ManagerFinanceTransaction> movements() { return db().getManagerFinanceTransactions(); }

    // Shows the screen at a fixed size and runs pending events, so that layouts are settled before
    // a test searches or measures it. The caller owns the screen, which closes when the pointer
    // goes out of scope.
    template <typename Screen> std::unique_ptr<Screen> open()
    {
        auto screen = std::make_unique<Screen>(state);
        screen->resize(1100, 900);
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    // Opens the finance screen directly, without passing the hub's PIN gate. The reload comes
    // first because tests often write to the database just before this call.
    std::unique_ptr<ManagerFinanceScreen> vault()
    {
        state.reload();
        return open<ManagerFinanceScreen>();
    }
};

} // namespace

// Follows the gate through its whole cycle: the creation form, three refusals, a successful
// creation, a refused and an accepted unlock, and finally the lock button.
TEST_F(ManagerCenter, FirstUseAsksForAManagerPinOfItsOwn)
{
    // The main PIN has to exist beforehand, because the first refused case is a manager PIN equal
    // to it.
    state.setSecurityPin(QStringLiteral("1111"));
    auto screen = open<ManagerCenterScreen>();
    manager_kit::PinGate *gate = screen->gate();
    ASSERT_NE(gate->findChild<QLineEdit *>(QStringLiteral("newManagerPin")), nullptr);

    // Each row breaks one rule only. The first repeats correctly but equals the main PIN, the
    // second is a fresh code with a different repeat, and the third repeats correctly but holds a
    // letter.
    const struct {
        QString pin, repeat, message;
    } refused[] = {
        {QStringLiteral("1111"), QStringLiteral("1111"), QStringLiteral("کۆدی بەڕێوەبەر دەبێت جیاواز بێت لە کۆدی سەرەکی.")},
        {QStringLiteral("1234"), QStringLiteral("1235"), QStringLiteral("دوو کۆدەکە وەک یەک نین.")},
        {QStringLiteral("12a4"), QStringLiteral("12a4"), QStringLiteral("کۆدەکە دەبێت تەنها ٤ ژمارە بێت.")},
    };
    for (const auto &c : refused) {
        type(gate, QStringLiteral("newManagerPin"), c.pin);
        type(gate, QStringLiteral("repeatManagerPin"), c.repeat);
        press(gate, QStringLiteral("createPinButton"));
        EXPECT_EQ(barText(screen.get()), c.message);
        // A refusal must leave the store untouched: the hash setting stays empty, so the next row
        // still meets the creation form.
        EXPECT_EQ(setting("manager_finance_pin_hash"), QString());
    }
    // Spaces around the code are dropped before the comparison, so " 4321 " and "4321" count as
    // the same code.
    type(gate, QStringLiteral("newManagerPin"), QStringLiteral(" 4321 "));
    type(gate, QStringLiteral("repeatManagerPin"), QStringLiteral("4321"));
    press(gate, QStringLiteral("createPinButton"));
    // Creating the PIN does not open the hub. The gate swaps to its unlock form, and the steps
    // below need that field to exist.
    ASSERT_NE(gate->findChild<QLineEdit *>(QStringLiteral("managerPinField")), nullptr);

    // The main PIN does not open the manager area; the new manager PIN does.
    type(gate, QStringLiteral("managerPinField"), QStringLiteral("1111"));
    press(gate, QStringLiteral("unlockButton"));
    EXPECT_EQ(barText(screen.get()), kWrong);
    EXPECT_FALSE(screen->showsHub());
    type(gate, QStringLiteral("managerPinField"), QStringLiteral(" 4321 "));
    press(gate, QStringLiteral("unlockButton"));
    EXPECT_TRUE(screen->showsHub());
    EXPECT_TRUE(state.managerCenterUnlocked);
    // Locking brings the gate back with its field emptied, so the code typed earlier cannot be
    // submitted again by pressing unlock.
    press(screen.get(), QStringLiteral("hubLock"));
    EXPECT_FALSE(screen->showsHub());
    EXPECT_TRUE(gate->pinField()->text().isEmpty());
}

// A till left alone keeps no vault open: once nobody has touched the program for the owner's
// auto-lock time the session ends, and the centre asks for the PIN again. Use keeps it open.
TEST_F(ManagerCenter, AnOpenCentreLocksItselfAfterTheAutoLockTimeUnused)
{
    // Time stands still unless the test advances it, which makes the idle limit exact to the
    // second and independent of how fast the test runs.
    const FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    db().saveSetting(QStringLiteral("security_auto_lock_seconds"), QStringLiteral("300"));
    state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    auto screen = open<ManagerCenterScreen>();
    type(screen->gate(), QStringLiteral("managerPinField"), QStringLiteral("4321"));
    press(screen->gate(), QStringLiteral("unlockButton"));
    ASSERT_TRUE(screen->showsHub());

    // One second short of the 300 configured above, so the check must leave the session open.
    core::Clock::advance(std::chrono::seconds(299));
    screen->lockWhenIdle();
    EXPECT_TRUE(state.managerCenterUnlocked);
    // A key pressed anywhere in the program counts as use.
    QWidget elsewhere;
    // The key goes to an unrelated widget that is never shown. After the next 200 seconds the
    // unlock is 499 seconds old but the key press only 200, so the session survives only if that
    // press restarted the count.
    QTest::keyClick(&elsewhere, Qt::Key_A);
    core::Clock::advance(std::chrono::seconds(200));
    screen->lockWhenIdle();
    EXPECT_TRUE(state.managerCenterUnlocked);

    // The vault opened from the hub closes with the session.
    screen->openFinance(QStringLiteral("Vault"));
    // Opening the vault hands back no pointer, so it is looked up among the top-level windows. The
    // guarded pointer turns null when the widget is destroyed, which is how the test later sees
    // that it is gone.
    QPointer<ManagerFinanceScreen> vault;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = window->findChild<ManagerFinanceScreen *>())
            vault = found;
    }
    ASSERT_TRUE(vault);
    core::Clock::advance(std::chrono::seconds(300));
    screen->lockWhenIdle();
    EXPECT_FALSE(state.managerCenterUnlocked);
    EXPECT_FALSE(screen->showsHub());
    // A deferred deletion normally waits for control to return to the event loop, which does not
    // happen inside a test body. Delivering those events by hand lets the closed vault really be
    // destroyed before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vault);
}

// Left alone for the owner's auto-lock time, the program keeps neither PIN session open: the idle
// lock of either centre ends both, and each centre shows its PIN gate again. The vault opened from
// the hub closes with the session however it ends, the program leaving the foreground included.
TEST_F(ManagerCenter, AnIdleLockOfEitherCentreEndsBothSessions)
{
    const FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    db().saveSetting(QStringLiteral("security_auto_lock_seconds"), QStringLiteral("300"));
    state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    auto manager = open<ManagerCenterScreen>();
    auto control = open<ManagerControlCenterScreen>();
    // Runs again before each way of locking, because the previous one has closed both sessions. It
    // returns true only when both flags are set, so a failed unlock stops the test instead of
    // letting the later "is locked" checks pass for nothing.
    const auto unlockBoth = [&] {
        type(manager->gate(), QStringLiteral("managerPinField"), QStringLiteral("4321"));
        press(manager->gate(), QStringLiteral("unlockButton"));
        type(control->gate(), QStringLiteral("managerPinField"), QStringLiteral("4321"));
        press(control->gate(), QStringLiteral("unlockButton"));
        return state.managerCenterUnlocked && state.controlCenterUnlocked;
    };
    // The rows differ only in which centre performs the idle check. The expectations after it are
    // the same for both, since one check has to end both sessions.
    const struct {
        const char *idle;
        std::function<void()> check;
    } ways[] = {
        {"the manager centre", [&] { manager->lockWhenIdle(); }},
        {"the control centre", [&] { control->lockWhenIdle(); }},
    };
    for (const auto &way : ways) {
        ASSERT_TRUE(unlockBoth()) << way.idle;
        // Exactly the configured 300 seconds after the unlock, with no margin, so reaching the
        // limit is already enough to lock.
        core::Clock::advance(std::chrono::seconds(300));
        way.check();
        QApplication::processEvents();
        EXPECT_FALSE(state.managerCenterUnlocked) << way.idle;
        EXPECT_FALSE(state.controlCenterUnlocked) << way.idle;
        // Both screens are checked although only one was asked to lock: the other has to follow
        // the shared state back to its gate.
        EXPECT_FALSE(manager->showsHub()) << way.idle;
        EXPECT_FALSE(control->showsCentre()) << way.idle;
    }

    ASSERT_TRUE(unlockBoth());
    manager->openFinance(QStringLiteral("Vault"));
    QPointer<ManagerFinanceScreen> vault;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = window->findChild<ManagerFinanceScreen *>())
            vault = found;
    }
    ASSERT_TRUE(vault);
    // As the root application does when the window is minimised.
    state.lockManagerCenterSession();
    // Only the state is told to lock here and no screen method is called. The vault therefore has
    // to close in response to the session ending, not because the hub closed it during its own
    // idle check.
    state.lockControlCenterSession();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(vault);
}

// Spends the attempts in the control centre and then tries the correct code in the manager centre.
// The refusal there shows that the lockout belongs to the PIN and not to one screen.
TEST_F(ManagerCenter, FiveWrongPinsLockBothCentresForFiveMinutes)
{
    state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    auto centre = open<ManagerControlCenterScreen>();
    // All five attempts show the same wrong-PIN message, the fifth one included, so the bar does
    // not reveal that the lockout has begun.
    for (int i = 0; i < 5; ++i) {
        type(centre->gate(), QStringLiteral("managerPinField"), QStringLiteral("0000"));
        press(centre->gate(), QStringLiteral("unlockButton"));
        EXPECT_EQ(barText(centre.get()), kWrong);
    }
    // The end of the lockout is kept as a database setting, so a screen created afterwards is
    // bound by it too.
    EXPECT_FALSE(setting("manager_finance_pin_locked_until").isEmpty());
    // The language lives in two places, the state and the global catalogue, and both are switched
    // so that texts read from either one are English.
    state.appLanguage = QStringLiteral("en");
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    auto manager = open<ManagerCenterScreen>();
    // This is the right PIN. During the lockout it gets the same answer as a wrong one.
    type(manager->gate(), QStringLiteral("managerPinField"), QStringLiteral("4321"));
    press(manager->gate(), QStringLiteral("unlockButton"));
    EXPECT_EQ(barText(manager.get()), QStringLiteral("Manager PIN is incorrect."));
    EXPECT_FALSE(manager->showsHub());
}

// Work entries add to what was agreed: 1000 + 200 fee + 300 + 100 = 1600 earned. Receipts of 500 +
// 250 = 750 leave 850 due, and 750 / 1600 = 0.46875 shows as 47%. The 400 paid out is reported
// separately and does not change what is due.
TEST_F(ManagerCenter, DealFiguresFollowTheExamples)
{
    ManagerDeal deal;
    deal.id = 1;
    deal.agreedAmount = 1000;
    deal.managerFee = 200;
    // Stamps each entry with deal 1, so an entry meant for another deal needs its id changed
    // afterwards.
    const auto entry = [](const QString &type, double amount) {
        ManagerDealEntry e;
        e.dealId = 1;
        e.type = type;
        e.amount = amount;
        return e;
    };
    const QList<ManagerDealEntry> entries{entry(QStringLiteral("work"), 300),     entry(QStringLiteral("work"), 100),
                                          entry(QStringLiteral("received"), 500), entry(QStringLiteral("received"), 250),
                                          entry(QStringLiteral("paid"), 400)};
    const manager_kit::DealBook book({deal}, entries);
    EXPECT_DOUBLE_EQ(book.earned(deal), 1600);
    EXPECT_DOUBLE_EQ(book.received(deal), 750);
    EXPECT_DOUBLE_EQ(book.due(deal), 850);
    EXPECT_DOUBLE_EQ(book.paid(deal), 400);
    EXPECT_DOUBLE_EQ(book.collectionRate(deal), 0.46875);
    EXPECT_EQ(manager_kit::percentText(book.collectionRate(deal)), QStringLiteral("47%"));

    // With nothing earned the rate is 0 instead of a division by zero, even when 50 has come in.
    // Receiving 150 on a deal of 100 keeps the due amount at 0 rather than -50 and caps the rate
    // at 1 rather than 1.5.
    const struct {
        double agreed, received, due, rate;
    } edges[] = {{0, 0, 0, 0}, {0, 50, 0, 0}, {100, 150, 0, 1}};
    for (const auto &c : edges) {
        ManagerDeal d;
        d.id = 2;
        d.agreedAmount = c.agreed;
        ManagerDealEntry r = entry(QStringLiteral("received"), c.received);
        // The helper wrote deal 1. Without this line the receipt would not belong to the deal
        // under test.
        r.dealId = 2;
        // A row with nothing received passes an empty list, so a deal that has no entries at all
        // is covered as well.
        const manager_kit::DealBook b({d}, c.received > 0 ? QList<ManagerDealEntry>{r} : QList<ManagerDealEntry>{});
        EXPECT_DOUBLE_EQ(b.due(d), c.due);
        EXPECT_DOUBLE_EQ(b.collectionRate(d), c.rate);
    }
    // Rounds to the nearest whole percent: 99.6 becomes 100, although the collection is not quite
    // complete.
    EXPECT_EQ(manager_kit::percentText(0.996), QStringLiteral("100%"));
}

// Wallet 0 ends at 1000 - 400 - 250 = 350 and wallet 1 at 250 + 300 = 550, which gives funds of
// 900. Inflow is 1000 + 300 and outflow is 400; the 250 moved between the wallets appears in
// neither. The loan stands at 1000 - 400 = 600.
TEST_F(ManagerCenter, HubCountsLoansAndFlowsButNotTransfers)
{
    state.setSecurityPin(QStringLiteral("4321"), true);
    // Gives the business wallet money for the loan below to come out of.
    db().postWalletTransaction(5000, QStringLiteral("IQD"), 1, {}, QStringLiteral("Opening"), QStringLiteral("income"), businessIqd());
    state.reload();
    db().managerBorrowFromCompany(businessIqd(), managerWallet(0), 1000, QStringLiteral("IQD"), 1, {});
    db().managerRepayToCompany(businessIqd(), managerWallet(0), 400, QStringLiteral("IQD"), 1, {});
    db().transferBetweenManagerWallets(managerWallet(0), managerWallet(1), 250, QStringLiteral("IQD"), 1, {});
    const qint64 person = db().addManagerCounterparty(QStringLiteral("Karwan"), {}, {});
    // The deal is worth 1000 in total, so the 300 received next leaves 700 outstanding.
    const qint64 deal = db().addManagerDeal(person, QStringLiteral("Roof"), {}, 1000, 0, QStringLiteral("IQD"), 1);
    db().addManagerDealEntry(deal, QStringLiteral("received"), 300, managerWallet(1), {}, {}, QStringLiteral("IQD"), 1);
    state.reload();

    auto screen = open<ManagerCenterScreen>();
    type(screen->gate(), QStringLiteral("managerPinField"), QStringLiteral("4321"));
    press(screen->gate(), QStringLiteral("unlockButton"));
    // Computes the figures from the same deals and entries the screen has loaded, so the numbers
    // here and the chips checked below rest on the same data.
    const ManagerCenterScreen::Figures f = ManagerCenterScreen::figures(state, screen->deals(), screen->entries());
    EXPECT_DOUBLE_EQ(f.loan, 600);
    EXPECT_DOUBLE_EQ(f.inflow, 1300);
    EXPECT_DOUBLE_EQ(f.outflow, 400);
    EXPECT_DOUBLE_EQ(f.funds, 900);
    EXPECT_DOUBLE_EQ(f.outstanding, 700);
    EXPECT_EQ(f.active, 1);
    EXPECT_EQ(value(screen.get(), QStringLiteral("chipLoan")), money(600));
    // Net is inflow minus outflow: 1300 - 400 = 900.
    EXPECT_EQ(value(screen.get(), QStringLiteral("kpiNet")), money(900));
    // The badges are fixed words in every language.
    ASSERT_EQ(state.language(), QStringLiteral("ku"));
    EXPECT_EQ(child<QWidget>(screen.get(), QStringLiteral("kpiNet"))->property("tag").toString(), QStringLiteral("NET +"));
    EXPECT_EQ(child<QWidget>(screen.get(), QStringLiteral("kpiFunds"))->property("tag").toString(), QStringLiteral("VAULT"));
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("portfolioTile")).size(), 1);
    shot(screen.get(), QStringLiteral("manager_hub_ku"));
    state.appLanguage = QStringLiteral("en");
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    // The language was changed by setting the fields directly, so the open screen is told to
    // refresh before it is captured again.
    screen->_refresh(false);
    shot(screen.get(), QStringLiteral("manager_hub_en"));
}

// The debt label is checked for both its colour and its amount, on a page opened anew for each
// step so that it reads the loan as it stands then.
TEST_F(ManagerCenter, VaultShowsTheDebtInItsColour)
{
    db().postWalletTransaction(900000, QStringLiteral("IQD"), 1, {}, QStringLiteral("Opening"), QStringLiteral("income"), businessIqd());
    state.reload();
    // The rows build on each other in the same database, so their order matters. The debt goes
    // from 0 to 500000 - 200000 = 300000, and the last row repays exactly that; green marks no
    // debt and orange an open one.
    const struct {
        double borrow, repay;
        QColor colour;
    } cases[] = {{0, 0, manager_kit::kGreen}, {500000, 200000, manager_kit::kOrange}, {0, 300000, manager_kit::kGreen}};
    double owed = 0;
    for (const auto &c : cases) {
        if (c.borrow > 0)
            db().managerBorrowFromCompany(businessIqd(), managerWallet(0), c.borrow, QStringLiteral("IQD"), 1, {});
        if (c.repay > 0)
            db().managerRepayToCompany(businessIqd(), managerWallet(0), c.repay, QStringLiteral("IQD"), 1, {});
        // Keeps the expected debt alongside the database as the steps add up, because each row
        // holds only its own change.
        owed += c.borrow - c.repay;
        auto page = vault();
        Text *debt = child<Text>(page.get(), QStringLiteral("vaultDebt"));
        EXPECT_EQ(debt->property("accent").toString(), c.colour.name());
        // Only the end of the text is compared, since the label has words in front of the amount.
        EXPECT_TRUE(debt->text().endsWith(money(owed))) << debt->text().toStdString();
    }
}

// At a rate of 1310 the 100 dollars become 131000 in base money, stored as a negative amount
// because it is an expense. The currency and rate are kept beside it, and the wallet drops from
// 200000 to 69000.
TEST_F(ManagerCenter, PrivateExpenseInDollarsIsStoredInBaseMoney)
{
    income(managerWallet(0), 200000);
    auto page = vault();
    // The handler has to be in place before the page opens the sheet, because it runs inside that
    // call. By the time the call returns, the row is already saved.
    onDialog(QStringLiteral("managerMovementSheet"), [](QDialog *sheet) {
        press(sheet, QStringLiteral("currency_USD"));
        type(sheet, QStringLiteral("movementAmount"), QStringLiteral("100"));
        type(sheet, QStringLiteral("movementTitle"), QStringLiteral("Fuel"));
        press(sheet, QStringLiteral("movementSave"));
    });
    page->_addTransaction();
    const ManagerFinanceTransaction last = movements().first();
    EXPECT_DOUBLE_EQ(last.amount, -131000);
    EXPECT_EQ(last.currency, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(last.exchangeRate, 1310);
    EXPECT_TRUE(last.reference.startsWith(QStringLiteral("MGR-")));
    EXPECT_DOUBLE_EQ(state.managerWalletBalances.value(managerWallet(0)), 69000);

    // Larger than the wallet: refused with the store's message, nothing written.
    onDialog(QStringLiteral("managerMovementSheet"), [](QDialog *sheet) {
        // Slightly more than the 69000 left. The thousands comma is accepted as part of the
        // number, so the refusal concerns the balance and not the format.
        type(sheet, QStringLiteral("movementAmount"), QStringLiteral("69,000.01"));
        press(sheet, QStringLiteral("movementSave"));
    });
    page->_addTransaction();
    EXPECT_EQ(barText(page.get()), QStringLiteral("باڵانسی صندوقی بەڕێوەبەر بەس نییە."));
    // The opening income and the first expense are the only rows.
    EXPECT_EQ(movements().size(), 2);
}

// The vault's sheets write their amounts at the currency's rate, so each starts in the language's
// currency while that one has a rate and in dollars otherwise: a private expense typed as it opens
// is stored, the counted fund proposes its balance and a transfer can be confirmed.
TEST_F(ManagerCenter, EverySheetStartsInACurrencyItCanWrite)
{
    using namespace starting_shops;
    const qint64 fund = *ManagerFinanceScreen::cashFundWallet(state)->id;
    // Enough to cover the small expense made in each pass, as the balance carries over from one
    // shop to the next.
    income(fund, 2000000);
    for (const Start &c : starts) {
        SCOPED_TRACE(c.shop.name);
        Opened opened(state, c.shop);
        auto page = vault();
        page->selectWallet(fund);
        // The expected rate comes from the shop's own settings in the state. It must be above zero
        // because the balance is divided by it further down.
        const double rate = format::baseRateForCurrency(c.currency, state.tomanPerUsd, state.usdRate);
        ASSERT_GT(rate, 0);

        QString started;
        // The starting currency is copied out while the sheet is open, since the sheet is finished
        // by the time the page's call returns. The cast relies on the object name belonging to
        // exactly this sheet class.
        onDialog(QStringLiteral("managerMovementSheet"), [&](QDialog *sheet) {
            started = static_cast<ManagerMovementSheet *>(sheet)->currency();
            type(sheet, QStringLiteral("movementAmount"), QStringLiteral("10"));
            press(sheet, QStringLiteral("movementSave"));
        });
        // Rows from earlier shops stay in the database, so the new row is counted against the
        // number just before it.
        const int before = int(movements().size());
        page->_addTransaction();
        EXPECT_EQ(started, c.currency);
        ASSERT_EQ(movements().size(), before + 1);
        EXPECT_EQ(movements().first().currency, c.currency);
        EXPECT_DOUBLE_EQ(movements().first().amount, -10 * rate);

        const double balance = state.managerWalletBalances.value(fund);
        onDialog(QStringLiteral("cashFundSheet"), [&](QDialog *sheet) {
            started = static_cast<CashFundSheet *>(sheet)->currency();
            // The proposal is the base balance expressed in the sheet's currency: 131000 at a rate
            // of 1310 would be offered as 100.
            EXPECT_EQ(child<QLineEdit>(sheet, QStringLiteral("fundAmount"))->text(), format::money(balance / rate));
            sheet->reject();
        });
        page->_setCashFundBalance();
        EXPECT_EQ(started, c.currency);

        onDialog(QStringLiteral("managerTransferSheet"), [&](QDialog *dialog) {
            auto *sheet = static_cast<ManagerTransferSheet *>(dialog);
            started = sheet->currency();
            type(sheet, QStringLiteral("transferAmount"), QStringLiteral("1"));
            // An amount of 1 that can be confirmed shows that the starting currency has a usable
            // rate. The sheet is then rejected, so nothing is moved and later passes see an
            // unchanged balance.
            EXPECT_TRUE(sheet->confirmButton()->isEnabled());
            sheet->reject();
        });
        page->_managerWalletTransfer();
        EXPECT_EQ(started, c.currency);

        onDialog(QStringLiteral("managerLoanSheet"), [&](QDialog *sheet) {
            started = static_cast<ManagerLoanSheet *>(sheet)->currency();
            sheet->reject();
        });
        // True asks for the borrowing direction; false would open the same sheet for a repayment.
        page->_companyTransfer(true);
        EXPECT_EQ(started, c.currency);
    }
}

// Entering a counted balance never overwrites the stored one. The page posts the gap as an
// ordinary movement, or nothing when there is no gap, so the ledger still adds up to the balance.
TEST_F(ManagerCenter, CountingTheCashFundPostsOnlyTheDifference)
{
    const qint64 fund = *ManagerFinanceScreen::cashFundWallet(state)->id;
    income(fund, 200000);
    auto page = vault();
    // A null text leaves the sheet's own proposal in the field. An empty but non-null string would
    // be typed in, which is a different case.
    const auto count = [&](const QString &text, const QString &currency = QStringLiteral("IQD")) {
        onDialog(QStringLiteral("cashFundSheet"), [text, currency](QDialog *sheet) {
            press(sheet, QStringLiteral("currency_") + currency);
            if (!text.isNull())
                type(sheet, QStringLiteral("fundAmount"), text);
            press(sheet, QStringLiteral("fundSave"));
        });
        page->_setCashFundBalance();
    };
    // The count equals the balance, so the page only says so and writes no row.
    count(QStringLiteral("200,000"));
    EXPECT_EQ(barText(page.get()), QStringLiteral("باڵانسی صندوق پێشتر لە هەمان بڕدایە."));
    // A proposal rounded for display may not convert back exactly: at 1310, 200000 is about 152.67
    // dollars, and 152.67 x 1310 gives 199997.70. Saving it untouched must not post that small gap
    // as a loss.
    count(QString(), QStringLiteral("USD")); // the proposal in dollars, left as it is
    EXPECT_EQ(movements().size(), 1);
    // Text that is not a number is refused with a message about the amount, before any difference
    // is worked out.
    count(QStringLiteral("abc"));
    EXPECT_EQ(barText(page.get()), QStringLiteral("بڕی پارە یان نرخی دراو دروست نییە."));

    // 150000 counted against 200000 stored posts an expense of -50000 in its own category, with
    // the new balance written in the note.
    count(QStringLiteral("150,000"));
    const ManagerFinanceTransaction adjustment = movements().first();
    EXPECT_EQ(adjustment.type, QStringLiteral("expense"));
    EXPECT_EQ(adjustment.category, QStringLiteral("Cash Adjustment"));
    EXPECT_DOUBLE_EQ(adjustment.amount, -50000);
    EXPECT_EQ(adjustment.note, QStringLiteral("باڵانسی صندوق بۆ 150,000 IQD ڕێکخرایەوە."));
    // The page keeps the fund selected after the save instead of jumping to another wallet.
    EXPECT_EQ(page->selectedWalletId(), fund);
    EXPECT_DOUBLE_EQ(state.managerWalletBalances.value(fund), 150000);
}

// Tries the sheet's wallet choices first, then an amount that is too large, then one that fits.
// Afterwards the stored pair, the selected wallet and the total are checked.
TEST_F(ManagerCenter, TransferWritesTheMatchingPair)
{
    income(managerWallet(0), 200000);
    auto page = vault();
    onDialog(QStringLiteral("managerTransferSheet"), [this](QDialog *dialog) {
        auto *sheet = static_cast<ManagerTransferSheet *>(dialog);
        EXPECT_EQ(sheet->source(), managerWallet(0));
        sheet->selectSource(managerWallet(1)); // the destination moves off the new source
        EXPECT_NE(sheet->destination(), managerWallet(1));
        // Swapping makes wallet 1 the destination and turns the former destination into the
        // source. The check two lines further on expects that source to be wallet 0.
        sheet->swapWallets();
        sheet->selectDestination(managerWallet(1));
        EXPECT_EQ(sheet->source(), managerWallet(0));
        press(sheet, QStringLiteral("currency_USD"));
        // 200 dollars at 1310 are 262000, more than the 200000 in the source, so the confirm
        // button is disabled. The 100 typed afterwards comes to 131000 and fits.
        type(sheet, QStringLiteral("transferAmount"), QStringLiteral("200"));
        EXPECT_TRUE(sheet->insufficient());
        EXPECT_FALSE(sheet->confirmButton()->isEnabled());
        type(sheet, QStringLiteral("transferAmount"), QStringLiteral("100"));
        press(sheet, QStringLiteral("transferConfirm"));
    });
    page->_managerWalletTransfer();
    const QList<ManagerFinanceTransaction> rows = movements();
    // One opening income plus the two halves of the transfer.
    ASSERT_EQ(rows.size(), 3);
    // The pair is written together, so the test does not assume which half is listed first and
    // tells them apart by type.
    const ManagerFinanceTransaction in = rows[0].type == QLatin1String("transfer_in") ? rows[0] : rows[1];
    const ManagerFinanceTransaction out = rows[0].type == QLatin1String("transfer_in") ? rows[1] : rows[0];
    EXPECT_DOUBLE_EQ(in.amount, 131000);
    EXPECT_DOUBLE_EQ(out.amount, -131000);
    // The shared reference is what ties the two halves together; the amounts are equal with
    // opposite signs.
    EXPECT_EQ(in.reference, out.reference);
    EXPECT_EQ(in.managerWalletId, managerWallet(1));
    // After the transfer the page selects the receiving wallet.
    EXPECT_EQ(page->selectedWalletId(), managerWallet(1));
    // Moving money between the manager's own wallets leaves their sum as it was: 69000 + 131000.
    EXPECT_DOUBLE_EQ(ManagerFinanceScreen::fundsTotal(state), 200000);
}

// The limit has a small tolerance. Repaying 300.01 against a debt of 300 is refused, while
// 300.0005 is accepted and leaves the debt at zero.
TEST_F(ManagerCenter, RepaymentStopsAtTheOutstandingLoan)
{
    db().postWalletTransaction(5000, QStringLiteral("IQD"), 1, {}, QStringLiteral("Opening"), QStringLiteral("income"), businessIqd());
    state.reload();
    auto page = vault();
    // True borrows from the business and false repays it. The same sheet and fields serve both
    // directions.
    const auto loan = [&](bool borrow, const QString &amount) {
        onDialog(QStringLiteral("managerLoanSheet"), [amount](QDialog *sheet) {
            type(sheet, QStringLiteral("loanAmount"), amount);
            press(sheet, QStringLiteral("loanConfirm"));
        });
        page->_companyTransfer(borrow);
    };
    loan(true, QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(ManagerFinanceScreen::businessDebt(state), 300);
    loan(false, QStringLiteral("300.01"));
    EXPECT_EQ(barText(page.get()), QStringLiteral("بڕی دانەوە لە قەرزی ماوە زیاترە."));
    // The refused repayment changed nothing, so the next attempt still faces the full 300.
    EXPECT_DOUBLE_EQ(ManagerFinanceScreen::businessDebt(state), 300);
    loan(false, QStringLiteral("300.0005"));
    EXPECT_NEAR(ManagerFinanceScreen::businessDebt(state), 0, 1e-9);
    shot(page.get(), QStringLiteral("manager_vault_ku"));
}

// Each attempt fails on one point only: the current code, then the repeat, then equality with the
// main PIN. The final one succeeds and replaces the code.
TEST_F(ManagerCenter, PinChangeChecksTheCurrentPinAndTheRepeat)
{
    state.setSecurityPin(QStringLiteral("1111"));
    state.setSecurityPin(QStringLiteral("4321"), true);
    auto page = vault();
    // The dialog has closed before the current code has been verified, so the helper waits for the
    // running check. Reading the message bar earlier could return the text of the previous
    // attempt.
    const auto change = [&](const QString &current, const QString &fresh, const QString &repeat) {
        onDialog(QStringLiteral("managerPinDialog"), [=](QDialog *dialog) {
            type(dialog, QStringLiteral("pinCurrent"), current);
            type(dialog, QStringLiteral("pinNew"), fresh);
            type(dialog, QStringLiteral("pinRepeat"), repeat);
            press(dialog, QStringLiteral("pinSave"));
        });
        page->_changePin();
        waitForPinChecks();
        return barText(page.get());
    };
    EXPECT_EQ(change(QStringLiteral("9999"), QStringLiteral("5555"), QStringLiteral("5555")), kWrong);
    // A wrong current code here adds to the stored count of failed manager PIN attempts.
    EXPECT_EQ(setting("manager_finance_pin_failed_attempts"), QStringLiteral("1"));
    EXPECT_EQ(change(QStringLiteral("4321"), QStringLiteral("5555"), QStringLiteral("5556")), QStringLiteral("دوو کۆدەکە وەک یەک نین."));
    EXPECT_EQ(change(QStringLiteral("4321"), QStringLiteral("1111"), QStringLiteral("1111")),
              QStringLiteral("کۆدی بەڕێوەبەر دەبێت جیاواز بێت لە کۆدی سەرەکی."));
    // The new code is trimmed before it is compared with its repeat and stored, which is why the
    // check below verifies it without spaces.
    EXPECT_EQ(change(QStringLiteral("4321"), QStringLiteral(" 5555 "), QStringLiteral("5555")), QStringLiteral("کۆدی بەڕێوەبەر نوێکرایەوە."));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("5555"), true));
    // The old code stops working as soon as the new one is stored.
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("4321"), true));
}

// Slow hashing must not freeze the window. The test holds the hash back, looks at the page in
// between, and then lets it finish.
TEST_F(ManagerCenter, ThePinChangeHashesTheCurrentCodeBesideTheWindow)
{
    state.setSecurityPin(QStringLiteral("4321"), true);
    auto page = vault();
    auto *button = page->findChild<QWidget *>(QStringLiteral("vaultPinButton"));
    ASSERT_NE(button, nullptr);
    // Has to exist before the change starts. It keeps the background check from finishing until it
    // is released, which makes the state in between visible without relying on timing.
    HeldHashing held;
    onDialog(QStringLiteral("managerPinDialog"), [](QDialog *dialog) {
        type(dialog, QStringLiteral("pinCurrent"), QStringLiteral("4321"));
        type(dialog, QStringLiteral("pinNew"), QStringLiteral("5555"));
        type(dialog, QStringLiteral("pinRepeat"), QStringLiteral("5555"));
        press(dialog, QStringLiteral("pinSave"));
    });
    page->_changePin();
    // The page's call has already returned while one check is still pending, so it did not wait
    // for the hash.
    EXPECT_EQ(credential_checks::running(), 1);
    EXPECT_FALSE(button->isEnabled()) << "the code button waits for the check";
    // Nothing is replaced before the check is through, so the old code still verifies.
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("4321"), true));
    held.letGo();
    waitForPinChecks();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(barText(page.get()), QStringLiteral("کۆدی بەڕێوەبەر نوێکرایەوە."));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("5555"), true));
    // A single check ran, and on a thread other than the one that owns the application object and
    // its windows.
    ASSERT_EQ(held.threads().size(), 1);
    EXPECT_NE(held.threads().first(), QCoreApplication::instance()->thread());
}

// One row carries the searched word only in its note and the other has no note, so a match shows
// that notes are searched.
TEST_F(ManagerCenter, VaultSearchFiltersTheLedger)
{
    db().addManagerFinanceTransaction(managerWallet(0), QStringLiteral("income"), QStringLiteral("Family"), 10, {},
                                      QStringLiteral("gift from uncle"), QStringLiteral("IQD"), 1);
    income(managerWallet(1), 5);
    auto page = vault();
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("vaultMovement")).size(), 2);
    // The filter ignores surrounding spaces and letter case: "  UNCLE " finds "gift from uncle".
    page->searchField()->setText(QStringLiteral("  UNCLE "));
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("vaultMovement")).size(), 1);
    // An empty title shows the category, in the page's language.
    EXPECT_EQ(child<Text>(page.get(), QStringLiteral("movementTitle"))->text(), QStringLiteral("خێزان"));
    // A search without matches shows the empty-list element instead of leaving the ledger blank.
    page->searchField()->setText(QStringLiteral("nothing"));
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("vaultEmpty")), nullptr);
}

// The manager pages read their texts from the catalogue in the state's language: Kurdish keeps
// the digits as written, a word with a second sense keeps the sense of its key, and Turkish reads
// Turkish instead of falling back to English.
TEST_F(ManagerCenter, TextsReadInTheStateLanguageTurkishIncluded)
{
    // Keys are the Kurdish texts themselves, some followed by a sense in square brackets. The
    // bracket part chooses the entry and is not shown: the same Kurdish word reads as itself under
    // one sense and as "Paid" under another.
    const struct
    {
        const char *key, *language, *shown;
    } cases[] = {
        {"کۆدەکە دەبێت تەنها ٤ ژمارە بێت.", "ku", "کۆدەکە دەبێت تەنها ٤ ژمارە بێت."},
        {"کۆدەکە دەبێت تەنها ٤ ژمارە بێت.", "tr", "PIN tam olarak 4 haneli olmalıdır."},
        {"دراو [paid entry]", "ku", "دراو"},
        {"دراو [paid entry]", "ar", "مدفوع"},
        {"دراو [paid entry]", "tr", "Ödenen"},
        {"قەرزی ماوە بۆ کاروبار: %1", "en", "Outstanding business debt: %1"},
        {"قەرزی ماوە بۆ کاروبار: %1", "tr", "Kalan işletme borcu: %1"},
        // The vault's banner title stays in Latin letters in Kurdish.
        {"MANAGER DATA FIREWALL", "ku", "MANAGER DATA FIREWALL"},
        {"MANAGER DATA FIREWALL", "en", "MANAGER DATA FIREWALL"},
        {"MANAGER DATA FIREWALL", "tr", "YÖNETİCİ VERİ GÜVENLİK DUVARI"},
        // The hub's section titles, panel title, count line and tile labels stay English in Kurdish.
        {"پوختەی بەڕێوەبەرایەتی [hub]", "ku", "Executive Snapshot"},
        {"پوختەی بەڕێوەبەرایەتی [hub]", "ar", "لمحة تنفيذية"},
        {"ئاستی وەرگرتنی پارەی پڕۆژەکان", "ku", "Project Collection Performance"},
        {"چالاک: %1 • داخراو: %2 • کۆی گشتی: %3", "ku", "Active: %1 • Closed: %2 • Total: %3"},
        {"بەدەستهاتوو [tile]", "ku", "Earned"},
        {"دراو [paid]", "ku", "Paid"},
    };
    for (const auto &c : cases) {
        // Only the state's language is changed and the global catalogue language is left alone, so
        // the lookup has to go by the state it is given.
        state.appLanguage = QString::fromLatin1(c.language);
        EXPECT_EQ(manager_kit::translated(state, QString::fromUtf8(c.key)), QString::fromUtf8(c.shown))
            << c.key << " in " << c.language;
    }
}

// The gate's explaining line wraps to as many lines as it needs and shows each of them whole,
// before the manager PIN is set and after.
TEST_F(ManagerCenter, TheGatesLineShowsEveryLineItWrapsTo)
{
    state.setSecurityPin(QStringLiteral("1111"));
    // Asks each label how tall it must be at its present width for all wrapped lines to fit, and
    // compares that with its real height. A fatal assertion leaves only this lambda, not the test
    // around it.
    const auto whole = [](manager_kit::PinGate *gate, const char *when) {
        for (const char *name : {"gateTitle", "gateLine"}) {
            auto *label = gate->findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << when << " " << name;
        }
    };
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.setAppLanguage(QStringLiteral("en"));
    auto screen = open<ManagerCenterScreen>();
    whole(screen->gate(), "first use");
    type(screen->gate(), QStringLiteral("newManagerPin"), QStringLiteral("4321"));
    type(screen->gate(), QStringLiteral("repeatManagerPin"), QStringLiteral("4321"));
    press(screen->gate(), QStringLiteral("createPinButton"));
    // The gate has just replaced its form; the new labels need a layout pass before their heights
    // mean anything.
    QApplication::processEvents();
    ASSERT_NE(screen->gate()->findChild<QLineEdit *>(QStringLiteral("managerPinField")), nullptr);
    whole(screen->gate(), "locked");
    // The catalogue language is global to the process, so it is put back for whatever runs next.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// The vault is built before it is shown at its width. Inside the content's margins of 16 the
// wallet grid takes four columns from 760 wide and two below; the fund card puts its button
// beside the text from 560, the transfer card from 590.
TEST_F(ManagerCenter, TheVaultsCardsAndGridFollowTheWidthTheyAreShownAt)
{
    state.reload();
    // Counting rows depends on the number of wallets: four tiles fill one row of four columns or
    // two rows of two.
    ASSERT_GE(state.managerWallets.size(), 4);
    // Built directly instead of through the open helper, which would show it at 1100 first. Here
    // the first width it is shown at is the one from the table.
    ManagerFinanceScreen screen(state);
    // Tiles in the same grid row share a top edge, so the number of distinct tops is the number of
    // rows.
    const auto rows = [&screen] {
        QSet<int> tops;
        for (QWidget *tile : screen.findChildren<QWidget *>(QStringLiteral("vaultWallet")))
            tops << tile->geometry().top();
        return int(tops.size());
    };
    // Reads the direction of the card's box layout. Any other kind of layout makes the cast null,
    // which counts as not beside.
    const auto beside = [&screen](const char *name) {
        auto *box = qobject_cast<QBoxLayout *>(screen.findChild<QFrame *>(QString::fromLatin1(name))->layout());
        return box && box->direction() == QBoxLayout::LeftToRight;
    };
    // The widths sit on both sides of each limit once the margins of 32 are taken off: 792 leaves
    // 760 and 791 leaves 759, 622 leaves 590 and 621 leaves 589, 592 leaves 560 and 591 leaves
    // 559. The last row widens again, so the change has to work in both directions.
    const struct {
        int width;
        int rows;
        bool fundBeside, transferBeside;
    } cases[] = {{1200, 1, true, true}, {792, 1, true, true}, {791, 2, true, true}, {622, 2, true, true},
                 {621, 2, true, false}, {592, 2, true, false}, {591, 2, false, false}, {1000, 1, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // Tall enough that no scroll bar takes from the width.
        screen.resize(c.width, 4000);
        screen.show();
        QApplication::processEvents();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(beside("vaultFund"), c.fundBeside);
        EXPECT_EQ(beside("vaultTransferCard"), c.transferBeside);
        // Each measure is the element's own.
        auto *grid = screen.findChild<manager_kit::WidthGrid *>(QStringLiteral("vaultWalletGrid"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->columns(), grid->width() >= 760 ? 4 : 2) << grid->width();
        EXPECT_EQ(beside("vaultFund"), screen.findChild<QFrame *>(QStringLiteral("vaultFund"))->width() >= 560);
    }
}

// The rows the vault writes itself (a loan from the business and its repayment, a move between
// the manager's wallets) are stored in Kurdish with English categories: on an Arabic page their
// titles and categories read in Arabic, the wallets they name too.
TEST_F(ManagerCenter, TheVaultsOwnHistoryReadsInThePagesLanguage)
{
    // The rows are produced by the real loan, repayment and transfer calls, so the test reads
    // exactly what the program stores for them.
    state.setSecurityPin(QStringLiteral("4321"), true);
    db().postWalletTransaction(5000, QStringLiteral("IQD"), 1, {}, QStringLiteral("Opening"), QStringLiteral("income"), businessIqd());
    state.reload();
    db().managerBorrowFromCompany(businessIqd(), managerWallet(0), 1000, QStringLiteral("IQD"), 1, {});
    db().managerRepayToCompany(businessIqd(), managerWallet(0), 400, QStringLiteral("IQD"), 1, {});
    db().transferBetweenManagerWallets(managerWallet(0), managerWallet(1), 250, QStringLiteral("IQD"), 1, {});
    state.reload();
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ar"), QStringLiteral("light"));
    auto page = vault();
    QStringList titles, details;
    for (QWidget *row : page->findChildren<QWidget *>(QStringLiteral("vaultMovement"))) {
        titles << row->findChild<Text *>(QStringLiteral("movementTitle"))->text();
        details << row->findChild<Text *>(QStringLiteral("movementDetail"))->text();
    }
    // One row each for the loan and its repayment, and two for the transfer.
    ASSERT_EQ(titles.size(), 4);
    // The wallets' expected names come from the stored-word lookup. The outgoing half of the
    // transfer names the receiving wallet and the incoming half names the sender.
    const QString fund = ZeltoStoredWords::text(state.managerWallets.at(0).name, QStringLiteral("ar"));
    const QString bank = ZeltoStoredWords::text(state.managerWallets.at(1).name, QStringLiteral("ar"));
    for (const QString &expected : {QStringLiteral("قرض من صندوق الشركة"), QStringLiteral("سداد القرض للشركة"),
                                    QStringLiteral("تحويل إلى ") + bank, QStringLiteral("استلام من ") + fund})
        EXPECT_TRUE(titles.contains(expected)) << expected.toStdString() << "\n" << titles.join('\n').toStdString();
    const QString all = titles.join(QLatin1Char('\n')) + QLatin1Char('\n') + details.join(QLatin1Char('\n'));
    // No Kurdish letter is left, nor the stored English categories.
    static const QRegularExpression kurdish(QStringLiteral("[\\x{0695}\\x{06B5}\\x{06CE}\\x{06D5}\\x{06C6}]"));
    // The pattern lists letters that Kurdish uses and standard Arabic does not. Letters common to
    // both scripts would prove nothing on an Arabic page.
    EXPECT_FALSE(all.contains(kurdish)) << all.toStdString();
    for (const char *category : {"Company loan", "Company repayment", "Internal transfer"})
        EXPECT_FALSE(all.contains(QLatin1String(category))) << category;
    // Returns the language and theme to their usual values after the Arabic page.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The vault's own wallets and the business's built-in wallets are stored under their Kurdish and
// English names: every chooser, balance line and movement row of the vault reads them in the
// page's language.
TEST_F(ManagerCenter, TheWalletChoosersNameBuiltInWalletsInThePagesLanguage)
{
    income(managerWallet(0), 200000);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ar"), QStringLiteral("light"));
    auto page = vault();
    const QString fund = ZeltoStoredWords::text(state.managerWallets.at(0).name, QStringLiteral("ar"));
    const QString bank = ZeltoStoredWords::text(state.managerWallets.at(1).name, QStringLiteral("ar"));
    // If a translation equalled the stored name, the last loop could not tell a translated text
    // from an untranslated one, so the test stops here in that case.
    ASSERT_NE(fund, state.managerWallets.at(0).name);
    ASSERT_NE(bank, state.managerWallets.at(1).name);
    QStringList seen;
    // Collects every entry of a chooser, not just the selected one, into one list that is searched
    // at the end.
    const auto firstItems = [&seen](QDialog *sheet, const char *name) {
        auto *box = sheet->findChild<QComboBox *>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        for (int i = 0; i < box->count(); ++i)
            seen << box->itemText(i);
    };
    onDialog(QStringLiteral("managerMovementSheet"), [&](QDialog *sheet) {
        firstItems(sheet, "movementWallet");
        // The sheets in this test are opened only to read their texts, so they are rejected and
        // write nothing.
        sheet->reject();
    });
    page->_addTransaction();
    onDialog(QStringLiteral("managerTransferSheet"), [&](QDialog *sheet) {
        firstItems(sheet, "transferSource");
        firstItems(sheet, "transferDestination");
        seen << child<QLabel>(sheet, QStringLiteral("transferSourceName"))->text();
        sheet->reject();
    });
    page->_managerWalletTransfer();
    onDialog(QStringLiteral("managerLoanSheet"), [&](QDialog *sheet) {
        firstItems(sheet, "loanManagerWallet");
        firstItems(sheet, "loanCompanyWallet");
        sheet->reject();
    });
    page->_companyTransfer(true);
    // The ledger row from the opening income is added as well, so the page's own text goes through
    // the same checks as the sheets.
    seen << child<QLabel>(page.get(), QStringLiteral("movementDetail"))->text();

    const QString joined = seen.join(QLatin1Char('\n'));
    EXPECT_TRUE(joined.contains(fund)) << joined.toStdString();
    EXPECT_TRUE(joined.contains(bank)) << joined.toStdString();
    // Looks for the stored names anywhere in the collected text, so one untranslated entry is
    // enough to fail. "Cash" stands for the business side, which is offered only in the loan
    // sheet.
    for (const QString &stored : {state.managerWallets.at(0).name, state.managerWallets.at(1).name, QStringLiteral("Cash")})
        EXPECT_FALSE(joined.contains(stored)) << stored.toStdString() << "\n" << joined.toStdString();
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// Both gates stand centred at most 520 (manager centre) or 500 (control centre) wide, narrower in
// a narrow window, and scroll when the window is too short; a centre opened once can still be
// made narrower than its gate was drawn.
TEST_F(ManagerCenter, TheGatesKeepTheirWidthAndScrollInAShortWindow)
{
    state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    auto manager = open<ManagerCenterScreen>();
    auto control = open<ManagerControlCenterScreen>();
    // At 1100 wide the panel stops at its maximum of 520 or 500. At 400 it shrinks to 368, the
    // window less 32. The table keeps plain pointers, so the two screens must outlive the loop.
    const struct {
        QWidget *page;
        manager_kit::PinGate *gate;
        int width, panel;
    } cases[] = {{manager.get(), manager->gate(), 1100, 520}, {manager.get(), manager->gate(), 400, 368},
                 {control.get(), control->gate(), 1100, 500}, {control.get(), control->gate(), 400, 368}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.panel);
        c.page->resize(c.width, 900);
        QApplication::processEvents();
        // Shows that the page really took the requested width. If the gate's earlier, wider layout
        // set a minimum, the page would stay wider than 400.
        EXPECT_EQ(c.page->width(), c.width);
        EXPECT_EQ(c.gate->findChild<QWidget *>(QStringLiteral("pinGatePanel"))->width(), c.panel);
        // At 220 high the panel no longer fits, so the scroll bar must have some range; a maximum
        // of 0 would mean that the lower part cannot be reached.
        c.page->resize(c.width, 220);
        QApplication::processEvents();
        auto *scroll = c.gate->findChild<QScrollArea *>(QStringLiteral("pinGateScroll"));
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    }
}

// The transfer's amount carries the short label of its currency, and the two balances stand
// side by side with a divider while their panel is at least 470 wide, stacked below that, the
// sender's in orange and the receiver's in green. The loan's amount carries its label too.
TEST_F(ManagerCenter, TheTransferAndLoanAmountsNameTheirCurrencyAndTheBalancesStack)
{
    income(managerWallet(0), 200000);
    auto page = vault();
    onDialog(QStringLiteral("managerTransferSheet"), [](QDialog *sheet) {
        // Looks the label up on each call, so it reads the current text after the currency button
        // has been pressed.
        const auto suffix = [sheet] { return child<QLabel>(sheet, QStringLiteral("transferAmountSuffix"))->text(); };
        EXPECT_EQ(suffix(), format::currencyCompactLabel(QStringLiteral("IQD")));
        press(sheet, QStringLiteral("currency_USD"));
        EXPECT_EQ(suffix(), format::currencyCompactLabel(QStringLiteral("USD")));
        EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("transferSourceBalance"))->property("accent").toString(), manager_kit::kOrange.name());
        EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("transferDestinationBalance"))->property("accent").toString(), manager_kit::kGreen.name());
        // Lifts the sheet's own minimum width, which could otherwise keep the balance panel from
        // getting as narrow as 469.
        sheet->setMinimumWidth(0);
        const auto panel = [sheet] { return sheet->findChild<QWidget *>(QStringLiteral("transferBalances")); };
        // The two sides of the limit: at 470 the balances stand in a row with the divider visible,
        // and one pixel less stacks them and hides it.
        for (const int width : {470, 469}) {
            SCOPED_TRACE(width);
            // The limit applies to the panel and not to the sheet, so the sheet is fitted until
            // the panel itself has the wanted width. The panel is passed as a lookup and not as a
            // fixed pointer.
            ASSERT_TRUE(fitElementWidth(sheet, panel, width, 900));
            auto *box = qobject_cast<QBoxLayout *>(panel()->layout());
            EXPECT_EQ(box->direction() == QBoxLayout::LeftToRight, width >= 470);
            EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("transferDivider"))->isVisible(), width >= 470);
        }
        sheet->reject();
    });
    page->_managerWalletTransfer();
    onDialog(QStringLiteral("managerLoanSheet"), [](QDialog *sheet) {
        // The loan sheet's first label is only required to be present. The exact text is checked
        // once a known currency has been chosen.
        const QString first = child<QLabel>(sheet, QStringLiteral("loanAmountSuffix"))->text();
        EXPECT_FALSE(first.isEmpty());
        press(sheet, QStringLiteral("currency_USD"));
        EXPECT_EQ(child<QLabel>(sheet, QStringLiteral("loanAmountSuffix"))->text(), format::currencyCompactLabel(QStringLiteral("USD")));
        sheet->reject();
    });
    page->_companyTransfer(true);
}
