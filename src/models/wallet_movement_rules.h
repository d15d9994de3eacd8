#pragma once

#include "models/cash_records.h"

#include <QString>

// Rules over a wallet movement that the store and the wallets page share.
namespace wallet_movement {

// The stored type of a wallet adjustment that takes money out. It is not "expense": those rows
// belong to recorded expenses, which the ledger posts from the expenses table.
inline constexpr char adjustmentOutType[] = "wallet_adjustment_out";

// A movement the wallet corrections may edit or delete: manual income and outflows and the wallet
// adjustments (either way), never a transfer or exchange leg (transfer group) nor the own movement
// of a recorded expense ("expense" with an EXP- reference), which its expense row keeps.
bool isCorrectable(const QString &type, const QString &reference, const QString &transferGroup);
bool isCorrectable(const WalletTransaction &movement);

} // namespace wallet_movement
