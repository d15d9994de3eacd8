/*
 * Drives the quotation page, its editor sheet, conversion review and PDF language sheet through
 * real widgets, then checks both the loaded state and the database. A test usually stores rows,
 * reloads the state, opens the page, and queues a handler for the next modal sheet before the
 * click that opens it. The handler works inside the sheet while that click is still running,
 * copies out what it saw and closes it, and the checks follow. Widgets are found by object name,
 * so those names are part of what is tested, as are the Kurdish texts.
 */
#include "core/format/bidi.h"
#include "screens/estimates/quote_line_editor.h"
#include "platform/pdf_presenter.h"
#include "screens/common/starting_shops.h"
#include "screens/estimates/conversion_review_sheet.h"
#include "screens/estimates/estimates_screen.h"
#include "screens/estimates/quote_editor_sheet.h"
#include "services/database/sql.h"
#include "support/page_words.h"
#include "support/screen_checks.h"
#include "support/sheet_input.h"
#include "support/access_screen_fixture.h"
#include "screens/customers/sheet_kit.h"
#include "support/fixed_clock.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/text.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <SQLiteCpp/Database.h>

#include "widgets/message_bar.h"

#include <gtest/gtest.h>

namespace {

using sheetInput::click;
using sheetInput::type;

// Takes the place of the platform's PDF output, so that opening a preview only leaves a record.
// Sharing and printing do nothing, and the language question is answered at once from a field
// instead of by a dialog.
class RecordingPresenter : public PdfPresenter
{
public:
    // One entry per preview, in the order they were opened, so the size also tells how many
    // previews there were. It stays empty when a language sheet is dismissed.
    QStringList fileNames;
    QStringList titles;
    std::optional<QString> answer = QStringLiteral("en");
    void preview(QObject *, const QByteArray &, const QString &title, const QString &fileName) override
    {
        titles << title;
        fileNames << fileName;
    }
    void share(const QByteArray &, const QString &) override { }
    void print(const QByteArray &, const QString &) override { }
    std::optional<QString> chooseLanguage(QObject *, const QString &, const QList<LanguageChoice> &,
                                          const std::optional<QString> &) override
    {
        return answer;
    }
};

// Gives each test a database with one product and one customer, a fixed time and a recording
// presenter. Rows are written straight to the database, so whoever adds or changes one must call
// state.reload() before expecting the page to show it.
class EstimatesScreenTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The presenter is a member and so already exists when its address is installed here. The
    // reload comes last because the state has to pick up both the Cable row, at 2500 with 50 in
    // stock, and Dara.
    EstimatesScreenTest()
    {
        PdfPresenter::install(&presenter);
        cable = addProduct(QStringLiteral("Cable"), QStringLiteral("CAB-1"), 2500, 50);
        Customer dara;
        dara.name = QStringLiteral("Dara");
        dara.phone = QStringLiteral("0750 222 3333");
        dara.address = QStringLiteral("Erbil");
        // The id given by the database is kept in the copy, because later tests compare it with
        // the customer chosen in the editor and with the one stored on a quotation.
        dara.id = db().addCustomer(dara);
        customer = dara;
        state.reload();
    }
    // The installed pointer leads to a member of this fixture, so it has to be withdrawn before
    // the members are destroyed; otherwise the next user of the presenter would follow a dangling
    // pointer.
    ~EstimatesScreenTest() override { PdfPresenter::install(nullptr); }

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return db().database(); }
    // Inserts a product with a fixed cost of 1 and reads the row back, so that the returned value
    // carries its id and the columns the insert left to the table. The state is not reloaded here.
    // With no package given, the label is empty and the factor is 1, meaning the product has a
    // single unit.
    Product addProduct(const QString &name, const QString &sku, double price, double stock, const QString &package = {},
                       double factor = 1)
    {
        sql::exec(raw(), QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, package_unit_label, package_factor) "
                                        "VALUES (?, ?, ?, 1, ?, ?, ?)"),
                  {name, sku, price, stock, package, factor});
        // lastInsertId belongs to the connection's latest insert, so nothing may be inserted
        // between the statement above and this one.
        return Product::fromMap(sql::selectOne(raw(), QStringLiteral("SELECT * FROM products WHERE id = ?"), {sql::lastInsertId(raw())}));
    }
    // Stores a quotation for one Cable line and returns it as the reloaded state sees it. With the
    // defaults that is 2 × 2500 = 5000, less 1000, plus 10 percent: 4400. Without a customer only
    // a name and phone are kept, which makes it a walk-in quotation that has no customer id.
    EstimateRecord storedQuote(bool withCustomer, double qty = 2, double discount = 1000, double tax = 10)
    {
        EstimateInput input;
        input.estimateNumber = QStringLiteral("QTN-T-%1").arg(++counter);
        input.customerName = withCustomer ? customer.name : QStringLiteral("Walk-in Lana");
        input.customerPhone = QStringLiteral("0770 999");
        if (withCustomer)
            input.customer = customer;
        SaleItem item;
        item.product = cable;
        item.qty = qty;
        item.unitPrice = cable.salePrice;
        input.items = {item};
        input.discount = discount;
        input.taxRate = tax;
        // Counted from the fixed clock, this is 12 March 2026, so a stored quotation is still
        // valid unless a test moves the date back.
        input.validUntil = core::Clock::now().addDays(7);
        db().createEstimate(input);
        state.reload();
        // Relies on the list putting the newest quotation first; were the order turned round, a
        // second call would return the quotation of the first one.
        return state.estimates.first();
    }
    // Builds the page from the state as it is now and lets pending events run, so that its layout
    // is settled before widgets are looked up. The width of 1100 lies above the 980 at which the
    // metric tiles fit in one row. A second call replaces the earlier page.
    void openScreen()
    {
        screen = std::make_unique<EstimatesScreen>(state);
        screen->resize(1100, 1000);
        screen->show();
        QApplication::processEvents();
    }
    // Returns the first action with this object name, or null when the page has none, which is how
    // tests check that an entry is not offered. Look the action up again after a change instead of
    // keeping the pointer, since the page rebuilds its contents.
    QAction *menuAction(const char *name)
    {
        for (QAction *action : screen->findChildren<QAction *>(QString::fromLatin1(name)))
            return action;
        return nullptr;
    }

    // Everything dated hangs on this moment: the 20260305 in new quotation numbers, the validity
    // of stored quotations and which of them count as expired.
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    RecordingPresenter presenter;
    Product cable;
    Customer customer;
    // Numbers the stored quotations QTN-T-1, QTN-T-2 and so on. The fixture is made anew for each
    // test, so the count starts over, and the expected PDF file name depends on that.
    int counter = 0;
    // Declared last, so it is destroyed first, while the presenter and the state in the base class
    // still exist.
    std::unique_ptr<EstimatesScreen> screen;
};

} // namespace

// First tries to save an empty editor, which must be refused with a message and leave the sheet
// open, then fills the same sheet and saves. The values typed on the way cover trimmed names,
// grouped digits and a tax beyond its limit.
TEST_F(EstimatesScreenTest, ANewQuotationNeedsANameAndALineThenStoresWhatWasTyped)
{
    openScreen();
    QString refused;
    // The handler has to be queued before the click on the new quotation button, because that
    // click returns only once the sheet is closed. An ASSERT that fails inside it leaves only the
    // lambda; the test body carries on.
    onNextModal([&](QDialog *dialog) {
        auto *editor = qobject_cast<QuoteEditorSheet *>(dialog);
        ASSERT_NE(editor, nullptr);
        click(editor, "saveQuoteButton");
        refused = messageOf(editor);
        type(editor, "quoteProductSearch", QStringLiteral("cab"));
        click(editor, "addProductButton");
        // A second click on the same product raises the quantity of its line instead of adding
        // another line, which is why the stored item has quantity 2.
        click(editor, "addProductButton");
        QApplication::processEvents();
        type(editor, "quoteCustomerName", QStringLiteral(" Walk-in Aso "));
        type(editor, "quoteDiscountField", QStringLiteral("1,000"));
        type(editor, "quoteTaxField", QStringLiteral("150"));
        // The editor still reckons with the 150 percent as typed: 2 × 2500 = 5000, less 1000 is
        // 4000, plus 6000 tax makes 10000. The stored total below differs because the percentage
        // is cut to 100 on saving, giving 4000 + 4000 = 8000.
        EXPECT_DOUBLE_EQ(editor->totals().total, 10000);
        click(editor, "saveQuoteButton");
    });
    click(screen.get(), "newQuoteButton");
    EXPECT_EQ(refused, QStringLiteral("ناوی کڕیار و لانیکەم یەک کاڵا پێویستن."));
    ASSERT_EQ(state.estimates.size(), 1);
    const EstimateRecord stored = state.estimates.first();
    EXPECT_TRUE(stored.estimateNo.startsWith(QStringLiteral("QTN-20260305-")));
    EXPECT_EQ(stored.customerName, QStringLiteral("Walk-in Aso"));
    // A name typed by hand links to no stored customer, so the id stays empty.
    EXPECT_FALSE(stored.customerId);
    EXPECT_EQ(stored.status, QStringLiteral("Sent"));
    EXPECT_DOUBLE_EQ(stored.subtotal, 5000);
    EXPECT_DOUBLE_EQ(stored.discount, 1000);
    // The store keeps the tax percentage within 100.
    EXPECT_DOUBLE_EQ(stored.total, 8000);
    // value(0) gives a default item when the list is empty, so a missing line fails the check
    // instead of reading past the end.
    EXPECT_EQ(db().getEstimateItems(*stored.id).value(0).qty, 2);
    EXPECT_EQ(screen->visibleEstimates().size(), 1);
}

// A new quotation starts in the language's own currency, at that currency's rate when it has one,
// also where the selector offers only dinars and dollars.
TEST_F(EstimatesScreenTest, ANewQuotationStartsInTheLanguagesCurrency)
{
    using namespace starting_shops;
    const struct
    {
        Shop shop;
        QString currency;
        double rate;
    } cases[] = {
        {kurdish, QStringLiteral("IQD"), 1},
        {english, QStringLiteral("USD"), 1310},
        // Without its own rate a quotation would be stored at rate 0: it starts in dollars.
        {persianWithoutRate, QStringLiteral("USD"), 1310},
        {persianWithRate, QStringLiteral("TOMAN"), 1310 / kTomanPerUsd},
        {turkishWithoutRate, QStringLiteral("USD"), 1310},
        {turkishWithRate, QStringLiteral("TRY"), kIqdPerLira},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shop.name);
        // The shop has to be set up before the editor, which settles its currency and rate while
        // it is being built. Both last for one round of the loop, and the editor, declared later,
        // goes first.
        Opened opened(state, c.shop);
        QuoteEditorSheet editor(state, std::nullopt, {}, nullptr);
        EXPECT_EQ(editor.currency(), c.currency);
        EXPECT_DOUBLE_EQ(editor.estimateRate(), c.rate);
    }
}

// Covers three ways a line changes: a barcode adds it, with a choice of unit when the product has
// a package; its buttons and fields edit it; an emptied quantity removes it. The sheet is then
// rejected, so nothing may be stored.
TEST_F(EstimatesScreenTest, LinesAreAddedByBarcodeInTheChosenUnitAndEditedInPlace)
{
    addProduct(QStringLiteral("Water"), QStringLiteral("WAT-6"), 500, 120, QStringLiteral("Carton"), 12);
    state.reload();
    openScreen();
    QString unknown;
    QList<SaleItem> lines;
    onNextModal([&](QDialog *dialog) {
        auto *editor = qobject_cast<QuoteEditorSheet *>(dialog);
        // Spaces around the code and the case of its letters must not matter: this finds CAB-1.
        // Cable has no package, so it joins without a unit sheet, and the field is emptied for the
        // next code.
        type(editor, "quoteBarcodeField", QStringLiteral("  cab-1 "));
        click(editor, "quoteBarcodeAdd");
        EXPECT_TRUE(editor->findChild<QLineEdit *>(QStringLiteral("quoteBarcodeField"))->text().isEmpty());
        type(editor, "quoteBarcodeField", QStringLiteral("NOPE"));
        click(editor, "quoteBarcodeAdd");
        unknown = messageOf(editor);
        // Nested handler for the unit sheet that the Water barcode opens on top of the editor. It
        // is queued only now because the two earlier codes open no sheet.
        onNextModal([](QDialog *unitSheet) {
            EXPECT_EQ(unitSheet->objectName(), QStringLiteral("quoteUnitSheet"));
            click(unitSheet, "packageUnitTile");
        });
        type(editor, "quoteBarcodeField", QStringLiteral("wat-6"));
        click(editor, "quoteBarcodeAdd");
        QApplication::processEvents();
        ASSERT_EQ(editor->lines().size(), 2);
        // One carton holds 12 pieces at 500 each, so the line keeps factor 12 and a unit price of
        // 12 × 500 = 6000.
        EXPECT_DOUBLE_EQ(editor->lines()[1].unitFactor, 12);
        EXPECT_DOUBLE_EQ(editor->lines()[1].unitPrice, 6000);
        // The plus button of the first line, then a typed price.
        click(editor, "linePlus", 0);
        type(editor, "linePrice", QStringLiteral("2,000"));
        // Emptying the quantity of the carton line removes it.
        auto *qty = editor->findChildren<QLineEdit *>(QStringLiteral("lineQty")).value(1);
        qty->selectAll();
        QTest::keyClick(qty, Qt::Key_Delete);
        QApplication::processEvents();
        // Copied before the sheet is rejected, because the checks on the lines run after it has
        // closed.
        lines = editor->lines();
        dialog->reject();
    });
    click(screen.get(), "newQuoteButton");
    EXPECT_EQ(unknown, QStringLiteral("بارکۆدی NOPE نەدۆزرایەوە"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(lines[0].qty, 2);
    EXPECT_DOUBLE_EQ(lines[0].unitPrice, 2000);
    EXPECT_TRUE(state.estimates.isEmpty());
}

// The message of an unknown barcode offers to make the product, which then joins the quotation.
TEST_F(EstimatesScreenTest, AnUnknownBarcodeOffersANewProduct)
{
    openScreen();
    int asked = 0;
    // Stands in for the form that makes a product. It counts its calls and hands the new product
    // back as the return value; the row is in the database by then, but the state has not been
    // reloaded by the test.
    screen->createProduct = [&]() -> std::optional<Product> {
        ++asked;
        return addProduct(QStringLiteral("Lamp"), QStringLiteral("LMP-1"), 900, 5);
    };
    QString action;
    QList<SaleItem> lines;
    bool stayed = false;
    onNextModal([&](QDialog *dialog) {
        auto *editor = qobject_cast<QuoteEditorSheet *>(dialog);
        type(editor, "quoteBarcodeField", QStringLiteral("LMP-1"));
        click(editor, "quoteBarcodeAdd");
        // The search starts at the window because the message bar need not be a child of the
        // editor itself. The label is read before the click, since the button may go away together
        // with its message.
        auto *offer = editor->window()->findChild<QPushButton *>(QStringLiteral("messageBarAction"));
        ASSERT_NE(offer, nullptr);
        action = offer->text();
        offer->click();
        QApplication::processEvents();
        lines = editor->lines();
        // The message of a second unknown code stays on screen.
        type(editor, "quoteBarcodeField", QStringLiteral("ZZZ-9"));
        click(editor, "quoteBarcodeAdd");
        QWidget *bar = editor->window()->findChild<QWidget *>(QStringLiteral("MessageBar"));
        EXPECT_NE(bar, nullptr);
        // EXPECT does not stop the handler, so the pointer is tested again before it is used.
        stayed = bar && bar->isVisible();
        dialog->reject();
    });
    click(screen.get(), "newQuoteButton");
    EXPECT_EQ(action, QStringLiteral("کاڵای نوێ"));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].product.sku, QStringLiteral("LMP-1"));
    EXPECT_TRUE(stayed);
}

// There are 25 products: Cable, Fuse and 23 bulbs. At 70 pixels a row the list would be 1750 high,
// but it stops growing at ten rows, 700. Searches then narrow it to a single row, to one with a
// photo and to nothing.
TEST_F(EstimatesScreenTest, TheCatalogueIsSeventyAProductUpToTenAndMarksLowStockInRed)
{
    addProduct(QStringLiteral("Fuse"), QStringLiteral("FUS-1"), 500, 3);
    for (int i = 0; i < 23; ++i)
        addProduct(QStringLiteral("Bulb %1").arg(i), QStringLiteral("BLB-%1").arg(i), 1000, 40);
    sql::exec(raw(), QStringLiteral("UPDATE products SET image_path = 'https://example.com/bulb.png' WHERE sku = 'BLB-0'"));
    QImage picture(8, 8, QImage::Format_RGB32);
    // Draws a small PNG in memory, so the photo case needs no file. The image must be saved into
    // the buffer before its bytes are turned into base64 below.
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    sql::exec(raw(), QStringLiteral("UPDATE products SET image_path = ? WHERE sku = 'BLB-1'"),
              {QStringLiteral("  data:image/png;base64,") + QString::fromLatin1(png.toBase64())});
    state.reload();
    openScreen();
    // The sheet is built on the stack and never run as a modal dialog, so it can be examined
    // directly. It has the page as its parent, and that works because it goes out of scope while
    // the page still lives; a parent destroyed first would try to delete it.
    QuoteEditorSheet editor(state, std::nullopt, {}, screen.get());
    auto *list = editor.findChild<QWidget *>(QStringLiteral("quoteCatalogueList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(editor._catalogue().size(), 25);
    EXPECT_EQ(list->height(), 700);

    const struct {
        const char *search;
        int height;
        bool low;
        const char *meta;
    } cases[] = {
        {"FUS-1", 70, true, " • FUS-1"},
        {"CAB-1", 70, false, " • CAB-1"},
        {"BLB-0", 70, false, " • BLB-0"},
    };
    for (const auto &c : cases) {
        type(&editor, "quoteProductSearch", QString::fromLatin1(c.search));
        QApplication::processEvents();
        EXPECT_EQ(list->height(), c.height) << c.search;
        const auto rows = editor.findChildren<QWidget *>(QStringLiteral("quoteProductRow"));
        ASSERT_EQ(rows.size(), 1) << c.search;
        EXPECT_EQ(rows.first()->property("lowStock").toBool(), c.low) << c.search;
        auto *stock = rows.first()->findChild<QLabel *>(QStringLiteral("quoteStockTag"));
        EXPECT_EQ(stock->property("inkHue").value<QColor>(), c.low ? sheet_kit::kRed : sheet_kit::kGreen) << c.search;
        // The text carries invisible direction isolates around its parts; they are taken out
        // first, or the comparison with the plain ending would fail.
        EXPECT_TRUE(format::withoutIsolates(rows.first()->findChild<QLabel *>(QStringLiteral("quoteProductMeta"))->text())
                        .endsWith(QString::fromUtf8(c.meta)))
            << c.search;
        // A web address is never fetched: the placeholder stands in its place.
        EXPECT_NE(rows.first()->findChild<QWidget *>(QStringLiteral("quotePhotoPlaceholder")), nullptr) << c.search;
    }
    // BLB-10 to BLB-19 begin with the same characters, so no single row is expected here and the
    // photo is found by its own name. Only BLB-1 was given an embedded picture.
    type(&editor, "quoteProductSearch", QStringLiteral("BLB-1"));
    QApplication::processEvents();
    auto *photo = editor.findChild<SafeDataUriImage *>(QStringLiteral("quoteProductPhoto"));
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(photo->hasImage());
    EXPECT_EQ(photo->size(), QSize(47, 47));

    type(&editor, "quoteProductSearch", QStringLiteral("nothing like it"));
    QApplication::processEvents();
    EXPECT_TRUE(editor.findChildren<QWidget *>(QStringLiteral("quoteProductRow")).isEmpty());
    // With no match the list shrinks below the height of one product row instead of keeping its
    // earlier size.
    EXPECT_LT(list->height(), 70);
}

// Follows the link between a quotation and a stored customer: choosing from the search makes it,
// emptying the search by keys leaves it, and only the clear button drops it. The typed contact
// details outlive all three.
TEST_F(EstimatesScreenTest, TheCustomerSearchOffersTheFirstCustomersAndClearingKeepsTheTypedDetails)
{
    for (int i = 0; i < 14; ++i) {
        Customer extra;
        extra.name = QStringLiteral("Client %1").arg(i);
        // Pads the number to two digits, from 0770 100 00 to 0770 100 13, so that none of these
        // phones contains the 0750 searched for later.
        extra.phone = QStringLiteral("0770 100 %1").arg(i, 2, 10, QLatin1Char('0'));
        db().addCustomer(extra);
    }
    state.reload();
    openScreen();
    QuoteEditorSheet editor(state, std::nullopt, {}, screen.get());
    editor.show();
    auto *search = editor.findChild<QLineEdit *>(QStringLiteral("quoteCustomerSearch"));
    auto *options = editor.findChild<QListWidget *>(QStringLiteral("quoteCustomerResults"));
    // Blanks alone count as no search text, yet they open the list. Of the 15 customers, Dara and
    // 14 extras, only the first 12 are offered.
    QTest::keyClicks(search, QStringLiteral("   "));
    EXPECT_TRUE(options->isVisibleTo(&editor));
    EXPECT_EQ(options->count(), 12);

    type(&editor, "quoteCustomerSearch", QStringLiteral("0750 222"));
    ASSERT_EQ(options->count(), 1);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(editor.selectedCustomer().value_or(Customer()).id, customer.id);
    EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("quoteCustomerName"))->text(), QStringLiteral("Dara"));
    // Differs from the stored 0750 222 3333 on purpose, so the last checks can tell that the typed
    // phone was kept and not filled in from the customer again.
    type(&editor, "quoteCustomerPhone", QStringLiteral("0750 999"));

    // A search typed away keeps the customer.
    search->selectAll();
    search->del();
    ASSERT_TRUE(search->text().isEmpty());
    EXPECT_EQ(editor.selectedCustomer().value_or(Customer()).id, customer.id);

    // The clear button forgets the customer but keeps the name, phone and address.
    QTest::keyClicks(search, QStringLiteral("Da"));
    // This is the object name Qt itself gives the clear action of a line edit. The button is then
    // picked out by that action, as the field may hold other tool buttons, and it is pressed with
    // the mouse because emptying the text by keys has a different effect.
    auto *clear = search->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"));
    ASSERT_NE(clear, nullptr);
    QToolButton *clearButton = nullptr;
    for (QToolButton *button : search->findChildren<QToolButton *>())
        if (button->defaultAction() == clear)
            clearButton = button;
    ASSERT_NE(clearButton, nullptr);
    QTest::mouseClick(clearButton, Qt::LeftButton);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(editor.selectedCustomer().has_value());
    EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("quoteCustomerName"))->text(), QStringLiteral("Dara"));
    EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("quoteCustomerPhone"))->text(), QStringLiteral("0750 999"));
    EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("quoteCustomerAddress"))->text(), QStringLiteral("Erbil"));
    editor.reject();
}

// The discount is stored in dinars whatever currency the editor shows. 13100 dinars at 1310 to the
// dollar read as 10 after the switch, and saving must bring back 13100, not 10.
TEST_F(EstimatesScreenTest, EditingKeepsTheCustomerAndSwitchingCurrencyKeepsTheBaseDiscount)
{
    storedQuote(true, 10, 13100, 10);
    openScreen();
    QString tax, discountInUsd;
    onNextModal([&](QDialog *dialog) {
        auto *editor = qobject_cast<QuoteEditorSheet *>(dialog);
        tax = editor->findChild<QLineEdit *>(QStringLiteral("quoteTaxField"))->text();
        EXPECT_EQ(editor->selectedCustomer().value_or(Customer()).id, customer.id);
        click(editor, "quoteCurrency_USD");
        discountInUsd = editor->findChild<QLineEdit *>(QStringLiteral("quoteDiscountField"))->text();
        // Changing the name by hand does not break the link to the stored customer: the record is
        // saved with the new name and the old id.
        type(editor, "quoteCustomerName", QStringLiteral("Dara Aziz"));
        click(editor, "saveQuoteButton");
    });
    menuAction("edit")->trigger();
    EXPECT_EQ(tax, QStringLiteral("10.00"));
    EXPECT_EQ(discountInUsd, QStringLiteral("10"));
    const EstimateRecord stored = state.estimates.first();
    EXPECT_EQ(stored.customerName, QStringLiteral("Dara Aziz"));
    EXPECT_EQ(stored.customerId, customer.id);
    EXPECT_EQ(stored.currency, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(stored.exchangeRate, 1310);
    EXPECT_DOUBLE_EQ(stored.discount, 13100);
}

// A quotation for 60 pieces meets a stock of 50, so the review lists the shortage and keeps its
// confirm button disabled. After the stock is raised to 100 the same quotation goes through,
// becomes accepted and loses the actions that would change it.
TEST_F(EstimatesScreenTest, ConvertingAfterTheReviewMakesAnInvoiceAndShortStockBlocksIt)
{
    storedQuote(true, 60);
    openScreen();
    bool confirmEnabled = true;
    QStringList problems;
    QString subtitle;
    onNextModal([&](QDialog *dialog) {
        auto *review = qobject_cast<ConversionReviewSheet *>(dialog);
        ASSERT_NE(review, nullptr);
        problems = review->problems();
        if (auto *label = review->findChild<QLabel *>(QStringLiteral("conversionSubtitle")))
            subtitle = label->text();
        EXPECT_NE(review->findChild<QLabel *>(QStringLiteral("conversionStatusIcon")), nullptr);
        confirmEnabled = review->findChild<QPushButton *>(QStringLiteral("conversionConfirm"))->isEnabled();
        click(review, "conversionBack");
    });
    click(screen.get(), "quoteInvoiceButton");
    EXPECT_FALSE(confirmEnabled);
    EXPECT_EQ(problems, QStringList{QStringLiteral("Cable: بەردەست 50 دانە • پێویست 60")});
    // The subtitle reads in the page's language.
    EXPECT_EQ(subtitle, QStringLiteral("کۆنترۆڵی گۆڕین • پشکنینی کۆگا"));

    // No condition is needed because Cable is the only product here. The reload lets the page and
    // the next review see the new stock.
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 100"));
    state.reload();
    onNextModal([&](QDialog *review) { click(review, "conversionConfirm"); });
    click(screen.get(), "quoteInvoiceButton");
    const QList<InvoiceRecord> invoices = db().getInvoices();
    ASSERT_EQ(invoices.size(), 1);
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("وەسڵ بە سەرکەوتوویی دروستکرا: ") + invoices.first().invoiceNo);
    // The message stays until its own button closes it.
    MessageBar *bar = MessageBar::current(screen.get());
    ASSERT_NE(bar, nullptr);
    // A duration of 0 means the bar has no timer to close it, so only its button can.
    EXPECT_EQ(bar->durationMs(), 0);
    QPushButton *done = bar->actionButton();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), QStringLiteral("باشە"));
    done->click();
    // The bar is still read after its button was pressed, so closing may hide it but must not
    // delete it on the spot.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(state.estimates.first().status, QStringLiteral("Accepted"));
    // An accepted quotation offers only its PDF.
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("quoteInvoiceButton")), nullptr);
    EXPECT_EQ(menuAction("delete"), nullptr);
    EXPECT_NE(menuAction("pdf"), nullptr);
}

// Two refusals that come from the store and not from the page: a credit sale needs a stored
// customer, which the walk-in quotation lacks, and an accepted quotation is tied to an invoice and
// cannot be deleted. Both must reach the user with the reason after the page's own introduction.
TEST_F(EstimatesScreenTest, StoreRefusalsAreShownWithTheirFullText)
{
    const EstimateRecord walkIn = storedQuote(false);
    openScreen();
    onNextModal([&](QDialog *review) { click(review, "conversionConfirm"); });
    click(screen.get(), "quoteInvoiceButton");
    EXPECT_EQ(messageOf(screen.get()),
              QStringLiteral("نەتوانرا Estimate بگۆڕدرێت بۆ Invoice: فرۆشتنی قەرز پێویستی بە کڕیاری پاشەکەوتکراو هەیە."));
    EXPECT_TRUE(db().getInvoices().isEmpty());

    // The page offers no delete action for an accepted quotation, so the refusal can be reached
    // only by calling _delete directly. Both the row and the copy passed in are marked accepted;
    // the state is left as it was.
    EstimateRecord accepted = walkIn;
    accepted.status = QStringLiteral("Accepted");
    sql::exec(raw(), QStringLiteral("UPDATE estimates SET status = 'Accepted'"));
    onNextModal([](QDialog *dialog) { click(dialog, "confirm"); });
    screen->_delete(accepted);
    EXPECT_EQ(messageOf(screen.get()),
              QStringLiteral("سڕینەوە سەرکەوتوو نەبوو: پێشنیازە پەسەندکراوەکان بە وەسڵێکەوە بەستراون و ناسڕدرێنەوە."));
}

// The language tile leads to exactly one preview, named after the quotation's number. Deletion
// goes through a question: cancel leaves the quotation in place, confirm removes it, and a
// successful deletion shows no message.
TEST_F(EstimatesScreenTest, DeletingAsksFirstAndThePdfOpensInTheChosenLanguage)
{
    storedQuote(true);
    openScreen();
    onNextModal([](QDialog *sheet) { click(sheet, "pdfLanguage_en"); });
    click(screen.get(), "quotePdfButton");
    ASSERT_EQ(presenter.fileNames.size(), 1);
    EXPECT_EQ(presenter.fileNames[0], QStringLiteral("ZELTOVizivoro_Estimate_QTN-T-1.pdf"));
    // A dismissed language sheet opens no preview.
    onNextModal([](QDialog *sheet) { sheet->reject(); });
    click(screen.get(), "quotePdfButton");
    EXPECT_EQ(presenter.fileNames.size(), 1);

    onNextModal([](QDialog *dialog) { click(dialog, "cancel"); });
    menuAction("delete")->trigger();
    EXPECT_EQ(state.estimates.size(), 1);
    onNextModal([](QDialog *dialog) { click(dialog, "confirm"); });
    menuAction("delete")->trigger();
    EXPECT_TRUE(state.estimates.isEmpty());
    EXPECT_TRUE(messageOf(screen.get()).isEmpty());
}

// The quotation's own language sheet: its header, one tile per document language (Turkish while its
// pack is there), each with its badge, name and caption; it rises from the window's bottom edge.
TEST_F(EstimatesScreenTest, ThePdfLanguageSheetOffersTheDocumentLanguages)
{
    storedQuote(true);
    openScreen();
    // A window that lies whole on the screen, so that its bottom edge is where the sheet stands.
    screen->move(0, 0);
    screen->resize(760, 560);
    QApplication::processEvents();
    // Opens the sheet from the page, reads everything of interest while it is up, rejects it and
    // returns the findings as plain values, since the sheet is gone by the time they are checked.
    const auto sheetOf = [&] {
        struct Seen {
            QStringList badges;
            QStringList codes;
            QString subtitle;
            bool frameless = false;
            // Starts at -1 so that a handler that never ran cannot pass for the expected gap of 0.
            int bottomGap = -1;
            bool namesRead = true;
        } seen;
        onNextModal([&](QDialog *sheet) {
            seen.frameless = sheet->windowFlags().testFlag(Qt::FramelessWindowHint);
            // Both rectangles are in screen coordinates, so their bottoms can be subtracted
            // directly; 0 means that the two edges coincide.
            seen.bottomGap = screen->window()->geometry().bottom() - sheet->geometry().bottom();
            if (auto *subtitle = sheet->findChild<QLabel *>(QStringLiteral("estimatePdfLanguageSubtitle")))
                seen.subtitle = subtitle->text();
            for (QPushButton *tile : sheet->findChildren<QPushButton *>()) {
                if (!tile->objectName().startsWith(QLatin1String("pdfLanguage_")))
                    continue;
                // The prefix pdfLanguage_ is 12 characters long, so pdfLanguage_ku leaves ku.
                const QString code = tile->objectName().mid(12);
                seen.codes << code;
                seen.badges << tile->findChild<QLabel *>(QStringLiteral("pdfLanguageBadge"))->text();
                // One tile with a wrong name or caption turns this false for good: the later tiles
                // are then no longer compared.
                seen.namesRead = seen.namesRead
                    && tile->findChild<QLabel *>(QStringLiteral("pdfLanguageName"))->text() == ZeltoI18n::languageName(code)
                    && tile->findChild<QLabel *>(QStringLiteral("pdfLanguageTitle"))->text() == ZeltoI18n::documentLanguageTitle(code);
            }
            sheet->reject();
        });
        click(screen.get(), "quotePdfButton");
        return seen;
    };
    const auto seen = sheetOf();
    QStringList codes{QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en")};
    QStringList badges{QStringLiteral("KU"), QStringLiteral("AR"), QStringLiteral("FA"), QStringLiteral("EN")};
    // The lists are compared in order, so the Turkish tile has to come last when its pack is
    // available and be absent when it is not.
    if (ZeltoI18n::isLanguageAvailable(QStringLiteral("tr"))) {
        codes << QStringLiteral("tr");
        badges << QStringLiteral("TR");
    }
    EXPECT_EQ(seen.codes, codes);
    EXPECT_EQ(seen.badges, badges);
    EXPECT_TRUE(seen.namesRead);
    EXPECT_EQ(seen.subtitle, QStringLiteral("Quotation PDF • 4 languages"));
    EXPECT_TRUE(seen.frameless);
    EXPECT_EQ(seen.bottomGap, 0);
    EXPECT_TRUE(presenter.fileNames.isEmpty());
}

// The invoice of a conversion stands even when the lists cannot be read again afterwards: the
// message says both.
TEST_F(EstimatesScreenTest, AConversionWhoseReloadFailsSaysTheInvoiceWasMadeAndTheListsWereNotRefreshed)
{
    storedQuote(true);
    openScreen();
    onNextModal([&](QDialog *review) {
        // The table is renamed only once the review is open, so the page and the sheet are built
        // from complete data and the reload after the conversion is what fails. It gets its name
        // back below, before the database is read again.
        sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away"));
        click(review, "conversionConfirm");
    });
    click(screen.get(), "quoteInvoiceButton");
    sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates"));
    const QList<InvoiceRecord> invoices = db().getInvoices();
    // Shows that the failed reload did not undo the invoice; its number is then looked for at the
    // start of the message.
    ASSERT_EQ(invoices.size(), 1);
    const QString shown = messageOf(screen.get());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("وەسڵ بە سەرکەوتوویی دروستکرا: ") + invoices.first().invoiceNo)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(ZeltoI18n::translate(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"))))
        << shown.toStdString();
}

TEST_F(EstimatesScreenTest, FiltersAndSearchNarrowTheList)
{
    storedQuote(true);
    const EstimateRecord old = storedQuote(false);
    // Four days before the fixed clock, so this quotation counts as expired although its validity
    // was the only thing changed. The update goes past the state, hence the reload.
    sql::exec(raw(), QStringLiteral("UPDATE estimates SET valid_until = '2026-03-01T10:00:00.000' WHERE id = ?"), {*old.id});
    state.reload();
    openScreen();
    EXPECT_EQ(screen->visibleEstimates().size(), 2);
    click(screen.get(), "quoteFilter_Expired");
    EXPECT_EQ(screen->visibleEstimates().size(), 1);
    EXPECT_EQ(screen->visibleEstimates().first().customerName, QStringLiteral("Walk-in Lana"));
    click(screen.get(), "quoteFilter_Sent");
    // The walk-in quotation is the newer one and would stand first if the filter let it through,
    // so finding Dara here shows that an expired quotation is no longer listed among the sent
    // ones.
    EXPECT_EQ(screen->visibleEstimates().first().customerName, QStringLiteral("Dara"));
    click(screen.get(), "quoteFilter_All");
    // A QPointer turns null when its widget is deleted, so it can tell whether the field itself
    // survived the rebuilds or was replaced by a new one with the same name.
    QPointer<QLineEdit> search = screen->findChild<QLineEdit *>(QStringLiteral("quoteSearchField"));
    type(screen.get(), "quoteSearchField", QStringLiteral("lana"));
    EXPECT_EQ(screen->visibleEstimates().size(), 1);
    // The field the user types in survives the rebuilds.
    ASSERT_TRUE(search);
    EXPECT_EQ(search->text(), QStringLiteral("lana"));
}

TEST_F(EstimatesScreenTest, Screenshots)
{
    storedQuote(true);
    storedQuote(false);
    openScreen();
    // The customers and the product carry names typed in the page's language, so that every Latin
    // word left on the page is a text of the program.
    const auto typedIn = [&](const QString &language) {
        const auto in = [&](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
            return ZeltoI18n::literalFor(language, QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa),
                                         QString::fromUtf8(en), QString::fromUtf8(tr));
        };
        const QString dara = in("دارا", "دارا", "دارا", "Dara", "Derya");
        const QString lana = in("لانای ڕێبوار", "لانا العابرة", "لانای رهگذر", "Walk-in Lana", "Yoldan Lale");
        const QString cable = in("وایەری کارەبا", "سلك كهربائي", "سیم برق", "Cable", "Kablo");
        sql::exec(raw(), QStringLiteral("UPDATE customers SET name = ?, address = ?"),
                  {dara, in("هەولێر", "أربيل", "اربیل", "Erbil", "Erbil")});
        // Rows without a customer id are walk-ins and get the second name; the others get the name
        // of the stored customer.
        sql::exec(raw(), QStringLiteral("UPDATE estimates SET customer_name = CASE WHEN customer_id IS NULL THEN ? ELSE ? END"),
                  {lana, dara});
        sql::exec(raw(), QStringLiteral("UPDATE products SET name = ?"), {cable});
        sql::exec(raw(), QStringLiteral("UPDATE estimate_items SET product_name = ?"), {cable});
        state.reload();
    };
    screenChecks::Options options;
    // The page title keeps "Estimate" in every language.
    options.allowedWords = QStringList{QStringLiteral("Estimate")} + pageWords::estimates();
    options.size = QSize(1100, 1000);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("estimates"), [&] {
        // Runs inside the builder because only there is the current language the one about to be
        // checked. The names must be in place before the page is built from the state.
        typedIn(ZeltoI18n::language());
        return std::make_unique<EstimatesScreen>(state);
    }, options);
    options.size = QSize(1100, 960);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("quote_editor"), [&] {
        typedIn(ZeltoI18n::language());
        // The newest quotation comes first, so the editor, like the review below, is shown with
        // the walk-in one and its stored lines.
        return std::make_unique<QuoteEditorSheet>(state, state.estimates.first(), db().getEstimateItems(*state.estimates.first().id),
                                                  screen.get());
    }, options);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("quote_conversion"), [&] {
        typedIn(ZeltoI18n::language());
        return std::make_unique<ConversionReviewSheet>(state, state.estimates.first(),
                                                       db().getEstimateItems(*state.estimates.first().id), screen.get());
    }, options);
}

// Under the program's style sheet, in every language, the group chips and the empty line list
// show their words whole.
TEST_F(EstimatesScreenTest, TheGroupChipsAndTheEmptyLineListShowTheirWordsWhole)
{
    // Gives the product a group, so that the editor has at least two chips to measure.
    sql::exec(raw(), QStringLiteral("UPDATE products SET category = 'General'"));
    state.reload();
    openScreen();
    for (const char *language : {"en", "tr", "ku", "ar"}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        QuoteEditorSheet editor(state, std::nullopt, {}, screen.get());
        editor.resize(1600, 1000);
        editor.show();
        QApplication::processEvents();
        const QList<QPushButton *> chips = editor.findChildren<QPushButton *>(QStringLiteral("groupChip"));
        ASSERT_GE(chips.size(), 2);
        for (QPushButton *chip : chips)
            EXPECT_GE(chip->height(), chip->sizeHint().height()) << chip->text().toStdString();
        auto *none = editor.findChild<QLabel *>(QStringLiteral("quoteCartEmptyText"));
        ASSERT_NE(none, nullptr);
        // heightForWidth is the height the text needs when wrapped at its present width, so a
        // smaller label would cut off lines. The check after it asks for more: the whole text has
        // to fit on one line.
        EXPECT_GE(none->height(), none->heightForWidth(none->width()));
        EXPECT_GE(none->width(), none->fontMetrics().horizontalAdvance(none->text()));
    }
    // The language outlives the fixture, so it is put back to Kurdish for the tests that compare
    // Kurdish texts.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The builder counts its lines as a count reads: one item, two items.
TEST_F(EstimatesScreenTest, TheBuilderCountsItsLinesAsTheLanguageCounts)
{
    addProduct(QStringLiteral("Fuse"), QStringLiteral("FUS-1"), 500, 30);
    state.reload();
    openScreen();
    struct Case
    {
        const char *language, *one, *two, *oneLine, *twoLines;
    };
    const Case cases[] = {
        {"en", "1 item", "2 items", "1 line • ", "2 lines • "},
        {"tr", "1 ürün", "2 ürün", "1 satır • ", "2 satır • "},
        {"ku", "1 کاڵا", "2 کاڵا", "1 ڕیز • ", "2 ڕیز • "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set both for the texts and in the state, and before the editor is built,
        // because its labels are made with the language in force at that time.
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        state.setAppLanguage(QString::fromLatin1(c.language));
        QuoteEditorSheet editor(state, std::nullopt, {}, screen.get());
        const auto shown = [&](const char *name) {
            // The numbers in these labels may be wrapped in invisible direction isolates, which
            // would stop them from matching a plain beginning.
            return format::withoutIsolates(editor.findChild<QLabel *>(QString::fromLatin1(name))->text());
        };
        type(&editor, "quoteProductSearch", QStringLiteral("cab"));
        click(&editor, "addProductButton");
        QApplication::processEvents();
        EXPECT_TRUE(shown("quoteHeaderCount").startsWith(QString::fromUtf8(c.one))) << shown("quoteHeaderCount").toStdString();
        // The expected text ends with the separator, so a plural such as "1 lines" would not pass
        // for "1 line".
        EXPECT_TRUE(shown("quoteCartSubtitle").startsWith(QString::fromUtf8(c.oneLine)));
        type(&editor, "quoteProductSearch", QStringLiteral("fus"));
        // The rows have to follow the new search before the click, which takes the first add
        // button it finds; otherwise Cable would be added again and there would still be one line.
        QApplication::processEvents();
        click(&editor, "addProductButton");
        QApplication::processEvents();
        EXPECT_TRUE(shown("quoteHeaderCount").startsWith(QString::fromUtf8(c.two))) << shown("quoteHeaderCount").toStdString();
        EXPECT_TRUE(shown("quoteCartSubtitle").startsWith(QString::fromUtf8(c.twoLines)));
    }
    // The page's own count, in English.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.setAppLanguage(QStringLiteral("en"));
    for (const char *expected : {"1 estimate found", "2 estimates found"}) {
        // Each round stores one more quotation and builds a new page, so the count goes from one
        // to two.
        storedQuote(true);
        openScreen();
        EXPECT_EQ(format::withoutIsolates(screen->findChild<QLabel *>(QStringLiteral("quoteCount"))->text()),
                  QString::fromLatin1(expected));
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    state.setAppLanguage(QStringLiteral("ku"));
}

// The page is built before it is shown at its width: its metric tiles stand four to a row from
// 980 wide and two to a row below, whatever width the page was built at.
TEST_F(EstimatesScreenTest, TheMetricTilesFollowTheWidthThePageIsShownAt)
{
    storedQuote(true);
    EstimatesScreen page(state);
    // Counts the rows of tiles by their top edges: tiles side by side share one y within the page
    // and make a single entry in the set. A tile that is not found adds nothing.
    const auto rows = [&page] {
        QSet<int> tops;
        for (const char *name : {"metricOpen", "metricAccepted", "metricExpired", "metricAll"}) {
            QWidget *tile = page.findChild<QWidget *>(QString::fromLatin1(name));
            if (tile)
                tops << tile->mapTo(&page, QPoint(0, 0)).y();
        }
        return int(tops.size());
    };
    const struct {
        int width;
        int rows;
    } cases[] = {{1100, 1}, {980, 1}, {979, 2}, {700, 2}, {1300, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        page.resize(c.width, 1000);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(rows(), c.rows);
    }
}

// A line shows its product's photo first; the serial field's note promises nothing the quotation
// does not keep.
TEST(QuoteLineEditorElement, ShowsThePhotoAndSaysSerialsAreNotSaved)
{
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    SaleItem line;
    line.product.id = 4;
    line.product.name = QStringLiteral("Phone");
    line.product.sku = QStringLiteral("PH-1");
    // Serial numbers concern products under warranty, so the flag is needed for the note that is
    // looked for below.
    line.product.warrantyEnabled = true;
    line.qty = 1;
    line.unitPrice = 1000;
    QuoteLineEditor editor(line, QStringLiteral("IQD"), 1, {});
    // The product has no picture, so the placeholder stands in the photo's place and must have the
    // same size of 47 by 47.
    QWidget *photo = editor.findChild<QWidget *>(QStringLiteral("quotePhotoPlaceholder"));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->size(), QSize(47, 47));
    QStringList notes;
    for (Text *shown : editor.findChildren<Text *>())
        notes << shown->source();
    EXPECT_TRUE(notes.contains(QStringLiteral("بە کۆما جیایان بکەرەوە؛ لەگەڵ پێشنیاری نرخەکە پاشەکەوت ناکرێن."))) << notes.join(u'|').toStdString();
    // All texts are joined into one string, so a mention of a PDF anywhere in the line editor
    // would fail the check, not only one in the serial note.
    EXPECT_FALSE(notes.join(u'|').contains(QStringLiteral("PDF")));
}
