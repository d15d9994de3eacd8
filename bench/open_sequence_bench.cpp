// The open sequence of the database: creating a new file at the current schema version, and
// opening a file that is already up to date (what every start of the program does); and the
// check of an existing file's pages, which the first writes of a start wait for, on the large
// database (bench/support/large_database) with 1, 4 and 8 threads.
#include "services/database/database_service.h"
#include "services/database/new_file_tables.h"
#include "services/database/page_check.h"
#include "support/large_database.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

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

void BM_PageCheckOfTheLargeFile(benchmark::State &state)
{
    static bench::LargeDatabase large;
    const QString path = QString::fromStdString(large.database().database().getFilename());
    large.database().close();
    sqlite3 *connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        const std::optional<QStringList> findings = integrity::pageCheck(connection, path, int(state.range(0)));
        if (!findings || *findings != QStringList{QStringLiteral("ok")}) {
            state.SkipWithError("the large file's pages did not pass");
            break;
        }
    }
    sqlite3_close(connection);
    state.SetLabel(large.scale().label().toStdString());
}
BENCHMARK(BM_PageCheckOfTheLargeFile)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
