/*
 * Extends the records fixture with helpers that set up lots by plain SQL and read back lots,
 * costs, wallet balances, purchases and the newest admin log entry. A test arranges its data, runs
 * an operation through db(), then uses these readers to see what was stored.
 */
#pragma once

#include "records_fixture.h"

// The records fixture with what the corrective operations need: lots, suppliers and purchases,
// and a check after every test that the administrative action log still verifies.
class CorrectionsTest : public RecordsTest
{
protected:
    // Comparing with an empty list makes a failed check print the entries it returned.
    void TearDown() override { EXPECT_EQ(db().verifyAdminAuditChain(), QStringList()); }

    qint64 defaultWarehouse()
    {
        return scalar(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1")).toLongLong();
    }
    void addLot(const QString &lotNo, const Product &product, double quantity, const QString &expiry = {})
    {
        // Only the lot row is written here: the product's own stock stays as it was, so a test
        // that needs both to agree must give matching quantities. An empty expiry is stored as
        // NULL, not as an empty string.
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO inventory_lots(lot_no, product_id, warehouse_id, quantity_received, "
                                 "quantity_available, unit_cost, status, created_at, expires_at) "
                                 "VALUES (?, ?, ?, ?, ?, 1, 'active', ?, ?)"),
                  {lotNo, *product.id, defaultWarehouse(), quantity, quantity, QStringLiteral("2026-01-01"),
                   expiry.isEmpty() ? QVariant() : QVariant(expiry)});
    }
    double lotQuantity(const QString &lotNo)
    {
        return scalar(QStringLiteral("SELECT quantity_available FROM inventory_lots WHERE lot_no = ?"), {lotNo})
            .toDouble();
    }
    double balance(qint64 walletId) { return db().getWalletBalances().value(walletId); }
    double costOf(qint64 productId)
    {
        return scalar(QStringLiteral("SELECT cost_price FROM products WHERE id = ?"), {productId}).toDouble();
    }
    // The highest id is the newest entry, so call this right after the operation under test.
    QVariantMap lastLog() { return row(QStringLiteral("SELECT * FROM admin_action_log ORDER BY id DESC LIMIT 1")); }
    core::JsonValue lastLogMetadata()
    {
        return core::JsonValue::parse(lastLog().value(QStringLiteral("metadata_json")).toString());
    }

    PurchaseRecord purchaseRecord(qint64 id)
    {
        return PurchaseRecord::fromMap(row(QStringLiteral("SELECT * FROM purchases WHERE id = ?"), {id}));
    }
};
