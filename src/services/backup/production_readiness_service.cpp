/*
 * Runs a fixed series of health checks over the business database, its backup export, the audit
 * chains, the PDF fonts and the owner details, and gathers the results into one report. Each check
 * yields a code, a status and a short metric text. All but the last go through a wrapper that
 * turns an exception into a blocker, so one failing check does not stop the later ones. The checks
 * share one open database and run in a fixed order, and the report can then be written out as JSON
 * with totals per status.
 */
#include "services/backup/production_readiness_service.h"

#include "core/app_version.h"
#include "core/clock.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_service.h"
#include "services/pdf/pdf_assets.h"
#include "services/tax/tax_compliance_service.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Status = ProductionCheckStatus;

// The caller picks the severity of a failure through `otherwise`. With Status::warning and ready
// false, three open conflicts come out as a warning with metric "3"; when ready is true,
// `otherwise` is ignored.
ProductionReadinessCheck check(const QString &code, bool ready, Status otherwise, const QString &metric)
{
    return {code, ready ? Status::ready : otherwise, metric};
}

qint64 count(SQLite::Database &db, const QString &query, const sql::Params &params = {})
{
    return sql::scalar(db, query, params).toLongLong();
}

// Looks up each name separately with a bound parameter and adds up the hits, so the result equals
// the list size only when every table exists. A name listed twice would be counted twice.
qint64 tablesFound(SQLite::Database &db, const QStringList &tables)
{
    qint64 found = 0;
    for (const QString &table : tables)
        found += count(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    return found;
}

// Tables whose keys must appear in the exported snapshot. The text is split on single spaces, and
// empty parts are kept, so each continued literal needs its trailing space and a double space
// would add an empty name that counts as missing.
const QStringList &requiredSnapshotTables()
{
    static const QStringList tables = QStringLiteral(
        "products customers suppliers invoices purchases wallet_transactions accounting_journal "
        "accounting_integrity_runs app_notifications service_tickets payroll_periods tax_documents "
        "global_country_packs enterprise_companies enterprise_branches enterprise_roles cashier_shifts "
        "enterprise_projects portal_access_tokens integration_webhooks integration_delivery_outbox "
        "integration_import_batches ai_accounting_drafts ai_business_insights cashflow_forecasts settings")
                                          .split(QLatin1Char(' '));
    return tables;
}

// Tables that must exist for the enterprise scope check, which compares the number found with the
// size of this list. Adding a name here therefore blocks readiness on databases that lack that
// table.
const QStringList &enterpriseTables()
{
    static const QStringList tables = QStringLiteral(
        "enterprise_companies enterprise_branches enterprise_roles enterprise_users cashier_shifts "
        "enterprise_cost_centers enterprise_budgets enterprise_projects portal_access_tokens integration_webhooks "
        "ai_accounting_drafts ai_business_insights")
                                          .split(QLatin1Char(' '));
    return tables;
}

// Tables whose rows must belong to a known branch and company. Each one needs both a branch_id and
// a company_id column, because the scope query reads them by name.
const QStringList &scopedTables()
{
    static const QStringList tables = QStringLiteral(
        "wallets warehouses invoices purchases expenses payments supplier_payments supplier_returns purchase_orders "
        "supplier_bills service_tickets hr_employees fixed_assets accounting_journal")
                                          .split(QLatin1Char(' '));
    return tables;
}

qint64 fontBytes(const QString &asset)
{
    return PdfAssets::read(asset).size();
}

} // namespace

// The switch has no default, which lets a compiler warn when a new enumerator is left out. Blocker
// leaves through the final return, so an unexpected value is also reported with the most severe
// name.
QString ProductionReadinessCheck::statusName(ProductionCheckStatus status)
{
    switch (status) {
    case Status::ready:
        return QStringLiteral("ready");
    case Status::warning:
        return QStringLiteral("warning");
    case Status::blocker:
        break;
    }
    return QStringLiteral("blocker");
}

core::JsonValue ProductionReadinessCheck::toJson() const
{
    return core::JsonValue::object({{QStringLiteral("code"), code},
                                    {QStringLiteral("status"), statusName(status)},
                                    {QStringLiteral("metric"), metric}});
}

int ProductionReadinessReport::count(ProductionCheckStatus status) const
{
    return int(std::count_if(checks.cbegin(), checks.cend(), [status](const auto &c) { return c.status == status; }));
}

core::JsonValue ProductionReadinessReport::toJson() const
{
    std::vector<core::JsonValue> items;
    for (const ProductionReadinessCheck &c : checks)
        items.push_back(c.toJson());
    // The timestamp is converted to UTC before formatting, so reports made in different time zones
    // can be compared. Counts are widened to qint64 for the JSON value.
    return core::JsonValue::object({
        {QStringLiteral("format"), QStringLiteral("zelto_production_readiness")},
        {QStringLiteral("app_version"), core::applicationVersion},
        {QStringLiteral("database_schema"), qint64(DatabaseService::schemaVersion)},
        {QStringLiteral("generated_at"), generatedAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("production_ready"), productionReady()},
        {QStringLiteral("ready"), qint64(readyCount())},
        {QStringLiteral("warnings"), qint64(warningCount())},
        {QStringLiteral("blockers"), qint64(blockerCount())},
        {QStringLiteral("checks"), core::JsonValue::array(std::move(items))},
    });
}

// Lists the codes in the same order in which run() appends its checks. run() does not read this
// list, so a check that is added, renamed or moved there must be changed here by hand too.
const QStringList &ProductionReadinessService::codes()
{
    static const QStringList list = QStringLiteral(
        "database_schema sqlite_integrity foreign_keys accounting_ledger integrity_checkpoint accounting_minor_units "
        "operational_minor_units accounting_posting_outbox admin_audit_chain sync_conflicts delta_sync_transport "
        "backup_snapshot notification_triggers tax_audit_chain global_audit_chain pdf_unicode_fonts pdf_symbol_fallback "
        "enterprise_scope ai_human_approval recovery_identity")
                                        .split(QLatin1Char(' '));
    return list;
}

// Runs one check at once and appends its result. The `code` argument is used only when the check
// throws; otherwise the code comes from the returned value, so both places must carry the same
// text.
void ProductionReadinessService::_capture(QList<ProductionReadinessCheck> &checks, const QString &code,
                                          const std::function<ProductionReadinessCheck()> &run)
{
    try {
        checks.append(run());
    } catch (...) {
        // An exception counts as a blocker even for a check whose ordinary failure is only a
        // warning, such as sync_conflicts, since its real state is then unknown.
        checks.append({code, Status::blocker, QStringLiteral("error")});
    }
}

ProductionReadinessReport ProductionReadinessService::run(DatabaseService &database, GlobalizationService &globalization,
                                                          const QString &ownerEmail, const QString &shopName) const
{
    SQLite::Database &db = database.database();
    QList<ProductionReadinessCheck> checks;
    const auto n = [](qint64 value) { return QString::number(value); };

    _capture(checks, QStringLiteral("database_schema"), [&] {
        const qint64 version = count(db, QStringLiteral("PRAGMA user_version"));
        // The metric reads found/expected. Any difference blocks, so a database newer than the
        // program fails just as an older one does.
        return check(QStringLiteral("database_schema"), version == DatabaseService::schemaVersion, Status::blocker,
                     QStringLiteral("%1/%2").arg(version).arg(DatabaseService::schemaVersion));
    });
    _capture(checks, QStringLiteral("sqlite_integrity"), [&] {
        const QList<QVariantMap> rows = sql::select(db, QStringLiteral("PRAGMA integrity_check"));
        // SQLite answers with a single row "ok" when it finds no damage, and otherwise with rows
        // describing problems. One row is thus not enough to pass; its text must match too. On
        // failure the metric is the number of rows.
        const bool ok = rows.size() == 1 && !rows.first().isEmpty()
                        && rows.first().first().toString().toLower() == QLatin1String("ok");
        return check(QStringLiteral("sqlite_integrity"), ok, Status::blocker, ok ? QStringLiteral("ok") : n(rows.size()));
    });
    _capture(checks, QStringLiteral("foreign_keys"), [&] {
        const qsizetype rows = sql::select(db, QStringLiteral("PRAGMA foreign_key_check")).size();
        return check(QStringLiteral("foreign_keys"), rows == 0, Status::blocker, n(rows));
    });
    _capture(checks, QStringLiteral("accounting_ledger"), [&] {
        const qsizetype issues = database.validateAccountingIntegrity(QStringLiteral("production_readiness")).size();
        return check(QStringLiteral("accounting_ledger"), issues == 0, Status::blocker, n(issues));
    });
    _capture(checks, QStringLiteral("integrity_checkpoint"), [&] {
        const QList<QVariantMap> runs = database.getAccountingIntegrityRuns();
        // Without any recorded run there is nothing to vouch for the ledger, so an empty list
        // blocks. Otherwise only the first run returned decides, and the metric joins its status
        // and time.
        if (runs.isEmpty())
            return check(QStringLiteral("integrity_checkpoint"), false, Status::blocker, QStringLiteral("missing"));
        const QString status = runs.first().value(QStringLiteral("status")).toString();
        return check(QStringLiteral("integrity_checkpoint"), status == QLatin1String("passed"), Status::blocker,
                     status + QLatin1Char('/') + runs.first().value(QStringLiteral("checked_at")).toString());
    });
    _capture(checks, QStringLiteral("accounting_minor_units"), [&] {
        // Compares the stored integer amounts with the decimal ones scaled by the line's own
        // minor_unit. With minor_unit 2, a debit of 12.34 must have debit_minor 1234; with 0, a
        // debit of 500 must have 500. A value outside 0 to 3 uses the factor 10000.
        const qint64 mismatches = count(db, QStringLiteral(R"SQL(
SELECT COUNT(*) FROM accounting_journal_lines
WHERE debit_minor <> ROUND(debit * (CASE minor_unit WHEN 0 THEN 1 WHEN 1 THEN 10 WHEN 2 THEN 100 WHEN 3 THEN 1000 ELSE 10000 END))
   OR credit_minor <> ROUND(credit * (CASE minor_unit WHEN 0 THEN 1 WHEN 1 THEN 10 WHEN 2 THEN 100 WHEN 3 THEN 1000 ELSE 10000 END))
)SQL"));
        return check(QStringLiteral("accounting_minor_units"), mismatches == 0, Status::blocker, n(mismatches));
    });
    _capture(checks, QStringLiteral("operational_minor_units"), [&] {
        const qsizetype issues = database.validateOperationalMoneyIntegrity().size();
        return check(QStringLiteral("operational_minor_units"), issues == 0, Status::blocker, n(issues));
    });
    _capture(checks, QStringLiteral("accounting_posting_outbox"), [&] {
        const bool dirty = database.isAccountingLedgerDirty();
        return check(QStringLiteral("accounting_posting_outbox"), !dirty, Status::blocker,
                     dirty ? QStringLiteral("dirty") : QStringLiteral("clean"));
    });
    _capture(checks, QStringLiteral("admin_audit_chain"), [&] {
        const qsizetype mismatches = database.verifyAdminAuditChain().size();
        return check(QStringLiteral("admin_audit_chain"), mismatches == 0, Status::blocker, n(mismatches));
    });
    _capture(checks, QStringLiteral("sync_conflicts"), [&] {
        const qint64 open = database.openSyncConflictCount();
        // Open conflicts give a warning rather than a blocker.
        return check(QStringLiteral("sync_conflicts"), open == 0, Status::warning, n(open));
    });
    _capture(checks, QStringLiteral("delta_sync_transport"), [&] {
        const qint64 found = tablesFound(db, {QStringLiteral("sync_change_outbox"), QStringLiteral("sync_entity_revisions"),
                                              QStringLiteral("sync_tombstones"), QStringLiteral("sync_conflicts"),
                                              QStringLiteral("sync_applied_batches")});
        // Queued rows of this entity type must be gone as well as all five tables being present,
        // so the passing metric is "5/0". If the outbox table itself is absent, this query fails
        // and the check ends as "error" instead of showing a table count.
        const qint64 legacy = count(db, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'business_snapshot'"));
        return check(QStringLiteral("delta_sync_transport"), found == 5 && legacy == 0, Status::blocker,
                     QStringLiteral("%1/%2").arg(found).arg(legacy));
    });
    _capture(checks, QStringLiteral("backup_snapshot"), [&] {
        // Performs a real export and parses it. Output that is not valid JSON becomes an empty
        // object, so all 26 required names count as missing and the metric is "0/26". Only the
        // presence of each table key is tested, not its rows.
        const QJsonObject snapshot = QJsonDocument::fromJson(database.exportBackupSnapshot()).object();
        const QJsonObject tables = snapshot.value(QStringLiteral("tables")).toObject();
        qint64 missing = 0;
        for (const QString &table : requiredSnapshotTables())
            missing += tables.contains(table) ? 0 : 1;
        return check(QStringLiteral("backup_snapshot"), missing == 0, Status::blocker,
                     QStringLiteral("%1/%2").arg(tables.size()).arg(missing));
    });
    _capture(checks, QStringLiteral("notification_triggers"), [&] {
        QStringList names;
        // The retention trigger is asked for by its full name because the prefix pattern does not
        // match it.
        for (const QVariantMap &row : sql::select(db, QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'trigger' "
                 "AND (name LIKE 'notification_%' OR name = 'app_notifications_retention')")))
            names << row.value(QStringLiteral("name")).toString();
        // Only these two triggers decide the status; the metric counts every trigger the query
        // matched.
        const bool ready = names.contains(QStringLiteral("notification_products_insert"))
                           && names.contains(QStringLiteral("app_notifications_retention"));
        return check(QStringLiteral("notification_triggers"), ready, Status::blocker, n(names.size()));
    });
    _capture(checks, QStringLiteral("tax_audit_chain"), [&] {
        const qsizetype broken = TaxComplianceService(database).verifyAuditChain().size();
        return check(QStringLiteral("tax_audit_chain"), broken == 0, Status::blocker, n(broken));
    });
    _capture(checks, QStringLiteral("global_audit_chain"), [&] {
        const bool ok = globalization.verifyAuditChain();
        // The verifier gives only a yes or no here, so the "1" on failure is a fixed marker and
        // not a number of broken entries.
        return check(QStringLiteral("global_audit_chain"), ok, Status::blocker, ok ? QStringLiteral("ok") : QStringLiteral("1"));
    });
    _capture(checks, QStringLiteral("pdf_unicode_fonts"), [&] {
        const qint64 regular = fontBytes(QStringLiteral("assets/fonts/NotoNaskhArabic-Regular.ttf"));
        const qint64 bold = fontBytes(QStringLiteral("assets/fonts/NotoNaskhArabic-Bold.ttf"));
        // Each font must exceed the minimum by itself, while the metric is the sum of both. A
        // large sum can therefore still come with a blocker when one font is too small.
        return check(QStringLiteral("pdf_unicode_fonts"), regular > minimumFontBytes && bold > minimumFontBytes,
                     Status::blocker, n(regular + bold));
    });
    _capture(checks, QStringLiteral("pdf_symbol_fallback"), [&] {
        const qint64 bytes = fontBytes(QStringLiteral("assets/fonts/ZeltoInvoice-Bold.ttf"));
        return check(QStringLiteral("pdf_symbol_fallback"), bytes > minimumFontBytes, Status::blocker, n(bytes));
    });
    _capture(checks, QStringLiteral("enterprise_scope"), [&] {
        const qint64 found = tablesFound(db, enterpriseTables());
        // Counts rows whose branch and company do not form an existing pair. If branch 3 belongs
        // to company 1, a row with branch 3 and company 2 is counted. A row with a null in either
        // column is counted too, since null equals nothing in SQL.
        qint64 outside = 0;
        // The table names are the program's own constants.
        for (const QString &table : scopedTables())
            outside += count(db, QStringLiteral("SELECT COUNT(*) FROM \"%1\" t WHERE NOT EXISTS (SELECT 1 FROM enterprise_branches b "
                                                "WHERE b.id = t.branch_id AND b.company_id = t.company_id)")
                                     .arg(table));
        return check(QStringLiteral("enterprise_scope"), found == enterpriseTables().size() && outside == 0, Status::blocker,
                     QStringLiteral("%1/%2").arg(found).arg(outside));
    });
    _capture(checks, QStringLiteral("ai_human_approval"), [&] {
        QStringList columns;
        for (const QVariantMap &row : sql::select(db, QStringLiteral("PRAGMA table_info(ai_accounting_drafts)")))
            columns << row.value(QStringLiteral("name")).toString();
        const qint64 machinePosted =
            count(db, QStringLiteral("SELECT COUNT(*) FROM accounting_journal WHERE LOWER(COALESCE(generated_by, '')) LIKE 'ai%'"));
        // Two conditions must hold: no journal entry has a generated_by starting with "ai" in any
        // letter case, and the drafts table has the columns that record a review. A blocker with
        // "auto-posts:0" therefore points to missing columns.
        const bool reviewed = columns.contains(QStringLiteral("status")) && columns.contains(QStringLiteral("reviewed_by"))
                              && columns.contains(QStringLiteral("reviewed_at")) && columns.contains(QStringLiteral("payload_json"));
        const bool ready = machinePosted == 0 && reviewed;
        return check(QStringLiteral("ai_human_approval"), ready, Status::blocker,
                     ready ? QStringLiteral("review-gated") : QStringLiteral("auto-posts:") + n(machinePosted));
    });

    // Needs no wrapper because it only inspects the two strings passed in. Trimming makes a value
    // of blanks count as empty. The metric says only whether an email was given, which keeps the
    // address itself out of the report.
    const QString email = ownerEmail.trimmed();
    checks.append(check(QStringLiteral("recovery_identity"),
                        email.contains(QLatin1Char('@')) && !shopName.trimmed().isEmpty(), Status::warning,
                        email.isEmpty() ? QStringLiteral("missing") : QStringLiteral("configured")));

    ProductionReadinessReport report;
    report.checks = checks;
    // The time is taken after the last check has finished, so it marks the end of the run.
    report.generatedAt = core::Clock::now();
    return report;
}
