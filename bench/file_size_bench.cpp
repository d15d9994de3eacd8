// What the database file of the large shop (bench/support/large_database) weighs on disk: the
// file, its free pages and the bytes of each table and index (SQLite's dbstat), and the time of
// SQLite's quick_check over it, which every start of the program runs.
//
// BM_GeneratedFile reads the cached file as the generation left it (no ledger yet); BM_OpenCopy
// opens a copy of it (the conversion of a file of an earlier build is in that time);
// BM_OpenedFileWithLedger the working copy once the program has opened it (a file of an earlier
// build is converted then) and brought the ledger up to date. The bytes of the largest objects go
// to the standard error output and into the counters (MiB).

#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/large_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QUrl>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;

bench::LargeDatabase &largeDatabase()
{
    static std::unique_ptr<bench::LargeDatabase> database = [] {
        auto made = std::make_unique<bench::LargeDatabase>();
        return made;
    }();
    return *database;
}

// Read-only, without locks or companion files: nothing else writes the file meanwhile.
std::unique_ptr<SQLite::Database> openImmutable(const QString &path)
{
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
    return std::make_unique<SQLite::Database>(uri.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_URI);
}

double freeBytes(SQLite::Database &db)
{
    return double(sql::scalar(db, QStringLiteral("PRAGMA freelist_count")).toLongLong())
           * double(sql::scalar(db, QStringLiteral("PRAGMA page_size")).toLongLong());
}

// The file's figures as counters, and the largest tables and indexes on the standard error output.
void reportFile(benchmark::State &state, const QString &path, const char *title)
{
    const auto db = openImmutable(path);
    const double free = freeBytes(*db);
    const double fileBytes = double(QFileInfo(path).size());
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["free_MB"] = free / 1e6;
    std::fprintf(stderr, "%s: %s\n  file %.1f MB, free pages %.1f MB\n", title, qPrintable(path), fileBytes / 1e6,
                 free / 1e6);
    int shown = 0;
    sql::forEach(*db,
                 QStringLiteral("SELECT name, SUM(pgsize) AS bytes, SUM(ncell) AS cells FROM dbstat "
                                "GROUP BY name ORDER BY bytes DESC"),
                 {}, [&](const SQLite::Statement &row) {
                     const QString name = QString::fromUtf8(row.getColumn(0).getText());
                     const double bytes = double(row.getColumn(1).getInt64());
                     if (shown++ < 24)
                         std::fprintf(stderr, "  %-48s %8.1f MiB\n", qPrintable(name), bytes / mebibyte);
                     if (shown <= 12)
                         state.counters[name.toStdString() + "_MiB"] = bytes / mebibyte;
                 });
}

// One quick_check on a connection of its own, as the program's start runs it.
double quickCheckSeconds(const QString &path)
{
    const auto db = openImmutable(path);
    QElapsedTimer timer;
    timer.start();
    SQLite::Statement check(*db, "PRAGMA quick_check");
    while (check.executeStep()) { }
    return timer.nsecsElapsed() / 1e9;
}

void timeQuickCheck(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        const double seconds = quickCheckSeconds(path);
        state.SetIterationTime(seconds);
    }
}

void BM_GeneratedFile(benchmark::State &state)
{
    const QString path = largeDatabase().cachedFilePath();
    reportFile(state, path, "as generated");
    timeQuickCheck(state, path);
}
BENCHMARK(BM_GeneratedFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Opening a copy of the generated file: a file of an earlier build is converted then, once.
void BM_OpenCopy(benchmark::State &state)
{
    const QString cached = largeDatabase().cachedFilePath();
    for (auto _ : state) {
        QTemporaryDir folder;
        DatabaseService service(folder.path());
        QFile::copy(cached, service.databasePath());
        QElapsedTimer timer;
        timer.start();
        service.database();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        service.close();
        state.counters["file_MB"] = double(QFileInfo(service.databasePath()).size()) / 1e6;
        state.counters["free_MB"] = freeBytes(*openImmutable(service.databasePath())) / 1e6;
    }
}
BENCHMARK(BM_OpenCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_OpenedFileWithLedger(benchmark::State &state)
{
    DatabaseService &service = largeDatabase().database();
    service.ensureAccountingLedgerCurrent();
    const QString path = service.databasePath();
    service.close();
    reportFile(state, path, "opened, ledger current");
    timeQuickCheck(state, path);
}
BENCHMARK(BM_OpenedFileWithLedger)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
