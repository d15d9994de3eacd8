#pragma once

#include "models/party_balances.h"

#include <QHash>
#include <QString>

// Two readings of the supplier debts of party_balances over all saved suppliers at once.
namespace party_balance {

// What is still owed of each saved supplier's opening balance, in base money.
QHash<qint64, double> openingDebts(const SupplierLedger &ledger);

// The whole debt of each saved supplier told in one currency: what is owed in that currency as it
// stands, and the debt of every other currency in base money turned at `rate` (base units per
// one unit of `currency`; a rate that is not positive counts as 1).
QHash<qint64, double> debtsAs(const SupplierLedger &ledger, const QString &currency, double rate);

} // namespace party_balance
