#include "fixture_loader.h"
#include "schema_test_helpers.h"
#include "support/temp_data_folder.h"

#include "core/clock.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A new file is made with its tables whole and then completed by the creators; it must come out as
// the creators alone make it, and as an old file comes out of its upgrade.

namespace {

// Every schema object by type and name, its SQL with runs of white space made one space.
QMap<QString, QString> schemaObjects(SQLite::Database &db)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QMap<QString, QString> objects;
    for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                                 "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        QString text = row.value(QStringLiteral("sql")).toString();
        text.replace(space, QStringLiteral(" "));
        // The space SQLite keeps before a column that ALTER TABLE appended is the only trace of it.
        text.replace(QStringLiteral(" ,"), QStringLiteral(","));
        objects.insert(row.value(QStringLiteral("type")).toString() + QLatin1Char(' ')
                           + row.value(QStringLiteral("name")).toString(),
                       text.trimmed());
    }
    return objects;
}

// PRAGMA table_info of every table, one line per column; `inOrder` keeps the columns' positions
// (an upgrade appends the columns it adds, so an upgraded table has them in another order).
QMap<QString, QStringList> tableColumns(SQLite::Database &db, bool inOrder = true)
{
    QMap<QString, QStringList> tables;
    for (const QVariantMap &table : sql::select(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        const QString name = table.value(QStringLiteral("name")).toString();
        QStringList columns;
        for (const QVariantMap &column : sql::select(db, QStringLiteral("SELECT * FROM pragma_table_info(?) ORDER BY cid"),
                                                     {name})) {
            QStringList parts;
            for (const char *key : {"cid", "name", "type", "notnull", "dflt_value", "pk"}) {
                if (inOrder || qstrcmp(key, "cid") != 0)
                    parts << column.value(QString::fromLatin1(key)).toString();
            }
            columns << parts.join(QLatin1Char('|'));
        }
        if (!inOrder)
            columns.sort();
        tables.insert(name, columns);
    }
    return tables;
}

// Every row of every table, with times and random event ids (which differ from one run to the next)
// masked.
QMap<QString, QStringList> tableRows(SQLite::Database &db)
{
    static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d[T ]\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?Z?$"));
    QMap<QString, QStringList> tables;
    for (const QVariantMap &table : sql::select(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        const QString name = table.value(QStringLiteral("name")).toString();
        QStringList rows;
        for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT * FROM \"%1\"").arg(name))) {
            QStringList values;
            for (auto it = row.begin(); it != row.end(); ++it) {
                const QString value = it.value().toString();
                const bool masked = time.match(value).hasMatch() || it.key() == QLatin1String("event_id");
                values << it.key() + QLatin1Char('=') + (masked ? QStringLiteral("<masked>") : value);
            }
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        tables.insert(name, rows);
    }
    return tables;
}

template <class Map>
void expectSameEntries(const Map &expected, const Map &actual, const char *what)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_TRUE(actual.contains(it.key())) << what << ": missing " << it.key().toStdString();
        if (actual.contains(it.key())) {
            EXPECT_EQ(actual.value(it.key()), it.value()) << what << ": " << it.key().toStdString();
        }
    }
    for (auto it = actual.begin(); it != actual.end(); ++it)
        EXPECT_TRUE(expected.contains(it.key())) << what << ": unexpected " << it.key().toStdString();
}

} // namespace

TEST(NewFileShape, AFreshFileIsWhatTheCreatorsAloneMake)
{
    TempDataFolder fresh;
    SQLite::Database &made = fresh.database().database();

    // The creators on an empty file of their own, with no tables given beforehand.
    QTemporaryDir folder;
    SQLite::Database alone(folder.filePath(QStringLiteral("alone.db")).toStdString(),
                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    DatabaseService service(folder.path());
    service._onConfigure(alone);
    sql::transaction(alone, [&] { service._onCreate(alone); });

    expectSameEntries(schemaObjects(alone), schemaObjects(made), "schema");
    expectSameEntries(tableColumns(alone), tableColumns(made), "columns");
    expectSameEntries(tableRows(alone), tableRows(made), "rows");
}

TEST(NewFileShape, AFreshFileHasTheShapeOfTheOldestFileUpgraded)
{
    TempDataFolder fresh;
    TempDataFolder old;
    fixture::build(old.database(), QStringLiteral("schema_v1.sql"));
    SQLite::Database &upgraded = old.database().database();
    SQLite::Database &made = fresh.database().database();

    // The tables' own text lists the columns in their order, which the columns below compare.
    const auto withoutTables = [](QMap<QString, QString> objects) {
        for (auto it = objects.begin(); it != objects.end();)
            it = it.key().startsWith(QLatin1String("table ")) ? objects.erase(it) : std::next(it);
        return objects;
    };
    expectSameEntries(withoutTables(schemaObjects(upgraded)), withoutTables(schemaObjects(made)), "schema");
    // Two columns stay as old files had them: the expense reference of the early versions, and the
    // cost lock that an old file's sale lines take unlocked, while a new file's lines are locked.
    const struct {
        const char *table;
        const char *upgraded;
        const char *made;
    } keptFromOldFiles[] = {
        {"expenses", "reference_no|TEXT|1|''|0", nullptr},
        {"invoice_items", "cost_snapshot_locked|INTEGER|1|0|0", "cost_snapshot_locked|INTEGER|1|1|0"},
    };
    QMap<QString, QStringList> upgradedColumns = tableColumns(upgraded, false);
    for (const auto &kept : keptFromOldFiles) {
        QStringList &columns = upgradedColumns[QString::fromLatin1(kept.table)];
        EXPECT_TRUE(columns.removeOne(QString::fromUtf8(kept.upgraded))) << kept.table;
        if (kept.made)
            columns.append(QString::fromUtf8(kept.made));
        columns.sort();
    }
    expectSameEntries(upgradedColumns, tableColumns(made, false), "columns");
}

TEST(NewFileShape, AFileLeftHalfMadeIsMadeAgainWhole)
{
    TempDataFolder folder;
    const QString path = folder.database().databasePath();
    // A start that stopped half-way leaves only the temporary file, with some tables in it.
    {
        SQLite::Database partial((path + QStringLiteral(".creating")).toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        partial.exec("CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT)");
    }
    SQLite::Database &db = folder.database().database();
    EXPECT_EQ(schema_test::count(db, QStringLiteral("PRAGMA user_version")), DatabaseService::schemaVersion);
    EXPECT_GT(schema_test::count(db, QStringLiteral("SELECT count(*) FROM pragma_table_info('products') "
                                                    "WHERE name = 'is_active'")),
              0);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".creating")));
}

// The seeds' times and random ids are made when the file is, not kept from the build: a file takes
// the time of its own making, and no two files share a random id (a peer tells changes apart by
// them).
TEST(NewFileShape, AFreshFileMakesItsSeedTimesAndRandomIdsWhenItIsMade)
{
    static const QRegularExpression randomId(QStringLiteral("^[0-9a-f]{32}$"));
    struct Made
    {
        QSet<QString> values;
        QSet<QString> randomIds;
    };
    const auto makeAt = [&](const QDateTime &moment) {
        core::Clock::setNow(moment);
        TempDataFolder folder;
        SQLite::Database &db = folder.database().database();
        core::Clock::reset();
        Made made;
        for (const QVariantMap &table : sql::select(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT * FROM \"%1\"")
                                                              .arg(table.value(QStringLiteral("name")).toString()))) {
                for (const QVariant &value : row) {
                    made.values.insert(value.toString());
                    if (randomId.match(value.toString()).hasMatch())
                        made.randomIds.insert(value.toString());
                }
            }
        }
        return made;
    };
    const QDateTime first(QDate(2027, 3, 4), QTime(5, 6, 7, 891), Qt::UTC);
    const QDateTime second(QDate(2028, 9, 10), QTime(11, 12, 13, 141), Qt::UTC);
    const Made a = makeAt(first);
    const Made b = makeAt(second);
    EXPECT_TRUE(a.values.contains(core::isoUtc(first)));
    EXPECT_TRUE(b.values.contains(core::isoUtc(second)));
    EXPECT_TRUE(a.values.contains(core::isoLocal(first.toLocalTime())));
    EXPECT_FALSE(b.values.contains(core::isoUtc(first)));
    EXPECT_FALSE(a.randomIds.intersects(b.randomIds));
}
