/*
 * Tests that the rows of the administrative log are bound together by hashes, so that later edits
 * and deletions show up. Rows are written through the service, then damaged with direct SQL, and
 * the verifier's messages are compared word for word.
 */
#include "ledger_fixture.h"

#include <QCryptographicHash>

// The hash chain of the administrative log.

namespace {

class AuditChain : public LedgerTest
{
protected:
    void record(qint64 id)
    {
        service().recordAdminAction(id, QStringLiteral("PUR-%1").arg(id),
                                    core::JsonValue::object({{QStringLiteral("supplier"), core::JsonValue("Sup")}}),
                                    QStringLiteral("wrong"), 2);
    }
};

TEST_F(AuditChain, FirstRowMaterialAndHash)
{
    record(7);
    const QVariantMap row = sql::selectOne(db(), QStringLiteral("SELECT * FROM admin_action_log"));
    // The hashed text is a JSON array that starts with the sequence number and the previous hash,
    // which is empty for the first row. Order and formatting count: the amount 2 enters as the
    // text 2.0, and the payload as an escaped string, not a nested object.
    const QString material = QStringLiteral(
        R"([1,"","purchase",7,"PUR-7","delete","wrong","","Manager","2.0","0.0","{\"supplier\":\"Sup\"}","2026-06-15T10:00:00.000"])");
    EXPECT_EQ(DatabaseService::_adminAuditHashMaterial(row, 1, QString()), material);
    EXPECT_EQ(row.value(QStringLiteral("sequence_no")).toLongLong(), 1);
    EXPECT_EQ(row.value(QStringLiteral("previous_hash")).toString(), QString());
    EXPECT_EQ(row.value(QStringLiteral("event_hash")).toString(),
              QStringLiteral("e0484587ee7141c11adba6f96e02108d5df6995bce34787d24070ad52fa1d1dc"));
    EXPECT_EQ(service().getAllAdminActionLog().first().entityNo, QStringLiteral("PUR-7"));
}

TEST_F(AuditChain, AnEditedRowIsReportedAloneADeletedRowReportsEveryLaterRow)
{
    for (qint64 id = 1; id <= 4; ++id)
        record(id);
    EXPECT_TRUE(service().verifyAdminAuditChain().isEmpty());
    // Read before any damage, so the positions and the expected count of 4 outlast the deletion.
    const QList<QVariantMap> rows = sql::select(db(), QStringLiteral("SELECT id FROM admin_action_log ORDER BY id"));
    const auto idAt = [&](int i) { return rows.at(i).value(QStringLiteral("id")).toLongLong(); };

    sql::exec(db(), QStringLiteral("UPDATE admin_action_log SET reason = 'edited' WHERE id = ?"), {idAt(1)});
    EXPECT_EQ(service().verifyAdminAuditChain(),
              QStringList{QStringLiteral("Admin audit chain mismatch at row %1").arg(idAt(1))});

    // Restoring the text makes the row match again, so the messages below come from the deletion
    // alone.
    sql::exec(db(), QStringLiteral("UPDATE admin_action_log SET reason = 'wrong' WHERE id = ?"), {idAt(1)});
    sql::exec(db(), QStringLiteral("DELETE FROM admin_action_log WHERE id = ?"), {idAt(1)});
    // The sequence number is part of the hashed text. With the second row gone, the rows numbered
    // 3 and 4 stand in places 2 and 3 and both are reported, while the head still records 4 rows
    // against 3.
    EXPECT_EQ(service().verifyAdminAuditChain(),
              (QStringList{QStringLiteral("Admin audit chain mismatch at row %1").arg(idAt(2)),
                           QStringLiteral("Admin audit chain mismatch at row %1").arg(idAt(3)),
                           QStringLiteral("Admin audit chain holds %1 rows but its head records %2")
                               .arg(rows.size() - 1)
                               .arg(rows.size())}));
}

} // namespace
