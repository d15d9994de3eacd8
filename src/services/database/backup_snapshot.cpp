/*
 * Writes the business data as one JSON snapshot, and decides which settings belong to the device
 * and stay out of it. exportBackupSnapshot first brings the ledger up to date and refuses to go on
 * while the accounts or the money amounts fail validation. It then streams the portable tables row
 * by row into a byte buffer and puts a header in front. The restore uses the same
 * _isProtectedLocalSettingKey test, so a protected setting is neither exported as a row nor taken
 * from a snapshot.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/number_text.h"
#include "services/database/portable_tables.h"
#include "services/database/sql.h"

#include <cmath>

namespace {

// Matched at the start of the key: "pin_" does not cover the bare key "pin", which is why that one
// is in the exact list below. "manager_finance_pin" has no closing underscore and so covers itself
// and longer keys alike.
const QLatin1String protectedPrefixes[] = {QLatin1String("cloud_"), QLatin1String("auth_"), QLatin1String("pin_"),
                                           QLatin1String("manager_finance_pin"), QLatin1String("enterprise_active_")};
const QLatin1String protectedKeys[] = {QLatin1String("enterprise_restore_mode"), QLatin1String("owner_email"),
                                       QLatin1String("owner_name"), QLatin1String("profile_setup_complete"),
                                       QLatin1String("pin")};

void appendJsonString(QByteArray &out, const QString &text)
{
    out += core::jsonQuote(text).toUtf8();
}

// One stored value as JSON: integers and reals keep their kind, non-finite reals become null.
void appendValue(QByteArray &out, const SQLite::Column &column)
{
    if (column.isInteger()) {
        out += QByteArray::number(qlonglong(column.getInt64()));
    } else if (column.isFloat()) {
        const double value = column.getDouble();
        if (!std::isfinite(value)) {
            out += "null";
            return;
        }
        // If the shortest text for 3.0 is "3", it is written as 3.0, while a text such as 1e21
        // already reads as a real and is left alone.
        QByteArray text = core::shortestNumberText(value).toLatin1();
        // Keep a real a real when it is read back.
        if (!text.contains('.') && !text.contains('e') && !text.contains('E'))
            text += ".0";
        out += text;
    } else if (column.isText()) {
        appendJsonString(out, QString::fromUtf8(column.getText()));
    } else if (column.isBlob()) {
        appendJsonString(out, QString::fromLatin1(
                                  QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes()).toBase64()));
    } else {
        out += "null";
    }
}

// The fallback applies only when the row is missing or its value is NULL. A stored empty text is
// returned as it is.
QString settingOr(SQLite::Database &db, const char *key, const QString &fallback)
{
    const QVariant value = sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = ?"),
                                       {QString::fromLatin1(key)});
    return value.isValid() && !value.isNull() ? value.toString() : fallback;
}

} // namespace

// The comparison is case-sensitive. Adding a key here changes both directions at once: it is no
// longer exported, and a restore keeps the local value instead of the file's.
bool DatabaseService::_isProtectedLocalSettingKey(const QString &key)
{
    for (const QLatin1String &prefix : protectedPrefixes)
        if (key.startsWith(prefix))
            return true;
    for (const QLatin1String &exact : protectedKeys)
        if (key == exact)
            return true;
    return false;
}

QByteArray DatabaseService::exportBackupSnapshot()
{
    // Comes before the validation so that the ledger is checked in its current state, not with
    // entries still outstanding.
    ensureAccountingLedgerCurrent();
    const QStringList ledgerIssues = validateAccountingIntegrity();
    if (!ledgerIssues.isEmpty())
        throw StateError(QStringLiteral("Backup blocked by accounting integrity: ") + ledgerIssues.join(QStringLiteral("; ")));
    // Unlike ledger issues, which stop the backup at once, money issues get one repair attempt.
    // The second validation decides; if anything remains, the export throws.
    QStringList moneyIssues = validateOperationalMoneyIntegrity();
    if (!moneyIssues.isEmpty()) {
        repairOperationalMoneyIntegrity(QStringLiteral("backup_checkpoint"));
        moneyIssues = validateOperationalMoneyIntegrity();
        if (!moneyIssues.isEmpty())
            throw StateError(QStringLiteral("Backup blocked by operational money integrity: ")
                             + moneyIssues.join(QStringLiteral("; ")));
    }

    SQLite::Database &db = database();
    // Built apart from the header because total_rows stands before the tables in the text but is
    // known only after the rows have been read.
    QByteArray tables = "{";
    qint64 totalRows = 0;
    bool firstTable = true;
    for (const QString &table : portable_tables::names()) {
        if (!firstTable)
            tables += ',';
        firstTable = false;
        appendJsonString(tables, table);
        tables += ":[";
        // A table that does not exist is still written, as an empty array, so the snapshot names
        // every portable table.
        if (sql::tableExists(db, table)) {
            const bool settings = table == QLatin1String("settings");
            bool firstRow = true;
            // The table name comes from the program's own list.
            SQLite::Statement statement(db, (QStringLiteral("SELECT * FROM ") + table).toStdString());
            const int columns = statement.getColumnCount();
            QList<QByteArray> names;
            for (int i = 0; i < columns; ++i)
                names << core::jsonQuote(QString::fromUtf8(statement.getColumnName(i))).toUtf8() + ':';
            // Stays -1 for tables other than settings, which turns the protected-key filter off
            // for them.
            int keyColumn = -1;
            if (settings)
                for (int i = 0; i < columns; ++i)
                    if (QString::fromUtf8(statement.getColumnName(i)) == QLatin1String("key"))
                        keyColumn = i;
            while (statement.executeStep()) {
                if (keyColumn >= 0) {
                    const SQLite::Column key = statement.getColumn(keyColumn);
                    // Skipping happens before the comma is written and before the row is counted,
                    // so a protected setting leaves neither a stray comma nor a gap in total_rows.
                    if (_isProtectedLocalSettingKey(key.isNull() ? QString() : QString::fromUtf8(key.getText())))
                        continue;
                }
                if (!firstRow)
                    tables += ',';
                firstRow = false;
                tables += '{';
                for (int i = 0; i < columns; ++i) {
                    if (i > 0)
                        tables += ',';
                    tables += names[i];
                    appendValue(tables, statement.getColumn(i));
                }
                tables += '}';
                ++totalRows;
            }
        }
        tables += ']';
    }
    tables += '}';

    // The format text must match the one restoreBackupSnapshot compares with, and database_schema
    // lets it refuse a snapshot newer than itself.
    QByteArray snapshot = "{\"format\":\"zelto_vizivoro_business_backup\",\"format_version\":1,\"database_schema\":";
    snapshot += QByteArray::number(schemaVersion);
    snapshot += ",\"created_at\":";
    appendJsonString(snapshot, core::Clock::nowUtc().toString(Qt::ISODateWithMs));
    snapshot += ",\"business_name\":";
    appendJsonString(snapshot, settingOr(db, "shop_name", QStringLiteral("Business")));
    snapshot += ",\"owner_name\":";
    // owner_name and owner_email are protected keys and so are missing from the settings rows;
    // they appear only here in the header, which the restore does not write back.
    appendJsonString(snapshot, settingOr(db, "owner_name", {}));
    snapshot += ",\"owner_email\":";
    appendJsonString(snapshot, settingOr(db, "owner_email", {}));
    snapshot += ",\"total_rows\":";
    snapshot += QByteArray::number(totalRows);
    snapshot += ",\"tables\":";
    snapshot += tables;
    snapshot += '}';
    return snapshot;
}
