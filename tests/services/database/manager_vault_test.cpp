/*
 * Covers the manager's private wallets: income and expense, transfers between two of them, and
 * loans taken from and repaid to a company wallet. Each test carries one running balance from call
 * to call, so the amounts must be read in order. The limits are probed from both sides, with an
 * overshoot small enough to be accepted and a slightly larger one that is refused. Refusals are
 * matched by their full message, which also shows which check fires first.
 */
#include "corrections_fixture.h"

class ManagerVault : public CorrectionsTest
{
protected:
    // Picks a wallet by its position in id order. The index must exist, so the transfer test needs
    // at least two wallets in a fresh database.
    qint64 managerWallet(int index = 0)
    {
        return sql::select(raw(), QStringLiteral("SELECT id FROM manager_wallets ORDER BY id"))
            .at(index)
            .value(QStringLiteral("id"))
            .toLongLong();
    }
    double vault(qint64 id) { return DatabaseService::_managerWalletBalance(raw(), id); }
};

TEST_F(ManagerVault, MovementsAndTransfers)
{
    const qint64 a = managerWallet(0);
    const qint64 b = managerWallet(1);
    db().addManagerFinanceTransaction(a, QStringLiteral("income"), QStringLiteral("General"), 100, QStringLiteral(" t "), {},
                                      QStringLiteral("IQD"), 1);
    // The wallet holds 100, and spending 100.001 is still accepted, which leaves -0.001. The next
    // expense of 0.01 goes beyond that tolerance and is refused.
    db().addManagerFinanceTransaction(a, QStringLiteral("expense"), QStringLiteral("General"), 100.001, {}, {},
                                      QStringLiteral("IQD"), 1);
    EXPECT_EQ(failure([&] {
                  db().addManagerFinanceTransaction(a, QStringLiteral("expense"), QStringLiteral("General"), 0.01, {}, {},
                                                    QStringLiteral("IQD"), 1);
              }),
              QStringLiteral("state: باڵانسی صندوقی بەڕێوەبەر بەس نییە."));
    db().addManagerFinanceTransaction(a, QStringLiteral("income"), QStringLiteral("General"), 50, {}, {}, QStringLiteral("IQD"), 1);
    db().transferBetweenManagerWallets(a, b, 20, QStringLiteral("IQD"), 1, QStringLiteral("move"));
    // A transfer must not create or lose money: -0.001 + 50 = 49.999 in total, of which 20 now
    // sits in the second wallet. The sum is compared with a small margin because these decimals
    // have no exact binary form.
    EXPECT_NEAR(vault(a) + vault(b), 49.999, 1e-9);
    EXPECT_DOUBLE_EQ(vault(b), 20);
    // One transfer writes two rows, one for each wallet, and the shared reference is what ties
    // them together.
    const QList<QVariantMap> pair = sql::select(raw(), QStringLiteral("SELECT * FROM manager_finance_transactions "
                                                                      "WHERE category = 'Internal transfer' ORDER BY id"));
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(pair[0].value(QStringLiteral("reference")), pair[1].value(QStringLiteral("reference")));
    // Plain movements and transfers leave the admin log alone, in contrast to the loan below,
    // whose reference is read from it.
    EXPECT_EQ(count(QStringLiteral("admin_action_log")), 0);

    EXPECT_EQ(failure([&] { db().transferBetweenManagerWallets(a, a, 1, {}, 1, {}); }),
              QStringLiteral("argument: Source and destination manager wallets must differ"));
    EXPECT_EQ(failure([&] { db().transferBetweenManagerWallets(a, b, 0, {}, 1, {}); }),
              QStringLiteral("argument: Amount must be positive"));
    // The source wallet holds 29.999, far less than 500.
    EXPECT_EQ(failure([&] { db().transferBetweenManagerWallets(a, b, 500, {}, 1, {}); }),
              QStringLiteral("state: باڵانسی صندوقی نێرەر بەس نییە."));
    // The flag is set straight in the table. The source could still cover an amount of 1, so the
    // refusal comes from the inactive wallet.
    sql::exec(raw(), QStringLiteral("UPDATE manager_wallets SET is_active = 0 WHERE id = ?"), {b});
    EXPECT_EQ(failure([&] { db().transferBetweenManagerWallets(a, b, 1, {}, 1, {}); }),
              QStringLiteral("state: یەکێک لە صندوقەکانی بەڕێوەبەر بەردەست نییە."));
}

TEST_F(ManagerVault, LoanAndRepaymentsAgainstTheOutstanding)
{
    fund(cashIqd(), 1000);
    const qint64 mine = managerWallet();
    db().managerBorrowFromCompany(cashIqd(), mine, 500, QStringLiteral("IQD"), 1, QStringLiteral("note"));
    // The loan's reference is taken from the log and then looked up among the company wallet's
    // transactions, which proves that both records carry the same one.
    const QString loanRef = lastLog().value(QStringLiteral("entity_no")).toString();
    EXPECT_TRUE(loanRef.startsWith(QStringLiteral("MGRLOAN-")));
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("type = 'manager_loan' AND reference = ?"), {loanRef}), 1);
    EXPECT_DOUBLE_EQ(balance(cashIqd()), 500);
    db().managerRepayToCompany(cashIqd(), mine, 200, QStringLiteral("IQD"), 1, {});
    EXPECT_DOUBLE_EQ(DatabaseService::_managerCompanyLoanOutstanding(raw()), 300);
    EXPECT_DOUBLE_EQ(lastLogMetadata().value(QStringLiteral("outstanding_after")).toReal(), 300);
    // The manager's wallet also holds only 300, so 300.01 exceeds both limits. The message shows
    // that the outstanding loan is checked before the wallet balance.
    EXPECT_EQ(failure([&] { db().managerRepayToCompany(cashIqd(), mine, 300.01, QStringLiteral("IQD"), 1, {}); }),
              QStringLiteral("state: بڕی دانەوە لە قەرزی ماوە زیاترە."));
    // The private wallet holds 300 now; spend some so it cannot cover the whole outstanding.
    db().addManagerFinanceTransaction(mine, QStringLiteral("expense"), QStringLiteral("General"), 100, {}, {},
                                      QStringLiteral("IQD"), 1);
    // 250 fits the outstanding 300, but the wallet is down to 200, so this time the balance check
    // refuses.
    EXPECT_EQ(failure([&] { db().managerRepayToCompany(cashIqd(), mine, 250, QStringLiteral("IQD"), 1, {}); }),
              QStringLiteral("state: باڵانسی تایبەتی بەڕێوەبەر بەس نییە."));
    db().addManagerFinanceTransaction(mine, QStringLiteral("income"), QStringLiteral("General"), 100.0005, {}, {},
                                      QStringLiteral("IQD"), 1);
    // The repayment exceeds the loan by 0.0005, which is tolerated, and the outstanding amount
    // then reads 0 rather than -0.0005.
    db().managerRepayToCompany(cashIqd(), mine, 300.0005, QStringLiteral("IQD"), 1, {});
    EXPECT_DOUBLE_EQ(DatabaseService::_managerCompanyLoanOutstanding(raw()), 0);
    // The company wallet has 500 + 200 + 300.0005 = 1000.0005 by now, so it cannot lend 5000.
    EXPECT_EQ(failure([&] { db().managerBorrowFromCompany(cashIqd(), mine, 5000, QStringLiteral("IQD"), 1, {}); }),
              QStringLiteral("state: Insufficient wallet balance"));
}
