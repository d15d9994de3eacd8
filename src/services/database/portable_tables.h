#pragma once

#include <QStringList>

namespace portable_tables {

// The tables a business snapshot carries, in snapshot order (first industry_operations, last
// settings). Change capture and the delta baseline are derived from it.
const QStringList &names();

// Portable tables that never get row capture triggers: the settings table has its own, the ledger
// is rebuilt from documents, and the rest are local bookkeeping.
const QStringList &captureExclusions();

} // namespace portable_tables
