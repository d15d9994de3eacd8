#include "services/database/busy_wait.h"
#include "services/database/page_check.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

// The check of the file's pages on eight threads, several checks at once, over sound and damaged
// files; and connections waiting together for another one's lock.

using namespace std::chrono_literals;

namespace {

constexpr int pageSize = 4096;

// Tables deep enough for every thread to have subtrees of its own, overflowing rows and an index.
void makeFile(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT NOT NULL, b BLOB);"
            "CREATE INDEX t_a ON t(a);"
            "CREATE TABLE u(x TEXT, y REAL);"
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO t(a, b) SELECT printf('name%06d', i), randomblob(CASE i % 3 WHEN 0 THEN 10 WHEN 1 THEN 200 "
            "ELSE 5000 END) FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO u SELECT printf('u%d', i), i * 1.5 FROM n;"
            "DELETE FROM u WHERE rowid % 7 = 0;"
            "COMMIT;");
}

std::optional<QStringList> checkOf(const QString &path, int threads, QHash<quint32, quint32> *treePages = nullptr)
{
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    std::optional<integrity::FileStamp> stamp;
    const std::optional<QStringList> findings = integrity::pageCheck(connection, path, threads, 5, treePages, &stamp);
    sqlite3_close(connection);
    return findings;
}

int rootOf(const QString &path, const char *name)
{
    SQLite::Database db(path.toStdString());
    SQLite::Statement query(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?");
    query.bind(1, name);
    return query.executeStep() ? query.getColumn(0).getInt() : 0;
}

} // namespace

TEST(PageCheckThreads, ChecksRunTogetherOnEightThreadsEachAndAgree)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sound.db"));
    makeFile(path);
    QHash<quint32, quint32> alone;
    ASSERT_EQ(checkOf(path, 8, &alone), QStringList{QStringLiteral("ok")});
    std::vector<std::future<std::pair<std::optional<QStringList>, QHash<quint32, quint32>>>> checks;
    for (int i = 0; i < 3; ++i)
        checks.push_back(std::async(std::launch::async, [&path] {
            QHash<quint32, quint32> pages;
            std::optional<QStringList> findings = checkOf(path, 8, &pages);
            return std::make_pair(findings, pages);
        }));
    for (auto &check : checks) {
        const auto [findings, pages] = check.get();
        EXPECT_EQ(findings, QStringList{QStringLiteral("ok")});
        EXPECT_EQ(pages, alone) << "every thread's count of its trees' pages adds up the same";
    }
}

// Damage found by many threads at once: each finding is taken under the check's lock and the check
// stops at the most it gives.
TEST(PageCheckThreads, DamageFoundOnManyThreadsStopsTheCheckWithItsFindings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.db"));
    makeFile(path);
    const int index = rootOf(path, "t_a");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Every leaf of the index loses its fragment count, so that each thread finds some.
    for (int page = 2; page <= int(bytes.size() / pageSize); ++page) {
        unsigned char *at = reinterpret_cast<unsigned char *>(bytes.data()) + (page - 1) * pageSize;
        if (at[0] == 10 && page != index)
            at[7] = quint8(at[7] + 1);
    }
    file.seek(0);
    file.write(bytes);
    file.close();
    for (int round = 0; round < 4; ++round) {
        const std::optional<QStringList> findings = checkOf(path, 8);
        ASSERT_TRUE(findings);
        EXPECT_EQ(findings->size(), 5) << findings->join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(findings->join(QLatin1Char('\n')).contains(QLatin1String("Fragmentation")));
    }
}

// Connections on several threads wait together for another's lock; one thread asks meanwhile whether
// the program waits, another changes the wait.
TEST(LockWaitThreads, ConnectionsWaitTogetherForALockAndGoOnWhenItIsLetGo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.db"));
    makeFile(path);
    SQLite::Database holder(path.toStdString(), SQLite::OPEN_READWRITE);
    holder.exec("BEGIN EXCLUSIVE");
    std::atomic<bool> seen = false;
    std::atomic<bool> done = false;
    std::thread watcher([&] {
        while (!done) {
            seen = seen || sql::waitingForLock();
            sql::setLockWait(20s);
            std::this_thread::sleep_for(5ms);
        }
    });
    std::vector<std::future<int>> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.push_back(std::async(std::launch::async, [&path] {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
            sql::waitWhenBusy(db.getHandle());
            SQLite::Statement count(db, "SELECT COUNT(*) FROM u");
            return count.executeStep() ? count.getColumn(0).getInt() : -1;
        }));
    std::this_thread::sleep_for(700ms);
    holder.exec("COMMIT");
    for (auto &waiter : waiters)
        EXPECT_GT(waiter.get(), 0);
    done = true;
    watcher.join();
    sql::setLockWait(sql::defaultLockWait);
    EXPECT_TRUE(seen.load());
}
