// The write path on a database of three years (bench/support/large_database): the ledger brought
// up to date after one sale, AppState::reload after one sale and with nothing changed, the full
// rebuild against truly bare inserts of the same rows, the trial balance against one plain
// GROUP BY over the lines, opening a copy of the database with its first reload, and a language
// switch of the state, and the wait of the first sale right after a start. Each figure is printed
// at the end with its target beside it and, for the reload after a sale, the open and the first
// sale, beside the figure of 10,000 invoices (this program run again with ZELTO_BENCH_SCALE=0.1).
// ZELTO_BENCH_SCALE=0.1 runs on 10,000 invoices.

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/large_database.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

bench::LargeDatabase &largeDatabase()
{
    static std::unique_ptr<bench::LargeDatabase> database = [] {
        auto made = std::make_unique<bench::LargeDatabase>();
        made->database().synchronizeAccountingLedger();
        return made;
    }();
    return *database;
}

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::map<std::string, double> g_figures; // seconds
std::map<std::string, double> g_cpuFigures; // seconds of the process's CPU time

// CPU time of the process: on a shared machine wall time is noisy, CPU time much less.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

qint64 countOf(DatabaseService &db, const char *query)
{
    return sql::scalar(db.database(), QString::fromLatin1(query)).toLongLong();
}

void sellOne(DatabaseService &db)
{
    static qint64 number = 0;
    static const Product product = db.getProducts().value(0);
    InvoiceInput input;
    input.invoiceNumber = QStringLiteral("INV-WRITE-BENCH-%1").arg(++number);
    SaleItem item;
    item.product = product;
    item.qty = 1;
    item.unitPrice = product.salePrice;
    input.items = {item};
    input.paid = product.salePrice;
    db.createInvoice(input);
}

void record(benchmark::State &state, const char *name, double total)
{
    g_figures[name] = total / double(state.iterations());
    state.counters["ms"] = g_figures[name] * 1000;
}

void BM_LedgerAfterOneSale(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sellOne(db);
        state.ResumeTiming();
        const auto start = Clock::now();
        db.ensureAccountingLedgerCurrent();
        total += seconds(start);
    }
    record(state, "ledger", total);
}
BENCHMARK(BM_LedgerAfterOneSale)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ReloadAfterOneSale(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    AppState appState(db);
    appState.reload();
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sellOne(db);
        state.ResumeTiming();
        const auto start = Clock::now();
        const double cpuStart = cpuSeconds();
        appState.reload();
        total += seconds(start);
        cpu += cpuSeconds() - cpuStart;
    }
    record(state, "reload_sale", total);
    g_cpuFigures["reload_sale"] = cpu / double(state.iterations());
}
BENCHMARK(BM_ReloadAfterOneSale)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The statements run by the work with their times, slowest first.
void printStatements(DatabaseService &db, const char *what, const std::function<void()> &work)
{
    std::map<std::string, std::pair<double, int>> spent;
    sqlite3_trace_v2(
        db.database().getHandle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void *context, void *statement, void *nanoseconds) {
            const char *text = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
            auto &entry = (*static_cast<std::map<std::string, std::pair<double, int>> *>(context))[text ? text : ""];
            entry.first += double(*static_cast<sqlite3_int64 *>(nanoseconds)) / 1e6;
            ++entry.second;
            return 0;
        },
        &spent);
    work();
    sqlite3_trace_v2(db.database().getHandle(), 0, nullptr, nullptr);
    std::vector<std::pair<double, std::string>> order;
    for (const auto &[text, figure] : spent)
        order.emplace_back(figure.first, std::to_string(figure.second) + "x " + text.substr(0, 160));
    std::sort(order.rbegin(), order.rend());
    std::fprintf(stderr, "statements of %s, slowest first:\n", what);
    for (size_t i = 0; i < order.size() && i < 15; ++i)
        std::fprintf(stderr, "  %8.2f ms  %s\n", order[i].first,
                     QString::fromStdString(order[i].second).simplified().toUtf8().constData());
}

// The size of the rollback journal when a rebuild commits (the old pages it saved), the pages the
// rebuild's cache spilled to the file before the commit, and the pages of the journal tables and
// their indexes after it.
void printRebuildPages(DatabaseService &db)
{
    SQLite::Database &raw = db.database();
    const std::string journal = raw.getFilename() + "-journal";
    static qint64 journalBytes = 0;
    journalBytes = 0;
    sqlite3_commit_hook(
        raw.getHandle(),
        [](void *name) {
            journalBytes = QFileInfo(QString::fromStdString(*static_cast<const std::string *>(name))).size();
            return 0;
        },
        const_cast<std::string *>(&journal));
    int current = 0;
    int highest = 0;
    sqlite3_db_status(raw.getHandle(), SQLITE_DBSTATUS_CACHE_SPILL, &current, &highest, 1);
    const auto start = Clock::now();
    db.synchronizeAccountingLedger();
    const double spent = seconds(start);
    sqlite3_commit_hook(raw.getHandle(), nullptr, nullptr);
    sqlite3_db_status(raw.getHandle(), SQLITE_DBSTATUS_CACHE_SPILL, &current, &highest, 0);
    std::fprintf(stderr, "a full rebuild (%.0f ms): rollback journal of %.1f MiB at the commit, %d pages spilled before it\n",
                 spent * 1000, double(journalBytes) / 1048576.0, current);
    try {
        sql::forEach(raw, QStringLiteral("SELECT name, COUNT(*), SUM(pgsize) FROM dbstat WHERE name LIKE "
                                         "'%accounting_journal%' OR name LIKE 'idx_accounting_l%' OR name LIKE "
                                         "'idx_accounting_journal%' GROUP BY name ORDER BY name"),
                     {}, [](const SQLite::Statement &row) {
                         std::fprintf(stderr, "  %-40s %8lld pages %8.1f MiB\n", row.getColumn(0).getText(),
                                      static_cast<long long>(row.getColumn(1).getInt64()),
                                      double(row.getColumn(2).getInt64()) / 1048576.0);
                     });
    } catch (const std::exception &) {
        // a SQLite without the dbstat table
    }
}

// With ZELTO_BENCH_STATEMENTS=1: where the time of a reload after a sale and of a full rebuild goes,
// and the pages a rebuild journals and writes.
void printStatementTimes()
{
    if (qEnvironmentVariable("ZELTO_BENCH_STATEMENTS") != QLatin1String("1"))
        return;
    DatabaseService &db = largeDatabase().database();
    AppState appState(db);
    appState.reload();
    sellOne(db);
    printStatements(db, "one reload after a sale", [&] { appState.reload(); });
    printStatements(db, "a full rebuild", [&] { db.synchronizeAccountingLedger(); });
    printRebuildPages(db);
}

void BM_ReloadUnchanged(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    AppState appState(db);
    appState.reload();
    appState.reload();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        appState.reload();
        total += seconds(start);
    }
    record(state, "reload_unchanged", total);
}
BENCHMARK(BM_ReloadUnchanged)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FullRebuild(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = cpuSeconds();
        db.synchronizeAccountingLedger();
        total += seconds(start);
        cpu += cpuSeconds() - cpuStart;
    }
    record(state, "rebuild", total);
    g_cpuFigures["rebuild"] = cpu / double(state.iterations());
    state.counters["journals"] = double(countOf(db, "SELECT COUNT(*) FROM accounting_journal"));
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The floor of the rebuild: the very rows of the system journal, read into memory first, then
// written with prepared 64-row inserts into tables of the same columns without triggers, foreign
// keys or secondary indexes, in one transaction that is committed as the rebuild's is, with the
// rebuild's page cache (128 MiB); the tables are dropped again outside the timing. On 100,000
// invoices at a load of 9–11, alternating with the build before in the same minutes: rebuild
// 3.9–5.6 s / bare 1.4–1.8 s (2.3–3.1×, median 2.95×; in CPU time 2.8–3.6×); before the packed
// date keys, the one reserve for the readers' journals, the positions index dropped and the cache
// that holds the whole new ledger: 4.6–5.3 / 1.4–2.0 s (2.5–3.4×, median 3.06×; in CPU 2.9–4.1×). On
// 10,000 (read on the writer alone): 0.54–0.64 / 0.16–0.31 s, unchanged within the noise (before
// 0.52–0.80 / 0.15–0.20 s).
void BM_BareInserts(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    db.ensureAccountingLedgerCurrent();
    SQLite::Database &raw = db.database();
    std::vector<sql::Params> headers;
    std::vector<sql::Params> lines;
    sql::forEach(raw, QStringLiteral("SELECT id, entry_no, entry_date, source_type, source_id, source_no, memo, "
                                     "currency, exchange_rate, generated_by, created_at, posting_key, company_id, "
                                     "branch_id FROM accounting_journal WHERE generated_by = 'system'"),
                 {}, [&](const SQLite::Statement &row) {
                     sql::Params values;
                     for (int i = 0; i < 14; ++i)
                         values << sql::columnValue(row, i);
                     headers.push_back(values);
                 });
    sql::forEach(raw, QStringLiteral("SELECT l.journal_id, l.account_code, l.debit, l.credit, l.debit_minor, "
                                     "l.credit_minor, l.minor_unit FROM accounting_journal_lines l JOIN "
                                     "accounting_journal j ON j.id = l.journal_id WHERE j.generated_by = 'system'"),
                 {}, [&](const SQLite::Statement &row) {
                     sql::Params values;
                     for (int i = 0; i < 7; ++i)
                         values << sql::columnValue(row, i);
                     lines.push_back(values);
                 });
    const auto insertAll = [&raw](const std::vector<sql::Params> &rows, const char *table, int columns) {
        constexpr int perInsert = 64;
        const auto statementFor = [&](int size) {
            std::string text = std::string("INSERT INTO ") + table + " VALUES ";
            std::string one = "(";
            for (int c = 0; c < columns; ++c)
                one += c == 0 ? "?" : ", ?";
            one += ")";
            for (int i = 0; i < size; ++i)
                text += (i == 0 ? "" : ", ") + one;
            return std::make_unique<SQLite::Statement>(raw, text);
        };
        auto full = statementFor(perInsert);
        size_t done = 0;
        sql::Params values;
        while (done + perInsert <= rows.size()) {
            full->reset();
            values.clear();
            for (int i = 0; i < perInsert; ++i)
                values << rows[done + size_t(i)];
            sql::bind(*full, values);
            full->exec();
            done += perInsert;
        }
        auto single = statementFor(1);
        for (; done < rows.size(); ++done) {
            single->reset();
            sql::bind(*single, rows[done]);
            single->exec();
        }
    };
    const qint64 cacheBefore = sql::scalar(raw, QStringLiteral("PRAGMA cache_size")).toLongLong();
    raw.exec("PRAGMA cache_size = -131072");
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = cpuSeconds();
        {
            SQLite::Transaction transaction(raw);
            raw.exec("CREATE TABLE bare_journal (id INTEGER PRIMARY KEY, entry_no TEXT, entry_date TEXT, "
                     "source_type TEXT, source_id INTEGER, source_no TEXT, memo TEXT, currency TEXT, "
                     "exchange_rate REAL, generated_by TEXT, created_at TEXT, posting_key TEXT, company_id INTEGER, "
                     "branch_id INTEGER)");
            raw.exec("CREATE TABLE bare_lines (journal_id INTEGER, account_code TEXT, debit REAL, credit REAL, "
                     "debit_minor INTEGER, credit_minor INTEGER, minor_unit INTEGER)");
            insertAll(headers, "bare_journal", 14);
            insertAll(lines, "bare_lines", 7);
            transaction.commit();
        }
        total += seconds(start);
        cpu += cpuSeconds() - cpuStart;
        raw.exec("DROP TABLE bare_lines");
        raw.exec("DROP TABLE bare_journal");
    }
    raw.exec("PRAGMA cache_size = " + std::to_string(cacheBefore));
    record(state, "bare", total);
    g_cpuFigures["bare"] = cpu / double(state.iterations());
    state.counters["journals"] = double(headers.size());
    state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_BareInserts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TrialBalance(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    db.ensureAccountingLedgerCurrent();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(db.getTrialBalance());
        total += seconds(start);
    }
    record(state, "trial_balance", total);
}
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PlainGroupBy(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(sql::select(db.database(), QStringLiteral(
            "SELECT account_code, SUM(debit_minor), SUM(credit_minor) FROM accounting_journal_lines "
            "GROUP BY account_code")));
        total += seconds(start);
    }
    record(state, "group_by", total);
}
BENCHMARK(BM_PlainGroupBy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A copy of the database file opened by a new service (open sequence included) and read by a new
// state: the work before the first window. The start-up shows the root window as soon as this is
// done; the quick check of the file runs on a thread of its own beside it and goes on after, and
// only writes and the background work wait for its verdict. Both figures are printed, in wall time
// and in the process's CPU time (all threads: the main connection, the list readers and the check).
// Timing is noisy on a shared machine: compare runs that alternate with the code before. Last
// measured on 100,000 invoices at a load of 10–11: 0.48–0.51 s to the first window (1.2 s of CPU),
// the code before 0.71–1.00 s (1.8–2.1 s) in the same runs.
void BM_OpenCopyAndFirstReload(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    // The copy is of a file that has been opened before, as a shop's file is at its next start.
    {
        AppState settled(db);
        settled.reload();
    }
    const QString source = QString::fromStdString(db.database().getFilename());
    double total = 0;
    double pages = 0;
    double checked = 0;
    double cpu = 0;
    double cpuChecked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        QFile::copy(source, QDir(folder.path()).filePath(QFileInfo(source).fileName()));
        state.ResumeTiming();
        const auto start = Clock::now();
        const double cpuStart = cpuSeconds();
        {
            DatabaseService opened(folder.path());
            opened.setIntegrityCheckAside(true);
            AppState appState(opened);
            appState.reload();
            total += seconds(start);
            cpu += cpuSeconds() - cpuStart;
            // What the start settles on (beside the window): writes go once the pages have passed.
            while (!opened.integrityWritesThrough() && opened.integrityCheckPending())
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            pages += seconds(start);
            opened.awaitIntegrityCheck();
            checked += seconds(start);
            cpuChecked += cpuSeconds() - cpuStart;
        }
    }
    record(state, "open", total);
    g_figures["open_pages"] = pages / double(state.iterations());
    g_figures["open_checked"] = checked / double(state.iterations());
    g_cpuFigures["open"] = cpu / double(state.iterations());
    g_cpuFigures["open_checked"] = cpuChecked / double(state.iterations());
}
BENCHMARK(BM_OpenCopyAndFirstReload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The first sale right after a start: a copy opened and read as the program does, then a sale at
// once. A write waits for the check of the file's pages (the rows' check after it steps aside for
// it), so the sale's time is the longest wait an owner can meet at the till after a start.
void BM_FirstSaleAfterOpen(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    {
        AppState settled(db);
        settled.reload();
    }
    const QString source = QString::fromStdString(db.database().getFilename());
    const Product product = db.getProducts().value(0);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        QFile::copy(source, QDir(folder.path()).filePath(QFileInfo(source).fileName()));
        state.ResumeTiming();
        DatabaseService opened(folder.path());
        opened.setIntegrityCheckAside(true);
        AppState appState(opened);
        appState.reload();
        InvoiceInput input;
        input.invoiceNumber = QStringLiteral("INV-FIRST-SALE");
        SaleItem item;
        item.product = product;
        item.qty = 1;
        item.unitPrice = product.salePrice;
        input.items = {item};
        input.paid = product.salePrice;
        const auto start = Clock::now();
        opened.createInvoice(input);
        total += seconds(start);
    }
    record(state, "first_sale", total);
}
BENCHMARK(BM_FirstSaleAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LanguageSwitch(benchmark::State &state)
{
    DatabaseService &db = largeDatabase().database();
    AppState appState(db);
    appState.reload();
    const QStringList languages{QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("ku")};
    int next = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        appState.setAppLanguage(languages.at(next++ % languages.size()));
        total += seconds(start);
    }
    record(state, "language", total);
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

// The figures of the tenth of the shop: this program run again on 10,000 invoices.
std::map<std::string, double> counterpart(const char *program)
{
    std::map<std::string, double> figures;
    if (qEnvironmentVariableIsSet("ZELTO_BENCH_SCALE") || !g_figures.count("reload_sale"))
        return figures;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELTO_BENCH_SCALE"), QStringLiteral("0.1"));
    environment.insert(QStringLiteral("ZELTO_BENCH_COUNTERPART"), QStringLiteral("1"));
    environment.remove(QStringLiteral("ZELTO_BENCH_STATEMENTS"));
    child.setProcessEnvironment(environment);
    child.start(QString::fromLocal8Bit(program),
                {QStringLiteral("--benchmark_filter=BM_ReloadAfterOneSale|BM_OpenCopyAndFirstReload|BM_FirstSaleAfterOpen")});
    child.waitForFinished(-1);
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "FIGURE")
            figures[parts[1].toStdString()] = parts[2].toDouble();
    }
    return figures;
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printStatementTimes();
    benchmark::Shutdown();
    if (qEnvironmentVariableIsSet("ZELTO_BENCH_COUNTERPART")) {
        for (const auto &[name, value] : g_figures)
            std::printf("FIGURE %s %.6f\n", name.c_str(), value);
        for (const auto &[name, value] : g_cpuFigures)
            std::printf("FIGURE cpu_%s %.6f\n", name.c_str(), value);
        return 0;
    }
    const std::map<std::string, double> tenth = counterpart(argv[0]);
    const auto beside = [&tenth](const char *name) {
        const auto found = tenth.find(name);
        if (found == tenth.end() || !g_figures.count(name) || found->second <= 0)
            return std::string();
        char text[96];
        std::snprintf(text, sizeof text, "   10k: %.1f ms, x%.2f", found->second * 1000, g_figures[name] / found->second);
        return std::string(text);
    };
    const auto ms = [](const char *name) { return g_figures.count(name) ? g_figures[name] * 1000 : -1.0; };
    const auto ratio = [](const char *a, const char *b) {
        return g_figures.count(a) && g_figures.count(b) && g_figures[b] > 0 ? g_figures[a] / g_figures[b] : -1.0;
    };
    std::printf("\nwrite path on %s (median-free means of the iterations above)\n",
                qPrintable(largeDatabase().scale().label()));
    std::printf("  ledger current after one sale      %9.1f ms   (target <= 20 ms)\n", ms("ledger"));
    std::printf("  AppState::reload after one sale    %9.1f ms   (target <= 50 ms, <= x1.5 of 10k)%s\n", ms("reload_sale"),
                beside("reload_sale").c_str());
    if (g_cpuFigures.count("reload_sale")) {
        const auto tenthCpu = tenth.find("cpu_reload_sale");
        std::printf("    in CPU time of the process       %9.1f ms", g_cpuFigures["reload_sale"] * 1000);
        if (tenthCpu != tenth.end() && tenthCpu->second > 0)
            std::printf("   10k: %.1f ms, x%.2f", tenthCpu->second * 1000, g_cpuFigures["reload_sale"] / tenthCpu->second);
        std::printf("\n");
    }
    std::printf("  AppState::reload, nothing changed  %9.1f ms   (target <= 30 ms)\n", ms("reload_unchanged"));
    std::printf("  full rebuild / bare inserts        %9.2f      (target <= 2; %.0f ms / %.0f ms)\n",
                ratio("rebuild", "bare"), ms("rebuild"), ms("bare"));
    if (g_cpuFigures.count("rebuild") && g_cpuFigures.count("bare") && g_cpuFigures["bare"] > 0)
        std::printf("    in CPU time                      %9.2f      (%.0f ms / %.0f ms)\n",
                    g_cpuFigures["rebuild"] / g_cpuFigures["bare"], g_cpuFigures["rebuild"] * 1000,
                    g_cpuFigures["bare"] * 1000);
    std::printf("  trial balance / plain GROUP BY     %9.2f      (target <= 1.3; %.1f ms / %.1f ms)\n",
                ratio("trial_balance", "group_by"), ms("trial_balance"), ms("group_by"));
    std::printf("  open a copy + first reload         %9.1f ms   (target <= 1000 ms; the first window is up)\n",
                ms("open"));
    std::printf("    until the pages have passed      %9.1f ms   (writes go; the start settles on it)%s\n",
                ms("open_pages"), beside("open_pages").c_str());
    std::printf("    until the whole check has passed %9.1f ms   (the rows too; the background work waits for it)%s\n",
                ms("open_checked"), beside("open_checked").c_str());
    std::printf("  the first sale right after a start %9.1f ms   (target <= 500 ms: its wait for the pages' check)%s\n",
                ms("first_sale"), beside("first_sale").c_str());
    if (g_cpuFigures.count("open") && g_cpuFigures.count("open_checked"))
        std::printf("    in CPU time of the process       %9.1f ms / %.1f ms\n", g_cpuFigures["open"] * 1000,
                    g_cpuFigures["open_checked"] * 1000);
    std::printf("  language switch of the state       %9.1f ms   (target <= 200 ms)\n", ms("language"));
    return 0;
}
