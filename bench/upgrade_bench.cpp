// The upgrade of a version-1 file that holds 10,000 invoices of three lines each to the current
// schema: every upgrade step, every creator and the one-time data steps (money mirror fill,
// capture baseline, opening-stock valuation) over that data.
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int invoiceCount = 10000;
constexpr int linesPerInvoice = 3;

// The fixture folder is a string literal set at compile time and joined to the slash by the
// compiler.
QString readFixture(const QString &name)
{
    QFile file(QStringLiteral(ZELTO_TEST_FIXTURES "/") + name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// A version-1 file with the fixture's rows and the invoices of a few busy years.
void writeVersionOneFile(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Schema and rows share one transaction, which spares a commit for each of the 40,000 invoice
    // and line rows.
    sql::transaction(db, [&] {
        sql::execScript(db, readFixture(QStringLiteral("schema_v1.sql")));
        SQLite::Statement product(db, "INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES (?, ?, 1500, 1000, 25)");
        for (int i = 0; i < 200; ++i) {
            product.bind(1, "Item " + std::to_string(i));
            product.bind(2, "BENCH-" + std::to_string(i));
            product.exec();
            product.reset();
        }
        // The customer with id 1 is not inserted here and belongs to the fixture's rows. The total
        // of 4500 is three lines of 1500.
        SQLite::Statement invoice(db, "INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, "
                                      "discount, tax, total, paid, payment_method) "
                                      "VALUES (?, 1, 'Aram', ?, 4500, 0, 0, 4500, 4500, 'Cash')");
        SQLite::Statement line(db, "INSERT INTO invoice_items(invoice_id, product_id, product_name, qty, unit_price, total) "
                                   "VALUES (?, ?, 'Item', 1, 1500, 1500)");
        for (int i = 0; i < invoiceCount; ++i) {
            invoice.bind(1, "INV-B-" + std::to_string(i));
            // The remainder keeps the month to one digit behind the fixed zero, 01 to 09: invoice
            // 10 is dated 2019-02-15.
            invoice.bind(2, "2019-0" + std::to_string(1 + i % 9) + "-15T10:00:00.000");
            invoice.exec();
            invoice.reset();
            const auto id = db.getLastInsertRowid();
            for (int l = 0; l < linesPerInvoice; ++l) {
                line.bind(1, static_cast<int64_t>(id));
                // Cycles through ids 3 to 202, the 200 products above when the fixture's own take
                // ids 1 and 2. Invoice 0 gets 3, 4 and 5; the last line of invoice 66 starts again
                // at 3.
                line.bind(2, static_cast<int64_t>(3 + (i * linesPerInvoice + l) % 200));
                line.exec();
                line.reset();
            }
        }
    });
}

void BM_UpgradeFromVersionOne(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString templatePath = folder.filePath(QStringLiteral("template.db"));
    // Written once, outside the loop; every iteration upgrades a fresh copy of it.
    writeVersionOneFile(templatePath);
    const QString workspace = folder.filePath(QStringLiteral("workspace"));
    QDir().mkpath(workspace);
    for (auto _ : state) {
        state.PauseTiming();
        DatabaseService service(workspace);
        // From the second iteration on, the file upgraded before lies here, and QFile::copy does
        // not overwrite. The swap has to come before the first call of database(), which is what
        // opens the file.
        QFile::remove(service.databasePath());
        QFile::copy(templatePath, service.databasePath());
        state.ResumeTiming();
        // The timed part: this first access opens the version-1 file and brings it to the current
        // schema.
        benchmark::DoNotOptimize(&service.database());
        state.PauseTiming();
        // Counted with the timer stopped; each iteration overwrites the counters, so the last
        // one's figures are reported.
        state.counters["mirror_rows"] = double(
            sql::scalar(service.database(), QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts")).toLongLong());
        state.counters["outbox_rows"] = double(
            sql::scalar(service.database(), QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox")).toLongLong());
        // Closed while the timer is stopped, and before the next iteration replaces the file.
        service.close();
        state.ResumeTiming();
    }
}
// A fixed count, so the library does not choose its own number of passes, each of which copies and
// upgrades a whole file.
BENCHMARK(BM_UpgradeFromVersionOne)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
