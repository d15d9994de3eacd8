// Checking a backup read back: the normalisation of a snapshot of the given number of rows, spread
// over four tables, as a restore runs it on the decrypted file (the decryption itself is left out).
#include "services/backup/backup_service.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// {"format":…,"tables":{"wallets":[…],"products":[…],"invoices":[…],"customers":[…]}}, rows of
// eight fields; `badTable` gets one row with a bad field name at its end.
QByteArray snapshotText(int rows, const char *badTable = nullptr)
{
    const char *tables[] = {"wallets", "products", "invoices", "customers"};
    QByteArray text = "{\"format\":\"zelto_vizivoro_business_backup\",\"database_schema\":58,\"tables\":{";
    for (int t = 0; t < 4; ++t) {
        if (t > 0)
            text += ',';
        text += '"' + QByteArray(tables[t]) + "\":[";
        for (int i = 0; i < rows / 4; ++i) {
            if (i > 0)
                text += ',';
            text += "{\"id\":" + QByteArray::number(i + 1) + ",\"name\":\"\\u0646\\u0627\\u0648 " + QByteArray::number(i)
                + "\",\"code\":\"C-" + QByteArray::number(i) + "\",\"price\":12.5,\"stock\":" + QByteArray::number(i % 97)
                + ",\"note\":\"a \\\"quoted\\\" {note}\",\"created_at\":\"2026-01-31T09:15:02.123Z\",\"is_active\":1}";
        }
        if (badTable && qstrcmp(badTable, tables[t]) == 0)
            text += ",{\"1bad\":1}";
        text += ']';
    }
    return text + "}}";
}

void BM_CheckAGoodSnapshot(benchmark::State &state)
{
    const QByteArray text = snapshotText(int(state.range(0)));
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupService::normalizeSnapshot(object));
    state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_CheckAGoodSnapshot)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// The same with the text beside the map, as a restore of a file runs it.
void BM_CheckAGoodSnapshotWithItsText(benchmark::State &state)
{
    const QByteArray text = snapshotText(int(state.range(0)));
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupService::normalizeSnapshot(object, text));
}
BENCHMARK(BM_CheckAGoodSnapshotWithItsText)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// A refused snapshot whose faulty tables sort otherwise than the file writes them: the file is read
// for its order of tables and the rows checked again in it. Arg 0 leaves the text out (the map's
// own order, as before).
void BM_RefuseAFaultySnapshot(benchmark::State &state)
{
    const QByteArray text = snapshotText(int(state.range(0)), "invoices");
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    const QByteArray source = state.range(1) ? text : QByteArray();
    for (auto _ : state) {
        try {
            BackupService::normalizeSnapshot(object, source);
        } catch (const std::exception &error) {
            benchmark::DoNotOptimize(error.what());
        }
    }
}
BENCHMARK(BM_RefuseAFaultySnapshot)
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Args({2000000, 0})
    ->Args({2000000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
