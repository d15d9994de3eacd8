#pragma once

#include "core/json_text.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class DatabaseService;
class EnterpriseIntelligenceService;
namespace SQLite {
class Database;
}

// The schedule rule of recurring templates.
class RecurringSchedulePolicy
{
public:
    RecurringSchedulePolicy() = delete;

    // The date after `date` for the frequency ("daily", "weekly", "monthly", "yearly") and interval.
    // Monthly and yearly runs keep the anchor day, clamped to the month's length.
    static QDate next(const QDate &date, const QString &frequency, int interval, int anchorDay);
    static QDate _calendarMonth(const QDate &date, int months, int anchorDay);
};

// Recurring invoice and expense templates, their due occurrences, the review of each occurrence
// and a hash-chained audit of every step. A review records the decision only: no invoice or
// expense is issued from an occurrence.
class RecurringDocumentService
{
public:
    using Row = QVariantMap;
    using Rows = QList<QVariantMap>;
    using ManagerCheck = std::function<bool()>;

    // Most catch-up dates one template may generate in one run.
    static constexpr int kCatchUpRounds = 366;

    RecurringDocumentService(DatabaseService &database, EnterpriseIntelligenceService &enterprise);

    qint64 createTemplate(const QString &actor, const QString &code, const QString &documentType,
                          const QDateTime &firstRun, const QString &frequency, const core::JsonValue &payload,
                          const QString &title);
    // Number of occurrences created.
    int generateDue(const QString &actor);
    // Records the decision on an occurrence awaiting approval; an approval issues no document.
    void reviewOccurrence(const QString &actor, bool approve, qint64 occurrenceId, const QString &reason,
                             const ManagerCheck &check = {});
    Rows templates();
    Rows pendingOccurrences();

    static void _validatePayload(const QString &documentType, const core::JsonValue &payload);
    static void _audit(SQLite::Database &db, const QString &entityType, qint64 entityId, const QString &action,
                       const QString &actor, const QString &reason, const core::JsonValue &metadata);
    // Empty when every audit row links to the one before it and its hash recomputes.
    QStringList verifyAuditChain();

private:
    DatabaseService &m_database;
    EnterpriseIntelligenceService &m_enterprise;
};
