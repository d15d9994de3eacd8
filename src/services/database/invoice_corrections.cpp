/*
 * Reverses, reapplies, deletes and rewrites sales invoices, keeping product stock, inventory lots,
 * serial numbers and wallets in step with the invoice row. Each correction runs in one transaction
 * and reads the stored invoice first, so the decision rests on the database and not on what the
 * caller holds. Voiding puts goods and money back and sets a flag, restoring takes them out again,
 * and deletion demands that flag because it moves no stock or money itself. Editing gives back all
 * the old lines before it judges and writes the new ones. Void, restore and delete also leave an
 * admin action, with a JSON record of what was changed or removed.
 */
#include "services/database/database_service.h"

#include "models/invoice_rules.h"
#include "models/party_balances.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/corrections_support.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <cmath>

// The manager's corrections of a sales invoice: void, restore, permanent deletion and line
// editing. Voids and restores compute every wallet correction from all earlier ones, so they may
// alternate any number of times and always net to the sale's own cash flow (or to zero).

using corrections::positiveFactor;
using corrections::stockTolerance;
using core::JsonValue;

namespace {

// For invoices with this source_type, void and restore work with an empty stock list, so they move
// no product stock; serials and wallets are still handled.
const QString serviceTicketSource = QStringLiteral("service_ticket");
// Restoring takes no reason from its caller, so this fixed text goes into both the wallet note and
// the admin action.
const QString restoreReason = QStringLiteral("گەڕاندنەوەی وەسڵ بۆ دۆخی چالاک");

// Void and restore build their wallet references from this same pattern, and the wallet flow is
// read back by it, so the two must change together. The closing dash keeps invoices apart:
// "ADMIN-INV-1-" does not match a reference of invoice 12.
QString adminReferencePrefix(qint64 invoiceId)
{
    return QStringLiteral("ADMIN-INV-%1-").arg(invoiceId);
}

// Throws for a missing row because the field readers fall back to defaults: an empty map would
// pass for an invoice with is_voided 0, and a void would carry on with it.
QVariantMap readInvoice(SQLite::Database &db, qint64 invoiceId)
{
    const QVariantMap invoice
        = sql::selectOne(db, QStringLiteral("SELECT * FROM invoices WHERE id = ? LIMIT 1"), {invoiceId});
    if (invoice.isEmpty())
        throw StateError(QStringLiteral("Invoice not found"));
    return invoice;
}

// What an invoice correction needs of the header.
struct InvoiceFacts {
    QString invoiceNo;
    QString currency;
    double exchangeRate = 1;
    bool serviceTicket = false;
};

InvoiceFacts invoiceFacts(const QVariantMap &invoice)
{
    InvoiceFacts facts;
    facts.invoiceNo = store::text(invoice, "invoice_no");
    facts.currency = store::text(invoice, "currency", QStringLiteral("IQD"));
    // An empty currency text counts as IQD too, so the wallet postings are not made without a
    // currency.
    if (facts.currency.isEmpty())
        facts.currency = QStringLiteral("IQD");
    facts.exchangeRate = party_balance::effectiveRate(store::real(invoice, "exchange_rate", 1));
    facts.serviceTicket = store::text(invoice, "source_type") == serviceTicketSource;
    return facts;
}

// The warranty end of a sale: the same day, that many months later, at local midnight.
QString warrantyEndText(const QDateTime &soldAt, qint64 months)
{
    return core::isoLocal(QDateTime(core::addMonthsCarry(soldAt.date(), int(months)), QTime(0, 0)));
}

// Keys are product ids as text. The sign tells the direction of the movement: void passes 1 and
// restore passes -1, so 3 units of product 7 are recorded as "7": 3 or "7": -3. Products with a
// net quantity of zero are listed as well.
JsonValue quantityMap(const QList<std::pair<qint64, double>> &quantities, double sign)
{
    JsonValue map = JsonValue::object();
    for (const auto &[productId, quantity] : quantities)
        map.insert(QString::number(productId), JsonValue(sign * quantity));
    return map;
}

} // namespace

// ---- Private steps ----

QList<std::pair<qint64, double>> DatabaseService::_invoiceNetStockByProduct(SQLite::Database &db, qint64 invoiceId)
{
    // Quantities are summed in base units, so 2 boxes with a unit_factor of 12 count as 24. A
    // factor that is NULL, zero or negative counts as 1. Several lines of one product become one
    // entry, in the order of the first line, and lines without a product are left out.
    QList<std::pair<qint64, double>> sold;
    sql::forEach(db, QStringLiteral(R"SQL(
SELECT product_id, SUM(qty * (CASE WHEN unit_factor > 0 THEN unit_factor ELSE 1 END))
FROM invoice_items WHERE invoice_id = ? AND product_id IS NOT NULL
GROUP BY product_id ORDER BY MIN(id)
)SQL"),
                 {invoiceId}, [&](const SQLite::Statement &row) {
                     sold.append({row.getColumn(0).getInt64(), row.getColumn(1).getDouble()});
                 });
    // Just the credit notes with restore_stock = 1 lower the sold quantity, since their goods are
    // already back in stock and would otherwise be received a second time by a void.
    QMap<qint64, double> returned;
    sql::forEach(db, QStringLiteral(R"SQL(
SELECT ci.product_id, SUM(ci.qty * (CASE WHEN ci.unit_factor > 0 THEN ci.unit_factor ELSE 1 END))
FROM credit_note_items ci JOIN credit_notes c ON c.id = ci.credit_note_id
WHERE c.invoice_id = ? AND c.restore_stock = 1 AND ci.product_id IS NOT NULL
GROUP BY ci.product_id
)SQL"),
                 {invoiceId}, [&](const SQLite::Statement &row) {
                     returned.insert(row.getColumn(0).getInt64(), row.getColumn(1).getDouble());
                 });
    // A product without returns reads 0 from the map. With 24 sold and 10 returned, 14 remain; a
    // fully returned product stays in the list with 0, which is why the callers test each quantity
    // against stockTolerance.
    for (auto &[productId, quantity] : sold)
        quantity = store::notBelowZero(quantity - returned.value(productId));
    return sold;
}

// Splits the money of the invoice per wallet into what the sale and its collections brought
// (original) and what earlier voids and restores posted (admin). Void cancels the sum of both,
// restore cancels the admin part alone, so a row sorted into the wrong part would make the next
// correction wrong.
QList<DatabaseService::WalletFlow> DatabaseService::_invoiceWalletFlowByWallet(SQLite::Database &db,
                                                                              qint64 invoiceId,
                                                                              const QString &invoiceNo)
{
    const QString prefix = adminReferencePrefix(invoiceId);
    QList<WalletFlow> flows;
    // Three kinds of rows belong to the invoice: a sale whose reference is its number, a
    // collection whose reference is the number or ends in a bullet and the number, and any row
    // whose reference starts with the admin prefix. The collection pattern has no wildcard at its
    // end, so a reference ending in INV-50 is not taken for INV-5.
    sql::forEach(db, QStringLiteral(R"SQL(
SELECT wallet_id, amount, reference FROM wallet_transactions
WHERE (type = 'sale' AND reference = ?1)
   OR (type = 'collection' AND (reference = ?1 OR reference LIKE ?2 ESCAPE '\'))
   OR reference LIKE ?3 ESCAPE '\'
ORDER BY id ASC
)SQL"),
                 {invoiceNo, QStringLiteral("% \u2022 ") + sql::likePattern(invoiceNo),
                  sql::likePattern(prefix) + QLatin1Char('%')},
                 [&](const SQLite::Statement &row) {
                     // Without a wallet id there is no wallet to post a correction to, so the row
                     // is passed over.
                     if (row.getColumn(0).isNull())
                         return;
                     const qint64 walletId = row.getColumn(0).getInt64();
                     const double amount = row.getColumn(1).isNull() ? 0.0 : row.getColumn(1).getDouble();
                     // The reference decides, not the type column: whatever carries the admin
                     // prefix is a correction.
                     const bool admin = QString::fromUtf8(row.getColumn(2).getText()).startsWith(prefix);
                     auto flow = std::find_if(flows.begin(), flows.end(),
                                              [&](const WalletFlow &f) { return f.walletId == walletId; });
                     if (flow == flows.end()) {
                         flows.append({walletId, 0.0, 0.0});
                         // Appending may move the list's storage and leave the old iterator
                         // dangling, so it is taken anew from the end.
                         flow = flows.end() - 1;
                     }
                     (admin ? flow->admin : flow->original) += amount;
                 });
    return flows;
}

// Collects the invoice with its lines, payments and credit notes as full rows, in a fixed order.
// The time of the call matters: void takes it after setting the flag, so the invoice row shows the
// void reason, while delete must take it before the first row is removed.
JsonValue DatabaseService::_invoiceAdminSnapshot(SQLite::Database &db, qint64 invoiceId)
{
    using corrections::rowJson;
    using corrections::rowsJson;
    JsonValue snapshot = JsonValue::object();
    snapshot.insert(QStringLiteral("invoice"),
                    rowJson(db, QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {invoiceId}));
    snapshot.insert(QStringLiteral("items"),
                    rowsJson(db, QStringLiteral("SELECT * FROM invoice_items WHERE invoice_id = ? ORDER BY id"),
                             {invoiceId}));
    snapshot.insert(QStringLiteral("payments"),
                    rowsJson(db, QStringLiteral("SELECT * FROM payments WHERE invoice_id = ? ORDER BY id"),
                             {invoiceId}));
    snapshot.insert(QStringLiteral("credit_notes"),
                    rowsJson(db, QStringLiteral("SELECT * FROM credit_notes WHERE invoice_id = ? ORDER BY id"),
                             {invoiceId}));
    snapshot.insert(QStringLiteral("credit_note_items"),
                    rowsJson(db,
                             QStringLiteral("SELECT ci.* FROM credit_note_items ci JOIN credit_notes c "
                                            "ON c.id = ci.credit_note_id WHERE c.invoice_id = ? "
                                            "ORDER BY c.id, ci.id"),
                             {invoiceId}));
    return snapshot;
}

// Clears the link from the serial to the invoice and with it the sale and warranty dates.
// Afterwards the invoice's serials can be found just in the serial_numbers of its lines, which is
// where restore reads them.
void DatabaseService::_releaseInvoiceSerials(SQLite::Database &db, qint64 invoiceId)
{
    sql::exec(db,
              QStringLiteral("UPDATE product_serials SET status = 'available', invoice_id = NULL, sold_at = NULL, "
                             "warranty_ends_at = NULL WHERE invoice_id = ?"),
              {invoiceId});
}

// Returns the quantities this invoice took from lots, the newest movement first. With a maximum
// per product no more than that goes back, and a product missing from the map gets nothing;
// without a map everything goes back. Void passes the net sold quantities, so that returned goods
// are not added to the lots twice, and line editing passes none.
void DatabaseService::_reverseInvoiceLotConsumption(SQLite::Database &db, qint64 invoiceId,
                                                    const std::optional<QMap<qint64, double>> &maximumByProduct)
{
    const QList<QVariantMap> movements = sql::select(db, QStringLiteral(R"SQL(
SELECT m.id, m.lot_id, m.quantity, l.product_id FROM inventory_lot_movements m
JOIN inventory_lots l ON l.id = m.lot_id
WHERE m.source_type = 'invoice' AND m.source_id = ? AND m.quantity < 0
ORDER BY m.id DESC
)SQL"),
                                                     {invoiceId});
    QMap<qint64, double> putBack;
    for (const QVariantMap &movement : movements) {
        const qint64 productId = store::integer(movement, "product_id");
        double quantity = -store::real(movement, "quantity", 0);
        // What was already put back for the product counts against its maximum. With a maximum of
        // 10 and movements of -8 (newest) and -5, the first gives back 8, the limit falls to 2,
        // and the second gives back 2.
        if (maximumByProduct) {
            const double limit = store::notBelowZero(maximumByProduct->value(productId, 0.0) - putBack.value(productId));
            quantity = std::min(limit, quantity);
        }
        if (quantity <= stockTolerance)
            continue;
        // The lot becomes active again whatever its status was, since it now holds goods once
        // more.
        sql::exec(db,
                  QStringLiteral("UPDATE inventory_lots SET quantity_available = quantity_available + ?, "
                                 "status = 'active' WHERE id = ?"),
                  {quantity, store::integer(movement, "lot_id")});
        putBack[productId] += quantity;
    }
    // All consumption rows of the invoice go, including those held back by the maximum. If they
    // stayed, a later reversal would put the same quantities back again.
    sql::exec(db,
              QStringLiteral("DELETE FROM inventory_lot_movements WHERE source_type = 'invoice' AND source_id = ? "
                             "AND quantity < 0"),
              {invoiceId});
}

// Takes goods out at the cost they were sold at and spreads the value left over the units left,
// the opposite of receiving them. With 10 in stock at 6, removing 4 at 5 leaves 60 - 20 = 40 for 6
// units, so cost_price becomes about 6.67. Returns the unit cost really used, which can differ
// from the one given.
double DatabaseService::_removeInventoryAtHistoricalCost(SQLite::Database &db, qint64 productId, double baseQuantity,
                                                         double unitCost)
{
    // Written as a negated comparison so that a NaN quantity is refused too: every comparison with
    // NaN is false. A NaN cost passes the test below zero and is caught by isfinite.
    if (!(baseQuantity > 0) || unitCost < 0 || !std::isfinite(unitCost))
        throw ArgumentError(QStringLiteral("Inventory reversal quantity and cost must be valid"));
    const QVariantMap product = sql::selectOne(
        db, QStringLiteral("SELECT name, stock, cost_price FROM products WHERE id = ?"), {productId});
    if (product.isEmpty())
        throw StateError(QStringLiteral("Product was not found"));
    const double stock = store::real(product, "stock", 0);
    const double currentCost = store::real(product, "cost_price", 0);
    if (stock + stockTolerance < baseQuantity)
        throw StateError(QStringLiteral("Current stock is insufficient to reverse ")
                         + store::text(product, "name", QStringLiteral("product")));
    double usedCost = unitCost;
    double remainingValue = stock * currentCost - baseQuantity * usedCost;
    // The given cost can exceed the value the stock still has. With 10 in stock at 2, removing 4
    // at 8 would leave 20 - 32 = -12, so the current cost is used instead, leaving 12 for 6 units,
    // still 2 each. A shortfall of up to 0.05 is taken as rounding and cut to zero below.
    if (remainingValue < -0.05) {
        usedCost = store::notBelowZero(currentCost);
        remainingValue = stock * currentCost - baseQuantity * usedCost;
    }
    double newStock = stock - baseQuantity;
    // The stock test above accepts a shortfall within the tolerance, so the difference may be
    // slightly negative or a tiny rest; both become exactly zero.
    if (newStock < stockTolerance)
        newStock = 0;
    // An emptied product gets cost 0, which also avoids dividing by zero.
    const double newCost = newStock > stockTolerance ? store::notBelowZero(remainingValue) / newStock : 0.0;
    sql::exec(db, QStringLiteral("UPDATE products SET stock = ?, cost_price = ? WHERE id = ?"),
              {newStock, newCost, productId});
    return usedCost;
}

// ---- Void, restore, delete ----

void DatabaseService::adminVoidInvoice(qint64 invoiceId, const QString &reason, const QString &note,
                                       const QString &actor, const ManagerCheck &check)
{
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw ArgumentError(QStringLiteral("هۆکاری ڕەشکردنەوە پێویستە."));
    // Asked before the transaction begins, so the database is not held in one while the approval
    // is decided.
    _requireManagerApproval(check);
    const QString who = actor.trimmed().isEmpty() ? QStringLiteral("Manager") : actor.trimmed();
    const QString trimmedNote = note.trimmed();

    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const QVariantMap invoice = readInvoice(db, invoiceId);
        // A second void would receive the goods into stock again. The wallets alone would not show
        // it, as their original and admin parts already cancel out.
        if (store::integer(invoice, "is_voided", 0) == 1)
            throw StateError(QStringLiteral("Invoice is already voided"));
        const InvoiceFacts facts = invoiceFacts(invoice);
        const QString now = core::nowIsoLocal();

        const QList<std::pair<qint64, double>> netStock
            = facts.serviceTicket ? QList<std::pair<qint64, double>>() : _invoiceNetStockByProduct(db, invoiceId);
        const QMap<qint64, double> costs = facts.serviceTicket ? QMap<qint64, double>() : _invoiceCostByProduct(db, invoiceId);
        double stockEffect = 0;
        QMap<qint64, double> maximum;
        for (const auto &[productId, quantity] : netStock) {
            // Entered before the tolerance test, so a fully returned product has its maximum of 0
            // written down for the lot reversal.
            maximum.insert(productId, quantity);
            if (quantity <= stockTolerance)
                continue;
            // A product missing from the invoice's cost map comes back at its current inventory
            // cost, which leaves the average as it is.
            const double cost = costs.contains(productId) ? costs.value(productId)
                                                          : _currentInventoryUnitCost(db, productId);
            _receiveInventoryAtWeightedAverage(db, productId, quantity, cost);
            stockEffect += quantity;
        }
        // For a service ticket the map is present but empty, so no lot receives anything, yet the
        // invoice's consumption rows are still deleted.
        _reverseInvoiceLotConsumption(db, invoiceId, maximum);
        _releaseInvoiceSerials(db, invoiceId);

        // One arg call fills the three places in a single pass, so a "%2" typed into the reason
        // stays plain text and is not replaced.
        QString movementNote = QStringLiteral("AUTO VOID \u2022 %1 \u2022 بەڕێوەبەر: %2 \u2022 هۆکار: %3")
                                   .arg(facts.invoiceNo, who, trimmedReason);
        if (!trimmedNote.isEmpty())
            movementNote += QStringLiteral(" \u2022 تێبینی: ") + trimmedNote;
        JsonValue walletDeltas = JsonValue::object();
        double cashEffect = 0;
        // One timestamp serves all wallets of this void; the wallet id at the end of the reference
        // tells them apart, and a later void of the same invoice gets another timestamp.
        const qint64 micros = core::Clock::epochMicros();
        for (const WalletFlow &flow : _invoiceWalletFlowByWallet(db, invoiceId, facts.invoiceNo)) {
            // Cancels everything that reached the wallet so far. A sale of 100 gives -100; after
            // one void and one restore the admin part is -100 + 100 = 0, so the next void again
            // posts -100.
            const double amount = -(flow.original + flow.admin);
            if (std::abs(amount) <= stockTolerance)
                continue;
            _postWalletTransaction(db, amount, facts.currency, now, facts.exchangeRate,
                                   QStringLiteral("ADMIN-INV-%1-VOID-%2-W%3").arg(invoiceId).arg(micros).arg(flow.walletId),
                                   ZeltoStoredWords::word::invoiceVoided + QLatin1Char(' ') + facts.invoiceNo,
                                   QStringLiteral("admin_invoice_void"), flow.walletId, movementNote);
            walletDeltas.insert(QString::number(flow.walletId), JsonValue(amount));
            cashEffect += amount;
        }

        const QString voidReason = trimmedNote.isEmpty()
            ? QStringLiteral("%1 \u2022 ADMIN: %2").arg(trimmedReason, who)
            : QStringLiteral("%1 \u2022 %2 \u2022 ADMIN: %3").arg(trimmedReason, trimmedNote, who);
        sql::exec(db, QStringLiteral("UPDATE invoices SET is_voided = 1, void_reason = ?, voided_at = ? WHERE id = ?"),
                  {voidReason, now, invoiceId});

        JsonValue metadata = JsonValue::object();
        metadata.insert(QStringLiteral("wallet_deltas"), walletDeltas);
        metadata.insert(QStringLiteral("net_stock_returned_by_product"), quantityMap(netStock, 1));
        // Taken after the update above, so the stored invoice row carries the void reason and
        // time.
        metadata.insert(QStringLiteral("snapshot"), _invoiceAdminSnapshot(db, invoiceId));
        _insertAdminAction(db, QStringLiteral("void"), who, invoiceId, facts.invoiceNo, QStringLiteral("invoice"),
                           metadata, trimmedReason, trimmedNote, cashEffect, stockEffect);
    });
}

void DatabaseService::adminRestoreVoidedInvoice(qint64 invoiceId, const QString &actor, const ManagerCheck &check)
{
    _requireManagerApproval(check);
    const QString who = actor.trimmed().isEmpty() ? QStringLiteral("Manager") : actor.trimmed();
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const QVariantMap invoice = readInvoice(db, invoiceId);
        if (store::integer(invoice, "is_voided", 0) != 1)
            throw StateError(QStringLiteral("Invoice is not voided"));
        const InvoiceFacts facts = invoiceFacts(invoice);
        // The goods count as sold on the invoice's own date, so the warranty does not start over
        // at the restore. An unreadable date falls back to the current time.
        QDateTime invoiceDate = QDateTime::fromString(store::text(invoice, "date"), Qt::ISODateWithMs);
        if (!invoiceDate.isValid())
            invoiceDate = core::Clock::now();
        const QString soldAt = core::isoLocal(invoiceDate);

        const QList<std::pair<qint64, double>> netStock
            = facts.serviceTicket ? QList<std::pair<qint64, double>>() : _invoiceNetStockByProduct(db, invoiceId);
        const QMap<qint64, double> costs = facts.serviceTicket ? QMap<qint64, double>() : _invoiceCostByProduct(db, invoiceId);
        // Checks the stock of every product before the first serial is claimed or unit removed.
        // The quantities are net of returns, so goods that came back by a restocking credit note
        // are not needed again.
        for (const auto &[productId, quantity] : netStock) {
            if (quantity <= stockTolerance)
                continue;
            const QVariantMap product
                = sql::selectOne(db, QStringLiteral("SELECT name, stock FROM products WHERE id = ?"), {productId});
            if (product.isEmpty())
                throw StateError(QStringLiteral("A product on this invoice no longer exists"));
            if (store::real(product, "stock", 0) + stockTolerance < quantity)
                throw StateError(QStringLiteral("کۆگای «%1» بڕی پێویستی تێدا نییە بۆ گەڕاندنەوەی وەسڵ.")
                                     .arg(store::text(product, "name")));
        }

        for (const QVariantMap &line :
             sql::select(db,
                         QStringLiteral("SELECT i.product_id, i.serial_numbers, p.warranty_months FROM invoice_items i "
                                        "LEFT JOIN products p ON p.id = i.product_id "
                                        "WHERE i.invoice_id = ? AND i.product_id IS NOT NULL ORDER BY i.id"),
                         {invoiceId})) {
            // The void cleared the links in product_serials, so the serials to claim come from the
            // texts kept on the invoice lines.
            const QStringList serials = _uniqueSerials(_readSerialNumbers(line.value(QStringLiteral("serial_numbers"))));
            if (serials.isEmpty())
                continue;
            const QString warrantyEnd = warrantyEndText(invoiceDate, store::integer(line, "warranty_months", 12));
            for (const QString &serial : serials)
                _claimSerialForInvoice(db, invoiceId, store::integer(line, "product_id"), serial, soldAt, warrantyEnd);
        }

        double stockEffect = 0;
        for (const auto &[productId, quantity] : netStock) {
            if (quantity <= stockTolerance)
                continue;
            // The same choice of cost as in the void, so the value that went into stock is the
            // value asked back out.
            const double cost = costs.contains(productId) ? costs.value(productId)
                                                          : _currentInventoryUnitCost(db, productId);
            _removeInventoryAtHistoricalCost(db, productId, quantity, cost);
            stockEffect -= quantity;
            // The void deleted the lot movements of this invoice, so the lots are drawn on anew
            // and need not be the ones of the original sale.
            _consumeLotsForInvoice(db, invoiceId, facts.invoiceNo, productId, quantity);
        }

        const QString now = core::nowIsoLocal();
        const qint64 micros = core::Clock::epochMicros();
        JsonValue walletDeltas = JsonValue::object();
        double cashEffect = 0;
        for (const WalletFlow &flow : _invoiceWalletFlowByWallet(db, invoiceId, facts.invoiceNo)) {
            // Undoes the corrections and leaves the sale's own flow alone. After a void of a sale
            // of 100 the admin part is -100, so 100 is posted and the wallet nets to 100 again;
            // where no correction is open, nothing is posted.
            const double amount = -flow.admin;
            if (std::abs(amount) <= stockTolerance)
                continue;
            _postWalletTransaction(
                db, amount, facts.currency, now, facts.exchangeRate,
                QStringLiteral("ADMIN-INV-%1-RESTORE-%2-W%3").arg(invoiceId).arg(micros).arg(flow.walletId),
                ZeltoStoredWords::word::invoiceRestored + QLatin1Char(' ') + facts.invoiceNo, QStringLiteral("admin_invoice_restore"),
                flow.walletId, QStringLiteral("AUTO RESTORE \u2022 %1 \u2022 %2").arg(facts.invoiceNo, restoreReason));
            walletDeltas.insert(QString::number(flow.walletId), JsonValue(amount));
            cashEffect += amount;
        }

        sql::exec(db, QStringLiteral("UPDATE invoices SET is_voided = 0, void_reason = '', voided_at = NULL WHERE id = ?"),
                  {invoiceId});
        // Comes after the flag is cleared, so that the invoice is judged in its active state.
        _assertPostable(db, QStringLiteral("invoice"), invoiceId);
        JsonValue metadata = JsonValue::object();
        metadata.insert(QStringLiteral("wallet_deltas"), walletDeltas);
        metadata.insert(QStringLiteral("net_stock_reapplied_by_product"), quantityMap(netStock, -1));
        _insertAdminAction(db, QStringLiteral("restore"), who, invoiceId, facts.invoiceNo, QStringLiteral("invoice"),
                           metadata, restoreReason, {}, cashEffect, stockEffect);
    });
}

// Requires a voided invoice because this method gives back no stock, lot quantity or money: the
// void has done that. Deleting an active invoice here would leave its effects behind with no row
// to undo them from. The wallet transactions of the sale and its corrections are not touched.
void DatabaseService::adminDeleteVoidedInvoice(qint64 invoiceId, const QString &reason, const QString &actor,
                                               const ManagerCheck &check)
{
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw ArgumentError(QStringLiteral("هۆکاری سڕینەوە پێویستە."));
    _requireManagerApproval(check);
    const QString who = actor.trimmed().isEmpty() ? QStringLiteral("Manager") : actor.trimmed();
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const QVariantMap invoice = readInvoice(db, invoiceId);
        if (store::integer(invoice, "is_voided", 0) != 1)
            throw StateError(QStringLiteral("سەرەتا وەسڵەکە ڕەش بکەوە، پاشان سڕینەوەی هەمیشەیی بکە."));
        JsonValue metadata = JsonValue::object();
        metadata.insert(QStringLiteral("snapshot_before_delete"), _invoiceAdminSnapshot(db, invoiceId));
        // Recorded before the first delete, as the snapshot is read from the very rows that are
        // about to go.
        _insertAdminAction(db, QStringLiteral("delete"), who, invoiceId, store::text(invoice, "invoice_no"),
                           QStringLiteral("invoice"), metadata, trimmedReason);

        // The items of the credit notes go first: they are found through credit_notes, so once
        // those rows were gone this subquery would match nothing.
        sql::exec(db,
                  QStringLiteral("DELETE FROM credit_note_items WHERE credit_note_id IN "
                                 "(SELECT id FROM credit_notes WHERE invoice_id = ?)"),
                  {invoiceId});
        sql::exec(db, QStringLiteral("DELETE FROM credit_notes WHERE invoice_id = ?"), {invoiceId});
        sql::exec(db, QStringLiteral("DELETE FROM payments WHERE invoice_id = ?"), {invoiceId});
        sql::exec(db, QStringLiteral("DELETE FROM invoice_items WHERE invoice_id = ?"), {invoiceId});
        // Contracts outlive the invoice: they lose the link and are archived.
        sql::exec(db, QStringLiteral("UPDATE contracts SET invoice_id = NULL, status = 'Archived' WHERE invoice_id = ?"),
                  {invoiceId});
        _releaseInvoiceSerials(db, invoiceId);
        sql::exec(db, QStringLiteral("DELETE FROM invoices WHERE id = ?"), {invoiceId});
    });
}

// ---- Line editing ----

void DatabaseService::updateInvoiceItems(std::optional<qint64> customerId, const QString &customerName,
                                         const InvoiceRecord &invoice, const QDateTime &invoiceDate,
                                         const QList<SaleItem> &items, double discount, double taxRate,
                                         const ManagerCheck &check)
{
    // The passed invoice supplies the id, the number for lot movements and a fallback currency.
    // The amount paid, the voided flag and the currency come from the stored row, so an outdated
    // record in the caller cannot override them.
    if (!invoice.id)
        throw StateError(QStringLiteral("Invoice has no id"));
    if (items.isEmpty())
        throw ArgumentError(QStringLiteral("At least one product is required"));
    _requireManagerApproval(check);
    const qint64 invoiceId = *invoice.id;

    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const QVariantMap stored = readInvoice(db, invoiceId);
        if (store::integer(stored, "is_voided", 0) == 1)
            throw StateError(QStringLiteral("A voided invoice cannot be edited"));
        // The steps below receive the full quantity of each old line, not the quantity net of
        // returns, so goods already taken back by a credit note would be counted twice.
        if (sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM credit_notes WHERE invoice_id = ?"), {invoiceId})
                .toLongLong()
            > 0)
            throw StateError(QStringLiteral("Invoices with credit notes / returns are locked until the return is reversed."));

        const QList<QVariantMap> oldLines = sql::select(
            db, QStringLiteral("SELECT * FROM invoice_items WHERE invoice_id = ? ORDER BY id"), {invoiceId});
        _reverseInvoiceLotConsumption(db, invoiceId);
        for (const QVariantMap &line : oldLines) {
            if (line.value(QStringLiteral("product_id")).isNull())
                continue;
            const qint64 productId = store::integer(line, "product_id");
            const double quantity = store::real(line, "qty", 0) * store::real(line, "unit_factor", 1);
            // A locked snapshot holds the cost at which the line was sold and is used as it
            // stands, even when it is 0. Other lines come back at the current cost.
            const double cost = store::integer(line, "cost_snapshot_locked", 0) == 1
                ? store::real(line, "cost_snapshot", 0)
                : _currentInventoryUnitCost(db, productId);
            _receiveInventoryAtWeightedAverage(db, productId, quantity, cost);
        }
        // Has to come before the new lines claim their serials, so that a serial kept on the
        // edited invoice is free to be claimed again.
        _releaseInvoiceSerials(db, invoiceId);

        // Holds one entry for each item, in the same order, as the writing loop below looks them
        // up by index. This loop validates every line before any is written, and it sees stock
        // that already includes the old goods: with 2 on the shelf and 5 on the old line, a new
        // line of 7 passes.
        QList<QStringList> lineSerials;
        for (const SaleItem &item : items) {
            if (!invoice_rules::isRewritableLine(item))
                throw ArgumentError(QStringLiteral("Invalid invoice item"));
            const QStringList serials = _uniqueSerials(item.serialNumbers);
            lineSerials.append(serials);
            if (item.product.warrantyEnabled) {
                if (std::abs(item.unitFactor - 1) > 0.000001)
                    throw StateError(QStringLiteral("Serialized/warranty items must be sold in the base unit."));
                // A fraction differs from its rounded value and is refused: 2.5 rounds to 3. The
                // test below 1 catches zero.
                const double whole = std::round(item.qty);
                if (whole < 1 || whole != item.qty)
                    throw StateError(QStringLiteral("Warranty items must be sold in whole units."));
                // Serials may be left out altogether, but once some are given they must match the
                // quantity after duplicates are dropped: 3 units with A, B and B have two unique
                // serials and are refused.
                if (!serials.isEmpty() && serials.size() != qint64(whole))
                    throw StateError(QStringLiteral("Product ") + item.product.name + QStringLiteral(" requires exactly ")
                                     + QString::number(qint64(whole)) + QStringLiteral(" unique serial number(s)."));
            }
            const QVariantMap product
                = sql::selectOne(db, QStringLiteral("SELECT stock FROM products WHERE id = ?"), {*item.product.id});
            if (product.isEmpty())
                throw StateError(QStringLiteral("Product no longer exists"));
            if (store::real(product, "stock", 0) + stockTolerance < item.qty * positiveFactor(item.unitFactor))
                throw StateError(QStringLiteral("Insufficient stock for ") + item.product.name);
        }

        double subtotal = 0;
        for (const SaleItem &item : items)
            subtotal += item.qty * item.unitPrice;
        // The discount is kept between 0 and the subtotal and is taken off before tax. A subtotal
        // of 200 with a discount of 20 and a rate of 10 gives 180 taxable, 18 tax and a total of
        // 198.
        const double clampedDiscount = store::clampValue(discount, 0, subtotal);
        const double taxable = subtotal - clampedDiscount;
        const double tax = store::notBelowZero(taxable) * store::clampValue(taxRate, 0, 100) / 100;
        const double total = taxable + tax;
        const double paid = store::real(stored, "paid", 0);
        // Editing does not change the payments, so a total below them would leave the invoice
        // overpaid: with 150 paid, a new total of 140 is refused.
        if (paid > total + stockTolerance)
            throw StateError(QStringLiteral("New total cannot be less than the amount already paid"));

        const QVariant storedCustomer = stored.value(QStringLiteral("customer_id"));
        // No customer id means keeping the stored one, so an edit can change the customer but not
        // remove it.
        const std::optional<qint64> customer = customerId
            ? customerId
            : (storedCustomer.isNull() ? std::nullopt : std::optional<qint64>(storedCustomer.toLongLong()));
        const double due = store::notBelowZero(total - paid);
        if (due > corrections::moneyTolerance && !customer)
            throw StateError(QStringLiteral("Credit sales require a saved customer."));
        QString currency = store::text(stored, "currency");
        if (currency.isEmpty())
            currency = invoice.currency;
        // The result is the number of days until payment is due. Without a customer it is 0, and
        // the due date equals the invoice date.
        const int terms = customer ? _assertCustomerCreditAvailable(db, currency, *customer, due, invoiceId) : 0;

        sql::exec(db, QStringLiteral("DELETE FROM invoice_items WHERE invoice_id = ?"), {invoiceId});
        const QString soldAt = core::isoLocal(invoiceDate);
        for (qsizetype index = 0; index < items.size(); ++index) {
            const SaleItem &item = items.at(index);
            const Product &product = item.product;
            const qint64 productId = *product.id;
            const QStringList &serials = lineSerials.at(index);
            // Reads the unit cost at the moment of writing and stores it as locked, so that a
            // later edit gives the goods back at this cost and not at a newer average. Name, SKU
            // and image path are copied onto the line as they are now.
            sql::exec(db,
                      QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, product_sku, "
                                     "product_image_path, qty, unit_price, total, cost_snapshot, cost_snapshot_locked, "
                                     "serial_numbers, unit_label, unit_factor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
                      {invoiceId, productId, product.name, product.sku, product.imagePath, item.qty, item.unitPrice,
                       item.qty * item.unitPrice, _currentInventoryUnitCost(db, productId),
                       corrections::serialsJson(serials),
                       item.unitLabel.trimmed().isEmpty() ? product.unitLabel : item.unitLabel, item.unitFactor});
            if (product.warrantyEnabled && !serials.isEmpty()) {
                const QString warrantyEnd = warrantyEndText(invoiceDate, product.warrantyMonths);
                for (const QString &serial : serials)
                    _claimSerialForInvoice(db, invoiceId, productId, serial, soldAt, warrantyEnd);
            }
            const double baseQuantity = item.qty * positiveFactor(item.unitFactor);
            // Lowers the stock and leaves cost_price alone: goods that leave at the average cost
            // do not change the average of the rest.
            sql::exec(db, QStringLiteral("UPDATE products SET stock = stock - ? WHERE id = ?"), {baseQuantity, productId});
            _consumeLotsForInvoice(db, invoiceId, invoice.invoiceNo, productId, baseQuantity);
        }

        QString name = customerName.trimmed();
        if (name.isEmpty())
            name = store::text(stored, "customer_name");
        // The stored name may consist of blanks, so it is trimmed for this test before the cash
        // customer's name takes its place.
        if (name.trimmed().isEmpty())
            name = ZeltoStoredWords::word::cashCustomer;
        sql::exec(db,
                  QStringLiteral("UPDATE invoices SET customer_id = ?, customer_name = ?, date = ?, due_date = ?, "
                                 "subtotal = ?, discount = ?, tax = ?, total = ? WHERE id = ?"),
                  {store::nullableId(customer), name, soldAt, core::isoLocal(invoiceDate.addSecs(qint64(terms) * 86400)),
                   subtotal, clampedDiscount, tax, total, invoiceId});
        // Runs last, so that the invoice is judged with its new lines, date and totals.
        _assertPostable(db, QStringLiteral("invoice"), invoiceId);
    });
}

// ---- Credit-note lines ----

QList<CreditNoteItem> DatabaseService::getCreditNoteItems(qint64 creditNoteId)
{
    // The lines come in the order they were entered, and an id without lines gives an empty list.
    QList<CreditNoteItem> items;
    for (const QVariantMap &row :
         sql::select(database(), QStringLiteral("SELECT * FROM credit_note_items WHERE credit_note_id = ? ORDER BY id"),
                     {creditNoteId})) {
        CreditNoteItem item;
        const QVariant productId = row.value(QStringLiteral("product_id"));
        // Left unset for a line without a product, so callers can tell it from a real id.
        if (!productId.isNull())
            item.productId = productId.toLongLong();
        item.productName = store::text(row, "product_name");
        item.qty = store::real(row, "qty", 0);
        item.unitPrice = store::real(row, "unit_price", 0);
        item.unitLabel = store::text(row, "unit_label", QStringLiteral("دانە"));
        item.unitFactor = store::real(row, "unit_factor", 1);
        items.append(item);
    }
    return items;
}
