/*
 * Turns a log row into a fixed JSON array text and links the rows by the SHA-256 of that text. The
 * material starts with the sequence number and the previous hash, so each hash depends on the rows
 * before it. The backfill carries both values from row to row. Element order, escaping and number
 * format must not change, or stored hashes can no longer be reproduced.
 */
#include "services/database/database_service.h"

#include "core/number_text.h"
#include "services/database/sql.h"

#include <QCryptographicHash>

// The hash chain of the admin action log.

namespace {

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : text) {
        const ushort code = ch.unicode();
        switch (code) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case 8: out += QStringLiteral("\\b"); break;
        case 9: out += QStringLiteral("\\t"); break;
        case 10: out += QStringLiteral("\\n"); break;
        case 12: out += QStringLiteral("\\f"); break;
        case 13: out += QStringLiteral("\\r"); break;
        default:
            if (code < 32)
                out += QStringLiteral("\\u00%1").arg(code, 2, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString textOf(const QVariantMap &row, const char *column, const QString &fallback = {})
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? fallback : value.toString();
}

// Null and 0 give the same text, so they also hash alike.
QString numberTextOf(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return core::shortestNumberText(value.isNull() ? 0.0 : value.toDouble());
}

} // namespace

QString DatabaseService::_adminAuditHashMaterial(const QVariantMap &row, qint64 sequenceNo,
                                                 const QString &previousHash)
{
    const QVariant entityId = row.value(QStringLiteral("entity_id"));
    // Going through double gives the same whole number whether the id is held as integer, real or
    // numeric text. It is exact up to 2^53.
    const qint64 entity = entityId.isNull() ? 0 : static_cast<qint64>(entityId.toDouble());
    const QStringList elements = {
        QString::number(sequenceNo),
        jsonString(previousHash),
        jsonString(textOf(row, "entity_type")),
        QString::number(entity),
        jsonString(textOf(row, "entity_no")),
        jsonString(textOf(row, "action")),
        jsonString(textOf(row, "reason")),
        jsonString(textOf(row, "note")),
        jsonString(textOf(row, "actor")),
        jsonString(numberTextOf(row, "cash_effect")),
        jsonString(numberTextOf(row, "stock_effect")),
        jsonString(textOf(row, "metadata_json", QStringLiteral("{}"))),
        jsonString(textOf(row, "created_at")),
    };
    return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
}

void DatabaseService::_backfillAdminAuditChain(SQLite::Database &db)
{
    // Rows are numbered afresh from 1 in id order, whatever numbers or hashes they held before.
    // The first row gets an empty previous hash.
    const QList<QVariantMap> rows = sql::select(db, QStringLiteral("SELECT * FROM admin_action_log ORDER BY id ASC"));
    QString previous;
    qint64 sequence = 1;
    for (const QVariantMap &row : rows) {
        const QByteArray digest = QCryptographicHash::hash(
            _adminAuditHashMaterial(row, sequence, previous).toUtf8(), QCryptographicHash::Sha256);
        const QString hash = QString::fromLatin1(digest.toHex());
        sql::exec(db, QStringLiteral("UPDATE admin_action_log SET sequence_no = ?, previous_hash = ?, event_hash = ?, "
                                     "hash_algorithm = 'SHA-256' WHERE id = ?"),
                  {sequence, previous, hash, row.value(QStringLiteral("id"))});
        previous = hash;
        ++sequence;
    }
}
