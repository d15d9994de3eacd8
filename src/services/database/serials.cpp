/*
 * Ties each row of product_serials to one product and looks up warranties from invoice lines.
 * Lists that are added, moved or checked first go through _uniqueSerials, then each serial is
 * looked up with _findSerialRecord, where an empty map means it is unknown. The two writers do
 * this inside one transaction, so a StateError for one serial undoes the whole list. The warranty
 * lookup does not read product_serials at all but the serial_numbers of invoice_items, so it can
 * also find a sold serial that was never registered.
 */
#include "services/database/database_service.h"

#include "core/errors.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <algorithm>

// The serial registry: batches for a product, the available list, repairs of serials tied to the
// wrong product, the check at the cashier, the warranty lookup and the search. Lookups are
// case-blind on the cleaned spelling (trimmed, inner white space made one space).

namespace {

constexpr qsizetype serialBatchLimit = 100;
constexpr int serialSearchLimit = 100;

// A null product_id matches no product: addProductSerials and validateProductSerialsForSale refuse
// such a serial, while reassignAvailableSerialsToProduct may move it. Without the null test,
// toLongLong would read null as 0 and match product 0.
bool belongsTo(const QVariantMap &record, qint64 productId)
{
    const QVariant owner = record.value(QStringLiteral("product_id"));
    return !owner.isNull() && owner.toLongLong() == productId;
}

bool isSold(const QVariantMap &record)
{
    return store::text(record, "status", QStringLiteral("available")) == QLatin1String("sold");
}

} // namespace

void DatabaseService::addProductSerials(qint64 productId, const QStringList &serials)
{
    const QStringList unique = _uniqueSerials(serials);
    // The limit counts what _uniqueSerials returns, not the raw input: 100 entries pass, and 101
    // are refused before a transaction is opened.
    if (unique.size() > serialBatchLimit)
        throw StateError(QStringLiteral("لە یەکجاردا زۆرترین 100 سریاڵ دەتوانرێت زیاد بکرێت."));
    SQLite::Database &db = database();
    // The lookup and the insert share one write-locked transaction, so no other connection can
    // register the serial in between.
    sql::transaction(db, [&] {
        for (const QString &serial : unique) {
            const QVariantMap record = _findSerialRecord(db, serial);
            if (record.isEmpty()) {
                sql::exec(db,
                          QStringLiteral("INSERT INTO product_serials(product_id, serial_number, status) "
                                         "VALUES (?, ?, 'available')"),
                          {productId, serial});
            } else if (!belongsTo(record, productId)) {
                throw StateError(QStringLiteral("سریاڵی «%1» پێشتر بۆ کاڵایەکی تر تۆمار کراوە.").arg(serial));
            }
        }
    });
}

QList<ProductSerial> DatabaseService::getProductSerials(qint64 productId)
{
    QList<ProductSerial> serials;
    for (const QVariantMap &row :
         sql::select(database(),
                     QStringLiteral("SELECT * FROM product_serials WHERE product_id = ? AND status = 'available' "
                                    "ORDER BY serial_number ASC"),
                     {productId}))
        serials.append(ProductSerial::fromMap(row));
    return serials;
}

// Returns the number of rows really moved, which can be less than the list. Of three serials, one
// unknown, one already with this product and one available elsewhere, the result is 1.
int DatabaseService::reassignAvailableSerialsToProduct(qint64 productId, const QStringList &serials)
{
    const QStringList unique = _uniqueSerials(serials);
    SQLite::Database &db = database();
    return sql::transaction<int>(db, [&] {
        int moved = 0;
        for (const QString &serial : unique) {
            const QVariantMap record = _findSerialRecord(db, serial);
            if (record.isEmpty() || belongsTo(record, productId))
                continue;
            // A sold serial stops the whole move, and the rollback also returns the serials moved
            // earlier in the list.
            if (isSold(record))
                throw StateError(
                    QStringLiteral("سریاڵی «%1» پێشتر فرۆشراوە؛ ناتوانرێت بگوازرێتەوە بۆ کاڵایەکی تر.").arg(serial));
            const QVariant id = record.value(QStringLiteral("id"));
            if (id.isNull())
                throw StateError(QStringLiteral("تۆماری سریاڵی «%1» ناسالمە.").arg(serial));
            // The status is tested again in the UPDATE, so a row whose status is neither 'sold'
            // nor 'available' changes nothing and adds 0 to the count.
            moved += sql::exec(db,
                               QStringLiteral("UPDATE product_serials SET product_id = ? WHERE id = ? "
                                              "AND status = 'available'"),
                               {productId, id});
        }
        return moved;
    });
}

// Returning without an exception means no objection was found. Nothing is written or reserved, so
// the answer holds only for the moment of the check.
void DatabaseService::validateProductSerialsForSale(qint64 productId, const QStringList &serials)
{
    SQLite::Database &db = database();
    for (const QString &serial : _uniqueSerials(serials)) {
        const QVariantMap record = _findSerialRecord(db, serial);
        // An unregistered serial may be sold; only a known one can be refused.
        if (record.isEmpty())
            continue;
        // Ownership is tested first, so a serial that is both sold and tied to another product
        // gets the message about the other product.
        if (!belongsTo(record, productId))
            throw StateError(
                QStringLiteral("سریاڵی «%1» هی کاڵایەکی ترە و ناتوانرێت بۆ ئەم فرۆشتنە بەکاربهێنرێت.").arg(serial));
        if (isSold(record))
            throw StateError(QStringLiteral("سریاڵی «%1» پێشتر فرۆشراوە.").arg(serial));
    }
}

std::optional<QVariantMap> DatabaseService::findWarrantyBySerial(const QString &serial)
{
    const QString wanted = serial.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    // LIKE narrows the lines only where it can: it ignores the case of ASCII letters alone, and the
    // stored list escapes '"' and '\'. Any other serial is matched below against every listed serial.
    const bool narrowed = std::all_of(wanted.cbegin(), wanted.cend(), [](QChar c) {
        return c.unicode() < 0x80 && c != QLatin1Char('"') && c != QLatin1Char('\\');
    });
    // Voided invoices are left out, and the newest invoice comes first, so the loop returns the
    // latest sale of a serial sold more than once. The LEFT JOIN keeps lines whose product is
    // gone, with null warranty fields. A serial such as "AB-12" narrows the lines by its text; one
    // with a non-ASCII letter uses "%_%", which matches every non-empty list.
    const QList<QVariantMap> lines = sql::select(database(), QStringLiteral(R"SQL(
SELECT ii.*, i.invoice_no, i.customer_name, i.date, p.warranty_enabled, p.warranty_months
FROM invoice_items ii
JOIN invoices i ON i.id = ii.invoice_id
LEFT JOIN products p ON p.id = ii.product_id
WHERE i.is_voided = 0 AND ii.serial_numbers LIKE ? ESCAPE '\'
ORDER BY i.date DESC, ii.id DESC
)SQL"),
                                                 {narrowed ? QLatin1Char('%') + sql::likePattern(wanted) + QLatin1Char('%')
                                                           : QStringLiteral("%_%")});
    const QString key = wanted.toLower();
    for (const QVariantMap &line : lines) {
        // LIKE also matches parts of a serial, for example "12" inside "3124", so each listed
        // serial is compared in full here.
        for (const QString &stored : _readSerialNumbers(line.value(QStringLiteral("serial_numbers")))) {
            if (stored.toLower() == key)
                return line;
        }
    }
    return std::nullopt;
}

QList<QVariantMap> DatabaseService::searchProductSerials(const QString &text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return {};
    // Serials without an existing product drop out through the inner join, while unsold ones stay,
    // with null invoice fields. 'available' sorts before 'sold', so when more than 100 rows match,
    // the sold and older ones are cut first.
    return sql::select(database(), QStringLiteral(R"SQL(
SELECT s.*, p.name AS product_name, i.invoice_no, i.customer_name
FROM product_serials s
JOIN products p ON p.id = s.product_id
LEFT JOIN invoices i ON i.id = s.invoice_id
WHERE s.serial_number LIKE ? ESCAPE '\'
ORDER BY s.status ASC, s.id DESC
LIMIT ?
)SQL"),
                       {QLatin1Char('%') + sql::likePattern(wanted) + QLatin1Char('%'), serialSearchLimit});
}
