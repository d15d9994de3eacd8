/*
 * Checks number validation and the reading of typed text into numbers, both driven by tables of
 * cases. A core::NumberField carries its own name and limits, and checkedNumber() throws an
 * ArgumentError built from them. The helper refusal() turns that throw into text, so accepted and
 * refused values share one loop. The typed-text half reports failure through an empty optional or
 * a fallback value instead of a throw.
 */
#include "core/number_checks.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

// An empty result means the value was accepted. Only ArgumentError is caught, so another exception
// type escapes and fails the test.
QString refusal(const core::NumberField &field, double value)
{
    try {
        core::checkedNumber(field, value);
    } catch (const ArgumentError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

TEST(NumberChecks, AFieldTakesFiniteNumbersInsideItsLimitsAndNamesItselfOtherwise)
{
    const core::NumberField rate = core::fields::exchangeRate();
    const core::NumberField hours = core::fields::dayHours(QStringLiteral("Regular hours"));
    const core::NumberField balance = core::fields::signedMoney(QStringLiteral("Opening balance"));
    // The rows refer to the fields above instead of copying them. Zero is the telling edge: the
    // rate refuses it, the hours take it.
    const struct {
        const core::NumberField &field;
        double value;
        bool accepted;
    } cases[] = {
        {rate, 1450, true},     {rate, 0.0001, true}, {rate, 0, false},    {rate, -1, false},
        {rate, inf, false},     {rate, nan, false},   {rate, 2e9, false},  {hours, 0, true},
        {hours, 24, true},      {hours, 25, false},   {hours, -0.5, false}, {balance, -250000, true},
        {balance, -inf, false}, {balance, 1e16, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field.name.toStdString() + " " + std::to_string(c.value));
        const QString message = refusal(c.field, c.value);
        EXPECT_EQ(message.isEmpty(), c.accepted) << message.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(message.startsWith(c.field.name)) << message.toStdString();
        }
    }
    EXPECT_EQ(refusal(rate, 0), QStringLiteral("Exchange rate must be a number above 0 and at most 1000000000"));
    EXPECT_EQ(refusal(hours, 25), QStringLiteral("Regular hours must be a number of at least 0 and at most 24"));
    // An absent value is not an error: it comes back absent, with no range check.
    EXPECT_EQ(core::checkedNumber(hours, std::optional<double>()), std::nullopt);
    EXPECT_THROW(core::finiteNumber(QStringLiteral("Discount"), nan), ArgumentError);
    EXPECT_EQ(core::finiteNumber(QStringLiteral("Tax rate"), 1e6), 1e6);
}

// One reading for every typed amount, rate and quantity: thousands commas go, blanks around go,
// a dot is the decimal point; what does not read, or reads as infinity or NaN, is no number.
TEST(TypedNumber, ReadsWhatAPersonTypes)
{
    // Commas go wherever they stand, so "12,5" reads as 125 and not 12.5, and a lone comma leaves
    // nothing to read.
    const struct {
        const char *typed;
        std::optional<double> expected;
    } cases[] = {
        {"1,250", 1250.0},        {" 1,475.25 ", 1475.25}, {"-12.5", -12.5}, {"12,5", 125.0},
        {"0", 0.0},               {"1e3", 1000.0},         {"", std::nullopt}, {"   ", std::nullopt},
        {",", std::nullopt},      {"12a", std::nullopt},   {"1.2.3", std::nullopt},
        {"inf", std::nullopt},    {"nan", std::nullopt},   {"1e400", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(core::typedNumber(QString::fromUtf8(c.typed)), c.expected);
    }
    // The second argument is the result for unreadable text; left out, it is 0.
    EXPECT_EQ(core::typedNumberOr(QStringLiteral("x"), 30), 30);
    EXPECT_EQ(core::typedNumberOr(QStringLiteral("inf")), 0);
}

} // namespace
