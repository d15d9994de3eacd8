/*
 * Checks the Code 39 bar code of an invoice number from the single character up to the drawn box.
 * The character table comes first, then the cleaning that turns a number into characters of that
 * table, then the bar positions for a given width. The last test renders the widget and counts
 * dark pixels, so it covers cleaning, layout and painting together.
 */
#include "screens/branding/code39.h"
#include "screens/branding/code39_painter.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace code39;

TEST(Code39, KnownCharactersHaveTheStandardPatterns)
{
    // Elements alternate bar and space, starting with a bar: "0" is nnnwwnwnn, so its bars are n n
    // w w n and its spaces n w n n.
    const std::pair<char16_t, const char *> cases[] = {
        {u'0', "nnnwwnwnn"}, {u'1', "wnnwnnnnw"}, {u'9', "nnwwnnwnn"}, {u'A', "wnnnnwnnw"}, {u'M', "wnwnnnnwn"},
        {u'Z', "nwwnwnnnn"}, {u'-', "nwnnnnwnw"}, {u'.', "wwnnnnwnn"}, {u' ', "nwwnnnwnn"}, {u'$', "nwnwnwnnn"},
        {u'/', "nwnwnnnwn"}, {u'+', "nwnnnwnwn"}, {u'%', "nnnwnwnwn"}, {u'*', "nwnnwnwnn"},
    };
    for (const auto &[character, expected] : cases)
        EXPECT_EQ(pattern(QChar(character)), QString::fromLatin1(expected)) << int(character);
}

TEST(Code39, EveryTableCharacterHasNineElementsThreeOfThemWide)
{
    const QString all = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*");
    for (const QChar c : all) {
        const auto elements = pattern(c);
        ASSERT_TRUE(elements) << int(c.unicode());
        EXPECT_EQ(elements->size(), 9);
        EXPECT_EQ(elements->count(QLatin1Char('w')), 3) << int(c.unicode());
    }
}

TEST(Code39, CharactersOutsideTheTableAreRefused)
{
    // U+0660 is an Arabic digit and U+06A9 an Arabic-script letter: a general Unicode digit or
    // letter test would let them through.
    for (const char16_t c : {u'a', u'z', u'#', u'_', u'@', u'\u0660', u'\u06A9', u'!'})
        EXPECT_FALSE(pattern(QChar(c))) << int(c);
}

TEST(Code39, InvoiceNumbersAreCleanedIntoDataCharacters)
{
    const std::pair<const char *, const char *> cases[] = {
        {"inv-2026-000123", "INV-2026-000123"}, {"INV_1#2", "INV-1-2"}, {"a b.c$/+%", "A B.C$/+%"}, {"*X*", "-X-"}, {"", ""},
    };
    for (const auto &[number, cleaned] : cases)
        EXPECT_EQ(cleanInvoiceNumber(QString::fromUtf8(number)), QString::fromUtf8(cleaned)) << number;
    // Each UTF-16 unit outside the table becomes one dash, so the length is kept.
    const QString kurdish = QStringLiteral("وەسڵ");
    EXPECT_EQ(cleanInvoiceNumber(kurdish + QStringLiteral("-1")), QString(kurdish.size(), QLatin1Char('-')) + QStringLiteral("-1"));
}

TEST(Code39, TheSymbolFillsTheWidthAndEndsOneGapBeforeTheEdge)
{
    EXPECT_DOUBLE_EQ(totalUnits(QString()), 29.3);
    EXPECT_DOUBLE_EQ(totalUnits(QStringLiteral("A1")), 4 * 14.65);
    // A lower-case letter is drawn as "-", a "*" inside the text as the start/stop pattern.
    EXPECT_DOUBLE_EQ(totalUnits(QStringLiteral("a")), totalUnits(QStringLiteral("-")));
    // 293 over 29.3 units makes a unit 10 wide. Start and stop have five bars each, hence ten.
    const QList<Bar> laid = bars(QString(), 293);
    ASSERT_EQ(laid.size(), 10);
    EXPECT_DOUBLE_EQ(laid.first().x, 0);
    EXPECT_DOUBLE_EQ(laid.first().width, 10);
    const Bar last = laid.last();
    EXPECT_NEAR(last.x + last.width, 293 - 10, 1e-9);
    const QList<Bar> stars = bars(QStringLiteral("*"), 439.5);
    const QList<Bar> dashes = bars(QStringLiteral("-"), 439.5);
    // Index 7 is the middle character's third bar, its fifth element: wide in "*", narrow in "-".
    EXPECT_NE(stars[7].width, dashes[7].width);
}

TEST(Code39, ThePainterDrawsBlackBarsAndTheBoxShowsTheCleanedNumber)
{
    InvoiceCode39 code(QStringLiteral("inv-42"));
    EXPECT_EQ(code.cleanedNumber(), QStringLiteral("INV-42"));
    code.resize(420, 130);
    const QImage image = code.grab().toImage();
    int dark = 0;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, 40)) < 60)
            ++dark;
    EXPECT_GT(dark, 40);
    const QString dir = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    image.save(dir + QStringLiteral("/code39_invoice.png"));
    Code39Painter painter(QStringLiteral("A"));
    painter.setText(QStringLiteral("A"));
    EXPECT_EQ(painter.text(), QStringLiteral("A"));
}
