/*
 * Tests the invoice branding page on two levels: the plain rules for the social line, the required
 * fields and the partner places, then the page itself. The page tests share a fixture that
 * registers an owner and shows a screen built on the inherited state. They type into fields and
 * click buttons found by object name, then read the preview, the message, the screen's working
 * copy or the stored settings. Picker functions on the screen are replaced by lambdas before the
 * click that calls them, so the tests supply the images themselves.
 */
#include "screens/branding/branding_rules.h"
#include "screens/branding/invoice_branding_screen.h"
#include "support/screen_checks.h"
#include "support/access_screen_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace branding_rules;

namespace {

// Encodes a plain 24 by 24 square as a PNG data address. The same colour gives the same string and
// different colours give different ones, which the tests rely on to compare logos and to provoke
// duplicates.
QString pngDataUri(const QColor &color)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

class InvoiceBrandingTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The owner is registered before the screen is built, so the screen starts from a state that
    // already has one. Showing it and running the events lets the first layout happen before a
    // test clicks anything.
    InvoiceBrandingTest()
    {
        registerOwner();
        screen = std::make_unique<InvoiceBrandingScreen>(state);
        screen->resize(900, 1200);
        screen->show();
        QApplication::processEvents();
    }
    // Empties the field before typing, so an empty text simply clears it. The ASSERT leaves only
    // this helper when the field is missing; the calling test goes on with the failure recorded.
    void type(const char *name, const QString &text)
    {
        auto *edit = screen->findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }
    void click(const char *name)
    {
        auto *button = screen->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString preview(const char *name) { return screen->findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    // The social badges of the preview in their order, each as its mark and its name.
    QStringList socialBadges()
    {
        QApplication::processEvents();
        QStringList shown;
        auto *row = screen->findChild<QWidget *>(QStringLiteral("previewSocial"));
        // Walks the layout instead of searching the children, which gives the badges in layout
        // order and leaves out widgets no longer in it. Items without a widget, such as spacers,
        // are skipped, and a missing row gives an empty list.
        for (int i = 0; row && i < row->layout()->count(); ++i)
            if (QWidget *chip = row->layout()->itemAt(i)->widget())
                shown << chip->findChild<QLabel *>(QStringLiteral("socialBadgeMark"))->text() + QLatin1Char(' ')
                        + chip->findChild<QLabel *>(QStringLiteral("socialBadgeLabel"))->text();
        return shown;
    }

    // Held by pointer so a test can build a second screen after changing the state. As a member of
    // the derived class it is destroyed before the base fixture that the state comes from.
    std::unique_ptr<InvoiceBrandingScreen> screen;
};

} // namespace

TEST(BrandingRules, SavedSocialLinesAreReadByNetwork)
{
    using Fields = QMap<QString, QString>;
    const QString fb = QStringLiteral("facebook"), ig = QStringLiteral("instagram"), tt = QStringLiteral("tiktok"),
                  wa = QStringLiteral("whatsapp");
    const struct
    {
        const char *line;
        // The whole map is compared, so a network filled by mistake fails a case just as a missing
        // one does.
        Fields expected;
    } cases[] = {
        // The studio's own line reads back into the fields it came from.
        {"Facebook: nova.page • WhatsApp: +964750", {{fb, QStringLiteral("nova.page")}, {wa, QStringLiteral("+964750")}}},
        // Labels are matched without case; "fb" and "wa" only as the whole label.
        {"FACEBOOK: a", {{fb, QStringLiteral("a")}}},
        {"Facebook Page: b", {{fb, QStringLiteral("b")}}},
        {"fb: c", {{fb, QStringLiteral("c")}}},
        {"fbpage: d", {}},
        {"Insta: @nova", {{ig, QStringLiteral("@nova")}}},
        {"Tik Tok: @t", {{tt, QStringLiteral("@t")}}},
        {"WA: +964", {{wa, QStringLiteral("+964")}}},
        // A full address has its first colon after the scheme: the whole piece is kept.
        {"https://www.facebook.com/nova", {{fb, QStringLiteral("https://www.facebook.com/nova")}}},
        {"https://wa.me/964750", {{wa, QStringLiteral("https://wa.me/964750")}}},
        // One piece holding two networks' addresses fills both.
        {"https://facebook.com/nova https://instagram.com/nova",
         {{fb, QStringLiteral("https://facebook.com/nova https://instagram.com/nova")},
          {ig, QStringLiteral("https://facebook.com/nova https://instagram.com/nova")}}},
        // Separators mixed, with any spaces around them.
        {"Facebook: a|Instagram: b ;TikTok: c\n  WhatsApp: d",
         {{fb, QStringLiteral("a")}, {ig, QStringLiteral("b")}, {tt, QStringLiteral("c")}, {wa, QStringLiteral("d")}}},
        // A label with nothing after its colon keeps the whole piece.
        {"Facebook:", {{fb, QStringLiteral("Facebook:")}}},
        // A bare name, another service or a phone fills nothing.
        {"Facebook • Telegram: @nova • 0750 123 4567", {}},
        // A later piece replaces an earlier one.
        {"Facebook: old • https://facebook.com/new", {{fb, QStringLiteral("https://facebook.com/new")}}},
        {"", {}},
    };
    // The bullet between pieces takes several bytes in UTF-8; read as Latin-1 it would become
    // other characters and no longer separate them.
    for (const auto &c : cases)
        EXPECT_EQ(parseSavedSocial(QString::fromUtf8(c.line)), c.expected) << c.line;
}

TEST(BrandingRules, TheSocialLineJoinsTheFilledFields)
{
    // Values are trimmed, and one that is blank after trimming drops out together with its label
    // and separator. In the second call the blank second argument leaves no gap: Facebook is
    // followed directly by TikTok.
    EXPECT_EQ(socialPayload({}, {}, {}, QStringLiteral(" +964750 ")), QStringLiteral("WhatsApp: +964750"));
    EXPECT_EQ(socialPayload(QStringLiteral("nova"), QStringLiteral(" "), QStringLiteral("@t"), {}),
              QStringLiteral("Facebook: nova • TikTok: @t"));
    EXPECT_TRUE(socialPayload({}, {}, {}, {}).isEmpty());
}

TEST(BrandingRules, TheNameNeedsTwoCharactersAndThePhoneIsRequired)
{
    // Lengths count after trimming: " A " is one character and refused, and a phone of three
    // spaces counts as none. The last case is accepted, where refusal() holds no value and
    // value_or turns that into the empty text expected.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {" A ", "0750", "ناوی بیزنس / پڕۆژە بنووسە."}, {"AB", "   ", "ژمارەی تەلەفۆنی بیزنس بنووسە."}, {"AB", "0750", ""},
    };
    for (const auto &[name, phone, message] : cases)
        EXPECT_EQ(refusal(QString::fromUtf8(name), QString::fromUtf8(phone)).value_or(QString()), QString::fromUtf8(message)) << name;
    // The wall holds 24 logos: 23 leave one place, and 30 give 0 rather than a negative count.
    EXPECT_EQ(freePartnerPlaces(23), 1);
    EXPECT_EQ(freePartnerPlaces(30), 0);
}

TEST_F(InvoiceBrandingTest, ThePreviewFollowsTheFieldsAndASaveStoresTheProfile)
{
    // A single letter is below the two the name needs, so this save is refused with a message.
    type("businessNameField", QStringLiteral("N"));
    click("saveIdentityButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("ناوی بیزنس / پڕۆژە بنووسە."));
    type("businessNameField", QStringLiteral(" Nova Plus "));
    type("taglineField", QString());
    type("whatsappField", QStringLiteral("+964750"));
    EXPECT_EQ(preview("previewName"), QStringLiteral("Nova Plus"));
    // With the field emptied, the preview falls back to a sample tagline instead of showing a
    // blank.
    EXPECT_EQ(preview("previewTagline"), QStringLiteral("ناسنامەی بازرگانیی Davazerovovu"));
    EXPECT_EQ(socialBadges(), QStringList{QStringLiteral("wa WhatsApp")});
    type("whatsappField", QStringLiteral("  "));
    EXPECT_TRUE(socialBadges().isEmpty());
    // isVisibleTo asks whether the row would show if the screen did, so the result depends on the
    // row being hidden and not on the window.
    EXPECT_FALSE(screen->findChild<QWidget *>(QStringLiteral("previewSocial"))->isVisibleTo(screen.get()));
    type("facebookField", QStringLiteral("nova"));
    type("whatsappField", QStringLiteral("+964750"));
    EXPECT_EQ(socialBadges(), (QStringList{QStringLiteral("f Facebook"), QStringLiteral("wa WhatsApp")}));
    // Clearing Facebook just before the save leaves WhatsApp as the only filled network, which is
    // why the stored line below has one entry.
    type("facebookField", QString());
    click("saveIdentityButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("ناسنامەی Invoice و Estimate بە سەرکەوتوویی پاشەکەوت کرا."));
    EXPECT_EQ(setting("shop_name"), QStringLiteral("Nova Plus"));
    EXPECT_EQ(setting("business_social_line"), QStringLiteral("WhatsApp: +964750"));
    // No e-mail is typed in this test, yet it must still be there after the save.
    EXPECT_EQ(setting("owner_email"), QStringLiteral("aram@example.com"));
    EXPECT_EQ(state.shopName, QStringLiteral("Nova Plus"));
}

TEST_F(InvoiceBrandingTest, LogosArePickedAddedRemovedAndClearedInTheWorkingCopy)
{
    const QString red = pngDataUri(Qt::red);
    const QString blue = pngDataUri(Qt::blue);
    // Stands in for the file picker, so the click gets its image at once and no dialog waits for a
    // user.
    screen->pickMainLogo = [&] { return SafeImageResult::ok(red, 100); };
    click("changeLogoButton");
    EXPECT_EQ(screen->logoData(), red);
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("لۆگۆکە بە قەبارەی پارێزراو ئامادە کرا؛ PDF و ئەپ ڕاناوەستێن."));
    // A failed pick shows its own error text and leaves the logo chosen before it in place.
    screen->pickMainLogo = [] { return SafeImageResult::error(QStringLiteral("too big")); };
    click("changeLogoButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("too big"));
    EXPECT_EQ(screen->logoData(), red);

    // Starts at -1, a value no count of places can have, so a picker that was never called cannot
    // pass for one that was offered 0.
    int offered = -1;
    screen->pickPartnerLogos = [&](int free, const std::function<void(int, int)> &progress) {
        offered = free;
        progress(0, 2);
        progress(2, 2);
        SafeImageBatchResult batch;
        batch.dataUris = {red, blue};
        return batch;
    };
    click("uploadPartnersButton");
    EXPECT_EQ(offered, 24);
    EXPECT_EQ(screen->partnerLogos().size(), 2);
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("2 لوگۆ بە سەرکەوتوویی و بە قەبارەی پارێزراو زیاد کرا."));
    // The picker hands over the same two images again. Both are already on the wall, so nothing is
    // added and the message says so.
    click("uploadPartnersButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("لوگۆکان دووبارە بوون یان سنووری قەبارەی پارێزراو پڕ بووە."));
    // Each logo has a button of this name and findChild returns one of them; here it belongs to
    // the first logo, so red goes and blue stays.
    click("removePartnerButton");
    QApplication::processEvents();
    EXPECT_EQ(screen->partnerLogos(), QStringList{blue});

    // The answer has to be set up before the click, because the click is what opens the
    // confirmation.
    onNextModal([](QDialog *dialog) { QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton); });
    click("clearPartnersButton");
    EXPECT_TRUE(screen->partnerLogos().isEmpty());
    // Nothing is stored until the save.
    EXPECT_TRUE(state.partnerLogos.isEmpty());
    EXPECT_TRUE(state.businessLogoData.isEmpty());
}

TEST_F(InvoiceBrandingTest, AFullWallRefusesTheBatchWithoutOpeningThePicker)
{
    QStringList logos;
    // The red value runs from 0 to 230 in steps of 10, so all 24 images differ and none can be
    // dropped as a duplicate.
    for (int i = 0; i < 24; ++i)
        logos << pngDataUri(QColor(i * 10, 0, 0));
    state.updateBusinessProfile(state.ownerName, state.ownerEmail, state.shopName, QStringLiteral("0750"), {}, {}, {}, {}, {}, {}, {}, logos);
    // The fixture's screen was built while the wall was still empty, so a new one is built to
    // start from the 24 stored logos.
    screen = std::make_unique<InvoiceBrandingScreen>(state);
    screen->show();
    bool opened = false;
    screen->pickPartnerLogos = [&](int, const std::function<void(int, int)> &) {
        opened = true;
        return SafeImageBatchResult::cancelledResult();
    };
    click("uploadPartnersButton");
    // With no place left the refusal comes before the picker is called, so the user does not
    // choose files in vain.
    EXPECT_FALSE(opened);
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("سنووری 24 لوگۆ پڕ بووە. یەکێک بسڕەوە و دووبارە زیاد بکە."));
}

TEST_F(InvoiceBrandingTest, Screenshots)
{
    type("facebookField", QStringLiteral("facebook.com/nova"));
    // Every page built below reads the saved line, so its preview shows the Facebook badge.
    state.businessSocialLine = QStringLiteral("Facebook: facebook.com/nova");
    screenChecks::Options seeded;
    // Typed data in Latin letters, the brand's "Davazerovovu" of the sample tagline, and the social
    // networks' own names over their fields.
    seeded.allowedWords = {QStringLiteral("facebook"), QStringLiteral("com"), QStringLiteral("nova"), QStringLiteral("Nova"),
                           QStringLiteral("Aram"), QStringLiteral("Ali"), QStringLiteral("Erbil"), QStringLiteral("Davazerovovu"),
                           QStringLiteral("Facebook"), QStringLiteral("Instagram"), QStringLiteral("TikTok"), QStringLiteral("WhatsApp")};
    seeded.size = QSize(1200, 1300);
    // Passes a function that builds the page instead of the fixture's screen, so every page made
    // through it starts from the state as it is then.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("invoice_branding"),
                                           [&] { return std::make_unique<InvoiceBrandingScreen>(state); }, seeded);
}

// Labels put on the reading side follow a switch of direction made while the page is open.
TEST_F(InvoiceBrandingTest, LabelsMoveToTheNewReadingSideAfterASwitch)
{
    // Collects the horizontal sides in use among the marked labels; the mask drops the vertical
    // flags. A set with one entry means they all agree. A label left behind would add a second
    // entry, and a page without marked labels would give an empty set, so both fail the
    // comparison.
    const auto sides = [&] {
        QSet<int> found;
        for (QLabel *label : screen->findChildren<QLabel *>())
            if (label->property("alignedToReadingSide").toBool())
                found.insert(int(label->alignment() & (Qt::AlignLeft | Qt::AlignRight)));
        return found;
    };
    ASSERT_EQ(sides(), QSet<int>{int(Qt::AlignRight)});
    // English moves the labels left and Arabic brings them back right, so the change is checked in
    // both directions on the same open page.
    for (const auto &[language, side] : {std::pair{"en", Qt::AlignLeft}, std::pair{"ar", Qt::AlignRight}}) {
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        // Handling one event can post others, so several rounds run before the sides are read.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        EXPECT_EQ(sides(), QSet<int>{int(side)}) << language;
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The logo itself picks a logo, as its button does; while a pick or a save runs, its button shows
// a ring. The social fields are labelled by their networks' names and stand two to a row from a
// box 560 wide.
TEST_F(InvoiceBrandingTest, TheLogoPicksTheButtonsShowARingAndTheSocialFieldsFollowTheWidth)
{
    const QString red = pngDataUri(Qt::red);
    bool ringWhilePicking = false;
    screen->pickMainLogo = [&] {
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("changeLogoButton"));
        // Looked up inside the picker because the ring exists only while the pick runs; after the
        // click it would be too late to see it.
        ringWhilePicking = button->findChild<QWidget *>(QStringLiteral("buttonBusyRing")) != nullptr;
        return SafeImageResult::ok(red, 100);
    };
    auto *logo = screen->findChild<QWidget *>(QStringLiteral("editorLogo"));
    ASSERT_NE(logo, nullptr);
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_EQ(screen->logoData(), red);
    EXPECT_TRUE(ringWhilePicking);
    // The ring must be gone by the time the click returns, since no further events are run before
    // this check.
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("changeLogoButton"))->findChild<QWidget *>(QStringLiteral("buttonBusyRing")),
              nullptr);

    auto *fields = screen->findChild<QWidget *>(QStringLiteral("socialFields"));
    ASSERT_NE(fields, nullptr);
    QStringList labels;
    for (QWidget *cell : fields->findChildren<QWidget *>(QStringLiteral("socialCell")))
        labels << cell->findChild<QLabel *>()->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Facebook"), QStringLiteral("Instagram"), QStringLiteral("TikTok"),
                                   QStringLiteral("WhatsApp")}));
    const struct {
        int width;
        int columns;
    } widths[] = {{900, 2}, {520, 1}};
    for (const auto &w : widths) {
        screen->resize(w.width, 1200);
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        // The limit applies to the box around the fields, not to the screen. This line first
        // confirms that the resize put the box on the expected side of 560, so a failure of the
        // next line alone points to the column choice.
        EXPECT_EQ(fields->parentWidget()->width() >= 560 ? 2 : 1, w.columns) << w.width;
        EXPECT_EQ(fields->property("columns").toInt(), w.columns) << w.width;
    }
}
