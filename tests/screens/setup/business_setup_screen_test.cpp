/*
 * Drives the business setup page through its widgets: tests type and click in a page pushed on a
 * real navigator, then read back labels, properties, stored settings and the screen on top. The
 * fixture owns the navigator and the picture picker, and its helpers find widgets by object name
 * at the time of the call, because a language switch rebuilds the page. Saving hashes beside the
 * window, so a test that needs the stored result waits for the running checks to end first.
 * Further tests follow the ways out of the page (login, handbook, backup centre), the books after
 * a first run, and the page's staged building during program start. The layout helpers, the grid
 * and the backdrop are tested without a page.
 */
#include "app/navigator.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/theme/zelto_theme.h"
#include "platform/image_picker.h"
#include "screens/access/showcase_kit.h"
#include "screens/backup/backup_center_screen.h"
#include "screens/backup/system_catalog_screen.h"
#include "screens/login/login_screen.h"
#include "screens/setup/business_setup_background.h"
#include "screens/setup/business_setup_screen.h"
#include "support/screen_checks.h"
#include "support/access_screen_fixture.h"
#include "support/held_check.h"
#include "widgets/page_title_bar.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/theme_apply.h"
#include "widgets/zelto_brand.h"
#include "services/database/numbered_documents.h"
#include "services/database/owner_money.h"

#include <QBuffer>
#include <cmath>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "state/credential_checks.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Encodes a small picture of one solid colour in memory. The solid fill lets a test recognise the
// picture by a single pixel, even after the page has scaled it.
QByteArray pngBytes(const QColor &colour = Qt::darkYellow)
{
    // RGB32 carries no transparency, so what lies behind a shown picture cannot tint the colour
    // that a test reads back.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into the array it points to, so the bytes are complete once save
    // returns, and the array has to be declared before the buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Hands out one PNG for every pick.
class FakePicker : public ImagePicker
{
public:
    // Puts itself in place as the program's picker on construction and takes itself out on
    // destruction, so no later test can reach a picker that is gone. Two alive at once would
    // disturb each other: the first one destroyed clears the instance for both.
    FakePicker() { ImagePicker::setInstance(this); }
    ~FakePicker() override { ImagePicker::setInstance(nullptr); }
    std::unique_ptr<PickedImage> pickImage(const Request &) override
    {
        // The caller owns the returned picture. A repeated pick hands out equal bytes, so picking
        // the logo again through completeItems changes nothing in the outcome.
        return std::make_unique<MemoryPickedImage>(QStringLiteral("logo.png"), pngBytes());
    }
    // Partner logos: one picture of each colour given, in order.
    std::vector<std::unique_ptr<PickedImage>> pickMultiImage(const Request &) override
    {
        // Runs in the middle of the pick, while the page is still waiting for its pictures, so a
        // test can look at the page in that state.
        if (whilePicking)
            whilePicking();
        std::vector<std::unique_ptr<PickedImage>> images;
        // The file name comes from the colour, for example "#c01010.png". The list order is kept,
        // since the tile test matches tile i with colour i.
        for (const QColor &colour : partnerColours)
            images.push_back(std::make_unique<MemoryPickedImage>(colour.name() + QStringLiteral(".png"), pngBytes(colour)));
        return images;
    }
    // Empty until a test fills it, in which case a multiple pick returns no pictures.
    QList<QColor> partnerColours;
    // Optional hook; an empty function is skipped.
    std::function<void()> whilePicking;
};

// Holds one setup page in a visible window for each test. Tests that switch the language must look
// widgets up again afterwards, since pointers taken before belong to the page as it was before the
// rebuild.
class BusinessSetupTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The language is set before the page is made, because most expectations are the English
    // wordings. The width of 1100 lies above the 720 and 760 limits, so the decorations that
    // depend on the window width are present unless a test resizes.
    BusinessSetupTest()
    {
        navigator.resize(1100, 900);
        ZeltoI18n::setLanguage(QStringLiteral("en"));
        state.setAppLanguage(QStringLiteral("en"));
        screen = new BusinessSetupScreen(state);
        navigator.push(screen);
        navigator.show();
        // Lets the show and layout events run, so that clicks land on widgets that already have
        // their final places.
        QApplication::processEvents();
    }
    // Replaces the content of a one-line or multi-line field by typing. The one-line field is
    // looked for first, then the multi-line one. An empty text just leaves the field cleared,
    // which is how a test takes a completed item back. A failed assertion ends this helper, not
    // the test that called it.
    void type(const char *name, const QString &text)
    {
        QWidget *edit = screen->findChild<QLineEdit *>(QString::fromLatin1(name));
        if (!edit)
            edit = screen->findChild<QPlainTextEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        // Clearing first makes repeated calls harmless: completeItems(3) after completeItems(1)
        // types the owner name again, and without this it would read "Aram AliAram Ali".
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            line->clear();
        else
            static_cast<QPlainTextEdit *>(edit)->clear();
        // Real key events pass through the field's own input rules, so a test sees what an owner
        // would get: the five keys 25801 in the PIN field leave 2580.
        QTest::keyClicks(edit, text);
    }
    // Looks the button up on each press because a language switch replaces it. No events are
    // processed afterwards, so a test can still observe the saving state between the click and the
    // completion. A click on the disabled button has no effect.
    void save() { QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("saveBusinessButton")), Qt::LeftButton); }
    // The completion hashes beside the window; its end lands a few event-loop turns later.
    static void waitForCompletion()
    {
        // The wait is bounded to 30 seconds, so a check that does not end fails the test instead
        // of hanging the run.
        QElapsedTimer waited;
        waited.start();
        // qWait keeps the event loop turning while it waits, which lets results from beside the
        // window be delivered.
        while (credential_checks::running() > 0 && waited.elapsed() < 30000)
            QTest::qWait(5);
        ASSERT_EQ(credential_checks::running(), 0);
        // The count can reach zero before the window has handled the result, so the events still
        // queued are run before the caller reads settings.
        QApplication::processEvents();
    }
    // Reads the label as it is now, so the result follows the latest rebuild. A label of that name
    // has to be on the page.
    QString text(const char *name) { return screen->findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    // Takes the host as an argument so that it also serves the backup centre and a single logo
    // tile, where several buttons on the page share one object name and the host picks the right
    // one.
    void click(QWidget *host, const char *name)
    {
        auto *button = host->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets work posted by the click finish, such as a new screen being shown, before the
        // caller looks at the result.
        QApplication::processEvents();
    }
    // Takes a code such as "ku"; the matching button is named languageChoice_ku. Choosing the
    // language already selected leaves the page as it is, any other one rebuilds it and keeps the
    // typed text.
    void chooseLanguage(const char *code)
    {
        // The joined string is a temporary that lives until the end of the whole statement, so the
        // pointer stays valid during the click.
        click(screen, (std::string("languageChoice_") + code).c_str());
    }
    // Satisfies the first `count` of the eight required items, in the order of the count.
    void completeItems(int count)
    {
        // The position in this table is what counts mean throughout the tests: completeItems(3)
        // gives name, e-mail and password, and the fourth item adds the PIN. Reordering the rows
        // would change which checks are met at a given count. The lambdas capture by reference and
        // are called before this function returns.
        const std::function<void()> items[] = {
            [&] { type("ownerNameInput", QStringLiteral("Aram Ali")); },
            [&] { type("emailInput", QStringLiteral("aram@example.com")); },
            [&] {
                // The password and its confirmation count as one item, like the PIN pair below, so
                // the eight items take ten inputs.
                type("passwordInput", QStringLiteral("secret-pass"));
                type("confirmPasswordInput", QStringLiteral("secret-pass"));
            },
            [&] {
                type("pinInput", QStringLiteral("2580"));
                type("confirmPinInput", QStringLiteral("2580"));
            },
            [&] { click(screen, "logoPicker"); },
            [&] { type("businessNameInput", QStringLiteral("Nova")); },
            [&] { type("phoneInput", QStringLiteral("0750")); },
            [&] { type("addressInput", QStringLiteral("Erbil")); },
        };
        // Starts at the first item again on each call and removes nothing, so counts can only grow
        // within a test. The count must lie between 0 and 8, the length of the table.
        for (int i = 0; i < count; ++i)
            items[i]();
    }
    // Every label text of a panel, for looking up what it shows.
    QStringList labelsOf(const char *panel)
    {
        // A panel that is not on the page gives an empty list, so a test looking for a text there
        // fails with a plain message instead of using a null pointer.
        QStringList texts;
        auto *widget = screen->findChild<QWidget *>(QString::fromLatin1(panel));
        if (!widget)
            return texts;
        // Searches all depths of the panel: first the labels, then the buttons. The order says
        // nothing about where a text stands on the page.
        for (QLabel *label : widget->findChildren<QLabel *>())
            texts << label->text();
        for (QPushButton *button : widget->findChildren<QPushButton *>())
            texts << button->text();
        // Right-to-left paragraphs may carry a leading mark.
        texts.replaceInStrings(QString(QChar(0x200F)), QString());
        return texts;
    }
    // Returns null when the screen on top is not a backup centre, so callers assert on the result
    // before using it.
    BackupCenterScreen *openRestore()
    {
        click(screen, "restoreButton");
        return qobject_cast<BackupCenterScreen *>(navigator.top());
    }
    // The whole page at once, for review.
    FakePicker picker;
    // Declared after the picker and therefore destroyed before it, so the window goes while the
    // picker is still in place.
    Navigator navigator;
    BusinessSetupScreen *screen = nullptr;
};

} // namespace

// Walks from an empty form to one that lacks just the address. Each round mends the failure
// reported last and expects the message of the next check. The address is left out to the end, so
// no round gets as far as registering the business.
TEST_F(BusinessSetupTest, ValidationStopsAtTheFirstFailedCheckInOrder)
{
    struct Step {
        std::function<void()> fix;
        const char *message;
    };
    // The rows build on each other and their order is the order of the checks; a row moved
    // elsewhere would report another message than the one beside it. The first row mends nothing
    // and so meets the very first check. The e-mail's capitals and trailing blank are accepted.
    const Step steps[] = {
        {[] {}, "Enter the business owner name."},
        {[&] { type("ownerNameInput", QStringLiteral("Aram Ali")); }, "Enter a valid email address."},
        {[&] { type("emailInput", QStringLiteral("Aram@Example.COM ")); }, "Password must be at least 8 characters."},
        {[&] { type("passwordInput", QStringLiteral("secret-pass ")); }, "Passwords do not match."},
        {[&] { type("confirmPasswordInput", QStringLiteral("secret-pass ")); }, "PIN must contain exactly 4 digits."},
        {[&] { type("pinInput", QStringLiteral("2580")); }, "PIN values do not match."},
        {[&] { type("confirmPinInput", QStringLiteral("2580")); }, "Please select a business logo."},
        {[&] { QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("logoPicker")), Qt::LeftButton); },
         "Enter the business/project name."},
        {[&] { type("businessNameInput", QStringLiteral("Nova")); }, "Enter the business phone number."},
        {[&] { type("phoneInput", QStringLiteral("0750")); }, "Enter the business address."},
    };
    for (const Step &step : steps) {
        step.fix();
        // The message is read straight after the click, without an event turn, so a refusal has to
        // be reported within the click itself.
        save();
        EXPECT_EQ(messageOf(screen), QString::fromUtf8(step.message));
    }
    // The refused attempts must not have marked the setup as done.
    EXPECT_EQ(setting("profile_setup_complete"), QStringLiteral("0"));
}

// The two PIN checks read in Arabic and Persian as the page words them.
TEST_F(BusinessSetupTest, ThePinChecksReadInArabicAndPersian)
{
    // Each language gets a PIN of the wrong form and a pair that differs: "25" is too short,
    // "258a" holds a letter, and 2580 against 0852 uses the same digits in another order, which
    // still counts as different.
    const struct
    {
        const char *language, *pin, *confirm, *message;
    } cases[] = {
        {"ar", "25", "25", "يجب أن يتكون PIN من 4 أرقام فقط."},
        {"ar", "2580", "2581", "رمزا PIN غير متطابقين."},
        {"fa", "258a", "258a", "PIN باید دقیقاً ۴ رقم باشد."}, // shown with the program's Latin digits
        {"fa", "2580", "0852", "دو مقدار PIN یکسان نیستند."},
    };
    // Name, e-mail and password come first in the order of the checks, so with these three met the
    // PIN is the first thing that can fail.
    completeItems(3);
    for (const auto &c : cases) {
        // Chosen before typing, since the switch replaces the fields and the message is worded in
        // the language current at the save.
        chooseLanguage(c.language);
        type("pinInput", QString::fromLatin1(c.pin));
        type("confirmPinInput", QString::fromLatin1(c.confirm));
        save();
        EXPECT_EQ(messageOf(screen), ZeltoI18n::preserveAsciiDigits(QString::fromUtf8(c.message))) << c.language << " " << c.pin;
    }
}

// Every readiness percentage is the digits followed by "%", in every language.
TEST_F(BusinessSetupTest, ReadinessPercentagesAreDigitsAndAPercentSignInEveryLanguage)
{
    // Three of eight is 37.5 percent, shown as 38.
    completeItems(3);
    for (const char *language : {"ku", "ar", "fa", "en", "tr"}) {
        chooseLanguage(language);
        // The isolating marks that may stand around a number are taken out before comparing, so
        // the check is about the visible characters and their order.
        for (const char *name : {"readinessPercent", "consoleReadiness"})
            EXPECT_EQ(format::withoutIsolates(text(name)), QStringLiteral("38%")) << language << " " << name;
        // Just the ending is compared, because the word in front changes with the language, as in
        // "READY 38%" and "HAZIR 38%".
        EXPECT_TRUE(format::withoutIsolates(text("commandReadiness")).endsWith(QStringLiteral(" 38%"))) << language;
        // This figure stays at 100% although five items are still open; it does not follow the
        // form.
        EXPECT_EQ(format::withoutIsolates(text("consoleMetric_offline")), QStringLiteral("100%")) << language;
    }
    // In Persian the count lines are their Kurdish lines, count included, translated.
    chooseLanguage("fa");
    EXPECT_EQ(format::withoutIsolates(text("readinessCountLine")),
              ZeltoI18n::translateFor(QStringLiteral("fa"), QStringLiteral("3 لە 8 خاڵی سەرەکی تەواوە")));
    // The literal wording is checked beside the lookup above, so a changed table entry cannot
    // alter the page and the expectation together unnoticed.
    EXPECT_EQ(format::withoutIsolates(text("readinessCountLine")), QStringLiteral("3 از 8 مورد اصلی تکمیل شده"));
    // Eight items less the three completed leaves five.
    EXPECT_EQ(format::withoutIsolates(text("statusLine")), QStringLiteral("5 مورد لازم تا راه‌اندازی باقی مانده است."));
}

// Fills items out of the order of the form: the phone number comes before any password or PIN. The
// labels are read right after typing without an event turn, so the page has to update them with
// each change of a field.
TEST_F(BusinessSetupTest, ReadinessFollowsTheForm)
{
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("0%"));
    EXPECT_EQ(text("readinessCountLine"), QStringLiteral("0 of 8 required setup items complete"));
    type("ownerNameInput", QStringLiteral("Aram"));
    // One of eight is 12.5 percent, and the half is rounded up.
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("13%"));
    type("emailInput", QStringLiteral("a@b.co"));
    type("phoneInput", QStringLiteral("1"));
    // Name, e-mail and phone make three items; a phone number of a single digit already counts.
    EXPECT_EQ(text("consoleReadiness"), QStringLiteral("38%"));
    EXPECT_EQ(text("statusLine"), QStringLiteral("5 required items remain before launch."));
    type("addressInput", QStringLiteral("Erbil"));
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("50%"));
    // The second step lights up at four completed items, here without any password, PIN or logo.
    // It goes by the number of items and not by which ones they are.
    EXPECT_TRUE(screen->findChild<QLabel *>(QStringLiteral("stepMarker_02"))->property("highlighted").toBool());
    EXPECT_EQ(screen->_setupCompletedSteps(), 4);
    // The odd counts all end in a half, which is rounded up: 12.5 gives 13, 37.5 gives 38, 62.5
    // gives 63 and 87.5 gives 88. Rounding halves to the even number would give 12 and 62 instead.
    const int expected[] = {0, 13, 25, 38, 50, 63, 75, 88, 100};
    for (int n = 0; n <= 8; ++n)
        EXPECT_EQ(BusinessSetupScreen::readinessPercent(n), expected[n]);
}

// Latin words and fixed labels that the setup page's texts keep in every language.
static QStringList keptLatinWords()
{
    // Spellings are listed one by one, so "Offline" and "OFFLINE" are separate entries. A Latin
    // word newly kept in a translated text belongs here as well, because the readability tests
    // take their list of allowed words from this function.
    return {QStringLiteral("PIN"), QStringLiteral("Offline"), QStringLiteral("OFFLINE"), QStringLiteral("FIRST"), QStringLiteral("first"), QStringLiteral("Recovery"), QStringLiteral("recovery"), QStringLiteral("POS"), QStringLiteral("Login"), QStringLiteral("Launch"), QStringLiteral("Backup"), QStringLiteral("backup"), QStringLiteral("Restore"), QStringLiteral("restore"), QStringLiteral("Upload"), QStringLiteral("upload"), QStringLiteral("Drive"), QStringLiteral("Phone"), QStringLiteral("from"), QStringLiteral("Website"), QStringLiteral("Password"), QStringLiteral("SQLite"), QStringLiteral("KU"), QStringLiteral("AR"), QStringLiteral("FA"), QStringLiteral("EN"), QStringLiteral("TR"), QStringLiteral("Invoices"), QStringLiteral("Reports"), QStringLiteral("Live"), QStringLiteral("setup"), QStringLiteral("status"), QStringLiteral("Setup"), QStringLiteral("ZELTO"), QStringLiteral("ZUZOZUVA"), QStringLiteral("BUSINESS"), QStringLiteral("OS"), QStringLiteral("PROFESSIONAL"), QStringLiteral("SYSTEM"), QStringLiteral("ONE"), QStringLiteral("OPERATING"), QStringLiteral("ARCHITECTURE"), QStringLiteral("CONNECTED"), QStringLiteral("WORKSPACE"), QStringLiteral("MODULES"), QStringLiteral("READY"), QStringLiteral("ID"), QStringLiteral("Cash"), QStringLiteral("cash"), QStringLiteral("FIB"), QStringLiteral("FastPay"), QStringLiteral("Qi"), QStringLiteral("Card"), QStringLiteral("flow"), QStringLiteral("transfer"), QStringLiteral("currency"), QStringLiteral("stock"), QStringLiteral("control"), QStringLiteral("workflow"), QStringLiteral("workspace"), QStringLiteral("plain"), QStringLiteral("text"), QStringLiteral("hash"), QStringLiteral("salt"), QStringLiteral("protection"), QStringLiteral("CORE"), QStringLiteral("LIVE"), QStringLiteral("SYNC"), QStringLiteral("AES"), QStringLiteral("Social"), QStringLiteral("WhatsApp"), QStringLiteral("Facebook"), QStringLiteral("Instagram"), QStringLiteral("TikTok")};
}

// The check gets a function that makes pages, not the fixture's page, so it can build a new one
// for each language and theme it looks at.
TEST_F(BusinessSetupTest, ReadableInEveryLanguageAndTheme)
{
    screenChecks::Options page;
    // The language choices show each language's own name and code in its own script.
    for (const char *code : {"ku", "ar", "fa", "en", "tr"})
        page.skippedObjectNames << QStringLiteral("languageChoice_") + QLatin1String(code);
    page.allowedWords = keptLatinWords();
    screenChecks::expectReadableEverywhere(state, QStringLiteral("setup"),
                                           [&] { return std::make_unique<BusinessSetupScreen>(state); }, page);
}

// A text without an entry gives a fixed Turkish notice instead of the English original. Other
// tests search whole panels for that notice to find gaps in the table.
TEST_F(BusinessSetupTest, TurkishTextsComeFromTheTable)
{
    EXPECT_EQ(BusinessSetupScreen::_turkishText(QStringLiteral("Passwords do not match.")), QStringLiteral("Parolalar eşleşmiyor."));
    EXPECT_EQ(BusinessSetupScreen::_turkishText(QStringLiteral("No such text")), QStringLiteral("Türkçe çeviri eksik"));
}

// Goes the whole way of a first start: switch languages, fill the form, save, and sign in on the
// login screen with the PIN just chosen.
TEST_F(BusinessSetupTest, FirstRunRegistersTheOwnerAndOpensTheLogin)
{
    screenshot(&navigator, QStringLiteral("setup_en"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("languageChoice_ku")), Qt::LeftButton);
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(setting("app_language"), QStringLiteral("ku"));
    screenshot(&navigator, QStringLiteral("setup_ku"));
    // Back to English before typing, since the texts expected further down are the English ones.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("languageChoice_en")), Qt::LeftButton);

    type("ownerNameInput", QStringLiteral(" Aram Ali "));
    type("emailInput", QStringLiteral("Aram@Example.COM "));
    type("passwordInput", QStringLiteral("secret-pass"));
    type("confirmPasswordInput", QStringLiteral("secret-pass"));
    type("pinInput", QStringLiteral("25801"));
    // The field takes four characters, so the fifth key is dropped and the confirmation typed next
    // still matches.
    EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("pinInput"))->text(), QStringLiteral("2580"));
    type("confirmPinInput", QStringLiteral("2580"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("logoPicker")), Qt::LeftButton);
    type("businessNameInput", QStringLiteral("Nova"));
    type("phoneInput", QStringLiteral("0750 000 0000"));
    type("addressInput", QStringLiteral("Erbil"));
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("100%"));
    EXPECT_EQ(text("statusTitle"), QStringLiteral("All required setup data is ready"));
    // Attached before the save, since a spy records just the signals sent after it was made.
    QSignalSpy completed(screen, &BusinessSetupScreen::setupCompleted);
    save();
    // The click returns before the hashing is done: the form shows the saving state meanwhile.
    auto *saveButton = screen->findChild<QPushButton *>(QStringLiteral("saveBusinessButton"));
    EXPECT_FALSE(saveButton->isEnabled());
    EXPECT_TRUE(saveButton->text().contains(QStringLiteral("Creating business...")));
    EXPECT_EQ(completed.count(), 0);
    // The disabled button swallows this click, which the single completion counted below confirms.
    save(); // a second press while saving starts nothing
    waitForCompletion();
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(setting("owner_email"), QStringLiteral("aram@example.com"));
    EXPECT_EQ(setting("owner_name"), QStringLiteral("Aram Ali"));
    // The logo is kept in the settings as text, with the picture itself inside a data URI, so no
    // separate picture file has to be found later.
    EXPECT_TRUE(setting("business_logo_data").startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(setting("profile_setup_complete"), QStringLiteral("1"));
    QApplication::processEvents();

    // The cast gives null when another screen is on top, which turns a wrong destination into a
    // failed assertion.
    auto *login = qobject_cast<LoginScreen *>(navigator.top());
    ASSERT_NE(login, nullptr);
    // Laid out for the window it opens in: on a wide window the introduction stands beside the
    // sign-in panel, not below it.
    QApplication::processEvents();
    auto *loginContent = login->findChild<QWidget *>(QStringLiteral("loginContent"));
    // Measures the top edge in the coordinates of the login's content, so widgets nested at
    // different depths can be compared. A widget that is not found gives -1.
    const auto top = [&](const char *name) {
        auto *widget = login->findChild<QWidget *>(QString::fromLatin1(name));
        return widget ? widget->mapTo(loginContent, QPoint(0, 0)).y() : -1;
    };
    // With the introduction stacked under the sign-in panel, its title would have the larger y
    // value; beside the panel, it starts above the button.
    EXPECT_LT(top("introTitle"), top("signInButton"));
    QSignalSpy signedIn(login, &LoginScreen::signedIn);
    // The same PIN as typed during the setup, so this also shows that the hash stored there can be
    // verified.
    QTest::keyClicks(login->findChild<QLineEdit *>(QStringLiteral("pinField")), QStringLiteral("2580"));
    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("signInButton")), Qt::LeftButton);
    // The PIN is hashed beside the window.
    EXPECT_TRUE(signedIn.wait(30000));
    EXPECT_EQ(signedIn.count(), 1);
}

// No test step sets the theme here: making the page in the fixture is enough to switch the state
// to dark and to store that mode.
TEST_F(BusinessSetupTest, TheSetupSwitchesToTheDarkTheme)
{
    EXPECT_EQ(state.themeMode, QStringLiteral("dark"));
    EXPECT_EQ(setting("app_theme_mode"), QStringLiteral("dark"));
}

// ---- Readiness displays ----

TEST_F(BusinessSetupTest, EveryReadinessDisplayFollowsTheCompletedItems)
{
    struct Case {
        int items;
        const char *percent;
    };
    // The counts rise from row to row because completeItems adds items and takes none away; a
    // smaller count after a larger one would find the page too full.
    const Case cases[] = {{0, "0%"}, {1, "13%"}, {3, "38%"}, {4, "50%"}, {5, "63%"}, {7, "88%"}, {8, "100%"}};
    int done = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items);
        completeItems(c.items);
        // Kept for the check after the loop, which shows that the run ended with the full form
        // that the undo step starts from.
        done = c.items;
        const QString percent = QString::fromLatin1(c.percent);
        const bool complete = c.items == 8;
        EXPECT_EQ(text("readinessPercent"), percent);
        EXPECT_EQ(text("consoleReadiness"), percent);
        EXPECT_EQ(text("commandReadiness"), QStringLiteral("READY ") + percent);
        EXPECT_EQ(text("readinessCountLine"), QString::number(c.items) + QStringLiteral(" of 8 required setup items complete"));
        // The bars are filled to the exact fraction, not the rounded percentage.
        EXPECT_EQ(screen->findChild<QProgressBar *>(QStringLiteral("readinessProgress"))->value(), c.items);
        EXPECT_EQ(screen->findChild<QProgressBar *>(QStringLiteral("consoleProgress"))->value(), c.items);
        // The fraction is exact: three items give 0.375 here while the label rounds to 38%.
        EXPECT_DOUBLE_EQ(screen->_setupProgress(), c.items / 8.0);
        EXPECT_EQ(text("consoleMetric_complete"), QString::number(c.items) + QStringLiteral("/8"));
        EXPECT_EQ(text("consoleMetric_remaining"), QString::number(8 - c.items));
        EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("readinessPercent"))->property("complete").toBool(), complete);
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("heroConsole"))->property("complete").toBool(), complete);
        // The icon changes its glyph at the eighth item and at none of the smaller counts in the
        // table.
        EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("consoleIcon"))->property("glyph").toInt(), complete ? 0xeba5 : 0xe871);
        EXPECT_TRUE(screen->findChild<QLabel *>(QStringLiteral("stepMarker_01"))->property("highlighted").toBool());
        // The first step is lit even on an empty form, the second from four items on, and the
        // third just when all eight are there.
        EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("stepMarker_02"))->property("highlighted").toBool(), c.items >= 4);
        EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("stepMarker_03"))->property("highlighted").toBool(), complete);
    }
    EXPECT_EQ(done, 8);
    // Undoing one item brings back 88 % and the gold state.
    type("confirmPinInput", QStringLiteral("2581"));
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("88%"));
    EXPECT_FALSE(screen->findChild<QWidget *>(QStringLiteral("heroConsole"))->property("complete").toBool());
    // The status pills never change.
    EXPECT_TRUE(labelsOf("readinessPills").contains(QStringLiteral("OFFLINE-FIRST")));
}

TEST_F(BusinessSetupTest, TurkishCountLinesAndFixedLabels)
{
    // Chosen before the items are filled in; the helpers find the fields of the rebuilt page by
    // name.
    chooseLanguage("tr");
    completeItems(3);
    // The Turkish sentence names the total before the completed count, so the two numbers swap
    // places compared with English.
    EXPECT_EQ(text("readinessCountLine"), QStringLiteral("8 gerekli kurulum öğesinden 3 tanesi tamamlandı"));
    EXPECT_EQ(text("commandReadiness"), QStringLiteral("HAZIR 38%"));
    EXPECT_EQ(text("heroHeadline"), QStringLiteral("Tüm işletmenizi tek bir komuta merkezinden yönetin."));
    EXPECT_EQ(text("consoleTitle"), QStringLiteral("ÇALIŞMA ALANI HAZIRLIĞI"));
    // This pill needs a window wider than 720, which the fixture's 1100 provides.
    EXPECT_TRUE(labelsOf("capabilityDeck").contains(QStringLiteral("07 MODÜL")));
    EXPECT_TRUE(labelsOf("operatingArchitecture").contains(QStringLiteral("ZELTO İŞLETİM MİMARİSİ")));
    EXPECT_TRUE(labelsOf("premiumManifesto").contains(QStringLiteral("TEK İŞLETME • TEK YÖNETİM SİSTEMİ")));
    EXPECT_TRUE(labelsOf("platformStory").contains(QStringLiteral("HAZIR")));
    EXPECT_TRUE(labelsOf("platformStory").contains(QStringLiteral("POS")));
    EXPECT_TRUE(labelsOf("signupTrustStrip").contains(QStringLiteral("Parola + PIN koruması")));
    // Looks for the notice that stands in for a missing table entry.
    for (const char *panel : {"hero", "catalogShowcase", "enterpriseControlRail"})
        EXPECT_FALSE(labelsOf(panel).contains(QStringLiteral("Türkçe çeviri eksik"))) << panel;
}

// Every text of the page except the language choices (each in its own language), for comparing
// what two languages show.
QStringList pageTexts(QWidget *screen)
{
    // Collects in the order of the widget tree. Two lists taken from the same page in the same
    // language can therefore be compared as a whole, position by position.
    QStringList texts;
    auto *content = screen->findChild<QWidget *>(QStringLiteral("setupContent"));
    for (QWidget *widget : content->findChildren<QWidget *>()) {
        bool inChoice = false;
        // Climbs through the parents, so that a label placed inside a choice button is left out
        // together with the button.
        for (QWidget *up = widget; up && !inChoice; up = up->parentWidget())
            inChoice = up->objectName().startsWith(QLatin1String("languageChoice_"));
        if (inChoice)
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *button = qobject_cast<QPushButton *>(widget))
            text = button->text();
        // The mark that right-to-left paragraphs may carry is dropped, so a text does not count as
        // different because of its direction alone.
        text.remove(QChar(0x200F));
        // Widgets that are neither label nor button, and those showing just blanks, add nothing.
        if (!text.trimmed().isEmpty())
            texts << text;
    }
    return texts;
}

// Compares the page's texts before and after the switch and reports what stayed English, then goes
// to Arabic and back to show that a rebuild carries nothing over from the language before it.
TEST_F(BusinessSetupTest, TurkishShowsEveryPanelInTurkishAndASwitchRedrawsThePage)
{
    const QStringList english = pageTexts(screen);
    chooseLanguage("tr");
    const QStringList turkish = pageTexts(screen);
    // Words, not marks, numbers or names that read alike in both languages.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{4}"));
    // The rail's status words are the same in every language.
    const QStringList sameInBoth = {QStringLiteral("ZELTO ZUZOZUVA"), QStringLiteral("KU • AR • FA • EN • TR"), QStringLiteral("CORE"),
                                    QStringLiteral("LIVE"), QStringLiteral("SYNC"), QStringLiteral("READY")};
    QStringList english_left;
    // A text is reported when it meets all three conditions: it also stood on the English page, it
    // holds a word, and it is not in the list of shared names.
    for (const QString &text : turkish)
        if (english.contains(text) && word.match(text).hasMatch() && !sameInBoth.contains(text))
            english_left << text;
    EXPECT_TRUE(english_left.isEmpty()) << english_left.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(turkish.contains(QStringLiteral("Türkçe çeviri eksik")));
    // The tables of the rail, the trust strip, the story panels and the journey.
    for (const auto &[panel, text] : {std::pair{"enterpriseControlRail", "SATIŞ VE POS"}, {"signupTrustStrip", "Güvenli sahip hesabı"},
                                      {"catalogShowcase", "Güvenlik ve süreklilik"}, {"premiumManifesto", "Stok ve satın alma"},
                                      {"operatingArchitecture", "KORUMA"}, {"capabilityDeck", "Cüzdanlar ve para birimi"},
                                      {"onboardingJourney", "03 • Güvenli PIN"}}) {
        const QStringList shown = labelsOf(panel);
        // A text with a number, such as "03 • Güvenli PIN", may be shown with its number isolated,
        // so both forms are accepted.
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text)) || shown.contains(format::isolateNumbers(QString::fromUtf8(text))))
            << panel << ": " << shown.join(QStringLiteral(" | ")).toStdString();
    }
    // The form is still empty, so the first check answers; its message has to come in the language
    // chosen last.
    save();
    EXPECT_EQ(messageOf(screen), QStringLiteral("İşletme sahibinin adını girin."));

    // Away and back: the other language holds none of the Turkish texts, and the way back shows
    // the page as it was.
    chooseLanguage("ar");
    const QStringList arabic = pageTexts(screen);
    // The positive check on the next line keeps this one honest: the rail is on the page and
    // filled with Arabic texts.
    EXPECT_FALSE(arabic.contains(QStringLiteral("SATIŞ VE POS")));
    EXPECT_TRUE(labelsOf("enterpriseControlRail").contains(QStringLiteral("المبيعات")));
    save();
    EXPECT_EQ(messageOf(screen), QStringLiteral("اكتب اسم صاحب العمل."));
    chooseLanguage("tr");
    // Whole lists are compared, so a missing, doubled or moved text fails here as well as a wrong
    // one.
    EXPECT_EQ(pageTexts(screen), turkish);
}

// Measures the geometry at three window sizes in five languages, because the length of a text and
// the direction of the page both move these widgets.
TEST_F(BusinessSetupTest, TheLogoCaptionIsWholeAndTheEyeStandsAtTheEndOfThePasswordField)
{
    for (const QSize size : {QSize(1024, 700), QSize(1366, 768), QSize(760, 700)}) {
        navigator.resize(size);
        for (const char *code : {"tr", "ku", "ar", "fa", "en"}) {
            SCOPED_TRACE(std::to_string(size.width()) + " " + code);
            chooseLanguage(code);
            QApplication::processEvents();
            // Looked up inside the loop, since the language chosen just before has replaced the
            // widgets.
            auto *caption = screen->findChild<QLabel *>(QStringLiteral("logoCaption"));
            ASSERT_NE(caption, nullptr);
            // The caption stays inside its panel and has the height its text needs at its width.
            QWidget *identity = screen->findChild<QWidget *>(QStringLiteral("identityPanel"));
            EXPECT_LE(caption->width(), identity->width());
            // A wrapped label needs more height as it gets narrower; with less than heightForWidth
            // its last lines would be cut off.
            EXPECT_GE(caption->height(), caption->heightForWidth(caption->width()));
            auto *field = screen->findChild<QLineEdit *>(QStringLiteral("passwordInput"));
            auto *eye = screen->findChild<QPushButton *>(QStringLiteral("passwordEye"));
            ASSERT_NE(field, nullptr);
            ASSERT_NE(eye, nullptr);
            QWidget *panel = screen->findChild<QWidget *>(QStringLiteral("accountPanel"));
            // Both boxes are expressed in the coordinates of the account panel, which contains the
            // two widgets, so they can be compared directly.
            const QRect fieldBox(field->mapTo(panel, QPoint(0, 0)), field->size());
            const QRect eyeBox(eye->mapTo(panel, QPoint(0, 0)), eye->size());
            // On the field's row ...
            EXPECT_GE(eyeBox.center().y(), fieldBox.top());
            EXPECT_LE(eyeBox.center().y(), fieldBox.bottom());
            // ... after its end in the page's direction.
            if (screen->layoutDirection() == Qt::RightToLeft)
                EXPECT_LE(eyeBox.right(), fieldBox.left());
            else
                EXPECT_GE(eyeBox.left(), fieldBox.right());
        }
    }
    // The eye shows both passwords in clear at once and hides them again; the PIN stays hidden.
    click(screen, "passwordEye");
    for (const char *name : {"passwordInput", "confirmPasswordInput"})
        EXPECT_EQ(screen->findChild<QLineEdit *>(QString::fromLatin1(name))->echoMode(), QLineEdit::Normal) << name;
    // The eye belongs to the passwords alone; the PIN field has to stay masked while they are
    // shown.
    EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("pinInput"))->echoMode(), QLineEdit::Password);
    click(screen, "passwordEye");
    EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("confirmPasswordInput"))->echoMode(), QLineEdit::Password);
}

// ---- Language gateway and theme control ----

TEST_F(BusinessSetupTest, TheLanguageGatewaySwitchesLanguageAndDirection)
{
    struct Case {
        const char *code;
        Qt::LayoutDirection direction;
        const char *gatewayTitle;
    };
    // The first row differs from the fixture's English and each later row from the one before it,
    // so each round is a real switch that rebuilds the page.
    const Case cases[] = {
        {"ku", Qt::RightToLeft, "زمانەکەت هەڵبژێرە"},
        {"ar", Qt::RightToLeft, "اختر لغتك"},
        {"tr", Qt::LeftToRight, "Dilinizi seçin"},
        {"en", Qt::LeftToRight, "Choose your language"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        chooseLanguage(c.code);
        // The choice has to arrive in four places: the page, the translation module, the state and
        // the stored setting. One of them lagging behind would mix languages now or after the next
        // start.
        EXPECT_EQ(screen->language(), code);
        EXPECT_EQ(ZeltoI18n::language(), code);
        EXPECT_EQ(state.appLanguage, code);
        EXPECT_EQ(setting("app_language"), code);
        EXPECT_EQ(screen->layoutDirection(), c.direction);
        // Read from the rebuilt page's button, so the mark has to be set again when the page is
        // made.
        EXPECT_TRUE(screen->findChild<QPushButton *>(QStringLiteral("languageChoice_") + code)->property("selected").toBool());
        EXPECT_TRUE(labelsOf("languageGateway").contains(QString::fromUtf8(c.gatewayTitle)));
    }
}

TEST_F(BusinessSetupTest, TheSelectedLanguageChangesNothingAndAnotherTakesTheFocusButKeepsTheText)
{
    // A widget reports the focus just in an active window, so without this wait the checks on
    // hasFocus would depend on the window system.
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    auto *name = screen->findChild<QLineEdit *>(QStringLiteral("ownerNameInput"));
    name->setFocus();
    ASSERT_TRUE(name->hasFocus());
    QTest::keyClicks(name, QStringLiteral("Aram"));
    // Watches the state from here on; choosing the language that is already selected must not send
    // a single change.
    QSignalSpy changed(&state, &AppState::changed);
    chooseLanguage("en");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(screen->findChild<QLineEdit *>(QStringLiteral("ownerNameInput"))->hasFocus());
    chooseLanguage("ar");
    // A new lookup, because the pointer taken at the start belongs to the page before the rebuild.
    auto *rebuilt = screen->findChild<QLineEdit *>(QStringLiteral("ownerNameInput"));
    EXPECT_FALSE(rebuilt->hasFocus());
    // The text typed in the old field has been carried over to the new one, although the focus was
    // not.
    EXPECT_EQ(rebuilt->text(), QStringLiteral("Aram"));
    EXPECT_EQ(setting("app_language"), QStringLiteral("ar"));
}

TEST_F(BusinessSetupTest, TheThemeControlAlternatesAndSavesTheMode)
{
    // The page has already switched the state to dark when it was made, so the first click leads
    // to light.
    ASSERT_EQ(state.themeMode, QStringLiteral("dark"));
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("setupThemeControl"))->property("glyph").toInt(), 0xe518); // sun
    click(screen, "setupThemeControl");
    EXPECT_EQ(setting("app_theme_mode"), QStringLiteral("light"));
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("setupThemeControl"))->property("glyph").toInt(), 0xe51c); // moon
    click(screen, "setupThemeControl");
    EXPECT_EQ(setting("app_theme_mode"), QStringLiteral("dark"));
}

// What each widget of the page is drawn with: its own sheet and the colours its style gave it.
QStringList looksOf(QWidget *page)
{
    // Turns the look of a page into lines of text, one for each widget, so that two states can be
    // compared and a difference can be printed. It takes no picture and therefore does not depend
    // on what is scrolled into view.
    QStringList looks;
    auto *content = page->findChild<QWidget *>(QStringLiteral("setupContent"));
    for (QWidget *widget : content->findChildren<QWidget *>()) {
        const QPalette colours = widget->palette();
        QStringList roles;
        // Style sheets alone would miss colours that a style hands to the palette, so the roles
        // used for fills and texts are listed too.
        for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                QPalette::Button, QPalette::ButtonText})
            roles << colours.color(role).name(QColor::HexArgb);
        // All four values are put in by one call, which replaces the markers in a single pass.
        // Chained calls would also replace a percent marker that happened to stand inside a style
        // sheet.
        looks << QStringLiteral("%1 %2 {%3} %4")
                     .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                          widget->styleSheet(), roles.join(QLatin1Char(' ')));
    }
    return looks;
}

// The theme control turns the page's theme-following parts (fills, borders, text) to the chosen
// theme, without mixing: switched back, the page is as it opens in the dark theme, and switched
// to light again as it was the first time, readable there.
TEST_F(BusinessSetupTest, ALiveThemeSwitchTurnsThePageToThatThemeAndBack)
{
    // As the root window does, the state's theme reaches the program after the current event.
    QObject root;
    // The local object is the context of the connection, so the connection ends with it when the
    // test returns.
    QObject::connect(&state, &AppState::changed, &root, [this] {
        // A timer of zero runs the change from the event loop, after the click that caused it has
        // been handled completely.
        QTimer::singleShot(0, [this] { applyInterfaceLanguage(state.appLanguage, state.themeMode); });
    });
    QApplication::processEvents();
    ASSERT_EQ(state.themeMode, QStringLiteral("dark"));
    // Puts the program itself into the dark theme before the first record is taken, so that record
    // is a true dark page.
    applyInterfaceLanguage(state.appLanguage, state.themeMode);
    const QStringList opened = looksOf(screen);
    QMap<QString, QStringList> seen;
    // The three switches test different things: the first light page is checked for being
    // different and readable, the dark one is compared with the page as opened, and the second
    // light one with the first.
    for (const char *mode : {"light", "dark", "light"}) {
        click(screen, "setupThemeControl");
        QApplication::processEvents();
        ASSERT_EQ(state.themeMode, QLatin1String(mode));
        ASSERT_EQ(isLightTheme, QLatin1String(mode) == QLatin1String("light"));
        const QStringList live = looksOf(screen);
        // Falls back to the opening record for a mode not seen so far, which is right for dark.
        // For the first light page the record serves to show a difference.
        const QStringList &before = seen.contains(QLatin1String(mode)) ? seen[QLatin1String(mode)] : opened;
        if (QLatin1String(mode) == QLatin1String("light") && !seen.contains(QLatin1String(mode))) {
            EXPECT_NE(live, opened) << "the page stayed as it was in the dark theme";
            screenChecks::Options page;
            for (const char *code : {"ku", "ar", "fa", "en", "tr"})
                page.skippedObjectNames << QStringLiteral("languageChoice_") + QLatin1String(code);
            screenChecks::expectReadable(screen, QStringLiteral("setup_switched_light"), page);
        } else {
            // The lists are compared index by index, so their lengths have to agree first.
            ASSERT_EQ(live.size(), before.size()) << mode;
            QStringList mixed;
            for (qsizetype i = 0; i < live.size(); ++i) {
                if (live.at(i) != before.at(i))
                    mixed << live.at(i) + QStringLiteral("\n  before: ") + before.at(i);
            }
            // Prints the first four differences at most, since a page left in the wrong theme
            // would differ in a great many widgets.
            EXPECT_TRUE(mixed.isEmpty()) << mode << ": " << mixed.size() << " widgets differ, first:\n"
                                         << mixed.mid(0, 4).join(QLatin1Char('\n')).toStdString();
        }
        seen[QLatin1String(mode)] = live;
    }
    // The theme belongs to the whole program and not to the fixture, so it is set to light again
    // for the tests that run after this one in the same process.
    applyInterfaceLanguage(state.appLanguage, QStringLiteral("light"));
}

// What a theme switched to through the state does to each part of the page: the parts that follow
// the theme take its fill, the frames and panels that are dark in both themes keep theirs, and
// every text is read on the fill it stands on, down the whole page.
TEST_F(BusinessSetupTest, ThemeSwitchedThroughTheStateTurnsEveryThemeFollowingPartAndReadsDownThePage)
{
    QApplication::processEvents();
    ASSERT_EQ(state.themeMode, QStringLiteral("dark"));
    // Brings the program in line with the state before the loop, so the first switch starts from a
    // complete dark theme.
    applyInterfaceLanguage(state.appLanguage, state.themeMode);
    // Names a part by object name together with a piece of style sheet to look for in each theme.
    // Parts that must not follow the theme carry the same text twice.
    struct Part {
        const char *name;
        QString light, dark; // a fill the part's sheet holds in each theme
    };
    const QString darkBand = QStringLiteral("#0A0F17");
    const Part parts[] = {
        // Following the theme.
        {"trustTile", QStringLiteral("rgba(255,255,255,224)"), QStringLiteral("rgba(11,20,29,224)")},
        {"setupReadinessBar", QStringLiteral("rgba(255,255,255,235)"), QStringLiteral("rgba(11,20,29,225)")},
        {"platformStory", QStringLiteral("rgba(255,255,255,235)"), QStringLiteral("rgba(11,20,29,225)")},
        {"premiumManifesto", QStringLiteral("rgba(255,255,255,240)"), QStringLiteral("rgba(11,20,29,230)")},
        {"operatingArchitecture", QStringLiteral("rgba(255,255,255,235)"), QStringLiteral("rgba(11,20,29,225)")},
        {"capabilityCard", QStringLiteral("rgba(255,255,255,235)"), QStringLiteral("rgba(11,20,29,225)")},
        {"onboardingJourney", QStringLiteral("rgba(255,255,255,235)"), QStringLiteral("rgba(11,20,29,225)")},
        {"registrationHeader", QStringLiteral("rgba(255,255,255,235)"), QStringLiteral("rgba(11,20,29,225)")},
        {"setupThemeControl", QStringLiteral("#F5F7FA"), QStringLiteral("#111C27")},
        {"consoleProgress", QStringLiteral("#F5F7FA"), QStringLiteral("#111C27")},
        {"readinessProgress", QStringLiteral("#F5F7FA"), QStringLiteral("#111C27")},
        {"stepMarker_02", QStringLiteral("#F5F7FA"), QStringLiteral("#111C27")},
        // Dark in both themes.
        {"languageGateway", darkBand, darkBand},
        {"premiumCommandBar", darkBand, darkBand},
        {"enterpriseControlRail", darkBand, darkBand},
        {"hero", QStringLiteral("rgba(10,15,23,255)"), QStringLiteral("rgba(10,15,23,255)")},
        {"heroConsole", QStringLiteral("#070C13"), QStringLiteral("#070C13")},
        {"catalogShowcase", darkBand, darkBand},
    };
    // Found once and used throughout: the scroll area has to survive the language switches in the
    // loop, which replace the content within it.
    auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("setupScroll"));
    ASSERT_NE(scroll, nullptr);
    // A language chosen on the page rebuilds it whole; the theme switched after it turns it all.
    for (const auto &[code, mode] : {std::pair{"en", "light"}, {"en", "dark"}, {"ku", "light"}, {"ku", "dark"}}) {
        chooseLanguage(code);
        // Set through the state and not with the page's own control, so the page has to react to a
        // change that comes from outside.
        state.setAppThemeMode(QLatin1String(mode));
        QApplication::processEvents();
        ASSERT_EQ(screen->language(), QLatin1String(code));
        const bool light = QLatin1String(mode) == QLatin1String("light");
        ASSERT_EQ(isLightTheme, light);
        // With sections still to be made, the search for parts below would miss widgets.
        ASSERT_FALSE(screen->sectionsDue());
        for (const Part &part : parts) {
            // A name can stand for several widgets, such as tiles or cards; all that are found
            // must hold the fill, and finding none is a failure too.
            const QList<QWidget *> found = screen->findChildren<QWidget *>(QString::fromLatin1(part.name));
            ASSERT_FALSE(found.isEmpty()) << part.name;
            for (QWidget *widget : found)
                EXPECT_TRUE(widget->styleSheet().contains(light ? part.light : part.dark))
                    << code << ' ' << mode << ": " << part.name << " is drawn with " << widget->styleSheet().toStdString();
        }
        // Down the page a screen at a time: every text whole in view is measured where it is drawn.
        QStringList faults;
        QScrollBar *bar = scroll->verticalScrollBar();
        // Moves by half a view at a time, so a text cut by the edge in one position is whole in
        // the next. With a view 800 high the positions are 0, 400, 800 and so on. The loop ends
        // after the position that reaches the maximum has been measured, so the foot of the page
        // is included.
        for (int top = 0;; top += scroll->viewport()->height() / 2) {
            bar->setValue(top);
            QApplication::processEvents();
            // Neighbouring positions overlap by half, so the same fault turns up twice and is kept
            // once.
            for (const QString &fault : screenChecks::legibilityFaults(screen))
                if (!faults.contains(fault))
                    faults << fault;
            if (top >= bar->maximum())
                break;
        }
        // Back to the top, so the next language and theme start from the same position.
        bar->setValue(0);
        EXPECT_TRUE(faults.isEmpty()) << code << ' ' << mode << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
    }
    applyInterfaceLanguage(state.appLanguage, QStringLiteral("light"));
}

// ---- Showcase panels ----

TEST_F(BusinessSetupTest, EveryShowcasePanelIsShownInKurdishAndEnglish)
{
    struct Panel {
        const char *name, *english, *kurdish;
    };
    // One exact text stands for each panel. The table serves both languages, so a panel that stays
    // in the other language or is missing altogether fails by name.
    const Panel panels[] = {
        {"languageGateway", "Choose your language", "زمانەکەت هەڵبژێرە"},
        {"premiumCommandBar", "ZELTO ZUZOZUVA PROFESSIONAL", "زەلتۆ زوزوزوڤا پڕۆفیشناڵ"},
        {"hero", "Run your entire business from one command center.", "کۆماندی تەواوی کاروبارەکەت، لە یەک داشبۆرددا."},
        {"enterpriseControlRail", "ACCOUNTING", "حسابداری"},
        {"signupTrustStrip", "Secure owner account", "هەژماری پارێزراو"},
        {"setupReadinessBar", "Launch readiness", "ئامادەیی بۆ Launch"},
        {"platformStory", "Your complete business operation in one professional system.", "هەموو کاروبارەکەت لە یەک سیستەمی پڕۆفیشناڵدا."},
        {"catalogShowcase", "See the complete system before you start", "پێش دەستپێکردن، تێڕوانینێکی تەواو بە سیستەم بکە."},
        {"premiumManifesto", "ZELTO Zuzozuva is more than accounting; it is a unified business operating workspace.",
         "ZELTO Zuzozuva تەنها بەرنامەی حسابات نییە؛ ژینگەی یەکگرتووی بەڕێوەبردنی کاروبارە."},
        {"operatingArchitecture", "From transaction entry to management decision.", "لە تۆمارێکەوە تا بڕیاری بەڕێوەبردن."},
        {"capabilityDeck", "What your ZELTO workspace includes", "ئەوەی لە یەک هەژماردا بەدەستی دەهێنیت"},
        {"onboardingJourney", "Your ZELTO ID onboarding journey", "ڕێگای دروستکردنی ZELTO ID"},
        {"registrationHeader", "Create your professional workspace", "ئێستا هەژمارەکەت دروست بکە"},
    };
    for (const char *language : {"en", "ku"}) {
        chooseLanguage(language);
        const bool english = std::string(language) == "en";
        for (const Panel &panel : panels) {
            SCOPED_TRACE(std::string(language) + " " + panel.name);
            EXPECT_TRUE(labelsOf(panel.name).contains(QString::fromUtf8(english ? panel.english : panel.kurdish)));
        }
        if (english) {
            // The ampersand shows as itself instead of underlining the "l" of "launch".
            EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("saveBusinessButton"))->text(),
                      QStringLiteral("Save business && launch workspace"));
        }
    }
    // The section order of the page.
    QStringList order;
    auto *content = screen->findChild<QWidget *>(QStringLiteral("setupContent"));
    // Walks the top level of the content's layout alone. Spacers and nested layouts have no widget
    // and are skipped, while an unnamed widget would enter the list as an empty name and fail the
    // comparison.
    for (int i = 0; i < content->layout()->count(); ++i)
        if (QWidget *widget = content->layout()->itemAt(i)->widget())
            order << widget->objectName();
    const QStringList expected = {"languageGateway", "premiumCommandBar", "hero", "enterpriseControlRail", "signupTrustStrip",
                                  "setupReadinessBar", "platformStory", "catalogShowcase", "premiumManifesto", "operatingArchitecture",
                                  "capabilityDeck", "onboardingJourney", "registrationHeader", "setupForm"};
    EXPECT_EQ(order, expected);
}

TEST_F(BusinessSetupTest, WindowWidthDecorationsAppearAboveTheirThresholds)
{
    struct Case {
        int width;
        bool arrow, modules, workspace;
    };
    // The widths lie on both sides of each limit: 720 is still without arrow and module pill while
    // 721 has them, and 760 is still without the workspace pill while 761 shows it. The limits
    // themselves belong to the narrower side.
    const Case cases[] = {{720, false, false, false}, {721, true, true, false}, {760, true, true, false}, {761, true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        navigator.resize(c.width, 900);
        QApplication::processEvents();
        // The decorations are made or left out and not merely hidden, so the test asks whether the
        // widget exists.
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("registrationArrow")) != nullptr, c.arrow);
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("modulePill")) != nullptr, c.modules);
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("workspacePill")) != nullptr, c.workspace);
    }
    // The loop has ended at width 761, where the module pill is present.
    EXPECT_TRUE(labelsOf("capabilityDeck").contains(QStringLiteral("07 MODULES")));
}

// The picked logo belongs to the owner's business. These three marks show the program's own brand
// and must not take it over.
TEST_F(BusinessSetupTest, TheBrandMarksKeepTheBuiltInLogoAfterALogoIsPicked)
{
    click(screen, "logoPicker");
    for (const char *name : {"heroBrandMark", "platformBrandMark", "catalogBrandMark"}) {
        auto *mark = screen->findChild<ZeltoBrandLogo *>(QString::fromLatin1(name));
        ASSERT_NE(mark, nullptr) << name;
        EXPECT_FALSE(mark->usesDataUri()) << name;
    }
}

TEST_F(BusinessSetupTest, TheLogoCaptionInvitesATapAndThePickedLogoShowsInThePicker)
{
    auto *caption = screen->findChild<QLabel *>(QStringLiteral("logoCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Tap to choose business logo"));
    auto *preview = screen->findChild<ZeltoBrandLogo *>(QStringLiteral("logoPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->usesDataUri());
    click(screen, "logoPicker");
    // Looked up again after the pick, in case the picker has been redrawn with a new preview.
    preview = screen->findChild<ZeltoBrandLogo *>(QStringLiteral("logoPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->usesDataUri());
}

// The identity inputs lead with an icon; the address, services and social line take two lines
// and keep what is typed on a second line; the security note and the status box are tinted boxes
// with their icon, the status box turning from pending to verified once everything is there.
TEST_F(BusinessSetupTest, TheFormsInputsNoteAndStatusBoxLookAsWritten)
{
    // The icon in front of the text is an action of the field, so exactly one action is expected.
    for (const char *name : {"businessNameInput", "phoneInput", "taglineInput", "publicEmailInput", "websiteInput"}) {
        auto *edit = screen->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_EQ(edit->actions().size(), 1) << name;
    }
    for (const char *name : {"addressInput", "servicesInput", "socialInput"}) {
        auto *edit = screen->findChild<QPlainTextEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        // The bounds follow the font: with a line spacing of 17, for example, the height must be
        // at least 34 and below 75, which fits two lines with their margins but not a box much
        // taller.
        const int line = edit->fontMetrics().lineSpacing();
        EXPECT_GE(edit->height(), 2 * line) << name;
        EXPECT_LT(edit->height(), 3 * line + 24) << name;
        // Tab moves on to the next field while Return starts a new line, so the form can still be
        // filled in with the keyboard alone.
        EXPECT_TRUE(edit->tabChangesFocus()) << name;
    }
    type("addressInput", QStringLiteral("Erbil"));
    auto *address = screen->findChild<QPlainTextEdit *>(QStringLiteral("addressInput"));
    QTest::keyClick(address, Qt::Key_Return);
    QTest::keyClicks(address, QStringLiteral("100m Street"));
    // The address is the eighth item, so asking for seven leaves the two lines typed above
    // untouched, and the count still comes to eight.
    completeItems(7);
    EXPECT_EQ(screen->_setupCompletedSteps(), 8);
    EXPECT_EQ(screen->findChild<QPlainTextEdit *>(QStringLiteral("addressInput"))->toPlainText(), QStringLiteral("Erbil\n100m Street"));
    // Two partner logos are added so that the picture taken next shows the form with its tiles.
    picker.partnerColours = {QColor(0xC0, 0x10, 0x10), QColor(0x10, 0x30, 0xC0)};
    click(screen, "addLogosButton");
    screenshot(screen->findChild<QWidget *>(QStringLiteral("setupForm")), QStringLiteral("setup_form_en"));

    auto *note = screen->findChild<QFrame *>(QStringLiteral("securityNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("securityNoteText"))->text(),
              QStringLiteral("Password and PIN are never stored as plain text; only protected salted hashes are stored."));
    // These pointers stay in use after the phone field is cleared below. That works because a
    // change in a field updates the widgets in place, unlike a language switch.
    auto *status = screen->findChild<QFrame *>(QStringLiteral("statusBox"));
    auto *icon = screen->findChild<QLabel *>(QStringLiteral("statusIcon"));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(status->property("complete").toBool());
    EXPECT_TRUE(icon->property("complete").toBool());
    // The text stops before the opacity, so the check fixes the colour and leaves its strength
    // open.
    EXPECT_TRUE(status->styleSheet().contains(QStringLiteral("background: rgba(53,201,120,")));
    // The hero console's title takes the accent too: green when complete, gold while work remains.
    auto *consoleTitle = screen->findChild<QLabel *>(QStringLiteral("consoleTitle"));
    ASSERT_NE(consoleTitle, nullptr);
    EXPECT_EQ(consoleTitle->property("accent").toString(), QColor(0x35, 0xC9, 0x78).name());
    // Typing an empty text clears the field, which takes one item back and turns the box, its icon
    // and the console title at once.
    type("phoneInput", QString());
    EXPECT_FALSE(status->property("complete").toBool());
    EXPECT_FALSE(icon->property("complete").toBool());
    EXPECT_TRUE(status->styleSheet().contains(QStringLiteral("background: rgba(216,163,62,")));
    EXPECT_EQ(consoleTitle->property("accent").toString(), QColor(0xD8, 0xA3, 0x3E).name());
}

// Each partner logo is a tile that shows the picked picture, with a red cross at its top-right
// corner that removes that logo; while a pick runs the crosses do not react.
TEST_F(BusinessSetupTest, PartnerLogoTilesShowThePickedImagesAndRemoveTheirOwn)
{
    // Without logos there is no container at all, so an empty form shows no gap where the tiles
    // would stand.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("partnerLogoTiles")), nullptr);
    picker.partnerColours = {QColor(0xC0, 0x10, 0x10), QColor(0x10, 0x30, 0xC0)};
    click(screen, "addLogosButton");
    QList<QFrame *> tiles = screen->findChildren<QFrame *>(QStringLiteral("partnerLogoTile"));
    ASSERT_EQ(tiles.size(), 2);
    for (int i = 0; i < tiles.size(); ++i) {
        QFrame *tile = tiles[i];
        EXPECT_EQ(tile->size(), QSize(84, 42));
        auto *image = tile->findChild<SafeDataUriImage *>(QStringLiteral("partnerLogoImage"));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->hasImage());
        // Draws the tile itself and reads its middle. The position is taken from the picture's own
        // size, so it also holds on a display where one point is several pixels.
        const QImage shown = tile->grab().toImage();
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        const QColor picked = picker.partnerColours[i];
        // Allows a total of 24 for rounding while the picture is scaled. Swapped tiles would be
        // far off: between the two colours red and blue differ by 176 each, 352 together.
        EXPECT_LE(std::abs(centre.red() - picked.red()) + std::abs(centre.blue() - picked.blue()), 24)
            << i << " shows " << centre.name().toStdString();
        auto *remove = tile->findChild<QPushButton *>(QStringLiteral("removePartnerLogo"));
        ASSERT_NE(remove, nullptr);
        // The right edge of a rectangle is its last pixel, so on a tile 84 wide it is 81 and two
        // pixels remain free beside the cross.
        EXPECT_EQ(remove->geometry().right(), tile->width() - 3);
        EXPECT_LT(remove->geometry().top(), 6);
    }

    picker.partnerColours = {Qt::green};
    int checks = 0;
    // Called by the picker during the click below, when the page is busy with the pick. The
    // crosses are looked up inside the hook, so the ones standing there at that moment are tested.
    picker.whilePicking = [&] {
        ++checks;
        for (QPushButton *remove : screen->findChildren<QPushButton *>(QStringLiteral("removePartnerLogo")))
            EXPECT_FALSE(remove->isEnabled());
    };
    click(screen, "addLogosButton");
    // Shows that the hook really ran; otherwise its expectations would have passed without being
    // looked at.
    EXPECT_EQ(checks, 1);
    // A further pick adds to the logos already there: two and one make three.
    ASSERT_EQ(screen->findChildren<QFrame *>(QStringLiteral("partnerLogoTile")).size(), 3);

    // The tile is the host of the click, which selects its own cross among three buttons of the
    // same name.
    click(screen->findChildren<QFrame *>(QStringLiteral("partnerLogoTile")).first(), "removePartnerLogo");
    // Collected anew, as the earlier list still refers to the tiles from before the removal.
    tiles = screen->findChildren<QFrame *>(QStringLiteral("partnerLogoTile"));
    ASSERT_EQ(tiles.size(), 2);
    const QImage second = tiles.first()->grab().toImage();
    // The first tile must now be the former second one, whose blue is 192. The red logo has a blue
    // of 16 and the green one none, so either of them in this place would fail.
    EXPECT_GT(second.pixelColor(second.width() / 2, second.height() / 2).blue(), 150);
}

// The handbook is pushed on top of the setup, so the same setup page with its typed text has to
// appear again once the handbook is left.
TEST_F(BusinessSetupTest, TheHandbookOpensAboveTheSetupAndBackKeepsTheForm)
{
    completeItems(3);
    click(screen, "catalogButton");
    QWidget *handbook = navigator.top();
    ASSERT_NE(handbook, screen);
    // The handbook stands on the navigator itself, under its own title.
    ASSERT_NE(qobject_cast<SystemCatalogScreen *>(handbook), nullptr);
    auto *titleBar = handbook->findChild<PageTitleBar *>();
    ASSERT_NE(titleBar, nullptr);
    EXPECT_TRUE(titleBar->isVisible());
    EXPECT_EQ(titleBar->title(), QStringLiteral("ZELTO Davazerovovu Handbook"));
    auto *back = handbook->findChild<QToolButton *>(QStringLiteral("pageBackButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    QApplication::processEvents();
    // The very same page object is on top again, not a new one filled in from saved values.
    EXPECT_EQ(navigator.top(), screen);
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("38%"));
    EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("ownerNameInput"))->text(), QStringLiteral("Aram Ali"));
}

// The whole page, partly filled in, wide and narrow: every text reads in the chosen language and
// stands out, whatever the owner has typed.
TEST_F(BusinessSetupTest, APartlyFilledPageReadsInEveryLanguageWideAndNarrow)
{
    completeItems(3);
    screenChecks::Options options;
    for (const char *code : {"ku", "ar", "fa", "en", "tr"})
        options.skippedObjectNames << QStringLiteral("languageChoice_") + QLatin1String(code);
    options.allowedWords = keptLatinWords();
    // What the owner has typed is in no language of the program, so these texts are exempt from
    // the check of words.
    options.enteredTexts = {QStringLiteral("Aram Ali"), QStringLiteral("aram@example.com")};
    // Makes the window as tall as the content needs at its present width, so the whole page is in
    // view without scrolling, checks it, and then gives the window its former size for the next
    // call.
    const auto check = [&](const QString &name) {
        const QSize before = navigator.size();
        auto *content = screen->findChild<QWidget *>(QStringLiteral("setupContent"));
        // The height depends on the width because texts wrap and panels stack, hence the question
        // for the current width; the 4 extra points are slack.
        navigator.resize(before.width(), content->heightForWidth(content->width()) + 4);
        QApplication::processEvents();
        screenChecks::expectReadable(&navigator, name, options);
        navigator.resize(before);
        QApplication::processEvents();
    };
    check(QStringLiteral("setup_page_en"));
    chooseLanguage("fa");
    check(QStringLiteral("setup_page_fa"));
    chooseLanguage("ku");
    check(QStringLiteral("setup_page_ku"));
    // At 700 the window is below the 720 limit, so the arrow and the pills are gone and the panels
    // have less room.
    navigator.resize(700, 900);
    QApplication::processEvents();
    check(QStringLiteral("setup_page_ku_narrow"));
}

// ---- Restoring an existing business ----

namespace {

// A restore that brings back a business of the given owner, then writes the identity rebuilt
// from the page's fields together with it.
BackupCenterScreen::RestoreEngine restoredBusiness(DatabaseService &database, const QString &backupOwner, bool writeIdentity = true)
{
    // The database is held by reference and has to outlive the engine, while the owner and the
    // flag are copied into it. Without the identity the engine still reports success but brings
    // back just the shop name.
    return [&database, backupOwner, writeIdentity](AppState &, const BackupCenterScreen::RestoreRequest &request) {
        AppState::SettingsBatch batch = {{QStringLiteral("shop_name"), QStringLiteral("Restored Shop")}};
        if (writeIdentity && request.identity) {
            BackupSnapshotInfo backup;
            backup.businessName = QStringLiteral("Restored Shop");
            backup.ownerName = QStringLiteral("Restored Owner");
            backup.ownerEmail = backupOwner;
            // The identity is built before anything is written. When it refuses the backup's
            // owner, the engine must not reach the save below, so a refusal leaves the database as
            // it was.
            batch += request.identity(backup);
        }
        // Shop name and identity go into one batch, so they are handed over in a single call and
        // not one after the other.
        database.saveSettingsBatch(batch);
        return true;
    };
}

} // namespace

// Going back without a restore has to look different from a failed one: the centre closes once,
// its result stays empty, and the setup below is still incomplete with its text kept.
TEST_F(BusinessSetupTest, RestoreOpensTheBackupCentreInRecoveryModeAndBackKeepsTheSetup)
{
    type("ownerNameInput", QStringLiteral("Aram"));
    BackupCenterScreen *centre = openRestore();
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->recoveryMode());
    for (const char *field : {"recoveryEmailInput", "recoveryPasswordInput", "recoveryPinInput"})
        EXPECT_NE(centre->findChild<QLineEdit *>(QString::fromLatin1(field)), nullptr) << field;
    screenshot(&navigator, QStringLiteral("backup_centre_recovery_en"));
    QSignalSpy closed(centre, &BackupCenterScreen::closed);
    auto *back = centre->findChild<QToolButton *>(QStringLiteral("pageBackButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(centre->result(), std::nullopt);
    EXPECT_EQ(navigator.top(), screen);
    EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("ownerNameInput"))->text(), QStringLiteral("Aram"));
    EXPECT_EQ(setting("profile_setup_complete"), QStringLiteral("0"));
}

TEST_F(BusinessSetupTest, ASuccessfulRestoreRebuildsTheOwnerAndOpensTheLogin)
{
    BackupCenterScreen *centre = openRestore();
    ASSERT_NE(centre, nullptr);
    // Set before the button is pressed; the engine stands in for reading a real backup file.
    centre->setRestoreEngine(restoredBusiness(folder.database(), QStringLiteral("owner@example.com")));
    QSignalSpy completed(screen, &BusinessSetupScreen::setupCompleted);
    // The leading blank and the capital letters must not matter when the address is compared with
    // the owner named in the backup.
    QTest::keyClicks(centre->findChild<QLineEdit *>(QStringLiteral("recoveryEmailInput")), QStringLiteral(" Owner@Example.com"));
    QTest::keyClicks(centre->findChild<QLineEdit *>(QStringLiteral("recoveryPasswordInput")), QStringLiteral("long-password"));
    QTest::keyClicks(centre->findChild<QLineEdit *>(QStringLiteral("recoveryPinInput")), QStringLiteral("1234"));
    QTest::keyClicks(centre->findChild<QLineEdit *>(QStringLiteral("recoveryPinConfirmInput")), QStringLiteral("1234"));
    click(centre, "restoreFromFileButton");
    EXPECT_EQ(centre->result(), std::optional<bool>(true));
    EXPECT_EQ(completed.count(), 1);
    EXPECT_NE(qobject_cast<LoginScreen *>(navigator.top()), nullptr);
    // The login is alone on the navigator: the centre and the setup page have both been removed,
    // so there is no way back into the setup.
    EXPECT_EQ(navigator.count(), 1);
    EXPECT_TRUE(state.setupComplete);
    EXPECT_EQ(state.shopName, QStringLiteral("Restored Shop"));
    // The name comes from the backup, while the PIN checked below is the new one typed on the
    // recovery form.
    EXPECT_EQ(setting("owner_name"), QStringLiteral("Restored Owner"));
    EXPECT_EQ(setting("owner_email"), QStringLiteral("owner@example.com"));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("1234")));
}

// The engine reports success without writing an identity, so the centre closes with a positive
// result but there is no owner to sign in. The setup page must then stay, with what was typed
// before.
TEST_F(BusinessSetupTest, ARestoreThatLeavesSetupIncompleteKeepsTheTypedForm)
{
    type("businessNameInput", QStringLiteral("Nova"));
    BackupCenterScreen *centre = openRestore();
    ASSERT_NE(centre, nullptr);
    centre->setRestoreEngine(restoredBusiness(folder.database(), QStringLiteral("owner@example.com"), false));
    QTest::keyClicks(centre->findChild<QLineEdit *>(QStringLiteral("recoveryEmailInput")), QStringLiteral("owner@example.com"));
    QTest::keyClicks(centre->findChild<QLineEdit *>(QStringLiteral("recoveryPasswordInput")), QStringLiteral("long-password"));
    QTest::keyClicks(centre->findChild<QLineEdit *>(QStringLiteral("recoveryPinInput")), QStringLiteral("1234"));
    QTest::keyClicks(centre->findChild<QLineEdit *>(QStringLiteral("recoveryPinConfirmInput")), QStringLiteral("1234"));
    click(centre, "restoreFromFileButton");
    EXPECT_EQ(centre->result(), std::optional<bool>(true));
    EXPECT_EQ(navigator.top(), screen);
    EXPECT_FALSE(state.setupComplete);
    EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("businessNameInput"))->text(), QStringLiteral("Nova"));
}

TEST_F(BusinessSetupTest, ARefusedRestoreStaysOpenWithoutAResult)
{
    BackupCenterScreen *centre = openRestore();
    ASSERT_NE(centre, nullptr);
    QSignalSpy closed(centre, &BackupCenterScreen::closed);
    // Fills all five fields on each call and clears them first, so nothing from an earlier attempt
    // can decide the next one. The backup password may be left out, which leaves its field empty.
    const auto fill = [&](const QString &email, const QString &password, const QString &pin, const QString &confirmation,
                          const QString &backupPassword = {}) {
        for (const auto &[name, value] : {std::pair{"recoveryEmailInput", email}, {"recoveryPasswordInput", password},
                                          {"recoveryPinInput", pin}, {"recoveryPinConfirmInput", confirmation},
                                          {"recoveryBackupPasswordInput", backupPassword}}) {
            auto *edit = centre->findChild<QLineEdit *>(QString::fromLatin1(name));
            edit->clear();
            QTest::keyClicks(edit, value);
        }
    };
    const QString password = QStringLiteral("long-password");
    // Without a restore engine the page says so.
    fill(QStringLiteral("owner@example.com"), password, QStringLiteral("1234"), QStringLiteral("1234"));
    click(centre, "restoreFromFileButton");
    EXPECT_EQ(messageOf(centre), QStringLiteral("Restoring a backup file is not available in this version."));
    // The form is checked before any file is asked for; the first failing field wins.
    bool engineRan = false;
    // The assignment both records that the engine ran and gives the result true. None of the
    // refused rows may get this far.
    centre->setRestoreEngine([&](AppState &, const BackupCenterScreen::RestoreRequest &) { return engineRan = true; });
    // Each row is wrong in one field and right in the others, so the message can be traced to that
    // field. "owner@example" has no dot in its domain, "seven77" has seven characters, and an
    // empty backup password is allowed.
    const struct {
        QString email, password, pin, confirmation, backupPassword, message;
    } refused[] = {
        {QStringLiteral("owner@example"), password, QStringLiteral("1234"), QStringLiteral("1234"), {},
         QStringLiteral("Enter a valid email address.")},
        {QStringLiteral("owner@example.com"), QStringLiteral("short"), QStringLiteral("1234"), QStringLiteral("1234"), {},
         QStringLiteral("Password must be at least 8 characters.")},
        {QStringLiteral("owner@example.com"), password, QStringLiteral("12a4"), QStringLiteral("12a4"), {},
         QStringLiteral("PIN must contain exactly 4 digits.")},
        {QStringLiteral("owner@example.com"), password, QStringLiteral("123"), QStringLiteral("123"), {},
         QStringLiteral("PIN must contain exactly 4 digits.")},
        {QStringLiteral("owner@example.com"), password, QStringLiteral("1234"), QStringLiteral("4321"), {},
         QStringLiteral("PIN values do not match.")},
        {QStringLiteral("owner@example.com"), password, QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("seven77"),
         QStringLiteral("Backup password must be at least 8 characters. Leave it empty to use the account password.")},
    };
    for (const auto &row : refused) {
        fill(row.email, row.password, row.pin, row.confirmation, row.backupPassword);
        click(centre, "restoreFromFileButton");
        EXPECT_EQ(messageOf(centre), row.message) << row.message.toStdString();
    }
    EXPECT_FALSE(engineRan);
    // Without a backup password of its own the account password opens the file.
    QString usedPassword;
    // Records the password it is given and reports failure, so the page stays open and can be used
    // for the next attempt.
    centre->setRestoreEngine([&](AppState &, const BackupCenterScreen::RestoreRequest &request) {
        usedPassword = request.password;
        return false;
    });
    // The backup password is empty in this call, so the account password has to arrive at the
    // engine.
    fill(QStringLiteral(" Owner@Example.com "), password, QStringLiteral("1234"), QStringLiteral("1234"));
    click(centre, "restoreFromFileButton");
    EXPECT_EQ(usedPassword, password) << messageOf(centre).toStdString();
    // When both are given, the backup's own password wins over the account password.
    fill(QStringLiteral("owner@example.com"), password, QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("other-password"));
    click(centre, "restoreFromFileButton");
    EXPECT_EQ(usedPassword, QStringLiteral("other-password"));
    // A backup without an owner e-mail or of another owner is refused and nothing is written.
    for (const auto &[owner, message] :
         {std::pair{QStringLiteral("someone@else.com"), QStringLiteral("This backup belongs to a different email. Enter the backup owner email.")},
          {QString(), QStringLiteral("This backup has no account-email identity and cannot be used for account recovery.")}}) {
        // The form itself is correct in these two rounds. The refusal has to come from the
        // identity step inside the engine, which compares the typed address with the backup's
        // owner.
        centre->setRestoreEngine(restoredBusiness(folder.database(), owner));
        fill(QStringLiteral("owner@example.com"), password, QStringLiteral("1234"), QStringLiteral("1234"));
        click(centre, "restoreFromFileButton");
        EXPECT_EQ(messageOf(centre), message);
        // The engine saves after the identity step, so the restored shop name must not have
        // reached the settings.
        EXPECT_NE(setting("shop_name"), QStringLiteral("Restored Shop"));
    }
    // After all these refusals the centre has not closed a single time and still has no result, so
    // the owner can correct the form and try again.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(centre->result(), std::nullopt);
    EXPECT_EQ(navigator.top(), centre);
}

// An address in the server field selects the cloud, an empty one the backup file. The button, the
// title and the backup password field have to follow while the text changes, in both directions.
TEST_F(BusinessSetupTest, TheServerFieldSwitchesTheRecoveryBetweenCloudAndFile)
{
    BackupCenterScreen *centre = openRestore();
    ASSERT_NE(centre, nullptr);
    auto *server = centre->findChild<QLineEdit *>(QStringLiteral("recoveryServerInput"));
    auto *button = centre->findChild<QPushButton *>(QStringLiteral("restoreFromFileButton"));
    auto *backupPassword = centre->findChild<QLineEdit *>(QStringLiteral("recoveryBackupPasswordInput"));
    // A function and not a stored text, because the title changes with the server field and is
    // read again each time.
    const auto cardTitle = [&] { return centre->findChild<QLabel *>(QStringLiteral("recoveryModeTitle"))->text(); };
    // Cleared first, so the test starts from file recovery whatever the field held when the page
    // opened.
    server->clear();
    QApplication::processEvents();
    EXPECT_EQ(button->text(), QStringLiteral("Choose backup and login"));
    // Asks whether the field would show within the centre, so the answer does not depend on the
    // state of the window around it.
    EXPECT_TRUE(backupPassword->isVisibleTo(centre));
    EXPECT_TRUE(cardTitle().contains(QStringLiteral("Secure file recovery")));
    QTest::keyClicks(server, QStringLiteral("https://cloud.example.com"));
    QApplication::processEvents();
    EXPECT_EQ(button->text(), QStringLiteral("Cloud restore and login"));
    EXPECT_FALSE(backupPassword->isVisibleTo(centre));
    EXPECT_TRUE(cardTitle().contains(QStringLiteral("Secure cloud recovery")));
    screenshot(&navigator, QStringLiteral("backup_centre_recovery_cloud_en"));
    server->clear();
    QApplication::processEvents();
    EXPECT_EQ(button->text(), QStringLiteral("Choose backup and login"));
}

// ---- Layout pieces ----

TEST(ShowcaseLayouts, TileGridColumnsAndTileWidthsFollowTheWidth)
{
    // Each pair gives the smallest width for a number of columns, and the last argument is the
    // gap. At 850 there are four columns and three gaps, (850 - 30) / 4 = 205; at 849 there are
    // two, (849 - 10) / 2 = 419.5. Below the smallest limit one column is left.
    showcase::TileGridLayout journey({{850, 4}, {520, 2}}, 10);
    EXPECT_EQ(journey.columnsFor(850), 4);
    EXPECT_DOUBLE_EQ(journey.tileWidthFor(850), 205);
    EXPECT_EQ(journey.columnsFor(849), 2);
    EXPECT_DOUBLE_EQ(journey.tileWidthFor(849), 419.5);
    EXPECT_EQ(journey.columnsFor(519), 1);
    // Five columns have four gaps of 12, so 48 is taken off the width before it is divided: (1060
    // - 48) / 5 = 202.4.
    showcase::TileGridLayout rail({{1060, 5}, {600, 2}}, 12);
    EXPECT_EQ(rail.columnsFor(1060), 5);
    EXPECT_DOUBLE_EQ(rail.tileWidthFor(1060), (1060 - 48) / 5.0);
    EXPECT_EQ(rail.columnsFor(600), 2);
    EXPECT_EQ(rail.columnsFor(599), 1);
    showcase::SplitLayout header(860, 1, 1, 18, 14);
    // The limit itself still gives two parts side by side; one point less stacks them.
    EXPECT_TRUE(header.sideBySideFor(860));
    EXPECT_FALSE(header.sideBySideFor(859));
}

TEST(SetupGrid, LinesEveryFortyTwoPointsWithEveryFourthGold)
{
    // The next lines would stand at x = 210 and y = 126, outside an area of 200 by 90. That leaves
    // five upright and three level lines, the upright ones first in the list, so index 5 is the
    // first level line.
    const auto lines = ZeltoSetupGridPainter::lines(QSizeF(200, 90));
    // x = 0, 42, 84, 126, 168 and y = 0, 42, 84.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.at(0).line, QLineF(0, 0, 0, 90));
    EXPECT_EQ(lines.at(4).line, QLineF(168, 0, 168, 90));
    EXPECT_EQ(lines.at(5).line, QLineF(0, 0, 200, 0));
    // Index 4 is the line at 168, four steps of 42 from the edge, and takes the stronger gold
    // look. The comparison through rgb leaves out the opacity, so just the hue is fixed here.
    EXPECT_EQ(lines.at(4).color.rgb(), QColor(0xD8, 0xA3, 0x3E).rgb());
    EXPECT_DOUBLE_EQ(lines.at(4).width, 0.8);
    EXPECT_EQ(lines.at(1).color.rgb(), QColor(Qt::white).rgb());
    EXPECT_DOUBLE_EQ(lines.at(1).width, 0.6);
}

// The backdrop is drawn once for a size and kept; what it paints of any part is that part of it
// whole, and a new size draws it anew.
TEST(SignupBackdrop, APartPaintedAloneIsThatPartOfTheWholeAndANewSizeIsDrawnAnew)
{
    // Grabs the given part, or the whole widget when the rectangle is null, and brings the picture
    // to one fixed format so that equality compares pixels and not storage forms.
    const auto image = [](QWidget &widget, const QRect &part = {}) {
        return widget.grab(part.isNull() ? QRect(QPoint(), widget.size()) : part)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    SignupBackground backdrop;
    backdrop.resize(640, 470);
    // Taken first, so the partial paints below are served from a backdrop that has already been
    // drawn.
    const QImage whole = image(backdrop);
    // A glow and the gold grid lines stand in these parts; they begin inside runs of one colour.
    const QRect parts[] = {{0, 0, 640, 470}, {37, 45, 123, 77}, {600, 430, 40, 40}, {167, 0, 3, 470},
                           {0, 251, 640, 1}, {639, 469, 1, 1}};
    for (const QRect &part : parts)
        EXPECT_EQ(image(backdrop, part), whole.copy(part)) << part.x() << "," << part.y();

    // One size is smaller than before and one larger. The reused backdrop has to equal a new one
    // of that size, which it would not if the kept picture were stretched or cut.
    for (const QSize size : {QSize(300, 200), QSize(1000, 700)}) {
        SignupBackground fresh;
        fresh.resize(size);
        backdrop.resize(size);
        EXPECT_EQ(image(backdrop), image(fresh)) << size.width();
    }
    // Not one colour all over: the gradient, the lines and the glows are there to be kept.
    QSet<QRgb> colours;
    // Looks at every third column of every seventh row. That is 214 by 68 samples, enough to tell
    // a gradient from a plain area without visiting each pixel.
    for (int y = 0; y < whole.height(); y += 7)
        for (int x = 0; x < whole.width(); x += 3)
            colours.insert(whole.pixel(x, y));
    EXPECT_GT(colours.size(), 50);
}

TEST_F(BusinessSetupTest, OutsideRecoveryModeTheCentreAsksForNoIdentity)
{
    // The second argument turns the recovery mode off, as when the centre is opened from a running
    // business.
    auto *centre = new BackupCenterScreen(state, false);
    navigator.push(centre);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(centre->findChild<QLineEdit *>(QStringLiteral("recoveryEmailInput")), nullptr);
    // The encrypted file section takes the backup password instead.
    EXPECT_NE(centre->findChild<QLineEdit *>(QStringLiteral("backupPasswordInput")), nullptr);
    EXPECT_EQ(centre->result(), std::nullopt);
}

// Follows one set of books from the first save: the opening cash has to appear as the owner's
// equity and not as income, so that the profit of the first day comes from trading alone.
TEST_F(BusinessSetupTest, OpeningCashOfTheFirstRunIsEquityAndTheFirstDayShowsTheTradeAlone)
{
    completeItems(8);
    // Not an amount, so the save is refused although all eight required items are there: the
    // opening cash may be left empty but not filled in wrongly.
    type("openingCashInput_IQD", QStringLiteral("abc"));
    save();
    EXPECT_NE(setting("profile_setup_complete"), QStringLiteral("1"));
    // The grouping commas are accepted and the amount is read as 1000000.
    type("openingCashInput_IQD", QStringLiteral("1,000,000"));
    save();
    waitForCompletion();
    ASSERT_EQ(setting("profile_setup_complete"), QStringLiteral("1"));
    DatabaseService &db = folder.database();
    // Stays 0 if no wallet of that name is found; the balance looked up with it would then be 0
    // and the expectation below fails.
    qint64 cash = 0;
    for (const WalletAccount &wallet : db.getWallets())
        if (wallet.name == QStringLiteral("Cash • IQD"))
            cash = wallet.id.value_or(0);
    EXPECT_DOUBLE_EQ(db.getWalletBalances().value(cash), 1000000);

    // One purchase and one sale, both paid from the till.
    Product tea;
    tea.name = QStringLiteral("Tea");
    tea.salePrice = 8000;
    tea.id = db.addProduct(tea);
    PurchaseItem bought;
    // Ten pieces at 5000 make 50000, paid in full from the same wallet, so no debt to a supplier
    // remains.
    bought.product = tea;
    bought.qty = 10;
    bought.unitCost = 5000;
    PurchaseInput purchase;
    purchase.items = {bought};
    purchase.paid = 50000;
    purchase.walletId = cash;
    QString number;
    numbered_documents::createPurchase(db, purchase, &number);
    SaleItem sold;
    sold.product = tea;
    // Four pieces at 8000 make 32000, also paid in full, which leaves six pieces in stock.
    sold.qty = 4;
    sold.unitPrice = 8000;
    InvoiceInput sale;
    sale.items = {sold};
    sale.paid = 32000;
    sale.walletId = cash;
    numbered_documents::createInvoice(db, sale, &number);

    // Debit less credit over every account of the trial balance.
    const auto trialBalance = [&] {
        double total = 0;
        for (const QVariantMap &row : db.getTrialBalance())
            total += row.value(QStringLiteral("balance")).toDouble();
        // Works in hundredths and rounds, so the tiny remainders of adding floating-point numbers
        // do not hide that the books balance.
        return std::round(total * 100);
    };
    QMap<QString, double> statements = db.getFinancialStatements();
    // Sales of 32000 less the cost of the four pieces sold, 4 × 5000 = 20000, give 12000. The six
    // unsold pieces are stock and not yet a cost, so the purchase of 50000 does not count in full.
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("net_profit")), 32000 - 20000);
    // Exactly the opening cash; the profit is reported separately and not added to this figure.
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("equity")), 1000000);
    EXPECT_EQ(trialBalance(), 0.0);

    // The sign gives the direction: capital goes into the wallet and a drawing comes out of it.
    // Both are dealings with the owner, so the equity moves to 1220000 while the profit stays at
    // 12000.
    db.postWalletTransaction(250000, QStringLiteral("IQD"), 1, {}, QStringLiteral("Capital"), owner_money::capitalType, cash);
    db.postWalletTransaction(-30000, QStringLiteral("IQD"), 1, {}, QStringLiteral("Drawing"), owner_money::drawingType, cash);
    statements = db.getFinancialStatements();
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("net_profit")), 12000);
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("equity")), 1000000 + 250000 - 30000);
    // The two owner entries must have counterparts too, otherwise the sum over the accounts would
    // no longer be zero.
    EXPECT_EQ(trialBalance(), 0.0);
}

TEST_F(BusinessSetupTest, OpeningCashStepReadsInEveryLanguageAndTheme)
{
    screenChecks::Options page;
    for (const char *code : {"ku", "ar", "fa", "en", "tr"})
        page.skippedObjectNames << QStringLiteral("languageChoice_") + QLatin1String(code);
    page.allowedWords = keptLatinWords();
    // The restore button under the form draws its label in no pixel of the full-height picture;
    // it is not part of this step.
    page.skippedObjectNames << QStringLiteral("restoreButton");
    // Tall enough to lay the whole form out, the step at the foot of the owner's panel included.
    page.size = QSize(1366, 6400);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("setup_opening_cash"), [&] {
        // The step is looked for on each page that is made, so the readability check cannot pass
        // on a page where it is missing.
        auto setup = std::make_unique<BusinessSetupScreen>(state);
        EXPECT_NE(setup->findChild<QWidget *>(QStringLiteral("openingCashStep")), nullptr);
        return setup;
    }, page);
}

// The story panels are tall only when narrow: on a wide window the page ends with the form,
// not with the height the panels would need at their narrowest.
TEST_F(BusinessSetupTest, ThePageEndsWithTheFormOnAWideWindow)
{
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 720)}) {
        navigator.resize(size);
        for (const char *code : {"en", "ku"}) {
            chooseLanguage(code);
            QApplication::processEvents();
            auto *content = screen->findChild<QWidget *>(QStringLiteral("setupContent"));
            auto *form = screen->findChild<QWidget *>(QStringLiteral("setupForm"));
            ASSERT_NE(content, nullptr);
            ASSERT_NE(form, nullptr);
            // The form is the last section of the content, so its lower edge plus a margin of at
            // most 40 has to cover the content's whole height. More than that would be empty space
            // to scroll through.
            EXPECT_LE(content->height(), form->geometry().bottom() + 40) << size.width() << " " << code;
        }
    }
}

namespace {

// The names of a page's widgets in the order they stand in it.
QStringList namedWidgets(const QWidget *page)
{
    // Gives a page's structure as a list for comparing pages built in different ways. Widgets
    // without a name are skipped, as are those whose names begin with qt_, which Qt uses for its
    // internal parts.
    QStringList names;
    for (const QWidget *widget : page->findChildren<QWidget *>())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            names << widget->objectName();
    return names;
}

void turnUntilWhole(const BusinessSetupScreen *page)
{
    // Stops after 200 turns even if sections are still due, so a page that does not finish cannot
    // hang the run. Callers check sectionsDue afterwards when they depend on a whole page.
    for (int turn = 0; page->sectionsDue() && turn < 200; ++turn)
        QApplication::processEvents();
}

// A data folder the program has started on once, opened again as at the next start.
void startedOnceAndReopened(TempDataFolder &folder)
{
    {
        // The inner block ends this state before the folder is opened again, so the next start
        // does not meet an object still using the database from the first one.
        AppState first{folder.database()};
        first.initialize();
    }
    folder.reopen();
}

// The page made as the program's first window, shown in the navigator and left to turn until whole.
BusinessSetupScreen *showFirstWindowPage(Navigator &navigator, AppState &state)
{
    navigator.resize(1100, 900);
    // Built in stages: the constructor makes the top sections, and the turns below bring the rest.
    // The navigator is shown first, as happens with a real first window.
    auto *page = new BusinessSetupScreen(state, &navigator, PageBuild::FirstScreenFirst);
    navigator.push(page);
    navigator.show();
    turnUntilWhole(page);
    return page;
}

} // namespace

// As the program's first window the page makes its top sections at once and the ones below them
// on the next turns; once whole it is the page made at once, and a rebuild during the turns
// starts them over.
TEST_F(BusinessSetupTest, AsTheFirstWindowThePageShowsItsTopFirstAndEndsWhole)
{
    // The fixture's page was made in one go and serves as the model for the staged ones.
    const QStringList whole = namedWidgets(screen);
    auto *first = new BusinessSetupScreen(state, nullptr, PageBuild::FirstScreenFirst);
    navigator.push(first);
    // No event turn lies between making the page and these checks, so they see just what the
    // constructor built.
    for (const char *name : {"languageGateway", "hero", "heroConsole", "enterpriseControlRail"})
        EXPECT_NE(first->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(first->findChild<QLineEdit *>(QStringLiteral("ownerNameInput")), nullptr);
    EXPECT_TRUE(first->sectionsDue());
    turnUntilWhole(first);
    ASSERT_FALSE(first->sectionsDue());
    // Names and order both have to agree, so a section put in at the wrong place during the turns
    // is noticed.
    EXPECT_EQ(namedWidgets(first), whole);
    EXPECT_EQ(first->findChild<QPushButton *>(QStringLiteral("saveBusinessButton"))->text(),
              screen->findChild<QPushButton *>(QStringLiteral("saveBusinessButton"))->text());
    // The readiness display belongs to a later section; it must have been filled in for an empty
    // form when it was made.
    EXPECT_EQ(first->findChild<QProgressBar *>(QStringLiteral("readinessProgress"))->value(), 0);

    // Whole once, the page is made at once from then on.
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("languageChoice_ku")), Qt::LeftButton);
    EXPECT_FALSE(first->sectionsDue());
    EXPECT_NE(first->findChild<QLineEdit *>(QStringLiteral("ownerNameInput")), nullptr);

    // A second staged page, whose language is switched while most of it is still to come. The
    // state is in Kurdish by now, so the click on English is a real change.
    auto *switched = new BusinessSetupScreen(state, nullptr, PageBuild::FirstScreenFirst);
    navigator.push(switched);
    QTest::mouseClick(switched->findChild<QPushButton *>(QStringLiteral("languageChoice_en")), Qt::LeftButton);
    // The rebuild works in stages as well: after it there are again sections due, and the turns
    // that follow must lead to the same whole page.
    EXPECT_TRUE(switched->sectionsDue());
    turnUntilWhole(switched);
    QApplication::processEvents();
    EXPECT_EQ(namedWidgets(switched), namedWidgets(screen));
}

// The page opens dark at once; while the file's check runs, the event loop goes on (the sections
// below the first screen are made) and the dark theme is stored once the check has passed.
TEST(BusinessSetupStart, WhileTheFileIsCheckedThePageGoesOnAndStoresItsThemeAfter)
{
    // Declared first, so the database folder is destroyed last, after the state and the window
    // that work on it.
    TempDataFolder existing;
    startedOnceAndReopened(existing);
    HeldCheck held;
    // Put in place before initialize, which starts the check. The check does not end until it is
    // let go below, so the time in between can be examined.
    existing.database().setIntegrityCheck(held.check());
    AppState starting{existing.database()};
    starting.initialize();
    ASSERT_TRUE(starting.startupPending());
    // Makes sure the later dark theme is the page's doing and was not already there.
    ASSERT_NE(starting.themeMode, QStringLiteral("dark"));

    // Declared after the state and so destroyed before it, because the page shown here refers to
    // that state.
    Navigator navigator;
    const BusinessSetupScreen *page = showFirstWindowPage(navigator, starting);
    EXPECT_FALSE(page->sectionsDue()) << "the page waited for the check";
    // The page is whole, yet the state must not have changed while the check of the file is
    // undecided.
    EXPECT_NE(starting.themeMode, QStringLiteral("dark"));

    // Created before the check is released, since the signal could otherwise be sent before anyone
    // listens.
    QSignalSpy settled(&starting, &AppState::startupSettled);
    held.letGo();
    ASSERT_TRUE(settled.wait(10000));
    QApplication::processEvents();
    EXPECT_EQ(starting.themeMode, QStringLiteral("dark"));
    EXPECT_EQ(existing.database().getSetting(QStringLiteral("app_theme_mode"), QString()), QStringLiteral("dark"));
}

// Made once the start has settled on the file's pages, while its rows are still being checked, the
// page stores its theme at once: writes go.
TEST(BusinessSetupStart, MadeOnceTheStartSettledOnThePagesThePageStoresItsThemeAtOnce)
{
    TempDataFolder existing;
    startedOnceAndReopened(existing);
    // Holds back the check of the rows, not that of the pages, so the start can settle while the
    // file as a whole is still being looked at.
    HeldRows held;
    existing.database().setTableCheck(held.check());
    AppState starting{existing.database()};
    // Listening begins before initialize, because the start may settle during that very call.
    QSignalSpy settled(&starting, &AppState::startupSettled);
    starting.initialize();
    // Accepts both courses: the signal has already come during initialize, or it arrives within
    // ten seconds. Waiting alone would miss the first one.
    ASSERT_TRUE(settled.count() == 1 || settled.wait(10000));
    // Confirms the situation under test: the start has settled, but the rows are still being
    // checked.
    ASSERT_TRUE(starting.fileCheckPending());
    ASSERT_NE(starting.themeMode, QStringLiteral("dark"));

    Navigator navigator;
    showFirstWindowPage(navigator, starting);
    QApplication::processEvents();
    // The held rows are not released at any point in this test, so the theme must have been stored
    // without waiting for them.
    EXPECT_EQ(starting.themeMode, QStringLiteral("dark"));
    EXPECT_EQ(existing.database().getSetting(QStringLiteral("app_theme_mode"), QString()), QStringLiteral("dark"));
}
