#include "ledger_fixture.h"

#include "services/database/wallet_totals.h"

// The per-wallet sums kept beside the movements, and the balances read from them.

namespace {

class WalletTotals : public LedgerTest
{
protected:
    QList<QVariantMap> kept()
    {
        return sql::select(db(), QStringLiteral("SELECT wallet_id, base_micro, own_micro, income_micro, out_micro, "
                                                "movement_count FROM wallet_movement_totals WHERE movement_count <> 0 "
                                                "ORDER BY 1"));
    }

    QList<QVariantMap> scanned()
    {
        const char *base = "CAST(ROUND(amount * 1000000.0) AS INTEGER)";
        return sql::select(db(), QStringLiteral(
            "SELECT wallet_id, SUM(%1) AS base_micro, SUM(CAST(ROUND((CASE WHEN exchange_rate > 0 THEN amount / "
            "exchange_rate ELSE amount END) * 1000000.0) AS INTEGER)) AS own_micro, SUM(CASE WHEN amount > 0 AND "
            "type NOT IN ('transfer_in', 'fx_in') THEN %1 ELSE 0 END) AS income_micro, SUM(CASE WHEN amount < 0 AND "
            "type NOT IN ('transfer_out', 'fx_out') THEN -%1 ELSE 0 END) AS out_micro, COUNT(*) AS movement_count "
            "FROM wallet_transactions GROUP BY wallet_id ORDER BY 1").arg(QString::fromLatin1(base)));
    }

    qint64 wallet(const char *name, const char *currency)
    {
        return insert(QStringLiteral("INSERT INTO wallets(name, kind, currency, opening_balance, opening_exchange_rate, "
                                     "is_active) VALUES (?, 'cash', ?, 0, 1, 1)"),
                      {QString::fromLatin1(name), QString::fromLatin1(currency)});
    }

    qint64 movement(qint64 walletId, const char *type, double amount, double rate)
    {
        return insert(QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, currency, "
                                     "exchange_rate) VALUES (?, ?, ?, '2026-06-05T09:00:00.000', 'IQD', ?)"),
                      {walletId, QString::fromLatin1(type), amount, rate});
    }
};

TEST_F(WalletTotals, FollowEveryKindOfWriteToTheMovements)
{
    const qint64 cash = wallet("Till", "IQD");
    const qint64 dollars = wallet("Safe", "USD");
    const qint64 sale = movement(cash, "sale", 25000, 1);
    const qint64 fee = movement(cash, "expense", -1750.5, 1);
    const qint64 exchange = movement(dollars, "fx_in", 131000, 1310);
    movement(dollars, "deposit", 250, 1462.5); // a third of a cent does not divide evenly
    const struct
    {
        const char *what;
        QString statement;
        sql::Params params;
    } writes[] = {
        {"an amount changed", QStringLiteral("UPDATE wallet_transactions SET amount = 30000 WHERE id = ?"), {sale}},
        {"a type changed", QStringLiteral("UPDATE wallet_transactions SET type = 'transfer_out' WHERE id = ?"), {fee}},
        {"a rate changed", QStringLiteral("UPDATE wallet_transactions SET exchange_rate = 1320 WHERE id = ?"),
         {exchange}},
        {"a movement moved to another wallet", QStringLiteral("UPDATE wallet_transactions SET wallet_id = ? WHERE id = ?"),
         {dollars, sale}},
        {"a movement written over its own id",
         QStringLiteral("INSERT OR REPLACE INTO wallet_transactions(id, wallet_id, type, amount, date, currency, "
                        "exchange_rate) VALUES (?, ?, 'sale', 900, '2026-06-05T09:00:00.000', 'IQD', 1)"),
         {fee, cash}},
        {"a movement deleted", QStringLiteral("DELETE FROM wallet_transactions WHERE id = ?"), {exchange}},
    };
    EXPECT_EQ(kept(), scanned()) << "movements inserted";
    for (const auto &write : writes) {
        sql::exec(db(), write.statement, write.params);
        EXPECT_EQ(kept(), scanned()) << write.what;
    }
}

TEST_F(WalletTotals, BalancesAndTotalsReadTheKeptSums)
{
    const qint64 cash = wallet("Till", "IQD");
    const qint64 dollars = wallet("Safe", "USD");
    movement(cash, "sale", 25000, 1);
    movement(cash, "expense", -1750.5, 1);
    movement(cash, "transfer_out", -1000, 1);
    movement(dollars, "transfer_in", 131000, 1310);
    const QMap<qint64, double> balances = service().getWalletBalances();
    EXPECT_DOUBLE_EQ(balances.value(cash), 22249.5);
    EXPECT_DOUBLE_EQ(balances.value(dollars), 100.0);
    EXPECT_DOUBLE_EQ(service().getWalletHistoricalBaseBalances().value(dollars), 131000.0);
    const QMap<QString, double> totals = service().getTotals();
    EXPECT_DOUBLE_EQ(totals.value(QStringLiteral("walletBalance")), 22249.5 + 131000.0);
    EXPECT_DOUBLE_EQ(totals.value(QStringLiteral("walletIncome")), 25000.0);
    EXPECT_DOUBLE_EQ(totals.value(QStringLiteral("walletOut")), 1750.5);
}

TEST_F(WalletTotals, LostSumsAreTakenAgainFromTheMovements)
{
    const qint64 cash = wallet("Till", "IQD");
    movement(cash, "sale", 25000, 1);
    // One trigger gone: movements written meanwhile are unknown, so the whole table is taken afresh.
    sql::exec(db(), QStringLiteral("DROP TRIGGER wallet_totals_movement_insert"));
    movement(cash, "sale", 400, 1);
    wallet_totals::create(db());
    EXPECT_EQ(kept(), scanned());

    sql::exec(db(), QStringLiteral("DROP TABLE wallet_movement_totals"));
    wallet_totals::create(db());
    EXPECT_EQ(kept(), scanned());
    movement(cash, "sale", 600, 1);
    EXPECT_EQ(kept(), scanned());
}

} // namespace
