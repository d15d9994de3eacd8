#include "services/database/database_service.h"

#include "services/database/sql.h"

// Service tickets, workshop and service contracts.

void DatabaseService::_createAfterSalesPhaseThreeTables(SQLite::Database &db)
{
    (void)db;
}
