#pragma once

#include <QSet>
#include <QtGlobal>

#include <optional>
#include <vector>

struct sqlite3;

// The rows of the record tables that one connection changed, as SQLite's update hook reports them
// (every insert, update and delete of the connection, those of triggers included, rolled-back
// ones too). A reader keeps a mark and later asks which rows of a table changed after it, then
// reads those rows again. The journal cannot tell about commits of other connections (see
// PRAGMA data_version), about tables it does not watch, or about a mark from before it was
// attached or before it dropped old entries; it then says so and the reader reads the table whole.
class ChangeJournal
{
public:
    struct Mark
    {
        quint64 epoch = 0;
        quint64 sequence = 0;
    };

    // The journal of the connection, attached to it (again) when the connection has no hook of
    // ours yet; a new attachment starts a new epoch, so older marks no longer count.
    static ChangeJournal &of(sqlite3 *connection);

    Mark mark() const { return {m_epoch, m_sequence}; }
    // Row ids of the table changed after the mark, or nothing when the journal cannot say.
    std::optional<QSet<qint64>> changedSince(const Mark &mark, const char *table) const;
    // Whether the table may have changed after the mark (true when the journal cannot say).
    bool mayHaveChangedSince(const Mark &mark, const char *table) const;

    // Whether the hook hears of every row the connection deletes from the watched tables. SQLite
    // empties a table in one step, telling the hook nothing, only where no DELETE trigger (and no
    // foreign key) stands in the way; a table of the file without such a trigger leaves the reader
    // to count its rows. Read from the schema once per schema version.
    bool seesEveryDelete(sqlite3 *connection);

    // Entries kept per table before the oldest half is dropped.
    static constexpr size_t entryLimit = 20000;

private:
    ChangeJournal() = default;
    struct TableLog
    {
        std::vector<std::pair<quint64, qint64>> entries; // (sequence, rowid), in sequence order
        quint64 last = 0;                                // sequence of the newest change
        quint64 floor = 0;                               // entries at or before it were dropped
    };
    static void onChange(void *journal, int operation, const char *database, const char *table,
                         qint64 rowid);
    void record(int table, qint64 rowid);
    int tableIndex(const char *table) const;
    const TableLog *log(const Mark &mark, const char *table) const;

    std::vector<TableLog> m_tables;
    qint64 m_deletesSchema = -1;
    bool m_seesEveryDelete = false;
    quint64 m_epoch = 0;
    quint64 m_sequence = 0;
};
