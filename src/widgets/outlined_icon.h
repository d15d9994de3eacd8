#pragma once

#include <QColor>

class QAbstractButton;
class QPixmap;

// Outlined Material icons. The bundled icon font holds the filled forms only: the outlined form
// of a glyph is its contour, stroked at the icon's size instead of filled.
namespace icons {

// The glyph's contour in the colour, on a transparent square of the size (drawn at twice the
// pixels for sharp edges).
QPixmap outlinedGlyph(char16_t glyph, const QColor &color, int size);
// As setButtonIcon, with the glyph drawn as its contour; setButtonIcon gives the filled form back.
void setOutlinedButtonIcon(QAbstractButton *button, char16_t glyph, const QColor &color, int size = 20);

} // namespace icons
