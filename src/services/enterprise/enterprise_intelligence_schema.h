#pragma once

#include <SQLiteCpp/Database.h>

#include <QString>

// Idempotent creator of the enterprise tables (organisation, roles and users, shifts, budgets,
// projects, portal and webhooks, imports, drafts, insights, forecasts, recurring documents), the
// scope columns of the business tables and their guards.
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
    // The six system roles and their permissions, each only where missing.
    static void _seedRoles(SQLite::Database &db, const QString &createdAt);
    static void _setting(
        SQLite::Database &db, const QString &key, const QString &value, bool replace);
};
