#include "core/text_safety.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The characters a name can pick up from a keyboard, a paste or a barcode scanner that XML 1.0
// cannot carry.
const struct {
    const char *name;
    QString text;
} unsafeCharacters[] = {
    {"NUL", QString(QChar(0x00))},
    {"start of heading", QString(QChar(0x01))},
    {"backspace", QString(QChar(0x08))},
    {"vertical tab", QString(QChar(0x0B))},
    {"form feed", QString(QChar(0x0C))},
    {"escape", QString(QChar(0x1B))},
    {"GS1 group separator", QString(QChar(0x1D))},
    {"U+FFFE", QString(QChar(0xFFFE))},
    {"U+FFFF", QString(QChar(0xFFFF))},
    {"lone high surrogate", QString(QChar(0xD800))},
    {"lone low surrogate", QString(QChar(0xDC00))},
};

TEST(TextSafety, CharactersXmlCannotCarryAreLeftOut)
{
    for (const auto &c : unsafeCharacters) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::xmlCharactersOnly(QStringLiteral("Ka") + c.text + QStringLiteral("wa")), QStringLiteral("Kawa"));
        EXPECT_EQ(core::enteredText(QStringLiteral("Ka") + c.text + QStringLiteral("wa")), QStringLiteral("Kawa"));
    }
    // What XML and a name may hold stays: Kurdish letters, an emoji (a surrogate pair), C1 text.
    const QString kept = QStringLiteral("دارا 🙂 ئەحمەد & <Co>");
    EXPECT_EQ(core::xmlCharactersOnly(kept), kept);
    EXPECT_EQ(core::enteredText(kept), kept);
    // A pasted line break or tab is a blank in a name, and stays in a multi-line field.
    EXPECT_EQ(core::enteredText(QStringLiteral("Dara\tOmar\r\nHawler")), QStringLiteral("Dara Omar  Hawler"));
    EXPECT_EQ(core::xmlCharactersOnly(QStringLiteral("Street 1\nHawler")), QStringLiteral("Street 1\nHawler"));
    EXPECT_EQ(core::enteredText(QStringLiteral("del\x7f")), QStringLiteral("del"));
}

TEST(TextSafety, WellFormedXmlIsOneRootOfAllowedCharacters)
{
    const struct {
        const char *name;
        QString xml;
        bool wellFormed;
    } cases[] = {
        {"plain", QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><b>x &amp; y</b></a>"), true},
        {"control character", QStringLiteral("<a>") + QChar(0x1D) + QStringLiteral("</a>"), false},
        {"non-character", QStringLiteral("<a>") + QChar(0xFFFF) + QStringLiteral("</a>"), false},
        {"unclosed", QStringLiteral("<a><b></a>"), false},
        {"two roots", QStringLiteral("<a/><b/>"), false},
        {"bare ampersand", QStringLiteral("<a>x & y</a>"), false},
        {"empty", QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::isWellFormedXml(c.xml), c.wellFormed) << c.name;
}

TEST(FileNames, OnlyLettersDigitsUnderscoreAndHyphenWithinTheLimit)
{
    const struct {
        const char *stem;
        const char *extension;
        const char *name;
    } cases[] = {
        {"ZELTOVizivoro_Invoice_INV/1 A", "pdf", "ZELTOVizivoro_Invoice_INV_1_A.pdf"},
        {"../../etc/passwd", "json", "______etc_passwd.json"},
        {"a\\b:c*d?e\"f<g>h|i", "xml", "a_b_c_d_e_f_g_h_i.xml"},
        {"name\x01\x1f", "pdf", "name__.pdf"},
        {"ZELTO_Cash_Receipt_CR-ههولێر", "pdf", "ZELTO_Cash_Receipt_CR-ههولێر.pdf"},
        {"CON", "pdf", "_CON.pdf"},
        {"nul", "pdf", "_nul.pdf"},
        {"", "pdf", "document.pdf"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(core::safeFileName(QString::fromUtf8(c.stem), QString::fromLatin1(c.extension)),
                  QString::fromUtf8(c.name))
            << c.stem;
    }

    // Long numbers: cut to 255 bytes with a hash of the whole, so two of them never meet.
    static const QRegularExpression allowed(QStringLiteral("^[\\p{L}\\p{N}_-]+-[0-9a-f]{12}\\.pdf$"));
    const QString longNumber = QStringLiteral("INV-") + QString(400, QLatin1Char('7'));
    const QString first = core::safeFileName(longNumber + QLatin1Char('1'), QStringLiteral("pdf"));
    const QString second = core::safeFileName(longNumber + QLatin1Char('2'), QStringLiteral("pdf"));
    for (const QString &name : {first, second}) {
        EXPECT_LE(name.toUtf8().size(), core::maxFileNameBytes);
        EXPECT_GE(name.toUtf8().size(), core::maxFileNameBytes - 1);
        EXPECT_TRUE(allowed.match(name).hasMatch()) << name.toStdString();
    }
    EXPECT_NE(first, second);
    // Two-byte letters are counted as bytes and never cut in half.
    const QString kurdish = core::safeFileName(QString(300, QChar(0x06CE)), QStringLiteral("pdf"));
    EXPECT_LE(kurdish.toUtf8().size(), core::maxFileNameBytes);
    EXPECT_TRUE(allowed.match(kurdish).hasMatch());
    EXPECT_FALSE(kurdish.toUtf8().contains(QByteArray("\xef\xbf\xbd")));
    // A name just at the limit is kept whole.
    const QString fits(251, QLatin1Char('a'));
    EXPECT_EQ(core::safeFileName(fits, QStringLiteral("pdf")), fits + QStringLiteral(".pdf"));
}

} // namespace
