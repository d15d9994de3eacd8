#pragma once

#include <QString>

// The calls that led here, as text for the debug log: one frame a line, "#0 " the caller of
// currentStackTrace, each line the function's name where the library exports it, else the file and
// offset. It holds names and addresses only, never a value.
namespace core {

QString currentStackTrace();

} // namespace core
