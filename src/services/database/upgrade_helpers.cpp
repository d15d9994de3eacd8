#include "services/database/database_service.h"

#include "services/database/sql.h"

// Operational wallets, industry operations and the opening-stock valuation.

void DatabaseService::_ensureOperationalWallets(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createIndustryOperationsTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_backfillInventoryOpeningAdjustments(SQLite::Database &db)
{
    (void)db;
}
