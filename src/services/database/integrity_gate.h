#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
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
    IntegrityGate(const QString &path, sqlite3 *guarded);
    // Stops a check still running and lifts the gate from the guarded connection, which must
    // still be open.
    ~IntegrityGate();
    IntegrityGate(const IntegrityGate &) = delete;
    IntegrityGate &operator=(const IntegrityGate &) = delete;

    // Waits for the check; its findings ({"ok"} for a sound file).
    QStringList findings();
    bool finished();
    bool passed();

private:
    static int authorize(void *gate, int action, const char *first, const char *second, const char *database,
                         const char *trigger);
    void run(const QString &path);

    sqlite3 *m_guarded;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_cancelled = false;
    sqlite3 *m_checking = nullptr;
    QStringList m_findings;
    std::thread m_thread;
};
