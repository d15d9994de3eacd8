/*
 * Drives the purchase form, its line editor and its bulk product selector through their fields,
 * buttons and methods, then reads back what the store holds: purchases, stock, average cost,
 * wallet and supplier debt. Each test starts from the same small shop, set up by the fixture
 * class; the widgets take their data from the shared state object, and the checks go to the
 * database or to the widget's own text. Order matters throughout: records a test adds are followed
 * by state.reload() before a widget opens, and the answer to a modal dialog is queued before the
 * call that opens it.
 */
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "screens/purchases/bulk_product_selector.h"
#include "screens/purchases/purchase_form_rules.h"
#include "screens/purchases/purchase_line_editor.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/purchases/purchasing_fixture.h"
#include "screens/suppliers/purchasing_kit.h"
#include "screens/suppliers/supplier_balances.h"
#include "services/pdf/pdf_probe.h"
#include "support/screen_checks.h"
#include "widgets/common.h"
#include "widgets/message_bar.h"
#include "widgets/page_refresh.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVariantAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

namespace {

// Holds the shop that the tests share. The cable and water members are copies taken when the
// products were added, so their stock and cost do not move with later purchases; a check on
// current stock has to read the product again through product(*cable.id).
class PurchasesScreenTest : public ::testing::Test, public PurchasingFixture
{
protected:
    // Many expected numbers rest on these amounts: Cable starts with 10 in stock at a cost of
    // 1000, Water with nothing in stock and cartons of 12, and the dinar wallet with 500000.
    // Changing one shifts the stock, average cost and wallet checks below. The reload comes last
    // so that state holds the new rows before a widget is built from it.
    PurchasesScreenTest()
    {
        cable = addProduct(QStringLiteral("Cable"), 10, 1000);
        water = addProduct(QStringLiteral("Water"), 0, 0, QStringLiteral("کارتۆن"), 12, 3);
        azad = addSupplier(QStringLiteral("Azad Trading"));
        fund(QStringLiteral("IQD"), 500000);
        state.reload();
    }
    // Without an argument this gives an empty form for a new purchase; with a record it gives a
    // correction of that purchase. The two callbacks stand for the products and suppliers pages
    // and merely count their calls. They capture the fixture, which outlives the form.
    std::unique_ptr<PurchasesScreen> openForm(std::optional<PurchaseRecord> purchase = std::nullopt)
    {
        auto form = std::make_unique<PurchasesScreen>(state, [this] { ++productsOpened; }, [this] { ++suppliersOpened; },
                                                      purchase);
        form->resize(1000, 1400);
        form->show();
        QApplication::processEvents();
        return form;
    }
    // Quantity and cost are both per chosen unit, and the factor says how many base units one of
    // them holds. For example 2 at 450000 with a factor of 50 is 100 base units at 9000 each. With
    // the defaults the line is in base units.
    static PurchaseItem item(const Product &product, double qty, double cost, const QString &unit = {}, double factor = 1)
    {
        PurchaseItem line;
        line.product = product;
        line.qty = qty;
        line.unitCost = cost;
        line.unitLabel = unit;
        line.unitFactor = factor;
        return line;
    }
    // The bulk selector over the shop's products, shown in the host window.
    std::unique_ptr<BulkPurchaseProductSelector> showSelector(QWidget &host)
    {
        host.resize(1000, 1000);
        host.show();
        // The host is also the Qt parent, so the selector must be destroyed before it, or both the
        // host and the unique_ptr would delete it. Callers get this by declaring the host first,
        // as locals are destroyed in reverse order.
        auto selector = std::make_unique<BulkPurchaseProductSelector>(state.products, QStringLiteral("IQD"), &host);
        selector->show();
        QApplication::processEvents();
        return selector;
    }
    // The selector's card of a product as it is drawn now (cards are made again as the list moves).
    static QWidget *shownCard(BulkPurchaseProductSelector &selector, const QString &key)
    {
        // Hidden cards are passed over, so a card that has been replaced but still hangs in the
        // widget tree is not taken for the current one. The pointer is good until the card is next
        // redrawn; look it up again after a tick.
        for (QWidget *found : selector.findChildren<QWidget *>(QStringLiteral("bulkProductCard")))
            if (found->property("productKey").toString() == key && found->isVisible())
                return found;
        return nullptr;
    }
    // Reads the database afresh on each call, so it can be used before and after a save to see
    // whether anything was written. A wrong count fails the test without stopping it, and value(0)
    // then gives a default record instead of reading past the end of an empty list.
    PurchaseRecord onlyPurchase()
    {
        const QList<PurchaseRecord> all = db().getPurchases();
        EXPECT_EQ(all.size(), 1);
        return all.value(0);
    }

    Product cable, water;
    Supplier azad;
    int productsOpened = 0;
    int suppliersOpened = 0;
};

} // namespace

TEST_F(PurchasesScreenTest, APartlyPaidPurchaseInPackagesReceivesStockAtAverageCostAndLeavesTheDebt)
{
    // Follows one purchase from basket to store and then through a correction. The basket is 10
    // Cable at 1200 plus 2 cartons of Water at 12000, less a discount of 1000: 12000 + 24000 -
    // 1000 = 35000. With 20000 paid, 15000 is left as the supplier's debt.
    auto form = openForm();
    form->chooseSupplier(azad);
    form->setLines({item(cable, 10, 1200)});
    onNextModal([](QDialog *dialog) { dialog->reject(); });
    form->_addNewProductFromPurchase(); // the product editor dismissed: nothing changes
    ASSERT_EQ(form->lines().size(), 1);
    form->_editLine(5); // outside the basket: nothing
    onNextModal([](QDialog *dialog) { dialog->reject(); });
    form->_editLine(0);
    EXPECT_DOUBLE_EQ(form->lines()[0].unitCost, 1200);

    // The second line comes from the line editor in cartons of twelve.
    onNextModal([this](QDialog *dialog) {
        auto *editor = qobject_cast<PurchaseLineEditor *>(dialog);
        ASSERT_NE(editor, nullptr);
        // The product is chosen first because the carton unit comes from it. Switching to the
        // package segment makes the factor 12, and the quantity and cost typed afterwards are then
        // per carton: 2 cartons at 12000 are 24 base units at 1000 each.
        editor->chooseProduct(product(*water.id));
        click(editor, "packageUnitSegment");
        EXPECT_DOUBLE_EQ(editor->unitFactor(), 12);
        type(editor, "lineQtyField", QStringLiteral("2"));
        type(editor, "lineCostField", QStringLiteral("12,000"));
        click(editor, "confirmLineButton");
    });
    QList<PurchaseItem> lines = form->lines();
    // The editor returns its line and leaves the basket alone, so the test appends it to a copy of
    // the lines and sets them back. An empty result means the editor was dismissed, hence the
    // assertion before it is dereferenced.
    const auto added = showPurchaseLineEditor(form.get(), state.products, QStringLiteral("IQD"));
    ASSERT_TRUE(added);
    lines.append(*added);
    form->setLines(lines);
    type(form.get(), "purchaseDiscountField", QStringLiteral("1,000"));
    type(form.get(), "purchasePaidField", QStringLiteral("20000"));
    EXPECT_DOUBLE_EQ(form->totals().total, 12000 + 24000 - 1000);
    EXPECT_DOUBLE_EQ(form->totals().due, 15000);
    EXPECT_EQ(child<QPushButton>(form.get(), "savePurchaseButton")->text(),
              QStringLiteral("تۆمارکردنی کڕین و زیادکردنی قەرز"));
    click(form.get(), "savePurchaseButton");

    const PurchaseRecord stored = onlyPurchase();
    EXPECT_EQ(stored.referenceNo.left(4), QStringLiteral("PUR-"));
    EXPECT_DOUBLE_EQ(stored.total, 35000);
    EXPECT_DOUBLE_EQ(stored.paid, 20000);
    EXPECT_EQ(stored.paymentMethod, QStringLiteral("Cash"));
    // Stock in base units; the discount lowers the received cost of both lines alike.
    const double factor = 35000.0 / 36000.0;
    EXPECT_DOUBLE_EQ(product(*cable.id).stock, 20);
    // The discount is spread by value, so both costs are scaled by 35000 / 36000. Cable averages
    // the old stock with the new: (10000 + 11666.67) / 20, about 1083.33. Water had no stock to
    // average with, so its cost becomes the received one, 1000 times the factor, about 972.22 per
    // base unit.
    EXPECT_NEAR(product(*cable.id).costPrice, (10 * 1000 + 10 * 1200 * factor) / 20, 1e-6);
    EXPECT_DOUBLE_EQ(product(*water.id).stock, 24);
    EXPECT_NEAR(product(*water.id).costPrice, 12000.0 / 12 * factor, 1e-6);
    // Only the 20000 paid leaves the wallet, 500000 - 20000; the unpaid 15000 shows up as debt
    // instead.
    EXPECT_NEAR(walletBalance(QStringLiteral("IQD")), 480000, 1e-6);
    EXPECT_NEAR(suppliers_screen::supplierDebt(state, azad), 15000, 1e-6);
    // A new purchase that was saved leaves the form ready for the next one, with neither lines nor
    // supplier. A correction behaves differently: it calls closePage, as checked further down.
    EXPECT_TRUE(form->lines().isEmpty());
    EXPECT_FALSE(form->activeSupplier());
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].fileName, QStringLiteral("ZELTO_Supplier_Purchase_") + stored.referenceNo + QStringLiteral(".pdf"));
    EXPECT_TRUE(messageOf(form.get()).contains(QStringLiteral("وەک قەرزی Azad Trading")));

    // The correction opens with the purchase's own payment and changes the first line.
    auto edit = openForm(stored);
    QApplication::processEvents();
    // The stored purchase is loaded into the form while events run, so the lines must not be read
    // or changed before loadingPurchase() is false.
    ASSERT_FALSE(edit->loadingPurchase());
    ASSERT_EQ(edit->lines().size(), 2);
    EXPECT_DOUBLE_EQ(edit->lines()[1].unitFactor, 12);
    EXPECT_EQ(child<QLineEdit>(edit.get(), "purchasePaidField")->text(), QStringLiteral("20,000"));
    bool closed = false;
    edit->closePage = [&closed] { closed = true; };
    QList<PurchaseItem> corrected = edit->lines();
    // Cutting Cable from 10 to 5 gives 6000 + 24000 - 1000 = 29000; the discount is carried over
    // from the stored purchase without being typed again. Paying exactly that clears the debt.
    corrected[0].qty = 5;
    edit->setLines(corrected);
    type(edit.get(), "purchasePaidField", QStringLiteral("29000"));
    click(edit.get(), "savePurchaseButton");
    EXPECT_TRUE(closed);
    const PurchaseRecord after = onlyPurchase();
    EXPECT_EQ(after.referenceNo, stored.referenceNo);
    EXPECT_DOUBLE_EQ(after.total, 6000 + 24000 - 1000);
    EXPECT_DOUBLE_EQ(after.paid, 29000);
    // A correction replaces the first receipt, it is not added to it. Stock is the opening 10 plus
    // the corrected 5, so 15 and not 25, and the wallet is 500000 - 29000 = 471000, meaning that
    // only the extra 9000 left it this time.
    EXPECT_DOUBLE_EQ(product(*cable.id).stock, 15);
    EXPECT_NEAR(walletBalance(QStringLiteral("IQD")), 471000, 1e-6);
    EXPECT_NEAR(suppliers_screen::supplierDebt(state, azad), 0, 1e-6);
}

// Correcting a recorded purchase asks for the manager PIN once one is set: cancelled or wrong, the
// form stays with what was typed and nothing is written; the right PIN saves the correction.
TEST_F(PurchasesScreenTest, ACorrectionWithAManagerPinSetSavesOnlyWithThatPin)
{
    state.setSecurityPin(QStringLiteral("9876"), /*manager=*/true);
    // The purchase to correct is 3 Cable at 2500 with nothing paid: total 7500, and stock goes
    // from 10 to 13. Those two numbers are what must still be found after each refused attempt.
    storedPurchase(azad, cable, 3, 2500, 0, 6);
    state.reload();
    const PurchaseRecord stored = onlyPurchase();
    auto edit = openForm(stored);
    QApplication::processEvents();
    ASSERT_FALSE(edit->loadingPurchase());
    bool closed = false;
    edit->closePage = [&closed] { closed = true; };
    QList<PurchaseItem> corrected = edit->lines();
    ASSERT_EQ(corrected.size(), 1);
    corrected[0].qty = 5;
    edit->setLines(corrected);

    // First attempt, the PIN dialog is cancelled. The form must leave its saving state, otherwise
    // the later clicks on the save button could not be tried.
    onNextModal([](QDialog *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("managerPinDialog"));
        dialog->reject();
    });
    click(edit.get(), "savePurchaseButton");
    EXPECT_FALSE(edit->saving());
    EXPECT_DOUBLE_EQ(onlyPurchase().total, 7500);

    // Second attempt, with a wrong PIN. The answer is queued before the click because the dialog
    // opens during the save. Afterwards the page is still open with the typed quantity of 5, while
    // the store keeps the total of 7500 and the stock of 13.
    approveNext(1, QStringLiteral("1111"), {});
    click(edit.get(), "savePurchaseButton");
    EXPECT_FALSE(closed);
    EXPECT_FALSE(edit->saving());
    EXPECT_TRUE(messageOf(edit.get()).contains(QStringLiteral("پشتڕاستکردنەوەی PINی بەڕێوەبەر پێویستە."))) << messageOf(edit.get()).toStdString();
    EXPECT_DOUBLE_EQ(edit->lines()[0].qty, 5);
    EXPECT_DOUBLE_EQ(onlyPurchase().total, 7500);
    EXPECT_DOUBLE_EQ(product(*cable.id).stock, 13);

    // Third attempt, with the right PIN and nothing typed again, so what is saved is the edit that
    // survived both refusals: 5 at 2500 is 12500, and stock is 10 + 5. The reference number stays
    // the same because the record is changed in place.
    approveNext(1, QStringLiteral("9876"), {});
    click(edit.get(), "savePurchaseButton");
    EXPECT_TRUE(closed);
    EXPECT_DOUBLE_EQ(onlyPurchase().total, 12500);
    EXPECT_EQ(onlyPurchase().referenceNo, stored.referenceNo);
    EXPECT_DOUBLE_EQ(product(*cable.id).stock, 15);
}

TEST_F(PurchasesScreenTest, TheBulkSelectorAddsThreeProductsAndMergesASecondPick)
{
    const Product tape = addProduct(QStringLiteral("Tape"), 2, 300);
    state.reload();
    auto form = openForm();
    // Ticks every product, prices them by name and gives Cable a quantity of 4.
    const auto pick = [](QMap<QString, QString> prices) {
        // The prices are captured by value because pick() has returned by the time
        // form->_addLine() opens the dialog and this handler runs. Each pick() therefore has to be
        // followed by one _addLine().
        onNextModal([prices](QDialog *dialog) {
            auto *selector = qobject_cast<BulkPurchaseProductSelector *>(dialog);
            ASSERT_NE(selector, nullptr);
            click(selector, "bulkAddButton"); // nothing ticked yet: disabled
            EXPECT_TRUE(selector->isVisible());
            selector->_selectVisible();
            ASSERT_EQ(selector->_selected().size(), 3);
            for (const auto &draft : selector->_selected()) {
                const QString key = BulkPurchaseProductSelector::_key(draft.product);
                selector->setPrice(key, prices.value(draft.product.name));
                if (draft.product.name == QLatin1String("Cable"))
                    selector->setQuantity(key, QStringLiteral("4"));
            }
            click(selector, "bulkAddButton");
            // This branch also guards the picks that should succeed: if one of them were refused,
            // the sheet would still be visible and the message check would fail unless Cable's
            // price was the cause. Rejecting closes the sheet so that _addLine() can return.
            if (selector->isVisible()) { // refused: the sheet stays open with the message
                EXPECT_EQ(messageOf(selector), QStringLiteral("ژمارە یان نرخی «Cable» دروست نییە."));
                selector->reject();
            }
        });
    };
    // Looks lines up by product name, so the checks do not depend on the order in which the
    // selector adds them. A missing product gives a default line, which fails the comparison
    // instead of crashing.
    const auto lineOf = [&form](const QString &name) {
        for (const PurchaseItem &line : form->lines())
            if (line.product.name == name)
                return line;
        return PurchaseItem{};
    };
    // Cable gets no price while Water and Tape have good ones. A single bad entry must hold back
    // the whole batch, so the basket stays empty and is not left with two of the three products.
    pick({{QStringLiteral("Cable"), QString()}, {QStringLiteral("Water"), QStringLiteral("500")}, {QStringLiteral("Tape"), QStringLiteral("300")}});
    form->_addLine();
    EXPECT_TRUE(form->lines().isEmpty()); // the empty price was refused

    pick({{QStringLiteral("Cable"), QStringLiteral("1,100")}, {QStringLiteral("Water"), QStringLiteral("500")}, {QStringLiteral("Tape"), QStringLiteral("300")}});
    form->_addLine();
    ASSERT_EQ(form->lines().size(), 3);
    EXPECT_DOUBLE_EQ(lineOf(QStringLiteral("Cable")).qty, 4);
    EXPECT_DOUBLE_EQ(lineOf(QStringLiteral("Cable")).unitCost, 1100);
    EXPECT_DOUBLE_EQ(lineOf(QStringLiteral("Tape")).unitFactor, 1);
    EXPECT_EQ(messageOf(form.get()), QStringLiteral("3 کاڵا بە یەک جار زیادکران بۆ سەبەتەی کڕین."));

    // Picking the same products again merges into the existing lines. Quantities add up, Cable 4 +
    // 4 = 8 and Tape 1 + 1 = 2 from its default quantity, while the cost is replaced by the latest
    // price: Cable goes from 1100 to 1000 and is not averaged.
    pick({{QStringLiteral("Cable"), QStringLiteral("1,000")}, {QStringLiteral("Water"), QStringLiteral("500")}, {QStringLiteral("Tape"), QStringLiteral("300")}});
    form->_addLine();
    ASSERT_EQ(form->lines().size(), 3);
    EXPECT_DOUBLE_EQ(lineOf(QStringLiteral("Cable")).qty, 8);
    EXPECT_DOUBLE_EQ(lineOf(QStringLiteral("Cable")).unitCost, 1000);
    EXPECT_DOUBLE_EQ(lineOf(QStringLiteral("Tape")).qty, 2);
    Q_UNUSED(tape);
}

// A tap on a product card ticks it and a second one unticks it; the price badge follows the
// price as it is typed.
TEST_F(PurchasesScreenTest, TheBulkSelectorTicksACardByATapAndItsBadgeFollowsThePrice)
{
    QWidget host;
    const std::unique_ptr<BulkPurchaseProductSelector> shown = showSelector(host);
    BulkPurchaseProductSelector &selector = *shown;
    const QString key = BulkPurchaseProductSelector::_key(cable);
    // A lambda and not a stored pointer, because a tick can replace the card widget; each use
    // finds the one on screen now.
    const auto card = [&] { return shownCard(selector, key); };
    for (const bool ticked : {true, false}) {
        ASSERT_NE(card(), nullptr);
        QTest::mouseClick(card(), Qt::LeftButton, {}, QPoint(card()->width() / 2, 6));
        // Several turns of the event loop, since handling one event may queue another, such as a
        // redraw followed by a layout.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        EXPECT_EQ(selector._selected().size(), ticked ? 1 : 0);
    }
    selector.toggle(key);
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    QWidget *ticked = card();
    ASSERT_NE(ticked, nullptr);
    auto *badge = ticked->findChild<QLabel *>(QStringLiteral("bulkPriceBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("نرخی ئەم کڕینە دابنێ"));
    // The badge pointer was taken before typing and is read after it. The price must therefore
    // update the label in place; rebuilding the card on each keystroke would leave this pointer
    // stale and take the focus from the field being typed in. The total is the default quantity of
    // 1 times 1250.
    type(ticked, "bulkPriceField", QStringLiteral("1,250"));
    EXPECT_TRUE(badge->text().contains(QStringLiteral("1,250"))) << badge->text().toStdString();
    EXPECT_DOUBLE_EQ(selector.selectedTotal(), 1250);
}

// A tick turns the card gold over 150 ms and back again when it is taken off; a ticked card's
// quantity field leads with a numbers icon and its badges sit on a light tint of their colour.
TEST_F(PurchasesScreenTest, TheBulkSelectorsCardChangesItsLookOverAMoment)
{
    QWidget host;
    const std::unique_ptr<BulkPurchaseProductSelector> shown = showSelector(host);
    BulkPurchaseProductSelector &selector = *shown;
    const QString key = BulkPurchaseProductSelector::_key(cable);
    const auto card = [&] { return shownCard(selector, key); };
    // Written in the alpha-first hex form so that it can be searched for in the card's style sheet
    // as plain text.
    const QString gold = purchasing_kit::kGold.name(QColor::HexArgb);
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        selector.toggle(key);
        // No events are processed between the toggle and these checks, which is how the animation
        // is caught at its start. The toggle must have drawn the card and started the change by
        // the time it returns.
        QWidget *changed = card();
        ASSERT_NE(changed, nullptr);
        auto *change = changed->findChild<QVariantAnimation *>(QStringLiteral("bulkCardChange"));
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->duration(), 150);
        EXPECT_EQ(change->state(), QAbstractAnimation::Running);
        // Both values are booleans, so NE reads as the opposite look: just after a tick the gold
        // is not there yet, and just after an untick it still is. The EQ check after the wait asks
        // for the reverse.
        EXPECT_NE(changed->styleSheet().contains(gold), ticked) << "it starts from the old look";
        // 250 ms leaves room beyond the 150 ms animation, and qWait keeps the event loop running
        // so that it can finish and be removed. The same card pointer is used afterwards, so the
        // animation must restyle the card without replacing it.
        QTest::qWait(250);
        EXPECT_EQ(changed->findChild<QVariantAnimation *>(QStringLiteral("bulkCardChange")), nullptr);
        EXPECT_EQ(changed->styleSheet().contains(gold), ticked) << changed->styleSheet().toStdString();
        if (ticked) {
            auto *qty = changed->findChild<QLineEdit *>(QStringLiteral("bulkQtyField"));
            ASSERT_NE(qty, nullptr);
            EXPECT_EQ(qty->actions().size(), 1);
            auto *badge = changed->findChild<QLabel *>(QStringLiteral("bulkPriceBadge"));
            ASSERT_NE(badge, nullptr);
            // No price has been typed, so this is the badge that still asks for one. Its style
            // sheet must hold the gold at both strengths, 0.10 and 0.22.
            EXPECT_TRUE(badge->styleSheet().contains(tinted(purchasing_kit::kGold, 0.10).name(QColor::HexArgb)));
            EXPECT_TRUE(badge->styleSheet().contains(tinted(purchasing_kit::kGold, 0.22).name(QColor::HexArgb)));
        }
    }
}

// A long catalogue lists every product but makes only the cards near the view: a typed search,
// a group and a tick redraw what they change, scrolling brings the next ones, and what was ticked,
// typed and priced stays through it all.
TEST_F(PurchasesScreenTest, TheBulkSelectorMakesOnlyTheCardsNearTheView)
{
    // These products are handed straight to the selector and never stored. Names are padded to
    // four digits, so name order equals number order and "item 29" matches exactly Item 2900 to
    // Item 2999; unpadded, Item 29 and Item 290 to 299 would match as well. Every third product,
    // starting with the first, is in the Paint group.
    QList<Product> many;
    for (int i = 0; i < 3000; ++i) {
        Product product;
        product.id = 100000 + i;
        product.name = QStringLiteral("Item %1").arg(i, 4, 10, QLatin1Char('0'));
        product.sku = QStringLiteral("SKU-%1").arg(i);
        product.category = i % 3 == 0 ? QStringLiteral("Paint") : QStringLiteral("Tools");
        many << product;
    }
    QWidget host;
    host.resize(1000, 900);
    host.show();
    BulkPurchaseProductSelector selector(many, QStringLiteral("IQD"), &host);
    selector.resize(860, 840);
    selector.show();
    QApplication::processEvents();
    const auto shownCards = [&] {
        QList<QWidget *> cards;
        for (QWidget *card : selector.findChildren<QWidget *>(QStringLiteral("bulkProductCard")))
            if (card->isVisible())
                cards << card;
        return cards;
    };
    const auto cardOf = [&](const Product &product) -> QWidget * {
        for (QWidget *card : shownCards())
            if (card->property("productKey").toString() == BulkPurchaseProductSelector::_key(product))
                return card;
        return nullptr;
    };
    // The list of matching products and the cards made for them are counted apart: all 3000 are
    // listed while at most two batches have widgets. The next check says that no card is made and
    // then left hidden.
    EXPECT_EQ(selector._visibleProducts().size(), 3000);
    EXPECT_LE(selector.madeCards(), 2 * BulkPurchaseProductSelector::kBatch);
    EXPECT_EQ(shownCards().size(), selector.madeCards());

    // A tick redraws its own card only.
    QWidget *second = cardOf(many[1]);
    ASSERT_NE(second, nullptr);
    selector.toggle(BulkPurchaseProductSelector::_key(many[0]));
    QApplication::processEvents();
    // Compares widget addresses: the neighbour must be the very same object, which shows that a
    // tick on the first product did not rebuild the rest of the list.
    EXPECT_EQ(cardOf(many[1]), second);
    ASSERT_NE(cardOf(many[0]), nullptr);
    type(cardOf(many[0]), "bulkPriceField", QStringLiteral("1,200"));
    type(cardOf(many[0]), "bulkQtyField", QStringLiteral("5"));

    // The search narrows to what matches, in name order, and makes no more than a batch.
    auto *search = selector.findChild<QLineEdit *>(QStringLiteral("bulkSearchField"));
    search->setText(QStringLiteral("item 29"));
    QApplication::processEvents();
    EXPECT_EQ(selector._visibleProducts().size(), 100);
    EXPECT_EQ(selector._visibleProducts().first().name, QStringLiteral("Item 2900"));
    EXPECT_LE(shownCards().size(), 2 * BulkPurchaseProductSelector::kBatch);
    // The group narrows the search result further and does not replace it. Among 2900 to 2999 the
    // multiples of three run from 2901 to 2997, which makes 33. The group "all" used below lifts
    // this filter again.
    selector.setGroupFilter(QStringLiteral("Paint"));
    QApplication::processEvents();
    EXPECT_EQ(selector._visibleProducts().size(), 33);
    EXPECT_EQ(shownCards().size(), 33);
    selector.setGroupFilter(QStringLiteral("all"));
    search->clear();
    QApplication::processEvents();

    // Scrolling to the end brings the next cards.
    auto *list = selector.findChild<QScrollArea *>(QStringLiteral("bulkProductList"));
    ASSERT_NE(list, nullptr);
    // Taken after the search and the group have been cleared, so the growth measured next comes
    // from scrolling alone. The upper limit matters too: jumping to the end must not make a card
    // for each of the 3000 products.
    const qsizetype before = selector.madeCards();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(selector.madeCards(), before);
    EXPECT_LT(selector.madeCards(), 3000);

    // The first product kept its tick, quantity and price through the search and the groups.
    const QList<BulkPurchaseProductSelector::Draft> chosen = selector._selected();
    // The first product matched neither "item 29" nor had a card while that search was active, so
    // its tick and typed text must be kept outside the cards. The draft holds the text as typed,
    // "1,200", and it is parsed for the total: 5 x 1200 = 6000.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().qty, QStringLiteral("5"));
    EXPECT_EQ(chosen.first().price, QStringLiteral("1,200"));
    EXPECT_DOUBLE_EQ(selector.selectedTotal(), 6000);
}

// The selector is a tall sheet over the form's window, and its group chips show whole.
TEST_F(PurchasesScreenTest, TheBulkSelectorTakesTheWindowsHeightAndShowsItsGroupChipsWhole)
{
    auto form = openForm();
    form->resize(1000, 700);
    QApplication::processEvents();
    // Set inside the handler and checked at the end. If no dialog opened, the handler's checks
    // would simply not run and the test would pass without testing anything.
    bool seen = false;
    onNextModal([&](QDialog *dialog) {
        seen = true;
        EXPECT_GE(dialog->height(), int(0.9 * form->height()));
        auto *chips = dialog->findChild<QScrollArea *>(QStringLiteral("bulkGroupChips"));
        EXPECT_NE(chips, nullptr);
        // Also after a tick draws the list again.
        if (auto *selector = qobject_cast<BulkPurchaseProductSelector *>(dialog))
            selector->_selectVisible();
        QApplication::processEvents();
        // The chip's bottom edge is mapped into the scroll area's viewport; a value beyond the
        // viewport's height would mean the chip is cut off. The handler uses EXPECT and falls back
        // to an empty list when the chips are missing, because an ASSERT would return before
        // reject() and leave the dialog open.
        for (QPushButton *chip : chips ? chips->findChildren<QPushButton *>(QStringLiteral("bulkGroupChip")) : QList<QPushButton *>())
            EXPECT_LE(chip->mapTo(chips->viewport(), QPoint(0, chip->height())).y(), chips->viewport()->height());
        dialog->reject();
    });
    form->_addLine();
    EXPECT_TRUE(seen);
}

TEST_F(PurchasesScreenTest, SwitchingCurrencyMovesTheAmountsAndRefusesACurrencyWithoutRate)
{
    auto form = openForm();
    // The amounts are multiples of the rate of 1310 dinars to the dollar, so they convert without
    // rounding: 131000 becomes 100, 13100 becomes 10 and 26200 becomes 20. Line costs, discount
    // and paid amount must all move together, or the total would mix two currencies.
    form->setLines({item(cable, 2, 131000)});
    type(form.get(), "purchaseDiscountField", QStringLiteral("13100"));
    type(form.get(), "purchasePaidField", QStringLiteral("26200"));
    form->changeCurrency(QStringLiteral("USD"));
    EXPECT_EQ(form->purchaseCurrency(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(form->lines()[0].unitCost, 100);
    EXPECT_DOUBLE_EQ(form->totals().discount, 10);
    EXPECT_DOUBLE_EQ(form->totals().paid, 20);
    // The discount and paid fields name the currency they are typed in.
    for (const char *suffix : {"purchaseDiscountFieldSuffix", "purchasePaidFieldSuffix"}) {
        auto *label = form->findChild<QLabel *>(QString::fromLatin1(suffix));
        ASSERT_NE(label, nullptr) << suffix;
        // The label's text carries invisible direction marks around the currency name, so they are
        // stripped before the comparison.
        EXPECT_EQ(format::withoutIsolates(label->text()), format::currencyCompactLabel(QStringLiteral("USD"))) << suffix;
    }

    // A currency without a rate would divide by zero: it is refused and nothing moves.
    state.tomanPerUsd = 0;
    form->changeCurrency(QStringLiteral("TOMAN"));
    EXPECT_EQ(form->purchaseCurrency(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(form->lines()[0].unitCost, 100);
    EXPECT_EQ(messageOf(form.get()), QStringLiteral("نرخی ئەم دراوە تۆمار نەکراوە؛ سەرەتا نرخەکە لە ڕێکخستنەکان دابنێ."));
}

// A Turkish shop has no lira rate until the owner sets one: its first purchase starts in dollars,
// which the store can record, and so does the form after a save.
TEST_F(PurchasesScreenTest, ATurkishShopWithoutALiraRateStartsItsPurchaseInDollars)
{
    // The language is kept in two places, the app state and the translations, and both are set
    // before the form is built because the starting currency is chosen then.
    state.setAppLanguage(QStringLiteral("tr"));
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    auto form = openForm();
    EXPECT_EQ(form->purchaseCurrency(), QStringLiteral("USD"));
    // A supplier is needed here because nothing is typed as paid, so the whole 2 x 10 = 20 dollars
    // becomes a debt. The stored exchange rate stays in dinars per dollar even though the purchase
    // is in dollars.
    form->chooseSupplier(azad);
    form->setLines({item(cable, 2, 10)});
    click(form.get(), "savePurchaseButton");
    const PurchaseRecord stored = onlyPurchase();
    EXPECT_EQ(stored.currency, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(stored.exchangeRate, 1310);
    EXPECT_DOUBLE_EQ(stored.total, 20);
    EXPECT_TRUE(form->lines().isEmpty());
    EXPECT_EQ(form->purchaseCurrency(), QStringLiteral("USD"));
}

// The line under the currency selector is chosen per language: the dollar in dinars for Kurdish and
// Arabic, in tomans for Persian, the total's name for English and for a language given no line of
// its own.
TEST_F(PurchasesScreenTest, TheLineUnderTheCurrencySelectorFollowsTheLanguage)
{
    // The Persian line quotes tomans, so it needs a toman rate before the form opens. Only the
    // start of each line is compared, since the purchase total follows the bullet.
    state.tomanPerUsd = 60000;
    const std::pair<const char *, const char *> cases[] = {
        {"ku", "1 USD = 1,310 IQD  •  "}, {"ar", "1 USD = 1,310 IQD  •  "}, {"fa", "1 دلار = 60,000 تومان  •  "},
        {"en", "Purchase total • "},      {"tr", "Purchase total • "},
    };
    for (const auto &[language, start] : cases) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        auto form = openForm();
        const QString line = format::withoutIsolates(labelText(form.get(), "purchaseCurrencyLine"));
        EXPECT_TRUE(line.startsWith(QString::fromUtf8(start))) << line.toStdString();
    }
    // Puts Kurdish back, since the language is also held outside this test's widgets and would
    // otherwise stay at the last one in the table.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// A page first opened in English and then used in Kurdish offers Kurdish currencies and starts in
// dinars, as if it had been opened in Kurdish.
TEST_F(PurchasesScreenTest, ASwitchOfLanguageOffersThatLanguagesCurrencies)
{
    // The codes come from the buttons themselves and are sorted, so the comparison is about which
    // currencies are offered and not about their order on screen.
    const auto offered = [](QWidget *form) {
        QStringList codes;
        for (QPushButton *button : form->findChildren<QPushButton *>()) {
            if (button->objectName().startsWith(QStringLiteral("purchaseCurrency_")))
                codes << button->property("currency").toString();
        }
        codes.sort();
        return codes;
    };
    screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QStringLiteral("light"));
    auto form = openForm();
    // The form is already open, so the new language reaches it through a page refresh. The flush
    // makes sure that refresh has been done before the currencies are read.
    const auto switchTo = [&](const QString &language) {
        screenChecks::useLanguageAndTheme(state, language, QStringLiteral("light"));
        QApplication::processEvents();
        PageRefresh::flushPage(form.get());
    };
    EXPECT_EQ(offered(form.get()), QStringList{QStringLiteral("USD")});
    EXPECT_EQ(form->purchaseCurrency(), QStringLiteral("USD"));
    // The line is priced at 10 dollars, so that the switch to Kurdish can show the cost being
    // converted at 1310 to 13100, not merely given a new currency name.
    form->setLines({item(cable, 2, 10)});

    switchTo(QStringLiteral("ku"));
    EXPECT_EQ(offered(form.get()), (QStringList{QStringLiteral("IQD"), QStringLiteral("USD")}));
    EXPECT_EQ(form->purchaseCurrency(), QStringLiteral("IQD"));
    EXPECT_DOUBLE_EQ(form->lines()[0].unitCost, 13100) << "the same cost, in dinars";

    // A currency the owner picked stays.
    form->changeCurrency(QStringLiteral("USD"));
    // Goes away to English and back, because Kurdish is the language that would start in dinars. A
    // currency chosen by hand must win over that default, and the cost must stay at 10 through
    // both refreshes.
    switchTo(QStringLiteral("en"));
    switchTo(QStringLiteral("ku"));
    EXPECT_EQ(form->purchaseCurrency(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(form->lines()[0].unitCost, 10);
}

TEST_F(PurchasesScreenTest, TheFormRefusesWhatTheStoreCouldNotRecord)
{
    // Each refusal is reached by repairing the previous one: first an empty basket, then 4000 left
    // owing with nobody to owe it to, then a paid amount above the total. The check that follows
    // them makes sure none of the attempts wrote a purchase.
    auto form = openForm();
    click(form.get(), "savePurchaseButton");
    EXPECT_EQ(messageOf(form.get()), QStringLiteral("لانیکەم یەک کاڵا زیاد بکە."));
    form->setLines({item(cable, 1, 5000)});
    type(form.get(), "purchasePaidField", QStringLiteral("1000"));
    click(form.get(), "savePurchaseButton");
    EXPECT_EQ(messageOf(form.get()),
              QStringLiteral("بۆ ئەوەی پارەی ماوە ببێتە قەرزی فرۆشیار، سەرەتا فرۆشیار / دابینکەر دیاری بکە."));
    // Being 0.002 over the total of 5000 is too much, while 0.0005 over is accepted further down
    // and stored as 5000. The tolerance for rounding lies between the two.
    type(form.get(), "purchasePaidField", QStringLiteral("5000.002"));
    click(form.get(), "savePurchaseButton");
    EXPECT_EQ(messageOf(form.get()), QStringLiteral("پارەی دراو دەبێت لە نێوان 0 و کۆی پسوولە بێت."));
    EXPECT_TRUE(db().getPurchases().isEmpty());

    // A cash purchase paid in full needs no supplier; paid + 0.0005 is sent as the total.
    type(form.get(), "purchasePaidField", QStringLiteral("5000.0005"));
    click(form.get(), "savePurchaseButton");
    EXPECT_DOUBLE_EQ(onlyPurchase().paid, 5000);
    // The raw database error is recognised by the column it names, even behind the "Bad state:"
    // prefix, and turned into a sentence that asks the user to try again.
    EXPECT_EQ(purchase_form::friendlyError(QStringLiteral("Bad state: UNIQUE constraint failed: purchases.reference_no")),
              QStringLiteral("ژمارەی ئەم پسوولەیە پێشتر بەکارهاتووە؛ دووبارە هەوڵ بدە."));
}

// A message that leaves a debt or records a supplier carries the way to the suppliers page, while
// the host page gave one; a fully paid purchase, or a host without that page, shows none.
TEST_F(PurchasesScreenTest, MessagesOfANewDebtOrSupplierLeadToTheSuppliersPage)
{
    // Gives null both when there is no message bar and when the bar has no button. That is why the
    // checks for a missing button come after a check on the message text, which proves that a
    // message was shown.
    const auto action = [](QWidget *host) -> QPushButton * {
        MessageBar *bar = MessageBar::current(host);
        return bar ? bar->actionButton() : nullptr;
    };
    auto form = openForm();
    form->chooseSupplier(azad);
    form->setLines({item(cable, 2, 5000)});
    click(form.get(), "savePurchaseButton");
    EXPECT_TRUE(messageOf(form.get()).contains(QStringLiteral("وەک قەرزی Azad Trading"))) << messageOf(form.get()).toStdString();
    QPushButton *toDebt = action(form.get());
    ASSERT_NE(toDebt, nullptr);
    EXPECT_EQ(toDebt->text(), QStringLiteral("قەرزی فرۆشیار"));
    // The click helper looks for a child by its name, so it is given the button's parent and not
    // the button.
    click(toDebt->parentWidget(), "messageBarAction");
    EXPECT_EQ(suppliersOpened, 1);

    // The save before this one cleared the supplier along with the lines, so this is a purchase
    // paid in full with no supplier and there is no debt to lead to.
    form->setLines({item(cable, 1, 5000)});
    type(form.get(), "purchasePaidField", QStringLiteral("5000"));
    click(form.get(), "savePurchaseButton");
    EXPECT_TRUE(messageOf(form.get()).contains(QStringLiteral("PDF بە سەرکەوتوویی دروست کران"))) << messageOf(form.get()).toStdString();
    EXPECT_EQ(action(form.get()), nullptr);

    const auto addSupplier = [](PurchasesScreen *host, const QString &name) {
        onNextModal([name](QDialog *dialog) {
            type(dialog, "supplierNameField", name);
            click(dialog, "saveSupplierButton");
        });
        host->_addSupplier();
    };
    addSupplier(form.get(), QStringLiteral("Baran Foods"));
    ASSERT_TRUE(form->activeSupplier());
    EXPECT_EQ(form->activeSupplier()->name, QStringLiteral("Baran Foods"));
    QPushButton *toSuppliers = action(form.get());
    ASSERT_NE(toSuppliers, nullptr);
    EXPECT_EQ(toSuppliers->text(), QStringLiteral("فرۆشیاران"));
    click(toSuppliers->parentWidget(), "messageBarAction");
    EXPECT_EQ(suppliersOpened, 2);

    // Both callbacks are empty std::function objects, and calling one would throw. The form has to
    // test for them and leave the button out of its messages, for a new debt as well as for a new
    // supplier.
    PurchasesScreen alone(state, {}, {});
    alone.resize(1000, 1400);
    alone.show();
    QApplication::processEvents();
    alone.chooseSupplier(azad);
    alone.setLines({item(cable, 1, 5000)});
    click(&alone, "savePurchaseButton");
    EXPECT_TRUE(messageOf(&alone).contains(QStringLiteral("وەک قەرزی Azad Trading")));
    EXPECT_EQ(action(&alone), nullptr);
    addSupplier(&alone, QStringLiteral("Dilan Stores"));
    EXPECT_TRUE(messageOf(&alone).contains(QStringLiteral("Dilan Stores")));
    EXPECT_EQ(action(&alone), nullptr);
}

// A supplier added from the form stays added and chosen when the reload after it fails: the page
// says it was saved, never that the add failed (which would have it added twice).
TEST_F(PurchasesScreenTest, ASupplierAddedBeforeAFailingReloadIsToldAsSaved)
{
    auto form = openForm();
    // The table is renamed from inside the dialog handler, after the form has opened and just
    // before the save. The insert therefore succeeds and the reload that follows it fails, which
    // is the one sequence this test is about.
    onNextModal([this](QDialog *dialog) {
        type(dialog, "supplierNameField", QStringLiteral("Baran Foods"));
        // The reload counts this table's rows; adding a supplier does not touch it.
        sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away"));
        click(dialog, "saveSupplierButton");
    });
    form->_addSupplier();
    // The table gets its name back before the remaining checks, so that later reads in this test
    // find the schema whole.
    sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates"));
    const QString shown = messageOf(form.get());
    EXPECT_TRUE(shown.startsWith(tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:")))) << shown.toStdString();
    ASSERT_TRUE(form->activeSupplier());
    EXPECT_EQ(form->activeSupplier()->name, QStringLiteral("Baran Foods"));
    // Counted in the database itself, since the lists held in state may be out of date after the
    // failed reload.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE name = 'Baran Foods'")).toInt(), 1);
}

TEST_F(PurchasesScreenTest, TheLineEditorRescalesTheCostOfAnEditedLineOnAUnitSwitch)
{
    // Opens on an existing line of 2 cartons at 120000 each, so the package segment must already
    // be checked.
    PurchaseLineEditor editor(state.products, QStringLiteral("IQD"), item(product(*water.id), 2, 120000, QStringLiteral("کارتۆن"), 12),
                              std::nullopt, nullptr);
    EXPECT_TRUE(child<QPushButton>(&editor, "packageUnitSegment")->isChecked());
    // The typed 99 is dropped by the switch: the new cost comes from the line being edited, 120000
    // / 12 = 10000 per base unit, and returning to cartons gives 120000 again. Working from the
    // field instead would have given 99 / 12.
    type(&editor, "lineCostField", QStringLiteral("99"));
    editor.chooseUnit(false);
    EXPECT_EQ(child<QLineEdit>(&editor, "lineCostField")->text(), QStringLiteral("10,000"));
    editor.chooseUnit(true);
    EXPECT_EQ(child<QLineEdit>(&editor, "lineCostField")->text(), QStringLiteral("120,000"));
    type(&editor, "lineSearchField", QStringLiteral("zzz"));
    ASSERT_EQ(editor.listedProducts().size(), 1); // the chosen product stays listed
    // Text that is not a number must leave the result empty and show a message; the caller takes
    // an empty result to mean that there is no line to add.
    type(&editor, "lineQtyField", QStringLiteral("abc"));
    editor.confirm();
    EXPECT_FALSE(editor.result());
    EXPECT_EQ(messageOf(&editor), QStringLiteral("ژمارە و نرخی دروست بنووسە."));
}

// The form's metric tiles stand four to a row on a wide form and two on a narrow one, and follow
// the window as it is resized.
TEST_F(PurchasesScreenTest, TheMetricTilesFollowTheFormsWidth)
{
    auto form = openForm();
    // Counts the different top edges among the visible tiles, which is the number of rows they
    // stand in: four tiles side by side share one top, and two to a row give two.
    const auto rows = [&form] {
        QSet<int> tops;
        for (MetricCard *tile : form->findChildren<MetricCard *>())
            if (tile->isVisibleTo(form.get()))
                tops << tile->mapTo(form.get(), QPoint(0, 0)).y();
        return int(tops.size());
    };
    // Goes wide, narrow and wide again, so the tiles must also return to one row and not just wrap
    // once. The settling turns let the resize and the new layout take effect before the rows are
    // counted.
    const std::pair<int, int> cases[] = {{1200, 1}, {600, 2}, {1000, 1}};
    for (const auto &[width, expected] : cases) {
        SCOPED_TRACE(width);
        form->resize(width, 1400);
        for (int settle = 0; settle < 3; ++settle)
            QApplication::processEvents();
        EXPECT_EQ(rows(), expected);
    }
}

// An edited line reopens with its quantity as it is held, every digit of it, and saves it unchanged.
TEST_F(PurchasesScreenTest, AnEditedLineReopensWithItsWholeQuantity)
{
    // The small values show what the text must not do: round 1.2345678 to a few decimals, or write
    // 0.0000125 in exponent form. Confirming without typing parses the shown text again, so a
    // digit lost on display would change the stored quantity.
    const std::pair<double, const char *> cases[] = {{2, "2.0"}, {1.5, "1.5"}, {1.2345678, "1.2345678"}, {0.0000125, "0.0000125"}};
    for (const auto &[qty, shown] : cases) {
        SCOPED_TRACE(shown);
        PurchaseLineEditor editor(state.products, QStringLiteral("IQD"), item(product(*water.id), qty, 1000, QString(), 1),
                                  std::nullopt, nullptr);
        EXPECT_EQ(child<QLineEdit>(&editor, "lineQtyField")->text(), QString::fromLatin1(shown));
        editor.confirm();
        ASSERT_TRUE(editor.result());
        EXPECT_DOUBLE_EQ(editor.result()->qty, qty);
    }
}

TEST_F(PurchasesScreenTest, ReceiptPdfReadsInKurdishAndEnglish)
{
    // 3 at 2500 is 7500, which the receipt must print with its separator as "7,500". The text is
    // read back out of the finished PDF, so the check covers what a reader of the document can
    // extract.
    const qint64 id = storedPurchase(azad, cable, 3, 2500, 2500, 6);
    state.reload();
    const PurchaseRecord stored = onlyPurchase();
    for (const QString &language : {QStringLiteral("ku"), QStringLiteral("en")}) {
        ZeltoI18n::setLanguage(language);
        state.setAppLanguage(language);
        const QByteArray pdf = purchase_form::receiptPdf(state, stored, db().getPurchaseItems(id), azad);
        PdfProbe probe(pdf, QStringLiteral("supplier_purchase_") + language);
        const QString text = probe.text();
        EXPECT_TRUE(text.contains(stored.referenceNo)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("7,500"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Cable")));
    }
}

TEST_F(PurchasesScreenTest, ReadsInEveryLanguageAndTheme)
{
    const Supplier shvan = addSupplier(QStringLiteral("Shvan Build"), 40000);
    const Product cement = addProduct(QStringLiteral("Cement"), 4, 9000, QStringLiteral("Sack"), 50);
    state.reload();
    screenChecks::Options seeded;
    // Names and units entered as shop data are not translated, so they are listed as allowed;
    // otherwise they would count as untranslated words in the other languages.
    seeded.allowedWords = {QStringLiteral("Cable"), QStringLiteral("Water"), QStringLiteral("Azad"), QStringLiteral("Trading"),
                           QStringLiteral("Shvan"), QStringLiteral("Build"), QStringLiteral("Cement"), QStringLiteral("Sack")};
    seeded.size = QSize(1366, 1500);
    // The form is passed as a function that builds it and not as a ready widget, so it can be made
    // under the language and theme being checked. The Cement line is 2 sacks of 50 at 450000,
    // which is 9000 per base unit.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("purchases"), [&] {
        auto form = std::make_unique<PurchasesScreen>(state, std::function<void()>{}, std::function<void()>{});
        form->chooseSupplier(shvan);
        form->setLines({item(cement, 2, 450000, QStringLiteral("Sack"), 50), item(product(*cable.id), 3, 1250)});
        return form;
    }, seeded);
}

TEST_F(PurchasesScreenTest, LineEditorAndBulkSelectorReadInEveryLanguageAndTheme)
{
    screenChecks::Options seeded;
    seeded.allowedWords = {QStringLiteral("Cable"), QStringLiteral("Water"), QStringLiteral("CAB"), QStringLiteral("WAT")};
    seeded.size = QSize(700, 760);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("purchase_line_editor"), [&] {
        return std::make_unique<PurchaseLineEditor>(state.products, QStringLiteral("IQD"), std::nullopt, product(*water.id), nullptr);
    }, seeded);
    seeded.size = QSize(820, 900);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("purchase_bulk_selector"), [&] {
        auto selector = std::make_unique<BulkPurchaseProductSelector>(state.products, QStringLiteral("IQD"), nullptr);
        // Ticks the products so that the quantity and price fields and the badge of a ticked card
        // are on screen for the check, not only the plain cards.
        selector->_selectVisible();
        return selector;
    }, seeded);
}

TEST_F(PurchasesScreenTest, CorrectionReadsInEveryLanguageAndTheme)
{
    storedPurchase(azad, cable, 3, 2500, 2500, 6);
    state.reload();
    const PurchaseRecord stored = onlyPurchase();
    screenChecks::Options seeded;
    seeded.allowedWords = {QStringLiteral("Cable"), QStringLiteral("Water"), QStringLiteral("Azad"), QStringLiteral("Trading")};
    seeded.size = QSize(1366, 1500);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("purchase_edit"), [&] {
        auto form = std::make_unique<PurchasesScreen>(state, std::function<void()>{}, std::function<void()>{}, stored);
        // Lets the stored purchase finish loading before the form is handed over; without it the
        // check could look at a correction that has no lines yet.
        QApplication::processEvents();
        return form;
    }, seeded);
}

// A purchase in a currency the language does not offer is opened in an offered one: its lines, paid
// amount and discount are all moved at the rates, none is relabelled as it stands.
TEST_F(PurchasesScreenTest, ACorrectionOpenedInALanguageWithoutItsCurrencyMovesEveryAmount)
{
    // The amounts are multiples of the rate set below, so the conversion is exact: a cost and a
    // payment of 2620 dinars at 1310 are 2 dollars each. If one of them were left as it stood, it
    // would read as 2620 dollars.
    storedPurchase(azad, cable, 3, 2620, 2620, 6);
    state.reload();
    const PurchaseRecord stored = onlyPurchase();
    state.usdRate = 1310;
    state.tomanPerUsd = 0; // no toman rate: the form falls back to dollars
    // The language is switched before the correction is opened, as the form settles on its
    // currency while opening. The stored record was read earlier and is still in dinars.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("fa"), QStringLiteral("light"));
    auto edit = openForm(stored);
    QApplication::processEvents();
    ASSERT_FALSE(edit->loadingPurchase());
    EXPECT_EQ(edit->purchaseCurrency(), QStringLiteral("USD"));
    ASSERT_EQ(edit->lines().size(), 1);
    EXPECT_DOUBLE_EQ(edit->lines()[0].unitCost, 2);
    EXPECT_DOUBLE_EQ(edit->totals().paid, 2);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}
