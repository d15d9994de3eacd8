/*
 * Runs tables of inputs through the free functions behind the product catalogue and its editor
 * form, without opening a window or a database. The first half builds products with a small
 * helper, filters and sorts them, and compares names, sums and texts. The second half follows an
 * edit: initialForm turns a product into field texts and buildProduct reads such texts back into a
 * product. Tables that vary the language or the exchange rate pass it in as an argument, so a row
 * does not lean on the one before it. Many checks stream the row's input, because a whole table
 * shares one source line.
 */
#include "screens/products/product_catalogue_view.h"
#include "screens/products/product_editor_form.h"

#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"

#include <gtest/gtest.h>

using namespace product_catalogue;

namespace {

// Builds an unsaved product: no id is set, and the minimum stock defaults to 3, so a test that
// leaves it out gets a low-stock product at 3 or fewer.
Product product(const QString &name, double stock, double minStock = 3, double sale = 0, double cost = 0,
                const QString &category = QStringLiteral("General"), const QStringList &groups = {})
{
    Product p;
    p.name = name;
    p.stock = stock;
    p.minStock = minStock;
    p.salePrice = sale;
    p.costPrice = cost;
    p.category = category;
    p.groups = groups;
    // The category is one of the product's groups too. It goes after the given ones and is not
    // repeated: category Security with groups {Hikvision} gives {Hikvision, Security}. An empty
    // category adds nothing.
    if (!category.isEmpty() && !p.groups.contains(category))
        p.groups << category;
    return p;
}

// shownProducts answers with positions in the list it was given, not with products. This turns
// them into names in the same order, so the indexes must be used with that same list.
QStringList names(const QList<Product> &products, const QVector<int> &shown)
{
    QStringList out;
    for (int i : shown)
        out << products.at(i).name;
    return out;
}

} // namespace

TEST(CatalogueLowStock, StockAtOrBelowTheMinimumIsLow)
{
    const struct {
        double stock, minimum;
        bool low;
    } cases[] = {{0, 3, true}, {3, 3, true}, {-2, 3, true}, {3.5, 3, false}, {10, 0, false}, {0, 0, true}};
    // The limit itself counts as low (3 of 3) while 3.5 of 3 does not. A minimum of 0 does not
    // switch the check off: stock 0 against minimum 0 is still low.
    for (const auto &c : cases)
        EXPECT_EQ(isLowStock(product(QStringLiteral("x"), c.stock, c.minimum)), c.low) << c.stock << " / " << c.minimum;
}

TEST(CatalogueFilter, SearchGroupAndLowStockCombine)
{
    // The three products differ in what a search can hit: the camera has a SKU and an extra group,
    // the cable a description, the phone just its name. With a minimum of 3, the cable at stock 1
    // is the one that is low.
    Product camera = product(QStringLiteral("Dome Camera"), 10, 3, 0, 0, QStringLiteral("Security"), {QStringLiteral("Hikvision")});
    camera.sku = QStringLiteral("00012345");
    Product cable = product(QStringLiteral("Cable"), 1, 3);
    cable.description = QStringLiteral("Copper 2mm");
    Product phone = product(QStringLiteral("iPhone"), 5, 3);
    const QList<Product> products{camera, cable, phone};

    // The search is trimmed and ignores case, so "  GEN " finds the two products of the General
    // group, and "2345" matches inside the SKU 00012345. The group is compared exactly:
    // "hikvision" finds nothing. The conditions must hold together, so the last row is empty: the
    // phone fits the search and the group, but its stock of 5 is above 3.
    const struct {
        QString search;
        QString group;
        bool low;
        QStringList expected;
    } cases[] = {
        {QString(), kAllGroups, false, {QStringLiteral("Dome Camera"), QStringLiteral("Cable"), QStringLiteral("iPhone")}},
        {QStringLiteral("  GEN "), kAllGroups, false, {QStringLiteral("Cable"), QStringLiteral("iPhone")}},
        {QStringLiteral("2345"), kAllGroups, false, {QStringLiteral("Dome Camera")}},
        {QStringLiteral("copper"), kAllGroups, false, {QStringLiteral("Cable")}},
        {QStringLiteral("hik"), kAllGroups, false, {QStringLiteral("Dome Camera")}},
        {QString(), QStringLiteral("Hikvision"), false, {QStringLiteral("Dome Camera")}},
        {QString(), QStringLiteral("hikvision"), false, {}},
        {QString(), kAllGroups, true, {QStringLiteral("Cable")}},
        {QStringLiteral("phone"), QStringLiteral("General"), true, {}},
    };
    for (const auto &c : cases) {
        Filter filter;
        filter.search = c.search;
        filter.group = c.group;
        filter.lowStockOnly = c.low;
        filter.sort = SortKey::stock;
        QStringList shown = names(products, shownProducts(products, filter));
        QStringList expected = c.expected;
        // This table is about which products are shown. Both sides are sorted so the order chosen
        // by the filter's sort key does not matter here; the next test covers that.
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected) << c.search.toStdString() << " / " << c.group.toStdString();
    }
}

TEST(CatalogueSort, EachKeyOrdersAsItsEntrySays)
{
    // The input order fits none of the expected ones, so returning the list unsorted fails every
    // row. Stock runs upwards (1, 5, 9) and price downwards (300, 100, 50). For profit, Alpha has
    // the largest margin, 50 - 10 = 40 against 10 for the other two, and comes first.
    const QList<Product> products{product(QStringLiteral("beta"), 5, 3, 100, 90), product(QStringLiteral("Alpha"), 9, 3, 50, 10),
                                  product(QStringLiteral("gamma"), 1, 3, 300, 290)};
    const struct {
        QString key;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("name"), {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}},
        {QStringLiteral("unknown"), {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}},
        {QStringLiteral("stock"), {QStringLiteral("gamma"), QStringLiteral("beta"), QStringLiteral("Alpha")}},
        {QStringLiteral("price"), {QStringLiteral("gamma"), QStringLiteral("beta"), QStringLiteral("Alpha")}},
        {QStringLiteral("profit"), {QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}},
    };
    for (const auto &c : cases) {
        Filter filter;
        // The key goes through its text form, which also covers the fallback: a text that names no
        // key sorts by name.
        filter.sort = sortKeyFromText(c.key);
        EXPECT_EQ(names(products, shownProducts(products, filter)), c.expected) << c.key.toStdString();
    }
}

TEST(CatalogueFigures, NegativeStockLowersTheSumsAndProfitNeverGoesBelowZero)
{
    // The namespace must be written out: inside its own initialiser the plain name figures already
    // means the new variable, not the function.
    const Figures figures = product_catalogue::figures(
        {product(QStringLiteral("a"), 10, 3, 20, 10), product(QStringLiteral("b"), -4, 3, 100, 5), product(QStringLiteral("c"), 0, 3, 9, 9)});
    EXPECT_EQ(figures.total, 3);
    // b at -4 and c at 0 are at or below the minimum of 3; a at 10 is not.
    EXPECT_EQ(figures.lowStock, 2);
    // Negative stock is counted as it stands: at cost 10 × 10 - 4 × 5 = 80, at sale price 10 × 20
    // - 4 × 100 = -200.
    EXPECT_DOUBLE_EQ(figures.stockValue, 100 - 20);
    EXPECT_DOUBLE_EQ(figures.retailValue, 200 - 400);
    // The difference is -200 - 80 = -280 and is raised to 0 after summing. Limiting each product
    // by itself would leave the 100 that a earns.
    EXPECT_DOUBLE_EQ(figures.potentialProfit, 0);
}

TEST(CatalogueGroups, NamesAreUniqueAndInCodeUnitOrder)
{
    const QStringList groups = groupNames({product(QStringLiteral("a"), 1, 3, 0, 0, QStringLiteral("Zeta"), {QStringLiteral("camera")}),
                                           product(QStringLiteral("b"), 1, 3, 0, 0, QStringLiteral("Camera"), {QStringLiteral("Zeta")})});
    // Zeta occurs in both products and is listed once. Capitals have lower code units than small
    // letters, so "camera" comes after "Zeta" and remains a separate group from "Camera".
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Camera"), QStringLiteral("Zeta"), QStringLiteral("camera")}));
}

TEST(CatalogueTexts, StatusLineAndStockBadge)
{
    // The special value kAllGroups leaves the group out of the line; another group is added after
    // a bullet.
    const struct {
        QString language;
        QString group;
        QString expected;
    } cases[] = {
        {QStringLiteral("ku"), kAllGroups, QStringLiteral("2 لە 5 کاڵا")},
        {QStringLiteral("ku"), QStringLiteral("Camera"), QStringLiteral("2 لە 5 کاڵا • Camera")},
        {QStringLiteral("ar"), kAllGroups, QStringLiteral("2 من 5 منتج")},
        {QStringLiteral("fa"), kAllGroups, QStringLiteral("2 از 5 کالا")},
        {QStringLiteral("en"), QStringLiteral("Camera"), QStringLiteral("2 of 5 products • Camera")},
    };
    // The direction marks around the counts are stripped here so the expected texts can be written
    // as plain words. The marks themselves are checked just below.
    for (const auto &c : cases)
        EXPECT_EQ(format::withoutIsolates(statusLine(2, 5, c.group, c.language)), c.expected) << c.language.toStdString();
    // In a right-to-left line the counts keep their own order; an English line stays plain.
    EXPECT_EQ(statusLine(2, 5, kAllGroups, QStringLiteral("ku")), QStringLiteral("\u20662\u2069 لە \u20665\u2069 کاڵا"));
    // Turkish is written left to right, so this is compared without stripping: a direction mark in
    // the line would make it fail.
    EXPECT_EQ(statusLine(2, 5, kAllGroups, QStringLiteral("tr")), QStringLiteral("2 / 5 ürün"));

    // The stock is shown with a thousands comma and keeps its fraction.
    Product cable = product(QStringLiteral("Cable"), 1250.5, 3);
    cable.unitLabel = QStringLiteral("مەتر");
    EXPECT_EQ(stockBadgeText(cable), QStringLiteral("1,250.5 مەتر"));
    cable.packageUnitLabel = QStringLiteral("لفة");
    // The package part needs both a package unit and a factor above 1.
    cable.packageFactor = 100;
    EXPECT_EQ(stockBadgeText(cable), QStringLiteral("1,250.5 مەتر • لفة×100"));
    // A package of one base unit says nothing new, so the badge drops that part although the
    // package unit is still set.
    cable.packageFactor = 1;
    EXPECT_EQ(stockBadgeText(cable), QStringLiteral("1,250.5 مەتر"));
}

// The built-in group and unit are stored in one language and read in the page's; the owner's own
// group names stay as typed.
TEST(CatalogueTexts, BuiltInGroupAndUnitReadInThePageLanguage)
{
    // General is passed as category and as group. The helper does not repeat it, so the product
    // has two groups, with General first, which is the order groupsText must keep.
    Product sugar = product(QStringLiteral("شەکر"), 4, 3, 0, 0, QStringLiteral("General"), {QStringLiteral("General"), QStringLiteral("Camera")});
    sugar.unitLabel = QStringLiteral("دانە");
    const struct {
        const char *language;
        QString groups;
        QString badge;
    } cases[] = {
        {"ku", QStringLiteral("گشتی • Camera"), QStringLiteral("4 دانە")},
        {"en", QStringLiteral("General • Camera"), QStringLiteral("4 pcs")},
    };
    // One product is read in two languages without being changed: the translation happens when the
    // text is made, not in the stored fields.
    for (const auto &c : cases) {
        const QString language = QString::fromLatin1(c.language);
        EXPECT_EQ(groupsText(sugar, language), c.groups) << c.language;
        EXPECT_EQ(stockBadgeText(sugar, language), c.badge) << c.language;
    }
    // The status line translates the built-in group in the same way, although it gets the group as
    // a bare name and not from a product.
    EXPECT_EQ(format::withoutIsolates(statusLine(1, 1, QStringLiteral("General"), QStringLiteral("ku"))), QStringLiteral("1 لە 1 کاڵا • گشتی"));
}

// A unit from the editor's list stored as an Arabic or Persian page wrote it (an import, a typed
// unit) reads in the page's language like the Kurdish form the editor stores.
TEST(CatalogueTexts, AUnitStoredInArabicOrPersianReadsInThePageLanguage)
{
    // Different spellings of one unit must end at the same entry: the Arabic and the Persian word
    // for a bag both read as the Arabic word on an Arabic page. The rows hold UTF-8 bytes.
    const struct {
        const char *stored;
        const char *language;
        const char *badge;
    } cases[] = {
        {"كيس", "ku", "9 کێس"},      {"كيس", "fa", "9 کیسه"},    {"كيس", "en", "9 Bag"},
        {"كيس", "ar", "9 كيس"},      {"کیسه", "ar", "9 كيس"},    {"کیسه", "tr", "9 Torba"},
        {"كيلو", "en", "9 kg"},      {"كرتونة", "fa", "9 کارتن"}, {"قطعة", "ku", "9 دانە"},
        {"جعبه", "ar", "9 صندوق"},   {"زوج", "en", "9 Pair"},
        // A unit the owner made up stays as typed.
        {"قنينة", "en", "9 قنينة"},
    };
    for (const auto &c : cases) {
        Product p = product(QStringLiteral("Rice"), 9, 1);
        // Decoded as UTF-8 because the unit is Arabic script; Latin-1 would turn each byte into a
        // character of its own. The language codes are plain ASCII, so Latin-1 does for them.
        p.unitLabel = QString::fromUtf8(c.stored);
        EXPECT_EQ(stockBadgeText(p, QString::fromLatin1(c.language)), QString::fromUtf8(c.badge))
            << c.stored << " " << c.language;
    }
}

TEST(CatalogueLayout, ColumnsFollowTheWidthSteps)
{
    // Each step is tested at its first width and one pixel below it: 1100 gives 4 columns, 1099
    // gives 3. The limits are therefore inclusive from below.
    const std::pair<int, int> cards[] = {{1100, 4}, {1099, 3}, {760, 3}, {759, 2}, {500, 2}, {499, 1}};
    for (auto [width, columns] : cards)
        EXPECT_EQ(cardColumns(width), columns) << width;
    // The overview tiles have their own steps and go from 5 columns straight to 3.
    const std::pair<int, int> tiles[] = {{900, 5}, {899, 3}, {560, 3}, {559, 2}};
    for (auto [width, columns] : tiles)
        EXPECT_EQ(overviewColumns(width), columns) << width;
}

TEST(CatalogueCurrency, AnOfferedChoiceStaysAndOthersFallBack)
{
    // The last two arguments are the toman rate and the dollar rate in base money; 0 means that no
    // rate is set. A choice is kept if the language offers it and it has a rate.
    EXPECT_EQ(currencyView(QStringLiteral("USD"), QStringLiteral("ku"), 0, 1310), QStringLiteral("USD"));
    // TOMAN is not offered in Kurdish: the local currency takes over.
    EXPECT_EQ(currencyView(QStringLiteral("TOMAN"), QStringLiteral("ku"), 0, 1310), QStringLiteral("IQD"));
    // Persian without a toman rate: the local currency has no rate, so USD.
    EXPECT_EQ(currencyView(QStringLiteral("EUR"), QStringLiteral("fa"), 0, 1310), QStringLiteral("USD"));
}

TEST(CatalogueImages, WebAndDataTextsAreRecognised)
{
    // Remote addresses, blob addresses and embedded data count as web images. A path on disk does
    // not, and neither does a null string.
    EXPECT_TRUE(isWebImage(QStringLiteral("https://x/y.png")));
    EXPECT_TRUE(isWebImage(QStringLiteral("blob:abc")));
    EXPECT_TRUE(isWebImage(QStringLiteral("data:image/png;base64,AA")));
    EXPECT_FALSE(isWebImage(QStringLiteral("/home/photo.png")));
    EXPECT_FALSE(isWebImage(QString()));
}

// ---- Product editor form ----

using namespace product_editor;

TEST(EditorNumbers, TypedNumbersDropCommasAndFallBack)
{
    // Commas are removed wherever they stand, so "1,2,3" reads as 123, and spaces around the
    // number are ignored. The fallback is used for text that is no number. A negative number is
    // valid here; limits are up to the caller.
    const struct {
        QString text;
        double fallback, expected;
    } cases[] = {{QStringLiteral("1,250"), 0, 1250}, {QStringLiteral(" 2.5 "), 0, 2.5}, {QString(), 0, 0},
                 {QStringLiteral("abc"), 3, 3},    {QStringLiteral("1,2,3"), 0, 123}, {QStringLiteral("-4"), 1, -4}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(readNumber(c.text, c.fallback), c.expected) << c.text.toStdString();
}

TEST(EditorBarcode, EightZeroPaddedDigits)
{
    // A small number needs leading zeros to reach eight digits, so one code would prove little;
    // twenty are drawn.
    for (int i = 0; i < 20; ++i) {
        const QString code = newBarcode();
        ASSERT_EQ(code.size(), 8);
        for (QChar c : code)
            EXPECT_TRUE(c.isDigit());
    }
}

TEST(EditorSerials, SplitAtRunsOfLineBreaksAndCommas)
{
    // Spaces around a serial are trimmed and the empty pieces between or after separators are
    // dropped, so the trailing ",,\n" adds no blank serial.
    EXPECT_EQ(splitSerials(QStringLiteral("A1, A2\nA3,,\n")), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}));
    EXPECT_TRUE(splitSerials(QStringLiteral(" ,\n ")).isEmpty());
}

TEST(EditorCurrency, PriceMovesThroughTheBaseAmount)
{
    // The price is multiplied by the old rate and divided by the new one: 2620 × 1 / 1310 = 2. A
    // zero or empty price gives an empty field instead of "0". An old rate of 0 counts as 1, so 10
    // / 4 = 2.5.
    const struct {
        QString price;
        double oldRate, newRate;
        QString expected;
    } cases[] = {{QStringLiteral("2,620"), 1, 1310, QStringLiteral("2")},
                 {QStringLiteral("2"), 1310, 1, QStringLiteral("2,620")},
                 {QStringLiteral("0"), 1, 1310, QString()},
                 {QString(), 1, 1310, QString()},
                 {QStringLiteral("10"), 0, 4, QStringLiteral("2.5")}};
    for (const auto &c : cases)
        EXPECT_EQ(convertedPrice(c.price, c.oldRate, c.newRate), c.expected) << c.price.toStdString();
    // Both prices are brought to base money before subtracting: 2 × 1310 - 1000 × 1 = 1620.
    EXPECT_DOUBLE_EQ(profitPerUnit(QStringLiteral("2"), 1310, QStringLiteral("1,000"), 1), 1620);
    // Unlike convertedPrice, a rate of 0 is used as it stands here: the sale is worth nothing and
    // the cost of 5 remains as a loss.
    EXPECT_DOUBLE_EQ(profitPerUnit(QStringLiteral("2"), 0, QStringLiteral("5"), 1), -5);
}

TEST(EditorForm, NewProductStartsInTheLocalCurrencyWithABarcode)
{
    // No product means a new one: the form gets a generated barcode, the General group, no stock
    // and a minimum of 3. Kurdish prices in dinars.
    const Form ku = initialForm(std::nullopt, QStringLiteral("ku"), 0, 1310);
    EXPECT_EQ(ku.saleCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(ku.sku.size(), 8);
    EXPECT_EQ(ku.selectedGroups, QStringList{QStringLiteral("General")});
    EXPECT_EQ(ku.stock, QStringLiteral("0"));
    EXPECT_EQ(ku.minStock, QStringLiteral("3"));
    // The toman rate is 0, so neither price could be converted; both sides start in dollars.
    const Form fa = initialForm(std::nullopt, QStringLiteral("fa"), 0, 1310);
    EXPECT_EQ(fa.saleCurrency, QStringLiteral("USD"));
    EXPECT_EQ(fa.costCurrency, QStringLiteral("USD"));
    // No lira rate is set: dollars, as for toman.
    const Form tr = initialForm(std::nullopt, QStringLiteral("tr"), 0, 1310);
    EXPECT_EQ(tr.saleCurrency, QStringLiteral("USD"));
    EXPECT_EQ(tr.costCurrency, QStringLiteral("USD"));
}

TEST(EditorForm, ExistingProductFillsTheFields)
{
    Product p;
    p.id = 7;
    p.name = QStringLiteral("Cable");
    // The SKU is left empty on purpose: an existing product keeps that, while a new one would get
    // a barcode.
    p.sku = QString();
    p.salePrice = 1250.5;
    p.stock = 3;
    p.minStock = 2.5;
    p.unitLabel = QStringLiteral("رول");
    p.packageFactor = 100;
    const Form form = initialForm(p, QStringLiteral("ku"), 0, 1310);
    EXPECT_EQ(form.sku, QString());
    EXPECT_EQ(form.sale, QStringLiteral("1,250.5"));
    EXPECT_EQ(form.cost, QStringLiteral("0"));
    // Quantities that hold a whole number are filled in with one decimal, whereas prices are not:
    // compare "3.0" with the cost "0".
    EXPECT_EQ(form.stock, QStringLiteral("3.0"));
    EXPECT_EQ(form.minStock, QStringLiteral("2.5"));
    EXPECT_EQ(form.packageFactor, QStringLiteral("100.0"));
    // This unit is not in the list, so the choice falls on the entry for another unit. A listed
    // unit is its own choice value, as the next check shows.
    EXPECT_EQ(form.unitChoice, kOtherUnit);
    EXPECT_EQ(unitChoiceFor(QStringLiteral("مەتر")), QStringLiteral("مەتر"));
    EXPECT_EQ(unitEntries().size(), 19);
}

TEST(EditorForm, AnExistingProductOpensInTheCurrenciesItWasPricedIn)
{
    Product p;
    p.id = 7;
    p.salePrice = 13100;
    p.costPrice = 6550;
    // Prices are kept in base money, so the same product reads 13,100 in dinars or 13100 / 1310 =
    // 10 in dollars. The kept text is "sale|cost", and the sides are resolved separately: a
    // currency the language does not offer, or one without a rate, becomes dollars for that side.
    // Text without both parts is ignored and the local currency is used.
    const struct {
        const char *name;
        const char *language;
        double toman;
        QString kept;
        QString sale, saleText, cost, costText;
    } cases[] = {
        {"nothing kept", "ku", 0, {}, "IQD", "13,100", "IQD", "6,550"},
        {"dollars kept", "ku", 0, "USD|USD", "USD", "10", "USD", "5"},
        {"one side each", "ku", 0, "USD|IQD", "USD", "10", "IQD", "6,550"},
        {"not offered in Persian", "fa", 0, "IQD|USD", "USD", "10", "USD", "5"},
        {"toman without a rate", "fa", 0, "TOMAN|TOMAN", "USD", "10", "USD", "5"},
        {"unreadable", "ku", 0, "USD", "IQD", "13,100", "IQD", "6,550"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Form form = initialForm(p, QString::fromLatin1(c.language), c.toman, 1310, c.kept);
        EXPECT_EQ(form.saleCurrency, c.sale);
        EXPECT_EQ(form.sale, c.saleText);
        EXPECT_EQ(form.costCurrency, c.cost);
        EXPECT_EQ(form.cost, c.costText);
    }
    Form chosen;
    chosen.saleCurrency = QStringLiteral("USD");
    chosen.costCurrency = QStringLiteral("IQD");
    // The writing side of the same format: sale first, then cost, as initialForm reads it.
    EXPECT_EQ(priceCurrenciesValue(chosen), QStringLiteral("USD|IQD"));
}

TEST(EditorBuild, FieldsAreReadWithTheirDefaultsAndLimits)
{
    // The factor is held between 1 and 1,000,000, so 0 and -3 become 1. Months must be a whole
    // number: "1.5" falls back to 12. A blank or unreadable minimum becomes 3, but a typed 0 stays
    // 0. The comma is a thousands mark, not a decimal one, so "1,5" reads as 15.
    const struct {
        QString factor, months, minStock;
        double expectedFactor;
        qint64 expectedMonths;
        double expectedMin;
    } cases[] = {
        {QStringLiteral("0"), QStringLiteral("abc"), QString(), 1, 12, 3},
        {QStringLiteral("5,000,000"), QStringLiteral("24"), QStringLiteral("1,5"), 1000000, 24, 15},
        {QStringLiteral("-3"), QStringLiteral(" 6 "), QStringLiteral("0"), 1, 6, 0},
        {QStringLiteral("x"), QStringLiteral("1.5"), QStringLiteral("x"), 1, 12, 3},
    };
    for (const auto &c : cases) {
        Form form;
        form.name = QStringLiteral("  Cable  ");
        form.packageFactor = c.factor;
        form.warrantyMonths = c.months;
        form.minStock = c.minStock;
        // A unit of spaces counts as empty after trimming and is replaced by the default unit.
        form.unitLabel = QStringLiteral("  ");
        const Product p = buildProduct(form, std::nullopt, 1, 1);
        EXPECT_DOUBLE_EQ(p.packageFactor, c.expectedFactor) << c.factor.toStdString();
        EXPECT_EQ(p.warrantyMonths, c.expectedMonths) << c.months.toStdString();
        EXPECT_DOUBLE_EQ(p.minStock, c.expectedMin) << c.minStock.toStdString();
        EXPECT_EQ(p.name, QStringLiteral("Cable"));
        EXPECT_EQ(p.unitLabel, kDefaultUnit);
    }
}

TEST(EditorBuild, PricesAreStoredInTheBaseCurrency)
{
    Form form;
    form.sale = QStringLiteral("2");
    form.cost = QStringLiteral("1,250");
    form.stock = QString();
    // The two rates belong to the sale and the cost price in that order: 2 × 1310 = 2620, and
    // 1,250 × 1 stays 1250. The empty stock field is stored as 0.
    const Product p = buildProduct(form, std::nullopt, 1310, 1);
    EXPECT_DOUBLE_EQ(p.salePrice, 2620);
    EXPECT_DOUBLE_EQ(p.costPrice, 1250);
    EXPECT_DOUBLE_EQ(p.stock, 0);
}

TEST(EditorBuild, CategoryFollowsTheSelectedGroups)
{
    Product edited;
    edited.id = 3;
    // The spaces show that the old category is trimmed before it is looked for among the selected
    // groups.
    edited.category = QStringLiteral(" Camera ");
    // An edited product keeps its category as long as that group is still selected, even if it is
    // not the first one. Once Camera is deselected, Hikvision takes over. With nothing selected, a
    // typed group is used, then General. A typed group that is already selected is not added
    // twice.
    const struct {
        QStringList selected;
        QString typed;
        bool isEdit;
        QString category;
        QStringList groups;
    } cases[] = {
        {{}, QString(), false, QStringLiteral("General"), {QStringLiteral("General")}},
        {{}, QStringLiteral(" Audio "), false, QStringLiteral("Audio"), {QStringLiteral("Audio")}},
        {{QStringLiteral("Hikvision"), QStringLiteral("Camera")}, QString(), true, QStringLiteral("Camera"),
         {QStringLiteral("Hikvision"), QStringLiteral("Camera")}},
        {{QStringLiteral("Hikvision")}, QString(), true, QStringLiteral("Hikvision"), {QStringLiteral("Hikvision")}},
        {{QStringLiteral("Hikvision")}, QStringLiteral("Hikvision"), true, QStringLiteral("Hikvision"), {QStringLiteral("Hikvision")}},
    };
    for (const auto &c : cases) {
        Form form;
        form.selectedGroups = c.selected;
        form.newGroup = c.typed;
        const Product p = buildProduct(form, c.isEdit ? std::optional<Product>(edited) : std::nullopt, 1, 1);
        EXPECT_EQ(p.category, c.category) << c.selected.join(',').toStdString();
        EXPECT_EQ(p.groups, c.groups);
        // Editing must keep the id, since that ties the result to the stored row; a new product
        // has none yet.
        EXPECT_EQ(p.id, c.isEdit ? std::optional<qint64>(3) : std::nullopt);
    }
}

TEST(EditorUnits, PackageLineAndGroupChips)
{
    // The line appears when there is a package unit and a factor other than 1, and is empty
    // otherwise. The names are trimmed, and an empty base unit reads as the default piece.
    EXPECT_EQ(packageLine(QStringLiteral(" لفة "), QStringLiteral("100"), QStringLiteral("مەتر")), QStringLiteral("1 لفة = 100 مەتر"));
    EXPECT_EQ(packageLine(QStringLiteral("لفة"), QStringLiteral("1"), QStringLiteral("مەتر")), QString());
    EXPECT_EQ(packageLine(QStringLiteral(" "), QStringLiteral("100"), QString()), QString());
    EXPECT_EQ(packageLine(QStringLiteral("کارتۆن"), QStringLiteral("1,200"), QString()), QStringLiteral("1 کارتۆن = 1,200 دانە"));
    // Known groups come first in their own order, then selected ones that are not among them; A is
    // in both lists and appears once.
    EXPECT_EQ(chipGroups({QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("C"), QStringLiteral("A")}),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QStringList selected{QStringLiteral("A")};
    // The name is trimmed before it is compared, so " A " is a duplicate. The result tells whether
    // the list was changed.
    EXPECT_FALSE(addGroup(selected, QStringLiteral(" A ")));
    EXPECT_FALSE(addGroup(selected, QStringLiteral("  ")));
    EXPECT_TRUE(addGroup(selected, QStringLiteral(" B ")));
    EXPECT_EQ(selected, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(EditorUnits, GroupsSelectedTakesTheCountsFormOfTheNoun)
{
    // Arabic uses words without a digit for 1 and 2, a plural for 3 to 10 and a singular noun from
    // 11. The last two digits decide above a hundred, so 103 takes the form of 3.
    const struct
    {
        int count;
        const char *language;
        QString shown;
    } cases[] = {
        {1, "en", "1 group selected"},
        {3, "en", "3 groups selected"},
        {1, "ar", "مجموعة واحدة محددة"},
        {2, "ar", "مجموعتان محددتان"},
        {5, "ar", "5 مجموعات محددة"},
        {11, "ar", "11 مجموعة محددة"},
        {103, "ar", "103 مجموعات محددة"},
        {1, "ku", "1 گرووپ دیاری کراوە"},
        {4, "fa", "4 گروه انتخاب شد"},
        {2, "tr", "2 grup seçildi"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(groupsSelected(c.count, QString::fromLatin1(c.language)), c.shown) << c.count << " " << c.language;
}
