#pragma once

#include <QString>

// Texts joined from pieces of both directions, set so that each piece keeps its own order on a
// right-to-left page.
namespace format {

// A sign written before an amount ("- ", "+ ", "+") and the amount (isolated or not) as one
// isolate, so that the sign stays beside the digits instead of being drawn past the currency on a
// right-to-left page ("200,000 IQD -").
QString signedAmount(const QString &sign, const QString &amount);

// A currency choice: its label, " • " and its code; the code alone when the label is the code
// itself (no "IQD • IQD"). Isolated where the label is right to left.
QString currencyChoiceText(const QString &label, const QString &code);

// A line joined from pieces ("SO-0001 • customer", "paid • 40,000 IQD • total: 0 IQD") read in
// the interface's direction whatever piece comes first: in a right-to-left interface a text with
// right-to-left letters goes between RLI and PDI with its numbers and codes isolated; any other
// text as isolated() makes it.
QString pageLine(const QString &text);

// A paragraph shown whole in a label ("PDF شامل سربرگ …", "Offline-first و …"): in a
// right-to-left interface a text with right-to-left letters that starts with a Latin word gets a
// right-to-left mark in front, so that it reads from the right; any other text (one that opens with
// an isolate included) is returned as it is.
QString pageParagraph(const QString &text);

} // namespace format
