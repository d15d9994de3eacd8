#include "app/navigator.h"
#include "core/format/bidi.h"
#include "platform/http_client.h"
#include "platform/image_picker.h"
#include "screens/settings/account_page_frame.h"
#include "screens/shell/home_shell.h"
#include "screens/maintenance/app_update_screen.h"
#include "screens/settings/settings_panels.h"
#include "screens/settings/settings_screen.h"
#include "screens/backup/backup_center_screen.h"
#include "screens/common/placeholder_screen.h"
#include "screens/branding/invoice_branding_screen.h"
#include "screens/sold_sales/sold_sales_screen.h"
#include "screens/suppliers/supplier_invoices_screen.h"
#include "services/database/sql.h"
#include "support/screen_checks.h"
#include "support/access_screen_fixture.h"
#include "support/pin_hashing.h"
#include "widgets/page_title_bar.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/text.h"
#include "widgets/zelto_brand.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QVariantAnimation>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives each non-negative seed its own image, because the pair of seed % 7 and seed / 7 never
// repeats and sets the width and height. Seed 0 gives 12 by 10, seed 8 gives 13 by 11, and seed
// 303 gives 14 by 53. Tests can therefore tell logos apart by comparing their texts.
QString pngDataUri(int seed)
{
    QImage image(12 + seed % 7, 10 + seed / 7, QImage::Format_RGB32);
    // The hue repeats after 360 seeds, so it is the size, not the colour, that guarantees two
    // images differ.
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Takes the part after the first comma of the data URI and decodes it. Base64 has no comma in its
// alphabet, so the section cannot be cut short.
QByteArray pngBytes(int seed)
{
    return QByteArray::fromBase64(pngDataUri(seed).section(QLatin1Char(','), 1).toLatin1());
}

// Hands out a fresh PNG for each single pick and `batch` distinct PNGs for a multiple pick.
class FakePicker : public ImagePicker
{
public:
    // The page reaches the picker through the global instance, so a test has to create the fake
    // before its first click on a logo control and keep it alive until its last one.
    FakePicker() { ImagePicker::setInstance(this); }
    ~FakePicker() override { ImagePicker::setInstance(nullptr); }
    std::unique_ptr<PickedImage> pickImage(const Request &) override
    {
        // Counted before the image is made, so the first single pick uses seed 41 and the second
        // 42, and two picks in a row never return the same logo.
        ++singlePicks;
        // Runs while the page is still inside its pick, which lets a test look at the busy state
        // from within. An empty function is skipped, since calling it would throw.
        if (whilePicking)
            whilePicking();
        return std::make_unique<MemoryPickedImage>(QStringLiteral("logo.png"), pngBytes(40 + singlePicks));
    }
    std::vector<std::unique_ptr<PickedImage>> pickMultiImage(const Request &) override
    {
        ++multiPicks;
        if (whilePicking)
            whilePicking();
        std::vector<std::unique_ptr<PickedImage>> images;
        // The seeds of one batch start at multiPicks * 100: the first pick gives 100, 101, 102 and
        // the second 200, 201, 202. Batches stay distinct from each other as long as `batch` does
        // not exceed 100.
        for (int i = 0; i < batch; ++i)
            images.push_back(std::make_unique<MemoryPickedImage>(QStringLiteral("p%1.png").arg(i), pngBytes(multiPicks * 100 + i)));
        return images;
    }
    // How many images a multiple pick returns, whatever limit the page passes in its request, so a
    // test can offer more than there is room for.
    int batch = 3;
    std::function<void()> whilePicking;
    // Both counters rise when a pick starts, not when it ends, so a pick refused by the page
    // before it reaches the picker leaves them unchanged.
    int singlePicks = 0;
    int multiPicks = 0;
};

// No network in tests: the update page's check fails at once.
class OfflineHttp : public HttpClient
{
public:
    OfflineHttp() { HttpClient::setInstance(this); }
    ~OfflineHttp() override { HttpClient::setInstance(nullptr); }
    // Failing by exception rather than by an empty response sends callers down their error path
    // immediately, with no timeout to wait for.
    Response get(const QUrl &, const Headers &, std::chrono::milliseconds) override { throw Failure("offline"); }
    Response post(const QUrl &, const Headers &, const QByteArray &, std::chrono::milliseconds) override { throw Failure("offline"); }
    Response deleteResource(const QUrl &, const Headers &, std::chrono::milliseconds) override { throw Failure("offline"); }
};

// The bases are built before the members and destroyed after them, so whatever AccessScreenFixture
// holds outlives the navigator and the pages inside it.
class SettingsScreenTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The owner is registered before the first page is built, so the page starts with a business
    // name and an owner to show. The navigator is shown at a fixed size because the layout tests
    // depend on laid-out widgets and on the 900 pixel width.
    SettingsScreenTest()
    {
        registerOwner();
        navigator.resize(900, 900);
        navigator.show();
        open();
    }
    // The language is set through a static call and would otherwise carry over into the next test
    // of the same process, whose expected texts are in Kurdish.
    ~SettingsScreenTest() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }

    // A new settings page as the only page of the navigator.
    void open()
    {
        // Handed to the navigator as a plain pointer and not deleted here. After a second open(),
        // pointers to widgets of the earlier page must not be used any more.
        screen = new SettingsScreen(state);
        navigator.replaceAll(screen);
        flush();
    }
    // Brings the page to rest after an action. Anything that expects a rebuilt page has to come
    // after this call.
    static void flush()
    {
        // Deferred deletions are delivered explicitly and first, because processEvents() alone may
        // leave them pending. Old widgets would then still be found by name beside their
        // replacements.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Sets the language of the texts and the one kept in the state together, so the two cannot
    // disagree while the page redraws itself.
    void useLanguage(const QString &code)
    {
        ZeltoI18n::setLanguage(code);
        state.setAppLanguage(code);
        flush();
    }
    // Looks the widget up anew on each call, matching both name and type, because the page may
    // replace its widgets after a save, a reload or a language change. A miss is recorded as a
    // failure and returns null, so callers that go on to use the pointer need their own ASSERT.
    template <typename T = QWidget>
    T *child(const QString &name)
    {
        auto *found = screen->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Replaces the content of an editor of either kind by clearing it and sending key presses, as
    // a user would. An empty text just leaves the editor cleared.
    void type(const char *name, const QString &text)
    {
        // Uses findChild directly instead of child(), because a miss here is normal: it means the
        // name belongs to a one-line editor, and child() would record a failure.
        if (auto *lines = screen->findChild<QPlainTextEdit *>(QString::fromLatin1(name))) {
            lines->clear();
            QTest::keyClicks(lines, text);
            return;
        }
        auto *edit = child<QLineEdit>(QString::fromLatin1(name));
        // An ASSERT in a helper leaves the helper, not the test that called it, so the test
        // continues after this failure.
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Presses near the top left corner instead of the centre, then flushes, so the caller sees the
    // page after it has reacted.
    void click(const QString &name)
    {
        QWidget *widget = child(name);
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, 4));
        flush();
    }
    // Presses save and waits for the current PIN's check, if one was asked.
    void save()
    {
        press();
        waitForPinChecks();
        flush();
    }
    // Presses without waiting or flushing, which allows a test to look at the page while the PIN
    // check is still pending. Use save() when only the outcome matters.
    void press() { QTest::mouseClick(child<QPushButton>(QStringLiteral("saveSettingsButton")), Qt::LeftButton); }
    QString message() { return messageOf(screen); }
    void chooseWallet(qint64 id)
    {
        auto *choice = child<QComboBox>(QStringLiteral("expenseWalletChoice"));
        // The id is wrapped as a qint64 to compare with the data of the entries. An unknown id
        // makes findData() return -1, and that clears the choice instead of failing.
        choice->setCurrentIndex(choice->findData(QVariant::fromValue(id)));
    }
    void addExpense(const QString &title, const QString &amount)
    {
        type("expenseTitleEditor", title);
        type("expenseAmountEditor", amount);
        // The amount is passed on as typed, separators included, so reading "1,500" as a number is
        // left to the page.
        click(QStringLiteral("addExpenseButton"));
    }
    qint64 count(const char *table)
    {
        // A table name cannot be bound as an SQL parameter, so it is joined into the statement.
        // Callers pass fixed literals.
        return sql::scalar(folder.database().database(), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
    }

    // Declared before the navigator, so it is in place before the first page is built and is
    // withdrawn only after the navigator and its pages are destroyed.
    OfflineHttp http;
    Navigator navigator;
    // The page that the helpers act on. It is not owned here, and a test may point it at another
    // settings page, for instance the one inside the home shell.
    SettingsScreen *screen = nullptr;
};

} // namespace

// The helpers are static and need no page or database, so plain tests without the fixture are
// enough here.
TEST(SettingsRates, TypedRatesAreStoredAsDecimalTexts)
{
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("1,475")), QStringLiteral("1475.0"));
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("1475.5")), QStringLiteral("1475.5"));
    // Zero and negative numbers fall back to "1310", while a text that is no number, or an empty
    // one, falls back to "1310.0". The two spellings differ, and these checks compare text, not
    // value.
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("0")), QStringLiteral("1310"));
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("-3")), QStringLiteral("1310"));
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("abc")), QStringLiteral("1310.0"));
    EXPECT_EQ(SettingsScreen::usdRateText(QString()), QStringLiteral("1310.0"));
    // An empty toman rate becomes "0" and gets no default rate, unlike the dollar rate. A toman
    // wallet then counts as having no rate, which the refused expenses further down rely on.
    EXPECT_EQ(SettingsScreen::tomanRateText(QString()), QStringLiteral("0"));
    EXPECT_EQ(SettingsScreen::tomanRateText(QStringLiteral("92,500")), QStringLiteral("92500.0"));
}

// Each row fixes one decision. "FastPay FIB" holds both names and gives FastPay, so that name is
// tested before FIB. "My fib" shows that letter case is ignored. "Office" of kind "kcard" shows
// that the kind alone can decide, and "Main" of kind "Bank" shows that a bank without a known name
// counts as Cash.
TEST(SettingsWalletMethod, NameAndKindChooseTheMethodInOrder)
{
    const struct {
        const char *name;
        const char *kind;
        const char *method;
    } cases[] = {
        {"FastPay FIB", "Mobile", "FastPay"}, {"My fib", "Bank", "FIB"}, {"Key card", "Card", "K-Card"},
        {"Office", "kcard", "K-Card"},        {"Till", "Cash", "Cash"},  {"Main", "Bank", "Cash"},
    };
    for (const auto &c : cases) {
        WalletAccount wallet;
        wallet.name = QString::fromLatin1(c.name);
        wallet.kind = QString::fromLatin1(c.kind);
        EXPECT_EQ(SettingsScreen::walletMethod(wallet), QString::fromLatin1(c.method)) << c.name;
    }
}

TEST_F(SettingsScreenTest, EveryEditorRoundTrips)
{
    // Written behind the page's back, so open() is needed to build a page that reads it. The
    // stored 120 then comes up as 3600 seconds.
    folder.database().saveSetting(QStringLiteral("security_auto_lock_seconds"), QStringLiteral("120"));
    open();
    EXPECT_EQ(screen->autoLockSeconds(), 3600);
    type("shopEditor", QStringLiteral("Nova Plus"));
    type("phoneEditor", QString());
    // The spaces around this text and around the currency below are there to be trimmed: " Fast "
    // is stored as "Fast" and " usd " as "USD".
    type("taglineEditor", QStringLiteral(" Fast "));
    type("usdRateEditor", QStringLiteral("1,475"));
    type("tomanRateEditor", QStringLiteral("92,500"));
    type("currencyEditor", QStringLiteral(" usd "));
    // The fifth entry of the list, stored below as 86400 seconds.
    child<QComboBox>(QStringLiteral("autoLockChoice"))->setCurrentIndex(4);
    click(QStringLiteral("logoFit_cover"));
    // The slider position is not the stored scale: setting it to 0 is stored as 0.55, so the logo
    // never shrinks to nothing.
    child<QSlider>(QStringLiteral("logoScaleSlider"))->setValue(0);
    save();
    EXPECT_EQ(setting("shop_name"), QStringLiteral("Nova Plus"));
    // Clearing the phone editor stores an empty text, so a save can remove a value and does not
    // keep the earlier one.
    EXPECT_EQ(setting("business_phone"), QString());
    EXPECT_EQ(setting("business_tagline"), QStringLiteral("Fast"));
    EXPECT_EQ(setting("usd_rate"), QStringLiteral("1475.0"));
    EXPECT_EQ(setting("toman_per_usd"), QStringLiteral("92500.0"));
    EXPECT_EQ(setting("currency"), QStringLiteral("USD"));
    EXPECT_EQ(setting("security_auto_lock_seconds"), QStringLiteral("86400"));
    EXPECT_EQ(setting("pdf_logo_fit"), QStringLiteral("cover"));
    EXPECT_EQ(setting("pdf_logo_scale"), QStringLiteral("0.55"));
    EXPECT_EQ(message(), QStringLiteral("ڕێکخستنەکان پاشەکەوت کران"));
    // The page shows the stored values again, the hero included.
    EXPECT_EQ(child<QLabel>(QStringLiteral("heroBusinessName"))->text(), QStringLiteral("Nova Plus"));
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("logoFit_cover"))->isChecked());
    // An empty PIN editor leaves the PIN alone and asks for nothing.
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("2580")));
}

// The address, the services and the social line take two lines: a second line typed into them is
// stored and shown again.
TEST_F(SettingsScreenTest, TheTwoLineEditorsKeepASecondLine)
{
    const struct
    {
        const char *editor, *setting;
    } cases[] = {{"addressEditor", "business_address"}, {"servicesEditor", "business_services"}, {"socialEditor", "business_social_line"}};
    for (const auto &c : cases) {
        auto *edit = child<QPlainTextEdit>(QString::fromLatin1(c.editor));
        ASSERT_NE(edit, nullptr) << c.editor;
        const int line = edit->fontMetrics().lineSpacing();
        // The bounds leave room for frame and margins while ruling out a third line. With a line
        // spacing of 16 the height must be at least 32 and below 72.
        EXPECT_GE(edit->height(), 2 * line) << c.editor;
        EXPECT_LT(edit->height(), 3 * line + 24) << c.editor;
        type(c.editor, QStringLiteral("First"));
        // Return has to insert a line break here and must not press a button or move the focus, or
        // "Second" would end up on the first line.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("Second"));
    }
    // One save covers the three editors. The loop after it finds them again by name, since the
    // page may have replaced them, and so checks the reloaded text and not what was left from
    // typing.
    save();
    for (const auto &c : cases) {
        EXPECT_EQ(setting(c.setting), QStringLiteral("First\nSecond")) << c.setting;
        EXPECT_EQ(child<QPlainTextEdit>(QString::fromLatin1(c.editor))->toPlainText(), QStringLiteral("First\nSecond")) << c.editor;
    }
}

TEST_F(SettingsScreenTest, TheMainCurrencyIsStoredAsANormalisedCode)
{
    // The rows run in order on one page, each saving over the one before. The empty text follows
    // TOMAN and still stores IQD, which shows that it falls back to a default and does not keep
    // the previous code. "us dollar" is no code and falls back as well.
    const struct {
        const char *typed;
        const char *stored;
    } cases[] = {{" usd ", "USD"}, {"irt", "TOMAN"}, {"", "IQD"}, {"us dollar", "IQD"}, {"EUR", "EUR"}};
    for (const auto &c : cases) {
        type("currencyEditor", QString::fromUtf8(c.typed));
        save();
        EXPECT_EQ(setting("currency"), QString::fromLatin1(c.stored)) << c.typed;
    }
}

TEST_F(SettingsScreenTest, AFailedSaveStoresNothingAndSaysSo)
{
    // The trigger lets other keys through and aborts on the dollar rate alone, so the save breaks
    // partway. SQLite fires a BEFORE INSERT trigger for an insert that replaces a row or turns
    // into an update, too.
    sql::exec(folder.database().database(),
              QStringLiteral("CREATE TRIGGER refuse_rates BEFORE INSERT ON settings WHEN NEW.key = 'usd_rate' "
                             "BEGIN SELECT RAISE(ABORT, 'disk refused'); END"));
    type("shopEditor", QStringLiteral("Changed Name"));
    type("usdRateEditor", QStringLiteral("1500"));
    save();
    // The shop name was valid and nothing refused it, yet the old one remains. The settings are
    // therefore written as one unit, and a failure undoes those already written.
    EXPECT_EQ(setting("shop_name"), QStringLiteral("Nova"));
    EXPECT_EQ(message(), QStringLiteral("ڕێکخستنەکان پاشەکەوت نەکران: هەڵەیەکی سیستەم ڕوویدا؛ وردەکارییەکەی لە تۆماری بەرنامەکەدا نووسرا"));
    EXPECT_FALSE(screen->saving());
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("saveSettingsButton"))->isEnabled());
    // The typed name survives the failure, so the owner can try again without typing everything
    // once more.
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("shopEditor"))->text(), QStringLiteral("Changed Name"));

    useLanguage(QStringLiteral("en"));
    // The trigger is still there and the editors kept their values across the language change, so
    // this save fails in the same way. Only the start of the message is compared, because the rest
    // is the detail of the error.
    save();
    EXPECT_TRUE(message().startsWith(QStringLiteral("Settings could not be saved: "))) << message().toStdString();
}

TEST_F(SettingsScreenTest, ChangingThePinAsksForTheCurrentPin)
{
    QStringList asked;
    QString answer = QStringLiteral("1111");
    // Replaces the PIN dialog. The lambda holds references, so a later change of `answer` takes
    // effect without setting it again, and `asked` counts the questions.
    screen->askCurrentPin = [&]() -> std::optional<QString> {
        asked << answer;
        return answer;
    };
    // The form of the new PIN is checked before the current one is asked for, so "12a4" is refused
    // with no question.
    type("pinEditor", QStringLiteral("12a4"));
    save();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(message(), QStringLiteral("PIN دەبێت تەنها 4 ژمارە بێت."));

    type("pinEditor", QStringLiteral("4321"));
    save();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(message(), QStringLiteral("PIN ـەکە هەڵەیە. تکایە دووبارە هەوڵ بدە."));
    // The old PIN still opens after the wrong answer, so a refused check leaves the stored one
    // untouched.
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("2580")));

    answer = QStringLiteral("2580");
    type("pinEditor", QStringLiteral("4321"));
    save();
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("4321")));
    // The editor is emptied after a successful change. Left filled, the next save would count as
    // another PIN change and ask again.
    EXPECT_TRUE(child<QLineEdit>(QStringLiteral("pinEditor"))->text().isEmpty());
}

// Holds the hashing back to look at the page while a save is waiting for it. A save with a new PIN
// goes from asking, through hashing on another thread, to storing or refusing, and nothing may be
// written before the check has ended.
TEST_F(SettingsScreenTest, TheCurrentPinIsHashedBesideTheWindowWhileSaveWaits)
{
    struct Case { QString current; bool opens; };
    // The order matters. The wrong PIN comes first and changes neither the shop name nor the PIN.
    // With the right one first, the shop would already be called "Typed Name" and the check for
    // "Nova" during the wait would fail.
    const QList<Case> cases = {{QStringLiteral("1111"), false}, {QStringLiteral("2580"), true}};
    for (const Case &c : cases) {
        int asked = 0;
        screen->askCurrentPin = [&]() -> std::optional<QString> {
            ++asked;
            return c.current;
        };
        type("shopEditor", QStringLiteral("Typed Name"));
        type("pinEditor", QStringLiteral("4321"));
        // The count is read before pressing, so the check below measures the change made by this
        // one attempt and not the total.
        const QString failuresBefore = setting("pin_failed_attempts");
        {
            // The block ends the hold before the outcome is checked and before the next case
            // creates its own.
            HeldHashing held;
            // Uses press() because save() would wait for a check that is being held, and the state
            // in between could not be seen.
            press();
            auto *button = child<QPushButton>(QStringLiteral("saveSettingsButton"));
            EXPECT_TRUE(screen->saving());
            EXPECT_FALSE(button->isEnabled());
            EXPECT_EQ(button->text(), QStringLiteral("پاشەکەوت دەکرێت..."));
            press();
            EXPECT_EQ(asked, 1) << "no second check while one is hashing";
            EXPECT_EQ(setting("shop_name"), QStringLiteral("Nova"));
            held.letGo();
            waitForPinChecks();
            flush();
            // Exactly one hashing took place, so the second press started none, and its thread is
            // not the application's, so the window stays responsive.
            ASSERT_EQ(held.threads().size(), 1);
            EXPECT_NE(held.threads().first(), QCoreApplication::instance()->thread());
        }
        EXPECT_FALSE(screen->saving());
        EXPECT_TRUE(child<QPushButton>(QStringLiteral("saveSettingsButton"))->isEnabled());
        if (c.opens) {
            EXPECT_EQ(setting("shop_name"), QStringLiteral("Typed Name"));
            EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("4321")));
        } else {
            EXPECT_EQ(message(), QStringLiteral("PIN ـەکە هەڵەیە. تکایە دووبارە هەوڵ بدە."));
            // A wrong PIN given here adds one to the stored count of failed attempts, so the
            // settings page cannot be used to try PINs uncounted.
            EXPECT_EQ(setting("pin_failed_attempts").toInt(), failuresBefore.toInt() + 1);
            EXPECT_EQ(setting("shop_name"), QStringLiteral("Nova"));
            EXPECT_EQ(child<QLineEdit>(QStringLiteral("shopEditor"))->text(), QStringLiteral("Typed Name"));
            EXPECT_EQ(child<QLineEdit>(QStringLiteral("pinEditor"))->text(), QStringLiteral("4321"));
        }
    }
}

// The tooltip names what the next click will do, not the current state, so it changes together
// with the echo mode.
TEST_F(SettingsScreenTest, ThePinVisibilityButtonShowsAndHidesTheDigits)
{
    auto *pin = child<QLineEdit>(QStringLiteral("pinEditor"));
    auto *eye = child<QToolButton>(QStringLiteral("pinVisibilityButton"));
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(eye->toolTip(), QStringLiteral("پیشاندانی PIN"));
    eye->click();
    EXPECT_EQ(pin->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(eye->toolTip(), QStringLiteral("شاردنەوەی PIN"));
}

TEST_F(SettingsScreenTest, ChangingTheRecoveryEmailAsksForThePinAndChecksTheForm)
{
    int asked = 0;
    screen->askCurrentPin = [&]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("2580");
    };
    // An address of the wrong form is refused before the PIN question and leaves the stored one in
    // place. The valid one further down costs one question and is stored in lower case.
    type("emailEditor", QStringLiteral("not-an-email"));
    save();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(setting("owner_email"), QStringLiteral("aram@example.com"));
    type("emailEditor", QStringLiteral("New@Example.com"));
    save();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(setting("owner_email"), QStringLiteral("new@example.com"));
}

TEST_F(SettingsScreenTest, TheCurrentPinDialogIsShownByDefault)
{
    type("pinEditor", QStringLiteral("4321"));
    // Registered before save(), because the dialog opens while the save is running and has to be
    // answered there. No askCurrentPin is set in this test, which is what brings up the real
    // dialog.
    onNextModal([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("currentPinField"))->setText(QStringLiteral("2580"));
        dialog->accept();
    });
    save();
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("4321")));
}

// ---- Quick expense ----

TEST_F(SettingsScreenTest, AQuickExpenseIsRecordedFromTheChosenWalletAndShown)
{
    const qint64 till = folder.database().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("Till"), 1500, 1);
    // The wallet was added directly in the database, so the state has to be reloaded before the
    // page offers it.
    state.reload();
    flush();
    chooseWallet(till);
    EXPECT_EQ(child<QLabel>(QStringLiteral("walletCardName"))->text(), QStringLiteral("Till"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("walletCardBalance"))->text(), QStringLiteral("1,500 IQD"));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("walletCardWalletIcon")), nullptr);

    // Spends the whole balance, 1500 out of 1500, so an expense equal to what is left is accepted
    // and brings the wallet to 0. The spaces around the title are there to be trimmed.
    addExpense(QStringLiteral("  Shop rent "), QStringLiteral("1,500"));
    EXPECT_EQ(message(), QStringLiteral("خەرجی زیاد کرا"));
    ASSERT_EQ(state.expenses.size(), 1);
    const QVariantMap row = sql::selectOne(folder.database().database(), QStringLiteral("SELECT * FROM expenses"));
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("Shop rent"));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("amount")).toDouble(), 1500);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("exchange_rate")).toDouble(), 1);
    EXPECT_EQ(row.value(QStringLiteral("category")).toString(), QStringLiteral("گشتی"));
    EXPECT_EQ(row.value(QStringLiteral("payment_method")).toString(), QStringLiteral("Cash"));
    // The page builds the note by itself from the default category, the payment method and the
    // wallet name. Nothing was typed for it.
    EXPECT_EQ(row.value(QStringLiteral("note")).toString(), QStringLiteral("[گشتی • Cash • Till]"));
    EXPECT_EQ(row.value(QStringLiteral("wallet_id")).toLongLong(), till);
    EXPECT_DOUBLE_EQ(state.walletBalances.value(till), 0);
    // The editors and the wallet choice are emptied; choosing the till again shows what is left.
    EXPECT_TRUE(child<QLineEdit>(QStringLiteral("expenseTitleEditor"))->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(QStringLiteral("expenseAmountEditor"))->text().isEmpty());
    // No wallet stays chosen after an expense, so the next one needs a deliberate choice.
    EXPECT_FALSE(screen->selectedExpenseWalletId().has_value());
    chooseWallet(till);
    EXPECT_EQ(child<QLabel>(QStringLiteral("walletCardBalance"))->text(), QStringLiteral("0 IQD"));
}

TEST_F(SettingsScreenTest, AQuickExpenseFromAForeignWalletIsStoredInTheBaseCurrency)
{
    const qint64 dollars = folder.database().addWallet(QStringLiteral("USD"), QStringLiteral("Bank"), QStringLiteral("FIB dollars"), 100, 1310);
    state.reload();
    flush();
    chooseWallet(dollars);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("walletCardBankIcon")), nullptr);
    addExpense(QStringLiteral("Hosting"), QStringLiteral("20"));
    const QVariantMap row = sql::selectOne(folder.database().database(), QStringLiteral("SELECT * FROM expenses"));
    // The expense is stored in the base currency while the wallet is reduced in its own. At a rate
    // of 1310, 20 dollars are stored as 26200, and the wallet goes from 100 to 80.
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("amount")).toDouble(), 20 * state.usdRate);
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("exchange_rate")).toDouble(), state.usdRate);
    EXPECT_EQ(row.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(row.value(QStringLiteral("payment_method")).toString(), QStringLiteral("FIB"));
    EXPECT_NEAR(state.walletBalances.value(dollars), 80, 1e-9);
    // Only the kind "Bank" itself shows the bank icon.
    const qint64 lowerBank = folder.database().addWallet(QStringLiteral("IQD"), QStringLiteral("bank"), QStringLiteral("Other"), 0, 1);
    state.reload();
    flush();
    chooseWallet(lowerBank);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("walletCardWalletIcon")), nullptr);
}

// Twelve attempts, six cases in two languages, each refused with its own reason, and none may
// leave a row behind.
TEST_F(SettingsScreenTest, AQuickExpenseThePageRefusesSaysWhyInTheInterfaceLanguage)
{
    const qint64 till = folder.database().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("Till"), 1000, 1);
    // Holds far more than the 100 asked of it, so a short balance cannot be the reason for refusal
    // and the missing rate has to be the one reported.
    const qint64 toman = folder.database().addWallet(QStringLiteral("TOMAN"), QStringLiteral("Cash"), QStringLiteral("Tehran box"), 500000, 1);
    state.reload();
    flush();
    struct Case {
        std::optional<qint64> wallet;
        const char *title;
        const char *amount;
        QString ku;
        QString en;
    };
    // The till holds 1000. "1,000.5" is read as 1000.5 and exceeds it by half a unit, so the
    // comparison works on the exact amount and not on a rounded one.
    const Case cases[] = {
        {till, "", "100", QStringLiteral("ناوی خەرجی و بڕی پارەی دروست بنووسە"), QStringLiteral("Write the expense name and a valid amount")},
        {till, "Rent", "abc", QStringLiteral("ناوی خەرجی و بڕی پارەی دروست بنووسە"), QStringLiteral("Write the expense name and a valid amount")},
        {till, "Rent", "0", QStringLiteral("ناوی خەرجی و بڕی پارەی دروست بنووسە"), QStringLiteral("Write the expense name and a valid amount")},
        {till, "Rent", "-5", QStringLiteral("ناوی خەرجی و بڕی پارەی دروست بنووسە"), QStringLiteral("Write the expense name and a valid amount")},
        {till, "Rent", "1,000.5", QStringLiteral("باڵانسی Till بۆ ئەم خەرجییە بەس نییە."),
         QStringLiteral("The balance of Till is insufficient for this expense.")},
        {toman, "Rent", "100", QStringLiteral("نرخی TOMAN دیاری نەکراوە."), QStringLiteral("The rate of TOMAN is not set.")},
    };
    for (const char *language : {"ku", "en"}) {
        useLanguage(QString::fromLatin1(language));
        for (const Case &c : cases) {
            // Chosen again for each case, because the cases use different wallets and a language
            // change may rebuild the list.
            chooseWallet(*c.wallet);
            addExpense(QString::fromLatin1(c.title), QString::fromLatin1(c.amount));
            EXPECT_EQ(message(), QLatin1String(language) == QLatin1String("ku") ? c.ku : c.en) << language << " " << c.amount;
            // The editors keep what was typed.
            EXPECT_EQ(child<QLineEdit>(QStringLiteral("expenseAmountEditor"))->text(), QString::fromLatin1(c.amount));
        }
    }
    EXPECT_EQ(count("expenses"), 0);
}

TEST_F(SettingsScreenTest, WithoutAnyWalletTheQuickExpenseAsksForOne)
{
    // Switching the wallets off, instead of deleting them, shows that inactive ones do not count
    // as available.
    sql::exec(folder.database().database(), QStringLiteral("UPDATE wallets SET is_active = 0"));
    state.reload();
    flush();
    EXPECT_FALSE(child<QComboBox>(QStringLiteral("expenseWalletChoice"))->isEnabled());
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("noExpenseWallet")), nullptr);
    // The add button still reacts without a wallet and explains what is missing, although the
    // wallet list itself is disabled.
    addExpense(QStringLiteral("Rent"), QStringLiteral("10"));
    EXPECT_EQ(message(), QStringLiteral("سەرەتا والێتێک دروست بکە بۆ پارەدانی خەرجی."));
    EXPECT_EQ(count("expenses"), 0);
}

// ---- Logos ----

TEST_F(SettingsScreenTest, PartnerLogosAreAddedRemovedAndStoredOnlyBySave)
{
    FakePicker picker;
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("noPartnerLogos")), nullptr);
    click(QStringLiteral("addPartnerLogoButton"));
    ASSERT_EQ(screen->partnerLogos().size(), 3);
    const QString kept0 = screen->partnerLogos().at(0);
    const QString kept2 = screen->partnerLogos().at(2);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("partnerLogo_2")), nullptr);
    // The stored list is still empty here: picked logos live in the page alone until the save.
    EXPECT_EQ(setting("business_partner_logos"), QStringLiteral("[]"));

    click(QStringLiteral("removePartnerLogo_1"));
    // The list is in parentheses because the preprocessor would take the comma inside the braces
    // as separating macro arguments.
    EXPECT_EQ(screen->partnerLogos(), (QStringList{kept0, kept2}));
    // Removing the middle logo renumbers the rest. The former third one is now number 1, so no
    // thumbnail 2 remains.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("partnerLogo_2")), nullptr);
    save();
    const QJsonArray stored = QJsonDocument::fromJson(setting("business_partner_logos").toUtf8()).array();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).toString(), kept0);
    EXPECT_EQ(stored.at(1).toString(), kept2);
    EXPECT_EQ(state.partnerLogos, (QStringList{kept0, kept2}));
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("partnerLogo_1")), nullptr);
}

// The partner thumbnails flow in a row that wraps, 8 apart, each 88 by 44.
TEST_F(SettingsScreenTest, PartnerLogosFlowEightApart)
{
    QStringList logos;
    for (int i = 0; i < 14; ++i)
        logos << pngDataUri(i);
    // The arguments are matched by position and the logos come last. The names are passed back
    // unchanged so that only the other profile values are cleared.
    state.updateBusinessProfile(state.ownerName, state.ownerEmail, state.shopName, {}, {}, {}, {}, {}, {}, {}, {}, logos);
    flush();
    QList<QWidget *> cells;
    for (int i = 0; i < logos.size(); ++i)
        cells << child(QStringLiteral("partnerLogo_%1").arg(i));
    ASSERT_EQ(cells.size(), 14);
    const auto image = [](QWidget *cell) { return cell->findChild<SafeDataUriImage *>(); };
    ASSERT_NE(image(cells[0]), nullptr);
    EXPECT_EQ(image(cells[0])->size(), QSize(88, 44));
    int rows = 1;
    // Neighbours with different heights on the page mark a new row. Within a row they must lie 96
    // apart, the width of 88 plus the gap of 8, and the absolute value accepts a row laid out from
    // the right as well as from the left.
    for (int i = 1; i < cells.size(); ++i) {
        if (cells[i]->y() != cells[i - 1]->y()) {
            ++rows;
            continue;
        }
        EXPECT_EQ(std::abs(cells[i]->x() - cells[i - 1]->x()), 88 + 8) << i;
    }
    // Fourteen thumbnails in one line would need 14 * 88 + 13 * 8 = 1336 pixels, more than the 900
    // of the window, so a second row must appear.
    EXPECT_GE(rows, 2);
}

TEST_F(SettingsScreenTest, PartnerLogosStopAtTwentyFour)
{
    QStringList logos;
    for (int i = 0; i < 23; ++i)
        logos << pngDataUri(i);
    state.updateBusinessProfile(state.ownerName, state.ownerEmail, state.shopName, {}, {}, {}, {}, {}, {}, {}, {}, logos);
    flush();
    ASSERT_EQ(screen->partnerLogos().size(), 23);
    FakePicker picker;
    // One free place: one of the three picked images is taken.
    click(QStringLiteral("addPartnerLogoButton"));
    EXPECT_EQ(picker.multiPicks, 1);
    ASSERT_EQ(screen->partnerLogos().size(), 24);
    // The 23 earlier logos keep their order, and the accepted image is added at the end.
    EXPECT_EQ(screen->partnerLogos().mid(0, 23), logos);

    auto *add = child<QPushButton>(QStringLiteral("addPartnerLogoButton"));
    // The button stays enabled at the limit so that a click can say why nothing is added. The pick
    // count of 1 after that click shows that the picker was not opened again.
    EXPECT_TRUE(add->isEnabled());
    click(QStringLiteral("addPartnerLogoButton"));
    EXPECT_EQ(message(), QStringLiteral("سنووری 24 لوگۆ پڕ بووە."));
    EXPECT_EQ(picker.multiPicks, 1);
}

TEST_F(SettingsScreenTest, WhileALogoPickRunsTheLogoAndSaveControlsDoNotReact)
{
    state.updateBusinessProfile(state.ownerName, state.ownerEmail, state.shopName, {}, {}, {}, {}, {}, {}, {}, {}, {pngDataUri(3)});
    flush();
    FakePicker picker;
    int checks = 0;
    // Runs inside both picks, the single and the multiple one, so the same busy state is checked
    // for each. The final count of 2 proves that the hook really ran.
    picker.whilePicking = [&] {
        ++checks;
        EXPECT_TRUE(screen->processingImage());
        for (const char *name : {"saveSettingsButton", "addPartnerLogoButton", "changeLogoButton", "logoPreview", "removePartnerLogo_0"})
            EXPECT_FALSE(child(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_EQ(child<QPushButton>(QStringLiteral("changeLogoButton"))->text(), QStringLiteral("وێنە ئامادە دەکرێت..."));
        // A second pick or a save asked for now does nothing.
        screen->pickPartnerLogos();
        // Without a guard in the page, the pick above would call the fake again, which would run
        // this hook again without end. The counts of 1 after both clicks show that neither call
        // got through.
        screen->saveSettings();
    };
    click(QStringLiteral("changeLogoButton"));
    click(QStringLiteral("addPartnerLogoButton"));
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(picker.singlePicks, 1);
    EXPECT_EQ(picker.multiPicks, 1);
    EXPECT_FALSE(screen->processingImage());
    EXPECT_TRUE(child(QStringLiteral("saveSettingsButton"))->isEnabled());
    // One logo was there before and the batch added three. The logo from the single pick is the
    // business logo and does not count here.
    EXPECT_EQ(screen->partnerLogos().size(), 4);
}

TEST_F(SettingsScreenTest, ANewBusinessLogoIsStoredBySave)
{
    FakePicker picker;
    click(QStringLiteral("changeLogoButton"));
    EXPECT_EQ(picker.singlePicks, 1);
    EXPECT_TRUE(screen->businessLogoData().startsWith(QStringLiteral("data:image/")));
    // The page already holds the new logo while the setting is still empty, so leaving without a
    // save would discard it.
    EXPECT_TRUE(setting("business_logo_data").isEmpty());
    save();
    EXPECT_EQ(setting("business_logo_data"), screen->businessLogoData());
    // The logo preview opens the picker as well.
    click(QStringLiteral("logoPreview"));
    EXPECT_EQ(picker.singlePicks, 2);
}

// ---- Section links ----

TEST_F(SettingsScreenTest, SectionLinksOpenTheirPagesAndReloadWhenClosed)
{
    // One row for each link: how to recognise its page, the title expected on the frame, whether
    // the settings page supplies that frame, and whether closing it reloads the state.
    const struct {
        const char *tile;
        std::function<bool(QWidget *)> isPage;
        QString title;
        bool framed; // false: the page brings its own title bar
        bool reloads;
    } links[] = {
        {"openSupplierReceipts", [](QWidget *w) { return qobject_cast<SupplierInvoicesScreen *>(w) != nullptr; },
         QStringLiteral("وەسڵەکانی فرۆشیاران"), true, true},
        {"openInvoiceStudio", [](QWidget *w) { return qobject_cast<InvoiceBrandingScreen *>(w) != nullptr; },
         QStringLiteral("ستودیۆی ناسنامەی وەسڵ"), true, true},
        {"openSoldItems", [](QWidget *w) { return qobject_cast<SoldSalesScreen *>(w) != nullptr; }, QStringLiteral("فرۆشراوەکان"),
         true, true},
        {"openAppUpdate", [](QWidget *w) { return qobject_cast<AppUpdateScreen *>(w) != nullptr; },
         QStringLiteral("نوێکردنەوەی بەرنامە"), false, false},
        {"openBackupCenter",
         [](QWidget *w) {
             auto *backup = qobject_cast<BackupCenterScreen *>(w);
             // The type alone is not enough here: the backup page also has a recovery mode, and it
             // must not open in that mode from the settings.
             return backup && !backup->recoveryMode();
         },
         QStringLiteral("Backup & Sync Center"), false, true},
    };
    int renamed = 0;
    for (const auto &link : links) {
        SCOPED_TRACE(link.tile);
        click(QString::fromLatin1(link.tile));
        ASSERT_EQ(navigator.count(), 2);
        QWidget *top = navigator.top();
        auto *frame = qobject_cast<AccountPageFrame *>(top);
        // A framed page sits inside the frame as its body, while a page with its own title bar is
        // itself the top of the stack.
        QWidget *page = frame ? frame->body() : top;
        EXPECT_TRUE(link.isPage(page));
        // A section not built yet has no title bar of its own and is framed so that the owner can go back.
        EXPECT_EQ(frame != nullptr, link.framed || qobject_cast<PlaceholderScreen *>(page) != nullptr);
        if (frame) {
            EXPECT_EQ(frame->titleBar()->title(), link.title);
        }
        // A change made while the page is open reaches the settings page when it closes.
        const QString name = QStringLiteral("Renamed %1").arg(++renamed);
        // Writes past the state, so state.shopName can only change through a reload. That is how
        // the checks below tell whether one took place.
        folder.database().saveSetting(QStringLiteral("shop_name"), name);
        // Goes back the way the page offers: the button on the frame, otherwise the page's own
        // button, otherwise straight through the navigator.
        if (frame)
            frame->titleBar()->backButton()->click();
        else if (auto *back = top->findChild<QToolButton *>(QStringLiteral("pageBackButton")))
            back->click();
        else
            navigator.pop();
        flush();
        ASSERT_EQ(navigator.count(), 1);
        EXPECT_EQ(navigator.top(), screen);
        if (link.reloads) {
            EXPECT_EQ(state.shopName, name);
            EXPECT_EQ(child<QLabel>(QStringLiteral("heroBusinessName"))->text(), name);
        } else {
            // Closing the update page reloads nothing, so the state keeps the name from the link
            // before it. The backup link that follows brings the state up to date again.
            EXPECT_NE(state.shopName, name);
        }
    }
}

TEST_F(SettingsScreenTest, InTheHomeShellALinkOpensAboveTheShellAndBackReturnsToIt)
{
    auto *shell = new HomeShell(state);
    // Removes the page opened by the fixture, so `screen` must not be used until it is set to the
    // shell's settings page below.
    navigator.replaceAll(shell);
    flush();
    shell->openPage(10);
    flush();
    screen = qobject_cast<SettingsScreen *>(shell->page(10));
    ASSERT_NE(screen, nullptr);
    click(QStringLiteral("openSupplierReceipts"));
    // The link stacks its page on the navigator above the shell and does not replace the page
    // inside the shell, so the count becomes 2.
    ASSERT_EQ(navigator.count(), 2);
    auto *frame = qobject_cast<AccountPageFrame *>(navigator.top());
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(qobject_cast<SupplierInvoicesScreen *>(frame->body()), nullptr);
    frame->titleBar()->backButton()->click();
    flush();
    EXPECT_EQ(navigator.top(), shell);
    // The shell kept its own page index while it was covered, so going back lands on the settings
    // and not on the first page.
    EXPECT_EQ(shell->index(), 10);
}

TEST_F(SettingsScreenTest, WithoutAPageStackALinkSaysTheSectionCouldNotOpen)
{
    useLanguage(QStringLiteral("en"));
    SettingsScreen *inNavigator = screen;
    // This page is a window of its own with no navigator around it, so the link has nothing to
    // open its page on.
    auto alone = std::make_unique<SettingsScreen>(state);
    alone->resize(600, 600);
    alone->show();
    // click() works on `screen`, so it is pointed at the lone page for a moment. It has to be set
    // back before the end, because the lone page is destroyed with this test body.
    screen = alone.get();
    click(QStringLiteral("openSoldItems"));
    EXPECT_TRUE(messageOf(alone.get()).startsWith(QStringLiteral("Could not open the section: "))) << messageOf(alone.get()).toStdString();
    screen = inNavigator;
}

// ---- Credit notes and hero ----

TEST_F(SettingsScreenTest, TheCreditNotePanelCountsOnlyNotesOfActiveInvoices)
{
    auto *figures = child<QWidget>(QStringLiteral("creditNoteFigures"));
    // The Kurdish texts may carry invisible direction marks around numbers and codes. They are
    // removed so that the comparison is about the visible text.
    EXPECT_EQ(format::withoutIsolates(figures->findChild<QLabel *>(QStringLiteral("statusTitle"))->text()), QStringLiteral("0 Credit Note چالاک"));
    EXPECT_EQ(format::withoutIsolates(figures->findChild<QLabel *>(QStringLiteral("statusSubtitle"))->text()),
              QStringLiteral("کۆی بڕی گەڕاوەی وەسڵە چالاکەکان: 0 IQD • Archive: 0"));

    SQLite::Database &db = folder.database().database();
    // Adds an invoice directly to the database and returns its id, which ties the credit notes to
    // it. The voided flag is what decides later whether its notes count as active.
    const auto invoice = [&](const QString &number, bool voided) {
        sql::exec(db,
                  QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, paid, "
                                 "payment_method, is_voided) VALUES (?, 'Walk-in', '2026-03-01T10:00:00.000', 5000, 0, 0, 5000, "
                                 "5000, 'Cash', ?)"),
                  {number, voided ? 1 : 0});
        return sql::lastInsertId(db);
    };
    const auto credit = [&](const QString &number, qint64 invoiceId, double amount) {
        sql::exec(db,
                  QStringLiteral("INSERT INTO credit_notes(credit_no, invoice_id, invoice_no, customer_name, amount, reason, "
                                 "restore_stock, date) VALUES (?, ?, 'INV', 'Walk-in', ?, 'Return', 0, '2026-03-02T10:00:00.000')"),
                  {number, invoiceId, amount});
    };
    const qint64 active = invoice(QStringLiteral("INV-1"), false);
    const qint64 voided = invoice(QStringLiteral("INV-2"), true);
    credit(QStringLiteral("CN-1"), active, 1000);
    credit(QStringLiteral("CN-2"), active, 500.4);
    credit(QStringLiteral("CN-3"), voided, 200);
    state.reload();
    flush();
    const settings_panels::CreditNoteSummary summary = settings_panels::creditNoteSummary(state);
    EXPECT_EQ(summary.activeCount, 2);
    // The notes of the valid invoice add up to 1000 + 500.4 = 1500.4. The 200 on the voided one is
    // left out of this sum and of the active count, yet still counts in the archive of 3.
    EXPECT_DOUBLE_EQ(summary.returnedTotal, 1500.4);
    EXPECT_EQ(summary.archiveCount, 3);

    useLanguage(QStringLiteral("en"));
    // Looked up again, because the language change may have replaced the panel and left the
    // earlier pointer dangling.
    figures = child<QWidget>(QStringLiteral("creditNoteFigures"));
    EXPECT_EQ(figures->findChild<QLabel *>(QStringLiteral("statusTitle"))->text(), QStringLiteral("2 active credit notes"));
    // The sum of 1500.4 is shown without decimals and without a thousands separator. The rounding
    // is for display, and the summary keeps the exact value.
    EXPECT_EQ(figures->findChild<QLabel *>(QStringLiteral("statusSubtitle"))->text(),
              QStringLiteral("Active returned total: 1500 IQD • Archive: 3"));
    // The language is a parameter of this function, so the Arabic text is checked without
    // switching the page.
    EXPECT_EQ(settings_panels::creditNoteSubtitle(summary, QStringLiteral("IQD"), QStringLiteral("ar")),
              QStringLiteral("إجمالي المرتجعات النشطة: 1500 IQD • الأرشيف: 3"));
}

TEST_F(SettingsScreenTest, TheOwnerHeroShowsTheStoredNamesAndAPlaceholderOwner)
{
    EXPECT_EQ(child<QLabel>(QStringLiteral("heroBusinessName"))->text(), QStringLiteral("Nova"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("heroOwnerName"))->text(), QStringLiteral("Aram Ali"));
    // Typing changes the logo preview, not the hero.
    type("shopEditor", QStringLiteral("Typed"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("heroBusinessName"))->text(), QStringLiteral("Nova"));
    EXPECT_EQ(child(QStringLiteral("logoPreview"))->findChild<ZeltoBrandLogo *>()->name(), QStringLiteral("Typed"));
    // An empty owner name is stored, and the hero then shows a general title for the owner in the
    // page's language instead of a blank line.
    folder.database().saveSetting(QStringLiteral("owner_name"), QString());
    state.reload();
    flush();
    EXPECT_EQ(child<QLabel>(QStringLiteral("heroOwnerName"))->text(), QStringLiteral("خاوەنی کاروبار"));
}

TEST_F(SettingsScreenTest, AReloadFromElsewhereReplacesTypedValuesButALanguageChangeKeepsThem)
{
    type("taglineEditor", QStringLiteral("Typed, not saved"));
    // The page redraws its texts and direction for English while the unsaved text stays in the
    // editor, so switching the language costs the owner no typing.
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("taglineEditor"))->text(), QStringLiteral("Typed, not saved"));
    EXPECT_EQ(child<QPushButton>(QStringLiteral("saveSettingsButton"))->text(), QStringLiteral("Save all settings"));
    EXPECT_EQ(child<QScrollArea>(QStringLiteral("settingsScroll"))->widget()->layoutDirection(), Qt::LeftToRight);
    state.reload();
    flush();
    // The tagline was never saved, so the reload brings back the stored empty value over the typed
    // one.
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("taglineEditor"))->text(), QString());
}

TEST_F(SettingsScreenTest, LanguageAndThemeTilesStoreTheChoiceAtOnce)
{
    click(QStringLiteral("languageTile_en"));
    // No save is pressed in this test: the tiles write their setting on the click itself, unlike
    // the editors of the page.
    EXPECT_EQ(setting("app_language"), QStringLiteral("en"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("en"));
    EXPECT_TRUE(child<QWidget>(QStringLiteral("languageTile_en"))->property("selected").toBool());
    click(QStringLiteral("themeOption_dark"));
    EXPECT_EQ(setting("app_theme_mode"), QStringLiteral("dark"));
    EXPECT_TRUE(child<QWidget>(QStringLiteral("themeOption_dark"))->property("selected").toBool());
    click(QStringLiteral("languageTile_ku"));
    EXPECT_EQ(setting("app_language"), QStringLiteral("ku"));
}

// Choosing another language passes the two tiles between their looks over 180 ms.
TEST_F(SettingsScreenTest, ALanguageTileChangesItsLookOverAFifthOfASecond)
{
    // The changes the tiles are given, as each is handed to its tile (a loaded machine may run one
    // to its end before it is looked at).
    struct Watch : QObject
    {
        QStringList seen;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Qt sends this event while a child given its parent in the constructor is still a
            // bare QObject, and the cast would then fail. Animations are noted here when they
            // receive their parent after construction.
            if (event->type() == QEvent::ChildAdded)
                if (auto *change = qobject_cast<QVariantAnimation *>(static_cast<QChildEvent *>(event)->child()))
                    seen << watched->objectName() + QLatin1Char(' ') + QString::number(change->duration());
            // Returning false lets the event go on to the tile, so watching does not alter what it
            // does.
            return false;
        }
    } watch;
    // The Arabic tile is watched too, although it takes no part in the change. Its absence from
    // the list shows that a tile neither left nor chosen is not animated.
    for (const char *name : {"languageTile_en", "languageTile_ku", "languageTile_ar"})
        child<QWidget>(QString::fromLatin1(name))->installEventFilter(&watch);
    click(QStringLiteral("languageTile_en"));
    // Sorted because the order in which the two tiles start is of no interest here.
    watch.seen.sort();
    EXPECT_EQ(watch.seen, (QStringList{QStringLiteral("languageTile_en 180"), QStringLiteral("languageTile_ku 180")}));
    // The change ends by itself (a loaded machine may take longer than its 180 ms to run it).
    for (int waited = 0; waited < 3000 && !child<QWidget>(QStringLiteral("languageTile_en"))->findChildren<QVariantAnimation *>().isEmpty();
         waited += 20)
        QTest::qWait(20);
    // The finished animation is gone from the tile, so repeated choices do not pile up children.
    EXPECT_TRUE(child<QWidget>(QStringLiteral("languageTile_en"))->findChildren<QVariantAnimation *>().isEmpty());
    EXPECT_TRUE(child<QWidget>(QStringLiteral("languageTile_en"))->styleSheet().contains(QStringLiteral("rgba(216,163,62,30)")));
    // The tile left behind ends with no style of its own, so nothing of the faded highlight
    // remains on it.
    EXPECT_TRUE(child<QWidget>(QStringLiteral("languageTile_ku"))->styleSheet().isEmpty());
}

// The logo button turns a ring while an image is prepared, and shows its icon again after.
TEST_F(SettingsScreenTest, TheLogoButtonTurnsARingWhileAnImageIsPrepared)
{
    FakePicker picker;
    int checks = 0;
    picker.whilePicking = [&] {
        ++checks;
        // Found by name inside the button while the pick is running. After the pick the same
        // search must return nothing, so the ring is removed and not just stopped.
        EXPECT_NE(child(QStringLiteral("changeLogoButton"))->findChild<QVariantAnimation *>(QStringLiteral("busySpinner")), nullptr);
    };
    click(QStringLiteral("changeLogoButton"));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(child(QStringLiteral("changeLogoButton"))->findChild<QVariantAnimation *>(QStringLiteral("busySpinner")), nullptr);
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("changeLogoButton"))->icon().isNull());
}

TEST_F(SettingsScreenTest, ReadableInEveryLanguageAndTheme)
{
    const qint64 till = folder.database().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("Till"), 250000, 1);
    state.reload();
    // The owner, the shop and the wallet carry names typed in the page's language, so that every
    // Latin word left on the page is a text of the program.
    const auto typedIn = [&](const QString &language) {
        // Chooses one of five spellings by the language given, in the order Kurdish, Arabic,
        // Persian, English, Turkish. A swapped argument would put a name in the wrong script on
        // the page.
        const auto in = [&](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
            return ZeltoI18n::literalFor(language, QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa),
                                         QString::fromUtf8(en), QString::fromUtf8(tr));
        };
        sql::exec(folder.database().database(), QStringLiteral("UPDATE wallets SET name = ? WHERE id = ?"),
                  {in("قاسەی پێشەوە", "صندوق الواجهة", "صندوق جلو", "Till", "Ön kasa"), till});
        state.updateBusinessProfile(in("ئارام عەلی", "آرام علي", "آرام علی", "Aram Ali", "Aras Ali"), state.ownerEmail,
                                    in("نۆڤا", "نوفا", "نوا", "Nova", "Nova Dükkanı"), state.businessPhone,
                                    in("هەولێر", "أربيل", "اربیل", "Erbil", "Erbil"), {}, {}, {}, {}, {}, {}, {});
    };
    // The allowed words are exceptions to the check for text left in Latin letters. A new Latin
    // word in the page's texts has to be translated or added to this list and to the one in the
    // next test.
    screenChecks::Options options;
    // The two-letter codes of the language picker are shown in Latin letters in every language.
    options.allowedWords = {QStringLiteral("KU"), QStringLiteral("AR"), QStringLiteral("FA"), QStringLiteral("EN"), QStringLiteral("TR")};
    // Latin words that the page's texts keep in every language.
    options.allowedWords << QStringList{QStringLiteral("PIN"), QStringLiteral("Offline"), QStringLiteral("first"), QStringLiteral("Invoice"), QStringLiteral("Estimate"), QStringLiteral("Credit"), QStringLiteral("Note"), QStringLiteral("Upload"), QStringLiteral("upload"), QStringLiteral("Backup"), QStringLiteral("Live"), QStringLiteral("Sync"), QStringLiteral("Import"), QStringLiteral("Dashboard"), QStringLiteral("POS"), QStringLiteral("Dialog"), QStringLiteral("Drawer"), QStringLiteral("Settings"), QStringLiteral("Identity"), QStringLiteral("Studio"), QStringLiteral("Website"), QStringLiteral("footer"), QStringLiteral("Archive"), QStringLiteral("RTL"), QStringLiteral("LTR"), QStringLiteral("Mj"), QStringLiteral("Farsi")};
    screenChecks::expectReadableEverywhere(state, QStringLiteral("settings"), [&] {
        // The names are stored before the page is built, so each page starts with names that match
        // the language in use at that moment.
        typedIn(ZeltoI18n::language());
        return std::make_unique<SettingsScreen>(state);
    }, options);
}

// The whole page with partner logos and a receiving wallet chosen reads in Kurdish and, after a
// live switch, in English.
TEST_F(SettingsScreenTest, TheFilledPageReadsBeforeAndAfterALanguageSwitch)
{
    const qint64 till = folder.database().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("Till"), 250000, 1);
    state.updateBusinessProfile(state.ownerName, state.ownerEmail, state.shopName, state.businessPhone, state.businessAddress, {},
                                {}, {}, QStringLiteral("Fast and friendly"), {}, {}, {pngDataUri(1), pngDataUri(2)});
    flush();
    chooseWallet(till);
    // Tall enough to bring the content below the usual 900 pixels into view, because the
    // readability check looks at the page as it is shown.
    navigator.resize(900, 4800);
    flush();
    screenChecks::Options options;
    options.allowedWords = {QStringLiteral("KU"), QStringLiteral("AR"), QStringLiteral("FA"), QStringLiteral("EN"), QStringLiteral("TR")};
    // Latin words that the page's texts keep in every language.
    options.allowedWords << QStringList{QStringLiteral("PIN"), QStringLiteral("Offline"), QStringLiteral("first"), QStringLiteral("Invoice"), QStringLiteral("Estimate"), QStringLiteral("Credit"), QStringLiteral("Note"), QStringLiteral("Upload"), QStringLiteral("upload"), QStringLiteral("Backup"), QStringLiteral("Live"), QStringLiteral("Sync"), QStringLiteral("Import"), QStringLiteral("Dashboard"), QStringLiteral("POS"), QStringLiteral("Dialog"), QStringLiteral("Drawer"), QStringLiteral("Settings"), QStringLiteral("Identity"), QStringLiteral("Studio"), QStringLiteral("Website"), QStringLiteral("footer"), QStringLiteral("Archive"), QStringLiteral("RTL"), QStringLiteral("LTR"), QStringLiteral("Mj"), QStringLiteral("Farsi")};
    // These texts were entered by the owner and stay as typed in each language, so they are not to
    // be taken for untranslated texts of the program.
    options.enteredTexts = {QStringLiteral("Fast and friendly"), QStringLiteral("Till"), state.shopName, state.ownerName,
                            state.ownerEmail, state.businessAddress};
    options.size = navigator.size();
    // Seen whole, in the program's light theme, the page shows the contrast of every banner, tile
    // and partner-logo remove symbol at once (the page was made before a theme was on the program:
    // it is switched there and back).
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("dark"));
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
    // The wallet is chosen again after each switch, so that the wallet card is part of what is
    // checked even if the switch reset the choice.
    chooseWallet(till);
    flush();
    screenChecks::expectReadable(&navigator, QStringLiteral("settings_ku"), options);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("dark"));
    chooseWallet(till);
    flush();
    screenChecks::expectReadable(&navigator, QStringLiteral("settings_ku_dark"), options);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QStringLiteral("light"));
    chooseWallet(till);
    flush();
    screenChecks::expectReadable(&navigator, QStringLiteral("settings_en"), options);
    // Leaves Kurdish and the light theme behind. The fixture's destructor sets the language back
    // but not the theme, which could otherwise carry over into later tests.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

