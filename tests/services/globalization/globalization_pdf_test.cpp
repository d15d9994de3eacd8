/*
 * Builds the readiness report as a PDF from the seeded rows of a fresh database and checks the
 * text read back from it. The fixture gathers one ReadinessInput through GlobalizationService;
 * each test passes it, as it is or altered, to buildReadinessReport and wraps the result in a
 * PdfProbe. English, Kurdish and Turkish output are covered, as are the fallbacks for absent rows
 * and a broken audit chain.
 */
#include "core/i18n/zelto_language_pack.h"
#include "services/database/database_service.h"
#include "services/globalization/globalization_service.h"
#include "services/pdf/globalization_pdf_service.h"

#include "../pdf/pdf_probe.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

namespace {

class ReadinessReportTest : public ::testing::Test
{
protected:
    // The registry is static, so packs registered by an earlier test in the same process would
    // otherwise carry over into this one.
    void SetUp() override { ZeltoLanguagePackRegistry::clear(); }

    // The report over the seeded rows of a fresh database, as the centre passes them.
    GlobalizationPdfService::ReadinessInput seeded(const QString &language)
    {
        GlobalizationService service(folder.database());
        GlobalizationPdfService::ReadinessInput input;
        input.profile = service.activeProfile();
        // Keeps the country row that matches the active profile. Without a match input.country
        // stays an empty map, the state the fallback test sets by hand.
        for (const QVariantMap &row : service.countries()) {
            if (row.value(QStringLiteral("country_code")).toString() == input.profile.countryCode)
                input.country = row;
        }
        input.currencies = service.currencies();
        input.languagePacks = service.languagePacks();
        input.adapters = service.adapters();
        input.documentProfiles = service.documentProfiles();
        input.auditChainValid = service.verifyAuditChain();
        input.language = language;
        input.businessName = QStringLiteral("Nova Trading");
        return input;
    }

    TempDataFolder folder;
};

TEST_F(ReadinessReportTest, EnglishReportShowsTheProfileCurrenciesAndLanguages)
{
    const GlobalizationPdfService::ReadinessInput input = seeded(QStringLiteral("en"));
    const PdfProbe pdf(GlobalizationPdfService::buildReadinessReport(input), QStringLiteral("global_readiness_en"));
    pdf.pngs();
    const QString text = pdf.text();
    // The list is decoded with fromUtf8 because the bullet in one of the strings is not ASCII.
    for (const char *expected : {"Nova Trading", "GLOBAL READINESS REPORT", "AUDIT VERIFIED", "Iraq", "IQD", "USD",
                                 "Iraqi dinar", "US dollar", "COMPLIANCE & E-INVOICE", "IQ-EXPORT", "export_only",
                                 "KU (rtl)", "EN (ltr)", "TR (ltr)", "Nova Trading • ZELTO Global v",
                                 "This report verifies technical readiness"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    // The globalization layer names its own version, not the program's.
    EXPECT_TRUE(text.contains(QStringLiteral("ZELTO Global v4.3.0"))) << text.toStdString();
    // Any spacing around the slash is accepted, and the word boundaries keep 11 / 1 or 1 / 10 from
    // matching.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b1\\s*/\\s*1\\b")))) << "page 1 of 1";
    // Only the allowed currencies get a row; IQ has eight active document profiles.
    EXPECT_FALSE(text.contains(QStringLiteral("Euro")));
    // [\s\S]* also crosses line breaks, which a plain dot would not, so the number may stand on a
    // later line than its label; \b8\b rejects 18 or 80.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Document profiles[\\s\\S]*\\b8\\b"))));
    EXPECT_TRUE(pdf.info().contains(QStringLiteral("ZELTO Global Readiness Report")));
    EXPECT_EQ(GlobalizationPdfService::documentNumber(input.profile), QStringLiteral("GLOBAL-IQ"));
}

TEST_F(ReadinessReportTest, FallbacksWhenRowsAreMissingOrTheChainIsBroken)
{
    GlobalizationPdfService::ReadinessInput input = seeded(QStringLiteral("en"));
    input.country = {};
    input.adapters = {};
    input.auditChainValid = false;
    // BRL is allowed by the profile here but is not an active currency in the registry, so it must
    // not get a row.
    input.profile.allowedCurrencies << QStringLiteral("BRL");
    // A profile of another country and an inactive profile are not counted.
    input.documentProfiles = {
        {{QStringLiteral("country_code"), QStringLiteral("IQ")}, {QStringLiteral("is_active"), 1}},
        {{QStringLiteral("country_code"), QStringLiteral("IQ")}, {QStringLiteral("is_active"), 0}},
        {{QStringLiteral("country_code"), QStringLiteral("TR")}, {QStringLiteral("is_active"), 1}},
    };
    const PdfProbe pdf(GlobalizationPdfService::buildReadinessReport(input), QStringLiteral("global_readiness_review"));
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains(QStringLiteral("AUDIT REVIEW")));
    EXPECT_FALSE(text.contains(QStringLiteral("AUDIT VERIFIED")));
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\bIraq\\b"))));
    // The adapter list is empty, so this text cannot come from an adapter row.
    EXPECT_TRUE(text.contains(QStringLiteral("export_only")));
    EXPECT_FALSE(text.contains(QStringLiteral("BRL")));
    // Of the three profiles above only the first is both for IQ and active, hence 1.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Document profiles[\\s\\S]*\\b1\\b"))));
}

TEST_F(ReadinessReportTest, KurdishReportIsRightToLeftWithCodesKeptLatin)
{
    const PdfProbe pdf(GlobalizationPdfService::buildReadinessReport(seeded(QStringLiteral("ku"))),
                       QStringLiteral("global_readiness_ku"));
    pdf.pngs();
    // NFKC folds compatibility characters, such as Arabic presentation forms and ligatures, to
    // their plain letters, so the comparison does not depend on which form the PDF yields.
    const QString text = pdf.rawText().normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("IQ-EXPORT")));
    EXPECT_TRUE(text.contains(QStringLiteral("AUDIT VERIFIED")));
    EXPECT_TRUE(text.contains(QStringLiteral("ISO 4217")));
    // The English title and label must be absent, otherwise a Kurdish label has fallen back to
    // English.
    EXPECT_FALSE(text.contains(QStringLiteral("GLOBAL READINESS REPORT")));
    EXPECT_FALSE(text.contains(QStringLiteral("Base currency")));
}

TEST_F(ReadinessReportTest, TurkishReportHasTurkishLabels)
{
    const PdfProbe pdf(GlobalizationPdfService::buildReadinessReport(seeded(QStringLiteral("tr"))),
                       QStringLiteral("global_readiness_tr"));
    const QString text = pdf.text();
    for (const char *expected : {"KÜRESEL HAZIRLIK RAPORU", "Ülke", "Ana para birimi", "Raporlama para birimi",
                                 "Mali yıl başlangıç ayı", "ETKİN PARA BİRİMLERİ", "Para birimi", "Ondalık basamak",
                                 "DİL VE BELGE HAZIRLIĞI", "UYUM VE E-FATURA", "Bağdaştırıcı", "Sertifikasyon",
                                 "Bu rapor yasal sertifikasyonu değil"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    // Codes and data stay as they are; no label falls back to English or to a word of another sense.
    EXPECT_TRUE(text.contains(QStringLiteral("IQ-EXPORT")));
    EXPECT_TRUE(text.contains(QStringLiteral("ISO 4217")));
    for (const char *absent : {"GLOBAL READINESS REPORT", "Base currency", "Certification", "Onayla"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    // U+0600 to U+06FF is the Arabic block. The canonical translation keys are Kurdish text in
    // that script, so a match would mean that a label was left untranslated.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]"))));
}

} // namespace
