/*
 * Runs cloud sync between two devices, each with its own database, through one CloudBackupService
 * and a reference server. The sync tests pair the devices, change rows with SQL or a service call,
 * run passes by hand and compare what both databases hold, so the order of passes decides whose
 * change reaches the server first. The secure store is one program-wide instance, so a device must
 * be selected through on() before a cloud call is made for it. Some tests alter, repeat or
 * interleave batches through server hooks or a wrapped HTTP client. The last two cover the
 * passphrase key and the backup cadence.
 */
#include "services/backup/cloud_backup_service.h"

#include "core/errors.h"
#include "models/product.h"
#include "platform/http_client.h"
#include "platform/secure_store.h"
#include "services/backup/backup_crypto_service.h"
#include "services/database/database_service.h"
#include "services/database/record_inputs.h"
#include "services/database/sql.h"
#include "support/fixed_clock.h"
#include "support/reference_cloud_server.h"
#include "support/temp_data_folder.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

const QString accountEmail = QStringLiteral("owner@shop.example");
const QString accountPassword = QStringLiteral("correct horse 1");

// One installation: its own database and its own secure store.
struct Device
{
    TempDataFolder folder;
    InMemorySecureStore store;
    DatabaseService &db() { return folder.database(); }
    // Queries this device's database directly and leaves the installed secure store alone, so it
    // can be called while the other device is the selected one.
    QVariant scalar(const QString &query, const sql::Params &params = {})
    {
        return sql::scalar(db().database(), query, params);
    }
};

// Both devices share one service object, so what tells them apart in a call is the database passed
// in and the secure store installed at that moment.
class LiveSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip inside SetUp keeps the test body from running, so no test talks to a server that
        // did not start.
        if (!server.running())
            GTEST_SKIP() << "python3 is needed for the reference cloud server";
    }
    // The installed pointer leads into a Device member of this fixture, which is destroyed after
    // the test; the reset keeps it from dangling.
    void TearDown() override { SecureStore::setInstance(nullptr); }

    // Selects a device: installs its secure store for the whole program and hands back its
    // database. Using device.db() alone for a cloud call would pair one device's database with
    // whichever store was installed last.
    DatabaseService &on(Device &device)
    {
        SecureStore::setInstance(&device.store);
        return device.db();
    }

    // Leaves the device selected on return. The server address is saved in its database before the
    // account call, which needs to know where to connect.
    void signIn(Device &device, bool newAccount)
    {
        DatabaseService &db = on(device);
        cloud.setServerUrl(db, server.url());
        if (newAccount)
            cloud.registerAccount(QStringLiteral("Shop"), db, accountEmail, QStringLiteral("Owner"), accountPassword);
        else
            cloud.login(db, accountEmail, accountPassword);
    }

    // One sync pass. on(device) is evaluated as an argument, so the right secure store is in place
    // before maybeLiveSync starts. The tests expect true where the other device's change comes in
    // and false where a batch is refused.
    bool pass(Device &device) { return cloud.maybeLiveSync(QStringLiteral("Shop"), on(device)); }

    // Pushes every pending change of the device.
    void drain(Device &device)
    {
        // At least one pass runs even when nothing is pending, because the outbox is looked at
        // after the pass. The limit of 30 rounds turns changes that never leave into a failure
        // instead of an endless loop.
        for (int round = 0; round < 30; ++round) {
            pass(device);
            if (on(device).exportPendingDeltaBatch().value(QStringLiteral("events")).toArray().isEmpty())
                return;
        }
        // FAIL returns from drain only; the calling test carries on with the failure recorded.
        FAIL() << "pending changes did not drain";
    }

    // Device A opens the account with its business; device B joins it from A's cloud backup.
    void pairDevices()
    {
        signIn(a, true);
        on(a).saveSetting(QStringLiteral("owner_email"), accountEmail);
        cloud.uploadBackup(QStringLiteral("Shop"), on(a));
        // B does not go through signIn: it gets the server address here, and the recovery call
        // takes the account's credentials itself.
        cloud.setServerUrl(on(b), server.url());
        cloud.recoverLatestBusiness(on(b), accountEmail, accountPassword, QStringLiteral("1234"));
        // The restored business does not spread as changes of its own.
        EXPECT_TRUE(on(b).exportPendingDeltaBatch().value(QStringLiteral("events")).toArray().isEmpty());
        // The order matters: A empties its outbox, B takes that in and publishes its own first
        // state, and A's last pass picks up what B left on the server. The tests start from this
        // settled point.
        drain(a);
        pass(b);
        pass(a);
    }

    // The cursor is stored as text; a missing or non-numeric setting reads as 0.
    qint64 cursorOf(Device &device) { return on(device).getSetting(QStringLiteral("cloud_delta_cursor")).toLongLong(); }

    // Inserts with plain SQL, not through a service method, so the tests that use it also show
    // that direct writes reach the outbox. The returned row id is valid on both devices: tests
    // look up the same id in B after a pass.
    qint64 addProduct(Device &device, const QString &name, double stock)
    {
        sql::exec(on(device).database(),
                  QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES (?, ?, 10, 5, ?)"),
                  {name, QStringLiteral("SKU-") + name, stock});
        // Must follow the insert directly, since another insert on this connection would replace
        // the value.
        return sql::lastInsertId(device.db().database());
    }

    // Members are destroyed in reverse order, so the devices and the service go before the server
    // they talk to.
    ReferenceCloudServer server;
    CloudBackupService cloud;
    Device a;
    Device b;
};

} // namespace

// Follows one sale through a single pass on each side. Three of ten units sold at 10 give a total
// of 30 and a stock of 7, and B must show the invoice, its one line and the reduced stock
// together.
TEST_F(LiveSyncTest, ASaleOnOneDeviceAppearsOnTheOtherAfterOnePassEach)
{
    pairDevices();
    const qint64 productId = addProduct(a, QStringLiteral("Tea"), 10);
    drain(a);
    pass(b);
    // A stays the selected device through createInvoice and up to its pass below.
    DatabaseService &seller = on(a);
    InvoiceInput sale;
    sale.invoiceNumber = QStringLiteral("INV-SYNC-1");
    SaleItem item;
    item.product = Product::fromMap(sql::selectOne(seller.database(), QStringLiteral("SELECT * FROM products WHERE id = ?"), {productId}));
    item.qty = 3;
    item.unitPrice = 10;
    sale.items = {item};
    // 3 x 10 = 30, so the sale is paid in full.
    sale.paid = 30;
    seller.createInvoice(sale);

    pass(a); // pushes the sale
    EXPECT_TRUE(pass(b));
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT total FROM invoices WHERE invoice_no = 'INV-SYNC-1'")).toDouble(), 30.0);
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT COUNT(*) FROM invoice_items ii JOIN invoices i ON i.id = ii.invoice_id "
                                      "WHERE i.invoice_no = 'INV-SYNC-1'"))
                  .toLongLong(),
              1);
    // The stock started at 10 on B too, so 7 means the sale's effect on the product arrived
    // exactly once; 4 would mean it was taken off twice.
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {productId}).toDouble(), 7.0);
    EXPECT_EQ(on(b).getSetting(QStringLiteral("cloud_sync_conflict")), QStringLiteral("0"));
    EXPECT_EQ(on(b).getSetting(QStringLiteral("cloud_sync_mode")), QStringLiteral("delta_v1"));
    // Both cursors stand at the server's last revision: nothing was skipped.
    EXPECT_EQ(cursorOf(a), cursorOf(b));
}

// Runs some work just before the next delta push goes out, then passes every call on.
class BeforePush : public HttpClient
{
public:
    explicit BeforePush(HttpClient &next) : m_next(next) { }
    // Runs once at most; while it is empty, calls go straight through.
    std::function<void()> work;
    Response get(const QUrl &url, const Headers &headers, std::chrono::milliseconds timeout) override
    {
        return m_next.get(url, headers, timeout);
    }
    Response post(const QUrl &url, const Headers &headers, const QByteArray &body, std::chrono::milliseconds timeout) override
    {
        // The work is moved out of the member before it is called. It may push a delta through
        // this same client, as drain(a) does below, and would otherwise start itself again without
        // end.
        if (work && url.path() == QLatin1String("/api/v1/sync/delta"))
            std::exchange(work, {})();
        return m_next.post(url, headers, body, timeout);
    }
    Response deleteResource(const QUrl &url, const Headers &headers, std::chrono::milliseconds timeout) override
    {
        return m_next.deleteResource(url, headers, timeout);
    }

private:
    // Not owned: the wrapped client has to outlive this object.
    HttpClient &m_next;
};

// B's own push gets a later revision than A's batch. If B then moved its cursor to that revision,
// A's batch would lie behind it and never be fetched.
TEST_F(LiveSyncTest, ABatchPushedByAnotherDeviceBetweenPullAndPushIsNotSkipped)
{
    pairDevices();
    const qint64 flour = addProduct(a, QStringLiteral("Flour"), 3);
    sql::exec(on(b).database(), QStringLiteral("INSERT INTO customers(name) VALUES ('Hawre')"));
    // Takes the current client before the wrapper is installed; asking afterwards would make the
    // wrapper forward to itself.
    BeforePush client(HttpClient::instance());
    // A's push lands after B has pulled and before B pushes.
    client.work = [&] {
        // drain selects A's secure store, but B's pass is still halfway through, so B's store has
        // to be back in place before its push continues.
        drain(a);
        SecureStore::setInstance(&b.store);
    };
    HttpClient::setInstance(&client);
    pass(b);
    // The wrapper is a local object, so it is uninstalled before it goes out of scope.
    HttpClient::setInstance(nullptr);
    // Gives B another chance to pull what arrived between its first pull and push; Flour must be
    // there afterwards.
    pass(b);
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT name FROM products WHERE id = ?"), {flour}).toString(), QStringLiteral("Flour"));
    // Checks the other direction: B's customer went out although A's batch got in first.
    pass(a);
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = 'Hawre'")).toLongLong(), 1);
}

// Both devices edit the same row after it was synced and before either has seen the other's edit.
// A passes first, so its version is on the server when B arrives with its own edit still pending.
TEST_F(LiveSyncTest, AnEditOnBothSidesKeepsBothVersionsUntilTheOwnerDecides)
{
    pairDevices();
    const qint64 productId = addProduct(a, QStringLiteral("Rice"), 5);
    drain(a);
    pass(b);
    sql::exec(on(a).database(), QStringLiteral("UPDATE products SET name = 'Rice (A)' WHERE id = ?"), {productId});
    sql::exec(on(b).database(), QStringLiteral("UPDATE products SET name = 'Rice (B)' WHERE id = ?"), {productId});
    pass(a);
    pass(b);

    EXPECT_EQ(on(b).openSyncConflictCount(), 1);
    EXPECT_EQ(on(b).getSetting(QStringLiteral("cloud_sync_conflict")), QStringLiteral("1"));
    // B's own row is left as it was; A's version waits in the conflict record until one side is
    // chosen.
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT name FROM products WHERE id = ?"), {productId}).toString(), QStringLiteral("Rice (B)"));
    const QString remote = b.scalar(QStringLiteral("SELECT remote_payload_json FROM sync_conflicts WHERE status = 'open'")).toString();
    EXPECT_TRUE(remote.contains(QStringLiteral("Rice (A)"))) << qPrintable(remote);

    const qint64 backupsBefore = cloud.listBackups(on(b)).size();
    // False as the last argument takes the cloud's version. The call returns true here, and B's
    // product now carries A's name.
    EXPECT_TRUE(cloud.resolveLiveSyncConflict(QStringLiteral("Shop"), on(b), false));
    // A real copy of this device's data was kept before the cloud's replaced it.
    EXPECT_EQ(cloud.listBackups(on(b)).size(), backupsBefore + 1);
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT name FROM products WHERE id = ?"), {productId}).toString(), QStringLiteral("Rice (A)"));
    EXPECT_EQ(on(b).openSyncConflictCount(), 0);
    // The pending edit must leave the outbox as well, or a later pass would send Rice (B) over the
    // version just chosen. The entity id is bound as text.
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_change_outbox WHERE entity_type = 'products' AND entity_id = ?"),
                       {QString::number(productId)})
                  .toLongLong(),
              0);
}

// Same conflict as in the test above, settled the other way: B's name must end up on A.
TEST_F(LiveSyncTest, KeepingThisDevicePushesItsRecordOverTheCloudOne)
{
    pairDevices();
    const qint64 productId = addProduct(a, QStringLiteral("Salt"), 5);
    drain(a);
    pass(b);
    sql::exec(on(a).database(), QStringLiteral("UPDATE products SET name = 'Salt (A)' WHERE id = ?"), {productId});
    sql::exec(on(b).database(), QStringLiteral("UPDATE products SET name = 'Salt (B)' WHERE id = ?"), {productId});
    pass(a);
    pass(b);
    // An assertion that stops the test, since without an open conflict there would be nothing to
    // decide below.
    ASSERT_EQ(on(b).openSyncConflictCount(), 1);
    // True as the last argument keeps this device's record, and here the call returns false. After
    // one more pass of B, A's pass takes the record in.
    EXPECT_FALSE(cloud.resolveLiveSyncConflict(QStringLiteral("Shop"), on(b), true));
    pass(b);
    EXPECT_TRUE(pass(a));
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT name FROM products WHERE id = ?"), {productId}).toString(), QStringLiteral("Salt (B)"));
}

// B has not yet fetched the batch when it is altered. A refused batch must leave the cursor where
// it was and write no row, so B does not move past data it never applied.
TEST_F(LiveSyncTest, ATamperedOrReplayedBatchChangesNothing)
{
    pairDevices();
    const qint64 productId = addProduct(a, QStringLiteral("Oil"), 4);
    drain(a);
    const qint64 cursor = cursorOf(b);

    // Altered cipher text, with and without a matching digest beside it.
    for (const bool rehash : {false, true}) {
        // With rehash set, the digest fits the altered text, so comparing digests alone would let
        // the batch in.
        server.hook(QStringLiteral("tamper"), QJsonObject{{QStringLiteral("email"), accountEmail}, {QStringLiteral("rehash"), rehash}});
        EXPECT_FALSE(pass(b));
        EXPECT_EQ(cursorOf(b), cursor);
        EXPECT_EQ(b.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = ?"), {productId}).toLongLong(), 0);
    }
}

// B has already applied the batch once when the server offers it again. A refusal must leave both
// the cursor and the list of applied batches unchanged.
TEST_F(LiveSyncTest, ABatchServedAgainUnderANewRevisionIsRefused)
{
    pairDevices();
    addProduct(a, QStringLiteral("Sugar"), 4);
    drain(a);
    ASSERT_TRUE(pass(b));
    // Counted once before the loop, so both rounds replay the same batch, the last one stored at
    // this point: with 5 batches that is index 4.
    const qint64 batches = server.hook(QStringLiteral("batches"), QJsonObject{{QStringLiteral("email"), accountEmail}})
                               .value(QStringLiteral("batches")).toArray().size();
    // The second round gives the copy a new id, so recognising a known batch id is not enough to
    // refuse it.
    for (const bool newId : {false, true}) {
        const qint64 cursor = cursorOf(b);
        const qint64 applied = b.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_applied_batches")).toLongLong();
        server.hook(QStringLiteral("replay"), QJsonObject{{QStringLiteral("email"), accountEmail},
                                                           {QStringLiteral("index"), batches - 1},
                                                           {QStringLiteral("new_id"), newId}});
        EXPECT_FALSE(pass(b));
        EXPECT_EQ(cursorOf(b), cursor);
        EXPECT_EQ(b.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_applied_batches")).toLongLong(), applied);
    }
}

// The update touches the order's own row and none of its lines. The line is first shown to have
// arrived on B, so the final count proves that applying the status change left it in place.
TEST_F(LiveSyncTest, AStatusChangeOfAPurchaseOrderKeepsItsLinesOnTheOtherDevice)
{
    pairDevices();
    const qint64 productId = addProduct(a, QStringLiteral("Flour"), 0);
    SQLite::Database &da = on(a).database();
    sql::exec(da, QStringLiteral("INSERT INTO suppliers(name) VALUES ('Mill')"));
    // Read before the order is inserted, because each insert replaces the last id.
    const qint64 supplierId = sql::lastInsertId(da);
    sql::exec(da, QStringLiteral("INSERT INTO purchase_orders(po_no, supplier_id, supplier_name, status, order_date) "
                                 "VALUES ('PO-1', ?, 'Mill', 'draft', '2026-12-01T10:00:00')"),
              {supplierId});
    const qint64 orderId = sql::lastInsertId(da);
    sql::exec(da, QStringLiteral("INSERT INTO purchase_order_items(purchase_order_id, product_id, product_name, ordered_qty, unit_cost) "
                                 "VALUES (?, ?, 'Flour', 5, 2)"),
              {orderId, productId});
    drain(a);
    pass(b);
    ASSERT_EQ(b.scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_order_items WHERE purchase_order_id = ?"), {orderId}).toLongLong(), 1);

    sql::exec(on(a).database(), QStringLiteral("UPDATE purchase_orders SET status = 'submitted' WHERE id = ?"), {orderId});
    drain(a);
    EXPECT_TRUE(pass(b));
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), {orderId}).toString(), QStringLiteral("submitted"));
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_order_items WHERE purchase_order_id = ?"), {orderId}).toLongLong(), 1);
}

TEST_F(LiveSyncTest, ARestoreIsPublishedAsOneSnapshotNotAsDeletions)
{
    pairDevices();
    // B restored from the cloud while joining: its first pass published the business as the
    // account's snapshot and sent no deletions.
    EXPECT_EQ(on(b).getSetting(QStringLiteral("cloud_sync_snapshot_pending")), QStringLiteral("0"));
    const QJsonObject state = cloud._request(on(b), QStringLiteral("GET"), QStringLiteral("/api/v1/sync/state"), true);
    EXPECT_TRUE(state.value(QStringLiteral("exists")).toBool());
    // The loop keeps the array alive, as toArray returns it by value. No stored batch may carry
    // B's device id, which also rules out deletions sent by B.
    for (const QJsonValue &batch : server.hook(QStringLiteral("batches"), QJsonObject{{QStringLiteral("email"), accountEmail}})
                                       .value(QStringLiteral("batches")).toArray())
        EXPECT_NE(batch.toObject().value(QStringLiteral("device_id")).toString(), on(b).getSetting(QStringLiteral("cloud_device_id")));
}

TEST_F(LiveSyncTest, WithAPassphraseTheAccountPasswordNoLongerOpensTheData)
{
    signIn(a, true);
    // The outer spaces are deliberate: B later enters the passphrase without them and must arrive
    // at the same key.
    cloud.setEndToEndPassphrase(on(a), QStringLiteral("  river stone lamp  "));
    EXPECT_TRUE(cloud.hasEndToEndPassphrase(on(a)));
    const CloudBackupRecord record = cloud.uploadBackup(QStringLiteral("Shop"), on(a));
    const QByteArray payload = cloud.downloadBackup(on(a), record.id);
    // What the server could derive from the password it receives at sign-in does not open it.
    EXPECT_THROW(BackupCryptoService::decryptJson(payload, CloudBackupService::_deriveBackupSecret(accountEmail, accountPassword)),
                 FormatError);

    signIn(b, false);
    EXPECT_THROW(cloud.decodeCloudBackup(on(b), payload), FormatError); // b still keys by the password
    cloud.setEndToEndPassphrase(on(b), QStringLiteral("river stone lamp"));
    EXPECT_NO_THROW(cloud.decodeCloudBackup(on(b), payload));
    // A new sign-in does not fall back to the password key.
    cloud.login(on(b), accountEmail, accountPassword);
    EXPECT_THROW(cloud.uploadBackup(QStringLiteral("Shop"), on(b)), StateError);
}

// The clock is fixed, so the age of the last backup is exact. At 6 days and 23 hours, 601200
// seconds, nothing is uploaded; at exactly 7 days, 604800 seconds, a backup is made, so the limit
// itself counts as due.
TEST_F(LiveSyncTest, TheWeeklyAutomaticBackupWaitsSevenFullDays)
{
    signIn(a, true);
    DatabaseService &db = on(a);
    const QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), QTimeZone::utc());
    FixedClock clock(now);
    db.saveSetting(QStringLiteral("notification_backup_cadence"), QStringLiteral("weekly"));
    // Sets the age of the last backup by writing its time as now minus the given seconds.
    const auto lastBackup = [&](qint64 secondsAgo) {
        db.saveSetting(QStringLiteral("cloud_last_backup_at"), now.addSecs(-secondsAgo).toString(Qt::ISODateWithMs));
    };
    lastBackup(6 * 86400 + 23 * 3600);
    cloud.maybeAutoBackup(QStringLiteral("Shop"), db);
    EXPECT_TRUE(cloud.listBackups(db).isEmpty());

    lastBackup(7 * 86400);
    cloud.maybeAutoBackup(QStringLiteral("Shop"), db);
    EXPECT_EQ(cloud.listBackups(db).size(), 1);
    // The upload replaces the time written by hand with the fixed clock's, in UTC with
    // milliseconds.
    EXPECT_EQ(db.getSetting(QStringLiteral("cloud_last_backup_at")), QStringLiteral("2026-12-15T09:00:00.000Z"));
    EXPECT_EQ(sql::scalar(db.database(), QStringLiteral("SELECT message FROM app_notifications WHERE action = 'backup_success'")).toString(),
              QStringLiteral("Cadence: weekly"));
}
