#pragma once

#include "models/party_records.h"
#include "models/purchase_records.h"
#include "models/sales_records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

#include <SQLiteCpp/Database.h>

#include <optional>
#include <utility>

class DatabaseService;

// One line of a goods receipt as entered, in ordered units.
struct ErpReceiptLine
{
    qint64 purchaseOrderItemId = 0;
    double acceptedQty = 0;
    double rejectedQty = 0;
    QString lotNo;
    std::optional<QDate> manufacturedAt;
    std::optional<QDate> expiresAt;
};

// One line of a supplier bill: ordered units at a unit cost in the order currency.
struct ErpBillLine
{
    qint64 purchaseOrderItemId = 0;
    double quantity = 0;
    double unitCost = 0;
};

// The ERP operations over warehouses, transfers, counts, purchase-to-pay and order-to-cash, bank
// reconciliation and receivables. It holds the database service and nothing else; every caller
// makes its own. Writes check their arguments, then run one transaction; list operations return
// plain rows with their computed columns.
class ErpService
{
public:
    using Row = QVariantMap;
    using Rows = QList<QVariantMap>;

    explicit ErpService(DatabaseService &database)
        : m_database(database)
    {
    }

    // ---- Foundation (erp_service.cpp) ----

    // The next ERP document number inside the caller's transaction ("PO-2025-000001").
    static QString _nextNumber(SQLite::Database &db, const QString &prefix, const QString &documentType);
    // 0 for null, the number as a real otherwise; ArgumentError for any other kind of value.
    static double _number(const QVariant &value);
    static std::optional<qint64> _id(const QVariant &value);
    static void _approvalEvent(SQLite::Database &db, const QString &entityType, qint64 entityId,
                               const QString &action, const QString &actor, const QString &note);

    // Orders with their line sums; received_unbilled_qty is accepted goods that no bill has posted
    // yet, so they are not in stock.
    Rows purchaseOrders();
    Rows purchaseOrderItems(qint64 purchaseOrderId);
    Rows supplierBills();
    Rows supplierBillItems(qint64 supplierBillId);
    Rows salesOrders();
    Rows goodsReceipts(qint64 purchaseOrderId);
    Rows approvalEvents(const QString &entityType, qint64 entityId);

    // ---- Purchase orders, receipts and bills (erp_procurement.cpp) ----

    qint64 createPurchaseOrder(const QString &actor, const QString &currency, const QList<PurchaseItem> &lines,
                               const QString &note, const Supplier &supplier, double discount, double exchangeRate,
                               double taxRate);
    void submitPurchaseOrder(qint64 purchaseOrderId);
    void approvePurchaseOrder(qint64 purchaseOrderId, const QString &actor, bool approve,
                              const QString &note = {});
    // Records accepted and rejected quantities only; the goods enter stock when their bill is posted.
    qint64 receiveGoods(const QString &actor, const QList<ErpReceiptLine> &lines, qint64 purchaseOrderId,
                        qint64 warehouseId);
    // The trimmed supplier invoice number is the bill number (a drawn SB number when blank).
    qint64 createSupplierBill(const QList<ErpBillLine> &lines, qint64 purchaseOrderId,
                              const QString &supplierInvoiceNo, double discount, double taxRate);
    // matched, exceptions (QStringList), line_count.
    QVariantMap matchSupplierBill(qint64 supplierBillId);

    // ---- Bill posting, landed cost and void (erp_posting.cpp) ----

    qint64 postMatchedSupplierBill(qint64 supplierBillId);
    // A draft landed cost, spread over the bill lines when the bill is posted; its amount counts in
    // the bill currency and joins the supplier's debt.
    qint64 addLandedCost(const QString &allocationBasis, const QString &costType, const QString &currency,
                         qint64 supplierBillId, double amount);
    void voidSupplierBill(qint64 supplierBillId, const QString &actor, const QString &reason);
    Rows landedCosts(qint64 supplierBillId);

    // Portions of a landed cost over weights in line order; the last takes the remainder.
    static QList<double> _allocate(double amount, const QList<double> &weights);

    // ---- Sales orders and delivery (erp_sales_orders.cpp) ----

    qint64 createSalesOrder(const QString &actor, const QString &currency, const Customer &customer,
                            const QList<SaleItem> &lines, const QString &note, double discount, double exchangeRate,
                            double taxRate);
    void confirmSalesOrder(qint64 salesOrderId, const QString &actor);
    qint64 fulfillSalesOrder(const QString &actor, qint64 salesOrderId, const QString &proofReference,
                             const QString &receivedBy);
    void cancelSalesOrder(qint64 salesOrderId, const QString &actor, const QString &reason);
    Rows salesOrderItems(qint64 salesOrderId);

    // ---- Warehouses, transfers, counts, lots and reorder (erp_inventory.cpp) ----

    Rows warehouses();
    qint64 addWarehouse(const QString &address, const QString &code, const QString &name);
    // Adds delta to the product's quantity in the warehouse inside the caller's transaction, then
    // sets products.stock to the product's sum over active warehouses. A result below -0.0001
    // fails with "Warehouse stock is insufficient"; the stored quantity is never below 0.
    static void _changeWarehouseStock(SQLite::Database &db, qint64 warehouseId, qint64 productId, double delta);
    QString transferStock(const QString &actor, qint64 fromWarehouseId, qint64 productId, qint64 toWarehouseId,
                          double quantity);
    static void _transferTrackedLots(SQLite::Database &db, qint64 fromWarehouseId, qint64 productId,
                                     qint64 toWarehouseId, qint64 transferId, double quantity);
    Rows inventoryLots();
    Rows warehouseStock(qint64 warehouseId);
    // Product id and counted quantity, in the order given.
    QString postStockCount(const QString &actor, const QList<std::pair<qint64, double>> &counted,
                           const QString &note, qint64 warehouseId);
    static void _capTrackedLotsAfterStockCount(SQLite::Database &db, double countedQty, qint64 productId,
                                               qint64 countId, qint64 warehouseId);
    void setReorderRule(std::optional<qint64> preferredSupplierId, qint64 productId, qint64 warehouseId,
                        double minimumQty, double targetQty);
    Rows reorderSuggestions();

    // ---- Bank reconciliation and statement import (erp_banking.cpp) ----

    Rows reconciliations();
    qint64 createReconciliation(qint64 walletId, const QDateTime &statementFrom, const QDateTime &statementTo,
                                double openingBalance, double closingBalance, const QString &actor);
    int importBankCsv(qint64 reconciliationId, const QString &statementText);
    Rows bankStatementLines(qint64 reconciliationId);
    int autoMatchBankTransactions(qint64 reconciliationId);
    Rows bankMatchCandidates(qint64 reconciliationId, qint64 lineId);
    void matchBankLine(qint64 reconciliationId, qint64 lineId, qint64 walletTransactionId);
    void setBankLineIgnored(qint64 lineId);
    // reconciled, unmatched_statement, statement_arithmetic_difference, book_difference,
    // book_closing_balance.
    QVariantMap finalizeReconciliation(qint64 reconciliationId);

    static QStringList _parseCsvRow(const QString &line);
    static std::optional<QDateTime> _parseDate(const QString &text);
    // The score of a wallet movement as the match of a statement line (before the 1.0 cap).
    static double _bankMatchScore(const QDateTime &lineTime, const QDateTime &movementTime,
                                  const QString &lineReference, const QString &movementReference,
                                  const QString &lineDescription, const QString &movementTitle);

    // ---- Receivables, payables and statements (erp_receivables.cpp) ----

    Rows receivableAging();
    Rows payableAging();
    Rows receivableReminders();
    int generateReceivableReminders(const QString &createdBy, const QString &channel, const QString &languageCode);
    void markReminderSent(qint64 reminderId);
    Rows customerStatement(qint64 customerId, const std::optional<QString> &currency = std::nullopt);
    Rows supplierStatement(qint64 supplierId, const QString &currency);
    static QString _reminderMessage(const QString &languageCode, const QString &name, double amount,
                                    const QString &currency, const QString &invoiceNo);
    // The ageing bucket of a number of days past due.
    static QString _agingBucket(qint64 daysPastDue);

    // ---- Dashboard and diagnostic (erp_dashboard.cpp) ----

    // The seven counters in their fixed order.
    QList<std::pair<QString, qint64>> dashboard();
    QString diagnosticSnapshot();

private:
    SQLite::Database &_db();

    DatabaseService &m_database;
};
