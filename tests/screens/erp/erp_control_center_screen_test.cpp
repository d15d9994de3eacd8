/*
 * Drives the six tabs of the ERP centre, and the subsidiary ledger, the way a user would, and
 * checks the outcome in the database and on screen. A shared fixture seeds one supplier, one
 * product without stock and one customer; tests then bring documents to a wanted stage through
 * ErpService or raw SQL, or click their way there. For a form, a test registers a handler with
 * onDialog and then presses the button that opens it; the handler has to come first, because the
 * lines after the press already read what the form wrote. openPage reloads the shared state before
 * it builds the screen, so rows inserted beforehand are seen. The tests without the fixture check
 * the screen's static text helpers, and those that switch the interface language set it back to
 * Kurdish.
 */
#include "screens/erp/erp_control_center_screen.h"
#include "screens/accounting/subsidiary_ledger_screen.h"
#include "screens/wallets/screen_helpers.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "screens/common/form_ui.h"
#include "services/database/sql.h"
#include "services/erp/erp_service.h"
#include "support/button_looks.h"
#include "support/page_makeup.h"
#include "support/page_language.h"
#include "support/screen_checks.h"
#include "widgets/sheet_frame.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include "core/theme/zelto_theme.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace screen_helpers;

namespace {

// gtest builds a new object of this class for each test, so the constructor's seeding runs before
// each test body. The ids are kept in members so that queries and service calls can name the
// seeded rows without assuming their numbers.
class ErpCentreTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    ErpCentreTest()
    {
        // The approval in the procurement test expects this same name in approved_by, so the two
        // have to change together.
        db().saveSetting(QStringLiteral("owner_name"), QStringLiteral("Aram Ali"));
        // lastInsertId reports the latest insert on the connection, so each id is read before the
        // next row goes in.
        sql::exec(raw(), QStringLiteral("INSERT INTO suppliers(name) VALUES ('Acme Trading')"));
        supplierId = sql::lastInsertId(raw());
        // Stock starts at 0. Tests that need goods set the stock or post a count, and the
        // procurement test can tell by the step from 0 to 6 that posting the bill is what moved
        // them.
        sql::exec(raw(), QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) "
                                        "VALUES ('Cable', 'C-1', 20, 10, 0)"));
        productId = sql::lastInsertId(raw());
        sql::exec(raw(), QStringLiteral("INSERT INTO customers(name) VALUES ('Rawa')"));
        customerId = sql::lastInsertId(raw());
        // Comes last so that lists such as state.products and state.customers hold the rows
        // inserted above.
        state.reload();
    }

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return db().database(); }
    // Apart from counts, a query given neither a filter nor an order relies on the table holding a
    // single row, as it does after the first order of a test. Where several rows can exist, the
    // caller has to filter or sort.
    QVariant scalar(const QString &query, const sql::Params &params = {})
    {
        return sql::scalar(raw(), query, params);
    }

    // Returns a shown page standing on the given tab. The caller owns it, and it goes away with
    // the caller's scope, so a test that builds pages in a loop gets a new one on each turn.
    std::unique_ptr<ErpControlCenterScreen> openPage(int tab = 0)
    {
        // Picks up what the test wrote with raw SQL or through the service since the constructor's
        // reload.
        state.reload();
        auto screen = std::make_unique<ErpControlCenterScreen>(state);
        pageMakeup::loaded(*screen);
        screen->resize(1000, 900);
        // The page has to be shown: tests rely on isVisible, on real mouse clicks and on measured
        // geometry.
        screen->show();
        screen->tabs()->setCurrentIndex(tab);
        // Runs the queued show and layout events, so that widgets have their geometry before a
        // test clicks or measures them.
        QApplication::processEvents();
        return screen;
    }

    // The centre in that language (light theme) on the tab.
    std::unique_ptr<ErpControlCenterScreen> openPageIn(const char *language, int tab)
    {
        // The language is switched before the screen is built, so its texts are made in that
        // language from the start.
        pageLanguage.use(QString::fromLatin1(language));
        return openPage(tab);
    }

    // The first enabled button of that name (cards repeat their action names).
    static void press(QWidget *root, const char *name)
    {
        // Cards of the same kind carry buttons of the same name, so with two submitted orders one
        // press of poApprove acts on one of them and leaves the other. Disabled buttons are passed
        // over. When none is enabled the failure is recorded but the test runs on, so the checks
        // after it may fail as well.
        for (QPushButton *button : root->findChildren<QPushButton *>(QString::fromLatin1(name))) {
            if (button->isEnabled()) {
                QTest::mouseClick(button, Qt::LeftButton);
                // Lets work queued by the click run before the caller looks at the page. The click
                // can replace the cards, and the pressed button with them, so the button is not
                // touched after this.
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no enabled button " << name;
    }
    static bool has(QWidget *root, const char *name)
    {
        // Counts hidden and disabled buttons too. False therefore means that the page no longer
        // offers the step at all, not that it is greyed out for now.
        return !root->findChildren<QPushButton *>(QString::fromLatin1(name)).isEmpty();
    }
    // One purchase order of two cables from the fixture's supplier, submitted for approval.
    void submitPurchaseOrder()
    {
        // Goes through the service rather than the form, so tests about other things do not depend
        // on the order form. Each call adds one more order, and two calls give two orders waiting
        // for approval.
        ErpService erp(db());
        Supplier supplier;
        // The order input carries both id and name, so the name is repeated here and has to match
        // the seeded row.
        supplier.id = supplierId;
        supplier.name = QStringLiteral("Acme Trading");
        PurchaseItem item;
        item.product.id = productId;
        item.product.name = QStringLiteral("Cable");
        // 2 cables at 5 make an order of 10. The landed cost test builds on this figure: 10 plus 4
        // of freight gives the purchase total of 14.
        item.qty = 2;
        item.unitCost = 5;
        const qint64 order = erp.createPurchaseOrder(QStringLiteral("Aram Ali"), QStringLiteral("IQD"), {item}, {},
                                                     supplier, 0, 1, 0);
        erp.submitPurchaseOrder(order);
    }

    // The order approved, received and billed, the bill not matched yet; and an open bank
    // reconciliation: every card then shows its next steps.
    void draftBillAndOpenReconciliation()
    {
        // Has to run while there are no other orders, because the two queries below take the order
        // and its line without a filter. The approval test therefore calls this first and adds its
        // extra orders afterwards.
        submitPurchaseOrder();
        ErpService erp(db());
        const qint64 order = scalar(QStringLiteral("SELECT id FROM purchase_orders")).toLongLong();
        const qint64 line = scalar(QStringLiteral("SELECT id FROM purchase_order_items")).toLongLong();
        // The steps build on each other: the order is approved, then received, then billed, each
        // with the ids of the step before.
        erp.approvePurchaseOrder(order, QStringLiteral("Aram Ali"), true);
        // The active warehouse with the lowest id receives the goods; the sort keeps the choice
        // the same once there are several.
        const qint64 warehouse
            = scalar(QStringLiteral("SELECT id FROM warehouses WHERE is_active = 1 ORDER BY id")).toLongLong();
        erp.receiveGoods(QStringLiteral("Aram Ali"), {ErpReceiptLine{line, 2, 0, {}, {}, {}}}, order, warehouse);
        // Bills the 2 received cables at the ordered price of 5. Quantity and price agree with the
        // order, which is why a test that matches this bill expects success.
        erp.createSupplierBill({ErpBillLine{line, 2, 5}}, order, QStringLiteral("A-1"), 0, 0);
        const qint64 wallet = walletId(db(), QStringLiteral("Cash \u2022 IQD"));
        // Read once, so that both ends of the period come from the same day even when midnight
        // passes between the two uses.
        const QDate today = QDate::currentDate();
        // Zero balances and no statement lines. The language test relies on this when it looks for
        // a closing and a difference of 0.00 and for 0/0 matched lines.
        erp.createReconciliation(wallet, QDateTime(today.addDays(-3), QTime(0, 0)), QDateTime(today, QTime(0, 0)), 0,
                                 0, QStringLiteral("Aram Ali"));
    }

    // The bill and reconciliation above and a sales order of one cable.
    void everyCardWithItsNextSteps()
    {
        // Comes before the sales order so that the purchase side is complete, which lets one setup
        // serve all the tabs of the language tests.
        draftBillAndOpenReconciliation();
        ErpService erp(db());
        // The order below takes its product and customer with first(), which needs lists that are
        // not empty; the reload fills them from the database.
        state.reload();
        SaleItem item;
        item.product = state.products.first();
        item.qty = 1;
        item.unitPrice = 20;
        item.unitFactor = 1;
        // The order is left unconfirmed, so its card still offers soConfirm and soCancel, which
        // the language tests look for.
        erp.createSalesOrder(QStringLiteral("Aram Ali"), QStringLiteral("IQD"), state.customers.first(), {item}, {}, 0, 1, 0);
    }

    qint64 supplierId = 0;
    qint64 productId = 0;
    qint64 customerId = 0;
    // As the last member it is destroyed before the other members and the base classes.
    PageLanguage pageLanguage{state};
};

// Takes one order through the page: 10 cables at 10 ordered, submitted and approved, 6 accepted,
// billed at 10.5, refused by the match, voided, billed again, matched and posted. Each step leaves
// the records the next one acts on, so none can be dropped or moved without changing the checks
// after it.
TEST_F(ErpCentreTest, ProcurementRunsFromOrderToPostedBill)
{
    auto page = openPage(0);
    shot(page.get(), QStringLiteral("erp_procurement_empty_ku"));

    // Confirm stays off while the order has no line. A quantity of "abc" adds none, and 10 cables
    // at 10 add the first, which turns confirm on and gives the total of 100 checked below.
    onDialog(QStringLiteral("erpNewPoDialog"), [](QDialog *dialog) {
        auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"));
        EXPECT_FALSE(confirm->isEnabled());
        type(dialog, "poQuantity", QStringLiteral("abc"));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("poAddLine")), Qt::LeftButton);
        EXPECT_FALSE(confirm->isEnabled());
        type(dialog, "poQuantity", QStringLiteral("10"));
        type(dialog, "poUnitCost", QStringLiteral("10"));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("poAddLine")), Qt::LeftButton);
        EXPECT_TRUE(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
    });
    press(page.get(), "erpNewPo");
    // A missing row reads as 0, and the assertion then stops the test here, since the later steps
    // all act on this order.
    const qint64 order = scalar(QStringLiteral("SELECT id FROM purchase_orders")).toLongLong();
    ASSERT_GT(order, 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT total FROM purchase_orders")).toDouble(), 100);
    EXPECT_EQ(barText(page.get()), QStringLiteral("PO بە سەرکەوتوویی دروست کرا."));

    press(page.get(), "poSubmit");
    press(page.get(), "poApprove");
    EXPECT_EQ(scalar(QStringLiteral("SELECT approved_by FROM purchase_orders")).toString(), QStringLiteral("Aram Ali"));

    // A typed expiry that is not a date is refused with a message over the form, which stays open
    // with what was typed, and nothing is received; the date put right, the receipt is posted.
    bool refusedOpen = false;
    QString keptAccepted;
    // The handler runs during the press below, so it can fill these locals by reference; they are
    // checked once the press has returned.
    onDialog(QStringLiteral("erpReceiveDialog"), [&](QDialog *dialog) {
        type(dialog, "grnAccepted", QStringLiteral("6"));
        type(dialog, "grnExpires", QStringLiteral("07/03/2026"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
        // Evaluated left to right, so isError is asked only when the dialog is still visible and
        // has a message bar.
        refusedOpen = dialog->isVisible() && MessageBar::current(dialog) && MessageBar::current(dialog)->isError();
        keptAccepted = dialog->findChild<QLineEdit *>(QStringLiteral("grnAccepted"))->text();
        // Asked while the refused form is still open, so a receipt written before the date was
        // checked would show up here.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM goods_receipts")).toLongLong(), 0);
        // A date written as year-month-day is accepted, and it is stored as midnight of that day,
        // as the check on goods_receipt_items expects.
        type(dialog, "grnExpires", QStringLiteral("2027-01-31"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
        // If the corrected form is refused as well, its message is reported and the form is
        // cancelled, so that an open form cannot hold up the rest of the test.
        if (dialog->isVisible()) {
            ADD_FAILURE() << barText(dialog).toStdString();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
        }
    });
    press(page.get(), "poReceive");
    EXPECT_TRUE(refusedOpen);
    EXPECT_EQ(keptAccepted, QStringLiteral("6"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT expires_at FROM goods_receipt_items")).toString(),
              QStringLiteral("2027-01-31T00:00:00.000"));
    // The receipt moves no stock yet: it says so, and the order shows what waits for a bill.
    EXPECT_EQ(barText(page.get()),
              QStringLiteral("وەرگرتنی کاڵا تۆمار کرا؛ کاڵاکان کاتێک دەچنە کۆگاوە کە فاکتورەکەیان تۆمار بکرێت."));
    // Still 0 after 6 cables were accepted. The same query gives 6 once the bill is posted.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {productId}).toDouble(), 0);
    // The figure that follows the order row's "received, not billed" label.
    const auto orderRowShows = [&](const QString &figure) {
        // Looks through the labels for the marker and compares everything after it, so the figure
        // has to be the last thing in the label. The first label with the marker decides, which
        // fits a page with one order.
        const QString marker = QStringLiteral("• وەرگیراوی فاکتورنەکراو");
        for (QLabel *label : page->findChildren<QLabel *>()) {
            const int at = label->text().indexOf(marker);
            if (at < 0)
                continue;
            QString rest = label->text().mid(at + marker.size());
            // Removes the direction isolates U+2066 to U+2069, the marks U+200E and U+200F and all
            // white space, leaving the bare digits to compare.
            rest.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}\\x{200E}\\x{200F}\\s]")));
            return rest == figure;
        }
        return false;
    };
    // 6 accepted and none billed yet leaves 6.00 waiting for a bill.
    EXPECT_TRUE(orderRowShows(QStringLiteral("6.00")));

    // The order's price was 10, so 10.5 is (10.5 - 10) / 10 = 5 % too high, the variance that the
    // match reports below. The quantity is left as the form offers it.
    onDialog(QStringLiteral("erpBillDialog"), [](QDialog *dialog) {
        type(dialog, "billSupplierNo", QStringLiteral(" A-77 "));
        type(dialog, "billCost", QStringLiteral("10.5"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
    });
    press(page.get(), "poBill");
    // Asserted, because matching and voiding below need this bill.
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM supplier_bills")).toLongLong(), 1);

    // The 5 % variance fails the match with the reason in the interface language.
    press(page.get(), "billMatch");
    EXPECT_EQ(barText(page.get()),
              QStringLiteral("کردارەکە جێبەجێ نەبوو: Cable: جیاوازی نرخ 5.00%"));
    page->refresh();
    shot(page.get(), QStringLiteral("erp_procurement_exception_ku"));

    onDialog(QStringLiteral("erpVoidDialog"), [](QDialog *dialog) {
        type(dialog, "voidReason", QStringLiteral("wrong price"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
    });
    // Voiding gives the 6 received cables back for billing: the next press of poBill finds an
    // enabled button on the same order.
    press(page.get(), "billVoid");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM supplier_bills")).toString(), QStringLiteral("voided"));

    // No cost is typed this time. The price the form offers is kept, and the match passes with it.
    onDialog(QStringLiteral("erpBillDialog"), [](QDialog *dialog) {
        type(dialog, "billSupplierNo", QStringLiteral("A-78"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
    });
    press(page.get(), "poBill");
    press(page.get(), "billMatch");
    EXPECT_EQ(barText(page.get()), QStringLiteral("Three-way matching سەرکەوتوو بوو."));
    press(page.get(), "billPost");
    // Two bills exist by now, the voided one and this one. Sorting by id downwards picks the
    // newer.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM supplier_bills ORDER BY id DESC LIMIT 1")).toString(),
              QStringLiteral("posted"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {productId}).toDouble(), 6);
    // The purchase is in the shared state without a reload by the test, so the posting made the
    // application read its lists again.
    EXPECT_EQ(state.purchases.size(), 1);
    // All 6 accepted cables are now covered by a posted bill, so nothing is left to bill.
    EXPECT_TRUE(orderRowShows(QStringLiteral("0.00")));
    shot(page.get(), QStringLiteral("erp_procurement_posted_ku"));
}

// Approving or rejecting an order and voiding an unposted bill are procurement steps: they run
// as they are, with no manager PIN asked even when one is set.
TEST_F(ErpCentreTest, ApprovalRejectionAndVoidAskNoManagerPin)
{
    db().saveSetting(QStringLiteral("manager_finance_pin_hash"), QStringLiteral("0000abcd"));
    // Without a PIN in force the page would have no reason to ask for one, and the checks below
    // would prove nothing.
    ASSERT_TRUE(db().managerPinIsSet());
    // The first order is approved and billed here, and the next two stay submitted: one for the
    // approval and one for the rejection. The bill is the one to be voided.
    draftBillAndOpenReconciliation();
    submitPurchaseOrder();
    submitPurchaseOrder();
    auto page = openPage(0);
    // Each row holds a button, the reason form it opens with its field (null when it opens none),
    // and a count with its expected value. The order matters: the approval takes the submitted
    // orders from 2 down to 1, and the rejection uses up the one that is left.
    const struct {
        const char *button;
        const char *form;
        const char *reasonField;
        const char *query;
        qint64 expected;
    } cases[] = {
        {"poApprove", nullptr, nullptr, "SELECT COUNT(*) FROM purchase_orders WHERE status = 'submitted'", 1},
        {"poReject", "erpRejectDialog", "rejectReason", "SELECT COUNT(*) FROM purchase_orders WHERE status = 'rejected'", 1},
        {"billVoid", "erpVoidDialog", "voidReason", "SELECT COUNT(*) FROM supplier_bills WHERE status = 'voided'", 1},
    };
    for (const auto &c : cases) {
        // A PIN prompt, were one to open, is counted and closed so the step cannot wait on it.
        auto asked = std::make_shared<bool>(false);
        // The flag is shared with the handler by a copied pointer. When no prompt opens, the
        // handler may outlive this turn of the loop, and a reference to a local of the loop would
        // then dangle.
        onDialog(QStringLiteral("managerPinDialog"), [asked](QDialog *dialog) {
            *asked = true;
            dialog->reject();
        });
        if (c.form) {
            // Holding c by reference is fine here, because it refers to an element of cases, which
            // lives until the end of the test.
            onDialog(QString::fromLatin1(c.form), [&c](QDialog *dialog) {
                type(dialog, c.reasonField, QStringLiteral("wrong supplier price"));
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
                if (dialog->isVisible())
                    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
            });
        }
        press(page.get(), c.button);
        EXPECT_FALSE(*asked) << c.button;
        // The message bar's text is added to the failure, since a refused step leaves its reason
        // there.
        EXPECT_EQ(scalar(QString::fromLatin1(c.query)).toLongLong(), c.expected) << c.button << " " << barText(page.get()).toStdString();
    }
}

// A posting that went through is told as saved when the application's reload after it fails; the
// bill is posted once, and its card shows the bill and its landed cost, which together are what
// the supplier is owed.
TEST_F(ErpCentreTest, APostingBeforeAFailingReloadIsToldAsSaved)
{
    // The bill is matched through the service before the page opens, so that the press under test
    // is the posting alone.
    draftBillAndOpenReconciliation();
    ErpService erp(db());
    const qint64 bill = scalar(QStringLiteral("SELECT id FROM supplier_bills")).toLongLong();
    // Added while the bill is still unposted, so that the posting has to carry the 4 into the
    // supplier's purchase.
    erp.addLandedCost(QStringLiteral("value"), QStringLiteral("Freight"), QStringLiteral("IQD"), bill, 4);
    ASSERT_TRUE(erp.matchSupplierBill(bill).value(QStringLiteral("matched")).toBool());
    auto page = openPage();
    // The application's reload counts this table's rows; the posting does not touch it.
    sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away"));
    press(page.get(), "billPost");
    // The name is restored straight after the press, so that the refresh and the checks below work
    // on the complete set of tables.
    sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates"));
    // Compares the beginning only, because the cause of the failed reload follows the fixed
    // sentence.
    EXPECT_TRUE(barText(page.get()).startsWith(tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"))))
        << barText(page.get()).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM supplier_bills")).toString(), QStringLiteral("posted"));
    // One row shows that the failing reload neither undid the posting nor made it run twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchases")).toInt(), 1);
    // 2 cables at 5 and 4 of freight: the supplier's purchase is the bill and its landed cost.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT total FROM purchases")).toDouble(), 14);
    // The reload after the posting failed, so the page is made to read again before its labels are
    // looked at.
    page->refresh();
    QApplication::processEvents();
    // The isolates around figures are taken out, so that a plain text such as "Landed cost: 4" can
    // be found inside a label.
    QStringList lines;
    for (QLabel *label : page->findChildren<QLabel *>())
        lines << format::withoutIsolates(label->text());
    EXPECT_TRUE(lines.filter(QStringLiteral("10")).size() > 0);
    EXPECT_TRUE(lines.filter(QStringLiteral("Landed cost: 4")).size() > 0) << lines.join(QLatin1Char('|')).toStdString();
}

// Takes a sales order of 3 cables from creation through confirmation to delivery, with one
// delivery refused on the way because no receiver was named. The delivery also makes the invoice,
// so there is no separate step for it.
TEST_F(ErpCentreTest, SalesOrdersAreConfirmedDeliveredAndInvoiced)
{
    // Seeded stock is 0. This gives 10 to deliver from, and it is written before openPage so that
    // the page's state holds it.
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 10 WHERE id = ?"), {productId});
    auto page = openPage(1);
    onDialog(QStringLiteral("erpNewSalesOrderDialog"), [](QDialog *dialog) {
        type(dialog, "soQuantity", QStringLiteral("3"));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("soAddLine")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
    });
    press(page.get(), "erpNewSalesOrder");
    // Asserted, because the confirmation and the delivery act on this order.
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sales_orders")).toLongLong(), 1);
    press(page.get(), "soConfirm");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM sales_orders")).toString(), QStringLiteral("confirmed"));

    // Without a receiver the delivery is refused over its form, which stays open for the name.
    bool refusedOpen = false;
    onDialog(QStringLiteral("erpFulfillDialog"), [&](QDialog *dialog) {
        // The same button is pressed twice, before and after the name is typed; that works because
        // the refusal leaves the form standing.
        auto *deliver = dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"));
        QTest::mouseClick(deliver, Qt::LeftButton);
        refusedOpen = dialog->isVisible() && MessageBar::current(dialog) && MessageBar::current(dialog)->isError();
        // The refused attempt must not have moved the order on: it is still confirmed, not
        // fulfilled.
        EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM sales_orders")).toString(), QStringLiteral("confirmed"));
        type(dialog, "soReceiver", QStringLiteral("Karwan"));
        QTest::mouseClick(deliver, Qt::LeftButton);
        if (dialog->isVisible()) {
            ADD_FAILURE() << barText(dialog).toStdString();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
        }
    });
    press(page.get(), "soFulfill");
    EXPECT_TRUE(refusedOpen);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM sales_orders")).toString(), QStringLiteral("fulfilled"));
    // One invoice in the shared state shows both that the delivery created it and that the lists
    // were read again.
    EXPECT_EQ(state.invoices.size(), 1);
    // A fulfilled order has no further delivery, so the button is gone rather than disabled.
    EXPECT_FALSE(has(page.get(), "soFulfill"));
    shot(page.get(), QStringLiteral("erp_sales_orders_ku"));
}

// Moves stock between warehouses, starting from a single one. The first press of the transfer
// button is refused in the message bar, which is why no handler is registered for it; once a
// second warehouse is added the same button opens the form.
TEST_F(ErpCentreTest, InventoryAddsWarehousesAndTransfersStock)
{
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 10 WHERE id = ?"), {productId});
    auto page = openPage(2);
    press(page.get(), "invTransfer");
    EXPECT_EQ(barText(page.get()), QStringLiteral("دوو کۆگا و یەک کاڵا پێویستە."));

    // The code is typed in small letters with spaces around it and is expected in the table as
    // "BR2", so it is trimmed and put in capitals on the way.
    onDialog(QStringLiteral("erpWarehouseDialog"), [](QDialog *dialog) {
        type(dialog, "whCode", QStringLiteral(" br2 "));
        type(dialog, "whName", QStringLiteral("Branch two"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
    });
    press(page.get(), "invNewWarehouse");
    EXPECT_EQ(scalar(QStringLiteral("SELECT code FROM warehouses WHERE name = 'Branch two'")).toString(),
              QStringLiteral("BR2"));

    // Only the quantity is typed. The form's preselected warehouses and product are used, and the
    // check below shows that they lead to BR2.
    onDialog(QStringLiteral("erpTransferDialog"), [](QDialog *dialog) {
        type(dialog, "trQuantity", QStringLiteral("4"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
    });
    press(page.get(), "invTransfer");
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ws.quantity FROM warehouse_stock ws JOIN warehouses w ON "
                                           "w.id = ws.warehouse_id WHERE w.code = 'BR2'")).toDouble(), 4);
    // 4 of the 10 cables changed warehouse, so the product's total stays 10. A transfer that also
    // booked stock in or out would show here.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {productId}).toDouble(), 10);
    shot(page.get(), QStringLiteral("erp_inventory_ku"));
}

// A warehouse tile adds the base units of all its products, a bag and a bottle alike, so it says
// so under the number, in the page's language.
TEST_F(ErpCentreTest, AWarehouseTileSaysWhatItsNumberCounts)
{
    // A second product with a unit label of its own, so that the tile has to add unlike units.
    sql::exec(raw(), QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, unit_label) "
                                    "VALUES ('Oil', 'O-1', 8, 5, 0, 'لیتر')"));
    const qint64 oil = sql::lastInsertId(raw());
    ErpService erp(db());
    const qint64 main = scalar(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1")).toLongLong();
    // The count puts 7 cables and 3 of the oil into the main warehouse. The tile then reads 7 + 3
    // = 10.00, from 2 products.
    erp.postStockCount(QStringLiteral("Aram Ali"), {{productId, 7}, {oil, 3}}, {}, main);
    state.setAppLanguage(QStringLiteral("ar"));
    auto page = openPage(2);
    QStringList tiles;
    for (QLabel *value : page->findChildren<QLabel *>(QStringLiteral("metricValue"))) {
        // The caption is searched for inside the number's own parent, so each number is paired
        // with the caption of its tile. Numbers without a caption are left out.
        if (auto *counted = value->parentWidget()->findChild<QLabel *>(QStringLiteral("metricCounted")))
            tiles << format::withoutIsolates(value->text()) + QStringLiteral(" | ") + format::withoutIsolates(counted->text());
    }
    EXPECT_TRUE(tiles.contains(QStringLiteral("10.00 | وحدة أساسية من 2 منتج"))) << tiles.join('\n').toStdString();
    // Back to Kurdish, which tests that choose no language expect in their texts.
    state.setAppLanguage(QStringLiteral("ku"));
}

// A transfer that went through is spent even when the application's reload after it fails: the
// form closes, so the same stock is not moved twice, and the page says it was saved.
TEST_F(ErpCentreTest, AWriteWhoseReloadFailsClosesItsFormAndSaysItWasSaved)
{
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 10 WHERE id = ?"), {productId});
    // The transfer form opens once there are two warehouses; with one, the page answers with a
    // message instead.
    ErpService(db()).addWarehouse(QString(), QStringLiteral("BR2"), QStringLiteral("Branch two"));
    auto page = openPage(2);
    // Starts as true, so that the test fails if the form never opens and the handler never runs.
    bool stillOpen = true;
    // The table is dropped from inside the form, after the page has loaded, so that nothing before
    // the transfer's own reload is disturbed.
    onDialog(QStringLiteral("erpTransferDialog"), [&](QDialog *dialog) {
        type(dialog, "trQuantity", QStringLiteral("4"));
        // The reload after the transfer reads a table the transfer does not touch.
        sql::exec(raw(), QStringLiteral("DROP TABLE expenses"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
        stillOpen = dialog->isVisible();
        // If the form were still there, this second press would repeat the transfer and BR2 would
        // hold 8 instead of 4.
        if (stillOpen)
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();
    });
    press(page.get(), "invTransfer");
    EXPECT_FALSE(stillOpen) << "the transfer is not offered a second time";
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ws.quantity FROM warehouse_stock ws JOIN warehouses w ON "
                                           "w.id = ws.warehouse_id WHERE w.code = 'BR2'")).toDouble(), 4);
    const QString shown = MessageBar::lastText(page.get());
    // Looks for the fixed sentence inside the text, since the reason for the failed reload is
    // shown along with it.
    EXPECT_TRUE(shown.contains(tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:")))) << shown.toStdString();
}

// The count form shows what the warehouse holds on record; its count field takes numbers only, and
// a refused count keeps the form with what was typed, the refusal shown over it.
TEST_F(ErpCentreTest, AStockCountShowsTheQuantityOnRecordAndARefusalKeepsTheForm)
{
    ErpService erp(db());
    const qint64 main = scalar(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1")).toLongLong();
    // Gives the warehouse 7 cables on record, the figure the form has to show as 7.00.
    erp.postStockCount(QStringLiteral("Aram Ali"), {{productId, 7}}, {}, main);
    auto page = openPage(2);
    // Filled by the handler while the form is open and checked after the press, when the form is
    // gone.
    QString expected, typed, refusal, keptNote;
    bool stayed = false, framed = false;
    onDialog(QStringLiteral("erpCountDialog"), [&](QDialog *dialog) {
        // The form stands framed over the centre's window, which is dimmed behind it.
        framed = dialog->property("sheetFrame").toBool() && sheet_frame::backdropOf(page->window()) != nullptr;
        expected = dialog->findChild<QLabel *>(QStringLiteral("cntExpected"))->text();
        auto *counted = dialog->findChild<QLineEdit *>(QStringLiteral("cntQuantity"));
        // Sent key by key, so the field's own filter is at work: of "a1b2" the letters are dropped
        // and "12" remains.
        QTest::keyClicks(counted, QStringLiteral("a1b2"));
        typed = counted->text();
        // The emptied field is what makes the first posting fail. The note is typed before that
        // attempt so that it can be seen to survive the refusal.
        counted->clear();
        type(dialog, "cntNote", QStringLiteral("Shelf B"));
        auto *post = dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"));
        QTest::mouseClick(post, Qt::LeftButton);
        stayed = dialog->isVisible();
        refusal = barText(dialog);
        keptNote = dialog->findChild<QLineEdit *>(QStringLiteral("cntNote"))->text();
        // A count replaces the quantity on record, so the warehouse ends at 5, not at 7 + 5 or 7 -
        // 5.
        type(dialog, "cntQuantity", QStringLiteral("5"));
        QTest::mouseClick(post, Qt::LeftButton);
        if (dialog->isVisible()) {
            ADD_FAILURE() << barText(dialog).toStdString();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
        }
    });
    press(page.get(), "invCount");
    EXPECT_TRUE(framed);
    // The expected text is put together like the label: the translated caption, a space, then the
    // figure wrapped in direction isolates.
    EXPECT_EQ(expected, ZeltoI18n::translate(QStringLiteral("بڕی تۆمارکراو لە کۆگا:")) + QLatin1Char(' ')
                            + form_ui::isolated(QStringLiteral("7.00")));
    EXPECT_EQ(typed, QStringLiteral("12"));
    EXPECT_TRUE(stayed);
    // The reason stands at the end, after a general opening sentence, so just the end is compared.
    EXPECT_TRUE(refusal.endsWith(ZeltoI18n::translate(QStringLiteral("Counted quantities are invalid")))) << refusal.toStdString();
    EXPECT_EQ(keptNote, QStringLiteral("Shelf B"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?"),
                            {main, productId})
                         .toDouble(),
                     5);
    // The first count also left a row in this table. The newest row is the one from the form, and
    // it keeps the note as its reason.
    EXPECT_EQ(scalar(QStringLiteral("SELECT reason FROM stock_count_items ORDER BY id DESC LIMIT 1")).toString(),
              QStringLiteral("Shelf B"));
}

// The stock tab follows what the rest of the program does: a sale at the till takes stock from the
// main warehouse, and after the state's reload the tab shows it, at once while it is on screen (its
// tabs staying there meanwhile) and as it is next shown while it is held hidden. A theme or a
// language switch reads nothing again.
TEST_F(ErpCentreTest, TheInventoryTabFollowsASaleMadeElsewhere)
{
    ErpService erp(db());
    const qint64 main = scalar(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1")).toLongLong();
    // Starts the main warehouse at 110, from which each till sale takes one: 109 after the first
    // and 108 after the second.
    erp.postStockCount(QStringLiteral("Aram Ali"), {{productId, 110}}, {}, main);
    auto page = openPage(2);
    // Each loaded signal stands for one finished reading of the lists, so comparing counts shows
    // whether something made the page read again.
    QSignalSpy reads(page.get(), &ErpControlCenterScreen::loaded);
    // Searches the inventory tab alone, because the control tab uses the same object name for its
    // figures. An empty text is returned while there are no tiles, so waiting on this cannot fail
    // on an empty list.
    const auto mainStock = [&] {
        const auto values = page->tabs()->widget(2)->findChildren<QLabel *>(QStringLiteral("metricValue"));
        return values.isEmpty() ? QString() : format::withoutIsolates(values.first()->text());
    };
    ASSERT_EQ(mainStock(), QStringLiteral("110.00"));
    // Counts up to give each sale an invoice number of its own, TILL-1 and then TILL-2.
    int sold = 0;
    const auto sellOneAtTheTill = [&] {
        // The first reload gives the sale a current copy of the product. The one after
        // createInvoice is what tells the page that something changed, since the sale itself goes
        // past it straight to the database.
        state.reload();
        SaleItem item;
        item.product = state.products.first();
        item.qty = 1;
        item.unitPrice = 20;
        item.unitFactor = 1;
        InvoiceInput sale;
        sale.invoiceNumber = QStringLiteral("TILL-%1").arg(++sold);
        sale.items = {item};
        // One cable at 20, so the sale is paid in full.
        sale.paid = 20;
        sale.paymentMethod = QStringLiteral("Cash");
        db().createInvoice(sale);
        state.reload();
    };

    sellOneAtTheTill();
    EXPECT_FALSE(page->isLoading()) << "the tabs stay on screen while the lists are read again";
    // The new figure arrives a little later than the reload, so it is waited for rather than read
    // at once.
    EXPECT_TRUE(pageMakeup::waitFor([&] { return mainStock() == QStringLiteral("109.00"); })) << mainStock().toStdString();

    page->hide();
    // Taken after hiding and before the sale, so that a read made by the hidden page would raise
    // the count.
    const qsizetype whileShown = reads.count();
    sellOneAtTheTill();
    QApplication::processEvents();
    EXPECT_EQ(reads.count(), whileShown) << "a hidden centre reads nothing";
    // The label keeps the old figure while the page is hidden. This is the starting point for
    // seeing 108 appear once it is shown.
    EXPECT_EQ(mainStock(), QStringLiteral("109.00"));
    page->show();
    EXPECT_TRUE(pageMakeup::waitFor([&] { return mainStock() == QStringLiteral("108.00"); })) << mainStock().toStdString();

    // The loading has to be over before the count is taken, or a late signal from the show would
    // be blamed on the theme switch.
    ASSERT_TRUE(pageMakeup::waitFor([&] { return !page->isLoading(); }));
    QApplication::processEvents();
    const qsizetype settled = reads.count();
    // Dark and back to light: two changes, after which the page must stand as before with nothing
    // read again.
    state.setAppThemeMode(QStringLiteral("dark"));
    state.setAppThemeMode(QStringLiteral("light"));
    state.unlockControlCenterSession();
    QApplication::processEvents();
    EXPECT_EQ(reads.count(), settled);
    EXPECT_EQ(mainStock(), QStringLiteral("108.00"));
}

// Reconciles one deposit of 250 with a statement of the same amount: import from CSV, automatic
// match, finalize.
TEST_F(ErpCentreTest, BankingImportsMatchesAndFinalizes)
{
    const qint64 wallet = walletId(db(), QStringLiteral("Cash \u2022 IQD"));
    const QDate today = QDate::currentDate();
    db().postWalletTransaction(250, QStringLiteral("IQD"), 1, {}, QStringLiteral("Deposit"), QStringLiteral("income"), wallet);
    ErpService erp(db());
    // An opening of 0 and the one statement line of 250 lead to the closing of 250, so the figures
    // agree when the reconciliation is finalized.
    erp.createReconciliation(wallet, QDateTime(today.addDays(-3), QTime(0, 0)), QDateTime(today, QTime(0, 0)), 0, 250,
                             QStringLiteral("Aram Ali"));
    auto page = openPage(3);
    // Balances read with two decimals and no grouping.
    QStringList cardLines;
    for (QLabel *label : page->tabs()->currentWidget()->findChildren<QLabel *>(QStringLiteral("cardLine")))
        cardLines << format::withoutIsolates(label->text());
    EXPECT_TRUE(cardLines.join(u'|').contains(QStringLiteral("Closing: 250.00 • "))) << cardLines.join(u'|').toStdString();
    onDialog(QStringLiteral("erpCsvDialog"), [today](QDialog *dialog) {
        // A header row and one line. The reference is left empty, so the date, the description and
        // the amount are what this line has in common with the deposit.
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("csvText"))
            ->setPlainText(QStringLiteral("date,description,reference,amount\n") + today.toString(Qt::ISODate)
                           + QStringLiteral(",Deposit,,250\n"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
    });
    press(page.get(), "bankCsv");
    // 1 and not 2: the header row is not taken for a statement line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM bank_statement_lines")).toLongLong(), 1);
    press(page.get(), "bankAuto");
    EXPECT_EQ(scalar(QStringLiteral("SELECT match_status FROM bank_statement_lines")).toString(), QStringLiteral("matched"));
    press(page.get(), "bankFinalize");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM bank_reconciliations")).toString(), QStringLiteral("reconciled"));
    // A reconciled statement is closed, so the card no longer offers to finalize it.
    EXPECT_FALSE(has(page.get(), "bankFinalize"));
    shot(page.get(), QStringLiteral("erp_banking_ku"));
}

// Invoices keep their dues in base money: the total adds them as stored under the main currency,
// each open invoice tells its due in its own currency at its rate, and a reminder card its due
// under the main currency.
TEST_F(ErpCentreTest, ReceivablesAddUpInTheMainCurrencyAndEachInvoiceReadsInItsOwn)
{
    // Collects the texts of the labels with one object name under a widget, in the order
    // findChildren gives them and without isolates.
    const auto texts = [](QWidget *root, const char *name) {
        QStringList found;
        for (QLabel *label : root->findChildren<QLabel *>(QString::fromLatin1(name)))
            found << format::withoutIsolates(label->text());
        return found;
    };
    const auto tileTexts = [](QWidget *tile) {
        QStringList found;
        for (QLabel *label : tile->findChildren<QLabel *>())
            found << format::withoutIsolates(label->text());
        return found;
    };
    {
        // This page lives in a block of its own and is gone before the invoices are inserted. The
        // second page is then built on the new rows.
        auto empty = openPage(4);
        QWidget *tile = empty->findChild<QWidget *>(QStringLiteral("recvTotal"));
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tileTexts(tile).contains(QStringLiteral("0.00"))) << tileTexts(tile).join(u'|').toStdString();
        EXPECT_TRUE(tileTexts(tile).contains(QStringLiteral("IQD")));
        // With no invoices there are no rows, so the rows counted further down come from the
        // inserted invoices.
        EXPECT_TRUE(texts(empty->tabs()->currentWidget(), "rowSubtitle").isEmpty());
    }

    // Ten days before today keeps the invoices overdue whenever the test runs. The same day serves
    // as invoice date and due date.
    const QString due = QDate::currentDate().addDays(-10).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000");
    // The totals are in base money. INV-2 is kept as 262000 at a rate of 1310, which reads as
    // 262000 / 1310 = 200 USD in its own currency.
    for (const auto &[no, currency, total, rate] : {std::tuple{"INV-1", "IQD", 1000.0, 1.0},
                                                    std::tuple{"INV-2", "USD", 262000.0, 1310.0},
                                                    std::tuple{"INV-3", "IQD", 500.0, 1.0}})
        sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, due_date, "
                                        "subtotal, discount, tax, total, paid, payment_method, currency, exchange_rate) "
                                        "VALUES (?, ?, 'Rawa', ?, ?, ?, 0, 0, ?, 0, 'Credit', ?, ?)"),
                  {QString::fromLatin1(no), customerId, due, due, total, total, QString::fromLatin1(currency), rate});
    auto page = openPage(4);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("recvTotal_USD")), nullptr);
    QWidget *tile = page->findChild<QWidget *>(QStringLiteral("recvTotal"));
    ASSERT_NE(tile, nullptr);
    // 1000 + 262000 + 500 = 263500. Adding the dollar invoice as 200 would give 1700 instead.
    EXPECT_TRUE(tileTexts(tile).contains(QStringLiteral("263500.00"))) << tileTexts(tile).join(u'|').toStdString();
    EXPECT_TRUE(tileTexts(tile).contains(QStringLiteral("IQD")));
    EXPECT_FALSE(tileTexts(tile).contains(QStringLiteral("USD")));

    const QStringList rows = texts(page->tabs()->currentWidget(), "rowSubtitle");
    // The size is asserted before the loop below reads three rows by index.
    ASSERT_EQ(rows.size(), 3) << rows.join(u'|').toStdString();
    const QStringList figures{QStringLiteral("1000.00 IQD • "), QStringLiteral("200.00 USD • "),
                              QStringLiteral("500.00 IQD • ")};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rows[i].startsWith(figures[i])) << rows[i].toStdString();

    onDialog(QStringLiteral("erpRemindersDialog"), [](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
    });
    press(page.get(), "recvGenerate");
    // One reminder for each of the three open invoices.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM receivable_reminders")).toLongLong(), 3);
    const QStringList lines = texts(page.get(), "cardLine");
    // The reminder of INV-2 keeps the base amount under the main currency. The next check guards
    // against the mix-up of 262000 with the dollar code.
    EXPECT_TRUE(lines.contains(QStringLiteral("in_app • 262000.00 IQD"))) << lines.join(u'|').toStdString();
    EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("262000.00 USD")));
    press(page.get(), "recvMarkSent");
    // All three cards carry this button, and press acts on the first enabled one, so exactly one
    // reminder is marked as sent.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM receivable_reminders WHERE status = 'sent'")).toLongLong(), 1);
    shot(page.get(), QStringLiteral("erp_receivables_ku"));
}

TEST_F(ErpCentreTest, ControlTabCountsAndReadsInEnglish)
{
    // The language is set both for the running program and in the stored settings, so that the two
    // agree when openPage reloads the state.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    db().saveSetting(QStringLiteral("app_language"), QStringLiteral("en"));
    // A single order waiting for approval gives the pending tile its 1.
    submitPurchaseOrder();
    auto page = openPage(5);
    QWidget *tile = page->findChild<QWidget *>(QStringLiteral("metric_purchase_orders_pending"));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->findChild<QLabel *>(QStringLiteral("metricValue"))->text().contains(QLatin1Char('1')));
    EXPECT_EQ(page->tabs()->tabText(1), QStringLiteral("Sales orders"));
    shot(page.get(), QStringLiteral("erp_control_en"));
    page->tabs()->setCurrentIndex(0);
    shot(page.get(), QStringLiteral("erp_procurement_en"));

    // A refusal is shown without its kind prefix and translated.
    // The reason form stays open under it.
    QString refusal;
    // Confirmed without a reason, so the rejection is refused. The form is then cancelled by hand,
    // because the refusal leaves it open.
    onDialog(QStringLiteral("erpRejectDialog"), [&](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
        // Stays empty when the form has closed, which makes the comparison below fail instead of
        // reading a message from a closed form.
        refusal = dialog->isVisible() ? barText(dialog) : QString();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
    });
    press(page.get(), "poReject");
    EXPECT_EQ(refusal, QStringLiteral("The operation was not completed: A rejection reason is required"));
    // The refused rejection left the order submitted, so it can still be approved by the next
    // press.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM purchase_orders")).toString(), QStringLiteral("submitted"));
    press(page.get(), "poApprove");
    EXPECT_FALSE(has(page.get(), "poApprove"));
}

// Resizes the page until the widget inside it is the given width (a scroll bar that comes or goes
// changes what the page leaves it).
void widenTo(QWidget *page, QWidget *inner, int width)
{
    // Each turn adds the missing width to the page: with a page of 1000 around a widget of 960,
    // asking for 900 resizes the page to 940. If a scroll bar changes the difference, the next
    // turn corrects it, with four turns at most.
    for (int attempt = 0; attempt < 4 && inner->width() != width; ++attempt) {
        page->resize(page->width() + width - inner->width(), 3000);
        QApplication::processEvents();
    }
    // An assertion in a helper leaves the helper, not the test. The failure is recorded and the
    // caller goes on with the width that was reached.
    ASSERT_EQ(inner->width(), width);
}

// Checks the widths at which the metrics grid changes its number of columns, and the width at
// which the section's action moves from under its heading to beside it.
TEST_F(ErpCentreTest, ControlTabMetricsAndSectionFollowTheWidth)
{
    auto page = openPage(5);
    QWidget *grid = page->findChild<QWidget *>(QStringLiteral("erpMetrics"));
    ASSERT_NE(grid, nullptr);
    // Takes the grid's direct children whose names begin with metric_. The metricValue labels
    // inside the tiles do not fit the pattern.
    const QList<QWidget *> tiles = grid->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^metric_")),
                                                                 Qt::FindDirectChildrenOnly);
    ASSERT_EQ(tiles.size(), 7);
    // The widths sit on both sides of each step: 901 still has three columns and 900 has two, 561
    // has two and 560 has one. The last value is a tile's width divided by its height, so at 2.6 a
    // tile 260 wide is 100 high; tiles in a single column are flatter, at 3.6.
    const struct {
        int width, columns;
        double widthPerHeight;
    } cases[] = {{1000, 3, 2.6}, {901, 3, 2.6}, {900, 2, 2.6}, {700, 2, 2.6}, {561, 2, 2.6}, {560, 1, 3.6}, {500, 1, 3.6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        widenTo(page.get(), grid, c.width);
        // Tiles in the same column share their left edge, so the number of different x values is
        // the number of columns.
        QSet<int> columns;
        for (QWidget *tile : tiles) {
            columns << tile->x();
            // The tolerance takes up the rounding of widths and heights to whole pixels.
            EXPECT_NEAR(double(tile->width()) / tile->height(), c.widthPerHeight, 0.05);
        }
        EXPECT_EQ(columns.size(), c.columns);
    }

    // The section's action stands beside its heading from 700, under it below.
    QWidget *section = nullptr;
    // Sections share their object name, so the wanted one is found as the visible one that holds
    // the diagnostic button.
    for (QWidget *candidate : page->findChildren<QWidget *>(QStringLiteral("erpSection")))
        if (candidate->isVisible() && candidate->findChild<QPushButton *>(QStringLiteral("erpDiagnostic")))
            section = candidate;
    ASSERT_NE(section, nullptr);
    QWidget *actions = section->findChild<QWidget *>(QStringLiteral("sectionActions"));
    // 699 and 700 stand on either side of the change. 500 comes after 1200 to show that the action
    // also goes back under the heading when the page shrinks.
    for (const auto &[width, beside] : {std::pair{699, false}, std::pair{700, true}, std::pair{1200, true}, std::pair{500, false}}) {
        SCOPED_TRACE(width);
        widenTo(page.get(), section, width);
        // The lowest edge among the section's own labels. An action that starts above it stands
        // beside the heading, and one that starts at or below it stands underneath.
        int headingBottom = 0;
        for (QLabel *label : section->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            headingBottom = std::max(headingBottom, label->geometry().bottom());
        EXPECT_EQ(actions->y() < headingBottom, beside);
    }
}

// While an action runs, the thin bar shows and the busy controls are off; the diagnostic button
// stays enabled, and a press on it then does nothing.
TEST_F(ErpCentreTest, WhileAnActionRunsTheBusyLineShowsAndASecondActionDoesNothing)
{
    auto page = openPage(5);
    auto *line = page->findChild<QWidget *>(QStringLiteral("erpBusyLine"));
    auto *refresh = page->findChild<QToolButton *>(QStringLiteral("erpRefresh"));
    auto *copy = page->findChild<QPushButton *>(QStringLiteral("erpDiagnostic"));
    // Asserted together, since everything below uses the three pointers.
    ASSERT_TRUE(line && refresh && copy);
    EXPECT_FALSE(line->isVisible());
    int copies = 0;
    // Each starts at the opposite of what is expected, so the checks fail if the clipboard never
    // changes.
    bool lineShown = false, refreshEnabled = true, copyEnabled = false;
    // The diagnostic action writes to the clipboard, and this signal arrives while it is still
    // running. That gives the test a moment inside the action in which to look at the page.
    const QMetaObject::Connection watch = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] {
        // Only the first change is examined. A second one would mean that the nested press below
        // started the action again, and the count of 2 would give it away.
        if (++copies > 1)
            return;
        lineShown = line->isVisible();
        refreshEnabled = refresh->isEnabled();
        copyEnabled = copy->isEnabled();
        // Pressed while the first action is unfinished. The button is enabled, so it is the screen
        // that has to turn the second request down.
        QTest::mouseClick(copy, Qt::LeftButton);
    });
    QTest::mouseClick(copy, Qt::LeftButton);
    // The clipboard outlives this test, and the handler refers to locals, so a later change must
    // not reach it.
    QObject::disconnect(watch);
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(lineShown);
    EXPECT_FALSE(refreshEnabled);
    EXPECT_TRUE(copyEnabled);
    // Once the action is over, the line is hidden and the refresh button works again.
    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(refresh->isEnabled());
    // A line break, two spaces and a quotation mark: the copied text is laid out with one indented
    // key to a line.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\n  \"")));
}

// The centre's number fields read a point as the decimal point; a comma, whether typed as a
// decimal point or to group thousands, leaves the text no number, and the form's fallback is used.
TEST(ErpCentreText, ANumberFieldReadsAPointAndNoComma)
{
    // Each row gives the typed text, the fallback and the expected result. Fallbacks differ from
    // the number where that tells something: "0" with a fallback of -1 gives 0, so a typed zero is
    // not taken for a missing number. Spaces around a number are ignored, and "1e400" is beyond
    // the range of a double, so it gives the fallback.
    const struct {
        const char *typed;
        double fallback;
        double read;
    } cases[] = {{"2.5", 0, 2.5},    {" 12 ", 0, 12},     {"-40.25", 0, -40.25}, {"0", -1, 0},
                 {"2,5", 0, 0},      {"1,000", 0, 0},     {"1,000.50", -1, -1},  {",", 0, 0},
                 {"", -1, -1},       {"abc", 0, 0},       {"1e400", 0, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ErpControlCenterScreen::fieldNumber(QString::fromLatin1(c.typed), c.fallback), c.read) << c.typed;
}

// A closing balance typed with a thousands comma is sent as 0; a quantity typed with a decimal
// comma adds no line to a new order.
TEST_F(ErpCentreTest, ACommaInAFormsNumberIsNoNumber)
{
    auto page = openPage(3);
    // The opening with a point is read as 2.5, while the closing "1,000" is no number and falls
    // back to 0. The form accepts both, so the row is saved with these values.
    onDialog(QStringLiteral("erpReconciliationDialog"), [](QDialog *dialog) {
        type(dialog, "recOpening", QStringLiteral("2.5"));
        type(dialog, "recClosing", QStringLiteral("1,000"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
        if (dialog->isVisible())
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
    });
    press(page.get(), "bankNew");
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT opening_balance FROM bank_reconciliations")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT closing_balance FROM bank_reconciliations")).toDouble(), 0);

    // The order form belongs to the procurement tab, so the same page is switched over.
    page->tabs()->setCurrentIndex(0);
    QApplication::processEvents();
    // Set to the opposite of the expected results, so a form that does not open makes both checks
    // fail.
    bool addedOnComma = true, addedOnPoint = false;
    onDialog(QStringLiteral("erpNewPoDialog"), [&](QDialog *dialog) {
        auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"));
        auto *add = dialog->findChild<QToolButton *>(QStringLiteral("poAddLine"));
        type(dialog, "poQuantity", QStringLiteral("2,5"));
        QTest::mouseClick(add, Qt::LeftButton);
        // Confirm is enabled once the order has a line, so its state tells whether the add button
        // accepted the quantity.
        addedOnComma = confirm->isEnabled();
        type(dialog, "poQuantity", QStringLiteral("2.5"));
        QTest::mouseClick(add, Qt::LeftButton);
        addedOnPoint = confirm->isEnabled();
        // The form is cancelled even though it now has a line, and the count below shows that
        // nothing of it was stored.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
    });
    press(page.get(), "erpNewPo");
    EXPECT_FALSE(addedOnComma);
    EXPECT_TRUE(addedOnPoint);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_orders")).toLongLong(), 0);
}

// Checks the chip labels and colours, the money format and the date format, which need no database
// and no page.
TEST(ErpCentreText, StatusLabelsMoneyAndDates)
{
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(ErpControlCenterScreen::statusLabel(QStringLiteral("pending")), QStringLiteral("Pending"));
    // A status the screen does not know is shown as its code in capitals with spaces for
    // underscores, so awaiting_parts becomes AWAITING PARTS.
    EXPECT_EQ(ErpControlCenterScreen::statusLabel(QStringLiteral("awaiting_parts")), QStringLiteral("AWAITING PARTS"));
    EXPECT_EQ(ErpControlCenterScreen::statusLabel(QStringLiteral("partially_received")), QStringLiteral("Partially received"));
    EXPECT_EQ(ErpControlCenterScreen::statusColor(QStringLiteral("expired")), ZeltoColors::error);
    EXPECT_EQ(ErpControlCenterScreen::statusColor(QStringLiteral("partially_received")), ZeltoColors::orange);
    // Amounts: two decimals, a point, no grouping and the currency's code; dates: year/month/day
    // as written, whatever the zone.
    const struct {
        // A null value counts as 0, an empty currency takes the one given last (IQD), and spaces
        // around a code are trimmed. Numbers may also come as text. -0.125 becomes -0.13, so a
        // half is rounded away from zero.
        QVariant value;
        const char *currency;
        const char *shown;
    } amounts[] = {
        {QVariant(), "", "0.00 IQD"},
        {1234.5, "USD", "1234.50 USD"},
        {QStringLiteral("24000"), " IQD ", "24000.00 IQD"},
        {-0.125, "EUR", "-0.13 EUR"},
        {1234567.891, "IQD", "1234567.89 IQD"},
    };
    for (const auto &c : amounts)
        EXPECT_EQ(ErpControlCenterScreen::money(c.value, QString::fromLatin1(c.currency), QStringLiteral("IQD")),
                  QString::fromLatin1(c.shown));
    const struct {
        // The day is taken as written and not moved to another zone: 23:30 in UTC and 01:30 at
        // +05:00 both stay on 7 March. Text in another form, or with a month 13, is returned
        // unchanged, and a null value gives an empty text.
        QVariant value;
        QString shown;
    } dates[] = {
        {QStringLiteral("2024-03-07T10:20:00.000"), QStringLiteral("2024/03/07")},
        {QStringLiteral("2024-03-07"), QStringLiteral("2024/03/07")},
        {QStringLiteral("2024-03-07 23:59:59"), QStringLiteral("2024/03/07")},
        {QStringLiteral("2024-03-07T23:30:00Z"), QStringLiteral("2024/03/07")},
        {QStringLiteral("2024-03-07T01:30:00+05:00"), QStringLiteral("2024/03/07")},
        {QStringLiteral("07/03/2024"), QStringLiteral("07/03/2024")},
        {QStringLiteral("2024-13-07"), QStringLiteral("2024-13-07")},
        {QStringLiteral("soon"), QStringLiteral("soon")},
        {QVariant(), QString()},
    };
    for (const auto &c : dates)
        EXPECT_EQ(ErpControlCenterScreen::dateText(c.value), c.shown) << c.value.toString().toStdString();
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// The chips read the centre's own forms in every language: words that share a Kurdish form
// ("submitted" and "sent", "cancelled" and "voided") keep their own sense elsewhere, and a goods
// receipt never reads as money collected.
TEST(ErpCentreText, StatusLabelsInEveryLanguage)
{
    // One word in one language with the exact label expected for it.
    struct Case
    {
        const char *language;
        const char *word;
        QString label;
    };
    // The table includes words that share a label in Kurdish and part ways elsewhere: submitted
    // and sent read alike there but differ in Arabic and Turkish. It also covers a capitalised
    // code, an empty one, and an unknown one, which keeps its English capitals in Arabic too.
    const Case cases[] = {
        {"ku", "submitted", QStringLiteral("نێردراو")},
        {"ku", "sent", QStringLiteral("نێردراو")},
        {"ku", "voided", QStringLiteral("هەڵوەشێندراو")},
        {"ku", "posted", QStringLiteral("Post کراو")},
        {"ku", "posting", QStringLiteral("لە posting ـدایە")},
        {"ar", "submitted", QStringLiteral("مرسل للموافقة")},
        {"ar", "sent", QStringLiteral("مرسل")},
        {"fa", "partially_received", QStringLiteral("دریافت جزئی")},
        {"en", "sent", QStringLiteral("Sent")},
        {"en", "voided", QStringLiteral("Voided")},
        {"en", "cancelled", QStringLiteral("Cancelled")},
        {"en", "Posted", QStringLiteral("Posted")},
        {"en", "invoice", QStringLiteral("Invoice")},
        {"en", "credit_note", QStringLiteral("Credit note")},
        {"tr", "received", QStringLiteral("Teslim alındı")},
        {"tr", "submitted", QStringLiteral("Onaya gönderildi")},
        {"tr", "sent", QStringLiteral("Gönderildi")},
        {"tr", "credit_note", QStringLiteral("Alacak dekontu")},
        {"tr", "pending", QStringLiteral("Beklemede")},
        // The statuses of sales orders read in the page's language, not as their codes.
        {"ar", "confirmed", QStringLiteral("مؤكد")},
        {"ar", "fulfilled", QStringLiteral("منفّذ")},
        {"ar", "processing", QStringLiteral("قيد المعالجة")},
        {"fa", "invoiced", QStringLiteral("فاکتورشده")},
        {"ar", "awaiting_parts", QStringLiteral("AWAITING PARTS")},
        {"ku", "", QString()},
    };
    // The language is switched on each turn, since the rows are not grouped by it.
    for (const Case &c : cases) {
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(ErpControlCenterScreen::statusLabel(QString::fromLatin1(c.word)), c.label) << c.language << " " << c.word;
    }
    // For these words the exact Turkish label is not fixed. They are checked for the two signs of
    // a missing translation: text in Arabic script, and the code itself in capitals, such as IN
    // PROGRESS for in_progress.
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    for (const char *word : {"draft", "approved", "matched", "exception", "posting", "in_progress", "reconciled",
                             "scheduled", "healthy", "unmatched", "ignored", "invoice", "payment", "opening_balance"}) {
        const QString label = ErpControlCenterScreen::statusLabel(QString::fromLatin1(word));
        EXPECT_FALSE(ZeltoI18n::containsArabicScript(label)) << word;
        EXPECT_NE(label, QString::fromLatin1(word).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper()) << word;
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// The matching note is stored in English; each language reads the phrases in its own words and
// keeps the product names, figures and typed void reasons as they are.
TEST(ErpCentreText, MatchNoteInEveryLanguage)
{
    // A stored note and the text that has to be shown for it in one language.
    struct Case
    {
        const char *language;
        QString note;
        QString shown;
    };
    const QString over = QStringLiteral("Oven: billed quantity exceeds accepted GRN quantity");
    const QString variance = QStringLiteral("Oven: price variance 5.00%");
    // A note can hold several lines, and each is translated by itself, as the Turkish case with a
    // line break shows. The product name before the colon and the percentage are carried over. A
    // phrase outside the known ones, such as "Duplicate bill", stays as it is.
    const Case cases[] = {
        {"en", over, over},
        {"en", QStringLiteral("Purchase order is not approved"), QStringLiteral("Purchase order is not approved")},
        {"ku", QStringLiteral("Purchase order is not approved"), QStringLiteral("داواکاریی کڕین پەسەند نەکراوە")},
        {"ku", variance, QStringLiteral("Oven: جیاوازی نرخ 5.00%")},
        {"ar", over, QStringLiteral("Oven: كمية الفاتورة تتجاوز كمية الاستلام المقبولة")},
        {"fa", variance, QStringLiteral("Oven: اختلاف قیمت 5.00%")},
        {"tr", QStringLiteral("Purchase order is not approved\n") + variance,
         QStringLiteral("Satın alma siparişi onaylanmadı\nOven: fiyat farkı 5.00%")},
        {"tr", over, QStringLiteral("Oven: faturalanan miktar kabul edilen GRN miktarını aşıyor")},
        {"tr", QStringLiteral("Duplicate bill"), QStringLiteral("Duplicate bill")},
        {"ar", QString(), QString()},
    };
    for (const Case &c : cases) {
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(ErpControlCenterScreen::localizedMatchNote(c.note), c.shown) << c.language << " " << c.note.toStdString();
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// A purchase of 300 with 100 paid: the supplier's statement has two rows and a balance of 300 -
// 100 = 200.
TEST_F(ErpCentreTest, SubsidiaryLedgerShowsThePartyStatementNewestFirst)
{
    sql::exec(raw(), QStringLiteral("INSERT INTO purchases(reference_no, supplier_id, supplier_name, date, subtotal, "
                                    "discount, tax, total, paid, payment_method, currency, exchange_rate) "
                                    "VALUES ('PUR-1', ?, 'Acme Trading', '2025-05-01T10:00:00.000', 300, 0, 0, 300, 100, "
                                    "'Credit', 'IQD', 1)"),
              {supplierId});
    // The ledger is built on the shared state directly and not through openPage, so the reload has
    // to be done here.
    state.reload();
    SubsidiaryLedgerScreen screen(state);
    screen.resize(800, 700);
    screen.show();
    // The screen starts on customers with the seeded customer chosen; the supplier's rows appear
    // after the switch below.
    EXPECT_EQ(screen.partyType(), QStringLiteral("customer"));
    EXPECT_EQ(screen.selectedParty(), std::optional<qint64>(customerId));
    screen.setPartyType(QStringLiteral("supplier"));
    // Asserted first, because last() needs a list that is not empty.
    ASSERT_EQ(screen.rows().size(), 2);
    EXPECT_EQ(screen.rows().last().value(QStringLiteral("reference")).toString(), QStringLiteral("PUR-1"));
    EXPECT_TRUE(screen.findChild<QLabel *>(QStringLiteral("subBalance"))->text().contains(QStringLiteral("200")));
    shot(&screen, QStringLiteral("subsidiary_ledger_ku"));
}

// A customer's invoices are kept in base money beside an opening balance in its own currency.
// The receivables tab's statement gives each row's balance in the row's currency: a dollar
// customer's documents, kept in base money, are read at their own rate beside the dollar opening.
TEST_F(ErpCentreTest, TheReceivablesStatementReadsEachBalanceInItsOwnCurrency)
{
    // The opening of 100 is an amount in USD, unlike the invoice below, whose 262000 is base money
    // at a rate of 1310, that is 200 USD.
    sql::exec(raw(), QStringLiteral("UPDATE customers SET opening_balance = 100, opening_currency = 'USD', "
                                    "opening_exchange_rate = 1310 WHERE id = ?"),
              {customerId});
    sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, discount, "
                                    "tax, total, paid, payment_method, currency, exchange_rate) VALUES ('INV-9', ?, 'Rawa', "
                                    "'2025-05-01T10:00:00.000', 262000, 0, 0, 262000, 0, 'Credit', 'USD', 1310)"),
              {customerId});
    auto page = openPage(4);
    QStringList shown;
    // One press leads through two dialogs: confirming the picker opens the statement. Both
    // handlers are therefore registered before the press.
    onDialog(QStringLiteral("erpStatementPicker"), [](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formConfirm")), Qt::LeftButton);
    });
    onDialog(QStringLiteral("erpStatementSheet"), [&shown](QDialog *sheet) {
        auto *list = sheet->findChild<QListWidget *>(QStringLiteral("statementList"));
        // The test on list keeps the loop from running when the sheet has no such list. The number
        // of rows then fails the assertion below without a null pointer being used.
        for (int i = 0; list && i < list->count(); ++i)
            shown << format::withoutIsolates(list->item(i)->text());
        sheet->reject();
    });
    press(page.get(), "recvStatement");
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('|')).toStdString();
    // The opening row stands at 100.00 USD, and the invoice brings it to 100 + 200 = 300.00 USD.
    // The line break in the pattern makes sure that the figure ends its line.
    const QRegularExpression opening(QStringLiteral(": 100\\.00 USD\\n")), after(QStringLiteral(": 300\\.00 USD\\n"));
    EXPECT_TRUE(shown[0].contains(opening)) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(after)) << shown[1].toStdString();
}

// The same opening and invoice as in the receivables statement, with a payment added, read through
// the ledger in USD.
TEST_F(ErpCentreTest, SubsidiaryLedgerAddsACustomersOpeningBalanceAndInvoicesInTheStatementCurrency)
{
    sql::exec(raw(), QStringLiteral("UPDATE customers SET opening_balance = 100, opening_currency = 'USD', "
                                    "opening_exchange_rate = 1310 WHERE id = ?"),
              {customerId});
    sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, discount, "
                                    "tax, total, paid, payment_method, currency, exchange_rate) VALUES ('INV-9', ?, 'Rawa', "
                                    "'2025-05-01T10:00:00.000', 262000, 0, 0, 262000, 0, 'Credit', 'USD', 1310)"),
              {customerId});
    // last_insert_rowid() ties the payment to the invoice inserted just before, so no other insert
    // may come between the two. The 65500 of base money is 65500 / 1310 = 50 USD.
    sql::exec(raw(), QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_id, customer_name, amount, method, date, "
                                    "reference, currency, exchange_rate) VALUES (last_insert_rowid(), 'INV-9', ?, 'Rawa', 65500, 'Cash', "
                                    "'2025-05-02T10:00:00.000', 'CR-1', 'USD', 1310)"),
              {customerId});
    state.reload();
    SubsidiaryLedgerScreen screen(state);
    screen.setCurrency(QStringLiteral("USD"));
    // Three rows: the opening, the invoice at index 1 and the payment at index 2.
    ASSERT_EQ(screen.rows().size(), 3);
    EXPECT_DOUBLE_EQ(screen.rows()[1].value(QStringLiteral("debit")).toDouble(), 200);
    EXPECT_DOUBLE_EQ(screen.rows()[2].value(QStringLiteral("credit")).toDouble(), 50);
    // 100 opening + 200 invoice - 50 payment = 250.
    EXPECT_DOUBLE_EQ(screen.rows().last().value(QStringLiteral("balance")).toDouble(), 250);
    // The debit total counts the opening too: 100 + 200 = 300.
    for (const auto &[tile, figure] : {std::pair{"subDebit", "300"}, std::pair{"subCredit", "50"}, std::pair{"subBalance", "250"}})
        EXPECT_TRUE(screen.findChild<QLabel *>(QString::fromLatin1(tile))->text().contains(QString::fromLatin1(figure)))
            << tile << " " << screen.findChild<QLabel *>(QString::fromLatin1(tile))->text().toStdString();
}

} // namespace

namespace {

// Each tab of the centre on its own, so that the six run side by side.
// The first and last picture columns holding a letter of a label, apart from its background.
QPair<int, int> inkColumns(QLabel *label)
{
    // The label is drawn as it appears on screen and brought to a fixed 32-bit format, so its
    // pixels can be compared one by one.
    const QImage picture = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The bottom left pixel stands for the background, so the helper suits labels whose letters do
    // not reach that corner.
    const QRgb ground = picture.pixel(0, picture.height() - 1);
    int left = -1, right = -1;
    // Goes through the columns from left to right. A column counts as ink when one of its pixels
    // differs from the background by more than 60 of 255 grey steps, which passes over faint edge
    // smoothing. The first such column fixes left, and each later one moves right along.
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (qAbs(qGray(picture.pixel(x, y)) - qGray(ground)) > 60) {
                if (left < 0)
                    left = x;
                right = x;
                // One pixel is enough for a column, so the rest of it need not be read.
                break;
            }
    // The picture is measured in device pixels, while label widths are not. At a ratio of 2,
    // column 200 stands for position 100 in the label.
    const qreal ratio = picture.devicePixelRatio();
    return {int(left / ratio), int(right / ratio)};
}

// Measures where the letters are actually drawn, which catches a wrong alignment that the label's
// settings alone would not reveal.
TEST_F(ErpCentreTest, CardTextsStandAtTheReadingSideOfTheirPage)
{
    // One order is enough to give the procurement tab a card with a title and lines.
    submitPurchaseOrder();
    for (const char *language : {"ar", "ku", "en"}) {
        SCOPED_TRACE(language);
        auto page = openPageIn(language, 0);
        const bool rtl = page->layoutDirection() == Qt::RightToLeft;
        int checked = 0;
        for (const char *name : {"cardTitle", "cardLine"}) {
            for (QLabel *label : page->findChildren<QLabel *>(QString::fromLatin1(name))) {
                // Labels on the tabs that are not selected are skipped, as are empty ones, which
                // have no letters to measure.
                if (!label->isVisibleTo(page.get()) || label->text().isEmpty())
                    continue;
                const QPair<int, int> ink = inkColumns(label);
                ASSERT_GE(ink.first, 0) << label->text().toStdString();
                // The text starts at the page's reading side: the right edge on a right-to-left page.
                if (rtl)
                    EXPECT_GE(ink.second, label->width() - 6) << name << " " << label->text().toStdString();
                else
                    EXPECT_LE(ink.first, 6) << name << " " << label->text().toStdString();
                ++checked;
            }
        }
        // At least two labels have to be measured, so the test cannot pass by finding nothing to
        // check.
        EXPECT_GT(checked, 1);
    }
}

// A shown text without its direction marks and joiner controls.
QString bare(QString text)
{
    // Built once and reused. The text is taken by value, so the caller's string is left alone.
    // Expected and shown texts both go through here, which lets Persian words match with or
    // without their zero-width non-joiner.
    static const QRegularExpression marks(QStringLiteral("[\u200c\u200e\u200f\u061c\u2066-\u2069]"));
    return text.remove(marks);
}

// The centre's labels and actions read as the centre words them, also where the same Kurdish word
// means something else on another page (a reorder rule, a transfer, the receivables total).
TEST_F(ErpCentreTest, TabsReadTheCentresOwnWordsInEveryLanguage)
{
    // Puts the bill, the reconciliation and the sales order in place once. Each case then opens a
    // new page on the same records.
    everyCardWithItsNextSteps();
    struct Case
    {
        const char *language;
        int tab;
        // A button whose text (or tooltip when it has none) is the text; without one, a label
        // of the tab reads the text as a whole.
        const char *button;
        QString text;
    };
    // The cases that read 0 rest on the setup: the reconciliation has no statement lines, hence
    // 0/0, and there are no invoices or reminders.
    const Case cases[] = {
        {"fa", 0, "erpRefresh", QStringLiteral("تازه‌سازی")},
        {"ar", 1, "soConfirm", QStringLiteral("تأكيد")},
        {"ar", 1, "soCancel", QStringLiteral("إلغاء")},
        {"fa", 1, "soCancel", QStringLiteral("لغو")},
        {"en", 1, "soConfirm", QStringLiteral("Confirm")},
        {"ar", 2, "invTransfer", QStringLiteral("تحويل")},
        {"fa", 2, "invTransfer", QStringLiteral("انتقال")},
        {"tr", 2, "invTransfer", QStringLiteral("Aktar")},
        {"ar", 2, "invReorderRule", QStringLiteral("قاعدة الطلب")},
        {"fa", 2, "invReorderRule", QStringLiteral("قاعده سفارش")},
        {"ar", 3, nullptr, QStringLiteral("استيراد CSV • مطابقة تلقائية ويدوية • إقفال")},
        {"fa", 3, nullptr, QStringLiteral("ورود CSV • تطبیق خودکار و دستی • بستن")},
        {"en", 3, nullptr, QStringLiteral("Bank reconciliation")},
        {"ar", 3, nullptr, QStringLiteral("الإقفال: 0.00 • الفرق: 0.00")},
        {"ar", 3, nullptr, QStringLiteral("0/0 سطر مطابق")},
        {"fa", 3, nullptr, QStringLiteral("0/0 ردیف تطبیق")},
        {"ar", 4, nullptr, QStringLiteral("إجمالي الذمم")},
        {"fa", 4, nullptr, QStringLiteral("کل دریافتنی")},
        {"en", 4, nullptr, QStringLiteral("Total receivables")},
        {"ar", 4, nullptr, QStringLiteral("من 0 فاتورة مفتوحة")},
        {"fa", 4, nullptr, QStringLiteral("صف یادآوری")},
        {"fa", 4, nullptr, QStringLiteral("0 رکورد")},
        {"ar", 4, nullptr, QStringLiteral("0 سجل")},
    };
    for (const Case &c : cases) {
        // Names the language, the tab and the wanted text in a failure, since all the cases share
        // one check.
        SCOPED_TRACE(std::string(c.language) + " tab " + std::to_string(c.tab) + " " + c.text.toStdString());
        auto page = openPageIn(c.language, c.tab);
        QStringList shown;
        if (c.button) {
            // Searched as QAbstractButton, because the named buttons are partly push buttons and
            // partly tool buttons.
            for (QAbstractButton *button : page->findChildren<QAbstractButton *>(QString::fromLatin1(c.button))) {
                // Limits the search to what can be seen on the selected tab, so a button of the
                // same name elsewhere cannot satisfy the case.
                if (button->isVisibleTo(page.get()))
                    shown << bare(button->text().isEmpty() ? button->toolTip() : button->text());
            }
        } else {
            for (QLabel *label : page->findChildren<QLabel *>()) {
                if (label->isVisibleTo(page.get()))
                    shown << bare(label->text());
            }
        }
        // A shown text has to equal the wanted one as a whole once both are bare; being part of a
        // longer text is not enough.
        EXPECT_TRUE(shown.contains(bare(c.text))) << shown.join(QStringLiteral(" | ")).toStdString();
    }
}

// The forms the tabs open read the centre's words too: their titles, fields, choices and buttons,
// and the landed cost's type starts as the page's word for freight.
TEST_F(ErpCentreTest, FormsReadTheCentresOwnWordsInEveryLanguage)
{
    // The documents are there so that the buttons exist: billLanded needs an unposted bill and
    // soCancel an open sales order.
    everyCardWithItsNextSteps();
    struct Case
    {
        const char *language;
        int tab;
        const char *button;
        const char *dialog;
        QString text;
    };
    // Texts come from different kinds of widgets: window captions and field names from labels, the
    // starting word for freight from a line edit, and the ways to spread a cost from a combo box.
    // The handler below therefore gathers from all of them.
    const Case cases[] = {
        {"fa", 0, "erpNewPo", "erpNewPoDialog", QStringLiteral("سفارش خرید جدید")},
        {"en", 0, "erpNewPo", "erpNewPoDialog", QStringLiteral("Unit cost")},
        {"ar", 0, "billLanded", "erpLandedDialog", QStringLiteral("الشحن")},
        {"fa", 0, "billLanded", "erpLandedDialog", QStringLiteral("حمل")},
        {"ar", 0, "billLanded", "erpLandedDialog", QStringLiteral("القيمة")},
        {"fa", 0, "billLanded", "erpLandedDialog", QStringLiteral("تعداد")},
        {"en", 1, "soCancel", "erpCancelOrderDialog", QStringLiteral("Back")},
        {"fa", 1, "soCancel", "erpCancelOrderDialog", QStringLiteral("بازگشت")},
        {"ar", 1, "soCancel", "erpCancelOrderDialog", QStringLiteral("رجوع")},
        {"ar", 2, "invReorderRule", "erpReorderDialog", QStringLiteral("Minimum")},
        {"fa", 3, "bankNew", "erpReconciliationDialog", QStringLiteral("مانده اول")},
        {"fa", 3, "bankNew", "erpReconciliationDialog", QStringLiteral("مانده پایان")},
        {"ar", 4, "recvGenerate", "erpRemindersDialog", QStringLiteral("هاتف")},
        {"ar", 4, "recvGenerate", "erpRemindersDialog", QStringLiteral("بريد إلكتروني")},
        {"en", 4, "recvGenerate", "erpRemindersDialog", QStringLiteral("Generate")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.dialog + " " + c.text.toStdString());
        auto page = openPageIn(c.language, c.tab);
        QStringList shown;
        bool opened = false;
        // Collects every text of the form and then rejects it. Nothing is saved, so the same
        // records serve the next case.
        onDialog(QString::fromLatin1(c.dialog), [&](QDialog *dialog) {
            opened = true;
            for (QLabel *label : dialog->findChildren<QLabel *>())
                shown << bare(label->text());
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                shown << bare(button->text());
            for (QLineEdit *field : dialog->findChildren<QLineEdit *>())
                shown << bare(field->text());
            // Takes every choice of a box and not just the current one, so a wrong word in an
            // unselected entry is found too.
            for (QComboBox *box : dialog->findChildren<QComboBox *>())
                for (int i = 0; i < box->count(); ++i)
                    shown << bare(box->itemText(i));
            dialog->reject();
        });
        press(page.get(), c.button);
        // Checked apart from the words, so a form that did not open is not mistaken for one with
        // the wrong text.
        EXPECT_TRUE(opened);
        EXPECT_TRUE(shown.contains(bare(c.text))) << shown.join(QStringLiteral(" | ")).toStdString();
    }
}

// Adds a tab number as the parameter to the same seeded fixture, so that each tab becomes a test
// of its own.
class ErpCentreReadable : public ErpCentreTest, public ::testing::WithParamInterface<int>
{
};

// Runs the general readability check on one tab in five languages. Kurdish goes by itself, because
// its texts may hold trade words in Latin letters that would count as untranslated elsewhere.
TEST_P(ErpCentreReadable, InEveryLanguageAndTheme)
{
    draftBillAndOpenReconciliation();
    state.reload();
    screenChecks::Options options;
    // The supplier, product, customer and owner the fixture typed in Latin letters.
    options.allowedWords = {QStringLiteral("Acme"), QStringLiteral("Trading"), QStringLiteral("Cable"),
                            QStringLiteral("Rawa"), QStringLiteral("Aram"), QStringLiteral("Ali")};
    // The Kurdish texts of the tabs keep these trade words in Latin letters.
    screenChecks::Options kurdish = options;
    // Extends a copy, so the shorter list in options stays as it is for the other four languages.
    kurdish.allowedWords << QStringLiteral("PO") << QStringLiteral("lot") << QStringLiteral("Batch")
                         << QStringLiteral("Expiry") << QStringLiteral("Reorder") << QStringLiteral("Suggestions")
                         << QStringLiteral("Credit") << QStringLiteral("limit") << QStringLiteral("Payment")
                         << QStringLiteral("terms") << QStringLiteral("Aging") << QStringLiteral("Statement")
                         << QStringLiteral("Reminder") << QStringLiteral("Closing") << QStringLiteral("matched");
    const int tab = GetParam();
    // Builds a new page on each call and hands it over as a plain QWidget, so the check can make
    // as many pages as it needs without knowing their type.
    const auto build = [&] {
        auto page = std::make_unique<ErpControlCenterScreen>(state);
        pageMakeup::loaded(*page);
        page->tabs()->setCurrentIndex(tab);
        return std::unique_ptr<QWidget>(page.release());
    };
    // Gives each tab a name of its own, erp_tab0 to erp_tab5.
    const QString name = QStringLiteral("erp_tab%1").arg(tab);
    screenChecks::expectReadableEverywhere(state, name, build, kurdish, {QStringLiteral("ku")});
    screenChecks::expectReadableEverywhere(state, name, build, options,
                                           {QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"),
                                            QStringLiteral("tr")});
}

// The end of Range is not included, so the parameters are 0 to 5, one for each tab.
INSTANTIATE_TEST_SUITE_P(Tabs, ErpCentreReadable, ::testing::Range(0, 6));

} // namespace

// The warehouse and count actions are outlined beside the filled transfer; while the centre is busy
// they read as unavailable, in the dark theme too.
TEST_F(ErpCentreTest, OutlinedInventoryActionsReadAsDisabledInBothThemes)
{
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(theme.toStdString());
        // Language and theme are both set before the page is built, and a new page is made for
        // each theme.
        pageLanguage.use(QStringLiteral("tr"), theme);
        auto page = openPage(2);
        for (const char *name : {"invNewWarehouse", "invCount", "invReorderRule"}) {
            SCOPED_TRACE(name);
            auto *button = page->findChild<QPushButton *>(QString::fromLatin1(name));
            // Asserted, because the check below works on the button itself.
            ASSERT_NE(button, nullptr);
            button_looks::expectReadsAsDisabledWhenDisabled(page.get(), button);
        }
    }
}
