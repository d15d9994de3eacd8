/*
 * Verifies the table that holds each money column a second time as an integer in its currency's
 * minor units. Triggers keep that mirror in step with the source tables, a creator function
 * installs them and fills the mirror once, and a validate and repair pair finds and rebuilds rows
 * that drifted. The tests write source rows with SQL or schema helpers and then compare the
 * mirror's currency, digits and amounts. Several of them drop triggers, views or markers first to
 * imitate older or damaged files, so the order of those steps matters.
 */
#include "core/json_text.h"
#include "core/money.h"
#include "models/audit_records.h"
#include "schema_test_helpers.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

// A mirror row as the tests compare it. The defaults describe a missing row, with -1 as a digit
// count that no currency has.
struct Mirror {
    bool present = false;
    QString currency;
    int minorUnit = -1;
    qint64 amountMinor = 0;
    double sourceAmount = 0;
};

Mirror mirrorOf(SQLite::Database &db, const QString &table, qint64 id, const QString &field)
{
    // Entity type, entity id and field name together identify one mirror row. The id is stored as
    // text there, hence the conversion from the integer key.
    const QVariantMap row = sql::selectOne(db, QStringLiteral("SELECT * FROM operational_money_amounts WHERE entity_type = ? "
                                                              "AND entity_id = ? AND field_name = ?"),
                                           {table, QString::number(id), field});
    if (row.isEmpty())
        return {};
    // The values fill the struct by position, so their order has to follow its field declarations.
    return {true, row.value(QStringLiteral("currency")).toString(), row.value(QStringLiteral("minor_unit")).toInt(),
            row.value(QStringLiteral("amount_minor")).toLongLong(), row.value(QStringLiteral("source_amount")).toDouble()};
}

class MoneyMirror : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A three-digit currency beside the seeded IQD (0) and USD (2).
        sql::exec(db(), QStringLiteral("INSERT OR REPLACE INTO global_currency_registry(code, name_en, symbol, minor_units, "
                                       "is_active, updated_at) VALUES ('KWD', 'Kuwaiti Dinar', 'KWD', 3, 1, '')"));
    }
    SQLite::Database &db() { return folder.database().database(); }
    TempDataFolder folder;
};

} // namespace

TEST_F(MoneyMirror, InvoiceTotalsInTheirCurrencyMinorUnits)
{
    // Halves round away from zero: 10.125 USD is 1012.5 and becomes 1013, and -3.2105 KWD is
    // -3210.5 and becomes -3211. In binary 1.005 * 100 falls just short of 100.5, yet 101 is
    // expected, so plain rounding of the product is not enough. Currency codes are trimmed and put
    // in upper case, and an empty one counts as the base currency IQD.
    const struct {
        const char *currency;
        double total;
        const char *mirroredCurrency;
        int minorUnit;
        qint64 amountMinor;
    } cases[] = {
        {"IQD", 1500, "IQD", 0, 1500},
        {"IQD", 1499.5, "IQD", 0, 1500},
        {"USD", 10.125, "USD", 2, 1013},
        {"USD", 1.005, "USD", 2, 101},
        {"usd ", 2.5, "USD", 2, 250},
        {"KWD", 1.0005, "KWD", 3, 1001},
        {"KWD", -3.2105, "KWD", 3, -3211},
        {"", 700, "IQD", 0, 700},
        {"IRR", 12.5, "IRR", 0, 13},
        {"GBP", 3.333, "GBP", 2, 333},
    };
    int n = 0;
    for (const auto &c : cases) {
        const qint64 id = insertInvoice(db(), QStringLiteral("INV-%1").arg(++n), QString::fromLatin1(c.currency), c.total);
        const Mirror m = mirrorOf(db(), QStringLiteral("invoices"), id, QStringLiteral("total"));
        ASSERT_TRUE(m.present) << c.currency << " " << c.total;
        EXPECT_EQ(m.currency, QString::fromLatin1(c.mirroredCurrency)) << c.currency;
        EXPECT_EQ(m.minorUnit, c.minorUnit) << c.currency;
        EXPECT_EQ(m.amountMinor, c.amountMinor) << c.currency << " " << c.total;
        // The source amount keeps the unrounded value, so nothing is lost when the minor-unit
        // amount rounds.
        EXPECT_DOUBLE_EQ(m.sourceAmount, c.total);
        // The C++ conversion and the SQL in the triggers are separate implementations. Every case
        // runs through both so that they cannot drift apart.
        EXPECT_EQ(DatabaseService::_toMinorUnits(c.total, core::minorUnitFactor(c.minorUnit)), c.amountMinor);
        // Fields that the case does not choose must have a row as well, not only the total.
        for (const char *field : {"subtotal", "discount", "tax", "paid"})
            EXPECT_TRUE(mirrorOf(db(), QStringLiteral("invoices"), id, QString::fromLatin1(field)).present) << field;
    }
}

TEST_F(MoneyMirror, FollowsUpdatesAndDeletes)
{
    const qint64 invoice = insertInvoice(db(), QStringLiteral("INV-U"), QStringLiteral("USD"), 10);
    sql::exec(db(), QStringLiteral("INSERT INTO invoice_items(invoice_id, product_name, qty, unit_price, total) "
                                   "VALUES (?, 'Cable', 2, 2.345, 4.69)"),
              {invoice});
    const qint64 line = sql::lastInsertId(db());
    // 2.345 USD is 234.5 cents and rounds up to 235. The line was written without a currency, so
    // USD can only come from its invoice.
    EXPECT_EQ(mirrorOf(db(), QStringLiteral("invoice_items"), line, QStringLiteral("unit_price")).amountMinor, 235);
    EXPECT_EQ(mirrorOf(db(), QStringLiteral("invoice_items"), line, QStringLiteral("unit_price")).currency, QStringLiteral("USD"));

    sql::exec(db(), QStringLiteral("UPDATE invoices SET total = 12.34, currency = 'KWD' WHERE id = ?"), {invoice});
    const Mirror total = mirrorOf(db(), QStringLiteral("invoices"), invoice, QStringLiteral("total"));
    EXPECT_EQ(total.currency, QStringLiteral("KWD"));
    EXPECT_EQ(total.amountMinor, 12340);
    // A child keeps its parent's currency of the moment it was written until it is written again.
    EXPECT_EQ(mirrorOf(db(), QStringLiteral("invoice_items"), line, QStringLiteral("total")).currency, QStringLiteral("USD"));
    // Assigning a column to itself still fires an update trigger in SQLite. The line is mirrored
    // again, now in KWD: 4.69 * 1000 = 4690.
    sql::exec(db(), QStringLiteral("UPDATE invoice_items SET qty = qty WHERE id = ?"), {line});
    EXPECT_EQ(mirrorOf(db(), QStringLiteral("invoice_items"), line, QStringLiteral("total")).amountMinor, 4690);

    sql::exec(db(), QStringLiteral("DELETE FROM invoices WHERE id = ?"), {invoice});
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts WHERE entity_type = 'invoices' "
                                         "AND entity_id = ?"),
                    {QString::number(invoice)}),
              0);
    // The line's own three mirror rows are still there: deleting the invoice clears only the rows
    // kept under the invoice itself.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts WHERE entity_type = 'invoice_items'")), 3);
}

TEST_F(MoneyMirror, PurchaseDeleteRemovesItsFiveRows)
{
    sql::exec(db(), QStringLiteral("INSERT INTO purchases(reference_no, supplier_name, date, subtotal, total, paid, currency) "
                                   "VALUES ('PUR-1', 'Star', '2026-12-15', 100, 100, 40, 'USD')"));
    const qint64 purchase = sql::lastInsertId(db());
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts WHERE entity_type = 'purchases' AND entity_id = ?");
    // The insert names three amounts, yet five rows appear, so columns left at their defaults are
    // mirrored too.
    EXPECT_EQ(count(db(), countSql, {QString::number(purchase)}), 5);
    sql::exec(db(), QStringLiteral("DELETE FROM purchases WHERE id = ?"), {purchase});
    EXPECT_EQ(count(db(), countSql, {QString::number(purchase)}), 0);
}

TEST_F(MoneyMirror, BaseCurrencyChangeRepricesBaseRowsOnly)
{
    const qint64 product = insertProduct(db(), QStringLiteral("M-1"), 10, 3, 12.5, 7.25);
    const qint64 invoice = insertInvoice(db(), QStringLiteral("INV-B"), QStringLiteral("IQD"), 25000);
    // With IQD as the base currency 12.5 has no fraction digits to use and rounds to 13.
    EXPECT_EQ(mirrorOf(db(), QStringLiteral("products"), product, QStringLiteral("sale_price")).amountMinor, 13);

    // The base-currency lock refuses this once an invoice exists; a migration lifts it, and the mirror follows.
    sql::exec(db(), QStringLiteral("DROP TRIGGER global_base_currency_lock"));
    // No product row is touched here. The change of the profile alone must bring the product
    // mirror to the new currency, working from the source prices: 12.5 becomes 1250, not 13 * 100.
    sql::exec(db(), QStringLiteral("UPDATE global_business_profiles SET base_currency = 'USD' WHERE id = 1"));
    const Mirror price = mirrorOf(db(), QStringLiteral("products"), product, QStringLiteral("sale_price"));
    EXPECT_EQ(price.currency, QStringLiteral("USD"));
    EXPECT_EQ(price.minorUnit, 2);
    EXPECT_EQ(price.amountMinor, 1250);
    EXPECT_EQ(mirrorOf(db(), QStringLiteral("products"), product, QStringLiteral("cost_price")).amountMinor, 725);
    const Mirror total = mirrorOf(db(), QStringLiteral("invoices"), invoice, QStringLiteral("total"));
    // An invoice states its own currency, so a change of base currency must not reprice it.
    EXPECT_EQ(total.currency, QStringLiteral("IQD"));
    EXPECT_EQ(total.amountMinor, 25000);

    // A new product is priced in the new base currency from its first write.
    const qint64 second = insertProduct(db(), QStringLiteral("M-2"), 1, 0, 0.125, 0.1);
    // 0.125 in USD is 12.5 cents and rounds to 13.
    EXPECT_EQ(mirrorOf(db(), QStringLiteral("products"), second, QStringLiteral("sale_price")).amountMinor, 13);
}

TEST_F(MoneyMirror, OneTimeFillMatchesTheTriggers)
{
    // Rows written while the mirror triggers were absent get the same values from the fill.
    insertProduct(db(), QStringLiteral("F-1"), 5, 1, 2.675, 1.005);
    insertInvoice(db(), QStringLiteral("INV-F"), QStringLiteral("KWD"), 7.0625);
    // The snapshot leaves out updated_at, because a refill stamps a new time even where all
    // amounts are equal.
    const auto snapshot = [&] {
        return sql::select(db(), QStringLiteral("SELECT entity_type, entity_id, field_name, currency, minor_unit, amount_minor, "
                                                "source_amount FROM operational_money_amounts ORDER BY 1, 2, 3"));
    };
    const QList<QVariantMap> byTriggers = snapshot();
    // Without this guard two empty snapshots would compare equal and the test would prove nothing.
    ASSERT_FALSE(byTriggers.isEmpty());
    sql::exec(db(), QStringLiteral("DELETE FROM operational_money_amounts"));
    // The settings key marks the fill as done. It has to go along with the rows, or the creator
    // would skip the fill.
    sql::exec(db(), QStringLiteral("DELETE FROM settings WHERE key = 'phase13_operational_money_v45'"));
    sql::transaction(db(), [&] { folder.database()._createPhaseThirteenEnterpriseFoundation(db()); });
    EXPECT_EQ(snapshot(), byTriggers);
    EXPECT_TRUE(sql::scalar(db(), QStringLiteral("SELECT value FROM settings WHERE key = 'phase13_operational_money_v45'")).isValid());

    // With the marker present a rerun only replaces the triggers.
    sql::exec(db(), QStringLiteral("DELETE FROM operational_money_amounts WHERE entity_type = 'products'"));
    sql::transaction(db(), [&] { folder.database()._createPhaseThirteenEnterpriseFoundation(db()); });
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts WHERE entity_type = 'products'")), 0);
}

TEST_F(MoneyMirror, MirrorCoversSixtyOneTablesAndSkipWhatTheFileLacks)
{
    // The totals are pinned, so adding or removing a mirrored table or column has to be matched
    // here.
    EXPECT_EQ(DatabaseService::_moneyMirrorTableCount(), 61);
    EXPECT_EQ(DatabaseService::_moneyColumnCount(), 163);
    const QList<DatabaseService::MirroredMoney> mirrored = DatabaseService::_mirroredMoney(db());
    for (const auto &money : mirrored) {
        // Every mirrored table needs all three triggers. Without the delete trigger, for example,
        // its mirror rows would outlive their source.
        for (const char *word : {"insert", "update", "delete"})
            EXPECT_TRUE(sql::triggerExists(db(), QStringLiteral("phase13_money_%1_%2").arg(money.table, QLatin1String(word))))
                << money.table.toStdString();
    }
    // A sample of tables that must be in the list, since the totals alone would not notice one
    // table swapped for another.
    const QStringList expected = {QStringLiteral("products"), QStringLiteral("invoices"), QStringLiteral("invoice_items"),
                                  QStringLiteral("purchases"), QStringLiteral("expenses"), QStringLiteral("service_tickets"),
                                  QStringLiteral("payroll_slips"), QStringLiteral("fixed_assets")};
    QStringList tables;
    for (const auto &money : mirrored)
        tables << money.table;
    for (const QString &table : expected)
        EXPECT_TRUE(tables.contains(table)) << table.toStdString();
    EXPECT_TRUE(sql::triggerExists(db(), QStringLiteral("phase13_money_base_currency_update")));
}

// A file that lacks a mirrored table or column fails the creator, and with it the open, instead of
// leaving those amounts without their mirror.
TEST_F(MoneyMirror, AMissingSourceTableOrColumnFailsTheCreator)
{
    const struct
    {
        const char *what;
        const char *change;
        const char *words;
    } cases[] = {
        {"a table", "ALTER TABLE expenses RENAME TO expenses_kept", "no such table: expenses"},
        {"a column", "ALTER TABLE expenses RENAME COLUMN amount TO amount_kept", "no such column: t.amount"},
    };
    for (const auto &c : cases) {
        // Stays empty if the creator does not throw, and then the text check below fails.
        QString failure;
        try {
            // The schema change and the creator share one transaction, so the exception undoes
            // both. The second case depends on that, as it alters the expenses table that the
            // first one renamed.
            sql::transaction(db(), [&] {
                sql::exec(db(), QString::fromLatin1(c.change));
                folder.database()._createPhaseThirteenEnterpriseFoundation(db());
            });
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        EXPECT_TRUE(failure.contains(QLatin1String(c.words))) << c.what << ": " << failure.toStdString();
        EXPECT_TRUE(sql::tableExists(db(), QStringLiteral("expenses"))) << c.what << ": the change rolled back";
    }
}

namespace {

// Builds the report expected when all five invoice amounts are off in the same number of rows.
// String lists compare in order, so the fields must be listed as the validator reports them.
QStringList invoiceMismatches(qint64 count)
{
    QStringList sentences;
    for (const char *field : {"subtotal", "discount", "tax", "total", "paid"})
        sentences << QStringLiteral("invoices.%1 has %2 minor-unit mismatch(es)").arg(QLatin1String(field)).arg(count);
    return sentences;
}

} // namespace

TEST_F(MoneyMirror, CheckAndRepairOfAnUntouchedFileChangeNothing)
{
    insertInvoice(db(), QStringLiteral("INV-1"), QStringLiteral("USD"), 12.5);
    // Here updated_at is included, so that a rewrite with identical amounts can also be noticed by
    // its new time.
    const QString mirrorSql = QStringLiteral("SELECT entity_type, entity_id, field_name, updated_at FROM operational_money_amounts "
                                             "ORDER BY 1, 2, 3");
    const QList<QVariantMap> mirror = sql::select(db(), mirrorSql);
    const qint64 actions = count(db(), QStringLiteral("SELECT COUNT(*) FROM admin_action_log"));

    EXPECT_TRUE(folder.database().validateOperationalMoneyIntegrity().isEmpty());
    const QVariantMap result = folder.database().repairOperationalMoneyIntegrity(QStringLiteral("backup_checkpoint"));
    EXPECT_EQ(result.value(QStringLiteral("repaired")).toLongLong(), 0);
    EXPECT_TRUE(result.value(QStringLiteral("issues_before")).toStringList().isEmpty());
    EXPECT_TRUE(result.value(QStringLiteral("issues_after")).toStringList().isEmpty());
    EXPECT_EQ(sql::select(db(), mirrorSql), mirror);
    // A repair with nothing to do must not add a log entry either.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM admin_action_log")), actions);
}

TEST_F(MoneyMirror, RowsWrittenWithoutTheTriggersAreReportedAndRepaired)
{
    // Blank currencies fall back to IQD, " kwd" is trimmed and put in upper case, and "xts" is
    // mirrored with two digits: 1.234 becomes 123. The negative half, -0.125 USD, goes to -13,
    // away from zero.
    const struct {
        const char *currency;
        double total;
        const char *mirroredCurrency;
        int minorUnit;
        qint64 amountMinor;
    } cases[] = {
        {"USD", 0.125, "USD", 2, 13},   {"USD", -0.125, "USD", 2, -13}, {"IQD", 2.5, "IQD", 0, 3},
        {"", 40, "IQD", 0, 40},         {"   ", 41, "IQD", 0, 41},      {"xts", 1.234, "XTS", 2, 123},
        {"IRR", 2.5, "IRR", 0, 3},      {" kwd", 1.0005, "KWD", 3, 1001},
    };
    // Without the insert trigger none of the invoices below gets a mirror row, and the validator
    // must count a missing row as a mismatch.
    sql::exec(db(), QStringLiteral("DROP TRIGGER phase13_money_invoices_insert"));
    QList<qint64> ids;
    int n = 0;
    for (const auto &c : cases)
        ids << insertInvoice(db(), QStringLiteral("INV-%1").arg(++n), QString::fromLatin1(c.currency), c.total);
    // A mirror row without its source row is left alone by both.
    sql::exec(db(), QStringLiteral("INSERT INTO operational_money_amounts(entity_type, entity_id, field_name, currency, "
                                   "minor_unit, amount_minor, source_amount, updated_at) "
                                   "VALUES ('invoices', '99999', 'total', 'IQD', 0, 5, 5, '')"));

    // Each field is reported with 8, the number of invoices. The orphan mirror row does not raise
    // the figure for the total to 9.
    const QStringList before = invoiceMismatches(qint64(std::size(cases)));
    EXPECT_EQ(folder.database().validateOperationalMoneyIntegrity(), before);

    // The spaces around the name are there to be trimmed: the log entry further down is expected
    // to hold it without them.
    const QVariantMap result = folder.database().repairOperationalMoneyIntegrity(QStringLiteral("  Lana  "));
    EXPECT_EQ(result.value(QStringLiteral("issues_before")).toStringList(), before);
    EXPECT_TRUE(result.value(QStringLiteral("issues_after")).toStringList().isEmpty());
    EXPECT_TRUE(folder.database().validateOperationalMoneyIntegrity().isEmpty());
    // One mirror row per source row and field: the running total is the mirror less the orphan.
    EXPECT_EQ(result.value(QStringLiteral("repaired")).toLongLong(),
              count(db(), QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts")) - 1);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM operational_money_amounts WHERE entity_id = '99999'")), 1);
    // One common time on all rows but the orphan shows that the repair rewrote the whole mirror in
    // one go, not only the rows that were missing.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(DISTINCT updated_at) FROM operational_money_amounts "
                                         "WHERE entity_id <> '99999'")),
              1);

    // The ids were collected in the order of the cases, so the same index selects the invoice and
    // its expected values.
    for (int i = 0; i < ids.size(); ++i) {
        const auto &c = cases[i];
        const Mirror m = mirrorOf(db(), QStringLiteral("invoices"), ids[i], QStringLiteral("total"));
        ASSERT_TRUE(m.present) << c.currency;
        EXPECT_EQ(m.currency, QString::fromLatin1(c.mirroredCurrency)) << c.currency;
        EXPECT_EQ(m.minorUnit, c.minorUnit) << c.currency;
        EXPECT_EQ(m.amountMinor, c.amountMinor) << c.currency << " " << c.total;
        EXPECT_DOUBLE_EQ(m.sourceAmount, c.total);
    }
    // A repair rebuilds derived rows only, so the invoice must still hold its unrounded 0.125.
    EXPECT_DOUBLE_EQ(sql::scalar(db(), QStringLiteral("SELECT total FROM invoices WHERE id = ?"), {ids.first()}).toDouble(), 0.125);

    // The log lists its newest entry first, so this is the record of the repair.
    const AdminActionLogRecord entry = folder.database().getAllAdminActionLog().first();
    EXPECT_EQ(entry.entityType, QStringLiteral("operational_money_integrity"));
    EXPECT_EQ(entry.entityId, 0);
    EXPECT_TRUE(entry.entityNo.startsWith(QLatin1String("OMI-")));
    EXPECT_EQ(entry.action, QStringLiteral("repair"));
    EXPECT_EQ(entry.actor, QStringLiteral("Lana"));
    EXPECT_EQ(entry.reason, QStringLiteral("Rebuilt derived minor-unit mirror before backup"));
    EXPECT_DOUBLE_EQ(entry.cashEffect, 0);
    EXPECT_DOUBLE_EQ(entry.stockEffect, 0);
    // The metadata keeps the issues found before the repair and the number of rows rebuilt. These
    // must agree with what the caller was given, since the issues are gone from the mirror
    // afterwards.
    const core::JsonValue metadata = core::JsonValue::parse(entry.metadataJson);
    QStringList recorded;
    for (const core::JsonValue &issue : metadata.member(QStringLiteral("issues_before")).items())
        recorded << issue.toString();
    EXPECT_EQ(recorded, before);
    EXPECT_EQ(metadata.value(QStringLiteral("rows_rebuilt")).toInteger(), result.value(QStringLiteral("repaired")).toLongLong());
    EXPECT_EQ(metadata.value(QStringLiteral("source_values_changed")), core::JsonValue(false));
}

TEST_F(MoneyMirror, ARepairThatDoesNotVerifyFailsAndKeepsItsRecord)
{
    // A mirror writer outside the repair's control spoils what it writes.
    sql::exec(db(), QStringLiteral("CREATE TEMP TRIGGER spoil_mirror AFTER INSERT ON main.operational_money_amounts "
                                   "WHEN NEW.entity_type = 'invoices' AND NEW.field_name = 'total' BEGIN "
                                   "UPDATE operational_money_amounts SET amount_minor = NEW.amount_minor + 1 "
                                   "WHERE entity_type = NEW.entity_type AND entity_id = NEW.entity_id "
                                   "AND field_name = NEW.field_name; END"));
    insertInvoice(db(), QStringLiteral("INV-S"), QStringLiteral("IQD"), 100);
    const qint64 actions = count(db(), QStringLiteral("SELECT COUNT(*) FROM admin_action_log"));
    try {
        folder.database().repairOperationalMoneyIntegrity(QString());
        // Reached only if the repair returns normally, which would mean that it did not check its
        // own result.
        ADD_FAILURE() << "the repair reported success";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Operational money repair did not pass verification: "
                                                  "invoices.total has 1 minor-unit mismatch(es)"));
    }
    // The exception must not take the log entry with it: the attempt stays on record although the
    // repair failed.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM admin_action_log")), actions + 1);
    // An empty actor is replaced by a default name.
    EXPECT_EQ(folder.database().getAllAdminActionLog().first().actor, QStringLiteral("backup_health_center"));
}

namespace {

// A products' mirror trigger as files made before hold it: the mirror's statement written out.
const char *const writtenOutProductMirror =
    "CREATE TRIGGER phase13_money_products_%1 AFTER %2 ON products BEGIN\n"
    "INSERT INTO operational_money_amounts(entity_type, entity_id, field_name, currency, minor_unit, amount_minor, "
    "source_amount, updated_at) SELECT 'products', CAST(m.id AS TEXT), f.name, m.currency, m.minor_unit, "
    "CAST(ROUND(((CASE f.name WHEN 'sale_price' THEN m.sale_price WHEN 'cost_price' THEN m.cost_price END) * m.factor) "
    "+ ((CASE f.name WHEN 'sale_price' THEN m.sale_price WHEN 'cost_price' THEN m.cost_price END) * m.factor) "
    "/ 1099511627776.0) AS INTEGER), (CASE f.name WHEN 'sale_price' THEN m.sale_price WHEN 'cost_price' THEN "
    "m.cost_price END), STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now') FROM (SELECT s.*, CASE s.minor_unit WHEN 0 THEN 1 "
    "WHEN 1 THEN 10 WHEN 2 THEN 100 WHEN 3 THEN 1000 ELSE 10000 END AS factor FROM (SELECT c.*, COALESCE((SELECT "
    "r.minor_units FROM global_currency_registry r WHERE r.code = c.currency LIMIT 1), CASE c.currency WHEN 'IQD' "
    "THEN 0 WHEN 'IRR' THEN 0 ELSE 2 END) AS minor_unit FROM (SELECT NEW.id AS id, UPPER(COALESCE(NULLIF(TRIM("
    "(SELECT base_currency FROM global_business_profiles WHERE id = 1)), ''), 'IQD')) AS currency, "
    "COALESCE(NEW.sale_price, 0) AS sale_price, COALESCE(NEW.cost_price, 0) AS cost_price) c) s) m, "
    "(SELECT 'sale_price' AS name UNION ALL SELECT 'cost_price' AS name) f WHERE 1 ON CONFLICT(entity_type, entity_id, "
    "field_name) DO UPDATE SET currency = excluded.currency, minor_unit = excluded.minor_unit, amount_minor = "
    "excluded.amount_minor, source_amount = excluded.source_amount, updated_at = excluded.updated_at;\nEND";

QStringList mirrorTriggers(SQLite::Database &db)
{
    QStringList names;
    // An underscore matches any character in LIKE, so both are escaped to keep the prefix literal.
    // The result is sorted by name, which the caller relies on when it compares lists.
    sql::forEach(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' "
                                    "AND name LIKE 'phase13\\_money\\_%' ESCAPE '\\' ORDER BY name"),
                 {}, [&](const SQLite::Statement &row) { names << QString::fromUtf8(row.getColumn(0).getText()); });
    return names;
}

} // namespace

TEST_F(MoneyMirror, FileWithTheMirrorWrittenOutGetsTheCompactTriggersOnOpenWithTheFieldsTheyNamed)
{
    {
        SQLite::Database &database = db();
        // In SQLite a view takes its own triggers with it when it is dropped. That is why
        // phase13_money_write is missing from the list collected below and has to be added to the
        // expected names.
        sql::exec(database, QStringLiteral("DROP VIEW operational_money_changes"));
        // The insert trigger of this file mirrors the sale price alone.
        for (const auto &[word, event] : {std::pair{"insert", "INSERT"}, {"update", "UPDATE"}}) {
            // Only a percent sign followed by digits is a placeholder for arg(), so the percent
            // codes of the time format in the SQL are left as they are.
            QString written = QString::fromLatin1(writtenOutProductMirror).arg(QLatin1String(word), QLatin1String(event));
            if (QLatin1String(word) == QLatin1String("insert"))
                written.replace(QStringLiteral(" UNION ALL SELECT 'cost_price' AS name"), QString());
            // The existing trigger has to go first, because a second one with the same name cannot
            // be created.
            sql::exec(database, QStringLiteral("DROP TRIGGER phase13_money_products_%1").arg(QLatin1String(word)));
            sql::exec(database, written);
        }
    }
    QStringList expected = mirrorTriggers(db());
    expected << QStringLiteral("phase13_money_write");
    // The name was appended at the end, while the list read from the file comes sorted, so the
    // expected list is sorted again.
    expected.sort();
    folder.reopen();
    // The connection is fetched again after the reopen. The earlier reference was confined to the
    // block above, so it cannot be used by mistake here.
    SQLite::Database &database = db();
    EXPECT_EQ(mirrorTriggers(database), expected);
    // Before the reopen the two written-out product triggers each held this insert. Afterwards a
    // single trigger in the whole file does, and the others have to reach the mirror through it.
    EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' "
                                             "AND sql LIKE '%INTO operational_money_amounts%'")),
              1);

    const qint64 id = insertProduct(database, QStringLiteral("W-1"), 5, 1, 2.675, 1.005);
    const Mirror sale = mirrorOf(database, QStringLiteral("products"), id, QStringLiteral("sale_price"));
    EXPECT_TRUE(sale.present);
    EXPECT_EQ(sale.currency, QStringLiteral("IQD"));
    EXPECT_EQ(sale.minorUnit, 0);
    EXPECT_EQ(sale.amountMinor, 3);
    EXPECT_DOUBLE_EQ(sale.sourceAmount, 2.675);
    // The replaced insert trigger named only the sale price, and its compact successor must keep
    // that choice. No cost price row may appear yet, even though the product has a cost of 1.005.
    EXPECT_FALSE(mirrorOf(database, QStringLiteral("products"), id, QStringLiteral("cost_price")).present);

    sql::exec(database, QStringLiteral("UPDATE products SET sale_price = 7.5 WHERE id = ?"), {id});
    EXPECT_EQ(mirrorOf(database, QStringLiteral("products"), id, QStringLiteral("sale_price")).amountMinor, 8);
    // The update trigger named both prices, so this update creates the missing cost row although
    // only the sale price changed: 1.005 in IQD rounds to 1, and 7.5 rounds to 8.
    EXPECT_EQ(mirrorOf(database, QStringLiteral("products"), id, QStringLiteral("cost_price")).amountMinor, 1);
}
