/*
 * Builds the SQLite schema for warehouses, stock, purchasing, sales orders and bank statements, in
 * a way that can be repeated on a file that already has it. Tables and indexes are made if absent,
 * while the triggers are dropped and made anew. Stock is held twice: per warehouse in
 * warehouse_stock and as one total in products.stock. A write to the total is passed on to the
 * default warehouse's row by trigger. No trigger made here reacts to a write to warehouse_stock,
 * so whoever changes a quantity there must also set products.stock to the new sum.
 */
#include "services/database/database_service.h"
#include "services/database/guard_support.h"

#include "core/clock.h"
#include "services/database/sql.h"

// Warehouses, warehouse stock, lots, the ERP order tables, and the triggers that keep
// products.stock equal to the sum of the product's stock in active warehouses.

namespace {

// Runs a zero-terminated UTF-8 script that may hold several statements separated by semicolons. It
// binds no values, so a statement with a parameter, such as the MAIN warehouse insert, goes
// through sql::exec instead.
void run(SQLite::Database &db, const char *script)
{
    sql::execScript(db, QString::fromUtf8(script));
}

// The product-stock triggers, dropped before the creator rebuilds them and before a restore
// replaces rows. The three aggregate names are only found in files of earlier versions.
const char *const stockTriggerNames[] = {
    "product_stock_default_guard",
    "product_stock_to_default_warehouse",
    "product_insert_to_default_warehouse",
    "warehouse_stock_insert_aggregate",
    "warehouse_stock_update_aggregate",
    "warehouse_stock_delete_aggregate",
    "warehouse_active_stock_resync",
};

// The partial unique index covers just the rows with is_default = 1, so a second default is
// refused while any number of rows may hold 0. To move the default, clear the old row before
// setting the new one, since the reverse order breaks the index. IF NOT EXISTS leaves an existing
// table as it is, so a column or CHECK edited in this text does not reach files that already have
// the table.
const char *const warehouseTablesSql = R"SQL(
CREATE TABLE IF NOT EXISTS warehouses (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  is_default INTEGER NOT NULL DEFAULT 0 CHECK(is_default IN (0, 1)),
  is_active INTEGER NOT NULL DEFAULT 1 CHECK(is_active IN (0, 1)),
  created_at TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_warehouse_default ON warehouses(is_default) WHERE is_default = 1;
)SQL";

const char *const warehouseStockSql = R"SQL(
CREATE TABLE IF NOT EXISTS warehouse_stock (
  warehouse_id INTEGER NOT NULL REFERENCES warehouses(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  quantity REAL NOT NULL DEFAULT 0 CHECK(quantity >= -0.0001),
  updated_at TEXT NOT NULL,
  PRIMARY KEY (warehouse_id, product_id)
);
INSERT OR IGNORE INTO warehouse_stock(warehouse_id, product_id, quantity, updated_at)
  SELECT w.id, p.id, p.stock, datetime('now') FROM products p CROSS JOIN warehouses w WHERE w.is_default = 1;
CREATE TABLE IF NOT EXISTS warehouse_reorder_rules (
  warehouse_id INTEGER NOT NULL REFERENCES warehouses(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  minimum_qty REAL NOT NULL DEFAULT 0,
  target_qty REAL NOT NULL DEFAULT 0,
  preferred_supplier_id INTEGER REFERENCES suppliers(id),
  lead_time_days INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (warehouse_id, product_id)
);
)SQL";

// SQLite enforces the REFERENCES and ON DELETE CASCADE clauses only on connections that have
// foreign_keys switched on. Quantity limits carry a 0.0001 allowance for REAL rounding: a receipt
// of 10 may split into 8 accepted and 2 rejected, but 8 and 3 fails. Dates are TEXT, so
// statement_from <= statement_to holds by date only for formats that sort as text, such as ISO.
// The partial unique indexes allow one 'matched' statement line per wallet transaction, and one
// delivery note in 'processing' or 'failed' per sales order.
const char *const erpTablesSql = R"SQL(
CREATE TABLE IF NOT EXISTS inventory_transfers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  transfer_no TEXT NOT NULL UNIQUE,
  from_warehouse_id INTEGER NOT NULL REFERENCES warehouses(id),
  to_warehouse_id INTEGER NOT NULL REFERENCES warehouses(id),
  status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','posted','voided')),
  transfer_date TEXT NOT NULL,
  posted_at TEXT,
  created_by TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  CHECK(from_warehouse_id <> to_warehouse_id)
);
CREATE TABLE IF NOT EXISTS inventory_transfer_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  transfer_id INTEGER NOT NULL REFERENCES inventory_transfers(id) ON DELETE CASCADE,
  product_id INTEGER NOT NULL REFERENCES products(id),
  product_name TEXT NOT NULL,
  quantity REAL NOT NULL CHECK(quantity > 0),
  unit_cost REAL NOT NULL DEFAULT 0 CHECK(unit_cost >= 0)
);
CREATE TABLE IF NOT EXISTS stock_counts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  count_no TEXT NOT NULL UNIQUE,
  warehouse_id INTEGER NOT NULL REFERENCES warehouses(id),
  status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','posted','voided')),
  started_at TEXT NOT NULL,
  posted_at TEXT,
  actor TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS stock_count_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  count_id INTEGER NOT NULL REFERENCES stock_counts(id) ON DELETE CASCADE,
  product_id INTEGER NOT NULL REFERENCES products(id),
  product_name TEXT NOT NULL,
  system_qty REAL NOT NULL DEFAULT 0,
  counted_qty REAL NOT NULL DEFAULT 0 CHECK(counted_qty >= 0),
  unit_cost REAL NOT NULL DEFAULT 0 CHECK(unit_cost >= 0),
  reason TEXT NOT NULL DEFAULT '',
  UNIQUE(count_id, product_id)
);
CREATE TABLE IF NOT EXISTS purchase_orders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  po_no TEXT NOT NULL UNIQUE,
  supplier_id INTEGER NOT NULL REFERENCES suppliers(id),
  supplier_name TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','submitted','approved','partially_received',
    'received','closed','rejected','cancelled')),
  order_date TEXT NOT NULL,
  expected_date TEXT,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK(exchange_rate > 0),
  subtotal REAL NOT NULL DEFAULT 0,
  discount REAL NOT NULL DEFAULT 0,
  tax REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  note TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL DEFAULT '',
  approved_by TEXT NOT NULL DEFAULT '',
  approved_at TEXT,
  rejection_reason TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS purchase_order_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  purchase_order_id INTEGER NOT NULL REFERENCES purchase_orders(id) ON DELETE CASCADE,
  product_id INTEGER NOT NULL REFERENCES products(id),
  product_name TEXT NOT NULL,
  sku TEXT NOT NULL DEFAULT '',
  ordered_qty REAL NOT NULL CHECK(ordered_qty > 0),
  unit_cost REAL NOT NULL CHECK(unit_cost >= 0),
  unit_factor REAL NOT NULL DEFAULT 1 CHECK(unit_factor > 0),
  received_qty REAL NOT NULL DEFAULT 0 CHECK(received_qty >= 0),
  billed_qty REAL NOT NULL DEFAULT 0 CHECK(billed_qty >= 0)
);
CREATE TABLE IF NOT EXISTS approval_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity_type TEXT NOT NULL,
  entity_id INTEGER NOT NULL,
  action TEXT NOT NULL,
  actor TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  event_date TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS goods_receipts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  grn_no TEXT NOT NULL UNIQUE,
  purchase_order_id INTEGER NOT NULL REFERENCES purchase_orders(id),
  warehouse_id INTEGER NOT NULL REFERENCES warehouses(id),
  status TEXT NOT NULL DEFAULT 'posted' CHECK(status IN ('posted','voided')),
  received_at TEXT NOT NULL,
  received_by TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS goods_receipt_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  goods_receipt_id INTEGER NOT NULL REFERENCES goods_receipts(id) ON DELETE CASCADE,
  purchase_order_item_id INTEGER NOT NULL REFERENCES purchase_order_items(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  product_name TEXT NOT NULL,
  quantity REAL NOT NULL CHECK(quantity > 0),
  accepted_qty REAL NOT NULL DEFAULT 0 CHECK(accepted_qty >= 0),
  rejected_qty REAL NOT NULL DEFAULT 0 CHECK(rejected_qty >= 0),
  unit_cost REAL NOT NULL DEFAULT 0 CHECK(unit_cost >= 0),
  lot_no TEXT NOT NULL DEFAULT '',
  manufactured_at TEXT,
  expires_at TEXT,
  CHECK(accepted_qty + rejected_qty <= quantity + 0.0001)
);
CREATE TABLE IF NOT EXISTS supplier_bills (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  bill_no TEXT NOT NULL UNIQUE,
  supplier_id INTEGER NOT NULL REFERENCES suppliers(id),
  purchase_order_id INTEGER NOT NULL REFERENCES purchase_orders(id),
  invoice_date TEXT NOT NULL,
  due_date TEXT,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK(exchange_rate > 0),
  subtotal REAL NOT NULL DEFAULT 0,
  discount REAL NOT NULL DEFAULT 0,
  tax REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','matched','exception','posting','posted','voided')),
  match_status TEXT NOT NULL DEFAULT 'pending',
  match_note TEXT NOT NULL DEFAULT '',
  posted_purchase_id INTEGER REFERENCES purchases(id),
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS supplier_bill_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  supplier_bill_id INTEGER NOT NULL REFERENCES supplier_bills(id) ON DELETE CASCADE,
  purchase_order_item_id INTEGER NOT NULL REFERENCES purchase_order_items(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  product_name TEXT NOT NULL,
  quantity REAL NOT NULL CHECK(quantity > 0),
  unit_cost REAL NOT NULL CHECK(unit_cost >= 0),
  total REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS landed_costs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  allocation_no TEXT NOT NULL UNIQUE,
  supplier_bill_id INTEGER NOT NULL REFERENCES supplier_bills(id),
  cost_type TEXT NOT NULL,
  amount REAL NOT NULL CHECK(amount > 0),
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK(exchange_rate > 0),
  allocation_basis TEXT NOT NULL DEFAULT 'value' CHECK(allocation_basis IN ('value','quantity','equal')),
  status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','posted','voided')),
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  posted_at TEXT
);
CREATE TABLE IF NOT EXISTS landed_cost_allocations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  landed_cost_id INTEGER NOT NULL REFERENCES landed_costs(id) ON DELETE CASCADE,
  purchase_order_item_id INTEGER NOT NULL REFERENCES purchase_order_items(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  base_amount REAL NOT NULL DEFAULT 0,
  allocated_amount REAL NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS inventory_lots (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  lot_no TEXT NOT NULL,
  product_id INTEGER NOT NULL REFERENCES products(id),
  warehouse_id INTEGER NOT NULL REFERENCES warehouses(id),
  supplier_id INTEGER REFERENCES suppliers(id),
  goods_receipt_item_id INTEGER REFERENCES goods_receipt_items(id),
  quantity_received REAL NOT NULL DEFAULT 0 CHECK(quantity_received >= 0),
  quantity_available REAL NOT NULL DEFAULT 0 CHECK(quantity_available >= -0.0001),
  unit_cost REAL NOT NULL DEFAULT 0 CHECK(unit_cost >= 0),
  manufactured_at TEXT,
  expires_at TEXT,
  status TEXT NOT NULL DEFAULT 'active' CHECK(status IN ('active','quarantine','expired','depleted','voided')),
  created_at TEXT NOT NULL,
  UNIQUE(product_id, warehouse_id, lot_no)
);
CREATE TABLE IF NOT EXISTS inventory_lot_movements (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  lot_id INTEGER NOT NULL REFERENCES inventory_lots(id),
  movement_type TEXT NOT NULL,
  source_type TEXT NOT NULL,
  source_id INTEGER,
  quantity REAL NOT NULL,
  movement_date TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS bank_reconciliations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  reconciliation_no TEXT NOT NULL UNIQUE,
  wallet_id INTEGER NOT NULL REFERENCES wallets(id),
  statement_from TEXT NOT NULL,
  statement_to TEXT NOT NULL,
  opening_balance REAL NOT NULL DEFAULT 0,
  closing_balance REAL NOT NULL DEFAULT 0,
  book_closing_balance REAL NOT NULL DEFAULT 0,
  difference REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','in_progress','reconciled','voided')),
  created_at TEXT NOT NULL,
  reconciled_at TEXT,
  actor TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  CHECK(statement_from <= statement_to)
);
CREATE TABLE IF NOT EXISTS bank_statement_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  reconciliation_id INTEGER NOT NULL REFERENCES bank_reconciliations(id) ON DELETE CASCADE,
  line_no INTEGER NOT NULL,
  transaction_date TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  reference TEXT NOT NULL DEFAULT '',
  amount REAL NOT NULL,
  currency TEXT NOT NULL DEFAULT 'IQD',
  matched_wallet_transaction_id INTEGER REFERENCES wallet_transactions(id),
  match_status TEXT NOT NULL DEFAULT 'unmatched' CHECK(match_status IN ('unmatched','suggested','matched','ignored')),
  confidence REAL NOT NULL DEFAULT 0,
  UNIQUE(reconciliation_id, line_no)
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_bank_line_unique_match ON bank_statement_lines(matched_wallet_transaction_id)
  WHERE matched_wallet_transaction_id IS NOT NULL AND match_status = 'matched';
CREATE TABLE IF NOT EXISTS receivable_reminders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  reminder_no TEXT NOT NULL UNIQUE,
  invoice_id INTEGER NOT NULL REFERENCES invoices(id),
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  channel TEXT NOT NULL DEFAULT 'in_app' CHECK(channel IN ('in_app','phone','sms','email','whatsapp')),
  status TEXT NOT NULL DEFAULT 'scheduled' CHECK(status IN ('scheduled','sent','acknowledged','cancelled')),
  due_date TEXT NOT NULL,
  scheduled_at TEXT NOT NULL,
  sent_at TEXT,
  message TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_receivable_reminder_daily
  ON receivable_reminders(invoice_id, channel, scheduled_at);
CREATE TABLE IF NOT EXISTS sales_orders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  order_no TEXT NOT NULL UNIQUE,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  customer_name TEXT NOT NULL,
  order_date TEXT NOT NULL,
  promised_date TEXT,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK(exchange_rate > 0),
  subtotal REAL NOT NULL DEFAULT 0 CHECK(subtotal >= 0),
  discount REAL NOT NULL DEFAULT 0 CHECK(discount >= 0),
  tax REAL NOT NULL DEFAULT 0 CHECK(tax >= 0),
  total REAL NOT NULL DEFAULT 0 CHECK(total >= 0),
  status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','confirmed','processing','fulfilled','cancelled')),
  company_id INTEGER NOT NULL DEFAULT 1,
  branch_id INTEGER NOT NULL DEFAULT 1,
  created_by TEXT NOT NULL DEFAULT '',
  confirmed_by TEXT NOT NULL DEFAULT '',
  confirmed_at TEXT,
  fulfilled_at TEXT,
  cancelled_at TEXT,
  cancel_reason TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sales_order_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sales_order_id INTEGER NOT NULL REFERENCES sales_orders(id) ON DELETE CASCADE,
  product_id INTEGER NOT NULL REFERENCES products(id),
  product_name TEXT NOT NULL,
  product_sku TEXT NOT NULL DEFAULT '',
  ordered_qty REAL NOT NULL CHECK(ordered_qty > 0),
  fulfilled_qty REAL NOT NULL DEFAULT 0 CHECK(fulfilled_qty >= 0),
  unit_price REAL NOT NULL CHECK(unit_price >= 0),
  total REAL NOT NULL CHECK(total >= 0),
  unit_label TEXT NOT NULL DEFAULT '',
  unit_factor REAL NOT NULL DEFAULT 1 CHECK(unit_factor > 0),
  CHECK(fulfilled_qty <= ordered_qty + 0.0001)
);
CREATE TABLE IF NOT EXISTS delivery_notes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  delivery_no TEXT NOT NULL UNIQUE,
  sales_order_id INTEGER NOT NULL REFERENCES sales_orders(id),
  invoice_no TEXT NOT NULL UNIQUE,
  invoice_id INTEGER REFERENCES invoices(id),
  delivery_date TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'processing' CHECK(status IN ('processing','invoiced','failed','cancelled')),
  delivered_by TEXT NOT NULL DEFAULT '',
  received_by TEXT NOT NULL DEFAULT '',
  proof_reference TEXT NOT NULL DEFAULT '',
  failure_reason TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  completed_at TEXT
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_sales_order_active_delivery ON delivery_notes(sales_order_id)
  WHERE status IN ('processing','failed');
CREATE TABLE IF NOT EXISTS delivery_note_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  delivery_note_id INTEGER NOT NULL REFERENCES delivery_notes(id) ON DELETE CASCADE,
  sales_order_item_id INTEGER NOT NULL REFERENCES sales_order_items(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  delivered_qty REAL NOT NULL CHECK(delivered_qty > 0)
);
CREATE INDEX IF NOT EXISTS idx_warehouse_stock_product ON warehouse_stock(product_id);
CREATE INDEX IF NOT EXISTS idx_transfer_status_date ON inventory_transfers(status, transfer_date);
CREATE INDEX IF NOT EXISTS idx_stock_count_status ON stock_counts(status, started_at);
CREATE INDEX IF NOT EXISTS idx_po_supplier_status ON purchase_orders(supplier_id, status, order_date);
CREATE INDEX IF NOT EXISTS idx_po_item_order ON purchase_order_items(purchase_order_id);
CREATE INDEX IF NOT EXISTS idx_grn_order ON goods_receipts(purchase_order_id, received_at);
CREATE INDEX IF NOT EXISTS idx_bill_order_status ON supplier_bills(purchase_order_id, status);
CREATE INDEX IF NOT EXISTS idx_lot_expiry ON inventory_lots(status, expires_at);
CREATE INDEX IF NOT EXISTS idx_bank_recon_wallet ON bank_reconciliations(wallet_id, statement_to);
CREATE INDEX IF NOT EXISTS idx_reminder_status_due ON receivable_reminders(status, due_date);
CREATE INDEX IF NOT EXISTS idx_sales_order_scope_status ON sales_orders(company_id, branch_id, status, order_date);
CREATE INDEX IF NOT EXISTS idx_sales_order_item_product ON sales_order_items(product_id, sales_order_id);
CREATE INDEX IF NOT EXISTS idx_delivery_order_status ON delivery_notes(sales_order_id, status);
)SQL";

// S: the product's stock over active warehouses.
#define ZELTO_ACTIVE_STOCK(productId)                                                              \
    "(SELECT COALESCE(SUM(ws.quantity), 0) FROM warehouse_stock ws JOIN warehouses w ON w.id = "   \
    "ws.warehouse_id WHERE ws.product_id = " productId " AND w.is_active = 1)"
// The id of the default warehouse (the first, should a file hold more).
#define ZELTO_DEFAULT_WAREHOUSE                                                                    \
    "(SELECT id FROM warehouses WHERE is_default = 1 ORDER BY id LIMIT 1)"

// Sets each product's stock to its sum over active warehouses: 4 and 6 in active ones and 5 in an
// inactive one give 10. COALESCE turns the NULL sum of a product without rows into 0. IS NOT
// compares NULL as a value, so a NULL stock is corrected too, and rows that already agree are not
// written, which keeps update triggers on products from firing for them.
const char *const resyncAllStockSql = "UPDATE products SET stock = " ZELTO_ACTIVE_STOCK(
    "products.id") " WHERE stock IS NOT " ZELTO_ACTIVE_STOCK("products.id");

// With 4 in the default warehouse and 6 in another active one, stock is 10. Setting it to 5
// removes 5, more than the default holds, so the guard aborts. Setting it to 7 passes, and the
// second trigger lowers the default row to 4 + 7 - 10 = 1, making the sum 7 again. If a caller
// changes warehouse_stock first and then writes the new sum to products.stock, both triggers stay
// quiet; in the opposite order the change would be mirrored into the default warehouse. MAX(0,
// ...) clips the small remainder that the 0.0001 allowance lets through.
const char *const stockTriggersSql[] = {
    // A decrease written straight to products.stock must be covered by the default warehouse.
    "CREATE TRIGGER product_stock_default_guard BEFORE UPDATE OF stock ON products FOR EACH ROW "
    "WHEN OLD.stock - NEW.stock > 0.000001 "
    "AND ABS(NEW.stock - " ZELTO_ACTIVE_STOCK(
        "NEW.id") ") > 0.000001 "
                  "AND COALESCE((SELECT quantity FROM warehouse_stock WHERE product_id = NEW.id "
                  "AND warehouse_id = " ZELTO_DEFAULT_WAREHOUSE
                  "), 0) + 0.0001 < OLD.stock - NEW.stock "
                  "BEGIN SELECT RAISE(ABORT, 'DEFAULT_WAREHOUSE_STOCK_INSUFFICIENT'); END",

    "CREATE TRIGGER product_stock_to_default_warehouse AFTER UPDATE OF stock ON products FOR EACH "
    "ROW "
    "WHEN ABS(NEW.stock - OLD.stock) > 0.000001 "
    "AND ABS(NEW.stock - " ZELTO_ACTIVE_STOCK(
        "NEW.id") ") > 0.000001 "
                  "BEGIN "
                  "INSERT INTO warehouse_stock(warehouse_id, product_id, quantity, updated_at) "
                  "SELECT id, NEW.id, MAX(0, NEW.stock), datetime('now') FROM warehouses WHERE id "
                  "= " ZELTO_DEFAULT_WAREHOUSE " "
                  "ON CONFLICT(warehouse_id, product_id) DO UPDATE SET "
                  "quantity = MAX(0, quantity + NEW.stock - OLD.stock), updated_at = "
                  "datetime('now'); "
                  "END",

    "CREATE TRIGGER product_insert_to_default_warehouse AFTER INSERT ON products FOR EACH ROW "
    "BEGIN "
    "INSERT OR REPLACE INTO warehouse_stock(warehouse_id, product_id, quantity, updated_at) "
    "SELECT id, NEW.id, MAX(0, NEW.stock), datetime('now') FROM warehouses WHERE id "
    "= " ZELTO_DEFAULT_WAREHOUSE "; "
    "END",

    // Switching a warehouse on or off changes which quantities count, so the stock of every product
    // it holds is set to the new sum (equal to S, so the triggers above neither check nor mirror
    // it).
    "CREATE TRIGGER warehouse_active_stock_resync AFTER UPDATE OF is_active ON warehouses FOR EACH "
    "ROW "
    "WHEN OLD.is_active IS NOT NEW.is_active "
    "BEGIN "
    "UPDATE products SET stock = " ZELTO_ACTIVE_STOCK(
        "products.id") " "
                       "WHERE id IN (SELECT product_id FROM warehouse_stock WHERE warehouse_id = "
                       "NEW.id) "
                       "AND stock IS NOT " ZELTO_ACTIVE_STOCK("products.id") "; "
                                                                             "END",
};

#undef ZELTO_ACTIVE_STOCK
#undef ZELTO_DEFAULT_WAREHOUSE

// Describes a table whose rows are locked once they reach a given status. The strings are pasted
// into trigger SQL unescaped, so they must be plain constants without quotes, never input.
struct FinalRow
{
    const char *table;
    // Must be spelled as in the table's own status CHECK, otherwise the guards built from it match
    // no row.
    const char *status;
    // Becomes the RAISE message, so it is the error text SQLite reports for the refused write.
    const char *code;
};
// Each entry yields an update guard and a delete guard in _createErpPhaseTwoTables. A table added
// here needs a status column and must exist before that loop runs, because a trigger cannot be
// created on a missing table.
const FinalRow finalRows[] = {
    {"bank_reconciliations", "reconciled", "RECONCILED_BANK_RECONCILIATION_IMMUTABLE"},
    {"supplier_bills", "posted", "POSTED_SUPPLIER_BILL_IMMUTABLE"},
};

} // namespace

void DatabaseService::_dropErpStockCompatibilityTriggers(SQLite::Database &db)
{
    // SQLite cannot bind an identifier as a parameter, so the name is joined into the statement
    // text; the names come from the constant list above.
    for (const char *name : stockTriggerNames)
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + QString::fromLatin1(name));
}

// Brings a new or existing file to the current schema, and the order of its steps matters. The
// default warehouse must exist before stock is seeded into it, the seeded rows before the totals
// are recomputed from them, and the added columns before the index that uses one. The tables
// products, suppliers, customers, invoices, purchases and wallets are referred to here but not
// created, and products must already exist because the seeding reads it.
void DatabaseService::_createErpPhaseTwoTables(SQLite::Database &db)
{
    // The CREATE TRIGGER statements further down have no IF NOT EXISTS and would fail on triggers
    // left from an earlier run. Dropping them at the start also means the seeding and the resync
    // run without them.
    _dropErpStockCompatibilityTriggers(db);

    // Comes first because the insert below needs the warehouses table, and the seeding after it
    // needs the row that insert provides.
    run(db, warehouseTablesSql);
    // Skipped when MAIN, or another default warehouse, exists. An ignored INSERT OR IGNORE would
    // still advance the AUTOINCREMENT counter, so the row is checked for first.
    sql::exec(db,
        QStringLiteral("INSERT OR IGNORE INTO warehouses(code, name, address, is_default, "
                       "is_active, created_at) "
                       "SELECT 'MAIN', 'Main Warehouse', '', 1, 1, ? WHERE NOT EXISTS "
                       "(SELECT 1 FROM warehouses WHERE code = 'MAIN' OR is_default = 1)"),
        { core::nowIsoLocal() });

    // Must follow the insert above: the seeding joins products to the warehouse with is_default =
    // 1, so without a default warehouse it would add no rows and the resync would then find
    // nothing to sum.
    run(db, warehouseStockSql);
    // Must follow warehouseStockSql, since this script also creates an index on warehouse_stock. A
    // REFERENCES clause may name a table that does not exist yet, but CREATE INDEX may not.
    run(db, erpTablesSql);
    // Columns of files written by earlier versions: a supplier invoice number kept beside a drawn
    // bill number, and a wallet that paid a landed cost. Nothing writes them now.
    _addColumnIfMissing(db, QStringLiteral("supplier_bills"), QStringLiteral("supplier_invoice_no"),
                        QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    // The column stays nullable and without a default because SQLite, with foreign keys on,
    // refuses to add a REFERENCES column whose default is not NULL. The NOT NULL column above is
    // the opposite case: it can be added to a table with rows only because it has a default that
    // is not NULL.
    _addColumnIfMissing(db, QStringLiteral("landed_costs"), QStringLiteral("wallet_id"),
                        QStringLiteral("INTEGER REFERENCES wallets(id)"));
    // Kept out of erpTablesSql because supplier_invoice_no is not in that script's CREATE TABLE
    // and exists only after the call above. A supplier cannot have two live bills with the same
    // invoice number, while two suppliers may share one. Voiding a bill takes it out of the index,
    // so its number can be entered again. Bills that still hold the column's default are outside
    // the index as well.
    run(db, "CREATE UNIQUE INDEX IF NOT EXISTS idx_bill_supplier_invoice ON supplier_bills(supplier_id, "
            "supplier_invoice_no) WHERE supplier_invoice_no <> '' AND status <> 'voided'");

    // The stock triggers are absent here, so this mirrors nothing.
    run(db, resyncAllStockSql);

    // Created after the seeding and the resync, so the triggers start from totals that already
    // equal the warehouse sums. From here on, a direct write to products.stock is checked and
    // mirrored.
    for (const char *trigger : stockTriggersSql)
        run(db, trigger);

    // A reconciled reconciliation and a posted bill are final: no value of theirs changes, here or
    // through a peer's sync batch (which rewrites every column, so only a real change counts), and
    // no batch deletes them.
    for (const FinalRow &row : finalRows) {
        const QString table = QLatin1String(row.table);
        // The text opens with a space so that it can follow the WHEN condition directly in both
        // guards.
        const QString abort = QStringLiteral(" BEGIN SELECT RAISE(ABORT, '%1'); END").arg(QLatin1String(row.code));
        // Dropped and rebuilt on each run rather than kept with IF NOT EXISTS, so that a guard
        // from an earlier run is replaced by one with the current condition.
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1_final_update_guard").arg(table));
        // The condition looks at OLD.status, so the update that first sets 'posted' passes, along
        // with other values it changes, and later updates meet the guard. Rewriting a posted bill
        // with identical values passes too, because valueChangedTest supplies the second half of
        // the condition. It is called after the added columns are in place. All four arguments go
        // to a single arg call, which fills the markers in one pass, so a percent sign inside an
        // inserted text is not taken for another marker.
        sql::exec(db, QStringLiteral("CREATE TRIGGER %1_final_update_guard BEFORE UPDATE ON %1 FOR EACH ROW "
                                     "WHEN OLD.status = '%2' AND (%3)%4")
                          .arg(table, QLatin1String(row.status), guard_support::valueChangedTest(db, table), abort));
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1_final_delete_guard").arg(table));
        // Refuses the delete only while the settings row sync_capture_suspended holds '1'. The
        // setting is read when the delete runs, not when the trigger is made. If the row is
        // missing, COALESCE yields '0' and this guard lets the delete through, so it does not by
        // itself stop a delete made outside a sync batch.
        sql::exec(db, QStringLiteral("CREATE TRIGGER %1_final_delete_guard BEFORE DELETE ON %1 FOR EACH ROW "
                                     "WHEN OLD.status = '%2' AND COALESCE((SELECT value FROM settings WHERE key = "
                                     "'sync_capture_suspended'), '0') = '1'%3")
                          .arg(table, QLatin1String(row.status), abort));
    }
}
