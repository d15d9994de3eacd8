/*
 * Puts short texts through the translator and checks what comes back in the five built-in
 * languages and in German, which exists only while a small language pack is registered. The active
 * language, the translation cache and the pack registry are shared by the whole process, so the
 * fixture puts language and registry back to a known state around its tests. Lookups mostly go
 * through a helper that switches the active language and then translates, and that switch stays in
 * force for the lines after it. A test that uses "de" must register the pack first, since an
 * unavailable code counts as Kurdish. A second suite looks beneath the translator, at how its
 * tables are parsed, loaded and filled.
 */
#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

#include "support/qt_printers.h"

namespace {

// Resets both before and after each test, so a test neither depends on the language or packs an
// earlier one left nor hands its own on to the next.
class TranslationTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        ZeltoLanguagePackRegistry::clear();
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
    }
    // Leaves the language active when it returns. A later translate(), language() or pick()
    // without a language therefore sees the language of the last call here.
    static QString in(const char *language, const QString &text)
    {
        ZeltoI18n::setLanguage(QString::fromUtf8(language));
        return ZeltoI18n::translate(text);
    }
};

// The entries are chosen to tell the roads apart. "Close" has a German text of its own, marked
// "(en)", so a result without the mark came through the Kurdish key. The entry with $n and $m is a
// pattern for numbers. There is no Persian name, which makes languageName() fall back to another
// one when asked in "fa".
ZeltoLanguagePack germanPack()
{
    // The raw string needs its json delimiter: the text holds a closing bracket followed by a
    // quote, in "Schließen (en)", which would end a plain R"( )" literal early.
    return ZeltoLanguagePack::fromJson(QString::fromUtf8(R"json({
        "format": "zelto_language_pack", "code": "de", "direction": "ltr",
        "names": {"en": "German", "de": "Deutsch", "ar": "الألمانية"},
        "translations": {"داخستن": "Schließen", "Close": "Schließen (en)", "$n کاڵا لە $m": "$n Artikel von $m",
                         "کوردی": "Kurdisch", "چەپ بۆ ڕاست": "Links nach rechts"}
    })json"));
}

struct CodeCase
{
    const char *code;
    const char *normalized;
};

// Blanks around the code go, letter case is ignored and the part after "-" or "_" is dropped, so "
// FA-ir " becomes "fa". What is then empty or not available becomes "ku"; "prs" is not mapped to a
// related language.
TEST_F(TranslationTest, NormalizesLanguageCodes)
{
    const CodeCase cases[] = {
        {"fa_IR", "fa"}, {"  FA-ir ", "fa"}, {"AR-iq", "ar"}, {"en", "en"}, {"tr_TR", "tr"}, {"", "ku"},
        {"ckb", "ku"},   {"prs", "ku"},     {"de", "ku"},    {"-", "ku"},
    };
    // Must run before the pack is registered below, because the table expects "de" to be
    // unavailable and to give "ku".
    for (const CodeCase &c : cases)
        EXPECT_EQ(ZeltoI18n::normalizeLanguage(QString::fromUtf8(c.code)), QString::fromUtf8(c.normalized)) << c.code;
    ZeltoLanguagePackRegistry::registerPack(germanPack());
    EXPECT_EQ(ZeltoI18n::normalizeLanguage(QStringLiteral("DE_at")), QStringLiteral("de"));
    // The order matters to the comparison: the pack's language stands after "en" and before "tr",
    // not at the end.
    EXPECT_EQ(ZeltoI18n::availableLanguages(),
              (QStringList{"ku", "ar", "fa", "en", "de", "tr"}));
}

TEST_F(TranslationTest, SettingTheLanguageNormalizesAndEmptiesTheCache)
{
    ZeltoI18n::translate(QStringLiteral("داخستن"));
    EXPECT_EQ(ZeltoI18n::cacheSize(), 1);
    // Setting the language that is already active is no change, so the one stored text stays.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    EXPECT_EQ(ZeltoI18n::cacheSize(), 1);
    // Normalized to "ar", this is a real change. Stored results belong to the language they were
    // made in, so the count falls from 1 to 0.
    ZeltoI18n::setLanguage(QStringLiteral(" AR-iq "));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ar"));
    EXPECT_EQ(ZeltoI18n::cacheSize(), 0);
    ZeltoI18n::setLanguage(QStringLiteral("xx"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ku"));
}

// One row of a lookup table: the text goes through in() with the language. The texts are QString,
// so the plain literals in the rows are read as UTF-8 when the table is built.
struct LookupCase
{
    const char *language;
    QString text;
    QString expected;
};

// Each row is a whole text the tables know. Kurdish is not simply passed through: an English key
// such as "Overview" turns into Kurdish under "ku", and a Kurdish key may show a different Kurdish
// wording. Under "en" an English key comes back as it is.
TEST_F(TranslationTest, ExactLookupsPerFamily)
{
    const LookupCase cases[] = {
        // Phrase catalogue.
        {"ku", "داخستن", "داخستن"},
        {"ar", "داخستن", "إغلاق"},
        {"fa", "داخستن", "بستن"},
        {"en", "داخستن", "Close"},
        {"ku", "Website / مالبەر", "ماڵپەڕ"},
        {"ar", "Website / مالبەر", "الموقع الإلكتروني"},
        {"en", "دولار", "USD"},
        {"fa", "دولار", "دلار"},
        {"ku", "Profit & Loss", "قازانج و زەرەر"},
        {"en", "Profit & Loss", "Profit & Loss"},
        // Strict.
        {"ku", "ناسنامەی بیزنس", "ناسنامەی کاروبار"},
        {"ar", "ناسنامەی بیزنس", "هوية النشاط التجاري"},
        {"fa", "زیادکردنی لوگۆ", "افزودن لوگو"},
        {"en", "گەڕاندنەوەی نوێ", "New Supplier Return"},
        // Neutral.
        {"ku", "Overview", "پوختە"},
        {"ar", "Bank transfer", "تحويل بنكي"},
        {"fa", "PAID", "پرداختشده"},
        {"en", "Overview", "Overview"},
        // Main, the assembled Persian table and professional.
        {"ar", "دەستکاریکردنی مامەڵە", "تصحيح المعاملة"},
        {"en", "سڕینەوەی مامەڵە", "Delete transaction"},
        {"fa", "سڕینەوەی مامەڵە", "حذف تراکنش"},
        {"fa", "زمان", "زبان"},
        {"fa", "کڕین", "خرید"},
        {"ar", "کیلۆگرام", "كيلوغرام"},
        {"fa", "کیلۆگرام", "کیلوگرم"},
        {"en", "کۆی گشتی", "Grand Total"},
        // English service errors with their forms.
        {"ku", "Language pack is not ready.", "پاکێجی زمان ئامادە نییە."},
        {"en", "Language pack is not ready.", "Language pack is not ready."},
        {"tr", "Language pack is not ready.", "Dil paketi hazır değil."},
        // English shell and workspace.
        {"en", "سەرەکی", "Home"},
        {"en", "فرۆشتنی ئەمڕۆ", "Today sales"},
    };
    for (const LookupCase &c : cases)
        EXPECT_EQ(in(c.language, c.text), c.expected) << c.language << " " << c.text.toStdString();
}

// A Kurdish word with two senses keeps one key per sense: the key with a bracketed context shows
// the same Kurdish word, and the plain key keeps the sense the other pages rely on.
TEST_F(TranslationTest, AContextKeyShowsTheWordInItsOwnSense)
{
    // The "ku" rows make sure the bracketed part is never shown: "نرخ [estimate]" reads "نرخ". The
    // plain keys are checked beside them because the two must not run into each other: "Estimate"
    // with the context, "Price" without it.
    const LookupCase cases[] = {
        {"ku", "پشکنین [search]", "پشکنین"},
        {"en", "پشکنین [search]", "Search"},
        {"ar", "پشکنین [search]", "بحث"},
        {"tr", "پشکنین [search]", "Ara"},
        {"en", "پشکنین", "Check"},
        {"ku", "نرخ [estimate]", "نرخ"},
        {"en", "نرخ [estimate]", "Estimate"},
        {"en", "نرخ", "Price"},
        {"fa", "ناونیشان [title]", "عنوان"},
        {"en", "ناونیشان", "Address"},
    };
    for (const LookupCase &c : cases)
        EXPECT_EQ(in(c.language, c.text), c.expected) << c.language << " " << c.text.toStdString();
}

TEST_F(TranslationTest, CrossLocaleLookupsThroughTheReverseMaps)
{
    // The input is already a translation and is led back to its key before it goes out in the
    // language asked for. The Arabic "تصحيح المعاملة" gives the Persian "اصلاح تراکنش", and that
    // one gives the Arabic again. Two Arabic words for active stay apart on the way to English,
    // one giving "ACTIVE" and the other "Active".
    const LookupCase cases[] = {
        {"ar", "Correct transaction", "تصحيح المعاملة"},
        {"fa", "تصحيح المعاملة", "اصلاح تراکنش"},
        {"ar", "اصلاح تراکنش", "تصحيح المعاملة"},
        {"en", "فعّال", "ACTIVE"},
        {"en", "نشط", "Active"},
        {"ar", "نمای کلی", "نظرة عامة"},
        {"ku", "إغلاق", "داخستن"},
    };
    for (const LookupCase &c : cases)
        EXPECT_EQ(in(c.language, c.text), c.expected) << c.language << " " << c.text.toStdString();
}

TEST_F(TranslationTest, EdgeCasesOfTheChain)
{
    // A null QString equals an empty one in Qt, so this asks for an empty result and does not tell
    // the two apart.
    for (const char *language : {"ku", "ar", "fa", "en", "tr"})
        EXPECT_EQ(in(language, QString()), QString()) << language;
    // Kurdish input is mended even when Kurdish is the language shown.
    EXPECT_EQ(in("ku", "فروشتن"), QStringLiteral("فرۆشتن"));
    EXPECT_EQ(in("ku", "ناجالاك"), QStringLiteral("ناچالاک"));
    // Arabic-Indic and Persian digits both come out as ASCII digits, here within one text.
    EXPECT_EQ(in("ku", "بڕی ١٢٣ و ۴۵۶"), QStringLiteral("بڕی 123 و 456"));
    // With no entry and nothing to replace, the text comes back whole, its number included.
    EXPECT_EQ(in("en", "Unknown English caption 7"), QStringLiteral("Unknown English caption 7"));
    // The typo-fixed text is translated again.
    EXPECT_EQ(in("fa", "فروشتن"), QStringLiteral("فروش"));
    // A trailing space or another letter case is not an exact match.
    EXPECT_EQ(in("ar", "داخستن "), QStringLiteral("إغلاق "));
    // The key is "Overview"; in lower case it finds nothing and stays English on a Kurdish page.
    EXPECT_EQ(in("ku", "overview"), QStringLiteral("overview"));
}

// A misspelt form is mended wherever it stands, also where its first letters stand elsewhere in
// the text without it, and after a mend that brings a later form about.
TEST_F(TranslationTest, AMisspeltFormIsMendedWhereverItStands)
{
    // Only the misspelt part may change. In "38,000 دینار / 29.01 دۆلار" the numbers, the slash
    // and the first currency come back untouched and just the last word differs. The rows without
    // a misspelling guard against a mend that touches correct words.
    const LookupCase cases[] = {
        {"ku", "فروشتن", "فرۆشتن"},
        {"ku", "ڕاپۆرتی فروشتن", "ڕاپۆرتی فرۆشتن"},
        {"ku", "فروشتن: 42", "فرۆشتن: 42"},
        {"ku", "فرۆ فروشتن", "فرۆ فرۆشتن"},
        {"ku", "فرو 12 فروشةن", "فرو 12 فرۆشتن"},
        {"ku", "38,000 دینار / 29.01 دۆلار", "38,000 دینار / 29.01 دولار"},
        {"ku", "ئەکاونت و Settings", "ئەکاونت و ڕێکخستن"},
        {"ku", "بارودۆخ: ناجالاك", "بارودۆخ: ناچالاک"},
        {"ku", "جالاك", "چالاک"},
        // No misspelt form: given back as it is.
        {"ku", "فرۆشتن", "فرۆشتن"},
        {"ku", "INV-2026-000123", "INV-2026-000123"},
        {"ku", "دولار دینار", "دولار دینار"},
    };
    for (const LookupCase &c : cases)
        EXPECT_EQ(in(c.language, c.text), c.expected) << c.text.toStdString();
}

// The unstored road gives what the cached one does, in every language, and leaves the cache as it
// was.
TEST_F(TranslationTest, TranslatingUnstoredGivesTheSameTextAndKeepsNothing)
{
    // The texts take different roads: an exact entry, a misspelling, record counts in Kurdish and
    // English, a composed amount, foreign digits, and texts that have no translation at all.
    const QStringList texts = {QStringLiteral("داخستن"), QStringLiteral("فروشتن"), QStringLiteral("12 تۆمار"),
                               QStringLiteral("38,000 دینار / 29.01 دولار"), QStringLiteral("INV-2026-000123"),
                               QStringLiteral("بڕی ١٢٣"), QStringLiteral("Unknown English caption 7"),
                               QStringLiteral("خاڵی پشکنینی حسابداری"), QStringLiteral("7 records"),
                               QStringLiteral("کوردی")};
    // An installed pack reads through the English of a text it does not hold.
    ZeltoLanguagePackRegistry::registerPack(germanPack());
    for (const char *language : {"ku", "ar", "fa", "en", "tr", "de"}) {
        for (const QString &text : texts) {
            // Goes through translate(), which stores its result; this is the value the unstored
            // call has to match.
            const QString cached = in(language, text);
            // Another language and back empties the cache.
            ZeltoI18n::setLanguage(QLatin1String(language) == QLatin1String("ku") ? QStringLiteral("en") : QStringLiteral("ku"));
            // The detour is "en" for "ku" and "ku" for the others, so both calls are real changes.
            // Setting the active language again would have kept the cache.
            ZeltoI18n::setLanguage(QString::fromUtf8(language));
            // The 0 expected after the unstored call proves that nothing was kept only if the
            // count was 0 before it.
            ASSERT_EQ(ZeltoI18n::cacheSize(), 0) << language;
            EXPECT_EQ(ZeltoI18n::translateUnstored(text), cached) << language << " " << text.toStdString();
            EXPECT_EQ(ZeltoI18n::cacheSize(), 0) << language << " " << text.toStdString();
        }
    }
}

// None of these texts is an entry as a whole, so the known parts inside are replaced and the rest
// is kept. In "(داخستن) - زمان" both words are translated while the brackets and the dash stay. A
// part counts only where no letter or digit touches it, which is why "x داخستن9" is left alone.
TEST_F(TranslationTest, DynamicTranslationOfComposedTexts)
{
    const LookupCase cases[] = {
        // The longest known phrase wins; the shorter ones inside it no longer occur.
        {"en", "باڵانسی بەردەستی Main Wallet", "Available balance in Main Wallet"},
        // Between punctuation and numbers it is replaced.
        {"en", "داخستن: 42", "Close: 42"},
        {"ar", "(داخستن) - زمان", "(إغلاق) - اللغة"},
        // Glued to letters or digits it stays.
        {"en", "داخستنەکە 5", "داخستنەکە 5"},
        {"en", "x داخستن9", "x داخستن9"},
        // The word list after the phrases.
        {"en", "12 تۆمار", "12 records"},
        {"fa", "3 وەسڵ", "3 فاکتور"},
        {"ar", "هەڵە: داخستن", "خطأ: إغلاق"},
    };
    for (const LookupCase &c : cases)
        EXPECT_EQ(in(c.language, c.text), c.expected) << c.language << " " << c.text.toStdString();
    // Kurdish is the source: nothing is replaced.
    EXPECT_EQ(in("ku", "12 تۆمار"), QStringLiteral("12 تۆمار"));
}

TEST_F(TranslationTest, CacheNeverExceedsItsLimit)
{
    // The change from "ku" empties the cache, so the count starts at 0 and the loop, with a
    // different number in each text, fills it exactly to the limit.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    for (int i = 0; i < ZeltoI18n::kCacheLimit; ++i)
        ZeltoI18n::translate(QStringLiteral("text %1").arg(i));
    EXPECT_EQ(ZeltoI18n::cacheSize(), ZeltoI18n::kCacheLimit);
    // One text more than fits: the whole cache is dropped and only this text is stored, which
    // leaves 1 and not the limit. Code that expects a single old entry to be pushed out would be
    // wrong here.
    ZeltoI18n::translate(QStringLiteral("text %1").arg(ZeltoI18n::kCacheLimit));
    EXPECT_EQ(ZeltoI18n::cacheSize(), 1);
}

// Record counts in English, Kurdish or Turkish all come out as the number and "kayıt". Blanks
// around them, letter case and plural endings are ignored, so " 7 RECORD " gives "7 kayıt". In the
// balance message the wallet name is taken out of the middle of the Kurdish sentence and put first
// in the Turkish one.
TEST_F(TranslationTest, TurkishRules)
{
    const LookupCase cases[] = {
        {"tr", "12 records", "12 kayıt"},
        {"tr", " 7 RECORD ", "7 kayıt"},
        {"tr", "3 تۆمار", "3 kayıt"},
        {"tr", "9 kayıtlar", "9 kayıt"},
        {"tr", "خاڵی پشکنینی حسابداری", "Muhasebe bütünlüğü kontrol noktası"},
        {"tr", "داخستن", "Kapat"},
        {"tr", "سەرەکی", "Ana Sayfa"},
        {"tr", "باڵانسی Kasa بۆ ئەم خەرجییە بەس نییە.", "Kasa bu gider için yeterli bakiyeye sahip değil."},
        // Through the canonical reverse map to the Kurdish key.
        {"tr", "تصحيح المعاملة", "İşlemi düzelt"},
        // Unknown text falls to its English translation.
        {"tr", "Unknown caption", "Unknown caption"},
    };
    for (const LookupCase &c : cases)
        EXPECT_EQ(in(c.language, c.text), c.expected) << c.text.toStdString();
}

TEST_F(TranslationTest, TranslateForRestoresTheActiveLanguage)
{
    // Mind the order of the arguments: translateFor() takes the language first, translateTo() the
    // text first. Both are QString, so the compiler does not notice a swap.
    EXPECT_EQ(ZeltoI18n::translateFor(QStringLiteral("fa"), QStringLiteral("داخستن")), QStringLiteral("بستن"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ku"));
    EXPECT_EQ(ZeltoI18n::translateTo(QStringLiteral("داخستن"), QStringLiteral("en")), QStringLiteral("Close"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ku"));
}

// Threads drawing one document translate at once, some of them through another language (a pack
// language falls back to English); each gets what one thread alone gets.
TEST_F(TranslationTest, ThreadsTranslatingAtOnceGetTheOneThreadResults)
{
    // Needed before the expected texts are made; without the pack "de" would be translated as
    // Kurdish.
    ZeltoLanguagePackRegistry::registerPack(germanPack());
    QStringList texts = {QStringLiteral("داخستن"), QStringLiteral("باڵانسی بەردەستی Main Wallet"),
                         QStringLiteral("12 تۆمار"), QStringLiteral("سەرەکی"), QStringLiteral("3 کاڵا لە 9"),
                         QStringLiteral("هەڵە: داخستن"), QStringLiteral("تصحيح المعاملة")};
    // More distinct texts than the cache holds, so that it is emptied while the threads run.
    for (int i = 0; i < ZeltoI18n::kCacheLimit / 2; ++i)
        texts.append(QStringLiteral("داخستن %1").arg(i));
    // Together with the texts this makes 4 × (kCacheLimit / 2 + 7) pairs of language and text,
    // about twice the limit.
    const QStringList languages = {QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("de"),
                                   QStringLiteral("tr")};
    // Made on this thread alone before any other starts. Each language's list follows the order of
    // the texts, so it can be compared with a thread's list whatever language that thread began
    // with.
    std::map<QString, QStringList> expected;
    for (const QString &language : languages) {
        for (const QString &text : texts)
            expected[language].append(ZeltoI18n::translateFor(language, text));
    }
    // Fresh materials and caches, built again by the threads.
    ZeltoLanguagePackRegistry::clear();
    // Clearing the registry also took "de" away, and the threads ask for it again.
    ZeltoLanguagePackRegistry::registerPack(germanPack());
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    // Stays active for the whole run. The threads never set a language themselves; their plain
    // translate() calls rely on this one.
    ZeltoI18n::setLanguage(QStringLiteral("ar"));

    constexpr int kThreads = 8;
    // Sized in full before the threads start, so no element moves while they run. Each thread
    // writes only to its own map, which is why no lock is needed.
    std::vector<std::map<QString, QStringList>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The number t is captured by value because the loop changes it while the thread runs. The
        // rest is captured by reference and has to outlive the threads.
        threads.emplace_back([&, t] {
            // Thread t starts at language t % 4, so thread 5 takes "ar", "de", "tr" and then "en".
            // At the start two threads share each language while the others work in different
            // ones.
            for (qsizetype k = 0; k < languages.size(); ++k) {
                // Each thread starts with another language.
                const QString &language = languages.at((k + t) % languages.size());
                // Arabic is read through the active language while other threads are inside
                // translateFor() with another one. If that call changed the language for
                // everybody, Arabic lists would hold foreign texts and the comparison would fail.
                for (const QString &text : texts)
                    got[size_t(t)][language].append(language == QLatin1String("ar")
                                                        ? ZeltoI18n::translate(text)
                                                        : ZeltoI18n::translateFor(language, text));
            }
        });
    }
    // The results may be read only after every thread has ended. A std::thread that is destroyed
    // without being joined ends the program.
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(got[size_t(t)], expected) << "thread " << t;
    // None of the translateFor() calls made at the same time may leave its own language behind.
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("ar"));
}

// The arguments are the texts in Kurdish, Arabic, Persian, English and Turkish, then the language;
// without the last one the active language counts.
TEST_F(TranslationTest, PickChoosesPerLanguage)
{
    const QString ku = QStringLiteral("کوردی ١"), ar = QStringLiteral("عربي ٢"), fa = QStringLiteral("فارسی ۳"),
                  en = QStringLiteral("English 4");
    // The Persian text comes back with its Persian digit, while the Turkish one below has its
    // digit turned into "5".
    EXPECT_EQ(ZeltoI18n::pick(ku, ar, fa, en, {}, QStringLiteral("fa")), fa);
    EXPECT_EQ(ZeltoI18n::pick(ku, ar, fa, en), ku);
    EXPECT_EQ(ZeltoI18n::pick(ku, ar, fa, en, QStringLiteral("Türkçe ۵"), QStringLiteral("tr")),
              QStringLiteral("Türkçe 5"));
    // No Turkish text is given, so the Kurdish one is looked up: "داخستن" gives "Kapat", and the
    // next line shows the same for a record count.
    EXPECT_EQ(ZeltoI18n::pick(QStringLiteral("داخستن"), ar, fa, en, {}, QStringLiteral("tr")), QStringLiteral("Kapat"));
    EXPECT_EQ(ZeltoI18n::pick(QStringLiteral("5 تۆمار"), ar, fa, en, {}, QStringLiteral("tr")), QStringLiteral("5 kayıt"));
    // The Kurdish text has no Turkish translation either, so the English one is the last resort.
    EXPECT_EQ(ZeltoI18n::pick(ku, ar, fa, en, {}, QStringLiteral("tr")), en);
    ZeltoLanguagePackRegistry::registerPack(germanPack());
    // A pack language has no argument of its own and reads the pack. Both the Kurdish and the
    // English text have an entry there; the Kurdish one wins, otherwise the result would be
    // "Schließen (en)".
    EXPECT_EQ(ZeltoI18n::pick(QStringLiteral("داخستن"), ar, fa, QStringLiteral("Close"), {}, QStringLiteral("de")),
              QStringLiteral("Schließen"));
}

TEST_F(TranslationTest, PackLanguagesTranslateThroughTheRegistry)
{
    ZeltoLanguagePackRegistry::registerPack(germanPack());
    EXPECT_EQ(in("de", "داخستن"), QStringLiteral("Schließen"));
    // Matches the pack's pattern with $n as 3 and $m as 9, and the numbers are set into the German
    // text.
    EXPECT_EQ(in("de", "3 کاڵا لە 9"), QStringLiteral("3 Artikel von 9"));
    // Unknown Kurdish texts show in English.
    EXPECT_EQ(in("de", "سەرەکی"), QStringLiteral("Home"));
    // No Arabic words from the word list are mixed into a pack language.
    EXPECT_EQ(in("de", "هەڵە: X"), QStringLiteral("Error: X"));
    // The whole text is no entry of the pack, so the known word is replaced inside it and ": 4" is
    // kept.
    EXPECT_EQ(in("de", "داخستن: 4"), QStringLiteral("Schließen: 4"));
    EXPECT_EQ(ZeltoI18n::language(), QStringLiteral("de"));
}

TEST_F(TranslationTest, DirectionAndNames)
{
    // An unavailable code counts as Kurdish here too, hence right to left; the name and the
    // direction label further down follow the same rule.
    EXPECT_TRUE(ZeltoI18n::isRtlLanguage(QStringLiteral("xx")));
    EXPECT_TRUE(ZeltoI18n::isRtlLanguage(QStringLiteral("fa")));
    EXPECT_FALSE(ZeltoI18n::isRtlLanguage(QStringLiteral("en")));
    EXPECT_FALSE(ZeltoI18n::isRtlLanguage(QStringLiteral("tr")));
    EXPECT_TRUE(ZeltoI18n::isRtl());
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    EXPECT_TRUE(ZeltoI18n::isLeftToRight());
    EXPECT_TRUE(ZeltoI18n::isEnglish());

    // The first code is the language named, the second the language the name is written in.
    EXPECT_EQ(ZeltoI18n::languageName(QStringLiteral("tr"), QStringLiteral("ar")), QStringLiteral("التركية"));
    EXPECT_EQ(ZeltoI18n::languageName(QStringLiteral("xx"), QStringLiteral("en")), QStringLiteral("Kurdish"));
    EXPECT_EQ(ZeltoI18n::languageName(QStringLiteral("fa"), QStringLiteral("ku")), QStringLiteral("فارسی"));
    EXPECT_EQ(ZeltoI18n::languageName(QStringLiteral("ku"), QStringLiteral("tr")), QStringLiteral("Kürtçe"));
    EXPECT_EQ(ZeltoI18n::languageDirectionLabel(QStringLiteral("tr"), QStringLiteral("fa")), QStringLiteral("چپ به راست"));
    EXPECT_EQ(ZeltoI18n::languageDirectionLabel(QStringLiteral("ar"), QStringLiteral("tr")), QStringLiteral("Sağdan sola"));
    EXPECT_EQ(ZeltoI18n::languageDirectionLabel(QStringLiteral("xx"), QStringLiteral("en")), QStringLiteral("Right to left"));

    // Registered only now, so the checks above see the built-in languages alone.
    ZeltoLanguagePackRegistry::registerPack(germanPack());
    // The pack names itself in English, German and Arabic; asked in Persian, it falls back to the
    // English name.
    EXPECT_EQ(ZeltoI18n::languageName(QStringLiteral("de"), QStringLiteral("fa")), QStringLiteral("German"));
    // A built-in language is named in German through the pack's translation of "کوردی". The
    // direction label below works the same way, through the entry for left to right.
    EXPECT_EQ(ZeltoI18n::languageName(QStringLiteral("ku"), QStringLiteral("de")), QStringLiteral("Kurdisch"));
    EXPECT_EQ(ZeltoI18n::languageDirectionLabel(QStringLiteral("en"), QStringLiteral("de")),
              QStringLiteral("Links nach rechts"));

    const struct
    {
        const char *active;
        QString title;
    } titles[] = {
        {"ku", "بەڵگە بە زمانی ئینگلیزی"},
        {"ar", "مستند باللغة الإنجليزية"},
        {"fa", "سند به زبان انگلیسی"},
        {"en", "English document"},
        {"tr", "İngilizce belgesi"},
        {"de", "English-Dokument"},
    };
    // The argument is the language of the document, while the title is written in the active
    // language. The "de" row needs the pack registered above, which has no German word for
    // English, so the name inside the title stays "English".
    for (const auto &t : titles) {
        ZeltoI18n::setLanguage(QString::fromUtf8(t.active));
        EXPECT_EQ(ZeltoI18n::documentLanguageTitle(QStringLiteral("en")), t.title) << t.active;
    }
}

TEST(CatalogueData, ParsesRowsWithEscapesAndComments)
{
    // In this literal "\\t" is a backslash and a letter, while "\t" is a real tab. Columns are cut
    // at real tabs and escapes are decoded within a cell; the other way round the first row would
    // have three columns. The comment, the empty line and the final line end make no row. The "\r"
    // is dropped, but the blanks around "c" stay.
    const QList<QStringList> rows =
        ZeltoCatalogs::parseRows(QStringLiteral("# comment\n\na\\tb\t c \r\nx\\ny\t\\\\\n"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), (QStringList{"a\tb", " c "}));
    EXPECT_EQ(rows.at(1), (QStringList{"x\ny", "\\"}));
}

// The tables of the languages not in use are left unread. Each case runs in a process of its own,
// since the tables stay once read.
struct ReadCase
{
    const char *language;
    const char *text;
    // Tables that must stay unread (a prefix of the table's name).
    std::vector<const char *> unread;
    // Tables that must be read.
    std::vector<const char *> read;
};

TEST(CatalogueData, ALanguageReadsItsOwnTablesOnly)
{
    // In this style the child process starts the test program afresh and runs up to the statement.
    // The other style forks, and the child would inherit the tables that earlier tests had already
    // read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A Kurdish text shown in Kurdish needs no foreign table. An English text shown in English,
    // such as "ACTIVE", is looked for in the English tables and leaves the translated ones alone.
    const std::vector<ReadCase> cases = {
        {"ku", "داخستن", {"main_", "professional_", "tr_", "word_list", "strict_", "neutral_"}, {"catalog"}},
        {"en", "داخستن", {"main_ar", "main_fa", "professional_ar", "professional_fa", "tr_", "strict_ar", "neutral_fa"},
         {"catalog"}},
        {"en", "ACTIVE", {"main_", "professional_", "tr_", "strict_", "neutral_"}, {"shell_en", "workspace_en"}},
        {"ar", "Active", {"main_fa", "professional_fa", "tr_", "shell_en"}, {"strict_ar", "neutral_ar"}},
    };
    for (const ReadCase &c : cases) {
        EXPECT_EXIT(
            {
                ZeltoI18n::setLanguage(QString::fromUtf8(c.language));
                ZeltoI18n::translate(QString::fromUtf8(c.text));
                const QStringList read = ZeltoCatalogs::tablesRead();
                int faults = 0;
                for (const char *prefix : c.unread) {
                    // A prefix may cover several tables: "main_" forbids "main_ar" and "main_fa"
                    // alike. The tables that must be read are compared by their full names.
                    for (const QString &table : read) {
                        if (table.startsWith(QLatin1String(prefix))) {
                            // A failed EXPECT_EXIT reports the child's error output, so the
                            // table's name has to go there. Counting on instead of leaving at once
                            // lists every fault in one run.
                            std::fprintf(stderr, "read %s\n", qPrintable(table));
                            ++faults;
                        }
                    }
                }
                for (const char *table : c.read) {
                    if (!read.contains(QString::fromUtf8(table))) {
                        std::fprintf(stderr, "unread %s\n", table);
                        ++faults;
                    }
                }
                std::exit(faults == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.language << " " << c.text;
    }
}

TEST(CatalogueData, WordListKeepsLeadingBlanksAndTurkishDashes)
{
    const auto &rows = ZeltoCatalogs::wordList();
    // The size is fixed, here and for the misspellings below, so a row added to either table needs
    // its number changed as well.
    ASSERT_EQ(rows.size(), 23);
    // The leading blank belongs to the entry on both sides. It keeps the gap after a number when
    // the word is replaced; trimmed cells would change what the entry matches.
    EXPECT_EQ(rows.at(2).ku, QStringLiteral(" تۆمار"));
    EXPECT_EQ(rows.at(2).tr, QStringLiteral(" kayıt"));
    // A row may have no Turkish form, so whoever uses the list has to expect an empty one.
    EXPECT_TRUE(rows.at(0).tr.isEmpty());
    EXPECT_EQ(ZeltoCatalogs::typoFixes().size(), 13);
}

} // namespace

// Turkish has two letters i: the dotted one becomes "İ" and the dotless "ı" becomes "I".
// "Yerleşik" therefore ends in "İK" under "tr" and in "IK" under "en". Kurdish in Arabic script
// has no capitals and stays as it is.
TEST_F(TranslationTest, CapitalsFollowTheInterfaceLanguage)
{
    struct Case
    {
        const char *language;
        const char *text;
        const char *upper;
    };
    const Case cases[] = {
        {"tr", "Yerleşik", "YERLEŞİK"},
        {"tr", "ışık", "IŞIK"},
        {"en", "Built-in", "BUILT-IN"},
        {"en", "Yerleşik", "YERLEŞIK"},
        {"ku", "ناوخۆیی", "ناوخۆیی"},
    };
    for (const Case &c : cases) {
        // upper() takes no language and goes by the active one, so this has to come first. The
        // text itself is not translated.
        ZeltoI18n::setLanguage(QString::fromUtf8(c.language));
        EXPECT_EQ(ZeltoI18n::upper(QString::fromUtf8(c.text)), QString::fromUtf8(c.upper)) << c.language << ' ' << c.text;
    }
}
