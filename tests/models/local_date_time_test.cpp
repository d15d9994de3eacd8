#include "models/record_reader.h"
#include "support/local_zone.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <future>
#include <ostream>
#include <vector>

// Stored local date-times are built without Qt's local-time lock; the result must be the very
// QDateTime that QDateTime(date, time) gives, across offset changes, gaps and repeated hours.

namespace {

// Everything a caller can see of the two values.
void expectSame(const QDateTime &made, QDate date, QTime time)
{
    const QDateTime qt(date, time);
    const QString at = date.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(Qt::ISODateWithMs);
    ASSERT_EQ(made.isValid(), qt.isValid()) << qPrintable(at);
    EXPECT_EQ(made.timeSpec(), qt.timeSpec()) << qPrintable(at);
    if (!qt.isValid())
        return;
    EXPECT_EQ(made, qt) << qPrintable(at);
    EXPECT_EQ(made.toMSecsSinceEpoch(), qt.toMSecsSinceEpoch()) << qPrintable(at);
    EXPECT_EQ(made.offsetFromUtc(), qt.offsetFromUtc()) << qPrintable(at);
    EXPECT_EQ(made.isDaylightTime(), qt.isDaylightTime()) << qPrintable(at);
    EXPECT_EQ(made.toString(Qt::ISODateWithMs), qt.toString(Qt::ISODateWithMs)) << qPrintable(at);
    EXPECT_EQ(made.date(), qt.date()) << qPrintable(at);
    EXPECT_EQ(made.time(), qt.time()) << qPrintable(at);
    // Arithmetic on the value goes through the zone again and must land where Qt's does.
    EXPECT_EQ(made.addSecs(3600), qt.addSecs(3600)) << qPrintable(at);
    EXPECT_EQ(made.addDays(1).time(), qt.addDays(1).time()) << qPrintable(at);
    EXPECT_EQ(made.toUTC(), qt.toUTC()) << qPrintable(at);
}

// Every quarter of an hour (and a few odd milliseconds) of the days around each date.
void expectDaysSame(const std::vector<QDate> &days)
{
    for (const QDate &centre : days) {
        for (int shift = -1; shift <= 1; ++shift) {
            const QDate date = centre.addDays(shift);
            for (int minute = 0; minute < 24 * 60; minute += 15) {
                const QTime time = QTime(0, 0).addSecs(minute * 60).addMSecs(minute % 7 == 0 ? 999 : 0);
                expectSame(records::localDateTime(date, time), date, time);
            }
        }
    }
}

struct ZoneCase
{
    const char *zone;
    std::vector<QDate> days; // offset changes and plain days
};

void PrintTo(const ZoneCase &c, std::ostream *out)
{
    *out << c.zone;
}

class LocalDateTimeZones : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(LocalDateTimeZones, EveryTimeOfTheDaysAroundAnOffsetChangeIsQtsOwn)
{
    const LocalZone zone(GetParam().zone);
    expectDaysSame(GetParam().days);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalDateTimeZones,
    ::testing::Values(
        // Spring forward (02:00 missing), fall back (01:00 twice), a plain summer day.
        ZoneCase{"America/New_York", {QDate(2025, 3, 9), QDate(2025, 11, 2), QDate(2025, 7, 1)}},
        // Summer time until 2016, then +03:00 for good from 7 September 2016.
        ZoneCase{"Europe/Istanbul",
                 {QDate(2015, 3, 29), QDate(2015, 11, 8), QDate(2016, 3, 27), QDate(2016, 9, 7), QDate(2026, 1, 5)}},
        // Half an hour of summer time.
        ZoneCase{"Australia/Lord_Howe", {QDate(2025, 4, 6), QDate(2025, 10, 5)}},
        // Samoa skipped 30 December 2011 whole.
        ZoneCase{"Pacific/Apia", {QDate(2011, 12, 30)}},
        // An offset of local mean time in seconds, the start of summer time in 1982 and its end in 2007.
        ZoneCase{"Asia/Baghdad", {QDate(1900, 6, 1), QDate(1982, 5, 1), QDate(2007, 10, 1)}},
        ZoneCase{"UTC", {QDate(2026, 12, 16)}}));

TEST(LocalDateTime, ReadTextsGiveTheSameDateTimesAsQt)
{
    const LocalZone zone("America/New_York");
    const struct
    {
        const char *text;
        QDate date;
        QTime time;
    } cases[] = {
        {"2025-03-09T01:59:59.999", QDate(2025, 3, 9), QTime(1, 59, 59, 999)},
        {"2025-03-09 02:30:00", QDate(2025, 3, 9), QTime(2, 30)}, // in the gap: invalid, as Qt has it
        {"2025-11-02T01:30:00.000", QDate(2025, 11, 2), QTime(1, 30)}, // the repeated hour
        {"2025-11-02T12:00:00", QDate(2025, 11, 2), QTime(12, 0)},
        {"2024-06-15", QDate(2024, 6, 15), QTime(0, 0)},
    };
    for (const auto &c : cases) {
        const std::optional<QDateTime> parsed = records::parseIsoDateTime(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        expectSame(*parsed, c.date, c.time);
    }
}

TEST(LocalDateTime, AChangedZoneIsFollowedAtOnce)
{
    const QDate date(2025, 11, 2);
    const QTime time(1, 30);
    {
        const LocalZone zone("America/New_York");
        expectSame(records::localDateTime(date, time), date, time);
    }
    {
        const LocalZone zone("Europe/London");
        expectSame(records::localDateTime(date, time), date, time);
        expectSame(records::localDateTime(QDate(2025, 10, 26), time), QDate(2025, 10, 26), time);
    }
    const LocalZone zone("Asia/Baghdad");
    expectSame(records::localDateTime(date, time), date, time);
}

TEST(LocalDateTime, ThreadsReadingAtOnceGetQtsValues)
{
    const LocalZone zone("Europe/Istanbul");
    std::vector<std::pair<QDate, QTime>> values;
    for (int i = 0; i < 4000; ++i)
        values.emplace_back(QDate(2014, 1, 1).addDays(i % 1200), QTime(0, 0).addSecs((i * 7919) % 86400));
    std::vector<qint64> expected;
    for (const auto &[date, time] : values)
        expected.push_back(QDateTime(date, time).toMSecsSinceEpoch());
    std::vector<std::future<int>> readers;
    for (int t = 0; t < 4; ++t)
        readers.push_back(std::async(std::launch::async, [&] {
            int wrong = 0;
            for (size_t i = 0; i < values.size(); ++i) {
                const QDateTime made = records::localDateTime(values[i].first, values[i].second);
                wrong += made.timeSpec() != Qt::LocalTime || made.toMSecsSinceEpoch() != expected[i];
            }
            return wrong;
        }));
    for (auto &reader : readers)
        EXPECT_EQ(reader.get(), 0);
}

} // namespace
