/*
 * Drives AppState over real SQLite files in temporary folders and checks what it reads, stores,
 * signals and arms. The early tests write settings or rows straight into the database, call
 * reload() or a setter, and compare the public fields and the number of changed signals. The later
 * ones go through initialize(), holding the check of the file or of its rows by hand, so that each
 * stage between opening, settling and the start of the timers can be looked at. Checks, signal
 * spies and the mode of the first read have to be set before initialize(). The active language and
 * the secure store instance belong to the whole process, so a test that changes them puts them
 * back.
 */
#include "state/app_state.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "services/database/database_service.h"
#include "services/database/page_check.h"
#include "services/database/ledger_rebuild_aside.h"
#include "core/clock.h"
#include "services/database/sql.h"
#include "platform/secure_store.h"
#include "support/held_check.h"
#include "support/temp_data_folder.h"

#include <QSignalSpy>
#include <QTest>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

namespace {

// A first start on the file: it leaves nothing for the next one to write.
void startOnce(DatabaseService &database)
{
    // The state lives only inside this call, so it is gone before the caller closes, reopens or
    // edits the file.
    AppState first{database};
    first.initialize();
}

// A state over its own temporary database, counting its notifications.
class AppStateTest : public ::testing::Test
{
protected:
    // The folder is declared before the state because the state is built on its database; members
    // are destroyed in reverse, so the database outlives the state too.
    TempDataFolder folder;
    AppState state{folder.database()};
    int notifications = 0;

    void SetUp() override
    {
        // The lambda has no context object, so it runs directly inside the emit and the count is
        // right as soon as a call on the state returns.
        QObject::connect(&state, &AppState::changed, [this] { ++notifications; });
    }
    // The language is global to the process, and tests here switch it to "ar" and "en"; without
    // this reset the next test would start in the language of the last one.
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }

    // Writes past the state, so its fields keep their old values until the next reload().
    void setting(const char *key, const QString &value)
    {
        folder.database().saveSetting(QString::fromLatin1(key), value);
    }
    void removeSetting(const char *key)
    {
        sql::exec(folder.database().database(), QStringLiteral("DELETE FROM settings WHERE key = ?"),
                  {QString::fromLatin1(key)});
    }
    // Counts the rows written to settings for a key from now on.
    void countWrites(const char *key)
    {
        // Can be called once per database, since a second CREATE TABLE of the same name would
        // fail. The trigger fires on inserts into settings, so a plain UPDATE of the row would not
        // be counted.
        SQLite::Database &db = folder.database().database();
        sql::exec(db, QStringLiteral("CREATE TABLE write_count (n INTEGER)"));
        sql::exec(db, QStringLiteral("INSERT INTO write_count VALUES (0)"));
        // SQLite accepts no bound parameters inside a trigger, so the key is pasted into the text
        // and must not contain a quote.
        sql::exec(db, QStringLiteral("CREATE TRIGGER count_writes AFTER INSERT ON settings WHEN NEW.key = '%1' "
                                     "BEGIN UPDATE write_count SET n = n + 1; END")
                          .arg(QString::fromLatin1(key)));
    }
    // Needs countWrites() first, which creates the table read here.
    int writes() { return sql::scalar(folder.database().database(), QStringLiteral("SELECT n FROM write_count")).toInt(); }
};

} // namespace

TEST_F(AppStateTest, ConstructionReadsNothingAndHoldsTheDefaults)
{
    // The database being still closed shows that the values below are the members' own defaults
    // and not stored settings. Loading starts out true, so a window shown before the first read
    // does not take the defaults for data.
    EXPECT_FALSE(folder.database().isOpen());
    EXPECT_TRUE(state.loading);
    EXPECT_EQ(state.shopName, QStringLiteral("ZELTO Zuzozuva"));
    EXPECT_EQ(state.currency, QStringLiteral("IQD"));
    EXPECT_EQ(state.appLanguage, QStringLiteral("ku"));
    EXPECT_EQ(state.themeMode, QStringLiteral("light"));
    EXPECT_EQ(state.countryCode, QStringLiteral("IQ"));
    EXPECT_DOUBLE_EQ(state.usdRate, 1310);
}

TEST_F(AppStateTest, ReloadAppliesEachSettingsFallback)
{
    // Each row mixes good and bad values. The rate is trimmed and falls back to 1310 when it is no
    // number. The theme is trimmed and lowercased, then has to be exactly "dark", so " DARK "
    // passes and "Dark mode" gives "light". The scale is clamped to 0.55 to 1.0, so "2" gives 1.0
    // and "0.1" gives 0.55, while "word" gives the default 0.92. The fit is compared with its
    // case, so "Cover" falls back to "contain".
    const struct {
        const char *usdRate;
        const char *theme;
        const char *logoScale;
        const char *logoFit;
        double expectedRate;
        const char *expectedTheme;
        double expectedScale;
        const char *expectedFit;
    } cases[] = {
        {"not a number", " DARK ", "2", "cover", 1310, "dark", 1.0, "cover"},
        {" 1450.5 ", "Dark mode", "word", "Cover", 1450.5, "light", 0.92, "contain"},
        {"", "", "0.1", "", 1310, "light", 0.55, "contain"},
        {"1500", "dark", ".7", "contain", 1500, "dark", 0.7, "contain"},
    };
    // The same state is reused, which works because each row overwrites all four settings; the
    // text streamed after an expectation tells which input failed.
    for (const auto &c : cases) {
        setting("usd_rate", QString::fromUtf8(c.usdRate));
        setting("app_theme_mode", QString::fromUtf8(c.theme));
        setting("pdf_logo_scale", QString::fromUtf8(c.logoScale));
        setting("pdf_logo_fit", QString::fromUtf8(c.logoFit));
        state.reload();
        EXPECT_DOUBLE_EQ(state.usdRate, c.expectedRate) << c.usdRate;
        EXPECT_EQ(state.themeMode, QString::fromUtf8(c.expectedTheme)) << c.theme;
        EXPECT_DOUBLE_EQ(state.pdfLogoScale, c.expectedScale) << c.logoScale;
        EXPECT_EQ(state.pdfLogoFit, QString::fromUtf8(c.expectedFit)) << c.logoFit;
    }
}

TEST_F(AppStateTest, ReloadReadsTextsAsStoredAndNormalisesTheLanguage)
{
    // The blanks around the name must survive, as texts are shown the way they were stored; the
    // language beside it is cut down instead, from " AR-iq" to "ar".
    setting("shop_name", QStringLiteral("  Shop  "));
    setting("app_language", QStringLiteral(" AR-iq"));
    setting("profile_setup_complete", QStringLiteral("true"));
    setting("toman_per_usd", QStringLiteral("x"));
    // This is valid JSON but an object instead of an array, which must give an empty list and not
    // an error; the text stored further down is no JSON at all and must end the same way.
    setting("business_partner_logos", QStringLiteral("{\"not\": \"a list\"}"));
    state.reload();
    EXPECT_EQ(state.shopName, QStringLiteral("  Shop  "));
    EXPECT_EQ(state.appLanguage, QStringLiteral("ar"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ar"));
    EXPECT_FALSE(state.setupComplete) << "only \"1\" is complete";
    // An unreadable toman rate becomes 0, unlike the dollar rate, which falls back to 1310.
    EXPECT_DOUBLE_EQ(state.tomanPerUsd, 0);
    EXPECT_TRUE(state.partnerLogos.isEmpty());
    EXPECT_EQ(state.industryProfileCode, QStringLiteral("general_trade"));
    EXPECT_FALSE(state.loading);

    setting("business_partner_logos", QStringLiteral("[broken"));
    state.reload();
    EXPECT_TRUE(state.partnerLogos.isEmpty());
}

TEST_F(AppStateTest, EveryReloadRaisesAndClearsLoadingWithANotificationEach)
{
    // The flag is noted inside the signal, so the list proves the order as well: the first signal
    // comes with loading already true, the second with it already false.
    QList<bool> seen;
    QObject::connect(&state, &AppState::changed, [&] { seen << state.loading; });
    state.reload();
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

TEST_F(AppStateTest, AReloadAskedForDuringAReloadRunsExactlyOneMorePass)
{
    // A pass is counted on the signal that comes with loading set. The outer call makes pass 1,
    // whose signal asks twice more; both requests share pass 2, which runs before the outer call
    // returns. The last reload() then adds just one, giving 3, so no request was left pending.
    int passes = 0;
    bool asked = false;
    QObject::connect(&state, &AppState::changed, [&] {
        if (!state.loading)
            return;
        ++passes;
        if (!asked) {
            // Set before the nested calls, so the signal of the second pass does not ask again and
            // loop without end.
            asked = true;
            state.reload();
            state.reload(); // folded into the same pending pass
        }
    });
    state.reload();
    EXPECT_EQ(passes, 2);
    EXPECT_FALSE(state.loading);
    state.reload();
    EXPECT_EQ(passes, 3);
}

TEST_F(AppStateTest, AFailingReloadClearsLoadingNotifiesAndPassesTheErrorOn)
{
    // A good reload comes first, so that the missing row below is the one cause of the failure.
    state.reload();
    sql::exec(folder.database().database(), QStringLiteral("DELETE FROM global_business_profiles WHERE id = 1"));
    notifications = 0;
    try {
        state.reload();
        FAIL() << "the reload should fail";
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Global business profile is missing.");
    }
    EXPECT_FALSE(state.loading);
    // One signal for raising loading and one for clearing it: a failed pass has to send the second
    // too, or a window would stay on its loading view.
    EXPECT_EQ(notifications, 2);
    // The next reload is not blocked by the failed one.
    EXPECT_THROW(state.reload(), StateError);
}

TEST_F(AppStateTest, NotificationPollingRunsOnlyOnceSetupIsComplete)
{
    // Live sync and the backup timer are armed by any good reload here, while polling follows the
    // stored setup flag. The last step shows that a reload also disarms it when the flag goes back
    // to "0".
    state.reload();
    EXPECT_FALSE(state.notificationPollingArmed());
    EXPECT_TRUE(state.liveSyncArmed());
    EXPECT_TRUE(state.backupTimerArmed());
    setting("profile_setup_complete", QStringLiteral("1"));
    state.reload();
    EXPECT_TRUE(state.notificationPollingArmed());
    setting("profile_setup_complete", QStringLiteral("0"));
    state.reload();
    EXPECT_FALSE(state.notificationPollingArmed());
}

TEST_F(AppStateTest, SettingTheSameThemeTwiceWritesOnceAndNotifiesOnce)
{
    state.reload();
    // Counting starts after the first reload, so rows written while the database was opened and
    // filled are left out.
    countWrites("app_theme_mode");
    notifications = 0;
    // " Dark" is normalised to "dark" before it is compared and stored, so the second call finds
    // the same value and neither writes nor notifies.
    state.setAppThemeMode(QStringLiteral(" Dark"));
    state.setAppThemeMode(QStringLiteral("dark"));
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(folder.database().getSetting(QStringLiteral("app_theme_mode")), QStringLiteral("dark"));
    // A name that is not known turns into "light" instead of being refused.
    state.setAppThemeMode(QStringLiteral("sepia"));
    EXPECT_EQ(state.themeMode, QStringLiteral("light"));
}

TEST_F(AppStateTest, ChangingTheLanguageStoresItOnceAndSetsTheActiveLanguage)
{
    state.reload();
    notifications = 0;
    // The region is dropped after an underscore as well as after a hyphen, and the case is
    // ignored: "EN_us" becomes "en", which makes the next call a repeat with nothing to do.
    state.setAppLanguage(QStringLiteral("EN_us"));
    state.setAppLanguage(QStringLiteral("en"));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(state.appLanguage, QStringLiteral("en"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("en"));
    EXPECT_EQ(folder.database().getSetting(QStringLiteral("app_language")), QStringLiteral("en"));
}

TEST_F(AppStateTest, SessionsNotifyOnlyWhenTheyChange)
{
    // Only real changes count. The first unlock gives 1; its repeat and the lock of a control
    // center that is already locked add nothing. Then the control center's unlock gives 2, the
    // manager center's lock gives 3, and the repeated lock again adds nothing.
    state.unlockManagerCenterSession();
    state.unlockManagerCenterSession();
    state.lockControlCenterSession();
    EXPECT_EQ(notifications, 1);
    state.unlockControlCenterSession();
    state.lockManagerCenterSession();
    state.lockManagerCenterSession();
    EXPECT_EQ(notifications, 3);
    EXPECT_FALSE(state.managerCenterUnlocked);
    EXPECT_TRUE(state.controlCenterUnlocked);
}

TEST_F(AppStateTest, MarkingNotificationsReadRefreshesTheUnreadCount)
{
    DatabaseService &db = folder.database();
    for (const char *action : {"backup_success", "backup_failed", "sync_failed"})
        db.addSystemNotification(QString::fromLatin1(action), QStringLiteral("Title"), QStringLiteral("Message"),
                                 QStringLiteral("info"));
    // The rows were added through the database, so the state learns of them only by this refresh.
    state.refreshNotificationCount();
    ASSERT_EQ(state.unreadNotificationCount, 3);
    const qint64 first = db.getAppNotifications().first().value(QStringLiteral("id")).toLongLong();

    notifications = 0;
    state.markNotificationRead(first);
    EXPECT_EQ(state.unreadNotificationCount, 2);
    EXPECT_EQ(notifications, 1);
    // Marking the same one again leaves the count at 2, and the signal depends on the count
    // changing, not on the call being made.
    state.markNotificationRead(first);
    EXPECT_EQ(notifications, 1) << "the count did not change";
    state.markAllNotificationsRead();
    EXPECT_EQ(state.unreadNotificationCount, 0);
    EXPECT_EQ(db.getUnreadNotificationCount(), 0);
    EXPECT_EQ(notifications, 2);
}

TEST_F(AppStateTest, UpdatingTheBusinessProfileStoresTrimmedValuesAndReloads)
{
    state.reload();
    // Every text is passed with blanks around it to show the trimming; the owner's email is
    // lowercased as well, while the other texts keep their case.
    state.updateBusinessProfile(QStringLiteral(" Owner "), QStringLiteral(" Owner@Example.COM "),
                                QStringLiteral(" My Shop "), QStringLiteral(" 0750 "), QStringLiteral(" Erbil "),
                                QStringLiteral("data:image/png;base64,AAAA"), QStringLiteral(" info@shop.iq "),
                                QStringLiteral(" shop.iq "), QStringLiteral(" Best "), QStringLiteral(" Repairs "),
                                QStringLiteral(" @shop "), {QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAAA")});
    DatabaseService &db = folder.database();
    EXPECT_EQ(db.getSetting(QStringLiteral("owner_name")), QStringLiteral("Owner"));
    EXPECT_EQ(db.getSetting(QStringLiteral("owner_email")), QStringLiteral("owner@example.com"));
    EXPECT_EQ(db.getSetting(QStringLiteral("shop_name")), QStringLiteral("My Shop"));
    EXPECT_EQ(db.getSetting(QStringLiteral("business_social_line")), QStringLiteral("@shop"));
    // The logos are kept in one settings row as a JSON array of strings, the form that reload()
    // parses back into partnerLogos.
    EXPECT_EQ(db.getSetting(QStringLiteral("business_partner_logos")),
              QStringLiteral("[\"data:image/png;base64,iVBORw0KGgoAAAAA\"]"));
    // The profile code is not among the arguments; it has to read as the general one after the
    // update.
    EXPECT_EQ(db.getSetting(QStringLiteral("industry_profile_code")), QStringLiteral("general_trade"));
    EXPECT_EQ(state.shopName, QStringLiteral("My Shop"));
    EXPECT_EQ(state.businessAddress, QStringLiteral("Erbil"));
    EXPECT_EQ(state.partnerLogos, QStringList{QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAAA")});
}

TEST_F(AppStateTest, AFailingProfileBatchChangesNothing)
{
    state.reload();
    // RAISE(ABORT) undoes just the statement that fired the trigger. Rows of the batch written
    // before the website go away only if the whole batch runs in one transaction that is rolled
    // back.
    sql::exec(folder.database().database(),
              QStringLiteral("CREATE TRIGGER refuse_site BEFORE INSERT ON settings WHEN NEW.key = 'business_website' "
                             "BEGIN SELECT RAISE(ABORT, 'NO_SITE'); END"));
    EXPECT_THROW(state.updateBusinessProfile(QStringLiteral("Owner"), {}, QStringLiteral("New"), {}, {}, {}, {},
                                             QStringLiteral("x"), {}, {}, {}, {}),
                 StateError);
    EXPECT_EQ(folder.database().getSetting(QStringLiteral("shop_name")), QStringLiteral("ZELTO Zuzozuva"));
    // The default "none" comes back only if the key has no row, so this tells a name that was not
    // stored from one stored empty.
    EXPECT_EQ(folder.database().getSetting(QStringLiteral("owner_name"), QStringLiteral("none")), QStringLiteral("none"));
}

TEST_F(AppStateTest, TheIntegrityCheckStoresNewIssuesAndRecordsItsOwnFailure)
{
    QStringList issues{QStringLiteral("Trial balance is out by 5")};
    bool failing = false;
    // The lambda holds its variables by reference, so setting failing later changes what the check
    // already handed over does on its next run.
    state.setIntegrityCheck([&] {
        if (failing)
            throw StateError(QStringLiteral("ledger locked"));
        return issues;
    });
    // Goes from an empty list to one issue, which is a change and so gives the first signal.
    state._refreshAccountingIntegrityAfterStartup();
    EXPECT_EQ(state.accountingIssues, issues);
    EXPECT_EQ(notifications, 1);
    state._refreshAccountingIntegrityAfterStartup();
    EXPECT_EQ(notifications, 1) << "the same list notifies nobody";
    failing = true;
    // The exception must not leave this call: its text takes the place of the issue list, and as
    // the list differs from the old one a signal follows. The "Bad state: " part is added on the
    // way, since what() of a StateError does not contain it.
    state._refreshAccountingIntegrityAfterStartup();
    EXPECT_EQ(state.accountingIssues,
              QStringList{QStringLiteral("Accounting integrity diagnostic failed: Bad state: ledger locked")});
    EXPECT_EQ(notifications, 2);
}

TEST_F(AppStateTest, InitializeOpensTheDatabaseAndArmsTheTimers)
{
    state.initialize();
    EXPECT_TRUE(folder.database().isOpen());
    // user_version is a number SQLite keeps in the file for the application's own use. A change of
    // the value the database code sets has to be made here too.
    EXPECT_EQ(sql::scalar(folder.database().database(), QStringLiteral("PRAGMA user_version")).toInt(), 58);
    EXPECT_FALSE(state.loading);
    EXPECT_TRUE(state.liveSyncArmed());
    // On a new file the timers are armed when initialize() returns, without a turn of the event
    // loop.
    EXPECT_TRUE(state.backupTimerArmed());
    EXPECT_FALSE(state.notificationPollingArmed());
}

TEST_F(AppStateTest, ADamagedPageTheFirstReadNeverMeetsStopsTheStartBeforeAnyBackgroundWork)
{
    startOnce(folder.database());
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        SQLite::Database &db = folder.database().database();
        // The state reads no list from this table, so its damage does not show up in the first
        // read and only the check of the file can find it.
        sql::exec(db, QStringLiteral("CREATE TABLE side_notes (body TEXT)"));
        for (int i = 0; i < 40; ++i)
            sql::exec(db, QStringLiteral("INSERT INTO side_notes VALUES (?)"), {QString(600, QLatin1Char('n'))});
        // The root page is the one SQLite must pass through to reach any row of the table, so
        // spoiling it is sure to break the table.
        page = sql::scalar(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'side_notes'")).toLongLong();
        pageSize = sql::scalar(db, QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    const QString path = folder.database().databasePath();
    // The file is closed before its bytes are changed, so that everything written is on the disk
    // and no open connection keeps a good copy of the page.
    folder.database().close();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page n begins at (n - 1) * pageSize: with pages of 4096
        // bytes, page 5 begins at byte 16384. The file is opened for reading and writing, which
        // does not truncate it, so the other pages stay as they were.
        ASSERT_TRUE(file.seek((page - 1) * pageSize));
        file.write(QByteArray(int(pageSize), '\x5a'));
    }

    // The verdict is thrown when it is in by the end of the first read, else it comes after.
    QString failure;
    try {
        state.initialize();
        // When the verdict is still out, the timers have to be off already at this point, not
        // merely once the damage is known.
        EXPECT_FALSE(state.liveSyncArmed());
        EXPECT_FALSE(state.backupTimerArmed());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state.startupPending(); }, 10000));
        failure = state.startupError();
    } catch (const FormatError &error) {
        failure = QString::fromUtf8(error.what());
    }
    EXPECT_TRUE(failure.contains(QStringLiteral("is damaged"))) << failure.toStdString();
    EXPECT_FALSE(state.liveSyncArmed());
    EXPECT_FALSE(state.backupTimerArmed());
}

TEST_F(AppStateTest, BackgroundWorkWaitsForTheVerdictOfTheFileCheckAndADamagedOneKeepsItOff)
{
    const struct {
        const char *name;
        QStringList verdict;
        bool sound;
    } cases[] = {
        {"sound", {QStringLiteral("ok")}, true},
        {"damaged", damagedVerdict(), false},
    };
    for (const auto &c : cases) {
        TempDataFolder existing;
        startOnce(existing.database());
        existing.reopen();
        HeldCheck held;
        held.verdict = c.verdict;
        // Set after the reopen and before initialize(), which starts the check; held, it keeps the
        // start unsettled for as long as the test needs.
        existing.database().setIntegrityCheck(held.check());
        AppState starting{existing.database()};
        // The spy is made before initialize() so that a signal sent too early would be counted.
        QSignalSpy settled(&starting, &AppState::startupSettled);

        ASSERT_NO_THROW(starting.initialize()) << c.name;
        EXPECT_FALSE(starting.loading) << c.name << ": the lists are read before the verdict";
        EXPECT_TRUE(starting.startupPending()) << c.name;
        // A reload arms the timers in other tests, so this one shows that it does not do so while
        // the verdict is out.
        starting.reload();
        EXPECT_FALSE(starting.liveSyncArmed()) << c.name;
        EXPECT_FALSE(starting.backupTimerArmed()) << c.name;
        // Waiting runs the event loop, which gives a wrongly early signal the chance to arrive
        // before the count is read.
        QTest::qWait(60);
        EXPECT_EQ(settled.count(), 0) << c.name;

        held.letGo();
        ASSERT_TRUE(settled.wait(5000)) << c.name;
        EXPECT_FALSE(starting.startupPending()) << c.name;
        EXPECT_EQ(starting.startupError().isEmpty(), c.sound) << c.name;
        if (!c.sound) {
            EXPECT_TRUE(starting.startupError().contains(QStringLiteral("is damaged"))) << c.name;
        }
        // A reload after the verdict decides on the timers afresh: it must keep them on for the
        // sound file and off for the damaged one, and must not settle the start a second time.
        starting.reload();
        EXPECT_EQ(starting.liveSyncArmed(), c.sound) << c.name;
        EXPECT_EQ(starting.backupTimerArmed(), c.sound) << c.name;
        EXPECT_EQ(settled.count(), 1) << c.name;
    }
}

// The start settles once the file's pages have passed: writes go while its rows are still being
// checked, and only the background work waits for their verdict. Rows found damaged then keep the
// background work off, give the failure and refuse the next write.
TEST_F(AppStateTest, TheStartSettlesOnThePagesAndTheBackgroundWorkWaitsForTheRows)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "rows damaged" : "rows sound");
        TempDataFolder existing;
        startOnce(existing.database());
        existing.reopen();
        HeldRows held;
        held.damaged = damaged;
        // Only the check of the rows is held; the check of the pages is left as it is and can pass
        // by itself.
        existing.database().setTableCheck(held.check());
        AppState starting{existing.database()};
        QSignalSpy settled(&starting, &AppState::startupSettled);
        QSignalSpy checked(&starting, &AppState::fileChecked);

        ASSERT_NO_THROW(starting.initialize());
        // wait() sees only signals sent after it is called, so the count is looked at first in
        // case the start settled inside initialize().
        ASSERT_TRUE(settled.count() == 1 || settled.wait(5000)) << "settled while the rows are held";
        EXPECT_FALSE(starting.startupPending());
        EXPECT_TRUE(starting.fileCheckPending());
        EXPECT_TRUE(starting.startupError().isEmpty());
        EXPECT_NO_THROW(existing.database().saveSetting(QStringLiteral("shop_name"), QStringLiteral("Before the rows")));
        QTest::qWait(60);
        EXPECT_EQ(checked.count(), 0);
        EXPECT_FALSE(starting.liveSyncArmed());
        EXPECT_FALSE(starting.backupTimerArmed());

        held.letGo();
        ASSERT_TRUE(checked.wait(5000));
        EXPECT_FALSE(starting.fileCheckPending());
        // The start does not settle again when the rows are through. After a damaged verdict
        // startupError() therefore fills in later than startupSettled, and fileChecked is the
        // signal that tells of it.
        EXPECT_EQ(settled.count(), 1);
        EXPECT_EQ(starting.liveSyncArmed(), !damaged);
        EXPECT_EQ(starting.backupTimerArmed(), !damaged);
        if (damaged) {
            EXPECT_TRUE(starting.startupError().contains(QStringLiteral("is damaged")))
                << starting.startupError().toStdString();
            EXPECT_THROW(existing.database().saveSetting(QStringLiteral("shop_name"), QStringLiteral("After")),
                         std::exception);
        } else {
            EXPECT_TRUE(starting.startupError().isEmpty());
        }
        // Reading still works after the damaged verdict, and the refused write has left the
        // earlier value in place.
        EXPECT_EQ(existing.database().getSetting(QStringLiteral("shop_name")), QStringLiteral("Before the rows"));
    }
}

namespace {

// A protected store that reads but cannot be written.
struct UnwritableStore : InMemorySecureStore
{
    void write(const QString &, const QString &) override { throw StateError(QStringLiteral("The keychain is locked.")); }
};

} // namespace

TEST_F(AppStateTest, AWorkspaceRegistryThatCannotBeWrittenFailsTheStartAndBeginsNoBackgroundWork)
{
    const struct {
        const char *name;
        bool existingFile; // its check runs beside the first read, so the start settles later
    } cases[] = {{"new file", false}, {"existing file", true}};
    for (const auto &c : cases) {
        // The store is declared before the data and the state, so it is destroyed after both of
        // them.
        UnwritableStore store;
        SecureStore::setInstance(&store);
        TempDataFolder data;
        if (c.existingFile) {
            // The first start needs a store that can be written, or it would fail before there is
            // an existing file to test; the locked one is put back afterwards.
            SecureStore::setInstance(nullptr);
            startOnce(data.database());
            data.reopen();
            SecureStore::setInstance(&store);
        }
        HeldCheck held;
        if (c.existingFile)
            data.database().setIntegrityCheck(held.check());
        AppState starting{data.database()};
        QSignalSpy settled(&starting, &AppState::startupSettled);

        QString failure;
        // Two ways to fail are accepted: initialize() throws, or it returns and the error is there
        // once the start has settled. Both have to leave the message in startupError() and send
        // startupSettled once.
        try {
            starting.initialize();
            held.letGo();
            EXPECT_TRUE(settled.wait(5000)) << c.name;
            failure = starting.startupError();
        } catch (const StateError &error) {
            failure = QString::fromUtf8(error.what());
        }
        EXPECT_TRUE(failure.contains(QStringLiteral("The keychain is locked."))) << c.name << failure.toStdString();
        EXPECT_TRUE(starting.startupError().contains(QStringLiteral("The keychain is locked."))) << c.name;
        EXPECT_EQ(settled.count(), 1) << c.name;
        EXPECT_FALSE(starting.liveSyncArmed()) << c.name;
        EXPECT_FALSE(starting.backupTimerArmed()) << c.name;
        EXPECT_FALSE(starting.notificationPollingArmed()) << c.name;
        // The instance is a plain pointer to a local object, so it is cleared before the store
        // goes out of scope. The loop uses EXPECT and not ASSERT, as an early return would skip
        // this line.
        SecureStore::setInstance(nullptr);
    }
}

TEST_F(AppStateTest, ReloadPostsTheDocumentsAndTheStartUpCheckReadsTheBooks)
{
    // The total is 25 although subtotal, discount and tax are all 0, so the row counts as revenue
    // and is at the same time the one invoice the integrity check must report.
    sql::exec(folder.database().database(),
              QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, paid, "
                             "payment_method) VALUES ('INV-A', 'Ali', ?, 0, 0, 0, 25, 0, 'Cash')"),
              {core::nowIsoLocal()});
    state.reload();
    EXPECT_EQ(state.totals.value(QStringLiteral("grossRevenue")), 25);
    // The row went in by plain SQL, past the service, so it is the reload that has to bring the
    // ledger up to date.
    EXPECT_FALSE(folder.database().isAccountingLedgerDirty());
    // No check was set with setIntegrityCheck() in this test, so the state's own one runs on the
    // tables.
    state._refreshAccountingIntegrityAfterStartup();
    EXPECT_EQ(state.accountingIssues, QStringList{QStringLiteral("1 invalid sales invoice total(s)")});
}

TEST(AppStateLedgerRebuild, ALedgerNeverBuiltIsLeftOutOfTheFirstReadAndRebuiltBesideTheWindow)
{
    TempDataFolder folder;
    startOnce(folder.database());
    // Then sales come in whose ledger is never built (as from a file of a version that kept no
    // posting state).
    {
        SQLite::Database &db = folder.database().database();
        // Without its posting state the ledger counts as never built, which is what sends it to
        // the rebuild beside the window instead of the first read.
        sql::exec(db, QStringLiteral("DELETE FROM accounting_posting_state"));
        sql::transaction(db, [&] {
            for (int i = 0; i < 30; ++i)
                sql::exec(db, QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, "
                                             "tax, total, paid, payment_method) VALUES (?, 'Ali', "
                                             "'2026-12-15T10:00:00.000', 1000, 0, 0, 1000, 1000, 'Cash')"),
                          {QStringLiteral("INV-%1").arg(i)});
        });
    }
    folder.reopen();
    DatabaseService &database = folder.database();
    // The check of the file is held, so the start is seen before the rebuild may begin.
    HeldCheck held;
    database.setIntegrityCheck(held.check());
    AppState state{database};
    state.initialize();
    EXPECT_FALSE(state.loading);
    // The invoices are already complete while the ledger is still dirty: the lists do not wait for
    // the rebuild.
    EXPECT_EQ(state.invoices.size(), 30);
    EXPECT_TRUE(ledger_rebuild_aside::pending(database)) << "the first read built the ledger itself";
    EXPECT_TRUE(database.isAccountingLedgerDirty());

    // Made after initialize(), so only signals sent from the rebuild onwards can satisfy the wait
    // below.
    QSignalSpy changes(&state, &AppState::changed);
    held.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ledger_rebuild_aside::pending(database) && changes.count() > 0; }, 60000));
    // The reload at its end is through once the state has settled again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.loading && !database.isAccountingLedgerDirty(); }, 60000));
    double revenueCredit = 0;
    for (const QVariantMap &row : database.getTrialBalance()) {
        if (row.value(QStringLiteral("account_type")).toString() == QLatin1String("revenue"))
            revenueCredit += row.value(QStringLiteral("credit")).toDouble() - row.value(QStringLiteral("debit")).toDouble();
    }
    // 30 invoices of 1000 each give 30000 when every one is posted once; posting them twice would
    // give 60000.
    EXPECT_DOUBLE_EQ(revenueCredit, 30000);
}

namespace {

// A file with a few records of most lists, written straight into the tables.
void writeRecords(DatabaseService &service)
{
    // Invoice i goes to customer (i % 5) + 1, so i = 4 goes to customer 5 and i = 5 to customer 1,
    // eight invoices for each of the first five. The day is 10 + i % 9, from 10 to 18, so it has
    // two digits. The payments use i as the invoice's id, which holds only while the invoices
    // table is empty beforehand.
    SQLite::Database &db = service.database();
    sql::transaction(db, [&] {
        for (int i = 1; i <= 40; ++i) {
            sql::exec(db, QStringLiteral("INSERT INTO customers(name, phone) VALUES (?, ?)"),
                      {QStringLiteral("Customer %1").arg(i), QStringLiteral("0750%1").arg(i)});
            sql::exec(db,
                      QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, "
                                     "discount, tax, total, paid, payment_method) VALUES (?, ?, ?, ?, 100, 0, 0, 100, "
                                     "40, 'Cash')"),
                      {QStringLiteral("INV-%1").arg(i), (i % 5) + 1, QStringLiteral("Customer %1").arg((i % 5) + 1),
                       QStringLiteral("2026-03-%1T10:00:00.000").arg(10 + i % 9)});
            sql::exec(db,
                      QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_name, amount, method, "
                                     "date) VALUES (?, ?, 'Customer 1', 40, 'Cash', ?)"),
                      {i, QStringLiteral("INV-%1").arg(i), QStringLiteral("2026-03-%1T11:00:00.000").arg(10 + i % 9)});
            sql::exec(db, QStringLiteral("INSERT INTO suppliers(name) VALUES (?)"),
                      {QStringLiteral("Supplier %1").arg(i)});
        }
    });
}

// What a state that reads every list before initialize returns holds.
struct ListsOf
{
    // Copies the lists out, so the values can be compared after the state and its file are gone.
    explicit ListsOf(const AppState &state)
        : products(state.products.size()), customers(state.customers), suppliers(state.suppliers),
          invoices(state.invoices), payments(state.payments), wallets(state.wallets.size()),
          totals(state.totals), walletBalances(state.walletBalances)
    {
    }
    // Products and wallets are compared by their number, the other lists by their full contents.
    qsizetype products;
    QList<Customer> customers;
    QList<Supplier> suppliers;
    QList<InvoiceRecord> invoices;
    QList<PaymentRecord> payments;
    qsizetype wallets;
    QMap<QString, double> totals;
    QMap<qint64, double> walletBalances;
    bool operator==(const ListsOf &) const = default;
};

// Every list of the state equals the ones read before.
void expectLists(const AppState &state, const ListsOf &expected)
{
    // Compared list by list, so a failure names the one that differs.
    const ListsOf read(state);
    EXPECT_EQ(read.products, expected.products);
    EXPECT_EQ(read.customers, expected.customers);
    EXPECT_EQ(read.suppliers, expected.suppliers);
    EXPECT_EQ(read.invoices, expected.invoices);
    EXPECT_EQ(read.payments, expected.payments);
    EXPECT_EQ(read.wallets, expected.wallets);
    EXPECT_EQ(read.totals, expected.totals);
    EXPECT_EQ(read.walletBalances, expected.walletBalances);
}

// The two ways of reading the first lists beside the window, and how each shows that the lists
// are still to come right after initialize().
struct Mode
{
    const char *name;
    AppState::FirstRecordRead read;
    // A pointer to a member function, called as (state.*mode.waiting)(), so that one loop can ask
    // each mode its own question.
    bool (AppState::*waiting)() const;
};
const Mode aside{"aside", AppState::FirstRecordRead::Aside, &AppState::recordsPending};
// Here the lists are deferred first and may then be pending while they are read, so a test that
// waits for the end has to see both flags false.
const Mode afterStart{"after the start", AppState::FirstRecordRead::AfterStart, &AppState::recordsDeferred};

// A file with records, opened before; its check is held until the test lets it go. The state over
// it reads its first lists as the mode says.
struct StartOnRecords
{
    TempDataFolder folder;
    HeldCheck held;
    // Declared last so that it is destroyed first, while the folder and the held check it works
    // with still exist. It stays empty until start(), which leaves time to change the file.
    std::optional<AppState> state;

    StartOnRecords()
    {
        writeRecords(folder.database());
        // Posts the records now, so the start under test has no ledger to rebuild and its timing
        // depends on the lists and the check alone.
        folder.database().ensureAccountingLedgerCurrent();
        startOnce(folder.database());
        folder.reopen();
        holdTheCheck();
    }
    // The lists as a state that reads them all before initialize holds them (from a copy).
    ListsOf readHere()
    {
        // Has to be called before start(), since it closes the database the state would be using.
        // The file is closed so that the copy is complete, and the copy goes to a fresh folder
        // because QFile::copy does not overwrite an existing file.
        TempDataFolder copy;
        folder.database().close();
        QFile::copy(folder.database().databasePath(), copy.database().databasePath());
        copy.reopen();
        AppState here{copy.database()};
        here.reload();
        // The check is set again because the database was closed above; the next start has to find
        // it held.
        holdTheCheck();
        return ListsOf(here);
    }
    // A supplier whose payment terms are not a number cannot be read, here or on a reader.
    void spoilASupplier()
    {
        // SQLite keeps a text it cannot convert even in a column meant for numbers, so the update
        // succeeds and the failure comes only when the list is read. Supplier 3 is one of the
        // forty from writeRecords().
        sql::exec(folder.database().database(),
                  QStringLiteral("UPDATE suppliers SET payment_terms_days = 'thirty' WHERE id = 3"));
        folder.database().ensureAccountingLedgerCurrent();
        folder.reopen();
        holdTheCheck();
    }
    AppState &start(const Mode &mode)
    {
        // Only builds the state and sets its mode; the caller connects its spies and then calls
        // initialize() itself.
        state.emplace(folder.database());
        state->setFirstRecordRead(mode.read);
        return *state;
    }

private:
    void holdTheCheck() { folder.database().setIntegrityCheck(held.check()); }
};

} // namespace

TEST(AppStateRecordsAside, TheListsComeInBesideTheWindowAndTheStartSettlesOnlyOnceTheyAreIn)
{
    StartOnRecords start;
    const ListsOf expected = start.readHere();
    AppState &state = start.start(aside);
    QList<qsizetype> invoicesWhenSettled;
    // The size is taken inside the signal, so the single entry 40 shows that the lists were in
    // before the start settled and that it settled once.
    QObject::connect(&state, &AppState::startupSettled, [&] { invoicesWhenSettled << state.invoices.size(); });

    state.initialize();
    // The window has what it needs: the settings, not the lists.
    EXPECT_FALSE(state.loading);
    EXPECT_TRUE(state.recordsPending());
    EXPECT_TRUE(state.invoices.isEmpty());
    EXPECT_TRUE(state.startupPending());

    start.held.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.startupPending(); }, 20000));
    EXPECT_EQ(invoicesWhenSettled, QList<qsizetype>{40});
    EXPECT_TRUE(state.startupError().isEmpty());
    EXPECT_TRUE(state.liveSyncArmed());
    expectLists(state, expected);
}

TEST(AppStateRecordsAfterStart, TheStartSettlesOnTheCheckAloneAndTheListsComeInBesideTheWindowAfterIt)
{
    StartOnRecords start;
    const ListsOf expected = start.readHere();
    AppState &state = start.start(afterStart);
    QList<qsizetype> invoicesWhenSettled;
    QObject::connect(&state, &AppState::startupSettled, [&] { invoicesWhenSettled << state.invoices.size(); });

    state.initialize();
    EXPECT_FALSE(state.loading);
    EXPECT_TRUE(state.recordsDeferred());
    EXPECT_FALSE(state.recordsPending());
    EXPECT_TRUE(state.startupPending());
    // A reload before the start is through reads the settings and leaves the lists for later.
    state.reload();
    EXPECT_TRUE(state.recordsDeferred());
    EXPECT_TRUE(state.invoices.isEmpty());

    start.held.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.startupPending(); }, 20000));
    // The opposite of reading aside: the list was still empty when the start settled, and it
    // settled once.
    EXPECT_EQ(invoicesWhenSettled, QList<qsizetype>{0});
    EXPECT_TRUE(state.startupError().isEmpty());
    EXPECT_TRUE(state.liveSyncArmed()) << "the background work starts on the check alone";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.recordsDeferred() && !state.recordsPending(); }, 20000));
    expectLists(state, expected);
    EXPECT_TRUE(state.liveSyncArmed());
}

namespace {

// A check of the rows that reads on (holding the file's read lock) at the table it checks last,
// until let go or stepped aside for a write; let go, it finds that table sound, or damaged.
struct HeldLastTable
{
    // The check may run on another thread than the test, so the two flags passed between them are
    // atomic. The damaged flag is plain and has to be set before the check starts.
    std::atomic<bool> released{false};
    std::atomic<bool> holding{false};
    bool damaged = false;
    QString last;

    IntegrityGate::TableCheck check()
    {
        return [this](sqlite3 *connection, const QString &table, bool *interrupted, bool *gone) -> QStringList {
            // Worked out on the first call and kept: the page check fills in the pages per table,
            // the tables are sorted by size from the largest, and the end of that list is the
            // table to hold on.
            if (last.isEmpty()) {
                QHash<quint32, quint32> pages;
                integrity::pageCheck(connection, QString::fromUtf8(sqlite3_db_filename(connection, "main")), 1, 5, &pages);
                last = integrity::checkedTablesLargestFirst(connection, pages).constLast();
            }
            // The other tables get the real check, so the hold begins only when they are through.
            if (table != last)
                return integrity::tableCheck(connection, table, interrupted, gone);
            // Keeps a read of settings open until released is set, and gives false if it had to
            // stop earlier for a write. The callback mirrors that into holding, by which the test
            // knows the check has got this far.
            const bool let = holdReading(connection, "settings", [this] { return released.load(); },
                                         [this](bool on) { holding = on; });
            *gone = false;
            *interrupted = !let;
            // An interrupted check has no verdict on the table, so the flag is set along with the
            // text and the result does not count as damage.
            if (!let)
                return {QStringLiteral("interrupted")};
            return damaged ? damagedVerdict() : integrity::tableCheck(connection, table, interrupted, gone);
        };
    }
};

} // namespace

// The lists left for after the start are read while the rows' check is on its last table, and
// taken once the verdict is in; rows found damaged then drop them and give the failure.
TEST(AppStateRecordsAfterStart, TheListsAreReadWhileTheCheckIsOnItsLastTableAndDroppedOnADamagedVerdict)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "rows damaged" : "rows sound");
        StartOnRecords start;
        const ListsOf expected = start.readHere();
        HeldLastTable held;
        held.damaged = damaged;
        // Takes away the held check that StartOnRecords put in, so the pages can pass and only the
        // last table of the rows is waited for.
        start.folder.database().setIntegrityCheck({});
        start.folder.database().setTableCheck(held.check());
        AppState &state = start.start(afterStart);
        QSignalSpy checked(&state, &AppState::fileChecked);

        state.initialize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.startupPending(); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.recordsDeferred(); }, 5000))
            << "the lists' read begins while the last table is checked";
        // The deferred flag is down while the check still holds its read, so the lists' read did
        // not wait for the verdict.
        EXPECT_TRUE(held.holding);
        EXPECT_TRUE(state.fileCheckPending());
        EXPECT_EQ(checked.count(), 0);

        held.released = true;
        ASSERT_TRUE(checked.count() == 1 || checked.wait(20000));
        // The lists are taken or dropped after the verdict, perhaps later than the signal, so the
        // test waits before it looks at them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.recordsPending(); }, 20000));
        if (damaged) {
            EXPECT_TRUE(state.startupError().contains(QStringLiteral("is damaged"))) << state.startupError().toStdString();
            // The lists had been read by now, yet none of them may show once the rows are known to
            // be damaged.
            EXPECT_TRUE(state.invoices.isEmpty());
            EXPECT_FALSE(state.liveSyncArmed());
        } else {
            EXPECT_TRUE(state.startupError().isEmpty());
            expectLists(state, expected);
        }
    }
}

// Waiting for the lists before the start is through reads them at once, once: the check is still
// held, so the start has not settled and nothing runs in the background until it is let go.
TEST(AppStateRecordsBesideTheWindow, WaitingForTheListsBeforeTheStartIsThroughPutsThemInAtOnce)
{
    for (const Mode &mode : {aside, afterStart}) {
        SCOPED_TRACE(mode.name);
        StartOnRecords start;
        const ListsOf expected = start.readHere();
        AppState &state = start.start(mode);
        state.initialize();
        ASSERT_TRUE((state.*mode.waiting)());

        // Returns with the lists in place without the event loop being run by the test, and true
        // says that they could be read.
        EXPECT_TRUE(state.awaitRecords());
        EXPECT_FALSE(state.recordsDeferred());
        EXPECT_FALSE(state.recordsPending());
        EXPECT_EQ(state.invoices.size(), 40);
        EXPECT_EQ(state.suppliers.size(), 40);
        expectLists(state, expected);
        // Getting the lists early must not settle the start or arm a timer: that still depends on
        // the held check.
        EXPECT_TRUE(state.startupPending());
        EXPECT_FALSE(state.backupTimerArmed());
        start.held.letGo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.startupPending(); }, 20000));
        // The background work starts once the rows' check is through too, which can come later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return state.backupTimerArmed(); }, 20000));
        // A second whole read would be wasted work on a long history, so the read made by
        // awaitRecords() has to count as the first read for either mode.
        EXPECT_EQ(state.wholeRecordReads(), 1) << "the lists are not read again after the start";
    }
}

// On a file without a check to wait for, a write made before the lists are in is in them: read
// aside, it is in the next reload; left for after the start, the lists are read from the next turn.
TEST(AppStateRecordsBesideTheWindow, AWriteMadeBeforeTheListsAreInIsInThem)
{
    for (const Mode &mode : {aside, afterStart}) {
        SCOPED_TRACE(mode.name);
        TempDataFolder folder;
        writeRecords(folder.database());
        AppState state{folder.database()};
        state.setFirstRecordRead(mode.read);
        state.initialize();
        ASSERT_TRUE((state.*mode.waiting)());
        Customer added;
        added.name = QStringLiteral("Late Customer");
        // Both writes come after initialize() has returned, when a read made aside may already
        // have started without them.
        const qint64 id = folder.database().addCustomer(added);
        sql::exec(folder.database().database(),
                  QStringLiteral("UPDATE invoices SET paid = 100 WHERE invoice_no = 'INV-7'"));

        state.reload();
        // In this mode the reload reads the lists itself and so ends the waiting at once; in the
        // other one it leaves them for a later turn of the event loop.
        if (mode.read == AppState::FirstRecordRead::Aside) {
            EXPECT_FALSE(state.recordsPending());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state.recordsDeferred() && !state.recordsPending(); }, 20000));
        // Forty from writeRecords() and the late one.
        EXPECT_EQ(state.customers.size(), 41);
        EXPECT_TRUE(std::any_of(state.customers.cbegin(), state.customers.cend(),
                                [&](const Customer &customer) { return customer.id == id; }));
        const auto seventh = std::find_if(state.invoices.cbegin(), state.invoices.cend(), [](const InvoiceRecord &invoice) {
            return invoice.invoiceNo == QLatin1String("INV-7");
        });
        ASSERT_NE(seventh, state.invoices.cend());
        EXPECT_EQ(seventh->paid, 100);
        added.name = QStringLiteral("Later Customer");
        folder.database().addCustomer(added);
        // Once the lists are in, a reload reads them directly in both modes, so the second added
        // customer shows without any waiting.
        state.reload();
        EXPECT_EQ(state.customers.size(), 42);
    }
}

// A read of the lists that fails ends the run with its error and no background work: read aside,
// the start itself fails; left for after the start, the start goes well and the failure follows.
TEST(AppStateRecordsBesideTheWindow, AReadOfTheListsThatFailsEndsTheRunWithItsErrorAndNoBackgroundWork)
{
    for (const Mode &mode : {aside, afterStart}) {
        SCOPED_TRACE(mode.name);
        // The same spoiled supplier counts as a failed start when the lists belong to it, and as a
        // later failure when they come after it.
        const bool startFails = mode.read == AppState::FirstRecordRead::Aside;
        StartOnRecords start;
        start.spoilASupplier();
        AppState &state = start.start(mode);
        QSignalSpy settled(&state, &AppState::startupSettled);
        QSignalSpy failed(&state, &AppState::recordsFailed);
        // Does not throw here: the read that fails runs beside the window, so its error comes
        // through startupError() after a turn of the event loop.
        state.initialize();
        start.held.letGo();

        ASSERT_TRUE(settled.wait(20000));
        EXPECT_EQ(settled.count(), 1);
        if (startFails) {
            EXPECT_FALSE(state.startupError().isEmpty());
        } else {
            EXPECT_TRUE(state.startupError().isEmpty()) << "the start itself went well";
            // Left for after the start, the failure has a signal of its own, since startupSettled
            // was already sent with an empty error.
            ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 20000));
            EXPECT_EQ(failed.count(), 1);
            EXPECT_FALSE(state.startupError().isEmpty());
        }
        EXPECT_FALSE(state.startupPending());
        // Once the read has failed, waiting for the lists gives false instead of throwing.
        EXPECT_FALSE(state.awaitRecords());
        EXPECT_FALSE(state.liveSyncArmed());
        EXPECT_FALSE(state.backupTimerArmed());
    }
}

TEST(AppStateRecordsAfterStart, OnlyALongHistoryLeavesItsListsForAfterTheStart)
{
    // The second case has only 41 invoices, but the last has id 40000. It is the spread of the ids
    // and not the number of rows that makes the history count as long.
    const struct {
        const char *name;
        qint64 lastInvoiceId; // 0: none beyond the forty
        bool deferred;
    } cases[] = {
        {"a short history", 0, false},
        {"invoice ids spread over more than two slices", 40000, true},
    };
    for (const auto &c : cases) {
        TempDataFolder folder;
        writeRecords(folder.database());
        if (c.lastInvoiceId > 0) {
            sql::exec(folder.database().database(),
                      QStringLiteral("INSERT INTO invoices(id, invoice_no, customer_name, date, subtotal, discount, tax, "
                                     "total, paid, payment_method) VALUES (?, 'INV-LAST', 'Customer 1', "
                                     "'2026-03-20T10:00:00.000', 10, 0, 0, 10, 10, 'Cash')"),
                      {c.lastInvoiceId});
        }
        AppState state{folder.database()};
        state.setFirstRecordRead(AppState::FirstRecordRead::AfterStartWhenLong);
        state.initialize();
        EXPECT_EQ(state.recordsDeferred(), c.deferred) << c.name;
        // A short history is read inside initialize() and is complete here; a long one is still
        // empty.
        EXPECT_EQ(state.invoices.size(), c.deferred ? 0 : 40) << c.name;
        // Works for both: with the lists already in it just gives true, otherwise it reads them
        // now, which brings the long case to 40 + 1 = 41 invoices.
        EXPECT_TRUE(state.awaitRecords()) << c.name;
        EXPECT_EQ(state.invoices.size(), c.deferred ? 41 : 40) << c.name;
        EXPECT_EQ(state.customers.size(), 40) << c.name;
    }
}
