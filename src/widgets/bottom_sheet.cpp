/*
 * Turns a dialog into a frameless sheet with a rounded mask and keeps it at the bottom of its
 * window. dress installs an event filter that cuts the mask anew on show and resize, and calls
 * moveToBottom when a visible sheet changes size. placeWhenShown hands the same moveToBottom to
 * the sheet geometry code. Dynamic properties on the dialog mark what has been set up, so repeated
 * calls add nothing.
 */
#include "widgets/bottom_sheet.h"

#include "widgets/sheet_geometry.h"

#include <QDialog>
#include <QEvent>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace bottom_sheet {

namespace {

// The region of the sheet: its rectangle with the two top corners rounded.
QRegion sheetRegion(const QSize &size, int radius)
{
    // Capped at half the shorter side so that the arcs fit: a 300 by 40 sheet with radius 28 gets
    // 20.
    const qreal r = std::min<qreal>(radius, std::min(size.width(), size.height()) / 2.0);
    QPainterPath path;
    path.moveTo(0, size.height());
    path.lineTo(0, r);
    path.arcTo(QRectF(0, 0, 2 * r, 2 * r), 180, -90);
    path.lineTo(size.width() - r, 0);
    path.arcTo(QRectF(size.width() - 2 * r, 0, 2 * r, 2 * r), 90, -90);
    path.lineTo(size.width(), size.height());
    path.closeSubpath();
    return QRegion(path.toFillPolygon().toPolygon());
}

class Rounding : public QObject
{
public:
    Rounding(QDialog *dialog, int radius) : QObject(dialog), m_radius(radius) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto *dialog = static_cast<QDialog *>(watched);
            // A mask keeps its old shape when the widget changes size, so a grown sheet would be
            // cut off without this.
            dialog->setMask(sheetRegion(dialog->size(), m_radius));
            // A sheet whose content grows once it is up still stands on the window's bottom edge.
            if (event->type() == QEvent::Resize && dialog->isVisible())
                moveToBottom(dialog);
        }
        return false;
    }

private:
    int m_radius;
};

} // namespace

void dress(QDialog *dialog, int radius)
{
    // A second call would stack another filter; the radius of the first call stays.
    if (!dialog || dialog->property("zeltoBottomSheet").toBool())
        return;
    dialog->setProperty("zeltoBottomSheet", true);
    // Changing a window flag hides a widget that is already shown, so this belongs before the
    // dialog is shown.
    dialog->setWindowFlag(Qt::FramelessWindowHint, true);
    dialog->setMask(sheetRegion(dialog->size(), radius));
    dialog->installEventFilter(new Rounding(dialog, radius));
}

void moveToBottom(QDialog *dialog)
{
    if (!dialog)
        return;
    const QWidget *parent = dialog->parentWidget();
    const QWidget *owner = parent ? parent->window() : nullptr;
    const QRect available = sheet_geometry::availableArea(dialog);
    const QSize extra = (dialog->frameGeometry().size() - dialog->size()).expandedTo(QSize(0, 0));
    QRect frame(dialog->frameGeometry().topLeft(), dialog->size() + extra);
    if (owner && owner->isVisible()) {
        const QRect window = owner->geometry();
        frame.moveLeft(window.center().x() - frame.width() / 2);
        frame.moveBottom(window.bottom());
    } else if (!available.isEmpty()) {
        frame.moveLeft(available.center().x() - frame.width() / 2);
        frame.moveBottom(available.bottom());
    }
    if (!available.isEmpty()) {
        // With an area from 0 to 1919 and a width of 400, the left edge may reach 1520. A frame
        // wider than the area would put the upper limit below the lower one, which std::clamp
        // forbids; std::max then pins it to the left edge.
        frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - frame.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() - frame.height() + 1)));
    }
    dialog->move(frame.topLeft());
}

void placeWhenShown(QDialog *dialog, int width)
{
    if (dialog && !dialog->property("zeltoBottomPlaced").toBool()) {
        dialog->setProperty("zeltoBottomPlaced", true);
        sheet_geometry::placeWhenShown(dialog, width, moveToBottom);
    }
}

} // namespace bottom_sheet
