#include "services/database/integrity_gate.h"
#include "services/database/busy_wait.h"
#include "services/database/sql.h"

#include <QDir>

#include <sqlite3.h>

#include <algorithm>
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

IntegrityGate::IntegrityGate(const QString &path, sqlite3 *guarded, Check check)
    : m_guarded(guarded)
{
    if (!check)
        check = &integrity::quickCheck;
    sqlite3_set_authorizer(m_guarded, &IntegrityGate::authorize, this);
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
    if (m_thread.joinable())
        m_thread.join();
    sqlite3_set_authorizer(m_guarded, nullptr, nullptr);
}

void IntegrityGate::run(const QString &path, const Check &check)
{
    sqlite3 *connection = nullptr;
    QStringList findings;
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
        findings = cancelled ? QStringList{QStringLiteral("interrupted")} : check(connection);
        const std::lock_guard lock(m_mutex);
        m_checking = nullptr;
    }
    sqlite3_close(connection);
    const std::lock_guard lock(m_mutex);
    m_findings = findings;
    m_finished = true;
    m_done.notify_all();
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
    return awaitFindings() == QStringList{QStringLiteral("ok")};
}

void IntegrityGate::setWaitView(WaitView view)
{
    const std::lock_guard lock(m_mutex);
    m_waitView = std::move(view);
}

QStringList IntegrityGate::awaitFindings()
{
    std::unique_lock lock(m_mutex);
    const auto done = [this] { return m_finished; };
    bool shown = false;
    while (!m_done.wait_for(lock, waitViewInterval, done)) {
        // Called without the lock, so the view may ask whether the check has finished.
        if (const WaitView view = m_waitView) {
            lock.unlock();
            view(true);
            shown = true;
            lock.lock();
        }
    }
    QStringList findings = m_findings;
    const WaitView view = m_waitView;
    lock.unlock();
    if (shown && view)
        view(false);
    return findings;
}

int IntegrityGate::authorize(void *gate, int action, const char *first, const char *second, const char *database,
                             const char *)
{
    auto *self = static_cast<IntegrityGate *>(gate);
    if (endsAWriteTransaction(self->m_guarded, action, first)) {
        // A write transaction commits once the check is through: committing takes a lock the
        // check's reading holds off, and waiting for that lock gives up after the busy timeout. On a
        // damaged file its writes were refused, so it commits nothing.
        self->awaitFindings();
        return SQLITE_OK;
    }
    if (!writesTheFile(action, first, second, database))
        return SQLITE_OK;
    return self->passed() ? SQLITE_OK : SQLITE_DENY;
}
