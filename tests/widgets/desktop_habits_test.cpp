/*
 * Tries out an application-wide event filter on real windows: wheel turns over input fields, stray
 * mouse releases, Ctrl+F, Enter and Escape in dialogs, sheets taller than the screen, and window
 * geometry. The fixture installs the filter on qApp before the test body builds its widgets, so
 * the filter is there for their first events. Events are then sent or simulated, and the tests
 * read the resulting widget state. Geometry travels from one window to the next through the
 * fixture's settings object, which is kept in an ini file of a temporary folder.
 */
#include "widgets/desktop_habits.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace {

// The habits filter installed for one test and removed afterwards.
class DesktopHabitsTest : public ::testing::Test
{
protected:
    DesktopHabitsTest() : settings(folder.filePath(QStringLiteral("window.ini")), QSettings::IniFormat)
    {
        habits = new DesktopHabits(&settings);
        qApp->installEventFilter(habits);
    }
    // Destroying a QObject also takes it off the objects it filters, so no removeEventFilter()
    // call is needed. This body runs before the members are destroyed, so settings outlives the
    // filter that holds its address.
    ~DesktopHabitsTest() override { delete habits; }

    // A wheel turn as the window system delivers it (spontaneous, so it travels to the parents),
    // over the middle of a widget.
    static void turnWheel(QWidget *over, int steps)
    {
        const QPointF local = over->rect().center();
        // 120 is one notch of a common wheel, and a negative y is a turn towards the user: steps =
        // 2 gives -240, which scrolls a view down and moves a combo box to a later entry.
        QWheelEvent wheel(local, over->mapToGlobal(local), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::sendEvent(over, &wheel);
        QApplication::processEvents();
    }

    // Declared before settings because members are built in this order and the ini path comes from
    // the folder. On the way out settings goes first and can still write its file into the
    // existing folder.
    QTemporaryDir folder;
    QSettings settings;
    DesktopHabits *habits;
};

TEST_F(DesktopHabitsTest, TheWheelScrollsALongFormInsteadOfChangingAComboBox)
{
    QScrollArea area;
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    auto *name = new QLineEdit;
    auto *unit = new QComboBox;
    unit->addItems({QStringLiteral("pcs"), QStringLiteral("kg"), QStringLiteral("Tonne")});
    auto *quantity = new QSpinBox;
    quantity->setValue(3);
    layout->addWidget(name);
    layout->addSpacing(200);
    layout->addWidget(unit);
    layout->addWidget(quantity);
    // Makes the form far taller than the area's 500 pixels. Without that the scroll bar would have
    // no range and its value would stay 0 however the wheel turned.
    layout->addSpacing(1500);
    area.setWidget(form);
    area.setWidgetResizable(true);
    area.resize(400, 500);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // The focus is put on a third field, so that the combo box and the spin box are both turned
    // over without having it.
    name->setFocus();

    // StrongFocus leaves out the wheel, unlike the WheelFocus these two classes start with. The
    // test sets no policy itself, so the value shows the filter's work.
    EXPECT_EQ(unit->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(quantity->focusPolicy(), Qt::StrongFocus);
    turnWheel(unit, 2);
    EXPECT_EQ(unit->currentIndex(), 0);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
    turnWheel(quantity, 2);
    EXPECT_EQ(quantity->value(), 3);
    EXPECT_FALSE(unit->hasFocus());

    // Once the owner clicks into the field, the wheel steps it.
    unit->setFocus();
    turnWheel(unit, 1);
    EXPECT_EQ(unit->currentIndex(), 1);
}

// A tile that acts on release, as card-like links do.
class ReleaseTile : public QWidget
{
public:
    // Counts each release that reaches the tile, with or without a press before it, so a stray one
    // is visible in the number.
    int released = 0;

protected:
    void mouseReleaseEvent(QMouseEvent *) override { ++released; }
};

TEST_F(DesktopHabitsTest, AReleaseActsOnlyOnTheWidgetThatTookThePress)
{
    QStackedWidget pages;
    auto *language = new QPushButton(QStringLiteral("English"));
    auto *tax = new ReleaseTile;
    pages.addWidget(language);
    pages.addWidget(tax);
    pages.resize(300, 200);
    // The switch reacts on press: the next page appears under the pointer before the release.
    QObject::connect(language, &QPushButton::pressed, &pages, [&] { pages.setCurrentIndex(1); });
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));

    // The connected lambda turns the page during the press itself, so the tile is already current
    // when the release is sent.
    QTest::mousePress(language, Qt::LeftButton);
    ASSERT_EQ(pages.currentIndex(), 1);
    // The press went to the button, so for the tile this release has no press of its own. The tile
    // would count it if the filter let it through.
    QTest::mouseRelease(tax, Qt::LeftButton);
    EXPECT_EQ(tax->released, 0);

    // A whole click shows that matched releases still arrive: the count goes from 0 to 1.
    QTest::mouseClick(tax, Qt::LeftButton);
    EXPECT_EQ(tax->released, 1);
}

TEST_F(DesktopHabitsTest, CtrlFPutsTheCursorInTheSearchField)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *name = new QLineEdit;
    auto *search = new QLineEdit(QStringLiteral("old"));
    search->setObjectName(QStringLiteral("customerSearch"));
    layout->addWidget(name);
    layout->addWidget(search);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // A widget reports hasFocus() only in the active window, so the page is activated before the
    // focus is set and checked.
    page.activateWindow();
    name->setFocus();

    QTest::keyClick(name, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->hasFocus());
    // With the old text selected, the next typed letter replaces it.
    EXPECT_EQ(search->selectedText(), QStringLiteral("old"));
}

// A sheet as the kits build it: Cancel comes first in the focus chain and the main action is
// marked while its row is not in the dialog yet.
struct Sheet
{
    Sheet()
    {
        auto *row = new QWidget;
        auto *rowLayout = new QVBoxLayout(row);
        cancel = new QPushButton(QStringLiteral("Cancel"), row);
        save = new QPushButton(QStringLiteral("Save"), row);
        // Save gives up autoDefault while Cancel, once inside the dialog, has it. Left to itself,
        // QDialog would therefore make Cancel the default button, and Enter would reject the
        // sheet.
        save->setAutoDefault(false);
        DesktopHabits::markMainAction(save);
        rowLayout->addWidget(cancel);
        rowLayout->addWidget(save);
        auto *column = new QVBoxLayout(&dialog);
        column->addWidget(cancel); // first in the chain, as many sheets have it
        name = new QLineEdit(&dialog);
        column->addWidget(name);
        scanner = new QLineEdit(&dialog);
        column->addWidget(scanner);
        note = new QPlainTextEdit(&dialog);
        column->addWidget(note);
        column->addWidget(row);
        QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        // Capturing this is sound because a struct with a QDialog member can be neither copied nor
        // moved, so the address stays the same.
        QObject::connect(scanner, &QLineEdit::returnPressed, &dialog, [this] { ++scans; });
        // show() returns at once, where exec() would block the constructor; the test can then send
        // its own keys and read result() after the sheet closes.
        dialog.show();
        QApplication::processEvents();
    }
    QDialog dialog;
    QPushButton *cancel, *save;
    QLineEdit *name, *scanner;
    QPlainTextEdit *note;
    int scans = 0;
};

TEST_F(DesktopHabitsTest, EnterConfirmsTheMainActionOfADialog)
{
    Sheet sheet;
    EXPECT_EQ(DesktopHabits::mainAction(&sheet.dialog), sheet.save);
    EXPECT_TRUE(sheet.save->isDefault());
    EXPECT_FALSE(sheet.cancel->isDefault());
    // Counts clicks over the whole test: 0 after the note and after the scanner field, 1 after the
    // last key. The step that closes the sheet has to come last, since the others need it open.
    QSignalSpy saved(sheet.save, &QPushButton::clicked);

    // Enter in a multi-line field is a line break.
    sheet.note->setFocus();
    QTest::keyClicks(sheet.note, QStringLiteral("a"));
    QTest::keyClick(sheet.note, Qt::Key_Return);
    EXPECT_EQ(sheet.note->toPlainText(), QStringLiteral("a\n"));
    EXPECT_EQ(saved.count(), 0);

    // A field with an Enter action of its own keeps it, and the sheet stays open.
    sheet.scanner->setFocus();
    QTest::keyClick(sheet.scanner, Qt::Key_Return);
    EXPECT_EQ(sheet.scans, 1);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(sheet.dialog.isVisible());

    // Enter in a plain field, on the keypad too, clicks the main action, never Cancel.
    sheet.name->setFocus();
    QTest::keyClick(sheet.name, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(sheet.dialog.result(), QDialog::Accepted);
}

TEST_F(DesktopHabitsTest, EnterDoesNothingWhileTheMainActionIsDisabledAndEscapeCloses)
{
    Sheet sheet;
    sheet.save->setEnabled(false);
    QSignalSpy cancelled(sheet.cancel, &QPushButton::clicked);
    sheet.name->setFocus();
    QTest::keyClick(sheet.name, Qt::Key_Return);
    EXPECT_TRUE(sheet.dialog.isVisible());
    // Enter must not pass from the disabled Save to Cancel, the other button of the sheet.
    EXPECT_EQ(cancelled.count(), 0);
    QTest::keyClick(sheet.name, Qt::Key_Escape);
    EXPECT_FALSE(sheet.dialog.isVisible());
    // Rejected is also the result a dialog starts with, so the visibility check before it is what
    // proves the closing.
    EXPECT_EQ(sheet.dialog.result(), QDialog::Rejected);
}

TEST_F(DesktopHabitsTest, ATallSheetScrollsInsideTheScreen)
{
    QDialog sheet;
    auto *layout = new QVBoxLayout(&sheet);
    auto *first = new QLabel(QStringLiteral("first"));
    layout->addWidget(first);
    auto *filler = new QWidget;
    filler->setMinimumHeight(3000);
    layout->addWidget(filler);
    sheet.show();
    QApplication::processEvents();

    const QRect available = sheet.screen()->availableGeometry();
    EXPECT_LE(sheet.height(), available.height());
    EXPECT_TRUE(available.contains(sheet.frameGeometry())) << sheet.frameGeometry().y() << " " << sheet.height();
    auto *area = sheet.findChild<QScrollArea *>(QStringLiteral("sheetScrollArea"));
    ASSERT_NE(area, nullptr);
    // The label created above is still the same object, but the sheet's content now lies inside
    // the scroll area's widget.
    EXPECT_TRUE(area->widget()->isAncestorOf(first));
}

TEST_F(DesktopHabitsTest, TheMainWindowOpensMaximizedFirstAndAtItsLastGeometryLater)
{
    {
        QWidget window;
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        // The maximized state is dropped first, so that the geometry set next is that of a normal
        // window.
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(40, 50, 700, 500);
        QApplication::processEvents();
    }
    // The first window was destroyed at the end of the inner scope, so its geometry has to be
    // stored by now.
    ASSERT_TRUE(settings.contains(QLatin1String(DesktopHabits::geometryKey)));
    QWidget again;
    again.show();
    QApplication::processEvents();
    EXPECT_FALSE(again.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again.size(), QSize(700, 500));
}

TEST_F(DesktopHabitsTest, AWindowSavedOnALargerScreenOpensWithinThisOne)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // Saved on a screen larger than this one, at a place beyond its right edge.
        QWidget window;
        window.show();
        QApplication::processEvents();
        window.setWindowState(Qt::WindowNoState);
        // On an available area of 1920x1040 at 0,0 this asks for 2320x1340 at 300,40. Both the
        // size and the place have to change before the second window fits.
        window.setGeometry(available.x() + 300, available.y() + 40, available.width() + 400,
                           available.height() + 300);
        QApplication::processEvents();
    }
    QWidget again;
    again.show();
    QApplication::processEvents();
    EXPECT_TRUE(available.contains(again.frameGeometry())) << "available " << available.width() << "x"
                                                            << available.height() << ", window at "
                                                            << again.frameGeometry().x() << ","
                                                            << again.frameGeometry().y() << " "
                                                            << again.frameGeometry().width() << "x"
                                                            << again.frameGeometry().height();
}

} // namespace
