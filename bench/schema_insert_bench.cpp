// Cost of the schema's triggers on the busiest write: invoices with three lines each, inserted
// directly with SQL. One run goes through a database built by the full open sequence (guards,
// period locks, scope stamps and whatever other trigger families the schema lays on these
// tables); the other through a bare copy of the same two tables and their indexes without any
// trigger. The ratio of the two rates is printed at the end.

#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QDate>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// Runs the same insertInvoices() on two databases and compares their row rates. Each benchmark
// builds its own fresh Databases, times only the inserts with a steady clock and hands the seconds
// to report(), which stores the rate in a global. The globals carry the results from one benchmark
// to the other and on to main(), which prints the ratio.
constexpr int invoiceCount = 100000;
constexpr int linesPerInvoice = 3;
constexpr int invoicesPerTransaction = 1000;

// Zero means not measured yet; the ratio is worked out only when both rates are above zero, which
// also keeps the division valid.
double g_rateWithTriggers = 0;
double g_rateBare = 0;

// A bare database holding only invoices and invoice_items (with their indexes) as the full
// schema defines them.
void copyBareTables(SQLite::Database &full, SQLite::Database &bare)
{
    // Descending type order puts "table" before "index", since an index needs its table first.
    // Rows with null sql are the indexes SQLite makes itself for constraints; they come back with
    // the table. Triggers share the same tbl_name, so the type filter is what keeps them out.
    const auto objects = sql::select(full,
        QStringLiteral(
            "SELECT sql FROM sqlite_master WHERE tbl_name IN ('invoices', 'invoice_items') "
            "AND type IN ('table', 'index') AND sql IS NOT NULL ORDER BY type DESC, name"));
    for (const QVariantMap &object : objects)
        sql::execScript(bare, object.value(QStringLiteral("sql")).toString());
}

void insertInvoices(SQLite::Database &db, qint64 productId)
{
    // Both statements are prepared once and reused for the whole run. The fixed amounts agree with
    // linesPerInvoice: 3 lines of 10000 make the 30000 in the header, so change them together.
    SQLite::Statement invoice(db,
        "INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, "
        "discount, tax, total, paid, payment_method, currency, exchange_rate) "
        "VALUES (?, NULL, 'Walk-in', ?, 30000, 0, 0, 30000, 30000, 'Cash', 'IQD', 1)");
    SQLite::Statement line(db,
        "INSERT INTO invoice_items(invoice_id, product_id, product_name, product_sku, qty, "
        "unit_price, total, cost_snapshot) VALUES (?, ?, 'Cable', 'C-1', 1, 10000, 10000, 7000)");
    const QDate first(2024, 1, 1);
    for (int start = 0; start < invoiceCount; start += invoicesPerTransaction) {
        // A batch is 1,000 invoices, or 4,000 rows, so the run makes 100 commits and their cost is
        // spread thinly over the rows. IMMEDIATE takes the write lock at the start of the batch.
        db.exec("BEGIN IMMEDIATE");
        for (int i = start; i < start + invoicesPerTransaction && i < invoiceCount; ++i) {
            const std::string number = "INV-B-" + std::to_string(i + 1);
            // Dates cycle through 900 days, from 2024-01-01 to 2026-06-18, so each day gets 111 or
            // 112 invoices and neighbouring rows fall on different days.
            const std::string date
                = first.addDays(i % 900).toString(Qt::ISODate).toStdString() + "T10:00:00.000";
            invoice.bind(1, number);
            invoice.bind(2, date);
            invoice.exec();
            invoice.reset();
            // Read before the first line is inserted, because that insert replaces the value. Rows
            // added by a trigger do not disturb it: SQLite restores the value when the trigger
            // ends.
            const qint64 invoiceId = db.getLastInsertRowid();
            for (int l = 0; l < linesPerInvoice; ++l) {
                line.bind(1, static_cast<int64_t>(invoiceId));
                line.bind(2, static_cast<int64_t>(productId));
                line.exec();
                line.reset();
            }
        }
        db.exec("COMMIT");
    }
}

// Holds both databases in one temporary directory, declared first so that it is removed after they
// close. The product row exists only in the full database; the bare one has no products table and
// stores the id as a plain number.
struct Databases
{
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> service;
    std::unique_ptr<SQLite::Database> bare;
    qint64 productId = 0;

    Databases()
    {
        service = std::make_unique<DatabaseService>(dir.filePath(QStringLiteral("full")));
        SQLite::Database &full = service->database();
        sql::exec(full,
            QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) "
                           "VALUES ('Cable', 'C-1', 10000, 7000, 5)"));
        productId = sql::lastInsertId(full);
        bare = std::make_unique<SQLite::Database>(
            dir.filePath(QStringLiteral("bare.db")).toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        copyBareTables(full, *bare);
    }
};

void report(benchmark::State &state, double seconds, double &rate)
{
    // 100,000 invoices with 3 lines each count as 400,000 rows.
    const double rows = double(invoiceCount) * (1 + linesPerInvoice);
    rate = rows / seconds;
    state.counters["rows_per_second"] = rate;
    state.counters["rows"] = rows;
    // Holds only for the benchmark that runs second, so the ratio counter appears there alone. A
    // ratio of 2 means the triggers halve the rate.
    if (g_rateWithTriggers > 0 && g_rateBare > 0)
        state.counters["bare_to_triggers_ratio"] = g_rateBare / g_rateWithTriggers;
}

void BM_InsertInvoicesWithTriggers(benchmark::State &state)
{
    for (auto _ : state) {
        Databases dbs;
        SQLite::Database &full = dbs.service->database();
        const auto started = std::chrono::steady_clock::now();
        insertInvoices(full, dbs.productId);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        // The manual time leaves out building the databases, which happens inside the loop so that
        // the inserts start on empty invoice tables.
        state.SetIterationTime(elapsed.count());
        report(state, elapsed.count(), g_rateWithTriggers);
    }
}

void BM_InsertInvoicesBare(benchmark::State &state)
{
    for (auto _ : state) {
        Databases dbs;
        const auto started = std::chrono::steady_clock::now();
        insertInvoices(*dbs.bare, dbs.productId);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(elapsed.count());
        report(state, elapsed.count(), g_rateBare);
    }
}

// UseManualTime() makes the library take the value from SetIterationTime() instead of its own
// clock.
BENCHMARK(BM_InsertInvoicesWithTriggers)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertInvoicesBare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter that runs just one of the two benchmarks leaves the other rate at zero, and no
    // summary is printed.
    if (g_rateWithTriggers > 0 && g_rateBare > 0) {
        std::printf("rows/s with triggers: %.0f, bare: %.0f, bare/triggers ratio: %.2f\n",
            g_rateWithTriggers, g_rateBare, g_rateBare / g_rateWithTriggers);
    }
    return 0;
}
