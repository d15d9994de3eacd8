// Interpolated lookups against a hostile language pack: one entry of adjacent placeholders whose
// tail is in the text but not at its end, so every way of splitting the text is tried before the
// entry is given up. Arguments: placeholders in the entry, characters in the text. The work grows
// with placeholders × characters²; past the registry's bounds (16 placeholders, 4,096 characters)
// the entry or the text is left out of interpolation and the lookup costs nothing.
#include "core/i18n/zelto_language_pack.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void registerHostilePack(int placeholders)
{
    QString source;
    for (int i = 0; i < placeholders; ++i)
        source += QStringLiteral("$p%1").arg(i);
    const QString entry = source + QLatin1Char('!');
    const QJsonObject pack{{"format", "zelto_language_pack"},
                           {"code", "de"},
                           {"direction", "ltr"},
                           {"names", QJsonObject{{"en", "German"}}},
                           {"translations", QJsonObject{{entry, entry}}}};
    ZeltoLanguagePackRegistry::clear();
    ZeltoLanguagePackRegistry::registerPack(
        ZeltoLanguagePack::fromJson(QString::fromUtf8(QJsonDocument(pack).toJson(QJsonDocument::Compact))));
}

void BM_HostileInterpolation(benchmark::State &state)
{
    registerHostilePack(int(state.range(0)));
    const qsizetype length = state.range(1);
    qint64 round = 0;
    for (auto _ : state) {
        // A text not asked before, so no result cache answers it.
        QString text = QString::number(round++) + QLatin1Char('!');
        text += QString(length - text.size(), QLatin1Char('a'));
        benchmark::DoNotOptimize(ZeltoLanguagePackRegistry::translateInterpolated(QStringLiteral("de"), text));
    }
    ZeltoLanguagePackRegistry::clear();
}
BENCHMARK(BM_HostileInterpolation)
    ->Args({4, 1024})
    ->Args({16, 1024})
    ->Args({4, 4096})
    ->Args({16, 4096})
    ->Args({17, 4096})
    ->Args({16, 4097})
    ->Args({16, 16384})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
