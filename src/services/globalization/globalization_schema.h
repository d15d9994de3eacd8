#pragma once

#include <QString>

#include <SQLiteCpp/Database.h>

// Idempotent creator and seeder of the twelve globalization tables, their indexes and their guard
// triggers. Seed rows are inserted only where their key is free, so a user's changes survive.
class GlobalizationSchema
{
public:
    static void create(SQLite::Database &db);
    // Drops the fourteen guard triggers (a restore writes rows the guards would refuse).
    static void dropGuards(SQLite::Database &db);
    // Upserts the built-in Turkish language-pack row.
    static void activateCompiledTurkish(SQLite::Database &db);

    // One numbering row per document type for the country and language, unless present.
    static void ensureDocumentProfiles(SQLite::Database &db, const QString &countryCode, const QString &languageCode,
                                       const QString &time);
    static QString fullAddressTemplate();
    static QString exportAdapterConfig();
    static QString compiledTurkishPackJson();
};
