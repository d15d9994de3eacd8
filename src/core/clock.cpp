/*
 * Keeps time as microseconds since the epoch and derives dates and texts from that count. One
 * optional fixed time, shared by the whole process, replaces both the system clock and the steady
 * clock while it is set. QDateTime holds milliseconds only, so the ISO texts get the finer digits
 * back from the fixed time.
 */
#include "core/clock.h"

#include <QtGlobal>

#include <optional>

namespace core {
namespace {

struct FixedTime
{
    qint64 epochMicros = 0;
};

std::optional<FixedTime> &fixedTime()
{
    static std::optional<FixedTime> value;
    return value;
}

qint64 systemEpochMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QDateTime fromEpochMicros(qint64 micros, Qt::TimeSpec entry)
{
    QDateTime moment = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC);
    return entry == Qt::UTC ? moment : moment.toLocalTime();
}

QString fraction(qint64 micros)
{
    // Adding a million keeps the remainder positive before 1970: -1 gives ".999999", and 1234005
    // gives ".234005".
    const qint64 within = ((micros % 1000000) + 1000000) % 1000000;
    const qint64 millis = within / 1000;
    const qint64 rest = within % 1000;
    QString text = QStringLiteral(".%1").arg(millis, 3, 10, QLatin1Char('0'));
    if (rest != 0)
        text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

// The microseconds of a moment: Qt keeps milliseconds, the fixed clock may carry more.
qint64 microsOf(const QDateTime &moment)
{
    // Only a moment in the fixed time's own millisecond gets its microseconds: with 5000123 fixed,
    // a moment at 5000 ms yields 5000123, one at 5001 ms yields 5001000.
    const auto &fixed = fixedTime();
    const qint64 millis = moment.toMSecsSinceEpoch();
    if (fixed && fixed->epochMicros / 1000 == millis)
        return fixed->epochMicros;
    return millis * 1000;
}

} // namespace

QDateTime Clock::now()
{
    return fromEpochMicros(epochMicros(), Qt::LocalTime);
}

QDateTime Clock::nowUtc()
{
    return fromEpochMicros(epochMicros(), Qt::UTC);
}

QDate Clock::today()
{
    return now().date();
}

qint64 Clock::epochMicros()
{
    const auto &fixed = fixedTime();
    return fixed ? fixed->epochMicros : systemEpochMicros();
}

qint64 Clock::epochMillis()
{
    return epochMicros() / 1000;
}

std::chrono::microseconds Clock::steady()
{
    if (fixedTime())
        return std::chrono::microseconds(fixedTime()->epochMicros);
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void Clock::setNow(const QDateTime &moment)
{
    fixedTime() = FixedTime{moment.toMSecsSinceEpoch() * 1000};
}

void Clock::advance(std::chrono::microseconds by)
{
    // Without a fixed time, the system's present one is fixed first; from then on the clock moves
    // only through advance() or setNow(), until reset().
    auto &fixed = fixedTime();
    if (!fixed)
        fixed = FixedTime{systemEpochMicros()};
    fixed->epochMicros += by.count();
}

void Clock::reset()
{
    fixedTime().reset();
}

bool Clock::isFixed()
{
    return fixedTime().has_value();
}

QString isoLocal(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + fraction(microsOf(moment));
}

QString isoUtc(const QDateTime &moment)
{
    const QDateTime utc = moment.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + fraction(microsOf(moment))
        + QLatin1Char('Z');
}

QString nowIsoLocal()
{
    return isoLocal(Clock::now());
}

QString nowIsoUtc()
{
    return isoUtc(Clock::nowUtc());
}

QDate addMonthsCarry(const QDate &date, int months)
{
    if (!date.isValid())
        return date;
    // Counting in whole months carries a shift over year ends both ways: January 2026 less one is
    // 24311, which is December 2025. The days are then added to the first of that month, so 31
    // January 2026 plus one month is 1 February plus 30 days, 3 March.
    int totalMonths = date.year() * 12 + (date.month() - 1) + months;
    int year = totalMonths / 12;
    int month = totalMonths % 12 + 1;
    const QDate first(year, month, 1);
    return first.addDays(date.day() - 1);
}

void resolveLocalTimeZone()
{
#if defined(Q_OS_LINUX)
    // The static's initialiser runs once, even when several threads call. A TZ that is set but
    // empty is left as it is.
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("TZ") && !qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
        return true;
    }();
    Q_UNUSED(done);
#endif
}

} // namespace core
