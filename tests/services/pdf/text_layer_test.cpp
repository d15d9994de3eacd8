/*
 * Prints documents of many kinds in five languages with the same five phrases in their names,
 * addresses and notes, then reads the finished PDF back and looks for them. The builder functions
 * fill each document so that all five phrases stand somewhere in it, because expectTextLayer asks
 * for the whole list every time. It extracts the text twice through PdfProbe and compares it after
 * stripping what a reader does not see. Two more tests use the report alone: one compares repeated
 * renders of a long table, the other looks for dark pixels where the text layer places the words.
 */
#include "pdf_probe.h"
#include "sample_documents.h"

#include "services/pdf/contract_pdf.h"
#include "services/pdf/party_statement_pdf_service.h"
#include "services/pdf/service_job_card_pdf_service.h"
#include "services/reports/professional_report_service.h"
#include "services/tax/tax_compliance_pdf_service.h"
#include "services/workforce/workforce_asset_pdf_service.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Names and notes in every script the documents print: Kurdish letters of their own, lam-alef,
// Persian and Turkish letters, Latin ligatures, digits and brackets.
const QString kurdish = QStringLiteral("ڕێبوار ئەحمەد (ڤێنۆس) کاڵای شەڕ");
const QString arabic = QStringLiteral("أسواق السلام للإعلان لا لأ");
const QString persian = QStringLiteral("پژوهشگاه چای گیلان کیوی");
const QString turkish = QStringLiteral("Işık İğne Şeker Ağaç ığ");
const QString latin = QStringLiteral("Office fine flow (Suite 12)");
// Must stay below the five phrases: globals in one file are built in the order they are declared,
// and this list copies them. report() also picks cell texts from it by index.
const QStringList phrases{kurdish, arabic, persian, turkish, latin};

const char *const languages[] = {"ku", "ar", "fa", "tr", "en"};

// What the reader sees of a text: no white space, no direction marks.
QString letters(QString text)
{
    // Built once and kept between calls. The ranges also take out the zero-width joiner and
    // non-joiner, so a text compares equal with or without them. The text comes in by value, so
    // remove() edits a copy and the caller's string stays whole.
    static const QRegularExpression ignored(
        QStringLiteral("[\\s\\x{200B}-\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}\\x{FEFF}]"));
    return text.remove(ignored);
}

// The letters and digits alone: where a bracket at the edge of a run of the other direction
// stands is the reader's own reading of the line.
QString lettersAndDigits(QString text)
{
    // With the brackets gone, "(Suite 12)" compares as "Suite12", wherever the reader placed the
    // two signs.
    static const QRegularExpression brackets(QStringLiteral("[()]"));
    return letters(text).remove(brackets);
}

// Presentation forms and Latin ligatures, which stand for letters without being them.
qsizetype presentationForm(const QString &text)
{
    // Looking at single UTF-16 units is enough, since the ranges below lie outside the surrogates.
    // Returns the index of the first hit, or -1 when there is none, which the caller tests with
    // "less than 0".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Three blocks: the Latin ligatures such as U+FB01 for "fi", and the two Arabic
        // presentation blocks. The last range stops at U+FEFE because U+FEFF is the byte order
        // mark, not a letter form.
        if ((c >= 0xFB00 && c <= 0xFB06) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE))
            return i;
    }
    return -1;
}

// Every phrase stands in the text layer as typed: whole, in its order, in the file's own order
// (pdftotext -raw), and word by word as the reader lays the page out; nothing is a presentation
// form.
void expectTextLayer(const QByteArray &bytes, const QString &name, const QStringList &expected)
{
    // Adds the document's name to each failure below; without it a failed phrase would not tell
    // which kind and language it came from.
    SCOPED_TRACE(name.toStdString());
    const PdfProbe probe(bytes, QStringLiteral("text_layer_") + name);
    const QString raw = probe.rawText();
    // The lone dash makes pdftotext write to its standard output. Without -raw it puts the text in
    // reading order, so the two extractions can differ in line order and in where brackets stand.
    const QString laidOut = PdfProbe::run(QStringLiteral("pdftotext"), {probe.path(), QStringLiteral("-")});
    for (const QString &text : {raw, laidOut}) {
        const qsizetype form = presentationForm(text);
        // The message gives the character's code in hex and up to 40 characters around it: a hit
        // at index 50 shows the text from 30 on, while a hit at 5 shows it from 0, as the start is
        // held at zero.
        EXPECT_LT(form, 0) << "U+" << QString::number(form < 0 ? 0 : text[form].unicode(), 16).toStdString() << " in "
                           << text.mid(std::max<qsizetype>(0, form - 20), 40).toStdString();
    }
    // The two texts are reduced differently on purpose: the raw one keeps its brackets, so their
    // place within a phrase is checked there, and the laid-out one drops them.
    const QString rawLetters = letters(raw);
    const QString laidOutLetters = lettersAndDigits(laidOut);
    for (const QString &phrase : expected) {
        // The phrase must stand in one piece. A phrase wrapped over two lines still matches,
        // because the line break was stripped along with the spaces on both sides.
        EXPECT_TRUE(rawLetters.contains(letters(phrase))) << phrase.toStdString() << "\n" << raw.toStdString();
        // Here the order of the words is left open, as the page reading may put other text between
        // the parts of a wrapped phrase. The word is reduced by the same function as the text, or
        // "(Suite" would never be found.
        for (const QString &word : phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(laidOutLetters.contains(lettersAndDigits(word))) << word.toStdString() << " of " << phrase.toStdString();
    }
    // Qt treats a null and an empty string as equal, so both count as no complaint. The check runs
    // even when a phrase above was missing, since EXPECT failures do not end the function.
    EXPECT_EQ(probe.qpdfComplaint(), QString());
}

// Some services take an InvoiceLanguage and others the plain code. The builders here all take the
// code, so one table can hold them, and convert it where needed.
InvoiceLanguage languageOf(const char *code)
{
    return invoice_language::fromCode(QString::fromLatin1(code));
}

pdfdoc::InvoiceDocument invoice(const char *code)
{
    auto doc = sampleInvoice(languageOf(code), 0);
    doc.customerName = kurdish;
    doc.customerAddress = arabic;
    doc.documentNote = turkish;
    // The sample's own items stay and these two lines are added behind them, which gives the
    // invoice its last two phrases. The estimate case reuses this document.
    for (const QString &name : {persian, latin}) {
        pdfdoc::SaleLine line;
        line.product.id = 1;
        line.product.name = name;
        line.qty = 1;
        line.unitPrice = 1000;
        doc.items.append(line);
    }
    return doc;
}

pdfdoc::PurchaseReceiptDocument purchase(const char *code)
{
    auto doc = samplePurchase(languageOf(code));
    doc.purchase.supplierName = kurdish;
    // The name is set on the purchase and on the supplier record alike, so the phrase is there
    // whichever of the two gets printed.
    doc.supplier->name = kurdish;
    doc.supplier->address = arabic;
    doc.purchase.note = turkish;
    // The sample has to bring a supplier and at least two items: these lines overwrite existing
    // entries and do not create them.
    doc.items[0].product.name = persian;
    doc.items[1].product.name = latin;
    return doc;
}

pdfdoc::ReturnReceiptDocument supplierReturn(const char *code)
{
    pdfdoc::ReturnReceiptDocument doc;
    doc.shopName = arabic;
    doc.language = languageOf(code);
    doc.usdRate = 1310;
    // The amount of 150 agrees with the three lines appended below, each worth 50.
    doc.returnRow = {{QStringLiteral("return_no"), QStringLiteral("SR-2026-000003")},
                     {QStringLiteral("supplier_name"), kurdish},
                     {QStringLiteral("date"), QStringLiteral("2026-01-05T10:20:30.000")},
                     {QStringLiteral("currency"), QStringLiteral("USD")},
                     {QStringLiteral("exchange_rate"), 1310},
                     {QStringLiteral("amount"), 150}};
    for (const QString &name : {persian, turkish, latin})
        doc.lines.append({{QStringLiteral("product_name"), name},
                          {QStringLiteral("qty"), 1},
                          {QStringLiteral("unit_cost"), 50},
                          {QStringLiteral("total"), 50}});
    return doc;
}

VoucherInput voucher(VoucherKind kind, const char *code)
{
    // Takes the kind as well, so one function serves the receipt and the payment voucher. Each
    // phrase goes into a different field, so a field left out of the print shows up as a missing
    // phrase.
    VoucherInput in = sampleVoucher(kind, languageOf(code));
    in.party = kurdish;
    in.wallet = persian;
    in.reference = latin;
    in.note = turkish;
    in.business.shopName = arabic;
    return in;
}

QByteArray statement(const char *code)
{
    pdfdoc::CustomerParty customer;
    customer.id = 9;
    customer.name = kurdish;
    customer.address = arabic;
    pdfdoc::BusinessIdentity business;
    business.shopName = persian;
    business.address = turkish;
    // The phone field carries the Latin phrase here, so its letters and brackets must survive in a
    // place that normally holds digits.
    business.phone = latin;
    return PartyStatementPdfService::buildCustomer(customer, languageOf(code), {}, business);
}

QByteArray jobCard(const char *code)
{
    const QVariantMap ticket{{QStringLiteral("ticket_no"), QStringLiteral("SRV-2026-000012")},
                             {QStringLiteral("status"), QStringLiteral("received")},
                             {QStringLiteral("customer_name"), kurdish},
                             {QStringLiteral("technician_name"), persian},
                             {QStringLiteral("issue"), turkish},
                             {QStringLiteral("intake_condition"), latin}};
    // Four phrases travel in the ticket map and the Arabic one as an argument of its own.
    return ServiceJobCardPdfService::build({}, {}, {}, {}, {}, QString::fromLatin1(code), {}, arabic, {}, ticket);
}

QByteArray contract(const char *code)
{
    ContractRecord record;
    record.contractNo = QStringLiteral("CON-2026-000004");
    record.customerName = kurdish;
    record.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    record.total = 500;
    // Each phrase has its own line, so left-to-right Turkish and right-to-left Persian do not
    // share one. The line breaks do not disturb the comparison, which strips white space.
    record.terms = turkish + QLatin1Char('\n') + persian + QLatin1Char('\n') + latin;
    return ContractPdf::build({}, {}, record, QString::fromLatin1(code), {}, arabic, 0, 1310);
}

QByteArray payslip(const char *code)
{
    // The figures agree with each other: 1000 gross less 100 deducted leaves 900 net, and the
    // single earning line below is the full 1000.
    const QVariantMap slip{{QStringLiteral("slip_no"), QStringLiteral("PS-2026-000002")},
                           {QStringLiteral("employee_name"), kurdish},
                           {QStringLiteral("employee_no"), QStringLiteral("EMP-7")},
                           {QStringLiteral("job_title"), persian},
                           {QStringLiteral("department_name"), turkish},
                           {QStringLiteral("start_date"), QStringLiteral("2026-03-01")},
                           {QStringLiteral("end_date"), QStringLiteral("2026-03-31")},
                           {QStringLiteral("gross_pay"), 1000},
                           {QStringLiteral("deduction_total"), 100},
                           {QStringLiteral("net_pay"), 900},
                           {QStringLiteral("status"), QStringLiteral("approved")}};
    const QList<QVariantMap> lines{{{QStringLiteral("description"), latin},
                                    {QStringLiteral("effect"), QStringLiteral("earning")},
                                    {QStringLiteral("amount"), 1000}}};
    return WorkforceAssetPdfService::buildPayslip(slip, lines, {}, QString::fromLatin1(code), arabic, {}, {});
}

QByteArray assetRegister(const char *code)
{
    QList<QVariantMap> assets;
    for (const QString &name : {kurdish, persian, turkish, latin})
        assets.append({{QStringLiteral("asset_no"), QStringLiteral("AST-%1").arg(assets.size() + 1)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("category_name"), arabic},
                       {QStringLiteral("acquisition_date"), QStringLiteral("2025-03-01")},
                       {QStringLiteral("acquisition_cost"), 1000},
                       {QStringLiteral("accumulated_depreciation"), 100},
                       {QStringLiteral("book_value"), 900},
                       {QStringLiteral("status"), QStringLiteral("active")}});
    return WorkforceAssetPdfService::buildAssetRegister(assets, QString::fromLatin1(code), arabic);
}

QByteArray taxDocument(const char *code)
{
    const QVariantMap document{{QStringLiteral("source_no"), QStringLiteral("INV-2026-000042")},
                               {QStringLiteral("issue_date"), QStringLiteral("2026-03-14")},
                               {QStringLiteral("status"), QStringLiteral("finalized")},
                               {QStringLiteral("party_name"), kurdish},
                               {QStringLiteral("currency"), QStringLiteral("USD")},
                               {QStringLiteral("taxable_amount"), 1000.0},
                               {QStringLiteral("tax_amount"), 150.0},
                               {QStringLiteral("total_amount"), 1150.0},
                               {QStringLiteral("document_hash"), QString(64, QLatin1Char('a'))}};
    QList<QVariantMap> lines;
    // Each line is taxed at 15 per cent: 1000 gives 150 of tax and a line total of 1150, the same
    // figures as in the document's header.
    for (const QString &name : {persian, turkish, latin})
        lines.append({{QStringLiteral("line_no"), lines.size() + 1}, {QStringLiteral("item_name"), name},
                      {QStringLiteral("quantity"), 1}, {QStringLiteral("taxable_amount"), 1000.0},
                      {QStringLiteral("tax_code"), QStringLiteral("STANDARD")}, {QStringLiteral("rate_percent"), 15},
                      {QStringLiteral("tax_amount"), 150.0}, {QStringLiteral("line_total"), 1150.0}});
    return TaxCompliancePdfService::buildTaxDocument(document, lines, {}, QStringLiteral("ZQR-1"),
                                                     QString::fromLatin1(code), arabic, {}, {});
}

// A report of every kind's shape: metrics, a table with the phrases in its cells (long enough to
// be drawn on several threads when `rows` is large) and a note.
ReportDocument report(int rows)
{
    ReportDocument doc;
    doc.title = kurdish;
    doc.storeName = arabic;
    doc.reportId = QStringLiteral("RPT-1");
    doc.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    doc.metrics.append({persian, latin});
    ReportSection section{turkish, {QStringLiteral("بەروار"), QStringLiteral("کڕیار"), QStringLiteral("Note")}, {1.0, 2.0, 2.0}, {}};
    for (int i = 0; i < rows; ++i)
        section.rows.append({QStringLiteral("07/03/2026"), phrases[i % phrases.size()], phrases[(i + 2) % phrases.size()]});
    // The list takes a copy, so the rows must be complete by now; later changes to the local
    // section would not reach the document.
    doc.sections = {section};
    doc.note = latin;
    return doc;
}

// One row of the table of documents. The name goes into the trace and the probe's file label, and
// build turns a language code into finished PDF bytes; plain functions and lambdas both fit.
struct Case
{
    const char *name;
    std::function<QByteArray(const char *)> build;
};

} // namespace

// Every document kind in every language: each name and note reads back from the text layer as it
// was typed, letter for letter, with no presentation form.
TEST(TextLayer, EveryDocumentReadsAsTyped)
{
    // Thirteen kinds times five languages give 65 documents. The report ignores the code, so its
    // five runs print the same input under different names.
    const std::vector<Case> cases{
        {"invoice", [](const char *code) { return PdfService::buildInvoice(invoice(code)); }},
        {"estimate",
         [](const char *code) {
             auto doc = invoice(code);
             doc.isEstimate = true;
             return PdfService::buildInvoice(doc);
         }},
        {"purchase", [](const char *code) { return PdfService::buildSupplierPurchaseReceipt(purchase(code)); }},
        {"return", [](const char *code) { return PdfService::buildSupplierReturnReceipt(supplierReturn(code)); }},
        {"statement", statement},
        {"receipt_voucher",
         [](const char *code) { return PaymentVoucherPdfService::_build(voucher(VoucherKind::receipt, code)); }},
        {"payment_voucher",
         [](const char *code) { return PaymentVoucherPdfService::_build(voucher(VoucherKind::disbursement, code)); }},
        {"job_card", jobCard},
        {"contract", contract},
        {"payslip", payslip},
        {"asset_register", assetRegister},
        {"tax_document", taxDocument},
        {"report", [](const char *) { return ProfessionalReportService::_buildPdf(report(40)); }},
    };
    for (const Case &c : cases) {
        for (const char *code : languages)
            expectTextLayer(c.build(code), QStringLiteral("%1_%2").arg(QLatin1String(c.name), QLatin1String(code)), phrases);
    }
}

// A long report drawn in parts on several threads reads the same way on every page, render after
// render (parts written at once must not spoil one another).
TEST(TextLayer, AReportDrawnOnThreadsReadsAsTyped)
{
    const QByteArray first = ProfessionalReportService::_buildPdf(report(3000));
    expectTextLayer(first, QStringLiteral("report_threads"), phrases);
    // The check above is met by one good copy of each phrase. This full text is the yardstick for
    // the rest: a cell spoilt in one render makes the later comparison fail.
    const QString text = PdfProbe(first, QStringLiteral("report_threads")).rawText();
    for (int again = 0; again < 3; ++again) {
        const QByteArray bytes = ProfessionalReportService::_buildPdf(report(3000));
        // Of the file itself just the length is compared, while the text must match completely.
        // Both rely on report() using a fixed creation time, so the renders get equal input.
        EXPECT_EQ(bytes.size(), first.size()) << again;
        EXPECT_EQ(PdfProbe(bytes, QStringLiteral("report_threads_again")).rawText(), text) << again;
    }
}

// The texts of a table stand over its row fills: every cell's words are drawn in ink where the
// text layer puts them, on white and light rows alike.
TEST(TextLayer, TableTextsStandOverTheirRows)
{
    ReportDocument doc = report(0);
    // The markers ROW0 to ROW29 contain no space, so each can be found as a single word on the
    // page.
    for (int i = 0; i < 30; ++i)
        doc.sections.front().rows.append({QStringLiteral("07/03/2026"), QStringLiteral("ROW%1").arg(i), latin});
    const PdfProbe probe(ProfessionalReportService::_buildPdf(doc), QStringLiteral("text_layer_rows"));
    constexpr int resolution = 144;
    const QImage page = probe.pageImage(1, resolution);
    // Has to stop the test: a null image has width 0, and the clamp below would then get an upper
    // limit of -1, under its lower one.
    ASSERT_FALSE(page.isNull());
    int checked = 0;
    for (const PdfProbe::Word &word : probe.words(1)) {
        if (!word.text.startsWith(QLatin1String("ROW")))
            continue;
        ++checked;
        // Word boxes are in points, 72 to the inch, and the image has 144 pixels to the inch. A
        // corner at 100 points therefore lies at pixel 200.
        const QRect box = QRectF(word.box.topLeft() * resolution / 72, word.box.bottomRight() * resolution / 72).toRect();
        int darkest = 255;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            // Keeps the smallest grey value in the box. The clamps hold the coordinates inside the
            // image, since rounding can push a box at the page's edge past the last pixel.
            for (int x = box.left(); x <= box.right(); ++x)
                darkest = std::min(darkest, qGray(page.pixel(std::clamp(x, 0, page.width() - 1), std::clamp(y, 0, page.height() - 1))));
        }
        // One clearly dark pixel is enough. If a light row fill covered the word, nothing in its
        // box would fall below 128.
        EXPECT_LT(darkest, 128) << word.text.toStdString();
    }
    // Guards against a loop that found no marked word and so checked nothing. Up to ten of the
    // thirty rows may fall on later pages, as page 1 alone is read.
    EXPECT_GE(checked, 20);
}
