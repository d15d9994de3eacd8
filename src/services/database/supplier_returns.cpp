/*
 * Values, stores, lists and voids returns of purchased goods, and computes what a purchase still
 * owes. Creating and previewing a return share valueSupplierReturn, which checks the quantities
 * and splits the value into credit and refund. Creation then writes the return, its items, the
 * stock removal and the wallet refund in one transaction. Voiding puts the stock back, deletes the
 * refund and sets is_voided, the flag by which the debt and quantity queries leave a return out.
 */
#include "services/database/database_service.h"

#include "models/party_balances.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/corrections_support.h"
#include "services/database/purchasing_admin.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

// Goods of one purchase sent back to its supplier. The return's value is in the purchase's own
// currency: it first lowers the open debt (payable credit), the rest comes back as cash, which
// reaches the wallet in base money (refund x rate).

using corrections::moneyTolerance;
using corrections::positiveFactor;

// Works in the purchase's currency. Payments are stored in base money, so each is divided by its
// own rate, with a rate of zero or less counting as 1. Only the credit part of a return lowers the
// debt, since the refund part came back as cash. Total 100, paid 20, a payment of 39300 at rate
// 1310 and a credit of 10 leave 100 - 20 - 30 - 10 = 40.
double DatabaseService::_purchaseOutstanding(SQLite::Database &db, qint64 purchaseId)
{
    const QVariant due = sql::scalar(db, QStringLiteral(R"SQL(
SELECT p.total - p.paid
       - COALESCE((SELECT SUM(sp.amount / CASE WHEN sp.exchange_rate > 0 THEN sp.exchange_rate ELSE 1 END)
                   FROM supplier_payments sp WHERE sp.purchase_id = p.id), 0)
       - COALESCE((SELECT SUM(sr.payable_credit_amount) FROM supplier_returns sr
                   WHERE sr.purchase_id = p.id AND sr.is_voided = 0), 0)
FROM purchases p WHERE p.id = ? LIMIT 1
)SQL"),
                                     {purchaseId});
    // An unknown purchase yields no value and an overpaid one a negative value; both count as no
    // debt.
    return due.isValid() && !due.isNull() ? store::notBelowZero(due.toDouble()) : 0.0;
}

// Quantities are summed in base units, so two boxes of 12 and three single pieces give 27. Voided
// returns are left out, which makes their goods returnable again. A product without returns is
// missing from the map, and reading it with value() gives 0.
QMap<qint64, double> DatabaseService::getReturnedPurchaseQuantities(qint64 purchaseId)
{
    SQLite::Database &db = database();
    _createSupplierReturnTables(db);
    QMap<qint64, double> returned;
    sql::forEach(db, QStringLiteral(R"SQL(
SELECT i.product_id, SUM(i.qty * i.unit_factor) FROM supplier_return_items i
JOIN supplier_returns r ON r.id = i.supplier_return_id
WHERE r.purchase_id = ? AND r.is_voided = 0 GROUP BY i.product_id
)SQL"),
                 {purchaseId}, [&](const SQLite::Statement &row) {
                     returned.insert(row.getColumn(0).getInt64(), row.getColumn(1).getDouble());
                 });
    return returned;
}

namespace {

// The raw cost values the return, because the purchase's subtotal is also taken before the
// discount. The discounted cost is the one the goods leave the stock with.
struct Priced {
    double unitCost = 0;        // discounted, per purchase-line unit
    double rawBaseUnitCost = 0; // undiscounted, per base unit
};

// Prices are keyed by product id and, like the settlement, are in the purchase's currency.
// createSupplierReturn needs both parts, previewSupplierReturn only the settlement.
struct Valuation {
    QMap<qint64, Priced> prices;
    purchasing_admin::ReturnSettlement settlement;
};

} // namespace

// Checks the lines against what remains of the purchase and the stock, and values them from the
// purchase's own recorded costs: the amount, the payable credit up to the open debt and the refund.
static Valuation valueSupplierReturn(SQLite::Database &db, const DatabaseService::SupplierReturnInput &input,
                                     qint64 purchaseId, const QMap<qint64, double> &alreadyReturned)
{
    const QVariantMap stored
        = sql::selectOne(db, QStringLiteral("SELECT subtotal, total FROM purchases WHERE id = ? LIMIT 1"), {purchaseId});
    if (stored.isEmpty())
        throw StateError(QStringLiteral("Purchase was not found"));
    Valuation valuation;
    // Lines of one product share the remaining quantity: they are checked together.
    QList<qint64> productOrder;
    QMap<qint64, double> requested;
    QMap<qint64, QString> names;
    for (const PurchaseItem &item : input.items) {
        if (!item.product.id || !(item.qty > 0) || !(item.unitFactor > 0))
            throw StateError(QStringLiteral("Every return line must contain a saved product and a positive quantity"));
        const qint64 productId = *item.product.id;
        if (!requested.contains(productId))
            productOrder.append(productId);
        // Collected in base units: one line with a box of 12 and another with 5 pieces of the same
        // product are checked as 17. Checked one by one, each could fit while their sum does not.
        requested[productId] += item.qty * item.unitFactor;
        names.insert(productId, item.product.name);
    }
    double gross = 0;
    for (const qint64 productId : productOrder) {
        // A product bought on several lines of the purchase comes back as one row with the summed
        // quantity and the highest cost. The two-argument MIN is SQLite's scalar form and keeps a
        // discount above the subtotal from turning the cost negative. With subtotal 200 and
        // discount 20, a box of 12 costing 12 has a discounted cost of 10.8 and a raw cost of 1
        // per piece.
        const QVariantMap held = sql::selectOne(db, QStringLiteral(R"SQL(
SELECT COALESCE(SUM(pi.qty * pi.unit_factor), 0) AS qty,
       COALESCE(MAX(pi.unit_cost / CASE WHEN pi.unit_factor > 0 THEN pi.unit_factor ELSE 1 END), 0) AS raw_base_unit_cost,
       COALESCE(MAX(pi.unit_cost * CASE WHEN p.subtotal > 0 THEN (p.subtotal - MIN(p.discount, p.subtotal)) / p.subtotal
                                        ELSE 1 END), 0) AS unit_cost
FROM purchase_items pi INNER JOIN purchases p ON p.id = pi.purchase_id
WHERE pi.purchase_id = ? AND pi.product_id = ?
)SQL"),
                                                {purchaseId, productId});
        const Priced priced{store::real(held, "unit_cost", 0), store::real(held, "raw_base_unit_cost", 0)};
        valuation.prices.insert(productId, priced);
        const double base = requested.value(productId);
        // Both sides are in base units, and value() gives 0 for a product with no earlier return.
        const double remaining = store::real(held, "qty", 0) - alreadyReturned.value(productId);
        if (base > remaining + moneyTolerance)
            throw StateError(QStringLiteral("Return quantity exceeds the remaining purchased quantity for ")
                             + names.value(productId));
        // Goods may have left the stock since the purchase, so the purchased quantity alone does
        // not prove that they can be sent back.
        const double stock = sql::scalar(db, QStringLiteral("SELECT stock FROM products WHERE id = ?"), {productId}).toDouble();
        if (stock + moneyTolerance < base)
            throw StateError(QStringLiteral("Current stock is insufficient to return ") + names.value(productId));
        gross += base * priced.rawBaseUnitCost;
    }

    // The item totals are summed in a subquery of their own: joined to the returns, an amount
    // would count once for every item line. ?1 is used twice but bound once.
    const QVariantMap earlier = sql::selectOne(db, QStringLiteral(R"SQL(
SELECT COALESCE(SUM(r.amount), 0) AS returned_amount,
       COALESCE((SELECT SUM(i.total) FROM supplier_return_items i JOIN supplier_returns r2 ON r2.id = i.supplier_return_id
                 WHERE r2.purchase_id = ?1 AND r2.is_voided = 0), 0) AS gross_total
FROM supplier_returns r WHERE r.purchase_id = ?1 AND r.is_voided = 0
)SQL"),
                                               {purchaseId});
    const double subtotal = store::real(stored, "subtotal", 0);
    const double total = store::real(stored, "total", 0);
    purchasing_admin::ReturnSettlement &settlement = valuation.settlement;
    // A return of everything that is left takes the rest of the total, so no rounding remainder
    // stays behind; a partial one takes its share. With subtotal 100 and total 90, returning goods
    // of 40 gives 40 x 90 / 100 = 36. Returning the other 60 then reaches 100 - 40, and the amount
    // is 90 - 36 = 54.
    settlement.amount = gross + 0.0001 >= store::notBelowZero(subtotal - store::real(earlier, "gross_total", 0))
        ? store::notBelowZero(total - store::real(earlier, "returned_amount", 0))
        : (subtotal > 0.000001 ? gross * total / subtotal : 0.0);
    const double openDebt = DatabaseService::_purchaseOutstanding(db, purchaseId);
    // The debt is served first: an amount of 54 against an open debt of 30 gives a credit of 30
    // and a refund of 24. With no debt left, all of it is refunded.
    settlement.credit = store::clampValue(settlement.amount, 0, openDebt);
    settlement.refund = store::notBelowZero(settlement.amount - settlement.credit);
    return valuation;
}

// Values the return anew inside its transaction and stores that result, whatever a preview showed
// before. The lines are validated in valueSupplierReturn, so the loops below may dereference the
// product id and divide by the unit factor.
qint64 DatabaseService::createSupplierReturn(const SupplierReturnInput &input)
{
    const PurchaseRecord &purchase = input.purchase;
    if (!purchase.id || input.items.isEmpty())
        throw ArgumentError(QStringLiteral("A saved purchase and at least one item are required"));
    const QString currency = store::normalizedCurrency(purchase.currency);
    if (store::normalizedCurrency(input.currency) != currency)
        throw StateError(QStringLiteral("A supplier return must use the original purchase currency (%1)")
                             .arg(purchase.currency));
    // The rate of the purchase wins; the typed one is used only if the purchase has none, and 1 if
    // both are missing.
    const double rate = purchase.exchangeRate > 0 ? purchase.exchangeRate
                                                  : (input.exchangeRate > 0 ? input.exchangeRate : 1.0);
    const qint64 purchaseId = *purchase.id;
    const QMap<qint64, double> alreadyReturned = getReturnedPurchaseQuantities(purchaseId);

    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        const Valuation valuation = valueSupplierReturn(db, input, purchaseId, alreadyReturned);
        const QMap<qint64, Priced> &prices = valuation.prices;
        const double amount = valuation.settlement.amount;
        const double credit = valuation.settlement.credit;
        const double refund = valuation.settlement.refund;
        // A refund within the tolerance is treated as none, so a rounding remainder neither asks
        // for a wallet nor posts a movement.
        const bool hasRefund = refund > moneyTolerance;
        if (hasRefund && !input.walletId)
            throw StateError(QStringLiteral("Select a destination wallet for the cash-refund portion"));
        // Credit 30 with refund 24 is a split, refund 24 without credit a cash refund, and
        // anything without a refund a payable credit.
        const QString settlement = hasRefund && credit > moneyTolerance ? QStringLiteral("split")
            : hasRefund                                               ? QStringLiteral("cash_refund")
                                                                      : QStringLiteral("payable_credit");

        const QString date = core::nowIsoLocal();
        const QString number = _nextDocumentNumber(db, QStringLiteral("supplier_return"), QStringLiteral("SR"));
        // Later calculations read these columns back: _purchaseOutstanding the credit, the next
        // valuation the amount. The wallet is stored only if money reaches it.
        sql::exec(db,
                  QStringLiteral("INSERT INTO supplier_returns(return_no, purchase_id, purchase_no, supplier_id, "
                                 "supplier_name, date, amount, settlement, payable_credit_amount, cash_refund_amount, "
                                 "wallet_id, reason, note, currency, exchange_rate) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {number, purchaseId, purchase.referenceNo, store::nullableId(purchase.supplierId),
                   purchase.supplierName, date, amount, settlement, credit, refund,
                   hasRefund ? store::nullableId(input.walletId) : QVariant(), input.reason.trimmed(),
                   input.note.trimmed(), currency, rate});
        const qint64 returnId = sql::lastInsertId(db);

        for (const PurchaseItem &item : input.items) {
            const qint64 productId = *item.product.id;
            const Priced priced = prices.value(productId);
            const double factor = item.unitFactor;
            const double base = item.qty * factor;
            // The total is kept at the undiscounted cost, since the next valuation compares the
            // sum of these totals with the purchase's subtotal. original_unit_cost gets the
            // discounted cost for now and is overwritten below.
            sql::exec(db,
                      QStringLiteral("INSERT INTO supplier_return_items(supplier_return_id, product_id, product_name, "
                                     "qty, unit_cost, original_unit_cost, total, unit_label, unit_factor) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {returnId, productId, item.product.name, item.qty, priced.rawBaseUnitCost * factor,
                       priced.unitCost, base * priced.rawBaseUnitCost,
                       item.unitLabel.trimmed().isEmpty() ? item.product.unitLabel : item.unitLabel, factor});
            const qint64 lineId = sql::lastInsertId(db);
            // Stock cost is base money per base unit: 10.8 per box of 12 at rate 1310 is 10.8 x
            // 1310 / 12 = 1179.
            const double used = _removeInventoryAtHistoricalCost(db, productId, base, priced.unitCost * rate / factor);
            // The cost returned by the removal is turned back into purchase currency per line
            // unit, here 1179 x 12 / 1310 = 10.8. voidSupplierReturn restores the stock at this
            // figure.
            sql::exec(db, QStringLiteral("UPDATE supplier_return_items SET original_unit_cost = ? WHERE id = ?"),
                      {used * factor / rate, lineId});
        }

        if (hasRefund) {
            // The return number is the movement's reference, by which voiding finds it again.
            _postWalletTransaction(db, store::purchaseBaseAmount(refund, rate), currency, date, rate, number,
                                   ZeltoStoredWords::word::supplierReturnRefund, QStringLiteral("supplier_return_refund"),
                                   *input.walletId, input.note);
        }
        // Comes after the items and the refund are written, so the check can see the whole return.
        _assertPostable(db, QStringLiteral("supplier_return"), returnId);
        return returnId;
    });
}

// Restores the stock, removes the refund movement and marks the return voided by the manager.
QString DatabaseService::voidSupplierReturn(qint64 returnId, const QString &reason)
{
    const QString voidActor = QStringLiteral("Manager");
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw ArgumentError(QStringLiteral("A cancellation reason is required"));
    SQLite::Database &db = database();
    _createSupplierReturnTables(db);
    sql::transaction(db, [&] {
        const QVariantMap row
            = sql::selectOne(db, QStringLiteral("SELECT * FROM supplier_returns WHERE id = ? LIMIT 1"), {returnId});
        if (row.isEmpty())
            throw StateError(QStringLiteral("Supplier return was not found"));
        // A second void would receive the same goods into stock again.
        if (store::integer(row, "is_voided", 0) == 1)
            throw StateError(QStringLiteral("This supplier return is already voided"));
        const double rate = party_balance::effectiveRate(store::real(row, "exchange_rate", 1));
        double stockEffect = 0;
        for (const QVariantMap &line :
             sql::select(db, QStringLiteral("SELECT * FROM supplier_return_items WHERE supplier_return_id = ? "
                                            "AND product_id IS NOT NULL ORDER BY id"),
                         {returnId})) {
            const double factor = positiveFactor(store::real(line, "unit_factor", 1));
            const double base = store::real(line, "qty", 0) * factor;
            if (!(base > 0))
                continue;
            // Reverses the conversion made on creation: the stored cost times the rate, divided by
            // the factor, is again base money per base unit. unit_cost stands in where no original
            // cost is stored.
            const double lineCost = store::real(line, "original_unit_cost", store::real(line, "unit_cost", 0));
            DatabaseService::_receiveInventoryAtWeightedAverage(db, store::integer(line, "product_id"), base, lineCost * rate / factor);
            stockEffect += base;
        }
        const QString number = store::text(row, "return_no");
        // Both conditions are needed: the type keeps movements of another kind with the same
        // reference untouched.
        sql::exec(db, QStringLiteral("DELETE FROM wallet_transactions WHERE type = 'supplier_return_refund' AND reference = ?"),
                  {number});
        const QString now = core::nowIsoLocal();
        // The credit needs no reversal of its own. Once is_voided is 1, _purchaseOutstanding stops
        // subtracting it and the purchase owes that amount again.
        sql::exec(db,
                  QStringLiteral("UPDATE supplier_returns SET is_voided = 1, void_reason = ?, voided_at = ?, "
                                 "void_actor = ? WHERE id = ?"),
                  {trimmedReason, now, voidActor, returnId});
        // Reads from the row fetched before the update, so the audit entry holds the return as it
        // stood before it was voided.
        const auto value = [&](const char *column) { return core::JsonValue::fromVariant(row.value(QString::fromLatin1(column))); };
        // The effects are signed from the shop's side: a refund of 24 is logged as -24 because the
        // cash is taken back out, and the stock effect is the positive sum of base units received.
        _insertAdminAction(db, QStringLiteral("void"), voidActor, returnId, number,
                           QStringLiteral("supplier_return"),
                           core::JsonValue::object({{QStringLiteral("purchase_id"), value("purchase_id")},
                                                    {QStringLiteral("purchase_no"), value("purchase_no")},
                                                    {QStringLiteral("supplier_id"), value("supplier_id")},
                                                    {QStringLiteral("supplier_name"), value("supplier_name")},
                                                    {QStringLiteral("amount"), value("amount")},
                                                    {QStringLiteral("payable_credit_reversed"), value("payable_credit_amount")},
                                                    {QStringLiteral("cash_refund_reversed"), value("cash_refund_amount")},
                                                    {QStringLiteral("currency"), value("currency")},
                                                    {QStringLiteral("exchange_rate"), value("exchange_rate")},
                                                    {QStringLiteral("voided_at"), now}}),
                           trimmedReason, {}, corrections::negated(store::real(row, "cash_refund_amount", 0)), stockEffect);
    });
    // The ledger is synchronized only after the transaction above has ended, so it works from the
    // voided state.
    return corrections::afterCommit([&] { synchronizeAccountingLedger(); });
}

namespace purchasing_admin {

// Writes no return but applies the same checks as creation, so it throws on a quantity or stock
// that does not suffice. A form without a saved purchase or items gives an empty settlement
// instead of an error. The result holds only as long as debt, stock and earlier returns stay
// unchanged.
ReturnSettlement previewSupplierReturn(DatabaseService &store, const DatabaseService::SupplierReturnInput &input)
{
    const PurchaseRecord &purchase = input.purchase;
    if (!purchase.id || input.items.isEmpty())
        return {};
    SQLite::Database &db = store.database();
    store._createSupplierReturnTables(db);
    return valueSupplierReturn(db, input, *purchase.id, store.getReturnedPurchaseQuantities(*purchase.id)).settlement;
}

} // namespace purchasing_admin

// Voided returns are listed too; the id orders returns with the same date.
QList<QVariantMap> DatabaseService::getSupplierReturns()
{
    SQLite::Database &db = database();
    _createSupplierReturnTables(db);
    return sql::select(db, QStringLiteral("SELECT * FROM supplier_returns ORDER BY date DESC, id DESC"));
}

QList<QVariantMap> DatabaseService::getSupplierReturnItems(qint64 returnId)
{
    // The left join keeps a line whose product no longer exists; its product columns are then
    // null.
    return sql::select(database(),
                       QStringLiteral("SELECT i.*, p.sku, p.image_path, p.description FROM supplier_return_items i "
                                      "LEFT JOIN products p ON p.id = i.product_id WHERE i.supplier_return_id = ? "
                                      "ORDER BY i.id ASC"),
                       {returnId});
}
