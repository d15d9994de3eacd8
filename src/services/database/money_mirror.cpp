#include "services/database/database_service.h"

#include "services/database/sql.h"

// Minor-unit mirror of operational money columns.

void DatabaseService::_createPhaseThirteenEnterpriseFoundation(SQLite::Database &db)
{
    (void)db;
}
