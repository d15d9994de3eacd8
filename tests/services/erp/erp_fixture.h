/*
 * Sets up the state the ERP tests share: a clock held at one moment, an ErpService over the test's
 * database, and helpers that build its inputs and read its tables back. Orders go through the
 * service and meet its status checks, while lots and quantity lookups go straight to SQL. A
 * typical path runs from approvedOrder to orderLineIds, whose ids then feed accepted and billed.
 */
#pragma once

#include "services/database/records_fixture.h"

#include "services/erp/erp_service.h"

// A fresh database in May 2025 with an ERP service and the documents most ERP tests start from.
class ErpTest : public RecordsTest
{
public:
    // The year of this clock shows up in document numbers such as PO-2025-000001. Declared before
    // erp, it is constructed first and destroyed last.
    FixedClock erpClock{QDateTime(QDate(2025, 5, 10), QTime(10, 0))};
    ErpService erp{db()};

    qint64 mainWarehouse()
    {
        return scalar(QStringLiteral("SELECT id FROM warehouses WHERE code = 'MAIN'")).toLongLong();
    }
    double warehouseQty(qint64 warehouseId, qint64 productId)
    {
        // The outer COALESCE turns a missing stock row into 0, so the query yields a value either
        // way.
        return scalar(QStringLiteral("SELECT COALESCE((SELECT quantity FROM warehouse_stock WHERE warehouse_id = ? "
                                     "AND product_id = ?), 0)"),
                      {warehouseId, productId})
            .toDouble();
    }
    // An approved purchase order over the lines; returns its id.
    qint64 approvedOrder(const Supplier &supplier, const QList<PurchaseItem> &lines, double taxRate = 0)
    {
        const qint64 id = erp.createPurchaseOrder(QStringLiteral("Owner"), QStringLiteral("IQD"), lines, {}, supplier,
                                                  0, 1, taxRate);
        // Approval is refused for a draft, so submitting has to come first.
        erp.submitPurchaseOrder(id);
        erp.approvePurchaseOrder(id, QStringLiteral("Owner"), true);
        return id;
    }
    QList<qint64> orderLineIds(qint64 orderId)
    {
        QList<qint64> ids;
        for (const QVariantMap &row : erp.purchaseOrderItems(orderId))
            ids << row.value(QStringLiteral("id")).toLongLong();
        return ids;
    }
    static ErpReceiptLine accepted(qint64 orderLineId, double accepted, double rejected = 0, const QString &lot = {},
                                   std::optional<QDate> expires = std::nullopt)
    {
        ErpReceiptLine line;
        line.purchaseOrderItemId = orderLineId;
        line.acceptedQty = accepted;
        line.rejectedQty = rejected;
        line.lotNo = lot;
        line.expiresAt = expires;
        return line;
    }
    static ErpBillLine billed(qint64 orderLineId, double quantity, double unitCost)
    {
        return ErpBillLine{orderLineId, quantity, unitCost};
    }
    qint64 addWarehouse(const QString &code)
    {
        return erp.addWarehouse({}, code, code + QStringLiteral(" store"));
    }
    // Writes the lot row alone and leaves product stock and warehouse_stock as they are, so the
    // caller must pick quantities that fit the stock. The quantity is stored as both received and
    // available; a null expires means a lot without expiry.
    qint64 insertLot(qint64 productId, qint64 warehouseId, const QString &lotNo, double quantity,
                     const QVariant &expires, const QString &createdAt = QStringLiteral("2025-01-01T00:00:00.000"),
                     const QString &status = QStringLiteral("active"))
    {
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO inventory_lots(lot_no, product_id, warehouse_id, quantity_received, "
                                 "quantity_available, unit_cost, expires_at, status, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?)"),
                  {lotNo, productId, warehouseId, quantity, quantity, expires, status, createdAt});
        return sql::lastInsertId(raw());
    }
    double lotAvailable(qint64 lotId)
    {
        return scalar(QStringLiteral("SELECT quantity_available FROM inventory_lots WHERE id = ?"), {lotId}).toDouble();
    }
};
