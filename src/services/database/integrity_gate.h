#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace integrity {

// PRAGMA quick_check of an open connection: {"ok"} for a sound file, else its first findings.
QStringList quickCheck(sqlite3 *connection);
// The refusal of a damaged file at `path` with the findings of its check.
QString damagedFileMessage(const QString &path, const QStringList &problems);

} // namespace integrity

// Checks an existing database file with PRAGMA quick_check on a connection of its own on another
// thread while the file's own connection goes on reading. Until the check has passed, every
// statement of that connection that would write to the file waits for it; on a damaged file such
// statements are refused, so nothing is ever written into it.
class IntegrityGate
{
public:
    // The check run on the file's own read-only connection; integrity::quickCheck by default.
    using Check = std::function<QStringList(sqlite3 *connection)>;
    // Shows a statement that waits for the verdict: called on the waiting thread about every
    // `waitViewInterval` while the wait lasts (`true`), then once when it is over (`false`). It must
    // not use the guarded connection.
    using WaitView = std::function<void(bool waiting)>;
    static constexpr std::chrono::milliseconds waitViewInterval{50};

    IntegrityGate(const QString &path, sqlite3 *guarded, Check check = {});
    // Stops a check still running and lifts the gate from the guarded connection, which must
    // still be open.
    ~IntegrityGate();
    IntegrityGate(const IntegrityGate &) = delete;
    IntegrityGate &operator=(const IntegrityGate &) = delete;

    // Waits for the check; its findings ({"ok"} for a sound file).
    QStringList findings();
    bool finished();
    bool passed();
    void setWaitView(WaitView view);

private:
    // The findings, showing the wait through the wait view while the check still runs.
    QStringList awaitFindings();
    static int authorize(void *gate, int action, const char *first, const char *second, const char *database,
                         const char *trigger);
    void run(const QString &path, const Check &check);

    sqlite3 *m_guarded;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_cancelled = false;
    sqlite3 *m_checking = nullptr;
    QStringList m_findings;
    WaitView m_waitView;
    std::thread m_thread;
};
