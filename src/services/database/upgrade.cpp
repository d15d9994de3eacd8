/*
 * Takes an older database file through the version steps, then through the creators and last the
 * audit chain head. The steps depend on the old version: they add columns, create tables and
 * convert stored rows. The creators run on every upgrade, whatever the old version was. Each stage
 * goes through _runStep under its own name.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "services/database/sql.h"
#include "services/enterprise/enterprise_intelligence_schema.h"
#include "services/globalization/globalization_schema.h"
#include "services/tax/tax_compliance_schema.h"

// Brings a file of an older schema version up to date: the steps of each old version, then every
// idempotent creator.

namespace {

// These texts follow the column name when a column is added. SQLite accepts a NOT NULL column on
// an existing table only with a default that is not null, and the rows already there take that
// default.
const QString unitLabelDefinition = QStringLiteral("TEXT NOT NULL DEFAULT 'دانە'");
const QString textDefault = QStringLiteral("TEXT NOT NULL DEFAULT ''");
const QString realZero = QStringLiteral("REAL NOT NULL DEFAULT 0");
const QString realOne = QStringLiteral("REAL NOT NULL DEFAULT 1");

// Adds a column to a table of an older file; a table the file never had is left to its creator.
void addColumn(SQLite::Database &db, const char *table, const char *column, const QString &definition)
{
    const QString name = QString::fromLatin1(table);
    if (sql::tableExists(db, name))
        DatabaseService::_addColumnIfMissing(db, name, QString::fromLatin1(column), definition);
}

// OR IGNORE drops the insert on a conflict, so a value the user already has stays. This relies on
// the key being unique in settings.
void insertSettingUnlessPresent(SQLite::Database &db, const char *key, const QString &value)
{
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO settings(key, value) VALUES (?, ?)"),
              {QString::fromLatin1(key), value});
}

// The value of a marker is the UTC time at which its step ran.
void writeMarker(SQLite::Database &db, const char *key)
{
    DatabaseService::_writeSetting(db, QString::fromLatin1(key), core::nowIsoUtc());
}

} // namespace

// The order matters: the steps bring old tables into shape before the creators build on them. The
// new version is not used, because the steps are chosen by the old version alone.
void DatabaseService::_onUpgrade(SQLite::Database &db, int oldVersion, int newVersion)
{
    (void)newVersion;
    _runStep(QStringLiteral("upgrade_steps"), [&] { _runUpgradeSteps(db, oldVersion); });
    _runStep(QStringLiteral("creators"), [&] { _runUpgradeCreators(db); });
    _runStep(QStringLiteral("admin_audit_chain_head"), [&] { _adoptAdminAuditChainHead(db); });
}

// Every condition is tested on its own against the old version, so a file of version 6 passes
// through all the blocks with a bound above 6, in the order written. Later blocks count on earlier
// ones: purchases is created in the block for version 3 and gets its supplier_id in the one for
// version 8. A new block therefore belongs after those whose tables it changes.
void DatabaseService::_runUpgradeSteps(SQLite::Database &db, int old)
{
    if (old < 2) {
        addColumn(db, "products", "category", QStringLiteral("TEXT NOT NULL DEFAULT 'General'"));
        addColumn(db, "products", "description", textDefault);
        addColumn(db, "products", "min_stock", QStringLiteral("REAL NOT NULL DEFAULT 3"));
    }
    if (old < 3) {
        sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS purchases (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "reference_no TEXT NOT NULL UNIQUE, supplier_name TEXT NOT NULL, date TEXT NOT NULL, "
                                     "total REAL NOT NULL, paid REAL NOT NULL DEFAULT 0, note TEXT NOT NULL DEFAULT '')"));
    }
    if (old < 4) {
        // Invoices of an older file get the rate 0 here, while the tables in the block for version
        // 20 get 1.
        addColumn(db, "invoices", "currency", QStringLiteral("TEXT NOT NULL DEFAULT 'IQD'"));
        addColumn(db, "invoices", "exchange_rate", realZero);
        insertSettingUnlessPresent(db, "usd_rate", QStringLiteral("1310"));
    }
    if (old < 5)
        _createEstimateTables(db);
    // The only test for equality: files below version 5 have just run _createEstimateTables, while
    // a version 5 file already has its estimates table and needs the columns added one by one.
    if (old == 5) {
        addColumn(db, "estimates", "customer_id", QStringLiteral("INTEGER"));
        addColumn(db, "estimates", "customer_phone", textDefault);
        addColumn(db, "estimates", "customer_address", textDefault);
        addColumn(db, "estimates", "subtotal", realZero);
        addColumn(db, "estimates", "discount", realZero);
        addColumn(db, "estimates", "tax", realZero);
        sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS estimate_items (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "estimate_id INTEGER NOT NULL, product_id INTEGER, product_name TEXT NOT NULL, "
                                     "barcode TEXT NOT NULL DEFAULT '', qty REAL NOT NULL, unit_price REAL NOT NULL, "
                                     "total REAL NOT NULL)"));
    }
    if (old < 7)
        _createPaymentTables(db);
    if (old < 8) {
        _createSupplierTables(db);
        addColumn(db, "purchases", "supplier_id", QStringLiteral("INTEGER"));
        addColumn(db, "purchases", "subtotal", realZero);
        addColumn(db, "purchases", "discount", realZero);
        addColumn(db, "purchases", "tax", realZero);
        addColumn(db, "purchases", "payment_method", QStringLiteral("TEXT NOT NULL DEFAULT 'Cash'"));
        // Older purchases knew only a total. Taking it as the subtotal fits the zero discount and
        // tax they have just received: a purchase of 250 gets subtotal 250. Rows with a subtotal
        // are left alone.
        if (sql::tableExists(db, QStringLiteral("purchases")))
            sql::exec(db, QStringLiteral("UPDATE purchases SET subtotal = total WHERE subtotal = 0"));
    }
    if (old < 9)
        _createContractTables(db);
    if (old < 10) {
        addColumn(db, "expenses", "category", QStringLiteral("TEXT NOT NULL DEFAULT 'General'"));
        addColumn(db, "expenses", "payment_method", QStringLiteral("TEXT NOT NULL DEFAULT 'Cash'"));
        addColumn(db, "expenses", "reference_no", textDefault);
    }
    if (old < 11)
        _createCreditNoteTables(db);
    if (old < 12) {
        // The default 0 keeps every invoice of the older file valid; voided_at has no default and
        // stays null until there is a date.
        addColumn(db, "invoices", "is_voided", QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
        addColumn(db, "invoices", "void_reason", textDefault);
        addColumn(db, "invoices", "voided_at", QStringLiteral("TEXT"));
    }
    if (old < 13)
        _createWalletTables(db);
    if (old < 14) {
        // Has no default, so rows from before the wallets stay without one.
        for (const char *table : {"payments", "expenses", "purchases"})
            addColumn(db, table, "wallet_id", QStringLiteral("INTEGER"));
    }
    if (old < 15)
        _createExchangeRateTables(db);
    if (old < 16) {
        addColumn(db, "products", "warranty_enabled", QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
        addColumn(db, "products", "warranty_months", QStringLiteral("INTEGER NOT NULL DEFAULT 12"));
        addColumn(db, "invoice_items", "serial_numbers", QStringLiteral("TEXT NOT NULL DEFAULT '[]'"));
    }
    if (old < 17)
        _createProductSerialTables(db);
    if (old < 18) {
        addColumn(db, "invoice_items", "product_sku", textDefault);
        addColumn(db, "invoice_items", "product_image_path", textDefault);
    }
    // The purchase suppliers are migrated here because the supplier tables and
    // purchases.supplier_id exist by now, at the latest from the block for version 8.
    if (old < 19) {
        _createSupplierPaymentTables(db);
        _migrateLegacyPurchaseSuppliers(db);
    }
    if (old < 20) {
        // Rows from before this version become IQD at rate 1, so multiplying or dividing their
        // amounts by the rate leaves them unchanged.
        for (const char *table :
             {"purchases", "payments", "expenses", "supplier_payments", "wallet_transactions", "estimates"}) {
            addColumn(db, table, "currency", QStringLiteral("TEXT NOT NULL DEFAULT 'IQD'"));
            addColumn(db, table, "exchange_rate", realOne);
        }
    }
    // Stands out of numerical order, which does no harm: the test looks only at the old version,
    // and purchases exists by this point.
    if (old < 49)
        addColumn(db, "purchases", "receipt_image_data", textDefault);
    if (old < 21)
        addColumn(db, "products", "unit_label", unitLabelDefinition);
    if (old < 22) {
        addColumn(db, "invoice_items", "unit_label", unitLabelDefinition);
        addColumn(db, "purchase_items", "unit_label", unitLabelDefinition);
    }
    // Factor 1 means that a line's unit is the base unit, so a quantity stored earlier keeps its
    // meaning when it is multiplied by the factor.
    if (old < 23) {
        addColumn(db, "products", "package_unit_label", textDefault);
        addColumn(db, "products", "package_factor", realOne);
        addColumn(db, "invoice_items", "unit_factor", realOne);
        addColumn(db, "purchase_items", "unit_factor", realOne);
        addColumn(db, "credit_note_items", "unit_label", unitLabelDefinition);
        addColumn(db, "credit_note_items", "unit_factor", realOne);
    }
    if (old < 24)
        _createAdminAuditTables(db);
    if (old < 25) {
        addColumn(db, "estimate_items", "product_description", textDefault);
        addColumn(db, "estimate_items", "product_image_path", textDefault);
        addColumn(db, "estimate_items", "unit_label", unitLabelDefinition);
        addColumn(db, "estimate_items", "unit_factor", realOne);
    }
    // Lines sold before this version get a cost of 0, as no cost was recorded with them.
    if (old < 26) {
        addColumn(db, "invoice_items", "cost_snapshot", realZero);
        _createAccountingTables(db);
    }
    if (old < 27) {
        for (const char *column : {"company", "email", "tax_number", "contact_person"})
            addColumn(db, "suppliers", column, textDefault);
        addColumn(db, "exchange_rates", "toman_per_usd", realZero);
        _createManagerFinanceTables(db);
        insertSettingUnlessPresent(db, "manager_finance_pin", QString());
    }
    if (old < 29)
        _createManagerDealTables(db);
    if (old < 31)
        insertSettingUnlessPresent(db, "notification_backup_cadence", QStringLiteral("daily"));
    if (old < 32) {
        addColumn(db, "products", "groups_json", QStringLiteral("TEXT NOT NULL DEFAULT '[]'"));
        // Turns the single category into a JSON list of one: Food becomes ["Food"]. Quotes inside
        // the name are removed because they would end the JSON string early. Products without a
        // category, or with groups already set, are left alone.
        sql::exec(db, QStringLiteral("UPDATE products SET groups_json = '[\"' || REPLACE(TRIM(category), '\"', '') || '\"]' "
                                     "WHERE TRIM(COALESCE(category, '')) <> '' "
                                     "AND (groups_json = '[]' OR TRIM(COALESCE(groups_json, '')) = '')"));
    }
    if (old < 33)
        _createSupplierReturnTables(db);
    // A version 33 file has the return tables without these columns. In a file below 33 the block
    // above has just run the creator, and a column that is already there is not added again.
    if (old < 34) {
        addColumn(db, "supplier_returns", "payable_credit_amount", realZero);
        addColumn(db, "supplier_returns", "cash_refund_amount", realZero);
        addColumn(db, "supplier_return_items", "original_unit_cost", realZero);
        // The older rows know only an amount and a kind of settlement, so the whole amount goes to
        // the side the kind names. A payable credit of 80 becomes credit 80 and refund 0. Rows
        // where either side is already filled are skipped, which lets the updates run again
        // without changing them.
        if (sql::columnExists(db, QStringLiteral("supplier_returns"), QStringLiteral("settlement"))) {
            sql::exec(db, QStringLiteral("UPDATE supplier_returns SET payable_credit_amount = amount "
                                         "WHERE payable_credit_amount = 0 AND cash_refund_amount = 0 "
                                         "AND settlement = 'payable_credit'"));
            sql::exec(db, QStringLiteral("UPDATE supplier_returns SET cash_refund_amount = amount "
                                         "WHERE payable_credit_amount = 0 AND cash_refund_amount = 0 "
                                         "AND settlement = 'cash_refund'"));
        }
    }
    if (old < 35) {
        // The default 0 matters: the debt and quantity queries count only returns with is_voided =
        // 0, so the older ones go on counting.
        addColumn(db, "supplier_returns", "is_voided", QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
        addColumn(db, "supplier_returns", "void_reason", textDefault);
        addColumn(db, "supplier_returns", "voided_at", QStringLiteral("TEXT"));
        addColumn(db, "supplier_returns", "void_actor", textDefault);
    }
    if (old < 36)
        _createAccountingIntegrityTables(db);
    if (old < 37)
        _createErpPhaseTwoTables(db);
    if (old < 38)
        _createAfterSalesPhaseThreeTables(db);
    if (old < 39)
        _createWorkforceAssetsPhaseFourTables(db);
    if (old < 40)
        TaxComplianceSchema::create(db);
    if (old < 41)
        GlobalizationSchema::create(db);
    if (old < 42)
        _createPhaseTenEnterpriseTables(db);
    // The schema is created again because a file of version 41 or 42 skips the block above, and
    // the activation needs it in place. The marker is written last, after both have succeeded.
    if (old < 43) {
        GlobalizationSchema::create(db);
        GlobalizationSchema::activateCompiledTurkish(db);
        writeMarker(db, "phase11_turkish_production_v43");
    }
    if (old < 44) {
        _createPhaseTwelveIntegrityTables(db);
        writeMarker(db, "phase12_production_integrity_v44");
    }
    if (old < 47)
        _migrateCurrencyWallets(db);
    if (old < 48)
        _createCurrencyIsolationTables(db);
    // The table holds its state in the single row with id 1. If the row exists, the upsert only
    // marks it dirty with the new reason and time; otherwise it is inserted already dirty.
    // excluded names the values the insert tried to write.
    if (old < 51 && sql::tableExists(db, QStringLiteral("accounting_posting_outbox"))) {
        sql::exec(db, QStringLiteral("INSERT INTO accounting_posting_outbox(id, dirty, dirty_reason, changed_at) "
                                     "VALUES (1, 1, 'v51_double_fx_totals_repair', ?) "
                                     "ON CONFLICT(id) DO UPDATE SET dirty = 1, dirty_reason = excluded.dirty_reason, "
                                     "changed_at = excluded.changed_at"),
                  {core::nowIsoUtc()});
        // Belongs to the dirty mark above: the stored rows themselves are not corrected here, a
        // rebuild of the whole ledger is requested instead.
        _requestFullLedgerRebuild(db);
    }
    // The two repairs come last, when the tables and columns of the earlier blocks are in place.
    if (old < 52)
        _repairMisdecodedTexts(db);
    if (old < 53)
        _repairCriticalSchemaDrift(db);
}

// Runs the same list for every old version, so tables already made by a version step are visited
// again. That is why a creator added here must be idempotent. The order is fixed by the list, and
// each entry is a separate named step.
void DatabaseService::_runUpgradeCreators(SQLite::Database &db)
{
    // Captures the service by reference so that the calls below need only a name and the work; the
    // name is what _runStep receives.
    const auto step = [&](const char *name, const std::function<void()> &work) {
        _runStep(QString::fromLatin1(name), work);
    };
    step("_createManagerFinanceTables", [&] { _createManagerFinanceTables(db); });
    step("_createManagerDealTables", [&] { _createManagerDealTables(db); });
    step("_createAccountingTables", [&] { _createAccountingTables(db); });
    step("_createAccountingIntegrityTables", [&] { _createAccountingIntegrityTables(db); });
    step("_createErpPhaseTwoTables", [&] { _createErpPhaseTwoTables(db); });
    step("_createAfterSalesPhaseThreeTables", [&] { _createAfterSalesPhaseThreeTables(db); });
    step("_createWorkforceAssetsPhaseFourTables", [&] { _createWorkforceAssetsPhaseFourTables(db); });
    step("TaxComplianceSchema::create", [&] { TaxComplianceSchema::create(db); });
    step("GlobalizationSchema::create", [&] { GlobalizationSchema::create(db); });
    step("_createCurrencyIsolationTables", [&] { _createCurrencyIsolationTables(db); });
    // This creator runs twice, here and again after the enterprise intelligence schema. The
    // suffixes #1 and #2 keep the two steps apart by name.
    step("_createPhaseTenEnterpriseTables#1", [&] { _createPhaseTenEnterpriseTables(db); });
    step("_createPhaseTwelveIntegrityTables", [&] { _createPhaseTwelveIntegrityTables(db); });
    step("_createPhaseThirteenEnterpriseFoundation", [&] { _createPhaseThirteenEnterpriseFoundation(db); });
    step("EnterpriseIntelligenceSchema::create", [&] { EnterpriseIntelligenceSchema::create(db); });
    step("_createPhaseTenEnterpriseTables#2", [&] { _createPhaseTenEnterpriseTables(db); });
    step("_createPerformanceIndexes", [&] { _createPerformanceIndexes(db); });
    step("_createSupplierReturnTables", [&] { _createSupplierReturnTables(db); });
    step("_createNotificationTables", [&] { _createNotificationTables(db); });
    step("_ensureOperationalWallets", [&] { _ensureOperationalWallets(db); });
    step("_createIndustryOperationsTables", [&] { _createIndustryOperationsTables(db); });
    // Fills in data rather than structure, so it stands at the end, after all the creators of this
    // list.
    step("_backfillInventoryOpeningAdjustments", [&] { _backfillInventoryOpeningAdjustments(db); });
}
