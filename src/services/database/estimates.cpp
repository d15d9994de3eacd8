/*
 * Keeps estimates with their lines, turns a stored estimate into a credit invoice, and records
 * contracts. Totals are worked out from lines, discount and tax rate when an estimate is created
 * or updated; conversion copies the stored totals instead of computing them again. The stored
 * status is the gate: once it reads Accepted, update, delete and conversion refuse the estimate.
 * These checks share a transaction with the writes that depend on them. Conversion reads header
 * and lines back from the database, so both must be stored first, and takes from the caller's
 * record just its id and an early status check.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "core/number_text.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

// Estimates and contracts: documents that move no money. Converting an estimate sells its stored
// lines on credit, in one transaction with the stock and lot changes and the accepted status.

namespace {

// Slack in base units for comparing stock with the quantity needed, so that binary rounding does
// not refuse a sale: 3 units of factor 0.1 need 0.30000000000000004, a hair above a stock of 0.3.
constexpr double stockTolerance = 0.0001;

struct EstimateAmounts
{
    double subtotal = 0;
    // The discount after clamping, which can be smaller than the one typed.
    double discount = 0;
    double tax = 0;
    double total = 0;
};

// Lines of 2 x 10 and 1 x 5 give a subtotal of 25; a discount of 5 leaves 20 net, a tax rate of 10
// adds 2, and the total is 22.
EstimateAmounts estimateAmounts(const QList<SaleItem> &items, double discount, double taxRate)
{
    EstimateAmounts amounts;
    for (const SaleItem &item : items)
        amounts.subtotal += item.qty * item.unitPrice;
    // Clamped against the finished subtotal, so it has to follow the loop: a discount of 30 on a
    // subtotal of 25 is kept as 25 and the total becomes 0.
    amounts.discount = store::clampValue(discount, 0, amounts.subtotal);
    const double net = store::notBelowZero(amounts.subtotal - amounts.discount);
    // The rate is a percentage and applies to the net, after the discount is taken off.
    amounts.tax = store::clampValue(taxRate, 0, 100) * net / 100;
    amounts.total = net + amounts.tax;
    return amounts;
}

// Ignores case but not surrounding spaces. Conversion writes the word as 'Accepted', and the three
// guards in this class rely on this one test to recognise it.
bool isAccepted(const QString &status)
{
    return status.toLower() == QLatin1String("accepted");
}

// A factor turns a line's quantity into base units. Zero or less would make a sale need no stock,
// or add some, so it counts as 1.
double positiveFactor(double factor)
{
    return factor > 0 ? factor : 1.0;
}

// The stored status of an estimate; fails when the estimate is gone.
QString storedEstimateStatus(SQLite::Database &db, qint64 estimateId)
{
    const QVariantMap row
        = sql::selectOne(db, QStringLiteral("SELECT status FROM estimates WHERE id = ?"), {estimateId});
    if (row.isEmpty())
        throw StateError(QStringLiteral("Estimate was not found."));
    return store::text(row, "status", QStringLiteral("Draft"));
}

} // namespace

// Appends lines without removing old ones, so updateEstimate deletes those first. It opens no
// transaction of its own and relies on the caller's to keep header and lines together. Product
// name, description and image path are copied into the line, which lets getEstimateItems rebuild
// it without reading the products table.
void DatabaseService::_insertEstimateItems(SQLite::Database &db, qint64 estimateId, const QList<SaleItem> &items)
{
    for (const SaleItem &item : items) {
        const Product &product = item.product;
        sql::exec(db,
                  QStringLiteral("INSERT INTO estimate_items(estimate_id, product_id, product_name, barcode, "
                                 "product_description, product_image_path, qty, unit_price, total, unit_label, "
                                 "unit_factor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {estimateId, store::nullableId(product.id), product.name, product.sku, product.description,
                   product.imagePath, item.qty, item.unitPrice, item.qty * item.unitPrice,
                   item.unitLabel.trimmed().isEmpty() ? product.unitLabel : item.unitLabel,
                   positiveFactor(item.unitFactor)});
    }
}

// The new estimate starts as 'Sent', and its amounts come from the input lines, not from totals
// handed in by the caller. Returns the id of the header row.
qint64 DatabaseService::createEstimate(const EstimateInput &input)
{
    const EstimateAmounts amounts = estimateAmounts(input.items, input.discount, input.taxRate);
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        const QString name = input.customerName.trimmed();
        sql::exec(db,
                  QStringLiteral("INSERT INTO estimates(estimate_no, customer_id, customer_name, customer_phone, "
                                 "customer_address, date, valid_until, subtotal, discount, tax, total, status, note, "
                                 "currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Sent', ?, ?, ?)"),
                  {input.estimateNumber, store::nullableId(input.customer ? input.customer->id : std::nullopt),
                   name.isEmpty() ? ZeltoStoredWords::word::cashCustomer : name, input.customerPhone.trimmed(),
                   input.customerAddress.trimmed(), core::nowIsoLocal(), core::isoLocal(input.validUntil),
                   amounts.subtotal, amounts.discount, amounts.tax, amounts.total, input.note.trimmed(),
                   input.currency, input.exchangeRate});
        // Read before the lines are inserted, because each of those inserts changes the last row
        // id.
        const qint64 id = sql::lastInsertId(db);
        _insertEstimateItems(db, id, input.items);
        return id;
    });
}

// Rewrites the header and replaces the lines, leaving the estimate's number, date and status as
// they were. The checks up front refuse a bad call before the database is touched; the status is
// then tested again on the stored row.
void DatabaseService::updateEstimate(const EstimateRecord &estimate, const EstimateInput &input)
{
    if (!estimate.id)
        throw StateError(QStringLiteral("Estimate has no id"));
    if (input.items.isEmpty())
        throw ArgumentError(QStringLiteral("At least one item is required"));
    if (isAccepted(estimate.status))
        throw StateError(QStringLiteral("Accepted estimates cannot be changed"));
    const qint64 id = *estimate.id;
    const EstimateAmounts amounts = estimateAmounts(input.items, input.discount, input.taxRate);
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // The stored status decides: a copy read before the conversion must not reopen it.
        if (isAccepted(storedEstimateStatus(db, id)))
            throw StateError(QStringLiteral("Accepted estimates cannot be changed"));
        const QString name = input.customerName.trimmed();
        sql::exec(db,
                  QStringLiteral("UPDATE estimates SET customer_id = ?, customer_name = ?, customer_phone = ?, "
                                 "customer_address = ?, valid_until = ?, subtotal = ?, discount = ?, tax = ?, "
                                 "total = ?, note = ?, currency = ?, exchange_rate = ? WHERE id = ?"),
                  {store::nullableId(input.customer ? input.customer->id : std::nullopt),
                   name.isEmpty() ? ZeltoStoredWords::word::cashCustomer : name, input.customerPhone.trimmed(),
                   input.customerAddress.trimmed(), core::isoLocal(input.validUntil), amounts.subtotal,
                   amounts.discount, amounts.tax, amounts.total, input.note.trimmed(), input.currency,
                   input.exchangeRate, id});
        // Lines are replaced as a whole, not matched one by one, so they get new ids and take the
        // order of the input.
        sql::exec(db, QStringLiteral("DELETE FROM estimate_items WHERE estimate_id = ?"), {id});
        _insertEstimateItems(db, id, input.items);
    });
}

// Refuses an accepted estimate, whether the caller's copy or the stored row says so. An estimate
// that is already gone is no error.
void DatabaseService::deleteEstimate(const EstimateRecord &estimate)
{
    if (!estimate.id)
        throw StateError(QStringLiteral("Estimate has no id"));
    const QString refusal = QStringLiteral("Accepted estimates are linked to an invoice and cannot be deleted.");
    if (isAccepted(estimate.status))
        throw StateError(refusal);
    const qint64 id = *estimate.id;
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // Read directly and not through storedEstimateStatus, which throws when the row is
        // missing; here a missing row falls through to deletes that match nothing.
        const QVariantMap row = sql::selectOne(db, QStringLiteral("SELECT status FROM estimates WHERE id = ?"), {id});
        if (!row.isEmpty() && isAccepted(store::text(row, "status")))
            throw StateError(refusal);
        // Lines go before the header, so at no step does a line point at an estimate that no
        // longer exists.
        sql::exec(db, QStringLiteral("DELETE FROM estimate_items WHERE estimate_id = ?"), {id});
        sql::exec(db, QStringLiteral("DELETE FROM estimates WHERE id = ?"), {id});
    });
}

// Rebuilds sale items from the copies stored in the lines. The products table is not read, so cost
// and stock are 0 here whatever the product really has, and category, minimum stock and warranty
// are fixed fillers. Do not save these products back or take stock from them.
QList<SaleItem> DatabaseService::getEstimateItems(qint64 estimateId)
{
    QList<SaleItem> items;
    const QList<QVariantMap> rows = sql::select(
        database(), QStringLiteral("SELECT * FROM estimate_items WHERE estimate_id = ? ORDER BY id ASC"), {estimateId});
    for (const QVariantMap &row : rows) {
        const double factor = store::real(row, "unit_factor", 1);
        const double unitPrice = store::real(row, "unit_price", 0);
        // The default given here serves a missing label; the isEmpty tests further down catch one
        // that was stored empty.
        const QString label = store::text(row, "unit_label", QStringLiteral("دانە"));
        QVariantMap productRow;
        productRow.insert(QStringLiteral("id"), row.value(QStringLiteral("product_id")));
        productRow.insert(QStringLiteral("name"), store::text(row, "product_name"));
        productRow.insert(QStringLiteral("sku"), store::text(row, "barcode"));
        productRow.insert(QStringLiteral("image_path"), store::text(row, "product_image_path"));
        productRow.insert(QStringLiteral("description"), store::text(row, "product_description"));
        // The line's price is for its own unit, while a product's sale price is per base unit:
        // 24000 for a unit of factor 12 gives 2000. The item itself keeps 24000. A factor of zero
        // or less skips the division.
        productRow.insert(QStringLiteral("sale_price"), factor > 0 ? unitPrice / factor : unitPrice);
        productRow.insert(QStringLiteral("cost_price"), 0.0);
        productRow.insert(QStringLiteral("stock"), 0.0);
        productRow.insert(QStringLiteral("category"), QStringLiteral("General"));
        productRow.insert(QStringLiteral("groups_json"), QStringLiteral("[]"));
        productRow.insert(QStringLiteral("min_stock"), 3.0);
        productRow.insert(QStringLiteral("warranty_enabled"), 0);
        productRow.insert(QStringLiteral("warranty_months"), 12);
        productRow.insert(QStringLiteral("unit_label"), label.isEmpty() ? QStringLiteral("دانە") : label);
        productRow.insert(QStringLiteral("package_unit_label"), QString());
        productRow.insert(QStringLiteral("package_factor"), 1.0);

        SaleItem item;
        item.product = Product::fromMap(productRow);
        item.qty = store::real(row, "qty", 0);
        item.unitPrice = unitPrice;
        item.unitLabel = label.isEmpty() ? QStringLiteral("دانە") : label;
        item.unitFactor = positiveFactor(factor);
        items.append(item);
    }
    return items;
}

// Works in two passes over the stored lines. The first looks for products that are gone or short
// of stock before any invoice row exists; the second writes the invoice lines and takes the goods
// out of stock and lots. The status changes near the end, and an exception at any step leaves the
// estimate open, since everything shares one transaction. Returns the new invoice number.
QString DatabaseService::convertEstimateToInvoice(const EstimateRecord &estimate)
{
    if (!estimate.id)
        throw StateError(QStringLiteral("Estimate has no id"));
    const QString converted = QStringLiteral("This estimate has already been converted to an invoice.");
    if (isAccepted(estimate.status))
        throw StateError(converted);
    const qint64 estimateId = *estimate.id;
    SQLite::Database &db = database();
    return sql::transaction<QString>(db, [&] {
        // Everything is taken from the stored estimate, so a second conversion of the same
        // estimate, or one from a stale copy, is refused.
        const QVariantMap stored = sql::selectOne(db, QStringLiteral("SELECT * FROM estimates WHERE id = ?"), {estimateId});
        if (stored.isEmpty())
            throw StateError(QStringLiteral("Estimate was not found."));
        if (isAccepted(store::text(stored, "status", QStringLiteral("Draft"))))
            throw StateError(converted);
        const QList<QVariantMap> lines = sql::select(
            db, QStringLiteral("SELECT * FROM estimate_items WHERE estimate_id = ? ORDER BY id ASC"), {estimateId});
        if (lines.isEmpty())
            throw StateError(QStringLiteral("Estimate has no items"));

        // Drawn inside the transaction, so whatever it writes stands or falls with the invoice.
        const QString invoiceNo = _nextDocumentNumber(db, QStringLiteral("invoice"), QStringLiteral("INV"));
        const double total = store::real(stored, "total", 0);
        const QVariant customerValue = stored.value(QStringLiteral("customer_id"));
        // A null id has to become nullopt: toLongLong would turn it into 0, which would pass for a
        // saved customer.
        const std::optional<qint64> customerId
            = customerValue.isNull() ? std::nullopt : std::optional<qint64>(customerValue.toLongLong());
        // A total of up to 0.001 counts as nothing owed and may go through without a customer.
        if (total > 0.001 && !customerId)
            throw StateError(QStringLiteral("Credit sales require a saved customer."));
        const QString currency = store::text(stored, "currency", QStringLiteral("IQD"));
        // Payment terms in days, used for the due date below. Without a customer they are 0 and
        // the invoice falls due at once.
        const int terms = customerId ? _assertCustomerCreditAvailable(db, currency, *customerId, total) : 0;

        for (const QVariantMap &line : lines) {
            // A line without a product has no stock to check; it is still invoiced in the second
            // pass.
            if (line.value(QStringLiteral("product_id")).isNull())
                continue;
            const QVariantMap product = sql::selectOne(db, QStringLiteral("SELECT stock, name FROM products WHERE id = ?"),
                                                       {line.value(QStringLiteral("product_id"))});
            if (product.isEmpty())
                throw StateError(QStringLiteral("کاڵای «%1» لە کۆگا نەدۆزرایەوە.").arg(store::text(line, "product_name")));
            const double stock = store::real(product, "stock", 0);
            // Stock is held in base units: 2 units of factor 12 need 24. With the tolerance, a
            // stock of 23.99995 is enough and 23.9 is refused.
            const double required = store::real(line, "qty", 0) * positiveFactor(store::real(line, "unit_factor", 1));
            if (stock + stockTolerance < required)
                throw StateError(QStringLiteral("ستۆکی «%1» بەس نییە. بەردەست: %2 • پێویست: %3")
                                     .arg(store::text(product, "name"), core::shortestNumberText(stock),
                                          core::shortestNumberText(required)));
        }

        // One clock reading serves both dates, so they differ by exactly the terms: 30 days add
        // 2592000 seconds. The qint64 cast below keeps that product from overflowing an int, which
        // would happen from 24856 days on.
        const QDateTime now = core::Clock::now();
        // If this is 0, the insert writes the total in its place.
        const double subtotal = store::real(stored, "subtotal", 0);
        // Paid is 0 and the method is 'Credit', so the whole total starts out as owed.
        sql::exec(db,
                  QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, due_date, "
                                 "subtotal, discount, tax, total, paid, payment_method, currency, exchange_rate) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'Credit', ?, ?)"),
                  {invoiceNo, store::nullableId(customerId), store::text(stored, "customer_name"),
                   core::isoLocal(now), core::isoLocal(now.addSecs(qint64(terms) * 24 * 3600)),
                   subtotal == 0 ? total : subtotal, store::real(stored, "discount", 0),
                   store::real(stored, "tax", 0), total, currency, store::real(stored, "exchange_rate", 1)});
        const qint64 invoiceId = sql::lastInsertId(db);

        for (const QVariantMap &line : lines) {
            const QVariant productValue = line.value(QStringLiteral("product_id"));
            const bool hasProduct = !productValue.isNull();
            const qint64 productId = productValue.toLongLong();
            const double quantity = store::real(line, "qty", 0);
            const double unitPrice = store::real(line, "unit_price", 0);
            const double factor = store::real(line, "unit_factor", 1);
            QString label = store::text(line, "unit_label");
            // Lines stored without a label take the product's present one; a line without a
            // product keeps the empty label.
            if (label.isEmpty() && hasProduct)
                label = sql::scalar(db, QStringLiteral("SELECT unit_label FROM products WHERE id = ?"), {productId}).toString();
            // The unit cost is read before this line's stock and lots are reduced below, so the
            // snapshot shows the cost as it stood before the goods left. Lines without a product
            // get a cost of 0.
            sql::exec(db,
                      QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, product_sku, "
                                     "product_image_path, qty, unit_price, total, cost_snapshot, cost_snapshot_locked, "
                                     "serial_numbers, unit_label, unit_factor) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, '[]', ?, ?)"),
                      {invoiceId, productValue, store::text(line, "product_name"), store::text(line, "barcode"),
                       store::text(line, "product_image_path"), quantity, unitPrice, quantity * unitPrice,
                       hasProduct ? _currentInventoryUnitCost(db, productId) : 0.0, label, factor});
            if (!hasProduct)
                continue;
            // The same base quantity goes to the stock update and to the lots, which keeps the two
            // in step: 2 units of factor 12 take 24 from both.
            const double baseQuantity = quantity * positiveFactor(factor);
            sql::exec(db, QStringLiteral("UPDATE products SET stock = stock - ? WHERE id = ?"), {baseQuantity, productId});
            _consumeLotsForInvoice(db, invoiceId, invoiceNo, productId, baseQuantity);
        }
        // From here on, update, delete and a second conversion refuse this estimate.
        sql::exec(db, QStringLiteral("UPDATE estimates SET status = 'Accepted' WHERE id = ?"), {estimateId});
        // Comes last so that it sees the finished invoice, with its lines and lot changes in
        // place.
        _assertPostable(db, QStringLiteral("invoice"), invoiceId);
        return invoiceNo;
    });
}

// The invoice is optional: without one the id is stored as NULL and the number as empty text. The
// total is the caller's figure and is not compared with the invoice. Phone and address are stored
// empty.
qint64 DatabaseService::createContract(const QString &contractNumber, const QString &customerName,
                                       const std::optional<InvoiceRecord> &invoice, const QString &terms,
                                       const QDateTime &validUntil, double total, const QString &warranty)
{
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        sql::exec(db,
                  QStringLiteral("INSERT INTO contracts(contract_no, invoice_id, invoice_no, customer_name, "
                                 "customer_phone, customer_address, date, valid_until, total, warranty, terms, status) "
                                 "VALUES (?, ?, ?, ?, '', '', ?, ?, ?, ?, ?, 'Active')"),
                  {contractNumber, invoice ? store::nullableId(invoice->id) : QVariant(),
                   invoice ? invoice->invoiceNo.text() : QString(), customerName.trimmed(), core::nowIsoLocal(),
                   core::isoLocal(validUntil), total, warranty.trimmed(), terms.trimmed()});
        return sql::lastInsertId(db);
    });
}

QList<EstimateRecord> DatabaseService::getEstimates()
{
    return store::readAll<EstimateRecord>(database(), QStringLiteral("SELECT * FROM estimates ORDER BY id DESC"));
}

// Newest date first; the id settles the order of contracts with the same date.
QList<ContractRecord> DatabaseService::getContracts()
{
    return store::readAll<ContractRecord>(database(), QStringLiteral("SELECT * FROM contracts ORDER BY date DESC, id DESC"));
}
