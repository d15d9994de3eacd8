// The invoice centre on a database of three years (bench/support/large_database): building the
// list index after a reload, filtering and searching it per keystroke, the serial lookup, and a
// whole keystroke on the real screen. ZELTO_BENCH_SCALE=0.05 runs on a twentieth of the data.

#include "state/app_state.h"
#include "screens/invoices/invoice_centre.h"
#include "screens/invoices/invoices_screen.h"
#include "services/database/database_service.h"
#include "support/loaded_shop.h"
#include "support/offscreen_main.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace invoice_centre;

namespace {

bench::LoadedShop &loaded() { return bench::loadedShop(); }

void BM_IndexRebuild(benchmark::State &state)
{
    AppState &app = *loaded().state;
    InvoiceListIndex index;
    for (auto _ : state) {
        index.rebuild(app.invoices, app.creditNotes);
        benchmark::DoNotOptimize(index.summary().netSales);
    }
    state.counters["invoices"] = double(app.invoices.size());
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond);

const InvoiceListIndex &builtIndex()
{
    static const InvoiceListIndex index = [] {
        InvoiceListIndex made;
        made.rebuild(loaded().state->invoices, loaded().state->creditNotes);
        return made;
    }();
    return index;
}

// Filter index, query text.
void BM_ShownRows(benchmark::State &state, InvoiceFilter filter, const char *query)
{
    const InvoiceListIndex &index = builtIndex();
    const QString text = QString::fromUtf8(query);
    qsizetype shown = 0;
    for (auto _ : state) {
        // The list remembers its last answer; a text that holds no earlier one looks at every row.
        state.PauseTiming();
        index.shownRows(filter, QStringLiteral("\u0001"));
        state.ResumeTiming();
        shown = index.shownRows(filter, text).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK_CAPTURE(BM_ShownRows, all_no_query, InvoiceFilter::all, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShownRows, due_no_query, InvoiceFilter::due, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShownRows, all_customer, InvoiceFilter::all, "customer 1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShownRows, all_number, InvoiceFilter::all, "000123")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShownRows, all_no_match, InvoiceFilter::all, "zzzz-nothing")->Unit(benchmark::kMillisecond);

// Typing on: each character after the first looks only at the rows the text before it matched.
void BM_TypingOn(benchmark::State &state)
{
    const InvoiceListIndex &index = builtIndex();
    const QStringList typed = {QStringLiteral("c"), QStringLiteral("cu"), QStringLiteral("cus"), QStringLiteral("cust"),
                               QStringLiteral("custo"), QStringLiteral("customer 1")};
    for (auto _ : state) {
        for (const QString &text : typed)
            benchmark::DoNotOptimize(index.shownRows(InvoiceFilter::all, text).size());
    }
    state.counters["keystrokes"] = benchmark::Counter(double(typed.size()) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypingOn)->Unit(benchmark::kMillisecond);

void BM_SerialLookup(benchmark::State &state)
{
    DatabaseService &db = loaded().database->database();
    for (auto _ : state)
        benchmark::DoNotOptimize(db.searchProductSerials(QStringLiteral("sn-1")).size());
}
BENCHMARK(BM_SerialLookup)->Unit(benchmark::kMillisecond);

// One typed character on the real page: serial lookup, filtering and the list model reset.
void BM_ScreenKeystroke(benchmark::State &state)
{
    InvoicesScreen screen(*loaded().state, std::nullopt);
    screen.resize(900, 1200);
    screen.show();
    QApplication::processEvents();
    const QStringList texts = {QStringLiteral("c"), QStringLiteral("cu"), QStringLiteral("cus"), QStringLiteral("")};
    int i = 0;
    for (auto _ : state) {
        screen.searchField()->setText(texts[i++ % texts.size()]);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ScreenKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
