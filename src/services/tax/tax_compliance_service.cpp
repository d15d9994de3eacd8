#include "services/tax/tax_compliance_service.h"

#include "core/errors.h"

namespace {
[[noreturn]] void notReady() { throw StateError(QStringLiteral("Tax compliance is not available")); }
} // namespace

QString TaxComplianceService::_canonicalJson(const QVariantMap &) { notReady(); }
QString TaxComplianceService::_canonicalJson(const core::JsonValue &) { notReady(); }
QString TaxComplianceService::_sha(const QString &) { notReady(); }
double TaxComplianceService::_round(double) { notReady(); }
double TaxComplianceService::_number(const QVariant &) { notReady(); }
QVariant TaxComplianceService::_id(const QVariant &) { notReady(); }
QString TaxComplianceService::_date(const QDateTime &) { notReady(); }
QString TaxComplianceService::_nextNumber(SQLite::Database &, const QString &, const QString &) { notReady(); }
void TaxComplianceService::_audit(SQLite::Database &, const QString &, const QString &, qint64, const QString &,
                                  const QVariantMap &) { notReady(); }
QList<QVariantMap> TaxComplianceService::verifyAuditChain() { return {}; }
QVariantMap TaxComplianceService::_jurisdiction(SQLite::Database &) { notReady(); }
QList<QVariantMap> TaxComplianceService::jurisdictions() { notReady(); }
QList<QVariantMap> TaxComplianceService::taxCodes() { notReady(); }
QList<QVariantMap> TaxComplianceService::taxRates() { notReady(); }
QList<QVariantMap> TaxComplianceService::taxExemptions() { notReady(); }
QList<QVariantMap> TaxComplianceService::taxDocuments() { notReady(); }
QList<QVariantMap> TaxComplianceService::eInvoices() { notReady(); }
QList<QVariantMap> TaxComplianceService::fiscalNotes() { notReady(); }
QList<QVariantMap> TaxComplianceService::taxReturns() { notReady(); }
QList<QVariantMap> TaxComplianceService::auditEvents() { notReady(); }
QVariantMap TaxComplianceService::partyProfile(const QString &, std::optional<qint64>) { notReady(); }
QList<QVariantMap> TaxComplianceService::productTaxProfiles() { notReady(); }
qint64 TaxComplianceService::saveTaxExemption(const QString &, const QString &, const QString &, const QString &,
                                              const QDateTime &, const std::optional<QDateTime> &) { notReady(); }
void TaxComplianceService::savePartyProfile(const QString &, const QString &, std::optional<qint64>,
                                            std::optional<qint64>, const QString &, const QString &, const QString &,
                                            const QString &, const QString &, const QString &, std::optional<qint64>)
{ notReady(); }
void TaxComplianceService::assignProductTaxProfile(const QString &, const QString &, const QString &,
                                                   std::optional<qint64>, qint64, std::optional<qint64>,
                                                   std::optional<qint64>, const QDateTime &) { notReady(); }
QVariantMap TaxComplianceService::dashboard() { notReady(); }
qint64 TaxComplianceService::captureInvoice(qint64, const QString &) { notReady(); }
qint64 TaxComplianceService::capturePurchase(qint64, const QString &) { notReady(); }
qint64 TaxComplianceService::_capture(const QString &, qint64, const QString &) { notReady(); }
QVariantMap TaxComplianceService::_resolveTax(SQLite::Database &, const QString &, const QString &, qint64,
                                              std::optional<qint64>, const QString &, std::optional<qint64>)
{ notReady(); }
void TaxComplianceService::_rebuildBreakdowns(SQLite::Database &, qint64) { notReady(); }
QVariantMap TaxComplianceService::_taxDocumentBundle(SQLite::Database &, qint64) { notReady(); }
QVariantMap TaxComplianceService::taxDocumentDetails(qint64) { notReady(); }
void TaxComplianceService::finalizeTaxDocument(qint64, const QString &) { notReady(); }
QVariantMap TaxComplianceService::generateEInvoice(qint64, const QString &, const QString &) { notReady(); }
void TaxComplianceService::markEInvoiceExported(qint64, const QString &) { notReady(); }
QVariantMap TaxComplianceService::eInvoiceForExport(qint64) { notReady(); }
QString TaxComplianceService::eInvoiceFileName(const QVariantMap &) { notReady(); }
QString TaxComplianceService::safeFileStem(const QString &, const QString &) { notReady(); }
QString TaxComplianceService::_buildUbl(const QVariantMap &, const QList<QVariantMap> &, const QList<QVariantMap> &,
                                        const QVariantMap &, const QString &) { notReady(); }
QString TaxComplianceService::_xml(const QString &) { notReady(); }
QString TaxComplianceService::_uuidFromHash(const QString &) { notReady(); }
QVariantMap TaxComplianceService::_businessIdentity(SQLite::Database &) { notReady(); }
qint64 TaxComplianceService::addEffectiveTaxRate(qint64, const QString &, double, bool, const QDateTime &,
                                                 const QString &, const QString &) { notReady(); }
qint64 TaxComplianceService::createFullFiscalNote(const QString &, const QString &, const QString &, const QString &,
                                                  qint64, double) { notReady(); }
void TaxComplianceService::finalizeFiscalNote(qint64, const QString &) { notReady(); }
QVariantMap TaxComplianceService::fiscalNoteDetails(qint64) { notReady(); }
qint64 TaxComplianceService::createTaxReturn(const QString &, const QDateTime &, const QDateTime &) { notReady(); }
void TaxComplianceService::calculateTaxReturn(qint64, const QString &) { notReady(); }
void TaxComplianceService::approveTaxReturn(qint64, const QString &) { notReady(); }
void TaxComplianceService::markTaxReturnFiled(qint64, const QString &, const QString &) { notReady(); }
void TaxComplianceService::lockTaxReturn(qint64, const QString &) { notReady(); }
QVariantMap TaxComplianceService::taxReturnDetails(qint64) { notReady(); }
QString TaxComplianceService::taxReturnExportFileName(const QVariantMap &) { notReady(); }
