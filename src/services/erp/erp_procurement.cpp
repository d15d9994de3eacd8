/*
 * Carries a purchase from order to matched bill: an order is created as a draft, submitted and
 * approved, goods are received against it, and a supplier bill is entered and compared with both.
 * The steps are tied together by the status columns and by the ordered, received and billed
 * quantities on the order lines. Each writing step runs in one transaction and refuses a document
 * that is in the wrong state. Matching raises no billed quantity; that happens when
 * postMatchedSupplierBill takes the matched bill over.
 */
#include "services/erp/erp_service.h"
#include "services/erp/erp_support.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// A missing or invalid date becomes a null value, so the column stays empty. A valid date is
// stored as midnight at its start, in the same text form as the other timestamps.
QVariant isoDateOrNull(const std::optional<QDate> &date)
{
    if (!date || !date->isValid())
        return QVariant();
    return core::isoLocal(QDateTime(*date, QTime(0, 0)));
}

} // namespace

// Checks the input before it opens the transaction, then writes the order, its lines and the event
// together and returns the new id. The order starts as "draft" and cannot receive goods until it
// has been submitted and approved.
qint64 ErpService::createPurchaseOrder(const QString &actor, const QString &currency, const QList<PurchaseItem> &lines,
                                       const QString &note, const Supplier &supplier, double discount,
                                       double exchangeRate, double taxRate)
{
    // The supplier's id is dereferenced in the insert below, so an unsaved supplier has to be
    // stopped here.
    if (!supplier.id)
        throw ArgumentError(QStringLiteral("A saved supplier is required"));
    if (lines.isEmpty())
        throw ArgumentError(QStringLiteral("At least one item is required"));
    // The negated comparison also refuses NaN, for which a plain <= 0 test would be false. The
    // quantity and factor tests in the loop below use the same form.
    if (!(exchangeRate > 0))
        throw ArgumentError(QStringLiteral("Exchange rate must be positive"));
    for (const PurchaseItem &line : lines) {
        if (!line.product.id || !(line.qty > 0) || !(line.unitFactor > 0) || line.unitCost < 0
            || !std::isfinite(line.unitCost))
            throw ArgumentError(QStringLiteral("Every purchase order line must be valid"));
        erp::checkLineFigures(line.qty, line.unitFactor, line.unitCost, QStringLiteral("Unit cost"));
    }
    erp::checkOrderFigures(discount, exchangeRate, taxRate);

    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        // The number is drawn inside the transaction that inserts the order, so the two belong to
        // the same unit of work.
        const QString number = _nextNumber(db, QStringLiteral("PO"), QStringLiteral("purchase_order"));
        // The subtotal uses quantity times cost in the ordered unit; unitFactor plays no part in
        // it. 2 boxes at 120 count 240, whatever a box holds.
        double subtotal = 0;
        for (const PurchaseItem &line : lines)
            subtotal += line.qty * line.unitCost;
        const erp::DocumentAmounts amounts = erp::documentAmounts(subtotal, discount, taxRate);
        sql::exec(db,
                  QStringLiteral("INSERT INTO purchase_orders(po_no, supplier_id, supplier_name, status, order_date, "
                                 "expected_date, currency, exchange_rate, subtotal, discount, tax, total, note, "
                                 "created_by) VALUES (?, ?, ?, 'draft', ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {number, *supplier.id, supplier.name, core::nowIsoLocal(), currency, exchangeRate, amounts.subtotal,
                   amounts.discount, amounts.tax, amounts.total, note.trimmed(), actor.trimmed()});
        // Has to be read before the line inserts, which would replace the last insert id with
        // their own.
        const qint64 orderId = sql::lastInsertId(db);
        for (const PurchaseItem &line : lines) {
            // Name and SKU are copied into the line, so later steps can read them from the order
            // without the product. The received and billed quantities are left to the column
            // defaults; receiving and posting raise them.
            sql::exec(db,
                      QStringLiteral("INSERT INTO purchase_order_items(purchase_order_id, product_id, product_name, "
                                     "sku, ordered_qty, unit_cost, unit_factor) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {orderId, *line.product.id, line.product.name, line.product.sku, line.qty, line.unitCost,
                       line.unitFactor});
        }
        _approvalEvent(db, QStringLiteral("purchase_order"), orderId, QStringLiteral("created"), actor, note);
        return orderId;
    });
}

// Moves a draft on to "submitted". Status test and change are one statement, so a second call for
// the same order finds no draft and fails instead of logging the event twice.
void ErpService::submitPurchaseOrder(qint64 purchaseOrderId)
{
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        const int changed = sql::exec(
            db, QStringLiteral("UPDATE purchase_orders SET status = 'submitted' WHERE id = ? AND status = 'draft'"),
            {purchaseOrderId});
        if (changed != 1)
            throw StateError(QStringLiteral("Only a draft purchase order can be submitted"));
        _approvalEvent(db, QStringLiteral("purchase_order"), purchaseOrderId, QStringLiteral("submitted"),
                       QStringLiteral("Manager"), {});
    });
}

// Decides a submitted order either way. Rejection needs a reason, while the note is optional for
// an approval and goes into the event.
void ErpService::approvePurchaseOrder(qint64 purchaseOrderId, const QString &actor, bool approve, const QString &note)
{
    if (!approve && note.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("A rejection reason is required"));
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        // Both branches require "submitted", so an order is decided once. Approval clears the
        // rejection reason; rejection leaves the approver columns alone. submitPurchaseOrder takes
        // drafts, so it does not bring a rejected order back.
        const int changed = approve
            ? sql::exec(db,
                        QStringLiteral("UPDATE purchase_orders SET status = 'approved', approved_by = ?, "
                                       "approved_at = ?, rejection_reason = '' WHERE id = ? AND status = 'submitted'"),
                        {actor.trimmed(), core::nowIsoLocal(), purchaseOrderId})
            : sql::exec(db,
                        QStringLiteral("UPDATE purchase_orders SET status = 'rejected', rejection_reason = ? "
                                       "WHERE id = ? AND status = 'submitted'"),
                        {note.trimmed(), purchaseOrderId});
        if (changed != 1)
            throw StateError(QStringLiteral("Only a submitted purchase order can be decided"));
        _approvalEvent(db, QStringLiteral("purchase_order"), purchaseOrderId,
                       approve ? QStringLiteral("approved") : QStringLiteral("rejected"), actor, note);
    });
}

// Records a delivery against an order and returns the receipt id. It raises the received
// quantities but writes no lots and moves no warehouse stock; that waits until the bill is posted,
// which draws on the accepted quantities stored here.
qint64 ErpService::receiveGoods(const QString &actor, const QList<ErpReceiptLine> &lines, qint64 purchaseOrderId,
                                qint64 warehouseId)
{
    if (lines.isEmpty())
        throw ArgumentError(QStringLiteral("At least one receipt line is required"));
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        const QVariant status
            = sql::scalar(db, QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), {purchaseOrderId});
        if (!status.isValid())
            throw StateError(QStringLiteral("Purchase order was not found"));
        // A fully received order has nothing open and is refused here, as are drafts and rejected
        // orders.
        if (status.toString() != QLatin1String("approved") && status.toString() != QLatin1String("partially_received"))
            throw StateError(QStringLiteral("Goods can only be received against an approved purchase order"));
        if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM warehouses WHERE id = ? AND is_active = 1"), {warehouseId})
                 .isValid())
            throw StateError(QStringLiteral("Warehouse was not found or is inactive"));

        const QString number = _nextNumber(db, QStringLiteral("GRN"), QStringLiteral("goods_receipt"));
        // The receipt is "posted" from the start. Bill posting reads receipts in that status, by
        // their received_at time, so this timestamp decides which goods are billed first.
        sql::exec(db,
                  QStringLiteral("INSERT INTO goods_receipts(grn_no, purchase_order_id, warehouse_id, status, "
                                 "received_at, received_by, note) VALUES (?, ?, ?, 'posted', ?, ?, '')"),
                  {number, purchaseOrderId, warehouseId, core::nowIsoLocal(), actor.trimmed()});
        const qint64 receiptId = sql::lastInsertId(db);

        for (const ErpReceiptLine &line : lines) {
            // The delivered quantity includes rejected goods. Neither part may be negative and the
            // sum must be above zero, so a line that was rejected completely is still valid.
            const double quantity = line.acceptedQty + line.rejectedQty;
            if (line.acceptedQty < 0 || line.rejectedQty < 0 || !(quantity > 0))
                throw ArgumentError(QStringLiteral("Receipt quantities must be positive"));
            // Matching on the order id as well keeps a line of another order from being received
            // here. The row is read afresh for each receipt line, so two lots of the same order
            // line share its open quantity instead of each seeing the full amount.
            const QVariantMap orderLine = sql::selectOne(
                db,
                QStringLiteral("SELECT product_id, product_name, ordered_qty, received_qty, unit_cost "
                               "FROM purchase_order_items WHERE id = ? AND purchase_order_id = ?"),
                {line.purchaseOrderItemId, purchaseOrderId});
            if (orderLine.isEmpty())
                throw StateError(QStringLiteral("Purchase order line was not found"));
            // With 10 ordered and 7 received, 3 are open: 2 accepted plus 1 rejected passes, 2
            // plus 2 is refused. The tolerance absorbs rounding in fractional quantities.
            const double open = erp::num(orderLine, "ordered_qty") - erp::num(orderLine, "received_qty");
            if (quantity > open + erp::quantityTolerance)
                throw StateError(QStringLiteral("Received quantity exceeds the open purchase order quantity"));
            sql::exec(db,
                      QStringLiteral("INSERT INTO goods_receipt_items(goods_receipt_id, purchase_order_item_id, "
                                     "product_id, product_name, quantity, accepted_qty, rejected_qty, unit_cost, "
                                     "lot_no, manufactured_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {receiptId, line.purchaseOrderItemId, orderLine.value(QStringLiteral("product_id")),
                       orderLine.value(QStringLiteral("product_name")), quantity, line.acceptedQty, line.rejectedQty,
                       erp::num(orderLine, "unit_cost"), line.lotNo.trimmed(), isoDateOrNull(line.manufacturedAt),
                       isoDateOrNull(line.expiresAt)});
            // Rejected goods do not count as received. In the example of 2 accepted and 1
            // rejected, received_qty goes from 7 to 9 and one unit stays open for a replacement.
            sql::exec(db, QStringLiteral("UPDATE purchase_order_items SET received_qty = received_qty + ? WHERE id = ?"),
                      {line.acceptedQty, line.purchaseOrderItemId});
        }

        // Counted after the loop, over the whole order and not just the lines in this delivery.
        // One line still short by more than 0.0001 keeps the order open for further receipts.
        const qint64 openLines
            = sql::scalar(db,
                          QStringLiteral("SELECT COUNT(*) FROM purchase_order_items WHERE purchase_order_id = ? "
                                         "AND received_qty + 0.0001 < ordered_qty"),
                          {purchaseOrderId})
                  .toLongLong();
        sql::exec(db, QStringLiteral("UPDATE purchase_orders SET status = ? WHERE id = ?"),
                  {openLines > 0 ? QStringLiteral("partially_received") : QStringLiteral("received"), purchaseOrderId});
        _approvalEvent(db, QStringLiteral("goods_receipt"), receiptId, QStringLiteral("received"), actor, {});
        return receiptId;
    });
}

// Enters a bill as "draft" with match status "pending" and returns its id. Quantities and prices
// are not compared with the order here; a bill that asks for too much is stored and then reported
// by matchSupplierBill.
qint64 ErpService::createSupplierBill(const QList<ErpBillLine> &lines, qint64 purchaseOrderId,
                                      const QString &supplierInvoiceNo, double discount, double taxRate)
{
    if (lines.isEmpty())
        throw ArgumentError(QStringLiteral("At least one supplier bill line is required"));
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        const QVariantMap order = sql::selectOne(
            db, QStringLiteral("SELECT supplier_id, status, currency, exchange_rate FROM purchase_orders WHERE id = ?"),
            {purchaseOrderId});
        if (order.isEmpty())
            throw StateError(QStringLiteral("Purchase order was not found"));
        // An order that is approved but not yet received can be billed, so the invoice may arrive
        // before the goods. Matching then reports the missing receipt.
        static const QSet<QString> billable{QStringLiteral("approved"), QStringLiteral("partially_received"),
                                            QStringLiteral("received")};
        if (!billable.contains(erp::text(order, "status")))
            throw StateError(QStringLiteral("Supplier bills require an approved purchase order"));

        // The supplier's own invoice number, when given, is the bill number; the SB counter advances
        // either way.
        const QString drawn = _nextNumber(db, QStringLiteral("SB"), QStringLiteral("supplier_bill"));
        const QString number = supplierInvoiceNo.trimmed().isEmpty() ? drawn : supplierInvoiceNo.trimmed();
        const qint64 supplierId = erp::id(order, "supplier_id");

        // The loop checks the lines and gathers their product data before the bill row is
        // inserted. orderLines grows in step with lines, and the insert loop further down pairs
        // the two by index.
        QSet<qint64> seen;
        QList<QVariantMap> orderLines;
        double subtotal = 0;
        for (const ErpBillLine &line : lines) {
            if (!(line.quantity > 0) || line.unitCost < 0 || !std::isfinite(line.unitCost))
                throw ArgumentError(QStringLiteral("Supplier bill quantities and costs are invalid"));
            // One bill line per order line keeps the bill easy to compare with the order; a
            // further quantity for the same line belongs in that line or in another bill.
            if (seen.contains(line.purchaseOrderItemId))
                throw ArgumentError(QStringLiteral("A purchase order line cannot be billed twice in one bill"));
            seen.insert(line.purchaseOrderItemId);
            // The order id in the query ties the line to this order, and the product id and name
            // come from there and not from the caller.
            const QVariantMap orderLine = sql::selectOne(
                db,
                QStringLiteral("SELECT product_id, product_name FROM purchase_order_items "
                               "WHERE id = ? AND purchase_order_id = ?"),
                {line.purchaseOrderItemId, purchaseOrderId});
            if (orderLine.isEmpty())
                throw StateError(QStringLiteral("Purchase order line was not found"));
            orderLines.append(orderLine);
            subtotal += line.quantity * line.unitCost;
        }
        // Bill numbers are unique over every bill, voided ones included.
        if (sql::scalar(db, QStringLiteral("SELECT 1 FROM supplier_bills WHERE bill_no = ?"), {number}).isValid())
            throw StateError(QStringLiteral("This bill number is already recorded"));

        const erp::DocumentAmounts amounts = erp::documentAmounts(subtotal, discount, taxRate);
        // One reading of the clock serves both dates, so the due date is exactly 30 days after the
        // invoice date, which is the time of entry.
        const QDateTime now = core::Clock::now();
        // Currency and exchange rate are copied from the order. Posting later reads them from the
        // bill, so the bill keeps the terms it was entered with.
        sql::exec(db,
                  QStringLiteral("INSERT INTO supplier_bills(bill_no, supplier_id, purchase_order_id, "
                                 "invoice_date, due_date, currency, exchange_rate, subtotal, discount, tax, total, "
                                 "status, match_status, note) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'draft', 'pending', '')"),
                  {number, supplierId, purchaseOrderId, core::isoLocal(now),
                   core::isoLocal(now.addDays(30)), order.value(QStringLiteral("currency")),
                   order.value(QStringLiteral("exchange_rate")), amounts.subtotal, amounts.discount, amounts.tax,
                   amounts.total});
        const qint64 billId = sql::lastInsertId(db);
        for (int i = 0; i < lines.size(); ++i) {
            const ErpBillLine &line = lines.at(i);
            // The line total is stored before discount and tax. Posting uses it as the weight for
            // landed costs spread by value.
            sql::exec(db,
                      QStringLiteral("INSERT INTO supplier_bill_items(supplier_bill_id, purchase_order_item_id, "
                                     "product_id, product_name, quantity, unit_cost, total) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {billId, line.purchaseOrderItemId, orderLines.at(i).value(QStringLiteral("product_id")),
                       orderLines.at(i).value(QStringLiteral("product_name")), line.quantity, line.unitCost,
                       line.quantity * line.unitCost});
        }
        return billId;
    });
}

// Compares a bill with its order and receipts, stores the outcome on the bill and returns it. It
// may be repeated on a bill that is "draft", "exception" or already "matched", for example after
// more goods have arrived, and the new outcome replaces the old one.
QVariantMap ErpService::matchSupplierBill(qint64 supplierBillId)
{
    SQLite::Database &db = _db();
    return sql::transaction<QVariantMap>(db, [&] {
        const QVariantMap bill = sql::selectOne(
            db,
            QStringLiteral("SELECT b.status, po.status AS order_status FROM supplier_bills b "
                           "LEFT JOIN purchase_orders po ON po.id = b.purchase_order_id WHERE b.id = ?"),
            {supplierBillId});
        if (bill.isEmpty())
            throw StateError(QStringLiteral("Supplier bill was not found"));
        const QString status = erp::text(bill, "status");
        // From "posting" on, the billed quantities already include this bill, so a fresh
        // comparison would count it against itself.
        if (status == QLatin1String("posted") || status == QLatin1String("voided") || status == QLatin1String("posting"))
            throw StateError(QStringLiteral("This supplier bill can no longer be matched"));

        const Rows lines = sql::select(
            db,
            QStringLiteral("SELECT bi.purchase_order_item_id, bi.product_name, bi.quantity, bi.unit_cost, "
                           "oi.ordered_qty, oi.received_qty, oi.billed_qty, oi.unit_cost AS ordered_cost "
                           "FROM supplier_bill_items bi LEFT JOIN purchase_order_items oi "
                           "ON oi.id = bi.purchase_order_item_id WHERE bi.supplier_bill_id = ? ORDER BY bi.id"),
            {supplierBillId});

        // Mismatches are collected instead of thrown, so one run reports them together and the
        // transaction still saves them on the bill.
        QStringList exceptions;
        const QString orderStatus = erp::text(bill, "order_status");
        if (orderStatus != QLatin1String("approved") && orderStatus != QLatin1String("partially_received")
            && orderStatus != QLatin1String("received"))
            exceptions << QStringLiteral("Purchase order is not approved");

        QHash<qint64, double> billedInThisBill;
        for (const QVariantMap &line : lines) {
            const qint64 orderLineId = erp::id(line, "purchase_order_item_id");
            // Adds up what this bill asks for per order line, starting from 0 for a line not seen
            // yet, so repeated lines are tested by their sum. With 10 received and 4 billed by
            // posted bills, a total of up to 6 passes.
            const double running = (billedInThisBill[orderLineId] += erp::num(line, "quantity"));
            const QString name = erp::text(line, "product_name");
            if (running > erp::num(line, "received_qty") - erp::num(line, "billed_qty") + erp::quantityTolerance)
                exceptions << name + QStringLiteral(": billed quantity exceeds accepted GRN quantity");
            const double ordered = erp::num(line, "ordered_cost");
            const double billed = erp::num(line, "unit_cost");
            double variance = 0;
            // The price difference is a percentage of the ordered cost, in either direction.
            // Ordered at 50, a billed cost of 51 is 2% and passes, while 52 or 48 is 4% and
            // becomes an exception. If the ordered cost is zero there is no base for a percentage,
            // so a billed cost counts as 100 and a zero one as 0.
            if (std::abs(ordered) > 0.000001)
                variance = std::abs(billed - ordered) / ordered * 100;
            else
                variance = std::abs(billed) > 0.000001 ? 100 : 0;
            // The extra 0.0001 keeps a difference of exactly 2% from failing through
            // floating-point rounding.
            if (variance > 2.0001)
                exceptions << name + QStringLiteral(": price variance ") + QString::number(variance, 'f', 2)
                        + QLatin1Char('%');
        }

        // A bill without lines has no exceptions either, so it is ruled out separately;
        // postMatchedSupplierBill would refuse it.
        const bool matched = exceptions.isEmpty() && !lines.isEmpty();
        // "matched" is the status that postMatchedSupplierBill accepts for a new posting. A bill
        // matched earlier drops back to "exception" if it no longer agrees. The notes are joined
        // one per line, and a clean match clears the old ones.
        sql::exec(db,
                  QStringLiteral("UPDATE supplier_bills SET status = ?, match_status = ?, match_note = ? WHERE id = ?"),
                  {matched ? QStringLiteral("matched") : QStringLiteral("exception"),
                   matched ? QStringLiteral("three_way_matched") : QStringLiteral("exception"),
                   exceptions.join(QLatin1Char('\n')), supplierBillId});
        QVariantMap result;
        result.insert(QStringLiteral("matched"), matched);
        result.insert(QStringLiteral("exceptions"), exceptions);
        result.insert(QStringLiteral("line_count"), lines.size());
        return result;
    });
}
