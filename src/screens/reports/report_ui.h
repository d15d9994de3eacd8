#pragma once

#include <QColor>
#include <QDate>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Text;

// The small display pieces the reports, operations and dashboard pages share.
namespace report_ui {

// A meaning colour as text ink: deepened on the light theme so it stays readable on cards.
QColor ink(const QColor &color);
// The card surface and its hairline for the active theme.
QColor cardColor();
QColor lineColor();
QColor textColor();
// The text as one first-strong isolate, so an amount keeps its order inside a line of the other
// direction.
QString isolate(const QString &text);

// A rounded card with a vertical layout; accent tints the border when valid.
QFrame *card(QWidget *parent, QVBoxLayout **layout, const QColor &accent = {});
// A translated label (Kurdish source) in a colour, size and weight.
Text *label(const QString &kurdish, QWidget *parent, const QColor &color = {}, int pointSize = 0, bool bold = false);
// A label that shows the given text as it is (amounts, counts, per-language literals), its numbers
// isolated in a right-to-left line.
QLabel *plain(const QString &shown, QWidget *parent, const QColor &color = {}, int pointSize = 0, bool bold = false);
// A value tile: label above a large value and an optional subtitle, in the tile colour.
QFrame *tile(QWidget *parent, const QString &kurdishLabel, const QString &value, const QColor &color,
             const QString &subtitle = {}, char16_t icon = 0);
// A labelled bar filled to progress (0..1) with its text at the end; `dot` puts a dot of the
// colour before the label.
QFrame *progressLine(QWidget *parent, const QString &kurdishLabel, double progress, const QString &valueText,
                     const QColor &color, bool dot = false);
// A chip button; checked draws it in gold.
QPushButton *chip(const QString &kurdish, bool checked, QWidget *parent);
// The days a figure covers, in the page's words: "01/03/2026 to 20/03/2026", "up to 20/03/2026"
// without a first day, the one date for a single day. Each date is isolated.
QString windowCaption(const std::optional<QDate> &from, const QDate &to);
// A whole percent of a ratio: rounded half away from zero, then "%".
QString percent(double ratio);
// Lays widgets into a grid of the given number of columns.
void grid(QBoxLayout *into, const QList<QWidget *> &items, int columns);

} // namespace report_ui
