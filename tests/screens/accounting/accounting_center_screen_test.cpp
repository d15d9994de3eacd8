/*
 * Drives the accounting centre page over a seeded database and checks its tiles, position rows,
 * currency and period choices, report buttons, loading ring and pull gesture. Tests seed documents
 * first, then most open the centre through the statements page's own button, and read widgets back
 * by object name. Loading is asynchronous, so a test waits for it after each choice that starts
 * one, before it reads figures. Expected amounts go through the centre's own money(), which keeps
 * the checks in step with the chosen currency.
 */
#include "accounting_screen_fixture.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "screens/accounting/accounting_view_model.h"
#include "screens/accounting/financial_statements_elements.h"
#include "screens/accounting/professional_accounting_center_screen.h"
#include "screens/reports/report_period_sheet.h"
#include "support/pull_gesture.h"
#include "support/screen_checks.h"
#include "widgets/currency_display.h"
#include "widgets/progress_ring.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/text.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Returns a null string when no such label exists, so a missing tile shows up as a failed
// comparison with the expected amount instead of a null dereference.
QString labelText(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

} // namespace

// Adds the centre page on top of the statements page that the base fixture opens, and owns it for
// the length of one test.
class AccountingCenterTest : public AccountingScreenTest
{
protected:
    // Reaches the page the way a user does: the statements screen hands the new page to showPage,
    // which is replaced here to catch it, and the fixture takes ownership of what was caught.
    // Documents have to be seeded before this call, or the first load will not contain them.
    // Because it returns a reference it cannot use ASSERT macros, which need a void function,
    // hence the EXPECT on the pointer.
    ProfessionalAccountingCenterScreen &openCenter()
    {
        state->unlockManagerCenterSession();
        openScreen();
        QWidget *shown = nullptr;
        screen->showPage = [&](QWidget *page) { shown = page; };
        click(find<QPushButton>("accountingCenterButton"));
        center.reset(qobject_cast<ProfessionalAccountingCenterScreen *>(shown));
        EXPECT_NE(center, nullptr);
        center->resize(1200, 1400);
        center->show();
        waitCenter();
        return *center;
    }
    // Waits up to 20 seconds for the load, then runs the pending events so that widgets built from
    // the result are laid out before a test looks at them. A timeout ends this helper but not the
    // calling test, which carries on to its own checks.
    void waitCenter()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !center->isLoading(); }, 20000));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The centre was built over the application state, so it has to go before the base class
        // destroys that state.
        center.reset();
        AccountingScreenTest::TearDown();
    }

    std::unique_ptr<ProfessionalAccountingCenterScreen> center;
};

TEST_F(AccountingCenterTest, ShowsTheMonthOfTheLocalCurrencyWithItsCashboxes)
{
    seedDocuments();
    openCenter();
    ASSERT_TRUE(center->data().has_value()) << center->loadError().toStdString();
    EXPECT_EQ(center->currency(), QStringLiteral("IQD"));
    EXPECT_EQ(center->window(), accounting_center::Window::month);
    auto *badge = center->findChild<Text *>(QStringLiteral("centerBalanceBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->source(), QStringLiteral("BALANCED"));

    // The seed buys 20 pens at 4 and sells 3 + 2 of them at 10: sales 50, cost 5 × 4 = 20, gross
    // profit 30. The credit sale leaves 20 receivable and the 15 pens left are worth 60. The 500
    // of funding counts as other income, so the net profit is 30 + 500 = 530.
    EXPECT_EQ(labelText(center.get(), "metric_sales"), center->money(50));
    EXPECT_EQ(labelText(center.get(), "metric_gross_profit"), center->money(30));
    EXPECT_EQ(labelText(center.get(), "metric_receivables"), center->money(20));
    EXPECT_EQ(labelText(center.get(), "metric_inventory"), center->money(60));
    EXPECT_EQ(labelText(center.get(), "metric_net_profit"), center->money(530));
    // Cash: the IQD cashboxes' own balances (500 funded + 30 collected − 80 paid).
    EXPECT_EQ(labelText(center.get(), "metric_cash"), center->money(450));
    EXPECT_EQ(format::withoutIsolates(center->money(450)), QStringLiteral("450 ") + format::currencyCompactLabel(QStringLiteral("IQD")));
    EXPECT_EQ(labelText(center.get(), "centerPeriodDebit"), center->money(680));
    EXPECT_EQ(labelText(center.get(), "centerPeriodCredit"), center->money(680));

    // The rows must come in ascending account code, with no row for an account that the seeded
    // documents did not move.
    QStringList codes;
    for (QWidget *row : center->findChildren<QWidget *>(QStringLiteral("positionRow")))
        codes << row->property("code").toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("1000"), QStringLiteral("1100"), QStringLiteral("1200"),
                                  QStringLiteral("4000"), QStringLiteral("4900"), QStringLiteral("5000")}));
    // The number of cards is taken from the state's own wallets, so the check holds for whatever
    // cashboxes the set-up creates.
    int iqdWallets = 0;
    for (const WalletAccount &wallet : state->wallets)
        iqdWallets += wallet.currency == QLatin1String("IQD") ? 1 : 0;
    EXPECT_EQ(center->findChildren<QWidget *>(QStringLiteral("cashboxCard")).size(), iqdWallets);
    EXPECT_EQ(center->findChildren<QWidget *>(QStringLiteral("activityRow")).size(), 12); // the last twelve lines
    EXPECT_NE(center->findChild<QPushButton *>(QStringLiteral("report_profitLoss")), nullptr);
    EXPECT_EQ(center->findChild<QPushButton *>(QStringLiteral("report_customers")), nullptr);
}

// The sales tile is the movement of the sales account; returns come off in the gross profit only.
TEST_F(AccountingCenterTest, SalesTileIsTheSalesAccountAndReturnsComeOffTheGrossProfit)
{
    // One pen goes back at its price of 10 and its cost of 4 returns to stock: sales stay 50,
    // returns are 10 and the cost falls from 20 to 16, which gives a gross profit of 24. The
    // credit note is written straight to the database, so the state is reloaded before the page
    // opens.
    seedDocuments();
    ASSERT_NO_FATAL_FAILURE(returnOnePenOfTheCreditSale());
    state->reload();
    openCenter();
    ASSERT_TRUE(center->data().has_value()) << center->loadError().toStdString();
    EXPECT_EQ(labelText(center.get(), "metric_sales"), center->money(50));
    EXPECT_EQ(labelText(center.get(), "metric_gross_profit"), center->money(50 - 10 - 16));
}

TEST_F(AccountingCenterTest, CurrencyAndWindowChoicesLoadAgain)
{
    seedDocuments();
    openCenter();
    // Toman has no rate: the choice is ignored without a word.
    center->setCurrency(QStringLiteral("TOMAN"));
    EXPECT_EQ(center->currency(), QStringLiteral("IQD"));
    EXPECT_FALSE(center->isLoading());

    // The seeded documents are all in dinars, so the dollar ledger starts out empty and both
    // placeholders must appear.
    click(center->findChild<ProfessionalCurrencySelector *>(QStringLiteral("centerCurrencySelector"))
              ->segment(QStringLiteral("USD")));
    waitCenter();
    EXPECT_EQ(center->currency(), QStringLiteral("USD"));
    EXPECT_NE(center->findChild<QWidget *>(QStringLiteral("noPositions")), nullptr);
    EXPECT_NE(center->findChild<QWidget *>(QStringLiteral("noActivity")), nullptr);

    // A US dollar journal shows in the dollar ledger, converted at its own rate.
    db().postManualJournal(QStringLiteral("Aram Ali"), QStringLiteral("USD"), QDateTime(QDate(2026, 1, 10), QTime(9, 0)),
                           QStringLiteral("manual"),
                           accounting_view::manualJournalLines(QStringLiteral("1000"), QStringLiteral("3000"), 10), 1310,
                           QStringLiteral("Owner dollars"));
    center->refresh();
    waitCenter();
    EXPECT_NE(center->findChild<QWidget *>(QStringLiteral("noPositions")), nullptr); // January is not this month
    // The period buttons carry windowText() as their object name. The journal has one debit and
    // one credit line, so the year shows two position rows and a period debit of 10.
    click(center->findChild<QPushButton *>(accounting_center::windowText(accounting_center::Window::year)));
    waitCenter();
    EXPECT_EQ(center->window(), accounting_center::Window::year);
    EXPECT_EQ(center->findChildren<QWidget *>(QStringLiteral("positionRow")).size(), 2);
    EXPECT_EQ(labelText(center.get(), "centerPeriodDebit"), center->money(10));
    EXPECT_EQ(format::withoutIsolates(center->money(10)), QStringLiteral("10.00 ") + format::currencyCompactLabel(QStringLiteral("USD")));
    click(center->findChild<QPushButton *>(accounting_center::windowText(accounting_center::Window::all)));
    waitCenter();
    EXPECT_EQ(center->window(), accounting_center::Window::all);
    EXPECT_EQ(center->findChildren<QWidget *>(QStringLiteral("positionRow")).size(), 2);

    // Opened from the statements page, a report button asks for the period first; cancelling it
    // leaves the page as it was.
    ASSERT_TRUE(bool(center->openReport));
    bool asked = false;
    // The timer is queued before the click because it has to run while the sheet is open and
    // modal. The flag proves that the sheet appeared; without it a button that did nothing would
    // pass too.
    QTimer::singleShot(0, [&asked] {
        if (auto *sheet = qobject_cast<ReportPeriodSheet *>(QApplication::activeModalWidget())) {
            asked = true;
            sheet->reject();
        }
    });
    click(center->findChild<QPushButton *>(QStringLiteral("report_sales")));
    EXPECT_TRUE(asked);
    EXPECT_EQ(MessageBar::current(center.get()), nullptr);

    // Without a report service the PDF buttons say so.
    center->openReport = nullptr;
    click(center->findChild<QPushButton *>(QStringLiteral("report_sales")));
    MessageBar *bar = MessageBar::current(center.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isError());
    QString kind;
    // Replacing the handler records which report each button asks for, without producing a PDF.
    // The complete PDF button passes "comprehensive"; the other passes the part of its object name
    // after "report_".
    center->openReport = [&](QWidget *, const QString &chosen, AppState &) { kind = chosen; };
    click(center->findChild<QPushButton *>(QStringLiteral("completePdfButton")));
    EXPECT_EQ(kind, QStringLiteral("comprehensive"));
    click(center->findChild<QPushButton *>(QStringLiteral("report_supplierDebts")));
    EXPECT_EQ(kind, QStringLiteral("supplierDebts"));
}

// The month and the year show what moved in them, as the centre's figures are defined: cash put in
// before the window stays out of its cash row, and the page says so; All shows every movement,
// the opening too, and needs no such line.
TEST_F(AccountingCenterTest, APeriodWindowSaysItShowsMovementsNotBalances)
{
    seedDocuments();
    // An opening entry of 1,000,000 far before either period separates movement from balance:
    // month and year show 500 + 30 − 80 = 450 in the cash row, while All shows 1,000,450.
    db().postManualJournal(QStringLiteral("Aram Ali"), QStringLiteral("IQD"), QDateTime(QDate(2000, 1, 1), QTime(9, 0)),
                           QStringLiteral("manual"),
                           accounting_view::manualJournalLines(QStringLiteral("1000"), QStringLiteral("3100"), 1000000), 1,
                           QStringLiteral("Opening cash"));
    openCenter();
    const auto cashRow = [this] {
        for (QWidget *row : center->findChildren<QWidget *>(QStringLiteral("positionRow")))
            if (row->property("code").toString() == QLatin1String("1000"))
                return row->property("balance").toDouble();
        // NaN equals nothing, so a missing cash row fails the comparison, where a zero could be
        // mistaken for a real balance.
        return std::nan("");
    };
    const struct {
        accounting_center::Window window;
        double cash; // the cash row: the window's movement
        bool noted;
    } cases[] = {{accounting_center::Window::month, 450, true},
                 {accounting_center::Window::year, 450, true},
                 {accounting_center::Window::all, 1000450, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(accounting_center::windowText(c.window).toStdString());
        click(center->findChild<QPushButton *>(accounting_center::windowText(c.window)));
        waitCenter();
        EXPECT_DOUBLE_EQ(cashRow(), c.cash);
        auto *note = center->findChild<QLabel *>(QStringLiteral("windowMovementsNote"));
        EXPECT_EQ(note != nullptr, c.noted);
        if (note)
            EXPECT_EQ(note->text(), QStringLiteral("ژمارەکانی ئەم ماوەیە تەنها جووڵەکانی ناو ماوەکەن؛ باڵانسی پێش ماوەکە تێیاندا نییە."));
    }
}

TEST_F(AccountingCenterTest, EnglishCentreScreenshot)
{
    seedDocuments();
    // State, translations and layout direction are separate settings, and all three are switched
    // before the page is built. The base fixture sets the language and direction again for the
    // next test.
    state->setAppLanguage(QStringLiteral("en"));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    openCenter();
    EXPECT_EQ(center->currency(), QStringLiteral("USD"));
    EXPECT_EQ(center->findChild<Text *>(QStringLiteral("centerTitle"))->text(), QStringLiteral("Davazerovovu Accounting Center"));
    // Shown as "Profit & Loss • PDF", not with "&" taken as a keyboard mnemonic.
    EXPECT_EQ(center->findChild<QPushButton *>(QStringLiteral("report_profitLoss"))->text(),
              QStringLiteral("Profit && Loss • PDF"));
}

TEST_F(AccountingCenterTest, Screenshots)
{
    seedDocuments();
    state->unlockManagerCenterSession();
    screenChecks::Options seeded;
    // These words come from stored data such as the product, the customer and the business name,
    // which stay in Latin letters whatever language the page is shown in.
    seeded.allowedWords = {QStringLiteral("Pen"), QStringLiteral("Karwan"), QStringLiteral("Aram"), QStringLiteral("Ali"),
                           QStringLiteral("Nova"), QStringLiteral("Funding")};
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("accounting_center"), [&] {
        // Each call builds a fresh page and waits for its load, so the checks see figures and not
        // the loading ring.
        auto page = std::make_unique<ProfessionalAccountingCenterScreen>(*state);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 20000));
        return page;
    }, seeded);
}

// While it loads, a gold ring stands in the middle; the tiles keep their ratio of width to height
// (1.9 from 600 wide, 1.55 below); pulling the page down loads it again.
TEST_F(AccountingCenterTest, TheCentreLoadsUnderARingKeepsItsTilesAndCanBePulled)
{
    seedDocuments();
    openCenter();
    // The widths lie on both sides of the 600 limit. The tolerance of 0.03 leaves room for tile
    // sizes being whole pixels.
    const struct {
        int width;
        double ratio;
    } grids[] = {{1200, 1.9}, {700, 1.9}, {500, 1.55}};
    for (const auto &grid : grids) {
        center->resize(grid.width, 1400);
        // A resize can post further layout requests while the first are handled, so several rounds
        // are run before the tile is measured.
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
        QWidget *tile = center->findChild<QWidget *>(QStringLiteral("centerMetric"));
        ASSERT_NE(tile, nullptr);
        EXPECT_NEAR(double(tile->width()) / tile->height(), grid.ratio, 0.03) << grid.width;
    }

    // The ring is looked up right after refresh(), before any events run, so it must be put up by
    // the call itself and not by a later step of the load.
    center->refresh();
    auto *ring = center->findChild<ProgressRing *>(QStringLiteral("busyIndicator"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->color(), financial_elements::colors::gold);
    waitCenter();

    auto *area = center->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    QWidget *viewport = area->viewport();
    // The spy is created after the previous load has ended, so it counts just the load started by
    // the pull. Exactly one is expected: a gesture that started two would fail. The pull goes 10
    // past the threshold so that it counts as a full one.
    QSignalSpy loads(center.get(), &ProfessionalAccountingCenterScreen::loadFinished);
    pullGesture::pullDown(viewport, QPoint(100, 30), PullToRefresh::kThreshold + 10);
    EXPECT_TRUE(center->isLoading());
    waitCenter();
    EXPECT_EQ(loads.size(), 1);
}
