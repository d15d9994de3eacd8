// Translation of composed interface texts: 10,000 distinct texts, each a known phrase with a
// number and a name in it, translated with an empty result cache (cold) and again (warm).
#include "core/i18n/zelto_i18n.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

namespace {

constexpr int kTexts = 10000;

QStringList composedTexts()
{
    static const QStringList phrases = {
        QStringLiteral("باڵانسی بەردەستی"), QStringLiteral("داخستن"), QStringLiteral("سڕینەوەی مامەڵە"),
        QStringLiteral("دەستکاریکردنی مامەڵە"), QStringLiteral("هەڵە"), QStringLiteral("نەتوانرا"),
    };
    QStringList texts;
    texts.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i)
        texts.append(phrases.at(i % phrases.size()) + QStringLiteral(" Wallet %1: %2 تۆمار").arg(i).arg(i % 97));
    return texts;
}

const char *const kLanguages[] = {"en", "ar", "fa", "tr"};

void emptyCache(const QString &language)
{
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    ZeltoI18n::setLanguage(language);
}

void BM_TranslateComposedCold(benchmark::State &state)
{
    const QString language = QString::fromLatin1(kLanguages[state.range(0)]);
    const QStringList texts = composedTexts();
    emptyCache(language);
    ZeltoI18n::translate(texts.first()); // builds the catalogue views and phrase material once
    for (auto _ : state) {
        state.PauseTiming();
        emptyCache(language);
        state.ResumeTiming();
        for (const QString &text : texts)
            benchmark::DoNotOptimize(ZeltoI18n::translate(text));
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.SetLabel(language.toStdString());
}
BENCHMARK(BM_TranslateComposedCold)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_TranslateComposedWarm(benchmark::State &state)
{
    const QString language = QString::fromLatin1(kLanguages[state.range(0)]);
    const QStringList texts = composedTexts();
    emptyCache(language);
    for (const QString &text : texts)
        ZeltoI18n::translate(text);
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(ZeltoI18n::translate(text));
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.SetLabel(language.toStdString());
}
BENCHMARK(BM_TranslateComposedWarm)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// 10,000 distinct texts overflow the 8192-entry result cache, which then empties itself, so the
// warm run above mostly misses; 8,000 texts fit and show the cached path.
void BM_TranslateCachedHits(benchmark::State &state)
{
    const QString language = QString::fromLatin1(kLanguages[state.range(0)]);
    const QStringList texts = composedTexts().mid(0, 8000);
    emptyCache(language);
    for (const QString &text : texts)
        ZeltoI18n::translate(text);
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(ZeltoI18n::translate(text));
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
    state.SetLabel(language.toStdString());
}
BENCHMARK(BM_TranslateCachedHits)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
