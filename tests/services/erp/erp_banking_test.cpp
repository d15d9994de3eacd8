/*
 * Tests bank reconciliation from the text of a statement to the closed period. A reconciliation is
 * opened for a wallet and a date range, importBankCsv adds statement lines to it, the lines are
 * matched to wallet transactions by hand or by score, and finalizeReconciliation closes it once
 * both sides agree. The parsing and scoring helpers are static and tested without a database; the
 * other tests go through the service and read the stored lines back. Rows in error messages count
 * from the header as row 1, while stored lines have their own numbers.
 */
#include "erp_fixture.h"

namespace {

// Gives the tests a wallet, book movements and an open reconciliation for May 2025. The helpers
// take wallet 0 to mean the fixture's own wallet.
class ErpBanking : public ErpTest
{
public:
    // Set up while the test object is constructed, before SetUp of any class runs, so db() has to
    // work as soon as the base class is built. GoogleTest builds a new object for each test, which
    // gives each its own wallet.
    qint64 wallet = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Bank IQD"), 1000, 1);

    // Writes a movement straight into the table, so a test can choose its date, reference and rate
    // freely. The amount is in dinars also for a dollar wallet: 13100 at a rate of 1310 stands for
    // 10 dollars.
    qint64 movement(double amount, const QString &date, const QString &title = {}, const QString &reference = {},
                    qint64 walletId = 0, double rate = 1)
    {
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, title, reference, date, "
                                 "exchange_rate) VALUES (?, 'income', ?, ?, ?, ?, ?)"),
                  {walletId ? walletId : wallet, amount, title, reference, date, rate});
        // Must follow the insert directly, since another insert on this connection would change
        // the id it returns.
        return sql::lastInsertId(raw());
    }
    // The period is fixed, so a second call for the same wallet is refused as overlapping unless
    // the earlier reconciliation has been voided.
    qint64 reconciliation(double opening = 1000, double closing = 1000, qint64 walletId = 0)
    {
        return erp.createReconciliation(walletId ? walletId : wallet, QDateTime(QDate(2025, 5, 1), QTime(9, 0)),
                                        QDateTime(QDate(2025, 5, 31), QTime(9, 0)), opening, closing,
                                        QStringLiteral("Owner"));
    }
    // Line numbers start at 1, count only the rows that were stored, and run on over several
    // imports into the same reconciliation.
    QVariantMap line(qint64 rec, int lineNo)
    {
        return row(QStringLiteral("SELECT * FROM bank_statement_lines WHERE reconciliation_id = ? AND line_no = ?"),
                   {rec, lineNo});
    }
};

TEST(ErpBankScore, DaysReferenceAndTitleMakeTheScore)
{
    const QDateTime day(QDate(2025, 5, 10), QTime(12, 0));
    const struct {
        const char *name;
        int daysApart;
        const char *lineRef;
        const char *bookRef;
        const char *description;
        const char *title;
        // Not capped at 1: same day, reference and title give 0.75 + 0.25 + 0.10 = 1.10. Two empty
        // references do not count as equal, or the first row would score 1.00.
        double score;
    } cases[] = {
        {"same day", 0, "", "", "", "", 0.75},
        {"next day", 1, "", "", "", "", 0.65},
        {"three days", 3, "", "", "", "", 0.55},
        {"three days, equal reference", 3, " TR-9 ", "tr-9", "", "", 0.80},
        {"title in description", 3, "", "", "Transfer from Karwan", "karwan", 0.65},
        {"everything", 0, "A", "a", "rent May", "Rent", 1.10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The book date is moved back from the statement date. References are compared without
        // outer blanks and without regard to case, as \" TR-9 \" and \"tr-9\" show.
        EXPECT_NEAR(ErpService::_bankMatchScore(day, day.addDays(-c.daysApart), QString::fromUtf8(c.lineRef),
                                                QString::fromUtf8(c.bookRef), QString::fromUtf8(c.description),
                                                QString::fromUtf8(c.title)),
                    c.score, 1e-9);
    }
}

// Dates with separators are read as day, month, year unless the year comes first. A day or month
// out of range carries over instead of failing, so 5/13/2025 is month 13 of 2025 and becomes
// 2026-01-05.
TEST(ErpBankCsv, DatesReadInTheirAcceptedForms)
{
    const QDate mayFirst(2025, 5, 1);
    const struct {
        const char *text;
        // An invalid date means that the text must be refused.
        QDate date;
    } cases[] = {
        {"2025-05-01", mayFirst},
        {"20250501", mayFirst},
        {"2025/5/1", mayFirst},
        {"01.05.2025", mayFirst},
        {"1-5-2025", mayFirst},
        {"5/13/2025", QDate(2026, 1, 5)},
        {"0/5/2025", QDate(2025, 4, 30)},
        {"2025-05-01T10:30:00", mayFirst},
        {"01/05/2025 10:00", QDate()},
        {"yesterday", QDate()},
        {"31/12/9999", QDate(9999, 12, 31)},
        {"1/1/1", QDate(1, 1, 1)},
        // Years outside 1..9999, written or reached by carrying, are no statement dates.
        {"99999-01-01", QDate()},
        {"2147483647/1/1", QDate()},
        {"1/1/2147483647", QDate()},
        {"32/12/9999", QDate()},
        {"1/2147483647/2025", QDate()},
        {"2147483647/2147483647/2147483647", QDate()},
        {"0/1/1", QDate()},
        {"0001-01-01T00:00:00+05:00", QDate()},
    };
    // The year limit applies after carrying: 32/12/9999 would become the first day of year 10000
    // and is refused, while 31/12/9999 passes. The offset counts too, as midnight on 0001-01-01 at
    // +05:00 is still the year before in UTC.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QDateTime> parsed = ErpService::_parseDate(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.has_value(), c.date.isValid());
        if (parsed) {
            EXPECT_EQ(parsed->date(), c.date);
        }
    }
    // The offset must survive parsing: 23:30 at +02:00 is 21:30 in UTC. A parser that dropped it
    // would still get the date right, so the time is checked here.
    const std::optional<QDateTime> zoned = ErpService::_parseDate(QStringLiteral("2025-05-01T23:30:00+02:00"));
    ASSERT_TRUE(zoned);
    EXPECT_EQ(zoned->toUTC().time(), QTime(21, 30));
}

// An import is all or nothing: the good row 2 is not kept when row 3 has a bad date.
TEST_F(ErpBanking, ADateOutsideTheFourDigitYearsStopsTheImportAtItsRow)
{
    const qint64 rec = reconciliation();
    // The same reconciliation serves all three dates, because a refused import leaves it open and
    // empty.
    for (const char *date : {"99999-01-01", "2147483647/1/1", "1/1/2147483647"}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(failure([&] {
                      erp.importBankCsv(rec, QStringLiteral("date,amount\n2025-05-01,5\n%1,7").arg(QLatin1String(date)));
                  }),
                  QStringLiteral("other: Invalid bank date on CSV row 3"));
    }
    EXPECT_EQ(count(QStringLiteral("bank_statement_lines")), 0);
}

// A comma is taken as a thousands separator only when the groups fit, and a point is the decimal
// sign. So 1,000.00 in quotes is 1000 and 1.000 is 1, while 12,5 is refused rather than read as
// 125.
TEST_F(ErpBanking, AnAmountIsReadWholeOrItsRowIsRefused)
{
    const char *amountError = "other: Invalid bank amount on CSV row 3";
    const char *overflowError = "other: CSV row 3 has more cells than the header";
    const struct {
        const char *cell;
        double amount;     // the stored amount when the row is read
        const char *error; // else the refusal
    } cases[] = {
        {"\"1,000.00\"", 1000, nullptr},
        {"\"-1,250,000.5\"", -1250000.5, nullptr},
        {"1.000", 1, nullptr},
        {"1e3", 1000, nullptr},
        {" +12.50 ", 12.5, nullptr},
        {"\"1.000,00\"", 0, amountError},
        {"\"1 000,00\"", 0, amountError},
        {"\"12,5\"", 0, amountError},
        {"\"1,2,3\"", 0, amountError},
        {"\"1,0000\"", 0, amountError},
        {"12abc", 0, amountError},
        {"1e999", 0, amountError},
        // Unquoted, the grouping comma cuts the cell: the row no longer lines up with its header.
        {"1,000.00", 0, overflowError},
        {"1.000,00", 0, overflowError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        const qint64 rec = erp.createReconciliation(wallet, QDateTime(QDate(2025, 5, 1), QTime(9, 0)),
                                                    QDateTime(QDate(2025, 5, 31), QTime(9, 0)), 0, 0,
                                                    QStringLiteral("Owner"));
        // The amount is the last of four columns. An unquoted 1,000.00 therefore makes a fifth
        // cell, which is reported as an overflow and not silently read as 1.
        const QString text = QStringLiteral("date,description,reference,amount\n2025-05-01,first,,5\n"
                                            "2025-05-02,second,,%1")
                                 .arg(QString::fromLatin1(c.cell));
        if (c.error) {
            EXPECT_EQ(failure([&] { erp.importBankCsv(rec, text); }), QString::fromLatin1(c.error));
            // The first data row is valid, so a count of 0 shows that it was taken back together
            // with the bad one.
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM bank_statement_lines WHERE reconciliation_id = ?"),
                             {rec})
                          .toInt(),
                      0);
        } else {
            EXPECT_EQ(erp.importBankCsv(rec, text), 2);
            EXPECT_DOUBLE_EQ(line(rec, 2).value(QStringLiteral("amount")).toDouble(), c.amount);
        }
        // All cases use the same wallet and period. Voiding frees the period; without it the next
        // createReconciliation would be refused as overlapping.
        sql::exec(raw(), QStringLiteral("UPDATE bank_reconciliations SET status = 'voided' WHERE id = ?"), {rec});
    }
    // Debit and credit cells follow the same rule; a trailing empty cell is no overflow.
    const qint64 rec = reconciliation();
    // The same 12,5 that is refused as an amount is refused as a debit, here on row 2, the first
    // below the header.
    EXPECT_EQ(failure([&] { erp.importBankCsv(rec, QStringLiteral("date,debit,credit\n2025-05-01,\"12,5\",")); }),
              QStringLiteral("other: Invalid bank amount on CSV row 2"));
    // The row has five cells under three headers, but the extra two are empty and are let through.
    // The credit cell n/a counts as no amount, so the debit of 2,000 alone gives -2000.
    EXPECT_EQ(erp.importBankCsv(rec, QStringLiteral("date,debit,credit\n2025-05-01,\"2,000\",n/a,,")), 1);
    EXPECT_DOUBLE_EQ(line(rec, 1).value(QStringLiteral("amount")).toDouble(), -2000);
}

// Spreadsheets save a statement with a byte-order mark before its header; it reads as nothing.
TEST_F(ErpBanking, AByteOrderMarkBeforeTheHeaderIsReadAsNothing)
{
    const qint64 rec = reconciliation();
    // The mark is a string of its own because a hex escape takes as many hex digits as follow it:
    // joined to the header, \\xBF would swallow the D and the a of Date.
    const QByteArray saved = QByteArray("\xEF\xBB\xBF") + "Date,Amount\r\n2025-05-01,\"1,500\"\r\n";
    EXPECT_EQ(erp.importBankCsv(rec, QString::fromUtf8(saved)), 1);
    EXPECT_DOUBLE_EQ(line(rec, 1).value(QStringLiteral("amount")).toDouble(), 1500);
    // A mark alone is an empty statement.
    EXPECT_EQ(failure([&] { erp.importBankCsv(rec, QString(QChar(0xFEFF))); }), QStringLiteral("argument: CSV is empty"));
}

TEST(ErpBankCsv, CellsHonourQuotes)
{
    // Blanks around a plain cell are dropped, a comma inside quotes stays in the cell, a doubled
    // quote becomes one, and the comma at the end opens a fourth, empty cell.
    EXPECT_EQ(ErpService::_parseCsvRow(QStringLiteral(R"( a ,"1,250","say ""hi""",)")),
              (QStringList{QStringLiteral("a"), QStringLiteral("1,250"), QStringLiteral("say \"hi\""), QString()}));
}

// First shows that unusable texts store nothing, then imports two files with different headers
// into the same reconciliation.
TEST_F(ErpBanking, ImportReadsDebitCreditAndRefusesBadTexts)
{
    const qint64 rec = reconciliation();
    // In the last case row 2 has abc as its amount and is passed over as having none; the import
    // stops only at the date of row 3.
    const struct {
        const char *name;
        const char *text;
        const char *error;
    } failures[] = {
        {"blank lines", "\n  \r\n", "argument: CSV is empty"},
        {"no amount column", "Date,Details\n2025-05-01,x", "other: CSV needs date and amount, or date/debit/credit columns"},
        {"header only", "Date,Amount", "state: CSV contained no usable bank movement"},
        {"bad first row", "Date,Amount\nsoon,5", "other: Invalid bank date on CSV row 2"},
        {"bad third line", "Date,Amount\n2025-05-01,abc\nsoon,5", "other: Invalid bank date on CSV row 3"},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] { erp.importBankCsv(rec, QString::fromUtf8(c.text)); }), QString::fromLatin1(c.error));
    }
    EXPECT_EQ(count(QStringLiteral("bank_statement_lines")), 0);

    // Mixes line endings and date forms. A debit becomes a negative amount and a credit a positive
    // one, and the row with zero on both sides is skipped, so two of three rows are stored.
    const QString text = QStringLiteral("Date,Details,Ref,Debit,Credit\r\n"
                                        "01/05/2025,Rent,R1,\"1,250\",\r\n"
                                        "2025-05-02,Sale,R2,,300\n"
                                        "2025-05-03,Zero,R3,0,0\n");
    EXPECT_EQ(erp.importBankCsv(rec, text), 2);
    EXPECT_DOUBLE_EQ(line(rec, 1).value(QStringLiteral("amount")).toDouble(), -1250);
    // The heading Details is not taken for a description column, so the text Rent is not stored.
    // The heading Description in the next import is.
    EXPECT_EQ(line(rec, 1).value(QStringLiteral("description")).toString(), QString());
    EXPECT_EQ(line(rec, 1).value(QStringLiteral("transaction_date")).toString(), QStringLiteral("2025-05-01T00:00:00.000"));
    EXPECT_DOUBLE_EQ(line(rec, 2).value(QStringLiteral("amount")).toDouble(), 300);
    // When a file has an amount column it wins over the debit: the result is 7, not -100. The line
    // gets number 3, following the two of the first import.
    EXPECT_EQ(erp.importBankCsv(rec, QStringLiteral("Transaction Date,Amount,Debit,Description\n2025-05-04,7,100,x")), 1);
    EXPECT_DOUBLE_EQ(line(rec, 3).value(QStringLiteral("amount")).toDouble(), 7);
    EXPECT_EQ(line(rec, 3).value(QStringLiteral("description")).toString(), QStringLiteral("x"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM bank_reconciliations WHERE id = ?"), {rec}).toString(),
              QStringLiteral("in_progress"));
}

// Each wallet transaction can serve one statement line only, and a line three days away from its
// movement is matched only if the references agree.
TEST_F(ErpBanking, AutoMatchPairsOneToOneAndNeedsAReferenceFarOff)
{
    const qint64 rec = reconciliation();
    // Two movements with the same amount on the same day, for two identical statement lines. Both
    // lines must find a partner, and not the same one.
    const qint64 early = movement(100, QStringLiteral("2025-05-05T09:00:00.000"));
    const qint64 late = movement(100, QStringLiteral("2025-05-05T15:00:00.000"));
    // Three days after its statement line, which has no reference. That scores 0.55 and is left
    // unmatched.
    movement(55, QStringLiteral("2025-05-13T10:00:00.000"), {}, QStringLiteral("X"));
    // Also three days away, but with a reference that equals tr-9 apart from case: 0.55 + 0.25 =
    // 0.80, which is enough and is stored as the confidence.
    const qint64 referenced = movement(77, QStringLiteral("2025-05-20T10:00:00.000"), {}, QStringLiteral("TR-9"));
    erp.importBankCsv(rec, QStringLiteral("date,amount,reference\n"
                                          "2025-05-05T10:00:00,100,\n"
                                          "2025-05-05T10:00:00,100,\n"
                                          "2025-05-10T10:00:00,55,\n"
                                          "2025-05-17T10:00:00,77,tr-9\n"));
    EXPECT_EQ(erp.autoMatchBankTransactions(rec), 3);
    EXPECT_EQ(line(rec, 1).value(QStringLiteral("matched_wallet_transaction_id")).toLongLong(), early);
    EXPECT_EQ(line(rec, 2).value(QStringLiteral("matched_wallet_transaction_id")).toLongLong(), late);
    EXPECT_EQ(line(rec, 3).value(QStringLiteral("match_status")).toString(), QStringLiteral("unmatched"));
    EXPECT_EQ(line(rec, 4).value(QStringLiteral("matched_wallet_transaction_id")).toLongLong(), referenced);
    EXPECT_NEAR(line(rec, 4).value(QStringLiteral("confidence")).toDouble(), 0.80, 1e-9);
}

// Matching by hand skips the score but still requires the same wallet, the same amount and the
// same currency.
TEST_F(ErpBanking, ManualMatchChecksWalletAmountAndCurrency)
{
    const qint64 rec = reconciliation();
    const qint64 other = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Other"), 0, 1);
    const qint64 mine = movement(40, QStringLiteral("2025-05-06T10:00:00.000"));
    // Same amount and date as the other movement, so the wallet is the only reason to refuse it.
    const qint64 theirs = movement(40, QStringLiteral("2025-05-06T10:00:00.000"), {}, {}, other);
    erp.importBankCsv(rec, QStringLiteral("date,amount\n2025-05-06,40\n2025-05-06,41"));
    const qint64 first = line(rec, 1).value(QStringLiteral("id")).toLongLong();
    const qint64 second = line(rec, 2).value(QStringLiteral("id")).toLongLong();
    EXPECT_EQ(failure([&] { erp.matchBankLine(rec, first, theirs); }),
              QStringLiteral("state: The selected book transaction belongs to another wallet"));
    EXPECT_EQ(failure([&] { erp.matchBankLine(rec, second, mine); }),
              QStringLiteral("state: Statement and book amounts must be equal"));
    // Candidates may differ in amount: the movement of 40 is offered for the line of 41 even
    // though matching the two was just refused.
    EXPECT_EQ(erp.bankMatchCandidates(rec, second).first().value(QStringLiteral("id")).toLongLong(), mine);
    erp.matchBankLine(rec, first, mine);
    // Once matched, a movement is no longer offered to other lines. The list is empty, so the
    // other wallet's movement was never in it.
    EXPECT_TRUE(erp.bankMatchCandidates(rec, second).isEmpty());
    erp.setBankLineIgnored(second);

    // A USD wallet's statement is in dollars and matched against the dollar amounts.
    const qint64 usd = db().addWallet(QStringLiteral("USD"), QStringLiteral("Bank"), QStringLiteral("Bank USD"), 0, 1310);
    const qint64 usdRec = reconciliation(0, 0, usd);
    // 13100 dinars at a rate of 1310 is the 10 dollars on the statement, so the amounts are equal
    // only after conversion.
    const qint64 dollars = movement(13100, QStringLiteral("2025-05-06T10:00:00.000"), {}, {}, usd, 1310);
    erp.importBankCsv(usdRec, QStringLiteral("date,amount\n2025-05-06,10"));
    EXPECT_EQ(line(usdRec, 1).value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(erp.autoMatchBankTransactions(usdRec), 1);
    EXPECT_EQ(line(usdRec, 1).value(QStringLiteral("matched_wallet_transaction_id")).toLongLong(), dollars);
    // An import takes the currency from the wallet, so the two can be made to differ only by
    // changing the stored line.
    sql::exec(raw(), QStringLiteral("UPDATE bank_statement_lines SET currency = 'IQD' WHERE reconciliation_id = ?"), {usdRec});
    EXPECT_EQ(failure([&] { erp.matchBankLine(usdRec, line(usdRec, 1).value(QStringLiteral("id")).toLongLong(), dollars); }),
              QStringLiteral("state: Statement line and wallet currencies differ"));
}

// Finalizing can be tried early: it returns what is still open and changes nothing for the worse,
// and only a full agreement closes the reconciliation.
TEST_F(ErpBanking, FinalizeReconcilesOnlyWhenEverythingAgrees)
{
    // The statement must close at 1100, the opening 1000 plus the one movement of 100 inside May.
    const qint64 rec = reconciliation(1000, 1100);
    movement(100, QStringLiteral("2025-05-06T10:00:00.000"));
    // If this movement were counted, the book balance would be 2099 and not the 1100 expected
    // below.
    movement(999, QStringLiteral("2025-06-02T10:00:00.000")); // after the period
    erp.importBankCsv(rec, QStringLiteral("date,amount\n2025-05-06,100"));
    // The balances already agree at 1100, but one statement line has no partner, and that alone
    // prevents the closing. The reconciliation stays open, so the automatic match below can still
    // work on it.
    QVariantMap result = erp.finalizeReconciliation(rec);
    EXPECT_FALSE(result.value(QStringLiteral("reconciled")).toBool());
    EXPECT_EQ(result.value(QStringLiteral("unmatched_statement")).toLongLong(), 1);
    EXPECT_DOUBLE_EQ(result.value(QStringLiteral("book_closing_balance")).toDouble(), 1100);

    erp.autoMatchBankTransactions(rec);
    result = erp.finalizeReconciliation(rec);
    EXPECT_TRUE(result.value(QStringLiteral("reconciled")).toBool());
    EXPECT_EQ(failure([&] { erp.finalizeReconciliation(rec); }), QStringLiteral("state: Reconciliation is closed or missing"));
    EXPECT_EQ(failure([&] { erp.importBankCsv(rec, QStringLiteral("date,amount\n2025-05-06,1")); }),
              QStringLiteral("state: Reconciliation is closed or missing"));

    // Periods of one wallet may not touch.
    EXPECT_EQ(failure([&] { erp.createReconciliation(wallet, QDateTime(QDate(2025, 4, 1), QTime(0, 0)),
                                                     QDateTime(QDate(2025, 5, 1), QTime(0, 0)), 0, 0, {}); }),
              QStringLiteral("state: This wallet already has an overlapping reconciliation period"));
    // Ending one day earlier, on 30 April, is accepted. Periods are compared by day with both ends
    // included: the refused one ended at midnight on 1 May, hours before the May period's 9:00
    // start, and a reconciled period still blocks its days.
    EXPECT_GT(erp.createReconciliation(wallet, QDateTime(QDate(2025, 4, 1), QTime(0, 0)),
                                       QDateTime(QDate(2025, 4, 30), QTime(0, 0)), 0, 0, {}), 0);
    // These days in July are free, so the reversed order of the dates is the only thing wrong.
    EXPECT_EQ(failure([&] { erp.createReconciliation(wallet, QDateTime(QDate(2025, 7, 2), QTime(0, 0)),
                                                     QDateTime(QDate(2025, 7, 1), QTime(0, 0)), 0, 0, {}); }),
              QStringLiteral("argument: Statement end date is before start date"));
}

} // namespace
