/*
 * Appends rows to admin_action_log and replays the table to report where it departs from its
 * hashes. _insertAdminAction picks the next position from the last row and the stored head, hashes
 * the values it is about to store, inserts them and then moves the head. It opens no transaction
 * itself, so row and head stay together only if the caller holds one. Verification goes through
 * the same material and seal functions but writes nothing.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/json_text.h"
#include "platform/secure_store.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

#include <optional>

// The writer and the verifier of the hash-chained administrative action log: every row carries its
// position in the chain, the hash of the row before and the SHA-256 of its own material
// (_adminAuditHashMaterial, admin_audit_chain.cpp). The chain head (how many rows the chain holds
// and the hash of its last row) is kept a second time in a setting, written with each row, so that
// rows cut from the end are found. Where the secure store keeps secrets, the head is sealed with
// an HMAC under a key that lives only there: a chain re-hashed from the file alone, head included,
// no longer carries a valid seal. A file-only install has no such key, so someone who rewrites the
// rows and the head together stays unseen there.

namespace {

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A negative zero is stored and read back as 0, so it would hash differently on verification.
double withoutNegativeZero(double value)
{
    return value == 0 ? 0.0 : value;
}

// Rebuilds arrays and objects at every depth, because a negative zero may sit anywhere in the
// metadata: {"a":[-0.0]} comes back with a plain zero inside.
core::JsonValue withoutNegativeZero(const core::JsonValue &value)
{
    using core::JsonValue;
    switch (value.type()) {
    case JsonValue::Type::Real:
        return JsonValue(withoutNegativeZero(value.toReal()));
    case JsonValue::Type::Array: {
        JsonValue items = JsonValue::array();
        for (const JsonValue &item : value.items())
            items.append(withoutNegativeZero(item));
        return items;
    }
    case JsonValue::Type::Object: {
        JsonValue members = JsonValue::object();
        for (const JsonValue::Member &member : value.members())
            members.insert(member.first, withoutNegativeZero(member.second));
        return members;
    }
    default:
        return value;
    }
}

const QString kHeadKey = QStringLiteral("admin_audit_chain_head");
const QString kSealKeyName = QStringLiteral("zelto_admin_audit_seal_key_v1");

// rows is the sequence number of the last row, which equals the row count while the chain is
// whole. keyId and seal stay empty for a head written without a key.
struct ChainHead
{
    qint64 rows = 0;
    QString lastHash;
    QString keyId;
    QString seal;
};

// The id is the start of the secret's SHA-256. It is stored beside the seal to tell which key made
// it, without storing the key itself.
struct SealKey
{
    QByteArray secret;
    QString id;
};

// The sealing key of this device, read once per store. Creates it when asked and none exists; a
// store that refuses secrets gives none.
std::optional<SealKey> sealKey(bool create)
{
    struct Cached
    {
        SecureStore *store = nullptr;
        std::optional<SealKey> key;
        bool refused = false;
    };
    static Cached cached;
    SecureStore *store = &SecureStore::instance();
    // The cache belongs to one store object; a different instance starts with neither key nor
    // refusal.
    if (cached.store != store)
        cached = Cached{store, std::nullopt, false};
    // A refusal is remembered, so a store that threw is not asked again. A key that is merely
    // absent is not remembered, which lets a later call with create set still make one.
    if (cached.key || cached.refused)
        return cached.key;
    try {
        std::optional<QString> stored = store->read(kSealKeyName);
        // Only the writer asks for creation. If verification made a key, heads written before it
        // would at once be reported as unsealed.
        if ((!stored || stored->trimmed().isEmpty()) && create) {
            stored = QString::fromLatin1(core::crypto::randomBytes(32).toHex());
            store->write(kSealKeyName, *stored);
        }
        if (!stored || stored->trimmed().isEmpty())
            return std::nullopt;
        // A created key is 64 hex digits, which decode to 32 bytes. A stored value that decodes to
        // fewer than 16 bytes gives no key and is left in place, not replaced.
        const QByteArray secret = QByteArray::fromHex(stored->trimmed().toLatin1());
        if (secret.size() < 16)
            return std::nullopt;
        const QString id = QString::fromLatin1(core::crypto::sha256(secret).toHex().left(16));
        cached.key = SealKey{secret, id};
    } catch (const std::exception &) {
        cached.refused = true;
    }
    return cached.key;
}

QString sealOf(const SealKey &key, qint64 rows, const QString &lastHash)
{
    // Count and hash are sealed together, so neither can be swapped alone: 3 rows ending in hash
    // ab seal the text admin_action_log|3|ab.
    const QByteArray material = QByteArrayLiteral("admin_action_log|") + QByteArray::number(rows) + '|'
        + lastHash.toLatin1();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(material, key.secret, QCryptographicHash::Sha256).toHex());
}

std::optional<ChainHead> readHead(SQLite::Database &db)
{
    const QString text = DatabaseService::_readSetting(db, kHeadKey);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Text that is not a JSON object still gives a head, with rows at -1 and empty strings.
    // Verification then reports a mismatch instead of a missing head, while the next insert
    // ignores it, as -1 is below any new sequence number, and writes a proper one.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    ChainHead head;
    head.rows = static_cast<qint64>(object.value(QStringLiteral("rows")).toDouble(-1));
    head.lastHash = object.value(QStringLiteral("last_hash")).toString();
    head.keyId = object.value(QStringLiteral("key_id")).toString();
    head.seal = object.value(QStringLiteral("seal")).toString();
    return head;
}

void writeHead(SQLite::Database &db, qint64 rows, const QString &lastHash)
{
    core::JsonValue head = core::JsonValue::object({
        {QStringLiteral("rows"), core::JsonValue(rows)},
        {QStringLiteral("last_hash"), core::JsonValue(lastHash)},
    });
    // The head is built from nothing each time, so without a key no old seal lingers beside the
    // new count.
    if (const std::optional<SealKey> key = sealKey(true)) {
        head.insert(QStringLiteral("key_id"), core::JsonValue(key->id));
        head.insert(QStringLiteral("seal"), core::JsonValue(sealOf(*key, rows, lastHash)));
    }
    DatabaseService::_writeSetting(db, kHeadKey, head.toCompactText());
}

} // namespace

// Gives a log that already has rows its first head, taken from the last row as it stands. An
// existing head is left alone even when it disagrees with the rows, since replacing it would hide
// the loss of rows. An empty log gets none.
void DatabaseService::_adoptAdminAuditChainHead(SQLite::Database &db)
{
    if (!sql::tableExists(db, QStringLiteral("admin_action_log")) || readHead(db))
        return;
    const QVariantMap last = sql::selectOne(
        db, QStringLiteral("SELECT sequence_no, event_hash FROM admin_action_log "
                           "ORDER BY sequence_no DESC, id DESC LIMIT 1"));
    if (last.isEmpty())
        return;
    writeHead(db, store::integer(last, "sequence_no", 0), store::text(last, "event_hash"));
}

void DatabaseService::_insertAdminAction(SQLite::Database &db, const QString &action,
                                         const QString &actor, qint64 entityId,
                                         const QString &entityNo, const QString &entityType,
                                         const core::JsonValue &metadata, const QString &reason,
                                         const QString &note, double rawCashEffect, double rawStockEffect)
{
    const double cashEffect = withoutNegativeZero(rawCashEffect);
    const double stockEffect = withoutNegativeZero(rawStockEffect);
    const QVariantMap last = sql::selectOne(
        db, QStringLiteral("SELECT sequence_no, event_hash FROM admin_action_log "
                           "ORDER BY sequence_no DESC, id DESC LIMIT 1"));
    qint64 sequenceNo = last.isEmpty() ? 1 : store::integer(last, "sequence_no", 0) + 1;
    QString previousHash = last.isEmpty() ? QString() : store::text(last, "event_hash");
    // The chain goes on from its recorded head, so rows cut from the end leave a gap that stays.
    if (const std::optional<ChainHead> head = readHead(db); head && head->rows >= sequenceNo) {
        // Suppose the head records 10 and the last three rows are gone: the table would suggest 8,
        // but the new row gets 11 and the head's hash, and verification trips over the jump from 7
        // to 11. With nothing lost, the head says 10, the next number is 11 and this branch is not
        // taken.
        sequenceNo = head->rows + 1;
        previousHash = head->lastHash;
    }

    // Metadata that is not an object is stored as {}, the same text the hash material uses for a
    // null column.
    const core::JsonValue metadataObject
        = metadata.isObject() ? withoutNegativeZero(metadata) : core::JsonValue::object();
    // The trimmed and normalised values go into this map once, and both the hash and the insert
    // use them. Hashing the raw arguments instead would make verification fail, because it works
    // from the stored columns.
    QVariantMap row;
    row.insert(QStringLiteral("entity_type"), entityType);
    row.insert(QStringLiteral("entity_id"), entityId);
    row.insert(QStringLiteral("entity_no"), entityNo);
    row.insert(QStringLiteral("action"), action);
    row.insert(QStringLiteral("reason"), reason.trimmed());
    row.insert(QStringLiteral("note"), note.trimmed());
    row.insert(QStringLiteral("actor"), actor.trimmed());
    row.insert(QStringLiteral("cash_effect"), cashEffect);
    row.insert(QStringLiteral("stock_effect"), stockEffect);
    row.insert(QStringLiteral("metadata_json"), metadataObject.toCompactText());
    row.insert(QStringLiteral("created_at"), core::nowIsoLocal());
    const QString eventHash = sha256Hex(_adminAuditHashMaterial(row, sequenceNo, previousHash));

    sql::exec(db,
              QStringLiteral(
                  "INSERT INTO admin_action_log(entity_type, entity_id, entity_no, action, reason, "
                  "note, actor, cash_effect, stock_effect, metadata_json, created_at, sequence_no, "
                  "previous_hash, event_hash, hash_algorithm) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SHA-256')"),
              {row.value(QStringLiteral("entity_type")), row.value(QStringLiteral("entity_id")),
               row.value(QStringLiteral("entity_no")), row.value(QStringLiteral("action")),
               row.value(QStringLiteral("reason")), row.value(QStringLiteral("note")),
               row.value(QStringLiteral("actor")), cashEffect, stockEffect,
               row.value(QStringLiteral("metadata_json")), row.value(QStringLiteral("created_at")),
               sequenceNo, previousHash, eventHash});
    // Must follow every insert: a head left behind would make verification report a wrong row
    // count.
    writeHead(db, sequenceNo, eventHash);
}

// Returns one text per deviation and an empty list when the chain, its head and, where a key
// exists, its seal all agree.
QStringList DatabaseService::verifyAdminAuditChain()
{
    QStringList reports;
    qint64 expected = 1;
    QString previous;
    const QList<QVariantMap> rows = sql::select(
        database(), QStringLiteral("SELECT * FROM admin_action_log ORDER BY sequence_no ASC, id ASC"));
    for (const QVariantMap &row : rows) {
        // Uses the expected position, not the stored one, so a renumbered row fails on its hash as
        // well as on its number.
        const QString computed = sha256Hex(_adminAuditHashMaterial(row, expected, previous));
        if (store::integer(row, "sequence_no", 0) != expected
            || store::text(row, "previous_hash") != previous
            || store::text(row, "event_hash") != computed) {
            reports.append(QStringLiteral("Admin audit chain mismatch at row %1")
                               .arg(store::integer(row, "id", 0)));
        }
        // Goes on from the stored hash, not the computed one, so an edited note in row 3 is
        // reported once and row 4 can still match. A deleted row 3 is different: every later row
        // is then one off from its expected number and is reported.
        previous = store::text(row, "event_hash");
        ++expected;
    }

    const qint64 found = static_cast<qint64>(rows.size());
    const QString lastHash = rows.isEmpty() ? QString() : store::text(rows.last(), "event_hash");
    const std::optional<ChainHead> head = readHead(database());
    if (!head) {
        // An empty log without a head is the normal state before the first action, so it is not
        // reported.
        if (found > 0)
            reports.append(QStringLiteral("Admin audit chain head is missing"));
        return reports;
    }
    // The count is compared first, as a cut tail shows there: 7 rows found against 10 recorded.
    // The last hash is compared only when the counts agree, so one loss does not give two reports.
    if (head->rows != found)
        reports.append(QStringLiteral("Admin audit chain holds %1 rows but its head records %2").arg(found).arg(head->rows));
    else if (head->lastHash != lastHash)
        reports.append(QStringLiteral("Admin audit chain ends at another row than its head records"));
    // Without a key the seal cannot be checked, and a sealed head passes this part unreported.
    // With one, the key id is compared before the seal, because a seal made under another key
    // could not match and would look like tampering.
    if (const std::optional<SealKey> key = sealKey(false)) {
        if (head->seal.isEmpty())
            reports.append(QStringLiteral("Admin audit chain head is not sealed"));
        else if (head->keyId != key->id)
            reports.append(QStringLiteral("Admin audit chain head was sealed on another device"));
        else if (!core::crypto::constantTimeEquals(head->seal.toLatin1(), sealOf(*key, head->rows, head->lastHash).toLatin1()))
            reports.append(QStringLiteral("Admin audit chain head seal does not match"));
    }
    return reports;
}

