/*
 * Saves new purchases and lists purchases, suppliers and supplier payments. Both create functions
 * end in storePurchase, which validates the input, works out totals, checks supplier and wallet,
 * then writes header, lines, stock and wallet movement in one transaction. The checks come before
 * the first write, and the stock step also serves corrections of saved purchases. The lists are
 * read straight from the tables, with the paid amount of a purchase put together at reading time.
 */
#include "services/database/database_service.h"
#include "services/database/numbered_documents.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

// Purchases keep their amounts in the purchase's own currency with the exchange rate beside them;
// stock is valued in the base currency at unit cost x rate, and the part paid leaves its wallet as
// paid x rate in base money (store::purchaseBaseAmount).

namespace {

// Differences up to this size count as zero, so a rounding remainder of 0.0005 is not treated as
// credit.
constexpr double moneyTolerance = 0.001;

} // namespace

// Adds goods and blends their cost into the product's average. With 10 in stock at 2 and 5
// received at 3.5, the new cost is (20 + 17.5) / 15 = 2.5. It reads and then writes the product
// row, so callers run it inside their transaction.
void DatabaseService::_receiveInventoryAtWeightedAverage(SQLite::Database &db, qint64 productId,
                                                         double baseQuantity, double baseUnitCost)
{
    // A cost of 0 is allowed, as a full discount produces it. NaN is refused for both values: the
    // quantity by the negated comparison, the cost by isfinite.
    if (!(baseQuantity > 0) || baseUnitCost < 0 || !std::isfinite(baseUnitCost))
        throw ArgumentError(QStringLiteral("Inventory quantity and cost must be valid"));
    const QVariantMap product
        = sql::selectOne(db, QStringLiteral("SELECT stock, cost_price FROM products WHERE id = ?"), {productId});
    if (product.isEmpty())
        throw StateError(QStringLiteral("Product was not found"));
    const double stock = store::real(product, "stock", 0);
    const double costPrice = store::real(product, "cost_price", 0);
    // A negative stored cost counts as 0, so it cannot pull the average down.
    const double oldValue = stock > 0 ? stock * store::notBelowZero(costPrice) : 0.0;
    const double newStock = stock + baseQuantity;
    // The received cost is used as it is when the resulting stock is too close to zero to divide
    // by.
    const double newCost
        = newStock > 0.000001 ? (oldValue + baseQuantity * baseUnitCost) / newStock : baseUnitCost;
    sql::exec(db, QStringLiteral("UPDATE products SET stock = ?, cost_price = ? WHERE id = ?"),
              {newStock, newCost, productId});
}

namespace {

// The stored write; with `drawnNumber` the number is drawn inside its transaction.
qint64 storePurchase(DatabaseService &self, const PurchaseInput &input, QString *drawnNumber)
{
    if (input.items.isEmpty())
        throw ArgumentError(QStringLiteral("At least one product is required"));
    // A number is drawn only if the caller can receive it and gave none. A blank reference without
    // that pointer is refused by the next check, and a given reference is always kept.
    const bool drawNumber = drawnNumber && input.referenceNumber.trimmed().isEmpty();
    if ((!drawNumber && input.referenceNumber.trimmed().isEmpty()) || !(input.exchangeRate > 0) || input.paid < 0)
        throw ArgumentError(QStringLiteral("Purchase number, payment and exchange rate are invalid"));
    for (const PurchaseItem &item : input.items) {
        // Later steps dereference the product id and divide by the unit factor, so both must be
        // settled here.
        if (!item.product.id || !(item.qty > 0) || !(item.unitFactor > 0) || !(item.unitCost > 0))
            throw ArgumentError(QStringLiteral("Every purchase line must be a valid saved product"));
    }

    SQLite::Database &db = self.database();
    return sql::transaction<qint64>(db, [&] {
        double subtotal = 0;
        for (const PurchaseItem &item : input.items)
            subtotal += item.qty * item.unitCost;
        const double discount = store::clampValue(input.discount, 0, subtotal);
        // Spreads the discount over the lines in proportion to their value: 50 off 200 gives 0.75,
        // so goods priced at 8 are valued at 6. Tax is added to the total but not to the stock
        // cost.
        const double discountShare = subtotal > 0.000001 ? (subtotal - discount) / subtotal : 1.0;
        const double taxRate = store::clampValue(input.taxRate, 0, 100);
        const double tax = taxRate * (subtotal - discount) / 100;
        const double total = subtotal - discount + tax;
        // Paying more than the total is cut to the total, so credit never comes out negative.
        const double paid = store::clampValue(input.paid, 0, total);
        const double credit = store::notBelowZero(total - paid);

        // A supplier without an id counts as a cash supplier: its name is stored, but it cannot be
        // owed money.
        const std::optional<qint64> supplierId = input.supplier ? input.supplier->id : std::nullopt;
        if (credit > moneyTolerance && !supplierId)
            throw StateError(QStringLiteral("Credit purchases require a saved supplier."));

        // Nothing paid means no wallet is looked up, none is stored and no movement is posted.
        std::optional<qint64> walletId;
        if (paid > 0)
            walletId = self._resolveWalletId(db, input.walletId, input.paymentMethod, input.currency);
        if (paid > moneyTolerance && !walletId)
            throw StateError(QStringLiteral("Select an active %1 wallet for the purchase payment.")
                                 .arg(store::normalizedCurrency(input.currency)));
        const double paidBase = store::purchaseBaseAmount(paid, input.exchangeRate);
        // Checked before any row is written, with the same amount that is posted below.
        if (walletId)
            self._ensureWalletCanSpendBase(db, *walletId, input.currency, paidBase, input.exchangeRate);

        // Drawn after every check that can refuse the purchase; a later failure rolls it back.
        const QString referenceNo = drawNumber
            ? self._nextDocumentNumber(db, QStringLiteral("purchase"), QStringLiteral("PUR"))
            : input.referenceNumber;
        const QDateTime date = input.date ? *input.date : core::Clock::now();
        const int terms = input.supplier ? input.supplier->paymentTermsDays : 0;
        // Payment terms move the due date only when something is owed: with 30 days' terms a
        // credit purchase falls due 30 days after its date, a fully paid one on the date itself.
        const QDateTime due = credit > moneyTolerance ? date.addDays(terms) : date;
        const QString dateText = core::isoLocal(date);

        sql::exec(db,
                  QStringLiteral("INSERT INTO purchases(reference_no, supplier_id, supplier_name, date, due_date, "
                                 "subtotal, discount, tax, total, paid, payment_method, note, wallet_id, currency, "
                                 "exchange_rate, receipt_image_data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {referenceNo, store::nullableId(supplierId),
                   input.supplier ? input.supplier->name : ZeltoStoredWords::word::cashSupplier, dateText,
                   core::isoLocal(due), subtotal, discount, tax, total, paid, input.paymentMethod, input.note.trimmed(),
                   store::nullableId(walletId), input.currency, input.exchangeRate, input.receiptImageData.trimmed()});
        // Must be read before the line inserts below, which would replace the last inserted id.
        const qint64 purchaseId = sql::lastInsertId(db);

        for (const PurchaseItem &item : input.items) {
            const Product &product = item.product;
            if (!product.id)
                throw StateError(QStringLiteral("Product must be saved first"));
            sql::exec(db,
                      QStringLiteral("INSERT INTO purchase_items(purchase_id, product_id, product_name, barcode, qty, "
                                     "unit_cost, total, unit_label, unit_factor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {purchaseId, *product.id, product.name, product.sku, item.qty, item.unitCost,
                       item.qty * item.unitCost,
                       item.unitLabel.trimmed().isEmpty() ? product.unitLabel : item.unitLabel, item.unitFactor});
            // Cost per stock unit in base money. A pack of 6 at 24 with a discount share of 0.75
            // and rate 2 gives 24 x 0.75 x 2 / 6 = 6, and the quantity is multiplied by 6 to
            // match.
            const double baseUnitCost
                = store::purchaseBaseAmount(item.unitCost * discountShare, input.exchangeRate) / item.unitFactor;
            self._receiveInventoryAtWeightedAverage(db, *product.id, item.qty * item.unitFactor, baseUnitCost);
        }

        // The movement is negative as money going out, and carries the purchase's own date and
        // number. Corrections and deletions find it again by that number and its type.
        if (walletId) {
            self._postWalletTransaction(db, -paidBase, input.currency, dateText, input.exchangeRate, referenceNo,
                                        ZeltoStoredWords::word::purchaseReceipt, QStringLiteral("purchase"), *walletId,
                                        input.note);
        }
        self._assertPostable(db, QStringLiteral("purchase"), purchaseId);
        // Reports the number used, whether it was drawn or supplied.
        if (drawnNumber)
            *drawnNumber = referenceNo;
        return purchaseId;
    });
}

} // namespace


// Supplier payments are stored in base money; they count against the purchase in its own currency.
QList<PurchaseRecord> DatabaseService::getPurchases()
{
    // The paid column returned here is first payment plus later payments plus credits from returns
    // that are not voided. A first payment of 20, payments of 150 base at rate 1.5 and a return
    // credit of 10 give 20 + 100 + 10 = 130. The credit is added undivided, and COALESCE keeps a
    // purchase without payments or returns from turning into NULL.
    return store::readAll<PurchaseRecord>(database(), QStringLiteral(R"SQL(
SELECT p.id, p.reference_no, p.supplier_id, p.supplier_name, p.date, p.subtotal, p.discount, p.tax, p.total,
       p.payment_method, p.note, p.wallet_id, p.currency, p.exchange_rate, p.receipt_image_data,
       p.paid + COALESCE((SELECT SUM(sp.amount) FROM supplier_payments sp WHERE sp.purchase_id = p.id), 0)
                / (CASE WHEN p.exchange_rate > 0 THEN p.exchange_rate ELSE 1 END)
              + COALESCE((SELECT SUM(sr.payable_credit_amount) FROM supplier_returns sr
                          WHERE sr.purchase_id = p.id AND sr.is_voided = 0), 0) AS paid
FROM purchases p ORDER BY p.date DESC, p.id DESC
)SQL"));
}

QList<Supplier> DatabaseService::getSuppliers()
{
    // NOCASE in SQLite folds ASCII letters only; names in other scripts sort by their stored
    // characters.
    return store::readAll<Supplier>(database(), QStringLiteral("SELECT * FROM suppliers ORDER BY name COLLATE NOCASE ASC"));
}

QList<SupplierPaymentRecord> DatabaseService::getSupplierPayments()
{
    // The id settles the order of payments with the same date, newest first.
    return store::readAll<SupplierPaymentRecord>(database(), QStringLiteral("SELECT * FROM supplier_payments ORDER BY date DESC, id DESC"));
}

// Passes no place for a drawn number, so the input must bring its own reference or it is refused.
qint64 DatabaseService::createPurchase(const PurchaseInput &input)
{
    return storePurchase(*this, input, nullptr);
}

// Hands the number pointer on to storePurchase, so that a missing number is drawn in the same
// transaction that saves the purchase and a failed save does not use one up.
qint64 numbered_documents::createPurchase(DatabaseService &database, const PurchaseInput &input, QString *number)
{
    return numbered_documents::storeWithDrawnNumber(input, &PurchaseInput::referenceNumber, number,
                                                    [&database](const PurchaseInput &unnumbered, QString *drawn) {
                                                        return storePurchase(database, unnumbered, drawn);
                                                    });
}
