/*
 * Checks how stock moves between warehouses and lots: transfers, stock counts, reorder suggestions
 * and the warehouse a sale draws on. The cases start from 20 units of one product in the main
 * warehouse and an empty second warehouse. Quantities live in three places, the product, the
 * warehouse and the lots, and the tests read them separately because an operation may change one
 * and leave another alone. Lots are inserted directly, so a product can hold more stock than its
 * lots cover.
 */
#include "erp_fixture.h"

namespace {

class ErpInventory : public ErpTest
{
public:
    // Stock 20, cost 2 and price 4; the cost is what values the count adjustments below.
    Product rice = addProduct(QStringLiteral("Rice"), 20, 2, 4);
    // The blanks and lower case are deliberate: the first test expects this code to be stored as
    // W2.
    qint64 second = addWarehouse(QStringLiteral(" w2 "));
};

TEST_F(ErpInventory, WarehousesAreStoredTrimmedAndUpperCased)
{
    EXPECT_EQ(scalar(QStringLiteral("SELECT code FROM warehouses WHERE id = ?"), {second}).toString(), QStringLiteral("W2"));
    const ErpService::Rows rows = erp.warehouses();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.first().value(QStringLiteral("code")).toString(), QStringLiteral("MAIN"));
    EXPECT_DOUBLE_EQ(rows.at(1).value(QStringLiteral("total_quantity")).toDouble(), 0);
    // A code of one blank is empty once trimmed, so it is refused like a missing one.
    EXPECT_EQ(failure([&] { erp.addWarehouse({}, QStringLiteral(" "), QStringLiteral("x")); }),
              QStringLiteral("argument: Warehouse code and name are required"));
}

TEST_F(ErpInventory, TransfersMoveStockWithinTheTolerance)
{
    // The cases build on each other, so their order matters. 20 - 5 leaves 15; asking for 15.00005
    // is within the tolerance and empties the warehouse to exactly 0, not to a negative remainder;
    // after that even 0.001 is too much.
    const struct {
        double quantity;
        const char *error;
        double mainAfter;
    } cases[] = {
        {5, "no failure", 15},
        {15.00005, "no failure", 0},
        {0.001, "state: Warehouse stock is insufficient", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quantity);
        EXPECT_EQ(failure([&] { erp.transferStock(QStringLiteral("Owner"), mainWarehouse(), *rice.id, second, c.quantity); }),
                  QString::fromLatin1(c.error));
        EXPECT_NEAR(warehouseQty(mainWarehouse(), *rice.id), c.mainAfter, 1e-9);
        // A transfer leaves the product total alone. The bound of 1e-3 is wider than the one above
        // so that the extra 0.00005 of the second case does not matter.
        EXPECT_NEAR(stockOf(*rice.id), 20, 1e-3);
    }
    // Two of the three cases succeed, and the refused one leaves no posted transfer.
    EXPECT_EQ(count(QStringLiteral("inventory_transfers"), QStringLiteral("status = 'posted'")), 2);
    EXPECT_EQ(failure([&] { erp.transferStock({}, second, *rice.id, second, 1); }),
              QStringLiteral("argument: Choose different warehouses and a positive quantity"));
}

TEST_F(ErpInventory, TransfersTakeEarliestExpiryFirstAndRefillTheDestinationLot)
{
    // MAR is inserted before JAN, so taking lots by id would give a different result from taking
    // them by expiry. Both dates lie before the clock's May 2025, and a transfer still moves such
    // lots.
    const qint64 march = insertLot(*rice.id, mainWarehouse(), QStringLiteral("MAR"), 4, QStringLiteral("2025-03-01T00:00:00.000"));
    const qint64 january = insertLot(*rice.id, mainWarehouse(), QStringLiteral("JAN"), 9, QStringLiteral("2025-01-01T00:00:00.000"));
    const qint64 open = insertLot(*rice.id, mainWarehouse(), QStringLiteral("OPEN"), 5, QVariant());
    // The destination already has a lot numbered MAR with the same expiry, but empty and depleted.
    // The transfer has to reuse this row and set it active again.
    const qint64 depleted = insertLot(*rice.id, second, QStringLiteral("MAR"), 0, QStringLiteral("2025-03-01T00:00:00.000"),
                                      QStringLiteral("2025-01-01T00:00:00.000"), QStringLiteral("depleted"));

    // The 10 units are 9 from JAN, which empties it, and 1 from MAR, which drops from 4 to 3. The
    // lot without expiry comes last and is not touched.
    const QString number = erp.transferStock(QStringLiteral("Owner"), mainWarehouse(), *rice.id, second, 10);
    EXPECT_TRUE(number.startsWith(QStringLiteral("TRF-2025-")));
    EXPECT_DOUBLE_EQ(lotAvailable(january), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM inventory_lots WHERE id = ?"), {january}).toString(),
              QStringLiteral("depleted"));
    EXPECT_DOUBLE_EQ(lotAvailable(march), 3);
    EXPECT_DOUBLE_EQ(lotAvailable(open), 5);
    EXPECT_DOUBLE_EQ(lotAvailable(depleted), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM inventory_lots WHERE id = ?"), {depleted}).toString(),
              QStringLiteral("active"));
    // Two lots are drawn on and both the source and the destination side are recorded: 2 x 2 = 4
    // movements.
    EXPECT_EQ(count(QStringLiteral("inventory_lot_movements"), QStringLiteral("source_type = 'inventory_transfer'")), 4);
}

TEST_F(ErpInventory, CountsCapLotsAndWriteAdjustments)
{
    const qint64 january = insertLot(*rice.id, mainWarehouse(), QStringLiteral("JAN"), 6, QStringLiteral("2025-01-15T00:00:00.000"));
    const qint64 open = insertLot(*rice.id, mainWarehouse(), QStringLiteral("OPEN"), 4, QVariant());
    const Product oil = addProduct(QStringLiteral("Oil"), 10, 3, 6);

    // Rice goes from 20 to 17, a change of -3 x 2 = -6 in value; oil goes from 10 to 12, which is
    // +2 x 3 = 6. The rice lots hold 6 + 4 = 10 in all, still within 17, so the count leaves them
    // as they are.
    const QString number = erp.postStockCount(QStringLiteral("Owner"), {{*rice.id, 17}, {*oil.id, 12}},
                                              QStringLiteral("spring"), mainWarehouse());
    EXPECT_TRUE(number.startsWith(QStringLiteral("CNT-2025-")));
    EXPECT_DOUBLE_EQ(stockOf(*rice.id), 17);
    EXPECT_DOUBLE_EQ(lotAvailable(january), 6);
    EXPECT_DOUBLE_EQ(lotAvailable(open), 4);
    const QList<QVariantMap> adjustments = sql::select(raw(), QStringLiteral("SELECT * FROM inventory_adjustments "
                                                                             "WHERE reason LIKE 'Posted warehouse%' ORDER BY id"));
    ASSERT_EQ(adjustments.size(), 2);
    EXPECT_DOUBLE_EQ(adjustments.at(0).value(QStringLiteral("value_delta")).toDouble(), -6);
    EXPECT_DOUBLE_EQ(adjustments.at(1).value(QStringLiteral("value_delta")).toDouble(), 6);
    EXPECT_EQ(adjustments.at(0).value(QStringLiteral("reason")).toString(),
              QStringLiteral("Posted warehouse stock count ") + number + QStringLiteral(" \u2022 spring"));

    // A count of 7 against lots of 6 (January) and 4 (no expiry) cuts the January lot to 3.
    erp.postStockCount(QStringLiteral("Owner"), {{*rice.id, 7}}, {}, mainWarehouse());
    EXPECT_DOUBLE_EQ(lotAvailable(january), 3);
    EXPECT_DOUBLE_EQ(lotAvailable(open), 4);
    EXPECT_TRUE(db().validateAccountingIntegrity().isEmpty());
}

TEST_F(ErpInventory, AFailedCountLeavesNothingAndAdjustmentNumbersSkipTakenOnes)
{
    // The first line is valid and the second names an unknown product. Rice must still be at 20
    // afterwards, so a count is applied as a whole or not at all.
    EXPECT_EQ(failure([&] { erp.postStockCount({}, {{*rice.id, 5}, {9999, 1}}, {}, mainWarehouse()); }),
              QStringLiteral("state: Product was not found"));
    EXPECT_DOUBLE_EQ(stockOf(*rice.id), 20);
    EXPECT_EQ(count(QStringLiteral("stock_counts")), 0);
    EXPECT_EQ(failure([&] { erp.postStockCount({}, {{*rice.id, -1}}, {}, mainWarehouse()); }),
              QStringLiteral("argument: Counted quantities are invalid"));

    // Takes the numbers 000001 to 000003 without moving the counter. The next adjustment has to
    // step past all three and become 000004 instead of failing on a duplicate.
    for (int i = 1; i <= 3; ++i)
        sql::exec(raw(), QStringLiteral("INSERT INTO inventory_adjustments(reference_no, product_id, product_name, "
                                        "value_delta, date) VALUES (?, ?, 'Rice', 0, 't')"),
                  {QStringLiteral("IAJ-2025-%1").arg(i, 6, 10, QLatin1Char('0')), *rice.id});
    erp.postStockCount({}, {{*rice.id, 19}}, {}, mainWarehouse());
    EXPECT_EQ(scalar(QStringLiteral("SELECT reference_no FROM inventory_adjustments ORDER BY id DESC LIMIT 1")).toString(),
              QStringLiteral("IAJ-2025-000004"));
}

TEST_F(ErpInventory, ReorderRulesAndSuggestions)
{
    // A target of 3 below a minimum of 5 is refused, since refilling to it would leave the stock
    // under its own minimum.
    EXPECT_EQ(failure([&] { erp.setReorderRule(std::nullopt, *rice.id, mainWarehouse(), 5, 3); }),
              QStringLiteral("argument: Reorder rule values are invalid"));
    // The new warehouse holds nothing: its pair is suggested at twice the default minimum.
    ErpService::Rows rows = erp.reorderSuggestions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(QStringLiteral("warehouse_id")).toLongLong(), second);
    EXPECT_DOUBLE_EQ(rows.first().value(QStringLiteral("suggested_qty")).toDouble(), 6);

    const Supplier supplier = addSupplier(QStringLiteral("Mill"));
    // With a minimum of 25 the 20 units in the main warehouse are now too few, and filling up to
    // 40 suggests 40 - 20 = 20. The row for the second warehouse stays, which makes two.
    erp.setReorderRule(*supplier.id, *rice.id, mainWarehouse(), 25, 40);
    rows = erp.reorderSuggestions();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows.first().value(QStringLiteral("suggested_qty")).toDouble(), 20);
    EXPECT_EQ(rows.first().value(QStringLiteral("supplier_name")).toString(), QStringLiteral("Mill"));
    const auto dashboard = erp.dashboard();
    EXPECT_EQ(dashboard.at(2).first, QStringLiteral("reorder_items"));
    EXPECT_EQ(dashboard.at(2).second, 2);
}

TEST_F(ErpInventory, ASaleTakesOnlyFromTheDefaultWarehouse)
{
    // This leaves 2 units in the main warehouse and 18 in the second. The product total of 20
    // would cover a sale of 5, yet the sale must fail because stock elsewhere does not count.
    erp.transferStock({}, mainWarehouse(), *rice.id, second, 18);
    EXPECT_EQ(failure([&] { db().createInvoice(sale({line(rice, 5, 4)}, 20)); }),
              QStringLiteral("state: DEFAULT_WAREHOUSE_STOCK_INSUFFICIENT"));
}

} // namespace
