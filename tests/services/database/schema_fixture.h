/*
 * Turns the state of a SQLite database into string lists that a test can compare with plain
 * equality, and turns a refused statement into a short text. Structure and data are captured by
 * separate functions, so a caller takes both lists before and after an operation and compares each
 * pair. The helpers borrow the caller's connection and keep no state of their own.
 */
#pragma once

#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/temp_data_folder.h"

#include <QCryptographicHash>
#include <QStringList>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <functional>

namespace schema_test {

inline QStringList columnsOf(SQLite::Database &db, const QString &table)
{
    QStringList names;
    for (const auto &row :
        sql::select(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), { table }))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// Every schema object with its SQL, in a stable order.
inline QStringList schemaObjects(SQLite::Database &db)
{
    QStringList objects;
    // Indexes that SQLite makes itself have a NULL sql column, and || with NULL gives NULL, so
    // IFNULL keeps their type and name in the list.
    for (const auto &row : sql::select(db,
             QStringLiteral("SELECT type || ':' || name || ':' || IFNULL(sql, '') AS o "
                            "FROM sqlite_master ORDER BY type, name")))
        objects << row.value(QStringLiteral("o")).toString();
    return objects;
}

// Row count and a hash of every value, per table.
inline QStringList tableContents(SQLite::Database &db)
{
    QStringList result;
    const auto tables = sql::select(
        db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (const auto &table : tables) {
        const QString name = table.value(QStringLiteral("name")).toString();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        int count = 0;
        // A placeholder cannot stand for an identifier, so the table name is quoted into the
        // statement.
        for (const auto &row : sql::select(
                 db, QStringLiteral("SELECT * FROM \"") + name + QStringLiteral("\" ORDER BY 1"))) {
            ++count;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                hash.addData(
                    (it.key() + QLatin1Char('=') + it.value().toString() + QLatin1Char(';'))
                        .toUtf8());
        }
        result << name + QLatin1Char(':') + QString::number(count) + QLatin1Char(':')
                + QString::fromLatin1(hash.result().toHex());
    }
    return result;
}

// Runs the statement and gives the code of the guard that refused it, or "" when it passed.
inline QString refusal(
    SQLite::Database &db, const QString &statement, const sql::Params &params = {})
{
    try {
        // Guard codes come back bare while other errors get the "other: " prefix, so a constraint
        // failure cannot pass for a guard code.
        sql::exec(db, statement, params);
        return {};
    } catch (const StateError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
}

inline qint64 insertProduct(SQLite::Database &db, const QString &sku, double stock, double cost = 1)
{
    sql::exec(db,
        QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES (?, "
                       "?, 2, ?, ?)"),
        { sku, sku, cost, stock });
    return sql::lastInsertId(db);
}

} // namespace schema_test
