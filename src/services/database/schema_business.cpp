/*
 * Builds the SQLite tables for trading, cash and party accounts, and seeds or repairs their rows
 * where needed. The methods pass their scripts through run, and a repeated call creates only what
 * is absent. The two wallet methods also fill an empty table with starting rows.
 * _createCurrencyIsolationTables goes further: it adds columns to older tables, normalises stored
 * documents and copies opening balances into one row per party and currency. It therefore has to
 * follow the creation of customers, suppliers and wallets, and _createPerformanceIndexes belongs
 * after all the tables, since it passes over an index whose table is absent.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "services/database/sql.h"

// Tables of daily trade: serials, payments, credit notes, suppliers, estimates, contracts, wallets,
// rates, audit, manager finance and deals, per-currency party accounts and the performance indexes.

namespace {

// A starting wallet held as plain C strings. The name is read as UTF-8 because of its bullet sign;
// kind and currency are read as Latin-1 and must stay ASCII.
struct SeedWallet
{
    const char *name;
    const char *kind;
    const char *currency;
    // Needs 64 bits: a value such as 4292128567 is beyond the 2147483647 that a signed 32-bit
    // integer can hold.
    qint64 colorValue;
};

// Payment methods find wallets by these names.
const SeedWallet seedWallets[] = {
    { "Cash \u2022 IQD", "Cash", "IQD", 4292128567LL },
    { "Cash \u2022 USD", "Cash", "USD", 4280333446LL },
    { "Cash \u2022 TOMAN", "Cash", "TOMAN", 4280723098LL },
    { "Cash \u2022 TRY", "Cash", "TRY", 4293212469LL },
    { "FIB", "Digital", "IQD", 4280191205LL },
    { "FastPay", "Digital", "IQD", 4286276095LL },
    { "Qi Card", "Card", "IQD", 4294937149LL },
};

// Carries no currency, matching manager_wallets, where the currency is kept on each transaction
// instead.
struct SeedManagerWallet
{
    const char *name;
    const char *kind;
};

// Names must differ from one another, as name is UNIQUE and the seeding uses INSERT OR IGNORE,
// which would drop a repeated one without an error. An entry added here does not reach a database
// that already has manager wallets.
const SeedManagerWallet seedManagerWallets[] = {
    { "صندوقی بەڕێوەبەر", "Cash" },
    { "بانکی بەڕێوەبەر", "Bank" },
    { "والێتی دیجیتاڵ", "Mobile" },
    { "پارەی تایبەت", "Personal" },
};

// Documents whose rate and currency code the currency isolation step normalises.
const char *const currencyDocumentTables[] = {
    "invoices",
    "purchases",
    "payments",
    "supplier_payments",
    "expenses",
    "wallet_transactions",
    "estimates",
    "supplier_returns",
};

// The name alone decides whether an index is created, since IF NOT EXISTS compares names and not
// columns. To change the columns of an entry, give it a new name; otherwise databases that have
// the old index keep it.
struct PerformanceIndex
{
    const char *name;
    // Raw SQL placed after ON as it stands: the table, then the columns in the order the index
    // sorts by.
    const char *target;
};

// Column order decides what an index can serve. invoices(customer_id, date) finds one customer's
// invoices already in date order but is little help for a date range across customers, so
// invoices(date) stands beside it.
const PerformanceIndex performanceIndexes[] = {
    // Wallets by currency, which files upgraded through the currency split of the wallets already had.
    { "idx_wallet_currency_active", "wallets(currency, is_active, id)" },
    { "idx_wallet_tx_currency", "wallet_transactions(wallet_id, currency, date)" },
    { "idx_invoices_date", "invoices(date)" },
    { "idx_invoices_customer", "invoices(customer_id, date)" },
    { "idx_invoice_items_invoice", "invoice_items(invoice_id)" },
    { "idx_invoice_items_product", "invoice_items(product_id)" },
    { "idx_purchases_date", "purchases(date)" },
    { "idx_purchases_supplier", "purchases(supplier_id, date)" },
    { "idx_purchase_items_purchase", "purchase_items(purchase_id)" },
    { "idx_payments_invoice", "payments(invoice_id, date)" },
    { "idx_payments_customer", "payments(customer_id, date)" },
    { "idx_expenses_date", "expenses(date)" },
    { "idx_expenses_wallet", "expenses(wallet_id, date)" },
    { "idx_wallet_transactions_wallet_date", "wallet_transactions(wallet_id, date)" },
    { "idx_wallet_transactions_reference", "wallet_transactions(reference)" },
    { "idx_products_name", "products(name)" },
    { "idx_products_category", "products(category)" },
    { "idx_customers_name", "customers(name)" },
    { "idx_customers_phone", "customers(phone)" },
    { "idx_suppliers_name", "suppliers(name)" },
    { "idx_estimates_date", "estimates(date)" },
    { "idx_accounting_journal_date", "accounting_journal(entry_date)" },
    { "idx_accounting_journal_source", "accounting_journal(source_type, source_id)" },
    { "idx_accounting_lines_account", "accounting_journal_lines(account_code)" },
    // The dashboard's whole-history invoice and wallet figures read these instead of the tables; the
    // customer debt lists sum every customer's live sales from the first, customer by customer.
    { "idx_invoices_figures", "invoices(is_voided, customer_id, total, paid)" },
    { "idx_wallet_transactions_wallet_amount", "wallet_transactions(wallet_id, amount, type)" },
    // The state's newest movements are read in this order on every reload.
    { "idx_wallet_transactions_newest", "wallet_transactions(date, id)" },
};

// Decodes as UTF-8 because several scripts hold a default unit label in Arabic script; Latin-1
// would store it as garbled text.
void run(SQLite::Database &db, const char *script)
{
    sql::execScript(db, QString::fromUtf8(script));
}

// The table name is joined into the SQL because SQLite cannot bind identifiers, so pass fixed
// names only. The callers create the table just before counting; a zero tells them to seed it.
qint64 rowCount(SQLite::Database &db, const QString &table)
{
    return sql::scalar(db, QStringLiteral("SELECT COUNT(*) AS c FROM ") + table).toLongLong();
}

} // namespace

// A serial number is unique across the whole table, not per product, so two products cannot both
// carry serial A1. A new row counts as available, with invoice, sale date and warranty end left
// NULL until they are set. product_id has no REFERENCES clause, so the database itself does not
// tie a serial to an existing product.
void DatabaseService::_createProductSerialTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS product_serials (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  product_id INTEGER NOT NULL,
  serial_number TEXT NOT NULL UNIQUE,
  status TEXT NOT NULL DEFAULT 'available',
  invoice_id INTEGER,
  sold_at TEXT,
  warranty_ends_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_product_serials_product_status ON product_serials(product_id, status);
)SQL");
}

// Each payment needs an invoice, but customer_id may be NULL, in which case the copied
// customer_name is what identifies the payer. The index on reference speeds the lookup without
// enforcing uniqueness, so the code that hands out receipt numbers has to do the checking.
void DatabaseService::_createPaymentTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invoice_id INTEGER NOT NULL,
  invoice_no TEXT NOT NULL,
  customer_id INTEGER,
  customer_name TEXT NOT NULL,
  amount REAL NOT NULL,
  method TEXT NOT NULL,
  date TEXT NOT NULL,
  reference TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  wallet_id INTEGER,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1
);
-- Receipt numbers are looked up here before one is handed out.
CREATE INDEX IF NOT EXISTS idx_payments_reference ON payments(reference);
)SQL");
}

// Both flags default to 1, so an insert that leaves them out records the note as restoring stock
// and reducing the customer's balance. Pass 0 explicitly for a note that does neither. Items refer
// to their note by number only, with no cascade: whoever deletes a credit note must delete its
// items too.
void DatabaseService::_createCreditNoteTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS credit_notes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  credit_no TEXT NOT NULL UNIQUE,
  invoice_id INTEGER NOT NULL,
  invoice_no TEXT NOT NULL,
  customer_id INTEGER,
  customer_name TEXT NOT NULL,
  amount REAL NOT NULL,
  reason TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  restore_stock INTEGER NOT NULL DEFAULT 1,
  reduce_customer_balance INTEGER NOT NULL DEFAULT 1,
  date TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS credit_note_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  credit_note_id INTEGER NOT NULL,
  product_id INTEGER,
  product_name TEXT NOT NULL,
  qty REAL NOT NULL,
  unit_price REAL NOT NULL,
  total REAL NOT NULL,
  unit_label TEXT NOT NULL DEFAULT 'دانە',
  unit_factor REAL NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS idx_credit_notes_invoice ON credit_notes(invoice_id);
CREATE INDEX IF NOT EXISTS idx_credit_note_items_product ON credit_note_items(product_id);
)SQL");
}

// Supplier names are not unique, so refer to suppliers by id. The opening currency and rate are
// not part of this script; _createCurrencyIsolationTables adds them later. payment_terms_days
// appears in both places, here for new databases and there for older ones, so its default of 30
// must be kept the same in both. A purchase line may have a NULL product_id, but needs a copied
// product name.
void DatabaseService::_createSupplierTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS suppliers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  opening_balance REAL NOT NULL DEFAULT 0,
  note TEXT NOT NULL DEFAULT '',
  company TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  tax_number TEXT NOT NULL DEFAULT '',
  contact_person TEXT NOT NULL DEFAULT '',
  payment_terms_days INTEGER NOT NULL DEFAULT 30
);
CREATE TABLE IF NOT EXISTS purchase_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  purchase_id INTEGER NOT NULL,
  product_id INTEGER,
  product_name TEXT NOT NULL,
  barcode TEXT NOT NULL DEFAULT '',
  qty REAL NOT NULL,
  unit_cost REAL NOT NULL,
  total REAL NOT NULL,
  unit_label TEXT NOT NULL DEFAULT 'دانە',
  unit_factor REAL NOT NULL DEFAULT 1
);
)SQL");
}

// A payment needs a supplier but not a purchase: with purchase_id NULL and purchase_no empty it
// stands against the supplier as a whole. wallet_id may be NULL as well, so joins to wallets must
// be outer joins if no payment is to drop out.
void DatabaseService::_createSupplierPaymentTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS supplier_payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  supplier_id INTEGER NOT NULL,
  supplier_name TEXT NOT NULL,
  purchase_id INTEGER,
  purchase_no TEXT NOT NULL DEFAULT '',
  amount REAL NOT NULL,
  method TEXT NOT NULL DEFAULT 'Cash',
  wallet_id INTEGER,
  reference TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS idx_supplier_payments_supplier ON supplier_payments(supplier_id, date);
CREATE INDEX IF NOT EXISTS idx_supplier_payments_purchase ON supplier_payments(purchase_id);
)SQL");
}

// The database does not check that payable_credit_amount and cash_refund_amount add up to amount.
// Both default to 0, so an insert has to write the split itself: a return of 100 with 30 refunded
// needs 70 and 30. Voiding has its own columns and keeps the row, so sums over returns must filter
// on is_voided. Items are removed with their return, provided foreign key enforcement is on for
// the connection.
void DatabaseService::_createSupplierReturnTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS supplier_returns (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  return_no TEXT NOT NULL UNIQUE,
  purchase_id INTEGER NOT NULL,
  purchase_no TEXT NOT NULL,
  supplier_id INTEGER,
  supplier_name TEXT NOT NULL,
  date TEXT NOT NULL,
  amount REAL NOT NULL,
  settlement TEXT NOT NULL DEFAULT 'payable_credit',
  payable_credit_amount REAL NOT NULL DEFAULT 0,
  cash_refund_amount REAL NOT NULL DEFAULT 0,
  wallet_id INTEGER,
  reason TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1,
  is_voided INTEGER NOT NULL DEFAULT 0,
  void_reason TEXT NOT NULL DEFAULT '',
  voided_at TEXT,
  void_actor TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS supplier_return_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  supplier_return_id INTEGER NOT NULL REFERENCES supplier_returns(id) ON DELETE CASCADE,
  product_id INTEGER NOT NULL,
  product_name TEXT NOT NULL,
  qty REAL NOT NULL,
  unit_cost REAL NOT NULL,
  original_unit_cost REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL,
  unit_label TEXT NOT NULL DEFAULT 'دانە',
  unit_factor REAL NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS idx_supplier_returns_purchase ON supplier_returns(purchase_id, date);
CREATE INDEX IF NOT EXISTS idx_supplier_returns_supplier ON supplier_returns(supplier_id, date);
)SQL");
}

// Lines copy the product's name, barcode, description and image path, so later edits to the
// product do not alter an estimate already written. The status default is 'Draft' with a capital,
// and SQLite compares text case-sensitively by default, so a search for 'draft' finds nothing.
// Deleting an estimate does not remove its lines.
void DatabaseService::_createEstimateTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS estimates (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  estimate_no TEXT NOT NULL UNIQUE,
  customer_id INTEGER,
  customer_name TEXT NOT NULL,
  customer_phone TEXT NOT NULL DEFAULT '',
  customer_address TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL,
  valid_until TEXT NOT NULL,
  subtotal REAL NOT NULL DEFAULT 0,
  discount REAL NOT NULL DEFAULT 0,
  tax REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL,
  status TEXT NOT NULL DEFAULT 'Draft',
  note TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS estimate_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  estimate_id INTEGER NOT NULL,
  product_id INTEGER,
  product_name TEXT NOT NULL,
  barcode TEXT NOT NULL DEFAULT '',
  product_description TEXT NOT NULL DEFAULT '',
  product_image_path TEXT NOT NULL DEFAULT '',
  qty REAL NOT NULL,
  unit_price REAL NOT NULL,
  total REAL NOT NULL,
  unit_label TEXT NOT NULL DEFAULT 'دانە',
  unit_factor REAL NOT NULL DEFAULT 1
);
)SQL");
}

// Separate from service_contracts: these rows hold a customer's name and contact details as text,
// without a customer id, and may stand without an invoice, leaving invoice_id NULL and invoice_no
// empty.
void DatabaseService::_createContractTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS contracts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  contract_no TEXT NOT NULL UNIQUE,
  invoice_id INTEGER,
  invoice_no TEXT NOT NULL DEFAULT '',
  customer_name TEXT NOT NULL,
  customer_phone TEXT NOT NULL DEFAULT '',
  customer_address TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL,
  valid_until TEXT NOT NULL,
  total REAL NOT NULL DEFAULT 0,
  warranty TEXT NOT NULL DEFAULT '',
  terms TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'Active'
);
)SQL");
}

// Creates the wallets and their movements, then seeds the starting wallets. The movements table
// must not be mistaken for a balance: opening_balance sits on the wallet, so a balance has to take
// in both.
void DatabaseService::_createWalletTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS wallets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL DEFAULT 'Cash',
  currency TEXT NOT NULL DEFAULT 'IQD',
  opening_balance REAL NOT NULL DEFAULT 0,
  color_value INTEGER NOT NULL DEFAULT 4292136751,
  is_active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS wallet_transactions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  wallet_id INTEGER NOT NULL,
  type TEXT NOT NULL,
  amount REAL NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  reference TEXT NOT NULL DEFAULT '',
  transfer_group TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1
);
)SQL");
    // Seeding depends on the table being empty, not on which names are present. A wallet that was
    // renamed or deleted is therefore not brought back while at least one row remains; once the
    // last row is gone, the next call inserts the full set again.
    if (rowCount(db, QStringLiteral("wallets")) != 0)
        return;
    for (const SeedWallet &wallet : seedWallets) {
        // Opening balance 0 and is_active 1 are fixed in the SQL; the other four values are bound
        // in column order, so the list and the column names must change together. A plain INSERT
        // is enough because the table is empty and the seed names differ.
        sql::exec(db,
            QStringLiteral(
                "INSERT INTO wallets(name, kind, currency, opening_balance, color_value, "
                "is_active) VALUES (?, ?, ?, 0, ?, 1)"),
            { QString::fromUtf8(wallet.name), QString::fromLatin1(wallet.kind),
                QString::fromLatin1(wallet.currency), wallet.colorValue });
    }
}

// Keeps a history rather than one current rate, and dates may repeat, so a reader needs id as well
// as date to pick the latest row. usd_rate must be given, while toman_per_usd falls back to 0;
// test for 0 before dividing by it.
void DatabaseService::_createExchangeRateTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS exchange_rates (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  usd_rate REAL NOT NULL,
  toman_per_usd REAL NOT NULL DEFAULT 0,
  date TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT ''
);
)SQL");
}

// entity_type and entity_id together name the record, which may live in different tables, so no
// foreign key can cover the pair. metadata_json defaults to '{}' because an empty string would not
// parse as JSON. With created_at last, the index returns one record's history in time order.
void DatabaseService::_createAdminAuditTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS admin_action_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity_type TEXT NOT NULL,
  entity_id INTEGER NOT NULL,
  entity_no TEXT NOT NULL DEFAULT '',
  action TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  actor TEXT NOT NULL DEFAULT '',
  cash_effect REAL NOT NULL DEFAULT 0,
  stock_effect REAL NOT NULL DEFAULT 0,
  metadata_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_admin_action_entity ON admin_action_log(entity_type, entity_id, created_at);
)SQL");
}

// Amounts carry their currency on the transaction, so one manager wallet can hold several and its
// movements must be summed per currency. company_wallet_id is NULL when an entry does not involve
// a company wallet.
void DatabaseService::_createManagerFinanceTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS manager_wallets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL DEFAULT 'Cash',
  opening_balance REAL NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS manager_finance_transactions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  manager_wallet_id INTEGER NOT NULL,
  type TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT 'General',
  amount REAL NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  reference TEXT NOT NULL DEFAULT '',
  company_wallet_id INTEGER,
  date TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS idx_manager_finance_wallet_date
  ON manager_finance_transactions(manager_wallet_id, date);
)SQL");
    // Same rule as for the company wallets: any existing row, even a single inactive one, stops
    // the seeding.
    if (rowCount(db, QStringLiteral("manager_wallets")) != 0)
        return;
    for (const SeedManagerWallet &wallet : seedManagerWallets) {
        // OR IGNORE lets the insert pass over a name that is already taken instead of failing the
        // whole step.
        sql::exec(db,
            QStringLiteral(
                "INSERT OR IGNORE INTO manager_wallets(name, kind, opening_balance, is_active) "
                "VALUES (?, ?, 0, 1)"),
            { QString::fromUtf8(wallet.name), QString::fromLatin1(wallet.kind) });
    }
}

// Entries belong to a deal and deals to a counterparty, yet the links are bare ids, so deleting a
// parent leaves its children behind; is_active offers a way to retire a counterparty without that.
// An entry may have no manager wallet and a deal no due date. The entry index ends in id so that
// entries of the same date keep a fixed order.
void DatabaseService::_createManagerDealTables(SQLite::Database &db)
{
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS manager_counterparties (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS manager_deals (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  counterparty_id INTEGER NOT NULL,
  title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  agreed_amount REAL NOT NULL DEFAULT 0,
  manager_fee REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'active',
  start_date TEXT NOT NULL,
  due_date TEXT,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS manager_deal_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  deal_id INTEGER NOT NULL,
  manager_wallet_id INTEGER,
  type TEXT NOT NULL,
  amount REAL NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  reference TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS idx_manager_deals_counterparty
  ON manager_deals(counterparty_id, status, start_date);
CREATE INDEX IF NOT EXISTS idx_manager_deal_entries_deal_date ON manager_deal_entries(deal_id, date, id);
)SQL");
}

// The order of steps matters. The opening columns are added first because the final copies read
// them, and the account table must exist before it is filled. Each step leaves finished work
// alone, so the method can run on a database that has already been through it.
void DatabaseService::_createCurrencyIsolationTables(SQLite::Database &db)
{
    const struct
    {
        const char *table;
        const char *column;
        // SQL placed after the column name. Each NOT NULL needs its non-null DEFAULT, or SQLite
        // refuses to add the column to an existing table.
        const char *definition;
    } openingColumns[] = {
        { "customers", "credit_limit", "REAL NOT NULL DEFAULT 0" },
        { "customers", "payment_terms_days", "INTEGER NOT NULL DEFAULT 30" },
        { "customers", "opening_currency", "TEXT NOT NULL DEFAULT 'IQD'" },
        { "customers", "opening_exchange_rate", "REAL NOT NULL DEFAULT 1" },
        { "suppliers", "payment_terms_days", "INTEGER NOT NULL DEFAULT 30" },
        { "suppliers", "opening_currency", "TEXT NOT NULL DEFAULT 'IQD'" },
        { "suppliers", "opening_exchange_rate", "REAL NOT NULL DEFAULT 1" },
        { "wallets", "opening_exchange_rate", "REAL NOT NULL DEFAULT 1" },
    };
    // Columns that are already there are left as they are, so databases of different ages end up
    // with the same set.
    for (const auto &column : openingColumns)
        _addColumnIfMissing(db, QString::fromLatin1(column.table),
            QString::fromLatin1(column.column), QString::fromLatin1(column.definition));

    // The three-part key gives a party one account per currency: customer 7 can have an IQD and a
    // USD row, and supplier 7 stays apart from both. The CHECK on opening_exchange_rate rules out
    // zero and negative rates, which the copies below must therefore replace beforehand.
    run(db, R"SQL(
CREATE TABLE IF NOT EXISTS party_currency_vizivoro (
  party_type TEXT NOT NULL CHECK(party_type IN ('customer','supplier')),
  party_id INTEGER NOT NULL,
  currency TEXT NOT NULL,
  opening_balance REAL NOT NULL DEFAULT 0,
  opening_exchange_rate REAL NOT NULL DEFAULT 1 CHECK(opening_exchange_rate > 0),
  credit_limit REAL NOT NULL DEFAULT 0,
  payment_terms_days INTEGER NOT NULL DEFAULT 30,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (party_type, party_id, currency)
);
CREATE INDEX IF NOT EXISTS idx_party_currency_account ON party_currency_vizivoro(party_type, party_id, currency);
)SQL");

    // The fixes touch only rows that still need them, so a second run writes nothing.
    for (const char *name : currencyDocumentTables) {
        const QString table = QString::fromLatin1(name);
        // Skips a table this database does not have, where the UPDATE would fail. Only the table
        // is tested, so each name in the list must belong to one with both exchange_rate and
        // currency columns.
        if (sql::scalar(db,
                QStringLiteral(
                    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                { table })
                .toLongLong()
            != 1)
            continue;
        // A rate of NULL, 0 or -5 becomes 1, which leaves amounts unchanged when multiplied; a
        // positive rate such as 1450 stays.
        sql::exec(db,
            QStringLiteral("UPDATE ") + table
                + QStringLiteral(
                    " SET exchange_rate = 1 WHERE exchange_rate IS NULL OR exchange_rate <= 0"));
        // ' usd ' becomes 'USD', so that grouping by currency does not split one currency in two.
        // Blank and NULL codes fail the first condition and stay untouched, as there is no code to
        // recover from them.
        sql::exec(db,
            QStringLiteral("UPDATE ") + table
                + QStringLiteral(" SET currency = UPPER(TRIM(currency)) WHERE TRIM(currency) <> '' "
                                 "AND currency <> UPPER(TRIM(currency))"));
    }

    // Taken once, so that all accounts copied in this run share one timestamp, for created_at and
    // updated_at alike.
    const QString now = core::nowIsoUtc();
    // An account that already exists hits the primary key and is skipped, so later changes to it
    // survive a repeat run. The CASE is needed because OR IGNORE also skips rows that break a
    // CHECK: a customer with rate 0 would silently get no account. With it, customer 7 with 'usd'
    // and rate 0 becomes a USD row at rate 1. A NULL rate ends up as 1 too. ?1 appears twice but
    // is bound once.
    sql::exec(db, QStringLiteral(R"SQL(
INSERT OR IGNORE INTO party_currency_vizivoro(party_type, party_id, currency, opening_balance,
  opening_exchange_rate, credit_limit, payment_terms_days, created_at, updated_at)
SELECT 'customer', id, UPPER(opening_currency), opening_balance,
  CASE WHEN opening_exchange_rate > 0 THEN opening_exchange_rate ELSE 1 END,
  credit_limit, payment_terms_days, ?1, ?1
FROM customers
)SQL"),
        { now });
    // Suppliers have no credit_limit among the columns added above, so a constant 0 fills that
    // place; the rest follows the customer copy.
    sql::exec(db, QStringLiteral(R"SQL(
INSERT OR IGNORE INTO party_currency_vizivoro(party_type, party_id, currency, opening_balance,
  opening_exchange_rate, credit_limit, payment_terms_days, created_at, updated_at)
SELECT 'supplier', id, UPPER(opening_currency), opening_balance,
  CASE WHEN opening_exchange_rate > 0 THEN opening_exchange_rate ELSE 1 END,
  0, payment_terms_days, ?1, ?1
FROM suppliers
)SQL"),
        { now });
}

// Call it once the tables are in place: an index whose table comes later is passed over until the
// next call.
void DatabaseService::_createPerformanceIndexes(SQLite::Database &db)
{
    for (const PerformanceIndex &index : performanceIndexes) {
        // The try sits inside the loop so that one failure does not stop the entries after it. The
        // error is swallowed without a log, so a misspelt column in the list goes unnoticed; after
        // adding an entry, check that its index really exists.
        try {
            sql::exec(db,
                QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QString::fromLatin1(index.name)
                    + QStringLiteral(" ON ") + QString::fromLatin1(index.target));
        } catch (const std::exception &) {
            // A missing table or column costs only its own index.
        }
    }
}
