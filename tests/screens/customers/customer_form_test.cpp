/*
 * Checks the functions behind the customer forms with fixed inputs: reading typed payment terms
 * and amounts, turning stored amounts into text, filling the editor's starting values and building
 * the finished Customer. The first three tests run tables of inputs; the others follow a customer
 * through startValues and editedCustomer, or through quickCustomer. The tests open no screen or
 * database, so a failure points to the reading, rounding or clamping rules themselves.
 */
#include "screens/customers/customer_form.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace customer_form;

TEST(CustomerForm, PaymentTermsAreWholeDaysWithinTenYears)
{
    // Text that is not a whole number, such as "45.5" or an empty field, falls back to 30. A
    // readable number outside the range goes to the nearest bound instead: "-3" gives 0 and "5000"
    // gives 3650.
    const std::pair<const char *, int> cases[] = {
        {"45", 45}, {" 60 ", 60}, {"45.5", 30}, {"", 30}, {"abc", 30}, {"-3", 0}, {"5000", 3650}, {"3650", 3650}, {"0", 0},
    };
    for (const auto &[typed, days] : cases)
        EXPECT_EQ(readPaymentTerms(QString::fromUtf8(typed)), days) << typed;
}

TEST(CustomerForm, AmountsDropCommasAndUnreadableTextIsZero)
{
    // The whole text must be one finite number once its commas are gone, so "12abc" is not read as
    // 12. Negative amounts pass; the credit limit's floor belongs to editedCustomer.
    const std::pair<const char *, double> cases[] = {
        {"1,500", 1500}, {" -250 ", -250}, {"1,234,567.5", 1234567.5}, {"", 0}, {"abc", 0}, {"12abc", 0}, {"inf", 0},
    };
    for (const auto &[typed, value] : cases)
        EXPECT_DOUBLE_EQ(readAmount(QString::fromUtf8(typed)), value) << typed;
}

TEST(CustomerForm, StoredAmountsShowWholeOrWithTwoDecimals)
{
    // 0.125 needs decimals and rounds up to "0.13"; 2500000 stays free of separators and exponent.
    const std::pair<double, const char *> cases[] = {
        {1500, "1500"}, {1500.5, "1500.50"}, {-250, "-250"}, {0, "0"}, {0.125, "0.13"}, {2500000, "2500000"},
    };
    for (const auto &[value, shown] : cases)
        EXPECT_EQ(amountText(value), QString::fromUtf8(shown)) << value;
}

TEST(CustomerForm, NewAndExistingCustomersStartWithTheirValues)
{
    // Without a stored customer the language picks the opening currency; a stored one keeps its
    // own, even EUR.
    const EditorValues fresh = startValues(std::nullopt, QStringLiteral("ku"));
    EXPECT_EQ(fresh.openingBalance, QStringLiteral("0"));
    EXPECT_EQ(fresh.creditLimit, QStringLiteral("0"));
    EXPECT_EQ(fresh.paymentTerms, QStringLiteral("30"));
    EXPECT_EQ(fresh.openingCurrency, QStringLiteral("IQD"));
    EXPECT_EQ(startValues(std::nullopt, QStringLiteral("en")).openingCurrency, QStringLiteral("USD"));

    Customer stored;
    stored.id = 7;
    stored.name = QStringLiteral("Shvan");
    stored.phone = QStringLiteral("0750");
    stored.address = QStringLiteral("Erbil");
    stored.openingBalance = 1500.5;
    stored.openingCurrency = QStringLiteral("EUR");
    stored.creditLimit = 900;
    stored.paymentTermsDays = 45;
    const EditorValues existing = startValues(stored, QStringLiteral("ku"));
    EXPECT_EQ(existing.name, QStringLiteral("Shvan"));
    EXPECT_EQ(existing.openingBalance, QStringLiteral("1500.50"));
    EXPECT_EQ(existing.creditLimit, QStringLiteral("900"));
    EXPECT_EQ(existing.paymentTerms, QStringLiteral("45"));
    EXPECT_EQ(existing.openingCurrency, QStringLiteral("EUR"));
}

TEST(CustomerForm, TheFinishedCustomerKeepsItsIdTrimsAndClamps)
{
    Customer stored;
    stored.id = 12;
    EditorValues values{QStringLiteral("  Dara  "), QStringLiteral(" 0750 123 "), QStringLiteral(" Slemani "),
                        QStringLiteral("-250"), QStringLiteral("-100"), QStringLiteral("5000"), QStringLiteral("USD")};
    // The third argument becomes the opening rate. The limit -100 rises to 0 and the terms 5000
    // fall to 3650, while the opening balance may stay negative.
    const auto customer = editedCustomer(stored, values, 1310);
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->id, 12);
    EXPECT_EQ(customer->name, QStringLiteral("Dara"));
    EXPECT_EQ(customer->phone, QStringLiteral("0750 123"));
    EXPECT_EQ(customer->address, QStringLiteral("Slemani"));
    EXPECT_DOUBLE_EQ(customer->openingBalance, -250);
    EXPECT_DOUBLE_EQ(customer->creditLimit, 0);
    EXPECT_EQ(customer->paymentTermsDays, 3650);
    EXPECT_EQ(customer->openingCurrency, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(customer->openingExchangeRate, 1310);

    // A name of blanks gives no customer at all.
    values.name = QStringLiteral("   ");
    EXPECT_FALSE(editedCustomer(stored, values, 1));
    EditorValues fresh = startValues(std::nullopt, QStringLiteral("ku"));
    fresh.name = QStringLiteral("New");
    EXPECT_FALSE(editedCustomer(std::nullopt, fresh, 1)->id);
}

TEST(CustomerForm, TheQuickCustomerIsIqdAtRateOne)
{
    // A missing address is no obstacle; only the blank name below is refused.
    const auto customer = quickCustomer(QStringLiteral(" Lana "), QStringLiteral(" 0770 "), QString());
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->name, QStringLiteral("Lana"));
    EXPECT_EQ(customer->phone, QStringLiteral("0770"));
    EXPECT_EQ(customer->openingCurrency, QStringLiteral("IQD"));
    EXPECT_DOUBLE_EQ(customer->openingExchangeRate, 1);
    EXPECT_DOUBLE_EQ(customer->openingBalance, 0);
    EXPECT_DOUBLE_EQ(customer->creditLimit, 0);
    EXPECT_EQ(customer->paymentTermsDays, 30);
    EXPECT_FALSE(quickCustomer(QStringLiteral("  "), {}, {}));
}
