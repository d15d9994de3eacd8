#pragma once

#include <QString>

namespace core {

// The shortest text that reads back to the same double, with ".0" for integral values and exponent
// form from 1e21 or below 1e-6: "1310.0", "0.5", "1e+21", "1.5e-7". NaN and infinities read
// "NaN", "Infinity", "-Infinity".
QString shortestNumberText(double value);

} // namespace core
