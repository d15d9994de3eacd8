/*
 * Maps one admin action row between a variant map and a typed record. Reading and writing use the
 * same column names, so renaming a column means changing both methods.
 */
#include "models/audit_records.h"

using namespace records;

// The fallbacks passed here equal the member defaults, so a default-built record and the fallbacks
// agree.
AdminActionLogRecord AdminActionLogRecord::fromMap(const QVariantMap &row)
{
    AdminActionLogRecord r;
    r.id = idAnyNumber(row, "id");
    r.entityType = text(row, "entity_type", {});
    r.entityId = integer(row, "entity_id", 0);
    r.entityNo = text(row, "entity_no", {});
    r.action = text(row, "action", {});
    r.reason = text(row, "reason", {});
    r.note = text(row, "note", {});
    r.actor = text(row, "actor", {});
    r.cashEffect = real(row, "cash_effect", 0);
    r.stockEffect = real(row, "stock_effect", 0);
    // Falls back to an empty JSON object because an empty string would not parse as JSON.
    r.metadataJson = text(row, "metadata_json", QStringLiteral("{}"));
    r.createdAt = records::date(row, "created_at");
    return r;
}

// The optional id goes through idValue, since a record may not have one yet.
QVariantMap AdminActionLogRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("entity_type"), entityType },
        { QStringLiteral("entity_id"), entityId },
        { QStringLiteral("entity_no"), entityNo },
        { QStringLiteral("action"), action },
        { QStringLiteral("reason"), reason },
        { QStringLiteral("note"), note },
        { QStringLiteral("actor"), actor },
        { QStringLiteral("cash_effect"), cashEffect },
        { QStringLiteral("stock_effect"), stockEffect },
        { QStringLiteral("metadata_json"), metadataJson },
        { QStringLiteral("created_at"), dateValue(createdAt) },
    };
}
