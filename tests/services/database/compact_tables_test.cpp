#include "schema_test_helpers.h"
#include "support/temp_data_folder.h"

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace schema_test;

// The money mirror and the sync revisions and tombstones are tables of their own key. A file of
// this schema version made by an earlier build has them as rowid tables beside an index of the
// key; it gets the compact form on open, with every row as it was.

namespace {

const char *const compactTables[] = {"operational_money_amounts", "sync_entity_revisions", "sync_tombstones"};

// The schema objects of the compact tables (the tables and their indexes) by name.
QMap<QString, QString> schemaOf(SQLite::Database &db)
{
    QMap<QString, QString> objects;
    for (const char *table : compactTables) {
        for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?"),
                                                  {QString::fromLatin1(table)}))
            objects.insert(row.value(QStringLiteral("type")).toString() + QLatin1Char(' ')
                               + row.value(QStringLiteral("name")).toString(),
                           row.value(QStringLiteral("sql")).toString());
    }
    return objects;
}

// Every row of the compact tables, each value with its storage class.
QMap<QString, QStringList> rowsOf(SQLite::Database &db)
{
    QMap<QString, QStringList> tables;
    for (const char *table : compactTables) {
        QStringList rows;
        sql::forEach(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)), {},
                     [&](const SQLite::Statement &row) {
                         QStringList values;
                         for (int i = 0; i < row.getColumnCount(); ++i)
                             values << QStringLiteral("%1:%2:%3")
                                           .arg(QString::fromUtf8(row.getColumnName(i)))
                                           .arg(row.getColumn(i).getType())
                                           .arg(QString::fromUtf8(row.getColumn(i).getText()));
                         rows << values.join(QLatin1Char('|'));
                     });
        rows.sort();
        tables.insert(QString::fromLatin1(table), rows);
    }
    return tables;
}

// Rewrites the compact tables as the earlier build made them: the same columns in a rowid table,
// its key in an index of its own, the named indexes as they were, the rows in another order.
void makeOldForm(SQLite::Database &db, bool withoutChecks = false)
{
    for (const char *table : compactTables) {
        const QString name = QString::fromLatin1(table);
        QString create = sql::scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                     {name})
                             .toString();
        ASSERT_TRUE(create.contains(QLatin1String(" WITHOUT ROWID"))) << table;
        create.remove(QLatin1String(" WITHOUT ROWID"));
        if (withoutChecks)
            create.replace(QRegularExpression(QStringLiteral("CHECK \\(([^()]|\\([^()]*\\))*\\)")), QString());
        QStringList indexes;
        for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' "
                                                                     "AND tbl_name = ? AND sql IS NOT NULL"),
                                                  {name}))
            indexes << row.value(QStringLiteral("sql")).toString();
        sql::exec(db, QStringLiteral("CREATE TEMP TABLE kept AS SELECT * FROM ") + name);
        sql::exec(db, QStringLiteral("DROP TABLE ") + name);
        sql::exec(db, create);
        for (const QString &index : indexes)
            sql::exec(db, index);
        sql::exec(db, QStringLiteral("INSERT INTO %1 SELECT * FROM temp.kept ORDER BY random()").arg(name));
        sql::exec(db, QStringLiteral("DROP TABLE temp.kept"));
    }
}

} // namespace

TEST(CompactTables, AnOldFormFileGetsTheNewFormWithEveryRowAsItWas)
{
    TempDataFolder folder;
    QMap<QString, QString> newSchema;
    QMap<QString, QStringList> rows;
    {
        SQLite::Database &db = folder.database().database();
        newSchema = schemaOf(db);
        for (int i = 1; i <= 12; ++i)
            insertInvoice(db, QStringLiteral("INV-%1").arg(i), i % 3 ? QStringLiteral("IQD") : QStringLiteral("USD"), 1000.5 * i);
        const qint64 kept = insertProduct(db, QStringLiteral("P-1"));
        deleteProduct(db, insertProduct(db, QStringLiteral("P-2")));
        sql::exec(db, QStringLiteral("UPDATE products SET sale_price = 2500 WHERE id = ?"), {kept});
        sql::exec(db, QStringLiteral("UPDATE sync_entity_revisions SET server_revision = 1 WHERE entity_type = 'invoices'"));
        makeOldForm(db);
        rows = rowsOf(db);
        ASSERT_NE(schemaOf(db), newSchema);
        ASSERT_GT(rows.value(QStringLiteral("operational_money_amounts")).size(), 60);
        ASSERT_EQ(rows.value(QStringLiteral("sync_tombstones")).size(), 1);
    }
    folder.reopen();
    SQLite::Database &db = folder.database().database();
    folder.database().awaitIntegrityCheck();

    EXPECT_EQ(schemaOf(db), newSchema);
    EXPECT_EQ(rowsOf(db), rows);
    EXPECT_EQ(count(db, QStringLiteral("PRAGMA user_version")), DatabaseService::schemaVersion);
    EXPECT_EQ(text(db, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_TRUE(folder.database().validateOperationalMoneyIntegrity().isEmpty());

    // The triggers write into the new tables as before.
    const qint64 invoice = insertInvoice(db, QStringLiteral("INV-NEW"));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts WHERE entity_type = 'invoices' "
                                       "AND entity_id = ?"),
                    {QString::number(invoice)}),
              5);
    EXPECT_EQ(count(db, QStringLiteral("SELECT local_revision FROM sync_entity_revisions WHERE entity_type = 'invoices' "
                                       "AND entity_id = ?"),
                    {QString::number(invoice)}),
              1);
    // A record's next change raises its revision and replaces its one outbox event.
    const QString eventBefore = text(db, QStringLiteral("SELECT event_id FROM sync_change_outbox WHERE entity_type = "
                                                        "'invoices' AND entity_id = ?"),
                                     {QString::number(invoice)});
    sql::exec(db, QStringLiteral("UPDATE invoices SET total = total WHERE id = ?"), {invoice});
    const QVariantMap latest = sql::selectOne(db, QStringLiteral("SELECT event_id, local_revision FROM sync_change_outbox "
                                                                 "WHERE entity_type = 'invoices' AND entity_id = ?"),
                                              {QString::number(invoice)});
    EXPECT_NE(latest.value(QStringLiteral("event_id")).toString(), eventBefore);
    EXPECT_EQ(latest.value(QStringLiteral("local_revision")).toLongLong(), 2);

    // A second open finds nothing to convert.
    folder.reopen();
    SQLite::Database &again = folder.database().database();
    folder.database().awaitIntegrityCheck();
    EXPECT_EQ(schemaOf(again), newSchema);
}

// A row a new table refuses stops the conversion: the file stays in the old form, whole (the tables
// converted before it included), and works as before. The old tables here have no checks, so they
// take a minor unit or a revision the new ones refuse.
TEST(CompactTables, AConversionThatFailsLeavesTheOldFormWhole)
{
    struct Case {
        const char *what;
        const char *refusedRow;
    };
    const Case cases[] = {
        {"the first table", "INSERT INTO operational_money_amounts VALUES ('invoices', '999', 'total', 'IQD', 9, 1, 1, "
                            "'2026-12-15T10:00:00.000Z')"},
        {"the last table", "INSERT INTO sync_tombstones VALUES ('products', '999', 0, '2026-12-15 10:00:00')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDataFolder folder;
        QMap<QString, QStringList> rows;
        {
            SQLite::Database &db = folder.database().database();
            insertInvoice(db, QStringLiteral("INV-1"));
            makeOldForm(db, true);
            sql::exec(db, QString::fromLatin1(c.refusedRow));
            rows = rowsOf(db);
        }
        folder.reopen();
        SQLite::Database &db = folder.database().database();
        folder.database().awaitIntegrityCheck();

        EXPECT_EQ(rowsOf(db), rows);
        for (const char *table : compactTables)
            EXPECT_FALSE(text(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {QString::fromLatin1(table)})
                             .contains(QLatin1String("WITHOUT ROWID")))
                << table;
        const qint64 invoice = insertInvoice(db, QStringLiteral("INV-2"));
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts WHERE entity_type = 'invoices' "
                                           "AND entity_id = ?"),
                        {QString::number(invoice)}),
                  5);
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'invoices' "
                                           "AND entity_id = ?"),
                        {QString::number(invoice)}),
                  1);
    }
}
