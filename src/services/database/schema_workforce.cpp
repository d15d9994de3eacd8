#include "services/database/database_service.h"

#include "services/database/sql.h"

// Employees, payroll, leave and fixed assets.

void DatabaseService::_createWorkforceAssetsPhaseFourTables(SQLite::Database &db)
{
    (void)db;
}
