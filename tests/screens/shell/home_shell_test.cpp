/*
 * Drives a whole HomeShell window, built over a throwaway database, and checks navigation, its
 * sheets, and how pages behave when language, theme or records change. A fixture gives each of its
 * tests a fresh AppState and a shell in the wide layout; tests act through clicks or the shell's
 * own methods, let the event loop run, then read the widgets back. Two ideas recur: widgets held
 * by QPointer show whether a page was rebuilt, and a second shell built after a switch serves as
 * the yardstick for one that lived through it. Language and theme are shared beyond a single
 * shell, so the language is put back after each fixture test, and tests that go dark return to
 * light themselves. One test stands outside the fixture because it needs the records still unread
 * when the shell is made.
 */
#include "state/app_state.h"
#include "support/page_makeup.h"
#include "core/i18n/zelto_i18n.h"
#include "core/registry/app_module_registry.h"
#include "core/theme/zelto_theme.h"
#include "models/party_records.h"
#include "screens/common/centre_frame.h"
#include "screens/customers/customers_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/exchange/currency_exchange_screen.h"
#include "screens/expenses/expenses_screen.h"
#include "screens/globalization/globalization_control_center_screen.h"
#include "screens/invoices/invoices_screen.h"
#include "screens/sale/sale_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/shell_sheets.h"
#include "screens/warranty/warranty_verification_screen.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/screen_checks.h"
#include "support/temp_data_folder.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds the chain the tests stand on: a temporary folder owns the database, the state works on
// that database, and the shell works on the state. Each link refers to the one before it, so they
// must be made in that order and taken down in reverse.
class HomeShellTest : public ::testing::Test
{
protected:
    // The records are loaded before the shell exists, so its first pages draw from a filled state.
    // The window is then sized, shown and given one turn of the event loop, because tests read
    // visibility and geometry straight away.
    void SetUp() override
    {
        state = std::make_unique<AppState>(folder.database());
        state->reload();
        shell = std::make_unique<HomeShell>(*state);
        // With both delays at zero, a tap in the drawer or a sheet takes effect without a real
        // pause. The work may still arrive through the event loop, which is why such tests wait
        // with QTRY macros. One test raises the drawer delay again to get a window for a second
        // tap.
        shell->drawerCloseDelayMs = 0;
        shell->sheetCloseDelayMs = 0;
        // A width of 1280 lies above the 900 pixel limit of the wide layout, so tests start with
        // the side panel and no bottom bar. Tests of the narrow layout resize the window
        // themselves.
        shell->resize(1280, 800);
        shell->show();
        QCoreApplication::processEvents();
    }

    // The shell goes first, so that putting the language back does not make it redraw pages nobody
    // will look at. It also ends the connections that use the shell as their context object,
    // before the state can signal again.
    void TearDown() override
    {
        shell.reset();
        // The switch is skipped when the state already stands on Kurdish, as after a test that
        // never left it.
        if (state->appLanguage != QLatin1String("ku"))
            state->setAppLanguage(QStringLiteral("ku"));
        // ZeltoI18n keeps its language outside the state, so it would carry over into the next
        // test of the same process. It is set here even when the state needed no switch.
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
    }

    // Opens the pages one after another and leaves the last on screen. The others stay behind it,
    // built but hidden, which is the starting point of the switch tests. Each move to another page
    // also adds to the history.
    void openAll(std::initializer_list<int> pages)
    {
        for (int page : pages)
            shell->openPage(page);
    }

    // Asks for the sheet and lets it be laid out before handing it over. The call returns while
    // the sheet is open, so a test can go on to type and click in it. The caller has to close it
    // with reject() or by choosing a tile before opening another, since a request made while one
    // is open gives back the same sheet.
    ModuleSheet *openModuleSheet()
    {
        shell->_showMoreMenu();
        QCoreApplication::processEvents();
        return shell->moduleSheet();
    }

    // The widgets of a page, to tell whether it drew anything anew.
    static QList<QPointer<QWidget>> partsOf(QWidget *page)
    {
        // A QPointer turns null when its widget is destroyed. A list taken earlier therefore
        // equals a later one only if no widget was added, removed or replaced, even if a new
        // widget happens to get the address of an old one.
        QList<QPointer<QWidget>> parts;
        for (QWidget *part : page->findChildren<QWidget *>())
            parts.append(part);
        return parts;
    }

    // Whether a label or a list of the page holds the text.
    static bool holdsText(QWidget *page, const QString &text)
    {
        // The search goes through children at every depth, hidden ones too, and accepts the text
        // as part of a longer one. Labels come first; item views need the second pass because
        // their rows are not widgets.
        for (const QLabel *label : page->findChildren<QLabel *>())
            if (label->text().contains(text))
                return true;
        for (const QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
            const QAbstractItemModel *model = view->model();
            // Checking the model inside the loop condition skips a view that has none. Only the
            // display text of the first column at the top level is read.
            for (int row = 0; model && row < model->rowCount(); ++row)
                if (model->index(row, 0).data().toString().contains(text))
                    return true;
        }
        return false;
    }

    // The numbers come out in the order the sheet lists its tiles, so comparing the result with a
    // list checks the sorting as well as the choice.
    static QList<int> pagesOf(const QList<MoreTile *> &tiles)
    {
        QList<int> pages;
        for (auto *tile : tiles)
            pages.append(tile->page());
        return pages;
    }

    // Members are destroyed from the bottom up: shell, then state, then folder. Moving the folder
    // below the others would remove the database while the state still refers to it.
    TempDataFolder folder;
    std::unique_ptr<AppState> state;
    std::unique_ptr<HomeShell> shell;
};

TEST_F(HomeShellTest, BuildsFortyPagesStartingOnTheDashboard)
{
    ASSERT_EQ(shell->pages()->count(), 40);
    EXPECT_EQ(shell->index(), 0);
    EXPECT_EQ(shell->pages()->currentIndex(), 0);
    EXPECT_NE(qobject_cast<DashboardScreen *>(shell->pages()->widget(0)), nullptr);
    // These are looked up in the stack itself, which only reports what is there. The numbers are
    // spread across the range up to the last index, 39.
    for (int unseen : {1, 5, 25, 39})
        EXPECT_EQ(shell->pages()->widget(unseen)->objectName(), QStringLiteral("pageNotYetBuilt")) << unseen;
    for (int empty : {34, 35, 38})
        EXPECT_EQ(shell->page(empty)->objectName(), QStringLiteral("emptyPage")) << empty;
    EXPECT_TRUE(shell->backButton()->isHidden());
    // The title is read through its tool tip, which carries the full text; the label's own text
    // may be cut short when space is tight. Other tests here read titles and captions the same
    // way.
    EXPECT_EQ(shell->titleText()->toolTip(), QStringLiteral("داشبۆرد"));
}

// The history records the page being left, not the one being opened. Starting on 0 and opening 1,
// 2, 1, 2 pushes 0, 1, 2, 1 with page 2 on screen. Each step back takes the last entry off, giving
// 1, 2, 1, 0, and adds none of its own.
TEST_F(HomeShellTest, HistoryAndBackFollowTheVisitedSections)
{
    openAll({1, 2, 1, 2});
    EXPECT_EQ(shell->history(), (QList<int>{0, 1, 2, 1}));
    const QList<int> expected{1, 2, 1, 0};
    for (int target : expected) {
        QTest::mouseClick(shell->backButton(), Qt::LeftButton);
        EXPECT_EQ(shell->index(), target);
    }
    EXPECT_TRUE(shell->backButton()->isHidden());
    // One more step back with nothing left in the history must leave the dashboard where it is.
    // The method is called directly because the button is hidden by now.
    shell->_goBackSection();
    EXPECT_EQ(shell->index(), 0);
    EXPECT_TRUE(shell->history().isEmpty());
}

// Forty moves between pages 3 and 4 push forty entries, starting with the 0 that was left first.
// The oldest ten are dropped. The last move, i = 39, goes from 3 to 4, so the newest entry is 3.
TEST_F(HomeShellTest, HistoryKeepsTheNewestThirtyEntries)
{
    for (int i = 0; i < 40; ++i)
        shell->openPage(i % 2 == 0 ? 3 : 4);
    ASSERT_EQ(shell->history().size(), 30);
    EXPECT_EQ(shell->history().last(), 3);
}

// The list covers each way a request can come to nothing: 40 is one past the last index, -1 is
// below the first, 34 and 35 are empty slots, and 0 is the page already shown. None of them may
// leave a trace in the history. Page 38 is empty too, yet it can be opened.
TEST_F(HomeShellTest, InvalidAndUnassignedPagesChangeNothing)
{
    for (int page : {40, -1, 34, 35, 0}) {
        shell->openPage(page);
        EXPECT_EQ(shell->index(), 0) << page;
    }
    EXPECT_TRUE(shell->history().isEmpty());
    shell->openPage(38);
    EXPECT_EQ(shell->index(), 38);
    EXPECT_EQ(shell->pages()->currentWidget()->objectName(), QStringLiteral("emptyPage"));
}

TEST_F(HomeShellTest, GlobalizationTabIsClampedAndMakesAFreshScreen)
{
    const struct
    {
        // No value stands for a caller that names no tab; it must give the first one.
        std::optional<int> tab;
        // The tab number is forced into the range 0 to 4: 7 becomes 4, -2 becomes 0, and 3 passes
        // unchanged.
        int expected;
    } cases[] = {{7, 4}, {-2, 0}, {std::nullopt, 0}, {3, 3}};
    for (const auto &c : cases) {
        // Another page has to come between the cases. A request for page 29 while it is on screen
        // is ignored, so without this step only the first case would have an effect.
        shell->openPage(1);
        shell->openPage(29, c.tab);
        auto *screen = qobject_cast<GlobalizationControlCenterScreen *>(shell->pages()->currentWidget());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(shell->globalizationTab(), c.expected);
        EXPECT_EQ(screen->tab(), c.expected);
    }
    // The loop ended with tab 3 on screen. Asking for tab 1 now must keep both the tab number and
    // the very same widget.
    QWidget *before = shell->pages()->currentWidget();
    shell->openPage(29, 1);
    EXPECT_EQ(shell->globalizationTab(), 3) << "a request for the shown page changes nothing";
    EXPECT_EQ(shell->pages()->currentWidget(), before);
}

// Checks the route from a warranty to its invoice: the shell changes to page 5, hands over the id,
// and remembers page 14 as the way back. Only the requested id and the number of requests are
// read, not an invoice on screen.
TEST_F(HomeShellTest, WarrantyOpensTheInvoiceAndBackReturnsToWarranty)
{
    shell->openPage(14);
    auto *warranty = qobject_cast<WarrantyVerificationScreen *>(shell->page(14));
    ASSERT_NE(warranty, nullptr);
    warranty->openInvoiceRequested(77);
    EXPECT_EQ(shell->index(), 5);
    EXPECT_EQ(shell->history().last(), 14);
    auto *invoices = qobject_cast<InvoicesScreen *>(shell->page(5));
    ASSERT_NE(invoices, nullptr);
    EXPECT_EQ(invoices->requestedInvoiceId(), 77);
    EXPECT_EQ(invoices->openRequests(), 1);
    // The shell already shows page 5 here, so the repeated request must neither raise the counter
    // nor add a history entry. If it pushed 5, the step back below would end on 5 instead of 14.
    warranty->openInvoiceRequested(77);
    EXPECT_EQ(invoices->openRequests(), 1) << "the same invoice is not opened twice";
    shell->_goBackSection();
    EXPECT_EQ(shell->index(), 14);
}

// In the wide layout a click on a tile changes the page at once, so the results are read without
// waiting. One click leaves exactly one history entry, the dashboard it came from.
TEST_F(HomeShellTest, SidePanelTilesOpenTheirSectionAndShowTheSelection)
{
    NavTile *customers = shell->navTile(4);
    ASSERT_NE(customers, nullptr);
    QTest::mouseClick(customers, Qt::LeftButton);
    EXPECT_EQ(shell->index(), 4);
    EXPECT_TRUE(customers->isSelected());
    EXPECT_FALSE(shell->navTile(0)->isSelected());
    EXPECT_EQ(shell->history(), (QList<int>{0}));
    EXPECT_EQ(shell->navTile(38), nullptr) << "the retired row is never listed";
}

// Tests the layout limit from both sides: 899 pixels is still narrow and 900 is already wide. In
// between, the bottom bar and the drawer are used as an owner would use them.
TEST_F(HomeShellTest, NarrowWindowUsesDrawerAndBottomBar)
{
    shell->resize(899, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell->isWide());
    EXPECT_FALSE(shell->bottomBar()->isHidden());
    EXPECT_FALSE(shell->menuButton()->isHidden());
    EXPECT_FALSE(shell->searchButton()->isHidden());
    EXPECT_FALSE(shell->drawerOpen());

    const struct
    {
        // Destination and page agree except for the fifth button, where destination 4 leads to
        // page 5. The selected value follows the destination, not the page number.
        int destination;
        int page;
        int selected;
    } cases[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 5, 4}, {0, 0, 0}};
    for (const auto &c : cases) {
        QTest::mouseClick(shell->bottomButton(c.destination), Qt::LeftButton);
        EXPECT_EQ(shell->index(), c.page);
        EXPECT_EQ(shell->selectedBottomDestination(), c.selected);
    }
    // Page 13 has no button of its own among destinations 0 to 4, so the bar reports 5.
    shell->openPage(13);
    EXPECT_EQ(shell->selectedBottomDestination(), 5);

    QTest::mouseClick(shell->menuButton(), Qt::LeftButton);
    EXPECT_TRUE(shell->drawerOpen());
    QTest::mouseClick(shell->navTile(9), Qt::LeftButton);
    // In the narrow layout the page changes only after the drawer has been told to close, so the
    // check keeps running the event loop until the index arrives. The busy flag must be down
    // afterwards, or the next tap in the panel would be dropped.
    QTRY_COMPARE(shell->index(), 9);
    EXPECT_FALSE(shell->drawerOpen());
    EXPECT_FALSE(shell->sideNavigating());

    shell->resize(900, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shell->isWide());
    EXPECT_TRUE(shell->bottomBar()->isHidden());
    EXPECT_TRUE(shell->searchButton()->isHidden());
    EXPECT_TRUE(shell->menuButton()->isHidden());
    EXPECT_FALSE(shell->sidePanel()->isHidden());
}

// The bottom bar's chosen destination shows its icon filled, the others their outline: the same
// glyph with much less ink, in both themes.
TEST_F(HomeShellTest, BottomBarIconsAreFilledWhenChosenAndOutlinedOtherwise)
{
    // Adds up the opacity of the pixels, so a fully opaque pixel counts 1 and a half-transparent
    // one about 0.5. Colour plays no part, which lets an icon tinted for either theme be measured
    // against a black one.
    const auto ink = [](const QIcon &icon) {
        // Converting to a 32-bit format with an alpha channel gives each pixel the same layout,
        // whatever format the pixmap came in.
        const QImage picture = icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
        double sum = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                sum += qAlpha(picture.pixel(x, y)) / 255.0;
        return sum;
    };
    // At 480 pixels the window is narrow, so the bottom bar and its buttons are shown.
    shell->resize(480, 800);
    QCoreApplication::processEvents();
    for (const char *theme : {"dark", "light"}) {
        SCOPED_TRACE(theme);
        state->setAppThemeMode(QString::fromLatin1(theme));
        // The dashboard's and the purchases' glyphs are solid shapes, whose outline is a rim.
        for (int chosen : {0, 2}) {
            QTest::mouseClick(shell->bottomButton(chosen), Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_EQ(shell->selectedBottomDestination(), chosen);
            // Both buttons are measured after each click, so every round sees one filled icon and
            // one outline, and each button is seen in both roles.
            for (int destination : {0, 2}) {
                SCOPED_TRACE(destination);
                const double shown = ink(shell->bottomButton(destination)->icon());
                const double whole = ink(icons::icon(destination == 0 ? icons::glyph::dashboard : icons::glyph::shoppingBag, Qt::black, 24));
                // An icon with nothing drawn would pass the test for little ink below, so an empty
                // picture is ruled out first.
                ASSERT_GT(shown, 0);
                if (destination == chosen) {
                    // If the solid glyph holds 200 units of ink, the chosen button must show
                    // between 180 and 220. The other must stay below 150. The gap between the two
                    // limits keeps edge smoothing from blurring the answer.
                    EXPECT_NEAR(shown, whole, whole * 0.1);
                } else {
                    EXPECT_LT(shown, whole * 0.75);
                }
            }
        }
    }
}

// The two taps are made as direct calls so that no event loop turn falls between them. The first
// marks the panel as busy until the drawer's delay has passed, and the second must be dropped, not
// queued.
TEST_F(HomeShellTest, TwoQuickSidePanelTapsOpenOnlyTheFirst)
{
    shell->resize(700, 800);
    // A delay of 30 ms keeps the first tap pending while the second is made.
    shell->drawerCloseDelayMs = 30;
    QCoreApplication::processEvents();
    shell->openDrawer();
    shell->_navigateFromSidePanel(4);
    shell->_navigateFromSidePanel(7);
    QTRY_COMPARE(shell->index(), 4);
    QTRY_VERIFY(!shell->sideNavigating());
    // Waiting 40 ms, longer than the drawer's delay, gives a second navigation time to show itself
    // if it had been queued.
    QTest::qWait(40);
    EXPECT_EQ(shell->index(), 4);
}

// The panel is marked busy while it navigates, and that mark must be lifted even when opening the
// page ends in an exception. Otherwise every later tap would be ignored. In the wide layout the
// page opens within the call, so the exception reaches the caller here.
TEST_F(HomeShellTest, ASidePanelTapWhosePageFailsLeavesThePanelUsable)
{
    const QMetaObject::Connection failing = QObject::connect(shell.get(), &HomeShell::pageChanged, [](int) {
        throw std::runtime_error("page failed");
    });
    EXPECT_THROW(shell->_navigateFromSidePanel(4), std::runtime_error);
    EXPECT_FALSE(shell->sideNavigating());
    // The failing listener is removed first, since it would throw again on the second navigation
    // and hide whether the panel recovered.
    QObject::disconnect(failing);
    shell->_navigateFromSidePanel(7);
    EXPECT_EQ(shell->index(), 7);
}

// The reload runs inside the click, so by the next line it is over and the layer is hidden again.
// What happened in the middle can only be caught by listening to the state while its loading flag
// is up.
TEST_F(HomeShellTest, ReloadLayerCoversTheShellWhileAReloadRunsAndKeepsThePage)
{
    shell->openPage(3);
    QWidget *products = shell->pages()->currentWidget();
    QList<bool> layerWhileLoading;
    // The shell as context object ends this connection when TearDown destroys it. That matters
    // because the lambda writes to a list local to this test, and the state still signals a
    // language change after that.
    QObject::connect(state.get(), &AppState::changed, shell.get(), [&] {
        if (state->loading)
            layerWhileLoading.append(shell->reloadLayer()->isVisible());
    });
    QTest::mouseClick(shell->refreshButton(), Qt::LeftButton);
    // One entry means the state signalled once during loading, and true means the layer was
    // already visible at that moment.
    EXPECT_EQ(layerWhileLoading, (QList<bool>{true}));
    EXPECT_FALSE(shell->reloadLayer()->isVisible());
    EXPECT_EQ(shell->pages()->currentWidget(), products);
    EXPECT_EQ(shell->index(), 3);
}

// The badge reads tiles shown over tiles in all. Forty pages less the three empty ones, 34, 35 and
// 38, leave 37. The quick row repeats three of these pages in an order of its own.
TEST_F(HomeShellTest, ModuleSheetOpensOnceAndListsEverySection)
{
    ModuleSheet *sheet = openModuleSheet();
    ASSERT_NE(sheet, nullptr);
    shell->_showMoreMenu();
    EXPECT_EQ(shell->moduleSheet(), sheet) << "a second request while open is dropped";
    EXPECT_TRUE(shell->moreMenuOpen());
    EXPECT_EQ(sheet->badgeText(), QStringLiteral("37/37"));
    EXPECT_TRUE(sheet->quickRowVisible());
    EXPECT_EQ(pagesOf(sheet->quickTiles()), (QList<int>{10, 30, 29}));
    EXPECT_EQ(sheet->tiles().size(), 37);
    EXPECT_EQ(sheet->groupHeaders().size(), 5);
    // Rejecting closes the sheet without choosing a page, so the shell stays on the dashboard.
    sheet->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell->moreMenuOpen());
    EXPECT_EQ(shell->index(), 0);
}

// The module sheet opens at 84 % of the window, is dragged by its top between 50 % and 94 %, and
// a drag well below that closes it with no page.
TEST_F(HomeShellTest, TheModuleSheetIsDraggedBetweenHalfAndAlmostTheWholeWindow)
{
    ModuleSheet *sheet = openModuleSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.84);
    auto *panel = sheet->findChild<QFrame *>(QStringLiteral("sheetPanel"));
    ASSERT_NE(panel, nullptr);
    // Plays a whole drag with the left button: press near the top middle of the panel, move by the
    // given number of pixels, release at the same place. Positive values pull down and make the
    // sheet lower.
    const auto drag = [&](int by) {
        const QPoint at(panel->width() / 2, 10);
        // The screen position is taken once, before the panel changes. Move and release are
        // counted from it, so the panel shifting under the pointer does not alter the distance.
        const QPointF from = panel->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), from, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(panel, &press);
        const QPointF to = from + QPointF(0, by);
        QMouseEvent move(QEvent::MouseMove, QPointF(at) + QPointF(0, by), to, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(panel, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at) + QPointF(0, by), to, Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(panel, &release);
        QCoreApplication::processEvents();
    };
    const int height = sheet->height();
    // A pull up by the full height asks for far more than is allowed and stops at 94 %. On a sheet
    // 800 pixels high that makes the panel about 752 pixels.
    drag(-height);
    EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.94);
    EXPECT_EQ(panel->height(), int(height * 0.94));
    // From 752 pixels, a pull down by 384 would leave 368, or 46 %. That is a little under half,
    // so the sheet settles at 50 % and stays open.
    drag(int(height * 0.48));
    EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.5);
    EXPECT_TRUE(sheet->isVisible());
    // From 400 pixels, a pull down by 160 would leave 240, or 30 %. This is far enough below half
    // to close the sheet, and no page is opened.
    drag(int(height * 0.2));
    EXPECT_FALSE(shell->moreMenuOpen());
    EXPECT_EQ(shell->index(), 0);
}

// In a narrow window every tile keeps the grid's proportion at the width it is given and still
// shows its whole name, up to two lines: the icon's square gives up room before the name does.
TEST_F(HomeShellTest, ModuleTilesShowTheirWholeNamesInANarrowWindow)
{
    for (const char *language : {"ku", "ar", "en"}) {
        SCOPED_TRACE(language);
        state->setAppLanguage(QString::fromLatin1(language));
        shell->resize(480, 900);
        QCoreApplication::processEvents();
        // The sheet is opened anew in each language and rejected at the end of the round, because
        // a request while one is open would return the old sheet.
        ModuleSheet *sheet = openModuleSheet();
        ASSERT_NE(sheet, nullptr);
        QCoreApplication::processEvents();
        for (MoreTile *tile : sheet->tiles()) {
            auto *title = tile->findChild<Text *>(QStringLiteral("moreTileTitle"));
            ASSERT_NE(title, nullptr);
            SCOPED_TRACE(title->text().toStdString());
            const int twoLines = title->fontMetrics().lineSpacing() * 2;
            // The height needed is what the wrapped name takes at its present width, capped at two
            // lines. With lines of 16 pixels, a name that wraps to three would need 48 but is only
            // asked to have 32.
            const int needed = std::min(static_cast<QLabel *>(title)->heightForWidth(title->width()), twoLines);
            EXPECT_GE(title->height(), needed);
            EXPECT_LE(title->geometry().bottom(), tile->contentsRect().bottom());
            // Four columns below 520 pixels, each 1.08 times as wide as high, give or take a pixel.
            EXPECT_GT(tile->width() * 5, tile->parentWidget()->width());
            EXPECT_NEAR(double(tile->width()) / tile->height(), 1.08, 0.02) << tile->width() << "x" << tile->height();
        }
        sheet->reject();
        QCoreApplication::processEvents();
    }
}

// English search words must find their sections whichever language the program speaks. For the
// supplier search the order of the results is checked too.
TEST_F(HomeShellTest, ModuleSearchFindsSectionsInEveryLanguage)
{
    for (const char *language : {"ku", "ar", "fa", "en", "tr"}) {
        // Kurdish is already set when the first round begins, so no switch is made for it.
        if (state->appLanguage != QLatin1String(language))
            state->setAppLanguage(QString::fromLatin1(language));
        ModuleSheet *sheet = openModuleSheet();
        ASSERT_NE(sheet, nullptr) << language;
        QTest::keyClicks(sheet->searchField(), QStringLiteral("pos"));
        EXPECT_TRUE(pagesOf(sheet->tiles()).contains(1)) << language;
        sheet->searchField()->clear();
        QTest::keyClicks(sheet->searchField(), QStringLiteral("supplier"));
        EXPECT_EQ(pagesOf(sheet->tiles()), (QList<int>{23, 15, 19, 24})) << language;
        sheet->reject();
        QCoreApplication::processEvents();
    }
    ModuleSheet *sheet = openModuleSheet();
    // The loop ended on Turkish, so the title is resolved in that language, and its first four
    // characters are typed. This checks that a section is also found by part of its name on
    // screen.
    const QString arabicTitle = AppModuleRegistry::byId(16)->title.resolve(state->appLanguage);
    QTest::keyClicks(sheet->searchField(), arabicTitle.left(4));
    EXPECT_TRUE(pagesOf(sheet->tiles()).contains(16));
    sheet->reject();
}

// Blanks alone do not narrow the list, so the count stays full, but they do hide the quick row.
// The list works on the trimmed text and the row on the raw one.
TEST_F(HomeShellTest, ModuleSearchEdgeCases)
{
    ModuleSheet *sheet = openModuleSheet();
    QTest::keyClicks(sheet->searchField(), QStringLiteral("   "));
    EXPECT_EQ(sheet->badgeText(), QStringLiteral("37/37"));
    EXPECT_FALSE(sheet->quickRowVisible()) << "the quick row follows the untrimmed text";
    // Setting the text replaces the three blanks, whereas typing would have added to them. No
    // section matches, so the tiles and their group headings give way to the empty notice.
    sheet->searchField()->setText(QStringLiteral("zzzz"));
    EXPECT_EQ(sheet->badgeText(), QStringLiteral("0/37"));
    EXPECT_TRUE(sheet->emptyTextVisible());
    EXPECT_TRUE(sheet->groupHeaders().isEmpty());
    sheet->searchField()->clear();
    EXPECT_TRUE(sheet->quickRowVisible());
}

// Goes through the three ways of choosing: a tile found by search, a tile of the quick row, and a
// direct call. Each closes the sheet before the index is read, because the page opens as the sheet
// closes.
TEST_F(HomeShellTest, ChoosingATileOpensItsPage)
{
    ModuleSheet *sheet = openModuleSheet();
    QTest::keyClicks(sheet->searchField(), QStringLiteral("warranty"));
    ASSERT_FALSE(sheet->tiles().isEmpty());
    QTest::mouseClick(sheet->tiles().first(), Qt::LeftButton);
    QTRY_VERIFY(!shell->moreMenuOpen());
    EXPECT_EQ(shell->index(), 14);

    sheet = openModuleSheet();
    // The third quick tile is page 29, as the row reads 10, 30, 29. Reading with value() yields a
    // null pointer if the row is shorter, where an index would run past the end.
    QTest::mouseClick(sheet->quickTiles().value(2), Qt::LeftButton);
    QTRY_VERIFY(!shell->moreMenuOpen());
    EXPECT_EQ(shell->index(), 29);

    sheet = openModuleSheet();
    sheet->choose(29);
    QTRY_VERIFY(!shell->moreMenuOpen());
    EXPECT_EQ(shell->index(), 29);
    // Leaving 0 for 14 and 14 for 29 makes two entries. Choosing 29 while it is already on screen
    // adds none.
    EXPECT_EQ(shell->history(), (QList<int>{0, 14}));
}

// The sheet is opened once by a click on the chip and once by the method behind it, because each
// button closes it and leads elsewhere: the account button to page 10, the language button to page
// 30.
TEST_F(HomeShellTest, AccountSheetShowsTheOwnerAndOpensPages)
{
    QTest::mouseClick(shell->accountChip(), Qt::LeftButton);
    QCoreApplication::processEvents();
    AccountSheet *sheet = shell->accountSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->ownerText()->text(), QStringLiteral("خاوەنی کاروبار"));
    EXPECT_EQ(sheet->shopText()->text(), state->shopName);
    EXPECT_EQ(sheet->languageButton()->text(), QStringLiteral("ناوەندی زمانەکان • KU"));
    QTest::mouseClick(sheet->accountButton(), Qt::LeftButton);
    QTRY_COMPARE(shell->index(), 10);
    // The shell forgets its sheet once it has closed. The second half has to wait for that and
    // fetch a new pointer, since the old one no longer stands for an open sheet.
    QTRY_VERIFY(shell->accountSheet() == nullptr);

    shell->_showAccountCenter();
    sheet = shell->accountSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->languageButton(), Qt::LeftButton);
    QTRY_COMPARE(shell->index(), 30);
}

// The order matters here: the sheet stays up for as long as the records are being read and goes
// away only afterwards. The listener notes its visibility while the loading flag is raised, and a
// single true is expected.
TEST_F(HomeShellTest, AccountSheetRefreshClosesAfterTheReload)
{
    shell->_showAccountCenter();
    AccountSheet *sheet = shell->accountSheet();
    ASSERT_NE(sheet, nullptr);
    QList<bool> openWhileLoading;
    // With the sheet as context object the connection ends when the sheet is destroyed, so the
    // lambda cannot ask a deleted sheet whether it is visible.
    QObject::connect(state.get(), &AppState::changed, sheet, [&] {
        if (state->loading)
            openWhileLoading.append(sheet->isVisible());
    });
    QTest::mouseClick(sheet->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(openWhileLoading, (QList<bool>{true}));
    QTRY_VERIFY(shell->accountSheet() == nullptr);
}

// Each switch must reach the translation layer, the window's direction, the title, the tiles and
// the tool tips, all on one living shell. The round ends on Kurdish, so the way back to the first
// language is checked too.
TEST_F(HomeShellTest, LanguageSwitchRetranslatesAndFlipsDirection)
{
    const struct
    {
        const char *language;
        const char *dashboardTitle;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"en", "Dashboard", Qt::LeftToRight},
        {"ar", "لوحة التحكم", Qt::RightToLeft},
        {"fa", "داشبورد", Qt::RightToLeft},
        {"tr", nullptr, Qt::LeftToRight},
        {"ku", "داشبۆرد", Qt::RightToLeft},
    };
    for (const auto &c : cases) {
        state->setAppLanguage(QString::fromLatin1(c.language));
        QCoreApplication::processEvents();
        EXPECT_EQ(ZeltoI18n::language(), QString::fromLatin1(c.language));
        EXPECT_EQ(shell->layoutDirection(), c.direction) << c.language;
        // Turkish has no literal in the table; its expected title comes from the module registry.
        // The other titles are written out, so a wrong entry in the registry would show up there.
        const QString expected = c.dashboardTitle ? QString::fromUtf8(c.dashboardTitle)
                                                  : AppModuleRegistry::byId(0)->localizedTitle(QStringLiteral("tr"));
        EXPECT_EQ(shell->titleText()->toolTip(), expected) << c.language;
        EXPECT_EQ(shell->navTile(1)->titleText()->toolTip(), AppModuleRegistry::byId(1)->localizedTitle(state->appLanguage));
        EXPECT_EQ(shell->refreshButton()->toolTip(), ZeltoI18n::translate(QStringLiteral("Refresh")));
    }
    state->setAppLanguage(QStringLiteral("en"));
    const auto headings = shell->sidePanel()->findChildren<Text *>(QStringLiteral("groupHeading"));
    // Five headings in the side panel match the five groups of the module sheet, which shows the
    // same sections.
    ASSERT_EQ(headings.size(), 5);
    EXPECT_EQ(headings.first()->text(), QStringLiteral("DAILY WORKSPACE"));
    auto *footer = shell->sidePanel()->findChild<Text *>(QStringLiteral("sideFooter"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->toolTip(), QStringLiteral("OFFLINE READY • DATA SECURED"));
}

// The side panel's business card and footer read in each language; Turkish from the Turkish texts.
TEST_F(HomeShellTest, TheSidePanelCardAndFooterReadInEveryLanguage)
{
    const struct
    {
        const char *language;
        const char *space;
        const char *footer;
    } cases[] = {
        {"ku", "شوێنی تایبەتی کاروبار", "ئۆفلاین ئامادە • داتا پارێزراوە"},
        {"ar", "مساحة العمل الخاصة", "جاهز دون اتصال • البيانات محمية"},
        {"fa", "فضای خصوصی کسبوکار", "آماده آفلاین • دادهها محافظتشده"},
        {"en", "PRIVATE BUSINESS SPACE", "OFFLINE READY • DATA SECURED"},
        {"tr", "ÖZEL İŞLETME ALANI", "ÇEVRİMDIŞI HAZIR • VERİLER GÜVENDE"},
    };
    for (const auto &c : cases) {
        state->setAppLanguage(QString::fromLatin1(c.language));
        QCoreApplication::processEvents();
        const auto *space = shell->sidePanel()->findChild<Text *>(QStringLiteral("sideSpace"));
        const auto *footer = shell->sidePanel()->findChild<Text *>(QStringLiteral("sideFooter"));
        ASSERT_TRUE(space && footer) << c.language;
        // Read without the direction marks the page puts around a paragraph.
        const auto plain = [](QString text) {
            text.removeIf([](QChar ch) { return ch.category() == QChar::Other_Format; });
            return text;
        };
        EXPECT_EQ(plain(space->toolTip()), plain(QString::fromUtf8(c.space))) << c.language;
        EXPECT_EQ(plain(footer->toolTip()), plain(QString::fromUtf8(c.footer))) << c.language;
    }
}

// Saves pictures of the shell for a person to look at. Apart from the Sales title, only the saving
// itself is checked. The third picture is 800 pixels wide, below the 900 limit, and so shows the
// narrow layout.
TEST_F(HomeShellTest, ScreenshotsInKurdishLightAndEnglishDark)
{
    const QString folder = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    shell->openPage(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(shell->grab().save(folder + QStringLiteral("/home_shell_ku_light.png")));
    state->setAppThemeMode(QStringLiteral("dark"));
    state->setAppLanguage(QStringLiteral("en"));
    // The switch lays pages out again over a few turns of the event loop, as it does on screen.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(shell->titleText()->toolTip(), QStringLiteral("Sales"));
    ASSERT_TRUE(shell->grab().save(folder + QStringLiteral("/home_shell_en_dark.png")));
    shell->resize(800, 900);
    QCoreApplication::processEvents();
    ASSERT_TRUE(shell->grab().save(folder + QStringLiteral("/home_shell_en_dark_narrow.png")));
    // The theme reaches beyond this shell and TearDown does not restore it, so the test goes back
    // to light.
    state->setAppThemeMode(QStringLiteral("light"));
}

// The grey captions of the header, the side panel and the expense page are shaded for the theme
// on screen: after a live switch from dark to light they read on the light ground.
TEST_F(HomeShellTest, GreyCaptionsReadAfterALiveSwitchFromDarkToLight)
{
    // The program opened in the dark theme, the expense page kept behind the settings page.
    shell.reset();
    // The old shell is gone before the theme turns dark, so the new one is built in dark and has
    // never seen light. The switch further down is then the first it lives through.
    state->setAppThemeMode(QStringLiteral("dark"));
    shell = std::make_unique<HomeShell>(*state);
    shell->resize(1280, 800);
    shell->show();
    // The expense page is built in the dark and then covered by page 10. It is hidden when the
    // theme changes and has to catch up when it is opened again.
    shell->openPage(33);
    shell->openPage(10);
    QCoreApplication::processEvents();
    state->setAppThemeMode(QStringLiteral("light"));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    // Confirms that the global theme flag really turned. Without this, captions still drawn for a
    // dark ground would be judged in the wrong setting.
    ASSERT_TRUE(isLightTheme);
    shell->openPage(33);
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    ASSERT_NE(qobject_cast<ExpensesScreen *>(shell->pages()->currentWidget()), nullptr);

    // The texts are looked up in the current language, as the shell does, so the search below
    // follows the translations. The account caption is put in capitals to match the chip.
    const QString captions[] = {
        AppModuleRegistry::byId(10)->localizedSubtitle(state->appLanguage).toUpper(), // the account chip
        ZeltoI18n::translate(QStringLiteral("PROFESSIONAL BUSINESS SYSTEM")),          // under the brand
        ZeltoI18n::translate(QStringLiteral("BUSINESS MANAGEMENT")),
        ZeltoI18n::translate(QStringLiteral("داتای ڕاستەوخۆی والێتی پارەدان")),         // the expense panel
        ZeltoI18n::translate(QStringLiteral("خەرجی ئەمڕۆ")),
        ZeltoI18n::translate(QStringLiteral("کۆی خەرجی والێت")),
    };
    const QStringList faults = screenChecks::legibilityFaults(shell.get());
    for (const QString &caption : captions) {
        // Elided texts are matched on their start.
        const QString start = caption.left(12);
        // A caption that is missing from the shell could never appear among the faults and would
        // pass unnoticed, so its presence is required first.
        ASSERT_TRUE(holdsText(shell.get(), start)) << caption.toStdString();
        for (const QString &fault : faults)
            EXPECT_FALSE(fault.contains(start)) << fault.toStdString();
    }
    // The line on the business card is matched by its object name instead of its words.
    for (const QString &fault : faults)
        EXPECT_FALSE(fault.contains(QStringLiteral("#sideSpace"))) << fault.toStdString();
    state->setAppThemeMode(QStringLiteral("light"));
}

// The readability helper receives a function that makes a shell, not a finished one. The fixture's
// own shell is dropped beforehand, so it does not follow the changes made to the shared state.
TEST_F(HomeShellTest, ChromeAroundTheDashboardIsReadableEverywhere)
{
    shell.reset();
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("home_shell"), [&] {
        auto page = std::make_unique<HomeShell>(*state);
        page->resize(1366, 900);
        return page;
    });
}

TEST_F(HomeShellTest, BackArrowPointsBackInTheReadingDirection)
{
    // The side the arrow's head is drawn on: the middle of its ink, left or right of the centre
    // (the colour and size of the icon follow the button it sits on).
    const auto side = [](const QIcon &icon) {
        const QImage picture = icon.pixmap(QSize(22, 22)).toImage().convertToFormat(QImage::Format_ARGB32);
        double weight = 0, moment = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const double ink = qAlpha(picture.pixel(x, y));
                weight += ink;
                moment += ink * (x + 0.5 - picture.width() / 2.0);
            }
        }
        return weight > 0 && moment < 0 ? -1 : 1;
    };
    // If both arrows came out on the same side, the comparisons below would pass for either one,
    // so the measure is proved first.
    ASSERT_NE(side(icons::icon(icons::glyph::arrowBack, Qt::black, 22)), side(icons::icon(icons::glyph::arrowForward, Qt::black, 22)));
    const struct
    {
        const char *language;
        // In Kurdish and Arabic, which read from the right, going back points right, so the
        // forward glyph is expected. English takes the back glyph.
        char16_t shown;
    } cases[] = {{"ku", icons::glyph::arrowForward}, {"en", icons::glyph::arrowBack}, {"ar", icons::glyph::arrowForward}};
    for (const auto &c : cases) {
        state->setAppLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(side(shell->backButton()->icon()), side(icons::icon(c.shown, ZeltoColors::accent, 22))) << c.language;
    }
}

// The account chip's names on a wide window are as wide as their texts up to 120 pixels, whatever
// the language was before and whether the back button shows: a text that fits is shown whole.
TEST_F(HomeShellTest, TheAccountChipKeepsItsWidthRuleAcrossSwitches)
{
    auto *owner = shell->accountChip()->findChild<Text *>(QStringLiteral("chipOwner"));
    auto *caption = shell->accountChip()->findChild<Text *>(QStringLiteral("chipCaption"));
    ASSERT_TRUE(owner && caption);
    // Measures the full text from the tool tip, since the label may hold a shortened one.
    // Polishing first makes sure the style's font is in place before its metrics are used.
    const auto natural = [](Text *text) {
        text->ensurePolished();
        return text->fontMetrics().horizontalAdvance(text->toolTip());
    };
    // Lays the chip out and applies the width rule to both lines. A text 90 pixels wide must be
    // shown uncut; one of 150 is allowed to be cut, but then the box must use its full 120. The
    // step name goes into the trace to tell failures apart.
    const auto holds = [&](const char *step) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        QWidget *names = owner->parentWidget();
        EXPECT_LE(names->width(), 120);
        for (Text *text : {owner, caption}) {
            if (natural(text) <= 120) {
                EXPECT_EQ(text->text(), text->toolTip()) << text->toolTip().toStdString();
            } else {
                EXPECT_EQ(names->width(), 120);
            }
        }
    };
    holds("at start");
    // Persian comes up twice, first after Kurdish and then after Arabic, so the same language is
    // reached from two different ones. A width left over from the previous texts would show.
    for (const char *language : {"fa", "en", "ar", "fa", "tr", "ku"}) {
        SCOPED_TRACE(language);
        shell->openPage(1);
        state->setAppLanguage(QString::fromLatin1(language));
        holds("with the back button");
        shell->openPage(0);
        holds("on the dashboard");
    }
}

// Each round opens four pages, leaves 10 on screen, and switches with the other three hidden. The
// pages must be the same objects afterwards, and the customer search must survive. The first round
// changes the language, the second only the theme.
TEST_F(HomeShellTest, AfterALanguageOrThemeSwitchHiddenViewsWaitForTheirNextShowing)
{
    const struct
    {
        const char *language;
        const char *theme;
    } switches[] = {{"en", "light"}, {"en", "dark"}};
    for (const auto &change : switches) {
        openAll({1, 3, 4, 10});
        QPointer<QWidget> till = shell->pages()->widget(1);
        QPointer<QWidget> products = shell->pages()->widget(3);
        QPointer<QWidget> customers = shell->pages()->widget(4);
        // A search set by the page's own means, not typed by hand.
        customers->findChild<QLineEdit *>(QStringLiteral("customerSearchField"))->setText(QStringLiteral("Rebin"));
        // Setting the modified flag makes the field look typed into without changing its text. A
        // plain setText(), as used for the customer search above, leaves that flag off.
        auto *typedInto = products->findChild<QLineEdit *>();
        ASSERT_NE(typedInto, nullptr);
        typedInto->setModified(true);
        QPointer<QWidget> settings = shell->pages()->widget(10);
        ASSERT_NE(qobject_cast<CustomersScreen *>(customers.data()), nullptr);

        state->setAppLanguage(QString::fromLatin1(change.language));
        state->setAppThemeMode(QString::fromLatin1(change.theme));
        // Running the event loop by hand does not carry out deleteLater(). Delivering these events
        // now destroys any page that was given up, so the QPointers below turn null and reveal it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(shell->pages()->widget(1), till.data()) << "the till keeps its cart";
        EXPECT_EQ(shell->pages()->widget(10), settings.data()) << "the page on screen stays";
        EXPECT_EQ(shell->pages()->widget(3), products.data()) << "typed text is not thrown away";
        // A list page redraws the switch from what it holds: the search it was given stays.
        ASSERT_FALSE(customers.isNull()) << change.theme;
        EXPECT_EQ(shell->pages()->widget(4), customers.data());
        shell->openPage(4);
        EXPECT_EQ(shell->pages()->currentWidget(), customers.data());
        EXPECT_EQ(customers->findChild<QLineEdit *>(QStringLiteral("customerSearchField"))->text(), QStringLiteral("Rebin"));
        EXPECT_EQ(shell->index(), 4);
    }
    state->setAppThemeMode(QStringLiteral("light"));
}

// A kept page that is hidden during a switch is the same page when shown again and speaks the new
// language as fully as one built in it.
TEST_F(HomeShellTest, AKeptPageHiddenDuringASwitchCatchesUpWhenShown)
{
    // Opens the exchange page and then covers it with page 10, so it is hidden when the language
    // changes.
    openAll({6, 10});
    QPointer<QWidget> exchange = shell->pages()->widget(6);
    ASSERT_NE(qobject_cast<CurrencyExchangeScreen *>(exchange.data()), nullptr);

    state->setAppLanguage(QStringLiteral("en"));
    QCoreApplication::processEvents();
    shell->openPage(6);
    QCoreApplication::processEvents();

    ASSERT_EQ(shell->pages()->currentWidget(), exchange.data());
    // A screen built after the switch and given the same size shows how many language faults a
    // page has by nature. The kept page must have as many, not necessarily none.
    CurrencyExchangeScreen fresh(*state);
    fresh.resize(shell->pages()->size());
    EXPECT_EQ(screenChecks::languageFaults(exchange, QStringLiteral("en")).size(),
              screenChecks::languageFaults(&fresh, QStringLiteral("en")).size());
    EXPECT_EQ(exchange->layoutDirection(), Qt::LeftToRight);
}

// Kurdish lines are taller than English ones: after the switch the side panel is laid out as a
// shell opened in English, not left at the Kurdish heights.
TEST_F(HomeShellTest, ASwitchLaysTheSidePanelOutForTheNewFace)
{
    state->setAppLanguage(QStringLiteral("en"));
    QCoreApplication::processEvents();
    // The second shell works on the same state but is born in English. Tile and panel heights have
    // to agree with it, so no fixed pixel numbers are needed and the test holds for any font.
    HomeShell fresh(*state);
    fresh.resize(shell->size());
    fresh.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shell->navTile(1)->height(), fresh.navTile(1)->height());
    EXPECT_EQ(shell->navTile(1)->parentWidget()->height(), fresh.navTile(1)->parentWidget()->height());
}

// The dashboard on screen is drawn anew for each language: one page, in the language's words and
// direction.
TEST_F(HomeShellTest, TheDashboardOnScreenFollowsEverySwitch)
{
    // One dashboard goes through all five languages in a row, ending where it began. After every
    // switch there must be exactly one page inside it, since a page left over from the previous
    // language would be found by the same name.
    const struct
    {
        const char *language;
        Qt::LayoutDirection direction;
    } cases[] = {{"en", Qt::LeftToRight}, {"ar", Qt::RightToLeft}, {"tr", Qt::LeftToRight}, {"fa", Qt::RightToLeft},
                 {"ku", Qt::RightToLeft}};
    // The outer widget is taken once and used for every round. Its contents are looked up again
    // after each switch because they may have been replaced.
    QWidget *dashboard = shell->pages()->widget(0);
    for (const auto &c : cases) {
        const QString language = QString::fromLatin1(c.language);
        state->setAppLanguage(language);
        QCoreApplication::processEvents();
        const auto pages = dashboard->findChildren<QWidget *>(QStringLiteral("dashboardPage"));
        ASSERT_EQ(pages.size(), 1) << c.language;
        EXPECT_TRUE(pages.first()->isVisible()) << c.language;
        EXPECT_EQ(pages.first()->layoutDirection(), c.direction) << c.language;
        auto *sales = dashboard->findChild<QPushButton *>(QStringLiteral("deckAction_1"));
        ASSERT_NE(sales, nullptr) << c.language;
        EXPECT_EQ(sales->text(), ZeltoI18n::pick(QStringLiteral("فرۆشتن"), QStringLiteral("المبيعات"), QStringLiteral("فروش"),
                                                 QStringLiteral("Sales"), {}, language))
            << c.language;
        const QString folder = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        // The language code is part of the file name, so each round leaves its own picture.
        ASSERT_TRUE(shell->grab().save(folder + QStringLiteral("/home_shell_dashboard_after_switch_%1.png").arg(language)));
    }
}

// Settings switched while hidden keeps what was typed and speaks the new language when shown.
TEST_F(HomeShellTest, ASettingsPageHiddenDuringASwitchIsCurrentWhenShown)
{
    // The text is set, the page is hidden, the language changes, and the page is shown again. Its
    // words and direction must be new while the text in the editor is still the old one.
    openAll({10});
    QWidget *settings = shell->pages()->widget(10);
    auto *tagline = settings->findChild<QLineEdit *>(QStringLiteral("taglineEditor"));
    ASSERT_NE(tagline, nullptr);
    tagline->setText(QStringLiteral("Typed, not saved"));
    shell->openPage(0);
    state->setAppLanguage(QStringLiteral("en"));
    QCoreApplication::processEvents();
    shell->openPage(10);
    QCoreApplication::processEvents();
    ASSERT_EQ(shell->pages()->currentWidget(), settings);
    auto *save = settings->findChild<QPushButton *>(QStringLiteral("saveSettingsButton"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Save all settings"));
    // The editor is looked up again instead of using the earlier pointer, because the page may
    // have rebuilt its fields to follow the switch.
    EXPECT_EQ(settings->findChild<QLineEdit *>(QStringLiteral("taglineEditor"))->text(), QStringLiteral("Typed, not saved"));
    auto *scroll = settings->findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget()->layoutDirection(), Qt::LeftToRight);
    // A single scroll area shows that the redrawn contents replaced the old ones and were not
    // added beside them.
    EXPECT_EQ(settings->findChildren<QScrollArea *>(QStringLiteral("settingsScroll")).size(), 1);
    const QString folder = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    ASSERT_TRUE(shell->grab().save(folder + QStringLiteral("/home_shell_settings_after_switch_en.png")));
}

} // namespace

namespace {

// A kept page switched while hidden and then shown reads as one built in the new language: no
// text of the old language, the new direction, the same faults as a fresh page (if any), in the
// old theme or a new one. The shell keeps the pages that hold work in progress and any page the
// owner has typed into; while hidden they do no work for the switch and draw it just before they
// are shown.
TEST_F(HomeShellTest, KeptPagesSwitchedWhileHiddenShowOnlyTheNewLanguage)
{
    // Every page is opened first, and those marked as typed into get their text. In each round
    // they are hidden, switched, checked for having done nothing, and then shown next to a shell
    // built after the switch. The third round changes only the theme, as Arabic is already set.
    const struct
    {
        int page;
        bool typedInto; // kept because one of its fields holds typed text
        const char *field = nullptr; // the field typed into, when its text must outlast the switches
        const char *typed = nullptr;
    } kept[] = {{1, false},  {2, false},  {3, false},  {4, false},  {5, false},  {6, false},  {7, false},
                {8, false},  {9, false},  {10, false}, {11, false}, {12, false}, {13, false},
                {15, false}, {16, false}, {17, false}, {18, false}, {19, false}, {20, false}, {21, false},
                {23, false}, {24, false}, {26, true, "afterSalesSerial", "4711"}, {31, false},
                {32, false}, {33, false}, {36, false}, {39, true, "locationLatitude", "36.19"}};
    const struct
    {
        const char *language;
        const char *theme;
        Qt::LayoutDirection direction;
    } switches[] = {{"en", "light", Qt::LeftToRight}, {"ar", "light", Qt::RightToLeft}, {"ar", "dark", Qt::RightToLeft}};
    QList<QPointer<QWidget>> built;
    for (const auto &entry : kept) {
        shell->openPage(entry.page);
        QCoreApplication::processEvents();
        built.append(shell->pages()->widget(entry.page));
        if (entry.typedInto) {
            // A centre's fields come with its first read, which lands through the event loop.
            if (entry.field)
                pageMakeup::waitFor([&] { return built.last()->findChild<QLineEdit *>(QString::fromLatin1(entry.field)) != nullptr; });
            auto *field = entry.field ? built.last()->findChild<QLineEdit *>(QString::fromLatin1(entry.field))
                                      : built.last()->findChild<QLineEdit *>();
            ASSERT_NE(field, nullptr) << entry.page;
            if (entry.typed)
                field->setText(QString::fromLatin1(entry.typed));
            // The flag is raised after the text is set, because setText() clears it.
            field->setModified(true);
        }
    }
    for (const auto &change : switches) {
        const QString language = QString::fromLatin1(change.language);
        // Moving to the dashboard hides whichever page was on screen, so all the listed pages are
        // hidden when their widgets are noted and the switch is made.
        shell->openPage(0);
        QList<QList<QPointer<QWidget>>> parts;
        for (const QPointer<QWidget> &page : built)
            parts.append(partsOf(page));
        state->setAppLanguage(language);
        state->setAppThemeMode(QString::fromLatin1(change.theme));
        QCoreApplication::processEvents();
        for (int i = 0; i < int(std::size(kept)); ++i) {
            ASSERT_EQ(shell->pages()->widget(kept[i].page), built[i].data()) << kept[i].page << " is kept";
            // An identical widget list means that nothing was built or thrown away for the switch
            // so far. The same list is not required after the page is shown, since some pages
            // redraw themselves then.
            EXPECT_EQ(partsOf(built[i]), parts[i]) << kept[i].page << " builds nothing while hidden, " << change.theme;
        }
        // Made after the switch, this shell has never held the older language. A new one is needed
        // in each round, or it would itself have lived through a switch.
        HomeShell fresh(*state);
        fresh.resize(shell->size());
        fresh.show();
        for (int i = 0; i < int(std::size(kept)); ++i) {
            const int page = kept[i].page;
            shell->openPage(page);
            fresh.openPage(page);
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            // A fresh centre reads its lists beside the window: compared once they have landed.
            for (QWidget *both : {shell->pages()->currentWidget(), fresh.pages()->currentWidget()}) {
                if (auto *centre = qobject_cast<CentreFrame *>(both)) {
                    ASSERT_TRUE(pageMakeup::waitFor([centre] { return !centre->isLoading(); })) << page;
                }
            }
            QWidget *shown = shell->pages()->currentWidget();
            ASSERT_EQ(shown, built[i].data()) << page << " is kept, not built again";
            EXPECT_EQ(shown->layoutDirection(), change.direction) << page << ' ' << change.language;
            if (kept[i].field) {
                auto *field = shown->findChild<QLineEdit *>(QString::fromLatin1(kept[i].field));
                ASSERT_NE(field, nullptr) << page;
                EXPECT_EQ(field->text(), QString::fromLatin1(kept[i].typed)) << page << " keeps what was typed";
                EXPECT_TRUE(field->isModified()) << page << " still counts as typed into";
            }
            const QStringList faults = screenChecks::languageFaults(shown, language);
            const QStringList freshFaults = screenChecks::languageFaults(fresh.pages()->currentWidget(), language);
            // Only the number of faults is compared, so a fault that a newly built page also has
            // does not count against the kept one. The texts are printed when the numbers differ.
            EXPECT_EQ(faults.size(), freshFaults.size())
                << page << ' ' << change.language << ' ' << change.theme << '\n'
                << faults.join(QLatin1Char('\n')).toStdString();
        }
    }
    state->setAppThemeMode(QStringLiteral("light"));
}

// The after-sales and location centres are drawn anew for a switch made while they are hidden:
// what the owner typed, the tab chosen and how far the page was scrolled carry over into the
// rebuilt page, which speaks only the new language.
TEST_F(HomeShellTest, RedrawnCentresCarryTheirWorkAcrossSwitchesWhileHidden)
{
    state->managerCenterUnlocked = true; // the location editor is shown
    // A lower window makes the location page longer than its view, so there is a scroll position
    // to carry over.
    shell->resize(1280, 640);
    shell->openPage(26);
    QCoreApplication::processEvents();
    QWidget *afterSales = shell->pages()->widget(26);
    auto *tabs = afterSales->findChild<QTabWidget *>(QStringLiteral("afterSalesTabs"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(4);
    pageMakeup::waitFor([&] { return afterSales->findChild<QLineEdit *>(QStringLiteral("afterSalesSerial")) != nullptr; });
    auto *serial = afterSales->findChild<QLineEdit *>(QStringLiteral("afterSalesSerial"));
    ASSERT_NE(serial, nullptr);
    // Real key strokes set the modified flag themselves, unlike setText(), so the field counts as
    // typed into without further help.
    QTest::keyClicks(serial, QStringLiteral("4711"));

    shell->openPage(39);
    QCoreApplication::processEvents();
    QWidget *location = shell->pages()->widget(39);
    auto *name = location->findChild<QLineEdit *>(QStringLiteral("locationName"));
    auto *address = location->findChild<QPlainTextEdit *>(QStringLiteral("locationAddress"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(address, nullptr);
    name->clear();
    QTest::keyClicks(name, QStringLiteral("12"));
    QTest::keyClicks(address, QStringLiteral("7"));
    ASSERT_TRUE(address->document()->isModified());
    auto *bar = location->findChild<QScrollArea *>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page must scroll for the check to mean anything";
    // Halfway down differs from both ends, so a page reset to its top can be told from one that
    // kept its place. The value is read back because the bar decides where it really stands.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    const struct
    {
        const char *language;
        Qt::LayoutDirection direction;
        const char *tickets;
        const char *title;
    } switches[] = {{"en", Qt::LeftToRight, "Tickets", "Location & Branch Center"},
                    {"ar", Qt::RightToLeft, "التذاكر", "مركز الموقع والفرع"}};
    for (const auto &change : switches) {
        shell->openPage(0);
        state->setAppLanguage(QString::fromLatin1(change.language));
        QCoreApplication::processEvents();

        shell->openPage(26);
        QCoreApplication::processEvents();
        // The centre may fill its fields after its lists have been read, so the wait is for the
        // field with its old text and not merely for the field to exist.
        pageMakeup::waitFor([&] {
            const auto *serialField = afterSales->findChild<QLineEdit *>(QStringLiteral("afterSalesSerial"));
            return serialField && serialField->text() == QStringLiteral("4711");
        });
        ASSERT_EQ(shell->pages()->currentWidget(), afterSales) << change.language;
        EXPECT_EQ(afterSales->layoutDirection(), change.direction) << change.language;
        const auto allTabs = afterSales->findChildren<QTabWidget *>(QStringLiteral("afterSalesTabs"));
        ASSERT_EQ(allTabs.size(), 1) << change.language << ": the old page is gone";
        EXPECT_EQ(allTabs.first()->currentIndex(), 4) << change.language;
        EXPECT_EQ(allTabs.first()->tabText(0), QString::fromUtf8(change.tickets)) << change.language;
        // Fields, titles and the scroll bar are fetched anew in each round. The pages rebuild
        // their contents, and pointers from before the switch may no longer be valid.
        serial = afterSales->findChild<QLineEdit *>(QStringLiteral("afterSalesSerial"));
        ASSERT_NE(serial, nullptr);
        EXPECT_EQ(serial->text(), QStringLiteral("4711")) << change.language;
        EXPECT_TRUE(serial->isModified()) << change.language;

        shell->openPage(39);
        QCoreApplication::processEvents();
        ASSERT_EQ(shell->pages()->currentWidget(), location) << change.language;
        EXPECT_EQ(location->layoutDirection(), change.direction) << change.language;
        const auto titles = location->findChildren<QLabel *>(QStringLiteral("locationTitle"));
        ASSERT_EQ(titles.size(), 1) << change.language << ": the old page is gone";
        EXPECT_EQ(titles.first()->text(), QString::fromUtf8(change.title)) << change.language;
        name = location->findChild<QLineEdit *>(QStringLiteral("locationName"));
        address = location->findChild<QPlainTextEdit *>(QStringLiteral("locationAddress"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("12")) << change.language;
        EXPECT_TRUE(name->isModified()) << change.language;
        // The digit was typed without clearing the field first, so it may stand beside other text.
        // The check asks only that it is still there.
        EXPECT_TRUE(address->toPlainText().contains(QLatin1Char('7'))) << change.language;
        EXPECT_TRUE(address->document()->isModified()) << change.language;
        const auto tileValues = location->findChildren<QLabel *>(QStringLiteral("tileValue"));
        ASSERT_FALSE(tileValues.isEmpty());
        EXPECT_TRUE(tileValues.first()->text().contains(QStringLiteral("12"))) << "the tiles show the typed name";
        bar = location->findChild<QScrollArea *>()->verticalScrollBar();
        EXPECT_GT(bar->value(), 0) << change.language;
        // The other language can make the page shorter. If it was scrolled to 300 and the new page
        // ends at 250, then 250 is right; if it still reaches 300, the place must be exact.
        EXPECT_EQ(bar->value(), std::min(scrolled, bar->maximum())) << change.language;
    }
}

// The till's cart is the sale being rung up: switches while the till is hidden leave it as it
// was, drawn in the new language and direction when the till is shown again.
TEST_F(HomeShellTest, TheTillKeepsItsCartAcrossSwitchesWhileHidden)
{
    Product cable;
    cable.name = QStringLiteral("Cable");
    cable.sku = QStringLiteral("CBL-1");
    cable.salePrice = 12;
    cable.costPrice = 6;
    cable.stock = 10;
    state->database.addProduct(cable);
    // The product was written to the database directly, so the state does not list it until it has
    // read the records again.
    state->reload();
    shell->openPage(1);
    auto *till = qobject_cast<SaleScreen *>(shell->pages()->currentWidget());
    ASSERT_NE(till, nullptr);
    // Adding the same product twice raises the quantity of one line instead of making a second
    // one: one cart entry with quantity 2. This is the figure that must survive both switches.
    till->addProduct(state->products.first());
    till->addProduct(state->products.first());
    ASSERT_EQ(till->form().cart.size(), 1);
    const struct
    {
        const char *language;
        Qt::LayoutDirection direction;
    } switches[] = {{"en", Qt::LeftToRight}, {"ar", Qt::RightToLeft}};
    for (const auto &change : switches) {
        shell->openPage(0);
        state->setAppLanguage(QString::fromLatin1(change.language));
        QCoreApplication::processEvents();
        shell->openPage(1);
        QCoreApplication::processEvents();
        ASSERT_EQ(shell->pages()->currentWidget(), till) << change.language;
        ASSERT_EQ(till->form().cart.size(), 1) << change.language;
        EXPECT_EQ(till->form().cart.first().qty, 2) << change.language;
        EXPECT_EQ(till->layoutDirection(), change.direction) << change.language;
        // The cart in the form is only data. Finding the first card shows that the redrawn till
        // also displays the line.
        EXPECT_NE(till->findChild<QWidget *>(QStringLiteral("cartCard_0")), nullptr) << "the line is drawn";
    }
}

// A reload while a page is hidden costs the page nothing; the page shows the new records the
// moment it is shown, before it is painted.
TEST_F(HomeShellTest, HiddenPagesDrawAReloadWhenShown)
{
    // Each page is paired with a name it shows only after new records are read: a product for 1
    // and 3, a customer for 4, a wallet for 13 and a supplier for 15.
    const struct
    {
        int page;
        const char *shows;
    } pages[] = {{1, "Lamp Tester"}, {3, "Lamp Tester"}, {4, "Rebin Tester"}, {13, "Vault Tester"},
                 {15, "Dara Supplier Tester"}};
    for (const auto &entry : pages) {
        shell->openPage(entry.page);
        QCoreApplication::processEvents();
    }
    shell->openPage(0);
    // The widgets are noted after the pages have been left and before the database is touched, so
    // any difference later comes from the reload.
    QList<QList<QPointer<QWidget>>> parts;
    for (const auto &entry : pages)
        parts.append(partsOf(shell->pages()->widget(entry.page)));

    // The records go straight into the database, past the state. The pages can learn of them only
    // through the single reload that follows.
    Product lamp;
    lamp.name = QStringLiteral("Lamp Tester");
    lamp.sku = QStringLiteral("LMP-1");
    lamp.salePrice = 20;
    lamp.stock = 3;
    state->database.addProduct(lamp);
    Customer rebin;
    rebin.name = QStringLiteral("Rebin Tester");
    state->database.addCustomer(rebin);
    state->database.addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Vault Tester"), 0, 1);
    Supplier dara;
    dara.name = QStringLiteral("Dara Supplier Tester");
    state->database.addSupplier(dara);
    state->reload();
    QCoreApplication::processEvents();

    for (int i = 0; i < int(std::size(pages)); ++i) {
        const QString shows = QString::fromLatin1(pages[i].shows);
        QWidget *page = shell->pages()->widget(pages[i].page);
        EXPECT_EQ(partsOf(page), parts[i]) << pages[i].page << " builds nothing while hidden";
        EXPECT_FALSE(holdsText(page, shows)) << pages[i].page << " waits";
        shell->openPage(pages[i].page);
        // No turn of the event loop lies between opening the page and this check, so the page must
        // have taken in the new records within openPage() itself.
        EXPECT_TRUE(holdsText(page, shows)) << pages[i].page << " is drawn before its first paint";
    }
}

} // namespace

// Stands outside the fixture because SetUp reads all records before it makes the shell. Here the
// shell has to be made while the first read is still under way.
TEST(HomeShellStart, AShellOpenedWhileTheListsAreReadBesideTheWindowWaitsForThem)
{
    TempDataFolder folder;
    {
        // Twelve customers are inserted before the state exists, so they can only reach it through
        // its first read.
        SQLite::Database &db = folder.database().database();
        for (int i = 0; i < 12; ++i)
            sql::exec(db, QStringLiteral("INSERT INTO customers(name) VALUES (?)"), {QStringLiteral("C%1").arg(i)});
    }
    AppState state(folder.database());
    state.setFirstRecordRead(AppState::FirstRecordRead::Aside);
    state.initialize();
    // If the read had already finished, a shell that does not wait would pass as well, so it has
    // to be pending at this point.
    ASSERT_TRUE(state.recordsPending());
    // The start value of -1 cannot be mistaken for a count, not even for that of an empty list.
    qsizetype customersWhenShown = -1;
    {
        HomeShell shell(state);
        customersWhenShown = state.customers.size();
        // The event loop is not run here, so the records must have landed while the shell was
        // being constructed.
        EXPECT_FALSE(state.recordsPending());
    }
    EXPECT_GE(customersWhenShown, 12);
    // Comparing with the database shows that the list was complete when the shell appeared, not
    // merely begun. The number itself may exceed twelve if the database holds other customers.
    EXPECT_EQ(customersWhenShown, folder.database().getCustomers().size());
}

namespace {

// The visible widgets of the page whose box runs past the left or right edge of the area's view.
QStringList pastTheEdges(QScrollArea *area)
{
    QStringList past;
    QWidget *view = area->viewport();
    for (QWidget *part : area->widget()->findChildren<QWidget *>()) {
        // Visibility is asked relative to the page, so parts hidden on purpose are left out even
        // if the window itself is not on screen. Parts without width cannot stick out.
        if (!part->isVisibleTo(area->widget()) || part->width() <= 0)
            continue;
        const QRect box(part->mapTo(view, QPoint(0, 0)), part->size());
        // QRect::right() is the last column inside the box, left + width - 1. In a view 700 pixels
        // wide, a part from 0 to 699 fits and one that reaches 700 does not.
        if (box.left() < 0 || box.right() >= view->width())
            past << QStringLiteral("%1 %2 %3..%4 (min %5)")
                        .arg(QString::fromLatin1(part->metaObject()->className()), part->objectName())
                        .arg(box.left())
                        .arg(box.right())
                        .arg(part->minimumSizeHint().width());
    }
    return past;
}

// A window of 1024 × 700 (the side panel shown) holds the whole dashboard in every language: no
// part of it stands past the edges of the page, and the page does not scroll sideways.
TEST_F(HomeShellTest, TheDashboardFitsA1024WideWindowInEveryLanguage)
{
    shell->resize(1024, 700);
    for (const char *language : {"ku", "ar", "fa", "en", "tr"}) {
        SCOPED_TRACE(language);
        state->setAppLanguage(QString::fromLatin1(language));
        auto *dashboard = qobject_cast<DashboardScreen *>(shell->pages()->widget(0));
        ASSERT_NE(dashboard, nullptr);
        // The dashboard fills in once its snapshot has been read, and only the filled page has its
        // full width. Measuring while the read is pending could pass with parts still absent.
        pageMakeup::waitFor([&] { return dashboard->snapshotState() != DashboardScreen::SnapshotState::pending; });
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(shell->isWide());
        auto *area = dashboard->findChild<QScrollArea *>();
        ASSERT_NE(area, nullptr);
        EXPECT_LE(area->widget()->width(), area->viewport()->width());
        // A maximum of 0 means there is nothing to scroll to sideways. The list of parts then
        // tells which widget is to blame if the width is exceeded.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        const QStringList past = pastTheEdges(area);
        EXPECT_TRUE(past.isEmpty()) << "view " << area->viewport()->width() << '\n'
                                    << past.join(QLatin1Char('\n')).toStdString();
        const QString folder = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        ASSERT_TRUE(shell->grab().save(folder + QStringLiteral("/home_shell_dashboard_1024_%1.png").arg(QString::fromLatin1(language))));
    }
}

} // namespace

namespace {

// The pages that draw a switch in the widgets they have: the dashboard, the professional centres
// (ERP, after-sales, workforce, tax, globalization, enterprise), the language and location centres.
constexpr int centrePages[] = {25, 26, 27, 28, 29, 37};
// Pairs each page with how strictly its widgets are compared. Pages with the flag must keep every
// single one of them across a switch; the others are still compared by what they show in the end.
const struct InPlacePage
{
    int page;
    // Whether every widget outlasts a switch: the globalization centre reads its rows again in the
    // new language, and a card whose row now reads otherwise is made anew.
    bool keepsEveryWidget = true;
} inPlacePages[] = {{0}, {25}, {26}, {27}, {28}, {29, false}, {30}, {37}, {39}};

// Whether what the page reads beside the window (a centre's lists, the dashboard's snapshot) has
// landed.
bool landed(QWidget *page)
{
    // Centres and the dashboard each report their reading in their own way. A page of another kind
    // counts as landed at once, so callers can wait on any page without knowing its type.
    if (auto *centre = qobject_cast<CentreFrame *>(page))
        return !centre->isLoading();
    if (auto *dashboard = qobject_cast<DashboardScreen *>(page))
        return dashboard->snapshotState() != DashboardScreen::SnapshotState::pending;
    return true;
}

// Several turns let a layout change cause the next one. Then the pending deleteLater() calls are
// carried out, which running the loop by hand would leave undone, so that widgets already given up
// are neither counted nor taken for live ones.
void settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A centre with every tab shown once and the first one on screen again: a tab never shown is
// not laid out, and its elided texts stand as they were first cut.
void visitEveryTab(QWidget *page)
{
    // Pages without tabs of this kind are left alone, so the function can be called for any page.
    auto *centre = qobject_cast<CentreFrame *>(page);
    if (!centre)
        return;
    // Counting down ends on tab 0, so the first tab is on screen again without an extra step.
    for (int i = centre->tabs()->count() - 1; i >= 0; --i) {
        centre->tabs()->setCurrentIndex(i);
        settle();
    }
}

// Shows the page and waits for its read to land.
QWidget *showLanded(HomeShell &shell, int page)
{
    shell.openPage(page);
    QWidget *shown = shell.pages()->widget(page);
    // Records a failure without stopping, as a function that returns a value cannot use a fatal
    // assertion. The caller still gets the page.
    EXPECT_TRUE(pageMakeup::waitFor([shown] { return landed(shown); })) << page;
    settle();
    return shown;
}

// A page that draws in place stays in the shell while hidden across language and theme
// switches, does no work for them until it is shown, and then holds the very widgets it had,
// showing what a page built in the new language and theme shows.
TEST_F(HomeShellTest, HiddenPagesThatDrawInPlaceAreKeptAndCatchUpWhenShown)
{
    // Every page is opened and left to finish its reading before the first switch, so later
    // differences cannot come from data that was still arriving.
    QList<QPointer<QWidget>> kept;
    for (const InPlacePage &entry : inPlacePages)
        kept.append(showLanded(*shell, entry.page));
    const struct
    {
        const char *language;
        const char *theme;
        Qt::LayoutDirection direction;
    } switches[] = {{"en", "dark", Qt::LeftToRight}, {"tr", "light", Qt::LeftToRight}, {"ar", "dark", Qt::RightToLeft}};
    for (const auto &change : switches) {
        SCOPED_TRACE(change.language);
        // Page 4 is not among those tested, so showing it hides all of them at once.
        shell->openPage(4);
        settle();
        QList<QList<QPointer<QWidget>>> parts;
        for (const QPointer<QWidget> &page : kept)
            parts.append(partsOf(page));
        state->setAppLanguage(QString::fromLatin1(change.language));
        state->setAppThemeMode(QString::fromLatin1(change.theme));
        settle();
        for (int i = 0; i < int(std::size(inPlacePages)); ++i) {
            const int page = inPlacePages[i].page;
            ASSERT_EQ(shell->pages()->widget(page), kept[i].data()) << page << " is kept";
            EXPECT_EQ(partsOf(kept[i]), parts[i]) << page << " does nothing while hidden";
        }
        HomeShell fresh(*state);
        fresh.resize(shell->size());
        fresh.show();
        for (int i = 0; i < int(std::size(inPlacePages)); ++i) {
            const int page = inPlacePages[i].page;
            QWidget *shown = showLanded(*shell, page);
            QWidget *made = showLanded(fresh, page);
            ASSERT_EQ(shown, kept[i].data()) << page;
            if (auto *centre = qobject_cast<CentreFrame *>(shown)) {
                // The current tab widget must be among those noted before the switch. This holds
                // for every centre in the list, including the one whose cards may be made anew.
                EXPECT_TRUE(parts[i].contains(centre->tabs())) << page << " keeps its tabs";
            }
            if (inPlacePages[i].keepsEveryWidget) {
                // Any destroyed widget would have left a null pointer in the list. Widgets added
                // on showing do not fail this check; they are caught by the comparison with the
                // new page.
                EXPECT_TRUE(std::all_of(parts[i].begin(), parts[i].end(), [](const QPointer<QWidget> &part) { return !part.isNull(); }))
                    << page << " shows the switch in the widgets it has";
            }
            // Both pages get the same visits, so their texts are cut at the same final widths.
            // Otherwise a tab laid out on one side only could differ without any fault in the
            // switch.
            visitEveryTab(shown);
            visitEveryTab(made);
            // The kept dashboard keeps its currencies across the switch; a new one starts in the
            // language's own.
            if (auto *dashboard = qobject_cast<DashboardScreen *>(shown)) {
                auto *other = qobject_cast<DashboardScreen *>(made);
                // The new dashboard is set to the kept one's currencies, not the other way round,
                // so that the page under test stays untouched.
                other->_changeDashboardCurrency(dashboard->currencyView());
                other->_changeWalletCurrency(dashboard->walletCurrency());
                settle();
            }
            EXPECT_EQ(shown->layoutDirection(), change.direction) << page;
            const pageMakeup::Makeup switched = pageMakeup::of(shown);
            const pageMakeup::Makeup built = pageMakeup::of(made);
            // Equal widgets and equal texts together show that the old page is complete, current
            // and free of leftovers, without naming any particular part.
            EXPECT_EQ(switched.widgets, built.widgets) << page << ": nothing doubled, nothing left out";
            EXPECT_EQ(switched.texts, built.texts) << page;
        }
    }
    state->setAppThemeMode(QStringLiteral("light"));
}

// A centre reads its lists on a reader connection beside the window. A language switch while the
// read runs, with the centre on screen or hidden behind another page, shows the centre once the
// read has landed in the new language, each of its parts once, as a centre built in that language.
TEST_F(HomeShellTest, ACentreLoadingDuringASwitchLandsInTheNewLanguage)
{
    const char *const languages[] = {"en", "tr", "ar"};
    // The counter runs across both loops, so the languages go en, tr, ar, en and so on over twelve
    // rounds. Neighbouring rounds always differ, which makes every call below a real switch. The
    // first starts from Kurdish.
    int next = 0;
    for (int page : centrePages) {
        for (const bool hidden : {false, true}) {
            SCOPED_TRACE(testing::Message() << page << (hidden ? " hidden" : " on screen"));
            const QString language = QString::fromLatin1(languages[next++ % std::size(languages)]);
            // Each round needs a shell of its own, because the centre must be opened for the first
            // time to be caught while its lists are being read.
            HomeShell switched(*state);
            switched.resize(shell->size());
            switched.show();
            switched.openPage(page);
            auto *centre = qobject_cast<CentreFrame *>(switched.pages()->widget(page));
            ASSERT_NE(centre, nullptr);
            ASSERT_TRUE(centre->isLoading()) << "the switch comes while the lists are read";
            // The hidden case leaves the centre for page 4 while the read is still running, so the
            // switch and the landing both happen out of sight.
            if (hidden)
                switched.openPage(4);
            state->setAppLanguage(language);
            // The pointer to the centre stays in use throughout, so the page has to finish its
            // read even when it is not on screen.
            ASSERT_TRUE(pageMakeup::waitFor([centre] { return !centre->isLoading(); }));
            settle();
            if (hidden)
                showLanded(switched, page);
            ASSERT_EQ(switched.pages()->currentWidget(), centre);
            EXPECT_TRUE(centre->loadError().isEmpty()) << centre->loadError().toStdString();
            EXPECT_TRUE(centre->tabs()->isVisible());
            // Searching by the name of the centre's own tab widget finds a second set if both the
            // switch and the landing had built the contents.
            EXPECT_EQ(centre->findChildren<QTabWidget *>(centre->tabs()->objectName()).size(), 1);
            EXPECT_EQ(centre->layoutDirection(), ZeltoI18n::isRtl(language) ? Qt::RightToLeft : Qt::LeftToRight);

            HomeShell fresh(*state);
            fresh.resize(shell->size());
            fresh.show();
            // This shell is opened with the new language already set and no switch during its
            // read, so it shows what the interrupted centre should have ended up with.
            QWidget *made = showLanded(fresh, page);
            visitEveryTab(centre);
            visitEveryTab(made);
            const pageMakeup::Makeup shown = pageMakeup::of(centre);
            const pageMakeup::Makeup built = pageMakeup::of(made);
            EXPECT_EQ(shown.widgets, built.widgets) << "nothing doubled, nothing left out";
            EXPECT_EQ(shown.texts, built.texts);
        }
    }
}

} // namespace
