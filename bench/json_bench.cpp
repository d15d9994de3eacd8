// Reading JSON: the program's ordered reader against QJsonDocument on an object of 80,000 members
// (the size of a large language pack), and what a stored pack of that size adds to a start.
#include "core/i18n/zelto_language_pack.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kMembers = 80000;

QString quoted(const QString &text)
{
    return core::jsonQuote(text);
}

// {"key 0": "value 0", ...}: Kurdish keys and values of about the length of interface texts.
QString objectText(int members)
{
    QString text = QStringLiteral("{");
    for (int i = 0; i < members; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += quoted(QStringLiteral("دەقی ڕووکار ژمارە %1").arg(i)) + QLatin1Char(':')
            + quoted(QStringLiteral("Interface text number %1").arg(i));
    }
    return text + QLatin1Char('}');
}

// A complete pack: every canonical text, then filler entries up to the member count.
QString packText(int members, int version)
{
    core::JsonValue translations = core::JsonValue::object();
    for (const QString &key : GlobalizationService::languagePackCanonicalKeys())
        translations.insert(key, core::JsonValue(QStringLiteral("x ") + key));
    for (int i = 0; static_cast<int>(translations.members().size()) < members; ++i)
        translations.insert(QStringLiteral("دەقی زیادە %1").arg(i), core::JsonValue(QStringLiteral("extra %1").arg(i)));
    return core::JsonValue::object({
                                       {QStringLiteral("format"), core::JsonValue("zelto_language_pack")},
                                       {QStringLiteral("version"), core::JsonValue(version)},
                                       {QStringLiteral("code"), core::JsonValue("de")},
                                       {QStringLiteral("locale_tag"), core::JsonValue("de_DE")},
                                       {QStringLiteral("direction"), core::JsonValue("ltr")},
                                       {QStringLiteral("names"),
                                        core::JsonValue::object({{QStringLiteral("en"), core::JsonValue("German")}})},
                                       {QStringLiteral("translations"), translations},
                                   })
        .toCompactText();
}

void BM_JsonValueParseObject(benchmark::State &state)
{
    const QString text = objectText(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(core::JsonValue::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_JsonValueParseObject)->Arg(kMembers)->Arg(kMembers / 4)->Unit(benchmark::kMillisecond);

// The baseline: Qt's reader on the same text already in UTF-8 (its own input form).
void BM_QJsonDocumentParseObject(benchmark::State &state)
{
    const QByteArray bytes = objectText(static_cast<int>(state.range(0))).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_QJsonDocumentParseObject)->Arg(kMembers)->Arg(kMembers / 4)->Unit(benchmark::kMillisecond);

// A database with a stored pack of that many entries, as a restored backup can bring one.
class StoredPack
{
public:
    explicit StoredPack(int members) : m_service(m_folder.path())
    {
        if (members > 0)
            sql::exec(m_service.database(),
                      QStringLiteral("INSERT INTO global_language_packs(code, locale_tag, direction, pack_json, "
                                     "is_builtin, is_enabled, status, created_at, updated_at) VALUES ('de', 'de_DE', "
                                     "'ltr', ?, 0, 1, 'ready', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')"),
                      {packText(members, 1)});
        m_service.database();
    }
    DatabaseService &service() { return m_service; }
    // A new version of the pack, so that the next read meets a text it has not read before.
    void bumpVersion(int version, int members)
    {
        sql::exec(m_service.database(), QStringLiteral("UPDATE global_language_packs SET pack_json = ? WHERE code = 'de'"),
                  {packText(members, version)});
    }

private:
    QTemporaryDir m_folder;
    DatabaseService m_service;
};

// What a start pays for the packs: the first load of the stored packs in the process.
void BM_StartupPackLoad(benchmark::State &state)
{
    const int members = static_cast<int>(state.range(0));
    StoredPack stored(members);
    int version = 1;
    for (auto _ : state) {
        state.PauseTiming();
        if (members > 0)
            stored.bumpVersion(++version, members);
        state.ResumeTiming();
        GlobalizationService(stored.service()).loadRuntimeLanguagePacks();
    }
    ZeltoLanguagePackRegistry::clear();
}
BENCHMARK(BM_StartupPackLoad)->Arg(0)->Arg(kMembers)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every later reload of the same stored pack.
void BM_ReloadStoredPack(benchmark::State &state)
{
    StoredPack stored(static_cast<int>(state.range(0)));
    for (auto _ : state)
        GlobalizationService(stored.service()).loadRuntimeLanguagePacks();
    ZeltoLanguagePackRegistry::clear();
}
BENCHMARK(BM_ReloadStoredPack)->Arg(0)->Arg(kMembers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
