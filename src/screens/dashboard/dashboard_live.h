#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QBoxLayout;
class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;
class Text;

// The dashboard is made once. Each widget below that depends on the state, the language or the
// theme has a part (screens/common/live_part) that draws it again into the same widget.
namespace dashboard_live {

using Words = std::function<QString()>;
using Hue = std::function<QColor()>;

// The colour (as ink for the theme), size and weight of a label; its sheet is set only when it
// changed.
void paint(QLabel *label, const QColor &color, int pointSize = 0, bool bold = false);
// A label showing what `words` gives, its numbers isolated, in the colour `hue` gives.
QLabel *label(QWidget *parent, Words words, Hue hue = {}, int pointSize = 0, bool bold = false);
// A label translated from its Kurdish text on every language change, in a colour of its own.
Text *kurdish(const QString &kurdish, QWidget *parent, const QColor &color = {}, int pointSize = 0, bool bold = false);
// A Kurdish text chosen anew at each drawing (one of two, by the state), translated.
Text *kurdish(Words kurdish, QWidget *parent, Hue hue = {}, int pointSize = 0, bool bold = false);
// A report card on the theme's surface, its border in the colour `accent` gives (the theme's
// line colour without one).
QFrame *card(QWidget *parent, QVBoxLayout **layout, Hue accent = {});
// An icon label: the glyph and colour `glyph` and `hue` give, kept readable on the theme.
QLabel *icon(QWidget *parent, int size, std::function<char16_t()> glyph, Hue hue);
QLabel *icon(QWidget *parent, int size, char16_t glyph, const QColor &color);
// Draws the icon on a label, only when the glyph or its shown colour changed.
void showIcon(QLabel *label, char16_t glyph, const QColor &color, int size);
// Starts a new drawing of a dashboard: what perDrawing() keeps is worked out again.
void newDrawing();
int drawingNumber();
// The value `compute` gives, worked out once per drawing however many parts read it.
template<class Value>
std::function<Value()> perDrawing(std::function<Value()> compute)
{
    struct Kept
    {
        int drawing = -1;
        Value value{};
    };
    auto kept = std::make_shared<Kept>();
    return [kept, compute = std::move(compute)] {
        const int now = drawingNumber();
        if (kept->drawing != now) {
            kept->value = compute();
            kept->drawing = now;
        }
        return kept->value;
    };
}

// Lays the items into a grid of `columns()` columns; they move only when that count changes.
void grid(QBoxLayout *into, const QList<QWidget *> &items, std::function<int()> columns, int spacing = 10);

} // namespace dashboard_live
