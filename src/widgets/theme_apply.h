#pragma once

#include <QEvent>
#include <QString>

class QWidget;

// Puts the theme of a language and mode on the application (the program's style, palette, style
// sheet, default font), sets the translation engine's language and the layout direction (ku, ar,
// fa right to left), and
// tells every widget that the language changed. The language's faces travel with the application
// font, not with the style sheet, so a language switch does not restyle every widget.
void applyInterfaceLanguage(const QString &language, const QString &themeMode);

// Marks a label as a title (role "title" in the style sheet) and gives it the title face of the
// active language; applyInterfaceLanguage keeps the face of every live title up to date.
void setTitleRole(QWidget *label);

// Makes every live widget take up the application font again, parents before children. Qt does
// not pass a new application font down to widgets under a style sheet by itself; a window that
// sets a font of its own calls this after it.
void refreshWidgetFonts();

// Leaves the widget, with all below it, out when applyInterfaceLanguage and refreshWidgetFonts
// pass a language or font change to every widget (a hidden page); catchUpDeferred() gives it the
// changes it missed (when it is shown again) and ends the deferral.
void deferLanguageChanges(QWidget *root);
bool languageChangesDeferred(const QWidget *root);
void catchUpDeferred(QWidget *root);

// A style sheet of a widget's own that holds its rules for both themes: `both` in each, `light` and
// `dark` in the theme they name, under the selector (the widget itself and all below it for "*").
// The theme is read from a flag that a switch puts on every window, so a switch only polishes the
// widget again; a window made since the last switch takes the rules of the active theme.
QString themedSheet(const QString &both, const QString &light, const QString &dark,
                    const QString &selector = QStringLiteral("*"));
// Sets the themed sheet only when it differs from the one the widget has from here: setting a
// sheet restyles the widget and all below it.
void setThemedSheet(QWidget *widget, const QString &both, const QString &light, const QString &dark,
                    const QString &selector = QStringLiteral("*"));

// Sent to each widget a theme switch styles again, once its new colours are in place: what is
// drawn from the colours around a widget (a button's glyph) is drawn again on it.
QEvent::Type themeRestyledEvent();
