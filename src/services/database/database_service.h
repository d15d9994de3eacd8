#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <SQLiteCpp/Database.h>

#include <functional>
#include <memory>
#include <utility>

// The one data-access service over the local SQLite database. Its operations are split over the
// files of this folder by domain: connection.cpp (open sequence), settings.cpp, numbering.cpp,
// notifications.cpp, the schema_*.cpp creators, upgrade.cpp, and the business record files.
//
// Every write validates its arguments, then runs in one transaction; the inner steps take the open
// database. The schema creators are idempotent and public so the upgrade tests can run them.
class DatabaseService
{
public:
    static constexpr int schemaVersion = 58;

    // The process-wide instance used by the application.
    static DatabaseService &instance();

    // A service of its own. An empty folder means the data folder chosen at start-up.
    explicit DatabaseService(const QString &databasesDirectory = {});
    ~DatabaseService();
    DatabaseService(const DatabaseService &) = delete;
    DatabaseService &operator=(const DatabaseService &) = delete;

    // ---- Connection and workspace ----

    // The open connection; opens the workspace file and runs the open sequence on first use.
    SQLite::Database &database();
    bool isOpen() const { return m_db != nullptr; }
    void close();

    static QString workspaceDatabaseFileName(const QString &activeCode, const QString &legacyCode);
    static QString _safeWorkspaceCode(const QString &code);
    void configureWorkspace(const QString &activeCode, const QString &legacyCode);
    QString activeWorkspaceCode() const { return m_activeWorkspaceCode; }
    QString legacyWorkspaceCode() const { return m_legacyWorkspaceCode; }
    // The folder and full path of the workspace file.
    QString databasesDirectory() const;
    QString databasePath() const;

    // Test seam: called with the name of every creator step of the create and upgrade sequences
    // before it runs; a throwing hook makes that step fail.
    using StepHook = std::function<void(const QString &step)>;
    void setSchemaStepHook(StepHook hook) { m_stepHook = std::move(hook); }
    // How many times the create or upgrade sequence ran on this service (for tests).
    int schemaRunCount() const { return m_schemaRuns; }

    static void _addColumnIfMissing(SQLite::Database &db, const QString &table, const QString &column,
                                    const QString &definition);

    // ---- Settings ----

    QString getSetting(const QString &key, const QString &fallback = {});
    void saveSetting(const QString &key, const QString &value);
    // Written in the list's order, all or none.
    void saveSettingsBatch(const QList<std::pair<QString, QString>> &values);
    // Insert-or-replace inside the caller's transaction.
    static void _writeSetting(SQLite::Database &db, const QString &key, const QString &value);
    static QString _readSetting(SQLite::Database &db, const QString &key, const QString &fallback = {});

    // ---- Document numbering ----

    // The next number of a document type ("INV-2026-000001"), in a transaction of its own.
    QString nextDocumentNumber(const QString &type, const QString &prefix);
    // The same inside the caller's open transaction, so the number commits with the document.
    static QString _nextDocumentNumber(SQLite::Database &db, const QString &type, const QString &prefix);
    static bool _documentNumberExists(SQLite::Database &db, const QString &type, const QString &number);

    // ---- Open sequence steps ----

    void _onConfigure(SQLite::Database &db);
    void _onCreate(SQLite::Database &db);
    void _onUpgrade(SQLite::Database &db, int oldVersion, int newVersion);
    void _onOpen(SQLite::Database &db);
    void _repairCriticalSchemaDrift(SQLite::Database &db);
    void _createBaseTables(SQLite::Database &db);
    // Runs one named step through the step hook.
    void _runStep(const QString &name, const std::function<void()> &step);

    // ---- Schema creators: business tables ----
    void _createProductSerialTables(SQLite::Database &db);
    void _createPaymentTables(SQLite::Database &db);
    void _createCreditNoteTables(SQLite::Database &db);
    void _createSupplierTables(SQLite::Database &db);
    void _createSupplierPaymentTables(SQLite::Database &db);
    void _createSupplierReturnTables(SQLite::Database &db);
    void _createEstimateTables(SQLite::Database &db);
    void _createContractTables(SQLite::Database &db);
    void _createWalletTables(SQLite::Database &db);
    void _createExchangeRateTables(SQLite::Database &db);
    void _createAdminAuditTables(SQLite::Database &db);
    void _createManagerFinanceTables(SQLite::Database &db);
    void _createManagerDealTables(SQLite::Database &db);
    void _createCurrencyIsolationTables(SQLite::Database &db);
    void _createPerformanceIndexes(SQLite::Database &db);

    // ---- Schema creators: accounting and integrity ----
    void _createAccountingTables(SQLite::Database &db);
    void _createAccountingIntegrityTables(SQLite::Database &db);
    void _createPhaseTwelveIntegrityTables(SQLite::Database &db);

    // ---- Schema creators: ERP, after-sales, workforce ----
    void _createErpPhaseTwoTables(SQLite::Database &db);
    // Drops the product-stock mirror triggers (also before a restore replaces rows).
    static void _dropErpStockCompatibilityTriggers(SQLite::Database &db);
    void _createAfterSalesPhaseThreeTables(SQLite::Database &db);
    void _createWorkforceAssetsPhaseFourTables(SQLite::Database &db);

    // ---- Trigger families, money mirror, notifications ----
    void _createPhaseTenEnterpriseTables(SQLite::Database &db);
    void _createPhaseThirteenEnterpriseFoundation(SQLite::Database &db);
    void _createNotificationTables(SQLite::Database &db);

    // ---- Upgrade helpers and one-time data steps ----
    void _ensureOperationalWallets(SQLite::Database &db);
    void _createIndustryOperationsTables(SQLite::Database &db);
    void _backfillInventoryOpeningAdjustments(SQLite::Database &db);

    // ---- Notifications ----
    int getUnreadNotificationCount();

private:
    std::unique_ptr<SQLite::Database> _open();

    QString m_directory;
    QString m_activeWorkspaceCode;
    QString m_legacyWorkspaceCode;
    std::unique_ptr<SQLite::Database> m_db;
    bool m_opening = false;
    StepHook m_stepHook;
    int m_schemaRuns = 0;
};
