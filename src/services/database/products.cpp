/*
 * Adds, edits, archives and corrects products. addProduct and updateProduct first pass the typed
 * record through enteredProduct, then write the row and, where the stock's value changes, an
 * adjustment in the same transaction. deleteProduct only clears is_active and wants the stock at
 * zero first. adminAdjustProductStock changes the stock alone, logs the action and has the
 * accounting ledger synchronized once its transaction is over.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/corrections_support.h"
#include "services/database/entered_records.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <cmath>

// The product catalogue's writes: every change of stock value from the editor leaves a numbered
// inventory adjustment, and the manager's stock correction leaves an entry in the action log.

using corrections::stockTolerance;

namespace {

// Filled by position in addProduct and updateProduct, so the order of the fields is part of its
// use: two swapped doubles would still compile and store wrong figures.
struct Adjustment {
    qint64 productId = 0;
    QString productName;
    double quantityBefore = 0;
    double quantityAfter = 0;
    double costBefore = 0;
    double costAfter = 0;
    QString reason;
};

// Expects the caller's transaction to be open, so that the number, the adjustment and the product
// row stand or fall together.
void insertAdjustment(SQLite::Database &db, const Adjustment &adjustment)
{
    const QString number
        = DatabaseService::_nextDocumentNumber(db, QStringLiteral("inventory_adjustment"), QStringLiteral("IAJ"));
    // The value change compares whole stock values: going from 10 at cost 2 to 8 at cost 3 gives
    // 24 - 20 = 4, a gain although the quantity fell.
    sql::exec(db,
              QStringLiteral("INSERT INTO inventory_adjustments(reference_no, product_id, product_name, quantity_before, "
                             "quantity_after, unit_cost_before, unit_cost_after, value_delta, reason, actor, date) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'product_editor', ?)"),
              {number, adjustment.productId, adjustment.productName, adjustment.quantityBefore,
               adjustment.quantityAfter, adjustment.costBefore, adjustment.costAfter,
               adjustment.quantityAfter * adjustment.costAfter - adjustment.quantityBefore * adjustment.costBefore,
               adjustment.reason, core::nowIsoLocal()});
    DatabaseService::_assertPostable(db, QStringLiteral("inventory_adjustment"), sql::lastInsertId(db));
}

} // namespace

qint64 DatabaseService::addProduct(const Product &typed)
{
    const Product product = store::enteredProduct(typed);
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        const qint64 id = corrections::insertRecord(db, QStringLiteral("products"), Product::columnOrder(),
                                                    product.toMap());
        // Opening stock counts as a change from 0 at cost 0, so 5 pieces at cost 4 give a value
        // change of 20. A product entered without stock leaves no adjustment.
        if (std::abs(product.stock) > stockTolerance) {
            insertAdjustment(db, {id, product.name, 0, product.stock, 0, product.costPrice,
                                  ZeltoStoredWords::word::openingInventory});
        }
        return id;
    });
}

void DatabaseService::updateProduct(const Product &typed)
{
    // A record without an id is ignored silently, while an id with no active product throws below.
    if (!typed.id)
        return;
    const Product product = store::enteredProduct(typed);
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // Has to be read before the update, which overwrites the stock and cost that the
        // adjustment compares with.
        const QVariantMap old = sql::selectOne(
            db, QStringLiteral("SELECT name, stock, cost_price FROM products WHERE id = ? AND is_active = 1"),
            {*product.id});
        if (old.isEmpty())
            throw StateError(QStringLiteral("Product was not found"));
        corrections::updateRecord(db, QStringLiteral("products"), Product::columnOrder(), product.toMap(), *product.id);
        const double oldStock = store::real(old, "stock", 0);
        const double oldCost = store::real(old, "cost_price", 0);
        const bool stockChanged = std::abs(product.stock - oldStock) > stockTolerance;
        // With no stock before or after, a new cost changes no value. Going from cost 2 to 3
        // leaves no adjustment at stock 0, but one worth 10 at stock 10.
        const bool bothEmpty = std::abs(oldStock) <= stockTolerance && std::abs(product.stock) <= stockTolerance;
        const bool costChanged = std::abs(product.costPrice - oldCost) > stockTolerance;
        if (stockChanged || (!bothEmpty && costChanged)) {
            insertAdjustment(db, {*product.id, product.name, oldStock, product.stock, oldCost, product.costPrice,
                                  QStringLiteral("Inventory count / valuation updated in product editor")});
        }
    });
}

void DatabaseService::deleteProduct(qint64 productId)
{
    SQLite::Database &db = database();
    const QVariantMap row
        = sql::selectOne(db, QStringLiteral("SELECT stock FROM products WHERE id = ? AND is_active = 1"), {productId});
    // An unknown or already archived product is no error, so archiving twice does nothing the
    // second time.
    if (row.isEmpty())
        return;
    // The absolute value makes negative stock block archiving as well.
    if (std::abs(store::real(row, "stock", 0)) > stockTolerance)
        throw StateError(
            QStringLiteral("Set the product stock to zero with an audited inventory adjustment before archiving it."));
    sql::exec(db, QStringLiteral("UPDATE products SET is_active = 0 WHERE id = ?"), {productId});
}

QString DatabaseService::adminAdjustProductStock(qint64 productId, const QString &reason, double quantityChange)
{
    if (std::abs(quantityChange) <= 0.000001)
        return {};
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // Archived products are found too, since is_active is not tested here.
        const QVariantMap product
            = sql::selectOne(db, QStringLiteral("SELECT id, name, sku, stock FROM products WHERE id = ?"), {productId});
        if (product.isEmpty())
            throw StateError(QStringLiteral("Product was not found."));
        const double before = store::real(product, "stock", 0);
        const double after = before + quantityChange;
        // Lets rounding residue through: 0.3 less 0.1 less 0.2 comes out slightly below 0 in
        // doubles and is then stored as 0.
        if (after < -stockTolerance)
            throw StateError(QStringLiteral("Stock cannot be negative."));
        const double written = store::notBelowZero(after);
        sql::exec(db, QStringLiteral("UPDATE products SET stock = ? WHERE id = ?"), {written, productId});
        // Logs the stock as written, next to the change as it was asked for.
        _insertAdminAction(db, QStringLiteral("stock_adjustment"), QStringLiteral("Manager"), productId,
                           store::text(product, "sku"), QStringLiteral("product"),
                           core::JsonValue::object({{QStringLiteral("product_name"), store::text(product, "name")},
                                                    {QStringLiteral("before_stock"), before},
                                                    {QStringLiteral("after_stock"), written}}),
                           reason, {}, 0, quantityChange);
    });
    // Runs after the transaction has ended, so a failure in the ledger cannot undo the stock
    // change.
    return corrections::afterCommit([&] { synchronizeAccountingLedger(); });
}
