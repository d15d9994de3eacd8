/*
 * Draws document numbers, turns loosely typed values into numbers and ids, logs approval steps and
 * runs the list queries for orders, bills, receipts and approval history. The static helpers that
 * touch the database take the caller's handle, so what they write commits or rolls back with the
 * caller's transaction. The list methods fetch the handle through _db and run one SELECT each,
 * with sums worked out in SQL rather than stored. Numbering state lives in document_sequences, and
 * the scope that numbers and sales orders depend on is read from settings at each call.
 */
#include "services/erp/erp_service.h"
#include "services/erp/erp_support.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <algorithm>

SQLite::Database &ErpService::_db()
{
    return m_database.database();
}

// Reads the counter and then writes it back as two statements, so the caller's transaction has to
// cover both, along with the insert that uses the number. If that transaction rolls back, the
// counter does too and the number is handed out again.
QString ErpService::_nextNumber(SQLite::Database &db, const QString &prefix, const QString &documentType)
{
    const int year = core::Clock::now().date().year();
    // A company or branch id without a matching row still yields a code. The branch fallback HQ
    // also means that an unknown branch is numbered without a branch part.
    const QVariantMap scope = sql::selectOne(db, QStringLiteral(
        "SELECT s.c AS company_id, s.b AS branch_id, "
        "COALESCE((SELECT code FROM enterprise_companies WHERE id = s.c), 'ZELTO') AS company_code, "
        "COALESCE((SELECT code FROM enterprise_branches WHERE id = s.b), 'HQ') AS branch_code FROM (SELECT ")
        + QLatin1String(erp::activeScopeColumns) + QStringLiteral(") s"));
    const qint64 companyId = scope.value(QStringLiteral("company_id")).toLongLong();
    const qint64 branchId = scope.value(QStringLiteral("branch_id")).toLongLong();
    // The scope and year are part of the key, so each company, branch and year counts separately
    // and a new year starts at 1 with no reset step. The key for purchase_order, company 1, branch
    // 2 in 2025 is erp_purchase_order_1_2_2025.
    const QString key = QStringLiteral("erp_%1_%2_%3_%4").arg(documentType).arg(companyId).arg(branchId).arg(year);

    const QVariant stored
        = sql::scalar(db, QStringLiteral("SELECT next_value FROM document_sequences WHERE document_type = ?"), {key});
    qint64 value = 1;
    const QString now = core::nowIsoLocal();
    if (!stored.isValid()) {
        // The first number, 1, is being handed out now, so the new row already stores 2 as the
        // next one.
        sql::exec(db,
                  QStringLiteral("INSERT INTO document_sequences(document_type, prefix, next_value, padding, "
                                 "company_id, branch_id, fiscal_year, updated_at) VALUES (?, ?, 2, 6, ?, ?, ?, ?)"),
                  {key, prefix, companyId, branchId, year, now});
    } else {
        value = std::clamp<qint64>(stored.toLongLong(), 1, 999999999);
        sql::exec(db,
                  QStringLiteral("UPDATE document_sequences SET next_value = ?, prefix = ?, updated_at = ? "
                                 "WHERE document_type = ?"),
                  {value + 1, prefix, now, key});
    }

    QString number = prefix;
    const QString branchCode = scope.value(QStringLiteral("branch_code")).toString();
    // A branch code takes precedence over the company code, and company 1 at HQ gets neither.
    // Prefix PO, branch B2, year 2025 and value 42 give PO-B2-2025-000042; company 3 with code
    // ACME at HQ gives PO-ACME-2025-000042.
    if (branchCode != QLatin1String("HQ"))
        number += QLatin1Char('-') + branchCode;
    else if (companyId != 1)
        number += QLatin1Char('-') + scope.value(QStringLiteral("company_code")).toString();
    // Six digits is a minimum width: 1234567 is printed whole, not cut.
    return number + QStringLiteral("-%1-%2").arg(year).arg(value, 6, 10, QLatin1Char('0'));
}

// Stricter than erp::num, which converts whatever it can: text is refused here even when it reads
// as a number, such as "12".
double ErpService::_number(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return value.toDouble();
    default:
        throw ArgumentError(QStringLiteral("Value is not a number"));
    }
}

// Null is tested before _number is called, because _number would turn it into 0 and a missing id
// would look like a real one.
std::optional<qint64> ErpService::_id(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return static_cast<qint64>(_number(value));
}

// Actor and note are trimmed, but the entity type is stored as passed, and approvalEvents finds it
// again by exact match.
void ErpService::_approvalEvent(SQLite::Database &db, const QString &entityType, qint64 entityId,
                                const QString &action, const QString &actor, const QString &note)
{
    sql::exec(db,
              QStringLiteral("INSERT INTO approval_events(entity_type, entity_id, action, actor, note, event_date) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {entityType, entityId, action, actor.trimmed(), note.trimmed(), core::nowIsoLocal()});
}

ErpService::Rows ErpService::purchaseOrders()
{
    // Lines are summed per order before the join, so each order stays one row. The two-argument
    // MAX works line by line, so a line billed beyond its receipts cannot hide another's open
    // goods: received 10, billed 4 and received 0, billed 3 give 6, not 3.
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT po.*, COALESCE(l.line_count, 0) AS line_count, COALESCE(l.ordered_qty, 0) AS ordered_qty,
       COALESCE(l.received_qty, 0) AS received_qty, COALESCE(l.billed_qty, 0) AS billed_qty,
       COALESCE(l.received_unbilled_qty, 0) AS received_unbilled_qty
FROM purchase_orders po
LEFT JOIN (SELECT purchase_order_id, COUNT(DISTINCT id) AS line_count, SUM(ordered_qty) AS ordered_qty,
                  SUM(received_qty) AS received_qty, SUM(billed_qty) AS billed_qty,
                  SUM(MAX(received_qty - billed_qty, 0)) AS received_unbilled_qty
           FROM purchase_order_items GROUP BY purchase_order_id) l ON l.purchase_order_id = po.id
ORDER BY po.order_date DESC, po.id DESC
)SQL"));
}

ErpService::Rows ErpService::purchaseOrderItems(qint64 purchaseOrderId)
{
    // The LEFT JOIN keeps lines whose product no longer exists, with null product columns. The
    // current_ columns show the product as it is now, beside the line's own stored values.
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT i.*, p.cost_price AS current_cost, p.stock AS current_stock, p.unit_label AS unit_label,
       p.package_unit_label AS package_unit_label
FROM purchase_order_items i LEFT JOIN products p ON p.id = i.product_id
WHERE i.purchase_order_id = ? ORDER BY i.id
)SQL"),
                       {purchaseOrderId});
}

ErpService::Rows ErpService::supplierBills()
{
    // Line count and landed cost are separate subqueries because joining both tables would
    // multiply their rows: 3 lines and 2 costs would count each cost three times.
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT b.*, po.po_no AS po_no, po.supplier_name AS supplier_name,
       (SELECT COUNT(*) FROM supplier_bill_items i WHERE i.supplier_bill_id = b.id) AS line_count,
       COALESCE((SELECT SUM(lc.amount) FROM landed_costs lc
                 WHERE lc.supplier_bill_id = b.id AND lc.status <> 'voided'), 0) AS landed_cost
FROM supplier_bills b LEFT JOIN purchase_orders po ON po.id = b.purchase_order_id
ORDER BY b.invoice_date DESC, b.id DESC
)SQL"));
}

ErpService::Rows ErpService::supplierBillItems(qint64 supplierBillId)
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM supplier_bill_items WHERE supplier_bill_id = ? ORDER BY id"),
                       {supplierBillId});
}

ErpService::Rows ErpService::salesOrders()
{
    // The join on the scope row limits the list to the active company and branch. An order with
    // several delivery notes shows the one with the highest id, and without any its delivery
    // columns are null.
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT so.*, COALESCE(l.line_count, 0) AS line_count, COALESCE(l.ordered_qty, 0) AS ordered_qty,
       COALESCE(l.fulfilled_qty, 0) AS fulfilled_qty,
       dn.delivery_no AS delivery_no, dn.invoice_id AS invoice_id, dn.invoice_no AS invoice_no,
       dn.status AS delivery_status
FROM sales_orders so
JOIN (SELECT )SQL") + QLatin1String(erp::activeScopeColumns) + QStringLiteral(R"SQL() s
  ON so.company_id = s.c AND so.branch_id = s.b
LEFT JOIN (SELECT sales_order_id, COUNT(*) AS line_count, SUM(ordered_qty) AS ordered_qty,
                  SUM(fulfilled_qty) AS fulfilled_qty FROM sales_order_items GROUP BY sales_order_id) l
  ON l.sales_order_id = so.id
LEFT JOIN delivery_notes dn
  ON dn.id = (SELECT MAX(d.id) FROM delivery_notes d WHERE d.sales_order_id = so.id)
ORDER BY so.order_date DESC, so.id DESC
)SQL"));
}

ErpService::Rows ErpService::goodsReceipts(qint64 purchaseOrderId)
{
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT g.*, w.name AS warehouse_name,
       COALESCE((SELECT SUM(accepted_qty) FROM goods_receipt_items i WHERE i.goods_receipt_id = g.id), 0) AS accepted_qty,
       COALESCE((SELECT SUM(rejected_qty) FROM goods_receipt_items i WHERE i.goods_receipt_id = g.id), 0) AS rejected_qty
FROM goods_receipts g LEFT JOIN warehouses w ON w.id = g.warehouse_id
WHERE g.purchase_order_id = ? ORDER BY g.received_at, g.id
)SQL"),
                       {purchaseOrderId});
}

ErpService::Rows ErpService::approvalEvents(const QString &entityType, qint64 entityId)
{
    return sql::select(_db(),
                       QStringLiteral("SELECT * FROM approval_events WHERE entity_type = ? AND entity_id = ? "
                                      "ORDER BY event_date, id"),
                       {entityType, entityId});
}
