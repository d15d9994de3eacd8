#include "services/erp/erp_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/sql.h"

#include <algorithm>

void ErpService::_changeWarehouseStock(
    SQLite::Database &db, qint64 warehouseId, qint64 productId, double delta)
{
    const QVariant stored = sql::scalar(db,
        QStringLiteral(
            "SELECT quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?"),
        { warehouseId, productId });
    const double result = (stored.isValid() ? stored.toDouble() : 0.0) + delta;
    if (result < -0.0001)
        throw StateError(QStringLiteral("Warehouse stock is insufficient"));

    sql::exec(db,
        QStringLiteral(
            "INSERT INTO warehouse_stock(warehouse_id, product_id, quantity, updated_at) "
            "VALUES (?1, ?2, ?3, ?4) ON CONFLICT(warehouse_id, product_id) "
            "DO UPDATE SET quantity = ?3, updated_at = ?4"),
        { warehouseId, productId, std::max(0.0, result), core::nowIsoLocal() });
    // The stored stock now equals the active sum, so the product-stock triggers neither check nor
    // mirror this update.
    sql::exec(db,
        QStringLiteral("UPDATE products SET stock = (SELECT COALESCE(SUM(ws.quantity), 0) FROM "
                       "warehouse_stock ws "
                       "JOIN warehouses w ON w.id = ws.warehouse_id WHERE ws.product_id = ?1 AND "
                       "w.is_active = 1) "
                       "WHERE id = ?1"),
        { productId });
}
