#pragma once

#include <QString>

class QApplication;

// Puts the theme of a language and mode on the application (palette, style sheet, default font),
// sets the translation engine's language and the layout direction (ku, ar, fa right to left), and
// tells every widget that the language changed.
void applyInterfaceLanguage(const QString &language, const QString &themeMode);
