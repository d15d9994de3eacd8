// The open sequence of the database: creating a new file at the current schema version, and
// opening a file that is already up to date (what every start of the program does).
#include "services/database/database_service.h"
#include "services/database/new_file_tables.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// New files are made as the program makes them: their tables whole first.
const bool newFileTablesInstalled = (new_file_tables::install(), true);

void removeDatabaseFiles(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("zelto_vizivoro*")}, QDir::Files))
        dir.remove(name);
}

void BM_OpenNewFile(benchmark::State &state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        state.PauseTiming();
        removeDatabaseFiles(folder.path());
        DatabaseService service(folder.path());
        state.ResumeTiming();
        benchmark::DoNotOptimize(&service.database());
    }
}
BENCHMARK(BM_OpenNewFile)->Unit(benchmark::kMillisecond);

void BM_OpenUpToDateFile(benchmark::State &state)
{
    QTemporaryDir folder;
    DatabaseService service(folder.path());
    service.database();
    for (auto _ : state) {
        service.close();
        benchmark::DoNotOptimize(&service.database());
    }
}
BENCHMARK(BM_OpenUpToDateFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
