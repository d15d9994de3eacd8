/*
 * Keeps stock per warehouse and, beside it, the lots that trace part of that stock. Transfers and
 * stock counts both change quantities through one shared method, which also refreshes the
 * product's total, and then adjust the lots to match, earliest expiry first. Each of the two
 * writes its document as a draft, does the stock work and marks it posted, all in one transaction.
 * Lots may cover less than the warehouse quantity; the rest is simply untracked. The remaining
 * methods list warehouses, stock and lots, add warehouses, and keep the reorder rules that drive
 * the purchase suggestions.
 */
#include "services/erp/erp_service.h"
#include "services/erp/erp_support.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <algorithm>

namespace {

// Earliest expiry first: lots with an expiry date before those without, then the date, the
// creation time and the id.
const char *const earliestExpiryOrder
    = " ORDER BY CASE WHEN expires_at IS NULL OR expires_at = '' THEN 1 ELSE 0 END, date(expires_at), created_at, id";

} // namespace

// Applies a signed change to one warehouse's quantity and then recomputes the product total from
// the active warehouses. It opens no transaction of its own, so call it inside one, as
// transferStock() and postStockCount() do, or the two writes can come apart. A missing stock row
// counts as 0: a delta of 4 creates a row with 4, and a delta of -4 throws.
void ErpService::_changeWarehouseStock(SQLite::Database &db, qint64 warehouseId, qint64 productId, double delta)
{
    const QVariant stored = sql::scalar(
        db, QStringLiteral("SELECT quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?"),
        {warehouseId, productId});
    const double result = (stored.isValid() ? stored.toDouble() : 0.0) + delta;
    // The tolerance lets floating-point residue through: a result a hair below zero is accepted
    // here and stored as 0 by the clamp below, while a real shortage such as 5 - 8 = -3 throws
    // before anything is written.
    if (result < -erp::quantityTolerance)
        throw StateError(QStringLiteral("Warehouse stock is insufficient"));

    // Must come before the product update, whose sum reads the quantity written here.
    sql::exec(db,
              QStringLiteral("INSERT INTO warehouse_stock(warehouse_id, product_id, quantity, updated_at) "
                             "VALUES (?1, ?2, ?3, ?4) ON CONFLICT(warehouse_id, product_id) "
                             "DO UPDATE SET quantity = ?3, updated_at = ?4"),
              {warehouseId, productId, std::max(0.0, result), core::nowIsoLocal()});
    // The stored stock now equals the active sum, so the product-stock triggers neither check nor
    // mirror this update.
    sql::exec(db,
              QStringLiteral("UPDATE products SET stock = (SELECT COALESCE(SUM(ws.quantity), 0) FROM "
                             "warehouse_stock ws JOIN warehouses w ON w.id = ws.warehouse_id "
                             "WHERE ws.product_id = ?1 AND w.is_active = 1) WHERE id = ?1"),
              {productId});
}

ErpService::Rows ErpService::warehouses()
{
    // Stock is summed per warehouse in the subquery, so a warehouse without stock rows still
    // appears, with zeros. Item_count counts stock rows, including those that have dropped to 0,
    // because a quantity change keeps the row. Value uses the product's current cost, with a
    // missing cost as 0: 3 units at 2.50 plus 4 without a cost give 7.50.
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT w.*, COALESCE(s.item_count, 0) AS item_count, COALESCE(s.total_quantity, 0) AS total_quantity,
       COALESCE(s.stock_value, 0) AS stock_value
FROM warehouses w
LEFT JOIN (SELECT ws.warehouse_id, COUNT(*) AS item_count, SUM(ws.quantity) AS total_quantity,
                  SUM(ws.quantity * COALESCE(p.cost_price, 0)) AS stock_value
           FROM warehouse_stock ws LEFT JOIN products p ON p.id = ws.product_id GROUP BY ws.warehouse_id) s
  ON s.warehouse_id = w.id
WHERE w.is_active = 1
ORDER BY w.is_default DESC, w.name
)SQL"));
}

ErpService::Rows ErpService::warehouseStock(qint64 warehouseId)
{
    // Inactive products are left out here but still count in the totals of warehouses(), so the
    // two can differ for the same warehouse.
    return sql::select(_db(),
                       QStringLiteral("SELECT ws.product_id, p.name AS product_name, p.sku, ws.quantity, p.cost_price "
                                      "FROM warehouse_stock ws JOIN products p ON p.id = ws.product_id "
                                      "WHERE ws.warehouse_id = ? AND p.is_active = 1 ORDER BY p.name"),
                       {warehouseId});
}

qint64 ErpService::addWarehouse(const QString &address, const QString &code, const QString &name)
{
    // The code is stored trimmed and in upper case, so " wh1 " and "WH1" end up as the same code.
    // Trimming comes before the empty check, so blanks alone are rejected.
    const QString cleanCode = code.trimmed().toUpper();
    if (cleanCode.isEmpty() || name.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Warehouse code and name are required"));
    SQLite::Database &db = _db();
    try {
        sql::exec(db,
                  QStringLiteral("INSERT INTO warehouses(code, name, address, is_default, is_active, created_at) "
                                 "VALUES (?, ?, ?, 0, 1, ?)"),
                  {cleanCode, name.trimmed(), address.trimmed(), core::nowIsoLocal()});
    } catch (...) {
        sql::rethrowTranslated();
    }
    return sql::lastInsertId(db);
}

// Moves a quantity of one product between two warehouses and returns the transfer number. The
// header starts as a draft because the item row and the lot movements need its id; it becomes
// posted once stock and lots have both moved.
QString ErpService::transferStock(const QString &actor, qint64 fromWarehouseId, qint64 productId,
                                  qint64 toWarehouseId, double quantity)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, is rejected
    // too.
    if (fromWarehouseId == toWarehouseId || !(quantity > 0))
        throw ArgumentError(QStringLiteral("Choose different warehouses and a positive quantity"));
    SQLite::Database &db = _db();
    return sql::transaction<QString>(db, [&] {
        const QVariantMap product = sql::selectOne(
            db, QStringLiteral("SELECT name, cost_price FROM products WHERE id = ? AND is_active = 1"), {productId});
        if (product.isEmpty())
            throw StateError(QStringLiteral("Product was not found"));
        const QString number = _nextNumber(db, QStringLiteral("TRF"), QStringLiteral("stock_transfer"));
        sql::exec(db,
                  QStringLiteral("INSERT INTO inventory_transfers(transfer_no, from_warehouse_id, to_warehouse_id, "
                                 "status, transfer_date, created_by, note) VALUES (?, ?, ?, 'draft', ?, ?, '')"),
                  {number, fromWarehouseId, toWarehouseId, core::nowIsoLocal(), actor.trimmed()});
        // Read at once, since the item insert that follows would replace the last insert id.
        const qint64 transferId = sql::lastInsertId(db);
        sql::exec(db,
                  QStringLiteral("INSERT INTO inventory_transfer_items(transfer_id, product_id, product_name, quantity, "
                                 "unit_cost) VALUES (?, ?, ?, ?, ?)"),
                  {transferId, productId, product.value(QStringLiteral("name")), quantity,
                   std::max(0.0, erp::num(product, "cost_price"))});
        // The source goes first, so a shortage throws before the destination gains anything. The
        // product total is recomputed after each call: with 10 and 0 in two active warehouses,
        // moving 4 takes it from 10 to 6 and back to 10.
        _changeWarehouseStock(db, fromWarehouseId, productId, -quantity);
        _changeWarehouseStock(db, toWarehouseId, productId, quantity);
        _transferTrackedLots(db, fromWarehouseId, productId, toWarehouseId, transferId, quantity);
        sql::exec(db, QStringLiteral("UPDATE inventory_transfers SET status = 'posted', posted_at = ? WHERE id = ?"),
                  {core::nowIsoLocal(), transferId});
        return number;
    });
}

// Walks the source's active lots by earliest expiry and carries the taken part over under the same
// lot number. Moving 6 from lots of 3 and 5 empties the first and leaves 2 in the second. If the
// lots run out first, the loop just ends: the rest was untracked stock, which the warehouse
// quantities already moved. Quarantined lots are not selected and stay where they are.
void ErpService::_transferTrackedLots(SQLite::Database &db, qint64 fromWarehouseId, qint64 productId,
                                      qint64 toWarehouseId, qint64 transferId, double quantity)
{
    const Rows lots = sql::select(db,
                                  QStringLiteral("SELECT * FROM inventory_lots WHERE warehouse_id = ? AND product_id = ? "
                                                 "AND status = 'active' AND quantity_available > 0.0001")
                                      + QLatin1String(earliestExpiryOrder),
                                  {fromWarehouseId, productId});
    double remaining = quantity;
    const QString now = core::nowIsoLocal();
    for (const QVariantMap &lot : lots) {
        if (remaining <= erp::quantityTolerance)
            break;
        const double available = erp::num(lot, "quantity_available");
        const double take = std::min(remaining, available);
        const double left = available - take;
        sql::exec(db,
                  QStringLiteral("UPDATE inventory_lots SET quantity_available = ?, status = CASE WHEN ? THEN "
                                 "'depleted' ELSE status END WHERE id = ?"),
                  {left, left <= erp::quantityTolerance ? 1 : 0, lot.value(QStringLiteral("id"))});
        // The copy keeps the receipt line for its trace; what a later bill posting may still lot
        // from that receipt line counts only the posting's own receipt movements.
        sql::exec(db,
                  QStringLiteral("INSERT INTO inventory_lots(lot_no, product_id, warehouse_id, supplier_id, "
                                 "goods_receipt_item_id, quantity_received, quantity_available, unit_cost, "
                                 "manufactured_at, expires_at, status, created_at) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?9, 'active', ?10) "
                                 "ON CONFLICT(product_id, warehouse_id, lot_no) DO UPDATE SET "
                                 "quantity_received = quantity_received + ?6, "
                                 "quantity_available = quantity_available + ?6, status = 'active'"),
                  {lot.value(QStringLiteral("lot_no")), productId, toWarehouseId, lot.value(QStringLiteral("supplier_id")),
                   lot.value(QStringLiteral("goods_receipt_item_id")), take, lot.value(QStringLiteral("unit_cost")),
                   lot.value(QStringLiteral("manufactured_at")), lot.value(QStringLiteral("expires_at")), now});
        // Looked up by its unique key because the upsert may have added to an existing lot, and
        // SQLite does not change the last insert id in that case.
        const qint64 destination = sql::scalar(db,
                                               QStringLiteral("SELECT id FROM inventory_lots WHERE product_id = ? AND "
                                                              "warehouse_id = ? AND lot_no = ?"),
                                               {productId, toWarehouseId, lot.value(QStringLiteral("lot_no"))})
                                       .toLongLong();
        const QString movement = QStringLiteral(
            "INSERT INTO inventory_lot_movements(lot_id, movement_type, source_type, source_id, quantity, "
            "movement_date, note) VALUES (?, ?, 'inventory_transfer', ?, ?, ?, '')");
        // Both movements carry the transfer's id with opposite signs, so a transfer's lot
        // movements add up to zero.
        sql::exec(db, movement, {lot.value(QStringLiteral("id")), QStringLiteral("transfer_out"), transferId, -take, now});
        sql::exec(db, movement, {destination, QStringLiteral("transfer_in"), transferId, take, now});
        remaining -= take;
    }
}

ErpService::Rows ErpService::inventoryLots()
{
    // Days_remaining counts whole calendar days from SQLite's current UTC date: 2 for a lot
    // expiring the day after tomorrow, negative once the date has passed, and null without an
    // expiry date. Depleted lots stay in the list; voided ones do not.
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT l.*, p.name AS product_name, p.sku AS sku, w.name AS warehouse_name,
       CASE WHEN l.expires_at IS NULL OR l.expires_at = '' THEN NULL
            ELSE CAST(julianday(date(l.expires_at)) - julianday(date('now')) AS INTEGER) END AS days_remaining
FROM inventory_lots l
LEFT JOIN products p ON p.id = l.product_id
LEFT JOIN warehouses w ON w.id = l.warehouse_id
WHERE l.status <> 'voided'
ORDER BY CASE WHEN l.expires_at IS NULL OR l.expires_at = '' THEN 1 ELSE 0 END, date(l.expires_at), p.name, l.lot_no
)SQL"));
}

// Sets a warehouse's stock to the counted quantities and records what changed. For each product it
// keeps the old and counted figures, applies the difference, trims the lots, and writes an
// inventory adjustment if the product total moved. Products not in the list are left alone, so an
// item found to be gone has to be passed with a count of 0.
QString ErpService::postStockCount(const QString &actor, const QList<std::pair<qint64, double>> &counted,
                                   const QString &note, qint64 warehouseId)
{
    if (counted.isEmpty())
        throw ArgumentError(QStringLiteral("Counted quantities are invalid"));
    for (const auto &entry : counted) {
        if (entry.second < 0 || !std::isfinite(entry.second))
            throw ArgumentError(QStringLiteral("Counted quantities are invalid"));
    }
    SQLite::Database &db = _db();
    const QString number = sql::transaction<QString>(db, [&] {
        const QString countNo = _nextNumber(db, QStringLiteral("CNT"), QStringLiteral("stock_count"));
        const QString now = core::nowIsoLocal();
        sql::exec(db,
                  QStringLiteral("INSERT INTO stock_counts(count_no, warehouse_id, status, started_at, actor, note) "
                                 "VALUES (?, ?, 'draft', ?, ?, ?)"),
                  {countNo, warehouseId, now, actor.trimmed(), note.trimmed()});
        const qint64 countId = sql::lastInsertId(db);
        for (const auto &[productId, quantity] : counted) {
            const QVariantMap product = sql::selectOne(
                db, QStringLiteral("SELECT name, stock, cost_price FROM products WHERE id = ? AND is_active = 1"),
                {productId});
            if (product.isEmpty())
                throw StateError(QStringLiteral("Product was not found"));
            // This is the product total over the active warehouses, not the quantity in the
            // counted one; it must be read before the stock change to serve as the adjustment's
            // starting point.
            const double before = erp::num(product, "stock");
            const double cost = erp::num(product, "cost_price");
            const QVariant stored = sql::scalar(
                db, QStringLiteral("SELECT quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?"),
                {warehouseId, productId});
            const double system = stored.isValid() ? stored.toDouble() : 0.0;
            sql::exec(db,
                      QStringLiteral("INSERT INTO stock_count_items(count_id, product_id, product_name, system_qty, "
                                     "counted_qty, unit_cost, reason) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {countId, productId, product.value(QStringLiteral("name")), system, quantity, std::max(cost, 0.0),
                       note.trimmed()});
            // The difference from the stored quantity is passed, so the warehouse ends at the
            // count itself: 10 stored and 8 counted gives -2.
            _changeWarehouseStock(db, warehouseId, productId, quantity - system);
            _capTrackedLotsAfterStockCount(db, quantity, productId, countId, warehouseId);
            const double after
                = sql::scalar(db, QStringLiteral("SELECT stock FROM products WHERE id = ?"), {productId}).toDouble();
            // Measured on the product total, so a count in an inactive warehouse changes its stock
            // row without an adjustment. With 10 here and 5 elsewhere, counting 8 takes the total
            // from 15 to 13; at a cost of 4 the value change is -8.
            const double difference = after - before;
            if (std::abs(difference) > erp::quantityTolerance) {
                QString reference;
                // Draws further numbers until one is not yet used as an adjustment reference.
                do {
                    reference = _nextNumber(db, QStringLiteral("IAJ"), QStringLiteral("inventory_adjustment"));
                } while (sql::scalar(db, QStringLiteral("SELECT 1 FROM inventory_adjustments WHERE reference_no = ?"),
                                     {reference})
                             .isValid());
                sql::exec(db,
                          QStringLiteral("INSERT INTO inventory_adjustments(reference_no, product_id, product_name, "
                                         "quantity_before, quantity_after, unit_cost_before, unit_cost_after, "
                                         "value_delta, reason, actor, date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {reference, productId, product.value(QStringLiteral("name")), before, after, cost, cost,
                           difference * cost,
                           ZeltoStoredWords::word::stockCountPosted + QLatin1Char(' ') + countNo + QStringLiteral(" \u2022 ")
                               + note.trimmed(),
                           actor.trimmed(), now});
                DatabaseService::_assertPostable(db, QStringLiteral("inventory_adjustment"), sql::lastInsertId(db));
            }
        }
        sql::exec(db, QStringLiteral("UPDATE stock_counts SET status = 'posted', posted_at = ? WHERE id = ?"),
                  {now, countId});
        return countNo;
    });
    // Runs once, after the transaction has returned, so a count that throws does not get this far.
    // A transfer makes no such call.
    m_database.synchronizeAccountingLedger();
    return number;
}

// Lowers the lots so that together they hold no more than was counted. The comparison is with the
// count, not with the change in stock, so untracked units absorb a loss first: with 12 in stock,
// 10 of them in lots, a count of 11 touches no lot. A count above the tracked sum adds nothing to
// the lots. Unlike a transfer, this includes quarantined lots, which are physically on the shelf
// as well.
void ErpService::_capTrackedLotsAfterStockCount(SQLite::Database &db, double countedQty, qint64 productId,
                                                qint64 countId, qint64 warehouseId)
{
    const Rows lots = sql::select(db,
                                  QStringLiteral("SELECT id, quantity_available FROM inventory_lots WHERE warehouse_id "
                                                 "= ? AND product_id = ? AND status IN ('active', 'quarantine') AND "
                                                 "quantity_available > 0.0001")
                                      + QLatin1String(earliestExpiryOrder),
                                  {warehouseId, productId});
    double tracked = 0;
    for (const QVariantMap &lot : lots)
        tracked += erp::num(lot, "quantity_available");
    double excess = std::max(tracked - countedQty, 0.0);
    if (excess <= erp::quantityTolerance)
        return;
    const QString now = core::nowIsoLocal();
    // The earliest expiry bears the loss first. With lots of 4 and 6 and a count of 7, the excess
    // is 3: the first lot drops to 1 and the second is not touched. Each cut is logged as a
    // negative movement under the count's id.
    for (const QVariantMap &lot : lots) {
        if (excess <= erp::quantityTolerance)
            break;
        const double available = erp::num(lot, "quantity_available");
        const double take = std::min(excess, available);
        const double left = available - take;
        sql::exec(db,
                  QStringLiteral("UPDATE inventory_lots SET quantity_available = ?, status = CASE WHEN ? THEN "
                                 "'depleted' ELSE status END WHERE id = ?"),
                  {left, left <= erp::quantityTolerance ? 1 : 0, lot.value(QStringLiteral("id"))});
        sql::exec(db,
                  QStringLiteral("INSERT INTO inventory_lot_movements(lot_id, movement_type, source_type, source_id, "
                                 "quantity, movement_date, note) VALUES (?, 'stock_count_loss', 'stock_count', ?, ?, ?, "
                                 "'Tracked quantity capped to physical count')"),
                  {lot.value(QStringLiteral("id")), countId, -take, now});
        excess -= take;
    }
}

// Creates or replaces the rule for one product in one warehouse. Minimum and target may be equal.
// The whole rule is overwritten, so passing no supplier clears one set earlier, and the lead time
// is reset to 0.
void ErpService::setReorderRule(std::optional<qint64> preferredSupplierId, qint64 productId, qint64 warehouseId,
                                double minimumQty, double targetQty)
{
    if (minimumQty < 0 || minimumQty > targetQty)
        throw ArgumentError(QStringLiteral("Reorder rule values are invalid"));
    sql::exec(_db(),
              QStringLiteral("INSERT INTO warehouse_reorder_rules(warehouse_id, product_id, minimum_qty, target_qty, "
                             "preferred_supplier_id, lead_time_days, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6) "
                             "ON CONFLICT(warehouse_id, product_id) DO UPDATE SET minimum_qty = ?3, target_qty = ?4, "
                             "preferred_supplier_id = ?5, lead_time_days = 0, updated_at = ?6"),
              {warehouseId, productId, minimumQty, targetQty,
               preferredSupplierId ? QVariant(*preferredSupplierId) : QVariant(), core::nowIsoLocal()});
}

ErpService::Rows ErpService::reorderSuggestions()
{
    // Lists each active product and warehouse pair at or below its minimum, with a missing stock
    // row counted as 0. A rule's figures win; without one, the product's min_stock is the minimum
    // and twice that the target. With min_stock 5 and 3 on hand, 10 - 3 = 7 is suggested. A pair
    // exactly at a minimum that equals its target is still listed, with a suggestion of 0.
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT * FROM (
  SELECT w.id AS warehouse_id, w.name AS warehouse_name, p.id AS product_id, p.name AS product_name, p.sku AS sku,
         COALESCE(ws.quantity, 0) AS current_qty,
         COALESCE(r.minimum_qty, p.min_stock) AS minimum_qty,
         MAX(COALESCE(r.target_qty, 2 * p.min_stock) - COALESCE(ws.quantity, 0), 0) AS suggested_qty,
         r.preferred_supplier_id AS preferred_supplier_id, s.name AS supplier_name, r.lead_time_days AS lead_time_days
  FROM products p CROSS JOIN warehouses w
  LEFT JOIN warehouse_stock ws ON ws.warehouse_id = w.id AND ws.product_id = p.id
  LEFT JOIN warehouse_reorder_rules r ON r.warehouse_id = w.id AND r.product_id = p.id
  LEFT JOIN suppliers s ON s.id = r.preferred_supplier_id
  WHERE p.is_active = 1 AND w.is_active = 1
    AND COALESCE(ws.quantity, 0) <= COALESCE(r.minimum_qty, p.min_stock)
)
ORDER BY suggested_qty DESC, product_name
)SQL"));
}
