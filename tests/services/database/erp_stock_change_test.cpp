/*
 * Runs a chain of stock changes on two warehouses and checks three figures after each: the
 * quantity in either warehouse and the product's stock, which must equal their sum. Each step
 * starts from what the one before left, so their order matters.
 */
#include "schema_fixture.h"

#include "services/erp/erp_service.h"

using namespace schema_test;

TEST(ErpWarehouseStock, ChangesLandInTheWarehouseAndTheProductTakesTheActiveSum)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO warehouses(code, name, created_at) VALUES ('W2', 'Second', 't')"));
    const qint64 second = sql::lastInsertId(db);
    const qint64 main
        = sql::scalar(db, QStringLiteral("SELECT id FROM warehouses WHERE code = 'MAIN'"))
              .toLongLong();
    const qint64 product = insertProduct(db, QStringLiteral("A"), 2);
    const auto stock = [&] {
        return sql::scalar(
            db, QStringLiteral("SELECT stock FROM products WHERE id = ?"), { product })
            .toDouble();
    };
    const auto quantity = [&](qint64 warehouse) {
        return sql::scalar(db,
            QStringLiteral(
                "SELECT quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?"),
            { warehouse, product })
            .toDouble();
    };

    // The product starts with 2 in the main warehouse. Taking 0.0001 from an empty one is accepted
    // and leaves exactly 0, not a small negative. Taking 10.5 from 10 is refused and changes
    // nothing, so the next step can still take all 10.
    const struct
    {
        const char *name;
        bool toSecond;
        double delta;
        const char *error;
        double mainAfter;
        double secondAfter;
    } steps[] = {
        { "receive into a new row", true, 10, "", 2, 10 },
        { "move out of the default", false, -2, "", 0, 10 },
        { "within tolerance", false, -0.0001, "", 0, 10 },
        { "beyond what is there", true, -10.5, "Warehouse stock is insufficient", 0, 10 },
        { "take all", true, -10, "", 0, 0 },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // Stays empty when nothing is thrown, which is what the steps with an empty error expect.
        QString error;
        try {
            // The exception leaves the transaction before it is caught, so a refused change is
            // rolled back.
            sql::transaction(db, [&] {
                ErpService::_changeWarehouseStock(
                    db, step.toSecond ? second : main, product, step.delta);
            });
        } catch (const StateError &e) {
            error = e.message();
        }
        EXPECT_EQ(error, QString::fromLatin1(step.error));
        EXPECT_NEAR(quantity(main), step.mainAfter, 1e-9);
        EXPECT_NEAR(quantity(second), step.secondAfter, 1e-9);
        EXPECT_NEAR(stock(), step.mainAfter + step.secondAfter, 1e-9);
    }
}
