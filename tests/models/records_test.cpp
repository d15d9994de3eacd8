/*
 * Checks that business records survive the trip into a QVariantMap and back, and pins how a row is
 * read when its values are missing, null, of another kind or badly written. The tests build a
 * record or a map by hand, pass it through toMap and fromMap and compare the result; one goes
 * through a real database row instead. Some dates fall back to the current time, so the Records
 * tests hold a fixed clock while they read. The later tests cover rules built on the records:
 * groups, units, amounts due and the figures drawn from ledger balances.
 */
#include "core/errors.h"
#include "models/accounting_period_summary.h"
#include "models/audit_records.h"
#include "models/cash_records.h"
#include "models/listed_money.h"
#include "models/manager_records.h"
#include "models/party_records.h"
#include "models/product.h"
#include "models/purchase_records.h"
#include "models/sales_records.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

namespace {

// Differs from the dates put into the sample records, so a date that was lost and replaced by the
// clock's default cannot pass for one that was kept.
const QDateTime fixedNow(QDate(2026, 3, 1), QTime(10, 0));
// Carries 250 milliseconds: a date written without its fraction would read back unequal.
const QDateTime someDay(QDate(2025, 7, 14), QTime(9, 30, 15, 250));
// QDateTime's == compares moments, not how they are expressed. A round trip that dropped the UTC
// mark would therefore show up wherever local time differs from UTC.
const QDateTime someUtcDay(QDate(2025, 7, 20), QTime(6, 0), Qt::UTC);

QVariantMap nulled(const QVariantMap &row)
{
    // The keys stay and the values become invalid QVariants, as in a row whose columns exist but
    // hold NULL. This is a different input from an empty map, where the keys themselves are
    // missing.
    QVariantMap copy;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        copy.insert(it.key(), QVariant());
    return copy;
}

// A record written with toMap reads back equal; the same keys holding nulls read as missing ones.
template <typename T> void expectRoundTrip(const T &record)
{
    // The check is as strong as the record's own ==; a field left out of that operator would go
    // unnoticed here.
    EXPECT_TRUE(T::fromMap(record.toMap()) == record);
    // The two sides are read one after the other, and both may ask the clock for a default date.
    // They can be equal for dated records because the clock stands still.
    EXPECT_TRUE(T::fromMap(nulled(record.toMap())) == T::fromMap({}));
}

// A product with its fields filled in. The groups already contain the category "Electric": reading
// adds a missing category to the list, so a sample without it would come back with one group more
// and fail the round trip.
Product sampleProduct()
{
    Product p;
    p.id = 4;
    p.name = QStringLiteral("Cable");
    p.sku = QStringLiteral("C-1");
    p.salePrice = 2500;
    // 1800.5 and 12.25 have exact binary forms, so they can be compared with == after passing
    // through the map or the database.
    p.costPrice = 1800.5;
    p.stock = 12.25;
    p.imagePath = QStringLiteral("data:image/png;base64,AAAA");
    p.category = QStringLiteral("Electric");
    p.groups = { QStringLiteral("Wire"), QStringLiteral("Electric") };
    p.description = QStringLiteral("two metres");
    p.minStock = 2;
    p.warrantyEnabled = true;
    p.warrantyMonths = 6;
    p.unitLabel = QStringLiteral("metre");
    p.packageUnitLabel = QStringLiteral("roll");
    p.packageFactor = 50;
    return p;
}

class Records : public ::testing::Test
{
protected:
    // Made anew with the fixture for each test and alive until that test ends, so a default date
    // read in the body equals fixedNow.
    FixedClock clock { fixedNow };
};

} // namespace

TEST_F(Records, EveryRecordRoundTripsThroughItsMap)
{
    expectRoundTrip(sampleProduct());
    // The records are filled by position, so a field added or moved in a struct shifts the values
    // after it. Check these lists whenever a declaration changes.
    expectRoundTrip(Customer { 7, QStringLiteral("Ali"), QStringLiteral("0750"),
        QStringLiteral("Erbil"), 100, QStringLiteral("USD"), 1310, 500, 15 });
    expectRoundTrip(Supplier { 3, QStringLiteral("S"), QStringLiteral("p"), QStringLiteral("a"), 9,
        QStringLiteral("TRY"), 40, QStringLiteral("n"), QStringLiteral("Co"), QStringLiteral("e@x"),
        QStringLiteral("T1"), QStringLiteral("Rê"), 45 });
    // Sets the optional dates as well, one in UTC and one thirty days after a local day, so
    // present optionals are covered here and absent ones by the records below that pass nullopt.
    expectRoundTrip(InvoiceRecord { 1, QStringLiteral("INV-2026-000001"), 7, QStringLiteral("Ali"),
        someDay, 10, 1, 0.5, 9.5, 4, QStringLiteral("Credit"), QStringLiteral("USD"), 1310, true,
        QStringLiteral("typo"), someUtcDay, someDay.addDays(30) });
    // The absent id must come back absent and not as 0, while the name beside it is kept: a credit
    // note can name a customer without pointing to one.
    expectRoundTrip(CreditNoteRecord { 2, QStringLiteral("CN-1"), 1, QStringLiteral("INV-1"),
        std::nullopt, QStringLiteral("Walk-in"), 3, QStringLiteral("damaged"), QStringLiteral("n"),
        true, false, someDay });
    expectRoundTrip(
        CreditNoteItem { 5, QStringLiteral("Cable"), 2, 3.5, QStringLiteral("roll"), 50 });
    expectRoundTrip(PaymentRecord { 3, 1, QStringLiteral("INV-1"), 7, QStringLiteral("Ali"),
        QStringLiteral("FIB"), QStringLiteral("CR-2026-000001"), QStringLiteral("n"), 5,
        QStringLiteral("IQD"), 250, someDay, 1 });
    expectRoundTrip(EstimateRecord { 4, QStringLiteral("EST-1"), QStringLiteral("Ali"), someDay,
        someDay.addDays(7), 90, 7, QStringLiteral("0750"), QStringLiteral("Erbil"), 100, 10, 0,
        QStringLiteral("Sent"), QStringLiteral("n"), QStringLiteral("USD"), 1310 });
    expectRoundTrip(ContractRecord { 5, QStringLiteral("CON-1"), 1, QStringLiteral("INV-1"),
        QStringLiteral("Ali"), QStringLiteral("0750"), QStringLiteral("Erbil"), someDay,
        someDay.addYears(1), 900, QStringLiteral("1 year"), QStringLiteral("terms"),
        QStringLiteral("Closed") });
    expectRoundTrip(ProductSerial {
        6, 4, QStringLiteral("SN-9"), QStringLiteral("sold"), 1, someDay, someDay.addMonths(12) });
    expectRoundTrip(PurchaseRecord { 7, QStringLiteral("PUR-1"), 3, QStringLiteral("S"), someDay,
        100, 5, 2, 97, 40, QStringLiteral("Credit"), QStringLiteral("n"), QStringLiteral("USD"),
        1310, QStringLiteral("data:image/jpeg;base64,AA") });
    // Combines an absent id with an empty text. The text is present but empty, so it must not turn
    // into a default on the way back.
    expectRoundTrip(SupplierPaymentRecord { 8, 3, QStringLiteral("S"), std::nullopt, QString(), 40,
        QStringLiteral("Cash"), someDay, 2, QStringLiteral("SP-1"), QStringLiteral("n"),
        QStringLiteral("USD"), 1310 });
    expectRoundTrip(ExpenseRecord { 9, QStringLiteral("Rent"), 500000, someDay, QStringLiteral("n"),
        1, QStringLiteral("Shop"), QStringLiteral("FIB"), QStringLiteral("IQD"), 1 });
    // 4280333446 is above 2147483647, the largest signed 32-bit value, so this number has to
    // travel as a 64-bit integer to come back unchanged.
    expectRoundTrip(WalletAccount { 1, QStringLiteral("Cash \u2022 USD"), QStringLiteral("Cash"),
        QStringLiteral("USD"), 50, 1310, 4280333446LL, false });
    // A negative amount keeps its sign through the map.
    expectRoundTrip(WalletTransaction { 10, 2, QStringLiteral("transfer_out"), -1310, someDay,
        QStringLiteral("t"), QStringLiteral("n"), QStringLiteral("INV-1"), QStringLiteral("g-1"),
        QStringLiteral("USD"), 1310 });
    expectRoundTrip(ExchangeRateRecord { 11, 1310, 60000, someDay, QStringLiteral("n") });
    expectRoundTrip(
        ManagerWalletAccount { 1, QStringLiteral("Bank"), QStringLiteral("Bank"), 100, false });
    expectRoundTrip(ManagerFinanceTransaction { 2, 1, QStringLiteral("loan_out"),
        QStringLiteral("Loans"), -50, someDay, QStringLiteral("t"), QStringLiteral("n"),
        QStringLiteral("r"), 3, QStringLiteral("USD"), 1310 });
    expectRoundTrip(ManagerCounterparty { 3, QStringLiteral("Partner"), QStringLiteral("0770"),
        QStringLiteral("n"), false, someUtcDay });
    expectRoundTrip(ManagerDeal { 4, 3, QStringLiteral("Deal"), QStringLiteral("d"), 1000, 50,
        QStringLiteral("on_hold"), someDay, someDay.addDays(9), QStringLiteral("USD"), 1310 });
    expectRoundTrip(
        ManagerDealEntry { 5, 4, std::nullopt, QStringLiteral("received"), 300, QStringLiteral("t"),
            QStringLiteral("n"), QStringLiteral("r"), someDay, QStringLiteral("IQD"), 1 });
    // The metadata is JSON carried as plain text: it has to come back character for character,
    // quotes included.
    expectRoundTrip(AdminActionLogRecord { 6, QStringLiteral("invoice"), 1, QStringLiteral("INV-1"),
        QStringLiteral("void"), QStringLiteral("typo"), QStringLiteral("n"),
        QStringLiteral("Owner"), -9.5, 2, QStringLiteral("{\"before\":1}"), someUtcDay });
    // Eight different values, so two fields written or read under each other's key would make the
    // records unequal.
    expectRoundTrip(AccountingPeriodSummary { 1, 2, 3, 4, 5, 6, 7, 8 });

    // The product of a line is first replaced by the one its own map gives back. The comparison
    // then asks that a second pass change nothing, without requiring that a line's map carry the
    // whole product.
    SaleItem line { sampleProduct(), 2, 2500, { QStringLiteral("SN-1"), QStringLiteral("SN-2") },
        QStringLiteral("roll"), 50 };
    line.product = SaleItem::fromMap(line.toMap()).product;
    EXPECT_TRUE(SaleItem::fromMap(line.toMap()) == line);
    // The same two steps for a purchase line, starting from a default product with no id.
    PurchaseItem bought { Product {}, 3, 1800, QStringLiteral("roll"), 50 };
    bought.product = PurchaseItem::fromMap(bought.toMap()).product;
    EXPECT_TRUE(PurchaseItem::fromMap(bought.toMap()) == bought);
}

// Writes a product through SQL and reads it back, so the values also pass through the column types
// of the real table and not just through a QVariantMap.
TEST_F(Records, RowsOfTheDatabaseReadBack)
{
    // Owns the database that db refers to, so it has to stay alive for the whole test.
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    const Product product = sampleProduct();
    QVariantMap columns = product.toMap();
    // Without an id the database assigns one. The sample's id 4 is therefore not expected back.
    columns.remove(QStringLiteral("id"));
    QStringList names = Product::columnOrder();
    // Drops the id from the column list too. This relies on columnOrder putting it first; with
    // another order a different column would be left out and the id bound as null.
    names.removeFirst();
    QStringList marks;
    sql::Params values;
    // Marks and values grow in the same pass over the names, which keeps the nth value under the
    // nth column. A name missing from the map would give an invalid QVariant rather than an error.
    for (const QString &name : names) {
        marks << QStringLiteral("?");
        values << columns.value(name);
    }
    // Column names cannot be bound as parameters, so they are joined into the statement, while the
    // values go in through the marks. Both lists are given to one arg call, which fills the two
    // places in a single pass.
    sql::exec(db,
        QStringLiteral("INSERT INTO products(%1) VALUES (%2)")
            .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values);
    // There is no WHERE here: the test counts on the row just inserted being the one selected.
    const Product read
        = Product::fromMap(sql::selectOne(db, QStringLiteral("SELECT * FROM products")));
    // Takes over the assigned id so that the comparison covers the remaining fields.
    Product expected = product;
    expected.id = read.id;
    EXPECT_TRUE(read == expected);

    // The test does not insert this wallet: a fresh database already holds it under id 1.
    const WalletAccount cash = WalletAccount::fromMap(
        sql::selectOne(db, QStringLiteral("SELECT * FROM wallets WHERE id = 1")));
    EXPECT_EQ(cash.name, QStringLiteral("Cash \u2022 IQD"));
    // The same number as 0xFFD4AF37, the colour a wallet gets when its column is missing. It too
    // needs more than a signed 32-bit integer.
    EXPECT_EQ(cash.colorValue, 4292128567LL);
    EXPECT_TRUE(cash.isActive);
}

TEST_F(Records, MissingColumnsGiveTheListedDefaults)
{
    // With no category column the category becomes "General", but the stored groups stay empty.
    // The default joins them later, in allGroups and in the groups_json that toMap writes, so
    // reading alone does not show what will be saved.
    const Product p = Product::fromMap({});
    EXPECT_FALSE(p.id.has_value());
    EXPECT_EQ(p.category, QStringLiteral("General"));
    EXPECT_TRUE(p.groups.isEmpty());
    EXPECT_EQ(p.allGroups(), QStringList { QStringLiteral("General") });
    EXPECT_EQ(
        p.toMap().value(QStringLiteral("groups_json")).toString(), QStringLiteral("[\"General\"]"));
    EXPECT_EQ(p.minStock, 3.0);
    EXPECT_EQ(p.warrantyMonths, 12);
    EXPECT_EQ(p.unitLabel, QStringLiteral("دانە"));
    EXPECT_EQ(p.packageFactor, 1.0);
    // An absent id is written as an invalid value and not as 0, which would look like a real key.
    EXPECT_FALSE(p.toMap().value(QStringLiteral("id")).isValid());
    // The map has no is_active key, so a statement built from its keys does not name that column.
    EXPECT_FALSE(p.toMap().contains(QStringLiteral("is_active")));

    // The default rate depends on the record: 0 for an invoice, 1 for a payment. Code that
    // multiplies or divides by a rate has to know which of them it was given.
    EXPECT_EQ(InvoiceRecord::fromMap({}).exchangeRate, 0.0);
    EXPECT_EQ(InvoiceRecord::fromMap({}).date, fixedNow);
    EXPECT_EQ(InvoiceRecord::fromMap({}).paymentMethod, QStringLiteral("Cash"));
    EXPECT_EQ(PaymentRecord::fromMap({}).exchangeRate, 1.0);
    EXPECT_EQ(PurchaseRecord::fromMap({}).supplierName, QStringLiteral("Cash supplier"));
    // A null subtotal takes the total, here 5000, instead of 0.
    EXPECT_EQ(PurchaseRecord::fromMap(
                  { { QStringLiteral("subtotal"), QVariant() }, { QStringLiteral("total"), 5000 } })
                  .subtotal,
        5000.0);
    EXPECT_EQ(EstimateRecord::fromMap({}).customerName, QStringLiteral("Cash Customer"));
    // A validity date that cannot be read falls back to 604800 seconds from now, which is 7 × 24 ×
    // 3600 or seven days. The span is counted in seconds, so a daylight saving change within it
    // would move the hour on the clock.
    EXPECT_EQ(EstimateRecord::fromMap({ { QStringLiteral("valid_until"), QStringLiteral("soon") } })
                  .validUntil,
        fixedNow.addSecs(604800));
    EXPECT_EQ(EstimateRecord::fromMap({}).status, QStringLiteral("Draft"));
    const CreditNoteRecord credit = CreditNoteRecord::fromMap({});
    // The two flags have opposite defaults, so a row without them lowers the customer's balance
    // but leaves the stock alone.
    EXPECT_FALSE(credit.restoreStock);
    EXPECT_TRUE(credit.reduceCustomerBalance);
    EXPECT_EQ(CreditNoteItem::fromMap({}).unitLabel, QStringLiteral("دانە"));
    const WalletAccount wallet = WalletAccount::fromMap({});
    EXPECT_TRUE(wallet.isActive);
    EXPECT_EQ(wallet.colorValue, 0xFFD4AF37LL);
    EXPECT_EQ(WalletTransaction::fromMap({}).type, QStringLiteral("income"));
    EXPECT_EQ(ManagerFinanceTransaction::fromMap({}).type, QStringLiteral("expense"));
    EXPECT_EQ(ManagerDealEntry::fromMap({}).type, QStringLiteral("work"));
    // An absent wallet id stays absent, unlike the type above it, which has a default text.
    EXPECT_FALSE(ManagerDealEntry::fromMap({}).managerWalletId.has_value());
    EXPECT_FALSE(ManagerDeal::fromMap({}).dueDate.has_value());
    EXPECT_EQ(ManagerDeal::fromMap({}).status, QStringLiteral("active"));
    EXPECT_EQ(ExpenseRecord::fromMap({}).category, QStringLiteral("General"));
    // The default is an empty JSON object rather than an empty text, so it can be parsed like a
    // filled one.
    EXPECT_EQ(AdminActionLogRecord::fromMap({}).metadataJson, QStringLiteral("{}"));
    EXPECT_EQ(Customer::fromMap({}).paymentTermsDays, 30);
    EXPECT_EQ(Supplier::fromMap({}).openingCurrency, QStringLiteral("IQD"));
}

TEST_F(Records, ValuesAreReadByKind)
{
    // A flag is true for the number 1 alone, whether integer or real. 2 is false, so this is not
    // the usual rule that a nonzero number is true.
    const struct
    {
        const char *name;
        QVariant value;
        bool expected;
    } flags[] = {
        { "one", 1, true },
        { "two", 2, false },
        { "zero", 0, false },
        { "real one", 1.0, true },
        { "absent", QVariant(), false },
    };
    for (const auto &c : flags)
        EXPECT_EQ(
            Product::fromMap({ { QStringLiteral("warranty_enabled"), c.value } }).warrantyEnabled,
            c.expected)
            << c.name;

    // A number in a text column is its text; an empty text stays empty.
    EXPECT_EQ(Customer::fromMap({ { QStringLiteral("phone"), 7504445566LL } }).phone,
        QStringLiteral("7504445566"));
    // A real keeps its fraction when it becomes text.
    EXPECT_EQ(Customer::fromMap({ { QStringLiteral("phone"), 1.5 } }).phone, QStringLiteral("1.5"));
    // The unit's default is for a missing or null column. A text that is present but empty is
    // taken as it is.
    EXPECT_EQ(
        Product::fromMap({ { QStringLiteral("unit_label"), QString() } }).unitLabel, QString());
    // Integers truncate reals toward zero.
    EXPECT_EQ(Product::fromMap({ { QStringLiteral("warranty_months"), -6.9 } }).warrantyMonths, -6);

    // Ids: the business records refuse a real, the manager and audit records truncate it.
    EXPECT_THROW(Product::fromMap({ { QStringLiteral("id"), 3.7 } }), FormatError);
    // Ids that point to other records follow the same rule as a record's own id.
    EXPECT_THROW(InvoiceRecord::fromMap({ { QStringLiteral("customer_id"), 3.5 } }), FormatError);
    // 2.0 is refused although it is a whole number: the kind of the value decides, not whether it
    // has a fraction.
    EXPECT_THROW(WalletAccount::fromMap({ { QStringLiteral("id"), 2.0 } }), FormatError);
    // These readers cut the fraction off without rounding, so 3.7 gives 3 and 5.9 gives 5.
    EXPECT_EQ(ManagerWalletAccount::fromMap({ { QStringLiteral("id"), 3.7 } }).id, 3);
    EXPECT_EQ(ManagerCounterparty::fromMap({ { QStringLiteral("id"), 4.2 } }).id, 4);
    EXPECT_EQ(ManagerDeal::fromMap({ { QStringLiteral("id"), 5.9 } }).id, 5);
    EXPECT_EQ(ManagerDealEntry::fromMap({ { QStringLiteral("id"), 6.1 } }).id, 6);
    EXPECT_EQ(AdminActionLogRecord::fromMap({ { QStringLiteral("id"), 7.5 } }).id, 7);
    // A text in a number column fails.
    EXPECT_THROW(
        Product::fromMap({ { QStringLiteral("stock"), QStringLiteral("5") } }), FormatError);
    // The text "1" is not taken for the number 1, even for a flag.
    EXPECT_THROW(Product::fromMap({ { QStringLiteral("warranty_enabled"), QStringLiteral("1") } }),
        FormatError);
    // Truncating reals does not make the manager records lenient towards text; that fails here
    // too.
    EXPECT_THROW(ManagerWalletAccount::fromMap({ { QStringLiteral("id"), QStringLiteral("1") } }),
        FormatError);
}

TEST_F(Records, DatesReadEveryIsoForm)
{
    // Forms that read come first, then those that fall back to the clock. A time without a zone is
    // local; an offset is subtracted to reach UTC, so 09:30:15+03:00 is 06:30:15 UTC and 09:30:15
    // -01 is 10:30:15 UTC. Fractions may follow a point or a comma and are cut to milliseconds: .5
    // is 500 ms and .250123 is 250 ms.
    const struct
    {
        const char *text;
        // A text that fails is refused whole. "2025-07-14T09" does not keep its valid date, and an
        // hour of 25 does not roll over into the next day. Digits outside ASCII, as in the last
        // case, are refused as well.
        QDateTime expected;
    } cases[] = {
        { "2025-07-14", QDateTime(QDate(2025, 7, 14), QTime(0, 0)) },
        { "2025-07-14T09:30:15", QDateTime(QDate(2025, 7, 14), QTime(9, 30, 15)) },
        { "2025-07-14T09:30:15.250", QDateTime(QDate(2025, 7, 14), QTime(9, 30, 15, 250)) },
        { "2025-07-14T09:30:15.250123", QDateTime(QDate(2025, 7, 14), QTime(9, 30, 15, 250)) },
        { "2025-07-14 09:30:15", QDateTime(QDate(2025, 7, 14), QTime(9, 30, 15)) },
        { "2025-07-14T06:30:15Z", QDateTime(QDate(2025, 7, 14), QTime(6, 30, 15), Qt::UTC) },
        { "2025-07-14T09:30:15+03:00", QDateTime(QDate(2025, 7, 14), QTime(6, 30, 15), Qt::UTC) },
        { "2025-07-14T09:30", QDateTime(QDate(2025, 7, 14), QTime(9, 30)) },
        { "  2025-07-14T09:30:15.5  ", QDateTime(QDate(2025, 7, 14), QTime(9, 30, 15, 500)) },
        { "2025-07-14T09:30:15,25z", QDateTime(QDate(2025, 7, 14), QTime(9, 30, 15, 250), Qt::UTC) },
        { "2025-07-14T09:30:15+0300", QDateTime(QDate(2025, 7, 14), QTime(6, 30, 15), Qt::UTC) },
        { "2025-07-14T09:30:15 -01", QDateTime(QDate(2025, 7, 14), QTime(10, 30, 15), Qt::UTC) },
        { "2025-07-14 Z", QDateTime(QDate(2025, 7, 14), QTime(0, 0), Qt::UTC) },
        { "not a date", fixedNow },
        { "2025-13-40", fixedNow },
        { "2025-07-14T", fixedNow },
        { "2025-07-14T09", fixedNow },
        { "2025-07-14T09:30:1", fixedNow },
        { "2025-07-14T09:30:15.", fixedNow },
        { "2025-07-14T25:00", fixedNow },
        { "2025-07-14T09:30:15+03:", fixedNow },
        { "2025-07-14x", fixedNow },
        { "\u0662\u0660\u0662\u0665-07-14", fixedNow },
    };
    // The texts are decoded as UTF-8 because the last one lies outside Latin-1. The text is
    // printed on failure, since the dates alone would not tell the cases apart.
    for (const auto &c : cases)
        EXPECT_EQ(
            ExpenseRecord::fromMap({ { QStringLiteral("date"), QString::fromUtf8(c.text) } })
                .date,
            c.expected)
            << c.text;
    // An optional date that cannot be read becomes absent, where the required date above falls
    // back to the clock.
    EXPECT_FALSE(InvoiceRecord::fromMap({ { QStringLiteral("due_date"), QStringLiteral("never") } })
                     .dueDate.has_value());
    EXPECT_EQ(InvoiceRecord::fromMap(
                  { { QStringLiteral("due_date"), QStringLiteral("2026-04-01 10:00:00") } })
                  .dueDate,
        QDateTime(QDate(2026, 4, 1), QTime(10, 0)));
}

TEST_F(Records, ProductGroupsAreDecodedAndCompletedWithTheCategory)
{
    // Entries are trimmed first, so "  Tools" and "Tools" become one group. The empty text and the
    // null are dropped, the number 5 becomes the text "5", and the trimmed category is added at
    // the end.
    const Product p = Product::fromMap({
        { QStringLiteral("groups_json"),
            QStringLiteral("[\"  Tools\", \"Tools\", \"\", null, 5]") },
        { QStringLiteral("category"), QStringLiteral("  Hardware ") },
    });
    EXPECT_EQ(p.groups,
        (QStringList { QStringLiteral("Tools"), QStringLiteral("5"), QStringLiteral("Hardware") }));
    EXPECT_EQ(p.category, QStringLiteral("Hardware"));
    // Broken JSON, an object and a bare string are not lists of groups. They count as no groups
    // and do not throw, which leaves the category alone.
    for (const char *json : { "{not json", "{\"a\": 1}", "\"text\"" }) {
        const Product other
            = Product::fromMap({ { QStringLiteral("groups_json"), QString::fromLatin1(json) },
                { QStringLiteral("category"), QStringLiteral("Food") } });
        EXPECT_EQ(other.groups, QStringList { QStringLiteral("Food") }) << json;
    }
    // A product read with an empty category holds "General" only in what it writes.
    const Product empty
        = Product::fromMap({ { QStringLiteral("groups_json"), QStringLiteral("[\"A\"]") },
            { QStringLiteral("category"), QStringLiteral("   ") } });
    // A blank category adds nothing to the groups when it is read; allGroups then supplies
    // "General" after the groups already there.
    EXPECT_EQ(empty.groups, QStringList { QStringLiteral("A") });
    EXPECT_EQ(empty.allGroups(), (QStringList { QStringLiteral("A"), QStringLiteral("General") }));
}

TEST_F(Records, LineAndPackageRules)
{
    Product p;
    p.unitLabel = QStringLiteral("piece");
    p.packageUnitLabel = QStringLiteral("box");
    // A factor a millionth above 1 is treated as 1, so rounding noise does not create a package
    // unit.
    p.packageFactor = 1.000001;
    EXPECT_FALSE(p.hasPackageUnit());
    p.packageFactor = 12;
    EXPECT_TRUE(p.hasPackageUnit());
    // A label of spaces counts as none, even with a factor of 12: a package unit needs both. The
    // product keeps this blank label in the lines below.
    p.packageUnitLabel = QStringLiteral("   ");
    EXPECT_FALSE(p.hasPackageUnit());

    // A blank label on a line falls back to the product's own unit.
    const SaleItem spaces { p, 2, 10, {}, QStringLiteral("   "), 1 };
    EXPECT_EQ(spaces.effectiveUnitLabel(), QStringLiteral("piece"));
    const SaleItem padded { p, 2, 10, {}, QStringLiteral(" box "), 12 };
    // Trimming decides whether the label is blank, but a label that is used comes back with its
    // spaces.
    EXPECT_EQ(padded.effectiveUnitLabel(), QStringLiteral(" box "));
    // 2 packages of 12 make 24 base units.
    EXPECT_EQ(padded.baseQuantity(), 24.0);
    // An absent argument keeps the old value, so the price stays 10 while the quantity and serial
    // numbers change.
    const SaleItem changed = padded.copyWith(5, std::nullopt, QStringList { QStringLiteral("S1") });
    EXPECT_EQ(changed.qty, 5.0);
    EXPECT_EQ(changed.unitPrice, 10.0);
    EXPECT_EQ(changed.serialNumbers, QStringList { QStringLiteral("S1") });
    EXPECT_EQ(changed.unitFactor, 12.0);
    // The credit line takes the label in effect, not the spaces stored in the sale line.
    EXPECT_EQ(CreditNoteItem::fromSaleItem(spaces).unitLabel, QStringLiteral("piece"));

    const PurchaseItem bought { p, 3, 100, QString(), 1 };
    // Here the first argument is the cost and the second the quantity, whereas a sale line's
    // copyWith takes the quantity first.
    EXPECT_EQ(bought.copyWith(80).qty, 3.0);
    EXPECT_EQ(bought.copyWith(80, 4).unitCost, 80.0);
    EXPECT_EQ(bought.copyWith(80, 4).qty, 4.0);

    PurchaseRecord purchase;
    purchase.total = 100;
    purchase.paid = 130;
    // 100 - 130 would be -30; an overpaid purchase owes nothing rather than a negative amount.
    EXPECT_EQ(purchase.due(), 0.0);
    purchase.paid = 40;
    EXPECT_EQ(purchase.due(), 60.0);
}

TEST(AccountingPeriodSummaryTest, FiguresComeFromTheLedgerBalances)
{
    // The cash figures are passed in beside the balances and kept as given. With no balances, the
    // ledger figures are 0.
    const AccountingPeriodSummary empty = AccountingPeriodSummary::fromLedgerBalances({}, 5, 3);
    EXPECT_EQ(empty.cashInflow, 5.0);
    EXPECT_EQ(empty.cashOutflow, 3.0);
    EXPECT_EQ(empty.grossProfit(), 0.0);
    EXPECT_EQ(empty.totalCosts(), 0.0);
    EXPECT_EQ(empty.netProfit(), 0.0);

    // Income accounts carry negative balances and are turned positive: -1000 gives a revenue of
    // 1000, and -30 and -20 give 50. Costs and returns are positive already. Account 1000 feeds
    // none of the figures checked below, so its 999 would stand out if it were added in.
    const QMap<QString, double> balances = {
        { QStringLiteral("4000"), -1000 },
        { QStringLiteral("4100"), 200 },
        { QStringLiteral("4900"), -30 },
        { QStringLiteral("4905"), -20 },
        { QStringLiteral("5000"), 400 },
        { QStringLiteral("6000"), 50 },
        { QStringLiteral("6200"), 60 },
        { QStringLiteral("6210"), 5 },
        { QStringLiteral("6300"), 10 },
        { QStringLiteral("6310"), 5 },
        { QStringLiteral("6100"), 7 },
        { QStringLiteral("6110"), 3 },
        { QStringLiteral("1000"), 999 },
    };
    const AccountingPeriodSummary s = AccountingPeriodSummary::fromLedgerBalances(balances, 0, 0);
    EXPECT_EQ(s.revenue, 1000.0);
    EXPECT_EQ(s.salesReturns, 200.0);
    EXPECT_EQ(s.otherIncome, 50.0);
    EXPECT_EQ(s.costOfGoodsSold, 400.0);
    // Traced as 50 + 60 + 5 + 10 + 5, which leaves 7 + 3 for the other expenses.
    EXPECT_EQ(s.operatingExpenses, 130.0);
    EXPECT_EQ(s.otherExpenses, 10.0);
    // 1000 - 200 - 400: returns lower the profit before the cost of goods does.
    EXPECT_EQ(s.grossProfit(), 400.0);
    // 400 + 130 + 10. The returns are not among the costs, as they were already taken from the
    // revenue.
    EXPECT_EQ(s.totalCosts(), 540.0);
    // 400 + 50 - 130 - 10.
    EXPECT_EQ(s.netProfit(), 310.0);
}

TEST(ListedMoneyTest, RecordsOfSeveralKindsShareTheFiveProperties)
{
    // Checked by the compiler: a record that loses one of the properties stops the build here. The
    // negated line pins that an invoice does not meet the concept.
    static_assert(ListedMoneyRecord<ExpenseRecord>);
    static_assert(ListedMoneyRecord<WalletTransaction>);
    static_assert(ListedMoneyRecord<ManagerFinanceTransaction>);
    static_assert(ListedMoneyRecord<ManagerDealEntry>);
    static_assert(!ListedMoneyRecord<InvoiceRecord>);
    const ExpenseRecord expense { 1, QStringLiteral("Rent"), 500, someDay, {}, {}, {}, {},
        QStringLiteral("USD"), 1310 };
    // The title of an expense is its category, "Rent".
    const ListedMoney listed = ListedMoney::of(expense);
    EXPECT_EQ(listed.title, QStringLiteral("Rent"));
    EXPECT_EQ(listed.amount, 500.0);
    EXPECT_EQ(listed.currency, QStringLiteral("USD"));
    EXPECT_EQ(listed.exchangeRate, 1310.0);
    EXPECT_EQ(listed.date, someDay);
}
