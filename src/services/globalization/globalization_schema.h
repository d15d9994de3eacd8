#pragma once

#include <SQLiteCpp/Database.h>

// Idempotent creator and seeder of the globalization tables (business profile, currency registry,
// language packs, exchange rates).
class GlobalizationSchema
{
public:
    static void create(SQLite::Database &db);
    // Drops the guard triggers of these tables (a restore writes rows the guards would refuse).
    static void dropGuards(SQLite::Database &db);
    // Upserts the built-in Turkish language-pack row.
    static void activateCompiledTurkish(SQLite::Database &db);
};
