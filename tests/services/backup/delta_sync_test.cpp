#include "core/errors.h"
#include "services/database/records_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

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
