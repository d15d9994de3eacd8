#include "core/errors.h"
#include "core/json_text.h"
#include "core/number_text.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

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

    for (const char *bad : {"", "{", "[1,]", "{\"a\" 1}", "tru", "\"unterminated", "01x", "[1] 2"})
        EXPECT_THROW(core::JsonValue::parse(QString::fromLatin1(bad)), FormatError) << bad;
    EXPECT_THROW(core::JsonValue::parse(QString(1000, QLatin1Char('['))), FormatError);
}
