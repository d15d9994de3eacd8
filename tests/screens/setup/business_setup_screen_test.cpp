#include "app/navigator.h"
#include "platform/image_picker.h"
#include "screens/login/login_screen.h"
#include "screens/setup/business_setup_screen.h"
#include "support/access_screen_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray pngBytes()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Hands out one PNG for every pick.
class FakePicker : public ImagePicker
{
public:
    FakePicker() { ImagePicker::setInstance(this); }
    ~FakePicker() override { ImagePicker::setInstance(nullptr); }
    std::unique_ptr<PickedImage> pickImage(const Request &) override
    {
        return std::make_unique<MemoryPickedImage>(QStringLiteral("logo.png"), pngBytes());
    }
    std::vector<std::unique_ptr<PickedImage>> pickMultiImage(const Request &) override { return {}; }
};

class BusinessSetupTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    BusinessSetupTest()
    {
        navigator.resize(1100, 900);
        ZeltoI18n::setLanguage(QStringLiteral("en"));
        state.setAppLanguage(QStringLiteral("en"));
        screen = new BusinessSetupScreen(state);
        navigator.push(screen);
        navigator.show();
        QApplication::processEvents();
    }
    void type(const char *name, const QString &text)
    {
        auto *edit = screen->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void save() { QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("saveBusinessButton")), Qt::LeftButton); }
    QString text(const char *name) { return screen->findChild<QLabel *>(QString::fromLatin1(name))->text(); }

    FakePicker picker;
    Navigator navigator;
    BusinessSetupScreen *screen = nullptr;
};

} // namespace

TEST_F(BusinessSetupTest, ValidationStopsAtTheFirstFailedCheckInOrder)
{
    struct Step {
        std::function<void()> fix;
        const char *message;
    };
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
        save();
        EXPECT_EQ(messageOf(screen), QString::fromUtf8(step.message));
    }
    EXPECT_EQ(setting("profile_setup_complete"), QStringLiteral("0"));
}

TEST_F(BusinessSetupTest, ReadinessFollowsTheForm)
{
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("0%"));
    EXPECT_EQ(text("readinessCountLine"), QStringLiteral("0 of 8 required setup items complete"));
    type("ownerNameInput", QStringLiteral("Aram"));
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("13%"));
    type("emailInput", QStringLiteral("a@b.co"));
    type("phoneInput", QStringLiteral("1"));
    EXPECT_EQ(text("consoleReadiness"), QStringLiteral("38%"));
    EXPECT_EQ(text("statusLine"), QStringLiteral("5 required items remain before launch."));
    type("addressInput", QStringLiteral("Erbil"));
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("50%"));
    EXPECT_TRUE(screen->findChild<QLabel *>(QStringLiteral("stepMarker_02"))->property("highlighted").toBool());
    EXPECT_EQ(screen->_setupCompletedSteps(), 4);
    const int expected[] = {0, 13, 25, 38, 50, 63, 75, 88, 100};
    for (int n = 0; n <= 8; ++n)
        EXPECT_EQ(BusinessSetupScreen::readinessPercent(n), expected[n]);
}

TEST_F(BusinessSetupTest, TurkishTextsComeFromTheTable)
{
    EXPECT_EQ(BusinessSetupScreen::_turkishText(QStringLiteral("Passwords do not match.")), QStringLiteral("Parolalar eşleşmiyor."));
    EXPECT_EQ(BusinessSetupScreen::_turkishText(QStringLiteral("No such text")), QStringLiteral("Türkçe çeviri eksik"));
}

TEST_F(BusinessSetupTest, FirstRunRegistersTheOwnerAndOpensTheLogin)
{
    screenshot(&navigator, QStringLiteral("setup_en"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("languageChoice_ku")), Qt::LeftButton);
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(setting("app_language"), QStringLiteral("ku"));
    screenshot(&navigator, QStringLiteral("setup_ku"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("languageChoice_en")), Qt::LeftButton);

    type("ownerNameInput", QStringLiteral(" Aram Ali "));
    type("emailInput", QStringLiteral("Aram@Example.COM "));
    type("passwordInput", QStringLiteral("secret-pass"));
    type("confirmPasswordInput", QStringLiteral("secret-pass"));
    type("pinInput", QStringLiteral("25801"));
    EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("pinInput"))->text(), QStringLiteral("2580"));
    type("confirmPinInput", QStringLiteral("2580"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("logoPicker")), Qt::LeftButton);
    type("businessNameInput", QStringLiteral("Nova"));
    type("phoneInput", QStringLiteral("0750 000 0000"));
    type("addressInput", QStringLiteral("Erbil"));
    EXPECT_EQ(text("readinessPercent"), QStringLiteral("100%"));
    EXPECT_EQ(text("statusTitle"), QStringLiteral("All required setup data is ready"));
    QSignalSpy completed(screen, &BusinessSetupScreen::setupCompleted);
    save();
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(setting("owner_email"), QStringLiteral("aram@example.com"));
    EXPECT_EQ(setting("owner_name"), QStringLiteral("Aram Ali"));
    EXPECT_TRUE(setting("business_logo_data").startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(setting("profile_setup_complete"), QStringLiteral("1"));
    QApplication::processEvents();

    auto *login = qobject_cast<LoginScreen *>(navigator.top());
    ASSERT_NE(login, nullptr);
    QSignalSpy signedIn(login, &LoginScreen::signedIn);
    QTest::keyClicks(login->findChild<QLineEdit *>(QStringLiteral("pinField")), QStringLiteral("2580"));
    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("signInButton")), Qt::LeftButton);
    EXPECT_EQ(signedIn.count(), 1);
}

TEST_F(BusinessSetupTest, TheSetupSwitchesToTheDarkTheme)
{
    EXPECT_EQ(state.themeMode, QStringLiteral("dark"));
    EXPECT_EQ(setting("app_theme_mode"), QStringLiteral("dark"));
}
