#pragma once

#include <QColor>

// Text colours that stay readable. A hue chosen for its meaning (gold, green, orange, a module's
// colour) is kept as far as the background allows: it is darkened on light backgrounds and
// lightened on dark ones until its WCAG contrast reaches the ratio.
namespace ZeltoContrast {

// WCAG 2 contrast ratio of two opaque colours (1 to 21).
double ratio(const QColor &a, const QColor &b);

// The hue, darkened or lightened just enough to reach `minimum` against `background` (the default
// leaves room for the anti-aliasing of small text, which draws lighter than its colour). A colour
// that already reaches it is returned as it is (alpha is dropped).
QColor readableOn(const QColor &hue, const QColor &background, double minimum = 5.3);

// What the hue laid over the ground at the opacity looks like (alpha dropped).
QColor blend(const QColor &hue, const QColor &ground, double opacity);
// What a tint of the hue at the opacity looks like over the surface of the active theme.
QColor overSurface(const QColor &hue, double opacity);

// A button fill in the hue, deepened just enough for light text on it to read.
QColor fillUnder(const QColor &hue, const QColor &text = Qt::white);

// readableOn against the surface of the active theme (white in the light theme).
QColor readable(const QColor &hue, double minimum = 5.3);
// readableOn against the surface of the light or the dark theme.
QColor readable(const QColor &hue, double minimum, bool light);

// The ratio to ask of text at a point size: the thin strokes of text below 9.5 points lose more
// to anti-aliasing, so they are given a darker (or lighter) shade.
double textMinimum(double pointSize);

// Secondary text: a grey that keeps 4.5:1 on the surfaces and backgrounds of its theme (the
// active theme when no brightness is given).
QColor mutedText(bool light);
QColor mutedText();
// The text and outline of a disabled button: about 3.5:1 on the surfaces of its theme, legible
// yet clearly below body and secondary text, so the button reads as unavailable.
QColor disabledText(bool light);
QColor disabledText();
// Secondary text in small captions (9 to 11 px): their thin strokes draw lighter than their
// colour, so the grey is deeper (lighter in the dark theme) than mutedText.
QColor captionText(bool light);
QColor captionText();
// Gold as a text colour: the accent on dark surfaces, a deeper gold on light ones (the accent
// itself stays the fill of buttons and tiles in both themes).
QColor accentText(bool light);
QColor accentText();

} // namespace ZeltoContrast
