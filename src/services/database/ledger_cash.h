#pragma once

#include <QDateTime>

class DatabaseService;
namespace SQLite {
class Database;
}

namespace ledger {

// The cash account's balance (account 1000, base money) over the journals dated before the day of
// `start`: the cash boxes' openings and every movement before a period that starts then. Brings
// the ledger current first. ledger_statements.cpp.
double cashBefore(DatabaseService &database, const QDateTime &start);

// Queues the system journals that earlier builds wrote for the legs of an exchange between two
// cash boxes, which post nothing now, so that bringing the ledger current takes them away.
// Writes nothing once none is left. ledger_queue.cpp.
void queueOwnCashExchangeJournals(SQLite::Database &db);

} // namespace ledger
