/*
 * Checks how settings are read and written through the database service: fallbacks, replacement of
 * a value, batches that roll back, and the error a trigger raises. Several tests go around the
 * service with direct SQL, to plant triggers, store numbers or count rows. This lets them observe
 * what getSetting and saveSetting alone could not show.
 */
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

TEST(Settings, MissingRowGivesFallbackAndEmptyValueGivesEmpty)
{
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    EXPECT_EQ(db.getSetting(QStringLiteral("no_such_key"), QStringLiteral("fallback")), QStringLiteral("fallback"));
    EXPECT_EQ(db.getSetting(QStringLiteral("pin"), QStringLiteral("fallback")), QString());
    // A new database already has a row for this key, so the caller's "0" is not used.
    EXPECT_EQ(db.getSetting(QStringLiteral("usd_rate"), QStringLiteral("0")), QStringLiteral("1310"));
}

TEST(Settings, SavingTwiceKeepsOneRowWithTheSecondValue)
{
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    db.saveSetting(QStringLiteral("owner_name"), QStringLiteral("first"));
    db.saveSetting(QStringLiteral("owner_name"), QStringLiteral("second"));
    EXPECT_EQ(db.getSetting(QStringLiteral("owner_name")), QStringLiteral("second"));
    // Rows are counted directly because getSetting returns one value and would not reveal a second
    // row.
    EXPECT_EQ(sql::scalar(db.database(), QStringLiteral("SELECT COUNT(*) FROM settings WHERE key = 'owner_name'")).toInt(), 1);
}

TEST(Settings, BatchIsAllOrNothing)
{
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    // Key a has an old value and b has no row, so the checks cover both an overwritten value and a
    // new row being undone.
    db.saveSetting(QStringLiteral("a"), QStringLiteral("old-a"));
    // The third write fails inside the batch: a guard refuses that key.
    sql::exec(db.database(), QStringLiteral(
        "CREATE TRIGGER refuse_c BEFORE INSERT ON settings WHEN NEW.key = 'c' BEGIN SELECT RAISE(ABORT, 'NO_C'); END"));
    // RAISE(ABORT) undoes only its own statement. For a and b to be undone as well, the batch must
    // run inside one transaction.
    EXPECT_ANY_THROW(db.saveSettingsBatch({{QStringLiteral("a"), QStringLiteral("new-a")},
                                           {QStringLiteral("b"), QStringLiteral("new-b")},
                                           {QStringLiteral("c"), QStringLiteral("new-c")}}));
    EXPECT_EQ(db.getSetting(QStringLiteral("a")), QStringLiteral("old-a"));
    EXPECT_EQ(db.getSetting(QStringLiteral("b"), QStringLiteral("none")), QStringLiteral("none"));

    // The same two pairs succeed without c, so the failed batch left the connection usable.
    db.saveSettingsBatch({{QStringLiteral("a"), QStringLiteral("new-a")}, {QStringLiteral("b"), QStringLiteral("new-b")}});
    EXPECT_EQ(db.getSetting(QStringLiteral("a")), QStringLiteral("new-a"));
    EXPECT_EQ(db.getSetting(QStringLiteral("b")), QStringLiteral("new-b"));
}

TEST(Settings, GuardTriggerCodeArrivesAsStateError)
{
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    sql::exec(db.database(), QStringLiteral(
        "CREATE TRIGGER refuse_z BEFORE INSERT ON settings WHEN NEW.key = 'z' BEGIN SELECT RAISE(ABORT, 'NO_Z'); END"));
    // The exception is caught by hand so its text can be compared. FAIL covers the case of no
    // exception, and another type leaves the handler and fails the test.
    try {
        db.saveSetting(QStringLiteral("z"), QStringLiteral("1"));
        FAIL();
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "NO_Z");
    }
}

TEST(Settings, AValueStoredAsANumberIsReadAsItsText)
{
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    // saveSetting is given text, so numeric literals are written with direct SQL.
    sql::exec(db.database(), QStringLiteral("INSERT INTO settings(key, value) VALUES ('as_integer', 5), ('as_real', 1.5)"));
    EXPECT_EQ(db.getSetting(QStringLiteral("as_integer"), QStringLiteral("x")), QStringLiteral("5"));
    EXPECT_EQ(db.getSetting(QStringLiteral("as_real"), QStringLiteral("x")), QStringLiteral("1.5"));
}

TEST(Settings, EveryReadSeesTheNewestWriteOfAnyPath)
{
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    // This first read matters: if it left a cached copy behind, the read after the direct UPDATE
    // would still give 1310.
    EXPECT_EQ(db.getSetting(QStringLiteral("usd_rate")), QStringLiteral("1310"));
    sql::exec(db.database(), QStringLiteral("UPDATE settings SET value = '1500' WHERE key = 'usd_rate'"));
    EXPECT_EQ(db.getSetting(QStringLiteral("usd_rate")), QStringLiteral("1500"));
}
