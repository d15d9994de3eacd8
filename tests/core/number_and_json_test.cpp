/*
 * Fixes the text form of real numbers and the behaviour of core::JsonValue when writing, parsing,
 * looking up keys and converting to integers. The parts lean on each other: integers and reals
 * stay distinct through parsing and writing, and range errors quote the number in its shortest
 * text. Objects keep insertion order, and a repeated key replaces the value in place. Malformed
 * text and numbers out of range are reported by throwing FormatError.
 */
#include "core/errors.h"
#include "core/json_text.h"
#include "core/number_text.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>

// Whole values keep ".0", so they still read as reals. Plain notation holds for
// 123456789012345680000.0 and 0.000001, while 1e21 and 1.5e-7 switch to an exponent. The sum 0.1 +
// 0.2 needs 17 digits to read back as the same double.
TEST(ShortestNumberText, Table)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {1310, "1310.0"}, {0.5, "0.5"}, {1e21, "1e+21"}, {1.5e-7, "1.5e-7"}, {0.1 + 0.2, "0.30000000000000004"},
        {-2.25, "-2.25"}, {0, "0.0"}, {123456789012345680000.0, "123456789012345680000.0"}, {0.000001, "0.000001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::shortestNumberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(JsonText, WriterKeepsInsertionOrderAndKindsOfNumbers)
{
    core::JsonValue object = core::JsonValue::object();
    // insert returns the object, which allows chaining. The keys go in as z, a, m and must come
    // out that way, not sorted; 1 and 2.0 keep their different kinds.
    object.insert(QStringLiteral("z"), 1).insert(QStringLiteral("a"), 2.0).insert(QStringLiteral("m"), QStringLiteral("x\"y\n"));
    object.insert(QStringLiteral("list"), core::JsonValue::array({true, nullptr, QStringLiteral("کوردی")}));
    EXPECT_EQ(object.toCompactText(), QStringLiteral("{\"z\":1,\"a\":2.0,\"m\":\"x\\\"y\\n\",\"list\":[true,null,\"کوردی\"]}"));
    EXPECT_EQ(core::JsonValue::object({{QStringLiteral("a"), core::JsonValue::array({1})}}).toIndentedText(),
              QStringLiteral("{\n  \"a\": [\n    1\n  ]\n}"));
    EXPECT_EQ(core::JsonValue::object().toIndentedText(), QStringLiteral("{}"));
}

TEST(JsonText, ParserRoundTripsAndRefusesMalformedInput)
{
    const QString text = QStringLiteral("{\"b\":1,\"a\":[1.5,-2,\"\\u0041\"],\"c\":{\"d\":null}}");
    const core::JsonValue value = core::JsonValue::parse(text);
    EXPECT_EQ(value.toCompactText(), QStringLiteral("{\"b\":1,\"a\":[1.5,-2,\"A\"],\"c\":{\"d\":null}}"));
    EXPECT_EQ(value.value(QStringLiteral("b")).type(), core::JsonValue::Type::Integer);
    EXPECT_EQ(value.value(QStringLiteral("a")).items()[0].type(), core::JsonValue::Type::Real);

    // Covers cut-off input, a trailing comma, a missing colon and extra content after a complete
    // value.
    for (const char *bad : {"", "{", "[1,]", "{\"a\" 1}", "tru", "\"unterminated", "01x", "[1] 2"})
        EXPECT_THROW(core::JsonValue::parse(QString::fromLatin1(bad)), FormatError) << bad;
    // Deep nesting has to end in the same exception as other bad input.
    EXPECT_THROW(core::JsonValue::parse(QString(1000, QLatin1Char('['))), FormatError);
}

TEST(JsonText, LargeObjectsKeepOrderAndFindEveryKey)
{
    QString text = QStringLiteral("{");
    for (int i = 0; i < 500; ++i)
        text += QStringLiteral("\"k%1\":%1,").arg(i);
    // The loop leaves a trailing comma, which this last piece relies on. It repeats k3 and adds a
    // key and a value with escapes, so lookup must work on decoded text.
    text += QStringLiteral("\"k3\":\"again\",\"tail\\n\":\"a\\\"b\\u0041\"}");
    core::JsonValue object = core::JsonValue::parse(text);
    // 500 numbered keys plus the tail key; the second k3 overwrites the first at position 3 and
    // adds no member.
    ASSERT_EQ(object.members().size(), 501u);
    EXPECT_EQ(object.members().at(3).first, QStringLiteral("k3"));
    EXPECT_EQ(object.value(QStringLiteral("k3")).toString(), QStringLiteral("again"));
    EXPECT_EQ(object.value(QStringLiteral("k499")).toInteger(), 499);
    EXPECT_EQ(object.value(QStringLiteral("tail\n")).toString(), QStringLiteral("a\"bA"));
    EXPECT_FALSE(object.contains(QStringLiteral("k500")));

    // Changes after parsing must be found by lookup too. k500 is new and goes to the end, while k0
    // is replaced where it stands, so the count grows by one to 502.
    object.insert(QStringLiteral("k500"), core::JsonValue(500));
    object.insert(QStringLiteral("k0"), core::JsonValue("first"));
    EXPECT_EQ(object.members().size(), 502u);
    EXPECT_EQ(object.members().back().first, QStringLiteral("k500"));
    EXPECT_EQ(object.value(QStringLiteral("k0")).toString(), QStringLiteral("first"));
    const core::JsonValue copy = object;
    EXPECT_EQ(copy.value(QStringLiteral("k500")).toInteger(), 500);
    EXPECT_EQ(core::JsonValue::parse(object.toCompactText()), object);
}

// A repeated key keeps its first place and takes the last value, below and above the size at
// which objects carry a key index; the members after a dropped repeat are still found.
TEST(JsonText, RepeatedKeysKeepTheFirstPlaceAndTheLastValue)
{
    // With 3 members the result is k0 "last", k1 with a = 2, k2 = 2 and end = true, four in total.
    // Use no count below 3: the last numbered key would then be one of the repeated ones, and the
    // check of its value would fail.
    for (const int members : {3, 16, 17, 40}) {
        QString text = QStringLiteral("{");
        for (int i = 0; i < members; ++i)
            text += QStringLiteral("\"k%1\":%1,").arg(i);
        text += QStringLiteral("\"k1\":{\"a\":1,\"a\":2},\"k0\":\"last\",\"end\":true}");
        const core::JsonValue object = core::JsonValue::parse(text);
        ASSERT_EQ(object.members().size(), size_t(members) + 1) << members;
        EXPECT_EQ(object.members().front().second.toString(), QStringLiteral("last")) << members;
        EXPECT_EQ(object.members().at(1).first, QStringLiteral("k1")) << members;
        EXPECT_EQ(object.member(QStringLiteral("k1")).members().size(), 1u) << members;
        EXPECT_EQ(object.member(QStringLiteral("k1")).value(QStringLiteral("a")).toInteger(), 2) << members;
        EXPECT_TRUE(object.member(QStringLiteral("end")).toBool()) << members;
        EXPECT_EQ(object.members().back().first, QStringLiteral("end")) << members;
        EXPECT_EQ(object.member(QStringLiteral("k%1").arg(members - 1)).toInteger(), members - 1) << members;
        // Asking for an absent key gives a null value and does not throw.
        EXPECT_TRUE(object.member(QStringLiteral("missing")).isNull()) << members;
    }
}

TEST(JsonText, RealsBecomeIntegersOnlyInsideTheRange)
{
    EXPECT_EQ(core::JsonValue::parse(QStringLiteral("9.2e18")).toInteger(), qint64(9200000000000000000LL));
    // The fraction is cut off towards zero; rounding would give -13.
    EXPECT_EQ(core::JsonValue::parse(QStringLiteral("-12.9")).toInteger(), -12);
    const struct {
        double value;
        const char *message;
    } cases[] = {
        {1e30, "Number 1e+30 is outside the integer range."},
        {-1e19, "Number -10000000000000000000.0 is outside the integer range."},
        {9223372036854775808.0, "Number 9223372036854776000.0 is outside the integer range."},
    };
    for (const auto &c : cases) {
        try {
            core::integerFromReal(c.value);
            // Reached only if the conversion did not throw.
            ADD_FAILURE() << c.message;
        } catch (const FormatError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Comparisons with NaN are false, so a check that only looks for values too small or too large
    // would let it through.
    EXPECT_THROW(core::integerFromReal(std::nan("")), FormatError);
}
