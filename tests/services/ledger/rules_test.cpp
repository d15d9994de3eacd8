/*
 * Stores documents through the fixture, lets the service post them and compares the journals with
 * exact account lines. The first tests take one kind of document at a time and show which accounts
 * and amounts come out. Later ones compare whole ledgers: incremental posting with a full rebuild,
 * reader connections with the writer alone, and the ledger before and after a refused rebuild.
 * ensureAccountingLedgerCurrent(), which lines() calls, posts what is pending, whereas
 * synchronizeAccountingLedger() rebuilds the system journals in full. Amounts are in minor units,
 * which for IQD here are whole dinars.
 */
#include "ledger_fixture.h"
#include "support/held_check.h"
#include "models/statement_figures.h"
#include "services/database/ledger_cash.h"

// The posting rules, one table of documents per rule, each asserting the exact lines.

namespace {

using Rules = LedgerTest;

// INV-1 has a receipt row, so the invoice posts its full 110 to the receivable and the receipt's
// own journal moves it to cash. The cost of goods is 2 x 5 + 1 x 2 x 4 = 18: the unlocked snapshot
// of 9 gives way to the product's current 4, and the locked 5 stands against a current 7.
TEST_F(Rules, InvoiceWithTaxAndLockedAndCurrentCost)
{
    const qint64 a = product(7, 0);
    const qint64 b = product(4, 0);
    const qint64 paidAtCounter = invoice(QStringLiteral("INV-1"), 100, 10, 110, 110);
    invoiceItem(paidAtCounter, a, 2, 5, true);        // 10 at the captured cost
    invoiceItem(paidAtCounter, b, 1, 9, false, 2);    // 8 at the current cost, two base units
    payment(paidAtCounter, 110, QStringLiteral("CR-1"));
    // There is no receipt row for this one, so its paid 60 goes to cash in the invoice's own
    // journal and the open 40 to the receivable. Posting the full amount to the receivable would
    // leave the 60 open for good.
    const qint64 older = invoice(QStringLiteral("INV-2"), 100, 0, 100, 60);
    Q_UNUSED(older);

    EXPECT_EQ(lines(QStringLiteral("invoice"), QStringLiteral("INV-1")),
              (QStringList{"1100 D 110", "4000 C 100", "2100 C 10", "5000 D 18", "1200 C 18"}));
    EXPECT_EQ(lines(QStringLiteral("payment"), QStringLiteral("CR-1")), (QStringList{"1000 D 110", "1100 C 110"}));
    EXPECT_EQ(lines(QStringLiteral("invoice"), QStringLiteral("INV-2")),
              (QStringList{"1000 D 60", "1100 D 40", "4000 C 100"}));
}

TEST_F(Rules, VoidedInvoicePostsNothingNorItsReceiptsAndCredits)
{
    const qint64 id = invoice(QStringLiteral("INV-V"), 50, 0, 50, 50);
    payment(id, 50, QStringLiteral("CR-V"));
    creditNote(QStringLiteral("CN-V"), id, 10, true);
    // The flag is set on the invoice alone. The receipt and the credit note keep their rows
    // unchanged and must be left out through their link to it.
    sql::exec(db(), QStringLiteral("UPDATE invoices SET is_voided = 1 WHERE id = ?"), {id});
    EXPECT_TRUE(lines(QStringLiteral("invoice"), QStringLiteral("INV-V")).isEmpty());
    EXPECT_TRUE(lines(QStringLiteral("payment"), QStringLiteral("CR-V")).isEmpty());
    EXPECT_TRUE(lines(QStringLiteral("credit_note"), QStringLiteral("CN-V")).isEmpty());
}

// A credit carries tax in the invoice's proportion: 50 x 10 / 110 is the tax part and the rest is
// net. The two returned units go back at the locked cost of 2, which makes 4; the product's
// current cost of 3 would make 6 and leave a difference against the cost first posted.
TEST_F(Rules, CreditNoteWithAndWithoutTheReduceFlag)
{
    const qint64 item = product(3, 0);
    const qint64 id = invoice(QStringLiteral("INV-C"), 100, 10, 110, 0);
    invoiceItem(id, item, 10, 2, true);
    const qint64 reduce = creditNote(QStringLiteral("CN-1"), id, 50, true);
    insert(QStringLiteral("INSERT INTO credit_note_items(credit_note_id, product_id, product_name, qty, unit_price, "
                          "total) VALUES (?, ?, 'Item', 2, 0, 0)"),
           {reduce, item});
    // This note has no items, so no goods lines are expected, and the same 45 and 5 are owed on
    // 2050 instead of lowering the receivable.
    creditNote(QStringLiteral("CN-2"), id, 50, false);

    // 4.545... rounds to 5, 45.454... to 45; the returned goods go back at the invoice's cost.
    EXPECT_EQ(lines(QStringLiteral("credit_note"), QStringLiteral("CN-1")),
              (QStringList{"4100 D 45", "2100 D 5", "1100 C 50", "1200 D 4", "5000 C 4"}));
    EXPECT_EQ(lines(QStringLiteral("credit_note"), QStringLiteral("CN-2")),
              (QStringList{"4100 D 45", "2100 D 5", "2050 C 50"}));
}

TEST_F(Rules, PurchaseWithDiscountTaxAndPartialPayment)
{
    // Goods enter stock after the discount, 1000 - 100 = 900, the tax stands apart on 1250, and
    // 950 - 400 = 550 remains payable.
    purchase(QStringLiteral("PUR-1"), 1000, 100, 50, 950, 400);
    // The paid 500 exceeds the total of 100. Cash is credited with no more than the total, and
    // since nothing remains payable there is no line on 2000.
    purchase(QStringLiteral("PUR-2"), 100, 0, 0, 100, 500);
    EXPECT_EQ(lines(QStringLiteral("purchase"), QStringLiteral("PUR-1")),
              (QStringList{"1200 D 900", "1250 D 50", "1000 C 400", "2000 C 550"}));
    EXPECT_EQ(lines(QStringLiteral("purchase"), QStringLiteral("PUR-2")), (QStringList{"1200 D 100", "1000 C 100"}));
}

TEST_F(Rules, ForeignPurchasePostsInBaseMoney)
{
    // Each part is converted at 1300: goods 90 give 117,000, tax 5 gives 6,500, the paid 40 gives
    // 52,000 and the open 55 gives 71,500. Both sides come to 123,500.
    purchase(QStringLiteral("PUR-USD"), 100, 10, 5, 95, 40, 1300, QStringLiteral("USD"));
    // A rate of 0 would turn the purchase into nothing; it counts as 1, so 10 stays 10.
    purchase(QStringLiteral("PUR-ZERO"), 10, 0, 0, 10, 0, 0, QStringLiteral("USD"));
    EXPECT_EQ(lines(QStringLiteral("purchase"), QStringLiteral("PUR-USD")),
              (QStringList{"1200 D 117000", "1250 D 6500", "1000 C 52000", "2000 C 71500"}));
    EXPECT_EQ(lines(QStringLiteral("purchase"), QStringLiteral("PUR-ZERO")), (QStringList{"1200 D 10", "2000 C 10"}));
}

// Both returns take 180 + 100 = 280 out of stock, and the difference to the supplier's credit
// decides the last account. A credit of 300 leaves 20 as income on 4900; a credit of 250 leaves 30
// as a loss on 6100.
TEST_F(Rules, SupplierReturnAboveAndBelowCost)
{
    const qint64 supplier = insert(QStringLiteral("INSERT INTO suppliers(name) VALUES ('Sup')"));
    const qint64 bought = purchase(QStringLiteral("PUR-R"), 1000, 0, 0, 1000, 0);
    const qint64 item = product(0, 0);
    struct Case
    {
        const char *no;
        double amount;
        QStringList expected;
    };
    const Case cases[] = {
        {"SR-1", 300, {"2000 D 300", "1200 C 280", "4900 C 20"}},
        {"SR-2", 250, {"2000 D 250", "6100 D 30", "1200 C 280"}},
    };
    for (const Case &c : cases) {
        // The payable credit equals the whole amount, so the full return is debited to the
        // supplier's account 2000.
        const qint64 id = insert(QStringLiteral("INSERT INTO supplier_returns(return_no, purchase_id, purchase_no, "
                                                "supplier_name, date, amount, reason, payable_credit_amount) "
                                                "VALUES (?, ?, 'PUR-R', 'Sup', '2026-06-05', ?, 'r', ?)"),
                                 {QString::fromLatin1(c.no), bought, c.amount, c.amount});
        // One unit at its purchase cost, one without a known cost at its return cost.
        insert(QStringLiteral("INSERT INTO supplier_return_items(supplier_return_id, product_id, product_name, qty, "
                              "unit_cost, total, original_unit_cost) VALUES (?, ?, 'Item', 1, 999, 0, 180)"),
               {id, item});
        // An original cost of 0 means unknown, so the return's unit cost of 100 is used. In the
        // row before, the original 180 goes ahead of the 999, which must not show in the figures.
        insert(QStringLiteral("INSERT INTO supplier_return_items(supplier_return_id, product_id, product_name, qty, "
                              "unit_cost, total, original_unit_cost) VALUES (?, ?, 'Item', 1, 100, 0, 0)"),
               {id, item});
    }
    Q_UNUSED(supplier);
    for (const Case &c : cases)
        EXPECT_EQ(lines(QStringLiteral("supplier_return"), QString::fromLatin1(c.no)), c.expected) << c.no;
}

TEST_F(Rules, PayrollSlipOfAPostedPeriod)
{
    const qint64 employee = insert(QStringLiteral("INSERT INTO hr_employees(employee_no, full_name, hire_date, created_at, "
                                                  "updated_at) VALUES ('E1', 'Sara', '2026-01-01', 'x', 'x')"));
    const qint64 period = insert(QStringLiteral("INSERT INTO payroll_periods(period_no, title, start_date, end_date, "
                                                "created_at, status, posted_at) VALUES ('PP-1', 'June', '2026-06-01', "
                                                "'2026-06-30', 'x', 'approved', '2026-06-30T12:00:00.000')"));
    insert(QStringLiteral("INSERT INTO payroll_slips(slip_no, payroll_period_id, employee_id, employee_no, employee_name, "
                          "created_at, updated_at, gross_pay, deduction_total, advance_deduction, employer_cost_total, "
                          "net_pay, status) VALUES ('PS-1', ?, ?, 'E1', 'Sara', 'x', 'x', 1000, 150, 50, 120, 850, "
                          "'posted')"),
           {period, employee});
    // The slip itself is already marked posted and the period has a posting time, but the period's
    // status is still approved. It is that status which holds the slip back.
    EXPECT_TRUE(lines(QStringLiteral("payroll_slip"), QStringLiteral("PS-1")).isEmpty());
    sql::exec(db(), QStringLiteral("UPDATE payroll_periods SET status = 'posted'"));
    // The full rebuild reads the period's new status from the table, so the result does not rest
    // on the change having been queued.
    service().synchronizeAccountingLedger();
    // Account 2160 takes the deductions without the advance plus the employer's cost, 150 - 50 +
    // 120 = 220. The advance of 50 is credited to 1400 instead, where counting it in 2160 as well
    // would put the journal out of balance. Both sides come to 1120.
    EXPECT_EQ(lines(QStringLiteral("payroll_slip"), QStringLiteral("PS-1")),
              (QStringList{"6200 D 1000", "6210 D 120", "1400 C 50", "2160 C 220", "2150 C 850"}));
}

TEST_F(Rules, AssetDisposalAtALoss)
{
    const qint64 category = insert(QStringLiteral("INSERT INTO fixed_asset_categories(category_code, name, created_at) "
                                                  "VALUES ('C', 'Cars', 'x')"));
    const qint64 asset = insert(QStringLiteral(
        "INSERT INTO fixed_assets(asset_no, category_id, name, acquisition_date, depreciation_start_date, "
        "acquisition_cost, useful_life_months, depreciation_method, created_at, updated_at, accumulated_depreciation, "
        "status, funding_source) VALUES ('FA-1', ?, 'Van', '2026-01-01', '2026-01-01', 10000, 60, 'straight_line', "
        "'x', 'x', 6000, 'disposed', 'wallet')"),
        {category});
    // The asset stands at 10,000 - 6,000 = 4,000 when it is sold for 3,000, which gives the stored
    // loss of 1,000. The disposal clears the full cost from 1300 and the depreciation from 1310,
    // not just the remaining value.
    insert(QStringLiteral("INSERT INTO fixed_asset_disposals(disposal_no, asset_id, disposal_date, created_at, proceeds, "
                          "gain_loss, status) VALUES ('FD-1', ?, '2026-06-01', 'x', 3000, -1000, 'posted')"),
           {asset});
    // The asset is already marked disposed and its acquisition is posted all the same; otherwise
    // the disposal would credit 1300 with a cost never entered there. Funding from a wallet
    // credits cash.
    EXPECT_EQ(lines(QStringLiteral("fixed_asset_acquisition"), QStringLiteral("FA-1")),
              (QStringList{"1300 D 10000", "1000 C 10000"}));
    EXPECT_EQ(lines(QStringLiteral("fixed_asset_disposal"), QStringLiteral("FD-1")),
              (QStringList{"1000 D 3000", "1310 D 6000", "6110 D 1000", "1300 C 10000"}));
}

TEST_F(Rules, OpeningsAndStockAdjustments)
{
    // The opening is converted at its own rate: 500 x 1310 = 655,000.
    wallet(QStringLiteral("USD"), 500, 1310);
    // An inactive wallet's opening stays out of the ledger, unlike the stock of an inactive
    // product, which the reconciliation counts.
    const qint64 inactive = wallet(QStringLiteral("IQD"), 999, 1);
    sql::exec(db(), QStringLiteral("UPDATE wallets SET is_active = 0 WHERE id = ?"), {inactive});
    // A negative opening means the business owes the customer, so the sides are swapped and both
    // amounts stay positive; a line with a negative amount would be refused.
    const qint64 customer = insert(QStringLiteral("INSERT INTO customers(name, opening_balance) VALUES ('Owed', -20)"));
    const qint64 item = product(0, 0);
    // The account opposite stock follows from the reference and the sign. The reference beginning
    // with MIG-OPEN posts against equity 3100, another gain against 4900 and a loss against 6100.
    // The reason text does not count: IAJ-3 says "opening inventory" and still goes to 4900.
    const auto adjust = [&](const char *no, const char *reason, double value) {
        insert(QStringLiteral("INSERT INTO inventory_adjustments(reference_no, product_id, product_name, value_delta, date, "
                              "reason) VALUES (?, ?, 'Item', ?, '2026-06-01', ?)"),
               {QString::fromLatin1(no), item, value, QString::fromLatin1(reason)});
    };
    adjust("MIG-OPEN-1", "x", 1000);
    adjust("IAJ-1", "Count correction", 1000);
    adjust("IAJ-2", "Count correction", -250);
    adjust("IAJ-3", "opening inventory", 10);

    const qint64 usdWallet = sql::scalar(db(), QStringLiteral("SELECT id FROM wallets WHERE opening_balance = 500")).toLongLong();
    EXPECT_EQ(lines(QStringLiteral("wallet_opening"), QStringLiteral("WALLET-%1").arg(usdWallet)),
              (QStringList{"1000 D 655000", "3100 C 655000"}));
    EXPECT_TRUE(lines(QStringLiteral("wallet_opening"), QStringLiteral("WALLET-%1").arg(inactive)).isEmpty());
    EXPECT_EQ(lines(QStringLiteral("customer_opening"), QStringLiteral("CUS-%1").arg(customer)),
              (QStringList{"3100 D 20", "1100 C 20"}));
    EXPECT_EQ(lines(QStringLiteral("inventory_adjustment"), QStringLiteral("MIG-OPEN-1")),
              (QStringList{"1200 D 1000", "3100 C 1000"}));
    EXPECT_EQ(lines(QStringLiteral("inventory_adjustment"), QStringLiteral("IAJ-1")),
              (QStringList{"1200 D 1000", "4900 C 1000"}));
    EXPECT_EQ(lines(QStringLiteral("inventory_adjustment"), QStringLiteral("IAJ-2")),
              (QStringList{"6100 D 250", "1200 C 250"}));
    EXPECT_EQ(lines(QStringLiteral("inventory_adjustment"), QStringLiteral("IAJ-3")),
              (QStringList{"1200 D 10", "4900 C 10"}));
}

TEST_F(Rules, InventoryReconciliationMatchesStockAtCost)
{
    product(100, 100);                                  // 10,000 held
    const qint64 inactive = product(50, 2);             // inactive stock counts too
    sql::exec(db(), QStringLiteral("UPDATE products SET is_active = 0 WHERE id = ?"), {inactive});
    const qint64 sold = invoice(QStringLiteral("INV-R"), 0, 0, 0, 0);
    invoiceItem(sold, inactive, 1, 900, true);          // the run credits 1200 with 900
    // Stock at cost is 100 x 100 + 2 x 50 = 10,100. The sale has already credited 1200 with 900,
    // so the reconciliation has to debit 10,100 + 900 = 11,000 for the account to end at the
    // stock's value.
    EXPECT_EQ(lines(QStringLiteral("inventory_reconciliation"), QStringLiteral("INV-OPENING-RECONCILIATION")),
              (QStringList{"1200 D 11000", "3100 C 11000"}));
    EXPECT_EQ(balance(QStringLiteral("1200")), 10100);
    // The reconciliation depends on what the other journals leave on 1200, and it carries the
    // highest number: with numbers running from 1 without gaps, that equals the count of system
    // journals.
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT entry_no FROM accounting_journal WHERE source_type = "
                                               "'inventory_reconciliation'")).toString(),
              QStringLiteral("AUTO-%1").arg(journalCount(), 7, 10, QLatin1Char('0')));
}

// Whether a movement posts depends on its type and on whether a document already accounts for it.
// The source number is the movement's reference, or WT- and its id where it has none.
TEST_F(Rules, WalletOutflowsReachTheLedgerButAnExpenseIsPostedOnce)
{
    const qint64 box = wallet();
    const qint64 rent = expense(300);
    // The reference names an expense that exists, so that expense's own journal accounts for the
    // money; posting the movement too would take the 300 out of cash twice.
    movement(box, QStringLiteral("expense"), -300, QStringLiteral("EXP-%1").arg(rent));
    // CNT-1 names no expense, so this outflow gets a journal of its own, on 6100.
    movement(box, QStringLiteral("expense"), -40, QStringLiteral("CNT-1"), QStringLiteral("Cash shortage"));
    movement(box, QStringLiteral("income"), 50000, QString(), QStringLiteral("Owner top-up"));
    // A sale movement gives no journal of its own even though no invoice INV-X is stored: its type
    // is enough to leave it out.
    movement(box, QStringLiteral("sale"), 70, QStringLiteral("INV-X"));
    EXPECT_EQ(lines(QStringLiteral("expense"), QStringLiteral("EXP-%1").arg(rent)), (QStringList{"6000 D 300", "1000 C 300"}));
    EXPECT_TRUE(lines(QStringLiteral("wallet_adjustment"), QStringLiteral("EXP-%1").arg(rent)).isEmpty());
    EXPECT_EQ(lines(QStringLiteral("wallet_adjustment"), QStringLiteral("CNT-1")), (QStringList{"6100 D 40", "1000 C 40"}));
    const qint64 topUp = sql::scalar(db(), QStringLiteral("SELECT id FROM wallet_transactions WHERE amount = 50000")).toLongLong();
    EXPECT_EQ(lines(QStringLiteral("wallet_adjustment"), QStringLiteral("WT-%1").arg(topUp)),
              (QStringList{"1000 D 50000", "4900 C 50000"}));
    EXPECT_TRUE(lines(QStringLiteral("wallet_adjustment"), QStringLiteral("INV-X")).isEmpty());
    // The movement of a deleted expense is no longer covered by a document: it posts as an outflow.
    sql::exec(db(), QStringLiteral("DELETE FROM expenses WHERE id = ?"), {rent});
    // The same reference now yields a journal on 6100, where the expense had been on 6000; the
    // cash side stays at 300.
    EXPECT_EQ(lines(QStringLiteral("wallet_adjustment"), QStringLiteral("EXP-%1").arg(rent)),
              (QStringList{"6100 D 300", "1000 C 300"}));
}

// The business's cash changes box and currency in an exchange, never amount: both boxes are on
// the cash account, and no income or expense appears.
TEST_F(Rules, AnExchangeBetweenTwoCashBoxesPostsNoIncomeOrExpense)
{
    const qint64 dinars = wallet(QStringLiteral("IQD"), 500000);
    const qint64 dollars = wallet(QStringLiteral("USD"), 0, 1310);
    // 393,000 dinars at rate 1 divided by 1310 gives 300 dollars.
    EXPECT_DOUBLE_EQ(service().exchangeCashboxBalance(dinars, QString(), dollars, 393000, 1, 1310), 300);
    const AccountingPeriodSummary all = service().getAccountingPeriodSummary(std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(all.otherIncome, 0);
    EXPECT_DOUBLE_EQ(all.otherExpenses, 0);
    // The inflow is the dinar box's opening alone. The exchange adds nothing to either flow, so
    // neither total is inflated by money that only changed boxes.
    EXPECT_DOUBLE_EQ(all.cashInflow, 500000);
    EXPECT_DOUBLE_EQ(all.cashOutflow, 0);
    EXPECT_EQ(balance(QStringLiteral("1000")), 500000);
    // Zero amounts in the summary could also come from two journals that cancel out, so the
    // absence of the journals is checked as well.
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM accounting_journal WHERE source_type = "
                                               "'wallet_adjustment'")).toLongLong(),
              0);
    // A full rebuild agrees with the incremental posting.
    const QStringList posted = systemJournal();
    service().synchronizeAccountingLedger();
    EXPECT_EQ(systemJournal(), posted);
}

// Files whose ledger an earlier build wrote carry the exchange as other income and other expense;
// opening the file queues those journals, and bringing the ledger current takes them away.
TEST_F(Rules, ExchangeJournalsOfAnEarlierBuildAreTakenAwayOnceTheFileIsOpened)
{
    const qint64 dinars = wallet(QStringLiteral("IQD"), 500000);
    const qint64 dollars = wallet(QStringLiteral("USD"), 0, 1310);
    service().exchangeCashboxBalance(dinars, QString(), dollars, 393000, 1, 1310);
    // Brings the ledger current before the old journals are added by hand, so that the exchange
    // itself is no longer waiting to be posted.
    service().ensureAccountingLedgerCurrent();
    // Finds a leg of the exchange by its movement type; the journals made below must carry the
    // real movement's id as their source, as the stale ones do.
    const auto legOf = [&](const char *type) {
        return sql::scalar(db(), QStringLiteral("SELECT id FROM wallet_transactions WHERE type = ?"),
                           {QString::fromLatin1(type)})
            .toLongLong();
    };
    struct OldLeg
    {
        const char *type;
        const char *debit;
        const char *credit;
    };
    // The numbers begin at AUTO-0000091, clear of the few the ledger has given out so far.
    int number = 90;
    // The incoming leg debits cash against other income and the outgoing leg debits other expense
    // against cash. Cash nets to zero, so the damage shows in income and expense alone.
    for (const OldLeg &leg : {OldLeg{"fx_in", "1000", "4900"}, OldLeg{"fx_out", "6100", "1000"}}) {
        const qint64 journal = insert(QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, source_type, "
                                                     "source_id, source_no, generated_by, created_at) VALUES (?, "
                                                     "'2026-06-15T10:00:00.000', 'wallet_adjustment', ?, 'FX', 'system', "
                                                     "'2026-06-15T10:00:00.000')"),
                                      {QStringLiteral("AUTO-%1").arg(++number, 7, 10, QLatin1Char('0')), legOf(leg.type)});
        for (const auto &[code, debit] : {std::pair{leg.debit, true}, std::pair{leg.credit, false}})
            insert(QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, "
                                  "debit_minor, credit_minor, minor_unit) VALUES (?, ?, ?, ?, ?, ?, 0)"),
                   {journal, QString::fromLatin1(code), debit ? 393000.0 : 0.0, debit ? 0.0 : 393000.0,
                    debit ? 393000 : 0, debit ? 0 : 393000});
    }
    // The ledger counts itself current: only the file's opening finds the stale journals.
    sql::exec(db(), QStringLiteral("UPDATE accounting_posting_outbox SET dirty = 0"));
    // Confirms the starting point: the ledger counts as current and still reports 393,000 of
    // income that was never earned. Without this the zeros after the reopen would prove little.
    EXPECT_DOUBLE_EQ(service().getAccountingPeriodSummary(std::nullopt, std::nullopt).otherIncome, 393000);

    folder.reopen();
    const AccountingPeriodSummary all = service().getAccountingPeriodSummary(std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(all.otherIncome, 0);
    EXPECT_DOUBLE_EQ(all.otherExpenses, 0);
    EXPECT_DOUBLE_EQ(all.cashInflow, 500000);
    EXPECT_EQ(journalCount(), 1); // the opening of the dinar box
    // Once none is left, opening the file writes nothing to the queue.
    folder.reopen();
    service();
    // An entry left in the queue would make each opening of a file start the ledger work anew.
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM accounting_posting_queue")).toLongLong(), 0);
    EXPECT_FALSE(service().isAccountingLedgerDirty());
}

// The cash before a period holds the boxes' openings and every earlier movement; with the
// period's flows it gives what the boxes hold.
TEST_F(Rules, CashBeforeAPeriodHoldsTheOpeningsAndEarlierMovements)
{
    const qint64 box = wallet(QStringLiteral("IQD"), 500000);
    invoice(QStringLiteral("INV-MAY"), 100000, 0, 100000, 100000, QStringLiteral("2026-05-20T09:00:00.000"));
    invoice(QStringLiteral("INV-JUN"), 40000, 0, 40000, 40000, QStringLiteral("2026-06-02T09:00:00.000"));
    movement(box, QStringLiteral("expense"), -1500, QStringLiteral("CNT-1"), QStringLiteral("Cash shortage"));
    const QDateTime june(QDate(2026, 6, 1), QTime(0, 0));
    // The cash before June is the opening of 500,000 plus the May invoice of 100,000. Neither
    // invoice has a receipt row, so their paid amounts reach cash through the invoices themselves.
    EXPECT_DOUBLE_EQ(ledger::cashBefore(service(), june), 600000);
    // The period ends at the fixed clock's 15 June, which takes in the June invoice and the
    // shortage of 3 June.
    const AccountingPeriodSummary month = service().getAccountingPeriodSummary(june, core::Clock::now());
    // 600,000 + 40,000 - 1,500 = 638,500.
    EXPECT_DOUBLE_EQ(statement_figures::cashOnHand(month, ledger::cashBefore(service(), june)), 638500);
    // The opening counts from its own date and not from the beginning of time, so a date far
    // before it finds no cash.
    EXPECT_DOUBLE_EQ(ledger::cashBefore(service(), QDateTime(QDate(1999, 1, 1), QTime(0, 0))), 0);
}

TEST_F(Rules, ADocumentThatCannotPostNamesItselfAndKeepsThePreviousJournal)
{
    // Gives the ledger a journal to keep; with an empty one, the comparison after the failure
    // would show nothing.
    invoice(QStringLiteral("INV-OK"), 10, 0, 10, 0);
    service().synchronizeAccountingLedger();
    const QStringList before = systemJournal();
    invoice(QStringLiteral("INV-BAD"), -5, 0, -5, 0);
    EXPECT_EQ(errorOf<ArgumentError>([&] { service().ensureAccountingLedgerCurrent(); }),
              QStringLiteral("Cannot post invoice INV-BAD: its total is negative"));
    EXPECT_EQ(systemJournal(), before);
    // The ledger stays dirty after the failure, so the next call tries again and reports the
    // document again instead of passing the old journals off as current.
    EXPECT_TRUE(service().isAccountingLedgerDirty());
    // A tax above the total by more than the journal can absorb.
    sql::exec(db(), QStringLiteral("DELETE FROM invoices WHERE invoice_no = 'INV-BAD'"));
    // The total is positive, so the check of the document itself lets this invoice through and the
    // refusal comes from the poster. Hence a StateError here and an ArgumentError above.
    invoice(QStringLiteral("INV-TAX"), 10, 50, 10, 0);
    EXPECT_EQ(errorOf<StateError>([&] { service().ensureAccountingLedgerCurrent(); }),
              QStringLiteral("Accounting journal is not balanced for invoice INV-TAX"));
    // This overload works on the values alone, without a connection, so a row can be checked that
    // is not in the table.
    EXPECT_EQ(errorOf<ArgumentError>([] {
                  DatabaseService::_assertPostable(QStringLiteral("purchase"),
                                                   {{QStringLiteral("reference_no"), QStringLiteral("P-9")},
                                                    {QStringLiteral("total"), -1}});
              }),
              QStringLiteral("Cannot post purchase P-9: its total is negative"));
}

// Sources read on reader connections beside the writer, each long rule in ranges of rowids, give
// the very journal a rebuild on the writer alone gives, and the same failure: that of the first
// document the rules in their order meet.
TEST_F(Rules, ARebuildReadingOnReadersWritesTheJournalOfTheWriterAlone)
{
    const qint64 item = product(3, 40);
    wallet(QStringLiteral("IQD"), 250);
    insert(QStringLiteral("INSERT INTO customers(name, opening_balance) VALUES ('Opening', 75)"));
    sql::transaction(db(), [&] {
        // The days run from 1 to 28, which exist in every month. For i = 1 the date is 2 February
        // and the total 10 + 1 + 1 = 12. Dates do not rise with the row ids, so the order of the
        // journal differs from the order in which sources are read.
        for (int i = 1; i <= 700; ++i) {
            const QString date = QStringLiteral("2026-%1-%2T09:00:00.000")
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            const double total = 10 + i + i % 3;
            // Odd invoices are paid in full without a receipt row; even ones are unpaid and get a
            // receipt below. Both ways to cash therefore occur, spread over the whole range of row
            // ids.
            const qint64 id = invoice(QStringLiteral("INV-R%1").arg(i), 10 + i, i % 3, total, i % 2 ? total : 0, date);
            invoiceItem(id, item, 1 + i % 4, 2.5, i % 2 == 0);
            if (i % 2 == 0)
                payment(id, 5 + i % 7, {}, date);
            if (i % 5 == 0)
                expense(1 + i % 9, date);
        }
    });
    // With an empty list the writer reads the sources itself. The rebuild runs inside this
    // transaction, so a failure leaves the old ledger in place, which the comparison further down
    // relies on.
    const auto rebuild = [&](const std::vector<SQLite::Database *> &readers) {
        sql::transaction(db(), [&] { DatabaseService::_rebuildAccountingLedger(db(), readers); });
        return systemJournal();
    };
    const QStringList alone = rebuild({});
    // The comparisons below would also hold for two empty journals, so the size is checked first.
    // The 700 invoices with their goods lines alone give more than 2000 entries.
    ASSERT_GT(alone.size(), 2000);
    // Opened after the rows are committed: a separate connection does not see the writer's
    // uncommitted rows.
    SQLite::Database first(db().getFilename(), SQLite::OPEN_READONLY);
    SQLite::Database second(db().getFilename(), SQLite::OPEN_READONLY);
    // Readers with the schema read already start on the first rules while the writer clears the
    // old journal.
    const auto readers = [&] {
        // The query returns no row, but preparing it makes SQLite load the schema on that
        // connection.
        for (SQLite::Database *reader : {&first, &second})
            reader->exec("SELECT 1 FROM sqlite_master LIMIT 0");
        return std::vector<SQLite::Database *>{&first, &second};
    };
    EXPECT_EQ(rebuild(readers()), alone);
    EXPECT_EQ(rebuild(readers()), alone);

    // The writer commits its change here: the readers hold no lock after their rebuild.
    sql::exec(db(), QStringLiteral("UPDATE invoices SET total = -1 WHERE invoice_no IN ('INV-R650', 'INV-R20')"));
    // Two documents are bad. A reader working on a later range may meet INV-R650 first, yet
    // INV-R20 has to be named, as it is the first in row order.
    const QString error = QStringLiteral("Cannot post invoice INV-R20: its total is negative");
    EXPECT_EQ(errorOf<ArgumentError>([&] { rebuild({}); }), error);
    EXPECT_EQ(errorOf<ArgumentError>([&] { rebuild(readers()); }), error);
    EXPECT_EQ(systemJournal(), alone);
    // Nor after a failure: the writer commits again, and the mended documents post as before.
    sql::exec(db(), QStringLiteral("UPDATE invoices SET total = subtotal + tax WHERE total < 0"));
    // The mended totals equal the first ones: for i = 20 subtotal 30 plus tax 2 gives 32 again, so
    // the journal can be compared with the one from the start.
    EXPECT_EQ(rebuild(readers()), alone);
}

TEST_F(Rules, SystemJournalCarriesTheScopeOfItsSourceDocument)
{
    insert(QStringLiteral("INSERT INTO enterprise_branches(id, company_id, code, name, is_active, created_at) "
                          "VALUES (2, 1, 'B2', 'Second', 1, 'x')"));
    // Makes branch 2 the active one, which the second invoice takes over without naming a branch.
    sql::exec(db(), QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES ('enterprise_active_branch_id', '2')"));
    const qint64 head = invoice(QStringLiteral("INV-HQ"), 10, 0, 10, 0);
    // Puts the first invoice in branch 1 while branch 2 is active. If the rebuild used the active
    // branch instead of the document's, both journals would carry 2.
    sql::exec(db(), QStringLiteral("UPDATE invoices SET branch_id = 1 WHERE id = ?"), {head});
    invoice(QStringLiteral("INV-B2"), 10, 0, 10, 0);
    service().synchronizeAccountingLedger();
    const auto branchOf = [&](const char *no) {
        return sql::scalar(db(), QStringLiteral("SELECT branch_id FROM accounting_journal WHERE source_no = ?"),
                           {QString::fromLatin1(no)})
            .toLongLong();
    };
    EXPECT_EQ(branchOf("INV-HQ"), 1);
    EXPECT_EQ(branchOf("INV-B2"), 2);
}

TEST_F(Rules, TwoRebuildsGiveTheSameJournalAndKeepManualJournals)
{
    const qint64 item = product(5, 10);
    const qint64 id = invoice(QStringLiteral("INV-D1"), 20, 0, 20, 20);
    invoiceItem(id, item, 2, 5, true);
    payment(id, 20, QStringLiteral("CR-D1"));
    purchase(QStringLiteral("PUR-D1"), 30, 0, 0, 30, 30);
    expense(5);
    // A balanced journal of 7 on each side that has no source document. A rebuild could not
    // produce it again, so it must not be removed with the system journals.
    service().postManualJournal(QStringLiteral("Owner"), QStringLiteral("IQD"), core::Clock::now(), QStringLiteral("manual"),
                                {{{QStringLiteral("account_code"), QStringLiteral("1000")}, {QStringLiteral("debit"), 7}},
                                 {{QStringLiteral("account_code"), QStringLiteral("3000")}, {QStringLiteral("credit"), 7}}},
                                1, QStringLiteral("Capital"));
    service().synchronizeAccountingLedger();
    const QStringList first = systemJournal();
    service().synchronizeAccountingLedger();
    EXPECT_EQ(systemJournal(), first);
    // System numbers start again from 1 at each rebuild, which is what makes two rebuilds
    // comparable text for text.
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT MIN(entry_no) FROM accounting_journal WHERE generated_by = "
                                               "'system'")).toString(),
              QStringLiteral("AUTO-0000001"));
    EXPECT_EQ(journalCount(QStringLiteral("manual")), 1);
    EXPECT_FALSE(service().isAccountingLedgerDirty());
}

TEST_F(Rules, ARebuildKeepsItsIndexesAndNumbersJournalIdsOnFromTheLastOne)
{
    const qint64 id = invoice(QStringLiteral("INV-I1"), 20, 0, 20, 20);
    payment(id, 20, QStringLiteral("CR-I1"));
    expense(5);
    service().synchronizeAccountingLedger();
    // Three journals are expected in each rebuild: the invoice, its receipt and the expense. There
    // is no stock and so no reconciliation. Numbers repeat between rebuilds but ids do not, so the
    // second run must take the three ids after this one.
    const qint64 firstLast = sql::scalar(db(), QStringLiteral("SELECT MAX(id) FROM accounting_journal")).toLongLong();
    const QStringList first = systemJournal();
    service().synchronizeAccountingLedger();
    EXPECT_EQ(systemJournal(), first);
    // The ids keep growing across rebuilds, one after the other in posting order.
    EXPECT_EQ(sql::select(db(), QStringLiteral("SELECT id FROM accounting_journal ORDER BY entry_no")),
              (QList<QVariantMap>{{{QStringLiteral("id"), firstLast + 1}},
                                  {{QStringLiteral("id"), firstLast + 2}},
                                  {{QStringLiteral("id"), firstLast + 3}}}));
    // The rebuild may take indexes out while it writes; these must be there again afterwards, or
    // later reads would lose them without an error.
    for (const char *index : {"idx_accounting_journal_date", "idx_accounting_journal_source",
                              "idx_accounting_lines_account"})
        EXPECT_TRUE(sql::indexExists(db(), QString::fromLatin1(index))) << index;
}

TEST_F(Rules, AFileCarryingThePositionIndexLosesItAtTheNextLedgerPassWithItsJournalsUnchanged)
{
    invoice(QStringLiteral("INV-P1"), 20, 0, 20, 20);
    invoice(QStringLiteral("INV-P2"), 30, 0, 30, 0, QStringLiteral("2026-05-01T09:00:00.000"));
    service().synchronizeAccountingLedger();
    const QStringList before = systemJournal();
    // Stands for a file that already holds this index. The next full pass has to drop it, and the
    // equal journals show that numbering does not depend on it.
    sql::exec(db(), QStringLiteral("CREATE INDEX idx_accounting_journal_posting ON "
                                   "accounting_journal(generated_by, entry_date, posting_key)"));
    service().synchronizeAccountingLedger();
    EXPECT_FALSE(sql::indexExists(db(), QStringLiteral("idx_accounting_journal_posting")));
    EXPECT_EQ(systemJournal(), before);
}

TEST_F(Rules, AStockChangeAloneRepostsTheReconciliationNumberedAfterTheLastJournal)
{
    const qint64 item = product(100, 10);
    invoice(QStringLiteral("INV-S1"), 20, 0, 20, 20, QStringLiteral("2026-06-01T09:00:00.000"));
    invoice(QStringLiteral("INV-S2"), 30, 0, 30, 30, QStringLiteral("2026-06-02T09:00:00.000"));
    service().synchronizeAccountingLedger();
    sql::exec(db(), QStringLiteral("UPDATE products SET stock = 12 WHERE id = ?"), {item});
    // Read before anything brings the ledger current, as posting works the queue off. The single
    // entry shows that a stock change does not queue the invoices again.
    EXPECT_EQ(sql::select(db(), QStringLiteral("SELECT source_type FROM accounting_posting_queue")),
              (QList<QVariantMap>{{{QStringLiteral("source_type"), QStringLiteral("inventory")}}}));
    service().ensureAccountingLedgerCurrent();
    // 12 x 100 = 1,200. Neither invoice has items, so nothing else touches account 1200.
    EXPECT_EQ(lines(QStringLiteral("inventory_reconciliation"), QStringLiteral("INV-OPENING-RECONCILIATION")),
              (QStringList{"1200 D 1200", "3100 C 1200"}));
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT entry_no FROM accounting_journal WHERE source_type = "
                                               "'inventory_reconciliation'")).toString(),
              QStringLiteral("AUTO-%1").arg(journalCount(), 7, 10, QLatin1Char('0')));
    // The incremental result has to equal a full rebuild, numbers included; a reconciliation that
    // kept an old place or a second copy would show here.
    const QStringList incremental = systemJournal();
    service().synchronizeAccountingLedger();
    EXPECT_EQ(systemJournal(), incremental);
}

TEST_F(Rules, TheCheckOfOneDocumentRunsItsOwnRuleAndWritesNothing)
{
    const qint64 id = invoice(QStringLiteral("INV-C1"), 20, 0, 20, 0);
    service().synchronizeAccountingLedger();
    const QStringList before = systemJournal();
    // The check returns nothing, so passing means that it does not throw.
    DatabaseService::_assertPostable(db(), QStringLiteral("invoice"), id);
    // An invoice is checked with its receipts: a negative receipt cannot post.
    const qint64 bad = payment(id, -3, QStringLiteral("CR-NEG"));
    // The invoice row itself is in order; the refusal comes from the receipt checked along with
    // it. The next check reaches the same receipt through its own id.
    EXPECT_EQ(errorOf<StateError>([&] { DatabaseService::_assertPostable(db(), QStringLiteral("invoice"), id); }),
              QStringLiteral("INVALID_ACCOUNTING_LINE"));
    EXPECT_EQ(errorOf<StateError>([&] { DatabaseService::_assertPostable(db(), QStringLiteral("payment"), bad); }),
              QStringLiteral("INVALID_ACCOUNTING_LINE"));
    // What the rebuild does not post is not checked: the receipts of a voided invoice.
    sql::exec(db(), QStringLiteral("UPDATE invoices SET is_voided = 1 WHERE id = ?"), {id});
    // The negative receipt is still stored, and the check passes because the void takes it out of
    // posting. The same call threw just before.
    DatabaseService::_assertPostable(db(), QStringLiteral("invoice"), id);
    EXPECT_EQ(errorOf<ArgumentError>([&] { DatabaseService::_assertPostable(db(), QStringLiteral("receipt"), id); }),
              QStringLiteral("Unknown posting source type: receipt"));
    EXPECT_EQ(systemJournal(), before);
}

} // namespace

// The rebuild takes tables, triggers and indexes out for its writes and must bring each back as it
// was: the same statements, the same AUTOINCREMENT counters.
TEST_F(Rules, ARebuildLeavesTheSchemaAndCountersAsItFoundThem)
{
    const qint64 id = invoice(QStringLiteral("INV-S1"), 20, 0, 20, 20);
    payment(id, 20, QStringLiteral("CR-S1"));
    service().synchronizeAccountingLedger();
    // An empty table that refers to the journals, with a counter of its own.
    ASSERT_FALSE(sql::scalar(db(), QStringLiteral("SELECT 1 FROM fiscal_year_closes LIMIT 1")).isValid());
    // SQLite deletes a table's row in sqlite_sequence when the table is dropped. A table that is
    // taken out and created again would lose its 41 unless the rebuild puts the counter back.
    sql::exec(db(), QStringLiteral("INSERT OR REPLACE INTO sqlite_sequence(name, seq) VALUES ('fiscal_year_closes', 41)"));
    // The sql column holds the CREATE statement, so an object that came back with altered text
    // shows up as well as one that is missing.
    const auto schema = [&] {
        QStringList out;
        for (const QVariantMap &row : sql::select(db(), QStringLiteral("SELECT type, name, tbl_name, sql FROM "
                                                                       "sqlite_master ORDER BY type, name")))
            out << QStringList{row.value(QStringLiteral("type")).toString(), row.value(QStringLiteral("name")).toString(),
                               row.value(QStringLiteral("tbl_name")).toString(),
                               row.value(QStringLiteral("sql")).toString()}
                       .join(QLatin1Char('|'));
        return out;
    };
    // Just this counter is compared: the journals take new ids in a rebuild, so their own counter
    // moves on.
    const auto counters = [&] {
        return sql::select(db(), QStringLiteral("SELECT name, seq FROM sqlite_sequence WHERE name = "
                                                "'fiscal_year_closes'"));
    };
    const QStringList before = schema();
    const QList<QVariantMap> countersBefore = counters();
    const QStringList journal = systemJournal();
    service().synchronizeAccountingLedger();
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(counters(), countersBefore);
    EXPECT_EQ(systemJournal(), journal);
    // A stored close refers to a journal: the rebuild then keeps the table and still succeeds.
    service().postManualJournal(QStringLiteral("Owner"), QStringLiteral("IQD"), core::Clock::now(), QStringLiteral("manual"),
                                {{{QStringLiteral("account_code"), QStringLiteral("1000")}, {QStringLiteral("debit"), 7}},
                                 {{QStringLiteral("account_code"), QStringLiteral("3000")}, {QStringLiteral("credit"), 7}}},
                                1, QStringLiteral("Capital"));
    // A manual journal outlives the rebuild, so a close that points at it stays valid. The next
    // test has a close pointing at a system journal, which is replaced.
    const qint64 manual = sql::scalar(db(), QStringLiteral("SELECT id FROM accounting_journal WHERE generated_by <> "
                                                           "'system'")).toLongLong();
    const qint64 run = insert(QStringLiteral("INSERT INTO accounting_integrity_runs(checked_at, status, base_currency, "
                                             "minor_unit) VALUES ('x', 'passed', 'IQD', 0)"));
    const qint64 lock = insert(QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, "
                                              "locked_at) VALUES ('2020', '2020-01-01', '2020-12-31', 'x')"));
    insert(QStringLiteral("INSERT INTO fiscal_year_closes(fiscal_year, start_date, end_date, closing_journal_id, "
                          "period_lock_id, integrity_run_id, closed_by, closed_at) VALUES (2020, '2020-01-01', "
                          "'2020-12-31', ?, ?, ?, 'Owner', 'x')"),
           {manual, lock, run});
    service().synchronizeAccountingLedger();
    EXPECT_EQ(systemJournal(), journal);
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM fiscal_year_closes")).toLongLong(), 1);
}

// The rebuild writes with the connection's foreign key checks off and checks the references
// itself: a stored close left pointing at a journal the rebuild replaces fails the rebuild as the
// checks would, the old ledger stays and the checks are back on afterwards. (The chart's system
// accounts, the only ones the rules post to, are seeded again before every rebuild.)
TEST_F(Rules, ARebuildRefusesWhatTheForeignKeysRefuse)
{
    const qint64 id = invoice(QStringLiteral("INV-F1"), 30, 0, 30, 30);
    service().synchronizeAccountingLedger();
    const QStringList before = systemJournal();
    // Expects an SQLite error with the wording of SQLite's own constraint, not a StateError, so
    // callers cannot tell the rebuild's own test from the database's.
    const auto refused = [&](const char *what) {
        SCOPED_TRACE(what);
        try {
            service().synchronizeAccountingLedger();
            ADD_FAILURE() << "the rebuild succeeded";
        } catch (const SQLite::Exception &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("FOREIGN KEY constraint failed")))
                << error.what();
        }
        EXPECT_EQ(systemJournal(), before);
        // The setting belongs to the connection and is not undone by a rollback, so the failing
        // path has to switch it back on itself; otherwise later writes would go unchecked.
        EXPECT_EQ(sql::scalar(db(), QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    };

    // The journal is found by the invoice's id, which is unambiguous here because the invoice is
    // the one document posted. Its row is replaced at each rebuild, which leaves the close below
    // without its target.
    const qint64 journal = sql::scalar(db(), QStringLiteral("SELECT id FROM accounting_journal WHERE source_id = ?"), {id})
                               .toLongLong();
    const qint64 run = insert(QStringLiteral("INSERT INTO accounting_integrity_runs(checked_at, status, base_currency, "
                                             "minor_unit) VALUES ('x', 'passed', 'IQD', 0)"));
    const qint64 lock = insert(QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, "
                                              "locked_at) VALUES ('2019', '2019-01-01', '2019-12-31', 'x')"));
    const qint64 close = insert(QStringLiteral("INSERT INTO fiscal_year_closes(fiscal_year, start_date, end_date, "
                                               "closing_journal_id, period_lock_id, integrity_run_id, closed_by, "
                                               "closed_at) VALUES (2019, '2019-01-01', '2019-12-31', ?, ?, ?, "
                                               "'Owner', 'x')"),
                                {journal, lock, run});
    refused("a close of a system journal");
    // With the close gone the same rebuild succeeds, which shows that the refused attempt left
    // nothing behind that blocks the next one.
    sql::exec(db(), QStringLiteral("DELETE FROM fiscal_year_closes WHERE id = ?"), {close});
    service().synchronizeAccountingLedger();
    EXPECT_EQ(systemJournal(), before);
}

// A rebuild started while the file's check still runs beside the connection reads its sources
// before its first write, which waits for the verdict: once the check has passed it writes the
// journal a rebuild after the check writes, with the system accounts seeded again; a damaged
// verdict refuses it and leaves the old ledger.
TEST_F(Rules, ARebuildStartedDuringTheFileCheckWritesOnlyOnceTheCheckHasPassed)
{
    const qint64 id = invoice(QStringLiteral("INV-K1"), 20, 0, 20, 20);
    payment(id, 20, QStringLiteral("CR-K1"));
    invoice(QStringLiteral("INV-K2"), 15, 0, 15, 0, QStringLiteral("2026-05-01T09:00:00.000"));
    // Subtotal, total and paid move together, so the invoice keeps adding up and posts in either
    // state.
    const auto retotal = [&](double total) {
        sql::exec(db(), QStringLiteral("UPDATE invoices SET subtotal = ?, total = ?, paid = ? WHERE id = ?"),
                  {total, total, total, id});
    };
    const auto journalAt = [&](double total) {
        retotal(total);
        service().synchronizeAccountingLedger();
        return systemJournal();
    };
    // The order matters: the ledger must end at 20, so that the first case starts with documents
    // at 25 against a ledger at 20 and a successful rebuild can be told from one that did nothing.
    const QStringList at25 = journalAt(25);
    const QStringList at20 = journalAt(20);
    ASSERT_NE(at25, at20);
    // The second case builds on the first. The ledger then stands at 25 while the documents go
    // back to 20, so a refused rebuild has to leave 25. Swapping the cases would break both.
    const struct {
        const char *name;
        QStringList verdict;
        double total; // the documents' state the rebuild reads, other than the ledger's
        bool lands;
        const QStringList &journal;
    } cases[] = {
        {"sound", {QStringLiteral("ok")}, 25, true, at25},
        {"damaged", damagedVerdict(), 20, false, at25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An account no journal uses, which the rebuild seeds again before it writes.
        sql::exec(db(), QStringLiteral("DELETE FROM accounting_vizivoro WHERE code = '6100'"));
        // Done before the reopen, so this write does not meet the check that is held further down.
        retotal(c.total);
        folder.reopen();
        HeldCheck held;
        held.verdict = c.verdict;
        // The check has to be set up before db() below uses the reopened file, or the file would
        // be opened without the held one.
        service().setIntegrityCheckAside(true);
        service().setIntegrityCheck(held.check());
        // The verdict comes while a write of the rebuild waits for it.
        service().setIntegrityWaitView([&](bool waiting) {
            // The verdict is given once the rebuild reports that it waits. Nothing else in this
            // test lets the check go, so the rebuild must reach its first write for the case to go
            // on.
            if (waiting)
                held.letGo();
        });
        db();
        // If the check were already over, the case would merely test an ordinary rebuild.
        ASSERT_TRUE(service().integrityCheckPending());
        bool written = true;
        try {
            service().synchronizeAccountingLedger();
        } catch (const std::exception &) {
            // The type of the refusal is left open; what counts is whether the rebuild went
            // through.
            written = false;
        }
        EXPECT_EQ(written, c.lands);
        EXPECT_EQ(systemJournal(), c.journal);
        // The seeding of the accounts is one of the writes that wait. After a sound verdict 6100
        // is back; after a damaged one it is still missing, so not even this small write got
        // through.
        EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM accounting_vizivoro WHERE code = '6100'")).toInt(),
                  c.lands ? 1 : 0);
        EXPECT_EQ(sql::scalar(db(), QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        // Reopens while held still exists, because the wait callback set on the service refers to
        // it and held ends with this pass of the loop.
        folder.reopen();
    }
}

// The rebuild tests the line guard itself while the trigger is lifted: a journal whose rounding puts
// both sides on one line is refused as the trigger refuses it, and the trigger stays in place.
TEST_F(Rules, ALineWithBothSidesIsRefusedByTheRebuildAsByTheGuard)
{
    invoice(QStringLiteral("INV-G0"), 10, 0, 10, 10);
    service().synchronizeAccountingLedger();
    const QStringList before = systemJournal();
    // Goods and tax of nothing, one minor unit owed: the gap lands on the payable line's debit.
    purchase(QStringLiteral("PUR-G1"), 0, 0, 0, 1, 0);
    // With the gap absorbed the journal balances at 1 to 1, so the balance test lets it pass and
    // the refusal comes from the two sides on one line.
    EXPECT_EQ(errorOf<StateError>([&] { service().synchronizeAccountingLedger(); }),
              QStringLiteral("INVALID_ACCOUNTING_LINE"));
    EXPECT_EQ(systemJournal(), before);
    EXPECT_TRUE(sql::triggerExists(db(), QStringLiteral("accounting_line_guard_insert")));
    // A plain insert outside the rebuild shows that the trigger is working and not just present by
    // name. It takes an existing journal id, so the line's two sides are what it is refused for.
    EXPECT_EQ(errorOf<StateError>([&] {
                  sql::exec(db(), QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, "
                                                 "credit) SELECT MIN(id), '1000', 1, 1 FROM accounting_journal"));
              }),
              QStringLiteral("INVALID_ACCOUNTING_LINE"));
}
