/*
 * Pins down the handbook's texts, lookup rules and screen behaviour with GoogleTest and Qt's test
 * helpers. The first group of tests reads the catalogue functions directly and needs no widgets.
 * The second group goes through a fixture that sets the application language, builds an AppState
 * on a shared temporary folder and opens the screen on that state. These tests act through clicks,
 * typed text and resizing, let Qt process its events, and then read child widgets found by object
 * name. Because a screen takes its first language from the state when it is built, a test must set
 * appLanguage before opening it. Many expectations rest on catalogue positions, which count from 0
 * in code and from 1 on screen.
 */
#include "state/app_state.h"
#include "app/navigator.h"
#include "core/i18n/zelto_i18n.h"
#include "core/registry/app_module_registry.h"
#include "screens/backup/system_catalog_screen.h"
#include "screens/handbook/handbook_catalog.h"
#include "screens/handbook/handbook_paragraph.h"
#include "support/screen_checks.h"
#include "support/temp_data_folder.h"
#include "widgets/page_title_bar.h"
#include "widgets/text.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QToolButton>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The order matters: key i must belong to catalogue entry 25 + i. "supplier_debt" is i = 0 and so
// entry 25, and "location_center" is i = 11 and so entry 36, the last of 37.
const QStringList supplementKeys = {
    QStringLiteral("supplier_debt"),         QStringLiteral("supplier_returns"), QStringLiteral("erp"),
    QStringLiteral("tax_compliance"),        QStringLiteral("globalization"),    QStringLiteral("language_center"),
    QStringLiteral("notifications"),         QStringLiteral("backup_sync"),      QStringLiteral("expenses"),
    QStringLiteral("production_readiness"), QStringLiteral("enterprise_intelligence"),
    QStringLiteral("location_center")};

// Searches the registry in order and returns a reference to the first definition with this key. A
// test that wants to alter a definition copies it first.
const AppModuleDefinition &definition(const QString &key)
{
    for (const AppModuleDefinition &d : AppModuleRegistry::modules()) {
        if (d.key == key)
            return d;
    }
    // An unknown key throws instead of returning a placeholder, so a renamed module makes the test
    // fail at the lookup, not in a later comparison.
    throw std::runtime_error("no such module");
}

// ---- catalogue ----

TEST(HandbookCatalogue, HoldsTheWrittenEntriesThenTheRegistrySupplementsInRegistryOrder)
{
    const QList<HandbookEntry> &entries = handbook::modules();
    // The three sizes belong together: 25 covered entries plus 12 supplements make 37. Adding a
    // module changes this total, and also the "37" badges that the screen tests expect.
    ASSERT_EQ(entries.size(), 37);
    ASSERT_EQ(handbook::coveredKeys().size(), 25);
    EXPECT_EQ(entries[0].title.en, QStringLiteral("Dashboard & business overview"));
    EXPECT_EQ(entries[24].title.en, QStringLiteral("Davazerovovu system catalog"));
    // Compares each supplement with its registry definition, not with literals, so rewording a
    // title in the registry does not break the loop. Summary comes from the subtitle, category
    // from the group title and colour from the tone.
    for (int i = 0; i < supplementKeys.size(); ++i) {
        const AppModuleDefinition &d = definition(supplementKeys[i]);
        const HandbookEntry &entry = entries[25 + i];
        SCOPED_TRACE(supplementKeys[i].toStdString());
        EXPECT_EQ(entry.title.en, d.title.en);
        EXPECT_EQ(entry.summary.ku, d.subtitle.ku);
        EXPECT_EQ(entry.category.en, AppModuleRegistry::groupTitle(d.group).en);
        EXPECT_EQ(entry.color, appModuleToneColor(d.tone));
        EXPECT_EQ(entry.icon, d.icon);
    }
    // The loop above would still pass if a registry title changed, since both sides would change
    // together. These literals fix the actual words at the first and last supplement, and the
    // category of "erp" at 25 + 2 = 27.
    EXPECT_EQ(entries[25].title.en, QStringLiteral("Payment Voucher"));
    EXPECT_EQ(entries[25].category.en, QStringLiteral("Finance & accounting"));
    EXPECT_EQ(entries[36].title.en, QStringLiteral("Location & Branch"));
    EXPECT_EQ(entries[27].category.en, QStringLiteral("Davazerovovu centers"));
}

TEST(HandbookCatalogue, EveryWrittenTextExistsInTheFourLanguages)
{
    // Looks at the four stored fields and not at text(), because text() can fall back to another
    // language and would hide an empty field.
    const auto complete = [](const HandbookText &t) {
        return !t.ku.isEmpty() && !t.ar.isEmpty() && !t.fa.isEmpty() && !t.en.isEmpty();
    };
    for (const HandbookEntry &e : handbook::modules()) {
        SCOPED_TRACE(e.title.en.toStdString());
        EXPECT_TRUE(complete(e.category) && complete(e.title) && complete(e.summary) && complete(e.usage)
                    && complete(e.connections));
        EXPECT_TRUE(complete(handbook::categoryGuide(e)) && complete(handbook::categoryVerify(e)));
    }
    for (const handbook::WorkflowStep &step : handbook::workflow())
        EXPECT_TRUE(complete(step.title) && complete(step.body));
}

// Every written text reads in each language of its own; Turkish is the engine's Turkish of the
// catalogue key, never Kurdish or a blank left for the English fallback.
TEST(HandbookCatalogue, EveryWrittenTextReadsInItsLanguageTurkishIncluded)
{
    QList<HandbookText> texts;
    // Stops after the covered entries, which relies on them standing before the supplements in
    // modules(). The supplements take their titles and summaries from the registry and are left
    // out here.
    for (int i = 0; i < handbook::coveredKeys().size(); ++i) {
        const HandbookEntry &e = handbook::modules().at(i);
        texts << e.category << e.title << e.summary << e.usage << e.connections << handbook::categoryGuide(e)
              << handbook::categoryVerify(e);
    }
    for (const handbook::WorkflowStep &step : handbook::workflow())
        texts << step.title << step.body;
    for (const handbook::BookChapter &chapter : handbook::bookChapters())
        texts << chapter.title << chapter.paragraphs;
    // Guards against the loop below passing on a nearly empty list. The 25 covered entries alone
    // give 25 × 7 = 175 texts, before any workflow step or chapter is added.
    ASSERT_GT(texts.size(), 100);
    for (const HandbookText &text : texts) {
        SCOPED_TRACE(text.ku.toStdString());
        // A text equal to the Kurdish one counts as untranslated. This also means that a word
        // spelled the same in Kurdish and in one of these languages would fail here.
        for (const char *language : {"ar", "fa", "en", "tr"}) {
            const QString shown = text.text(QString::fromLatin1(language));
            EXPECT_FALSE(shown.trimmed().isEmpty()) << language;
            EXPECT_NE(shown, text.ku) << language;
        }
        EXPECT_FALSE(ZeltoI18n::containsArabicScript(text.text(QStringLiteral("tr"))));
    }
    // A word that reads another way elsewhere keeps the handbook's sense in Turkish too.
    EXPECT_EQ(handbook::phrase("MODULES", QStringLiteral("tr")), QStringLiteral("MODÜLLER"));
    EXPECT_EQ(handbook::phrase("LANGUAGES", QStringLiteral("tr")), QStringLiteral("DİLLER"));
    EXPECT_EQ(handbook::phrase("MODULES", QStringLiteral("ku")), QStringLiteral("بەش"));
}

TEST(HandbookCatalogue, RetiredAndCoveredDefinitionsGiveNoSupplementAndANewOneDoes)
{
    // Copies "supplier_debt", which does give a supplement in the real catalogue, and changes
    // nothing but the key. If it then gives none, the key alone must be the reason.
    AppModuleDefinition retired = definition(QStringLiteral("supplier_debt"));
    retired.key = QStringLiteral("_retired_old_page");
    // Left unchanged: "sales" already has a written entry, so a supplement for it would list the
    // module twice.
    const AppModuleDefinition covered = definition(QStringLiteral("sales"));
    AppModuleDefinition added = definition(QStringLiteral("expenses"));
    added.key = QStringLiteral("new_module");
    added.title.en = QStringLiteral("New module");

    const QList<HandbookEntry> supplements = handbook::registrySupplements({retired, covered, added});
    ASSERT_EQ(supplements.size(), 1);
    EXPECT_EQ(supplements[0].title.en, QStringLiteral("New module"));
    // The usage and connections of this supplement are general sentences that do not mention the
    // module, while its title comes from the definition passed in.
    EXPECT_EQ(supplements[0].usage.en, QStringLiteral("Use this module to manage this part of the system professionally."));
    EXPECT_EQ(supplements[0].connections.en,
              QStringLiteral("Connected to the shared database, permissions, notifications and audit trail."));
    EXPECT_TRUE(handbook::categoryGuide(supplements[0]).en.startsWith(QStringLiteral("This area is for system")));
}

TEST(HandbookCatalogue, GuidanceAndVerificationFollowTheEnglishCategory)
{
    struct Case
    {
        // The number as the reader sees it, counted from 1. The loop subtracts 1 to get the list
        // position, so 26 reads entry 25, the first supplement.
        int number;
        const char *guide;
        const char *verify;
    };
    // Guide and verification are chosen separately: number 13 has a guide of its own but the
    // general verification. Numbers 7 and 26 show that the category must match closely: "Finance"
    // gets the cash guide, while "Finance & accounting" gets the general one. The strings are only
    // the beginnings of the expected texts.
    const Case cases[] = {
        {2, "Before posting, confirm", "Verify invoice, paid/due"},           // Sales
        {3, "Start by confirming supplier", "Verify new stock"},              // Purchasing & inventory
        {7, "Record every cash movement", "Verify wallet before/after"},      // Finance
        {10, "Set date range", "Verify date range"},                          // Reporting
        {19, "Set date range", "Verify date range"},                          // Accounting
        {13, "Always start from the correct invoice", "Verify the core record"}, // After-sales
        {21, "Start with KPI", "Verify the core record"},                     // Control
        {24, "Start with KPI", "Verify the core record"},                     // Management
        {1, "This area is for system", "Verify the core record"},             // Business & management
        {25, "This area is for system", "Verify the core record"},            // Guidance
        {26, "This area is for system", "Verify the core record"},            // supplement, Finance & accounting
    };
    for (const Case &c : cases) {
        const HandbookEntry &entry = handbook::modules()[c.number - 1];
        SCOPED_TRACE(c.number);
        EXPECT_TRUE(handbook::categoryGuide(entry).en.startsWith(QString::fromUtf8(c.guide)));
        EXPECT_TRUE(handbook::categoryVerify(entry).en.startsWith(QString::fromUtf8(c.verify)));
        // The choice is the same whatever language shows it.
        EXPECT_EQ(handbook::categoryGuide(entry).text(QStringLiteral("ar")), handbook::categoryGuide(entry).ar);
    }
}

TEST(HandbookCatalogue, TextChoosesByLanguageCode)
{
    const HandbookText text{QStringLiteral("کوردی"), QStringLiteral("عربي"), QStringLiteral("فارسی"),
                            QStringLiteral("English")};
    // Upper-case "AR" must work like "ar". An unknown code such as "de" gives the Kurdish text,
    // and Turkish has no field of its own but is translated from the Kurdish one.
    EXPECT_EQ(text.text(QStringLiteral("AR")), text.ar);
    EXPECT_EQ(text.text(QStringLiteral("fa")), text.fa);
    EXPECT_EQ(text.text(QStringLiteral("en")), text.en);
    EXPECT_EQ(text.text(QStringLiteral("ku")), text.ku);
    EXPECT_EQ(text.text(QStringLiteral("de")), text.ku);
    EXPECT_EQ(text.text(QStringLiteral("tr")), ZeltoI18n::translateFor(QStringLiteral("tr"), text.ku));
    // The texts are passed in the order Kurdish, Arabic, Persian, English. The Kurdish text is a
    // single space, so there is nothing to translate into Turkish and the English text is
    // returned.
    EXPECT_EQ(handbookPick(QStringLiteral(" "), {}, {}, QStringLiteral("Fallback"), QStringLiteral("tr")),
              QStringLiteral("Fallback"));
}

TEST(HandbookCatalogue, FontsAndSizesFollowTheLanguage)
{
    EXPECT_EQ(handbook::fontFamily(QStringLiteral("ar")), QStringLiteral("NotoNaskhArabic"));
    EXPECT_EQ(handbook::fontFamily(QStringLiteral("fa")), QStringLiteral("MjFarsiSimple"));
    EXPECT_EQ(handbook::fontFamily(QStringLiteral("tr")), QStringLiteral("CabinetGrotesk"));
    // An unknown code gets the same font as Turkish here, although HandbookText::text() gives it
    // Kurdish words. A screen opened with an unknown application language takes "ku" instead.
    EXPECT_EQ(handbook::fontFamily(QStringLiteral("de")), QStringLiteral("CabinetGrotesk"));
    EXPECT_EQ(handbook::fontFamily(QStringLiteral("ku")), QStringLiteral("NrtKurdish"));
    // Factors applied to a base pixel size. The language bar test relies on the English one: 14 ×
    // 1.16 = 16.24, rounded to 16 pixels.
    EXPECT_DOUBLE_EQ(handbook::sizeFactor(QStringLiteral("ku")), 1.31);
    EXPECT_DOUBLE_EQ(handbook::sizeFactor(QStringLiteral("en")), 1.16);
}

// ---- screen ----

class HandbookScreenTest : public ::testing::Test
{
protected:
    // One folder serves the whole suite, while each test gets its own AppState and screen. A test
    // must therefore not count on the folder being untouched by the tests before it.
    static void SetUpTestSuite() { folder = new TempDataFolder; }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        // The ZeltoI18n language is shared by the whole process, so it is set here as well as
        // restored in TearDown. The engine and the state start with the same language, and a test
        // that needs another one sets it before open().
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
        state = std::make_unique<AppState>(folder->database());
        state->appLanguage = QStringLiteral("ku");
    }

    void TearDown() override
    {
        // The screen goes first, so that no live screen is left when the language is put back and
        // none outlives the AppState it was built on.
        screen.reset();
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
    }

    // Shows the screen and runs the event loop once, because visibility, column count and card
    // heights are read straight afterwards. A second call in the same test destroys the earlier
    // screen, so widget pointers taken from it must not be used again.
    SystemCatalogScreen &open(int width = 1280, int height = 900)
    {
        screen = std::make_unique<SystemCatalogScreen>(*state);
        screen->resize(width, height);
        screen->show();
        QCoreApplication::processEvents();
        return *screen;
    }

    template <typename T> T *child(const char *name) const
    {
        // Gives the first match when several widgets share a name, such as the cards, and null
        // when there is none. Most callers use the result at once, so a renamed widget shows up as
        // a crash, not as a failed expectation.
        return screen->findChild<T *>(QString::fromLatin1(name));
    }

    QString badge() const { return child<Text>("countBadge")->source(); }

    void search(const QString &text)
    {
        // Sets the whole text at once, as a paste would, and replaces any earlier search. Events
        // are processed so that the cards and the badge are up to date on return.
        screen->searchField()->setText(text);
        QCoreApplication::processEvents();
    }

    void chooseLanguage(const QString &code)
    {
        auto *chip = screen->findChild<QToolButton *>(QStringLiteral("languageChip_") + code);
        // A fatal assertion inside a helper leaves only the helper. The calling test carries on in
        // the old language, so further failures may follow this one.
        ASSERT_NE(chip, nullptr);
        QTest::mouseClick(chip, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The number badges of the cards shown, in order.
    QStringList shownNumbers() const
    {
        QStringList numbers;
        // Positions refer to the full catalogue and not to the filtered list, so a single hit at
        // position 25 gives "26" and not "1". No leading zero is added here, unlike in the detail
        // sheet, which writes "02".
        for (int position : screen->visibleModules())
            numbers.append(QString::number(position + 1));
        return numbers;
    }

    static TempDataFolder *folder;
    std::unique_ptr<AppState> state;
    // Declared after state, so it is destroyed before it even if TearDown did not reset it.
    std::unique_ptr<SystemCatalogScreen> screen;
};

TempDataFolder *HandbookScreenTest::folder = nullptr;

TEST_F(HandbookScreenTest, StartsInTheApplicationLanguageOrKurdish)
{
    const struct
    {
        const char *app;
        const char *handbook;
    } cases[] = {{"ar", "ar"}, {"en", "en"}, {"xx", "ku"}, {"", "ku"}, {"EN-us", "en"}};
    // Covers a known code, an unknown one, an empty one and one with a region. "EN-us" must give
    // "en", so neither letter case nor the part after the hyphen may matter.
    for (const auto &c : cases) {
        state->appLanguage = QString::fromLatin1(c.app);
        SystemCatalogScreen handbookScreen(*state);
        EXPECT_EQ(handbookScreen.language(), QString::fromLatin1(c.handbook)) << c.app;
    }
}

TEST_F(HandbookScreenTest, ShowsEveryEntryAtFirstWithKurdishTextsRightToLeft)
{
    open();
    EXPECT_EQ(screen->language(), QStringLiteral("ku"));
    EXPECT_TRUE(screen->isRightToLeft());
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    // The badge reads shown / total. Without a query the two are equal, and the hero's metric
    // repeats the total.
    EXPECT_EQ(badge(), QStringLiteral("37 / 37"));
    EXPECT_FALSE(screen->clearButton()->isVisible());
    EXPECT_EQ(child<Text>("sectionHeading")->source(), QStringLiteral("بەشەکانی پرۆژە — وردەکاری کارکردن"));
    EXPECT_EQ(child<Text>("heroTitle")->source(), QStringLiteral("ZELTO ZUZOZUVA PROFESSIONAL"));
    // The Latin titles keep their own left-to-right direction inside a right-to-left screen. If
    // they took over the screen's direction, this check would fail.
    EXPECT_EQ(child<Text>("heroTitle")->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child<Text>("bookTitle")->source(), QStringLiteral("ZELTO PROFESSIONAL HANDBOOK"));
    EXPECT_EQ(child<Text>("bookTitle")->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child<Text>("heroMetricValue")->source(), QStringLiteral("37"));
    EXPECT_EQ(screen->findChildren<Text *>(QStringLiteral("workflowStepTitle")).size(), 6);
}

// The title and the book's name are fixed Latin labels: no language translates them.
TEST_F(HandbookScreenTest, TheFixedTitlesReadAsWrittenInEveryLanguage)
{
    for (const char *language : {"fa", "ar", "ku", "tr"}) {
        SCOPED_TRACE(language);
        // Sets both the engine's language and the state's. The check reads text() and not
        // source(), so a translation applied on the way to display would be noticed.
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        state->appLanguage = QString::fromLatin1(language);
        open();
        EXPECT_EQ(child<Text>("heroTitle")->text(), QStringLiteral("ZELTO ZUZOZUVA PROFESSIONAL"));
        EXPECT_EQ(child<Text>("bookTitle")->text(), QStringLiteral("ZELTO PROFESSIONAL HANDBOOK"));
    }
}

TEST_F(HandbookScreenTest, SpacesOnlyShowEveryEntryAndTheClearButton)
{
    open();
    search(QStringLiteral("   "));
    // The filter treats a query of spaces as empty, but the clear button depends on whether the
    // field holds any characters. That is why all 37 entries and the button appear together.
    EXPECT_EQ(badge(), QStringLiteral("37 / 37"));
    EXPECT_TRUE(screen->clearButton()->isVisible());
    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->query(), QString());
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_FALSE(screen->clearButton()->isVisible());
}

TEST_F(HandbookScreenTest, SearchIgnoresLetterCaseAndKeepsCatalogueNumbers)
{
    state->appLanguage = QStringLiteral("en");
    open();
    search(QStringLiteral("payment voucher"));
    const QStringList small = shownNumbers();
    search(QStringLiteral("PAYMENT VOUCHER"));
    EXPECT_EQ(shownNumbers(), small);
    EXPECT_EQ(small, QStringList{QStringLiteral("26")});
    EXPECT_EQ(badge(), QStringLiteral("1 / 37"));
    // The search also finds hidden cards, so the loop picks the visible one. The badge has just
    // shown that there is a single match, so it does not matter that the loop keeps the last
    // visible card it meets.
    const auto cards = screen->findChildren<QWidget *>(QStringLiteral("moduleCard"));
    QWidget *shown = nullptr;
    for (QWidget *card : cards) {
        if (card->isVisible())
            shown = card;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<Text *>(QStringLiteral("cardNumber"))->source(), QStringLiteral("26"));

    // A tap opens the sheet with the same number.
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    // The click returns while the sheet is still open, so the sheet does not block the test. It is
    // found as the application's active modal widget, because the click hands back no pointer.
    auto *sheet = QApplication::activeModalWidget();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<Text *>(QStringLiteral("detailNumberLine"))->source(),
              QStringLiteral("26 • Finance & accounting"));
    // Closes the modal sheet, which would otherwise keep taking input from the other windows. The
    // cast relies on the sheet being a QDialog.
    static_cast<QDialog *>(sheet)->reject();
    QCoreApplication::processEvents();
}

TEST_F(HandbookScreenTest, SearchMatchesTheChosenLanguageTextsOnly)
{
    open();
    search(QStringLiteral("pos"));
    // The Kurdish texts write the point of sale in Kurdish: no Latin "pos" to find.
    EXPECT_TRUE(shownNumbers().isEmpty());
    chooseLanguage(QStringLiteral("en"));
    // Changing the language keeps the query and filters again with the new texts: the same "pos"
    // that found nothing in Kurdish now finds entries 2 and 7. The match on "posting" shows that
    // part of a word is enough.
    EXPECT_EQ(screen->query(), QStringLiteral("pos"));
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("pos"));
    // English has "POS" (entry 2) and "posting" (entry 7).
    EXPECT_TRUE(shownNumbers().contains(QStringLiteral("7")));
    EXPECT_TRUE(shownNumbers().contains(QStringLiteral("2")));
    chooseLanguage(QStringLiteral("ku"));
    search(QStringLiteral("خاڵی فرۆشتن"));
    EXPECT_TRUE(shownNumbers().contains(QStringLiteral("2")));
}

TEST_F(HandbookScreenTest, NoMatchShowsTheEmptyNoticeAndTheBook)
{
    open();
    search(QStringLiteral("zzzzqqq"));
    EXPECT_EQ(badge(), QStringLiteral("0 / 37"));
    // The notice takes the place of the grid alone. The workflow and the book are not search
    // results and must stay when nothing matches.
    EXPECT_TRUE(child<QWidget>("handbookEmpty")->isVisible());
    EXPECT_FALSE(child<QWidget>("handbookGrid")->isVisible());
    EXPECT_TRUE(child<QWidget>("handbookBook")->isVisible());
    EXPECT_TRUE(child<QWidget>("handbookWorkflow")->isVisible());
    EXPECT_EQ(child<Text>("emptyMessage")->source(), QStringLiteral("هیچ بەشێک نەدۆزرایەوە."));
}

TEST_F(HandbookScreenTest, LanguageBarSwitchesTheHandbookOnly)
{
    open();
    chooseLanguage(QStringLiteral("en"));
    EXPECT_EQ(screen->language(), QStringLiteral("en"));
    EXPECT_EQ(screen->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child<Text>("sectionHeading")->source(), QStringLiteral("Project modules — operating guide"));
    // 14 × 1.16 = 16.24, which rounds to 16. In Kurdish the factor 1.31 would give 18, so this
    // also shows that the font was set again after the switch.
    EXPECT_EQ(child<Text>("sectionHeading")->font().pixelSize(), qRound(14 * 1.16));
    // The expected value is computed with translate() while the application is still in Kurdish,
    // so the placeholder must match what the engine gives for the English sentence at that moment.
    EXPECT_EQ(screen->searchField()->placeholderText(),
              ZeltoI18n::translate(QStringLiteral("Search by module, function or connection...")));
    EXPECT_TRUE(screen->findChild<QToolButton *>(QStringLiteral("languageChip_en"))->isChecked());
    EXPECT_FALSE(screen->findChild<QToolButton *>(QStringLiteral("languageChip_ku"))->isChecked());
    // The switch belongs to this screen. Were it to reach the engine or the state, the rest of the
    // application would change language as well.
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ku"));
    EXPECT_EQ(state->appLanguage, QStringLiteral("ku"));

    chooseLanguage(QStringLiteral("ar"));
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(child<Text>("sectionHeading")->source(), QStringLiteral("أقسام المشروع — شرح التشغيل"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ku"));
}

TEST_F(HandbookScreenTest, ChipsAreNamedInTheHandbookLanguage)
{
    open();
    const QStringList codes = ZeltoI18n::availableLanguages();
    const auto chips = screen->findChildren<QToolButton *>();
    QStringList shown;
    for (QToolButton *chip : chips) {
        // Tool buttons without this property are not language chips and are skipped, so other
        // buttons on the screen do not disturb the list.
        const QString code = chip->property("languageCode").toString();
        if (code.isEmpty())
            continue;
        shown.append(code);
        EXPECT_EQ(chip->text(), ZeltoI18n::translate(ZeltoI18n::languageName(code, QStringLiteral("ku"))));
        // Each chip follows the direction of the language it names, not that of the screen, so an
        // English chip stays left-to-right on the Kurdish screen.
        EXPECT_EQ(chip->layoutDirection(), ZeltoI18n::isRtlLanguage(code) ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // Compares order as well as content: the chips must be created in the order of
    // availableLanguages().
    EXPECT_EQ(shown, codes);
}

TEST_F(HandbookScreenTest, CardsPointInTheReadingDirection)
{
    open();
    EXPECT_TRUE(child<QWidget>("cardChevron")->property("pointsLeft").toBool());
    chooseLanguage(QStringLiteral("en"));
    // The chevron is looked up again after the switch, so the test does not depend on the card
    // having survived the change of language.
    EXPECT_FALSE(child<QWidget>("cardChevron")->property("pointsLeft").toBool());
}

TEST(HandbookGrid, ColumnsAndCardHeightsByWidth)
{
    // Checks both sides of each limit: the second column starts at 760 and the third at 1180.
    // Cards get lower as columns are added, from 186 to 174. The functions are static, so no
    // screen is needed, and the suite has its own name because GoogleTest does not allow TEST and
    // TEST_F in one suite.
    EXPECT_EQ(SystemCatalogScreen::gridColumns(759), 1);
    EXPECT_EQ(SystemCatalogScreen::gridColumns(760), 2);
    EXPECT_EQ(SystemCatalogScreen::gridColumns(1179), 2);
    EXPECT_EQ(SystemCatalogScreen::gridColumns(1180), 3);
    EXPECT_EQ(SystemCatalogScreen::cardHeight(1), 186);
    EXPECT_EQ(SystemCatalogScreen::cardHeight(2), 180);
    EXPECT_EQ(SystemCatalogScreen::cardHeight(3), 174);
}

TEST_F(HandbookScreenTest, GridFollowsTheScreenWidth)
{
    // Resizes one live screen downwards, so the grid has to be laid out again and not just built
    // correctly once. The widths 1400, 900 and 600 lie well away from the limits at 1180 and 760.
    open(1400);
    EXPECT_EQ(screen->columns(), 3);
    EXPECT_EQ(child<QWidget>("moduleCard")->height(), 174);
    EXPECT_TRUE(child<QWidget>("handbookHero")->property("wide").toBool());
    screen->resize(900, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->columns(), 2);
    EXPECT_EQ(child<QWidget>("moduleCard")->height(), 180);
    screen->resize(600, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->columns(), 1);
    EXPECT_FALSE(child<QWidget>("handbookHero")->property("wide").toBool());
}

// A summary longer than two lines ends with an ellipsis on its second line; the whole text is the
// tooltip.
TEST_F(HandbookScreenTest, ALongSummaryIsCutAfterTwoLinesWithAnEllipsis)
{
    for (const char *language : {"en", "ku"}) {
        SCOPED_TRACE(language);
        state->appLanguage = QString::fromLatin1(language);
        // 1180 is where gridColumns() first gives three columns, so the cards are narrow and a
        // long summary is likely to be cut.
        open(1180);
        const auto bare = [](QString text) {
            // These are invisible marks that steer text direction. They can be present in the
            // shown text and not in the tooltip, or the other way round, and would make equal
            // words compare as different.
            static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{061C}\\x{2066}-\\x{2069}]"));
            return text.remove(marks);
        };
        int cut = 0;
        for (Text *summary : screen->findChildren<Text *>(QStringLiteral("cardSummary"))) {
            const QString shown = bare(summary->text());
            const QString whole = bare(summary->toolTip());
            ASSERT_FALSE(whole.isEmpty());
            // A summary equal to its tooltip fitted whole and needs no ellipsis, so the checks
            // below apply only to the shortened ones.
            if (shown == whole)
                continue;
            ++cut;
            // The font's ellipsis: one character, or three dots joined to Arabic letters.
            QString kept = shown;
            if (kept.endsWith(QChar(0x2026)))
                kept.chop(1);
            else if (kept.endsWith(QStringLiteral("...")))
                kept.chop(3);
            else
                ADD_FAILURE() << "no ellipsis: " << shown.toStdString();
            // Takes out the zero-width joiner, which can be left between the last letter and the
            // dots. Together with trimming the space before the cut, this leaves a plain beginning
            // of the full text to compare.
            kept.remove(QChar(0x200D));
            EXPECT_TRUE(whole.startsWith(kept.trimmed())) << shown.toStdString();
            const QFontMetrics metrics(summary->font());
            // Wraps the shown text at the label's real width in a box tall enough never to limit
            // it, and measures the height needed. With a line spacing of 20 the limit is 42, so a
            // third line, at about 60, would fail.
            const int needed = metrics.boundingRect(QRect(0, 0, summary->contentsRect().width(), 10000), Qt::TextWordWrap,
                                                    summary->text()).height();
            EXPECT_LE(needed, metrics.lineSpacing() * 2 + 2) << shown.toStdString();
        }
        // Makes sure the checks above really ran at least once. Only Kurdish has to have a
        // shortened summary; in English all of them may fit.
        if (QLatin1String(language) == QLatin1String("ku"))
            EXPECT_GT(cut, 0);
    }
}

TEST_F(HandbookScreenTest, DetailSheetShowsTheSixBlocks)
{
    state->appLanguage = QStringLiteral("en");
    open();
    // showModule() counts from 0, so 1 opens the entry numbered "02". The QPointer becomes null
    // when the sheet is deleted, which the end of the test uses.
    QPointer<HandbookDetailSheet> sheet = screen->showModule(1); // Sales / POS
    ASSERT_TRUE(sheet);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.8);
    EXPECT_EQ(sheet->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(sheet->findChild<Text *>(QStringLiteral("detailNumberLine"))->source(), QStringLiteral("02 • Sales"));
    EXPECT_EQ(sheet->findChild<Text *>(QStringLiteral("detailTitle"))->source(), QStringLiteral("Sales / POS"));
    const auto headings = sheet->findChildren<Text *>(QStringLiteral("detailBlockHeading"));
    const auto texts = sheet->findChildren<Text *>(QStringLiteral("detailBlockText"));
    ASSERT_EQ(headings.size(), 6);
    ASSERT_EQ(texts.size(), 6);
    const HandbookEntry &entry = handbook::modules()[1];
    // The blocks run in the order summary, usage, guide, connections, verification, and then a
    // closing rule that does not come from the entry. The texts are compared by position, so
    // changing the order breaks the test.
    EXPECT_EQ(headings[0]->source(), QStringLiteral("1. What does this module do?"));
    EXPECT_EQ(headings[5]->source(), QStringLiteral("6. Davazerovovu operating rule"));
    EXPECT_EQ(texts[0]->source(), entry.summary.en);
    EXPECT_EQ(texts[1]->source(), entry.usage.en);
    EXPECT_EQ(texts[2]->source(), handbook::categoryGuide(entry).en);
    EXPECT_EQ(texts[3]->source(), entry.connections.en);
    EXPECT_EQ(texts[4]->source(), handbook::categoryVerify(entry).en);
    EXPECT_TRUE(texts[5]->source().startsWith(QStringLiteral("Before deleting, voiding or editing")));

    // The height share is kept between 0.55 and 0.95: 0.3 is raised to the lower limit and 1.0 is
    // brought down to the upper one. The sheet opens at 0.8.
    sheet->setHeightShare(0.3);
    EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.55);
    sheet->setHeightShare(1.0);
    EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.95);

    sheet->reject();
    // Closing only schedules the deletion, and processEvents() does not carry out deferred
    // deletes. Sending them explicitly is what lets the QPointer turn null here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    EXPECT_EQ(screen->language(), QStringLiteral("en"));
    EXPECT_EQ(badge(), QStringLiteral("37 / 37"));
}

TEST_F(HandbookScreenTest, DetailSheetRunsRightToLeftInKurdish)
{
    open();
    QPointer<HandbookDetailSheet> sheet = screen->showModule(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft);
    // The heading number is written with an Arabic-Indic digit in Kurdish, so the numbering is
    // part of the text of each language.
    EXPECT_EQ(sheet->findChildren<Text *>(QStringLiteral("detailBlockHeading")).first()->source(),
              QStringLiteral("١. ئەم بەشە چی دەکات؟"));
    sheet->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HandbookScreenTest, BookChapterStartsCollapsedWithATwoDigitNumber)
{
    state->appLanguage = QStringLiteral("en");
    open();
    EXPECT_EQ(child<Text>("bookChapterTitle")->source(), QStringLiteral("01  What is ZELTO?"));
    auto *body = child<QWidget>("bookChapterBody");
    EXPECT_FALSE(body->isVisible());
    // The click goes to the title's parent, since the whole header row opens the chapter and not
    // just the words. The body pointer taken before stays in use, so opening must show the same
    // widget and not build a new one.
    QWidget *header = child<Text>("bookChapterTitle")->parentWidget();
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(body->findChildren<HandbookParagraph *>(QStringLiteral("bookParagraph")).size(), 2);
}

// The book's paragraphs are spaced at 1.82 times their line height: a paragraph stands well taller
// than its lines set close would.
TEST_F(HandbookScreenTest, TheBooksParagraphsAreSpacedForLongReading)
{
    for (const char *language : {"en", "ku"}) {
        SCOPED_TRACE(language);
        state->appLanguage = QString::fromLatin1(language);
        open();
        const auto paragraphs = screen->findChildren<HandbookParagraph *>(QStringLiteral("bookParagraph"));
        // No chapter is opened here: the paragraphs exist while the chapter is collapsed. That is
        // why the test asks heightForWidth() instead of reading the height on screen.
        ASSERT_EQ(paragraphs.size(), 2);
        for (HandbookParagraph *paragraph : paragraphs) {
            const QTextBlockFormat format = paragraph->blockFormat();
            EXPECT_EQ(format.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
            // Qt gives proportional line height in percent, so 182 means 1.82 times the normal
            // line.
            EXPECT_DOUBLE_EQ(format.lineHeight(), 182);
            EXPECT_FALSE(paragraph->text().isEmpty());
            // The same text set close, at the same width, on one line and wrapped onto several.
            for (const int width : {20000, 160}) {
                QTextDocument close;
                // The document's own margin would add to the close-set height and distort the
                // ratio, so it is set to zero.
                close.setDocumentMargin(0);
                close.setDefaultFont(paragraph->font());
                close.setPlainText(paragraph->text());
                close.setTextWidth(width);
                // Asks for 1.7 and not the full 1.82, to leave room for rounding and for how the
                // outer lines are counted. A text 100 pixels high when set close must take at
                // least 170. The width 20000 tests a single line and 160 a wrapped text.
                EXPECT_GE(paragraph->heightForWidth(width), 1.7 * close.size().height()) << width;
            }
        }
        EXPECT_EQ(paragraphs.first()->layoutDirection(),
                  QLatin1String(language) == QLatin1String("en") ? Qt::LeftToRight : Qt::RightToLeft);
    }
}

TEST_F(HandbookScreenTest, TitleBarOnlyWhenPushedAsAFullPage)
{
    open();
    EXPECT_FALSE(screen->titleBar()->isVisible());

    Navigator navigator;
    navigator.resize(1000, 800);
    auto *first = new QWidget;
    // A plain page goes in first, so that the handbook has something beneath it to return to. The
    // back button must then bring up exactly this page.
    navigator.push(first);
    auto *pushed = new SystemCatalogScreen(*state);
    navigator.push(pushed);
    navigator.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pushed->titleBar()->isVisible());
    EXPECT_EQ(pushed->titleBar()->title(), ZeltoI18n::translate(QStringLiteral("کتێبی پڕۆفیشناڵی ZELTO")));
    QTest::mouseClick(pushed->titleBar()->backButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator.top(), first);
}

TEST_F(HandbookScreenTest, ReadableInEveryLanguageAndTheme)
{
    // The check gets a function and not a finished screen, so it can build a new one after
    // changing the language or theme in the state.
    const auto build = [&] { return std::make_unique<SystemCatalogScreen>(*state); };
    // The hero's and the book's titles are fixed Latin labels in every language.
    screenChecks::Options options;
    options.allowedWords = {QStringLiteral("PROFESSIONAL"), QStringLiteral("HANDBOOK")};
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("handbook"), build, options);
}

TEST_F(HandbookScreenTest, DetailSheetReadableInEveryLanguageAndTheme)
{
    // Kept outside the lambda so that the screen lives on while its sheet is being checked. Each
    // new build replaces it and destroys the screen before, so one sheet must be finished with
    // before the next is built.
    std::unique_ptr<SystemCatalogScreen> host;
    const auto build = [&]() -> std::unique_ptr<QWidget> {
        host = std::make_unique<SystemCatalogScreen>(*state);
        host->resize(1366, 900);
        host->show();
        QCoreApplication::processEvents();
        HandbookDetailSheet *sheet = host->showModule(1);
        QCoreApplication::processEvents();
        // Hands the sheet over to the caller, which then deletes it. It is not closed with
        // reject() here, as that would schedule a second deletion.
        return std::unique_ptr<QWidget>(sheet);
    };
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("handbook_detail"), build);
}

} // namespace
