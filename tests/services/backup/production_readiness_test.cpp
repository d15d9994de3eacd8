/*
 * Builds the production readiness report over a temporary database and compares single checks by
 * code, status and metric. The first test uses an untouched installation; the others first bend
 * one or more conditions, such as the schema version, a font file, a sync conflict or a hash
 * chain, and run the report again. The report reads the state at the moment of the run, so a
 * change made afterwards needs a new run. Font overrides are program-wide and are cleared after
 * each test.
 */
#include "services/backup/production_readiness_service.h"

#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_service.h"
#include "services/pdf/pdf_assets.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

namespace {

class ReadinessTest : public ::testing::Test
{
protected:
    // Overrides are static state; left in place, a short or missing font would reach the next
    // test's report.
    void TearDown() override { PdfAssets::clearOverrides(); }

    // The defaults stand for a filled-in owner and shop. A new globalization service is built over
    // the same database for each run, so several runs in one test see the changes made between
    // them.
    ProductionReadinessReport run(const QString &email = QStringLiteral("owner@shop.example"),
                                  const QString &shop = QStringLiteral("Shop"))
    {
        GlobalizationService globalization(db());
        return ProductionReadinessService().run(db(), globalization, email, shop);
    }
    // A copy: the report is often a temporary that ends with the statement.
    static ProductionReadinessCheck checkOf(const ProductionReadinessReport &report, const QString &code)
    {
        // Returns the first check with this code.
        for (const ProductionReadinessCheck &check : report.checks)
            if (check.code == code)
                return check;
        // A non-fatal failure is used because this function returns a value, which the fatal
        // macros do not allow. The caller goes on with an empty check.
        ADD_FAILURE() << "no check " << code.toStdString();
        return {};
    }
    DatabaseService &db() { return folder.database(); }
    void exec(const QString &statement) { sql::exec(db().database(), statement); }

    TempDataFolder folder;
};

} // namespace

// Covers the order of the codes, the state of a fresh installation and the exact text of the
// exported JSON.
TEST_F(ReadinessTest, TwentyChecksInOrderAndTheSoundOnesAreReady)
{
    const ProductionReadinessReport report = run();
    QStringList codes;
    for (const ProductionReadinessCheck &check : report.checks)
        codes << check.code;
    // Compares lists, so a missing, extra or moved check fails here.
    EXPECT_EQ(codes, ProductionReadinessService::codes());
    // Checks over the parts of the system this database holds are ready on a fresh installation.
    for (const char *code : {"database_schema", "sqlite_integrity", "foreign_keys", "accounting_ledger", "integrity_checkpoint",
                             "accounting_minor_units", "operational_minor_units", "accounting_posting_outbox", "admin_audit_chain",
                             "sync_conflicts", "delta_sync_transport", "notification_triggers", "pdf_unicode_fonts",
                             "pdf_symbol_fallback", "recovery_identity"}) {
        // Binding the returned copy to a const reference keeps it alive until the end of the loop
        // body. Fifteen of the twenty codes are listed; the other five are not judged here.
        const ProductionReadinessCheck &check = checkOf(report, QString::fromLatin1(code));
        EXPECT_EQ(check.status, ProductionCheckStatus::ready) << code << " " << check.metric.toStdString();
    }
    EXPECT_EQ(checkOf(report, QStringLiteral("database_schema")).metric, QStringLiteral("58/58"));
    EXPECT_EQ(checkOf(report, QStringLiteral("delta_sync_transport")).metric, QStringLiteral("5/0"));
    // Only the start is compared; the rest of the metric is left open.
    EXPECT_TRUE(checkOf(report, QStringLiteral("integrity_checkpoint")).metric.startsWith(QStringLiteral("passed/")));

    // The text is compared as written, so the order of the keys counts too. The prefix stops where
    // the generation time begins, as that differs from run to run.
    const QString evidence = report.toJson().toCompactText();
    EXPECT_TRUE(evidence.startsWith(QStringLiteral(
        "{\"format\":\"zelto_production_readiness\",\"app_version\":\"7.1.50\",\"database_schema\":58,\"generated_at\":\"")))
        << evidence.toStdString();
    // The totals come from the report itself, so this holds whatever the five unlisted checks
    // answer.
    EXPECT_TRUE(evidence.contains(QStringLiteral("\"production_ready\":%1,\"ready\":%2,\"warnings\":%3,\"blockers\":%4,"
                                                 "\"checks\":[{\"code\":\"database_schema\",\"status\":\"ready\",\"metric\":\"58/58\"}")
                                      .arg(report.productionReady() ? QStringLiteral("true") : QStringLiteral("false"))
                                      .arg(report.readyCount())
                                      .arg(report.warningCount())
                                      .arg(report.blockerCount())))
        << evidence.toStdString();
    // Each check falls under exactly one of the three states, so the counts add up to the number
    // of checks.
    EXPECT_EQ(report.readyCount() + report.warningCount() + report.blockerCount(), 20);
}

// Puts values right at the limits. A font of 100000 bytes is too small and one of 100001 is large
// enough.
TEST_F(ReadinessTest, ThresholdsOfTheChecks)
{
    // Lowers the stored schema version by one, which the metric shows as found over expected,
    // 57/58.
    exec(QStringLiteral("PRAGMA user_version = 57"));
    // The two Naskh sizes add up to 200001, which is the metric, yet the check blocks: the regular
    // font alone stays at the limit, and the bold one cannot make up for it.
    PdfAssets::overrideForTesting(QStringLiteral("assets/fonts/NotoNaskhArabic-Regular.ttf"), QByteArray(100000, 'x'));
    PdfAssets::overrideForTesting(QStringLiteral("assets/fonts/NotoNaskhArabic-Bold.ttf"), QByteArray(100001, 'x'));
    PdfAssets::overrideForTesting(QStringLiteral("assets/fonts/ZeltoInvoice-Bold.ttf"), QByteArray(100001, 'x'));
    // An address of spaces only counts as missing.
    ProductionReadinessReport report = run(QStringLiteral("   "));
    const std::tuple<const char *, ProductionCheckStatus, const char *> expected[] = {
        {"database_schema", ProductionCheckStatus::blocker, "57/58"},
        {"pdf_unicode_fonts", ProductionCheckStatus::blocker, "200001"},
        {"pdf_symbol_fallback", ProductionCheckStatus::ready, "100001"},
        {"recovery_identity", ProductionCheckStatus::warning, "missing"},
    };
    for (const auto &[code, status, metric] : expected) {
        const ProductionReadinessCheck &check = checkOf(report, QString::fromLatin1(code));
        EXPECT_EQ(check.status, status) << code;
        EXPECT_EQ(check.metric, QString::fromLatin1(metric)) << code;
    }
    EXPECT_FALSE(report.productionReady());
    EXPECT_EQ(report.checks.size(), 20);

    // A missing asset fails its check only; the checks after it still run.
    PdfAssets::overrideForTesting(QStringLiteral("assets/fonts/ZeltoInvoice-Bold.ttf"), std::nullopt);
    // The address is no longer blank, so the metric says configured, but without an at sign and
    // without a shop name the check still warns.
    report = run(QStringLiteral("no-at-sign"), QString());
    EXPECT_EQ(checkOf(report, QStringLiteral("pdf_symbol_fallback")).metric, QStringLiteral("error"));
    EXPECT_EQ(checkOf(report, QStringLiteral("recovery_identity")).metric, QStringLiteral("configured"));
    EXPECT_EQ(checkOf(report, QStringLiteral("recovery_identity")).status, ProductionCheckStatus::warning);
    EXPECT_EQ(report.checks.size(), 20);
}

// Sets two severities side by side: an open conflict leaves the number of blockers as it was,
// while a journal entry marked as generated by an AI assistant blocks.
TEST_F(ReadinessTest, OpenConflictsOnlyWarnAndMachinePostedJournalsBlock)
{
    // Taken before anything is changed, since a fresh installation may have blockers of its own;
    // the comparison below needs the difference, not zero.
    const int blockers = run().blockerCount();
    db().recordSnapshotSyncConflict(1, QStringLiteral("h"), 2);
    ProductionReadinessReport report = run();
    EXPECT_EQ(checkOf(report, QStringLiteral("sync_conflicts")).status, ProductionCheckStatus::warning);
    EXPECT_EQ(checkOf(report, QStringLiteral("sync_conflicts")).metric, QStringLiteral("1"));
    EXPECT_EQ(report.blockerCount(), blockers);

    exec(QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, generated_by, created_at) "
                        "VALUES ('AI-1', '2026-01-01', 'AI assistant', '2026-01-01T00:00:00.000Z')"));
    report = run();
    const ProductionReadinessCheck &ai = checkOf(report, QStringLiteral("ai_human_approval"));
    EXPECT_EQ(ai.status, ProductionCheckStatus::blocker);
    EXPECT_TRUE(ai.metric.startsWith(QStringLiteral("auto-posts:"))) << ai.metric.toStdString();
}

// An empty chain passes with the metric ok; one row whose stored hash does not fit its content
// turns it into a blocker with the metric 1.
TEST_F(ReadinessTest, ABrokenGlobalChainIsABlocker)
{
    // Creates the table only where it does not exist yet, so the insert below works in either
    // case.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS global_pack_events (id INTEGER PRIMARY KEY AUTOINCREMENT, event_type TEXT, "
                        "entity_type TEXT, entity_key TEXT, payload_json TEXT, previous_hash TEXT, event_hash TEXT, actor TEXT, "
                        "created_at TEXT)"));
    EXPECT_EQ(checkOf(run(), QStringLiteral("global_audit_chain")).metric, QStringLiteral("ok"));
    // The previous hash is empty, as nothing comes before this row; the fault lies in the event
    // hash.
    exec(QStringLiteral("INSERT INTO global_pack_events(event_type, entity_type, entity_key, payload_json, previous_hash, "
                        "event_hash, actor, created_at) VALUES ('x', 'y', 'z', '{}', '', 'bad', 'test', '2026-12-15')"));
    const ProductionReadinessCheck check = checkOf(run(), QStringLiteral("global_audit_chain"));
    EXPECT_EQ(check.status, ProductionCheckStatus::blocker);
    EXPECT_EQ(check.metric, QStringLiteral("1"));
}
