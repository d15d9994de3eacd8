// The recurring-document run over 1,000 active templates, each a month behind (a daily template
// catches up 30 dates), in one transaction with its hash-chained audit; then a second run on the
// same day that finds nothing new.

#include "core/clock.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/enterprise/enterprise_intelligence_service.h"
#include "services/enterprise/recurring_document_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Times two generateDue() calls in a row on templates that are put back to the same starting point
// before each pass. The fixture pins the clock, opens the services on a temporary directory and
// creates the templates once; rewind() then restores them with SQL while the benchmark clock is
// paused. The library's own figure covers both calls together, so a separate timer splits them for
// the line printed at the end.
constexpr int templateCount = 1000;

// Member order matters: destruction runs in reverse, so the services go before the database they
// were built on, and the directory goes last. The destructor body runs before that and returns the
// pinned clock to normal for whatever follows in the process.
struct RecurringFixture
{
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> database;
    std::unique_ptr<EnterpriseIntelligenceService> enterprise;
    std::unique_ptr<RecurringDocumentService> recurring;

    RecurringFixture()
    {
        core::Clock::setNow(QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
        database = std::make_unique<DatabaseService>(dir.path());
        enterprise = std::make_unique<EnterpriseIntelligenceService>(*database);
        recurring = std::make_unique<RecurringDocumentService>(*database, *enterprise);
        static const char *const frequencies[] = {"daily", "weekly", "monthly", "yearly"};
        for (int i = 0; i < templateCount; ++i) {
            const core::JsonValue payload = core::JsonValue::object(
                {{QStringLiteral("amount"), 100.0 + i},
                 {QStringLiteral("currency"), QStringLiteral("IQD")},
                 {QStringLiteral("category"), QStringLiteral("Rent")}});
            // With i % 4 each frequency gets 250 templates. From 2 to 31 March a daily one has 30
            // dates, a weekly one 5 (2, 9, 16, 23, 30), a monthly and a yearly one 1 each: 37
            // dates for every four templates, 9,250 in total.
            recurring->createTemplate(QStringLiteral("owner@example.com"), QStringLiteral("BENCH-%1").arg(i),
                                      QStringLiteral("expense"), core::Clock::now().addDays(-29),
                                      QString::fromLatin1(frequencies[i % 4]), payload, QStringLiteral("Rent"));
        }
    }
    ~RecurringFixture() { core::Clock::reset(); }

    // Puts every template back a month and forgets what the last run made.
    void rewind()
    {
        SQLite::Database &db = database->database();
        sql::exec(db, QStringLiteral("DELETE FROM recurring_document_occurrences"));
        sql::exec(db, QStringLiteral("DELETE FROM recurring_document_audit WHERE entity_type = 'occurrence'"));
        // The literal date must equal the start given to createTemplate(), 31 March less 29 days;
        // if the pinned clock or that offset changes, change it too.
        sql::exec(db, QStringLiteral("UPDATE recurring_document_templates SET next_run_on = '2026-03-02', status = 'active'"));
    }
};

void BM_RecurringRun(benchmark::State &state)
{
    RecurringFixture fixture;
    double first = 0;
    double second = 0;
    int created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.rewind();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        created = fixture.recurring->generateDue(QStringLiteral("owner@example.com"));
        first += timer.nsecsElapsed() / 1e9;
        timer.restart();
        const int again = fixture.recurring->generateDue(QStringLiteral("owner@example.com"));
        second += timer.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(again);
    }
    const double runs = double(state.iterations());
    // The fixed iteration count means one call of this function, so the line comes once per run;
    // created holds the count of the last pass, while the times are means.
    std::fprintf(stderr,
                 "recurring run: %d templates, %d occurrences in %.3f s; repeated run in %.3f s (mean of %.0f runs)\n",
                 templateCount, created, first / runs, second / runs, runs);
}
BENCHMARK(BM_RecurringRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
