#pragma once

#include <QString>
#include <QStringList>

namespace portable_tables {

// The tables a business snapshot carries, in snapshot order (first industry_operations, last
// settings). Change capture and the delta baseline are derived from it.
const QStringList &names();

// Portable tables that never get row capture triggers: the settings table has its own, the ledger
// is rebuilt from documents, and the rest are local bookkeeping.
const QStringList &captureExclusions();

} // namespace portable_tables

namespace portable_tables {

// The largest magnitude a number from a backup or sync file may have to be taken as a whole
// number: every integer up to 2^53 is exact in a JSON double.
constexpr double maxWholeNumber = 9007199254740992.0;

// A JSON number from a backup or sync file, truncated to a whole number. A value that is not
// finite or lies beyond 2^53 fails with a FormatError naming the field and the value as written.
qint64 wholeNumber(double value, const QString &field);

} // namespace portable_tables
