#include "services/database/sql.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace {

// The program as a user starts it, in a home folder of its own, without a display.
struct ProgramRun
{
    int exitCode = -1;
    QString errors;
};

ProgramRun runProgram(const QString &home, const QString &dataHome)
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
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZELTO_APP_PATH), {});
    ProgramRun run;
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

    const QString file = home.filePath(QStringLiteral(
        "data/ZELTO/ZELTO Zuzozuva/ZELTO Zuzozuva Davazerovovu/databases/zelto_vizivoro.db"));
    ASSERT_TRUE(QFile::exists(file)) << run.errors.toStdString();
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 58);
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = 'shop_name'")).toString(),
              QStringLiteral("ZELTO Zuzozuva"));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = 'profile_setup_complete'")).toString(),
              QStringLiteral("0"));
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM settings WHERE key IN ('currency', 'usd_rate', "
                                             "'pin', 'app_language', 'app_theme_mode', 'notification_backup_cadence', "
                                             "'manager_finance_pin')")).toInt(),
              7);
    const QStringList leftovers = QFileInfo(file).dir().entryList({QStringLiteral(".zelto_sqlite_probe.db*")},
                                                                  QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty());
}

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
