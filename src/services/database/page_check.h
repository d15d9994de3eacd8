#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace integrity {

// The file's header (its change counter among it, which every committed write of a file with a
// rollback journal changes), its size and the time of its last change: a file whose stamp is the
// same has not been written in between.
struct FileStamp
{
    QByteArray header;
    qint64 size = -1;
    qint64 modified = -1;
    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file at `path`, read under a read lock taken on `connection` (no transaction open
// on it); empty when the lock cannot be taken or the file not read.
std::optional<FileStamp> fileStamp(sqlite3 *connection, const QString &path);

// A check of the file's pages read straight from the file while `connection` (read-only, on the
// same file, no transaction open) holds a read lock on it: every page is in exactly one b-tree or
// on the free list, each b-tree page is well formed (its header, cell pointers, cells, free blocks
// and fragment count fit its page without overlapping), every tree has its leaves at one depth and
// table pages of its own kind, rowids ascend, overflow chains have the length of their payload and
// the page count fits the file. It does not look inside the rows: that is left to the check of
// each table (`tableChecks`). Several threads read the trees; `threads` 0 lets it choose.
//
// The result: {"ok"}, or up to `maxFindings` findings. std::nullopt when the file is of a kind the
// check does not read (a write-ahead log, auto-vacuum pages, a header it cannot read as sound);
// the whole-file check is needed then. `treePages`, when given, gets the b-tree pages of each tree
// by its root page (its overflow pages aside); `checked` the stamp of the file as it was checked
// (left empty when no read lock could be taken).
std::optional<QStringList> pageCheck(sqlite3 *connection, const QString &path, int threads = 0, int maxFindings = 5,
                                     QHash<quint32, quint32> *treePages = nullptr,
                                     std::optional<FileStamp> *checked = nullptr);

// The threads pageCheck uses when left to choose: half the machine's cores, up to eight. It runs
// beside the start's own threads, and more of them slowed the first window (the memory they read
// through is the window's too) more than they sped the check.
int pageCheckThreads();

// PRAGMA quick_check of one table and its indexes: what a whole-file check finds in it, the
// accounting of the file's pages aside.
// `interrupted` tells whether sqlite3_interrupt stopped it; `gone` whether the table no longer
// exists (the check then has nothing to say of it).
QStringList tableCheck(sqlite3 *connection, const QString &table, bool *interrupted = nullptr, bool *gone = nullptr);
// The tables a check table by table goes over, sqlite_schema first.
QStringList checkedTables(sqlite3 *connection);
// The same tables, the largest first: by the pages of each table's tree and its indexes' trees
// that `treePages` gives by root page (as pageCheck counts them).
QStringList checkedTablesLargestFirst(sqlite3 *connection, const QHash<quint32, quint32> &treePages);

} // namespace integrity
