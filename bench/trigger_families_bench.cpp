// What each trigger family costs on the busiest write: 100,000 invoices with three lines each,
// inserted with SQL into a database made by the full open sequence. The runs keep every trigger,
// none (bare tables), or the triggers of one family only on the two tables; the ratio of each run's
// rate to the bare rate is printed at the end.
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int invoiceCount = 100000;
constexpr int linesPerInvoice = 3;
// Has to divide invoiceCount evenly, because each transaction inserts a full batch: 100,000 gives
// 100 commits, but 100,500 would insert 101,000 invoices.
constexpr int invoicesPerTransaction = 1000;

// Trigger name prefixes kept per run; "*" keeps every trigger, "" none.
const char *const runs[] = {"*", "", "accounting_dirty_", "sync_capture_", "phase13_money_", "notification_"};

// Rows per second by trigger prefix, filled by the runs and read by main. A run left out by the
// benchmark filter has no entry.
std::map<std::string, double> g_rates;

// Looks only at triggers on the two tables being filled; those on other tables stay in every run.
void keepOnly(SQLite::Database &db, const std::string &prefix)
{
    if (prefix == "*")
        return;
    const auto triggers = sql::select(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' "
                                                         "AND tbl_name IN ('invoices', 'invoice_items')"));
    for (const QVariantMap &row : triggers) {
        const QString name = row.value(QStringLiteral("name")).toString();
        // The empty prefix needs its own test, since every name starts with an empty string and
        // nothing would be dropped.
        if (prefix.empty() || !name.startsWith(QString::fromStdString(prefix)))
            sql::exec(db, QStringLiteral("DROP TRIGGER ") + name);
    }
}

// Returns the seconds spent on the inserts and commits; both statements are prepared before the
// clock starts.
double insertInvoices(SQLite::Database &db, qint64 productId)
{
    // The total of 30000 equals three lines of 10000, so it has to change together with
    // linesPerInvoice.
    SQLite::Statement invoice(db, "INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, discount, "
                                  "tax, total, paid, payment_method, currency, exchange_rate) "
                                  "VALUES (?, NULL, 'Walk-in', '2026-06-01T10:00:00.000', 30000, 0, 0, 30000, 30000, "
                                  "'Cash', 'IQD', 1)");
    SQLite::Statement line(db, "INSERT INTO invoice_items(invoice_id, product_id, product_name, qty, unit_price, total, "
                               "cost_snapshot) VALUES (?, ?, 'Cable', 1, 10000, 10000, 7000)");
    const auto started = std::chrono::steady_clock::now();
    for (int start = 0; start < invoiceCount; start += invoicesPerTransaction) {
        db.exec("BEGIN IMMEDIATE");
        for (int i = start; i < start + invoicesPerTransaction; ++i) {
            invoice.bind(1, "INV-T-" + std::to_string(i));
            invoice.exec();
            invoice.reset();
            // Read before the first line is inserted, which replaces it. Rows written by triggers
            // do not disturb it, as SQLite restores the value when a trigger ends.
            const auto id = db.getLastInsertRowid();
            for (int l = 0; l < linesPerInvoice; ++l) {
                line.bind(1, static_cast<int64_t>(id));
                line.bind(2, static_cast<int64_t>(productId));
                line.exec();
                line.reset();
            }
        }
        db.exec("COMMIT");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void BM_InsertInvoices(benchmark::State &state)
{
    const std::string prefix = runs[state.range(0)];
    for (auto _ : state) {
        // Each run gets a new database, so no run inserts into tables that an earlier one filled
        // or stripped of triggers.
        QTemporaryDir folder;
        DatabaseService service(folder.path());
        SQLite::Database &db = service.database();
        sql::exec(db, QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) "
                                     "VALUES ('Cable', 'C-1', 10000, 7000, 5)"));
        const qint64 product = sql::lastInsertId(db);
        keepOnly(db, prefix);
        const double seconds = insertInvoices(db, product);
        // Only the insert time is reported, leaving out the opening of the database and the
        // dropping of triggers.
        state.SetIterationTime(seconds);
        // Counts the invoices and their lines, not what triggers write: 400,000 rows in 8 seconds
        // are 50,000 per second.
        const double rate = invoiceCount * (1.0 + linesPerInvoice) / seconds;
        g_rates[prefix] = rate;
        state.counters["rows_per_second"] = rate;
    }
    state.SetLabel(prefix == "*" ? "all triggers" : prefix.empty() ? "bare tables" : "only " + prefix);
}
// The range covers the indexes of the runs array, 0 to 5, and has to follow it when an entry is
// added or removed.
BENCHMARK(BM_InsertInvoices)->DenseRange(0, 5)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The bare run is the yardstick, so no table is printed when it was filtered out. With 400,000
    // rows per second bare and 200,000 in another run, that run shows 2.00, half the speed.
    const double bare = g_rates.count("") ? g_rates[""] : 0;
    if (bare > 0) {
        for (const char *run : runs) {
            if (!g_rates.count(run))
                continue;
            const std::string label = std::string(run) == "*" ? "all triggers" : *run ? std::string(run) : "bare tables";
            std::printf("%-20s %10.0f rows/s   bare/this = %.2f\n", label.c_str(), g_rates[run], bare / g_rates[run]);
        }
    }
    return 0;
}
