/*
 * Reads and writes text settings by key in the settings table, through two helpers that take the
 * connection, so single saves and the batch share the same SQL.
 */
#include "services/database/database_service.h"

#include "services/database/sql.h"

QString DatabaseService::_readSetting(SQLite::Database &db, const QString &key, const QString &fallback)
{
    const QVariant value
        = sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = ? LIMIT 1"), {key});
    // A missing row and a stored NULL both give the fallback, but a stored empty text is returned
    // as it is.
    if (!value.isValid() || value.isNull())
        return fallback;
    return value.toString();
}

void DatabaseService::_writeSetting(SQLite::Database &db, const QString &key, const QString &value)
{
    sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)"), {key, value});
}

QString DatabaseService::getSetting(const QString &key, const QString &fallback)
{
    return _readSetting(database(), key, fallback);
}

void DatabaseService::saveSetting(const QString &key, const QString &value)
{
    _writeSetting(database(), key, value);
}

void DatabaseService::saveSettingsBatch(const QList<std::pair<QString, QString>> &values)
{
    SQLite::Database &db = database();
    // One failed write undoes the whole batch; for a repeated key the last value stays.
    sql::transaction(db, [&] {
        for (const auto &[key, value] : values)
            _writeSetting(db, key, value);
    });
}
