#pragma once

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>

class QDialog;
class QPushButton;
class QSettings;
class QWidget;

// What a desktop user expects of every window, installed once on the application as one event
// filter:
//   - combo boxes, spin boxes and sliders ignore the mouse wheel unless they have the keyboard
//     focus; the wheel scrolls the page under them instead;
//   - a mouse release counts only on the widget that took the press: when a press changes the page,
//     its release does not act on whatever now lies under the pointer;
//   - Ctrl+F puts the cursor in the search field of the active window;
//   - a dialog opens centred on its window and never larger than the screen's available area
//     (sheet_geometry::place);
//   - in a dialog, Enter clicks the main action (the button marked with markMainAction, else the
//     default one) and Escape closes; a line edit that answers Enter itself keeps it, and a
//     multi-line field still takes Enter as a line break;
//   - with a settings store, the main window opens maximized the first time and at its last size
//     and place afterwards.
class DesktopHabits : public QObject
{
    Q_OBJECT

public:
    // Installs the filter on the application; `settings` (may be null) keeps the window geometry.
    static DesktopHabits *install(QSettings *settings = nullptr);

    explicit DesktopHabits(QSettings *settings, QObject *parent = nullptr);

    // The settings key of the main window's geometry.
    static constexpr const char *geometryKey = "window/geometry";

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether the widget is a control that takes wheel steps (combo box, spin box, slider).
    static bool isWheelControl(const QWidget *widget);
    // The search field of a window: the first visible, enabled line edit whose object name holds
    // "search" (case-insensitive).
    static QWidget *searchField(QWidget *window);

    // Makes the button the main action of the dialog it is (or will be) placed in: the default
    // button, which Enter clicks.
    static void markMainAction(QPushButton *button);
    // The button Enter clicks in the dialog, or null.
    static QPushButton *mainAction(const QDialog *dialog);
    // Whether a line edit does something of its own on Enter (its returnPressed is connected).
    static bool answersEnter(const QWidget *field);

private:
    bool filterWheel(QWidget *receiver, QEvent *event);
    bool filterRelease(QWidget *receiver, QEvent *event);
    void placeWindow(QWidget *window);
    static void fitToScreen(QWidget *window);
    void fitDialog(QWidget *dialog);
    static void settleMainAction(QDialog *dialog);
    static bool isMainWindow(const QWidget *widget);

    QPointer<QSettings> m_settings;
    QPointer<QWidget> m_pressed;
    bool m_pressSeen = false;
    quint64 m_pressTime = 0;
};
