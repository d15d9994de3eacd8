/*
 * Writes the records kept around a service ticket and the master data behind it. Arguments are
 * mostly checked first, and checks that depend on stored rows run next to the write, in the same
 * transaction where several statements belong together. Bad arguments raise ArgumentError, while
 * missing rows or an unsuitable state raise StateError. Contract visits follow a fixed path: a
 * contract is created active, a visit is scheduled within its dates and allowance, and completing
 * that visit raises the contract's used counter.
 */
#include "services/aftersales/after_sales_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <cmath>

// Checklist, attachments and sign-off; technicians, service contracts and their visits.

namespace {

// Largest attachment in decoded bytes, not in base64 characters.
constexpr qint64 attachmentLimit = 2500000;

// Gives an empty string for both a NULL and an absent column, so callers can compare the result
// directly.
QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// Unticking an item clears who completed it and when. The note is overwritten in both directions,
// so an empty one erases the earlier text.
void AfterSalesService::setChecklistCompleted(qint64 itemId, bool completed, const QString &actor,
                                              const QString &note)
{
    const int changed = sql::exec(
        m_database.database(),
        QStringLiteral("UPDATE service_checklist_items SET is_completed = ?, completed_by = ?, completed_at = ?, "
                       "note = ? WHERE id = ?"),
        {completed ? 1 : 0, completed ? actor.trimmed() : QString(),
         completed ? QVariant(core::nowIsoLocal()) : QVariant(), note.trimmed(), itemId});
    // SQLite counts matched rows even if their values stay the same, so ticking an item twice is
    // no error; zero rows means the id is unknown.
    if (changed != 1)
        throw StateError(QStringLiteral("Checklist item was not found"));
}

// Judges by the leading bytes alone and returns an empty string for other content, which
// addAttachment treats as a refusal.
QString AfterSalesService::sniffMediaType(const QByteArray &bytes)
{
    if (bytes.startsWith(QByteArray::fromHex("89504e470d0a1a0a")))
        return QStringLiteral("image/png");
    if (bytes.startsWith(QByteArray::fromHex("ffd8ff")))
        return QStringLiteral("image/jpeg");
    if (bytes.startsWith(QByteArrayLiteral("%PDF-")))
        return QStringLiteral("application/pdf");
    return {};
}

// Runs the cheap checks on kind, prefix and length before decoding, and opens the transaction only
// once the content is accepted. Returns the id of the new row.
qint64 AfterSalesService::addAttachment(qint64 ticketId, const QString &dataUri, const QString &fileName,
                                        const QString &kind, const QString &note)
{
    static const QStringList kinds = {QStringLiteral("intake"),  QStringLiteral("diagnosis"),
                                      QStringLiteral("repair"),  QStringLiteral("quality"),
                                      QStringLiteral("delivery"), QStringLiteral("document")};
    if (!kinds.contains(kind))
        throw ArgumentError(QStringLiteral("Attachment kind is invalid"));
    const QString uri = dataUri.trimmed();
    // Just a first sieve: the declared image subtype is not relied on. A PDF sent as
    // data:image/png passes here and is later stored as application/pdf.
    if (!uri.startsWith(QLatin1String("data:image/")) && !uri.startsWith(QLatin1String("data:application/pdf;base64,")))
        throw ArgumentError(QStringLiteral("Only safe image or PDF attachments are supported"));
    const qsizetype comma = uri.indexOf(QLatin1Char(','));
    if (comma < 0)
        throw ArgumentError(QStringLiteral("Attachment data is invalid"));
    const qint64 payloadLength = uri.size() - comma - 1;
    // Four base64 characters carry three bytes, so the size is estimated, rounded up, without
    // decoding: 3333333 characters give 2500000 and pass, 3333334 give 2500001 and are refused.
    // Padding is counted too, so the estimate can be slightly above the real size.
    if ((payloadLength * 3 + 3) / 4 > attachmentLimit)
        throw ArgumentError(QStringLiteral("Service attachment exceeds the 2.5 MB limit"));
    // Only base64 payloads are taken, and what they hold decides the stored type: a PNG, JPEG or
    // PDF by its leading bytes. Anything else (SVG with its scripts among them) is refused.
    if (!uri.left(comma).endsWith(QLatin1String(";base64")))
        throw ArgumentError(QStringLiteral("Attachment data is invalid"));
    // By default Qt skips characters outside the base64 alphabet; this option makes decoding fail
    // on them instead, so the payload stored below is one that decodes strictly.
    const auto decoded = QByteArray::fromBase64Encoding(uri.mid(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw ArgumentError(QStringLiteral("Attachment data is invalid"));
    const QString mediaType = sniffMediaType(decoded.decoded);
    if (mediaType.isEmpty())
        throw ArgumentError(QStringLiteral("Only safe image or PDF attachments are supported"));
    // The header is rebuilt from the detected type, which drops the caller's label and parameters;
    // the payload text is kept unchanged.
    const QString stored = QStringLiteral("data:") + mediaType + QStringLiteral(";base64,") + uri.mid(comma + 1);

    SQLite::Database &db = m_database.database();
    return sql::transaction<qint64>(db, [&] {
        _ticket(db, ticketId);
        sql::exec(db,
                  QStringLiteral("INSERT INTO service_attachments(ticket_id, kind, file_name, data_uri, note, "
                                 "created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                  {ticketId, kind, fileName.trimmed(), stored, note.trimmed(), core::nowIsoLocal()});
        // Read straight after the insert, because a further insert on this connection would
        // replace the value.
        return sql::lastInsertId(db);
    });
}

// Stores one sign-off per ticket: signing again replaces the name, signature, note and time. The
// ticket's status is checked but not changed.
void AfterSalesService::signOff(qint64 ticketId, const QString &customerName, const QString &note,
                                const QString &signatureData)
{
    const QString name = customerName.trimmed();
    if (name.isEmpty())
        throw ArgumentError(QStringLiteral("Customer sign-off name is required"));
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const QString status = text(_ticket(db, ticketId), "status");
        if (status != QLatin1String("quality_check") && status != QLatin1String("ready")
            && status != QLatin1String("delivered"))
            throw StateError(QStringLiteral("Customer sign-off is not available in this status"));
        // Without signature data the name stands in for it, and the prefix keeps the two apart:
        // Ann is stored as "typed:Ann".
        const QString signature
            = signatureData.trimmed().isEmpty() ? QStringLiteral("typed:") + name : signatureData.trimmed();
        // The upsert needs a unique index on ticket_id; SQLite rejects this ON CONFLICT clause
        // without one.
        sql::exec(db,
                  QStringLiteral("INSERT INTO service_signoffs(ticket_id, customer_name, signature_data, note, "
                                 "signed_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT(ticket_id) DO UPDATE SET "
                                 "customer_name = excluded.customer_name, signature_data = excluded.signature_data, "
                                 "note = excluded.note, signed_at = excluded.signed_at"),
                  {ticketId, name, signature, note.trimmed(), core::nowIsoLocal()});
        // Kept inside the transaction so that the sign-off and its event are saved together or not
        // at all.
        _event(db, QStringLiteral("customer_signoff"), name, status, note, ticketId, status);
    });
}

// The code is stored trimmed and in upper case, so " t7 " becomes "T7". A new technician starts
// active.
qint64 AfterSalesService::createTechnician(const QString &employeeCode, const QString &name, const QString &phone,
                                           const QString &specialization, double hourlyRate)
{
    if (employeeCode.trimmed().isEmpty() || name.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Technician code and name are required"));
    // Written as a negated comparison so that NaN is refused as well; hourlyRate < 0 would let it
    // through.
    if (!(hourlyRate >= 0))
        throw ArgumentError(QStringLiteral("Hourly rate is invalid"));
    SQLite::Database &db = m_database.database();
    sql::exec(db,
              QStringLiteral("INSERT INTO service_technicians(employee_code, name, phone, specialization, "
                             "hourly_rate, is_active, created_at) VALUES (?, ?, ?, ?, ?, 1, ?)"),
              {employeeCode.trimmed().toUpper(), name.trimmed(), phone.trimmed(), specialization.trimmed(), hourlyRate,
               core::nowIsoLocal()});
    return sql::lastInsertId(db);
}

void AfterSalesService::setTechnicianActive(qint64 technicianId, bool active)
{
    SQLite::Database &db = m_database.database();
    // Only deactivation runs the count. Delivered tickets still block it, as just closed and
    // cancelled ones are excluded.
    if (!active
        && sql::scalar(db,
                       QStringLiteral("SELECT COUNT(*) FROM service_tickets WHERE assigned_technician_id = ? AND "
                                      "status NOT IN ('closed', 'cancelled')"),
                       {technicianId})
                   .toLongLong()
            > 0)
        throw StateError(QStringLiteral("Technician still has open service jobs"));
    sql::exec(db, QStringLiteral("UPDATE service_technicians SET is_active = ? WHERE id = ?"),
              {active ? 1 : 0, technicianId});
}

// Copies the customer's current name into the contract, so renaming the customer later leaves this
// row as it was. The used counter starts at 0 and the status at active, which
// scheduleContractVisit requires.
qint64 AfterSalesService::createContract(qint64 customerId, const QString &title, const QString &coverage,
                                         const QDateTime &start, const QDateTime &end, int slaHours,
                                         int includedVisits, double price, const QString &note)
{
    if (title.trimmed().isEmpty() || !start.isValid() || !end.isValid() || end < start)
        throw ArgumentError(QStringLiteral("Service contract dates and title are invalid"));
    // Zero included visits is allowed and means no cap, as the two visit methods below check the
    // allowance only when it is positive. The negated price test also refuses NaN.
    if (slaHours <= 0 || includedVisits < 0 || !(price >= 0))
        throw ArgumentError(QStringLiteral("Service contract values are invalid"));
    SQLite::Database &db = m_database.database();
    return sql::transaction<qint64>(db, [&] {
        // Filtering on is_active gives an inactive customer the same error as an unknown one.
        const QVariant name
            = sql::scalar(db, QStringLiteral("SELECT name FROM customers WHERE id = ? AND is_active = 1"), {customerId});
        if (!name.isValid())
            throw StateError(QStringLiteral("Customer was not found"));
        const QString number = _nextNumber(db, QStringLiteral("SVC"), QStringLiteral("contract"));
        sql::exec(db,
                  QStringLiteral("INSERT INTO service_contracts(contract_no, customer_id, customer_name, title, "
                                 "start_date, end_date, coverage, sla_hours, included_visits, used_visits, price, "
                                 "status, note, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 'active', ?, ?)"),
                  {number, customerId, name, title.trimmed(), core::isoLocal(start), core::isoLocal(end),
                   coverage.trimmed(), slaHours, includedVisits, price, note.trimmed(), core::nowIsoLocal()});
        return sql::lastInsertId(db);
    });
}

// Books a visit without a ticket. The dates and the allowance are checked in the same transaction
// as the insert, so the count and the new row belong together.
qint64 AfterSalesService::scheduleContractVisit(qint64 contractId, const QDateTime &scheduledAt, const QString &note)
{
    SQLite::Database &db = m_database.database();
    return sql::transaction<qint64>(db, [&] {
        const Row contract = sql::selectOne(
            db, QStringLiteral("SELECT * FROM service_contracts WHERE id = ? AND status = 'active'"), {contractId});
        if (contract.isEmpty())
            throw StateError(QStringLiteral("Active service contract was not found"));
        const QDateTime start = QDateTime::fromString(text(contract, "start_date"), Qt::ISODateWithMs);
        const QDateTime end = QDateTime::fromString(text(contract, "end_date"), Qt::ISODateWithMs);
        // Whole days are compared and both ends are included: a contract ending on 31 March at
        // 10:00 still takes a visit that day at 16:00. An invalid scheduledAt has a null date,
        // which sorts before every valid one and is refused.
        const QDate day = scheduledAt.date();
        if (!start.isValid() || !end.isValid() || day < start.date() || day > end.date())
            throw StateError(QStringLiteral("Service visit is outside the contract period"));
        const qint64 included = _id(contract.value(QStringLiteral("included_visits"))).value_or(0);
        // Scheduled visits use up the allowance as well as completed ones: with 4 included, 3
        // completed and 1 scheduled, the next is refused. A visit in another status frees its
        // place.
        if (included > 0
            && sql::scalar(db,
                           QStringLiteral("SELECT COUNT(*) FROM service_contract_visits WHERE contract_id = ? AND "
                                          "status IN ('scheduled', 'completed')"),
                           {contractId})
                       .toLongLong()
                >= included)
            throw StateError(QStringLiteral("Service contract has no remaining included visit"));
        sql::exec(db,
                  QStringLiteral("INSERT INTO service_contract_visits(contract_id, ticket_id, scheduled_at, status, "
                                 "note) VALUES (?, NULL, ?, 'scheduled', ?)"),
                  {contractId, core::isoLocal(scheduledAt), note.trimmed()});
        return sql::lastInsertId(db);
    });
}

// Closes a visit and charges it to its contract. The contract is read without a status filter, so
// a visit booked earlier can still be completed once the contract is no longer active.
void AfterSalesService::completeContractVisit(qint64 visitId, const QString &note)
{
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const Row visit
            = sql::selectOne(db, QStringLiteral("SELECT * FROM service_contract_visits WHERE id = ?"), {visitId});
        if (visit.isEmpty())
            throw StateError(QStringLiteral("Service visit was not found"));
        // Keeps a visit from being completed twice, which would raise used_visits twice.
        if (text(visit, "status") != QLatin1String("scheduled"))
            throw StateError(QStringLiteral("Only a scheduled visit can be completed"));
        const Row contract = sql::selectOne(db, QStringLiteral("SELECT * FROM service_contracts WHERE id = ?"),
                                            {visit.value(QStringLiteral("contract_id"))});
        const qint64 included = _id(contract.value(QStringLiteral("included_visits"))).value_or(0);
        const qint64 used = _id(contract.value(QStringLiteral("used_visits"))).value_or(0);
        // Checks the stored counter rather than counting visit rows: with 4 included, a used value
        // of 3 passes and 4 is refused.
        if (included >= 1 && used >= included)
            throw StateError(QStringLiteral("Service contract has no remaining included visit"));
        // An empty note keeps the one written at scheduling. The note is bound twice because each
        // ? takes its own value.
        sql::exec(db,
                  QStringLiteral("UPDATE service_contract_visits SET status = 'completed', completed_at = ?, "
                                 "note = CASE WHEN ? <> '' THEN ? ELSE note END WHERE id = ?"),
                  {core::nowIsoLocal(), note.trimmed(), note.trimmed(), visitId});
        // Shares the transaction with the status change, so the counter cannot drift from the
        // completed visit. The increment is done in SQL instead of writing back the value read
        // earlier.
        sql::exec(db, QStringLiteral("UPDATE service_contracts SET used_visits = used_visits + 1 WHERE id = ?"),
                  {visit.value(QStringLiteral("contract_id"))});
    });
}
