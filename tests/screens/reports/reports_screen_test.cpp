/*
 * Checks the reports page and the operations page against sales, expenses and wallet movements
 * written by the fixture. ReportsScreen loads its summary from the event loop, so tests call
 * waitLoaded before they read its labels, while OperationsScreen is read as soon as it is shown.
 * Expected figures come from the seeded amounts, from the state's totals or from the static
 * ReportsScreen::figures, which needs no page. Further tests cover the sheet that picks a report's
 * period, the road to the PDF preview, the wording in several languages and the way tiles wrap.
 */
#include "report_screen_fixture.h"

#include "screens/common/starting_shops.h"
#include "screens/reports/operations_screen.h"
#include "screens/reports/reports_screen.h"
#include "screens/reports/report_period_sheet.h"

#include "core/format/bidi.h"
#include "models/statement_figures.h"
#include "core/format/format.h"
#include "platform/pdf_presenter.h"
#include "support/screen_checks.h"

#include <QRegularExpression>
#include <QSet>
#include <QToolButton>

#include <QSignalSpy>

namespace {

// Gives true at once when no load is running, so it has to be called after the step that starts
// one. Otherwise it runs the event loop until loadFinished arrives, and gives false if that takes
// more than five seconds.
bool waitLoaded(ReportsScreen &screen)
{
    if (!screen.isLoading())
        return true;
    QSignalSpy spy(&screen, &ReportsScreen::loadFinished);
    return spy.wait(5000);
}

} // namespace

class ReportsPage : public ReportScreenFixture
{
};

// Until the first summary is in, a progress indicator stands alone in place of the page.
TEST_F(ReportsPage, TheFirstLoadShowsOnlyItsProgress)
{
    // The load runs from the event loop, so the page is first drawn without a summary.
    ReportsScreen screen(state);
    // No event has been handled since the constructor, so the page is still in the state it has
    // before its first summary.
    ASSERT_TRUE(screen.isLoading());
    ASSERT_FALSE(screen.hasSummary());
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("reportsLoading")), nullptr);
    EXPECT_TRUE(screen.findChildren<QPushButton *>().isEmpty()) << "no range chips, no PDF centre";
    show(screen);
    ASSERT_TRUE(waitLoaded(screen));
    QApplication::processEvents();
    EXPECT_EQ(screen.findChild<QWidget *>(QStringLiteral("reportsLoading")), nullptr);
    EXPECT_FALSE(screen.findChildren<QPushButton *>().isEmpty());
}

TEST_F(ReportsPage, FiguresFollowTheLedgerAndTheInvoicesHeld)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    // The two sales come to 30,000 + 20,000 = 50,000, of which 30,000 + 5,000 = 35,000 is paid.
    // That leaves 15,000 due and a collection rate of 35,000 / 50,000 = 0.7.
    sell(3, 30000);
    sell(2, 5000, dara);
    spend(4000);
    ReportsScreen screen(state);
    show(screen);
    ASSERT_TRUE(waitLoaded(screen));
    ASSERT_TRUE(screen.hasSummary());

    // The summary is asked for from the start of the month up to now, the same range and moment
    // that figures() gets below, so both describe one period.
    const AccountingPeriodSummary summary = folder.database().getAccountingPeriodSummary(
        ReportsScreen::startDate(ReportsScreen::Range::month, core::Clock::now()), core::Clock::now());
    const ReportsScreen::Figures f = ReportsScreen::figures(state, summary, ReportsScreen::Range::month, core::Clock::now());
    EXPECT_DOUBLE_EQ(f.netSales, 50000);
    // Everything was sold on the fixture's single day, so the month's figures must equal the
    // state's figures for today.
    EXPECT_DOUBLE_EQ(f.netSales, state.totals.value(QStringLiteral("todayRevenue")));
    EXPECT_DOUBLE_EQ(f.netProfit, state.totals.value(QStringLiteral("todayNet")));
    EXPECT_EQ(f.invoiceCount, 2);
    // Dara's invoice is paid in part and does not count as paid.
    EXPECT_EQ(f.paidCount, 1);
    // The 4,000 of income that spend() brings in is not part of this; collected covers what was
    // paid on invoices.
    EXPECT_DOUBLE_EQ(f.collected, 35000);
    EXPECT_DOUBLE_EQ(f.remainingDues, 15000);
    EXPECT_DOUBLE_EQ(f.remainingDues, state.totals.value(QStringLiteral("due")));
    EXPECT_DOUBLE_EQ(f.collectionRate, 0.7);
    EXPECT_EQ(f.rangeExpenses.size(), 1);
    // 0.7 collected is a good state.
    EXPECT_EQ(labelText(&screen, "commandState"), QStringLiteral("دۆخی باش"));
    // Ties the label on the page to the computed figure, in whichever currency the page is
    // showing.
    EXPECT_EQ(labelText(&screen, "heroProfit"),
              format::localizedSingleMoney(f.netProfit, screen.currencyView(), state.usdRate, state.tomanPerUsd));
}

// Every amount of the page is converted into its currency, so a new page starts in the language's
// currency only while that one has a rate, and in dollars otherwise.
TEST_F(ReportsPage, ThePageStartsInACurrencyWhoseFiguresCanBeShown)
{
    using namespace starting_shops;
    // Sold before the loop, so each start has a profit to convert.
    sell(3, 30000);
    for (const Start &c : starts) {
        SCOPED_TRACE(c.shop.name);
        // Declared before the screen and so destroyed after it: the screen is gone before this
        // start ends.
        Opened opened(state, c.shop);
        ReportsScreen screen(state);
        show(screen);
        ASSERT_TRUE(waitLoaded(screen));
        EXPECT_EQ(screen.currencyView(), c.currency);
        const QString profit = format::withoutIsolates(labelText(&screen, "heroProfit"));
        // A dash in the label would mean that the profit could not be shown in the chosen
        // currency.
        EXPECT_FALSE(profit.contains(QStringLiteral("—"))) << profit.toStdString();
    }
}

TEST_F(ReportsPage, AVoidReloadsTheLedgerFiguresThoughNoListLengthChanges)
{
    // The profit at first is 4 × (10,000 − 6,000) = 16,000; voiding the sale must bring it to 0.
    const qint64 id = sell(4, 40000);
    ReportsScreen screen(state);
    show(screen);
    ASSERT_TRUE(waitLoaded(screen));
    const QString before = labelText(&screen, "heroProfit");
    // Kept so that a new load can be told from the old one. waitLoaded returns true at once when
    // nothing is loading, so by itself it would not show that the page loaded again.
    const int loads = screen.loadCount();
    folder.database().adminVoidInvoice(id, QStringLiteral("Wrong sale"), {});
    state.reload();
    ASSERT_TRUE(waitLoaded(screen));
    EXPECT_GT(screen.loadCount(), loads);
    EXPECT_NE(labelText(&screen, "heroProfit"), before);
    EXPECT_EQ(labelText(&screen, "heroProfit"),
              format::localizedSingleMoney(0, screen.currencyView(), state.usdRate, state.tomanPerUsd));
}

TEST_F(ReportsPage, AgeingBucketsByDueDateAndOnlyTheLastLoadWins)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    // Both sales are wholly unpaid, so each puts 10,000 into the bucket it falls in.
    const qint64 old = sell(1, 0, dara);
    const qint64 recent = sell(1, 0, dara);
    SQLite::Database &db = folder.database().database();
    // No due date: date + 30 days. 31 days old is 1 day late; 30 days old is current.
    sql::exec(db, QStringLiteral("UPDATE invoices SET date = ?, due_date = NULL WHERE id = ?"),
              {QStringLiteral("2026-02-02T10:00:00.000"), old});
    sql::exec(db, QStringLiteral("UPDATE invoices SET date = ?, due_date = NULL WHERE id = ?"),
              {QStringLiteral("2026-02-03T10:00:00.000"), recent});
    // The dates were changed by SQL behind the state's back, so it has to read the invoices again.
    state.reload();
    // The summary passed in is empty, so the ageing can come only from the invoices in the state.
    const ReportsScreen::Figures f =
        ReportsScreen::figures(state, {}, ReportsScreen::Range::all, core::Clock::now());
    // Bucket 0 holds what is not yet late and bucket 1 the first days of lateness. Only the second
    // counts as overdue.
    EXPECT_DOUBLE_EQ(f.ageing[0], 10000);
    EXPECT_DOUBLE_EQ(f.ageing[1], 10000);
    EXPECT_EQ(f.overdueCount, 1);
    EXPECT_DOUBLE_EQ(f.overdueAmount, 10000);

    ReportsScreen screen(state);
    show(screen);
    // The range changes twice with no turn of the event loop between, so the load for today is
    // overtaken before it can finish. The page has to end up on the later choice.
    screen.setRange(ReportsScreen::Range::today);
    screen.setRange(ReportsScreen::Range::all);
    ASSERT_TRUE(waitLoaded(screen));
    EXPECT_EQ(screen.range(), ReportsScreen::Range::all);
    QApplication::processEvents();
    EXPECT_TRUE(screen.hasSummary());
}

// Choosing the own range grows the sheet to hold its two date buttons whole.
TEST_F(ReportsPage, TheOwnRangeGrowsThePeriodSheetToHoldItsDateButtons)
{
    ReportsScreen screen(state);
    show(screen);
    ASSERT_TRUE(waitLoaded(screen));
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<ReportPeriodSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        sheet->choosePreset(ReportPreset::custom);
        // One pass may show the buttons and a later one resize the sheet, so a few turns are run
        // before heights are measured.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        for (const char *name : {"fromDateField", "toDateField"}) {
            auto *field = sheet->findChild<QPushButton *>(QString::fromLatin1(name));
            ASSERT_NE(field, nullptr) << name;
            // A button lower than its size hint would have been squeezed by a sheet that did not
            // grow.
            EXPECT_GE(field->height(), field->sizeHint().height()) << name;
        }
        // The sheet has to be closed here, or the click that opened it would not return.
        sheet->reject();
    });
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("pdf_inventory")), Qt::LeftButton);
}

TEST_F(ReportsPage, PdfCentreOpensThePeriodSheetOfItsKind)
{
    ReportsScreen screen(state);
    show(screen);
    ASSERT_TRUE(waitLoaded(screen));
    QStringList seen;
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<ReportPeriodSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        seen << sheet->windowLabel();
        EXPECT_EQ(sheet->preset(), ReportPreset::all);
        sheet->choosePreset(ReportPreset::custom);
        // An own range without dates gives no period to report on, so the create button stays off.
        EXPECT_FALSE(sheet->createButton()->isEnabled());
        // The dates are given the wrong way round on purpose: from 9 March to 1 March. The button
        // is enabled all the same, and the label checked below names the range in order, 01/03 to
        // 09/03.
        sheet->setFromDate(QDate(2026, 3, 9));
        sheet->setToDate(QDate(2026, 3, 1));
        EXPECT_TRUE(sheet->createButton()->isEnabled());
        seen << sheet->windowLabel();
        sheet->reject();
    });
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("pdf_inventory")), Qt::LeftButton);
    // Two entries show that the handler ran to its end, and make reading seen[1] below valid.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1], QStringLiteral("ماوەی دیاریکراو • 01/03/2026 - 09/03/2026"));
}

TEST_F(ReportsPage, ReportRoadEndsInThePreviewWithTheReportFileName)
{
    sell(2, 20000);
    OperationsScreen screen(state);
    show(screen);
    QString previewTitle;
    // Stands in for the platform's presenter and records what reaches the preview. Sharing and
    // printing do nothing, and no language is chosen.
    struct Presenter : PdfPresenter
    {
        QString *title;
        QString file;
        explicit Presenter(QString *t) : title(t) { }
        void preview(QObject *, const QByteArray &bytes, const QString &t, const QString &f) override
        {
            *title = t;
            file = f;
            // A PDF file begins with these four characters, so this shows that a document was
            // really built.
            EXPECT_TRUE(bytes.startsWith("%PDF"));
        }
        void share(const QByteArray &, const QString &) override { }
        void print(const QByteArray &, const QString &) override { }
        std::optional<QString> chooseLanguage(QObject *, const QString &, const QList<LanguageChoice> &,
                                              const std::optional<QString> &) override
        {
            return std::nullopt;
        }
    } presenter(&previewTitle);
    // The installed presenter is a local object, so the earlier one is kept and put back before
    // the test ends; otherwise a pointer to a destroyed object would stay installed.
    PdfPresenter *before = PdfPresenter::installed();
    PdfPresenter::install(&presenter);
    onNextModal([](QDialog *dialog) {
        auto *sheet = qobject_cast<ReportPeriodSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        // Profit and loss starts on the month, whereas the inventory report above starts on all
        // time.
        EXPECT_EQ(sheet->preset(), ReportPreset::month);
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    });
    QTest::mouseClick(screen.findChild<QToolButton *>(QStringLiteral("profitLossReportButton")), Qt::LeftButton);
    // Put back straight after the click, so the whole road from sheet to preview has to run within
    // it.
    PdfPresenter::install(before);
    EXPECT_EQ(previewTitle, QStringLiteral("PDF • ") + ZeltoI18n::translate(QStringLiteral("ڕاپۆرتی قازانج و زەرەر")));
    // The report number varies, so the name is matched by pattern: any run of digits after RPT-.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ZELTO_Vizivoro_Report_RPT-\\d+\\.pdf$")).match(presenter.file).hasMatch())
        << presenter.file.toStdString();
}

TEST_F(ReportsPage, OperationsCountEveryMovementAndLeaveTransfersOut)
{
    SQLite::Database &db = folder.database().database();
    // More movements than the state holds: received still covers all of them.
    sql::transaction(db, [&] {
        for (int i = 0; i < 510; ++i)
            sql::exec(db, QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, title, currency, exchange_rate) "
                                         "VALUES (?, 'income', 1000, '2026-03-01T09:00:00.000', 'Sale', 'IQD', 1)"),
                      {cashbox});
        sql::exec(db, QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, title, currency, exchange_rate) "
                                     "VALUES (?, 'transfer_in', 99000, '2026-03-02T09:00:00.000', 'Move', 'IQD', 1)"),
                  {cashbox});
        sql::exec(db, QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, title, currency, exchange_rate) "
                                     "VALUES (?, 'expense', -3000, '2026-03-02T09:00:00.000', 'Tea', 'IQD', 1)"),
                  {cashbox});
    });
    state.reload();
    // Makes sure that the state really is cut off at 500 rows. A sum over its list would then fall
    // short of the 510,000 expected below.
    ASSERT_EQ(state.walletTransactions.size(), 500);
    OperationsScreen screen(state);
    show(screen);
    // 510 movements of 1,000 make 510,000. The 99,000 moved in from another wallet is left out.
    EXPECT_DOUBLE_EQ(screen.figures().received, 510000);
    // Stored as −3,000 and shown as a positive amount.
    EXPECT_DOUBLE_EQ(screen.figures().spent, 3000);
    EXPECT_EQ(labelText(&screen, "statusPill"), QStringLiteral("دۆخی باش"));
}

// The cash-flow card ends in what the cash boxes hold: the cash before the range, openings
// included, and the range's flows, in which an exchange between two boxes is neither.
TEST_F(ReportsPage, CashOnHandAgreesWithTheCashBoxes)
{
    SQLite::Database &db = folder.database().database();
    sql::exec(db, QStringLiteral("UPDATE wallets SET opening_balance = 500000 WHERE id = ?"), {cashbox});
    const qint64 dollars = sql::scalar(db, QStringLiteral("SELECT id FROM wallets WHERE name = ?"),
                                       {QStringLiteral("Cash \u2022 USD")})
                               .toLongLong();
    // A missing wallet would read as id 0, so the test stops here instead of exchanging into
    // nothing.
    ASSERT_GT(dollars, 0);
    // 393,000 dinars at 1,310 buy 300 dollars. Valued in dinars, the two boxes together hold as
    // much as before.
    folder.database().exchangeCashboxBalance(cashbox, QString(), dollars, 393000, 1, 1310);
    sell(3, 30000);
    spend(4000);
    // A counted shortage leaves the box without being an expense record.
    folder.database().postWalletAdjustment(QStringLiteral("Owner"), QStringLiteral("IQD"), 1, -1500, QString(),
                                           QStringLiteral("Count"), QStringLiteral("Shortage"), cashbox);
    state.reload();

    ReportsScreen screen(state);
    show(screen);
    ASSERT_TRUE(waitLoaded(screen));
    double boxes = 0;
    for (double balance : state.walletHistoricalBaseBalances)
        boxes += balance;
    // 500,000 opening + 30,000 from the sale − 1,500 shortage = 528,500. The expense of 4,000
    // cancels out, because spend() brings in the same amount first, and the exchange moves 393,000
    // from one box to the other.
    EXPECT_DOUBLE_EQ(boxes, 528500);
    const auto shown = [&](double amount) {
        return format::localizedSingleMoney(amount, screen.currencyView(), state.usdRate, state.tomanPerUsd);
    };
    EXPECT_EQ(labelText(&screen, "cashOnHand"), shown(boxes));
    EXPECT_EQ(labelText(&screen, "cashOpening"), shown(500000));
    // The expense records' own total heads their list; the cash out also holds the shortage.
    EXPECT_EQ(labelText(&screen, "rangeExpensesTotal"), shown(4000));
    // The exchange is no income or expense: profit is the sale less its cost and the outflows.
    const AccountingPeriodSummary month = folder.database().getAccountingPeriodSummary(
        ReportsScreen::startDate(ReportsScreen::Range::month, core::Clock::now()), core::Clock::now());
    // This is the income that spend() posts to cover its expense.
    EXPECT_DOUBLE_EQ(month.otherIncome, 4000);
    // The expense of 4,000 and the counted shortage of 1,500.
    EXPECT_DOUBLE_EQ(statement_figures::expenses(month), 5500);
    // The three pieces sold cost 3 × 6,000 = 18,000, on top of the 5,500 of expenses.
    EXPECT_DOUBLE_EQ(month.totalCosts(), 18000 + 5500);
    // 30,000 from the sale and 4,000 from spend(). The dollars received in the exchange are not in
    // it, nor are the dinars given for them in the outflow.
    EXPECT_DOUBLE_EQ(month.cashInflow, 34000);
    EXPECT_DOUBLE_EQ(month.cashOutflow, 5500);
}

// The finance page's money out is cash paid out, named so: it is not the expenses.
TEST_F(ReportsPage, OperationsNameTheMoneyPaidOutForWhatItIs)
{
    spend(4000);
    SQLite::Database &db = folder.database().database();
    sql::exec(db, QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, title, currency, exchange_rate) "
                                 "VALUES (?, 'supplier_payment', -20000, '2026-03-02T09:00:00.000', 'Baran', 'IQD', 1)"),
              {cashbox});
    state.reload();
    OperationsScreen screen(state);
    show(screen);
    // The expense of 4,000 and the supplier payment of 20,000 are both cash paid out. Headed as
    // expenses the sum would mislead, so the expense wordings must not be on the page.
    EXPECT_DOUBLE_EQ(screen.figures().spent, 24000);
    const QStringList shown = texts(&screen);
    EXPECT_TRUE(shown.contains(QStringLiteral("پارەی چووە دەرەوە"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("کۆی پارەی دەرچوو")));
    EXPECT_FALSE(shown.contains(QStringLiteral("خەرجی گشتی")));
    EXPECT_FALSE(shown.contains(QStringLiteral("خەرجیە تۆمارکراوەکان")));
}

TEST_F(ReportsPage, OperationsScreenshots)
{
    sell(3, 30000);
    // Bought wholly on credit, so the page is also checked with an unpaid invoice in the data.
    sell(1, 0, customer(QStringLiteral("Dara")));
    spend(4000, QStringLiteral("Electricity"));
    screenChecks::Options seeded;
    seeded.allowedWords = {QStringLiteral("Dara"), QStringLiteral("Tea"), QStringLiteral("Electricity")};
    screenChecks::expectReadableEverywhere(state, QStringLiteral("operations"),
                                           [&] { return std::make_unique<OperationsScreen>(state); }, seeded);
}

TEST_F(ReportsPage, Screenshots)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    sell(3, 30000);
    sell(2, 5000, dara);
    spend(4000, QStringLiteral("Electricity"));
    screenChecks::Options seeded;
    seeded.allowedWords = {QStringLiteral("Dara"), QStringLiteral("Tea"), QStringLiteral("Electricity")};
    screenChecks::expectReadableEverywhere(state, QStringLiteral("reports"), [&] {
        auto screen = std::make_unique<ReportsScreen>(state);
        // Without the wait the page would be checked while it still shows its progress indicator.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(waitLoaded(*screen));
        return screen;
    }, seeded);
}

// Counts and the period's summary read as whole phrases in each language: one invoice is no
// "invoices", and the summary chip puts the period where the language puts it. The days the
// ledger figures cover are named under it, up to today (the fixture's 5 March 2026).
TEST_F(ReportsPage, CountsAndThePeriodSummaryReadAsTheLanguageWritesThem)
{
    struct Case
    {
        const char *language;
        // The total number of sales wanted by the time the case runs, not the number to add.
        int sales;
        ReportsScreen::Range range;
        // The window names the first and last day covered. The last 7 days count today, so on 5
        // March they start on 27 February. A single day is shown as one date, and all time has an
        // end but no start.
        QString count, summary, window;
    };
    const Case cases[] = {
        {"en", 1, ReportsScreen::Range::month, QStringLiteral("1 invoice in the chosen period"), QStringLiteral("This month's summary"),
         QStringLiteral("01/03/2026 to 05/03/2026")},
        {"en", 1, ReportsScreen::Range::week, QStringLiteral("1 invoice in the chosen period"), QStringLiteral("Summary of the last 7 days"),
         QStringLiteral("27/02/2026 to 05/03/2026")},
        {"tr", 1, ReportsScreen::Range::month, QStringLiteral("1 fatura, seçilen dönemde"), QStringLiteral("Bu ayın özeti"),
         QStringLiteral("01/03/2026 – 05/03/2026")},
        {"en", 2, ReportsScreen::Range::today, QStringLiteral("2 invoices in the chosen period"), QStringLiteral("Today's summary"),
         QStringLiteral("05/03/2026")},
        {"tr", 2, ReportsScreen::Range::all, QStringLiteral("2 fatura, seçilen dönemde"), QStringLiteral("Tüm zamanların özeti"),
         QStringLiteral("05/03/2026 tarihine kadar")},
        {"ku", 2, ReportsScreen::Range::month, QStringLiteral("2 وەسڵ لە ماوەی هەڵبژێردراو"), QStringLiteral("پوختەی ئەم مانگە"),
         QStringLiteral("لە 01/03/2026 تا 05/03/2026")},
    };
    // Carried from case to case: sales are added and not taken back, so the sales counts in the
    // table must not go down from one row to the next.
    int sold = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.sales));
        for (; sold < c.sales; ++sold)
            sell(1, 10000);
        // The language is set for the translations and in the state before the page is made, so
        // its texts are built in it.
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        state.setAppLanguage(QString::fromLatin1(c.language));
        ReportsScreen screen(state);
        show(screen);
        // The range is set before the wait, so the wait covers the load for that range.
        screen.setRange(c.range);
        ASSERT_TRUE(waitLoaded(screen));
        EXPECT_EQ(format::withoutIsolates(labelText(&screen, "commandCount")), c.count);
        EXPECT_EQ(format::withoutIsolates(labelText(&screen, "heroRangeSummary")), c.summary);
        EXPECT_EQ(format::withoutIsolates(labelText(&screen, "heroWindow")), c.window);
    }
}

// Both pages are made before the window gives them their width: their tiles and ageing buckets
// follow the width they are shown at, also after the window is made narrower or wider.
TEST_F(ReportsPage, TheTilesFollowTheWidthThePageIsShownAt)
{
    sell(2, 20000);
    // Tiles of one row share their top edge, so the number of different heights at which tiles
    // start is the number of rows.
    const auto rows = [](QWidget *page, const QList<QWidget *> &tiles) {
        QSet<int> tops;
        for (QWidget *tile : tiles)
            tops << tile->mapTo(page, QPoint(0, 0)).y();
        return int(tops.size());
    };
    {
        ReportsScreen screen(state);
        screen.show();
        ASSERT_TRUE(waitLoaded(screen));
        const auto ageing = [&screen] {
            QList<QWidget *> buckets;
            // A bucket that is not found is left out, and the check for five buckets further down
            // then fails.
            for (int i = 0; i < 5; ++i)
                if (QWidget *bucket = screen.findChild<QWidget *>(QStringLiteral("ageing_%1").arg(i)))
                    buckets << bucket;
            return buckets;
        };
        // Five a row from a card 850 wide inside, three from 520, else two; 8 apart. The page is
        // built again when its own tiles change columns, so the tiles are looked up each time.
        const auto tilesWidth = [&screen] {
            QWidget *tiles = screen.findChild<QWidget *>(QStringLiteral("ageingTiles"));
            // A width of −1 matches no case, so missing tiles fail the width check instead of
            // crashing.
            return tiles ? tiles->width() : -1;
        };
        // These are widths of the tiles area, not of the window. 850 and 849, then 520 and 519,
        // lie on both sides of each change. The last case widens the page again after it was at
        // its narrowest.
        const struct {
            int width, rows;
        } cases[] = {{900, 1}, {850, 1}, {849, 2}, {520, 2}, {519, 3}, {400, 3}, {1100, 1}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.width);
            // The window is changed by what the tiles lack: if they are 880 wide and 850 is
            // wanted, it loses 30. A page built again at the new size can leave them off by a
            // little, so the step is repeated, at most four times.
            for (int attempt = 0; attempt < 4 && tilesWidth() != c.width; ++attempt) {
                screen.resize(screen.width() + c.width - tilesWidth(), 1400);
                QApplication::processEvents();
            }
            ASSERT_EQ(tilesWidth(), c.width);
            const QList<QWidget *> buckets = ageing();
            ASSERT_EQ(buckets.size(), 5);
            EXPECT_EQ(rows(&screen, buckets), c.rows);
            // Five buckets fill one row of five, two rows when there are three to a row, and three
            // rows when there are two.
            const int perRow = c.rows == 1 ? 5 : c.rows == 2 ? 3 : 2;
            // The gaps come off before the width is shared out: at 900, (900 − 4 × 8) / 5 = 173.6.
            // The tolerance of one pixel allows for rounding to whole pixels.
            EXPECT_NEAR(buckets.first()->width(), (c.width - 8.0 * (perRow - 1)) / perRow, 1.0);
        }
    }
    {
        OperationsScreen screen(state);
        screen.show();
        QApplication::processEvents();
        // The four metric tiles are the page's tiles with a caption under their value.
        const auto metrics = [&screen] {
            QList<QWidget *> tiles;
            // Other tiles may use the same object name for their value, so a metric tile is known
            // by its parent holding more than two labels.
            for (QLabel *value : screen.findChildren<QLabel *>(QStringLiteral("tileValue")))
                if (value->parentWidget()->findChildren<QLabel *>().size() > 2)
                    tiles << value->parentWidget();
            return tiles;
        };
        // Here the width is that of the window itself. The page is narrowed from 1,000 to 600 and
        // widened to 900, so the four tiles have to break into two rows and come back into one.
        const struct {
            int width, rows;
        } cases[] = {{1000, 1}, {600, 2}, {900, 1}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.width);
            screen.resize(c.width, 1400);
            QApplication::processEvents();
            const QList<QWidget *> tiles = metrics();
            ASSERT_EQ(tiles.size(), 4);
            EXPECT_EQ(rows(&screen, tiles), c.rows);
        }
    }
}
