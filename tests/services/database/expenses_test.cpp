/*
 * Puts expenses and daily dollar rates through the database service and checks what is stored. The
 * expense tests fund a wallet, call db(), then compare the expenses row, the wallet_transactions
 * row and the wallet balance, plus the newest admin_action_log row after a correction or deletion.
 * An expense and its wallet movement are matched by a text reference made of EXP- and the expense
 * id. Refused calls are checked by their message and by data that stays as it was.
 */
#include "records_fixture.h"

class Expenses : public RecordsTest
{
protected:
    // The amount is in base currency whatever currency is passed. The outer spaces and the null
    // category show what the service normalises: adding stores the title as Rent and an empty
    // category, while a correction stores General. Being static, it can be called from the
    // captureless lambda in Refusals.
    static ExpenseInput expense(double amount, std::optional<qint64> wallet = std::nullopt,
                                const QString &currency = QStringLiteral("IQD"), double rate = 1)
    {
        ExpenseInput input;
        input.title = QStringLiteral(" Rent ");
        input.amount = amount;
        input.category = QString();
        input.note = QStringLiteral(" March ");
        input.walletId = wallet;
        input.currency = currency;
        input.exchangeRate = rate;
        return input;
    }
    // Relies on growing ids, so it has to be read before another expense is added.
    qint64 lastExpense() { return scalar(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong(); }
    // One movement per expense must remain after a correction and none after a deletion, so this
    // count reveals a doubled row as well as a forgotten one.
    qint64 movementsOf(qint64 id)
    {
        return count(QStringLiteral("wallet_transactions"), QStringLiteral("type = 'expense' AND reference = ?"),
                     {QStringLiteral("EXP-%1").arg(id)});
    }
};

TEST_F(Expenses, ForeignExpenseIsStoredInBaseAndTakenInTheWalletCurrency)
{
    fund(cashUsd(), 150, QStringLiteral("USD"), 1310);
    // 131000 / 1310 = 100 dollars leave the wallet, so 150 falls to 50, while the expense and its
    // movement both keep the base amount of 131000.
    db().addExpense(expense(131000, cashUsd(), QStringLiteral("USD"), 1310));
    const QVariantMap stored = row(QStringLiteral("SELECT * FROM expenses"));
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("amount")).toDouble(), 131000);
    EXPECT_EQ(stored.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(stored.value(QStringLiteral("title")).toString(), QStringLiteral("Rent"));
    EXPECT_EQ(stored.value(QStringLiteral("category")).toString(), QString());
    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE type = 'expense'"));
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("amount")).toDouble(), -131000);
    EXPECT_EQ(movement.value(QStringLiteral("reference")).toString(), QStringLiteral("EXP-%1").arg(lastExpense()));
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashUsd()), 50);
    EXPECT_EQ(db().getExpenses().size(), 1);
}

TEST_F(Expenses, Refusals)
{
    fund(cashIqd(), 100);
    const auto before = snapshot();
    struct Case { ExpenseInput input; QString expected; };
    // The second case names no wallet and is still held to a balance: 100.002 against the 100
    // funded fails, so a rounding tolerance must stay below 0.002. The last case sets the payment
    // method in a lambda because the helper leaves it alone.
    const QList<Case> cases = {
        {expense(0), QStringLiteral("argument: Expense amount must be positive")},
        {expense(100.002), QStringLiteral("state: Insufficient wallet balance")},
        {expense(10, cashUsd()), QStringLiteral("state: Select an active IQD wallet. Wallet currencies cannot be mixed.")},
        {[] { ExpenseInput e = expense(10, std::nullopt, QStringLiteral("GBP"), 1800); e.paymentMethod = QStringLiteral("Card"); return e; }(),
         QStringLiteral("state: Select a wallet for this expense")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure([&] { db().addExpense(c.input); }), c.expected);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Expenses, CorrectionReleasesTheOldAmountFirst)
{
    fund(cashIqd(), 90000);
    db().addExpense(expense(50000, cashIqd()));
    const qint64 id = lastExpense();
    const QString date = scalar(QStringLiteral("SELECT date FROM expenses WHERE id = ?"), {id}).toString();
    // With the clock moved, a correction that stamped the current time would be noticed: the
    // expense and its movement must both keep the first date.
    clock.advance(std::chrono::hours(2));
    // Only 40000 is left after the first expense, so 80000 fits once the old 50000 is back: 40000
    // + 50000 - 80000 = 10000.
    db().adminUpdateExpense(id, expense(80000, cashIqd()), QStringLiteral("Wrong amount"), QStringLiteral("Aram"));
    EXPECT_EQ(movementsOf(id), 1);
    const QVariantMap stored = row(QStringLiteral("SELECT * FROM expenses WHERE id = ?"), {id});
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("amount")).toDouble(), 80000);
    EXPECT_EQ(stored.value(QStringLiteral("category")).toString(), QStringLiteral("General"));
    EXPECT_EQ(stored.value(QStringLiteral("date")).toString(), date);
    EXPECT_EQ(scalar(QStringLiteral("SELECT date FROM wallet_transactions WHERE reference = ?"), {QStringLiteral("EXP-%1").arg(id)}).toString(), date);
    const QVariantMap log = row(QStringLiteral("SELECT * FROM admin_action_log ORDER BY id DESC LIMIT 1"));
    // The log holds the whole new amount as money out, not the difference of 30000.
    EXPECT_DOUBLE_EQ(log.value(QStringLiteral("cash_effect")).toDouble(), -80000);
    EXPECT_EQ(log.value(QStringLiteral("actor")).toString(), QStringLiteral("Aram"));
    // Compared as text, so the key order and the .0 on whole amounts are fixed too. A single arg
    // call fills both %1 marks with the same wallet id.
    EXPECT_EQ(log.value(QStringLiteral("metadata_json")).toString(),
              QStringLiteral("{\"old_title\":\"Rent\",\"old_amount\":50000.0,\"old_wallet_id\":%1,\"new_title\":\"Rent\","
                             "\"new_amount\":80000.0,\"new_wallet_id\":%1}").arg(cashIqd()));
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashIqd()), 10000);
}

TEST_F(Expenses, CorrectionAcrossWallets)
{
    fund(cashIqd(), 1000);
    const qint64 fib = walletNamed(QStringLiteral("FIB"));
    fund(fib, 300);
    db().addExpense(expense(400, cashIqd()));
    const qint64 id = lastExpense();
    // The second wallet holds 300, so 400 does not fit. The failed move must leave the old
    // movement in place and cash at 600.
    EXPECT_EQ(failure([&] { db().adminUpdateExpense(id, expense(400, fib), QStringLiteral("Paid by card")); }),
              QStringLiteral("state: Insufficient wallet balance"));
    EXPECT_EQ(movementsOf(id), 1);
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashIqd()), 600);
    // Cash gets its 400 back, 600 + 400 = 1000, and the second wallet pays 300 - 250 = 50. No
    // actor is passed, so the log names Manager.
    db().adminUpdateExpense(id, expense(250, fib), QStringLiteral("Paid by card"));
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashIqd()), 1000);
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(fib), 50);
    EXPECT_EQ(row(QStringLiteral("SELECT actor FROM admin_action_log ORDER BY id DESC LIMIT 1")).value(QStringLiteral("actor")).toString(),
              QStringLiteral("Manager"));
    EXPECT_EQ(failure([&] { db().adminUpdateExpense(9999, expense(1, fib), QStringLiteral("x")); }),
              QStringLiteral("state: Expense was not found."));
}

TEST_F(Expenses, DeletionGivesTheMoneyBackAndMissingIsSilent)
{
    fund(cashIqd(), 1000);
    db().addExpense(expense(400, cashIqd()));
    const qint64 id = lastExpense();
    db().adminDeleteExpense(id, QStringLiteral("Duplicate"));
    EXPECT_EQ(movementsOf(id), 0);
    EXPECT_EQ(count(QStringLiteral("expenses")), 0);
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashIqd()), 1000);
    const QVariantMap log = row(QStringLiteral("SELECT * FROM admin_action_log ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(log.value(QStringLiteral("action")).toString(), QStringLiteral("delete"));
    EXPECT_DOUBLE_EQ(log.value(QStringLiteral("cash_effect")).toDouble(), 400);
    const auto before = snapshot();
    // Unlike a correction, deleting an unknown id does not throw, and it must leave the data
    // untouched.
    EXPECT_EQ(failure([&] { db().adminDeleteExpense(9999, QStringLiteral("x")); }), QStringLiteral("no failure"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Expenses, DailyRateSettingsAndHistory)
{
    db().saveDailyUsdRate(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), QStringLiteral("morning"), 1310, 42000);
    EXPECT_EQ(db().getSetting(QStringLiteral("usd_rate")), QStringLiteral("1310.0"));
    EXPECT_EQ(db().getSetting(QStringLiteral("toman_per_usd")), QStringLiteral("42000.0"));
    // A toman rate of 0 does not overwrite the setting, which stays at 42000.0, but the history
    // row stores the 0 as given. The history is read back newest first.
    db().saveDailyUsdRate(QDateTime(QDate(2026, 3, 6), QTime(9, 0)), {}, 1315.5, 0);
    EXPECT_EQ(db().getSetting(QStringLiteral("usd_rate")), QStringLiteral("1315.5"));
    EXPECT_EQ(db().getSetting(QStringLiteral("toman_per_usd")), QStringLiteral("42000.0"));
    const QList<ExchangeRateRecord> rates = db().getExchangeRates();
    ASSERT_EQ(rates.size(), 2);
    EXPECT_DOUBLE_EQ(rates[0].usdRate, 1315.5);
    EXPECT_DOUBLE_EQ(rates[0].tomanPerUsd, 0);

    // NaN makes every ordered comparison false, so a plain test for rate <= 0 would let it
    // through.
    for (const double bad : {0.0, -1310.0, std::nan("")})
        EXPECT_EQ(failure([&] { db().saveDailyUsdRate(QDateTime(QDate(2026, 3, 7), QTime(9, 0)), {}, bad, 0); }),
                  QStringLiteral("argument: The USD rate must be greater than zero."));
    EXPECT_EQ(count(QStringLiteral("exchange_rates")), 2);
}
