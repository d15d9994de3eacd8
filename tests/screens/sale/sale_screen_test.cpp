/*
 * Drives the real sale page through mouse clicks and key presses, then checks the form behind it,
 * the words on screen and the rows in the database. Each test starts with a page on the fixture's
 * state; helpers add products and customers, find widgets by object name and act on them. Sheets
 * are modal and block the click that opens them, so whenModal() has to be armed before that click,
 * and its action must close the sheet again. Fakes replace the camera and the web photo loader,
 * which lets a test decide when a code or a picture arrives. Language, scanner and loader are
 * shared by the whole program.
 */
#include "platform/barcode_scanner.h"
#include "screens/sale/sale_sheets.h"
#include "platform/web_image.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "widgets/web_photo.h"
#include "core/clock.h"
#include "core/format/bidi.h"
#include "screens/sale/sale_screen.h"
#include "services/database/sql.h"
#include "services/reports/professional_report_service.h"
#include "screens/access/access_kit.h"
#include "support/page_words.h"
#include "support/screen_checks.h"
#include "support/access_screen_fixture.h"
#include "widgets/common.h"
#include "widgets/sheet_geometry.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// A camera that reports what the test hands it.
class FakeScanner : public BarcodeScanner
{
public:
    bool isAvailable() const override { return true; }
    // Keeps the handler of the sheet that is open; report() passes codes to it at once, on the
    // same call stack.
    void start(DetectionHandler handler) override { m_handler = std::move(handler); }
    void stop() override { m_handler = {}; }
    void toggleTorch() override { ++torchToggles; }
    // Codes reported while nobody scans are dropped, because the handler is empty before start()
    // and after stop().
    void report(const Detections &detections)
    {
        if (m_handler)
            m_handler(detections);
    }
    int torchToggles = 0;

private:
    DetectionHandler m_handler;
};

// Runs the action once a modal dialog with that object name is open.
void whenModal(const QString &name, const std::function<void(QDialog *)> &action, int attempts = 400)
{
    // Tries again every 5 ms, up to 400 more times. The timer fires inside the sheet's own event
    // loop, which runs while the opening call is blocked. Name and action are copied because the
    // retries outlive this call; anything the action captures by reference must live in the
    // function that opens the sheet.
    QTimer::singleShot(5, [name, action, attempts] {
        // Looks at the topmost modal alone, so a confirmation over a sheet can be awaited by its
        // own name while the sheet beneath stays open.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == name && dialog->isVisible())
            action(dialog);
        else if (attempts > 0)
            whenModal(name, action, attempts - 1);
        else
            ADD_FAILURE() << "no modal " << name.toStdString();
    });
}

template<typename T>
T *child(QWidget *root, const QString &name)
{
    // Searches the whole tree below root. A missing widget is recorded as a failure but still
    // comes back as null, so callers that use the pointer check it or rely on it being there.
    T *found = root->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Sends a real mouse click rather than calling click(), so the press passes through normal event
// handling and a disabled button ignores it.
void click(QWidget *root, const QString &name)
{
    if (auto *button = child<QAbstractButton>(root, name))
        QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the text key by key, so the page reacts as it does to a cashier. With empty text the
// clear() alone changes the field, and Return is sent only when asked for.
void typeInto(QWidget *root, const QString &name, const QString &text, bool enter = false)
{
    auto *edit = child<QLineEdit>(root, name);
    if (!edit)
        return;
    edit->selectAll();
    edit->clear();
    QTest::keyClicks(edit, text);
    if (enter)
        QTest::keyClick(edit, Qt::Key_Return);
}

// A missing label gives an empty string, after child() has already recorded the failure.
QString textOf(QWidget *root, const QString &name)
{
    // Amounts come isolated for right-to-left lines; the test reads their characters.
    auto *shown = child<QLabel>(root, name);
    return shown ? format::withoutIsolates(shown->text()) : QString();
}

// Joins the database-backed state of the access fixture to a visible sale page. The page reads
// that state, so tests change the database and reload, or change the form and redraw.
class SaleScreenTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    SaleScreenTest()
    {
        // The fake is installed before the page exists, so the page cannot find another scanner
        // while it is built.
        BarcodeScanner::setInstance(&scanner);
        screen = std::make_unique<SaleScreen>(state);
        screen->resize(760, 1000);
        screen->show();
        QApplication::processEvents();
    }
    // The scanner is a member of this object, so the global pointer to it is cleared before the
    // members are destroyed.
    ~SaleScreenTest() override { BarcodeScanner::setInstance(nullptr); }

    // Writes the product and reloads the state so the page can list it. The cost is half the
    // price, which the below-cost warning relies on. The twelve warranty months are stored even
    // when the warranty itself is off.
    qint64 addProduct(const QString &name, const QString &sku, double price, double stock, bool warranty = false,
                      const QString &package = {}, double factor = 1)
    {
        Product product;
        product.name = name;
        product.sku = sku;
        product.salePrice = price;
        product.costPrice = price / 2;
        product.stock = stock;
        product.warrantyEnabled = warranty;
        product.warrantyMonths = 12;
        product.packageUnitLabel = package;
        product.packageFactor = factor;
        const qint64 id = state.database.addProduct(product);
        // Without the reload the row exists only in the database and a click on "productRow_<id>"
        // finds nothing.
        state.reload();
        return id;
    }
    qint64 addCustomer(const QString &name, const QString &phone = {})
    {
        Customer customer;
        customer.name = name;
        customer.phone = phone;
        const qint64 id = state.database.addCustomer(customer);
        state.reload();
        return id;
    }
    // Reads one value straight from the database, which shows what was stored regardless of what
    // the page displays.
    QVariant scalar(const QString &query, const sql::Params &params = {})
    {
        return sql::scalar(state.database.database(), query, params);
    }
    double stockOf(qint64 id) { return scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {id}).toDouble(); }
    qint64 invoiceCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM invoices")).toLongLong(); }
    QString message() { return access_kit::lastMessage(screen.get()); }
    SaleScreenState &form() { return screen->form(); }

    // Declared before the page so that it is destroyed after it, members being destroyed in
    // reverse order.
    FakeScanner scanner;
    std::unique_ptr<SaleScreen> screen;
};

} // namespace

// One sale from scan to stored invoice. The figures to follow: 2 pens at 10,000 and 2 boxes at
// 6,000 make 32,000; less 2,000 is 30,000; 10% tax makes 33,000.
TEST_F(SaleScreenTest, ABarcodeSaleWithUnitQuantityCustomerAndWalletIsSaved)
{
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("ABC-00123"), 10000, 10);
    const qint64 water = addProduct(QStringLiteral("Water"), QStringLiteral("W-1"), 500, 30, false, QStringLiteral("کارتۆن"), 12);
    const qint64 aram = addCustomer(QStringLiteral("Aram"), QStringLiteral("0750 111 2233"));
    addCustomer(QStringLiteral("Zana"));

    // An empty cart leaves nothing to complete or clear, and with a total of zero the status reads
    // as fully paid.
    EXPECT_FALSE(child<QPushButton>(screen.get(), QStringLiteral("checkoutButton"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(screen.get(), QStringLiteral("clearCartButton"))->isEnabled());
    EXPECT_EQ(textOf(screen.get(), QStringLiteral("stripStatusValue")), QStringLiteral("تەواو پارەدراوە"));

    // The search field only searches, Enter included; a code is scanned through the scanner sheet.
    typeInto(screen.get(), QStringLiteral("productSearch"), QStringLiteral("abc 00123"), true);
    EXPECT_TRUE(form().cart.isEmpty());
    EXPECT_EQ(form().searchText, QStringLiteral("abc 00123"));
    typeInto(screen.get(), QStringLiteral("productSearch"), QString());
    // The code differs from the SKU in case and in its separator and still finds the pen, since
    // both are reduced to the same key.
    whenModal(QStringLiteral("barcodeScannerSheet"), [this](QDialog *) { scanner.report({QStringLiteral("abc 00123")}); });
    click(screen.get(), QStringLiteral("scanButton"));
    ASSERT_EQ(form().cart.size(), 1);
    EXPECT_EQ(form().cart.first().product.id, pen);
    // The message gives the full stock of 10: putting a product in the cart takes nothing from
    // stock, the checkout does.
    EXPECT_EQ(message(), QStringLiteral("Pen زیادکرا بۆ وەسڵ  •  ستۆک: 10"));

    // The package unit is asked, then the quantity typed.
    whenModal(QStringLiteral("unitSheet"), [](QDialog *sheet) {
        EXPECT_TRUE(child<QPushButton>(sheet, QStringLiteral("unitOption_base"))->isEnabled());
        click(sheet, QStringLiteral("unitOption_package"));
    });
    click(screen.get(), QStringLiteral("productRow_%1").arg(water));
    ASSERT_EQ(form().cart.size(), 2);
    EXPECT_DOUBLE_EQ(form().cart.at(1).unitFactor, 12);
    // Price of a box: 500 x 12.
    EXPECT_DOUBLE_EQ(form().cart.at(1).unitPrice, 6000);
    whenModal(QStringLiteral("quantitySheet"), [](QDialog *sheet) {
        // Three boxes need 36 of the 30 in stock, so the sheet reports it and blocks the button.
        // Two need 24 and pass.
        typeInto(sheet, QStringLiteral("quantityField"), QStringLiteral("3"));
        EXPECT_EQ(textOf(sheet, QStringLiteral("quantityError")), QStringLiteral("ژمارەکە لە ستۆکی بەردەست زیاترە."));
        EXPECT_FALSE(child<QPushButton>(sheet, QStringLiteral("applyQuantity"))->isEnabled());
        typeInto(sheet, QStringLiteral("quantityField"), QStringLiteral("2"));
        EXPECT_EQ(textOf(sheet, QStringLiteral("newQty")), QStringLiteral("2"));
        click(sheet, QStringLiteral("applyQuantity"));
    });
    click(screen.get(), QStringLiteral("qtyChip_1"));
    EXPECT_DOUBLE_EQ(form().cart.at(1).qty, 2);
    click(screen.get(), QStringLiteral("increase_0"));
    EXPECT_DOUBLE_EQ(form().cart.at(0).qty, 2);
    EXPECT_EQ(textOf(screen.get(), QStringLiteral("summarySubtotal")), QStringLiteral("32,000 IQD"));

    // Picking the customer from the card.
    auto *search = child<QLineEdit>(screen.get(), QStringLiteral("customerSearch"));
    // Focus and typing open the list of matches; events are processed afterwards so that the row
    // exists before it is clicked.
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("ar"));
    QApplication::processEvents();
    click(screen.get(), QStringLiteral("customerRow_%1").arg(aram));
    ASSERT_TRUE(form().selectedCustomer.has_value());
    EXPECT_EQ(form().selectedCustomer->id, aram);
    EXPECT_EQ(search->text(), QStringLiteral("Aram"));
    EXPECT_TRUE(child<QWidget>(screen.get(), QStringLiteral("progressStep_customer"))->property("done").toBool());

    typeInto(screen.get(), QStringLiteral("discountInput"), QStringLiteral("2,000"));
    typeInto(screen.get(), QStringLiteral("taxRateInput"), QStringLiteral("10"));
    EXPECT_EQ(textOf(screen.get(), QStringLiteral("summaryTotal")), QStringLiteral("33,000 IQD"));
    // With nothing received there is no money to place, so the wallet choice stays off until an
    // amount is typed.
    EXPECT_FALSE(child<QComboBox>(screen.get(), QStringLiteral("walletChoice"))->isEnabled());
    typeInto(screen.get(), QStringLiteral("paidInput"), QStringLiteral("33000"));
    EXPECT_EQ(textOf(screen.get(), QStringLiteral("progressStatus")), QStringLiteral("تەواو"));
    auto *walletChoice = child<QComboBox>(screen.get(), QStringLiteral("walletChoice"));
    ASSERT_TRUE(walletChoice->isEnabled());
    // Noted before the checkout, because the form is reset afterwards and the wallet's ledger is
    // checked by this id.
    const qint64 wallet = walletChoice->currentData().toLongLong();
    click(screen.get(), QStringLiteral("paymentTile_FIB"));
    EXPECT_EQ(form().paymentMethod, QStringLiteral("FIB"));

    QString receiptCustomer, receiptWallet, receiptTotal, remaining;
    // The sheet is gone once the click returns, so its texts are copied out here and compared
    // later.
    whenModal(QStringLiteral("receiptSheet"), [&](QDialog *sheet) {
        receiptCustomer = textOf(sheet, QStringLiteral("receiptCustomer"));
        receiptWallet = textOf(sheet, QStringLiteral("receiptWallet"));
        receiptTotal = textOf(sheet, QStringLiteral("receiptTotal"));
        remaining = textOf(sheet, QStringLiteral("receiptRemaining_1"));
        // No close button: a click on the dim above the sheet closes it.
        EXPECT_EQ(sheet->findChild<QPushButton *>(QStringLiteral("receiptClose")), nullptr);
        // Four pixels from the top edge lies above the sheet's panel, on the dimmed area.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 4));
        EXPECT_FALSE(sheet->isVisible());
    });
    click(screen.get(), QStringLiteral("checkoutButton"));
    EXPECT_EQ(receiptCustomer, QStringLiteral("Aram"));
    EXPECT_EQ(receiptTotal, QStringLiteral("33,000 IQD"));
    EXPECT_EQ(format::withoutIsolates(remaining), QStringLiteral("ماوە 6")) << "30 less 2 packages of 12";
    EXPECT_FALSE(receiptWallet.isEmpty());

    ASSERT_EQ(invoiceCount(), 1);
    const QVariantMap invoice = sql::selectOne(state.database.database(), QStringLiteral("SELECT * FROM invoices"));
    EXPECT_TRUE(invoice.value(QStringLiteral("invoice_no")).toString().startsWith(QStringLiteral("INV-")));
    // The page must report the number that was stored, since that is how the cashier finds the
    // invoice again.
    EXPECT_EQ(invoice.value(QStringLiteral("invoice_no")).toString(), screen->lastInvoiceNumber());
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("subtotal")).toDouble(), 32000);
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("discount")).toDouble(), 2000);
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("tax")).toDouble(), 3000);
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("total")).toDouble(), 33000);
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("paid")).toDouble(), 33000);
    EXPECT_EQ(invoice.value(QStringLiteral("customer_id")).toLongLong(), aram);
    EXPECT_EQ(invoice.value(QStringLiteral("payment_method")).toString(), QStringLiteral("FIB"));
    // One pen line of 2 leaves 8 of 10; two boxes of 12 leave 6 of 30, so stock falls by base
    // units and not by boxes.
    EXPECT_DOUBLE_EQ(stockOf(pen), 8);
    EXPECT_DOUBLE_EQ(stockOf(water), 6);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM wallet_transactions WHERE wallet_id = ?"), {wallet}).toDouble(),
                     33000);

    // The form starts again; the filters stay.
    EXPECT_TRUE(form().cart.isEmpty());
    EXPECT_FALSE(form().selectedCustomer.has_value());
    EXPECT_EQ(form().paymentMethod, QStringLiteral("Cash"));
    EXPECT_EQ(child<QLineEdit>(screen.get(), QStringLiteral("paidInput"))->text(), QStringLiteral("0"));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_FALSE(form().checkoutRunning);
}

// Three refusals in a row on the same cart: credit without a customer, money without a matching
// wallet, and short stock. None may store an invoice or empty the cart.
TEST_F(SaleScreenTest, CheckoutRefusalsKeepTheSale)
{
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("P-1"), 1000, 2);
    click(screen.get(), QStringLiteral("productRow_%1").arg(pen));

    // Nothing received and no customer: the store refuses a credit sale.
    click(screen.get(), QStringLiteral("checkoutButton"));
    EXPECT_EQ(message(), QStringLiteral("وەسڵ دروست نەکرا: بۆ فرۆشتنی قەرزدار، کڕیارێکی تۆمارکراو دیاری بکە."));
    EXPECT_EQ(form().cart.size(), 1);
    EXPECT_EQ(invoiceCount(), 0);

    // Money received without a wallet in the invoice currency: refused before anything is drawn.
    QList<WalletAccount> iqdOnly;
    for (const WalletAccount &wallet : state.wallets) {
        if (wallet.currency == QLatin1String("IQD"))
            iqdOnly << wallet;
    }
    // Only the list in memory is shortened. The database keeps its wallets, so reload() further
    // down brings the others back.
    state.wallets = iqdOnly;
    click(screen.get(), QStringLiteral("currencyButton_USD"));
    EXPECT_EQ(form().invoiceCurrency, QStringLiteral("USD"));
    // One dollar received is enough to need a wallet, and none for dollars is left.
    typeInto(screen.get(), QStringLiteral("paidInput"), QStringLiteral("1"));
    click(screen.get(), QStringLiteral("checkoutButton"));
    EXPECT_EQ(message(), QStringLiteral("بۆ پارەی وەرگیراو، سەرەتا صندوق / والێتی هەمان دراو دیاری بکە."));
    EXPECT_EQ(form().invoiceCurrency, QStringLiteral("USD"));
    state.reload();
    click(screen.get(), QStringLiteral("currencyButton_IQD"));

    // The store finds the stock short.
    sql::exec(state.database.database(), QStringLiteral("UPDATE products SET stock = 0.5 WHERE id = ?"), {pen});
    typeInto(screen.get(), QStringLiteral("paidInput"), QStringLiteral("1000"));
    click(screen.get(), QStringLiteral("checkoutButton"));
    EXPECT_EQ(message(), QStringLiteral("وەسڵ دروست نەکرا: بڕی کۆگا بۆ یەکێک لە کاڵاکان بەس نییە. بڕی بەردەست بپشکنە."));
    EXPECT_EQ(form().cart.size(), 1);
    // The same failure again in English, where the text names the product. The start alone is
    // compared because the available amount follows it.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    click(screen.get(), QStringLiteral("checkoutButton"));
    EXPECT_TRUE(message().startsWith(QStringLiteral("Invoice was not created: Insufficient stock for Pen.")));
    EXPECT_EQ(invoiceCount(), 0);
}

// The invoice is stored before the PDF is drawn, so a drawing error must not undo or repeat the
// sale. The message gives the number and says the PDF can be made later.
TEST_F(SaleScreenTest, AFailedPdfLeavesTheSaleSavedAndTheFormEmpty)
{
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("P-1"), 1000, 2);
    // Replaces the renderer with one that throws, so the failure comes right after the save.
    screen->renderInvoicePdf = [](const pdfdoc::InvoiceDocument &) -> QByteArray { throw std::runtime_error("no fonts"); };
    click(screen.get(), QStringLiteral("productRow_%1").arg(pen));
    typeInto(screen.get(), QStringLiteral("paidInput"), QStringLiteral("1000"));
    // No whenModal() is armed here: after a failed PDF the checkout has to return without opening
    // the receipt sheet.
    click(screen.get(), QStringLiteral("checkoutButton"));
    ASSERT_EQ(invoiceCount(), 1);
    const QString number = screen->lastInvoiceNumber();
    EXPECT_EQ(message(), QStringLiteral("وەسڵ ") + number
                             + QStringLiteral(" بە سەرکەوتوویی تۆمار کرا. PDF لەم هەوڵەدا دروست نەبوو؛ لە بەشی وەسڵەکان دووبارە PDF بکەرەوە. "
                                            "(هەڵەیەکی سیستەم ڕوویدا؛ وردەکارییەکەی لە تۆماری بەرنامەکەدا نووسرا)"));
    EXPECT_TRUE(form().cart.isEmpty());
    // The stock went down from 2 to 1, so the sale counts although it has no PDF.
    EXPECT_DOUBLE_EQ(stockOf(pen), 1);
}

TEST_F(SaleScreenTest, CartRefusalsAndPriceOverrides)
{
    const qint64 empty = addProduct(QStringLiteral("Empty"), QStringLiteral("E-1"), 100, 0);
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("P-1"), 1000, 3);
    click(screen.get(), QStringLiteral("productRow_%1").arg(empty));
    EXPECT_TRUE(form().cart.isEmpty()) << "an out-of-stock row cannot be tapped";
    // A scan does not go through the row, so the refusal of an empty stock needs its own check on
    // this path.
    screen->_handleBarcode(QStringLiteral("E-1"));
    EXPECT_EQ(message(), QStringLiteral("ئەم بەرهەمە لە کۆگا نەماوە"));
    EXPECT_TRUE(form().cart.isEmpty());
    // Handling a code sets the guard against quick repeats. It is released by hand here instead of
    // waiting for its timer.
    form().barcodeBusy = false;

    click(screen.get(), QStringLiteral("productRow_%1").arg(pen));
    whenModal(QStringLiteral("priceSheet"), [](QDialog *sheet) {
        // 400 is below the cost of 500, half of the price of 1000. The sheet warns but still lets
        // the price through.
        typeInto(sheet, QStringLiteral("priceField"), QStringLiteral("400"));
        EXPECT_TRUE(child<QLabel>(sheet, QStringLiteral("belowCostWarning"))->isVisibleTo(sheet));
        EXPECT_EQ(child<QPushButton>(sheet, QStringLiteral("applyPrice"))->text(), QStringLiteral("جێبەجێکردنی نرخی نوێ"));
        click(sheet, QStringLiteral("applyPrice"));
    });
    click(screen.get(), QStringLiteral("priceChip_0"));
    EXPECT_DOUBLE_EQ(form().cart.first().unitPrice, 400);
    EXPECT_EQ(message(), QStringLiteral("نرخی Pen بۆ ئەم وەسڵە نوێ کرایەوە."));
    // The catalogue price appears beside the line only while the line's own price differs from it.
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("basePrice_0")), nullptr);
    // The button puts the catalogue price back, which ends the override and brings a different
    // message from a new price.
    whenModal(QStringLiteral("priceSheet"), [](QDialog *sheet) { click(sheet, QStringLiteral("cataloguePriceButton")); });
    click(screen.get(), QStringLiteral("priceChip_0"));
    EXPECT_DOUBLE_EQ(form().cart.first().unitPrice, 1000);
    EXPECT_EQ(message(), QStringLiteral("نرخی Pen گەڕایەوە بۆ نرخی سەرەکی."));

    // Clear empties the cart only.
    typeInto(screen.get(), QStringLiteral("discountInput"), QStringLiteral("5"));
    click(screen.get(), QStringLiteral("clearCartButton"));
    EXPECT_TRUE(form().cart.isEmpty());
    EXPECT_EQ(form().discountInput, QStringLiteral("5"));
}

TEST_F(SaleScreenTest, UnknownCodesNarrowTheListAndTheScanGuardDropsQuickRepeats)
{
    addProduct(QStringLiteral("Lamp"), QStringLiteral("L-9"), 100, 5);
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("P-1"), 1000, 5);
    screen->barcodeGuardMs = 3000; // long enough to hold on a loaded machine
    // The code is trimmed before it goes into the search, and with no match the product list is
    // left empty.
    screen->_handleBarcode(QStringLiteral(" 999 "));
    EXPECT_EQ(form().searchText, QStringLiteral("999"));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("productsEmpty")), nullptr);
    // Searched from the window, because the bar does not have to sit inside the page itself.
    auto *bar = screen->window()->findChild<QFrame *>(QStringLiteral("barcodeNotFoundBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(format::withoutIsolates(textOf(bar, QStringLiteral("barcodeNotFoundText"))),
              QStringLiteral("بارکۆدی 999 نەدۆزرایەوە — دەتوانیت لە خوارەوە کاڵای نوێ زیاد بکەیت."));

    // The camera sheet closes with the first readable code; a code inside the guard is dropped.
    whenModal(QStringLiteral("barcodeScannerSheet"), [this](QDialog *) {
        // A missing or blank code does not close the sheet. The next report does, but its code
        // reaches the page while the guard of 999 is still running and is dropped there.
        scanner.report({std::nullopt, QStringLiteral("  ")});
        scanner.report({QStringLiteral("P-1"), QStringLiteral("L-9")});
    });
    click(screen.get(), QStringLiteral("scanButton"));
    EXPECT_TRUE(form().cart.isEmpty()) << "dropped by the guard of the first code";
    // Waits well beyond the 3 seconds set above, so a slow machine does not turn a late timer into
    // a failure.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form().barcodeBusy; }, 8000));
    // "p1" finds "P-1" by the same reduced key, and with the guard over the code is accepted.
    whenModal(QStringLiteral("barcodeScannerSheet"), [this](QDialog *) { scanner.report({QStringLiteral("p1")}); });
    click(screen.get(), QStringLiteral("scanButton"));
    ASSERT_EQ(form().cart.size(), 1);
    EXPECT_EQ(form().cart.first().product.id, pen);
}

// Follows one serial through its life: registered on another product, moved to the phone after
// confirmation, sold, then refused for a second sale and found by the warranty lookup.
TEST_F(SaleScreenTest, SerialsAreCheckedRepairedAndClaimedAtCheckout)
{
    const qint64 phone = addProduct(QStringLiteral("Phone"), QStringLiteral("PH-1"), 100000, 3, true);
    const qint64 other = addProduct(QStringLiteral("Old phone"), QStringLiteral("PH-0"), 90000, 1, true);
    state.database.addProductSerials(other, {QStringLiteral("LEGACY-7")});
    // The repair below moves the serial once the cashier confirms it, with no manager PIN asked.
    state.database.saveSetting(QStringLiteral("manager_finance_pin_hash"), QStringLiteral("0000abcd"));
    click(screen.get(), QStringLiteral("productRow_%1").arg(phone));
    // A warranty line needs one serial for each piece, so a quantity of 2 shows 0/2.
    click(screen.get(), QStringLiteral("increase_0"));
    EXPECT_EQ(textOf(screen.get(), QStringLiteral("serialCounter_0")), QStringLiteral("0/2"));

    whenModal(QStringLiteral("serialEntrySheet"), [](QDialog *sheet) {
        // The two serials differ only in case and count as the same one. The sheet refuses them
        // and stays open for the correction below.
        typeInto(sheet, QStringLiteral("serialField_1"), QStringLiteral("ab-1"));
        typeInto(sheet, QStringLiteral("serialField_2"), QStringLiteral("AB-1"));
        click(sheet, QStringLiteral("saveSerials"));
        EXPECT_EQ(access_kit::lastMessage(sheet), QStringLiteral("هەموو سریاڵەکان بنووسە و هیچ سریاڵێک دووبارە مەکە."));
        typeInto(sheet, QStringLiteral("serialField_2"), QStringLiteral("LEGACY-7"));
        // Armed inside the action of the outer sheet and before the save, because that save blocks
        // on the confirmation it opens.
        whenModal(QString::fromLatin1(common::confirmDialogName), [](QDialog *confirm) { click(confirm, QStringLiteral("confirm")); });
        click(sheet, QStringLiteral("saveSerials"));
    });
    click(screen.get(), QStringLiteral("serialStrip_0"));
    // Serials stay as they were typed; case is ignored only when they are compared.
    EXPECT_EQ(form().cart.first().serialNumbers, (QStringList{QStringLiteral("ab-1"), QStringLiteral("LEGACY-7")}));
    // The repair rewrites the owner of the existing row, so the serial now belongs to the phone
    // and no longer to the old product.
    EXPECT_EQ(scalar(QStringLiteral("SELECT product_id FROM product_serials WHERE serial_number = 'LEGACY-7'")).toLongLong(), phone);
    EXPECT_EQ(textOf(screen.get(), QStringLiteral("serialCounter_0")), QStringLiteral("2/2"));

    // Two phones at 100,000, paid in full, so that no customer is required.
    typeInto(screen.get(), QStringLiteral("paidInput"), QStringLiteral("200000"));
    whenModal(QStringLiteral("receiptSheet"), [](QDialog *sheet) { sheet->reject(); });
    click(screen.get(), QStringLiteral("checkoutButton"));
    ASSERT_EQ(invoiceCount(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM product_serials WHERE serial_number = 'LEGACY-7'")).toString(), QStringLiteral("sold"));

    // A sold serial is refused by name, and the sheet keeps the typed serials.
    click(screen.get(), QStringLiteral("productRow_%1").arg(phone));
    whenModal(QStringLiteral("serialEntrySheet"), [](QDialog *sheet) {
        // Typed in lowercase, the serial is still recognised as the one just sold, and the message
        // repeats it as typed.
        typeInto(sheet, QStringLiteral("serialField_1"), QStringLiteral("legacy-7"));
        click(sheet, QStringLiteral("saveSerials"));
        EXPECT_EQ(access_kit::lastMessage(sheet), QStringLiteral("سریاڵی «legacy-7» پێشتر فرۆشراوە."));
        EXPECT_EQ(child<QLineEdit>(sheet, QStringLiteral("serialField_1"))->text(), QStringLiteral("legacy-7"));
        sheet->reject();
    });
    click(screen.get(), QStringLiteral("serialStrip_0"));
    // Closing the sheet without a successful save leaves the line without serials.
    EXPECT_TRUE(form().cart.first().serialNumbers.isEmpty());

    // The warranty lookup finds the sale.
    QString status, invoiceLine;
    whenModal(QStringLiteral("warrantyLookupSheet"), [&](QDialog *sheet) {
        // Return in the field starts the lookup, with no button to press.
        typeInto(sheet, QStringLiteral("warrantySerialField"), QStringLiteral("LEGACY-7"), true);
        status = textOf(sheet, QStringLiteral("warrantyStatus"));
        invoiceLine = textOf(sheet, QStringLiteral("warrantyInvoice"));
        sheet->reject();
    });
    click(screen.get(), QStringLiteral("warrantyLookupButton"));
    // The sale was made moments ago with twelve months of warranty, so it is still running.
    EXPECT_EQ(status, QStringLiteral("ضمان بەردەوامە"));
    EXPECT_TRUE(invoiceLine.contains(screen->lastInvoiceNumber()));
    // The lookup must name the product that was sold. "Old phone" would not match, as the
    // comparison respects the capital letter.
    EXPECT_TRUE(invoiceLine.endsWith(QStringLiteral("Phone")));
}

// Where the character at `index` of the line stands, as the line is laid out in the direction
// of the label's page.
static double xOf(const QLabel *label, qsizetype index)
{
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    // The direction decides where the runs stand, so the label's own is used instead of one
    // guessed from the text.
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the text does not wrap. A wrapped line would leave the later characters
    // without a position on this one.
    line.setLineWidth(100000);
    layout.endLayout();
    return line.cursorToX(int(index));
}

// The serial sheet names the product in its line: a Latin name with a number ("Galaxy A15")
// keeps its words in their order on a right-to-left page.
TEST_F(SaleScreenTest, TheSerialSheetKeepsALatinProductNameInOrder)
{
    const qint64 phone = addProduct(QStringLiteral("Galaxy A15"), QStringLiteral("A15-128"), 260000, 2, true);
    click(screen.get(), QStringLiteral("productRow_%1").arg(phone));
    // These live out here because the sheet's label is destroyed with the sheet, before the
    // comparison is made.
    QString line;
    double galaxy = 0, a15 = 0;
    whenModal(QStringLiteral("serialEntrySheet"), [&](QDialog *sheet) {
        const auto *label = sheet->findChild<QLabel *>(QStringLiteral("serialProductLine"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->layoutDirection(), Qt::RightToLeft);
        line = label->text();
        // Each word measured after its first letter, inside its own run.
        galaxy = xOf(label, line.indexOf(QStringLiteral("Galaxy")) + 1);
        // x grows from left to right whatever the page's direction, so the smaller value stands
        // further left.
        a15 = xOf(label, line.indexOf(QStringLiteral("A15")) + 1);
        sheet->reject();
    });
    click(screen.get(), QStringLiteral("serialStrip_0"));
    // An empty line means the sheet's label was not read, in which case the two positions would be
    // the zeros they started with.
    ASSERT_FALSE(line.isEmpty());
    EXPECT_LT(galaxy, a15) << "\"Galaxy\" stands left of \"A15\": " << line.toStdString();
}

// A customer or product added from the till stays added once, even when the reload after it fails:
// the sale goes on with it and the till says it was saved.
TEST_F(SaleScreenTest, ACustomerAddedAtTheTillWhoseReloadFailsStillBecomesTheSalesCustomer)
{
    whenModal(QStringLiteral("quickCustomerSheet"), [this](QDialog *sheet) {
        typeInto(sheet, QStringLiteral("customerNameField"), QStringLiteral("Dana"));
        // The insert of a customer does not touch this table but the reload after it does.
        // Dropping it makes exactly the second step fail.
        sql::exec(state.database.database(), QStringLiteral("DROP TABLE expenses"));
        click(sheet, QStringLiteral("saveCustomer"));
    });
    click(screen.get(), QStringLiteral("addCustomerButton"));
    // The customer's row is there although the reload failed; the write is not rolled back.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = 'Dana'")).toLongLong(), 1);
    ASSERT_TRUE(form().selectedCustomer.has_value());
    // The chosen customer carries the stored id, so the invoice can refer to it even though the
    // lists are out of date.
    EXPECT_EQ(form().selectedCustomer->id, scalar(QStringLiteral("SELECT id FROM customers WHERE name = 'Dana'")).toLongLong());
    EXPECT_TRUE(message().contains(tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:")))) << message().toStdString();
}

TEST_F(SaleScreenTest, AProductAddedAtTheTillWhoseReloadFailsIsAddedOnce)
{
    // Starts as true so that the check further down also fails if the sheet's action never ran.
    bool stillOpen = true;
    whenModal(QStringLiteral("quickProductSheet"), [&](QDialog *sheet) {
        typeInto(sheet, QStringLiteral("productNameField"), QStringLiteral("Fresh"));
        typeInto(sheet, QStringLiteral("productPriceField"), QStringLiteral("300"));
        sql::exec(state.database.database(), QStringLiteral("DROP TABLE expenses"));
        click(sheet, QStringLiteral("saveProduct"));
        stillOpen = sheet->isVisible();
        // Presses save once more if the sheet is still offered, as a cashier would. A second row
        // would then show up in the count at the end.
        if (stillOpen) {
            click(sheet, QStringLiteral("saveProduct"));
            sheet->reject();
        }
    });
    // Called directly instead of through the page, which gives access to the returned product. The
    // call blocks until the sheet closes.
    const std::optional<Product> added = sale_sheets::quickProduct(screen.get(), state, {});
    EXPECT_FALSE(stillOpen) << "the sheet is not offered a second time";
    ASSERT_TRUE(added.has_value());
    // The id has to come from the insert, because the list that would normally supply it could not
    // be read.
    EXPECT_TRUE(added->id.has_value());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE name = 'Fresh'")).toLongLong(), 1);
}

TEST_F(SaleScreenTest, AQuickAddedCustomerBecomesTheSalesCustomer)
{
    addCustomer(QStringLiteral("Aram"), QStringLiteral("0750"));
    whenModal(QStringLiteral("quickCustomerSheet"), [](QDialog *sheet) {
        // Saving without a name is refused with a message, and the same sheet stays open for the
        // typing that follows.
        click(sheet, QStringLiteral("saveCustomer"));
        EXPECT_EQ(access_kit::lastMessage(sheet), QStringLiteral("تکایە ناوی کڕیار بنووسە"));
        // The spaces are trimmed away, which makes the new customer equal to the existing one in
        // name and phone. It is still added as a second row, and the sale must take the new row
        // with the highest id.
        typeInto(sheet, QStringLiteral("customerNameField"), QStringLiteral(" Aram "));
        typeInto(sheet, QStringLiteral("customerPhoneField"), QStringLiteral("0750"));
        click(sheet, QStringLiteral("saveCustomer"));
    });
    click(screen.get(), QStringLiteral("addCustomerButton"));
    ASSERT_TRUE(form().selectedCustomer.has_value());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = 'Aram'")).toLongLong(), 2);
    EXPECT_EQ(form().selectedCustomer->id, scalar(QStringLiteral("SELECT MAX(id) FROM customers")).toLongLong());
    EXPECT_EQ(message(), QStringLiteral("Aram بۆ وەسڵەکە هەڵبژێردرا"));
    EXPECT_EQ(child<QLineEdit>(screen.get(), QStringLiteral("customerSearch"))->text(), QStringLiteral("Aram"));

    // Clearing the field makes it a cash sale again.
    auto *search = child<QLineEdit>(screen.get(), QStringLiteral("customerSearch"));
    // The clear button is an action inside the line edit and not a child button, so click() cannot
    // reach it and the action is looked up by name.
    for (QAction *action : search->actions()) {
        if (action->objectName() == QLatin1String("clearCustomerAction"))
            action->trigger();
    }
    EXPECT_FALSE(form().selectedCustomer.has_value());
}

TEST_F(SaleScreenTest, ScreenshotsInKurdishAndEnglish)
{
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("ABC-00123"), 10000, 10);
    addProduct(QStringLiteral("Lamp"), QStringLiteral("L-9"), 2500, 0);
    const qint64 phone = addProduct(QStringLiteral("Phone"), QStringLiteral("PH-1"), 250000, 3, true);
    addCustomer(QStringLiteral("Aram"), QStringLiteral("0750 111 2233"));
    click(screen.get(), QStringLiteral("productRow_%1").arg(pen));
    click(screen.get(), QStringLiteral("productRow_%1").arg(phone));
    typeInto(screen.get(), QStringLiteral("paidInput"), QStringLiteral("100000"));
    // Tall enough to bring the lower cards of the page into the picture along with the upper ones.
    screen->resize(760, 2600);
    QApplication::processEvents();
    screenshot(screen.get(), QStringLiteral("sale_ku"));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    // The global language alone does not tell the page; setting it on the state as well makes it
    // draw itself in the new words.
    state.setAppLanguage(QStringLiteral("en"));
    QApplication::processEvents();
    EXPECT_EQ(child<QPushButton>(screen.get(), QStringLiteral("checkoutButton"))->text(), QStringLiteral("Complete and create PDF"));
    screenshot(screen.get(), QStringLiteral("sale_en"));
    state.setAppLanguage(QStringLiteral("ku"));
}

// Draws the page, a page with a sale in progress and the receipt in each language and theme, and
// has the shared checks look for unreadable or untranslated text.
TEST_F(SaleScreenTest, ReadableInEveryLanguageAndTheme)
{
    // Each of the ten receipts below sells one pen, five languages in two themes, so a stock of 50
    // is ample.
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("ABC-00123"), 10000, 50);
    const qint64 lamp = addProduct(QStringLiteral("Lamp"), QStringLiteral("L-9"), 2500, 0);
    addCustomer(QStringLiteral("Aram"), QStringLiteral("0750 111 2233"));
    // The products and the customer carry names typed in the page's language, so that every Latin
    // word left on the page is a text of the program.
    const auto typedIn = [&](const QString &language) {
        const auto in = [&](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
            return ZeltoI18n::literalFor(language, QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa),
                                         QString::fromUtf8(en), QString::fromUtf8(tr));
        };
        const auto rename = [&](const char *table, qint64 id, const QString &name) {
            // A table name cannot be bound as a parameter, so it is inserted into the text. The
            // two callers pass fixed names; the new name and the id are bound.
            sql::exec(state.database.database(), QStringLiteral("UPDATE %1 SET name = ? WHERE id = ?").arg(QLatin1String(table)),
                      {name, id});
        };
        rename("products", pen, in("پێنووس", "قلم", "خودکار", "Pen", "Kalem"));
        rename("products", lamp, in("گڵۆپ", "مصباح", "لامپ", "Lamp", "Lamba"));
        // Needs no WHERE, because this test added one customer.
        sql::exec(state.database.database(), QStringLiteral("UPDATE customers SET name = ?"),
                  {in("ئارام", "آرام", "آرام", "Aram", "Aras")});
        state.reload();
    };
    // Looks the product up again at each call. A copy taken earlier would still carry its name in
    // the previous language.
    const auto productOf = [&](qint64 id) {
        for (const Product &product : state.products) {
            if (product.id == id)
                return product;
        }
        return Product{};
    };
    screenChecks::Options options;
    options.size = QSize(1366, 900);
    options.allowedWords = pageWords::till();
    // The page is built inside the callback, after the check has switched the language, so names
    // and texts agree from the start.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("sale"), [&] {
        typedIn(ZeltoI18n::language());
        return std::make_unique<SaleScreen>(state);
    }, options);

    // A sale on its way: a line in the cart, a saved customer and part of the money received.
    const auto saleUnderWay = [&] {
        typedIn(ZeltoI18n::language());
        auto page = std::make_unique<SaleScreen>(state);
        page->addProduct(productOf(pen));
        // Written straight into the form, past the fields on the page, so redraw() is needed
        // afterwards to show the customer and the amount.
        page->form().setStatePickedValue(state.customers.first());
        page->form().paidInput = QStringLiteral("4000");
        page->redraw();
        return page;
    };
    screenChecks::expectReadableEverywhere(state, QStringLiteral("sale_cart"), saleUnderWay, options);

    // The receipt sheet of the checkout, paid in cash into the cash box.
    const screenChecks::Options &receipt = options;
    // Holds the English texts of the receipt for the Turkish round, where the same text would
    // point to a missing translation. English therefore has to come before Turkish in the list.
    QStringList english;
    for (const QString &language : {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"),
                                    QStringLiteral("tr")}) {
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            screenChecks::useLanguageAndTheme(state, language, theme);
            auto page = saleUnderWay();
            page->form().paidInput = QStringLiteral("10000");
            page->resize(options.size);
            page->show();
            QApplication::processEvents();
            // Reset for each language and theme, so a receipt that fails to open is not hidden by
            // an earlier one.
            bool shown = false;
            whenModal(QStringLiteral("receiptSheet"), [&](QDialog *sheet) {
                shown = true;
                screenChecks::expectReadable(sheet, QStringLiteral("sale_receipt_%1_%2").arg(language, theme), receipt,
                                             language == QLatin1String("tr") ? english : QStringList{});
                if (language == QLatin1String("en"))
                    english = screenChecks::visibleTexts(sheet, receipt);
                sheet->reject();
            });
            // Returns after the receipt has been closed by the action above, so the page and the
            // variables it captured are still alive.
            page->checkout();
            EXPECT_TRUE(shown) << language.toStdString();
        }
    }
    // Language and theme are shared, so the usual pair is put back for what runs next.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

TEST_F(SaleScreenTest, ReceiptLabelsAndASecondCheckoutWhileOneRuns)
{
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("P-1"), 1000, 5);
    const qint64 aram = addCustomer(QStringLiteral("Aram"));
    click(screen.get(), QStringLiteral("productRow_%1").arg(pen));
    typeInto(screen.get(), QStringLiteral("paidInput"), QStringLiteral("1000"));
    QString customer, wallet, method, running;
    bool ringTurning = false;
    // The checkout is still running while its receipt is open, which makes this the moment to look
    // at the busy button and to press it again.
    whenModal(QStringLiteral("receiptSheet"), [&](QDialog *sheet) {
        customer = textOf(sheet, QStringLiteral("receiptCustomer"));
        wallet = textOf(sheet, QStringLiteral("receiptWallet"));
        method = textOf(sheet, QStringLiteral("receiptMethod"));
        // While the checkout runs its button shows a small spinning ring and says so.
        auto *button = child<QPushButton>(screen.get(), QStringLiteral("checkoutButton"));
        running = button->text();
        auto *ring = button->findChild<QWidget *>(QStringLiteral("busyRing"));
        ringTurning = ring && ring->isVisible();
        // Has to return at once. Otherwise a second invoice would be stored, and the count of one
        // below would fail.
        screen->checkout(); // a second press while the first runs
        sheet->reject();
    });
    click(screen.get(), QStringLiteral("checkoutButton"));
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(running, QStringLiteral("فاکتوورەکە دروست دەکرێت..."));
    EXPECT_TRUE(ringTurning);
    EXPECT_FALSE(child<QPushButton>(screen.get(), QStringLiteral("checkoutButton"))->findChild<QWidget *>(QStringLiteral("busyRing"))->isVisible());
    EXPECT_EQ(customer, QStringLiteral("کڕیاری کاش"));
    // The program's own cash box and method read in the page's language.
    EXPECT_EQ(wallet, QStringLiteral("کاش \u2022 IQD"));
    EXPECT_EQ(method, QStringLiteral("کاش"));
    // The database keeps the fixed English name while the receipt translates it, so stored
    // invoices do not depend on the language of the till.
    EXPECT_EQ(scalar(QStringLiteral("SELECT customer_name FROM invoices")).toString(), QStringLiteral("Cash Customer"));

    // On credit to a saved customer: no wallet receives money.
    click(screen.get(), QStringLiteral("productRow_%1").arg(pen));
    // The form was emptied by the first sale, so this one starts with nothing received and is on
    // credit to the customer.
    form().setStatePickedValue(state.customers.first());
    ASSERT_EQ(form().selectedCustomer->id, aram);
    screen->redraw();
    EXPECT_EQ(textOf(screen.get(), QStringLiteral("walletHelp")), QStringLiteral("وەسڵەکە قەرزە؛ هیچ پارەیەک بۆ والێت زیاد ناکرێت."));
    EXPECT_EQ(textOf(screen.get(), QStringLiteral("stripStatusLabel")), QStringLiteral("ماوە"));
    whenModal(QStringLiteral("receiptSheet"), [&](QDialog *sheet) {
        wallet = textOf(sheet, QStringLiteral("receiptWallet"));
        sheet->reject();
    });
    click(screen.get(), QStringLiteral("checkoutButton"));
    EXPECT_EQ(invoiceCount(), 2);
    // The receipt says that no money was received instead of naming a wallet.
    EXPECT_EQ(wallet, QStringLiteral("پارەی وەرنەگیراوە"));
}

TEST_F(SaleScreenTest, PaymentMethodsCurrenciesAndTheProductListBox)
{
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("P-1"), 1000, 5);
    auto *box = child<QScrollArea>(screen.get(), QStringLiteral("productScroll"));
    ASSERT_NE(box, nullptr);
    // Height for a list of one product, to compare with the taller box once there are eight.
    EXPECT_EQ(box->height(), 80);
    for (int i = 0; i < 7; ++i)
        addProduct(QStringLiteral("Item %1").arg(i), QStringLiteral("I-%1").arg(i), 100, 1);
    // Looked up again because the products added in between reload the list, and the old widget
    // need not survive that.
    box = child<QScrollArea>(screen.get(), QStringLiteral("productScroll"));
    EXPECT_EQ(box->height(), 496);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    click(screen.get(), QStringLiteral("productRow_%1").arg(pen));
    typeInto(screen.get(), QStringLiteral("paidInput"), QStringLiteral("500"));
    // Index 5 is the debt entry, so this depends on the order of the methods in the box.
    child<QComboBox>(screen.get(), QStringLiteral("paymentMethodChoice"))->setCurrentIndex(5);
    EXPECT_EQ(form().paymentMethod, QStringLiteral("Debt"));
    // Debt has no tile of its own. The tiles must all be off, or the page would show two methods
    // at once.
    for (const QString &tile : {QStringLiteral("Cash"), QStringLiteral("FastPay"), QStringLiteral("FIB"), QStringLiteral("K-Card")})
        EXPECT_FALSE(child<QPushButton>(screen.get(), QStringLiteral("paymentTile_") + tile)->property("chosen").toBool());
    // Choosing debt changes the method and leaves the typed amount alone.
    EXPECT_EQ(form().paidInput, QStringLiteral("500"));
    // The stored method shows in the page's language.
    EXPECT_EQ(textOf(screen.get(), QStringLiteral("stripMethodValue")), QStringLiteral("قەرز"));

    // Persian without a toman rate: the sale moves to dollars and toman cannot be chosen.
    ZeltoI18n::setLanguage(QStringLiteral("fa"));
    // Assigned directly, so nothing tells the page about the change; redraw() applies the language
    // policy.
    state.appLanguage = QStringLiteral("fa");
    screen->redraw();
    EXPECT_EQ(form().invoiceCurrency, QStringLiteral("USD"));
    // The 500 dinars are converted and rounded to cents. At 1,310 dinars to the dollar that is
    // 0.3817, shown as 0.38.
    EXPECT_EQ(form().paidInput, QStringLiteral("0.38"));
    auto *toman = screen->findChild<QPushButton *>(QStringLiteral("currencyButton_TOMAN"));
    // Either outcome is accepted, a button that is absent or one that is disabled, since both keep
    // toman out of reach.
    EXPECT_TRUE(!toman || !toman->isEnabled());
    state.appLanguage = QStringLiteral("ku");
}

TEST_F(SaleScreenTest, AnUnknownCodeOffersANewProductThatJoinsTheCart)
{
    int opened = 0;
    // Replaces the product editor by one that stores a product at once, which keeps the test on
    // what the page does with the result.
    screen->productEditor = [&](QWidget *, AppState &appState, const QStringList &) -> std::optional<Product> {
        ++opened;
        Product product;
        product.name = QStringLiteral("Fresh");
        product.sku = QStringLiteral("777");
        product.salePrice = 300;
        product.stock = 4;
        const qint64 id = appState.database.addProduct(product);
        appState.reload();
        // Returns the product as read back, because the object built above has no id. Nothing is
        // returned if the reload did not bring it.
        for (const Product &saved : appState.products) {
            if (saved.id == id)
                return saved;
        }
        return std::nullopt;
    };
    screen->_handleBarcode(QStringLiteral("777"));
    auto *bar = screen->window()->findChild<QFrame *>(QStringLiteral("barcodeNotFoundBar"));
    ASSERT_NE(bar, nullptr);
    // The bar offers the new product; pressing it opens the editor once and puts the result into
    // the cart without another scan.
    click(bar, QStringLiteral("barcodeNotFoundAction"));
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(form().cart.size(), 1);
    EXPECT_EQ(form().cart.first().product.name, QStringLiteral("Fresh"));
    // The unknown code had narrowed the list to 777. Both the form and the visible field must lose
    // it, or the list would stay filtered.
    EXPECT_TRUE(form().searchText->isEmpty());
    EXPECT_TRUE(child<QLineEdit>(screen.get(), QStringLiteral("productSearch"))->text().isEmpty());
}

TEST_F(SaleScreenTest, TypingAfterChoosingKeepsTheCustomerUntilARowIsTapped)
{
    const qint64 aram = addCustomer(QStringLiteral("Aram"), QStringLiteral("0750 123 4567"));
    addCustomer(QStringLiteral("Zana"));
    auto *search = child<QLineEdit>(screen.get(), QStringLiteral("customerSearch"));
    search->setFocus();
    QApplication::processEvents();
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("customerRow_%1").arg(aram)), nullptr) << "focus opens every customer";
    // A divider under the cash row and between the matches; each match has its round avatar.
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("cashDivider")), nullptr);
    // Two customers match, so one divider stands between them and none after the last.
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("customerDivider")).size(), 1);
    auto *avatar = child<QWidget>(screen.get(), QStringLiteral("customerRow_%1").arg(aram))->findChild<QLabel *>(QStringLiteral("customerAvatar"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->text(), QStringLiteral("A"));
    EXPECT_TRUE(avatar->styleSheet().contains(QStringLiteral("border-radius: 14px")));
    // Matches the middle of the phone number, space included, so the row is found by number
    // instead of by name.
    QTest::keyClicks(search, QStringLiteral("123 4"));
    click(screen.get(), QStringLiteral("customerRow_%1").arg(aram));
    EXPECT_EQ(form().selectedCustomer->id, aram);
    // Picking a customer closes the results, which makes their return below a consequence of the
    // new typing.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("customerResultsPanel")), nullptr);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("zz"));
    // Typing alone does not undo the choice. The sale keeps its customer until another row is
    // pressed.
    EXPECT_EQ(form().selectedCustomer->id, aram);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("customerResultsPanel")), nullptr) << "typing opens the results";
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("cashDivider")), nullptr) << "no match, no divider";
    // The cash row is offered even when no customer matches, and pressing it removes the customer
    // and empties the field.
    click(screen.get(), QStringLiteral("cashCustomerRow"));
    EXPECT_FALSE(form().selectedCustomer.has_value());
    EXPECT_TRUE(search->text().isEmpty());
}

TEST_F(SaleScreenTest, ThePreviewShowsThePhotoAndAddsNothing)
{
    // Builds a small PNG in memory and stores it as a data address, so the photo needs neither a
    // file nor a request.
    QImage pixel(4, 4, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    Product product;
    product.name = QStringLiteral("Lamp");
    product.sku = QStringLiteral("L-1");
    product.stock = 2;
    product.imagePath = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    product.groups = {QStringLiteral("General"), QStringLiteral("Lights")};
    // Added without the helper, which has no parameters for a photo or groups.
    const qint64 id = state.database.addProduct(product);
    state.reload();
    EXPECT_NE(child<QWidget>(screen.get(), QStringLiteral("productRow_%1").arg(id))->findChild<QWidget *>(QStringLiteral("productPhoto")), nullptr);
    bool shown = false;
    QString groupsLine;
    whenModal(QStringLiteral("productPreview"), [&](QDialog *dialog) {
        shown = dialog->findChild<QWidget *>(QStringLiteral("previewPhoto")) != nullptr;
        if (auto *groups = dialog->findChild<QLabel *>(QStringLiteral("previewGroups")))
            groupsLine = format::withoutIsolates(groups->text());
        click(dialog, QStringLiteral("closePreview"));
    });
    click(screen.get(), QStringLiteral("productZoom_%1").arg(id));
    EXPECT_TRUE(shown);
    // The row's photo opens the same preview, over a barrier across the window.
    shown = false;
    QSize covered;
    whenModal(QStringLiteral("productPreview"), [&](QDialog *dialog) {
        shown = dialog->findChild<QWidget *>(QStringLiteral("previewPhoto")) != nullptr;
        covered = dialog->size();
        click(dialog, QStringLiteral("closePreview"));
    });
    auto *photo = child<QWidget>(screen.get(), QStringLiteral("productRow_%1").arg(id))->findChild<QWidget *>(QStringLiteral("productPhoto"));
    ASSERT_NE(photo, nullptr);
    QTest::mouseClick(photo, Qt::LeftButton);
    EXPECT_TRUE(shown);
    // The dialog spans the whole overlay area of the window, which is what lets it block clicks on
    // the page around the picture.
    EXPECT_EQ(covered, sheet_geometry::overlayArea(screen->window()).size());
    // Each group reads in the page's language; the SKU follows them.
    EXPECT_TRUE(groupsLine.startsWith(QStringLiteral("گشتی • Lights"))) << groupsLine.toStdString();
    EXPECT_TRUE(groupsLine.endsWith(QStringLiteral(" • L-1"))) << groupsLine.toStdString();
    // Neither the zoom button nor the photo may count as a press on the row they sit in, which
    // would have added the product.
    EXPECT_TRUE(form().cart.isEmpty());
}

TEST_F(SaleScreenTest, ASaleThatFailsUsesNoInvoiceNumber)
{
    const qint64 pen = addProduct(QStringLiteral("Pen"), QStringLiteral("P-1"), 1000, 5);
    click(screen.get(), QStringLiteral("productRow_%1").arg(pen));
    typeInto(screen.get(), QStringLiteral("paidInput"), QStringLiteral("1000"));
    SQLite::Database &db = state.database.database();
    // The trigger refuses the invoice's lines, so the sale fails in the middle of its writes.
    // ABORT undoes just the failing statement in SQLite; the rest disappears only if the whole
    // sale is rolled back.
    sql::exec(db, QStringLiteral("CREATE TRIGGER refuse_lines BEFORE INSERT ON invoice_items BEGIN SELECT RAISE(ABORT, 'FORCED'); END"));
    // Reads the complete table in a fixed order, so two readings can be compared as they are.
    const auto sequences = [&] { return sql::select(db, QStringLiteral("SELECT * FROM document_sequences ORDER BY document_type")); };
    const QList<QVariantMap> before = sequences();
    // No receipt is awaited, since a failed sale must come back without opening one.
    screen->checkout();
    EXPECT_EQ(invoiceCount(), 0);
    EXPECT_EQ(sequences(), before);

    sql::exec(db, QStringLiteral("DROP TRIGGER refuse_lines"));
    whenModal(QStringLiteral("receiptSheet"), [](QDialog *sheet) { sheet->reject(); });
    // With the trigger gone, the same cart is sold without being filled again and receives number
    // 000001: the failed attempt left no gap.
    screen->checkout();
    EXPECT_EQ(scalar(QStringLiteral("SELECT invoice_no FROM invoices")).toString(),
              QStringLiteral("INV-%1-000001").arg(core::Clock::today().year()));
}

// The till's own words: the customer card's title and cash row, the payment tiles and the
// currency buttons, per interface language.
TEST_F(SaleScreenTest, TheTillsOwnWordsStandAsWrittenInEachLanguage)
{
    struct Case
    {
        const char *language;
        QString title, cashRow, cashTile;
    };
    const Case cases[] = {
        {"ku", QStringLiteral("کڕیار / Cash Customer"), QStringLiteral("Cash Customer • کڕیاری نەقدی"), QStringLiteral("کاش")},
        {"ar", QStringLiteral("العميل / عميل نقدي"), QStringLiteral("عميل نقدي"), QStringLiteral("نقدي")},
        {"en", QStringLiteral("Customer / Cash Customer"), QStringLiteral("Cash Customer"), QStringLiteral("Cash")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // The currency button names the code in bold and its native label beside it; a label that is
        // the code itself shows the code once.
        const QString native = format::currencyNativeLabel(QStringLiteral("IQD"), QString::fromLatin1(c.language));
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        state.appLanguage = QString::fromLatin1(c.language);
        // A new page for each language, so its words are written in that language from the start
        // instead of being changed afterwards.
        auto page = std::make_unique<SaleScreen>(state);
        page->resize(760, 1000);
        page->show();
        QApplication::processEvents();
        EXPECT_EQ(child<QLabel>(page.get(), QStringLiteral("customerTitle"))->text(), c.title);
        // The brands of the tiles stand as written in every language.
        EXPECT_EQ(child<QPushButton>(page.get(), QStringLiteral("paymentTile_Cash"))->text(), c.cashTile);
        EXPECT_EQ(child<QPushButton>(page.get(), QStringLiteral("paymentTile_FastPay"))->text(), QStringLiteral("FastPay"));
        EXPECT_EQ(child<QPushButton>(page.get(), QStringLiteral("paymentTile_FIB"))->text(), QStringLiteral("FIB"));
        EXPECT_EQ(child<QPushButton>(page.get(), QStringLiteral("paymentTile_K-Card"))->text(), QStringLiteral("K\u2011Card"));
        auto *iqd = child<QPushButton>(page.get(), QStringLiteral("currencyButton_IQD"));
        auto *code = iqd->findChild<QLabel *>(QStringLiteral("currencyCode"));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->text(), QStringLiteral("IQD"));
        EXPECT_TRUE(code->font().bold());
        auto *nativeText = iqd->findChild<QLabel *>(QStringLiteral("currencyName"));
        // The native label is left out when it would repeat the code. In that case the format's
        // own label must be "IQD" too.
        EXPECT_EQ(nativeText ? nativeText->text() : QStringLiteral("IQD"), native);
        // The button is tall enough for its words in the page's own face.
        for (const QLabel *words : iqd->findChildren<QLabel *>())
            EXPECT_GE(iqd->height(), words->sizeHint().height() + 16) << c.language;
        // The summary's badge and the cart pill's count stand in English capitals.
        EXPECT_EQ(child<QLabel>(page.get(), QStringLiteral("summaryLive"))->text(), QStringLiteral("LIVE"));
        EXPECT_EQ(child<QLabel>(page.get(), QStringLiteral("cartPillCount"))->text(), QStringLiteral("0 ITEM"));
        auto *search = child<QLineEdit>(page.get(), QStringLiteral("customerSearch"));
        search->setFocus();
        // No customer matches "x", but the cash row is still offered and is what is read here.
        QTest::keyClicks(search, QStringLiteral("x"));
        QApplication::processEvents();
        auto *cash = child<QPushButton>(page.get(), QStringLiteral("cashCustomerRow"));
        ASSERT_NE(cash, nullptr);
        // The row is made of several labels, so their texts are collected and searched for the
        // expected words without relying on their order.
        QStringList texts;
        // A right-to-left mark that keeps a line starting with a Latin word reading from the
        // right is not part of the words.
        for (QLabel *shown : cash->findChildren<QLabel *>())
            texts << QString(shown->text()).remove(QChar(0x200F));
        EXPECT_TRUE(texts.contains(c.cashRow)) << texts.join(QLatin1Char('|')).toStdString();
    }
    // Puts both the global language and the state's own back to Kurdish.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    state.appLanguage = QStringLiteral("ku");
}

namespace {

// Answers web photo requests when the test says so.
class FakeWebImages : public WebImageLoader
{
public:
    // Only records the request and keeps its callback. The photo stays in its loading state until
    // answer() is called, so a test can look at it in between.
    void fetch(const QUrl &url, Done done) override
    {
        asked << url.toString();
        pending.append({url.toString(), std::move(done)});
    }
    void answer(const QByteArray &bytes)
    {
        // The waiting list is taken over before any callback runs. A callback that fetches again
        // then adds to the fresh list instead of changing the one being walked.
        const auto waiting = std::move(pending);
        pending.clear();
        for (const auto &request : waiting)
            request.second(bytes);
    }
    // Keeps the address of each request in order, also after it is answered, so repeated requests
    // can be counted.
    QStringList asked;
    QList<std::pair<QString, Done>> pending;
};

// A small valid PNG made in memory, for the cases where the answer should turn into a picture.
QByteArray pngBytes()
{
    QImage pixel(6, 6, QImage::Format_RGB32);
    pixel.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    return png;
}

} // namespace

// A product photo named by a web address is fetched once and shown; a failed or unusable answer
// keeps the inventory icon.
TEST_F(SaleScreenTest, WebPhotosAreFetchedOnceAndFallBackWhenTheyFail)
{
    struct Case
    {
        const char *name;
        QString path;
        QByteArray answer;
        bool shown;
    };
    const Case cases[] = {
        {"a PNG over https", QStringLiteral("https://shop.example/lamp.png"), pngBytes(), true},
        {"a PNG over http", QStringLiteral("http://shop.example/lamp.png"), pngBytes(), true},
        {"a failed load", QStringLiteral("https://shop.example/gone.png"), QByteArray(), false},
        {"bytes that are no image", QStringLiteral("https://shop.example/page.png"), QByteArray("<html>not found</html>"), false},
        {"a blob address", QStringLiteral("blob:https://shop.example/123"), QByteArray(), false},
    };
    FakeWebImages web;
    // The loader is a local object, so the global pointer is cleared again at the end, before the
    // object goes away.
    WebImageLoader::setInstance(&web);
    // Results are remembered between widgets. An address still known from before would not be
    // requested and the count would be 0.
    WebPhoto::clearCache();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        web.asked.clear();
        Product product;
        product.name = QString::fromLatin1(c.name);
        // Derived from the address so that each case gets a SKU of its own.
        product.sku = QStringLiteral("W-") + QString::number(qHash(c.path));
        product.stock = 3;
        product.imagePath = c.path;
        const qint64 id = state.database.addProduct(product);
        state.reload();
        screen->redraw();
        QApplication::processEvents();
        auto *row = child<QWidget>(screen.get(), QStringLiteral("productRow_%1").arg(id));
        ASSERT_NE(row, nullptr);
        // Guards the pointer: it turns null if the widget is destroyed, which is checked after the
        // answer to be sure the same widget is being examined.
        QPointer<WebPhoto> photo = qobject_cast<WebPhoto *>(row->findChild<QWidget *>(QStringLiteral("productPhoto")));
        ASSERT_FALSE(photo.isNull());
        EXPECT_FALSE(photo->hasImage());
        EXPECT_TRUE(photo->findChild<QWidget *>(QStringLiteral("photoFallback"))->isVisibleTo(photo)) << "the icon stands while it loads";
        // The cart card asks for the same address; one request serves both.
        screen->addProduct(state.products.first());
        QApplication::processEvents();
        EXPECT_EQ(web.asked.count(c.path), 1);
        // One answer serves the row and the cart card, since both wait on the same request.
        web.answer(c.answer);
        ASSERT_FALSE(photo.isNull());
        EXPECT_EQ(photo->hasImage(), c.shown);
        EXPECT_EQ(photo->findChild<QWidget *>(QStringLiteral("photoFallback"))->isVisibleTo(photo), !c.shown);
        // Drawn again, the photo comes from what the first answer left: no second request.
        screen->form().cart.clear();
        screen->redraw();
        screen->addProduct(state.products.first());
        QApplication::processEvents();
        auto *card = child<QWidget>(screen.get(), QStringLiteral("cartCard_0"));
        ASSERT_NE(card, nullptr);
        auto *again = qobject_cast<WebPhoto *>(card->findChild<QWidget *>(QStringLiteral("productPhoto")));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->hasImage(), c.shown);
        // Holds for failures as well: a bad address is remembered as bad and is not asked again at
        // each redraw.
        EXPECT_EQ(web.asked.count(c.path), 1);
        // Leaves an empty cart for the next case, whose product must be the card with index 0.
        screen->form().cart.clear();
        screen->redraw();
    }
    WebImageLoader::setInstance(nullptr);
    WebPhoto::clearCache();
}

TEST_F(SaleScreenTest, TheFadedWalletPickerShowsItsWholeEntryOnThePagesReadingSide)
{
    // Where the entry's letters stand in the dropdown: the columns the drawn text changes.
    const auto inkOf = [](QWidget *box, QComboBox *choice) {
        // Takes one picture with the entry's text and one without it. Pixels that differ belong to
        // the letters, which separates them from the frame, icon and arrow.
        const QImage with = box->grab().toImage();
        const QString entry = choice->itemText(0);
        choice->setItemText(0, QString());
        const QImage without = box->grab().toImage();
        // Puts the entry back, since the checks after this read the text again.
        choice->setItemText(0, entry);
        // Widget positions are in logical pixels and the picture is in device pixels, so both are
        // multiplied by the screen's ratio.
        const QRect area(choice->mapTo(box, QPoint(0, 0)) * with.devicePixelRatio(), choice->size() * with.devicePixelRatio());
        // Starts with the bounds reversed. If no pixel differs, the width comes out negative and
        // the width check fails instead of passing on an empty picture.
        int left = area.right(), right = area.left();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return std::pair{left - area.left(), right - area.left()};
    };
    for (const QString &language : {QStringLiteral("fa"), QStringLiteral("ar"), QStringLiteral("en")}) {
        screenChecks::useLanguageAndTheme(state, language, QStringLiteral("light"));
        screen->redraw();
        QApplication::processEvents();
        auto *box = child<QWidget>(screen.get(), QStringLiteral("walletBox"));
        auto *choice = child<QComboBox>(screen.get(), QStringLiteral("walletChoice"));
        ASSERT_TRUE(box && choice && choice->count() > 0);
        // Nothing has been received, so the picker is disabled and drawn faded, the state whose
        // text is being examined.
        ASSERT_FALSE(choice->isEnabled());
        const auto [left, right] = inkOf(box, choice);
        // The direction isolates are removed before measuring, so the width is that of the visible
        // characters.
        const int wide = choice->fontMetrics().horizontalAdvance(format::withoutIsolates(choice->currentText()));
        // Letters cover a little less than their full advance width, so 80% is enough to show that
        // the entry was not cut off.
        EXPECT_GE(right - left, wide * 8 / 10) << language.toStdString();
        const bool rightToLeft = language != QLatin1String("en");
        // The entry starts beside the icon at the reading side's edge, the arrow on the other.
        if (rightToLeft)
            EXPECT_GT(left, choice->width() / 2) << language.toStdString();
        else
            EXPECT_LT(right, choice->width() / 2) << language.toStdString();
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// A product's name is the owner's own text: the sale's line shows it as typed in every language,
// even where a word of it is also a word of the catalogue.
TEST_F(SaleScreenTest, ALinesProductNameReadsAsTyped)
{
    const QString name = QStringLiteral("بەرگی مۆبایل");
    const qint64 cover = addProduct(name, QStringLiteral("CASE-1"), 7500, 5);
    for (const char *language : {"tr", "en", "ar"}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        // Removes the line left by the previous language. On the first round the cart is empty and
        // the click has no effect.
        click(screen.get(), QStringLiteral("clearCartButton"));
        click(screen.get(), QStringLiteral("productRow_%1").arg(cover));
        ASSERT_EQ(form().cart.size(), 1);
        // Collects the labels that contain the first word of the name, then requires the whole
        // name in each. A translated second word would be caught this way.
        QStringList shown;
        for (QLabel *label : screen->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("بەرگی")))
                shown << label->text();
        EXPECT_FALSE(shown.isEmpty());
        for (const QString &text : shown)
            EXPECT_TRUE(text.contains(name)) << text.toStdString();

        // The receipt after the sale lists the same line.
        sale_sheets::Receipt receipt;
        receipt.currency = QStringLiteral("IQD");
        // The sheet is filled by hand from the cart, so the receipt's lines are checked without a
        // sale being stored in each round.
        receipt.lines = form().cart;
        QStringList listed;
        whenModal(QStringLiteral("receiptSheet"), [&](QDialog *sheet) {
            for (QLabel *label : sheet->findChildren<QLabel *>())
                if (label->text().contains(QStringLiteral("بەرگی")))
                    listed << label->text();
            sheet->reject();
        });
        sale_sheets::receipt(screen.get(), receipt);
        // Exactly one label may carry the name, which also fails if the sheet did not open or left
        // the line out.
        ASSERT_EQ(listed.size(), 1);
        EXPECT_TRUE(listed.first().contains(name)) << listed.first().toStdString();
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The header's PDF button opens the sales report: its period sheet comes up for the sales kind.
TEST_F(SaleScreenTest, TheHeadersReportButtonOpensTheSalesReport)
{
    auto *report = child<QPushButton>(screen.get(), QStringLiteral("salesReportButton"));
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->isEnabled());
    QStringList titles;
    // Collects the sheet's labels and closes it at once; the report itself is not produced here.
    whenModal(QStringLiteral("ReportPeriodSheet"), [&](QDialog *sheet) {
        for (QLabel *label : sheet->findChildren<QLabel *>())
            titles << label->text();
        sheet->reject();
    });
    QTest::mouseClick(report, Qt::LeftButton);
    // The expected title comes from the same function that names the report kinds, so the check
    // holds in the language in use.
    EXPECT_TRUE(titles.contains(report_kind::title(ProfessionalReportKind::sales))) << titles.join(QLatin1Char('|')).toStdString();
}

// A customer added from the till is saved even when the lists cannot be read again afterwards: the
// page says so and the new customer is the sale's customer, so it is not added a second time.
TEST_F(SaleScreenTest, AQuickAddedCustomerIsChosenWhenTheListsCannotBeReloaded)
{
    whenModal(QStringLiteral("quickCustomerSheet"), [](QDialog *sheet) {
        typeInto(sheet, QStringLiteral("customerNameField"), QStringLiteral("Shwan"));
        click(sheet, QStringLiteral("saveCustomer"));
    });
    // The reload after the write reads a table that is gone.
    sql::exec(state.database.database(), QStringLiteral("DROP TABLE expenses"));
    click(screen.get(), QStringLiteral("addCustomerButton"));
    const qint64 saved = scalar(QStringLiteral("SELECT id FROM customers WHERE name = 'Shwan'")).toLongLong();
    // A missing row reads as 0, so this shows that the customer was written despite the failed
    // reload.
    ASSERT_GT(saved, 0);
    ASSERT_TRUE(form().selectedCustomer.has_value());
    EXPECT_EQ(form().selectedCustomer->id, saved);
    EXPECT_TRUE(message().startsWith(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:")))
        << message().toStdString();
}

// The receipt sheet stays while its actions are used and inside it is clicked; dragged down by at
// least 60 pixels it closes.
TEST_F(SaleScreenTest, TheReceiptSheetClosesWhenDraggedDown)
{
    sale_sheets::Receipt receipt;
    receipt.invoiceNumber = QStringLiteral("INV-1");
    receipt.currency = QStringLiteral("IQD");
    bool stayed = false, closed = false;
    whenModal(QStringLiteral("receiptSheet"), [&](QDialog *sheet) {
        auto *panel = sheet->findChild<QWidget *>(QStringLiteral("overlayPanel"));
        ASSERT_NE(panel, nullptr);
        // A point on the panel, 8 pixels below its top edge and centred, given in the sheet's
        // coordinates because the mouse events go to the sheet.
        const QPoint top = panel->geometry().topLeft() + QPoint(panel->width() / 2, 8);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, top);
        QTest::mousePress(sheet, Qt::LeftButton, {}, top);
        // A drag of 30 pixels stays under the limit of 60, so the sheet remains open, as it does
        // after the plain click before it.
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, top + QPoint(0, 30));
        stayed = sheet->isVisible();
        QTest::mousePress(sheet, Qt::LeftButton, {}, top);
        // A drag of 80 pixels passes the limit and closes the sheet on release.
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, top + QPoint(0, 80));
        closed = !sheet->isVisible();
        // Closes the sheet by hand if the drag did not, so that the call below returns and the
        // test can report the failure instead of hanging.
        if (!closed)
            sheet->reject();
    });
    sale_sheets::receipt(screen.get(), receipt);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(closed);
}
