#include "records_fixture.h"

#include <QCryptographicHash>

#include <cmath>

class AdminLog : public RecordsTest { };

TEST_F(AdminLog, EntriesChainAndAChangedRowIsReported)
{
    fund(cashIqd(), 500);
    for (int i = 0; i < 3; ++i)
        db().transferWalletBalanceFlexible(QStringLiteral(" Owner "), 10, 1, cashIqd(), QStringLiteral("move %1").arg(i), 1,
                                           walletNamed(QStringLiteral("FIB")));
    const QList<QVariantMap> rows = sql::select(raw(), QStringLiteral("SELECT * FROM admin_action_log ORDER BY id"));
    ASSERT_EQ(rows.size(), 3);
    QString previous;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap &entry = rows[i];
        EXPECT_EQ(entry.value(QStringLiteral("sequence_no")).toLongLong(), i + 1);
        EXPECT_EQ(entry.value(QStringLiteral("previous_hash")).toString(), previous);
        EXPECT_EQ(entry.value(QStringLiteral("actor")).toString(), QStringLiteral("Owner"));
        EXPECT_EQ(entry.value(QStringLiteral("hash_algorithm")).toString(), QStringLiteral("SHA-256"));
        const QString material = DatabaseService::_adminAuditHashMaterial(entry, i + 1, previous);
        EXPECT_EQ(entry.value(QStringLiteral("event_hash")).toString(),
                  QString::fromLatin1(QCryptographicHash::hash(material.toUtf8(), QCryptographicHash::Sha256).toHex()));
        previous = entry.value(QStringLiteral("event_hash")).toString();
    }
    EXPECT_TRUE(rows[0].value(QStringLiteral("created_at")).toString().startsWith(QStringLiteral("2026-03-05T10:00:00")));
    EXPECT_TRUE(db().verifyAdminAuditChain().isEmpty());

    sql::exec(raw(), QStringLiteral("UPDATE admin_action_log SET reason = 'edited' WHERE id = ?"), {rows[1].value(QStringLiteral("id"))});
    EXPECT_EQ(db().verifyAdminAuditChain(),
              QStringList{QStringLiteral("Admin audit chain mismatch at row %1").arg(rows[1].value(QStringLiteral("id")).toLongLong())});
}

TEST_F(AdminLog, NegativeZerosAreStoredAsZeroAndKeepTheChain)
{
    using core::JsonValue;
    sql::transaction(raw(), [&] {
        db()._insertAdminAction(raw(), QStringLiteral("adjust"), QStringLiteral("Owner"), 1, QStringLiteral("WT-1"),
                                QStringLiteral("wallet_transaction"),
                                JsonValue::object({{QStringLiteral("delta"), JsonValue(-0.0)},
                                                   {QStringLiteral("legs"), JsonValue::array({JsonValue(-0.0)})}}),
                                QStringLiteral("Zero"), {}, -0.0, -0.0);
    });
    const QVariantMap entry = row(QStringLiteral("SELECT * FROM admin_action_log"));
    EXPECT_EQ(entry.value(QStringLiteral("metadata_json")).toString(), QStringLiteral("{\"delta\":0.0,\"legs\":[0.0]}"));
    EXPECT_FALSE(std::signbit(entry.value(QStringLiteral("cash_effect")).toDouble()));
    EXPECT_TRUE(db().verifyAdminAuditChain().isEmpty());
}
