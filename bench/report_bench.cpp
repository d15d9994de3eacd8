// Professional reports and the dashboard on the large database (100,000 invoices over three
// years). Each report kind is built for the current year (ledger summary, window records,
// document) and rendered to its PDF; the dashboard is drawn after a completed reload.
// Targets: a report PDF under 1 s; the dashboard under 150 ms after a reload.
// Build + PDF wall time, PDF CPU over all threads. Before this round, idle machine (load ~3):
// comprehensive 1.22 s, 4.3 s CPU; sales 0.97 s, 4.1 s; payments 0.67 s, 2.5 s; wallets 0.62 s,
// 2.4 s; inventory 0.56 s, 2.5 s. Before -> after side by side at the same load (16, the bench
// given priority over parallel builds): comprehensive 2.31-2.67 s -> 1.42-2.08 s, 3.5-3.6 s ->
// 2.0-2.6 s CPU; sales 2.50-2.65 s -> 1.40-1.65 s, 3.6-4.0 s -> 2.2-2.5 s; payments 1.25-1.75 s ->
// 1.08-1.46 s, 2.3-2.6 s -> 1.9 s; wallets 1.47-1.61 s -> 1.03-1.41 s, 2.5 s -> 1.6-1.7 s;
// inventory 1.48-1.89 s -> 0.93-1.28 s, 2.2-2.4 s -> 1.7-1.9 s; expenses 0.28-0.49 s -> 0.16 s.
#include "support/large_database.h"

#include "app/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/dashboard/dashboard_screen.h"
#include "services/database/database_service.h"
#include "services/reports/professional_report_service.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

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

// Runs the event loop until the dashboard's snapshot load has landed.
void waitForSnapshot(DashboardScreen &screen)
{
    QEventLoop loop;
    QObject::connect(&screen, &DashboardScreen::snapshotFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (screen.snapshotState() == DashboardScreen::SnapshotState::pending)
        loop.exec();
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
    QElapsedTimer timer;
    double drawMs = 0;
    double snapshotMs = 0;
    for (auto _ : benchState) {
        benchState.PauseTiming();
        state.reload();
        timer.start();
        waitForSnapshot(screen);
        snapshotMs = double(timer.nsecsElapsed()) / 1e6;
        benchState.ResumeTiming();
        // One drawing of the whole page from the reloaded state (the currency control redraws it).
        timer.start();
        screen._changeDashboardCurrency(screen.currencyView());
        screen.repaint();
        drawMs = double(timer.nsecsElapsed()) / 1e6;
    }
    benchState.counters["draw_ms"] = drawMs;
    benchState.counters["snapshot_load_ms"] = snapshotMs;
}
BENCHMARK(BM_DashboardAfterReload)->Unit(benchmark::kMillisecond)->Iterations(5);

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
    return 0;
}
