#pragma once

#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QString>
#include <QVariant>

#include <SQLiteCpp/Database.h>

// Small helpers shared by the schema tests of this folder.
namespace schema_test {

inline qint64 count(SQLite::Database &db, const QString &sqlText, const sql::Params &params = {})
{
    return sql::scalar(db, sqlText, params).toLongLong();
}

inline QString text(SQLite::Database &db, const QString &sqlText, const sql::Params &params = {})
{
    return sql::scalar(db, sqlText, params).toString();
}

// Inserts a product through the base table's columns; returns its id.
inline qint64 insertProduct(SQLite::Database &db, const QString &sku, double stock = 10, double minStock = 3,
                            double salePrice = 1500, double costPrice = 1000)
{
    sql::exec(db, QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, min_stock) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
              {QStringLiteral("Product ") + sku, sku, salePrice, costPrice, stock, minStock});
    return sql::lastInsertId(db);
}

// Deletes a product together with the per-warehouse stock rows that refer to it.
inline void deleteProduct(SQLite::Database &db, qint64 id)
{
    if (sql::tableExists(db, QStringLiteral("warehouse_stock")))
        sql::exec(db, QStringLiteral("DELETE FROM warehouse_stock WHERE product_id = ?"), {id});
    sql::exec(db, QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
}

inline qint64 insertInvoice(SQLite::Database &db, const QString &number, const QString &currency = QStringLiteral("IQD"),
                            double total = 1000)
{
    sql::exec(db, QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, "
                                 "paid, payment_method, currency, exchange_rate) "
                                 "VALUES (?, 'Walk-in', '2026-12-15T10:00:00.000', ?, 0, 0, ?, ?, 'Cash', ?, 1)"),
              {number, total, total, total, currency});
    return sql::lastInsertId(db);
}

inline qint64 insertCustomer(SQLite::Database &db, const QString &name, const QString &phone = QString())
{
    sql::exec(db, QStringLiteral("INSERT INTO customers(name, phone) VALUES (?, ?)"), {name, phone});
    return sql::lastInsertId(db);
}

} // namespace schema_test

namespace schema_test {

// What a statement did: "ok", the guard code of a StateError, or "constraint" for another
// database error (check, unique, not-null or foreign key).
inline std::string outcome(SQLite::Database &db, const QString &sqlText, const sql::Params &params = {})
{
    try {
        sql::exec(db, sqlText, params);
        return "ok";
    } catch (const StateError &error) {
        return error.what();
    } catch (const std::exception &) {
        return "constraint";
    }
}

} // namespace schema_test
