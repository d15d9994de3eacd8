#pragma once

#include <QtGlobal>

#include <SQLiteCpp/Database.h>

class DatabaseService;

// The ERP operations over warehouses, transfers, counts, purchase-to-pay and order-to-cash.
class ErpService
{
public:
    explicit ErpService(DatabaseService &database)
        : m_database(database)
    {
    }

    // Adds delta to the product's quantity in the warehouse inside the caller's transaction, then
    // sets products.stock to the product's sum over active warehouses. A result below -0.0001
    // fails with "Warehouse stock is insufficient"; the stored quantity is never below 0.
    static void _changeWarehouseStock(
        SQLite::Database &db, qint64 warehouseId, qint64 productId, double delta);

private:
    DatabaseService &m_database;
};
