/*
 * Checks that amounts become whole minor units by the same rounding rule in C++ and in SQL.
 * SqlRounding runs the expression built by core::minorUnitsSql in an in-memory database, and the
 * tests put its result beside that of core::toMinorUnits. A table fixes the expected values first;
 * a broad sweep then asks only that both sides agree. Any change to one implementation has to be
 * made in the other as well.
 */
#include "core/money.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The same rule evaluated by SQLite over bound values.
class SqlRounding
{
public:
    // The database member is declared before the statement because the statement is prepared on
    // it; members are built in that order and destroyed in reverse.
    SqlRounding()
        : m_db(":memory:"),
          m_statement(m_db, ("SELECT " + core::minorUnitsSql(QStringLiteral("?1 * ?2")).toStdString()).c_str())
    {
    }
    qint64 operator()(double amount, qint64 factor)
    {
        // SQLite refuses new bindings on a statement that has been stepped, so each call resets it
        // first.
        m_statement.reset();
        m_statement.bind(1, amount);
        m_statement.bind(2, static_cast<int64_t>(factor));
        m_statement.executeStep();
        return m_statement.getColumn(0).getInt64();
    }

private:
    SQLite::Database m_db;
    SQLite::Statement m_statement;
};

} // namespace

// Rounding follows the decimal value, not the binary product: 1.005 times 100 gives
// 100.49999999999999 as a double, yet 101 is expected. Values truly below a half stay down, as
// 1.00049 times 1000 gives 1000.
TEST(MinorUnits, DecimalHalvesRoundAwayFromZero)
{
    const struct {
        double amount;
        qint64 factor;
        qint64 expected;
    } cases[] = {
        {10.125, 100, 1013},   {-10.125, 100, -1013}, {1.005, 100, 101},      {-1.005, 100, -101},
        {2.675, 100, 268},     {1.015, 100, 102},     {0.285, 100, 29},       {1.0005, 1000, 1001},
        {8.345, 100, 835},     {1500, 1, 1500},       {1499.5, 1, 1500},      {-1499.5, 1, -1500},
        {0.5, 1, 1},           {0.49, 1, 0},          {0.4999, 10000, 4999},  {1.00049, 1000, 1000},
        {0.0, 100, 0},         {-0.0, 100, 0},        {1.2345, 10000, 12345}, {123456789.125, 100, 12345678913},
        {0.1 + 0.2, 10, 3},    {4.35, 100, 435},      {1.1, 1000, 1100},      {5.015, 100, 502},
    };
    SqlRounding sqlRounding;
    for (const auto &c : cases) {
        EXPECT_EQ(core::toMinorUnits(c.amount, c.factor), c.expected) << c.amount << " x " << c.factor;
        EXPECT_EQ(sqlRounding(c.amount, c.factor), c.expected) << c.amount << " x " << c.factor;
    }
}

TEST(MinorUnits, ProgramAndSqlAgreeOnEveryValue)
{
    SqlRounding sqlRounding;
    std::vector<double> amounts;
    // Every amount with up to four decimals around the halves, typed as decimal text would be.
    for (int whole : {0, 1, 2, 7, 10, 99, 1234, 98765}) {
        for (int ten_thousandths = 0; ten_thousandths < 10000; ten_thousandths += 5) {
            const double amount = whole + ten_thousandths / 10000.0;
            amounts.push_back(amount);
            amounts.push_back(-amount);
            // The nearest doubles on either side of the amount, where a difference in tolerance
            // between the two versions would show first.
            amounts.push_back(std::nextafter(amount, 0.0));
            amounts.push_back(std::nextafter(amount, 1e300));
        }
    }
    // A fixed seed keeps the values the same from run to run, so a failure can be repeated.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> wide(-1e9, 1e9);
    for (int i = 0; i < 20000; ++i)
        amounts.push_back(wide(random));
    // From 2 to the power 52 upwards doubles have no fraction left, and 9.3e18 is beyond the
    // 64-bit integer range. No result is prescribed for these, only agreement.
    for (double huge : {4503599627370496.0, -4503599627370497.0, 9.3e18, -9.3e18, 1e300})
        amounts.push_back(huge);

    int disagreements = 0;
    for (qint64 factor : {1, 10, 100, 1000, 10000}) {
        for (double amount : amounts) {
            // The counter rises only on a mismatch, and the first ten are printed; the total is
            // checked at the end.
            if (core::toMinorUnits(amount, factor) != sqlRounding(amount, factor) && ++disagreements <= 10)
                ADD_FAILURE() << "disagree at " << amount << " x " << factor;
        }
    }
    EXPECT_EQ(disagreements, 0);
}

// The factor is ten to the number of minor units, with that number held within 0 to 4: -1 gives 1
// and 7 gives 10000.
TEST(MinorUnits, FactorFollowsClampedMinorUnits)
{
    const std::pair<int, qint64> cases[] = {{-1, 1}, {0, 1}, {1, 10}, {2, 100}, {3, 1000}, {4, 10000}, {7, 10000}};
    for (const auto &[units, factor] : cases)
        EXPECT_EQ(core::minorUnitFactor(units), factor) << units;
}
