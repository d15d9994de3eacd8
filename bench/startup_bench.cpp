// The program's start on a copy of the large database (bench/support/large_database) that the
// program has opened before, each run in a home folder of its own:
//  - ProgramStart runs the real program with ZELTO_EXIT_AFTER_STARTUP=1 (it quits once the window
//    is up and the file's whole check has passed) and gives the whole process's wall time, CPU
//    time and peak resident memory;
//  - StartStages runs this program's own copy of the program's start (the same bootstrap and the
//    same platform set-up as main.cpp) and gives the time from the process's launch until the
//    window is up and until the start is settled (the file's pages checked: writes go), with its
//    peak memory then, and the interface thread's CPU time until the window (the interface thread
//    is busy all the way, and its CPU time moves less with the machine's load than the wall time); until the file's whole verdict (its rows checked too: the background work
//    waits for it); and, since the record lists of a long history are read from the check's last
//    tables on, until they are in, with the peak then.
//  - FloorWindow runs floor_window (a bare Qt Widgets window with one label) the same way, and
//    ProgramStartEmptyFile / ProgramStartNoDatabase the real program on a file it made before
//    with no records in it and on a first start that makes the file; every start figure is
//    printed at the end beside the bare window's as a ratio, with its target.
// ZELTO_BENCH_SCALE=0.1 runs on 10,000 invoices. Timing is noisy on a shared machine: note the
// load and compare runs that alternate with the code before.

#include "app/desktop_platform.h"
#include "app/start_ahead.h"
#include "core/clock.h"
#include "core/data_folder.h"
#include "core/fonts.h"
#include "core/i18n/zelto_catalogs.h"
#include "screens/startup/startup_bootstrap.h"
#include "services/database/database_service.h"
#include "services/database/integrity_gate.h"
#include "services/database/new_file_tables.h"
#include "state/app_state.h"
#include "support/large_database.h"
#include "widgets/sections_in_turns.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace {

const char *const stagesVariable = "ZELTO_STARTUP_BENCH_STAGES";
const char *const launchedVariable = "ZELTO_STARTUP_BENCH_LAUNCHED_NS";
const char *const prepareVariable = "ZELTO_STARTUP_BENCH_PREPARE";

// The CPU time of the calling thread since it began.
double threadCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The peak resident memory of this process so far (its own, from its start on).
double ownPeakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// The child of StartStages: main.cpp's start, with the milliseconds since the launch and the peak
// memory written to standard output when the start is settled and when the record lists are in.
int runStages(int argc, char **argv)
{
    const qint64 launched = qEnvironmentVariable(launchedVariable).toLongLong();
    const auto sinceLaunch = [launched] { return double(monotonicNs() - launched) / 1e6; };
    const StartAhead ahead;
    fonts::SetUpAhead fontSetUp;
    QApplication::setApplicationName(QStringLiteral("ZELTO Zuzozuva"));
    QApplication::setOrganizationName(QStringLiteral("ZELTO"));
    // The file's pages are checked from the moment it is found, while it is opened.
    const database_desktop::ChooseAhead dataFolder(&integrity::checkPagesAhead);
    core::resolveLocalTimeZone();
    new_file_tables::install();
    QApplication application(argc, argv);
    fontSetUp.applicationReady();
    DesktopPlatform platform;

    AppState state;
    state.setFirstRecordRead(AppState::FirstRecordRead::AfterStartWhenLong);
    ZeltoStartupBootstrap::Options options;
    options.minimumSplash = std::chrono::microseconds::zero();
    options.openWhileSplashShows = true;
    ZeltoStartupBootstrap bootstrap(state, options);
    double window = -1;
    double windowCpu = -1;
    // The first window's page is whole once the sections below its first screen are made.
    double whole = -1;
    QTimer wholeWatch;
    wholeWatch.setInterval(2);
    QObject::connect(&wholeWatch, &QTimer::timeout, &application, [&] {
        if (SectionsInTurns::anyDue())
            return;
        whole = sinceLaunch();
        wholeWatch.stop();
    });
    QObject::connect(&bootstrap, &ZeltoStartupBootstrap::stageChanged, &application,
                     [&](ZeltoStartupBootstrap::Stage stage) {
                         if (stage != ZeltoStartupBootstrap::Stage::Root)
                             return;
                         window = sinceLaunch();
                         windowCpu = threadCpuMs();
                         wholeWatch.start();
                     });
    double settled = -1;
    double settledPeak = -1;
    double checked = -1;
    QObject::connect(&state, &AppState::fileChecked, &application, [&] { checked = sinceLaunch(); });
    QTimer listsIn;
    listsIn.setInterval(5);
    QObject::connect(&listsIn, &QTimer::timeout, &application, [&] {
        if (state.fileCheckPending() || state.recordsDeferred() || state.recordsPending() || wholeWatch.isActive())
            return;
        listsIn.stop();
        std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", window, settled, settledPeak, sinceLaunch(),
                    ownPeakMiB(), whole, checked, windowCpu);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    QObject::connect(&bootstrap, &ZeltoStartupBootstrap::startupSettled, &application,
                     [&](ZeltoStartupBootstrap::Stage stage) {
                         settled = sinceLaunch();
                         settledPeak = ownPeakMiB();
                         if (stage != ZeltoStartupBootstrap::Stage::Root) {
                             QTimer::singleShot(0, &application, [] { QCoreApplication::exit(3); });
                             return;
                         }
                         listsIn.start();
                     });
    bootstrap.start();
    return application.exec();
}

std::map<std::string, std::vector<double>> g_figures;
QString g_label;

bench::LargeDatabase &largeDatabase()
{
    static std::unique_ptr<bench::LargeDatabase> database = [] {
        auto made = std::make_unique<bench::LargeDatabase>();
        made->database().synchronizeAccountingLedger();
        return made;
    }();
    return *database;
}

QString databasesFolder(const QString &home)
{
    return home + QStringLiteral("/data/ZELTO/ZELTO Zuzozuva/ZELTO Zuzozuva Davazerovovu/databases");
}

// No display, with one screen of a desktop's size: the offscreen platform's own screen (800 by
// 600) is smaller than the window's least size, and a main window placed on it gets a size no
// desktop gives it.
QString offscreenPlatform()
{
    static QTemporaryDir folder;
    static const QString platform = [] {
        const QString path = folder.filePath(QStringLiteral("screens.json"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("offscreen");
        file.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080, )"
                   R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        return QStringLiteral("offscreen:configfile=") + path;
    }();
    return platform;
}

struct Finished
{
    int status = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    std::string output;
};

// Runs the program in the home folder, with its own data, configuration and runtime folders and
// no display, and waits for it.
Finished runIn(const QString &home, const char *program, bool stages)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LOCALAPPDATA", "APPDATA", "USERPROFILE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), offscreenPlatform());
    environment.insert(QStringLiteral("ZELTO_EXIT_AFTER_STARTUP"), QStringLiteral("1"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (stages)
        environment.insert(QString::fromLatin1(stagesVariable), QStringLiteral("1"));

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);

    const qint64 launched = monotonicNs();
    environment.insert(QString::fromLatin1(launchedVariable), QString::number(launched));
    std::vector<std::string> texts;
    for (const QString &entry : environment.toStringList())
        texts.push_back(entry.toStdString());
    std::vector<char *> variables;
    for (std::string &text : texts)
        variables.push_back(text.data());
    variables.push_back(nullptr);
    char *arguments[] = {const_cast<char *>(program), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, variables.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    Finished finished;
    if (spawned == 0) {
        char buffer[256];
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            finished.output.append(buffer, size_t(got));
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        finished.wallSeconds = double(monotonicNs() - launched) / 1e9;
        finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        finished.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        finished.peakMiB = double(usage.ru_maxrss) / 1024.0;
    }
    close(pipeEnds[0]);
    return finished;
}

// The large database as the program leaves it after its first start on it, made by a child of
// this program (ZELTO_STARTUP_BENCH_PREPARE names the folder), so that this process stays small: a
// child's peak memory as the system counts it starts from the size of the process that started it.
int prepareOpenedBefore(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString home = qEnvironmentVariable(prepareVariable);
    const QString source = QString::fromStdString(largeDatabase().database().database().getFilename());
    QDir().mkpath(databasesFolder(home));
    QFile::copy(source, QDir(databasesFolder(home)).filePath(QFileInfo(source).fileName()));
    const Finished first = runIn(home, ZELTO_APP_PATH, false);
    if (first.status != 0)
        std::fprintf(stderr, "the first start on the copy ended with %d\n", first.status);
    std::printf("%s\n", qPrintable(largeDatabase().scale().label()));
    return first.status;
}

const QString &openedBefore()
{
    static QTemporaryDir folder;
    static const QString file = [] {
        const QString home = folder.filePath(QStringLiteral("home"));
        Finished prepared;
        setenv(prepareVariable, qPrintable(home), 1);
        prepared = runIn(home, "/proc/self/exe", false);
        unsetenv(prepareVariable);
        g_label = QString::fromStdString(prepared.output).trimmed();
        const QStringList files = QDir(databasesFolder(home)).entryList({QStringLiteral("*.db")}, QDir::Files);
        return files.isEmpty() ? QString() : QDir(databasesFolder(home)).filePath(files.first());
    }();
    return file;
}

// A fresh home folder whose data folder holds a copy of the file opened before.
std::unique_ptr<QTemporaryDir> freshHome()
{
    auto home = std::make_unique<QTemporaryDir>();
    QDir().mkpath(databasesFolder(home->path()));
    QFile::copy(openedBefore(), QDir(databasesFolder(home->path())).filePath(QFileInfo(openedBefore()).fileName()));
    return home;
}


// A home folder whose data folder holds a copy of a file the program made and opened once, with
// no records in it.
std::unique_ptr<QTemporaryDir> freshEmptyHome()
{
    static QTemporaryDir folder;
    static const QString file = [] {
        const QString home = folder.filePath(QStringLiteral("home"));
        runIn(home, ZELTO_APP_PATH, false);
        const QStringList files = QDir(databasesFolder(home)).entryList({QStringLiteral("*.db")}, QDir::Files);
        return files.isEmpty() ? QString() : QDir(databasesFolder(home)).filePath(files.first());
    }();
    auto home = std::make_unique<QTemporaryDir>();
    QDir().mkpath(databasesFolder(home->path()));
    QFile::copy(file, QDir(databasesFolder(home->path())).filePath(QFileInfo(file).fileName()));
    return home;
}

// The floor: a bare Qt Widgets window that shows one label and quits, started the same way.
void BM_FloorWindow(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        state.ResumeTiming();
        const Finished run = runIn(home.path(), ZELTO_FLOOR_PATH, false);
        state.SetIterationTime(run.wallSeconds);
        double shown = -1;
        double turned = -1;
        if (run.status != 0 || std::sscanf(run.output.c_str(), "%lf %lf", &shown, &turned) != 2) {
            state.SkipWithError("the bare window did not start");
            return;
        }
        g_figures["floor window ms"].push_back(shown);
        g_figures["floor wall s"].push_back(run.wallSeconds);
        g_figures["floor CPU s"].push_back(run.cpuSeconds);
        g_figures["floor peak MiB"].push_back(run.peakMiB);
    }
}
BENCHMARK(BM_FloorWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Starts the real program in a home made afresh for each run and keeps its wall and CPU time (and
// its peak memory when asked) under the figure names that begin with `figure`.
void timeProgramStart(benchmark::State &state, const std::function<std::unique_ptr<QTemporaryDir>()> &makeHome,
                      const std::string &figure, bool peak)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<QTemporaryDir> home = makeHome();
        state.ResumeTiming();
        const Finished run = runIn(home->path(), ZELTO_APP_PATH, false);
        state.SetIterationTime(run.wallSeconds);
        if (run.status != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        g_figures[figure + " wall s"].push_back(run.wallSeconds);
        g_figures[figure + " CPU s"].push_back(run.cpuSeconds);
        if (peak)
            g_figures[figure + " peak MiB"].push_back(run.peakMiB);
    }
}

// The real program on a file it made before and that holds no records, and on a first start that
// makes the file.
void BM_ProgramStartEmptyFile(benchmark::State &state)
{
    timeProgramStart(state, freshEmptyHome, "empty file", false);
}
BENCHMARK(BM_ProgramStartEmptyFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ProgramStartNoDatabase(benchmark::State &state)
{
    timeProgramStart(state, [] { return std::make_unique<QTemporaryDir>(); }, "new file", false);
}
BENCHMARK(BM_ProgramStartNoDatabase)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ProgramStart(benchmark::State &state)
{
    timeProgramStart(state, freshHome, "program", true);
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_StartStages(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<QTemporaryDir> home = freshHome();
        state.ResumeTiming();
        const Finished run = runIn(home->path(), "/proc/self/exe", true);
        state.SetIterationTime(run.wallSeconds);
        double window = -1;
        double settled = -1;
        double peak = -1;
        double lists = -1;
        double listsPeak = -1;
        double whole = -1;
        double checked = -1;
        double windowCpu = -1;
        if (run.status != 0
            || std::sscanf(run.output.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &window, &settled, &peak, &lists,
                           &listsPeak, &whole, &checked, &windowCpu)
                != 8) {
            state.SkipWithError("the start did not settle");
            return;
        }
        g_figures["window ms"].push_back(window);
        g_figures["window CPU ms"].push_back(windowCpu);
        g_figures["page whole ms"].push_back(whole);
        g_figures["settled ms"].push_back(settled);
        g_figures["file verdict ms"].push_back(checked);
        g_figures["stages peak MiB"].push_back(peak);
        g_figures["lists in ms"].push_back(lists);
        g_figures["with lists peak MiB"].push_back(listsPeak);
    }
}
BENCHMARK(BM_StartStages)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(stagesVariable))
        return runStages(argc, argv);
    if (qEnvironmentVariableIsSet(prepareVariable))
        return prepareOpenedBefore(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nstart of the program on %s, opened before (min / median / max of the runs; the program's\n"
                "peak counts from this process's own, %.1f MiB)\n",
                qPrintable(g_label), ownPeakMiB());
    for (auto &[name, values] : g_figures) {
        std::sort(values.begin(), values.end());
        std::printf("  %-18s %9.2f %9.2f %9.2f\n", name.c_str(), values.front(), values[values.size() / 2],
                    values.back());
    }
    // Each start figure beside the bare window started the same way, with its target here and as a
    // ratio for a machine of another speed.
    const auto median = [](const char *name) {
        const auto found = g_figures.find(name);
        return found == g_figures.end() || found->second.empty() ? -1.0 : found->second[found->second.size() / 2];
    };
    const auto line = [&](const char *what, const char *name, const char *floorName, double scale, const char *unit,
                          const char *target) {
        const double value = median(name);
        const double floor = median(floorName);
        if (value < 0)
            return;
        std::printf("  %-44s %9.1f %s  %6.1fx the bare window  (target %s)\n", what, value * scale, unit,
                    floor > 0 ? value / floor : -1.0, target);
    };
    std::printf("\nagainst the bare Qt window (median %.1f ms to the window, %.2f s until exit):\n",
                median("floor window ms"), median("floor wall s"));
    line("first window", "window ms", "floor window ms", 1, "ms", "<= 300 ms, <= 5x");
    line("  the interface thread's CPU until then", "window CPU ms", "floor window ms", 1, "ms", "");
    line("  its page whole (sections below made)", "page whole ms", "floor window ms", 1, "ms", "");
    line("start settled (the file's pages checked)", "settled ms", "floor window ms", 1, "ms", "<= 800 ms, <= 12x");
    line("  the file's whole verdict (its rows too)", "file verdict ms", "floor window ms", 1, "ms", "");
    line("lists in", "lists in ms", "floor window ms", 1, "ms", "<= 1,200 ms");
    line("real program, opened file, until exit (verdict)", "program wall s", "floor wall s", 1000, "ms", "");
    line("real program, empty file, until exit", "empty file wall s", "floor wall s", 1000, "ms", "<= 400 ms");
    line("real program, no database, until exit", "new file wall s", "floor wall s", 1000, "ms", "<= 500 ms");
    line("  its CPU", "new file CPU s", "floor CPU s", 1000, "ms", "");
    if (const double peak = median("with lists peak MiB"); peak > 0)
        std::printf("  %-44s %9.1f MiB (target <= 150 MiB; the bare window %.1f MiB)\n", "peak with the lists in", peak,
                    median("floor peak MiB"));
    return 0;
}
