#include "core/errors.h"
#include "services/database/delta_conflicts.h"
#include "services/database/records_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <limits>

namespace {

std::string messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no failure";
}

QJsonObject batchOf(const QJsonArray &events)
{
    return QJsonObject{{QStringLiteral("format"), QStringLiteral("zelto_delta_batch")},
                       {QStringLiteral("format_version"), 1},
                       {QStringLiteral("events"), events}};
}

QJsonObject upsert(const QString &table, const QString &id, const QJsonObject &row)
{
    return QJsonObject{{QStringLiteral("entity_type"), table},
                       {QStringLiteral("entity_id"), id},
                       {QStringLiteral("operation"), QStringLiteral("upsert")},
                       {QStringLiteral("row"), row}};
}

class DeltaSyncTest : public RecordsTest
{
protected:
    QJsonArray exportedFor(const QString &table)
    {
        QJsonArray found;
        for (const QJsonValue &event : db().exportPendingDeltaBatch().value(QStringLiteral("events")).toArray())
            if (event.toObject().value(QStringLiteral("entity_type")).toString() == table)
                found.append(event);
        return found;
    }
};

} // namespace

TEST_F(DeltaSyncTest, ARecordChangedSeveralTimesTravelsOnceWithItsLatestValues)
{
    const Customer dara = addCustomer(QStringLiteral("Dara"));
    sql::exec(raw(), QStringLiteral("UPDATE customers SET phone = '0750' WHERE id = ?"), {*dara.id});
    sql::exec(raw(), QStringLiteral("UPDATE customers SET phone = '0770' WHERE id = ?"), {*dara.id});
    const QJsonArray events = exportedFor(QStringLiteral("customers"));
    ASSERT_EQ(events.size(), 1);
    const QJsonObject event = events.first().toObject();
    EXPECT_EQ(event.value(QStringLiteral("operation")).toString(), QStringLiteral("upsert"));
    EXPECT_EQ(event.value(QStringLiteral("row")).toObject().value(QStringLiteral("phone")).toString(), QStringLiteral("0770"));
    EXPECT_EQ(event.value(QStringLiteral("local_revision")).toInteger(), 3);

    const qint64 before = db().pendingSyncChangeCount();
    QJsonObject accepted = event;
    accepted.insert(QStringLiteral("entity_revision"), 9);
    db().acknowledgeDeltaEvents(QJsonArray{accepted});
    EXPECT_EQ(db().pendingSyncChangeCount(), before - 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT server_revision FROM sync_entity_revisions WHERE entity_type = 'customers' AND entity_id = ?"),
                     {QString::number(*dara.id)})
                  .toLongLong(),
              9);
}

TEST_F(DeltaSyncTest, InsertedThenDeletedTravelsAsADeleteAndProtectedSettingsStayHome)
{
    const Customer gone = addCustomer(QStringLiteral("Gone"));
    sql::exec(raw(), QStringLiteral("DELETE FROM customers WHERE id = ?"), {*gone.id});
    const QJsonArray events = exportedFor(QStringLiteral("customers"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().toObject().value(QStringLiteral("operation")).toString(), QStringLiteral("delete"));
    EXPECT_TRUE(events.first().toObject().value(QStringLiteral("row")).isNull());
    db().saveSetting(QStringLiteral("enterprise_restore_mode"), QStringLiteral("0"));
    for (const QJsonValue &event : exportedFor(QStringLiteral("settings")))
        EXPECT_NE(event.toObject().value(QStringLiteral("entity_id")).toString(), QStringLiteral("enterprise_restore_mode"));
}

TEST_F(DeltaSyncTest, ARemoteBatchIsAppliedOnceAndConflictsKeepLocalValues)
{
    const Customer mine = addCustomer(QStringLiteral("Mine"));
    const QJsonObject batch = batchOf(QJsonArray{
        upsert(QStringLiteral("customers"), QStringLiteral("500"),
               QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("name"), QStringLiteral("Remote")}, {QStringLiteral("nope"), 1}}),
        upsert(QStringLiteral("customers"), QString::number(*mine.id),
               QJsonObject{{QStringLiteral("name"), QStringLiteral("Overwritten")}}),
    });
    const auto conflicts = db().applyRemoteDeltaBatch(QStringLiteral("b-1"), QStringLiteral("dev-2"),
                                                      {{QStringLiteral("customers::500"), 4}}, batch, QStringLiteral("h"), 12);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM customers WHERE id = 500")).toString(), QStringLiteral("Remote"));
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.first().entityId, QString::number(*mine.id));
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM customers WHERE id = ?"), {*mine.id}).toString(), QStringLiteral("Mine"));
    EXPECT_EQ(db().openSyncConflictCount(), 1);
    EXPECT_EQ(count(QStringLiteral("sync_change_outbox"), QStringLiteral("entity_type = 'customers' AND entity_id = '500'")), 0);

    EXPECT_TRUE(db().applyRemoteDeltaBatch(QStringLiteral("b-1"), QStringLiteral("dev-2"), {}, batch, QStringLiteral("h"), 12).isEmpty());
    EXPECT_EQ(db().openSyncConflictCount(), 1);
    db().resolveOpenSyncConflicts(true);
    EXPECT_EQ(db().openSyncConflictCount(), 0);
    EXPECT_EQ(db().getSetting(QStringLiteral("sync_capture_suspended"), QStringLiteral("0")), QStringLiteral("0"));
}

TEST_F(DeltaSyncTest, OneUnsafeEventRollsTheWholeBatchBack)
{
    const QJsonObject batch = batchOf(QJsonArray{
        upsert(QStringLiteral("customers"), QStringLiteral("600"), QJsonObject{{QStringLiteral("name"), QStringLiteral("A")}}),
        upsert(QStringLiteral("accounting_journal"), QStringLiteral("1"), QJsonObject{}),
    });
    EXPECT_EQ(messageOf([&] { db().applyRemoteDeltaBatch(QStringLiteral("b-2"), {}, {}, batch, {}, 1); }),
              "Unsafe Delta Sync entity: accounting_journal");
    EXPECT_EQ(count(QStringLiteral("customers"), QStringLiteral("id = 600")), 0);
    EXPECT_EQ(count(QStringLiteral("sync_applied_batches")), 0);
    EXPECT_EQ(messageOf([&] {
                  db().applyRemoteDeltaBatch(QStringLiteral("b-3"), {}, {},
                                             batchOf(QJsonArray{upsert(QStringLiteral("settings"), QStringLiteral("pin_hash"), {})}), {}, 1);
              }),
              "Delta Sync attempted a protected local setting");
    EXPECT_EQ(messageOf([&] { db().applyRemoteDeltaBatch(QStringLiteral("b-4"), {}, {}, QJsonObject{}, {}, 1); }),
              "Unsupported ZELTO Delta Sync batch");
}

TEST_F(DeltaSyncTest, AnUpsertUpdatesInPlaceAndKeepsTheRowsThatPointAtIt)
{
    const Product flour = addProduct(QStringLiteral("Flour"), 0);
    const Supplier mill = addSupplier(QStringLiteral("Mill"));
    sql::exec(raw(), QStringLiteral("INSERT INTO purchase_orders(po_no, supplier_id, supplier_name, status, order_date) "
                                    "VALUES ('PO-7', ?, 'Mill', 'draft', '2026-12-01T10:00:00')"),
              {*mill.id});
    const qint64 orderId = sql::lastInsertId(raw());
    sql::exec(raw(), QStringLiteral("INSERT INTO purchase_order_items(purchase_order_id, product_id, product_name, ordered_qty, "
                                    "unit_cost) VALUES (?, ?, 'Flour', 5, 2)"),
              {orderId, *flour.id});
    db().clearSyncChangeOutbox();

    // The order as another device sends it after approving it: every column, a new status.
    QJsonObject order;
    const QVariantMap stored = row(QStringLiteral("SELECT * FROM purchase_orders WHERE id = ?"), {orderId});
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        order.insert(it.key(), QJsonValue::fromVariant(it.value()));
    order.insert(QStringLiteral("status"), QStringLiteral("approved"));
    const auto conflicts = db().applyRemoteDeltaBatch(
        QStringLiteral("b-parent"), QStringLiteral("dev-2"), {{QStringLiteral("purchase_orders::") + QString::number(orderId), 3}},
        batchOf(QJsonArray{upsert(QStringLiteral("purchase_orders"), QString::number(orderId), order)}), QStringLiteral("h"), 3);
    EXPECT_TRUE(conflicts.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), {orderId}).toString(), QStringLiteral("approved"));
    EXPECT_EQ(count(QStringLiteral("purchase_order_items"), QStringLiteral("purchase_order_id = ?"), {orderId}), 1);
}

TEST_F(DeltaSyncTest, AChangeOlderThanTheStoredRevisionIsAConflictNotAnOverwrite)
{
    const auto apply = [&](const QString &batch, qint64 revision, const QString &name) {
        return db().applyRemoteDeltaBatch(batch, QStringLiteral("dev-2"), {{QStringLiteral("customers::700"), revision}},
                                          batchOf(QJsonArray{upsert(QStringLiteral("customers"), QStringLiteral("700"),
                                                                    QJsonObject{{QStringLiteral("name"), name}})}),
                                          QStringLiteral("h-") + batch, revision);
    };
    EXPECT_TRUE(apply(QStringLiteral("b-new"), 8, QStringLiteral("Newer")).isEmpty());
    const auto conflicts = apply(QStringLiteral("b-old"), 5, QStringLiteral("Older"));
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.first().remoteEntityRevision, 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM customers WHERE id = 700")).toString(), QStringLiteral("Newer"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT remote_payload_json FROM sync_conflicts WHERE status = 'open'"))
                    .toString()
                    .contains(QStringLiteral("Older")));
    // Settling it by the remote record writes the stored payload.
    EXPECT_EQ(delta_sync::resolveOpenDeltaConflicts(db(), false), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM customers WHERE id = 700")).toString(), QStringLiteral("Older"));
    EXPECT_EQ(db().openSyncConflictCount(), 0);
}

TEST_F(DeltaSyncTest, RevisionsBeyondTheWholeRangeAreRefusedWithTheirValue)
{
    const QJsonObject event{{QStringLiteral("event_id"), QStringLiteral("e1")},
                            {QStringLiteral("entity_type"), QStringLiteral("customers")},
                            {QStringLiteral("entity_id"), QStringLiteral("1")},
                            {QStringLiteral("local_revision"), 1},
                            {QStringLiteral("entity_revision"), 1e30}};
    EXPECT_EQ(messageOf([&] { db().acknowledgeDeltaEvents(QJsonArray{event}); }),
              "The field entity_revision is out of range: 1e+30.");
}

TEST_F(DeltaSyncTest, EntityRevisionsOutsideTheExactWholeNumbersAreRefusedBeforeAnythingIsWritten)
{
    const Customer dara = addCustomer(QStringLiteral("Dara"));
    db().clearSyncChangeOutbox();
    const QString key = QStringLiteral("customers::") + QString::number(*dara.id);
    const QJsonObject renamed = upsert(QStringLiteral("customers"), QString::number(*dara.id),
                                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Dara Ali")}});
    const qint64 largest = qint64(1) << 53;
    const struct {
        qint64 revision;
        bool accepted;
    } cases[] = {
        {std::numeric_limits<qint64>::max(), false},
        {largest + 1, false},
        {-1, false},
        {std::numeric_limits<qint64>::min(), false},
        {0, true},
        {largest, true},
    };
    int batch = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.revision);
        const auto before = snapshot();
        ++batch;
        const std::string error = messageOf([&] {
            db().applyRemoteDeltaBatch(QStringLiteral("b-%1").arg(batch), QStringLiteral("peer"), {{key, c.revision}},
                                       batchOf({renamed}), QStringLiteral("h"), batch);
        });
        if (c.accepted) {
            EXPECT_EQ(error, "no failure");
            continue;
        }
        EXPECT_EQ(error, "Delta Sync entity revision is out of range: " + std::to_string(c.revision));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(count(QStringLiteral("sync_applied_batches"), QStringLiteral("batch_id = ?"),
                        {QStringLiteral("b-%1").arg(batch)}),
                  0);
    }
    // From the largest revision a local edit counts up, never round to a negative number.
    sql::exec(raw(), QStringLiteral("UPDATE customers SET phone = '0750' WHERE id = ?"), {*dara.id});
    EXPECT_EQ(scalar(QStringLiteral("SELECT local_revision FROM sync_entity_revisions WHERE entity_type = 'customers' "
                                    "AND entity_id = ?"),
                     {QString::number(*dara.id)})
                  .toLongLong(),
              largest + 1);
    const QJsonArray events = exportedFor(QStringLiteral("customers"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_GT(events.first().toObject().value(QStringLiteral("local_revision")).toInteger(), 0);

    // An acknowledgement that carries such a revision as text is refused too.
    const QJsonObject accepted{{QStringLiteral("event_id"), events.first().toObject().value(QStringLiteral("event_id"))},
                               {QStringLiteral("entity_type"), QStringLiteral("customers")},
                               {QStringLiteral("entity_id"), QString::number(*dara.id)},
                               {QStringLiteral("local_revision"), largest + 1},
                               {QStringLiteral("entity_revision"), QStringLiteral("9223372036854775807")}};
    EXPECT_EQ(messageOf([&] { db().acknowledgeDeltaEvents(QJsonArray{accepted}); }),
              "Delta Sync entity revision is out of range: 9223372036854775807");
    EXPECT_EQ(db().pendingSyncChangeCount(), 1);
}

TEST_F(DeltaSyncTest, ARemoteRecordTakingAUniqueValueHeldHereWaitsAsAConflictAndTheBatchStillLands)
{
    sql::exec(raw(), QStringLiteral("INSERT INTO wallets(name, kind) VALUES ('Safe', 'Cash')"));
    const qint64 safe = sql::lastInsertId(raw());
    db().clearSyncChangeOutbox();
    const QJsonObject batch = batchOf(QJsonArray{
        upsert(QStringLiteral("wallets"), QStringLiteral("900"),
               QJsonObject{{QStringLiteral("name"), QStringLiteral("Safe")}, {QStringLiteral("kind"), QStringLiteral("Bank")}}),
        upsert(QStringLiteral("customers"), QStringLiteral("800"), QJsonObject{{QStringLiteral("name"), QStringLiteral("After")}}),
    });
    const auto conflicts = db().applyRemoteDeltaBatch(QStringLiteral("b-clash"), QStringLiteral("dev-2"),
                                                      {{QStringLiteral("wallets::900"), 6}}, batch, QStringLiteral("h"), 6);
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.first().entityType, QStringLiteral("wallets"));
    EXPECT_EQ(conflicts.first().entityId, QStringLiteral("900"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM customers WHERE id = 800")).toString(), QStringLiteral("After"));
    EXPECT_EQ(count(QStringLiteral("wallets"), QStringLiteral("id = 900")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT kind FROM wallets WHERE id = ?"), {safe}).toString(), QStringLiteral("Cash"));
    EXPECT_EQ(count(QStringLiteral("sync_applied_batches"), QStringLiteral("batch_id = 'b-clash'")), 1);
    EXPECT_EQ(count(QStringLiteral("sync_batch_inserts")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT remote_payload_json FROM sync_conflicts WHERE entity_id = '900'"))
                    .toString()
                    .contains(QStringLiteral("Bank")));
    EXPECT_EQ(db().pendingSyncChangeCount(), 0);

    // Adopting the remote records cannot take the name either: this device's wallet stays, and the
    // conflict is closed as kept here, its remote payload still on record.
    EXPECT_EQ(delta_sync::resolveOpenDeltaConflicts(db(), false), 1);
    EXPECT_EQ(db().openSyncConflictCount(), 0);
    EXPECT_EQ(count(QStringLiteral("wallets"), QStringLiteral("id = 900")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM sync_conflicts WHERE entity_id = '900'")).toString(),
              QStringLiteral("local_kept"));
}

TEST_F(DeltaSyncTest, OtherBrokenRulesOfARemoteRecordStillRollTheBatchBack)
{
    const QJsonObject batch = batchOf(QJsonArray{
        upsert(QStringLiteral("customers"), QStringLiteral("801"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Lost")}}),
        upsert(QStringLiteral("wallets"), QStringLiteral("901"), QJsonObject{{QStringLiteral("name"), QJsonValue::Null}}),
    });
    EXPECT_NE(messageOf([&] { db().applyRemoteDeltaBatch(QStringLiteral("b-null"), {}, {}, batch, {}, 1); }), "no failure");
    EXPECT_EQ(count(QStringLiteral("customers"), QStringLiteral("id = 801")), 0);
    EXPECT_EQ(count(QStringLiteral("sync_applied_batches")), 0);
    EXPECT_EQ(db().openSyncConflictCount(), 0);
}

// A device's batch lists a record where its last change put it, so a document edited after its
// lines were written travels after them.
TEST_F(DeltaSyncTest, ALineMayArriveBeforeItsDocumentButNeverWithoutIt)
{
    const Product flour = addProduct(QStringLiteral("Flour"), 0);
    const Supplier mill = addSupplier(QStringLiteral("Mill"));
    db().clearSyncChangeOutbox();
    const QJsonObject line = upsert(QStringLiteral("purchase_order_items"), QStringLiteral("950"),
                                    QJsonObject{{QStringLiteral("purchase_order_id"), 960},
                                                {QStringLiteral("product_id"), *flour.id},
                                                {QStringLiteral("product_name"), QStringLiteral("Flour")},
                                                {QStringLiteral("ordered_qty"), 5},
                                                {QStringLiteral("unit_cost"), 2}});
    const QJsonObject order = upsert(QStringLiteral("purchase_orders"), QStringLiteral("960"),
                                     QJsonObject{{QStringLiteral("po_no"), QStringLiteral("PO-960")},
                                                 {QStringLiteral("supplier_id"), *mill.id},
                                                 {QStringLiteral("supplier_name"), QStringLiteral("Mill")},
                                                 {QStringLiteral("status"), QStringLiteral("draft")},
                                                 {QStringLiteral("order_date"), QStringLiteral("2026-12-01T10:00:00")}});
    struct Case {
        const char *name;
        QJsonArray events;
        std::string failure;
        qint64 lines;
    };
    const Case cases[] = {
        {"line, then its order", QJsonArray{line, order}, "no failure", 1},
        {"line alone", QJsonArray{line}, "Delta Sync produced 1 foreign-key violation(s)", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql::exec(raw(), QStringLiteral("DELETE FROM purchase_order_items WHERE id = 950"));
        sql::exec(raw(), QStringLiteral("DELETE FROM purchase_orders WHERE id = 960"));
        db().clearSyncChangeOutbox();
        EXPECT_EQ(messageOf([&] {
                      db().applyRemoteDeltaBatch(QString::fromLatin1(c.name), QStringLiteral("dev-2"), {}, batchOf(c.events),
                                                 QStringLiteral("h"), 2);
                  }),
                  c.failure);
        EXPECT_EQ(count(QStringLiteral("purchase_order_items"), QStringLiteral("id = 950")), c.lines);
    }
}
