#pragma once

#include <Qt>

class QLabel;

// QLabel resolves a leading or trailing alignment by the direction of its own text, so a text that
// starts with a Latin word, a number or an isolate stands flush left on a right-to-left page, and
// a figure drifts to the other side of its column from the heading above it. These align a label
// the way its page reads instead, and keep it so when the page's direction changes.
namespace pageAlignment {

// The alignment made absolute for a direction: leading is right on a right-to-left page.
Qt::Alignment resolved(Qt::Alignment alignment, Qt::LayoutDirection direction);

// The property holding the alignment a label was asked to follow.
inline constexpr const char *wantedProperty = "pageAlignment";

// Sets the label's alignment (leading, trailing, left, right, centre) as seen on its page.
void follow(QLabel *label, Qt::Alignment alignment);

} // namespace pageAlignment
