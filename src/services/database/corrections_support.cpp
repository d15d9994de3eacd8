/*
 * Gives the correction code its shared helpers: rows read as JSON, records inserted or updated
 * from a map of values, and the manager check. The column list passed in, not the map, decides
 * what is written, and the id column is left out of both kinds of write. Table, column and query
 * texts go into the SQL as given; only values are bound.
 */
#include "services/database/corrections_support.h"

#include "core/errors.h"
#include "models/wallet_movement_rules.h"
#include "services/database/database_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <SQLiteCpp/Statement.h>

namespace corrections {

bool isManualMovement(const QString &type, const QString &reference, const QString &transferGroup)
{
    return wallet_movement::isCorrectable(type, reference, transferGroup);
}

core::JsonValue rowsJson(SQLite::Database &db, const QString &query, const sql::Params &params)
{
    core::JsonValue rows = core::JsonValue::array();
    sql::forEach(db, query, params, [&](const SQLite::Statement &statement) {
        core::JsonValue row = core::JsonValue::object();
        for (int column = 0; column < statement.getColumnCount(); ++column) {
            row.insert(QString::fromUtf8(statement.getColumnName(column)),
                       core::JsonValue::fromVariant(sql::columnValue(statement, column)));
        }
        rows.append(row);
    });
    return rows;
}

core::JsonValue rowJson(SQLite::Database &db, const QString &query, const sql::Params &params)
{
    const core::JsonValue rows = rowsJson(db, query, params);
    // No row gives a default JsonValue rather than an empty object. The query is read to its end
    // even so, so a caller expecting many matches should limit it.
    return rows.items().empty() ? core::JsonValue() : rows.items().front();
}

namespace {

QStringList withoutId(const QStringList &columns)
{
    QStringList result = columns;
    result.removeAll(QStringLiteral("id"));
    return result;
}

} // namespace

qint64 insertRecord(SQLite::Database &db, const QString &table, const QStringList &columns, const QVariantMap &values)
{
    const QStringList names = withoutId(columns);
    sql::Params params;
    QStringList marks;
    for (const QString &name : names) {
        // A column the map lacks still adds a parameter, which keeps marks and values in step: id,
        // title, amount gives (title, amount) VALUES (?, ?).
        params.append(values.value(name));
        marks.append(QStringLiteral("?"));
    }
    sql::exec(db, QStringLiteral("INSERT INTO %1(%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")),
                                                                      marks.join(QStringLiteral(", "))),
              params);
    return sql::lastInsertId(db);
}

int updateRecord(SQLite::Database &db, const QString &table, const QStringList &columns, const QVariantMap &values,
                 qint64 id)
{
    QStringList assignments;
    sql::Params params;
    for (const QString &name : withoutId(columns)) {
        assignments.append(name + QStringLiteral(" = ?"));
        params.append(values.value(name));
    }
    // Bound last, because the mark of the WHERE follows those of the SET list.
    params.append(id);
    return sql::exec(db, QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, assignments.join(QStringLiteral(", "))),
                     params);
}

QString afterCommit(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &error) {
        // The step runs once the data is saved, so its failure comes back as text instead of an
        // exception; an empty string means it succeeded.
        return QStringLiteral("Saved, but the ledger could not be brought up to date: ") + core::errorText(error);
    }
    return {};
}

QString serialsJson(const QStringList &serials)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(serials)).toJson(QJsonDocument::Compact));
}

} // namespace corrections

bool DatabaseService::managerPinIsSet()
{
    SQLite::Database &db = database();
    // Either key is enough, and a value of blanks counts as not set.
    for (const char *key : {"manager_finance_pin_hash", "manager_finance_pin"}) {
        if (!_readSetting(db, QString::fromLatin1(key)).trimmed().isEmpty())
            return true;
    }
    return false;
}

void DatabaseService::_requireManagerApproval(const ManagerCheck &check)
{
    // A given check decides alone; without one, approval holds only while no PIN is set.
    const bool approved = check ? check() : !managerPinIsSet();
    if (!approved)
        throw StateError(QStringLiteral("Manager PIN verification is required."));
}
