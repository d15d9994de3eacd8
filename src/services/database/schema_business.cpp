#include "services/database/database_service.h"

#include "services/database/sql.h"

// Tables of daily trade: serials, payments, credit notes, suppliers, estimates, contracts, wallets, rates, audit, manager finance and deals.

void DatabaseService::_createProductSerialTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createPaymentTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createCreditNoteTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createSupplierTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createSupplierPaymentTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createSupplierReturnTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createEstimateTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createContractTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createWalletTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createExchangeRateTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createAdminAuditTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createManagerFinanceTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createManagerDealTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createCurrencyIsolationTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createPerformanceIndexes(SQLite::Database &db)
{
    (void)db;
}
