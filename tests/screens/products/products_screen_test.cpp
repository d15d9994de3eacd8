/*
 * Drives the catalogue screen and the product editor as real widgets, with clicks and typed text,
 * and checks labels, form contents and the rows in the test database. Products are written
 * straight to the database, so the application state has to be reloaded before a screen or sheet
 * is built on it. From there a sheet's save or remove goes back to the database, where the tests
 * read the result. Dialogs block their caller, so the answer to one is queued before the call that
 * opens it. The image picker, the translation language and the money rates are set process-wide,
 * outside the widgets.
 */
#include "screens/products/product_editor_sheet.h"
#include "core/format/bidi.h"
#include "screens/products/product_list_model.h"
#include "screens/products/products_screen.h"
#include "support/access_screen_fixture.h"
#include "support/screen_checks.h"

#include "platform/image_picker.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "services/database/sql.h"
#include "widgets/currency_display.h"
#include "widgets/common.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Encodes a small picture in memory, so photo tests need no file on disk. The bytes carry a real
// PNG header, which the editor's image check needs.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into the byte array it points to, and must be open for writing before the
    // image is saved to it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Stands in for the system's photo picker. The content is read at the time of the call, so a test
// can change bytes or fail between two picks on the same sheet.
class FakePicker : public ImagePicker
{
public:
    QByteArray bytes;
    bool fail = false;
    int calls = 0;
    std::unique_ptr<PickedImage> pickImage(const Request &) override
    {
        // Counted before the failure is thrown, so a failed pick is part of the total as well.
        ++calls;
        if (fail)
            throw std::runtime_error("picker broke");
        return std::make_unique<MemoryPickedImage>(QStringLiteral("photo.png"), bytes);
    }
    std::vector<std::unique_ptr<PickedImage>> pickMultiImage(const Request &) override { return {}; }
};

// Gives each test the state and database folder of the access fixture, plus helpers to add
// products, find widgets, answer dialogs and read products back.
class ProductsTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The fake picker is a local variable of the test that installs it. Without this reset the
    // global pointer would outlive it and reach into the next test.
    ~ProductsTest() override { ImagePicker::setInstance(nullptr); }

    // Writes past the state object, straight to the database, and returns the new id. Call
    // state.reload() or openCatalogue() afterwards, before a screen or sheet is expected to know
    // the product. The SKU is the name in capitals, so different names give different SKUs.
    qint64 addProduct(const QString &name, double stock, double minStock = 3, const QString &category = QStringLiteral("General"),
                      double sale = 1000, double cost = 600)
    {
        Product p;
        p.name = name;
        p.sku = name.toUpper();
        p.stock = stock;
        p.minStock = minStock;
        p.category = category;
        p.salePrice = sale;
        p.costPrice = cost;
        return folder.database().addProduct(p);
    }

    // Reloads first so that products added by the test are in the state when the screen is built.
    // The fixed size keeps the layout the same from run to run.
    std::unique_ptr<ProductsScreen> openCatalogue()
    {
        state.reload();
        auto screen = std::make_unique<ProductsScreen>(state);
        screen->resize(1000, 900);
        screen->show();
        // Lets the pending show and layout events run; clicks and visibility checks right after
        // opening depend on them.
        QApplication::processEvents();
        return screen;
    }

    // A missing widget is reported under its name before the null pointer reaches the caller. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    template <typename T> static T *child(QWidget *root, const char *name)
    {
        auto *found = root->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QString overviewValue(QWidget *screen, const char *tile)
    {
        // The tiles share the inner label name "value", so the search has to start from the tile
        // and not from the screen.
        return child<QWidget>(screen, tile)->findChild<QLabel *>(QStringLiteral("value"))->text();
    }

    // Runs the action on the visible dialog with that object name once it is open.
    static void onDialog(const QString &name, const std::function<void(QDialog *)> &action, int attempts = 200)
    {
        // The first look happens as soon as the event loop runs, later ones 10 ms apart, about two
        // seconds in total; after that it stops looking. The timer fires inside the dialog's own
        // event loop, which is why this must be called before the code that opens the dialog. Name
        // and action are captured by value because they are used after this function has returned.
        QTimer::singleShot(attempts == 200 ? 0 : 10, [name, action, attempts] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(widget);
                // Name and visibility are both checked, so a closed dialog that still exists, or
                // another open one, is not answered by mistake.
                if (dialog && dialog->isVisible() && dialog->objectName() == name) {
                    action(dialog);
                    return;
                }
            }
            if (attempts > 0)
                onDialog(name, action, attempts - 1);
        });
    }
    // Answers one confirmation. It has to be called again before each further action that asks.
    static void answerConfirm(bool yes)
    {
        onDialog(QString::fromLatin1(common::confirmDialogName), [yes](QDialog *dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(yes ? QStringLiteral("confirm") : QStringLiteral("cancel")), Qt::LeftButton);
        });
    }

    static void shot(QWidget *widget, const QString &name)
    {
        // Pending layout and paint work is finished first, so the picture shows the widget in its
        // settled state.
        QApplication::processEvents();
        screenshot(widget, name);
    }

    static QString barText(QWidget *anchor)
    {
        MessageBar *bar = MessageBar::current(anchor);
        // No bar gives an empty text, so a comparison fails with a readable message instead of
        // using a null pointer.
        return bar ? bar->text() : QString();
    }

    // Replaces the field's content as a user would. Real key events are sent for plain ASCII,
    // which key codes can express; Kurdish or Arabic text is inserted in one piece.
    static void type(QWidget *root, const char *name, const QString &text)
    {
        auto *edit = child<QLineEdit>(root, name);
        edit->clear();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text); // what an input method commits

    }

    // Looks for the group stored in the chip's property, not its caption, since the caption may be
    // translated. The catalogue names its chips "groupChip" and the editor "groupChoice". The
    // result is null if no chip has that group.
    static QPushButton *groupChip(QWidget *root, const QString &group, const char *name = "groupChip")
    {
        for (auto *chip : root->findChildren<QPushButton *>(QString::fromLatin1(name)))
            if (chip->property("group").toString() == group)
                return chip;
        return nullptr;
    }

    // Reads the product afresh from the database, so it shows what was really written and not what
    // a sheet or the state holds. An unknown id gives a blank product without an id.
    Product stored(qint64 id)
    {
        for (const Product &p : folder.database().getProducts())
            if (p.id == id)
                return p;
        return {};
    }
};

} // namespace

TEST_F(ProductsTest, CatalogueShowsFiguresFiltersAndStatus)
{
    // Against a minimum of 3, Cable at 0 and Camera at exactly 3 are low and Router at 10 is not,
    // hence the 2 in the tile and on the chip.
    addProduct(QStringLiteral("Cable"), 0, 3);
    addProduct(QStringLiteral("Camera"), 3, 3, QStringLiteral("Security"));
    addProduct(QStringLiteral("Router"), 10, 3, QStringLiteral("Network"));
    auto screen = openCatalogue();

    EXPECT_EQ(overviewValue(screen.get(), "overviewTotal"), QStringLiteral("3"));
    EXPECT_EQ(overviewValue(screen.get(), "overviewLowStock"), QStringLiteral("2"));
    EXPECT_EQ(format::withoutIsolates(child<QPushButton>(screen.get(), "lowStockChip")->text()), QStringLiteral("کەمماوە (2)"));
    EXPECT_EQ(format::withoutIsolates(child<QLabel>(screen.get(), "catalogueStatus")->text()), QStringLiteral("3 لە 3 کاڵا"));
    EXPECT_EQ(screen->productModel()->rowCount(), 3);
    EXPECT_EQ(screen->productModel()->productAt(0).name, QStringLiteral("Cable"));

    // The low-stock tile toggles the filter; the chips set it.
    QTest::mouseClick(child<QPushButton>(screen.get(), "overviewLowStock"), Qt::LeftButton);
    EXPECT_EQ(screen->productModel()->rowCount(), 2);
    // A second click on the tile takes the filter away again, which sets it apart from the chip.
    QTest::mouseClick(child<QPushButton>(screen.get(), "overviewLowStock"), Qt::LeftButton);
    EXPECT_EQ(screen->productModel()->rowCount(), 3);
    QTest::mouseClick(child<QPushButton>(screen.get(), "lowStockChip"), Qt::LeftButton);
    EXPECT_EQ(screen->productModel()->rowCount(), 2);
    QTest::mouseClick(child<QPushButton>(screen.get(), "allProductsChip"), Qt::LeftButton);

    // A group chip narrows the list and names the group in the status line.
    QTest::mouseClick(groupChip(screen.get(), QStringLiteral("Security")), Qt::LeftButton);
    EXPECT_EQ(screen->productModel()->rowCount(), 1);
    // The first number follows the filter; the second stays at the size of the whole catalogue.
    EXPECT_EQ(format::withoutIsolates(child<QLabel>(screen.get(), "catalogueStatus")->text()), QStringLiteral("1 لە 3 کاڵا • Security"));
    EXPECT_TRUE(groupChip(screen.get(), QStringLiteral("Security"))->isChecked());
    // Back to all groups before searching: with Security still chosen, the search below would find
    // nothing, because Cable, the match, is in General.
    QTest::mouseClick(groupChip(screen.get(), QStringLiteral("هەموو")), Qt::LeftButton);

    // Searching the first letters of the category finds every product in it.
    type(screen.get(), "productSearch", QStringLiteral("GEN"));
    EXPECT_EQ(screen->productModel()->rowCount(), 1);
    type(screen.get(), "productSearch", QStringLiteral("nothing-like-this"));
    // With no match the list gives way to the empty notice; the two are not visible together.
    EXPECT_TRUE(child<QWidget>(screen.get(), "catalogueEmpty")->isVisible());
    EXPECT_FALSE(screen->productList()->isVisible());
}

TEST_F(ProductsTest, ListBoxHoldsAtMostTenRowsAndScrolls)
{
    for (int i = 0; i < 25; ++i)
        addProduct(QStringLiteral("Item %1").arg(i), 10);
    auto screen = openCatalogue();
    // Twenty-five rows are cut to the height of ten and the rest is reached by scrolling, so the
    // scroll bar is switched on for good.
    EXPECT_EQ(screen->productList()->height(), 10 * ProductItemDelegate::kRowHeight + 4);
    EXPECT_EQ(screen->productList()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    type(screen.get(), "productSearch", QStringLiteral("Item 1"));
    // "Item 1" and "Item 10".."Item 19".
    EXPECT_EQ(screen->productModel()->rowCount(), 11);
    type(screen.get(), "productSearch", QStringLiteral("Item 2"));
    // "Item 2" and "Item 20" to "Item 24": six rows.
    EXPECT_EQ(screen->productModel()->rowCount(), 6);
    type(screen.get(), "productSearch", QStringLiteral("Item 24"));
    // A single hit shrinks the box to one row, and the scroll bar is switched off since nothing is
    // left to scroll.
    EXPECT_EQ(screen->productList()->height(), ProductItemDelegate::kRowHeight + 4);
    EXPECT_EQ(screen->productList()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    QTest::mouseClick(child<QPushButton>(screen.get(), "gridViewButton"), Qt::LeftButton);
    EXPECT_TRUE(screen->gridView());
    // The card view is the same list widget in another mode, not a second widget.
    EXPECT_EQ(screen->productList()->viewMode(), QListView::IconMode);
}

TEST_F(ProductsTest, TomanWithoutARateIsRefused)
{
    // A business that offers toman, as one set up in Persian does.
    sql::exec(folder.database().database(),
              QStringLiteral("UPDATE global_business_profiles SET allowed_currencies_json = '[\"TOMAN\",\"USD\"]' WHERE id = 1"));
    // Both are needed: the state's language decides the business side, such as the local currency,
    // and the translator decides the texts. They are set before the screen is built.
    state.setAppLanguage(QStringLiteral("fa"));
    ZeltoI18n::setLanguage(QStringLiteral("fa"));
    addProduct(QStringLiteral("Cable"), 2, 3, QStringLiteral("General"), 2620, 1310);
    auto screen = openCatalogue();
    // Toman is the local choice in Persian, but it has no rate here, so the catalogue opens in
    // dollars.
    EXPECT_EQ(screen->_currencyView(), QStringLiteral("USD"));
    auto *selector = child<ProfessionalCurrencySelector>(screen.get(), "catalogueCurrency");
    QTest::mouseClick(selector->segment(QStringLiteral("TOMAN")), Qt::LeftButton);
    // The toman segment can be clicked because the business offers that currency. The click is
    // answered with a message, and the view stays in dollars.
    EXPECT_EQ(barText(screen.get()), ZeltoI18n::translate(QStringLiteral("سەرەتا نرخی TOMAN تۆمار بکە.")));
    EXPECT_EQ(screen->_currencyView(), QStringLiteral("USD"));
    // Two units at a cost of 1310 are worth 2620 in base money. The tile still shows that amount
    // in dollars after the refused click.
    EXPECT_EQ(overviewValue(screen.get(), "overviewStockValue"),
              format::localizedSingleMoney(2620, QStringLiteral("USD"), state.usdRate, state.tomanPerUsd));
}

TEST_F(ProductsTest, NewProductIsSavedThroughTheEditorAndListed)
{
    auto screen = openCatalogue();
    // The checks inside the callback are worth nothing if it is not called; this flag proves that
    // the sheet did open.
    bool sawSheet = false;
    // Queued before the button is clicked, since the click does not return until the sheet is
    // closed.
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<ProductEditorSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        sawSheet = true;
        // A blank name is refused first.
        QTest::mouseClick(child<QPushButton>(sheet, "saveProductButton"), Qt::LeftButton);
        // The refusal leaves the sheet open, so the same callback can go on to fill in the fields
        // and save again.
        EXPECT_EQ(barText(sheet), QStringLiteral("ناوی کاڵا پێویستە"));
        type(sheet, "productNameField", QStringLiteral("Dome Camera"));
        type(sheet, "salePriceField", QStringLiteral("1,250"));
        type(sheet, "stockField", QStringLiteral("4"));
        type(sheet, "newGroupField", QStringLiteral("Camera"));
        // Return adds the typed group as a chip and selects it: General, chosen from the start,
        // and Camera make two.
        QTest::keyClick(child<QLineEdit>(sheet, "newGroupField"), Qt::Key_Return);
        EXPECT_NE(groupChip(sheet, QStringLiteral("Camera"), "groupChoice"), nullptr);
        EXPECT_EQ(format::withoutIsolates(child<QLabel>(sheet, "groupCount")->text()), QStringLiteral("2 گرووپ دیاری کراوە"));
        // Deselect General: Camera becomes the category.
        QTest::mouseClick(groupChip(sheet, QStringLiteral("General"), "groupChoice"), Qt::LeftButton);
        child<QCheckBox>(sheet, "warrantySwitch")->setChecked(true);
        child<QPlainTextEdit>(sheet, "serialField")->setPlainText(QStringLiteral("A1, A2\nA3,,\n"));
        QTest::mouseClick(child<QPushButton>(sheet, "saveProductButton"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(screen.get(), "newProductButton"), Qt::LeftButton);
    ASSERT_TRUE(sawSheet);

    const QList<Product> products = folder.database().getProducts();
    ASSERT_EQ(products.size(), 1);
    const Product &saved = products.first();
    EXPECT_EQ(saved.name, QStringLiteral("Dome Camera"));
    EXPECT_DOUBLE_EQ(saved.salePrice, 1250);
    EXPECT_DOUBLE_EQ(saved.stock, 4);
    EXPECT_EQ(saved.category, QStringLiteral("Camera"));
    EXPECT_TRUE(saved.warrantyEnabled);
    // No SKU was typed, so the product is stored with the generated eight-digit barcode.
    EXPECT_EQ(saved.sku.size(), 8);
    QStringList serials;
    // The id is set once the product is stored. The serials are sorted before comparing, so the
    // order the database returns them in does not matter.
    for (const auto &serial : folder.database().getProductSerials(*saved.id))
        serials << serial.serialNumber;
    serials.sort();
    EXPECT_EQ(serials, (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}));
    // The catalogue picked up the new product by itself; nothing in this test reloads it after the
    // save.
    EXPECT_EQ(screen->productModel()->rowCount(), 1);
    EXPECT_EQ(format::withoutIsolates(child<QLabel>(screen.get(), "catalogueStatus")->text()), QStringLiteral("1 لە 1 کاڵا"));
}

TEST_F(ProductsTest, EditorReportsRefusalsAndKeepsTheSheetOpen)
{
    const qint64 cable = addProduct(QStringLiteral("Cable"), 2);
    const qint64 other = addProduct(QStringLiteral("Other"), 0);
    // The typed serial below differs from this one in case alone and is still refused, so serials
    // are compared without regard to case. The message quotes it as typed.
    folder.database().addProductSerials(other, {QStringLiteral("SN-1")});
    state.reload();

    // A serial of another product: the product is saved, the batch refused, the sheet stays open.
    ProductEditorSheet sheet(state, stored(cable), {}, nullptr);
    sheet.show();
    type(&sheet, "stockField", QStringLiteral("5"));
    child<QPlainTextEdit>(&sheet, "serialField")->setPlainText(QStringLiteral("sn-1"));
    sheet.save();
    EXPECT_EQ(barText(&sheet), QStringLiteral("هەڵە: سریاڵی «sn-1» پێشتر بۆ کاڵایەکی تر تۆمار کراوە."));
    // There are two separate outcomes here: the sheet does not count as saved, yet the stock of 5
    // has reached the database. The saving flag is down again, so the owner can correct the serial
    // and save once more.
    EXPECT_FALSE(sheet.savedProduct());
    EXPECT_FALSE(sheet.saving());
    EXPECT_DOUBLE_EQ(stored(cable).stock, 5);

    // A negative cost is refused by the database.
    type(&sheet, "costPriceField", QStringLiteral("-5"));
    // The refused serial is taken out, so the message that follows can come from the negative cost
    // and nothing else.
    child<QPlainTextEdit>(&sheet, "serialField")->clear();
    sheet.save();
    EXPECT_EQ(barText(&sheet), QStringLiteral("هەڵە: بڕ یان تێچووی کاڵا نابێت لە سفر کەمتر بێت"));

    // Removing a product with stock asks, then fails with the database's reason in the page's language.
    answerConfirm(true);
    sheet.remove();
    EXPECT_EQ(barText(&sheet), QStringLiteral("سڕینەوە سەرکەوتوو نەبوو: پێش ئەرشیفکردن، بڕی کاڵاکە بە "
                                              "ڕێکخستنێکی وردبینیکراوی کۆگا بکە بە سفر."));
    // Cable still has its stock of 5, so the removal was refused and both products are listed.
    EXPECT_EQ(folder.database().getProducts().size(), 2);
}

// A product that is stored stays stored once, even when the reload after it fails: the sheet closes
// with it, and a second save would only change it, never add it again.
TEST_F(ProductsTest, AProductWhoseReloadFailsIsAddedOnceAndTheSheetCloses)
{
    // The sheet closes during this test, so its message needs another window to appear in; the
    // host outlives it and is where the text is read.
    QWidget host;
    host.resize(900, 900);
    host.show();
    ProductEditorSheet sheet(state, std::nullopt, {}, &host);
    sheet.show();
    type(&sheet, "productNameField", QStringLiteral("Lamp"));
    // The reload after the write reads a table the product does not touch.
    sql::exec(folder.database().database(), QStringLiteral("DROP TABLE expenses"));
    sheet.save();
    ASSERT_TRUE(sheet.savedProduct()) << "the sheet closes with the stored product";
    EXPECT_TRUE(sheet.savedProduct()->id.has_value());
    EXPECT_FALSE(sheet.isVisible());
    // Saving the closed sheet again must update the row that now has an id. If the failed reload
    // had made the sheet forget that id, this would add a second lamp.
    sheet.save();
    const auto lamps = [&] {
        // Counted in the table itself, independent of the state whose reload has just failed.
        return sql::scalar(folder.database().database(), QStringLiteral("SELECT COUNT(*) FROM products WHERE name = 'Lamp'")).toInt();
    };
    EXPECT_EQ(lamps(), 1);
    // Just the beginning is compared, since the reason for the failed reload follows the colon.
    EXPECT_TRUE(MessageBar::lastText(&host).startsWith(tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"))))
        << MessageBar::lastText(&host).toStdString();
}

TEST_F(ProductsTest, RemovingAnEmptyProductArchivesIt)
{
    // The stock is 0 because a product that still has stock is refused, as the test above shows.
    const qint64 id = addProduct(QStringLiteral("Old"), 0);
    state.reload();
    ProductEditorSheet sheet(state, stored(id), {}, nullptr);
    sheet.show();
    // Declining leaves it.
    answerConfirm(false);
    sheet.remove();
    EXPECT_EQ(folder.database().getProducts().size(), 1);
    // Each removal asks anew, so the second one needs its own answer.
    answerConfirm(true);
    sheet.remove();
    EXPECT_TRUE(folder.database().getProducts().isEmpty());
    // A removal also ends with savedProduct set, which tells the opener which product was affected
    // even though it is no longer listed.
    ASSERT_TRUE(sheet.savedProduct());
    EXPECT_EQ(sheet.savedProduct()->id, id);
}

TEST_F(ProductsTest, PriceCurrencyChangesAndProfitLine)
{
    ProductEditorSheet sheet(state, std::nullopt, {}, nullptr);
    sheet.show();
    type(&sheet, "salePriceField", QStringLiteral("2,620"));
    type(&sheet, "costPriceField", QStringLiteral("1,000"));
    // 2,620 - 1,000 = 1,620, both in dinars. The line follows the typing; nothing has been saved.
    EXPECT_EQ(format::withoutIsolates(child<QLabel>(&sheet, "profitLine")->text()), QStringLiteral("قازانجی یەک دانە: 1,620 IQD"));
    // The second argument picks the side: true for the sale price, false for the cost. The typed
    // amount is converted along with it, 2620 / 1310 = 2, and switching back gives 2,620 again.
    sheet._changePriceCurrency(QStringLiteral("USD"), true);
    EXPECT_EQ(child<QLineEdit>(&sheet, "salePriceField")->text(), QStringLiteral("2"));
    EXPECT_EQ(sheet.form().saleCurrency, QStringLiteral("USD"));
    sheet._changePriceCurrency(QStringLiteral("IQD"), true);
    EXPECT_EQ(child<QLineEdit>(&sheet, "salePriceField")->text(), QStringLiteral("2,620"));
    // A currency without a rate changes nothing.
    sheet._changePriceCurrency(QStringLiteral("TOMAN"), false);
    EXPECT_EQ(barText(&sheet), QStringLiteral("سەرەتا نرخی TOMAN لە بەشی نرخی دراو تۆمار بکە."));
    // The cost keeps its currency and its text together; changing one without the other would
    // change what the price is worth.
    EXPECT_EQ(sheet.form().costCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(child<QLineEdit>(&sheet, "costPriceField")->text(), QStringLiteral("1,000"));

    type(&sheet, "packageUnitField", QStringLiteral("لفة"));
    type(&sheet, "packageFactorField", QStringLiteral("100"));
    // No base unit was chosen, so the default piece stands on the right-hand side.
    EXPECT_EQ(child<QLabel>(&sheet, "packageLine")->text(), QStringLiteral("1 لفة = 100 دانە"));
    type(&sheet, "packageFactorField", QStringLiteral("1"));
    // A factor of 1 hides the line instead of showing that one package is one piece.
    EXPECT_FALSE(child<QLabel>(&sheet, "packageLine")->isVisible());
}

// A unit of the list becomes the unit text; "another unit" keeps that text for editing, so a
// product switched to it and saved untouched keeps its unit instead of falling back to a piece.
TEST_F(ProductsTest, AnotherUnitKeepsTheUnitTextForEditing)
{
    const qint64 id = addProduct(QStringLiteral("Rice"), 0);
    // The helper has no argument for the unit, so it is set with a second write, and the state is
    // reloaded after that.
    Product rice = stored(id);
    rice.unitLabel = QStringLiteral("کیلۆگرام");
    folder.database().updateProduct(rice);
    state.reload();

    ProductEditorSheet sheet(state, stored(id), {}, nullptr);
    sheet.show();
    auto *units = child<QComboBox>(&sheet, "unitChoice");
    auto *custom = child<QLineEdit>(&sheet, "customUnitField");
    EXPECT_FALSE(custom->isVisible());
    // First another listed unit, then the entry for a free text. The field must take over the unit
    // just picked, not the kilogram the product was stored with.
    units->setCurrentIndex(units->findData(QStringLiteral("کێس")));
    units->setCurrentIndex(units->findData(product_editor::kOtherUnit));
    EXPECT_TRUE(custom->isVisible());
    EXPECT_EQ(custom->text(), QStringLiteral("کێس"));
    EXPECT_EQ(sheet.form().unitLabel, QStringLiteral("کێس"));
    sheet.save();
    ASSERT_TRUE(sheet.savedProduct());
    // Saved without typing anything, the product has the unit that stood in the field.
    EXPECT_EQ(stored(id).unitLabel, QStringLiteral("کێس"));

    // A second sheet on the saved product covers the other path: a unit of the owner's own, which
    // the base unit line must show as typed.
    ProductEditorSheet again(state, stored(id), {}, nullptr);
    again.show();
    child<QComboBox>(&again, "unitChoice")->setCurrentIndex(
        child<QComboBox>(&again, "unitChoice")->findData(product_editor::kOtherUnit));
    type(&again, "customUnitField", QStringLiteral("شوال"));
    EXPECT_EQ(again.form().unitLabel, QStringLiteral("شوال"));
    EXPECT_EQ(format::withoutIsolates(child<QLabel>(&again, "baseUnitLine")->text()),
              QStringLiteral("یەکەی بنەڕەتی: شوال"));
}

// On an Arabic page the units of the list read in Arabic, in the custom unit field too; the unit
// is stored as the list stores it (the Kurdish word) unless the owner types another.
TEST_F(ProductsTest, OnAnArabicPageTheUnitReadsInArabicAndIsStoredAsTheListStoresIt)
{
    state.setAppLanguage(QStringLiteral("ar"));
    const qint64 id = addProduct(QStringLiteral("رز"), 0);
    state.reload();
    // The rows run on the same product, so each sheet opens with the unit the previous row stored.
    const struct {
        const char *listUnit; // the unit picked before switching to "another unit"
        const char *typed;    // typed into the custom field; null leaves it as it stands
        const char *shown;    // what the custom field shows once switched
        const char *stored;
    } cases[] = {
        {"دانە", nullptr, "قطعة", "دانە"},
        {"کێس", nullptr, "كيس", "کێس"},
        {"کێس", "شوال", "كيس", "شوال"},
        // Typed as the list shows it on this page: the list's own word is kept.
        {"کێس", "كيس", "كيس", "کێس"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ProductEditorSheet sheet(state, stored(id), {}, nullptr);
        sheet.show();
        auto *units = child<QComboBox>(&sheet, "unitChoice");
        // Entries are looked up by their stored Kurdish word, while the text shown for the same
        // entry is Arabic.
        units->setCurrentIndex(units->findData(QString::fromUtf8(c.listUnit)));
        EXPECT_EQ(units->currentText(), QString::fromUtf8(c.shown));
        units->setCurrentIndex(units->findData(product_editor::kOtherUnit));
        auto *custom = child<QLineEdit>(&sheet, "customUnitField");
        EXPECT_EQ(custom->text(), QString::fromUtf8(c.shown));
        if (c.typed)
            type(&sheet, "customUnitField", QString::fromUtf8(c.typed));
        // The Kurdish word for a piece must not show up in the base unit line, whichever unit was
        // picked.
        EXPECT_FALSE(format::withoutIsolates(child<QLabel>(&sheet, "baseUnitLine")->text()).contains(QStringLiteral("دانە")));
        sheet.save();
        ASSERT_TRUE(sheet.savedProduct());
        EXPECT_EQ(stored(id).unitLabel, QString::fromUtf8(c.stored));
        // The next row opens a new sheet on this product, so the state has to hold the unit just
        // stored.
        state.reload();
    }
    state.setAppLanguage(QStringLiteral("ku"));
}

TEST_F(ProductsTest, AProductPricedInDollarsReopensInDollars)
{
    const qint64 cable = addProduct(QStringLiteral("Cable"), 0);
    state.reload();
    {
        // The block destroys the first sheet before the product is reopened, so the later sheets
        // cannot get their values from it.
        ProductEditorSheet sheet(state, stored(cable), {}, nullptr);
        sheet.show();
        // Both sides are switched before the amounts are typed, so 10 and 6 are entered as dollars
        // and are not converted.
        sheet._changePriceCurrency(QStringLiteral("USD"), true);
        sheet._changePriceCurrency(QStringLiteral("USD"), false);
        type(&sheet, "salePriceField", QStringLiteral("10"));
        type(&sheet, "costPriceField", QStringLiteral("6"));
        sheet.save();
        ASSERT_TRUE(sheet.savedProduct());
    }
    // Stored in base money, as every price is.
    EXPECT_DOUBLE_EQ(stored(cable).salePrice, 13100);
    EXPECT_DOUBLE_EQ(stored(cable).costPrice, 7860);

    ProductEditorSheet reopened(state, stored(cable), {}, nullptr);
    // The sheet has not been shown yet: the form is filled when it is built.
    EXPECT_EQ(reopened.form().saleCurrency, QStringLiteral("USD"));
    EXPECT_EQ(reopened.form().costCurrency, QStringLiteral("USD"));
    EXPECT_EQ(reopened.form().sale, QStringLiteral("10"));
    EXPECT_EQ(reopened.form().cost, QStringLiteral("6"));

    // Saved again in dinars, it reopens in dinars.
    reopened.show();
    // Just the sale side changes. The third sheet must therefore open with the sale in dinars and
    // the cost still in dollars, which shows that the two are remembered separately.
    reopened._changePriceCurrency(QStringLiteral("IQD"), true);
    reopened.save();
    ProductEditorSheet third(state, stored(cable), {}, nullptr);
    EXPECT_EQ(third.form().saleCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(third.form().sale, QStringLiteral("13,100"));
    EXPECT_EQ(third.form().costCurrency, QStringLiteral("USD"));
}

// A Turkish shop has no lira rate until the owner sets one: a new product is priced in dollars,
// whose profit reads as an amount and whose prices can be stored; once the lira has a rate it is
// priced in lira.
TEST_F(ProductsTest, ATurkishShopPricesInLiraOnlyOnceTheLiraHasARate)
{
    // A rate is the worth of one unit in base money. The typed prices are 25 and 20 in both rows,
    // so the profit is 5.00 each time, while the stored sale price is 25 × 1310 = 32750 from
    // dollars or 25 × 40 = 1000 from lira.
    const struct
    {
        bool liraRate;
        QString currency;
        QString profit;
        double storedSale;
        double storedCost;
    } cases[] = {
        {false, QStringLiteral("USD"), QStringLiteral("5.00 USD"), 25 * 1310.0, 20 * 1310.0},
        {true, QStringLiteral("TRY"), QStringLiteral("5.00 TRY"), 25 * 40.0, 20 * 40.0},
    };
    state.setAppLanguage(QStringLiteral("tr"));
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.liraRate ? "with a lira rate" : "without a lira rate");
        if (c.liraRate) {
            // The rates must be in place before the sheet is built, because it settles its
            // starting currencies then.
            GlobalMoneyProfile withLira;
            withLira.countryCode = QStringLiteral("IQ");
            withLira.baseCurrency = QStringLiteral("IQD");
            withLira.rates = {{QStringLiteral("USD"), 1310.0}, {QStringLiteral("TRY"), 40.0}};
            GlobalMoneyRuntime::configure(withLira);
        }
        ProductEditorSheet sheet(state, std::nullopt, {}, nullptr);
        sheet.show();
        EXPECT_EQ(sheet.form().saleCurrency, c.currency);
        EXPECT_EQ(sheet.form().costCurrency, c.currency);
        // Both rows save into the same database, so they use different product names.
        type(&sheet, "productNameField", c.liraRate ? QStringLiteral("Kablo") : QStringLiteral("Kamera"));
        type(&sheet, "salePriceField", QStringLiteral("25"));
        type(&sheet, "costPriceField", QStringLiteral("20"));
        const QString profit = format::withoutIsolates(child<QLabel>(&sheet, "profitLine")->text());
        // The dash in place of an amount would mean that the profit could not be worked out in the
        // chosen currency.
        EXPECT_FALSE(profit.contains(QStringLiteral("—"))) << profit.toStdString();
        EXPECT_TRUE(profit.contains(c.profit)) << profit.toStdString();
        sheet.save();
        ASSERT_TRUE(sheet.savedProduct());
        EXPECT_DOUBLE_EQ(sheet.savedProduct()->salePrice, c.storedSale);
        EXPECT_DOUBLE_EQ(sheet.savedProduct()->costPrice, c.storedCost);
        // The configured rates are shared by the whole process and would otherwise carry over into
        // later tests.
        GlobalMoneyRuntime::resetForTesting();
    }
}

TEST_F(ProductsTest, PhotoPickKeepsThePreviousPhotoOnFailure)
{
    FakePicker picker;
    ImagePicker::setInstance(&picker);
    ProductEditorSheet sheet(state, std::nullopt, {}, nullptr);
    sheet.show();
    // The choice of the gallery is queued first, because pickImage opens the source dialog and
    // waits for it.
    const auto pick = [&] {
        onDialog(QStringLiteral("imageSourceSheet"), [](QDialog *dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("imageSource_gallery")), Qt::LeftButton);
        });
        sheet.pickImage();
    };
    picker.bytes = pngBytes();
    pick();
    // The photo is kept in the form as text, with its type and its content together.
    EXPECT_TRUE(sheet.form().imageData.startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_FALSE(sheet.pickingImage());
    const QString first = sheet.form().imageData;

    // The fake still calls this photo.png, so the refusal has to come from the content and not
    // from the file name.
    picker.bytes = QByteArray("not an image at all");
    pick();
    // The new photo replaces the old one only after it has passed the check, so a refused file
    // leaves the first photo in place.
    EXPECT_EQ(sheet.form().imageData, first);
    EXPECT_EQ(barText(&sheet), QStringLiteral("Product image دەبێت وێنەی ڕاستەقینەی JPG یان PNG بێت."));

    // Now the picker itself throws. The sheet must catch that, report it with a different message
    // and let the owner go on to save.
    picker.fail = true;
    pick();
    EXPECT_EQ(barText(&sheet), QStringLiteral("Upload ـی وێنە تەواو نەبوو؛ بەرنامەکە پارێزراوە."));
    EXPECT_EQ(sheet.form().imageData, first);
    EXPECT_TRUE(child<QPushButton>(&sheet, "saveProductButton")->isEnabled());

    // Dismissing the source sheet picks nothing.
    onDialog(QStringLiteral("imageSourceSheet"), [](QDialog *dialog) { dialog->reject(); });
    sheet.pickImage();
    // One good picture, one unreadable and one failure make three. The dismissed dialog did not
    // reach the picker.
    EXPECT_EQ(picker.calls, 3);
}

TEST_F(ProductsTest, PhotosAreDecodedOncePerShownImage)
{
    Product p;
    p.name = QStringLiteral("Photo");
    p.sku = QStringLiteral("P1");
    // The picture is embedded in the product, so it can be drawn without a file or a connection.
    p.imagePath = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64());
    folder.database().addProduct(p);
    Product web;
    web.name = QStringLiteral("Web");
    web.sku = QStringLiteral("W1");
    web.imagePath = QStringLiteral("https://example.com/x.png");
    folder.database().addProduct(web);
    auto screen = openCatalogue();
    // repaint draws at once, whereas update would merge the two requests. Drawing the same row
    // twice shows that the decoded picture is reused.
    screen->productList()->viewport()->repaint();
    screen->productList()->viewport()->repaint();
    // One decode for two products: the embedded photo counts once, and the web address adds
    // nothing because it is not decoded here, as the next line confirms.
    EXPECT_EQ(screen->productDelegate()->photos().decodeCount(), 1);
    EXPECT_TRUE(decodeProductPhoto(web.imagePath, 180).isNull());
}

TEST_F(ProductsTest, Screenshots)
{
    addProduct(QStringLiteral("Dome Camera 4MP"), 12, 3, QStringLiteral("Camera"), 45000, 30000);
    addProduct(QStringLiteral("Cat6 Cable"), 1, 3, QStringLiteral("Network"), 1500, 900);
    // Sold out and priced below its cost, next to a well-stocked product and a low one, so the
    // pictures show different states.
    addProduct(QStringLiteral("NVR 8ch"), 0, 2, QStringLiteral("Camera"), 120000, 150000);
    auto screen = openCatalogue();
    shot(screen.get(), QStringLiteral("products_ku"));
    QTest::mouseClick(child<QPushButton>(screen.get(), "gridViewButton"), Qt::LeftButton);
    shot(screen.get(), QStringLiteral("products_cards_ku"));
    {
        // The block closes this sheet before the language changes, so the English pictures are
        // taken from the screen and a newly built sheet.
        ProductEditorSheet sheet(state, state.products.first(), product_catalogue::groupNames(state.products), nullptr);
        sheet.resize(720, 1400);
        sheet.show();
        shot(&sheet, QStringLiteral("product_editor_ku"));
    }
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.setAppLanguage(QStringLiteral("en"));
    // The screen is already open, so setting the language is not enough; it has to be told to
    // redraw its texts.
    announceLanguageChange();
    shot(screen.get(), QStringLiteral("products_cards_en"));
    QTest::mouseClick(child<QPushButton>(screen.get(), "compactListButton"), Qt::LeftButton);
    shot(screen.get(), QStringLiteral("products_en"));
    ProductEditorSheet sheet(state, std::nullopt, product_catalogue::groupNames(state.products), nullptr);
    sheet.resize(720, 1400);
    sheet.show();
    shot(&sheet, QStringLiteral("product_editor_en"));
    // Compared without stripping direction marks, because an English line has none.
    EXPECT_EQ(child<QLabel>(screen.get(), "catalogueStatus")->text(), QStringLiteral("3 of 3 products"));
}

TEST_F(ProductsTest, CatalogueReadsInEveryLanguageAndTheme)
{
    addProduct(QStringLiteral("Dome Camera"), 12, 3, QStringLiteral("Camera"), 45000, 30000);
    addProduct(QStringLiteral("Patch Cable"), 1, 3, QStringLiteral("Network"), 1500, 900);
    addProduct(QStringLiteral("Recorder"), 0, 2, QStringLiteral("Camera"), 120000, 150000);
    // The screens are built directly below and not through openCatalogue, so the reload has to be
    // done here.
    state.reload();
    screenChecks::Options seeded;
    // The seeded product and group names stay as typed in every language, so their words are
    // listed as allowed in the check of the texts.
    seeded.allowedWords = {QStringLiteral("Dome"), QStringLiteral("Camera"), QStringLiteral("Patch"), QStringLiteral("Cable"),
                           QStringLiteral("Recorder"), QStringLiteral("Network")};
    // The check gets a function and not a finished screen, so it can build a fresh one for the
    // language and theme at hand.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("products"),
                                           [&] { return std::make_unique<ProductsScreen>(state); }, seeded);
}

TEST_F(ProductsTest, EditorSheetReadsInEveryLanguageAndTheme)
{
    const qint64 camera = addProduct(QStringLiteral("Dome Camera"), 12, 3, QStringLiteral("Camera"), 45000, 30000);
    state.reload();
    screenChecks::Options seeded;
    seeded.allowedWords = {QStringLiteral("Dome"), QStringLiteral("Camera")};
    // The editor is taller than it is wide, so it gets a size of its own.
    seeded.size = QSize(760, 1300);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("product_editor"), [&] {
        // The product is read again from the database for each sheet, so the sheets share no
        // edited copy.
        return std::make_unique<ProductEditorSheet>(state, stored(camera), QStringList{}, nullptr);
    }, seeded);
}
