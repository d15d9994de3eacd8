/*
 * Turns the stored setting into seconds within the bounds: " 30 " gives 60, "abc" gives 120.
 */
#include "core/auto_lock.h"

#include <algorithm>

namespace core {

int autoLockSeconds(const QString &stored)
{
    bool ok = false;
    const int seconds = stored.trimmed().toInt(&ok);
    return std::clamp(ok ? seconds : unreadableAutoLockSeconds, minimumAutoLockSeconds, maximumAutoLockSeconds);
}

} // namespace core
