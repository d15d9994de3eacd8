/*
 * Runs a first-time ledger build on a worker thread with its own DatabaseService, tracked by one
 * registry entry per service. hold() creates the entry, start() launches the worker, and
 * takeResult() or cancel() joins it and drops the entry. The worker reports back through the entry
 * alone: an error text under a mutex, then an atomic finished flag.
 */
#include "services/database/ledger_rebuild_aside.h"

#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/database/stop_flag.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <sqlite3.h>

namespace ledger_rebuild_aside {

namespace {

struct Rebuild
{
    std::thread thread;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    QString error;
};

// One entry per service with a held or started rebuild; only the service's own thread adds,
// looks up or removes entries, the worker touches its entry alone.
std::mutex registryMutex;
std::unordered_map<const DatabaseService *, std::shared_ptr<Rebuild>> registry;

std::shared_ptr<Rebuild> entryOf(const DatabaseService &service)
{
    const std::lock_guard lock(registryMutex);
    const auto found = registry.find(&service);
    return found == registry.end() ? nullptr : found->second;
}

void forget(const DatabaseService &service)
{
    const std::lock_guard lock(registryMutex);
    registry.erase(&service);
}

// The state row with id 1 is written at the end of a full rebuild, so a missing table or row means
// none has completed. The table test comes first because the count would fail without the table.
bool neverBuilt(SQLite::Database &db)
{
    return !sql::tableExists(db, QStringLiteral("accounting_posting_state"))
        || sql::scalar(db, QStringLiteral("SELECT count(*) FROM accounting_posting_state WHERE id = 1")).toInt() == 0;
}

void run(Rebuild &rebuild, const QString &directory, const QString &activeCode, const QString &legacyCode)
{
    QString error;
    try {
        DatabaseService aside(directory);
        aside.configureWorkspace(activeCode, legacyCode);
        // The file's own connection has checked the file before the rebuild starts.
        aside.setIntegrityCheck([](sqlite3 *) { return QStringList{QStringLiteral("ok")}; });
        aside.setIntegrityCheckAside(true);
        // A cancel stops the writer and the readers it reads the sources on alike.
        stop_flag::set(aside, &rebuild.cancelled);
        // The registry is keyed by address and aside has no entry, so an await() on it returns
        // false rather than waiting for this very thread.
        aside.ensureAccountingLedgerCurrent();
    } catch (const std::exception &failure) {
        error = core::errorText(failure);
    }
    {
        const std::lock_guard lock(rebuild.mutex);
        rebuild.error = error;
    }
    // Set last, after aside is destroyed and the error stored, so whoever sees it true finds the
    // final text.
    rebuild.finished = true;
}

} // namespace

bool hold(DatabaseService &service)
{
    // An entry whose result has not been taken yet also refuses a new hold.
    if (service.isReader() || entryOf(service) || !service.isAccountingLedgerDirty() || !neverBuilt(service.database()))
        return false;
    const std::lock_guard lock(registryMutex);
    registry[&service] = std::make_shared<Rebuild>();
    return true;
}

bool pending(const DatabaseService &service)
{
    const std::shared_ptr<Rebuild> rebuild = entryOf(service);
    return rebuild && !rebuild->finished;
}

bool start(DatabaseService &service)
{
    const std::shared_ptr<Rebuild> rebuild = entryOf(service);
    if (!rebuild || rebuild->thread.joinable() || rebuild->finished)
        return false;
    // The strings are read here on the caller's thread, so the worker never touches the service;
    // the captured pointer keeps the entry alive while it runs.
    rebuild->thread = std::thread([rebuild, directory = service.databasesDirectory(),
                                   active = service.activeWorkspaceCode(), legacy = service.legacyWorkspaceCode()] {
        run(*rebuild, directory, active, legacy);
    });
    return true;
}

std::optional<QString> takeResult(DatabaseService &service)
{
    const std::shared_ptr<Rebuild> rebuild = entryOf(service);
    if (!rebuild || !rebuild->finished)
        return std::nullopt;
    // The thread may still be returning after setting the flag, and destroying a joinable
    // std::thread terminates the program. After await() it is already joined.
    if (rebuild->thread.joinable())
        rebuild->thread.join();
    forget(service);
    const std::lock_guard lock(rebuild->mutex);
    return rebuild->error;
}

bool await(DatabaseService &service)
{
    const std::shared_ptr<Rebuild> rebuild = entryOf(service);
    if (!rebuild || rebuild->finished)
        return false;
    if (!rebuild->thread.joinable())
        return true;
    rebuild->thread.join();
    rebuild->thread = std::thread();
    rebuild->finished = true;
    return false;
}

void cancel(DatabaseService &service)
{
    const std::shared_ptr<Rebuild> rebuild = entryOf(service);
    if (!rebuild)
        return;
    // Raised before the join, which would otherwise last as long as the whole rebuild. A rebuild
    // only held has no thread and is just forgotten.
    rebuild->cancelled = true;
    if (rebuild->thread.joinable())
        rebuild->thread.join();
    forget(service);
}

} // namespace ledger_rebuild_aside
