/*
 * Renders tax documents and tax returns with TaxCompliancePdfService, then reads the finished PDF
 * back and checks what a reader of the page would find. The fixture functions build a fresh
 * snapshot map per call, so a test can blank or remove fields of its own copy to reach the draft
 * and fallback cases. The bytes go into a PdfProbe, which gives back text, page count, document
 * information and page images. Labels in several languages are compared through showsLabel,
 * because extracted Arabic-script text does not hold the same characters as the label.
 */
#include "services/pdf/pdf_probe.h"

#include "services/tax/tax_compliance_pdf_service.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The amounts agree with each other and with the line and breakdown fixtures: 1000 taxable plus
// 150 tax gives 1150. The party's tax number is two blanks on purpose, so the blank case runs
// without a special fixture, and the hash has the 64 characters of a SHA-256 in hex.
QVariantMap finalizedDocument()
{
    return {{"source_no", "INV-2026-000042"},
            {"issue_date", "2026-03-14"},
            {"status", "finalized"},
            {"party_name", "Rawa Trading"},
            {"party_tax_no", "  "},
            {"currency", "USD"},
            {"taxable_amount", 1000.0},
            {"tax_amount", 150.0},
            {"total_amount", 1150.0},
            {"document_hash", QString(64, QLatin1Char('a'))}};
}

// One line that carries the whole document: 15 percent of 1000 is 150, and the line total equals
// the document total. Change it together with finalizedDocument, or the page shows figures that do
// not add up.
QList<QVariantMap> documentLines()
{
    return {{{"line_no", 1}, {"item_name", "Cable"}, {"quantity", 3}, {"taxable_amount", 1000.0},
             {"tax_code", "STANDARD"}, {"rate_percent", 15}, {"tax_amount", 150.0}, {"line_total", 1150.0}}};
}

QList<QVariantMap> documentBreakdowns()
{
    return {{{"tax_code", "STANDARD"}, {"rate_percent", 15}, {"taxable_amount", 1000.0}, {"tax_amount", 150.0},
             {"recoverable_tax", 0.0}}};
}

// The Arabic-script letters of a text as the PDF gives them back: presentation forms folded, the
// Kurdish ae read as heh, and the letters whose glyphs carry no text mapping (ڵ, ێ) left out.
QString arabicLetters(const QString &text)
{
    QString letters;
    // Compatibility normalization turns positional glyph forms into their base letters and splits
    // a lam-alef ligature into its two letters.
    for (const QChar ch : text.normalized(QString::NormalizationForm_KC)) {
        const char16_t u = ch.unicode();
        // The range drops blanks, Latin text and ASCII digits too, so a match can run across word
        // gaps and line breaks. Page text and label must both pass through here, or the dropped
        // letters would make them differ.
        if (u < 0x0621 || u > 0x06FF || u == 0x06B5 || u == 0x06CE)
            continue;
        letters += u == 0x06D5 ? QChar(0x0647) : ch;
    }
    return letters;
}

// A label without Arabic script must appear exactly as written. Any other is reduced to its
// letters on both sides, so it needs at least one letter that arabicLetters keeps: an empty string
// is contained in every text.
bool showsLabel(const QString &pdfText, const QString &label)
{
    static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    if (!label.contains(arabic))
        return pdfText.contains(label);
    return arabicLetters(pdfText).contains(arabicLetters(label));
}

QString decodedQr(const PdfProbe &probe)
{
    // Reads the code as a scanner would, from a rendered page image and not from the PDF's
    // structure. With --raw zbarimg prints the payload without its type prefix, -q silences the
    // statistics, and trimming removes the final newline. The result is empty when no code is
    // found, which the draft test relies on.
    const QString png = probe.pngs(200);
    return PdfProbe::run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png}).trimmed();
}

TEST(TaxDocumentPdf, PrintsSnapshotFieldsTablesTotalsAndHashInKurdishArabicAndEnglish)
{
    // The stored status reads in the document's language as the tax centre reads it; English
    // keeps the stored word.
    const struct {
        const char *language;
        QStringList labels;
    } cases[] = {
        {"en", {"Tax & e-Invoice Document", "Document lines", "Tax breakdown", "Grand total", "Document SHA-256",
                "Legal mode: accounting export and review only", "finalized"}},
        {"ku", {"بەڵگەی باج و وەسڵی ئەلیکترۆنی", "هێڵەکانی بەڵگە", "پوختەی باج", "کۆی گشتی", "کۆی باج", "کۆتاییپێهاتوو"}},
        {"ar", {"مستند الضريبة والفاتورة الإلكترونية", "بنود المستند", "الإجمالي العام", "نهائي"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The contact details go in as address, then phone, but the page is expected to print the
        // phone first: "0750 000 0000 • Erbil".
        const QByteArray bytes = TaxCompliancePdfService::buildTaxDocument(
            finalizedDocument(), documentLines(), documentBreakdowns(), QStringLiteral("ZQR-payload-123"),
            QString::fromLatin1(c.language), QStringLiteral("Nova Market"), QStringLiteral("Erbil"),
            QStringLiteral("0750 000 0000"));
        const PdfProbe probe(bytes, QStringLiteral("tax_document_") + QLatin1String(c.language));
        const QString text = probe.text();
        for (const QString &label : c.labels)
            EXPECT_TRUE(showsLabel(text, label)) << label.toStdString();
        // These values must read the same in all three languages, so they are searched verbatim. A
        // rate stored as the whole number 15 prints as 15.00%, and 1150.0 as "1,150.00 USD". The
        // bullet is more than one byte in the source, hence fromUtf8.
        for (const char *value : {"Nova Market", "INV-2026-000042", "2026-03-14", "Rawa Trading",
                                  "STANDARD / 15.00%", "1,150.00 USD", "1,000.00 USD", "150.00 USD", "ZELTO VERIFY",
                                  "0750 000 0000 • Erbil", "ZELTO ZUZOZUVA • PHASE 5 COMPLIANCE"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(value))) << value;
        // Finding the translated status is not enough: the stored word must also be gone from a
        // Kurdish or Arabic page.
        if (QLatin1String(c.language) != QLatin1String("en"))
            EXPECT_FALSE(text.contains(QStringLiteral("finalized"))) << text.toStdString();
        // The hash has to come back as one unbroken run of 64 letters, so a layout that wraps it
        // would fail here.
        EXPECT_TRUE(text.contains(QString(64, QLatin1Char('a'))));
        // Page 1 of 1. Blanks around the slash are optional because extraction may add or drop
        // them, and the word boundaries keep "11/1" from matching.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b1\\s*/\\s*1\\b")).match(text).hasMatch());
        EXPECT_FALSE(text.contains(QStringLiteral("NOT FINALIZED")));
        EXPECT_EQ(decodedQr(probe), QStringLiteral("ZQR-payload-123"));
    }
}

TEST(TaxDocumentPdf, DraftWithoutQrTaxNumberOrContactShowsItsMarks)
{
    // Starts from the finalized snapshot and changes just the fields under test, so the party,
    // lines and amounts stay comparable with the test above.
    QVariantMap draft = finalizedDocument();
    draft[QStringLiteral("status")] = QStringLiteral("draft");
    draft[QStringLiteral("document_hash")] = QString();
    // Without a currency the amounts are expected in IQD: 1150.0 then prints as "1,150.00 IQD".
    draft.remove(QStringLiteral("currency"));
    // A payload of blanks counts as no payload: neither the verification caption nor a readable
    // code may appear. The two empty values at the end are the address and the phone.
    const QByteArray bytes = TaxCompliancePdfService::buildTaxDocument(draft, documentLines(), documentBreakdowns(),
                                                                       QStringLiteral("  "), QStringLiteral("en"),
                                                                       QStringLiteral("Nova"), {}, {});
    const PdfProbe probe(bytes, QStringLiteral("tax_document_draft_en"));
    const QString text = probe.text();
    EXPECT_TRUE(text.contains(QStringLiteral("DRAFT - NOT FINALIZED")));
    EXPECT_TRUE(text.contains(QStringLiteral("1,150.00 IQD")));
    EXPECT_FALSE(text.contains(QStringLiteral("ZELTO VERIFY")));
    EXPECT_TRUE(decodedQr(probe).isEmpty());
    // The blank tax number prints the dash mark beside its label.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Rawa Trading\\s+-\\s*\\n")).match(text).hasMatch()) << text.toStdString();
}

// The totals fit together: 150 output tax less 60 recoverable input tax less 15 credit adjustments
// plus 0 debit adjustments leaves 75 due.
QVariantMap calculatedReturn()
{
    return {{"return_no", "TAXR-2026-000003"}, {"period_start", "2026-03-01"}, {"period_end", "2026-03-31"},
            {"status", "calculated"}, {"integration_mode", "export_only"}, {"currency", "IQD"},
            {"output_tax", 150.0}, {"recoverable_input_tax", 60.0}, {"credit_adjustments", 15.0},
            {"debit_adjustments", 0.0}, {"net_tax_due", 75.0}, {"payload_sha256", QString(64, QLatin1Char('b'))}};
}

// Both sides use the 15 percent rate: 1000 of sales gives 150, and 400 of purchases gives 60. The
// credit adjustment goes in as a positive number and is expected on the page as a deduction, so 15
// reads "-15.00 IQD".
QVariantMap returnLine(const QString &code, double creditAdjustments)
{
    return {{"tax_code", code}, {"rate_percent", 15}, {"taxable_sales", 1000.0}, {"output_tax", 150.0},
            {"taxable_purchases", 400.0}, {"recoverable_input_tax", 60.0}, {"credit_adjustments", creditAdjustments},
            {"debit_adjustments", 0.0}};
}

TEST(TaxPdf, AmountsHaveTwoDecimalsGroupedThousandsAndASignWhenNegative)
{
    // The sign follows the value before rounding: -0.001 is below zero and gives "-0.00", while
    // -0.0 equals zero and gives "0.00". Grouping has to follow rounding, since 999.999 becomes
    // "1,000.00". An invalid value counts as zero.
    const struct {
        QVariant value;
        const char *text;
    } cases[] = {
        {1250.5, "1,250.50"}, {-15.0, "-15.00"}, {-0.001, "-0.00"}, {-0.0, "0.00"}, {QVariant(), "0.00"},
        {1234567.891, "1,234,567.89"}, {-4485000.0, "-4,485,000.00"}, {999.999, "1,000.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TaxCompliancePdfService::amountText(c.value), QLatin1String(c.text)) << c.text;
}

TEST(TaxReturnPdf, PrintsWorkingPaperInKurdishAndEnglish)
{
    const struct {
        const char *language;
        QStringList labels;
    } cases[] = {
        {"en", {"Tax Return Working Paper", "export-only working paper", "Taxable sales", "Recoverable input",
                "Net tax due", "Submission mode"}},
        {"ku", {"ڕاپۆرتی باج", "فرۆشتنی مشمول", "باجی کۆتایی", "سیستەمی ناردن", "هەژمارکراو", "تەنها هەناردەکردن"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The argument order differs from buildTaxDocument: language first, then the lines and the
        // business name, with the return itself last.
        const QByteArray bytes = TaxCompliancePdfService::buildTaxReturn(
            QString::fromLatin1(c.language), {returnLine(QStringLiteral("STANDARD"), 15)}, QStringLiteral("Nova Market"),
            calculatedReturn());
        const PdfProbe probe(bytes, QStringLiteral("tax_return_") + QLatin1String(c.language));
        const QString text = probe.text();
        for (const QString &label : c.labels)
            EXPECT_TRUE(showsLabel(text, label)) << label.toStdString();
        for (const char *value : {"Nova Market", "TAXR-2026-000003", "2026-03-01 → 2026-03-31", "STANDARD / 15.00%",
                                  "1,000.00 IQD", "75.00 IQD", "-15.00 IQD"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(value))) << value;
        // The stored status and mode: as stored in English, in the document's language otherwise.
        const bool english = QLatin1String(c.language) == QLatin1String("en");
        // Comparing with the flag tests both directions: the stored word must be present in
        // English and missing in Kurdish.
        EXPECT_EQ(text.contains(QStringLiteral("calculated")), english);
        EXPECT_EQ(text.contains(QStringLiteral("export_only")), english);
        EXPECT_TRUE(text.contains(QString(64, QLatin1Char('b'))));
        EXPECT_TRUE(probe.info().contains(QStringLiteral("Tax return TAXR-2026-000003")));
    }
}

// A right-to-left working paper starts its table on the right: the code and rate stand right of
// the adjustment, as the reader reaches them first.
TEST(TaxReturnPdf, ATableRunsFromTheReadingStart)
{
    const struct {
        const char *language;
        bool codeOnTheRight;
    } cases[] = {{"en", false}, {"ku", true}, {"ar", true}, {"fa", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        const PdfProbe probe(TaxCompliancePdfService::buildTaxReturn(QString::fromLatin1(c.language),
                                                                     {returnLine(QStringLiteral("STANDARD"), 15)},
                                                                     QStringLiteral("Nova Market"), calculatedReturn()),
                             QStringLiteral("tax_return_direction_") + QLatin1String(c.language));
        // Takes the text line that holds the code and rate, and reads character positions in it as
        // left-to-right order on the page. This needs probe.text() to keep a table row on one
        // line.
        QString row;
        for (const QString &line : probe.text().split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("STANDARD / 15.00%")))
                row = line;
        ASSERT_FALSE(row.isEmpty());
        const qsizetype code = row.indexOf(QStringLiteral("STANDARD / 15.00%"));
        const qsizetype adjustment = row.indexOf(QStringLiteral("-15.00 IQD"));
        // indexOf gives -1 for a missing text, and any code position is greater than that. Without
        // this check a row that lost its adjustment would pass as right-to-left.
        ASSERT_GE(adjustment, 0) << row.toStdString();
        EXPECT_EQ(code > adjustment, c.codeOnTheRight) << row.toStdString();
    }
}

// Turkish documents carry Turkish labels of their own: none is left in English, none falls back to
// a Kurdish word, and short labels such as "Qty" keep their sense in this document.
TEST(TaxPdf, TurkishDocumentsAreLabelledInTurkish)
{
    static const QRegularExpression arabicScript(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    // Both PDFs are rendered while this table is built, before the loop sets its trace, so an
    // exception from the service would not carry the case name.
    const struct {
        const char *name;
        QByteArray bytes;
        QStringList shown;
        // Besides English labels this holds Turkish words of the wrong sense: "Tutar" is an amount
        // where the document needs the quantity "Miktar", and "Ayarlar" means settings where the
        // return needs "Düzeltmeler" for adjustments.
        QStringList absent;
    } cases[] = {
        {"tax_document_tr",
         TaxCompliancePdfService::buildTaxDocument(finalizedDocument(), documentLines(), documentBreakdowns(),
                                                   QStringLiteral("ZQR-payload-123"), QStringLiteral("tr"),
                                                   QStringLiteral("Nova Market"), {}, {}),
         {"Yasal durum: yalnızca muhasebe dışa aktarımı ve incelemesi", "Belge satırları", "Vergi dökümü", "Miktar",
          "Genel toplam", "Toplam vergi", "Vergi matrahı", "Belge SHA-256", "Karşı taraf", "Düzenleme tarihi"},
         {"Document lines", "Tax breakdown", "Grand total", "Qty", "Tutar", "Document SHA-256", "Counterparty"}},
        {"tax_return_tr",
         TaxCompliancePdfService::buildTaxReturn(QStringLiteral("tr"), {returnLine(QStringLiteral("STANDARD"), 15)},
                                                 QStringLiteral("Nova Market"), calculatedReturn()),
         {"Vergi Beyannamesi Çalışma Kâğıdı", "Beyanname no.", "Gönderim yöntemi", "Hesaplanan vergi",
          "Alacak düzeltmeleri", "Borç düzeltmeleri", "Ödenecek net vergi", "Düzeltmeler"},
         {"Tax Return Working Paper", "Return no.", "Submission mode", "Net tax due", "Ayarlar", "Miktar"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PdfProbe probe(c.bytes, QString::fromLatin1(c.name));
        const QString text = probe.text();
        for (const QString &label : c.shown)
            EXPECT_TRUE(text.contains(label)) << label.toStdString() << "\n" << text.toStdString();
        for (const QString &label : c.absent)
            EXPECT_FALSE(text.contains(label)) << label.toStdString();
        // The fixture data is in Latin script, so any Arabic-script letter found here comes from a
        // label or a translated value.
        EXPECT_FALSE(text.contains(arabicScript)) << text.toStdString();
    }
}

TEST(TaxReturnPdf, LongReturnFlowsOverPagesWithHeaderAndFooterOnEach)
{
    QList<QVariantMap> lines;
    for (int i = 0; i < 60; ++i)
        lines << returnLine(QStringLiteral("CODE%1").arg(i), 0);
    // The status stays "calculated", yet the draft mark is expected below once the payload hash is
    // gone. A missing integration mode must still print as export_only.
    QVariantMap draft = calculatedReturn();
    draft.remove(QStringLiteral("currency"));
    draft.remove(QStringLiteral("payload_sha256"));
    draft.remove(QStringLiteral("integration_mode"));
    const PdfProbe probe(TaxCompliancePdfService::buildTaxReturn(QStringLiteral("en"), lines, QStringLiteral("Nova"), draft),
                         QStringLiteral("tax_return_long_en"));
    const int pages = probe.pageCount();
    // The repeat of header and footer can be tested only when the 60 rows need a second page.
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        const QString text = probe.text(page);
        EXPECT_TRUE(text.contains(QStringLiteral("Tax Return Working Paper"))) << page;
        // Both numbers are filled in per page, so page 2 of 3 looks for "2 / 3", with or without
        // the blanks.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b%1\\s*/\\s*%2\\b").arg(page).arg(pages)).match(text).hasMatch()) << page;
    }
    const QString all = probe.text();
    // The last of the rows CODE0 to CODE59, which shows that the table was not cut off at a page
    // end.
    EXPECT_TRUE(all.contains(QStringLiteral("CODE59 / 15.00%")));
    EXPECT_TRUE(all.contains(QStringLiteral("DRAFT - NOT FINALIZED")));
    EXPECT_TRUE(all.contains(QStringLiteral("export_only")));
    EXPECT_FALSE(all.contains(QStringLiteral("USD")));
}

} // namespace

// The tax documents name the house as author and say what they hold, in the information
// dictionary and the metadata alike.
TEST(TaxPdf, DocumentPropertiesNameTheHouseAndTheSnapshot)
{
    // Reads one value from the "Key:   value" lines of the document information. The multiline
    // option lets ^ and $ match at each line. The gap after the colon accepts blanks and tabs but
    // no line break, so an empty value cannot pick up the next line. A missing key gives an empty
    // string and fails the comparison.
    const auto field = [](const QString &info, const QString &key) {
        const auto match = QRegularExpression(QStringLiteral("^%1:[ \\t]*(.*)$").arg(key),
                                              QRegularExpression::MultilineOption)
                               .match(info);
        return match.hasMatch() ? match.captured(1).trimmed() : QString();
    };
    // An Arabic document is used on purpose: its properties are still expected in English.
    const PdfProbe document(TaxCompliancePdfService::buildTaxDocument(finalizedDocument(), documentLines(),
                                                                      documentBreakdowns(), {}, QStringLiteral("ar"),
                                                                      QStringLiteral("Nova Market"), {}, {}),
                            QStringLiteral("tax_document_properties"));
    const QString info = document.info();
    EXPECT_EQ(field(info, QStringLiteral("Title")), QStringLiteral("Tax document INV-2026-000042"));
    EXPECT_EQ(field(info, QStringLiteral("Author")), QStringLiteral("ZELTO Zuzozuva Davazerovovu"));
    EXPECT_EQ(field(info, QStringLiteral("Subject")), QStringLiteral("Immutable fiscal snapshot and tax breakdown"));
    EXPECT_EQ(field(info, QStringLiteral("Producer")), QStringLiteral("ZELTO Zuzozuva"));
    // pdfinfo -meta prints the XMP packet, a second store beside the information dictionary. The
    // closing tag in the expected strings makes sure that the value ends there.
    const QString xmp = PdfProbe::run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), document.path()});
    EXPECT_TRUE(xmp.contains(QStringLiteral("Immutable fiscal snapshot and tax breakdown</rdf:li>")));
    EXPECT_TRUE(xmp.contains(QStringLiteral("<rdf:li>ZELTO Zuzozuva Davazerovovu</rdf:li>")));

    const PdfProbe taxReturn(TaxCompliancePdfService::buildTaxReturn(QStringLiteral("fa"),
                                                                     {returnLine(QStringLiteral("STANDARD"), 15)},
                                                                     QStringLiteral("Nova Market"), calculatedReturn()),
                             QStringLiteral("tax_return_properties"));
    EXPECT_EQ(field(taxReturn.info(), QStringLiteral("Author")), QStringLiteral("ZELTO Zuzozuva Davazerovovu"));
    EXPECT_EQ(field(taxReturn.info(), QStringLiteral("Producer")), QStringLiteral("ZELTO Zuzozuva"));
}
