// The collection centre (PaymentsScreen) on the large database (bench/support/large_database):
// opening the page and redrawing it after a change, with the 20,000 customer payments of the
// history and every open invoice listed. Only the cards near the screen are made, so the cost is
// that of the first cards and the figures over all rows. ZELTO_BENCH_SCALE=0.05 runs on a
// twentieth of the data.

#include "state/app_state.h"
#include "screens/payments/payments_screen.h"
#include "services/database/database_service.h"
#include "support/loaded_shop.h"
#include "support/offscreen_main.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

bench::LoadedShop &loaded() { return bench::loadedShop(); }

int cards(const QWidget &page)
{
    return int(page.findChildren<QWidget *>(QStringLiteral("paymentTile")).size()
               + page.findChildren<QWidget *>(QStringLiteral("outstandingCard")).size());
}

// Building and showing the page.
void BM_CollectionCentreOpen(benchmark::State &state)
{
    AppState &app = *loaded().state;
    int made = 0;
    for (auto _ : state) {
        PaymentsScreen screen(app, {});
        screen.resize(1000, 1300);
        screen.show();
        QApplication::processEvents();
        made = cards(screen);
    }
    state.counters["payments"] = double(loaded().state->payments.size());
    state.counters["invoices"] = double(loaded().state->invoices.size());
    state.counters["cards_made"] = made;
}
BENCHMARK(BM_CollectionCentreOpen)->Unit(benchmark::kMillisecond);

// A new history filter on the page on screen: the figures and the first cards drawn again.
void BM_CollectionCentreRedraw(benchmark::State &state)
{
    PaymentsScreen screen(*loaded().state, {});
    screen.resize(1000, 1300);
    screen.show();
    QApplication::processEvents();
    for (auto _ : state) {
        screen.setFilter(screen.filter());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    state.counters["cards_made"] = cards(screen);
}
BENCHMARK(BM_CollectionCentreRedraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
