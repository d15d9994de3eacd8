#include "services/database/integrity_gate.h"
#include "services/database/busy_wait.h"
#include "services/database/page_check.h"
#include "services/database/sql.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace integrity {

QStringList quickCheck(sqlite3 *connection)
{
    QStringList problems;
    sqlite3_stmt *check = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA quick_check(5)", -1, &check, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(connection))};
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(check)) == SQLITE_ROW)
        problems << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
    if (step != SQLITE_DONE)
        problems = {QString::fromUtf8(sqlite3_errmsg(connection))};
    sqlite3_finalize(check);
    return problems;
}

QString damagedFileMessage(const QString &path, const QStringList &problems)
{
    return QStringLiteral("The database file %1 is damaged (%2). It was left unchanged; restore the business from a "
                          "backup.")
        .arg(QDir::toNativeSeparators(path), problems.join(QStringLiteral("; ")));
}

namespace {

struct PagesAhead
{
    QString path;
    std::thread thread;
    std::optional<QStringList> findings;
    QHash<quint32, quint32> treePages;
    std::optional<FileStamp> stamp;
};

bool sameFile(const QString &a, const QString &b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// The check begun ahead that no gate has taken yet; it is waited for when dropped.
class PagesAheadSlot
{
public:
    ~PagesAheadSlot() { drop(take()); }

    void begin(const QString &path)
    {
        drop(take());
        auto ahead = std::make_unique<PagesAhead>();
        ahead->path = path;
        PagesAhead *checking = ahead.get();
        checking->thread = std::thread([checking] {
            const QByteArray name = checking->path.toUtf8();
            sqlite3 *connection = nullptr;
            if (sqlite3_open_v2(name.constData(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
                checking->findings = pageCheck(connection, checking->path, 0, 5, &checking->treePages, &checking->stamp);
            sqlite3_close(connection);
        });
        const std::lock_guard lock(m_lock);
        m_pending = std::move(ahead);
    }

    // The check begun for the file at `path`, once it is through; null when none was begun for it.
    std::unique_ptr<PagesAhead> takeFor(const QString &path)
    {
        std::unique_ptr<PagesAhead> ahead;
        {
            const std::lock_guard lock(m_lock);
            if (!m_pending || !sameFile(m_pending->path, path))
                return nullptr;
            ahead = std::move(m_pending);
        }
        if (ahead->thread.joinable())
            ahead->thread.join();
        return ahead;
    }

    void await()
    {
        const std::lock_guard lock(m_lock);
        if (m_pending && m_pending->thread.joinable())
            m_pending->thread.join();
    }

private:
    std::unique_ptr<PagesAhead> take()
    {
        const std::lock_guard lock(m_lock);
        return std::move(m_pending);
    }
    static void drop(std::unique_ptr<PagesAhead> ahead)
    {
        if (ahead && ahead->thread.joinable())
            ahead->thread.join();
    }

    std::mutex m_lock;
    std::unique_ptr<PagesAhead> m_pending;
};

PagesAheadSlot &pagesAhead()
{
    static PagesAheadSlot slot;
    return slot;
}

} // namespace

void awaitPagesAhead()
{
    pagesAhead().await();
}

void checkPagesAhead(const QString &path)
{
    pagesAhead().begin(path);
}

} // namespace integrity

namespace {

// Whether an action of the authorizer changes the file (objects of the temporary schema aside).
// Beginning a transaction does not: only the schema steps take the lock that keeps readers out,
// and the open waits for the check before them.
bool writesTheFile(int action, const char *first, const char *second, const char *database)
{
    const bool temporary = database && qstrcmp(database, "temp") == 0;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return !temporary;
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
    case SQLITE_ATTACH:
        return true;
    case SQLITE_PRAGMA: {
        // The pragmas that change the file: these when given a value, the last ones always; the
        // others set this connection only.
        const auto named = [first](std::initializer_list<const char *> names) {
            return std::any_of(names.begin(), names.end(), [first](const char *name) { return qstrcmp(first, name) == 0; });
        };
        return (second && named({"user_version", "application_id", "journal_mode", "page_size", "auto_vacuum",
                                  "schema_version", "writable_schema"}))
            || named({"optimize", "incremental_vacuum", "wal_checkpoint"});
    }
    default:
        return false;
    }
}

// A connection for the check. SQLite leaves out the CHECK constraints of a file opened read-only,
// and its check with them, so it opens the file for writing but writes nothing: query_only
// refuses every write. A file that cannot be written is opened read-only.
sqlite3 *openForCheck(const QString &path)
{
    const QByteArray name = path.toUtf8();
    sqlite3 *connection = nullptr;
    if (sqlite3_open_v2(name.constData(), &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(connection, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) == SQLITE_OK)
        return connection;
    sqlite3_close(connection);
    connection = nullptr;
    sqlite3_open_v2(name.constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    return connection;
}

// COMMIT (or END) of a transaction that holds the write lock, or the RELEASE that may end one.
bool endsAWriteTransaction(sqlite3 *connection, int action, const char *first)
{
    const bool ending = (action == SQLITE_TRANSACTION && qstrcmp(first, "COMMIT") == 0)
        || (action == SQLITE_SAVEPOINT && qstrcmp(first, "RELEASE") == 0);
    return ending && sqlite3_txn_state(connection, nullptr) == SQLITE_TXN_WRITE;
}

} // namespace

IntegrityGate::IntegrityGate(const QString &path, sqlite3 *guarded, Check check, TableCheck tableCheck,
                             int rowConnections)
    : m_guarded(guarded)
    , m_tableCheck(tableCheck ? std::move(tableCheck) : TableCheck(&integrity::tableCheck))
    , m_rowConnections(rowConnections > 0
                           ? rowConnections
                           : std::clamp(int(std::thread::hardware_concurrency()) - 2, 1, mostRowConnections))
    , m_rowConnectionsChosen(rowConnections > 0)
{
    sqlite3_set_authorizer(m_guarded, &IntegrityGate::authorize, this);
    sqlite3_busy_handler(m_guarded, &IntegrityGate::busy, this);
    m_thread = std::thread([this, path, check = std::move(check)] { run(path, check); });
}

IntegrityGate::~IntegrityGate()
{
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
        for (sqlite3 *checking : m_checking)
            sqlite3_interrupt(checking);
    }
    m_done.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    sqlite3_set_authorizer(m_guarded, nullptr, nullptr);
    sql::waitWhenBusy(m_guarded);
}

void IntegrityGate::run(const QString &path, const Check &check)
{
    sqlite3 *connection = nullptr;
    QStringList findings;
    const auto decideWrites = [this](bool through) {
        const std::lock_guard lock(m_mutex);
        m_writesDecided = true;
        m_writesLetThrough = through;
        m_done.notify_all();
    };
    connection = openForCheck(path);
    if (sqlite3_errcode(connection) != SQLITE_OK) {
        findings = {QString::fromUtf8(connection ? sqlite3_errmsg(connection) : "cannot open the file")};
    } else {
        sql::waitWhenBusy(connection);
        bool cancelled = false;
        {
            const std::lock_guard lock(m_mutex);
            cancelled = m_cancelled;
            m_checking.push_back(connection);
        }
        const QStringList sound{QStringLiteral("ok")};
        QHash<quint32, quint32> treePages;
        if (cancelled) {
            findings = {QStringLiteral("interrupted")};
        } else if (check) {
            findings = check(connection);
        } else {
            std::optional<QStringList> pages;
            // The check begun ahead holds while the file is as it was checked. A damage found there
            // is checked again here, so that a refusal rests on this check's own reading.
            if (const std::unique_ptr<integrity::PagesAhead> ahead = integrity::pagesAhead().takeFor(path);
                ahead && ahead->findings == sound && ahead->stamp
                && integrity::fileStamp(connection, path) == ahead->stamp) {
                pages = ahead->findings;
                treePages = ahead->treePages;
                m_pagesAhead = true;
            } else {
                pages = integrity::pageCheck(connection, path, 0, 5, &treePages);
            }
            if (!pages) {
                findings = integrity::quickCheck(connection);
            } else if (*pages != sound) {
                findings = *pages;
            } else {
                decideWrites(true);
                findings = checkTables(connection, path, treePages);
            }
        }
        const std::lock_guard lock(m_mutex);
        m_checking.clear();
    }
    sqlite3_close(connection);
#ifdef __GLIBC__
    // The check's connections freed their schemas into their threads' heaps, which keep them:
    // they go back to the system while the lists are read.
    if (m_sharedOut)
        malloc_trim(0);
#endif
    const std::lock_guard lock(m_mutex);
    m_findings = findings;
    m_finished = true;
    m_lastTables = true;
    if (!m_writesDecided) {
        m_writesDecided = true;
        m_writesLetThrough = findings == QStringList{QStringLiteral("ok")};
    }
    m_done.notify_all();
}

void IntegrityGate::giveWayTo(Reader &reader)
{
    reader.gaveWay = false;
    sqlite3_busy_handler(reader.connection, &IntegrityGate::readerBusy, &reader);
}

int IntegrityGate::readerBusy(void *context, int attempt)
{
    auto *reader = static_cast<Reader *>(context);
    {
        const std::lock_guard lock(reader->gate->m_mutex);
        if (reader->gate->m_asideAsked || reader->gate->m_cancelled) {
            reader->gaveWay = true;
            return 0;
        }
    }
    return sql::busyWait(nullptr, attempt);
}

bool IntegrityGate::readAside(Reader &reader, const std::function<bool()> &read)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        waitForTheWriter(lock);
        if (m_cancelled)
            return false;
        ++m_reading;
        lock.unlock();
        reader.gaveWay = false;
        const bool interrupted = read() || reader.gaveWay;
        lock.lock();
        --m_reading;
        m_done.notify_all();
        if (!(interrupted && m_asideAsked && !m_cancelled))
            return !m_cancelled;
    }
}

QStringList IntegrityGate::checkTables(sqlite3 *connection, const QString &path, const QHash<quint32, quint32> &treePages)
{
    const QStringList sound{QStringLiteral("ok")};
    // A short file is checked on its one connection: another would cost more in reading the schema
    // than it shares out.
    qint64 pages = 0;
    for (const quint32 treePagesOf : treePages)
        pages += treePagesOf;
    const int besideCount = m_rowConnectionsChosen ? m_rowConnections - 1
        : pages >= sharedCheckPages                ? m_rowConnections - 1
                                                   : 0;
    m_sharedOut = besideCount > 0;
    std::mutex listing;
    std::condition_variable listed;
    bool tablesListed = false;
    QStringList tables;
    // Each connection takes the next table as it is through with one, so the largest tables go on
    // at once and the connections end near each other.
    std::atomic<qsizetype> next{0};
    std::mutex found;
    QStringList findings;
    std::atomic<bool> interrupted{false};
    const auto checkOn = [&](Reader &on) {
        for (qsizetype i = next++; !interrupted; i = next++) {
            if (i >= tables.size() - 1)
                m_lastTables = true;
            if (i >= tables.size())
                return;
            QStringList rows;
            bool gone = false;
            if (!readAside(on, [&] {
                    bool stopped = false;
                    rows = m_tableCheck(on.connection, tables.at(i), &stopped, &gone);
                    return stopped;
                })) {
                interrupted = true;
                return;
            }
            if (rows != sound && !gone) {
                const std::lock_guard lock(found);
                findings << rows;
                if (findings.size() >= 5)
                    next = tables.size();
            }
        }
    };
    // The connections beside read the schema while this one lists the tables.
    std::vector<std::thread> beside;
    for (int i = 0; i < besideCount; ++i) {
        beside.emplace_back([&] {
            sqlite3 *own = openForCheck(path);
            if (sqlite3_errcode(own) == SQLITE_OK) {
                Reader reader{this, own};
                giveWayTo(reader);
                bool cancelled = false;
                {
                    const std::lock_guard lock(m_mutex);
                    cancelled = m_cancelled;
                    if (!cancelled)
                        m_checking.push_back(own);
                }
                // Each page is read once: the check needs no more cache than a page's path. Setting
                // it reads the schema, a read like the others.
                const auto smallCache = [own] {
                    sqlite3_exec(own, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
                    return sqlite3_errcode(own) == SQLITE_INTERRUPT;
                };
                // A connection that cannot read takes no table: the others take them all.
                if (!cancelled && readAside(reader, smallCache)) {
                    std::unique_lock lock(listing);
                    listed.wait(lock, [&] { return tablesListed; });
                    lock.unlock();
                    checkOn(reader);
                }
                const std::lock_guard lock(m_mutex);
                if (const auto at = std::find(m_checking.begin(), m_checking.end(), own); at != m_checking.end())
                    m_checking.erase(at);
            }
            sqlite3_close(own);
        });
    }
    Reader first{this, connection};
    giveWayTo(first);
    if (!readAside(first, [&] {
            tables = integrity::checkedTablesLargestFirst(connection, treePages);
            return sqlite3_errcode(connection) == SQLITE_INTERRUPT;
        }))
        interrupted = true;
    {
        const std::lock_guard lock(listing);
        tablesListed = true;
    }
    listed.notify_all();
    if (!interrupted)
        checkOn(first);
    for (std::thread &thread : beside)
        thread.join();
    sql::waitWhenBusy(connection);
    if (interrupted)
        return {QStringLiteral("interrupted")};
    return findings.isEmpty() ? sound : findings;
}

void IntegrityGate::waitForTheWriter(std::unique_lock<std::mutex> &lock)
{
    while (m_asideAsked && !m_cancelled) {
        lock.unlock();
        // Blocks while the guarded connection runs a statement; its write ends with its transaction.
        const bool writing = sqlite3_txn_state(m_guarded, "main") == SQLITE_TXN_WRITE;
        if (writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
        if (!writing)
            m_asideAsked = false;
    }
}

void IntegrityGate::stepAside()
{
    std::unique_lock lock(m_mutex);
    if (!m_writesDecided || m_finished || m_cancelled)
        return;
    m_asideAsked = true;
    // An interrupt that comes just before a statement starts is lost: it is given again.
    while (m_reading > 0 && !m_finished && !m_cancelled) {
        for (sqlite3 *checking : m_checking)
            sqlite3_interrupt(checking);
        m_done.wait_for(lock, std::chrono::milliseconds(2));
    }
}

QStringList IntegrityGate::findings()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished; });
    return m_findings;
}

bool IntegrityGate::finished()
{
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

bool IntegrityGate::passed()
{
    return awaitWrites();
}

bool IntegrityGate::writesThrough()
{
    const std::lock_guard lock(m_mutex);
    return m_writesDecided && m_writesLetThrough && (!m_finished || m_findings == QStringList{QStringLiteral("ok")});
}

void IntegrityGate::setWaitView(WaitView view)
{
    const std::lock_guard lock(m_mutex);
    m_waitView = std::move(view);
}

bool IntegrityGate::awaitWrites()
{
    std::unique_lock lock(m_mutex);
    const auto decided = [this] { return m_writesDecided; };
    bool shown = false;
    while (!m_done.wait_for(lock, waitViewInterval, decided)) {
        // Called without the lock, so the view may ask whether the check has finished.
        if (const WaitView view = m_waitView) {
            lock.unlock();
            view(true);
            shown = true;
            lock.lock();
        }
    }
    const bool through = m_writesLetThrough && (!m_finished || m_findings == QStringList{QStringLiteral("ok")});
    const WaitView view = m_waitView;
    lock.unlock();
    if (shown && view)
        view(false);
    return through;
}

int IntegrityGate::busy(void *gate, int attempt)
{
    // A write held off by the check's read: the check steps aside.
    static_cast<IntegrityGate *>(gate)->stepAside();
    return sql::busyWait(nullptr, attempt);
}

int IntegrityGate::authorize(void *gate, int action, const char *first, const char *second, const char *database,
                             const char *)
{
    auto *self = static_cast<IntegrityGate *>(gate);
    if (endsAWriteTransaction(self->m_guarded, action, first)) {
        // A write transaction commits once the pages are through and the check of the rows has
        // stepped out of its read: committing takes a lock that reading holds off. On a damaged
        // file its writes were refused, so it commits nothing.
        if (self->awaitWrites())
            self->stepAside();
        return SQLITE_OK;
    }
    if (!writesTheFile(action, first, second, database))
        return SQLITE_OK;
    return self->passed() ? SQLITE_OK : SQLITE_DENY;
}
