/*
 * Carries a service ticket from intake to the customer's answer on the estimate, and guards its
 * status moves up to closing or cancelling. Apart from createTicket, the writes share one shape:
 * inside a transaction they load the ticket, test its status, update the row and append a history
 * event. transitionTicket follows the table in allowedTargets, while diagnose, submitEstimate and
 * decideEstimate test the status themselves and set the next one. An estimate runs in order:
 * recalculateEstimate gives the figures, submitEstimate stores them, decideEstimate approves or
 * cancels. Both ways to cancel pass through _releaseTicketReservations.
 */
#include "services/aftersales/after_sales_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/number_checks.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QHash>

#include <algorithm>
#include <cmath>

// Ticket intake, numbering, the status machine, assignment, diagnosis and estimates.

namespace {

// Quantities are doubles, so sums of fractions can leave a tiny residue where zero is meant: 0.1 +
// 0.2 - 0.3 is about 0.00000000000000006. A difference up to this size counts as nothing
// outstanding.
constexpr double partTolerance = 0.0001;

// createTicket compares against these exactly, case included, so "Repair" is refused. A type added
// here gets the general checklist of intakeChecklist unless it is given a branch there.
const QStringList ticketTypes = {QStringLiteral("repair"), QStringLiteral("rma"), QStringLiteral("installation"),
                                 QStringLiteral("maintenance")};
// A priority added here gets the 48 hours of promiseHours unless it is given its own branch there.
const QStringList priorities = {QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"),
                                QStringLiteral("urgent")};

// A missing column and an SQL NULL both come back as an empty string, so callers need only one
// emptiness test.
QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.toString();
}

// createTicket stores these titles as required items, and transitionTicket refuses "ready" while
// one of them is open. Changing the list affects new tickets only, because the titles are copied
// into rows at intake.
QStringList intakeChecklist(const QString &type)
{
    if (type == QLatin1String("installation"))
        return {QStringLiteral("Physical installation verified"), QStringLiteral("Power and connectivity tested"),
                QStringLiteral("Customer handover completed")};
    if (type == QLatin1String("rma"))
        return {QStringLiteral("Serial and warranty evidence verified"),
                QStringLiteral("Fault reproduced and documented"),
                QStringLiteral("Replacement or return decision recorded")};
    // Repair and maintenance both end here; createTicket has already refused unknown types.
    return {QStringLiteral("Intake condition compared"), QStringLiteral("Primary fault resolved"),
            QStringLiteral("Final function and safety test passed")};
}

// These are elapsed hours, with nights and weekends counted: an urgent ticket opened at 10:00 is
// promised for 18:00 the same day, a high one for 24 hours later.
int promiseHours(const QString &priority)
{
    if (priority == QLatin1String("urgent"))
        return 8;
    if (priority == QLatin1String("high"))
        return 24;
    if (priority == QLatin1String("low"))
        return 72;
    // Reached by "normal", the one accepted priority without a branch above.
    return 48;
}

// Used at intake, where the name is not needed. assignTechnician runs a similar query of its own
// because it writes the technician's name into the history.
void requireActiveTechnician(SQLite::Database &db, qint64 technicianId)
{
    if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM service_technicians WHERE id = ? AND is_active = 1"),
                     {technicianId})
             .isValid())
        throw StateError(QStringLiteral("Active technician was not found"));
}

} // namespace

// Reads an id or whole number through double, so that an integer, a real 7.0 and the text "7.0"
// all give 7. NULL, a missing column and text that is not a number give no value, which callers
// must keep apart from id 0.
std::optional<qint64> AfterSalesService::_id(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // The fraction is cut off, not rounded: 12.9 gives 12.
    return qint64(std::trunc(number));
}

// Unlike _id, this turns NULL, missing and unreadable values into 0, so the result cannot tell "no
// value" from a real zero.
double AfterSalesService::_number(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0;
}

// Takes the next number of a yearly series from document_sequences and advances the counter. Call
// it inside the transaction that stores the document, as createTicket does, so that the counter
// and the document are written together.
QString AfterSalesService::_nextNumber(SQLite::Database &db, const QString &prefix, const QString &kind)
{
    const QString year = QString::number(core::Clock::now().date().year());
    // The year is part of the key, so each kind starts again at 1 when the clock's year changes,
    // for example with the key service_ticket_2030.
    const QString key = QStringLiteral("service_") + kind + QLatin1Char('_') + year;
    const QString now = core::nowIsoLocal();
    const QVariantMap row = sql::selectOne(
        db, QStringLiteral("SELECT next_value FROM document_sequences WHERE document_type = ? LIMIT 1"), {key});
    // The stored next_value is the number to hand out next time. The first call of a year uses 1
    // and inserts 2; the second reads 2, uses it and stores 3.
    qint64 value = 1;
    if (row.isEmpty()) {
        sql::exec(db,
                  QStringLiteral("INSERT INTO document_sequences(document_type, prefix, next_value, padding, "
                                 "updated_at) VALUES (?, ?, 2, 6, ?)"),
                  {key, prefix, now});
    } else {
        // A NULL or unreadable counter counts as 1, and a zero or negative one is raised to 1.
        value = std::clamp<qint64>(_id(row.value(QStringLiteral("next_value"))).value_or(1), 1, 999999999);
        sql::exec(db,
                  QStringLiteral("UPDATE document_sequences SET next_value = ?, prefix = ?, updated_at = ? "
                                 "WHERE document_type = ?"),
                  {value + 1, prefix, now, key});
    }
    // Six digits is a minimum width: 42 becomes JOB-2030-000042, while 1234567 is printed in full.
    // The width is set here and is not read from the padding column.
    return prefix + QLatin1Char('-') + year + QLatin1Char('-') + QStringLiteral("%1").arg(value, 6, 10, QLatin1Char('0'));
}

// Opens no transaction of its own; callers run it inside theirs, so that the history row goes in
// with the change it describes. Actions that leave the status alone pass the same value as
// fromStatus and toStatus. Mind the argument order: action, actor and fromStatus come before the
// note, and toStatus is last.
void AfterSalesService::_event(SQLite::Database &db, const QString &action, const QString &actor,
                               const QString &fromStatus, const QString &note, qint64 ticketId,
                               const QString &toStatus)
{
    sql::exec(db,
              QStringLiteral("INSERT INTO service_ticket_events(ticket_id, from_status, to_status, action, note, "
                             "actor, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {ticketId, fromStatus, toStatus, action, note.trimmed(), actor.trimmed(), core::nowIsoLocal()});
}

// Throws when the id has no row, so callers can use the result without an emptiness test. Called
// inside the transaction of a write, it supplies the status on which that write's checks rest.
AfterSalesService::Row AfterSalesService::_ticket(SQLite::Database &db, qint64 ticketId)
{
    const Row row = sql::selectOne(db, QStringLiteral("SELECT * FROM service_tickets WHERE id = ?"), {ticketId});
    if (row.isEmpty())
        throw StateError(QStringLiteral("Service ticket was not found"));
    return row;
}

// Closed and cancelled have no entry, so they yield an empty list, as does an unknown status, and
// transitionTicket then refuses every move. No status lists itself, so repeating a move is refused
// too.
QStringList AfterSalesService::allowedTargets(const QString &status)
{
    static const QHash<QString, QStringList> targets = {
        {QStringLiteral("draft"), {QStringLiteral("received"), QStringLiteral("cancelled")}},
        {QStringLiteral("received"),
         {QStringLiteral("diagnosed"), QStringLiteral("in_progress"), QStringLiteral("cancelled")}},
        {QStringLiteral("diagnosed"),
         {QStringLiteral("awaiting_approval"), QStringLiteral("approved"), QStringLiteral("in_progress"),
          QStringLiteral("cancelled")}},
        {QStringLiteral("awaiting_approval"), {QStringLiteral("approved"), QStringLiteral("cancelled")}},
        {QStringLiteral("approved"),
         {QStringLiteral("in_progress"), QStringLiteral("awaiting_parts"), QStringLiteral("cancelled")}},
        {QStringLiteral("awaiting_parts"), {QStringLiteral("in_progress"), QStringLiteral("cancelled")}},
        {QStringLiteral("in_progress"),
         {QStringLiteral("awaiting_parts"), QStringLiteral("quality_check"), QStringLiteral("cancelled")}},
        {QStringLiteral("quality_check"), {QStringLiteral("ready"), QStringLiteral("in_progress")}},
        {QStringLiteral("ready"), {QStringLiteral("delivered"), QStringLiteral("in_progress")}},
        {QStringLiteral("delivered"), {QStringLiteral("closed")}},
    };
    return targets.value(status);
}

// The result depends on the columns the row carries: without product_name it falls back to brand
// and model. Each part is trimmed and blanks are skipped, so a ticket with only the model "200"
// gives "200" without a leading space.
QString AfterSalesService::deviceText(const QVariantMap &ticket)
{
    const QString product = ticket.value(QStringLiteral("product_name")).toString().trimmed();
    if (!product.isEmpty())
        return product;
    QStringList named;
    for (const char *column : {"brand", "model"}) {
        const QString part = ticket.value(QLatin1String(column)).toString().trimmed();
        if (!part.isEmpty())
            named << part;
    }
    return named.join(QLatin1Char(' '));
}

qint64 AfterSalesService::createTicket(qint64 customerId, const QString &ticketType, const QString &priority,
                                       const QString &issue, const QString &intakeCondition,
                                       const QString &accessories, const QString &brand, const QString &model,
                                       const QString &serialNo, std::optional<qint64> productId,
                                       std::optional<qint64> technicianId, const QString &actor)
{
    // Type, priority and issue are checked before the transaction opens, because they need no data
    // from the database.
    if (!ticketTypes.contains(ticketType) || !priorities.contains(priority))
        throw ArgumentError(QStringLiteral("Service type or priority is invalid"));
    if (issue.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Customer issue is required"));

    SQLite::Database &db = m_database.database();
    // The customer, product and technician checks, the job number, the ticket, its checklist and
    // the first event share one transaction. The customer's name and phone and the product's name
    // are copied into the ticket, so it keeps what was true at intake.
    return sql::transaction<qint64>(db, [&] {
        const Row customer = sql::selectOne(
            db, QStringLiteral("SELECT name, phone FROM customers WHERE id = ? AND is_active = 1"), {customerId});
        if (customer.isEmpty())
            throw StateError(QStringLiteral("Customer was not found"));

        // One reading of the clock serves the warranty test, the opening time and the promise, so
        // these cannot disagree by a moment.
        const QDateTime now = core::Clock::now();
        const QString serial = serialNo.trimmed();
        std::optional<qint64> product = productId;
        QString productName;
        QVariant sourceInvoice;
        QString warranty = QStringLiteral("unknown");
        if (!serial.isEmpty()) {
            // Must come before the query: SQLite cannot prepare a statement that calls
            // service_serial_key until the connection knows that function.
            _allowSerialKey(db);
            // When several stored serials share a key, the one with the lowest id wins. The
            // right-hand side goes through serialKey as well, so both sides are compared in the
            // same form.
            const Row found = sql::selectOne(
                db,
                QStringLiteral("SELECT s.product_id, s.invoice_id, s.warranty_ends_at, p.name FROM product_serials s "
                               "JOIN products p ON p.id = s.product_id "
                               "WHERE service_serial_key(s.serial_number) = ? ORDER BY s.id LIMIT 1"),
                {serialKey(serial)});
            if (!found.isEmpty()) {
                // A known serial decides the product, replacing the productId the caller passed. A
                // serial that is not found keeps the caller's choice, and the warranty stays
                // "unknown".
                product = _id(found.value(QStringLiteral("product_id")));
                productName = text(found, "name");
                sourceInvoice = found.value(QStringLiteral("invoice_id"));
                const QDateTime ends = QDateTime::fromString(text(found, "warranty_ends_at").trimmed(), Qt::ISODateWithMs);
                // A warranty that ends exactly now still counts as running. A known serial with an
                // empty or unreadable end date is recorded as out of warranty, not as unknown.
                warranty = ends.isValid() && ends >= now ? QStringLiteral("in_warranty")
                                                         : QStringLiteral("out_of_warranty");
            }
        }
        // Runs when the serial gave no name, which is mainly the case of a product picked by hand;
        // an id without a product row is refused here.
        if (product && productName.isEmpty()) {
            const QVariant name = sql::scalar(db, QStringLiteral("SELECT name FROM products WHERE id = ?"), {*product});
            if (!name.isValid())
                throw StateError(QStringLiteral("Product was not found"));
            productName = name.toString();
        }
        const QString promised = core::isoLocal(now.addSecs(qint64(promiseHours(priority)) * 3600));
        if (technicianId)
            requireActiveTechnician(db, *technicianId);

        const QString number = _nextNumber(db, QStringLiteral("JOB"), QStringLiteral("ticket"));
        const QString nowText = core::isoLocal(now);
        // The ticket starts as "received", so the "draft" entry of allowedTargets plays no part
        // for tickets made here. A missing product, technician or source invoice is bound as an
        // invalid QVariant, to be stored as NULL instead of id 0.
        sql::exec(db,
                  QStringLiteral("INSERT INTO service_tickets(ticket_no, ticket_type, customer_id, customer_name, "
                                 "customer_phone, product_id, product_name, serial_no, brand, model, issue, "
                                 "intake_condition, accessories, asset_notes, contract_id, source_invoice_id, "
                                 "warranty_status, priority, status, assigned_technician_id, opened_at, promised_at, "
                                 "created_by, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', NULL, ?, "
                                 "?, ?, 'received', ?, ?, ?, ?, ?)"),
                  {number, ticketType, customerId, text(customer, "name"), text(customer, "phone"),
                   product ? QVariant(*product) : QVariant(), productName, serial, brand.trimmed(), model.trimmed(),
                   issue.trimmed(), intakeCondition.trimmed(), accessories.trimmed(), sourceInvoice, warranty, priority,
                   technicianId ? QVariant(*technicianId) : QVariant(), nowText, promised, actor.trimmed(), nowText});
        // Has to be read before the checklist and event inserts below, since SQLite's last row id
        // moves on with each insert.
        const qint64 ticketId = sql::lastInsertId(db);
        for (const QString &title : intakeChecklist(ticketType))
            sql::exec(db,
                      QStringLiteral("INSERT INTO service_checklist_items(ticket_id, title, is_required, "
                                     "is_completed) VALUES (?, ?, 1, 0)"),
                      {ticketId, title});
        _event(db, QStringLiteral("created"), actor, {}, issue, ticketId, QStringLiteral("received"));
        return ticketId;
    });
}

// Runs inside the caller's transaction, before the ticket is marked cancelled. It first refuses if
// parts are still out, then frees what was reserved but never consumed. With 5 reserved, 2
// consumed and 2 returned, nothing is out, so reserved_qty drops to 2 and the other 3 are let go.
void AfterSalesService::_releaseTicketReservations(SQLite::Database &db, qint64 ticketId)
{
    const double out = _number(sql::scalar(
        db, QStringLiteral("SELECT COALESCE(SUM(consumed_qty - returned_qty), 0) FROM service_job_parts "
                           "WHERE ticket_id = ?"),
        {ticketId}));
    if (out > partTolerance)
        throw StateError(QStringLiteral("Consumed service parts must be returned before cancellation"));
    // Lowering reserved_qty to consumed_qty, not to zero, keeps the record of what was used. Rows
    // with nothing left to free are not touched and keep their status.
    sql::exec(db,
              QStringLiteral("UPDATE service_job_parts SET reserved_qty = consumed_qty, status = 'released', "
                             "updated_at = ? WHERE ticket_id = ? AND reserved_qty > consumed_qty"),
              {core::nowIsoLocal(), ticketId});
}

// The table in allowedTargets is tested first, then the conditions of the target status, and only
// then is the row written. Nothing here touches estimate_status, so a move to or from
// "awaiting_approval" by this route leaves it as it was.
void AfterSalesService::transitionTicket(qint64 ticketId, const QString &status, const QString &actor,
                                         const QString &note)
{
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const Row ticket = _ticket(db, ticketId);
        const QString current = text(ticket, "status");
        if (!allowedTargets(current).contains(status))
            throw StateError(QStringLiteral("Service status transition is not allowed"));
        // These two checks are needed because a ticket can reach "in_progress" straight from
        // "received", or "diagnosed" through this method, without a diagnosis text or a
        // technician.
        if (status == QLatin1String("quality_check")) {
            if (text(ticket, "diagnosis").trimmed().isEmpty())
                throw StateError(QStringLiteral("Diagnosis is required before quality check"));
            if (!_id(ticket.value(QStringLiteral("assigned_technician_id"))))
                throw StateError(QStringLiteral("A technician must be assigned before quality check"));
        } else if (status == QLatin1String("ready")) {
            // Looks for one open required item, so optional items do not hold the ticket back, and
            // a ticket without required items passes.
            if (sql::scalar(db,
                            QStringLiteral("SELECT 1 FROM service_checklist_items WHERE ticket_id = ? AND "
                                           "is_required = 1 AND is_completed = 0 LIMIT 1"),
                            {ticketId})
                    .isValid())
                throw StateError(QStringLiteral("Required quality checklist is incomplete"));
            if (sql::scalar(db,
                            QStringLiteral("SELECT 1 FROM service_job_labor WHERE ticket_id = ? AND "
                                           "status = 'in_progress' LIMIT 1"),
                            {ticketId})
                    .isValid())
                throw StateError(QStringLiteral("In-progress labor must be completed first"));
        } else if (status == QLatin1String("delivered")) {
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM service_signoffs WHERE ticket_id = ?"), {ticketId})
                     .isValid())
                throw StateError(QStringLiteral("Customer sign-off is required before delivery"));
        } else if (status == QLatin1String("cancelled")) {
            // Throws while consumed parts are still out, which stops the cancellation before the
            // status is written.
            _releaseTicketReservations(db, ticketId);
        }
        const QString now = core::nowIsoLocal();
        // The numbered parameters let one bound status and time serve several columns. started_at
        // keeps its first value when work is resumed, whereas completed_at is replaced each time
        // the ticket becomes ready again after rework.
        sql::exec(db,
                  QStringLiteral("UPDATE service_tickets SET status = ?1, updated_at = ?2, "
                                 "started_at = CASE WHEN ?1 = 'in_progress' AND (started_at IS NULL OR started_at = '') "
                                 "THEN ?2 ELSE started_at END, "
                                 "completed_at = CASE WHEN ?1 = 'ready' THEN ?2 ELSE completed_at END, "
                                 "delivered_at = CASE WHEN ?1 = 'delivered' THEN ?2 ELSE delivered_at END, "
                                 "closed_at = CASE WHEN ?1 IN ('closed', 'cancelled') THEN ?2 ELSE closed_at END "
                                 "WHERE id = ?3"),
                  {status, now, ticketId});
        _event(db, QStringLiteral("status_changed"), actor, current, note, ticketId, status);
    });
}

// Allowed in any status but closed and cancelled, including a change of technician during the
// work. The status stays as it is, and the technician's name goes into the history as the event's
// note.
void AfterSalesService::assignTechnician(qint64 ticketId, qint64 technicianId, const QString &actor)
{
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const Row ticket = _ticket(db, ticketId);
        const QString status = text(ticket, "status");
        if (status == QLatin1String("closed") || status == QLatin1String("cancelled"))
            throw StateError(QStringLiteral("Closed service ticket cannot be assigned"));
        const QVariant name = sql::scalar(
            db, QStringLiteral("SELECT name FROM service_technicians WHERE id = ? AND is_active = 1"), {technicianId});
        if (!name.isValid())
            throw StateError(QStringLiteral("Active technician was not found"));
        sql::exec(db, QStringLiteral("UPDATE service_tickets SET assigned_technician_id = ?, updated_at = ? WHERE id = ?"),
                  {technicianId, core::nowIsoLocal(), ticketId});
        _event(db, QStringLiteral("technician_assigned"), actor, status, name.toString(), ticketId, status);
    });
}

// Can be repeated: the new texts replace the earlier diagnosis and resolution, and an empty
// resolution clears the stored one. The replaced diagnosis remains readable in its event, but the
// resolution is not copied there.
void AfterSalesService::diagnose(qint64 ticketId, const QString &actor, const QString &diagnosis,
                                 const QString &resolution)
{
    if (diagnosis.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Diagnosis is required"));
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const QString status = text(_ticket(db, ticketId), "status");
        if (status != QLatin1String("received") && status != QLatin1String("diagnosed")
            && status != QLatin1String("in_progress"))
            throw StateError(QStringLiteral("Ticket cannot be diagnosed in its current status"));
        // Only a received ticket moves on. A diagnosis written during the work leaves the ticket
        // "in_progress", so that it is not sent back a step.
        const QString next = status == QLatin1String("received") ? QStringLiteral("diagnosed") : status;
        sql::exec(db,
                  QStringLiteral("UPDATE service_tickets SET diagnosis = ?, resolution = ?, status = ?, updated_at = ? "
                                 "WHERE id = ?"),
                  {diagnosis.trimmed(), resolution.trimmed(), next, core::nowIsoLocal(), ticketId});
        _event(db, QStringLiteral("diagnosed"), actor, status, diagnosis, ticketId, next);
    });
}

// Computes the figures without storing them, so it can serve as a preview. Parts count at their
// reserved quantity times unit price, leaving out released rows; labour leaves out cancelled rows.
// With parts 200, labour 100, discount 50 and a rate of 10, the subtotal is 300, the tax 25 and
// the total 275.
QVariantMap AfterSalesService::recalculateEstimate(qint64 ticketId, double discount, double taxRate)
{
    // Finite figures are limited below; NaN or an infinity would make every total NaN.
    core::finiteNumber(QStringLiteral("Discount"), discount);
    core::finiteNumber(QStringLiteral("Tax rate"), taxRate);
    SQLite::Database &db = m_database.database();
    const double parts = _number(sql::scalar(
        db, QStringLiteral("SELECT COALESCE(SUM(reserved_qty * unit_price), 0) FROM service_job_parts "
                           "WHERE ticket_id = ? AND status <> 'released'"),
        {ticketId}));
    const double labor = _number(sql::scalar(
        db, QStringLiteral("SELECT COALESCE(SUM(total), 0) FROM service_job_labor WHERE ticket_id = ? AND "
                           "status <> 'cancelled'"),
        {ticketId}));
    // Called only for its exception: for an unknown ticket the sums above are simply 0 and would
    // pass for an empty estimate.
    _ticket(db, ticketId);
    const double subtotal = parts + labor;
    // The discount cannot exceed the subtotal, so 400 off 300 becomes 300 and the total is 0; a
    // negative discount becomes 0. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp does not permit.
    const double cut = std::clamp(discount, 0.0, std::max(0.0, subtotal));
    const double rate = std::clamp(taxRate, 0.0, 100.0);
    // The tax is taken after the discount, and the rate is a percentage: 10 means 10 %, not a
    // factor.
    const double tax = rate * (subtotal - cut) / 100;
    return {{QStringLiteral("parts"), parts},       {QStringLiteral("labor"), labor},
            {QStringLiteral("subtotal"), subtotal}, {QStringLiteral("discount"), cut},
            {QStringLiteral("tax_rate"), rate},     {QStringLiteral("tax"), tax},
            {QStringLiteral("total"), subtotal - cut + tax}};
}

// An estimate that is already awaiting approval may be sent again; the new figures then replace
// the stored ones. The discount and rate are stored as limited by recalculateEstimate, not as
// typed.
void AfterSalesService::submitEstimate(qint64 ticketId, const QString &actor, double discount, double taxRate)
{
    const QVariantMap figures = recalculateEstimate(ticketId, discount, taxRate);
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const QString status = text(_ticket(db, ticketId), "status");
        if (status != QLatin1String("diagnosed") && status != QLatin1String("awaiting_approval"))
            throw StateError(QStringLiteral("Estimate can only be sent after diagnosis"));
        const double total = figures.value(QStringLiteral("total")).toDouble();
        sql::exec(db,
                  QStringLiteral("UPDATE service_tickets SET parts_estimate = ?, labor_estimate = ?, discount = ?, "
                                 "tax_rate = ?, total_estimate = ?, estimate_status = 'sent', "
                                 "status = 'awaiting_approval', updated_at = ? WHERE id = ?"),
                  {figures.value(QStringLiteral("parts")), figures.value(QStringLiteral("labor")),
                   figures.value(QStringLiteral("discount")), figures.value(QStringLiteral("tax_rate")), total,
                   core::nowIsoLocal(), ticketId});
        // The note holds the total with two decimals, 275 as "275.00", while the ticket row keeps
        // the unrounded figure.
        _event(db, QStringLiteral("estimate_sent"), actor, status, QString::number(total, 'f', 2), ticketId,
               QStringLiteral("awaiting_approval"));
    });
}

// The customer's name is required for a refusal as well as for an approval. A refusal ends the
// job: the ticket becomes cancelled, under the same parts rule as in transitionTicket.
void AfterSalesService::decideEstimate(qint64 ticketId, const QString &actor, bool approved,
                                       const QString &customerName, const QString &note)
{
    if (customerName.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Customer approval name is required"));
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const Row ticket = _ticket(db, ticketId);
        // Both tests are needed, because transitionTicket can put a ticket into
        // "awaiting_approval" without an estimate having been sent.
        if (text(ticket, "status") != QLatin1String("awaiting_approval")
            || text(ticket, "estimate_status") != QLatin1String("sent"))
            throw StateError(QStringLiteral("Service estimate is not awaiting approval"));
        if (!approved)
            _releaseTicketReservations(db, ticketId);
        const QString now = core::nowIsoLocal();
        const QString status = approved ? QStringLiteral("approved") : QStringLiteral("cancelled");
        // Exactly one of the two times is set: approved_at for an approval, closed_at for a
        // refusal. The other is bound as an invalid QVariant to clear it.
        sql::exec(db,
                  QStringLiteral("UPDATE service_tickets SET estimate_status = ?, status = ?, "
                                 "customer_approval_name = ?, approval_note = ?, approved_at = ?, closed_at = ?, "
                                 "updated_at = ? WHERE id = ?"),
                  {approved ? QStringLiteral("approved") : QStringLiteral("rejected"), status, customerName.trimmed(),
                   note.trimmed(), approved ? QVariant(now) : QVariant(), approved ? QVariant() : QVariant(now), now,
                   ticketId});
        _event(db, approved ? QStringLiteral("estimate_approved") : QStringLiteral("estimate_rejected"), actor,
               QStringLiteral("awaiting_approval"), note, ticketId, status);
    });
}
