#pragma once

#include <QString>

namespace core {

// The application's version, as uploads, evidence and the update check report it.
inline const QString applicationVersion = QStringLiteral("7.1.50");

// The version the globalization centre and its readiness report name ZELTO Global by.
inline const QString globalVersion = QStringLiteral("4.3.0");

} // namespace core
