/*
 * Carries a sales order from draft through confirmed and processing to fulfilled, or to cancelled.
 * The status column drives everything: each step first demands the status it may start from, and
 * the confirmed and processing states are what hold stock back from other orders. Creating,
 * confirming, fulfilling and cancelling each write an admin action inside the transaction that
 * changes the order, so the two are stored together. Except for the plain listing of lines, orders
 * are tied to the active company and branch.
 */
#include "services/erp/erp_service.h"
#include "services/erp/erp_support.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/record_inputs.h"
#include "services/database/sql.h"

#include <cmath>

// Fulfilment is a start transaction (order "processing", delivery note opened or taken up), the
// invoice in a transaction of the records store, then a closing transaction. When the invoice
// fails, a compensation marks the note failed and returns the order to "confirmed". Once the
// invoice exists the order is never returned to "confirmed" (it could then be cancelled or counted
// again): a failed close leaves it "processing", and the next fulfilment adopts the invoice by its
// number and runs only the close.

namespace {

// Expects sales_orders under the alias so, and the scope columns to be named c and b. As an inner
// join it makes an order of another company or branch look absent. The spaces at both ends let it
// be placed directly between two pieces of SQL.
const QString activeScopeJoin()
{
    return QStringLiteral(" JOIN (SELECT ") + QLatin1String(erp::activeScopeColumns)
        + QStringLiteral(") s ON so.company_id = s.c AND so.branch_id = s.b ");
}

// The number is the link between a delivery note and its invoice until the note receives the
// invoice id, so this lookup tells whether an earlier attempt got as far as the invoice.
std::optional<qint64> invoiceByNumber(SQLite::Database &db, const QString &number)
{
    const QVariant id = sql::scalar(db, QStringLiteral("SELECT id FROM invoices WHERE invoice_no = ?"), {number});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

} // namespace

// Stores a draft with its lines and returns the new id. Figures are checked before the transaction
// opens, so bad input uses up no order number. A draft holds no stock; that begins with
// confirmSalesOrder.
qint64 ErpService::createSalesOrder(const QString &actor, const QString &currency, const Customer &customer,
                                    const QList<SaleItem> &lines, const QString &note, double discount,
                                    double exchangeRate, double taxRate)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!customer.id || lines.isEmpty() || actor.trimmed().isEmpty() || !(exchangeRate > 0))
        throw ArgumentError(QStringLiteral("Saved customer, products, actor and exchange rate are required"));
    for (const SaleItem &line : lines) {
        // The negated tests catch NaN in quantity and factor. The price needs the separate
        // isfinite test, because NaN < 0 is false. A price of zero passes this condition.
        if (!line.product.id || !(line.qty > 0) || !(line.unitFactor > 0) || line.unitPrice < 0
            || !std::isfinite(line.unitPrice))
            throw ArgumentError(QStringLiteral("Every sales-order line must be valid"));
        erp::checkLineFigures(line.qty, line.unitFactor, line.unitPrice, QStringLiteral("Unit price"));
    }
    erp::checkOrderFigures(discount, exchangeRate, taxRate);
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        const QVariantMap scope = sql::selectOne(db, QStringLiteral("SELECT ") + QLatin1String(erp::activeScopeColumns));
        // Prices are per ordered unit, so the unit factor stays out of the money: 2 boxes of 12 at
        // 30 each come to 60, though they stand for 24 stock units.
        double subtotal = 0;
        for (const SaleItem &line : lines)
            subtotal += line.qty * line.unitPrice;
        const erp::DocumentAmounts amounts = erp::documentAmounts(subtotal, discount, taxRate);
        const QString now = core::nowIsoUtc();
        const QString number = _nextNumber(db, QStringLiteral("SO"), QStringLiteral("sales_order"));
        // Numbered parameters let ?4 fill the order date and both timestamps, so the three are
        // identical. New values must keep the list below in step with the numbers.
        sql::exec(db,
                  QStringLiteral("INSERT INTO sales_orders(order_no, customer_id, customer_name, order_date, "
                                 "promised_date, currency, exchange_rate, subtotal, discount, tax, total, status, "
                                 "company_id, branch_id, created_by, note, created_at, updated_at) "
                                 "VALUES (?1, ?2, ?3, ?4, NULL, ?5, ?6, ?7, ?8, ?9, ?10, 'draft', ?11, ?12, ?13, ?14, "
                                 "?4, ?4)"),
                  {number, *customer.id, customer.name, now, currency.trimmed().toUpper(), exchangeRate,
                   amounts.subtotal, amounts.discount, amounts.tax, amounts.total, scope.value(QStringLiteral("c")),
                   scope.value(QStringLiteral("b")), actor.trimmed(), note.trimmed()});
        // Must be read before the line inserts, which would replace it with the id of a line.
        const qint64 orderId = sql::lastInsertId(db);
        for (const SaleItem &line : lines) {
            // The product name, SKU and price are copied into the line, so later changes to the
            // product leave the order's own text and amounts alone. A blank unit label falls back
            // to the product's.
            sql::exec(db,
                      QStringLiteral("INSERT INTO sales_order_items(sales_order_id, product_id, product_name, "
                                     "product_sku, ordered_qty, unit_price, total, unit_label, unit_factor) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {orderId, *line.product.id, line.product.name, line.product.sku, line.qty, line.unitPrice,
                       line.qty * line.unitPrice,
                       line.unitLabel.trimmed().isEmpty() ? line.product.unitLabel : line.unitLabel, line.unitFactor});
        }
        m_database._insertAdminAction(db, QStringLiteral("create"), actor.trimmed(), orderId, number,
                                      QStringLiteral("sales_order"), core::JsonValue(),
                                      QStringLiteral("sales_fulfillment"));
        return orderId;
    });
}

// Confirming does not touch products.stock. The reservation is the status itself, which makes the
// query below count this order against other orders.
void ErpService::confirmSalesOrder(qint64 salesOrderId, const QString &actor)
{
    if (actor.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Actor is required"));
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        // Works in stock units, quantity times unit factor, and sums repeated lines of a product:
        // 2 boxes of 12 plus 5 single pieces request 29. Available is the stock less what other
        // confirmed or processing orders hold, so a stock of 100 with 80 held leaves 20 and the
        // request fails. Drafts hold nothing, and a missing product counts as zero stock.
        const Rows products = sql::select(db, QStringLiteral(R"SQL(
SELECT i.product_id, i.product_name, SUM(i.ordered_qty * i.unit_factor) AS requested,
       COALESCE(p.stock, 0) - COALESCE((SELECT SUM(oi.ordered_qty * oi.unit_factor) FROM sales_order_items oi
                                        JOIN sales_orders o ON o.id = oi.sales_order_id
                                        WHERE oi.product_id = i.product_id AND o.id <> i.sales_order_id
                                          AND o.status IN ('confirmed', 'processing')), 0) AS available
FROM sales_order_items i LEFT JOIN products p ON p.id = i.product_id
WHERE i.sales_order_id = ? GROUP BY i.product_id, i.product_name ORDER BY MIN(i.id)
)SQL"),
                                          {salesOrderId});
        // An unknown order id ends here too, as it has no lines either.
        if (products.isEmpty())
            throw StateError(QStringLiteral("Sales order has no lines"));
        for (const QVariantMap &product : products) {
            // The tolerance keeps floating-point remainders from refusing an order that exactly
            // uses up the stock.
            if (erp::num(product, "requested") > erp::num(product, "available") + erp::quantityTolerance)
                throw StateError(QStringLiteral("Insufficient available-to-promise stock for ")
                                 + erp::text(product, "product_name"));
        }
        const QString now = core::nowIsoUtc();
        // Repeats the status and scope conditions in the UPDATE, so an order that is no longer a
        // draft or belongs to another branch changes no row and is refused below.
        const int changed = sql::exec(db,
                                      QStringLiteral("UPDATE sales_orders SET status = 'confirmed', confirmed_by = ?, "
                                                     "confirmed_at = ?, updated_at = ? WHERE id = ? AND status = "
                                                     "'draft' AND company_id = (SELECT c FROM (SELECT ")
                                          + QLatin1String(erp::activeScopeColumns)
                                          + QStringLiteral(")) AND branch_id = (SELECT b FROM (SELECT ")
                                          + QLatin1String(erp::activeScopeColumns) + QStringLiteral("))"),
                                      {actor.trimmed(), now, now, salesOrderId});
        if (changed != 1)
            throw StateError(QStringLiteral("Only a draft sales order can be confirmed"));
        m_database._insertAdminAction(db, QStringLiteral("confirm"), actor.trimmed(), salesOrderId,
                                      QString::number(salesOrderId), QStringLiteral("sales_order"), core::JsonValue(),
                                      QStringLiteral("stock_reserved"));
    });
}

// Delivers and invoices the whole order and returns the invoice id. It may be called again after
// an error, since each stage looks for what an earlier attempt left behind. One piece of evidence
// is enough: a proof reference or the name of the receiver.
qint64 ErpService::fulfillSalesOrder(const QString &actor, qint64 salesOrderId, const QString &proofReference,
                                     const QString &receivedBy)
{
    if (actor.trimmed().isEmpty() || (proofReference.trimmed().isEmpty() && receivedBy.trimmed().isEmpty()))
        throw ArgumentError(QStringLiteral("Actor, payment and delivery evidence are required"));
    SQLite::Database &db = _db();

    // These three are filled in the first transaction and used by the stages after it.
    QVariantMap order;
    qint64 noteId = 0;
    QString invoiceNo;
    sql::transaction(db, [&] {
        // Processing is accepted as well as confirmed, so that an attempt whose close failed can
        // be taken up again.
        order = sql::selectOne(db,
                               QStringLiteral("SELECT so.* FROM sales_orders so") + activeScopeJoin()
                                   + QStringLiteral("WHERE so.id = ? AND so.status IN ('confirmed', 'processing')"),
                               {salesOrderId});
        if (order.isEmpty())
            throw StateError(QStringLiteral("Only a confirmed sales order can be fulfilled"));
        // Takes the newest note that is still open or failed. Keeping its invoice number is what
        // allows the lookup further down to find an invoice that already exists; a fresh number
        // would lead to a second invoice.
        const QVariantMap note = sql::selectOne(
            db,
            QStringLiteral("SELECT id, invoice_no FROM delivery_notes WHERE sales_order_id = ? AND status IN "
                           "('processing', 'failed') ORDER BY id DESC LIMIT 1"),
            {salesOrderId});
        if (note.isEmpty()) {
            const QString deliveryNo = _nextNumber(db, QStringLiteral("DN"), QStringLiteral("delivery_note"));
            invoiceNo = _nextNumber(db, QStringLiteral("SOI"), QStringLiteral("sales_order_invoice"));
            sql::exec(db,
                      QStringLiteral("INSERT INTO delivery_notes(delivery_no, sales_order_id, invoice_no, "
                                     "delivery_date, status, delivered_by, received_by, proof_reference, created_at) "
                                     "VALUES (?, ?, ?, ?, 'processing', ?, ?, ?, ?)"),
                      {deliveryNo, salesOrderId, invoiceNo, core::nowIsoLocal(), actor.trimmed(), receivedBy.trimmed(),
                       proofReference.trimmed(), core::nowIsoUtc()});
            noteId = sql::lastInsertId(db);
            // Copies what is still outstanding per line: 10 ordered with 4 fulfilled gives 6, and
            // a line with nothing left gets no item.
            sql::exec(db,
                      QStringLiteral("INSERT INTO delivery_note_items(delivery_note_id, sales_order_item_id, "
                                     "product_id, delivered_qty) SELECT ?, id, product_id, ordered_qty - fulfilled_qty "
                                     "FROM sales_order_items WHERE sales_order_id = ? "
                                     "AND ordered_qty - fulfilled_qty > 0 ORDER BY id"),
                      {noteId, salesOrderId});
        } else {
            noteId = erp::id(note, "id");
            invoiceNo = erp::text(note, "invoice_no");
            sql::exec(db,
                      QStringLiteral("UPDATE delivery_notes SET status = 'processing', failure_reason = '' WHERE id = ?"),
                      {noteId});
        }
        // Processing still holds the stock in confirmSalesOrder and is a status that
        // cancelSalesOrder refuses.
        sql::exec(db, QStringLiteral("UPDATE sales_orders SET status = 'processing', updated_at = ? WHERE id = ?"),
                  {core::nowIsoUtc(), salesOrderId});
    });

    // Runs in its own transaction, because the start transaction has already ended by the time it
    // is called. The flag decides whether the order goes back to confirmed or stays as it is.
    const auto recordFailure = [&](const std::exception &error, bool invoiceExists) {
        sql::transaction(db, [&] {
            if (invoiceExists) {
                // The invoice stands: the order stays processing and only the close is retried.
                sql::exec(db, QStringLiteral("UPDATE delivery_notes SET failure_reason = ? WHERE id = ?"),
                          {core::errorText(error), noteId});
                return;
            }
            sql::exec(db, QStringLiteral("UPDATE delivery_notes SET status = 'failed', failure_reason = ? WHERE id = ?"),
                      {core::errorText(error), noteId});
            // The status condition keeps this from overwriting an order that has left processing
            // in the meantime.
            sql::exec(db,
                      QStringLiteral("UPDATE sales_orders SET status = 'confirmed', updated_at = ? WHERE id = ? "
                                     "AND status = 'processing'"),
                      {core::nowIsoUtc(), salesOrderId});
        });
    };

    std::optional<qint64> invoiceId = invoiceByNumber(db, invoiceNo);
    if (!invoiceId) {
        try {
            const QVariantMap customerRow = sql::selectOne(db, QStringLiteral("SELECT * FROM customers WHERE id = ?"),
                                                           {order.value(QStringLiteral("customer_id"))});
            InvoiceInput input;
            input.currency = erp::text(order, "currency");
            if (!customerRow.isEmpty())
                input.customer = Customer::fromMap(customerRow);
            input.invoiceNumber = invoiceNo;
            // The order_ aliases keep the agreed quantity, price and factor apart from the product
            // columns that p.* brings in. The product itself is read as it stands now, while price
            // and factor come from the order line.
            for (const QVariantMap &row :
                 sql::select(db,
                             QStringLiteral("SELECT i.ordered_qty AS order_qty, i.unit_price AS order_price, "
                                            "i.unit_factor AS order_factor, p.* FROM sales_order_items i "
                                            "LEFT JOIN products p ON p.id = i.product_id "
                                            "WHERE i.sales_order_id = ? ORDER BY i.id"),
                             {salesOrderId})) {
                SaleItem item;
                item.product = Product::fromMap(row);
                item.qty = erp::num(row, "order_qty");
                item.unitPrice = erp::num(row, "order_price");
                item.unitLabel = item.product.unitLabel;
                item.unitFactor = erp::num(row, "order_factor");
                input.items.append(item);
            }
            input.paymentMethod = QStringLiteral("Cash");
            input.discount = erp::num(order, "discount");
            input.exchangeRate = erp::num(order, "exchange_rate");
            // The invoice starts with nothing paid, so its full total is open whatever the payment
            // method says.
            input.paid = 0;
            // The order keeps the tax as an amount and not as a rate, so the rate is worked back
            // from the stored subtotal, discount and tax.
            input.taxRate = erp::storedTaxRate(erp::num(order, "subtotal"), erp::num(order, "discount"),
                                               erp::num(order, "tax"));
            invoiceId = m_database.createInvoice(input);
        } catch (const std::exception &error) {
            // An error does not prove that no invoice was stored, so the number is looked up again
            // before deciding how to record the failure.
            invoiceId = invoiceByNumber(db, invoiceNo);
            recordFailure(error, invoiceId.has_value());
            throw;
        }
    }

    // The note, the lines, the order and the admin action change in one transaction, so an order
    // is not marked fulfilled while its note lacks the invoice id.
    try {
        sql::transaction(db, [&] {
            const QString now = core::nowIsoUtc();
            sql::exec(db,
                      QStringLiteral("UPDATE delivery_notes SET invoice_id = ?, status = 'invoiced', completed_at = ?, "
                                     "failure_reason = '' WHERE id = ?"),
                      {*invoiceId, now, noteId});
            // Every line is set to its full ordered quantity; this method has no partial delivery.
            sql::exec(db, QStringLiteral("UPDATE sales_order_items SET fulfilled_qty = ordered_qty WHERE sales_order_id = ?"),
                      {salesOrderId});
            sql::exec(db,
                      QStringLiteral("UPDATE sales_orders SET status = 'fulfilled', fulfilled_at = ?, updated_at = ? "
                                     "WHERE id = ?"),
                      {now, now, salesOrderId});
            m_database._insertAdminAction(
                db, QStringLiteral("fulfill"), actor.trimmed(), salesOrderId, QString::number(salesOrderId),
                QStringLiteral("sales_order"),
                core::JsonValue::object({{QStringLiteral("invoice_id"), core::JsonValue(*invoiceId)},
                                         {QStringLiteral("delivery_id"), core::JsonValue(noteId)}}),
                QStringLiteral("delivery_and_invoice"));
        });
    } catch (const std::exception &error) {
        // An error while recording the failure is swallowed, so that the rethrow after this block
        // passes on the error that stopped the close.
        try {
            recordFailure(error, true);
        } catch (...) {
        }
        throw;
    }
    return *invoiceId;
}

// Cancelling a confirmed order frees its stock without further work, because the availability
// query counts confirmed and processing orders and not cancelled ones. The reason must have at
// least 8 characters after trimming, and it is kept both on the order and in the admin action.
void ErpService::cancelSalesOrder(qint64 salesOrderId, const QString &actor, const QString &reason)
{
    if (actor.trimmed().isEmpty() || reason.trimmed().size() < 8)
        throw ArgumentError(QStringLiteral("Actor and a detailed cancellation reason are required"));
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        const QString now = core::nowIsoUtc();
        const int changed = sql::exec(db,
                                      QStringLiteral("UPDATE sales_orders SET status = 'cancelled', cancel_reason = ?, "
                                                     "cancelled_at = ?, updated_at = ? WHERE id = ? AND status IN "
                                                     "('draft', 'confirmed') AND company_id = (SELECT c FROM (SELECT ")
                                          + QLatin1String(erp::activeScopeColumns)
                                          + QStringLiteral(")) AND branch_id = (SELECT b FROM (SELECT ")
                                          + QLatin1String(erp::activeScopeColumns) + QStringLiteral("))"),
                                      {reason.trimmed(), now, now, salesOrderId});
        // Covers an unknown id, an order of another company or branch, and one that is processing,
        // fulfilled or already cancelled.
        if (changed != 1)
            throw StateError(QStringLiteral("This sales order cannot be cancelled"));
        m_database._insertAdminAction(db, QStringLiteral("cancel"), actor.trimmed(), salesOrderId,
                                      QString::number(salesOrderId), QStringLiteral("sales_order"), core::JsonValue(),
                                      reason.trimmed());
    });
}

// Returns the lines in the order they were entered, with no company or branch condition. An
// unknown id gives an empty list and no error.
ErpService::Rows ErpService::salesOrderItems(qint64 salesOrderId)
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM sales_order_items WHERE sales_order_id = ? ORDER BY id"),
                       {salesOrderId});
}
