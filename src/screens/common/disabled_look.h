#pragma once

#include <QString>

class QPushButton;

// How a disabled button without a fill of its own reads in either theme: its text and outline take
// the theme's disabled grey (ZeltoContrast::disabledText), well below the contrast of the page's
// text, so an unavailable action does not look like one the owner can press.
namespace disabled_look {

// The ":disabled" rule for `selector` in the active theme, for a sheet that styles its buttons.
QString outlineRule(const QString &selector = QStringLiteral("QPushButton"));
// For a button drawn by the application sheet (outlined, text or flat): the rule as its own sheet,
// set again in the theme of the moment whenever its page's parts are shown anew.
void fadeWhenDisabled(QPushButton *button);

} // namespace disabled_look
