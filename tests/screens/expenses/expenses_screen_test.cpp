/*
 * Drives the expense register page and its new-expense sheet against a database, from typed fields
 * to stored rows and refreshed wallet balances. The fixture finds the wallets, posts opening money
 * and opens the page; tests then work through the page, which opens the sheet itself, or through a
 * sheet built directly on the shared state. Rows written straight to the database stay unseen
 * until state is reloaded, so seeding comes first and a reload follows before anything reads the
 * lists. Dialog handlers are registered before the click that opens the dialog.
 */
#include "screens/expenses/expense_rules.h"
#include "screens/expenses/expenses_screen.h"
#include "screens/wallets/screen_helpers.h"
#include "screens/wallets/wallets_screen.h"
#include "support/screen_checks.h"

#include "core/format/bidi.h"
#include "services/database/sql.h"
#include "widgets/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QListView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace screen_helpers;

namespace {

class ExpensesTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The base classes are constructed before this body runs, so their database can already be
    // queried here. GoogleTest builds a new fixture object for each test, so the ids are looked up
    // afresh by wallet name instead of being fixed numbers.
    ExpensesTest()
    {
        iqd = walletId(folder.database(), QStringLiteral("Cash • IQD"));
        fib = walletId(folder.database(), QStringLiteral("FIB"));
        fastPay = walletId(folder.database(), QStringLiteral("FastPay"));
    }

    // Puts opening money into a wallet as an income transaction and reloads state, because the
    // sheets compare an expense with the balances held there. The default rate of 1 suits dinars;
    // the dollar tests pass 1310.
    void fund(qint64 wallet, const QString &currency, double amount, double rate = 1)
    {
        folder.database().postWalletTransaction(amount, currency, rate, QString(), QStringLiteral("Opening"), QStringLiteral("income"),
                                                wallet);
        state.reload();
    }
    // A funded cashbox with two expenses of December, named in English as an owner might.
    void seedRentAndInternet()
    {
        // The money goes in before the expenses: 500,000 less 250,000 and 35,000 leaves 215,000.
        // The reload inside fund happens before the expenses are added, so state does not hold
        // them until the caller reloads.
        fund(iqd, QStringLiteral("IQD"), 500000);
        // The record is filled by position, so the order matters: title, amount, category, note,
        // method, wallet, currency and rate. The note repeats category, method and wallet in
        // brackets, the same shape the sheet writes.
        folder.database().addExpense({QStringLiteral("Shop rent"), 250000, QStringLiteral("کرێ و شوێن"),
                                      QStringLiteral("[کرێ و شوێن • Cash • Cash • IQD] December"), QStringLiteral("Cash"),
                                      iqd, QStringLiteral("IQD"), 1});
        folder.database().addExpense({QStringLiteral("Internet"), 35000, QStringLiteral("کارەبا و ئینتەرنێت"),
                                      QStringLiteral("[کارەبا و ئینتەرنێت • Cash • Cash • IQD]"), QStringLiteral("Cash"), iqd,
                                      QStringLiteral("IQD"), 1});
    }

    // Reloads first so that rows added directly to the database reach the page, then shows it and
    // handles pending events so that visibility and texts are settled when the test reads them.
    // The caller owns the page.
    std::unique_ptr<ExpensesScreen> openPage(std::optional<qint64> preset = std::nullopt)
    {
        state.reload();
        auto screen = std::make_unique<ExpensesScreen>(state, preset);
        screen->resize(900, 1000);
        screen->show();
        QApplication::processEvents();
        return screen;
    }

    // The shown text without the isolates that keep numbers whole in right-to-left lines.
    static QString labelText(QWidget *root, const char *name) { return format::withoutIsolates(child<QLabel>(root, name)->text()); }

    qint64 iqd = 0, fib = 0, fastPay = 0;
};

} // namespace

TEST_F(ExpensesTest, SheetChecksThenRecordsTheExpenseWithItsNote)
{
    // The balance equals the expense saved below to the dinar, so one test covers both a refusal
    // just above it and a save that empties the wallet.
    fund(fib, QStringLiteral("IQD"), 100000);
    auto screen = openPage(fib);
    EXPECT_TRUE(child<QWidget>(screen.get(), "expensesEmpty")->isVisible());
    bool opened = false;
    // The handler has to be in place before the click further down, since the checks right after
    // that click already rely on what it did in the sheet.
    onDialog(QStringLiteral("newExpenseSheet"), [&](QDialog *dialog) {
        opened = true;
        auto *sheet = qobject_cast<NewExpenseSheet *>(dialog);
        EXPECT_EQ(sheet->selectedWalletId(), fib);
        EXPECT_EQ(sheet->currency(), QStringLiteral("IQD"));
        // Nothing has been typed yet, so this save must stop at the missing name and amount before
        // any balance is compared.
        click(sheet, "saveExpenseButton");
        EXPECT_EQ(barText(sheet), QStringLiteral("ناوی خەرجی و بڕی دروست پێویستن."));
        type(sheet, "expenseTitleField", QStringLiteral("Shop rent"));
        // Tests grouping and the fraction together: the text must be read as 100000.5, half a
        // dinar above the 100,000 in the wallet. If the fraction were dropped, the balance would
        // suffice and no refusal would come.
        type(sheet, "expenseAmountField", QStringLiteral("100,000.5"));
        click(sheet, "saveExpenseButton");
        EXPECT_EQ(sheet->lastMessage(), QStringLiteral("باڵانسی ئێف ئای بی بۆ ئەم خەرجییە بەس نییە."));
        type(sheet, "expenseAmountField", QStringLiteral("100,000"));
        sheet->chooseCategory(QStringLiteral("کرێ و شوێن"));
        type(sheet, "expenseNoteField", QStringLiteral("  May  "));
        click(sheet, "saveExpenseButton");
        // A sheet that is still open here means the last save was refused; rejecting it lets the
        // checks after the click report that.
        if (dialog->isVisible())
            dialog->reject();
    });
    click(screen.get(), "newExpenseButton");
    ASSERT_TRUE(opened);
    EXPECT_EQ(barText(screen.get()), QStringLiteral("خەرجی تۆمار کرا و حسابات/صندوق نوێکرانەوە."));
    const QList<ExpenseRecord> expenses = folder.database().getExpenses();
    ASSERT_EQ(expenses.size(), 1);
    // The stored note is built from category, method and wallet, followed by the typed text
    // without its outer spaces. The method is still Cash although the money leaves FIB, so a
    // preset wallet does not change the method.
    EXPECT_EQ(expenses.first().note, QStringLiteral("[کرێ و شوێن • Cash • FIB] May"));
    EXPECT_DOUBLE_EQ(expenses.first().amount, 100000);
    EXPECT_EQ(expenses.first().walletId, fib);
    // 100,000 less 100,000 leaves 0. The value is read from state, not from the database, so it
    // also shows that saving reloaded the lists.
    EXPECT_DOUBLE_EQ(state.walletBalances.value(fib), 0);

    // The register lists it and the chips and search find it.
    EXPECT_EQ(screen->expenseModel()->rowCount(), 1);
    EXPECT_TRUE(labelText(screen.get(), "expenseSummary").startsWith(QStringLiteral("1/1 تۆمار • دیارکراو: ")));
    // The only expense belongs to another category, so this filter leaves 0 of 1: the first figure
    // counts the rows shown, the second all that are stored.
    screen->chooseCategory(expense_rules::kGeneral);
    EXPECT_EQ(screen->expenseModel()->rowCount(), 0);
    EXPECT_TRUE(labelText(screen.get(), "expenseSummary").startsWith(QStringLiteral("0/1 ")));
    screen->chooseCategory(QStringLiteral("کرێ و شوێن"));
    // The title is Shop rent, so this match has to come from another part of the record, and in
    // lower case against the stored FIB.
    type(screen.get(), "expenseSearch", QStringLiteral("fib"));
    EXPECT_EQ(screen->expenseModel()->rowCount(), 1);
    EXPECT_EQ(labelText(screen.get(), "heroCount"), QStringLiteral("1 تۆمار"));
}

// Enter in the name goes on to the amount; nothing is saved yet.
TEST_F(ExpensesTest, EnterInTheNameGoesOnToTheAmount)
{
    fund(iqd, QStringLiteral("IQD"), 500);
    NewExpenseSheet sheet(state, std::nullopt, nullptr);
    sheet.show();
    // Qt reports a focus widget only for the active window; without this the focus check below
    // could see null even when Enter did its work.
    QApplication::setActiveWindow(&sheet);
    auto *title = child<QLineEdit>(&sheet, "expenseTitleField");
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("Rent"));
    QTest::keyClick(title, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(&sheet, "expenseAmountField"));
    // Enter in a dialog can also press its default button. The sheet still being open and the
    // table being empty show that the key only moved the focus.
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(folder.database().getExpenses().isEmpty());
}

TEST_F(ExpensesTest, MethodAndCurrencyPickThePreferredWallet)
{
    // Only the dinar cashbox gets money. The other wallets are still picked below, so the choice
    // of wallet does not depend on its balance; only saving does.
    fund(iqd, QStringLiteral("IQD"), 500);
    NewExpenseSheet sheet(state, std::nullopt, nullptr);
    sheet.show();
    EXPECT_EQ(sheet.selectedWalletId(), iqd);
    click(&sheet, "method_FIB");
    EXPECT_EQ(sheet.selectedWalletId(), fib);
    // The mark's property tells whether the chosen wallet fits the chosen method: true for FIB
    // with FIB, false below where K-Card falls back to the first wallet.
    EXPECT_TRUE(child<QLabel>(&sheet, "expenseWalletMark")->property("agrees").toBool());
    click(&sheet, "method_FastPay");
    EXPECT_EQ(sheet.selectedWalletId(), fastPay);
    // No wallet suggests K-Card: the first wallet, marked as adjusted.
    click(&sheet, "method_K-Card");
    EXPECT_EQ(sheet.method(), QStringLiteral("K-Card"));
    EXPECT_EQ(sheet.selectedWalletId(), iqd);
    EXPECT_FALSE(child<QLabel>(&sheet, "expenseWalletMark")->property("agrees").toBool());
    // Choosing a wallet by hand keeps the method.
    choose(&sheet, "expenseWalletChoice", fib);
    EXPECT_EQ(sheet.method(), QStringLiteral("K-Card"));
    EXPECT_EQ(format::withoutIsolates(child<QLabel>(&sheet, "previewCaption")->text()), QStringLiteral("باڵانسی بەردەستی ئێف ئای بی"));
    EXPECT_FALSE(child<QLabel>(&sheet, "previewIcon")->property("bank").toBool());
    // USD: only the USD cashbox is offered.
    click(&sheet, "expenseCurrency_USD");
    EXPECT_EQ(child<QComboBox>(&sheet, "expenseWalletChoice")->count(), 1);
    type(&sheet, "expenseTitleField", QStringLiteral("Fuel"));
    // The dollar cashbox was never funded, so even 1 is more than it holds and the save has to
    // stop at the balance.
    type(&sheet, "expenseAmountField", QStringLiteral("1"));
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("باڵانسی کاش • USD بۆ ئەم خەرجییە بەس نییە."));
}

// A stored expense closes the sheet even when the lists cannot be read again, and the register
// says it was recorded, so it is not entered a second time.
TEST_F(ExpensesTest, AnExpenseStoredBeforeAFailedReloadIsReportedAsRecorded)
{
    // 5,000 covers the 1,000 spent below, so the save itself cannot fail on the balance and the
    // reload is the only step that does.
    fund(iqd, QStringLiteral("IQD"), 5000);
    auto screen = openPage(iqd);
    bool closed = false;
    onDialog(QStringLiteral("newExpenseSheet"), [&](QDialog *dialog) {
        type(dialog, "expenseTitleField", QStringLiteral("Tea"));
        type(dialog, "expenseAmountField", QStringLiteral("1000"));
        // The reload counts this table's rows; the expense's write does not touch it.
        sql::exec(folder.database().database(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away"));
        click(dialog, "saveExpenseButton");
        // Whether the sheet closed is noted inside the handler, before the fallback reject, which
        // would otherwise make a sheet that stayed open look closed.
        closed = !dialog->isVisible();
        if (!closed)
            dialog->reject();
    });
    click(screen.get(), "newExpenseButton");
    // The table gets its name back before the results are checked, so later reads find the schema
    // as it was.
    sql::exec(folder.database().database(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates"));
    EXPECT_TRUE(closed);
    // Only the start of the message is compared, because the text after the colon carries the
    // cause of the failed reload. The actual text is printed on a mismatch.
    EXPECT_TRUE(barText(screen.get()).startsWith(QStringLiteral("خەرجی تۆمار کرا، بەڵام لیستەکان نوێ نەکرانەوە: "))) << barText(screen.get()).toStdString();
    EXPECT_EQ(folder.database().getExpenses().size(), 1);
}

// The preview strip marks a bank wallet with a bank and any other wallet with a wallet.
TEST_F(ExpensesTest, PreviewMarksABankWallet)
{
    const qint64 bank = folder.database().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("RT Bank"), 0, 1);
    // The new wallet exists only in the database until this reload; the sheet takes its wallets
    // from state and could not be preset to it otherwise.
    state.reload();
    NewExpenseSheet sheet(state, bank, nullptr);
    sheet.show();
    ASSERT_EQ(sheet.selectedWalletId(), bank);
    EXPECT_TRUE(child<QLabel>(&sheet, "previewIcon")->property("bank").toBool());
    choose(&sheet, "expenseWalletChoice", iqd);
    EXPECT_FALSE(child<QLabel>(&sheet, "previewIcon")->property("bank").toBool());
}

TEST_F(ExpensesTest, PersianTomanWithoutARateStopsAtTheRateMessage)
{
    // The language is set both in state, from which the sheet takes its starting currency, and in
    // the translator, which supplies the message texts.
    state.setAppLanguage(QStringLiteral("fa"));
    ZeltoI18n::setLanguage(QStringLiteral("fa"));
    const qint64 toman = walletId(folder.database(), QStringLiteral("Cash • TOMAN"));
    // The rate passed here belongs to this one transaction. It does not give the toman a rate of
    // its own, as the last message below shows.
    fund(toman, QStringLiteral("TOMAN"), 1000, 1);
    NewExpenseSheet sheet(state, std::nullopt, nullptr);
    sheet.show();
    // The sheet starts on the language's own currency, rate or not.
    EXPECT_EQ(sheet.currency(), QStringLiteral("TOMAN"));
    EXPECT_EQ(sheet.selectedWalletId(), toman);
    type(&sheet, "expenseTitleField", QStringLiteral("Rent"));
    // 2,000 against a balance of 1,000 fails on the balance, and that message comes although the
    // rate is missing too. With 10 the balance suffices and the missing rate is reported, so the
    // balance is checked first.
    type(&sheet, "expenseAmountField", QStringLiteral("2000"));
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("موجودی نقدی • TOMAN برای این هزینه کافی نیست."));
    type(&sheet, "expenseAmountField", QStringLiteral("10"));
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), tr_(QStringLiteral("نرخی")) + QStringLiteral(" TOMAN ") + tr_(QStringLiteral("دیاری نەکراوە.")));
    EXPECT_TRUE(folder.database().getExpenses().isEmpty());
}

// A Turkish shop trades in lira and dollars; the sheet starts on the lira, and a preset dollar
// cashbox is not taken until the dollar is chosen, which then picks that cashbox.
TEST_F(ExpensesTest, TurkishShopRecordsAnExpenseFromItsDollarCashboxOnceTheDollarIsChosen)
{
    state.setAppLanguage(QStringLiteral("tr"));
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    const qint64 usd = walletId(folder.database(), QStringLiteral("Cash • USD"));
    // 50 dollars at 1310 dinars each; the balance stays in dollars, so 60 is refused below and 20
    // is accepted.
    fund(usd, QStringLiteral("USD"), 50, 1310);
    NewExpenseSheet sheet(state, usd, nullptr);
    sheet.show();
    EXPECT_EQ(sheet.currency(), QStringLiteral("TRY"));
    EXPECT_NE(sheet.selectedWalletId(), usd);
    click(&sheet, "expenseCurrency_USD");
    EXPECT_EQ(sheet.currency(), QStringLiteral("USD"));
    EXPECT_EQ(sheet.selectedWalletId(), usd);
    type(&sheet, "expenseTitleField", QStringLiteral("Kira"));
    type(&sheet, "expenseAmountField", QStringLiteral("60"));
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("Nakit • USD bu gider için yeterli bakiyeye sahip değil."));
    type(&sheet, "expenseAmountField", QStringLiteral("20"));
    sheet.save();
    EXPECT_TRUE(sheet.saved());
    const QList<ExpenseRecord> expenses = folder.database().getExpenses();
    ASSERT_EQ(expenses.size(), 1);
    EXPECT_EQ(expenses.first().currency, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(expenses.first().exchangeRate, 1310);
    // The amount is stored multiplied by its rate, 20 × 1310 = 26,200, with the rate kept beside
    // it, while the wallet balance drops in dollars from 50 to 30.
    EXPECT_DOUBLE_EQ(expenses.first().amount, 20 * 1310);
    EXPECT_EQ(expenses.first().walletId, usd);
    EXPECT_NEAR(state.walletBalances.value(usd), 30, 1e-9);
}

// Until a wallet is chosen the panel shows the first wallet of the list, whatever the language's
// own currency: a Turkish page starts on the dinar cashbox too.
TEST_F(ExpensesTest, ThePanelStartsOnTheFirstWallet)
{
    const qint64 usd = walletId(folder.database(), QStringLiteral("Cash • USD"));
    fund(usd, QStringLiteral("USD"), 50, 1310);
    fund(iqd, QStringLiteral("IQD"), 700);
    // The test says nothing unless the dinar cashbox heads the list, so it stops here if the order
    // of the wallets ever changes.
    ASSERT_EQ(state.wallets.first().id, iqd);
    for (const char *language : {"ku", "tr", "en"}) {
        state.setAppLanguage(QString::fromLatin1(language));
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        // Each language gets a new page, because a page already switched to the dollar cashbox
        // could no longer show which wallet it starts on.
        auto screen = openPage();
        EXPECT_EQ(labelText(screen.get(), "heroBalance"), QStringLiteral("700 IQD")) << language;
        choose(screen.get(), "heroWalletChoice", usd);
        EXPECT_EQ(labelText(screen.get(), "heroBalance"), QStringLiteral("50.00 USD")) << language;
    }
}

TEST_F(ExpensesTest, PanelFollowsTheWatchedWallet)
{
    fund(fib, QStringLiteral("IQD"), 9000);
    // Added after fund has reloaded state, so the page sees it only through the reload in
    // openPage. The balance becomes 9,000 − 1,500 = 7,500, and the same 1,500 is both today's
    // figure and the total.
    folder.database().addExpense({QStringLiteral("Tea"), 1500, QStringLiteral("General"), QStringLiteral("[گشتی • FIB • FIB] x"),
                                  QStringLiteral("FIB"), fib, QStringLiteral("IQD"), 1});
    auto screen = openPage();
    EXPECT_EQ(screen->expenseModel()->rowCount(), 1);
    choose(screen.get(), "heroWalletChoice", fib);
    EXPECT_EQ(screen->watchedWalletId(), fib);
    EXPECT_EQ(labelText(screen.get(), "heroBalance"), QStringLiteral("7,500 IQD"));
    EXPECT_EQ(labelText(screen.get(), "heroToday"), QStringLiteral("1,500 IQD"));
    EXPECT_EQ(labelText(screen.get(), "heroTotal"), QStringLiteral("1,500 IQD"));
    EXPECT_EQ(child<QPushButton>(screen.get(), "heroNewExpenseButton")->text(), QStringLiteral("خەرجی نوێ لە ئێف ئای بی"));
    // On the right-to-left page the figures stand under their captions, at the right.
    for (const char *figure : {"heroToday", "heroTotal"})
        EXPECT_TRUE(child<QLabel>(screen.get(), figure)->alignment() & Qt::AlignRight) << figure;
    // Empties the wallet list in memory only and refreshes without a reload, which would bring the
    // wallets back. The panel must cope with no wallet while the register keeps its row.
    state.wallets = {};
    screen->refresh();
    QApplication::processEvents();
    EXPECT_TRUE(child<QWidget>(screen.get(), "heroNoWallet")->isVisible());
    EXPECT_EQ(screen->expenseModel()->rowCount(), 1);
}

TEST_F(ExpensesTest, WalletsPageOpensTheRegisterPresetToTheSelectedWallet)
{
    fund(fib, QStringLiteral("IQD"), 100);
    WalletsScreen wallets(state, {});
    wallets.resize(800, 900);
    wallets.show();
    wallets.tapWallet(fib);
    bool checked = false;
    onDialog(QStringLiteral("walletExpensePage"), [&](QDialog *page) {
        // The inner handler is registered while the register page is open and before its button is
        // clicked, since the sheet opens from that page and not from the wallets page.
        onDialog(QStringLiteral("newExpenseSheet"), [&](QDialog *sheet) {
            checked = qobject_cast<NewExpenseSheet *>(sheet)->selectedWalletId() == fib;
            sheet->reject();
            // The click on the back button waits for the event loop, so the sheet has finished
            // closing before the page beneath it is told to close.
            QTimer::singleShot(0, page, [page] { click(page, "expensesBackButton"); });
        });
        click(page, "newExpenseButton");
    });
    wallets._openExpenseFromWallet();
    EXPECT_TRUE(checked);
}

TEST_F(ExpensesTest, Screenshots)
{
    seedRentAndInternet();
    auto screen = openPage();
    shot(screen.get(), QStringLiteral("expenses_ku"));
    {
        // The sheet lives only in this block, so it is gone before the language changes and only
        // the page has to follow the switch.
        NewExpenseSheet sheet(state, iqd, nullptr);
        sheet.resize(600, 1100);
        sheet.show();
        shot(&sheet, QStringLiteral("expense_new_ku"));
    }
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.setAppLanguage(QStringLiteral("en"));
    // The page opened in Kurdish is kept and must rewrite its own texts; the English summary
    // checked below comes from that same page.
    announceLanguageChange();
    shot(screen.get(), QStringLiteral("expenses_en"));
    EXPECT_TRUE(labelText(screen.get(), "expenseSummary").startsWith(QStringLiteral("2/2 records • Selected: ")));
    NewExpenseSheet sheet(state, iqd, nullptr);
    sheet.resize(600, 1100);
    sheet.show();
    shot(&sheet, QStringLiteral("expense_new_en"));
}

TEST_F(ExpensesTest, ReadsInEveryLanguageAndTheme)
{
    seedRentAndInternet();
    // Needed because the seeded expenses were written after the last reload and no openPage call
    // follows here to fetch them.
    state.reload();
    screenChecks::Options seeded;
    // These English words come from the seeded records, not from the page, so they stay as typed
    // in each language and must not count as untranslated text.
    seeded.allowedWords = {QStringLiteral("Shop"), QStringLiteral("rent"), QStringLiteral("Internet"), QStringLiteral("December")};
    screenChecks::expectReadableEverywhere(state, QStringLiteral("expenses"),
                                           [&] { return std::make_unique<ExpensesScreen>(state); }, seeded);
}

TEST_F(ExpensesTest, NewExpenseSheetReadsInEveryLanguageAndTheme)
{
    fund(iqd, QStringLiteral("IQD"), 500000);
    screenChecks::Options options;
    options.size = QSize(600, 1100);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("expense_new"),
                                           [&] { return std::make_unique<NewExpenseSheet>(state, iqd, nullptr); }, options);
}

TEST_F(ExpensesTest, CaptionsFollowALiveThemeSwitchOnceThePageSitsInTheRootWindow)
{
    // The program builds a page on its own and then puts it in its window; a switch made later
    // reaches the page only through that window.
    seedRentAndInternet();
    // Both directions are tried, because a caption that kept its old colour may be readable after
    // one switch and not after the other.
    for (const auto &[from, to] : {std::pair{"dark", "light"}, {"light", "dark"}}) {
        SCOPED_TRACE(std::string(from) + " to " + to);
        screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QString::fromLatin1(from));
        // Built without a parent on purpose; adding it to the layout below hands it to root, which
        // deletes it at the end of the pass.
        auto *screen = new ExpensesScreen(state);
        screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QString::fromLatin1(from));
        QWidget root;
        (new QVBoxLayout(&root))->addWidget(screen);
        root.resize(900, 1000);
        root.show();
        QApplication::processEvents();
        screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QString::fromLatin1(to));
        QApplication::processEvents();
        screenChecks::Options seeded;
        seeded.allowedWords = {QStringLiteral("Shop"), QStringLiteral("rent"), QStringLiteral("Internet")};
        // Each fault becomes its own failure, so one run lists all unreadable texts and not just
        // the first.
        for (const QString &fault : screenChecks::legibilityFaults(&root, seeded))
            ADD_FAILURE() << fault.toStdString();
    }
    // The last pass ends in English and dark, so the language and theme are put back to Kurdish
    // and light.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}
