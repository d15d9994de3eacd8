/*
 * Checks the screenChecks functions by giving them small widget trees or strings whose verdict is
 * known beforehand. The fixture owns one page with a vertical layout in the light Kurdish look; a
 * test adds labels, buttons or tabs to it, calls a check and compares the returned list of faults
 * by its size and by the object name written in the messages. Tests that run through a table of
 * cases build a new host widget per case, so one case cannot add faults to another. Style sheet,
 * language and direction belong to the whole process, so the fixture puts them back after each
 * test.
 */
#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "support/screen_checks.h"
#include "widgets/icon.h"
#include "widgets/theme_apply.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A small page in the light theme; the checks run on what it draws.
class ScreenChecksTest : public ::testing::Test
{
protected:
    ScreenChecksTest()
    {
        // The sheet has to be read before the theme is applied; read afterwards it could already
        // be the theme's, and the destructor would then restore the wrong one.
        m_sheet = qApp->styleSheet();
        applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
        page.resize(420, 300);
        layout = new QVBoxLayout(&page);
    }
    // This body runs before the members are destroyed, so page and its children are still alive
    // while the application's sheet is swapped back.
    ~ScreenChecksTest() override
    {
        qApp->setStyleSheet(m_sheet);
        // Direction and language go back to fixed values, left to right and Kurdish, not to what
        // they were on entry.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
    }
    // The label becomes a child of page, which deletes it, so callers use the pointer only to name
    // or change it. With the default style the label has no rules of its own and takes the
    // application's look.
    QLabel *addLabel(const QString &text, const QString &style = {})
    {
        auto *label = new QLabel(text, &page);
        label->setStyleSheet(style);
        layout->addWidget(label);
        return label;
    }

    QWidget page;
    // Set in the constructor body and owned by page through its parent argument; tests add to it
    // and never delete it.
    QVBoxLayout *layout;

private:
    // What the application's style sheet was before this test changed it.
    QString m_sheet;
};

// The first half shows that readable labels give no faults, so the two faults counted later can
// come only from the two widgets added in between.
TEST_F(ScreenChecksTest, ReadableTextPassesAndFaintOrBlankTextFails)
{
    addLabel(QStringLiteral("فرۆشتن"));
    addLabel(QStringLiteral("کڕیار"), QStringLiteral("color: #555555;"));
    EXPECT_TRUE(screenChecks::legibilityFaults(&page).isEmpty()) << screenChecks::legibilityFaults(&page).join('\n').toStdString();

    // #C8C8C8 on white is about 1.7:1, far below what text of any size needs here. Both colours
    // are fixed in the label's own sheet, so the result does not hang on the theme.
    auto *faint = addLabel(QStringLiteral("ناوی کڕیار"), QStringLiteral("color: #C8C8C8; background: white;"));
    faint->setObjectName(QStringLiteral("faint"));
    auto *blank = new QPushButton(QStringLiteral("پاشەکەوت"), &page);
    blank->setObjectName(QStringLiteral("blank"));
    // Letters and fill share one colour, a ratio of 1:1, so drawing the text changes no pixel. The
    // check reports this in words of its own, "draws no pixels", apart from a low ratio.
    blank->setStyleSheet(QStringLiteral("background: #D8A33E; color: #D8A33E;"));
    layout->addWidget(blank);
    page.show();
    // Lets the layout place the two new widgets before they are measured.
    QApplication::processEvents();

    const QStringList faults = screenChecks::legibilityFaults(&page);
    // The size is asserted first because at(0) and at(1) below need both entries. Faults are
    // expected in the order the widgets were added: faint, then blank.
    ASSERT_EQ(faults.size(), 2) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.at(0).contains(QLatin1String("#faint"))) << faults.at(0).toStdString();
    EXPECT_TRUE(faults.at(1).contains(QLatin1String("#blank"))) << faults.at(1).toStdString();
    EXPECT_TRUE(faults.at(1).contains(QLatin1String("draws no pixels"))) << faults.at(1).toStdString();
}

TEST_F(ScreenChecksTest, LargeTextNeedsThreeToOne)
{
    // #8A8A8A on white is 3.45:1: enough at 24 px, too little at 12 px.
    addLabel(QStringLiteral("کۆی گشتی"), QStringLiteral("color: #8A8A8A; background: white; font-size: 24px;"));
    EXPECT_TRUE(screenChecks::legibilityFaults(&page).isEmpty());
    addLabel(QStringLiteral("کۆی گشتی"), QStringLiteral("color: #8A8A8A; background: white; font-size: 12px;"));
    page.hide();
    // The two labels differ only in font size, so a single fault means that the 24 px one still
    // passes at 3.45:1 while the 12 px one is held to a stricter ratio.
    EXPECT_EQ(screenChecks::legibilityFaults(&page).size(), 1);
}

// An icon is a character from the private use area, so whether it shows depends on the font of the
// label that holds it. The same character is tested in both faces.
TEST_F(ScreenChecksTest, AnIconLabelNeedsTheIconFace)
{
    // icons::label gives the label the icon face, which is why this one passes with the very
    // character that fails below.
    QLabel *icon = icons::label(icons::glyph::search, Qt::black, 22, &page);
    layout->addWidget(icon);
    EXPECT_TRUE(screenChecks::glyphFaults(&page).isEmpty()) << screenChecks::glyphFaults(&page).join('\n').toStdString();
    // A label that shows an icon character in the text face draws an empty box.
    auto *boxed = addLabel(QString(QChar(icons::glyph::search)));
    boxed->setObjectName(QStringLiteral("boxed"));
    const QStringList faults = screenChecks::glyphFaults(&page);
    // One fault, not two: the proper icon label is still on the page and must stay unreported.
    ASSERT_EQ(faults.size(), 1);
    EXPECT_TRUE(faults.first().contains(QLatin1String("#boxed")));
    EXPECT_TRUE(faults.first().contains(QLatin1String("U+E8B6")));
}

TEST_F(ScreenChecksTest, EveryIconTheProgramNamesIsInTheIconFont)
{
    // Just the glyphs listed here are looked up, so an icon newly used by the program is covered
    // once it is added to this list.
    const QList<char32_t> used = {icons::glyph::search,   icons::glyph::verified, icons::glyph::pointOfSale,
                                  icons::glyph::receiptLong, icons::glyph::manageAccounts, icons::glyph::download};
    EXPECT_TRUE(screenChecks::missingIconGlyphs(used).isEmpty());
    // The counterpart that shows the check can fail: a code the font lacks comes back in the
    // result.
    EXPECT_EQ(screenChecks::missingIconGlyphs({0xE005}), QList<char32_t>{0xE005});
}

// A button as the pages build them, given its icon directly in one colour.
struct IconCase
{
    // Shown through SCOPED_TRACE, so a failing case can be told from the others.
    const char *name;
    QString style;    // the button's own style sheet; empty for the application's look
    bool flat;
    bool checkable;
    // Must be true for checked to have an effect.
    bool checked;
    bool enabled;
    // The colour the icon is drawn in, whatever the button's state or text colour.
    QColor color;
    // The expected verdict: true wants no fault at all, false wants exactly one that names the
    // button.
    bool visible;
};

// Each case puts one button on a host of its own and asks whether its icon can be told from what
// lies under it: the theme's fill, the page seen through a flat button, or a fill from the
// button's own sheet.
TEST_F(ScreenChecksTest, AnIconMustStandOutFromTheButtonUnderIt)
{
    const QColor gold = ZeltoColors::accent;
    const QColor ink = ZeltoColors::inkOnAccent;
    // The accent colour adjusted for a contrast of 3.3, for places where the plain accent would be
    // too pale.
    const QColor deepGold = ZeltoContrast::readable(gold, 3.3);
    // The last two cases show the range: white on #0B6B3A is about 6.6:1 and passes, while the
    // icon in #2EB86C on a fill of #2EB86C is 1:1 and fails.
    const IconCase cases[] = {
        // Plain push buttons carry the accent fill: a gold icon on it vanishes.
        {"gold on the gold fill", {}, false, false, false, true, gold, false},
        {"ink on the gold fill", {}, false, false, false, true, ink, true},
        {"white on the gold fill", {}, false, false, false, true, Qt::white, false},
        // A flat button shows the page: the deepened gold stands out, a pale grey does not.
        {"deep gold on a flat button", {}, true, false, false, true, deepGold, true},
        {"pale grey on a flat button", {}, true, false, false, true, QColor(0xE4, 0xE4, 0xE4), false},
        // A chip chosen takes the gold fill, one not chosen the soft tint.
        {"ink on a chosen chip", {}, false, true, true, true, ink, true},
        {"gold on a chosen chip", {}, false, true, true, true, gold, false},
        {"text colour on a chip not chosen", {}, false, true, false, true, ZeltoTheme::light(QStringLiteral("ku")).text, true},
        // A disabled button draws its icon greyed, as the style does: not held to contrast.
        {"gold on a disabled gold button", QStringLiteral("background: #D8A33E;"), false, false, false, false, gold, true},
        // The button's own fill counts, not the page.
        {"white on a green fill", QStringLiteral("background: #0B6B3A; color: white;"), false, false, false, true, Qt::white, true},
        {"green on a green fill", QStringLiteral("background: #2EB86C;"), false, false, false, true, QColor(0x2E, 0xB8, 0x6C), false},
    };
    for (const IconCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(300, 120);
        auto *column = new QVBoxLayout(&host);
        auto *button = new QPushButton(QStringLiteral("پاشەکەوت"), &host);
        button->setObjectName(QStringLiteral("probe"));
        button->setStyleSheet(c.style);
        button->setFlat(c.flat);
        // Has to come before setChecked, which Qt ignores on a button that is not checkable; the
        // "chosen chip" cases would otherwise be measured unchosen.
        button->setCheckable(c.checkable);
        button->setChecked(c.checked);
        button->setEnabled(c.enabled);
        button->setIcon(icons::icon(icons::glyph::add, c.color, 22));
        button->setIconSize(QSize(22, 22));
        column->addWidget(button);
        // The host is never shown by the test, so the check has to cope with a widget that is not
        // on the screen.
        const QStringList faults = screenChecks::iconFaults(&host);
        if (c.visible) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        } else {
            // A wrong count ends the whole test here, since first() needs an entry; the cases
            // after it are then not run.
            ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
            EXPECT_TRUE(faults.first().contains(QLatin1String("icon not visible: QPushButton#probe"))) << faults.first().toStdString();
        }
        // Leaving the icon out to measure it puts it back afterwards.
        EXPECT_FALSE(button->icon().isNull());
    }
}

// A button without a caption has no text to identify it, so the fault must carry the tooltip. The
// two tinted buttons beside it show that a coloured icon passes when the button is made by
// icons::tintedButton.
TEST_F(ScreenChecksTest, AnIconOnlyButtonIsNamedByItsTooltipAndTintedButtonsPass)
{
    auto *hidden = new QPushButton(&page);
    hidden->setObjectName(QStringLiteral("goldOnGold"));
    hidden->setToolTip(QStringLiteral("زیادکردن"));
    // Accent icon on a plain button, whose fill is the accent too. The tinted button added below
    // uses the same glyph and colour and still passes.
    hidden->setIcon(icons::icon(icons::glyph::add, ZeltoColors::accent, 20));
    layout->addWidget(hidden);
    layout->addWidget(icons::tintedButton(icons::glyph::add, ZeltoColors::accent, QStringLiteral("گەڕان"), &page));
    layout->addWidget(icons::tintedButton(icons::glyph::close, ZeltoColors::error, QStringLiteral("داخستن"), &page));
    const QStringList faults = screenChecks::iconFaults(&page);
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.first().contains(QLatin1String("#goldOnGold"))) << faults.first().toStdString();
    EXPECT_TRUE(faults.first().contains(QStringLiteral("زیادکردن"))) << faults.first().toStdString();
    // Every screenshot test runs it.
    EXPECT_EQ(screenChecks::allFaults(&page).filter(QLatin1String("[icons]")).size(), 1);
}

// Three labels share one gold background and differ in the picture's colour or size, so each
// verdict rests on one difference.
TEST_F(ScreenChecksTest, AnIconPictureOnALabelIsMeasuredOnItsOwnBackground)
{
    // Builds a named label with a 24 by 24 picture and no text, leaving the picture as the one
    // thing that can be judged.
    const auto iconLabel = [this](const char *name, const QColor &color, const QString &style) {
        auto *label = addLabel(QString(), style);
        label->setObjectName(QString::fromLatin1(name));
        label->setPixmap(icons::icon(icons::glyph::wallet, color, 24).pixmap(QSize(24, 24)));
        return label;
    };
    iconLabel("inkOnGold", ZeltoColors::inkOnAccent, QStringLiteral("background: #D8A33E;"));
    iconLabel("goldOnGold", ZeltoColors::accent, QStringLiteral("background: #D8A33E;"));
    // A picture larger than an icon (a logo, a photo) is not held to it.
    auto *logo = addLabel(QString(), QStringLiteral("background: #D8A33E;"));
    // The same glyph and colour as the failing goldOnGold label, but 120 pixels wide: size alone
    // takes it out of the check.
    logo->setPixmap(icons::icon(icons::glyph::wallet, ZeltoColors::accent, 120).pixmap(QSize(120, 120)));
    const QStringList faults = screenChecks::iconFaults(&page);
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.first().contains(QLatin1String("QLabel#goldOnGold"))) << faults.first().toStdString();
}

// If the icon were left in while the text is measured, its bright pixels would be taken for the
// letters and the button would pass.
TEST_F(ScreenChecksTest, AButtonsTextIsReadWithoutItsIcon)
{
    // Dark ink on a dark page, beside a bright icon that alone would pass for the letters.
    auto *button = new QPushButton(QStringLiteral("کڕینی نوێ"), &page);
    button->setObjectName(QStringLiteral("darkOnDark"));
    // #1A2430 on #0B141D is about 1.2:1, so the letters alone must fail.
    button->setStyleSheet(QStringLiteral("background: #0B141D; color: #1A2430; border: none;"));
    button->setIcon(icons::icon(icons::glyph::add, ZeltoColors::accent, 20));
    button->setIconSize(QSize(20, 20));
    layout->addWidget(button);
    const QStringList faults = screenChecks::legibilityFaults(&page);
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.first().contains(QLatin1String("#darkOnDark"))) << faults.first().toStdString();
    EXPECT_FALSE(button->icon().isNull()); // put back after measuring
}

// One tab bar holds three verdicts: a dark icon that passes, a pale one that fails, and the same
// pale colour on a disabled tab, which is let off.
TEST_F(ScreenChecksTest, ATabIconMustStandOutFromItsTab)
{
    auto *tabs = new QTabBar(&page);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setIconSize(QSize(18, 18));
    tabs->addTab(icons::icon(icons::glyph::wallet, ZeltoColors::inkOnAccent, 18), QStringLiteral("والێت"));
    tabs->addTab(icons::icon(icons::glyph::add, QColor(0xEE, 0xEE, 0xEE), 18), QStringLiteral("زیادکردن"));
    tabs->addTab(icons::icon(icons::glyph::close, QColor(0xEE, 0xEE, 0xEE), 18), QStringLiteral("داخستن"));
    // Tab indexes count from 0, so this is the third tab, the one with the close icon.
    tabs->setTabEnabled(2, false); // drawn greyed by the style, as a disabled button's icon
    layout->addWidget(tabs);
    const QStringList faults = screenChecks::iconFaults(&page);
    // One fault for the bar, not one per icon; the text of the tab at fault tells which icon is
    // meant.
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.first().contains(QLatin1String("QTabBar#tabs"))) << faults.first().toStdString();
    EXPECT_TRUE(faults.first().contains(QStringLiteral("زیادکردن"))) << faults.first().toStdString();
    // Leaving the icons out to measure them puts them back afterwards.
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_FALSE(tabs->tabIcon(i).isNull());
}

// Disabled text is held to 3:1 even at 13 px. Two cases with fixed colours pin the limit from both
// sides, and the themed ones check that the application's own disabled looks keep to it in both
// themes.
TEST_F(ScreenChecksTest, ADisabledButtonIsReadAtThreeToOne)
{
    const struct
    {
        const char *name;
        QString style; // empty: the application's disabled look
        bool readable;
        // Null leaves the property unset, which is the theme's default kind of button.
        const char *variant = nullptr;
        bool flat = false;
    } cases[] = {
        // #949494 on white is 3.03:1, #B8B8B8 2.0:1.
        {"greyDark", QStringLiteral("background: white; color: #949494; font-size: 13px;"), true},
        {"greyPale", QStringLiteral("background: white; color: #B8B8B8; font-size: 13px;"), false},
        {"themed", {}, true},
        {"themedOutlined", {}, true, "outlined"},
        {"themedText", {}, true, "text"},
        {"themedTonal", {}, true, "tonal"},
        {"themedFlat", {}, true, nullptr, true},
        // A page's own unfilled look over the theme's outline: the theme still gives its text colour.
        {"themedOwnOutline", QStringLiteral("QPushButton { background: transparent; border: 1px solid #D8A33E; }"), true, "outlined"},
    };
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        // Applied before any button of this round is made, so each is built under the theme being
        // tested. The fixture's destructor undoes the last one.
        applyInterfaceLanguage(QStringLiteral("ku"), theme);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + theme.toStdString());
            // Cases whose name starts with "themed" depend on the theme and run twice; greyDark
            // and greyPale set both colours themselves, so a second round would measure the same
            // thing. A new case has to be named by this rule.
            if (!std::string(c.name).starts_with("themed") && theme == QLatin1String("dark"))
                continue; // the fixed colours are measured once
            QWidget host;
            host.resize(300, 100);
            auto *column = new QVBoxLayout(&host);
            auto *button = new QPushButton(QStringLiteral("پاشەکەوتکردن"), &host);
            button->setObjectName(QString::fromLatin1(c.name));
            // Qt does not match style sheet selectors again when a dynamic property changes later,
            // so the variant is set before the button is first drawn.
            if (c.variant)
                button->setProperty("variant", QString::fromLatin1(c.variant));
            button->setFlat(c.flat);
            button->setStyleSheet(c.style);
            button->setEnabled(false);
            column->addWidget(button);
            const QStringList faults = screenChecks::legibilityFaults(&host);
            if (c.readable) {
                EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            } else {
                ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
                // The message must name the disabled limit; a fault raised under the rule for
                // enabled text would not do.
                EXPECT_TRUE(faults.first().contains(QLatin1String("needs 3.0:1, disabled"))) << faults.first().toStdString();
            }
        }
    }
}

// The page grows step by step and is checked after each addition, so a change in the result
// belongs to the label just added.
TEST_F(ScreenChecksTest, LanguageOfVisibleTexts)
{
    // Latin currency and format codes are accepted inside Kurdish text, and so is the document
    // number on the next label.
    addLabel(QStringLiteral("کۆی گشتی PDF IQD"));
    addLabel(QStringLiteral("وەسڵی INV-0007"));
    EXPECT_TRUE(screenChecks::languageFaults(&page, QStringLiteral("ku")).isEmpty());
    // A Latin word that a Kurdish form of the catalogue holds ("Audit trail") reads on a Kurdish page.
    addLabel(QStringLiteral("تۆمار بە Audit trail"));
    EXPECT_TRUE(screenChecks::languageFaults(&page, QStringLiteral("ku")).isEmpty());
    // The only label with no Arabic script. It is the one fault on the Kurdish page, and the one
    // label not reported on the English page, where the three others make the count of 3.
    addLabel(QStringLiteral("Sunday Market"))->setObjectName(QStringLiteral("english"));
    const QStringList kurdish = screenChecks::languageFaults(&page, QStringLiteral("ku"));
    ASSERT_EQ(kurdish.size(), 1);
    EXPECT_TRUE(kurdish.first().contains(QLatin1String("Sunday, Market")));
    screenChecks::Options typed;
    // Stands for words typed by the user, such as a shop's name, which no translation would
    // change; with both allowed the fault goes away.
    typed.allowedWords = {QStringLiteral("Sunday"), QStringLiteral("Market")};
    EXPECT_TRUE(screenChecks::languageFaults(&page, QStringLiteral("ku"), typed).isEmpty());

    // In English every Arabic-script text is a fault.
    EXPECT_EQ(screenChecks::languageFaults(&page, QStringLiteral("en")).size(), 3);
}

// A text fails only when right-to-left letters and a bare number or currency code meet. The first
// two lines have one without the other and pass.
TEST(ScreenCheckPieces, NumbersInRightToLeftTextMustBeIsolated)
{
    EXPECT_TRUE(screenChecks::numbersIsolated(QStringLiteral("Total 235,800 IQD")));
    EXPECT_TRUE(screenChecks::numbersIsolated(QStringLiteral("کۆی گشتی")));
    EXPECT_FALSE(screenChecks::numbersIsolated(QStringLiteral("ماوە: 235,800 IQD")));
    // A currency code with no digits beside it needs isolating as well.
    EXPECT_FALSE(screenChecks::numbersIsolated(QStringLiteral("ماوە: IQD")));
    EXPECT_TRUE(screenChecks::numbersIsolated(QStringLiteral("ماوە: ") + format::isolated(QStringLiteral("235,800 IQD"))));
    // Two amounts in one text: isolateNumbers has to wrap both, since one left bare would fail the
    // check.
    EXPECT_TRUE(screenChecks::numbersIsolated(format::isolateNumbers(QStringLiteral("ماوە: 235,800 IQD • 180.00 USD"))));
}

// In an isolate that runs left to right, the minus of "-250" is drawn left of the digits, so
// someone reading from the right meets it last. The cases pair each way of isolating with the side
// on which the sign ends up.
TEST(ScreenCheckPieces, ASignedNumberBesideRightToLeftWordsReadsSignFirst)
{
    // Unicode's invisible isolate marks: lri and rli force a direction, fsi takes it from the
    // first strong letter inside, and pdi closes the isolate.
    const QString lri(QChar(format::kLeftToRightIsolate)), rli(QChar(format::kRightToLeftIsolate)),
        fsi(QChar(format::kFirstStrongIsolate)), pdi(QChar(format::kPopDirectionalIsolate));
    const struct
    {
        QString text;
        bool readable;
    } cases[] = {
        {lri + QStringLiteral("-250") + pdi + QStringLiteral(" دولار"), false},            // "250-" read from the right
        {fsi + QStringLiteral("-250") + pdi + QStringLiteral(" دولار"), false},            // no strong letter: left to right
        {lri + QStringLiteral("-250 دولار") + pdi, false},
        {rli + QStringLiteral("-250") + pdi + QStringLiteral(" دولار"), true},
        {fsi + QStringLiteral("-250 دولار") + pdi, true},                                  // the isolate runs right to left
        {format::isolated(QStringLiteral("-250 دولار")), true},
        {format::isolateNumbers(QStringLiteral("قەرز -1,500")), true},
        {lri + QStringLiteral("2026-01-05") + pdi + QStringLiteral(" بەروار"), true},       // a date, not a sign
        {lri + QStringLiteral("INV-7") + pdi + QStringLiteral(" وەسڵ"), true},              // a code
        {lri + QStringLiteral("-250 USD") + pdi, true},                                     // no right-to-left letters
    };
    // The cases have no names, so the text itself is printed on failure.
    for (const auto &c : cases)
        EXPECT_EQ(screenChecks::signsOnReadingSide(c.text), c.readable) << c.text.toStdString();
}

// Compares the page with the texts its English version showed: a label found there unchanged
// counts as untranslated, unless it is the kind of text that stays the same in every language.
TEST_F(ScreenChecksTest, ATurkishTextLeftAsOnTheEnglishPageFails)
{
    // All but the first entry may rightly stay as they are: an abbreviation, names, a percentage
    // and a currency code.
    const QStringList english = {QStringLiteral("Live setup status"), QStringLiteral("POS"), QStringLiteral("ZELTO ZUZOZUVA"),
                                 QStringLiteral("100%"), QStringLiteral("IQD"), QStringLiteral("Aram Ali"),
                                 QStringLiteral("SQLite • WhatsApp")};
    for (const QString &text : english)
        addLabel(text);
    addLabel(QStringLiteral("Canlı kurulum durumu"));
    screenChecks::Options typed;
    // A person's name cannot be told from untranslated words by its form, so the caller has to
    // allow it.
    typed.allowedWords = {QStringLiteral("Aram"), QStringLiteral("Ali")};
    const QStringList faults = screenChecks::untranslatedFaults(&page, english, typed);
    // The Turkish label is not in the English list, and the other unchanged texts are excused,
    // which leaves one.
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults.first().contains(QLatin1String("Live setup status")));
    // Without the English page there is nothing to compare with.
    EXPECT_TRUE(screenChecks::untranslatedFaults(&page, {}, typed).isEmpty());
}

TEST(ScreenCheckPieces, ForeignLatinWords)
{
    // The brand's name is accepted among Kurdish words, while an ordinary word in capitals is
    // reported.
    EXPECT_EQ(screenChecks::foreignLatinWords(QStringLiteral("کۆی READY و ZELTO")), QStringList{QStringLiteral("READY")});
    EXPECT_TRUE(screenChecks::foreignLatinWords(QStringLiteral("SKU-12 A4 x")).isEmpty());
    // Addresses and handles stay Latin; a word beside them still counts.
    EXPECT_EQ(screenChecks::foreignLatinWords(QStringLiteral("ماڵپەڕ: www.example.com • facebook.com/nova.shop • aram@nova.iq • @zelto • Website")),
              QStringList{QStringLiteral("Website")});
    // Relative luminance is 1 for white and 0 for black, so (1 + 0.05) / (0 + 0.05) = 21, the
    // highest ratio there is.
    EXPECT_NEAR(screenChecks::contrastRatio(Qt::white, Qt::black), 21.0, 1e-6);
}

} // namespace
