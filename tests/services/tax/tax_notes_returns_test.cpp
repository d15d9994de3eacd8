/*
 * Checks fiscal notes, tax returns and the master data behind them, mostly by comparing stored
 * rows and exact failure messages. Notes are drawn from finalized sales, and returns add up the
 * finalized sales, purchases and notes of a period, so the return tests inherit the note helpers
 * and the 15 % rate set before each test. The master data tests start without that rate, from what
 * a new database holds. Refused calls are often followed by a count or a status, to show that they
 * left nothing behind.
 */
#include "core/json_text.h"

#include "tax_fixture.h"

using namespace tax_test;

namespace {

class TaxNoteTest : public TaxFixture
{
protected:
    // The sale helper's default total assumes 15 %, so the rate has to be there before a test body
    // captures anything.
    void SetUp() override { standardRate(15); }
    // Reason and code are fixed, since the tests that use this vary only the document, the share
    // and the type. The note it returns is still a draft.
    qint64 note(qint64 doc, double percentage, const QString &type = QStringLiteral("credit"))
    {
        return tax.createFullFiscalNote(actor, type, QStringLiteral("Returned goods"), QStringLiteral("RET"), doc, percentage);
    }
};

// Half of a sale of 3 units for 1000 gives quantity 1.5, taxable amount 500, tax 75 and total 575.
// The padded arguments show that the reason is trimmed and the code is trimmed and put in upper
// case.
TEST_F(TaxNoteTest, ANoteScalesEveryLineOfTheDocument)
{
    const qint64 doc = finalizedSale(QStringLiteral("S-1"), QStringLiteral("2025-02-01"), 3, 1000);
    const qint64 id = tax.createFullFiscalNote(actor, QStringLiteral("debit"), QStringLiteral(" Price raised "),
                                               QStringLiteral(" exp-01 "), doc, 50);
    const QVariantMap header = row(QStringLiteral("SELECT * FROM fiscal_notes WHERE id = ?"), {id});
    EXPECT_TRUE(header.value(QStringLiteral("note_no")).toString().startsWith(QStringLiteral("FDN-2025-")));
    EXPECT_EQ(header.value(QStringLiteral("reason_code")).toString(), QStringLiteral("EXP-01"));
    EXPECT_EQ(header.value(QStringLiteral("reason")).toString(), QStringLiteral("Price raised"));
    // The issue date is the day of the fixture's fixed clock, not the date of the sale, which was
    // 2025-02-01.
    EXPECT_EQ(header.value(QStringLiteral("issue_date")).toString(), QStringLiteral("2025-03-20"));
    EXPECT_EQ(header.value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
    const QVariantMap line = row(QStringLiteral("SELECT * FROM fiscal_note_lines WHERE fiscal_note_id = ?"), {id});
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("quantity")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("taxable_amount")).toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("tax_amount")).toDouble(), 75.0);
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("total_amount")).toDouble(), 575.0);
}

TEST_F(TaxNoteTest, ArgumentsAndSourcesAreChecked)
{
    const qint64 doc = finalizedSale(QStringLiteral("S-1"), QStringLiteral("2025-02-01"), 1, 100);
    // Captured but not finalized, so it serves as a source of the right kind in the wrong state.
    const qint64 draft = tax.captureInvoice(invoice(QStringLiteral("S-2"), QStringLiteral("2025-02-01"), 100, 0, 115,
                                                    {{QStringLiteral("Tea"), 1, 100, 100}}),
                                            actor);
    // The opposite case: finalized, but a purchase, and notes correct sales only.
    const qint64 bought = tax.capturePurchase(purchase(QStringLiteral("P-1"), QStringLiteral("2025-02-01"), 100, 115,
                                                       {{QStringLiteral("Tea"), 1, 100, 100}}),
                                              actor);
    tax.finalizeTaxDocument(bought, actor);
    const QString wrongSource = QStringLiteral("Fiscal correction notes require a finalized sales tax document");
    const QString wrongShare = QStringLiteral("Correction percentage must be greater than 0 and at most 100");
    struct Case {
        QString type;
        double percentage;
        QString reason;
        qint64 source;
        QString message;
    };
    // Each row is a valid call except for one field, so the message can only come from that field.
    // The shares 0 and 100.5 lie just outside the permitted range, whose upper end, 100, is
    // accepted below.
    const Case cases[] = {
        {QStringLiteral("refund"), 10, QStringLiteral("r"), doc, QStringLiteral("Fiscal note type is invalid")},
        {QStringLiteral("credit"), 0, QStringLiteral("r"), doc, wrongShare},
        {QStringLiteral("credit"), -5, QStringLiteral("r"), doc, wrongShare},
        {QStringLiteral("credit"), 100.5, QStringLiteral("r"), doc, wrongShare},
        {QStringLiteral("credit"), 10, QStringLiteral("  "), doc, QStringLiteral("A correction reason and code are required")},
        {QStringLiteral("credit"), 10, QStringLiteral("r"), draft, wrongSource},
        {QStringLiteral("credit"), 10, QStringLiteral("r"), bought, wrongSource},
        {QStringLiteral("credit"), 10, QStringLiteral("r"), 999, QStringLiteral("Tax document was not found")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure([&] { tax.createFullFiscalNote(actor, c.type, c.reason, QStringLiteral("C"), c.source, c.percentage); }),
                  c.message)
            << c.percentage;
    EXPECT_NO_THROW(note(doc, 100));
    // Exactly one note exists after the accepted call, so none of the refused ones stored a row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_notes")).toInt(), 1);
}

TEST_F(TaxNoteTest, NotesOfOneDocumentStopAtTheWholeOfIt)
{
    const qint64 doc = finalizedSale(QStringLiteral("S-1"), QStringLiteral("2025-02-01"), 3, 300);
    // None of these notes is finalized, so drafts already use up the share: after 60 another 50
    // would make 110 and is refused, while 40 fills it to exactly 100.
    note(doc, 60);
    const QString refused = failure([&] { note(doc, 50); });
    EXPECT_EQ(refused, QStringLiteral("Fiscal notes of one document cannot exceed 100 % of it"));
    EXPECT_NO_THROW(note(doc, 40));
    // Debit notes are counted apart from credit notes.
    EXPECT_NO_THROW(note(doc, 50, QStringLiteral("debit")));
    // With credit notes at 100 % even a thousandth of a percent more is refused, so the limit
    // leaves no visible tolerance for rounding.
    EXPECT_EQ(failure([&] { note(doc, 0.001); }), refused);
}

TEST_F(TaxNoteTest, FinalizingFixesTheNoteWithItsHash)
{
    const qint64 doc = finalizedSale(QStringLiteral("S-1"), QStringLiteral("2025-02-01"), 1, 100);
    const qint64 id = note(doc, 100);
    tax.finalizeFiscalNote(id, actor);
    const QString hash = scalar(QStringLiteral("SELECT document_hash FROM fiscal_notes WHERE id = ?"), {id}).toString();
    EXPECT_EQ(hash.size(), 64);
    // A second finalizing is refused, and the hash read before it must still be there afterwards.
    // Otherwise a repeated call could replace the fingerprint of a fixed note.
    EXPECT_EQ(failure([&] { tax.finalizeFiscalNote(id, actor); }), QStringLiteral("Only a draft fiscal note can be finalized"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT document_hash FROM fiscal_notes WHERE id = ?"), {id}).toString(), hash);
    // The lines are guarded together with their header, and the refusal comes from the database,
    // as the statement does not pass through the service.
    EXPECT_EQ(failure([&] { exec(QStringLiteral("UPDATE fiscal_note_lines SET tax_amount = 1")); }),
              QStringLiteral("FINAL_FISCAL_NOTE_IMMUTABLE"));
    EXPECT_EQ(failure([&] { tax.finalizeFiscalNote(999, actor); }), QStringLiteral("Fiscal note was not found"));
    EXPECT_EQ(tax.fiscalNoteDetails(id).value(QStringLiteral("lines")).toList().size(), 1);
}

// Adds a return for the first quarter of 2025 and finalized purchases to the note helpers, and
// reads returns and their lines straight from the tables.
class TaxReturnTest : public TaxNoteTest
{
protected:
    // The end comes before the start in the call. Its hour of 18 shows that a period may end
    // within a day, yet a purchase dated 2025-03-31 still belongs to it.
    qint64 quarter() { return tax.createTaxReturn(actor, day(2025, 3, 31, 18), day(2025, 1, 1)); }
    QVariantMap returnRow(qint64 id) { return row(QStringLiteral("SELECT * FROM tax_return_periods WHERE id = ?"), {id}); }
    QList<QVariantMap> lines(qint64 id)
    {
        return sql::select(raw(), QStringLiteral("SELECT * FROM tax_return_lines WHERE tax_return_id = ? ORDER BY id"), {id});
    }
    qint64 finalizedPurchase(const QString &no, const QString &date, double net, const QString &currency = QStringLiteral("IQD"),
                             double rate = 1)
    {
        // The total always carries 15 %, so this must run while the STANDARD rate is 15: net 400
        // gives 460.
        const qint64 doc = tax.capturePurchase(purchase(no, date, net, net * 1.15, {{QStringLiteral("Flour"), 1, net, net}},
                                                        currency, rate),
                                               actor);
        tax.finalizeTaxDocument(doc, actor);
        return doc;
    }
};

// Tax of 150 on the sale, less 60 on the purchase and 15 for the 10 % credit note, leaves 75 due.
TEST_F(TaxReturnTest, OutputLessInputLessCreditsIsDue)
{
    const qint64 sale = finalizedSale(QStringLiteral("S-1"), QStringLiteral("2025-02-10"), 1, 1000);
    finalizedPurchase(QStringLiteral("P-1"), QStringLiteral("2025-03-31"), 400);
    finalizedPurchase(QStringLiteral("P-2"), QStringLiteral("2025-04-01"), 9000); // the day after: not in the period
    // The note is dated by the fixed clock, 2025-03-20, and therefore falls inside the quarter.
    tax.finalizeFiscalNote(note(sale, 10), actor);
    const qint64 id = quarter();
    tax.calculateTaxReturn(id, actor);
    const QVariantMap stored = returnRow(id);
    EXPECT_EQ(stored.value(QStringLiteral("status")).toString(), QStringLiteral("calculated"));
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("output_tax")).toDouble(), 150);
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("recoverable_input_tax")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("credit_adjustments")).toDouble(), 15);
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("net_tax_due")).toDouble(), 75.0);
    // Sale, purchase and note share one code, rate and category, so they are gathered in a single
    // line.
    EXPECT_EQ(lines(id).size(), 1);
    const QString payload = stored.value(QStringLiteral("export_payload")).toString();
    // The amount is written with its decimal part even when it is whole. The hash checked below is
    // taken over this exact text, so a change in number formatting would change it too.
    EXPECT_TRUE(payload.contains(QStringLiteral("\"net_tax_due\":75.0"))) << payload.toStdString();
    // The layout is named under its key, sorted between return_no and summary.
    EXPECT_TRUE(payload.contains(QStringLiteral(",\"%1\":\"ZELTO Tax Return Export 1.0\",\"summary\":").arg(tax_test::layoutKey())))
        << payload.toStdString();
    EXPECT_FALSE(payload.contains(QStringLiteral("\"format\""))) << payload.toStdString();
    EXPECT_EQ(stored.value(QStringLiteral("payload_sha256")).toString(), TaxComplianceService::_sha(payload));
    EXPECT_EQ(stored.value(QStringLiteral("return_no")).toString(), QStringLiteral("TAXR-2025-000001"));
}

// The quarter holds a purchase at 15 % and a credit note for an older sale at 10 %. They form one
// line each, and the second is an adjustment because no document of the period has its code and
// rate.
TEST_F(TaxReturnTest, LinesKeepIntegerZerosAndAddAdjustmentLines)
{
    finalizedPurchase(QStringLiteral("P-1"), QStringLiteral("2025-02-01"), 400);
    // A sale of the previous period credited now: its code appears only through the note.
    exec(QStringLiteral("UPDATE tax_rates SET is_active = 0 WHERE tax_code_id = ?"), {codeId(QStringLiteral("STANDARD"))});
    // The purchase above was finalized while 15 % was in force; from here on documents are
    // captured at 10 %.
    standardRate(10);
    // The date lies before the quarter, so the sale itself stays out of the return. The last
    // argument makes its total 110, to match the new rate.
    const qint64 old = finalizedSale(QStringLiteral("S-0"), QStringLiteral("2024-12-15"), 1, 100, 0.10);
    tax.finalizeFiscalNote(note(old, 100), actor);
    const qint64 id = quarter();
    tax.calculateTaxReturn(id, actor);
    const QList<QVariantMap> stored = lines(id);
    // An assertion, because the checks below index both entries.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].value(QStringLiteral("tax_category")).toString(), QStringLiteral("standard"));
    EXPECT_EQ(stored[1].value(QStringLiteral("tax_category")).toString(), QStringLiteral("adjustment"));
    EXPECT_DOUBLE_EQ(stored[1].value(QStringLiteral("credit_adjustments")).toDouble(), 10);
    const core::JsonValue payload = core::JsonValue::parse(returnRow(id).value(QStringLiteral("export_payload")).toString());
    const core::JsonValue first = payload.value(QStringLiteral("lines")).items().at(0);
    // The first line has purchases but no sales, so its taxable sales are an integer zero, while
    // its credit adjustments are a zero of type real. The kind of number shows in the JSON text,
    // so it is part of what the payload promises.
    EXPECT_EQ(first.value(QStringLiteral("taxable_sales")).type(), core::JsonValue::Type::Integer);
    EXPECT_EQ(first.value(QStringLiteral("credit_adjustments")).type(), core::JsonValue::Type::Real);
    EXPECT_EQ(first.value(QStringLiteral("taxable_purchases")).type(), core::JsonValue::Type::Real);
}

// Both sales use the same code at 15 %, but its category changes between them, and the first keeps
// the category it was captured with.
TEST_F(TaxReturnTest, OneCodeAndRateUnderTwoCategoriesGivesTwoLines)
{
    finalizedSale(QStringLiteral("S-1"), QStringLiteral("2025-02-01"), 1, 100);
    exec(QStringLiteral("UPDATE tax_codes SET category = 'withholding' WHERE id = ?"), {codeId(QStringLiteral("STANDARD"))});
    finalizedSale(QStringLiteral("S-2"), QStringLiteral("2025-02-02"), 1, 200);
    const qint64 id = quarter();
    tax.calculateTaxReturn(id, actor);
    const QList<QVariantMap> stored = lines(id);
    ASSERT_EQ(stored.size(), 2);
    // The two lines are added up, 15 and 30, so the check does not depend on which category comes
    // first. The return's own figure must agree with that sum.
    EXPECT_DOUBLE_EQ(stored[0].value(QStringLiteral("output_tax")).toDouble() + stored[1].value(QStringLiteral("output_tax")).toDouble(), 45);
    EXPECT_DOUBLE_EQ(returnRow(id).value(QStringLiteral("output_tax")).toDouble(), 45);
}

// A net amount of 100 at a rate of 1310 counts as 131000, and its tax of 15 as 19650; the return
// adds up converted amounts, not those on the purchase.
TEST_F(TaxReturnTest, ForeignPurchasesCountAtTheirRate)
{
    finalizedPurchase(QStringLiteral("P-USD"), QStringLiteral("2025-02-01"), 100, QStringLiteral("USD"), 1310);
    const qint64 id = quarter();
    tax.calculateTaxReturn(id, actor);
    EXPECT_DOUBLE_EQ(returnRow(id).value(QStringLiteral("taxable_purchases")).toDouble(), 131000);
    EXPECT_DOUBLE_EQ(returnRow(id).value(QStringLiteral("input_tax")).toDouble(), 19650);
}

TEST_F(TaxReturnTest, AReturnInAnotherCurrencyThanTheBaseRefusesConversion)
{
    // Changed before the return is created, since the return takes its currency from the
    // jurisdiction, as the last check shows.
    exec(QStringLiteral("UPDATE tax_jurisdictions SET currency = 'EUR'"));
    finalizedSale(QStringLiteral("S-1"), QStringLiteral("2025-02-01"), 1, 100);
    const qint64 id = quarter();
    EXPECT_EQ(failure([&] { tax.calculateTaxReturn(id, actor); }),
              QStringLiteral("Tax return documents cannot be converted into the return currency EUR"));
    // The failed calculation leaves the return a draft, so it can be calculated again later.
    EXPECT_EQ(returnRow(id).value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
    EXPECT_EQ(returnRow(id).value(QStringLiteral("currency")).toString(), QStringLiteral("EUR"));
}

// A return goes from draft through calculated, approved and filed to locked. At several stages a
// step out of turn is tried first and must be refused without changing the state.
TEST_F(TaxReturnTest, TheLifecycleRunsInOrder)
{
    const qint64 id = quarter();
    EXPECT_EQ(failure([&] { tax.approveTaxReturn(id, actor); }), QStringLiteral("Only a calculated return can be approved"));
    tax.calculateTaxReturn(id, actor);
    // Calculating again is allowed until approval, and each run is recorded, which is why the
    // audit trail below names it twice.
    tax.calculateTaxReturn(id, actor);
    tax.approveTaxReturn(id, QStringLiteral(" Accountant "));
    EXPECT_EQ(failure([&] { tax.calculateTaxReturn(id, actor); }), QStringLiteral("Approved or filed tax returns cannot be recalculated"));
    EXPECT_EQ(failure([&] { tax.lockTaxReturn(id, actor); }), QStringLiteral("Only a filed return can be locked"));
    // A reference of blanks counts as missing. The refusal leaves the return approved, so the
    // filing on the next line still succeeds.
    EXPECT_EQ(failure([&] { tax.markTaxReturnFiled(id, actor, QStringLiteral("  ")); }), QStringLiteral("Manual filing reference is required"));
    tax.markTaxReturnFiled(id, actor, QStringLiteral(" GCT-2025-77 "));
    tax.lockTaxReturn(id, actor);
    const QVariantMap stored = returnRow(id);
    EXPECT_EQ(stored.value(QStringLiteral("status")).toString(), QStringLiteral("locked"));
    EXPECT_EQ(stored.value(QStringLiteral("approved_by")).toString(), QStringLiteral("Accountant"));
    EXPECT_EQ(stored.value(QStringLiteral("filed_reference")).toString(), QStringLiteral("GCT-2025-77"));
    // The inner query sorts the events before they are joined into one text. The list holds only
    // the steps that succeeded, so refused calls leave no audit event.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(action) FROM (SELECT action FROM tax_audit_events "
                                    "WHERE entity_type = 'tax_return' ORDER BY id)")).toString(),
              QStringLiteral("created,calculated,calculated,approved,filed_manually,locked"));
    EXPECT_EQ(tax.taxReturnDetails(id).value(QStringLiteral("return")).toMap().value(QStringLiteral("jurisdiction_code")).toString(),
              QStringLiteral("IQ-GCT"));
}

TEST_F(TaxReturnTest, PeriodsAreCheckedAndCannotOverlap)
{
    // End first, then start: this period would end on 1 January and begin on 2 January.
    EXPECT_EQ(failure([&] { tax.createTaxReturn(actor, day(2025, 1, 1), day(2025, 1, 2)); }),
              QStringLiteral("Tax return start date must not follow end date"));
    // A period within a single day is accepted, here from 8 to 9 o'clock on 5 May.
    EXPECT_NO_THROW(tax.createTaxReturn(actor, day(2025, 5, 5), day(2025, 5, 5, 8)));
    quarter();
    EXPECT_EQ(failure([&] { quarter(); }), QStringLiteral("TAX_RETURN_PERIOD_OVERLAP"));
    // The May period and the first quarter remain; the repeated quarter was not stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_return_periods")).toInt(), 2);
}

// Sets no STANDARD rate, unlike the note and return tests, so each test here begins with the rows
// a new database brings along.
class TaxMasterDataTest : public TaxFixture
{
};

TEST_F(TaxMasterDataTest, TheDefaultJurisdictionComesFromTheSetting)
{
    // A case without a setting leaves the row out altogether, which is different from storing a
    // value in it.
    struct Case {
        std::optional<QString> setting;
        const char *expected; // a jurisdiction code, or the failure
    };
    const Case cases[] = {{std::nullopt, "IQ-GCT"}, {QStringLiteral("  IQ-GCT "), "IQ-GCT"},
                          {QString(), "An active tax jurisdiction is required"}};
    for (const Case &c : cases) {
        // The database is shared by all cases, so the row of the previous one has to go first.
        exec(QStringLiteral("DELETE FROM settings WHERE key = 'tax_default_jurisdiction'"));
        if (c.setting)
            db().saveSetting(QStringLiteral("tax_default_jurisdiction"), *c.setting);
        // Takes either the code found or the failure's message, so one comparison covers both
        // outcomes. Only StateError is caught; another kind of exception ends the test.
        QString got;
        try {
            got = TaxComplianceService::_jurisdiction(raw()).value(QStringLiteral("jurisdiction_code")).toString();
        } catch (const StateError &error) {
            got = QString::fromUtf8(error.what());
        }
        EXPECT_EQ(got, QLatin1String(c.expected));
    }
}

TEST_F(TaxMasterDataTest, ExemptionsAreSavedOncePerCode)
{
    const qint64 id = tax.saveTaxExemption(actor, {}, QStringLiteral("Diplomatic"), QStringLiteral(" DIP "), day(2025, 1, 1), std::nullopt);
    // Switched off behind the service's back, to show that saving the same code again also makes
    // the exemption active.
    exec(QStringLiteral("UPDATE tax_exemptions SET is_active = 0"));
    // The first save used the code with blanks around it, and this one must still find that row:
    // the same id comes back, and the audit trail gets an update instead of a second creation.
    EXPECT_EQ(tax.saveTaxExemption(actor, QStringLiteral("C1"), QStringLiteral("Diplomatic mission"), QStringLiteral("DIP"),
                                   day(2025, 1, 1), day(2025, 12, 31)),
              id);
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_active FROM tax_exemptions")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(action) FROM tax_audit_events")).toString(), QStringLiteral("created,updated"));
    // Both moments are on the same day and the end is one hour earlier, so the check has to
    // compare times and not just dates.
    EXPECT_EQ(failure([&] { tax.saveTaxExemption(actor, {}, QStringLiteral("x"), QStringLiteral("X"), day(2025, 1, 1, 10),
                                                 day(2025, 1, 1, 9)); }),
              QStringLiteral("Exemption end date cannot precede its start date"));
    EXPECT_EQ(failure([&] { tax.saveTaxExemption(actor, {}, QStringLiteral(" "), QStringLiteral("X"), day(2025, 1, 1), std::nullopt); }),
              QStringLiteral("Exemption code and reason are required"));
}

TEST_F(TaxMasterDataTest, PartyProfilesTakeTheCountryOfTheirJurisdiction)
{
    exec(QStringLiteral("INSERT INTO tax_jurisdictions(jurisdiction_code, country_code, name, created_at, updated_at) "
                        "VALUES ('TR-GENERIC', 'TR', 'Türkiye', 'now', 'now')"));
    // The setting must point to the new jurisdiction before a profile is saved. No country is
    // passed to the service, so TR can only come from there.
    db().saveSetting(QStringLiteral("tax_default_jurisdiction"), QStringLiteral("TR-GENERIC"));
    tax.savePartyProfile(actor, QStringLiteral("Street 1"), std::nullopt, std::nullopt, QStringLiteral("Shop"),
                         QStringLiteral("business"), QStringLiteral("registered"), QStringLiteral(" TIN-9 "));
    tax.savePartyProfile(actor, QStringLiteral("Street 2"), std::nullopt, std::nullopt, QStringLiteral("Shop Ltd"),
                         QStringLiteral("business"), QStringLiteral("registered"), QStringLiteral("TIN-9"));
    // The second save replaces the first in place, leaving one profile that holds the later legal
    // name.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_party_profiles")).toInt(), 1);
    const QVariantMap stored = tax.partyProfile(QStringLiteral("business"));
    EXPECT_EQ(stored.value(QStringLiteral("country_code")).toString(), QStringLiteral("TR"));
    EXPECT_EQ(stored.value(QStringLiteral("legal_name")).toString(), QStringLiteral("Shop Ltd"));
    EXPECT_EQ(stored.value(QStringLiteral("tax_registration_no")).toString(), QStringLiteral("TIN-9"));
    // A customer profile has to say whose it is, and both identities are left out here; the
    // business profiles above need neither.
    EXPECT_EQ(failure([&] { tax.savePartyProfile(actor, {}, std::nullopt, std::nullopt, {}, QStringLiteral("customer"),
                                                 QStringLiteral("registered"), {}); }),
              QStringLiteral("Customer or supplier identity is required"));
    EXPECT_EQ(failure([&] { tax.savePartyProfile(actor, {}, std::nullopt, std::nullopt, {}, QStringLiteral("bank"),
                                                 QStringLiteral("registered"), {}); }),
              QStringLiteral("Tax party type is invalid"));
    EXPECT_EQ(failure([&] { tax.savePartyProfile(actor, {}, std::nullopt, std::nullopt, {}, QStringLiteral("business"),
                                                 QStringLiteral("pending"), {}); }),
              QStringLiteral("Tax registration status is invalid"));
}

TEST_F(TaxMasterDataTest, ProductProfilesAreDatedOncePerDay)
{
    const qint64 item = product(QStringLiteral("Tea"), QStringLiteral("T1"));
    EXPECT_EQ(failure([&] { tax.assignProductTaxProfile(actor, {}, {}, std::nullopt, item, std::nullopt, std::nullopt, day(2025, 1, 1)); }),
              QStringLiteral("At least one product tax code is required"));
    // One code is enough for a profile; the call before this had none and was refused.
    tax.assignProductTaxProfile(actor, {}, {}, std::nullopt, item, codeId(QStringLiteral("ZERO")), std::nullopt, day(2025, 1, 1));
    // Counted after the accepted profile, so that the refused one can be shown to add no audit
    // event.
    const int events = scalar(QStringLiteral("SELECT COUNT(*) FROM tax_audit_events")).toInt();
    // The hour differs but the day does not, and a product can have only one profile starting on a
    // given day. The test asks only for an exception and leaves its message open.
    EXPECT_THROW(tax.assignProductTaxProfile(actor, {}, {}, std::nullopt, item, codeId(QStringLiteral("ZERO")), std::nullopt,
                                             day(2025, 1, 1, 17)),
                 std::exception);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_audit_events")).toInt(), events);
    EXPECT_EQ(tax.productTaxProfiles().size(), 1);
}

TEST_F(TaxMasterDataTest, AFreshDashboardIsAllZero)
{
    const QVariantMap figures = tax.dashboard();
    for (const char *key : {"configured_rates", "draft_documents", "final_documents", "e_invoices", "rejected_e_invoices",
                            "open_returns", "net_tax_due", "audit_events"}) {
        // The type is checked as well because a missing key would also convert to 0.0; only the
        // type shows that the figure is really present. Even plain counts are given as doubles.
        EXPECT_EQ(figures.value(QLatin1String(key)).typeId(), QMetaType::Double) << key;
        EXPECT_EQ(figures.value(QLatin1String(key)).toDouble(), 0.0) << key;
    }
    EXPECT_TRUE(figures.value(QStringLiteral("audit_chain_valid")).toBool());
    EXPECT_EQ(figures.value(QStringLiteral("audit_issues")).toInt(), 0);
    // The test adds nothing, so these rows come with a new database. The dashboard still reports
    // no configured rates although three rates are listed, so the two numbers must not be taken
    // for the same thing.
    EXPECT_EQ(tax.taxRates().size(), 3);
    EXPECT_EQ(tax.taxCodes().size(), 4);
    EXPECT_EQ(tax.jurisdictions().size(), 1);
}

} // namespace
