/*
 * Pins the column layout of the accounting, integrity and ERP tables in a new database, and checks
 * that a creator can bring a table lacking newer columns up to date. The expected layouts are
 * data: an array pairs a table name with a space-separated column list, and the first test splits
 * that list and compares it with what the database reports. The second test swaps in a shorter
 * table by hand and runs the creator over it twice. The two tests build separate temporary
 * databases, so neither sees the other's changes.
 */
#include "schema_fixture.h"

using namespace schema_test;

namespace {

// One expected layout. Both members point at string literals, so the array needs no setup or
// cleanup, and a new table is covered by adding one entry.
struct TableColumns
{
    const char *table;
    // Names are separated by spaces and their order matters. A long list is written as several
    // adjacent literals that the compiler joins, so a piece followed by another must end in a
    // space; without it the last name of one piece and the first of the next would fuse into a
    // single name and the comparison would fail.
    const char *columns;
};

// Columns of the accounting, integrity and ERP tables, in their declared order.
const TableColumns tables[] = {
    { "accounting_vizivoro", "code name account_type normal_side is_system is_active" },
    { "accounting_journal",
        "id entry_no entry_date source_type source_id source_no memo currency exchange_rate "
        "generated_by created_by reversed_journal_id is_reversed created_at posting_key" },
    { "accounting_integrity_runs",
        "id checked_at status issue_count issues_json base_currency minor_unit "
        "stock_value_minor ledger_inventory_minor foreign_key_violations ledger_was_dirty actor" },
    { "accounting_period_locks",
        "id period_name start_date end_date is_locked locked_by locked_at reopened_by "
        "reopened_at reopened_reason integrity_run_id note" },
    { "fiscal_year_closes",
        "id company_id branch_id fiscal_year start_date end_date closing_journal_id period_lock_id "
        "integrity_run_id net_profit_minor minor_unit status closed_by closed_at close_note "
        "reopened_by reopened_at reopen_reason reversal_journal_id" },
    { "daily_financial_closes",
        "id company_id branch_id business_date period_lock_id integrity_run_id base_currency "
        "minor_unit sales_minor purchases_minor expenses_minor cash_in_minor cash_out_minor "
        "book_cash_minor declared_cash_minor cash_difference_minor receivables_minor "
        "payables_minor net_profit_minor status closed_by closed_at note reopened_by "
        "reopened_at reopen_reason" },
    { "cashbox_reconciliations",
        "id wallet_id reconciliation_no business_date currency minor_unit book_balance_minor "
        "counted_balance_minor variance_minor adjustment_transaction_id status actor reason "
        "created_at" },
    { "inventory_adjustments",
        "id reference_no product_id product_name quantity_before quantity_after "
        "unit_cost_before unit_cost_after value_delta reason actor date" },
    { "warehouses", "id code name address is_default is_active created_at" },
    { "warehouse_stock", "warehouse_id product_id quantity updated_at" },
    { "warehouse_reorder_rules",
        "warehouse_id product_id minimum_qty target_qty preferred_supplier_id lead_time_days "
        "updated_at" },
    { "inventory_transfers",
        "id transfer_no from_warehouse_id to_warehouse_id status transfer_date posted_at "
        "created_by note" },
    { "inventory_transfer_items", "id transfer_id product_id product_name quantity unit_cost" },
    { "stock_counts", "id count_no warehouse_id status started_at posted_at actor note" },
    { "stock_count_items",
        "id count_id product_id product_name system_qty counted_qty unit_cost reason" },
    { "purchase_orders",
        "id po_no supplier_id supplier_name status order_date expected_date currency exchange_rate "
        "subtotal discount tax total note created_by approved_by approved_at rejection_reason" },
    { "purchase_order_items",
        "id purchase_order_id product_id product_name sku ordered_qty unit_cost unit_factor "
        "received_qty billed_qty" },
    { "approval_events", "id entity_type entity_id action actor note event_date" },
    { "goods_receipts",
        "id grn_no purchase_order_id warehouse_id status received_at received_by note" },
    { "goods_receipt_items",
        "id goods_receipt_id purchase_order_item_id product_id product_name quantity accepted_qty "
        "rejected_qty unit_cost lot_no manufactured_at expires_at" },
    { "supplier_bills",
        "id bill_no supplier_id purchase_order_id invoice_date due_date currency exchange_rate "
        "subtotal "
        "discount tax total status match_status match_note posted_purchase_id note" },
    { "supplier_bill_items",
        "id supplier_bill_id purchase_order_item_id product_id product_name quantity unit_cost "
        "total" },
    { "landed_costs",
        "id allocation_no supplier_bill_id cost_type amount currency exchange_rate "
        "allocation_basis status "
        "note created_at posted_at" },
    { "landed_cost_allocations",
        "id landed_cost_id purchase_order_item_id product_id base_amount allocated_amount" },
    { "inventory_lots",
        "id lot_no product_id warehouse_id supplier_id goods_receipt_item_id quantity_received "
        "quantity_available unit_cost manufactured_at expires_at status created_at" },
    { "inventory_lot_movements",
        "id lot_id movement_type source_type source_id quantity movement_date note" },
    { "bank_reconciliations",
        "id reconciliation_no wallet_id statement_from statement_to opening_balance "
        "closing_balance book_closing_balance difference status created_at reconciled_at actor "
        "note" },
    { "bank_statement_lines",
        "id reconciliation_id line_no transaction_date description reference amount currency "
        "matched_wallet_transaction_id match_status confidence" },
    { "receivable_reminders",
        "id reminder_no invoice_id customer_id channel status due_date scheduled_at sent_at "
        "message created_by" },
    { "sales_orders",
        "id order_no customer_id customer_name order_date promised_date currency exchange_rate "
        "subtotal "
        "discount tax total status company_id branch_id created_by confirmed_by confirmed_at "
        "fulfilled_at "
        "cancelled_at cancel_reason note created_at updated_at" },
    { "sales_order_items",
        "id sales_order_id product_id product_name product_sku ordered_qty fulfilled_qty "
        "unit_price "
        "total unit_label unit_factor" },
    { "delivery_notes",
        "id delivery_no sales_order_id invoice_no invoice_id delivery_date status delivered_by "
        "received_by proof_reference failure_reason created_at completed_at" },
    { "delivery_note_items", "id delivery_note_id sales_order_item_id product_id delivered_qty" },
};

} // namespace

// Order is checked as well as presence, so a column moved or inserted among the listed ones fails
// the test even though no name is missing. Changing a creator's column list therefore means
// changing the matching entry above.
TEST(SchemaColumns, AccountingAndErpTablesDeclareTheirColumnsInOrder)
{
    // The database reference below is obtained through this object, so it is declared first and
    // lives until the test ends.
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    // EXPECT rather than ASSERT is used in the loop, so one wrong table doesn't hide the others;
    // the table name is streamed to tell the failures apart.
    for (const TableColumns &table : tables) {
        // SkipEmptyParts makes a doubled space harmless, since it yields no empty name.
        const QStringList expected
            = QString::fromLatin1(table.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Only the leading part is compared. The warehouses entry has 7 names, so an eighth column
        // at the end passes, while one placed between name and address shifts the rest and fails.
        // A table with fewer columns gives a shorter list from mid() and fails too.
        const QStringList present = columnsOf(db, QString::fromLatin1(table.table));
        // Later creators (the enterprise scope, for one) may append columns after these.
        EXPECT_EQ(present.mid(0, expected.size()), expected) << table.table;
    }
}

// Works on a table that already exists but has no reopened_reason or integrity_run_id, where
// creating the table only if it is absent would change nothing. The rest of the database is
// already in its current form.
TEST(SchemaColumns, ColumnsAddedToOlderFilesAreAddedOnce)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    SQLite::Database &db = service.database();
    // An older file's tables without the columns later versions added.
    sql::execScript(db,
        QStringLiteral("DROP TABLE accounting_period_locks;"
                       "CREATE TABLE accounting_period_locks (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, period_name TEXT "
                       "NOT NULL, start_date TEXT NOT NULL, end_date TEXT NOT NULL, is_locked "
                       "INTEGER NOT NULL "
                       "DEFAULT 1, locked_by TEXT NOT NULL DEFAULT '', locked_at TEXT NOT NULL, "
                       "reopened_by TEXT NOT "
                       "NULL DEFAULT '', reopened_at TEXT, note TEXT NOT NULL DEFAULT '');"));
    // The first call has to add the two columns to the existing table.
    service._createAccountingIntegrityTables(db);
    // The second call finds them present and must leave them alone, because SQLite refuses to add
    // a column whose name the table already has.
    service._createAccountingIntegrityTables(db);
    const QStringList locks = columnsOf(db, QStringLiteral("accounting_period_locks"));
    // Counts are checked here instead of positions: a column added with ALTER TABLE goes to the
    // end in SQLite, after note, whereas a newly created table has both before note. A count of 0
    // would mean the upgrade was skipped.
    EXPECT_EQ(locks.count(QStringLiteral("reopened_reason")), 1);
    EXPECT_EQ(locks.count(QStringLiteral("integrity_run_id")), 1);
}
