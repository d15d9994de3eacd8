/*
 * Checks the trading, party and wallet tables of the schema: that the expected columns and indexes
 * exist, which rows a new database starts with, and how constraints and cascades behave. Each test
 * opens its own database through TempDataFolder. The column and index checks look in one direction
 * only, so a missing name fails while an extra one goes unnoticed. Two tests change rows and then
 * call DatabaseService creation methods directly, to show that seeding leaves a partly filled
 * table alone and that the currency step can run again when a party's currency has changed.
 */
#include "schema_fixture.h"

using namespace schema_test;

namespace {

// Pairs a table with columns it must have at least; the list need not be complete.
struct TableColumns
{
    const char *table;
    QStringList columns;
};

// Turns one blank-separated literal into a list of names. Skipping empty parts means that a
// doubled or trailing blank does not produce an empty name, which would then be looked up and
// reported as missing.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST(BusinessTables, EveryTableHasItsColumns)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    // Long lists are split into adjacent literals that the compiler joins without a separator. The
    // blank at the end of each piece is therefore needed: without it "note" and "wallet_id" would
    // become the single name "notewallet_id".
    const TableColumns tables[] = {
        { "payments",
            words("id invoice_id invoice_no customer_id customer_name amount method date reference "
                  "note "
                  "wallet_id currency exchange_rate") },
        { "credit_notes",
            words("id credit_no invoice_id invoice_no customer_id customer_name amount reason note "
                  "restore_stock reduce_customer_balance date") },
        { "credit_note_items",
            words("id credit_note_id product_id product_name qty unit_price total unit_label "
                  "unit_factor") },
        { "estimates",
            words("id estimate_no customer_id customer_name customer_phone customer_address date "
                  "valid_until "
                  "subtotal discount tax total status note currency exchange_rate") },
        { "estimate_items",
            words("id estimate_id product_id product_name barcode product_description "
                  "product_image_path "
                  "qty unit_price total unit_label unit_factor") },
        { "contracts",
            words("id contract_no invoice_id invoice_no customer_name customer_phone "
                  "customer_address date "
                  "valid_until total warranty terms status") },
        { "suppliers",
            words("id name phone address opening_balance note company email tax_number "
                  "contact_person "
                  "payment_terms_days opening_currency opening_exchange_rate") },
        { "purchase_items",
            words("id purchase_id product_id product_name barcode qty unit_cost total unit_label "
                  "unit_factor") },
        { "supplier_payments",
            words("id supplier_id supplier_name purchase_id purchase_no amount method wallet_id "
                  "reference note date currency exchange_rate") },
        { "supplier_returns",
            words("id return_no purchase_id purchase_no supplier_id supplier_name date amount "
                  "settlement "
                  "payable_credit_amount cash_refund_amount wallet_id reason note currency "
                  "exchange_rate "
                  "is_voided void_reason voided_at void_actor") },
        { "supplier_return_items",
            words("id supplier_return_id product_id product_name qty unit_cost original_unit_cost "
                  "total unit_label unit_factor") },
        { "product_serials",
            words("id product_id serial_number status invoice_id sold_at warranty_ends_at") },
        { "wallets",
            words("id name kind currency opening_balance color_value is_active "
                  "opening_exchange_rate") },
        { "wallet_transactions",
            words("id wallet_id type amount title note reference transfer_group date currency "
                  "exchange_rate") },
        { "exchange_rates", words("id usd_rate toman_per_usd date note") },
        { "party_currency_vizivoro",
            words("party_type party_id currency opening_balance opening_exchange_rate "
                  "credit_limit payment_terms_days created_at updated_at") },
        { "manager_wallets", words("id name kind opening_balance is_active") },
        { "manager_finance_transactions",
            words("id manager_wallet_id type category amount title note reference "
                  "company_wallet_id date currency exchange_rate") },
        { "manager_counterparties", words("id name phone note is_active created_at") },
        { "manager_deals",
            words(
                "id counterparty_id title description agreed_amount manager_fee status start_date "
                "due_date currency exchange_rate") },
        { "manager_deal_entries",
            words("id deal_id manager_wallet_id type amount title note reference date currency "
                  "exchange_rate") },
        { "admin_action_log",
            words("id entity_type entity_id entity_no action reason note actor cash_effect "
                  "stock_effect metadata_json created_at") },
        { "customers",
            words("opening_currency opening_exchange_rate credit_limit payment_terms_days") },
    };
    for (const TableColumns &table : tables) {
        // Read once per table, so the inner loop only searches the list.
        const QStringList present = columnsOf(db, QString::fromLatin1(table.table));
        // Expectations, not assertions, so one run reports every missing column, each as
        // table.column.
        for (const QString &column : table.columns)
            EXPECT_TRUE(present.contains(column)) << table.table << "." << column.toStdString();
    }
}

TEST(BusinessTables, EveryIndexExists)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    // The same joining rule applies here: a piece without its closing blank would fuse two index
    // names into one that does not exist.
    const QStringList indexes = words(
        "idx_credit_notes_invoice idx_credit_note_items_product idx_supplier_payments_supplier "
        "idx_supplier_payments_purchase idx_supplier_returns_purchase "
        "idx_supplier_returns_supplier "
        "idx_product_serials_product_status idx_party_currency_account "
        "idx_manager_finance_wallet_date "
        "idx_manager_deals_counterparty idx_manager_deal_entries_deal_date idx_admin_action_entity "
        "idx_invoices_date idx_invoices_customer idx_invoice_items_invoice "
        "idx_invoice_items_product idx_purchases_date "
        "idx_purchases_supplier idx_purchase_items_purchase idx_payments_invoice "
        "idx_payments_customer idx_expenses_date "
        "idx_expenses_wallet idx_wallet_transactions_wallet_date idx_wallet_transactions_reference "
        "idx_products_name "
        "idx_products_category idx_customers_name idx_customers_phone idx_suppliers_name "
        "idx_estimates_date "
        "idx_accounting_journal_date idx_accounting_journal_source idx_accounting_lines_account");
    for (const QString &index : indexes)
        EXPECT_TRUE(sql::indexExists(db, index)) << index.toStdString();
}

TEST(BusinessTables, NewFileHoldsTheSevenWalletsAndFourManagerWallets)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    // The colours need 64 bits, as values such as 4292128567 are above the signed 32-bit maximum
    // of 2147483647. That is why they carry the LL suffix and are read back with toLongLong().
    const struct
    {
        qint64 id;
        const char *name;
        const char *kind;
        const char *currency;
        qint64 color;
    } wallets[] = {
        { 1, "Cash \u2022 IQD", "Cash", "IQD", 4292128567LL },
        { 2, "Cash \u2022 USD", "Cash", "USD", 4280333446LL },
        { 3, "Cash \u2022 TOMAN", "Cash", "TOMAN", 4280723098LL },
        { 4, "Cash \u2022 TRY", "Cash", "TRY", 4293212469LL },
        { 5, "FIB", "Digital", "IQD", 4280191205LL },
        { 6, "FastPay", "Digital", "IQD", 4286276095LL },
        { 7, "Qi Card", "Card", "IQD", 4294937149LL },
    };
    const auto rows = sql::select(db, QStringLiteral("SELECT * FROM wallets ORDER BY id"));
    // The loop below indexes rows up to 6, so a shorter result has to end the test here.
    ASSERT_EQ(rows.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rows[i].value(QStringLiteral("id")).toLongLong(), wallets[i].id);
        // The names contain a bullet, U+2022, which takes three bytes in UTF-8. Decoding them as
        // Latin-1 would give three wrong characters; kind and currency are plain ASCII, so Latin-1
        // is enough for them.
        EXPECT_EQ(
            rows[i].value(QStringLiteral("name")).toString(), QString::fromUtf8(wallets[i].name));
        EXPECT_EQ(
            rows[i].value(QStringLiteral("kind")).toString(), QString::fromLatin1(wallets[i].kind));
        EXPECT_EQ(rows[i].value(QStringLiteral("currency")).toString(),
            QString::fromLatin1(wallets[i].currency));
        EXPECT_EQ(rows[i].value(QStringLiteral("color_value")).toLongLong(), wallets[i].color);
        EXPECT_EQ(rows[i].value(QStringLiteral("opening_balance")).toDouble(), 0.0);
        EXPECT_EQ(rows[i].value(QStringLiteral("is_active")).toInt(), 1);
    }
    // Sets nothing but the name, so the colour read back is the column's default. The expected
    // value differs from all seven seeded colours, so it cannot have been taken from one of those
    // rows.
    sql::exec(db, QStringLiteral("INSERT INTO wallets(name) VALUES ('Extra')"));
    EXPECT_EQ(
        sql::scalar(db, QStringLiteral("SELECT color_value FROM wallets WHERE name = 'Extra'"))
            .toLongLong(),
        4292136751LL);

    const auto managers
        = sql::select(db, QStringLiteral("SELECT name, kind FROM manager_wallets ORDER BY id"));
    // Guards the indexing of managers[0] to managers[3] below.
    ASSERT_EQ(managers.size(), 4);
    const QStringList kinds = { QStringLiteral("Cash"), QStringLiteral("Bank"),
        QStringLiteral("Mobile"), QStringLiteral("Personal") };
    // Relies on the ORDER BY id above: the kinds are compared by position, not looked up by name.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(managers[i].value(QStringLiteral("kind")).toString(), kinds[i]);
    EXPECT_EQ(
        managers[0].value(QStringLiteral("name")).toString(), QStringLiteral("صندوقی بەڕێوەبەر"));
}

TEST(BusinessTables, SeedsGoOnlyIntoEmptyTables)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    SQLite::Database &db = service.database();
    // Leaves one wallet and two manager wallets, so both tables are incomplete but not empty.
    sql::exec(db, QStringLiteral("DELETE FROM wallets WHERE id > 1"));
    sql::exec(db, QStringLiteral("DELETE FROM manager_wallets WHERE id > 2"));
    service._createWalletTables(db);
    service._createManagerFinanceTables(db);
    // Seeding that filled in missing rows would bring the counts back to seven and four. They stay
    // at one and two, so a wallet that a user has removed does not return as long as the table
    // still has a row.
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM wallets")).toInt(), 1);
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM manager_wallets")).toInt(), 2);
}

TEST(BusinessTables, CurrencyIsolationNormalisesRatesAndCodesAndBackfillsPartyAccounts)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    SQLite::Database &db = service.database();
    // Three kinds of input: a code with blanks and lower case with a zero rate, a blank code with
    // a negative rate, and a row that is already correct.
    sql::exec(db,
        QStringLiteral("INSERT INTO expenses(title, amount, date, currency, exchange_rate) VALUES "
                       "('a', 1, '2026-01-01', ' usd ', 0), ('b', 1, '2026-01-01', '   ', -3), "
                       "('c', 1, '2026-01-01', 'IQD', 1)"));
    // The customer has a lower-case code and a zero rate, to show that the party account receives
    // the corrected values and not the raw ones.
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO customers(name, opening_balance, opening_currency, opening_exchange_rate, "
            "credit_limit) VALUES ('Ali', 50, 'usd', 0, 100)"));
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO suppliers(name, opening_balance, opening_currency, opening_exchange_rate) "
            "VALUES ('Sup', 70, 'IQD', 1)"));
    service._createCurrencyIsolationTables(db);

    const auto expenses = sql::select(
        db, QStringLiteral("SELECT currency, exchange_rate FROM expenses ORDER BY id"));
    // The code is both trimmed and put in upper case: ' usd ' becomes 'USD'.
    EXPECT_EQ(expenses[0].value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    // A code of nothing but blanks is left as it was, all three of them; it is neither emptied nor
    // replaced by a default currency.
    EXPECT_EQ(expenses[1].value(QStringLiteral("currency")).toString(), QStringLiteral("   "));
    // Rates of 0 and -3 both become 1, since neither can serve as a factor. The third row had 1
    // from the start and must keep it.
    for (const auto &row : expenses)
        EXPECT_EQ(row.value(QStringLiteral("exchange_rate")).toDouble(), 1.0);

    // The account row carries over the customer's opening balance and credit limit, with 'usd'
    // turned into 'USD' and the rate of 0 into 1.
    const QVariantMap customer = sql::selectOne(
        db, QStringLiteral("SELECT * FROM party_currency_vizivoro WHERE party_type = 'customer'"));
    EXPECT_EQ(customer.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(customer.value(QStringLiteral("opening_balance")).toDouble(), 50.0);
    EXPECT_EQ(customer.value(QStringLiteral("opening_exchange_rate")).toDouble(), 1.0);
    EXPECT_EQ(customer.value(QStringLiteral("credit_limit")).toDouble(), 100.0);
    const QVariantMap supplier = sql::selectOne(
        db, QStringLiteral("SELECT * FROM party_currency_vizivoro WHERE party_type = 'supplier'"));
    EXPECT_EQ(supplier.value(QStringLiteral("opening_balance")).toDouble(), 70.0);
    // The supplier was inserted without a credit limit, so its account gets zero instead.
    EXPECT_EQ(supplier.value(QStringLiteral("credit_limit")).toDouble(), 0.0);

    // A later change of opening currency adds a row for the new currency and keeps the old one.
    sql::exec(db, QStringLiteral("UPDATE customers SET opening_currency = 'IQD'"));
    service._createCurrencyIsolationTables(db);
    // One row for USD from the first call and one for IQD from the second. Accounts are kept per
    // party and currency, so a change of currency must not overwrite the older balance.
    EXPECT_EQ(sql::scalar(db,
                  QStringLiteral(
                      "SELECT COUNT(*) FROM party_currency_vizivoro WHERE party_type = 'customer'"))
                  .toInt(),
        2);
    // 'customer' and 'supplier' are accepted as party types above, while 'bank' is turned down by
    // the database itself.
    EXPECT_FALSE(refusal(db,
        QStringLiteral("INSERT INTO party_currency_vizivoro(party_type, party_id, currency, "
                       "created_at, updated_at) VALUES ('bank', 1, 'IQD', '', '')"))
                     .isEmpty());
}

TEST(BusinessTables, ConstraintsAndCascades)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    sql::exec(db,
        QStringLiteral("INSERT INTO supplier_returns(return_no, purchase_id, purchase_no, "
                       "supplier_name, date, "
                       "amount, reason) VALUES ('SR-1', 1, 'PUR-1', 'S', '2026-01-01', 5, 'r')"));
    // Read before any further insert, as the item below needs the id of the return.
    const qint64 returnId = sql::lastInsertId(db);
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO supplier_return_items(supplier_return_id, product_id, product_name, qty, "
            "unit_cost, total) VALUES (?, 1, 'p', 1, 5, 5)"),
        { returnId });
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO credit_notes(credit_no, invoice_id, invoice_no, customer_name, amount, "
            "reason, date) VALUES ('CN-1', 1, 'INV-1', 'c', 1, 'r', '2026-01-01')"));
    // The id argument is evaluated before the statement runs, so it is still that of the credit
    // note just inserted. Another insert placed between the two would attach the item to the wrong
    // parent.
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO credit_note_items(credit_note_id, product_name, qty, unit_price, total) "
            "VALUES (?, 'p', 1, 1, 1)"),
        { sql::lastInsertId(db) });
    sql::exec(db, QStringLiteral("DELETE FROM supplier_returns"));
    sql::exec(db, QStringLiteral("DELETE FROM credit_notes"));
    // Return items go together with their return.
    EXPECT_EQ(
        sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM supplier_return_items")).toInt(), 0);
    // Credit note items behave differently: the item outlives its deleted note, with no cascade.
    // Code that deletes a credit note has to remove the items itself if they should go too.
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM credit_note_items")).toInt(), 1);

    sql::exec(db,
        QStringLiteral(
            "INSERT INTO product_serials(product_id, serial_number) VALUES (1, 'SN-1')"));
    // The product differs, 2 instead of 1, and the insert is still refused. A serial number is
    // therefore unique across products, not just within one.
    EXPECT_FALSE(refusal(db,
        QStringLiteral("INSERT INTO product_serials(product_id, serial_number) VALUES (2, 'SN-1')"))
                     .isEmpty());
}
