#pragma once

#include <QString>

namespace format {

// Unicode isolates. An amount set between FSI and PDI keeps its own order and stays whole inside
// right-to-left words ("ماوە: ⁨235,800 دینار⁩"); the money texts below come isolated.
inline constexpr char16_t kFirstStrongIsolate = 0x2068;
inline constexpr char16_t kLeftToRightIsolate = 0x2066;
inline constexpr char16_t kRightToLeftIsolate = 0x2067;
inline constexpr char16_t kPopDirectionalIsolate = 0x2069;

// The text between FSI and PDI; an empty text, or one that is already isolated as a whole, is
// returned as it is. With right-to-left letters, a signed number in it is put between RLI and PDI,
// so that it reads sign first from the right ("-250 دولار").
QString isolated(const QString &text);
// In a text with right-to-left letters, every run of a number (with its separators, sign, percent
// sign and an adjacent currency code such as "IQD") that stands outside an isolate is put between
// LRI and PDI, a signed one between RLI and PDI. A code of letters and digits ("INV-7", "A15") is
// isolated whole, together with the Latin words of the name it stands in ("Galaxy A15 Pro").
// Any other text is returned as it is.
QString isolateNumbers(const QString &text);
// The text without isolate marks (for comparing or reading a shown amount back).
QString withoutIsolates(const QString &text);

} // namespace format
