#pragma once

#include <QString>

#include <chrono>

namespace enterprise_ui {

// How long a copied secret stays on the clipboard.
inline constexpr std::chrono::milliseconds kSecretClipboardLifetime{30000};

// Puts a one-time secret on the clipboard and clears it after the lifetime, unless something else
// was copied meanwhile.
void copySecret(const QString &secret, std::chrono::milliseconds lifetime = kSecretClipboardLifetime);

} // namespace enterprise_ui
