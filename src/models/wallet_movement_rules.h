#pragma once

#include "models/cash_records.h"

#include <QString>

// Rules over a wallet movement that the store and the wallets page share.
namespace wallet_movement {

// The type earlier builds stored for a wallet adjustment that takes money out (now "expense" with
// its ADJ- reference). Files written then still hold it: such a movement is corrected and deleted as
// a manual outflow, and the ledger posts it as other expense.
inline constexpr char adjustmentOutType[] = "wallet_adjustment_out";

// A movement the wallet corrections may edit or delete: manual income and outflows and the wallet
// adjustments (either way), never a transfer or exchange leg (transfer group) nor the own movement
// of a recorded expense ("expense" with an EXP- reference), which its expense row keeps.
bool isCorrectable(const QString &type, const QString &reference, const QString &transferGroup);
bool isCorrectable(const WalletTransaction &movement);

} // namespace wallet_movement
