/*
 * Checks the rules that the after-sales tables keep by themselves: plain SQL goes straight to the
 * tables, and the tests look at what is refused, cascaded or added by triggers. The fixture seeds
 * a customer, a product and a warehouse, and the tests hang their tickets and child rows on those
 * ids. Refusals are compared as short outcome texts: "ok", "constraint" for a broken table rule,
 * or the message a trigger raises. GoogleTest builds a new fixture for each test, so rows and ids
 * never carry over from one test to the next, though cases inside one test may build on each
 * other.
 */
#include "schema_test_helpers.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

class AfterSales : public ::testing::Test
{
protected:
    // Runs before each test body. The customer and product come first because tickets, parts and
    // contracts are inserted with their ids.
    void SetUp() override
    {
        customer = insertCustomer(db(), QStringLiteral("Aram"));
        product = insertProduct(db(), QStringLiteral("SRV-1"));
        // The warehouses of the stock tables (their own creator seeds MAIN); a table of the same
        // columns stands in where that creator has not run.
        sql::exec(db(), QStringLiteral("CREATE TABLE IF NOT EXISTS warehouses (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "code TEXT NOT NULL UNIQUE, name TEXT NOT NULL, address TEXT NOT NULL DEFAULT '', "
                                       "is_default INTEGER NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1, "
                                       "created_at TEXT NOT NULL)"));
        // OR IGNORE keeps a row that already has this unique code, so the insert cannot fail on a
        // duplicate.
        sql::exec(db(), QStringLiteral("INSERT OR IGNORE INTO warehouses(code, name, created_at) "
                                       "VALUES ('SRV-WH', 'Service', '2026-12-15T08:00:00.000')"));
        // Stands in like the warehouses table above: IF NOT EXISTS leaves a table that is already
        // there untouched. No test here fills it.
        sql::exec(db(), QStringLiteral("CREATE TABLE IF NOT EXISTS inventory_lots (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "lot_no TEXT NOT NULL, product_id INTEGER NOT NULL, warehouse_id INTEGER NOT NULL, "
                                       "supplier_id INTEGER, goods_receipt_item_id INTEGER, "
                                       "quantity_received REAL NOT NULL DEFAULT 0, quantity_available REAL NOT NULL DEFAULT 0, "
                                       "unit_cost REAL NOT NULL DEFAULT 0, manufactured_at TEXT, expires_at TEXT, "
                                       "status TEXT NOT NULL DEFAULT 'active', created_at TEXT NOT NULL)"));
        // The id is looked up by code instead of taken from the last insert, because an ignored
        // insert would leave the last row id pointing at some other row.
        warehouse = sql::scalar(db(), QStringLiteral("SELECT id FROM warehouses WHERE code = 'SRV-WH'")).toLongLong();
    }

    // Inserts a ticket without naming a status, so it starts at the column's default. A
    // default-constructed promisedAt is an invalid QVariant and stands for a ticket with no
    // promised date. The fixed opening time keeps the rows the same on every run.
    qint64 ticket(const QString &number, const QString &priority = QStringLiteral("normal"),
                  const QVariant &promisedAt = {})
    {
        sql::exec(db(), QStringLiteral("INSERT INTO service_tickets(ticket_no, customer_id, customer_name, issue, priority, "
                                       "promised_at, opened_at, updated_at) VALUES (?, ?, 'Aram', 'No power', ?, ?, "
                                       "'2026-12-15T09:00:00.000', '2026-12-15T09:00:00.000')"),
                  {number, customer, priority, promisedAt});
        // The insert also fires the notification trigger, which adds a row elsewhere. SQLite
        // restores the last row id when a trigger ends, so this is still the ticket's id.
        return sql::lastInsertId(db());
    }

    // The highest id is the latest row, so call this right after the statement under test. The
    // module filter leaves out notifications from other parts of the program.
    QVariantMap newestNotification()
    {
        return sql::selectOne(db(), QStringLiteral("SELECT * FROM app_notifications WHERE module = 'service' ORDER BY id DESC LIMIT 1"));
    }

    SQLite::Database &db() { return folder.database().database(); }
    TempDataFolder folder;
    qint64 customer = 0;
    qint64 product = 0;
    qint64 warehouse = 0;
};

} // namespace

// The invoice is inserted without a source, so its row shows what the columns hold by default:
// retail with a null source id.
TEST_F(AfterSales, CreatorRunsTwiceWithoutChangeAndInvoicesReadRetail)
{
    const qint64 invoice = insertInvoice(db(), QStringLiteral("INV-1"));
    const auto schema = [&] {
        return sql::select(db(), QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    };
    // The snapshot includes the SQL text of each table, index and trigger, so a rewritten
    // definition is noticed as well as an added or dropped one. The fixed sort order makes the two
    // lists comparable.
    const QList<QVariantMap> before = schema();
    // This is the repeat run. Had the creator not run when the database was opened, its tables
    // would appear here for the first time and the comparison would fail.
    sql::transaction(db(), [&] { folder.database()._createAfterSalesPhaseThreeTables(db()); });
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(text(db(), QStringLiteral("SELECT source_type FROM invoices WHERE id = ?"), {invoice}), QStringLiteral("retail"));
    EXPECT_TRUE(sql::scalar(db(), QStringLiteral("SELECT source_id FROM invoices WHERE id = ?"), {invoice}).isNull());
}

TEST_F(AfterSales, TerminalStatusesAreFinal)
{
    // Closed and cancelled are the terminal statuses; delivered is not, as it may go back to
    // ready. Writing closed over closed passes because the status does not change.
    const struct {
        const char *from;
        const char *to;
        std::string outcome;
    } cases[] = {
        {"received", "in_progress", "ok"},     {"in_progress", "closed", "ok"},
        {"closed", "closed", "ok"},            {"closed", "in_progress", "SERVICE_TICKET_TERMINAL"},
        {"cancelled", "received", "SERVICE_TICKET_TERMINAL"}, {"ready", "cancelled", "ok"},
        {"delivered", "ready", "ok"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case gets its own ticket, since one that had reached a terminal status could not be
        // moved to the next starting point.
        const qint64 id = ticket(QStringLiteral("T-%1").arg(++n));
        sql::exec(db(), QStringLiteral("UPDATE service_tickets SET status = ? WHERE id = ?"), {QString::fromLatin1(c.from), id});
        EXPECT_EQ(outcome(db(), QStringLiteral("UPDATE service_tickets SET status = ? WHERE id = ?"),
                          {QString::fromLatin1(c.to), id}),
                  c.outcome)
            << c.from << " -> " << c.to;
        // A refused update must leave the old status in place: closed -> in_progress raises
        // SERVICE_TICKET_TERMINAL and the ticket still reads closed, while ready -> cancelled
        // reads cancelled.
        const QString expected = QString::fromLatin1(c.outcome == "ok" ? c.to : c.from);
        EXPECT_EQ(text(db(), QStringLiteral("SELECT status FROM service_tickets WHERE id = ?"), {id}), expected);
    }
    // Other columns of a closed ticket may still change.
    const qint64 closed = ticket(QStringLiteral("T-X"));
    sql::exec(db(), QStringLiteral("UPDATE service_tickets SET status = 'closed' WHERE id = ?"), {closed});
    EXPECT_EQ(outcome(db(), QStringLiteral("UPDATE service_tickets SET resolution = 'Replaced fuse' WHERE id = ?"), {closed}), "ok");
}

TEST_F(AfterSales, TableRulesRefuseBadRows)
{
    const qint64 t = ticket(QStringLiteral("T-R"));
    // Requested and reserved are both fixed at 5 and the consumed quantity is the parameter. A
    // small excess is tolerated for floating-point quantities: 5.00005 is 0.00005 over and passes,
    // 5.0002 is 0.0002 over and is refused.
    const QString part = QStringLiteral("INSERT INTO service_job_parts(ticket_id, product_id, product_name, warehouse_id, "
                                        "requested_qty, reserved_qty, consumed_qty, created_at, updated_at) "
                                        "VALUES (?, ?, 'Fuse', ?, 5, 5, ?, 'now', 'now')");
    // The last two parameters are included and used visits. Zero included visits means no limit,
    // so 12 used visits pass; with 3 included, 3 used pass and 4 are refused.
    const QString contract = QStringLiteral("INSERT INTO service_contracts(contract_no, customer_id, customer_name, title, "
                                            "start_date, end_date, included_visits, used_visits, created_at) "
                                            "VALUES (?, ?, 'Aram', 'Care', '2026-01-01', '2026-12-31', ?, ?, 'now')");
    const struct {
        const char *label;
        QString sql;
        sql::Params params;
        std::string outcome;
    } cases[] = {
        {"consumed within the tolerance", part, {t, product, warehouse, 5.00005}, "ok"},
        {"consumed beyond the tolerance", part, {t, product, warehouse, 5.0002}, "constraint"},
        {"unlimited visits", contract, {QStringLiteral("SC-1"), customer, 0, 12}, "ok"},
        {"visits within the plan", contract, {QStringLiteral("SC-2"), customer, 3, 3}, "ok"},
        {"a fourth visit of three", contract, {QStringLiteral("SC-3"), customer, 3, 4}, "constraint"},
        {"second sign-off", QStringLiteral("INSERT INTO service_signoffs(ticket_id, customer_name, signature_data, signed_at) "
                                           "VALUES (?, 'Aram', 'data:,', 'now')"),
         {t}, "constraint"},
        {"unknown priority", QStringLiteral("UPDATE service_tickets SET priority = 'asap' WHERE id = ?"), {t}, "constraint"},
        {"tax rate above 100", QStringLiteral("UPDATE service_tickets SET tax_rate = 101 WHERE id = ?"), {t}, "constraint"},
    };
    // The first sign-off has to exist before the loop runs; otherwise the "second sign-off" case
    // would be the first one and would succeed.
    sql::exec(db(), QStringLiteral("INSERT INTO service_signoffs(ticket_id, customer_name, signature_data, signed_at) "
                                   "VALUES (?, 'Aram', 'data:,', 'now')"),
              {t});
    // The cases share one ticket and run in order. The refused updates leave it unchanged, so it
    // can still be used for the invoice check below.
    for (const auto &c : cases)
        EXPECT_EQ(outcome(db(), c.sql, c.params), c.outcome) << c.label;

    // One ticket per invoice.
    const qint64 invoice = insertInvoice(db(), QStringLiteral("INV-S"));
    sql::exec(db(), QStringLiteral("UPDATE service_tickets SET invoice_id = ? WHERE id = ?"), {invoice, t});
    const qint64 other = ticket(QStringLiteral("T-R2"));
    EXPECT_EQ(outcome(db(), QStringLiteral("UPDATE service_tickets SET invoice_id = ? WHERE id = ?"), {invoice, other}),
              "constraint");
}

TEST_F(AfterSales, DeletingATicketTakesItsRecordsAndUnlinksVisits)
{
    // One row goes into each of the six tables that belong to the ticket, so that a zero count
    // after the deletion really shows a removal.
    const qint64 t = ticket(QStringLiteral("T-D"));
    sql::exec(db(), QStringLiteral("INSERT INTO service_ticket_events(ticket_id, action, created_at) VALUES (?, 'received', 'now')"), {t});
    sql::exec(db(), QStringLiteral("INSERT INTO service_job_parts(ticket_id, product_id, product_name, warehouse_id, requested_qty, "
                                   "created_at, updated_at) VALUES (?, ?, 'Fuse', ?, 1, 'now', 'now')"),
              {t, product, warehouse});
    sql::exec(db(), QStringLiteral("INSERT INTO service_job_labor(ticket_id, description, created_at) VALUES (?, 'Bench', 'now')"), {t});
    sql::exec(db(), QStringLiteral("INSERT INTO service_checklist_items(ticket_id, title) VALUES (?, 'Test')"), {t});
    sql::exec(db(), QStringLiteral("INSERT INTO service_attachments(ticket_id, data_uri, created_at) VALUES (?, 'data:,', 'now')"), {t});
    sql::exec(db(), QStringLiteral("INSERT INTO service_signoffs(ticket_id, customer_name, signature_data, signed_at) "
                                   "VALUES (?, 'Aram', 'data:,', 'now')"),
              {t});
    sql::exec(db(), QStringLiteral("INSERT INTO service_contracts(contract_no, customer_id, customer_name, title, start_date, "
                                   "end_date, created_at) VALUES ('SC-D', ?, 'Aram', 'Care', '2026-01-01', '2026-12-31', 'now')"),
              {customer});
    const qint64 contract = sql::lastInsertId(db());
    // A visit has two parents, the contract and the ticket. Deleting the ticket may clear the link
    // but must not remove the visit, which is still part of the contract.
    sql::exec(db(), QStringLiteral("INSERT INTO service_contract_visits(contract_id, ticket_id, scheduled_at) VALUES (?, ?, 'now')"),
              {contract, t});

    sql::exec(db(), QStringLiteral("DELETE FROM service_tickets WHERE id = ?"), {t});
    // Counting whole tables is enough because this test's database holds no other tickets. Table
    // names cannot be bound as SQL parameters, so they are joined into the text.
    for (const char *table : {"service_ticket_events", "service_job_parts", "service_job_labor", "service_checklist_items",
                              "service_attachments", "service_signoffs"})
        EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
    // A count of one shows both halves of the rule: the visit still exists, and its ticket_id is
    // now null.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM service_contract_visits WHERE ticket_id IS NULL")), 1);
}

TEST_F(AfterSales, TicketNotifications)
{
    // On creation the severity follows the priority; normal and low both give info.
    const struct {
        const char *priority;
        const char *severity;
    } inserts[] = {{"urgent", "critical"}, {"high", "warning"}, {"normal", "info"}, {"low", "info"}};
    int n = 0;
    for (const auto &c : inserts) {
        ticket(QStringLiteral("N-%1").arg(++n), QString::fromLatin1(c.priority));
        const QVariantMap row = newestNotification();
        EXPECT_EQ(row.value(QStringLiteral("action")).toString(), QStringLiteral("created"));
        EXPECT_EQ(row.value(QStringLiteral("severity")).toString(), QString::fromLatin1(c.severity)) << c.priority;
        EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("Service ticket N-%1").arg(n));
        EXPECT_EQ(row.value(QStringLiteral("reference")).toString(), QStringLiteral("N-%1").arg(n));
    }

    // One promise lies far in the past and one far in the future, so the result does not depend on
    // the day the test runs. The two are also written differently, one without a zone and one with
    // Z.
    const qint64 overdue = ticket(QStringLiteral("OD-1"), QStringLiteral("normal"), QStringLiteral("2020-01-01T10:00:00.000"));
    const qint64 future = ticket(QStringLiteral("FU-1"), QStringLiteral("normal"), QStringLiteral("2999-01-01T10:00:00Z"));
    // The order matters, because the cases change the same two tickets. "promise moved" expects
    // critical only because the case before it made that ticket urgent. The overdue ticket gives a
    // warning while in progress, but info once delivered, although its promised date is still
    // past.
    const struct {
        const char *label;
        qint64 id;
        const char *sql;
        const char *action; // nullptr: no notification
        const char *severity;
    } updates[] = {
        {"overdue moved on", overdue, "UPDATE service_tickets SET status = 'in_progress' WHERE id = ?", "status_changed", "warning"},
        {"priority raised", future, "UPDATE service_tickets SET priority = 'urgent' WHERE id = ?", "updated", "critical"},
        {"promise moved", future, "UPDATE service_tickets SET promised_at = '2999-02-01' WHERE id = ?", "updated", "critical"},
        {"other column", future, "UPDATE service_tickets SET diagnosis = 'Fuse' WHERE id = ?", nullptr, nullptr},
        {"overdue delivered", overdue, "UPDATE service_tickets SET status = 'delivered' WHERE id = ?", "status_changed", "info"},
    };
    for (const auto &c : updates) {
        // The difference between two counts shows that an update adds exactly one notification or
        // none, which reading the newest row alone could not tell.
        const qint64 before = count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE module = 'service'"));
        sql::exec(db(), QString::fromLatin1(c.sql), {c.id});
        const qint64 added = count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE module = 'service'")) - before;
        EXPECT_EQ(added, c.action ? 1 : 0) << c.label;
        // Without a new notification the newest row belongs to an earlier case, so there is
        // nothing to compare.
        if (!c.action)
            continue;
        const QVariantMap row = newestNotification();
        EXPECT_EQ(row.value(QStringLiteral("action")).toString(), QString::fromLatin1(c.action)) << c.label;
        EXPECT_EQ(row.value(QStringLiteral("severity")).toString(), QString::fromLatin1(c.severity)) << c.label;
        // Two tickets are in play, so the id confirms that the notification is about the one just
        // updated.
        EXPECT_EQ(row.value(QStringLiteral("entity_id")).toLongLong(), c.id) << c.label;
    }

    // With the setting at 0 even an urgent ticket, critical in the table above, must add no row.
    // This count spans all modules.
    DatabaseService::_writeSetting(db(), QStringLiteral("notifications_enabled"), QStringLiteral("0"));
    const qint64 before = count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications"));
    ticket(QStringLiteral("OFF-1"), QStringLiteral("urgent"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications")), before);
}
