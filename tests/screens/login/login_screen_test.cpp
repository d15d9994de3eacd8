/*
 * Drives the sign-in screen as a user would, with real clicks and key presses on widgets found by
 * object name, and then checks what it shows, what it signals and what ends up in the stored
 * settings. The fixture registers an owner and holds a movable clock; its helpers build a screen,
 * type a PIN and wait for the check, which finishes only while the event loop runs. Tests that
 * open a modal sheet queue a handler before the click, because the sheet has come and gone by the
 * time the click returns. After sign-in, lockout and biometrics come the texts, directions and
 * layout per language, theme and width, the module catalogue, the hand-over to the home shell and
 * the build in two steps. Two suites at the end of their themes, for the catalogue entries and for
 * inked labels, need no owner and use plain tests.
 */
#include "app/navigator.h"
#include "core/fonts.h"
#include "core/format/bidi.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/login/login_screen.h"
#include "widgets/message_bar.h"
#include "screens/shell/home_shell.h"
#include "support/screen_checks.h"
#include "support/access_screen_fixture.h"
#include "support/fake_biometric.h"
#include "support/fixed_clock.h"
#include "support/page_words.h"
#include "widgets/capped_label.h"
#include "widgets/theme_apply.h"
#include "widgets/zelto_brand.h"
#include "widgets/safe_data_uri_image.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>
#include <QTimeZone>
#include <QVariantAnimation>

#include "state/credential_checks.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// One refusal text serves a wrong PIN, an empty PIN and a locked one, so a lockout cannot be told
// from a wrong PIN by the message. A test that has to prove a lock must look at the stored
// settings or at the missing signal instead.
const QString kIncorrectEn = QStringLiteral("Incorrect PIN. Please try again.");
const QString kIncorrectKu = QStringLiteral("PIN ـەکە هەڵەیە. تکایە دووبارە هەوڵ بدە.");
// Shown both when the biometric check itself fails and when it succeeds but the stored PIN is then
// refused, whether because the PIN has changed or because it is locked.
const QString kBiometricFailedEn = QStringLiteral("Biometric verification failed; use your PIN.");

// Every test gets a fresh fixture, so settings, the secure store and the clock do not carry over
// from one test to the next. Theme and language are also applied outside the fixture, which is why
// some tests set them back at their end.
class LoginScreenTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // Members are built before the constructor's body runs, so the clock already stands at 08:00
    // UTC on 1 May 2026 when the owner is registered. Lock times are then counted from a known
    // moment and move only through the clock's own calls.
    LoginScreenTest() : clock(QDateTime(QDate(2026, 5, 1), QTime(8, 0), QTimeZone::utc())) { registerOwner(); }

    // Builds a shown and laid-out screen that the caller owns. Both languages are set before the
    // constructor runs, since the first texts are made there, and the events are processed so that
    // sizes and visibility can be read straight away.
    std::unique_ptr<LoginScreen> open(const QString &language = QStringLiteral("ku"), int width = 1000)
    {
        if (language != state.language())
            state.setAppLanguage(language);
        // Set even when the state already holds this language: the branch above is skipped then,
        // and the translator could still be on the language of an earlier test.
        ZeltoI18n::setLanguage(language);
        auto screen = std::make_unique<LoginScreen>(state);
        screen->resize(width, 800);
        screen->show();
        QApplication::processEvents();
        return screen;
    }
    // Replaces what the field holds, then sends one key event per character, so the text passes
    // through the field's own input handling, which setText would partly go round.
    void typePin(LoginScreen &screen, const QString &pin)
    {
        auto *field = screen.findChild<QLineEdit *>(QStringLiteral("pinField"));
        field->clear();
        QTest::keyClicks(field, pin);
    }
    // Returns only when the answer is in, so callers can check messages and counts on the next
    // line. Tests that look at the busy state itself click the button directly instead.
    void clickSignIn(LoginScreen &screen)
    {
        QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("signInButton")), Qt::LeftButton);
        waitForCheck(screen);
    }
    // The PIN is hashed beside the window; the answer lands a few event-loop turns later.
    static void waitForCheck(LoginScreen &screen)
    {
        // The wait has to turn the event loop, since the result is delivered through it; a plain
        // sleep would never see busy() end. It looks again every 5 ms and gives up after 30
        // seconds, and returns at once when no check is running.
        QElapsedTimer waited;
        waited.start();
        while (screen.busy() && waited.elapsed() < 30000)
            QTest::qWait(5);
        // Tells a check that ran out of time from one that finished. The test goes on after this
        // failure, so later ones in the same test may only follow from it.
        EXPECT_FALSE(screen.busy());
    }
    QPushButton *biometricButton(LoginScreen &screen)
    {
        return screen.findChild<QPushButton *>(QStringLiteral("biometricButton"));
    }

    FixedClock clock;
};

} // namespace

TEST_F(LoginScreenTest, RightPinSignsInAndWrongPinKeepsTheFieldWithAMessage)
{
    auto screen = open(QStringLiteral("en"));
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    typePin(*screen, QStringLiteral("1111"));
    clickSignIn(*screen);
    EXPECT_EQ(signedIn.count(), 0);
    EXPECT_EQ(messageOf(screen.get()), kIncorrectEn);
    // The refusal answers the typed PIN in the screen's bold small words.
    MessageBar *bar = MessageBar::current(screen.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->property("strong").toBool());
    EXPECT_TRUE(bar->styleSheet().contains(QStringLiteral("font-size: 9pt")));
    // The refused PIN stays in the field, which is why typePin clears it before the next attempt;
    // otherwise the new digits would be added to the old ones.
    EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("pinField"))->text(), QStringLiteral("1111"));
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("1"));

    // The PIN is typed with a space on each side and still opens, this time through the Return key
    // instead of the button. The count of failures goes from 1 back to 0 with the success.
    typePin(*screen, QStringLiteral(" 2580 "));
    QTest::keyClick(screen->findChild<QLineEdit *>(QStringLiteral("pinField")), Qt::Key_Return);
    waitForCheck(*screen);
    EXPECT_EQ(signedIn.count(), 1);
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("0"));
}

TEST_F(LoginScreenTest, TheCheckRunsBesideTheWindowWithTheButtonBusy)
{
    auto screen = open(QStringLiteral("en"));
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    typePin(*screen, QStringLiteral("2580"));
    auto *button = screen->findChild<QPushButton *>(QStringLiteral("signInButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The click returns before the hashing is done: the window still answers meanwhile.
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("◌ Verifying..."));
    EXPECT_EQ(signedIn.count(), 0);
    // A zero timer fires on the next turn of the event loop. It can only become true if the loop
    // runs while the test waits for the check, which is what shows that the window is not blocked.
    bool turned = false;
    QTimer::singleShot(0, screen.get(), [&] { turned = true; });
    QTest::mouseClick(button, Qt::LeftButton); // a second press while busy starts nothing
    waitForCheck(*screen);
    EXPECT_TRUE(turned);
    // One signal for two clicks: the second one landed on a disabled button and neither queued nor
    // started another check.
    EXPECT_EQ(signedIn.count(), 1);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(LoginScreenTest, AnEmptyPinIsACountedFailure)
{
    auto screen = open(QStringLiteral("ku"));
    clickSignIn(*screen);
    EXPECT_EQ(messageOf(screen.get()), kIncorrectKu);
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("1"));
}

TEST_F(LoginScreenTest, FiveWrongPinsLockAndTheLockShowsTheSameMessage)
{
    // Both languages run on the same stored state. The second round can count to five again only
    // because the first one ends in a successful sign-in, so the last step of the loop is also the
    // set-up for the next.
    for (const QString &language : {QStringLiteral("ku"), QStringLiteral("en")}) {
        auto screen = open(language);
        QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
        for (int i = 0; i < 5; ++i) {
            typePin(*screen, QStringLiteral("0000"));
            clickSignIn(*screen);
        }
        EXPECT_FALSE(setting("pin_locked_until").isEmpty());
        // The right PIN is refused while the lock holds, and with the same words as a wrong one.
        // Without this step the test would only show that a lock time was written, not that it is
        // obeyed.
        typePin(*screen, QStringLiteral("2580"));
        clickSignIn(*screen);
        EXPECT_EQ(signedIn.count(), 0);
        EXPECT_EQ(messageOf(screen.get()), language == QLatin1String("en") ? kIncorrectEn : kIncorrectKu);
        // The right PIN is still in the field after the refusal, so it is sent again without
        // typing. In the first round the clock goes from 08:00 to 08:05 and the lock is over; the
        // second round locks at 08:05 and opens at 08:10.
        clock.advance(300s);
        clickSignIn(*screen);
        EXPECT_EQ(signedIn.count(), 1);
    }
}

TEST_F(LoginScreenTest, RecoveryNeedsTheRegistrationEmailAndPassword)
{
    auto screen = open(QStringLiteral("en"));
    // Fills in the sheet, presses its button and waits for the password check. The sheet is not a
    // LoginScreen and has no busy state to ask, so the wait follows the number of running
    // credential checks instead.
    const auto fill = [](QDialog *sheet, const QString &password, const QString &pin, const QString &confirm) {
        auto *passwordField = sheet->findChild<QLineEdit *>(QStringLiteral("recoveryPassword"));
        passwordField->setText(password);
        sheet->findChild<QLineEdit *>(QStringLiteral("recoveryNewPin"))->setText(pin);
        sheet->findChild<QLineEdit *>(QStringLiteral("recoveryConfirmPin"))->setText(confirm);
        auto *set = sheet->findChild<QPushButton *>(QStringLiteral("setNewPinButton"));
        QTest::mouseClick(set, Qt::LeftButton);
        // The button has no busy state: it stays usable while the password is checked.
        EXPECT_TRUE(set->isEnabled());
        QElapsedTimer waited;
        waited.start();
        while (credential_checks::running() > 0 && waited.elapsed() < 30000)
            QTest::qWait(5);
        // The count of running checks can reach zero before the answer has been handled, so the
        // loop is turned once more. Only then are the sheet's message and visibility up to date.
        QApplication::processEvents();
    };
    QStringList sheetMessages;
    QString prefilledEmail;
    // Three tries on one sheet: a wrong password, the right password with PINs that differ (4444
    // and 4445), and then everything right. The messages are collected here and compared later,
    // when the sheet is gone.
    onNextModal([&](QDialog *sheet) {
        prefilledEmail = sheet->findChild<QLineEdit *>(QStringLiteral("recoveryEmail"))->text();
        fill(sheet, QStringLiteral("wrong-pass"), QStringLiteral("4444"), QStringLiteral("4444"));
        sheetMessages << messageOf(sheet);
        fill(sheet, QStringLiteral("secret-pass"), QStringLiteral("4444"), QStringLiteral("4445"));
        sheetMessages << messageOf(sheet);
        fill(sheet, QStringLiteral("secret-pass"), QStringLiteral("4444"), QStringLiteral("4444"));
        // A successful change closes the sheet by itself. Had the last try been turned down, the
        // sheet would still be open, and rejecting it lets the test go on to report what went
        // wrong.
        if (sheet->isVisible())
            sheet->reject();
    });
    // Something has to be in the field before the recovery, or the check below that it ends up
    // empty would pass without anything having been cleared.
    typePin(*screen, QStringLiteral("99"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("recoveryButton")), Qt::LeftButton);

    EXPECT_EQ(prefilledEmail, QStringLiteral("aram@example.com"));
    EXPECT_EQ(sheetMessages, (QStringList{QStringLiteral("Incorrect email or password."),
                                          QStringLiteral("PIN must be 4 digits and both values must match.")}));
    // One wrong password was given along the way, and the count still stands at 0 once the
    // recovery has gone through.
    EXPECT_EQ(setting("auth_failed_attempts"), QStringLiteral("0"));
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("The new PIN was set successfully."));
    EXPECT_TRUE(screen->findChild<QLineEdit *>(QStringLiteral("pinField"))->text().isEmpty());
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("4444")));
}

TEST_F(LoginScreenTest, WithoutBiometricFacilityTheButtonIsAbsent)
{
    auto screen = open();
    EXPECT_FALSE(screen->biometricAvailable());
    EXPECT_FALSE(biometricButton(*screen)->isVisible());
}

TEST_F(LoginScreenTest, BiometricSignInAfterOnePinSignIn)
{
    // Declared ahead of the screens, so it is in place when each one is built and decides on its
    // button, and it is destroyed only after both are gone.
    FakeBiometric biometric;
    {
        // The first screen lives in its own block and is destroyed before the second opens. That
        // way the enabled button further down comes from the PIN kept in the secure store and not
        // from something the first screen remembered.
        auto screen = open(QStringLiteral("en"));
        EXPECT_TRUE(biometricButton(*screen)->isVisible());
        EXPECT_FALSE(biometricButton(*screen)->isEnabled());
        EXPECT_EQ(biometricButton(*screen)->text(), QStringLiteral("☺ Sign in once with PIN to enable"));
        typePin(*screen, QStringLiteral("2580"));
        clickSignIn(*screen);
        EXPECT_EQ(secureStore.read(LoginScreen::kBiometricPinKey), QStringLiteral("2580"));
    }
    auto screen = open(QStringLiteral("en"));
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    ASSERT_TRUE(biometricButton(*screen)->isEnabled());

    // A refusal is quiet: no message, no signal and no check started. The screen is not busy right
    // after the click, so there is nothing to wait for in this step or in the failing one that
    // follows.
    biometric.answer = FakeBiometric::Answer::Refuse;
    QTest::mouseClick(biometricButton(*screen), Qt::LeftButton);
    EXPECT_EQ(signedIn.count(), 0);
    EXPECT_EQ(messageOf(screen.get()), QString());
    EXPECT_FALSE(screen->busy());

    biometric.answer = FakeBiometric::Answer::Fail;
    QTest::mouseClick(biometricButton(*screen), Qt::LeftButton);
    EXPECT_EQ(signedIn.count(), 0);
    EXPECT_EQ(messageOf(screen.get()), kBiometricFailedEn);

    // A confirmed identity does not open the shell by itself. The stored PIN still goes through
    // the same check as a typed one, so the signal comes only after the wait.
    biometric.answer = FakeBiometric::Answer::Confirm;
    QTest::mouseClick(biometricButton(*screen), Qt::LeftButton);
    // The stored PIN is hashed beside the window, with the buttons busy meanwhile.
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(biometricButton(*screen)->isEnabled());
    EXPECT_EQ(signedIn.count(), 0);
    waitForCheck(*screen);
    EXPECT_EQ(signedIn.count(), 1);
    EXPECT_EQ(biometric.reasons.last(), QStringLiteral("Verify your identity to unlock ZELTO Zuzozuva."));
}

TEST_F(LoginScreenTest, AStoredPinThatNoLongerOpensIsDeletedAndCounted)
{
    FakeBiometric biometric;
    // The store holds 2580 while the PIN becomes 1357, as when it was changed after the last
    // sign-in. Both are done before the screen opens, so it starts with a stored PIN and an
    // enabled button.
    secureStore.write(LoginScreen::kBiometricPinKey, QStringLiteral("2580"));
    state.setSecurityPin(QStringLiteral("1357"));
    auto screen = open(QStringLiteral("en"));
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    QTest::mouseClick(biometricButton(*screen), Qt::LeftButton);
    waitForCheck(*screen);
    EXPECT_EQ(signedIn.count(), 0);
    EXPECT_EQ(messageOf(screen.get()), kBiometricFailedEn);
    // Deleting the entry means the outdated PIN costs one counted failure and not one per press;
    // left in place, repeated presses could run up to a lock. The button is disabled again until a
    // PIN sign-in stores a new one.
    EXPECT_FALSE(secureStore.read(LoginScreen::kBiometricPinKey).has_value());
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("1"));
    EXPECT_FALSE(biometricButton(*screen)->isEnabled());
}

TEST_F(LoginScreenTest, DuringALockoutTheStoredPinIsRefusedAndDeleted)
{
    FakeBiometric biometric;
    // This is the right PIN, so nothing but the lock can be the reason it is refused below.
    secureStore.write(LoginScreen::kBiometricPinKey, QStringLiteral("2580"));
    for (int i = 0; i < 5; ++i)
        state.verifySecurityPin(QStringLiteral("0000"));
    // Kept to compare with the value after the refused check. The assertion stops the test if no
    // lock was set, since two empty texts would be equal and prove nothing.
    const QString lockedUntil = setting("pin_locked_until");
    ASSERT_FALSE(lockedUntil.isEmpty());
    auto screen = open(QStringLiteral("en"));
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    QTest::mouseClick(biometricButton(*screen), Qt::LeftButton);
    waitForCheck(*screen);
    EXPECT_EQ(signedIn.count(), 0);
    EXPECT_EQ(messageOf(screen.get()), kBiometricFailedEn);
    EXPECT_FALSE(secureStore.read(LoginScreen::kBiometricPinKey).has_value());
    // A locked check counts nothing and leaves the lock as it was.
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("0"));
    EXPECT_EQ(setting("pin_locked_until"), lockedUntil);
}

TEST_F(LoginScreenTest, ASecureStoreFailureAfterTheRightPinStillOpensTheShell)
{
    FakeBiometric biometric;
    auto screen = open();
    QSignalSpy signedIn(screen.get(), &LoginScreen::signedIn);
    typePin(*screen, QStringLiteral("2580"));
    // Set after the screen is open and the PIN typed, so that nothing done earlier can use up the
    // one failure. It then falls on the secure store during the sign-in itself.
    secureStore.failNext = true;
    clickSignIn(*screen);
    EXPECT_EQ(signedIn.count(), 1);
    // The sign-in goes through but the PIN was not kept, and the screen says so; it must not offer
    // a biometric sign-in that has nothing stored behind it.
    EXPECT_FALSE(screen->biometricPinStored());
}

// A shop name in another script keeps its place in the sentence around it: "X nedir?" on a
// Turkish page reads left to right with the question mark after the word.
// The hero's brand mark is the shop's stored logo, or the program's mark while none is stored;
// a logo stored from the settings shows on the sign-in page without restarting.
TEST_F(LoginScreenTest, TheHeroShowsTheShopsLogoOrTheProgramsMark)
{
    // Makes a small but real PNG in memory, because the test ends by asking whether the picture
    // was decoded. The format is named in save(), as a buffer has no file ending to take it from.
    const auto logoUri = [] {
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(QColor(0x2A, 0x7F, 0xD4));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    };
    auto screen = open(QStringLiteral("ar"));
    // Looks the mark up on each call and keeps no pointer, so the checks after the profile update
    // hold even if the page has replaced the widget by then.
    const auto mark = [&screen] { return screen->findChild<ZeltoBrandLogo *>(QStringLiteral("heroBrandMark")); };
    ASSERT_TRUE(mark());
    EXPECT_FALSE(mark()->usesDataUri()) << "no logo is stored: the program's mark";
    EXPECT_EQ(mark()->name(), state.shopName);

    // The names, phone and address are handed back as they stand, so of these and the logo only
    // the logo changes.
    state.updateBusinessProfile(state.ownerName, state.ownerEmail, state.shopName, state.businessPhone,
                                state.businessAddress, logoUri(), {}, {}, {}, {}, {}, {});
    QApplication::processEvents();
    ASSERT_TRUE(mark());
    ASSERT_TRUE(mark()->usesDataUri());
    EXPECT_TRUE(mark()->image()->hasImage());
}

TEST_F(LoginScreenTest, TheIntroTitleKeepsTheSentencesDirectionAroundTheShopsName)
{
    // The name is in Arabic script, so it runs against the sentence in Turkish and English and
    // along with it in Kurdish and Arabic. The first two pages are the ones where a name without
    // isolates could turn the whole title round.
    state.shopName = QStringLiteral("\u0623\u0633\u0648\u0627\u0642 \u0627\u0644\u0646\u0648\u0631");
    for (const char *language : {"tr", "en", "ku", "ar"}) {
        SCOPED_TRACE(language);
        auto screen = open(QString::fromLatin1(language));
        const QString title = screen->findChild<QLabel *>(QStringLiteral("introTitle"))->text();
        // The isolates are removed to look for the name but kept when the direction is read. In a
        // title that starts with the name, they are what stops its letters from deciding the
        // direction of the sentence.
        EXPECT_TRUE(format::withoutIsolates(title).contains(state.shopName));
        EXPECT_EQ(title.isRightToLeft(), screen->layoutDirection() == Qt::RightToLeft) << title.toStdString();
    }
}

// A name in another script stands where the page starts, as the caption above it does.
TEST_F(LoginScreenTest, TheOwnerAndShopStandOnThePagesReadingSideWhateverTheirScript)
{
    // Each row puts names of one script on a page of the other direction, so an alignment taken
    // from the text itself would come out on the wrong side in both.
    const struct {
        const char *language;
        QString owner;
        QString shop;
        Qt::Alignment side;
    } cases[] = {
        {"en", QStringLiteral("\u0623\u062d\u0645\u062f"), QStringLiteral("\u0623\u0633\u0648\u0627\u0642 \u0627\u0644\u0646\u0648\u0631"), Qt::AlignLeft},
        {"ar", QStringLiteral("Ahmed"), QStringLiteral("Noor Market"), Qt::AlignRight},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.language);
        state.ownerName = row.owner;
        state.shopName = row.shop;
        auto screen = open(QString::fromLatin1(row.language));
        for (const char *name : {"deckIdentity", "deckWorkspace"}) {
            auto *value = screen->findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_NE(value, nullptr) << name;
            // A label's alignment also carries its vertical flags; they are masked out so that
            // only left or right is compared.
            EXPECT_EQ(value->alignment() & (Qt::AlignLeft | Qt::AlignRight), row.side) << name;
        }
    }
}

// A Kurdish text that starts with a Latin word still reads from the right.
TEST_F(LoginScreenTest, AKurdishLineThatStartsWithALatinWordReadsFromTheRight)
{
    auto screen = open(QStringLiteral("ku"));
    // Counts the labels that were really checked. The loop passes over those without the phrase,
    // and if its wording changed it would pass over all of them and the test would prove nothing.
    int seen = 0;
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        if (!label->text().contains(QStringLiteral("Offline-first \u0648")))
            continue;
        ++seen;
        EXPECT_TRUE(label->text().isRightToLeft()) << label->text().toStdString();
    }
    EXPECT_GT(seen, 0);
}

TEST_F(LoginScreenTest, LanguageButtonsAndThemeToggle)
{
    auto screen = open(QStringLiteral("ku"));
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    screenshot(screen.get(), QStringLiteral("login_ku"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("languageButton_ku")), Qt::LeftButton);
    EXPECT_EQ(setting("app_language"), QStringLiteral("ku"));
    // The language changes in place on the same screen object. The labels below are looked up
    // after the click, so they are the ones that belong to the new language.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("languageButton_en")), Qt::LeftButton);
    EXPECT_EQ(screen->displayLanguage(), QStringLiteral("en"));
    EXPECT_EQ(screen->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(setting("app_language"), QStringLiteral("en"));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("loginTitle"))->text(), QStringLiteral("Secure access"));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("privateAccessLine"))->text(), QStringLiteral("ZELTO PRIVATE ACCESS"));
    EXPECT_EQ(format::withoutIsolates(screen->findChild<QLabel *>(QStringLiteral("introTitle"))->text()),
              QStringLiteral("What is Nova?"));

    // The theme is changed through the state and not through the button, so the screen has to
    // follow a change made elsewhere. The button is looked up only after that; in dark mode it
    // shows the sun, and a click stores the light mode.
    state.setAppThemeMode(QStringLiteral("dark"));
    QApplication::processEvents();
    auto *toggle = screen->findChild<QPushButton *>(QStringLiteral("themeToggle"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Davazerovovu Dark"));
    EXPECT_EQ(toggle->text(), QStringLiteral("☀"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(setting("app_theme_mode"), QStringLiteral("light"));
    screenshot(screen.get(), QStringLiteral("login_en"));
}

// Each language button names its language as the page's language says it, in that language's own
// face and direction; a switch passes the highlight from one button to the other over 180 ms.
TEST_F(LoginScreenTest, LanguageButtonsNameTheirLanguageInThePagesLanguage)
{
    // A null name means there is no fixed wording to compare. On the Kurdish page the Turkish
    // button, the fifth, is therefore held only against ZeltoI18n::languageName, while the other
    // nine cases are checked against a literal as well.
    const struct
    {
        const char *page;
        const char *names[5];
    } cases[] = {
        {"en", {"Kurdish", "Arabic", "Persian", "English", "Turkish"}},
        {"ku", {"کوردی", "عەرەبی", "فارسی", "ئینگلیزی", nullptr}},
    };
    const char *codes[] = {"ku", "ar", "fa", "en", "tr"};
    for (const auto &c : cases) {
        auto screen = open(QLatin1String(c.page));
        for (int i = 0; i < 5; ++i) {
            const QString code = QLatin1String(codes[i]);
            auto *button = screen->findChild<QPushButton *>(QStringLiteral("languageButton_") + code);
            ASSERT_NE(button, nullptr) << codes[i];
            EXPECT_EQ(button->text(), ZeltoI18n::languageName(code, QLatin1String(c.page))) << c.page << " " << codes[i];
            if (c.names[i])
                EXPECT_EQ(button->text(), QString::fromUtf8(c.names[i])) << c.page << " " << codes[i];
            // Only the first family is compared, the one the button asks for before the fallbacks.
            // It depends on the language the button names and not on the page, so the Arabic
            // button has the same face on both pages.
            EXPECT_EQ(button->font().families().value(0), fonts::resolvedFamilies(access_kit::fontFamilyFor(code)).value(0))
                << c.page << " " << codes[i];
            EXPECT_EQ(button->layoutDirection(), ZeltoI18n::isRtl(code) ? Qt::RightToLeft : Qt::LeftToRight) << codes[i];
        }
    }

    // On a Kurdish page the Latin badge words are drawn in the Latin display face.
    {
        auto kurdish = open(QStringLiteral("ku"));
        int badges = 0;
        for (QLabel *label : kurdish->findChildren<QLabel *>()) {
            if (!label->text().endsWith(QStringLiteral("SECURE")))
                continue;
            ++badges;
            EXPECT_EQ(label->font().families().value(0), fonts::resolvedFamilies(QStringLiteral("CabinetGrotesk")).value(0));
        }
        EXPECT_GT(badges, 0);
    }

    auto screen = open(QStringLiteral("en"));
    // The changes the new buttons are given, as each is handed to its button (a loaded machine may
    // run one to its end before it is looked at).
    struct Watch : QObject
    {
        QStringList seen;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // ChildAdded is sent when an object is given its parent. A child that takes its parent
            // in its own constructor is still a plain QObject then and the cast fails, so an
            // animation shows up here only if it is parented once built, and its duration must be
            // set by that time too.
            if (event->type() == QEvent::ChildAdded && watched->objectName().startsWith(QStringLiteral("languageButton_")))
                if (auto *change = qobject_cast<QVariantAnimation *>(static_cast<QChildEvent *>(event)->child()))
                    seen << watched->objectName() + QLatin1Char(' ') + QString::number(change->duration());
            // Returning false lets the event go on to its receiver; the filter sits on the whole
            // application and must only look on.
            return false;
        }
    } watch;
    // On the application the filter sees events of buttons that do not exist yet, which a filter
    // on the present buttons would miss. It is taken off right after the click, so only changes
    // started by the click are collected.
    qApp->installEventFilter(&watch);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("languageButton_ar")), Qt::LeftButton);
    qApp->removeEventFilter(&watch);
    auto *arabic = screen->findChild<QPushButton *>(QStringLiteral("languageButton_ar"));
    // The order in which the two buttons get their animations is no part of the rule, so the list
    // is sorted before comparing. Arabic gains the highlight and English loses it, and the other
    // three buttons must not appear.
    watch.seen.sort();
    EXPECT_EQ(watch.seen, (QStringList{QStringLiteral("languageButton_ar 180"), QStringLiteral("languageButton_en 180")}));
    // An animation of 180 ms needs about nine steps of 20 ms; the limit of 3000 ms allows 150 for
    // a slow machine. The loop ends when the button has no animation left as a child, so one that
    // stayed behind after its end would fail the next check.
    for (int waited = 0; waited < 3000 && !arabic->findChildren<QVariantAnimation *>().isEmpty(); waited += 20)
        QTest::qWait(20);
    EXPECT_TRUE(arabic->findChildren<QVariantAnimation *>().isEmpty());
    EXPECT_TRUE(arabic->isChecked());
}

// Texts the screen gives no Turkish literal for read as their Kurdish literal translated for
// Turkish.
TEST_F(LoginScreenTest, TurkishTextsWithoutALiteralComeFromTheTranslation)
{
    auto screen = open(QStringLiteral("tr"));
    auto *eye = screen->findChild<QPushButton *>(QStringLiteral("pinEyeButton"));
    // Checked twice on purpose: against the translation, to show where the text comes from, and
    // against the fixed word below, to show that the translation is there and did not fall back to
    // another text.
    EXPECT_EQ(eye->toolTip(), ZeltoI18n::translateTo(QStringLiteral("پیشاندان"), QStringLiteral("tr")));
    EXPECT_EQ(eye->toolTip(), QStringLiteral("Göster"));
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(eye->toolTip(), QStringLiteral("Gizle"));
    QStringList shown;
    // Only copies of the texts leave the handler, since the sheet and its labels cannot be relied
    // on once it is rejected.
    onNextModal([&](QDialog *sheet) {
        for (QLabel *label : sheet->findChildren<QLabel *>())
            shown << label->text();
        shown << sheet->findChild<QPushButton *>(QStringLiteral("setNewPinButton"))->text();
        sheet->reject();
    });
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("recoveryButton")), Qt::LeftButton);
    // Each Kurdish text is translated here and must be the whole text of some label, because a
    // list's contains() compares entire entries. The two checks after the loop join the list
    // first, so there a part of a label is enough.
    for (const char *kurdish : {"ئیمەیڵ و پاسۆردی یەکەم تۆمارکردن بەکاربهێنە.", "پاسۆرد", "PIN ـی نوێ (4 ژمارە)", "دووبارە PIN"}) {
        const QString turkish = ZeltoI18n::translateTo(QString::fromUtf8(kurdish), QStringLiteral("tr"));
        EXPECT_FALSE(ZeltoI18n::containsArabicScript(turkish)) << kurdish;
        EXPECT_TRUE(shown.contains(turkish)) << turkish.toStdString();
    }
    EXPECT_TRUE(shown.join(QLatin1Char('|')).contains(QStringLiteral("PIN kurtarma")));
    EXPECT_TRUE(shown.join(QLatin1Char('|')).contains(QStringLiteral("Yeni PIN belirle")));
}

// A long owner name stays on one line, cut with an ellipsis, and leaves room for "Recovery".
TEST_F(LoginScreenTest, TheOwnersNameIsCutOnOneLine)
{
    // A name far wider than a window of 600 can hold next to the recovery button, so the row has
    // to choose what gives way.
    state.updateBusinessProfile(QStringLiteral("Aram Ali Mohammed Karim Abdullah Hassan Ahmad Rashid Omar Jalal Sardar Hawre Dilshad "
                                               "Bakhtiyar Shwan Rebwar Karwan Hemin Zana Soran Dana Aso"),
                                state.ownerEmail,
                                state.shopName, {}, {}, {}, {}, {}, {}, {}, {}, {});
    auto screen = open(QStringLiteral("en"), 600);
    auto *owner = screen->findChild<QLabel *>(QStringLiteral("accountOwner"));
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(owner->wordWrap());
    // One line of the font plus 4 pixels; a second line would go well past that. The next check
    // shows that the text held is wider than the label, so the cut is made when it is drawn and
    // the whole name stays in text().
    EXPECT_LE(owner->height(), owner->fontMetrics().height() + 4);
    EXPECT_LT(owner->width(), owner->fontMetrics().horizontalAdvance(owner->text()));
    auto *recovery = screen->findChild<QPushButton *>(QStringLiteral("recoveryButton"));
    // The name must be what shrinks: a button narrower than its size hint would have its own text
    // cut.
    EXPECT_GE(recovery->width(), recovery->sizeHint().width());
}

TEST_F(LoginScreenTest, TheThemeToggleStandsAsHighAsTheLanguageButtons)
{
    for (const char *language : {"ku", "en"}) {
        // A wide and a narrow window, as the row may be laid out differently in each. The toggle's
        // height is the measure for all five buttons, and the size hint makes sure that they are
        // not equal merely by being squeezed alike.
        for (int width : {1366, 600}) {
            auto screen = open(QLatin1String(language), width);
            const int height = screen->findChild<QPushButton *>(QStringLiteral("themeToggle"))->height();
            for (const char *code : {"ku", "ar", "fa", "en", "tr"}) {
                auto *button = screen->findChild<QPushButton *>(QStringLiteral("languageButton_") + QLatin1String(code));
                EXPECT_EQ(button->height(), height) << language << " " << width << " " << code;
                EXPECT_GE(button->height(), button->sizeHint().height()) << language << " " << width << " " << code;
            }
        }
    }
}

TEST_F(LoginScreenTest, TheChosenLanguageStandsApartInBothThemes)
{
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        screenChecks::useLanguageAndTheme(state, QStringLiteral("ar"), theme);
        auto screen = open(QStringLiteral("ar"), 1366);
        // Takes the ground of a button from what is really painted: the pixel in the middle
        // column, four rows from the top, to stay clear of the outer edge and of the text in the
        // middle.
        const auto fill = [&](const char *code) {
            auto *button = screen->findChild<QPushButton *>(QStringLiteral("languageButton_") + QLatin1String(code));
            const QImage picture = button->grab().toImage();
            return QColor(picture.pixel(picture.width() / 2, 4));
        };
        for (const char *code : {"ku", "ar", "fa", "en", "tr"}) {
            auto *button = screen->findChild<QPushButton *>(QStringLiteral("languageButton_") + QLatin1String(code));
            EXPECT_EQ(button->isChecked(), QLatin1String(code) == QLatin1String("ar")) << code;
            EXPECT_TRUE(screenChecks::legibilityFaults(button).isEmpty())
                << theme.toStdString() << ": " << screenChecks::legibilityFaults(button).join('\n').toStdString();
            // The chosen button is left out because it would be compared with itself, and two
            // equal colours can never reach the ratio asked for.
            if (QLatin1String(code) != QLatin1String("ar")) {
                EXPECT_GE(screenChecks::contrastRatio(fill("ar"), fill(code)), 1.8) << theme.toStdString() << " " << code;
            }
        }
        // Clicking the chosen language again keeps it chosen.
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("languageButton_ar")), Qt::LeftButton);
        EXPECT_TRUE(screen->findChild<QPushButton *>(QStringLiteral("languageButton_ar"))->isChecked());
    }
    // Language and theme reach beyond this fixture, so they are put back for the tests that run
    // after it.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

TEST_F(LoginScreenTest, ReadableInEveryLanguageAndTheme)
{
    screenChecks::Options seeded;
    // The language buttons show each language's own name in its own script.
    seeded.skippedObjectNames = {QStringLiteral("languageButton_ku"), QStringLiteral("languageButton_ar"),
                                 QStringLiteral("languageButton_fa"), QStringLiteral("languageButton_en"),
                                 QStringLiteral("languageButton_tr")};
    // Words that come from the registered data and not from the screen's texts: the owner, the
    // shop and the pieces of the e-mail address. They stay in Latin letters in every language and
    // are no sign of a missing translation.
    seeded.allowedWords = {QStringLiteral("Aram"), QStringLiteral("Ali"), QStringLiteral("Nova"), QStringLiteral("aram"),
                           QStringLiteral("example"), QStringLiteral("com")};
    seeded.allowedWords << pageWords::login();
    seeded.size = QSize(1366, 900);
    // A function and not a finished screen is handed over, so each one is built from scratch under
    // the language and theme in force at that moment.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("login"), [&] { return std::make_unique<LoginScreen>(state); },
                                           seeded);
}

TEST_F(LoginScreenTest, CatalogueColumnsFollowTheWidth)
{
    auto screen = open(QStringLiteral("en"), 1300);
    // Sets the window's width, lets the layout run and reads what the grid settled on. Without the
    // processed events the properties could still be those of the width before.
    const auto columns = [&](int width) {
        screen->resize(width, 800);
        QApplication::processEvents();
        auto *grid = screen->findChild<QWidget *>(QStringLiteral("catalogGrid"));
        return std::pair{grid->property("columns").toInt(), grid->property("tileHeight").toInt()};
    };
    // The columns depend on the content's width, which is smaller than the window's by the scroll
    // bar. Adding the difference makes the numbers below content widths: a window of 559 plus the
    // bar leaves 559 for the content and gives one column, and one pixel more gives two.
    const int scrollBar = screen->width() - screen->findChild<QWidget *>(QStringLiteral("loginContent"))->width();
    EXPECT_EQ(columns(559 + scrollBar), std::pair(1, 118));
    EXPECT_EQ(columns(560 + scrollBar), std::pair(2, 126));
    EXPECT_EQ(columns(860 + scrollBar), std::pair(3, 126));
    EXPECT_EQ(columns(1180 + scrollBar), std::pair(4, 126));
    // The last width set was the widest; the number of cards belongs to the catalogue and does not
    // depend on the columns.
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("moduleCard")).size(), 16);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("catalogCount"))->text(), QStringLiteral("16"));
}

TEST_F(LoginScreenTest, AModuleCardOpensItsDetailsAndLeavesThePinAlone)
{
    auto screen = open(QStringLiteral("en"));
    // Two digits of an unfinished PIN, which must still be there afterwards. Opening a card may
    // neither clear the field nor send it as an attempt, which the count of failures confirms.
    typePin(*screen, QStringLiteral("12"));
    QString caption;
    QString body;
    onNextModal([&](QDialog *sheet) {
        caption = sheet->findChild<QLabel *>(QStringLiteral("moduleDetailsCaption"))->text();
        body = sheet->findChild<QLabel *>(QStringLiteral("moduleDetailsBody"))->text();
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("moduleDetailsClose")), Qt::LeftButton);
    });
    QWidget *fifth = nullptr;
    // Picked by the number a card carries and not by its place among the children, since the order
    // of the widgets is not what the test is about.
    for (QWidget *card : screen->findChildren<QWidget *>(QStringLiteral("moduleCard")))
        if (card->property("number").toInt() == 5)
            fifth = card;
    ASSERT_NE(fifth, nullptr);
    QTest::mouseClick(fifth, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(caption, QStringLiteral("MODULE 05  •  NOVA"));
    EXPECT_EQ(body, QStringLiteral("Customer identity, phone, address, opening balance, invoices and receivable relationships."));
    EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("pinField"))->text(), QStringLiteral("12"));
    EXPECT_EQ(setting("pin_failed_attempts"), QStringLiteral("0"));
}

// A card keeps its title to one line and its body to three, each cut with an ellipsis where the
// text goes on; the sheet shows the body whole, scrolls when it is taller than the window and
// cuts a badge's text that does not fit.
TEST_F(LoginScreenTest, CardsCutLongTextsAndTheSheetShowsThemWhole)
{
    // Counts the texts that were really cut. Every check on the ellipsis sits behind a condition,
    // so if all the bodies fitted, the rule would never have been tried.
    int cutTitles = 0, cutBodies = 0;
    for (const char *language : {"ar", "ku", "en"}) {
        SCOPED_TRACE(language);
        auto screen = open(QString::fromLatin1(language), 880);
        const QList<QWidget *> cards = screen->findChildren<QWidget *>(QStringLiteral("moduleCard"));
        ASSERT_EQ(cards.size(), 16);
        for (QWidget *card : cards) {
            SCOPED_TRACE(card->property("number").toInt());
            for (const auto &[name, lines] : {std::pair{"moduleTitle", 1}, std::pair{"moduleBody", 3}}) {
                auto *label = card->findChild<CappedLabel *>(QString::fromLatin1(name));
                ASSERT_NE(label, nullptr) << name;
                const QString shown = label->text();
                const QFontMetrics metrics(label->font());
                const int width = label->contentsRect().width();
                // A title is measured as one line of its font. A body is wrapped to the label's
                // own width in a box 10000 high, which stands for no limit, so the result is the
                // height the shown text needs and not the height the label happens to have.
                const int height = lines == 1 ? metrics.height()
                                              : metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, shown).height();
                // Only a single line has to fit by its width; a wrapped body is judged by its
                // height. With a line spacing of 16, for example, three lines make 48 and the
                // limit is anything under 64, so taller faces pass and a fourth line does not.
                if (lines == 1)
                    EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
                // Never a line more (the Arabic faces' lines stand a little taller than the label's font).
                EXPECT_LT(height, metrics.lineSpacing() * (lines + 1)) << shown.toStdString();
                // What shows stands inside the card, and a text cut short says so.
                EXPECT_GE(label->height() + 1, height) << name;
                // The label keeps the whole text beside the one it shows; where the two differ
                // something was cut, and the reader must be able to see that.
                if (shown != label->fullText()) {
                    // The font's own ellipsis, or three points where it has none.
                    const QString bare = format::withoutIsolates(shown);
                    EXPECT_TRUE(bare.endsWith(QChar(0x2026)) || bare.endsWith(QStringLiteral("..."))) << shown.toStdString();
                    (lines == 1 ? cutTitles : cutBodies)++;
                }
            }
        }
    }
    EXPECT_GT(cutBodies, 0);

    auto screen = open(QStringLiteral("en"), 600);
    // The cards are taken while the window is still 800 high. It is then made 200 high, so that
    // the sheet opened later cannot show its whole body without scrolling.
    const QList<QWidget *> cards = screen->findChildren<QWidget *>(QStringLiteral("moduleCard"));
    screen->resize(600, 200);
    QApplication::processEvents();
    // Changed on the state after the page was built, so it is the sheet, made at the click, that
    // picks up the long name. Its badge writes the name in capitals, which is why the search below
    // uses them.
    state.shopName = QStringLiteral("Nova Trading House of Erbil and Sulaymaniyah Wholesale");
    bool scrolls = false, fits = false, cutBadge = false;
    QString body;
    onNextModal([&](QDialog *sheet) {
        // The sheet has to be laid out before it is measured; until then its height and the range
        // of its scroll bar mean nothing.
        QApplication::processEvents();
        body = sheet->findChild<QLabel *>(QStringLiteral("moduleDetailsBody"))->text();
        // The sheet must leave 28 pixels of the window free: with a window 200 high it may take
        // 172 at most. A scroll bar whose maximum is above 0 is Qt's sign that the content is
        // taller than the space it is shown in.
        fits = sheet->height() <= screen->height() - 28;
        scrolls = sheet->findChild<QScrollArea *>(QStringLiteral("moduleDetailsScroll"))->verticalScrollBar()->maximum() > 0;
        // Stays false when no badge carries the shop's name, so a badge that is missing fails the
        // test just as one that is not cut.
        for (auto *badge : sheet->findChildren<CappedLabel *>())
            if (badge->fullText().contains(QStringLiteral("NOVA TRADING")))
                cutBadge = badge->text() != badge->fullText()
                    && (badge->text().endsWith(QChar(0x2026)) || badge->text().endsWith(QStringLiteral("...")));
        sheet->reject();
    });
    QTest::mouseClick(cards.last(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(body, LoginScreen::_modules().last().enBody);
    EXPECT_TRUE(fits);
    EXPECT_TRUE(scrolls);
    EXPECT_TRUE(cutBadge);
}

// The badges follow the three-text rule: Persian and Turkish read the Kurdish words translated.
TEST_F(LoginScreenTest, TheSheetsBadgesReadInEachLanguage)
{
    const struct {
        const char *language;
        QString active, linked;
    } cases[] = {
        {"ku", QStringLiteral("بەشی چالاک"), QStringLiteral("بەستراو بە سیستەم")},
        {"ar", QStringLiteral("قسم فعّال"), QStringLiteral("مرتبط بالنظام")},
        {"fa", QStringLiteral("ماژول فعال"), QStringLiteral("متصل به سیستم")},
        {"en", QStringLiteral("ACTIVE MODULE"), QStringLiteral("SYSTEM LINKED")},
        {"tr", QStringLiteral("ETKİN MODÜL"), QStringLiteral("SİSTEM BAĞLI")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        auto screen = open(QString::fromLatin1(c.language));
        QStringList badges;
        onNextModal([&](QDialog *sheet) {
            // The full text is read because a cut one would have lost its end, and the isolates
            // are removed because a closing one at the end would defeat the comparison by ending.
            for (auto *badge : sheet->findChildren<CappedLabel *>())
                badges << format::withoutIsolates(badge->fullText());
            sheet->reject();
        });
        QTest::mouseClick(screen->findChildren<QWidget *>(QStringLiteral("moduleCard")).first(), Qt::LeftButton, {}, QPoint(20, 20));
        // Compares only the end of a badge, so a mark or other text in front of the words does not
        // matter.
        const auto has = [&](const QString &word) {
            return std::any_of(badges.cbegin(), badges.cend(), [&](const QString &badge) { return badge.endsWith(word); });
        };
        EXPECT_TRUE(has(c.active)) << badges.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(has(c.linked)) << badges.join(QStringLiteral(" | ")).toStdString();
    }
}

// The catalogue's sixteen entries take every form from the catalogues: Arabic and English of their
// own, Persian and Turkish the Kurdish text translated, never a Kurdish or English stand-in.
TEST(LoginCatalogue, EveryEntryReadsInEachLanguage)
{
    // Needs no screen and no state: the entries are read straight from the class, and each one
    // works out its text for the language code it is given.
    const QList<_CatalogModule> modules = LoginScreen::_modules();
    ASSERT_EQ(modules.size(), 16);
    EXPECT_EQ(modules.at(0).title(QStringLiteral("en")), QStringLiteral("Dashboard & business overview"));
    EXPECT_EQ(modules.at(2).title(QStringLiteral("ku")), QStringLiteral("کڕین و وەرگرتنی کاڵا"));
    EXPECT_EQ(modules.at(2).title(QStringLiteral("ar")), QStringLiteral("المشتريات واستلام البضاعة"));
    // The code is given in capitals here and must find the same entry as in small letters.
    EXPECT_EQ(modules.at(2).title(QStringLiteral("EN")), QStringLiteral("Purchases & receiving"));
    EXPECT_EQ(modules.at(15).body(QStringLiteral("en")),
              QStringLiteral("Supplier profile, purchase totals, outstanding debt, payment history and wallet-based settlement; unpaid purchases become debt."));
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const _CatalogModule &entry = modules.at(i);
        SCOPED_TRACE(entry.enTitle.toStdString());
        for (const QString &text : {entry.kuTitle, entry.kuBody}) {
            EXPECT_FALSE(text.contains(QLatin1Char('[')));
            EXPECT_TRUE(ZeltoI18n::containsArabicScript(text));
        }
        EXPECT_NE(entry.arTitle, entry.kuTitle);
        EXPECT_NE(entry.arBody, entry.kuBody);
        EXPECT_FALSE(ZeltoI18n::containsArabicScript(entry.enTitle));
        EXPECT_FALSE(ZeltoI18n::containsArabicScript(entry.enBody));
        EXPECT_NE(entry.title(QStringLiteral("fa")), entry.kuTitle);
        EXPECT_NE(entry.body(QStringLiteral("fa")), entry.kuBody);
        for (const QString &text : {entry.title(QStringLiteral("tr")), entry.body(QStringLiteral("tr"))}) {
            EXPECT_FALSE(text.trimmed().isEmpty());
            EXPECT_FALSE(ZeltoI18n::containsArabicScript(text)) << text.toStdString();
        }
        EXPECT_NE(entry.body(QStringLiteral("tr")), entry.enBody);
        // An installed pack reads the Kurdish text.
        EXPECT_EQ(entry.title(QStringLiteral("de")), entry.kuTitle);
    }
}

TEST_F(LoginScreenTest, DeckShowsZeltoUserForABlankOwner)
{
    // Written straight to the database, past the state, which learns of it only through the
    // reload. The name is three spaces and not empty, so a plain test for an empty text would miss
    // it.
    folder.database().saveSetting(QStringLiteral("owner_name"), QStringLiteral("   "));
    state.reload();
    auto screen = open(QStringLiteral("en"));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("deckIdentity"))->text(), QStringLiteral("ZELTO USER"));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("deckAccessMode"))->text(), QStringLiteral("PIN"));
    // Only the deck puts a substitute in place of a blank name; the footer shows the stored text
    // as it is, spaces included.
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("footerOwner"))->text(), QStringLiteral("   "));
}

TEST_F(LoginScreenTest, SignInReplacesTheLoginPageWithTheHomeShell)
{
    // This test does not go through open(), so it has to set the language itself before the screen
    // is built.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    Navigator navigator;
    // The navigator takes the page over and drops it after the sign-in. The guarded pointer turns
    // null if the page is deleted, where a plain one would dangle.
    QPointer<LoginScreen> login = new LoginScreen(state);
    navigator.push(login);
    navigator.resize(1200, 800);
    navigator.show();
    QApplication::processEvents();

    // A plain pointer into the login page, good only until the sign-in succeeds; nothing below the
    // Return key uses it.
    auto *field = login->findChild<QLineEdit *>(QStringLiteral("pinField"));
    QTest::keyClicks(field, QStringLiteral("2580"));
    QTest::keyClick(field, Qt::Key_Return);
    // The login page is replaced once the PIN hashed beside the window is accepted.
    QElapsedTimer waited;
    waited.start();
    // Waits for the new page on top and not for busy() to end, since the screen that would be
    // asked may already be gone.
    while (!qobject_cast<HomeShell *>(navigator.top()) && waited.elapsed() < 30000)
        QTest::qWait(5);
    QApplication::processEvents();

    // A count of 1 shows that the shell took the place of the login page; pushed on top of it, the
    // count would be 2 and there would be a way back to the sign-in.
    EXPECT_EQ(navigator.count(), 1);
    EXPECT_TRUE(qobject_cast<HomeShell *>(navigator.top()));
}

// As the program's first window the screen makes its first screen, down to the sign-in row, at
// once and the sections below it on the next turns; once whole it is the screen made at once.
TEST_F(LoginScreenTest, AsTheFirstWindowTheSignInComesFirstAndTheScreenEndsWhole)
{
    // Lists the named widgets of a page in tree order, leaving out unnamed ones and those Qt names
    // for itself. Compared as lists, two pages must agree in order and in repeated names too, so a
    // section built twice or in the wrong place is noticed.
    const auto names = [](const QWidget *page) {
        QStringList found;
        for (const QWidget *widget : page->findChildren<QWidget *>())
            if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
                found << widget->objectName();
        return found;
    };
    const auto whole = open(QStringLiteral("en"));
    LoginScreen first(state, nullptr, PageBuild::FirstScreenFirst);
    first.resize(1000, 800);
    first.show();
    // No event has been processed by the test since the screen was made, so what is found here was
    // built at once. The sections are still due at this point, which is what makes the comparison
    // further down worth something.
    EXPECT_NE(first.findChild<QLineEdit *>(QStringLiteral("pinField")), nullptr);
    EXPECT_NE(first.findChild<QPushButton *>(QStringLiteral("signInButton")), nullptr);
    EXPECT_TRUE(first.sectionsDue());
    // Each turn gives the screen a chance to build more. The limit of 200 keeps a screen that
    // never finishes from hanging the test, and the assertion after it reports that case.
    for (int turn = 0; first.sectionsDue() && turn < 200; ++turn)
        QApplication::processEvents();
    ASSERT_FALSE(first.sectionsDue());
    EXPECT_EQ(names(&first), names(whole.get()));
    // Signing in after the later sections are added shows that building them left the field and
    // its button working.
    typePin(first, QStringLiteral("2580"));
    QSignalSpy signedIn(&first, &LoginScreen::signedIn);
    clickSignIn(first);
    EXPECT_EQ(signedIn.count(), 1);
}

// An inked label reads against the ground of the theme it is shown in, switch after switch, inside
// a frame that is part of the window and inside one that is not built yet when the theme changes.
TEST(AccessInk, AnInkedLabelIsShadedAgainForEveryThemeItIsSwitchedTo)
{
    // Starts in light mode, so that the first switch below, to dark, is a real change for the
    // label already shown.
    applyInterfaceLanguage(QStringLiteral("en"), QStringLiteral("light"));
    const QColor hue(0xE0, 0xB0, 0x40);
    QWidget window;
    window.resize(240, 120);
    auto *shown = new QLabel(QStringLiteral("Ink"), &window);
    access_kit::setInk(shown, hue, 4.5);
    window.show();
    QApplication::processEvents();
    QPointer<QLabel> later;
    // Going back to dark after light catches a label that is shaded just once, and also one whose
    // new shade is worked out from the last shade and not from the original hue.
    for (const char *mode : {"dark", "light", "dark"}) {
        const bool light = QByteArray(mode) == "light";
        applyInterfaceLanguage(QStringLiteral("en"), QString::fromLatin1(mode));
        // Made in the first round only, after the switch to dark, and kept for the other two. It
        // therefore has to start out right in the theme in force and then follow two changes like
        // the first label.
        if (!later) {
            later = new QLabel(QStringLiteral("Later"), &window);
            access_kit::setInk(later, hue, 4.5);
            later->show();
        }
        QApplication::processEvents();
        // Works out the shade afresh from the original hue, the ground of the theme and the same
        // ratio of 4.5 that setInk was given, so no shade is written into the test.
        const QColor expected = ZeltoContrast::readableOn(hue, light ? QColor(Qt::white) : ZeltoColors::darkSurface, 4.5);
        // The colours are compared by name, as two equal colours kept in different colour models
        // would not be equal as objects.
        for (QLabel *label : {shown, later.data()})
            EXPECT_EQ(label->palette().color(label->foregroundRole()).name(), expected.name()) << mode << ' ' << label->text().toStdString();
    }
    // The loop ends in dark mode and the theme belongs to the whole application, so light is put
    // back for whatever runs next.
    applyInterfaceLanguage(QStringLiteral("en"), QStringLiteral("light"));
}
