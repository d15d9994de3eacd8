/*
 * Carries the business data from the database to an encrypted file and back. Export takes the
 * snapshot bytes from the database, encrypts them, asks where to save and writes the file through
 * a temporary one. Import picks the bytes, decrypts them and brings the snapshot, whatever
 * accepted shape it has, into one normalised form with a summary. Decoding leaves the database
 * alone; its contents are replaced by a separate restore call, which takes the decoded result.
 * Checks on tables, rows and field names therefore run before the restore.
 */
#include "services/backup/backup_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_value_text.h"
#include "core/number_text.h"
#include "platform/file_dialogs.h"
#include "services/backup/backup_crypto_service.h"
#include "services/backup/snapshot_key_order.h"
#include "services/database/database_service.h"
#include "services/database/portable_tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// Ends the unwrapping in normalizeSnapshot and is written into its result. The envelope's purpose
// uses the same text.
const QString snapshotFormat = QStringLiteral("zelto_vizivoro_business_backup");
// Tried in this order at each level; the first key that holds an object wins.
const QStringList wrapperKeys = {QStringLiteral("snapshot"), QStringLiteral("backup"), QStringLiteral("data"),
                                 QStringLiteral("payload"), QStringLiteral("content")};
// A snapshot needs at least one of these. The order is also the one in which tables lying loose at
// the top level are checked.
const QStringList coreTables = {QStringLiteral("products"),  QStringLiteral("customers"), QStringLiteral("suppliers"),
                                QStringLiteral("wallets"),   QStringLiteral("invoices"),  QStringLiteral("purchases"),
                                QStringLiteral("settings")};
const QStringList fileExtensions = {QStringLiteral("zeltobackup"), QStringLiteral("qdbackup")};

// A table or field name: a lower-case letter, then up to 63 lower-case letters, digits or "_",
// and nothing after them (not even a line break).
bool isIdentifier(QStringView name)
{
    // The ranges are spelled out because QChar's own letter and digit tests also accept characters
    // outside ASCII. "sale_2" passes, "_sale" and "2sale" do not.
    if (name.isEmpty() || name.size() > 64 || name.front() < u'a' || name.front() > u'z')
        return false;
    return std::all_of(name.begin() + 1, name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}


// A key holding null counts as absent, so the fallbacks in normalizeSnapshot apply to it; an empty
// string counts as present.
bool present(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    return !value.isUndefined() && !value.isNull();
}

// An absent field is an error here, so callers with a default test present() first.
qint64 truncated(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    if (!value.isDouble())
        throw FormatError(QStringLiteral("The backup field %1 must be a number.").arg(key));
    return portable_tables::wholeNumber(value.toDouble(), key);
}

// The schema number of a snapshot; one beyond the whole-number range is named as written.
qint64 schemaNumber(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    // Caught before truncated(), so that a huge positive number is reported as a newer schema and
    // a huge negative one as invalid.
    if (value.isDouble() && std::isfinite(value.toDouble()) && std::fabs(value.toDouble()) > portable_tables::maxWholeNumber)
        throw FormatError(QStringLiteral("Backup schema %1 is %2.")
                              .arg(core::shortestNumberText(value.toDouble()),
                                   value.toDouble() > 0 ? QStringLiteral("newer than this application")
                                                        : QStringLiteral("not a valid schema version")));
    return truncated(map, key);
}

// A wrapper may hold the inner snapshot as an object or as a string of JSON text. Anything else
// gives nothing, and the caller goes on to the next key.
std::optional<QJsonObject> wrappedObject(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    // Ordinary text is turned away by its first visible character, without running the parser over
    // it.
    if (start >= text.size() || text.at(start) != QLatin1Char('{'))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

void writeBackupFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        throw FileSystemError(QStringLiteral("Could not create the folder ") + target.absolutePath());
    // The temporary file sits in the target's folder because rename() cannot move a file between
    // file systems. The name is fixed, so a leftover from an interrupted write is simply truncated
    // by the next one.
    const QString temporary = path + QStringLiteral(".zelto-writing");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileSystemError(file.errorString());
    // A short write counts as a failure. Up to the rename, each throw leaves the existing target
    // as it was. flush() must come before fsync(), which reaches only what Qt has already handed
    // to the system.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw FileSystemError(file.errorString());
    // Down to the disk before the old file goes.
    if (std::fflush(nullptr) != 0 || !file.handle() || ::fsync(file.handle()) != 0)
        throw FileSystemError(QStringLiteral("Could not flush the backup file to the disk."));
    file.close();
    // rename() replaces an existing target in one step, so there is never a moment without a file.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        throw FileSystemError(QStringLiteral("Could not move the backup file into place: ") + QString::fromLocal8Bit(std::strerror(errno)));
}

QByteArray BackupService::createEncryptedBytes(const QString &password)
{
    // The snapshot goes to the cipher as the bytes the database wrote, without being built up as a
    // QJsonObject.
    return BackupCryptoService::encryptPlaintext(m_database.exportBackupSnapshot(), password);
}

DecodedBusinessBackup BackupService::decodeEncryptedBytes(const QByteArray &bytes, const QString &password) const
{
    const BackupCryptoService::DecryptedJson decrypted = BackupCryptoService::decryptDocument(bytes, password);
    // The decrypted text goes along so that a fault can be named in the order of the tables in the
    // file.
    const QJsonObject snapshot = normalizeSnapshot(decrypted.object, decrypted.text);
    // inspect() normalises once more. That is harmless, as the result already carries the expected
    // format and a "tables" object, so nothing is unwrapped again.
    return {snapshot, inspect(snapshot)};
}

void BackupService::restoreDecoded(const DecodedBusinessBackup &backup, const QMap<QString, QString> &destinationSettings,
                                   const std::function<bool()> &approval)
{
    // Must stay ahead of the restore, which replaces the data.
    m_database._requireManagerApproval(approval);
    m_database.restoreBackupSnapshot(backup.snapshot, destinationSettings);
}

void BackupService::restorePeerSnapshot(const DecodedBusinessBackup &backup)
{
    // Asks for no approval and passes no destination settings, unlike restoreDecoded.
    m_database.restoreBackupSnapshot(backup.snapshot, {});
}

std::optional<QByteArray> BackupService::pickEncryptedFile() const
{
    const std::optional<FileDialogs::PickedFile> picked = FileDialogs::instance().openFile(fileExtensions);
    // Neither a path nor content means the user cancelled. Content that is there but empty goes
    // on, to be read from the path or reported below.
    if (!picked || (picked->path.isEmpty() && !picked->content))
        return std::nullopt;
    if (picked->content && !picked->content->isEmpty())
        return picked->content;
    QFile file(picked->path);
    QByteArray bytes;
    // A file that cannot be opened leaves the bytes empty and ends in the same error as an empty
    // file.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (bytes.isEmpty())
        throw StateError(QStringLiteral("The selected backup provider did not return readable file data. Download the "
                                        ".zeltobackup file to the device first, then select it again."));
    return bytes;
}

bool BackupService::exportEncryptedFile(const QString &password)
{
    // Encrypted before the dialog opens, because saveFile() takes the bytes; a bad password is
    // thus reported before the user chooses a place.
    const QByteArray bytes = createEncryptedBytes(password);
    if (bytes.isEmpty())
        throw StateError(QStringLiteral("The encrypted backup could not be created."));
    const std::optional<QString> path = FileDialogs::instance().saveFile(
        QStringLiteral("ZELTO Zuzozuva encrypted backup"), defaultFileName(core::Clock::now()), fileExtensions, bytes);
    if (!path)
        return false;
    // With a blank path there is nothing to write here; the dialog was given the bytes, and the
    // export still counts as done.
    if (!path->trimmed().isEmpty())
        writeBackupFileAtomically(*path, bytes);
    return true;
}

QString BackupService::defaultFileName(const QDateTime &localTime)
{
    QString stamp = localTime.toString(Qt::ISODateWithMs);
    // Cutting at the dot drops the milliseconds and any zone mark behind them: "09:15:02.123Z"
    // becomes "09:15:02". The colons go next, as Windows does not allow them in file names.
    const qsizetype dot = stamp.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        stamp.truncate(dot);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QStringLiteral("ZELTO-Zuzozuva-Backup-") + stamp + QStringLiteral(".zeltobackup");
}

qint64 BackupService::_checkTableRows(const QJsonObject &tables, const QStringList &order, qint64 rowLimit)
{
    qint64 counted = 0;
    for (const QString &name : order) {
        const QJsonArray rows = tables.value(name).toArray();
        counted += rows.size();
        // The total runs across the tables and is tested before a table's rows are looked at. With
        // 1,500,000 rows in the first table and 600,000 in the second, the second fails at once;
        // exactly 2,000,000 would pass.
        if (counted > rowLimit)
            throw FormatError(QStringLiteral("Backup contains too many records."));
        for (const QJsonValue &row : rows) {
            const QJsonObject fields = row.toObject();
            // toObject() turns a row that is no object into an empty one, so the type needs its
            // own test. An empty object is a valid row.
            if (!row.isObject() || fields.size() > maxFieldsPerRow)
                throw FormatError(QStringLiteral("Invalid records in backup table ") + name + QLatin1Char('.'));
            for (auto field = fields.constBegin(); field != fields.constEnd(); ++field)
                if (!isIdentifier(field.key()))
                    throw FormatError(QStringLiteral("Invalid field name in backup table ") + name + QLatin1Char('.'));
        }
    }
    return counted;
}

QJsonObject BackupService::normalizeSnapshot(const QJsonObject &input)
{
    // Without the text, faults are named in the sorted order of the keys.
    return normalizeSnapshot(input, QByteArray());
}

QJsonObject BackupService::normalizeSnapshot(const QJsonObject &input, const QByteArray &sourceJson)
{
    // Where the tables object stands in the text it was read from: the text itself (the file, or a
    // wrapper's text value) and the keys leading to it there.
    QByteArray sourceBytes = sourceJson;
    QString sourceText;
    QStringList path;
    QJsonObject map = input;
    // Opens at most four wrappers and stops early at the expected format or when no wrapper key
    // holds an object. Older shapes without that format are still examined below.
    for (int depth = 0; depth < 4 && core::jsonValueText(map.value(QStringLiteral("format"))) != snapshotFormat; ++depth) {
        std::optional<QJsonObject> inner;
        QString through;
        for (const QString &key : wrapperKeys) {
            if ((inner = wrappedObject(map.value(key)))) {
                through = key;
                break;
            }
        }
        if (!inner)
            break;
        // A string value is a JSON text of its own, so the path starts afresh inside it. For
        // {"data":{"payload":"{...}"}} the path is first "data", then empty with the payload
        // string as the source, and finally "tables".
        if (map.value(through).isString()) {
            sourceText = map.value(through).toString();
            sourceBytes.clear();
            path.clear();
        } else {
            path << through;
        }
        map = *inner;
    }

    QJsonObject tables;
    bool haveTables = false;
    std::optional<QStringList> givenOrder;
    // "tables" is preferred to "database"; the loose core tables are looked for only when neither
    // is an object.
    if (map.value(QStringLiteral("tables")).isObject()) {
        tables = map.value(QStringLiteral("tables")).toObject();
        haveTables = true;
        path << QStringLiteral("tables");
    } else if (map.value(QStringLiteral("database")).isObject()) {
        tables = map.value(QStringLiteral("database")).toObject();
        haveTables = true;
        path << QStringLiteral("database");
    } else {
        // Setting this order also tells the error handling below that the source text need not be
        // read.
        givenOrder = QStringList();
        for (const QString &name : coreTables) {
            if (map.value(name).isArray()) {
                tables.insert(name, map.value(name));
                givenOrder->append(name);
                haveTables = true;
            }
        }
    }

    bool hasCore = false;
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        // One value that is not an array rejects the whole snapshot. Unknown tables are accepted
        // as long as a core table is among them.
        if (!it.value().isArray())
            haveTables = false;
        hasCore = hasCore || coreTables.contains(it.key());
    }
    if (!haveTables || tables.isEmpty() || !hasCore)
        throw FormatError(QStringLiteral("Unsupported backup content."));
    if (tables.size() > maxTables)
        throw FormatError(QStringLiteral("Invalid backup table manifest."));
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it)
        if (!isIdentifier(it.key()))
            throw FormatError(QStringLiteral("Invalid backup table manifest."));

    // Whether the rows pass does not depend on the order the tables are checked in, only which
    // fault is named first does: the text is read for its order of tables only when one fails.
    qint64 counted = 0;
    try {
        // keys() comes back sorted, so this first pass may name a different table from the one
        // that comes first in the text.
        counted = _checkTableRows(tables, givenOrder ? *givenOrder : tables.keys());
    } catch (const FormatError &) {
        const QByteArray text = givenOrder ? QByteArray() : sourceText.isNull() ? sourceBytes : sourceText.toUtf8();
        if (!text.isEmpty()) {
            const std::optional<QStringList> written = snapshot_key_order::memberOrder(text, path);
            // The order found in the text is trusted to name a fault only if it has as many names
            // as the map and the map knows each of them.
            const auto sameTables = [&](const QStringList &names) {
                return names.size() == tables.size()
                       && std::all_of(names.begin(), names.end(), [&](const QString &name) { return tables.contains(name); });
            };
            if (written && sameTables(*written) && *written != tables.keys())
                _checkTableRows(tables, *written);
        }
        throw;
    }

    // Starts from a copy, so header keys not handled here survive into the result.
    QJsonObject result = map;
    result.insert(QStringLiteral("format"), snapshotFormat);
    result.insert(QStringLiteral("format_version"),
                  present(map, QStringLiteral("format_version")) ? truncated(map, QStringLiteral("format_version")) : 0);
    // The newer key is asked first, then the older one, and 1 stands for a snapshot that names no
    // schema. The creation time, business name and e-mail below follow the same pattern.
    qint64 schema = 1;
    if (present(map, QStringLiteral("database_schema")))
        schema = schemaNumber(map, QStringLiteral("database_schema"));
    else if (present(map, QStringLiteral("schema_version")))
        schema = schemaNumber(map, QStringLiteral("schema_version"));
    result.insert(QStringLiteral("database_schema"), schema);
    QString created = QStringLiteral("1970-01-01T00:00:00.000Z");
    if (present(map, QStringLiteral("created_at")))
        created = core::jsonValueText(map.value(QStringLiteral("created_at")));
    else if (present(map, QStringLiteral("timestamp")))
        created = core::jsonValueText(map.value(QStringLiteral("timestamp")));
    result.insert(QStringLiteral("created_at"), created);
    QString business = QStringLiteral("Business");
    if (present(map, QStringLiteral("business_name")))
        business = core::jsonValueText(map.value(QStringLiteral("business_name")));
    else if (present(map, QStringLiteral("shop_name")))
        business = core::jsonValueText(map.value(QStringLiteral("shop_name")));
    result.insert(QStringLiteral("business_name"), business);
    result.insert(QStringLiteral("owner_name"),
                  present(map, QStringLiteral("owner_name")) ? core::jsonValueText(map.value(QStringLiteral("owner_name"))) : QString());
    QString email;
    if (present(map, QStringLiteral("owner_email")))
        email = core::jsonValueText(map.value(QStringLiteral("owner_email")));
    else if (present(map, QStringLiteral("email")))
        email = core::jsonValueText(map.value(QStringLiteral("email")));
    result.insert(QStringLiteral("owner_email"), email);
    // A total stated in the header is kept; the counted rows fill in when there is none.
    result.insert(QStringLiteral("total_rows"),
                  present(map, QStringLiteral("total_rows")) ? truncated(map, QStringLiteral("total_rows")) : counted);
    // Whichever shape came in, readers of the result find the tables under this one key.
    result.insert(QStringLiteral("tables"), tables);
    return result;
}

QString BackupService::microsecondDigits(const QString &isoTime)
{
    // Skips exactly three digits and captures up to three more. ".1234" captures "4", which is
    // padded to "400"; in ".123456789" the last three digits are ignored.
    static const QRegularExpression fraction(QStringLiteral("T\\d{2}:\\d{2}:\\d{2}[.,]\\d{3}(\\d{1,3})"));
    const QRegularExpressionMatch match = fraction.match(isoTime);
    return match.hasMatch() ? match.captured(1).leftJustified(3, QLatin1Char('0')) : QString();
}

QString BackupService::toMilliseconds(const QString &isoTime)
{
    // "09:15:02.999999Z" becomes "09:15:02.999Z", so it cannot turn into second 03. A time with
    // three digits or fewer does not match and stays as it is.
    static const QRegularExpression finer(QStringLiteral("(T\\d{2}:\\d{2}:\\d{2}[.,]\\d{3})\\d+"));
    return QString(isoTime).replace(finer, QStringLiteral("\\1"));
}

BackupSnapshotInfo BackupService::inspect(const QJsonObject &map)
{
    // Lets callers pass a raw map as well as a normalised one, and ensures that the header keys
    // read below exist.
    const QJsonObject snapshot = normalizeSnapshot(map);
    truncated(snapshot, QStringLiteral("database_schema"));
    BackupSnapshotInfo info;
    info.businessName = snapshot.value(QStringLiteral("business_name")).toString();
    info.ownerName = snapshot.value(QStringLiteral("owner_name")).toString();
    info.ownerEmail = snapshot.value(QStringLiteral("owner_email")).toString();
    const QString stored = snapshot.value(QStringLiteral("created_at")).toString();
    const QDateTime created = QDateTime::fromString(toMilliseconds(stored), Qt::ISODateWithMs);
    // A stored time that cannot be read is replaced by the current time. The 1970 default is
    // readable and is kept.
    info.createdAt = created.isValid() ? created.toLocalTime() : core::Clock::now();
    // The digits belong to the stored time, so they are left empty when the current time took its
    // place.
    if (created.isValid())
        info.createdMicroseconds = microsecondDigits(stored);
    info.totalRows = truncated(snapshot, QStringLiteral("total_rows"));
    return info;
}
