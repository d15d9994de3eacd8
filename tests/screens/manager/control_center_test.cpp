/*
 * Checks the manager's control centre from two sides: its static calculations on hand-made
 * records, and the live page on a temporary database. Live tests write their rows through the
 * database service first and then call openUnlocked, which reloads the shared state, enters the
 * PIN and shows the wanted area. Dialog answers are registered before the action that opens the
 * dialog, because the dialog runs inside that action. Results are read from widget properties,
 * from the database and from the newest audit row. Expected texts are Kurdish unless a test
 * changes the language, and tests that loop over languages set Kurdish again at the end.
 */
#include "screens/manager/manager_control_center_screen.h"
#include "screens/manager/manager_kit.h"
#include "screens/manager/manager_helpers.h"
#include "screens/purchases/purchases_screen.h"
#include "services/workforce/workforce_asset_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "support/screen_checks.h"
#include "support/fixed_clock.h"
#include <QLabel>
#include "support/screen_checks.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <QAction>

#include <gtest/gtest.h>

using namespace manager_test;

namespace {

// Shared helpers for the tests below; state and folder come from AccessScreenFixture. The helpers
// write straight to the database, so state shows their rows only after a reload, which
// openUnlocked does.
class ControlCenter : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The PIN must stay the same as the one openUnlocked types, or the centre never opens.
    ControlCenter() { state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true); }
    DatabaseService &db() { return folder.database(); }
    QString money(double amount) { return manager_kit::money(state, amount); }
    // The default minimum of 3 matters to the low-stock tests: a product at 3 already counts as
    // low, and one at 4 does not. Cost 5 matches the unit cost that buyOnCredit uses.
    qint64 addProduct(const QString &name, double stock, double minStock = 3)
    {
        Product p;
        p.name = name;
        p.sku = name.toUpper();
        p.stock = stock;
        p.minStock = minStock;
        p.costPrice = 5;
        p.salePrice = 10;
        return db().addProduct(p);
    }
    // 5,000 dinars put into the wallet and a rent expense of the amount paid from it.
    void payRentFrom(qint64 wallet, double amount)
    {
        // The wallet is funded first, so the rent is paid out of money it holds. Callers must keep
        // the amount within these 5,000.
        db().postWalletTransaction(5000, QStringLiteral("IQD"), 1, {}, QStringLiteral("Opening"), QStringLiteral("income"), wallet);
        ExpenseInput input;
        input.title = QStringLiteral("Rent");
        input.amount = amount;
        input.walletId = wallet;
        db().addExpense(input);
    }
    // Reads the stored row afresh, so the result carries the stock as it is now and not as it was
    // when the product was added.
    Product product(qint64 id)
    {
        return Product::fromMap(sql::selectOne(db().database(), QStringLiteral("SELECT * FROM products WHERE id = ?"), {id}));
    }
    // The returned record carries the new id, which ties a later bill to this supplier.
    Supplier addSupplier(const QString &name)
    {
        Supplier supplier;
        supplier.name = name;
        supplier.id = db().addSupplier(supplier);
        return supplier;
    }
    // A bill in dinars on the supplier's account: `qty` of the product at 5 each.
    qint64 buyOnCredit(const QString &number, const Product &product, double qty, const Supplier &supplier)
    {
        PurchaseInput input;
        input.referenceNumber = number;
        PurchaseItem item;
        item.product = product;
        item.qty = qty;
        item.unitCost = 5;
        input.items = {item};
        input.paymentMethod = QStringLiteral("Credit");
        input.supplier = supplier;
        input.currency = QStringLiteral("IQD");
        // Dinars count at rate 1, so a quantity of 4 at 5 each makes a bill of 20.
        input.exchangeRate = 1;
        return db().createPurchase(input);
    }
    // Opens the page the way a manager does, through the gate with the PIN, and then switches to
    // the area. The check on the unlock does not stop the caller, so a failed unlock is reported
    // here and usually again by what the test does next.
    std::unique_ptr<ManagerControlCenterScreen> openUnlocked(ManagerControlCenterScreen::Area area)
    {
        // Must come before the screen is built: products, suppliers and settings written directly
        // to the database are otherwise not in the state it draws from.
        state.reload();
        auto screen = std::make_unique<ManagerControlCenterScreen>(state);
        screen->resize(1100, 900);
        screen->show();
        QApplication::processEvents();
        type(screen->gate(), QStringLiteral("managerPinField"), QStringLiteral("4321"));
        press(screen->gate(), QStringLiteral("unlockButton"));
        EXPECT_TRUE(screen->showsCentre());
        screen->setArea(area);
        return screen;
    }
    // The newest row is the one with the highest id, so call this right after the action under
    // test and before anything else is logged.
    QVariantMap lastLog()
    {
        return sql::selectOne(db().database(), QStringLiteral("SELECT * FROM admin_action_log ORDER BY id DESC LIMIT 1"));
    }
};

// Fills the text fields the audit view shows or searches. The cash and stock effects stay at their
// defaults, and a test that needs them sets them on the result.
AdminActionLogRecord record(const QString &type, const QString &action, const QString &number, const QString &reason = {},
                            const QString &actor = {}, const QString &note = {})
{
    AdminActionLogRecord r;
    r.entityType = type;
    r.action = action;
    r.entityNo = number;
    r.reason = reason;
    r.actor = actor;
    r.note = note;
    return r;
}

} // namespace

// Like the manager centre, the control centre locks itself once the program has gone unused for
// the owner's auto-lock time; any key press in the program counts as use.
TEST_F(ControlCenter, AnOpenCentreLocksItselfAfterTheAutoLockTimeUnused)
{
    // Holds the time still for this test, so idle time passes only through advance() and no real
    // waiting is needed.
    const FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    // Saved before the centre opens, so the reload in openUnlocked picks up the 300 seconds.
    db().saveSetting(QStringLiteral("security_auto_lock_seconds"), QStringLiteral("300"));
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::overview);
    ASSERT_TRUE(state.controlCenterUnlocked);

    // One second short of the limit, so the centre must still be open. The idle check is called
    // directly instead of waiting for a timer.
    core::Clock::advance(std::chrono::seconds(299));
    screen->lockWhenIdle();
    EXPECT_TRUE(state.controlCenterUnlocked);
    // This widget has no link to the centre, which shows that use is noticed across the program
    // and not just on the page itself.
    QWidget elsewhere;
    QTest::keyClick(&elsewhere, Qt::Key_A);
    // 499 seconds have now passed since the opening but 200 since the key press. The centre stays
    // open, so the key press must have restarted the count.
    core::Clock::advance(std::chrono::seconds(200));
    screen->lockWhenIdle();
    EXPECT_TRUE(state.controlCenterUnlocked);

    // Now 500 seconds since the key press, past the limit of 300, so the next check locks.
    core::Clock::advance(std::chrono::seconds(300));
    screen->lockWhenIdle();
    EXPECT_FALSE(state.controlCenterUnlocked);
    EXPECT_FALSE(screen->showsCentre());
}

TEST_F(ControlCenter, HeaderCountsLowStockDueInvoicesAndTheAuditLog)
{
    addProduct(QStringLiteral("Tea"), 0);
    addProduct(QStringLiteral("Cup"), 3);
    addProduct(QStringLiteral("Pot"), 4);
    // Writes an audit row, so the audit chip has something to count.
    db().adminAdjustProductStock(*db().getProducts().first().id, QStringLiteral("count"), 1);
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::overview);
    EXPECT_EQ(ManagerControlCenterScreen::lowStockCount(state), 2); // Tea and Cup sit at or below 3
    EXPECT_EQ(child<QWidget>(screen.get(), QStringLiteral("chipLowStock"))->property("value").toString(), QStringLiteral("2"));
    EXPECT_EQ(child<QWidget>(screen.get(), QStringLiteral("chipAudit"))->property("value").toString(),
              QString::number(screen->auditLog().size()));
    EXPECT_GE(screen->auditLog().size(), 1);

    // The limit for an unpaid invoice lies between the two small amounts: 0.02 is due and 0.01 is
    // taken as a rounding remainder. The voided invoice is left out whatever its total, so one of
    // the three counts.
    InvoiceRecord due, small, voided;
    due.total = 0.02;
    small.total = 0.01;
    voided.total = 50;
    voided.isVoided = true;
    // Set on the state directly and not stored, so a reload at this point would lose them.
    state.invoices = {due, small, voided};
    EXPECT_EQ(ManagerControlCenterScreen::invoicesDue(state), 1);
    EXPECT_EQ(child<QWidget>(screen.get(), QStringLiteral("kpiWorking"))->property("accent").toString(), manager_kit::kViolet.name());
    shot(screen.get(), QStringLiteral("control_center_ku"));
    state.appLanguage = QStringLiteral("en");
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    // Setting the area again redraws the page, so the second picture is taken in the new language.
    screen->setArea(ManagerControlCenterScreen::Area::overview);
    shot(screen.get(), QStringLiteral("control_center_en"));
}

TEST_F(ControlCenter, SupplierPayablesCountOpeningBalancesInTheirCurrency)
{
    // One bill still owes 300 (500 less 200). The other is overpaid by 50 and must count as
    // nothing owed; if the 50 were set off, the bills would come to 250.
    PurchaseRecord open, settled;
    open.total = 500;
    open.paid = 200;
    settled.total = 100;
    settled.paid = 150;
    Supplier supplier;
    supplier.id = 7;
    supplier.openingBalance = 100;
    supplier.openingCurrency = QStringLiteral("USD");
    supplier.openingExchangeRate = 1310;
    SupplierPaymentRecord payment;
    payment.supplierId = 7;
    // The amount is in dinars: 65,500 / 1,310 is 50 dollars of the opening balance.
    payment.amount = 65500;
    payment.exchangeRate = 1310;

    // A payment marked with the opening balance's currency lowers it: 100 less 50 leaves 50
    // dollars, so 300 + 65,500 = 65,800. One marked IQD leaves the opening balance whole: 300 +
    // 131,000 = 131,300.
    const struct {
        QString paymentCurrency;
        double expected;
    } cases[] = {{QStringLiteral("USD"), 300 + 50 * 1310}, {QStringLiteral("IQD"), 300 + 100 * 1310}};
    for (const auto &c : cases) {
        payment.currency = c.paymentCurrency;
        state.purchases = {open, settled};
        state.suppliers = {supplier};
        state.supplierPayments = {payment};
        EXPECT_DOUBLE_EQ(ManagerControlCenterScreen::supplierPayables(state), c.expected) << c.paymentCurrency.toStdString();
    }
    // The overpaid bill is not a due one.
    EXPECT_EQ(ManagerControlCenterScreen::purchasesDue(state), 1);
}

TEST_F(ControlCenter, AuditTilesAndSearch)
{
    EXPECT_EQ(ManagerControlCenterScreen::auditTitle(record(QStringLiteral("invoice"), QStringLiteral("void"), QStringLiteral("17"))),
              QStringLiteral("INVOICE • VOID • 17"));
    const QList<AdminActionLogRecord> log{record(QStringLiteral("invoice"), QStringLiteral("void"), QStringLiteral("17")),
                                          record(QStringLiteral("expense"), QStringLiteral("delete"), QStringLiteral("EXP-3"), QStringLiteral("Wrong INV copy")),
                                          record(QStringLiteral("product"), QStringLiteral("stock_adjustment"), QStringLiteral("TEA"), {}, {},
                                                 QStringLiteral("inventory note"))};
    // The query is trimmed and compared without regard to case. "INV" finds the type "invoice" and
    // the reason "Wrong INV copy", while the note "inventory note" is not searched, so two rows
    // match and not three. For the same reason "note" finds none. A blank query keeps the whole
    // log.
    const struct {
        QString query;
        int visible;
    } cases[] = {{QStringLiteral("  INV "), 2}, {QStringLiteral("   "), 3}, {QStringLiteral("note"), 0}, {QStringLiteral("exp-3"), 1}};
    for (const auto &c : cases)
        EXPECT_EQ(ManagerControlCenterScreen::visibleAudit(log, c.query).size(), c.visible) << c.query.toStdString();
}

TEST_F(ControlCenter, AuditEffectsShowOnlyWhatMovedAndTheClearButtonFollowsTheQuery)
{
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::audit);
    // Flattens the effects into strings of name, text and sign, such as "auditStock|کۆگا -3|-", so
    // one list comparison covers content, number and order.
    const auto effects = [&](double cash, double stock) {
        AdminActionLogRecord r = record(QStringLiteral("expense"), QStringLiteral("delete"), QStringLiteral("EXP-1"));
        r.cashEffect = cash;
        r.stockEffect = stock;
        QStringList shown;
        for (const ManagerControlCenterScreen::AuditEffect &e : screen->auditEffects(r))
            shown << e.name + QLatin1Char('|') + e.text + QLatin1Char('|') + (e.positive ? QStringLiteral("+") : QStringLiteral("-"));
        return shown;
    };
    // A zero effect gives no entry, and neither does a cash effect as small as 0.0005. When both
    // moved, cash comes before stock. The sign stands in the text as well as in the positive flag,
    // and the two must agree.
    const struct {
        double cash, stock;
        QStringList expected;
    } cases[] = {
        {-250, 0, {QStringLiteral("auditCash|پارە -") + money(250) + QStringLiteral("|-")}},
        {0, -3, {QStringLiteral("auditStock|کۆگا -3|-")}},
        {0, 2.5, {QStringLiteral("auditStock|کۆگا +2.5|+")}},
        {0.0005, 0, {}},
        {40, 1, {QStringLiteral("auditCash|پارە +") + money(40) + QStringLiteral("|+"), QStringLiteral("auditStock|کۆگا +1|+")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(effects(c.cash, c.stock), c.expected) << c.cash << " / " << c.stock;

    auto *search = child<QLineEdit>(screen.get(), QStringLiteral("controlSearch"));
    QAction *clear = nullptr;
    // The clear button is an action of the search field, not a widget of its own, so it is
    // searched for among the field's actions.
    for (QAction *action : search->actions())
        if (action->objectName() == QLatin1String("controlSearchClear"))
            clear = action;
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isVisible());
    // Spaces alone filter nothing, so there is nothing to clear and the button stays hidden.
    search->setText(QStringLiteral("   "));
    EXPECT_FALSE(clear->isVisible());
    search->setText(QStringLiteral(" inv "));
    EXPECT_TRUE(clear->isVisible());
    clear->trigger();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
}

TEST_F(ControlCenter, StockAdjustmentReadsCommasAndRefusesNegativeStock)
{
    addProduct(QStringLiteral("Tea"), 10);
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::operations);
    // Runs one whole adjustment and returns the stock then stored in the database. The dialog's
    // answers are registered first, because _adjustStock returns only after the dialog has closed.
    // A refused adjustment shows itself as an unchanged stock.
    const auto adjust = [&](const QString &direction, const QString &quantity, const QString &reason) {
        onDialog(QStringLiteral("stockDialog"), [=](QDialog *dialog) {
            press(dialog, QStringLiteral("stock_") + direction);
            type(dialog, QStringLiteral("stockQuantity"), quantity);
            type(dialog, QStringLiteral("stockReason"), reason);
            press(dialog, QStringLiteral("stockApply"));
        });
        screen->_adjustStock(state.products.first());
        return db().getProducts().first().stock;
    };
    // The comma separates thousands: "1,250" is read as 1250, so 10 becomes 1260.
    EXPECT_DOUBLE_EQ(adjust(QStringLiteral("add"), QStringLiteral("1,250"), QStringLiteral("count")), 1260);
    EXPECT_EQ(lastLog().value(QStringLiteral("action")).toString(), QStringLiteral("stock_adjustment"));
    // Removing 1261 from 1260 would leave -1, so nothing is changed and the bar tells why.
    EXPECT_DOUBLE_EQ(adjust(QStringLiteral("remove"), QStringLiteral("1261"), QStringLiteral("broken")), 1260);
    EXPECT_EQ(barText(screen.get()), QStringLiteral("بڕی کۆگا نابێت نەرێنی بێت."));
    // A negative quantity is refused as input. Taken at its word, removing -3 would raise the
    // stock to 1263.
    EXPECT_DOUBLE_EQ(adjust(QStringLiteral("remove"), QStringLiteral("-3"), QStringLiteral("broken")), 1260);
    EXPECT_EQ(barText(screen.get()), QStringLiteral("بڕ و هۆکار بە دروستی بنووسە."));
    EXPECT_DOUBLE_EQ(adjust(QStringLiteral("remove"), QStringLiteral("1260"), QStringLiteral("ok")), 1260); // reason too short
    // Removing exactly what is there is allowed: zero is the lowest stock, not a refused one.
    EXPECT_DOUBLE_EQ(adjust(QStringLiteral("remove"), QStringLiteral("1260"), QStringLiteral("empty shelf")), 0);
    shot(screen.get(), QStringLiteral("control_center_operations_ku"));
}

TEST_F(ControlCenter, CashFlowLeavesTransfersOut)
{
    const auto movement = [](const QString &type, double amount) {
        WalletTransaction m;
        m.type = type;
        m.amount = amount;
        return m;
    };
    // Transfers between wallets move money without earning or spending it, so both 70s are
    // ignored. Exchange movements do count: 100 + 20 comes in and 150 + 20 goes out. The outgoing
    // total is given as a positive number although the movements are negative.
    state.walletTransactions = {movement(QStringLiteral("income"), 100), movement(QStringLiteral("expense"), -150),
                                movement(QStringLiteral("transfer_in"), 70), movement(QStringLiteral("transfer_out"), -70),
                                movement(QStringLiteral("fx_in"), 20), movement(QStringLiteral("fx_out"), -20)};
    const ManagerControlCenterScreen::CashFlow flow = ManagerControlCenterScreen::cashFlow(state);
    EXPECT_DOUBLE_EQ(flow.in, 120);
    EXPECT_DOUBLE_EQ(flow.out, 170);
}

TEST_F(ControlCenter, TheAuditViewReportsAnEditedAndADeletedRow)
{
    addProduct(QStringLiteral("Tea"), 10);
    const qint64 tea = *db().getProducts().first().id;
    // Three adjustments write three linked audit rows, so there is a first, a middle and a last
    // one to work with.
    for (const char *reason : {"first count", "second count", "third count"})
        db().adminAdjustProductStock(tea, QString::fromLatin1(reason), 1);
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::audit);
    EXPECT_TRUE(screen->chainProblems().isEmpty());
    EXPECT_TRUE(child<QWidget>(screen.get(), QStringLiteral("auditChain"))->property("intact").toBool());
    EXPECT_GE(screen->findChildren<QWidget *>(QStringLiteral("auditTile")).size(), 3);

    const qint64 first = sql::scalar(db().database(), QStringLiteral("SELECT MIN(id) FROM admin_action_log")).toLongLong();
    // Changed by plain SQL, past the service that writes the log, so the row no longer fits what
    // the chain recorded for it.
    sql::exec(db().database(), QStringLiteral("UPDATE admin_action_log SET reason = 'edited' WHERE id = ?"), {first});
    // The chain is checked when the data is read, so the refresh is needed before the page can
    // report the change.
    screen->_refreshControlData(false);
    EXPECT_EQ(screen->chainProblems(), QStringList{QStringLiteral("Admin audit chain mismatch at row %1").arg(first)});
    EXPECT_FALSE(child<QWidget>(screen.get(), QStringLiteral("auditChain"))->property("intact").toBool());
    // The problem reads in the page's language, the row number kept.
    const QList<Text *> lines = screen->findChildren<Text *>(QStringLiteral("chainProblem"));
    ASSERT_EQ(lines.size(), 1);
    QString line = lines.first()->text();
    // Takes out the invisible direction marks around the text and the number, so the comparison
    // covers the readable words alone.
    line.remove(QRegularExpression(QStringLiteral("[\u200e\u200f\u061c\u2066-\u2069]")));
    EXPECT_EQ(line, QStringLiteral("زنجیرەی ئۆدیتی بەڕێوەبەر لە ڕیزی %1 ناگونجێت").arg(first));

    // Putting the exact old reason back mends the first break, so whatever is reported next comes
    // from the deletion.
    sql::exec(db().database(), QStringLiteral("UPDATE admin_action_log SET reason = 'first count' WHERE id = ?"), {first});
    // The middle row is removed, which leaves a later row whose link no longer fits. This relies
    // on the ids being consecutive.
    sql::exec(db().database(), QStringLiteral("DELETE FROM admin_action_log WHERE id = ?"), {first + 1});
    screen->_refreshControlData(false);
    EXPECT_FALSE(screen->chainProblems().isEmpty());
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("chainProblem")).size(), screen->chainProblems().size());
    shot(screen.get(), QStringLiteral("control_center_audit_ku"));
}

TEST_F(ControlCenter, ExpenseCorrectionKeepsAnUnchangedAmount)
{
    qint64 iqd = 0;
    // Takes the first dinar wallet; the test on iqd keeps later ones from replacing it.
    for (const WalletAccount &w : db().getWallets())
        if (w.currency == QLatin1String("IQD") && !iqd)
            iqd = *w.id;
    payRentFrom(iqd, 1234.567);
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::cashflow);
    onDialog(QStringLiteral("expenseEditSheet"), [](QDialog *sheet) {
        // The field shows two decimals while 1234.567 is stored. If saving read the field back
        // without noticing that nobody changed it, the amount would turn into 1234.57.
        EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("expenseAmount"))->text(), QStringLiteral("1,234.57"));
        // Registered before the save button is pressed, because saving asks for the reason while
        // the press is still being handled.
        answerReason(QStringLiteral("renamed"));
        type(sheet, QStringLiteral("expenseTitle"), QStringLiteral("Shop rent"));
        press(sheet, QStringLiteral("expenseSave"));
    });
    screen->_editExpense(state.expenses.first());
    const ExpenseRecord saved = db().getExpenses().first();
    EXPECT_EQ(saved.title, QStringLiteral("Shop rent"));
    EXPECT_DOUBLE_EQ(saved.amount, 1234.567);

    // Deleting asks twice, for a reason and then for a confirmation, so both answers are prepared
    // here.
    answerReason(QStringLiteral("duplicate"), /*thenConfirm=*/true);
    screen->_deleteExpense(state.expenses.first());
    EXPECT_TRUE(db().getExpenses().isEmpty());
    EXPECT_EQ(lastLog().value(QStringLiteral("entity_type")).toString(), QStringLiteral("expense"));
    EXPECT_TRUE(screen->findChildren<QWidget *>(QStringLiteral("expenseRow")).isEmpty());
}

// The correction sheet offers the business wallets by name in the page's language: the seeded
// cash wallet is stored as "Cash • IQD".
TEST_F(ControlCenter, TheExpenseCorrectionNamesItsWalletsInThePagesLanguage)
{
    const qint64 cash = sql::scalar(db().database(), QStringLiteral("SELECT id FROM wallets WHERE name = ?"),
                                    {QStringLiteral("Cash \u2022 IQD")})
                            .toLongLong();
    // A missing wallet would read as 0, and the test would then go on to pay from a wallet that
    // does not exist.
    ASSERT_GT(cash, 0);
    payRentFrom(cash, 1000);
    // Set before the centre opens, so the page and its sheet are built in Arabic.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ar"), QStringLiteral("dark"));
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::cashflow);
    QString shown;
    onDialog(QStringLiteral("expenseEditSheet"), [&shown, cash](QDialog *sheet) {
        auto *box = sheet->findChild<QComboBox *>(QStringLiteral("expenseWallet"));
        shown = box->itemText(box->findData(cash));
        // Closes the sheet without saving. Until it closes, _editExpense does not return.
        sheet->reject();
    });
    screen->_editExpense(state.expenses.first());
    EXPECT_EQ(shown, ZeltoStoredWords::text(QStringLiteral("Cash \u2022 IQD"), QStringLiteral("ar")));
    // Guards the comparison above: if the translation gave back the stored name unchanged, the two
    // texts would still be equal.
    EXPECT_FALSE(shown.contains(QStringLiteral("Cash")));
}

TEST_F(ControlCenter, EditingAPurchaseOpensThatPurchaseInTheForm)
{
    const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
    buyOnCredit(QStringLiteral("PUR-7"), product(tea), 4, addSupplier(QStringLiteral("Karwan")));

    auto screen = openUnlocked(ManagerControlCenterScreen::Area::operations);
    press(screen.get(), QStringLiteral("purchaseEdit"));
    QApplication::processEvents();
    PurchasesScreen *form = nullptr;
    // The form opens in a window of its own and not inside the centre, so the visible top-level
    // windows are searched for it.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!form && top->isVisible())
            form = top->findChild<PurchasesScreen *>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->editMode());
    // Gives the form another turn of the event loop, so the purchase is loaded before its lines
    // are read.
    QApplication::processEvents();
    ASSERT_EQ(form->lines().size(), 1);
    EXPECT_EQ(form->lines().first().product.id, tea);
    EXPECT_DOUBLE_EQ(form->lines().first().qty, 4);
    ASSERT_TRUE(form->activeSupplier().has_value());
    EXPECT_EQ(form->activeSupplier()->name, QStringLiteral("Karwan"));

    // The open centre's session approves the correction: no second PIN is asked.
    QList<PurchaseItem> corrected = form->lines();
    // The correction replaces the old quantity and does not add to it: stock goes from 4 to 6, not
    // to 10, and the total becomes 6 × 5 = 30.
    corrected[0].qty = 6;
    form->setLines(corrected);
    // Keeps the form in place after the save, so it can still be closed through its own window at
    // the end.
    form->closePage = [] {};
    form->_save();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_DOUBLE_EQ(db().getPurchases().first().total, 30);
    EXPECT_DOUBLE_EQ(db().getProducts().first().stock, 6);
    form->window()->close();
}

// The control centre is open only with the manager PIN: its purchase deletion asks a reason and a
// confirmation, then deletes and logs with the session's approval, which ends with the session.
TEST_F(ControlCenter, DeletingAPurchaseTakesTheOpenSessionsApproval)
{
    const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
    const Supplier supplier = addSupplier(QStringLiteral("Karwan"));
    const auto bill = [&](const QString &number) { return buyOnCredit(number, product(tea), 4, supplier); };
    bill(QStringLiteral("PUR-7"));

    auto screen = openUnlocked(ManagerControlCenterScreen::Area::operations);
    answerReason(QStringLiteral("entered twice"), /*thenConfirm=*/true);
    press(screen.get(), QStringLiteral("purchaseDelete"));
    // The reason, the confirmation and the deletion follow one another, so the event loop gets
    // several turns before the result is read.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(db().getPurchases().isEmpty()) << barText(screen.get()).toStdString();
    // The 4 pieces the bill had brought in are taken out again.
    EXPECT_DOUBLE_EQ(db().getProducts().first().stock, 0);
    const QVariantMap log = lastLog();
    EXPECT_EQ(log.value(QStringLiteral("entity_type")).toString(), QStringLiteral("purchase"));
    EXPECT_EQ(log.value(QStringLiteral("action")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(log.value(QStringLiteral("entity_no")).toString(), QStringLiteral("PUR-7"));
    EXPECT_EQ(log.value(QStringLiteral("reason")).toString(), QStringLiteral("entered twice"));

    const qint64 second = bill(QStringLiteral("PUR-8"));
    // Taken while the session is open and used after the lock. Keeping the object must not keep
    // the right to delete: the call throws and the bill stays.
    const auto approval = screen->sessionApproval();
    screen->lock();
    EXPECT_THROW(db().deletePurchase(second, approval), StateError);
    EXPECT_EQ(db().getPurchases().size(), 1);
}

namespace {

// A dollar supplier owed 200 of its opening balance and a bill of 1,000 dollars of which 300 were
// paid at the till, and a taxed sale: the overview's figures as a shop enters them.
class ControlCenterFigures : public ControlCenter
{
protected:
    ControlCenterFigures()
    {
        const qint64 usdCash = sql::scalar(db().database(), QStringLiteral("SELECT id FROM wallets WHERE name = ?"),
                                           {QStringLiteral("Cash \u2022 USD")})
                                   .toLongLong();
        // The till needs dollars before it can pay the 300 of the bill below.
        db().postWalletTransaction(300, QStringLiteral("USD"), 1310, {}, QStringLiteral("Funding"), QStringLiteral("income"), usdCash);
        tea = product(addProduct(QStringLiteral("Tea"), 0));
        Supplier soran;
        soran.name = QStringLiteral("Soran");
        soran.openingBalance = 200;
        soran.openingCurrency = QStringLiteral("USD");
        soran.openingExchangeRate = 1310;
        soran.id = db().addSupplier(soran);
        PurchaseInput bill;
        bill.referenceNumber = QStringLiteral("PUR-USD");
        PurchaseItem item;
        item.product = tea;
        // 10 × 100 makes a bill of 1,000 dollars; with 300 paid, 700 stay owed to the supplier.
        item.qty = 10;
        item.unitCost = 100;
        bill.items = {item};
        bill.paid = 300;
        bill.supplier = soran;
        bill.currency = QStringLiteral("USD");
        bill.exchangeRate = 1310;
        bill.walletId = usdCash;
        db().createPurchase(bill);

        InvoiceInput sale;
        sale.invoiceNumber = QStringLiteral("INV-T1");
        SaleItem line;
        // Read again because the purchase has just brought in 10 pieces. The tea member was read
        // before that and still carries a stock of 0.
        line.product = product(*tea.id);
        line.qty = 2;
        line.unitPrice = 50000;
        sale.items = {line};
        // The rate is a percentage: 2 × 50,000 is 100,000, and 2 percent adds 2,000. The customer
        // pays the full 102,000, so this sale leaves nothing to collect.
        sale.taxRate = 2;
        sale.paid = 102000;
        db().createInvoice(sale);
    }
    // Reads the figure of a card as the formatted text it shows, so compare it with money() and
    // not with a bare number.
    QString kpi(QWidget *screen, const char *name)
    {
        return child<QWidget>(screen, QString::fromLatin1(name))->property("value").toString();
    }
    Product tea;
};

} // namespace

TEST_F(ControlCenterFigures, ForeignPurchasesCountAtTheirRateBesideTheSupplierDebt)
{
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::overview);
    // 700 dollars of the bill and 200 of the opening balance, each at 1,310.
    EXPECT_DOUBLE_EQ(ManagerControlCenterScreen::supplierPayables(state), 700 * 1310 + 200 * 1310);
    // 900 × 1,310 is 1,179,000 dinars. The purchases card below counts the whole bill, 1,310,000,
    // with no regard to what was paid and without the opening balance.
    EXPECT_EQ(kpi(screen.get(), "kpiPayables"), money(900 * 1310));
    EXPECT_EQ(kpi(screen.get(), "kpiPurchases"), money(1000 * 1310));

    screen->setArea(ManagerControlCenterScreen::Area::operations);
    auto *row = child<QWidget>(screen.get(), QStringLiteral("purchaseRow"));
    ASSERT_NE(row, nullptr);
    // The row shows the full bill as its main figure and the unpaid 700 dollars, 917,000 dinars,
    // in its second line.
    EXPECT_EQ(child<Text>(row, QStringLiteral("rowFigure"))->source(), money(1000 * 1310));
    EXPECT_TRUE(child<Text>(row, QStringLiteral("rowSecond"))->source().contains(money(700 * 1310)));
}

// The overview's expenses are those of the profit-and-loss statement: a recorded expense and the
// the month's payroll alike.
TEST_F(ControlCenterFigures, ExpensesAreTheStatementsExpensesWithThePayroll)
{
    const qint64 cash = sql::scalar(db().database(), QStringLiteral("SELECT id FROM wallets WHERE name = ?"),
                                    {QStringLiteral("Cash \u2022 IQD")})
                            .toLongLong();
    ExpenseInput rent;
    rent.title = QStringLiteral("Rent");
    rent.amount = 25000;
    rent.walletId = cash;
    db().addExpense(rent);
    WorkforceAssetService staff(db());
    const QDateTime first(QDate(2026, 3, 1), QTime());
    staff.createEmployee(QStringLiteral("Owner"), QStringLiteral("IQD"), std::nullopt, QStringLiteral("E-1"),
                         QStringLiteral("full_time"), 400000, 1, 1.5, 8, QStringLiteral("Karwan"), first,
                         QStringLiteral("Clerk"), {});
    const qint64 march = staff.createPayrollPeriod(QStringLiteral("March"), first, QDateTime(QDate(2026, 3, 31), QTime()),
                                                   std::nullopt, QStringLiteral("Owner"));
    // The period is calculated, approved and posted in this order before the statements are read,
    // so they see a finished payroll.
    staff.calculatePayroll(march, QStringLiteral("Owner"));
    // Stands in for the manager's approval and grants it every time.
    const auto manager = [] { return true; };
    staff.approvePayroll(march, QStringLiteral("Owner"), manager);
    staff.postPayroll(march, QStringLiteral("Owner"), manager);
    const QMap<QString, double> statements = db().getFinancialStatements();
    // The expected figure is taken from the statements and not worked out by hand, because the
    // test is about the card agreeing with them.
    const double expenses = statements.value(QStringLiteral("operating_expenses")) + statements.value(QStringLiteral("other_expenses"));
    // The rent alone is 25,000. Without the payroll on top, the comparison below would pass
    // without showing anything about it.
    ASSERT_GT(expenses, 25000) << "the payroll is an expense of the statements";

    auto screen = openUnlocked(ManagerControlCenterScreen::Area::overview);
    EXPECT_DOUBLE_EQ(ManagerControlCenterScreen::ledgerFigures(db()).expenses, expenses);
    EXPECT_EQ(kpi(screen.get(), "kpiExpenses"), money(expenses));

    // The cash-flow area's expenses are the expense records: the two cards do not share a name.
    const QString overviewName = child<QWidget>(screen.get(), QStringLiteral("kpiExpenses"))->property("label").toString();
    screen->setArea(ManagerControlCenterScreen::Area::cashflow);
    QWidget *records = child<QWidget>(screen.get(), QStringLiteral("kpiCashExpenses"));
    ASSERT_NE(records, nullptr);
    // The rent alone: this card leaves the posted payroll out, while the overview's card includes
    // it.
    EXPECT_EQ(records->property("value").toString(), money(25000));
    EXPECT_NE(records->property("label").toString(), overviewName);
    EXPECT_EQ(overviewName, ZeltoI18n::translate(QStringLiteral("خەرجی کردار و خەرجی تر")));
}

TEST_F(ControlCenterFigures, NetSalesLeaveTheTaxOutAndWorkingCapitalOwesIt)
{
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::overview);
    // 100,000 of sales and 2,000 of tax on top.
    EXPECT_EQ(kpi(screen.get(), "kpiSales"), money(100000));
    const ManagerControlCenterScreen::LedgerFigures ledger = ManagerControlCenterScreen::ledgerFigures(db());
    EXPECT_DOUBLE_EQ(ledger.netSales, 100000);
    EXPECT_DOUBLE_EQ(ledger.taxPayable, 2000);
    // A total missing from the state counts as 0.
    const auto total = [this](const char *key) { return state.totals.value(QString::fromLatin1(key), 0); };
    // Works the figure out separately from the screen: money in wallets, customers' debts, stock
    // and recoverable tax, less the debt to suppliers and the 2,000 of tax collected on the sale.
    // That tax sits in the wallet but is owed, so it must not raise the working capital.
    const double working = total("walletBalance") + total("due") + total("stockValue") + ledger.taxRecoverable
        - ManagerControlCenterScreen::supplierPayables(state) - 2000;
    EXPECT_DOUBLE_EQ(ManagerControlCenterScreen::workingCapital(state, ledger), working);
    EXPECT_EQ(kpi(screen.get(), "kpiWorking"), money(working));
}

// The reason the program itself writes for a closed period reads in the page's language.
TEST_F(ControlCenter, TheProgramsOwnAuditReasonReadsInThePagesLanguage)
{
    addProduct(QStringLiteral("Tea"), 10);
    db().adminAdjustProductStock(*db().getProducts().first().id, QStringLiteral("count"), 1);
    // The stored word is put into an ordinary audit row, so no period has to be closed for the
    // test.
    sql::exec(db().database(), QStringLiteral("UPDATE admin_action_log SET reason = 'period_close'"));
    for (const auto &[language, expected] : {std::pair{"tr", "Dönem kapanışı"}, std::pair{"en", "Period close"},
                                             std::pair{"ar", "إقفال الفترة"}}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        // A new centre for each language, so its texts are built in that language from the start.
        auto screen = openUnlocked(ManagerControlCenterScreen::Area::audit);
        QStringList texts;
        for (QLabel *label : screen->findChildren<QLabel *>())
            texts << label->text();
        // Looks for a label whose whole text is the translation; a longer text that merely
        // contains it would not do.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("period_close")));
    }
    // The language is shared by the whole program, and other tests here compare with Kurdish
    // texts.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The data control's rows name purchases, invoices and products as typed, even where a word of
// the name is also a catalogue word ("مۆبایل"); the cash customer's stored name reads in the page's
// language.
TEST_F(ControlCenter, TheDataControlsRowsShowNamesAsTyped)
{
    const QString name = QStringLiteral("ئاسیا مۆبایل");
    // Product and supplier share the name, so the purchase row and the product row both have it to
    // show.
    buyOnCredit(QStringLiteral("PUR-9"), product(addProduct(name, 10)), 2, addSupplier(name));
    for (const char *language : {"tr", "en", "ar"}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("dark"));
        // Makes sure the case is a real one: the translation would change this name, so a row that
        // translated it would be caught below.
        ASSERT_NE(ZeltoI18n::translate(name), name);
        auto screen = openUnlocked(ManagerControlCenterScreen::Area::operations);
        for (const char *row : {"purchaseRow", "productRow"}) {
            auto *tile = child<QWidget>(screen.get(), QString::fromLatin1(row));
            ASSERT_NE(tile, nullptr) << row;
            auto *first = tile->findChild<QLabel *>(QStringLiteral("rowFirst"));
            ASSERT_NE(first, nullptr) << row;
            EXPECT_TRUE(first->text().contains(name)) << row << " " << first->text().toStdString();
        }
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The centre is laid out when it is unlocked, at whatever width it has then: its chips and cards
// follow the width it is shown at afterwards.
TEST_F(ControlCenter, TheChipsAndCardsFollowTheWidthTheCentreIsShownAt)
{
    state.reload();
    ManagerControlCenterScreen screen(state);
    // Unlocked at 600 on purpose, which is why openUnlocked with its width of 1100 is not used.
    screen.resize(600, 900);
    screen.show();
    QApplication::processEvents();
    type(screen.gate(), QStringLiteral("managerPinField"), QStringLiteral("4321"));
    press(screen.gate(), QStringLiteral("unlockButton"));
    ASSERT_TRUE(screen.showsCentre());
    // Counts rows as the number of different top edges, measured in the screen's own coordinates
    // so that widgets with different parents compare. Eight cards in four columns have two top
    // edges. A name that is not found is passed over and does not fail by itself.
    const auto rows = [&screen](const QStringList &names) {
        QSet<int> tops;
        for (const QString &name : names)
            if (QWidget *w = screen.findChild<QWidget *>(name))
                tops << w->mapTo(&screen, QPoint(0, 0)).y();
        return int(tops.size());
    };
    const QStringList chips = {QStringLiteral("chipCash"), QStringLiteral("chipLowStock"), QStringLiteral("chipInvoicesDue"),
                               QStringLiteral("chipAudit")};
    const QStringList kpis = {QStringLiteral("kpiSales"), QStringLiteral("kpiPurchases"), QStringLiteral("kpiExpenses"),
                              QStringLiteral("kpiReceivables"), QStringLiteral("kpiPayables"), QStringLiteral("kpiStock"),
                              QStringLiteral("kpiCash"), QStringLiteral("kpiWorking")};
    // The widths go up and down in turn, so the layout has to both widen and narrow again. For the
    // eight cards, 2 rows mean four columns, 3 rows mean three (3 + 3 + 2) and 4 rows mean two.
    const struct {
        int width, chipRows, kpiRows;
    } cases[] = {{1100, 1, 2}, {700, 2, 3}, {1300, 1, 2}, {600, 2, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        screen.resize(c.width, 900);
        QApplication::processEvents();
        EXPECT_EQ(rows(chips), c.chipRows);
        EXPECT_EQ(rows(kpis), c.kpiRows);
    }
}

// The ledger's figures of the overview are read with the data, not at every redraw: switching
// areas while the ledger cannot be read keeps the figures and raises no bar; the refresh that
// fails to read it says so once.
TEST_F(ControlCenter, ALedgerThatCannotBeReadIsReportedByTheRefreshNotByEveryRedraw)
{
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::overview);
    ASSERT_EQ(barText(screen.get()), QString());
    // With the table under another name, reading the ledger fails while the rest of the database
    // goes on working.
    sql::exec(db().database(), QStringLiteral("ALTER TABLE accounting_journal RENAME TO accounting_journal_away"));
    // Leaving the overview and coming back forces it to be drawn again. The cards must then come
    // from the figures read earlier, with no new query.
    screen->setArea(ManagerControlCenterScreen::Area::audit);
    screen->setArea(ManagerControlCenterScreen::Area::overview);
    QApplication::processEvents();
    EXPECT_EQ(barText(screen.get()), QString());
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("kpiSales")), nullptr);
    screen->_refreshControlData(false);
    EXPECT_FALSE(barText(screen.get()).isEmpty());
    // Undoes the renaming, so the fixture's database is whole again at the end.
    sql::exec(db().database(), QStringLiteral("ALTER TABLE accounting_journal_away RENAME TO accounting_journal"));
}

// Every grid of the areas counts its columns on its own width, inside the page's and the cards'
// margins; the area selector turns into a row of chips below 650 of width.
TEST_F(ControlCenter, EachGridCountsItsColumnsOnItsOwnWidth)
{
    // The widths come in pairs on either side of a limit: the overview's cards stand in four
    // columns at 1050 and in three at 1049. The lower number belongs to the wider layout, so the
    // limits are inclusive. When a limit moves, both rows of its pair must change.
    const struct {
        ManagerControlCenterScreen::Area area;
        const char *grid;
        int width, columns;
    } cases[] = {
        {ManagerControlCenterScreen::Area::overview, "kpiGrid", 1050, 4},
        {ManagerControlCenterScreen::Area::overview, "kpiGrid", 1049, 3},
        {ManagerControlCenterScreen::Area::overview, "kpiGrid", 620, 3},
        {ManagerControlCenterScreen::Area::overview, "kpiGrid", 619, 2},
        {ManagerControlCenterScreen::Area::overview, "moduleGrid", 1100, 6},
        {ManagerControlCenterScreen::Area::overview, "moduleGrid", 1099, 4},
        {ManagerControlCenterScreen::Area::overview, "moduleGrid", 760, 4},
        {ManagerControlCenterScreen::Area::overview, "moduleGrid", 759, 3},
        {ManagerControlCenterScreen::Area::overview, "moduleGrid", 480, 3},
        {ManagerControlCenterScreen::Area::overview, "moduleGrid", 479, 2},
        {ManagerControlCenterScreen::Area::overview, "attentionGrid", 820, 4},
        {ManagerControlCenterScreen::Area::overview, "attentionGrid", 819, 2},
        {ManagerControlCenterScreen::Area::overview, "attentionGrid", 460, 2},
        {ManagerControlCenterScreen::Area::overview, "attentionGrid", 459, 1},
        {ManagerControlCenterScreen::Area::cashflow, "cashflowGrid", 720, 4},
        {ManagerControlCenterScreen::Area::cashflow, "cashflowGrid", 719, 2},
    };
    auto screen = openUnlocked(ManagerControlCenterScreen::Area::overview);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.grid) + " " + std::to_string(c.width));
        screen->setArea(c.area);
        QApplication::processEvents();
        const QString name = QString::fromLatin1(c.grid);
        // Finds the grid anew at every call, because a redraw or a resize may replace it and leave
        // an old pointer dangling.
        const auto grid = [&screen, name] { return screen->findChild<manager_kit::WidthGrid *>(name); };
        // The width is asked of the grid itself, not of the screen, which is wider by the margins
        // around the grid.
        ASSERT_TRUE(fitElementWidth(screen.get(), grid, c.width)) << grid()->width();
        EXPECT_EQ(grid()->columns(), c.columns);
        // The cells stand in that many columns.
        QSet<int> lefts;
        // Takes direct children alone: widgets inside a cell have an x of their own that would be
        // counted as more columns.
        for (QWidget *cell : grid()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            lefts << cell->x();
        EXPECT_EQ(int(lefts.size()), c.columns);
    }

    screen->setArea(ManagerControlCenterScreen::Area::overview);
    const auto selector = [&screen] { return screen->findChild<QWidget *>(QStringLiteral("areaSelector")); };
    // Exactly 650 still shows the segments, and 649 is the first width with chips.
    for (const int width : {650, 649}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(fitElementWidth(screen.get(), selector, width));
        const bool chips = width < 650;
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("area_segments"))->isVisible(), !chips);
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("areaChips"))->isVisible(), chips);
    }
    // Choosing a chip, the chosen one too, shows its area.
    press(screen.get(), QStringLiteral("areaChip_audit"));
    QApplication::processEvents();
    EXPECT_EQ(screen->area(), ManagerControlCenterScreen::Area::audit);
    // Pressing the chosen chip again must not switch it off and leave the centre without an area.
    press(screen.get(), QStringLiteral("areaChip_audit"));
    QApplication::processEvents();
    EXPECT_EQ(screen->area(), ManagerControlCenterScreen::Area::audit);
}
