#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include <SQLiteCpp/Database.h>

namespace core {
class JsonValue;
}

class DatabaseService;

// One source line of a tax snapshot as computed by the capture, before it is stored.
struct TaxCalculatedLine
{
    std::optional<qint64> sourceLineId;
    std::optional<qint64> productId;
    QString itemName;
    QString itemCode;
    double quantity = 0;
    double unitPrice = 0;
    double grossAmount = 0;
    double discountAmount = 0;
    double taxableAmount = 0;
    QString taxCode;
    QString taxCategory;
    double ratePercent = 0;
    bool priceIncludesTax = false;
    double taxAmount = 0;
    double recoverableTax = 0;
    double lineTotal = 0;
    QString exemptionCode;
    QString exemptionReason;
};

// The tax engine: tax master data, capture and finalization of tax documents, e-invoice payloads,
// fiscal notes, tax returns and the hash-chained tax audit log. It holds the database service and
// nothing else. Rows come back as maps of column name to value with each column's storage class.
//
// Every write validates its arguments, then runs one transaction that also draws its numbers and
// appends its audit event. The operations with a leading underscore are the shared steps; they are
// public so that tests and the tax PDFs can reach them.
class TaxComplianceService
{
public:
    explicit TaxComplianceService(DatabaseService &database) : m_database(database) { }

    // ---- Canonical JSON, hashing, numbering and the audit chain ----

    // Sorted keys (UTF-16 code units) at every depth, reals rounded to 6 decimals and written in
    // their shortest form, no blanks. A real that is not finite, or a value of another kind than
    // map, list, text, integer, real, boolean or null, fails with an ArgumentError.
    static QString _canonicalJson(const QVariantMap &map);
    static QString _canonicalJson(const core::JsonValue &value);
    // Lower-case hexadecimal SHA-256 of the UTF-8 bytes.
    static QString _sha(const QString &text);
    // Rounded to 6 decimals, halves away from zero.
    static double _round(double value);
    // A number as a real; null as 0.0. Another kind fails with an ArgumentError.
    static double _number(const QVariant &value);
    // Null stays null; a number is cut toward zero to an integer. Another kind fails.
    static QVariant _id(const QVariant &value);
    // The calendar date of the value as given, yyyy-MM-dd.
    static QString _date(const QDateTime &value);
    // The next "PREFIX-YYYY-000001" number of the type, inside the caller's transaction.
    static QString _nextNumber(SQLite::Database &db, const QString &prefix, const QString &type);
    // Appends one hash-chained event to tax_audit_events inside the caller's transaction.
    static void _audit(SQLite::Database &db, const QString &action, const QString &actor, qint64 entityId,
                       const QString &entityType, const QVariantMap &data = {});
    // One map {id, event_no, expected_previous_hash, stored_previous_hash, calculated_event_hash,
    // stored_event_hash} per broken event, in id order; empty when the chain is intact.
    QList<QVariantMap> verifyAuditChain();

    // ---- Master data and dashboard ----

    // The active jurisdiction named by the setting tax_default_jurisdiction ("IQ-GCT" when unset).
    static QVariantMap _jurisdiction(SQLite::Database &db);
    QList<QVariantMap> jurisdictions();
    QList<QVariantMap> taxCodes();
    QList<QVariantMap> taxRates();
    QList<QVariantMap> taxExemptions();
    QList<QVariantMap> taxDocuments();
    QList<QVariantMap> eInvoices();
    QList<QVariantMap> fiscalNotes();
    QList<QVariantMap> taxReturns();
    QList<QVariantMap> auditEvents();
    // The stored profile of the default jurisdiction for the party (business: no party id), or an
    // empty map when there is none.
    QVariantMap partyProfile(const QString &partyType, std::optional<qint64> partyId = std::nullopt);
    // The product tax profiles of the default jurisdiction, newest valid_from first.
    QList<QVariantMap> productTaxProfiles();

    qint64 saveTaxExemption(const QString &actor, const QString &certificateNo, const QString &description,
                            const QString &exemptionCode, const QDateTime &validFrom,
                            const std::optional<QDateTime> &validTo);
    void savePartyProfile(const QString &actor, const QString &address, std::optional<qint64> defaultExemptionId,
                          std::optional<qint64> defaultTaxCodeId, const QString &legalName, const QString &partyType,
                          const QString &registrationStatus, const QString &taxRegistrationNo,
                          const QString &city = {}, const QString &nationalId = {},
                          std::optional<qint64> partyId = std::nullopt);
    void assignProductTaxProfile(const QString &actor, const QString &classificationNote,
                                 const QString &commodityCode, std::optional<qint64> exemptionId, qint64 productId,
                                 std::optional<qint64> purchaseTaxCodeId, std::optional<qint64> salesTaxCodeId,
                                 const QDateTime &validFrom);
    // configured_rates, draft_documents, final_documents, e_invoices, rejected_e_invoices,
    // open_returns, net_tax_due, audit_events (reals), audit_chain_valid (bool), audit_issues (int).
    QVariantMap dashboard();

    // ---- Capture and finalization of tax documents ----

    qint64 captureInvoice(qint64 invoiceId, const QString &actor);
    qint64 capturePurchase(qint64 purchaseId, const QString &actor);
    qint64 _capture(const QString &sourceType, qint64 sourceId, const QString &actor);
    // The rate row in force with its code's tax_code, category, recoverable_percent and
    // requires_exemption_reason, plus exemption_code and exemption_reason.
    static QVariantMap _resolveTax(SQLite::Database &db, const QString &direction, const QString &issueDate,
                                   qint64 jurisdictionId, std::optional<qint64> partyId, const QString &partyType,
                                   std::optional<qint64> productId);
    static void _rebuildBreakdowns(SQLite::Database &db, qint64 taxDocumentId);
    // {document (with the jurisdiction's code, country, name, mode, profile and notice), lines,
    // breakdowns}.
    static QVariantMap _taxDocumentBundle(SQLite::Database &db, qint64 taxDocumentId);
    QVariantMap taxDocumentDetails(qint64 taxDocumentId);
    void finalizeTaxDocument(qint64 taxDocumentId, const QString &actor);

    // ---- E-invoice payloads ----

    // Format "UBL-2.1" or "JSON-1.0"; the stored e_invoice_documents row.
    QVariantMap generateEInvoice(qint64 taxDocumentId, const QString &actor, const QString &format);
    // Call only once the user has completed the hand-out of the payload.
    void markEInvoiceExported(qint64 eInvoiceId, const QString &actor);
    // The row to hand out, with the document's source_no; refuses a payload that is cancelled,
    // superseded or whose tax document is no longer the finalized revision.
    QVariantMap eInvoiceForExport(qint64 eInvoiceId);
    // "ZELTO_EInvoice_<source>_<format>.<xml|json>" with the source made safe for a file name.
    static QString eInvoiceFileName(const QVariantMap &eInvoiceRow);
    static QString _buildUbl(const QVariantMap &document, const QList<QVariantMap> &lines,
                             const QList<QVariantMap> &breakdowns, const QVariantMap &identity,
                             const QString &uuid);
    static QString _xml(const QString &text);
    static QString _uuidFromHash(const QString &hex);
    // name, tax_no, address, city, country, electronic_address of the business.
    static QVariantMap _businessIdentity(SQLite::Database &db);

    // ---- Effective rates ----

    qint64 addEffectiveTaxRate(qint64 taxCodeId, const QString &direction, double ratePercent,
                               bool priceIncludesTax, const QDateTime &effectiveDate,
                               const QString &authorityReference, const QString &actor);

    // ---- Fiscal notes ----

    qint64 createFullFiscalNote(const QString &actor, const QString &noteType, const QString &reason,
                                const QString &reasonCode, qint64 sourceTaxDocumentId, double percentage);
    void finalizeFiscalNote(qint64 noteId, const QString &actor);
    // {note (with the source's source_no and party_name), lines}.
    QVariantMap fiscalNoteDetails(qint64 noteId);

    // ---- Tax returns ----

    qint64 createTaxReturn(const QString &actor, const QDateTime &periodEnd, const QDateTime &periodStart);
    void calculateTaxReturn(qint64 returnId, const QString &actor);
    void approveTaxReturn(qint64 returnId, const QString &actor);
    void markTaxReturnFiled(qint64 returnId, const QString &actor, const QString &filingReference);
    void lockTaxReturn(qint64 returnId, const QString &actor);
    // {return (with jurisdiction_code, jurisdiction_name, integration_mode, legal_notice), lines}.
    QVariantMap taxReturnDetails(qint64 returnId);
    // "ZELTO_Tax_Return_<number>.json" with the number made safe for a file name.
    static QString taxReturnExportFileName(const QVariantMap &returnRow);

private:
    DatabaseService &m_database;
};
