#include "services/database/database_service.h"

#include "services/database/sql.h"

// Chart of accounts, journals, integrity runs, period locks and document sequences.

void DatabaseService::_createAccountingTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createAccountingIntegrityTables(SQLite::Database &db)
{
    (void)db;
}

void DatabaseService::_createPhaseTwelveIntegrityTables(SQLite::Database &db)
{
    (void)db;
}
