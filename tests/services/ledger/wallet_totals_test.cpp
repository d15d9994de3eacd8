/*
 * Checks that the sums kept in wallet_movement_totals equal what a full scan of
 * wallet_transactions gives, and that the ledger service answers balances and totals to match. The
 * tests write movements through the wallet and movement helpers, then read the table with kept and
 * the reference figures with scanned, and expectSame sets the two lists side by side. Some tests
 * damage the table or its triggers, run wallet_totals::create or reopen the file, and compare
 * again.
 */
#include "ledger_fixture.h"

#include "services/database/wallet_totals.h"

// The per-wallet sums kept beside the movements, and the balances read from them.

namespace {

// One wallet's sums: base amount, own-currency amount, inflow, outflow, and its movement count.
struct Sums
{
    qint64 wallet = 0;
    double base = 0, own = 0, income = 0, out = 0;
    qint64 count = 0;
};

// Rows are paired by position, so both lists have to come sorted by wallet id. The size assertion
// leaves this function before at(i) could run past the shorter list.
void expectSame(const QList<Sums> &kept, const QList<Sums> &fresh, const char *what)
{
    ASSERT_EQ(kept.size(), fresh.size()) << what;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept.at(i).wallet, fresh.at(i).wallet) << what;
        EXPECT_DOUBLE_EQ(kept.at(i).base, fresh.at(i).base) << what;
        EXPECT_DOUBLE_EQ(kept.at(i).own, fresh.at(i).own) << what;
        EXPECT_DOUBLE_EQ(kept.at(i).income, fresh.at(i).income) << what;
        EXPECT_DOUBLE_EQ(kept.at(i).out, fresh.at(i).out) << what;
        EXPECT_EQ(kept.at(i).count, fresh.at(i).count) << what;
    }
}

class WalletTotals : public LedgerTest
{
protected:
    QList<Sums> read(const QString &query)
    {
        QList<Sums> rows;
        // The columns fill Sums by position, so both queries below must select wallet, base, own,
        // income, out and count in that order.
        sql::forEach(db(), query, {}, [&](const SQLite::Statement &row) {
            rows.append({row.getColumn(0).getInt64(), row.getColumn(1).getDouble(), row.getColumn(2).getDouble(),
                         row.getColumn(3).getDouble(), row.getColumn(4).getDouble(), row.getColumn(5).getInt64()});
        });
        return rows;
    }

    QList<Sums> kept()
    {
        // Each sum is stored in two parts, and sum plus err is the full value. A wallet with no
        // movements left may keep a row with a count of zero, while the scan has no group for it;
        // the filter keeps the two lists the same length.
        return read(QStringLiteral("SELECT wallet_id, base_sum + base_err, own_sum + own_err, income_sum + income_err, "
                                   "out_sum + out_err, movement_count FROM wallet_movement_totals "
                                   "WHERE movement_count <> 0 ORDER BY 1"));
    }

    QList<Sums> scanned()
    {
        // The reference is worked out from the movements alone. A rate of zero or below leaves the
        // amount undivided. An expense of -1750.5 adds 1750.5 to the outflow, while a transfer_out
        // of -1000 adds nothing. TOTAL gives 0.0 where SUM would give NULL.
        return read(QStringLiteral(
            "SELECT wallet_id, TOTAL(amount), TOTAL(CASE WHEN exchange_rate > 0 THEN amount / exchange_rate "
            "ELSE amount END), TOTAL(CASE WHEN amount > 0 AND type NOT IN ('transfer_in', 'fx_in') THEN amount "
            "ELSE 0 END), TOTAL(CASE WHEN amount < 0 AND type NOT IN ('transfer_out', 'fx_out') THEN -amount "
            "ELSE 0 END), COUNT(*) FROM wallet_transactions GROUP BY wallet_id ORDER BY 1"));
    }

    qint64 wallet(const char *name, const char *currency)
    {
        return insert(QStringLiteral("INSERT INTO wallets(name, kind, currency, opening_balance, opening_exchange_rate, "
                                     "is_active) VALUES (?, 'cash', ?, 0, 1, 1)"),
                      {QString::fromLatin1(name), QString::fromLatin1(currency)});
    }

    qint64 movement(qint64 walletId, const char *type, double amount, double rate)
    {
        // The rate divides the amount to reach the wallet's own currency: 131000 at a rate of 1310
        // is 100.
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
    // The writes run in this order on the same rows, each starting from what the one before left.
    // The sale becomes 30000 and moves to the second wallet, the fee ends up replaced by a sale of
    // 900, and the exchange is deleted. At the end the first wallet holds 900, the second 30000
    // and 250.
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
    expectSame(kept(), scanned(), "movements inserted");
    // SQLite runs delete triggers for a row ousted by INSERT OR REPLACE only when
    // recursive_triggers is on, so the replaced fee is the write most easily counted twice.
    for (const auto &write : writes) {
        sql::exec(db(), write.statement, write.params);
        expectSame(kept(), scanned(), write.what);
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
    // The 131000 transferred in is not income, and the 1000 transferred out lowers the balance
    // without counting in walletOut.
    EXPECT_DOUBLE_EQ(totals.value(QStringLiteral("walletIncome")), 25000.0);
    EXPECT_DOUBLE_EQ(totals.value(QStringLiteral("walletOut")), 1750.5);
}

TEST_F(WalletTotals, LostSumsAreTakenAgainFromTheMovements)
{
    const qint64 cash = wallet("Till", "IQD");
    movement(cash, "sale", 25000, 1);
    // One trigger gone: movements written meanwhile are unknown, so the whole table is taken afresh.
    sql::exec(db(), QStringLiteral("DROP TRIGGER wallet_totals_movement_insert"));
    // No trigger sees this insert, so the kept row still stands at 25000 and one movement, while
    // the scan finds 25400 and two.
    movement(cash, "sale", 400, 1);
    wallet_totals::create(db());
    expectSame(kept(), scanned(), "a trigger was missing");

    sql::exec(db(), QStringLiteral("DROP TABLE wallet_movement_totals"));
    wallet_totals::create(db());
    expectSame(kept(), scanned(), "the table was missing");
    // This one has to arrive through the triggers: the kept row must reach 26000 and three
    // movements without another call to create.
    movement(cash, "sale", 600, 1);
    expectSame(kept(), scanned(), "a movement after the sums were taken again");
}

// A balance is the exact sum of amount / rate: a rate that does not divide evenly is not rounded to
// a millionth per movement, however many such movements a wallet holds.
TEST_F(WalletTotals, BalancesAreNotRoundedPerMovement)
{
    const qint64 dollars = wallet("Safe", "USD");
    const double amount = 100000.0;
    const double rate = 1310.0;
    // Rounded to a millionth, each movement of 76.33587786... would be off by about 0.00000014 and
    // forty of them by about 0.0000055, thousands of times the tolerance used below.
    double expectedOwn = 0;
    for (int i = 0; i < 40; ++i) {
        movement(dollars, "transfer_in", amount, rate);
        expectedOwn += amount / rate;
    }
    EXPECT_NEAR(service().getWalletBalances().value(dollars), expectedOwn, 1e-9);
    EXPECT_NEAR(service()._walletBalance(db(), dollars), expectedOwn, 1e-9);

    // Taken out one by one, the balance comes back to nothing.
    sql::exec(db(), QStringLiteral("DELETE FROM wallet_transactions WHERE wallet_id = ?"), {dollars});
    EXPECT_NEAR(service().getWalletBalances().value(dollars), 0.0, 1e-12);
}

// Sums an earlier build kept in millionths, with their triggers, are replaced by the schema step
// and when a file of this schema version that still holds them opens.
class WalletTotalsUpgrade : public WalletTotals, public ::testing::WithParamInterface<bool>
{
};
INSTANTIATE_TEST_SUITE_P(SchemaStepAndOpen, WalletTotalsUpgrade, ::testing::Bool());

TEST_P(WalletTotalsUpgrade, SumsKeptInMillionthsAreTakenAgainExactly)
{
    const qint64 dollars = wallet("Safe", "USD");
    movement(dollars, "transfer_in", 100000, 1310);
    sql::exec(db(), QStringLiteral("DROP TABLE wallet_movement_totals"));
    for (const char *name : {"replace", "insert", "delete", "update"})
        sql::exec(db(), QStringLiteral("DROP TRIGGER wallet_totals_movement_%1").arg(QString::fromLatin1(name)));
    sql::exec(db(), QStringLiteral("CREATE TABLE wallet_movement_totals (wallet_id INTEGER PRIMARY KEY, base_micro "
                                   "INTEGER NOT NULL DEFAULT 0, own_micro INTEGER NOT NULL DEFAULT 0, income_micro "
                                   "INTEGER NOT NULL DEFAULT 0, out_micro INTEGER NOT NULL DEFAULT 0, movement_count "
                                   "INTEGER NOT NULL DEFAULT 0)"));
    // The movement above in millionths: 100000 times a million, and 100000 / 1310 =
    // 76.335877862..., rounded to 76335878. The digits lost here can be had again only from the
    // movement itself.
    sql::exec(db(), QStringLiteral("INSERT INTO wallet_movement_totals VALUES (?, 100000000000, 76335878, 0, 0, 1)"),
              {dollars});
    // These triggers bear the expected names but count nothing, so finding a trigger by its name
    // does not show that the sums are being kept.
    for (const char *name : {"replace", "insert", "delete", "update"})
        sql::exec(db(), QStringLiteral("CREATE TRIGGER wallet_totals_movement_%1 AFTER DELETE ON wallet_transactions "
                                       "BEGIN SELECT 1; END")
                            .arg(QString::fromLatin1(name)));

    if (GetParam())
        wallet_totals::create(db());
    else
        folder.reopen(); // a file of this schema version opened as it stands
    EXPECT_FALSE(sql::columnExists(db(), QStringLiteral("wallet_movement_totals"), QStringLiteral("own_micro")));
    expectSame(kept(), scanned(), "after the upgrade");
    EXPECT_DOUBLE_EQ(service().getWalletBalances().value(dollars), 100000.0 / 1310.0);
    // Had the empty triggers survived, this movement would be missing from the sums; counted, the
    // base is 100050 over two movements.
    movement(dollars, "transfer_in", 50, 1);
    expectSame(kept(), scanned(), "a movement after the upgrade");
}

} // namespace
