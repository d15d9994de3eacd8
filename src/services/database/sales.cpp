/*
 * Stores sales invoices and reads them back. Both ways of creating one end in storeInvoice, which
 * checks the input, works out the money, settles customer credit and the wallet, writes the header
 * and receipt, then takes each line through serials, stock, cost and lots. The helpers ahead of it
 * serve those steps and refuse by throwing, which undoes the rows already written. The readers at
 * the end load the invoice list whole or in id ranges, and rebuild the items of one invoice from
 * its own columns, with the live product filling the gaps.
 */
#include "services/database/database_service.h"
#include "services/database/numbered_documents.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "core/number_text.h"
#include "models/invoice_rules.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Sales invoices: one call, one transaction for the header, the initial receipt, the lines with
// their cost snapshot, the serial claims, the stock and lots, and the cash taken.

namespace {

// Amounts of up to 0.001 count as nothing, so the rounding left over from total minus paid neither
// demands a customer nor writes a receipt.
constexpr double moneyTolerance = 0.001;
// The same 0.0001 stands in the lot query below and in the product value trigger of the schema;
// the three have to move together, or a sale accepted here would be aborted by the trigger.
constexpr double stockTolerance = 0.0001;

// Halves go outward: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAwayFromZero(double value)
{
    return std::round(value);
}

// A factor of zero or less counts as 1, which leaves the quantity it multiplies unscaled.
double positiveFactor(double factor)
{
    return factor > 0 ? factor : 1.0;
}

// An empty list becomes "[]", the same text _readSerialNumbers assumes for a null column, so lines
// with and without serials read back alike.
QString serialsJson(const QStringList &serials)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(serials)).toJson(QJsonDocument::Compact));
}

// The preferred wallet name for a payment method, or empty.
QString preferredWalletName(const QString &method, const QString &currency)
{
    // The tests run from top to bottom and the first word found decides. The method must already
    // be in lower case, and the names returned are lower case too, because the caller compares
    // them with lowered wallet names.
    if (method.contains(QLatin1String("fastpay")))
        return QStringLiteral("fastpay");
    if (method.contains(QLatin1String("fib")))
        return QStringLiteral("fib");
    if (method.contains(QLatin1String("qi")) || method.contains(QLatin1String("card")))
        return QStringLiteral("qi card");
    // The wallet's currency is part of the name: for "cash" and USD this gives "cash • usd", which
    // is the lowered form of the "Cash • USD" wallet that _resolveWalletId creates.
    if (method.contains(QLatin1String("cash")))
        return QStringLiteral("cash \u2022 ") + currency.toLower();
    return {};
}

// Looser than the preferred name: a word in the method is matched against the wallet's name or
// kind, in Latin or Kurdish spelling. There are three groups, cash, bank and mobile. A plain
// "card" method belongs to none of them, so without a wallet of the preferred name it falls
// through to the caller's last choice.
bool walletSuitsMethod(const QString &method, const QVariantMap &wallet)
{
    // Only the wallet's side is lowered here; the method is expected in lower case from the
    // caller.
    const QString name = store::text(wallet, "name").toLower();
    const QString kind = store::text(wallet, "kind").toLower();
    if (method.contains(QLatin1String("cash"))
        && (name.contains(QStringLiteral("\u06A9\u0627\u0634")) || kind.contains(QLatin1String("cash"))))
        return true;
    if (method.contains(QLatin1String("bank"))
        && (name.contains(QLatin1String("bank")) || name.contains(QStringLiteral("\u0628\u0627\u0646\u06A9"))
            || kind.contains(QLatin1String("bank"))))
        return true;
    if ((method.contains(QLatin1String("mobile")) || method.contains(QLatin1String("fastpay"))
         || method.contains(QLatin1String("fib")))
        && (kind.contains(QLatin1String("mobile")) || name.contains(QLatin1String("fastpay"))
            || name.contains(QLatin1String("fib"))))
        return true;
    return false;
}

// Kept as one text because it is run again after a cash wallet is added. The order by id makes the
// fallback to the first wallet give the same answer each time.
const QString activeWalletsSql = QStringLiteral(
    "SELECT id, name, kind FROM wallets WHERE is_active = 1 AND currency = ? ORDER BY id ASC");

} // namespace

// Finds the wallet that receives the money. A wallet chosen by the user is checked against the
// currency and then kept. Otherwise the active wallets of that currency are tried by exact
// preferred name, then by walletSuitsMethod, and at last the one with the lowest id is taken.
// Empty means the currency has no active wallet, and the caller has to decide whether that
// matters.
std::optional<qint64> DatabaseService::_resolveWalletId(SQLite::Database &db, std::optional<qint64> walletId,
                                                         const QString &paymentMethod, const QString &currency)
{
    const QString code = store::normalizedCurrency(currency);
    if (walletId) {
        _requireWalletCurrency(db, *walletId, code);
        return walletId;
    }
    const QString method = paymentMethod.toLower();
    QList<QVariantMap> wallets = _cachedSelect(activeWalletsSql, {code});
    // Only a cash method may create its wallet; for other methods an empty list stays empty. The
    // insert can be ignored when it meets an existing row, so the list is read again rather than
    // assumed to hold one wallet.
    if (wallets.isEmpty() && method.contains(QLatin1String("cash"))) {
        const qint64 colour = code == QLatin1String("USD") ? qint64(0xFF20B486) : qint64(0xFFD4AF37);
        _cachedExec(
                  QStringLiteral("INSERT OR IGNORE INTO wallets(name, kind, currency, opening_balance, "
                                 "opening_exchange_rate, color_value, is_active) VALUES (?, 'Cash', ?, 0, 1, ?, 1)"),
                  {QStringLiteral("Cash \u2022 ") + code, code, colour});
        wallets = _cachedSelect(activeWalletsSql, {code});
    }
    if (wallets.isEmpty())
        return std::nullopt;
    // This pass runs over the whole list before the looser one, so an exact name wins even when a
    // wallet with a lower id would also suit the method.
    const QString preferred = preferredWalletName(method, code);
    if (!preferred.isEmpty()) {
        for (const QVariantMap &wallet : wallets) {
            if (store::text(wallet, "name").trimmed().toLower() == preferred)
                return store::integer(wallet, "id");
        }
    }
    for (const QVariantMap &wallet : wallets) {
        if (walletSuitsMethod(method, wallet))
            return store::integer(wallet, "id");
    }
    // Nothing matched the method, but the list is known to be non-empty here, so the money still
    // lands in a wallet of the right currency.
    return store::integer(wallets.first(), "id");
}

// Returns the payment terms in days, and throws on the way if the new credit would pass the
// customer's limit. The terms are returned for a fully paid sale too, since storeInvoice derives
// the due date from them. The check reads invoices already stored, so it has to run before the new
// header is inserted, or be given that invoice's id to leave out.
int DatabaseService::_assertCustomerCreditAvailable(SQLite::Database &db, const QString &currency,
                                                    qint64 customerId, double newCredit,
                                                    std::optional<qint64> excludeInvoiceId)
{
    const QString code = store::normalizedCurrency(currency);
    const QVariantMap account = sql::selectOne(
        db, QStringLiteral("SELECT opening_balance, credit_limit, payment_terms_days FROM party_currency_vizivoro "
                           "WHERE party_type = 'customer' AND party_id = ? AND currency = ?"),
        {customerId, code});
    const double opening = store::real(account, "opening_balance", 0);
    const double limit = store::real(account, "credit_limit", 0);
    // Terms stay between 0 days and 3650, whatever the account holds, with 30 when it gives none.
    const int terms = int(std::clamp<qint64>(store::integer(account, "payment_terms_days", 30), 0, 3650));
    // A limit of zero or less means no limit is set, and then the outstanding sum is not even
    // read.
    if (limit > 0 && newCredit > moneyTolerance) {
        // Each invoice is floored at zero before the sum, so one that is overpaid or over-credited
        // does not make room for another. Only credit notes that reduce the customer's balance
        // count. The excluded id is bound twice: once for the null test, once for the comparison.
        const double outstanding = _cachedScalar(QStringLiteral(R"SQL(
SELECT COALESCE(SUM(MAX(0, i.total - i.paid - COALESCE((SELECT SUM(c.amount) FROM credit_notes c
                                 WHERE c.invoice_id = i.id AND c.reduce_customer_balance = 1), 0))), 0)
FROM invoices i
WHERE i.customer_id = ? AND UPPER(TRIM(i.currency)) = ? AND i.is_voided = 0 AND (? IS NULL OR i.id <> ?)
)SQL"),
                                               {customerId, code, store::nullableId(excludeInvoiceId),
                                                store::nullableId(excludeInvoiceId)})
                                       .toDouble();
        // A negative opening balance lowers the exposure, but not below zero. With opening 100,
        // outstanding 250 and a limit of 400, a new credit of 50 reaches exactly 400 and passes,
        // while 51 gives 401, above 400.01, and is refused.
        const double exposure = store::notBelowZero(opening + outstanding);
        if (exposure + newCredit > limit + 0.01)
            throw StateError(QStringLiteral("Customer credit limit would be exceeded"));
    }
    return terms;
}

// The one spelling used for storing and searching: ends trimmed, inner runs of whitespace reduced
// to a single space, letter case kept. "  AB   12 " becomes "AB 12".
QString DatabaseService::_cleanSerial(const QString &serial)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return serial.trimmed().replace(blanks, QStringLiteral(" "));
}

// Drops blanks and repeats, comparing without regard to case but keeping the first spelling and
// the order. "ab1", "AB1 " and "" give just "ab1". The quantity check in storeInvoice counts this
// result, so a serial scanned twice counts once.
QStringList DatabaseService::_uniqueSerials(const QStringList &serials)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &serial : serials) {
        const QString cleaned = _cleanSerial(serial);
        if (cleaned.isEmpty())
            continue;
        const QString folded = cleaned.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        unique.append(cleaned);
    }
    return unique;
}

// An empty map means both a blank serial and one that is not on record. The match ignores case and
// outer spaces; should several rows match, the one with the lowest id is used.
QVariantMap DatabaseService::_findSerialRecord(SQLite::Database &db, const QString &serial)
{
    const QString cleaned = _cleanSerial(serial);
    if (cleaned.isEmpty())
        return {};
    return sql::selectOne(db,
                          QStringLiteral("SELECT * FROM product_serials WHERE LOWER(TRIM(serial_number)) = LOWER(?) "
                                         "ORDER BY id LIMIT 1"),
                          {cleaned});
}

// Marks one serial as sold on this invoice. An unknown serial is added directly as sold; a known
// one must belong to the same product and must not be sold on another invoice. Claiming it again
// for the same invoice passes and only rewrites the dates. It needs the invoice id, so the header
// has to be inserted first.
void DatabaseService::_claimSerialForInvoice(SQLite::Database &db, qint64 invoiceId, qint64 productId,
                                             const QString &serial, const QString &soldAt,
                                             const QString &warrantyEndsAt)
{
    const QString cleaned = _cleanSerial(serial);
    if (cleaned.isEmpty())
        throw StateError(QStringLiteral("ژمارەی سریاڵ نابێت بەتاڵ بێت."));
    const QVariantMap record = _findSerialRecord(db, cleaned);
    if (record.isEmpty()) {
        sql::exec(db,
                  QStringLiteral("INSERT INTO product_serials(product_id, serial_number, status, invoice_id, "
                                 "sold_at, warranty_ends_at) VALUES (?, ?, 'sold', ?, ?, ?)"),
                  {productId, cleaned, invoiceId, soldAt, warrantyEndsAt});
        return;
    }
    // A record without a product is refused like one of another product, since nothing ties the
    // serial to what is being sold.
    const QVariant recordProduct = record.value(QStringLiteral("product_id"));
    if (recordProduct.isNull() || recordProduct.toLongLong() != productId)
        throw StateError(QStringLiteral("سریاڵی «%1» پێشتر بە کاڵایەکی ترەوە تۆمار کراوە. بۆ پاراستنی دروستی کۆگا و "
                                        "ضمان ناتوانرێت بۆ ئەم کاڵایە بەکاربهێنرێت.")
                             .arg(cleaned));
    const QString status = store::text(record, "status", QStringLiteral("available"));
    const QVariant soldOn = record.value(QStringLiteral("invoice_id"));
    // A sold serial that names no invoice is refused as well: there is no telling that this
    // invoice is the one that sold it.
    if (status == QLatin1String("sold") && (soldOn.isNull() || soldOn.toLongLong() != invoiceId))
        throw StateError(QStringLiteral("سریاڵی «%1» پێشتر فرۆشراوە و ناتوانرێت دووبارە بفرۆشرێت.").arg(cleaned));
    const QVariant id = record.value(QStringLiteral("id"));
    if (id.isNull())
        throw StateError(QStringLiteral("تۆماری سریاڵی «%1» ناسالمە.").arg(cleaned));
    sql::exec(db,
              QStringLiteral("UPDATE product_serials SET status = 'sold', invoice_id = ?, sold_at = ?, "
                             "warranty_ends_at = ? WHERE id = ?"),
              {invoiceId, soldAt, warrantyEndsAt, id});
}

// Reads the product's present cost, which storeInvoice copies into the line. A missing product
// throws instead of giving zero, so no line is stored with a made-up cost.
double DatabaseService::_currentInventoryUnitCost(SQLite::Database &db, qint64 productId)
{
    // Cached statements run on this service's own connection, which is the one passed.
    Q_ASSERT(&db == &database());
    Q_UNUSED(db);
    const QList<QVariantMap> rows
        = _cachedSelect(QStringLiteral("SELECT cost_price FROM products WHERE id = ?"), {productId});
    if (rows.isEmpty())
        throw StateError(QStringLiteral("Product was not found"));
    return store::real(rows.first(), "cost_price", 0);
}

// Takes the sold base quantity out of the default warehouse's active lots, soonest expiry first,
// then undated lots, oldest first within a tie. It does not check that the lots cover the sale:
// what they lack is left over without an error, and the stock figure tested in storeInvoice is
// what refuses a sale.
void DatabaseService::_consumeLotsForInvoice(SQLite::Database &db, qint64 invoiceId, const QString &invoiceNo,
                                             qint64 productId, double baseQuantity)
{
    // Cached statements run on this service's own connection, which is the one passed.
    Q_ASSERT(&db == &database());
    Q_UNUSED(db);
    if (baseQuantity <= stockTolerance)
        return;
    const QList<QVariantMap> lots = _cachedSelect(QStringLiteral(R"SQL(
SELECT l.id, l.quantity_available FROM inventory_lots l
JOIN warehouses w ON w.id = l.warehouse_id
WHERE w.is_default = 1 AND l.product_id = ? AND l.status = 'active' AND l.quantity_available > 0.0001
ORDER BY CASE WHEN l.expires_at IS NULL OR TRIM(l.expires_at) = '' THEN 1 ELSE 0 END,
         l.expires_at ASC, l.created_at ASC, l.id ASC
)SQL"),
                                                {productId});
    double remaining = baseQuantity;
    const QString movementDate = core::nowIsoLocal();
    for (const QVariantMap &lot : lots) {
        if (remaining <= stockTolerance)
            break;
        const double available = store::real(lot, "quantity_available", 0);
        // For 6 units from lots of 3 and 5, the first gives 3 and is marked depleted, and the
        // second gives 3 and stays active with 2.
        const double taken = std::min(remaining, available);
        const qint64 lotId = store::integer(lot, "id");
        const bool depleted = available - taken <= stockTolerance;
        _cachedExec(
                  depleted ? QStringLiteral("UPDATE inventory_lots SET quantity_available = quantity_available - ?, "
                                            "status = 'depleted' WHERE id = ?")
                           : QStringLiteral("UPDATE inventory_lots SET quantity_available = quantity_available - ? "
                                            "WHERE id = ?"),
                  {taken, lotId});
        // The movement is negative because goods leave the lot, and it carries the invoice's id
        // and number so that the withdrawal can be traced to the sale.
        _cachedExec(
                  QStringLiteral("INSERT INTO inventory_lot_movements(lot_id, movement_type, source_type, source_id, "
                                 "quantity, movement_date, note) VALUES (?, 'sale', 'invoice', ?, ?, ?, ?)"),
                  {lotId, invoiceId, -taken, movementDate, invoiceNo});
        remaining -= taken;
    }
}

// Reads the list written by serialsJson, and forgives what it cannot use: null, broken JSON or
// anything but an array gives an empty list, numbers are turned into text, and blank entries are
// dropped.
QStringList DatabaseService::_readSerialNumbers(const QVariant &stored)
{
    const QString text = stored.isNull() || !stored.isValid() ? QStringLiteral("[]") : stored.toString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    QStringList serials;
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return serials;
    for (const QJsonValue &value : document.array()) {
        const QString serial = (value.isString() ? value.toString() : value.toVariant().toString()).trimmed();
        if (!serial.isEmpty())
            serials.append(serial);
    }
    return serials;
}

namespace {

// The stored write; with `drawnNumber` the number is drawn inside its transaction.
qint64 storeInvoice(DatabaseService &self, const InvoiceInput &input, QString *drawnNumber)
{
    // These checks need no database, so bad input is turned away before a transaction is opened.
    if (input.items.isEmpty())
        throw ArgumentError(QStringLiteral("At least one product is required"));
    // A number is drawn only when the caller gave a place to return it and left the field blank. A
    // number that was typed in is kept; a blank one without that place is refused just below.
    const bool drawNumber = drawnNumber && input.invoiceNumber.trimmed().isEmpty();
    if ((!drawNumber && input.invoiceNumber.trimmed().isEmpty()) || !(input.exchangeRate > 0) || input.paid < 0)
        throw ArgumentError(QStringLiteral("Invoice number, payment and exchange rate are invalid"));
    for (const SaleItem &item : input.items) {
        // The form !(x > 0) also catches a value that is not a number, which x <= 0 would let
        // through. The product must have an id, because it is dereferenced later without another
        // test.
        if (!item.product.id || !(item.qty > 0) || !(item.unitFactor > 0) || item.unitPrice < 0)
            throw ArgumentError(QStringLiteral("Every invoice line must be a valid saved product"));
    }

    SQLite::Database &db = self.database();
    // The cached statements use this same connection, so they belong to the transaction just as
    // the calls that are handed db do. An exception leaving the lambda abandons all of it.
    return sql::transaction<qint64>(db, [&] {
        double subtotal = 0;
        for (const SaleItem &item : input.items)
            subtotal += item.qty * item.unitPrice;
        // Each figure is bounded before the next one uses it. Lines worth 100 with a discount of
        // 10 give net 90; tax at 10 percent is 9 and the total 99. Paying 60 leaves 39 on credit,
        // while paying 120 is recorded as 99.
        const double discount = store::clampValue(input.discount, 0, subtotal);
        const double net = store::notBelowZero(subtotal - discount);
        const double taxRate = store::clampValue(input.taxRate, 0, 100);
        const double tax = taxRate * net / 100;
        const double total = net + tax;
        const double paid = store::clampValue(input.paid, 0, total);
        const double credit = store::notBelowZero(total - paid);

        const std::optional<qint64> customerId = input.customer ? input.customer->id : std::nullopt;
        // Debt has to be owed by someone on record; a walk-in sale must be paid in full, within
        // the tolerance.
        if (credit > moneyTolerance && !customerId)
            throw StateError(QStringLiteral("Credit sales require a saved customer."));

        // Read once, so the header, the receipt, the serials and the wallet entry of one sale
        // share the same moment.
        const QDateTime now = core::Clock::now();
        const QString nowText = core::isoLocal(now);
        // Comes before the header insert, so the outstanding sum does not count this invoice a
        // second time.
        const int terms = customerId ? self._assertCustomerCreditAvailable(db, input.currency, *customerId, credit) : 0;
        const QString dueDate = core::isoLocal(now.addSecs(qint64(terms) * 24 * 3600));

        std::optional<qint64> walletId;
        if (paid > 0)
            walletId = self._resolveWalletId(db, input.walletId, input.paymentMethod, input.currency);
        if (paid > moneyTolerance && !walletId)
            throw StateError(QStringLiteral("Select an active %1 wallet for the sale receipt.")
                                 .arg(store::normalizedCurrency(input.currency)));

        // Drawn inside the invoice's transaction: a refused sale leaves the sequence as it was.
        const QString invoiceNo = drawNumber ? self._nextDocumentNumber(db, QStringLiteral("invoice"), QStringLiteral("INV"))
                                             : input.invoiceNumber;
        const QString customerName = input.customer ? input.customer->name : ZeltoStoredWords::word::cashCustomer;
        self._cachedExec(
                  QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, due_date, "
                                 "subtotal, discount, tax, total, paid, payment_method, currency, exchange_rate) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {invoiceNo, store::nullableId(customerId), customerName, nowText, dueDate, subtotal,
                   discount, tax, total, paid, invoice_rules::paymentMethodFor(input.paymentMethod, total, paid),
                   input.currency, input.exchangeRate});
        // Must be read before the next insert, which would replace the connection's last id.
        const qint64 invoiceId = sql::lastInsertId(db);

        // The receipt has its own number sequence, drawn only when money was really taken, so a
        // pure credit sale uses up no receipt number.
        if (paid > moneyTolerance) {
            const QString receiptNo = self._nextDocumentNumber(db, QStringLiteral("customer_receipt"), QStringLiteral("CR"));
            self._cachedExec(
                      QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_id, customer_name, amount, "
                                     "method, date, reference, note, wallet_id, currency, exchange_rate) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Initial invoice receipt', ?, ?, ?)"),
                      {invoiceId, invoiceNo, store::nullableId(customerId), customerName, paid,
                       input.paymentMethod, nowText, receiptNo, store::nullableId(walletId), input.currency,
                       input.exchangeRate});
        }

        for (const SaleItem &item : input.items) {
            const Product &product = item.product;
            const qint64 productId = *product.id;
            const QStringList serials = self._uniqueSerials(item.serialNumbers);
            if (product.warrantyEnabled) {
                // A serial stands for one base unit, so a line sold by the box could not be
                // matched to its serials.
                if (std::abs(item.unitFactor - 1) > 0.000001)
                    throw StateError(QStringLiteral("Serialized/warranty items must be sold in the base unit."));
                const double whole = roundHalfAwayFromZero(item.qty);
                // A quantity of 0.5 rounds to 1, differs from it and is refused; 3 passes.
                if (whole < 1 || whole != item.qty)
                    throw StateError(QStringLiteral("Warranty items must be sold in whole units."));
                // Serials may be left out altogether, but once given there must be one for each
                // unit: 3 pieces need 3 different serials.
                if (!serials.isEmpty() && serials.size() != qint64(whole))
                    throw StateError(QStringLiteral("Product ") + product.name + QStringLiteral(" requires exactly ")
                                     + QString::number(qint64(whole)) + QStringLiteral(" unique serial number(s)."));
            }
            // Read afresh for each line, after the earlier lines have lowered it. With 10 in
            // stock, a line of 6 and another of 5 for the same product fail at the second, which
            // finds 4, and the first is undone with it.
            const QVariant stockValue
                = self._cachedScalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {productId});
            const double stock = stockValue.isValid() && !stockValue.isNull() ? stockValue.toDouble() : 0.0;
            // Stock is kept in base units: 2 boxes of 12 take 24. The price, by contrast, is
            // multiplied by the sold quantity alone.
            const double baseQuantity = item.qty * positiveFactor(item.unitFactor);
            if (stock + stockTolerance < baseQuantity)
                throw StateError(QStringLiteral("Insufficient stock for %1. Available: %2")
                                     .arg(product.name, core::shortestNumberText(stock)));

            const QString unitLabel
                = item.unitLabel.trimmed().isEmpty() ? product.unitLabel : item.unitLabel;
            // The cost is copied now and locked with the 1, so later changes of the product's cost
            // do not reach this line, and the schema's one-time filling of snapshots passes it
            // over. The name, SKU and image are copied for the same reason.
            self._cachedExec(
                      QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, product_sku, "
                                     "product_image_path, qty, unit_price, total, cost_snapshot, cost_snapshot_locked, "
                                     "serial_numbers, unit_label, unit_factor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
                      {invoiceId, productId, product.name, product.sku, product.imagePath, item.qty, item.unitPrice,
                       item.qty * item.unitPrice, self._currentInventoryUnitCost(db, productId), serialsJson(serials),
                       unitLabel, item.unitFactor});

            // Serials of a product without warranty are kept on the line only and are not claimed
            // in product_serials.
            if (product.warrantyEnabled && !serials.isEmpty()) {
                const QDate end = core::addMonthsCarry(now.date(), product.warrantyMonths);
                const QString warrantyEnd = core::isoLocal(QDateTime(end, QTime(0, 0)));
                for (const QString &serial : serials)
                    self._claimSerialForInvoice(db, invoiceId, productId, serial, nowText, warrantyEnd);
            }
            // Writes the result of the figure read above rather than subtracting in SQL, so the
            // read and this write must stay in the same transaction.
            self._cachedExec(QStringLiteral("UPDATE products SET stock = ? WHERE id = ?"),
                      {stock - baseQuantity, productId});
            self._consumeLotsForInvoice(db, invoiceId, invoiceNo, productId, baseQuantity);
        }

        if (walletId) {
            self._postWalletTransaction(db, paid, input.currency, nowText, input.exchangeRate, invoiceNo,
                                        ZeltoStoredWords::word::salesReceipt, QStringLiteral("sale"), *walletId);
        }
        // Runs last, when the header, receipt, lines, stock and wallet entry are in place, and
        // still inside the transaction, so a refusal here undoes the whole sale.
        self._assertPostable(db, QStringLiteral("invoice"), invoiceId);
        if (drawnNumber)
            *drawnNumber = invoiceNo;
        return invoiceId;
    });
}

} // namespace


namespace {

// Shared by both list readers, so that a slice and the full list fill the record from the same
// columns.
const QString invoiceListColumns = QStringLiteral(
    "SELECT id, invoice_no, customer_id, customer_name, date, subtotal, discount, tax, total, paid, payment_method, "
    "currency, exchange_rate, is_voided, void_reason, voided_at, due_date FROM invoices");

} // namespace

QList<InvoiceRecord> DatabaseService::getInvoices()
{
    // Only the columns the record reads: the list holds every invoice of the file.
    return store::readAll<InvoiceRecord>(database(), invoiceListColumns + QStringLiteral(" ORDER BY id DESC"));
}

// Cuts the list into id ranges that together cover it once, with no gap or overlap. When one slice
// is enough it returns a single slice without a condition, which getInvoices reads as the whole
// list.
QList<DatabaseService::ListSlice> DatabaseService::invoiceSlices(int count, qint64 smallestSlice)
{
    const store::IdRange range = store::idRange(database(), QStringLiteral("invoices"), count, smallestSlice);
    const qint64 low = range.low;
    const qint64 high = range.high;
    count = range.slices;
    if (count <= 1)
        return {ListSlice{}};
    // Newest first, as the list is: each slice below the one before it.
    QList<ListSlice> slices;
    qint64 upper = 0;
    for (int i = count - 1; i >= 0; --i) {
        // Ids 1 to 100 in four slices give the lower bounds 76, 51, 26 and 1. The slices become id
        // >= 76, 51 to 75, 26 to 50 and id < 26. The first and last are left open, so an id
        // outside the measured range still falls into one of them.
        const qint64 lower = low + (high - low + 1) * i / count;
        if (i == count - 1)
            slices.append({QStringLiteral("id >= ?"), {lower}});
        else if (i == 0)
            slices.append({QStringLiteral("id < ?"), {upper}});
        else
            slices.append({QStringLiteral("id >= ? AND id < ?"), {lower, upper}});
        upper = lower;
    }
    return slices;
}

// Slices read in the order invoiceSlices gives them, and put end to end, make the same
// newest-first list as the full read. The condition goes into the statement as SQL text, and its
// values are bound separately.
QList<InvoiceRecord> DatabaseService::getInvoices(const ListSlice &slice)
{
    if (slice.where.isEmpty())
        return getInvoices();
    return store::readAll<InvoiceRecord>(
        database(), invoiceListColumns + QStringLiteral(" WHERE ") + slice.where + QStringLiteral(" ORDER BY id DESC"),
        slice.params);
}

// Rebuilds the sold lines. The left join keeps a line whose product row no longer exists; it then
// shows what was stored at the time of sale.
QList<SaleItem> DatabaseService::getInvoiceItems(qint64 invoiceId)
{
    QList<SaleItem> items;
    const QList<QVariantMap> rows = sql::select(database(), QStringLiteral(R"SQL(
SELECT ii.*, p.sku AS live_sku, p.image_path AS live_image_path, p.category AS live_category,
       p.description AS live_description, p.warranty_enabled AS live_warranty_enabled,
       p.warranty_months AS live_warranty_months, p.unit_label AS live_unit_label,
       p.package_unit_label AS live_package_unit_label, p.package_factor AS live_package_factor
FROM invoice_items ii LEFT JOIN products p ON p.id = ii.product_id
WHERE ii.invoice_id = ? ORDER BY ii.id ASC
)SQL"),
                                                {invoiceId});
    const QString piece = QStringLiteral("دانە");
    for (const QVariantMap &row : rows) {
        // The line's own value comes first, so a product renamed or given a new picture since does
        // not alter an old invoice; the live value only fills a blank.
        const auto orLive = [&](const char *own, const char *live, const QString &fallback = {}) {
            const QString value = store::text(row, own);
            return value.isEmpty() ? store::text(row, live, fallback) : value;
        };
        QVariantMap productRow;
        productRow.insert(QStringLiteral("id"), row.value(QStringLiteral("product_id")));
        productRow.insert(QStringLiteral("name"), store::text(row, "product_name"));
        productRow.insert(QStringLiteral("sku"), orLive("product_sku", "live_sku"));
        productRow.insert(QStringLiteral("image_path"), orLive("product_image_path", "live_image_path"));
        productRow.insert(QStringLiteral("sale_price"), store::real(row, "unit_price", 0));
        // Cost and stock are fixed at zero here, not read, so neither may be taken from the
        // returned product, nor may that product be saved back over the real one.
        productRow.insert(QStringLiteral("cost_price"), 0.0);
        productRow.insert(QStringLiteral("stock"), 0.0);
        productRow.insert(QStringLiteral("category"), store::text(row, "live_category", QStringLiteral("General")));
        productRow.insert(QStringLiteral("groups_json"), QStringLiteral("[]"));
        productRow.insert(QStringLiteral("description"), store::text(row, "live_description"));
        productRow.insert(QStringLiteral("min_stock"), 3.0);
        productRow.insert(QStringLiteral("warranty_enabled"), store::integer(row, "live_warranty_enabled", 0) == 1 ? 1 : 0);
        productRow.insert(QStringLiteral("warranty_months"), store::integer(row, "live_warranty_months", 12));
        productRow.insert(QStringLiteral("unit_label"), store::text(row, "live_unit_label", piece));
        productRow.insert(QStringLiteral("package_unit_label"), store::text(row, "live_package_unit_label"));
        productRow.insert(QStringLiteral("package_factor"), store::real(row, "live_package_factor", 1));

        SaleItem item;
        item.product = Product::fromMap(productRow);
        item.qty = store::real(row, "qty", 0);
        item.unitPrice = store::real(row, "unit_price", 0);
        item.serialNumbers = _readSerialNumbers(row.value(QStringLiteral("serial_numbers")));
        const QString ownLabel = store::text(row, "unit_label");
        item.unitLabel = !ownLabel.isEmpty() ? ownLabel : store::text(row, "live_unit_label", piece);
        // Catches a live label that itself comes back empty, so each item leaves with a unit
        // label.
        if (item.unitLabel.isEmpty())
            item.unitLabel = piece;
        item.unitFactor = store::real(row, "unit_factor", 1);
        items.append(item);
    }
    return items;
}

// Passes no place for a drawn number, so a blank invoice number is refused rather than filled in.
qint64 DatabaseService::createInvoice(const InvoiceInput &input)
{
    return storeInvoice(*this, input, nullptr);
}

// The variant for callers without a number: storeInvoice receives a place to put the one it draws,
// and draws it inside the same transaction as the sale.
qint64 numbered_documents::createInvoice(DatabaseService &database, const InvoiceInput &input, QString *number)
{
    return numbered_documents::storeWithDrawnNumber(input, &InvoiceInput::invoiceNumber, number,
                                                    [&database](const InvoiceInput &unnumbered, QString *drawn) {
                                                        return storeInvoice(database, unnumbered, drawn);
                                                    });
}
