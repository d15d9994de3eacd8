#pragma once

class QDialog;
class QWidget;

// A dialog drawn as a sheet of its window: an outline of its own on the surface colour, at least
// a readable width, and while it is open the window behind it dimmed. The dim is a child of that
// window, painted by the window itself, so it needs no window manager or compositor; a desktop
// without one still shows the sheet apart from the page under it.
namespace sheet_frame {

// The widest a sheet asks for when its content would make it narrower: a prompt of one field and
// two buttons still opens wide enough to read as a sheet, not as a strip.
inline constexpr int kMinimumWidth = 420;

// Frames the dialog. `minimumWidth` is kept within the window it opens over.
void frame(QDialog *dialog, int minimumWidth = kMinimumWidth);

// The dim over the window while a framed dialog of it is open, or null.
QWidget *backdropOf(const QWidget *window);

} // namespace sheet_frame
