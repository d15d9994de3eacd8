#pragma once

#include <SQLiteCpp/Database.h>

// Running sums of every wallet's movements (table wallet_movement_totals), kept by triggers on the
// movements in the same transaction, so a balance never reads a wallet's whole history. Each sum
// is kept with the error of its additions beside it (sum + err), so it agrees with a fresh sum of
// the movements to the last bits of a double, however many movements come and go.
namespace wallet_totals {

// Creates the table and its triggers when missing; sums without all their triggers, or kept in
// millionths by an earlier build, are taken afresh from the movements.
void create(SQLite::Database &db);

} // namespace wallet_totals
