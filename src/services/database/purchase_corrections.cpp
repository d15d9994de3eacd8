/*
 * Corrects, deletes and reloads saved purchases. A correction checks the new stock levels, takes
 * the old lines out of stock at their old cost, drops the old wallet movement, then writes the
 * corrected header, lines and payment under the same id and reference number. Both deletions share
 * removePurchase, which also undoes supplier payments, and differ in how the admin log entry is
 * built. Each write path runs in one transaction, so a thrown error leaves the purchase as it was.
 * Old rows must be read before they are overwritten, because their discount and rate decide the
 * cost that is reversed.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/corrections_support.h"
#include "services/database/purchasing_admin.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

// Correction and deletion of a saved purchase, and the readers that load one for correction.
// Amounts of a purchase are in its own currency; the first payment leaves its wallet as
// paid x rate, and supplier payments (base money) count against the purchase as amount / rate.

using corrections::moneyTolerance;
using corrections::stockTolerance;

namespace {

// Share of the subtotal left after the discount, which spreads a purchase-wide discount evenly
// over its lines. A subtotal of 200 with a discount of 50 gives 0.75. A discount above the
// subtotal is clamped and gives 0, and a subtotal of about zero gives 1 instead of dividing by it.
double discountFactor(double subtotal, double discount)
{
    return subtotal > 0.000001 ? (subtotal - store::clampValue(discount, 0, subtotal)) / subtotal : 1.0;
}

// Base-currency cost of one stock unit, from the price of one purchased unit. A pack of 6 bought
// at 12 with factor 0.9 and rate 1.5 costs 12 x 0.9 x 1.5 / 6 = 2.7 per piece. Tax is not part of
// this cost.
double unitBaseCost(double unitCost, double factorOfDiscount, double exchangeRate, double unitFactor)
{
    return store::purchaseBaseAmount(unitCost * factorOfDiscount, exchangeRate) / corrections::positiveFactor(unitFactor);
}

// Throws the caller's message when the purchase has a supplier return that is not voided. Voided
// returns do not block.
void refuseWithReturns(SQLite::Database &db, qint64 purchaseId, const QString &message)
{
    // Without this test the count below would fail on a database that has no returns table; no
    // table means no returns.
    if (!sql::tableExists(db, QStringLiteral("supplier_returns")))
        return;
    if (sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM supplier_returns WHERE purchase_id = ? AND is_voided = 0"),
                    {purchaseId})
            .toLongLong()
        > 0)
        throw StateError(message);
}

// The document number of a supplier payment row: its reference up to the first " • ".
QString paymentDocument(const QString &reference)
{
    // indexOf gives -1 when the separator is absent, and the whole reference is then the document
    // number.
    const qsizetype cut = reference.indexOf(QStringLiteral(" \u2022 "));
    return cut < 0 ? reference : reference.left(cut);
}

} // namespace

// Sums the later supplier payments in purchase currency, dividing each by the rate stored on that
// payment. A payment of 150 at rate 1.5 counts as 100. A rate not above 0 counts as 1, and no
// payments give 0. The first payment is not included; it lives in purchases.paid.
double DatabaseService::_purchasePaymentsNative(SQLite::Database &db, qint64 purchaseId)
{
    return sql::scalar(db,
                       QStringLiteral("SELECT COALESCE(SUM(amount / CASE WHEN exchange_rate > 0 THEN exchange_rate "
                                      "ELSE 1 END), 0) FROM supplier_payments WHERE purchase_id = ?"),
                       {purchaseId})
        .toDouble();
}

// Replaces the contents of a saved purchase by undoing the old lines and payment and posting the
// corrected ones. Later supplier payments stay in place, so the new total must still cover them.
void DatabaseService::updatePurchase(const PurchaseCorrection &correction, const ManagerCheck &check)
{
    // The rate test is written as !(x > 0) so that NaN is refused along with zero and negatives.
    if (correction.items.isEmpty() || !(correction.exchangeRate > 0) || correction.paid < 0)
        throw ArgumentError(QStringLiteral("Purchase items, payment and exchange rate are invalid"));
    for (const PurchaseItem &item : correction.items) {
        // The product id is dereferenced without another test further down, so a line without a
        // saved product has to stop here. A zero price is refused too.
        if (!item.product.id || !(item.qty > 0) || !(item.unitFactor > 0) || !(item.unitCost > 0))
            throw ArgumentError(QStringLiteral("Every purchase line must include the current supplier price"));
    }
    _requireManagerApproval(check);
    const qint64 purchaseId = correction.purchaseId;

    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // The whole old row is loaded before the UPDATE below, since its discount, rate and
        // reference number are needed to reverse the purchase.
        const QVariantMap old
            = sql::selectOne(db, QStringLiteral("SELECT * FROM purchases WHERE id = ? LIMIT 1"), {purchaseId});
        if (old.isEmpty())
            throw StateError(QStringLiteral("Purchase receipt not found."));
        // Must come before the first write: the correction deletes and rebuilds the purchase
        // lines.
        refuseWithReturns(db, purchaseId,
                          QStringLiteral("This purchase has supplier returns; void them before correcting the purchase."));
        const double oldFactor = discountFactor(store::real(old, "subtotal", 0), store::real(old, "discount", 0));
        const double oldRate = store::real(old, "exchange_rate", 1);
        // Money paid after the purchase was saved. It is kept through the correction and limits
        // how low the new total may go.
        const double posted = _purchasePaymentsNative(db, purchaseId);
        const QList<QVariantMap> oldLines = sql::select(
            db, QStringLiteral("SELECT * FROM purchase_items WHERE purchase_id = ? ORDER BY id"), {purchaseId});

        // Quantities are compared per product in stock units, so several lines of one product are
        // added up: 2 packs of 6 and 3 single pieces make 15. The list holds each old product
        // once, in line order, which decides which product a refusal names.
        QList<qint64> order;
        QMap<qint64, double> oldBase;
        QMap<qint64, double> newBase;
        for (const QVariantMap &line : oldLines) {
            // A line without a product id has no stock to compare or reverse.
            if (line.value(QStringLiteral("product_id")).isNull())
                continue;
            const qint64 productId = store::integer(line, "product_id");
            if (!oldBase.contains(productId))
                order.append(productId);
            oldBase[productId] += store::real(line, "qty", 0) * store::real(line, "unit_factor", 1);
        }
        for (const PurchaseItem &item : correction.items)
            newBase[*item.product.id] += item.qty * item.unitFactor;
        // Tests the net effect before stock is touched. With 4 in stock and 10 on the old
        // purchase, a corrected quantity of 7 leaves 1 and passes, while 5 would leave -1 and is
        // refused. Products found only among the new lines need no test because their stock can
        // only rise.
        for (const qint64 productId : order) {
            const QVariantMap product
                = sql::selectOne(db, QStringLiteral("SELECT name, stock FROM products WHERE id = ? LIMIT 1"), {productId});
            // A product row that no longer exists has no stock to test here. If a corrected line
            // still names it, _receiveInventoryAtWeightedAverage throws later and the correction
            // is undone.
            if (product.isEmpty())
                continue;
            if (store::real(product, "stock", 0) - oldBase.value(productId) + newBase.value(productId) < -stockTolerance)
                throw StateError(QStringLiteral("This correction cannot be saved because product «%1» has already been "
                                                "sold and reducing the purchase would make stock negative.")
                                     .arg(store::text(product, "name")));
        }
        // Takes the old lines out at the cost they came in with, using the old discount and old
        // rate. With the corrected values, the amount removed would differ from the amount once
        // added, and the average cost would drift.
        for (const QVariantMap &line : oldLines) {
            if (line.value(QStringLiteral("product_id")).isNull())
                continue;
            // The same factor scales the quantity up and the cost down, so their product stays the
            // line's discounted base value: 3 packs of 6 at 2.7 per piece are 48.6, the same as 3
            // x 12 x 0.9 x 1.5.
            const double factor = corrections::positiveFactor(store::real(line, "unit_factor", 1));
            _removeInventoryAtHistoricalCost(db, store::integer(line, "product_id"), store::real(line, "qty", 0) * factor,
                                             unitBaseCost(store::real(line, "unit_cost", 0), oldFactor, oldRate, factor));
        }
        const QString referenceNo = store::text(old, "reference_no");
        // The corrected payment is posted below with this same type and reference, so the old
        // movement has to go first; deleting later would remove the new one as well. It also goes
        // before the wallet is asked whether it can spend the corrected amount.
        sql::exec(db, QStringLiteral("DELETE FROM wallet_transactions WHERE type = 'purchase' AND reference = ?"),
                  {referenceNo});
        // Lines are replaced as a whole rather than matched one by one, so the corrected lines get
        // new rows. The old ones are still held in oldLines.
        sql::exec(db, QStringLiteral("DELETE FROM purchase_items WHERE purchase_id = ?"), {purchaseId});

        double subtotal = 0;
        for (const PurchaseItem &item : correction.items)
            subtotal += item.qty * item.unitCost;
        // Totals are worked out from the lines again. Lines worth 200 with a discount of 20 and a
        // tax rate of 10 give tax 18 and total 198, because tax is charged on the discounted
        // amount.
        const double discount = store::clampValue(correction.discount, 0, subtotal);
        const double newFactor = discountFactor(subtotal, discount);
        const double tax = store::clampValue(correction.taxRate, 0, 100) * (subtotal - discount) / 100;
        const double total = subtotal - discount + tax;
        // A first payment above the total is cut down to the total, not refused: 250 against 198
        // is stored as 198.
        const double paid = store::clampValue(correction.paid, 0, total);
        // A supplier that has a name but no id does not count as saved, and so cannot carry debt
        // or later payments.
        const bool savedSupplier = correction.supplier && correction.supplier->id;
        // This guard also lets the supplier_payments update below dereference the supplier and its
        // id without testing them again.
        if (posted > moneyTolerance && !savedSupplier)
            throw StateError(QStringLiteral("This purchase has later supplier payments; the supplier cannot be removed."));
        // First payment and later payments together may not exceed the new total. With a total of
        // 198 and 150 already posted, a first payment of 60 makes 210 and is refused.
        if (paid + posted > total + moneyTolerance)
            throw StateError(QStringLiteral("The corrected purchase total cannot be lower than payments already posted."));
        // What is still open is credit and needs a saved supplier to owe it to: 198 - 30 - 150
        // leaves 18. Remainders within the tolerance count as settled.
        if (store::notBelowZero(total - paid - posted) > moneyTolerance && !savedSupplier)
            throw StateError(QStringLiteral("Credit purchases require a saved supplier."));

        // With nothing paid no wallet is looked up, wallet_id is stored as null and no movement is
        // posted.
        std::optional<qint64> walletId;
        if (paid > 0)
            walletId = _resolveWalletId(db, correction.walletId, correction.paymentMethod, correction.currency);
        // An amount within the tolerance may pass without a wallet; anything larger must have one
        // to leave from.
        if (paid > moneyTolerance && !walletId)
            throw StateError(QStringLiteral("Select an active %1 wallet for the corrected purchase payment.")
                                 .arg(store::normalizedCurrency(correction.currency)));
        // The wallet is checked with the same base amount that is posted at the end.
        const double paidBase = store::purchaseBaseAmount(paid, correction.exchangeRate);
        if (walletId)
            _ensureWalletCanSpendBase(db, *walletId, correction.currency, paidBase, correction.exchangeRate);

        // The stored word for a cash supplier stands in when no supplier, or one with an empty
        // name, is given.
        const QString supplierName = correction.supplier && !correction.supplier->name.isEmpty()
            ? correction.supplier->name
            : ZeltoStoredWords::word::cashSupplier;
        // The purchase keeps its stored date: the goods came in then, and moving the date would
        // move the purchase into another period.
        sql::exec(db,
                  QStringLiteral("UPDATE purchases SET supplier_id = ?, supplier_name = ?, subtotal = ?, discount = ?, "
                                 "tax = ?, total = ?, paid = ?, payment_method = ?, note = ?, wallet_id = ?, currency = ?, "
                                 "exchange_rate = ?, receipt_image_data = ? WHERE id = ?"),
                  {savedSupplier ? QVariant(*correction.supplier->id) : QVariant(), supplierName, subtotal, discount, tax,
                   total, paid, correction.paymentMethod, correction.note.trimmed(), store::nullableId(walletId),
                   correction.currency, correction.exchangeRate, correction.receiptImageData.trimmed(), purchaseId});
        // Later payments follow the purchase to the corrected supplier; otherwise they would stay
        // under the old one. Their amounts and rates are left alone.
        if (posted > moneyTolerance) {
            sql::exec(db,
                      QStringLiteral("UPDATE supplier_payments SET supplier_id = ?, supplier_name = ?, purchase_no = ? "
                                     "WHERE purchase_id = ?"),
                      {*correction.supplier->id, correction.supplier->name, referenceNo, purchaseId});
        }
        for (const PurchaseItem &item : correction.items) {
            const Product &product = item.product;
            // Name, barcode and unit label are copied onto the line, so it stays readable if the
            // product is changed or removed. A blank line label takes the product's own.
            sql::exec(db,
                      QStringLiteral("INSERT INTO purchase_items(purchase_id, product_id, product_name, barcode, qty, "
                                     "unit_cost, total, unit_label, unit_factor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {purchaseId, *product.id, product.name, product.sku, item.qty, item.unitCost,
                       item.qty * item.unitCost,
                       item.unitLabel.trimmed().isEmpty() ? product.unitLabel : item.unitLabel, item.unitFactor});
            // Brings the goods back in with the corrected discount and rate. The removal loop
            // above must have finished by now, or old and new quantities would both be in stock.
            _receiveInventoryAtWeightedAverage(
                db, *product.id, item.qty * item.unitFactor,
                unitBaseCost(item.unitCost, newFactor, correction.exchangeRate, item.unitFactor));
        }
        // Negative because money leaves the wallet. Unlike the purchase, which keeps its date, the
        // movement carries the time of the correction.
        if (walletId) {
            _postWalletTransaction(db, -paidBase, correction.currency, core::nowIsoLocal(), correction.exchangeRate,
                                   referenceNo, ZeltoStoredWords::word::purchaseReceipt, QStringLiteral("purchase"),
                                   *walletId, correction.note);
        }
        // Runs last, when header, lines, stock and wallet movement are all written, and still
        // inside the transaction.
        _assertPostable(db, QStringLiteral("purchase"), purchaseId);
    });
}

namespace {

// Takes the purchase back out: its stock at the historical cost, its wallet movement, its share of
// every supplier payment and its rows. Runs inside the caller's transaction; returns the deleted
// purchase row (empty when there was none).
QVariantMap removePurchase(SQLite::Database &db, qint64 purchaseId)
{
    // Read in full because callers use the row for the admin log after it has been deleted.
    const QVariantMap purchase
        = sql::selectOne(db, QStringLiteral("SELECT * FROM purchases WHERE id = ? LIMIT 1"), {purchaseId});
    // An unknown id is not an error: nothing is changed and the empty row tells the caller so.
    if (purchase.isEmpty())
        return purchase;
    refuseWithReturns(db, purchaseId,
                      QStringLiteral("This purchase has supplier returns; void them before deleting the purchase."));
    // The discount and rate stored with the purchase give the cost at which its goods came in.
    const double factorOfDiscount
        = discountFactor(store::real(purchase, "subtotal", 0), store::real(purchase, "discount", 0));
    const double rate = store::real(purchase, "exchange_rate", 1);
    for (const QVariantMap &line :
         sql::select(db, QStringLiteral("SELECT * FROM purchase_items WHERE purchase_id = ? ORDER BY id"),
                     {purchaseId})) {
        if (line.value(QStringLiteral("product_id")).isNull())
            continue;
        const qint64 productId = store::integer(line, "product_id");
        const double storedFactor = store::real(line, "unit_factor", 1);
        const double qty = store::real(line, "qty", 0);
        const double base = qty * storedFactor;
        // Stock is read afresh for each line, after earlier lines were taken out. With 10 in stock
        // and two lines of 6 for one product, the second line finds 4 and is refused, and the
        // throw undoes the first removal as well.
        const QVariantMap product
            = sql::selectOne(db, QStringLiteral("SELECT name, stock FROM products WHERE id = ? LIMIT 1"), {productId});
        // The tolerance keeps rounding in fractional quantities from blocking a deletion that uses
        // up the stock exactly.
        if (!product.isEmpty() && store::real(product, "stock", 0) + stockTolerance < base)
            throw StateError(QStringLiteral("Purchase cannot be deleted because product «%1» has already been sold "
                                            "and reversing the purchase would make stock negative.")
                                 .arg(store::text(product, "name")));
        // Reversed, a stored factor not above 0 counts as 1.
        DatabaseService::_removeInventoryAtHistoricalCost(
            db, productId, qty * corrections::positiveFactor(storedFactor),
            unitBaseCost(store::real(line, "unit_cost", 0), factorOfDiscount, rate, storedFactor));
    }
    sql::exec(db, QStringLiteral("DELETE FROM wallet_transactions WHERE type = 'purchase' AND reference = ?"),
              {store::text(purchase, "reference_no")});

    // A payment document may be shared with other purchases or the opening balance: only this
    // purchase's share leaves the payment's wallet movement.
    for (const QVariantMap &payment :
         sql::select(db, QStringLiteral("SELECT id, amount, reference FROM supplier_payments WHERE purchase_id = ?"),
                     {purchaseId})) {
        // One payment may be split over several rows whose references start with the same document
        // number, while the wallet movement is stored under that number alone.
        const QString document = paymentDocument(store::text(payment, "reference"));
        // Without a document number there is no movement to look for; the payment row itself is
        // still deleted below.
        if (document.isEmpty())
            continue;
        // Counts rows of the same document that belong elsewhere, matching the bare number or the
        // number followed by the separator. Including the separator keeps a longer number with the
        // same beginning from matching. NULL needs its own test, since in SQL NULL <> ?3 is not
        // true and such rows would be missed.
        const qint64 sharedRows = sql::scalar(db,
                                              QStringLiteral("SELECT COUNT(*) FROM supplier_payments "
                                                             "WHERE (reference = ?1 OR reference LIKE ?2 ESCAPE '\\') "
                                                             "AND (purchase_id IS NULL OR purchase_id <> ?3)"),
                                              {document, sql::likePattern(document + QStringLiteral(" \u2022 ")) + QLatin1Char('%'),
                                               purchaseId})
                                      .toLongLong();
        // No other row uses the document, so the whole movement goes. If this purchase has two
        // rows of one document, the second delete finds nothing.
        if (sharedRows == 0) {
            sql::exec(db,
                      QStringLiteral("DELETE FROM wallet_transactions WHERE type = 'supplier_payment' AND reference = ?"),
                      {document});
        } else {
            // Adding the share back shrinks an outgoing movement: -300 with a share of 100 becomes
            // -200, which still covers the other rows.
            sql::exec(db,
                      QStringLiteral("UPDATE wallet_transactions SET amount = amount + ? "
                                     "WHERE type = 'supplier_payment' AND reference = ?"),
                      {store::real(payment, "amount", 0), document});
        }
    }
    // The payment rows go only after the loop above has read their references and amounts. The
    // purchase row goes last, after the rows that point to it.
    sql::exec(db, QStringLiteral("DELETE FROM supplier_payments WHERE purchase_id = ?"), {purchaseId});
    sql::exec(db, QStringLiteral("DELETE FROM purchase_items WHERE purchase_id = ?"), {purchaseId});
    sql::exec(db, QStringLiteral("DELETE FROM purchases WHERE id = ?"), {purchaseId});
    return purchase;
}

} // namespace

// Deletes a purchase and, when the caller passes a log, records it with the caller's own metadata
// and cash effect. An unknown purchase deletes nothing and logs nothing.
void DatabaseService::deletePurchase(qint64 purchaseId, const ManagerCheck &check,
                                     const std::optional<PurchaseDeletionLog> &log)
{
    _requireManagerApproval(check);
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // Deletion and log entry share the transaction, so neither is kept without the other.
        const QVariantMap purchase = removePurchase(db, purchaseId);
        if (log && !purchase.isEmpty())
            _insertAdminAction(db, QStringLiteral("delete"), log->actor, purchaseId,
                               store::text(purchase, "reference_no"), QStringLiteral("purchase"), log->metadata,
                               log->reason, {}, log->cashEffect, 0);
    });
}

namespace purchasing_admin {

// Deletes a purchase and builds the log entry from the deleted row itself. The logged cash effect
// is the first payment in purchase currency; later supplier payments are not added to it.
void deletePurchase(DatabaseService &store, qint64 purchaseId, const DatabaseService::ManagerCheck &check,
                    const QString &reason, const QString &actor)
{
    store._requireManagerApproval(check);
    SQLite::Database &db = store.database();
    sql::transaction(db, [&] {
        const QVariantMap purchase = removePurchase(db, purchaseId);
        if (purchase.isEmpty())
            return;
        core::JsonValue metadata = core::JsonValue::object();
        // Copies the remaining columns into the log, since the row no longer exists afterwards.
        // The receipt image is left out.
        for (auto it = purchase.cbegin(); it != purchase.cend(); ++it)
            if (it.key() != QLatin1String("receipt_image_data"))
                metadata.insert(it.key(), core::JsonValue::fromVariant(it.value()));
        store._insertAdminAction(db, QStringLiteral("delete"), actor.trimmed().isEmpty() ? QStringLiteral("Manager") : actor.trimmed(),
                                 purchaseId, store::text(purchase, "reference_no"), QStringLiteral("purchase"), metadata,
                                 reason.trimmed(), {}, store::real(purchase, "paid", 0));
    });
}

} // namespace purchasing_admin

// Loads the lines in saved order, in the shape updatePurchase takes back. Product details come
// from the current product, while quantity, price and factor come from the line.
QList<PurchaseItem> DatabaseService::getPurchaseItems(qint64 purchaseId)
{
    QList<PurchaseItem> items;
    // The LEFT JOIN keeps lines whose product row is gone. Both tables have a unit_label, so the
    // line's is renamed to keep the two apart.
    for (const QVariantMap &row : sql::select(database(), QStringLiteral(R"SQL(
SELECT pi.product_id, pi.product_name, pi.barcode, pi.qty, pi.unit_cost, pi.unit_label AS line_unit_label,
       pi.unit_factor, p.id AS current_id, p.name, p.sku, p.sale_price, p.cost_price, p.stock, p.image_path,
       p.description, p.package_unit_label, p.category, p.min_stock, p.warranty_enabled, p.warranty_months,
       p.unit_label, p.package_factor
FROM purchase_items pi LEFT JOIN products p ON p.id = pi.product_id
WHERE pi.purchase_id = ? ORDER BY pi.id ASC
)SQL"),
                                              {purchaseId})) {
        PurchaseItem item;
        Product &product = item.product;
        // The id comes from the line, not from the joined product, so it may be set although the
        // product no longer exists.
        if (!row.value(QStringLiteral("product_id")).isNull())
            product.id = store::integer(row, "product_id");
        // Name, barcode and cost fall back to what the line stored at purchase time.
        product.name = store::text(row, "name", store::text(row, "product_name"));
        product.sku = store::text(row, "sku", store::text(row, "barcode"));
        product.salePrice = store::real(row, "sale_price", 0);
        product.costPrice = store::real(row, "cost_price", store::real(row, "unit_cost", 0));
        product.stock = store::real(row, "stock", 0);
        product.imagePath = store::text(row, "image_path");
        product.description = store::text(row, "description");
        product.packageUnitLabel = store::text(row, "package_unit_label");
        product.category = store::text(row, "category", QStringLiteral("General"));
        product.groups.clear();
        product.minStock = store::real(row, "min_stock", 3);
        product.warrantyEnabled = store::integer(row, "warranty_enabled", 0) == 1;
        product.warrantyMonths = store::integer(row, "warranty_months", 12);
        product.unitLabel = store::text(row, "unit_label", QStringLiteral("دانە"));
        product.packageFactor = store::real(row, "package_factor", 1);
        item.qty = store::real(row, "qty", 0);
        item.unitCost = store::real(row, "unit_cost", 0);
        const QString lineLabel = store::text(row, "line_unit_label");
        // Relies on product.unitLabel, so it has to follow the assignment above.
        item.unitLabel = lineLabel.isEmpty() ? product.unitLabel : lineLabel;
        item.unitFactor = store::real(row, "unit_factor", 1);
        items.append(item);
    }
    return items;
}

// Gives nullopt both for an unknown purchase and for one saved without a wallet; callers cannot
// tell the two apart.
std::optional<qint64> DatabaseService::getPurchaseWalletId(qint64 purchaseId)
{
    const QVariant wallet
        = sql::scalar(database(), QStringLiteral("SELECT wallet_id FROM purchases WHERE id = ? LIMIT 1"), {purchaseId});
    if (!wallet.isValid() || wallet.isNull())
        return std::nullopt;
    return wallet.toLongLong();
}

// The first payment alone, in purchase currency. getPurchases reports a larger paid amount that
// adds later payments and return credits, so that figure must not be fed back as the corrected
// first payment. An unknown purchase gives 0.
double DatabaseService::getPurchaseInitialPaid(qint64 purchaseId)
{
    const QVariant paid
        = sql::scalar(database(), QStringLiteral("SELECT paid FROM purchases WHERE id = ? LIMIT 1"), {purchaseId});
    return paid.isValid() && !paid.isNull() ? paid.toDouble() : 0.0;
}
