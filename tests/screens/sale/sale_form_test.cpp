/*
 * Checks the arithmetic and state changes of a sale with no widget on screen: how a cart, typed
 * amounts, a currency and a language turn into totals, an amount due, a receiving wallet and error
 * texts. Small helpers build products, cart lines and wallets in memory, and the fixture supplies
 * a Kurdish form at 1,310 dinars to the dollar with no toman rate. A form needs its environment
 * filled in before initState(), because the starting currency and receipt language are derived
 * from it. Cart prices and totals stay in dinars, while the typed discount and received amounts
 * are in the invoice currency, so the rate links the two.
 */
#include "core/format/bidi.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/sale/sale_form.h"

#include <gtest/gtest.h>

namespace {

// The name is derived from the id (id 3 gives "P3") and the cost is half the price, so a test
// states just the values it depends on.
Product product(qint64 id, double price, double stock, const QString &sku = {})
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("P%1").arg(id);
    p.sku = sku;
    p.salePrice = price;
    p.costPrice = price / 2;
    p.stock = stock;
    return p;
}

// The unit price belongs to one sold unit, and the factor says how many base units that unit takes
// from stock. A box of 12 at 1200 is line(p, 2, 1200, 12): 2400 in money, 24 in stock.
SaleItem line(const Product &p, double qty, double unitPrice, double factor = 1)
{
    SaleItem item;
    item.product = p;
    item.qty = qty;
    item.unitPrice = unitPrice;
    item.unitFactor = factor;
    return item;
}

WalletAccount wallet(qint64 id, const QString &name, const QString &currency)
{
    WalletAccount w;
    w.id = id;
    w.name = name;
    w.currency = currency;
    return w;
}

// Holds one form that is rebuilt for each test, already past initState(). Tests then change env or
// the inputs directly and call the step they want to check.
class SaleFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Money settings are kept globally, so what an earlier test left there is cleared before
        // the form reads anything.
        GlobalMoneyRuntime::resetForTesting();
        // The language is set twice because the two are separate: the global one picks the wording
        // of texts, the one in env drives the form's currency and receipt language.
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
        form.env.language = QStringLiteral("ku");
        form.env.usdRate = 1310;
        // Zero stands for "no toman rate". It makes Persian fall back to dollars and makes a
        // change to toman fail with noRate.
        form.env.tomanPerUsd = 0;
        // Has to follow the env assignments above, since it derives the starting currency and
        // receipt language from them.
        form.initState();
    }
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }

    SaleScreenState form;
};

} // namespace

// Kurdish and Arabic start in dinars and English in dollars. Persian starts in toman when a toman
// rate exists, otherwise in dollars, which is why it appears twice in the table.
TEST_F(SaleFormTest, StartingCurrencyAndDocumentLanguageFollowTheInterfaceLanguage)
{
    const struct
    {
        QString language;
        double toman;
        QString currency;
        InvoiceLanguage document;
    } cases[] = {
        {QStringLiteral("ku"), 0, QStringLiteral("IQD"), InvoiceLanguage::kurdish},
        {QStringLiteral("ar"), 0, QStringLiteral("IQD"), InvoiceLanguage::arabic},
        {QStringLiteral("en"), 0, QStringLiteral("USD"), InvoiceLanguage::english},
        {QStringLiteral("fa"), 0, QStringLiteral("USD"), InvoiceLanguage::persian},
        {QStringLiteral("fa"), 60000, QStringLiteral("TOMAN"), InvoiceLanguage::persian},
    };
    for (const auto &c : cases) {
        // A new form for each case, because the fixture's form has already run initState() in
        // Kurdish.
        SaleScreenState fresh;
        fresh.env.language = c.language;
        fresh.env.tomanPerUsd = c.toman;
        fresh.initState();
        EXPECT_EQ(fresh.invoiceCurrency, c.currency) << c.language.toStdString();
        EXPECT_EQ(fresh.invoiceLanguage, c.document) << c.language.toStdString();
    }
}

// Commas are removed wherever they stand, not just at thousands: "1,2,50" reads as 1250.
// Surrounding spaces are ignored, a minus sign survives, and empty text or letters give 0 instead
// of an error.
TEST(SaleFormNumbers, TypedAmountsDropCommasAndReadNonNumbersAsZero)
{
    const struct
    {
        QString typed;
        double value;
    } cases[] = {{QStringLiteral("1,500"), 1500}, {QStringLiteral(" 2.5 "), 2.5}, {QStringLiteral("abc"), 0},
                 {QString(), 0},                  {QStringLiteral("-3"), -3},     {QStringLiteral("1,2,50"), 1250}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(sale_rules::readNumber(c.typed), c.value) << c.typed.toStdString();
}

// Follows one chain: subtotal less discount gives taxable, which never drops below 0; the tax rate
// applies to that; total less received gives due, which also stops at 0. First case: 20000 - 5000
// = 15000, plus 10% = 16500. A discount of 12000 on 10000 leaves 0 rather than -2000.
TEST_F(SaleFormTest, TotalsFollowDiscountTaxAndReceivedAmount)
{
    const struct
    {
        const char *name;
        // A package line is quantity times package price, and its factor stays out of the money: 2
        // x 1200 + 3 x 250 = 3150.
        QList<SaleItem> cart;
        QString discount, tax, paid, currency;
        // The expected figures are in dinars even when the received amount is typed in dollars.
        // Ten dollars are 13,100 dinars, so 6,900 of 20,000 remain; 12.20 dollars are 15,982, so
        // 18 of 16,000 remain.
        double subtotal, taxable, taxAmount, total, due;
    } cases[] = {
        {"discount then tax", {line(product(1, 10000, 9), 2, 10000)}, "5,000", "10", "0", "IQD", 20000, 15000, 1500, 16500, 16500},
        {"received above total", {line(product(1, 10000, 9), 1, 10000)}, "0", "0", "50000", "IQD", 10000, 10000, 0, 10000, 0},
        {"discount above items", {line(product(1, 10000, 9), 1, 10000)}, "12000", "5", "0", "IQD", 10000, 0, 0, 0, 0},
        {"negative discount read as typed", {line(product(1, 100, 9), 1, 100)}, "-50", "0", "0", "IQD", 100, 150, 0, 150, 150},
        {"package line counts packages", {line(product(1, 100, 50), 2, 1200, 12), line(product(2, 250, 9), 3, 250)}, "0", "0",
         "0", "IQD", 3150, 3150, 0, 3150, 3150},
        {"received typed in dollars", {line(product(1, 10000, 9), 2, 10000)}, "0", "0", "10", "USD", 20000, 20000, 0, 20000, 6900},
        // 16,000 dinars show as 12.21 dollars: that amount received pays it, a cent less does not.
        {"the total as shown pays it", {line(product(1, 8000, 9), 2, 8000)}, "0", "0", "12.21", "USD", 16000, 16000, 0, 16000, 0},
        {"a cent short still owes", {line(product(1, 8000, 9), 2, 8000)}, "0", "0", "12.20", "USD", 16000, 16000, 0, 16000, 18},
        {"letters count as zero", {line(product(1, 1000, 9), 1, 1000)}, "ten", "x", "y", "IQD", 1000, 1000, 0, 1000, 1000},
    };
    for (const auto &c : cases) {
        form.cart = c.cart;
        form.discountInput = c.discount;
        form.taxRateInput = c.tax;
        form.paidInput = c.paid;
        // The currency is assigned directly instead of through _changeInvoiceCurrency(), which
        // would convert the amounts just typed and upset the expected figures.
        form.invoiceCurrency = c.currency;
        EXPECT_NEAR(form.subtotal(), c.subtotal, 1e-9) << c.name;
        EXPECT_NEAR(form.taxable(), c.taxable, 1e-9) << c.name;
        EXPECT_NEAR(form.tax(), c.taxAmount, 1e-9) << c.name;
        EXPECT_NEAR(form.total(), c.total, 1e-9) << c.name;
        EXPECT_NEAR(form.due(), c.due, 1e-9) << c.name;
    }
}

// The same dinar total is formatted in whichever currency the invoice has: 16500 / 1310 = 12.595,
// shown as 12.6 with the trailing zero of 12.60 dropped.
TEST_F(SaleFormTest, AmountsAreShownInTheInvoiceCurrency)
{
    form.cart = {line(product(1, 10000, 9), 2, 10000)};
    form.discountInput = QStringLiteral("5000");
    form.taxRateInput = QStringLiteral("10");
    // Shown amounts carry direction isolates, invisible characters that would make a plain
    // comparison fail, so they are stripped first.
    EXPECT_EQ(format::withoutIsolates(form.moneyText(form.total())), QStringLiteral("16,500 IQD"));
    form.invoiceCurrency = QStringLiteral("USD");
    EXPECT_EQ(format::withoutIsolates(form.moneyText(16500)), QStringLiteral("12.6 USD"));
    // Direct assignment gets past the noRate refusal of _changeInvoiceCurrency(), which is the way
    // to reach a currency without a rate here.
    form.invoiceCurrency = QStringLiteral("TOMAN");
    EXPECT_DOUBLE_EQ(form.conversionRate(), 1) << "a currency without rate shows amounts unconverted";
}

// A change of currency divides or multiplies the typed amounts by the rate so that they stay the
// same money: 13,100 dinars become 10 dollars, 2620 become 2. Cart prices are left in dinars.
TEST_F(SaleFormTest, ChangingTheCurrencyReExpressesTypedAmountsAndKeepsTheCart)
{
    form.cart = {line(product(1, 10000, 9), 2, 10000)};
    form.paidInput = QStringLiteral("13,100");
    form.discountInput = QStringLiteral("2620");
    form.selectedWalletId = 4;
    // The code is trimmed and its case ignored, so " usd " counts as USD.
    EXPECT_EQ(form._changeInvoiceCurrency(QStringLiteral(" usd ")), SaleScreenState::CurrencyChange::changed);
    EXPECT_EQ(form.invoiceCurrency, QStringLiteral("USD"));
    EXPECT_EQ(form.paidInput, QStringLiteral("10"));
    EXPECT_EQ(form.discountInput, QStringLiteral("2"));
    // A wallet belongs to one currency, so the cashier's earlier choice is dropped together with
    // the old currency.
    EXPECT_FALSE(form.selectedWalletId.has_value());
    // Asking for the current currency must not convert again. Otherwise the 10 dollars would be
    // divided once more and the way back to 13,100 below would fail.
    EXPECT_EQ(form._changeInvoiceCurrency(QStringLiteral("USD")), SaleScreenState::CurrencyChange::unchanged);
    EXPECT_EQ(form._changeInvoiceCurrency(QStringLiteral("IQD")), SaleScreenState::CurrencyChange::changed);
    EXPECT_EQ(form.paidInput, QStringLiteral("13,100"));
    EXPECT_DOUBLE_EQ(form.cart.first().unitPrice, 10000);

    // Without a rate nothing can be converted, so the request is refused and the invoice stays in
    // dinars.
    EXPECT_EQ(form._changeInvoiceCurrency(QStringLiteral("TOMAN")), SaleScreenState::CurrencyChange::noRate);
    EXPECT_EQ(form.invoiceCurrency, QStringLiteral("IQD"));
}

// When the new language does not offer the invoice currency, the policy moves the sale and
// converts the typed amounts, as a change by hand would. A currency the language does offer is
// left alone.
TEST_F(SaleFormTest, LanguagePolicyMovesTheSaleIntoTheLanguagesCurrencies)
{
    form.discountInput = QStringLiteral("1310");
    form.paidInput = QStringLiteral("13100");
    form._ensureLanguageCurrencyPolicy();
    EXPECT_EQ(form.invoiceCurrency, QStringLiteral("IQD")) << "IQD is offered in Kurdish";

    form.env.language = QStringLiteral("fa");
    form._ensureLanguageCurrencyPolicy();
    EXPECT_EQ(form.invoiceCurrency, QStringLiteral("USD")) << "no toman rate";
    // 1310 / 1310 = 1. The first policy call left the text at "1310"; had it converted anything,
    // this figure would be off.
    EXPECT_EQ(form.discountInput, QStringLiteral("1"));
    EXPECT_EQ(form.paidInput, QStringLiteral("10"));

    SaleScreenState withToman;
    withToman.env.language = QStringLiteral("ku");
    // usdRate is not set on this form, so the 655,000 expected below relies on a starting rate of
    // 1,310: 13100 / 1310 = 10 dollars, times 65500 toman.
    withToman.env.tomanPerUsd = 65500;
    withToman.initState();
    withToman.paidInput = QStringLiteral("13100");
    withToman.env.language = QStringLiteral("fa");
    withToman._ensureLanguageCurrencyPolicy();
    EXPECT_EQ(withToman.invoiceCurrency, QStringLiteral("TOMAN"));
    EXPECT_EQ(withToman.paidInput, QStringLiteral("655,000"));
}

// Separates a value the form started with from one the cashier picked. The first may follow the
// language on a switch, the second stays as long as the language offers it.
TEST_F(SaleFormTest, ASwitchOfLanguageAndBackLeavesTheTillAsItWas)
{
    // Opened in English: dollars and an English receipt, neither picked by the cashier.
    SaleScreenState till;
    till.env.language = QStringLiteral("en");
    till.initState();
    ASSERT_EQ(till.invoiceCurrency, QStringLiteral("USD"));
    till.paidInput = QStringLiteral("10");
    // Kurdish does offer dollars, as the picked USD further down shows. The till still moves to
    // dinars here because nobody picked the dollars.
    till.env.language = QStringLiteral("ku");
    till._ensureLanguageCurrencyPolicy();
    EXPECT_EQ(till.invoiceCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(till.invoiceLanguage, InvoiceLanguage::kurdish);
    EXPECT_EQ(till.paidInput, QStringLiteral("13,100")) << "the typed amount is the same money";

    // Kurdish, to English and back: the Kurdish till.
    form.env.language = QStringLiteral("en");
    form._ensureLanguageCurrencyPolicy();
    form.env.language = QStringLiteral("ku");
    form._ensureLanguageCurrencyPolicy();
    EXPECT_EQ(form.invoiceCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(form.invoiceLanguage, InvoiceLanguage::kurdish);

    // A dinar shop switched to English keeps selling in dinars, which English offers.
    form.env.language = QStringLiteral("en");
    form._ensureLanguageCurrencyPolicy();
    EXPECT_EQ(form.invoiceCurrency, QStringLiteral("IQD"));
    form.env.language = QStringLiteral("ku");
    form._ensureLanguageCurrencyPolicy();

    // What the cashier picked stays through a switch (while the language offers it).
    ASSERT_EQ(form._changeInvoiceCurrency(QStringLiteral("USD")), SaleScreenState::CurrencyChange::changed);
    form.pickDocumentLanguage(InvoiceLanguage::arabic);
    form.env.language = QStringLiteral("en");
    form._ensureLanguageCurrencyPolicy();
    form.env.language = QStringLiteral("ku");
    form._ensureLanguageCurrencyPolicy();
    EXPECT_EQ(form.invoiceCurrency, QStringLiteral("USD"));
    EXPECT_EQ(form.invoiceLanguage, InvoiceLanguage::arabic);

    // A sale made starts the next one afresh in the language of the moment.
    form.resetAfterSale();
    EXPECT_EQ(form.invoiceCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(form.invoiceLanguage, InvoiceLanguage::kurdish);
}

// With no choice made, the first wallet in the invoice currency receives the money. A stored
// choice replaces it only while the currencies match.
TEST_F(SaleFormTest, OnlyWalletsOfTheInvoiceCurrencyReceiveTheMoney)
{
    form.env.wallets = {wallet(1, QStringLiteral("Cash IQD"), QStringLiteral("IQD")), wallet(2, QStringLiteral("Bank IQD"), QStringLiteral("IQD")),
                        wallet(3, QStringLiteral("Cash USD"), QStringLiteral("USD"))};
    EXPECT_EQ(form.effectiveWalletId(), 1);
    form.storeWalletChoice(2);
    EXPECT_EQ(form.effectiveWalletId(), 2);
    EXPECT_EQ(form.selectedWalletName(), QStringLiteral("Bank IQD"));
    // The stored choice is still wallet 2 at this point; effectiveWalletId() passes over it
    // because it holds dinars.
    form.invoiceCurrency = QStringLiteral("USD");
    EXPECT_EQ(form.effectiveWalletId(), 3) << "the IQD choice stops counting";
    // Removes the one dollar wallet, leaving none that fits. The id is then empty and the name
    // becomes the "no wallet chosen" text.
    form.env.wallets.removeLast();
    EXPECT_FALSE(form.effectiveWalletId().has_value());
    EXPECT_EQ(form.selectedWalletName(), QStringLiteral("والێت دیاری نەکراوە"));
}

// The sale's own values return to their starting state, while search text, group and stock filter
// survive so the cashier can go on from the same product list.
TEST_F(SaleFormTest, ResetAfterSaleKeepsTheProductFilters)
{
    form.cart = {line(product(1, 10, 9), 1, 10)};
    form.selectedCustomer = Customer{};
    form.discountInput = form.taxRateInput = form.paidInput = QStringLiteral("5");
    form.paymentMethod = QStringLiteral("FIB");
    form.selectedWalletId = 9;
    form.invoiceCurrency = QStringLiteral("USD");
    form.invoiceLanguage = InvoiceLanguage::english;
    form.searchText = QStringLiteral("cable");
    form.selectedGroup = QStringLiteral("Tools");
    form.inStockOnly = true;
    form.resetAfterSale();
    EXPECT_TRUE(form.cart.isEmpty());
    EXPECT_FALSE(form.selectedCustomer.has_value());
    EXPECT_EQ(form.paidInput, QStringLiteral("0"));
    EXPECT_EQ(form.paymentMethod, QStringLiteral("Cash"));
    EXPECT_EQ(form.invoiceCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(form.invoiceLanguage, InvoiceLanguage::kurdish);
    EXPECT_EQ(form.searchText, QStringLiteral("cable"));
    EXPECT_EQ(form.selectedGroup, QStringLiteral("Tools"));
    EXPECT_TRUE(form.inStockOnly);
}

// Stock is counted in base units while lines may be sold in packages. With 30 in stock and 12 to a
// box, two boxes (24) fit and a third (36) is refused.
TEST_F(SaleFormTest, PackageUnitsMergeAndAreLimitedByStock)
{
    Product boxed = product(1, 100, 30);
    boxed.packageUnitLabel = QStringLiteral("کارتۆن");
    boxed.packageFactor = 12;
    EXPECT_TRUE(SaleScreenState::asksUnit(boxed));
    const auto package = SaleScreenState::packageUnitOf(boxed);
    EXPECT_TRUE(form.addLine(boxed, package));
    EXPECT_DOUBLE_EQ(form.cart.first().unitPrice, 1200);
    // The same product in the same unit joins the existing line: its quantity rises to 2 and no
    // second line appears.
    EXPECT_TRUE(form.addLine(boxed, package));
    EXPECT_DOUBLE_EQ(form.cart.first().qty, 2);
    EXPECT_FALSE(form.addLine(boxed, package)) << "36 base units exceed 30";
    // The same product in another unit gets a line of its own, because one line can hold just one
    // factor and one price.
    EXPECT_TRUE(form.addLine(boxed, SaleScreenState::baseUnitOf(boxed)));
    ASSERT_EQ(form.cart.size(), 2);
    EXPECT_DOUBLE_EQ(form.cart.last().unitFactor, 1);

    // The unit question needs a non-blank package label, a factor clearly above 1 and a product
    // without warranty. Each copy below breaks one of these conditions.
    Product thin = boxed;
    thin.packageFactor = 1.000001;
    EXPECT_FALSE(SaleScreenState::asksUnit(thin));
    Product blank = boxed;
    blank.packageUnitLabel = QStringLiteral("  ");
    EXPECT_FALSE(SaleScreenState::asksUnit(blank));
    Product warranty = boxed;
    warranty.warrantyEnabled = true;
    EXPECT_FALSE(SaleScreenState::asksUnit(warranty));
}

// A step that would pass the stock is ignored; one that reaches zero or less removes the line. So
// 0.5 - 1 removes the second line, and 2 goes to 1 and then disappears.
TEST_F(SaleFormTest, SteppingRemovesAtZeroAndStopsAtStock)
{
    form.cart = {line(product(1, 10, 2), 1, 10), line(product(2, 10, 9), 0.5, 10)};
    form.changeQty(0, 1);
    EXPECT_DOUBLE_EQ(form.cart.at(0).qty, 2);
    form.changeQty(0, 1);
    EXPECT_DOUBLE_EQ(form.cart.at(0).qty, 2) << "beyond stock nothing changes";
    form.changeQty(1, -1);
    EXPECT_EQ(form.cart.size(), 1) << "a line of 0.5 is removed";
    form.changeQty(0, -1);
    form.changeQty(0, -1);
    EXPECT_TRUE(form.cart.isEmpty());
}

// Each move starts from the order the previous one left, so the steps cannot be rearranged: 1,2,3
// becomes 2,3,1, then 2,1,3, then 3,2,1, then 2,3,1, and 2,1 after the removal.
TEST_F(SaleFormTest, LinesMoveAndAreRemoved)
{
    form.cart = {line(product(1, 1, 9), 1, 1), line(product(2, 1, 9), 1, 1), line(product(3, 1, 9), 1, 1)};
    // Reads the cart anew at each call. The ids are dereferenced without a check, which holds
    // because product() sets one on each line.
    const auto order = [this] {
        QList<qint64> ids;
        for (const SaleItem &item : form.cart)
            ids << *item.product.id;
        return ids;
    };
    form.moveLineToEnd(0);
    EXPECT_EQ(order(), (QList<qint64>{2, 3, 1}));
    form.moveLineUp(2);
    EXPECT_EQ(order(), (QList<qint64>{2, 1, 3}));
    form.moveLineToTop(2);
    EXPECT_EQ(order(), (QList<qint64>{3, 2, 1}));
    form.moveLineDown(0);
    EXPECT_EQ(order(), (QList<qint64>{2, 3, 1}));
    form.removeLineAt(1);
    EXPECT_EQ(order(), (QList<qint64>{2, 1}));
    // An index past the end is ignored and leaves the cart as it was.
    form.removeLineAt(5);
    EXPECT_EQ(order(), (QList<qint64>{2, 1}));
}

TEST(SaleFormQuantity, TypedQuantityIsCheckedAgainstStockAndWholeUnits)
{
    SaleItem plain = line(product(1, 10, 5.00005), 1, 10);
    SaleItem warranty = plain;
    warranty.product.warrantyEnabled = true;
    const struct
    {
        // Points at the two items above, which differ only in the warranty flag.
        const SaleItem *line;
        QString typed;
        bool acceptable;
        QString error;
    } cases[] = {
        {&plain, QStringLiteral("5.00009"), true, {}},
        {&plain, QStringLiteral("5.0002"), false, QStringLiteral("ژمارەکە لە ستۆکی بەردەست زیاترە.")},
        {&plain, QStringLiteral("abc"), false, {}},
        {&plain, QString(), false, {}},
        {&plain, QStringLiteral("-2"), false, QStringLiteral("ژمارە دەبێت لە سفر زیاتر بێت.")},
        {&warranty, QStringLiteral("2.5"), false, QStringLiteral("کاڵای ضماندار تەنها بە ژمارەی تەواو دەفرۆشرێت.")},
        {&warranty, QStringLiteral("3"), true, {}},
    };
    for (const auto &c : cases) {
        const auto check = SaleScreenState::checkQuantity(*c.line, c.typed);
        EXPECT_EQ(check.acceptable, c.acceptable) << c.typed.toStdString();
        EXPECT_EQ(check.error, c.error) << c.typed.toStdString();
    }
    // The number is still read and returned when it is refused: 1250 is far above the stock of 5.
    EXPECT_DOUBLE_EQ(SaleScreenState::checkQuantity(plain, QStringLiteral("1,250")).value, 1250);
}

// The two ways to lower a quantity treat serials differently. A step from 3 to 2 keeps three
// serials on the line, whereas setting the quantity cuts the list to that length from the front.
TEST_F(SaleFormTest, LoweringAWarrantyQuantityKeepsTheFirstSerials)
{
    SaleItem item = line(product(1, 10, 9), 3, 10);
    item.product.warrantyEnabled = true;
    item.serialNumbers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    form.cart = {item};
    form.changeQty(0, -1);
    EXPECT_EQ(form.cart.first().serialNumbers.size(), 3) << "the step keeps every serial";
    // The quantity is already 2 after the step, so setting the same number must still trim the
    // list.
    form.setLineQuantity(0, 2);
    EXPECT_EQ(form.cart.first().serialNumbers, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // An override is judged by comparing the line's price with the product's 10, not remembered as
    // a flag. Typing 10 again ends it.
    form.setLinePrice(0, 12);
    EXPECT_TRUE(SaleScreenState::isPriceOverridden(form.cart.first()));
    form.setLinePrice(0, 10);
    EXPECT_FALSE(SaleScreenState::isPriceOverridden(form.cart.first()));
}

// Code and SKU are both reduced to a key of lowercase Latin letters and the digits 0-9, then
// compared. "12-34" and "1234" share the key 1234, so list order decides between them.
TEST_F(SaleFormTest, BarcodesMatchSkusWithoutCaseSpacesOrDashes)
{
    const QList<Product> products = {product(1, 1, 1, QStringLiteral("12-34")), product(2, 1, 1, QStringLiteral("1234")),
                                     product(3, 1, 1, QStringLiteral("ABC-00123"))};
    for (const QString &code : {QStringLiteral("abc00123"), QStringLiteral(" ABC 00123 "), QStringLiteral("Abc-00123")})
        EXPECT_EQ(form.productForBarcode(products, code)->id, 3) << code.toStdString();
    EXPECT_EQ(form.productForBarcode(products, QStringLiteral("1234"))->id, 1) << "the first product in the list wins";
    EXPECT_FALSE(form.productForBarcode(products, QStringLiteral("999")).has_value());
    // A code with nothing to match on finds no product, not the first one without a SKU.
    const QList<Product> withoutSku = {product(4, 1, 1, QString()), product(5, 1, 1, QStringLiteral("٣-٤"))};
    for (const QString &code : {QStringLiteral("---"), QStringLiteral("١٢٣")})
        EXPECT_FALSE(form.productForBarcode(withoutSku, code).has_value()) << code.toStdString();
    EXPECT_EQ(SaleScreenState::_barcodeKey(QStringLiteral("Ab-١٢3 x")), QStringLiteral("ab3x"));
}

// The search ignores case and outer spaces and also looks in the description: " CASE " finds the
// cable through "Phone case". Stock and group filters are then tried one at a time, so each result
// has a single cause.
TEST_F(SaleFormTest, ProductFilterSearchesNameSkuAndDescriptionWithGroupsAndStock)
{
    Product cable = product(1, 1, 0, QStringLiteral("C-1"));
    cable.description = QStringLiteral("Phone case and cable");
    cable.category = QStringLiteral("Accessories");
    Product lamp = product(2, 1, 4, QStringLiteral("L-1"));
    lamp.category = QStringLiteral("Lights");
    const QList<Product> products = {cable, lamp};
    form.storeSearchText(QStringLiteral(" CASE "));
    EXPECT_EQ(form.filteredProducts(products).size(), 1);
    form.storeSearchText(QString());
    form.inStockOnly = true;
    ASSERT_EQ(form.filteredProducts(products).size(), 1);
    EXPECT_EQ(form.filteredProducts(products).first().id, 2);
    form.inStockOnly = false;
    form.selectedGroup = QStringLiteral("Accessories");
    EXPECT_EQ(form.filteredProducts(products).first().id, 1);
    EXPECT_EQ(SaleScreenState::groupNames(products), (QStringList{QStringLiteral("Accessories"), QStringLiteral("Lights")}));
    // The new list has no product in Accessories. Keeping that group selected would show an empty
    // list, so the choice falls back to the one for all groups.
    form.checkSelectedGroup({lamp});
    EXPECT_EQ(form.selectedGroup, SaleScreenState::kAllGroups);
}

// " AR " is trimmed and matched without regard to case. Names beginning with it come first, then
// names that merely contain it, and each part is in name order.
TEST(SaleFormCustomers, PrefixMatchesComeFirstThenNameOrder)
{
    const auto customer = [](const QString &name, const QString &phone) {
        Customer c;
        c.name = name;
        c.phone = phone;
        return c;
    };
    const QList<Customer> all = {customer(QStringLiteral("Zana Ar"), QString()), customer(QStringLiteral("aram"), QString()),
                                 customer(QStringLiteral("Arian"), QStringLiteral("0750 123 4567")), customer(QStringLiteral("Bakhtiar"), QString())};
    QStringList names;
    for (const Customer &c : sale_rules::matchCustomers(all, QStringLiteral(" AR ")))
        names << c.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("aram"), QStringLiteral("Arian"), QStringLiteral("Bakhtiar"),
                                  QStringLiteral("Zana Ar")}));
    // A phone number is matched as it was typed, space included.
    EXPECT_EQ(sale_rules::matchCustomers(all, QStringLiteral("123 45")).first().name, QStringLiteral("Arian"));
    EXPECT_EQ(sale_rules::matchCustomers(all, QString()).size(), 4);
}

// Known store errors are recognised after prefixes such as "Bad state: ". Kurdish replaces the
// stock error with a general sentence, English keeps the product and count, and an unknown error
// gives a neutral text that does not reveal the original.
TEST(SaleFormErrors, CheckoutErrorsAreMappedPerLanguage)
{
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    EXPECT_EQ(sale_rules::friendlyCheckoutError(QStringLiteral("Bad state: Credit sales require a saved customer.")),
              QStringLiteral("بۆ فرۆشتنی قەرزدار، کڕیارێکی تۆمارکراو دیاری بکە."));
    EXPECT_EQ(sale_rules::friendlyCheckoutError(QStringLiteral("Bad state: Insufficient stock for Pen. Available: 1")),
              QStringLiteral("بڕی کۆگا بۆ یەکێک لە کاڵاکان بەس نییە. بڕی بەردەست بپشکنە."));
    EXPECT_EQ(sale_rules::friendlyCheckoutError(QStringLiteral("Invalid argument(s): Customer credit limit would be exceeded")),
              QStringLiteral("سنووری قەرزی کڕیار تێدەپەڕێت"));
    EXPECT_EQ(sale_rules::friendlyCheckoutError(QStringLiteral("database is locked")),
              QStringLiteral("هەڵەیەکی سیستەم ڕوویدا؛ وردەکارییەکەی لە تۆماری بەرنامەکەدا نووسرا"));
    EXPECT_EQ(sale_rules::friendlyCheckoutError(QStringLiteral("  ")), QStringLiteral("هەڵەیەکی نەناسراو ڕوویدا."));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(sale_rules::friendlyCheckoutError(QStringLiteral("Bad state: Insufficient stock for Pen. Available: 1")),
              QStringLiteral("Insufficient stock for Pen. Available: 1"));
    EXPECT_EQ(sale_rules::friendlyCheckoutError(QStringLiteral("Bad state: Warranty items must be sold in whole units.")),
              QStringLiteral("Warranty items must be sold in whole units."));
    EXPECT_EQ(sale_rules::friendlyCheckoutError(QStringLiteral("UNIQUE constraint failed: product_serials.serial_number")),
              QStringLiteral("This serial number is already registered. Enter a valid serial number or check its current status."));
    // A plain TEST has no TearDown() to restore the global language, so it is done here.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// Adding a month to 31 January gives "31 February", whose surplus days carry on: 2024 has 29 days
// in February, so the end is 2 March. QDate::addMonths would stop at 29 February instead.
TEST(SaleFormWarranty, WarrantyEndCarriesOverflowingDays)
{
    QVariantMap row;
    row.insert(QStringLiteral("date"), QStringLiteral("2024-01-31T15:20:00.000"));
    row.insert(QStringLiteral("warranty_months"), 1);
    const auto end = sale_rules::warrantyEnd(row);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->toString(Qt::ISODate).left(10), QStringLiteral("2024-03-02"));
    // The time of the sale is dropped, so the end is midnight. That instant still counts as
    // covered and the next second does not.
    EXPECT_TRUE(sale_rules::warrantyRuns(end, QDateTime(QDate(2024, 3, 2), QTime(0, 0))));
    EXPECT_FALSE(sale_rules::warrantyRuns(end, QDateTime(QDate(2024, 3, 2), QTime(0, 0, 1))));
    row.remove(QStringLiteral("warranty_months"));
    EXPECT_EQ(sale_rules::warrantyEnd(row)->date(), QDate(2025, 1, 31)) << "12 months when the product is gone";
    row.insert(QStringLiteral("date"), QStringLiteral("not a date"));
    EXPECT_FALSE(sale_rules::warrantyEnd(row).has_value());
    EXPECT_FALSE(sale_rules::warrantyRuns(std::nullopt, QDateTime(QDate(2020, 1, 1), QTime(0, 0))));
}

// A dollar price of a dinar product shows rounded to the cent: the cashier who receives the total
// the screen shows has been paid in full, and the sale needs no customer for a fraction of a dinar.
// The total as the till shows it, rounded to cents, pays the total exactly, whichever way the
// rounding went: 45,000 is 34.351 dollars (34.35 shown), 7,500 is 5.725 (5.73 shown).
TEST_F(SaleFormTest, ReceivingTheShownTotalPaysTheInvoiceInFull)
{
    // Set once for all cases, since only the price and the typed amount change between them.
    form.invoiceCurrency = QStringLiteral("USD");
    form.cart = {line(product(1, 45000, 9), 1, 45000)};
    EXPECT_EQ(format::withoutIsolates(form.moneyText(form.total())), QStringLiteral("34.35 USD"));
    // 34.35 dollars are 44,998.5 dinars and count as 45,000; 5.73 are 7,506.3 and count as 7,500.
    // One cent away in either direction the plain product with the rate applies, so 34.34 leaves
    // 14.6 owing and 5.74 stays above the total.
    const struct
    {
        double price;
        QString typed;
        double paid, due;
    } cases[] = {
        {45000, QStringLiteral("34.35"), 45000, 0},
        {45000, QStringLiteral("40"), 40 * 1310, 0},
        {45000, QStringLiteral("34.34"), 34.34 * 1310, 45000 - 34.34 * 1310},
        {45000, QStringLiteral("0"), 0, 45000},
        {7500, QStringLiteral("5.73"), 7500, 0},
        {7500, QStringLiteral("5.74"), 5.74 * 1310, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        form.cart = {line(product(1, c.price, 9), 1, c.price)};
        form.paidInput = c.typed;
        EXPECT_NEAR(form.paid(), c.paid, 1e-6);
        EXPECT_NEAR(form.due(), c.due, 1e-6);
        // The snapshot must carry the same adjusted amount as paid(). Otherwise the captured sale
        // would differ by a dinar or more from what the form shows.
        EXPECT_NEAR(form.snapshot().paid, c.paid, 1e-6);
    }
}

// The language policy moves the sale into the language's currencies and leaves the cashier's
// wallet as it was: back in dinars, the dinar wallet the cashier chose receives the money again.
TEST_F(SaleFormTest, ALanguageRoundTripKeepsTheChosenWallet)
{
    form.env.wallets = {wallet(1, QStringLiteral("Cash IQD"), QStringLiteral("IQD")), wallet(2, QStringLiteral("Bank IQD"), QStringLiteral("IQD")),
                        wallet(3, QStringLiteral("Cash USD"), QStringLiteral("USD"))};
    // The second dinar wallet is chosen on purpose: the first is the fallback, so a lost choice
    // would go unnoticed with it.
    form.storeWalletChoice(2);
    form.env.language = QStringLiteral("fa");
    form._ensureLanguageCurrencyPolicy();
    ASSERT_EQ(form.invoiceCurrency, QStringLiteral("USD"));
    // The stored choice and the wallet in effect are separate. The choice outlives the move to
    // dollars although it cannot be used there.
    EXPECT_EQ(form.selectedWalletId, 2);
    EXPECT_EQ(form.effectiveWalletId(), 3) << "a dinar wallet does not receive dollars";
    form.env.language = QStringLiteral("ku");
    form._ensureLanguageCurrencyPolicy();
    ASSERT_EQ(form.invoiceCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(form.effectiveWalletId(), 2);

    // The cashier's own change of currency forgets the choice.
    ASSERT_EQ(form._changeInvoiceCurrency(QStringLiteral("USD")), SaleScreenState::CurrencyChange::changed);
    EXPECT_FALSE(form.selectedWalletId.has_value());
}
