#pragma once

#include <SQLiteCpp/Database.h>

#include <QString>

#include <tuple>
#include <vector>

// Running debit and credit per account in minor units (table accounting_account_totals), kept by
// triggers on the journal lines in the same transaction as the lines themselves.
namespace ledger_totals {

// Creates the table and its triggers when missing; totals without all their triggers are taken
// afresh from the lines. Does nothing while the lines have no minor-unit columns yet.
void create(SQLite::Database &db);
// Drops the triggers for a bulk rewrite of the lines; false when one could not be dropped (they
// then stay and keep the totals row by row).
bool liftTriggers(SQLite::Database &db);
// Refills the totals from the lines in one pass and puts the triggers back.
void recompute(SQLite::Database &db);
// Sets the totals to the given rows (account code, debit and credit minor units, line count) when
// they cover every line of the file, and puts the triggers back.
void replace(SQLite::Database &db, const std::vector<std::tuple<QString, qint64, qint64, qint64>> &totals);
// True when the totals table exists and can be read instead of the lines.
bool available(SQLite::Database &db);

} // namespace ledger_totals
