// Switching among the home shell's sections: the time to show one page, laid out and painted.
// Target: under 50 ms per page.
#include "app/app_state.h"
#include "core/registry/app_module_registry.h"
#include "screens/shell/home_shell.h"
#include "services/database/database_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct ShellFixture
{
    QTemporaryDir dir;
    DatabaseService database{dir.path()};
    AppState state{database};
    std::unique_ptr<HomeShell> shell;

    ShellFixture()
    {
        state.reload();
        shell = std::make_unique<HomeShell>(state);
        shell->resize(1280, 800);
        shell->show();
        QCoreApplication::processEvents();
    }
};

ShellFixture &fixture()
{
    static ShellFixture instance;
    return instance;
}

void BM_SwitchAmongAllPages(benchmark::State &benchState)
{
    HomeShell &shell = *fixture().shell;
    QList<int> pages;
    for (const auto &module : AppModuleRegistry::modules())
        pages.append(module.id);
    QElapsedTimer timer;
    qint64 switches = 0;
    qint64 elapsedNs = 0;
    for (auto _ : benchState) {
        timer.start();
        for (int page : pages) {
            shell.openPage(page);
            shell.repaint();
        }
        shell.openPage(1);
        shell.repaint();
        elapsedNs += timer.nsecsElapsed();
        switches += pages.size() + 1;
    }
    benchState.counters["per_page_ms"] = double(elapsedNs) / 1e6 / double(std::max<qint64>(switches, 1));
}
BENCHMARK(BM_SwitchAmongAllPages)->Unit(benchmark::kMillisecond);

void BM_LanguageSwitch(benchmark::State &benchState)
{
    AppState &state = fixture().state;
    bool english = false;
    for (auto _ : benchState) {
        english = !english;
        state.setAppLanguage(english ? QStringLiteral("en") : QStringLiteral("ku"));
    }
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
