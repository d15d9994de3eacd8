/*
 * Checks how a device's database exports its local changes, takes in another device's changes and
 * settles the conflicts between them. The tests seed records through the fixture or raw SQL, build
 * a JSON batch with small helpers, apply it through the database service, then read both the
 * business tables and the sync bookkeeping tables back. Seeding also queues outbox entries, so a
 * test that needs a record without unsent edits clears the outbox before applying. Refusals come
 * as exceptions whose exact text is mostly compared, while conflicts come back as a list and stay
 * stored until they are settled. The later fixture starts with a wallet and a product whose unique
 * values incoming records also claim, which leaves those records and the rows pointing at them
 * waiting.
 */
#include "core/errors.h"
#include "services/database/delta_conflicts.h"
#include "services/database/records_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <limits>

namespace {

// Turns an outcome into a string, so that one comparison covers both success and refusal. An
// action that returns normally gives "no failure", and one that throws gives the exception's text.
// Only exceptions derived from std::exception are caught; anything else leaves this helper and
// fails the test by itself.
std::string messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no failure";
}

// Wraps events in the envelope that the apply call accepts. A batch without these fields is
// refused as unsupported, as the test with an empty object shows.
QJsonObject batchOf(const QJsonArray &events)
{
    return QJsonObject{{QStringLiteral("format"), QStringLiteral("zelto_delta_batch")},
                       {QStringLiteral("format_version"), 1},
                       {QStringLiteral("events"), events}};
}

// Entity ids are strings here even though the tables use whole-number keys. The event carries no
// revision of its own: the apply call takes revisions in a separate map keyed "table::id", and
// several tests leave that map empty.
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
    // Runs a fresh export on each call and keeps one table's events in their exported order.
    // Exporting does not empty the outbox, so calling this does not change what is still pending.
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
    // The insert and these two updates are three local changes to one record. The outbox folds
    // them into a single event that carries the last phone, 0770, while local_revision still
    // counts all three.
    sql::exec(raw(), QStringLiteral("UPDATE customers SET phone = '0750' WHERE id = ?"), {*dara.id});
    sql::exec(raw(), QStringLiteral("UPDATE customers SET phone = '0770' WHERE id = ?"), {*dara.id});
    const QJsonArray events = exportedFor(QStringLiteral("customers"));
    ASSERT_EQ(events.size(), 1);
    const QJsonObject event = events.first().toObject();
    EXPECT_EQ(event.value(QStringLiteral("operation")).toString(), QStringLiteral("upsert"));
    EXPECT_EQ(event.value(QStringLiteral("row")).toObject().value(QStringLiteral("phone")).toString(), QStringLiteral("0770"));
    EXPECT_EQ(event.value(QStringLiteral("local_revision")).toInteger(), 3);

    // Counted after the export, so the drop by one below can only come from the acknowledgement
    // and not from exporting.
    const qint64 before = db().pendingSyncChangeCount();
    QJsonObject accepted = event;
    // An acknowledgement is the exported event with the server's entity_revision added. That 9
    // must end up as server_revision, stored apart from the local count of 3.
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
    // The insert was never sent, yet the pair still travels as one delete instead of cancelling
    // out. Its row is null because there are no values left to send.
    sql::exec(raw(), QStringLiteral("DELETE FROM customers WHERE id = ?"), {*gone.id});
    const QJsonArray events = exportedFor(QStringLiteral("customers"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().toObject().value(QStringLiteral("operation")).toString(), QStringLiteral("delete"));
    EXPECT_TRUE(events.first().toObject().value(QStringLiteral("row")).isNull());
    // This setting belongs to the device, so saving it must not produce an event for it. The loop
    // looks only for this key; other settings may be exported or not.
    db().saveSetting(QStringLiteral("enterprise_restore_mode"), QStringLiteral("0"));
    for (const QJsonValue &event : exportedFor(QStringLiteral("settings")))
        EXPECT_NE(event.toObject().value(QStringLiteral("entity_id")).toString(), QStringLiteral("enterprise_restore_mode"));
}

TEST_F(DeltaSyncTest, ARemoteBatchIsAppliedOnceAndConflictsKeepLocalValues)
{
    const Customer mine = addCustomer(QStringLiteral("Mine"));
    // The first event's row claims id 7 and has an extra field "nope". The record must still land
    // under its entity_id, 500, and the extra field must not stop it. The second event targets the
    // customer whose insert is still waiting in the outbox, so the two sides have both changed it.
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
    // Writes made by applying a remote batch must not be captured as local changes. Otherwise the
    // device would send the record straight back as its own edit.
    EXPECT_EQ(count(QStringLiteral("sync_change_outbox"), QStringLiteral("entity_type = 'customers' AND entity_id = '500'")), 0);

    // The same batch id a second time is a no-op, even with the revision map left empty. Without
    // that, a repeated delivery would record the conflict for Mine twice.
    EXPECT_TRUE(db().applyRemoteDeltaBatch(QStringLiteral("b-1"), QStringLiteral("dev-2"), {}, batch, QStringLiteral("h"), 12).isEmpty());
    EXPECT_EQ(db().openSyncConflictCount(), 1);
    // Passing true keeps this device's values.
    db().resolveOpenSyncConflicts(true);
    EXPECT_EQ(db().openSyncConflictCount(), 0);
    // Change capture has to be on again after applying and settling, or later local edits would go
    // unrecorded. The default of 0 means that a missing setting also counts as not suspended.
    EXPECT_EQ(db().getSetting(QStringLiteral("sync_capture_suspended"), QStringLiteral("0")), QStringLiteral("0"));
}

TEST_F(DeltaSyncTest, OneUnsafeEventRollsTheWholeBatchBack)
{
    // The acceptable customer stands before the refused table on purpose: its absence afterwards
    // shows that the batch is undone as a whole, and not merely stopped at the bad event.
    const QJsonObject batch = batchOf(QJsonArray{
        upsert(QStringLiteral("customers"), QStringLiteral("600"), QJsonObject{{QStringLiteral("name"), QStringLiteral("A")}}),
        upsert(QStringLiteral("accounting_journal"), QStringLiteral("1"), QJsonObject{}),
    });
    EXPECT_EQ(messageOf([&] { db().applyRemoteDeltaBatch(QStringLiteral("b-2"), {}, {}, batch, {}, 1); }),
              "Unsafe Delta Sync entity: accounting_journal");
    EXPECT_EQ(count(QStringLiteral("customers"), QStringLiteral("id = 600")), 0);
    // A refused batch must not be marked as applied. If it were, a later delivery under the same
    // id would be skipped as already done.
    EXPECT_EQ(count(QStringLiteral("sync_applied_batches")), 0);
    EXPECT_EQ(messageOf([&] {
                  // The settings table itself may be synced, so the refusal here depends on the
                  // key. It is the incoming counterpart of keeping protected settings out of the
                  // export.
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
    // The order gets a line that points at it, so the test can tell an update in place from a
    // delete followed by an insert. Replacing the parent row could remove the line or break its
    // reference.
    sql::exec(raw(), QStringLiteral("INSERT INTO purchase_orders(po_no, supplier_id, supplier_name, status, order_date) "
                                    "VALUES ('PO-7', ?, 'Mill', 'draft', '2026-12-01T10:00:00')"),
              {*mill.id});
    const qint64 orderId = sql::lastInsertId(raw());
    sql::exec(raw(), QStringLiteral("INSERT INTO purchase_order_items(purchase_order_id, product_id, product_name, ordered_qty, "
                                    "unit_cost) VALUES (?, ?, 'Flour', 5, 2)"),
              {orderId, *flour.id});
    // Without this the order's own insert would still be pending, and the incoming approval would
    // be a conflict instead of an update.
    db().clearSyncChangeOutbox();

    // The order as another device sends it after approving it: every column, a new status.
    QJsonObject order;
    // Copies the stored row column by column, so the event holds the primary key and the unchanged
    // values as well. Only the status differs, which makes any other effect on the order or its
    // line the work of the upsert.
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
    // Sends customer 700 under a given name. The revision serves both as the record's entry in the
    // map and as the batch's own number. Each call needs a new batch id, because a repeated id
    // would be skipped before the revisions mattered.
    const auto apply = [&](const QString &batch, qint64 revision, const QString &name) {
        return db().applyRemoteDeltaBatch(batch, QStringLiteral("dev-2"), {{QStringLiteral("customers::700"), revision}},
                                          batchOf(QJsonArray{upsert(QStringLiteral("customers"), QStringLiteral("700"),
                                                                    QJsonObject{{QStringLiteral("name"), name}})}),
                                          QStringLiteral("h-") + batch, revision);
    };
    EXPECT_TRUE(apply(QStringLiteral("b-new"), 8, QStringLiteral("Newer")).isEmpty());
    // Nothing on this device is waiting to be sent, so the conflict comes from the revisions
    // alone: 5 arrives after 8 has been stored. Late delivery must not undo the newer name.
    const auto conflicts = apply(QStringLiteral("b-old"), 5, QStringLiteral("Older"));
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.first().remoteEntityRevision, 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM customers WHERE id = 700")).toString(), QStringLiteral("Newer"));
    // The refused payload is kept whole with the conflict. Settling by the remote side later has
    // nothing else to write from.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT remote_payload_json FROM sync_conflicts WHERE status = 'open'"))
                    .toString()
                    .contains(QStringLiteral("Older")));
    // Settling it by the remote record writes the stored payload.
    EXPECT_EQ(delta_sync::resolveOpenDeltaConflicts(db(), false), 1);
    // An explicit choice of the remote record outranks the revision order, so the name from
    // revision 5 replaces the one from revision 8.
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM customers WHERE id = 700")).toString(), QStringLiteral("Older"));
    EXPECT_EQ(db().openSyncConflictCount(), 0);
}

TEST_F(DeltaSyncTest, RevisionsBeyondTheWholeRangeAreRefusedWithTheirValue)
{
    // 1e30 lies far beyond the qint64 maximum of about 9.2e18, so it has no whole-number form to
    // store. The acknowledgement must refuse it and quote the value as it came, not store a
    // converted or default number.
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
    // Up to 2^53, or 9007199254740992, a double holds every whole number exactly. The next one,
    // 9007199254740993, would round back to 2^53, so two different revisions could look equal
    // after passing through a JSON number.
    const qint64 largest = qint64(1) << 53;
    // The order matters. The refused values come first and leave the record untouched, then 0 and
    // 2^53 are applied in rising order so that neither is older than what is stored. The last one
    // leaves 2^53 as the record's revision, which the local edit after the loop builds on.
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
        // Taken anew in each round, since accepted rounds do change the data. A refused revision
        // must leave the database equal to this copy, which is stronger than checking the one
        // customer.
        const auto before = snapshot();
        // Each round needs its own batch id, or an accepted batch would make the following one a
        // skipped repeat.
        ++batch;
        const std::string error = messageOf([&] {
            db().applyRemoteDeltaBatch(QStringLiteral("b-%1").arg(batch), QStringLiteral("peer"), {{key, c.revision}},
                                       batchOf({renamed}), QStringLiteral("h"), batch);
        });
        if (c.accepted) {
            EXPECT_EQ(error, "no failure");
            continue;
        }
        // The message must show the exact digits. For the smallest qint64 that is
        // -9223372036854775808, which a detour through a double could not promise for values such
        // as 2^53 + 1.
        EXPECT_EQ(error, "Delta Sync entity revision is out of range: " + std::to_string(c.revision));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(count(QStringLiteral("sync_applied_batches"), QStringLiteral("batch_id = ?"),
                        {QStringLiteral("b-%1").arg(batch)}),
                  0);
    }
    // From the largest revision a local edit counts up, never round to a negative number.
    sql::exec(raw(), QStringLiteral("UPDATE customers SET phone = '0750' WHERE id = ?"), {*dara.id});
    // The edit counts on from the applied revision: 9007199254740992 becomes 9007199254740993, not
    // one more than the small count left by the customer's insert. The limit holds for revisions
    // that arrive, while the local count may pass it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT local_revision FROM sync_entity_revisions WHERE entity_type = 'customers' "
                                    "AND entity_id = ?"),
                     {QString::number(*dara.id)})
                  .toLongLong(),
              largest + 1);
    const QJsonArray events = exportedFor(QStringLiteral("customers"));
    // One event, because the outbox was cleared after the insert and the applied batches added
    // nothing to it. Only the phone edit is pending.
    ASSERT_EQ(events.size(), 1);
    EXPECT_GT(events.first().toObject().value(QStringLiteral("local_revision")).toInteger(), 0);

    // An acknowledgement that carries such a revision as text is refused too.
    const QJsonObject accepted{{QStringLiteral("event_id"), events.first().toObject().value(QStringLiteral("event_id"))},
                               {QStringLiteral("entity_type"), QStringLiteral("customers")},
                               {QStringLiteral("entity_id"), QString::number(*dara.id)},
                               {QStringLiteral("local_revision"), largest + 1},
                               {QStringLiteral("entity_revision"), QStringLiteral("9223372036854775807")}};
    // Written as text, the digits reach the check unrounded as 2^63 - 1. That value fits a qint64,
    // so it is the range limit that has to refuse it and not a failed conversion.
    EXPECT_EQ(messageOf([&] { db().acknowledgeDeltaEvents(QJsonArray{accepted}); }),
              "Delta Sync entity revision is out of range: 9223372036854775807");
    // A refused acknowledgement leaves the edit pending, so it will still be sent.
    EXPECT_EQ(db().pendingSyncChangeCount(), 1);
}

TEST_F(DeltaSyncTest, ARemoteRecordTakingAUniqueValueHeldHereWaitsAsAConflictAndTheBatchStillLands)
{
    // The local wallet and the incoming wallet 900 share the name Safe but differ in kind, Cash
    // here and Bank there. The kind is what shows later whose values were kept.
    sql::exec(raw(), QStringLiteral("INSERT INTO wallets(name, kind) VALUES ('Safe', 'Cash')"));
    const qint64 safe = sql::lastInsertId(raw());
    db().clearSyncChangeOutbox();
    // The clashing wallet comes before an unrelated customer. If the clash ended the batch,
    // customer 800 would be missing.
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
    // The batch counts as applied although one of its records is only held. The held record lives
    // on in its conflict, so the batch need not be delivered again.
    EXPECT_EQ(count(QStringLiteral("sync_applied_batches"), QStringLiteral("batch_id = 'b-clash'")), 1);
    // This table has to be empty once the batch is done; rows left in it would carry over into the
    // next one.
    EXPECT_EQ(count(QStringLiteral("sync_batch_inserts")), 0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT remote_payload_json FROM sync_conflicts WHERE entity_id = '900'"))
                    .toString()
                    .contains(QStringLiteral("Bank")));
    // Neither holding the wallet nor landing the customer may look like a local edit.
    EXPECT_EQ(db().pendingSyncChangeCount(), 0);

    // Adopting the remote records cannot take the name either: this device's wallet stays, and the
    // conflict is closed as kept here, its remote payload still on record.
    EXPECT_EQ(delta_sync::resolveOpenDeltaConflicts(db(), false), 1);
    EXPECT_EQ(db().openSyncConflictCount(), 0);
    EXPECT_EQ(count(QStringLiteral("wallets"), QStringLiteral("id = 900")), 0);
    // The status records what actually happened and not what was asked for. The call chose the
    // remote side, but the name was still taken, so the conflict closes as local_kept instead of
    // failing or staying open.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM sync_conflicts WHERE entity_id = '900'")).toString(),
              QStringLiteral("local_kept"));
}

TEST_F(DeltaSyncTest, OtherBrokenRulesOfARemoteRecordStillRollTheBatchBack)
{
    // A null wallet name does not collide with a value held on this device, so it cannot wait for
    // someone to choose a side. Customer 801 goes first to show that its write is undone with the
    // rest.
    const QJsonObject batch = batchOf(QJsonArray{
        upsert(QStringLiteral("customers"), QStringLiteral("801"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Lost")}}),
        upsert(QStringLiteral("wallets"), QStringLiteral("901"), QJsonObject{{QStringLiteral("name"), QJsonValue::Null}}),
    });
    // Checks only that the batch is refused; the wording of this error is not fixed here.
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
    // References are judged once the whole batch is in. In the first case the line is briefly
    // without its order, which follows and makes it valid. In the second nothing ever supplies
    // order 960, so the batch is undone and no line remains.
    const Case cases[] = {
        {"line, then its order", QJsonArray{line, order}, "no failure", 1},
        {"line alone", QJsonArray{line}, "Delta Sync produced 1 foreign-key violation(s)", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the round before, the line ahead of the order it points at. If order 960 stayed,
        // the line sent alone would find it and the second case would no longer test a missing
        // document.
        sql::exec(raw(), QStringLiteral("DELETE FROM purchase_order_items WHERE id = 950"));
        sql::exec(raw(), QStringLiteral("DELETE FROM purchase_orders WHERE id = 960"));
        // The deletes above may be captured as local changes to the very ids the next batch
        // brings, which would turn its events into conflicts.
        db().clearSyncChangeOutbox();
        // The case name doubles as the batch id, so two cases must not share a name.
        EXPECT_EQ(messageOf([&] {
                      db().applyRemoteDeltaBatch(QString::fromLatin1(c.name), QStringLiteral("dev-2"), {}, batchOf(c.events),
                                                 QStringLiteral("h"), 2);
                  }),
                  c.failure);
        EXPECT_EQ(count(QStringLiteral("purchase_order_items"), QStringLiteral("id = 950")), c.lines);
    }
}

namespace {

// Has the same shape as an exported delete: the row is present but null.
QJsonObject removal(const QString &table, const QString &id)
{
    return QJsonObject{{QStringLiteral("entity_type"), table},
                       {QStringLiteral("entity_id"), id},
                       {QStringLiteral("operation"), QStringLiteral("delete")},
                       {QStringLiteral("row"), QJsonValue::Null}};
}

// The kind is Bank while the fixture's own wallet is Cash, so the two stay distinguishable when
// they share a name.
QJsonObject walletRow(const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("kind"), QStringLiteral("Bank")}};
}

// The wallet id decides what a test exercises: 900 is the wallet that may be held, and 999 exists
// nowhere. The number should differ between rows meant to exist side by side.
QJsonObject reconciliationOf(qint64 walletId, const QString &number)
{
    return QJsonObject{{QStringLiteral("reconciliation_no"), number},
                       {QStringLiteral("wallet_id"), walletId},
                       {QStringLiteral("statement_from"), QStringLiteral("2026-12-01")},
                       {QStringLiteral("statement_to"), QStringLiteral("2026-12-31")},
                       {QStringLiteral("status"), QStringLiteral("draft")},
                       {QStringLiteral("created_at"), QStringLiteral("2026-12-19T10:00:00")}};
}

// The sku decides whether the product lands. "SKU-Oil" is already taken by the fixture's product,
// while values such as "SKU-920" are free.
QJsonObject productRow(const QString &sku)
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Product ") + sku},
                       {QStringLiteral("sku"), sku},
                       {QStringLiteral("sale_price"), 10},
                       {QStringLiteral("cost_price"), 5}};
}

// A shop whose own wallet "Safe" and product "SKU-Oil" hold the names another device's records take.
class HeldRecordTest : public DeltaSyncTest
{
protected:
    // The base set-up runs first because the statements after it need its database. The outbox is
    // cleared last, so that the records seeded here do not count as unsent edits when a batch
    // arrives.
    void SetUp() override
    {
        DeltaSyncTest::SetUp();
        sql::exec(raw(), QStringLiteral("INSERT INTO wallets(name, kind) VALUES ('Safe', 'Cash')"));
        localWallet = sql::lastInsertId(raw());
        addProduct(QStringLiteral("Oil"), 0);
        mainWarehouse = scalar(QStringLiteral("SELECT id FROM warehouses WHERE code = 'MAIN'")).toLongLong();
        db().clearSyncChangeOutbox();
    }

    // Applies events as they would come from another device, without entity revisions, and returns
    // the conflicts they caused. The server revision rises with each call, but the batch id is the
    // caller's to keep unique within a test.
    QList<DatabaseService::DeltaConflict> apply(const QString &batchId, const QJsonArray &events)
    {
        return db().applyRemoteDeltaBatch(batchId, QStringLiteral("dev-2"), {}, batchOf(events), QStringLiteral("h-") + batchId,
                                          ++serverRevision);
    }

    // For batches expected to be refused. The server revision advances here too, since it is
    // raised before the apply call can throw.
    std::string applyFailure(const QString &batchId, const QJsonArray &events)
    {
        return messageOf([&] { apply(batchId, events); });
    }

    // A record can gather several conflicts over time, so the highest id is taken to read the
    // latest outcome.
    QString statusOf(const QString &table, const QString &id)
    {
        return scalar(QStringLiteral("SELECT status FROM sync_conflicts WHERE entity_type = ? AND entity_id = ? "
                                     "ORDER BY id DESC LIMIT 1"),
                      {table, id})
            .toString();
    }

    // The warehouse is a real local one, which leaves the product as the only reference that can
    // be missing.
    QJsonObject lotOf(qint64 productId) const
    {
        return QJsonObject{{QStringLiteral("lot_no"), QStringLiteral("L-1")},
                           {QStringLiteral("product_id"), productId},
                           {QStringLiteral("warehouse_id"), mainWarehouse},
                           {QStringLiteral("quantity_received"), 4},
                           {QStringLiteral("quantity_available"), 4},
                           {QStringLiteral("created_at"), QStringLiteral("2026-12-19T10:00:00")}};
    }

    static QJsonObject lotMovementOf(qint64 lotId)
    {
        return QJsonObject{{QStringLiteral("lot_id"), lotId},
                           {QStringLiteral("movement_type"), QStringLiteral("receipt")},
                           {QStringLiteral("source_type"), QStringLiteral("supplier_bill")},
                           {QStringLiteral("quantity"), 4},
                           {QStringLiteral("movement_date"), QStringLiteral("2026-12-19T10:00:00")}};
    }

    qint64 localWallet = 0;
    qint64 mainWarehouse = 0;
    // The test framework builds a new fixture object for each test, so this count starts again
    // from 0 every time.
    qint64 serverRevision = 0;
};

} // namespace

TEST_F(HeldRecordTest, RowsOfAHeldRecordWaitWithItAndTheRestOfTheLaterBatchLands)
{
    // Wallet 900 cannot land because its name is taken, so it becomes an open conflict. The rest
    // of the test depends on that, hence the assertion that stops it.
    ASSERT_EQ(apply(QStringLiteral("b-wallet"), {upsert(QStringLiteral("wallets"), QStringLiteral("900"), walletRow(QStringLiteral("Safe")))})
                  .size(),
              1);

    // Reconciliation 910 points at wallet 900, which is not in the wallets table but is known as a
    // held record. The missing reference is therefore explained, and the row waits as a conflict
    // of its own while product 920 lands.
    const auto conflicts = apply(QStringLiteral("b-rows"), {
        upsert(QStringLiteral("bank_reconciliations"), QStringLiteral("910"), reconciliationOf(900, QStringLiteral("BR-910"))),
        upsert(QStringLiteral("products"), QStringLiteral("920"), productRow(QStringLiteral("SKU-920"))),
    });
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.first().entityType, QStringLiteral("bank_reconciliations"));
    EXPECT_EQ(conflicts.first().entityId, QStringLiteral("910"));
    EXPECT_EQ(count(QStringLiteral("products"), QStringLiteral("id = 920")), 1);
    EXPECT_EQ(count(QStringLiteral("bank_reconciliations"), QStringLiteral("id = 910")), 0);
    EXPECT_EQ(count(QStringLiteral("sync_applied_batches"), QStringLiteral("batch_id = 'b-rows'")), 1);
    // The wallet from the first batch and the reconciliation from the second.
    EXPECT_EQ(db().openSyncConflictCount(), 2);
    const QVariantMap held = row(QStringLiteral("SELECT * FROM sync_conflicts WHERE entity_type = 'bank_reconciliations'"));
    // The note names the awaited record in the same "table::id" form as the revision map keys.
    EXPECT_EQ(held.value(QStringLiteral("resolution_note")).toString(), QStringLiteral("Waits for wallets::900"));
    EXPECT_TRUE(held.value(QStringLiteral("remote_payload_json")).toString().contains(QStringLiteral("BR-910")));
    EXPECT_EQ(db().pendingSyncChangeCount(), 0);
    EXPECT_EQ(db().getSetting(QStringLiteral("sync_capture_suspended"), QStringLiteral("0")), QStringLiteral("0"));

    // Sync goes on: the next batch lands as usual.
    EXPECT_TRUE(apply(QStringLiteral("b-next"), {upsert(QStringLiteral("customers"), QStringLiteral("930"),
                                                        QJsonObject{{QStringLiteral("name"), QStringLiteral("Next")}})})
                    .isEmpty());
    EXPECT_EQ(count(QStringLiteral("customers"), QStringLiteral("id = 930")), 1);
}

TEST_F(HeldRecordTest, AChainOfRowsWaitsBehindAHeldProductWhateverTheOrderAndBatches)
{
    // Only the product clashes, over its sku. The lot fails because product 921 is absent, and the
    // movement because lot 931 is absent, so holding one record has to spread two steps down the
    // chain.
    const QJsonObject product = upsert(QStringLiteral("products"), QStringLiteral("921"), productRow(QStringLiteral("SKU-Oil")));
    const QJsonObject lot = upsert(QStringLiteral("inventory_lots"), QStringLiteral("931"), lotOf(921));
    const QJsonObject movement = upsert(QStringLiteral("inventory_lot_movements"), QStringLiteral("941"), lotMovementOf(931));
    const QJsonObject other = upsert(QStringLiteral("customers"), QStringLiteral("951"),
                                     QJsonObject{{QStringLiteral("name"), QStringLiteral("Unrelated")}});
    struct Case {
        const char *name;
        QList<QJsonArray> batches;
    };
    // The same four events each time. With the movement first, its lot is not yet known to be held
    // when it is read; with separate batches, the parent was held by an earlier call. Both must
    // end as the plain order does.
    const Case cases[] = {
        {"product, lot and movement in one batch", {QJsonArray{product, lot, movement, other}}},
        {"movement first", {QJsonArray{movement, other, lot, product}}},
        {"one batch each", {QJsonArray{product}, QJsonArray{lot}, QJsonArray{movement, other}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Customer 951 is the only one of the four that ever lands, so it is the only business row
        // to remove. Clearing the conflicts makes the next round hold the product again from
        // nothing.
        sql::exec(raw(), QStringLiteral("DELETE FROM customers WHERE id = 951"));
        sql::exec(raw(), QStringLiteral("DELETE FROM sync_conflicts"));
        // The delete of customer 951 would otherwise be a pending edit and make its next arrival a
        // conflict, raising the count of held records to 4.
        db().clearSyncChangeOutbox();
        int held = 0;
        int batch = 0;
        for (const QJsonArray &events : c.batches)
            held += apply(QStringLiteral("%1-%2").arg(QLatin1String(c.name)).arg(++batch), events).size();
        // Summed over the batches of a case, so one batch holding three and three batches holding
        // one each give the same total.
        EXPECT_EQ(held, 3);
        EXPECT_EQ(count(QStringLiteral("customers"), QStringLiteral("id = 951")), 1);
        EXPECT_EQ(count(QStringLiteral("inventory_lots"), QStringLiteral("id = 931")), 0);
        EXPECT_EQ(count(QStringLiteral("inventory_lot_movements"), QStringLiteral("id = 941")), 0);
        // A row waits for its direct parent and not for the head of the chain: the movement names
        // the lot, and the lot names the product.
        EXPECT_EQ(scalar(QStringLiteral("SELECT resolution_note FROM sync_conflicts WHERE entity_type = 'inventory_lot_movements'"))
                      .toString(),
                  QStringLiteral("Waits for inventory_lots::931"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT resolution_note FROM sync_conflicts WHERE entity_type = 'inventory_lots'")).toString(),
                  QStringLiteral("Waits for products::921"));
    }
}

TEST_F(HeldRecordTest, SettlingAHeldRecordAppliesTheRowsWaitingForItOrKeepsThemAwayWithIt)
{
    struct Case {
        const char *name;
        bool freeTheName;     // the shop renames its own wallet before settling
        bool arrivesRenamed;  // a later batch brings the wallet under a free name
        bool keepLocal;
        bool walletHere;
        QString walletStatus;
        QString rowStatus;
    };
    // The waiting rows follow the wallet's presence and not the side chosen. In the last case the
    // device's side is kept, so the old wallet conflict closes as local_kept, yet wallet 900 has
    // since arrived as "Safe 2" and the rows can be written. In the second the remote side is
    // chosen, but the name is still taken, so wallet and rows stay away together.
    const Case cases[] = {
        {"name freed, cloud kept", true, false, false, true, QStringLiteral("remote_kept"), QStringLiteral("remote_kept")},
        {"name still held, cloud kept", false, false, false, false, QStringLiteral("local_kept"), QStringLiteral("local_kept")},
        {"name still held, device kept", false, false, true, false, QStringLiteral("local_kept"), QStringLiteral("local_kept")},
        {"wallet arrived renamed, device kept", false, true, true, true, QStringLiteral("local_kept"),
         QStringLiteral("remote_kept")},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        // Statement lines go before the reconciliations they point at, and both before wallet 900
        // below, so that no delete leaves a row without its parent. Clearing the revisions keeps
        // one round's history out of the next.
        for (const char *table : {"bank_statement_lines", "bank_reconciliations", "sync_conflicts", "sync_entity_revisions"})
            sql::exec(raw(), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        sql::exec(raw(), QStringLiteral("DELETE FROM wallets WHERE id = 900"));
        // Takes back the rename of the first case; otherwise the name would be free and wallet 900
        // would simply land.
        sql::exec(raw(), QStringLiteral("UPDATE wallets SET name = 'Safe' WHERE id = ?"), {localWallet});
        db().clearSyncChangeOutbox();

        const QString tag = QString::number(round);
        apply(QStringLiteral("wallet-") + tag, {upsert(QStringLiteral("wallets"), QStringLiteral("900"), walletRow(QStringLiteral("Safe")))});
        QJsonObject line{{QStringLiteral("reconciliation_id"), 910},
                         {QStringLiteral("line_no"), 1},
                         {QStringLiteral("transaction_date"), QStringLiteral("2026-12-02")},
                         {QStringLiteral("amount"), 250}};
        // The statement line comes ahead of its reconciliation, and that one points at the held
        // wallet. Both must wait, giving two conflicts in addition to the wallet's own.
        ASSERT_EQ(apply(QStringLiteral("rows-") + tag,
                        {upsert(QStringLiteral("bank_statement_lines"), QStringLiteral("915"), line),
                         upsert(QStringLiteral("bank_reconciliations"), QStringLiteral("910"),
                                reconciliationOf(900, QStringLiteral("BR-910")))})
                      .size(),
                  2);
        // An open conflict for wallet 900 does not block a later version of it. Under a free name
        // it lands at once and without a new conflict.
        if (c.arrivesRenamed) {
            EXPECT_TRUE(apply(QStringLiteral("renamed-") + tag, {upsert(QStringLiteral("wallets"), QStringLiteral("900"),
                                                                        walletRow(QStringLiteral("Safe 2")))})
                            .isEmpty());
        }
        // Done only after the rows are waiting, so freeing the name by itself applies nothing; the
        // settling call has to try the stored payloads again.
        if (c.freeTheName)
            sql::exec(raw(), QStringLiteral("UPDATE wallets SET name = 'Safe (shop)' WHERE id = ?"), {localWallet});

        // Settling must not throw even where a payload cannot be written. Such a record is closed
        // as local_kept, so the open count reaches zero in each case.
        EXPECT_EQ(messageOf([&] { delta_sync::resolveOpenDeltaConflicts(db(), c.keepLocal); }), "no failure");
        EXPECT_EQ(db().openSyncConflictCount(), 0);
        EXPECT_EQ(count(QStringLiteral("wallets"), QStringLiteral("id = 900")), c.walletHere ? 1 : 0);
        // Both waiting rows share one fate, so a single expected count serves for the two. The
        // queries also test the parent id, which shows that the references arrived intact.
        const qint64 rows = c.rowStatus == QLatin1String("remote_kept") ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("bank_reconciliations"), QStringLiteral("id = 910 AND wallet_id = 900")), rows);
        EXPECT_EQ(count(QStringLiteral("bank_statement_lines"), QStringLiteral("id = 915 AND reconciliation_id = 910")), rows);
        EXPECT_EQ(statusOf(QStringLiteral("wallets"), QStringLiteral("900")), c.walletStatus);
        EXPECT_EQ(statusOf(QStringLiteral("bank_reconciliations"), QStringLiteral("910")), c.rowStatus);
        EXPECT_EQ(statusOf(QStringLiteral("bank_statement_lines"), QStringLiteral("915")), c.rowStatus);
        EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM wallets WHERE id = ?"), {localWallet}).toString(),
                  c.freeTheName ? QStringLiteral("Safe (shop)") : QStringLiteral("Safe"));
    }
}

TEST_F(HeldRecordTest, ARowOfARecordKeptAwayAtSettlingStillWaitsInsteadOfStoppingSync)
{
    apply(QStringLiteral("b-wallet"), {upsert(QStringLiteral("wallets"), QStringLiteral("900"), walletRow(QStringLiteral("Safe")))});
    // The name is still taken, so this closes the conflict with the wallet kept away. From here on
    // wallet 900 is neither stored nor open, only remembered as a settled conflict.
    delta_sync::resolveOpenDeltaConflicts(db(), false);
    ASSERT_EQ(statusOf(QStringLiteral("wallets"), QStringLiteral("900")), QStringLiteral("local_kept"));

    // A closed conflict still explains the missing wallet, so the late reconciliation waits and
    // product 922 lands. If only open conflicts counted, this would be a foreign-key failure and
    // the batch would be refused.
    EXPECT_EQ(apply(QStringLiteral("b-late"), {
                  upsert(QStringLiteral("bank_reconciliations"), QStringLiteral("912"), reconciliationOf(900, QStringLiteral("BR-912"))),
                  upsert(QStringLiteral("products"), QStringLiteral("922"), productRow(QStringLiteral("SKU-922"))),
              }).size(),
              1);
    EXPECT_EQ(count(QStringLiteral("products"), QStringLiteral("id = 922")), 1);
    // The wallet is still absent, so the reconciliation is closed the same way, even though the
    // remote side was chosen.
    EXPECT_EQ(delta_sync::resolveOpenDeltaConflicts(db(), false), 1);
    EXPECT_EQ(statusOf(QStringLiteral("bank_reconciliations"), QStringLiteral("912")), QStringLiteral("local_kept"));
    EXPECT_EQ(count(QStringLiteral("bank_reconciliations"), QStringLiteral("id = 912")), 0);
}

TEST_F(HeldRecordTest, AReferenceToARecordHeldNowhereStillRefusesTheWholeBatch)
{
    apply(QStringLiteral("b-wallet"), {upsert(QStringLiteral("wallets"), QStringLiteral("900"), walletRow(QStringLiteral("Safe")))});
    // Gives the local wallet a row that depends on it, which the delete in the last case would
    // leave without its parent.
    sql::exec(raw(), QStringLiteral("INSERT INTO bank_reconciliations(reconciliation_no, wallet_id, statement_from, statement_to, "
                                    "created_at) VALUES ('BR-LOCAL', ?, '2026-12-01', '2026-12-31', '2026-12-19T09:00:00')"),
              {localWallet});
    db().clearSyncChangeOutbox();
    const QJsonObject product = upsert(QStringLiteral("products"), QStringLiteral("923"), productRow(QStringLiteral("SKU-923")));
    struct Case {
        const char *name;
        QJsonArray events;
        std::string failure;
    };
    // One unexplained reference refuses the batch. In the second case the row of held wallet 900
    // would have waited on its own, but beside a row of wallet 999 it is refused too and is
    // counted, hence 2 violations. In the third the wallet is removed by the batch itself and was
    // never held, so nothing explains the gap it leaves.
    const Case cases[] = {
        {"a row of a wallet that exists nowhere",
         {product, upsert(QStringLiteral("bank_reconciliations"), QStringLiteral("913"), reconciliationOf(999, QStringLiteral("BR-913")))},
         "Delta Sync produced 1 foreign-key violation(s)"},
        {"one row of the held wallet and one of no wallet",
         {upsert(QStringLiteral("bank_reconciliations"), QStringLiteral("910"), reconciliationOf(900, QStringLiteral("BR-910"))),
          product,
          upsert(QStringLiteral("bank_reconciliations"), QStringLiteral("913"), reconciliationOf(999, QStringLiteral("BR-913")))},
         "Delta Sync produced 2 foreign-key violation(s)"},
        {"a delete leaving a row of this device without its wallet",
         {product, removal(QStringLiteral("wallets"), QString::number(localWallet))},
         "Delta Sync produced 1 foreign-key violation(s)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must end where it began, so no clean-up is needed between rounds and product
        // 923 can be offered again each time.
        const auto before = snapshot();
        EXPECT_EQ(applyFailure(QString::fromLatin1(c.name), c.events), c.failure);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(count(QStringLiteral("sync_applied_batches"), QStringLiteral("batch_id = ?"), {QString::fromLatin1(c.name)}), 0);
        // The one open conflict is wallet 900 from the start of the test. A refused batch must not
        // leave conflicts behind for rows it had begun to hold.
        EXPECT_EQ(db().openSyncConflictCount(), 1);
        EXPECT_EQ(count(QStringLiteral("products"), QStringLiteral("id = 923")), 0);
    }
}
