#pragma once

#include <SQLiteCpp/Database.h>

#include <QString>

// Idempotent creator of the enterprise tables: companies, branches and the scope columns and
// guards.
class EnterpriseIntelligenceSchema
{
public:
    // The business tables that carry a company and branch.
    static const QStringList &scopedTables();

    static void create(SQLite::Database &db);
    // Puts the active scope back to company 1, branch 1 when the stored pair is not an active
    // branch of an active company.
    static void validateActiveScope(SQLite::Database &db);
    static void _createScopeGuards(SQLite::Database &db);
    static void _setting(
        SQLite::Database &db, const QString &key, const QString &value, bool replace);
};
