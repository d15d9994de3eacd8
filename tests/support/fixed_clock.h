#pragma once

#include "qt_printers.h"

#include "core/clock.h"

// Fixes "now" for the lifetime of the object.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &moment) { core::Clock::setNow(moment); }
    ~FixedClock() { core::Clock::reset(); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    void advance(std::chrono::microseconds by) { core::Clock::advance(by); }
};
