/*
 * Checks the rules for wallets, transfers, manual corrections and cashbox counts through db(),
 * reading the stored rows, the action log and the journal back with SQL. Movements are stored in
 * base money with their own rate, and a wallet's own balance is worked out from both, so most
 * expected figures follow from an amount and a rate. Refusals are compared as text from failure(),
 * which gives "no failure" when the call goes through. Tests set the scene with fund() or with raw
 * inserts where a row is needed that the normal calls wouldn't write. Several then run calls in
 * sequence, so the money left by one step matters to the next.
 */
#include "records_fixture.h"

#include <cmath>
#include <limits>

class Wallets : public RecordsTest { };

TEST_F(Wallets, BaseCurrencyWalletAlwaysStoresRateOne)
{
    // Zero, negative and plausible rates must all end up as 1, because IQD is the base currency.
    // The rate is put into the name to keep the three wallets apart, as names can't repeat.
    for (const double rate : {0.0, -3.0, 5.0}) {
        const qint64 id = db().addWallet(QStringLiteral("iqd"), QStringLiteral("Bank"),
                                         QStringLiteral("Bank %1").arg(rate), 0, rate);
        EXPECT_EQ(scalar(QStringLiteral("SELECT opening_exchange_rate FROM wallets WHERE id = ?"), {id}).toDouble(), 1.0);
        // The default colour is above 2147483647, the largest signed 32-bit value, so it has to be
        // read as a 64-bit number.
        EXPECT_EQ(scalar(QStringLiteral("SELECT color_value FROM wallets WHERE id = ?"), {id}).toLongLong(), 4292128567LL);
    }
    // A foreign currency has no such fallback: without a positive rate the wallet is refused.
    EXPECT_EQ(failure([&] { db().addWallet(QStringLiteral("USD"), QStringLiteral("Bank"), QStringLiteral("Dollars"), 0, 0); }),
              QStringLiteral("argument: A positive historical exchange rate is required for USD."));
    // The fixture already has a wallet named FIB, so the name collides although the type given
    // here is Cash. The error is neither an argument nor a state error, and only its prefix is
    // compared.
    EXPECT_EQ(failure([&] { db().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("FIB"), 0, 1); })
                  .startsWith(QStringLiteral("other: ")),
              true);
}

TEST_F(Wallets, ForeignWalletBalancesInOwnAndBaseCurrency)
{
    // Opens with 10 USD at 1300, a different rate from the movement that follows, so the two
    // balance functions can be told apart.
    const qint64 id = db().addWallet(QStringLiteral("USD"), QStringLiteral("Bank"), QStringLiteral("Dollars"), 10, 1300);
    db().postWalletTransaction(5, QStringLiteral("USD"), 1310, QStringLiteral(" note "), QStringLiteral(" Top up "),
                               QStringLiteral("income"), id);
    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE wallet_id = ?"), {id});
    // The 5 USD are stored as 5 * 1310 = 6550 in base money, next to the rate needed to turn them
    // back into dollars.
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("amount")).toDouble(), 6550);
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("exchange_rate")).toDouble(), 1310);
    EXPECT_EQ(movement.value(QStringLiteral("title")).toString(), QStringLiteral("Top up"));
    EXPECT_EQ(movement.value(QStringLiteral("reference")).toString(), QString());
    EXPECT_EQ(movement.value(QStringLiteral("date")).toString(), QStringLiteral("2026-03-05T10:00:00.000"));
    // The dollar balance is the opening 10 plus 6550 / 1310 = 5.
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(id), 15);
    // Each part keeps the rate of its own day: 13000 + 6550 = 19550. Valuing all 15 USD at one
    // rate would give 19500 or 19650 instead.
    EXPECT_DOUBLE_EQ(db().getWalletHistoricalBaseBalances().value(id), 10 * 1300 + 6550);

    // A stored rate of 0 or below counts as 1.
    sql::exec(raw(), QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, currency, exchange_rate) "
                                    "VALUES (?, 'income', 7, '2026-03-05', 'USD', 0)"), {id});
    // The raw row adds 7 / 1 = 7 to the 15 from before. Dividing by the stored 0 would spoil the
    // whole balance.
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(id), 22);
}

TEST_F(Wallets, SpendingToleranceIsAThousandthOfTheWalletCurrency)
{
    fund(cashIqd(), 100);
    struct Case { double amount; bool passes; };
    // With 100 in the wallet, going over by 0.0005 is accepted and going over by 0.002 is not. The
    // slack absorbs rounding leftovers without allowing a real overdraft.
    for (const Case &c : {Case{100.0005, true}, Case{100.002, false}}) {
        const QString result = failure([&] { db()._ensureWalletCanSpend(raw(), cashIqd(), c.amount); });
        EXPECT_EQ(result, c.passes ? QStringLiteral("no failure") : QStringLiteral("state: Insufficient wallet balance"))
            << c.amount;
    }
}

TEST_F(Wallets, MovementsNeedAnActiveWalletOfTheirCurrency)
{
    const qint64 iqd = cashIqd();
    const QString mixed = QStringLiteral("state: Select an active USD wallet. Wallet currencies cannot be mixed.");
    // The code is put in upper case before it's compared and reported, so "usd" fails here for the
    // wallet's currency and not for its spelling.
    EXPECT_EQ(failure([&] { db().postWalletTransaction(1, QStringLiteral("usd"), 1310, {}, QStringLiteral("x"),
                                                       QStringLiteral("income"), iqd); }),
              mixed);
    // A trailing space in the currency code is trimmed away and must not count as a different
    // currency.
    EXPECT_EQ(failure([&] { db().postWalletTransaction(1, QStringLiteral("usd "), 1310, {}, QStringLiteral("x"),
                                                       QStringLiteral("income"), cashUsd()); }),
              QStringLiteral("no failure"));
    // An inactive wallet gives the same message as a wrong currency, even though IQD is right for
    // it. From here on the test uses the dollar wallet.
    sql::exec(raw(), QStringLiteral("UPDATE wallets SET is_active = 0 WHERE id = ?"), {iqd});
    EXPECT_EQ(failure([&] { db().postWalletTransaction(1, QStringLiteral("IQD"), 1, {}, QStringLiteral("x"),
                                                       QStringLiteral("income"), iqd); }),
              QStringLiteral("state: Select an active IQD wallet. Wallet currencies cannot be mixed."));
    EXPECT_EQ(failure([&] { db().postWalletTransaction(0, QStringLiteral("USD"), 1310, {}, QStringLiteral("x"),
                                                       QStringLiteral("income"), cashUsd()); }),
              QStringLiteral("argument: Amount must not be zero"));
    // An amount that is no number at all writes nothing.
    const qint64 before = count(QStringLiteral("wallet_transactions"));
    // NaN and both infinities are unequal to 0, so the check for zero alone would let them through
    // to the sums. One such row would ruin every balance it's added to.
    for (const double amount : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(failure([&] { db().postWalletTransaction(amount, QStringLiteral("USD"), 1310, {}, QStringLiteral("x"),
                                                           QStringLiteral("income"), cashUsd()); }),
                  QStringLiteral("argument: Amount must be a finite number"))
            << amount;
    }
    EXPECT_EQ(count(QStringLiteral("wallet_transactions")), before);
}

TEST_F(Wallets, DisplayOrderPutsCashFirstThenNamedWalletsThenTheRest)
{
    // Added before the drawer, yet expected last, so the order of creation can't explain the
    // result.
    db().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Rafidain"), 0, 1);
    // The type has spaces and lower-case letters but still has to count as Cash. Otherwise the
    // drawer would land among the remaining wallets, next to Rafidain.
    db().addWallet(QStringLiteral("IQD"), QStringLiteral(" cash "), QStringLiteral("Drawer 2"), 0, 1);
    QStringList names;
    for (const WalletAccount &wallet : db().getWallets())
        names.append(wallet.name);
    // The currency order IQD, USD, TOMAN, TRY isn't alphabetical, so sorting the cash wallets by
    // name alone would break this.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cash \u2022 IQD"), QStringLiteral("Cash \u2022 USD"),
                                  QStringLiteral("Cash \u2022 TOMAN"), QStringLiteral("Cash \u2022 TRY"),
                                  QStringLiteral("Drawer 2"), QStringLiteral("FIB"), QStringLiteral("FastPay"),
                                  QStringLiteral("Qi Card"), QStringLiteral("Rafidain")}));
}

TEST_F(Wallets, MovementListHoldsTheNewest500WhileBalancesCountAll)
{
    // One transaction around the 510 inserts avoids a commit for each row. The dates cycle through
    // 1 to 4 March, padded to two digits so that they also sort correctly as text.
    sql::transaction(raw(), [&] {
        for (int i = 0; i < 510; ++i)
            sql::exec(raw(), QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, currency, "
                                            "exchange_rate) VALUES (?, 'income', 1, ?, 'IQD', 1)"),
                      {cashIqd(), QStringLiteral("2026-03-%1").arg(1 + i % 4, 2, 10, QLatin1Char('0'))});
    });
    const QList<WalletTransaction> movements = db().getWalletTransactions();
    // Ten of the 510 rows fall outside the list.
    EXPECT_EQ(movements.size(), 500);
    // The balance must still include those ten, so it can't be summed up from the capped list,
    // which would give 500.
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashIqd()), 510);
}

// ---- Transfers ----

class Transfers : public RecordsTest { };

TEST_F(Transfers, CrossCurrencyTransfersKeepTheBaseValue)
{
    fund(cashUsd(), 200, QStringLiteral("USD"), 1310);
    fund(cashIqd(), 131000);
    // The 7 is the rate passed for the dinar side and is ignored, because base money is worth 1:
    // the wallet receives 100 * 1310 / 1 = 131000. Using the 7 would yield about 18714.
    EXPECT_DOUBLE_EQ(db().transferWalletBalanceFlexible(QStringLiteral("Owner"), 100, 1310, cashUsd(),
                                                        QStringLiteral(" to drawer "), 7, cashIqd()),
                     131000);
    // The filter on transfer_group leaves out the two funding rows, and ordering by id puts the
    // outgoing leg first.
    const QList<QVariantMap> legs = sql::select(raw(), QStringLiteral(
        "SELECT * FROM wallet_transactions WHERE transfer_group <> '' ORDER BY id"));
    // The legs are indexed below, so the test has to stop if there aren't exactly two.
    ASSERT_EQ(legs.size(), 2);
    EXPECT_DOUBLE_EQ(legs[0].value(QStringLiteral("amount")).toDouble(), -131000);
    EXPECT_DOUBLE_EQ(legs[1].value(QStringLiteral("amount")).toDouble(), 131000);
    EXPECT_DOUBLE_EQ(legs[1].value(QStringLiteral("exchange_rate")).toDouble(), 1);
    EXPECT_EQ(legs[0].value(QStringLiteral("type")).toString(), QStringLiteral("transfer_out"));
    EXPECT_EQ(legs[0].value(QStringLiteral("title")).toString(), QStringLiteral("Transfer to Cash \u2022 IQD"));
    EXPECT_EQ(legs[1].value(QStringLiteral("title")).toString(), QStringLiteral("Transfer from Cash \u2022 USD"));
    EXPECT_EQ(legs[0].value(QStringLiteral("note")).toString(), QStringLiteral("to drawer"));
    EXPECT_TRUE(legs[0].value(QStringLiteral("reference")).toString().startsWith(QStringLiteral("TRX-")));
    // The generated TRX code serves twice: as the reference people see and as the group that links
    // the legs.
    EXPECT_EQ(legs[0].value(QStringLiteral("reference")), legs[1].value(QStringLiteral("transfer_group")));
    // Transfers are stamped in UTC, as the Z shows, while postWalletTransaction above stores its
    // date without a zone. Code that compares or sorts dates has to cope with both forms.
    EXPECT_TRUE(legs[0].value(QStringLiteral("date")).toString().endsWith(QLatin1Char('Z')));

    const QVariantMap log = row(QStringLiteral("SELECT * FROM admin_action_log ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(log.value(QStringLiteral("action")).toString(), QStringLiteral("transfer"));
    EXPECT_EQ(log.value(QStringLiteral("actor")).toString(), QStringLiteral("Owner"));
    EXPECT_EQ(log.value(QStringLiteral("reason")).toString(), QStringLiteral("to drawer"));
    // The comparison is on text, so the order of keys matters. A serializer that sorts them, as
    // QJsonObject does, would put from_wallet before from_wallet_id and fail here.
    EXPECT_TRUE(log.value(QStringLiteral("metadata_json")).toString().startsWith(
        QStringLiteral("{\"from_wallet_id\":%1,\"from_wallet\":").arg(cashUsd())));

    // The way back uses the inverse calculation, 131000 * 1 / 1310 = 100, so a round trip at the
    // same rates loses nothing.
    EXPECT_DOUBLE_EQ(db().transferWalletBalanceFlexible(QStringLiteral("Owner"), 131000, 1, cashIqd(), {}, 1310,
                                                        cashUsd()),
                     100);
}

TEST_F(Transfers, RefusalsAndTolerance)
{
    fund(cashIqd(), 50);
    const qint64 fib = walletNamed(QStringLiteral("FIB"));
    const QString invalid = QStringLiteral("argument: Select two different wallets and a valid amount.");
    struct Case { qint64 from; qint64 to; double amount; QString expected; };
    // Only the last row moves money, so the five before it are tried against the full 50. It goes
    // over by 0.0009 and is tolerated, while 50.002 goes over by 0.002 and isn't.
    const QList<Case> cases = {
        {cashIqd(), cashIqd(), 10, invalid},
        {cashIqd(), fib, 0, invalid},
        {cashIqd(), fib, std::nan(""), invalid},
        {cashIqd(), 999, 10, QStringLiteral("state: Both wallets must be active.")},
        {cashIqd(), fib, 50.002, QStringLiteral("state: Insufficient wallet balance")},
        {cashIqd(), fib, 50.0009, QStringLiteral("no failure")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure([&] { db().transferWalletBalanceFlexible(QStringLiteral("Owner"), c.amount, 1, c.from,
                                                                   {}, 1, c.to); }),
                  c.expected)
            << c.amount;
}

// ---- Manual corrections ----

class Corrections : public RecordsTest { };

TEST_F(Corrections, IncomeBecomesExpenseWithItsCashEffectLogged)
{
    fund(cashIqd(), 100);
    // The row just written by fund() has the highest id and counts as a manual movement, so it may
    // be corrected.
    const qint64 id = scalar(QStringLiteral("SELECT MAX(id) FROM wallet_transactions")).toLongLong();
    // The amount is always given as a positive number. The false after the id makes it an outflow,
    // which turns 30 into a stored -30 and the type into expense.
    db().updateManualWalletTransaction(30, QStringLiteral("IQD"), 1, id, false, QStringLiteral(" fixed "),
                                       QStringLiteral("Typed wrong"), QStringLiteral(" Fuel "), cashIqd(),
                                       QStringLiteral("Aram"));
    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE id = ?"), {id});
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("amount")).toDouble(), -30);
    EXPECT_EQ(movement.value(QStringLiteral("type")).toString(), QStringLiteral("expense"));
    EXPECT_EQ(movement.value(QStringLiteral("title")).toString(), QStringLiteral("Fuel"));
    const QVariantMap log = row(QStringLiteral("SELECT * FROM admin_action_log ORDER BY id DESC LIMIT 1"));
    // The effect is the difference between new and old, -30 - 100 = -130, and not the new amount
    // alone.
    EXPECT_DOUBLE_EQ(log.value(QStringLiteral("cash_effect")).toDouble(), -130);
    EXPECT_EQ(log.value(QStringLiteral("actor")).toString(), QStringLiteral("Aram"));
    EXPECT_EQ(log.value(QStringLiteral("entity_no")).toString(), QStringLiteral("WT-%1").arg(id));
    EXPECT_TRUE(log.value(QStringLiteral("metadata_json")).toString().startsWith(QStringLiteral("{\"before\":{")));
}

TEST_F(Corrections, ArgumentsAndLinkedMovementsAreRefused)
{
    fund(cashIqd(), 100);
    const qint64 manual = scalar(QStringLiteral("SELECT MAX(id) FROM wallet_transactions")).toLongLong();
    const QString linked
        = QStringLiteral("state: Linked financial movements must be corrected from their source document.");
    // These rows have neither a group nor a reference, so the type by itself must mark them as
    // linked.
    for (const char *type : {"sale", "collection", "transfer_in"}) {
        sql::exec(raw(), QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date) VALUES (?, ?, 5, '2026-03-05')"),
                  {cashIqd(), QString::fromLatin1(type)});
        const qint64 id = sql::lastInsertId(raw());
        EXPECT_EQ(failure([&] { db().updateManualWalletTransaction(5, QStringLiteral("IQD"), 1, id, true, {},
                                                                   QStringLiteral("r"), QStringLiteral("t"), cashIqd()); }),
                  linked) << type;
    }
    // The reverse of the loop above: the type income would be allowed, and only the transfer_group
    // makes this row linked.
    sql::exec(raw(), QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, transfer_group) "
                                    "VALUES (?, 'income', 5, '2026-03-05', 'G-1')"), {cashIqd()});
    const qint64 grouped = sql::lastInsertId(raw());
    // A missing movement and a missing wallet share one message. Zero is refused as an amount
    // because the direction comes from a separate flag, so the number itself must be positive.
    struct Case { qint64 id; qint64 wallet; double amount; QString title; QString reason; QString expected; };
    const QList<Case> cases = {
        {0, cashIqd(), 5, QStringLiteral("t"), QStringLiteral("r"), QStringLiteral("argument: A valid wallet transaction is required.")},
        {manual, 0, 5, QStringLiteral("t"), QStringLiteral("r"), QStringLiteral("argument: A valid wallet transaction is required.")},
        {manual, cashIqd(), 0, QStringLiteral("t"), QStringLiteral("r"), QStringLiteral("argument: Amount must be greater than zero.")},
        {manual, cashIqd(), 5, QStringLiteral("  "), QStringLiteral("r"), QStringLiteral("argument: Transaction title is required.")},
        {manual, cashIqd(), 5, QStringLiteral("t"), QStringLiteral(" "), QStringLiteral("argument: A correction reason is required.")},
        {99999, cashIqd(), 5, QStringLiteral("t"), QStringLiteral("r"), QStringLiteral("state: Wallet transaction was not found.")},
        {grouped, cashIqd(), 5, QStringLiteral("t"), QStringLiteral("r"), linked},
        {manual, cashUsd(), 5, QStringLiteral("t"), QStringLiteral("r"),
         QStringLiteral("state: Select an active IQD wallet. Wallet currencies cannot be mixed.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure([&] { db().updateManualWalletTransaction(c.amount, QStringLiteral("IQD"), 1, c.id, true, {},
                                                                   c.reason, c.title, c.wallet); }),
                  c.expected);
}

TEST_F(Corrections, AWalletAdjustmentOutflowIsCorrectedAndPostsAsOne)
{
    fund(cashIqd(), 100);
    const qint64 id = db().postWalletAdjustment(QStringLiteral("Owner"), QStringLiteral("IQD"), 1, -20, {},
                                                QStringLiteral("Count short"), {}, cashIqd());
    // Renders the journal lines of this adjustment as "account debit/credit" in minor units, which
    // for IQD equal whole dinars. It queries afresh on each call, and a leftover entry from an
    // earlier posting would show up as extra lines.
    const auto posted = [&] {
        QStringList out;
        for (const QVariantMap &line : sql::select(raw(), QStringLiteral(
                 "SELECT l.account_code || ' ' || l.debit_minor || '/' || l.credit_minor AS t FROM accounting_journal j "
                 "JOIN accounting_journal_lines l ON l.journal_id = j.id WHERE j.source_type = 'wallet_adjustment' "
                 "AND j.source_id = ? ORDER BY l.id"), {id}))
            out << line.value(QStringLiteral("t")).toString();
        return out;
    };
    // No ledger call follows, so the correction has to renew the posting itself.
    db().updateManualWalletTransaction(25, QStringLiteral("IQD"), 1, id, false, {}, QStringLiteral("Miscounted"),
                                       QStringLiteral("Shortage"), cashIqd());
    QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE id = ?"), {id});
    EXPECT_EQ(movement.value(QStringLiteral("type")).toString(), QStringLiteral("expense"));
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("amount")).toDouble(), -25);
    // Exactly one pair of lines is expected, so the first posting of 20 has been replaced and not
    // topped up with another 5. The source type is still wallet_adjustment although the movement
    // is a plain expense.
    EXPECT_EQ(posted(), (QStringList{"6100 25/0", "1000 0/25"}));

    // Turning the shortage into a surplus changes more than the sign: cash is now debited and the
    // other side moves from account 6100 to 4900.
    db().updateManualWalletTransaction(5, QStringLiteral("IQD"), 1, id, true, {}, QStringLiteral("Was a surplus"),
                                       QStringLiteral("Surplus"), cashIqd());
    movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE id = ?"), {id});
    EXPECT_EQ(movement.value(QStringLiteral("type")).toString(), QStringLiteral("income"));
    EXPECT_EQ(posted(), (QStringList{"1000 5/0", "4900 0/5"}));
}

// Files of earlier builds hold wallet decreases under a type of their own: they post as other
// expense, and a correction or a deletion takes them like any manual outflow.
TEST_F(Corrections, AnEarlierBuildsWalletDecreaseIsStillCorrectedAndDeleted)
{
    fund(cashIqd(), 100);
    // Inserted by raw SQL because postWalletAdjustment stores a decrease as expense and can't
    // produce this type. Each call takes another 20 out of the wallet and returns the new row's
    // id.
    const auto earlierDecrease = [&] {
        sql::exec(raw(), QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, title, reference, date, "
                                        "currency, exchange_rate) VALUES (?, 'wallet_adjustment_out', -20, 'Count', "
                                        "'ADJ-1', '2026-03-05T09:00:00.000', 'IQD', 1)"),
                  {cashIqd()});
        return sql::lastInsertId(raw());
    };
    const qint64 corrected = earlierDecrease();
    // Posts the raw row first, so the correction below has to deal with a movement that is already
    // in the journal.
    db().ensureAccountingLedgerCurrent();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM accounting_journal WHERE source_type = 'wallet_adjustment' "
                                    "AND source_id = ?"), {corrected}).toLongLong(), 1);
    db().updateManualWalletTransaction(25, QStringLiteral("IQD"), 1, corrected, false, {}, QStringLiteral("Miscounted"),
                                       QStringLiteral("Shortage"), cashIqd());
    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE id = ?"), {corrected});
    // A correction also converts the row to the current type, so the old one disappears from
    // movements that are edited.
    EXPECT_EQ(movement.value(QStringLiteral("type")).toString(), QStringLiteral("expense"));
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("amount")).toDouble(), -25);

    const qint64 deleted = earlierDecrease();
    db().deleteManualWalletTransaction(deleted, QStringLiteral("Entered twice"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM wallet_transactions WHERE id = ?"), {deleted}).toLongLong(), 0);
    // From the 100, only the corrected 25 is still missing. The second decrease of 20 has left no
    // trace in the balance after its deletion.
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashIqd()), 75);
}

TEST_F(Corrections, AnExpensesOwnMovementIsCorrectedOnlyThroughTheExpense)
{
    fund(cashIqd(), 100);
    ExpenseInput expense;
    expense.title = QStringLiteral("Rent");
    expense.amount = 30;
    expense.walletId = cashIqd();
    db().addExpense(expense);
    // The EXP- reference singles out the expense's movement. Its type wouldn't be enough to refuse
    // a correction, since manual outflows are stored as expense too and may be corrected.
    const qint64 id = scalar(QStringLiteral("SELECT id FROM wallet_transactions WHERE reference LIKE 'EXP-%'")).toLongLong();
    EXPECT_EQ(failure([&] { db().updateManualWalletTransaction(10, QStringLiteral("IQD"), 1, id, false, {},
                                                               QStringLiteral("r"), QStringLiteral("t"), cashIqd()); }),
              QStringLiteral("state: Linked financial movements must be corrected from their source document."));
}

// ---- Cashbox counts ----

class CashboxCounts : public RecordsTest { };

TEST_F(CashboxCounts, BalancedCountNeedsNoReason)
{
    // IQD is counted in whole units, so the book value of 1000.4 is rounded to 1000 before it's
    // compared. Without that, a correct count would show a variance of 0.4.
    fund(cashIqd(), 1000.4);
    // Actor and confirmation are trimmed, and the confirmation may be in any case, but it has to
    // contain the id of the wallet being counted.
    const QVariantMap result = db().reconcileCashbox(QStringLiteral(" Sara "), QStringLiteral(" reconcile %1 ").arg(cashIqd()),
                                                     1000, 1, {}, cashIqd());
    EXPECT_EQ(result.value(QStringLiteral("variance_minor")).toLongLong(), 0);
    EXPECT_EQ(result.value(QStringLiteral("book_minor")).toLongLong(), 1000);
    EXPECT_TRUE(result.value(QStringLiteral("reconciliation_no")).toString().startsWith(QStringLiteral("CBR-")));
    const QVariantMap stored = row(QStringLiteral("SELECT * FROM cashbox_reconciliations"));
    EXPECT_EQ(stored.value(QStringLiteral("business_date")).toString(), QStringLiteral("2026-03-05"));
    // Without a variance there is nothing to book, so the count is stored with no movement
    // attached.
    EXPECT_TRUE(stored.value(QStringLiteral("adjustment_transaction_id")).isNull());
    EXPECT_EQ(stored.value(QStringLiteral("actor")).toString(), QStringLiteral("Sara"));
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("title = 'Cashbox reconciliation'")), 0);
    // No reason was given, so the log receives a fixed one in its place.
    EXPECT_EQ(row(QStringLiteral("SELECT reason FROM admin_action_log ORDER BY id DESC LIMIT 1"))
                  .value(QStringLiteral("reason")).toString(),
              QStringLiteral("balanced_cash_count"));

    // One dinar is missing here, so a reason becomes mandatory. The single word "short" is
    // rejected as not detailed enough.
    EXPECT_EQ(failure([&] { db().reconcileCashbox(QStringLiteral("Sara"), QStringLiteral("RECONCILE %1").arg(cashIqd()),
                                                  999, 1, QStringLiteral("short"), cashIqd()); }),
              QStringLiteral("argument: A detailed variance reason is required"));
}

TEST_F(CashboxCounts, ForeignCashboxVarianceInMinorUnits)
{
    // USD is counted in cents: 10.006 becomes 1000.6 and rounds to 1001. Against the counted 1000
    // that is a variance of -1.
    fund(cashUsd(), 10.006, QStringLiteral("USD"), 1310);
    const QVariantMap result = db().reconcileCashbox(QStringLiteral("Sara"), QStringLiteral("RECONCILE %1").arg(cashUsd()),
                                                     10, 1310, QStringLiteral("one cent missing"), cashUsd());
    EXPECT_EQ(result.value(QStringLiteral("book_minor")).toLongLong(), 1001);
    EXPECT_EQ(result.value(QStringLiteral("counted_minor")).toLongLong(), 1000);
    EXPECT_EQ(result.value(QStringLiteral("variance_minor")).toLongLong(), -1);
    EXPECT_EQ(result.value(QStringLiteral("minor_unit")).toInt(), 2);
    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE title = 'Cashbox reconciliation'"));
    EXPECT_EQ(movement.value(QStringLiteral("type")).toString(), QStringLiteral("expense"));
    // The movement books the rounded variance of one cent, -0.01 * 1310 = -13.1, and not the raw
    // difference of 0.006, which would be -7.86. The comparison allows for floating-point error in
    // the product.
    EXPECT_NEAR(movement.value(QStringLiteral("amount")).toDouble(), -0.01 * 1310, 1e-9);
    // The stored count points to the movement that corrected the balance, so the two can be traced
    // to each other.
    EXPECT_EQ(row(QStringLiteral("SELECT adjustment_transaction_id FROM cashbox_reconciliations"))
                  .value(QStringLiteral("adjustment_transaction_id")),
              movement.value(QStringLiteral("id")));
}

TEST_F(CashboxCounts, Refusals)
{
    const qint64 bank = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Bank"), 0, 1);
    // Builds the phrase that matches a given wallet, so a case fails on its confirmation only
    // where that is intended.
    const auto confirm = [](qint64 id) { return QStringLiteral("RECONCILE %1").arg(id); };
    struct Case { QString actor; QString confirmation; double counted; qint64 wallet; QString expected; };
    // The fourth case confirms a different wallet's id, which must not pass for this one. The last
    // has a correct phrase and count and is refused only because a bank wallet is no cashbox.
    const QList<Case> cases = {
        {QStringLiteral("Sara"), confirm(0), 0, 0, QStringLiteral("argument: A cashbox and non-negative physical count are required")},
        {QStringLiteral("Sara"), confirm(cashIqd()), -1, cashIqd(), QStringLiteral("argument: A cashbox and non-negative physical count are required")},
        {QStringLiteral(" "), confirm(cashIqd()), 0, cashIqd(),
         QStringLiteral("argument: Cashbox reconciliation requires actor and RECONCILE %1 confirmation").arg(cashIqd())},
        {QStringLiteral("Sara"), confirm(cashIqd() + 1), 0, cashIqd(),
         QStringLiteral("argument: Cashbox reconciliation requires actor and RECONCILE %1 confirmation").arg(cashIqd())},
        {QStringLiteral("Sara"), confirm(bank), 0, bank, QStringLiteral("state: Active cashbox not found")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure([&] { db().reconcileCashbox(c.actor, c.confirmation, c.counted, 1, {}, c.wallet); }), c.expected);
}

TEST_F(CashboxCounts, LockedPeriodRefusesTheCountAndWritesNothing)
{
    fund(cashIqd(), 10);
    // The locked range covers 2026-03-05, the business date that counts are stored under in these
    // tests.
    sql::exec(raw(), QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, is_locked, locked_at) "
                                    "VALUES ('March 2026', '2026-03-01', '2026-03-31', 1, '2026-03-01T00:00:00Z')"));
    // Taken after the lock is inserted, so that the lock itself doesn't show up as a change.
    const auto before = snapshot();
    // Confirmation and reason are in order and the variance of -10 would need a movement, so the
    // lock is the only thing left to stop the call. The message ends with the name of the locked
    // period.
    EXPECT_EQ(failure([&] { db().reconcileCashbox(QStringLiteral("Sara"), QStringLiteral("RECONCILE %1").arg(cashIqd()),
                                                  0, 1, QStringLiteral("counted it all twice"), cashIqd()); }),
              QStringLiteral("state: ACCOUNTING_PERIOD_LOCKED:March 2026"));
    EXPECT_EQ(snapshot(), before);
}
