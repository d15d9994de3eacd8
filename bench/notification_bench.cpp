// The notification centre over a table of 5,000 rows (the retention limit; the page shows the
// newest 250): opening the page with every tile laid out, a filter change, and the 2-second silent
// refresh when nothing is new and when one row arrived.
#include "state/app_state.h"
#include "screens/notifications/notification_center_screen.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 5000;

struct Fixture
{
    QTemporaryDir dir;
    DatabaseService database{dir.path()};
    AppState state{database};

    Fixture()
    {
        SQLite::Database &db = database.database();
        sql::exec(db, QStringLiteral("DELETE FROM app_notifications"));
        const char *modules[] = {"sales", "inventory", "customers", "purchases", "backup", "service", "wallets"};
        const char *severities[] = {"info", "warning", "critical", "success"};
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        sql::transaction(db, [&] {
            for (int i = 0; i < kRows; ++i)
                sql::exec(db,
                          QStringLiteral("INSERT INTO app_notifications(module, action, reference, title, message, "
                                         "severity, is_read, created_at) VALUES (?, 'updated', ?, ?, ?, ?, ?, ?)"),
                          {QLatin1String(modules[i % 7]), QStringLiteral("REF-%1").arg(i),
                           QStringLiteral("Record %1 changed").arg(i), i % 3 ? QString() : QStringLiteral("Details %1").arg(i),
                           QLatin1String(severities[i % 4]), i % 5 == 0 ? 0 : 1,
                           start.addSecs(i * 500).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))});
        });
        state.reload();
    }

    void addRow()
    {
        sql::exec(database.database(),
                  QStringLiteral("INSERT INTO app_notifications(module, action, title, severity, is_read, created_at) "
                                 "VALUES ('sales', 'created', 'New invoice', 'info', 0, ?)"),
                  {QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))});
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

std::unique_ptr<NotificationCenterScreen> openedPage()
{
    auto page = std::make_unique<NotificationCenterScreen>(fixture().state);
    page->refreshTimer().stop();
    page->resize(1280, 900);
    page->show();
    page->_load(true);
    page->finishTimeline();
    QCoreApplication::processEvents();
    return page;
}

// Construction, first load and every one of the 250 tiles made and shown.
void BM_OpenCentre(benchmark::State &state)
{
    fixture();
    for (auto _ : state) {
        auto page = openedPage();
        benchmark::DoNotOptimize(page.get());
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCentre)->Unit(benchmark::kMillisecond);

// One filter change and back (severity, then all): the list laid out twice over reused tiles.
void BM_FilterChange(benchmark::State &state)
{
    auto page = openedPage();
    for (auto _ : state) {
        page->setSeverityFilter(QStringLiteral("critical"));
        page->finishTimeline();
        page->setSeverityFilter(QStringLiteral("all"));
        page->finishTimeline();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

// The search field typed into: the text filter over the labels of every row.
void BM_SearchFilter(benchmark::State &state)
{
    auto page = openedPage();
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        page->setSearchText(toggle ? QStringLiteral("record 49") : QString());
        page->finishTimeline();
    }
}
BENCHMARK(BM_SearchFilter)->Unit(benchmark::kMillisecond);

// The timer's silent refresh when nothing changed: the rows are read and compared, the list kept.
void BM_SilentRefreshNothingNew(benchmark::State &state)
{
    auto page = openedPage();
    const int builds = page->timelineBuilds();
    for (auto _ : state)
        page->_load(false);
    state.counters["rebuilds"] = page->timelineBuilds() - builds;
}
BENCHMARK(BM_SilentRefreshNothingNew)->Unit(benchmark::kMillisecond);

// The silent refresh after one new row: the list laid out again, one tile made.
void BM_SilentRefreshOneNewRow(benchmark::State &state)
{
    auto page = openedPage();
    for (auto _ : state) {
        state.PauseTiming();
        fixture().addRow();
        state.ResumeTiming();
        page->_load(false);
        page->finishTimeline();
    }
}
BENCHMARK(BM_SilentRefreshOneNewRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
