/*
 * Pins down the arithmetic, text parsing, searches and status rules behind quotations by calling
 * the free functions of quote_rules with small hand-made records; no screen or database is opened.
 * Three builders make the products, sale lines and estimates, and the tests feed these to the
 * rules and compare the results with numbers worked out by hand. Most rules take what they depend
 * on as arguments, such as the current time or the exchange rate, so the results do not move with
 * the clock. The stock review is different: its wording follows the global interface language,
 * which one test switches and puts back.
 */
#include "screens/estimates/quote_rules.h"

#include "core/i18n/zelto_i18n.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace quote_rules;

namespace {

// The SKU is derived from the name, so "Desk lamp" gets "SKU-Desk lamp"; the barcode lookup
// further down relies on that. A stock of 10 applies unless a test passes its own.
Product product(qint64 id, const QString &name, double price, double stock = 10)
{
    Product p;
    p.id = id;
    p.name = name;
    p.sku = QStringLiteral("SKU-") + name;
    p.salePrice = price;
    p.stock = stock;
    return p;
}

// The factor says how many stock pieces one sold unit holds: a quantity of 1 with factor 12 asks
// for 12 pieces. The price belongs to the sold unit, not to the piece.
SaleItem line(const Product &p, double qty, double price, double factor = 1)
{
    SaleItem item;
    item.product = p;
    item.qty = qty;
    item.unitPrice = price;
    item.unitFactor = factor;
    return item;
}

// Id and number are the same on each estimate made here, so tests tell them apart by status,
// validity and total. The phone and address are fixed because the text search is checked against
// them.
EstimateRecord estimate(const QString &status, const QDateTime &validUntil, double total = 100)
{
    EstimateRecord e;
    e.id = 1;
    e.estimateNo = QStringLiteral("QTN-1");
    e.status = status;
    e.validUntil = validUntil;
    e.total = total;
    e.customerName = QStringLiteral("Dara");
    e.customerPhone = QStringLiteral("0750 123 4567");
    e.customerAddress = QStringLiteral("Erbil, 100m street");
    return e;
}

} // namespace

// The lines come to 3 × 10 + 2 × 5 = 40. Tax is a percentage of what is left after the discount:
// 10 off leaves 30, 10 % of that is 3, and the total is 33. A discount of 1,000 is reported as
// typed, yet the tax and total stop at 0. A negative tax is kept, so -5 % takes 2 off. A discount
// typed in dollars is multiplied by the rate, 0.01 × 1000 = 10, and text that is no number counts
// as 0.
TEST(QuoteRules, TotalsFollowTheTypedDiscountAndTaxWithoutClamping)
{
    const QList<SaleItem> lines = {line(product(1, QStringLiteral("A"), 10), 3, 10), line(product(2, QStringLiteral("B"), 5), 2, 5)};
    const struct {
        const char *discount, *tax, *currency;
        double rate, expectedDiscount, expectedTax, expectedTotal;
    } cases[] = {
        {"0", "0", "IQD", 1, 0, 0, 40},
        {"10", "10", "IQD", 1, 10, 3, 33},
        {"1,000", "10", "IQD", 1, 1000, 0, 0},
        {"0", "-5", "IQD", 1, 0, -2, 38},
        {"0.01", "0", "USD", 1000, 10, 0, 30},
        {"abc", "x", "IQD", 1, 0, 0, 40},
    };
    for (const auto &c : cases) {
        const Totals t = totals(lines, QString::fromLatin1(c.discount), QString::fromLatin1(c.tax), QString::fromLatin1(c.currency),
                                estimateRate(QString::fromLatin1(c.currency), c.rate));
        EXPECT_DOUBLE_EQ(t.subtotal, 40);
        EXPECT_DOUBLE_EQ(t.discount, c.expectedDiscount) << c.discount;
        EXPECT_DOUBLE_EQ(t.tax, c.expectedTax) << c.tax;
        EXPECT_DOUBLE_EQ(t.total, c.expectedTotal) << c.discount << " " << c.tax;
    }
    // The dinar is the base currency, so its rate is 1 even when another rate is passed in; the
    // dollar takes the given one.
    EXPECT_DOUBLE_EQ(estimateRate(QStringLiteral("IQD"), 1310), 1);
    EXPECT_DOUBLE_EQ(estimateRate(QStringLiteral("USD"), 1310), 1310);
}

// Parts are trimmed, blank ones dropped, and a repeat is skipped while the first position is kept:
// "A, B; A" and then C gives A, B, C. Windows line ends must leave no carriage return on a serial.
TEST(QuoteRules, SerialsSplitOnCommasSemicolonsAndLinesWithoutRepeats)
{
    EXPECT_EQ(parseSerials(QStringLiteral("A, B; A\nC")), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(parseSerials(QStringLiteral(" ,; \n")), QStringList());
    EXPECT_EQ(parseSerials(QStringLiteral("SN-001,SN-002\r\nSN-003")),
              (QStringList{QStringLiteral("SN-001"), QStringLiteral("SN-002"), QStringLiteral("SN-003")}));
}

// A step below 0 stays at 0, and 999999 is the highest quantity, so one more step from there
// changes nothing. Fractions survive: 2.5 becomes 3.5.
TEST(QuoteRules, StepsStayWithinZeroAndAMillion)
{
    const std::tuple<double, double, double> cases[] = {{1, -1, 0}, {0, -1, 0}, {999, 1, 1000}, {999999, 1, 999999}, {2.5, 1, 3.5}};
    for (const auto &[qty, delta, expected] : cases)
        EXPECT_DOUBLE_EQ(steppedQuantity(qty, delta), expected) << qty << delta;
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("1,000")), 1000);
}

// A line is identified by product and unit together, so two pieces merge into a quantity of 2
// while the carton opens a second line. The carton price is the piece price times the factor, 2 ×
// 12 = 24. Turning the warranty on withdraws the unit choice even though the package is still
// defined.
TEST(QuoteRules, AddingTheSameProductAndUnitGrowsTheLine)
{
    Product box = product(1, QStringLiteral("Box"), 2);
    box.packageUnitLabel = QStringLiteral("Carton");
    box.packageFactor = 12;
    QList<SaleItem> lines;
    addProduct(lines, box, 1, QStringLiteral("Piece"));
    addProduct(lines, box, 1, QStringLiteral("Piece"));
    addProduct(lines, box, 12, QStringLiteral("Carton"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].qty, 2);
    EXPECT_DOUBLE_EQ(lines[1].unitPrice, 24);
    EXPECT_EQ(lines[1].unitLabel, QStringLiteral("Carton"));
    EXPECT_TRUE(offersUnitChoice(box));
    box.warrantyEnabled = true;
    EXPECT_FALSE(offersUnitChoice(box));
    // Moving index 1 to 0 puts the carton line first, which its factor of 12 shows.
    moveLine(lines, 1, 0);
    EXPECT_DOUBLE_EQ(lines[0].unitFactor, 12);
}

// The text is trimmed and compared without case against name, description and category: " WARM "
// finds the lamp by its description, "electric" the cable by its category. The lamp has no stock
// and is still listed. A blank barcode must find nothing instead of the first product.
TEST(QuoteRules, TheCatalogueFiltersByGroupAndTextAndTheBarcodeIgnoresCaseAndBlanks)
{
    Product cable = product(1, QStringLiteral("USB Cable"), 5);
    cable.category = QStringLiteral("Electric");
    Product lamp = product(2, QStringLiteral("Desk lamp"), 20, 0);
    lamp.description = QStringLiteral("warm white");
    lamp.category = QStringLiteral("Home");
    const QList<Product> products = {cable, lamp};
    EXPECT_EQ(groupNames(products), (QStringList{QStringLiteral("Electric"), QStringLiteral("Home")}));
    EXPECT_EQ(catalogue(products, kAllGroups, QString()).size(), 2);
    EXPECT_EQ(catalogue(products, QStringLiteral("Electric"), QString()).size(), 1);
    EXPECT_EQ(catalogue(products, kAllGroups, QStringLiteral(" WARM ")).value(0).name, QStringLiteral("Desk lamp"));
    EXPECT_EQ(catalogue(products, kAllGroups, QStringLiteral("electric")).value(0).name, QStringLiteral("USB Cable"));
    EXPECT_EQ(productByBarcode(products, QStringLiteral("  sku-desk LAMP ")).value_or(Product()).id, 2);
    EXPECT_FALSE(productByBarcode(products, QStringLiteral("nothing")));
    EXPECT_FALSE(productByBarcode(products, QStringLiteral("  ")));
}

// The number is the local date plus the last six digits of the millisecond clock, here 800123. The
// expected date is formatted from the same moment, so the time zone of the machine does not
// matter.
TEST(QuoteRules, NumbersAndStoredTax)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1772704800123LL);
    const QString number = newQuotationNumber(at);
    EXPECT_EQ(number, QStringLiteral("QTN-") + at.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-800123"));
    // The percentage is worked back from stored amounts: 15 / (200 - 50) is 10 %. With a discount
    // equal to the subtotal the base is 0, and the answer is 0 instead of a division by zero.
    EstimateRecord stored;
    stored.subtotal = 200;
    stored.discount = 50;
    stored.tax = 15;
    EXPECT_EQ(storedTaxText(stored), QStringLiteral("10.00"));
    stored.discount = 200;
    EXPECT_EQ(storedTaxText(stored), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(storedTaxPercent(stored), 0);
}

// Names match with blanks and case ignored, phones by their digits, here 9647501234567. A local
// leading zero is not in that number, so "0750 123" matches through 750123. The three digits of "0
// 75" are too few for that and miss, while the four of "07 50" hit.
TEST(QuoteRules, CustomerSearchMatchesNamesAndPhoneDigits)
{
    Customer c;
    c.name = QStringLiteral("Shvan Omar");
    c.phone = QStringLiteral("+964 (750) 123-4567");
    const std::pair<const char *, bool> cases[] = {
        {"", true}, {"shvan", true}, {"SHVANOMAR", true}, {"750123", true}, {"0750 123", true}, {"(0750) 123-45", true},
        {"45", true}, {"13", false}, {"999", false}, {"07 50", true}, {"0 75", false},
        // Only ASCII digits take part in the digit comparison.
        {"\u0660\u0667\u0665\u0660 \u0661\u0662\u0663", false},
    };
    for (const auto &[query, hit] : cases)
        EXPECT_EQ(customerMatches(c, QString::fromUtf8(query)), hit) << query;
    EXPECT_EQ(customerDisplay(c), QStringLiteral("Shvan Omar • +964 (750) 123-4567"));
    Customer noPhone;
    noPhone.name = QStringLiteral("Lana");
    // A customer without a phone must not match a typed number through an empty digit string.
    EXPECT_FALSE(customerMatches(noPhone, QStringLiteral("0750")));
}

// Blanks and bare phone punctuation count as nothing typed and give the first 12 customers; a real
// search stops at 30. "Customer 3" gives 11, number 3 and 30 to 39: a text with letters is not
// compared with the phone digits, or 13 and 23 would appear too.
TEST(QuoteRules, TheCustomerSearchOffersTwelveForNothingTypedAndThirtyMatches)
{
    QList<Customer> customers;
    for (int i = 1; i <= 40; ++i) {
        Customer customer;
        customer.name = QStringLiteral("Customer %1").arg(i);
        customer.phone = QStringLiteral("0750 000 %1").arg(i, 4, 10, QLatin1Char('0'));
        customers << customer;
    }
    const struct {
        const char *text;
        int count;
        const char *first;
    } cases[] = {
        {"", 12, "Customer 1"}, {"   ", 12, "Customer 1"}, {" - ( ) + ", 12, "Customer 1"},
        {"customer", 30, "Customer 1"}, {"Customer 3", 11, "Customer 3"}, {"0040", 1, "Customer 40"}, {"nobody", 0, ""},
    };
    for (const auto &c : cases) {
        const QList<Customer> options = customerOptions(customers, QString::fromLatin1(c.text));
        EXPECT_EQ(options.size(), c.count) << c.text;
        if (!options.isEmpty()) {
            EXPECT_EQ(options.first().name, QString::fromLatin1(c.first)) << c.text;
        }
    }
}

// Validity ending on 4 March at 10:00 runs out on 5 March at 10:00, so 11:00 is expired and 09:59
// is not. An accepted quotation does not expire, however old it is.
TEST(QuoteRules, AQuotationExpiresOneDayAfterItsValidity)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(11, 0));
    const QDateTime yesterdayTen(QDate(2026, 3, 4), QTime(10, 0));
    EXPECT_TRUE(isExpired(estimate(QStringLiteral("Sent"), yesterdayTen), now));
    EXPECT_FALSE(isExpired(estimate(QStringLiteral("Sent"), yesterdayTen), QDateTime(QDate(2026, 3, 5), QTime(9, 59))));
    EXPECT_FALSE(isExpired(estimate(QStringLiteral("Accepted"), yesterdayTen.addDays(-30)), now));
    const QList<EstimateRecord> all = {estimate(QStringLiteral("Sent"), yesterdayTen, 10), estimate(QStringLiteral("Sent"), now, 20),
                                       estimate(QStringLiteral("Accepted"), now.addDays(-40), 40)};
    // An expired quotation is no longer open: it leaves both the open count and the open value, so
    // only the 20 remains. The filter follows the same split, and index 0 shows under Expired but
    // not under Sent.
    const Figures f = figures(all, now);
    EXPECT_EQ(f.open, 1);
    EXPECT_EQ(f.expired, 1);
    EXPECT_EQ(f.accepted, 1);
    EXPECT_DOUBLE_EQ(f.openValue, 20);
    const std::tuple<int, const char *, bool> filters[] = {
        {0, "Sent", false}, {0, "Expired", true}, {1, "Sent", true}, {2, "Accepted", true}, {2, "Expired", false}, {0, "All", true},
    };
    for (const auto &[index, key, shown] : filters)
        EXPECT_EQ(passesFilter(all[index], QString::fromLatin1(key), now), shown) << index << key;
    EXPECT_TRUE(passesSearch(all[0], QStringLiteral("123 4567")));
    EXPECT_TRUE(passesSearch(all[0], QStringLiteral("100M")));
    EXPECT_FALSE(passesSearch(all[0], QStringLiteral("slemani")));
}

// Need is quantity times unit factor, compared with the stock line by line: 2 × 1 fits into 3, 1 ×
// 12 does not. Product 9 is missing from the stock list and is reported as gone. A need equal to
// the stock, 3 of 3, is no problem.
TEST(QuoteRules, TheReviewListsMissingProductsAndShortStock)
{
    const Product cable = product(1, QStringLiteral("Cable"), 5, 3);
    const QList<SaleItem> lines = {line(cable, 2, 5, 1), line(product(9, QStringLiteral("Gone"), 1), 1, 1), line(cable, 1, 60, 12)};
    const QStringList problems = conversionProblems(lines, {cable});
    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[0], QStringLiteral("Gone: کاڵاکە لە کۆگا نییە"));
    EXPECT_EQ(problems[1], QStringLiteral("Cable: بەردەست 3 دانە • پێویست 12"));
    EXPECT_TRUE(conversionProblems({line(cable, 3, 5)}, {cable}).isEmpty());
}

TEST(QuoteRules, TheReviewNamesTheUnitInTheInterfaceLanguage)
{
    const Product cable = product(1, QStringLiteral("Cable"), 5, 3);
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    const QStringList problems = conversionProblems({line(cable, 1, 60, 12)}, {cable});
    // The language is global, so it goes back to Kurdish before the assertions; a failing
    // ASSERT_EQ leaves the test at once and would skip a later reset.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral(" 3 pcs "))) << problems[0].toStdString();
    EXPECT_FALSE(problems[0].contains(QStringLiteral("دانە"))) << problems[0].toStdString();
}
