/*
 * Checks that the schema creators can run again on a populated database without altering it, and
 * that the enterprise step seeds its first company and branch and guards the scope of new rows.
 * The first test inserts rows, runs the creators, captures schema and contents, then runs them
 * once more and compares. The second works on a freshly opened database and drives the triggers
 * through plain SQL. Each test has its own temporary folder, so literal ids such as 1 refer to
 * rows of that test alone.
 */
#include "schema_fixture.h"

#include "services/enterprise/enterprise_intelligence_schema.h"

using namespace schema_test;

namespace {

// The creators of the business, accounting, ERP and enterprise tables, in open-sequence order.
void runCreators(DatabaseService &service, SQLite::Database &db)
{
    // The sequence is fixed: the enterprise creator runs after the business and manager tables,
    // and currency isolation runs last. Keep it in step with the order used when a database is
    // opened, or the test exercises a different path.
    service._createBaseTables(db);
    service._createProductSerialTables(db);
    service._createPaymentTables(db);
    service._createCreditNoteTables(db);
    service._createSupplierTables(db);
    service._createSupplierPaymentTables(db);
    service._createSupplierReturnTables(db);
    service._createEstimateTables(db);
    service._createContractTables(db);
    service._createWalletTables(db);
    service._createExchangeRateTables(db);
    service._createAdminAuditTables(db);
    service._createAccountingTables(db);
    service._createAccountingIntegrityTables(db);
    service._createErpPhaseTwoTables(db);
    service._createPhaseTwelveIntegrityTables(db);
    service._createPerformanceIndexes(db);
    service._createManagerFinanceTables(db);
    service._createManagerDealTables(db);
    EnterpriseIntelligenceSchema::create(db);
    service._createCurrencyIsolationTables(db);
}

} // namespace

TEST(SchemaIdempotency, RunningTheCreatorsAgainChangesNoRowAndNoSchemaObject)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    SQLite::Database &db = service.database();
    // Data that the data fixes look at.
    insertProduct(db, QStringLiteral("P1"), 5, 2);
    // The lower-case 'usd' here, and the ' iqd' with a leading space, the exchange rate of 0 and
    // the unlocked cost snapshot below, are values a data fix may rewrite.
    sql::exec(
        db, QStringLiteral("INSERT INTO customers(name, opening_currency) VALUES ('c', 'usd')"));
    sql::exec(db, QStringLiteral("INSERT INTO suppliers(name) VALUES ('s')"));
    sql::exec(db,
        QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, "
                       "tax, total, paid, "
                       "payment_method, currency, exchange_rate) VALUES ('INV-1', 'c', "
                       "'2026-01-01', 1, 0, 0, 1, 1, "
                       "'Cash', ' iqd', 0)"));
    // Invoice 1 and product 1 are the first rows inserted above, so these literal ids depend on
    // the order of the inserts. The same holds for supplier 1 in the purchase.
    sql::exec(db,
        QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, qty, "
                       "unit_price, total, "
                       "cost_snapshot_locked) VALUES (1, 1, 'p', 1, 1, 1, 0)"));
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO purchases(reference_no, supplier_name, supplier_id, date, total) "
            "VALUES ('PUR-1', 's', 1, '2026-01-01', 1)"));
    // This run may still repair the rows just inserted, so the reference lists are taken after it.
    // Only the second run has to leave everything as it was.
    runCreators(service, db);

    const QStringList schema = schemaObjects(db);
    const QStringList contents = tableContents(db);
    runCreators(service, db);
    EXPECT_EQ(schemaObjects(db), schema);
    EXPECT_EQ(tableContents(db), contents);
}

TEST(SchemaIdempotency, EnterpriseSeedsTheHeadOfficeAndGuardsTheScope)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT code FROM enterprise_companies WHERE id = 1"))
                  .toString(),
        QStringLiteral("ZELTO"));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT code FROM enterprise_branches WHERE id = 1"))
                  .toString(),
        QStringLiteral("HQ"));
    // Each listed table needs both the column and its trigger. Streaming the name tells which
    // table failed, as the loop has one assertion for all of them.
    for (const char *table : { "wallets", "warehouses", "invoices", "purchases", "expenses",
             "payments", "supplier_payments", "supplier_returns", "purchase_orders",
             "supplier_bills", "accounting_journal" }) {
        EXPECT_TRUE(columnsOf(db, QString::fromLatin1(table)).contains(QStringLiteral("branch_id")))
            << table;
        EXPECT_TRUE(sql::triggerExists(
            db, QStringLiteral("enterprise_scope_%1_guard").arg(QString::fromLatin1(table))));
    }
    // Company 2 gets branch 3, so the two ids differ and a swapped pair would show up in the
    // checks below.
    sql::exec(db,
        QStringLiteral("INSERT INTO enterprise_companies(id, code, legal_name, created_at) VALUES "
                       "(2, 'B', 'B', 't')"));
    sql::exec(db,
        QStringLiteral("INSERT INTO enterprise_branches(id, company_id, code, name, created_at) "
                       "VALUES (3, 2, 'B1', 'b', 't')"));
    sql::exec(db,
        QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES "
                       "('enterprise_active_company_id', '2'), "
                       "('enterprise_active_branch_id', '3')"));
    // The insert names neither company nor branch, so the values 2 and 3 read back can only come
    // from the active scope in settings.
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO expenses(title, amount, date) VALUES ('stamped', 1, '2026-01-01')"));
    const QVariantMap stamped
        = sql::selectOne(db, QStringLiteral("SELECT company_id, branch_id FROM expenses"));
    EXPECT_EQ(stamped.value(QStringLiteral("company_id")).toInt(), 2);
    EXPECT_EQ(stamped.value(QStringLiteral("branch_id")).toInt(), 3);
    // Branch 3 is the one created under company 2, so the pair (2, 1) is refused. The update is
    // refused likewise, as it would turn the stamped row from (2, 3) into (2, 1).
    EXPECT_EQ(refusal(db,
                  QStringLiteral("INSERT INTO expenses(title, amount, date, company_id, branch_id) "
                                 "VALUES ('x', 1, '2026-01-01', 2, 1)")),
        QStringLiteral("INVALID_ENTERPRISE_SCOPE"));
    EXPECT_EQ(refusal(db, QStringLiteral("UPDATE expenses SET branch_id = 1")),
        QStringLiteral("INVALID_ENTERPRISE_SCOPE"));
}
