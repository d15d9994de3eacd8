/*
 * Checks the globalization centre, a page of five tabs for overview, markets, money, languages and
 * compliance, through its buttons and dialogs and then through the tables and settings they
 * change. The fixture's open builds the page on a tab and waits for its load; tests find cards by
 * object name and property, answer dialogs through handlers registered beforehand, and read the
 * result from the page, its message bar or SQL. An action reads the centre again and returns to
 * the tab it was opened on, so tests select their tab anew after one. The last tests look at which
 * side titles, figures and codes are drawn on.
 */
#include "screens/globalization/globalization_control_center_screen.h"

#include "core/theme/contrast.h"

#include "core/app_version.h"
#include "core/i18n/zelto_language_pack.h"
#include "core/theme/zelto_theme.h"
#include "services/pdf/globalization_pdf_service.h"
#include "services/pdf/pdf_service.h"
#include "core/json_text.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_schema.h"
#include "services/globalization/globalization_service.h"
#include "support/page_makeup.h"
#include "support/screen_checks.h"
#include "widgets/common.h"

#include "../wallets/screen_helpers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace screen_helpers;

namespace {

// Latin words of the centre's own texts and of the seeded data (codes, locale tags, patterns).
const QStringList centreWords{
    "ZELTO", "Production", "Language", "Pack", "Architecture", "JSON", "Compliance", "Adapter", "Adapters",
    "Boundary", "Audit", "UBL", "Document", "Profiles", "Multi", "Currency", "Ledger", "FX", "Revaluation",
    "Preview", "Posting", "Country", "Base", "currency", "quote", "rate", "base", "BUILTIN", "INCOMPLETE",
    "EXPORT_ONLY", "IQ", "ku_IQ", "Asia", "Baghdad", "dd", "MM", "yyyy", "HH", "mm", "export_only", "GCT", "EXPORT",
    "tr_TR", "ar_001", "fa_IR", "en_001", "rtl", "ltr", "LETTER", "THERMAL80", "v4", "GENERIC", "accountant",
    "reviewed", "export", "only", "ONLY", "API", "TR", "KU", "AR", "FA", "EN", "ACM", "acm_IQ", "DRAFT", "POSTED", "manual", "Z", "T"};

// Holds at most one centre page at a time, together with direct access to the database and small
// lookups over the page's widgets. Widget pointers taken from the page end with the next open.
class GlobalizationCentreTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    GlobalizationCentreTest()
    {
        // The pack registry is static and outlives a single test, and one test installs a pack. It
        // is therefore emptied both here and in the destructor.
        ZeltoLanguagePackRegistry::clear();
        state.ownerEmail = QStringLiteral(" owner@nova.example ");
    }
    ~GlobalizationCentreTest() override
    {
        // The page goes before the language is set back, so that change no longer reaches a page
        // that is about to be destroyed. It also goes while the state it was built on still
        // exists.
        page.reset();
        // Tests may leave another language behind; Kurdish is the one the others start from.
        // Nothing is written when the language is already right.
        if (state.appLanguage != QLatin1String("ku"))
            state.setAppLanguage(QStringLiteral("ku"));
        ZeltoLanguagePackRegistry::clear();
    }

    SQLite::Database &raw() { return folder.database().database(); }
    GlobalizationService &service() { return *state.globalization; }
    // Reads a single value as a whole number, so the query should be a COUNT or another one-value
    // select.
    qint64 count(const QString &query) { return sql::scalar(raw(), query).toLongLong(); }

    // Builds the page on the given tab, waits until its data is loaded, then sizes and shows it
    // and lets pending events run, so callers can read widgets at once. A second call replaces the
    // page, and the old one is deleted only after the new one is built.
    GlobalizationControlCenterScreen &open(int tab = 0, int width = 1200)
    {
        page = std::make_unique<GlobalizationControlCenterScreen>(state, tab);
        pageMakeup::loaded(*page);
        page->resize(width, 900);
        page->show();
        QApplication::processEvents();
        // Refreshed once more at its final width, since the number of metric columns depends on
        // it: two below 900 and four from 900 on.
        page->refresh();
        QApplication::processEvents();
        return *page;
    }
    QWidget *currentTab() { return page->tabs()->currentWidget(); }
    // The centre's own Latin words and every word of the seeded codes, zones and English names.
    QStringList allowedWords()
    {
        // Starts from the fixed words and adds those of the seeded rows, so a new country or
        // adapter needs no change here. Each row comes back as one joined text; a NULL in any
        // joined column makes the whole text NULL in SQL, and such a row adds no words.
        QStringList words = centreWords;
        // Splits at anything that is neither letter nor digit: Asia/Baghdad gives Asia and
        // Baghdad, ku_IQ gives ku and IQ. It is static so the pattern is compiled once.
        static const QRegularExpression separator(QStringLiteral("[^\\p{L}\\p{N}]+"));
        const QString query = QStringLiteral(
            "SELECT country_code || ' ' || iso3 || ' ' || default_currency || ' ' || locale_tag || ' ' || time_zone "
            "|| ' ' || tax_jurisdiction_code || ' ' || compliance_adapter_code || ' ' || name_en FROM global_country_packs "
            "UNION ALL SELECT code FROM global_currency_registry UNION ALL SELECT adapter_code || ' ' || display_name "
            "|| ' ' || document_standard || ' ' || validation_profile || ' ' || mode || ' ' || certification_status "
            "FROM global_compliance_adapters UNION ALL SELECT code || ' ' || locale_tag || ' ' || status "
            "FROM global_language_packs");
        for (const QVariantMap &row : sql::select(raw(), query)) {
            // Both the stored form and the capitals are allowed, because the page writes some
            // codes in capitals, such as KU for the stored ku.
            for (const QString &word : row.first().toString().split(separator, Qt::SkipEmptyParts))
                words << word << word.toUpper();
        }
        words.removeDuplicates();
        return words;
    }
    void showTab(int index)
    {
        page->tabs()->setCurrentIndex(index);
        QApplication::processEvents();
    }
    QList<QLabel *> labelsNamed(const char *name)
    {
        return page->findChildren<QLabel *>(QString::fromLatin1(name));
    }
    // Looks for the text in any label that would be visible with the page shown. Labels on tabs
    // other than the current one are hidden by the tab widget and do not count, so the right tab
    // must be open first.
    bool shows(const QString &text)
    {
        QApplication::processEvents();
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (label->isVisibleTo(page.get()) && label->text().contains(text))
                return true;
        }
        return false;
    }
    // Returns the first card with this object name whose property has the value, or null. Tests
    // use it again after a reload, because a card found earlier may have been replaced.
    QWidget *cardWith(const char *name, const char *property, const QString &value)
    {
        for (QWidget *card : page->findChildren<QWidget *>(QString::fromLatin1(name))) {
            if (card->property(property).toString() == value)
                return card;
        }
        return nullptr;
    }
    // Writes an unpaid invoice straight into the table: 1,310,000 at a rate of 1310 is 1,000
    // dollars with nothing paid. It serves as an open dollar amount to revalue and as a posting
    // that locks the base currency. It has to be there before the page reads its data.
    void insertOpenUsdInvoice()
    {
        sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, "
                                        "total, paid, payment_method, currency, exchange_rate) VALUES ('INV-9', 'Rawa', "
                                        "'2025-03-01T10:00:00.000', 1310000, 0, 0, 1310000, 0, 'cash', 'USD', 1310)"));
    }

    // Owned here and not by the tests, so that the destructor can drop it before the language is
    // reset.
    std::unique_ptr<GlobalizationControlCenterScreen> page;
};

TEST_F(GlobalizationCentreTest, OpensOnTheClampedTabAndEveryReadReturnsToIt)
{
    const struct
    {
        int requested;
        int shown;
    } cases[] = {{7, 4}, {-1, 0}, {2, 2}};
    // The tabs run from 0 to 4, so 7 is held at 4 and −1 at 0, while 2 passes unchanged.
    for (const auto &c : cases) {
        open(c.requested);
        EXPECT_EQ(page->tabs()->currentIndex(), c.shown) << c.requested;
    }
    // Opened on the first tab and then moved away, so a return to 0 can only come from the new
    // read.
    open(0);
    showTab(2);
    // A new read opens the tab the centre was opened on again.
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("globalRefresh")), Qt::LeftButton);
    pageMakeup::loaded(*page);
    EXPECT_EQ(page->tabs()->currentIndex(), 0);
    // So does an action, which reads the centre again when it is done.
    showTab(2);
    page->createRevaluation();
    EXPECT_EQ(page->tabs()->currentIndex(), 0);
    // Repeated from tab 3, because a page that simply jumped to its first tab would also have
    // passed the checks above.
    open(3);
    showTab(1);
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("globalRefresh")), Qt::LeftButton);
    pageMakeup::loaded(*page);
    EXPECT_EQ(page->tabs()->currentIndex(), 3);
    // The layout changes exactly at 900: one pixel less still gives two columns, 900 itself gives
    // four.
    EXPECT_EQ(GlobalizationControlCenterScreen::metricColumns(899), 2);
    EXPECT_EQ(GlobalizationControlCenterScreen::metricColumns(900), 4);
}

TEST_F(GlobalizationCentreTest, ASwitchOrAReloadShowsTheSamePageInPlace)
{
    open(1);
    // These pointers are the measure of the test: a rebuilt page could show the same texts, but
    // its widgets would be other objects.
    QWidget *const tabContent = currentTab();
    // A QPointer turns null when its widget is deleted, so comparing it later with the card found
    // by code tells a kept card from one made again.
    QPointer<QWidget> iraq = cardWith("countryCard", "countryCode", QStringLiteral("IQ"));
    QPointer<QLabel> title = page->findChild<QLabel *>(QStringLiteral("globalTitle"));
    ASSERT_TRUE(iraq && title);
    const struct
    {
        const char *language, *theme, *title;
    } switches[] = {{"en", "light", "Globalization Center"},
                    {"tr", "dark", "Küreselleşme Merkezi"},
                    {"ar", "light", "مركز العولمة"}};
    // Language and theme change together in two of the three steps, and between them both writing
    // directions occur.
    for (const auto &c : switches) {
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(c.language), QString::fromLatin1(c.theme));
        pageMakeup::loaded(*page);
        QApplication::processEvents();
        EXPECT_EQ(currentTab(), tabContent) << c.language;
        EXPECT_EQ(cardWith("countryCard", "countryCode", QStringLiteral("IQ")), iraq.data()) << c.language;
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        // The page shown in place is the page made anew in that language: nothing doubled, nothing left over.
        GlobalizationControlCenterScreen fresh(state, 1);
        pageMakeup::loaded(fresh);
        // Given the same size, so that differences in the comparison below come from the switch
        // and not from a width that lays out other columns.
        fresh.resize(page->size());
        fresh.show();
        QApplication::processEvents();
        // Comparing against a page made from scratch catches what identity cannot: a widget added
        // twice, or a text still in the previous language.
        const pageMakeup::Makeup shown = pageMakeup::of(page.get());
        const pageMakeup::Makeup made = pageMakeup::of(&fresh);
        EXPECT_EQ(shown.widgets, made.widgets) << c.language;
        EXPECT_EQ(shown.texts, made.texts) << c.language;
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
    pageMakeup::loaded(*page);

    // A read after a new rate keeps every card whose row stayed and adds the new one.
    showTab(2);
    EXPECT_TRUE(page->findChildren<QWidget *>(QStringLiteral("rateCard")).isEmpty());
    QPointer<QWidget> empty = page->findChild<QWidget *>(QStringLiteral("globalEmpty"));
    // Dated a minute back so that the rate is already in force when the page reads it, not set for
    // a moment still to come.
    service().saveExchangeRate(QStringLiteral("owner"), QStringLiteral("IQD"), QStringLiteral("USD"), 1320,
                               QDateTime::currentDateTime().addSecs(-60), QStringLiteral("CBI"), false);
    page->load();
    pageMakeup::loaded(*page);
    // Widgets removed with deleteLater survive until their delete event is handled, and
    // processEvents does not promise that. Sending those events here makes the check on the empty
    // notice certain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cardWith("countryCard", "countryCode", QStringLiteral("IQ")), iraq.data());
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("rateCard")).size(), 1);
    // The notice shown while there were no rates has to be deleted once a rate card takes its
    // place, not merely hidden.
    EXPECT_TRUE(empty.isNull());
    // The read lands on the tab the centre was opened on.
    EXPECT_EQ(currentTab(), page->tabs()->widget(1));
}

TEST_F(GlobalizationCentreTest, AFailedLoadShowsTheFullErrorAndRetry)
{
    // Without a profile row the centre cannot load, which is a failure the test can cause and undo
    // without touching the schema.
    sql::exec(raw(), QStringLiteral("DELETE FROM global_business_profiles"));
    open();
    EXPECT_TRUE(page->tabs()->isHidden());
    auto *error = page->findChild<QLabel *>(QStringLiteral("globalErrorText"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("پرۆفایلی گشتیی بازرگانی بوونی نییە."));
    // Running the schema setup again restores the missing profile, so the retry button has
    // something to load. Nothing changes on the page until it is pressed.
    GlobalizationSchema::create(raw());
    click(page.get(), "globalRetry");
    pageMakeup::loaded(*page);
    ASSERT_FALSE(page->tabs()->isHidden());
    EXPECT_TRUE(page->loadError().isEmpty());
}

TEST_F(GlobalizationCentreTest, OverviewShowsTheProfileAndCounts)
{
    open(0);
    for (const QString &expected : {QStringLiteral("عێراق"), QStringLiteral("IQD"), QStringLiteral("Asia/Baghdad"),
                                    QStringLiteral("KU"), QStringLiteral("IQ-GCT"), QStringLiteral("IQ-EXPORT • تەنها هەناردەکردن")})
        EXPECT_TRUE(shows(expected)) << expected.toStdString();
    // Figures carry the invisible marks U+2068 and U+2069, which keep them whole in right-to-left
    // text; they are stripped so the plain digits can be compared. The order of the list is the
    // order of the tiles.
    QStringList values;
    for (QLabel *value : labelsNamed("metricValue"))
        values << value->text().remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_EQ(values, (QStringList{"39", "42", "5", "39"}));
    EXPECT_TRUE(shows(QStringLiteral("v4.3.0"))) << "the version ZELTO Global is named by";
    screenChecks::Options options;
    options.allowedWords = allowedWords();
    screenChecks::expectReadable(page.get(), QStringLiteral("globalization_overview_ku"), options);

    // A profile whose country has no pack shows the code itself.
    sql::exec(raw(), QStringLiteral("UPDATE global_country_packs SET is_active = 0 WHERE country_code = 'IQ'"));
    // The page has to be built again, since the country was switched off in the table behind its
    // back. With no active pack there is no name to show, so the Kurdish name must be gone.
    open(0);
    EXPECT_FALSE(shows(QStringLiteral("عێراق")));
}

TEST_F(GlobalizationCentreTest, EveryTabIsReadableInEveryLanguage)
{
    // Gives the money tab a rate card to check; otherwise it would show only its empty notice. The
    // source CBI is typed text, so it joins the allowed words.
    service().saveExchangeRate(QStringLiteral("owner"), QStringLiteral("IQD"), QStringLiteral("USD"), 1320,
                               QDateTime::currentDateTime().addSecs(-60), QStringLiteral("CBI"), true);
    screenChecks::Options options;
    options.allowedWords = allowedWords() + QStringList{"CBI"};
    const char *const names[] = {"overview", "markets", "money", "languages", "compliance"};
    // Filled during the English pass and read in the Turkish one, where a text equal to the
    // English would pass a check for Latin letters alone.
    QStringList english[5]; // each tab's English texts, for the Turkish one
    // The right-to-left pages keep in Latin letters only the codes of the records (countries,
    // currencies, locales, time zones, jurisdictions, adapters), the formats and paper sizes, the
    // date pattern and the rate source the test typed.
    screenChecks::Options rtl;
    {
        static const QRegularExpression separator(QStringLiteral("[^\\p{L}\\p{N}]+"));
        // Narrower than the query in allowedWords: it leaves out English country names and adapter
        // titles, so one of those on a right-to-left page is reported as untranslated.
        const QString query = QStringLiteral(
            "SELECT country_code || ' ' || iso3 || ' ' || default_currency || ' ' || locale_tag || ' ' || time_zone "
            "|| ' ' || tax_jurisdiction_code || ' ' || compliance_adapter_code FROM global_country_packs "
            "UNION ALL SELECT code FROM global_currency_registry "
            "UNION ALL SELECT code || ' ' || locale_tag FROM global_language_packs");
        for (const QVariantMap &row : sql::select(raw(), query)) {
            for (const QString &word : row.first().toString().split(separator, Qt::SkipEmptyParts))
                rtl.allowedWords << word << word.toUpper();
        }
        rtl.allowedWords << "ZELTO" << "JSON" << "UBL" << "API" << "LETTER" << "THERMAL80" << "dd" << "MM" << "yyyy" << "HH"
                         << "mm" << "CBI";
    }
    for (const QString &language : {QStringLiteral("ar"), QStringLiteral("fa")}) {
        screenChecks::useLanguageAndTheme(state, language, QStringLiteral("light"));
        for (int tab = 0; tab < 5; ++tab) {
            open(tab);
            screenChecks::expectReadable(page.get(),
                                         QStringLiteral("globalization_%1_%2").arg(QLatin1String(names[tab]), language), rtl);
        }
    }
    // The order matters: English has to come before Turkish, because its pass collects the texts
    // Turkish is compared with. For Kurdish and English the list is still empty at the check.
    for (const QString &language : {QStringLiteral("ku"), QStringLiteral("en"), QStringLiteral("tr")}) {
        screenChecks::useLanguageAndTheme(state, language, QStringLiteral("light"));
        for (int tab = 0; tab < 5; ++tab) {
            open(tab);
            // Kurdish is held to the strict right-to-left list, while English and Turkish, written
            // in Latin letters themselves, use the wider one.
            screenChecks::expectReadable(page.get(),
                                         QStringLiteral("globalization_%1_%2").arg(QLatin1String(names[tab]), language),
                                         language == QLatin1String("ku") ? rtl : options, english[tab]);
            if (language == QLatin1String("en"))
                english[tab] = screenChecks::visibleTexts(page.get(), options);
        }
    }
    // The loops above run in the light theme; the money tab is looked at once in the dark as well.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("en"), QStringLiteral("dark"));
    open(2);
    screenChecks::expectReadable(page.get(), QStringLiteral("globalization_money_en_dark"), options);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

TEST_F(GlobalizationCentreTest, ActivatingACountrySwitchesCurrencyAndLanguageAtOnce)
{
    open(1);
    QWidget *iraq = cardWith("countryCard", "countryCode", QStringLiteral("IQ"));
    ASSERT_NE(iraq, nullptr);
    // The country in use offers no second activation: its button is there but disabled.
    EXPECT_FALSE(iraq->findChild<QPushButton *>(QStringLiteral("countryActive"))->isEnabled());

    QWidget *saudi = cardWith("countryCard", "countryCode", QStringLiteral("SA"));
    ASSERT_NE(saudi, nullptr);
    // Checks what the dialog proposes before anything is typed: Saudi Arabia brings its own base
    // currency and language, while reporting stays in dollars.
    onDialog(QStringLiteral("globalActivateDialog"), [](QDialog *dialog) {
        auto *base = dialog->findChild<QComboBox *>(QStringLiteral("activateBase"));
        EXPECT_TRUE(base->isEnabled());
        EXPECT_EQ(base->currentData().toString(), QStringLiteral("SAR"));
        EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("activateReporting"))->currentData().toString(),
                  QStringLiteral("USD"));
        EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("activateLanguage"))->currentData().toString(),
                  QStringLiteral("ar"));
        auto *sar = dialog->findChild<QCheckBox *>(QStringLiteral("chip_SAR"));
        // The base currency's chip is ticked and cannot be cleared, so the allowed currencies
        // always include the base.
        EXPECT_TRUE(sar->isChecked());
        EXPECT_FALSE(sar->isEnabled());
        auto *eur = dialog->findChild<QCheckBox *>(QStringLiteral("chip_EUR"));
        EXPECT_FALSE(eur->isChecked());
        // Adds the euro by hand, to be found among the stored currencies after activation.
        eur->click();
        // The database holds no postings yet, so the base currency may still change and no lock
        // notice appears.
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("baseLockedNotice")), nullptr);
        click(dialog, "formConfirm");
    });
    QTest::mouseClick(saudi->findChild<QPushButton *>(QStringLiteral("countryConfigure")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(state.currency, QStringLiteral("SAR"));
    EXPECT_EQ(state.appLanguage, QStringLiteral("ar"));
    // The stored list is the base, the reporting currency and the ticked euro, sorted by code and
    // without repeats.
    EXPECT_EQ(setting("business_allowed_currencies"), QStringLiteral("[\"EUR\",\"SAR\",\"USD\"]"));
    EXPECT_EQ(setting("tax_default_jurisdiction"), QStringLiteral("SA-GENERIC"));
    EXPECT_EQ(barText(page.get()), QStringLiteral("تم تفعيل ملف البلد بأمان."));
    // One activation has to reach everything at once: the settings, the message already in Arabic
    // and the direction of the open page.
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->profile()->baseCurrency, QStringLiteral("SAR"));
    // The switch starts another read, so the tab is checked only after that read has ended.
    ASSERT_TRUE(pageMakeup::waitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->tabs()->currentIndex(), 1) << "the markets tab stays through the switch it made";
    // Exactly one tab widget shows that the switch did not lay a second set of tabs beside the
    // first.
    EXPECT_EQ(page->findChildren<QTabWidget *>(QStringLiteral("globalTabs")).size(), 1);
}

// An activation that went through is spent even when the reload after it fails: the sheet closes,
// so a second press cannot activate again, and the page says it was saved.
TEST_F(GlobalizationCentreTest, AnActivationWhoseReloadFailsClosesItsSheetAndSaysItWasSaved)
{
    open(1);
    const auto activations = [this] {
        return count(QStringLiteral("SELECT COUNT(*) FROM global_pack_events WHERE event_type = 'profile_activated'"));
    };
    // Counted beforehand so that the test looks at the increase and does not assume an empty event
    // table.
    const qint64 before = activations();
    bool stillOpen = true;
    onDialog(QStringLiteral("globalActivateDialog"), [&](QDialog *dialog) {
        // The reload after the activation counts a table the activation does not touch.
        sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away"));
        click(dialog, "formConfirm");
        // Recorded right after the first press. Should the sheet still be there, a second press
        // follows on purpose, and the count of events below would then rise by two.
        stillOpen = dialog->isVisible();
        if (stillOpen)
            click(dialog, "formConfirm");
        if (dialog->isVisible())
            dialog->reject();
    });
    QWidget *saudi = cardWith("countryCard", "countryCode", QStringLiteral("SA"));
    ASSERT_NE(saudi, nullptr);
    QTest::mouseClick(saudi->findChild<QPushButton *>(QStringLiteral("countryConfigure")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(stillOpen) << "the activation is not offered a second time";
    // Exactly one more event: the activation was stored once in spite of the failed reload. The
    // renamed table stays away to the end, which the checks here do not mind because they read
    // other tables.
    EXPECT_EQ(activations(), before + 1);
    EXPECT_EQ(setting("global_country_code"), QStringLiteral("SA"));
    // Compared by its beginning only, since the reason for the failure follows the colon. It goes
    // through tr_ because the page may already speak the language of the new country.
    EXPECT_TRUE(MessageBar::lastText(page.get()).startsWith(tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"))))
        << MessageBar::lastText(page.get()).toStdString();
}

TEST_F(GlobalizationCentreTest, WithPostingsTheBaseCurrencyStaysAndIsOnlyADisplayCurrency)
{
    // The posting must exist before the dialog opens, because that is what decides whether the
    // base currency may be changed.
    insertOpenUsdInvoice();
    open(1);
    onDialog(QStringLiteral("globalActivateDialog"), [](QDialog *dialog) {
        EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("baseLockedNotice")), nullptr);
        auto *base = dialog->findChild<QComboBox *>(QStringLiteral("activateBase"));
        // The base box is disabled and stays on IQD instead of the lira, while the lira's chip is
        // ticked so that it can still be used.
        EXPECT_FALSE(base->isEnabled());
        EXPECT_EQ(base->currentData().toString(), QStringLiteral("IQD"));
        EXPECT_TRUE(dialog->findChild<QCheckBox *>(QStringLiteral("chip_TRY"))->isChecked());
        click(dialog, "formConfirm");
    });
    QWidget *turkey = cardWith("countryCard", "countryCode", QStringLiteral("TR"));
    QTest::mouseClick(turkey->findChild<QPushButton *>(QStringLiteral("countryConfigure")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(state.currency, QStringLiteral("IQD"));
    // The country changes and the base does not: the profile is Turkish, the books stay in dinars
    // and TRY is only among the allowed currencies.
    EXPECT_EQ(page->profile()->countryCode, QStringLiteral("TR"));
    EXPECT_TRUE(page->profile()->allowedCurrencies.contains(QStringLiteral("TRY")));
}

TEST_F(GlobalizationCentreTest, CustomCountryDialogLeavesCheckingToTheService)
{
    open(1);
    // Refused, the sheet stays open under the refusal.
    QString refusal;
    onDialog(QStringLiteral("globalCustomCountryDialog"), [&](QDialog *dialog) {
        // Confirmed with empty codes. The message is taken only while the dialog is still open;
        // had it closed, refusal would stay empty and the comparison below would fail.
        click(dialog, "formConfirm");
        refusal = dialog->isVisible() ? barText(dialog) : QString();
        click(dialog, "formCancel");
    });
    click(page.get(), "globalCustomCountry");
    EXPECT_EQ(refusal, QStringLiteral("کۆدەکانی ISO alpha-2 و alpha-3 پێویستن."));
    // Still the 39 seeded packs, so the refused attempt left no partial row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_country_packs")), 39);

    onDialog(QStringLiteral("globalCustomCountryDialog"), [](QDialog *dialog) {
        // The field turns letters into capitals while typing, so xk is already XK before the form
        // is confirmed and is stored under that code.
        type(dialog, "countryAlpha2", QStringLiteral("xk"));
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("countryAlpha2"))->text(), QStringLiteral("XK"));
        type(dialog, "countryAlpha3", QStringLiteral("XKX"));
        type(dialog, "countryNameKu", QStringLiteral("کۆسۆڤۆ"));
        type(dialog, "countryNameAr", QStringLiteral("كوسوفو"));
        type(dialog, "countryNameFa", QStringLiteral("کوزوو"));
        type(dialog, "countryNameEn", QStringLiteral("Kosovo"));
        choose(dialog, "countryCurrency", QStringLiteral("EUR"));
        click(dialog, "formConfirm");
    });
    click(page.get(), "globalCustomCountry");
    EXPECT_EQ(barText(page.get()), QStringLiteral("Country Pack زیاد کرا."));
    EXPECT_NE(cardWith("countryCard", "countryCode", QStringLiteral("XK")), nullptr);
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT default_currency FROM global_country_packs WHERE "
                                                "country_code = 'XK'"))
                  .toString(),
              QStringLiteral("EUR"));
}

TEST_F(GlobalizationCentreTest, RatesAreTypedWithGroupingAndBadTextStoresNothing)
{
    // Outer spaces and the grouping comma are ignored, so the text gives 1320; text that is no
    // number gives an empty optional and not zero.
    EXPECT_EQ(GlobalizationControlCenterScreen::parseRate(QStringLiteral(" 1,320 ")), 1320.0);
    EXPECT_FALSE(GlobalizationControlCenterScreen::parseRate(QStringLiteral("abc")).has_value());
    open(2);
    // Letters cannot be typed; an empty rate is refused over the sheet, which stays open.
    QString typed;
    bool refusedOpen = false;
    onDialog(QStringLiteral("globalRateDialog"), [&](QDialog *dialog) {
        EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("rateQuote"))->currentData().toString(),
                  QStringLiteral("USD"));
        // The field drops letters as they are typed, so it stays empty and the confirm that
        // follows tests a missing rate, not a malformed one.
        type(dialog, "rateValue", QStringLiteral("abc"));
        typed = dialog->findChild<QLineEdit *>(QStringLiteral("rateValue"))->text();
        click(dialog, "formConfirm");
        refusedOpen = dialog->isVisible() && MessageBar::current(dialog) && MessageBar::current(dialog)->isError();
        // Counted between the refused and the accepted confirm, so a row stored by the first one
        // could not hide behind the second.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_exchange_rates")), 0);
        type(dialog, "rateValue", QStringLiteral("1,320"));
        click(dialog, "formConfirm");
    });
    click(currentTab(), "globalNewRate");
    EXPECT_EQ(typed, QString());
    EXPECT_TRUE(refusedOpen);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_exchange_rates")), 1);
    EXPECT_FALSE(MessageBar::current(page.get())->isError()) << barText(page.get()).toStdString();
    EXPECT_DOUBLE_EQ(sql::scalar(raw(), QStringLiteral("SELECT rate FROM global_exchange_rates")).toDouble(), 1320);
    auto *title = page->findChild<QLabel *>(QStringLiteral("rateTitle"));
    ASSERT_NE(title, nullptr);
    // The direction of the rate is part of the check: one unit of the quote currency is worth 1320
    // of the base, not the reverse.
    EXPECT_TRUE(title->text().contains(QStringLiteral("1 USD = 1320 IQD")));
}

TEST_F(GlobalizationCentreTest, NewRateOpensNothingWithOnlyTheBaseCurrencyActive)
{
    // A rate needs a second currency besides the base; with every other one inactive the dialog
    // would have nothing to offer.
    sql::exec(raw(), QStringLiteral("UPDATE global_currency_registry SET is_active = 0 WHERE code <> 'IQD'"));
    open(2);
    bool opened = false;
    onDialog(QStringLiteral("globalRateDialog"), [&opened](QDialog *dialog) {
        opened = true;
        dialog->reject();
    }, 5);
    click(currentTab(), "globalNewRate");
    // Waits about a tenth of a second in ten short steps with events running, so a dialog that
    // opened late would still be noticed.
    for (int i = 0; i < 10; ++i)
        QTest::qWait(10);
    EXPECT_FALSE(opened);
}

TEST_F(GlobalizationCentreTest, RevaluationPreviewOncePerDayAndPostAfterConfirmation)
{
    insertOpenUsdInvoice();
    // The rate in force, 1320, differs from the invoice's 1310, so the revaluation has a
    // difference to work on.
    service().saveExchangeRate(QStringLiteral("owner"), QStringLiteral("IQD"), QStringLiteral("USD"), 1320,
                               QDateTime::currentDateTime().addSecs(-60), QString());
    open(2);
    click(currentTab(), "globalPreview");
    EXPECT_TRUE(barText(page.get()).startsWith(QStringLiteral("Preview دروست کرا • #"))) << barText(page.get()).toStdString();
    // A second preview on the same day is answered with an error, and the run count stays at 1.
    click(currentTab(), "globalPreview");
    EXPECT_TRUE(MessageBar::current(page.get())->isError());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM global_revaluation_runs")), 1);
    showTab(2);

    // Declined first: the run must still be a draft afterwards, which shows that the button alone
    // posts nothing.
    onDialog(QString::fromLatin1(common::confirmDialogName), [](QDialog *dialog) { click(dialog, "cancel"); });
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("runPost")), Qt::LeftButton);
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT status FROM global_revaluation_runs")).toString(),
              QStringLiteral("draft"));

    onDialog(QString::fromLatin1(common::confirmDialogName), [](QDialog *dialog) { click(dialog, "confirm"); });
    // The button is looked up again instead of being kept, since a reload may have replaced the
    // card it sits on.
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("runPost")), Qt::LeftButton);
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT status FROM global_revaluation_runs")).toString(),
              QStringLiteral("posted"));
    EXPECT_EQ(barText(page.get()), QStringLiteral("Revaluation بە سەرکەوتوویی Posting کرا."));
    // A posted run offers no further posting, and the single journal entry checked next shows that
    // it was booked once.
    EXPECT_EQ(page->findChild<QToolButton *>(QStringLiteral("runPost")), nullptr);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM accounting_journal WHERE generated_by = 'fx_revaluation'")), 1);
}

TEST_F(GlobalizationCentreTest, LanguagesTabShowsTheTurkishPackAndInstalls)
{
    open(3);
    auto *counts = page->findChild<QLabel *>(QStringLiteral("turkishCounts"));
    ASSERT_NE(counts, nullptr);
    EXPECT_TRUE(counts->text().contains(QStringLiteral("100.0% • "))) << counts->text().toStdString();
    // The stored status and direction read in the page's language.
    EXPECT_TRUE(shows(QStringLiteral("ناوخۆیی")));
    QWidget *turkish = cardWith("packCard", "packCode", QStringLiteral("tr"));
    ASSERT_NE(turkish, nullptr);
    EXPECT_TRUE(turkish->findChild<QLabel *>(QStringLiteral("packDetails"))->text().contains(QStringLiteral("tr_TR • چەپ بۆ ڕاست • v")));
    // The pack of the language in use is outlined in green, and this test runs in Kurdish.
    EXPECT_EQ(cardWith("packCard", "packCode", QStringLiteral("ku"))->property("outline").toString(),
              ZeltoColors::green.name());

    // Cancel calls nothing; the copied Turkish template is refused with the error's full text.
    int asked = 0;
    // Replaces the dialog with a function, so the test decides what the user would have entered;
    // an empty optional stands for cancel.
    page->runPackDialog = [&asked]() -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    };
    click(currentTab(), "globalInstallPack");
    EXPECT_EQ(asked, 1);
    // A cancelled dialog leaves no message at all, neither success nor error.
    EXPECT_EQ(MessageBar::current(page.get()), nullptr);

    click(currentTab(), "globalCopyTurkish");
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, GlobalizationService::turkishTemplateJson());
    // The copied template carries the code of a built-in pack, so installing it unchanged must be
    // refused: built-in packs cannot be overwritten.
    page->runPackDialog = [copied] { return std::optional<QString>(copied); };
    click(currentTab(), "globalInstallPack");
    EXPECT_EQ(barText(page.get()), QStringLiteral("پاکێجە ناوخۆییەکانی زمان ناگۆڕدرێن."));

    // A valid pack below completeness installs as incomplete.
    const QString small = QStringLiteral(
        "{\"format\":\"zelto_language_pack\",\"code\":\"acm\",\"locale_tag\":\"acm_IQ\",\"direction\":\"rtl\","
        "\"names\":{\"en\":\"Iraqi Arabic\"},\"translations\":{\"پوختە\":\"ملخص\"},"
        "\"business_profile\":{\"default_currency\":\"IQD\",\"allowed_currencies\":[\"IQD\"]}}");
    page->runPackDialog = [small] { return std::optional<QString>(small); };
    click(currentTab(), "globalInstallPack");
    EXPECT_EQ(barText(page.get()), QStringLiteral("ACM • پشکنرا"));
    // The install reads the centre again, so the tab is chosen anew and the card is looked up only
    // after that.
    showTab(3);
    QWidget *installed = cardWith("packCard", "packCode", QStringLiteral("acm"));
    ASSERT_NE(installed, nullptr);
    QLabel *badge = installed->findChild<QLabel *>(QStringLiteral("globalBadge"));
    // The pack translates a single text, far below completeness. It is accepted all the same, and
    // the badge says so in orange.
    EXPECT_TRUE(badge->text().contains(QStringLiteral("ناتەواو")));
    EXPECT_EQ(badge->property("badgeColor").toString(), ZeltoColors::orange.name());
    // A tinted pill writing its word in the colour.
    EXPECT_TRUE(badge->styleSheet().contains(QStringLiteral("color: ") + GlobalizationControlCenterScreen::badgeInk(ZeltoColors::orange).name()))
        << badge->styleSheet().toStdString();
    EXPECT_TRUE(badge->styleSheet().contains(QStringLiteral("border-radius: 20px")));
}

TEST_F(GlobalizationCentreTest, ComplianceTabVerifiesTheChainAndConfiguresAdapters)
{
    open(4);
    // No verdict is shown before the check has been asked for, so an unverified chain cannot pass
    // for a valid one.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("auditVerdict")), nullptr);
    click(currentTab(), "globalVerifyAudit");
    QApplication::processEvents();
    ASSERT_EQ(page->auditChainValid(), std::optional<bool>(true));
    EXPECT_TRUE(shows(QStringLiteral("Audit chain دروستە")));

    onDialog(QStringLiteral("globalAdapterDialog"), [](QDialog *dialog) {
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("adapterProfile"))->text(), QStringLiteral("UBL-2.1"));
        // API mode is accepted here because the other two conditions are met as well: the status
        // is certified and an endpoint is given.
        choose(dialog, "adapterMode", QStringLiteral("api"));
        choose(dialog, "adapterStatus", QStringLiteral("certified"));
        type(dialog, "adapterEndpoint", QStringLiteral("https://portal.example/api"));
        type(dialog, "adapterCredential", QStringLiteral("keychain:iq"));
        click(dialog, "formConfirm");
    });
    QWidget *iraq = cardWith("adapterCard", "adapterCode", QStringLiteral("IQ-EXPORT"));
    ASSERT_NE(iraq, nullptr);
    QTest::mouseClick(iraq->findChild<QToolButton *>(QStringLiteral("adapterConfigure")), Qt::LeftButton);
    EXPECT_EQ(barText(page.get()), QStringLiteral("Compliance adapter پشکنرا و پاشەکەوت کرا."));
    // The adapter belongs to the active country, so the profile's invoice mode follows the
    // adapter.
    EXPECT_EQ(page->profile()->eInvoiceMode, QStringLiteral("api"));
    showTab(4);
    // Found again after the save, because the reload may have built a new card and the earlier
    // pointer would then be stale.
    iraq = cardWith("adapterCard", "adapterCode", QStringLiteral("IQ-EXPORT"));
    EXPECT_NE(iraq->findChild<QLabel *>(QStringLiteral("adapterApiMark")), nullptr);
    EXPECT_TRUE(iraq->findChild<QLabel *>(QStringLiteral("globalBadge"))->text().contains(QStringLiteral("پەسەندکراو")));
    EXPECT_EQ(page->auditChainValid(), std::optional<bool>(true)) << "a reload keeps the verdict";

    // An API mode without an endpoint is refused by the store and changes nothing.
    QString refusal;
    onDialog(QStringLiteral("globalAdapterDialog"), [&](QDialog *dialog) {
        choose(dialog, "adapterMode", QStringLiteral("api"));
        choose(dialog, "adapterStatus", QStringLiteral("certified"));
        // A single space counts as no endpoint, so mode and status alone are not enough.
        type(dialog, "adapterEndpoint", QStringLiteral(" "));
        click(dialog, "formConfirm");
        // Read before the cancel closes the sheet, since the refusal is shown in the sheet's own
        // bar.
        refusal = dialog->isVisible() ? barText(dialog) : QString();
        click(dialog, "formCancel");
    });
    QWidget *saudi = cardWith("adapterCard", "adapterCode", QStringLiteral("SA-EXPORT"));
    QTest::mouseClick(saudi->findChild<QToolButton *>(QStringLiteral("adapterConfigure")), Qt::LeftButton);
    EXPECT_TRUE(refusal.contains(QStringLiteral("بەستەرەکانی API پرۆفایلێکی پەسەندکراو و ناونیشانی پەیوەندییان پێویستە.")));
}

TEST_F(GlobalizationCentreTest, ReadinessReportIsOfferedUnderItsNumber)
{
    open(0);
    QByteArray bytes;
    QString number;
    // Takes the place of whatever normally presents the report, so the bytes and the number can be
    // examined here.
    page->presentReport = [&](const QByteArray &pdf, const QString &documentNumber) {
        bytes = pdf;
        number = documentNumber;
    };
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("globalReport")), Qt::LeftButton);
    // The number is GLOBAL- followed by the country code of the active profile, which is IQ here.
    EXPECT_EQ(number, QStringLiteral("GLOBAL-IQ"));
    // A PDF file starts with these four characters; the content of the report is not checked
    // further.
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(PdfService::fileName(number, GlobalizationPdfService::fileNamePrefix),
              QStringLiteral("ZELTO_Global_Readiness_GLOBAL-IQ.pdf"));
}

} // namespace

// A figure is isolated whole, which gives its label no direction of its own: it still stands
// beside its tile's icon, on the side the page reads from.
// A right-to-left title that opens with the brand ("ZELTO ـی جیهانی") reads from the right.
TEST_F(GlobalizationCentreTest, ATitleThatOpensWithALatinWordReadsAsItsPage)
{
    for (const auto &[language, rightToLeft] : {std::pair{"ku", true}, std::pair{"ar", true}, std::pair{"en", false}}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        // The application's direction is set by hand to match the language, and before open, so
        // the page is built with it.
        QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        open(0);
        QLabel *title = nullptr;
        // Keeps the first visible label that names the brand; later matches leave the pointer as
        // it is.
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("ZELTO")) && label->isVisibleTo(page.get()))
                title = title ? title : label;
        ASSERT_TRUE(title);
        // Qt goes by the first letter that has a direction. A bare Latin word at the start would
        // make a Kurdish or Arabic title count as left to right.
        EXPECT_EQ(title->text().isRightToLeft(), rightToLeft) << title->text().toStdString();
    }
    // The direction belongs to the whole application, so it is set back for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(GlobalizationCentreTest, AFigureStandsOnThePagesReadingSide)
{
    for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        screenChecks::useLanguageAndTheme(state, direction == Qt::RightToLeft ? QStringLiteral("fa") : QStringLiteral("en"),
                                          QStringLiteral("light"));
        QApplication::setLayoutDirection(direction);
        open(0);
        QApplication::processEvents();
        QLabel *value = labelsNamed("metricValue").first();
        // Measures the drawn pixels and not the alignment flag, because the flag alone does not
        // show where an isolated figure ends up.
        const auto [first, last] = screenChecks::inkedColumns(value);
        // A label with nothing drawn would have no range to judge, so the test stops here first.
        ASSERT_LT(first, last);
        // The far third of the label has to stay empty: at a width of 300, the ink starts beyond
        // 100 on a right-to-left page and ends before 200 on a left-to-right one.
        if (direction == Qt::RightToLeft)
            EXPECT_GT(first, value->width() / 3) << first << " of " << value->width();
        else
            EXPECT_LT(last, value->width() * 2 / 3) << last << " of " << value->width();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// A country's codes and a compliance connector's title are Latin codes isolated whole: on a
// right-to-left page they stand under the name beside them, where the page starts reading.
TEST_F(GlobalizationCentreTest, CodeLinesStandWhereTheirPageStarts)
{
    // The tab that shows each kind of label: country codes and standards on the markets tab,
    // adapter titles on the compliance tab.
    const struct {
        int tab;
        const char *name;
    } lines[] = {{1, "countryCodes"}, {1, "countryStandards"}, {4, "adapterTitle"}};
    for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        const bool fromRight = direction == Qt::RightToLeft;
        screenChecks::useLanguageAndTheme(state, fromRight ? QStringLiteral("ar") : QStringLiteral("en"), QStringLiteral("dark"));
        QApplication::setLayoutDirection(direction);
        for (const auto &line : lines) {
            SCOPED_TRACE(std::string(line.name) + (fromRight ? " right to left" : " left to right"));
            // Opened anew for each label and direction, after language and direction are set, so
            // no layout from the previous pass is measured.
            open(line.tab);
            QApplication::processEvents();
            const QList<QLabel *> found = labelsNamed(line.name);
            // Guards against a renamed label, which would otherwise leave nothing to measure; the
            // first one found stands for its kind.
            ASSERT_FALSE(found.isEmpty());
            QLabel *label = found.first();
            screenChecks::expectInkOnReadingSide(label, fromRight);
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}
