/*
 * Answers questions about after-sales work by running SELECT statements on the connection held by
 * m_database and returning the rows as maps. The ticket query feeds both the list and the job
 * card; ticketDetails narrows it to one ticket and adds the rows of the per-ticket methods. The
 * dashboard counts are computed in SQL and then reused by diagnosticSnapshot, which adds three
 * consistency counts and writes everything as JSON text. The ticket query and the dashboard share
 * one SQL condition for late tickets, so both judge lateness alike. Serial search depends on an
 * SQL function that must be registered on the connection before its query is prepared.
 */
#include "services/aftersales/after_sales_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <sqlite3.h>

#include <algorithm>

// The read side: ticket list and job card, team and contracts, serial history, dashboard and the
// diagnostic snapshot. Single statements; nothing is changed.

namespace {

// The open tickets past their promise time; ?1 is the current local time as ISO text.
const char *const breachedSql
    = "(t.promised_at IS NOT NULL AND t.promised_at <> '' AND t.promised_at < ?1 "
      "AND t.status NOT IN ('delivered', 'closed', 'cancelled'))";

// SQL callback that runs the C++ serialKey on a column value, so stored serials and the searched
// one are folded by the same rule. SQLite's built-in lower() folds ASCII letters only and would
// disagree on other alphabets.
void serialKeyOf(sqlite3_context *context, int, sqlite3_value **values)
{
    // NULL stays NULL, and in SQL a NULL never equals a key, so tickets without a serial drop out
    // of the search.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Fetch the text before asking for its byte count: the conversion to UTF-8 can change the
    // length.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    const QByteArray key = AfterSalesService::serialKey(QString::fromUtf8(text, sqlite3_value_bytes(values[0]))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; key is destroyed when this callback
    // returns.
    sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

} // namespace

// Trims the ends and folds case, so " AB-12 " and "ab-12" both become "ab-12". Spaces and hyphens
// inside the serial are kept and still distinguish two serials.
QString AfterSalesService::serialKey(const QString &serial)
{
    return serial.trimmed().toCaseFolded();
}

// Registers service_serial_key on this connection unless it is already there. Call it before
// preparing a statement that uses the function; a failed registration throws StateError.
void AfterSalesService::_allowSerialKey(SQLite::Database &db)
{
    // Made once per connection: making it again would expire the connection's prepared statements.
    sqlite3_stmt *probe = nullptr;
    // Preparing resolves function names without running anything, so success here means the
    // function already exists.
    const bool known = sqlite3_prepare_v2(db.getHandle(), "SELECT service_serial_key(NULL)", -1, &probe, nullptr) == SQLITE_OK;
    // Finalizing a null statement does nothing, so a failed probe needs no separate branch.
    sqlite3_finalize(probe);
    if (known)
        return;
    // SQLITE_DETERMINISTIC promises that equal input gives equal output, which lets SQLite reuse
    // results. serialKey must therefore depend on nothing but its argument.
    const int done = sqlite3_create_function_v2(db.getHandle(), "service_serial_key", 1,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, serialKeyOf, nullptr,
                                                nullptr, nullptr);
    if (done != SQLITE_OK)
        throw StateError(QString::fromUtf8(sqlite3_errstr(done)));
}

// Each filter that is left out is passed as an empty QVariant, which the query tests with IS NULL
// to switch that filter off. An empty string is not the same as no filter: it would look for
// tickets whose value is ''.
AfterSalesService::Rows AfterSalesService::tickets(const std::optional<QString> &ticketType,
                                                   const std::optional<QString> &status,
                                                   std::optional<qint64> ticketId, int limit)
{
    // Parts and labor are summed in subqueries, because joining both tables would multiply their
    // rows and inflate the totals. Each part line is floored at zero: 5 consumed and 2 returned at
    // price 10 gives 30, while 1 consumed and 2 returned gives 0 rather than a credit. The left
    // joins keep tickets that have no technician, contract or invoice. Urgent tickets come first,
    // and an unlisted priority sorts last.
    const QString query = QStringLiteral(R"SQL(
SELECT t.*, tech.name AS technician_name, c.contract_no AS contract_no, i.invoice_no AS invoice_no,
       COALESCE(i.is_voided, 0) AS invoice_voided,
       COALESCE((SELECT SUM(MAX(p.consumed_qty - p.returned_qty, 0) * p.unit_price) FROM service_job_parts p
                 WHERE p.ticket_id = t.id), 0) AS parts_actual,
       COALESCE((SELECT SUM(l.total) FROM service_job_labor l WHERE l.ticket_id = t.id AND l.status <> 'cancelled'), 0)
         AS labor_actual,
       CASE WHEN %1 THEN 1 ELSE 0 END AS sla_breached
FROM service_tickets t
LEFT JOIN service_technicians tech ON tech.id = t.assigned_technician_id
LEFT JOIN service_contracts c ON c.id = t.contract_id
LEFT JOIN invoices i ON i.id = t.invoice_id
WHERE (?2 IS NULL OR t.ticket_type = ?2) AND (?3 IS NULL OR t.status = ?3) AND (?4 IS NULL OR t.id = ?4)
ORDER BY CASE t.priority WHEN 'urgent' THEN 0 WHEN 'high' THEN 1 WHEN 'normal' THEN 2 ELSE 3 END,
         t.opened_at DESC, t.id DESC
LIMIT ?5
)SQL")
                              .arg(QString::fromLatin1(breachedSql));
    // The values follow ?1 to ?5, with ?1 used inside the shared lateness condition, so that
    // condition and this order must change together. A limit of 0 becomes 1 and 5000 becomes 2000.
    return sql::select(m_database.database(), query,
                       {core::nowIsoLocal(), ticketType ? QVariant(*ticketType) : QVariant(),
                        status ? QVariant(*status) : QVariant(), ticketId ? QVariant(*ticketId) : QVariant(),
                        std::clamp(limit, 1, 2000)});
}

// Builds the whole job card from separate queries, starting with the ticket so that an unknown id
// throws before the lists are read.
QVariantMap AfterSalesService::ticketDetails(qint64 ticketId)
{
    Row ticket;
    for (const Row &row : tickets(std::nullopt, std::nullopt, ticketId, 1)) {
        if (_id(row.value(QStringLiteral("id"))) == ticketId)
            ticket = row;
    }
    if (ticket.isEmpty())
        throw StateError(QStringLiteral("Service ticket was not found"));
    const auto list = [](const Rows &rows) {
        QVariantList items;
        for (const Row &row : rows)
            items.append(row);
        return items;
    };
    // Yields no row or one, since signOff overwrites the existing record of a ticket.
    const Rows signoff = sql::select(m_database.database(),
                                     QStringLiteral("SELECT * FROM service_signoffs WHERE ticket_id = ?"), {ticketId});
    return {{QStringLiteral("ticket"), ticket},
            {QStringLiteral("parts"), list(jobParts(ticketId))},
            {QStringLiteral("labor"), list(jobLabor(ticketId))},
            {QStringLiteral("checklist"), list(checklist(ticketId))},
            {QStringLiteral("events"), list(events(ticketId))},
            {QStringLiteral("attachments"), list(attachments(ticketId))},
            {QStringLiteral("signoff"), list(signoff)}};
}

// net_consumed uses the same floor at zero as parts_actual in the ticket query; change both
// together.
AfterSalesService::Rows AfterSalesService::jobParts(qint64 ticketId)
{
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT p.*, w.code AS warehouse_code, w.name AS warehouse_name, "
                                      "MAX(p.consumed_qty - p.returned_qty, 0) AS net_consumed FROM service_job_parts p "
                                      "LEFT JOIN warehouses w ON w.id = p.warehouse_id WHERE p.ticket_id = ? ORDER BY p.id"),
                       {ticketId});
}

// Cancelled lines are listed here but left out of labor_actual, so adding up these rows can give a
// higher total.
AfterSalesService::Rows AfterSalesService::jobLabor(qint64 ticketId)
{
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT l.*, tech.name AS technician_name FROM service_job_labor l "
                                      "LEFT JOIN service_technicians tech ON tech.id = l.technician_id "
                                      "WHERE l.ticket_id = ? ORDER BY l.id"),
                       {ticketId});
}

AfterSalesService::Rows AfterSalesService::checklist(qint64 ticketId)
{
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT * FROM service_checklist_items WHERE ticket_id = ? "
                                      "ORDER BY is_required DESC, id"),
                       {ticketId});
}

// The id breaks ties between events stored with the same time, keeping the newest first.
AfterSalesService::Rows AfterSalesService::events(qint64 ticketId)
{
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT * FROM service_ticket_events WHERE ticket_id = ? "
                                      "ORDER BY created_at DESC, id DESC"),
                       {ticketId});
}

// Every column is read, including the complete data URI, so a ticket with several files returns a
// large result.
AfterSalesService::Rows AfterSalesService::attachments(qint64 ticketId)
{
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT * FROM service_attachments WHERE ticket_id = ? "
                                      "ORDER BY created_at DESC, id DESC"),
                       {ticketId});
}

// Passing 0 makes the first half of the condition true and switches the active filter off. A
// delivered ticket still counts in open_jobs, by the same rule setTechnicianActive uses to refuse
// deactivation.
AfterSalesService::Rows AfterSalesService::technicians(bool activeOnly)
{
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT tech.*, (SELECT COUNT(*) FROM service_tickets t WHERE "
                                      "t.assigned_technician_id = tech.id AND t.status NOT IN ('closed', 'cancelled')) "
                                      "AS open_jobs FROM service_technicians tech WHERE (? = 0 OR tech.is_active = 1) "
                                      "ORDER BY tech.is_active DESC, tech.name"),
                       {activeOnly ? 1 : 0});
}

AfterSalesService::Rows AfterSalesService::contracts()
{
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT c.*, (SELECT COUNT(*) FROM service_contract_visits v WHERE "
                                      "v.contract_id = c.id AND v.status = 'scheduled') AS scheduled_visits "
                                      "FROM service_contracts c ORDER BY c.end_date DESC, c.id DESC"));
}

// The ticket is left-joined because scheduleContractVisit stores visits with a NULL ticket_id, and
// an inner join would hide them.
AfterSalesService::Rows AfterSalesService::contractVisits()
{
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT v.*, c.contract_no, c.customer_name, t.ticket_no FROM "
                                      "service_contract_visits v JOIN service_contracts c ON c.id = v.contract_id "
                                      "LEFT JOIN service_tickets t ON t.id = v.ticket_id "
                                      "ORDER BY v.scheduled_at DESC, v.id DESC"));
}

AfterSalesService::Rows AfterSalesService::serialHistory(const QString &serial)
{
    const QString wanted = serialKey(serial);
    // A blank search would otherwise match the tickets whose stored serial is blank.
    if (wanted.isEmpty())
        return {};
    // Must come before the select, which cannot be prepared while the function is unknown to the
    // connection.
    _allowSerialKey(m_database.database());
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT t.*, tech.name AS technician_name, i.invoice_no AS invoice_no "
                                      "FROM service_tickets t LEFT JOIN service_technicians tech ON "
                                      "tech.id = t.assigned_technician_id LEFT JOIN invoices i ON i.id = t.invoice_id "
                                      "WHERE service_serial_key(t.serial_no) = ? ORDER BY t.opened_at DESC, t.id DESC"),
                       {wanted});
}

// All figures come from one statement and so describe the same state of the database. A delivered
// ticket counts as open but not as breached, because the two conditions exclude different
// statuses.
QVariantMap AfterSalesService::dashboard()
{
    SQLite::Database &db = m_database.database();
    // Revenue selects invoices by id instead of joining tickets, so an invoice of 100 shared by
    // two tickets adds 100, not 200. Voided invoices are skipped. Contracts are compared as plain
    // dates with >=, so the end date itself still counts.
    const QVariantMap row = sql::selectOne(
        db, QStringLiteral(R"SQL(
SELECT
  (SELECT COUNT(*) FROM service_tickets WHERE status NOT IN ('closed', 'cancelled')) AS open,
  (SELECT COUNT(*) FROM service_tickets WHERE status NOT IN ('closed', 'cancelled') AND priority = 'urgent') AS urgent,
  (SELECT COUNT(*) FROM service_tickets t WHERE %1) AS sla_breached,
  (SELECT COUNT(*) FROM service_tickets WHERE status = 'awaiting_approval') AS awaiting_approval,
  (SELECT COUNT(*) FROM service_tickets WHERE status = 'ready') AS ready,
  (SELECT COUNT(*) FROM service_contracts WHERE status = 'active' AND date(end_date) >= ?2) AS active_contracts,
  (SELECT COALESCE(SUM(i.total), 0) FROM invoices i WHERE COALESCE(i.is_voided, 0) = 0
     AND i.id IN (SELECT invoice_id FROM service_tickets WHERE invoice_id IS NOT NULL)) AS service_revenue
)SQL")
                .arg(QString::fromLatin1(breachedSql)),
        {core::nowIsoLocal(), core::Clock::nowUtc().date().toString(Qt::ISODate)});
    QVariantMap result;
    // These keys must match the column aliases in the query: a name that is not found turns into 0
    // without an error.
    for (const char *key : {"open", "urgent", "sla_breached", "awaiting_approval", "ready", "active_contracts"})
        result.insert(QString::fromLatin1(key), row.value(QString::fromLatin1(key)).toLongLong());
    result.insert(QStringLiteral("service_revenue"), _number(row.value(QStringLiteral("service_revenue"))));
    return result;
}

QString AfterSalesService::diagnosticSnapshot()
{
    const QVariantMap board = dashboard();
    SQLite::Database &db = m_database.database();
    const auto count = [&db](const char *query) {
        return sql::scalar(db, QString::fromLatin1(query)).toLongLong();
    };
    core::JsonValue dashboardJson = core::JsonValue::object();
    // Repeats the key list of dashboard(), so a new counter has to be added to its query and to
    // both lists.
    for (const char *key : {"open", "urgent", "sla_breached", "awaiting_approval", "ready", "active_contracts"})
        dashboardJson.insert(QString::fromLatin1(key), board.value(QString::fromLatin1(key)).toLongLong());
    dashboardJson.insert(QStringLiteral("service_revenue"), board.value(QStringLiteral("service_revenue")).toDouble());
    core::JsonValue snapshot = core::JsonValue::object();
    // Schema and phase are fixed literals, not values read from the database.
    snapshot.insert(QStringLiteral("schema"), 58);
    snapshot.insert(QStringLiteral("phase"), 3);
    snapshot.insert(QStringLiteral("module"), "after_sales_service");
    snapshot.insert(QStringLiteral("generated_at"), core::nowIsoUtc());
    snapshot.insert(QStringLiteral("dashboard"), dashboardJson);
    // The margin of 0.0001 absorbs floating-point rounding: with 2 reserved, 2.00005 consumed
    // passes and 2.001 is counted.
    snapshot.insert(QStringLiteral("invalid_part_balances"),
                    count("SELECT COUNT(*) FROM service_job_parts WHERE consumed_qty > reserved_qty + 0.0001 "
                          "OR returned_qty > consumed_qty + 0.0001"));
    // Tickets with a NULL customer_id are counted too, since no customer row can match them.
    snapshot.insert(QStringLiteral("orphan_tickets"),
                    count("SELECT COUNT(*) FROM service_tickets t WHERE NOT EXISTS "
                          "(SELECT 1 FROM customers c WHERE c.id = t.customer_id)"));
    // Covers ready and the statuses after it, where a required check should no longer be open;
    // cancelled tickets are not looked at.
    snapshot.insert(QStringLiteral("ready_with_incomplete_required_checks"),
                    count("SELECT COUNT(*) FROM service_tickets t WHERE t.status IN ('ready', 'delivered', 'closed') "
                          "AND EXISTS (SELECT 1 FROM service_checklist_items c WHERE c.ticket_id = t.id "
                          "AND c.is_required = 1 AND c.is_completed = 0)"));
    return snapshot.toIndentedText();
}
