// The ledger rebuild on a database of three years (bench/support/large_database): documents posted
// per second, AppState::reload right after one sale (the rebuild it triggers included), and the
// same number of journal headers and lines written with bare prepared statements, whose time the
// rebuild is compared with at the end. ZELTO_BENCH_SCALE=0.05 runs on a twentieth of the data.

#include "state/app_state.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/large_database.h"

#include <QCoreApplication>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

bench::LargeDatabase &largeDatabase()
{
    static std::unique_ptr<bench::LargeDatabase> database = [] {
        auto made = std::make_unique<bench::LargeDatabase>();
        if (made->generationSeconds() > 0)
            std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(made->scale().label()),
                         made->generationSeconds());
        return made;
    }();
    return *database;
}

double g_rebuildSeconds = 0;
double g_documents = 0;
double g_bareSeconds = 0;
double g_reloadSeconds = 0;

qint64 countOf(DatabaseService &db, const char *query)
{
    return sql::scalar(db.database(), QString::fromLatin1(query)).toLongLong();
}

void BM_LedgerRebuild(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        db.synchronizeAccountingLedger();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_rebuildSeconds = seconds / double(state.iterations());
    const double journals = double(countOf(db, "SELECT COUNT(*) FROM accounting_journal WHERE generated_by = 'system'"));
    g_documents = journals;
    state.counters["journals"] = journals;
    state.counters["documents_per_s"] = benchmark::Counter(journals * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LedgerRebuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: the rebuild's headers and lines written by bare statements in one transaction that
// is rolled back.
void BM_BareJournalInserts(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    db.ensureAccountingLedgerCurrent();
    const qint64 journals = countOf(db, "SELECT COUNT(*) FROM accounting_journal WHERE generated_by = 'system'");
    const qint64 lines = countOf(db, "SELECT COUNT(*) FROM accounting_journal_lines l JOIN accounting_journal j ON "
                                     "j.id = l.journal_id WHERE j.generated_by = 'system'");
    const qint64 linesPerJournal = journals > 0 ? (lines + journals - 1) / journals : 0;
    double seconds = 0;
    for (auto _ : state) {
        SQLite::Database &raw = db.database();
        const auto start = std::chrono::steady_clock::now();
        {
            SQLite::Transaction transaction(raw);
            SQLite::Statement header(raw, "INSERT INTO accounting_journal(entry_no, entry_date, source_type, source_id, "
                                          "source_no, memo, currency, exchange_rate, generated_by, created_at) "
                                          "VALUES (?, '2026-01-01', 'bench', ?, 'B', 'memo', 'IQD', 1, 'bench', 'x')");
            SQLite::Statement line(raw, "INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, "
                                        "debit_minor, credit_minor, minor_unit) VALUES (?, ?, ?, ?, ?, ?, 0)");
            qint64 written = 0;
            for (qint64 j = 0; j < journals; ++j) {
                header.reset();
                header.bind(1, "BENCH-" + std::to_string(j));
                header.bind(2, static_cast<int64_t>(j));
                header.exec();
                const int64_t id = raw.getLastInsertRowid();
                for (qint64 k = 0; k < linesPerJournal && written < lines; ++k, ++written) {
                    const bool debit = k % 2 == 0;
                    line.reset();
                    line.bind(1, id);
                    line.bind(2, debit ? "1000" : "4000");
                    line.bind(3, debit ? 10.0 : 0.0);
                    line.bind(4, debit ? 0.0 : 10.0);
                    line.bind(5, static_cast<int64_t>(debit ? 10 : 0));
                    line.bind(6, static_cast<int64_t>(debit ? 0 : 10));
                    line.exec();
                }
            }
        } // rolled back
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_bareSeconds = seconds / double(state.iterations());
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_BareJournalInserts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReloadAfterOneSale(benchmark::State &state)
{
    bench::LargeDatabase &large = largeDatabase();
    DatabaseService &db = large.database();
    AppState appState(db);
    const Product product = db.getProducts().value(0);
    static qint64 number = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InvoiceInput input;
        input.invoiceNumber = QStringLiteral("INV-LEDGER-BENCH-%1").arg(++number);
        SaleItem item;
        item.product = product;
        item.qty = 1;
        item.unitPrice = product.salePrice;
        input.items = {item};
        input.paid = product.salePrice;
        db.createInvoice(input);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        appState.reload();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_reloadSeconds = seconds / double(state.iterations());
}
BENCHMARK(BM_ReloadAfterOneSale)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_rebuildSeconds > 0)
        std::printf("rebuild %.3f s for %.0f journals (%.0f documents per second)\n", g_rebuildSeconds, g_documents,
                    g_documents / g_rebuildSeconds);
    if (g_reloadSeconds > 0)
        std::printf("AppState::reload after one sale %.3f s\n", g_reloadSeconds);
    if (g_rebuildSeconds > 0 && g_bareSeconds > 0)
        std::printf("bare inserts %.3f s, rebuild / bare inserts %.2f (target: at most 3)\n", g_bareSeconds,
                    g_rebuildSeconds / g_bareSeconds);
    return 0;
}
