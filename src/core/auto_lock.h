#pragma once

#include <QString>

namespace core {

// The owner's auto-lock time: how long the program may stand unused or away before it asks for
// the PIN again (setting "security_auto_lock_seconds").
inline constexpr int defaultAutoLockSeconds = 3600;
inline constexpr int unreadableAutoLockSeconds = 120;
inline constexpr int minimumAutoLockSeconds = 60;
inline constexpr int maximumAutoLockSeconds = 86400;

// The stored text as whole seconds: unreadable text counts as 120, the value is held to 60..86400.
int autoLockSeconds(const QString &stored);

} // namespace core
