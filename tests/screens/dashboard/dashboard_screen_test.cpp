/*
 * Drives the dashboard against a test database and checks the calculations behind its panels. The
 * Dashboard tests store sales, expenses, purchases or wallet movements, reload the state, open the
 * screen and wait for its snapshot and integrity run before they read labels, click tiles or close
 * the business day. The DashboardFigures tests call the calculations directly with fixed values.
 * Requested pages are collected by number in a list on the fixture, so navigation is checked
 * without opening other screens. Several tests switch the language and put Kurdish back at the
 * end.
 */
#include "screens/reports/report_screen_fixture.h"

#include "screens/dashboard/dashboard_screen.h"
#include "screens/common/starting_currency.h"
#include "screens/dashboard/dashboard_panels.h"

#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "core/registry/app_module_registry.h"
#include "core/theme/zelto_theme.h"
#include "screens/reports/report_ui.h"
#include "support/local_zone.h"
#include "support/screen_checks.h"
#include "platform/motion_preference.h"
#include "widgets/message_bar.h"
#include "widgets/professional_advertisement_ticker.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>

class Dashboard : public ReportScreenFixture
{
protected:
    std::unique_ptr<DashboardScreen> open()
    {
        // The first callback records each requested page number in click order; the second does
        // nothing here.
        auto screen = std::make_unique<DashboardScreen>(state, [this](int page) { opened << page; }, [] {});
        show(*screen);
        waitSnapshot(*screen);
        return screen;
    }
    // The figures and then the load's integrity run.
    static void waitSnapshot(DashboardScreen &screen)
    {
        // This spy is made before the wait for the figures. The integrity run can finish while
        // that wait turns the event loop, and a spy made later would miss the signal and wait its
        // full 5 seconds.
        QSignalSpy checked(&screen, &DashboardScreen::integrityFinished);
        // A load that has already ended sends no further signal, so the wait is entered only while
        // the snapshot is pending.
        if (screen.snapshotState() == DashboardScreen::SnapshotState::pending) {
            QSignalSpy spy(&screen, &DashboardScreen::snapshotFinished);
            ASSERT_TRUE(spy.wait(5000));
        }
        if (screen.integrityPending() && checked.isEmpty())
            ASSERT_TRUE(checked.wait(5000));
    }
    void countEveryCashbox()
    {
        DatabaseService &db = folder.database();
        const QMap<qint64, double> balances = db.getWalletBalances();
        for (const QVariantMap &row : sql::select(db.database(), QStringLiteral(
                 "SELECT id, currency FROM wallets WHERE is_active = 1 AND LOWER(TRIM(kind)) = 'cash'"))) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            // Each active cash wallet is counted at exactly its stored balance, so the count finds
            // no difference. The confirmation text carries the wallet's id, for example "RECONCILE
            // 3" for wallet 3. A dollar wallet is counted at 1310, any other at 1.
            db.reconcileCashbox(QStringLiteral("Sara"), QStringLiteral("RECONCILE %1").arg(id), balances.value(id),
                                row.value(QStringLiteral("currency")).toString() == QLatin1String("USD") ? 1310 : 1, {}, id);
        }
        // The counts went straight to the database; the reload lets an open screen learn of them.
        state.reload();
    }
    QString money(DashboardScreen &screen, double amount) const
    {
        // Expected texts go through the same formatter as the page, with the screen's chosen
        // currency and the state's rates, so the tests compare amounts and not formatting rules.
        return bare(format::localizedSingleMoney(amount, screen.currencyView(), state.usdRate, state.tomanPerUsd));
    }
    // Runs the close flow, answering its dialog with the typed confirmation; gives the message shown.
    QString closeDay(DashboardScreen &screen, const QString &typed, const QString &cash = {})
    {
        // Set before the close flow starts, because the hook answers the dialog while that call is
        // running. The texts are captured by value: the hook stays on the screen after this method
        // has returned, when its parameters are gone.
        screen.onCloseDialogShown = [typed, cash](BusinessDayCloseDialog &dialog) {
            dialog.confirmationField()->setText(typed);
            // An empty cash argument leaves the dialog's own starting value in place.
            if (!cash.isEmpty())
                dialog.cashField()->setText(cash);
            QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        };
        screen._closeBusinessDay();
        // A successful close brings a new snapshot, so the figures must land before the caller
        // reads them. A flow that shows no message bar yields an empty string.
        waitSnapshot(screen);
        MessageBar *bar = MessageBar::current(&screen);
        return bar ? bar->text() : QString();
    }

    QList<int> opened;
};

TEST_F(Dashboard, FiguresEqualTheTotalsAndTheExecutiveSnapshot)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    // Three pieces for 30,000 paid in full, two for 20,000 on credit, and one for 10,000 that is
    // voided. The month's sales are therefore 50,000 and the open debt is 20,000; counting the
    // voided sale would give 60,000.
    sell(3, 30000);
    sell(2, 0, dara);
    const qint64 voided = sell(1, 10000);
    folder.database().adminVoidInvoice(voided, QStringLiteral("Test"), {});
    spend(5000);
    state.reload();
    auto screen = open();
    ASSERT_EQ(screen->snapshotState(), DashboardScreen::SnapshotState::loaded);
    const QVariantMap snapshot = folder.database().getExecutiveAccountingSnapshot();
    const QStringList shown = texts(screen.get());
    for (const char *key : {"month_sales", "cash", "receivables", "inventory"})
        EXPECT_TRUE(shown.contains(money(*screen, snapshot.value(QString::fromLatin1(key)).toDouble()))) << key;
    EXPECT_DOUBLE_EQ(snapshot.value(QStringLiteral("month_sales")).toDouble(), 50000);
    const QMap<QString, double> totals = folder.database().getTotals();
    EXPECT_TRUE(shown.contains(money(*screen, totals.value(QStringLiteral("todayRevenue")))));
    EXPECT_TRUE(shown.contains(money(*screen, totals.value(QStringLiteral("due")))));
    EXPECT_DOUBLE_EQ(totals.value(QStringLiteral("due")), 20000);
    EXPECT_TRUE(shown.contains(money(*screen, totals.value(QStringLiteral("paid")))));
    // Today's wallet flows come from the day's movements the state holds.
    const DashboardScreen::TodayFlows flows = screen->todayFlows();
    SQLite::Database &db = folder.database().database();
    // The sums carry no date condition, so they equal today's flows only while the database holds
    // no movement of another day. Transfers are left out on both sides because they only shift
    // money between wallets.
    const double in = sql::scalar(db, QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM wallet_transactions WHERE amount > 0 "
                                                     "AND currency = 'IQD' AND type <> 'transfer_in'")).toDouble();
    const double out = sql::scalar(db, QStringLiteral("SELECT COALESCE(SUM(-amount), 0) FROM wallet_transactions WHERE amount < 0 "
                                                      "AND currency = 'IQD' AND type <> 'transfer_out'")).toDouble();
    // Guards the comparison below: with no outflow at all, two zeros would agree and prove
    // nothing.
    EXPECT_GT(out, 0);
    EXPECT_DOUBLE_EQ(flows.inflow, in);
    EXPECT_DOUBLE_EQ(flows.outflow, out);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("deckAction_9")), Qt::LeftButton);
    EXPECT_EQ(opened, QList<int>{9});
}

TEST_F(Dashboard, TotalsReadingAndCurrencyChoice)
{
    // Text is read with its commas dropped, so "1,250.5" gives 1250.5. Unreadable text and a null
    // value count as 0, and a number passes through unchanged.
    EXPECT_DOUBLE_EQ(DashboardScreen::_dashboardAmount(QStringLiteral("1,250.5")), 1250.5);
    EXPECT_DOUBLE_EQ(DashboardScreen::_dashboardAmount(QStringLiteral("n/a")), 0);
    EXPECT_DOUBLE_EQ(DashboardScreen::_dashboardAmount(QVariant()), 0);
    EXPECT_DOUBLE_EQ(DashboardScreen::_dashboardAmount(42), 42);
    auto screen = open();
    EXPECT_EQ(screen->currencyView(), QStringLiteral("IQD"));
    // The state has no toman rate, so the switch is refused and the view stays on IQD. The dollar
    // has a rate, and the same call at the end of the test succeeds.
    screen->_changeDashboardCurrency(QStringLiteral("TOMAN"));
    EXPECT_EQ(screen->currencyView(), QStringLiteral("IQD"));
    EXPECT_EQ(MessageBar::lastText(screen.get()), QStringLiteral("سەرەتا نرخی TOMAN لە بەشی نرخی دراو تۆمار بکە."));
    // A currency without a rate is named itself: the lira's rate is asked for, not the toman's.
    screen->_changeDashboardCurrency(QStringLiteral("TRY"));
    EXPECT_EQ(screen->currencyView(), QStringLiteral("IQD"));
    EXPECT_EQ(MessageBar::lastText(screen.get()), QStringLiteral("سەرەتا نرخی TRY لە بەشی نرخی دراو تۆمار بکە."));
    // The message is worded in the language set at the moment of the call, so the language is
    // changed just around this check.
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    EXPECT_EQ(starting_currency::missingRateMessage(QStringLiteral("TRY")),
              QStringLiteral("Önce döviz kurları bölümünde TRY kurunu kaydedin."));
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    screen->_changeDashboardCurrency(QStringLiteral("USD"));
    EXPECT_EQ(screen->currencyView(), QStringLiteral("USD"));
}

TEST_F(Dashboard, BusinessDayCloseStoresItsRowOnceAndRefusesTheSecond)
{
    auto screen = open();
    // A cashbox not yet counted keeps the close button off.
    auto *button = screen->findChild<QToolButton *>(QStringLiteral("closeDayButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());

    countEveryCashbox();
    // The reload in countEveryCashbox starts another load on the open screen. The button is looked
    // up again afterwards because a refreshed page may have replaced the widget found earlier.
    waitSnapshot(*screen);
    button = screen->findChild<QToolButton *>(QStringLiteral("closeDayButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());

    // Any other text closes the dialog without a word and writes nothing.
    for (const char *typed : {"CLOSE DAY 2026-03-04", "", "CLOSE DAY"})
        EXPECT_EQ(closeDay(*screen, QString::fromLatin1(typed)), QString()) << typed;
    SQLite::Database &db = folder.database().database();
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM daily_financial_closes")).toInt(), 0);

    // Lower case with blanks confirms.
    EXPECT_EQ(closeDay(*screen, QStringLiteral("  close day 2026-03-05 ")), QStringLiteral("ڕۆژەکە پشکنرا و بە سەرکەوتوویی داخرا."));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM daily_financial_closes WHERE business_date = '2026-03-05' "
                                             "AND status = 'closed'"))
                  .toInt(),
              1);
    EXPECT_EQ(screen->snapshot().value(QStringLiteral("last_daily_close_date")).toString(), QStringLiteral("2026-03-05"));
    // The stored status reads in the page's language.
    EXPECT_EQ(bare(labelText(screen.get(), "lastClose")), QStringLiteral("2026-03-05 • داخراو"));

    // The right text on a day already closed is answered with a message, unlike a wrong text,
    // which ends in silence. The row count stays at 1.
    EXPECT_EQ(closeDay(*screen, QStringLiteral("CLOSE DAY 2026-03-05")), QStringLiteral("ئەم ڕۆژی کارە پێشتر داخراوە"));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM daily_financial_closes")).toInt(), 1);
}

// Today's wallet figures are those of the movements the state holds (the newest 500), on the local
// day they were made; transfers are left out, exchanges count on the page and not on the wallet card.
TEST_F(Dashboard, TodaysWalletFlowsAreTheHeldMovementsOfTheLocalDay)
{
    // Dates ending in Z are UTC and move three hours forward here; dates without it are local
    // time. So 21:30Z on the 4th belongs to the 5th, while a plain 23:59 on the 4th stays on the
    // 4th.
    const LocalZone baghdad("Asia/Baghdad"); // UTC+3 all year
    SQLite::Database &db = folder.database().database();
    // Inserts the row directly, so that its type and date text are exactly those given and no
    // service method puts its own in their place.
    const auto move = [&](const char *type, double amount, const char *date) {
        sql::exec(db, QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, title, currency, exchange_rate) "
                                     "VALUES (?, ?, ?, ?, 'Move', 'IQD', 1)"),
                  {cashbox, QString::fromLatin1(type), amount, QString::fromLatin1(date)});
    };
    sql::transaction(db, [&] {
        move("income", 1000, "2026-03-04T21:30:00.000Z");        // today 00:30
        move("income", 2000, "2026-03-04T23:59:00.000");         // yesterday 23:59
        move("expense", -700, "2026-03-05T00:00:00.000");        // today 00:00
        move("transfer_in", 5000, "2026-03-05T07:00:00.000Z");
        move("transfer_out", -6000, "2026-03-05T07:00:00.000Z");
        move("fx_in", 3000, "2026-03-05T07:10:00.000Z");
        move("fx_out", -400, "2026-03-05T07:10:00.000Z");
        move("income", 9000, "2026-03-05T21:30:00.000Z");        // tomorrow 00:30
    });
    state.reload();
    auto screen = open();
    const DashboardScreen::TodayFlows flows = screen->todayFlows();
    // The income at 00:30 and the exchange of 3,000 make 4,000 in; the expense of 700 and the
    // exchange of 400 make 1,100 out. The wallet card checked below shows only 1,000 and 700.
    EXPECT_DOUBLE_EQ(flows.inflow, 1000 + 3000);
    EXPECT_DOUBLE_EQ(flows.outflow, 700 + 400);
    // The wallet card leaves the exchanges out too.
    const auto walletTile = [&](const char *tile) {
        auto *frame = screen->findChild<QWidget *>(QString::fromLatin1(tile));
        // A missing tile yields a text that no amount can equal, so the comparison fails with a
        // readable message instead of a null access.
        return frame ? bare(labelText(frame, "miniValue")) : QStringLiteral("<missing>");
    };
    const auto iqd = [](double amount) {
        return GlobalMoneyRuntime::format(amount, QStringLiteral("IQD")) + QLatin1Char(' ')
               + format::currencyCompactLabel(QStringLiteral("IQD"), QStringLiteral("ku"));
    };
    EXPECT_EQ(walletTile("walletInflow"), iqd(1000));
    EXPECT_EQ(walletTile("walletOutflow"), iqd(700));
}

// The wallet card's day in one currency: native amounts, exact currency, own movements only.
TEST(DashboardFigures, TheWalletCardCountsTheDaysOwnMovementsInTheirCurrency)
{
    const QDate today(2026, 3, 5);
    const auto movement = [](const char *type, double amount, const char *currency, double rate, QDateTime date) {
        WalletTransaction t;
        t.type = QString::fromLatin1(type);
        t.amount = amount;
        t.currency = QString::fromLatin1(currency);
        t.exchangeRate = rate;
        t.date = date;
        return t;
    };
    const QDateTime noon(today, QTime(12, 0));
    // For dollars today, 131000 / 1310 = 100 plus the 10 at midnight gives 110 in. The expense has
    // rate 0, which is not divided by, so it counts as 50 out and the net is 60. Midnight belongs
    // to the day that begins.
    const QList<WalletTransaction> held{
        movement("income", 131000, "USD", 1310, noon),                                    // 100 dollars
        movement("expense", -50, "USD", 0, noon),                                         // rate 0: as stored
        movement("income", 7000, "USD", 1, QDateTime(today.addDays(-1), QTime(23, 59))), // yesterday
        movement("income", 10, "USD", 1, QDateTime(today, QTime(0, 0))),                 // today 00:00
        movement("transfer_in", 99000, "USD", 1, noon),
        movement("fx_out", -88000, "USD", 1, noon),
        movement("income", 5000, "usd", 1, noon), // another text: not this currency
        movement("expense", -1000, "IQD", 1, noon),
    };
    WalletAccount dollars;
    dollars.id = 7;
    dollars.currency = QStringLiteral("USD");
    // The currency is left at its default, which the IQD row of the cases relies on.
    WalletAccount dinars;
    dinars.id = 8;
    const QList<WalletAccount> wallets{dollars, dinars};
    // Balances are in each wallet's own currency, the second map in base money: 250 dollars at
    // 1310 are 327,500.
    const QMap<qint64, double> balances{{7, 250}, {8, 40000}};
    const QMap<qint64, double> base{{7, 327500}, {8, 40000}};

    const struct
    {
        const char *currency;
        double available, inflow, outflow, net, baseTotal;
    } cases[] = {
        {"USD", 250, 110, 50, 60, 327500},
        {"IQD", 40000, 0, 1000, -1000, 40000},
        {"TRY", 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const QString currency = QString::fromLatin1(c.currency);
        const dashboard_figures::WalletSummary summary = dashboard_figures::walletSummary(
            wallets, balances, base, dashboard_figures::movementsOfDay(held, currency, today), currency);
        EXPECT_DOUBLE_EQ(summary.available, c.available) << c.currency;
        EXPECT_DOUBLE_EQ(summary.inflow, c.inflow) << c.currency;
        EXPECT_DOUBLE_EQ(summary.outflow, c.outflow) << c.currency;
        EXPECT_DOUBLE_EQ(summary.net, c.net) << c.currency;
        EXPECT_DOUBLE_EQ(summary.baseTotal, c.baseTotal) << c.currency;
        EXPECT_EQ(summary.walletCount, 2) << c.currency;
    }
}

// A page's language switch changes no money it shows while the new language offers the currency.
TEST_F(Dashboard, ALanguageSwitchKeepsTheCurrencyTheLanguageOffers)
{
    auto screen = open();
    ASSERT_EQ(screen->currencyView(), QStringLiteral("IQD"));
    const struct
    {
        const char *language;
        const char *view;
        const char *wallet;
    } steps[] = {
        {"en", "IQD", "IQD"},
        {"ar", "IQD", "IQD"},
        {"ku", "IQD", "IQD"},
    };
    // One screen goes through all the steps, so a currency that was lost at one switch would still
    // be wrong at the next. The page's view and the wallet card's currency are separate values and
    // are both checked.
    for (const auto &step : steps) {
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(step.language), QStringLiteral("light"));
        QApplication::processEvents();
        EXPECT_EQ(screen->currencyView(), QString::fromLatin1(step.view)) << step.language;
        EXPECT_EQ(screen->walletCurrency(), QString::fromLatin1(step.wallet)) << step.language;
    }
    // A currency picked in one language stays in the next.
    screen->_changeDashboardCurrency(QStringLiteral("USD"));
    screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QStringLiteral("light"));
    QApplication::processEvents();
    EXPECT_EQ(screen->currencyView(), QStringLiteral("USD"));
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

TEST_F(Dashboard, ADayOfMoreMovementsThanTheStateHoldsCountsTheHeldOnes)
{
    SQLite::Database &db = folder.database().database();
    // One transaction spares a commit for each of the 510 rows, which are 10 more than the state
    // holds.
    sql::transaction(db, [&] {
        for (int i = 0; i < 510; ++i)
            sql::exec(db, QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, title, currency, exchange_rate) "
                                         "VALUES (?, 'income', 100, '2026-03-05T09:00:00.000', 'Sale', 'IQD', 1)"),
                      {cashbox});
    });
    state.reload();
    ASSERT_EQ(state.walletTransactions.size(), 500);
    auto screen = open();
    // The sum follows the held rows: 500 × 100 = 50,000, not the 51,000 that the table would give.
    EXPECT_DOUBLE_EQ(screen->todayFlows().inflow, 500 * 100);
}

TEST_F(Dashboard, CancelledCloseWritesNothingAndBadCashIsRefused)
{
    countEveryCashbox();
    auto screen = open();
    // Replaces the answering hook of closeDay with one that cancels. Cancelling must leave no
    // message bar behind.
    screen->onCloseDialogShown = [](BusinessDayCloseDialog &dialog) { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); };
    screen->_closeBusinessDay();
    EXPECT_EQ(MessageBar::current(screen.get()), nullptr);
    // The confirmation is right this time, so the refusal comes from the cash text, which is no
    // number. It is told in a message and, like cancelling, stores no row.
    EXPECT_EQ(closeDay(*screen, QStringLiteral("CLOSE DAY 2026-03-05"), QStringLiteral("lots")),
              QStringLiteral("پارەی ڕاگەیەندراو دەبێت سفر یان زیاتر بێت"));
    EXPECT_EQ(sql::scalar(folder.database().database(), QStringLiteral("SELECT COUNT(*) FROM daily_financial_closes")).toInt(), 0);
}

// The page on screen follows a switch of language and theme with readable figures, an expense
// and a part-paid credit sale among them.
TEST_F(Dashboard, ThePageOnScreenReadsAfterEverySwitch)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    sell(3, 30000);
    sell(2, 5000, dara);
    spend(4000);
    // The same screen lives through all four switches, so leftovers of the previous language or
    // theme would be caught. A page built anew for each combination would not show them.
    auto screen = open();
    screenChecks::Options options;
    options.allowedWords = {QStringLiteral("Dara")};
    for (const char *language : {"ku", "en"}) {
        for (const char *mode : {"light", "dark"}) {
            screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QString::fromLatin1(mode));
            QApplication::processEvents();
            screenChecks::expectReadable(screen.get(),
                                         QStringLiteral("dashboard_%1_%2").arg(QLatin1String(language), QLatin1String(mode)),
                                         options);
        }
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

TEST(DashboardFigures, MarginAndAttentionFollowTheirBounds)
{
    struct Case
    {
        double net, revenue, margin;
    };
    // The margin is a percentage held between 0 and 100. No revenue gives 0 without dividing, a
    // loss of 1 on 100 gives 0, 150 on 100 is cut to 100, and 25 on 100 is 25.
    for (const Case &c : {Case{0, 0, 0}, Case{-1, 100, 0}, Case{150, 100, 100}, Case{25, 100, 25}})
        EXPECT_DOUBLE_EQ(dashboard_figures::margin(c.net, c.revenue), c.margin) << c.net << " / " << c.revenue;
    // An amount up to 0.01 still counts as settled, while 0.02 does not. A first argument above
    // zero is enough on its own, even with nothing owed.
    EXPECT_FALSE(dashboard_figures::needsAttention(0, 0.01));
    EXPECT_TRUE(dashboard_figures::needsAttention(0, 0.02));
    EXPECT_TRUE(dashboard_figures::needsAttention(1, 0));
}

TEST_F(Dashboard, HeroBriefStripAndAttentionShowTodaysFiguresAndLeaveVoidedInvoicesOut)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    // The first sale is paid in full and the second leaves 20,000 open. That open amount is what
    // turns the live status to its attention text and appears in the brief, the strip and the
    // attention panel.
    sell(3, 30000);
    sell(2, 0, dara);
    const qint64 voided = sell(1, 10000);
    folder.database().adminVoidInvoice(voided, QStringLiteral("Test"), {});
    state.reload();
    auto screen = open();
    const QMap<QString, double> totals = folder.database().getTotals();
    const auto shown = [&](const char *name) {
        auto *label = screen->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    };
    EXPECT_TRUE(shown("heroTodaySales").contains(money(*screen, totals.value(QStringLiteral("todayRevenue")))));
    EXPECT_TRUE(shown("briefSummary").contains(money(*screen, totals.value(QStringLiteral("due")))));
    EXPECT_EQ(shown("liveStatusText"), QStringLiteral("چاودێری پێویستە"));
    EXPECT_TRUE(shown("liveStatusDue").contains(money(*screen, totals.value(QStringLiteral("due")))));
    EXPECT_TRUE(shown("attentionDue").contains(money(*screen, totals.value(QStringLiteral("due")))));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("dashboardTicker")), nullptr);
    // Two live invoices listed; the voided one, although newest, is not.
    QStringList listed;
    for (QLabel *label : screen->findChild<QWidget *>(QStringLiteral("recentInvoices"))->findChildren<QLabel *>())
        listed << label->text();
    // sell() gives back only the id, so the invoice number is read from its row. The temporary
    // string behind c_str() lives until the end of this statement, by which time the QString has
    // its own copy.
    const QString voidedNo = folder.database().database()
                                 .execAndGet("SELECT invoice_no FROM invoices WHERE id = " + std::to_string(voided))
                                 .getString()
                                 .c_str();
    EXPECT_FALSE(listed.contains(voidedNo));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("heroNewPurchase")), Qt::LeftButton);
    QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("heroRateStrip")), Qt::LeftButton);
    // The page numbers arrive in click order: the new purchase opens 2 and the rate strip opens 6.
    EXPECT_EQ(opened, (QList<int>{2, 6}));
}

// The desktop's "animations off" holds the banner still from the start, and a change of it
// reaches the banner on the page.
TEST_F(Dashboard, TheDesktopsReducedMotionHoldsTheBannerStill)
{
    // Removes the test's answer on every way out, including an ASSERT that returns early. It is
    // declared before the screen and so is destroyed after it, which keeps the answer in force for
    // the screen's whole life.
    struct DesktopAnswer
    {
        ~DesktopAnswer() { MotionPreference::setForTesting(std::nullopt); }
    } restore;
    // Set before the screen is built, since the banner has to start still and not merely stop
    // later.
    MotionPreference::setForTesting(true);
    auto screen = open();
    auto *ticker = screen->findChild<ProfessionalAdvertisementTicker *>(QStringLiteral("dashboardTicker"));
    ASSERT_TRUE(ticker);
    EXPECT_TRUE(ticker->showsStillText());
    EXPECT_FALSE(ticker->isAnimating());
    const double at = ticker->progress();
    // Long enough for a running banner to move, so an unchanged progress shows that it really
    // stands.
    QTest::qWait(150);
    EXPECT_DOUBLE_EQ(ticker->progress(), at) << "the strip does not move";

    // The page is not reopened: the ticker found above must react to the change itself, in both
    // directions.
    MotionPreference::setForTesting(false);
    EXPECT_FALSE(ticker->showsStillText());
    EXPECT_TRUE(ticker->isAnimating());
    MotionPreference::setForTesting(true);
    EXPECT_TRUE(ticker->showsStillText());
    EXPECT_FALSE(ticker->isAnimating());
}

TEST(DashboardFigures, PanelRatiosBarsAndWeekdays)
{
    // A rate over nothing is 0 instead of a division by zero, and collecting 150 of 100 is capped
    // at 1.
    EXPECT_DOUBLE_EQ(dashboard_figures::collectionRate(50, 0), 0);
    EXPECT_DOUBLE_EQ(dashboard_figures::collectionRate(150, 100), 1);
    EXPECT_DOUBLE_EQ(dashboard_figures::collectionRate(25, 100), 0.25);
    EXPECT_DOUBLE_EQ(dashboard_figures::walletRatio(0, 0), 0);
    // The share of the inflow that is left: (100 - 25) / 100 = 0.75. Spending more than came in
    // gives 0, not a negative ratio.
    EXPECT_DOUBLE_EQ(dashboard_figures::walletRatio(100, 25), 0.75);
    EXPECT_DOUBLE_EQ(dashboard_figures::walletRatio(100, 125), 0);
    EXPECT_TRUE(dashboard_figures::walletsHealthy(0, 0, 0));
    // More going out than coming in is unhealthy even with 500 in the last argument, and a
    // negative last argument is unhealthy even when nothing went out.
    EXPECT_FALSE(dashboard_figures::walletsHealthy(100, 125, 500));
    EXPECT_FALSE(dashboard_figures::walletsHealthy(100, 0, -1));

    const struct {
        QList<double> values;
        QList<double> heights;
    } bars[] = {
        {QList<double>(7, 0.0), QList<double>(7, 0.04)},
        {{10, 0, -5, 20, 40, 1, 40}, {0.25, 0.04, 0.04, 0.5, 1, 0.04, 1}},
        {{1, 2, 3, 4, 5, 6}, QList<double>(7, 0.04)},
    };
    for (const auto &row : bars) {
        const QList<double> heights = dashboard_figures::barHeights(row.values);
        // Must hold before the loop below indexes seven entries.
        ASSERT_EQ(heights.size(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_DOUBLE_EQ(heights[i], row.heights[i]) << i;
    }
    // A Wednesday: the last bar is labelled "چ", the first (six days before, Thursday) "پ".
    const QDate wednesday(2025, 3, 12);
    EXPECT_EQ(dashboard_figures::weekdayInitial(wednesday), QStringLiteral("چ"));
    EXPECT_EQ(dashboard_figures::weekdayInitial(wednesday.addDays(-6)), QStringLiteral("پ"));
    EXPECT_EQ(dashboard_figures::weekdayInitial(QDate(2025, 3, 15)), QStringLiteral("ش"));
    EXPECT_EQ(dashboard_figures::weekdayInitial(QDate(2025, 3, 14)), QStringLiteral("ه"));
    // The initials are the Kurdish ones on every page.
    for (const char *language : {"en", "tr", "ar"}) {
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        EXPECT_EQ(dashboard_figures::weekdayInitial(wednesday), QStringLiteral("چ")) << language;
        EXPECT_EQ(dashboard_figures::weekdayInitial(QDate(2025, 3, 16)), QStringLiteral("ی")) << language;
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));

    InvoiceRecord invoice;
    // A remainder of 0.01 still counts as paid, while 0.02 leaves the invoice open.
    invoice.total = 100.01;
    invoice.paid = 100;
    EXPECT_TRUE(dashboard_figures::invoicePaid(invoice));
    invoice.total = 100.02;
    EXPECT_FALSE(dashboard_figures::invoicePaid(invoice));
    // The stored total is base money: 131000 / 1310 = 100 in the invoice's own currency. With a
    // rate of 0 the total is given back undivided.
    invoice.total = 131000;
    invoice.exchangeRate = 1310;
    EXPECT_DOUBLE_EQ(dashboard_figures::invoiceNativeTotal(invoice), 100);
    invoice.exchangeRate = 0;
    EXPECT_DOUBLE_EQ(dashboard_figures::invoiceNativeTotal(invoice), 131000);
}

TEST(DashboardFigures, BellBadgeAndHeaderCaption)
{
    // Zero and negative counts give no text, 99 is the last number shown as itself, and from 100
    // on the badge reads "99+".
    const std::pair<int, const char *> badges[] = {{0, ""}, {-3, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {2500, "99+"}};
    for (const auto &[count, text] : badges)
        EXPECT_EQ(dashboard_figures::badgeText(count), QString::fromLatin1(text)) << count;
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    EXPECT_EQ(dashboard_figures::headerCaption(QDate(2026, 3, 7)), QStringLiteral("07/03/2026  •  داشبۆردی بەڕێوەبردن"));
}

// The header: the date caption, the bell without a badge while nothing waits, the private pill;
// the brief's ring holds the margin; the strip leaves its invoice count out when narrow; the cash
// flow's rate row reads "Collection Rate".
TEST_F(Dashboard, HeaderRingStripAndCollectionRow)
{
    // The fixture's clock stands on 5 March 2026.
    state.setAppLanguage(QStringLiteral("en"));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    auto screen = open();
    screen->resize(1200, 900);
    QApplication::processEvents();
    // Looks the label up at each use, so the checks after the later reload do not hold a pointer
    // to a widget that the page may have replaced.
    const auto label = [&](const char *name) { return screen->findChild<QLabel *>(QString::fromLatin1(name)); };
    ASSERT_NE(label("dashboardDateCaption"), nullptr);
    EXPECT_TRUE(bare(label("dashboardDateCaption")->text()).startsWith(QStringLiteral("05/03/2026  •  ")));
    if (state.notificationBadgeCount() == 0)
        EXPECT_FALSE(label("dashboardNotificationBadge")->isVisible());
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("dashboardPrivatePill")), nullptr);
    auto *ring = screen->findChild<RingGauge *>(QStringLiteral("briefMargin"));
    ASSERT_NE(ring, nullptr);
    // Nothing has been sold in this test, so both the margin and the collection rate stand at
    // zero. The ring must show "0%" and not stay blank.
    EXPECT_DOUBLE_EQ(ring->ratio(), 0);
    EXPECT_EQ(ring->text(), QStringLiteral("0%"));
    EXPECT_TRUE(label("liveStatusInvoices")->isVisible());
    QStringList texts;
    for (QLabel *shown : screen->findChild<QWidget *>(QStringLiteral("cashFlow"))->findChildren<QLabel *>())
        texts << shown->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Collection Rate")));
    EXPECT_EQ(bare(label("collectionRate")->text()), QStringLiteral("0.0%"));
    // The invoice count was visible at 1200 wide. The page is reloaded at the new width and must
    // then leave the count out.
    screen->resize(360, 900);
    QApplication::processEvents();
    state.reload();
    waitSnapshot(*screen);
    QApplication::processEvents();
    EXPECT_FALSE(label("liveStatusInvoices")->isVisible());
}

// The month's profit after a February at nothing: a profit reads as a rise in green, a loss as a
// fall in red with the loss itself in red; the growth keeps its sign before its digits on the
// right-to-left page. The month's tiles name their days, today's tiles their day.
TEST_F(Dashboard, TheMonthsProfitTileTellsARiseFromAFallAndEachFigureNamesItsDays)
{
    // U+2066 and U+2069 open and close a left-to-right isolate. Inside it the sign stays before
    // the digits even though the page runs from right to left.
    const QString lri(QChar(0x2066));
    const QString pdi(QChar(0x2069));
    const struct {
        const char *name;
        double spent;
        QString growth;
        QColor tone;
    } cases[] = {
        {"a profit", 0, lri + QStringLiteral("+100.0%") + pdi, ZeltoColors::green},
        {"a loss", 20000, lri + QStringLiteral("-100.0%") + pdi, ZeltoColors::error},
    };
    // The cases share one database and their order matters. The first sees the profit of 12,000;
    // the second adds rent of 20,000, which stays stored and turns the month into a loss of 8,000.
    sell(3, 30000); // 30,000 of tea that cost 18,000, paid into the cashbox
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.spent > 0) {
            ExpenseInput rent;
            rent.title = QStringLiteral("Rent");
            rent.amount = c.spent;
            rent.walletId = cashbox;
            folder.database().addExpense(rent);
            state.reload();
        }
        auto screen = open();
        QWidget *tile = screen->findChild<QWidget *>(QStringLiteral("pulse_month_net_profit"));
        ASSERT_NE(tile, nullptr);
        auto *growth = tile->findChild<QLabel *>(QStringLiteral("tileGrowth"));
        ASSERT_NE(growth, nullptr);
        // There is no February figure to divide by, so the growth is set by direction alone: a
        // full 100% up for a profit and a full 100% down for a loss.
        EXPECT_EQ(growth->text(), c.growth);
        // The colour is checked through the style sheet text, after report_ui::ink has turned the
        // tone into the shade used for writing.
        const QString ink = report_ui::ink(c.tone).name();
        EXPECT_TRUE(growth->styleSheet().contains(ink)) << growth->styleSheet().toStdString();
        const QString valueInk = report_ui::ink(c.spent > 0 ? ZeltoColors::error : ZeltoColors::green).name();
        EXPECT_TRUE(tile->findChild<QLabel *>(QStringLiteral("tileValue"))->styleSheet().contains(valueInk));
        // Sales rose from nothing either way.
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("pulse_month_sales"))->findChild<QLabel *>(QStringLiteral("tileGrowth"))->text(),
                  lri + QStringLiteral("+100.0%") + pdi);
    }

    auto screen = open();
    const auto shown = [&](QWidget *root, const char *name) {
        auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? bare(label->text()) : QStringLiteral("<missing>");
    };
    // The month's window runs from its first day to the fixture's today, not to the end of March.
    const QString month = shown(screen.get(), "pulseWindow");
    EXPECT_TRUE(month.contains(QStringLiteral("01/03/2026")) && month.contains(QStringLiteral("05/03/2026"))) << month.toStdString();
    for (const char *tile : {"deckTodayNet", "kpiTodayNet"}) {
        QWidget *found = screen->findChild<QWidget *>(QString::fromLatin1(tile));
        ASSERT_NE(found, nullptr) << tile;
        QStringList texts;
        for (QLabel *label : found->findChildren<QLabel *>())
            texts << bare(label->text());
        EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("05/03/2026"))) << tile;
        // A figure for today must not carry the month's first day, which would make it read as the
        // whole month's.
        EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("01/03/2026"))) << tile;
    }
}

TEST_F(Dashboard, PanelsShowTheDayAndTheLatestInvoicesInTheirOwnCurrency)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    sell(3, 30000);
    sell(2, 0, dara);
    state.reload();
    state.setAppLanguage(QStringLiteral("en"));
    auto screen = open();
    screen->resize(1200, 900);
    QApplication::processEvents();
    // salesBars is looked up on its own although it is a chart, so a sales panel without its bars
    // fails here.
    for (const char *panel : {"todayOverview", "salesAnalytics", "cashFlow", "businessHealth", "recentInvoices", "salesBars"})
        EXPECT_NE(screen->findChild<QWidget *>(QString::fromLatin1(panel)), nullptr) << panel;
    QStringList tags;
    for (QLabel *tag : screen->findChildren<QLabel *>(QStringLiteral("recentInvoiceTag")))
        tags << tag->text();
    // Newest first: the credit sale is open, the cash sale paid.
    EXPECT_EQ(tags, (QStringList{QStringLiteral("DUE"), QStringLiteral("PAID")}));
    for (QLabel *total : screen->findChildren<QLabel *>(QStringLiteral("recentInvoiceTotal")))
        EXPECT_TRUE(ReportScreenFixture::bare(total->text()).endsWith(QStringLiteral(" IQD"))) << total->text().toStdString();
    opened.clear();
    QWidget *overview = screen->findChild<QWidget *>(QStringLiteral("todayOverview"));
    // The panel itself takes the click, not a button inside it, and opens page 13. The stock
    // button and the link to all invoices follow with 3 and 5.
    QTest::mouseClick(overview, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("healthStockButton")), Qt::LeftButton);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("recentInvoicesAll")), Qt::LeftButton);
    EXPECT_EQ(opened, (QList<int>{13, 3, 5}));
    // The whole page, not only what the window shows.
    for (const char *language : {"ku", "en"})
        for (const char *mode : {"light", "dark"}) {
            state.setAppLanguage(QString::fromLatin1(language));
            applyInterfaceLanguage(QString::fromLatin1(language), QString::fromLatin1(mode));
            state.setAppThemeMode(QString::fromLatin1(mode));
            QApplication::processEvents();
            // Looked up after every switch, because the page may have been rebuilt by it.
            QWidget *page = screen->findChild<QWidget *>(QStringLiteral("dashboardPage"));
            ASSERT_NE(page, nullptr);
            screenshot(page, QStringLiteral("dashboard_page_%1_%2").arg(QString::fromLatin1(language), QString::fromLatin1(mode)));
        }
}

TEST(DashboardFigures, QuickActionColumnsFollowTheWidth)
{
    // The widths sit on both sides of the steps: 599 and 600, 759 and 760, 1199 and 1200, 1449 and
    // 1450. Each step belongs to the wider layout, so exactly 600 already has five columns.
    for (const auto &[width, columns] : {std::pair{599, 4}, {600, 5}, {759, 5}, {760, 6}, {980, 7}, {1199, 7}, {1200, 8}, {1449, 8}, {1450, 9}})
        EXPECT_EQ(dashboard_panels::quickActionColumns(width), columns) << width;
}

TEST_F(Dashboard, QuickActionsAndStateCardsOpenTheirPages)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    sell(3, 30000);
    sell(2, 0, dara);
    const qint64 voided = sell(1, 10000);
    folder.database().adminVoidInvoice(voided, QStringLiteral("Test"), {});
    state.reload();
    state.setAppLanguage(QStringLiteral("en"));
    auto screen = open();
    // English shows the command code under each tile; Kurdish none.
    QStringList codes;
    for (QLabel *code : screen->findChild<QWidget *>(QStringLiteral("quickActions"))->findChildren<QLabel *>(QStringLiteral("quickCommand")))
        codes << code->text();
    EXPECT_TRUE(codes.contains(QStringLiteral("POS")));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("quickActionCount"))->text().contains(
                  QString::number(AppModuleRegistry::quickStartModules().size())),
              true);
    // The sold-sales card counts the live invoices only; the manager amount stays hidden while locked.
    QStringList sold;
    for (QLabel *value : screen->findChild<QWidget *>(QStringLiteral("soldSalesCard"))->findChildren<QLabel *>(QStringLiteral("metricValue")))
        sold << bare(value->text());
    // Must hold before the entries are indexed below.
    ASSERT_EQ(sold.size(), 3);
    EXPECT_EQ(sold[0], QStringLiteral("2"));
    // What the live invoices leave open: 50,000 sold less 30,000 paid is 20,000. The voided 10,000
    // is in neither part.
    EXPECT_EQ(sold[2], money(*screen, 30000 + 20000 - 30000));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("managerCardAmount")), nullptr);
    opened.clear();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("quick_1")), Qt::LeftButton);
    for (const char *card : {"supplierInvoicesCard", "supplierDebtCard", "supplierReturnCard", "warrantyCard", "walletSummaryCard",
                             "managerCard", "soldSalesCard"})
        QTest::mouseClick(screen->findChild<QWidget *>(QString::fromLatin1(card)), Qt::LeftButton, {}, QPoint(4, 4));
    // One number for each click, in order: the quick tile opens 1, and the seven cards open the
    // pages that follow in the order they are listed above.
    EXPECT_EQ(opened, (QList<int>{1, 19, 23, 24, 14, 13, 21, 17}));
    // The open screen is kept. After the unlock and a reload it must show the amount that was
    // missing a moment ago.
    state.managerCenterUnlocked = true;
    state.reload();
    QApplication::processEvents();
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("managerCardAmount")), nullptr);
}

TEST_F(Dashboard, CaptionsCountsAndTheCurrencyPairReadAsWordsOfTheLanguage)
{
    sell(2, 0, customer(QStringLiteral("Dara"))); // one open receivable document
    const auto texts = [](QWidget *root, const QString &name) {
        QStringList shown;
        QWidget *panel = root->findChild<QWidget *>(name);
        if (!panel)
            return shown;
        for (QLabel *label : panel->findChildren<QLabel *>())
            shown << bare(label->text());
        return shown;
    };
    const auto contains = [](const QStringList &shown, const QString &piece) {
        return std::any_of(shown.begin(), shown.end(), [&](const QString &text) { return text.contains(piece); });
    };

    screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QStringLiteral("light"));
    {
        auto screen = open();
        // One open document takes the singular and none takes the plural, so both forms are
        // covered by a single sale.
        EXPECT_TRUE(contains(texts(screen.get(), QStringLiteral("receivableAging")), QStringLiteral("1 document • overdue")));
        EXPECT_TRUE(contains(texts(screen.get(), QStringLiteral("payableAging")), QStringLiteral("0 documents • overdue")));
    }
    // Turkish captions are words of their own, not the count word ("3 fatura") of the same Kurdish text.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("tr"), QStringLiteral("light"));
    {
        auto screen = open();
        EXPECT_TRUE(bare(screen->findChild<QPushButton *>(QStringLiteral("deckAction_5"))->text()).startsWith(QStringLiteral("Faturalar")));
        EXPECT_EQ(bare(screen->findChild<QPushButton *>(QStringLiteral("deckAction_13"))->text()), QStringLiteral("Kasalar"));
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

TEST_F(Dashboard, ReadableInEveryLanguageAndTheme)
{
    // A name typed in Latin letters, allowed in the right-to-left languages as typed data.
    const Customer dara = customer(QStringLiteral("Dara"));
    sell(3, 30000);
    sell(2, 0, dara);
    screenChecks::Options options;
    // The height is far beyond a real window, so that the long page can be laid out and checked as
    // a whole, not just its upper part.
    options.size = QSize(1366, 4600);
    options.allowedWords = {QStringLiteral("Dara")};
    screenChecks::expectReadableEverywhere(state, QStringLiteral("dashboard_checked"), [&] {
        auto screen = std::make_unique<DashboardScreen>(state, [](int) {}, [] {});
        screen->resize(options.size);
        screen->show();
        // The builder waits for the snapshot before it hands the screen over; otherwise the check
        // would look at a page still loading instead of its figures.
        waitSnapshot(*screen);
        return screen;
    }, options);
}

// The snapshot is read beside the window: it equals the one read directly, its integrity run is
// recorded once per load, and a sale made while a load is on its way is in the snapshot that lands.
TEST_F(Dashboard, TheSnapshotReadBesideTheWindowEqualsTheDirectOneAndRecordsItsRun)
{
    sell(3, 30000);
    state.reload();
    SQLite::Database &db = folder.database().database();
    const auto runs = [&] {
        return sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM accounting_integrity_runs "
                                              "WHERE actor = 'executive_dashboard' AND status = 'passed'")).toLongLong();
    };
    const qint64 before = runs();
    auto screen = open();
    ASSERT_EQ(screen->snapshotState(), DashboardScreen::SnapshotState::loaded);
    // Counted before the direct read below, so whatever that call may record cannot enter the
    // number.
    EXPECT_EQ(runs(), before + 1);
    QVariantMap shown = screen->snapshot();
    QVariantMap direct = folder.database().getExecutiveAccountingSnapshot();
    // The time of creation differs between the two reads and is the one key taken out of the
    // comparison.
    shown.remove(QStringLiteral("generated_at"));
    direct.remove(QStringLiteral("generated_at"));
    EXPECT_EQ(shown, direct);
    EXPECT_DOUBLE_EQ(shown.value(QStringLiteral("month_sales")).toDouble(), 30000);

    // Two loads are requested with a sale between them. The first may have read its figures before
    // the sale, so the result that lands last has to include it: 30,000 + 20,000 = 50,000.
    screen->loadExecutiveSnapshot();
    sell(2, 20000); // while the first load waits for the loop
    screen->loadExecutiveSnapshot();
    waitSnapshot(*screen);
    // waitSnapshot may return on the first load's signal while the second is still pending. This
    // gives the second up to 50 × 20 ms, about one more second.
    for (int turn = 0; turn < 50 && screen->snapshotState() == DashboardScreen::SnapshotState::pending; ++turn)
        QTest::qWait(20);
    ASSERT_EQ(screen->snapshotState(), DashboardScreen::SnapshotState::loaded);
    EXPECT_DOUBLE_EQ(screen->snapshot().value(QStringLiteral("month_sales")).toDouble(),
                     folder.database().getExecutiveAccountingSnapshot().value(QStringLiteral("month_sales")).toDouble());
    EXPECT_DOUBLE_EQ(screen->snapshot().value(QStringLiteral("month_sales")).toDouble(), 50000);
}

namespace {

// A rate that is not set reads as such, with the place to set it, instead of a dash for a number.
// The strip is the language's pair and its live rate line, a missing rate included.
TEST_F(Dashboard, TheRateStripShowsThePairAndTheLiveRate)
{
    const struct
    {
        const char *language;
        double tomanPerUsd;
    } cases[] = {{"ku", 0}, {"fa", 0}, {"fa", 60000}, {"en", 0}, {"ar", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        const QString language = QString::fromLatin1(c.language);
        screenChecks::useLanguageAndTheme(state, language, QStringLiteral("light"));
        // Set after the language switch and before the screen opens, so that the strip is built
        // with this rate. 0 stands for a rate that is not set.
        state.tomanPerUsd = c.tomanPerUsd;
        auto screen = open();
        const QString rates = bare(screen->findChild<QToolButton *>(QStringLiteral("heroRateStrip"))->text());
        // The expected text is put together from the two formatters, so the test pins which parts
        // the strip shows and their order, not the wording.
        EXPECT_EQ(rates, bare(format::localizedCurrencyPairLabel(language) + QStringLiteral("  •  ")
                              + format::localizedLiveExchangeRate(language, c.tomanPerUsd, state.usdRate)));
    }
    EXPECT_EQ(bare(format::localizedLiveExchangeRate(QStringLiteral("en"), 0, 1310)), QStringLiteral("USD"));
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

} // namespace

TEST_F(Dashboard, SupplierCardsAndThePayableAgeingTellForeignDebtsInBaseMoneyWithTheOpeningBalance)
{
    DatabaseService &db = folder.database();
    const qint64 usdCash = sql::scalar(db.database(), QStringLiteral("SELECT id FROM wallets WHERE name = ?"),
                                       {QStringLiteral("Cash \u2022 USD")})
                               .toLongLong();
    // Puts into the dollar cashbox the 300 dollars that the first purchase below pays out of it.
    db.postWalletTransaction(300, QStringLiteral("USD"), 1310, {}, QStringLiteral("Funding"), QStringLiteral("income"), usdCash);
    Supplier soran;
    soran.name = QStringLiteral("Soran");
    // An opening debt of 200 dollars at 1310 is 262,000 dinars. It belongs to no purchase
    // document, which is why the two supplier cards differ.
    soran.openingBalance = 200;
    soran.openingCurrency = QStringLiteral("USD");
    soran.openingExchangeRate = 1310;
    soran.id = db.addSupplier(soran);
    const auto purchase = [&](const QString &currency, double rate, double cost, double paid, std::optional<qint64> wallet) {
        PurchaseInput bill;
        bill.referenceNumber = db.nextDocumentNumber(QStringLiteral("purchase"), QStringLiteral("PUR"));
        PurchaseItem item;
        item.product = product;
        item.qty = 10;
        item.unitCost = cost;
        bill.items = {item};
        bill.paid = paid;
        // The payment method follows the paid amount. A bill with nothing paid is on credit and is
        // given no wallet.
        bill.paymentMethod = paid > 0 ? QStringLiteral("Cash") : QStringLiteral("Credit");
        bill.supplier = soran;
        bill.currency = currency;
        bill.exchangeRate = rate;
        bill.walletId = wallet;
        db.createPurchase(bill);
    };
    purchase(QStringLiteral("USD"), 1310, 100, 300, usdCash); // 1,000 dollars, 300 paid
    purchase(QStringLiteral("IQD"), 1, 5000, 0, std::nullopt); // 50,000 dinars on credit
    state.reload();
    auto screen = open();
    ASSERT_EQ(screen->currencyView(), QStringLiteral("IQD"));

    // The dollar bill leaves 700 × 1310 = 917,000, and with the 50,000 on credit the open bills
    // are 967,000. The opening debt brings the supplier's whole debt to 1,229,000. Adding 700 and
    // 50,000 as they stand would mix two currencies.
    const double bills = 700 * 1310 + 50000;
    const double debt = bills + 200 * 1310;
    const auto cardLine = [&](const char *card) {
        return bare(screen->findChild<QWidget *>(QString::fromLatin1(card))->findChild<QLabel *>(QStringLiteral("cardLine"))->text());
    };
    EXPECT_TRUE(cardLine("supplierInvoicesCard").endsWith(money(*screen, bills))) << cardLine("supplierInvoicesCard").toStdString();
    EXPECT_TRUE(cardLine("supplierDebtCard").endsWith(money(*screen, debt))) << cardLine("supplierDebtCard").toStdString();
    // The ageing owes what the supplier-debt card says.
    const QStringList ageing = texts(screen->findChild<QWidget *>(QStringLiteral("payableAging")));
    EXPECT_TRUE(ageing.contains(money(*screen, debt))) << ageing.join(QLatin1Char('|')).toStdString();
}

TEST(DashboardFigures, AgeingBarSharesAreRoundedPercentsOfAtLeastOne)
{
    const auto aging = [](double current, double d30, double d60, double d90, double older) {
        return QVariantMap{{QStringLiteral("current"), current}, {QStringLiteral("1_30"), d30}, {QStringLiteral("31_60"), d60},
                           {QStringLiteral("61_90"), d90}, {QStringLiteral("90_plus"), older},
                           {QStringLiteral("total"), current + d30 + d60 + d90 + older}};
    };
    const struct
    {
        QVariantMap map;
        QList<int> shares;
    } cases[] = {
        {aging(0, 0, 0, 0, 0), {1, 1, 1, 1, 1}},
        {QVariantMap{}, {1, 1, 1, 1, 1}},
        {aging(100, 0, 0, 0, 0.2), {100, 1, 1, 1, 1}},
        {aging(25, 25, 25, 12.5, 12.5), {25, 25, 25, 13, 13}},
        {aging(1, 2, 0, 0, 997), {1, 1, 1, 1, 100}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dashboard_figures::agingShares(c.map), c.shares) << c.map.value(QStringLiteral("total")).toDouble();
}

TEST_F(Dashboard, EachAgeingPanelShowsItsBarAndOpensItsPage)
{
    sell(2, 0, customer(QStringLiteral("Dara")));
    auto screen = open();
    for (const char *panel : {"receivableAging", "payableAging"}) {
        auto *frame = screen->findChild<QWidget *>(QString::fromLatin1(panel));
        ASSERT_NE(frame, nullptr) << panel;
        auto *bar = frame->findChild<AgingBar *>();
        ASSERT_NE(bar, nullptr) << panel;
        // The payable bar matches the snapshot's own map as long as no supplier has an opening
        // debt; such a debt would be added to the oldest bucket before the bar is drawn.
        EXPECT_EQ(bar->shares(),
                  dashboard_figures::agingShares(screen->snapshot().value(QString::fromLatin1(panel) == QLatin1String("receivableAging")
                                                                              ? QStringLiteral("receivable_aging")
                                                                              : QStringLiteral("payable_aging")).toMap()))
            << panel;
    }
    // On a right-to-left page the range rows read from the right like the rows around them.
    int rangeRows = 0;
    for (QLabel *label : screen->findChild<QWidget *>(QStringLiteral("receivableAging"))->findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("1–30")) || label->text().contains(QStringLiteral("90+"))) {
            ++rangeRows;
            EXPECT_TRUE(label->text().isRightToLeft()) << label->text().toStdString();
        }
    }
    // Proves that the loop met both range labels; without it, a changed caption would leave the
    // direction unchecked and the test green.
    EXPECT_EQ(rangeRows, 2);
    // A tap anywhere on a panel opens its page: receivables, then payables.
    opened.clear();
    for (const char *panel : {"receivableAging", "payableAging"})
        QTest::mouseClick(screen->findChild<QWidget *>(QString::fromLatin1(panel)), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(opened, (QList<int>{4, 15}));
    // The whole open sale stands in one bucket.
    const QList<int> receivable = screen->findChild<QWidget *>(QStringLiteral("receivableAging"))->findChild<AgingBar *>()->shares();
    // One bucket holds the whole amount and gives 100. The other four are empty and stand at the
    // least share of 1.
    EXPECT_EQ(std::count(receivable.begin(), receivable.end(), 100), 1);
    EXPECT_EQ(std::count(receivable.begin(), receivable.end(), 1), 4);
}

TEST(DashboardFigures, OpeningDebtsJoinTheOldestBucketOfThePayableAgeing)
{
    const QVariantMap aging{{QStringLiteral("current"), 100.0}, {QStringLiteral("90_plus"), 5.0}, {QStringLiteral("total"), 105.0},
                            {QStringLiteral("overdue"), 5.0}, {QStringLiteral("document_count"), 2}};
    // Only the debt of 262,000 joins: the oldest bucket and the overdue sum go from 5 to 262,005
    // and the total from 105 to 262,105. The document count rises by one for that supplier, and
    // the debts of 0.01 and 0.0 add nothing. With no debts at all, the map comes back equal.
    const QVariantMap joined = dashboard_figures::withOpeningDebts(aging, {{1, 262000.0}, {2, 0.01}, {3, 0.0}});
    EXPECT_DOUBLE_EQ(joined.value(QStringLiteral("90_plus")).toDouble(), 262005);
    EXPECT_DOUBLE_EQ(joined.value(QStringLiteral("total")).toDouble(), 262105);
    EXPECT_DOUBLE_EQ(joined.value(QStringLiteral("overdue")).toDouble(), 262005);
    EXPECT_EQ(joined.value(QStringLiteral("document_count")).toLongLong(), 3); // a debt of 0.01 is settled
    EXPECT_DOUBLE_EQ(joined.value(QStringLiteral("current")).toDouble(), 100);
    EXPECT_EQ(dashboard_figures::withOpeningDebts(aging, {}), aging);

    PurchaseRecord dollars, overpaid;
    dollars.total = 1000;
    dollars.paid = 300;
    dollars.exchangeRate = 1310;
    overpaid.total = 10;
    overpaid.paid = 1000000;
    EXPECT_DOUBLE_EQ(dashboard_figures::purchasesRemaining({dollars}), 700 * 1310);
    // The floor applies to the sum and not to each purchase. The overpaid one counts as far below
    // zero and swallows the 917,000 of the other; with a floor for each purchase the result would
    // still be 917,000.
    EXPECT_DOUBLE_EQ(dashboard_figures::purchasesRemaining({dollars, overpaid}), 0); // never below 0
    EXPECT_DOUBLE_EQ(dashboard_figures::purchasesRemaining({}), 0);
}

// A quick-action tile holds up to two lines of its title and, in English, the command code under
// it, at every width the grid gives it ("Contracts & Agreements" takes two lines).
TEST_F(Dashboard, AQuickActionTileHoldsTwoLinesOfItsTitleAboveItsCode)
{
    state.setAppLanguage(QStringLiteral("en"));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    auto screen = open();
    int twoLined = 0;
    for (const int width : {1330, 1000, 700}) {
        screen->resize(width, 900);
        QApplication::processEvents();
        for (QPushButton *tile : screen->findChildren<QPushButton *>()) {
            if (!tile->objectName().startsWith(QLatin1String("quick_")))
                continue;
            auto *title = tile->findChild<QLabel *>(QStringLiteral("quickTitle"));
            auto *code = tile->findChild<QLabel *>(QStringLiteral("quickCommand"));
            ASSERT_TRUE(title && code) << tile->objectName().toStdString();
            const int lines = title->fontMetrics().lineSpacing();
            // The height the title needs at its present width, capped at two lines, since a longer
            // title is not promised more room.
            const int wanted = std::min(title->heightForWidth(title->width()), 2 * lines);
            // More than one line plus a pixel means that this title wraps. The pixel of slack here
            // and in the height check below absorbs rounding in the font metrics.
            if (wanted > lines + 1)
                ++twoLined;
            const QString name = tile->objectName() + QStringLiteral(" at ") + QString::number(width);
            EXPECT_GE(title->height() + 1, wanted) << name.toStdString();
            // The title must end above the code, and the code at least 4 pixels above the tile's
            // lower edge, so neither is covered or cut off.
            EXPECT_LE(title->geometry().bottom(), code->geometry().top()) << name.toStdString();
            EXPECT_LE(code->geometry().bottom(), tile->height() - 4) << name.toStdString();
        }
    }
    // At least one title has to wrap at one of the three widths; otherwise the test would pass
    // without having seen the two-line case.
    EXPECT_GT(twoLined, 0);
}
