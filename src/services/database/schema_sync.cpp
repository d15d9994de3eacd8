#include "services/database/database_service.h"

#include "services/database/sql.h"

// Ledger-dirty and sync-capture trigger families.

void DatabaseService::_createPhaseTenEnterpriseTables(SQLite::Database &db)
{
    (void)db;
}
