#include "services/database/integrity_gate.h"
#include "services/database/busy_wait.h"
#include "services/database/page_check.h"
#include "services/database/sql.h"

#include <QDir>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <initializer_list>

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

// COMMIT (or END) of a transaction that holds the write lock, or the RELEASE that may end one.
bool endsAWriteTransaction(sqlite3 *connection, int action, const char *first)
{
    const bool ending = (action == SQLITE_TRANSACTION && qstrcmp(first, "COMMIT") == 0)
        || (action == SQLITE_SAVEPOINT && qstrcmp(first, "RELEASE") == 0);
    return ending && sqlite3_txn_state(connection, nullptr) == SQLITE_TXN_WRITE;
}

} // namespace

IntegrityGate::IntegrityGate(const QString &path, sqlite3 *guarded, Check check, TableCheck tableCheck)
    : m_guarded(guarded)
    , m_tableCheck(tableCheck ? std::move(tableCheck) : TableCheck(&integrity::tableCheck))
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
        if (m_checking)
            sqlite3_interrupt(m_checking);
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
    if (sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        findings = {QString::fromUtf8(connection ? sqlite3_errmsg(connection) : "cannot open the file")};
    } else {
        sql::waitWhenBusy(connection);
        bool cancelled = false;
        {
            const std::lock_guard lock(m_mutex);
            cancelled = m_cancelled;
            m_checking = connection;
        }
        const QStringList sound{QStringLiteral("ok")};
        if (cancelled) {
            findings = {QStringLiteral("interrupted")};
        } else if (check) {
            findings = check(connection);
        } else if (const std::optional<QStringList> pages = integrity::pageCheck(connection, path); !pages) {
            findings = integrity::quickCheck(connection);
        } else if (*pages != sound) {
            findings = *pages;
        } else {
            decideWrites(true);
            findings = checkTables(connection);
        }
        const std::lock_guard lock(m_mutex);
        m_checking = nullptr;
    }
    sqlite3_close(connection);
    const std::lock_guard lock(m_mutex);
    m_findings = findings;
    m_finished = true;
    if (!m_writesDecided) {
        m_writesDecided = true;
        m_writesLetThrough = findings == QStringList{QStringLiteral("ok")};
    }
    m_done.notify_all();
}

QStringList IntegrityGate::checkTables(sqlite3 *connection)
{
    const QStringList sound{QStringLiteral("ok")};
    // Runs one read of the check; a read that stepped aside for a writer is taken again.
    const auto readAside = [this](const std::function<bool()> &read) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            waitForTheWriter(lock);
            if (m_cancelled)
                return false;
            m_reading = true;
            lock.unlock();
            const bool interrupted = read();
            lock.lock();
            m_reading = false;
            m_done.notify_all();
            if (!(interrupted && m_asideAsked && !m_cancelled))
                return !m_cancelled;
        }
    };
    QStringList tables;
    if (!readAside([&] {
            tables = integrity::checkedTables(connection);
            return sqlite3_errcode(connection) == SQLITE_INTERRUPT;
        }))
        return {QStringLiteral("interrupted")};
    QStringList findings;
    for (const QString &table : tables) {
        QStringList rows;
        bool gone = false;
        if (!readAside([&] {
                bool interrupted = false;
                rows = m_tableCheck(connection, table, &interrupted, &gone);
                return interrupted;
            }))
            return {QStringLiteral("interrupted")};
        if (rows != sound && !gone)
            findings << rows;
        if (findings.size() >= 5)
            break;
    }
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
    while (m_reading && !m_finished && !m_cancelled) {
        if (m_checking)
            sqlite3_interrupt(m_checking);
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
