/*
 * Keeps one prepared statement per SQL text and uses it to execute, read one value or read rows.
 * The three runners share one path: _cachedStatement hands over the statement reset and without
 * bindings, then they bind the parameters, step it and reset it again. A text has a single
 * statement, so starting the same text again before the first run ends would restart it.
 */
#include "services/database/database_service.h"

#include "services/database/sql.h"

#include <SQLiteCpp/Exception.h>

SQLite::Statement &DatabaseService::_cachedStatement(const QString &sqlText)
{
    SQLite::Database &db = database();
    auto found = m_statements.find(sqlText);
    if (found == m_statements.end()) {
        try {
            found = m_statements.emplace(sqlText, std::make_unique<SQLite::Statement>(db, sqlText.toStdString())).first;
        } catch (const SQLite::Exception &) {
            sql::rethrowTranslated();
        }
    }
    SQLite::Statement &statement = *found->second;
    statement.reset();
    statement.clearBindings();
    return statement;
}

int DatabaseService::_cachedExec(const QString &sqlText, const QList<QVariant> &params)
{
    SQLite::Statement &statement = _cachedStatement(sqlText);
    try {
        sql::bind(statement, params);
        const int changes = statement.exec();
        statement.reset();
        return changes;
    } catch (const SQLite::Exception &) {
        // tryReset does not throw, so the SQLite error being handled stays the one that gets
        // translated.
        statement.tryReset();
        sql::rethrowTranslated();
    }
}

QVariant DatabaseService::_cachedScalar(const QString &sqlText, const QList<QVariant> &params)
{
    SQLite::Statement &statement = _cachedStatement(sqlText);
    try {
        sql::bind(statement, params);
        QVariant value;
        if (statement.executeStep())
            value = sql::columnValue(statement, 0);
        // Only the first row is read, so the statement may still be active; resetting it ends the
        // read.
        statement.reset();
        return value;
    } catch (const SQLite::Exception &) {
        statement.tryReset();
        sql::rethrowTranslated();
    }
}

QList<QVariantMap> DatabaseService::_cachedSelect(const QString &sqlText, const QList<QVariant> &params)
{
    SQLite::Statement &statement = _cachedStatement(sqlText);
    try {
        sql::bind(statement, params);
        QList<QVariantMap> rows;
        while (statement.executeStep())
            rows.append(sql::rowMap(statement));
        statement.reset();
        return rows;
    } catch (const SQLite::Exception &) {
        statement.tryReset();
        sql::rethrowTranslated();
    }
}
