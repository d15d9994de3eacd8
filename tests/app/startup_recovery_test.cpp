/*
 * Gives every case a throwaway home, spoils the database file or its permissions there, starts the
 * program and checks its exit code, its logged message and that the file is unchanged. ProgramHome
 * holds the paths the tests share, can lay down a sound database, and hands the folder to an
 * unprivileged user for the length of a run when the tests run as root. A case must finish its
 * preparation before it calls run().
 */
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

// The real program on database files it must not write: it ends on the recovery screen (exit code
// 3 with ZELTO_EXIT_AFTER_STARTUP=1) and leaves every byte of the file as it was.

namespace {

constexpr uid_t kNobody = 65534;

// A home folder of its own; the program's data folder is the platform's application-support folder.
class ProgramHome
{
public:
    QString home() const { return m_dir.path(); }
    // The data part has to equal the XDG_DATA_HOME that run() sets, or the program would not find
    // the prepared file.
    QString support() const { return m_dir.filePath(QStringLiteral("data/ZELTO/ZELTO Zuzozuva")); }
    QString databases() const { return support() + QStringLiteral("/ZELTO Zuzozuva Davazerovovu/databases"); }
    QString file() const { return databases() + QStringLiteral("/zelto_vizivoro.db"); }

    // A sound business file, as an earlier run left it.
    void createDatabase() const
    {
        DatabaseService service(databases());
        service.database();
        service.close();
    }

    struct Run
    {
        int exitCode = -1;
        QString errors;
    };

    // Runs the program. As root, file permissions stop nothing, so the program then runs as nobody
    // over a home that nobody owns.
    Run run() const
    {
        const bool root = ::geteuid() == 0;
        QDir().mkpath(home() + QStringLiteral("/runtime"));
        QFile::setPermissions(home() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Follows the creation of the runtime folder so that this folder changes hands too.
        if (root)
            chownAll(kNobody);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LOCALAPPDATA", "APPDATA", "USERPROFILE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home() + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ZELTO_EXIT_AFTER_STARTUP"), QStringLiteral("1"));

        QProcess program;
        program.setProcessEnvironment(environment);
        if (root) {
            // Runs in the child between fork and exec. setuid comes last because it gives up the
            // rights that setgroups and setgid need; exit code 97 keeps a failed switch apart from
            // the 3 the tests expect.
            program.setChildProcessModifier([] {
                const gid_t group = kNobody;
                if (::setgroups(1, &group) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(97);
            });
        }
        program.start(QStringLiteral(ZELTO_APP_PATH), {});
        Run result;
        // A timeout or crash leaves exitCode at -1, but whatever the program logged is still read.
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
        } else if (program.exitStatus() == QProcess::NormalExit) {
            result.exitCode = program.exitCode();
        }
        result.errors = QString::fromUtf8(program.readAllStandardError());
        if (root)
            chownAll(0);
        return result;
    }

    bool databaseElsewhere() const
    {
        // Looks only at the support folder's own level; the proper file lies two folders deeper
        // and is not counted.
        return QDir(support()).entryList({QStringLiteral("zelto_vizivoro*.db")}, QDir::Files).size() > 0;
    }

private:
    void chownAll(uid_t owner) const
    {
        const QByteArray top = home().toLocal8Bit();
        bool changed = ::chown(top.constData(), owner, owner) == 0;
        // The iterator does not return the folder it starts from, hence the separate chown above.
        QDirIterator it(home(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QByteArray path = it.next().toLocal8Bit();
            // lchown stands before the && so that it still runs for the remaining entries after
            // one has failed; it changes a link itself, not its target.
            changed = ::lchown(path.constData(), owner, owner) == 0 && changed;
        }
        EXPECT_TRUE(changed) << "the home changes hands";
    }

    QTemporaryDir m_dir;
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(StartupRecovery, AZeroLengthDatabaseFileEndsOnTheRecoveryScreenAndStaysEmpty)
{
    ProgramHome home;
    QDir().mkpath(home.databases());
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement with nothing written.
    QFile(home.file()).open(QIODevice::WriteOnly);

    const ProgramHome::Run run = home.run();
    EXPECT_EQ(run.exitCode, 3) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("is empty (0 bytes)"))) << run.errors.toStdString();
    EXPECT_EQ(QFileInfo(home.file()).size(), 0);
}

TEST(StartupRecovery, AFileWithADamagedPageEndsOnTheRecoveryScreenUnchanged)
{
    ProgramHome home;
    home.createDatabase();
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        SQLite::Database db(home.file().toStdString(), SQLite::OPEN_READONLY);
        // The root page is where the table's b-tree begins. Page 1, with the file header, stays
        // whole, so the file still looks like a SQLite database.
        page = sql::scalar(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'settings'")).toLongLong();
        pageSize = sql::scalar(db, QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    {
        QFile file(home.file());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // SQLite counts pages from 1: page 5 of 4096 bytes starts at (5 - 1) * 4096 = 16384. One
        // page is overwritten in place, so the file keeps its length.
        ASSERT_TRUE(file.seek((page - 1) * pageSize));
        file.write(QByteArray(int(pageSize), '\x5a'));
    }
    const QByteArray damaged = bytesOf(home.file());

    const ProgramHome::Run run = home.run();
    EXPECT_EQ(run.exitCode, 3) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("is damaged"))) << run.errors.toStdString();
    EXPECT_EQ(bytesOf(home.file()), damaged);
}

TEST(StartupRecovery, AReadOnlyFolderOrFileIsReportedAndTheDataStaysWhereItIs)
{
    const struct {
        const char *name;
        bool folder;
        const char *message;
    } cases[] = {
        {"read-only folder", true, "is read-only"},
        {"read-only file", false, "cannot be opened for writing"},
    };
    for (const auto &c : cases) {
        ProgramHome home;
        home.createDatabase();
        const QByteArray before = bytesOf(home.file());
        const QString target = c.folder ? home.databases() : home.file();
        // The folder keeps its execute bits; without them the file inside could not be reached at
        // all, which is a different failure from a read-only folder.
        const QFileDevice::Permissions readOnly = c.folder
            ? QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther
            : QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QFileDevice::Permissions writable = QFileInfo(target).permissions();
        ASSERT_TRUE(QFile::setPermissions(target, readOnly));

        const ProgramHome::Run run = home.run();
        // An ordinary user cannot delete files in a folder without write permission, and the
        // temporary home is removed at the end of the round.
        QFile::setPermissions(target, writable);
        EXPECT_EQ(run.exitCode, 3) << c.name << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.message))) << c.name << run.errors.toStdString();
        EXPECT_EQ(bytesOf(home.file()), before) << c.name;
        EXPECT_FALSE(home.databaseElsewhere()) << c.name << ": the data was not copied to another folder";
    }
}
