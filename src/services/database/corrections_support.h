#pragma once

#include "core/json_text.h"
#include "services/database/sql.h"

#include <SQLiteCpp/Database.h>

#include <QString>

#include <functional>

// Small pieces shared by the corrective operations of the records store.
namespace corrections {

constexpr double stockTolerance = 0.0001;
constexpr double moneyTolerance = 0.001;
constexpr double dueTolerance = 0.01;

inline double positiveFactor(double factor)
{
    return factor > 0 ? factor : 1.0;
}

// The opposite amount, never a negative zero (the log's hash chain reads -0.0 back as 0).
inline double negated(double value)
{
    return value == 0 ? 0.0 : -value;
}

// Every row of the query as JSON objects whose members keep the column order.
core::JsonValue rowsJson(SQLite::Database &db, const QString &query, const sql::Params &params = {});
// The first row, or JSON null when there is none.
core::JsonValue rowJson(SQLite::Database &db, const QString &query, const sql::Params &params = {});

// Inserts the record's columns (its own column list, without "id"); returns the new id.
qint64 insertRecord(SQLite::Database &db, const QString &table, const QStringList &columns, const QVariantMap &values);
// Updates the record's columns (without "id") of the row with that id; returns the changed rows.
int updateRecord(SQLite::Database &db, const QString &table, const QStringList &columns, const QVariantMap &values,
                 qint64 id);

// Runs a step that follows a committed write. Its failure does not undo the write: the result is
// the "Saved, but ..." warning for the caller to show, or empty when the step succeeded.
QString afterCommit(const std::function<void()> &step);

// A wallet movement that the wallet corrections may change or delete (wallet_movement::isCorrectable).
bool isManualMovement(const QString &type, const QString &reference, const QString &transferGroup);

// Serials as the JSON list stored on invoice lines.
QString serialsJson(const QStringList &serials);

} // namespace corrections
