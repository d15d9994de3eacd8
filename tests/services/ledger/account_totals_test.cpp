/*
 * Checks that the debit, credit and line count kept for each account agree with sums taken
 * directly from the journal lines. One test sends raw inserts, updates, replacements and deletes
 * at the lines, another removes a trigger and then the totals table, and a third carries the books
 * through a fiscal close, a reopening and a rebuild. The common pattern is to change something and
 * then compare kept() with scanned(). The last test turns to cost: it traces the SQL behind the
 * dashboard figures and reads the query plans, so that a full scan of a history table fails.
 */
#include "ledger_fixture.h"

#include "models/accounting_period_summary.h"
#include "services/database/ledger_totals.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <optional>

// The per-account totals kept beside the journal lines, and the whole-history figures read from them.

namespace {

class AccountTotals : public LedgerTest
{
protected:
    // An account that lost its last line may keep a row with a count of zero. The scan yields no
    // group for such an account, so these rows are filtered out before the two lists are compared.
    QList<QVariantMap> kept()
    {
        return sql::select(db(), QStringLiteral("SELECT account_code, debit_minor, credit_minor, line_count FROM "
                                                "accounting_account_totals WHERE line_count <> 0 ORDER BY 1"));
    }

    // The aliases and the ordering have to match kept(): rows are compared as maps in list order,
    // so another column name or sort would fail the comparison even with equal sums.
    QList<QVariantMap> scanned()
    {
        return sql::select(db(), QStringLiteral("SELECT account_code, SUM(debit_minor) AS debit_minor, "
                                                "SUM(credit_minor) AS credit_minor, COUNT(*) AS line_count FROM "
                                                "accounting_journal_lines GROUP BY account_code ORDER BY 1"));
    }

    qint64 manualJournal(const QString &no)
    {
        return insert(QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, source_type, generated_by, "
                                     "created_at) VALUES (?, '2026-06-05T09:00:00.000', 'manual', 'manual', "
                                     "'2026-06-05T09:00:00.000')"),
                      {no});
    }

    // Writes whole amounts with a minor unit of 0, so the decimal and minor columns hold the same
    // number, for example 500.0 and 500. It goes straight to the table, which lets a test change
    // one side of a journal without the other.
    qint64 line(qint64 journalId, const char *code, qint64 debit, qint64 credit)
    {
        return insert(QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, "
                                     "debit_minor, credit_minor, minor_unit) VALUES (?, ?, ?, ?, ?, ?, 0)"),
                      {journalId, QString::fromLatin1(code), double(debit), double(credit), debit, credit});
    }

    // The whole history read by the path that scans the lines of a dated window.
    AccountingPeriodSummary scannedWholeHistory()
    {
        // The bounds only need to lie outside the dates used here. Passing std::nullopt for both
        // would take the other path, the one this result is compared with.
        return service().getAccountingPeriodSummary(QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
                                                    QDateTime(QDate(2200, 1, 1), QTime(0, 0)));
    }

    void expectSameSummary(const AccountingPeriodSummary &a, const AccountingPeriodSummary &b, const char *when)
    {
        EXPECT_DOUBLE_EQ(a.revenue, b.revenue) << when;
        EXPECT_DOUBLE_EQ(a.salesReturns, b.salesReturns) << when;
        EXPECT_DOUBLE_EQ(a.costOfGoodsSold, b.costOfGoodsSold) << when;
        EXPECT_DOUBLE_EQ(a.netProfit(), b.netProfit()) << when;
        EXPECT_DOUBLE_EQ(a.totalCosts(), b.totalCosts()) << when;
        EXPECT_DOUBLE_EQ(a.cashInflow, b.cashInflow) << when;
        EXPECT_DOUBLE_EQ(a.cashOutflow, b.cashOutflow) << when;
    }
};

// The writes build on each other, so their order matters. Account 1000 starts with debit 500 and
// credit 70 over two lines, and the first update makes the debit 650. Moving the sales line
// empties 4000 and fills 4900; the replacement swaps them back with a credit of 650. Deleting the
// cash line then leaves 1000 with credit 70 on one line.
TEST_F(AccountTotals, FollowEveryKindOfWriteToTheLines)
{
    const qint64 journal = manualJournal(QStringLiteral("MAN-1"));
    const qint64 cash = line(journal, "1000", 500, 0);
    const qint64 sales = line(journal, "4000", 0, 500);
    const qint64 other = manualJournal(QStringLiteral("MAN-2"));
    line(other, "6000", 70, 0);
    line(other, "1000", 0, 70);
    // INSERT OR REPLACE is the delicate case: SQLite fires delete triggers for the displaced row
    // only when recursive triggers are on. Without that step the old credit of 500 would stay in
    // the total of 4900.
    const struct
    {
        const char *what;
        QString statement;
        sql::Params params;
    } writes[] = {
        {"an amount changed", QStringLiteral("UPDATE accounting_journal_lines SET debit = 650, debit_minor = 650 "
                                             "WHERE id = ?"), {cash}},
        {"an account changed", QStringLiteral("UPDATE accounting_journal_lines SET account_code = '4900' WHERE id = ?"),
         {sales}},
        {"a line written over its own id",
         QStringLiteral("INSERT OR REPLACE INTO accounting_journal_lines(id, journal_id, account_code, debit, credit, "
                        "debit_minor, credit_minor, minor_unit) VALUES (?, ?, '4000', 0, 650, 0, 650, 0)"),
         {sales, journal}},
        {"a line deleted", QStringLiteral("DELETE FROM accounting_journal_lines WHERE id = ?"), {cash}},
        {"a journal deleted with its lines", QStringLiteral("DELETE FROM accounting_journal WHERE id = ?"), {other}},
    };
    EXPECT_EQ(kept(), scanned()) << "lines inserted";
    for (const auto &write : writes) {
        sql::exec(db(), write.statement, write.params);
        EXPECT_EQ(kept(), scanned()) << write.what;
    }
    // A refused line leaves the totals as they were.
    EXPECT_THROW(line(journal, "1000", 0, 0), std::exception);
    EXPECT_EQ(kept(), scanned()) << "a refused line";
}

TEST_F(AccountTotals, LostTotalsAreTakenAgainFromTheLines)
{
    invoice(QStringLiteral("INV-1"), 1000, 0, 1000, 400);
    expense(250);
    service().synchronizeAccountingLedger();
    const QList<QVariantMap> before = kept();
    // Keeps the comparisons below from passing on two empty lists.
    ASSERT_FALSE(before.isEmpty());

    // One trigger gone: lines written meanwhile are unknown, so the whole table is taken afresh.
    sql::exec(db(), QStringLiteral("DROP TRIGGER accounting_totals_line_insert"));
    // With the insert trigger gone, this debit of 30 reaches the lines but not the totals, so the
    // two disagree until create() runs.
    line(manualJournal(QStringLiteral("MAN-9")), "1000", 30, 0);
    ledger_totals::create(db());
    EXPECT_EQ(kept(), scanned());

    // Here create() has to bring back the table itself as well as its figures.
    sql::exec(db(), QStringLiteral("DROP TABLE accounting_account_totals"));
    ledger_totals::create(db());
    EXPECT_EQ(kept(), scanned());
}

TEST_F(AccountTotals, WholeHistoryFiguresEqualTheScanOfTheLinesAcrossAFiscalClose)
{
    const qint64 id = invoice(QStringLiteral("INV-25"), 1000, 0, 1000, 0, QStringLiteral("2025-05-01T10:00:00.000"));
    insert(QStringLiteral("INSERT INTO invoice_items(invoice_id, product_name, qty, unit_price, total) "
                          "VALUES (?, 'Service', 1, 1000, 1000)"),
           {id});
    expense(600, QStringLiteral("2025-06-01T10:00:00.000"));
    expense(150);
    // Run after each stage, this holds three readings against the lines: the open-ended summary,
    // the kept totals and the trial balance.
    const auto check = [&](const char *when) {
        const AccountingPeriodSummary whole = service().getAccountingPeriodSummary(std::nullopt, std::nullopt);
        expectSameSummary(whole, scannedWholeHistory(), when);
        EXPECT_EQ(kept(), scanned()) << when;
        const QList<QVariantMap> trial = service().getTrialBalance();
        for (const QVariantMap &row : trial) {
            const QString code = row.value(QStringLiteral("code")).toString();
            // COALESCE turns the null sum of an account without lines into 0, so listed accounts
            // with no activity can be compared too. Minor sums can stand beside full amounts
            // because the lines here have no decimals.
            const QVariantMap lines = sql::selectOne(db(), QStringLiteral(
                "SELECT COALESCE(SUM(debit_minor), 0) AS d, COALESCE(SUM(credit_minor), 0) AS c FROM "
                "accounting_journal_lines WHERE account_code = ?"), {code});
            EXPECT_DOUBLE_EQ(row.value(QStringLiteral("debit")).toDouble(), lines.value(QStringLiteral("d")).toDouble())
                << when << " " << qPrintable(code);
            EXPECT_DOUBLE_EQ(row.value(QStringLiteral("credit")).toDouble(), lines.value(QStringLiteral("c")).toDouble())
                << when << " " << qPrintable(code);
        }
    };
    check("before the close");
    // 1,000 of revenue less the expenses of 600 and 150 leaves 250.
    EXPECT_DOUBLE_EQ(service().getAccountingPeriodSummary(std::nullopt, std::nullopt).netProfit(), 250);
    const qint64 close = service().closeFiscalYear(QStringLiteral("Owner"), QStringLiteral("CLOSE 2025"), 2025);
    check("after the close");
    // The close moves the year's result to retained earnings, yet the whole history still shows it.
    EXPECT_DOUBLE_EQ(service().getAccountingPeriodSummary(std::nullopt, std::nullopt).netProfit(), 250);
    // Reopening adds a reversal beside the closing entry instead of removing it, so the lines now
    // hold both and the figures must still come out the same.
    service().reopenFiscalYear(QStringLiteral("Owner"), close, QStringLiteral("late invoice"), core::Clock::now());
    check("after the reopening");
    service().synchronizeAccountingLedger();
    check("after a full rebuild");
}

// The statements a reader runs, in the order it runs them (trigger steps left out).
QStringList statementsOf(SQLite::Database &db, const std::function<void()> &read)
{
    QStringList seen;
    // SQLite takes a plain function pointer here, so the lambda captures nothing and gets the list
    // through the context argument. That argument points at a local, so the trace has to be
    // switched off on both ways out; otherwise the next statement on this connection would write
    // to a list that no longer exists.
    sqlite3_trace_v2(
        db.getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            const char *text = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
            if (text && !QByteArray(text).startsWith("--"))
                static_cast<QStringList *>(context)->append(QString::fromUtf8(text));
            return 0;
        },
        &seen);
    try {
        read();
    } catch (...) {
        sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr);
    // A statement that ran several times needs its plan read only once; its first occurrence keeps
    // its place.
    seen.removeDuplicates();
    return seen;
}

TEST_F(AccountTotals, DashboardFiguresReadTheHistoryOnlyThroughIndexes)
{
    const qint64 id = invoice(QStringLiteral("INV-1"), 1000, 0, 1000, 400);
    creditNote(QStringLiteral("CN-1"), id, 100, true);
    movement(wallet(), QStringLiteral("income"), 50);
    expense(250);
    // Bringing the ledger up to date here keeps that work out of the trace taken below.
    service().synchronizeAccountingLedger();
    // Tables that grow with the history may be searched or read index-only, never scanned.
    static const QRegularExpression scan(QStringLiteral(
        "^SCAN (invoices|i|accounting_journal|j|accounting_journal_lines|l|wallet_transactions|t)( |$)"));
    const QStringList statements = statementsOf(db(), [&] { service().getTotals(); });
    ASSERT_FALSE(statements.isEmpty());
    for (const QString &statement : statements) {
        if (!statement.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            continue;
        // The traced text still has its placeholders. Explaining a query does not run it, so they
        // can stay unbound.
        for (const QVariantMap &step : sql::select(db(), QStringLiteral("EXPLAIN QUERY PLAN ") + statement)) {
            const QString detail = step.value(QStringLiteral("detail")).toString();
            // A plain "SCAN invoices" fails, and so does a scan through an ordinary index, which
            // still visits the table for its rows. The pattern ends each name at a space or at the
            // end of the text, so the alias i does not catch "SCAN invoice_items".
            EXPECT_FALSE(scan.match(detail).hasMatch() && !detail.contains(QLatin1String("COVERING INDEX")))
                << qPrintable(detail) << "\n  in " << qPrintable(statement.simplified());
        }
    }
}

} // namespace
