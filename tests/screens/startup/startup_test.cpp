/*
 * Follows the program's start from the splash to the root window or the recovery screen, and
 * checks those screens by themselves. StartupTest moves a fixed clock forward inside the
 * data-folder step, so long starts are tested without waiting for them. The later start tests
 * build their own ZeltoStartupBootstrap, hold back a file check, a thread or a lock, and run the
 * event loop until the stage changes. They watch two separate things: stage(), which can still go
 * from Root to Failure, and startupSettled, which is expected once per start. Language and theme
 * are shared by the process, so a test that depends on them has to set them itself.
 */
#include "state/app_state.h"
#include "app/zelto_vizivoro_app.h"
#include "core/errors.h"
#include "core/fonts.h"
#include "core/theme/zelto_theme.h"
#include "core/i18n/kurdish_standard_texts.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/startup/file_check_indicator.h"
#include "screens/startup/startup_bootstrap.h"
#include "screens/startup/startup_failure_app.h"
#include "screens/startup/startup_view.h"
#include "services/database/busy_wait.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/fixed_clock.h"
#include "support/held_check.h"
#include "support/log_capture.h"
#include "support/screen_checks.h"
#include "support/temp_data_folder.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>
#include <QVariantAnimation>

#include <limits>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The moment at which the fixed clock stands until a test's folder step moves it.
const QDateTime startMoment(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);

// A bootstrap over a temporary database whose data-folder step takes as long as the test says.
class StartupTest : public ::testing::Test
{
protected:
    // The order of the members matters: the state refers to the folder's database, so the folder
    // has to be made before it and destroyed after it.
    FixedClock clock{startMoment};
    TempDataFolder folder;
    AppState state{folder.database()};
    // How far the clock jumps during the folder step. No real time passes.
    std::chrono::microseconds folderStepTakes{0};
    // Left empty for a step that succeeds; a test that wants a failure puts a throwing function
    // here.
    std::function<void()> folderStepFails;

    // The folder step reads the two fields above when it runs, not when the bootstrap is made, so
    // a test may set them at any point before the step. The bootstrap must not outlive the
    // fixture, which the step refers to.
    std::unique_ptr<ZeltoStartupBootstrap> bootstrap(std::chrono::microseconds minimum = 7s)
    {
        ZeltoStartupBootstrap::Options options;
        options.rootWindow = [](AppState &root) { return std::make_unique<ZeltoVizivoroApp>(root); };
        options.minimumSplash = minimum;
        options.configureDataFolder = [this] {
            // Time moves before the step can fail, so a failing step has taken its time too.
            clock.advance(folderStepTakes);
            if (folderStepFails)
                folderStepFails();
        };
        return std::make_unique<ZeltoStartupBootstrap>(state, options);
    }
};

// Leaves a picture of the screen under the build folder for a person to look at.
void savePicture(QWidget &widget, const char *name)
{
    // Grown to at least 640 by 640, so that a small widget still gives a usable picture. The
    // result of saving is not checked: the picture is for people, and no test depends on it.
    widget.resize(widget.minimumSize().expandedTo(QSize(640, 640)));
    QDir().mkpath(QStringLiteral(ZELTO_BINARY_DIR "/screens"));
    widget.grab().save(QStringLiteral(ZELTO_BINARY_DIR "/screens/") + QLatin1String(name));
}

// Compares the whole text, and searches hidden labels and nested children as well.
bool hasLabel(const QWidget &root, const QString &text)
{
    const auto labels = root.findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel *label) { return label->text() == text; });
}

// A first start leaves nothing for the next one to write; the business is set up, so the root
// opens on the sign-in screen, which writes nothing by itself.
void setUpBusiness(TempDataFolder &files)
{
    AppState first{files.database()};
    first.initialize();
    files.database().saveSetting(QStringLiteral("profile_setup_complete"), QStringLiteral("1"));
}

// A start without a minimum splash into the root window; the data folder is there already.
ZeltoStartupBootstrap::Options startAtOnce()
{
    ZeltoStartupBootstrap::Options options;
    options.rootWindow = [](AppState &root) { return std::make_unique<ZeltoVizivoroApp>(root); };
    options.minimumSplash = 0s;
    options.configureDataFolder = [] {};
    return options;
}

} // namespace

TEST_F(StartupTest, AStartUpThatTookTwoSecondsKeepsTheSplashFiveMore)
{
    // The minimum counts from the beginning of the start, so the time already used is taken off: 7
    // s - 2 s leaves 5000 ms on the timer.
    folderStepTakes = 2s;
    auto startup = bootstrap();
    startup->start();
    EXPECT_TRUE(qobject_cast<ZeltoStartupView *>(startup->currentWindow()));
    // Called directly instead of through the event loop, so the work is finished when the call
    // returns and the timer can be read before it fires.
    startup->_initialize();
    EXPECT_EQ(startup->stage(), ZeltoStartupBootstrap::Stage::Splash);
    EXPECT_TRUE(startup->minimumSplashTimer().isActive());
    EXPECT_EQ(startup->minimumSplashTimer().interval(), 5000);
}

TEST_F(StartupTest, AStartUpThatTookNineSecondsShowsTheRootAtOnce)
{
    // 9 s is past the minimum of 7 s, so nothing is left to wait for and the root is there when
    // _initialize() returns, with no turn of the event loop.
    folderStepTakes = 9s;
    auto startup = bootstrap();
    startup->_initialize();
    EXPECT_EQ(startup->stage(), ZeltoStartupBootstrap::Stage::Root);
    EXPECT_FALSE(startup->minimumSplashTimer().isActive());
    EXPECT_TRUE(qobject_cast<ZeltoVizivoroApp *>(startup->currentWindow()));
}

// The boundary between the two tests above: 7 s - 7 s leaves exactly 0, which still goes through
// the timer. The stage is therefore Splash right after the call and becomes Root once the event
// loop runs.
TEST_F(StartupTest, NoTimeLeftStillWaitsOneTurnOfTheEventLoop)
{
    folderStepTakes = 7s;
    auto startup = bootstrap();
    startup->_initialize();
    EXPECT_EQ(startup->stage(), ZeltoStartupBootstrap::Stage::Splash);
    EXPECT_EQ(startup->minimumSplashTimer().interval(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return startup->stage() == ZeltoStartupBootstrap::Stage::Root; }, 2000));
}

TEST_F(StartupTest, TheSplashTimerShowsTheRootWhenTheMinimumHasPassed)
{
    // The fixed clock stands still here, so the whole 30 ms are left and a real timer has to run
    // them down.
    auto startup = bootstrap(30ms);
    QSignalSpy stages(startup.get(), &ZeltoStartupBootstrap::stageChanged);
    startup->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return startup->stage() == ZeltoStartupBootstrap::Stage::Root; }, 30000));
    // The spy is connected before start(), so it counts from the first change. Two signals are
    // allowed for the whole way to the root; a stage announced twice would fail here.
    EXPECT_EQ(stages.size(), 2);
    EXPECT_TRUE(folder.database().isOpen());
    EXPECT_FALSE(state.loading);
}

TEST_F(StartupTest, AFailingStartUpShowsTheRecoveryScreenAtOnceInKurdish)
{
    // Set to English first, so that Kurdish at the end shows that the failure itself switched the
    // language.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    folderStepFails = [] { throw FileSystemError(QStringLiteral("no folder")); };
    auto startup = bootstrap();
    startup->_initialize();
    // None of the 7 s minimum has passed on the clock, yet the recovery screen is up when the call
    // returns: a failure does not wait for the splash.
    EXPECT_EQ(startup->stage(), ZeltoStartupBootstrap::Stage::Failure);
    auto *recovery = qobject_cast<StartupFailureApp *>(startup->currentWindow());
    ASSERT_TRUE(recovery);
    // The step threw just "no folder"; the kind of error is put in front of the message when it is
    // turned into text.
    EXPECT_EQ(recovery->errorText(), QStringLiteral("FileSystemException: no folder"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ku"));
    EXPECT_EQ(recovery->layoutDirection(), Qt::RightToLeft);
    EXPECT_FALSE(startup->minimumSplashTimer().isActive());
}

TEST_F(StartupTest, AFailingStartUpLogsTheErrorAndThenWhereItWasMet)
{
    folderStepFails = [] { throw FileSystemError(QStringLiteral("no folder")); };
    auto startup = bootstrap();
    // Capturing begins after the bootstrap is made, so the count of two covers the messages of
    // _initialize() alone.
    LogCapture log;
    startup->_initialize();
    ASSERT_EQ(log.messages().size(), 2) << log.text().toStdString();
    EXPECT_EQ(log.messages()[0], QStringLiteral("ZELTO STARTUP ERROR: FileSystemException: no folder"));
    // From the start-up's own code, in the interface library, outwards.
    EXPECT_TRUE(log.messages()[1].startsWith(QLatin1String("#0 "))) << log.text().toStdString();
    // Only the first line of the trace is examined, because that is the innermost frame. It has to
    // name the interface library, so the test relies on that code being built as a shared library
    // of this name.
    EXPECT_TRUE(log.messages()[1].section(QLatin1Char('\n'), 0, 0).contains(QLatin1String("libzelto_ui")))
        << log.text().toStdString();
}

// The file opens without trouble and the start fails later, when the state is loaded and the
// profile row is gone. This covers a failure that comes after the folder step.
TEST_F(StartupTest, AFailingFirstReloadFailsTheStartUp)
{
    folder.database().database().exec("DELETE FROM global_business_profiles");
    auto startup = bootstrap();
    startup->_initialize();
    EXPECT_EQ(startup->startupError(), QStringLiteral("Bad state: Global business profile is missing."));
}

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites a page of a table that the start-up never reads, so only the file's check finds it.
void damagePageNoReadMeets(DatabaseService &database)
{
    // SQLite numbers its pages from 1, so page p begins at (p - 1) * pageSize: with pages of 4096
    // bytes, page 50 would begin at 49 * 4096 = 200704. Both numbers are asked of the file itself,
    // so the helper does not depend on a particular page size.
    SQLite::Database &db = database.database();
    sql::exec(db, QStringLiteral("CREATE TABLE side_notes (body TEXT)"));
    for (int i = 0; i < 40; ++i)
        sql::exec(db, QStringLiteral("INSERT INTO side_notes VALUES (?)"), {QString(600, QLatin1Char('n'))});
    const qint64 page =
        sql::scalar(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'side_notes'")).toLongLong();
    const qint64 pageSize = sql::scalar(db, QStringLiteral("PRAGMA page_size")).toLongLong();
    const QString path = database.databasePath();
    // Closed before the write, so that the connection has no copy of the page in its cache and
    // nothing left to write over the damage.
    database.close();
    QFile file(path);
    // Replaces exactly one page, so the file keeps its length and the other pages stay as they
    // were. One repeated byte over the whole page leaves no valid page header.
    if (file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize))
        file.write(QByteArray(int(pageSize), '\x5a'));
}

} // namespace

// The root comes up while the file's check still runs. A sheet is open over it and a save in the
// sheet waits for the verdict, showing that it does; a sound verdict lets the save through, a
// damaged one refuses it, closes the sheet and ends on the recovery screen with the file unchanged.
TEST_F(StartupTest, TheRootComesUpBeforeTheFileCheckAndADamagedVerdictClosesTheSheetForTheRecoveryScreen)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged file" : "sound file");
        TempDataFolder files;
        setUpBusiness(files);
        if (damaged)
            damagePageNoReadMeets(files.database());
        // The setup opened the file, so it is closed to let the start open it afresh. The bytes
        // read next are then those of a file at rest, to be compared at the end.
        files.database().close();
        const QString path = files.database().databasePath();
        const QByteArray before = bytesOf(path);
        HeldCheck held;
        held.verdict.clear(); // the file's own quick check, once let go
        // Has to be in place before the start opens the file, since the opening is what sets the
        // check going.
        files.database().setIntegrityCheck(held.check());
        AppState starting{files.database()};
        ZeltoStartupBootstrap startup(starting, startAtOnce());
        QSignalSpy settled(&startup, &ZeltoStartupBootstrap::startupSettled);

        startup.start();
        // The check is still held at this point, so reaching Root at all shows that the window
        // does not wait for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return startup.stage() == ZeltoStartupBootstrap::Stage::Root; }, 10000));
        EXPECT_TRUE(starting.startupPending());
        EXPECT_EQ(settled.count(), 0) << "not settled before the verdict";

        QPointer<QDialog> sheet;
        bool sheetReturned = false;
        bool saved = false;
        int waitTicks = 0;
        std::thread verdict;
        // exec() blocks until the sheet closes, so the sheet is opened from a timer that fires
        // inside the qWaitFor further down. The functions refer to locals of this loop, which stay
        // alive because that wait lasts until the sheet has returned.
        QTimer::singleShot(0, [&] {
            auto *opened = new access_kit::BottomSheet(startup.currentWindow());
            sheet = opened;
            // Fires inside the sheet's own event loop, so the save begins while the sheet is open.
            // Tying the timer to the sheet cancels it if the sheet is destroyed first.
            QTimer::singleShot(20, opened, [&] {
                // The verdict comes while the save waits for it.
                verdict = std::thread([&held] {
                    std::this_thread::sleep_for(300ms);
                    held.letGo();
                });
                // The save returns after a sound verdict and throws after a damaged one, which
                // leaves saved false. The exception is caught here so that it does not travel
                // through Qt's event loop.
                try {
                    starting.database.saveSetting(QStringLiteral("shop_name"), QStringLiteral("Saved in the sheet"));
                    saved = true;
                } catch (const std::exception &) {
                }
                // The indicator is looked for in the sheet, because that is the window the user
                // has in front during the wait.
                if (const auto *indicator = sheet->findChild<FileCheckIndicator *>()) {
                    waitTicks = indicator->ticks();
                    EXPECT_TRUE(indicator->isHidden()) << "the wait is no longer shown";
                }
                // After a damaged verdict the test does not close the sheet itself. If the start
                // did not close it, exec() would not return and the wait below would run out.
                if (!damaged)
                    sheet->accept();
            });
            opened->exec();
            sheetReturned = true;
            // Deleting the sheet clears the QPointer, which is what the later check of sheet sees.
            delete opened;
        });
        const ZeltoStartupBootstrap::Stage end = damaged ? ZeltoStartupBootstrap::Stage::Failure
                                                         : ZeltoStartupBootstrap::Stage::Root;
        // Both are needed: the sheet's loop has to be left, and the start has to announce its end.
        // They may come in either order.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheetReturned && settled.count() == 1; }, 10000));
        // The thread refers to held, so it has to end before this round's locals are destroyed; a
        // std::thread destroyed while still joinable would end the program.
        verdict.join();
        EXPECT_EQ(startup.stage(), end);
        EXPECT_EQ(settled.first().first().value<ZeltoStartupBootstrap::Stage>(), end);
        EXPECT_GE(waitTicks, 2) << "the waiting save showed that it waits";
        EXPECT_EQ(saved, !damaged);
        EXPECT_FALSE(sheet);
        // Sync and backup work on the business file, so they are expected to be armed after a
        // sound verdict and to stay off after a damaged one.
        EXPECT_EQ(starting.liveSyncArmed(), !damaged);
        EXPECT_EQ(starting.backupTimerArmed(), !damaged);
        if (damaged) {
            auto *recovery = qobject_cast<StartupFailureApp *>(startup.currentWindow());
            ASSERT_TRUE(recovery);
            EXPECT_TRUE(recovery->errorText().contains(QStringLiteral("is damaged"))) << recovery->errorText().toStdString();
            // Closing comes before the comparison, so that anything the connection would still
            // write on closing is part of it.
            files.database().close();
            EXPECT_EQ(bytesOf(path), before) << "nothing was written into the damaged file";
        } else {
            EXPECT_TRUE(qobject_cast<ZeltoVizivoroApp *>(startup.currentWindow()));
            EXPECT_EQ(files.database().getSetting(QStringLiteral("shop_name")), QStringLiteral("Saved in the sheet"));
        }
    }
}

// SQLite keeps a text that is not a number even in a numeric column, so the damage lies in the
// meaning of one value and the file's structure stays sound. The start gets through and the
// trouble shows when the supplier row is read.
TEST(StartupLists, ListsReadAfterTheStartThatCannotBeReadEndTheRunOnTheRecoveryScreen)
{
    TempDataFolder files;
    setUpBusiness(files);
    {
        SQLite::Database &db = files.database().database();
        sql::exec(db, QStringLiteral("INSERT INTO suppliers(name) VALUES ('Supplier')"));
        // Payment terms that are not a number cannot be read.
        sql::exec(db, QStringLiteral("UPDATE suppliers SET payment_terms_days = 'thirty'"));
    }
    files.reopen();
    AppState starting{files.database()};
    // Puts the reading of the lists after the start. The stages then go from Splash to Root, where
    // the start settles, and from there to Failure.
    starting.setFirstRecordRead(AppState::FirstRecordRead::AfterStart);
    ZeltoStartupBootstrap startup(starting, startAtOnce());
    QSignalSpy settled(&startup, &ZeltoStartupBootstrap::startupSettled);

    startup.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return startup.stage() == ZeltoStartupBootstrap::Stage::Failure; }, 20000));
    // One signal, carrying Root: the later failure changes the stage but does not settle the start
    // a second time.
    ASSERT_EQ(settled.count(), 1);
    EXPECT_EQ(settled.first().first().value<ZeltoStartupBootstrap::Stage>(), ZeltoStartupBootstrap::Stage::Root)
        << "the start itself was through";
    auto *recovery = qobject_cast<StartupFailureApp *>(startup.currentWindow());
    ASSERT_TRUE(recovery);
    EXPECT_FALSE(recovery->errorText().isEmpty());
    EXPECT_FALSE(starting.liveSyncArmed());
}

// The start settles on the root window once the file's pages have passed, while its rows are still
// being checked; rows found damaged after that end the run on the recovery screen all the same.
TEST(StartupRows, TheStartSettlesBeforeTheRowsAndADamageFoundInThemEndsOnTheRecoveryScreen)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "rows damaged" : "rows sound");
        TempDataFolder files;
        setUpBusiness(files);
        files.reopen();
        // Holds back the check of the rows, not the one of the pages, so the start can settle
        // while this one is pending.
        HeldRows held;
        held.damaged = damaged;
        files.database().setTableCheck(held.check());
        AppState starting{files.database()};
        ZeltoStartupBootstrap startup(starting, startAtOnce());
        QSignalSpy settled(&startup, &ZeltoStartupBootstrap::startupSettled);

        startup.start();
        // Unlike a look at the stage, this waits for the signal itself; with the rows still held,
        // its arrival shows that settling does not depend on them.
        ASSERT_TRUE(settled.wait(10000));
        EXPECT_EQ(startup.stage(), ZeltoStartupBootstrap::Stage::Root);
        EXPECT_TRUE(starting.fileCheckPending()) << "the rows are still held";

        held.letGo();
        const ZeltoStartupBootstrap::Stage end = damaged ? ZeltoStartupBootstrap::Stage::Failure
                                                         : ZeltoStartupBootstrap::Stage::Root;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !starting.fileCheckPending(); }, 10000));
        // The check is over, but what follows from it may still be waiting in the event loop. The
        // extra 100 ms let a damaged result reach the recovery screen, and let a sound one show
        // that it changes nothing.
        QTest::qWait(100);
        EXPECT_EQ(startup.stage(), end);
        // Still one after the switch to the recovery screen, so damage found late does not settle
        // the start again.
        EXPECT_EQ(settled.count(), 1);
        if (damaged) {
            auto *recovery = qobject_cast<StartupFailureApp *>(startup.currentWindow());
            ASSERT_TRUE(recovery);
            EXPECT_TRUE(recovery->errorText().contains(QStringLiteral("is damaged"))) << recovery->errorText().toStdString();
        }
        EXPECT_EQ(starting.liveSyncArmed(), !damaged);
    }
}

// The program chooses the folder and opens the file on another thread while the splash is made.
// The start's own work then takes no step twice; a step that failed on that thread is taken again
// and its failure ends on the recovery screen as before.
TEST(StartupAhead, TheFileOpenedWhileTheSplashIsMadeIsTheOneTheStartGoesOn)
{
    struct Case
    {
        const char *name;
        // How many of the first calls of the folder step throw. With 1, the call on the thread
        // fails and the repeated call succeeds, making two calls and a start that ends in Root;
        // with 2, the repeated call fails as well and its error is the one shown.
        int failingSteps;
        ZeltoStartupBootstrap::Stage stage;
        // Calls expected in all: 1 when the thread's work is taken over, 2 when the step had to be
        // repeated.
        int folderSteps;
        const char *error;
    };
    const Case cases[] = {
        {"sound", 0, ZeltoStartupBootstrap::Stage::Root, 1, ""},
        {"the folder fails on the thread", 1, ZeltoStartupBootstrap::Stage::Root, 2, ""},
        {"the folder fails twice", 2, ZeltoStartupBootstrap::Stage::Failure, 2, "FileSystemException: no folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder files;
        AppState starting{files.database()};
        starting.setFirstRecordRead(AppState::FirstRecordRead::AfterStart);
        // Atomic because the step is counted on the opening thread and read on the interface
        // thread.
        std::atomic<int> steps = 0;
        std::atomic<bool> firstStepAside = false;
        const std::thread::id interfaceThread = std::this_thread::get_id();
        ZeltoStartupBootstrap::Options options = startAtOnce();
        options.openWhileSplashShows = true;
        options.configureDataFolder = [&] {
            // Notes the thread of the first call alone, since a repeated call may well run on the
            // interface thread.
            if (++steps == 1)
                firstStepAside = std::this_thread::get_id() != interfaceThread;
            if (steps <= c.failingSteps)
                throw FileSystemError(QStringLiteral("no folder"));
        };
        ZeltoStartupBootstrap startup(starting, options);
        startup.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return startup.stage() != ZeltoStartupBootstrap::Stage::Splash; }, 20000));
        EXPECT_EQ(startup.stage(), c.stage);
        EXPECT_EQ(steps.load(), c.folderSteps);
        EXPECT_TRUE(firstStepAside.load());
        // Empty in the second case too: a failure on the thread that the repeated step makes good
        // leaves no error behind.
        EXPECT_EQ(startup.startupError(), QString::fromUtf8(c.error));
        if (c.stage == ZeltoStartupBootstrap::Stage::Root) {
            EXPECT_TRUE(starting.database.isOpen());
            EXPECT_TRUE(QFileInfo::exists(starting.database.databasePath()));
        }
    }
}

// While the file opens on its thread the interface thread takes the given steps of work instead of
// waiting: until the work has nothing left, or until the file is open.
TEST(StartupAhead, TheInterfaceThreadWorksWhileTheFileOpensUntilEitherIsDone)
{
    struct Case
    {
        const char *name;
        int stepsOfWork; // 0: the work never ends
        // 0 means that the work does not release the opening, which is then held for the full 300
        // ms.
        int stepsBeforeTheOpenEnds;
        int leastSteps;
        int mostSteps;
    };
    // In the first case the opening ends after at least 3 steps, but more may be taken before the
    // interface thread notices, so there is no upper bound. In the second case the work reports
    // its end at step 2 and must not be called again during the rest of the 300 ms, so the count
    // is exactly 2.
    const Case cases[] = {
        {"work left when the file is open", 0, 3, 3, std::numeric_limits<int>::max()},
        {"the work done before the file is open", 2, 0, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder files;
        AppState starting{files.database()};
        starting.setFirstRecordRead(AppState::FirstRecordRead::AfterStart);
        std::atomic<int> steps = 0;
        std::atomic<bool> stepAside = false;
        const std::thread::id interfaceThread = std::this_thread::get_id();
        ZeltoStartupBootstrap::Options options;
        // A bare widget stands in for the real root window, as the test is about the steps taken
        // before it.
        options.rootWindow = [](AppState &root) { return std::make_unique<QWidget>(); };
        options.minimumSplash = 0s;
        options.openWhileSplashShows = true;
        options.configureDataFolder = [&] {
            // The open is held until the interface thread has taken its steps (or for 300 ms).
            QElapsedTimer held;
            held.start();
            // The large number is out of reach within 300 ms, so a case without a step count is
            // ended by the time limit. The limit also keeps the test from hanging if no step is
            // ever taken.
            while (steps < (c.stepsBeforeTheOpenEnds > 0 ? c.stepsBeforeTheOpenEnds : 1000000) && held.elapsed() < 300)
                std::this_thread::sleep_for(1ms);
        };
        options.whileOpening = [&](AppState &) {
            if (std::this_thread::get_id() != interfaceThread)
                stepAside = true;
            ++steps;
            // True asks for another call. With 2 steps of work, the first call gives 1 < 2 and
            // goes on, the second gives 2 < 2 and ends the work.
            return c.stepsOfWork == 0 || steps < c.stepsOfWork;
        };
        ZeltoStartupBootstrap startup(starting, options);
        startup.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return startup.stage() != ZeltoStartupBootstrap::Stage::Splash; }, 20000));
        EXPECT_EQ(startup.stage(), ZeltoStartupBootstrap::Stage::Root);
        EXPECT_GE(steps.load(), c.leastSteps);
        EXPECT_LE(steps.load(), c.mostSteps);
        // The steps get the AppState, so they have to run on the interface thread and not beside
        // the opening.
        EXPECT_FALSE(stepAside.load());
        EXPECT_TRUE(starting.database.isOpen());
    }
}

// Another program holds the file's write lock through the whole wait: the splash says so while the
// start waits, and the start refuses after one wait (not one on its thread and another after it) with
// a sentence of the language; the library's words stay for support.
TEST(StartupLock, AFileHeldByAnotherProgramIsWaitedForOnceAndRefusedWithASentence)
{
    TempDataFolder files;
    // Asking for the database creates the file. The second connection needs it to exist, since
    // OPEN_READWRITE without the create flag does not make one.
    files.database().database();
    const QString path = files.database().databasePath();
    files.reopen();
    SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
    // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first read or
    // write. It is held until the connection is destroyed at the end of the test.
    other.exec("BEGIN EXCLUSIVE");

    // Shortened so the test takes seconds, yet long enough for the timer below to look at the
    // splash many times.
    const std::chrono::milliseconds wait = 1500ms;
    sql::setLockWait(wait);
    AppState starting{files.database()};
    starting.setFirstRecordRead(AppState::FirstRecordRead::AfterStart);
    ZeltoStartupBootstrap::Options options;
    options.rootWindow = [](AppState &) { return std::make_unique<QWidget>(); };
    options.minimumSplash = 0s;
    options.openWhileSplashShows = true;
    options.configureDataFolder = [] {};
    ZeltoStartupBootstrap startup(starting, options);
    // What the splash says while the start waits.
    QString saidOnTheSplash;
    // The splash is gone once the start has failed, so its text has to be picked up while the
    // start waits. This also shows that the event loop keeps running during the wait, because the
    // timer could not fire otherwise.
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto *view = qobject_cast<ZeltoStartupView *>(startup.currentWindow()); view && view->fileInUseLabel()->isVisible())
            saidOnTheSplash = view->fileInUseLabel()->text();
    });
    look.start();
    QElapsedTimer waited;
    waited.start();
    startup.start();
    // Kept in a variable and not asserted here: an ASSERT leaves the test at once, and the short
    // lock wait, which applies to the whole process, would stay set for the tests that follow.
    const bool refused = QTest::qWaitFor([&] { return startup.stage() != ZeltoStartupBootstrap::Stage::Splash; }, 20000);
    const qint64 elapsed = waited.elapsed();
    sql::setLockWait(sql::defaultLockWait);
    ASSERT_TRUE(refused);
    ASSERT_EQ(startup.stage(), ZeltoStartupBootstrap::Stage::Failure);
    // One wait takes at least 1500 ms and two would take 3000 ms, so a time between them shows
    // that the lock was waited for once.
    EXPECT_GE(elapsed, wait.count());
    EXPECT_LT(elapsed, 2 * wait.count()) << "the lock was waited for twice";
    EXPECT_EQ(saidOnTheSplash, QStringLiteral("بەرنامەیەکی تر فایلی کاروبارەکە بەکاردەهێنێت؛ چاوەڕێ دەکرێت تا ئازاد دەبێت…"));
    auto *recovery = qobject_cast<StartupFailureApp *>(startup.currentWindow());
    ASSERT_TRUE(recovery);
    // The label and errorText() differ on purpose: the user reads a sentence in their language,
    // while the library's own message is kept for whoever helps them.
    EXPECT_EQ(recovery->errorLabel()->text(), QStringLiteral("بەرنامەیەکی تر هێشتا فایلی کاروبارەکە بەکاردەهێنێت. "
                                                             "ئەو بەرنامەیە دابخە و ZELTO دووبارە بکەرەوە."));
    EXPECT_EQ(recovery->errorText(), QStringLiteral("database is locked")) << "the detail is kept for support";
    EXPECT_EQ(startup.startupError(), QStringLiteral("database is locked"));
}

// The words of the wait and of the refusal read in every language of the interface.
TEST(StartupLock, TheWaitAndTheRefusalReadInEveryLanguage)
{
    // The refusal is handed over in Kurdish, as the start does it, and the recovery screen has to
    // turn it into the language it is given.
    const QString refusal = QStringLiteral("بەرنامەیەکی تر هێشتا فایلی کاروبارەکە بەکاردەهێنێت. ئەو بەرنامەیە دابخە و ZELTO دووبارە بکەرەوە.");
    const struct
    {
        const char *language;
        const char *waiting;
        const char *refused;
    } cases[] = {
        {"en", "Another program is using the business file; waiting for it to be free…",
         "Another program is still using the business file. Close that program and open ZELTO again."},
        {"tr", "İşletme dosyasını başka bir program kullanıyor; serbest kalması bekleniyor…",
         "İşletme dosyasını hâlâ başka bir program kullanıyor. O programı kapatın ve ZELTO'yu yeniden açın."},
        {"ar", "برنامج آخر يستخدم ملف العمل؛ ننتظر حتى يصبح متاحًا…",
         "لا يزال برنامج آخر يستخدم ملف العمل. أغلق ذلك البرنامج ثم افتح ZELTO مرة أخرى."},
        {"fa", "برنامه‌ای دیگر از فایل کسب‌وکار استفاده می‌کند؛ منتظر می‌مانیم تا آزاد شود…",
         "برنامه‌ای دیگر هنوز از فایل کسب‌وکار استفاده می‌کند. آن برنامه را ببندید و ZELTO را دوباره باز کنید."},
    };
    for (const auto &c : cases) {
        const QString language = QString::fromLatin1(c.language);
        ZeltoI18n::setLanguage(language);
        // Made after the language is set, because the view takes its language from the shared
        // setting.
        ZeltoStartupView splash;
        splash.showFileInUse();
        EXPECT_EQ(splash.fileInUseLabel()->text(), QString::fromUtf8(c.waiting)) << c.language;
        EXPECT_EQ(splash.fileInUseLabel()->layoutDirection(), ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        const StartupFailureApp recovery(QStringLiteral("database is locked"), language, refusal);
        EXPECT_EQ(recovery.errorLabel()->text(), QString::fromUtf8(c.refused)) << c.language;
        EXPECT_EQ(recovery.errorText(), QStringLiteral("database is locked"));
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

TEST(FileCheckIndicator, ShowsInTheMiddleOfItsWindowInTheLanguageOfTheDayUntilTheWaitIsOver)
{
    const struct {
        const char *language;
        const char *text;
    } cases[] = {
        {"ku", "پشکنینی فایلەکە…"},
        {"en", "Checking the file…"},
        {"ar", "جارٍ فحص الملف…"},
    };
    for (const auto &c : cases) {
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        QWidget window;
        window.resize(900, 600);
        window.show();
        // The window owns the indicator and deletes it at the end of the round.
        auto *indicator = new FileCheckIndicator(&window);
        // Making the indicator shows nothing yet, so an operation that does not have to wait
        // leaves the window as it is.
        EXPECT_TRUE(indicator->isHidden()) << c.language;
        indicator->tick();
        indicator->tick();
        EXPECT_TRUE(indicator->isVisible()) << c.language;
        EXPECT_EQ(indicator->ticks(), 2) << c.language;
        EXPECT_TRUE(hasLabel(*indicator, QString::fromUtf8(c.text))) << c.language;
        // One pixel of difference is allowed, because the middle of an even width falls between
        // two pixels: for 900 the centre is 449.
        EXPECT_LE(std::abs(indicator->geometry().center().x() - window.rect().center().x()), 1) << c.language;
        EXPECT_LE(std::abs(indicator->geometry().center().y() - window.rect().center().y()), 1) << c.language;
        if (qstrcmp(c.language, "ku") == 0)
            savePicture(window, "file_check_indicator.png");
        indicator->finish();
        EXPECT_TRUE(indicator->isHidden()) << c.language;
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// The event loop does not run here, so the timer cannot turn a caption by itself; its interval is
// read and the turns are made by hand. Five turns from 0 give 1, 2, 3, 4 and 0 again, and the
// sixth lands on index 1, the Arabic caption.
TEST(StartupView, CaptionsRotateThroughTheFiveLanguagesEvery1200Ms)
{
    ZeltoStartupView view;
    EXPECT_TRUE(view.captionTimer().isActive());
    EXPECT_EQ(view.captionTimer().interval(), 1200);
    QList<int> seen{view.captionIndex()};
    for (int tick = 0; tick < 5; ++tick) {
        view.nextCaption();
        seen << view.captionIndex();
    }
    EXPECT_EQ(seen, (QList<int>{0, 1, 2, 3, 4, 0}));
    view.nextCaption();
    EXPECT_EQ(view.captionBox()->text(), QStringLiteral("المحاسبة والمبيعات والإدارة بثقة"));
    EXPECT_EQ(view.captionBox()->languageName(), QStringLiteral("العربية"));
    EXPECT_EQ(startupCaptions()[3].rightToLeft, false);
    // The first view has been turned to Arabic, so the picture is taken from a fresh one that
    // still stands at the beginning.
    ZeltoStartupView still;
    savePicture(still, "startup_splash.png");
}

// The splash shows its Kurdish texts before the phrase catalogue is read: they must read as the
// catalogue gives them, and in any other language the splash translates as every label does.
TEST(StartupView, EveryTextReadsAsTheCatalogueGivesItInTheLanguageOfTheStart)
{
    for (const char *language : {"ku", "ar", "fa", "en", "tr"}) {
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        ZeltoStartupView view;
        // Each caption is chosen by index below, and a turn by the timer would put another one in
        // its place.
        view.stopCaptionRotation();
        const auto *title = view.findChild<QLabel *>(QStringLiteral("title"));
        const auto *subtitle = view.findChild<QLabel *>(QStringLiteral("subtitle"));
        ASSERT_TRUE(title && subtitle) << language;
        // The shown text is compared with what translate() gives now, with the catalogue at hand.
        // A Kurdish text written into the splash that drifts from the catalogue fails here.
        EXPECT_EQ(title->text(), ZeltoI18n::translate(QStringLiteral("ZELTO Zuzozuva"))) << language;
        EXPECT_EQ(subtitle->text(), ZeltoI18n::translate(QStringLiteral("PROFESSIONAL BUSINESS SYSTEM"))) << language;
        for (int index = 0; index < int(startupCaptions().size()); ++index) {
            const _StartupCaption &caption = startupCaptions()[size_t(index)];
            view.showCaption(index, false);
            EXPECT_EQ(view.captionBox()->text(), ZeltoI18n::translate(caption.text)) << language << index;
            EXPECT_EQ(view.captionBox()->languageName(), ZeltoI18n::translate(caption.languageName))
                << language << index;
        }
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// Each caption is written in its own language and reads whole, as written, on every page.
TEST(StartupView, EveryCaptionReadsAsWrittenInEveryLanguage)
{
    for (const char *language : {"ku", "ar", "fa", "en", "tr"}) {
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        // Translating a caption has to give it back unchanged. A catalogue entry that matched one,
        // or part of one, would change its words on the splash in that language.
        for (const _StartupCaption &caption : startupCaptions())
            EXPECT_EQ(ZeltoI18n::translate(caption.text), caption.text) << language;
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

TEST(StartupView, EachCaptionIsDrawnInTheFamilyOfItsLanguage)
{
    ZeltoStartupView view;
    view.stopCaptionRotation();
    for (int index = 0; index < int(startupCaptions().size()); ++index) {
        view.showCaption(index, false);
        const QStringList families = view.captionBox()->textFont().families();
        ASSERT_FALSE(families.isEmpty()) << index;
        // The first family is the one Qt tries first; those after it are fallbacks for missing
        // glyphs and are not checked.
        EXPECT_EQ(families.first(), fonts::bundledFamily(startupCaptions()[size_t(index)].fontFamily)) << index;
    }
    // Without this the loop could pass with a single face for all captions, for instance if both
    // names fell back to the same family.
    EXPECT_NE(fonts::bundledFamily(QStringLiteral("NrtKurdish")), fonts::bundledFamily(QStringLiteral("CabinetGrotesk")));
}

// The Kurdish line under the title was drawn in the system's default face, beside a caption in
// the theme's own.
TEST(StartupView, TheTitleAndTheLineAreInTheFacesOfTheKurdishTheme)
{
    ZeltoStartupView view;
    // The view is not shown in this test, so the polishing that otherwise comes with the first
    // showing is asked for here, before the fonts are read.
    view.ensurePolished();
    for (const char *name : {"title", "subtitle"}) {
        const auto *label = view.findChild<QLabel *>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->font().families(), fonts::resolvedFamilies(QStringLiteral("NrtKurdish"))) << name;
    }
}

TEST(StartupShells, TheSplashTakesTheDarkThemeAndTheRecoveryScreenTheLightOne)
{
    // Starts from light so that the change to dark is visible. Making either screen sets this
    // shared flag as a side effect, so the screen made last decides the theme.
    isLightTheme = true;
    ZeltoStartupView splash;
    EXPECT_FALSE(isLightTheme);
    StartupFailureApp recovery(QStringLiteral("disk I/O error"), QStringLiteral("en"));
    EXPECT_TRUE(isLightTheme);
    // The recovery screen above was made in English, and the language it sets outlives it.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

TEST(StartupView, TheLogoPulsesBackAndForth)
{
    ZeltoStartupView view;
    QVariantAnimation *pulse = view.logo()->_controller();
    EXPECT_EQ(pulse->duration(), 1100);
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Running);
    // Waits for a value above 0 because a running state alone does not show that the animation
    // moves the logo.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.logo()->pulse() > 0; }, 1000));
}

TEST(StartupView, TheLogoIsTheBrandImage)
{
    ZeltoStartupView view;
    const QImage brand(QStringLiteral(":/branding/zelto_vizivoro_logo.png"));
    // Has to come first: two null images compare as equal, so a missing resource could pass the
    // comparison below.
    ASSERT_FALSE(brand.isNull());
    EXPECT_EQ(view.logo()->image(), brand);
    EXPECT_EQ(view.logo()->size(), QSize(196, 196));
}

TEST(StartupFailure, ShowsTheFixedTextsAndTheError)
{
    // The error is a sentence without a translation to expect, so the label is compared with the
    // text exactly as it was passed in.
    StartupFailureApp recovery(QStringLiteral("Bad state: disk is full"), QStringLiteral("ku"));
    EXPECT_EQ(recovery.windowTitle(), QStringLiteral("ZELTO Zuzozuva"));
    EXPECT_TRUE(hasLabel(recovery, QStringLiteral("ناوەندی چاککردنەوەی داتابەیس")));
    EXPECT_TRUE(hasLabel(recovery, QStringLiteral("FIX_ZELTO_WINDOWS_DATABASE.bat\n\n"
                                                  "داتا: %LOCALAPPDATA%\\ZELTO Zuzozuva Davazerovovu\\databases")));
    EXPECT_TRUE(hasLabel(recovery, QStringLiteral("سیستەمی داتابەیس لە ویندۆز دەست پێ نەکرد. بەرنامەکە دابخە و "
                                                  "ئامرازی چاککردنەوەی ZELTO بۆ ویندۆز جێبەجێ بکە؛ داتاکانت مەسڕەوە.")));
    EXPECT_EQ(recovery.errorLabel()->text(), QStringLiteral("Bad state: disk is full"));
    EXPECT_EQ(recovery.copyButton()->text(), QStringLiteral("کۆپیکردنی هەڵە بۆ پشتیوانی"));
    savePicture(recovery, "startup_recovery.png");
}

// Kurdish comes twice, the second time after Arabic, to show that Qt's own texts can be switched
// away and back. In English and Arabic the menu entry must not be the Kurdish one, which catches a
// translation left over from an earlier screen.
TEST(StartupFailure, TheToolkitSpeaksTheLanguageOfTheScreen)
{
    // The error box's own menu (copy, select all) reads as in the root of that language.
    for (const char *language : {"en", "ku", "ar", "ku"}) {
        StartupFailureApp recovery(QStringLiteral("Bad state: disk is full"), QString::fromLatin1(language));
        const bool kurdish = QLatin1String(language) == QLatin1String("ku");
        EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "Select All") == QStringLiteral("هەمووی هەڵبژێرە"),
                  kurdish)
            << language;
        EXPECT_EQ(QGuiApplication::layoutDirection(), KurdishStandardTexts::toolkitDirection(QString::fromLatin1(language)))
            << language;
    }
}

TEST(StartupFailure, ALongErrorIsCutToThreeLines)
{
    // 33 characters repeated 40 times make 1320, far more than three lines hold at a width of 520.
    const QString longError = QStringLiteral("database disk image is malformed ").repeated(40);
    StartupFailureApp recovery(longError, QStringLiteral("en"));
    recovery.resize(520, 700);
    recovery.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&recovery));
    // The cut depends on the width the label has been given, so the window is shown and laid out
    // before the text is read.
    QApplication::processEvents();
    EXPECT_LT(recovery.errorLabel()->text().size(), longError.size());
    // The face's own ellipsis, or three dots in a face without one.
    const QString shown = recovery.errorLabel()->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith(QStringLiteral("..."))) << shown.right(12).toStdString();
    // The cut concerns the label alone; the full error stays available, so nothing is lost when it
    // is copied.
    EXPECT_EQ(recovery.errorText(), longError);
}

TEST(StartupFailure, TheCopyButtonPutsTheErrorOnTheClipboardAndSaysSoForFourSeconds)
{
    StartupFailureApp recovery(QStringLiteral("FileSystemException: no folder"), QStringLiteral("ku"));
    recovery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&recovery));
    QTest::mouseClick(recovery.copyButton(), Qt::LeftButton);
    // The copied text begins with a line naming the program, so that it still makes sense when
    // pasted into a message.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("ZELTO Zuzozuva startup error:\nFileSystemException: no folder"));
    EXPECT_TRUE(recovery.messageLabel()->isVisible());
    EXPECT_EQ(recovery.messageLabel()->text(), QStringLiteral("زانیاری هەڵەکە کۆپی کرا."));
    EXPECT_TRUE(recovery.messageTimer().isActive());
    // The four seconds are read from the timer and not waited for.
    EXPECT_EQ(recovery.messageTimer().interval(), 4000);
}

namespace {

TEST(StartupView, ReadableInEveryLanguageWithItsOwnCaption)
{
    TempDataFolder folder;
    AppState state(folder.database());
    // Has to keep the order of startupCaptions(), because the position of a language in this list
    // is used as the index of its caption.
    const QStringList languages = {"ku", "ar", "fa", "en", "tr"};
    screenChecks::expectReadableEverywhere(state, QStringLiteral("startup_splash"), [&] {
        auto view = std::make_unique<ZeltoStartupView>();
        view->resize(1366, 900);
        // The caption in the language of the page, held there while the picture is taken: the timer
        // would turn it to another language on a slow machine.
        view->stopCaptionRotation();
        // The language is read when the function runs, after the check has set it. A language that
        // is not in the list would give -1, which is no valid caption.
        const int at = static_cast<int>(languages.indexOf(ZeltoI18n::language()));
        view->showCaption(at, false);
        EXPECT_EQ(view->captionIndex(), at);
        return view;
    });
}

TEST(StartupFailure, ReadableInEveryLanguageAndTheme)
{
    TempDataFolder folder;
    AppState state(folder.database());
    screenChecks::Options options;
    // The default data folder on disk, written as Windows names it.
    options.allowedWords = {QStringLiteral("LOCALAPPDATA"), QStringLiteral("Davazerovovu"), QStringLiteral("databases")};
    screenChecks::expectReadableEverywhere(state, QStringLiteral("startup_recovery"), [&] {
        // A long message, so that the check also covers the error box with several lines in it.
        // The language is read at each call and therefore matches the page being checked.
        auto recovery = std::make_unique<StartupFailureApp>(
            QStringLiteral("ZELTO Zuzozuva could not create a writable SQLite data directory. Check Windows Controlled "
                           "Folder Access or the current user permissions."),
            ZeltoI18n::language());
        recovery->resize(1366, 900);
        return recovery;
    }, options);
}

} // namespace
