#include "core/data_folder.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <SQLiteCpp/Database.h>

#include <algorithm>

namespace database_desktop {
namespace {

QString &chosenPath()
{
    static QString path;
    return path;
}

const QRegularExpression &databasePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^zelto_vizivoro(?:_[a-z0-9_]+)?\\.db$"));
    return pattern;
}

const QRegularExpression &copyPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^zelto_vizivoro(?:_[a-z0-9_]+)?\\.db(?:-wal|-shm)?$"));
    return pattern;
}

bool samePath(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    return QDir::cleanPath(QDir::fromNativeSeparators(a)).compare(
               QDir::cleanPath(QDir::fromNativeSeparators(b)), Qt::CaseInsensitive)
        == 0;
#else
    return QDir::cleanPath(a) == QDir::cleanPath(b);
#endif
}

// Regular files directly in the folder, not following links.
QFileInfoList filesIn(const QString &folder)
{
    QDir dir(folder);
    return dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

void addCandidate(QStringList &list, const QString &base, const QStringList &parts)
{
    const QString trimmed = base.trimmed();
    if (trimmed.isEmpty())
        return;
    QString path = trimmed;
    for (const QString &part : parts)
        path += QLatin1Char('/') + part;
    path = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (!QDir::isAbsolutePath(path))
        return;
    for (const QString &existing : std::as_const(list)) {
        if (samePath(existing, path))
            return;
    }
    list.append(path);
}

// Copies to a temporary name in the target folder first and renames it into place, so a copy cut
// short never leaves a half file under the real name.
bool copyIntoPlace(const QString &source, const QString &target)
{
    const QString temporary = target + QStringLiteral(".copying");
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

QString databasesPath()
{
    return chosenPath();
}

void setDatabasesPath(const QString &path)
{
    chosenPath() = path;
}

bool matchesDatabaseName(const QString &fileName)
{
    return databasePattern().match(fileName).hasMatch();
}

bool matchesCopyName(const QString &fileName)
{
    return copyPattern().match(fileName).hasMatch();
}

CandidateEnvironment CandidateEnvironment::fromSystem()
{
    CandidateEnvironment environment;
    environment.localAppData = qEnvironmentVariable("LOCALAPPDATA");
    environment.appData = qEnvironmentVariable("APPDATA");
    environment.userProfile = qEnvironmentVariable("USERPROFILE");
    environment.applicationSupport
        = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return environment;
}

QStringList _databaseCandidates(const CandidateEnvironment &environment)
{
    const QString app = QString::fromLatin1(applicationFolderName);
    const QString databases = QStringLiteral("databases");
    QStringList list;
    addCandidate(list, environment.localAppData, {app, databases});
    addCandidate(list, environment.appData, {app, databases});
    addCandidate(list, environment.userProfile,
                 {QStringLiteral("AppData"), QStringLiteral("Local"), app, databases});
    if (!environment.applicationSupport.trimmed().isEmpty()) {
        addCandidate(list, environment.applicationSupport, {app, databases});
        addCandidate(list, environment.applicationSupport, {});
    }
    std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return _containsZeltoDatabase(a) && !_containsZeltoDatabase(b);
    });
    return list;
}

QStringList _databaseCandidates()
{
    return _databaseCandidates(CandidateEnvironment::fromSystem());
}

bool _containsZeltoDatabase(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return false;
    const QFileInfoList files = filesIn(folder);
    return std::any_of(files.cbegin(), files.cend(), [](const QFileInfo &file) {
        return !file.isSymLink() && matchesDatabaseName(file.fileName());
    });
}

bool _existingDatabaseFilesWritable(const QString &folder)
{
    for (const QFileInfo &file : filesIn(folder)) {
        if (file.isSymLink() || !matchesDatabaseName(file.fileName()))
            continue;
        QFile handle(file.absoluteFilePath());
        if (!handle.open(QIODevice::Append))
            return false;
        handle.close();
    }
    return true;
}

void _deleteProbeFiles(const QString &probePath)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString path = probePath + QLatin1String(suffix);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
}

QString _firstWorkingDatabaseDirectory(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        const QString probePath = candidate + QLatin1Char('/') + QLatin1String(probeFileName);
        std::unique_ptr<SQLite::Database> probe;
        try {
            if (!QDir().mkpath(candidate))
                throw FileSystemError(QStringLiteral("cannot create ") + candidate);
            if (!_existingDatabaseFilesWritable(candidate))
                continue;
            probe = std::make_unique<SQLite::Database>(probePath.toStdString(),
                                                       SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            probe->exec("CREATE TABLE IF NOT EXISTS write_probe(id INTEGER PRIMARY KEY)");
            probe->exec("BEGIN");
            probe->exec("INSERT OR REPLACE INTO write_probe(id) VALUES (1)");
            probe->exec("COMMIT");
            probe.reset();
            _deleteProbeFiles(probePath);
            return candidate;
        } catch (...) {
            probe.reset();
            _deleteProbeFiles(probePath);
        }
    }
    return {};
}

void _copyLegacyDatabases(const QStringList &candidates, const QString &chosenFolder)
{
    const QDir target(chosenFolder);
    for (const QString &candidate : candidates) {
        if (samePath(candidate, chosenFolder))
            continue;
        if (!QFileInfo(candidate).isDir())
            continue;
        const QFileInfoList files = filesIn(candidate);
        // A -wal or -shm companion belongs to its own main file: it is copied only together with
        // that file, so an existing database never receives a foreign journal.
        for (const QFileInfo &file : files) {
            if (file.isSymLink() || !matchesDatabaseName(file.fileName()))
                continue;
            if (QFileInfo::exists(target.filePath(file.fileName())))
                continue;
            bool ok = copyIntoPlace(file.absoluteFilePath(), target.filePath(file.fileName()));
            for (const char *suffix : {"-wal", "-shm"}) {
                if (!ok)
                    break;
                const QString companion = file.absoluteFilePath() + QLatin1String(suffix);
                const QString companionTarget = target.filePath(file.fileName() + QLatin1String(suffix));
                if (QFileInfo::exists(companion) && !QFileInfo::exists(companionTarget))
                    ok = copyIntoPlace(companion, companionTarget);
            }
            if (!ok)
                break; // an error ends the work on this folder
        }
    }
}

void configureDesktopDatabaseFactory()
{
    {
        SQLite::Database check(":memory:", SQLite::OPEN_READWRITE);
        check.exec("SELECT 1");
    }
    const QStringList candidates = _databaseCandidates();
    const QString chosen = _firstWorkingDatabaseDirectory(candidates);
    if (chosen.isEmpty()) {
        throw FileSystemError(QStringLiteral(
            "ZELTO Zuzozuva could not create a writable SQLite data directory. Check Windows "
            "Controlled Folder Access or the current user permissions."));
    }
    _copyLegacyDatabases(candidates, chosen);
    setDatabasesPath(chosen);
}

} // namespace database_desktop
