/*
 * Builds small SQLite files, damages chosen bytes or rows, and compares the threaded page check
 * and the gate's row check with the findings of the whole-file quick check. Byte damage is made on
 * a copy in memory and written over the file before a connection opens it. The later tests run an
 * IntegrityGate beside a connection that writes, first to see that checks step aside for a write,
 * then to see when a page check begun ahead may stand in for the gate's own. A gate lives in an
 * inner scope so that it is gone before its connection is closed.
 */
#include "services/database/database_service.h"
#include "services/database/integrity_gate.h"
#include "services/database/page_check.h"
#include "support/held_check.h"
#include "support/temp_data_folder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

// The check of a file's pages read straight from the file, against damage SQLite's own check finds.

namespace {

// The byte arithmetic below holds only for files of this page size. makeFile sets none, so it
// relies on SQLite's default of 4096.
constexpr int pageSize = 4096;

// A small file with two tables of several levels, an index, rows that overflow their page and a
// page on the free list.
void makeFile(const QString &path, const char *mode = nullptr)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Has to run before the first CREATE TABLE, because auto_vacuum can be turned on directly only
    // while the database has no tables.
    if (mode)
        db.exec(mode);
    // Every third row of t (i % 3 = 2) gets a blob of 5,000 bytes, more than a 4,096-byte page
    // holds, which forces overflow pages. Dropping the last table puts its page on the free list,
    // and deleting each seventh row leaves gaps inside the pages of u.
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

// An editable copy of a whole file. QByteArray shares its data until data() is called for writing,
// so edits here leave the source array intact and reach the disk only through writeBytes.
struct Pages
{
    QByteArray bytes;

    // SQLite numbers pages from 1: page 1 starts at byte 0 and page 2 at byte 4096. Passing 0
    // would point before the buffer.
    unsigned char *page(int number) { return reinterpret_cast<unsigned char *>(bytes.data()) + (number - 1) * pageSize; }
    // The leftmost leaf of the tree at `root` (a page of that tree's first cells).
    unsigned char *firstLeaf(int root)
    {
        unsigned char *at = page(root);
        // Types 2 and 5 are interior index and table pages. Their header is 12 bytes long, so the
        // first cell pointer is at offset 12, and the cell it names begins with the 4-byte number
        // of its left child. Page 1 is no valid root here, as its b-tree header comes after the
        // 100-byte file header.
        while (at[0] == 2 || at[0] == 5)
            at = page(int(qFromBigEndian<quint32>(at + qFromBigEndian<quint16>(at + 12))));
        return at;
    }
    int count() const { return int(bytes.size() / pageSize); }
};

// Returns 0 for an unknown name, which is never a real root because pages count from 1.
int rootOf(const QString &path, const char *name)
{
    SQLite::Database db(path.toStdString());
    SQLite::Statement query(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?");
    query.bind(1, name);
    return query.executeStep() ? query.getColumn(0).getInt() : 0;
}

// On a connection that may write: read-only, SQLite leaves the CHECK constraints out.
QStringList quickCheckOf(const QString &path)
{
    sqlite3 *connection = nullptr;
    // SQLite opens a file without reading its pages, so damage comes out in the findings and not
    // at this call.
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    const QStringList findings = integrity::quickCheck(connection);
    sqlite3_close(connection);
    return findings;
}

// No value means that the check declined the file, which differs from a list of findings; a file
// that passes gives the single entry "ok".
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

// Replaces the whole file, and the QFile closes on return, so a connection opened afterwards reads
// the new bytes. The return type has to stay void for ASSERT_TRUE to compile.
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
    // The program's database is opened and closed first, because the page check reads the file
    // itself and needs it finished on disk.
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
    // Both tables and the index are deep enough that their roots are interior pages.
    ASSERT_EQ(sound.at((t - 1) * pageSize), 5);
    // The cases below write at offsets 8 and 12 of these roots. Only on interior pages are those
    // the rightmost child and the first cell pointer; on a leaf, offset 8 would already be a cell
    // pointer.
    ASSERT_EQ(sound.at((u - 1) * pageSize), 5);
    ASSERT_EQ(sound.at((index - 1) * pageSize), 2);

    // Each `damage` edits one fresh copy, and `finding` is a part of the message expected for it.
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
             // An interior table cell is a 4-byte child number followed by the rowid as a varint.
             // 0x7f has its top bit clear, so it reads as the one-byte rowid 127, which is above
             // the key of the next cell.
             unsigned char *root = p.page(t);
             const quint16 cell = qFromBigEndian<quint16>(root + 12);
             root[cell + 4] = 0x7f;
         },
         "out of order"},
        {"two cells that share their bytes", [&](Pages &p) {
             // A leaf's header is 8 bytes long, so its first two cell pointers are at 8 and 10.
             // Copying one over the other makes both name the same cell.
             unsigned char *leaf = p.firstLeaf(index);
             std::memcpy(leaf + 10, leaf + 8, 2);
         },
         "multiple uses for byte"},
        {"a fragment count that is not the page's", [&](Pages &p) {
             // Byte 7 of the page header counts the fragmented free bytes; one more than the true
             // number no longer fits the gaps between the cells.
             unsigned char *leaf = p.firstLeaf(index);
             leaf[7] = quint8(leaf[7] + 1);
         },
         "Fragmentation"},
        {"a free list one page short", [&](Pages &p) { qToBigEndian<quint32>(qFromBigEndian<quint32>(p.page(1) + 36) + 1, p.page(1) + 36); },
         "Freelist"},
        {"a free page left out of the free list", [&](Pages &p) {
             // The file header keeps the first free-list page at offset 32 and the number of free
             // pages at 36. Clearing both gives a consistent empty list, so the free page belongs
             // to nothing. The case before raises only the count, which leaves the list shorter
             // than stated.
             qToBigEndian<quint32>(0, p.page(1) + 32);
             qToBigEndian<quint32>(0, p.page(1) + 36);
         },
         "never used"},
        // SQLite refuses to read such a file at all.
        {"a header naming more pages than the file holds",
         [&](Pages &p) { qToBigEndian<quint32>(quint32(p.count() + 3), p.page(1) + 28); }, "malformed"},
    };
    // With an empty free list, clearing its two header fields would change nothing and that case
    // would have no damage to find.
    ASSERT_GT(qFromBigEndian<quint32>(reinterpret_cast<const unsigned char *>(sound.constData()) + 36), 0u)
        << "the fixture has a free page";
    for (const auto &c : cases) {
        Pages pages{sound};
        c.damage(pages);
        writeBytes(path, pages.bytes);
        // Confirms that the damage is real by the whole-file check first, so that a harmless edit
        // cannot pass for a tested case.
        EXPECT_NE(quickCheckOf(path), QStringList{QStringLiteral("ok")}) << c.name << ": the fixture is not damaged";
        for (const int threads : {1, 4}) {
            const std::optional<QStringList> findings = pageCheckOf(path, threads);
            ASSERT_TRUE(findings) << c.name;
            // Looks for a part of the text because one damage can cause several findings: when u's
            // last child is overwritten with t's, u's former child is also left without a parent.
            EXPECT_TRUE(findings->join(QLatin1Char('\n')).contains(QLatin1String(c.finding)))
                << c.name << " on " << threads << ": " << findings->join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(PageCheck, LeavesFilesItCannotReadAloneToTheWholeFileCheck)
{
    // Both modes are recorded in the file and outlast the connection that set them. In write-ahead
    // mode newer pages may sit in a separate log, and auto-vacuum adds pointer-map pages that
    // belong to no tree.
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

TEST(PageCheck, CountsEachTreesPagesAndListsTheLargestTablesFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.db"));
    makeFile(path);
    {
        // The inner scope closes this connection before the check starts. An empty table still
        // owns its root page, so `tiny` counts as one page.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TABLE tiny(x)");
    }
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    QHash<quint32, quint32> treePages;
    const std::optional<QStringList> findings = integrity::pageCheck(connection, path, 4, 5, &treePages);
    ASSERT_TRUE(findings);
    ASSERT_EQ(*findings, QStringList{QStringLiteral("ok")});
    // Each tree's count is its b-tree pages, as SQLite's own page table counts them.
    SQLite::Database db(path.toStdString());
    // The pagetype filter leaves overflow pages out of the count, which matters for t and its long
    // blobs.
    SQLite::Statement trees(db, "SELECT rootpage, (SELECT COUNT(*) FROM dbstat WHERE dbstat.name = s.name "
                                "AND pagetype IN ('internal', 'leaf')) FROM sqlite_schema s WHERE rootpage > 0");
    int counted = 0;
    while (trees.executeStep()) {
        EXPECT_EQ(treePages.value(quint32(trees.getColumn(0).getInt())), quint32(trees.getColumn(1).getInt()))
            << "the tree at page " << trees.getColumn(0).getInt();
        ++counted;
    }
    // The four are t, t_a, u and tiny; sqlite_schema does not list itself. The count also shows
    // that the loop above did run.
    EXPECT_EQ(counted, 4);
    // t with its index is the largest; every table comes once.
    const QStringList tables = integrity::checkedTablesLargestFirst(connection, treePages);
    sqlite3_close(connection);
    EXPECT_EQ(tables, (QStringList{QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("sqlite_schema"),
                                   QStringLiteral("tiny")}));
}

namespace {

// The check of a file's rows on `connections` connections beside a connection of its own that
// writes; its findings.
QStringList rowsVerdict(const QString &path, int connections, IntegrityGate::TableCheck tableCheck = {},
                        const std::function<void(sqlite3 *guarded)> &whileChecking = {})
{
    sqlite3 *guarded = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &guarded, SQLITE_OPEN_READWRITE, nullptr);
    QStringList findings;
    {
        // `whileChecking` runs between the gate's start and the request for its findings, so it
        // can act on the file while the checks are under way.
        IntegrityGate gate(path, guarded, {}, std::move(tableCheck), connections);
        if (whileChecking)
            whileChecking(guarded);
        findings = gate.findings();
    }
    sqlite3_close(guarded);
    return findings;
}

} // namespace

TEST(IntegrityGateRows, EveryTableIsCheckedWhateverTheNumberOfConnections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.db"));
    makeFile(path);
    const QByteArray sound = bytesOf(path);
    // Rows that break a constraint sit in the smallest tables, which are checked last.
    const struct {
        const char *name;
        const char *damage;
        QStringList findings;
    } cases[] = {
        {"sound", "CREATE TABLE c(x INTEGER CHECK (x > 0)); INSERT INTO c VALUES (1)", {QStringLiteral("ok")}},
        {"a row breaking its table's CHECK",
         "CREATE TABLE c(x INTEGER CHECK (x > 0)); PRAGMA ignore_check_constraints = ON; INSERT INTO c VALUES (-1)",
         {QStringLiteral("CHECK constraint failed in c")}},
        {"a row breaking a CHECK in each of two tables",
         "CREATE TABLE c(x INTEGER CHECK (x > 0)); CREATE TABLE d(y TEXT CHECK (y <> 'no')); "
         "PRAGMA ignore_check_constraints = ON; INSERT INTO c VALUES (-1); INSERT INTO d VALUES ('no')",
         {QStringLiteral("CHECK constraint failed in c"), QStringLiteral("CHECK constraint failed in d")}},
    };
    for (const auto &c : cases) {
        writeBytes(path, sound);
        {
            // ignore_check_constraints belongs to the connection and is not stored in the file.
            // The bad row gets in here, while connections opened later still test the constraint.
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec(c.damage);
        }
        QStringList whole = quickCheckOf(path);
        // Sorted on both sides, because the order of findings may depend on which connection
        // finishes first.
        whole.sort();
        EXPECT_EQ(whole, c.findings) << c.name << ": the fixture";
        // Eight connections are more than the tables of any case, at most t, u, c, d and
        // sqlite_schema, so some of them find no table to take.
        for (const int connections : {1, 3, 8}) {
            QStringList findings = rowsVerdict(path, connections);
            findings.sort();
            EXPECT_EQ(findings, c.findings) << c.name << " on " << connections;
        }
    }
}

TEST(IntegrityGateRows, AWriteCommitsWhileEachConnectionIsReadingAndTheirTablesAreReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.db"));
    makeFile(path);
    constexpr int connections = 3;
    // Atomic because the table checks run on other threads than the one that waits for these
    // values.
    std::atomic<bool> released{false};
    std::atomic<int> reads{0};
    std::atomic<int> holding{0};
    // Each table's check first reads on (holding the file's read lock) until let go; a read that a
    // writer interrupts is given as interrupted.
    const auto held = [&](sqlite3 *connection, const QString &table, bool *interrupted, bool *gone) -> QStringList {
        // Counts every start of a table check, repeats included, which is how the test sees that a
        // table was taken again. Once `released` is set, a check skips the hold and goes straight
        // to the real work. `gone` is set to false on an interruption because the table still
        // exists.
        ++reads;
        if (!released
            && !holdReading(connection, "u", [&] { return released.load(); }, [&](bool on) { on ? ++holding : --holding; })) {
            *interrupted = true;
            *gone = false;
            return {QStringLiteral("interrupted")};
        }
        return integrity::tableCheck(connection, table, interrupted, gone);
    };
    // Polls for up to 2,000 x 5 ms = 10 seconds, then asks once more, so the result is the state
    // at the end of the wait.
    const auto waitFor = [](const std::function<bool()> &done) {
        for (int i = 0; i < 2000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    const QStringList findings = rowsVerdict(path, connections, held, [&](sqlite3 *guarded) {
        ASSERT_TRUE(waitFor([&] { return holding == connections; })) << "every connection is reading";
        const int before = reads;
        // The write runs on its own thread because it may block on the readers' locks; the wait of
        // 10 seconds then turns a blocked write into a failed expectation.
        std::future<int> write = std::async(std::launch::async, [guarded] {
            return sqlite3_exec(guarded, "INSERT INTO u VALUES ('written', 1)", nullptr, nullptr, nullptr);
        });
        const bool wrote = write.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(wrote) << "the write waits for reads that do not step aside";
        if (wrote) {
            EXPECT_EQ(write.get(), SQLITE_OK);
            // With three connections holding after their first read, `reads` has to go from 3 to
            // at least 6, and all three must be holding again.
            EXPECT_TRUE(waitFor([&] { return reads >= before + connections && holding == connections; }))
                << "each connection takes its table again after the write: " << reads - before << " reads";
        }
        // Must be set before this lambda ends. The future from std::async waits for its thread
        // when destroyed, so a write still blocked by the readers can finish only once they have
        // been let go.
        released = true;
    });
    EXPECT_EQ(findings, QStringList{QStringLiteral("ok")});
    SQLite::Database db(path.toStdString());
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM u WHERE x = 'written'").getInt(), 1);
}

TEST(PageCheck, TheFilesStampChangesWithACommittedWriteAndNotWithReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.db"));
    makeFile(path);
    sqlite3 *checking = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &checking, SQLITE_OPEN_READONLY, nullptr);
    std::optional<integrity::FileStamp> checked;
    ASSERT_EQ(integrity::pageCheck(checking, path, 2, 5, nullptr, &checked), QStringList{QStringLiteral("ok")});
    ASSERT_TRUE(checked);
    EXPECT_EQ(integrity::fileStamp(checking, path), checked) << "the same file, read again";
    {
        // This connection could write but only reads, so the stamp has to depend on what is
        // committed and not on how the file was opened.
        SQLite::Database reader(path.toStdString(), SQLite::OPEN_READWRITE);
        reader.execAndGet("SELECT COUNT(*) FROM t");
    }
    EXPECT_EQ(integrity::fileStamp(checking, path), checked) << "after another connection's read";
    {
        SQLite::Database writer(path.toStdString(), SQLite::OPEN_READWRITE);
        // Row 1 survives makeFile, which deletes multiples of 7, so the update changes a stored
        // value.
        writer.exec("UPDATE u SET y = y + 1 WHERE rowid = 1");
    }
    const std::optional<integrity::FileStamp> written = integrity::fileStamp(checking, path);
    ASSERT_TRUE(written);
    EXPECT_NE(written, checked) << "after a committed write";
    // The new number takes the place of the old one without needing another page, so the file's
    // size would not give this write away.
    EXPECT_NE(written->header, checked->header) << "the change counter alone tells the write";
    sqlite3_close(checking);
}

TEST(PagesCheckedAhead, TheGateTakesTheVerdictOnlyForItsOwnFileAsItWasChecked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.db"));
    const QString other = dir.filePath(QStringLiteral("other.db"));
    makeFile(path);
    makeFile(other);
    const QByteArray sound = bytesOf(path);
    const int index = rootOf(path, "t_a");
    // A page's damage written as a writer would: the header's change counter moves on.
    const auto damage = [&] {
        Pages pages{sound};
        std::memset(pages.page(index), 0x5a, pageSize);
        // SQLite keeps the change counter at offset 24 and repeats it at 92, and accepts the page
        // count in the header only while the two agree. Both move by one so that the damaged index
        // page is the only fault.
        for (const int at : {24, 92})
            qToBigEndian<quint32>(qFromBigEndian<quint32>(pages.page(1) + at) + 1, pages.page(1) + at);
        writeBytes(path, pages.bytes);
    };
    // `before` runs ahead of the early check and `after` once it is complete. `taken` tells
    // whether the gate used that verdict and `passed` what it concluded. A verdict with findings
    // is not taken either, as the last case shows.
    const struct {
        const char *name;
        std::function<void()> before;
        QString checkedAhead;
        std::function<void()> after;
        bool taken;
        bool passed;
    } cases[] = {
        {"the file as it was checked", {}, path, {}, true, true},
        {"a check begun for another file", {}, other, {}, false, true},
        {"the file damaged after its check", {}, path, damage, false, false},
        {"a damage the check ahead found", damage, path, {}, false, false},
    };
    for (const auto &c : cases) {
        writeBytes(path, sound);
        if (c.before)
            c.before();
        integrity::checkPagesAhead(c.checkedAhead);
        // Waiting here makes certain that the damage done by `after` comes later than the check
        // and not in the middle of it.
        integrity::awaitPagesAhead();
        if (c.after)
            c.after();
        sqlite3 *guarded = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &guarded, SQLITE_OPEN_READWRITE, nullptr);
        {
            IntegrityGate gate(path, guarded);
            EXPECT_EQ(gate.passed(), c.passed) << c.name;
            EXPECT_EQ(gate.pagesCheckedAhead(), c.taken) << c.name;
            const QStringList findings = gate.findings();
            if (c.passed)
                EXPECT_EQ(findings, QStringList{QStringLiteral("ok")}) << c.name;
            else
                EXPECT_TRUE(findings.join(QLatin1Char('\n')).contains(QLatin1String("not a b-tree page")))
                    << c.name << ": " << findings.join(QLatin1Char('\n')).toStdString();
        }
        sqlite3_close(guarded);
    }
    // A check begun for another file and not taken is dropped with the next one.
    writeBytes(path, sound);
    // The second call replaces the first. Nothing waits for it here, yet the gate is expected to
    // take its verdict, so the gate itself has to cope with a check that is still running.
    integrity::checkPagesAhead(other);
    integrity::checkPagesAhead(path);
    sqlite3 *guarded = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &guarded, SQLITE_OPEN_READWRITE, nullptr);
    {
        IntegrityGate gate(path, guarded);
        EXPECT_TRUE(gate.passed());
        EXPECT_TRUE(gate.pagesCheckedAhead());
    }
    sqlite3_close(guarded);
}
