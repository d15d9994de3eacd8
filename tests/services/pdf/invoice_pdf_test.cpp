/*
 * Builds PDFs from altered sample invoices and reads them back, so the checks apply to the
 * finished page and not to the steps that made it. A typical test takes a document from
 * sampleInvoice, changes the fields it is about, passes it to PdfService::buildInvoice and hands
 * the bytes to a PdfProbe, whose text, page count, fonts or info it then compares. Links and the
 * QR code are read by command-line tools run on the probe's file, while the parsing of social
 * entries is checked on PdfService directly. The tests share no state, and each probe gets a name
 * of its own.
 */
#include "pdf_probe.h"

#include "sample_documents.h"
#include "services/pdf/pdf_service.h"
#include "support/qt_printers.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(InvoicePdf, RendersInKurdishEnglishAndArabic)
{
    // The name serves twice: it labels the probe's output and is streamed into the expectations,
    // so a failure tells which language broke.
    for (const auto &[language, name] : {std::pair{InvoiceLanguage::kurdish, "invoice_ku"},
                                         std::pair{InvoiceLanguage::english, "invoice_en"},
                                         std::pair{InvoiceLanguage::arabic, "invoice_ar"}}) {
        const QByteArray bytes = PdfService::buildInvoice(sampleInvoice(language));
        PdfProbe probe(bytes, QString::fromLatin1(name));
        EXPECT_EQ(probe.pageCount(), 1) << name;
        const QString text = probe.text();
        EXPECT_TRUE(text.contains(QStringLiteral("INV-2026-000042"))) << name;
        // An out parameter of probe.fonts: it starts false, so the check below passes only if the
        // call sets it.
        bool embedded = false;
        const QStringList fonts = probe.fonts(&embedded);
        EXPECT_TRUE(embedded) << name;
        EXPECT_TRUE(onlyBundledFonts(fonts)) << name << " " << fonts.join(QLatin1Char(',')).toStdString();
        probe.pngs();
    }
}

TEST(InvoicePdf, PrintsFiguresInTheDocumentCurrency)
{
    // The edited document is kept in a variable because the verification code further down must be
    // worked out from the same fields that were printed.
    pdfdoc::InvoiceDocument doc = sampleInvoice(InvoiceLanguage::english);
    PdfProbe probe(PdfService::buildInvoice(doc), QStringLiteral("invoice_en_figures"));
    const QString text = probe.text();
    // Lines 2×10, 1×11, 1×12 dollars; paid 10 of 43.
    for (const char *figure : {"20 $", "11 $", "12 $", "43 $", "33 $", "10 $"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << figure;
    for (const char *label : {"INVOICE", "BILL TO", "PRODUCT", "QTY", "PAYMENT INFORMATION", "Subtotal", "TOTAL",
                              "DUE", "Thank you for your business.", "Page", "1/1", "VERIFY ", "2 PCS", "1 CTN",
                              "SN: SN-A1 · SN-A2", "05/03/2026 14:30"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
    // Recomputed from the document instead of written out, so the test ties the footer to the code
    // function without fixing a literal that would change with the sample's fields.
    const QString code = PdfService::_verificationCode(PdfService::invoiceVerificationFields(doc));
    EXPECT_TRUE(text.contains(QStringLiteral("VERIFY ") + code));
    EXPECT_TRUE(probe.info().contains(QStringLiteral("Invoice INV-2026-000042")));
}

// Pins the tolerance for calling an invoice paid: with a total of 100, a payment of 99.99 leaves
// one cent and counts as settled, while 99.98 leaves two cents and is still due.
TEST(InvoicePdf, PaidInFullAtOneCent)
{
    // One line only, so that price times quantity, 100 × 1, is the whole total.
    pdfdoc::InvoiceDocument doc = sampleInvoice(InvoiceLanguage::english, 1);
    doc.exchangeRate = 0; // taken as 1
    doc.currency = QStringLiteral("IQD");
    doc.items[0].unitPrice = 100;
    doc.items[0].qty = 1;
    // In double arithmetic 100 - 99.99 comes out a hair above 0.01, so a bare "more than 0.01"
    // test would call this invoice due. Keep that in mind when changing the comparison.
    doc.paid = 99.99;
    const QString paid = PdfProbe(PdfService::buildInvoice(doc), QStringLiteral("invoice_paid")).text();
    // The match is case-sensitive: it looks for the capitals of the summary label, not for the
    // word "due" in running text.
    EXPECT_FALSE(paid.contains(QStringLiteral("DUE")));
    EXPECT_FALSE(paid.contains(QStringLiteral("Balance")));
    EXPECT_TRUE(paid.contains(QStringLiteral("99.99 IQD")));
    // The same document is built again with just the payment changed, so the labels that now
    // appear can come from nothing but the extra cent.
    doc.paid = 99.98;
    const QString due = PdfProbe(PdfService::buildInvoice(doc), QStringLiteral("invoice_due")).text();
    EXPECT_TRUE(due.contains(QStringLiteral("DUE")));
    EXPECT_TRUE(due.contains(QStringLiteral("Balance")));
}

// The override, not the sum of the lines, is what the payment is measured against. The line comes
// to 500 and 300 is paid, which would leave 200 due; against the override of 250 the invoice is
// covered.
TEST(InvoicePdf, TotalOverrideDecidesDueAndPaidState)
{
    pdfdoc::InvoiceDocument doc = sampleInvoice(InvoiceLanguage::english, 1);
    doc.exchangeRate = 1;
    doc.currency = QStringLiteral("IQD");
    doc.items[0].qty = 1;
    doc.items[0].unitPrice = 500;
    doc.paid = 300;
    doc.totalOverride = 250;
    const QString text = PdfProbe(PdfService::buildInvoice(doc), QStringLiteral("invoice_override")).text();
    EXPECT_TRUE(text.contains(QStringLiteral("250 IQD")));
    // The line's own amount must still be printed as it is: the override replaces the total
    // without rewriting the lines.
    EXPECT_TRUE(text.contains(QStringLiteral("500 IQD")));
    EXPECT_FALSE(text.contains(QStringLiteral("DUE")));
}

TEST(InvoicePdf, QuotationShowsValidityAndApproval)
{
    pdfdoc::InvoiceDocument doc = sampleInvoice(InvoiceLanguage::english);
    // This flag turns the same document into a quotation: the headings change, the approval block
    // appears and the payment section goes. The document number stays, and the PDF info says
    // "Estimate" in place of "Invoice".
    doc.isEstimate = true;
    doc.paymentMethod = QStringLiteral("Quotation");
    doc.paid = 0;
    // Printed day first, so 1 April 2026 must read 01/04/2026; a month-first format would give
    // 04/01/2026 and fail.
    doc.validUntil = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    doc.documentNote = QStringLiteral("Delivery within 3 days.");
    PdfProbe probe(PdfService::buildInvoice(doc), QStringLiteral("quotation_en"));
    probe.pngs();
    const QString text = probe.text();
    for (const char *label : {"QUOTATION", "QUOTATION ITEMS", "QUOTATION SUMMARY", "Valid until", "01/04/2026",
                              "QUOTATION APPROVAL", "Customer acceptance", "Authorized signature",
                              "Delivery within 3 days."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
    EXPECT_FALSE(text.contains(QStringLiteral("PAYMENT INFORMATION")));
    EXPECT_TRUE(probe.info().contains(QStringLiteral("Estimate INV-2026-000042")));
}

TEST(InvoicePdf, EmptyLineListPrintsTheDashRow)
{
    // Zero lines is valid input: the document must still be built, with a placeholder row in the
    // table and amounts of zero.
    pdfdoc::InvoiceDocument doc = sampleInvoice(InvoiceLanguage::english, 0);
    const QString text = PdfProbe(PdfService::buildInvoice(doc), QStringLiteral("invoice_empty")).text();
    EXPECT_TRUE(text.contains(QStringLiteral("No items added")));
    // The dash of the empty row is prepared like every cell text (an em dash prints as "-").
    EXPECT_TRUE(text.contains(QStringLiteral("-")));
    EXPECT_TRUE(text.contains(QStringLiteral("0 $")));
}

TEST(InvoicePdf, LongInvoiceFlowsOverPagesWithFooterOnEach)
{
    // 120 lines are enough to force several page breaks. The exact page count depends on the
    // layout, so the test asks for three or more and takes the real number from the probe.
    pdfdoc::InvoiceDocument doc = sampleInvoice(InvoiceLanguage::kurdish, 120);
    PdfProbe probe(PdfService::buildInvoice(doc), QStringLiteral("invoice_ku_120"));
    const int pages = probe.pageCount();
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        const QString text = probe.text(page);
        // The total has to be known on every page, the first included: on page 2 of 5 this looks
        // for "2/5".
        EXPECT_TRUE(text.contains(QStringLiteral("%1/%2").arg(page).arg(pages))) << page;
        // The verification code is repeated on each page, so a single sheet can still be matched
        // to its invoice.
        EXPECT_TRUE(text.contains(QStringLiteral("VERIFY "))) << page;
        // The header stands once, on the first page.
        EXPECT_EQ(text.contains(QStringLiteral("#INV-2026-000042")), page == 1) << page;
    }
    EXPECT_TRUE(probe.text(1).contains(QStringLiteral("#")));
    // The last page must carry the number 120, the count of lines asked for, which shows that the
    // table ran to its end.
    EXPECT_TRUE(probe.text(pages).contains(QStringLiteral("120")));
    bool embedded = false;
    EXPECT_TRUE(onlyBundledFonts(probe.fonts(&embedded)));
    EXPECT_TRUE(embedded);
    probe.pngs(50);
}

TEST(InvoicePdf, FooterQrCodeDecodesToTheWhatsAppLink)
{
    pdfdoc::InvoiceDocument doc = sampleInvoice(InvoiceLanguage::english, 1);
    PdfProbe probe(PdfService::buildInvoice(doc), QStringLiteral("invoice_qr"));
    // The image is written beside the probe's PDF, so both tools work in the same directory.
    const QString dir = QFileInfo(probe.path()).absolutePath();
    // At 300 dots per inch the small code has enough pixels per module to be decoded. -singlefile
    // converts one page and adds no page number to the file name; without it the fixed name passed
    // to zbarimg below would not match.
    PdfProbe::run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                                               QStringLiteral("-singlefile"), probe.path(), dir + QStringLiteral("/invoice_qr_hi")});
    // --raw leaves out the "QR-Code:" prefix, so the output is the encoded text and a line break,
    // which trimmed() removes before the comparison.
    const QString decoded = PdfProbe::run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                                                    dir + QStringLiteral("/invoice_qr_hi.png")});
    EXPECT_EQ(decoded.trimmed(), QStringLiteral("https://wa.me/9647501234567"));
}

// The footer's social chips and QR tile are links to their destinations, on the last page only; an
// entry without a destination links nowhere.
TEST(InvoicePdf, SocialChipsAndTheQrTileAreLinks)
{
    struct Case
    {
        const char *name;
        QString socialLine, website;
        int lines;
        QStringList links; // distinct addresses, sorted
        // Counted from 1. A negative value means the last page, whatever its number; 0 goes with
        // an empty link list, where the page is not compared.
        int expectedPage;
    };
    // Numbers are reduced to digits for the link: "+964 750 123 4567" gives wa.me/9647501234567,
    // and a local number keeps its leading zero. A page name with a space, a bare phone number and
    // "localhost" give no link at all.
    const Case cases[] = {
        {"sample profile", QStringLiteral("fb: zeltomarket • insta: @zelto.market • wa: +964 750 123 4567"), QStringLiteral("zelto.example"), 1,
         {QStringLiteral("https://wa.me/9647501234567"), QStringLiteral("https://www.facebook.com/zeltomarket"),
          QStringLiteral("https://www.instagram.com/zelto.market"), QStringLiteral("https://zelto.example")},
         1},
        // Characters that could read as syntax reach the link percent-encoded.
        {"a quote and a backslash in a handle", QStringLiteral("telegram: o'neil\\shop"), QString(), 1,
         {QStringLiteral("https://t.me/o%27neil%5Cshop")}, 1},
        {"no destination", QStringLiteral("fb: My Page • 0750 123 4567"), QStringLiteral("localhost"), 1, {}, 0},
        {"three pages", QStringLiteral("wa: 07501234567"), QString(), 120, {QStringLiteral("https://wa.me/07501234567")}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pdfdoc::InvoiceDocument doc = sampleInvoice(InvoiceLanguage::english, c.lines);
        doc.business.socialLine = c.socialLine;
        doc.business.website = c.website;
        // The pointer difference is the case's index, 0 to 3, which gives each case its own output
        // name. It works only because c is a reference into the array; a copy would break it.
        PdfProbe probe(PdfService::buildInvoice(doc), QStringLiteral("invoice_links_") + QString::number(int(&c - cases)));
        EXPECT_TRUE(probe.qpdfComplaint().isEmpty()) << probe.qpdfComplaint().toStdString();
        const int pages = probe.pageCount();
        QStringList links;
        QSet<int> onPages;
        for (const QString &line : PdfProbe::run(QStringLiteral("pdfinfo"), {QStringLiteral("-url"), probe.path()}).split(QLatin1Char('\n'))) {
            // pdfinfo pads its columns with spaces; simplified() reduces them to one, so the
            // fields are page, type and address. Addresses hold no spaces, as such characters are
            // percent-encoded.
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            // Skips the heading row, whose second field is not "Annotation", and the empty piece
            // after the last line break.
            if (fields.size() < 3 || fields[1] != QLatin1String("Annotation"))
                continue;
            onPages.insert(fields[0].toInt());
            // A chip and the QR tile may lead to the same address, so repeats are dropped here,
            // while the page above is recorded for every one of them.
            if (!links.contains(fields[2]))
                links << fields[2];
        }
        // Both lists are sorted, so the order in which the links were written does not matter.
        links.sort();
        QStringList expected = c.links;
        expected.sort();
        EXPECT_EQ(links, expected);
        // Without links onPages stays empty and would never equal a set holding page 0.
        if (!expected.isEmpty()) {
            EXPECT_EQ(onPages, QSet<int>{c.expectedPage < 0 ? pages : c.expectedPage});
        }
    }
}

TEST(InvoicePdf, WebsiteQrWhenThereIsNoWhatsApp)
{
    const auto entries = PdfService::_parseSocialEntries(QStringLiteral("fb: My Page • insta: @shop • 0750 123 4567"),
                                                         QString());
    // Stops the test here if the count is off, since the lines below index into the list. The
    // empty website must not add a fourth entry.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].kind, QStringLiteral("facebook"));
    EXPECT_FALSE(entries[0].destination.has_value()); // a page name with a space is no handle
    EXPECT_EQ(entries[1].kind, QStringLiteral("instagram"));
    EXPECT_EQ(entries[1].destination.value_or(QString()), QStringLiteral("https://www.instagram.com/shop"));
    // A number without a prefix is kept as an entry of the general kind; it is not guessed to be a
    // WhatsApp number.
    EXPECT_EQ(entries[2].kind, QStringLiteral("social"));

    const auto site = PdfService::_parseSocialEntries(QString(), QStringLiteral("zelto.example"));
    ASSERT_EQ(site.size(), 1);
    EXPECT_EQ(site[0].destination.value_or(QString()), QStringLiteral("https://zelto.example"));
    // A website that cannot be linked still yields an entry, so its text can be shown; just the
    // destination is absent.
    EXPECT_FALSE(PdfService::_parseSocialEntries(QString(), QStringLiteral("localhost"))[0].destination.has_value());

    PdfService::SocialEntry longValue{QStringLiteral("website"), QStringLiteral("https://www.averyveryverylongdomain.example/"), {}};
    EXPECT_EQ(longValue.compactValue(), QStringLiteral("averyveryverylongd..."));
}

// A service invoice's labour line has no product: its name and unit are the program's own words
// ("Service • " and the work, unit "service"), read in the document's language.
TEST(InvoicePdf, AServiceLineReadsInTheDocumentsLanguage)
{
    const struct
    {
        InvoiceLanguage language;
        const char *name;
        QString service;
    } cases[] = {
        {InvoiceLanguage::arabic, "invoice_service_ar", QStringLiteral("خدمة")},
        {InvoiceLanguage::kurdish, "invoice_service_ku", QStringLiteral("خزمەت")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pdfdoc::InvoiceDocument doc = sampleInvoice(c.language, 1);
        // Without a product id the line counts as labour, and its name and unit are open to
        // translation.
        doc.items[0].product.id.reset();
        doc.items[0].product.name = QStringLiteral("Service • Screen repair");
        doc.items[0].unitLabel = QStringLiteral("service");
        QString text = PdfProbe(PdfService::buildInvoice(doc), QString::fromLatin1(c.name)).text();
        // Text extraction may put spaces or line breaks inside words, above all in right-to-left
        // text, so all white space goes before the search. That is why "Screen repair" is looked
        // for as one word below.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(c.service)) << text.toStdString();
        // Ignoring case covers both English words at once: "Service" from the name and "service"
        // from the unit.
        EXPECT_FALSE(text.contains(QStringLiteral("service"), Qt::CaseInsensitive)) << text.toStdString();
        // The description of the work is the user's own text and must come through untranslated.
        EXPECT_TRUE(text.contains(QStringLiteral("Screenrepair")));
    }
}
