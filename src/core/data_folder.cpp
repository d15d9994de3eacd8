#include "core/data_folder.h"

#include "core/clock.h"
#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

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

const char *const companionSuffixes[] = {"-wal", "-shm"};

QString stagingName(const QString &target)
{
    return target + QStringLiteral(".copying");
}

// A companion lying in the chosen folder without its main file belongs to no database there; it is
// set aside so SQLite never replays it into the file copied in beside it.
bool setAsideOrphan(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    const QString aside = path + QStringLiteral(".orphaned");
    QFile::remove(aside);
    return QFile::rename(path, aside);
}

// Copies a database file and the companions that lie beside it. Every file goes to a temporary
// name first; the companions are renamed into place before the main file, so the main file only
// appears once its journal is complete, and a failure leaves no partial file under a real name.
bool copyDatabaseWithCompanions(const QString &source, const QString &target)
{
    QStringList suffixes{QString()};
    for (const char *suffix : companionSuffixes) {
        if (QFileInfo::exists(source + QLatin1String(suffix)))
            suffixes.append(QLatin1String(suffix));
    }
    const auto removeStaged = [&] {
        for (const QString &suffix : std::as_const(suffixes))
            QFile::remove(stagingName(target + suffix));
    };
    for (const QString &suffix : std::as_const(suffixes)) {
        const QString staged = stagingName(target + suffix);
        QFile::remove(staged);
        if (!QFile::copy(source + suffix, staged)) {
            removeStaged();
            return false;
        }
    }
    QStringList placed;
    const auto undoPlaced = [&] {
        for (const QString &path : std::as_const(placed))
            QFile::remove(path);
        removeStaged();
    };
    for (const char *suffix : companionSuffixes) {
        const QString companion = target + QLatin1String(suffix);
        if (!setAsideOrphan(companion)) {
            undoPlaced();
            return false;
        }
        if (!suffixes.contains(QLatin1String(suffix)))
            continue;
        if (!QFile::rename(stagingName(companion), companion)) {
            undoPlaced();
            return false;
        }
        placed.append(companion);
    }
    if (!QFile::rename(stagingName(target), target)) {
        undoPlaced();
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
    QStringList holding;
    QStringList others;
    for (const QString &folder : std::as_const(list))
        (_containsZeltoDatabase(folder) ? holding : others).append(folder);
    return holding + others;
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
    return _firstUnwritableDatabaseFile(folder).isEmpty();
}

void _deleteProbeFiles(const QString &probePath)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString path = probePath + QLatin1String(suffix);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
}

bool _probeWritable(const QString &folder)
{
    const QString probePath = folder + QLatin1Char('/') + QLatin1String(probeFileName);
    std::unique_ptr<SQLite::Database> probe;
    try {
        if (!QDir().mkpath(folder))
            return false;
        // A journal left by an interrupted probe must not be replayed into this one.
        _deleteProbeFiles(probePath);
        probe = std::make_unique<SQLite::Database>(probePath.toStdString(),
                                                   SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The probe proves that SQLite can create, journal and write a file here; it is deleted at
        // once, so its commit does not wait for the disk (a sync would also wait for every other
        // write of the file system still pending).
        probe->exec("PRAGMA synchronous = OFF");
        probe->exec("CREATE TABLE IF NOT EXISTS write_probe(id INTEGER PRIMARY KEY)");
        probe->exec("BEGIN");
        probe->exec("INSERT OR REPLACE INTO write_probe(id) VALUES (1)");
        probe->exec("COMMIT");
        probe.reset();
        _deleteProbeFiles(probePath);
        return true;
    } catch (...) {
        probe.reset();
        _deleteProbeFiles(probePath);
        return false;
    }
}

QString _firstWorkingDatabaseDirectory(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (!QDir().mkpath(candidate))
            continue;
        if (!_existingDatabaseFilesWritable(candidate))
            continue;
        if (_probeWritable(candidate))
            return candidate;
    }
    return {};
}

QString _firstUnwritableDatabaseFile(const QString &folder)
{
    for (const QFileInfo &file : filesIn(folder)) {
        if (file.isSymLink() || !matchesDatabaseName(file.fileName()))
            continue;
        QFile handle(file.absoluteFilePath());
        if (!handle.open(QIODevice::Append))
            return file.absoluteFilePath();
        handle.close();
    }
    return {};
}

QString _databaseLastWriteRecord(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() == 0)
        return {};
    try {
        // Immutable: no lock, journal or shared-memory file is made beside the copy being weighed.
        const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
        SQLite::Database db(uri.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_URI);
        QString newest;
        // Every captured change stamps its row's revision; deletes leave a tombstone.
        for (const char *query : {
                 "SELECT MAX(replace(substr(updated_at, 1, 19), 'T', ' ')) FROM sync_entity_revisions",
                 "SELECT MAX(replace(substr(deleted_at, 1, 19), 'T', ' ')) FROM sync_tombstones",
             }) {
            try {
                SQLite::Statement statement(db, query);
                if (statement.executeStep() && !statement.getColumn(0).isNull()) {
                    const QString value = QString::fromUtf8(statement.getColumn(0).getText());
                    if (value > newest)
                        newest = value;
                }
            } catch (const std::exception &) {
                // a file without that table has no record of that kind
            }
        }
        return newest;
    } catch (const std::exception &) {
        return {};
    }
}

QString _newestDatabaseFolder(const QStringList &holding)
{
    if (holding.size() == 1)
        return holding.first(); // the usual start: nothing to weigh
    QString chosen;
    QString chosenRecord;
    for (const QString &folder : holding) {
        QString record;
        for (const QFileInfo &file : filesIn(folder)) {
            if (file.isSymLink() || !matchesDatabaseName(file.fileName()))
                continue;
            const QString own = _databaseLastWriteRecord(file.absoluteFilePath());
            if (own > record)
                record = own;
        }
        if (chosen.isEmpty() || record > chosenRecord) {
            chosen = folder;
            chosenRecord = record;
        }
    }
    return chosen;
}

QStringList _setAsideOlderCopies(const QStringList &holding, const QString &chosenFolder)
{
    QStringList setAside;
    const QDir chosen(chosenFolder);
    const QString stamp = core::Clock::nowUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString &folder : holding) {
        if (samePath(folder, chosenFolder))
            continue;
        for (const QFileInfo &file : filesIn(folder)) {
            if (file.isSymLink() || !matchesDatabaseName(file.fileName()))
                continue;
            if (!QFileInfo::exists(chosen.filePath(file.fileName())))
                continue;
            const QString source = file.absoluteFilePath();
            QString target = source + QStringLiteral(".older-") + stamp;
            for (int n = 2; QFileInfo::exists(target); ++n)
                target = source + QStringLiteral(".older-") + stamp + QLatin1Char('-') + QString::number(n);
            // The companions go first, so a main file never lies beside a journal that is not its own.
            QStringList movedSuffixes;
            bool moved = true;
            for (const char *suffix : companionSuffixes) {
                const QString companion = source + QLatin1String(suffix);
                if (!QFileInfo::exists(companion))
                    continue;
                if (!QFile::rename(companion, target + QLatin1String(suffix))) {
                    moved = false;
                    break;
                }
                movedSuffixes.append(QLatin1String(suffix));
            }
            if (moved && QFile::rename(source, target)) {
                setAside.append(target);
                continue;
            }
            for (const QString &suffix : std::as_const(movedSuffixes))
                QFile::rename(target + suffix, source + suffix);
        }
    }
    return setAside;
}

void _copyLegacyDatabases(const QStringList &candidates, const QString &chosenFolder)
{
    const QDir target(chosenFolder);
    for (const QString &candidate : candidates) {
        if (samePath(candidate, chosenFolder))
            continue;
        if (!QFileInfo(candidate).isDir())
            continue;
        // A -wal or -shm companion travels only with its own main file: a folder that already has
        // the main file keeps its own journal, and a companion without a main file stays behind.
        for (const QFileInfo &file : filesIn(candidate)) {
            if (file.isSymLink() || !matchesDatabaseName(file.fileName()))
                continue;
            const QString destination = target.filePath(file.fileName());
            if (QFileInfo::exists(destination))
                continue;
            if (!copyDatabaseWithCompanions(file.absoluteFilePath(), destination))
                break; // an error ends the work on this folder
        }
    }
}

struct ChooseAhead::Outcome
{
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr failure;
};

namespace {

// The choice made ahead that the start's call has not taken yet, and the connection opened ahead.
std::mutex aheadLock;
std::shared_ptr<ChooseAhead::Outcome> pendingAhead;
QString openedAheadPath;
std::unique_ptr<SQLite::Database> openedAhead;

// The one database file of the folder, opened with its schema read; nothing when the folder holds
// none or several, when the file is empty, or when a journal lies beside it (its first read would
// roll the journal back: a write, which waits for the open and its check).
void openAhead(const QString &folder, const std::function<void(const QString &)> &fileFound)
{
    QStringList files;
    for (const QFileInfo &file : filesIn(folder)) {
        if (!file.isSymLink() && matchesDatabaseName(file.fileName()))
            files.append(file.absoluteFilePath());
    }
    if (files.size() != 1 || QFileInfo(files.first()).size() == 0)
        return;
    const QString path = files.first();
    for (const char *suffix : {"-journal", "-wal"}) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            return;
    }
    if (fileFound)
        fileFound(path);
    try {
        auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement schema(*db, "SELECT count(*) FROM sqlite_master");
        schema.executeStep();
        schema.reset();
        const std::lock_guard guard(aheadLock);
        openedAheadPath = path;
        openedAhead = std::move(db);
    } catch (const std::exception &) {
        // The open meets what failed here again, and reports it.
    }
}

std::shared_ptr<ChooseAhead::Outcome> takeAhead()
{
    const std::lock_guard guard(aheadLock);
    return std::exchange(pendingAhead, nullptr);
}

} // namespace

ChooseAhead::ChooseAhead(std::function<void(const QString &path)> fileFound) : m_outcome(std::make_shared<Outcome>())
{
    // The program's main thread is the first to ask Qt for its thread data: this one, not the worker.
    QThread::currentThread();
    {
        const std::lock_guard guard(aheadLock);
        pendingAhead = m_outcome;
    }
    m_thread = std::thread([outcome = m_outcome, environment = CandidateEnvironment::fromSystem(),
                            fileFound = std::move(fileFound)] {
        std::exception_ptr failure;
        try {
            configureDesktopDatabaseFactory(environment);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            openAhead(databasesPath(), fileFound);
        const std::lock_guard guard(outcome->lock);
        outcome->failure = failure;
        outcome->finished = true;
        outcome->done.notify_all();
    });
}

ChooseAhead::~ChooseAhead()
{
    m_thread.join();
    const std::lock_guard guard(aheadLock);
    if (pendingAhead == m_outcome)
        pendingAhead.reset();
    openedAhead.reset();
    openedAheadPath.clear();
}

std::unique_ptr<SQLite::Database> takeOpenedAhead(const QString &path)
{
    std::unique_ptr<SQLite::Database> db;
    {
        const std::lock_guard guard(aheadLock);
        if (!openedAhead)
            return nullptr;
        db = std::move(openedAhead);
        if (!samePath(std::exchange(openedAheadPath, QString()), path))
            db.reset();
    }
    return db;
}

void configureDesktopDatabaseFactory()
{
    if (const std::shared_ptr<ChooseAhead::Outcome> ahead = takeAhead()) {
        std::unique_lock guard(ahead->lock);
        ahead->done.wait(guard, [&] { return ahead->finished; });
        if (ahead->failure)
            std::rethrow_exception(ahead->failure);
        return;
    }
    configureDesktopDatabaseFactory(CandidateEnvironment::fromSystem());
}

void configureDesktopDatabaseFactory(const CandidateEnvironment &environment)
{
    {
        SQLite::Database check(":memory:", SQLite::OPEN_READWRITE);
        check.exec("SELECT 1");
    }
    const QStringList candidates = _databaseCandidates(environment);
    QStringList holding;
    for (const QString &candidate : candidates) {
        if (_containsZeltoDatabase(candidate))
            holding.append(candidate);
    }
    QString chosen;
    if (holding.isEmpty()) {
        chosen = _firstWorkingDatabaseDirectory(candidates);
        if (chosen.isEmpty())
            throw FileSystemError(QString::fromLatin1(noWritableFolderMessage));
    } else {
        // The data stays where it is: a folder that holds the newest database and cannot be
        // written is reported, never swapped for a copy elsewhere that the next start would leave.
        chosen = _newestDatabaseFolder(holding);
        const QString unwritable = _firstUnwritableDatabaseFile(chosen);
        if (!unwritable.isEmpty())
            throw FileSystemError(QString::fromLatin1(readOnlyFileMessage).arg(QDir::toNativeSeparators(unwritable)));
        if (!_probeWritable(chosen))
            throw FileSystemError(QString::fromLatin1(readOnlyFolderMessage).arg(QDir::toNativeSeparators(chosen)));
        _setAsideOlderCopies(holding, chosen);
    }
    _copyLegacyDatabases(candidates, chosen);
    setDatabasesPath(chosen);
}

} // namespace database_desktop
