// Professional reports and the dashboard on the large database (100,000 invoices over three
// years). Each report kind is built for the current year (ledger summary, window records,
// document) and rendered to its PDF; the dashboard is drawn after a completed reload.
// Targets: a report PDF under 1 s; the dashboard under 150 ms after a reload.
// Build + PDF wall time, PDF CPU over all threads; ZELTO_REPORT_PDF_DIR keeps each PDF. The
// figures of each round, before and after, with their loads, are in bench/README.md (report PDFs).
// Dashboard drawn after a reload: 86-92 ms at a load of 8-9, 98-124 ms at 11-12; its snapshot load
// (the ledger rebuild of its integrity run) 4.5-7 s.
// The dashboard's snapshot now lands in two halves: its figures (target 300 ms, growing at most as
// the history does) and then its integrity run; both are printed at the end beside the figures of
// 10,000 invoices (this program run again with ZELTO_BENCH_SCALE=0.1).
#include "support/large_database.h"

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/dashboard/dashboard_screen.h"
#include "services/database/database_service.h"
#include "services/reports/professional_report_service.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QProcess>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <ctime>

namespace {

bench::LargeDatabase &largeDatabase()
{
    static bench::LargeDatabase database;
    return database;
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_ReportPdf(benchmark::State &benchState)
{
    const auto kind = report_kind::all().at(int(benchState.range(0)));
    benchState.SetLabel(report_kind::key(kind).toStdString());
    DatabaseService &database = largeDatabase().database();
    ReportContext context;
    context.shopName = QStringLiteral("Bench Market");
    const ReportWindow window = ProfessionalReportService::_resolveWindow(
        ProfessionalReportService::defaultPreset(kind) == ReportPreset::all ? ReportPreset::all : ReportPreset::year, {}, {},
        context.language);
    // The ledger is brought up to date once, as the application does on opening; the timing is
    // the report alone.
    database.ensureAccountingLedgerCurrent();
    qint64 rows = 0;
    qint64 bytes = 0;
    double buildMs = 0;
    double pdfMs = 0;
    double pdfCpuMs = 0;
    QElapsedTimer timer;
    for (auto _ : benchState) {
        timer.start();
        ReportDocument document = ProfessionalReportService::build(database, kind, context, window);
        // Kept PDFs carry a fixed identity and time, so that renders of two builds compare equal.
        if (!qEnvironmentVariable("ZELTO_REPORT_PDF_DIR").isEmpty()) {
            document.reportId = QStringLiteral("RPT-BENCH");
            document.createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
        }
        buildMs = double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        const double cpuBefore = processCpuMs();
        const QByteArray pdf = ProfessionalReportService::_buildPdf(document);
        pdfMs = double(timer.nsecsElapsed()) / 1e6;
        pdfCpuMs = processCpuMs() - cpuBefore;
        rows = 0;
        for (const ReportSection &section : document.sections)
            rows += section.rows.size();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
        // ZELTO_REPORT_PDF_DIR keeps each report's PDF, to compare renders between builds.
        if (const QString dir = qEnvironmentVariable("ZELTO_REPORT_PDF_DIR"); !dir.isEmpty()) {
            QFile file(QDir(dir).filePath(report_kind::key(kind) + QStringLiteral(".pdf")));
            if (file.open(QIODevice::WriteOnly))
                file.write(pdf);
        }
    }
    benchState.counters["rows"] = double(rows);
    benchState.counters["pdf_kb"] = double(bytes) / 1024.0;
    benchState.counters["build_ms"] = buildMs;
    benchState.counters["pdf_ms"] = pdfMs;
    // Long reports draw on several threads: the CPU time of all of them.
    benchState.counters["pdf_cpu_ms"] = pdfCpuMs;
}
BENCHMARK(BM_ReportPdf)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->Iterations(1);

// The data side of a report alone (records read and the document built, no PDF), repeated until
// the time is steady: the customer lists (4 receivables, 10 customers) over the whole history.
void BM_ReportData(benchmark::State &benchState)
{
    const auto kind = report_kind::all().at(int(benchState.range(0)));
    benchState.SetLabel(report_kind::key(kind).toStdString());
    DatabaseService &database = largeDatabase().database();
    ReportContext context;
    const ReportWindow window = ProfessionalReportService::_resolveWindow(ReportPreset::all, {}, {}, context.language);
    database.ensureAccountingLedgerCurrent();
    qint64 rows = 0;
    for (auto _ : benchState) {
        const ReportDocument document = ProfessionalReportService::build(database, kind, context, window);
        rows = document.sections.isEmpty() ? 0 : document.sections.first().rows.size();
        benchmark::DoNotOptimize(rows);
    }
    benchState.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReportData)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

// Runs the event loop until the dashboard's snapshot load has landed; returns the longest time the
// loop was kept from running meanwhile (what the owner sees as a frozen window).
// Medians of the dashboard's figures, in milliseconds.
std::map<std::string, double> g_figures;

double waitForSnapshot(DashboardScreen &screen, bool integrity = false)
{
    QEventLoop loop;
    if (integrity)
        QObject::connect(&screen, &DashboardScreen::integrityFinished, &loop, &QEventLoop::quit);
    else
        QObject::connect(&screen, &DashboardScreen::snapshotFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.start();
    });
    sinceTick.start();
    tick.start();
    if (integrity ? screen.integrityPending() : screen.snapshotState() == DashboardScreen::SnapshotState::pending)
        loop.exec();
    return std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
}

void BM_DashboardAfterReload(benchmark::State &benchState)
{
    DatabaseService &database = largeDatabase().database();
    AppState state(database);
    state.reload();
    DashboardScreen screen(state, [](int) {}, [] {});
    screen.resize(1280, 900);
    screen.show();
    waitForSnapshot(screen);
    waitForSnapshot(screen, true);
    QElapsedTimer timer;
    double drawMs = 0;
    double snapshotMs = 0;
    double integrityMs = 0;
    double pauseMs = 0;
    std::vector<double> loads;
    std::vector<double> runs;
    for (auto _ : benchState) {
        benchState.PauseTiming();
        state.reload();
        timer.start();
        pauseMs = std::max(pauseMs, waitForSnapshot(screen));
        snapshotMs = double(timer.nsecsElapsed()) / 1e6;
        pauseMs = std::max(pauseMs, waitForSnapshot(screen, true));
        integrityMs = double(timer.nsecsElapsed()) / 1e6;
        loads.push_back(snapshotMs);
        runs.push_back(integrityMs);
        benchState.ResumeTiming();
        // One drawing of the whole page from the reloaded state (the currency control redraws it).
        timer.start();
        screen._changeDashboardCurrency(screen.currencyView());
        screen.repaint();
        drawMs = double(timer.nsecsElapsed()) / 1e6;
    }
    benchState.counters["draw_ms"] = drawMs;
    benchState.counters["snapshot_load_ms"] = snapshotMs;
    benchState.counters["integrity_run_ms"] = integrityMs;
    benchState.counters["longest_pause_ms"] = pauseMs;
    std::sort(loads.begin(), loads.end());
    std::sort(runs.begin(), runs.end());
    if (!loads.empty()) {
        g_figures["snapshot"] = loads[loads.size() / 2];
        g_figures["integrity"] = runs[runs.size() / 2];
        g_figures["pause"] = pauseMs;
    }
}
BENCHMARK(BM_DashboardAfterReload)->Unit(benchmark::kMillisecond)->Iterations(5);

// The dashboard's figures beside those of the tenth of the shop (this program run again on 10,000
// invoices), so that growth with the history shows on a machine of any speed.
void printDashboardFigures(const char *program)
{
    if (!g_figures.count("snapshot"))
        return;
    if (qEnvironmentVariableIsSet("ZELTO_BENCH_COUNTERPART")) {
        std::printf("FIGURES %.3f %.3f\n", g_figures["snapshot"], g_figures["integrity"]);
        return;
    }
    double snapshot10k = -1;
    double integrity10k = -1;
    if (!qEnvironmentVariableIsSet("ZELTO_BENCH_SCALE")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZELTO_BENCH_SCALE"), QStringLiteral("0.1"));
        environment.insert(QStringLiteral("ZELTO_BENCH_COUNTERPART"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QString::fromLocal8Bit(program), {QStringLiteral("--benchmark_filter=BM_DashboardAfterReload")});
        child.waitForFinished(-1);
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("FIGURES "))
                std::sscanf(line.constData() + 8, "%lf %lf", &snapshot10k, &integrity10k);
        }
    }
    const double snapshot = g_figures["snapshot"];
    const double integrity = g_figures["integrity"];
    std::printf("\ndashboard on %s (medians of the iterations)\n", qPrintable(largeDatabase().scale().label()));
    std::printf("  snapshot load, the figures in      %9.1f ms   10k: %.1f ms, x%.1f  (target <= 300 ms, at most x10 for x10 data)\n",
                snapshot, snapshot10k, snapshot10k > 0 ? snapshot / snapshot10k : -1.0);
    std::printf("  its integrity run recorded         %9.1f ms   10k: %.1f ms, x%.1f  (read beside the figures)\n",
                integrity, integrity10k, integrity10k > 0 ? integrity / integrity10k : -1.0);
    std::printf("  longest pause of the window        %9.1f ms\n", g_figures["pause"]);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    // ZELTO_REPORT_LANGUAGE renders the reports in another language (ku by default).
    const QString language = qEnvironmentVariable("ZELTO_REPORT_LANGUAGE");
    ZeltoI18n::setLanguage(language.isEmpty() ? QStringLiteral("ku") : language);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printDashboardFigures(argv[0]);
    return 0;
}
