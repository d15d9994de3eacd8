#include "services/erp/erp_service.h"
#include "services/erp/erp_support.h"

#include "core/clock.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

namespace {

core::JsonValue rowsJson(const ErpService::Rows &rows)
{
    core::JsonValue list = core::JsonValue::array();
    for (const QVariantMap &row : rows)
        list.append(core::JsonValue::fromVariant(row));
    return list;
}

core::JsonValue pragmaRows(SQLite::Database &db, const QString &pragma)
{
    return rowsJson(sql::select(db, pragma));
}

} // namespace

QList<std::pair<QString, qint64>> ErpService::dashboard()
{
    SQLite::Database &db = _db();
    // Pairs a result key with its COUNT query; the returned list keeps this order. The reorder
    // count uses the same threshold test as reorderSuggestions(), so a change to that rule has to
    // be made in both places. The expiring count has no lower date bound, so lots already past
    // their date are counted together with those due within 60 days.
    static const std::pair<const char *, const char *> counters[] = {
        {"purchase_orders_pending",
         "SELECT COUNT(*) AS value FROM purchase_orders WHERE status IN ('submitted', 'approved', "
         "'partially_received', 'received')"},
        {"bills_exceptions", "SELECT COUNT(*) AS value FROM supplier_bills WHERE status = 'exception'"},
        {"reorder_items",
         "SELECT COUNT(*) AS value FROM products p CROSS JOIN warehouses w "
         "LEFT JOIN warehouse_stock ws ON ws.warehouse_id = w.id AND ws.product_id = p.id "
         "LEFT JOIN warehouse_reorder_rules r ON r.warehouse_id = w.id AND r.product_id = p.id "
         "WHERE p.is_active = 1 AND w.is_active = 1 AND COALESCE(ws.quantity, 0) <= COALESCE(r.minimum_qty, p.min_stock)"},
        {"expiring_lots",
         "SELECT COUNT(*) AS value FROM inventory_lots WHERE status = 'active' AND quantity_available > 0 "
         "AND expires_at IS NOT NULL AND expires_at <> '' AND date(expires_at) <= date('now', '+60 days')"},
        {"unreconciled_banks",
         "SELECT COUNT(*) AS value FROM bank_reconciliations WHERE status IN ('draft', 'in_progress')"},
        {"scheduled_reminders", "SELECT COUNT(*) AS value FROM receivable_reminders WHERE status = 'scheduled'"},
        {"sales_orders_open", nullptr},
    };
    QList<std::pair<QString, qint64>> result;
    for (const auto &[key, query] : counters) {
        // A null query marks the counter whose text is put together at run time, because it joins
        // the company and branch columns selected through erp::activeScopeColumns. The fixed
        // queries carry no such scope.
        const QString text = query ? QString::fromLatin1(query)
                                   : QStringLiteral("SELECT COUNT(*) AS value FROM sales_orders so JOIN (SELECT ")
                + QLatin1String(erp::activeScopeColumns)
                + QStringLiteral(") s ON so.company_id = s.c AND so.branch_id = s.b "
                                 "WHERE so.status IN ('draft', 'confirmed', 'processing')");
        result.append({QString::fromLatin1(key), static_cast<qint64>(_number(sql::scalar(db, text)))});
    }
    return result;
}

QString ErpService::diagnosticSnapshot()
{
    // Taken before the first query, so the stamp marks the start of the collection.
    const QString generatedAt = core::nowIsoUtc();
    core::JsonValue counters = core::JsonValue::object();
    for (const auto &[key, value] : dashboard())
        counters.insert(key, core::JsonValue(value));
    core::JsonValue snapshot = core::JsonValue::object();
    snapshot.insert(QStringLiteral("schema"), core::JsonValue(DatabaseService::schemaVersion));
    snapshot.insert(QStringLiteral("generated_at"), generatedAt);
    snapshot.insert(QStringLiteral("dashboard"), counters);
    snapshot.insert(QStringLiteral("warehouses"), rowsJson(warehouses()));
    snapshot.insert(QStringLiteral("purchase_orders"), rowsJson(purchaseOrders()));
    snapshot.insert(QStringLiteral("supplier_bills"), rowsJson(supplierBills()));
    snapshot.insert(QStringLiteral("reconciliations"), rowsJson(reconciliations()));
    snapshot.insert(QStringLiteral("receivable_aging"), rowsJson(receivableAging()));
    snapshot.insert(QStringLiteral("sales_orders"), rowsJson(salesOrders()));
    SQLite::Database &db = _db();
    // SQLite answers integrity_check with a single "ok" row when it finds no damage, but
    // foreign_key_check with one row per violation, so an empty array there means no broken
    // references.
    snapshot.insert(QStringLiteral("sqlite_integrity"), pragmaRows(db, QStringLiteral("PRAGMA integrity_check")));
    snapshot.insert(QStringLiteral("foreign_key_violations"), pragmaRows(db, QStringLiteral("PRAGMA foreign_key_check")));
    core::JsonValue issues = core::JsonValue::array();
    for (const QString &issue : m_database.validateAccountingIntegrity())
        issues.append(issue);
    snapshot.insert(QStringLiteral("accounting_integrity"), issues);
    return snapshot.toIndentedText();
}
