#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/json_text.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <QCryptographicHash>

// The writer and the verifier of the hash-chained administrative action log: every row carries its
// position in the chain, the hash of the row before and the SHA-256 of its own material
// (_adminAuditHashMaterial, admin_audit_chain.cpp).

namespace {

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A negative zero is stored and read back as 0, so it would hash differently on verification.
double withoutNegativeZero(double value)
{
    return value == 0 ? 0.0 : value;
}

core::JsonValue withoutNegativeZero(const core::JsonValue &value)
{
    using core::JsonValue;
    switch (value.type()) {
    case JsonValue::Type::Real:
        return JsonValue(withoutNegativeZero(value.toReal()));
    case JsonValue::Type::Array: {
        JsonValue items = JsonValue::array();
        for (const JsonValue &item : value.items())
            items.append(withoutNegativeZero(item));
        return items;
    }
    case JsonValue::Type::Object: {
        JsonValue members = JsonValue::object();
        for (const JsonValue::Member &member : value.members())
            members.insert(member.first, withoutNegativeZero(member.second));
        return members;
    }
    default:
        return value;
    }
}

} // namespace

void DatabaseService::_insertAdminAction(SQLite::Database &db, const QString &action,
                                         const QString &actor, qint64 entityId,
                                         const QString &entityNo, const QString &entityType,
                                         const core::JsonValue &metadata, const QString &reason,
                                         const QString &note, double rawCashEffect, double rawStockEffect)
{
    const double cashEffect = withoutNegativeZero(rawCashEffect);
    const double stockEffect = withoutNegativeZero(rawStockEffect);
    const QVariantMap last = sql::selectOne(
        db, QStringLiteral("SELECT sequence_no, event_hash FROM admin_action_log "
                           "ORDER BY sequence_no DESC, id DESC LIMIT 1"));
    const qint64 sequenceNo = last.isEmpty() ? 1 : store::integer(last, "sequence_no", 0) + 1;
    const QString previousHash = last.isEmpty() ? QString() : store::text(last, "event_hash");

    const core::JsonValue metadataObject
        = metadata.isObject() ? withoutNegativeZero(metadata) : core::JsonValue::object();
    QVariantMap row;
    row.insert(QStringLiteral("entity_type"), entityType);
    row.insert(QStringLiteral("entity_id"), entityId);
    row.insert(QStringLiteral("entity_no"), entityNo);
    row.insert(QStringLiteral("action"), action);
    row.insert(QStringLiteral("reason"), reason.trimmed());
    row.insert(QStringLiteral("note"), note.trimmed());
    row.insert(QStringLiteral("actor"), actor.trimmed());
    row.insert(QStringLiteral("cash_effect"), cashEffect);
    row.insert(QStringLiteral("stock_effect"), stockEffect);
    row.insert(QStringLiteral("metadata_json"), metadataObject.toCompactText());
    row.insert(QStringLiteral("created_at"), core::nowIsoLocal());
    const QString eventHash = sha256Hex(_adminAuditHashMaterial(row, sequenceNo, previousHash));

    sql::exec(db,
              QStringLiteral(
                  "INSERT INTO admin_action_log(entity_type, entity_id, entity_no, action, reason, "
                  "note, actor, cash_effect, stock_effect, metadata_json, created_at, sequence_no, "
                  "previous_hash, event_hash, hash_algorithm) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SHA-256')"),
              {row.value(QStringLiteral("entity_type")), row.value(QStringLiteral("entity_id")),
               row.value(QStringLiteral("entity_no")), row.value(QStringLiteral("action")),
               row.value(QStringLiteral("reason")), row.value(QStringLiteral("note")),
               row.value(QStringLiteral("actor")), cashEffect, stockEffect,
               row.value(QStringLiteral("metadata_json")), row.value(QStringLiteral("created_at")),
               sequenceNo, previousHash, eventHash});
}

QStringList DatabaseService::verifyAdminAuditChain()
{
    QStringList reports;
    qint64 expected = 1;
    QString previous;
    const QList<QVariantMap> rows = sql::select(
        database(), QStringLiteral("SELECT * FROM admin_action_log ORDER BY sequence_no ASC, id ASC"));
    for (const QVariantMap &row : rows) {
        const QString computed = sha256Hex(_adminAuditHashMaterial(row, expected, previous));
        if (store::integer(row, "sequence_no", 0) != expected
            || store::text(row, "previous_hash") != previous
            || store::text(row, "event_hash") != computed) {
            reports.append(QStringLiteral("Admin audit chain mismatch at row %1")
                               .arg(store::integer(row, "id", 0)));
        }
        previous = store::text(row, "event_hash");
        ++expected;
    }
    return reports;
}

