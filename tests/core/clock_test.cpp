/*
 * Checks the replaceable clock, its ISO text in UTC and the month arithmetic, using fixed dates.
 */
#include "core/clock.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

TEST(Clock, FixedTimeAndIsoTexts)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30, 123), Qt::UTC));
    EXPECT_EQ(core::isoUtc(core::Clock::nowUtc()), QStringLiteral("2026-03-01T10:20:30.123Z"));
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(core::isoUtc(core::Clock::nowUtc()), QStringLiteral("2026-03-01T10:20:35.123Z"));
    // Microseconds widen the fraction from three digits to six: .123 plus 7 microseconds is
    // .123007.
    clock.advance(std::chrono::microseconds(7));
    EXPECT_EQ(core::isoUtc(core::Clock::nowUtc()), QStringLiteral("2026-03-01T10:20:35.123007Z"));
}

TEST(Clock, AddMonthsCarriesOverflowForward)
{
    // Days past the end of the target month run on into the next: 31 January 2025 becomes 31
    // February, three days past the 28th, so 3 March. In leap year 2024 it is 2 March.
    const struct {
        QDate from;
        int months;
        QDate expected;
    } cases[] = {
        {QDate(2025, 1, 31), 1, QDate(2025, 3, 3)},
        {QDate(2024, 1, 31), 1, QDate(2024, 3, 2)},
        {QDate(2026, 5, 15), 12, QDate(2027, 5, 15)},
        {QDate(2026, 12, 31), 2, QDate(2027, 3, 3)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::addMonthsCarry(c.from, c.months), c.expected) << c.from.toString(Qt::ISODate).toStdString();
}
