/*
 * Takes sales and purchases through the tax service and checks the rows, hashes and payload texts
 * that result. Data runs one way: a source row is captured as a draft document with lines,
 * finalizing gives the draft its hash and supersedes the revision before it, and an e-invoice
 * payload is generated from it and then marked exported. The order is binding: a rate must be in
 * force before capture, a draft can't give a payload, and a payload that has gone out can't
 * change. The suites share the fixture's database, its service object and its actor, and mostly
 * read back with plain SQL what the service stored.
 */
#include "core/json_text.h"

#include "tax_fixture.h"

using namespace tax_test;

namespace {

// The helpers read the tables directly, so an assertion sees what was stored, not what a service
// call chose to return. The later suites derive from this class to keep them.
class TaxCaptureTest : public TaxFixture
{
protected:
    // An id whose row is gone gives an empty map, which the recapture test relies on to show that
    // a draft was replaced.
    QVariantMap document(qint64 id) { return row(QStringLiteral("SELECT * FROM tax_documents WHERE id = ?"), {id}); }
    // Sorting by line_no makes the indexes meaningful: element 0 is the document's first line,
    // whatever order the database would return.
    QList<QVariantMap> lines(qint64 id)
    {
        return sql::select(raw(), QStringLiteral("SELECT * FROM tax_document_lines WHERE tax_document_id = ? ORDER BY line_no"), {id});
    }
    // A missing key or an SQL NULL reads as 0, so a wrong column name shows up only where the
    // expected amount isn't zero.
    double real(const QVariantMap &map, const char *key) { return map.value(QLatin1String(key)).toDouble(); }
};

TEST_F(TaxCaptureTest, DiscountIsSharedByLineAndTaxAddedOnTop)
{
    // STANDARD has no rate of its own, and capture refuses a line without one, so the rate has to
    // come before the capture.
    standardRate(15);
    // The discount of 100 on 1000 is spread by line amount. Tea, at 600, bears 60, which leaves
    // 540 taxable and 81 tax. Rice, at 400, bears 40, which leaves 360 and 54. Together 900 + 135
    // = 1035, the total stored on the invoice.
    const qint64 id = invoice(QStringLiteral("S-1"), QStringLiteral("2025-03-01T10:20:30.123"), 1000, 100, 1035,
                              {{QStringLiteral("Tea"), 2, 300, 600}, {QStringLiteral("Rice"), 4, 100, 400}});
    const qint64 doc = tax.captureInvoice(id, actor);
    const QList<QVariantMap> stored = lines(doc);
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_DOUBLE_EQ(real(stored[0], "discount_amount"), 60);
    EXPECT_DOUBLE_EQ(real(stored[0], "taxable_amount"), 540);
    EXPECT_DOUBLE_EQ(real(stored[0], "tax_amount"), 81);
    EXPECT_DOUBLE_EQ(real(stored[1], "taxable_amount"), 360);
    const QVariantMap header = document(doc);
    // The invoice was given a full timestamp; the document keeps just the calendar day.
    EXPECT_EQ(header.value(QStringLiteral("issue_date")).toString(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(header.value(QStringLiteral("party_type")).toString(), QStringLiteral("cash"));
    EXPECT_EQ(header.value(QStringLiteral("party_name")).toString(), QStringLiteral("Cash customer"));
    EXPECT_DOUBLE_EQ(real(header, "total_amount"), 1035);
    // The recomputed 1035 equals the source total, so there is no discrepancy to warn about.
    EXPECT_EQ(header.value(QStringLiteral("validation_status")).toString(), QStringLiteral("valid"));
    EXPECT_EQ(header.value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
    // Both lines carry the same code and rate, so they are summed into a single breakdown row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_document_breakdowns WHERE tax_document_id = ?"), {doc}).toInt(), 1);
    // Ordering by id downwards picks the newest event, so earlier audit rows wouldn't disturb the
    // check.
    EXPECT_EQ(scalar(QStringLiteral("SELECT action FROM tax_audit_events ORDER BY id DESC LIMIT 1")).toString(), QStringLiteral("captured"));
}

TEST_F(TaxCaptureTest, InclusiveRatesTakeTheTaxOutOfTheNet)
{
    // With an inclusive rate the net already holds the tax, so taxable = net / (1 + rate / 100):
    // 110 at 10% gives 100 and 10 tax. At 0% the divisor is 1 and the whole 110 stays taxable.
    struct Case {
        double rate;
        double net;
        double taxable;
        double tax;
    };
    const Case cases[] = {{10, 110, 100, 10}, {0, 110, 110, 0}};
    int n = 0;
    for (const Case &c : cases) {
        // Removes the rate of the pass before, so the one added next is the only STANDARD rate
        // that capture can find.
        exec(QStringLiteral("DELETE FROM tax_rates WHERE tax_code_id = ?"), {codeId(QStringLiteral("STANDARD"))});
        standardRate(c.rate, true);
        // The net also serves as the source total, since an inclusive tax adds nothing on top. The
        // counter gives each pass its own invoice number.
        const qint64 id = invoice(QStringLiteral("I-%1").arg(++n), QStringLiteral("2025-03-01"), c.net, 0, c.net,
                                  {{QStringLiteral("Tea"), 1, c.net, c.net}});
        const QVariantMap line = lines(tax.captureInvoice(id, actor)).first();
        EXPECT_DOUBLE_EQ(real(line, "taxable_amount"), c.taxable) << c.rate;
        EXPECT_DOUBLE_EQ(real(line, "tax_amount"), c.tax) << c.rate;
        // The line total stays at the net; adding the tax to it again would give 120 in the first
        // case.
        EXPECT_DOUBLE_EQ(real(line, "line_total"), c.net) << c.rate;
    }
}

TEST_F(TaxCaptureTest, ValidationToleranceDependsOnTheCurrency)
{
    // At a zero rate the recomputed total is just the line's 1000, so sourceTotal minus 1000 is
    // the discrepancy under test.
    standardRate(0);
    struct Case {
        bool sale;
        const char *currency;
        double sourceTotal;
        const char *status;
    };
    // Sales keep base money whatever they were sold in, so they take the base currency's tolerance;
    // purchases keep their own currency and take its tolerance.
    const Case cases[] = {{true, "IQD", 1001, "valid"},     {true, "IQD", 1001.000001, "warning"},
                          {true, "USD", 1001, "valid"},     {false, "USD", 1000.01, "valid"},
                          {false, "USD", 1000.02, "warning"}, {false, "IQD", 1001, "valid"}};
    int n = 0;
    for (const Case &c : cases) {
        const QString no = QStringLiteral("V-%1").arg(++n);
        // This local hides the fixture's lines() inside the loop; the loop needs only the document
        // header.
        const QList<Line> lines = {{QStringLiteral("Tea"), 1, 1000, 1000}};
        // Each arm creates its source row and captures it at once. The purchase helper has no
        // discount argument, so its total follows the net directly.
        const qint64 doc = c.sale ? tax.captureInvoice(invoice(no, QStringLiteral("2025-03-01"), 1000, 0, c.sourceTotal, lines,
                                                               QLatin1String(c.currency), 1310),
                                                       actor)
                                  : tax.capturePurchase(purchase(no, QStringLiteral("2025-03-01"), 1000, c.sourceTotal, lines,
                                                                 QLatin1String(c.currency), 1310),
                                                        actor);
        // A discrepancy doesn't stop the capture: the document is stored either way and only its
        // validation_status differs.
        EXPECT_EQ(document(doc).value(QStringLiteral("validation_status")).toString(), QLatin1String(c.status))
            << (c.sale ? "sale " : "purchase ") << c.currency << " " << c.sourceTotal;
    }
}

TEST_F(TaxCaptureTest, RefusalsLeaveNothingBehind)
{
    // The source rows are made up front, each with one reason to be refused. No rate is set in
    // this test, so the messages for the voided and badly dated invoices also show that those
    // checks come before the rate lookup.
    const qint64 noLines = invoice(QStringLiteral("N-1"), QStringLiteral("2025-03-01"), 0, 0, 0, {});
    const qint64 badDate = invoice(QStringLiteral("N-2"), QStringLiteral("yesterday"), 10, 0, 10, {{QStringLiteral("Tea"), 1, 10, 10}});
    const qint64 voided = invoice(QStringLiteral("N-3"), QStringLiteral("2025-03-01"), 10, 0, 10, {{QStringLiteral("Tea"), 1, 10, 10}});
    // Set by SQL, so the test depends on the flag alone and not on how an invoice gets voided.
    exec(QStringLiteral("UPDATE invoices SET is_voided = 1 WHERE id = ?"), {voided});
    const qint64 fine = invoice(QStringLiteral("N-4"), QStringLiteral("2025-03-01"), 10, 0, 10, {{QStringLiteral("Tea"), 1, 10, 10}});
    struct Case {
        // Holds the call unexecuted, so that the loop can run it inside failure() and compare the
        // error text.
        std::function<void()> call;
        const char *message;
    };
    // _capture is called directly in the first case because captureInvoice takes no source kind,
    // so an unsupported one can't be passed through it.
    const Case cases[] = {
        {[&] { tax._capture(QStringLiteral("manual"), 1, actor); }, "Unsupported fiscal source"},
        {[&] { tax.captureInvoice(999, actor); }, "The source document was not found"},
        {[&] { tax.captureInvoice(noLines, actor); }, "The source document has no lines"},
        {[&] { tax.captureInvoice(voided, actor); }, "A voided invoice cannot become a tax document"},
        {[&] { tax.captureInvoice(badDate, actor); }, "The source issue date is invalid"},
        // STANDARD has no rate until the accountant adds one.
        {[&] { tax.captureInvoice(fine, actor); }, "No effective tax rate exists for the selected date and tax code"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure(c.call), QLatin1String(c.message));
    // Checked once after the whole loop: a row left by any of the refused calls would make the
    // count non-zero. The audit table has to be empty too, so a refused capture isn't recorded as
    // an event.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_documents")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_audit_events")).toInt(), 0);
}

// Shows where a line's tax code comes from. The product's profile is asked first, the party's
// profile is the fallback, and an exemption is written only when the resulting code calls for it.
TEST_F(TaxCaptureTest, ProfilesDecideTheCodeAndTheExemption)
{
    standardRate(15);
    // The exemption has no end date and starts before the invoices of this test, so it is in force
    // for them.
    const qint64 exemption = tax.saveTaxExemption(actor, QStringLiteral("C-9"), QStringLiteral("Medicine"), QStringLiteral("MED"),
                                                  day(2024, 1, 1), std::nullopt);
    const qint64 medicine = product(QStringLiteral("Aspirin"), QStringLiteral("A1"));
    const qint64 bread = product(QStringLiteral("Bread"), QStringLiteral("B1"));
    // The two optional codes come purchase first, then sales. Aspirin gets EXEMPT in the sales
    // place, so a sale uses it; swapping the two arguments would still compile and would send the
    // sale to the fallback.
    tax.assignProductTaxProfile(actor, {}, QStringLiteral("3004"), exemption, medicine, std::nullopt,
                                codeId(QStringLiteral("EXEMPT")), day(2024, 1, 1));
    // A product profile without a sales code falls through to the party profile (the business's here).
    tax.assignProductTaxProfile(actor, {}, {}, exemption, bread, codeId(QStringLiteral("ZERO")), std::nullopt, day(2024, 1, 1));
    const qint64 id = invoice(QStringLiteral("P-1"), QStringLiteral("2025-03-01"), 300, 0, 300,
                              {{QStringLiteral("Aspirin"), 1, 100, 100, medicine}, {QStringLiteral("Bread"), 1, 200, 200, bread}});
    const QList<QVariantMap> stored = lines(tax.captureInvoice(id, actor));
    // The line keeps the exemption's code and its reason text, not just a reference to the
    // exemption.
    EXPECT_EQ(stored[0].value(QStringLiteral("tax_code")).toString(), QStringLiteral("EXEMPT"));
    EXPECT_EQ(stored[0].value(QStringLiteral("exemption_code")).toString(), QStringLiteral("MED"));
    EXPECT_EQ(stored[0].value(QStringLiteral("exemption_reason")).toString(), QStringLiteral("Medicine"));
    // Bread's ZERO sits in the purchase place and is ignored for a sale, so the line ends up with
    // STANDARD.
    EXPECT_EQ(stored[1].value(QStringLiteral("tax_code")).toString(), QStringLiteral("STANDARD"));
    // Bread's profile names the exemption as well, but a STANDARD line is taxed and must not carry
    // it. An SQL NULL and an empty text both compare equal to QString().
    EXPECT_EQ(stored[1].value(QStringLiteral("exemption_code")).toString(), QString());

    // An exempt code without an exemption is refused.
    const qint64 plain = product(QStringLiteral("Syrup"), QStringLiteral("S1"));
    // OUT is another code that needs an exemption, and this profile gives none, so the assignment
    // succeeds and the refusal comes only at capture.
    tax.assignProductTaxProfile(actor, {}, {}, std::nullopt, plain, std::nullopt, codeId(QStringLiteral("OUT")), day(2024, 1, 1));
    const qint64 refused = invoice(QStringLiteral("P-2"), QStringLiteral("2025-03-01"), 10, 0, 10,
                                   {{QStringLiteral("Syrup"), 1, 10, 10, plain}});
    EXPECT_EQ(failure([&] { tax.captureInvoice(refused, actor); }), QStringLiteral("This tax category requires a valid exemption reason"));
}

// A draft may be thrown away and rebuilt, but a finalized document has to stay, so the same call
// has two outcomes depending on the status of the latest revision.
TEST_F(TaxCaptureTest, CapturingAgainReplacesADraftOrOpensARevision)
{
    standardRate(15);
    const qint64 id = invoice(QStringLiteral("R-1"), QStringLiteral("2025-03-01"), 100, 0, 115, {{QStringLiteral("Tea"), 1, 100, 100}});
    const qint64 first = tax.captureInvoice(id, actor);
    // The replacement is a new row under a new id, still revision 1. A caller must go on with the
    // returned id, because the earlier one no longer finds anything.
    const qint64 again = tax.captureInvoice(id, actor);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_documents")).toInt(), 1);
    EXPECT_EQ(document(again).value(QStringLiteral("revision")).toInt(), 1);
    EXPECT_TRUE(document(first).isEmpty());
    // From here the document can't be replaced, so the next capture has to open revision 2 and
    // point back through supersedes_id.
    tax.finalizeTaxDocument(again, actor);
    const qint64 second = tax.captureInvoice(id, actor);
    EXPECT_EQ(document(second).value(QStringLiteral("revision")).toInt(), 2);
    EXPECT_EQ(document(second).value(QStringLiteral("supersedes_id")).toLongLong(), again);
}

// Adds no members; it gives the finalizing tests their own suite name while keeping the row
// readers.
class TaxFinalizeTest : public TaxCaptureTest
{
};

// Follows one invoice over two revisions to see that the hashes form a chain and that payloads
// made from the old revision stop being usable.
TEST_F(TaxFinalizeTest, FinalizingChainsRevisionsAndCancelsOldPayloads)
{
    standardRate(15);
    const qint64 id = invoice(QStringLiteral("F-1"), QStringLiteral("2025-03-01"), 100, 0, 115, {{QStringLiteral("Tea"), 1, 100, 100}});
    const qint64 r1 = tax.captureInvoice(id, actor);
    // A draft has no hash yet; finalizing is what fills it in.
    EXPECT_EQ(tax.taxDocumentDetails(r1).value(QStringLiteral("document")).toMap().value(QStringLiteral("document_hash")).toString(),
              QString());
    // The padded name shows that the actor is trimmed before it is stored as finalized_by.
    tax.finalizeTaxDocument(r1, QStringLiteral(" Owner "));
    // The second attempt uses another actor and must fail without touching the row. The row is
    // read after it, so finding "Owner" there proves that nothing was overwritten.
    EXPECT_EQ(failure([&] { tax.finalizeTaxDocument(r1, actor); }), QStringLiteral("Only a draft tax document can be finalized"));
    const QVariantMap first = document(r1);
    // The first revision has no predecessor, so its link in the chain is empty.
    EXPECT_EQ(first.value(QStringLiteral("previous_document_hash")).toString(), QString());
    EXPECT_EQ(first.value(QStringLiteral("finalized_by")).toString(), QStringLiteral("Owner"));
    const QString hash1 = first.value(QStringLiteral("document_hash")).toString();
    // The length of a SHA-256 written as hex digits.
    EXPECT_EQ(hash1.size(), 64);
    // Two payloads of the same document, one left as generated and one marked exported, because
    // superseding has to cancel both kinds.
    const qint64 ubl = tax.generateEInvoice(r1, actor, QStringLiteral("UBL-2.1")).value(QStringLiteral("id")).toLongLong();
    const qint64 json = tax.generateEInvoice(r1, actor, QStringLiteral("JSON-1.0")).value(QStringLiteral("id")).toLongLong();
    tax.markEInvoiceExported(json, actor);

    const qint64 r2 = tax.captureInvoice(id, actor);
    // Revision 1 is already final, so capturing gave a second draft, and finalizing that one takes
    // the first out of use.
    tax.finalizeTaxDocument(r2, actor);
    // The new revision stores the hash of the one before it, so a change to the old hash would
    // show as a broken link.
    EXPECT_EQ(document(r2).value(QStringLiteral("previous_document_hash")).toString(), hash1);
    EXPECT_EQ(document(r1).value(QStringLiteral("status")).toString(), QStringLiteral("superseded"));
    // Superseding changes the status but must leave the hash alone, or the link just checked would
    // no longer match.
    EXPECT_EQ(document(r1).value(QStringLiteral("document_hash")).toString(), hash1);
    for (const qint64 payload : {ubl, json}) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM e_invoice_documents WHERE id = ?"), {payload}).toString(), QStringLiteral("cancelled"));
        // Exactly one event for each payload: none would hide the cancellation, and two would mean
        // it ran twice.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM e_invoice_events WHERE e_invoice_id = ? AND event_type = 'superseded'"),
                         {payload})
                      .toInt(),
                  1);
        // A cancelled payload is never handed out again.
        EXPECT_EQ(failure([&] { tax.eInvoiceForExport(payload); }),
                  QStringLiteral("This e-invoice cannot be exported from its current status"));
        // Marking an exported payload again is normally accepted without effect; once it is
        // cancelled, the same call is an error.
        EXPECT_EQ(failure([&] { tax.markEInvoiceExported(payload, actor); }),
                  QStringLiteral("This e-invoice cannot be exported from its current status"));
    }
}

// 15% on 100 makes 115, but the invoice says 100. The gap of 15 is beyond the IQD tolerance of 1,
// so capture stores a draft with a warning and finalizing refuses it.
TEST_F(TaxFinalizeTest, AWarningDraftStaysADraft)
{
    standardRate(15);
    const qint64 id = invoice(QStringLiteral("W-1"), QStringLiteral("2025-03-01"), 100, 0, 100, {{QStringLiteral("Tea"), 1, 100, 100}});
    const qint64 doc = tax.captureInvoice(id, actor);
    EXPECT_EQ(failure([&] { tax.finalizeTaxDocument(doc, actor); }),
              QStringLiteral("Resolve the source-total discrepancy before finalizing"));
    EXPECT_EQ(document(doc).value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
}

// Rebuilds the hashed text from what the service reads back. If a stored value came back different
// from the one that was hashed, even in its number format, the two hashes would differ.
TEST_F(TaxFinalizeTest, TheStoredHashIsTheHashOfTheStoredRows)
{
    standardRate(15);
    const qint64 doc = finalizedSale(QStringLiteral("H-1"), QStringLiteral("2025-03-01"), 1, 100);
    QVariantMap bundle = tax.taxDocumentDetails(doc);
    QVariantMap header = bundle.value(QStringLiteral("document")).toMap();
    const QString stored = header.value(QStringLiteral("document_hash")).toString();
    // These fields can't be part of the hashed header: the hash can't contain itself, and the
    // others are taken out to match the text that is hashed. The rest of the header stays in, so a
    // change to any remaining field changes the hash.
    for (const char *key : {"document_hash", "previous_document_hash", "finalized_at", "finalized_by", "updated_at"})
        header.remove(QLatin1String(key));
    bundle.insert(QStringLiteral("document"), header);
    // The link to the predecessor goes back in at the top level of the bundle, so the hash covers
    // it as well. It is empty here because this is a first revision.
    bundle.insert(QStringLiteral("previous_document_hash"), QString());
    EXPECT_EQ(TaxComplianceService::_sha(TaxComplianceService::_canonicalJson(bundle)), stored);
}

class TaxEInvoiceTest : public TaxCaptureTest
{
};

// The whole UBL text, byte for byte: layout, order, amounts in two decimals and escaped texts.
TEST_F(TaxEInvoiceTest, UblPayloadIsWrittenByteForByte)
{
    standardRate(15);
    // The spaces around the name, the ampersand and the quotes are there on purpose: the payload
    // must show the name trimmed, and the other two as &amp; and &quot;.
    exec(QStringLiteral("INSERT INTO tax_party_profiles(jurisdiction_id, party_type, legal_name, tax_registration_no, address, "
                        "city, country_code, created_at, updated_at) SELECT id, 'business', ' Zuzo & Sons ', 'TIN-9', "
                        "'Street \"1\"', 'Erbil', 'IQ', 'x', 'x' FROM tax_jurisdictions WHERE jurisdiction_code = 'IQ-GCT'"));
    // The discount of 100 takes 60 from the first line and 40 from the second, which leaves 540
    // and 360. Tax at 15% is 135 on 900, so the invoice total is 1035. The slash in the number has
    // to reach the payload unchanged; only file names replace it.
    const qint64 id = invoice(QStringLiteral("S-1/2"), QStringLiteral("2025-03-01"), 1000, 100, 1035,
                              {{QStringLiteral("Tea & <Sugar>"), 3, 200, 600}, {QStringLiteral("Rice"), 1, 400, 400}});
    const qint64 doc = tax.captureInvoice(id, actor);
    tax.finalizeTaxDocument(doc, actor);
    const QVariantMap row = tax.generateEInvoice(doc, actor, QStringLiteral("UBL-2.1"));
    const QString payload = row.value(QStringLiteral("payload")).toString();
    // The schema check stands beside the byte comparison because an expected text edited together
    // with the code could agree with it and still be invalid UBL.
    EXPECT_EQ(ublSchemaErrors(payload), QString());
    // The buyer's name and tax number are taken from the stored document, so the expected block
    // follows what capture wrote there.
    const QVariantMap document = tax.taxDocumentDetails(doc).value(QStringLiteral("document")).toMap();
    // Unknown address parts stay as empty elements and aren't left out, so the layout is the same
    // for every buyer this block describes.
    const QString customer = QStringLiteral(
        "  <cac:AccountingCustomerParty>\n"
        "    <cac:Party>\n"
        "      <cac:PartyName><cbc:Name>%1</cbc:Name></cac:PartyName>\n"
        "      <cac:PostalAddress>\n"
        "        <cbc:StreetName></cbc:StreetName>\n"
        "        <cbc:CityName></cbc:CityName>\n"
        "        <cac:Country><cbc:IdentificationCode>IQ</cbc:IdentificationCode></cac:Country>\n"
        "      </cac:PostalAddress>\n"
        "      <cac:PartyTaxScheme>\n"
        "        <cbc:CompanyID>%2</cbc:CompanyID>\n"
        "        <cac:TaxScheme><cbc:ID>TAX</cbc:ID></cac:TaxScheme>\n"
        "      </cac:PartyTaxScheme>\n"
        "    </cac:Party>\n"
        "  </cac:AccountingCustomerParty>\n")
                                 .arg(TaxComplianceService::_xml(document.value(QStringLiteral("party_name")).toString()),
                                      TaxComplianceService::_xml(document.value(QStringLiteral("party_tax_no")).toString()));
    // Builds one expected invoice line. The name must be passed in already escaped, since it goes
    // into the text as it is. The amount is the line after its share of the discount, while the
    // price is the undiscounted unit price: 3 at 200 is 600, less 60 gives 540.
    const auto line = [](int no, const char *qty, const char *amount, const char *name, const char *price) {
        // The text ends without a line break, so two lines join directly and the closing part of
        // the document brings its own break. The number is filled in first; the four texts then go
        // in together, so a percent sign inside one of them can't be taken for a placeholder.
        return QStringLiteral("  <cac:InvoiceLine>\n"
                              "    <cbc:ID>%1</cbc:ID>\n"
                              "    <cbc:InvoicedQuantity unitCode=\"EA\">%2</cbc:InvoicedQuantity>\n"
                              "    <cbc:LineExtensionAmount currencyID=\"IQD\">%3</cbc:LineExtensionAmount>\n"
                              "    <cac:Item>\n"
                              "      <cbc:Description>%4</cbc:Description>\n"
                              "      <cac:SellersItemIdentification><cbc:ID>SKU</cbc:ID></cac:SellersItemIdentification>\n"
                              "      <cac:ClassifiedTaxCategory>\n"
                              "        <cbc:ID>STANDARD</cbc:ID>\n"
                              "        <cbc:Percent>15.00</cbc:Percent>\n"
                              "        <cac:TaxScheme><cbc:ID>TAX</cbc:ID></cac:TaxScheme>\n"
                              "      </cac:ClassifiedTaxCategory>\n"
                              "    </cac:Item>\n"
                              "    <cac:Price><cbc:PriceAmount currencyID=\"IQD\">%5</cbc:PriceAmount></cac:Price>\n"
                              "  </cac:InvoiceLine>")
            .arg(no)
            .arg(QLatin1String(qty), QLatin1String(amount), QString::fromUtf8(name), QLatin1String(price));
    };
    // Amounts have two decimals even for IQD. Spacing is part of the check: the first TaxSubtotal
    // follows TaxAmount on the same line, and so does the first invoice line after the monetary
    // total. The uuid comes from the returned row and is checked by itself further down.
    const QString expected =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Invoice xmlns=\"urn:oasis:names:specifi" "cation:ubl:schema:xsd:Invoice-2\"\n"
            " xmlns:cac=\"urn:oasis:names:specifi" "cation:ubl:schema:xsd:CommonAggregateComponents-2\"\n"
            " xmlns:cbc=\"urn:oasis:names:specifi" "cation:ubl:schema:xsd:CommonBasicComponents-2\">\n"
            "  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n"
            "  <cbc:CustomizationID>urn:zelto:export:1.0</cbc:CustomizationID>\n"
            "  <cbc:ProfileID>ZELTO-EXPORT-1.0</cbc:ProfileID>\n"
            "  <cbc:ID>S-1/2</cbc:ID>\n"
            "  <cbc:UUID>%1</cbc:UUID>\n"
            "  <cbc:IssueDate>2025-03-01</cbc:IssueDate>\n"
            "  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>\n"
            "  <cbc:DocumentCurrencyCode>IQD</cbc:DocumentCurrencyCode>\n"
            "  <cac:AccountingSupplierParty>\n"
            "    <cac:Party>\n"
            "      <cac:PartyName><cbc:Name>Zuzo &amp; Sons</cbc:Name></cac:PartyName>\n"
            "      <cac:PostalAddress>\n"
            "        <cbc:StreetName>Street &quot;1&quot;</cbc:StreetName>\n"
            "        <cbc:CityName>Erbil</cbc:CityName>\n"
            "        <cac:Country><cbc:IdentificationCode>IQ</cbc:IdentificationCode></cac:Country>\n"
            "      </cac:PostalAddress>\n"
            "      <cac:PartyTaxScheme>\n"
            "        <cbc:CompanyID>TIN-9</cbc:CompanyID>\n"
            "        <cac:TaxScheme><cbc:ID>TAX</cbc:ID></cac:TaxScheme>\n"
            "      </cac:PartyTaxScheme>\n"
            "    </cac:Party>\n"
            "  </cac:AccountingSupplierParty>\n")
            .arg(row.value(QStringLiteral("document_uuid")).toString())
        + customer
        + QStringLiteral(
            "  <cac:TaxTotal>\n"
            "    <cbc:TaxAmount currencyID=\"IQD\">135.00</cbc:TaxAmount>    <cac:TaxSubtotal>\n"
            "      <cbc:TaxableAmount currencyID=\"IQD\">900.00</cbc:TaxableAmount>\n"
            "      <cbc:TaxAmount currencyID=\"IQD\">135.00</cbc:TaxAmount>\n"
            "      <cac:TaxCategory>\n"
            "        <cbc:ID>STANDARD</cbc:ID>\n"
            "        <cbc:Percent>15.00</cbc:Percent>\n"
            "        <cbc:TaxExemptionReasonCode></cbc:TaxExemptionReasonCode>\n"
            "        <cbc:TaxExemptionReason></cbc:TaxExemptionReason>\n"
            "        <cac:TaxScheme><cbc:ID>TAX</cbc:ID></cac:TaxScheme>\n"
            "      </cac:TaxCategory>\n"
            "    </cac:TaxSubtotal>\n"
            "  </cac:TaxTotal>\n"
            "  <cac:LegalMonetaryTotal>\n"
            "    <cbc:LineExtensionAmount currencyID=\"IQD\">1000.00</cbc:LineExtensionAmount>\n"
            "    <cbc:TaxExclusiveAmount currencyID=\"IQD\">900.00</cbc:TaxExclusiveAmount>\n"
            "    <cbc:TaxInclusiveAmount currencyID=\"IQD\">1035.00</cbc:TaxInclusiveAmount>\n"
            "    <cbc:AllowanceTotalAmount currencyID=\"IQD\">100.00</cbc:AllowanceTotalAmount>\n"
            "    <cbc:PayableAmount currencyID=\"IQD\">1035.00</cbc:PayableAmount>\n"
            "  </cac:LegalMonetaryTotal>")
        + line(1, "3.00", "540.00", "Tea &amp; &lt;Sugar&gt;", "200.00") + line(2, "1.00", "360.00", "Rice", "400.00")
        + QStringLiteral("\n</Invoice>");
    // As std::string a mismatch is printed as readable text, which a long QString wouldn't give.
    EXPECT_EQ(payload.toStdString(), expected.toStdString());
    const QString uuid = row.value(QStringLiteral("document_uuid")).toString();
    EXPECT_EQ(uuid.size(), 36);
    // In a UUID, character 14 is the version, and 5 means one derived from a name, so the same
    // input gives the same value. Character 19 holds the variant, and the service is expected to
    // write "a" there.
    EXPECT_EQ(uuid.mid(14, 1), QStringLiteral("5"));
    EXPECT_EQ(uuid.mid(19, 1), QStringLiteral("a"));
    // The stored checksum is taken over the payload text exactly as returned.
    EXPECT_EQ(row.value(QStringLiteral("payload_sha256")).toString(), TaxComplianceService::_sha(payload));
    // Generating again while still generated keeps the id and uuid and records a regeneration.
    const QVariantMap again = tax.generateEInvoice(doc, actor, QStringLiteral("UBL-2.1"));
    EXPECT_EQ(again.value(QStringLiteral("id")), row.value(QStringLiteral("id")));
    EXPECT_EQ(again.value(QStringLiteral("document_uuid")).toString(), uuid);
    // Joining the event types into one string checks their number and their kinds at once: the
    // second call must not log another "generated".
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(event_type) FROM e_invoice_events ORDER BY id")).toString(),
              QStringLiteral("generated,regenerated"));
}

// In a purchase the roles turn round: the other party sells and the business buys. The totals are
// 400 plus 15%, which is 460.
TEST_F(TaxEInvoiceTest, APurchaseNamesTheSupplierAsSeller)
{
    standardRate(15);
    const qint64 id = purchase(QStringLiteral("PUR-7"), QStringLiteral("2025-03-02"), 400, 460, {{QStringLiteral("Flour"), 2, 200, 400}});
    const qint64 doc = tax.capturePurchase(id, actor);
    tax.finalizeTaxDocument(doc, actor);
    const QString payload = tax.generateEInvoice(doc, actor, QStringLiteral("UBL-2.1")).value(QStringLiteral("payload")).toString();
    EXPECT_EQ(ublSchemaErrors(payload), QString());
    // The supplier block comes before the customer block, so a name's position tells which block
    // it stands in. Each search starts at the tag, so an earlier occurrence doesn't count.
    const qsizetype supplier = payload.indexOf(QStringLiteral("<cac:AccountingSupplierParty>"));
    const qsizetype customer = payload.indexOf(QStringLiteral("<cac:AccountingCustomerParty>"));
    EXPECT_LT(payload.indexOf(QStringLiteral("Bazaar"), supplier), customer);
    EXPECT_GT(payload.indexOf(QStringLiteral("ZELTO Zuzozuva"), customer), customer);
}

// A purchase: the supplier sells, the business buys and still issues the QR payload.
TEST_F(TaxEInvoiceTest, APurchasesJsonAndQrPayloadNameTheBusinessAsBuyerAndIssuer)
{
    standardRate(15);
    const qint64 id = purchase(QStringLiteral("PUR-7"), QStringLiteral("2025-03-02"), 400, 460, {{QStringLiteral("Flour"), 2, 200, 400}});
    const qint64 doc = tax.capturePurchase(id, actor);
    tax.finalizeTaxDocument(doc, actor);
    const QVariantMap row = tax.generateEInvoice(doc, actor, QStringLiteral("JSON-1.0"));
    const QString payload = row.value(QStringLiteral("payload")).toString();
    // Read from the table, so the payload and the QR text are both compared with the stored hash
    // and not just with each other.
    const QString hash = scalar(QStringLiteral("SELECT document_hash FROM tax_documents WHERE id = ?"), {doc}).toString();
    // Uses the service's own lookup, so the expected name stays right if the fixture's business is
    // renamed.
    const QString business = TaxComplianceService::_businessIdentity(raw()).value(QStringLiteral("name")).toString();
    // An empty name would match an empty name in the payload and prove nothing, so the test stops
    // here.
    ASSERT_FALSE(business.isEmpty());

    // The QR text uses the URL alphabet of Base64, with "-" and "_", so the decoder has to be
    // told.
    const QByteArray qr = QByteArray::fromBase64(row.value(QStringLiteral("qr_payload")).toString().toLatin1(),
                                                 QByteArray::Base64UrlEncoding);
    // The "=" padding is left off; decoding works without it.
    EXPECT_FALSE(row.value(QStringLiteral("qr_payload")).toString().contains(QLatin1Char('=')));
    // Compared as raw text because the form matters: keys in alphabetical order, no spaces, and
    // amounts written as 60.0 and 460.0 while the version stays a plain 1. The tax is 460 less
    // 400.
    EXPECT_EQ(QString::fromUtf8(qr),
              QStringLiteral("{\"currency\":\"IQD\",\"document_hash\":\"%1\",\"document_no\":\"PUR-7\",\"issue_date\":\"2025-03-02\","
                             "\"issuer\":\"%2\",\"issuer_tax_no\":\"\",\"tax\":60.0,\"total\":460.0,\"v\":1}")
                  .arg(hash, business));

    // Canonical JSON sorts its keys, so "buyer" opens the payload and "address" opens the buyer.
    EXPECT_TRUE(payload.startsWith(QStringLiteral("{\"buyer\":{\"address\":"))) << payload.toStdString();
    const core::JsonValue body = core::JsonValue::parse(payload);
    EXPECT_EQ(body.value(QStringLiteral("buyer")).value(QStringLiteral("name")).toString(), business);
    // The business is described by six fields and the supplier by two. The counts catch a field
    // that is added to or dropped from either party.
    EXPECT_EQ(body.value(QStringLiteral("buyer")).members().size(), 6u);
    EXPECT_EQ(body.value(QStringLiteral("seller")).value(QStringLiteral("name")).toString(), QStringLiteral("Bazaar"));
    EXPECT_EQ(body.value(QStringLiteral("seller")).members().size(), 2u);
    EXPECT_EQ(body.value(QStringLiteral("profile")).toString(), QStringLiteral("export_only"));
    EXPECT_EQ(body.value(QStringLiteral("uuid")).toString(), row.value(QStringLiteral("document_uuid")).toString());
    EXPECT_EQ(body.value(QStringLiteral("jurisdiction")).value(QStringLiteral("code")).toString(), QStringLiteral("IQ-GCT"));
    EXPECT_EQ(body.value(QStringLiteral("document")).value(QStringLiteral("document_hash")).toString(), hash);
    EXPECT_EQ(body.value(QStringLiteral("lines")).items().size(), 1u);
    // Parsing and writing the payload again must give the same text. This proves that the payload
    // is already canonical and that no number or text changes its form on the way.
    EXPECT_EQ(TaxComplianceService::_canonicalJson(body), payload);
}

// Goes through what may still happen after export: marking again and regenerating the same content
// are harmless, while any change of content is refused.
TEST_F(TaxEInvoiceTest, AnExportedPayloadIsImmutable)
{
    standardRate(15);
    const qint64 doc = finalizedSale(QStringLiteral("E-1"), QStringLiteral("2025-03-01"), 1, 100);
    const QVariantMap generated = tax.generateEInvoice(doc, actor, QStringLiteral("JSON-1.0"));
    const qint64 id = generated.value(QStringLiteral("id")).toLongLong();
    // Handing out is separate from marking done: the row stays generated until the caller says so.
    EXPECT_EQ(tax.eInvoiceForExport(id).value(QStringLiteral("source_no")).toString(), QStringLiteral("E-1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM e_invoice_documents WHERE id = ?"), {id}).toString(), QStringLiteral("generated"));
    tax.markEInvoiceExported(id, actor);
    // The repeat is accepted without an error and without a second event, so a caller may retry.
    tax.markEInvoiceExported(id, actor);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM e_invoice_events WHERE event_type = 'exported'")).toInt(), 1);
    // Taken before regenerating, to show that an unchanged payload is returned without a new audit
    // event.
    const int audits = scalar(QStringLiteral("SELECT COUNT(*) FROM tax_audit_events")).toInt();
    EXPECT_EQ(tax.generateEInvoice(doc, actor, QStringLiteral("JSON-1.0")).value(QStringLiteral("payload_sha256")),
              generated.value(QStringLiteral("payload_sha256")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_audit_events")).toInt(), audits);
    // The business name is part of the payload, so after this change the same document would give
    // a different text. That difference is what makes the next call fail.
    tax.savePartyProfile(actor, {}, std::nullopt, std::nullopt, QStringLiteral("Renamed Trading"), QStringLiteral("business"),
                         QStringLiteral("registered"), QStringLiteral("TIN-1"));
    EXPECT_EQ(failure([&] { tax.generateEInvoice(doc, actor, QStringLiteral("JSON-1.0")); }),
              QStringLiteral("An exported e-invoice payload is immutable"));
    // The database enforces the rule as well, so SQL that goes around the service is stopped with
    // its own error text.
    EXPECT_EQ(failure([&] { exec(QStringLiteral("UPDATE e_invoice_documents SET payload = 'x' WHERE id = ?"), {id}); }),
              QStringLiteral("E_INVOICE_PAYLOAD_IMMUTABLE"));
    EXPECT_EQ(failure([&] { tax.generateEInvoice(doc, actor, QStringLiteral("PDF")); }), QStringLiteral("Unsupported e-invoice format"));
}

// The invoice total matches the 15% tax, so the draft has no discrepancy and its status alone
// stands in the way.
TEST_F(TaxEInvoiceTest, DraftsGiveNoPayload)
{
    standardRate(15);
    const qint64 doc = tax.captureInvoice(invoice(QStringLiteral("D-1"), QStringLiteral("2025-03-01"), 100, 0, 115,
                                                  {{QStringLiteral("Tea"), 1, 100, 100}}),
                                          actor);
    EXPECT_EQ(failure([&] { tax.generateEInvoice(doc, actor, QStringLiteral("UBL-2.1")); }),
              QStringLiteral("Finalize the tax document before generating an e-invoice"));
}

// A plain TEST without the fixture, because the naming functions are static and work from the row
// they are given.
TEST(TaxEInvoiceFiles, FileNamesCarryNoPathCharacters)
{
    struct Case {
        const char *sourceNo;
        const char *format;
        const char *name;
    };
    // The hyphen is kept too, as "S-1_2" shows. "..\\..\\" is six characters and gives six
    // underscores after the separator. The emoji is two UTF-16 units but one character, so it
    // gives a single underscore. The literal is split before the "B" because a hex escape would
    // otherwise take the B as another digit.
    const Case cases[] = {
        {"S-1/2", "UBL-2.1", "ZELTO_EInvoice_S-1_2_UBL-2_1.xml"},
        {"S-1/2", "JSON-1.0", "ZELTO_EInvoice_S-1_2_JSON-1_0.json"},
        {"..\\..\\etc:passwd", "UBL-2.1", "ZELTO_EInvoice_______etc_passwd_UBL-2_1.xml"},
        {"", "", "ZELTO_EInvoice_document_JSON-1_0.json"},
        // Only ASCII letters and digits stay: each other character, of any script, is one "_".
        {"فاتورة-١٢", "UBL-2.1", "ZELTO_EInvoice_______-___UBL-2_1.xml"},
        {"Ünal-7", "JSON-1.0", "ZELTO_EInvoice__nal-7_JSON-1_0.json"},
        {"A\xF0\x9F\x98\x80" "B", "JSON-1.0", "ZELTO_EInvoice_A_B_JSON-1_0.json"},
    };
    for (const Case &c : cases) {
        QVariantMap row{{QStringLiteral("format"), QLatin1String(c.format)}};
        // For the empty case the field is left out entirely, so the "document" fallback is tested
        // with a missing value.
        if (*c.sourceNo)
            row.insert(QStringLiteral("source_no"), QString::fromUtf8(c.sourceNo));
        const QString name = TaxComplianceService::eInvoiceFileName(row);
        EXPECT_EQ(name, QLatin1String(c.name));
        // These could lead out of the target folder or are reserved in paths. The last five
        // characters are cut off first, so the extension isn't part of the check.
        for (const char *bad : {"/", "\\", "..", ":"})
            EXPECT_FALSE(name.chopped(5).contains(QLatin1String(bad))) << c.sourceNo;
    }
    // The two dots and the slash give three underscores, which with the separator make four.
    EXPECT_EQ(TaxComplianceService::taxReturnExportFileName({{QStringLiteral("return_no"), QStringLiteral("../TAXR:1")}}),
              QStringLiteral("ZELTO_Tax_Return____TAXR_1.json"));
    // A long document number keeps the name within what a file system takes, extension included.
    const QString longNumber = QStringLiteral("INV-") + QString(420, QLatin1Char('4'));
    for (const char *format : {"UBL-2.1", "JSON-1.0"}) {
        const QString name = TaxComplianceService::eInvoiceFileName(
            {{QStringLiteral("format"), QLatin1String(format)}, {QStringLiteral("source_no"), longNumber}});
        // Measured in UTF-8 bytes, since that is how such limits are counted.
        EXPECT_LE(name.toUtf8().size(), 255) << format;
        EXPECT_TRUE(name.startsWith(QStringLiteral("ZELTO_EInvoice_INV-444"))) << format;
        // The extension has to survive the shortening, so the cut must fall in the number. qstrcmp
        // compares the texts; == would compare two pointers.
        EXPECT_TRUE(name.endsWith(QLatin1String(qstrcmp(format, "UBL-2.1") == 0 ? ".xml" : ".json"))) << format;
    }
    EXPECT_LE(TaxComplianceService::taxReturnExportFileName({{QStringLiteral("return_no"), longNumber}}).toUtf8().size(),
              255);
}

// Works on the ZERO code, which already has a rate for both directions from 2000-01-01 without an
// end, so there is a rate in force to be closed.
class TaxRateTest : public TaxCaptureTest
{
protected:
    // Ordered by id, so the rows come in the order they were added and not by date.
    QList<QVariantMap> rates()
    {
        return sql::select(raw(), QStringLiteral("SELECT direction, rate_percent, valid_from, valid_to FROM tax_rates "
                                                 "WHERE tax_code_id = ? ORDER BY id"),
                           {codeId(QStringLiteral("ZERO"))});
    }
    // Puts the whole history into one string, so a single comparison covers the number, order,
    // dates and percentages of the rates. A rate without an end date ends in "..".
    QString describe()
    {
        QStringList out;
        for (const QVariantMap &r : rates())
            out << QStringLiteral("%1 %2 %3..%4").arg(r.value(QStringLiteral("direction")).toString(),
                                                      QString::number(r.value(QStringLiteral("rate_percent")).toDouble()),
                                                      r.value(QStringLiteral("valid_from")).toString(),
                                                      r.value(QStringLiteral("valid_to")).toString());
        return out.join(QStringLiteral("; "));
    }
};

TEST_F(TaxRateTest, ANewRateClosesTheOneInForce)
{
    // The rate in force covers both directions, but only sales change. The old row therefore ends
    // on 2024-12-31, purchases go on at 0% in a row of their own, and the sales row starts at 5%.
    // The hour 23 shows that the time of day doesn't move the start date.
    tax.addEffectiveTaxRate(codeId(QStringLiteral("ZERO")), QStringLiteral("sales"), 5, false, day(2025, 1, 1, 23),
                            QStringLiteral(" Decree 5 "), actor);
    EXPECT_EQ(describe(), QStringLiteral("both 0 2000-01-01..2024-12-31; purchase 0 2025-01-01..; sales 5 2025-01-01.."));
    // A purchase rate leaves the sales rate alone; a both rate closes both.
    tax.addEffectiveTaxRate(codeId(QStringLiteral("ZERO")), QStringLiteral("both"), 7, false, day(2025, 6, 1),
                            QString(), actor);
    // Both running rates end the day before the new one starts, and since the new rate covers both
    // directions no extra row is needed.
    EXPECT_EQ(describe(), QStringLiteral("both 0 2000-01-01..2024-12-31; purchase 0 2025-01-01..2025-05-31; "
                                         "sales 5 2025-01-01..2025-05-31; both 7 2025-06-01.."));
    // The rate for both directions already starts on that day, so a sales rate from the same date
    // would overlap it.
    EXPECT_EQ(failure([&] {
                  tax.addEffectiveTaxRate(codeId(QStringLiteral("ZERO")), QStringLiteral("sales"), 9, false, day(2025, 6, 1),
                                          QString(), actor);
              }),
              QStringLiteral("A tax rate already starts on or after this effective date"));
    // Still the four rows from before: the refused call neither added a rate nor closed one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_rates WHERE tax_code_id = ?"), {codeId(QStringLiteral("ZERO"))}).toInt(), 4);
}

TEST_F(TaxRateTest, ArgumentsAreCheckedFirst)
{
    EXPECT_EQ(failure([&] { tax.addEffectiveTaxRate(1, QStringLiteral("export"), 5, false, day(2025, 1, 1), {}, actor); }),
              QStringLiteral("Tax direction is invalid"));
    // Just over the upper limit, with a valid direction, so the percentage is the sole reason for
    // the refusal.
    EXPECT_EQ(failure([&] { tax.addEffectiveTaxRate(1, QStringLiteral("sales"), 100.5, false, day(2025, 1, 1), {}, actor); }),
              QStringLiteral("Tax rate must be between 0 and 100"));
}

} // namespace

TEST_F(TaxCaptureTest, AForeignCurrencySaleIsCapturedInTheBaseMoneyItKeeps)
{
    standardRate(15);
    // 100 USD at 1310, stored as the base money of the sale.
    const qint64 id = invoice(QStringLiteral("S-USD"), QStringLiteral("2025-03-01T10:00:00.000"), 131000, 0, 150650,
                              {{QStringLiteral("Phone"), 1, 131000, 131000}}, QStringLiteral("USD"), 1310);
    const QVariantMap header = document(tax.captureInvoice(id, actor));
    EXPECT_EQ(header.value(QStringLiteral("currency")).toString(), QStringLiteral("IQD"));
    // The amounts are already in IQD. Keeping 1310 here would invite a second conversion, so the
    // document's rate is 1.
    EXPECT_DOUBLE_EQ(real(header, "exchange_rate"), 1);
    EXPECT_DOUBLE_EQ(real(header, "total_amount"), 150650);
    EXPECT_EQ(header.value(QStringLiteral("validation_status")).toString(), QStringLiteral("valid"));
}

namespace {

// What a name can pick up from a keyboard, a paste or a barcode scanner that XML 1.0 cannot carry.
const struct {
    // Printed when a case fails, since the character itself wouldn't be visible.
    const char *name;
    // A single UTF-16 unit, which is enough for every entry in the table.
    QChar character;
} charactersNoXmlCarries[] = {
    {"NUL", QChar(0x00)},          {"start of heading", QChar(0x01)}, {"backspace", QChar(0x08)},
    {"vertical tab", QChar(0x0B)}, {"form feed", QChar(0x0C)},        {"escape", QChar(0x1B)},
    {"GS1 group separator", QChar(0x1D)}, {"U+FFFE", QChar(0xFFFE)},  {"U+FFFF", QChar(0xFFFF)},
};

} // namespace

TEST_F(TaxEInvoiceTest, NamesWithCharactersXmlCannotCarryStillGiveAValidPayload)
{
    standardRate(15);
    int number = 0;
    for (const auto &c : charactersNoXmlCarries) {
        SCOPED_TRACE(c.name);
        const QString no = QStringLiteral("X-%1").arg(++number);
        // The character is joined as a QChar, so even NUL becomes part of the text instead of
        // ending it, as it would in a C string.
        const qint64 id = invoice(no, QStringLiteral("2025-03-01"), 100, 0, 115,
                                  {{QStringLiteral("Tea") + c.character + QStringLiteral("Box"), 1, 100, 100}});
        // Runs before the capture, so that the document is made from the changed name.
        exec(QStringLiteral("UPDATE invoices SET customer_name = ? WHERE id = ?"),
             {QStringLiteral("Dara") + c.character + QStringLiteral("Omar"), id});
        const qint64 doc = tax.captureInvoice(id, actor);
        tax.finalizeTaxDocument(doc, actor);
        const QVariantMap row = tax.generateEInvoice(doc, actor, QStringLiteral("UBL-2.1"));
        const QString payload = row.value(QStringLiteral("payload")).toString();
        // Two levels of checking: the first asks whether the text is XML at all, the second
        // whether its elements fit the UBL schema.
        EXPECT_EQ(xmllintErrors(payload), QString());
        EXPECT_EQ(ublSchemaErrors(payload), QString());
        // The character is dropped without a space or a mark in its place, so the two halves of
        // the name join up.
        EXPECT_TRUE(payload.contains(QStringLiteral("<cbc:Name>DaraOmar</cbc:Name>")));
        EXPECT_TRUE(payload.contains(QStringLiteral("<cbc:Description>TeaBox</cbc:Description>")));
        const qint64 eInvoice = row.value(QStringLiteral("id")).toLongLong();
        // Marking checks the payload again and throws if it isn't well-formed, so reaching
        // "exported" shows that the cleaned text passes the service's own check as well.
        tax.markEInvoiceExported(eInvoice, actor);
        EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM e_invoice_documents WHERE id = ?"), {eInvoice}).toString(),
                  QStringLiteral("exported"));
    }
}

TEST_F(TaxEInvoiceTest, APayloadThatIsNotXmlIsNeitherHandedOutNorMarkedExported)
{
    standardRate(15);
    const qint64 doc = finalizedSale(QStringLiteral("B-1"), QStringLiteral("2025-03-01"), 1, 100);
    const qint64 id = tax.generateEInvoice(doc, actor, QStringLiteral("UBL-2.1")).value(QStringLiteral("id")).toLongLong();
    // A payload written by an older version, before names were cleaned.
    const QString broken = QStringLiteral("<?xml version=\"1.0\"?><Invoice><cbc:Name>Dara") + QChar(0x1D)
        + QStringLiteral("</cbc:Name></Invoice>");
    // The direct update works because the row is still only generated; once exported, the database
    // would refuse it.
    exec(QStringLiteral("UPDATE e_invoice_documents SET payload = ? WHERE id = ?"), {broken, id});
    // Makes sure that the prepared text really is rejected by an independent parser, so the
    // refusals below have a true cause.
    EXPECT_NE(xmllintErrors(broken), QString());
    // Wrapping both lambdas in std::function gives them one type, which a braced list in a range
    // loop needs.
    for (const auto &call : {std::function<void()>([&] { tax.eInvoiceForExport(id); }),
                             std::function<void()>([&] { tax.markEInvoiceExported(id, actor); })})
        EXPECT_EQ(failure(call), QStringLiteral("The e-invoice payload is not well-formed XML"));
    // Neither refused call may move the status, or a payload that never went out would count as
    // exported.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM e_invoice_documents WHERE id = ?"), {id}).toString(),
              QStringLiteral("generated"));
    // Generating again writes a sound payload that can go out.
    tax.generateEInvoice(doc, actor, QStringLiteral("UBL-2.1"));
    tax.markEInvoiceExported(id, actor);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM e_invoice_documents WHERE id = ?"), {id}).toString(),
              QStringLiteral("exported"));
}
