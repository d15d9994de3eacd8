#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

// Code 39 bar codes of invoice numbers: the standard character table, the cleaning of a number
// into data characters, and the bar layout across a given width. No check character is added.
namespace code39 {

inline constexpr double kNarrow = 1;
inline constexpr double kWide = 2.55;
// After every character, the last one included.
inline constexpr double kGap = 1;

// The nine elements (bar, space, ..., bar) of a character, "n" narrow and "w" wide; none for a
// character outside the table.
std::optional<QString> pattern(QChar character);
// Upper-cased, every character other than digits, capitals, ".", blank, "$", "/", "+", "%" and
// "-" replaced by "-".
QString cleanInvoiceNumber(const QString &number);
// "*", the text, "*".
QString symbolOf(const QString &text);
// Units across the whole symbol of the text (characters outside the table count as "-").
double totalUnits(const QString &text);

struct Bar
{
    double x = 0;
    double width = 0;
};
// The bars of the symbol of the text laid across the width, from x = 0.
QList<Bar> bars(const QString &text, double width);

} // namespace code39
