#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QDateTime>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDateTime>
#include <QStringList>

#include "core/json_text.h"
#include "models/accounting_period_summary.h"
#include "models/audit_records.h"

#include <functional>
#include <optional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/database/record_inputs.h"
#include "services/database/report_records.h"

// The one data-access service over the local SQLite database. Its operations are split over the
// files of this folder by domain: connection.cpp (open sequence), settings.cpp, numbering.cpp,
// notifications.cpp, the schema_*.cpp creators, upgrade.cpp, and the business record files.
//
// Every write validates its arguments, then runs in one transaction; the inner steps take the open
// database. The schema creators are idempotent and public so the upgrade tests can run them.
class IntegrityGate;
struct sqlite3;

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

    // A read-only service over the same file for reading on another thread while this one goes on;
    // null when the file cannot be shared now (not open, not on disk, a transaction of this
    // connection open, a write-ahead log whose readers could see different commits).
    std::unique_ptr<DatabaseService> openReader();
    bool isReader() const { return m_reader; }

    // With this set, the quick check of an existing file runs on another thread while this
    // connection reads on; every write waits for the check and a damaged file refuses them all.
    // Set before the first use of the connection.
    void setIntegrityCheckAside(bool aside) { m_integrityAside = aside; }
    // Waits for a check running aside; throws FormatError with its findings for a damaged file.
    // Nothing to wait for when the check ran in the open sequence or the file was new.
    void awaitIntegrityCheck();
    // The check run aside on the file's own read-only connection: its findings, {"ok"} for a sound
    // file; it lets the writes through and gives the verdict. When none is given, writes wait for
    // the check of the file's pages and the verdict for the check of every table's rows after it
    // (IntegrityGate), which `setTableCheck` replaces.
    void setIntegrityCheck(std::function<QStringList(sqlite3 *connection)> check) { m_integrityCheck = std::move(check); }
    void setTableCheck(std::function<QStringList(sqlite3 *connection, const QString &table, bool *interrupted, bool *gone)> check)
    {
        m_tableCheck = std::move(check);
    }
    // Whether a check running aside has yet to give its verdict (it never blocks).
    bool integrityCheckPending() const;
    // Whether writes go to the file by now: no check runs aside, or its check of the pages has
    // passed and nothing was found since (it never blocks). The check of the rows may go on.
    bool integrityWritesThrough() const;
    // Whether the check running aside is on its last tables, or no check runs (it never blocks).
    bool integrityCheckOnLastTables() const;
    // Shows a statement of this connection that waits for the check running aside: called on the
    // waiting thread every few tens of milliseconds with `true`, then once with `false`. It must
    // not use this service.
    void setIntegrityWaitView(std::function<void(bool waiting)> view);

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
    // Period-lock guards of the document line tables, judged through the header's date.
    static void _createPeriodLockLineGuards(SQLite::Database &db);
    static void _dropPeriodLockLineGuards(SQLite::Database &db);
    // PRAGMA quick_check of a file that existed before the open; throws FormatError with the findings.
    static void _checkFileIntegrity(SQLite::Database &db, const QString &path);
    void _onCreate(SQLite::Database &db);
    void _makeNewFile(SQLite::Database &db);
    void _onUpgrade(SQLite::Database &db, int oldVersion, int newVersion);
    void _onOpen(SQLite::Database &db);
    void _replaceInvoiceFiguresIndex(SQLite::Database &db);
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

    // Restore support: drops the fifteen workforce guard and notification triggers.
    void _dropWorkforceAssetsPhaseFourTriggers(SQLite::Database &db);
    // The fifteen workforce triggers as (name, definition after the name), in creation order.
    static QList<std::pair<QString, QString>> _workforceTriggers();
    // The after-sales guard and notification triggers, in creation order.
    static QStringList _afterSalesTriggerSql();

    // ---- Trigger families, money mirror, notifications ----
    // Ledger-dirty and sync-capture triggers over the tables that exist now (run more than once).
    void _createPhaseTenEnterpriseTables(SQLite::Database &db);
    // Money mirror, remote-batch table and the one-time capture baseline.
    void _createPhaseThirteenEnterpriseFoundation(SQLite::Database &db);
    void _createNotificationTables(SQLite::Database &db);
    // Restore support: drops every notification_* trigger and the retention trigger.
    void _dropNotificationTriggers(SQLite::Database &db);

    static QStringList _ledgerDirtyTables();
    static QString _ledgerDirtyTriggerSql(const QString &table, const QString &operationWord, const QString &event);
    // The portable tables that exist, have an id column and are not excluded from capture.
    static QStringList _capturedTables(SQLite::Database &db);
    // The capture triggers of the captured tables and the settings, which hand each changed row to
    // the capture views (run more than once).
    static void _createSyncCaptureTriggers(SQLite::Database &db);
    // Files of this schema version made before hold the capture's statements in every table's
    // triggers; they get the compact triggers once, on open. True when it changed the file.
    static bool _compactSyncCapture(SQLite::Database &db);
    void _runDeltaBaseline(SQLite::Database &db);

    // Money in minor units. The currency expression may read the row being written.
    static QString _moneyCurrencySql(const QString &currencyExpression);
    static QString _moneyMinorUnitSql(const QString &currencyExpression);
    static QString _moneyFactorSql(const QString &currencyExpression);
    // The amount times the factor, rounded half away from zero by the rule of core/money.h.
    static qint64 _toMinorUnits(double amount, qint64 factor);
    struct MoneyProfile {
        QString currency;
        int minorUnits = 0;
        qint64 factor = 1;
    };
    // Base currency of the business profile with its registry minor units; ("IQD", 0, 1) when unset.
    static MoneyProfile _accountingMoneyProfile(SQLite::Database &db);
    // A mirrored table whose currency expression and listed columns exist in this file.
    struct MirroredMoney {
        QString table;
        QString currencyExpression; // over {row}
        QStringList fields;
        bool pricedInBaseCurrency = false;
    };
    static QList<MirroredMoney> _mirroredMoney(SQLite::Database &db);
    static int _moneyMirrorTableCount();
    static int _moneyColumnCount();
    static void _fillOperationalMoney(SQLite::Database &db, const MirroredMoney &money);
    // Files of this schema version made before hold the mirror's statement in every mirrored
    // table's triggers; they get the compact triggers once, on open. True when it changed the file.
    static bool _compactMoneyMirror(SQLite::Database &db);

    // Admin action log hash chain over the existing rows (by id).
    static void _backfillAdminAuditChain(SQLite::Database &db);
    static QString _adminAuditHashMaterial(const QVariantMap &row, qint64 sequenceNo, const QString &previousHash);

    // ---- Upgrade helpers and one-time data steps ----
    // The steps of the upgrade table for a file of the given old version (creators excluded).
    void _runUpgradeSteps(SQLite::Database &db, int oldVersion);
    void _runUpgradeCreators(SQLite::Database &db);
    void _migrateLegacyPurchaseSuppliers(SQLite::Database &db);
    void _migrateCurrencyWallets(SQLite::Database &db);
    void _repairMisdecodedTexts(SQLite::Database &db);
    // The text that a Windows-1252 reading of the UTF-8 bytes of the text gives.
    static QString _windows1252Reading(const QString &text);
    void _ensureOperationalWallets(SQLite::Database &db);
    void _createIndustryOperationsTables(SQLite::Database &db);
    void _backfillInventoryOpeningAdjustments(SQLite::Database &db);

    // ---- Notifications ----
    static const int notificationRetention;
    void addSystemNotification(const QString &action, const QString &title, const QString &message,
                               const QString &severity);
    QList<QVariantMap> getAppNotifications();
    int getUnreadNotificationCount();
    void markNotificationRead(qint64 id);
    void markAllNotificationsRead();
    static QString _notificationSeverity(const QString &severity);
    // The trigger condition "notifications are enabled" (a missing setting counts as on).
    static QString _notificationsEnabledSql();
    // One notification row statement; every argument is an SQL expression but the module.
    static QString _notificationInsertSql(const QString &module, const QString &action, const QString &entityId,
                                          const QString &reference, const QString &title, const QString &severity);

    // ---- Business records store: wallets (wallets.cpp) ----
    qint64 addWallet(const QString &currency, const QString &kind, const QString &name, double openingBalance,
                     double openingExchangeRate);
    QList<WalletAccount> getWallets();
    QList<WalletTransaction> getWalletTransactions();
    QMap<qint64, double> getWalletBalances();
    QMap<qint64, double> getWalletHistoricalBaseBalances();
    // A free movement; the amount is native to the wallet and signed by the caller.
    void postWalletTransaction(double amount, const QString &currency, double exchangeRate, const QString &note,
                               const QString &title, const QString &type, qint64 walletId);
    // The amount is already in the base currency and signed by the caller.
    void _postWalletTransaction(SQLite::Database &db, double amount, const QString &currency, const QString &date,
                                double exchangeRate, const QString &reference, const QString &title,
                                const QString &type, qint64 walletId, const QString &note = {});
    void _requireWalletCurrency(SQLite::Database &db, qint64 walletId, const QString &currency);
    static double _validatedHistoricalRate(const QString &currency, double rate);
    void _ensureWalletCanSpendBase(SQLite::Database &db, qint64 walletId, const QString &currency,
                                   double baseAmount, double exchangeRate);
    void _ensureWalletCanSpend(SQLite::Database &db, qint64 walletId, double amount);
    double _walletBalance(SQLite::Database &db, qint64 walletId);

    // ---- Business records store: transfers, corrections, cashbox counts (wallets.cpp) ----
    // Returns the amount credited to the target, in the target's currency.
    double transferWalletBalanceFlexible(const QString &actor, double fromAmount, double fromExchangeRate,
                                         qint64 fromWalletId, const QString &note, double toExchangeRate,
                                         qint64 toWalletId);
    void updateManualWalletTransaction(double amount, const QString &currency, double exchangeRate,
                                       qint64 movementId, bool income, const QString &note, const QString &reason,
                                       const QString &title, qint64 walletId,
                                       const QString &actor = QStringLiteral("Manager"));
    // id, reconciliation_no, book_minor, counted_minor, variance_minor, currency, minor_unit.
    QVariantMap reconcileCashbox(const QString &actor, const QString &confirmation, double counted,
                                 double exchangeRate, const QString &reason, qint64 walletId);

    // ---- Business records store: sales invoices (sales.cpp) ----
    qint64 createInvoice(const InvoiceInput &input);
    QList<InvoiceRecord> getInvoices();
    // A part of a whole list for reading on reader services at once: the parts of one split,
    // read and joined in their order, give exactly the list of the one-statement reader.
    struct ListSlice
    {
        QString where;
        QList<QVariant> params;
    };
    // At most `count` slices of at least `smallestSlice` ids each; one whole slice when too few.
    QList<ListSlice> invoiceSlices(int count, qint64 smallestSlice = 1);
    QList<InvoiceRecord> getInvoices(const ListSlice &slice);
    QList<SaleItem> getInvoiceItems(qint64 invoiceId);
    std::optional<qint64> _resolveWalletId(SQLite::Database &db, std::optional<qint64> walletId,
                                           const QString &paymentMethod, const QString &currency);
    // Checks the credit limit; returns the payment terms in days.
    int _assertCustomerCreditAvailable(SQLite::Database &db, const QString &currency, qint64 customerId,
                                       double newCredit, std::optional<qint64> excludeInvoiceId = std::nullopt);
    static QStringList _uniqueSerials(const QStringList &serials);
    static QString _cleanSerial(const QString &serial);
    // The product_serials row, or an empty map.
    static QVariantMap _findSerialRecord(SQLite::Database &db, const QString &serial);
    static void _claimSerialForInvoice(SQLite::Database &db, qint64 invoiceId, qint64 productId,
                                       const QString &serial, const QString &soldAt, const QString &warrantyEndsAt);
    double _currentInventoryUnitCost(SQLite::Database &db, qint64 productId);
    void _consumeLotsForInvoice(SQLite::Database &db, qint64 invoiceId, const QString &invoiceNo,
                                       qint64 productId, double baseQuantity);
    static QStringList _readSerialNumbers(const QVariant &stored);

    // ---- Business records store: credit notes and payments (credit_notes.cpp, payments.cpp) ----
    qint64 createCreditNote(const InvoiceRecord &invoice, const QList<CreditNoteItem> &items, const QString &note,
                            const QString &reason, bool reduceCustomerBalance);
    QList<CreditNoteRecord> getCreditNotes();
    // Returns the new receipt number.
    QString recordPayment(double amount, const QDateTime &date, const InvoiceRecord &invoice,
                          const QString &paymentMethod, std::optional<qint64> walletId, const QString &note = {},
                          const QString &reference = {});
    QList<PaymentRecord> getPayments();
    QList<ListSlice> paymentSlices(int count, qint64 smallestSlice = 1);
    QList<PaymentRecord> getPayments(const ListSlice &slice);
    // The same with the stored date of each receipt, in the list's order, appended to `dates`.
    QList<PaymentRecord> getPayments(const ListSlice &slice, QList<QVariant> &dates);
    static void _restoreLotsForCreditNote(SQLite::Database &db, qint64 creditNoteId, qint64 invoiceId,
                                          qint64 productId, double baseQuantity);
    // Product id to cost per base unit over the invoice's lines.
    static QMap<qint64, double> _invoiceCostByProduct(SQLite::Database &db, qint64 invoiceId);

    // ---- Business records store: estimates and contracts (estimates.cpp) ----
    qint64 createEstimate(const EstimateInput &input);
    // The estimate number of the input is not used: an estimate keeps its number.
    void updateEstimate(const EstimateRecord &estimate, const EstimateInput &input);
    void deleteEstimate(const EstimateRecord &estimate);
    QList<SaleItem> getEstimateItems(qint64 estimateId);
    // Returns the new invoice number.
    QString convertEstimateToInvoice(const EstimateRecord &estimate);
    qint64 createContract(const QString &contractNumber, const QString &customerName,
                          const std::optional<InvoiceRecord> &invoice, const QString &terms,
                          const QDateTime &validUntil, double total, const QString &warranty);
    QList<EstimateRecord> getEstimates();
    QList<ContractRecord> getContracts();
    static void _insertEstimateItems(SQLite::Database &db, qint64 estimateId, const QList<SaleItem> &items);

    // ---- Business records store: purchases, suppliers, customers, products (purchases.cpp, customers.cpp) ----
    qint64 createPurchase(const PurchaseInput &input);
    static void _receiveInventoryAtWeightedAverage(SQLite::Database &db, qint64 productId, double baseQuantity,
                                                   double baseUnitCost);
    QList<PurchaseRecord> getPurchases();
    QList<Supplier> getSuppliers();
    QList<SupplierPaymentRecord> getSupplierPayments();
    qint64 addCustomer(const Customer &customer);
    // The opening rate an edit of a party keeps: the stored one while the opening balance and its
    // currency stay as stored, else the offered one. Table is the program's own "customers" or
    // "suppliers".
    static double _keptOpeningRate(SQLite::Database &db, const QString &table, qint64 partyId, double openingBalance,
                                   const QString &openingCurrency, double offeredRate);
    static void _upsertPartyCurrencyAccount(SQLite::Database &db, double creditLimit, const QString &currency,
                                            double openingBalance, double openingExchangeRate, qint64 partyId,
                                            const QString &partyType, int paymentTermsDays);
    QList<Customer> getCustomers();
    QList<Product> getProducts();

    // ---- Business records store: expenses and the daily rate (expenses.cpp) ----
    void addExpense(const ExpenseInput &input);
    // Both return a warning when the change was saved but the ledger rebuild failed.
    QString adminUpdateExpense(qint64 id, const ExpenseInput &input, const QString &reason,
                               const QString &actor = QStringLiteral("Manager"));
    QString adminDeleteExpense(qint64 id, const QString &reason, const QString &actor = QStringLiteral("Manager"));
    QList<ExpenseRecord> getExpenses();
    void saveDailyUsdRate(const QDateTime &date, const QString &note, double usdRate, double tomanPerUsd);
    QList<ExchangeRateRecord> getExchangeRates();

    // ---- Business records store: business-day close (business_day.cpp) ----
    QVariantMap previewBusinessDayClose(const QDateTime &date, double declaredCash);
    // Returns the id of the new daily_financial_closes row.
    qint64 closeBusinessDay(const QString &actor, const QString &confirmation, const QDateTime &date,
                            const QString &note, double declaredCash);
    // The keys of the preview in their display order.
    static const QStringList &businessDayCloseKeys();

    // ---- Business records store: manager finance and deals (manager_records.cpp) ----
    QList<ManagerWalletAccount> getManagerWallets();
    QMap<qint64, double> getManagerWalletBalances();
    QList<ManagerFinanceTransaction> getManagerFinanceTransactions();
    QList<ManagerCounterparty> getManagerCounterparties();
    QList<ManagerDeal> getManagerDeals();
    QList<ManagerDealEntry> getManagerDealEntries();

    // ==== Corrective and follow-up operations of the records store ====
    // Manager actions take the caller's manager-PIN check. While a manager PIN is set, an action
    // runs only with a check that answers true; a check that answers false refuses it in any case,
    // before anything is written.
    using ManagerCheck = std::function<bool()>;
    void _requireManagerApproval(const ManagerCheck &check);
    // True when a manager PIN is stored, as a hash or as an older plain PIN.
    bool managerPinIsSet();

    // -- Invoice corrections (invoice_corrections.cpp) --
    struct WalletFlow {
        qint64 walletId = 0;
        double original = 0; // the sale and its collections
        double admin = 0;    // earlier voids and restores of this invoice
    };
    void adminVoidInvoice(qint64 invoiceId, const QString &reason, const QString &note,
                          const QString &actor = QStringLiteral("Manager"), const ManagerCheck &check = {});
    void adminRestoreVoidedInvoice(qint64 invoiceId, const QString &actor = QStringLiteral("Manager"),
                                   const ManagerCheck &check = {});
    void adminDeleteVoidedInvoice(qint64 invoiceId, const QString &reason,
                                  const QString &actor = QStringLiteral("Manager"), const ManagerCheck &check = {});
    void updateInvoiceItems(std::optional<qint64> customerId, const QString &customerName,
                            const InvoiceRecord &invoice, const QDateTime &invoiceDate, const QList<SaleItem> &items,
                            double discount, double taxRate, const ManagerCheck &check = {});
    // Product id and net sold base quantity, in the order of the sold products.
    static QList<std::pair<qint64, double>> _invoiceNetStockByProduct(SQLite::Database &db, qint64 invoiceId);
    static QList<WalletFlow> _invoiceWalletFlowByWallet(SQLite::Database &db, qint64 invoiceId,
                                                        const QString &invoiceNo);
    static core::JsonValue _invoiceAdminSnapshot(SQLite::Database &db, qint64 invoiceId);
    static void _releaseInvoiceSerials(SQLite::Database &db, qint64 invoiceId);
    static void _reverseInvoiceLotConsumption(SQLite::Database &db, qint64 invoiceId,
                                              const std::optional<QMap<qint64, double>> &maximumByProduct = {});
    // Returns the unit cost actually used.
    static double _removeInventoryAtHistoricalCost(SQLite::Database &db, qint64 productId, double baseQuantity,
                                                   double unitCost);
    QList<CreditNoteItem> getCreditNoteItems(qint64 creditNoteId);

    // -- Customer collections and maintenance (collections.cpp) --
    // The amount is in the base currency; returns the receipt number.
    QString recordCustomerPayment(double amount, const QString &currency, const Customer &customer,
                                  const QDateTime &date, const QString &paymentMethod, const QString &note,
                                  const QString &reference, std::optional<qint64> walletId);
    void updateCustomer(const Customer &customer);
    void deleteCustomer(qint64 customerId);

    // -- Product maintenance and stock adjustment (products.cpp) --
    qint64 addProduct(const Product &product);
    void updateProduct(const Product &product);
    void deleteProduct(qint64 productId);
    // Returns a warning when the change was saved but the ledger rebuild failed.
    QString adminAdjustProductStock(qint64 productId, const QString &reason, double quantityChange);

    // -- Serial numbers and warranty lookup (serials.cpp) --
    void addProductSerials(qint64 productId, const QStringList &serials);
    QList<ProductSerial> getProductSerials(qint64 productId);
    // Moves serials that are not sold from the product they are kept under to this one.
    int reassignAvailableSerialsToProduct(qint64 productId, const QStringList &serials);
    void validateProductSerialsForSale(qint64 productId, const QStringList &serials);
    // The invoice line with invoice_no, customer_name, date, warranty_enabled and warranty_months.
    std::optional<QVariantMap> findWarrantyBySerial(const QString &serial);
    QList<QVariantMap> searchProductSerials(const QString &text);

    // -- Wallet adjustments, manual movement deletion, cashbox exchange (wallet_adjustments.cpp) --
    // An increase is an "income" movement, a decrease an "expense" one; both carry an ADJ- reference,
    // and the ledger rebuild posts them as wallet adjustments (an expense's own movement is EXP-).
    qint64 postWalletAdjustment(const QString &actor, const QString &currency, double exchangeRate, double change,
                                const QString &note, const QString &reason, const QString &title, qint64 walletId);
    // Returns a warning when the movement was deleted but the ledger could not be brought up to date.
    QString deleteManualWalletTransaction(qint64 movementId, const QString &reason);
    double exchangeCashboxBalance(qint64 sourceWalletId, const QString &note, qint64 targetWalletId, double amount,
                                  double sourceRate, double targetRate);

    // -- Purchase correction, deletion and lines (purchase_corrections.cpp) --
    struct PurchaseCorrection {
        qint64 purchaseId = 0;
        std::optional<Supplier> supplier;
        QList<PurchaseItem> items;
        double discount = 0;
        double taxRate = 0;
        double paid = 0; // in the purchase's currency
        QString paymentMethod = QStringLiteral("Cash");
        QString note;
        QString currency = QStringLiteral("IQD");
        double exchangeRate = 1;
        std::optional<qint64> walletId;
        QString receiptImageData;
    };
    void updatePurchase(const PurchaseCorrection &correction, const ManagerCheck &check = {});
    // The administrative log entry of a purchase deletion, written inside the deletion's
    // transaction and only when the purchase was there to delete.
    struct PurchaseDeletionLog {
        QString reason;
        core::JsonValue metadata;
        double cashEffect = 0;
        QString actor = QStringLiteral("Manager");
    };
    void deletePurchase(qint64 purchaseId, const ManagerCheck &check = {},
                        const std::optional<PurchaseDeletionLog> &log = std::nullopt);
    QList<PurchaseItem> getPurchaseItems(qint64 purchaseId);
    std::optional<qint64> getPurchaseWalletId(qint64 purchaseId);
    double getPurchaseInitialPaid(qint64 purchaseId);
    // Supplier payment amounts of the purchase in its own currency.
    static double _purchasePaymentsNative(SQLite::Database &db, qint64 purchaseId);

    // -- Supplier returns (supplier_returns.cpp) --
    struct SupplierReturnInput {
        PurchaseRecord purchase;
        QList<PurchaseItem> items;
        QString currency;
        double exchangeRate = 1;
        QString reason;
        QString note;
        std::optional<qint64> walletId;
    };
    qint64 createSupplierReturn(const SupplierReturnInput &input);
    // Returns a warning when the void was saved but the ledger rebuild failed.
    QString voidSupplierReturn(qint64 returnId, const QString &reason);
    QList<QVariantMap> getSupplierReturns();
    QList<QVariantMap> getSupplierReturnItems(qint64 returnId);
    QMap<qint64, double> getReturnedPurchaseQuantities(qint64 purchaseId);
    // Open debt in the purchase's own currency, never below 0.
    static double _purchaseOutstanding(SQLite::Database &db, qint64 purchaseId);

    // -- Supplier payments and maintenance (supplier_payments.cpp) --
    struct SupplierPaymentInput {
        Supplier supplier;
        double amount = 0; // base currency
        QString currency = QStringLiteral("IQD");
        double exchangeRate = 1;
        QString externalReference;
        QString method = QStringLiteral("Cash");
        QString note;
        QString paymentCurrency = QStringLiteral("IQD");
        double paymentExchangeRate = 1;
        std::optional<qint64> purchaseId;
        qint64 walletId = 0;
    };
    QString recordSupplierPayment(const SupplierPaymentInput &input);
    qint64 addSupplier(const Supplier &supplier);
    void updateSupplier(const Supplier &supplier);
    static double _supplierOpeningRemaining(SQLite::Database &db, qint64 supplierId, const QString &currency,
                                            double openingBalance);

    // -- Manager finance vault (manager_finance.cpp) --
    qint64 addManagerFinanceTransaction(qint64 managerWalletId, const QString &type, const QString &category,
                                        double amount, const QString &title, const QString &note,
                                        const QString &currency, double exchangeRate);
    void transferBetweenManagerWallets(qint64 fromWalletId, qint64 toWalletId, double amount,
                                       const QString &currency, double exchangeRate, const QString &note);
    void managerBorrowFromCompany(qint64 companyWalletId, qint64 managerWalletId, double amount,
                                  const QString &currency, double exchangeRate, const QString &note);
    void managerRepayToCompany(qint64 companyWalletId, qint64 managerWalletId, double amount,
                               const QString &currency, double exchangeRate, const QString &note);
    static double _managerWalletBalance(SQLite::Database &db, qint64 managerWalletId);
    static double _managerCompanyLoanOutstanding(SQLite::Database &db);

    // -- Manager deals (manager_deals.cpp) --
    qint64 addManagerCounterparty(const QString &name, const QString &phone, const QString &note);
    qint64 addManagerDeal(qint64 counterpartyId, const QString &title, const QString &description,
                          double agreedAmount, double managerFee, const QString &currency, double exchangeRate);
    void updateManagerDeal(qint64 dealId, qint64 counterpartyId, const QString &title, const QString &description,
                           double agreedAmount, double managerFee, const QString &status, const QDateTime &startDate,
                           const std::optional<QDateTime> &dueDate, const QString &currency, double exchangeRate,
                           const QString &reason);
    void updateManagerDealStatus(qint64 dealId, const QString &status);
    void deleteManagerDeal(qint64 dealId, const QString &reason);
    qint64 addManagerDealEntry(qint64 dealId, const QString &type, double amount,
                               std::optional<qint64> managerWalletId, const QString &title, const QString &note,
                               const QString &currency, double exchangeRate);
    void updateManagerDealEntry(qint64 entryId, const QString &type, double amount,
                                std::optional<qint64> managerWalletId, const QString &title, const QString &note,
                                const QString &currency, double exchangeRate, const QString &reason);
    void deleteManagerDealEntry(qint64 entryId, const QString &reason);
    // A prepared statement of this connection for the SQL text, reset and without bindings; the
    // caller binds, steps and leaves it (the next use resets it again).
    SQLite::Statement &_cachedStatement(const QString &sqlText);
    int _cachedExec(const QString &sqlText, const QList<QVariant> &params);
    QVariant _cachedScalar(const QString &sqlText, const QList<QVariant> &params);
    QList<QVariantMap> _cachedSelect(const QString &sqlText, const QList<QVariant> &params);

    // ---- Administrative action log (admin_log.cpp) ----
    // Appends one chained row inside the caller's transaction; the metadata is a JSON object whose
    // keys keep their order.
    void _insertAdminAction(SQLite::Database &db, const QString &action, const QString &actor, qint64 entityId,
                            const QString &entityNo, const QString &entityType, const core::JsonValue &metadata,
                            const QString &reason, const QString &note = {}, double cashEffect = 0,
                            double stockEffect = 0);
    // "Admin audit chain mismatch at row {id}" for every row that breaks the chain, then what the
    // chain head (row count and last hash, kept in the setting admin_audit_chain_head and written in
    // the same transaction as each row) says against the rows found: a cut end, a re-hashed chain, a
    // missing or resealed head.
    QStringList verifyAdminAuditChain();
    // Writes the head for the rows as they stand when a log has none (files from before the head).
    static void _adoptAdminAuditChainHead(SQLite::Database &db);

    // ---- Accounting ledger (ledger_*.cpp) ----
    // The ledger is a double-entry journal in base-currency minor units. The system journal
    // ("AUTO-" entries) is derived from the operational tables and rebuilt whenever the posting
    // outbox is dirty; manual, adjusting, reversal and fiscal journals are permanent.

    // One line handed to the posting routine, in base-currency units.
    struct PostingLine {
        QString accountCode;
        double debit = 0;
        double credit = 0;
    };
    static double _fromMinorUnits(qint64 minor, qint64 factor);

    // Store (ledger_store.cpp).
    bool isAccountingLedgerDirty();
    // Rebuilds when the outbox is dirty or its row is missing; what every ledger reader calls first.
    void ensureAccountingLedgerCurrent();
    // Rebuilds unconditionally in one transaction of its own.
    void synchronizeAccountingLedger();
    // The rebuild inside the caller's transaction (ledger_rules.cpp). Readers, read-only
    // connections to the same file with no transaction open, read sources beside the writer; they
    // are given only while the caller's transaction has written nothing yet.
    static void _rebuildAccountingLedger(SQLite::Database &db, const std::vector<SQLite::Database *> &readers = {});
    // How many readers a full rebuild of this file is worth.
    static int _rebuildReaderCount(SQLite::Database &db);
    // Re-posts only the documents that the posting queue names, inside the caller's transaction;
    // false, having written nothing, when the queue cannot say what changed (a full rebuild is
    // then due). ledger_rules.cpp.
    static bool _postQueuedAccountingDocuments(SQLite::Database &db);
    // The posting queue and the state of the last posting (ledger_queue.cpp). A new queue asks for
    // a full rebuild, since the changes made before it existed are unknown.
    static void _createAccountingPostingQueue(SQLite::Database &db);
    // The queue statements of one ledger-dirty trigger: the documents the changed row names.
    static QString _ledgerQueueSql(const QString &table, const QString &operationWord);
    // Makes the next bring-up-to-date a full rebuild (migrations, restores, applied sync batches).
    static void _requestFullLedgerRebuild(SQLite::Database &db);
    // Checks the figures of one source row given as a map (negative totals), with the message the
    // rebuild would give; a source type without such a rule passes.
    static void _assertPostable(const QString &sourceType, const QVariantMap &row);
    // Checks, inside the caller's transaction, that the rebuild can post the stored row of that
    // source type (an invoice together with its receipts and credit notes), running the rebuild's
    // own rule on it and writing nothing; fails with the rebuild's error, which names the document.
    static void _assertPostable(SQLite::Database &db, const QString &sourceType, qint64 sourceId);

    // Readers (ledger_readers.cpp).
    QVariantMap getGeneralLedger(const QString &currency, const std::optional<QDateTime> &start,
                                 const std::optional<QDateTime> &end);
    QList<QVariantMap> getJournalEntries(int limit = 120);
    QList<QVariantMap> getTrialBalance();
    QList<QVariantMap> getAccountingVizivoro();

    // Statements and totals (ledger_statements.cpp).
    QMap<QString, double> getFinancialStatements();
    // The keys of the financial statements in display order.
    static const QStringList &financialStatementKeys();
    AccountingPeriodSummary getAccountingPeriodSummary(const std::optional<QDateTime> &start,
                                                       const std::optional<QDateTime> &end);
    QMap<QString, double> getTotals();
    QVariantMap getExecutiveAccountingSnapshot();
    // What an integrity check found, before its run is recorded.
    struct IntegrityFindings
    {
        QStringList issues;
        QString currency;
        int minorUnits = 0;
        qint64 stockMinor = 0;
        qint64 ledgerMinor = 0;
        qint64 foreignKeyViolations = 0;
    };
    // The executive snapshot in two halves, for reading it on a reader service on another thread:
    // the figures and the integrity check read without writing (the ledger must be current), then
    // the check's run recorded on the writing service.
    struct ExecutiveSnapshotRead
    {
        QVariantMap snapshot;
        IntegrityFindings integrity;
    };
    ExecutiveSnapshotRead readExecutiveAccountingSnapshot();
    void recordExecutiveSnapshotCheck(const ExecutiveSnapshotRead &read, bool ledgerWasDirty);
    // The rows of a report period, queried for the window (report_queries.cpp); open ends are
    // absent days.
    ReportRecords getReportRecords(const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay);
    QList<WalletFlowRow> getWalletFlows(const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay);

    // Integrity (ledger_integrity.cpp).
    QStringList validateAccountingIntegrity(const QString &actor = QStringLiteral("system"),
                                            bool rebuildLedger = true, bool recordAudit = true);
    QList<QVariantMap> getAccountingIntegrityRuns();
    // The checks of validateAccountingIntegrity alone (no rebuild, nothing written) and the
    // recording of their run.
    IntegrityFindings _findAccountingIssues();
    void _recordIntegrityRun(const IntegrityFindings &findings, bool ledgerWasDirty, const QString &actor);
    QStringList validateOperationalMoneyIntegrity();
    // repaired, issues_before, issues_after.
    QVariantMap repairOperationalMoneyIntegrity(const QString &actor);

    // Chart maintenance and manual journals (ledger_journals.cpp).
    void createAccountingAccount(const QString &accountType, const QString &code, const QString &name,
                                 const QString &normalSide);
    // Lines: maps with "account_code", "debit" and "credit" in the journal's currency.
    qint64 postManualJournal(const QString &actor, const QString &currency, const QDateTime &entryDate,
                             const QString &kind, const QList<QVariantMap> &lines, double exchangeRate,
                             const QString &memo);
    // Asks the manager PIN through the verifier (true when confirmed or when no PIN is set).
    using ManagerPinVerifier = std::function<bool()>;
    qint64 reverseManualJournal(const QString &actor, const QDateTime &reversalDate, qint64 journalId,
                                const QString &reason, const ManagerPinVerifier &verifyManagerPin);

    // Period locks (ledger_locks.cpp).
    QList<QVariantMap> getAccountingPeriodLocks();
    qint64 closeAccountingPeriod(const QString &actor, const QDateTime &end, const QDateTime &start);
    void reopenAccountingPeriod(const QString &actor, qint64 lockId, const QString &reason);
    // Fails with "ACCOUNTING_PERIOD_LOCKED:" and the period name when a lock covers the date.
    static void _assertAccountingDateOpen(SQLite::Database &db, const QDateTime &moment);

    // Fiscal-year close and reopen (ledger_close.cpp).
    QVariantMap previewFiscalYearClose(int year);
    qint64 closeFiscalYear(const QString &actor, const QString &confirmation, int year);
    qint64 reopenFiscalYear(const QString &actor, qint64 closeId, const QString &reason,
                            const QDateTime &reversalDate);
    QList<QVariantMap> getFiscalYearCloses();

    // Administrative log readers and the public writer (ledger_admin_log.cpp).
    void recordAdminAction(qint64 entityId, const QString &entityNo, const core::JsonValue &metadata,
                           const QString &reason, double cashEffect);
    QList<AdminActionLogRecord> getAllAdminActionLog();
    QList<AdminActionLogRecord> getAdminActionLog();
    QList<AdminActionLogRecord> getAdminActions(qint64 invoiceId);

    // ---- Backup snapshot and restore (backup_snapshot.cpp, backup_restore.cpp) ----
    // Settings of this installation and device that never travel in a snapshot or a sync batch.
    static bool _isProtectedLocalSettingKey(const QString &key);
    // The business snapshot as compact UTF-8 JSON, header and tables in their fixed order. Brings
    // the ledger up to date and refuses when the books or the money mirror are not sound.
    QByteArray exportBackupSnapshot();
    // Replaces the whole business by a normalised snapshot in one transaction.
    void restoreBackupSnapshot(const QJsonObject &snapshot, const QMap<QString, QString> &destinationSettings = {});

    // ---- Delta sync batches (delta_sync.cpp) ----
    struct DeltaConflict {
        QString entityType;
        QString entityId;
        qint64 remoteEntityRevision = 0;
    };
    QJsonObject exportPendingDeltaBatch();
    static QStringList _deltaColumns(SQLite::Database &db, const QString &table);
    QList<DeltaConflict> applyRemoteDeltaBatch(const QString &batchId, const QString &deviceId,
                                               const QMap<QString, qint64> &entityRevisions, const QJsonObject &batch,
                                               const QString &payloadHash, qint64 serverRevision);
    void acknowledgeDeltaEvents(const QJsonArray &events);
    void markDeltaEventsFailed(const QStringList &eventIds);
    qint64 pendingSyncChangeCount();
    void clearSyncChangeOutbox();
    void recordSnapshotSyncConflict(qint64 localRevision, const QString &remoteHash, qint64 remoteRevision);
    qint64 openSyncConflictCount();
    void resolveOpenSyncConflicts(bool keepLocal);

private:
    std::unique_ptr<SQLite::Database> _open();

    QString m_directory;
    QString m_activeWorkspaceCode;
    QString m_legacyWorkspaceCode;
    std::unique_ptr<SQLite::Database> m_db;
    // The quick check running aside; goes before the connection it guards.
    std::unique_ptr<IntegrityGate> m_integrityGate;
    bool m_integrityAside = false;
    std::function<void(bool)> m_integrityWaitView;
    std::function<QStringList(sqlite3 *)> m_integrityCheck;
    std::function<QStringList(sqlite3 *, const QString &, bool *, bool *)> m_tableCheck;
    bool m_optimizePending = false;
    // Prepared statements of the busiest writes, kept per connection (cleared before it closes).
    // Preparing a statement compiles every trigger of its table, which costs more than running it.
    std::unordered_map<QString, std::unique_ptr<SQLite::Statement>> m_statements;
    bool m_opening = false;
    bool m_reader = false;
    StepHook m_stepHook;
    int m_schemaRuns = 0;
};
