#pragma once

#include "services/database/database_service.h"

#include <QString>

// Administrative purchasing writes that carry the reason and the signed-in actor into the audit
// log of the same transaction, and the read-only valuation of a supplier return.
namespace purchasing_admin {

// Deletes the purchase (as DatabaseService::deletePurchase) and logs it with the reason and actor.
void deletePurchase(DatabaseService &store, qint64 purchaseId, const DatabaseService::ManagerCheck &check,
                    const QString &reason, const QString &actor);

// What createSupplierReturn records for the input, in the purchase's currency: the same checks
// and the same valuation from the purchase's own costs, nothing written.
struct ReturnSettlement
{
    double amount = 0;
    double credit = 0; // lowers the purchase's open debt
    double refund = 0; // comes back to the wallet
};
ReturnSettlement previewSupplierReturn(DatabaseService &store, const DatabaseService::SupplierReturnInput &input);

} // namespace purchasing_admin
