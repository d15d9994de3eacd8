/*
 * Checks the ERP part of the schema by driving it with plain SQL: which tables, indexes and
 * triggers exist, how stock is seeded, and how a product's stock figure stays tied to its
 * warehouse quantities. The stock tests share a fixture holding a new database with the MAIN
 * warehouse and a second one; they write to products or warehouses and then read both sides back.
 * Other tests build their own database, either to start from a state without the triggers or to
 * try rows that constraints must refuse. Statements expected to fail go through refusal(), whose
 * empty result means the statement was accepted.
 */
#include "schema_fixture.h"

using namespace schema_test;

namespace {

// Gives its tests two warehouses, because with one alone the default quantity and the total would
// be the same number and mirroring mistakes would stay unseen. GoogleTest builds a new fixture
// object for each test, so stock doesn't carry over.
class ErpStock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = &folder.database().database();
        // MAIN is created with the schema, so it is looked up and not inserted.
        mainId = sql::scalar(*db, QStringLiteral("SELECT id FROM warehouses WHERE code = 'MAIN'"))
                     .toLongLong();
        // The insert leaves is_default and is_active to the schema. The tests rely on this
        // warehouse starting active and not being the default.
        sql::exec(*db,
            QStringLiteral(
                "INSERT INTO warehouses(code, name, created_at) VALUES ('W2', 'Second', 't')"));
        // Must directly follow the insert, since a later insert on the connection would change the
        // value.
        secondId = sql::lastInsertId(*db);
    }

    // Reads the figure kept on the product row, which activeSum() recomputes from the warehouse
    // rows.
    double stockOf(qint64 product)
    {
        return sql::scalar(
            *db, QStringLiteral("SELECT stock FROM products WHERE id = ?"), { product })
            .toDouble();
    }
    QVariant quantityIn(qint64 warehouse, qint64 product)
    {
        return sql::scalar(*db,
            QStringLiteral(
                "SELECT quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?"),
            { warehouse, product });
    }
    // COALESCE turns the NULL that SUM gives for no matching rows into 0, so a product without
    // active warehouse rows compares as zero stock.
    double activeSum(qint64 product)
    {
        return sql::scalar(*db,
            QStringLiteral(
                "SELECT COALESCE(SUM(ws.quantity), 0) FROM warehouse_stock ws JOIN warehouses w "
                "ON w.id = ws.warehouse_id WHERE w.is_active = 1 AND ws.product_id = ?"),
            { product })
            .toDouble();
    }
    // Every product's stock equals its sum over active warehouses.
    void expectInvariant()
    {
        // Goes through the whole products table, so a trigger that disturbs an unrelated product
        // is caught too.
        const auto rows = sql::select(*db, QStringLiteral("SELECT id, stock FROM products"));
        for (const auto &row : rows) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            // The small tolerance allows for rounding when fractional quantities are added as
            // doubles.
            EXPECT_NEAR(row.value(QStringLiteral("stock")).toDouble(), activeSum(id), 1e-9)
                << "product " << id;
        }
    }
    // Sets the second warehouse's quantity and brings the product total into line, leaving the
    // default quantity as it was.
    void putInSecond(qint64 product, double quantity)
    {
        // REPLACE makes the quantity absolute: a second call for the same product overwrites the
        // first and doesn't add to it.
        sql::exec(*db,
            QStringLiteral("INSERT OR REPLACE INTO warehouse_stock(warehouse_id, product_id, "
                           "quantity, updated_at) "
                           "VALUES (?, ?, ?, 't')"),
            { secondId, product, quantity });
        // Has to come after the warehouse row is written. The new stock then equals the active
        // sum, a change the triggers don't mirror; with 3 in MAIN and 10 here it becomes 13 and
        // MAIN stays at 3.
        sql::exec(*db, QStringLiteral("UPDATE products SET stock = ? WHERE id = ?"),
            { activeSum(product), product });
    }

    // Declared before db, which points into the database reached through it.
    TempDataFolder folder;
    SQLite::Database *db = nullptr;
    qint64 mainId = 0;
    qint64 secondId = 0;
};

} // namespace

// The index and trigger names are spelled out because the creator can run again on an existing
// database, and renaming one there would be a schema change.
TEST(ErpTables, EveryTableAndIndexExistsWithOneMainWarehouse)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    for (const char *table : { "warehouses", "warehouse_stock", "warehouse_reorder_rules",
             "inventory_transfers", "inventory_transfer_items", "stock_counts", "stock_count_items",
             "purchase_orders", "purchase_order_items", "approval_events", "goods_receipts",
             "goods_receipt_items", "supplier_bills", "supplier_bill_items", "landed_costs",
             "landed_cost_allocations", "inventory_lots", "inventory_lot_movements",
             "bank_reconciliations", "bank_statement_lines", "receivable_reminders", "sales_orders",
             "sales_order_items", "delivery_notes", "delivery_note_items" })
        EXPECT_TRUE(sql::tableExists(db, QString::fromLatin1(table))) << table;
    for (const char *index :
        { "idx_warehouse_default", "idx_bank_line_unique_match", "idx_receivable_reminder_daily",
            "idx_sales_order_active_delivery", "idx_warehouse_stock_product",
            "idx_transfer_status_date", "idx_stock_count_status", "idx_po_supplier_status",
            "idx_po_item_order", "idx_grn_order", "idx_bill_order_status", "idx_lot_expiry",
            "idx_bank_recon_wallet", "idx_reminder_status_due", "idx_sales_order_scope_status",
            "idx_sales_order_item_product", "idx_delivery_order_status" })
        EXPECT_TRUE(sql::indexExists(db, QString::fromLatin1(index))) << index;
    for (const char *trigger : { "product_stock_default_guard",
             "product_stock_to_default_warehouse", "product_insert_to_default_warehouse" })
        EXPECT_TRUE(sql::triggerExists(db, QString::fromLatin1(trigger))) << trigger;
    // Selects without a condition, which is enough because the count below requires exactly one
    // warehouse.
    const QVariantMap main = sql::selectOne(db, QStringLiteral("SELECT * FROM warehouses"));
    EXPECT_EQ(main.value(QStringLiteral("code")).toString(), QStringLiteral("MAIN"));
    EXPECT_EQ(main.value(QStringLiteral("name")).toString(), QStringLiteral("Main Warehouse"));
    EXPECT_EQ(main.value(QStringLiteral("is_default")).toInt(), 1);
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM warehouses")).toInt(), 1);
    // The code X is unused, so what this row repeats is the default flag: a second default
    // warehouse must be refused.
    EXPECT_FALSE(refusal(db,
        QStringLiteral("INSERT INTO warehouses(code, name, is_default, created_at) "
                       "VALUES ('X', 'x', 1, 't')"))
                     .isEmpty());
}

// Recreates the state before warehouses held stock: products carry a figure and warehouse_stock is
// empty. Running the creator must then copy usable stock into the default warehouse and correct a
// negative figure.
TEST(ErpTables, FirstRunSeedsDefaultWarehouseFromProductStock)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    SQLite::Database &db = service.database();
    // With the triggers in place the inserts below would fill warehouse_stock themselves, and the
    // seeding would not be what is tested.
    DatabaseService::_dropErpStockCompatibilityTriggers(db);
    // This guard is removed so that a product with stock -3 can be inserted at all.
    sql::exec(db, QStringLiteral("DROP TRIGGER product_value_guard_insert"));
    sql::exec(db, QStringLiteral("DELETE FROM warehouse_stock"));
    const qint64 good = insertProduct(db, QStringLiteral("G"), 4);
    const qint64 bad = insertProduct(db, QStringLiteral("B"), -3);
    // Seeding happens in this call: 4 becomes a warehouse row of 4, while -3 gets no row and the
    // product's stock is set to 0.
    service._createErpPhaseTwoTables(db);
    EXPECT_EQ(
        sql::scalar(db, QStringLiteral("SELECT quantity FROM warehouse_stock WHERE product_id = ?"),
            { good })
            .toDouble(),
        4.0);
    EXPECT_FALSE(sql::scalar(
        db, QStringLiteral("SELECT quantity FROM warehouse_stock WHERE product_id = ?"), { bad })
                     .isValid());
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT stock FROM products WHERE id = ?"), { bad })
                  .toDouble(),
        0.0);
}

// An insert writes only the product row; the trigger supplies the warehouse row, with the full 7
// going to MAIN and no row made for the second warehouse.
TEST_F(ErpStock, InsertedProductLandsInTheDefaultWarehouse)
{
    const qint64 product = insertProduct(*db, QStringLiteral("A"), 7);
    EXPECT_EQ(quantityIn(mainId, product).toDouble(), 7.0);
    EXPECT_FALSE(quantityIn(secondId, product).isValid());
    expectInvariant();
}

// Covers code that changes products.stock without naming a warehouse. The difference is applied to
// MAIN alone, so a decrease is limited by what MAIN holds, however much is stored elsewhere.
TEST_F(ErpStock, DirectStockChangesAreMirroredIntoTheDefaultWarehouse)
{
    // For "raise", 2 + 10 gives stock 12; adding 5 makes 17 and MAIN 7. Lowering by 3 would take
    // MAIN to -1 and is refused. Lowering by 2.00005 falls short by just 0.00005, which is
    // accepted: MAIN stops at 0, stock is 9.99995 and the sum is 10.
    const struct
    {
        const char *name;
        double mainQty;
        double secondQty;
        double delta;
        // Empty when the update must succeed, otherwise the exact message expected.
        const char *error;
        double mainAfter;
        bool sumHolds; // false where the default warehouse is clamped at 0
    } cases[] = {
        { "raise", 2, 10, 5, "", 7, true },
        { "lower within default", 2, 10, -1.5, "", 0.5, true },
        { "lower beyond default", 2, 10, -3, "DEFAULT_WAREHOUSE_STOCK_INSUFFICIENT", 2, true },
        { "lower within tolerance", 2, 10, -2.00005, "", 0, false },
        { "lower with nothing elsewhere", 4, 0, -4, "", 0, true },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new product per case keeps one case's quantities out of the next.
        const qint64 product = insertProduct(*db, QStringLiteral("P%1").arg(++n), c.mainQty);
        // Skipped for 0, so that case has no row at all in the second warehouse; its quantity
        // still reads as 0 below.
        if (c.secondQty > 0)
            putInSecond(product, c.secondQty);
        const double before = stockOf(product);
        EXPECT_EQ(refusal(*db, QStringLiteral("UPDATE products SET stock = stock + ? WHERE id = ?"),
                      { c.delta, product }),
            QString::fromLatin1(c.error));
        EXPECT_NEAR(quantityIn(mainId, product).toDouble(), c.mainAfter, 1e-9);
        EXPECT_NEAR(quantityIn(secondId, product).toDouble(), c.secondQty, 1e-9);
        // A refused update must leave the product row unchanged as well as the warehouse row.
        if (*c.error) {
            EXPECT_EQ(stockOf(product), before);
        }
        if (c.sumHolds) {
            EXPECT_NEAR(stockOf(product), activeSum(product), 1e-9);
        }
    }
}

// A caller that edits warehouse rows first and then writes the new total must not have the
// difference applied to MAIN a second time. The triggers tell this case by the new stock being
// equal to the warehouse sum.
TEST_F(ErpStock, StockSetToTheWarehouseSumIsNeitherCheckedNorMirrored)
{
    const qint64 product = insertProduct(*db, QStringLiteral("A"), 1);
    sql::exec(*db,
        QStringLiteral(
            "INSERT INTO warehouse_stock(warehouse_id, product_id, quantity, updated_at) "
            "VALUES (?, ?, 9, 'marker')"),
        { secondId, product });
    // Marks the existing rows so that a later write by a trigger would show through updated_at,
    // even if it left the quantity alone.
    sql::exec(*db, QStringLiteral("UPDATE warehouse_stock SET updated_at = 'marker'"));
    // 10 is 1 in MAIN plus 9 in the second warehouse. Treated as a plain raise from 1, it would
    // have put MAIN at 10.
    sql::exec(*db, QStringLiteral("UPDATE products SET stock = 10 WHERE id = ?"), { product });
    EXPECT_EQ(quantityIn(mainId, product).toDouble(), 1.0);
    EXPECT_EQ(
        sql::scalar(*db,
            QStringLiteral("SELECT COUNT(*) FROM warehouse_stock WHERE updated_at <> 'marker'"))
            .toInt(),
        0);
    // Moving stock out of the second warehouse and then setting the sum is allowed even below the
    // default's quantity.
    sql::exec(*db, QStringLiteral("UPDATE warehouse_stock SET quantity = 0 WHERE warehouse_id = ?"),
        { secondId });
    // The sum is now 1 + 0. Seen as a change from 10 to 1 it would be a decrease of 9 against a
    // MAIN quantity of 1, which is the kind refused when the new stock differs from the sum.
    EXPECT_EQ(
        refusal(*db, QStringLiteral("UPDATE products SET stock = 1 WHERE id = ?"), { product }),
        QString());
    expectInvariant();
}

// Switching a warehouse changes which rows count, not the rows themselves: product a goes 13, 3,
// 13 while its quantities stay 3 and 10. Product b has stock only in MAIN and must not move.
TEST_F(ErpStock, SwitchingAWarehouseOffOrOnKeepsStockEqualToActiveSum)
{
    const qint64 a = insertProduct(*db, QStringLiteral("A"), 3);
    const qint64 b = insertProduct(*db, QStringLiteral("B"), 1);
    putInSecond(a, 10);
    EXPECT_EQ(stockOf(a), 13.0);

    sql::exec(
        *db, QStringLiteral("UPDATE warehouses SET is_active = 0 WHERE id = ?"), { secondId });
    EXPECT_EQ(stockOf(a), 3.0);
    EXPECT_EQ(stockOf(b), 1.0);
    // The quantity is kept while the warehouse is off; it is what allows the total to return to
    // 13.
    EXPECT_EQ(quantityIn(secondId, a).toDouble(), 10.0);
    EXPECT_EQ(quantityIn(mainId, a).toDouble(), 3.0);
    expectInvariant();

    sql::exec(
        *db, QStringLiteral("UPDATE warehouses SET is_active = 1 WHERE id = ?"), { secondId });
    EXPECT_EQ(stockOf(a), 13.0);
    expectInvariant();
}

// The creator must repair a wrong total from the warehouse rows and be repeatable. Here 3 + 4 must
// win over the false 99.
TEST_F(ErpStock, CreatorReestablishesTheInvariantAndChangesNothingWhenItHolds)
{
    const qint64 a = insertProduct(*db, QStringLiteral("A"), 3);
    putInSecond(a, 4);
    // Without this, the update to 99 would be mirrored into MAIN and there would be no mismatch to
    // repair.
    DatabaseService::_dropErpStockCompatibilityTriggers(*db);
    sql::exec(*db, QStringLiteral("UPDATE products SET stock = 99 WHERE id = ?"), { a });
    folder.database()._createErpPhaseTwoTables(*db);
    EXPECT_EQ(stockOf(a), 7.0);
    // Taken after the repair, so the second run is compared with a state where the invariant
    // already holds.
    const QStringList before = tableContents(*db);
    folder.database()._createErpPhaseTwoTables(*db);
    EXPECT_EQ(tableContents(*db), before);
    EXPECT_EQ(
        sql::scalar(*db, QStringLiteral("SELECT COUNT(*) FROM warehouses WHERE code = 'MAIN'"))
            .toInt(),
        1);
}

// Tries rows on both sides of conditional uniqueness rules, then the foreign key behaviour on
// deletion. The literal ids of 1 depend on the database being new, so that the first inserted
// customer, reconciliation and sales order get them.
TEST(ErpTables, PartialUniqueIndexesAndCascades)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    const qint64 product = insertProduct(db, QStringLiteral("A"), 1);
    sql::exec(db, QStringLiteral("INSERT INTO customers(name) VALUES ('c')"));
    sql::exec(db,
        QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date) VALUES (1, "
                       "'income', 1, '2026-01-01')"));
    const qint64 movement = sql::lastInsertId(db);
    sql::exec(db,
        QStringLiteral("INSERT INTO bank_reconciliations(reconciliation_no, wallet_id, "
                       "statement_from, statement_to, "
                       "created_at) VALUES ('BR-1', 1, '2026-01-01', '2026-01-31', 't')"));
    // Line numbers differ in the four attempts, so a refusal can't come from a repeated line_no.
    // One wallet transaction may be suggested for several lines but matched to only one.
    const QString line = QStringLiteral(
        "INSERT INTO bank_statement_lines(reconciliation_id, line_no, transaction_date, amount, "
        "matched_wallet_transaction_id, match_status) VALUES (1, ?, '2026-01-02', 1, ?, ?)");
    EXPECT_EQ(refusal(db, line, { 1, movement, QStringLiteral("suggested") }), QString());
    EXPECT_EQ(refusal(db, line, { 2, movement, QStringLiteral("suggested") }), QString());
    EXPECT_EQ(refusal(db, line, { 3, movement, QStringLiteral("matched") }), QString());
    EXPECT_FALSE(refusal(db, line, { 4, movement, QStringLiteral("matched") }).isEmpty());

    sql::exec(db,
        QStringLiteral("INSERT INTO sales_orders(order_no, customer_id, customer_name, order_date, "
                       "created_at, "
                       "updated_at) VALUES ('SO-1', 1, 'c', '2026-01-01', 't', 't')"));
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO sales_order_items(sales_order_id, product_id, product_name, ordered_qty, "
            "unit_price, total) VALUES (1, ?, 'p', 2, 1, 2)"),
        { product });
    // Delivery and invoice numbers are new each time, which leaves the sales order as the shared
    // value. The cancelled note doesn't block the processing one, but a failed note still counts
    // beside it and is refused.
    const QString note = QStringLiteral(
        "INSERT INTO delivery_notes(delivery_no, sales_order_id, invoice_no, delivery_date, "
        "status, created_at) VALUES (?, 1, ?, '2026-01-02', ?, 't')");
    EXPECT_EQ(refusal(db, note,
                  { QStringLiteral("DN-1"), QStringLiteral("INV-1"), QStringLiteral("cancelled") }),
        QString());
    EXPECT_EQ(
        refusal(db, note,
            { QStringLiteral("DN-2"), QStringLiteral("INV-2"), QStringLiteral("processing") }),
        QString());
    EXPECT_FALSE(refusal(
        db, note, { QStringLiteral("DN-3"), QStringLiteral("INV-3"), QStringLiteral("failed") })
                     .isEmpty());
    // A sales order with delivery notes cannot go; without them its lines go with it.
    EXPECT_FALSE(refusal(db, QStringLiteral("DELETE FROM sales_orders")).isEmpty());
    // Notes must go first, as they hold the order in place; the order's one item is then removed
    // by the cascade.
    sql::exec(db, QStringLiteral("DELETE FROM delivery_notes"));
    sql::exec(db, QStringLiteral("DELETE FROM sales_orders"));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sales_order_items")).toInt(), 0);
    // Source and destination are the same warehouse, which must be refused.
    EXPECT_FALSE(refusal(db,
        QStringLiteral(
            "INSERT INTO inventory_transfers(transfer_no, from_warehouse_id, to_warehouse_id, "
            "transfer_date) VALUES ('T-1', 1, 1, '2026-01-01')"))
                     .isEmpty());
}
