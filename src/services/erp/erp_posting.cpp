/*
 * Turns a matched supplier bill into a credit purchase and stock lots, and handles the landed
 * costs and the voiding that can come before it. Posting reads the bill lines into memory, spreads
 * the draft landed costs over them, and uses the same figures for the purchase and for the lots.
 * The bill status is the shared gate: once it reads "posting", landed costs and voiding are
 * refused, so a resumed call works out the same portions again. Matching has to set "matched"
 * first, and the accounting ledger is synchronised last, after the bill is closed.
 */
#include "services/erp/erp_service.h"
#include "services/erp/erp_support.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/record_inputs.h"
#include "services/database/sql.h"

#include <QHash>

#include <algorithm>
#include <cmath>

// Posting a matched bill is three transactions: the bill goes to "posting" with its billed
// quantities raised; the records store writes the credit purchase (reference "ERP-" + bill number,
// the idempotency key); the closing step writes lots, moves the stock into the receipt warehouses
// and closes the bill. A failed purchase is compensated; a failed close leaves "posting", and a
// second call resumes it and adopts the purchase.
//
// Landed costs raise the unit cost of the purchase lines, so they enter the weighted-average cost,
// the lot cost and the purchase total: the credit purchase owes the supplier the bill plus the
// landed costs (and the bill's tax rate on them).

namespace {

// A bill line joined with its order line and product. Quantity and unit cost are in the ordered
// unit, and unitFactor converts to base units: 2 boxes with a factor of 12 become 24 in stock and
// lots.
struct PostingLine
{
    qint64 billLineId = 0;
    qint64 orderLineId = 0;
    qint64 productId = 0;
    double quantity = 0;
    double unitCost = 0;
    double total = 0;
    double unitFactor = 1;
    Product product;
    // Sum of this line's portions over the draft landed costs, for the whole line and not per
    // unit.
    double landed = 0; // in the bill currency
};

// A landed cost spread over the bill. Both lists run parallel to the posting lines, so index i
// means the same line everywhere; step 3 relies on this when it stores the allocation rows.
struct Allocation
{
    qint64 landedCostId = 0;
    QList<double> weights;
    QList<double> portions;
};

// Depends on the bill number alone, so a resumed posting builds the same text and finds the
// earlier purchase. Changing the format would cut bills still in "posting" off from purchases
// already written for them.
QString purchaseReference(const QString &billNo)
{
    return QStringLiteral("ERP-") + billNo;
}

// An empty result means that no purchase has been written for the reference. Posting asks twice:
// before creating the purchase, and again after a failure to learn whether it was written after
// all.
std::optional<qint64> purchaseByReference(SQLite::Database &db, const QString &reference)
{
    const QVariant id = sql::scalar(db, QStringLiteral("SELECT id FROM purchases WHERE reference_no = ?"), {reference});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

} // namespace

// Splits an amount in proportion to the weights and returns one portion per weight, in the same
// order. 90 over weights 200 and 100 gives 60 and 30. If the weights add up to nearly zero, the
// split is even, which also avoids a division by zero. An empty weight list gives an empty result.
QList<double> ErpService::_allocate(double amount, const QList<double> &weights)
{
    QList<double> portions;
    double sum = 0;
    for (double weight : weights)
        sum += weight;
    double given = 0;
    for (int i = 0; i < weights.size(); ++i) {
        double portion = 0;
        // The last portion is what is left, not a product of its own, so rounding in the earlier
        // portions cannot make the total drift from the amount. A single line therefore takes the
        // full amount.
        if (i == weights.size() - 1)
            portion = amount - given;
        else if (sum > 0.000001)
            portion = weights.at(i) * amount / sum;
        else
            portion = amount / weights.size();
        given += portion;
        portions.append(portion);
    }
    return portions;
}

// Returns the id of the purchase that the bill was posted to. It may be called again after an
// interruption: the stored status and the purchase reference decide which steps still have work to
// do.
qint64 ErpService::postMatchedSupplierBill(qint64 supplierBillId)
{
    SQLite::Database &db = _db();
    const QVariantMap bill = sql::selectOne(
        db,
        QStringLiteral("SELECT b.*, po.po_no AS po_no, po.supplier_name AS supplier_name FROM supplier_bills b "
                       "LEFT JOIN purchase_orders po ON po.id = b.purchase_order_id WHERE b.id = ?"),
        {supplierBillId});
    if (bill.isEmpty())
        throw StateError(QStringLiteral("Supplier bill was not found"));
    // A bill that already carries its purchase id is finished, so a repeated call hands back that
    // id and writes nothing.
    if (const std::optional<qint64> posted = _id(bill.value(QStringLiteral("posted_purchase_id"))))
        return *posted;
    // "matched" starts a new posting, while "posting" resumes one whose billed quantities were
    // already raised. Step 1 is skipped in the second case, or those quantities would be counted
    // twice.
    const QString status = erp::text(bill, "status");
    if (status != QLatin1String("matched") && status != QLatin1String("posting"))
        throw StateError(QStringLiteral("Three-way matching must pass before posting"));

    const QString billNo = erp::text(bill, "bill_no");
    const QString reference = purchaseReference(billNo);
    // The floor keeps a missing or zero rate from reaching the purchase as zero.
    const double billRate = std::max(erp::num(bill, "exchange_rate"), 0.000001);

    QList<PostingLine> lines;
    // p.* shares the row with the bill columns, so the bill line's own id travels under the alias
    // bill_line_id and plain "id" is left to the product. The order by bi.id fixes the line order,
    // and with it the line that takes the rounding remainder when the allocation is worked out
    // again.
    for (const QVariantMap &row : sql::select(
             db,
             QStringLiteral("SELECT bi.id AS bill_line_id, bi.purchase_order_item_id, bi.product_id, bi.quantity, "
                            "bi.unit_cost AS billed_cost, bi.total AS line_total, oi.unit_factor, p.* "
                            "FROM supplier_bill_items bi "
                            "LEFT JOIN purchase_order_items oi ON oi.id = bi.purchase_order_item_id "
                            "LEFT JOIN products p ON p.id = bi.product_id "
                            "WHERE bi.supplier_bill_id = ? ORDER BY bi.id"),
             {supplierBillId})) {
        PostingLine line;
        line.billLineId = erp::id(row, "bill_line_id");
        line.orderLineId = erp::id(row, "purchase_order_item_id");
        line.productId = erp::id(row, "product_id");
        line.quantity = erp::num(row, "quantity");
        line.unitCost = erp::num(row, "billed_cost");
        line.total = erp::num(row, "line_total");
        // A line without a stored factor counts in base units, factor 1. The lower bound matters
        // because step 3 divides by this value for the lot cost and for the free receipt quantity.
        line.unitFactor = std::max(row.value(QStringLiteral("unit_factor")).isNull() ? 1.0 : erp::num(row, "unit_factor"),
                                   0.000001);
        QVariantMap productRow = row;
        productRow.insert(QStringLiteral("id"), row.value(QStringLiteral("id")).isNull()
                                                    ? QVariant()
                                                    : row.value(QStringLiteral("id")));
        line.product = Product::fromMap(productRow);
        lines.append(line);
    }
    if (lines.isEmpty())
        throw StateError(QStringLiteral("Supplier bill has no lines"));

    // Step 1.
    if (status == QLatin1String("matched")) {
        // The status change and the raised billed quantities share one transaction, so a bill in
        // "posting" is known to have its quantities counted. Both the resume path and the
        // compensation in step 2 depend on that.
        sql::transaction(db, [&] {
            // The WHERE clause makes this a claim: of two calls that both read "matched", one
            // changes the row and the other gets a count of 0 and stops here.
            const int changed = sql::exec(db,
                                          QStringLiteral("UPDATE supplier_bills SET status = 'posting' WHERE id = ? "
                                                         "AND status = 'matched' AND posted_purchase_id IS NULL"),
                                          {supplierBillId});
            if (changed != 1)
                throw StateError(QStringLiteral("Supplier bill posting is already in progress"));
            for (const PostingLine &line : lines) {
                // Checked again although matching did so, because another bill may have been
                // posted against the same order line since. With 10 received and 4 billed, a
                // quantity of 6 passes and 7 is refused. Reading inside the loop lets a later line
                // see what an earlier one added.
                const QVariantMap orderLine = sql::selectOne(
                    db, QStringLiteral("SELECT received_qty, billed_qty FROM purchase_order_items WHERE id = ?"),
                    {line.orderLineId});
                if (orderLine.isEmpty()
                    || line.quantity > erp::num(orderLine, "received_qty") - erp::num(orderLine, "billed_qty")
                            + erp::quantityTolerance)
                    throw StateError(QStringLiteral("Matched bill quantity exceeds the remaining accepted GRN quantity"));
                sql::exec(db, QStringLiteral("UPDATE purchase_order_items SET billed_qty = billed_qty + ? WHERE id = ?"),
                          {line.quantity, line.orderLineId});
            }
        });
    }

    // Landed-cost allocation, in memory; the amounts are taken in the bill currency as they stand.
    QList<Allocation> allocations;
    // Draft costs are read on a resumed call too, since they turn "posted" in the closing
    // transaction and not before.
    for (const QVariantMap &cost :
         sql::select(db,
                     QStringLiteral("SELECT id, amount, allocation_basis FROM landed_costs "
                                    "WHERE supplier_bill_id = ? AND status = 'draft' ORDER BY id"),
                     {supplierBillId})) {
        // Weights are the billed quantity, a constant 1, or the line total. The last is the
        // fallback branch and serves the basis that addLandedCost stores as "value".
        const QString basis = erp::text(cost, "allocation_basis");
        const double amount = erp::num(cost, "amount");
        Allocation allocation;
        allocation.landedCostId = erp::id(cost, "id");
        for (const PostingLine &line : lines) {
            if (basis == QLatin1String("quantity"))
                allocation.weights.append(line.quantity);
            else if (basis == QLatin1String("equal"))
                allocation.weights.append(1.0);
            else
                allocation.weights.append(line.total);
        }
        allocation.portions = _allocate(amount, allocation.weights);
        // Portions add up across costs, so a line hit by a freight cost of 60 and a customs cost
        // of 30 ends with 90 landed.
        for (int i = 0; i < lines.size(); ++i)
            lines[i].landed += allocation.portions.at(i);
        allocations.append(allocation);
    }
    // Spreads the landed amount over the billed quantity in the ordered unit, to match unitCost. A
    // near-zero quantity yields 0 instead of a division by zero.
    const auto landedPerUnit = [](const PostingLine &line) {
        return line.quantity > 0.000001 ? line.landed / line.quantity : 0.0;
    };

    // Step 2.
    const QVariantMap supplierRow
        = sql::selectOne(db, QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {bill.value(QStringLiteral("supplier_id"))});
    if (supplierRow.isEmpty())
        throw StateError(QStringLiteral("Supplier was not found"));
    // Finding a purchase here means that an earlier call got through step 2 but not the close. It
    // is adopted as it stands, and no second one is created.
    std::optional<qint64> purchaseId = purchaseByReference(db, reference);
    if (!purchaseId) {
        PurchaseInput input;
        input.currency = erp::text(bill, "currency").isEmpty() ? QStringLiteral("IQD") : erp::text(bill, "currency");
        for (const PostingLine &line : lines) {
            PurchaseItem item;
            item.product = line.product;
            item.qty = line.quantity;
            // For 2 boxes billed at 120 with 24 landed on the line, the purchase cost is 120 + 24
            // / 2 = 132 per box.
            item.unitCost = line.unitCost + landedPerUnit(line);
            item.unitLabel = line.product.unitLabel;
            item.unitFactor = line.unitFactor;
            input.items.append(item);
        }
        input.note = QStringLiteral("PO ") + erp::text(bill, "po_no") + QStringLiteral(" \u2022 Supplier Bill ") + billNo;
        input.paymentMethod = QStringLiteral("Credit");
        input.referenceNumber = reference;
        input.discount = erp::num(bill, "discount");
        input.exchangeRate = billRate;
        // Nothing is paid at this point; together with the "Credit" method this leaves the whole
        // total owed to the supplier.
        input.paid = 0;
        // The bill stores a tax amount and no rate, while the purchase input wants a rate, so it
        // is derived from the stored subtotal, discount and tax.
        input.taxRate = erp::storedTaxRate(erp::num(bill, "subtotal"), erp::num(bill, "discount"), erp::num(bill, "tax"));
        input.supplier = Supplier::fromMap(supplierRow);
        // The purchase carries the bill's invoice date, not the day of posting. The current time
        // is used if the stored text does not parse.
        const QDateTime invoiceDate = QDateTime::fromString(erp::text(bill, "invoice_date"), Qt::ISODateWithMs);
        input.date = invoiceDate.isValid() ? invoiceDate : core::Clock::now();
        try {
            purchaseId = m_database.createPurchase(input);
        } catch (...) {
            // An exception does not prove that nothing was written. If the reference now exists,
            // the purchase is kept and posting goes on to the close.
            purchaseId = purchaseByReference(db, reference);
            if (!purchaseId) {
                // Undoes step 1 in one transaction: the billed quantities go down again, not below
                // zero, and the bill returns to "matched" so that it can be posted later. The
                // original exception is then rethrown to the caller.
                sql::transaction(db, [&] {
                    for (const PostingLine &line : lines)
                        sql::exec(db,
                                  QStringLiteral("UPDATE purchase_order_items SET billed_qty = MAX(0, billed_qty - ?) "
                                                 "WHERE id = ?"),
                                  {line.quantity, line.orderLineId});
                    sql::exec(db,
                              QStringLiteral("UPDATE supplier_bills SET status = 'matched' WHERE id = ? AND "
                                             "status = 'posting' AND posted_purchase_id IS NULL"),
                              {supplierBillId});
                });
                throw;
            }
        }
    }

    // Step 3.
    sql::transaction(db, [&] {
        // The status is read afresh, as another call may have closed the bill since this one
        // started. If it was closed with the same purchase, the lambda returns early and no second
        // set of lots is written.
        const QVariantMap current = sql::selectOne(
            db, QStringLiteral("SELECT status, posted_purchase_id FROM supplier_bills WHERE id = ?"), {supplierBillId});
        if (erp::text(current, "status") == QLatin1String("posted")
            && _id(current.value(QStringLiteral("posted_purchase_id"))) == purchaseId)
            return;
        if (erp::text(current, "status") != QLatin1String("posting"))
            throw StateError(QStringLiteral("Supplier bill posting state is invalid"));
        const qint64 defaultWarehouse
            = sql::scalar(db, QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1 ORDER BY id LIMIT 1"))
                  .toLongLong();
        const QString now = core::nowIsoLocal();
        const qint64 supplierId = erp::id(bill, "supplier_id");

        for (const PostingLine &line : lines) {
            double remaining = line.quantity;
            // Lots are kept in base units, so the cost is divided by the factor: (120 + 12) / 12 =
            // 11 per piece for a box of 12 billed at 120 with 12 landed per box.
            const double lotUnitCost = (line.unitCost + landedPerUnit(line)) / line.unitFactor;
            // Posted receipts of the order line are consumed oldest first, with the receipt line
            // id breaking ties.
            const Rows receiptLines = sql::select(
                db,
                QStringLiteral("SELECT gi.*, g.warehouse_id, g.received_at FROM goods_receipt_items gi "
                               "JOIN goods_receipts g ON g.id = gi.goods_receipt_id "
                               "WHERE gi.purchase_order_item_id = ? AND g.status = 'posted' "
                               "ORDER BY g.received_at, gi.id"),
                {line.orderLineId});
            for (const QVariantMap &receiptLine : receiptLines) {
                if (remaining <= erp::quantityTolerance)
                    break;
                const qint64 receiptLineId = erp::id(receiptLine, "id");
                // Only the receipt movements of bill postings count, so lots copied by a transfer
                // are not counted a second time.
                const double lotted = sql::scalar(db,
                                                  QStringLiteral("SELECT COALESCE(SUM(m.quantity), 0) FROM "
                                                                 "inventory_lot_movements m JOIN inventory_lots l ON "
                                                                 "l.id = m.lot_id WHERE l.goods_receipt_item_id = ? "
                                                                 "AND l.status <> 'voided' AND m.movement_type = "
                                                                 "'receipt' AND m.source_type = 'supplier_bill'"),
                                                  {receiptLineId})
                                          .toDouble();
                // Lot movements are in base units and accepted_qty is in the ordered unit, hence
                // the division. With 10 accepted, 48 already in lots and a factor of 12, 10 - 4 =
                // 6 are free. If 8 remain to be placed, 6 are taken here (72 base units) and 2 go
                // on to the next receipt.
                const double free = std::max(erp::num(receiptLine, "accepted_qty") - lotted / line.unitFactor, 0.0);
                const double take = std::min(remaining, free);
                if (take <= erp::quantityTolerance)
                    continue;
                const double base = take * line.unitFactor;
                const qint64 warehouseId = erp::id(receiptLine, "warehouse_id");
                // Stock moves from the default warehouse to the one that received the goods, with
                // equal and opposite amounts so that the overall quantity is unchanged. Goods
                // received in the default warehouse need no move.
                if (warehouseId != defaultWarehouse) {
                    _changeWarehouseStock(db, defaultWarehouse, line.productId, -base);
                    _changeWarehouseStock(db, warehouseId, line.productId, base);
                }
                QString lotNo = erp::text(receiptLine, "lot_no").trimmed();
                if (lotNo.isEmpty())
                    lotNo = QStringLiteral("GRN-%1-%2").arg(erp::id(receiptLine, "goods_receipt_id")).arg(receiptLineId);
                const QVariant expires = receiptLine.value(QStringLiteral("expires_at"));
                // An existing lot with the same product, warehouse and number is topped up instead
                // of duplicated. Its unit cost is replaced, and its expiry date changes only if
                // the new receipt line has one.
                sql::exec(db,
                          QStringLiteral("INSERT INTO inventory_lots(lot_no, product_id, warehouse_id, supplier_id, "
                                         "goods_receipt_item_id, quantity_received, quantity_available, unit_cost, "
                                         "manufactured_at, expires_at, status, created_at) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8, ?9, 'active', ?10) "
                                         "ON CONFLICT(product_id, warehouse_id, lot_no) DO UPDATE SET "
                                         "quantity_received = quantity_received + ?6, "
                                         "quantity_available = quantity_available + ?6, unit_cost = ?7, "
                                         "expires_at = COALESCE(?9, expires_at), status = 'active'"),
                          {lotNo, line.productId, warehouseId, supplierId, receiptLineId, base, lotUnitCost,
                           receiptLine.value(QStringLiteral("manufactured_at")), expires, now});
                // The id is looked up by the lot's unique key because the statement above may have
                // updated a row, in which case the last insert id would not point to it.
                const qint64 lotId = sql::scalar(db,
                                                 QStringLiteral("SELECT id FROM inventory_lots WHERE product_id = ? "
                                                                "AND warehouse_id = ? AND lot_no = ?"),
                                                 {line.productId, warehouseId, lotNo})
                                         .toLongLong();
                // This movement is what the "lotted" sum above reads in later postings. Its
                // movement and source types must stay in step with that query, or receipt
                // quantities would look free again.
                sql::exec(db,
                          QStringLiteral("INSERT INTO inventory_lot_movements(lot_id, movement_type, source_type, "
                                         "source_id, quantity, movement_date, note) "
                                         "VALUES (?, 'receipt', 'supplier_bill', ?, ?, ?, ?)"),
                          {lotId, supplierBillId, base, now, reference});
                remaining -= take;
            }
            // Quantity left over after the last receipt stops the close, so a bill is not marked
            // posted with part of its goods missing from the lots.
            if (remaining > erp::quantityTolerance)
                throw StateError(QStringLiteral("Posted bill quantity has no remaining accepted GRN allocation"));
        }

        // Keeps a record per landed cost and bill line of the weight used and the amount given,
        // then marks the cost as posted so that a later draft query passes over it.
        for (const Allocation &allocation : allocations) {
            for (int i = 0; i < lines.size(); ++i) {
                sql::exec(db,
                          QStringLiteral("INSERT INTO landed_cost_allocations(landed_cost_id, purchase_order_item_id, "
                                         "product_id, base_amount, allocated_amount) VALUES (?, ?, ?, ?, ?)"),
                          {allocation.landedCostId, lines.at(i).orderLineId, lines.at(i).productId,
                           allocation.weights.at(i), allocation.portions.at(i)});
            }
            sql::exec(db, QStringLiteral("UPDATE landed_costs SET status = 'posted', posted_at = ? WHERE id = ?"),
                      {now, allocation.landedCostId});
        }

        sql::exec(db,
                  QStringLiteral("UPDATE supplier_bills SET status = 'posted', match_status = 'posted', "
                                 "posted_purchase_id = ? WHERE id = ?"),
                  {*purchaseId, supplierBillId});
        const qint64 orderId = erp::id(bill, "purchase_order_id");
        // The order status follows from its lines, with a slack of 0.0001 for rounding. Ordered 10
        // and billed 10 on every line gives "closed"; billed 6 with 10 received gives "received";
        // billed 6 with 8 received gives "partially_received".
        const QVariantMap open = sql::selectOne(
            db,
            QStringLiteral("SELECT SUM(CASE WHEN billed_qty + 0.0001 < ordered_qty THEN 1 ELSE 0 END) AS unbilled, "
                           "SUM(CASE WHEN received_qty + 0.0001 < ordered_qty THEN 1 ELSE 0 END) AS unreceived "
                           "FROM purchase_order_items WHERE purchase_order_id = ?"),
            {orderId});
        const QString orderStatus = erp::num(open, "unbilled") == 0
            ? QStringLiteral("closed")
            : (erp::num(open, "unreceived") > 0 ? QStringLiteral("partially_received") : QStringLiteral("received"));
        sql::exec(db, QStringLiteral("UPDATE purchase_orders SET status = ? WHERE id = ?"), {orderStatus, orderId});
        _approvalEvent(db, QStringLiteral("supplier_bill"), supplierBillId, QStringLiteral("posted"),
                       QStringLiteral("Manager"), reference);
    });

    // Step 4.
    m_database.synchronizeAccountingLedger();
    // The id is set on each path that gets here: found by reference, newly created, or adopted
    // after an exception. A failure without a purchase has already left by the rethrow.
    return *purchaseId;
}

// Adds a draft cost to a bill that is not yet being posted and returns its id. The amount is
// spread over the lines at posting time, so several costs with different bases can sit on one
// bill.
qint64 ErpService::addLandedCost(const QString &allocationBasis, const QString &costType, const QString &currency,
                                 qint64 supplierBillId, double amount)
{
    // Written as !(amount > 0) so that NaN is refused too; the second test stops infinity.
    if (!(amount > 0) || !std::isfinite(amount))
        throw ArgumentError(QStringLiteral("Landed cost and exchange rate must be positive"));
    const QString basis = allocationBasis.trimmed();
    if (basis != QLatin1String("value") && basis != QLatin1String("quantity") && basis != QLatin1String("equal"))
        throw ArgumentError(QStringLiteral("Unsupported landed-cost allocation basis"));
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        const QVariantMap bill
            = sql::selectOne(db, QStringLiteral("SELECT status FROM supplier_bills WHERE id = ?"), {supplierBillId});
        if (bill.isEmpty())
            throw StateError(QStringLiteral("Supplier bill was not found"));
        const QString status = erp::text(bill, "status");
        // Posting reads the draft costs before the purchase and books them at the close. A cost
        // added in between would reach the lots but not the purchase, hence the lock from
        // "posting" onwards.
        if (status == QLatin1String("posted") || status == QLatin1String("voided") || status == QLatin1String("posting"))
            throw StateError(QStringLiteral("Landed cost is locked after posting"));
        const QString number = _nextNumber(db, QStringLiteral("LC"), QStringLiteral("landed_cost"));
        sql::exec(db,
                  QStringLiteral("INSERT INTO landed_costs(allocation_no, supplier_bill_id, cost_type, amount, currency, "
                                 "exchange_rate, allocation_basis, status, note, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, 1, ?, 'draft', '', ?)"),
                  {number, supplierBillId, costType.trimmed(), amount, currency, basis, core::nowIsoLocal()});
        return sql::lastInsertId(db);
    });
}

// Cancels a bill before posting. Billed quantities need no correction, because they are raised
// when posting starts and lowered again if it falls back to "matched".
void ErpService::voidSupplierBill(qint64 supplierBillId, const QString &actor, const QString &reason)
{
    if (reason.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("A void reason is required"));
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        // The status list in the WHERE clause does the checking, so an unknown id and a bill in
        // "posting", "posted" or "voided" both end in a count of 0 and the error below.
        const int changed = sql::exec(db,
                                      QStringLiteral("UPDATE supplier_bills SET status = 'voided', match_status = "
                                                     "'voided', match_note = ? WHERE id = ? AND status IN "
                                                     "('draft', 'exception', 'matched')"),
                                      {reason.trimmed(), supplierBillId});
        if (changed != 1)
            throw StateError(QStringLiteral("Only an unposted supplier bill can be voided"));
        // Draft landed costs go with their bill, in the same transaction.
        sql::exec(db,
                  QStringLiteral("UPDATE landed_costs SET status = 'voided' WHERE supplier_bill_id = ? AND status = 'draft'"),
                  {supplierBillId});
        _approvalEvent(db, QStringLiteral("supplier_bill"), supplierBillId, QStringLiteral("voided"), actor, reason);
    });
}

// Returns the costs in the order they were added, voided and posted ones included; callers have to
// look at the status themselves.
ErpService::Rows ErpService::landedCosts(qint64 supplierBillId)
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM landed_costs WHERE supplier_bill_id = ? ORDER BY id"),
                       {supplierBillId});
}
