/*
 * Checks the table of application pages, the lists and labels derived from it, and the industry
 * profile lookup. Page ids drive the list tests, while the label tests follow a text from its
 * Kurdish form through language packs to the fallback. Counts and ids are written out here, so
 * adding, hiding or regrouping a page means updating several expectations together. The language
 * pack registry is shared state: the one test that registers packs removes them again.
 */
#include "core/registry/app_module_registry.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"
#include "core/registry/industry_profiles.h"
#include "support/qt_printers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, which the sorting and group checks below depend on.
QList<int> ids(const QList<AppModuleDefinition> &modules)
{
    QList<int> list;
    for (const auto &module : modules)
        list.append(module.id);
    return list;
}

TEST(AppModuleRegistry, TableHoldsEveryPageButTheUnassignedOnes)
{
    const QList<int> all = ids(AppModuleRegistry::modules());
    // Pages 0 to 39 make 40 numbers; without 34 and 35, 38 entries remain. The highest index is
    // therefore 39 and cannot be derived from the entry count.
    EXPECT_EQ(all.size(), 38);
    for (int missing : {34, 35})
        EXPECT_FALSE(all.contains(missing));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(AppModuleRegistry::maxPageIndex(), 39);
}

TEST(AppModuleRegistry, VisibleAndQuickStartLists)
{
    const QList<int> visible = ids(AppModuleRegistry::visibleModules());
    // One less than the full table, because page 38 is hidden. The quick start list drops page 0
    // as well, which leaves 36.
    EXPECT_EQ(visible.size(), 37);
    EXPECT_FALSE(visible.contains(38));
    const QList<int> quick = ids(AppModuleRegistry::quickStartModules());
    EXPECT_EQ(quick.size(), 36);
    EXPECT_FALSE(quick.contains(0));
    EXPECT_EQ(ids(AppModuleRegistry::inGroup(AppModuleGroup::enterprise)), (QList<int>{25, 26, 27, 28, 29, 37}));
    int total = 0;
    for (auto group : AppModuleRegistry::groups())
        total += AppModuleRegistry::inGroup(group).size();
    // The group sizes add up to the visible count. A visible page left out of the groups, or
    // listed in two of them, would shift this total.
    EXPECT_EQ(total, 37);
}

TEST(AppModuleRegistry, LabelsResolvePerLanguage)
{
    const AppModuleDefinition *sales = AppModuleRegistry::byId(1);
    // An assertion that stops the test, since the pointer is dereferenced right below.
    ASSERT_NE(sales, nullptr);
    const struct
    {
        // "EN-us" shows that case and region suffix are ignored, and the unknown code "xx" ends at
        // the Kurdish title.
        const char *language;
        const char *title;
    } cases[] = {{"ku", "فرۆشتن"}, {"ar", "المبيعات"}, {"fa", "فروش"}, {"en", "Sales"}, {"EN-us", "Sales"}, {"xx", "فرۆشتن"}};
    for (const auto &c : cases)
        EXPECT_EQ(sales->localizedTitle(QString::fromLatin1(c.language)), QString::fromUtf8(c.title)) << c.language;
    const QString turkish = sales->localizedTitle(QStringLiteral("tr"));
    EXPECT_FALSE(turkish.isEmpty());
    // U+0641 is the first letter of both the Kurdish and the Persian title, so either one leaking
    // into Turkish is caught.
    EXPECT_FALSE(turkish.contains(QChar(0x0641))) << "Turkish never falls back to Arabic script";
    // Page 38 is present in the table but has no title in these languages, which fits its absence
    // from the visible list.
    for (const char *language : {"ku", "ar", "fa", "en", "tr"})
        EXPECT_TRUE(AppModuleRegistry::byId(38)->localizedTitle(QString::fromLatin1(language)).isEmpty());
}

// Every section and group label has a Turkish form of its own in the Turkish pack, filed under its
// Kurdish text, so Turkish never falls back to English or to a word-by-word rendering.
TEST(AppModuleRegistry, EveryLabelHasItsOwnTurkishForm)
{
    // Gathers titles and subtitles of visible pages and groups. Going through the visible list
    // leaves out page 38, whose empty title has nothing to translate.
    QList<AppLocalizedLabel> labels;
    for (const auto &module : AppModuleRegistry::visibleModules())
        labels << module.title << module.subtitle;
    for (const auto group : AppModuleRegistry::groups())
        labels << AppModuleRegistry::groupTitle(group) << AppModuleRegistry::groupSubtitle(group);
    for (const AppLocalizedLabel &label : labels) {
        const std::optional<QString> own = ZeltoLanguagePackRegistry::translate(QStringLiteral("tr"), label.ku);
        // Must stop the test here, because the optional is dereferenced two lines on.
        ASSERT_TRUE(own.has_value()) << label.ku.toStdString();
        const QString turkish = label.resolve(QStringLiteral("tr"));
        EXPECT_EQ(turkish, *own) << label.ku.toStdString();
        // A Turkish label spelled exactly like the English one fails too, even if the word is the
        // same in both languages.
        EXPECT_NE(turkish, label.en) << label.ku.toStdString();
        EXPECT_FALSE(ZeltoI18n::containsArabicScript(turkish)) << turkish.toStdString();
    }
}

// A pack language reads a label's Kurdish text through the pack; without it, the pack's
// translation of the English text, and the English text when the pack has neither.
TEST(AppModuleRegistry, PackLanguageFallsBackThroughTheEnglishText)
{
    // Fields are in the order Kurdish, Arabic, Persian, English.
    const AppLocalizedLabel label{QStringLiteral("پشکنینی ڕێڕەوی نوێ"), QStringLiteral("فحص المسار الجديد"),
                                  QStringLiteral("بررسی مسیر جدید"), QStringLiteral("New route check")};
    const struct
    {
        const char *code;
        QJsonObject translations;
        const char *text;
    } cases[] = {
        {"de", QJsonObject{{"پشکنینی ڕێڕەوی نوێ", "Neue Routenprüfung"}, {"New route check", "Routencheck"}},
         "Neue Routenprüfung"},
        {"nl", QJsonObject{{"New route check", "Nieuwe routecontrole"}}, "Nieuwe routecontrole"},
        {"sv", QJsonObject{{"داخستن", "Stäng"}}, "New route check"},
    };
    for (const auto &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        const QJsonObject pack{{"format", "zelto_language_pack"},
                               {"code", code},
                               {"direction", "ltr"},
                               {"names", QJsonObject{{"en", code}}},
                               {"translations", c.translations}};
        ZeltoLanguagePackRegistry::registerPack(
            ZeltoLanguagePack::fromJson(QString::fromUtf8(QJsonDocument(pack).toJson(QJsonDocument::Compact))));
        // A non-stopping check, so the pack is unregistered below even when the text is wrong.
        // Left registered, it could affect later tests in the same process.
        EXPECT_EQ(label.resolve(code), QString::fromUtf8(c.text)) << c.code;
        ZeltoLanguagePackRegistry::unregister(code);
    }
}

TEST(AppModuleRegistry, CommandLabelOnlyInEnglish)
{
    const AppModuleDefinition *sales = AppModuleRegistry::byId(1);
    for (const char *language : {"en", "EN", "en_US"})
        EXPECT_EQ(sales->localizedCommandLabel(QString::fromLatin1(language)), QStringLiteral("POS")) << language;
    for (const char *language : {"ku", "ar", "fa", "tr"})
        EXPECT_TRUE(sales->localizedCommandLabel(QString::fromLatin1(language)).isEmpty()) << language;
    // Reads the raw field, not the localized accessor, so the language rule tested above plays no
    // part here.
    for (int page : {25, 26, 27, 28, 29, 30, 36, 37})
        EXPECT_TRUE(AppModuleRegistry::byId(page)->commandLabel.contains(QStringLiteral(" • "))) << page;
}

TEST(AppModuleRegistry, CanonicalKeysHoldEachTextOnce)
{
    const QStringList keys = AppModuleRegistry::languagePackCanonicalKeys();
    // The empty text is a key like the others and, by the last check of this test, occurs once.
    EXPECT_TRUE(keys.contains(QString()));
    EXPECT_EQ(keys.count(AppModuleRegistry::groupTitle(AppModuleGroup::daily).ku), 1);
    // Two sources supply this text, yet the list must hold it once.
    EXPECT_EQ(keys.count(QStringLiteral("ناوەندی زمانەکان")), 1) << "title of page 30 and a shell text";
    EXPECT_EQ(keys.count(QStringLiteral("ئەکاونت")), 1);
    EXPECT_TRUE(keys.contains(QStringLiteral("پشکنینی مەترسی")));
    // A set drops repeats, so equal sizes prove that no key occurs twice.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

TEST(AppModuleRegistry, ToneColours)
{
    EXPECT_EQ(appModuleToneColor(AppModuleTone::gold), 0xFFD8A33Eu);
    EXPECT_EQ(appModuleToneColor(AppModuleTone::red), 0xFFFF626Bu);
    EXPECT_EQ(appModuleToneColor(AppModuleTone::purple), 0xFF8D6CFFu);
}

// Case and surrounding spaces do not matter, and an empty or unknown code such as "retail" yields
// the general profile instead of an error.
TEST(IndustryProfiles, EveryCodeResolvesToGeneralTrade)
{
    for (const char *code : {"general_trade", " general_trade ", "GENERAL_TRADE", "", "retail"})
        EXPECT_EQ(IndustryProfiles::byCode(QString::fromLatin1(code)).code, QStringLiteral("general_trade")) << code;
    const IndustryProfile &profile = IndustryProfiles::byCode(QStringLiteral("general_trade"));
    EXPECT_EQ(profile.title(QStringLiteral("tr")), QStringLiteral("ZELTO Zuzozuva — Ana Sistem"));
    EXPECT_EQ(profile.title(QStringLiteral("en")), QStringLiteral("ZELTO Zuzozuva — Core System"));
    EXPECT_EQ(profile.title(QStringLiteral("fa")), QStringLiteral("ZELTO Zuzozuva — سیستم اصلی"));
}

} // namespace
