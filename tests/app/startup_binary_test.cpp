/*
 * Starts the built program as a separate process in throwaway home folders and judges each start
 * by its exit code, its standard error and the files it leaves. Tests prepare a folder, call
 * runProgram, then inspect the result, mostly through a read-only connection of their own. The
 * test binary has a second role: with the folder variable set, a global gtest environment creates
 * a database and kills the process partway, so one test can launch its own executable as the
 * interrupted start.
 */
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/prctl.h>

namespace {

const char *const interruptFolderVariable = "ZELTO_INTERRUPTED_START_FOLDER";
const char *const interruptStepVariable = "ZELTO_INTERRUPTED_START_STEP";

QString databasesFolder(const QString &dataHome)
{
    return dataHome + QStringLiteral("/ZELTO/ZELTO Zuzozuva/ZELTO Zuzozuva Davazerovovu/databases");
}

// The child: a first start that is killed (as by a power cut) when the schema creation reaches the
// named step.
class InterruptedStartMode : public ::testing::Environment
{
public:
    // gtest sets up global environments before the first test, so the child never reaches a test
    // and cannot launch children of its own.
    void SetUp() override
    {
        const QString folder = qEnvironmentVariable(interruptFolderVariable);
        if (folder.isEmpty())
            return;
        // The kernel kills the child when its parent dies, so an aborted test run leaves no stray
        // process.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const QString step = qEnvironmentVariable(interruptStepVariable);
        DatabaseService service(folder);
        service.setSchemaStepHook([step](const QString &name) {
            // SIGKILL cannot be caught: no destructor, rollback or flush runs, and the file keeps
            // just what was written up to this step.
            if (name == step)
                std::raise(SIGKILL);
        });
        service.database();
        // Reached only when no step had the wanted name. The normal exit then fails the parent's
        // CrashExit check, so a renamed step does not go unnoticed.
        std::_Exit(0);
    }
};

// The initialiser registers the environment before main, ahead of RUN_ALL_TESTS, and gtest owns
// and deletes the object.
[[maybe_unused]] ::testing::Environment *const interruptedStartMode
    = ::testing::AddGlobalTestEnvironment(new InterruptedStartMode);

// Gives entries such as "table settings", sorted so that two databases compare equal whatever
// order their objects were created in. Columns and rows are not compared.
QStringList schemaObjects(const QString &file)
{
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    QStringList objects;
    for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT type || ' ' || name FROM sqlite_master "
                                                                 "ORDER BY type, name")))
        objects << row.first().toString();
    return objects;
}

// The program as a user starts it, in a home folder of its own, without a display.
struct ProgramRun
{
    // Stays -1 after a timeout or a crash, so it matches neither 0 nor 3, the codes the tests
    // expect.
    int exitCode = -1;
    QString errors;
};

ProgramRun runProgram(const QString &home, const QString &dataHome, const QProcessEnvironment &extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LOCALAPPDATA", "APPDATA", "USERPROFILE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZELTO_EXIT_AFTER_STARTUP"), QStringLiteral("1"));
    // Inserted last, so a caller's value wins over the ones set above.
    environment.insert(extra);
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZELTO_APP_PATH), {});
    ProgramRun run;
    // After 60 seconds the process is killed and reaped, and the result keeps exit code -1 and
    // empty errors.
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.errors = QString::fromUtf8(program.readAllStandardError());
    return run;
}

} // namespace

TEST(StartupProgram, AFirstStartCreatesTheDatabaseInTheUsersDataFolder)
{
    QTemporaryDir home;
    const ProgramRun run = runProgram(home.path(), home.filePath(QStringLiteral("data")));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QString file = databasesFolder(home.filePath(QStringLiteral("data"))) + QStringLiteral("/zelto_vizivoro.db");
    ASSERT_TRUE(QFile::exists(file)) << run.errors.toStdString();
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    // user_version is an integer SQLite stores in the file header for the application. The
    // interrupted-start test expects the same 58, so a new schema version touches both.
    EXPECT_EQ(sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 58);
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = 'shop_name'")).toString(),
              QStringLiteral("ZELTO Zuzozuva"));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = 'profile_setup_complete'")).toString(),
              QStringLiteral("0"));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM settings WHERE key IN ('currency', 'usd_rate', "
                                             "'pin', 'app_language', 'app_theme_mode', 'notification_backup_cadence', "
                                             "'manager_finance_pin')")).toInt(),
              7);
    // The name starts with a dot, so without QDir::Hidden the listing would skip it and the check
    // would prove nothing. The trailing star also takes in side files such as a journal.
    const QStringList leftovers = QFileInfo(file).dir().entryList({QStringLiteral(".zelto_sqlite_probe.db*")},
                                                                  QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty());
}

// Qt names the thread that first asks for its thread data the main one; a start that let a worker
// ask first left the window's input and timers with a thread that has no event loop.
TEST(StartupProgram, TheWindowBelongsToTheThreadTheProgramStartsOn)
{
    // Which thread asks first depends on timing, so one good start could be luck. Every round has
    // a fresh home and is a first start again.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        QTemporaryDir home;
        const ProgramRun run = runProgram(home.path(), home.filePath(QStringLiteral("data")));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("not created in the main() thread"))) << run.errors.toStdString();
    }
}

// The libraries opened on first use stay out of the start: a link to one of them (or to what it
// brings) would load it before main.
TEST(StartupProgram, TheStartLoadsNoneOfTheLibrariesOpenedOnFirstUse)
{
    QTemporaryDir home;
    QProcessEnvironment trace;
    trace.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const ProgramRun run = runProgram(home.path(), home.filePath(QStringLiteral("data")), trace);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Without a trace the checks below would all pass, so one library known to load has to show up
    // first.
    ASSERT_TRUE(run.errors.contains(QStringLiteral("file=libzelto_core.so"))) << "the loader wrote no trace";
    for (const char *library : {"libcairo", "libpixman", "libcrypto", "libqrencode", "libQt6Network",
                                "libQt6Pdf", "libQt6PrintSupport", "libzelto_network", "libzelto_pdf_preview"}) {
        // The \S* lets a path stand before the name: both file=libcairo.so.2 and
        // file=/usr/lib/libcairo.so.2 match.
        const QRegularExpression loaded(QStringLiteral("file=\\S*%1").arg(QLatin1String(library)));
        EXPECT_FALSE(run.errors.contains(loaded)) << library << " is loaded at start";
    }
}

// A plain file in the folder's place stops its creation even for root, whom permission bits would
// not hold back.
TEST(StartupProgram, NoWritableDataFolderEndsOnTheRecoveryScreenWithTheLoggedError)
{
    QTemporaryDir home;
    const QString blocked = home.filePath(QStringLiteral("data"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the data folder must go
    file.close();
    const ProgramRun run = runProgram(home.path(), blocked);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.errors.contains(QStringLiteral(
        "ZELTO STARTUP ERROR: FileSystemException: ZELTO Zuzozuva could not create a writable SQLite data directory.")))
        << run.errors.toStdString();
}

TEST(StartupProgram, AFirstStartKilledDuringTheSchemaLeavesAFileTheNextStartCompletes)
{
    QTemporaryDir reference;
    const QString referenceFile = reference.filePath(QStringLiteral("zelto_vizivoro.db"));
    {
        DatabaseService service(reference.path());
        service.database();
    }
    const QStringList fullSchema = schemaObjects(referenceFile);

    for (const char *step : {"base_tables", "_createAccountingTables", "seed_settings",
                             "_backfillInventoryOpeningAdjustments"}) {
        SCOPED_TRACE(step);
        QTemporaryDir home;
        const QString dataHome = home.filePath(QStringLiteral("data"));
        const QString folder = databasesFolder(dataHome);
        QDir().mkpath(folder);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(interruptFolderVariable), folder);
        environment.insert(QString::fromLatin1(interruptStepVariable), QString::fromLatin1(step));
        child.setProcessEnvironment(environment);
        // gtest skips global environments when no test is selected, so the filter must match at
        // least one test for the kill to happen.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StartupProgram.AFirstStartKilled*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the first start was not interrupted";

        const ProgramRun run = runProgram(home.path(), dataHome);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QString file = folder + QStringLiteral("/zelto_vizivoro.db");
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(schemaObjects(file), fullSchema);
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 58);
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.creating*")}, QDir::Files), QStringList{});
    }
}

// SQLite takes a zero-byte file for a new, empty database, so opening it would raise no error by
// itself. A timeout also gives a nonzero code here (-1), so it is the message check that proves
// the report.
TEST(StartupProgram, AnEmptyFileAtTheRealNameIsStillReportedAndLeftAlone)
{
    QTemporaryDir home;
    const QString dataHome = home.filePath(QStringLiteral("data"));
    const QString folder = databasesFolder(dataHome);
    QDir().mkpath(folder);
    QFile empty(folder + QStringLiteral("/zelto_vizivoro.db"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    const ProgramRun run = runProgram(home.path(), dataHome);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("is empty (0 bytes)"))) << run.errors.toStdString();
    EXPECT_EQ(QFileInfo(empty.fileName()).size(), 0);
}
