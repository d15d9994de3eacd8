/*
 * Tests how the program settles on the folder for its databases: it lists candidates, puts those
 * already holding a database first, weighs copies by their last write, probes for write access and
 * brings missing files over from older folders. Most tests lay out files under a temporary root,
 * then call either one helper or configureDesktopDatabaseFactory, which runs the whole choice and
 * leaves its result in databasesPath(). That path is shared by the whole process. The last group
 * sets environment variables instead and covers the choice made ahead by a ChooseAhead object,
 * which the next configure call picks up.
 */
#include "core/data_folder.h"
#include "core/clock.h"
#include "core/errors.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace database_desktop;

namespace {

const QString app = QString::fromLatin1(applicationFolderName);

// Creates the parent folders as well. The ASSERT leaves only this helper, so after a failed open
// the calling test still goes on, already marked as failed.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A missing file and an empty one both give an empty array, so tests that care about the
// difference ask QFileInfo::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only files are listed, sorted by name, including hidden ones so that a forgotten probe file
// would show. Subfolders are left out.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Four per-user folders under one temporary root, in the shape the system gives them.
class DataFolderTest : public ::testing::Test
{
protected:
    // Made anew for each test and removed with everything in it when the fixture is destroyed.
    QTemporaryDir root;

    // Only builds the path and creates nothing, so each test decides which folders exist.
    QString base(const char *name) const { return root.filePath(QString::fromLatin1(name)); }
    // The values are given by position: local, roaming, profile, support.
    CandidateEnvironment environment() const
    {
        return {base("local"), base("roaming"), base("profile"), base("support")};
    }
    QString local() const { return base("local") + QLatin1Char('/') + app + QStringLiteral("/databases"); }
    QString roaming() const { return base("roaming") + QLatin1Char('/') + app + QStringLiteral("/databases"); }
    // The profile value names the user's home, so the usual AppData/Local part has to be added
    // before the application folder.
    QString profile() const
    {
        return base("profile") + QStringLiteral("/AppData/Local/") + app + QStringLiteral("/databases");
    }
    QString support() const { return base("support") + QLatin1Char('/') + app + QStringLiteral("/databases"); }
};

} // namespace

TEST_F(DataFolderTest, CandidatesFollowTheFixedOrder)
{
    // The support folder gives two candidates: the application's folder below it and, last of all,
    // the folder itself.
    EXPECT_EQ(_databaseCandidates(environment()),
              (QStringList{local(), roaming(), profile(), support(), base("support")}));
}

TEST_F(DataFolderTest, EmptyMissingOrRelativeValuesAddNoCandidate)
{
    // Blank, null and relative values are all treated as not set, so a relative path cannot make
    // the choice depend on the working directory.
    CandidateEnvironment values{QStringLiteral("   "), QString(), QStringLiteral("relative/home"), QString()};
    EXPECT_TRUE(_databaseCandidates(values).isEmpty());

    values.applicationSupport = base("support");
    EXPECT_EQ(_databaseCandidates(values), (QStringList{support(), base("support")}));

    // Surrounding spaces are trimmed before the value is used.
    values.localAppData = QStringLiteral("  ") + base("local") + QStringLiteral("  ");
    EXPECT_EQ(_databaseCandidates(values).value(0), local());
}

TEST_F(DataFolderTest, TheSameFolderIsListedOnce)
{
    // The second value is the same folder spelled differently. Paths are compared in their
    // normalised form, and the first mention keeps the place.
    CandidateEnvironment values{base("local"), base("local") + QStringLiteral("/./"), QString(), QString()};
    EXPECT_EQ(_databaseCandidates(values), QStringList{local()});
}

TEST_F(DataFolderTest, LetterCaseMakesDifferentFoldersOnThisPlatform)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "paths ignore case here";
#endif
    // Neither folder exists, so the comparison works on the path text alone.
    CandidateEnvironment values{base("local"), base("LOCAL"), QString(), QString()};
    EXPECT_EQ(_databaseCandidates(values).size(), 2);
}

TEST_F(DataFolderTest, FoldersHoldingADatabaseComeFirstInTheirOrder)
{
    writeFile(support() + QStringLiteral("/zelto_vizivoro.db"), "x");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro_retail.db"), "x");
    writeFile(local() + QStringLiteral("/notes.txt"), "x");
    // Roaming and support move to the front but keep their order between themselves, and so do the
    // others behind them. The content "x" shows that the name alone decides, and notes.txt does
    // not count for the local folder.
    EXPECT_EQ(_databaseCandidates(environment()),
              (QStringList{roaming(), support(), local(), profile(), base("support")}));
}

TEST(DataFolderNames, PatternsAreCaseSensitive)
{
    // The copy pattern accepts every database name and also the -wal and -shm companions, but not
    // -journal. A suffix after the underscore must not be empty and must not hold capitals.
    const struct {
        const char *name;
        bool database;
        bool copy;
    } cases[] = {
        {"zelto_vizivoro.db", true, true},
        {"zelto_vizivoro_retail_2.db", true, true},
        {"zelto_vizivoro.db-wal", false, true},
        {"zelto_vizivoro_retail.db-shm", false, true},
        {"zelto_vizivoro.db-journal", false, false},
        {"ZELTO_VIZIVORO.db", false, false},
        {"zelto_vizivoro_Retail.db", false, false},
        {"zelto_vizivoro.DB", false, false},
        {"zelto_vizivoro_.db", false, false},
        {"old_zelto_vizivoro.db", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(matchesDatabaseName(QString::fromLatin1(c.name)), c.database) << c.name;
        EXPECT_EQ(matchesCopyName(QString::fromLatin1(c.name)), c.copy) << c.name;
    }
}

TEST_F(DataFolderTest, ContainsOnlyCountsDatabaseFilesDirectlyInTheFolder)
{
    // A folder that does not exist simply holds no database.
    EXPECT_FALSE(_containsZeltoDatabase(local()));
    writeFile(local() + QStringLiteral("/ZELTO_VIZIVORO.db"), "x");
    writeFile(local() + QStringLiteral("/inner/zelto_vizivoro.db"), "x");
    writeFile(local() + QStringLiteral("/zelto_vizivoro.db-wal"), "x");
    // None of the three counts: one name is in capitals, one file lies a level deeper, and a -wal
    // file without its database is no database.
    EXPECT_FALSE(_containsZeltoDatabase(local()));
    writeFile(local() + QStringLiteral("/zelto_vizivoro.db"), "x");
    EXPECT_TRUE(_containsZeltoDatabase(local()));
}

TEST_F(DataFolderTest, NoDatabaseAnywhereCreatesAndChoosesTheFirstCandidate)
{
    configureDesktopDatabaseFactory(environment());
    EXPECT_EQ(databasesPath(), local());
    EXPECT_TRUE(QFileInfo(local()).isDir());
    // Choosing a folder includes writing a probe database into it, which must be gone afterwards.
    EXPECT_TRUE(entries(local()).isEmpty()) << "the probe leaves nothing behind";
}

TEST_F(DataFolderTest, ADatabaseOnlyInTheRoamingFolderIsChosenThereAndNothingIsCopied)
{
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro.db"), "roaming");
    configureDesktopDatabaseFactory(environment());
    EXPECT_EQ(databasesPath(), roaming());
    // The folder that holds the data comes first and works, so the local one is not even created.
    EXPECT_FALSE(QFileInfo::exists(local()));
}

TEST_F(DataFolderTest, LocalFolderKeepsItsPlaceAndReceivesTheFilesItLacks)
{
    writeFile(local() + QStringLiteral("/zelto_vizivoro.db"), "local main");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro.db"), "roaming main");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro.db-wal"), "roaming main wal");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro_retail.db"), "retail");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro_retail.db-wal"), "retail wal");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro_retail.db-shm"), "retail shm");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro_orphan.db-wal"), "no main file");
    writeFile(roaming() + QStringLiteral("/ZELTO_VIZIVORO_UPPER.db"), "capitals");

    configureDesktopDatabaseFactory(environment());

    EXPECT_EQ(databasesPath(), local());
    // Only the retail set arrives, with both companions. The -wal without a main file and the name
    // in capitals stay behind, and the -wal of the main database is not copied because the local
    // folder has a main file of its own. SQLite would otherwise take that journal for the local
    // file's.
    EXPECT_EQ(entries(local()),
              (QStringList{QStringLiteral("zelto_vizivoro.db"), QStringLiteral("zelto_vizivoro_retail.db"),
                           QStringLiteral("zelto_vizivoro_retail.db-shm"),
                           QStringLiteral("zelto_vizivoro_retail.db-wal")}));
    EXPECT_EQ(readFile(local() + QStringLiteral("/zelto_vizivoro.db")), "local main")
        << "an existing file is never replaced, nor given a foreign journal";
    EXPECT_EQ(readFile(local() + QStringLiteral("/zelto_vizivoro_retail.db-wal")), "retail wal");
    // The seven files written above are all still there, so the files were copied and not moved.
    EXPECT_EQ(entries(roaming()).size(), 7) << "old folders keep their copies" << entries(roaming()).join(QLatin1Char(' ')).toStdString();
}

TEST_F(DataFolderTest, AFileNamePresentInSeveralOldFoldersComesFromTheFirst)
{
    writeFile(local() + QStringLiteral("/zelto_vizivoro.db"), "local");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro_retail.db"), "from roaming");
    writeFile(support() + QStringLiteral("/zelto_vizivoro_retail.db"), "from support");
    // Folders are worked through in candidate order, and a file that has arrived counts as present
    // for those after it. Roaming comes before support, so its version stays.
    _copyLegacyDatabases(_databaseCandidates(environment()), local());
    EXPECT_EQ(readFile(local() + QStringLiteral("/zelto_vizivoro_retail.db")), "from roaming");
}

TEST_F(DataFolderTest, AnOrphanJournalInTheChosenFolderIsSetAsideBeforeACopyLandsBesideIt)
{
    writeFile(local() + QStringLiteral("/zelto_vizivoro.db"), "local");
    writeFile(local() + QStringLiteral("/zelto_vizivoro_retail.db-wal"), "stale journal");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro_retail.db"), "retail");
    // SQLite pairs a -wal file with a database by name alone, so the stale one must be out of the
    // way before the copy gets that name. It is renamed rather than deleted, and its bytes are
    // kept.
    _copyLegacyDatabases({local(), roaming()}, local());
    EXPECT_EQ(readFile(local() + QStringLiteral("/zelto_vizivoro_retail.db")), "retail");
    EXPECT_FALSE(QFileInfo::exists(local() + QStringLiteral("/zelto_vizivoro_retail.db-wal")));
    EXPECT_EQ(readFile(local() + QStringLiteral("/zelto_vizivoro_retail.db-wal.orphaned")), "stale journal");
}

TEST_F(DataFolderTest, ACopyThatCannotBePlacedLeavesNoPartialFile)
{
    writeFile(local() + QStringLiteral("/zelto_vizivoro.db"), "local");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro_a.db"), "a");
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro_b.db"), "b");
    // A folder stands where the staging file of the first copy must go.
    QDir().mkpath(local() + QStringLiteral("/zelto_vizivoro_a.db.copying"));
    // Each file is first written under its name plus .copying, and here a folder blocks that name
    // for the first one. The second file could be copied but is not, because the error ends the
    // work on the whole source folder.
    _copyLegacyDatabases({local(), roaming()}, local());
    EXPECT_FALSE(QFileInfo::exists(local() + QStringLiteral("/zelto_vizivoro_a.db")));
    EXPECT_FALSE(QFileInfo::exists(local() + QStringLiteral("/zelto_vizivoro_b.db")))
        << "an error ends the work on that folder";
}

TEST_F(DataFolderTest, AFolderThatCannotBeCreatedIsSkipped)
{
    // With a plain file in the place of the application folder, no databases folder can be made
    // below it.
    writeFile(base("local") + QLatin1Char('/') + app, "a file where the folder should be");
    EXPECT_EQ(_firstWorkingDatabaseDirectory({local(), roaming()}), roaming());
}

TEST_F(DataFolderTest, AFolderWhoseDatabaseCannotBeOpenedForAppendingIsSkipped)
{
    // A socket under the database's name refuses to be opened, whoever runs the test.
    QDir().mkpath(local());
    const QByteArray socketPath = (local() + QStringLiteral("/zelto_vizivoro.db")).toLocal8Bit();
    // Binding the socket creates an entry in the file system that stays after the handle is
    // closed. Opening it as a file fails even for root, which a permission bit would not ensure.
    const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(handle, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than the field. The structure starts zeroed, so the byte after the
    // copied path ends the text.
    ASSERT_LT(static_cast<size_t>(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));
    ASSERT_EQ(::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(handle);

    EXPECT_FALSE(_existingDatabaseFilesWritable(local()));
    EXPECT_EQ(_firstWorkingDatabaseDirectory({local(), roaming()}), roaming());
    // The folder that was passed over must not keep a probe file.
    EXPECT_FALSE(QFileInfo::exists(local() + QLatin1Char('/') + QLatin1String(probeFileName)));
}

TEST_F(DataFolderTest, AReadOnlyDatabaseFileDisqualifiesItsFolder)
{
    // Root may write whatever the permission bits say, so the test would fail there for no fault
    // of the code.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop root";
    writeFile(local() + QStringLiteral("/zelto_vizivoro.db"), "read only");
    QFile::setPermissions(local() + QStringLiteral("/zelto_vizivoro.db"), QFile::ReadOwner);
    EXPECT_FALSE(_existingDatabaseFilesWritable(local()));
    EXPECT_EQ(_firstWorkingDatabaseDirectory({local(), roaming()}), roaming());
    QFile::setPermissions(local() + QStringLiteral("/zelto_vizivoro.db"), QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(DataFolderTest, ADatabaseNameThatIsNotAFileDoesNotDisqualifyTheFolder)
{
    QDir().mkpath(local() + QStringLiteral("/zelto_vizivoro.db"));
    writeFile(local() + QStringLiteral("/zelto_vizivoro_retail.db"), "x");
    // The folder bearing a database name is passed over, and only the real file is tried for
    // writing.
    EXPECT_TRUE(_existingDatabaseFilesWritable(local()));
    EXPECT_EQ(readFile(local() + QStringLiteral("/zelto_vizivoro_retail.db")), "x") << "appending writes nothing";
}

TEST_F(DataFolderTest, NoUsableFolderFailsWithTheFileSystemMessage)
{
    // With files standing where the base folders should be, nothing can be created below them. The
    // other two values are null and add no candidates.
    writeFile(base("local"), "file");
    writeFile(base("support"), "file");
    try {
        configureDesktopDatabaseFactory({base("local"), QString(), QString(), base("support")});
        FAIL() << "no folder should be usable";
    } catch (const FileSystemError &error) {
        EXPECT_STREQ(error.what(), noWritableFolderMessage);
    }
}

TEST_F(DataFolderTest, ALeftoverProbeJournalIsRemovedByTheNextProbe)
{
    const QString probe = local() + QLatin1Char('/') + QLatin1String(probeFileName);
    // Stands for a probe that was cut off earlier. Its companions have to go as well, since SQLite
    // would match them by name to the next probe database.
    writeFile(probe + QStringLiteral("-journal"), "interrupted");
    writeFile(probe + QStringLiteral("-wal"), "interrupted");
    EXPECT_EQ(_firstWorkingDatabaseDirectory({local()}), local());
    EXPECT_TRUE(entries(local()).isEmpty());
}

TEST_F(DataFolderTest, DeletingProbeFilesGoesOnPastOneThatCannotBeDeleted)
{
    const QString probe = local() + QLatin1Char('/') + QLatin1String(probeFileName);
    // A folder with something in it cannot be deleted like a file, so the -wal name stays. The
    // probe file and its -journal must be removed all the same.
    QDir().mkpath(probe + QStringLiteral("-wal/inside"));
    writeFile(probe, "p");
    writeFile(probe + QStringLiteral("-journal"), "j");
    _deleteProbeFiles(probe);
    EXPECT_FALSE(QFileInfo::exists(probe));
    EXPECT_FALSE(QFileInfo::exists(probe + QStringLiteral("-journal")));
}

// ---- Copies in more than one folder, and folders that hold data but cannot be written ----

namespace {

// A database whose own last-write record (its sync bookkeeping) says it was last written then.
void writeDatabase(const QString &path, const QString &lastWrite, const QString &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The statements and the connection close at the end of the function, so the bytes a test
    // reads afterwards are final and no journal lies beside the file.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE sync_entity_revisions(entity_type TEXT, entity_id TEXT, updated_at TEXT)");
    // This table makes copies differ in content, so a test can tell which one it has.
    db.exec("CREATE TABLE business(content TEXT)");
    SQLite::Statement revision(db, "INSERT INTO sync_entity_revisions VALUES ('settings', 'shop_name', ?)");
    revision.bind(1, lastWrite.toStdString());
    revision.exec();
    SQLite::Statement business(db, "INSERT INTO business VALUES (?)");
    business.bind(1, content.toStdString());
    business.exec();
}

} // namespace

TEST_F(DataFolderTest, TheFolderWithTheNewestWriteWinsAndTheOlderCopyIsKeptAside)
{
    // The clock is fixed because the time becomes part of the name given to the older copy: 15
    // December 2026, 10:30:00 turns into .older-20261215-103000.
    core::Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0), Qt::UTC));
    // The two records use different notations, one with a space and one ISO text with T and Z, and
    // both have to be understood as times. December beats November although the local folder
    // stands first.
    writeDatabase(local() + QStringLiteral("/zelto_vizivoro.db"), QStringLiteral("2026-11-02 09:00:00"), "local");
    writeDatabase(roaming() + QStringLiteral("/zelto_vizivoro.db"), QStringLiteral("2026-12-01T08:00:00.000Z"),
                  "roaming, written since");
    // Both files are read before the choice, to show that the winner is left untouched and the
    // older one is only renamed.
    const QByteArray olderBytes = readFile(local() + QStringLiteral("/zelto_vizivoro.db"));
    const QByteArray newerBytes = readFile(roaming() + QStringLiteral("/zelto_vizivoro.db"));

    configureDesktopDatabaseFactory(environment());
    core::Clock::reset();

    EXPECT_EQ(databasesPath(), roaming());
    EXPECT_EQ(readFile(roaming() + QStringLiteral("/zelto_vizivoro.db")), newerBytes);
    EXPECT_EQ(entries(local()), QStringList{QStringLiteral("zelto_vizivoro.db.older-20261215-103000")});
    EXPECT_EQ(readFile(local() + QStringLiteral("/zelto_vizivoro.db.older-20261215-103000")), olderBytes);
    // The added ending no longer matches the database pattern, so the folder counts as empty from
    // then on.
    EXPECT_FALSE(_containsZeltoDatabase(local())) << "the next start does not weigh the old copy again";
}

TEST_F(DataFolderTest, OnATieTheFirstFolderKeepsItsPlace)
{
    writeDatabase(local() + QStringLiteral("/zelto_vizivoro.db"), QStringLiteral("2026-12-01 08:00:00"), "local");
    writeDatabase(roaming() + QStringLiteral("/zelto_vizivoro.db"), QStringLiteral("2026-12-01 08:00:00"), "roaming");
    // Only a strictly newer write moves the choice away from the order of the candidates.
    EXPECT_EQ(_newestDatabaseFolder({local(), roaming()}), local());
    // A file that does not exist has no last-write record and gives an empty one.
    EXPECT_TRUE(_databaseLastWriteRecord(base("nothing.db")).isEmpty());
}

TEST_F(DataFolderTest, AHoldingFolderThatCannotBeWrittenIsReportedNotLeft)
{
    // A socket under the database's name refuses to be opened for writing, whoever runs the test.
    QDir().mkpath(local());
    const QByteArray socketPath = (local() + QStringLiteral("/zelto_vizivoro.db")).toLocal8Bit();
    const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(handle, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), static_cast<size_t>(socketPath.size()));
    ASSERT_EQ(::bind(handle, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(handle);

    // Unlike the plain search for a working folder, the whole choice must stop here. Going on to
    // the next candidate would start the program on an empty database while the real data lies in
    // the local folder.
    try {
        configureDesktopDatabaseFactory(environment());
        FAIL() << "the folder holding the data must not be left for another";
    } catch (const FileSystemError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("cannot be opened for writing")))
            << error.what();
        // The message names the file, so the user can see which one is blocked.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("zelto_vizivoro.db")));
    }
    EXPECT_FALSE(QFileInfo::exists(roaming())) << "nothing was copied anywhere else";
}

// ---- The folder chosen ahead, on a thread of its own ----

namespace {

// The system's candidates under the temporary root: the per-user folders named by the environment.
class DataFolderAheadTest : public DataFolderTest
{
protected:
    void SetUp() override
    {
        // Saved before anything is changed. The flag tells a variable that was not set from one
        // set to empty text, since qgetenv gives an empty array for both.
        for (const char *name : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "XDG_DATA_HOME"})
            saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv("LOCALAPPDATA", base("local").toLocal8Bit());
        qputenv("APPDATA", base("roaming").toLocal8Bit());
        // Without this the real profile of whoever runs the test would add a candidate outside the
        // temporary root.
        qunsetenv("USERPROFILE");
        qputenv("XDG_DATA_HOME", base("support").toLocal8Bit());
        // The path belongs to the whole process, so a folder chosen by an earlier test has to be
        // cleared.
        setDatabasesPath(QString());
    }
    void TearDown() override
    {
        for (const Saved &variable : saved) {
            // A variable that was not set before is removed again rather than left as empty text.
            if (variable.set)
                qputenv(variable.name, variable.value);
            else
                qunsetenv(variable.name);
        }
        setDatabasesPath(QString());
    }

private:
    struct Saved
    {
        // Points at a string literal from SetUp, which lives as long as the program, so it is
        // still valid in TearDown.
        const char *name;
        bool set;
        QByteArray value;
    };
    QList<Saved> saved;
};

} // namespace

TEST_F(DataFolderAheadTest, TheStartTakesTheFolderChosenAheadOnceAndAfterThatChoosesAgain)
{
    writeFile(roaming() + QStringLiteral("/zelto_vizivoro.db"), QByteArray());
    {
        // The choice starts when the object is made, so files and variables have to be in place
        // before this line.
        const ChooseAhead ahead;
        // Without an argument the candidates come from the environment variables that SetUp has
        // set.
        configureDesktopDatabaseFactory();
        EXPECT_EQ(databasesPath(), roaming()) << "the call waits for the choice made ahead";

        // The data moves to the local folder: the next start's call looks again.
        QDir().mkpath(local());
        ASSERT_TRUE(QFile::rename(roaming() + QStringLiteral("/zelto_vizivoro.db"),
                                  local() + QStringLiteral("/zelto_vizivoro.db")));
        // The result made ahead was used up by the first call. Were it used twice, this call would
        // still name the roaming folder, which has lost its database.
        configureDesktopDatabaseFactory();
        EXPECT_EQ(databasesPath(), local());
    }
    EXPECT_FALSE(QFileInfo::exists(roaming() + QLatin1Char('/') + QLatin1String(probeFileName)));
}

TEST_F(DataFolderAheadTest, AFailureOfTheChoiceMadeAheadReachesTheStartsCall)
{
    writeFile(base("local"), "file");
    writeFile(base("roaming"), "file");
    writeFile(base("support"), "file");
    // The failure happens in the choice made ahead, where nobody could catch it. It is kept and
    // thrown from the configure call, so the start handles it like any other failure.
    const ChooseAhead ahead;
    try {
        configureDesktopDatabaseFactory();
        FAIL() << "no folder should be usable";
    } catch (const FileSystemError &error) {
        EXPECT_STREQ(error.what(), noWritableFolderMessage);
    }
    // A failed choice leaves no path behind.
    EXPECT_TRUE(databasesPath().isEmpty());
}

TEST_F(DataFolderAheadTest, TheFileOfTheChosenFolderIsOpenedAheadForItsOwnOpenOnce)
{
    const QString file = roaming() + QStringLiteral("/zelto_vizivoro.db");
    writeDatabase(file, QStringLiteral("2026-12-01 08:00:00"), "roaming");
    {
        // Declared before the ChooseAhead object so that it is destroyed after it, as the callback
        // keeps a reference to the list.
        QStringList found;
        const ChooseAhead ahead([&found](const QString &path) { found.append(path); });
        configureDesktopDatabaseFactory();
        EXPECT_EQ(found, QStringList{file}) << "the file is named once, before it is opened";
        // Ownership passes to the caller with the pointer, so a second request for the same file
        // gets null.
        std::unique_ptr<SQLite::Database> opened = takeOpenedAhead(file);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->getFilename(), file.toStdString());
        EXPECT_TRUE(opened->tableExists("business"));
        EXPECT_EQ(takeOpenedAhead(file), nullptr) << "handed out once";
    }
    {
        const ChooseAhead ahead;
        configureDesktopDatabaseFactory();
        // Asking for a different file also gives up the connection held open, so the request for
        // the right file in the next line comes too late.
        EXPECT_EQ(takeOpenedAhead(roaming() + QStringLiteral("/zelto_vizivoro_retail.db")), nullptr);
        EXPECT_EQ(takeOpenedAhead(file), nullptr) << "closed once another file was asked for";
    }
}

TEST_F(DataFolderAheadTest, NoFileIsOpenedAheadBesideAJournalOrAmongSeveral)
{
    const QString file = roaming() + QStringLiteral("/zelto_vizivoro.db");
    writeDatabase(file, QStringLiteral("2026-12-01 08:00:00"), "roaming");
    // Opening a database beside such a journal can make SQLite roll it back, which changes files.
    // The journal must therefore still be there, unchanged, after the choice.
    writeFile(file + QStringLiteral("-journal"), "left by a write that was cut off");
    QStringList found;
    const auto named = [&found](const QString &path) { found.append(path); };
    {
        const ChooseAhead ahead(named);
        configureDesktopDatabaseFactory();
        EXPECT_EQ(takeOpenedAhead(file), nullptr);
        EXPECT_EQ(readFile(file + QStringLiteral("-journal")), "left by a write that was cut off");
    }
    QFile::remove(file + QStringLiteral("-journal"));
    // With the journal gone, the second database is now the only reason not to open one ahead:
    // with two files in the folder it is not known which will be asked for.
    writeDatabase(roaming() + QStringLiteral("/zelto_vizivoro_retail.db"), QStringLiteral("2026-12-01 08:00:00"), "b");
    {
        const ChooseAhead ahead(named);
        configureDesktopDatabaseFactory();
        EXPECT_EQ(takeOpenedAhead(file), nullptr);
    }
    // The list gathers calls from both rounds, so it shows that the callback was not run in either
    // case.
    EXPECT_TRUE(found.isEmpty()) << "no file is named for its check either: " << found.join(QLatin1Char(' ')).toStdString();
}
