/*
 * Checks JournalPoster on hand-made journals, without document tables or posting rules in between.
 * The fixture's post() sends lines through one poster, flushes it and reads the stored lines back
 * as "code debitMinor/creditMinor debit/credit", so rounding, gap absorption and converted amounts
 * show together. The numbering tests build their own posters and post many journals before a
 * single flush, since the numbers follow the sort over all of them. One test also hands journals
 * from collecting posters to a writer, which alone is flushed.
 */
#include "ledger_fixture.h"

#include "services/database/ledger_posting.h"

// The posting routine: minor units, gap absorption, the unbalanced message and numbering.

namespace {

using Line = DatabaseService::PostingLine;

class PostingTest : public LedgerTest
{
protected:
    // One poster serves all post() calls of a test, so a second call needs a source number of its
    // own to read back its lines alone.
    QStringList post(const QList<Line> &input, const QString &no = QStringLiteral("DOC-1"))
    {
        // Created at the first call because the money profile is read here: a test that changes
        // the base currency must do so before its first post().
        if (!m_poster)
            m_poster = std::make_unique<ledger::JournalPoster>(db(), DatabaseService::_accountingMoneyProfile(db()));
        ledger::JournalPoster &poster = *m_poster;
        // The currency is a single blank, which lets a test see the label the poster stores in its
        // place.
        poster.post({QStringLiteral("test"), 1, no, QStringLiteral("2026-01-01"), QStringLiteral("memo"),
                     QStringLiteral(" "), 1, {}},
                    input);
        poster.flush();
        m_written = poster.journalCount();
        QStringList out;
        for (const QVariantMap &row : sql::select(db(),
                 QStringLiteral("SELECT l.account_code, l.debit_minor, l.credit_minor, l.debit, l.credit FROM "
                                "accounting_journal_lines l JOIN accounting_journal j ON j.id = l.journal_id "
                                "WHERE j.source_no = ? ORDER BY l.id"),
                 {no}))
            out << QStringLiteral("%1 %2/%3 %4/%5")
                       .arg(row.value(QStringLiteral("account_code")).toString())
                       .arg(row.value(QStringLiteral("debit_minor")).toLongLong())
                       .arg(row.value(QStringLiteral("credit_minor")).toLongLong())
                       .arg(row.value(QStringLiteral("debit")).toDouble())
                       .arg(row.value(QStringLiteral("credit")).toDouble());
        return out;
    }
    int m_written = 0;
    std::unique_ptr<ledger::JournalPoster> m_poster;
};

// Multiplying and rounding alone would miss one case: 1.005 x 100 is 100.49999999999999 in a
// double and must still become 101. The halves 2.5 and -2.5 give 3 and -3, so a reversed amount
// rounds to the exact opposite.
TEST(MinorUnits, RoundHalvesAwayFromZero)
{
    struct Case
    {
        double amount;
        qint64 factor;
        qint64 expected;
    };
    const Case cases[] = {{2.5, 1, 3}, {-2.5, 1, -3}, {2.4, 1, 2}, {1.2346, 1000, 1235}, {0.125, 100, 13},
                          {-0.125, 100, -13}, {1.005, 100, 101}, {0, 100, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(DatabaseService::_toMinorUnits(c.amount, c.factor), c.expected) << c.amount << " x " << c.factor;
    EXPECT_DOUBLE_EQ(DatabaseService::_fromMinorUnits(1235, 1000), 1.235);
}

TEST_F(PostingTest, RoundsEachLineAndKeepsABalancedJournalAsIs)
{
    // 100.4 rounds to 100 and both 50.2 to 50, so the rounded sides agree and no line is adjusted.
    EXPECT_EQ(post({{QStringLiteral("1000"), 100.4, 0}, {QStringLiteral("4000"), 0, 50.2}, {QStringLiteral("4900"), 0, 50.2}}),
              (QStringList{"1000 100/0 100/0", "4000 0/50 0/50", "4900 0/50 0/50"}));
}

// In the first journal the sides are 101 and 100, a gap of 1 where three lines allow 3; the
// smaller side is raised, and of its two equal lines the first goes from 50 to 51. In the second,
// 20 stands against 22, and the first 10 becomes 12.
TEST_F(PostingTest, AbsorbsAGapUpToTheLineCountOnTheFirstLargestLine)
{
    EXPECT_EQ(post({{QStringLiteral("1000"), 101, 0}, {QStringLiteral("4000"), 0, 50}, {QStringLiteral("4900"), 0, 50}}),
              (QStringList{"1000 101/0 101/0", "4000 0/51 0/51", "4900 0/50 0/50"}));
    // Credits larger: the debit side takes the gap.
    EXPECT_EQ(post({{QStringLiteral("1000"), 10, 0}, {QStringLiteral("1100"), 10, 0}, {QStringLiteral("4000"), 0, 22}},
                   QStringLiteral("DOC-2")),
              (QStringList{"1000 12/0 12/0", "1100 10/0 10/0", "4000 0/22 0/22"}));
}

TEST_F(PostingTest, RefusesAGapLargerThanTheLineCountNamingTheDocument)
{
    // 103 against 100 leaves a gap of 3, one more than two lines can absorb.
    EXPECT_EQ(errorOf<StateError>([&] {
                  post({{QStringLiteral("1000"), 103, 0}, {QStringLiteral("4000"), 0, 100}});
              }),
              QStringLiteral("Accounting journal is not balanced for test DOC-1"));
    EXPECT_EQ(journalCount(), 0);
}

// A line with a negative side, or with two sides, is the line guard's refusal; a journal that does
// not balance is refused for that first.
TEST_F(PostingTest, ABadLineIsTheLineGuardsRefusalAfterTheBalanceTest)
{
    // The first two cases balance, -3 with -3 and 5 with 5, so they pass the balance test and fail
    // on the sides of a line. The third sets 9 against -9, a gap of 18, and is refused before its
    // negative credit matters.
    const struct {
        QList<Line> lines;
        const char *expected;
    } cases[] = {
        {{{QStringLiteral("1000"), -3, 0}, {QStringLiteral("1100"), 0, -3}}, "INVALID_ACCOUNTING_LINE"},
        {{{QStringLiteral("1000"), 5, 5}, {QStringLiteral("1100"), 0, 0}}, "INVALID_ACCOUNTING_LINE"},
        {{{QStringLiteral("1100"), 9, 0}, {QStringLiteral("4000"), 0, -9}}, "Accounting journal is not balanced for test DOC-1"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(errorOf<StateError>([&] { post(c.lines); }), QString::fromLatin1(c.expected));
        // The next case gets a new poster, so nothing a refused one may still hold is flushed with
        // later lines.
        m_poster.reset();
    }
    EXPECT_EQ(journalCount(), 0);
    // The check alone refuses what the write would.
    ledger::JournalPoster check(db(), DatabaseService::_accountingMoneyProfile(db()), ledger::JournalPoster::Mode::CheckOnly);
    // No flush follows here: in this mode post() itself must raise the refusal.
    EXPECT_EQ(errorOf<StateError>([&] {
                  check.post({QStringLiteral("test"), 1, QStringLiteral("DOC-9"), QStringLiteral("2026-01-01"), QString(),
                              QString(), 1, {}},
                             cases[0].lines);
              }),
              QStringLiteral("INVALID_ACCOUNTING_LINE"));
}

TEST_F(PostingTest, AllZeroJournalUsesNoNumber)
{
    // 0.0002 rounds to 0 on both sides, which leaves no line worth a journal.
    EXPECT_TRUE(post({{QStringLiteral("1000"), 0.0002, 0}, {QStringLiteral("3100"), 0, 0.0002}}).isEmpty());
    EXPECT_EQ(m_written, 0);
    EXPECT_EQ(journalCount(), 0);
}

TEST_F(PostingTest, BlankCurrencyIsLabelledWithTheBaseCurrencyAndThreeMinorUnitsAreKept)
{
    // Has to come before post(), which reads the money profile. At three minor units 1.2346
    // becomes 1235 and is stored back as 1.235, not as the amount given.
    setBaseCurrency(QStringLiteral("KWD"), 3);
    EXPECT_EQ(post({{QStringLiteral("1000"), 1.2346, 0}, {QStringLiteral("3100"), 0, 1.2346}}),
              (QStringList{"1000 1235/0 1.235/0", "3100 0/1235 0/1.235"}));
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT currency || ' ' || entry_no FROM accounting_journal")).toString(),
              QStringLiteral("KWD AUTO-0000001"));
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT minor_unit FROM accounting_journal_lines LIMIT 1")).toInt(), 3);
}

// The journals written by a rebuild's poster, by entry number: their source numbers.
QStringList sourcesInNumberOrder(SQLite::Database &db)
{
    // Sorting the text sorts the numbers as long as they fit the seven padded digits.
    QStringList order;
    for (const QVariantMap &row :
         sql::select(db, QStringLiteral("SELECT source_no FROM accounting_journal ORDER BY entry_no")))
        order << row.value(QStringLiteral("source_no")).toString();
    return order;
}

TEST_F(PostingTest, ARebuildNumbersByDateThenPostingKeyThenPostingOrderWithTheReconciliationLast)
{
    struct Journal
    {
        const char *no;
        const char *type;
        qint64 id;
        QString date;
    };
    // With the endings added below, the dates carry the offsets +03:00 and +02:00. As a point in
    // time the +03:00 one is earlier, yet long-a with +02:00 is expected first, because dates are
    // compared as text.
    const QString longDate = QStringLiteral("2026-01-01T09:00:00.000+0");
    const Journal posted[] = {
        {"reconciliation", "inventory_reconciliation", 0, QStringLiteral("2025-01-01")},
        {"late", "invoice", 1, QStringLiteral("2026-03-01T00:00:00.000")},
        // Equal over their first 24 characters, apart after them.
        {"long-b", "invoice", 2, longDate + QStringLiteral("3:00")},
        {"long-a", "invoice", 3, longDate + QStringLiteral("2:00")},
        // A day alone is a prefix of the same day with a time, so it comes first.
        {"with-time", "invoice", 4, QStringLiteral("2026-01-01T00:00")},
        {"day", "invoice", 5, QStringLiteral("2026-01-01")},
        // Same date: the posting key (rule rank, then id), then the order of posting.
        {"payment", "payment", 1, QStringLiteral("2026-02-01")},
        {"invoice-9", "invoice", 9, QStringLiteral("2026-02-01")},
        {"invoice-7", "invoice", 7, QStringLiteral("2026-02-01")},
        {"invoice-7-again", "invoice", 7, QStringLiteral("2026-02-01")},
        // A character beyond Latin-1 sorts by its code unit.
        {"odd", "invoice", 11, QStringLiteral("2026-02-01\u0663")},
        {"empty", "invoice", 12, QString()},
    };
    // All journals go in before the one flush, in a mixed order, so their numbers cannot come from
    // the order of posting except where date and key are equal.
    ledger::JournalPoster poster(db(), DatabaseService::_accountingMoneyProfile(db()));
    for (const Journal &journal : posted)
        poster.post({QString::fromLatin1(journal.type), journal.id, QString::fromLatin1(journal.no), journal.date,
                     QStringLiteral("memo"), QStringLiteral("IQD"), 1, {}},
                    {{QStringLiteral("1000"), 1, 0}, {QStringLiteral("4000"), 0, 1}});
    poster.flush();
    // The empty date sorts first. Of the journals of 1 February, both of invoice 7 keep their
    // posting order, invoice 9 follows, then the payment; the odd date is one character longer and
    // comes after them. The reconciliation is dated 2025 and still takes the last number.
    EXPECT_EQ(sourcesInNumberOrder(db()),
              (QStringList{"empty", "day", "with-time", "long-a", "long-b", "invoice-7", "invoice-7-again",
                           "invoice-9", "payment", "odd", "late", "reconciliation"}));
}

TEST_F(PostingTest, TakenJournalsAreWrittenInPositionOrderWithOneTotalPerAccount)
{
    const auto profile = DatabaseService::_accountingMoneyProfile(db());
    ledger::JournalPoster writer(db(), profile);
    ledger::JournalPoster first(db(), profile, ledger::JournalPoster::Mode::Collect);
    ledger::JournalPoster second(db(), profile, ledger::JournalPoster::Mode::Collect);
    // Each code is a text of its own, as codes read on separate connections are.
    const auto code = [](const char *text) { return QString::fromUtf8(QByteArray(text)); };
    const auto post = [&](ledger::JournalPoster &poster, const char *no, const char *date, double amount) {
        poster.post({QStringLiteral("invoice"), 1, QString::fromLatin1(no), QString::fromLatin1(date),
                     QStringLiteral("memo"), QStringLiteral("IQD"), 1, {}},
                    {{code("1000"), amount, 0}, {code("4000"), 0, amount}});
    };
    post(writer, "writer", "2026-01-03", 1);
    post(first, "first", "2026-01-02", 10);
    post(second, "second", "2026-01-01", 100);
    post(second, "second-later", "2026-01-04", 1000);
    // Has to come before the flush: numbers are given over own and taken journals together, so the
    // writer's journal of 3 January lands between those of the second poster.
    writer.take({&first, &second});
    writer.flush();
    EXPECT_EQ(sourcesInNumberOrder(db()), (QStringList{"second", "first", "writer", "second-later"}));
    const auto &totals = writer.writtenTotals();
    // Two entries, although the codes are separate text objects: totals are matched by the content
    // of the code. Each account has one line in each of the four journals, and 1 + 10 + 100 + 1000
    // makes 1111.
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals.at(QStringLiteral("1000")).debit, 1111 * profile.factor);
    EXPECT_EQ(totals.at(QStringLiteral("1000")).lines, 4);
    EXPECT_EQ(totals.at(QStringLiteral("4000")).credit, 1111 * profile.factor);
    EXPECT_EQ(totals.at(QStringLiteral("4000")).debit, 0);
}

TEST(JournalNumbers, SevenDigitsThenInFull)
{
    // Seven digits are a least width, not a limit.
    EXPECT_EQ(ledger::JournalPoster::entryNumber(1), QStringLiteral("AUTO-0000001"));
    EXPECT_EQ(ledger::JournalPoster::entryNumber(12345678), QStringLiteral("AUTO-12345678"));
}

} // namespace
