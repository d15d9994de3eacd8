/*
 * Builds sample PDFs through a range of document builders and reads them back with command-line
 * tools to check what the finished file says about itself. Most builders run through one table of
 * cases: a case holds a deferred build and the properties expected of it, and a shared helper
 * compares them with the information dictionary, the metadata stream and the font list. The
 * customer statement, a long joined report and a hand-made document are checked apart with fewer
 * demands. The last test turns to page geometry: a landscape page has to reach the file, and the
 * asset register has to use its width on its pages.
 */
#include "pdf_probe.h"
#include "sample_documents.h"

#include "core/app_version.h"
#include "services/pdf/globalization_pdf_service.h"
#include "services/pdf/contract_pdf.h"
#include "services/pdf/party_statement_pdf_service.h"
#include "services/pdf/pdf_layout.h"
#include "services/pdf/service_job_card_pdf_service.h"
#include "services/reports/professional_report_service.h"
#include "services/workforce/workforce_asset_pdf_service.h"
#include "support/qt_printers.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// What a case expects of its file. The producer is not here because it is the same constant for
// all documents. An empty member means the listing must give nothing for that field.
struct Properties
{
    QString title, author, subject, creator;
};

// A field of pdfinfo's listing ("Title:", "Author:", …), trimmed; empty when it is not listed.
QString field(const QString &info, const QString &key)
{
    // Multiline mode lets ^ and $ match at each line of the listing. The blanks after the colon
    // are matched as spaces and tabs only: \s would also take the line break, and a field with no
    // value would then return the line below it. The key goes into the pattern unescaped, so it
    // must hold no regular expression characters.
    const auto match = QRegularExpression(QStringLiteral("^%1:[ \\t]*(.*)$").arg(key),
                                          QRegularExpression::MultilineOption)
                           .match(info);
    // A missing field and a blank one both come back empty, so a caller who must tell them apart
    // has to look for the label itself in the listing.
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Checks one finished file in four steps: the pdfinfo fields, the XMP metadata, the embedded fonts
// and the structure as qpdf sees it. The checks are EXPECTs, so one wrong field does not hide the
// others, and the name tells which case failed.
void expectProperties(const QByteArray &bytes, const QString &name, const Properties &expected)
{
    const PdfProbe probe(bytes, QStringLiteral("properties_") + name);
    const QString info = probe.info();
    // field() trims what it reads, so the expected title is trimmed too; the voucher titles end in
    // a space. Blanks inside the title still have to match exactly.
    EXPECT_EQ(field(info, QStringLiteral("Title")), expected.title.trimmed()) << qPrintable(name);
    EXPECT_EQ(field(info, QStringLiteral("Author")), expected.author) << qPrintable(name);
    EXPECT_EQ(field(info, QStringLiteral("Subject")), expected.subject) << qPrintable(name);
    EXPECT_EQ(field(info, QStringLiteral("Creator")), expected.creator) << qPrintable(name);
    EXPECT_EQ(field(info, QStringLiteral("Producer")), pdf::Document::producer) << qPrintable(name);

    // The metadata stream says the same.
    const QString xmp = PdfProbe::run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), probe.path()});
    EXPECT_TRUE(xmp.contains(QStringLiteral("<pdf:Producer>%1</pdf:Producer>").arg(pdf::Document::producer))) << qPrintable(name);
    // Exactly one producer element: a second one left beside the right one would still pass the
    // contains() check above.
    EXPECT_EQ(xmp.count(QStringLiteral("<pdf:Producer>")), 1) << qPrintable(name);
    // Here the title is compared untrimmed and in its XML form, so a closing space must survive
    // and characters such as & and < must appear as entities. The author and the creator below are
    // compared as plain text, so the expected values must need no escaping.
    EXPECT_TRUE(xmp.contains(QStringLiteral("<rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>")
                                 .arg(expected.title.toHtmlEscaped())))
        << qPrintable(name);
    // With an empty author the pattern would demand an empty list item, so the check is made only
    // when there is an author to look for.
    if (!expected.author.isEmpty()) {
        EXPECT_TRUE(xmp.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li>").arg(expected.author)))
            << qPrintable(name);
    }
    // Checked in both directions: a subject must produce a description element, and no subject
    // must leave the element out altogether.
    EXPECT_EQ(xmp.contains(QStringLiteral("<dc:description>")), !expected.subject.isEmpty()) << qPrintable(name);
    if (!expected.creator.isEmpty()) {
        EXPECT_TRUE(xmp.contains(QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>").arg(expected.creator)))
            << qPrintable(name);
    }

    // Every embedded font is a subset and named as one.
    const QStringList fonts = PdfProbe::run(QStringLiteral("pdffonts"), {probe.path()}).split(QLatin1Char('\n'));
    // The three yes/no columns of pdffonts are embedded, subset and has-Unicode-map, in that
    // order, so the second capture is the subset flag.
    static const QRegularExpression flags(QStringLiteral("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s"));
    // Counts the rows that were really examined. Without it, an empty listing or a changed layout
    // that the pattern no longer matches would pass with nothing checked.
    int listed = 0;
    // The listing opens with a heading and a ruler line, so the fonts start at index 2. The empty
    // string that split() leaves after the last line break fails the match and is skipped.
    for (qsizetype i = 2; i < fonts.size(); ++i) {
        const auto match = flags.match(fonts[i]);
        if (!match.hasMatch())
            continue;
        ++listed;
        EXPECT_EQ(match.captured(2), QStringLiteral("yes")) << qPrintable(name) << " " << qPrintable(fonts[i]);
        // PDF marks a subset font by six capital letters and a plus sign before its name, as in
        // ABCDEF+Name.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")).match(fonts[i]).hasMatch()) << qPrintable(fonts[i]);
    }
    EXPECT_GT(listed, 0) << qPrintable(name);

    // Qt compares a null and an empty string as equal, so silence from the check passes in either
    // form.
    EXPECT_EQ(probe.qpdfComplaint(), QString()) << qPrintable(name);
}

// A supplier return of 100 with a single line, 2 at 50. The return number is the part that comes
// back in the expected title.
pdfdoc::ReturnReceiptDocument sampleReturn()
{
    pdfdoc::ReturnReceiptDocument doc;
    doc.shopName = QStringLiteral("ZELTO Market");
    doc.language = InvoiceLanguage::arabic;
    doc.usdRate = 1310;
    doc.returnRow = {{QStringLiteral("return_no"), QStringLiteral("SR-2026-000003")},
                     {QStringLiteral("supplier_name"), QStringLiteral("Aso Co.")},
                     {QStringLiteral("date"), QStringLiteral("2026-01-05T10:20:30.000")},
                     {QStringLiteral("currency"), QStringLiteral("USD")},
                     {QStringLiteral("exchange_rate"), 1310},
                     {QStringLiteral("amount"), 100}};
    doc.lines = {{{QStringLiteral("product_name"), QStringLiteral("HDMI cable")},
                  {QStringLiteral("qty"), 2},
                  {QStringLiteral("unit_cost"), 50},
                  {QStringLiteral("total"), 100}}};
    return doc;
}

// A ticket with just four fields. The job card case passes empty values for nearly all the other
// arguments, so it also shows that a card with so little in it still builds.
QVariantMap jobTicket()
{
    return {{QStringLiteral("ticket_no"), QStringLiteral("SRV-2026-000012")},
            {QStringLiteral("status"), QStringLiteral("received")},
            {QStringLiteral("customer_name"), QStringLiteral("ئاراس محەمەد")},
            {QStringLiteral("product_name"), QStringLiteral("Galaxy S24")}};
}

// Only some of the record's fields are set, the rest keep their defaults. The contract number has
// to come back in the title.
ContractRecord sampleContract()
{
    ContractRecord contract;
    contract.contractNo = QStringLiteral("CON-2026-000004");
    contract.customerName = QStringLiteral("کڕیاری نەقدی");
    contract.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    contract.total = 500;
    contract.terms = QStringLiteral("Warranty of one year.");
    return contract;
}

// Rows differ only in their number. The figures agree with each other: 1000 less 100 depreciation
// leaves a book value of 900. The landscape test finds the status column by the word "active", so
// changing that value here breaks its search.
QVariantMap asset(const QString &no)
{
    return {{QStringLiteral("asset_no"), no},
            {QStringLiteral("name"), QStringLiteral("Oven")},
            {QStringLiteral("category_name"), QStringLiteral("Equipment")},
            {QStringLiteral("acquisition_date"), QStringLiteral("2025-03-01")},
            {QStringLiteral("acquisition_cost"), 1000},
            {QStringLiteral("accumulated_depreciation"), 100},
            {QStringLiteral("book_value"), 900},
            {QStringLiteral("status"), QStringLiteral("active")}};
}

// A report of one section with two columns and one row. Rows added by a caller must have two cells
// as well, to match the two headings. The title and store name are what the tests expect back as
// title and author.
ReportDocument sampleReport()
{
    ReportDocument doc;
    doc.title = QStringLiteral("ڕاپۆرتی فرۆشتن");
    doc.storeName = QStringLiteral("ZELTO Market");
    doc.reportId = QStringLiteral("RPT-1");
    doc.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    ReportSection section{QStringLiteral("لیستی فرۆشتن"),
                          {QStringLiteral("بەروار"), QStringLiteral("کڕیار")},
                          {1.0, 1.0},
                          {}};
    section.rows.append({QStringLiteral("07/03/2026"), QStringLiteral("Dara")});
    doc.sections = {section};
    return doc;
}

// One line of the table. The build is a function and not the bytes, so filling the table builds no
// document; each is made in the loop, just before it is checked.
struct Case
{
    const char *name;
    std::function<QByteArray()> build;
    Properties expected;
};

} // namespace

// Every document carries the title, author, subject and creator its builder gives, one producer,
// in the information dictionary and the metadata alike, and is a sound file.
TEST(DocumentProperties, EveryDocumentCarriesItsOwnInTheInformationAndTheMetadata)
{
    const QString shop = QStringLiteral("ZELTO Market");
    // The vouchers and the customer statement name this as their creator, while most of the other
    // documents name the shop.
    const QString house = QStringLiteral("ZELTO Zuzozuva Davazerovovu");
    pdfdoc::CustomerParty customer;
    customer.id = 9;
    customer.name = QStringLiteral("Aras");
    pdfdoc::BusinessIdentity business;
    business.shopName = shop;
    // The document languages vary on purpose of coverage (Kurdish, Persian, Arabic, Turkish and
    // English), yet the expected titles stay English. The report is the exception: it carries the
    // title given in its own data.
    const std::vector<Case> cases{
        {"invoice", [] { return PdfService::buildInvoice(sampleInvoice(InvoiceLanguage::kurdish)); },
         {QStringLiteral("Invoice INV-2026-000042"), shop, {}, shop}},
        {"estimate",
         [] {
             // An estimate is an invoice with one flag set. The number keeps its INV prefix and
             // only the first word of the title changes.
             auto doc = sampleInvoice(InvoiceLanguage::persian);
             doc.isEstimate = true;
             return PdfService::buildInvoice(doc);
         },
         {QStringLiteral("Estimate INV-2026-000042"), shop, {}, shop}},
        {"purchase", [] { return PdfService::buildSupplierPurchaseReceipt(samplePurchase(InvoiceLanguage::english)); },
         {QStringLiteral("Supplier Purchase PUR-2026-000007"), shop, {}, shop}},
        {"return", [] { return PdfService::buildSupplierReturnReceipt(sampleReturn()); },
         {QStringLiteral("Supplier Return SR-2026-000003"), shop, {}, shop}},
        {"receipt_voucher",
         [] { return PaymentVoucherPdfService::_build(sampleVoucher(VoucherKind::receipt, InvoiceLanguage::english)); },
         {QStringLiteral("CASH RECEIPT VOUCHER -  CR-2026-000011 "), shop, {}, house}},
        {"payment_voucher",
         [] {
             return PaymentVoucherPdfService::_build(sampleVoucher(VoucherKind::disbursement, InvoiceLanguage::english));
         },
         {QStringLiteral("PAYMENT VOUCHER -  CR-2026-000011 "), shop, {}, house}},
        {"job_card",
         [] {
             return ServiceJobCardPdfService::build({}, {}, {}, {}, {}, QStringLiteral("tr"), {},
                                                    QStringLiteral("ZELTO Market"), {}, jobTicket());
         },
         {QStringLiteral("Service Job Card SRV-2026-000012"), shop, {}, shop}},
        {"contract",
         [] {
             return ContractPdf::build({}, {}, sampleContract(), QStringLiteral("ku"), {}, QStringLiteral("ZELTO Market"),
                                       0, 1310);
         },
         {QStringLiteral("Contract CON-2026-000004"), shop, {}, shop}},
        {"asset_register",
         [] {
             return WorkforceAssetPdfService::buildAssetRegister({asset(QStringLiteral("AST-1"))}, QStringLiteral("fa"),
                                                                 QStringLiteral("ZELTO Market"));
         },
         {QStringLiteral("Fixed Asset Register"), shop, {}, shop}},
        {"report", [] { return ProfessionalReportService::_buildPdf(sampleReport()); },
         {QStringLiteral("ڕاپۆرتی فرۆشتن"), shop, {}, shop}},
        {"readiness",
         [] {
             GlobalizationPdfService::ReadinessInput input;
             input.language = QStringLiteral("en");
             input.businessName = QStringLiteral("ZELTO Market");
             return GlobalizationPdfService::buildReadinessReport(input);
         },
         {QStringLiteral("ZELTO Global Readiness Report"), shop, {},
          QStringLiteral("ZELTO Zuzozuva v4.3.0")}},
    };
    for (const Case &c : cases)
        expectProperties(c.build(), QString::fromLatin1(c.name), c.expected);

    // The statement stands outside the table because just the end of its title is pinned, which
    // the exact comparison in expectProperties() cannot express. It is built with no records at
    // all, so it also covers a statement without movements.
    const QByteArray statement = PartyStatementPdfService::buildCustomer(customer, InvoiceLanguage::english, {}, business);
    const PdfProbe probe(statement, QStringLiteral("properties_statement"));
    const QString info = probe.info();
    EXPECT_TRUE(field(info, QStringLiteral("Title")).endsWith(QStringLiteral(" - Aras"))) << info.toStdString();
    EXPECT_EQ(field(info, QStringLiteral("Author")), shop);
    EXPECT_EQ(field(info, QStringLiteral("Creator")), house);
    EXPECT_EQ(field(info, QStringLiteral("Producer")), pdf::Document::producer);
    EXPECT_EQ(probe.qpdfComplaint(), QString());
}

// A long report is painted in parts on several threads and joined; the joined file carries the
// properties too.
TEST(DocumentProperties, AJoinedDocumentKeepsThem)
{
    // Together with the sample's own row this makes 3001 rows. The page count below would fall to
    // 20 or fewer only if pages held 150 rows or more on average, so the assertion makes sure the
    // report really is a long one before its properties are read.
    ReportDocument doc = sampleReport();
    for (int i = 0; i < 3000; ++i)
        doc.sections.front().rows.append({QStringLiteral("07/03/2026"), QStringLiteral("Dara %1").arg(i)});
    const PdfProbe probe(ProfessionalReportService::_buildPdf(doc), QStringLiteral("properties_joined"));
    ASSERT_GT(probe.pageCount(), 20);
    const QString info = probe.info();
    EXPECT_EQ(field(info, QStringLiteral("Title")), doc.title);
    EXPECT_EQ(field(info, QStringLiteral("Author")), doc.storeName);
    EXPECT_EQ(field(info, QStringLiteral("Producer")), pdf::Document::producer);
    EXPECT_EQ(probe.qpdfComplaint(), QString());
}

// Properties that need escaping in either place stand as given; an empty one is left out.
TEST(DocumentProperties, TextsAreWrittenAsGiven)
{
    pdf::Document document(QMarginsF(20, 20, 20, 20));
    // The angle brackets and the ampersand have a meaning in XML, the parentheses and the
    // backslash in a PDF string, and the Kurdish letters do not fit Latin-1. The author does the
    // same for Turkish letters.
    document.setTitle(QStringLiteral("Sales <Q1> & (notes) \\ ڕێکەوت"));
    document.setAuthor(QStringLiteral("Şen İşleri ğ ı"));
    document.add(std::make_shared<pdf::Gap>(10, 10));
    const PdfProbe probe(document.render(), QStringLiteral("properties_escaped"));
    const QString info = probe.info();
    EXPECT_EQ(field(info, QStringLiteral("Title")), QStringLiteral("Sales <Q1> & (notes) \\ ڕێکەوت"));
    EXPECT_EQ(field(info, QStringLiteral("Author")), QStringLiteral("Şen İşleri ğ ı"));
    // The label itself is searched for, since field() would return an empty string for a blank
    // entry too.
    EXPECT_FALSE(info.contains(QStringLiteral("Subject:")));
    EXPECT_FALSE(info.contains(QStringLiteral("Creator:")));
    EXPECT_EQ(field(info, QStringLiteral("Producer")), pdf::Document::producer);
    EXPECT_FALSE(field(info, QStringLiteral("CreationDate")).isEmpty());
    EXPECT_EQ(probe.qpdfComplaint(), QString());
}

// The page model's landscape page is A4 turned: the flow, the header and the footer use its width.
TEST(LandscapePage, IsA4TurnedAndTheAssetRegisterUsesIt)
{
    // The top and bottom margins, 26 and 38, leave 595.28 - 64 = 531.28 points of height on the
    // turned page.
    pdf::Document document(QMarginsF(26, 26, 26, 38));
    document.setLandscape(true);
    EXPECT_NEAR(document.pageSize().width(), 841.89, 0.01);
    EXPECT_NEAR(document.pageSize().height(), 595.28, 0.01);
    for (int i = 0; i < 40; ++i)
        document.add(std::make_shared<pdf::Gap>(10, 20));
    const PdfProbe turned(document.render(), QStringLiteral("landscape_gaps"));
    // pdfinfo gives whole points.
    EXPECT_TRUE(turned.info().contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
        << turned.info().toStdString();
    // 40 gaps of 20 points fill two pages of 531 points, and not one of 778.
    EXPECT_EQ(turned.pageCount(), 2);

    QList<QVariantMap> assets;
    // The number is padded to six digits, so 1 gives AST-2025-000001 and 60 gives AST-2025-000060,
    // the one looked for at the end.
    for (int i = 1; i <= 60; ++i)
        assets << asset(QStringLiteral("AST-2025-%1").arg(i, 6, 10, QLatin1Char('0')));
    const PdfProbe reg(WorkforceAssetPdfService::buildAssetRegister(assets, QStringLiteral("en"), QStringLiteral("Nova Shop")),
                       QStringLiteral("landscape_register"));
    reg.pngs();
    const int pages = reg.pageCount();
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        // Without a page range pdfinfo gives the size of the first page only. Asking for one page
        // at a time catches a later page that falls back to upright.
        const QString size = PdfProbe::run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page),
                                                                       QStringLiteral("-l"), QString::number(page), reg.path()});
        EXPECT_TRUE(size.contains(QRegularExpression(QStringLiteral("Page +%1 size:\\s+842 x 595 pts").arg(page))))
            << page;
    }
    // The table spans the turned width: its last column stands past the upright page's edge.
    bool pastUpright = false;
    // One "active" beyond the upright width is enough. The column's rows share the same left area,
    // so the flag only gathers whether the search met such a word on the first page.
    for (const PdfProbe::Word &word : reg.words(1)) {
        if (word.text == QLatin1String("active"))
            pastUpright = pastUpright || word.box.left() > pdf::Document::pageWidth;
    }
    EXPECT_TRUE(pastUpright);
    EXPECT_TRUE(reg.text(pages).contains(QRegularExpression(QStringLiteral("%1 ?/ ?%1").arg(pages))));
    // The last asset must stand on the last page, which shows that the rows ran through to the end
    // of the list.
    EXPECT_TRUE(reg.text(pages).contains(QStringLiteral("AST-2025-000060")));
}
