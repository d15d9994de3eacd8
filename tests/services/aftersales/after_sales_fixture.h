/*
 * Gives the after-sales tests a shared starting state and shortcuts to change and inspect it. A
 * Workshop opens a database in a temporary folder, builds the service on it and seeds one
 * customer, so a test can go straight to stock, lots and tickets. The helpers write partly through
 * the services and partly by plain SQL, which also lets a test set up states that the service
 * would refuse. Results are read back from the tables, and refusals are compared by their text
 * through failure().
 */
#pragma once

#include "core/errors.h"
#include "services/aftersales/after_sales_service.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/erp/erp_service.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <functional>

// A workshop over a fresh database: one customer, the main warehouse and helpers to stock it.
struct Workshop
{
    // Members are initialised in this order and the later ones use the earlier: addCustomer()
    // needs database, and the warehouse query needs db. Moving them would use references before
    // they are bound.
    TempDataFolder folder;
    DatabaseService &database = folder.database();
    SQLite::Database &db = database.database();
    AfterSalesService service{database};
    qint64 customer = addCustomer(QStringLiteral("Aram"));
    qint64 warehouse
        = sql::scalar(db, QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1 ORDER BY id LIMIT 1"))
              .toLongLong();

    qint64 addCustomer(const QString &name, double creditLimit = 0, double opening = 0)
    {
        Customer c;
        c.name = name;
        c.phone = QStringLiteral("0750");
        c.creditLimit = creditLimit;
        c.openingBalance = opening;
        return database.addCustomer(c);
    }

    qint64 addProduct(const QString &name, double stock, double cost = 10, double price = 25)
    {
        sql::exec(db,
                  QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES (?, ?, ?, ?, 0)"),
                  {name, name.toUpper(), price, cost});
        const qint64 id = sql::lastInsertId(db);
        // The row starts at zero and the opening quantity is booked as a warehouse change, so the
        // warehouse and products.stock agree.
        if (stock > 0)
            sql::transaction(db, [&] { ErpService::_changeWarehouseStock(db, warehouse, id, stock); });
        return id;
    }

    qint64 addLot(qint64 product, const QString &lotNo, double quantity, const QString &expires)
    {
        // A lot does not add to the stock, so the caller stocks the product with the sum of its
        // lots. An empty expiry is stored as NULL.
        sql::exec(db,
                  QStringLiteral("INSERT INTO inventory_lots(lot_no, product_id, warehouse_id, quantity_received, "
                                 "quantity_available, expires_at, status, created_at) VALUES (?, ?, ?, ?, ?, ?, "
                                 "'active', '2026-01-01T00:00:00.000')"),
                  {lotNo, product, warehouse, quantity, quantity, expires.isEmpty() ? QVariant() : QVariant(expires)});
        return sql::lastInsertId(db);
    }

    qint64 ticket(const QString &priority = QStringLiteral("normal"), const QString &serial = {},
                  std::optional<qint64> technician = std::nullopt)
    {
        return service.createTicket(customer, QStringLiteral("repair"), priority, QStringLiteral("Screen broken"),
                                    QStringLiteral("Scratched"), QStringLiteral("Charger"), QStringLiteral("Acme"),
                                    QStringLiteral("X1"), serial, std::nullopt, technician, QStringLiteral("Owner"));
    }

    QVariantMap row(const QString &table, qint64 id)
    {
        return sql::selectOne(db, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {id});
    }

    QString status(qint64 ticketId) { return row(QStringLiteral("service_tickets"), ticketId).value("status").toString(); }

    void setStatus(qint64 ticketId, const QString &value)
    {
        // Writes the column alone, past the guards of transitionTicket().
        sql::exec(db, QStringLiteral("UPDATE service_tickets SET status = ? WHERE id = ?"), {value, ticketId});
    }

    double stock(qint64 product)
    {
        return sql::scalar(db, QStringLiteral("SELECT stock FROM products WHERE id = ?"), {product}).toDouble();
    }
};

// The message of the failure the call raises, or empty when it succeeds.
inline QString failure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}
