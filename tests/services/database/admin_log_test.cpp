/*
 * Checks the hash chain of the admin action log. Wallet transfers append entries, a test then
 * changes the table or the stored head behind the program's back, and verifyAdminAuditChain must
 * name the damage. Each row holds the hash of the row before it, which exposes a single edit. A
 * cut end or a fully re-hashed chain still links up, so a separate head setting records the row
 * count and the last hash, sealed with a key from the secure store. That store must therefore be
 * installed before the first entry is written.
 */
#include "records_fixture.h"

#include "platform/secure_store.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

class AdminLog : public RecordsTest { };

TEST_F(AdminLog, EntriesChainAndAChangedRowIsReported)
{
    // The wallet gets enough for the transfers below. Funding writes no log entry itself, as the
    // count of three rows shows.
    fund(cashIqd(), 500);
    for (int i = 0; i < 3; ++i)
        db().transferWalletBalanceFlexible(QStringLiteral(" Owner "), 10, 1, cashIqd(), QStringLiteral("move %1").arg(i), 1,
                                           walletNamed(QStringLiteral("FIB")));
    const QList<QVariantMap> rows = sql::select(raw(), QStringLiteral("SELECT * FROM admin_action_log ORDER BY id"));
    ASSERT_EQ(rows.size(), 3);
    // Empty for the first row, which has no predecessor; after that it carries the stored hash
    // from row to row.
    QString previous;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap &entry = rows[i];
        EXPECT_EQ(entry.value(QStringLiteral("sequence_no")).toLongLong(), i + 1);
        EXPECT_EQ(entry.value(QStringLiteral("previous_hash")).toString(), previous);
        // The transfer was given the name with spaces around it; the log keeps it trimmed.
        EXPECT_EQ(entry.value(QStringLiteral("actor")).toString(), QStringLiteral("Owner"));
        EXPECT_EQ(entry.value(QStringLiteral("hash_algorithm")).toString(), QStringLiteral("SHA-256"));
        // Rebuilds the hashed text from the row as read back, with the expected number and
        // previous hash, so a value that changes on its way through the database would show up as
        // a different hash.
        const QString material = DatabaseService::_adminAuditHashMaterial(entry, i + 1, previous);
        EXPECT_EQ(entry.value(QStringLiteral("event_hash")).toString(),
                  QString::fromLatin1(QCryptographicHash::hash(material.toUtf8(), QCryptographicHash::Sha256).toHex()));
        previous = entry.value(QStringLiteral("event_hash")).toString();
    }
    EXPECT_TRUE(rows[0].value(QStringLiteral("created_at")).toString().startsWith(QStringLiteral("2026-03-05T10:00:00")));
    EXPECT_TRUE(db().verifyAdminAuditChain().isEmpty());

    // Changes a hashed column but none of the hashes. Only this row is reported: the third still
    // holds the second's stored hash, so its own link is intact.
    sql::exec(raw(), QStringLiteral("UPDATE admin_action_log SET reason = 'edited' WHERE id = ?"), {rows[1].value(QStringLiteral("id"))});
    EXPECT_EQ(db().verifyAdminAuditChain(),
              QStringList{QStringLiteral("Admin audit chain mismatch at row %1").arg(rows[1].value(QStringLiteral("id")).toLongLong())});
}

// A negative zero prints as -0.0 but equals 0.0. If it went into the hashed text and came back
// from the database without its sign, the chain would break with nobody having touched the row.
TEST_F(AdminLog, NegativeZerosAreStoredAsZeroAndKeepTheChain)
{
    using core::JsonValue;
    sql::transaction(raw(), [&] {
        // Passes negative zeros in three kinds of place: an object member, an array element and
        // plain amounts.
        db()._insertAdminAction(raw(), QStringLiteral("adjust"), QStringLiteral("Owner"), 1, QStringLiteral("WT-1"),
                                QStringLiteral("wallet_transaction"),
                                JsonValue::object({{QStringLiteral("delta"), JsonValue(-0.0)},
                                                   {QStringLiteral("legs"), JsonValue::array({JsonValue(-0.0)})}}),
                                QStringLiteral("Zero"), {}, -0.0, -0.0);
    });
    const QVariantMap entry = row(QStringLiteral("SELECT * FROM admin_action_log"));
    EXPECT_EQ(entry.value(QStringLiteral("metadata_json")).toString(), QStringLiteral("{\"delta\":0.0,\"legs\":[0.0]}"));
    // Needs signbit, since comparing with 0.0 would accept the negative zero as well.
    EXPECT_FALSE(std::signbit(entry.value(QStringLiteral("cash_effect")).toDouble()));
    EXPECT_TRUE(db().verifyAdminAuditChain().isEmpty());
}

// ---- The chain head: a cut end and a re-hashed chain ----

class AdminLogHead : public RecordsTest
{
protected:
    void SetUp() override
    {
        // Comes before the first transfer, so the head is sealed from the start with a key kept in
        // this store.
        SecureStore::setInstance(&store);
        fund(cashIqd(), 500);
        // Four entries, the number that the reports and heads in the tests below refer to.
        for (int i = 0; i < 4; ++i)
            db().transferWalletBalanceFlexible(QStringLiteral("Owner"), 10, 1, cashIqd(),
                                               QStringLiteral("move %1").arg(i), 1, walletNamed(QStringLiteral("FIB")));
        // The chain must verify before a test damages it; otherwise a later report could have
        // another cause.
        ASSERT_TRUE(db().verifyAdminAuditChain().isEmpty());
    }
    void TearDown() override { SecureStore::setInstance(nullptr); }

    void transfer()
    {
        db().transferWalletBalanceFlexible(QStringLiteral("Owner"), 10, 1, cashIqd(), QStringLiteral("later"), 1,
                                           walletNamed(QStringLiteral("FIB")));
    }
    // Removes the rows with the highest sequence numbers. What remains links up perfectly, so only
    // the head can tell that rows are gone.
    void cutLastRows(int rows)
    {
        sql::exec(raw(), QStringLiteral("DELETE FROM admin_action_log WHERE id IN "
                                        "(SELECT id FROM admin_action_log ORDER BY sequence_no DESC LIMIT ?)"),
                  {rows});
    }
    // An edit followed by the program's own re-hash of every row.
    void editAndRehash()
    {
        sql::exec(raw(), QStringLiteral("UPDATE admin_action_log SET reason = 'edited' WHERE sequence_no = 2"));
        // Computes the hashes of the rows anew but leaves the head as it was, which is why the
        // re-hash can be noticed.
        sql::transaction(raw(), [&] { DatabaseService::_backfillAdminAuditChain(raw()); });
    }
    // Reads the chain's present end, so after a re-hash it gives the new hash and not the one in
    // the head.
    QString lastHash()
    {
        return scalar(QStringLiteral("SELECT event_hash FROM admin_action_log ORDER BY sequence_no DESC LIMIT 1"))
            .toString();
    }
    // Uses the ordinary settings call, which needs no key: the head can be overwritten by whoever
    // can write to the database.
    void rewriteHead(const QString &text) { db().saveSetting(QStringLiteral("admin_audit_chain_head"), text); }

    InMemorySecureStore store;
};

TEST_F(AdminLogHead, RowsCutFromTheEndAreFoundAndStayFoundAfterTheNextEntry)
{
    // Two of four rows are left while the head still records 4.
    cutLastRows(2);
    EXPECT_EQ(db().verifyAdminAuditChain(),
              QStringList{QStringLiteral("Admin audit chain holds 2 rows but its head records 4")});

    // The new entry gets number 5, the head's 4 plus one, and not 3, which would close the gap and
    // hide the cut.
    transfer();
    const QVariantMap next = row(QStringLiteral("SELECT * FROM admin_action_log ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(next.value(QStringLiteral("sequence_no")).toLongLong(), 5) << "the chain goes on from its head";
    EXPECT_FALSE(db().verifyAdminAuditChain().isEmpty());
}

TEST_F(AdminLogHead, AnEditReHashedWithTheProgramsBackfillIsFound)
{
    // The new hash of row 2 runs through rows 3 and 4 by way of their previous hashes. The count
    // of 4 still agrees, so the last hash is what gives the edit away.
    editAndRehash();
    EXPECT_EQ(db().verifyAdminAuditChain(),
              QStringList{QStringLiteral("Admin audit chain ends at another row than its head records")});
}

// The forged heads agree with the edited chain in count and last hash, so only the seal, or its
// absence, can expose them.
TEST_F(AdminLogHead, AHeadRewrittenWithoutTheSecureStoreKeyIsFound)
{
    editAndRehash();
    const QString forged = QStringLiteral("{\"rows\":4,\"last_hash\":\"%1\"}").arg(lastHash());
    // The table is filled before the loop overwrites the head, so the guessed case can copy the
    // key id from the genuine one and fail on the seal itself. An empty setting counts as a
    // missing head.
    const struct {
        const char *name;
        QString head;
        QString report;
    } cases[] = {
        {"seal dropped", forged, QStringLiteral("Admin audit chain head is not sealed")},
        {"seal guessed",
         QStringLiteral("{\"rows\":4,\"last_hash\":\"%1\",\"key_id\":\"%2\",\"seal\":\"%3\"}")
             .arg(lastHash(), QJsonDocument::fromJson(db().getSetting(QStringLiteral("admin_audit_chain_head")).toUtf8())
                                  .object()
                                  .value(QStringLiteral("key_id"))
                                  .toString(),
                  QString(64, QLatin1Char('0'))),
         QStringLiteral("Admin audit chain head seal does not match")},
        {"head removed", QString(), QStringLiteral("Admin audit chain head is missing")},
    };
    for (const auto &c : cases) {
        rewriteHead(c.head);
        EXPECT_EQ(db().verifyAdminAuditChain(), QStringList{c.report}) << c.name;
    }
}

TEST_F(AdminLogHead, WithoutASecretStoreTheHeadIsUnsealedAndStillFindsACut)
{
    // A store that refuses secrets, as a machine without a keychain does.
    class RefusingStore : public InMemorySecureStore
    {
    public:
        // Reading and writing both throw, so a key can be neither found nor created.
        std::optional<QString> read(const QString &) override { throw StateError(QStringLiteral("no keychain")); }
        void write(const QString &, const QString &) override { throw StateError(QStringLiteral("no keychain")); }
    } refusing;
    SecureStore::setInstance(&refusing);
    // Starts over, because the database from SetUp already has four entries and a sealed head.
    freshDatabase();
    fund(cashIqd(), 100);
    transfer();
    transfer();
    const QJsonObject head
        = QJsonDocument::fromJson(db().getSetting(QStringLiteral("admin_audit_chain_head")).toUtf8()).object();
    // Two transfers make two rows; funding adds none here either.
    EXPECT_EQ(head.value(QStringLiteral("rows")).toInt(), 2);
    EXPECT_FALSE(head.contains(QStringLiteral("seal")));
    // An unsealed head is accepted with this store, while the test above has it reported when the
    // store works.
    EXPECT_TRUE(db().verifyAdminAuditChain().isEmpty());
    // One of two rows is left. The count in the head is enough to notice this, even without a
    // seal.
    cutLastRows(1);
    EXPECT_EQ(db().verifyAdminAuditChain(),
              QStringList{QStringLiteral("Admin audit chain holds 1 rows but its head records 2")});
}
