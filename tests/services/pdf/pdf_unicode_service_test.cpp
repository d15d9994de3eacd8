/*
 * Checks how stored text is made ready for a PDF: cleaned of odd blanks, digits, dashes and
 * presentation forms, repaired when its encoding was misread, given Kurdish letters where the
 * language asks for them, and assigned a reading direction. Inputs are mostly rows of a table or
 * short lists, each compared with an exact result. Characters that are invisible or look alike are
 * written as code points, and broken text is made from good text by the same misreading that the
 * service has to undo.
 */
#include "services/pdf/pdf_unicode_service.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Each code point goes through UCS-4, so one above the basic plane, such as 0x1F600, becomes a
// proper surrogate pair instead of being cut to 16 bits.
QString u(std::initializer_list<char32_t> codePoints)
{
    QString text;
    for (char32_t cp : codePoints)
        text.append(QString::fromUcs4(&cp, 1));
    return text;
}

// The text encoded as UTF-8 and read back as Latin-1, the way broken imports store it.
QString misread(const QString &text)
{
    // Latin-1 gives each byte a character of its own, so nothing is lost and the step can be
    // reversed: U+0633 is the bytes D8 B3 and reads back as "Ø³". Applying it twice gives double
    // mojibake.
    return QString::fromLatin1(text.toUtf8());
}

struct PrepareCase
{
    // Printed on failure, since many inputs differ only in characters that cannot be seen.
    const char *name;
    QString input;
    QString expected;
};

} // namespace

TEST(PdfUnicodeServicePrepare, NormalisesTheCasesOfTheTable)
{
    // The non-joiner keeps two letters of one word from connecting, so it must survive although
    // other zero width characters are removed.
    const QString persianWord = QStringLiteral("می") + QChar(0x200C) + QStringLiteral("خواهم");
    // Many rows pin what must stay, beside a neighbour that changes: U+2014 becomes a hyphen but
    // U+2015 does not, and U+FDF2 stays whole although full compatibility normalisation would
    // expand it. "Øresund" stays because "r" cannot follow the byte D8 in UTF-8. The last row also
    // fixes an order: the misread no-break space is the pair C2 A0, so repair must come before
    // blanks are cleaned, or A0 would turn into a plain blank and leave the "Â" behind.
    const PrepareCase cases[] = {
        {"empty", QString(), QString()},
        {"blanks and line ends only", QStringLiteral("  \r\n \t \n  "), QString()},
        {"line ends", QStringLiteral("A\r\nB\rC"), QStringLiteral("A\nB\nC")},
        {"blanks collapse per line", QStringLiteral("  a \tb  \n\n  c "), QStringLiteral("a b\n\nc")},
        {"no-break spaces", QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("b") + QChar(0x202F) + QStringLiteral("c"),
         QStringLiteral("a b c")},
        {"ideographic space stays", QStringLiteral("a") + QChar(0x3000) + QStringLiteral("b"),
         QStringLiteral("a") + QChar(0x3000) + QStringLiteral("b")},
        {"ideographic space at the end goes", QStringLiteral("a") + QChar(0x3000), QStringLiteral("a")},
        {"clean text stays", QStringLiteral("INV-000123 Dara Ahmed, 1,250 IQD"),
         QStringLiteral("INV-000123 Dara Ahmed, 1,250 IQD")},
        {"one blank at an end goes", QStringLiteral(" a b "), QStringLiteral("a b")},
        {"two blanks inside become one", QStringLiteral("a  b"), QStringLiteral("a b")},
        {"arabic-indic digits", u({0x0661, 0x0662, 0x0663}), QStringLiteral("123")},
        {"persian digits", u({0x06F1, 0x06F2, 0x06F3}), QStringLiteral("123")},
        {"en dash", QStringLiteral("10") + QChar(0x2013) + QStringLiteral("20"), QStringLiteral("10-20")},
        {"dash set", u({0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2212}), QStringLiteral("------")},
        {"horizontal bar stays", u({0x2015}), u({0x2015})},
        {"lam-alef ligature", u({0xFEFB}), u({0x0644, 0x0627})},
        {"lam-alef with madda", u({0xFEF5}), u({0x0644, 0x0622})},
        {"keheh forms", u({0xFB8E, 0xFB8F, 0xFB90, 0xFB91}), u({0x06A9, 0x06A9, 0x06A9, 0x06A9})},
        {"farsi yeh forms", u({0xFBFC, 0xFBFF}), u({0x06CC, 0x06CC})},
        {"alef maksura forms", u({0xFBE8, 0xFEEF, 0xFEF0}), u({0x0649, 0x0649, 0x0649})},
        {"hamza", u({0xFE80}), u({0x0621})},
        {"ligature outside the table", u({0xFDF2}), u({0xFDF2})},
        {"yeh-hamza ligature outside the table", u({0xFBEA}), u({0xFBEA})},
        {"tatweel form outside the table", u({0xFE70}), u({0xFE70})},
        {"bidi overrides and isolates", u({0x202E, 'a', 0x202A, 'b', 0x2066, 'c', 0x2069}), QStringLiteral("abc")},
        {"zero width space and word joiner", u({'a', 0x200B, 'b', 0x2060, 'c'}), QStringLiteral("abc")},
        {"leading byte-order mark", u({0xFEFF, 'a'}), QStringLiteral("a")},
        {"C0 controls and DEL", u({'a', 0x0001, 0x0008, 0x000B, 0x000C, 0x001F, 0x007F, 'b'}), QStringLiteral("ab")},
        {"marks that shape stay", u({'a', 0x200D, 0x200E, 0x200F, 0x061C, 'b'}), u({'a', 0x200D, 0x200E, 0x200F, 0x061C, 'b'})},
        {"zero width non-joiner in a Persian word", persianWord, persianWord},
        {"above the basic plane", u({'a', 0x1F600, 'b'}), u({'a', 0x1F600, 'b'})},
        {"Kurdish letters pass", QStringLiteral("ڕێگەی ڵ ۆ ێ ە ڤ گ"), QStringLiteral("ڕێگەی ڵ ۆ ێ ە ڤ گ")},
        {"mojibake of an Arabic word", misread(QStringLiteral("سلام")), QStringLiteral("سلام")},
        {"mojibake of a Kurdish phrase", misread(QStringLiteral("کڕیاری نەقدی")), QStringLiteral("کڕیاری نەقدی")},
        {"double mojibake", misread(misread(QStringLiteral("فرۆشتن"))), QStringLiteral("فرۆشتن")},
        {"Latin word starting with Ø", QStringLiteral("Øresund"), QStringLiteral("Øresund")},
        {"euro sign after â stays", QStringLiteral("â€ price"), QStringLiteral("â€ price")},
        {"byte-order mark read as Latin-1", misread(u({0xFEFF})) + QStringLiteral("abc"), QStringLiteral("abc")},
        {"no-break space read as Latin-1", misread(QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("b")),
         QStringLiteral("a b")},
    };
    for (const PrepareCase &c : cases)
        EXPECT_EQ(PdfUnicodeService::prepare(c.input), c.expected) << c.name;
}

TEST(PdfUnicodeServicePrepare, RepairsAtMostTwoLayers)
{
    const QString word = QStringLiteral("کوردی");
    EXPECT_EQ(PdfUnicodeService::_repairMojibake(misread(word)), word);
    EXPECT_EQ(PdfUnicodeService::_repairMojibake(misread(misread(word))), word);
    // The third layer is left in place: the result is still misread once, not the original word.
    EXPECT_EQ(PdfUnicodeService::_repairMojibake(misread(misread(misread(word)))), misread(word));
}

TEST(PdfUnicodeServiceDirection, FindsArabicScript)
{
    EXPECT_FALSE(PdfUnicodeService::isRtl(QString()));
    EXPECT_FALSE(PdfUnicodeService::isRtl(QStringLiteral("   ")));
    // One Arabic-script letter is enough, even when the text begins in Latin.
    EXPECT_TRUE(PdfUnicodeService::isRtl(QStringLiteral("Invoice کڕیار")));
    EXPECT_FALSE(PdfUnicodeService::isRtl(QStringLiteral("Invoice 2026")));
    // A right-to-left mark alone is no letter and does not turn the text.
    EXPECT_FALSE(PdfUnicodeService::isRtl(QString(QChar(0x200F))));
    EXPECT_EQ(PdfUnicodeService::directionFor(QStringLiteral("سلام")), Qt::RightToLeft);
    EXPECT_EQ(PdfUnicodeService::directionFor(QStringLiteral("Hello")), Qt::LeftToRight);
}

// A prepared text's direction without preparing it again is the direction of preparing it again,
// also for a text still misread after the two repairs.
TEST(PdfUnicodeServiceDirection, PreparedTextsKeepTheirDirection)
{
    // Carries Arabic-Indic digits as well as letters, so preparation changes it even when it was
    // never misread.
    const QString kurdish = QStringLiteral("فرۆشتن ١٢");
    const QString inputs[] = {
        QString(),
        QStringLiteral("Invoice 2026"),
        kurdish,
        QStringLiteral("12 تۆمار"),
        u({0x0661, 0x0662}),
        u({0xFEFB, ' ', 'x'}),
        misread(kurdish),
        misread(misread(kurdish)),
        misread(misread(misread(kurdish))),
        QStringLiteral("Øresund"),
        QStringLiteral("a\nب"),
    };
    for (const QString &input : inputs) {
        // Kurdish also exchanges letters and English does not, so the two codes cover both ways
        // through the preparation.
        for (const char *code : {"ku", "en"}) {
            const QString prepared = PdfUnicodeService::prepareLocalized(input, QString::fromLatin1(code));
            EXPECT_EQ(PdfUnicodeService::isRtlPrepared(prepared), PdfUnicodeService::isRtl(prepared))
                << input.toStdString() << " " << code;
        }
    }
}

TEST(PdfUnicodeServiceLocalized, UsesKurdishLettersForKurdishCodesOnly)
{
    // Arabic kaf, yeh and alef maksura. The last two both become U+06CC, so the exchange cannot be
    // undone afterwards.
    const QString arabicLetters = u({0x0643, 0x064A, 0x0649});
    const QString kurdishLetters = u({0x06A9, 0x06CC, 0x06CC});
    // Case, surrounding blanks and a region after either separator make no difference, and "ckb"
    // counts as Kurdish.
    for (const char *code : {"ku", "KU", "ckb", "ckb-IQ", "ku_IQ", " ku "})
        EXPECT_EQ(PdfUnicodeService::prepareLocalized(arabicLetters, QString::fromLatin1(code)), kurdishLetters) << code;
    // Other languages in Arabic script keep their letters, and so does text with an empty code.
    for (const char *code : {"ar", "ar-IQ", "fa", "en", ""})
        EXPECT_EQ(PdfUnicodeService::prepareLocalized(arabicLetters, QString::fromLatin1(code)), arabicLetters) << code;
}

TEST(PdfUnicodeServiceLocalized, NormalisesLanguageCodes)
{
    // The part before the first hyphen or underscore decides, and "ckb" is folded into "ku" so
    // that later comparisons need one code only.
    EXPECT_EQ(PdfUnicodeService::_normalizeLanguageCode(QStringLiteral("ckb_IQ")), QStringLiteral("ku"));
    EXPECT_EQ(PdfUnicodeService::_normalizeLanguageCode(QStringLiteral("AR-iq")), QStringLiteral("ar"));
    EXPECT_EQ(PdfUnicodeService::_normalizeLanguageCode(QString()), QString());
    // A code without a special rule passes through instead of being replaced by a default.
    EXPECT_EQ(PdfUnicodeService::_normalizeLanguageCode(QStringLiteral("de")), QStringLiteral("de"));
    EXPECT_EQ(PdfUnicodeService::_normalizeLanguageCode(QStringLiteral(" fa_IR-x ")), QStringLiteral("fa"));
    // Nothing stands before the separator, so the result is empty; the "ku" after it is not picked
    // up.
    EXPECT_EQ(PdfUnicodeService::_normalizeLanguageCode(QStringLiteral("-ku")), QString());
}
