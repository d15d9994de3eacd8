#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

// The one source of "now". Tests fix it with core::Clock::setNow / core::Clock::reset.
namespace core {

class Clock
{
public:
    // Local time.
    static QDateTime now();
    static QDateTime nowUtc();
    static QDate today();
    // Microseconds and milliseconds since the Unix epoch.
    static qint64 epochMicros();
    static qint64 epochMillis();
    // A monotonic reading for measuring elapsed time; follows the fixed time while one is set.
    static std::chrono::microseconds steady();

    // Fixes "now" at the given moment; advance() moves it on.
    static void setNow(const QDateTime &moment);
    static void advance(std::chrono::microseconds by);
    static void reset();
    static bool isFixed();
};

// ISO-8601 text of a local time without a zone ("2026-12-15T10:20:30.123"), microseconds only when
// not zero.
QString isoLocal(const QDateTime &moment);
// ISO-8601 UTC text with "Z" ("2026-12-15T07:20:30.123Z").
QString isoUtc(const QDateTime &moment);
QString nowIsoLocal();
QString nowIsoUtc();

// Fixes the process's local time zone once. Where the C library would otherwise look at the
// system's zone file again on every local-time conversion (no TZ in the environment), it names
// that file in TZ, so conversions reuse the zone read the first time. Idempotent.
void resolveLocalTimeZone();

// Month arithmetic that carries an overflowing day forward (31 Jan + 1 month = 3 Mar).
QDate addMonthsCarry(const QDate &date, int months);

} // namespace core
