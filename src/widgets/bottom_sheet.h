#pragma once

class QDialog;

// A dialog shown as a sheet that rises from the bottom edge of its window: no title frame, its top
// corners rounded (what lies outside them is not part of the sheet), sized as sheet_geometry::place
// sizes a sheet, centred across the window and standing on the window's bottom edge, inside the
// screen.
namespace bottom_sheet {

// Takes the title frame away and rounds the top corners by the radius; after each resize of the
// shown sheet the corners are rounded again and the sheet stands again on the window's bottom.
void dress(QDialog *dialog, int radius = 28);

// Moves the dialog so that its bottom stands on its window's bottom edge, centred across it, and
// kept inside the screen's available area.
void moveToBottom(QDialog *dialog);

// Each time the dialog is shown: sheet_geometry::place(dialog, width), then moveToBottom.
void placeWhenShown(QDialog *dialog, int width = 0);

} // namespace bottom_sheet
