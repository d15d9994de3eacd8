/*
 * Checks how long a statement waits for another connection's lock, how that wait shows to other
 * threads, and which failures count as a lock's. The wait is one setting for the whole program, so
 * the tests change it through a scoped guard that puts the default back.
 */
#include "services/database/busy_wait.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/temp_data_folder.h"

#include <QElapsedTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

namespace {

// The wait of the program for the length of one test.
struct LockWaitFor
{
    explicit LockWaitFor(std::chrono::milliseconds wait) { sql::setLockWait(wait); }
    ~LockWaitFor() { sql::setLockWait(sql::defaultLockWait); }
};

} // namespace

TEST(LockWait, TheWaitIsThirtySecondsUnlessSet)
{
    EXPECT_EQ(sql::lockWait(), 30s);
    {
        const LockWaitFor shorter(250ms);
        EXPECT_EQ(sql::lockWait(), 250ms);
    }
    EXPECT_EQ(sql::lockWait(), 30s);
}

// Another connection holds the file's write lock: a statement waits the configured time, says it is
// waiting meanwhile, and then gives up with a failure known as a lock's.
TEST(LockWait, AStatementWaitsTheConfiguredTimeForAnotherConnectionsLockAndThenGivesUp)
{
    TempDataFolder folder;
    const QString path = folder.database().databasePath();
    // Opens the store first: the connections below are opened without the create flag and need the
    // file to exist.
    folder.database().database();
    SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
    // Exclusive, because outside WAL mode this keeps readers out too, and the waiting statement is
    // a read.
    other.exec("BEGIN EXCLUSIVE");
    SQLite::Database waiting(path.toStdString(), SQLite::OPEN_READONLY);
    // Installed before the 900 ms are set, so the handler has to follow a later change of the
    // setting.
    sql::waitWhenBusy(waiting.getHandle());

    const std::chrono::milliseconds wait = 900ms;
    const LockWaitFor configured(wait);
    EXPECT_FALSE(sql::waitingForLock());
    std::atomic<bool> saidSo = false;
    std::atomic<bool> done = false;
    // The read blocks this thread, so a second one has to look for the waiting flag.
    auto watcher = std::async(std::launch::async, [&] {
        while (!done) {
            saidSo = saidSo || sql::waitingForLock();
            std::this_thread::sleep_for(10ms);
        }
    });
    QElapsedTimer waited;
    waited.start();
    try {
        sql::scalar(waiting, QStringLiteral("SELECT COUNT(*) FROM settings"));
        ADD_FAILURE() << "the read went through the lock";
    } catch (const std::exception &error) {
        EXPECT_TRUE(sql::isLockTimeout(error)) << error.what();
        EXPECT_STREQ(error.what(), "database is locked");
    }
    // Taken before the watcher is joined, so its last sleep is not counted.
    const qint64 elapsed = waited.elapsed();
    done = true;
    watcher.get();
    EXPECT_GE(elapsed, wait.count());
    EXPECT_LT(elapsed, wait.count() * 2);
    EXPECT_TRUE(saidSo.load()) << "the wait was not seen";
    // Leaves the flag a moment to fall after the wait has ended.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(sql::waitingForLock()) << "a wait that ended is not a wait";

    // Once the lock is let go, the same statement goes through at once.
    other.exec("COMMIT");
    EXPECT_GT(sql::scalar(waiting, QStringLiteral("SELECT COUNT(*) FROM settings")).toInt(), 0);
}

TEST(LockWait, OnlyALocksFailureIsALockTimeout)
{
    EXPECT_TRUE(sql::isLockTimeout(SQLite::Exception("database is locked", SQLITE_BUSY)));
    EXPECT_FALSE(sql::isLockTimeout(SQLite::Exception("disk I/O error", SQLITE_IOERR)));
    // The same text in another exception type doesn't count, so the message alone is not enough.
    EXPECT_FALSE(sql::isLockTimeout(std::runtime_error("database is locked")));
}
