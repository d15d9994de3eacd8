/*
 * Checks how adding, editing, archiving and adjusting products affects stock, audit rows and the
 * action log. The tests work through calls on db() and then read the tables directly;
 * lastAdjustment fetches the newest inventory adjustment so its value can be compared. Much of
 * what they pin down is tolerance: how small a stock or a change may be and still count as
 * nothing.
 */
#include "corrections_fixture.h"

class ProductMaintenance : public CorrectionsTest
{
protected:
    static Product make(const QString &name, double stock, double cost)
    {
        Product product;
        product.name = name;
        product.sku = QStringLiteral("SKU-") + name;
        product.stock = stock;
        product.costPrice = cost;
        product.salePrice = 9;
        return product;
    }
    QVariantMap lastAdjustment()
    {
        return row(QStringLiteral("SELECT * FROM inventory_adjustments ORDER BY id DESC LIMIT 1"));
    }
};

TEST_F(ProductMaintenance, OpeningStockAndEditorChangesAreAudited)
{
    // No stock means no value to record, so the count stays at 0.
    EXPECT_GT(db().addProduct(make(QStringLiteral("Empty"), 0, 2)), 0);
    EXPECT_EQ(count(QStringLiteral("inventory_adjustments")), 0);
    const qint64 id = db().addProduct(make(QStringLiteral("Tea"), 5, 2));
    QVariantMap adjustment = lastAdjustment();
    EXPECT_TRUE(adjustment.value(QStringLiteral("reference_no")).toString().startsWith(QStringLiteral("IAJ-")));
    EXPECT_DOUBLE_EQ(adjustment.value(QStringLiteral("value_delta")).toDouble(), 10);

    const struct {
        const char *name;
        double stock, cost, salePrice;
        bool audited;
        double valueDelta;
    } cases[] = {
        {"price only", 5, 2, 20, false, 0},
        {"count up", 4, 2, 20, true, -2},
        {"cost only", 4, 2.5, 20, true, 2},
    };
    // The cases build on each other, as each loads the product the last one saved. Stock falling
    // from 5 to 4 at cost 2 gives -2; the cost then rising from 2 to 2.5 on 4 pieces gives 4 * 0.5
    // = 2. A new sale price leaves the stock value alone and adds no row.
    for (const auto &c : cases) {
        const qint64 before = count(QStringLiteral("inventory_adjustments"));
        Product edited = product(id);
        edited.stock = c.stock;
        edited.costPrice = c.cost;
        edited.salePrice = c.salePrice;
        db().updateProduct(edited);
        EXPECT_EQ(count(QStringLiteral("inventory_adjustments")) - before, c.audited ? 1 : 0) << c.name;
        if (c.audited) {
            EXPECT_DOUBLE_EQ(lastAdjustment().value(QStringLiteral("value_delta")).toDouble(), c.valueDelta) << c.name;
        }
    }
    Product ghost = product(id);
    ghost.id = 999;
    EXPECT_EQ(failure([&] { db().updateProduct(ghost); }), QStringLiteral("state: Product was not found"));
}

TEST_F(ProductMaintenance, ArchivingNeedsZeroStock)
{
    const Product dust = addProduct(QStringLiteral("Dust"), 0.00005);
    const Product full = addProduct(QStringLiteral("Full"), 1);
    // A remainder of 0.00005 counts as zero here, while a stock of 1 does not. The row stays in
    // the table with is_active at 0.
    db().deleteProduct(*dust.id);
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_active FROM products WHERE id = ?"), {*dust.id}).toInt(), 0);
    EXPECT_EQ(failure([&] { db().deleteProduct(*full.id); }),
              QStringLiteral("state: Set the product stock to zero with an audited inventory adjustment before archiving it."));
    // An unknown id must pass quietly: an exception would fail the test.
    db().deleteProduct(999);
}

TEST_F(ProductMaintenance, ManagerStockAdjustmentTolerances)
{
    const Product tea = addProduct(QStringLiteral("Tea"), 3, 2);
    EXPECT_EQ(failure([&] { db().adminAdjustProductStock(*tea.id, QStringLiteral("count"), -5); }),
              QStringLiteral("state: Stock cannot be negative."));
    EXPECT_EQ(failure([&] { db().adminAdjustProductStock(999, QStringLiteral("count"), 1); }),
              QStringLiteral("state: Product was not found."));
    // Too small a change to count: the call succeeds but logs nothing.
    EXPECT_EQ(db().adminAdjustProductStock(*tea.id, QStringLiteral("tiny"), 0.0000005), QString());
    EXPECT_EQ(count(QStringLiteral("admin_action_log")), 0);

    // 3 - 3.00005 is -0.00005, below zero but within tolerance, so the stock ends at 0 instead of
    // the call being refused. The log keeps the requested -3.00005 as its effect.
    EXPECT_EQ(db().adminAdjustProductStock(*tea.id, QStringLiteral("count"), -3.00005), QString());
    EXPECT_DOUBLE_EQ(stockOf(*tea.id), 0);
    const QVariantMap log = lastLog();
    EXPECT_EQ(log.value(QStringLiteral("action")).toString(), QStringLiteral("stock_adjustment"));
    EXPECT_DOUBLE_EQ(log.value(QStringLiteral("stock_effect")).toDouble(), -3.00005);
    EXPECT_EQ(log.value(QStringLiteral("entity_no")).toString(), QStringLiteral("SKU-Tea"));
    EXPECT_DOUBLE_EQ(lastLogMetadata().value(QStringLiteral("after_stock")).toReal(), 0);
    // Shows that no posting is left pending after the adjustment.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dirty FROM accounting_posting_outbox WHERE id = 1")).toInt(), 0);
}
