/*
 * Returns purchased goods to suppliers and checks the effect on debt, wallets, stock, product cost
 * and the ledger. A return first reduces what is still owed on its purchase, and only the part
 * beyond that debt is refunded to a wallet. Each test creates a purchase, builds returns with
 * returnOf, and compares stored rows, balances or refusal messages. Later returns depend on
 * earlier ones, because each changes the remaining debt and the quantity that can still go back.
 */
#include "corrections_fixture.h"

class SupplierReturns : public CorrectionsTest
{
protected:
    // The currency is copied from the stored purchase because a return in another currency is
    // refused. Without a wallet, the return works only while the debt covers all of it.
    DatabaseService::SupplierReturnInput returnOf(qint64 purchaseId, const QList<PurchaseItem> &items,
                                                  std::optional<qint64> wallet = std::nullopt)
    {
        DatabaseService::SupplierReturnInput input;
        input.purchase = purchaseRecord(purchaseId);
        input.items = items;
        input.currency = input.purchase.currency;
        input.reason = QStringLiteral("damaged");
        input.walletId = wallet;
        return input;
    }
    double outstanding(qint64 purchaseId) { return DatabaseService::_purchaseOutstanding(raw(), purchaseId); }
};

TEST_F(SupplierReturns, SettlementFollowsTheOpenDebt)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    fund(cashIqd(), 1000);
    // Subtotal 1000, 10 % discount, total 900; 600 paid now leaves a debt of 300.
    PurchaseInput input = purchase({bought(tea, 100, 10)}, 600, supplier);
    input.discount = 100;
    const qint64 id = db().createPurchase(input);
    ASSERT_DOUBLE_EQ(outstanding(id), 300);

    // Prices carry the purchase's 10 % discount, so 10 units are worth 90. The first return lowers
    // the debt from 300 to 210. The second is worth 270, of which 210 clears the debt and 60 is
    // refunded. The third finds no debt, so all 90 is refunded. The order of the cases is
    // therefore part of the test.
    const struct {
        double qty;
        QString settlement;
        double credit, refund;
    } cases[] = {
        {10, QStringLiteral("payable_credit"), 90, 0},
        {30, QStringLiteral("split"), 210, 60},
        {10, QStringLiteral("cash_refund"), 0, 90},
    };
    for (const auto &c : cases) {
        const qint64 returnId = db().createSupplierReturn(returnOf(id, {bought(tea, c.qty, 10)}, cashIqd()));
        const QVariantMap stored = row(QStringLiteral("SELECT * FROM supplier_returns WHERE id = ?"), {returnId});
        EXPECT_EQ(stored.value(QStringLiteral("settlement")).toString(), c.settlement);
        EXPECT_NEAR(stored.value(QStringLiteral("payable_credit_amount")).toDouble(), c.credit, 1e-9);
        EXPECT_NEAR(stored.value(QStringLiteral("cash_refund_amount")).toDouble(), c.refund, 1e-9);
        // A wallet is passed for every return, but it is stored only when money is refunded.
        EXPECT_EQ(stored.value(QStringLiteral("wallet_id")).isNull(), c.refund <= 0.001);
    }
    EXPECT_DOUBLE_EQ(outstanding(id), 0);
    // 100 bought less 10 + 30 + 10 returned leaves 50 in stock, and 50 is also the quantity
    // returned. Only the split and the pure refund touch the wallet, hence two transactions.
    EXPECT_DOUBLE_EQ(stockOf(*tea.id), 50);
    EXPECT_EQ(db().getReturnedPurchaseQuantities(id).value(*tea.id), 50);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("type = 'supplier_return_refund'")), 2);
}

TEST_F(SupplierReturns, LastReturnSettlesTheTotalAndVoidRestoresEverything)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    PurchaseInput input = purchase({bought(tea, 3, 10)}, 0, supplier);
    input.taxRate = 10;
    const qint64 id = db().createPurchase(input);
    // Remembered before any return, to show later that returning goods and voiding a return bring
    // the average back to the same cost.
    const double cost = costOf(*tea.id);
    db().createSupplierReturn(returnOf(id, {bought(tea, 1, 10)}));
    const qint64 last = db().createSupplierReturn(returnOf(id, {bought(tea, 2, 10)}));
    // 3 × 10 plus 10 % tax is 33, so the parts for 1 and 2 units, 11 and 22, must add up to the
    // full purchase total with nothing lost to rounding.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT SUM(amount) FROM supplier_returns")).toDouble(), 33, 1e-9);

    // An empty result means the void was saved without a ledger warning. Stock goes from 3 - 1 - 2
    // = 0 back to 2, and the debt becomes 33 - 11 = 22, since the first return still stands.
    EXPECT_EQ(db().voidSupplierReturn(last, QStringLiteral(" wrong ")), QString());
    EXPECT_DOUBLE_EQ(stockOf(*tea.id), 2);
    EXPECT_NEAR(costOf(*tea.id), cost, 1e-9);
    EXPECT_NEAR(outstanding(id), 22, 1e-9);
    const QVariantMap log = lastLog();
    EXPECT_EQ(log.value(QStringLiteral("action")).toString(), QStringLiteral("void"));
    EXPECT_DOUBLE_EQ(log.value(QStringLiteral("stock_effect")).toDouble(), 2);
    // Read by position, so the order in which metadata is written matters here.
    EXPECT_EQ(lastLogMetadata().members()[0].first, QStringLiteral("purchase_id"));
    EXPECT_EQ(failure([&] { db().voidSupplierReturn(last, QStringLiteral("again")); }),
              QStringLiteral("state: This supplier return is already voided"));
    // This return is already voided, yet a blank reason gives the reason error, so the reason is
    // checked before the return's state.
    EXPECT_EQ(failure([&] { db().voidSupplierReturn(last, QStringLiteral(" ")); }),
              QStringLiteral("argument: A cancellation reason is required"));
    EXPECT_EQ(failure([&] { db().voidSupplierReturn(999, QStringLiteral("x")); }),
              QStringLiteral("state: Supplier return was not found"));
}

TEST_F(SupplierReturns, RefundOfAForeignPurchaseReachesTheWalletInBaseMoney)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    fund(cashUsd(), 100, QStringLiteral("USD"), 1300);
    // The 50 USD are paid in full from the dollar wallet, so there is no debt and a return is
    // refunded entirely.
    PurchaseInput input = purchase({bought(tea, 10, 5)}, 50, supplier);
    input.currency = QStringLiteral("USD");
    input.exchangeRate = 1300;
    input.walletId = cashUsd();
    const qint64 id = db().createPurchase(input);
    db().createSupplierReturn(returnOf(id, {bought(tea, 2, 5)}, cashUsd()));
    // 2 units at 5 USD are 10 USD. The transaction stores 13,000 in base money, while the wallet's
    // own balance moves in dollars: 100 - 50 + 10 = 60.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT amount FROM wallet_transactions WHERE type = 'supplier_return_refund'")).toDouble(),
                     10 * 1300);
    EXPECT_DOUBLE_EQ(balance(cashUsd()), 100 - 50 + 10);
}

// A return keeps its purchase's currency; the books take it in base money at the purchase's rate,
// so the inventory account stays the stock's value and the payable is what is still owed.
TEST_F(SupplierReturns, AReturnOfAForeignPurchaseKeepsTheBooksInBaseMoney)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    // 10 at 5 USD on credit at 1,300, then 2 sent back against the debt: 40 USD, 52,000, still owed.
    PurchaseInput input = purchase({bought(tea, 10, 5)}, 0, supplier);
    input.currency = QStringLiteral("USD");
    input.exchangeRate = 1300;
    const qint64 id = db().createPurchase(input);
    db().createSupplierReturn(returnOf(id, {bought(tea, 2, 5)}));

    // Debit and credit are summed over all accounts to check that the books balance. A code
    // missing from the map reads as 0.
    QMap<QString, double> balances;
    double debit = 0;
    double credit = 0;
    for (const QVariantMap &account : db().getTrialBalance()) {
        balances.insert(account.value(QStringLiteral("code")).toString(), account.value(QStringLiteral("balance")).toDouble());
        debit += account.value(QStringLiteral("debit")).toDouble();
        credit += account.value(QStringLiteral("credit")).toDouble();
    }
    EXPECT_NEAR(debit, credit, 1e-6);
    // One unit costs 5 × 1,300 = 6,500 in base money and 8 remain, so the inventory account is
    // 52,000. Account 2000 holds the same amount with a negative sign, as it is owed.
    EXPECT_NEAR(balances.value(QStringLiteral("1200")), 8 * costOf(*tea.id), 0.5);
    EXPECT_NEAR(balances.value(QStringLiteral("1200")), 52000, 0.5);
    EXPECT_NEAR(balances.value(QStringLiteral("2000")), -52000, 0.5);
    EXPECT_NEAR(balances.value(QStringLiteral("3100")), 0, 0.5);
    // The figures must agree by themselves, not because a reconciliation entry has evened them
    // out.
    EXPECT_EQ(count(QStringLiteral("accounting_journal"), QStringLiteral("source_type = 'inventory_reconciliation'")), 0);

    const QVariantMap snapshot = db().getExecutiveAccountingSnapshot();
    // The aging report must give the debt in base money too, not as 40 USD.
    EXPECT_NEAR(snapshot.value(QStringLiteral("payable_aging")).toMap().value(QStringLiteral("total")).toDouble(), 52000, 0.5);
    EXPECT_EQ(snapshot.value(QStringLiteral("integrity_issue_count")).toLongLong(), 0);
}

TEST_F(SupplierReturns, Refusals)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    fund(cashIqd(), 100);
    // 5 × 10 = 50 is paid at once, so no debt is left and any accepted return would need a refund
    // wallet.
    const qint64 id = db().createPurchase(purchase({bought(tea, 5, 10)}, 50, supplier));
    // Stock is put below the 5 purchased units, so returning 5 is within the purchased quantity
    // but more than is on hand.
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 4 WHERE id = ?"), {*tea.id});
    DatabaseService::SupplierReturnInput otherCurrency = returnOf(id, {bought(tea, 1, 10)});
    otherCurrency.currency = QStringLiteral("USD");
    DatabaseService::SupplierReturnInput unsaved = returnOf(id, {bought(tea, 1, 10)});
    unsaved.purchase.id.reset();
    // The reference is taken after the stock change above, since every refusal is compared with
    // it.
    const auto before = snapshot();
    const struct {
        const char *name;
        DatabaseService::SupplierReturnInput input;
        QString message;
    } cases[] = {
        {"unsaved", unsaved, QStringLiteral("argument: A saved purchase and at least one item are required")},
        {"currency", otherCurrency, QStringLiteral("state: A supplier return must use the original purchase currency (IQD)")},
        {"zero", returnOf(id, {bought(tea, 0, 10)}),
         QStringLiteral("state: Every return line must contain a saved product and a positive quantity")},
        {"two lines together", returnOf(id, {bought(tea, 3, 10), bought(tea, 3, 10)}),
         QStringLiteral("state: Return quantity exceeds the remaining purchased quantity for Tea")},
        {"stock", returnOf(id, {bought(tea, 5, 10)}), QStringLiteral("state: Current stock is insufficient to return Tea")},
        {"refund wallet", returnOf(id, {bought(tea, 4, 10)}),
         QStringLiteral("state: Select a destination wallet for the cash-refund portion")},
    };
    // Lines for one product are added up: 3 + 3 = 6 exceeds the 5 purchased, though each line
    // alone would fit. Returning 5 gives the stock message although no wallet is set, so stock is
    // checked before the wallet. Returning 4 passes both quantity checks and fails only because
    // its refund of 40 has nowhere to go.
    for (const auto &c : cases) {
        EXPECT_EQ(failure([&] { db().createSupplierReturn(c.input); }), c.message) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}

TEST_F(SupplierReturns, ALedgerFailureAfterTheVoidIsReportedAsSaved)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    const qint64 id = db().createPurchase(purchase({bought(tea, 3, 10)}, 0, supplier));
    // The purchase and the return are made before the trigger exists, so only the void meets the
    // failure.
    const qint64 returnId = db().createSupplierReturn(returnOf(id, {bought(tea, 1, 10)}));
    // The rebuild's final step (marking the ledger clean) fails; the void itself is committed.
    sql::exec(raw(), QStringLiteral("CREATE TRIGGER forced_ledger_failure BEFORE UPDATE ON accounting_posting_outbox "
                                    "WHEN NEW.dirty = 0 BEGIN SELECT RAISE(ABORT, 'LEDGER_DOWN'); END"));
    // The ledger error comes back as text instead of an exception, because the void is already
    // stored and a caller must not take it for a failed one.
    const QString warning = db().voidSupplierReturn(returnId, QStringLiteral("wrong"));
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Saved, but the ledger could not be brought up to date: "))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("LEDGER_DOWN")));
    // The return stays voided and its unit is back in stock, 3 - 1 + 1 = 3, despite the warning.
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_voided FROM supplier_returns WHERE id = ?"), {returnId}).toInt(), 1);
    EXPECT_DOUBLE_EQ(stockOf(*tea.id), 3);
}
