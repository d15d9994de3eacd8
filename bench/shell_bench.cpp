// Switching among the home shell's sections: the time to show one page, laid out and painted
// (target: under 30 ms per page), a language switch (target: under 200 ms) and a theme switch
// (target: under 150 ms) with every page built (on an empty shop and at 100,000 invoices), both
// switches with the dashboard on screen, a language switch with only the first page built and a
// reload with every page built. The page on screen is drawn anew at once; a hidden page the shell
// keeps (it holds work in progress or draws in place) only marks itself stale and is drawn when it
// is shown again, so a switch or a reload costs the page on screen, not every page visited. The
// style sheet is the application's, so a switch restyles every live shell: run each benchmark in
// its own process (--benchmark_filter) for figures that do not mix.
#include "state/app_state.h"
#include "support/large_database.h"
#include "core/registry/app_module_registry.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/shell/home_shell.h"
#include "services/database/database_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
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

// Made on first use and destroyed by main() before the application: the shell's widgets cannot
// outlive it.
std::unique_ptr<ShellFixture> sharedFixture;

ShellFixture &fixture()
{
    if (!sharedFixture)
        sharedFixture = std::make_unique<ShellFixture>();
    return *sharedFixture;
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

void switchLanguage(benchmark::State &benchState, AppState &state)
{
    bool english = false;
    for (auto _ : benchState) {
        english = !english;
        state.setAppLanguage(english ? QStringLiteral("en") : QStringLiteral("ku"));
        // What the event loop does after the switch: pages dropped from the shell are deleted.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.setAppLanguage(QStringLiteral("ku"));
    QCoreApplication::processEvents();
}

// Every page has been shown once, so each one is built and follows the switch.
void BM_LanguageSwitchAfterEveryPage(benchmark::State &benchState)
{
    ShellFixture &shared = fixture();
    for (const auto &module : AppModuleRegistry::modules())
        shared.shell->openPage(module.id);
    shared.shell->openPage(10);
    QCoreApplication::processEvents();
    switchLanguage(benchState, shared.state);
}
BENCHMARK(BM_LanguageSwitchAfterEveryPage)->Unit(benchmark::kMillisecond);

// Every page has been shown once, settings is on screen: the new style sheet reaches every live
// widget, the hidden pages' too (Qt restyles them all), but only the page on screen is drawn anew.
void BM_ThemeSwitchAfterEveryPage(benchmark::State &benchState)
{
    ShellFixture &shared = fixture();
    for (const auto &module : AppModuleRegistry::modules())
        shared.shell->openPage(module.id);
    shared.shell->openPage(10);
    QCoreApplication::processEvents();
    bool dark = false;
    for (auto _ : benchState) {
        dark = !dark;
        shared.state.setAppThemeMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    shared.state.setAppThemeMode(QStringLiteral("light"));
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ThemeSwitchAfterEveryPage)->Unit(benchmark::kMillisecond);

// Shows the shell, opens every page once and ends on settings, then lets the event loop run for
// the milliseconds given so that the reads the pages started land before anything is timed.
void showEveryPage(HomeShell &shell, int settleMs)
{
    shell.resize(1280, 800);
    shell.show();
    QCoreApplication::processEvents();
    for (const auto &module : AppModuleRegistry::modules()) {
        shell.openPage(module.id);
        QCoreApplication::processEvents();
    }
    shell.openPage(10);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < settleMs)
        QCoreApplication::processEvents();
}

// A shop of 300 customers, 300 products and 12 wallets, every page shown once, settings on
// screen: a reload (after a sale, a sync) redraws the page on screen; the hidden pages only mark
// themselves stale.
void BM_ReloadAfterEveryPage(benchmark::State &benchState)
{
    QTemporaryDir dir;
    DatabaseService database{dir.path()};
    for (int i = 0; i < 300; ++i) {
        Customer customer;
        customer.name = QStringLiteral("Customer %1").arg(i);
        customer.phone = QStringLiteral("0750%1").arg(i, 7, 10, QLatin1Char('0'));
        database.addCustomer(customer);
        Product product;
        product.name = QStringLiteral("Product %1").arg(i);
        product.sku = QStringLiteral("SKU-%1").arg(i);
        product.salePrice = 10 + i;
        product.costPrice = 5 + i;
        product.stock = 20;
        database.addProduct(product);
    }
    for (int i = 0; i < 12; ++i)
        database.addWallet(i % 2 ? QStringLiteral("USD") : QStringLiteral("IQD"), QStringLiteral("Bank"),
                           QStringLiteral("Wallet %1").arg(i), 100, i % 2 ? 1300 : 1);
    AppState state{database};
    state.reload();
    HomeShell shell(state);
    // The loads the pages started in steps finish before the first reload is timed.
    showEveryPage(shell, 1000);
    for (auto _ : benchState) {
        state.reload();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_ReloadAfterEveryPage)->Unit(benchmark::kMillisecond)->Iterations(6);

// A shell just opened: the dashboard is the only page built.
void BM_OpenShellAndSwitchLanguage(benchmark::State &benchState)
{
    QTemporaryDir dir;
    DatabaseService database{dir.path()};
    AppState state{database};
    state.reload();
    QElapsedTimer timer;
    timer.start();
    HomeShell shell(state);
    shell.resize(1280, 800);
    shell.show();
    QCoreApplication::processEvents();
    benchState.counters["open_ms"] = double(timer.nsecsElapsed()) / 1e6;
    switchLanguage(benchState, state);
}
BENCHMARK(BM_OpenShellAndSwitchLanguage)->Unit(benchmark::kMillisecond);

// Three years of a busy shop (100,000 invoices; ZELTO_BENCH_SCALE shrinks it) with every page
// visited once and settings on screen; a page still reading beside the window finishes before
// anything is timed. Made on first use and destroyed by main() before the application.
struct LargeShop
{
    bench::LargeDatabase large;
    AppState state{large.database()};
    std::unique_ptr<HomeShell> shell;

    LargeShop()
    {
        state.reload();
        shell = std::make_unique<HomeShell>(state);
        showEveryPage(*shell, 3000);
    }
};

std::unique_ptr<LargeShop> sharedLargeShop;

LargeShop &largeShop()
{
    if (!sharedLargeShop)
        sharedLargeShop = std::make_unique<LargeShop>();
    return *sharedLargeShop;
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window's language switch: each switch goes round the five languages in turn.
void switchLanguages(LargeShop &shop, benchmark::State &benchState)
{
    const QStringList languages{QStringLiteral("en"), QStringLiteral("fa"), QStringLiteral("tr"), QStringLiteral("ar"),
                                QStringLiteral("ku")};
    int next = 0;
    for (auto _ : benchState) {
        shop.state.setAppLanguage(languages.at(next));
        next = (next + 1) % languages.size();
        settle();
    }
    shop.state.setAppLanguage(QStringLiteral("ku"));
    settle();
}

// The window's theme switch, light and dark in turn.
void switchThemes(LargeShop &shop, benchmark::State &benchState)
{
    bool dark = false;
    for (auto _ : benchState) {
        dark = !dark;
        shop.state.setAppThemeMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        settle();
    }
    shop.state.setAppThemeMode(QStringLiteral("light"));
    settle();
}

void BM_LanguageSwitchEveryPageLargeShop(benchmark::State &benchState)
{
    LargeShop &shop = largeShop();
    switchLanguages(shop, benchState);
    benchState.counters["invoices"] = shop.large.scale().invoices;
}
BENCHMARK(BM_LanguageSwitchEveryPageLargeShop)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ThemeSwitchEveryPageLargeShop(benchmark::State &benchState)
{
    LargeShop &shop = largeShop();
    switchThemes(shop, benchState);
    // What a theme switch restyles: every live widget, and the largest page among them.
    benchState.counters["widgets"] = double(QApplication::allWidgets().size());
    int largest = 0;
    int largestPage = -1;
    for (int page = 0; page < shop.shell->pages()->count(); ++page) {
        const int count = int(shop.shell->pages()->widget(page)->findChildren<QWidget *>().size());
        if (count > largest) {
            largest = count;
            largestPage = page;
        }
    }
    benchState.counters["largest_page"] = largestPage;
    benchState.counters["largest_page_widgets"] = largest;
}
BENCHMARK(BM_ThemeSwitchEveryPageLargeShop)->Unit(benchmark::kMillisecond)->Iterations(10);

// Showing one page of the built ones, laid out and painted: every page in turn.
void BM_ShowPageLargeShop(benchmark::State &benchState)
{
    LargeShop &shop = largeShop();
    QList<int> pages;
    for (const auto &module : AppModuleRegistry::modules())
        pages.append(module.id);
    // A switch before drops the hidden pages that keep nothing: each is built once more first.
    for (int page : pages)
        shop.shell->openPage(page);
    settle();
    int next = 0;
    for (auto _ : benchState) {
        shop.shell->openPage(pages.at(next));
        shop.shell->repaint();
        next = (next + 1) % pages.size();
    }
    shop.shell->openPage(10);
    settle();
}
BENCHMARK(BM_ShowPageLargeShop)->Unit(benchmark::kMillisecond)->Iterations(80);

// The dashboard on screen, its executive snapshot landed.
void showDashboard(LargeShop &shop)
{
    shop.shell->openPage(0);
    settle();
    const auto *dashboard = qobject_cast<DashboardScreen *>(shop.shell->pages()->widget(0));
    QElapsedTimer waited;
    waited.start();
    while (dashboard && dashboard->snapshotState() == DashboardScreen::SnapshotState::pending && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle();
}

// A language switch and a theme switch with the dashboard on screen.
void BM_LanguageSwitchOnDashboardLargeShop(benchmark::State &benchState)
{
    LargeShop &shop = largeShop();
    showDashboard(shop);
    switchLanguages(shop, benchState);
    shop.shell->openPage(10);
    settle();
}
BENCHMARK(BM_LanguageSwitchOnDashboardLargeShop)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ThemeSwitchOnDashboardLargeShop(benchmark::State &benchState)
{
    LargeShop &shop = largeShop();
    showDashboard(shop);
    switchThemes(shop, benchState);
    shop.shell->openPage(10);
    settle();
}
BENCHMARK(BM_ThemeSwitchOnDashboardLargeShop)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedFixture.reset();
    sharedLargeShop.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
