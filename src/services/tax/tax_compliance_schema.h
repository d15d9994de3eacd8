#pragma once

#include <SQLiteCpp/Database.h>

// Idempotent creator of the tax tables with their guards and seeds.
class TaxComplianceSchema
{
public:
    static void create(SQLite::Database &db);
    // Drops the guard triggers of these tables (a restore writes rows the guards would refuse).
    static void dropGuards(SQLite::Database &db);
};
