/*
 * These tests drive AppState's PIN and account password checks against a temporary database and a
 * clock that moves by hand, then read the stored settings to see what was counted, locked, hashed
 * or cleared. The first half calls the state directly: setting PINs, locking, upgrading older
 * storage, recovering an identity and completing the setup. The second half runs the same rules
 * through credential_checks, which hashes on a worker and answers through the event loop of the
 * thread that asked, so those tests must turn the loop before they read an answer. Prepared checks
 * split the work once more: hashing comes first, and counting waits until the returned approval is
 * called. Lock times follow from the fixed start time, so they are compared as exact text.
 */
#include "state/app_state.h"
#include "state/credential_checks.h"
#include "core/errors.h"
#include "core/local_auth.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The odd 125 milliseconds show that a lock end keeps the fraction of the moment it was counted
// from: five minutes after 09:30:00.125 is stored as 09:35:00.125Z.
const QDateTime kStart = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 125), QTimeZone::utc());

// The members are built in the order they are declared, folder, clock, state, and destroyed in
// reverse. The state is built on the folder's database, so the folder has to stand before it, and
// the clock stands before it so that fixed time is already in place when the state is made.
class Credentials : public ::testing::Test
{
protected:
    Credentials() : clock(kStart), state(folder.database()) { }

    // Reads the stored value rather than a field of the state, so a test sees what was really
    // written. QString() compares equal to an empty string, so an expectation of QString() covers
    // both a key that was never written and one that was emptied.
    QString setting(const char *key) { return folder.database().getSetting(QString::fromLatin1(key)); }
    void save(const char *key, const QString &value)
    {
        folder.database().saveSetting(QString::fromLatin1(key), value);
    }
    // Writes the account's three settings directly, without going through the registration, so the
    // failure counter, the lock and the setup flag stay as they were.
    void storeAccount(const QString &email, const QString &password)
    {
        const QString salt = LocalAuthSecurity::createSalt();
        save("owner_email", email);
        save("auth_password_salt", salt);
        save("auth_password_hash", LocalAuthSecurity::hashPasswordStrong(password, salt));
    }
    // Works only while "0000" is not the PIN of the chosen family. Five calls from a zero counter
    // set the lock; further calls would still return false, but because of the lock and without
    // counting. The ASSERT leaves this helper alone, not the test that called it.
    void failPin(int times, bool manager = false)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_FALSE(state.verifySecurityPin(QStringLiteral("0000"), manager));
    }

    TempDataFolder folder;
    FixedClock clock;
    AppState state;
};

} // namespace

// The plain PIN, the counter and a lock that ends years after the fixed clock are stored first, so
// that each has something to be cleared from.
TEST_F(Credentials, SettingAPinHashesItAndClearsCounterAndLock)
{
    save("pin", QStringLiteral("9999"));
    save("pin_failed_attempts", QStringLiteral("3"));
    save("pin_locked_until", QStringLiteral("2030-01-01T00:00:00.000Z"));
    state.setSecurityPin(QStringLiteral(" 1234 "));
    EXPECT_EQ(setting("pin"), QString());
    EXPECT_EQ(setting("pin_salt").size(), 32);
    // The hash is checked against "1234", though " 1234 " was set: the spaces around a PIN are
    // trimmed before it is hashed.
    EXPECT_TRUE(LocalAuthSecurity::verifyPasswordStrong(setting("pin_hash"), QStringLiteral("1234"), setting("pin_salt")));
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("0"));
    EXPECT_EQ(setting("pin_locked_until"), QString());
    // Setting the main PIN must leave the manager family alone, so no manager hash may appear
    // here.
    EXPECT_EQ(setting("manager_finance_pin_hash"), QString());
}

TEST_F(Credentials, SettingAPinRefusesWrongFormsAndWritesNothing)
{
    // Too short, too long, a letter among the digits, four digits that are not ASCII, nothing at
    // all, and a space inside. The last shows that only outer spaces are trimmed, and the fourth
    // that a test for Unicode digits would be too wide.
    for (const QString &pin : {QStringLiteral("123"), QStringLiteral("12345"), QStringLiteral("12a4"),
                               QString::fromUtf8("١٢٣٤"), QString(), QStringLiteral("12 34")}) {
        try {
            state.setSecurityPin(pin);
            ADD_FAILURE() << "accepted " << pin.toStdString();
        } catch (const ArgumentError &error) {
            EXPECT_STREQ(error.what(), "PIN must contain exactly 4 digits");
        }
    }
    EXPECT_EQ(setting("pin_hash"), QString());
    // With allowLegacy the upper bound is 12 digits: twelve are accepted here and thirteen are
    // refused on the next line. Without the flag only four digits pass.
    EXPECT_NO_THROW(state.setSecurityPin(QStringLiteral("123456789012"), false, /*allowLegacy=*/true));
    EXPECT_THROW(state.setSecurityPin(QStringLiteral("1234567890123"), false, true), ArgumentError);
}

TEST_F(Credentials, FourFailuresThenTheRightPinResetTheCounter)
{
    state.setSecurityPin(QStringLiteral("1234"));
    // One failure short of the lock, so the right PIN is still accepted and sets the counter back
    // to 0.
    failPin(4);
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("4"));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral(" 1234 ")));
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("0"));
    EXPECT_EQ(setting("pin_locked_until"), QString());
}

TEST_F(Credentials, FiveFailuresLockThePinForFiveMinutes)
{
    state.setSecurityPin(QStringLiteral("1234"));
    failPin(5);
    // The fifth failure sets the lock and returns the counter to 0, so counting starts afresh once
    // the lock has ended.
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("0"));
    EXPECT_EQ(setting("pin_locked_until"), QStringLiteral("2026-03-01T09:35:00.125Z"));

    // At 299 of the 300 seconds even the right PIN is refused.
    clock.advance(299s);
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("1234")));
    // Checks during the lock count nothing and do not move the lock.
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("0"));
    EXPECT_EQ(setting("pin_locked_until"), QStringLiteral("2026-03-01T09:35:00.125Z"));

    clock.advance(1s); // the lock end itself is no longer locked
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("1234")));
    // The success also removes the text of the ended lock, which would otherwise stay in the
    // settings.
    EXPECT_EQ(setting("pin_locked_until"), QString());
}

TEST_F(Credentials, AFailureAfterAnExpiredLockStartsCountingAgain)
{
    state.setSecurityPin(QStringLiteral("1234"));
    failPin(5);
    // One second past the lock's end, which makes the time 09:35:01.125.
    clock.advance(301s);
    failPin(1);
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("1"));
    // The first failure after an ended lock clears the old lock end and counts as 1, not as a
    // sixth.
    EXPECT_EQ(setting("pin_locked_until"), QString());
    failPin(4);
    // One failure and four more make five, so a new lock runs from the current time: 09:35:01.125
    // plus five minutes is 09:40:01.125.
    EXPECT_EQ(setting("pin_locked_until"), QStringLiteral("2026-03-01T09:40:01.125Z"));
}

TEST_F(Credentials, LockEndThatDoesNotParseMeansNoLock)
{
    state.setSecurityPin(QStringLiteral("1234"));
    // A lock end that is no date must not keep the owner out, so the right PIN is accepted at
    // once.
    save("pin_locked_until", QStringLiteral("tomorrow"));
    save("pin_failed_attempts", QStringLiteral("many"));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("1234")));
    // Stored again because the successful check has replaced it. A counter that is no number
    // counts as 0, so the single failure that follows gives 1.
    save("pin_failed_attempts", QStringLiteral("many"));
    failPin(1);
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("1"));
}

TEST_F(Credentials, FamiliesAndPasswordLockSeparately)
{
    state.setSecurityPin(QStringLiteral("1234"));
    state.setSecurityPin(QStringLiteral("5678"), /*manager=*/true);
    storeAccount(QStringLiteral("owner@example.com"), QStringLiteral("secret-pass"));

    // Locks the main PIN alone. The next three checks show it refused while the manager PIN and
    // the account password still open.
    failPin(5);
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("1234")));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("5678"), true));
    EXPECT_TRUE(state.verifyAccountPassword(QStringLiteral("owner@example.com"), QStringLiteral("secret-pass")));

    failPin(5, /*manager=*/true);
    // The clock has not moved since the main PIN was locked, so both locks end at the same time,
    // and the 300 seconds below end both.
    EXPECT_EQ(setting("manager_finance_pin_locked_until"), QStringLiteral("2026-03-01T09:35:00.125Z"));
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("5678"), true));
    clock.advance(300s);
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("1234")));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("5678"), true));
}

TEST_F(Credentials, PasswordLocksForFifteenMinutesAndAWrongEmailCounts)
{
    storeAccount(QStringLiteral("owner@example.com"), QStringLiteral("secret-pass"));
    state.setSecurityPin(QStringLiteral("1234"));
    // The password is right and only the e-mail is wrong, yet this counts as a failure. Together
    // with the next line it makes the 2 that is expected.
    EXPECT_FALSE(state.verifyAccountPassword(QStringLiteral("other@example.com"), QStringLiteral("secret-pass")));
    // The space at the end makes this a different password: passwords are compared as typed, while
    // e-mails are trimmed and compared without regard to case, as the check after the counter
    // shows.
    EXPECT_FALSE(state.verifyAccountPassword(QStringLiteral("owner@example.com"), QStringLiteral("secret-pass ")));
    EXPECT_EQ(setting("auth_failed_attempts"), QStringLiteral("2"));
    EXPECT_TRUE(state.verifyAccountPassword(QStringLiteral("  OWNER@Example.com "), QStringLiteral("secret-pass")));
    EXPECT_EQ(setting("auth_failed_attempts"), QStringLiteral("0"));

    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(state.verifyAccountPassword(QStringLiteral("owner@example.com"), QStringLiteral("wrong")));
    // The password's lock lasts fifteen minutes rather than the PIN's five: 09:30:00.125 becomes
    // 09:45:00.125, and 900 seconds further on bring the clock exactly to that end.
    EXPECT_EQ(setting("auth_locked_until"), QStringLiteral("2026-03-01T09:45:00.125Z"));
    EXPECT_FALSE(state.verifyAccountPassword(QStringLiteral("owner@example.com"), QStringLiteral("secret-pass")));
    // A locked password does not close the PIN.
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("1234")));
    clock.advance(900s);
    EXPECT_TRUE(state.verifyAccountPassword(QStringLiteral("owner@example.com"), QStringLiteral("secret-pass")));
}

TEST_F(Credentials, LegacyHashesAreUpgradedWithTheirSalt)
{
    const QString salt = LocalAuthSecurity::createSalt();
    save("owner_email", QStringLiteral("owner@example.com"));
    save("auth_password_salt", salt);
    // Stored in the older hash form, which a successful check must still accept and then replace.
    save("auth_password_hash", LocalAuthSecurity::hashPassword(QStringLiteral("secret-pass"), salt));
    EXPECT_TRUE(state.verifyAccountPassword(QStringLiteral("owner@example.com"), QStringLiteral("secret-pass")));
    EXPECT_EQ(setting("auth_password_salt"), salt);
    // Exact equality can be asked for because the strong hash is made again with the same salt. A
    // fresh salt would give another hash, which is why the line before it checks that the salt is
    // unchanged.
    EXPECT_EQ(setting("auth_password_hash"), LocalAuthSecurity::hashPasswordStrong(QStringLiteral("secret-pass"), salt));

    save("pin_salt", salt);
    save("pin_hash", LocalAuthSecurity::hashPassword(QStringLiteral("2468"), salt));
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("1357")));
    // A wrong PIN must not trigger the upgrade: the new hash is made from the typed PIN, so
    // upgrading here would store the hash of the wrong one.
    EXPECT_FALSE(LocalAuthSecurity::isStrongHash(setting("pin_hash")));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("2468")));
    EXPECT_EQ(setting("pin_hash"), LocalAuthSecurity::hashPasswordStrong(QStringLiteral("2468"), salt));
    // The second success is checked against the strong hash written by the first, so it proves
    // that the upgraded form can be used.
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("2468")));
}

TEST_F(Credentials, CountingAFailureIsOneTransaction)
{
    state.setSecurityPin(QStringLiteral("1234"));
    failPin(4);
    // The fifth failure writes the counter first, then the lock; a lock that cannot be written
    // must leave the counter as it was.
    sql::exec(folder.database().database(), QStringLiteral(
        "CREATE TRIGGER refuse_lock BEFORE INSERT ON settings WHEN NEW.key = 'pin_locked_until' "
        "BEGIN SELECT RAISE(ABORT, 'NO_LOCK'); END"));
    // The trigger's abort reaches the caller as an exception instead of a plain false. The counter
    // must still be 4 afterwards: without the shared transaction, the write that came before the
    // lock would have stayed.
    EXPECT_ANY_THROW(state.verifySecurityPin(QStringLiteral("0000")));
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("4"));
}

TEST_F(Credentials, PlainPinsOfOlderVersionsOpenOnceAndBecomeHashes)
{
    // Six digits, a length that a newly set PIN may not have but an older stored one may.
    save("pin", QStringLiteral("123456"));
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("654321")));
    // The plain PIN stays until it has been entered correctly, since a wrong entry gives nothing
    // to replace it with.
    EXPECT_EQ(setting("pin"), QStringLiteral("123456"));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("123456")));
    EXPECT_EQ(setting("pin"), QString());
    // The plain value is gone by now, so this success comes from the hash made during the one
    // before.
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("123456")));
}

TEST_F(Credentials, StartUpUpgradeHashesPlainPinsOnlyWhenSetupIsComplete)
{
    save("pin", QStringLiteral("123456"));
    // Not made of digits alone, so the upgrade must leave it as it is: it stays in plain form and
    // gets no hash, while the main PIN beside it is still upgraded.
    save("manager_finance_pin", QStringLiteral("12ab"));
    state._upgradeLocalPinStorage();
    EXPECT_EQ(setting("pin"), QStringLiteral("123456")); // setup not complete

    save("profile_setup_complete", QStringLiteral("1"));
    state._upgradeLocalPinStorage();
    EXPECT_EQ(setting("pin"), QString());
    EXPECT_FALSE(setting("pin_hash").isEmpty());
    EXPECT_EQ(setting("manager_finance_pin"), QStringLiteral("12ab"));
    EXPECT_EQ(setting("manager_finance_pin_hash"), QString());
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("123456")));
    // The upgrade takes six digits because it accepts the older lengths; setting the same PIN anew
    // is held to four.
    EXPECT_THROW(state.setSecurityPin(QStringLiteral("123456")), ArgumentError);
}

TEST_F(Credentials, TheMainPinNeverOpensAnUnsetManagerArea)
{
    state.setSecurityPin(QStringLiteral("1234"));
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("1234"), true));
    EXPECT_EQ(setting("manager_finance_pin_hash"), QString());
    // An empty counter, not "1": with no manager PIN set, the check is refused before anything is
    // counted, so an unset area cannot be locked by trying it.
    EXPECT_EQ(setting("manager_finance_pin_failed_attempts"), QString());

    state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("1234"), true));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("4321"), true));
}

TEST_F(Credentials, APlainManagerPinNeverFallsBackToTheMainPin)
{
    state.setSecurityPin(QStringLiteral("1234"));
    // The manager PIN exists only in plain form, with no hash beside it. The check must compare
    // with that value and not treat the missing hash as a reason to try the main PIN.
    save("manager_finance_pin", QStringLiteral("5555"));
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("1234"), true));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("5555"), true));
    EXPECT_EQ(setting("manager_finance_pin"), QString());
}

TEST_F(Credentials, RecoveredIdentityHasTheKeysInOrderAndLeavesTheManagerPinUnset)
{
    // The arguments are the backup's e-mail, the shop name, the account e-mail, the owner name,
    // the password and the PIN. The two e-mails differ in case and outer spaces and still match.
    // The owner name is blank, so the trimmed shop name takes its place, which is why owner_name
    // is expected to be "Nova Shop".
    const AppState::SettingsBatch batch = state.recoveredIdentitySettings(
        QStringLiteral(" Owner@Example.com"), QStringLiteral("  Nova Shop "), QStringLiteral("owner@example.com "),
        QStringLiteral("   "), QStringLiteral("12345678"), QStringLiteral(" 4321 "));
    QStringList keys;
    QMap<QString, QString> values;
    // The batch is a sequence of pairs: the list keeps its order for the comparison of keys, and
    // the map serves for looking up single values.
    for (const auto &[key, value] : batch) {
        keys << key;
        values.insert(key, value);
    }
    EXPECT_EQ(keys, (QStringList{"owner_name", "owner_email", "auth_password_salt", "auth_password_hash", "pin",
                                 "pin_salt", "pin_hash", "pin_failed_attempts", "pin_locked_until",
                                 "manager_finance_pin", "manager_finance_pin_salt", "manager_finance_pin_hash",
                                 "manager_finance_pin_failed_attempts", "manager_finance_pin_locked_until",
                                 "auth_failed_attempts", "auth_locked_until", "profile_setup_complete"}));
    EXPECT_EQ(values["owner_name"], QStringLiteral("Nova Shop"));
    EXPECT_EQ(values["owner_email"], QStringLiteral("owner@example.com"));
    EXPECT_TRUE(LocalAuthSecurity::verifyPasswordStrong(values["pin_hash"], QStringLiteral("4321"), values["pin_salt"]));
    // The main PIN never becomes the manager PIN: the manager PIN stays unset.
    EXPECT_EQ(values["manager_finance_pin_hash"], QString());
    EXPECT_EQ(values["manager_finance_pin_salt"], QString());
    EXPECT_EQ(values["manager_finance_pin"], QString());
    EXPECT_TRUE(LocalAuthSecurity::verifyPasswordStrong(values["auth_password_hash"], QStringLiteral("12345678"),
                                                        values["auth_password_salt"]));
    EXPECT_EQ(values["profile_setup_complete"], QStringLiteral("1"));
    // The method only returns the batch, and storing it is left to the caller, so the settings
    // must still be empty here.
    EXPECT_EQ(setting("owner_email"), QString()); // nothing written
}

TEST_F(Credentials, RecoveredIdentityRefusesInTheOrderOfItsChecks)
{
    struct Case {
        QString backupEmail, email, password, pin;
        const char *message;
    };
    // Each of the first four rows repairs the field refused in the row before, so the next check
    // in line becomes visible: e-mail, password, PIN, then the backup's owner. An empty backup
    // e-mail is refused like a different one. In the last row the newline after the e-mail is
    // trimmed away, while the "\nx" after four good digits is refused, so the whole PIN must match
    // and not just its first line.
    const Case cases[] = {
        {"", "not-an-email", "short", "12", "A valid account email is required."},
        {"", "a@b.co", "short", "12", "Account password must be at least 8 characters."},
        {"", "a@b.co", "12345678", "12", "Security PIN must contain exactly 4 digits."},
        {"", "a@b.co", "12345678", "1234", "Backup owner identity does not match this account."},
        {"x@b.co", "a@b.co", "12345678", "1234", "Backup owner identity does not match this account."},
        {"a@b.co", "a@b.co\n", "12345678", "1234\nx", "Security PIN must contain exactly 4 digits."},
    };
    for (const Case &c : cases) {
        try {
            state.recoveredIdentitySettings(c.backupEmail, QStringLiteral("Shop"), c.email, QStringLiteral("Owner"),
                                            c.password, c.pin);
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const ArgumentError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(Credentials, CompletingTheSetupWritesTheIdentityAndFreshHashes)
{
    // Left from before the setup: a plain PIN, a counter, and a password lock that would refuse
    // the sign-in at the end of the test if the setup did not clear it.
    save("pin", QStringLiteral("1111"));
    save("pin_failed_attempts", QStringLiteral("3"));
    save("auth_locked_until", QStringLiteral("2030-01-01T00:00:00.000Z"));
    AppState::BusinessRegistration form;
    form.ownerName = QStringLiteral("  Aram Ali ");
    form.email = QStringLiteral(" Aram@Example.COM ");
    form.password = QStringLiteral("pass word ");
    form.pin = QStringLiteral(" 2580 ");
    form.businessName = QStringLiteral(" Nova ");
    form.phone = QStringLiteral(" 0750 ");
    form.address = QStringLiteral(" Erbil ");
    // This logo and the partner logo below are both turned away without failing the setup: the
    // first is stored as an empty value and the list as "[]".
    form.logoData = QStringLiteral("data:image/gif;base64,R0lGODlh");
    form.partnerLogos = {QStringLiteral("not a logo")};
    state.completeBusinessSetup(form);

    EXPECT_EQ(setting("owner_name"), QStringLiteral("Aram Ali"));
    EXPECT_EQ(setting("owner_email"), QStringLiteral("aram@example.com"));
    EXPECT_EQ(setting("shop_name"), QStringLiteral("Nova"));
    EXPECT_EQ(setting("business_logo_data"), QString());
    EXPECT_EQ(setting("business_partner_logos"), QStringLiteral("[]"));
    // The form leaves the industry unset, so this is the value the setup falls back to.
    EXPECT_EQ(setting("industry_profile_code"), QStringLiteral("general_trade"));
    EXPECT_EQ(setting("pin"), QString());
    EXPECT_EQ(setting("manager_finance_pin"), QString());
    EXPECT_EQ(setting("manager_finance_pin_hash"), QString()); // set later, distinct from the main PIN
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("0"));
    EXPECT_EQ(setting("auth_locked_until"), QString());
    EXPECT_EQ(setting("profile_setup_complete"), QStringLiteral("1"));
    // No reload is called: completing the setup must bring the state's own fields up to date as
    // well as the settings.
    EXPECT_TRUE(state.setupComplete);
    EXPECT_EQ(state.shopName, QStringLiteral("Nova"));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("2580")));
    EXPECT_FALSE(state.verifySecurityPin(QStringLiteral("2580"), true));
    // The password keeps its trailing space, unlike the names, the e-mail and the PIN of the same
    // form, so the version without the space is refused on the next line.
    EXPECT_TRUE(state.verifyAccountPassword(QStringLiteral("aram@example.com"), QStringLiteral("pass word ")));
    EXPECT_FALSE(state.verifyAccountPassword(QStringLiteral("aram@example.com"), QStringLiteral("pass word")));
}

TEST_F(Credentials, CompletingTheSetupRefusesBadArgumentsBeforeWriting)
{
    // Each row spoils one field of an otherwise sound form.
    const struct {
        const char *what;
        std::function<void(AppState::BusinessRegistration &)> spoil;
        const char *message;
    } cases[] = {
        {"an e-mail without a domain", [](auto &form) { form.email = QStringLiteral("aram@example"); },
         "A valid account email is required."},
        {"a one-letter owner name", [](auto &form) { form.ownerName = QStringLiteral(" A "); },
         "A valid owner name and password are required."},
        {"a five-digit PIN", [](auto &form) { form.pin = QStringLiteral("12345"); },
         "Security PIN must contain exactly 4 digits."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AppState::BusinessRegistration form;
        form.ownerName = QStringLiteral("Aram");
        form.email = QStringLiteral("aram@example.com");
        form.password = QStringLiteral("12345678");
        form.pin = QStringLiteral("1234");
        // The form is built anew in each round, so one row's damage does not reach the next and
        // the message belongs to the spoiled field alone. " A " is long enough as typed but only
        // one letter once trimmed.
        c.spoil(form);
        try {
            state.completeBusinessSetup(form);
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // A new database already holds "0" here, so the value is compared with that and not with
        // an empty string.
        EXPECT_EQ(setting("profile_setup_complete"), QStringLiteral("0"));
    }
}

namespace {

// A refusal and an answer that never came both leave accepted false, so arrived has to be looked
// at first.
struct Answer
{
    bool arrived = false;
    bool accepted = false;
    bool onWindowThread = false;
    std::exception_ptr error;
};

// The callback holds a reference to the answer, so the answer must live until the check has ended
// or its asker is gone. The thread is compared inside the callback, since that is the only place
// where it can be seen which thread delivered it.
credential_checks::Done answerInto(Answer &answer)
{
    return [&answer](bool accepted, std::exception_ptr error) {
        answer.arrived = true;
        answer.accepted = accepted;
        answer.error = error;
        answer.onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    };
}

// Waits by running the event loop, since a worker's result is delivered through it; a plain sleep
// would hold the answer back. The limit of 30 seconds turns a check that never ends into a
// failure. The tests read their answers right after this returns, so they rely on running() not
// reaching 0 before the answer is delivered.
void waitForChecks()
{
    QElapsedTimer waited;
    waited.start();
    while (credential_checks::running() > 0 && waited.elapsed() < 30000)
        QTest::qWait(5);
    ASSERT_EQ(credential_checks::running(), 0);
}

} // namespace

TEST_F(Credentials, AThreadedCheckAnswersOnTheWindowThreadOnceTheLoopHasTurned)
{
    state.setSecurityPin(QStringLiteral("2580"));
    failPin(2);
    QObject asker;
    Answer answer;
    credential_checks::checkSecurityPin(state, QStringLiteral(" 2580 "), false, &asker, answerInto(answer));
    // The call has returned and the loop has not turned since, so the answer cannot be here yet,
    // however fast the hashing was.
    EXPECT_FALSE(answer.arrived);
    EXPECT_EQ(credential_checks::running(), 1);
    bool turned = false;
    // Fires only if the event loop runs, so it shows that the window went on handling events while
    // the check was under way.
    QTimer::singleShot(0, &asker, [&] { turned = true; });
    waitForChecks();
    ASSERT_TRUE(answer.arrived);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(answer.accepted);
    EXPECT_TRUE(answer.onWindowThread);
    EXPECT_FALSE(answer.error);
    // The two failures made before the check are wiped by its success.
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("0"));
}

TEST_F(Credentials, ThreadedChecksLockLikeThePlainOnes)
{
    state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    QObject asker;
    for (int i = 0; i < 5; ++i) {
        Answer wrong;
        credential_checks::checkSecurityPin(state, QStringLiteral("0000"), true, &asker, answerInto(wrong));
        // Each check is finished before the next begins, so the five failures are counted one
        // after another. The wait also keeps the callback from writing to an answer whose round
        // has ended.
        waitForChecks();
        EXPECT_TRUE(wrong.arrived && !wrong.accepted);
    }
    EXPECT_FALSE(setting("manager_finance_pin_locked_until").isEmpty());
    Answer locked;
    credential_checks::checkSecurityPin(state, QStringLiteral("4321"), true, &asker, answerInto(locked));
    // Read without waiting: the lock is looked at before a worker is started, and the callback
    // runs within the call itself.
    EXPECT_TRUE(locked.arrived) << "a locked check answers at once, without hashing";
    EXPECT_FALSE(locked.accepted);
    clock.advance(300s);
    Answer open;
    credential_checks::checkSecurityPin(state, QStringLiteral("4321"), true, &asker, answerInto(open));
    waitForChecks();
    EXPECT_TRUE(open.accepted);
}

TEST_F(Credentials, ALockSetWhileTheRightPinIsHashingHolds)
{
    state.setSecurityPin(QStringLiteral("2580"));
    QObject asker;
    Answer answer;
    credential_checks::checkSecurityPin(state, QStringLiteral("2580"), false, &asker, answerInto(answer));
    // These five failures lock the PIN while the right one is still being checked. The loop has
    // not turned, so its result is not delivered until afterwards; the lock has to be read again
    // then, or the right PIN would open a locked area.
    failPin(5);
    waitForChecks();
    ASSERT_TRUE(answer.arrived);
    EXPECT_FALSE(answer.accepted);
    EXPECT_FALSE(setting("pin_locked_until").isEmpty());
}

TEST_F(Credentials, AWrongAnswerCountsWhenTheAskerIsGone)
{
    storeAccount(QStringLiteral("aram@example.com"), QStringLiteral("secret-pass"));
    Answer answer;
    {
        // The asker is destroyed at the end of this block, before the loop turns, so the callback
        // must stay silent. The failure is counted all the same, so closing the page is no way to
        // try passwords without being counted.
        QObject asker;
        credential_checks::checkAccountPassword(state, QStringLiteral("aram@example.com"), QStringLiteral("wrong-pass"), &asker,
                                   answerInto(answer));
    }
    waitForChecks();
    EXPECT_FALSE(answer.arrived);
    EXPECT_EQ(setting("auth_failed_attempts"), QStringLiteral("1"));

    QObject asker;
    credential_checks::checkAccountPassword(state, QStringLiteral(" ARAM@example.com "), QStringLiteral("secret-pass"), &asker,
                               answerInto(answer));
    waitForChecks();
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(setting("auth_failed_attempts"), QStringLiteral("0"));
}

TEST_F(Credentials, AThreadedCheckOfAPlainPinOfAWrongFormGivesTheError)
{
    // Thirteen digits, one more than even the older form allows. The typed PIN equals the stored
    // one, but it cannot be turned into a hash, and that refusal is handed to the callback as an
    // exception pointer rather than thrown at the caller.
    save("pin", QStringLiteral("1234567890123"));
    QObject asker;
    Answer answer;
    credential_checks::checkSecurityPin(state, QStringLiteral("1234567890123"), false, &asker, answerInto(answer));
    waitForChecks();
    ASSERT_TRUE(answer.arrived);
    EXPECT_FALSE(answer.accepted);
    EXPECT_TRUE(answer.error);
}

TEST_F(Credentials, AThreadedLockRunsFromTheMomentOfTheCheck)
{
    state.setSecurityPin(QStringLiteral("2580"));
    failPin(4);
    QObject asker;
    Answer answer;
    credential_checks::checkSecurityPin(state, QStringLiteral("0000"), false, &asker, answerInto(answer));
    // The lock below still ends at 09:35:00.125, five minutes after the check began. Counting from
    // the moment the result arrived would give 09:36:00.125.
    clock.advance(60s); // time passes while the PIN is hashed
    waitForChecks();
    ASSERT_TRUE(answer.arrived);
    EXPECT_FALSE(answer.accepted);
    EXPECT_EQ(setting("pin_locked_until"), QStringLiteral("2026-03-01T09:35:00.125Z"));
}

TEST_F(Credentials, AThreadedRegistrationIsStoredOnTheWindowThread)
{
    AppState::BusinessRegistration form;
    form.ownerName = QStringLiteral("Aram");
    // No domain ending, so the registration is refused. The refusal arrives through the callback
    // like a success does and is not thrown by the call.
    form.email = QStringLiteral("aram@example");
    form.password = QStringLiteral("12345678");
    form.pin = QStringLiteral("2580");
    form.businessName = QStringLiteral("Nova");
    // The counterpart of Answer for a registration, which has no yes or no: an empty error pointer
    // means that it was stored.
    struct Finished
    {
        bool arrived = false;
        bool onWindowThread = false;
        std::exception_ptr error;
    };
    const auto into = [](Finished &finished) {
        return [&finished](std::exception_ptr error) {
            finished.arrived = true;
            finished.error = error;
            finished.onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    };
    QObject asker;
    Finished refused;
    credential_checks::completeBusinessSetup(state, form, &asker, into(refused));
    EXPECT_FALSE(refused.arrived);
    waitForChecks();
    ASSERT_TRUE(refused.arrived);
    EXPECT_THROW(std::rethrow_exception(refused.error), ArgumentError);
    EXPECT_EQ(setting("profile_setup_complete"), QStringLiteral("0"));

    form.email = QStringLiteral("aram@example.com");
    Finished stored;
    credential_checks::completeBusinessSetup(state, form, &asker, into(stored));
    EXPECT_EQ(setting("profile_setup_complete"), QStringLiteral("0")) << "nothing is written before the hashes are made";
    waitForChecks();
    ASSERT_TRUE(stored.arrived);
    EXPECT_FALSE(stored.error);
    EXPECT_TRUE(stored.onWindowThread);
    EXPECT_TRUE(state.setupComplete);
    EXPECT_EQ(state.shopName, QStringLiteral("Nova"));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("2580")));

    // A page closed meanwhile hears nothing, and the registration is stored all the same.
    form.businessName = QStringLiteral("Nova Two");
    Finished unheard;
    {
        // Destroyed before the loop turns, as a closed page would be. Only the callback depends on
        // the asker; the storing does not, so the new shop name must still be written.
        QObject gone;
        credential_checks::completeBusinessSetup(state, form, &gone, into(unheard));
    }
    waitForChecks();
    EXPECT_FALSE(unheard.arrived);
    EXPECT_EQ(setting("shop_name"), QStringLiteral("Nova Two"));
}

namespace {

// The approval of a prepared check, once it has arrived.
// The thread that hashed it is noted while the record lives; the note stops with it.
struct Prepared
{
    // Empty until the approval is delivered, which lets a test tell a check still under way from
    // one whose approval would return false.
    std::optional<credential_checks::Approval> approval;
    // Stays null when no hashing took place, which is how a check refused by a lock is recognised.
    Qt::HANDLE hashedOn = nullptr;
    Prepared() = default;
    // The hook set by prepare refers to this very object, and the destructor removes that hook, so
    // a copy going away would end the note of the original.
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;
    // Without this the hook would go on writing into a record that no longer exists when a later
    // check hashes.
    ~Prepared() { credential_checks::setBeforeHashing({}); }
};

// The hook is set before the check starts, so the worker cannot begin hashing unnoticed. Setting
// it replaces the one before, so only the latest record is told about its thread. Both the record
// and the asker must outlive the check, unless the asker goes first and the approval is dropped.
void prepare(AppState &state, QObject &asker, const QString &pin, Prepared &into)
{
    credential_checks::setBeforeHashing([&into] { into.hashedOn = QThread::currentThreadId(); });
    credential_checks::prepareSecurityPin(state, pin, /*manager=*/true, &asker,
                                          [&into](credential_checks::Approval approval) { into.approval = approval; });
}

// The manager PIN's check prepared and its hashing done.
void prepareAndWait(AppState &state, QObject &asker, const QString &pin, Prepared &into)
{
    prepare(state, asker, pin, into);
    waitForChecks();
}

} // namespace

TEST_F(Credentials, APreparedCheckHashesOnAWorkerAndWritesOnlyWhenItsApprovalRuns)
{
    struct Case { QString pin; bool accepted; QString failuresAfter; };
    const QList<Case> cases = {
        {QStringLiteral("0000"), false, QStringLiteral("3")},
        {QStringLiteral(" 4321 "), true, QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        // Setting the PIN again in each round clears the counter, and the two failures after it
        // bring it to exactly 2. From there the wrong PIN's approval gives 3 and the right one's
        // gives 0.
        state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
        failPin(2, /*manager=*/true);
        QObject asker;
        Prepared prepared;
        prepare(state, asker, c.pin, prepared);
        EXPECT_FALSE(prepared.approval) << "the approval waits for the hashing";
        EXPECT_EQ(credential_checks::running(), 1);
        waitForChecks();
        ASSERT_TRUE(prepared.approval) << c.pin.toStdString();
        EXPECT_NE(prepared.hashedOn, nullptr);
        // The test runs on the window's thread, so another id means that the hashing was done
        // elsewhere.
        EXPECT_NE(prepared.hashedOn, QThread::currentThreadId());
        EXPECT_EQ(setting("manager_finance_pin_failed_attempts"), QStringLiteral("2")) << "nothing written before it runs";
        // Calling the approval is what counts the failure or clears the counter; until then the
        // result of the hashing is only held.
        EXPECT_EQ((*prepared.approval)(), c.accepted) << c.pin.toStdString();
        EXPECT_EQ(setting("manager_finance_pin_failed_attempts"), c.failuresAfter) << c.pin.toStdString();
    }
}

TEST_F(Credentials, PreparedChecksLockLikeThePlainOnes)
{
    state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    QObject asker;
    for (int i = 0; i < 5; ++i) {
        Prepared wrong;
        prepareAndWait(state, asker, QStringLiteral("0000"), wrong);
        ASSERT_TRUE(wrong.approval);
        // The call is needed for the lock to come about: five prepared checks whose approvals were
        // never run would count nothing.
        EXPECT_FALSE((*wrong.approval)());
    }
    EXPECT_FALSE(setting("manager_finance_pin_locked_until").isEmpty());

    Prepared locked;
    // Prepared without waiting, since a lock already in force leaves nothing to hash and the
    // approval is handed over within the call.
    prepare(state, asker, QStringLiteral("4321"), locked);
    ASSERT_TRUE(locked.approval) << "a locked check has its approval at once, without hashing";
    EXPECT_EQ(locked.hashedOn, nullptr);
    EXPECT_FALSE((*locked.approval)());

    clock.advance(300s);
    Prepared open;
    prepareAndWait(state, asker, QStringLiteral("4321"), open);
    ASSERT_TRUE(open.approval);
    EXPECT_TRUE((*open.approval)());
}

TEST_F(Credentials, ALockSetBeforeAPreparedApprovalRunsHolds)
{
    state.setSecurityPin(QStringLiteral("2580"), /*manager=*/true);
    QObject asker;
    Prepared prepared;
    prepareAndWait(state, asker, QStringLiteral("2580"), prepared);
    ASSERT_TRUE(prepared.approval);
    // The PIN was right when it was hashed, but the lock is set before the approval runs. The
    // approval reads the lock again and refuses, so one obtained earlier cannot be kept to get
    // past a lock.
    failPin(5, /*manager=*/true);
    EXPECT_FALSE((*prepared.approval)());
    EXPECT_FALSE(setting("manager_finance_pin_locked_until").isEmpty());
}

TEST_F(Credentials, APreparedApprovalRaisesTheErrorOfTheCheck)
{
    save("manager_finance_pin", QStringLiteral("1234567890123"));
    QObject asker;
    Prepared prepared;
    // The wait passes without an exception, because the error is kept inside the approval and
    // raised only when that is called, where the caller can handle it.
    prepareAndWait(state, asker, QStringLiteral("1234567890123"), prepared);
    ASSERT_TRUE(prepared.approval);
    EXPECT_THROW((*prepared.approval)(), ArgumentError);
}

TEST_F(Credentials, APreparedCheckWhoseAskerIsGoneWritesNothing)
{
    state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    Prepared prepared;
    {
        QObject asker;
        prepare(state, asker, QStringLiteral("0000"), prepared);
    }
    waitForChecks();
    EXPECT_FALSE(prepared.approval);
    // Still the "0" written when the PIN was set. This differs from the unprepared check, which
    // counts a wrong answer even when its asker is gone: here the counting belongs to the
    // approval, and that was never delivered.
    EXPECT_EQ(setting("manager_finance_pin_failed_attempts"), QStringLiteral("0"));
}
