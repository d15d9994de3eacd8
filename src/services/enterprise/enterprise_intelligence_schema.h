#pragma once

#include <SQLiteCpp/Database.h>

// Idempotent creator of the enterprise tables: companies, branches and the scope columns and guards.
class EnterpriseIntelligenceSchema
{
public:
    static void create(SQLite::Database &db);
};
