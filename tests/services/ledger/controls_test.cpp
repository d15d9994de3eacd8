/*
 * Exercises the accounting actions a person starts by hand: posting and reversing journals, adding
 * accounts, locking periods, and closing or reopening a fiscal year. Each test drives the service
 * and then reads back the journals, locks or log entries it left. Refusals are compared by error
 * type and exact message: ArgumentError for input that is malformed in itself, StateError for
 * input that conflicts with the books. The order inside a test matters, since a lock, reversal or
 * close made in one step is what causes the refusal in a later one.
 */
#include "ledger_fixture.h"

// Manual journals and their reversal, period locks, the fiscal-year close and reopen.

namespace {

using Controls = LedgerTest;

// Builds one journal line in the form postManualJournal() takes. Amounts are in the journal's own
// currency, before the rate is applied.
QVariantMap line(const char *code, double debit, double credit)
{
    return {{QStringLiteral("account_code"), QString::fromLatin1(code)},
            {QStringLiteral("debit"), debit},
            {QStringLiteral("credit"), credit}};
}

// Stands in for a manager check that succeeds; reverseManualJournal() takes it as its last
// argument.
const auto yes = [] { return true; };

// Noon keeps the moment well inside its day, away from the midnight edges where periods meet.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

TEST_F(Controls, ManualJournalsConvertAtTheirRateAndShareOneCounterWithReversals)
{
    // The spaces and the lower-case currency are deliberate: the stored row must hold the trimmed
    // actor and memo and the code USD. A manual journal also takes its own entry number as its
    // source number, which is how lines() finds it below.
    const qint64 usd = service().postManualJournal(QStringLiteral(" Owner "), QStringLiteral("usd"), at(2026, 6, 1),
                                                   QStringLiteral("manual"),
                                                   {line(" 1000 ", 100, 0), line("3000", 0, 100)}, 2.5,
                                                   QStringLiteral(" Capital "));
    EXPECT_EQ(sql::selectOne(db(), QStringLiteral("SELECT entry_no, currency, exchange_rate, memo, created_by, source_no "
                                                  "FROM accounting_journal WHERE id = ?"),
                             {usd}),
              (QVariantMap{{QStringLiteral("entry_no"), QStringLiteral("JRN-2026-000001")},
                           {QStringLiteral("currency"), QStringLiteral("USD")},
                           {QStringLiteral("exchange_rate"), 2.5},
                           {QStringLiteral("memo"), QStringLiteral("Capital")},
                           {QStringLiteral("created_by"), QStringLiteral("Owner")},
                           {QStringLiteral("source_no"), QStringLiteral("JRN-2026-000001")}}));
    // Lines are kept in base money: 100 at a rate of 2.5 becomes 250 on both sides.
    EXPECT_EQ(lines(QStringLiteral("manual_journal"), QStringLiteral("JRN-2026-000001")),
              (QStringList{"1000 D 250", "3000 C 250"}));

    const qint64 reversal = service().reverseManualJournal(QStringLiteral("Owner"), at(2026, 6, 2), usd,
                                                           QStringLiteral("typo"), yes);
    // The reversal is filed under the number of the journal it undoes, with the two sides swapped.
    // Its own entry number is a different one, read next.
    EXPECT_EQ(lines(QStringLiteral("journal_reversal"), QStringLiteral("JRN-2026-000001")),
              (QStringList{"1000 C 250", "3000 D 250"}));
    // The prefix depends on the kind of entry but the counter is shared, so JRN 000001 is followed
    // by REV 000002 and then AJR 000003.
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT entry_no FROM accounting_journal WHERE id = ?"), {reversal})
                  .toString(),
              QStringLiteral("REV-2026-000002"));
    // IQD is the base currency, so the rate of 7 passed here is ignored and 1 is stored. The two
    // credits of 50 also show that one debit may be matched by several lines.
    const qint64 adjusting = service().postManualJournal(QStringLiteral("Owner"), QStringLiteral("IQD"), at(2026, 6, 3),
                                                         QStringLiteral("adjusting"),
                                                         {line("1000", 100, 0), line("4900", 0, 50), line("3000", 0, 50)},
                                                         7, QStringLiteral("Fix"));
    EXPECT_EQ(sql::selectOne(db(), QStringLiteral("SELECT entry_no, exchange_rate FROM accounting_journal WHERE id = ?"),
                             {adjusting}),
              (QVariantMap{{QStringLiteral("entry_no"), QStringLiteral("AJR-2026-000003")},
                           {QStringLiteral("exchange_rate"), 1.0}}));
    // Manual journals survive the rebuild.
    service().synchronizeAccountingLedger();
    EXPECT_EQ(journalCount(QStringLiteral("manual")) + journalCount(QStringLiteral("reversal"))
                  + journalCount(QStringLiteral("adjusting")),
              3);
}

TEST_F(Controls, ManualJournalRefusals)
{
    const QDateTime day = at(2026, 6, 1);
    const auto postWith = [&](const QString &kind, const QList<QVariantMap> &lines, double rate, const QString &memo,
                              const QString &currency = QStringLiteral("IQD")) {
        // Copies what it captures because the returned lambda runs after postWith() has ended,
        // when a reference to its rate parameter would no longer be valid.
        return [=, this] { service().postManualJournal(QStringLiteral("Owner"), currency, day, kind, lines, rate, memo); };
    };
    const QList<QVariantMap> good{line("1000", 10, 0), line("3000", 0, 10)};
    EXPECT_EQ(errorOf<ArgumentError>(postWith(QStringLiteral("system"), good, 1, QStringLiteral("m"))),
              QStringLiteral("Journal kind must be manual or adjusting"));
    // A rate of 0 gets the same message as a blank memo, although the text does not mention the
    // rate.
    EXPECT_EQ(errorOf<ArgumentError>(postWith(QStringLiteral("manual"), good, 0, QStringLiteral("m"))),
              QStringLiteral("A balanced journal needs a memo and two lines"));
    EXPECT_EQ(errorOf<ArgumentError>(postWith(QStringLiteral("manual"), good, 1, QStringLiteral("  "))),
              QStringLiteral("A balanced journal needs a memo and two lines"));
    // One line may carry a debit or a credit, not both.
    EXPECT_EQ(errorOf<ArgumentError>(postWith(QStringLiteral("manual"), {line("1000", 10, 10), line("3000", 0, 10)}, 1,
                                              QStringLiteral("m"))),
              QStringLiteral("Invalid manual journal line"));
    EXPECT_EQ(errorOf<StateError>(postWith(QStringLiteral("manual"), {line("1000", 10, 0), line("3000", 0, 9)}, 1,
                                           QStringLiteral("m"))),
              QStringLiteral("Manual journal is not balanced in minor units"));
    // Has to come after the cases that need 3000 to be active, because the lines in `good` use it.
    sql::exec(db(), QStringLiteral("UPDATE accounting_vizivoro SET is_active = 0 WHERE code = '3000'"));
    EXPECT_EQ(errorOf<StateError>(postWith(QStringLiteral("manual"), good, 1, QStringLiteral("m"))),
              QStringLiteral("Manual journal contains an inactive account"));
    // An account code that does not exist is refused with the same message as an inactive one.
    EXPECT_EQ(errorOf<StateError>(postWith(QStringLiteral("manual"), {line("1000", 10, 0), line("9999", 0, 10)}, 1,
                                           QStringLiteral("m"))),
              QStringLiteral("Manual journal contains an inactive account"));
    // Proves that the refusals left nothing behind, including those found only after the lines had
    // been examined.
    EXPECT_EQ(journalCount(QStringLiteral("manual")), 0);
}

// The refusals come first because the one successful reversal uses the journal up. All of them
// work on the same entry, so each must leave it reversible for the next.
TEST_F(Controls, ReversalNeedsAReasonThePinAndAnUnreversedManualJournal)
{
    const qint64 id = service().postManualJournal(QStringLiteral("Owner"), QStringLiteral("IQD"), at(2026, 6, 1),
                                                  QStringLiteral("manual"), {line("1000", 10, 0), line("3000", 0, 10)},
                                                  1, QStringLiteral("m"));
    const QDateTime day = at(2026, 6, 2);
    EXPECT_EQ(errorOf<ArgumentError>([&] { service().reverseManualJournal(QStringLiteral("O"), day, id, QStringLiteral(" "), yes); }),
              QStringLiteral("A reversal reason is required"));
    // A refusing check stops the reversal whether or not a manager PIN is set; while one is set,
    // a call without a check is refused too.
    EXPECT_EQ(errorOf<StateError>([&] {
                  service().reverseManualJournal(QStringLiteral("O"), day, id, QStringLiteral("why"), [] { return false; });
              }),
              QStringLiteral("Manager PIN verification is required."));
    // From here on a PIN is set, so leaving out the check is no longer accepted. The value only
    // has to be present: the outcome is decided by the callback.
    service().saveSetting(QStringLiteral("manager_finance_pin_hash"), QStringLiteral("0000abcd"));
    EXPECT_EQ(errorOf<StateError>([&] { service().reverseManualJournal(QStringLiteral("O"), day, id, QStringLiteral("why"), {}); }),
              QStringLiteral("Manager PIN verification is required."));
    // The refused attempts must not have marked the journal as reversed.
    EXPECT_EQ(sql::selectOne(db(), QStringLiteral("SELECT is_reversed FROM accounting_journal WHERE id = ?"), {id})
                  .value(QStringLiteral("is_reversed")).toInt(),
              0);
    const qint64 reversal = service().reverseManualJournal(QStringLiteral("O"), day, id, QStringLiteral("why"), yes);
    // Both ends of the pair are tried: the original because it is already reversed, and the
    // reversal because it is not a manual journal and cannot be undone in turn.
    for (const qint64 target : {id, reversal})
        EXPECT_EQ(errorOf<StateError>([&] {
                      service().reverseManualJournal(QStringLiteral("O"), day, target, QStringLiteral("why"), yes);
                  }),
                  QStringLiteral("Manual journal is missing or already reversed"));
}

TEST_F(Controls, ChartAccountsAreValidated)
{
    // The code is trimmed and put in upper case, the name only trimmed.
    service().createAccountingAccount(QStringLiteral("asset"), QStringLiteral(" bank-2 "), QStringLiteral(" Bank "),
                                      QStringLiteral("debit"));
    // Joins two columns into one value: the name Bank followed by 0, the mark of an account that
    // is not built in.
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT name || is_system FROM accounting_vizivoro WHERE code = 'BANK-2'"))
                  .toString(),
              QStringLiteral("Bank0"));
    // Each entry breaks one rule: a code of a single character, a type that cannot be chosen, and
    // a name that is blank once trimmed.
    for (const auto &bad : {std::tuple{"asset", "A", "Name"}, std::tuple{"contra_asset", "AB", "Name"},
                            std::tuple{"asset", "AB", " "}}) {
        EXPECT_EQ(errorOf<ArgumentError>([&] {
                      service().createAccountingAccount(QString::fromLatin1(std::get<0>(bad)),
                                                        QString::fromLatin1(std::get<1>(bad)),
                                                        QString::fromLatin1(std::get<2>(bad)), QStringLiteral("debit"));
                  }),
                  QStringLiteral("Invalid chart-of-accounts definition"));
    }
}

TEST_F(Controls, PeriodLocksGuardJournalsAndDocuments)
{
    // closeAccountingPeriod() takes the end before the start. Read that way, this period would
    // start on 2 March and end on 1 March.
    EXPECT_EQ(errorOf<ArgumentError>([&] { service().closeAccountingPeriod(QStringLiteral("O"), at(2026, 3, 1), at(2026, 3, 2)); }),
              QStringLiteral("Accounting period start must be before its end"));
    // The times of day, 23:00 and 08:00, do not show in the period name, which is built from the
    // dates alone.
    const qint64 lock = service().closeAccountingPeriod(QStringLiteral("Owner"), QDateTime(QDate(2026, 3, 31), QTime(23, 0)),
                                                        QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    const QString name = QStringLiteral("2026-03-01 — 2026-03-31");
    EXPECT_EQ(service().getAccountingPeriodLocks().first().value(QStringLiteral("period_name")).toString(), name);
    // Runs from 31 March to 2 April, so a single shared day is enough to count as an overlap.
    EXPECT_EQ(errorOf<StateError>([&] { service().closeAccountingPeriod(QStringLiteral("O"), at(2026, 4, 2), at(2026, 3, 31)); }),
              QStringLiteral("This accounting period overlaps an existing lock"));

    const auto journalOn = [&](const QDateTime &day) {
        service().postManualJournal(QStringLiteral("O"), QStringLiteral("IQD"), day, QStringLiteral("manual"),
                                    {line("1000", 1, 0), line("3000", 0, 1)}, 1, QStringLiteral("m"));
    };
    // The last day belongs to the lock, and the next day is free again. A refused journal names
    // the lock after the colon, while the refused invoice below gives only the bare code.
    EXPECT_EQ(errorOf<StateError>([&] { journalOn(at(2026, 3, 31)); }), QStringLiteral("ACCOUNTING_PERIOD_LOCKED:") + name);
    journalOn(at(2026, 4, 1));
    EXPECT_EQ(errorOf<StateError>([&] { invoice(QStringLiteral("INV-L"), 0, 0, 0, 0, QStringLiteral("2026-03-10T10:00:00")); }),
              QStringLiteral("ACCOUNTING_PERIOD_LOCKED"));

    // The reason is measured by length: four characters are too few and five are enough.
    EXPECT_EQ(errorOf<ArgumentError>([&] { service().reopenAccountingPeriod(QStringLiteral("O"), lock, QStringLiteral("four")); }),
              QStringLiteral("Reopening requires an actor and a clear reason"));
    service().reopenAccountingPeriod(QStringLiteral("O"), lock, QStringLiteral("fixes"));
    // A lock can be reopened once; after that it no longer counts as one that can be found.
    EXPECT_EQ(errorOf<StateError>([&] { service().reopenAccountingPeriod(QStringLiteral("O"), lock, QStringLiteral("fixes")); }),
              QStringLiteral("Accounting period lock not found"));
    // The close takes no actor check of its own: a blank one is kept as it is.
    service().closeAccountingPeriod(QStringLiteral(" "), at(2026, 3, 31), at(2026, 3, 1));
    // Closing the same month again works because the reopened lock no longer blocks it. The old
    // lock stays in the list, which shows the newest first.
    EXPECT_EQ(service().getAccountingPeriodLocks().size(), 2);
    EXPECT_EQ(service().getAccountingPeriodLocks().first().value(QStringLiteral("locked_by")).toString(), QString());
    // Two closes and one reopening make three entries; the refused attempts are not logged.
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM admin_action_log WHERE entity_type = "
                                               "'accounting_period'")).toInt(),
              3);
    EXPECT_TRUE(service().verifyAdminAuditChain().isEmpty());
}

class FiscalYear : public LedgerTest
{
protected:
    // Revenue 1,000 on credit and an expense of 600 in 2025.
    void bookTheYear()
    {
        // The fourth amount is 0, so nothing has been paid and the sale stays owed. The item row
        // that follows adds up to the invoice, 1 at 1,000.
        const qint64 id = invoice(QStringLiteral("INV-25"), 1000, 0, 1000, 0, QStringLiteral("2025-05-01T10:00:00.000"));
        insert(QStringLiteral("INSERT INTO invoice_items(invoice_id, product_name, qty, unit_price, total) "
                              "VALUES (?, 'Service', 1, 1000, 1000)"),
               {id});
        expense(600, QStringLiteral("2025-06-01T10:00:00.000"));
    }
};

TEST_F(FiscalYear, CloseMovesTheResultToRetainedEarningsAndLocksTheYear)
{
    bookTheYear();
    // The confirmation needs its space, but not its case or outer blanks: "  close 2025 " is
    // accepted below. The lower-case text for 2024 passes this step as well, which is why that
    // call fails on the lack of activity instead.
    EXPECT_EQ(errorOf<ArgumentError>([&] { service().closeFiscalYear(QStringLiteral("O"), QStringLiteral("CLOSE2025"), 2025); }),
              QStringLiteral("Fiscal close requires actor and CLOSE 2025 confirmation"));
    EXPECT_EQ(errorOf<StateError>([&] { service().closeFiscalYear(QStringLiteral("O"), QStringLiteral("close 2024"), 2024); }),
              QStringLiteral("Fiscal year has no profit-and-loss activity to close"));
    const qint64 close = service().closeFiscalYear(QStringLiteral("Owner"), QStringLiteral("  close 2025 "), 2025);
    // The entry empties each result account by posting to its opposite side: 1,000 of revenue is
    // debited, 600 of expense credited, and the difference of 400 goes to 3200.
    EXPECT_EQ(lines(QStringLiteral("fiscal_year_close"), QStringLiteral("2025")),
              (QStringList{"4000 D 1000", "6000 C 600", "3200 C 400"}));
    const QVariantMap row = service().getFiscalYearCloses().first();
    EXPECT_EQ(row.value(QStringLiteral("net_profit_minor")).toLongLong(), 400);
    // The number carries 2026, not the closed year 2025.
    EXPECT_EQ(row.value(QStringLiteral("closing_entry_no")).toString(), QStringLiteral("FYC-2026-000001"));

    // A closed year still reports its profit; the balance sheet still balances.
    const AccountingPeriodSummary year = service().getAccountingPeriodSummary(at(2025, 1, 1), at(2025, 12, 31));
    // The summary has to leave the closing entry out; counted in, it would bring the year's profit
    // to 0.
    EXPECT_DOUBLE_EQ(year.netProfit(), 400);
    // In the statements the 400 appears once: it has left the current profit, now 0, and sits in
    // equity.
    const QMap<QString, double> statements = service().getFinancialStatements();
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("net_profit")), 0);
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("equity")), 400);
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("assets")), statements.value(QStringLiteral("liabilities_equity")));

    EXPECT_EQ(errorOf<StateError>([&] { service().closeFiscalYear(QStringLiteral("O"), QStringLiteral("CLOSE 2025"), 2025); }),
              QStringLiteral("This fiscal year already has a close record"));
    // Closing the year also locks its period, so documents dated in 2025 are refused from now on.
    EXPECT_EQ(errorOf<StateError>([&] { invoice(QStringLiteral("INV-X"), 0, 0, 0, 0, QStringLiteral("2025-07-01T00:00:00")); }),
              QStringLiteral("ACCOUNTING_PERIOD_LOCKED"));

    // Nine characters are too few here, where five were enough for an ordinary period lock.
    EXPECT_EQ(errorOf<ArgumentError>([&] { service().reopenFiscalYear(QStringLiteral("O"), close, QStringLiteral("nine char"), core::Clock::now()); }),
              QStringLiteral("Fiscal reopen requires actor and a detailed reason"));
    // The reversal entry needs a date in an open period. A date in December 2025 falls under the
    // very lock that the reopening is meant to lift.
    EXPECT_EQ(errorOf<StateError>([&] {
                  service().reopenFiscalYear(QStringLiteral("O"), close, QStringLiteral("late invoice"), at(2025, 12, 1));
              }),
              QStringLiteral("ACCOUNTING_PERIOD_LOCKED:Fiscal Year 2025"));
    service().reopenFiscalYear(QStringLiteral("O"), close, QStringLiteral("late invoice"), core::Clock::now());
    // The exact mirror of the closing entry, filed under a source type of its own so that both
    // stay readable.
    EXPECT_EQ(lines(QStringLiteral("fiscal_year_close_reversal"), QStringLiteral("2025")),
              (QStringList{"4000 C 1000", "6000 D 600", "3200 D 400"}));
    EXPECT_EQ(errorOf<StateError>([&] {
                  service().reopenFiscalYear(QStringLiteral("O"), close, QStringLiteral("late invoice"), core::Clock::now());
              }),
              QStringLiteral("Fiscal close is missing or already reopened"));
    // The year closes again with the same balances.
    service().closeFiscalYear(QStringLiteral("Owner"), QStringLiteral("CLOSE 2025"), 2025);
    // The close took 000001 and the reopening 000002, so the second close gets 000003. The newest
    // close is listed first.
    EXPECT_EQ(service().getFiscalYearCloses().first().value(QStringLiteral("closing_entry_no")).toString(),
              QStringLiteral("FYC-2026-000003"));
    EXPECT_TRUE(service().verifyAdminAuditChain().isEmpty());
}

TEST_F(FiscalYear, ALockAcrossTheYearBoundaryStopsTheClose)
{
    bookTheYear();
    // Again the end comes first: the lock runs from 1 December 2025 to 31 January 2026, partly
    // inside the year and partly outside it.
    service().closeAccountingPeriod(QStringLiteral("O"), at(2026, 1, 31), at(2025, 12, 1));
    EXPECT_EQ(errorOf<StateError>([&] { service().closeFiscalYear(QStringLiteral("O"), QStringLiteral("CLOSE 2025"), 2025); }),
              QStringLiteral("Fiscal year crosses an existing period lock boundary"));
}

TEST_F(FiscalYear, ReopenFailsWhenTheYearLockWasReopenedElsewhere)
{
    bookTheYear();
    const qint64 close = service().closeFiscalYear(QStringLiteral("Owner"), QStringLiteral("CLOSE 2025"), 2025);
    // The close record holds the id of the lock it made. Through that id the lock can be reopened
    // like any other, which leaves the close without its lock.
    const qint64 lock = service().getFiscalYearCloses().first().value(QStringLiteral("period_lock_id")).toLongLong();
    service().reopenAccountingPeriod(QStringLiteral("O"), lock, QStringLiteral("by hand"));
    EXPECT_EQ(errorOf<StateError>([&] {
                  service().reopenFiscalYear(QStringLiteral("O"), close, QStringLiteral("late invoice"), core::Clock::now());
              }),
              QStringLiteral("Fiscal-year lock is missing"));
    // The failure must come without a reversal entry left in the books.
    EXPECT_EQ(journalCount(QStringLiteral("fiscal_reopen")), 0);
}

} // namespace
