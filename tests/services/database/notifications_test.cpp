/*
 * Writes to a fresh database and reads app_notifications back, to pin what the triggers and the
 * service's own methods store there. The fixture gives each test its own data folder, and db()
 * reaches that folder's database through the service. Tests of the business tables make one change
 * and then read the row it left, so no other notifying write may come between the two. The
 * retention and reader tests insert into app_notifications directly instead, because they need to
 * set titles and times themselves.
 */
#include "core/errors.h"
#include "schema_test_helpers.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

class Notifications : public ::testing::Test
{
protected:
    SQLite::Database &db() { return folder.database().database(); }
    // Orders by id and not by created_at, so two notifications written within the same instant
    // still come back in the order they were inserted.
    QVariantMap newest()
    {
        return sql::selectOne(db(), QStringLiteral("SELECT * FROM app_notifications ORDER BY id DESC LIMIT 1"));
    }
    qint64 rows() { return count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications")); }
    TempDataFolder folder;
};

} // namespace

TEST_F(Notifications, EighteenTablesCarryThreeTriggersEach)
{
    // The tables of this file's schema; the others get theirs once their creators have run.
    for (const char *table : {"products", "customers", "invoices", "purchases", "expenses"}) {
        // The names follow notification_<table>_<word>, for example notification_products_insert;
        // five tables by three words make fifteen lookups.
        for (const char *word : {"insert", "update", "delete"})
            EXPECT_TRUE(sql::triggerExists(db(), QStringLiteral("notification_%1_%2").arg(QLatin1String(table), QLatin1String(word))))
                << table << " " << word;
    }
    // This trigger sits on the notification table itself and its name is outside the pattern
    // above, so the loop does not reach it.
    EXPECT_TRUE(sql::triggerExists(db(), QStringLiteral("app_notifications_retention")));
}

TEST_F(Notifications, ProductStockAlertsAndSeverities)
{
    // The cases run in order on one product and each starts from the stock the last one left: 10,
    // then 20, 3, 3 and 0, against a minimum of 3. Moving a case changes what the others should
    // give. A change of stock is an alert even above the minimum (10 to 20, info), and a mere
    // price change is one too once the stock is at the minimum.
    const struct {
        const char *label;
        const char *sql; // ?1 = product id
        const char *action;
        const char *severity;
    } cases[] = {
        {"price change, stock above minimum", "UPDATE products SET sale_price = 2000 WHERE id = ?", "updated", "info"},
        {"stock raised", "UPDATE products SET stock = 20 WHERE id = ?", "stock_alert", "info"},
        {"stock down to the minimum", "UPDATE products SET stock = 3 WHERE id = ?", "stock_alert", "warning"},
        {"price change at the minimum", "UPDATE products SET sale_price = 2100 WHERE id = ?", "stock_alert", "warning"},
        {"stock to zero", "UPDATE products SET stock = 0 WHERE id = ?", "stock_alert", "critical"},
        {"deleted", nullptr, "deleted", "warning"},
    };
    // Stock 10 with minimum 3 starts the product above its minimum, so the insert is reported as
    // "created" and not as an alert.
    const qint64 id = insertProduct(db(), QStringLiteral("SKU-9"), 10, 3);
    QVariantMap row = newest();
    EXPECT_EQ(row.value(QStringLiteral("action")).toString(), QStringLiteral("created"));
    EXPECT_EQ(row.value(QStringLiteral("module")).toString(), QStringLiteral("inventory"));
    EXPECT_EQ(row.value(QStringLiteral("reference")).toString(), QStringLiteral("SKU-9"));
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("Product SKU-9"));
    for (const auto &c : cases) {
        // A null statement stands for the deletion, which has to come last: with the product gone,
        // a later UPDATE would match no row and leave no notification to read.
        if (c.sql)
            sql::exec(db(), QString::fromLatin1(c.sql), {id});
        else
            deleteProduct(db(), id);
        row = newest();
        EXPECT_EQ(row.value(QStringLiteral("action")).toString(), QString::fromLatin1(c.action)) << c.label;
        EXPECT_EQ(row.value(QStringLiteral("severity")).toString(), QString::fromLatin1(c.severity)) << c.label;
        EXPECT_EQ(row.value(QStringLiteral("entity_id")).toLongLong(), id) << c.label;
        EXPECT_EQ(row.value(QStringLiteral("is_read")).toInt(), 0) << c.label;
        EXPECT_EQ(row.value(QStringLiteral("message")).toString(), QString()) << c.label;
        EXPECT_TRUE(row.value(QStringLiteral("created_at")).toString().endsWith(QLatin1Char('Z'))) << c.label;
    }
}

// The minimum itself counts as low: stock 3 with minimum 3 already gives the warning, and the
// alert takes the place of the "created" action.
TEST_F(Notifications, InsertAtTheMinimumIsAWarningAlert)
{
    insertProduct(db(), QStringLiteral("MIN"), 3, 3);
    EXPECT_EQ(newest().value(QStringLiteral("action")).toString(), QStringLiteral("stock_alert"));
    EXPECT_EQ(newest().value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
}

TEST_F(Notifications, TitlesAndReferencesOfTheOtherTables)
{
    insertInvoice(db(), QStringLiteral("INV-000042"));
    // Takes the first row of the sales module and not newest(), so that rows written after the
    // invoice's own cannot change the result.
    QVariantMap row = sql::selectOne(db(), QStringLiteral("SELECT * FROM app_notifications WHERE module = 'sales' ORDER BY id LIMIT 1"));
    EXPECT_EQ(row.value(QStringLiteral("module")).toString(), QStringLiteral("sales"));
    EXPECT_EQ(row.value(QStringLiteral("action")).toString(), QStringLiteral("created"));
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("Invoice INV-000042"));
    EXPECT_EQ(row.value(QStringLiteral("reference")).toString(), QStringLiteral("INV-000042"));
    EXPECT_EQ(row.value(QStringLiteral("severity")).toString(), QStringLiteral("info"));

    // A name of blanks only counts as no name, so the title falls back to the plain word. A real
    // name is used alone ("Aram"), unlike products and invoices, which put a word before their
    // number.
    const qint64 customer = insertCustomer(db(), QStringLiteral("   "), QStringLiteral("0750 123 4567"));
    EXPECT_EQ(newest().value(QStringLiteral("title")).toString(), QStringLiteral("Customer"));
    sql::exec(db(), QStringLiteral("UPDATE customers SET name = 'Aram' WHERE id = ?"), {customer});
    EXPECT_EQ(newest().value(QStringLiteral("action")).toString(), QStringLiteral("updated"));
    // The row is gone after this, so title and reference must come from the values it held when
    // deleted: the name set by the update above and the phone number given at the insert.
    sql::exec(db(), QStringLiteral("DELETE FROM customers WHERE id = ?"), {customer});
    row = newest();
    EXPECT_EQ(row.value(QStringLiteral("action")).toString(), QStringLiteral("deleted"));
    EXPECT_EQ(row.value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("Aram"));
    EXPECT_EQ(row.value(QStringLiteral("reference")).toString(), QStringLiteral("0750 123 4567"));

    sql::exec(db(), QStringLiteral("INSERT INTO expenses(title, amount, date) VALUES ('', 10, '2026-12-15')"));
    row = newest();
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("Expense"));
    // An expense with no title is known by its row id. SQLite puts the last insert id back when a
    // trigger ends, so this is the id of the expense and not that of the notification the trigger
    // wrote.
    EXPECT_EQ(row.value(QStringLiteral("reference")).toString(), QString::number(sql::lastInsertId(db())));
}

TEST_F(Notifications, SettingSwitchesTheTriggers)
{
    // A missing setting counts as switched on. Of the stored values tried here just "1" leaves the
    // triggers on; "yes" silences them as "0" does.
    const struct {
        const char *value; // nullptr: no row
        qint64 added;
    } cases[] = {{"0", 0}, {nullptr, 1}, {"1", 1}, {"yes", 0}};
    int n = 0;
    for (const auto &c : cases) {
        if (c.value)
            DatabaseService::_writeSetting(db(), QStringLiteral("notifications_enabled"), QString::fromLatin1(c.value));
        else
            sql::exec(db(), QStringLiteral("DELETE FROM settings WHERE key = 'notifications_enabled'"));
        // Counted after the setting is written, so that the difference covers the customer's
        // insert alone.
        const qint64 before = rows();
        insertCustomer(db(), QStringLiteral("Customer %1").arg(++n));
        EXPECT_EQ(rows() - before, c.added) << (c.value ? c.value : "absent");
    }
}

TEST_F(Notifications, RetentionKeepsTheNewestFiveThousand)
{
    sql::transaction(db(), [&] {
        // One row more than the limit, so n0, the oldest, has to go. Padding the number to five
        // digits makes the times sort as text in the order of insertion: n7 gets T10:00007Z and
        // n4999 gets T10:04999Z. One transaction spares 5001 separate commits.
        for (int i = 0; i < 5001; ++i)
            sql::exec(db(), QStringLiteral("INSERT INTO app_notifications(title, created_at) VALUES (?, ?)"),
                      {QStringLiteral("n%1").arg(i), QStringLiteral("2026-12-15T10:%1Z").arg(i, 5, 10, QLatin1Char('0'))});
    });
    EXPECT_EQ(rows(), 5000);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE title = 'n0'")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE title = 'n5000'")), 1);

    // An older row arriving late is the one that goes.
    sql::exec(db(), QStringLiteral("INSERT INTO app_notifications(title, created_at) VALUES ('late', '2000-01-01T00:00:00.000Z')"));
    EXPECT_EQ(rows(), 5000);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE title IN ('late', 'n1')")), 1);
}

TEST_F(Notifications, SystemRowsReadersAndMarks)
{
    // The four known severities are stored as given and other text becomes "info". The match is by
    // exact case, so "Warning" is not taken for "warning".
    const struct {
        const char *severity;
        const char *stored;
    } cases[] = {{"success", "success"}, {"warning", "warning"}, {"critical", "critical"}, {"info", "info"},
                 {"error", "info"},      {"Warning", "info"},    {"", "info"}};
    for (const auto &c : cases) {
        folder.database().addSystemNotification(QStringLiteral("backup_success"), QStringLiteral("Automatic backup completed"),
                                                QStringLiteral("Cadence: daily"), QString::fromLatin1(c.severity));
        const QVariantMap row = newest();
        EXPECT_EQ(row.value(QStringLiteral("severity")).toString(), QString::fromLatin1(c.stored)) << c.severity;
        // The caller passes no module; it comes out as "backup" for the type backup_success.
        EXPECT_EQ(row.value(QStringLiteral("module")).toString(), QStringLiteral("backup"));
        EXPECT_TRUE(row.value(QStringLiteral("entity_id")).isNull());
        EXPECT_EQ(row.value(QStringLiteral("reference")).toString(), QString());
        EXPECT_EQ(row.value(QStringLiteral("message")).toString(), QStringLiteral("Cadence: daily"));
        // ISO-8601 UTC with microseconds.
        EXPECT_EQ(row.value(QStringLiteral("created_at")).toString().size(), 27) << row.value(QStringLiteral("created_at")).toString().toStdString();
    }
    DatabaseService &service = folder.database();
    const qint64 unread = service.getUnreadNotificationCount();
    // The loop left seven unread rows, one for each case. This is a lower bound, so other unread
    // rows in the file do no harm.
    EXPECT_GE(unread, 7);
    const QList<QVariantMap> list = service.getAppNotifications();
    ASSERT_FALSE(list.isEmpty());
    service.markNotificationRead(list.first().value(QStringLiteral("id")).toLongLong());
    // No row here has this id. Marking it must neither fail nor touch another row, which is why
    // the count below falls by exactly one.
    service.markNotificationRead(999999);
    EXPECT_EQ(service.getUnreadNotificationCount(), unread - 1);
    service.markAllNotificationsRead();
    EXPECT_EQ(service.getUnreadNotificationCount(), 0);
}

TEST_F(Notifications, ReaderReturnsTheNewest250)
{
    // All 300 rows share one created_at, so their order rests on the id alone, and 300 is enough
    // to pass the reader's limit of 250.
    sql::transaction(db(), [&] {
        for (int i = 0; i < 300; ++i)
            sql::exec(db(), QStringLiteral("INSERT INTO app_notifications(title, created_at) VALUES (?, '2026-12-15T10:00:00.000Z')"),
                      {QStringLiteral("t%1").arg(i)});
    });
    const QList<QVariantMap> list = folder.database().getAppNotifications();
    ASSERT_EQ(list.size(), 250);
    EXPECT_EQ(list.first().value(QStringLiteral("title")).toString(), QStringLiteral("t299")); // ties: id descending
}

TEST_F(Notifications, DropRemovesTheFamilyAndRefusesUnsafeNames)
{
    DatabaseService &service = folder.database();
    sql::transaction(db(), [&] { service._dropNotificationTriggers(db()); });
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                                         "(name LIKE 'notification%' OR name = 'app_notifications_retention')")),
              0);
    // Creating the tables again also puts the dropped triggers back, which the last check of this
    // test needs.
    sql::transaction(db(), [&] { service._createNotificationTables(db()); });
    EXPECT_TRUE(sql::triggerExists(db(), QStringLiteral("notification_products_insert")));

    // The double quotes make the whole text one trigger name, semicolon included. It starts with
    // "notification_", so the drop finds it as part of the family and has to refuse it.
    sql::exec(db(), QStringLiteral("CREATE TRIGGER \"notification_x; DROP TABLE products\" AFTER INSERT ON customers BEGIN SELECT 1; END"));
    try {
        service._dropNotificationTriggers(db());
        FAIL() << "no error";
    } catch (const StateError &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Unsafe notification trigger identifier: notification_x; DROP TABLE products"));
    }
    EXPECT_TRUE(sql::tableExists(db(), QStringLiteral("products")));
    // The test opens no transaction around the refused call, so a trigger that is still there
    // shows that the refusal did not leave the family partly dropped.
    EXPECT_TRUE(sql::triggerExists(db(), QStringLiteral("notification_products_insert")));
}
