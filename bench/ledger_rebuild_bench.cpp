// The ledger rebuild on a database of three years (bench/support/large_database): documents posted
// per second, AppState::reload right after one sale (the rebuild it triggers included), and the
// rebuild's own journal headers and lines written again with bare prepared statements, whose time
// the rebuild is compared with at the end. ZELTO_BENCH_SCALE=0.05 runs on a twentieth of the data.

#include "state/app_state.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/large_database.h"

#include <QCoreApplication>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace {

// Builds the large database on the first call and hands the same one to all three benchmarks. As a
// function static it is made inside main, after the QCoreApplication exists, and since each
// benchmark calls this ahead of its timing loop, building it is never part of a measured time.
// Changes one benchmark makes to the data are seen by those that run later.
bench::LargeDatabase &largeDatabase()
{
    static std::unique_ptr<bench::LargeDatabase> database = [] {
        auto made = std::make_unique<bench::LargeDatabase>();
        return made;
    }();
    return *database;
}

// Averages per iteration, in seconds apart from the document count, which the benchmarks leave for
// main to compare once all have run. Zero means the benchmark did not run, for instance because a
// filter left it out.
double g_rebuildSeconds = 0;
double g_rebuildCpuSeconds = 0;
double g_documents = 0;
double g_bareSeconds = 0;
double g_bareCpuSeconds = 0;
double g_reloadSeconds = 0;

// CPU time of the whole process, the rebuild's reader threads included.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs a query that gives a single number. The text goes through fromLatin1, so it must keep to
// Latin-1 characters.
qint64 countOf(DatabaseService &db, const char *query)
{
    return sql::scalar(db.database(), QString::fromLatin1(query)).toLongLong();
}

// Times the full rebuild twice over: the library's own timer feeds the report and the rate
// counter, while the sums kept here feed the ratios main prints. Wall time and process CPU are
// taken around the same call, so work moved to other threads shortens the first but still shows in
// the second.
void BM_LedgerRebuild(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        db.synchronizeAccountingLedger();
        cpu += processCpuSeconds() - cpuStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_rebuildSeconds = seconds / double(state.iterations());
    g_rebuildCpuSeconds = cpu / double(state.iterations());
    // Counted after the loop, when the timer has stopped. Only journals marked 'system' count, the
    // same rows the bare inserts copy.
    const double journals = double(countOf(db, "SELECT COUNT(*) FROM accounting_journal WHERE generated_by = 'system'"));
    g_documents = journals;
    state.counters["journals"] = journals;
    // A rate counter is divided by the elapsed time of all iterations, hence the multiplication:
    // 30,000 journals over 3 iterations in 6 s give 90,000 / 6 = 15,000 per second.
    state.counters["documents_per_s"] = benchmark::Counter(journals * double(state.iterations()), benchmark::Counter::kIsRate);
}
// The fixed count keeps the library from calling the function again with growing iteration counts
// to settle on one. Real time is used because the main thread's CPU time would miss the reader
// threads.
BENCHMARK(BM_LedgerRebuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor: the very rows the rebuild writes (read back from it beforehand), written again into
// new tables of the same columns with no trigger, foreign key, constraint or index, with prepared
// inserts of 64 rows as the rebuild's and its 128 MiB page cache, and committed like the rebuild.
// The inserts and the commit are timed; the tables are dropped afterwards.
struct Cell
{
    // The SQLite storage class, which tells which of the fields below holds the value; for NULL
    // none does.
    int type = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};
using Rows = std::vector<std::vector<Cell>>;

// Loads the whole result into memory, so that reading costs nothing while the inserts are timed.
// Each value keeps its storage class and is later bound as the same kind.
Rows readRows(SQLite::Database &raw, const std::string &query)
{
    Rows rows;
    SQLite::Statement statement(raw, query);
    while (statement.executeStep()) {
        std::vector<Cell> row(size_t(statement.getColumnCount()));
        for (int i = 0; i < statement.getColumnCount(); ++i) {
            const SQLite::Column column = statement.getColumn(i);
            Cell &cell = row[size_t(i)];
            cell.type = column.getType();
            if (cell.type == SQLITE_INTEGER)
                cell.integer = column.getInt64();
            else if (cell.type == SQLITE_FLOAT)
                cell.real = column.getDouble();
            else if (cell.type != SQLITE_NULL)
                cell.text = column.getString();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

// Prepares one INSERT for a fixed number of rows; width 2 and rows 2 end in "VALUES (?, ?), (?,
// ?)". The returned pointer finalizes the statement when it goes out of scope.
Statement prepareInsert(SQLite::Database &raw, const std::string &table, const std::string &columns, size_t width,
                        size_t rows)
{
    std::string row = "(";
    for (size_t i = 0; i < width; ++i)
        row += i ? ", ?" : "?";
    row += ")";
    std::string text = "INSERT INTO " + table + "(" + columns + ") VALUES ";
    for (size_t i = 0; i < rows; ++i)
        text += (i ? ", " : "") + row;
    sqlite3_stmt *handle = nullptr;
    if (sqlite3_prepare_v2(raw.getHandle(), text.c_str(), int(text.size()), &handle, nullptr) != SQLITE_OK)
        throw SQLite::Exception(raw.getHandle(), sqlite3_errcode(raw.getHandle()));
    return Statement(handle, sqlite3_finalize);
}

// Writes the rows in order, 64 to a statement while that many remain and then singly: 150 rows
// take two full statements (128 rows) and 22 single ones. The columns must be listed in the order
// of the cells, as values are bound by position, and every row must be as wide as the first.
void insertRows(SQLite::Database &raw, const std::string &table, const std::string &columns, const Rows &rows)
{
    if (rows.empty())
        return;
    constexpr size_t perInsert = 64;
    const size_t width = rows.front().size();
    const Statement many = prepareInsert(raw, table, columns, width, perInsert);
    const Statement one = prepareInsert(raw, table, columns, width, 1);
    for (size_t done = 0; done < rows.size();) {
        sqlite3_stmt *handle = rows.size() - done >= perInsert ? many.get() : one.get();
        const size_t count = handle == many.get() ? perInsert : 1;
        // A statement that has run must be reset before it takes new bindings. The reset keeps the
        // old values, which is why NULL cells are bound explicitly too.
        sqlite3_reset(handle);
        // SQLite numbers parameters from 1 and the count runs on across the rows: with 7 columns
        // the second row starts at 8.
        int at = 1;
        for (size_t r = done; r < done + count; ++r) {
            for (const Cell &cell : rows[r]) {
                if (cell.type == SQLITE_INTEGER)
                    sqlite3_bind_int64(handle, at, cell.integer);
                else if (cell.type == SQLITE_FLOAT)
                    sqlite3_bind_double(handle, at, cell.real);
                else if (cell.type == SQLITE_NULL)
                    sqlite3_bind_null(handle, at);
                else
                    sqlite3_bind_text(handle, at, cell.text.data(), int(cell.text.size()), SQLITE_STATIC);
                ++at;
            }
        }
        if (sqlite3_step(handle) != SQLITE_DONE)
            throw SQLite::Exception(raw.getHandle(), sqlite3_errcode(raw.getHandle()));
        done += count;
    }
}

// Reads the system journals and their lines up front, then times only writing them into empty
// tables and committing.
void BM_BareJournalInserts(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    db.ensureAccountingLedgerCurrent();
    SQLite::Database &raw = db.database();
    // The two scope columns are copied only where the table has them; naming a missing column
    // would make the queries fail.
    const bool scoped = sql::columnExists(raw, QStringLiteral("accounting_journal"), QStringLiteral("branch_id"));
    const std::string headerColumns = std::string("id, entry_no, entry_date, source_type, source_id, source_no, memo, "
                                                  "currency, exchange_rate, created_at, posting_key, generated_by")
        + (scoped ? ", company_id, branch_id" : "");
    const std::string lineColumns = "journal_id, account_code, debit, credit, debit_minor, credit_minor, minor_unit";
    const Rows headers = readRows(raw, "SELECT " + headerColumns
                                           + " FROM accounting_journal WHERE generated_by = 'system' ORDER BY id");
    const Rows lines = readRows(raw, "SELECT l." + std::string("journal_id, l.account_code, l.debit, l.credit, "
                                                               "l.debit_minor, l.credit_minor, l.minor_unit")
                                         + " FROM accounting_journal_lines l JOIN accounting_journal j ON j.id = "
                                           "l.journal_id WHERE j.generated_by = 'system' ORDER BY l.id");
    const qint64 cacheBefore = sql::scalar(raw, QStringLiteral("PRAGMA cache_size")).toLongLong();
    // A negative size is in KiB: 131,072 KiB are 128 MiB. The earlier setting is put back after
    // the loop.
    raw.exec("PRAGMA cache_size = -131072");
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // WHERE 0 matches no row, so just the columns are taken over.
        raw.exec("CREATE TABLE bench_bare_journal AS SELECT " + headerColumns + " FROM accounting_journal WHERE 0");
        raw.exec("CREATE TABLE bench_bare_lines AS SELECT " + lineColumns + " FROM accounting_journal_lines WHERE 0");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        {
            // One transaction spans both tables, so a single commit is timed; an exception from
            // the inserts rolls it back.
            SQLite::Transaction transaction(raw);
            insertRows(raw, "bench_bare_journal", headerColumns, headers);
            insertRows(raw, "bench_bare_lines", lineColumns, lines);
            transaction.commit();
        }
        cpu += processCpuSeconds() - cpuStart;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        raw.exec("DROP TABLE bench_bare_journal");
        raw.exec("DROP TABLE bench_bare_lines");
        state.ResumeTiming();
    }
    raw.exec("PRAGMA cache_size = " + std::to_string(cacheBefore));
    g_bareSeconds = seconds / double(state.iterations());
    g_bareCpuSeconds = cpu / double(state.iterations());
    state.counters["journals"] = double(headers.size());
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_BareJournalInserts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Adds one sale with the timer paused, then times the reload that follows. It is registered last,
// so its invoices come after the rebuild and the bare inserts have been measured.
void BM_ReloadAfterOneSale(benchmark::State &state)
{
    bench::LargeDatabase &large = largeDatabase();
    DatabaseService &db = large.database();
    AppState appState(db);
    const Product product = db.getProducts().value(0);
    // Static, so invoice numbers stay distinct within the process even if the function is called
    // again.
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
    // The checks skip results of benchmarks that did not run and keep the divisions below from
    // dividing by zero.
    if (g_rebuildSeconds > 0)
        std::printf("rebuild %.3f s for %.0f journals (%.0f documents per second)\n", g_rebuildSeconds, g_documents,
                    g_documents / g_rebuildSeconds);
    if (g_reloadSeconds > 0)
        std::printf("AppState::reload after one sale %.3f s\n", g_reloadSeconds);
    if (g_rebuildSeconds > 0 && g_bareSeconds > 0)
        std::printf("bare inserts %.3f s, rebuild / bare inserts %.2f (target: at most 2); in process CPU "
                    "%.3f / %.3f s, %.2f\n",
                    g_bareSeconds, g_rebuildSeconds / g_bareSeconds, g_rebuildCpuSeconds, g_bareCpuSeconds,
                    g_rebuildCpuSeconds / g_bareCpuSeconds);
    return 0;
}
