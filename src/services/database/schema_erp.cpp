#include "services/database/database_service.h"

#include "services/database/sql.h"

// Warehouses, warehouse stock, lots and the ERP order tables.

void DatabaseService::_createErpPhaseTwoTables(SQLite::Database &db)
{
    (void)db;
}
