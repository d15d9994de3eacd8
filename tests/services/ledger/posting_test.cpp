#include "ledger_fixture.h"

#include "services/database/ledger_posting.h"

// The posting routine: minor units, gap absorption, the unbalanced message and numbering.

namespace {

using Line = DatabaseService::PostingLine;

class PostingTest : public LedgerTest
{
protected:
    QStringList post(const QList<Line> &input, const QString &no = QStringLiteral("DOC-1"))
    {
        if (!m_poster)
            m_poster = std::make_unique<ledger::JournalPoster>(db(), DatabaseService::_accountingMoneyProfile(db()));
        ledger::JournalPoster &poster = *m_poster;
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
    EXPECT_EQ(post({{QStringLiteral("1000"), 100.4, 0}, {QStringLiteral("4000"), 0, 50.2}, {QStringLiteral("4900"), 0, 50.2}}),
              (QStringList{"1000 100/0 100/0", "4000 0/50 0/50", "4900 0/50 0/50"}));
}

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
    EXPECT_EQ(errorOf<StateError>([&] {
                  post({{QStringLiteral("1000"), 103, 0}, {QStringLiteral("4000"), 0, 100}});
              }),
              QStringLiteral("Accounting journal is not balanced for test DOC-1"));
    EXPECT_EQ(journalCount(), 0);
}

TEST_F(PostingTest, AllZeroJournalUsesNoNumber)
{
    EXPECT_TRUE(post({{QStringLiteral("1000"), 0.0002, 0}, {QStringLiteral("3100"), 0, 0.0002}}).isEmpty());
    EXPECT_EQ(m_written, 0);
    EXPECT_EQ(journalCount(), 0);
}

TEST_F(PostingTest, BlankCurrencyIsLabelledWithTheBaseCurrencyAndThreeMinorUnitsAreKept)
{
    setBaseCurrency(QStringLiteral("KWD"), 3);
    EXPECT_EQ(post({{QStringLiteral("1000"), 1.2346, 0}, {QStringLiteral("3100"), 0, 1.2346}}),
              (QStringList{"1000 1235/0 1.235/0", "3100 0/1235 0/1.235"}));
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT currency || ' ' || entry_no FROM accounting_journal")).toString(),
              QStringLiteral("KWD AUTO-0000001"));
    EXPECT_EQ(sql::scalar(db(), QStringLiteral("SELECT minor_unit FROM accounting_journal_lines LIMIT 1")).toInt(), 3);
}

TEST(JournalNumbers, SevenDigitsThenInFull)
{
    EXPECT_EQ(ledger::JournalPoster::entryNumber(1), QStringLiteral("AUTO-0000001"));
    EXPECT_EQ(ledger::JournalPoster::entryNumber(12345678), QStringLiteral("AUTO-12345678"));
}

} // namespace
