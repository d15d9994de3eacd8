#pragma once

#include <QList>
#include <QVariantMap>

class DatabaseService;

// The tax compliance service over the one database; it holds nothing else.
class TaxComplianceService
{
public:
    explicit TaxComplianceService(DatabaseService &database) : m_database(database) { }

    // Walks tax_audit_events by id, recomputing each event hash and checking each previous_hash
    // against the prior event_hash. One map {id, event_no, expected_previous_hash,
    // stored_previous_hash, calculated_event_hash, stored_event_hash} per broken row.
    QList<QVariantMap> verifyAuditChain();

    // The event hash: SHA-256 of the canonical JSON (keys sorted) of the event's fields.
    static QString _eventHash(const QVariantMap &row);

private:
    DatabaseService &m_database;
};
