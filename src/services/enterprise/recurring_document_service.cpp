/*
 * Turns recurring invoice and expense templates into dated occurrences that wait for review, and
 * logs each creation, generation and decision in a hash-linked audit table. A template is
 * validated and stored with its first run date; generateDue then walks that date forward through
 * RecurringSchedulePolicy, writing one occurrence per due day until the date passes today or the
 * template's end. reviewOccurrence moves an occurrence out of the waiting state once, after the
 * manager approval step. Audit rows are written in the same transaction as the change they
 * describe, and verifyAuditChain recomputes their hashes from the stored columns, so the field
 * order used for hashing must match in both places.
 */
#include "services/enterprise/recurring_document_service.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/enterprise/enterprise_intelligence_service.h"
#include "services/globalization/globalization_service.h"

#include <QRegularExpression>

using core::ArgumentError;
using core::JsonValue;
using core::StateError;

namespace {

// The match is case-sensitive: createTemplate lowercases its input before asking, while the
// schedule policy passes the stored value as it stands.
bool isFrequency(const QString &frequency)
{
    static const QStringList known = {QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"),
                                      QStringLiteral("yearly")};
    return known.contains(frequency);
}

// Keeps the first ten characters, so a stored "2024-03-01T00:00:00" still reads as 2024-03-01.
// Text that is empty or not an ISO date gives an invalid QDate.
QDate dateOf(const QVariant &value)
{
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// A payload value as text: a text as it stands, nothing as empty, any other value as JSON.
QString textOf(const JsonValue &value)
{
    if (value.type() == JsonValue::Type::String)
        return value.toString();
    // A number put where text belongs turns into its digits: a currency of 12 becomes "12" and
    // then fails the letters-only pattern in _validatePayload.
    return value.isNull() ? QString() : value.toCompactText();
}

// Goes through the same formatter as the rest of the service, which takes a date and time, so
// midnight is added. Scheduled days, next run dates and the due query therefore share one text
// form.
QString dayText(const QDate &date)
{
    return GlobalizationService::_dateOnly(QDateTime(date, QTime(0, 0)));
}

} // namespace

// ---- schedule ----

QDate RecurringSchedulePolicy::next(const QDate &date, const QString &frequency, int interval, int anchorDay)
{
    // Stored template values reach this point as well, so they are checked on every step. An
    // interval of at least 1 also guarantees that the date moves forward, which the catch-up loop
    // in generateDue relies on to make progress.
    if (!isFrequency(frequency) || interval < 1 || interval > 365)
        throw ArgumentError(QStringLiteral("Invalid recurring schedule"));
    if (frequency == QLatin1String("daily"))
        return date.addDays(interval);
    if (frequency == QLatin1String("weekly"))
        return date.addDays(7 * qint64(interval));
    if (frequency == QLatin1String("monthly"))
        return _calendarMonth(date, interval, anchorDay);
    // A year is counted as twelve months, so it gets the same day clamping: 2024-02-29 with anchor
    // 29 gives 2025-02-28, and returns to the 29th when the walk reaches 2028.
    return _calendarMonth(date, 12 * interval, anchorDay);
}

// Adds months while aiming for the anchor day rather than the day of the incoming date. With
// anchor 31, January 31 gives February 28 or 29, and the next step gives March 31; without the
// anchor the schedule would stay on the shorter day for good.
QDate RecurringSchedulePolicy::_calendarMonth(const QDate &date, int months, int anchorDay)
{
    // Months are counted from zero so that division carries the year: December plus 1 gives 11 + 1
    // = 12, hence one year later and month 12 % 12 + 1 = 1.
    const int count = date.month() - 1 + months;
    const int year = date.year() + count / 12;
    const int month = count % 12 + 1;
    const int days = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, std::clamp(anchorDay, 1, days));
}

// ---- service ----

RecurringDocumentService::RecurringDocumentService(DatabaseService &database, EnterpriseIntelligenceService &enterprise)
    : m_database(database)
    , m_enterprise(enterprise)
{
}

// Throws on the first rule broken and returns nothing. The trimmed, uppercased currency serves
// only the check; createTemplate stores the payload as it was given.
void RecurringDocumentService::_validatePayload(const QString &documentType, const JsonValue &payload)
{
    const JsonValue amount = payload.value(QStringLiteral("amount"));
    const bool numeric = amount.type() == JsonValue::Type::Integer || amount.type() == JsonValue::Type::Real;
    // Separates a value of the wrong type, such as "100" in quotes, from a null amount, which
    // falls through to the error below.
    if (!amount.isNull() && !numeric)
        throw ArgumentError(QStringLiteral("Recurring payload amount must be a number"));
    const QString currency = textOf(payload.value(QStringLiteral("currency"))).trimmed().toUpper();
    static const QRegularExpression currencyPattern(QStringLiteral("^[A-Z]{3,8}$"));
    // Writing the test as not greater than zero rejects zero and negative amounts, and NaN too,
    // since every comparison with NaN is false.
    if (!numeric || !(amount.toReal() > 0) || !currencyPattern.match(currency).hasMatch())
        throw ArgumentError(QStringLiteral("Recurring payload needs a positive amount and currency"));
    if (documentType == QLatin1String("invoice")) {
        const JsonValue customer = payload.value(QStringLiteral("customer_id"));
        const bool customerNumeric
            = customer.type() == JsonValue::Type::Integer || customer.type() == JsonValue::Type::Real;
        // A null customer counts as 0 and fails the lower bound, as do zero and negative numbers.
        // Whether the customer exists is checked later, in createTemplate, where the database is
        // at hand.
        if ((!customer.isNull() && !customerNumeric) || (customerNumeric ? customer.toInteger() : 0) < 1)
            throw ArgumentError(QStringLiteral("Recurring invoice needs a customer"));
    }
    if (documentType == QLatin1String("expense")) {
        if (textOf(payload.value(QStringLiteral("category"))).trimmed().isEmpty())
            throw ArgumentError(QStringLiteral("Recurring expense needs a category"));
    }
}

namespace {

// Appends rows to the one audit chain. The previous hash is read once, inside the caller's
// transaction, and then carried from row to row.
class AuditChain
{
public:
    // Prepares the insert once for reuse over many rows, then picks up the hash of the newest row
    // by id. While an instance is in use, nothing else may append to the table, or two rows would
    // name the same predecessor.
    explicit AuditChain(SQLite::Database &db)
        : m_insert(db, "INSERT INTO recurring_document_audit(entity_type, entity_id, action, actor, reason, "
                       "metadata_json, previous_hash, event_hash, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
    {
        const QVariant last = sql::scalar(
            db, QStringLiteral("SELECT event_hash FROM recurring_document_audit ORDER BY id DESC LIMIT 1"));
        // With no earlier row the chain starts from empty text, which is also the starting value
        // in verifyAuditChain.
        m_previous = last.isValid() && !last.isNull() ? last.toString() : QString();
    }

    void append(const QString &entityType, qint64 entityId, const QString &action, const QString &actor,
                const QString &reason, const JsonValue &metadata)
    {
        // Taken once, because the same timestamp goes into both the hash and the row; a second
        // reading of the clock could make the stored row fail verification.
        const QString createdAt = core::nowIsoUtc();
        const QString metadataJson = metadata.isObject() ? metadata.toCompactText() : QStringLiteral("{}");
        // The hash covers the previous hash first, then the values exactly as they are stored,
        // including the trimmed actor and reason. Changing the order, the separator or the
        // trimming here alone would make verifyAuditChain report the new rows.
        const QString material = QStringList{m_previous,      entityType,       QString::number(entityId), action,
                                             actor.trimmed(), reason.trimmed(), metadataJson,              createdAt}
                                     .join(QLatin1Char('|'));
        const QString hash = QString::fromLatin1(core::crypto::sha256(material.toUtf8()).toHex());
        // SQLite refuses new bindings on a statement that has been stepped until it is reset, so
        // this must come before the bind.
        m_insert.reset();
        sql::bind(m_insert, {entityType, entityId, action, actor.trimmed(), reason.trimmed(), metadataJson, m_previous,
                             hash, createdAt});
        m_insert.exec();
        // Moved on only after the insert has run, so a throwing insert does not leave the chain
        // pointing at a row that was never written.
        m_previous = hash;
    }

private:
    SQLite::Statement m_insert;
    QString m_previous;
};

} // namespace

// Starts a fresh chain for a single entry, reading the last hash from the table again. Call it
// inside the transaction of the change it records; for a batch, one AuditChain saves that repeated
// lookup.
void RecurringDocumentService::_audit(SQLite::Database &db, const QString &entityType, qint64 entityId,
                                      const QString &action, const QString &actor, const QString &reason,
                                      const JsonValue &metadata)
{
    AuditChain(db).append(entityType, entityId, action, actor, reason, metadata);
}

// Walks the table in id order and returns one message per problem; an empty list means that none
// was found, which includes an empty table. A row can be reported twice, once for its link and
// once for its content.
QStringList RecurringDocumentService::verifyAuditChain()
{
    QStringList issues;
    QString previous;
    for (const Row &row :
         sql::select(m_database.database(), QStringLiteral("SELECT * FROM recurring_document_audit ORDER BY id"))) {
        const auto text = [&row](const char *key) { return row.value(QString::fromLatin1(key)).toString(); };
        const QString id = text("id");
        if (text("previous_hash") != previous)
            issues << QStringLiteral("Audit row ") + id + QStringLiteral(" does not follow the previous row");
        const QString material = QStringList{text("previous_hash"), text("entity_type"), text("entity_id"),
                                             text("action"),        text("actor"),       text("reason"),
                                             text("metadata_json"), text("created_at")}
                                     .join(QLatin1Char('|'));
        if (QString::fromLatin1(core::crypto::sha256(material.toUtf8()).toHex()) != text("event_hash"))
            issues << QStringLiteral("Audit row ") + id + QStringLiteral(" hash does not match");
        // Continues from the stored hash even when it did not match, so an edited reason in row 5
        // is reported for row 5 alone. If row 5 is deleted instead, row 6 is reported because it
        // names a hash that row 4 does not have.
        previous = text("event_hash");
    }
    return issues;
}

// Returns the id of the new active template. Code, type and frequency are normalised before the
// checks, so " rent-01 " is stored as "RENT-01". Input errors are thrown before the transaction
// starts; an unknown or inactive customer is found inside it.
qint64 RecurringDocumentService::createTemplate(const QString &actor, const QString &code, const QString &documentType,
                                                const QDateTime &firstRun, const QString &frequency,
                                                const JsonValue &payload, const QString &title)
{
    const QString templateCode = code.trimmed().toUpper();
    const QString type = documentType.trimmed().toLower();
    const QString schedule = frequency.trimmed().toLower();
    static const QRegularExpression codePattern(QStringLiteral("^[A-Z0-9._-]{3,40}$"));
    if (!codePattern.match(templateCode).hasMatch()
        || (type != QLatin1String("invoice") && type != QLatin1String("expense")) || !isFrequency(schedule)
        || title.trimmed().isEmpty() || actor.trimmed().isEmpty() || !firstRun.isValid())
        throw ArgumentError(QStringLiteral("Recurring template is incomplete or invalid"));
    _validatePayload(type, payload);
    // The active company and branch are fixed on the template here, and the listings later filter
    // by them.
    const EnterpriseScope scope = m_enterprise.activeContext();
    SQLite::Database &db = m_database.database();
    return sql::transaction<qint64>(db, [&] {
        // An invoice is made out to a customer on record: a number no customer has (an amount put
        // in its place, say) would bill nobody.
        if (type == QLatin1String("invoice")) {
            const qint64 customer = payload.value(QStringLiteral("customer_id")).toInteger();
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM customers WHERE id = ? AND is_active = 1"), {customer}).isValid())
                throw StateError(QStringLiteral("Recurring invoice customer %1 was not found").arg(customer));
        }
        const QString now = core::nowIsoUtc();
        // The interval is written as 1 and the end date as NULL. The day of the first run becomes
        // the anchor, which lets a monthly template begun on the 31st return to the 31st after a
        // shorter month.
        sql::exec(db,
                  QStringLiteral("INSERT INTO recurring_document_templates(company_id, branch_id, template_code, "
                                 "document_type, title, frequency, interval_count, anchor_day, next_run_on, end_on, "
                                 "payload_json, status, created_by, created_at, updated_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, NULL, ?, 'active', ?, ?, ?)"),
                  {scope.companyId, scope.branchId, templateCode, type, title.trimmed(), schedule,
                   firstRun.date().day(), GlobalizationService::_dateOnly(firstRun), payload.toCompactText(),
                   actor.trimmed(), now, now});
        // Must be read before _audit, whose own insert would replace the last row id.
        const qint64 id = sql::lastInsertId(db);
        _audit(db, QStringLiteral("template"), id, QStringLiteral("create"), actor, {},
               JsonValue::object({{QStringLiteral("code"), templateCode},
                                  {QStringLiteral("document_type"), type},
                                  {QStringLiteral("frequency"), schedule},
                                  {QStringLiteral("interval"), 1}}));
        return id;
    });
}

// Returns the number of occurrences added, over all companies and branches, since the query has no
// scope filter. For a monthly template due 2024-01-31 with anchor 31, a run on 2024-03-05 adds
// January 31 and February 29, then stores 2024-03-31 as the next run.
int RecurringDocumentService::generateDue(const QString &actor)
{
    const QDateTime now = core::Clock::now();
    const QDate today = QDate::fromString(GlobalizationService::_dateOnly(now), Qt::ISODate);
    const QString todayText = dayText(today);
    SQLite::Database &db = m_database.database();
    return sql::transaction<int>(db, [&] {
        int created = 0;
        // The rows are loaded in full before the loop, which updates this same table.
        const Rows due = sql::select(
            db, QStringLiteral("SELECT * FROM recurring_document_templates WHERE status = 'active' AND "
                               "date(next_run_on) <= date(?) AND (end_on IS NULL OR TRIM(end_on) = '' OR "
                               "date(next_run_on) <= date(end_on)) ORDER BY next_run_on, id"),
            {todayText});
        // Shared by all templates of the run so that their entries link up in the order they are
        // written.
        AuditChain audit(db);
        SQLite::Statement insert(db, "INSERT OR IGNORE INTO recurring_document_occurrences(template_id, scheduled_for, "
                                     "document_type, title, payload_snapshot_json, status, generated_at) "
                                     "VALUES (?, ?, ?, ?, ?, 'awaiting_approval', ?)");
        for (const Row &row : due) {
            const qint64 templateId = row.value(QStringLiteral("id")).toLongLong();
            QDate cursor = dateOf(row.value(QStringLiteral("next_run_on")));
            const QString endText = row.value(QStringLiteral("end_on")).toString().trimmed();
            // An invalid date stands for "no end".
            const QDate end = endText.isEmpty() ? QDate() : dateOf(endText);
            const QString frequency = row.value(QStringLiteral("frequency")).toString();
            const int interval = row.value(QStringLiteral("interval_count")).toInt();
            const QVariant anchorValue = row.value(QStringLiteral("anchor_day"));
            // A template without an anchor uses the day of its pending run date.
            const int anchor = anchorValue.isNull() ? cursor.day() : anchorValue.toInt();
            const auto within = [&] { return cursor <= today && (!end.isValid() || cursor <= end); };
            for (int round = 0; round < kCatchUpRounds && within(); ++round) {
                const QString scheduled = dayText(cursor);
                insert.reset();
                // Type, title and payload are copied into the occurrence, so a later change to the
                // template leaves documents already generated as they were.
                sql::bind(insert, {templateId, scheduled, row.value(QStringLiteral("document_type")),
                                   row.value(QStringLiteral("title")), row.value(QStringLiteral("payload_json")),
                                   core::nowIsoUtc()});
                // An insert that SQLite ignores because of a constraint conflict changes no row.
                // Such a day is neither counted nor audited, yet the date below still moves on.
                if (insert.exec() == 1) {
                    audit.append(QStringLiteral("occurrence"), sql::lastInsertId(db), QStringLiteral("generate"),
                                 actor, {},
                                 JsonValue::object({{QStringLiteral("template_id"), templateId},
                                              {QStringLiteral("scheduled_for"), scheduled}}));
                    ++created;
                }
                cursor = RecurringSchedulePolicy::next(cursor, frequency, interval, anchor);
            }
            // Still being due after the permitted rounds raises an error out of the transaction
            // callback, before the template's next run date is updated and before later templates
            // are handled.
            if (within())
                throw StateError(QStringLiteral("Recurring catch-up limit exceeded"));
            const QString nextRun = dayText(cursor);
            // Dates in year-month-day text sort in calendar order. With an end of 2024-03-15 and a
            // next run of 2024-03-31 the template is archived; a next run exactly on the end day
            // keeps it active, because that day is still to be generated.
            const bool archive = !endText.isEmpty() && nextRun > endText;
            sql::exec(db,
                      QStringLiteral("UPDATE recurring_document_templates SET next_run_on = ?, status = CASE WHEN ? "
                                     "THEN 'archived' ELSE status END, updated_at = ? WHERE id = ?"),
                      {nextRun, archive, core::nowIsoUtc(), templateId});
        }
        return created;
    });
}

// Records one final decision on a waiting occurrence. The reason needs at least five characters
// after trimming, and the inputs are checked first so that no manager is asked about a request
// that would fail anyway.
void RecurringDocumentService::reviewOccurrence(const QString &actor, bool approve, qint64 occurrenceId,
                                                const QString &reason, const ManagerCheck &check)
{
    if (actor.trimmed().isEmpty() || reason.trimmed().size() < 5)
        throw ArgumentError(QStringLiteral("Review requires a named actor and clear reason"));
    // Comes before the transaction, so the database is not held in one while the approval is
    // pending.
    m_database._requireManagerApproval(check);
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const QString status = approve ? QStringLiteral("approved") : QStringLiteral("rejected");
        // The status condition makes the decision happen once: a second review, or an unknown id,
        // changes no row and ends in the error below without an audit entry.
        const int changed = sql::exec(db,
                                      QStringLiteral("UPDATE recurring_document_occurrences SET status = ?, "
                                                     "reviewed_by = ?, reviewed_at = ?, review_reason = ? WHERE id = ? "
                                                     "AND status = 'awaiting_approval'"),
                                      {status, actor.trimmed(), core::nowIsoUtc(), reason.trimmed(), occurrenceId});
        if (changed != 1)
            throw StateError(QStringLiteral("Occurrence is missing or was already reviewed"));
        // The new status doubles as the audit action, so the log reads "approved" or "rejected".
        _audit(db, QStringLiteral("occurrence"), occurrenceId, status, actor, reason, JsonValue::object());
    });
}

// Lists the templates of the active company and branch, archived ones included, with the earliest
// next run first.
RecurringDocumentService::Rows RecurringDocumentService::templates()
{
    const EnterpriseScope scope = m_enterprise.activeContext();
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT * FROM recurring_document_templates WHERE company_id = ? AND branch_id = ? "
                                      "ORDER BY next_run_on, title, id"),
                       {scope.companyId, scope.branchId});
}

// Occurrences are inserted without a company or branch of their own, so the scope comes from the
// joined template, which also supplies its code for display. The oldest scheduled day comes first.
RecurringDocumentService::Rows RecurringDocumentService::pendingOccurrences()
{
    const EnterpriseScope scope = m_enterprise.activeContext();
    return sql::select(m_database.database(),
                       QStringLiteral("SELECT o.*, t.template_code FROM recurring_document_occurrences o JOIN "
                                      "recurring_document_templates t ON t.id = o.template_id WHERE o.status = "
                                      "'awaiting_approval' AND t.company_id = ? AND t.branch_id = ? "
                                      "ORDER BY o.scheduled_for, o.id"),
                       {scope.companyId, scope.branchId});
}
