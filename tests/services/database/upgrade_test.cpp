/*
 * Builds database files from stored fixtures of older schema versions, opens them so that the
 * upgrade runs, and checks the outcome. The Upgrade suite runs for every fixture version and
 * compares the schema with that of a new file, then makes sure a second open changes nothing. The
 * UpgradeSteps tests each take one version and look at the data its steps had to move or fill in.
 * Checks on business tables stand behind sql::tableExists, because a build may lack the creators
 * of those tables.
 */
#include "fixture_loader.h"
#include "schema_test_helpers.h"
#include "support/temp_data_folder.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

// Each version here runs both Upgrade tests and needs a fixture under the name that fixtureName
// gives, for example schema_v44.sql for 44.
const int fixtureVersions[] = {1, 5, 20, 44, 57};

QString fixtureName(int version)
{
    return QStringLiteral("schema_v%1.sql").arg(version);
}

// Tables, indexes and triggers by type and name.
QSet<QString> schemaObjects(SQLite::Database &db)
{
    // Views are included too, as the query does not filter by type. The type leads each entry, so
    // an index and a table are never taken for each other, and the comparison below can pick out
    // tables by their prefix.
    QSet<QString> objects;
    for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT type || ' ' || name AS o FROM sqlite_master "
                                                                 "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        objects << row.value(QStringLiteral("o")).toString();
    return objects;
}

QSet<QString> columnsOf(SQLite::Database &db, const QString &table)
{
    QSet<QString> columns;
    for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        columns << row.value(QStringLiteral("name")).toString();
    return columns;
}

// Everything an open could change: the schema and every row of every table.
QStringList fingerprint(SQLite::Database &db)
{
    QStringList lines;
    for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))) {
        // The stored SQL is part of the line, so an object dropped and made again with another
        // definition shows up even under the same name.
        lines << row.value(QStringLiteral("type")).toString() + QLatin1Char(' ') + row.value(QStringLiteral("name")).toString()
                     + QLatin1Char(' ') + row.value(QStringLiteral("sql")).toString();
        if (row.value(QStringLiteral("type")).toString() != QLatin1String("table"))
            continue;
        // Tables without a rowid are ordered by their primary key, which leads their columns.
        const bool withoutRowid = row.value(QStringLiteral("sql")).toString().contains(QLatin1String("WITHOUT ROWID"));
        // A fixed order is needed, since the lists are compared line by line. A table without a
        // rowid cannot be sorted by it, so the numbers 1 and 2 sort by its first two columns
        // instead, which means it must have at least two.
        for (const QVariantMap &data : sql::select(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2")
                                                           .arg(row.value(QStringLiteral("name")).toString(),
                                                                withoutRowid ? QStringLiteral("1, 2") : QStringLiteral("rowid")))) {
            QStringList values;
            // The map is ordered by column name, so the same row always gives the same text, for
            // example id=1|name=A.
            for (auto it = data.begin(); it != data.end(); ++it)
                values << it.key() + QLatin1Char('=') + it.value().toString();
            lines << values.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// Returns a text of its own for a key that is not there, so that a marker stored with an empty
// value still counts as present.
QString setting(SQLite::Database &db, const char *key)
{
    const QVariant value = sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = ?"), {QString::fromLatin1(key)});
    return value.isValid() ? value.toString() : QStringLiteral("<absent>");
}

// The parameter is the schema version of the fixture, so each test in this suite starts from one
// old file in a folder of its own.
class Upgrade : public ::testing::TestWithParam<int>
{
protected:
    // The fixture has to be in place before database() is asked for, because opening the file is
    // what upgrades it. A test should call this once and keep the reference, as another call would
    // build the fixture again.
    SQLite::Database &upgraded()
    {
        fixture::build(folder.database(), fixtureName(GetParam()));
        return folder.database().database();
    }
    TempDataFolder folder;
};

} // namespace

// After the upgrade the file must be at version 58 with the markers of its steps written. It is
// then closed and opened again, which must run no creator and leave schema and rows exactly as
// they were.
TEST_P(Upgrade, OpensAtVersion58WithItsMarkersAndASecondOpenChangesNothing)
{
    SQLite::Database &db = upgraded();
    EXPECT_EQ(count(db, QStringLiteral("PRAGMA user_version")), 58);
    EXPECT_EQ(folder.database().schemaRunCount(), 1);
    for (const char *marker : {"phase10_enterprise_foundation_v42", "phase11_turkish_production_v43",
                               "phase12_production_integrity_v44", "phase13_operational_money_v45",
                               "phase13_delta_baseline_v45", "phase13_enterprise_foundation_v45"})
        EXPECT_NE(setting(db, marker), QStringLiteral("<absent>")) << marker;
    // This marker is only expected where the table of the opening valuation exists.
    if (sql::tableExists(db, QStringLiteral("inventory_adjustments"))) {
        EXPECT_NE(setting(db, "inventory_opening_migration_v36"), QStringLiteral("<absent>"));
    }
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'business_snapshot'")), 0);

    // Taken before the close, because db belongs to the open that ends there. From then on the
    // test uses the reference named again.
    const QStringList before = fingerprint(db);
    folder.database().close();
    // Set between close and reopen so that it watches the second open only. The run count below
    // stays at 1 for the same reason: the one run was the upgrade.
    folder.database().setSchemaStepHook([](const QString &step) { FAIL() << "creator ran again: " << step.toStdString(); });
    SQLite::Database &again = folder.database().database();
    EXPECT_EQ(folder.database().schemaRunCount(), 1);
    EXPECT_EQ(fingerprint(again), before);
}

// Compares an upgraded file with one created from nothing, so a table, index, trigger, view or
// column added only for new files is reported for each version whose upgrade does not bring it.
TEST_P(Upgrade, EndsWithTheSchemaOfANewFile)
{
    TempDataFolder fresh;
    SQLite::Database &created = fresh.database().database();
    // Without the business tables the two files could not be compared in full, so the test is
    // skipped rather than passed.
    if (!sql::tableExists(created, QStringLiteral("suppliers")))
        GTEST_SKIP() << "the business table creators are not part of this build";
    SQLite::Database &db = upgraded();

    const QSet<QString> expected = schemaObjects(created);
    const QSet<QString> actual = schemaObjects(db);
    // An upgrade may carry the two wallet indexes of the currency-wallet step; and the industry tables,
    // made after the last capture run, get their capture triggers only on the next upgrade, which a
    // file that already had them (version 57) has been through.
    const auto allowedExtra = [](const QString &object) {
        return object == QLatin1String("index idx_wallet_currency_active")
               || object == QLatin1String("index idx_wallet_tx_currency")
               || object.startsWith(QLatin1String("trigger sync_capture_industry_operation"));
    };
    // Uses non-fatal failures, so one run names every difference and not just the first.
    for (const QString &object : expected - actual)
        ADD_FAILURE() << "missing after the upgrade: " << object.toStdString();
    for (const QString &object : actual - expected) {
        if (!allowedExtra(object))
            ADD_FAILURE() << "not in a new file: " << object.toStdString();
    }
    for (const QString &object : expected) {
        if (!object.startsWith(QLatin1String("table ")))
            continue;
        // Drops the six characters of "table " to get the bare name. A table the upgrade did not
        // make has no columns in db, so it is reported once as an object and again for each of its
        // columns.
        const QString table = object.mid(6);
        for (const QString &column : columnsOf(created, table) - columnsOf(db, table))
            ADD_FAILURE() << "column missing after the upgrade: " << table.toStdString() << "." << column.toStdString();
    }
}

// Names the runs v1, v5, v20 and so on. Googletest accepts only letters, digits and underscores in
// such a name, which a plain number with a letter in front satisfies.
INSTANTIATE_TEST_SUITE_P(FixtureVersions, Upgrade, ::testing::ValuesIn(fixtureVersions),
                         [](const ::testing::TestParamInfo<int> &info) { return "v" + std::to_string(info.param); });

// The oldest fixture passes through the most steps, so this test checks data from several of them:
// product groups, purchase totals, suppliers, the opening valuation and the capture baseline.
TEST(UpgradeSteps, VersionOneFileGetsItsDataMigrations)
{
    TempDataFolder folder;
    fixture::build(folder.database(), fixtureName(1));
    SQLite::Database &db = folder.database().database();

    // Product groups from the category, purchases' subtotal from their total.
    EXPECT_EQ(text(db, QStringLiteral("SELECT groups_json FROM products WHERE id = 1")), QStringLiteral("[\"General\"]"));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM purchases WHERE subtotal <> total")), 0);
    EXPECT_EQ(text(db, QStringLiteral("SELECT value FROM settings WHERE key = 'usd_rate'")), QStringLiteral("1310"));
    // Step 51 and every later write leave the ledger marked for a rebuild.
    EXPECT_EQ(count(db, QStringLiteral("SELECT dirty FROM accounting_posting_outbox")), 1);
    // The capture baseline queued every existing product once.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'products'")), 2);

    if (sql::tableExists(db, QStringLiteral("suppliers"))) {
        // The supplier is made from the name found on old purchases. Two purchases end up linked
        // to one supplier row, while PUR-3 and PUR-4 must stay without a supplier.
        const QVariantMap supplier = sql::selectOne(db, QStringLiteral("SELECT * FROM suppliers WHERE name = 'Star Trading'"));
        ASSERT_FALSE(supplier.isEmpty());
        EXPECT_EQ(supplier.value(QStringLiteral("note")).toString(), QStringLiteral("Imported automatically from historical purchases"));
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM suppliers")), 1);
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM purchases WHERE supplier_id = ?"), {supplier.value(QStringLiteral("id"))}), 2);
        EXPECT_TRUE(sql::scalar(db, QStringLiteral("SELECT supplier_id FROM purchases WHERE reference_no = 'PUR-3'")).isNull());
        EXPECT_TRUE(sql::scalar(db, QStringLiteral("SELECT supplier_id FROM purchases WHERE reference_no = 'PUR-4'")).isNull());
    }
    if (sql::tableExists(db, QStringLiteral("inventory_adjustments"))) {
        // The opening value of stock held before the upgrade is booked as an adjustment of 50. Its
        // fixed date in 2000 and the actor "system" set it apart from adjustments made by a user.
        const QVariantMap opening = sql::selectOne(db, QStringLiteral("SELECT * FROM inventory_adjustments WHERE reference_no = 'MIG-OPEN-1'"));
        ASSERT_FALSE(opening.isEmpty());
        EXPECT_DOUBLE_EQ(opening.value(QStringLiteral("value_delta")).toDouble(), 50);
        EXPECT_EQ(opening.value(QStringLiteral("date")).toString(), QStringLiteral("2000-01-01T00:00:00.000"));
        EXPECT_EQ(opening.value(QStringLiteral("actor")).toString(), QStringLiteral("system"));
    }
}

// Checks the columns that estimates and their items must have after starting at version 5. Each is
// tested by name, so a failure says which one was not added.
TEST(UpgradeSteps, VersionFiveFileGetsTheEstimateColumnsOfExactlyFive)
{
    TempDataFolder folder;
    fixture::build(folder.database(), fixtureName(5));
    SQLite::Database &db = folder.database().database();
    const QSet<QString> columns = columnsOf(db, QStringLiteral("estimates"));
    for (const char *column : {"customer_id", "customer_phone", "customer_address", "subtotal", "discount", "tax", "currency"})
        EXPECT_TRUE(columns.contains(QString::fromLatin1(column))) << column;
    EXPECT_TRUE(columnsOf(db, QStringLiteral("estimate_items")).contains(QStringLiteral("unit_factor")));
    EXPECT_EQ(text(db, QStringLiteral("SELECT groups_json FROM products WHERE id = 1")), QStringLiteral("[\"Accessories\"]"));
}

TEST(UpgradeSteps, VersionTwentyFileGetsItsMoneyMirrorFilled)
{
    TempDataFolder folder;
    fixture::build(folder.database(), fixtureName(20));
    SQLite::Database &db = folder.database().database();
    // The mirror keeps entity_id as text, so the invoice's id is cast before the two are compared.
    const QVariantMap mirror = sql::selectOne(db, QStringLiteral("SELECT * FROM operational_money_amounts WHERE entity_type = 'invoices' "
                                                                 "AND field_name = 'total' AND entity_id = "
                                                                 "(SELECT CAST(id AS TEXT) FROM invoices WHERE invoice_no = 'INV-000002')"));
    EXPECT_EQ(mirror.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    // Amounts are kept as whole minor units: with two decimals for the dollar, 1013 stands for
    // 10.13.
    EXPECT_EQ(mirror.value(QStringLiteral("amount_minor")).toLongLong(), 1013);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts WHERE entity_type = 'products'")), 4);
}

// Covers the repair of garbled texts and the wallet steps, in which a wallet with movements in two
// currencies is split and a dollar drawer is merged into the dollar cashbox.
TEST(UpgradeSteps, VersionFortyFourFileRepairsTextsAndSplitsWallets)
{
    TempDataFolder folder;
    fixture::build(folder.database(), fixtureName(44));
    SQLite::Database &db = folder.database().database();
    EXPECT_EQ(text(db, QStringLiteral("SELECT unit_label FROM products WHERE id = 2")), QStringLiteral("دانە"));
    // The garbled form is what the UTF-8 bytes look like when read as Windows-1252. The first
    // letter is the bytes D8 AF, which become U+00D8 and U+00AF; in the third, D9 86, the byte 86
    // is the dagger U+2020. The repair depends on this reading being exact.
    EXPECT_EQ(DatabaseService::_windows1252Reading(QStringLiteral("دانە")),
              QString::fromUtf16(u"\u00D8\u00AF\u00D8\u00A7\u00D9\u2020\u00DB\u2022"));
    if (sql::tableExists(db, QStringLiteral("inventory_adjustments"))) {
        // The opening valuation had run before version 44: the later product gets no adjustment.
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM inventory_adjustments WHERE reference_no = 'MIG-OPEN-3'")), 0);
    }
    if (!sql::tableExists(db, QStringLiteral("wallet_transactions")))
        return;
    // The dollar movement of the wallet Main has to move to a new wallet that carries the currency
    // in its name and takes over the kind, while the dinar movement stays where it was.
    const QVariantMap split = sql::selectOne(db, QStringLiteral("SELECT * FROM wallets WHERE name = 'Main • USD'"));
    ASSERT_FALSE(split.isEmpty());
    EXPECT_EQ(split.value(QStringLiteral("kind")).toString(), QStringLiteral("Bank"));
    EXPECT_EQ(split.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM wallet_transactions WHERE wallet_id = ? AND currency = 'USD'"),
                    {split.value(QStringLiteral("id"))}),
              1);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id "
                                       "WHERE w.name = 'Main' AND t.currency = 'IQD'")),
              1);
    // The drawer was merged into the canonical dollar cashbox, its opening balance kept as a movement.
    const QVariantMap drawer = sql::selectOne(db, QStringLiteral("SELECT * FROM wallets WHERE name = 'Drawer'"));
    // The merged drawer is kept as an inactive row with an opening balance of 0. Its 100 appears
    // in the cashbox as a movement instead, so the sum is not counted twice.
    EXPECT_EQ(drawer.value(QStringLiteral("is_active")).toInt(), 0);
    EXPECT_DOUBLE_EQ(drawer.value(QStringLiteral("opening_balance")).toDouble(), 0);
    const QVariantMap consolidation = sql::selectOne(db, QStringLiteral("SELECT t.* FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id "
                                                                        "WHERE w.name = 'Cash • USD' AND t.type = 'cashbox_consolidation'"));
    ASSERT_FALSE(consolidation.isEmpty());
    EXPECT_DOUBLE_EQ(consolidation.value(QStringLiteral("amount")).toDouble(), 100);
    // The reference ends in the drawer's id, which ties the movement to the wallet it came from.
    EXPECT_EQ(consolidation.value(QStringLiteral("reference")).toString(), QStringLiteral("CASH-MIGRATION-") + drawer.value(QStringLiteral("id")).toString());
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id "
                                       "WHERE w.name = 'Drawer'")),
              0);
}

// At version 57 the earlier steps are already done. A ledger that is not marked dirty must stay
// so, and the opening valuation must not book an adjustment for a later product.
TEST(UpgradeSteps, VersionFiftySevenFileKeepsItsCompletedSteps)
{
    TempDataFolder folder;
    fixture::build(folder.database(), fixtureName(57));
    SQLite::Database &db = folder.database().database();
    EXPECT_EQ(count(db, QStringLiteral("SELECT dirty FROM accounting_posting_outbox")), 0);
    if (sql::tableExists(db, QStringLiteral("inventory_adjustments"))) {
        EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM inventory_adjustments WHERE reference_no = 'MIG-OPEN-4'")), 0);
    }
    // The industry tables existed before this upgrade's capture runs, so they are captured now.
    EXPECT_TRUE(sql::triggerExists(db, QStringLiteral("sync_capture_industry_operations_insert")));
}
