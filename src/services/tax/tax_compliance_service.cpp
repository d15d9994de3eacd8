#include "services/tax/tax_compliance_service.h"

#include "core/crypto.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <algorithm>

namespace {

// The value with the members of every object sorted by key (UTF-16 code units).
core::JsonValue canonical(const core::JsonValue &value)
{
    if (value.isArray()) {
        std::vector<core::JsonValue> items;
        for (const core::JsonValue &item : value.items())
            items.push_back(canonical(item));
        return core::JsonValue::array(std::move(items));
    }
    if (!value.isObject())
        return value;
    std::vector<core::JsonValue::Member> members;
    for (const auto &[key, member] : value.members())
        members.emplace_back(key, canonical(member));
    std::sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return core::JsonValue::object(std::move(members));
}

QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QString TaxComplianceService::_eventHash(const QVariantMap &row)
{
    core::JsonValue data = core::JsonValue::object();
    const QString stored = text(row, "event_data_json");
    try {
        data = core::JsonValue::parse(stored.isEmpty() ? QStringLiteral("{}") : stored);
    } catch (const std::exception &) {
        data = core::JsonValue(stored);
    }
    const core::JsonValue event = core::JsonValue::object({
        {QStringLiteral("event_no"), text(row, "event_no")},
        {QStringLiteral("entity_type"), text(row, "entity_type")},
        {QStringLiteral("entity_id"), row.value(QStringLiteral("entity_id")).toLongLong()},
        {QStringLiteral("action"), text(row, "action")},
        {QStringLiteral("actor"), text(row, "actor")},
        {QStringLiteral("data"), data},
        {QStringLiteral("previous_hash"), text(row, "previous_hash")},
        {QStringLiteral("created_at"), text(row, "created_at")},
    });
    return QString::fromLatin1(core::crypto::sha256(canonical(event).toCompactText().toUtf8()).toHex());
}

QList<QVariantMap> TaxComplianceService::verifyAuditChain()
{
    QList<QVariantMap> broken;
    QString expected;
    for (const QVariantMap &row : sql::select(m_database.database(), QStringLiteral("SELECT * FROM tax_audit_events ORDER BY id"))) {
        const QString calculated = _eventHash(row);
        if (text(row, "previous_hash") != expected || calculated != text(row, "event_hash"))
            broken.append(QVariantMap{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                      {QStringLiteral("event_no"), row.value(QStringLiteral("event_no"))},
                                      {QStringLiteral("expected_previous_hash"), expected},
                                      {QStringLiteral("stored_previous_hash"), text(row, "previous_hash")},
                                      {QStringLiteral("calculated_event_hash"), calculated},
                                      {QStringLiteral("stored_event_hash"), text(row, "event_hash")}});
        expected = text(row, "event_hash");
    }
    return broken;
}
