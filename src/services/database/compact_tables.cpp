#include "services/database/compact_tables.h"

#include "services/database/sql.h"

#include <SQLiteCpp/Database.h>

#include <exception>

namespace {

struct CompactTable {
    const char *name;
    const char *createSql;
    const char *keyColumns; // the order the rows are written back in, so that the pages come out full
};

const CompactTable compactTables[] = {
    {"operational_money_amounts", compact_tables::moneyMirrorSql, "entity_type, entity_id, field_name"},
    {"sync_entity_revisions", compact_tables::entityRevisionsSql, "entity_type, entity_id"},
    {"sync_tombstones", compact_tables::tombstonesSql, "entity_type, entity_id"},
};

bool inOldForm(SQLite::Database &db, const char *table)
{
    const QVariant text = sql::scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                      {QString::fromLatin1(table)});
    return text.isValid() && !text.toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
}

QString columnsOf(SQLite::Database &db, const char *table)
{
    QStringList columns;
    for (const sql::Column &column : sql::columnsOf(db, QString::fromLatin1(table)))
        columns << QLatin1Char('"') + column.name + QLatin1Char('"');
    return columns.join(QStringLiteral(", "));
}

// The rows wait in a temporary table while the table is made again under its own name (a rename
// would leave the name quoted in the schema), and go back in key order.
void rebuild(SQLite::Database &db, const CompactTable &table)
{
    const QString name = QString::fromLatin1(table.name);
    const QString columns = columnsOf(db, table.name);
    sql::exec(db, QStringLiteral("DROP TABLE IF EXISTS temp.compact_rows"));
    // Read in key order through the old key index, so neither step sorts.
    sql::exec(db, QStringLiteral("CREATE TEMP TABLE compact_rows AS SELECT %1 FROM main.%2 ORDER BY %3")
                      .arg(columns, name, QString::fromLatin1(table.keyColumns)));
    sql::exec(db, QStringLiteral("DROP TABLE main.") + name);
    sql::execScript(db, QString::fromLatin1(table.createSql));
    sql::exec(db, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM temp.compact_rows ORDER BY rowid")
                      .arg(name, columns));
    sql::exec(db, QStringLiteral("DROP TABLE temp.compact_rows"));
}

} // namespace

bool compact_tables::convert(SQLite::Database &db)
{
    bool due = false;
    for (const CompactTable &table : compactTables)
        due = due || inOldForm(db, table.name);
    if (!due)
        return false;
    // The old pages are let go without being zeroed first, which would write and journal each.
    const QVariant secureDelete = sql::scalar(db, QStringLiteral("PRAGMA secure_delete"));
    sql::scalar(db, QStringLiteral("PRAGMA secure_delete = FAST"));
    // A savepoint, since the first write may already hold a transaction when the file check ends.
    db.exec("SAVEPOINT compact_tables");
    try {
        for (const CompactTable &table : compactTables) {
            if (inOldForm(db, table.name))
                rebuild(db, table);
        }
    } catch (const std::exception &) {
        // The old form still serves every reader and writer; the next open tries again.
        db.exec("ROLLBACK TO compact_tables");
        db.exec("RELEASE compact_tables");
        sql::scalar(db, QStringLiteral("PRAGMA secure_delete = %1").arg(secureDelete.toInt()));
        return false;
    }
    db.exec("RELEASE compact_tables");
    sql::scalar(db, QStringLiteral("PRAGMA secure_delete = %1").arg(secureDelete.toInt()));
    return true;
}
