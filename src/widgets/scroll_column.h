#pragma once

#include <QMargins>

class QVBoxLayout;
class QWidget;

// Fills `owner` with a frameless scroll area that follows its width, over a widget holding a column
// with the given margins and spacing (-1: the style's). Returns the column; the widget scrolled
// is its parentWidget().
QVBoxLayout *scrollColumnIn(QWidget *owner, const QMargins &margins, int spacing = -1);
