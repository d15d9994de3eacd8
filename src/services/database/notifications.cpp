#include "services/database/database_service.h"

#include "services/database/sql.h"

// The notification table, its triggers and readers.

void DatabaseService::_createNotificationTables(SQLite::Database &db)
{
    (void)db;
}

int DatabaseService::getUnreadNotificationCount()
{
    SQLite::Database &db = database();
    if (!sql::tableExists(db, QStringLiteral("app_notifications")))
        return 0;
    return sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE is_read = 0")).toInt();
}
