#pragma once

#include <QColor>
#include <QString>

class QBoxLayout;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class Text;

// Small building blocks of the customer, collection, quotation and contract sheets: labelled
// fields, notes and the icon glyphs they use. Every Kurdish text passed here is translated when
// drawn.
namespace sheet_kit {

namespace glyph {
constexpr char16_t edit = 0xe3c9;
constexpr char16_t personAdd = 0xe7fe;
constexpr char16_t save = 0xe161;
constexpr char16_t pdf = 0xe415;
constexpr char16_t receipt = 0xe8b0;
constexpr char16_t payments = 0xef63;
constexpr char16_t link = 0xe157;
constexpr char16_t info = 0xe88e;
constexpr char16_t people = 0xe7fb;
} // namespace glyph

inline const QColor kGold{0xD8, 0xA3, 0x3E};
inline const QColor kGreen{0x35, 0xC9, 0x78};
inline const QColor kRed{0xFF, 0x62, 0x6B};
inline const QColor kBlue{0x4B, 0x8F, 0xFF};
inline const QColor kGrey{0x7C, 0x87, 0x99};

// A translated label in the given size and colour.
Text *text(const QString &kurdish, QWidget *parent, double pointSize = 10, bool bold = false,
           const QColor &color = {});
// A label whose text is one of per-language literals, chosen anew on every language change.
Text *pickedLabel(QWidget *parent, const QString &ku, const QString &ar, const QString &fa, const QString &en,
                  const QString &tr = {});
// A label above a one-line field; returns the field.
QLineEdit *lineField(QBoxLayout *layout, QWidget *parent, const char *objectName, const QString &kurdishLabel,
                     const QString &value = {}, const QString &hint = {});
// A label above a field of about the given number of lines; returns the field.
QPlainTextEdit *multiLineField(QBoxLayout *layout, QWidget *parent, const char *objectName,
                               const QString &kurdishLabel, const QString &value, int lines);
// A small grey note under a field.
Text *note(QBoxLayout *layout, QWidget *parent, const QString &kurdish);
// The drag handle at the top of a bottom sheet.
QWidget *handleBar(QWidget *parent);
// A framed, rounded card with its own object name (the style sheet is keyed on it).
QFrame *card(QWidget *parent, const char *objectName, const QColor &border, bool dark = false, int radius = 14);
// A push button with an icon glyph before its translated label.
QPushButton *iconButton(const QString &kurdish, char16_t glyph, QWidget *parent, bool filled = false);
// Puts every label under the root that keeps the default alignment on the reading side of the
// root's direction, whatever the script of its own text (Latin names on a right-to-left page).
// Called again after a change of direction, it moves the labels it aligned to the new side.
void alignToReadingSide(QWidget *root);
// Shows a small progress circle in place of the button's icon while busy.
void setButtonBusy(QPushButton *button, bool busy, char16_t glyph);

} // namespace sheet_kit
