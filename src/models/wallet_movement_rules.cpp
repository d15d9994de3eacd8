/*
 * Decides from the type, reference and transfer group alone whether a movement may be corrected,
 * with the record overload passing its fields to the string one.
 */
#include "models/wallet_movement_rules.h"

namespace wallet_movement {

bool isCorrectable(const QString &type, const QString &reference, const QString &transferGroup)
{
    const bool manualType = type == QLatin1String("income") || type == QLatin1String("expense")
        || type == QLatin1String(adjustmentOutType);
    const bool recordedExpense = type == QLatin1String("expense") && reference.startsWith(QLatin1String("EXP-"));
    // A transfer group of nothing but whitespace counts as none.
    return manualType && !recordedExpense && transferGroup.trimmed().isEmpty();
}

bool isCorrectable(const WalletTransaction &movement)
{
    return isCorrectable(movement.type, movement.reference, movement.transferGroup);
}

} // namespace wallet_movement
