/*
 * Shows sheets over windows of several sizes and places and compares their frames with the primary
 * screen's available area: inside it, centred on the parent, and either whole or scrolling. The
 * first test has a DesktopHabits filter on the application while its sheets open; the later ones
 * install none, and one of them calls placeWhenShown on its dialog instead. Sizes are mostly
 * fractions of the screen, so the checks hold on displays of different sizes. Events are processed
 * after each show, before any geometry is read.
 */
#include "widgets/sheet_geometry.h"

#include "screens/access/access_kit.h"
#include "widgets/desktop_habits.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window of the given size and place, shown, with a sheet of content `contentHeight` tall whose
// last widget is its save button.
struct Scene
{
    // Declared before the sheet so that it is destroyed after it: the unique_ptr deletes the
    // dialog while its parent still lives, which takes it off the parent's child list. The other
    // way round, the window would delete the dialog first and the unique_ptr would delete it
    // again.
    QWidget window;
    std::unique_ptr<QDialog> sheet;
    QPushButton *save = nullptr;

    Scene(const QRect &windowArea, int contentHeight, bool bottomSheet)
    {
        window.setGeometry(windowArea);
        window.show();
        QApplication::processEvents();
        sheet = bottomSheet ? std::make_unique<access_kit::BottomSheet>(&window, 560) : std::make_unique<QDialog>(&window);
        auto *column = new QVBoxLayout(sheet.get());
        column->addWidget(new QLabel(QStringLiteral("title")));
        auto *filler = new QWidget;
        filler->setMinimumHeight(contentHeight);
        column->addWidget(filler);
        save = new QPushButton(QStringLiteral("save"));
        column->addWidget(save);
    }
};

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(SheetGeometry, SheetsOpenCentredOnTheirWindowAndInsideTheScreen)
{
    const QRect screen = available();
    // On a 1920 by 1080 area at the origin this is 1440 by 810 at (240, 135), wholly on the
    // screen.
    const QRect middle(screen.x() + screen.width() / 8, screen.y() + screen.height() / 8, screen.width() * 3 / 4,
                       screen.height() * 3 / 4);
    // A window hanging off the bottom right of the screen, as a window dragged aside does.
    const QRect hanging(screen.right() - screen.width() / 2, screen.bottom() - screen.height() / 3, screen.width(),
                        screen.height());
    struct Case
    {
        const char *what;
        QRect window;
        int contentHeight;
        bool bottomSheet;
        // Whether a scroll area is expected to have been put into the sheet by the time it shows.
        bool scrolls;
    };
    const Case cases[] = {
        {"short bottom sheet", middle, 120, true, false},
        {"bottom sheet taller than the screen", middle, screen.height() * 2, true, true},
        {"plain dialog taller than the screen", middle, screen.height() * 2, false, true},
        {"short sheet of a window off the screen", hanging, 120, true, false},
    };
    DesktopHabits habits(nullptr);
    // On the application object the filter sees the events of every widget, so the plain dialog
    // needs no placement call of its own.
    qApp->installEventFilter(&habits);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(c.window, c.contentHeight, c.bottomSheet);
        scene.sheet->show();
        QApplication::processEvents();
        const QRect frame = scene.sheet->frameGeometry();
        // frameGeometry() takes in the title bar and borders, so these must fit on the screen too.
        EXPECT_TRUE(screen.contains(frame)) << frame.y() << " " << frame.height();
        if (c.bottomSheet) {
            EXPECT_LE(scene.sheet->width(), 560);
        }
        // The scene makes no scroll area, so one found under this name was added when the sheet
        // opened.
        EXPECT_EQ(scene.sheet->findChild<QScrollArea *>(QStringLiteral("sheetScrollArea")) != nullptr, c.scrolls);
        // The hanging window skips this: on 1920 by 1080 it starts at (959, 719) and runs off two
        // edges, so a sheet centred on it could not stay on the screen.
        if (screen.contains(c.window)) {
            // Centred on the window, not stuck to a fixed place or to its bottom edge.
            EXPECT_LE(std::abs(frame.center().x() - c.window.center().x()), 1);
            // QRect centres are whole numbers, so an odd height against an even one may differ by
            // a pixel.
            EXPECT_LE(std::abs(frame.center().y() - c.window.center().y()), 1)
                << frame.y() << " " << frame.height() << " window " << c.window.y() << " " << c.window.height();
        }
        if (!c.scrolls) {
            // The whole content shows: the save button lies inside the sheet.
            EXPECT_GE(scene.sheet->height(), scene.sheet->sizeHint().height());
            // The button's geometry is in its parent's coordinates, which match the sheet's rect
            // while it is a direct child of the sheet.
            EXPECT_TRUE(scene.sheet->rect().contains(scene.save->geometry()));
        }
        scene.sheet->hide();
    }
    // Taken off so that the tests after this one run without it.
    qApp->removeEventFilter(&habits);
}

TEST(SheetGeometry, TheDimmingLayerOfAWindowOffTheScreenStaysOnTheScreen)
{
    const QRect screen = available();
    QWidget window;
    // As large as the screen but moved by 40 each way, so it passes the right and bottom edges.
    // The area must keep the window's top left corner and lose what lies beyond.
    window.setGeometry(screen.x() + 40, screen.y() + 40, screen.width(), screen.height());
    window.show();
    QApplication::processEvents();
    const QRect area = sheet_geometry::overlayArea(&window);
    EXPECT_TRUE(screen.contains(area));
    EXPECT_EQ(area.topLeft(), window.mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(sheet_geometry::overlayArea(nullptr), QRect());
}

} // namespace

// A dialog that scrolls its own body and asks for nearly the screen's height, as the manual journal
// does, opens whole where no application-wide placement runs.
TEST(SheetGeometry, ADialogPlacedWhenShownOpensWholeWithoutTheApplicationFilter)
{
    const QRect screen = available();
    QWidget window;
    window.setGeometry(screen.adjusted(screen.width() / 8, 0, -screen.width() / 8, 0));
    window.show();
    QApplication::processEvents();
    QDialog dialog(&window);
    // Half the screen fits easily across, which leaves the height as the hard part.
    dialog.setFixedWidth(screen.width() / 2);
    auto *outer = new QVBoxLayout(&dialog);
    outer->addWidget(new QLabel(QStringLiteral("title")));
    auto *scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    // The tall body sits inside the dialog's own scroll area, so it doesn't force the dialog past
    // the screen.
    body->setMinimumHeight(screen.height() * 2);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    outer->addWidget(new QPushButton(QStringLiteral("save")));
    // Leaves 4 pixels to spare, so a frame placed slightly too low would already leave the screen.
    dialog.setMinimumHeight(screen.height() - 4);
    // Called before show(), since the placing happens on showing.
    sheet_geometry::placeWhenShown(&dialog);
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
        << dialog.frameGeometry().y() << " " << dialog.frameGeometry().height();
    // Only the horizontal centre is checked, as a dialog this tall has its vertical place decided
    // by the screen.
    EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - window.frameGeometry().center().x()), 1);
}

// A sheet that scrolls its own column (as the product editor does) opens as tall as its column or
// the room, not at the few lines a scroll area hints at.
TEST(SheetGeometry, ASheetScrollingItsOwnColumnTakesTheRoomItsColumnNeeds)
{
    const QRect screen = available();
    QWidget window;
    window.setGeometry(screen);
    window.show();
    QApplication::processEvents();
    struct Case
    {
        const char *what;
        int columnHeight;
        bool whole;
    };
    const Case cases[] = {
        {"column shorter than the screen", screen.height() * 3 / 4, true},
        {"column taller than the screen", screen.height() * 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        access_kit::BottomSheet sheet(&window, 560);
        auto *outer = new QVBoxLayout(&sheet);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(&sheet);
        scroll->setWidgetResizable(true);
        // With no frame and no outer margins, the viewport gets the full height of the sheet's
        // inside.
        scroll->setFrameShape(QFrame::NoFrame);
        outer->addWidget(scroll);
        auto *column = new QWidget;
        auto *rows = new QVBoxLayout(column);
        auto *filler = new QWidget;
        filler->setMinimumHeight(c.columnHeight);
        rows->addWidget(filler);
        scroll->setWidget(column);
        sheet.show();
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(sheet.frameGeometry()));
        // On a 1080 high screen the short column needs a viewport of at least 810. The long one,
        // at 2160, can't fit, so the sheet must instead fill at least 972 of the screen's height.
        if (c.whole)
            EXPECT_GE(scroll->viewport()->height(), c.columnHeight);
        else
            EXPECT_GE(sheet.frameGeometry().height(), screen.height() * 9 / 10);
        sheet.hide();
    }
}
