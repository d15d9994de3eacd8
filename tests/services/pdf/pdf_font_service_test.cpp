/*
 * Checks how a language code leads to a set of PDF faces, and how a missing or malformed font file
 * is reported. Codes are reduced to a short form such as ku or fa, and load() fills the base,
 * bold, Latin and fallback slots from it. The failure tests swap asset contents through PdfAssets
 * overrides, which last beyond the call that sets them, so the fixture clears them after each
 * test.
 */
#include "core/errors.h"
#include "services/pdf/pdf_assets.h"
#include "services/pdf/pdf_font_service.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

class PdfFontServiceTest : public ::testing::Test
{
protected:
    // gtest runs this even when a failed ASSERT ends the test early, so a replaced or removed font
    // cannot leak into the next test.
    void TearDown() override { PdfAssets::clearOverrides(); }
};

// Callers must name Error, as it cannot be deduced. An exception of another type passes through
// and fails the test; a call that throws nothing gives the marker text, which no expected message
// equals.
template <typename Error>
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST_F(PdfFontServiceTest, NormalisesLanguageCodes)
{
    // Letter case and region do not matter: ckb-IQ gives ku just as ckb does. Unknown and empty
    // codes end as ku too.
    const std::pair<const char *, const char *> cases[] = {
        {"KU", "ku"}, {"ckb", "ku"}, {"ckb-IQ", "ku"}, {"de", "ku"}, {"", "ku"}, {"prs", "fa"},
        {"fa-IR", "fa"}, {"en-US", "en"}, {"ar", "ar"}, {"TR", "tr"},
    };
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(PdfFontService::normalizeLanguageCode(QString::fromLatin1(code)), QString::fromLatin1(expected)) << code;
}

TEST_F(PdfFontServiceTest, LoadsTheFacesOfEachLanguage)
{
    const PdfFontSet kurdish = PdfFontService::load(QStringLiteral("ckb-IQ"));
    EXPECT_EQ(kurdish.languageCode, QStringLiteral("ku"));
    EXPECT_EQ(kurdish.base.assetPath, PdfFontService::naskhRegular);
    EXPECT_EQ(kurdish.bold.assetPath, PdfFontService::naskhBold);
    EXPECT_TRUE(kurdish.bold.bold);
    EXPECT_EQ(kurdish.latin.assetPath, PdfFontService::latinRegular);
    EXPECT_EQ(kurdish.latinBold.assetPath, PdfFontService::latinBold);
    ASSERT_EQ(kurdish.fallback.size(), 3);
    EXPECT_EQ(kurdish.fallback[0].assetPath, PdfFontService::persian);
    EXPECT_TRUE(kurdish.isRtl());
    EXPECT_EQ(kurdish.base.family, QStringLiteral("Noto Naskh Arabic"));
    EXPECT_EQ(kurdish.latin.family, QStringLiteral("Noto Sans"));

    const PdfFontSet persian = PdfFontService::load(QStringLiteral("prs"));
    // One Persian face serves as regular and bold, and the fallbacks must not repeat it.
    EXPECT_EQ(persian.base, persian.bold);
    EXPECT_EQ(persian.base.assetPath, PdfFontService::persian);
    for (const PdfFont &face : persian.fallback)
        EXPECT_NE(face.assetPath, PdfFontService::persian);

    const PdfFontSet english = PdfFontService::load(QStringLiteral("en-GB"));
    EXPECT_EQ(english.base, english.latin);
    EXPECT_FALSE(english.isRtl());
    EXPECT_FALSE(PdfFontService::load(QStringLiteral("tr")).isRtl());
    EXPECT_TRUE(PdfFontService::load(QStringLiteral("ar")).isRtl());
    EXPECT_TRUE(persian.isRtl());

    EXPECT_EQ(PdfFontService::loadList(QStringLiteral("en")).size(), 5);
    EXPECT_EQ(PdfFontService::loadList(QStringLiteral("tr")).size(), 5);
    // Kurdish fills seven slots (four named faces, three fallbacks) but lists six entries, so the
    // list is not one entry per slot.
    EXPECT_EQ(PdfFontService::loadList(QStringLiteral("ku")).size(), 6);
    EXPECT_EQ(PdfFontService::loadList(QStringLiteral("ar")).size(), 6);
}

TEST_F(PdfFontServiceTest, ChecksTheFontAssets)
{
    const QString path = PdfFontService::latinBold;
    // Eleven bytes is one short of the twelve accepted below. The length error is reported
    // although the tag is wrong too.
    PdfAssets::overrideForTesting(path, QByteArray(11, 'x'));
    EXPECT_EQ(messageOf<FormatError>([&] { PdfFontService::_loadAndValidate(path); }),
              QStringLiteral("Invalid or empty PDF font asset: ") + path);

    PdfAssets::overrideForTesting(path, QByteArray("OTTO") + QByteArray(8, '\0'));
    EXPECT_EQ(PdfFontService::_loadAndValidate(path).size(), 12);

    PdfAssets::overrideForTesting(path, QByteArray("wOFF") + QByteArray(60, '\0'));
    EXPECT_EQ(messageOf<FormatError>([&] { PdfFontService::_loadAndValidate(path); }),
              QStringLiteral("Unsupported PDF font format: ") + path);

    // The explicit length 4 is needed: the first tag starts with a zero byte, so read as a C
    // string it would be empty.
    for (const QByteArray &tag : {QByteArray("\x00\x01\x00\x00", 4), QByteArray("true"), QByteArray("typ1")}) {
        PdfAssets::overrideForTesting(path, tag + QByteArray(8, '\0'));
        EXPECT_NO_THROW(PdfFontService::_loadAndValidate(path));
    }
}

TEST_F(PdfFontServiceTest, AMissingAssetFailsTheWholeSet)
{
    // nullopt makes the asset missing. Kurdish has this face only among its fallbacks, yet the
    // load must still throw.
    PdfAssets::overrideForTesting(PdfFontService::persian, std::nullopt);
    const QString message = messageOf<FileSystemError>([] { PdfFontService::load(QStringLiteral("ku")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Required PDF font asset could not be loaded: ")
                                   + PdfFontService::persian + QLatin1Char('\n')))
        << message.toStdString();
}

TEST_F(PdfFontServiceTest, LanguagesHaveTheirCodesAndNames)
{
    EXPECT_EQ(invoice_language::code(InvoiceLanguage::persian), QStringLiteral("fa"));
    // Spaces around the code and its case are ignored.
    EXPECT_EQ(invoice_language::fromCode(QStringLiteral(" TR ")), InvoiceLanguage::turkish);
    EXPECT_EQ(invoice_language::fromCode(QStringLiteral("de")), InvoiceLanguage::kurdish);
    EXPECT_EQ(invoice_language::nativeName(InvoiceLanguage::turkish), QStringLiteral("Türkçe"));
    EXPECT_EQ(invoice_language::shortLabel(InvoiceLanguage::arabic), QStringLiteral("AR"));
}
