#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

#include <SQLiteCpp/Database.h>

#include <optional>

class DatabaseService;

// The workshop's job cards (service tickets) from intake to sign-off and the service invoice,
// with estimates, spare parts from stock, labour, checklist, attachments, technicians and service
// contracts. It holds the database service and nothing else. Every write checks its arguments,
// then runs one transaction; reads are single statements returning rows as column maps.
//
// Writes that move stock or money (consumePart, returnConsumedPart, createServiceInvoice) check
// inside their transaction that the ledger can post what they wrote, and bring the ledger up to
// date after the commit. A failure of that last step does not undo the write: they return the
// "Saved, but ..." warning instead of throwing, so that a caller never repeats a stored write.
class AfterSalesService
{
public:
    using Row = QVariantMap;
    using Rows = QList<QVariantMap>;

    explicit AfterSalesService(DatabaseService &database)
        : m_database(database)
    {
    }

    // ---- Tickets and workflow (after_sales_tickets.cpp) ----
    qint64 createTicket(qint64 customerId, const QString &ticketType, const QString &priority, const QString &issue,
                        const QString &intakeCondition, const QString &accessories, const QString &brand,
                        const QString &model, const QString &serialNo, std::optional<qint64> productId,
                        std::optional<qint64> technicianId, const QString &actor);
    void transitionTicket(qint64 ticketId, const QString &status, const QString &actor, const QString &note);
    void assignTechnician(qint64 ticketId, qint64 technicianId, const QString &actor);
    void diagnose(qint64 ticketId, const QString &actor, const QString &diagnosis, const QString &resolution);

    // The statuses a ticket may move to from the given one, in the order the page offers them.
    static QStringList allowedTargets(const QString &status);
    // The device of a ticket row as the job card names it: the catalogue product, else the brand
    // and model typed at intake; empty when the ticket has none of them.
    static QString deviceText(const QVariantMap &ticket);

    // ---- Estimates (after_sales_tickets.cpp) ----
    // parts, labor, subtotal, discount, tax_rate, tax, total.
    QVariantMap recalculateEstimate(qint64 ticketId, double discount, double taxRate);
    void submitEstimate(qint64 ticketId, const QString &actor, double discount, double taxRate);
    void decideEstimate(qint64 ticketId, const QString &actor, bool approved, const QString &customerName,
                        const QString &note);

    // ---- Spare parts and labour (after_sales_parts.cpp) ----
    // A negative unit price takes the product's sale price.
    qint64 reservePart(qint64 ticketId, qint64 productId, qint64 warehouseId, double quantity, double unitPrice,
                       const QString &note = {});
    void releasePartReservation(qint64 jobPartId);
    // Both return empty, or the warning when the ledger could not be brought up to date.
    QString consumePart(qint64 jobPartId, double quantity);
    QString returnConsumedPart(qint64 jobPartId, double quantity);
    qint64 addLabor(qint64 ticketId, std::optional<qint64> technicianId, const QString &description, double hours,
                    double rate);
    void completeLabor(qint64 laborId);

    // ---- Checklist, attachments, sign-off (after_sales_records.cpp) ----
    void setChecklistCompleted(qint64 itemId, bool completed, const QString &actor, const QString &note = {});
    qint64 addAttachment(qint64 ticketId, const QString &dataUri, const QString &fileName,
                         const QString &kind = QStringLiteral("repair"), const QString &note = {});
    void signOff(qint64 ticketId, const QString &customerName, const QString &note, const QString &signatureData = {});
    // The media type that the bytes are ("image/png", "image/jpeg", "application/pdf"), or empty.
    static QString sniffMediaType(const QByteArray &bytes);

    // ---- Service invoice (after_sales_invoice.cpp) ----
    // The amounts are in the base currency; the rate is that of the invoice currency against it
    // (1 for the base currency). A payment needs an active wallet of the invoice currency.
    qint64 createServiceInvoice(qint64 ticketId, const QString &currency, double exchangeRate, double paid,
                                std::optional<qint64> walletId, QString *ledgerWarning = nullptr);

    // ---- Technicians, contracts, visits (after_sales_records.cpp) ----
    qint64 createTechnician(const QString &employeeCode, const QString &name, const QString &phone,
                            const QString &specialization, double hourlyRate);
    void setTechnicianActive(qint64 technicianId, bool active);
    qint64 createContract(qint64 customerId, const QString &title, const QString &coverage, const QDateTime &start,
                          const QDateTime &end, int slaHours, int includedVisits, double price,
                          const QString &note = {});
    qint64 scheduleContractVisit(qint64 contractId, const QDateTime &scheduledAt, const QString &note);
    void completeContractVisit(qint64 visitId, const QString &note = {});

    // ---- Reads (after_sales_queries.cpp) ----
    Rows tickets(const std::optional<QString> &ticketType = std::nullopt,
                 const std::optional<QString> &status = std::nullopt, std::optional<qint64> ticketId = std::nullopt,
                 int limit = 500);
    // ticket, parts, labor, checklist, events, attachments, signoff.
    QVariantMap ticketDetails(qint64 ticketId);
    Rows jobParts(qint64 ticketId);
    Rows jobLabor(qint64 ticketId);
    Rows checklist(qint64 ticketId);
    Rows events(qint64 ticketId);
    Rows attachments(qint64 ticketId);
    Rows technicians(bool activeOnly = false);
    Rows contracts();
    Rows contractVisits();
    Rows serialHistory(const QString &serial);
    // A serial number as the lookups compare it: without the blanks around it and without regard
    // to case, in any script.
    static QString serialKey(const QString &serial);
    // open, urgent, sla_breached, awaiting_approval, ready, active_contracts, service_revenue.
    QVariantMap dashboard();
    QString diagnosticSnapshot();

    // ---- Shared steps ----
    static QString _nextNumber(SQLite::Database &db, const QString &prefix, const QString &kind);
    static void _event(SQLite::Database &db, const QString &action, const QString &actor, const QString &fromStatus,
                       const QString &note, qint64 ticketId, const QString &toStatus);
    static Row _ticket(SQLite::Database &db, qint64 ticketId);
    // Lets the connection's statements compare serials by serialKey, as service_serial_key(text).
    static void _allowSerialKey(SQLite::Database &db);
    static std::optional<qint64> _id(const QVariant &value);
    static double _number(const QVariant &value);
    static void _consumeTrackedLots(SQLite::Database &db, qint64 jobPartId, qint64 productId, qint64 warehouseId,
                                    double quantity);
    // The parts still out on the ticket must be back; then its open reservations are let go.
    static void _releaseTicketReservations(SQLite::Database &db, qint64 ticketId);
    void _assertCreditAvailable(SQLite::Database &db, qint64 customerId, const QString &currency, double credit);

private:
    DatabaseService &m_database;
};
