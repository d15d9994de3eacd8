/*
 * Writes rows through plain SQL and the helpers, then checks what the capture triggers leave
 * behind. A change to a captured table raises the entity's number in sync_entity_revisions, that
 * number is copied into the entity's single row of sync_change_outbox, and a delete also leaves it
 * in sync_tombstones. Other tests watch the dirty mark of the ledger in accounting_posting_outbox,
 * or run the creator steps again on a file that has already been through them. Those steps decide
 * by markers in settings, so a test that wants one to run again deletes its marker first. Most
 * checks on a single entity go through revisionOf.
 */
#include "schema_test_helpers.h"
#include "services/database/portable_tables.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

// What the three sync tables say about one entity. The defaults also describe an entity that was
// never captured, and a tombstoneRevision of 0 is read by the tests as "no tombstone", since
// captured revisions start at 1.
struct Revision {
    qint64 revision = 0;
    QString operation;
    qint64 outboxRevision = 0;
    qint64 tombstoneRevision = 0;
    qint64 outboxRows = 0;
};

// Reads the five values with separate queries, all keyed by table name and by the id as text, so a
// numeric id has to go through QString::number first. It only reads, so calling it between two
// writes does not disturb the revision being counted.
Revision revisionOf(SQLite::Database &db, const QString &type, const QString &id)
{
    Revision r;
    r.revision = count(db, QStringLiteral("SELECT local_revision FROM sync_entity_revisions WHERE entity_type = ? AND entity_id = ?"),
                       {type, id});
    r.operation = text(db, QStringLiteral("SELECT operation FROM sync_change_outbox WHERE entity_type = ? AND entity_id = ?"),
                       {type, id});
    r.outboxRevision = count(db, QStringLiteral("SELECT local_revision FROM sync_change_outbox WHERE entity_type = ? AND entity_id = ?"),
                             {type, id});
    r.tombstoneRevision = count(db, QStringLiteral("SELECT local_revision FROM sync_tombstones WHERE entity_type = ? AND entity_id = ?"),
                                {type, id});
    // The queries for operation and outboxRevision above expect one row at most. This count lets a
    // test prove that, because a second event for the same entity would otherwise go unnoticed.
    r.outboxRows = count(db, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = ? AND entity_id = ?"),
                         {type, id});
    return r;
}

class SyncCapture : public ::testing::Test
{
protected:
    // Asks the folder for the database at every call. A reference kept from before folder.reopen()
    // belongs to the earlier open, so a test that reopens has to call db() again.
    SQLite::Database &db() { return folder.database().database(); }
    // One folder per test object, and googletest builds a new object for each test, so revisions
    // and outbox rows do not carry over from one test to the next.
    TempDataFolder folder;
};

} // namespace

TEST(PortableTables, ListHoldsTheSnapshotTablesInOrder)
{
    const QStringList &names = portable_tables::names();
    EXPECT_EQ(names.size(), 147);
    EXPECT_EQ(names.first(), QStringLiteral("industry_operations"));
    EXPECT_EQ(names.last(), QStringLiteral("settings"));
    // The list has 147 entries and so does the set made from it, which rules out a name listed
    // twice. Adding a portable table means raising both numbers, and a table put at either end
    // also changes the names checked above.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 147);
}

// Follows one product through insert, two updates and a delete, with the whole expected state
// checked after each step. The revision climbs 1, 2, 3, 4 while the outbox keeps a single row that
// each change overwrites, so only the latest operation is waiting to be sent.
TEST_F(SyncCapture, ProductLifecycleLeavesRevisionFourDeleteEventAndTombstone)
{
    const qint64 id = insertProduct(db(), QStringLiteral("P-1"));
    const QString key = QString::number(id);
    // One change and the state expected right after it. The steps build on each other: revision is
    // the running total, not the effect of the step alone, so a step put in the middle shifts the
    // numbers of those below it.
    struct Step {
        const char *sql;
        qint64 revision;
        const char *operation;
        qint64 tombstone;
    };
    // A null sql stands for the insert already made above, so the first pass only checks. The word
    // "delete" is not SQL but a sign to call deleteProduct. The last step expects 4 in both
    // columns because the tombstone carries the revision of the delete itself.
    const Step steps[] = {
        {nullptr, 1, "upsert", 0},
        {"UPDATE products SET sale_price = 2000 WHERE id = ?", 2, "upsert", 0},
        {"UPDATE products SET name = name WHERE id = ?", 3, "upsert", 0}, // no value changed: still a change
        {"delete", 4, "delete", 4},
    };
    for (const Step &step : steps) {
        if (step.sql && QLatin1String(step.sql) == QLatin1String("delete"))
            deleteProduct(db(), id);
        else if (step.sql)
            sql::exec(db(), QString::fromLatin1(step.sql), {id});
        const Revision r = revisionOf(db(), QStringLiteral("products"), key);
        // Each step has its own revision, so streaming it into the message is enough to tell which
        // step failed.
        EXPECT_EQ(r.revision, step.revision) << step.revision;
        EXPECT_EQ(r.outboxRows, 1) << step.revision;
        EXPECT_EQ(r.operation, QString::fromLatin1(step.operation)) << step.revision;
        EXPECT_EQ(r.outboxRevision, step.revision) << step.revision;
        EXPECT_EQ(r.tombstoneRevision, step.tombstone) << step.revision;
    }
}

// Deletes a row and inserts it again under the same id. The revision row outlives the delete, so
// the count goes on from insert 1 and delete 2 to 3 rather than starting over, and a receiver that
// saw revision 2 can tell that the new row is later.
TEST_F(SyncCapture, ReinsertedRowLosesItsTombstoneAndGetsAFreshEventId)
{
    // The id is given explicitly so that the second insert can hit the same entity. The outbox
    // queries below filter by entity_id alone, which works as long as no other entity type has an
    // event under 77.
    sql::exec(db(), QStringLiteral("INSERT INTO products(id, name, sku, sale_price, cost_price) VALUES (77, 'A', 'A', 1, 1)"));
    const QString firstEvent = text(db(), QStringLiteral("SELECT event_id FROM sync_change_outbox WHERE entity_id = '77'"));
    deleteProduct(db(), 77);
    // Gives the waiting event the look of one that failed to send three times. Without this the
    // checks for a zero attempt_count and a cleared last_error would hold even if the capture left
    // those columns alone.
    sql::exec(db(), QStringLiteral("UPDATE sync_change_outbox SET attempt_count = 3, last_error = 'timeout'"));
    sql::exec(db(), QStringLiteral("INSERT INTO products(id, name, sku, sale_price, cost_price) VALUES (77, 'A', 'A', 1, 1)"));

    const Revision r = revisionOf(db(), QStringLiteral("products"), QStringLiteral("77"));
    EXPECT_EQ(r.revision, 3);
    EXPECT_EQ(r.operation, QStringLiteral("upsert"));
    EXPECT_EQ(r.tombstoneRevision, 0);
    const QVariantMap event = sql::selectOne(db(), QStringLiteral("SELECT * FROM sync_change_outbox WHERE entity_id = '77'"));
    // The outbox row is reused for the new change, but its event_id must differ from the first
    // one, or the two changes could not be told apart by id.
    EXPECT_NE(event.value(QStringLiteral("event_id")).toString(), firstEvent);
    // Sixteen random bytes written as hex give 32 characters, the form that
    // lower(hex(randomblob(16))) produces in the written-out triggers further down.
    EXPECT_EQ(event.value(QStringLiteral("event_id")).toString().size(), 32);
    EXPECT_EQ(event.value(QStringLiteral("attempt_count")).toInt(), 0);
    EXPECT_EQ(event.value(QStringLiteral("last_error")).toString(), QString());
}

// Each key is written twice and then looked up in the outbox. Ordinary shop settings must leave an
// event, while PIN and password values, account and owner identity, the suspend switch and the
// step markers must leave none. The upper-case PIN_FAILED_ATTEMPTS shows that the rule does not
// hang on the case of the key.
TEST_F(SyncCapture, SettingsCaptureSkipsCredentialsIdentityAndMarkers)
{
    const struct {
        const char *key;
        bool captured;
    } cases[] = {
        {"shop_name", true},
        {"usd_rate", true},
        {"business_phone", true},
        {"pin_hash", false},
        {"pin_salt", false},
        {"PIN_FAILED_ATTEMPTS", false},
        {"pin", false},
        {"auth_password_hash", false},
        {"auth_password_salt", false},
        {"manager_finance_pin", false},
        {"manager_finance_pin_hash", false},
        {"manager_finance_pin_salt", false},
        {"cloud_server_url", false},
        {"cloud_account_email", false},
        {"cloud_sync_revision", false},
        {"owner_name", false},
        {"owner_email", false},
        {"profile_setup_complete", false},
        {"sync_capture_suspended", false},
        {"enterprise_active_company_id", false},
        {"enterprise_restore_mode", false},
        {"inventory_opening_migration_v36", false},
        {"phase10_enterprise_foundation_v42", false},
        {"phase11_turkish_production_v43", false},
        {"phase12_production_integrity_v44", false},
        {"phase13_enterprise_foundation_v45", false},
        {"phase13_operational_money_v45", false},
        {"phase13_delta_baseline_v45", false},
    };
    SQLite::Database &database = db();
    // Opening a new file may already have queued settings, and such an event would be counted
    // against a key that should have none.
    sql::exec(database, QStringLiteral("DELETE FROM sync_change_outbox"));
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // Only the outbox was emptied, not the revisions, so a key written during the open may
        // already have a number. Comparing with the value from before keeps the check independent
        // of that.
        const qint64 before = revisionOf(database, QStringLiteral("settings"), key).revision;
        // Neither value written here is '1'. That matters for the key sync_capture_suspended,
        // because '1' would switch the capture off and every case after it would then pass without
        // testing anything.
        DatabaseService::_writeSetting(database, key, QStringLiteral("value-1"));
        sql::exec(database, QStringLiteral("UPDATE settings SET value = 'value-2' WHERE key = ?"), {key});
        const qint64 events = count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox "
                                                             "WHERE entity_type = 'settings' AND entity_id = ?"),
                                    {key});
        // Two writes give one event, not two, since the second change replaces the waiting one.
        EXPECT_EQ(events, c.captured ? 1 : 0) << c.key;
        if (c.captured) {
            // The revision does count both writes: a key that stood at 0 ends at 2, one that stood
            // at 1 ends at 3.
            EXPECT_EQ(revisionOf(database, QStringLiteral("settings"), key).revision, before + 2) << c.key;
        }
    }
}

// While sync_capture_suspended is '1' no write may reach the sync tables, whether it is an insert,
// an update, a delete or a setting that would normally be captured. This is what allows rows to be
// written without being queued as local changes.
TEST_F(SyncCapture, SuspendedCaptureWritesNothing)
{
    SQLite::Database &database = db();
    // Both tables are emptied before the switch is set, so that what the open left there does not
    // count. The switch is itself a key the capture skips, so writing it adds nothing after the
    // clearing.
    sql::exec(database, QStringLiteral("DELETE FROM sync_change_outbox"));
    sql::exec(database, QStringLiteral("DELETE FROM sync_entity_revisions"));
    DatabaseService::_writeSetting(database, QStringLiteral("sync_capture_suspended"), QStringLiteral("1"));

    const qint64 product = insertProduct(database, QStringLiteral("S-1"));
    sql::exec(database, QStringLiteral("UPDATE products SET stock = 4 WHERE id = ?"), {product});
    const qint64 invoice = insertInvoice(database, QStringLiteral("INV-1"));
    // A delete is included because it takes a path of its own: it would leave a tombstone as well
    // as an event.
    sql::exec(database, QStringLiteral("DELETE FROM invoices WHERE id = ?"), {invoice});
    DatabaseService::_writeSetting(database, QStringLiteral("shop_name"), QStringLiteral("Remote shop"));

    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox")), 0);
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_entity_revisions")), 0);
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_tombstones")), 0);

    DatabaseService::_writeSetting(database, QStringLiteral("sync_capture_suspended"), QStringLiteral("0"));
    sql::exec(database, QStringLiteral("UPDATE products SET stock = 5 WHERE id = ?"), {product});
    // The product was inserted and updated while suspended, yet its first captured change has
    // revision 1. Suspended changes are neither counted nor caught up on later.
    EXPECT_EQ(revisionOf(database, QStringLiteral("products"), QString::number(product)).revision, 1);
}

// Checks both sides of the choice of tables: a few that must have no insert trigger, then the
// captured list, whose tables must have all three. The trigger names follow the pattern
// sync_capture_, table, underscore, event, and the test finds them by that name alone.
TEST_F(SyncCapture, TablesWithoutIdOrOutsideThePortableListAreNotCaptured)
{
    SQLite::Database &database = db();
    // The outbox is among these for a reason of its own: a capture trigger on it would queue an
    // event about every event.
    for (const char *table : {"app_notifications", "operational_money_amounts", "sync_change_outbox",
                              "accounting_posting_outbox", "warehouse_stock", "accounting_vizivoro",
                              "party_currency_vizivoro"}) {
        EXPECT_FALSE(sql::triggerExists(database, QStringLiteral("sync_capture_%1_insert").arg(QLatin1String(table))))
            << table;
    }
    const QStringList captured = DatabaseService::_capturedTables(database);
    for (const QString &table : captured) {
        // Made after the last capture run of a new file; they get triggers at the next run.
        if (table.startsWith(QLatin1String("industry_operation")))
            continue;
        for (const char *word : {"insert", "update", "delete"})
            EXPECT_TRUE(sql::triggerExists(database, QStringLiteral("sync_capture_%1_%2").arg(table, QLatin1String(word))))
                << table.toStdString() << " " << word;
    }
    // These names also keep the loop above honest, because an empty captured list would pass it
    // without a single check.
    EXPECT_TRUE(captured.contains(QStringLiteral("products")));
    EXPECT_TRUE(captured.contains(QStringLiteral("service_tickets")));
    EXPECT_TRUE(captured.contains(QStringLiteral("payroll_slips")));
}

// Every change to a table the ledger depends on must set dirty and leave table and event as the
// reason, with the latest change replacing the earlier reason. Steps that touch no row must leave
// the reason as it was.
TEST_F(SyncCapture, LedgerDirtyReasonFollowsTheLatestChange)
{
    SQLite::Database &database = db();
    // The open and earlier writes may have marked the ledger already. This is the only reset in
    // the test, so from the second step on it is the changing reason that shows a trigger has
    // fired.
    sql::exec(database, QStringLiteral("UPDATE accounting_posting_outbox SET dirty = 0, dirty_reason = ''"));
    // The order of the steps matters. The update of customers comes before any customer exists, so
    // MAX(id) is null and the condition matches nothing. The delete of expenses needs the row
    // inserted two steps after the first, and the invoice is added without items so that the last
    // update finds none.
    const struct {
        const char *sql;
        const char *reason;
    } steps[] = {
        {"INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, paid, payment_method) "
         "VALUES ('INV-9', 'Walk-in', '2026-12-15', 10, 0, 0, 10, 10, 'Cash')",
         "invoices:insert"},
        {"INSERT INTO expenses(title, amount, date) VALUES ('Rent', 500, '2026-12-15')", "expenses:insert"},
        {"UPDATE customers SET phone = '0750' WHERE id = (SELECT MAX(id) FROM customers)", nullptr},
        {"INSERT INTO customers(name) VALUES ('Aram')", "customers:insert"},
        {"DELETE FROM expenses", "expenses:delete"},
        {"UPDATE invoice_items SET qty = qty", nullptr},
    };
    for (const auto &step : steps) {
        // Read before the statement runs, as a step without a reason is judged by whether this
        // text survives it.
        const QString before = text(database, QStringLiteral("SELECT dirty_reason FROM accounting_posting_outbox WHERE id = 1"));
        sql::exec(database, QString::fromLatin1(step.sql));
        const QVariantMap row = sql::selectOne(database, QStringLiteral("SELECT * FROM accounting_posting_outbox"));
        if (step.reason) {
            EXPECT_EQ(row.value(QStringLiteral("dirty")).toInt(), 1) << step.sql;
            EXPECT_EQ(row.value(QStringLiteral("dirty_reason")).toString(), QString::fromLatin1(step.reason)) << step.sql;
            // Nineteen is the length of a date and time such as 2026-12-15 10:00:00.
            EXPECT_EQ(row.value(QStringLiteral("changed_at")).toString().size(), 19) << step.sql; // datetime('now')
        } else {
            // A statement that touched no row fires nothing.
            EXPECT_EQ(row.value(QStringLiteral("dirty_reason")).toString(), before) << step.sql;
        }
    }
    // The table is a single mark, not a queue: all the steps above have rewritten row 1 and added
    // no other.
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM accounting_posting_outbox")), 1);
}

// The creator runs on upgrades too, so repeating it on a file in use must neither pile up triggers
// nor touch revisions or the dirty mark.
TEST_F(SyncCapture, CreatorRunsAgainWithoutDuplicatingOrResettingState)
{
    SQLite::Database &database = db();
    const qint64 id = insertProduct(database, QStringLiteral("R-1"));
    // Counts the triggers of both families. The underscores are escaped because LIKE would
    // otherwise take each as any one character.
    const auto triggers = [&] {
        return count(database, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' "
                                              "AND (name LIKE 'sync\\_capture\\_%' ESCAPE '\\' "
                                              "OR name LIKE 'accounting\\_dirty\\_%' ESCAPE '\\')"));
    };
    // The first repeat may still add triggers, for tables created after the last capture run of a
    // new file. The number to compare with is therefore taken after it, and only the second repeat
    // has to leave it unchanged.
    sql::transaction(database, [&] { folder.database()._createPhaseTenEnterpriseTables(database); });
    const qint64 before = triggers();
    sql::transaction(database, [&] { folder.database()._createPhaseTenEnterpriseTables(database); });
    EXPECT_EQ(triggers(), before);
    // Still the revision from the insert. Had the creator rewritten the product, or cleared the
    // revisions, this would be another number.
    EXPECT_EQ(revisionOf(database, QStringLiteral("products"), QString::number(id)).revision, 1);
    EXPECT_EQ(count(database, QStringLiteral("SELECT dirty FROM accounting_posting_outbox WHERE id = 1")), 1);
}

// The creator looks at the tables present when it runs, so one that appears later is captured from
// the next run on, and its older rows are not queued at that point.
TEST_F(SyncCapture, LaterTablesGetTriggersOnTheNextRun)
{
    SQLite::Database &database = db();
    // A portable table that an older run did not see.
    sql::exec(database, QStringLiteral("DROP TABLE IF EXISTS recurring_document_audit"));
    // Dropping the table takes its triggers with it, so this copy starts without any. It needs the
    // id column, since a table without one is passed over.
    sql::exec(database, QStringLiteral("CREATE TABLE recurring_document_audit (id INTEGER PRIMARY KEY, note TEXT)"));
    sql::exec(database, QStringLiteral("INSERT INTO recurring_document_audit(note) VALUES ('before')"));
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'recurring_document_audit'")), 0);
    sql::transaction(database, [&] { folder.database()._createPhaseTenEnterpriseTables(database); });
    sql::exec(database, QStringLiteral("INSERT INTO recurring_document_audit(note) VALUES ('after')"));
    // Two rows exist by now, but only the one inserted after the run has an event. A count of 2
    // would mean that the run had queued the existing rows as well.
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'recurring_document_audit'")), 1);
}

// A new file has to end up with the markers of the steps, or the next upgrade would treat them as
// still to be done. No event for the whole business may be left either, as the tables report their
// own changes.
TEST_F(SyncCapture, NewFileRanTheOneTimeStepsOnce)
{
    SQLite::Database &database = db();
    for (const char *marker : {"phase10_enterprise_foundation_v42", "phase13_operational_money_v45",
                               "phase13_delta_baseline_v45", "phase13_enterprise_foundation_v45"})
        EXPECT_TRUE(sql::scalar(database, QStringLiteral("SELECT value FROM settings WHERE key = ?"),
                                {QString::fromLatin1(marker)})
                        .isValid())
            << marker;
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'business_snapshot'")), 0);
}

// Takes a file with data back to before two steps and runs them in order. Phase ten marks the
// ledger and queues one event for the whole business; phase thirteen then replaces that event with
// one for each row.
TEST_F(SyncCapture, PhaseTenStepOnExistingDataMarksLedgerAndQueuesOneSnapshotEventUntilTheBaseline)
{
    SQLite::Database &database = db();
    insertProduct(database, QStringLiteral("B-1"));
    insertProduct(database, QStringLiteral("B-2"));
    // The steps decide by these markers alone whether to run, so deleting them is enough to make
    // an up-to-date file count as one that has not been through them.
    sql::exec(database, QStringLiteral("DELETE FROM settings WHERE key IN ('phase10_enterprise_foundation_v42', "
                                       "'phase13_delta_baseline_v45')"));
    // Inserting the two products queued their own events. With outbox and revisions emptied, what
    // is found later can only come from the steps.
    sql::exec(database, QStringLiteral("DELETE FROM sync_change_outbox"));
    sql::exec(database, QStringLiteral("DELETE FROM sync_entity_revisions"));

    sql::transaction(database, [&] { folder.database()._createPhaseTenEnterpriseTables(database); });
    EXPECT_EQ(text(database, QStringLiteral("SELECT dirty_reason FROM accounting_posting_outbox")),
              QStringLiteral("phase10-v42-migration"));
    // The expected columns stand in the condition, so a row that differs in any of them is not
    // found and the comparison fails. The event id is a fixed text here, unlike the random ones of
    // the triggers.
    EXPECT_EQ(text(database, QStringLiteral("SELECT event_id FROM sync_change_outbox WHERE entity_type = 'business_snapshot' "
                                            "AND entity_id = 'account' AND operation = 'upsert' AND local_revision = 1")),
              QStringLiteral("phase10-baseline"));

    sql::transaction(database, [&] { folder.database()._createPhaseThirteenEnterpriseFoundation(database); });
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'business_snapshot'")), 0);
    // One event for each product, so at least B-1 and B-2. Comparing with the table instead of a
    // fixed number allows for products that a new file might bring along.
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'products'")),
              count(database, QStringLiteral("SELECT COUNT(*) FROM products")));
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'settings'")), 0);
    // A second run finds its marker and adds nothing.
    const qint64 events = count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox"));
    sql::transaction(database, [&] { folder.database()._createPhaseThirteenEnterpriseFoundation(database); });
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox")), events);
}

// Gives phase ten two log rows written without any chain and checks that it numbers them from 1
// and links each to the one before by its hash.
TEST_F(SyncCapture, PhaseTenStepChainsTheAdminLogOnce)
{
    SQLite::Database &database = db();
    // The admin log of the business tables; a table of the same columns stands in where that
    // creator has not run.
    sql::exec(database, QStringLiteral("CREATE TABLE IF NOT EXISTS admin_action_log (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "entity_type TEXT NOT NULL, entity_id INTEGER NOT NULL, entity_no TEXT NOT NULL DEFAULT '', "
                                       "action TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', note TEXT NOT NULL DEFAULT '', "
                                       "actor TEXT NOT NULL DEFAULT '', cash_effect REAL NOT NULL DEFAULT 0, "
                                       "stock_effect REAL NOT NULL DEFAULT 0, metadata_json TEXT NOT NULL DEFAULT '{}', "
                                       "created_at TEXT NOT NULL)"));
    // Names only the columns from before the chain. Number, hashes and algorithm are left for the
    // step to fill in.
    const QString insert = QStringLiteral("INSERT INTO admin_action_log(entity_type, entity_id, entity_no, action, reason, note, "
                                          "actor, cash_effect, stock_effect, metadata_json, created_at) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The quote and the line break in the note and the negative amount are there on purpose, as
    // values whose written form is easily altered. Changing this row may call for another expected
    // hash below.
    sql::exec(database, insert, {QStringLiteral("invoice"), 7, QStringLiteral("INV-7"), QStringLiteral("void"), QStringLiteral("typo"),
                                 QStringLiteral("a\"b\n"), QStringLiteral("Manager"), -2.0, 0.0, QStringLiteral("{\"x\":1}"),
                                 QStringLiteral("2026-12-15T10:00:00.000")});
    sql::exec(database, insert, {QStringLiteral("purchase"), 3, QStringLiteral("PUR-3"), QStringLiteral("delete"), QString(),
                                 QString(), QStringLiteral("Manager"), 1500.5, 0.0, QStringLiteral("{}"),
                                 QStringLiteral("2026-12-15T11:00:00.000")});
    // The marker was written when the file was opened, before these rows existed. Without deleting
    // it the step would skip them.
    sql::exec(database, QStringLiteral("DELETE FROM settings WHERE key = 'phase10_enterprise_foundation_v42'"));
    sql::transaction(database, [&] { folder.database()._createPhaseTenEnterpriseTables(database); });

    const QList<QVariantMap> rows = sql::select(database, QStringLiteral("SELECT * FROM admin_action_log ORDER BY id"));
    // An assertion that ends the test, since the lines below index both rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("sequence_no")).toInt(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("previous_hash")).toString(), QString());
    // A fixed value, so a change to what is hashed or how it is written shows up here, even if the
    // chain would still be consistent in itself.
    EXPECT_EQ(rows[0].value(QStringLiteral("event_hash")).toString(),
              QStringLiteral("53645d1fa8f657877c8e0300d106746429795e232482eb7c22d10646d8481558"));
    EXPECT_EQ(rows[1].value(QStringLiteral("sequence_no")).toInt(), 2);
    // This is the link itself: row 2 repeats the hash of row 1, while row 1 has nothing before it
    // and an empty previous_hash.
    EXPECT_EQ(rows[1].value(QStringLiteral("previous_hash")).toString(), rows[0].value(QStringLiteral("event_hash")).toString());
    EXPECT_EQ(rows[1].value(QStringLiteral("hash_algorithm")).toString(), QStringLiteral("SHA-256"));

    // With its marker written the step does not run again.
    sql::exec(database, QStringLiteral("UPDATE admin_action_log SET event_hash = 'kept'"));
    sql::transaction(database, [&] { folder.database()._createPhaseTenEnterpriseTables(database); });
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM admin_action_log WHERE event_hash = 'kept'")), 2);
}

namespace {

// The capture triggers of the products as files made before hold them: the capture's statements
// written out in each trigger.
const char *const writtenOutProductCapture = R"SQL(
CREATE TRIGGER sync_capture_products_insert AFTER INSERT ON products WHEN COALESCE((SELECT value FROM settings WHERE key = 'sync_capture_suspended'), '0') <> '1' BEGIN
INSERT INTO sync_entity_revisions(entity_type, entity_id, local_revision, server_revision, updated_at) VALUES ('products', CAST(NEW.id AS TEXT), 1, 0, datetime('now')) ON CONFLICT(entity_type, entity_id) DO UPDATE SET local_revision = local_revision + 1, updated_at = excluded.updated_at;
DELETE FROM sync_tombstones WHERE entity_type = 'products' AND entity_id = CAST(NEW.id AS TEXT);
INSERT INTO sync_change_outbox(event_id, entity_type, entity_id, operation, local_revision, created_at) SELECT lower(hex(randomblob(16))), 'products', CAST(NEW.id AS TEXT), 'upsert', local_revision, datetime('now') FROM sync_entity_revisions WHERE entity_type = 'products' AND entity_id = CAST(NEW.id AS TEXT) ON CONFLICT(entity_type, entity_id) DO UPDATE SET event_id = excluded.event_id, operation = excluded.operation, local_revision = excluded.local_revision, created_at = excluded.created_at, attempt_count = 0, last_error = '';
END;
CREATE TRIGGER sync_capture_products_update AFTER UPDATE ON products WHEN COALESCE((SELECT value FROM settings WHERE key = 'sync_capture_suspended'), '0') <> '1' BEGIN
INSERT INTO sync_entity_revisions(entity_type, entity_id, local_revision, server_revision, updated_at) VALUES ('products', CAST(NEW.id AS TEXT), 1, 0, datetime('now')) ON CONFLICT(entity_type, entity_id) DO UPDATE SET local_revision = local_revision + 1, updated_at = excluded.updated_at;
DELETE FROM sync_tombstones WHERE entity_type = 'products' AND entity_id = CAST(NEW.id AS TEXT);
INSERT INTO sync_change_outbox(event_id, entity_type, entity_id, operation, local_revision, created_at) SELECT lower(hex(randomblob(16))), 'products', CAST(NEW.id AS TEXT), 'upsert', local_revision, datetime('now') FROM sync_entity_revisions WHERE entity_type = 'products' AND entity_id = CAST(NEW.id AS TEXT) ON CONFLICT(entity_type, entity_id) DO UPDATE SET event_id = excluded.event_id, operation = excluded.operation, local_revision = excluded.local_revision, created_at = excluded.created_at, attempt_count = 0, last_error = '';
END;
CREATE TRIGGER sync_capture_products_delete AFTER DELETE ON products WHEN COALESCE((SELECT value FROM settings WHERE key = 'sync_capture_suspended'), '0') <> '1' BEGIN
INSERT INTO sync_entity_revisions(entity_type, entity_id, local_revision, server_revision, updated_at) VALUES ('products', CAST(OLD.id AS TEXT), 1, 0, datetime('now')) ON CONFLICT(entity_type, entity_id) DO UPDATE SET local_revision = local_revision + 1, updated_at = excluded.updated_at;
INSERT INTO sync_tombstones(entity_type, entity_id, local_revision, deleted_at) SELECT 'products', CAST(OLD.id AS TEXT), local_revision, datetime('now') FROM sync_entity_revisions WHERE entity_type = 'products' AND entity_id = CAST(OLD.id AS TEXT) ON CONFLICT(entity_type, entity_id) DO UPDATE SET local_revision = excluded.local_revision, deleted_at = excluded.deleted_at;
INSERT INTO sync_change_outbox(event_id, entity_type, entity_id, operation, local_revision, created_at) SELECT lower(hex(randomblob(16))), 'products', CAST(OLD.id AS TEXT), 'delete', local_revision, datetime('now') FROM sync_entity_revisions WHERE entity_type = 'products' AND entity_id = CAST(OLD.id AS TEXT) ON CONFLICT(entity_type, entity_id) DO UPDATE SET event_id = excluded.event_id, operation = excluded.operation, local_revision = excluded.local_revision, created_at = excluded.created_at, attempt_count = 0, last_error = '';
END;
)SQL";

// Lists the triggers in name order, so two lists can be compared as they are. The pattern also
// takes in sync_capture_upsert and sync_capture_delete, which belong to the views and not to a
// table.
QStringList captureTriggers(SQLite::Database &db)
{
    QStringList names;
    sql::forEach(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' "
                                    "AND name LIKE 'sync\\_capture\\_%' ESCAPE '\\' ORDER BY name"),
                 {}, [&](const SQLite::Statement &row) { names << QString::fromUtf8(row.getColumn(0).getText()); });
    return names;
}

} // namespace

// The triggers of a table only pass their row on to a view, and the triggers on the two views do
// the writing. A change to how events are written then needs to be made in two places, not in
// three for every table.
TEST_F(SyncCapture, EachTableHandsItsRowsToTheCaptureViews)
{
    SQLite::Database &database = db();
    for (const char *view : {"sync_capture_upserts", "sync_capture_deletes"})
        EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view' AND name = ?"),
                        {QString::fromLatin1(view)}),
                  1)
            << view;
    // The capture's statements stand once, in the views' triggers, not in the triggers of each table.
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' "
                                             "AND sql LIKE '%sync_change_outbox%'")),
              2);
}

// Turns a new file into an older one by hand, reopens it, and checks that the triggers were
// swapped for the compact ones, that they capture as before, and that a further open leaves the
// schema alone.
TEST_F(SyncCapture, FileWithTheCaptureWrittenOutGetsTheCompactTriggersOnOpenAndCapturesAlike)
{
    {
        // This reference lives only in the inner block, so it cannot be used by mistake after the
        // reopen below.
        SQLite::Database &database = db();
        // A file made before: no capture views, the products' capture written out, and a table
        // that no capture run has reached yet.
        sql::exec(database, QStringLiteral("DROP VIEW sync_capture_upserts"));
        sql::exec(database, QStringLiteral("DROP VIEW sync_capture_deletes"));
        // The products' triggers have to go first because the script creates others under the same
        // names. Those of customers are dropped and not replaced, which makes it the table no run
        // has reached.
        for (const char *word : {"insert", "update", "delete"}) {
            sql::exec(database, QStringLiteral("DROP TRIGGER sync_capture_products_%1").arg(QLatin1String(word)));
            sql::exec(database, QStringLiteral("DROP TRIGGER sync_capture_customers_%1").arg(QLatin1String(word)));
        }
        sql::execScript(database, QString::fromLatin1(writtenOutProductCapture));
    }
    const QStringList before = captureTriggers(db());
    folder.reopen();
    SQLite::Database &database = db();

    // Opening may change what the triggers contain but not which tables have them. The expected
    // list is therefore the old one plus the two triggers of the views, and customers must not
    // turn up in it. It is sorted because the query returns names in order.
    QStringList expected = before;
    expected << QStringLiteral("sync_capture_delete") << QStringLiteral("sync_capture_upsert");
    expected.sort();
    EXPECT_EQ(captureTriggers(database), expected);
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' "
                                             "AND sql LIKE '%sync_change_outbox%'")),
              2);

    // Insert, update and delete make revision 3, and outbox and tombstone must both carry it, as
    // they would with the written-out triggers.
    const qint64 id = insertProduct(database, QStringLiteral("C-1"));
    sql::exec(database, QStringLiteral("UPDATE products SET stock = 2 WHERE id = ?"), {id});
    deleteProduct(database, id);
    const Revision r = revisionOf(database, QStringLiteral("products"), QString::number(id));
    EXPECT_EQ(r.revision, 3);
    EXPECT_EQ(r.operation, QStringLiteral("delete"));
    EXPECT_EQ(r.outboxRevision, 3);
    EXPECT_EQ(r.tombstoneRevision, 3);
    sql::exec(database, QStringLiteral("INSERT INTO customers(name) VALUES ('Not reached')"));
    // Opening only rewrote the triggers it found. Giving triggers to further tables remains the
    // work of the creator's capture run.
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'customers'")), 0);

    // Once compact, an open changes nothing.
    const qint64 schema = count(database, QStringLiteral("PRAGMA schema_version"));
    folder.reopen();
    EXPECT_EQ(count(db(), QStringLiteral("PRAGMA schema_version")), schema);
}
