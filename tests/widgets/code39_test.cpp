/*
 * Checks the bar patterns of single characters, the framing and cleaning of a text, and the spread
 * of its bars over a given width.
 */
#include "widgets/code39.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// "N"/"W" per element, bar first.
QString written(const code39::Pattern &pattern)
{
    // A pattern is a row of flags, true for a wide element; as letters, a failed comparison can be
    // read.
    QString text;
    for (bool wide : pattern)
        text += wide ? QLatin1Char('W') : QLatin1Char('N');
    return text;
}

} // namespace

TEST(Code39, KnownSymbolsHaveTheirStandardPatterns)
{
    const std::pair<char, const char *> cases[] = {
        {'0', "NNNWWNWNN"}, {'1', "WNNWNNNNW"}, {'7', "NNNWNNWNW"}, {'9', "NNWWNNWNN"},
        {'A', "WNNNNWNNW"}, {'J', "NNNNWWWNN"}, {'K', "WNNNNNNWW"}, {'T', "NNNNWNWWN"},
        {'U', "WWNNNNNNW"}, {'Z', "NWWNWNNNN"}, {'-', "NWNNNNWNW"}, {'.', "WWNNNNWNN"},
        {' ', "NWWNNNWNN"}, {'*', "NWNNWNWNN"}, {'$', "NWNWNWNNN"}, {'/', "NWNWNNNWN"},
        {'+', "NWNNNWNWN"}, {'%', "NNNWNWNWN"},
    };
    for (const auto &[symbol, expected] : cases)
        EXPECT_EQ(written(code39::pattern(QLatin1Char(symbol))), QString::fromLatin1(expected)) << symbol;
}

TEST(Code39, EverySymbolHasThreeWideElementsAndAllFortyFourDiffer)
{
    // 10 digits, 26 letters and 8 other characters make 44, so a smaller set at the end means two
    // of them share a pattern.
    const QString all = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%");
    QSet<QString> seen;
    for (QChar c : all) {
        ASSERT_TRUE(code39::isEncodable(c)) << c.toLatin1();
        const code39::Pattern p = code39::pattern(c);
        EXPECT_EQ(std::count(p.begin(), p.end(), true), 3) << c.toLatin1();
        seen.insert(written(p));
    }
    EXPECT_EQ(seen.size(), 44);
}

TEST(Code39, CharactersOutsideTheSetUseTheDashAndTheTextIsFramedByStars)
{
    EXPECT_FALSE(code39::isEncodable(QLatin1Char('a')));
    EXPECT_EQ(code39::pattern(QLatin1Char('_')), code39::pattern(QLatin1Char('-')));
    // The Arabic-Indic digit four is not turned into a Latin 4 but becomes a dash as well.
    EXPECT_EQ(code39::pattern(QChar(0x0664)), code39::pattern(QLatin1Char('-')));
    const auto encoded = code39::encode(QStringLiteral("A1"));
    // Star, A, 1, star.
    ASSERT_EQ(encoded.size(), 4u);
    EXPECT_EQ(encoded.front(), code39::pattern(QLatin1Char('*')));
    EXPECT_EQ(encoded.back(), code39::pattern(QLatin1Char('*')));
    EXPECT_EQ(code39::cleaned(QStringLiteral("inv/2025_7")), QStringLiteral("INV/2025-7"));
}

TEST(Code39, TheBarsFillTheWholeWidth)
{
    const double width = 300;
    // Five characters and two stars make 7, with 5 bars each. One takes 6 narrow elements, 3 wide
    // ones of 2.55 and a gap of 1, together 14.65 units, so a unit is 300 / 102.55, about 2.93.
    const auto bars = code39::bars(QStringLiteral("INV-1"), width);
    ASSERT_EQ(bars.size(), 7u * 5u);
    EXPECT_DOUBLE_EQ(bars.front().x, 0);
    // The last character's last bar ends one gap before the edge.
    const double perUnit = width / (7 * (6 + 3 * 2.55 + 1));
    EXPECT_NEAR(bars.back().x + bars.back().width, width - perUnit, 1e-9);
}
