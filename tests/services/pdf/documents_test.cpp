/*
 * Renders receipts, vouchers, statements and job cards from sample data and checks the text that
 * comes back out of the PDF. Most tests build the same document in Kurdish and English: figures,
 * numbers and dates are looked for in both, labels mainly in English. Much of the attention goes
 * to money, because some records hold amounts in base money and others in their own currency, and
 * a figure must be converted once or not at all. Statement tests check the computed rows first and
 * then the printed page. Long inputs check that headers, footers and page numbers carry on over
 * page breaks.
 */
#include "pdf_probe.h"
#include "sample_documents.h"

#include "core/clock.h"
#include "services/pdf/party_statement_pdf_service.h"
#include "services/pdf/payment_voucher_pdf_service.h"
#include "services/pdf/pdf_service.h"
#include "services/pdf/service_job_card_pdf_service.h"
#include "support/fixed_clock.h"
#include "support/qt_printers.h"

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace {

// One right-to-left and one left-to-right language. The code names the probe of each run, and the
// job card test also passes it to the builder as the language.
const std::pair<InvoiceLanguage, const char *> kurdishAndEnglish[] = {{InvoiceLanguage::kurdish, "ku"},
                                                                      {InvoiceLanguage::english, "en"}};

// The flag starts false, so it must be set by fonts() for the check to pass. Both checks are
// EXPECTs: a font from outside the bundle is still named when embedding fails as well.
void expectBundledFonts(const PdfProbe &probe)
{
    bool embedded = false;
    const QStringList fonts = probe.fonts(&embedded);
    EXPECT_TRUE(embedded);
    EXPECT_TRUE(onlyBundledFonts(fonts)) << fonts.join(QLatin1Char(',')).toStdString();
}

} // namespace

TEST(PurchaseReceiptPdf, PrintsStoredAmountsInThePurchaseCurrency)
{
    for (const auto &[language, code] : kurdishAndEnglish) {
        const auto doc = samplePurchase(language);
        PdfProbe probe(PdfService::buildSupplierPurchaseReceipt(doc), QStringLiteral("purchase_%1").arg(QLatin1String(code)));
        probe.pngs();
        EXPECT_EQ(probe.pageCount(), 1);
        const QString text = probe.text();
        // Not divided by the rate a second time: 240 dollars stay 240.
        for (const char *figure : {"240 $", "100 $", "140 $", "200 $", "50 $", "250 $", "-10 $", "PUR-2026-000007",
                                   "0770 111 2222", "10/02/2026", "1/1"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << code << " " << figure;
        // The code is computed again from the same document and not written out as a literal, so
        // the test holds the printed stamp to the field list, whatever code that list gives.
        EXPECT_TRUE(text.contains(QStringLiteral("VERIFY ")
                                  + PdfService::_verificationCode(PdfService::purchaseVerificationFields(doc))));
        expectBundledFonts(probe);
        if (language == InvoiceLanguage::english) {
            for (const char *label : {"SUPPLIER PURCHASE RECEIPT", "SUPPLIER", "Bank transfer", "PURCHASE ITEMS",
                                      "Unit cost", "Grand total", "Balance due", "PURCHASE RECEIPT", "5 PCS", "2 CTN"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
            // The label can be looked for only in English; its absence shows that this purchase
            // prints no tax line.
            EXPECT_FALSE(text.contains(QStringLiteral("Tax")));
        }
    }
}

// The store keeps a return's money in its purchase's currency: the receipt prints it as it stands
// and gives the reference value in base money at the return's rate.
TEST(ReturnReceiptPdf, PrintsTheReturnsOwnCurrencyAndShowsTheVoid)
{
    // Starts from a voided return and changes it in steps. The last part of the test turns the
    // same document into an active one, so the order of the edits matters.
    pdfdoc::ReturnReceiptDocument doc = sampleVoidedReturn(InvoiceLanguage::english);
    doc.businessPhone = QStringLiteral("0750 123 4567");
    // Inserting a map replaces the keys that are already there and keeps the others, so the
    // sample's void fields stay in the row.
    doc.returnRow.insert({{QStringLiteral("amount"), 100},
                          {QStringLiteral("payable_credit_amount"), 100},
                          {QStringLiteral("cash_refund_amount"), 0}});
    // The line comes to 2.5 x 20 = 50 and the return to 100, so the line total and the return
    // total are different figures in the printed text. The fraction also checks that the quantity
    // is not rounded to whole units.
    doc.lines = {{{QStringLiteral("product_name"), QStringLiteral("HDMI cable")},
                  {QStringLiteral("qty"), 2.5},
                  {QStringLiteral("unit_label"), QStringLiteral("kg")},
                  {QStringLiteral("unit_cost"), 20},
                  {QStringLiteral("total"), 50}}};
    for (const auto &[language, code] : kurdishAndEnglish) {
        // Only the language changes between the runs. The stored figures must print alike in both.
        doc.language = language;
        PdfProbe probe(PdfService::buildSupplierReturnReceipt(doc), QStringLiteral("return_%1").arg(QLatin1String(code)));
        probe.pngs();
        const QString text = probe.text();
        for (const char *figure : {"100 $", "20 $", "50 $", "2.5 kg", "1,310", "2026-01-05", "SR-2026-000003",
                                   "2026-01-06 09:00:00.000"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << code << " " << figure;
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1 ?/ ?1"))));
        expectBundledFonts(probe);
        // In English the reference value is looked for in dollars, 100 USD, and in Kurdish in
        // dinars.
        if (language == InvoiceLanguage::english) {
            for (const char *label : {"SUPPLIER RETURN RECEIPT", "VOIDED", "Return total", "Payable credit",
                                      "Cash refund", "Reference value", "100 USD", "Void reason", "Damaged"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
        } else {
            // The reference value in base money: 100 dollars at 1,310.
            EXPECT_TRUE(text.contains(QStringLiteral("131,000")));
        }
    }
    // Without the flag the receipt must read as active. The reason for the void is still in the
    // row, so this also shows that the flag, and not the presence of a reason, decides whether it
    // prints.
    doc.returnRow.remove(QStringLiteral("is_voided"));
    doc.returnRow.remove(QStringLiteral("exchange_rate"));
    // With no rate of its own in the row, the amount counts as base money for the reference value:
    // 131,000 / 1,310 = 100 dollars. The total itself still prints undivided, with the sign of the
    // row's currency.
    doc.returnRow.insert(QStringLiteral("amount"), 131000);
    doc.language = InvoiceLanguage::english;
    const QString active = PdfProbe(PdfService::buildSupplierReturnReceipt(doc), QStringLiteral("return_active")).text();
    EXPECT_TRUE(active.contains(QStringLiteral("ACTIVE")));
    EXPECT_FALSE(active.contains(QStringLiteral("Void reason")));
    EXPECT_TRUE(active.contains(QStringLiteral("131,000 $")));
    EXPECT_TRUE(active.contains(QStringLiteral("100 USD"))) << "131,000 in base money";
}

// Runs both voucher kinds in both languages, four files in all. The same figures are expected of
// each, among them the balances around the voucher amount: 2,000,000 - 1,250,000 = 750,000.
TEST(PaymentVoucherPdf, RendersBothKindsWithTheirStamp)
{
    for (const VoucherKind kind : {VoucherKind::receipt, VoucherKind::disbursement}) {
        for (const auto &[language, code] : kurdishAndEnglish) {
            const VoucherInput in = sampleVoucher(kind, language);
            const QString name = QStringLiteral("voucher_%1_%2")
                                     .arg(kind == VoucherKind::receipt ? QStringLiteral("receipt") : QStringLiteral("payment"),
                                          QLatin1String(code));
            PdfProbe probe(PaymentVoucherPdfService::_build(in), name);
            probe.pngs();
            const QString text = probe.text();
            // The stamp is matched as one unbroken string, from the code to the page number. It
            // therefore also demands that the voucher fits on one page.
            const QString stamp = QStringLiteral("VERIFY ")
                                + PdfService::_verificationCode(PaymentVoucherPdfService::verificationFields(in))
                                + QStringLiteral(" • ZELTO Zuzozuva • 1/1");
            EXPECT_TRUE(text.contains(stamp)) << name.toStdString();
            for (const char *figure : {"1,250,000 IQD", "2,000,000 IQD", "750,000 IQD", "1,000 IQD", "OPENING",
                                       "INV-2026-000001", "2026-02-01", "01/03/2026 16:45", "TX-99", "CR-2026-000011"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << name.toStdString() << " " << figure;
            expectBundledFonts(probe);
            if (language == InvoiceLanguage::english) {
                // The search is case-sensitive, so the label "Payment method" further down cannot
                // stand in for the heading "PAYMENT".
                EXPECT_TRUE(text.contains(kind == VoucherKind::receipt ? QStringLiteral("CASH RECEIPT")
                                                                       : QStringLiteral("PAYMENT")));
                for (const char *label : {"Voucher amount", "Payment method", "Cashbox / wallet",
                                          "Allocation to source documents", "Balance before", "Balance after",
                                          "Approved by", "System-generated accounting voucher"})
                    EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
            }
        }
    }
}

// The note a sale writes for its first receipt reads in the voucher's language; a typed note as typed.
TEST(PaymentVoucherPdf, TheProgramsOwnNoteReadsInTheDocumentsLanguage)
{
    // The first three rows carry the program's own note, and English prints it unchanged. The last
    // row is a typed note in a Kurdish voucher, which must not be touched.
    const struct {
        InvoiceLanguage language;
        const char *note;
        const char *printed;
    } cases[] = {
        {InvoiceLanguage::kurdish, "Initial invoice receipt", "وەرگرتنی یەکەمی وەسڵ"},
        {InvoiceLanguage::turkish, "Initial invoice receipt", "İlk fatura tahsilatı"},
        {InvoiceLanguage::english, "Initial invoice receipt", "Initial invoice receipt"},
        {InvoiceLanguage::kurdish, "Paid by Azad", "Paid by Azad"},
    };
    for (const auto &c : cases) {
        VoucherInput in = sampleVoucher(VoucherKind::receipt, c.language);
        in.note = QString::fromUtf8(c.note);
        PdfProbe probe(PaymentVoucherPdfService::_build(in), QStringLiteral("voucher_note"));
        const QString text = probe.text();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.printed))) << c.note << " " << invoice_language::code(c.language).toStdString();
        // When the printed text equals the note, demanding its absence would contradict the check
        // above. The raw English text must be missing only where a translation takes its place.
        if (QString::fromUtf8(c.printed) != QString::fromUtf8(c.note)) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.note)));
        }
    }
}

// Checks the code from two sides: which edits leave it alone and which change it, then the exact
// text of the fields behind it.
TEST(PaymentVoucherPdf, CodeCoversTheKeyFieldsOnly)
{
    VoucherInput in = sampleVoucher(VoucherKind::receipt, InvoiceLanguage::english);
    const QString code = PdfService::_verificationCode(PaymentVoucherPdfService::verificationFields(in));
    // A note, a phone number and the language are not among the verified fields, so a voucher
    // printed again in Arabic keeps the code it had in English.
    in.note = QStringLiteral("Another note");
    in.phone.clear();
    in.language = InvoiceLanguage::arabic;
    EXPECT_EQ(PdfService::_verificationCode(PaymentVoucherPdfService::verificationFields(in)), code);
    // One second is enough to change the code, because the date goes into the fields with its full
    // time.
    in.date = in.date.addSecs(1);
    EXPECT_NE(PdfService::_verificationCode(PaymentVoucherPdfService::verificationFields(in)), code);

    // Pins the text down to the order of the keys, the four decimals and the milliseconds of the
    // date. The code is derived from these fields, so a change of form alone could give the same
    // voucher a different code. The allocation's document is expected as an empty string, not left
    // out.
    const auto fields = PaymentVoucherPdfService::verificationFields(sampleVoucher(VoucherKind::disbursement,
                                                                                  InvoiceLanguage::english, 1));
    EXPECT_EQ(fields.toCompactText(),
              QStringLiteral("{\"type\":\"payment_voucher\",\"number\":\"CR-2026-000011\",\"date\":\"2026-03-01T16:45:10.000\","
                             "\"party\":\"ئاراس محەمەد\",\"amount\":\"1250000.0000\",\"currency\":\"IQD\",\"method\":\"Cash\","
                             "\"wallet\":\"Main cashbox\",\"balance_before\":\"2000000.0000\",\"balance_after\":\"750000.0000\","
                             "\"allocations\":[{\"document\":\"\",\"amount\":\"1000.0000\",\"currency\":\"IQD\"}]}"));
}

// Uses 45 allocations to push the table over a page break. If it came to fit on one page, the
// assertion would stop the test, as the loop would then prove nothing about continuation.
TEST(PaymentVoucherPdf, LongAllocationListContinuesWithHeaderAndFooter)
{
    PdfProbe probe(PaymentVoucherPdfService::_build(sampleVoucher(VoucherKind::receipt, InvoiceLanguage::kurdish, 45)),
                   QStringLiteral("voucher_receipt_ku_long"));
    probe.pngs(50);
    const int pages = probe.pageCount();
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        const QString text = probe.text(page);
        // The total is part of the footer on each page, so the first page must already know how
        // many follow: of three pages it reads 1/3.
        EXPECT_TRUE(text.contains(QStringLiteral("• ZELTO Zuzozuva • %1/%2").arg(page).arg(pages))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("CR-2026-000011"))) << page; // the repeated header
    }
}

namespace {

// An invoice of customer 9, in dinars unless told otherwise.
StatementRecords::Invoice statementInvoice(qint64 id, const QString &number, const QDateTime &date, double total, double paid)
{
    StatementRecords::Invoice invoice;
    invoice.id = id;
    invoice.invoiceNo = number;
    invoice.customerId = 9;
    invoice.date = date;
    invoice.total = total;
    invoice.paid = paid;
    return invoice;
}

// A set of records with known results for customer 9: a dinar invoice partly paid, a dollar
// invoice, a voided one and a receipt. Invoice and receipt amounts are in base money even where
// the currency is USD, so 262,000 at 1,310 stands for 200 dollars. The tests below rely on these
// figures; extra invoices serve only to make a statement long.
StatementRecords sampleRecords(int extraInvoices = 0)
{
    StatementRecords records;
    const StatementRecords::Invoice iqd =
        statementInvoice(1, QStringLiteral("INV-1"), QDateTime(QDate(2026, 1, 10), QTime(10, 0)), 500000, 200000);
    records.invoices.append(iqd);
    StatementRecords::Invoice usd =
        statementInvoice(2, QStringLiteral("INV-2"), QDateTime(QDate(2026, 1, 12), QTime(10, 0)), 262000, 0);
    usd.currency = QStringLiteral("USD");
    usd.exchangeRate = 1310;
    records.invoices.append(usd);
    // A copy of the dollar invoice, so it differs in id, number and the void flag alone. If voided
    // invoices were counted, the dollar balance would come out 200 too high.
    StatementRecords::Invoice voided = usd;
    voided.id = 3;
    voided.invoiceNo = QStringLiteral("INV-3");
    voided.isVoided = true;
    records.invoices.append(voided);
    // Ids start at 100, clear of the three fixed ones, and the dates follow INV-1 an hour apart.
    // Each is an unpaid dinar invoice of 1,000.
    for (int i = 0; i < extraInvoices; ++i)
        records.invoices.append(
            statementInvoice(100 + i, QStringLiteral("INV-X%1").arg(i), iqd.date.addSecs(3600 * (i + 1)), 1000, 0));
    // A receipt against the dollar invoice: 131,000 / 1,310 = 100 dollars, which leaves 100 of its
    // 200 open.
    StatementRecords::Payment payment;
    payment.invoiceId = 2;
    payment.invoiceNo = QStringLiteral("INV-2");
    payment.customerId = 9;
    payment.amount = 131000;
    payment.currency = QStringLiteral("USD");
    payment.exchangeRate = 1310;
    payment.date = QDateTime(QDate(2026, 1, 20), QTime(12, 0));
    records.payments.append(payment);
    return records;
}

} // namespace

// Checks the rows first and then the printed statement. The dinar balance is -5,000 + 500,000 -
// 200,000 = 295,000 and the dollar balance 200 - 100 = 100; the two are never added together.
TEST(PartyStatementPdf, KeepsOneBalancePerCurrency)
{
    pdfdoc::CustomerParty customer;
    customer.id = 9;
    customer.name = QStringLiteral("ئاراس محەمەد");
    customer.phone = QStringLiteral("0770 555 1212");
    // Negative, so the customer starts in credit and the opening row lowers the closing balance.
    customer.openingBalance = -5000;
    const auto rows = PartyStatementPdfService::customerRows(customer, InvoiceLanguage::english, sampleRecords());
    // The voided invoice gives no row. The 200,000 paid on INV-1 has no receipt record of its own,
    // so it appears as an initial payment. The assertion also guards the indexes used below.
    ASSERT_EQ(rows.size(), 5); // opening, INV-1, its initial payment, INV-2, the receipt
    EXPECT_EQ(rows[0].reference, QStringLiteral("OPEN-9"));
    EXPECT_EQ(rows[2].type, QStringLiteral("Initial payment"));
    // 262,000 in base money at 1,310 is 200 dollars: the row holds the invoice's own currency.
    EXPECT_DOUBLE_EQ(rows[3].debit, 200);
    EXPECT_EQ(rows[4].description, QStringLiteral("INV-2 • Cash"));

    // Holds the time still for the builds below, so the 2026-03-15 they print does not depend on
    // the day of the run.
    FixedClock clock(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    const pdfdoc::BusinessIdentity business{QStringLiteral("ZELTO Market"), QStringLiteral("0750 123 4567"), QString()};
    for (const auto &[language, code] : kurdishAndEnglish) {
        PdfProbe probe(PartyStatementPdfService::buildCustomer(customer, language, sampleRecords(), business),
                       QStringLiteral("statement_customer_%1").arg(QLatin1String(code)));
        probe.pngs();
        const QString text = probe.text();
        // The text is simplified before the search, so a figure and its currency still match when
        // the reader puts several blanks or a line break between them.
        for (const char *figure : {"01/01/2000", "OPEN-9", "-5,000 IQD", "500,000 IQD", "200,000 IQD", "295,000 IQD",
                                   "200 USD", "100 USD", "2026-03-15", "1/1", "IQD • USD • TOMAN • TRY"})
            EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(figure))) << code << " " << figure;
        EXPECT_FALSE(text.contains(QStringLiteral("INV-3")));
        expectBundledFonts(probe);
        if (language == InvoiceLanguage::english) {
            for (const char *label : {"ACCOUNT", "STATEMENT", "Closing balance", "Transaction details", "Sales invoice",
                                      "Payment received", "Credit limit", "Unlimited", "Payment terms", "30 days"})
                EXPECT_TRUE(text.simplified().contains(QString::fromUtf8(label))) << label;
        }
    }
}

// The two records use different units: the purchase is stored in dollars, its payment in base
// money. Only the payment may be divided by the rate; dividing the purchase too would turn 300
// dollars into about 0.23.
TEST(PartyStatementPdf, SupplierPurchasesStayInTheirCurrency)
{
    StatementRecords records;
    StatementRecords::Purchase purchase;
    purchase.id = 4;
    purchase.referenceNo = QStringLiteral("PUR-4");
    purchase.supplierId = 3;
    purchase.date = QDateTime(QDate(2026, 2, 1), QTime(8, 0));
    purchase.total = 300; // dollars, as stored
    purchase.paid = 150;  // 50 at entry and a linked payment of 100 dollars
    purchase.currency = QStringLiteral("USD");
    purchase.exchangeRate = 1310;
    records.purchases.append(purchase);
    StatementRecords::SupplierPayment payment;
    payment.supplierId = 3;
    payment.purchaseId = 4;
    payment.purchaseNo = QStringLiteral("PUR-4");
    payment.amount = 131000; // base money
    payment.currency = QStringLiteral("USD");
    payment.exchangeRate = 1310;
    payment.date = QDateTime(QDate(2026, 2, 5), QTime(8, 0));
    records.supplierPayments.append(payment);
    pdfdoc::SupplierParty supplier;
    supplier.id = 3;
    supplier.name = QStringLiteral("Karwan");
    supplier.company = QStringLiteral("Aso Trading");
    supplier.email = QStringLiteral("aso@example.com");

    // The rows are the purchase, the part paid at entry and the linked payment. The linked one is
    // 131,000 / 1,310 = 100, and the part at entry is what remains of the paid amount: 150 - 100 =
    // 50. Taking the full 150 beside the linked payment would count 100 dollars twice.
    const auto rows = PartyStatementPdfService::supplierRows(supplier, InvoiceLanguage::english, records);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_DOUBLE_EQ(rows[0].debit, 300);
    EXPECT_DOUBLE_EQ(rows[1].credit, 50);
    EXPECT_DOUBLE_EQ(rows[2].credit, 100);

    for (const auto &[language, code] : kurdishAndEnglish) {
        PdfProbe probe(PartyStatementPdfService::buildSupplier(language, records, {QStringLiteral("ZELTO Market"), {}, {}},
                                                               supplier),
                       QStringLiteral("statement_supplier_%1").arg(QLatin1String(code)));
        const QString text = probe.text().simplified();
        // After both payments 300 - 50 - 100 = 150 dollars remain open.
        for (const char *figure : {"300 USD", "150 USD", "Aso Trading", "Email", "aso@example.com", "Karwan"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << code << " " << figure;
    }
}

// The two ends of the range: a party with no records and no opening balance, and a statement long
// enough to run over several pages.
TEST(PartyStatementPdf, EmptyAndLongStatements)
{
    pdfdoc::CustomerParty nobody;
    nobody.id = 77;
    nobody.name = QStringLiteral("Nobody");
    const QString empty = PdfProbe(PartyStatementPdfService::buildCustomer(nobody, InvoiceLanguage::english, {}, {}),
                                   QStringLiteral("statement_empty"))
                              .text();
    // With nothing to list, the notice takes the place of the table, and the closing card must not
    // appear with a balance of nothing.
    EXPECT_TRUE(empty.contains(QStringLiteral("No transactions found.")));
    EXPECT_FALSE(empty.contains(QStringLiteral("Closing balance")));

    pdfdoc::CustomerParty customer;
    customer.id = 9;
    customer.name = QStringLiteral("Aras");
    // The 80 extra invoices and the two valid sample ones make 82 invoice rows, besides the
    // payments, which is meant to need more than one page.
    PdfProbe probe(PartyStatementPdfService::buildCustomer(customer, InvoiceLanguage::kurdish, sampleRecords(80), {}),
                   QStringLiteral("statement_ku_long"));
    const int pages = probe.pageCount();
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(probe.text(page).contains(QStringLiteral("ZELTO Zuzozuva")))
            << page;
    // A single arg() fills both places of %1, so a statement of three pages must end with 3/3.
    EXPECT_TRUE(probe.text(pages).contains(QStringLiteral("%1/%1").arg(pages)));
}

// The party card's terms and the totals line of a closing card: each caption, then its figure in
// the statement's reading order, apart from it (a right-to-left statement reads "قەرز 500,000",
// caption at the right).
TEST(PartyStatementPdf, CaptionsStandBeforeTheirFiguresInTheReadingOrder)
{
    pdfdoc::CustomerParty customer;
    customer.id = 9;
    customer.name = QStringLiteral("ڕێبەر ئەڵماس");
    customer.address = QStringLiteral("گەڕەکی لاوە، هەولێر");
    // Captions are single words because the reader splits the text at spaces: "Payment" stands for
    // "Payment terms". Two languages run right to left and two left to right, so both branches of
    // the final check are used.
    const struct {
        InvoiceLanguage language;
        const char *code;
        QString debit, credit, terms;
        bool rightToLeft;
    } cases[] = {
        {InvoiceLanguage::kurdish, "ku", QStringLiteral("قەرز"), QStringLiteral("پارەدان"), QStringLiteral("ماوەی"), true},
        {InvoiceLanguage::arabic, "ar", QStringLiteral("مدين"), QStringLiteral("دائن"), QStringLiteral("مهلة"), true},
        {InvoiceLanguage::english, "en", QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Payment"), false},
        {InvoiceLanguage::turkish, "tr", QStringLiteral("Borç"), QStringLiteral("Alacak"), QStringLiteral("Ödeme"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const PdfProbe probe(PartyStatementPdfService::buildCustomer(customer, c.language, sampleRecords(), {}),
                             QStringLiteral("statement_card_totals_%1").arg(QLatin1String(c.code)));
        const auto words = probe.words(1);
        // The reader lists a right-to-left word in the order it stands on the page.
        const auto is = [](const QString &word, const QString &text) {
            // Accepts the word as written or with its characters in reverse. The second form can
            // match only for captions the reader returns in page order; the test judges their
            // place and not their spelling.
            QString reversed = text;
            std::reverse(reversed.begin(), reversed.end());
            return word == text || word == reversed;
        };
        // "Payment terms: 30 days", the first of the words that carry the days.
        for (const auto &[caption, figure] : {std::pair{c.terms, QStringLiteral("30")},
                                              std::pair{c.debit, QStringLiteral("500,000")},
                                              std::pair{c.credit, QStringLiteral("200,000")}}) {
            // The cards stand above the table, which shows the same figures.
            std::optional<QRectF> figureBox;
            // Keeps the highest box that carries the figure. On equal height the first one listed
            // stays, because the comparison is strict.
            for (const auto &word : words) {
                if (word.text == figure && (!figureBox || word.box.top() < figureBox->top()))
                    figureBox = word.box;
            }
            // Has to be an ASSERT: the code below dereferences the box, and an empty one must end
            // the test here.
            ASSERT_TRUE(figureBox) << figure.toStdString();
            // Its caption: the nearest on the same line (the card of the other currency has one too).
            std::optional<QRectF> captionBox;
            // Horizontal distance between the centres. It reads figureBox by reference, so it may
            // be called only once the figure has been found.
            const auto distance = [&](const QRectF &box) { return std::abs(box.center().x() - figureBox->center().x()); };
            for (const auto &word : words) {
                // Centres less than 2 points apart in height count as one line, which allows for a
                // caption and a figure whose boxes are not equally tall.
                if (is(word.text, caption) && std::abs(word.box.center().y() - figureBox->center().y()) < 2
                    && (!captionBox || distance(word.box) < distance(*captionBox)))
                    captionBox = word.box;
            }
            ASSERT_TRUE(captionBox) << caption.toStdString();
            // Right to left, the caption must begin more than 3 points beyond the figure's right
            // edge; left to right, the figure begins that far beyond the caption. The gap fails a
            // caption that touches or overlaps its figure, not just one on the wrong side.
            if (c.rightToLeft)
                EXPECT_GT(captionBox->left(), figureBox->right() + 3) << caption.toStdString();
            else
                EXPECT_GT(figureBox->left(), captionBox->right() + 3) << caption.toStdString();
        }
    }
}

// Fills a job card with a ticket, parts, labour, a checklist and an audit trail, and checks that
// stored values are formatted and translated but the user's own data is left as it is.
TEST(ServiceJobCardPdf, PrintsTheTicket)
{
    SampleJobCard card;
    card.ticket.insert({{QStringLiteral("status"), QStringLiteral("awaiting_parts")},
                        {QStringLiteral("customer_name"), QStringLiteral("ئاراس محەمەد")},
                        {QStringLiteral("customer_phone"), QStringLiteral("0770 555 1212")},
                        {QStringLiteral("serial_no"), QStringLiteral("IMEI-3567")},
                        {QStringLiteral("issue"), QStringLiteral("شاشەکە ناکاتەوە")}});
    // One finished and one open step, so the card is built with both states of the checklist.
    const QList<QVariantMap> checklist{{{QStringLiteral("title"), QStringLiteral("Screen test")}, {QStringLiteral("is_completed"), 1}},
                                       {{QStringLiteral("title"), QStringLiteral("Battery test")}, {QStringLiteral("is_completed"), 0}}};
    // Thirty events, step-0 to step-29, more than the card prints. The minute is padded to two
    // digits to keep the timestamps well formed.
    QList<QVariantMap> events;
    for (int i = 0; i < 30; ++i)
        events.append({{QStringLiteral("created_at"), QStringLiteral("2025-01-02T11:%1:00").arg(i, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("action"), QStringLiteral("step-%1").arg(i)},
                       {QStringLiteral("actor"), QStringLiteral("Rebaz")}});
    for (const auto &[language, code] : kurdishAndEnglish) {
        PdfProbe probe(ServiceJobCardPdfService::build(QStringLiteral("هەولێر"), QStringLiteral("0750 123 4567"), checklist,
                                                       events, card.labor, QString::fromLatin1(code), card.parts,
                                                       QStringLiteral("ZELTO Service"), {}, card.ticket),
                       QStringLiteral("job_card_%1").arg(QLatin1String(code)));
        probe.pngs();
        const QString text = probe.text();
        for (const char *figure : {"SRV-2026-000012", "2025-01-02 10:30:00.000", "IMEI-3567", "1500.00", "85.00",
                                   "2.00", "12.50", "25.00", "step-24", "Serial / IMEI", "SLA"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << code << " " << figure;
        // The stored status, job type and labour state read in the document's language.
        for (const char *stored : {"awaiting_parts", "repair"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(stored))) << code << " " << stored;
        if (QLatin1String(code) == QLatin1String("en")) {
            for (const char *word : {"Awaiting parts", "Repair", "planned"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
        } else {
            // In English the labour state reads the same as its stored value, so only the Kurdish
            // card can show that it is translated.
            EXPECT_FALSE(text.contains(QStringLiteral("planned")));
        }
        // The trail stops after 25 events: step-24 is the last one printed, as checked above, and
        // step-25 must be missing.
        EXPECT_FALSE(text.contains(QStringLiteral("step-25")));
        const int pages = probe.pageCount();
        // The number of pages is left open, since it may differ between languages. The last page
        // must show its own number as the total, with or without blanks around the slash.
        EXPECT_TRUE(probe.text(pages).contains(QRegularExpression(QStringLiteral("%1 ?/ ?%1").arg(pages))));
        expectBundledFonts(probe);
        if (QLatin1String(code) == QLatin1String("en")) {
            for (const char *label : {"SERVICE JOB CARD", "Intake & diagnosis", "Spare parts", "Labor & hours",
                                      "Quality checklist", "Customer handover sign-off", "Audit trail"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
        }
    }
}
