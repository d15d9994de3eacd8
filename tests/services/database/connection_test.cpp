/*
 * Checks what DatabaseService does when it opens a file: creating the schema, repairing an
 * up-to-date file, refusing a file it must not touch, and choosing the file name from the
 * workspace codes. The service opens on the first database() call and stays open until close() or
 * a change of workspace, so a test prepares its file or sets its hook before that call. Files are
 * prepared and inspected through separate SQLite handles where the service itself would change
 * them. The stored user_version steers the open: 0 runs the creators, 58 does not, and 60 is
 * refused.
 */
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/temp_data_folder.h"

#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace {

QStringList columnsOf(SQLite::Database &db, const QString &table)
{
    QStringList names;
    for (const auto &row : sql::select(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// Builds one "type:name:sql" string per object, sorted so that two lists can be compared directly.
// SQLite keeps no sql text for its automatic indexes, and joining with NULL gives NULL, so IFNULL
// is what keeps their names in the list.
QStringList schemaObjects(SQLite::Database &db)
{
    QStringList objects;
    for (const auto &row : sql::select(db, QStringLiteral("SELECT type || ':' || name || ':' || IFNULL(sql, '') AS o "
                                                          "FROM sqlite_master ORDER BY type, name")))
        objects << row.value(QStringLiteral("o")).toString();
    return objects;
}

} // namespace

TEST(OpenSequence, NewFileEndsAtVersion58WithBaseTablesAndSeeds)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    EXPECT_EQ(sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 58);
    for (const char *table : {"products", "customers", "invoices", "invoice_items", "expenses", "purchases", "settings"})
        EXPECT_TRUE(sql::tableExists(db, QString::fromLatin1(table))) << table;

    const QStringList productColumns = columnsOf(db, QStringLiteral("products"));
    for (const char *column : {"id", "name", "sku", "sale_price", "cost_price", "stock", "image_path", "category",
                               "groups_json", "description", "min_stock", "warranty_enabled", "warranty_months",
                               "unit_label", "package_unit_label", "package_factor", "is_active"})
        EXPECT_TRUE(productColumns.contains(QString::fromLatin1(column))) << column;
    EXPECT_TRUE(columnsOf(db, QStringLiteral("purchases")).contains(QStringLiteral("receipt_image_data")));

    const struct {
        const char *key;
        const char *value;
    } seeds[] = {
        {"shop_name", "ZELTO Zuzozuva"}, {"currency", "IQD"},       {"usd_rate", "1310"},
        {"pin", ""},                     {"app_language", "ku"},     {"app_theme_mode", "light"},
        {"notification_backup_cadence", "daily"}, {"profile_setup_complete", "0"}, {"manager_finance_pin", ""},
    };
    for (const auto &seed : seeds) {
        const QVariant value = sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = ?"),
                                           {QString::fromLatin1(seed.key)});
        // A missing row would also turn into an empty string in toString(), so presence is checked
        // separately from the value.
        ASSERT_TRUE(value.isValid()) << seed.key;
        EXPECT_EQ(value.toString(), QString::fromUtf8(seed.value)) << seed.key;
    }
}

TEST(OpenSequence, OpeningAnUpToDateFileAgainRunsNoCreator)
{
    TempDataFolder folder;
    folder.database().database();
    EXPECT_EQ(folder.database().schemaRunCount(), 1);
    const QStringList before = schemaObjects(folder.database().database());

    folder.database().close();
    // The hook is set only after the first open, because creating a new file has to run the
    // creators. From here on any step fails the test, and the run count must stay at 1 across the
    // close.
    folder.database().setSchemaStepHook([](const QString &step) { FAIL() << "creator ran: " << step.toStdString(); });
    SQLite::Database &db = folder.database().database();
    EXPECT_EQ(folder.database().schemaRunCount(), 1);
    EXPECT_EQ(schemaObjects(db), before);
}

TEST(OpenSequence, DriftRepairAddsTheReceiptImageColumn)
{
    TempDataFolder folder;
    {
        SQLite::Database raw(folder.filePath(QStringLiteral("zelto_vizivoro.db")).toStdString(),
                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The file claims version 58 but its purchases table lacks the column. The version alone
        // would call it up to date, so the open has to look at the columns themselves. The block
        // closes this handle before the service opens the file.
        raw.exec("CREATE TABLE purchases (id INTEGER PRIMARY KEY, reference_no TEXT)");
        raw.exec("PRAGMA user_version = 58");
    }
    SQLite::Database &db = folder.database().database();
    EXPECT_TRUE(columnsOf(db, QStringLiteral("purchases")).contains(QStringLiteral("receipt_image_data")));
}

// A file of this version made before the customer debt lists carries the narrower figures index.
TEST(OpenSequence, AnUpToDateFileGetsTheInvoiceFiguresIndexInPlaceOfTheOldOne)
{
    TempDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("zelto_vizivoro.db"));
    folder.database().database();
    folder.database().close();
    {
        SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE);
        // Only the index is swapped back and user_version stays 58, so the replacement cannot
        // depend on a version step.
        raw.exec("DROP INDEX idx_invoices_figures");
        raw.exec("CREATE INDEX idx_invoices_voided_amounts ON invoices(is_voided, total, paid)");
    }
    SQLite::Database &db = folder.database().database();
    folder.database().awaitIntegrityCheck();
    // The query returns a row only when the index exists, so a valid value is the answer and the 1
    // itself does not matter.
    const auto has = [&](const char *name) {
        return sql::scalar(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                           {QString::fromLatin1(name)})
            .isValid();
    };
    EXPECT_TRUE(has("idx_invoices_figures"));
    EXPECT_FALSE(has("idx_invoices_voided_amounts"));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 58);
}

TEST(OpenSequence, FailingCreatorRollsTheFileBack)
{
    TempDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("zelto_vizivoro.db"));
    {
        SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("CREATE TABLE keepme (id INTEGER PRIMARY KEY, note TEXT)");
        raw.exec("INSERT INTO keepme(note) VALUES ('old')");
        // Version 0 makes the open run the creators, while the keepme row stands for data that
        // must survive their failure.
        raw.exec("PRAGMA user_version = 0");
    }
    // The hook receives the name of each step, and an exception thrown from it leaves through
    // database() as a failing creator would.
    folder.database().setSchemaStepHook([](const QString &step) {
        if (step == QLatin1String("_createNotificationTables"))
            throw StateError(QStringLiteral("forced failure"));
    });
    EXPECT_THROW(folder.database().database(), StateError);
    EXPECT_FALSE(folder.database().isOpen());

    // The file is read through its own read-only handle, since asking the service again would
    // start another open. The old version, the absent products table and the kept row together
    // show that no half-built schema stayed behind.
    SQLite::Database raw(path.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(sql::scalar(raw, QStringLiteral("PRAGMA user_version")).toInt(), 0);
    EXPECT_FALSE(sql::tableExists(raw, QStringLiteral("products")));
    EXPECT_EQ(sql::scalar(raw, QStringLiteral("SELECT note FROM keepme")).toString(), QStringLiteral("old"));
}

TEST(OpenSequence, FileFromNewerVersionIsRefusedUnchanged)
{
    TempDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("zelto_vizivoro.db"));
    {
        SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("CREATE TABLE future (id INTEGER PRIMARY KEY)");
        raw.exec("PRAGMA user_version = 60");
    }
    // A try block is used instead of EXPECT_THROW because the message is checked too. FAIL() ends
    // the test if the open succeeds.
    try {
        folder.database().database();
        FAIL() << "a newer file was opened";
    } catch (const StateError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("newer version")));
    }
    SQLite::Database raw(path.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(sql::scalar(raw, QStringLiteral("PRAGMA user_version")).toInt(), 60);
}

TEST(OpenSequence, ConfigureTurnsOnForeignKeysAndOffRecursiveTriggers)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    // SQLite keeps both settings per connection and not in the file, so they have to be set on
    // every open.
    EXPECT_EQ(sql::scalar(db, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(sql::scalar(db, QStringLiteral("PRAGMA recursive_triggers")).toInt(), 0);
}

TEST(AddColumnIfMissing, AddsOnceAndKeepsExistingColumns)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    sql::exec(db, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT)"));
    // SQLite adds a NOT NULL column to an existing table only with a default that is not NULL, so
    // the definition carries one.
    DatabaseService::_addColumnIfMissing(db, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("TEXT NOT NULL DEFAULT 'x'"));
    DatabaseService::_addColumnIfMissing(db, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("TEXT NOT NULL DEFAULT 'x'"));
    // The name alone decides: asking for a as INTEGER neither fails nor adds a second column,
    // although a exists as TEXT. The new column b ends up last.
    DatabaseService::_addColumnIfMissing(db, QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("INTEGER"));
    EXPECT_EQ(columnsOf(db, QStringLiteral("t")), (QStringList{QStringLiteral("id"), QStringLiteral("a"), QStringLiteral("b")}));
}

// An active code that equals the legacy code, or is blank, gives the plain file name. Any other
// code becomes a suffix in lower case, with a run of other characters turned into one underscore:
// "Retail Shop" gives retail_shop and "A--B" gives a_b. So general_trade has no suffix only while
// it is also the legacy code.
TEST(Workspace, FileNameFollowsTheCodes)
{
    const struct {
        const char *active;
        const char *legacy;
        const char *file;
    } cases[] = {
        {"general_trade", "general_trade", "zelto_vizivoro.db"},
        {"Retail Shop", "general_trade", "zelto_vizivoro_retail_shop.db"},
        {"", "general_trade", "zelto_vizivoro.db"},
        {"   ", "x", "zelto_vizivoro.db"},
        {"A--B", "", "zelto_vizivoro_a_b.db"},
        {"general_trade", "", "zelto_vizivoro_general_trade.db"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DatabaseService::workspaceDatabaseFileName(QString::fromUtf8(c.active), QString::fromUtf8(c.legacy)),
                  QString::fromUtf8(c.file))
            << c.active << " / " << c.legacy;
    }
}

TEST(Workspace, ConfiguringTheSameCodesTwiceClosesOnlyOnce)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    service.database();
    service.configureWorkspace(QStringLiteral("general_trade"), QStringLiteral("general_trade"));
    // The first call closes the service even though these codes lead to the default file name, so
    // a caller has to ask for database() again. The same codes a second time leave the open
    // connection alone.
    EXPECT_FALSE(service.isOpen());
    service.database();
    service.configureWorkspace(QStringLiteral("general_trade"), QStringLiteral("general_trade"));
    EXPECT_TRUE(service.isOpen());
}

TEST(OpenSequence, AFailedOpenHoldsNothingAndTheNextUseOpensAgain)
{
    TempDataFolder folder;
    // The hook captures this flag by reference, so clearing it later lets the same hook pass
    // without being replaced.
    bool fail = true;
    folder.database().setSchemaStepHook([&](const QString &) {
        if (fail)
            throw StateError(QStringLiteral("forced failure"));
    });
    EXPECT_THROW(folder.database().database(), StateError);
    EXPECT_FALSE(folder.database().isOpen());
    fail = false;
    SQLite::Database &db = folder.database().database();
    EXPECT_EQ(sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 58);
    // The failed run is counted as well: one that threw and one that finished make 2.
    EXPECT_EQ(folder.database().schemaRunCount(), 2);
}

TEST(OpenSequence, ADeleteThatBreaksADeclaredForeignKeyFails)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    sql::execScript(db, QStringLiteral("CREATE TABLE parent_rows (id INTEGER PRIMARY KEY);"
                                       "CREATE TABLE child_rows (id INTEGER PRIMARY KEY, "
                                       "parent_id INTEGER NOT NULL REFERENCES parent_rows(id));"
                                       "INSERT INTO parent_rows VALUES (1);"
                                       "INSERT INTO child_rows VALUES (1, 1);"));
    // The reference declares no ON DELETE action, so SQLite refuses to remove a parent that still
    // has a child. This holds only while foreign_keys is on for the connection.
    EXPECT_ANY_THROW(sql::exec(db, QStringLiteral("DELETE FROM parent_rows WHERE id = 1")));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM parent_rows")).toInt(), 1);
}

TEST(OpenSequence, TheOpenFileLivesInTheWorkspaceFileOfTheChosenFolder)
{
    TempDataFolder folder;
    // The workspace is set before the first open, so the plain file must never appear: retail
    // differs from the legacy code and gets its own suffix.
    folder.database().configureWorkspace(QStringLiteral("retail"), QStringLiteral("general_trade"));
    folder.database().database();
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("zelto_vizivoro_retail.db"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("zelto_vizivoro.db"))));
}

// ---- Files that must not be opened for writing ----

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites one page of the file (1-based) with a pattern that is no b-tree page.
void damagePage(const QString &path, qint64 page, qint64 pageSize)
{
    QFile file(path);
    // ReadWrite keeps the other pages in place, whereas QFile would truncate the file with
    // WriteOnly alone.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page 3 of a file with 4096-byte pages starts at byte 8192.
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    file.write(QByteArray(int(pageSize), '\x5a'));
}

// Returns the message of a FormatError, or "opened" when nothing was thrown. An exception of
// another type passes through and fails the calling test.
QString openFailure(DatabaseService &service)
{
    try {
        service.database();
    } catch (const FormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("opened");
}

} // namespace

TEST(OpenSequence, AnEmptyFileIsRefusedAndLeftEmpty)
{
    TempDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("zelto_vizivoro.db"));
    // Opening for writing creates the file with 0 bytes, and the temporary QFile closes it at the
    // end of the statement. SQLite takes such a file for a new database, so without the refusal it
    // would be filled with a fresh schema.
    QFile(path).open(QIODevice::WriteOnly);
    const QString failure = openFailure(folder.database());
    EXPECT_TRUE(failure.contains(QStringLiteral("is empty (0 bytes)"))) << failure.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(OpenSequence, AFileWithADamagedPageIsRefusedBeforeAnyWrite)
{
    TempDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("zelto_vizivoro.db"));
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        SQLite::Database &db = folder.database().database();
        // The root page and the page size have to be read while the file is still whole. Closing
        // the service afterwards makes sure the damage is not done under an open connection.
        page = sql::scalar(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'settings'")).toLongLong();
        pageSize = sql::scalar(db, QStringLiteral("PRAGMA page_size")).toLongLong();
        folder.database().close();
    }
    damagePage(path, page, pageSize);
    // The reference bytes are taken after the damage, so the later comparison shows only what the
    // refused open changed.
    const QByteArray damaged = bytesOf(path);

    folder.reopen();
    const QString failure = openFailure(folder.database());
    EXPECT_TRUE(failure.contains(QStringLiteral("is damaged"))) << failure.toStdString();
    EXPECT_EQ(bytesOf(path), damaged) << "nothing was written into the damaged file";
    // A rollback journal left beside the file would be a sign that a write had begun.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
}
