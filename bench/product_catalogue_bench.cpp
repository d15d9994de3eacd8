// The catalogue redraws its list from the in-memory products on every keystroke: the filter, the
// sort and the figures over 50,000 products. Target: well under one frame (16 ms) per keystroke.
#include "screens/products/product_catalogue_view.h"
#include "screens/products/product_list_model.h"

#include <benchmark/benchmark.h>

namespace {

// Times index queries, index construction, the figures and a model reset over one shared product
// list. catalogue() builds that list on its first call and returns the same one afterwards, so the
// benchmarks work on equal data. Where shown() is measured, the CatalogueIndex is made before the
// loop and stays out of the timing; BM_IndexBuild times that construction instead. The figures and
// the model take the plain list, without an index.
const QList<Product> &catalogue()
{
    static const QList<Product> products = [] {
        QList<Product> list;
        list.reserve(50000);
        const QStringList categories{QStringLiteral("Camera"), QStringLiteral("Network"), QStringLiteral("General"),
                                     QStringLiteral("Phones"), QStringLiteral("Cables")};
        for (int i = 0; i < 50000; ++i) {
            Product p;
            p.id = 50000 - i;
            // For i = 1000 this gives "Product 23 1000": the first number repeats after 977
            // products, and the trailing i keeps each name unique.
            p.name = QStringLiteral("Product %1 %2").arg(i % 977).arg(i);
            p.sku = QStringLiteral("%1").arg(10000000 + i);
            p.category = categories.at(i % categories.size());
            p.groups = {QStringLiteral("Brand %1").arg(i % 40), p.category};
            p.description = i % 3 ? QString() : QStringLiteral("Imported, warranty one year");
            p.stock = i % 17;
            p.minStock = 3;
            // Sale less cost is 300 + i % 500 - i % 300, which takes seven values, 100 to 700 in
            // steps of 100, so an order by that margin meets long runs of ties. For i = 599 it is
            // 1099 - 999 = 100.
            p.salePrice = 1000 + i % 500;
            p.costPrice = 700 + i % 300;
            list << p;
        }
        return list;
    }();
    return products;
}

void BM_SearchAndSortByName(benchmark::State &state)
{
    const product_catalogue::CatalogueIndex index(catalogue());
    product_catalogue::Filter filter;
    // 572 names start with this text: those whose first number is 12 or 120 to 129, 52 products
    // for each of the 11.
    filter.search = QStringLiteral("product 12");
    for (auto _ : state)
        benchmark::DoNotOptimize(index.shown(filter));
}
BENCHMARK(BM_SearchAndSortByName)->Unit(benchmark::kMillisecond);

void BM_AllProductsByName(benchmark::State &state)
{
    const product_catalogue::CatalogueIndex index(catalogue());
    for (auto _ : state)
        benchmark::DoNotOptimize(index.shown({}));
}
BENCHMARK(BM_AllProductsByName)->Unit(benchmark::kMillisecond);

// Once per reload of the product list.
void BM_IndexBuild(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(product_catalogue::CatalogueIndex(catalogue()));
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

void BM_AllProductsByProfit(benchmark::State &state)
{
    const product_catalogue::CatalogueIndex index(catalogue());
    product_catalogue::Filter filter;
    filter.sort = product_catalogue::SortKey::profit;
    for (auto _ : state)
        benchmark::DoNotOptimize(index.shown(filter));
}
BENCHMARK(BM_AllProductsByProfit)->Unit(benchmark::kMillisecond);

void BM_Figures(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(product_catalogue::figures(catalogue()));
    }
}
BENCHMARK(BM_Figures)->Unit(benchmark::kMillisecond);

void BM_ModelReset(benchmark::State &state)
{
    ProductListModel model;
    // Worked out once before the loop, from the same list setProducts() is given, so filtering and
    // sorting are not timed.
    const QVector<int> shown = product_catalogue::shownProducts(catalogue(), {});
    for (auto _ : state)
        model.setProducts(catalogue(), shown);
}
BENCHMARK(BM_ModelReset)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
