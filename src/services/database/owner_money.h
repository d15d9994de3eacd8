#pragma once

#include <QString>

class DatabaseService;

// The owner's own money in the wallets: the opening cash a wallet held on the first day, capital
// put in later and drawings taken out. The ledger posts all of it to equity, none to profit and
// loss: the opening against Opening Balance Equity (3100), capital and drawings against Owner
// Equity (3000).
namespace owner_money {

// Free-movement types of `DatabaseService::postWalletTransaction`: capital comes in (amount above
// 0), a drawing goes out (amount below 0).
inline const QString capitalType = QStringLiteral("owner_capital");
inline const QString drawingType = QStringLiteral("owner_drawing");

// Sets a wallet's opening balance (in its own currency) and opening rate, with an entry in the
// administrative action log. The opening posts at the fixed opening date, before every document:
// a locked period on that date, or any closed fiscal year, refuses it
// ("ACCOUNTING_PERIOD_LOCKED:").
void setWalletOpeningBalance(DatabaseService &database, qint64 walletId, double openingBalance,
    double openingExchangeRate, const QString &actor);

} // namespace owner_money
