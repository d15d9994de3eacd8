#pragma once

#include <QString>

namespace core {

// The application's version, as uploads, evidence and the update check report it.
inline const QString applicationVersion = QStringLiteral("7.1.50");

} // namespace core
