#pragma once

#include <QString>
#include <QStringList>

// Chooses the folder that holds the database files, proves that SQLite can write there, and brings
// database files left by older versions in other candidate folders into it.
namespace database_desktop {

struct CandidateEnvironment;

// Runs once at start-up; throws FileSystemError when no candidate folder is usable.
void configureDesktopDatabaseFactory();
void configureDesktopDatabaseFactory(const CandidateEnvironment &environment);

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

bool matchesDatabaseName(const QString &fileName);
bool matchesCopyName(const QString &fileName);

inline constexpr const char *applicationFolderName = "ZELTO Zuzozuva Davazerovovu";
inline constexpr const char *probeFileName = ".zelto_sqlite_probe.db";
inline constexpr const char *noWritableFolderMessage
    = "ZELTO Zuzozuva could not create a writable SQLite data directory. Check Windows Controlled "
      "Folder Access or the current user permissions.";

} // namespace database_desktop
