#pragma once

#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

// Pieces the guard triggers of several schema files share.
namespace guard_support {

// "NEW.a IS NOT OLD.a OR ..." over the given columns, or every column of the table when none are
// given: the test of an update guard that fires only when a value really changes.
QString valueChangedTest(SQLite::Database &db, const QString &table, const QStringList &columns = {});

// The records a remote sync batch inserted, kept while the batch is written and emptied with it;
// the guards of frozen rows read it, so it exists before them.
void createSyncBatchInsertsTable(SQLite::Database &db);

// Period-lock guards of the workforce, asset, ERP and service tables that post to the ledger, each
// row judged by the day it posts on; made for the tables that exist.
void createPostingLockGuards(SQLite::Database &db);
void dropPostingLockGuards(SQLite::Database &db);

} // namespace guard_support
