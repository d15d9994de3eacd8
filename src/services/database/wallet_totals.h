#pragma once

#include <SQLiteCpp/Database.h>

// Running sums of every wallet's movements (table wallet_movement_totals), kept by triggers on the
// movements in the same transaction, so a balance never reads a wallet's whole history. Each
// movement counts in millionths summed as integers, so the kept sums equal a fresh sum exactly.
namespace wallet_totals {

// Creates the table and its triggers when missing; sums without all their triggers are taken
// afresh from the movements.
void create(SQLite::Database &db);

} // namespace wallet_totals
