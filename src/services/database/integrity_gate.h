#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

namespace integrity {

// PRAGMA quick_check of an open connection: {"ok"} for a sound file, else its first findings.
QStringList quickCheck(sqlite3 *connection);
// The refusal of a damaged file at `path` with the findings of its check.
QString damagedFileMessage(const QString &path, const QStringList &problems);

// Begins the check of the pages of the file at `path` at once (pageCheck), on threads and a
// read-only connection of its own, so that it runs while the file is opened: the IntegrityGate
// then made on the same file takes its verdict when it found the file sound and the file is as it
// was checked, and checks the pages itself otherwise. A check begun before and not taken is
// dropped.
void checkPagesAhead(const QString &path);
// Waits until the check begun ahead is through; it is still there for a gate to take.
void awaitPagesAhead();

} // namespace integrity

// Checks an existing database file on a connection of its own on another thread while the file's
// own connection goes on reading. Until the file's pages have passed their check
// (integrity::pageCheck: every page in one tree or on the free list, every b-tree page well
// formed), every statement of that connection that would write to the file waits; on a damaged
// file such statements are refused, so nothing is ever written into it. The rows are then checked
// table by table (PRAGMA quick_check of each), the largest tables first, shared out over a few
// read-only connections on threads of their own; each table is a read of its own that steps aside
// for a write of the guarded connection and is taken again after it. The verdict (findings) is
// given once every table has passed, every connection of the check closed. Where the pages cannot be read that way (a write-ahead log, an
// auto-vacuum file) the whole-file PRAGMA quick_check gives both.
class IntegrityGate
{
public:
    // A check run on the file's own read-only connection in place of the above, whose verdict
    // both lets the writes through and is the file's verdict.
    using Check = std::function<QStringList(sqlite3 *connection)>;
    // The check of one table's rows once the pages have passed (integrity::tableCheck by default).
    using TableCheck = std::function<QStringList(sqlite3 *connection, const QString &table, bool *interrupted, bool *gone)>;
    // Shows a statement that waits for the verdict: called on the waiting thread about every
    // `waitViewInterval` while the wait lasts (`true`), then once when it is over (`false`). It must
    // not use the guarded connection.
    using WaitView = std::function<void(bool waiting)>;
    static constexpr std::chrono::milliseconds waitViewInterval{50};

    // The rows are checked on `rowConnections` connections; with 0, on one for a file of fewer
    // b-tree pages than `sharedCheckPages`, else on as many as the machine's cores allow, up to
    // `mostRowConnections`.
    static constexpr int mostRowConnections = 3;
    static constexpr qint64 sharedCheckPages = 20000;
    IntegrityGate(const QString &path, sqlite3 *guarded, Check check = {}, TableCheck tableCheck = {},
                  int rowConnections = 0);
    // Stops a check still running and lifts the gate from the guarded connection, which must
    // still be open.
    ~IntegrityGate();
    IntegrityGate(const IntegrityGate &) = delete;
    IntegrityGate &operator=(const IntegrityGate &) = delete;

    // Waits for the check; its findings ({"ok"} for a sound file).
    QStringList findings();
    bool finished();
    // Whether writes may go to the file, waiting for the pages' verdict when it is not given yet.
    bool passed();
    // Whether writes go to the file by now: the pages have passed and nothing was found since. It
    // never waits.
    bool writesThrough();
    // Whether the check is on its last tables (every table's check has begun) or through. It
    // never waits.
    bool onLastTables() const { return m_lastTables.load(); }
    // Whether the pages' verdict was the one of the check begun ahead (integrity::checkPagesAhead).
    // It never waits: false while the pages are checked.
    bool pagesCheckedAhead() const { return m_pagesAhead.load(); }
    void setWaitView(WaitView view);

private:
    // Waits, showing the wait through the wait view, until writes are let through or refused;
    // whether they are let through.
    bool awaitWrites();
    // Asks the check of the rows to step out of its read until the guarded connection has ended
    // its write, and waits until it has.
    void stepAside();
    // Checks the rows table by table, on `connection` and the connections it opens beside it; the
    // findings.
    QStringList checkTables(sqlite3 *connection, const QString &path, const QHash<quint32, quint32> &treePages);
    // A connection of the rows' check: while a writer waits for the check to step aside, a read
    // that would wait for the writer's lock gives way at once (the writer waits for it to end).
    struct Reader
    {
        IntegrityGate *gate;
        sqlite3 *connection;
        bool gaveWay = false;
    };
    void giveWayTo(Reader &reader);
    static int readerBusy(void *reader, int attempt);
    // Runs one read of the check on `reader`; a read that stepped aside for a writer (`read` gives
    // whether it was interrupted) is taken again. False once the check is cancelled.
    bool readAside(Reader &reader, const std::function<bool()> &read);
    // Waits while the guarded connection writes, once asked to step aside.
    void waitForTheWriter(std::unique_lock<std::mutex> &lock);
    static int authorize(void *gate, int action, const char *first, const char *second, const char *database,
                         const char *trigger);
    static int busy(void *gate, int attempt);
    void run(const QString &path, const Check &check);

    sqlite3 *m_guarded;
    TableCheck m_tableCheck;
    int m_rowConnections;
    bool m_rowConnectionsChosen;
    // The rows were checked on connections beside the first (written on the check's thread).
    bool m_sharedOut = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    // The writes' verdict: given once the pages have passed (or anything was found).
    bool m_writesDecided = false;
    bool m_writesLetThrough = false;
    bool m_finished = false;
    std::atomic<bool> m_lastTables{false};
    std::atomic<bool> m_pagesAhead{false};
    bool m_cancelled = false;
    // The reads of the rows' check under way; a writer asked them to step aside.
    int m_reading = 0;
    bool m_asideAsked = false;
    // The check's open connections.
    std::vector<sqlite3 *> m_checking;
    QStringList m_findings;
    WaitView m_waitView;
    std::thread m_thread;
};
