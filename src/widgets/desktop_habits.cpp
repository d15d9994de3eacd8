/*
 * Watches the events of the whole application through one filter and adjusts how widgets react to
 * the wheel, mouse releases, Enter, Ctrl+F and being shown. eventFilter sorts events by type and
 * hands the longer cases to helpers; returning true withholds the event from its receiver, false
 * lets it through. Two dynamic properties carry state on the widgets themselves: one marks a
 * dialog's main button, the other a window that has been placed. The last mouse press is
 * remembered in the filter object so that a release can be matched with it. Geometry is stored
 * only when settings were given.
 */
#include "widgets/desktop_habits.h"

#include "widgets/sheet_geometry.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QWidget *wheelControlOf(QWidget *widget)
{
    // A spin box or an editable combo box takes wheel events through its inner line edit.
    for (int depth = 0; widget && depth < 2; ++depth, widget = widget->parentWidget()) {
        if (DesktopHabits::isWheelControl(widget))
            return widget;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

bool holdsFocus(const QWidget *control)
{
    const QWidget *focused = QApplication::focusWidget();
    // The focus may sit in a child of the control, such as an inner editor, and still counts as
    // the control's.
    return focused && (focused == control || control->isAncestorOf(focused));
}

bool isPopup(const QWidget *widget)
{
    return widget->window()->windowType() == Qt::Popup;
}

constexpr const char *kMainAction = "zeltoMainAction";

// Reaches protected members of QObject and QWidget on any widget.
struct WidgetProbe : QLineEdit
{
    using QObject::receivers;
    using QWidget::event;
};

bool isEnterKey(const QKeyEvent *key)
{
    // The keypad's Enter carries KeypadModifier, which is masked out. Any other modifier, such as
    // Shift, makes it a different key press.
    return (key->key() == Qt::Key_Return && key->modifiers() == Qt::NoModifier)
        || (key->key() == Qt::Key_Enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
}

QList<QPushButton *> dialogButtons(const QDialog *dialog)
{
    QList<QPushButton *> own;
    // findChildren also descends into child windows, so the buttons of a dialog nested in this one
    // are sorted out by their window.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->window() == dialog)
            own.append(button);
    }
    return own;
}

} // namespace

DesktopHabits *DesktopHabits::install(QSettings *settings)
{
    // The application owns the filter and must exist by now. The settings are only pointed to, so
    // they have to stay valid as long as the filter does; null turns off saving and restoring
    // geometry.
    auto *habits = new DesktopHabits(settings, qApp);
    qApp->installEventFilter(habits);
    return habits;
}

DesktopHabits::DesktopHabits(QSettings *settings, QObject *parent) : QObject(parent), m_settings(settings) { }

bool DesktopHabits::isWheelControl(const QWidget *widget)
{
    // Scroll bars are sliders too, but the wheel is theirs.
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || (qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget));
}

void DesktopHabits::markMainAction(QPushButton *button)
{
    button->setProperty(kMainAction, true);
    button->setDefault(true);
}

QPushButton *DesktopHabits::mainAction(const QDialog *dialog)
{
    const QList<QPushButton *> buttons = dialogButtons(dialog);
    // Marked buttons are searched first, so a button that merely carries the default flag cannot
    // win over one chosen with markMainAction.
    for (QPushButton *button : buttons) {
        if (button->property(kMainAction).toBool())
            return button;
    }
    for (QPushButton *button : buttons) {
        if (button->isDefault())
            return button;
    }
    return nullptr;
}

bool DesktopHabits::answersEnter(const QWidget *field)
{
    const auto *edit = qobject_cast<const QLineEdit *>(field);
    // Named through WidgetProbe, the protected member still has the type of a QObject member
    // pointer, so it can be called on any line edit without casting it to WidgetProbe. It counts
    // the connections to returnPressed.
    return edit && (edit->*(&WidgetProbe::receivers))(SIGNAL(returnPressed())) > 0;
}

void DesktopHabits::settleMainAction(QDialog *dialog)
{
    // A button marked before it joined the dialog is made its default now; otherwise the dialog
    // would take the first button of the focus chain (often Cancel or a chip) on showing.
    if (QPushButton *button = mainAction(dialog)) {
        button->setDefault(false); // setDefault(true) on a button already flagged does nothing
        button->setDefault(true);
    }
}

QWidget *DesktopHabits::searchField(QWidget *window)
{
    if (!window)
        return nullptr;
    // The first match in findChildren's order wins. The visibility test skips fields on pages that
    // are hidden at the moment; an object name such as "customerSearch" matches, as case is
    // ignored.
    const auto edits = window->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        if (edit->isVisible() && edit->isEnabled() && edit->objectName().contains(QLatin1String("search"), Qt::CaseInsensitive))
            return edit;
    }
    return nullptr;
}

bool DesktopHabits::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter sees events for plain objects too; this test makes the cast below
    // valid.
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    // Polish comes before the first showing, when a policy set in the control's constructor is
    // already in place. Policies other than WheelFocus are kept.
    case QEvent::Polish:
        // Wheel focus would let a passing wheel take the focus and then the value.
        if (isWheelControl(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        break;
    case QEvent::Wheel:
        return filterWheel(widget, event);
    case QEvent::MouseButtonPress:
    // The second press of a double click arrives as this type, so it has to be recorded like a
    // first one.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return filterRelease(widget, event);
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Without a search field in the window the key goes on to its receiver as usual.
        if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
            if (QWidget *field = searchField(widget->window())) {
                field->setFocus(Qt::ShortcutFocusReason);
                if (auto *edit = qobject_cast<QLineEdit *>(field))
                    edit->selectAll();
                return true;
            }
        }
        if (isEnterKey(key) && answersEnter(widget) && qobject_cast<QDialog *>(widget->window())) {
            // The field's own Enter action runs; the dialog's main action does not run as well.
            (widget->*(&WidgetProbe::event))(event);
            // QLineEdit leaves Enter unaccepted after returnPressed. Qt passes a key on to the
            // parent unless it was both handled and accepted, so the dialog would otherwise click
            // its default button.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::Show:
        if (widget->isWindow()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget)) {
                fitDialog(widget);
                settleMainAction(dialog);
            } else if (isMainWindow(widget)) {
                placeWindow(widget);
            }
        }
        break;
    case QEvent::Resize:
    // placeWindow sets the mark, so sizes and positions a window goes through before that do not
    // overwrite the stored geometry.
    case QEvent::Move:
        if (m_settings && widget->isWindow() && widget->isVisible() && widget->property("zeltoPlaced").toBool())
            m_settings->setValue(QLatin1String(geometryKey), widget->saveGeometry());
        break;
    default:
        break;
    }
    return false;
}

bool DesktopHabits::filterWheel(QWidget *receiver, QEvent *event)
{
    QWidget *control = wheelControlOf(receiver);
    // A focused control keeps its wheel, and so does anything in a popup, such as the open list of
    // a combo box.
    if (!control || holdsFocus(control) || isPopup(control))
        return false;
    // The page under the control scrolls instead: the wheel goes to the nearest scroll area.
    auto *wheel = static_cast<QWheelEvent *>(event);
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        // An area counts only if the control lies inside its viewport, the part that scrolls.
        if (!area || !area->viewport()->isAncestorOf(control))
            continue;
        // The local position must be in the viewport's coordinates; the global one stays the same.
        const QPointF at = area->viewport()->mapFromGlobal(wheel->globalPosition());
        QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                              wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
        // This event comes through the filter again, but neither the viewport nor its scroll area
        // is a wheel control, so it is let through and does not loop.
        QCoreApplication::sendEvent(area->viewport(), &forwarded);
        return true;
    }
    // No area to scroll: the control still must not change its value, and an ignored wheel can be
    // offered to the parent.
    event->ignore();
    return true;
}

bool DesktopHabits::filterRelease(QWidget *receiver, QEvent *event)
{
    // Events sent by the program itself are not matched against presses.
    if (!event->spontaneous())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() != QEvent::MouseButtonRelease) {
        // A press that a widget ignores is offered to its parents with the same timestamp. Only
        // the first receiver, the innermost one, is kept; a later timestamp means a new press.
        if (!m_pressSeen || mouse->timestamp() != m_pressTime) {
            m_pressed = receiver;
            m_pressTime = mouse->timestamp();
            m_pressSeen = true;
        }
        return false;
    }
    // A press may open a popup that then receives the release, so popups are exempt.
    if (!m_pressSeen || isPopup(receiver))
        return false;
    QWidget *pressed = m_pressed.data();
    // A release can travel up the parents like a press, so a relation in either direction counts
    // as the same target.
    if (pressed && (pressed == receiver || receiver->isAncestorOf(pressed) || pressed->isAncestorOf(receiver)))
        return false;
    // The pressed widget went away or was hidden during the press: this release belongs to no one.
    return true;
}

bool DesktopHabits::isMainWindow(const QWidget *widget)
{
    // Dialogs, tool windows and popups have other window types and fail the first test.
    return widget->windowType() == Qt::Window && !widget->parentWidget();
}

void DesktopHabits::placeWindow(QWidget *window)
{
    if (!m_settings || window->property("zeltoPlaced").toBool())
        return;
    // Set before anything else, so hiding and showing the window again keeps the place the user
    // gave it.
    window->setProperty("zeltoPlaced", true);
    const QByteArray saved = m_settings->value(QLatin1String(geometryKey)).toByteArray();
    if (!saved.isEmpty() && window->restoreGeometry(saved)) {
        fitToScreen(window);
        return;
    }
    // Reached when nothing is stored or the stored bytes are refused: the window fills the
    // available area and is maximized as well.
    if (QScreen *screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void DesktopHabits::fitToScreen(QWidget *window)
{
    // A window saved on a larger screen opens within this one: on a right-to-left page the titles
    // and the first column stand on the right, which must not lie off the screen.
    QScreen *screen = window->screen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QSize margins = frame.size() - window->geometry().size();
    // The frame takes part of the room. With 1366 x 728 available and margins of 16 x 39, a window
    // of 1600 x 900 is cut to 1350 x 689. The minimum size still wins in the resize, so the frame
    // can remain larger than the screen.
    const QSize fits = window->size().boundedTo(available.size() - margins);
    if (fits != window->size())
        window->resize(fits.expandedTo(window->minimumSize()));
    // Read again because the resize changed it. Left and top are corrected after right and bottom,
    // so a frame that is still too large ends up with its top left corner on the screen.
    QRect placed = window->frameGeometry();
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    if (placed.topLeft() != window->frameGeometry().topLeft())
        window->move(placed.topLeft());
}

void DesktopHabits::fitDialog(QWidget *dialog)
{
    // The cast relies on the caller: eventFilter passes only widgets it has already recognised as
    // a QDialog.
    sheet_geometry::place(static_cast<QDialog *>(dialog));
}
