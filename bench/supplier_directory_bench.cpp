// The supplier directory and the supplier receipt register on the large database
// (bench/support/large_database): one typed character on each real page, and the filtering
// behind it. ZELTO_BENCH_SCALE=0.05 runs on a twentieth of the data.

#include "state/app_state.h"
#include "screens/suppliers/supplier_invoices_screen.h"
#include "screens/suppliers/suppliers_screen.h"
#include "services/database/database_service.h"
#include "support/loaded_shop.h"
#include "support/offscreen_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

bench::LoadedShop &loaded() { return bench::loadedShop(); }

const QStringList kTyped = {QStringLiteral("s"), QStringLiteral("su"), QStringLiteral("sup 1"), QStringLiteral("pur"),
                            QStringLiteral("")};

void BM_DirectoryFilter(benchmark::State &state)
{
    SuppliersScreen screen(*loaded().state, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.shownSuppliers().size());
    state.counters["suppliers"] = double(loaded().state->suppliers.size());
    state.counters["purchases"] = double(loaded().state->purchases.size());
}
BENCHMARK(BM_DirectoryFilter)->Unit(benchmark::kMillisecond);

// One typed character on the real directory: suppliers, metrics, cards and the receipts centre.
void BM_DirectoryKeystroke(benchmark::State &state)
{
    SuppliersScreen screen(*loaded().state, false);
    screen.resize(1000, 1300);
    screen.show();
    QApplication::processEvents();
    auto *search = screen.findChild<QLineEdit *>(QStringLiteral("supplierSearchField"));
    int i = 0;
    double setMs = 0, evMs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        search->setText(kTyped[i++ % kTyped.size()]);
        setMs += t.nsecsElapsed() / 1e6;
        t.start();
        QApplication::processEvents();
        evMs += t.nsecsElapsed() / 1e6;
    }
    state.counters["set_ms"] = setMs / state.iterations();
    state.counters["events_ms"] = evMs / state.iterations();
}
BENCHMARK(BM_DirectoryKeystroke)->Unit(benchmark::kMillisecond);

void BM_RegisterFilter(benchmark::State &state)
{
    SupplierInvoicesScreen screen(*loaded().state);
    screen.setFilterDue();
    for (auto _ : state)
        benchmark::DoNotOptimize(screen._filteredPurchases().size());
}
BENCHMARK(BM_RegisterFilter)->Unit(benchmark::kMillisecond);

// One typed character on the real register: the search narrows every receipt card.
void BM_RegisterKeystroke(benchmark::State &state)
{
    SupplierInvoicesScreen screen(*loaded().state);
    screen.resize(1000, 1300);
    screen.show();
    QApplication::processEvents();
    auto *search = screen.findChild<QLineEdit *>(QStringLiteral("receiptSearchField"));
    // The full list first: the register draws every receipt when nothing is typed.
    const QStringList typed = {QStringLiteral("pur-"), QStringLiteral("pur-0001"), QStringLiteral("supplier 3"),
                               QStringLiteral("pur-00012")};
    int i = 0;
    for (auto _ : state) {
        search->setText(typed[i++ % typed.size()]);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RegisterKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
