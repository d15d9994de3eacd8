/*
 * Logs the row ids that SQLite's update hook reports, so that a reader can ask what changed after
 * a mark. Changes flow from onChange through tableIndex to record; questions go through log, which
 * returns null when the mark cannot be answered. All tables draw from one sequence, so a single
 * mark serves every table. The journal takes no locks, so changes and questions must stay on one
 * thread.
 */
#include "services/database/change_journal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// The tables whose rows the application state keeps in memory.
const char *const watchedTables[] = {
    "products", "customers", "suppliers", "purchases", "supplier_payments", "supplier_returns",
    "invoices", "credit_notes", "payments", "expenses", "estimates", "contracts", "wallets",
    "wallet_transactions", "exchange_rates", "manager_wallets", "manager_finance_transactions",
};
constexpr int watchedCount = int(sizeof(watchedTables) / sizeof(watchedTables[0]));

// Incremented before use, so epoch 0 is never given out and a default Mark never matches an
// attached journal.
quint64 g_epochs = 0;

} // namespace

// The hook is set again on each call because sqlite3_update_hook returns the previous hook's
// argument, which shows whether this journal was still attached. Any other update hook on the
// connection is replaced.
ChangeJournal &ChangeJournal::of(sqlite3 *connection)
{
    // One journal per connection for the life of the program; the interface thread owns them all.
    static std::unordered_map<sqlite3 *, std::unique_ptr<ChangeJournal>> journals;
    std::unique_ptr<ChangeJournal> &slot = journals[connection];
    if (!slot)
        slot.reset(new ChangeJournal);
    ChangeJournal *journal = slot.get();
    void *previous = sqlite3_update_hook(connection, &ChangeJournal::onChange, journal);
    if (previous != journal) {
        // A connection that did not carry our hook (new, or a new one at a freed address): what
        // happened before now is unknown.
        journal->m_tables.assign(size_t(watchedCount), TableLog{});
        journal->m_epoch = ++g_epochs;
        journal->m_sequence = 0;
    }
    return *journal;
}

// Runs in the middle of a statement, so it must not use the connection. Tables of the same name in
// temp or attached databases are left out.
void ChangeJournal::onChange(void *journal, int, const char *database, const char *table, qint64 rowid)
{
    if (std::strcmp(database, "main") != 0)
        return;
    auto *self = static_cast<ChangeJournal *>(journal);
    const int index = self->tableIndex(table);
    if (index >= 0)
        self->record(index, rowid);
}

int ChangeJournal::tableIndex(const char *table) const
{
    for (int i = 0; i < watchedCount; ++i) {
        if (watchedTables[i][0] == table[0] && std::strcmp(watchedTables[i], table) == 0)
            return i;
    }
    return -1;
}

void ChangeJournal::record(int table, qint64 rowid)
{
    TableLog &log = m_tables[size_t(table)];
    log.last = ++m_sequence;
    // Moving the newest entry forward keeps the list sorted, and a mark taken between the two
    // changes still finds the row.
    if (!log.entries.empty() && log.entries.back().second == rowid) {
        log.entries.back().first = log.last; // the same row again (an insert and its follow-up update)
        return;
    }
    log.entries.emplace_back(log.last, rowid);
    // At 20001 entries the oldest 10000 go and 10001 stay. Dropping half at a time keeps the
    // costly erase rare.
    if (log.entries.size() > entryLimit) {
        const size_t dropped = log.entries.size() / 2;
        log.floor = log.entries[dropped - 1].first;
        log.entries.erase(log.entries.begin(), log.entries.begin() + qptrdiff(dropped));
    }
}

const ChangeJournal::TableLog *ChangeJournal::log(const Mark &mark, const char *table) const
{
    const int index = tableIndex(table);
    if (index < 0 || mark.epoch != m_epoch)
        return nullptr;
    const TableLog &found = m_tables[size_t(index)];
    // With a floor of 500, a mark at 500 can be answered, since everything later is kept; a mark
    // at 499 cannot.
    return mark.sequence < found.floor ? nullptr : &found;
}

std::optional<QSet<qint64>> ChangeJournal::changedSince(const Mark &mark, const char *table) const
{
    const TableLog *found = log(mark, table);
    if (!found)
        return std::nullopt;
    QSet<qint64> rows;
    // Finds the first entry strictly newer than the mark: with sequences 3, 7 and 9, mark 7 starts
    // at 9.
    const auto first = std::upper_bound(found->entries.begin(), found->entries.end(), mark.sequence,
                                        [](quint64 sequence, const std::pair<quint64, qint64> &entry) {
                                            return sequence < entry.first;
                                        });
    for (auto it = first; it != found->entries.end(); ++it)
        rows.insert(it->second);
    return rows;
}

bool ChangeJournal::mayHaveChangedSince(const Mark &mark, const char *table) const
{
    const TableLog *found = log(mark, table);
    // An unanswerable mark counts as changed, which costs a read but never hides a change.
    return !found || found->last > mark.sequence;
}

// The answer is kept with the schema version it was read at, since adding or dropping a trigger
// changes that version.
bool ChangeJournal::seesEveryDelete(sqlite3 *connection)
{
    sqlite3_stmt *statement = nullptr;
    qint64 schema = -1;
    if (sqlite3_prepare_v2(connection, "PRAGMA main.schema_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        schema = sqlite3_column_int64(statement, 0);
    // Also needed after a failed step; finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    if (schema < 0)
        return false;
    if (schema == m_deletesSchema)
        return m_seesEveryDelete;
    // The tables of the file that carry a DELETE trigger, in one pass over the schema.
    std::vector<bool> guarded(size_t(watchedCount), false);
    statement = nullptr;
    bool read = sqlite3_prepare_v2(connection,
                                   "SELECT DISTINCT tbl_name FROM main.sqlite_schema WHERE type = 'trigger' AND "
                                   "replace(replace(replace(upper(sql), char(10), ' '), char(13), ' '), char(9), ' ') "
                                   "LIKE '% DELETE ON %'",
                                   -1, &statement, nullptr)
        == SQLITE_OK;
    int step = SQLITE_DONE;
    while (read && (step = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *table = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        if (const int index = table ? tableIndex(table) : -1; index >= 0)
            guarded[size_t(index)] = true;
    }
    // The loop also ends on an error, and a partial list must not pass for a full one.
    read = read && step == SQLITE_DONE;
    sqlite3_finalize(statement);
    m_deletesSchema = schema;
    // One watched table without a trigger, or absent from the file, makes the answer false.
    m_seesEveryDelete = read && std::all_of(guarded.cbegin(), guarded.cend(), [](bool yes) { return yes; });
    return m_seesEveryDelete;
}
