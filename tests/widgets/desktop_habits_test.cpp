#include "widgets/desktop_habits.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    ~DesktopHabitsTest() override { delete habits; }

    // A wheel turn as the window system delivers it (spontaneous, so it travels to the parents),
    // over the middle of a widget.
    static void turnWheel(QWidget *over, int steps)
    {
        const QPointF local = over->rect().center();
        QWheelEvent wheel(local, over->mapToGlobal(local), QPoint(), QPoint(0, -120 * steps), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::sendEvent(over, &wheel);
        QApplication::processEvents();
    }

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
    layout->addSpacing(1500);
    area.setWidget(form);
    area.setWidgetResizable(true);
    area.resize(400, 500);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    name->setFocus();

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

    QTest::mousePress(language, Qt::LeftButton);
    ASSERT_EQ(pages.currentIndex(), 1);
    QTest::mouseRelease(tax, Qt::LeftButton);
    EXPECT_EQ(tax->released, 0);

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
    page.activateWindow();
    name->setFocus();

    QTest::keyClick(name, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(search->selectedText(), QStringLiteral("old"));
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
    EXPECT_TRUE(area->widget()->isAncestorOf(first));
}

TEST_F(DesktopHabitsTest, TheMainWindowOpensMaximizedFirstAndAtItsLastGeometryLater)
{
    {
        QWidget window;
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(40, 50, 700, 500);
        QApplication::processEvents();
    }
    ASSERT_TRUE(settings.contains(QLatin1String(DesktopHabits::geometryKey)));
    QWidget again;
    again.show();
    QApplication::processEvents();
    EXPECT_FALSE(again.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again.size(), QSize(700, 500));
}

} // namespace
