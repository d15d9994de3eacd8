/*
 * Checks the tax tables' schema by running plain SQL against the fixture's database, so that a
 * refusal comes from the tables and their triggers and not from the service code above them. The
 * fixture has already created the schema when a test starts; the tests then run create again, drop
 * the guards, or write rows that the guards must accept or refuse. Refusals are read through
 * failure(), which gives the error text, or "no error" when the statement went through. Several
 * tests build up state step by step, so the order of their statements matters.
 */
#include "services/tax/tax_compliance_schema.h"

#include "tax_fixture.h"

using namespace tax_test;

namespace {

class TaxSchemaTest : public TaxFixture
{
protected:
    // Counts the names from guardNames() that exist as triggers in the database. A guard missing
    // from the database lowers the count, but a trigger missing from the list goes unnoticed here,
    // which is why the size of the list is pinned separately.
    int guardCount()
    {
        int count = 0;
        for (const QString &name : TaxComplianceSchema::guardNames())
            count += sql::triggerExists(raw(), name) ? 1 : 0;
        return count;
    }
    // A table name cannot be bound as an SQL parameter, so it is put into the text directly. Pass
    // fixed names from the test code.
    int rows(const char *table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    // Runs create on a database that already has the schema, inside one transaction.
    void createAgain() { sql::transaction(raw(), [&] { TaxComplianceSchema::create(raw()); }); }
    // Adds a 10 percent rate for the STANDARD code, so rows from separate calls compete for the
    // same periods. A null "to" leaves the rate open-ended, and active = 0 stores a rate that the
    // overlap guard ignores.
    qint64 insertRate(const QString &direction, const QString &from, const QVariant &to, int active = 1)
    {
        // The 'now' here is stored as plain text, not worked out as a date; these tests do not
        // look at created_at.
        exec(QStringLiteral("INSERT INTO tax_rates(tax_code_id, direction, rate_percent, valid_from, valid_to, is_active, "
                            "created_at) VALUES (?, ?, 10, ?, ?, ?, 'now')"),
             {codeId(QStringLiteral("STANDARD")), direction, from, to, active});
        return sql::lastInsertId(raw());
    }
    // Adds a return under jurisdiction 1, fixed here so that two calls can collide on their dates.
    // The guards see the row as a direct insert, without the checks and calculations of the
    // service.
    qint64 insertReturn(const QString &no, const QString &from, const QString &to, const QString &status = QStringLiteral("draft"))
    {
        exec(QStringLiteral("INSERT INTO tax_return_periods(jurisdiction_id, return_no, period_start, period_end, status, "
                            "created_at) VALUES (1, ?, ?, ?, ?, 'now')"),
             {no, from, to, status});
        return sql::lastInsertId(raw());
    }
};

TEST_F(TaxSchemaTest, FreshFileHasTheSeedAndEveryGuard)
{
    // The list size and the trigger count are both needed: the first catches a name dropped from
    // the list, the second a listed trigger that was not created. Adding a guard means changing 34
    // here and in the other tests that count guards.
    EXPECT_EQ(TaxComplianceSchema::guardNames().size(), 34);
    EXPECT_EQ(guardCount(), 34);
    const QVariantMap iq = row(QStringLiteral("SELECT * FROM tax_jurisdictions WHERE jurisdiction_code = 'IQ-GCT'"));
    EXPECT_EQ(iq.value(QStringLiteral("country_code")).toString(), QStringLiteral("IQ"));
    EXPECT_EQ(iq.value(QStringLiteral("integration_mode")).toString(), QStringLiteral("export_only"));
    EXPECT_EQ(rows("tax_codes"), 4);
    // STANDARD gets no seeded rate, while the other three codes start at zero percent. That leaves
    // STANDARD free for the rates that the tests below insert.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(c.tax_code) FROM tax_rates r JOIN tax_codes c ON c.id = r.tax_code_id "
                                    "WHERE r.created_by = 'system' AND r.rate_percent = 0 ORDER BY r.id")).toString(),
              QStringLiteral("ZERO,EXEMPT,OUT"));
    EXPECT_EQ(db().getSetting(QStringLiteral("tax_default_jurisdiction")), QStringLiteral("IQ-GCT"));
}

TEST_F(TaxSchemaTest, RunningCreateAgainChangesNothing)
{
    // Each of these three edits moves a seeded value away from its default, so a create that wrote
    // its defaults again would be caught by the checks below.
    db().saveSetting(QStringLiteral("tax_default_jurisdiction"), QStringLiteral("TR-GENERIC"));
    exec(QStringLiteral("UPDATE tax_jurisdictions SET is_active = 0 WHERE jurisdiction_code = 'IQ-GCT'"));
    exec(QStringLiteral("UPDATE tax_rates SET is_active = 0 WHERE tax_code_id = ?"), {codeId(QStringLiteral("ZERO"))});
    createAgain();
    createAgain();
    EXPECT_EQ(guardCount(), 34);
    EXPECT_EQ(rows("tax_jurisdictions"), 1);
    EXPECT_EQ(rows("tax_codes"), 4);
    EXPECT_EQ(rows("tax_rates"), 3); // the deactivated ZERO rate is kept, not seeded again
    // No WHERE is needed, as the count above has shown that there is one jurisdiction.
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_active FROM tax_jurisdictions")).toInt(), 0);
    EXPECT_EQ(db().getSetting(QStringLiteral("tax_default_jurisdiction")), QStringLiteral("TR-GENERIC"));
}

TEST_F(TaxSchemaTest, ARemovedSeedRateComesBackOnTheNextRun)
{
    // Unlike the deactivated rate in the test above, a deleted one leaves no row behind, so create
    // seeds it again. To keep a seeded rate out of use across runs, deactivate it instead of
    // deleting it.
    exec(QStringLiteral("DELETE FROM tax_rates WHERE tax_code_id = ?"), {codeId(QStringLiteral("EXEMPT"))});
    createAgain();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_rates WHERE tax_code_id = ?"), {codeId(QStringLiteral("EXEMPT"))}).toInt(), 1);
    EXPECT_EQ(guardCount(), 34);
}

TEST_F(TaxSchemaTest, DroppedGuardsLetRestoreWritesThrough)
{
    // The guards are row triggers, so there must be a row to touch: on an empty table the UPDATE
    // and DELETE below would pass without firing anything. Adding an event is allowed, changing
    // one is not.
    exec(QStringLiteral("INSERT INTO tax_audit_events(event_no, entity_type, entity_id, action, event_hash, created_at) "
                        "VALUES ('TAU-1', 'x', 1, 'a', 'h', 'now')"));
    EXPECT_EQ(failure([&] { exec(QStringLiteral("UPDATE tax_audit_events SET actor = 'x'")); }), QStringLiteral("TAX_AUDIT_IMMUTABLE"));
    EXPECT_EQ(failure([&] { exec(QStringLiteral("DELETE FROM tax_audit_events")); }), QStringLiteral("TAX_AUDIT_IMMUTABLE"));
    TaxComplianceSchema::dropGuards(raw());
    EXPECT_EQ(guardCount(), 0);
    // exec returns the number of rows affected, so 1 proves that the write reached the event and
    // did not merely run without an error.
    EXPECT_EQ(exec(QStringLiteral("UPDATE tax_audit_events SET actor = 'x'")), 1);
    EXPECT_EQ(exec(QStringLiteral("DELETE FROM tax_audit_events")), 1);
}

TEST_F(TaxSchemaTest, RatePeriodsOfOverlappingDirectionsCannotOverlap)
{
    // An open rate for both directions from 2025 on. It covers sales too, so an active sales rate
    // for 2026 collides with it.
    insertRate(QStringLiteral("both"), QStringLiteral("2025-01-01"), QVariant());
    EXPECT_EQ(failure([&] { insertRate(QStringLiteral("sales"), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")); }),
              QStringLiteral("TAX_RATE_PERIOD_OVERLAP"));
    // Same dates as the refused rate, but inactive: the overlap rule compares active rates.
    EXPECT_NO_THROW(insertRate(QStringLiteral("sales"), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), 0));
    // Before the open rate: no overlap.
    EXPECT_NO_THROW(insertRate(QStringLiteral("sales"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")));
    // A valid_to before valid_from is the table's own check.
    const QString check = failure([&] { insertRate(QStringLiteral("purchase"), QStringLiteral("2020-02-01"), QStringLiteral("2020-01-01")); });
    // The CHECK failure is worded by the database, not by a guard with a fixed code, so the test
    // looks for the word inside the message. The dates lie in 2020, clear of the other rates, so
    // an overlap cannot be the cause.
    EXPECT_TRUE(check.contains(QStringLiteral("CHECK"))) << check.toStdString();
}

TEST_F(TaxSchemaTest, SalesAndPurchaseRatesMayShareAPeriod)
{
    // Sales and purchase are separate timelines, so two open rates from the same day can stand
    // side by side. A rate for both directions lies on the two timelines at once and is refused.
    insertRate(QStringLiteral("sales"), QStringLiteral("2025-01-01"), QVariant());
    EXPECT_NO_THROW(insertRate(QStringLiteral("purchase"), QStringLiteral("2025-01-01"), QVariant()));
    EXPECT_EQ(failure([&] { insertRate(QStringLiteral("both"), QStringLiteral("2025-06-01"), QVariant()); }),
              QStringLiteral("TAX_RATE_PERIOD_OVERLAP"));
}

TEST_F(TaxSchemaTest, ReturnsOfOneJurisdictionMayNotShareADay)
{
    // Both ends of a period count as part of it: R1 ends on 2025-03-31 and R2 starts on that day,
    // so the one shared day is enough for a refusal.
    const qint64 first = insertReturn(QStringLiteral("R1"), QStringLiteral("2025-01-01"), QStringLiteral("2025-03-31"));
    EXPECT_EQ(failure([&] { insertReturn(QStringLiteral("R2"), QStringLiteral("2025-03-31"), QStringLiteral("2025-06-30")); }),
              QStringLiteral("TAX_RETURN_PERIOD_OVERLAP"));
    // Voiding R1 gives its days back, and the same R2 then goes in. The number R2 is still free
    // because the first attempt stored nothing.
    exec(QStringLiteral("UPDATE tax_return_periods SET status = 'voided' WHERE id = ?"), {first});
    EXPECT_NO_THROW(insertReturn(QStringLiteral("R2"), QStringLiteral("2025-03-31"), QStringLiteral("2025-06-30")));
}

TEST_F(TaxSchemaTest, FrozenRowsRefuseChanges)
{
    exec(QStringLiteral("INSERT INTO tax_documents(jurisdiction_id, source_type, source_id, source_no, direction, issue_date, "
                        "party_type, party_name, currency, status, created_at, updated_at) VALUES (1, 'invoice', 1, 'S-1', "
                        "'sales', '2025-01-01', 'cash', 'Cash', 'IQD', 'draft', 'now', 'now')"));
    // Sets up one finalized document and one approved return. The return is taken from draft
    // through calculated to approved one step at a time, as the guard on its status requires.
    exec(QStringLiteral("UPDATE tax_documents SET status = 'finalized'"));
    const qint64 approved = insertReturn(QStringLiteral("R1"), QStringLiteral("2025-01-01"), QStringLiteral("2025-03-31"));
    exec(QStringLiteral("UPDATE tax_return_periods SET status = 'calculated' WHERE id = ?"), {approved});
    exec(QStringLiteral("UPDATE tax_return_periods SET status = 'approved' WHERE id = ?"), {approved});

    struct Case {
        const char *statement;
        const char *error; // empty: passes
    };
    // The cases run in order on the same two rows, so they cannot be shuffled. A refused statement
    // leaves its row as it was, while a passing one moves it on: the return goes from approved to
    // filed to locked, and the document from finalized to superseded. Going from approved straight
    // to locked is refused because it skips filed. A filing reference is accepted together with
    // the change to filed but not before it, and locked_at follows the same rule with locked.
    const Case cases[] = {
        {"UPDATE tax_documents SET updated_at = 'later'", ""},
        {"UPDATE tax_documents SET tax_amount = 5", "FINAL_TAX_DOCUMENT_IMMUTABLE"},
        {"DELETE FROM tax_documents", "FINAL_TAX_DOCUMENT_IMMUTABLE"},
        {"INSERT INTO tax_document_lines(tax_document_id, line_no, item_name, quantity, unit_price, gross_amount, "
         "taxable_amount, tax_code, tax_category, rate_percent, tax_amount, line_total) "
         "VALUES (1, 1, 'x', 1, 1, 1, 1, 'S', 'standard', 0, 0, 1)",
         "FINAL_TAX_DOCUMENT_IMMUTABLE"},
        {"UPDATE tax_documents SET status = 'draft'", "TAX_DOCUMENT_STATUS_INVALID"},
        {"UPDATE tax_return_periods SET filed_reference = 'GCT-1'", "FILED_TAX_RETURN_IMMUTABLE"},
        {"UPDATE tax_return_periods SET net_tax_due = 1", "APPROVED_TAX_RETURN_IMMUTABLE"},
        {"UPDATE tax_return_periods SET status = 'locked'", "TAX_RETURN_STATUS_INVALID"},
        {"UPDATE tax_return_periods SET filed_reference = 'GCT-1', status = 'filed'", ""},
        {"UPDATE tax_return_periods SET locked_at = 'now'", "LOCKED_TAX_RETURN_IMMUTABLE"},
        {"UPDATE tax_return_periods SET locked_at = 'now', status = 'locked'", ""},
        {"UPDATE tax_documents SET status = 'superseded'", ""},
        {"UPDATE tax_documents SET status = 'finalized'", "TAX_DOCUMENT_STATUS_INVALID"},
    };
    for (const Case &c : cases) {
        const QString got = failure([&] { exec(QString::fromLatin1(c.statement)); });
        // An empty expected error stands for success, which failure() reports as "no error", so it
        // is translated before comparing.
        EXPECT_EQ(got, *c.error ? QString::fromLatin1(c.error) : QStringLiteral("no error")) << c.statement;
    }
}

TEST_F(TaxSchemaTest, WhileAPeerBatchIsWrittenTheGuardsRefuseOnlyRealChanges)
{
    exec(QStringLiteral("INSERT INTO tax_audit_events(event_no, entity_type, entity_id, action, event_hash, created_at) "
                        "VALUES ('TAU-1', 'x', 1, 'a', 'h', 'now')"));
    // This setting is the switch that the guards read while a batch is applied. It relaxes updates
    // that change no value, but a delete is refused all the same.
    db().saveSetting(QStringLiteral("sync_capture_suspended"), QStringLiteral("1"));
    // A batch writes the whole row again; the same values pass, another value does not.
    EXPECT_EQ(exec(QStringLiteral("UPDATE tax_audit_events SET actor = actor, action = action")), 1);
    EXPECT_EQ(failure([&] { exec(QStringLiteral("UPDATE tax_audit_events SET actor = 'peer'")); }), QStringLiteral("TAX_AUDIT_IMMUTABLE"));
    EXPECT_EQ(failure([&] { exec(QStringLiteral("DELETE FROM tax_audit_events")); }), QStringLiteral("TAX_AUDIT_IMMUTABLE"));
    db().saveSetting(QStringLiteral("sync_capture_suspended"), QStringLiteral("0"));
    // With the switch back at 0 even an update that changes nothing is refused, so the tolerance
    // is limited to the time of a batch.
    EXPECT_EQ(failure([&] { exec(QStringLiteral("UPDATE tax_audit_events SET actor = actor")); }), QStringLiteral("TAX_AUDIT_IMMUTABLE"));
}

TEST_F(TaxSchemaTest, TaxTablesAreMirroredAndCaptured)
{
    // Change capture and the money mirror lay their triggers on the tax tables too.
    for (const char *table : {"tax_documents", "tax_document_lines", "fiscal_notes", "tax_return_periods", "tax_audit_events"})
        EXPECT_TRUE(sql::triggerExists(raw(), QStringLiteral("sync_capture_%1_insert").arg(QLatin1String(table)))) << table;
    standardRate(15);
    // The invoice has to add up with the rate set above: 1000 at 15 percent is 150 of tax, which
    // makes the total 1150.
    const qint64 doc = tax.captureInvoice(invoice(QStringLiteral("S-1"), QStringLiteral("2025-03-01"), 1000, 0, 1150,
                                                  {{QStringLiteral("Tea"), 1, 1000, 1000}}),
                                          actor);
    // The checks ask for more than zero rows instead of an exact count, so a further mirrored
    // money column does not break the test.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts WHERE entity_type = 'tax_documents' "
                                    "AND entity_id = ?"),
                     {QString::number(doc)})
                  .toInt(),
              0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'tax_documents'")).toInt(), 0);
}

} // namespace
