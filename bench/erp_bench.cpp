// The ERP's heaviest work: a bank statement of 50,000 CSV lines imported into a reconciliation and
// matched automatically against 50,000 wallet movements, and the ERP dashboard on the large
// database of three years (bench/support/large_database). ZELTO_BENCH_SCALE=0.05 shrinks the
// large database only.

#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/erp/erp_service.h"
#include "support/large_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int statementLines = 50000;

// A wallet with 50,000 income movements and, in csv, a bank statement that lists the same ones.
// The constructor writes both in one loop, so each CSV line has a movement with the same day,
// amount and reference.
struct BankFixture
{
    // Declared before the database: members are destroyed in reverse order, so the service goes
    // before its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> database;
    qint64 wallet = 0;
    QString csv;
    QDate first{2024, 1, 1};

    BankFixture()
    {
        database = std::make_unique<DatabaseService>(dir.path());
        wallet = database->addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Bench bank"), 0, 1);
        SQLite::Database &db = database->database();
        csv = QStringLiteral("date,description,reference,amount\n");
        // One transaction around the whole loop; otherwise SQLite would commit each of the 50,000
        // inserts separately.
        sql::transaction(db, [&] {
            SQLite::Statement insert(db, "INSERT INTO wallet_transactions(wallet_id, type, amount, title, reference, "
                                         "date, exchange_rate) VALUES (?, 'income', ?, ?, ?, ?, 1)");
            for (int i = 0; i < statementLines; ++i) {
                // About 70 movements a day, amounts repeating so that candidates compete.
                const QDate day = first.addDays(i / 70);
                // Amounts run from 1000 to 10975 in steps of 25 and start again every 400
                // movements, so each occurs 125 times; 400 movements span just under six days.
                const double amount = 1000 + (i % 400) * 25;
                const QString reference = QStringLiteral("TR-%1").arg(i);
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                insert.reset();
                insert.bind(1, static_cast<int64_t>(wallet));
                insert.bind(2, amount);
                insert.bind(3, "Transfer");
                insert.bind(4, reference.toStdString());
                insert.bind(5, (day.toString(Qt::ISODate) + QStringLiteral("T10:00:00.000")).toStdString());
                insert.exec();
                csv += day.toString(Qt::ISODate) + QStringLiteral(",Transfer from client,") + reference + QLatin1Char(',')
                    + QString::number(amount) + QLatin1Char('\n');
            }
        });
    }
};

void BM_BankCsvImportAndAutoMatch(benchmark::State &state)
{
    // Static, so the 50,000 movements are written once, on the first call and before the timed
    // loop.
    static BankFixture fixture;
    ErpService erp(*fixture.database);
    SQLite::Database &db = fixture.database->database();
    double importSeconds = 0;
    double matchSeconds = 0;
    int matched = 0;
    for (auto _ : state) {
        // Clearing the previous iteration's lines and reconciliation stays out of the measured
        // time; the wallet movements are kept for every iteration.
        state.PauseTiming();
        sql::exec(db, QStringLiteral("DELETE FROM bank_statement_lines"));
        sql::exec(db, QStringLiteral("DELETE FROM bank_reconciliations"));
        // The 800 days cover every movement: the last one, 49,999, falls 49,999 / 70 = 714 days
        // after the first.
        const qint64 reconciliation
            = erp.createReconciliation(fixture.wallet, QDateTime(fixture.first, QTime(0, 0)),
                                       QDateTime(fixture.first.addDays(800), QTime(0, 0)), 0, 0, QStringLiteral("bench"));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(erp.importBankCsv(reconciliation, fixture.csv));
        importSeconds += timer.nsecsElapsed() / 1e9;
        // The import time has been added by now, so the restart lets the second reading cover the
        // matching alone. The benchmark's own time covers both.
        timer.restart();
        matched = erp.autoMatchBankTransactions(reconciliation);
        matchSeconds += timer.nsecsElapsed() / 1e9;
    }
    const double runs = double(state.iterations());
    std::fprintf(stderr, "bank CSV: %d lines imported in %.2f s, %d matched in %.2f s (mean of %.0f runs)\n",
                 statementLines, importSeconds / runs, matched, matchSeconds / runs, runs);
    state.counters["lines"] = statementLines;
    state.counters["matched"] = matched;
}
BENCHMARK(BM_BankCsvImportAndAutoMatch)->Unit(benchmark::kMillisecond)->Iterations(2);

// Made on the first call, so a run filtered to the bank benchmark never builds it.
bench::LargeDatabase &largeDatabase()
{
    static std::unique_ptr<bench::LargeDatabase> database = [] {
        auto made = std::make_unique<bench::LargeDatabase>();
        return made;
    }();
    return *database;
}

// The first largeDatabase() call comes before the loop, which keeps making the database out of the
// dashboard's time.
void BM_ErpDashboard(benchmark::State &state)
{
    ErpService erp(largeDatabase().database());
    for (auto _ : state)
        benchmark::DoNotOptimize(erp.dashboard());
    state.counters["products"] = largeDatabase().scale().products;
}
BENCHMARK(BM_ErpDashboard)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Both databases are made lazily inside the benchmarks, so the application object exists
    // before either of them.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
