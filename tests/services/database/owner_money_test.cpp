/*
 * Posts a cashbox opening, a day's trade and the owner's later movements to a test ledger, then
 * reads the outcome back through the statements, the period summary, the executive snapshot and
 * plain SQL on the journal. The readers have to agree on one net profit, while the owner's money
 * shows up in equity and cash. The trade helper supplies a fixed profit of 12,000, so any owner
 * money leaking into income or expenses moves a known figure. Refused calls are measured against a
 * snapshot taken beforehand, which shows both the error and that nothing changed.
 */
#include "records_fixture.h"
#include "services/database/owner_money.h"

// The owner's own money — the opening cash of the cashbox, capital put in later, drawings taken
// out — is equity. Profit and loss holds the trade alone, wherever it is read.
class OwnerMoney : public RecordsTest
{
public:
    QMap<QString, double> statements() { return db().getFinancialStatements(); }

    // Debit less credit over every line: 0 for a ledger whose journals all balance.
    qint64 trialBalanceMinor()
    {
        // SUM over no rows is NULL in SQL, so COALESCE makes a ledger without lines count as
        // balanced. The sum runs on integer minor units and can be compared with 0 exactly.
        return scalar(QStringLiteral("SELECT COALESCE(SUM(debit_minor - credit_minor), 0) FROM accounting_journal_lines"))
            .toLongLong();
    }

    // Every reader of profit and loss gives the same net profit.
    void expectNetProfit(double expected, const char *when)
    {
        // Adds `when` to each failure below, since one test may call this helper at several
        // stages.
        SCOPED_TRACE(when);
        const QMap<QString, double> s = statements();
        EXPECT_DOUBLE_EQ(s.value(QStringLiteral("net_profit")), expected);
        EXPECT_DOUBLE_EQ(db().getAccountingPeriodSummary(std::nullopt, std::nullopt).netProfit(), expected);
        EXPECT_DOUBLE_EQ(db().getExecutiveAccountingSnapshot().value(QStringLiteral("month_net_profit")).toDouble(), expected);
        EXPECT_EQ(trialBalanceMinor(), 0);
        // The balance sheet totals are doubles, so a difference under 0.001 counts as rounding.
        EXPECT_NEAR(s.value(QStringLiteral("assets")), s.value(QStringLiteral("liabilities_equity")), 0.001);
    }

    // One purchase of 10 at 5,000 paid in cash and one sale of 4 at 8,000 paid in cash: a profit of
    // 32,000 - 20,000.
    void tradeOneDay()
    {
        const Product goods = addProduct(QStringLiteral("Tea"), 0, 0, 8000);
        // The payment covers the whole purchase, 10 x 5,000 = 50,000, so no supplier debt enters
        // the balance sheet.
        PurchaseInput bought = purchase({RecordsTest::bought(goods, 10, 5000)}, 50000);
        bought.walletId = cashIqd();
        db().createPurchase(bought);
        // The product is looked up again by id because `goods` was copied before the purchase.
        // Selling 4 of the 10 leaves 6 x 5,000 = 30,000 in stock: cash falls by 18,000 while
        // profit is 12,000.
        InvoiceInput sold = sale({line(product(*goods.id), 4, 8000)}, 32000);
        sold.walletId = cashIqd();
        db().createInvoice(sold);
    }
};

TEST_F(OwnerMoney, OpeningCashIsEquityAndProfitIsTheTradeAlone)
{
    owner_money::setWalletOpeningBalance(db(), cashIqd(), 1000000, 1, QStringLiteral("Owner"));
    tradeOneDay();
    expectNetProfit(12000, "after the first day");
    QMap<QString, double> s = statements();
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("other_income")), 0);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("equity")), 1000000);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("cash")), 1000000 - 50000 + 32000);
    // The filter on credit_minor picks the equity side of the opening journal. Account and amount
    // are joined into one string so that a single comparison checks both.
    EXPECT_EQ(row(QStringLiteral("SELECT l.account_code || ':' || l.credit_minor AS line FROM accounting_journal_lines l "
                                 "JOIN accounting_journal j ON j.id = l.journal_id "
                                 "WHERE j.source_type = 'wallet_opening' AND l.credit_minor > 0"))
                  .value(QStringLiteral("line"))
                  .toString(),
              QStringLiteral("3100:1000000"));

    db().postWalletTransaction(200000, QStringLiteral("IQD"), 1, {}, QStringLiteral("Capital"),
                               owner_money::capitalType, cashIqd());
    // The sign has to agree with the type: a drawing is negative and capital is positive, and the
    // opposite signs are refused.
    db().postWalletTransaction(-50000, QStringLiteral("IQD"), 1, {}, QStringLiteral("Drawing"),
                               owner_money::drawingType, cashIqd());
    expectNetProfit(12000, "after the owner put capital in and drew some out");
    s = statements();
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("other_income")), 0);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("other_expenses")), 0);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("equity")), 1000000 + 200000 - 50000);
    EXPECT_DOUBLE_EQ(s.value(QStringLiteral("cash")), 1000000 - 50000 + 32000 + 200000 - 50000);
    // The wallet's own balance has to match the ledger's cash: 1,000,000 - 50,000 + 32,000 +
    // 200,000 - 50,000 = 1,132,000.
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashIqd()), 1132000);
    // Sorting by debit fixes the order: the capital line has a debit of 0 and comes first, the
    // drawing's 50,000 second. The opening was credited to 3100, so it adds no line here.
    const QList<QVariantMap> ownerLines = sql::select(
        raw(), QStringLiteral("SELECT l.account_code AS code, l.debit_minor AS debit, l.credit_minor AS credit "
                              "FROM accounting_journal_lines l JOIN accounting_journal j ON j.id = l.journal_id "
                              "WHERE l.account_code = '3000' ORDER BY l.debit_minor"));
    // A fatal check, because at() below must not be called past the end of the list.
    ASSERT_EQ(ownerLines.size(), 2);
    EXPECT_EQ(ownerLines.at(0).value(QStringLiteral("credit")).toLongLong(), 200000);
    EXPECT_EQ(ownerLines.at(1).value(QStringLiteral("debit")).toLongLong(), 50000);
}

TEST_F(OwnerMoney, AnIncomeMovementStaysOtherIncome)
{
    owner_money::setWalletOpeningBalance(db(), cashIqd(), 100000, 1, QStringLiteral("Owner"));
    tradeOneDay();
    // Cash comes in here just as capital does, but as income, so profit must rise from 12,000 to
    // 19,000.
    fund(cashIqd(), 7000);
    expectNetProfit(12000 + 7000, "an income movement");
    EXPECT_DOUBLE_EQ(statements().value(QStringLiteral("other_income")), 7000);
}

TEST_F(OwnerMoney, OpeningInAForeignCashboxPostsAtItsOpeningRate)
{
    // The wallet keeps 500 in its own currency, while equity is carried in the base currency: 500
    // x 1,310 = 655,000.
    owner_money::setWalletOpeningBalance(db(), cashUsd(), 500, 1310, QStringLiteral("Owner"));
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashUsd()), 500);
    EXPECT_DOUBLE_EQ(statements().value(QStringLiteral("equity")), 655000);
    // A base-currency cashbox opens at rate 1 whatever was typed; a foreign one needs a rate.
    owner_money::setWalletOpeningBalance(db(), cashIqd(), 1000, 7, QStringLiteral("Owner"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT opening_exchange_rate FROM wallets WHERE id = ?"), {cashIqd()}).toDouble(), 1);
    EXPECT_EQ(failure([&] { owner_money::setWalletOpeningBalance(db(), cashUsd(), 5, 0, QStringLiteral("Owner")); }),
              QStringLiteral("argument: A positive historical exchange rate is required for USD."));
}

TEST_F(OwnerMoney, OpeningCanBeCorrectedUntilAClosedPeriodCoversIt)
{
    owner_money::setWalletOpeningBalance(db(), cashIqd(), 1000000, 1, QStringLiteral("Owner"));
    // A second opening replaces the first: equity becomes 900,000, not 1,900,000.
    owner_money::setWalletOpeningBalance(db(), cashIqd(), 900000, 1, QStringLiteral("Owner"));
    EXPECT_DOUBLE_EQ(statements().value(QStringLiteral("equity")), 900000);
    const QVariantMap logged = row(QStringLiteral("SELECT * FROM admin_action_log WHERE entity_type = 'wallet_opening' "
                                                  "ORDER BY sequence_no DESC LIMIT 1"));
    EXPECT_EQ(logged.value(QStringLiteral("actor")).toString(), QStringLiteral("Owner"));
    // The log holds the change and not the new balance: 900,000 - 1,000,000 = -100,000.
    EXPECT_DOUBLE_EQ(logged.value(QStringLiteral("cash_effect")).toDouble(), -100000);

    // The end of the period is passed before its start.
    db().closeAccountingPeriod(QStringLiteral("Owner"), QDateTime(QDate(2000, 12, 31), QTime(23, 0)),
                               QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // Taken after the close, so the comparison measures the refused call alone.
    const auto before = snapshot();
    EXPECT_TRUE(failure([&] { owner_money::setWalletOpeningBalance(db(), cashIqd(), 1000000, 1, QStringLiteral("Owner")); })
                    .startsWith(QStringLiteral("state: ACCOUNTING_PERIOD_LOCKED:")));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OwnerMoney, RefusedOpeningsAndOwnerMovements)
{
    struct Case
    {
        const char *what;
        std::function<void()> call;
        QString error;
    };
    // Done in SQL ahead of the snapshot, so this change is already part of the state the cases
    // must preserve.
    sql::exec(raw(), QStringLiteral("UPDATE wallets SET is_active = 0 WHERE name = 'FIB'"));
    const qint64 inactive = walletNamed(QStringLiteral("FIB"));
    const QString direction = QStringLiteral("argument: Owner capital comes in and a drawing goes out");
    // NaN has a case of its own because every ordered comparison with it is false, so a plain
    // range test such as `< 0` would let it through.
    const Case cases[] = {
        {"an inactive wallet", [&] { owner_money::setWalletOpeningBalance(db(), inactive, 10, 1, {}); },
         QStringLiteral("state: Active wallet not found")},
        {"no wallet", [&] { owner_money::setWalletOpeningBalance(db(), 0, 10, 1, {}); },
         QStringLiteral("argument: A wallet and a valid opening balance are required")},
        {"not a number", [&] { owner_money::setWalletOpeningBalance(db(), cashIqd(), std::nan(""), 1, {}); },
         QStringLiteral("argument: A wallet and a valid opening balance are required")},
        {"capital taken out",
         [&] { db().postWalletTransaction(-5, QStringLiteral("IQD"), 1, {}, QStringLiteral("x"), owner_money::capitalType, cashIqd()); },
         direction},
        {"a drawing put in",
         [&] { db().postWalletTransaction(5, QStringLiteral("IQD"), 1, {}, QStringLiteral("x"), owner_money::drawingType, cashIqd()); },
         direction},
    };
    // One snapshot serves all the cases, since each must leave the data as it found it.
    const auto before = snapshot();
    for (const Case &c : cases) {
        EXPECT_EQ(failure(c.call), c.error) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}
