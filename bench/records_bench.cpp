// The busiest write and the main read of the business records store on a database of three years
// (bench/support/large_database): createInvoice of a three-line cash sale, and AppState::reload.
// ZELTO_BENCH_SCALE=0.05 runs on a twentieth of the data.

#include "state/app_state.h"
#include "services/database/database_service.h"
#include "support/large_database.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Times the write and the reload against one database that is made on the first call and then
// shared. The invoices BM_CreateInvoice writes stay in it, so a reload benchmark that runs later
// in the same process reads a database that has grown by them. main() creates the Qt application
// before the benchmarks run, and so before the database exists.
bench::LargeDatabase &largeDatabase()
{
    static std::unique_ptr<bench::LargeDatabase> database = [] {
        auto made = std::make_unique<bench::LargeDatabase>();
        return made;
    }();
    return *database;
}

void BM_CreateInvoice(benchmark::State &state)
{
    bench::LargeDatabase &large = largeDatabase();
    DatabaseService &db = large.database();
    const std::vector<qint64> &ids = large.productIds();
    QList<Product> products;
    // Takes positions 0, 7 and 14 of the product list; the modulo wraps them on a small database,
    // so 10 products give 0, 7 and 4.
    for (size_t i = 0; i < 3; ++i)
        products.append(db.getProducts().value(int(i * 7 % ids.size())));
    // Static because the library may call this function several times while it settles the
    // iteration count; a local counter would issue INV-BENCH-1 again beside the rows already
    // written.
    static qint64 number = 0;
    for (auto _ : state) {
        InvoiceInput input;
        input.invoiceNumber = QStringLiteral("INV-BENCH-%1").arg(++number);
        double total = 0;
        for (const Product &product : products) {
            SaleItem item;
            item.product = product;
            item.qty = 1;
            item.unitPrice = product.salePrice;
            total += item.unitPrice;
            input.items.append(item);
        }
        // Each quantity is 1, so the sum of unit prices is the sum of the lines and the sale is
        // paid in full.
        input.paid = total;
        benchmark::DoNotOptimize(db.createInvoice(input));
    }
    // Counts invoices, not lines, so the reported rate is invoices per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateInvoice)->Unit(benchmark::kMillisecond);

void BM_AppStateReload(benchmark::State &state)
{
    bench::LargeDatabase &large = largeDatabase();
    AppState appState(large.database());
    for (auto _ : state) {
        appState.reload();
        benchmark::DoNotOptimize(appState.invoices.size());
    }
    state.counters["invoices"] = double(appState.invoices.size());
}
BENCHMARK(BM_AppStateReload)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
