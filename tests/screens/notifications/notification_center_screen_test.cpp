/*
 * Drives the notification page, its details sheet and the home shell's bell as a user would, and
 * checks widgets, shared state and database table against each other. Rows go straight into
 * app_notifications with SQL; openPage() then reloads the state, builds the page and completes its
 * timeline, after which the tests look widgets up by object name. Rows written after that show
 * once the page reads again, through _load(), a click or a pull. The tests share the fixture's
 * database, the application state with its language and theme, and a fixed clock from which row
 * ages are counted. A few layout tests build the hero, a tile or the filter bar alone, so that its
 * width can be set freely.
 */
#include "screens/notifications/notification_center_screen.h"
#include "screens/notifications/notification_parts.h"

#include "screens/shell/home_shell.h"
#include "services/database/sql.h"
#include "support/button_looks.h"
#include "support/access_screen_fixture.h"
#include "support/fixed_clock.h"
#include "support/screen_checks.h"
#include "widgets/message_bar.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/sheet_geometry.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The state, the database folder and helpers such as registerOwner() and setting() come from the
// second base. Its members are built before this class's clock, and SetUp() runs after both, so a
// test body starts with an empty notification table.
class NotificationCentreTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The connection under the same database object that holds the page's settings, so a test can
    // change or break tables behind the page's back and check what the page wrote.
    SQLite::Database &raw() { return folder.database().database(); }

    void SetUp() override
    {
        // Rows written by the business triggers would crowd the fixture's own.
        sql::exec(raw(), QStringLiteral("DELETE FROM app_notifications"));
    }

    void TearDown() override
    {
        // openSheet() searches the whole application, so a sheet left open here could be taken for
        // one opened by the next test in the same process.
        closeSheets();
        // Tests switch to other languages and to the dark theme; putting back Kurdish and light
        // here keeps one test's choice from reaching the next, also when a failed assertion left
        // the test early.
        screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
    }

    // Writes one row with the action 'created' and returns its id. The time is converted to UTC
    // before it is formatted, because the Z at the end is literal text: noon in a zone three hours
    // ahead of UTC is stored as 2026-12-16T09:00:00.000Z. Without the conversion the row's age
    // would be wrong by the zone's offset.
    qint64 addRow(const QString &module, const QString &severity, const QString &title, const QDateTime &at,
                  int isRead = 0, const QString &message = {}, const QString &reference = {})
    {
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO app_notifications(module, action, reference, title, message, severity, "
                                 "is_read, created_at) VALUES (?, 'created', ?, ?, ?, ?, ?, ?)"),
                  {module, reference, title, message, severity, isRead,
                   at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))});
        // Has to follow the insert directly: another insert on this connection would change the id
        // it gives back.
        return sql::lastInsertId(raw());
    }

    // Returns a shown page whose list can be counted at once. Rows that should be there from the
    // start must be added before the call. The caller owns the page, so it is gone when the test
    // body ends, before TearDown() runs.
    std::unique_ptr<NotificationCenterScreen> openPage(const QString &language = QStringLiteral("en"),
                                                       const QString &theme = QStringLiteral("light"))
    {
        // Rows inserted with plain SQL bypass the state, so it reads the database again before the
        // page is built; the unread count checked by the tests depends on it.
        state.reload();
        screenChecks::useLanguageAndTheme(state, language, theme);
        auto page = std::make_unique<NotificationCenterScreen>(state);
        page->resize(1280, 900);
        page->show();
        // Lets the show and layout events arrive, so that the widgets have their real sizes before
        // anything is measured or clicked.
        QCoreApplication::processEvents();
        // Tests call this again before counting tiles whenever the list may have grown, so that
        // the count does not depend on how far the timeline has been laid out.
        page->finishTimeline();
        return page;
    }

    static QLabel *labelIn(QWidget *root, const char *name)
    {
        return root->findChild<QLabel *>(QLatin1String(name));
    }

    // Visible here means not hidden within the page: tiles scrolled out of view count, hidden ones
    // do not. The order is that of the child widgets, which need not be the order on the screen
    // once tiles have been reused.
    static QList<QWidget *> shownTiles(QWidget *page)
    {
        QList<QWidget *> tiles;
        for (QWidget *tile : page->findChildren<QWidget *>(QStringLiteral("notificationTile"))) {
            if (tile->isVisibleTo(page))
                tiles << tile;
        }
        return tiles;
    }

    // Presses the body near its top and pulls it down past the refresh threshold.
    static void pullDown(NotificationCenterScreen *page)
    {
        auto *area = page->findChild<QScrollArea *>(QStringLiteral("notificationBody"));
        // A fatal assertion leaves only this helper, not the test that called it, and it works
        // here because the helper returns void. The test notices a missing body through its own
        // later checks.
        ASSERT_NE(area, nullptr);
        QWidget *viewport = area->viewport();
        const QPoint from(200, 40);
        // Ten pixels past the threshold, so the pull counts whatever the threshold is set to.
        const QPoint to = from + QPoint(0, PullToRefresh::kThreshold + 10);
        QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &press);
        // A move names no button of its own but reports the left one as held; without the held
        // button it would be a plain hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        // The held buttons are those left after the event, hence none. sendEvent() delivers at
        // once, so whatever the page does on the release itself has been done when this helper
        // returns.
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(viewport, &release);
    }

    // Opens the first shown row with a press and returns its details sheet.
    static QDialog *openFirstRow(QWidget *page)
    {
        // Gives null both when the page shows no tile and when the press opens no sheet, so
        // callers assert on the result before they use it.
        const QList<QWidget *> tiles = shownTiles(page);
        if (tiles.isEmpty())
            return nullptr;
        // Without a position the click lands in the middle of the tile. It returns while the sheet
        // is still open, so the test can go on to look at the sheet.
        QTest::mouseClick(tiles.first(), Qt::LeftButton);
        QCoreApplication::processEvents();
        return openSheet();
    }

    static QDialog *openSheet()
    {
        // A dialog is a window of its own, so it is sought among the top-level widgets and not
        // under the page. The name tells it from other dialogs, such as the one in which the shell
        // shows the whole page.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget);
                dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("notificationDetails"))
                return dialog;
        }
        return nullptr;
    }

    void closeSheets()
    {
        // reject() hides the sheet and openSheet() passes over hidden dialogs, so the loop ends
        // when no sheet is visible. Dialogs with another name stay open.
        while (QDialog *sheet = openSheet()) {
            sheet->reject();
            QCoreApplication::processEvents();
        }
    }

    // Noon on 16 December 2026 for the whole test. Ages given as offsets, such as addDays(-10),
    // and rows dated 11:59 on that day therefore mean the same on any run.
    FixedClock clock{QDateTime(QDate(2026, 12, 16), QTime(12, 0))};
};

TEST_F(NotificationCentreTest, EmptyTableShowsZerosAndNoBadge)
{
    auto page = openPage();
    for (const char *metric : {"metric_all", "metric_unread", "metric_critical", "metric_warning"}) {
        QWidget *tile = page->findChild<QWidget *>(QLatin1String(metric));
        ASSERT_TRUE(tile) << metric;
        // Looks for the digit within the text because numbers on this page can be wrapped in
        // invisible direction marks, which an exact comparison with "0" would trip over.
        EXPECT_TRUE(labelIn(tile, "value")->text().contains(QLatin1Char('0'))) << metric;
    }
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("shownBadge"))->isVisibleTo(page.get()));
    EXPECT_FALSE(page->findChild<QToolButton *>(QStringLiteral("notificationMarkAll"))->isEnabled());
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("heroMarkAll"))->isEnabled());
    QWidget *empty = page->findChild<QWidget *>(QStringLiteral("notificationsEmpty"));
    ASSERT_TRUE(empty->isVisibleTo(page.get()));
    EXPECT_EQ(labelIn(empty, "stateTitle")->text(), QStringLiteral("No notifications"));
    // With no filter set there is nothing to reset, so the empty state offers no button; it
    // appears below once a filter is what may be hiding rows.
    EXPECT_FALSE(empty->findChild<QPushButton *>(QStringLiteral("stateReset"))->isVisibleTo(page.get()));
    EXPECT_EQ(labelIn(page.get(), "healthStatus")->text(), QStringLiteral("Status healthy"));

    // The table is still empty, yet the same panel changes its title: a set filter alone decides
    // between "No notifications" and "No matching notifications".
    page->setSeverityFilter(QStringLiteral("critical"));
    EXPECT_EQ(labelIn(empty, "stateTitle")->text(), QStringLiteral("No matching notifications"));
    QPushButton *reset = empty->findChild<QPushButton *>(QStringLiteral("stateReset"));
    ASSERT_TRUE(reset->isVisibleTo(page.get()));
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(page->filters().severity, QStringLiteral("all"));
}

TEST_F(NotificationCentreTest, OpeningARowMarksItReadAndLowersTheShellCount)
{
    const QDateTime now = core::Clock::now();
    // The newest of the three rows, so its tile comes first and is the one opened below. Its id is
    // kept to check the stored row and the record id in the sheet.
    const qint64 first = addRow(QStringLiteral("sales"), QStringLiteral("critical"), QStringLiteral("Invoice INV-1"),
                                now.addSecs(-60), 0, QStringLiteral("Total changed"), QStringLiteral("INV-1"));
    addRow(QStringLiteral("customers"), QStringLiteral("info"), QStringLiteral("Customer Aso"), now.addSecs(-120));
    addRow(QStringLiteral("inventory"), QStringLiteral("warning"), QStringLiteral("Stock low"), now.addDays(-2), 1);
    auto page = openPage();
    // Two of the three rows are unread; the stock row was written as read and stays out of the
    // count, though it does get a tile.
    EXPECT_EQ(state.unreadNotificationCount, 2);
    EXPECT_EQ(state.notificationBadgeCount(), 2);
    ASSERT_EQ(shownTiles(page.get()).size(), 3);
    // The escapes are invisible Unicode marks: U+2066 and U+2069 enclose the number as a
    // left-to-right run and U+200E gives it that direction, so 3/3 keeps its order inside
    // right-to-left text. They are part of the label's text and so of the comparison.
    EXPECT_EQ(labelIn(page.get(), "shownBadge")->text(), QStringLiteral("\u2066\u200E3/3\u2069 shown"));

    QWidget *tile = shownTiles(page.get()).first();
    EXPECT_EQ(labelIn(tile, "tileTitle")->text(), QStringLiteral("Invoice INV-1"));
    EXPECT_EQ(labelIn(tile, "tileReadState")->text(), QStringLiteral("Unread"));
    QTest::mouseClick(tile, Qt::LeftButton);
    QCoreApplication::processEvents();

    // One press has to show in three places: the state's count falls from 2 to 1, the stored row
    // becomes read, and the tile changes its words.
    EXPECT_EQ(state.unreadNotificationCount, 1);
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT is_read FROM app_notifications WHERE id = ?"), {first}).toInt(), 1);
    // The tiles are looked up again, because marking the row read redraws the list and the earlier
    // pointer need not be the tile shown now.
    EXPECT_EQ(labelIn(shownTiles(page.get()).first(), "tileReadState")->text(), QStringLiteral("Read"));
    QDialog *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(labelIn(sheet, "detailsTitle")->text(), QStringLiteral("Invoice INV-1"));
    EXPECT_EQ(labelIn(sheet, "detailsMessage")->text(), QStringLiteral("Total changed"));
    QWidget *recordId = sheet->findChild<QWidget *>(QStringLiteral("detailRecordId"));
    ASSERT_TRUE(recordId);
    EXPECT_EQ(labelIn(recordId, "value")->text(), QStringLiteral("\u2066\u200E%1\u2069").arg(first));
    EXPECT_TRUE(sheet->findChild<QWidget *>(QStringLiteral("detailReference")));
    QPushButton *done = sheet->findChild<QPushButton *>(QStringLiteral("detailsDone"));
    ASSERT_TRUE(done);
    done->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(openSheet(), nullptr);

    // Mark all: every row read, the count at zero, a message.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("heroMarkAll")), Qt::LeftButton);
    EXPECT_EQ(state.unreadNotificationCount, 0);
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE is_read = 0")).toInt(), 0);
    ASSERT_TRUE(MessageBar::current(page.get()));
    EXPECT_EQ(MessageBar::current(page.get())->text(), QStringLiteral("All notifications were marked as read."));
    EXPECT_FALSE(page->findChild<QToolButton *>(QStringLiteral("notificationMarkAll"))->isEnabled());
}

TEST_F(NotificationCentreTest, ALongMessageIsCutOnItsTileAndScrollsInASheetOfAtMostMostOfTheScreen)
{
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    addRow(QStringLiteral("sales"), QStringLiteral("info"), QStringLiteral("Long"), core::Clock::now(), 0,
           lines.join(QLatin1Char('\n')));
    auto page = openPage();
    // The tile keeps the first three of the 120 lines and ends in an ellipsis; the sheet below
    // must hold the whole text.
    EXPECT_EQ(labelIn(shownTiles(page.get()).first(), "tileMessage")->text(), QStringLiteral("Line 1\nLine 2\nLine 3…"));
    QDialog *sheet = openFirstRow(page.get());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(labelIn(sheet, "detailsMessage")->text(), lines.join(QLatin1Char('\n')));
    // The limit is 86 percent of the available height, cut to whole pixels: with 805 pixels
    // available the sheet may be at most 692 high. Text that needs more has to scroll.
    EXPECT_LE(sheet->height(), int(sheet_geometry::availableArea(page.get()).height() * 0.86));
}

TEST_F(NotificationCentreTest, TheShellBellOpensTheCentreAndReadingUpdatesTheBell)
{
    registerOwner();
    // SetUp() emptied the table before the owner was registered. Emptying it again makes sure that
    // the bell's 2 comes from the two rows below and not from anything registering wrote.
    sql::exec(raw(), QStringLiteral("DELETE FROM app_notifications"));
    const QDateTime now = core::Clock::now();
    addRow(QStringLiteral("sales"), QStringLiteral("info"), QStringLiteral("Invoice INV-7"), now);
    addRow(QStringLiteral("sales"), QStringLiteral("info"), QStringLiteral("Invoice INV-8"), now.addSecs(-5));
    // The shell is built from the state and not through openPage(), so the new rows have to be
    // read into the state first.
    state.reload();
    HomeShell shell(state);
    shell.resize(1280, 860);
    shell.show();
    QCoreApplication::processEvents();
    auto *bell = shell.findChild<QToolButton *>(QStringLiteral("dashboardNotifications"));
    ASSERT_TRUE(bell);
    // The bell gives its count as its accessible description, which can be read without looking at
    // the drawn badge.
    EXPECT_EQ(bell->accessibleDescription(), QStringLiteral("2"));
    QTest::mouseClick(bell, Qt::LeftButton);
    QCoreApplication::processEvents();
    QDialog *pageDialog = shell.notificationPage();
    ASSERT_TRUE(pageDialog);
    auto *centre = pageDialog->findChild<NotificationCenterScreen *>();
    ASSERT_TRUE(centre);
    QCoreApplication::processEvents();
    centre->finishTimeline();
    ASSERT_EQ(shownTiles(centre).size(), 2);
    ASSERT_TRUE(openFirstRow(centre));
    // Closes the details sheet but not the dialog around the page, because the search goes by the
    // sheet's name. The row was marked read when it was opened, so closing changes no count.
    closeSheets();
    EXPECT_EQ(state.unreadNotificationCount, 1);
    QCoreApplication::processEvents();
    // The dashboard draws its header anew on the state's change: read the bell that shows now.
    QStringList shown;
    // Bells from an earlier header may still be children of the shell, so hidden ones are passed
    // over and the pointer taken before the press is not used again.
    for (QToolButton *button : shell.findChildren<QToolButton *>(QStringLiteral("dashboardNotifications"))) {
        if (button->isVisibleTo(&shell))
            shown << button->accessibleDescription();
    }
    // Comparing whole lists also checks that exactly one bell is visible: two bells reading "1"
    // would fail.
    EXPECT_EQ(shown, QStringList{QStringLiteral("1")});
    pageDialog->accept();
    QCoreApplication::processEvents();
}

TEST_F(NotificationCentreTest, SilentRefreshWithNothingNewKeepsTheList)
{
    const QDateTime now = core::Clock::now();
    // The rows lie one minute apart, from Row 0 at noon back to Row 19 at 11:41, so their order by
    // time is certain.
    for (int i = 0; i < 20; ++i)
        addRow(QStringLiteral("sales"), QStringLiteral("info"), QStringLiteral("Row %1").arg(i), now.addSecs(-i * 60));
    auto page = openPage();
    const int builds = page->timelineBuilds();
    // The address of the tile is the proof: after a reload that changed nothing, the very same
    // widget must still be first, which a rebuilt list would not give.
    QWidget *firstTile = shownTiles(page.get()).first();
    page->_load(false);
    page->_load(false);
    EXPECT_EQ(page->timelineBuilds(), builds);
    EXPECT_EQ(shownTiles(page.get()).first(), firstTile);

    // A new row lays the list out again, reusing the tiles of the rows that stayed.
    addRow(QStringLiteral("customers"), QStringLiteral("warning"), QStringLiteral("Newest"), now.addSecs(30));
    page->_load(false);
    page->finishTimeline();
    // Exactly one more build: the two silent reloads above added none and the new row cost a
    // single one.
    EXPECT_EQ(page->timelineBuilds(), builds + 1);
    const QList<QWidget *> tiles = shownTiles(page.get());
    ASSERT_EQ(tiles.size(), 21);
    // Asks whether the tile is still among those shown and not whether it is first, since a newer
    // row now stands before it.
    EXPECT_TRUE(tiles.contains(firstTile));
    // Counts hidden tiles too, so a tile left behind by the new layout would show up as a
    // twenty-second.
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("notificationTile")).size(), 21);
}

// Pulling the body down reads the list again: a row written meanwhile shows.
TEST_F(NotificationCentreTest, PullingTheBodyDownReadsTheListAgain)
{
    const QDateTime now = core::Clock::now();
    addRow(QStringLiteral("sales"), QStringLiteral("info"), QStringLiteral("First"), now.addSecs(-60));
    auto page = openPage();
    ASSERT_EQ(shownTiles(page.get()).size(), 1);
    // Written after the page's first read, so a second tile can come only from a new read of the
    // table.
    addRow(QStringLiteral("customers"), QStringLiteral("warning"), QStringLiteral("Newest"), now);
    pullDown(page.get());
    // The read runs on the release, before the page's own two-second reload could.
    page->finishTimeline();
    EXPECT_EQ(shownTiles(page.get()).size(), 2);
}

TEST_F(NotificationCentreTest, FiltersThroughTheBar)
{
    const QDateTime now = core::Clock::now();
    addRow(QStringLiteral("sales"), QStringLiteral("critical"), QStringLiteral("Big sale"), now);
    addRow(QStringLiteral("backup"), QStringLiteral("success"), QStringLiteral("Backup done"), now.addDays(-10), 1);
    addRow(QStringLiteral("service"), QStringLiteral("info"), QStringLiteral("Ticket"), now.addDays(-1));
    auto page = openPage();
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("notificationSearch"));
    // Typed key by key, so the filter runs through the field's own signals as it does for a user.
    // Of the three rows only the backup one matches.
    QTest::keyClicks(search, QStringLiteral("backup"));
    page->finishTimeline();
    EXPECT_EQ(shownTiles(page.get()).size(), 1);
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("filterReset"))->isVisibleTo(page.get()));
    // Blanks alone count as no search: all three rows come back and the reset button hides again.
    search->setText(QStringLiteral("   "));
    page->finishTimeline();
    EXPECT_EQ(shownTiles(page.get()).size(), 3);
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("filterReset"))->isVisibleTo(page.get()));

    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("severity_critical")), Qt::LeftButton);
    // Choosing the selected chip again keeps the filter.
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("severity_critical")), Qt::LeftButton);
    EXPECT_EQ(page->filters().severity, QStringLiteral("critical"));
    EXPECT_EQ(shownTiles(page.get()).size(), 1);
    page->setSeverityFilter(QStringLiteral("all"));

    page->setTimeFilter(QStringLiteral("week"));
    EXPECT_EQ(page->findChild<QToolButton *>(QStringLiteral("filterTime"))->text(), QStringLiteral("7 days"));
    page->finishTimeline();
    // A week back from the fixed noon takes in the rows of today and yesterday; the backup row,
    // ten days old, falls out.
    EXPECT_EQ(shownTiles(page.get()).size(), 2);
    page->setTimeFilter(QStringLiteral("all"));

    // A module that vanishes keeps filtering while the choice reads "All modules".
    auto *modules = page->findChild<QComboBox *>(QStringLiteral("notificationModule"));
    // "All modules" and one entry for each module that has rows: sales, backup and service.
    EXPECT_EQ(modules->count(), 4);
    page->setModuleFilter(QStringLiteral("service"));
    // Takes away the last row of the chosen module, so the next read no longer finds that module
    // to offer.
    sql::exec(raw(), QStringLiteral("DELETE FROM app_notifications WHERE module = 'service'"));
    page->_load(false);
    // Only the choice in the box goes back to its first entry. The filter itself still asks for
    // "service", which is why the list is empty although two rows remain.
    EXPECT_EQ(modules->currentIndex(), 0);
    QWidget *empty = page->findChild<QWidget *>(QStringLiteral("notificationsEmpty"));
    EXPECT_TRUE(empty->isVisibleTo(page.get()));
    EXPECT_EQ(labelIn(empty, "stateTitle")->text(), QStringLiteral("No matching notifications"));
    // Clearing the filters brings those two rows back, so the empty state goes away.
    page->_resetFilters();
    EXPECT_FALSE(empty->isVisibleTo(page.get()));
}

// The hero's "Monitoring live" badge stands beside the title on a wide card and under it on a
// narrow one.
TEST_F(NotificationCentreTest, TheHeroHeaderWrapsOnANarrowPage)
{
    // No page is opened here, so the language and theme that openPage() would have set are set by
    // hand; the English words and their widths decide whether the header wraps.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QStringLiteral("light"));
    notifications::Hero hero({}, {});
    hero.draw({});
    hero.show();
    for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow);
        hero.resize(narrow ? 460 : 1000, 400);
        QCoreApplication::processEvents();
        const QWidget *title = labelIn(&hero, "heroTitle");
        const QWidget *live = labelIn(&hero, "heroLive");
        // Both positions are taken in the hero's coordinates, since title and badge may sit in
        // different containers.
        const int titleBottom = title->mapTo(&hero, QPoint(0, title->height())).y();
        const int liveTop = live->mapTo(&hero, QPoint(0, 0)).y();
        // One comparison covers both directions. With a title ending at y = 60, a badge starting
        // at 60 or lower is under it and one starting higher is beside it; the answer must equal
        // narrow, so wrapping on the wide card fails too.
        EXPECT_EQ(liveTop >= titleBottom, narrow);
    }
}

TEST_F(NotificationCentreTest, CadenceChangeIsStoredAndRecorded)
{
    auto page = openPage();
    EXPECT_EQ(page->backupCadence(), QStringLiteral("daily"));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("cadence_weekly")), Qt::LeftButton);
    EXPECT_EQ(setting("notification_backup_cadence"), QStringLiteral("weekly"));
    EXPECT_EQ(page->backupCadence(), QStringLiteral("weekly"));
    // The saving mark is already down when the click returns, so the new cadence has been stored
    // within the click and no wait is needed before the checks.
    EXPECT_FALSE(page->savingCadence());
    // The change is also recorded as a notification whose message is the new cadence. Exactly one
    // row must carry it.
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE module = 'backup' "
                                                "AND action = 'backup_schedule' AND message = 'weekly'"))
                  .toInt(),
              1);
    EXPECT_EQ(MessageBar::current(page.get())->text(), QStringLiteral("Automatic backup schedule updated."));
    // The same cadence again does nothing.
    page->_setCadence(QStringLiteral("weekly"));
    // This count does not look at the message, so a second record with any text would raise it to
    // 2.
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE action = 'backup_schedule'"))
                  .toInt(),
              1);
    // A stored value outside the three is shown as daily and left as it is.
    folder.database().saveSetting(QStringLiteral("notification_backup_cadence"), QStringLiteral("hourly"));
    // The page reads the setting again with the list. It falls back to daily for display only, and
    // the next check makes sure that the read wrote nothing over the stored value.
    page->_load(false);
    EXPECT_EQ(page->backupCadence(), QStringLiteral("daily"));
    EXPECT_EQ(setting("notification_backup_cadence"), QStringLiteral("hourly"));
}

TEST_F(NotificationCentreTest, StockAlertsPanelAndHealth)
{
    // All seven products are below their minimum of 3: Item 0 has none left, the others have 2.
    // The first makes a product out of stock, the rest are merely low.
    for (int i = 0; i < 7; ++i)
        sql::exec(raw(), QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, min_stock) "
                                        "VALUES (?, ?, 10, 5, ?, 3)"),
                  {QStringLiteral("Item %1").arg(i), QStringLiteral("SKU-%1").arg(i), i == 0 ? 0.0 : 2.0});
    auto page = openPage();
    QWidget *panel = page->findChild<QWidget *>(QStringLiteral("inventoryAlertPanel"));
    ASSERT_TRUE(panel->isVisibleTo(page.get()));
    // Tiles beyond the first six may exist but be hidden, so only those that would show with the
    // page are counted.
    auto visibleTiles = [&] {
        int shown = 0;
        for (QWidget *tile : panel->findChildren<QWidget *>(QStringLiteral("stockAlertTile")))
            shown += tile->isVisibleTo(page.get()) ? 1 : 0;
        return shown;
    };
    // Six of the seven alerts show until the panel is opened, and the button names the full
    // number, 7.
    EXPECT_EQ(visibleTiles(), 6);
    auto *toggle = panel->findChild<QPushButton *>(QStringLiteral("inventoryToggle"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Show all alerts \u2066\u200E(7)\u2069"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleTiles(), 7);
    EXPECT_EQ(toggle->text(), QStringLiteral("Show less"));
    // One product out of stock: the status needs attention.
    EXPECT_EQ(labelIn(page.get(), "healthStatus")->text(), QStringLiteral("Needs attention"));
}

TEST_F(NotificationCentreTest, FailedLoadShowsTheErrorAndRecovers)
{
    const QDateTime now = core::Clock::now();
    addRow(QStringLiteral("sales"), QStringLiteral("info"), QStringLiteral("Kept"), now);
    auto page = openPage();
    // Renaming the table makes the next read fail while the row survives under the other name, so
    // the same page can be brought back later without writing new data.
    sql::exec(raw(), QStringLiteral("ALTER TABLE app_notifications RENAME TO app_notifications_away"));
    page->_load(true);
    QWidget *error = page->findChild<QWidget *>(QStringLiteral("notificationsError"));
    EXPECT_TRUE(error->isVisibleTo(page.get()));
    // The error takes the place of the list: the row read earlier is not left standing beside it.
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("notificationTimeline"))->isVisibleTo(page.get()));
    ASSERT_TRUE(page->error().has_value());
    sql::exec(raw(), QStringLiteral("ALTER TABLE app_notifications_away RENAME TO app_notifications"));
    // A silent reload is enough to clear the error; the user does not have to press a button.
    page->_load(false);
    EXPECT_FALSE(error->isVisibleTo(page.get()));
    page->finishTimeline();
    EXPECT_EQ(shownTiles(page.get()).size(), 1);
}

TEST_F(NotificationCentreTest, ReadableInEveryLanguage)
{
    const QDateTime now = core::Clock::now();
    addRow(QStringLiteral("sales"), QStringLiteral("critical"), QStringLiteral("پسوڵەی نوێ"), now, 0,
           QStringLiteral("کۆی گشتی گۆڕا"), QStringLiteral("INV-2026-000001"));
    addRow(QStringLiteral("inventory"), QStringLiteral("warning"), QStringLiteral("کاڵای کەم"), now.addSecs(-3600), 1);
    addRow(QStringLiteral("backup"), QStringLiteral("success"), QStringLiteral("خەزنکردن تەواو بوو"), now.addDays(-1));
    // A stock of 1 against a minimum of 3 brings up the stock alert panel, so its texts are
    // checked in each language as well.
    sql::exec(raw(), QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, min_stock) "
                                    "VALUES ('چا', 'TEA-1', 10, 5, 1, 3)"));
    screenChecks::Options options;
    // Latin letters that belong to stored codes and so stay the same in every language.
    options.allowedWords = {QStringLiteral("INV"), QStringLiteral("TEA")};
    QStringList englishPage, englishSheet; // the English texts, for the Turkish page and sheet
    // The order matters twice. English comes before Turkish, whose texts are compared with the
    // English ones gathered on the way. The right-to-left languages come first because the names
    // skipped for English and Turkish stay in the options from then on.
    for (const char *language : {"ku", "ar", "fa", "en", "tr"}) {
        // The notifications and the product were stored in Kurdish, which the right-to-left pages
        // show as they are.
        const bool kurdish = ZeltoI18n::isRtl(QLatin1String(language));
        auto page = openPage(QLatin1String(language));
        // The notifications and the product were stored in Kurdish.
        if (!kurdish)
            options.skippedObjectNames = {QStringLiteral("tileTitle"), QStringLiteral("tileMessage"),
                                          QStringLiteral("productName")};
        screenChecks::expectReadable(page.get(), QStringLiteral("notification_center_") + QLatin1String(language), options,
                                     englishPage);
        if (QLatin1String(language) == QLatin1String("en"))
            englishPage = screenChecks::visibleTexts(page.get(), options);
        // Opening the first row marks it read in the table, and the table is kept between rounds:
        // the Kurdish page shows that row as unread, the later pages as read.
        QDialog *sheet = openFirstRow(page.get());
        ASSERT_TRUE(sheet);
        // A copy, so the names skipped for the sheet are not carried over to the page checks of
        // the next language.
        screenChecks::Options sheetOptions = options;
        if (!kurdish)
            sheetOptions.skippedObjectNames << QStringLiteral("detailsTitle") << QStringLiteral("detailsMessage");
        screenChecks::expectReadable(sheet, QStringLiteral("notification_details_") + QLatin1String(language), sheetOptions,
                                     englishSheet);
        if (QLatin1String(language) == QLatin1String("en"))
            englishSheet = screenChecks::visibleTexts(sheet, sheetOptions);
        // The sheet goes before the page does at the end of the round, so the next round's search
        // cannot find it.
        closeSheets();
    }
}

} // namespace

// A product named in Arabic stands where an English page starts, like the words around it.
TEST_F(NotificationCentreTest, ATitleInAnotherScriptStandsOnThePagesReadingSide)
{
    addRow(QStringLiteral("inventory"), QStringLiteral("info"), QString::fromUtf8("رز بسمتي ٢٥ كغم"),
           QDateTime(QDate(2026, 12, 16), QTime(11, 59)), 0, QString::fromUtf8("تنبيه المخزون"));
    auto page = openPage(QStringLiteral("en"));
    const QList<QWidget *> tiles = shownTiles(page.get());
    ASSERT_EQ(tiles.size(), 1);
    for (const char *name : {"tileTitle", "tileMessage"}) {
        QLabel *label = labelIn(tiles.first(), name);
        ASSERT_NE(label, nullptr) << name;
        // The label must be much wider than its words. In a label that just fits its text, the
        // first ink would be near the left edge whichever way the text is aligned, and the check
        // below would prove nothing.
        ASSERT_GT(label->width(), 300) << name;
        // Where the words are drawn: the first column of the label's picture that holds ink.
        const QImage shown = label->grab().toImage();
        // The top right corner is taken as the background colour; any pixel that differs from it
        // counts as ink.
        const QRgb ground = shown.pixel(shown.width() - 1, 0);
        // The width stands for "no ink yet". The inner break leaves one column and the outer
        // condition then stops the scan, so first is the leftmost column with ink. An empty label
        // keeps the width and fails the check.
        int first = shown.width();
        for (int x = 0; x < shown.width() && first == shown.width(); ++x)
            for (int y = 0; y < shown.height(); ++y)
                if (shown.pixel(x, y) != ground) {
                    first = x;
                    break;
                }
        // In a picture 400 pixels wide the words must begin before column 100; words set against
        // the right edge would begin further on. Both numbers come from the picture, so screen
        // scaling does not matter.
        EXPECT_LT(first, shown.width() / 4) << name;
    }
}

TEST_F(NotificationCentreTest, TheOutlinedRefreshReadsAsDisabledInBothThemes)
{
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(theme.toStdString());
        // A fresh page for each theme, so the button's colours are those of a page built in that
        // theme and not of one switched over.
        auto page = openPage(QStringLiteral("tr"), theme);
        auto *refresh = page->findChild<QPushButton *>(QStringLiteral("heroRefresh"));
        ASSERT_NE(refresh, nullptr);
        button_looks::expectReadsAsDisabledWhenDisabled(page.get(), refresh);
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The titles the database writes in English read in the page's language on the tile and in the
// details sheet; the number stays as written.
TEST_F(NotificationCentreTest, AStoredTitleReadsInThePagesLanguage)
{
    addRow(QStringLiteral("sales"), QStringLiteral("info"), QStringLiteral("Invoice SOI-2026-000001"),
           QDateTime(QDate(2026, 12, 16), QTime(11, 59)), 0, QString());
    auto page = openPage(QStringLiteral("ar"));
    const QList<QWidget *> tiles = shownTiles(page.get());
    ASSERT_EQ(tiles.size(), 1);
    QLabel *title = labelIn(tiles.first(), "tileTitle");
    ASSERT_NE(title, nullptr);
    // Only the leading word is translated; the number after it has to come through character for
    // character.
    EXPECT_EQ(title->text(), QStringLiteral("فاتورة SOI-2026-000001"));
}

// The titles the program writes from its stored words read in the page's language; a name the
// owner typed stays as typed, even when it begins with one of those words.
TEST_F(NotificationCentreTest, TheProgramsTitlesReadInThePagesLanguageAndNamesAsTyped)
{
    const QDateTime now = core::Clock::now();
    // Each case gives the module, the title as stored and the title expected on a Turkish page.
    // The module decides along with the words: "Contract CON-7" under contracts is translated,
    // while "Contract Cafe" under customers is a name and stays. The payroll title has two words
    // to translate, one on each side of its number.
    const struct { const char *module; QString stored; QString turkish; } cases[] = {
        {"contracts", QStringLiteral("Contract CON-7"), QStringLiteral("Sözleşme CON-7")},
        {"purchases", QStringLiteral("Purchase PUR-3"), QStringLiteral("Alış PUR-3")},
        {"estimates", QStringLiteral("Estimate EST-2"), QStringLiteral("Teklif EST-2")},
        {"payments", QStringLiteral("Payment • ئاراس"), QStringLiteral("Ödeme • ئاراس")},
        {"supplier_payments", QStringLiteral("Supplier payment • Gulf Grain Co"),
         QStringLiteral("Tedarikçi ödemesi • Gulf Grain Co")},
        {"system", QStringLiteral("Payroll PAY-2026-000001 • paid"), QStringLiteral("Bordro PAY-2026-000001 • Ödendi")},
        {"customers", QStringLiteral("Contract Cafe"), QStringLiteral("Contract Cafe")},
    };
    int minutes = 0;
    // The rows are 60, 120 and so on up to 420 seconds old, so no two share a time.
    for (const auto &c : cases)
        addRow(QString::fromLatin1(c.module), QStringLiteral("info"), c.stored, now.addSecs(-60 * ++minutes));
    auto page = openPage(QStringLiteral("tr"));
    QStringList titles;
    for (QWidget *tile : shownTiles(page.get()))
        titles << labelIn(tile, "tileTitle")->text();
    // Looks each title up anywhere in the list, so the order of the tiles plays no part; on
    // failure all titles found are printed.
    for (const auto &c : cases)
        EXPECT_TRUE(titles.contains(c.turkish)) << c.turkish.toStdString() << "\n" << titles.join('|').toStdString();
}

// A refresh with the loader turns the refresh icon one full turn in 450 ms and leaves it at rest;
// the silent reloads (the two-second one, a pull) do not turn it.
TEST_F(NotificationCentreTest, ARefreshTurnsTheRefreshIconOnce)
{
    auto page = openPage();
    const QVariantAnimation *turn = page->refreshTurn();
    ASSERT_NE(turn, nullptr);
    // Opening the page starts a turn as well. It has to run out first, with 100 ms to spare, or
    // the icon taken as the one at rest would be a turned one.
    QTest::qWait(NotificationCenterScreen::kRefreshTurnMs + 100); // the opening read's turn
    ASSERT_EQ(turn->state(), QAbstractAnimation::Stopped);
    auto *button = page->findChild<QToolButton *>(QStringLiteral("notificationRefresh"));
    ASSERT_NE(button, nullptr);
    // An icon's cache key identifies its contents, so equal keys mean the very same icon without
    // comparing pixels.
    const qint64 atRest = button->icon().cacheKey();

    page->_load(false);
    EXPECT_EQ(turn->state(), QAbstractAnimation::Stopped);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(turn->state(), QAbstractAnimation::Running);
    EXPECT_EQ(turn->duration(), 450);
    EXPECT_DOUBLE_EQ(turn->endValue().toDouble() - turn->startValue().toDouble(), 360);
    // 200 ms lies within the 450 ms turn, so the icon must be part of the way round; the further
    // 400 ms make 600 in all, which is past its end.
    QTest::qWait(200);
    EXPECT_EQ(turn->state(), QAbstractAnimation::Running);
    EXPECT_NE(button->icon().cacheKey(), atRest) << "drawn part of the way round";
    QTest::qWait(400);
    EXPECT_EQ(turn->state(), QAbstractAnimation::Stopped);
    // The original icon has to be put back, not merely one drawn at 360 degrees, which would look
    // alike but have another key.
    EXPECT_EQ(button->icon().cacheKey(), atRest);
}

// A tile's pills carry the module's and the severity's icon with their words, as does the sheet's
// severity pill; on a narrow tile the pill line and the action line go on to further lines.
TEST_F(NotificationCentreTest, PillsShowTheirIconsAndTheirLinesWrapWhenNarrow)
{
    const QDateTime now = core::Clock::now();
    addRow(QStringLiteral("sales"), QStringLiteral("critical"), QStringLiteral("Invoice INV-1"), now, 0,
           QStringLiteral("Total changed"), QStringLiteral("INV-2026-000001"));
    auto page = openPage();
    // value(0) gives null for an empty list, so a missing tile fails the next assertion instead of
    // reading past the end.
    QWidget *tile = shownTiles(page.get()).value(0);
    ASSERT_NE(tile, nullptr);
    auto *module = tile->findChild<notifications::CompactPill *>(QStringLiteral("modulePill"));
    auto *severity = tile->findChild<notifications::CompactPill *>(QStringLiteral("severityPill"));
    ASSERT_TRUE(module && severity);
    EXPECT_EQ(module->glyph(), notifications::moduleIcon(QStringLiteral("sales")));
    EXPECT_EQ(module->text(), notifications::moduleLabel(QStringLiteral("sales")));
    EXPECT_EQ(severity->glyph(), notifications::severityIcon(QStringLiteral("critical")));
    EXPECT_EQ(severity->text(), QStringLiteral("Critical"));
    for (auto *pill : {module, severity})
        EXPECT_TRUE(pill->findChild<QLabel *>(QStringLiteral("pillIcon"))->isVisibleTo(tile));

    // The same row on a tile of its own, wide and narrow.
    notifications::NotificationTile alone;
    alone.draw(notifications::Row::read(QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("module"), QStringLiteral("sales")},
                                                    {QStringLiteral("action"), QStringLiteral("created")},
                                                    {QStringLiteral("severity"), QStringLiteral("critical")},
                                                    {QStringLiteral("title"), QStringLiteral("Invoice INV-1")},
                                                    {QStringLiteral("reference"), QStringLiteral("INV-2026-000001")},
                                                    {QStringLiteral("is_read"), 0}}),
               QStringLiteral("12:00"));
    alone.show();
    // Gives the height of a part's middle within the tile. Parts on one line differ in height and
    // so in their top edges, while their middles agree; a larger value therefore means a lower
    // line.
    const auto middle = [&alone](const char *name) {
        QWidget *part = alone.findChild<QWidget *>(QLatin1String(name));
        return part->mapTo(&alone, QPoint(0, part->height() / 2)).y();
    };
    const struct {
        int width;
        bool wrapped;
    } cases[] = {{900, false}, {260, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // A widget whose height does not depend on its width answers -1 here, so a fixed 200
        // stands in. Otherwise the tile gets the height its wrapped lines need at that width.
        alone.resize(c.width, alone.heightForWidth(c.width) > 0 ? alone.heightForWidth(c.width) : 200);
        QCoreApplication::processEvents();
        // The time follows the pills on their line and the read state follows the action on
        // theirs. At 900 each pair shares a line; at 260 the later part has to drop below.
        EXPECT_EQ(middle("tileTime") > middle("modulePill"), c.wrapped);
        EXPECT_EQ(middle("tileReadState") > middle("tileAction"), c.wrapped);
        for (const char *name : {"modulePill", "severityPill", "tileTime", "tileAction", "tileReference", "tileReadState"}) {
            QWidget *part = alone.findChild<QWidget *>(QLatin1String(name));
            // Wrapping is not enough: the right edge of each part must also lie within the tile,
            // so nothing is cut off at 260.
            EXPECT_LE(part->mapTo(&alone, QPoint(part->width(), 0)).x(), alone.width()) << name;
        }
    }

    page->resize(1280, 900);
    QDialog *sheet = openFirstRow(page.get());
    ASSERT_TRUE(sheet);
    auto *sheetPill = sheet->findChild<notifications::CompactPill *>(QStringLiteral("detailsSeverity"));
    ASSERT_NE(sheetPill, nullptr);
    EXPECT_EQ(sheetPill->glyph(), notifications::severityIcon(QStringLiteral("critical")));
    EXPECT_EQ(sheetPill->text(), QStringLiteral("Critical"));
}

// "Try again" is outlined: a gold edge around the card's own ground. "Reset filters" is a text
// button: neither edge nor fill, only its words.
TEST_F(NotificationCentreTest, TryAgainIsOutlinedAndResetFiltersIsAText)
{
    addRow(QStringLiteral("sales"), QStringLiteral("info"), QStringLiteral("Kept"), core::Clock::now());
    auto page = openPage();
    // The card just outside the button's start, the button's edge there, and its inside above the
    // words (its top padding).
    const auto looks = [&page](QPushButton *button) {
        const QPoint at = button->mapTo(page.get(), QPoint(0, 0));
        // The picture starts four pixels left of the button and is eight wider. Column 1 is thus
        // on the card, three pixels before the button, and column 4 is the button's own first
        // column. For a button 100 wide the inside is sampled at column 54, two pixels from the
        // top, above the words.
        const QImage shown = page->grab(QRect(at - QPoint(4, 0), button->size() + QSize(8, 0))).toImage();
        const int middle = button->height() / 2;
        struct {
            QColor outside, edge, inside;
        } seen{shown.pixelColor(1, middle), shown.pixelColor(4, middle), shown.pixelColor(4 + button->width() / 2, 2)};
        return seen;
    };

    // The only row is an info one, so this filter empties the list and brings up the reset button.
    page->setSeverityFilter(QStringLiteral("critical"));
    QCoreApplication::processEvents();
    auto *reset = page->findChild<QWidget *>(QStringLiteral("notificationsEmpty"))->findChild<QPushButton *>(QStringLiteral("stateReset"));
    ASSERT_TRUE(reset && reset->isVisibleTo(page.get()));
    const auto text = looks(reset);
    // Card, edge and inside share one colour, so the button shows nothing but its words.
    EXPECT_EQ(text.edge, text.outside);
    EXPECT_EQ(text.inside, text.outside);
    page->_resetFilters();

    sql::exec(raw(), QStringLiteral("ALTER TABLE app_notifications RENAME TO app_notifications_away"));
    page->_load(true);
    QCoreApplication::processEvents();
    auto *retry = page->findChild<QWidget *>(QStringLiteral("notificationsError"))->findChild<QPushButton *>(QStringLiteral("stateRetry"));
    ASSERT_TRUE(retry && retry->isVisibleTo(page.get()));
    const auto outlined = looks(retry);
    EXPECT_NE(outlined.edge, outlined.outside);
    // The edge must not only differ but stand out: a contrast ratio of 1 would be the same
    // brightness.
    EXPECT_GT(ZeltoContrast::ratio(outlined.edge, outlined.outside), 1.3);
    EXPECT_EQ(outlined.inside, outlined.outside);
    sql::exec(raw(), QStringLiteral("ALTER TABLE app_notifications_away RENAME TO app_notifications"));
}

// The filter bar's chips and buttons go on to further lines on a narrow bar and stay on one line on
// a wide one, every one of them inside the bar.
TEST_F(NotificationCentreTest, TheFilterControlsWrapOnANarrowBar)
{
    screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QStringLiteral("light"));
    notifications::ActivityFilters bar({});
    notifications::Filters filters;
    filters.search = QStringLiteral("backup"); // the reset button shows
    bar.draw(filters, {});
    bar.show();
    // Middles are compared for the same reason as on the tile: chips and buttons on one line may
    // differ in height.
    const auto middle = [&bar](const char *name) {
        QWidget *part = bar.findChild<QWidget *>(QLatin1String(name));
        return part->mapTo(&bar, QPoint(0, part->height() / 2)).y();
    };
    const struct {
        int width;
        bool wrapped;
    } cases[] = {{1200, false}, {360, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        bar.resize(c.width, bar.heightForWidth(c.width) > 0 ? bar.heightForWidth(c.width) : 300);
        QCoreApplication::processEvents();
        // The reset button comes after the unread one, so it is below it only if the controls went
        // on to another line.
        EXPECT_EQ(middle("filterReset") > middle("filterUnread"), c.wrapped);
        // The search goes down through all levels, so the parent's name picks out the controls
        // placed directly in the row; the parts inside a chip are measured with the chip. Hidden
        // controls take no place and are passed over.
        for (QWidget *part : bar.findChild<QWidget *>(QStringLiteral("filterControls"))->findChildren<QWidget *>()) {
            if (part->isVisibleTo(&bar) && part->parentWidget()->objectName() == QLatin1String("filterControls"))
                EXPECT_LE(part->mapTo(&bar, QPoint(part->width(), 0)).x(), bar.width()) << part->objectName().toStdString();
        }
    }
}
