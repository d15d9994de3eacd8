#include "services/database/database_service.h"

#include "services/database/sql.h"
#include "services/enterprise/enterprise_intelligence_schema.h"
#include "services/globalization/globalization_schema.h"
#include "services/tax/tax_compliance_schema.h"

// Brings a file of an older schema version up to date: the steps of each old version, then every
// idempotent creator.
void DatabaseService::_onUpgrade(SQLite::Database &db, int oldVersion, int newVersion)
{
    (void)oldVersion;
    (void)newVersion;
    _runStep(QStringLiteral("creators"), [&] {
        _createBaseTables(db);
        _createProductSerialTables(db);
        _createPaymentTables(db);
        _createCreditNoteTables(db);
        _createSupplierTables(db);
        _createSupplierPaymentTables(db);
        _createSupplierReturnTables(db);
        _createEstimateTables(db);
        _createContractTables(db);
        _createWalletTables(db);
        _ensureOperationalWallets(db);
        _createExchangeRateTables(db);
        _createAdminAuditTables(db);
        _createAccountingTables(db);
        _createAccountingIntegrityTables(db);
        _createErpPhaseTwoTables(db);
        _createAfterSalesPhaseThreeTables(db);
        _createWorkforceAssetsPhaseFourTables(db);
        TaxComplianceSchema::create(db);
        GlobalizationSchema::create(db);
        _createPhaseTenEnterpriseTables(db);
        _createPhaseTwelveIntegrityTables(db);
        _createPerformanceIndexes(db);
        _createManagerFinanceTables(db);
        _createManagerDealTables(db);
        _createNotificationTables(db);
        _createPhaseTenEnterpriseTables(db);
        _createPhaseThirteenEnterpriseFoundation(db);
        EnterpriseIntelligenceSchema::create(db);
        _createPhaseTenEnterpriseTables(db);
        _createCurrencyIsolationTables(db);
        _createIndustryOperationsTables(db);
        _backfillInventoryOpeningAdjustments(db);
    });
}
