#pragma once

#include <QStringList>

#include <SQLiteCpp/Database.h>

// Idempotent creator of the sixteen tax tables, their indexes, the guard triggers that keep final
// fiscal data unchanged, and the export-only seed for Iraq. It runs on the executor it is given and
// opens no transaction of its own.
class TaxComplianceSchema
{
public:
    static void create(SQLite::Database &db);
    // Drops every guard trigger (a restore writes rows the guards would refuse).
    static void dropGuards(SQLite::Database &db);
    // The guard triggers by name, in drop order.
    static const QStringList &guardNames();

private:
    static void _createGuards(SQLite::Database &db);
    static void _seedIraqExportProfile(SQLite::Database &db);
    static void _addColumnIfMissing(SQLite::Database &db);
};
