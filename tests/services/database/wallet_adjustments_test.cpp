/*
 * Checks wallet adjustments, deletion of manual movements and exchanges between cashboxes by
 * calling db() and then reading the written rows back with SQL. Movement amounts are held in base
 * money (IQD), while balance() answers in the wallet's own currency, so many expected values are
 * an amount times its rate. Refusals go through failure(), whose text starts with the kind of
 * error, and a snapshot taken beforehand shows where a refused call must write nothing. Steps
 * inside a test build on each other: the balance left by one call decides whether a later one is
 * refused.
 */
#include "corrections_fixture.h"

class WalletAdjustments : public CorrectionsTest { };

TEST_F(WalletAdjustments, UsdAdjustmentIsLoggedInBaseMoney)
{
    // The lower-case currency code must still match the USD wallet. The change of 50 is in dollars
    // and is stored as 50 * 1310 = 65500.
    const qint64 id = db().postWalletAdjustment(QStringLiteral("Sara"), QStringLiteral("usd"), 1310, 50, QStringLiteral(" n "),
                                                QStringLiteral(" counted "), QString(), cashUsd());
    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE id = ?"), {id});
    EXPECT_EQ(movement.value(QStringLiteral("type")).toString(), QStringLiteral("income"));
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("amount")).toDouble(), 65500);
    EXPECT_EQ(movement.value(QStringLiteral("title")).toString(), QStringLiteral("Wallet adjustment"));
    // Reason and note are trimmed and joined with the reason first, though the note comes earlier
    // in the argument list.
    EXPECT_EQ(movement.value(QStringLiteral("note")).toString(), QStringLiteral("counted \u2022 n"));
    EXPECT_TRUE(movement.value(QStringLiteral("reference")).toString().startsWith(QStringLiteral("ADJ-")));
    const QVariantMap log = lastLog();
    EXPECT_EQ(log.value(QStringLiteral("entity_no")).toString(), QStringLiteral("WT-%1").arg(id));
    EXPECT_DOUBLE_EQ(log.value(QStringLiteral("cash_effect")).toDouble(), 65500);
    // The log keeps both views of the change: cash_effect in base money (65500) and native_delta
    // in the wallet's currency (50). Mixing them up would be wrong by the factor of the rate.
    EXPECT_DOUBLE_EQ(lastLogMetadata().value(QStringLiteral("native_delta")).toReal(), 50);
    EXPECT_DOUBLE_EQ(balance(cashUsd()), 50);
}

TEST_F(WalletAdjustments, DecreaseIsAnExpenseMovementWithinTheSpendTolerance)
{
    // The wallet is 0.0005 USD short of the 50 taken out below. That lies within the spend
    // tolerance of a thousandth, so the decrease passes and leaves about -0.0005.
    fund(cashUsd(), 49.9995, QStringLiteral("USD"), 1310);
    const qint64 id = db().postWalletAdjustment(QStringLiteral("Sara"), QStringLiteral("USD"), 1310, -50, {},
                                                QStringLiteral("loss"), {}, cashUsd());
    EXPECT_EQ(scalar(QStringLiteral("SELECT type FROM wallet_transactions WHERE id = ?"), {id}).toString(),
              QStringLiteral("expense"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT amount FROM wallet_transactions WHERE id = ?"), {id}).toDouble(),
                     -50.0 * 1310);
    // The tolerance isn't granted afresh for each call: taking another 0.01 would bring the
    // balance to about -0.0105, beyond the thousandth, so even this small amount is refused.
    EXPECT_EQ(failure([&] {
                  db().postWalletAdjustment({}, QStringLiteral("USD"), 1310, -0.01, {}, QStringLiteral("r"), {}, cashUsd());
              }),
              QStringLiteral("state: Insufficient wallet balance"));
    fund(cashIqd(), 10);
    // A base currency movement ignores the rate it's given: 77 goes in and 1 is stored. This call
    // also leaves 5 of the 10 IQD, which the "balance" case below relies on when it asks for 6.
    const qint64 base = db().postWalletAdjustment({}, QStringLiteral("IQD"), 77, -5, {}, QStringLiteral("r"), {}, cashIqd());
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT exchange_rate FROM wallet_transactions WHERE id = ?"), {base}).toDouble(), 1);

    // Taken after the successful adjustments, so any difference found in the loop comes from a
    // refused call.
    const auto before = snapshot();
    // Each case breaks one rule and keeps the other arguments valid. NaN shares the message for
    // zero but needs its own check, because it compares unequal to 0 and would slip past a plain
    // test for zero.
    const struct {
        const char *name;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"zero", [&] { db().postWalletAdjustment({}, QStringLiteral("IQD"), 1, 0, {}, QStringLiteral("r"), {}, cashIqd()); },
         QStringLiteral("argument: Adjustment amount must not be zero.")},
        {"nan", [&] { db().postWalletAdjustment({}, QStringLiteral("IQD"), 1, std::nan(""), {}, QStringLiteral("r"), {}, cashIqd()); },
         QStringLiteral("argument: Adjustment amount must not be zero.")},
        {"reason", [&] { db().postWalletAdjustment({}, QStringLiteral("IQD"), 1, 1, {}, QStringLiteral(" "), {}, cashIqd()); },
         QStringLiteral("argument: Adjustment reason is required.")},
        {"rate", [&] { db().postWalletAdjustment({}, QStringLiteral("USD"), 0, 1, {}, QStringLiteral("r"), {}, cashUsd()); },
         QStringLiteral("argument: A positive historical exchange rate is required for USD.")},
        {"currency", [&] { db().postWalletAdjustment({}, QStringLiteral("USD"), 1310, 1, {}, QStringLiteral("r"), {}, cashIqd()); },
         QStringLiteral("state: Select an active USD wallet. Wallet currencies cannot be mixed.")},
        {"balance", [&] { db().postWalletAdjustment({}, QStringLiteral("IQD"), 1, -6, {}, QStringLiteral("r"), {}, cashIqd()); },
         QStringLiteral("state: Insufficient wallet balance")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(failure(c.call), c.message) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}

TEST_F(WalletAdjustments, ManualMovementDeletionAndItsRefusals)
{
    fund(cashIqd(), 500);
    // fund() has just added its movement, so the highest id is the manual row that gets deleted at
    // the end.
    const qint64 manual = scalar(QStringLiteral("SELECT MAX(id) FROM wallet_transactions")).toLongLong();
    // Written by raw SQL to get an ordinary income that differs from a manual one only by its
    // transfer_group. That alone must make it count as linked.
    sql::exec(raw(), QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, transfer_group, date) "
                                    "VALUES (?, 'income', 5, 'G-1', '2026-03-05')"),
              {cashIqd()});
    const qint64 grouped = sql::lastInsertId(raw());
    ExpenseInput expense;
    expense.title = QStringLiteral("Rent");
    expense.amount = 50;
    expense.walletId = cashIqd();
    // The expense books its own wallet movement, which belongs to the expense and so can't be
    // deleted on its own.
    db().addExpense(expense);
    const qint64 recordedExpense = scalar(QStringLiteral("SELECT id FROM wallet_transactions WHERE type = 'expense'")).toLongLong();

    const struct {
        qint64 id;
        QString reason;
        QString message;
    } cases[] = {
        {0, QStringLiteral("r"), QStringLiteral("argument: A valid wallet transaction is required.")},
        {manual, QStringLiteral(" "), QStringLiteral("argument: A deletion reason is required.")},
        {999, QStringLiteral("r"), QStringLiteral("state: Wallet transaction was not found.")},
        {grouped, QStringLiteral("r"), QStringLiteral("state: Linked financial movements must be voided from their source document.")},
        {recordedExpense, QStringLiteral("r"),
         QStringLiteral("state: Linked financial movements must be voided from their source document.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure([&] { db().deleteManualWalletTransaction(c.id, c.reason); }), c.message) << c.id;

    EXPECT_EQ(db().deleteManualWalletTransaction(manual, QStringLiteral("mistake")), QString());
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("id = ?"), {manual}), 0);
    // Removing an income of 500 takes that money out again, so the logged effect is the negated
    // amount.
    EXPECT_DOUBLE_EQ(lastLog().value(QStringLiteral("cash_effect")).toDouble(), -500);
    // The row itself is gone by now; its former content, including the id, survives in the log
    // metadata.
    EXPECT_EQ(lastLogMetadata().value(QStringLiteral("deleted_snapshot")).value(QStringLiteral("id")).toInteger(), manual);
    // No ledger call is made in this test, so the deletion has to leave the flag at 0 by itself.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dirty FROM accounting_posting_outbox WHERE id = 1")).toInt(), 0);
}

TEST_F(WalletAdjustments, CashboxExchangeBetweenUsdAndDinar)
{
    fund(cashUsd(), 100, QStringLiteral("USD"), 1310);
    // The last two arguments are the source and target rates, and the result is in the target
    // currency: 100 * 1310 / 1 = 131000.
    EXPECT_DOUBLE_EQ(db().exchangeCashboxBalance(cashUsd(), QStringLiteral(" swap "), cashIqd(), 100, 1310, 1), 131000);
    const QVariantMap out = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE type = 'fx_out'"));
    const QVariantMap in = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE type = 'fx_in'"));
    // Both legs carry the same base value with opposite signs, so an exchange neither creates nor
    // destroys base money.
    EXPECT_DOUBLE_EQ(out.value(QStringLiteral("amount")).toDouble(), -131000);
    EXPECT_DOUBLE_EQ(in.value(QStringLiteral("amount")).toDouble(), 131000);
    EXPECT_EQ(in.value(QStringLiteral("currency")).toString(), QStringLiteral("IQD"));
    EXPECT_EQ(out.value(QStringLiteral("reference")).toString(), QStringLiteral("USD/IQD \u2022 1310.0/1.0"));
    // The shared transfer_group is what ties the two legs together.
    EXPECT_EQ(out.value(QStringLiteral("transfer_group")), in.value(QStringLiteral("transfer_group")));
    EXPECT_EQ(out.value(QStringLiteral("title")).toString(), QStringLiteral("Currency exchange \u2022 USD \u2192 IQD"));
    EXPECT_DOUBLE_EQ(balance(cashUsd()), 0);
    EXPECT_DOUBLE_EQ(balance(cashIqd()), 131000);
    // The way back gives 131000 * 1 / 1310 = 100 USD and empties the dinar cashbox. The case
    // asking for 500 USD below fails against these 100.
    EXPECT_DOUBLE_EQ(db().exchangeCashboxBalance(cashIqd(), {}, cashUsd(), 131000, 1, 1310), 100);

    // The toman wallet is a cashbox, so it gets past the cashbox rule and fails only because
    // neither side is USD. The bank wallet has a fitting currency and fails only on its type.
    const qint64 toman = db().addWallet(QStringLiteral("TOMAN"), QStringLiteral("Cash"), QStringLiteral("T"), 0, 1);
    const qint64 bank = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("B"), 0, 1);
    const struct {
        qint64 from, to;
        double amount;
        QString message;
    } cases[] = {
        {cashUsd(), cashUsd(), 1, QStringLiteral("argument: Select two cashboxes and a valid amount.")},
        {cashUsd(), cashIqd(), -1, QStringLiteral("argument: Select two cashboxes and a valid amount.")},
        {cashUsd(), 999, 1, QStringLiteral("state: Both cashboxes must be active.")},
        {cashUsd(), bank, 1, QStringLiteral("state: Currency exchange is allowed only between cashboxes.")},
        {cashIqd(), toman, 1, QStringLiteral("state: Exchange requires USD and one different currency.")},
        {cashUsd(), cashIqd(), 500, QStringLiteral("state: Insufficient wallet balance")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure([&] { db().exchangeCashboxBalance(c.from, {}, c.to, c.amount, 1310, 1); }), c.message);
}

TEST_F(WalletAdjustments, ADecreaseReachesTheLedgerAsANegativeWalletAdjustment)
{
    fund(cashIqd(), 100);
    const qint64 id = db().postWalletAdjustment({}, QStringLiteral("IQD"), 1, -40, {}, QStringLiteral("shortage"), {}, cashIqd());
    // The journal rows queried below are expected only after this synchronization.
    db().synchronizeAccountingLedger();
    // The movement's generated reference is the key to its journal entry, which carries it as
    // source_no.
    const QString reference = scalar(QStringLiteral("SELECT reference FROM wallet_transactions WHERE id = ?"), {id}).toString();
    const qint64 journal = scalar(QStringLiteral("SELECT id FROM accounting_journal WHERE source_type = 'wallet_adjustment' "
                                                 "AND source_no = ?"),
                                  {reference})
                               .toLongLong();
    // Stops here if no entry was found, since the line queries would then run with a useless id.
    ASSERT_GT(journal, 0);
    // The movement is stored as an expense of -40, yet it posts under the wallet_adjustment source
    // with positive figures: 40 debited to 6100 and 40 credited to the cash account 1000.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT debit FROM accounting_journal_lines WHERE journal_id = ? AND account_code = '6100'"),
                            {journal})
                         .toDouble(),
                     40);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT credit FROM accounting_journal_lines WHERE journal_id = ? AND account_code = '1000'"),
                            {journal})
                         .toDouble(),
                     40);
}
