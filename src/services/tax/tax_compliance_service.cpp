/*
 * Maintains tax master data and a hash-chained audit log in the database, and reads both back for
 * lists and a dashboard. A save checks its arguments, opens one transaction, finds the default
 * jurisdiction, writes its row and then appends an audit event in that same transaction, so the
 * row and its event are committed or rolled back together. The event draws its number from a
 * yearly sequence, and its hash covers a canonical JSON text that includes the hash of the event
 * before it. verifyAuditChain rebuilds that text from the stored rows, so writing and checking
 * must agree on key names, rounding and order. Reads tied to the default jurisdiction throw when
 * no active one is found.
 */
#include "services/tax/tax_compliance_service.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/tax/tax_support.h"

#include <algorithm>
#include <cmath>

using tax_support::nullable;
using tax_support::text;

namespace {

// A value of a row or a data map as JSON, keeping integers and reals apart.
core::JsonValue jsonOf(const QVariant &value)
{
    // Covers both an unset variant and a typed null; either becomes a JSON null, so an absent
    // optional id still appears in the audit data under its key.
    if (!value.isValid() || value.isNull())
        return {};
    // The stored type decides the JSON kind, not the value: an integer 5 and a real 5.0 take
    // different branches, and a bool has its own so that it does not turn into 1. Changing a
    // value's type in a caller can therefore change the hashed text.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return core::JsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return core::JsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return core::JsonValue(value.toDouble());
    case QMetaType::QString:
        return core::JsonValue(value.toString());
    // Maps and lists recurse, so a nested value of an unsupported type makes the whole conversion
    // throw.
    case QMetaType::QVariantMap: {
        core::JsonValue object = core::JsonValue::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), jsonOf(it.value()));
        return object;
    }
    // toList also converts a QStringList, which lets both kinds share this branch.
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        core::JsonValue list = core::JsonValue::array();
        for (const QVariant &item : value.toList())
            list.append(jsonOf(item));
        return list;
    }
    // Dates and other Qt types end here, so callers turn them into text first, as the save methods
    // do with _date.
    default:
        throw ArgumentError(QStringLiteral("Unsupported value in canonical JSON: ") + QString::fromLatin1(value.typeName()));
    }
}

// Sorted keys at every depth, reals rounded; a real that is not finite cannot be written.
core::JsonValue normalised(const core::JsonValue &value)
{
    // Builds a new tree instead of changing the input. Members and items are normalised before
    // they are placed in their parent, so the rules hold at every depth.
    switch (value.type()) {
    case core::JsonValue::Type::Object: {
        std::vector<core::JsonValue::Member> members;
        members.reserve(value.members().size());
        for (const auto &[key, member] : value.members())
            members.emplace_back(key, normalised(member));
        // Parsed or hand-built objects may list their members in any order. Sorting gives equal
        // data one single text, which the hashes depend on.
        std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        return core::JsonValue::object(std::move(members));
    }
    // Items keep their order, because the position in a list is part of the data; two lists with
    // the same items in another order hash differently.
    case core::JsonValue::Type::Array: {
        std::vector<core::JsonValue> items;
        items.reserve(value.items().size());
        for (const core::JsonValue &item : value.items())
            items.push_back(normalised(item));
        return core::JsonValue::array(std::move(items));
    }
    case core::JsonValue::Type::Real:
        // JSON has no notation for infinity or NaN, so this must fail before the rounding step.
        if (!std::isfinite(value.toReal()))
            throw ArgumentError(QStringLiteral("A number that is not finite cannot be written as canonical JSON"));
        // Rounding removes binary noise from the hashed text: 0.1 + 0.2 is held as
        // 0.30000000000000004 and becomes 0.3 here.
        return core::JsonValue(TaxComplianceService::_round(value.toReal()));
    // Integers, text, booleans and null have a single form already and pass unchanged.
    default:
        return value;
    }
}

// The hashed material of one audit event.
core::JsonValue eventMaterial(const QString &eventNo, const QString &entityType, qint64 entityId,
                              const QString &action, const QString &actor, const core::JsonValue &data,
                              const QString &previousHash, const QString &createdAt)
{
    // The order of the entries is free, since _canonicalJson sorts them. The key names and the set
    // of keys are not: _audit and verifyAuditChain both hash this object, so renaming, adding or
    // dropping a key makes every event already stored fail verification. The event's own hash
    // cannot be part of it, and the row id is left out too.
    return core::JsonValue::object({
        {QStringLiteral("event_no"), eventNo},
        {QStringLiteral("entity_type"), entityType},
        {QStringLiteral("entity_id"), entityId},
        {QStringLiteral("action"), action},
        {QStringLiteral("actor"), actor},
        {QStringLiteral("data"), data},
        {QStringLiteral("previous_hash"), previousHash},
        {QStringLiteral("created_at"), createdAt},
    });
}

QList<QVariantMap> rows(DatabaseService &database, const QString &query, const sql::Params &params = {})
{
    // The database is fetched from the service on each call; no handle is kept between reads.
    return sql::select(database.database(), query, params);
}

// Inherits the StateError of _jurisdiction, so a caller never continues with a null id when no
// active jurisdiction exists.
QVariant jurisdictionId(SQLite::Database &db) { return TaxComplianceService::_jurisdiction(db).value(QStringLiteral("id")); }

} // namespace

// ---- Canonical JSON, hashing, numbering and the audit chain ----

QString TaxComplianceService::_canonicalJson(const QVariantMap &map)
{
    // Wraps the map in a variant so that jsonOf handles the top level like any nested map; an
    // empty map gives an empty object, not null.
    return _canonicalJson(jsonOf(QVariant(map)));
}

QString TaxComplianceService::_canonicalJson(const core::JsonValue &value)
{
    // Normalising comes first because the text is written from the tree as it stands, with no
    // later chance to sort or round.
    return normalised(value).toCompactText();
}

QString TaxComplianceService::_sha(const QString &text)
{
    return QString::fromLatin1(core::crypto::sha256(text.toUtf8()).toHex());
}

double TaxComplianceService::_round(double value)
{
    // Scales by a million, rounds to a whole number and scales back: 0.1234567 becomes 123456.7,
    // then 123457, then 0.123457.
    return std::round(value * 1000000.0) / 1000000.0;
}

double TaxComplianceService::_number(const QVariant &value)
{
    // A query without a row and a null column both count as zero, which lets dashboard pass its
    // scalars straight in.
    if (!value.isValid() || value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    // Text is refused even if it spells a number, and so is a bool; nothing is parsed here.
    default:
        throw ArgumentError(QStringLiteral("A number was expected"));
    }
}

QVariant TaxComplianceService::_id(const QVariant &value)
{
    // Unlike _number, null is not turned into zero, because 0 would read as a real key while null
    // means no reference.
    if (!value.isValid() || value.isNull())
        return {};
    // Reals need their own path so that the cut to an integer goes through the shared core
    // conversion.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QVariant::fromValue<qint64>(core::integerFromReal(value.toDouble()));
    // Without this call a text such as "12" would slip through, since toLongLong converts it
    // silently.
    _number(value); // refuses what is not a number
    return QVariant::fromValue<qint64>(value.toLongLong());
}

QString TaxComplianceService::_date(const QDateTime &value)
{
    // Takes the date in the value's own time zone and does no conversion, so a moment shortly
    // after local midnight keeps its local day.
    const QDate date = value.date();
    // The zero padding makes text order equal to date order, which the ORDER BY clauses on
    // valid_from and similar columns rely on: "2024-09-30" sorts before "2024-10-01", while
    // "2024-9-30" would not.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Reads the next value, stores that value plus one and returns the value it read. The caller must
// hold a transaction: if it rolls back, the step of the sequence is undone with it and the number
// becomes free again.
QString TaxComplianceService::_nextNumber(SQLite::Database &db, const QString &prefix, const QString &type)
{
    const int year = core::Clock::now().date().year();
    const QString yearText = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    // The year is part of the key, so each type has one row per year and starts again at 1 in a
    // new year. Audit events of 2025 use "phase5_audit_2025".
    const QString key = QStringLiteral("phase5_") + type + QLatin1Char('_') + yearText;
    const QVariant stored = sql::scalar(db, QStringLiteral("SELECT next_value FROM document_sequences WHERE document_type = ?"), {key});
    // An invalid variant means there is no row yet, while a null one means a row whose next_value
    // is null. The difference picks UPDATE or INSERT below, so a row with a null value is repaired
    // and not inserted twice.
    const bool exists = stored.isValid();
    qint64 current = 1;
    if (exists) {
        const double number = stored.isNull() ? 0.0 : stored.toDouble();
        // A null, zero or negative stored value starts at 1, and a fraction is cut off: 7.9 gives
        // 7.
        current = std::clamp<qint64>(qint64(std::trunc(number)), 1, 999999999);
    }
    const QString now = core::nowIsoUtc();
    // next_value holds the number to hand out next, not the last one used. With prefix TAU and a
    // stored 7 in 2025, the row moves to 8 and the caller gets "TAU-2025-000007". A first call
    // returns 1 and inserts 2.
    if (exists)
        sql::exec(db, QStringLiteral("UPDATE document_sequences SET prefix = ?, next_value = ?, padding = 6, updated_at = ? "
                                     "WHERE document_type = ?"),
                  {prefix, current + 1, now, key});
    else
        sql::exec(db, QStringLiteral("INSERT INTO document_sequences(document_type, prefix, next_value, padding, updated_at) "
                                     "VALUES (?, ?, ?, 6, ?)"),
                  {key, prefix, current + 1, now});
    // Six digits is a minimum width, matching the padding stored in the row; 1000000 is written in
    // full with seven.
    return prefix + QLatin1Char('-') + yearText + QLatin1Char('-') + QStringLiteral("%1").arg(current, 6, 10, QLatin1Char('0'));
}

// Must run inside the caller's transaction and after the change it describes, since it needs the
// entity id. Reading the last hash and inserting the new row belong together: another event
// written between them would leave two rows naming the same predecessor.
void TaxComplianceService::_audit(SQLite::Database &db, const QString &action, const QString &actor, qint64 entityId,
                                  const QString &entityType, const QVariantMap &data)
{
    // The highest id is the end of the chain, the same order verifyAuditChain walks. The first
    // event has no predecessor and stores an empty text, which matches the checker's starting
    // value.
    const QVariant last = sql::scalar(db, QStringLiteral("SELECT event_hash FROM tax_audit_events ORDER BY id DESC LIMIT 1"));
    const QString previous = last.isValid() && !last.isNull() ? last.toString() : QString();
    // Taken once, because the hashed time and the stored time must be identical.
    const QString createdAt = core::nowIsoUtc();
    const QString eventNo = _nextNumber(db, QStringLiteral("TAU"), QStringLiteral("audit"));
    const QString dataJson = _canonicalJson(data);
    // The trimmed name is both hashed and stored. Hashing the raw argument would make an actor
    // given with blanks around it fail verification later.
    const QString trimmed = actor.trimmed();
    // The data is parsed back from the text that is about to be stored instead of being taken from
    // the map. The checker can only start from that text, so both sides hash a value that has
    // taken the same way through the parser.
    const QString hash = _sha(_canonicalJson(
        eventMaterial(eventNo, entityType, entityId, action, trimmed, core::JsonValue::parse(dataJson), previous, createdAt)));
    sql::exec(db, QStringLiteral("INSERT INTO tax_audit_events(event_no, entity_type, entity_id, action, actor, "
                                 "event_data_json, previous_hash, event_hash, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {eventNo, entityType, entityId, action, trimmed, dataJson, previous, hash, createdAt});
}

// Walks the whole table in id order and makes two separate tests per row: that it names the hash
// of the row before it, and that its own content still gives its stored hash. A row failing either
// or both is reported once. The cost grows with the length of the log.
QList<QVariantMap> TaxComplianceService::verifyAuditChain()
{
    QList<QVariantMap> issues;
    QString expected;
    for (const QVariantMap &row : rows(m_database, QStringLiteral("SELECT * FROM tax_audit_events ORDER BY id"))) {
        const QString storedPrevious = text(row, "previous_hash");
        const QVariant storedData = row.value(QStringLiteral("event_data_json"));
        // A null column counts as an empty object, which is also what _audit stores for an event
        // without data.
        const core::JsonValue data =
            core::JsonValue::parse(storedData.isNull() ? QStringLiteral("{}") : storedData.toString());
        // Hashes with the stored previous hash, not the expected one, so a broken link alone does
        // not also show up as changed content.
        const QString calculated = _sha(_canonicalJson(eventMaterial(
            text(row, "event_no"), text(row, "entity_type"), row.value(QStringLiteral("entity_id")).toLongLong(),
            text(row, "action"), text(row, "actor"), data, storedPrevious, text(row, "created_at"))));
        const QString storedHash = text(row, "event_hash");
        if (storedPrevious != expected || calculated != storedHash)
            issues.append(QVariantMap{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                      {QStringLiteral("event_no"), row.value(QStringLiteral("event_no"))},
                                      {QStringLiteral("expected_previous_hash"), expected},
                                      {QStringLiteral("stored_previous_hash"), storedPrevious},
                                      {QStringLiteral("calculated_event_hash"), calculated},
                                      {QStringLiteral("stored_event_hash"), storedHash}});
        // Continues from the stored hash, not the calculated one, so damage stays local. If only
        // the data of event 5 is edited, 5 is reported and 6 still links correctly; if event 5 is
        // deleted, 6 is reported because it names a hash that is no longer before it.
        expected = storedHash;
    }
    return issues;
}

// ---- Master data ----

QVariantMap TaxComplianceService::_jurisdiction(SQLite::Database &db)
{
    const QVariant stored = sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = 'tax_default_jurisdiction' LIMIT 1"));
    // The default applies only to a missing or null setting. Any other stored text is trimmed and
    // looked up as it is, so an unknown code ends in the error below instead of falling back.
    const QString code = !stored.isValid() || stored.isNull() ? QStringLiteral("IQ-GCT") : stored.toString().trimmed();
    const QVariantMap row = sql::selectOne(
        db, QStringLiteral("SELECT * FROM tax_jurisdictions WHERE jurisdiction_code = ? AND is_active = 1 ORDER BY id LIMIT 1"),
        {code});
    // A jurisdiction that exists but is inactive is filtered out by the query and ends here too.
    if (row.isEmpty())
        throw StateError(QStringLiteral("An active tax jurisdiction is required"));
    return row;
}

QList<QVariantMap> TaxComplianceService::jurisdictions()
{
    // Needs no default jurisdiction, so this list still loads when the setting names none that is
    // active.
    return rows(m_database, QStringLiteral("SELECT * FROM tax_jurisdictions ORDER BY is_active DESC, name"));
}

QList<QVariantMap> TaxComplianceService::taxCodes()
{
    const QVariant id = jurisdictionId(m_database.database());
    return rows(m_database, QStringLiteral("SELECT * FROM tax_codes WHERE jurisdiction_id = ? ORDER BY is_active DESC, tax_code"), {id});
}

QList<QVariantMap> TaxComplianceService::taxRates()
{
    const QVariant id = jurisdictionId(m_database.database());
    // recoverable_percent and category belong to the code, not the rate, hence the join. It also
    // carries the jurisdiction filter, which is applied to the code.
    return rows(m_database,
                QStringLiteral("SELECT r.*, c.tax_code, c.name AS tax_code_name, c.category, c.recoverable_percent "
                               "FROM tax_rates r JOIN tax_codes c ON c.id = r.tax_code_id WHERE c.jurisdiction_id = ? "
                               "ORDER BY r.is_active DESC, r.valid_from DESC, c.tax_code"),
                {id});
}

QList<QVariantMap> TaxComplianceService::taxExemptions()
{
    const QVariant id = jurisdictionId(m_database.database());
    return rows(m_database,
                QStringLiteral("SELECT * FROM tax_exemptions WHERE jurisdiction_id = ? "
                               "ORDER BY is_active DESC, valid_from DESC, exemption_code"),
                {id});
}

QList<QVariantMap> TaxComplianceService::taxDocuments()
{
    // export_count includes payloads of every status, cancelled ones too. The id breaks ties
    // between documents of one date, which keeps the order, and the cut at 250, stable.
    return rows(m_database,
                QStringLiteral("SELECT d.*, j.jurisdiction_code, j.integration_mode, "
                               "(SELECT COUNT(*) FROM e_invoice_documents e WHERE e.tax_document_id = d.id) AS export_count "
                               "FROM tax_documents d JOIN tax_jurisdictions j ON j.id = d.jurisdiction_id "
                               "ORDER BY d.issue_date DESC, d.id DESC LIMIT 250"));
}

QList<QVariantMap> TaxComplianceService::eInvoices()
{
    return rows(m_database,
                QStringLiteral("SELECT e.*, d.source_no, d.issue_date, d.party_name, d.currency, d.total_amount, "
                               "d.tax_amount, j.integration_mode FROM e_invoice_documents e "
                               "JOIN tax_documents d ON d.id = e.tax_document_id "
                               "JOIN tax_jurisdictions j ON j.id = d.jurisdiction_id "
                               "ORDER BY e.generated_at DESC, e.id DESC LIMIT 250"));
}

QList<QVariantMap> TaxComplianceService::fiscalNotes()
{
    // The left join keeps a note whose source document is not found; its source_no and party_name
    // are then null.
    return rows(m_database,
                QStringLiteral("SELECT n.*, d.source_no, d.party_name FROM fiscal_notes n "
                               "LEFT JOIN tax_documents d ON d.id = n.source_tax_document_id "
                               "ORDER BY n.issue_date DESC, n.id DESC LIMIT 250"));
}

QList<QVariantMap> TaxComplianceService::taxReturns()
{
    return rows(m_database,
                QStringLiteral("SELECT r.*, j.jurisdiction_code, j.integration_mode FROM tax_return_periods r "
                               "JOIN tax_jurisdictions j ON j.id = r.jurisdiction_id "
                               "ORDER BY r.period_end DESC, r.id DESC LIMIT 120"));
}

QList<QVariantMap> TaxComplianceService::auditEvents()
{
    // Shows only the newest 250 events, newest first; checking the chain reads all of them in the
    // opposite order.
    return rows(m_database, QStringLiteral("SELECT * FROM tax_audit_events ORDER BY id DESC LIMIT 250"));
}

QVariantMap TaxComplianceService::partyProfile(const QString &partyType, std::optional<qint64> partyId)
{
    SQLite::Database &db = m_database.database();
    const QVariant id = jurisdictionId(db);
    // The party id is bound twice because in SQL a comparison with null is never true. With no id
    // the first half matches rows whose party_id is null; with an id only the second half can
    // match.
    return sql::selectOne(db,
                          QStringLiteral("SELECT * FROM tax_party_profiles WHERE jurisdiction_id = ? AND party_type = ? "
                                         "AND ((? IS NULL AND party_id IS NULL) OR party_id = ?) ORDER BY id DESC LIMIT 1"),
                          {id, partyType.trimmed(), nullable(partyId), nullable(partyId)});
}

QList<QVariantMap> TaxComplianceService::productTaxProfiles()
{
    const QVariant id = jurisdictionId(m_database.database());
    // The left join keeps a profile whose product row is gone, with a null product_name.
    return rows(m_database,
                QStringLiteral("SELECT p.*, pr.name AS product_name FROM tax_product_profiles p "
                               "LEFT JOIN products pr ON pr.id = p.product_id WHERE p.jurisdiction_id = ? "
                               "ORDER BY p.valid_from DESC, p.id DESC"),
                {id});
}

// Inserts or updates by jurisdiction and code: saving a code that exists overwrites that row and
// returns its id. The update also sets is_active to 1, so saving an inactive exemption again
// switches it back on.
qint64 TaxComplianceService::saveTaxExemption(const QString &actor, const QString &certificateNo,
                                              const QString &description, const QString &exemptionCode,
                                              const QDateTime &validFrom, const std::optional<QDateTime> &validTo)
{
    const QString code = exemptionCode.trimmed();
    const QString reason = description.trimmed();
    if (code.isEmpty() || reason.isEmpty())
        throw ArgumentError(QStringLiteral("Exemption code and reason are required"));
    // An end equal to the start passes, and a missing end is not checked.
    if (validTo && *validTo < validFrom)
        throw ArgumentError(QStringLiteral("Exemption end date cannot precede its start date"));
    SQLite::Database &db = m_database.database();
    return sql::transaction<qint64>(db, [&] {
        const QVariant jurisdiction = jurisdictionId(db);
        const QString now = core::nowIsoUtc();
        const QVariant existing = sql::scalar(
            db, QStringLiteral("SELECT id FROM tax_exemptions WHERE jurisdiction_id = ? AND exemption_code = ?"),
            {jurisdiction, code});
        // A null end date stands for an exemption without a set end.
        const QVariant to = validTo ? QVariant(_date(*validTo)) : QVariant();
        const QVariantMap values{{QStringLiteral("jurisdiction_id"), jurisdiction},
                                 {QStringLiteral("exemption_code"), code},
                                 {QStringLiteral("description"), reason},
                                 {QStringLiteral("certificate_no"), certificateNo.trimmed()},
                                 {QStringLiteral("valid_from"), _date(validFrom)},
                                 {QStringLiteral("valid_to"), to},
                                 {QStringLiteral("is_active"), qint64(1)},
                                 {QStringLiteral("created_at"), now}};
        // Follows the column order of both statements below, with is_active written as a literal
        // in each. The map above carries the same values for the audit event, so a new column has
        // to be added to both.
        const sql::Params params{jurisdiction, code, reason, certificateNo.trimmed(), _date(validFrom), to, now};
        qint64 id = 0;
        if (!existing.isValid()) {
            sql::exec(db, QStringLiteral("INSERT INTO tax_exemptions(jurisdiction_id, exemption_code, description, "
                                         "certificate_no, valid_from, valid_to, is_active, created_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
                      params);
            id = sql::lastInsertId(db);
        } else {
            id = existing.toLongLong();
            // The id goes last, on a copy of the list, to fill the placeholder of the WHERE
            // clause.
            sql::exec(db, QStringLiteral("UPDATE tax_exemptions SET jurisdiction_id = ?, exemption_code = ?, description = ?, "
                                         "certificate_no = ?, valid_from = ?, valid_to = ?, is_active = 1, created_at = ? WHERE id = ?"),
                      sql::Params(params) << id);
        }
        // existing still holds the result of the lookup made before the write, so it tells a
        // creation from an update.
        _audit(db, existing.isValid() ? QStringLiteral("updated") : QStringLiteral("created"), actor, id,
               QStringLiteral("tax_exemption"), values);
        return id;
    });
}

void TaxComplianceService::savePartyProfile(const QString &actor, const QString &address,
                                            std::optional<qint64> defaultExemptionId,
                                            std::optional<qint64> defaultTaxCodeId, const QString &legalName,
                                            const QString &partyType, const QString &registrationStatus,
                                            const QString &taxRegistrationNo, const QString &city,
                                            const QString &nationalId, std::optional<qint64> partyId)
{
    static const QStringList types{QStringLiteral("business"), QStringLiteral("customer"), QStringLiteral("supplier")};
    static const QStringList statuses{QStringLiteral("registered"), QStringLiteral("unregistered"),
                                      QStringLiteral("exempt"), QStringLiteral("unknown")};
    if (!types.contains(partyType))
        throw ArgumentError(QStringLiteral("Tax party type is invalid"));
    // Only the business itself may come without an id; its profile is then stored and found by a
    // null party_id.
    if (partyType != QLatin1String("business") && !partyId)
        throw ArgumentError(QStringLiteral("Customer or supplier identity is required"));
    if (!statuses.contains(registrationStatus))
        throw ArgumentError(QStringLiteral("Tax registration status is invalid"));
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const QVariantMap jurisdiction = _jurisdiction(db);
        const QVariant jurisdictionKey = jurisdiction.value(QStringLiteral("id"));
        // Uses the same null-aware match as partyProfile, since a plain comparison would never
        // find the business profile and each save would insert another.
        const QVariant existing = sql::scalar(
            db, QStringLiteral("SELECT id FROM tax_party_profiles WHERE jurisdiction_id = ? AND party_type = ? "
                               "AND ((? IS NULL AND party_id IS NULL) OR party_id = ?) ORDER BY id LIMIT 1"),
            {jurisdictionKey, partyType, nullable(partyId), nullable(partyId)});
        const QString now = core::nowIsoUtc();
        // The profile belongs to the jurisdiction's country.
        QString country = text(jurisdiction, "country_code").trimmed().toUpper();
        // Reached only when the jurisdiction row has a null or blank country code.
        if (country.isEmpty())
            country = QStringLiteral("IQ");
        QVariantMap values{{QStringLiteral("jurisdiction_id"), jurisdictionKey},
                           {QStringLiteral("party_type"), partyType},
                           {QStringLiteral("party_id"), nullable(partyId)},
                           {QStringLiteral("legal_name"), legalName.trimmed()},
                           {QStringLiteral("tax_registration_no"), taxRegistrationNo.trimmed()},
                           {QStringLiteral("national_id"), nationalId.trimmed()},
                           {QStringLiteral("registration_status"), registrationStatus},
                           {QStringLiteral("default_tax_code_id"), nullable(defaultTaxCodeId)},
                           {QStringLiteral("default_exemption_id"), nullable(defaultExemptionId)},
                           {QStringLiteral("address"), address.trimmed()},
                           {QStringLiteral("city"), city.trimmed()},
                           {QStringLiteral("country_code"), country},
                           {QStringLiteral("electronic_address"), QString()},
                           {QStringLiteral("updated_at"), now}};
        // Holds the fourteen values both statements share, in column order. The fifteenth differs:
        // the insert appends now for created_at, the update appends the id for its WHERE clause.
        // That is why created_at comes last in the insert, and why an update leaves it unchanged.
        const sql::Params params{jurisdictionKey, partyType, nullable(partyId), legalName.trimmed(),
                                 taxRegistrationNo.trimmed(), nationalId.trimmed(), registrationStatus,
                                 nullable(defaultTaxCodeId), nullable(defaultExemptionId), address.trimmed(),
                                 city.trimmed(), country, QString(), now};
        qint64 id = 0;
        if (!existing.isValid()) {
            sql::exec(db, QStringLiteral("INSERT INTO tax_party_profiles(jurisdiction_id, party_type, party_id, legal_name, "
                                         "tax_registration_no, national_id, registration_status, default_tax_code_id, "
                                         "default_exemption_id, address, city, country_code, electronic_address, updated_at, "
                                         "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      sql::Params(params) << now);
            id = sql::lastInsertId(db);
        } else {
            id = existing.toLongLong();
            sql::exec(db, QStringLiteral("UPDATE tax_party_profiles SET jurisdiction_id = ?, party_type = ?, party_id = ?, "
                                         "legal_name = ?, tax_registration_no = ?, national_id = ?, registration_status = ?, "
                                         "default_tax_code_id = ?, default_exemption_id = ?, address = ?, city = ?, "
                                         "country_code = ?, electronic_address = ?, updated_at = ? WHERE id = ?"),
                      sql::Params(params) << id);
        }
        _audit(db, existing.isValid() ? QStringLiteral("updated") : QStringLiteral("created"), actor, id,
               QStringLiteral("tax_party_profile"), values);
    });
}

void TaxComplianceService::assignProductTaxProfile(const QString &actor, const QString &classificationNote,
                                                   const QString &commodityCode, std::optional<qint64> exemptionId,
                                                   qint64 productId, std::optional<qint64> purchaseTaxCodeId,
                                                   std::optional<qint64> salesTaxCodeId, const QDateTime &validFrom)
{
    // Either code alone is enough, so a product that is only sold or only bought can be given a
    // profile; the missing one is stored as null.
    if (!salesTaxCodeId && !purchaseTaxCodeId)
        throw ArgumentError(QStringLiteral("At least one product tax code is required"));
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const QVariant jurisdiction = jurisdictionId(db);
        const QString now = core::nowIsoUtc();
        const QString from = _date(validFrom);
        // Adds a row on each call and never updates one, so earlier assignments stay as history
        // and productTaxProfiles lists the latest valid_from first.
        sql::exec(db, QStringLiteral("INSERT INTO tax_product_profiles(jurisdiction_id, product_id, sales_tax_code_id, "
                                     "purchase_tax_code_id, exemption_id, commodity_code, classification_note, valid_from, "
                                     "valid_to, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)"),
                  {jurisdiction, productId, nullable(salesTaxCodeId), nullable(purchaseTaxCodeId), nullable(exemptionId),
                   commodityCode.trimmed(), classificationNote.trimmed(), from, now, now});
        const qint64 id = sql::lastInsertId(db);
        _audit(db, QStringLiteral("created"), actor, id, QStringLiteral("tax_product_profile"),
               {{QStringLiteral("product_id"), productId},
                {QStringLiteral("sales_tax_code_id"), nullable(salesTaxCodeId)},
                {QStringLiteral("purchase_tax_code_id"), nullable(purchaseTaxCodeId)},
                {QStringLiteral("valid_from"), from}});
    });
}

QVariantMap TaxComplianceService::dashboard()
{
    // Checks the full chain on each call, so this is the slow part of the dashboard on a long log.
    const QList<QVariantMap> issues = verifyAuditChain();
    SQLite::Database &db = m_database.database();
    // Passes through _number, which is why even the counts come back as reals.
    const auto figure = [&](const char *query) { return _number(sql::scalar(db, QString::fromLatin1(query))); };
    QVariantMap out;
    // Rates created by 'system' are left out, so the figure is zero until someone else adds an
    // active rate.
    out.insert(QStringLiteral("configured_rates"),
               figure("SELECT COUNT(*) FROM tax_rates WHERE is_active = 1 AND created_by <> 'system'"));
    out.insert(QStringLiteral("draft_documents"), figure("SELECT COUNT(*) FROM tax_documents WHERE status = 'draft'"));
    out.insert(QStringLiteral("final_documents"), figure("SELECT COUNT(*) FROM tax_documents WHERE status = 'finalized'"));
    out.insert(QStringLiteral("e_invoices"), figure("SELECT COUNT(*) FROM e_invoice_documents WHERE status <> 'cancelled'"));
    out.insert(QStringLiteral("rejected_e_invoices"),
               figure("SELECT COUNT(*) FROM e_invoice_documents WHERE status = 'rejected'"));
    out.insert(QStringLiteral("open_returns"),
               figure("SELECT COUNT(*) FROM tax_return_periods WHERE status NOT IN ('locked', 'voided')"));
    // SUM over no rows is null in SQL, hence the COALESCE. The statuses differ from those of
    // open_returns: a locked return still adds to the tax due but is no longer open, and a voided
    // one counts in neither.
    out.insert(QStringLiteral("net_tax_due"),
               figure("SELECT COALESCE(SUM(net_tax_due), 0) FROM tax_return_periods "
                      "WHERE status IN ('calculated', 'approved', 'filed', 'locked')"));
    out.insert(QStringLiteral("audit_events"), figure("SELECT COUNT(*) FROM tax_audit_events"));
    out.insert(QStringLiteral("audit_chain_valid"), issues.isEmpty());
    out.insert(QStringLiteral("audit_issues"), int(issues.size()));
    return out;
}
