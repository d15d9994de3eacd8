#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/i18n/zelto_i18n.h"

#include <gtest/gtest.h>

namespace {

// Marks written as [ LRI, { RLI, < FSI and ] PDI, so that a case reads on one line.
QString marked(const char *text)
{
    return QString::fromUtf8(text)
        .replace(QLatin1Char('['), QChar(format::kLeftToRightIsolate))
        .replace(QLatin1Char('{'), QChar(format::kRightToLeftIsolate))
        .replace(QLatin1Char('<'), QChar(format::kFirstStrongIsolate))
        .replace(QLatin1Char(']'), QChar(format::kPopDirectionalIsolate));
}

class BidiTextTest : public ::testing::Test
{
protected:
    void SetUp() override { ZeltoI18n::setLanguage(QStringLiteral("ar")); }
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }
};

TEST_F(BidiTextTest, ASignStaysWithItsAmountInOneIsolate)
{
    struct Case
    {
        const char *sign;
        const char *amount;
        const char *expected;
    };
    const Case cases[] = {
        // The amount's own isolate is opened: the sign stands inside, before the digits.
        {"- ", "<200,000 IQD]", "<- 200,000 IQD]"},
        {"+ ", "<1,500 IQD]", "<+ 1,500 IQD]"},
        {"- ", "200,000 IQD", "<- 200,000 IQD]"},
        {"+", "<75 USD]", "<+75 USD]"},
        // Beside a right-to-left currency word the signed number reads sign first from the right.
        {"-", "<200 دولار]", "<{-200] دولار]"},
        {"- ", "<200 دولار]", "<- 200 دولار]"},
        // Only the number isolated before the word: the sign and the number read from the right.
        {"+ ", "[0.00] دولار", "{+ 0.00] دولار"},
        {"- ", "[1,250] دولار", "{- 1,250] دولار"},
        // Two currencies: the sign goes with the first one, each keeps its isolate.
        {"- ", "<5 USD]  •  <6,550 IQD]", "<- 5 USD]  •  <6,550 IQD]"},
        // No sign: the amount as it was.
        {"", "<200 IQD]", "<200 IQD]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(format::signedAmount(QString::fromUtf8(c.sign), marked(c.amount)), marked(c.expected))
            << c.sign << c.amount;
}

TEST_F(BidiTextTest, ACurrencyChoiceNamesItsCodeOnce)
{
    struct Case
    {
        const char *label;
        const char *code;
        const char *expected;
    };
    const Case cases[] = {
        {"IQD", "IQD", "IQD"},
        {"<IQD]", "IQD", "IQD"},
        {"iqd ", "IQD", "IQD"},
        {"", "EUR", "EUR"},
        {"دولار", "USD", "دولار • [USD]"},
        {"Irak dinarı", "IQD", "Irak dinarı • IQD"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(format::currencyChoiceText(marked(c.label), QString::fromLatin1(c.code)), marked(c.expected))
            << c.label;
}

} // namespace

namespace {

TEST(BidiPageLine, AMixedLineReadsInTheInterfacesDirection)
{
    struct Case
    {
        const char *language;
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        // A line opening with a code still reads right to left: the code stands at the right.
        {"ar", "SO-0001 • شركة الخليج", "{[SO-0001] • شركة الخليج]"},
        {"ar", "مدفوع • 40,000 IQD • الإجمالي: 0 IQD", "{مدفوع • [40,000 IQD] • الإجمالي: [0 IQD]]"},
        {"ku", "Gulf Grain Co • فرۆشیار", "{Gulf Grain Co • فرۆشیار]"},
        {"ar", "الرصيد -250 IQD", "{الرصيد {-250 IQD]]"},
        // Without right-to-left letters the first strong letter decides.
        {"ar", "Gulf Grain Co", "<Gulf Grain Co]"},
        {"en", "Main Warehouse • 10.00 • 74 days", "<Main Warehouse • 10.00 • 74 days]"},
        // A left-to-right interface reads the line from the left even where an Arabic name opens it.
        {"en", "SO-0001 • شركة الخليج", "[[SO-0001] • شركة الخليج]"},
        {"en", "المخزن الشمالي • 29.00 • 74 days", "[المخزن الشمالي • [29.00] • [74] days]"},
        {"tr", "مطعم النخيل • 3,485,000 IQD", "[مطعم النخيل • [3,485,000 IQD]]"},
        {"en", "الرصيد -250 IQD", "[الرصيد [-250 IQD]]"},
        {"ar", "", ""},
    };
    for (const Case &c : cases) {
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(format::pageLine(QString::fromUtf8(c.text)), marked(c.expected)) << c.language << " " << c.text;
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

} // namespace

namespace {

TEST(BidiPageParagraph, AParagraphThatOpensWithALatinWordReadsFromTheRightOnARightToLeftPage)
{
    const QString mark(QChar(0x200F));
    const struct {
        const char *language;
        const char *text;
        bool marked;
    } cases[] = {
        {"fa", "PDF شامل سربرگ ZELTO Zuzozuva است.", true},
        {"ku", "Offline-first و پاراستنی داتا", true},
        // Already read from the right, Latin only, or a left-to-right interface: left as it is.
        {"ar", "يتضمن ملف PDF", false},
        {"ar", "2 فاتورة", false},
        {"fa", "\u2068PDF شامل\u2069", false},
        {"ar", "ZELTO Zuzozuva", false},
        {"en", "PDF شامل سربرگ", false},
    };
    for (const auto &c : cases) {
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        const QString text = QString::fromUtf8(c.text);
        const QString shown = format::pageParagraph(text);
        EXPECT_EQ(shown, c.marked ? mark + text : text) << c.language << " " << c.text;
        if (c.marked)
            EXPECT_TRUE(shown.isRightToLeft()) << c.text;
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

} // namespace
