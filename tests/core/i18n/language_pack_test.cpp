/*
 * Exercises the path of a language pack from JSON text through ZeltoLanguagePack::fromJson() into
 * the static ZeltoLanguagePackRegistry, and from there to plain and pattern-based translation.
 * Most inputs are small documents built by packText(), which changes one part of a valid pack so
 * that a case fails or passes for that part alone. The registry and its result caches are shared
 * by the whole process, so the fixture clears them around each test. Later tests cover odd files,
 * very large packs, and packs being replaced while other threads translate.
 */
#include "core/errors.h"
#include "core/i18n/zelto_language_pack.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// A pack document with the given members laid over a valid minimal one.
QString packText(const QJsonObject &over = {}, const QStringList &without = {})
{
    // This pack has no "version", "locale_tag" or "business_profile", so tests can also use it to
    // see the defaults for those.
    QJsonObject pack{{"format", "zelto_language_pack"},
                     {"code", "de"},
                     {"direction", "ltr"},
                     {"names", QJsonObject{{"en", "German"}}},
                     {"translations", QJsonObject{{"داخستن", "Schließen"}}}};
    // insert() replaces a member whole and doesn't merge: passing "translations" drops the
    // "داخستن" entry unless the caller repeats it. Removal runs last, so a key named in both
    // arguments ends up absent.
    for (auto it = over.begin(); it != over.end(); ++it)
        pack.insert(it.key(), it.value());
    for (const QString &key : without)
        pack.remove(key);
    return QString::fromUtf8(QJsonDocument(pack).toJson(QJsonDocument::Compact));
}

// Turns a refusal into its message so that it can be compared as a value. Just FormatError is
// caught; an exception of an unrelated type escapes and fails the test.
QString readError(const QString &text)
{
    try {
        ZeltoLanguagePack::fromJson(text);
    } catch (const FormatError &error) {
        return error.message();
    }
    // A visible marker instead of an empty string, so an accepted text can't be confused with an
    // error that has an empty message.
    return QStringLiteral("(no error)");
}

// Clearing beforehand protects a test from leftovers, and clearing afterwards protects other
// suites in the same program. Clearing doesn't leave the registry empty: the compiled "tr" pack is
// still listed.
class LanguagePackTest : public ::testing::Test
{
protected:
    void SetUp() override { ZeltoLanguagePackRegistry::clear(); }
    void TearDown() override { ZeltoLanguagePackRegistry::clear(); }
};

TEST_F(LanguagePackTest, ReadingErrorsHaveTheirTexts)
{
    // The code cases sit just outside the 2 to 8 letter range, with one and nine letters. " rtl"
    // fails because the direction isn't trimmed, although its case is ignored elsewhere. An
    // English name of two spaces counts as missing. The last case is valid JSON followed by
    // 16,777,216 spaces, so nothing but its size can be the reason for refusing it.
    const struct
    {
        QString text;
        QString error;
    } cases[] = {
        {"[1]", "Language pack must be a JSON object."},
        {packText({{"format", "zelto"}}), "Unsupported ZELTO language pack format."},
        {packText({}, {"format"}), "Unsupported ZELTO language pack format."},
        {packText({{"code", "tr1"}}), "Language code must contain 2-8 lowercase letters."},
        {packText({{"code", "t"}}), "Language code must contain 2-8 lowercase letters."},
        {packText({{"code", "abcdefghi"}}), "Language code must contain 2-8 lowercase letters."},
        {packText({}, {"code"}), "Language code must contain 2-8 lowercase letters."},
        {packText({{"direction", " rtl"}}), "Language direction must be rtl or ltr."},
        {packText({{"direction", 5}}), "Language direction must be rtl or ltr."},
        {packText({{"names", QJsonArray{}}}), "Language names and translations are required."},
        {packText({{"translations", "x"}}), "Language names and translations are required."},
        {packText({{"names", QJsonObject{{"en", "  "}}}}), "The language pack requires an English name."},
        {packText({{"version", "7"}}), "Language pack version must be a number."},
        {packText({{"translations", QJsonObject{{"x", QString(20000, QLatin1Char('a'))}}}}),
         "Language pack text is too long."},
        {packText() + QString(16 * 1024 * 1024, QLatin1Char(' ')), "Language pack is too large."},
    };
    // The text is cut to 120 characters in the failure message because one case is over 16 million
    // characters long.
    for (const auto &c : cases)
        EXPECT_EQ(readError(c.text), c.error) << c.text.left(120).toStdString();
    // For JSON that breaks off in the middle the wording isn't fixed, but it must still arrive as
    // a FormatError, since readError() catches nothing else.
    EXPECT_NE(readError(QStringLiteral("{\"format\": ")), QStringLiteral("(no error)"));
}

TEST_F(LanguagePackTest, ReadsCodesDirectionsNamesAndTranslations)
{
    // The code is trimmed, lowercased and cut at the region, so "  TR-tr " becomes "tr", and with
    // no "locale_tag" given the tag takes that same value. Name keys are normalized too: "EN "
    // becomes "en", while the empty key and the null name are dropped.
    const ZeltoLanguagePack pack = ZeltoLanguagePack::fromJson(packText({
        {"code", "  TR-tr "},
        {"direction", "RTL"},
        {"names", QJsonObject{{"EN ", "English"}, {"", "x"}, {"ar", QJsonValue::Null}}},
        {"translations", QJsonObject{{"a", " x "}, {"b", "  "}, {"c", QJsonValue::Null}, {"d", 5}}},
    }));
    EXPECT_EQ(pack.code, QStringLiteral("tr"));
    EXPECT_EQ(pack.localeTag, QStringLiteral("tr"));
    EXPECT_EQ(pack.direction, QStringLiteral("rtl"));
    ASSERT_EQ(pack.names.size(), 1);
    EXPECT_EQ(pack.names.value(QStringLiteral("en")), QStringLiteral("English"));
    // Of the four entries "b" is blank and "c" is null, so both are dropped. The spaces in " x "
    // are kept, because they may matter where the text is joined to others, and the number 5 is
    // read as the text "5".
    EXPECT_EQ(pack.translations.size(), 2);
    EXPECT_EQ(pack.translations.value(QStringLiteral("a")), QStringLiteral(" x "));
    EXPECT_EQ(pack.translations.value(QStringLiteral("d")), QStringLiteral("5"));
}

TEST_F(LanguagePackTest, VersionIsCutAndClamped)
{
    // Fractions are cut, not rounded, so 2.9 gives 2, and the result is held between 1 and 999999.
    // 1e300 doesn't fit an int, and converting it directly would be undefined behavior, so the
    // limit has to be applied while the value is still a double.
    const struct
    {
        QJsonValue version;
        int expected;
    } cases[] = {{0, 1}, {2.9, 2}, {1000000, 999999}, {-5, 1}, {42, 42}, {1e300, 999999}};
    for (const auto &c : cases) {
        QJsonObject over;
        over.insert("version", c.version);
        EXPECT_EQ(ZeltoLanguagePack::fromJson(packText(over)).version, c.expected);
    }
    EXPECT_EQ(ZeltoLanguagePack::fromJson(packText()).version, 1);
}

TEST_F(LanguagePackTest, BusinessProfileAndRoundTrip)
{
    const ZeltoLanguagePack plain = ZeltoLanguagePack::fromJson(packText());
    EXPECT_EQ(plain.reportingCurrency, QStringLiteral("USD"));
    EXPECT_TRUE(plain.allowedCurrencies.isEmpty());
    // A pack read without a business profile must not gain one on writing, even though its
    // reporting currency has been filled in with USD.
    EXPECT_FALSE(plain.toJson().contains(QStringLiteral("business_profile")));

    const ZeltoLanguagePack pack = ZeltoLanguagePack::fromJson(packText({
        {"locale_tag", " de_DE "},
        {"business_profile",
         QJsonObject{{"country_code", " de"},
                     {"default_currency", "eur"},
                     {"allowed_currencies", QJsonArray{"try", "usd ", "US$", QJsonValue::Null}}}},
    }));
    // The locale tag is just trimmed, keeping its case and underscore, whereas country and
    // currency codes are trimmed and uppercased. In the list "usd " becomes "USD", and "US$" and
    // null are left out without refusing the pack.
    EXPECT_EQ(pack.localeTag, QStringLiteral("de_DE"));
    EXPECT_EQ(pack.countryCode, QStringLiteral("DE"));
    EXPECT_EQ(pack.defaultCurrency, QStringLiteral("EUR"));
    EXPECT_EQ(pack.allowedCurrencies, (QStringList{"TRY", "USD"}));

    // Members are compared as an ordered list, so moving one in toJson() fails here even if the
    // content is the same.
    const core::JsonValue json = pack.toJson();
    QStringList keys;
    for (const auto &member : json.members())
        keys.append(member.first);
    EXPECT_EQ(keys, (QStringList{"format", "version", "code", "locale_tag", "direction", "names", "translations",
                                 "business_profile"}));
    // Normalized values must survive a second reading unchanged; comparing the written text covers
    // the fields together, including those without a check of their own.
    const ZeltoLanguagePack again = ZeltoLanguagePack::fromJson(pack.toJsonText());
    EXPECT_EQ(again.toJsonText(), pack.toJsonText());
}

TEST_F(LanguagePackTest, RegistryKeepsTheCompiledTurkishPack)
{
    EXPECT_EQ(ZeltoLanguagePackRegistry::codes(), QStringList{"tr"});
    const ZeltoLanguagePack &turkish = ZeltoLanguagePackRegistry::compiledTurkish();
    EXPECT_EQ(turkish.version, 13);
    EXPECT_EQ(turkish.localeTag, QStringLiteral("tr_TR"));
    EXPECT_EQ(turkish.defaultCurrency, QStringLiteral("TRY"));
    EXPECT_EQ(turkish.allowedCurrencies, (QStringList{"TRY", "USD"}));

    // This pack has no version and would read as 1, so finding 13 afterwards proves that
    // registering under "tr" didn't replace the compiled pack. Unregistering it has no effect
    // either.
    ZeltoLanguagePackRegistry::registerPack(ZeltoLanguagePack::fromJson(packText({{"code", "tr"}})));
    EXPECT_EQ(ZeltoLanguagePackRegistry::pack(QStringLiteral("TR_tr"))->version, 13);
    ZeltoLanguagePackRegistry::unregister(QStringLiteral("tr"));
    EXPECT_TRUE(ZeltoLanguagePackRegistry::contains(QStringLiteral("tr")));

    // Lookups normalize the code they are given: "DE-at" finds the pack registered as "de", and "
    // DE " removes it.
    ZeltoLanguagePackRegistry::registerPack(ZeltoLanguagePack::fromJson(packText({{"direction", "rtl"}})));
    EXPECT_EQ(ZeltoLanguagePackRegistry::codes(), (QStringList{"de", "tr"}));
    EXPECT_TRUE(ZeltoLanguagePackRegistry::isRtl(QStringLiteral("DE-at")));
    EXPECT_EQ(ZeltoLanguagePackRegistry::translate(QStringLiteral("de"), QStringLiteral("داخستن")),
              QStringLiteral("Schließen"));
    // An unknown language gives nullopt here and an empty table from translations(), so callers
    // needn't check first that the pack exists.
    EXPECT_EQ(ZeltoLanguagePackRegistry::translate(QStringLiteral("fr"), QStringLiteral("داخستن")), std::nullopt);
    ZeltoLanguagePackRegistry::unregister(QStringLiteral(" DE "));
    EXPECT_FALSE(ZeltoLanguagePackRegistry::contains(QStringLiteral("de")));
    EXPECT_TRUE(ZeltoLanguagePackRegistry::translations(QStringLiteral("de")).isEmpty());
}

// Builds a pack whose entries compete for the same texts. "$x" has no fixed words and can take
// what the others leave, and "$one بێ" has one placeholder in its source but two in its
// translation, so it can't be filled.
ZeltoLanguagePack interpolationPack()
{
    return ZeltoLanguagePack::fromJson(packText({{"translations",
                                                  QJsonObject{
                                                      {"$count تۆمار", "$count Einträge"},
                                                      {"${a} لە ${b}", "${b}: ${a}"},
                                                      {"$a و $b", "$a und $b"},
                                                      {"$x", "nur $x"},
                                                      {"$a لە $b لە $c", "$c/$b/$a"},
                                                      {"$one بێ", "$one $two"},
                                                  }}}));
}

TEST_F(LanguagePackTest, InterpolatesByPosition)
{
    ZeltoLanguagePackRegistry::registerPack(interpolationPack());
    // For "A لە B" the translation is "${b}: ${a}", yet its first slot receives the first value,
    // giving "A: B". In "x و y و z" the first placeholder stops at the earliest separator: $a is
    // "x" and $b is "y و z". "v بێ" would fit "$one بێ", but that entry is passed over and "$x"
    // takes the whole text.
    const struct
    {
        QString text;
        std::optional<QString> expected;
    } cases[] = {
        {"12 تۆمار", QString("12 Einträge")},
        // Values go by position, not by name.
        {"A لە B", QString("A: B")},
        // The longest pattern is tried first.
        {"1 لە 2 لە 3", QString("1/2/3")},
        {"x و y و z", QString("x und y و z")},
        // A one-character text meets only the entries with a short anchor.
        {"q", QString("nur q")},
        // Mismatched placeholder counts never interpolate.
        {"v بێ", QString("nur v بێ")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZeltoLanguagePackRegistry::translateInterpolated(QStringLiteral("de"), c.text), c.expected)
            << c.text.toStdString();
    // The compiled Turkish pack goes through the same matching, with no registration needed.
    EXPECT_EQ(ZeltoLanguagePackRegistry::translateInterpolated(QStringLiteral("tr"), QStringLiteral("5 تۆمار")),
              QStringLiteral("5 kayıt"));
    EXPECT_EQ(ZeltoLanguagePackRegistry::translateInterpolated(QStringLiteral("fr"), QStringLiteral("5 تۆمار")),
              std::nullopt);
}

TEST_F(LanguagePackTest, InterpolationCachesHitsAndMissesUntilTheRegistryChanges)
{
    // This pack has no catch-all such as "$x", so a text without the fixed word is a real miss.
    ZeltoLanguagePackRegistry::registerPack(ZeltoLanguagePack::fromJson(
        packText({{"translations", QJsonObject{{"$count تۆمار", "$count Einträge"}}}})));
    EXPECT_EQ(ZeltoLanguagePackRegistry::translateInterpolated("de", "nothing"), std::nullopt);
    EXPECT_EQ(ZeltoLanguagePackRegistry::missingCacheSize(), 1);
    // Asking again must be answered from the remembered miss, so the count stays at 1.
    EXPECT_EQ(ZeltoLanguagePackRegistry::translateInterpolated("de", "nothing"), std::nullopt);
    EXPECT_EQ(ZeltoLanguagePackRegistry::missingCacheSize(), 1);
    ZeltoLanguagePackRegistry::translateInterpolated("de", "3 تۆمار");
    EXPECT_EQ(ZeltoLanguagePackRegistry::resolvedCacheSize(), 1);

    // Starting at 1 leaves room for "nothing", which is already stored: one miss plus limit - 1
    // new ones fills the cache exactly to its limit.
    for (int i = 1; i < ZeltoLanguagePackRegistry::kResultCacheLimit; ++i)
        ZeltoLanguagePackRegistry::translateInterpolated("de", QStringLiteral("miss %1").arg(i));
    EXPECT_EQ(ZeltoLanguagePackRegistry::missingCacheSize(), ZeltoLanguagePackRegistry::kResultCacheLimit);
    // One entry beyond the limit empties both caches before it is stored, which leaves this miss
    // alone and drops the resolved "3 تۆمار" as well.
    ZeltoLanguagePackRegistry::translateInterpolated("de", QStringLiteral("one more miss"));
    EXPECT_EQ(ZeltoLanguagePackRegistry::missingCacheSize(), 1);
    EXPECT_EQ(ZeltoLanguagePackRegistry::resolvedCacheSize(), 0);

    // "one more miss" is held as a miss at this point. If registering a pack didn't empty the
    // caches, the new pattern "one more $x" would never be tried for it and the old nullopt would
    // come back.
    ZeltoLanguagePackRegistry::registerPack(ZeltoLanguagePack::fromJson(
        packText({{"translations", QJsonObject{{"one more $x", "noch $x"}}}})));
    EXPECT_EQ(ZeltoLanguagePackRegistry::missingCacheSize(), 0);
    EXPECT_EQ(ZeltoLanguagePackRegistry::translateInterpolated("de", "one more miss"), QStringLiteral("noch miss"));
}

TEST_F(LanguagePackTest, HostileInterpolationStaysBounded)
{
    QJsonObject translations;
    QString source, target;
    for (int i = 0; i < 12; ++i) {
        source += QStringLiteral("$p%1a").arg(i);
        target += QStringLiteral("$p%1").arg(i);
    }
    translations.insert(source, target);
    // Eight placeholders with nothing between them can match a text in a huge number of ways, so
    // trying each split in turn would not end in useful time.
    translations.insert(QStringLiteral("$a$b$c$d$e$f$g$h"), QStringLiteral("$a$b$c$d$e$f$g$h"));
    ZeltoLanguagePackRegistry::registerPack(ZeltoLanguagePack::fromJson(packText({{"translations", translations}})));
    // Many ways to split, none that ends right: must answer quickly and with no match.
    const QString text = QString(3000, QLatin1Char('a')) + QLatin1Char('b');
    // The pattern made of placeholders alone could match this text too, so nullopt shows that one
    // character over the length limit stops the attempt before matching.
    EXPECT_EQ(ZeltoLanguagePackRegistry::translateInterpolated("de", QString(ZeltoLanguagePackRegistry::kMaxInterpolatedTextLength + 1, QLatin1Char('a'))), std::nullopt);
    const auto result = ZeltoLanguagePackRegistry::translateInterpolated("de", text);
    ASSERT_TRUE(result.has_value());
    // That pattern's translation is itself, so however the text is divided, the values joined in
    // order give back all 3,001 characters. The size is checked because the split itself isn't
    // part of the contract.
    EXPECT_EQ(result->size(), text.size());
}

TEST_F(LanguagePackTest, CorpusFilesNeverCrashTheReaderOrInterpolation)
{
    const QDir corpus(QStringLiteral(ZELTO_TEST_FIXTURES "/language_pack_corpus"));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    // Without this a wrong fixture path would give an empty list and the loop would pass without
    // reading anything.
    ASSERT_FALSE(files.isEmpty());
    int valid = 0;
    for (const QString &name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        try {
            // A refused file throws here and skips the rest of the block, so the count covers just
            // the packs that could be read.
            const ZeltoLanguagePack pack = ZeltoLanguagePack::fromJson(text);
            ++valid;
            ZeltoLanguagePackRegistry::registerPack(pack);
            // Keys go in as texts too, so patterns are matched against their own source with the $
            // signs still in it.
            for (const auto &[key, value] : pack.translations.rows()) {
                ZeltoLanguagePackRegistry::translateInterpolated(pack.code, key);
                ZeltoLanguagePackRegistry::translateInterpolated(pack.code, value);
            }
            // The raw JSON serves as an arbitrary text with no relation to the patterns, cut to
            // 512 characters.
            ZeltoLanguagePackRegistry::translateInterpolated(pack.code, text.left(512));
            ZeltoLanguagePack::fromJson(pack.toJsonText());
        } catch (const core::Error &) {
            // Refused with a clear error: fine.
        }
    }
    // Guards against a reader that refuses everything, which would otherwise look like success.
    EXPECT_GT(valid, 0);
}

} // namespace

TEST_F(LanguagePackTest, ALargePackReadsInLinearTimeAndTheSameTextIsReadOnce)
{
    // 80,000 entries: a quadratic reader took tens of seconds here.
    QString text = QStringLiteral("{\"format\":\"zelto_language_pack\",\"code\":\"de\",\"direction\":\"ltr\","
                                  "\"names\":{\"en\":\"German\"},\"translations\":{");
    for (int i = 0; i < 80000; ++i)
        text += QStringLiteral("%1\"text %2\":\"Text %2\"").arg(i > 0 ? QStringLiteral(",") : QString()).arg(i);
    // Repeats a key already written, so 80,001 members must come out as 80,000 entries.
    text += QStringLiteral(",\"text 7\":\"again\"}}");
    const ZeltoLanguagePack pack = ZeltoLanguagePack::fromJson(text);
    // Stops the test if the count is wrong, since rows().at(7) below needs that row to exist.
    ASSERT_EQ(pack.translations.size(), 80000);
    EXPECT_EQ(pack.translations.value(QStringLiteral("text 7")), QStringLiteral("again")) << "the last value wins";
    EXPECT_EQ(pack.translations.rows().at(7).first, QStringLiteral("text 7")) << "in the first key's place";
    EXPECT_EQ(ZeltoLanguagePack::fromJson(text).translations.size(), 80000);

    // A refused text is refused again with its reason.
    const QString refused = packText({{"code", "t"}});
    EXPECT_EQ(readError(refused), QStringLiteral("Language code must contain 2-8 lowercase letters."));
    EXPECT_EQ(readError(refused), QStringLiteral("Language code must contain 2-8 lowercase letters."));
}

TEST_F(LanguagePackTest, APackHeldByAReaderOutlivesItsRemoval)
{
    ZeltoLanguagePackRegistry::registerPack(interpolationPack());
    // What find() returns keeps the pack alive by itself, so its translations can still be read
    // after the registry has let go of it.
    const auto held = ZeltoLanguagePackRegistry::find(QStringLiteral("DE"));
    ASSERT_NE(held, nullptr);
    ZeltoLanguagePackRegistry::unregister(QStringLiteral("de"));
    EXPECT_EQ(ZeltoLanguagePackRegistry::find(QStringLiteral("de")), nullptr);
    EXPECT_EQ(held->translations.value(QStringLiteral("$count تۆمار")), QStringLiteral("$count Einträge"));
    // New lookups follow the registry, not packs that somebody still holds.
    EXPECT_EQ(ZeltoLanguagePackRegistry::translateInterpolated(QStringLiteral("de"), QStringLiteral("4 تۆمار")),
              std::nullopt);
}

// Documents are drawn on worker threads that translate while the interface thread installs and
// removes packs: every lookup sees one pack in force or none, and nothing it walks is freed.
TEST_F(LanguagePackTest, LookupsOnOtherThreadsSurvivePacksComingAndGoing)
{
    // Both packs translate "$count تۆمار", but differently, so a reader can tell a valid answer
    // from either one apart from a mixture.
    const ZeltoLanguagePack first = interpolationPack();
    const ZeltoLanguagePack second = ZeltoLanguagePack::fromJson(
        packText({{"translations", QJsonObject{{"$count تۆمار", "$count Zeilen"}, {"داخستن", "Zu"}}}}));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<long> lookups{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // The loop variable t is copied because it changes while the thread runs. The counters are
        // captured by reference, so the threads must be joined before this function returns.
        readers.emplace_back([&, t] {
            for (int i = 0; !stop.load(); ++i) {
                // Each thread counts from its own million, so the numbers differ between threads
                // and lookups keep reaching the matcher instead of being answered from the result
                // cache.
                const QString number = QString::number(t * 1000000 + i);
                const auto filled = ZeltoLanguagePackRegistry::translateInterpolated(
                    QStringLiteral("de"), number + QStringLiteral(" تۆمار"));
                // No answer is allowed, because the pack may be absent at that moment. A filled
                // text must be whole and come from one of the two packs: for 5, "5 Einträge" or "5
                // Zeilen".
                if (filled && *filled != number + QStringLiteral(" Einträge") && *filled != number + QStringLiteral(" Zeilen"))
                    ++wrong;
                const auto word = ZeltoLanguagePackRegistry::translate(QStringLiteral("de"), QStringLiteral("داخستن"));
                if (word && *word != QStringLiteral("Schließen") && *word != QStringLiteral("Zu"))
                    ++wrong;
                // The compiled pack has to stay visible even while clear() is running on the other
                // thread.
                if (!ZeltoLanguagePackRegistry::codes().contains(QStringLiteral("tr")))
                    ++wrong;
                ZeltoLanguagePackRegistry::translations(QStringLiteral("de")).size();
                ++lookups;
            }
        });
    }
    // Packs keep coming and going until the readers have looked up a good while among them.
    QElapsedTimer running;
    running.start();
    // Runs for at least 3,000 rounds and 20,000 lookups, but gives up after 20 seconds so that
    // slow readers can't hang the test. Even rounds install the second pack and odd ones the
    // first; after rounds divisible by 3 or 7 "de" is absent until the next round.
    for (int round = 0; (round < 3000 || lookups.load() < 20000) && running.elapsed() < 20000; ++round) {
        ZeltoLanguagePackRegistry::registerPack(round % 2 ? first : second);
        if (round % 3 == 0)
            ZeltoLanguagePackRegistry::unregister(QStringLiteral("de"));
        if (round % 7 == 0)
            ZeltoLanguagePackRegistry::clear();
    }
    // The flag must be set before joining, or the readers would never leave their loops. Leaving
    // the function with threads still unjoined would end the program, so the checks wait until
    // after the join.
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    // Zero wrong answers would mean nothing if no reader had finished a lookup.
    EXPECT_GT(lookups.load(), 0);
}
