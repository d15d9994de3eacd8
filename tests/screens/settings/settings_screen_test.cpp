#include "screens/settings/settings_screen.h"
#include "support/access_screen_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SettingsScreenTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    SettingsScreenTest()
    {
        registerOwner();
        screen = std::make_unique<SettingsScreen>(state);
        screen->resize(900, 900);
        screen->show();
        QApplication::processEvents();
    }
    void type(const char *name, const QString &text)
    {
        auto *edit = screen->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void save() { QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("saveSettingsButton")), Qt::LeftButton); }

    std::unique_ptr<SettingsScreen> screen;
};

} // namespace

TEST(SettingsRates, TypedRatesAreStoredAsDecimalTexts)
{
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("1,475")), QStringLiteral("1475.0"));
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("1475.5")), QStringLiteral("1475.5"));
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("0")), QStringLiteral("1310"));
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("-3")), QStringLiteral("1310"));
    EXPECT_EQ(SettingsScreen::usdRateText(QStringLiteral("abc")), QStringLiteral("1310.0"));
    EXPECT_EQ(SettingsScreen::usdRateText(QString()), QStringLiteral("1310.0"));
    EXPECT_EQ(SettingsScreen::tomanRateText(QString()), QStringLiteral("0"));
    EXPECT_EQ(SettingsScreen::tomanRateText(QStringLiteral("92,500")), QStringLiteral("92500.0"));
}

TEST_F(SettingsScreenTest, EveryEditorRoundTrips)
{
    folder.database().saveSetting(QStringLiteral("security_auto_lock_seconds"), QStringLiteral("120"));
    screen = std::make_unique<SettingsScreen>(state);
    screen->show();
    EXPECT_EQ(screen->autoLockSeconds(), 3600);
    type("shopEditor", QStringLiteral("Nova Plus"));
    type("phoneEditor", QString());
    type("taglineEditor", QStringLiteral(" Fast "));
    type("usdRateEditor", QStringLiteral("1,475"));
    type("tomanRateEditor", QStringLiteral("92,500"));
    type("currencyEditor", QStringLiteral(" usd "));
    screen->findChild<QComboBox *>(QStringLiteral("autoLockChoice"))->setCurrentIndex(4);
    screen->findChild<QComboBox *>(QStringLiteral("logoFitChoice"))->setCurrentIndex(1);
    screen->findChild<QSlider *>(QStringLiteral("logoScaleSlider"))->setValue(0);
    save();
    EXPECT_EQ(setting("shop_name"), QStringLiteral("Nova Plus"));
    EXPECT_EQ(setting("business_phone"), QString());
    EXPECT_EQ(setting("business_tagline"), QStringLiteral("Fast"));
    EXPECT_EQ(setting("usd_rate"), QStringLiteral("1475.0"));
    EXPECT_EQ(setting("toman_per_usd"), QStringLiteral("92500.0"));
    EXPECT_EQ(setting("currency"), QStringLiteral("usd"));
    EXPECT_EQ(setting("security_auto_lock_seconds"), QStringLiteral("86400"));
    EXPECT_EQ(setting("pdf_logo_fit"), QStringLiteral("cover"));
    EXPECT_EQ(setting("pdf_logo_scale"), QStringLiteral("0.55"));
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("ڕێکخستنەکان پاشەکەوت کران"));
    // An empty PIN editor leaves the PIN alone and asks for nothing.
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("2580")));
    screenshot(screen.get(), QStringLiteral("settings_ku"));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.setAppLanguage(QStringLiteral("en"));
    screenshot(screen.get(), QStringLiteral("settings_en"));
}

TEST_F(SettingsScreenTest, ChangingThePinAsksForTheCurrentPin)
{
    QStringList asked;
    QString answer = QStringLiteral("1111");
    screen->askCurrentPin = [&]() -> std::optional<QString> {
        asked << answer;
        return answer;
    };
    type("pinEditor", QStringLiteral("12a4"));
    save();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("PIN دەبێت تەنها 4 ژمارە بێت."));

    type("pinEditor", QStringLiteral("4321"));
    save();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("PIN ـەکە هەڵەیە. تکایە دووبارە هەوڵ بدە."));
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("2580")));

    answer = QStringLiteral("2580");
    type("pinEditor", QStringLiteral("4321"));
    save();
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("4321")));
    EXPECT_TRUE(screen->findChild<QLineEdit *>(QStringLiteral("pinEditor"))->text().isEmpty());
}

TEST_F(SettingsScreenTest, ChangingTheRecoveryEmailAsksForThePinAndChecksTheForm)
{
    int asked = 0;
    screen->askCurrentPin = [&]() -> std::optional<QString> {
        ++asked;
        return QStringLiteral("2580");
    };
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
    onNextModal([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("currentPinField"))->setText(QStringLiteral("2580"));
        dialog->accept();
    });
    save();
    EXPECT_TRUE(state.verifySecurityPin(QStringLiteral("4321")));
}
