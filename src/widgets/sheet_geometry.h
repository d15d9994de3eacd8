#pragma once

#include <QRect>

#include <functional>

class QDialog;
class QWidget;

// Where sheets and dialogs open: centred on the window they belong to and never larger than the
// screen's available area, frame included. Content that does not fit scrolls inside the sheet.
namespace sheet_geometry {

// The available area (without task bars and docks) of the screen the widget's window is on.
QRect availableArea(const QWidget *widget);

// Sizes and places the dialog: `width` > 0 asks for that width (bounded by its window and the
// screen), otherwise the dialog keeps its width. The height is what the content asks for at that
// width, at most the room on the screen; content taller than the room moves into a scroll area of
// the dialog's own ("sheetScrollArea"). The frame is centred on the parent window (on the screen
// without one) and then moved inside the available area.
void place(QDialog *dialog, int width = 0);

// Runs place(dialog, width) each time the dialog is shown, for a dialog that must open whole even
// where no application-wide placement runs: without it Qt centres the dialog on its parent with a
// guessed frame, and a tall dialog ends a few pixels past the screen's edge. `then` runs after each
// placing (a bottom sheet moves itself onto the window's bottom edge).
void placeWhenShown(QDialog *dialog, int width = 0, std::function<void(QDialog *)> then = {});

// The area a sheet that dims the whole window takes: the window's area on the screen, inside the
// available area.
QRect overlayArea(const QWidget *window);

} // namespace sheet_geometry
