/*
 * Loads wallets, movements, counterparties and deals as lists of typed records, each through one
 * ordered query, and works out wallet balances in SQL. The methods keep no state and do not depend
 * on each other. Wallets and counterparties are limited to active ones while movements and deals
 * are not, so a movement may belong to a wallet that the wallet list leaves out.
 */
#include "services/database/database_service.h"

#include "services/database/records_support.h"
#include "services/database/sql.h"

// Readers of the manager's private finance and deals.


QList<ManagerWalletAccount> DatabaseService::getManagerWallets()
{
    return store::readAll<ManagerWalletAccount>(
        database(), QStringLiteral("SELECT * FROM manager_wallets WHERE is_active = 1 ORDER BY id ASC"));
}

// The same sum as _managerWalletBalance, done for the active wallets in one query; an inactive
// wallet has no key in the map.
QMap<qint64, double> DatabaseService::getManagerWalletBalances()
{
    QMap<qint64, double> balances;
    sql::forEach(database(),
                 QStringLiteral("SELECT w.id, w.opening_balance + COALESCE(SUM(t.amount), 0) FROM manager_wallets w "
                                "LEFT JOIN manager_finance_transactions t ON t.manager_wallet_id = w.id "
                                "WHERE w.is_active = 1 GROUP BY w.id ORDER BY w.id ASC"),
                 {}, [&](const SQLite::Statement &row) {
                     const SQLite::Column value = row.getColumn(1);
                     // A NULL opening balance makes the whole sum NULL, which is stored as 0.
                     balances.insert(row.getColumn(0).getInt64(), value.isNull() ? 0.0 : value.getDouble());
                 });
    return balances;
}

QList<ManagerFinanceTransaction> DatabaseService::getManagerFinanceTransactions()
{
    return store::readAll<ManagerFinanceTransaction>(
        database(), QStringLiteral("SELECT * FROM manager_finance_transactions ORDER BY date DESC, id DESC"));
}

QList<ManagerCounterparty> DatabaseService::getManagerCounterparties()
{
    return store::readAll<ManagerCounterparty>(
        database(), QStringLiteral("SELECT * FROM manager_counterparties WHERE is_active = 1 "
                                   "ORDER BY name COLLATE NOCASE ASC, id DESC"));
}

// Active deals come first, then those on hold, then other statuses including NULL.
QList<ManagerDeal> DatabaseService::getManagerDeals()
{
    return store::readAll<ManagerDeal>(database(),
                                QStringLiteral("SELECT * FROM manager_deals ORDER BY CASE status WHEN 'active' THEN 0 "
                                               "WHEN 'on_hold' THEN 1 ELSE 2 END, start_date DESC, id DESC"));
}

QList<ManagerDealEntry> DatabaseService::getManagerDealEntries()
{
    return store::readAll<ManagerDealEntry>(
        database(), QStringLiteral("SELECT * FROM manager_deal_entries ORDER BY date DESC, id DESC"));
}
