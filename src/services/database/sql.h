#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <functional>

// Small helpers over SQLiteCpp used by every file of the data layer. Every outside value goes in as
// a bound parameter; only the program's own identifiers are ever spliced into SQL text.
namespace sql {

using Params = QList<QVariant>;

// Binds the values to the statement's positional parameters (1-based).
void bind(SQLite::Statement &statement, const Params &params);

// The column of the current row as a QVariant (null, integer, real, text or blob).
QVariant columnValue(const SQLite::Statement &statement, int index);
// The current row as a map of column name to value.
QVariantMap rowMap(const SQLite::Statement &statement);

// Runs one statement; returns the number of changed rows.
int exec(SQLite::Database &db, const QString &sqlText, const Params &params = {});
// Runs several statements without parameters (schema scripts).
void execScript(SQLite::Database &db, const QString &sqlText);
// All rows as maps.
QList<QVariantMap> select(SQLite::Database &db, const QString &sqlText, const Params &params = {});
// The first row, or an empty map.
QVariantMap selectOne(SQLite::Database &db, const QString &sqlText, const Params &params = {});
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(SQLite::Database &db, const QString &sqlText, const Params &params = {});
// Calls the visitor for every row.
void forEach(SQLite::Database &db, const QString &sqlText, const Params &params,
             const std::function<void(const SQLite::Statement &)> &visitor);

qint64 lastInsertId(SQLite::Database &db);

bool tableExists(SQLite::Database &db, const QString &table);
bool columnExists(SQLite::Database &db, const QString &table, const QString &column);
// A table's columns in their order, from the PRAGMA statement.
struct Column {
    QString name;
    bool notNull = false;
};
QList<Column> columnsOf(SQLite::Database &db, const QString &table);
bool triggerExists(SQLite::Database &db, const QString &trigger);
bool indexExists(SQLite::Database &db, const QString &index);
bool viewExists(SQLite::Database &db, const QString &view);

// Runs the work inside a transaction (BEGIN IMMEDIATE, or EXCLUSIVE when asked); commits when it
// returns, rolls back when it throws. SQLite errors of guard triggers come out as StateError.
enum class Lock { Deferred, Immediate, Exclusive };
void transaction(SQLite::Database &db, const std::function<void()> &work, Lock lock = Lock::Immediate);

template<typename T>
T transaction(SQLite::Database &db, const std::function<T()> &work, Lock lock = Lock::Immediate)
{
    T result{};
    transaction(db, [&] { result = work(); }, lock);
    return result;
}

// Runs the work inside a savepoint of the given name, which nests in the caller's transaction when
// there is one: released when the work returns, rolled back to and released when it throws (the
// exception goes on as it is).
void savepoint(SQLite::Database &db, const char *name, const std::function<void()> &work);

// Turns an exception thrown by SQLite into the system's own kinds: a guard trigger's
// RAISE(ABORT, 'CODE') becomes StateError("CODE"); other errors stay as they are.
[[noreturn]] void rethrowTranslated();

// Escapes the LIKE wildcards of a search text for use with ESCAPE '\'.
QString likePattern(const QString &text);

} // namespace sql
