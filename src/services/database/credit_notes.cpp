/*
 * Turns a customer's return request into a stored credit note. createCreditNote merges the request
 * per product, then in one transaction rebuilds from the database what the invoice sold, what
 * earlier credit notes took back and what share of the total is left to credit. Its checks come
 * before its first insert, and the header row goes in before the lines because they need its id.
 * For goods, each line then raises stock through _receiveInventoryAtWeightedAverage at the cost
 * from _invoiceCostByProduct, and _restoreLotsForCreditNote spreads the same base quantity over
 * the lots of the sale.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <QHash>

// Sales returns against one invoice: the returned lines, the credited share of the invoice and the
// goods put back into stock and into the lots they came from. A credit note moves no money.

namespace {

// Slack for sums of doubles. It is compared with quantities and also, when deciding whether a
// return finishes the invoice, with gross money.
constexpr double quantityTolerance = 0.0001;

// Must agree with the CASE expressions in the SQL below, which also count a zero or negative
// factor as 1. It keeps the later divisions by a unit factor away from zero.
double positiveFactor(double factor)
{
    return factor > 0 ? factor : 1.0;
}

// What the invoice sold of one product, over all of its lines, in the unit of its first line.
struct SoldProduct
{
    QString name;
    QString unitLabel;
    // Base units in one unit of the first line, for example 12 for a box of 12 pieces.
    double unitFactor = 1;
    double quantity = 0;
    // Sum of quantity times price over the lines, before the invoice's own subtotal and total are
    // applied.
    double value = 0;
    double singleLinePrice = 0;
    int lineCount = 0;

    // One line gives its stored price unchanged, with no rounding from a division. Several lines
    // give a weighted average: 2 boxes of 12 at 24 plus 6 single pieces at 2.5 make 2.5 boxes
    // worth 63, so 25.2 a box.
    double unitPrice() const
    {
        if (lineCount == 1)
            return singleLinePrice;
        return quantity > 0 ? value / quantity : 0.0;
    }
};

// One row of the new credit note. A product gets a single row however many times it was requested,
// in the unit of its first invoice line.
struct ReturnedLine
{
    qint64 productId = 0;
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    QString unitLabel;
    double unitFactor = 1;
};

} // namespace

// Weights each line's cost by its base quantity: 24 pieces at 1.0 and 6 at 1.5 give 33 / 30 = 1.1.
// Lines without a product are left out, and a product whose base quantity is not positive gets
// cost 0.
QMap<qint64, double> DatabaseService::_invoiceCostByProduct(SQLite::Database &db, qint64 invoiceId)
{
    QMap<qint64, double> costs;
    sql::forEach(db, QStringLiteral(R"SQL(
SELECT product_id,
       SUM(qty * (CASE WHEN unit_factor > 0 THEN unit_factor ELSE 1 END) * cost_snapshot),
       SUM(qty * (CASE WHEN unit_factor > 0 THEN unit_factor ELSE 1 END))
FROM invoice_items WHERE invoice_id = ? AND product_id IS NOT NULL GROUP BY product_id
)SQL"),
                 {invoiceId}, [&](const SQLite::Statement &row) {
                     const double baseQuantity = row.getColumn(2).getDouble();
                     costs.insert(row.getColumn(0).getInt64(),
                                  baseQuantity > 0 ? row.getColumn(1).getDouble() / baseQuantity : 0.0);
                 });
    return costs;
}

void DatabaseService::_restoreLotsForCreditNote(SQLite::Database &db, qint64 creditNoteId, qint64 invoiceId,
                                                qint64 productId, double baseQuantity)
{
    // This text is a lookup key as well as a note. The movements written below carry the credit
    // note's id as source, so the note is what links returns from several credit notes to one
    // invoice. Changing its format would hide earlier returns from the sum below.
    const QString note = QStringLiteral("invoice:%1").arg(invoiceId);
    // Per lot, in the order of the sale's movements: what it gave to this invoice and what earlier
    // returns of the invoice already gave back to it.
    QList<qint64> lotOrder;
    QHash<qint64, double> sold;
    sql::forEach(db, QStringLiteral(R"SQL(
SELECT m.lot_id, -m.quantity FROM inventory_lot_movements m
JOIN inventory_lots l ON l.id = m.lot_id
WHERE m.source_type = 'invoice' AND m.source_id = ? AND m.quantity < 0 AND l.product_id = ?
ORDER BY m.id ASC
)SQL"),
                 {invoiceId, productId}, [&](const SQLite::Statement &row) {
                     const qint64 lotId = row.getColumn(0).getInt64();
                     // The test has to come before the += below, which inserts the lot and would
                     // make it look already listed.
                     if (!sold.contains(lotId))
                         lotOrder.append(lotId);
                     sold[lotId] += row.getColumn(1).getDouble();
                 });
    double remaining = baseQuantity;
    const QString movementDate = core::nowIsoLocal();
    for (const qint64 lotId : lotOrder) {
        if (remaining <= quantityTolerance)
            break;
        // Read from the movements, so it includes what earlier credit notes of this invoice gave
        // back to the lot.
        const double givenBack = sql::scalar(db,
                                             QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM inventory_lot_movements "
                                                            "WHERE lot_id = ? AND source_type = 'credit_note' AND note = ?"),
                                             {lotId, note})
                                     .toDouble();
        // A lot never gets back more than it gave. If lot A gave 5 and lot B gave 3, and 4 already
        // went back to A, a return of 2 puts 1 into A and 1 into B.
        const double share = std::min(remaining, store::notBelowZero(sold.value(lotId) - givenBack));
        if (share <= quantityTolerance)
            continue;
        // Sets the status to active whatever it was, since the lot holds goods again. This update
        // and the movement below belong together: the next return measures the lot by its
        // movements, not by its available quantity.
        sql::exec(db,
                  QStringLiteral("UPDATE inventory_lots SET quantity_available = quantity_available + ?, "
                                 "status = 'active' WHERE id = ?"),
                  {share, lotId});
        sql::exec(db,
                  QStringLiteral("INSERT INTO inventory_lot_movements(lot_id, movement_type, source_type, source_id, "
                                 "quantity, movement_date, note) VALUES (?, 'customer_return', 'credit_note', ?, ?, ?, ?)"),
                  {lotId, creditNoteId, share, movementDate, note});
        // Whatever is left after the last lot gets no lot movement and raises no error, as when
        // the sale took nothing from lots.
        remaining -= share;
    }
}

// Quantities are read in the unit of the product's first invoice line. The result is the new
// credit note's id; a refused request throws.
qint64 DatabaseService::createCreditNote(const InvoiceRecord &invoice, const QList<CreditNoteItem> &items,
                                         const QString &note, const QString &reason, bool reduceCustomerBalance)
{
    if (!invoice.id)
        throw StateError(QStringLiteral("Invoice has no id"));
    const qint64 invoiceId = *invoice.id;
    QList<qint64> requestedOrder;
    QHash<qint64, double> requested;
    for (const CreditNoteItem &item : items) {
        // Entries without a product or with a quantity that is not above zero are skipped
        // silently. The negated test also drops NaN.
        if (!item.productId || !(item.qty > 0))
            continue;
        if (!requested.contains(*item.productId))
            requestedOrder.append(*item.productId);
        // Repeated entries of a product are added up, so the limit below is checked against their
        // sum and not against each part.
        requested[*item.productId] += item.qty;
    }
    if (requestedOrder.isEmpty())
        throw ArgumentError(QStringLiteral("Choose at least one return quantity"));

    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        // The voided flag and the money figures are read again inside the transaction; the
        // caller's invoice record may be older than the stored row.
        const QVariantMap header = sql::selectOne(
            db, QStringLiteral("SELECT is_voided, source_type, subtotal, total, paid FROM invoices WHERE id = ?"), {invoiceId});
        if (header.isEmpty())
            throw StateError(QStringLiteral("Invoice not found"));
        if (store::integer(header, "is_voided", 0) == 1)
            throw StateError(QStringLiteral("ڕەشکردنەوە/Credit Note بۆ وەسڵی ڕەشکراو ڕێگەپێدراو نییە؛ سەرەتا وەسڵەکە بگەڕێنەوە."));
        // An invoice from a service ticket still gets credit note lines, but its return leaves
        // stock and lots alone and is stored with restore_stock 0.
        const bool serviceInvoice = store::text(header, "source_type") == QLatin1String("service_ticket");
        const double subtotal = store::real(header, "subtotal", 0);
        const double total = store::real(header, "total", 0);

        QHash<qint64, SoldProduct> soldProducts;
        sql::forEach(db,
                     QStringLiteral("SELECT product_id, product_name, qty, unit_price, unit_label, unit_factor "
                                    "FROM invoice_items WHERE invoice_id = ? AND product_id IS NOT NULL ORDER BY id"),
                     {invoiceId}, [&](const SQLite::Statement &row) {
                         const QVariantMap line = sql::rowMap(row);
                         SoldProduct &product = soldProducts[store::integer(line, "product_id")];
                         const double factor = positiveFactor(store::real(line, "unit_factor", 1));
                         const double quantity = store::real(line, "qty", 0);
                         const double price = store::real(line, "unit_price", 0);
                         // The first line by id fixes the unit for the whole product; later lines
                         // are converted to it.
                         if (product.lineCount == 0) {
                             product.name = store::text(line, "product_name");
                             product.unitLabel = store::text(line, "unit_label", QStringLiteral("دانە"));
                             product.unitFactor = factor;
                             product.singleLinePrice = price;
                         }
                         // Converts through base units: 6 single pieces on a product counted in
                         // boxes of 12 add 6 * 1 / 12 = 0.5.
                         product.quantity += quantity * factor / product.unitFactor;
                         product.value += quantity * price;
                         ++product.lineCount;
                     });
        const QMap<qint64, double> costs = _invoiceCostByProduct(db, invoiceId);

        QHash<qint64, double> returnedBase;
        double earlierGross = 0;
        sql::forEach(db, QStringLiteral(R"SQL(
SELECT i.product_id, SUM(i.qty * (CASE WHEN i.unit_factor > 0 THEN i.unit_factor ELSE 1 END)), SUM(i.total)
FROM credit_note_items i JOIN credit_notes c ON c.id = i.credit_note_id
WHERE c.invoice_id = ? GROUP BY i.product_id
)SQL"),
                     {invoiceId}, [&](const SQLite::Statement &row) {
                         // Rows without a product cannot limit a product's quantity, but their
                         // money still counts as credited.
                         if (!row.getColumn(0).isNull())
                             returnedBase.insert(row.getColumn(0).getInt64(), row.getColumn(1).getDouble());
                         earlierGross += row.getColumn(2).getDouble();
                     });

        QList<ReturnedLine> lines;
        double gross = 0;
        for (const qint64 productId : requestedOrder) {
            const auto sold = soldProducts.constFind(productId);
            if (sold == soldProducts.constEnd())
                throw StateError(QStringLiteral("This item does not belong to the selected invoice"));
            // Earlier returns are summed in base units because their rows may carry other factors.
            // 6 pieces returned of a box of 12 count as 0.5 box.
            const double alreadyReturned = returnedBase.value(productId) / sold->unitFactor;
            const double returnable = store::notBelowZero(sold->quantity - alreadyReturned);
            const double quantity = requested.value(productId);
            if (quantity > returnable + quantityTolerance)
                throw StateError(QStringLiteral("Return quantity exceeds the invoice balance"));
            ReturnedLine line{productId, sold->name, quantity, sold->unitPrice(), sold->unitLabel, sold->unitFactor};
            gross += line.quantity * line.unitPrice;
            lines.append(line);
        }

        // Gross value not yet returned, at line prices, so it compares directly with this return's
        // gross.
        const double remainingGross = store::notBelowZero(subtotal - earlierGross);
        double amount = 0;
        // The return that finishes the invoice takes what is left of the total, so the credits add
        // up to it without a rounding remainder. With subtotal 100 and total 90, a first return of
        // 40 credits 40 * 90 / 100 = 36, and the last one of 60 credits 90 - 36 = 54.
        if (remainingGross <= gross + quantityTolerance) {
            const double earlierCredits
                = sql::scalar(db, QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM credit_notes WHERE invoice_id = ?"),
                              {invoiceId})
                      .toDouble();
            amount = store::notBelowZero(total - earlierCredits);
        } else if (subtotal > 0.000001) {
            amount = gross * total / subtotal;
        }
        // Stops a return that has nothing left to credit, such as one on an invoice whose total is
        // zero.
        if (!(amount > 0))
            throw StateError(QStringLiteral("Credit note amount must be positive"));
        if (reduceCustomerBalance) {
            // A credit can lower only what the invoice still owes; past that the customer's account
            // would fall below nothing and the books would no longer add up.
            const double earlierReducing
                = sql::scalar(db,
                              QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM credit_notes "
                                             "WHERE invoice_id = ? AND reduce_customer_balance = 1"),
                              {invoiceId})
                      .toDouble();
            // Earlier credits that did not reduce the balance are not counted here. With total 90,
            // paid 50 and no earlier reducing credit, up to 40 passes, plus 0.01 for rounding.
            if (earlierReducing + amount > total - store::real(header, "paid", 0) + 0.01)
                throw StateError(QStringLiteral("The return is more than the invoice still owes; keep it as the customer's credit"));
        }

        const QString creditNo = _nextDocumentNumber(db, QStringLiteral("credit_note"), QStringLiteral("CN"));
        const QString trimmedReason = reason.trimmed();
        // The invoice number and the customer come from the caller's record, while the amount
        // rests on the stored figures.
        sql::exec(db,
                  QStringLiteral("INSERT INTO credit_notes(credit_no, invoice_id, invoice_no, customer_id, customer_name, "
                                 "amount, reason, note, restore_stock, reduce_customer_balance, date) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {creditNo, invoiceId, invoice.invoiceNo.text(), store::nullableId(invoice.customerId), invoice.customerName.text(),
                   amount, trimmedReason.isEmpty() ? QStringLiteral("Returned item") : trimmedReason, note.trimmed(),
                   serviceInvoice ? 0 : 1, reduceCustomerBalance ? 1 : 0, core::nowIsoLocal()});
        // Has to be read before the line inserts, which would replace the last inserted id.
        const qint64 creditNoteId = sql::lastInsertId(db);

        for (const ReturnedLine &line : lines) {
            sql::exec(db,
                      QStringLiteral("INSERT INTO credit_note_items(credit_note_id, product_id, product_name, qty, "
                                     "unit_price, total, unit_label, unit_factor) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {creditNoteId, line.productId, line.name, line.quantity, line.unitPrice,
                       line.quantity * line.unitPrice, line.unitLabel, line.unitFactor});
            if (serviceInvoice)
                continue;
            // Stock and lots count in base units, so 0.5 box of 12 goes back as 6.
            const double baseQuantity = line.quantity * positiveFactor(line.unitFactor);
            const auto cost = costs.constFind(line.productId);
            // The goods return at the cost they were sold at, not at today's, so a later price
            // change does not alter the value put back.
            const double unitCost
                = cost != costs.constEnd() ? cost.value() : _currentInventoryUnitCost(db, line.productId);
            _receiveInventoryAtWeightedAverage(db, line.productId, baseQuantity, unitCost);
            _restoreLotsForCreditNote(db, creditNoteId, invoiceId, line.productId, baseQuantity);
        }
        // Comes last because it judges the stored rows. An error here leaves the transaction by
        // exception, taking the number, the lines and the stock changes with it.
        _assertPostable(db, QStringLiteral("credit_note"), creditNoteId);
        return creditNoteId;
    });
}

// The id settles the order of notes that share a date, newest first.
QList<CreditNoteRecord> DatabaseService::getCreditNotes()
{
    return store::readAll<CreditNoteRecord>(database(), QStringLiteral("SELECT * FROM credit_notes ORDER BY date DESC, id DESC"));
}
