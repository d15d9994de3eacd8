#include "screens/globalization/location_center_screen.h"

#include "services/database/sql.h"

#include "platform/http_client.h"
#include "support/screen_checks.h"

#include "../wallets/screen_helpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace screen_helpers;

namespace {

// Takes the place of the real opener so that clicks on the map buttons launch no browser. The URL
// is recorded before the answer is given, so a refused open still shows up in opened.
class RecordingUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override
    {
        opened << url;
        return accept;
    }
    QList<QUrl> opened;
    // Set to false to make the page believe that the link could not be opened.
    bool accept = true;
};

TEST(LocationRules, CoordinatesLinksAndRefusals)
{
    // Surrounding spaces are dropped and a comma counts as the decimal point, so " 36,19 " gives
    // 36.19.
    EXPECT_EQ(LocationCenterScreen::coordinate(QStringLiteral(" 36,19 ")), 36.19);
    EXPECT_FALSE(LocationCenterScreen::coordinate(QStringLiteral("north")).has_value());
    // With both coordinates present the address is ignored and each number is written with six
    // decimals, whatever separator was typed. Without them the trimmed address is used.
    EXPECT_EQ(LocationCenterScreen::mapText(QStringLiteral("36,19"), QStringLiteral("44,01"), QStringLiteral("Erbil")),
              QStringLiteral("36.190000,44.010000"));
    EXPECT_EQ(LocationCenterScreen::mapText(QString(), QString(), QStringLiteral(" Erbil ")), QStringLiteral("Erbil"));

    const QString address = QStringLiteral("60m Street, Erbil");
    EXPECT_EQ(LocationCenterScreen::googleMapsUri(QString(), QString(), address)->toString(QUrl::FullyEncoded),
              QStringLiteral("https://www.google.com/maps/search/?api=1&query=60m%20Street%2C%20Erbil"));
    EXPECT_EQ(LocationCenterScreen::googleDirectionsUri(QString(), QString(), address)->toString(QUrl::FullyEncoded),
              QStringLiteral("https://www.google.com/maps/dir/?api=1&destination=60m%20Street%2C%20Erbil"));
    // The comma between the coordinates stays literal in the search link but is escaped as %2C in
    // the directions link below, so the two expected strings differ on purpose. Coordinates win
    // over the address in both.
    EXPECT_EQ(LocationCenterScreen::googleMapsUri(QStringLiteral("36,19"), QStringLiteral("44.01"), address)
                  ->toString(QUrl::FullyEncoded),
              QStringLiteral("https://www.google.com/maps/search/?api=1&query=36.19,44.01"));
    EXPECT_EQ(LocationCenterScreen::googleDirectionsUri(QStringLiteral("36,19"), QStringLiteral("44.01"), address)
                  ->toString(QUrl::FullyEncoded),
              QStringLiteral("https://www.google.com/maps/dir/?api=1&destination=36.19%2C44.01"));
    // With no coordinates and a blank address there is nothing to point at, so no link is
    // produced; spaces alone count as blank.
    EXPECT_FALSE(LocationCenterScreen::googleMapsUri(QString(), QString(), QStringLiteral("  ")).has_value());
    EXPECT_FALSE(LocationCenterScreen::googleDirectionsUri(QString(), QString(), QString()).has_value());

    // An empty refusal means that the input is accepted. The limits themselves pass (latitude 90,
    // longitude -180, radius 100000) and values just beyond them fail. Coordinates may both be
    // blank, but not just one of them, and a blank radius is allowed. Each refused row breaks a
    // single rule, so the table does not settle which message wins when several are broken.
    const struct
    {
        const char *name, *address, *latitude, *longitude, *radius, *refusal;
    } cases[] = {
        {"Main", "Erbil", "36,19", "44,01", "250", ""},
        {"Main", "Erbil", "90", "-180", "100000", ""},
        {"Main", "Erbil", "", "", "", ""},
        {"Main", "Erbil", "90.5", "44", "250", "Enter valid latitude and longitude."},
        {"Main", "Erbil", "36", "", "250", "Enter valid latitude and longitude."},
        {"Main", "Erbil", "north", "east", "250", "Enter valid latitude and longitude."},
        {"Main", "Erbil", "36", "181", "250", "Enter valid latitude and longitude."},
        {"Main", "Erbil", "", "", "100001", "The location radius is invalid."},
        {"Main", "Erbil", "", "", "-1", "The location radius is invalid."},
        {" ", "Erbil", "", "", "250", "Location name and address are required."},
        {"Main", " ", "", "", "250", "Location name and address are required."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocationCenterScreen::validationError(QString::fromUtf8(c.name), QString::fromUtf8(c.address),
                                                        QString::fromUtf8(c.latitude), QString::fromUtf8(c.longitude),
                                                        QString::fromUtf8(c.radius)),
                  QString::fromUtf8(c.refusal))
            << c.latitude << " " << c.longitude << " " << c.radius;
    // The switch from two to four columns happens exactly at 780, so both sides of the limit are
    // pinned.
    EXPECT_EQ(LocationCenterScreen::tileColumns(779), 2);
    EXPECT_EQ(LocationCenterScreen::tileColumns(780), 4);
}

class LocationCentreTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    LocationCentreTest()
    {
        // Installed before any test can build a page, so no click reaches a real opener.
        UrlOpener::setInstance(&opener);
        state.shopName = QStringLiteral("Nova");
        state.businessAddress = QStringLiteral("Erbil, 100m Street");
    }
    ~LocationCentreTest() override
    {
        // The page goes first, while the opener is still installed and alive; only then is the
        // global instance cleared, so it never points at a destroyed member.
        page.reset();
        UrlOpener::setInstance(nullptr);
    }

    // Builds the page for the given role, replacing an earlier one. The new page is constructed
    // before the old one is destroyed by the assignment, and widget pointers taken from the old
    // page dangle afterwards.
    LocationCenterScreen &open(bool manager)
    {
        state.managerCenterUnlocked = manager;
        page = std::make_unique<LocationCenterScreen>(state);
        page->resize(1100, 900);
        // Child widgets report isVisible() only when their ancestors are shown, so the visibility
        // checks depend on this call.
        page->show();
        QApplication::processEvents();
        return *page;
    }
    // Gives null when no button has that name; callers use the result directly, so the name must
    // match the page's object name.
    QPushButton *buttonNamed(const char *name) { return page->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QString labelText(const char *name)
    {
        auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
        // Removes the invisible Unicode isolate marks (U+2068 and U+2069) that can surround text
        // of mixed direction, so that tests compare only the readable characters. text() returns a
        // copy, so the label itself is unchanged. A missing label reads as an empty string.
        return label ? label->text().remove(QChar(0x2068)).remove(QChar(0x2069)) : QString();
    }

    RecordingUrlOpener opener;
    std::unique_ptr<LocationCenterScreen> page;
};

TEST_F(LocationCentreTest, WithoutStoredValuesTheShopNameAddressAndDefaultRadiusShow)
{
    open(true);
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("locationName"))->text(), QStringLiteral("Nova"));
    EXPECT_EQ(page->findChild<QPlainTextEdit *>(QStringLiteral("locationAddress"))->toPlainText(),
              QStringLiteral("Erbil, 100m Street"));
    // Nothing is stored yet, so 250 is the page's own default.
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("locationRadius"))->text(), QStringLiteral("250"));
    EXPECT_EQ(labelText("verifiedAddress"), QStringLiteral("Erbil, 100m Street"));
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("lastUpdated"))->isVisible());

    // Without coordinates the coordinates tile and its copy button fall back to the address.
    buttonNamed("copyCoordinates")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Erbil, 100m Street"));
    buttonNamed("openMaps")->click();
    // Stops the test here if nothing was recorded, since the next line indexes the list.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].toString(QUrl::FullyEncoded).endsWith(QStringLiteral("query=Erbil%2C%20100m%20Street")));
    // From here the opener still records but reports failure, which the page must turn into a
    // message in its bar.
    opener.accept = false;
    buttonNamed("openDirections")->click();
    EXPECT_EQ(barText(page.get()), QStringLiteral("نەتوانرا ڕێنمایی ڕێگا بکرێتەوە."));
}

TEST_F(LocationCentreTest, ManagerSavesElevenKeysInOneBatch)
{
    open(true);
    type(page.get(), "locationName", QStringLiteral("Nova Erbil"));
    type(page.get(), "locationLatitude", QStringLiteral("36,19"));
    type(page.get(), "locationLongitude", QStringLiteral("44,01"));
    // The fraction tells rounding from truncation: 250.6 must be stored as 251, not 250.
    type(page.get(), "locationRadius", QStringLiteral("250.6"));
    type(page.get(), "locationHours", QStringLiteral("09:00-21:00"));
    type(page.get(), "locationDelivery", QStringLiteral("Ankawa"));
    type(page.get(), "locationParking", QStringLiteral(" Back gate "));
    click(page.get(), "saveLocation");
    EXPECT_EQ(barText(page.get()), QStringLiteral("لوکەیشن و زانیاری لق پاشەکەوت کران."));
    EXPECT_EQ(setting("location_name"), QStringLiteral("Nova Erbil"));
    // Coordinates are stored as typed, comma included; only the tile further down shows the
    // normalised 36.190000,44.010000.
    EXPECT_EQ(setting("location_latitude"), QStringLiteral("36,19"));
    EXPECT_EQ(setting("location_longitude"), QStringLiteral("44,01"));
    EXPECT_EQ(setting("location_geofence_radius_m"), QStringLiteral("251"));
    EXPECT_EQ(setting("location_parking_notes"), QStringLiteral("Back gate"));
    // The actor is stored as a fixed English word and translated only for display, as the label
    // check below shows.
    EXPECT_EQ(setting("location_updated_by"), QStringLiteral("Manager"));
    EXPECT_TRUE(setting("location_updated_at").endsWith(QLatin1Char('Z')));
    // The address field was not touched, so saving writes back the address it was prefilled with.
    EXPECT_EQ(setting("business_address"), QStringLiteral("Erbil, 100m Street"));
    EXPECT_EQ(state.businessAddress, QStringLiteral("Erbil, 100m Street"));
    // The stored actor reads in the page's language.
    EXPECT_TRUE(labelText("lastUpdated").endsWith(QStringLiteral(" • بەڕێوەبەر"))) << labelText("lastUpdated").toStdString();
    // The tiles are read without reopening the page, so they must already reflect the saved
    // values. The expected order is name, coordinates, delivery, hours.
    QStringList tiles;
    for (QLabel *value : page->findChildren<QLabel *>(QStringLiteral("tileValue")))
        tiles << value->text().remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_EQ(tiles, (QStringList{"Nova Erbil", "36.190000,44.010000", "Ankawa", "09:00-21:00"}));

    // A blank radius is stored as 0; the reopened page reads what was written.
    type(page.get(), "locationRadius", QString());
    // Both coordinates are cleared together, because a single blank one would be refused.
    type(page.get(), "locationLatitude", QString());
    type(page.get(), "locationLongitude", QString());
    click(page.get(), "saveLocation");
    EXPECT_EQ(setting("location_geofence_radius_m"), QStringLiteral("0"));
    // A null QString equals an empty one, so this holds whether the key is stored empty or absent.
    EXPECT_EQ(setting("location_latitude"), QString());
    open(true);
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("locationName"))->text(), QStringLiteral("Nova Erbil"));
    // A stored 0 is kept as a value; the default of 250 applies only when nothing has been stored.
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("locationRadius"))->text(), QStringLiteral("0"));
}

TEST_F(LocationCentreTest, RefusedInputChangesNothing)
{
    open(true);
    const struct
    {
        const char *field;
        QString typed;
        QString message;
    } cases[] = {
        {"locationLatitude", QStringLiteral("90.5"), QStringLiteral("پانی و درێژی جوگرافی دروست بنووسە.")},
        {"locationRadius", QStringLiteral("100001"), QStringLiteral("نیوەتیرەی لوکەیشن هەڵەیە.")},
        {"locationName", QStringLiteral(" "), QStringLiteral("ناوی لوکەیشن و ناونیشان پێویستن.")},
    };
    for (const auto &c : cases) {
        // A fresh page for each row keeps a refused value from spilling into the next one.
        open(true);
        // Valid coordinates come first, so the row's own value, which replaces the field's
        // content, is the only thing wrong.
        type(page.get(), "locationLatitude", QStringLiteral("36"));
        type(page.get(), "locationLongitude", QStringLiteral("44"));
        type(page.get(), c.field, c.typed);
        click(page.get(), "saveLocation");
        EXPECT_EQ(barText(page.get()), c.message) << c.field;
        // The update time is written by a successful save, so its absence shows that the save
        // stopped before storing. The rows share one database, so a write in an earlier row would
        // show here too.
        EXPECT_EQ(setting("location_updated_at"), QString()) << c.field;
        // The button must stay usable so that the user can correct the input and try again.
        EXPECT_TRUE(buttonNamed("saveLocation")->isEnabled());
    }
}

TEST_F(LocationCentreTest, ASaveThatCannotBeWrittenSaysSoAndWritesNothing)
{
    open(true);
    type(page.get(), "locationName", QStringLiteral("Nova Erbil"));
    // The trigger makes SQLite abort each insert into settings, so a save whose input is valid
    // fails at the database. The coordinates are left blank, which validation accepts.
    sql::exec(folder.database().database(),
              QStringLiteral("CREATE TRIGGER settings_down BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    click(page.get(), "saveLocation");
    const QString bar = barText(page.get());
    // The wording of the failure is left open: it only has to be present and differ from the
    // success message.
    EXPECT_FALSE(bar.isEmpty());
    EXPECT_NE(bar, QStringLiteral("لوکەیشن و زانیاری لق پاشەکەوت کران."));
    EXPECT_EQ(setting("location_name"), QString());
    EXPECT_TRUE(buttonNamed("saveLocation")->isEnabled());
    sql::exec(folder.database().database(), QStringLiteral("DROP TRIGGER settings_down"));
}

TEST_F(LocationCentreTest, RegularUsersReadButCannotEdit)
{
    open(false);
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("locationEditor"))->isVisible());
    EXPECT_EQ(labelText("locationRole"), QStringLiteral("بینەر"));
    // Calls the save directly, past the hidden editor, so the refusal has to come from the save
    // itself and not just from the missing button.
    page->_save();
    EXPECT_EQ(setting("location_updated_at"), QString());

    // With neither an address nor coordinates there is nothing to open or copy. The page is
    // reopened so that it is built from the changed state.
    state.businessAddress.clear();
    open(false);
    EXPECT_FALSE(buttonNamed("openMaps")->isEnabled());
    EXPECT_FALSE(buttonNamed("openDirections")->isEnabled());
    EXPECT_FALSE(buttonNamed("copyAddress")->isEnabled());
}

TEST_F(LocationCentreTest, ALanguageSwitchRetranslatesThePageInPlaceAndKeepsWhatWasTyped)
{
    open(true);
    auto *name = page->findChild<QLineEdit *>(QStringLiteral("locationName"));
    // QPointer turns null if its widget is destroyed, which exposes a page that rebuilds its
    // labels and buttons instead of changing their texts.
    QPointer<QLabel> title = page->findChild<QLabel *>(QStringLiteral("locationTitle"));
    QPointer<QPushButton> save = buttonNamed("saveLocation");
    ASSERT_TRUE(name && title && save);
    name->setFocus();
    // Moves the cursor to the end without selecting, so the keys append to "Nova" and give "Nova
    // East". Key events also set the modified flag, which setText() would clear.
    name->end(false);
    QTest::keyClicks(name, QStringLiteral(" East"));
    // Taken before the first switch; a different count later means that widgets were added or lost
    // during retranslation.
    const int widgets = int(page->findChildren<QWidget *>().size());
    const struct
    {
        const char *language, *title, *role, *save;
        Qt::LayoutDirection direction;
    } switches[] = {
        {"tr", "Konum ve Şube Merkezi", "YÖNETİCİ", "Konumu kaydet", Qt::LeftToRight},
        {"en", "Location & Branch Center", "MANAGER", "Save location", Qt::LeftToRight},
        {"fa", "مرکز موقعیت و شعبه", "مدیر", "ذخیره موقعیت", Qt::RightToLeft},
    };
    for (const auto &c : switches) {
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(c.language), QStringLiteral("light"));
        QApplication::processEvents();
        // processEvents() alone may leave deleteLater() objects pending, so they are deleted
        // explicitly here. Otherwise a replaced widget could still be found and counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("locationTitle")), title.data()) << c.language;
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(labelText("locationRole"), QString::fromUtf8(c.role));
        EXPECT_EQ(save->text(), QString::fromUtf8(c.save));
        // The map's name is the same in every language.
        EXPECT_EQ(buttonNamed("openMaps")->text(), QStringLiteral("Google Maps")) << c.language;
        EXPECT_EQ(page->layoutDirection(), c.direction) << c.language;
        EXPECT_EQ(int(page->findChildren<QWidget *>().size()), widgets) << c.language;
        EXPECT_EQ(name->text(), QStringLiteral("Nova East"));
        // Still set only if the page did not write the field again during the switch.
        EXPECT_TRUE(name->isModified());
        // The name tile follows the typed text although nothing has been saved.
        EXPECT_EQ(labelText("tileValue"), QStringLiteral("Nova East"));
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

TEST_F(LocationCentreTest, ReadableInEveryLanguage)
{
    // Values are stored before any page is opened, so the coordinates, hours and last update lines
    // have content to check.
    folder.database().saveSetting(QStringLiteral("location_latitude"), QStringLiteral("36.19"));
    folder.database().saveSetting(QStringLiteral("location_longitude"), QStringLiteral("44.01"));
    folder.database().saveSetting(QStringLiteral("location_opening_hours"), QStringLiteral("09:00-21:00"));
    folder.database().saveSetting(QStringLiteral("location_updated_at"), QStringLiteral("2026-12-15T20:00:00.000Z"));
    folder.database().saveSetting(QStringLiteral("location_updated_by"), QStringLiteral("Manager"));
    screenChecks::Options options;
    // Words that may appear untranslated; "T20" and "000Z" are the lettered pieces of the
    // timestamp stored above.
    options.allowedWords = {"Nova", "Erbil", "100m", "Street", "Google", "Maps", "Latitude", "Longitude", "Manager",
                            "T20", "000Z"};
    // Right to left, only the shop and the address typed in Latin letters stay, and the map's and the
    // coordinates' names, the same in every language.
    screenChecks::Options rtl;
    // "Manager" is left out here, so a stored actor shown untranslated on a right-to-left page is
    // caught.
    rtl.allowedWords = {"Nova", "Erbil", "100m", "Street", "T20", "000Z", "Google", "Maps", "Latitude", "Longitude"};
    QStringList english; // the English page's texts, for the Turkish one
    // English must come before Turkish, because its pass fills the list that the Turkish pass is
    // compared with. The passes before it get an empty list.
    for (const QString &language : {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"),
                                    QStringLiteral("tr")}) {
        screenChecks::useLanguageAndTheme(state, language, QStringLiteral("light"));
        open(true);
        screenChecks::expectReadable(page.get(), QStringLiteral("location_center_") + language,
                                     ZeltoI18n::isRtl(language) ? rtl : options, english);
        if (language == QLatin1String("en"))
            english = screenChecks::visibleTexts(page.get(), options);
    }
    // One more pass covers the dark theme together with the read-only role, neither of which the
    // loop reaches.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("dark"));
    open(false);
    screenChecks::expectReadable(page.get(), QStringLiteral("location_center_ku_dark_user"), rtl);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

} // namespace

// The shop's address, in whatever script it was typed, starts where the page reads from.
TEST_F(LocationCentreTest, TheVerifiedAddressStandsOnThePagesReadingSideWhateverItsScript)
{
    // Each script is paired with pages of both directions, so aligning by the text's own script
    // would fail: the Arabic address must start at the left on an English page, and the Latin one
    // at the right on a Kurdish page.
    for (const char *typed : {"البصرة، شارع الكورنيش", "Erbil, 100m Street"}) {
        state.businessAddress = QString::fromUtf8(typed);
        for (const auto &[language, fromRight] : {std::pair{"tr", false}, std::pair{"en", false}, std::pair{"ku", true}}) {
            SCOPED_TRACE(std::string(language) + " " + typed);
            screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
            // The direction is set for the whole application before the page is built, to match
            // the language under test.
            QApplication::setLayoutDirection(fromRight ? Qt::RightToLeft : Qt::LeftToRight);
            open(false);
            auto *label = page->findChild<QLabel *>(QStringLiteral("verifiedAddress"));
            ASSERT_NE(label, nullptr);
            screenChecks::expectInkOnReadingSide(label, fromRight);
        }
    }
    // The layout direction belongs to the application and outlives the fixture, so it is put back
    // for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}
