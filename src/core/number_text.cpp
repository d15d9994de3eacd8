/*
 * Formats a double by taking its shortest round-trip digits and exponent from std::to_chars and
 * placing the decimal point by hand. NaN, infinities and zeros return early, because the digit
 * layout after them expects a finite, non-zero value.
 */
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace core {

QString shortestNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // -0.0 compares equal to 0, so only the sign bit tells them apart.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits and their decimal exponent, then laid out the way JavaScript
    // prints numbers.
    char buffer[64];
    // 1310 gives "1.31e+03", that is, digits 131 and exponent 3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const int exponent = std::stoi(text.substr(e + 1));
    const bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    const double magnitude = std::fabs(value);
    std::string out;
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        out += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        const size_t integerDigits = static_cast<size_t>(exponent) + 1;
        // Digits 131 with exponent 3 need four integer digits, so one zero is added: "1310.0".
        if (digits.size() <= integerDigits) {
            out = digits + std::string(integerDigits - digits.size(), '0') + ".0";
        } else {
            // 12.5 has digits 125 and exponent 1, so the point goes after two digits.
            out = digits.substr(0, integerDigits) + '.' + digits.substr(integerDigits);
        }
    } else {
        // 0.05 has the digit 5 and exponent -2, so one zero follows the point.
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

} // namespace core
