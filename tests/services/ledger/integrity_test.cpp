/*
 * Tests the checks that compare the books with the documents behind them, and the reports read
 * from those books. Most tests put documents in through the fixture, spoil something with direct
 * SQL where needed, and compare the resulting messages or figures exactly. The validator takes an
 * actor and two switches: the first decides whether the ledger is rebuilt before checking, the
 * second whether the run is recorded. Several tests read the newest recorded run back to see what
 * was stored.
 */
#include "ledger_fixture.h"

// Integrity validation, the money mirror, statements, the period summary, totals and the readers.

namespace {

using Integrity = LedgerTest;

// The actor is cut to 120 characters, and a blank one becomes "system". With the last switch off
// the checks still run, but the number of recorded runs stays the same.
TEST_F(Integrity, FreshBooksPassAndTheRunIsRecorded)
{
    EXPECT_TRUE(service().validateAccountingIntegrity(QString(200, QLatin1Char('a'))).isEmpty());
    const QVariantMap run = service().getAccountingIntegrityRuns().first();
    EXPECT_EQ(run.value(QStringLiteral("status")).toString(), QStringLiteral("passed"));
    EXPECT_EQ(run.value(QStringLiteral("actor")).toString(), QString(120, QLatin1Char('a')));
    service().validateAccountingIntegrity(QStringLiteral("   "));
    EXPECT_EQ(service().getAccountingIntegrityRuns().first().value(QStringLiteral("actor")).toString(),
              QStringLiteral("system"));
    const qint64 runs = sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM accounting_integrity_runs")).toLongLong();
    service().validateAccountingIntegrity(QStringLiteral("x"), true, false);
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM accounting_integrity_runs")).toLongLong(), runs);
}

TEST_F(Integrity, OnlyTheNewest2000RunsStay)
{
    // A recursive query fills the table to its limit in one statement, so the next run is the one
    // that has to push out the oldest.
    sql::exec(db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                   "INSERT INTO accounting_integrity_runs(checked_at, status, issues_json, base_currency, "
                                   "minor_unit, actor) SELECT '2020-01-01T00:00:00.000Z', 'passed', '[]', 'IQD', 0, "
                                   "'old' FROM n"));
    const qint64 oldest = sql::scalar(db(), QStringLiteral("SELECT MIN(id) FROM accounting_integrity_runs")).toLongLong();
    service().validateAccountingIntegrity();
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM accounting_integrity_runs")).toLongLong(), 2000);
    // A query without a result row gives an invalid QVariant, which is how the deleted run is
    // recognised.
    EXPECT_FALSE(sql::scalar(db(), QStringLiteral("SELECT 1 FROM accounting_integrity_runs WHERE id = ?"), {oldest}).isValid());
}

TEST_F(Integrity, ReportsProblemsAsSentencesInCheckOrder)
{
    product(10, -0.00005); // within the stock tolerance
    invoice(QStringLiteral("INV-I"), 100, 0, 90, 0); // total off subtotal and no lines
    // Marked as manual so that the rebuild before the checks leaves it in place. Its single debit
    // of 5 has no credit against it, which gives the reported gap of 5.
    const qint64 journal = insert(QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, generated_by, "
                                                 "created_at) VALUES ('JRN-ONE', '2026-01-01', 'manual', 'x')"));
    insert(QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, debit_minor) "
                          "VALUES (?, '1000', 5, 5)"),
           {journal});
    const QStringList issues = service().validateAccountingIntegrity();
    // The order is part of the contract: invoice totals are reported before unbalanced journals.
    // The stock just below zero must add no message.
    EXPECT_EQ(issues, (QStringList{QStringLiteral("1 invalid sales invoice total(s)"),
                                   QStringLiteral("Unbalanced journal JRN-ONE (gap 5)")}));
    EXPECT_EQ(service().getAccountingIntegrityRuns().first().value(QStringLiteral("issue_count")).toInt(), 2);
}

// A purchase in dollars keeps its paid amount in dollars and its supplier payments in base money:
// the paid amount counts at the purchase's rate before the payments are taken off.
TEST_F(Integrity, APaidForeignPurchaseIsMatchedWithItsPaymentsAtItsRate)
{
    const qint64 supplier = insert(QStringLiteral("INSERT INTO suppliers(name) VALUES ('Sup')"));
    // Both purchases are for 40 dollars at 1,310, which is 52,400 in base money; only the payment,
    // given in base money, differs.
    const auto paidBy = [&](const QString &no, double base) {
        const qint64 id = purchase(no, 40, 0, 0, 40, 40, 1310, QStringLiteral("USD"));
        insert(QStringLiteral("INSERT INTO supplier_payments(supplier_id, supplier_name, purchase_id, purchase_no, amount, "
                              "date) VALUES (?, 'Sup', ?, ?, ?, '2026-06-02T09:00:00.000')"),
               {supplier, id, no, base});
    };
    paidBy(QStringLiteral("PUR-PART"), 30000);   // 52,400 paid, 30,000 of it by payments: no wallet movement
    paidBy(QStringLiteral("PUR-WHOLE"), 52400);  // paid whole by its payments
    const QStringList issues = service().validateAccountingIntegrity(QStringLiteral("system"), false, false);
    // The first purchase leaves 22,400 unexplained and the second nothing, so exactly one is
    // counted. If the 40 were compared without its rate, a payment of 30,000 would seem to cover
    // it and neither would be reported. Other messages may appear beside this one, hence
    // contains().
    EXPECT_TRUE(issues.contains(QStringLiteral("1 paid purchase(s) without matching wallet payment")))
        << issues.join(QStringLiteral("; ")).toStdString();
}

TEST_F(Integrity, WithoutRebuildTheChecksSeeTheStaleJournalAndRecordTheDirtyFlag)
{
    product(10, 5);
    service().synchronizeAccountingLedger();
    // The ledger was built with 5 pieces at 10, so it holds 50 while the stock is now worth 60.
    // With rebuilding switched off the difference is reported.
    sql::exec(db(), QStringLiteral("UPDATE products SET stock = 6"));
    EXPECT_EQ(service().validateAccountingIntegrity(QStringLiteral("system"), false, true),
              QStringList{QStringLiteral("Inventory valuation mismatch (stock 60, ledger 50, minor 0)")});
    EXPECT_EQ(service().getAccountingIntegrityRuns().first().value(QStringLiteral("ledger_was_dirty")).toInt(), 1);
    // The default call rebuilds first, which brings the inventory value to 60 and clears the
    // message.
    EXPECT_TRUE(service().validateAccountingIntegrity().isEmpty());
}

TEST_F(Integrity, MoneyMirrorCheckAndRepair)
{
    EXPECT_TRUE(service().validateOperationalMoneyIntegrity().isEmpty());
    EXPECT_EQ(service().repairOperationalMoneyIntegrity(QString()).value(QStringLiteral("repaired")).toInt(), 0);
    const qint64 id = expense(12);
    // Removes the minor-unit copy of one expense while the expense itself stays. The id is passed
    // as text because the mirror keeps its ids that way.
    sql::exec(db(), QStringLiteral("DELETE FROM operational_money_amounts WHERE entity_type = 'expenses' AND entity_id = ?"),
              {QString::number(id)});
    EXPECT_EQ(service().validateOperationalMoneyIntegrity(),
              QStringList{QStringLiteral("expenses.amount has 1 minor-unit mismatch(es)")});
    // The repair returns the issues that remain afterwards, so an empty list means that a new
    // check agrees. A blank actor is logged as "backup_health_center".
    const QVariantMap result = service().repairOperationalMoneyIntegrity(QStringLiteral(" "));
    EXPECT_GT(result.value(QStringLiteral("repaired")).toInt(), 0);
    EXPECT_TRUE(result.value(QStringLiteral("issues_after")).toStringList().isEmpty());
    EXPECT_TRUE(service().validateOperationalMoneyIntegrity().isEmpty());
    const AdminActionLogRecord entry = service().getAllAdminActionLog().first();
    EXPECT_EQ(entry.actor, QStringLiteral("backup_health_center"));
    EXPECT_TRUE(entry.entityNo.startsWith(QLatin1String("OMI-")));
}

TEST_F(Integrity, StatementsCountEveryAccountWithLinesSoTheyBalance)
{
    service().createAccountingAccount(QStringLiteral("asset"), QStringLiteral("1900"), QStringLiteral("Deposit"),
                                      QStringLiteral("debit"));
    service().postManualJournal(QStringLiteral("O"), QStringLiteral("IQD"), core::Clock::now(), QStringLiteral("manual"),
                                {{{QStringLiteral("account_code"), QStringLiteral("1900")}, {QStringLiteral("debit"), 70}},
                                 {{QStringLiteral("account_code"), QStringLiteral("3000")}, {QStringLiteral("credit"), 70}}},
                                1, QStringLiteral("Deposit"));
    // Done after the posting, because a manual journal is refused once one of its accounts is
    // inactive.
    sql::exec(db(), QStringLiteral("UPDATE accounting_vizivoro SET is_active = 0 WHERE code = '1900'"));
    const qint64 id = invoice(QStringLiteral("INV-S"), 100, 10, 110, 110);
    Q_UNUSED(id);
    expense(30);
    const QMap<QString, double> f = service().getFinancialStatements();
    // Assets are the deposit of 70, plus 110 received, less the expense of 30, which makes 150.
    // The other side matches with 70 of capital, 10 of tax and a profit of 70. Leaving out the
    // inactive account would put the two sides apart by 70.
    EXPECT_DOUBLE_EQ(f.value(QStringLiteral("other_assets")), 70);
    EXPECT_DOUBLE_EQ(f.value(QStringLiteral("assets")), 150);
    EXPECT_DOUBLE_EQ(f.value(QStringLiteral("net_profit")), 70);
    EXPECT_DOUBLE_EQ(f.value(QStringLiteral("assets")), f.value(QStringLiteral("liabilities_equity")));
    EXPECT_EQ(f.keys().size(), DatabaseService::financialStatementKeys().size());
    // The trial balance lists active accounts only.
    bool listed = false;
    for (const QVariantMap &row : service().getTrialBalance())
        listed = listed || row.value(QStringLiteral("code")).toString() == QLatin1String("1900");
    EXPECT_FALSE(listed);
}

TEST_F(Integrity, TotalsOfAnEmptyBookAreZeroAndASaleShowsOnItsDay)
{
    const QMap<QString, double> empty = service().getTotals();
    for (auto it = empty.cbegin(); it != empty.cend(); ++it)
        EXPECT_EQ(it.value(), 0) << qPrintable(it.key());
    EXPECT_TRUE(empty.contains(QStringLiteral("salesDay6")));
    // Dated on the day the tests' clock shows, so the sale counts both as today's and as the last
    // entry of the daily series.
    invoice(QStringLiteral("INV-T"), 100, 0, 100, 0, QStringLiteral("2026-06-15T09:00:00.000"));
    const qint64 credit = creditNote(QStringLiteral("CN-T"), sql::scalar(db(), QStringLiteral("SELECT id FROM invoices")).toLongLong(), 150, true);
    Q_UNUSED(credit);
    const QMap<QString, double> totals = service().getTotals();
    // The credit note of 150 exceeds the sale of 100, and revenue stops at 0 instead of turning to
    // -50. The credited amount stays whole, and the daily figures still show the sale before
    // credits.
    EXPECT_EQ(totals.value(QStringLiteral("revenue")), 0);
    EXPECT_EQ(totals.value(QStringLiteral("credited")), 150);
    EXPECT_EQ(totals.value(QStringLiteral("salesDay6")), 100);
    EXPECT_EQ(totals.value(QStringLiteral("todayRevenue")), 100);
}

TEST_F(Integrity, GeneralLedgerRunsBackToItsOpeningAfterEachJournal)
{
    invoice(QStringLiteral("INV-G1"), 100, 0, 100, 40, QStringLiteral("2026-05-01T09:00:00.000"));
    invoice(QStringLiteral("INV-G2"), 50, 0, 50, 0, QStringLiteral("2026-06-01T09:00:00.000"));
    // No account is named, so the lines of all accounts are read together. The May invoice falls
    // before the window and enters only through the opening balance, which is 0 because a balanced
    // journal adds up to nothing.
    const QVariantMap ledger = service().getGeneralLedger(QString(), QDateTime(QDate(2026, 6, 1), QTime(0, 0)), std::nullopt);
    EXPECT_DOUBLE_EQ(ledger.value(QStringLiteral("opening_balance")).toDouble(), 0);
    // The June invoice is unpaid and gives two lines, 50 on each side, so the closing balance
    // returns to 0.
    EXPECT_EQ(ledger.value(QStringLiteral("row_count")).toInt(), 2);
    EXPECT_DOUBLE_EQ(ledger.value(QStringLiteral("period_debit")).toDouble(), 50);
    EXPECT_DOUBLE_EQ(ledger.value(QStringLiteral("closing_balance")).toDouble(), 0);
    EXPECT_EQ(ledger.value(QStringLiteral("currency")).toString(), QStringLiteral("IQD"));
    EXPECT_EQ(service().getJournalEntries().size(), 2);
}

TEST_F(Integrity, ExecutiveSnapshotGathersFiguresAndRecordsARun)
{
    invoice(QStringLiteral("INV-E"), 100, 0, 100, 0, QStringLiteral("2026-06-10T09:00:00.000"));
    const QVariantMap snapshot = service().getExecutiveAccountingSnapshot();
    // Fixes the number of figures, so one added to or dropped from the snapshot has to be
    // reflected here.
    EXPECT_EQ(snapshot.size(), 40);
    EXPECT_EQ(snapshot.value(QStringLiteral("month_sales")).toDouble(), 100);
    // There are no sales in the month before, so growth cannot be worked out as a ratio; it is
    // shown as 100 percent.
    EXPECT_EQ(snapshot.value(QStringLiteral("sales_growth_percent")).toDouble(), 100);
    EXPECT_EQ(snapshot.value(QStringLiteral("last_daily_close_status")).toString(), QStringLiteral("not_closed"));
    // Taking a snapshot is not a pure read: it runs the integrity checks and records the run under
    // an actor of its own.
    EXPECT_EQ(service().getAccountingIntegrityRuns().first().value(QStringLiteral("actor")).toString(),
              QStringLiteral("executive_dashboard"));
}

} // namespace
