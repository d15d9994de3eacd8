#include "services/database/database_service.h"
#include "services/database/integrity_gate.h"
#include "services/database/page_check.h"
#include "support/temp_data_folder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

// The check of a file's pages read straight from the file, against damage SQLite's own check finds.

namespace {

constexpr int pageSize = 4096;

// A small file with two tables of several levels, an index, rows that overflow their page and a
// page on the free list.
void makeFile(const QString &path, const char *mode = nullptr)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    if (mode)
        db.exec(mode);
    db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT NOT NULL, b BLOB);"
            "CREATE INDEX t_a ON t(a);"
            "CREATE TABLE u(x TEXT, y REAL);"
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO t(a, b) SELECT printf('name%05d', i), randomblob(CASE i % 3 WHEN 0 THEN 10 WHEN 1 THEN 100 "
            "ELSE 5000 END) FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO u SELECT substr('uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu', 1 + i % 50), i * 1.5 FROM n;"
            "DELETE FROM u WHERE rowid % 7 = 0;"
            "COMMIT;"
            "CREATE TABLE dropped(x);"
            "INSERT INTO dropped VALUES (1);"
            "DROP TABLE dropped;");
}

struct Pages
{
    QByteArray bytes;

    unsigned char *page(int number) { return reinterpret_cast<unsigned char *>(bytes.data()) + (number - 1) * pageSize; }
    int count() const { return int(bytes.size() / pageSize); }
};

int rootOf(const QString &path, const char *name)
{
    SQLite::Database db(path.toStdString());
    SQLite::Statement query(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?");
    query.bind(1, name);
    return query.executeStep() ? query.getColumn(0).getInt() : 0;
}

QStringList quickCheckOf(const QString &path)
{
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    const QStringList findings = integrity::quickCheck(connection);
    sqlite3_close(connection);
    return findings;
}

std::optional<QStringList> pageCheckOf(const QString &path, int threads)
{
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    const std::optional<QStringList> findings = integrity::pageCheck(connection, path, threads);
    sqlite3_close(connection);
    return findings;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(PageCheck, SoundFilesPassOnAnyNumberOfThreads)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.db"));
    makeFile(small);
    TempDataFolder folder;
    folder.database().database();
    folder.database().close();
    const QString program = folder.filePath(QStringLiteral("zelto_vizivoro.db"));
    for (const QString &path : {small, program}) {
        for (const int threads : {1, 4}) {
            const std::optional<QStringList> findings = pageCheckOf(path, threads);
            ASSERT_TRUE(findings) << path.toStdString();
            EXPECT_EQ(*findings, QStringList{QStringLiteral("ok")}) << path.toStdString() << " on " << threads;
        }
    }
}

TEST(PageCheck, FindsTheDamageTheWholeFileCheckFinds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.db"));
    makeFile(path);
    const QByteArray sound = bytesOf(path);
    const int t = rootOf(path, "t");
    const int index = rootOf(path, "t_a");
    const int u = rootOf(path, "u");
    // Both tables are deep enough that their roots are interior pages.
    ASSERT_EQ(sound.at((t - 1) * pageSize), 5);
    ASSERT_EQ(sound.at((u - 1) * pageSize), 5);

    const struct {
        const char *name;
        std::function<void(Pages &)> damage;
        const char *finding;
    } cases[] = {
        {"a page that is no b-tree page", [&](Pages &p) { std::memset(p.page(index), 0x5a, pageSize); },
         "not a b-tree page"},
        {"one child in two trees", [&](Pages &p) { std::memcpy(p.page(u) + 8, p.page(t) + 8, 4); },
         "2nd reference to page"},
        {"a cell pointer into the page header", [&](Pages &p) { qToBigEndian<quint16>(5, p.page(u) + 12); },
         "out of range"},
        {"a rowid out of order", [&](Pages &p) {
             unsigned char *root = p.page(t);
             const quint16 cell = qFromBigEndian<quint16>(root + 12);
             root[cell + 4] = 0x7f;
         },
         "out of order"},
        {"a free list one page short", [&](Pages &p) { qToBigEndian<quint32>(qFromBigEndian<quint32>(p.page(1) + 36) + 1, p.page(1) + 36); },
         "Freelist"},
        {"a free page left out of the free list", [&](Pages &p) {
             qToBigEndian<quint32>(0, p.page(1) + 32);
             qToBigEndian<quint32>(0, p.page(1) + 36);
         },
         "never used"},
        // SQLite refuses to read such a file at all.
        {"a header naming more pages than the file holds",
         [&](Pages &p) { qToBigEndian<quint32>(quint32(p.count() + 3), p.page(1) + 28); }, "malformed"},
    };
    ASSERT_GT(qFromBigEndian<quint32>(reinterpret_cast<const unsigned char *>(sound.constData()) + 36), 0u)
        << "the fixture has a free page";
    for (const auto &c : cases) {
        Pages pages{sound};
        c.damage(pages);
        writeBytes(path, pages.bytes);
        EXPECT_NE(quickCheckOf(path), QStringList{QStringLiteral("ok")}) << c.name << ": the fixture is not damaged";
        for (const int threads : {1, 4}) {
            const std::optional<QStringList> findings = pageCheckOf(path, threads);
            ASSERT_TRUE(findings) << c.name;
            EXPECT_TRUE(findings->join(QLatin1Char('\n')).contains(QLatin1String(c.finding)))
                << c.name << " on " << threads << ": " << findings->join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(PageCheck, LeavesFilesItCannotReadAloneToTheWholeFileCheck)
{
    const struct {
        const char *name;
        const char *mode;
    } cases[] = {
        {"write-ahead log", "PRAGMA journal_mode = WAL"},
        {"auto-vacuum", "PRAGMA auto_vacuum = FULL"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("small.db"));
        makeFile(path, c.mode);
        EXPECT_FALSE(pageCheckOf(path, 1)) << c.name;
    }
}
