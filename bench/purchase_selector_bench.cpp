// The bulk purchase selector over a catalogue of 10,000 products: opening it, one typed character
// in its search, a tick of one product and a tap on a group chip, each with the events that draw it.

#include "screens/purchases/bulk_product_selector.h"
#include "support/offscreen_main.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QList<Product> &catalogue()
{
    static const QList<Product> products = [] {
        QList<Product> list;
        list.reserve(10000);
        const QStringList categories{QStringLiteral("Camera"), QStringLiteral("Network"), QStringLiteral("General"),
                                     QStringLiteral("Phones"), QStringLiteral("Cables")};
        for (int i = 0; i < 10000; ++i) {
            Product p;
            p.id = i + 1;
            p.name = QStringLiteral("Product %1 %2").arg(i % 977).arg(i);
            p.sku = QString::number(10000000 + i);
            p.category = categories.at(i % categories.size());
            p.groups = {QStringLiteral("Brand %1").arg(i % 40), p.category};
            p.description = i % 3 ? QString() : QStringLiteral("Imported, warranty one year");
            p.stock = i % 17;
            p.minStock = 3;
            p.costPrice = 700 + i % 300;
            list << p;
        }
        return list;
    }();
    return products;
}

// One turn of the event loop as the program's own loop runs it: the posted events, the widgets a
// redraw retired (processEvents alone leaves them for the outer loop).
void turn()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Opened
{
    QWidget window;
    std::unique_ptr<BulkPurchaseProductSelector> selector;

    Opened()
    {
        window.resize(1200, 900);
        window.show();
        selector = std::make_unique<BulkPurchaseProductSelector>(catalogue(), QStringLiteral("IQD"), &window);
        selector->resize(860, 840);
        selector->show();
        turn();
    }
};

void BM_SelectorOpen(benchmark::State &state)
{
    for (auto _ : state) {
        Opened opened;
        benchmark::DoNotOptimize(opened.selector.get());
    }
    state.counters["products"] = double(catalogue().size());
}
BENCHMARK(BM_SelectorOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// One typed character: the list narrows, or widens back to the whole catalogue.
void BM_SelectorKeystroke(benchmark::State &state)
{
    Opened opened;
    auto *search = opened.selector->findChild<QLineEdit *>(QStringLiteral("bulkSearchField"));
    const QStringList typed = {QStringLiteral("p"), QStringLiteral("product 1"), QStringLiteral("cam"), QString()};
    int i = 0;
    for (auto _ : state) {
        search->setText(typed[i++ % typed.size()]);
        turn();
    }
}
BENCHMARK(BM_SelectorKeystroke)->Unit(benchmark::kMillisecond)->Iterations(8);

// A tick on a product of the full list, and the tick taken off again.
void BM_SelectorTick(benchmark::State &state)
{
    Opened opened;
    const QString key = BulkPurchaseProductSelector::_key(catalogue().at(5));
    for (auto _ : state) {
        opened.selector->toggle(key);
        turn();
    }
}
BENCHMARK(BM_SelectorTick)->Unit(benchmark::kMillisecond)->Iterations(8);

// A tap on a group chip, and one on "all".
void BM_SelectorGroupTap(benchmark::State &state)
{
    Opened opened;
    const QStringList groups = {QStringLiteral("Camera"), QStringLiteral("all")};
    int i = 0;
    for (auto _ : state) {
        opened.selector->setGroupFilter(groups[i++ % groups.size()]);
        turn();
    }
}
BENCHMARK(BM_SelectorGroupTap)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
