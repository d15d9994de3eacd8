/*
 * Runs SQL through SQLiteCpp and turns values between QVariant and SQLite types. The query
 * functions prepare a statement, pass the parameters through bind, step it and read rows with
 * columnValue or rowMap, and the schema questions are built on scalar and forEach. SQLite errors
 * caught here go through rethrowTranslated, so a trigger's refusal reaches the caller as
 * StateError; savepoint passes exceptions on unchanged. A transaction must not be opened inside
 * another, as SQLite refuses a nested BEGIN; savepoint is the form that nests.
 */
#include "services/database/sql.h"

#include "core/errors.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <algorithm>

namespace sql {

void bind(SQLite::Statement &statement, const Params &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        const int index = i + 1;
        // Bound without a value, the parameter becomes SQL NULL. This covers the invalid QVariant
        // that columnValue gives for NULL, so a value read as NULL is written back as NULL.
        if (!value.isValid() || value.isNull()) {
            statement.bind(index);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            statement.bind(index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            statement.bind(index, static_cast<int64_t>(value.toLongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            statement.bind(index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // This form of bind lets SQLite copy the data, so the local bytes may go out of scope
            // before the statement runs.
            statement.bind(index, bytes.constData(), static_cast<int>(bytes.size()));
            break;
        }
        default:
            statement.bind(index, value.toString().toStdString());
        }
    }
}

// Columns count from 0 here, while bind's parameters count from 1. The type is that of the value
// stored in this row, not the declared column type, so one column can give different QVariant
// types from row to row.
QVariant columnValue(const SQLite::Statement &statement, int index)
{
    const SQLite::Column column = statement.getColumn(index);
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(column.getInt64());
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_TEXT:
        return QString::fromUtf8(column.getText(), column.getBytes());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes());
    default:
        return {};
    }
}

QVariantMap rowMap(const SQLite::Statement &statement)
{
    QVariantMap row;
    const int count = statement.getColumnCount();
    // Names are the map's keys, so when a join returns two columns of the same name, the later one
    // replaces the earlier. Give such columns an alias in the SQL.
    for (int i = 0; i < count; ++i)
        row.insert(QString::fromUtf8(statement.getColumnName(i)), columnValue(statement, i));
    return row;
}

// Must be called from inside a catch block: the bare throw raises the exception being handled, and
// with none it would end the program. Exceptions that do not come from SQLite, such as a
// StateError already translated by exec, pass through unchanged.
[[noreturn]] void rethrowTranslated()
{
    try {
        throw;
    } catch (const SQLite::Exception &error) {
        // Only the extended code tells a trigger's refusal from other constraint errors; a UNIQUE
        // violation stays an SQLite::Exception.
        if (error.getExtendedErrorCode() == SQLITE_CONSTRAINT_TRIGGER)
            throw StateError(QString::fromUtf8(error.what()));
        throw;
    }
}

int exec(SQLite::Database &db, const QString &sqlText, const Params &params)
{
    try {
        SQLite::Statement statement(db, sqlText.toStdString());
        bind(statement, params);
        return statement.exec();
    } catch (const SQLite::Exception &) {
        rethrowTranslated();
    }
}

void execScript(SQLite::Database &db, const QString &sqlText)
{
    try {
        db.exec(sqlText.toStdString());
    } catch (const SQLite::Exception &) {
        rethrowTranslated();
    }
}

void forEach(SQLite::Database &db, const QString &sqlText, const Params &params,
             const std::function<void(const SQLite::Statement &)> &visitor)
{
    try {
        SQLite::Statement statement(db, sqlText.toStdString());
        bind(statement, params);
        // The visitor gets the live statement, whose current row is valid only during that call,
        // so it must copy what it wants to keep.
        while (statement.executeStep())
            visitor(statement);
    } catch (const SQLite::Exception &) {
        rethrowTranslated();
    }
}

QList<QVariantMap> select(SQLite::Database &db, const QString &sqlText, const Params &params)
{
    // The rows are copied and the statement is closed before returning, so a caller may change the
    // same tables while it goes through the list.
    QList<QVariantMap> rows;
    forEach(db, sqlText, params, [&](const SQLite::Statement &statement) { rows.append(rowMap(statement)); });
    return rows;
}

QVariantMap selectOne(SQLite::Database &db, const QString &sqlText, const Params &params)
{
    try {
        SQLite::Statement statement(db, sqlText.toStdString());
        bind(statement, params);
        if (statement.executeStep())
            return rowMap(statement);
        return {};
    } catch (const SQLite::Exception &) {
        rethrowTranslated();
    }
}

QVariant scalar(SQLite::Database &db, const QString &sqlText, const Params &params)
{
    try {
        SQLite::Statement statement(db, sqlText.toStdString());
        bind(statement, params);
        // No row and a NULL in the first column both give an invalid QVariant, so callers cannot
        // tell them apart.
        if (statement.executeStep())
            return columnValue(statement, 0);
        return {};
    } catch (const SQLite::Exception &) {
        rethrowTranslated();
    }
}

qint64 lastInsertId(SQLite::Database &db)
{
    return db.getLastInsertRowid();
}

namespace {

// Selecting the constant 1 makes isValid mean that a row was found. The name is compared with
// regard to case, although SQLite itself ignores ASCII case in table names.
bool schemaHas(SQLite::Database &db, const char *type, const QString &name)
{
    return scalar(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?"),
                  {QString::fromLatin1(type), name})
        .isValid();
}

} // namespace

bool tableExists(SQLite::Database &db, const QString &table)
{
    return schemaHas(db, "table", table);
}

QList<Column> columnsOf(SQLite::Database &db, const QString &table)
{
    // The PRAGMA statement, not its table form: the first use of that on a connection declares a
    // virtual table, which the guard of a file check running aside takes for a write to the
    // schema and holds until the check is through.
    QString quoted = table;
    // The name cannot be a bound parameter in this statement, so quotes inside it are doubled: a"b
    // becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    QList<Column> columns;
    // Fields 1 and 3 of table_info are the column name and its NOT NULL flag. An unknown table
    // gives no rows, hence an empty list, and columnExists then answers false.
    forEach(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted), {},
            [&](const SQLite::Statement &statement) {
                columns.append({QString::fromUtf8(statement.getColumn(1).getText()),
                                statement.getColumn(3).getInt() != 0});
            });
    return columns;
}

bool columnExists(SQLite::Database &db, const QString &table, const QString &column)
{
    const QList<Column> columns = columnsOf(db, table);
    return std::any_of(columns.begin(), columns.end(), [&](const Column &c) { return c.name == column; });
}

bool triggerExists(SQLite::Database &db, const QString &trigger)
{
    return schemaHas(db, "trigger", trigger);
}

bool indexExists(SQLite::Database &db, const QString &index)
{
    return schemaHas(db, "index", index);
}

bool viewExists(SQLite::Database &db, const QString &view)
{
    return schemaHas(db, "view", view);
}

void transaction(SQLite::Database &db, const std::function<void()> &work, Lock lock)
{
    const char *begin = lock == Lock::Exclusive ? "BEGIN EXCLUSIVE"
        : lock == Lock::Immediate              ? "BEGIN IMMEDIATE"
                                               : "BEGIN";
    // BEGIN stands outside the try block that rolls back: if it fails because a transaction is
    // already open, a ROLLBACK here would throw away the caller's work.
    try {
        db.exec(begin);
    } catch (const SQLite::Exception &) {
        rethrowTranslated();
    }
    try {
        work();
        // COMMIT is inside the try block because it can fail, for example when the database is
        // busy, and leave the transaction open.
        db.exec("COMMIT");
    } catch (...) {
        // SQLite may already have rolled back by itself, and then ROLLBACK fails. That error is
        // dropped so that the first one, again the current exception after the inner catch, is the
        // one raised.
        try {
            db.exec("ROLLBACK");
        } catch (...) { }
        rethrowTranslated();
    }
}

void savepoint(SQLite::Database &db, const char *name, const std::function<void()> &work)
{
    const QByteArray savepointName(name);
    db.exec(("SAVEPOINT " + savepointName).constData());
    try {
        work();
    } catch (...) {
        db.exec(("ROLLBACK TO " + savepointName).constData());
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it must still be
        // released.
        db.exec(("RELEASE " + savepointName).constData());
        throw;
    }
    db.exec(("RELEASE " + savepointName).constData());
}

QString likePattern(const QString &text)
{
    QString escaped = text;
    // The backslash must come first, or those added for % and _ would be doubled in turn. The text
    // 50%_a becomes %50\%\_a%, already with the outer wildcards, so a further % added by a caller
    // does not change what matches.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace sql
