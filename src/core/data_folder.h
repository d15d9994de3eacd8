#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

// Chooses the folder that holds the database files, proves that SQLite can write there, and brings
// database files left by older versions in other candidate folders into it.
namespace SQLite {
class Database;
}

namespace database_desktop {

struct CandidateEnvironment;

// Runs once at start-up; throws FileSystemError when no candidate folder is usable. The first call
// after a ChooseAhead was made takes its outcome (waiting for it) instead of choosing again.
void configureDesktopDatabaseFactory();
void configureDesktopDatabaseFactory(const CandidateEnvironment &environment);

// Chooses the folder (configureDesktopDatabaseFactory) on a thread of its own from the construction
// on, with the candidates of the system's environment as they stand then (the application's name
// set). When the chosen folder then holds one database file, with no journal beside it, the same
// thread opens a connection to it and reads its schema (a read: nothing is written), which the
// file's open takes (takeOpenedAhead); `fileFound`, when given, is called with that file on the same
// thread just before (the file's check can begin then). The destructor waits for the thread and
// closes a connection not taken.
class ChooseAhead
{
public:
    explicit ChooseAhead(std::function<void(const QString &path)> fileFound = {});
    ~ChooseAhead();
    ChooseAhead(const ChooseAhead &) = delete;
    ChooseAhead &operator=(const ChooseAhead &) = delete;

    struct Outcome;

private:
    std::shared_ptr<Outcome> m_outcome;
    std::thread m_thread;
};

// The connection ChooseAhead opened, for the file at `path` and once: null when none was opened for
// that file (a connection opened ahead for another file is closed).
std::unique_ptr<SQLite::Database> takeOpenedAhead(const QString &path);

// The folder chosen by configureDesktopDatabaseFactory (empty before it ran).
QString databasesPath();
void setDatabasesPath(const QString &path);

// The environment the candidates are built from; tests replace it.
struct CandidateEnvironment
{
    QString localAppData;
    QString appData;
    QString userProfile;
    QString applicationSupport; // empty when the platform gives none
    static CandidateEnvironment fromSystem();
};

QStringList _databaseCandidates(const CandidateEnvironment &environment);
QStringList _databaseCandidates();
QString _firstWorkingDatabaseDirectory(const QStringList &candidates);
bool _existingDatabaseFilesWritable(const QString &folder);
void _deleteProbeFiles(const QString &probePath);
void _copyLegacyDatabases(const QStringList &candidates, const QString &chosenFolder);
bool _containsZeltoDatabase(const QString &folder);
// The first database file of the folder that cannot be opened for appending, or empty.
QString _firstUnwritableDatabaseFile(const QString &folder);
// Creates the folder and proves that SQLite can write a probe database there.
bool _probeWritable(const QString &folder);
// The database's own record of its last write: the newest change time its sync bookkeeping holds,
// as "yyyy-MM-dd HH:mm:ss" UTC. Read without writing; empty when the file holds no such record.
QString _databaseLastWriteRecord(const QString &file);
// Of the folders that hold database files, the one whose newest file has the newest last-write
// record; the first of them on a tie.
QString _newestDatabaseFolder(const QStringList &holding);
// Database files in the other holding folders that share a name with a file of the chosen folder
// are older copies: each is renamed in its own folder, with its companions, under a dated name
// that no longer matches the database pattern. Returns the new paths.
QStringList _setAsideOlderCopies(const QStringList &holding, const QString &chosenFolder);

bool matchesDatabaseName(const QString &fileName);
bool matchesCopyName(const QString &fileName);

inline constexpr const char *applicationFolderName = "ZELTO Zuzozuva Davazerovovu";
inline constexpr const char *probeFileName = ".zelto_sqlite_probe.db";
inline constexpr const char *noWritableFolderMessage
    = "ZELTO Zuzozuva could not create a writable SQLite data directory. Check Windows Controlled "
      "Folder Access or the current user permissions.";
inline constexpr const char *readOnlyFileMessage
    = "The database file %1 cannot be opened for writing: it is read-only or locked. ZELTO Zuzozuva "
      "does not move its data to another folder; make the file writable (check Windows Controlled "
      "Folder Access or the file's permissions) and start again.";
inline constexpr const char *readOnlyFolderMessage
    = "The database folder %1 is read-only: SQLite cannot write there. ZELTO Zuzozuva does not move "
      "its data to another folder; make the folder writable (check Windows Controlled Folder Access "
      "or the folder's permissions) and start again.";

} // namespace database_desktop
