#pragma once

#include <Qt>

class QBoxLayout;
class QWidget;

// Puts `part` at the end of `row` while `holder` is at least `threshold` wide, else at the end of
// `column` (under the row, across its width), and moves it again each time the holder's width
// crosses the threshold. `row` and `column` are layouts inside the holder.
void besideOrUnder(QWidget *holder, QBoxLayout *row, QBoxLayout *column, QWidget *part, int threshold,
                   Qt::Alignment besideAlignment = {});
