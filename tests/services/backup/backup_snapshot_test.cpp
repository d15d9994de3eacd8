/*
 * Follows a business snapshot through its whole life: normalising old and wrapped shapes, refusing
 * bad content, exporting from a database, encrypting, restoring, and reading or writing the file
 * through the dialogs. The early tests work on hand-made JSON and need no open database, while the
 * round-trip tests seed a small business and compare row counts and settings before and after.
 * Several expected values follow the application and must move with it, among them the schema
 * number, the table count and the wording of the refusals. Restore tests also check that a refused
 * restore leaves the existing data as it was.
 */
#include "services/backup/backup_service.h"
#include "services/backup/backup_crypto_service.h"
#include "services/backup/cloud_backup_service.h"
#include "services/database/backup_restore.h"

#include "core/errors.h"
#include "platform/file_dialogs.h"
#include "services/database/records_fixture.h"
#include "services/database/sql.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <functional>

namespace {

// Accepts errors of any standard type, so tests using it check the wording and not the class. An
// action that succeeds gives "no failure", which makes a missing refusal show up as a mismatch.
std::string messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no failure";
}

QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Holds only the format and the tables. Whatever else a test does not insert is left for
// normalizeSnapshot to fill in.
QJsonObject minimal(const QJsonObject &tables)
{
    return QJsonObject{{QStringLiteral("format"), QStringLiteral("zelto_vizivoro_business_backup")},
                       {QStringLiteral("tables"), tables}};
}

// The text as a JSON string, quotes and escapes included.
QByteArray asJsonText(const QByteArray &text)
{
    // A QJsonDocument holds only an array or an object, so the text is wrapped in a one-element
    // array and the two brackets are cut off again: a"b becomes ["a\"b"] and then "a\"b".
    return QJsonDocument(QJsonArray{QString::fromUtf8(text)}).toJson(QJsonDocument::Compact).sliced(1).chopped(1);
}

// One valid row in a table that normalizeSnapshot accepts as core. Without such a table a snapshot
// is refused as unsupported before the fault under test is reached.
const QJsonArray oneProduct{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Pen")}}};

} // namespace

TEST(SnapshotNormalisation, WrappedAndOldShapesAreRead)
{
    const QJsonObject inner = minimal(QJsonObject{{QStringLiteral("products"), oneProduct}});
    // The wrapper's value is a text holding JSON, not an object, and its leading blanks must not
    // keep it from being parsed.
    const QJsonObject asText{{QStringLiteral("payload"),
                              QStringLiteral("  ") + QString::fromUtf8(QJsonDocument(inner).toJson(QJsonDocument::Compact))}};
    EXPECT_EQ(BackupService::normalizeSnapshot(asText).value(QStringLiteral("tables")).toObject().keys(),
              QStringList{QStringLiteral("products")});
    // Four wrappers lie around the snapshot, so unwrapping has to go on until the snapshot itself
    // is found.
    const QJsonObject deep{{QStringLiteral("backup"),
                            QJsonObject{{QStringLiteral("data"),
                                         QJsonObject{{QStringLiteral("content"), QJsonObject{{QStringLiteral("snapshot"), inner}}}}}}}};
    EXPECT_EQ(BackupService::normalizeSnapshot(deep).value(QStringLiteral("format")).toString(),
              QStringLiteral("zelto_vizivoro_business_backup"));

    // The old flat shape has neither format nor tables; its tables stand at the top level. The
    // missing header fields get fixed defaults, with 1970 as the creation time, and the rows are
    // counted: one product and one setting give 2.
    const QJsonObject flat{{QStringLiteral("products"), oneProduct},
                           {QStringLiteral("settings"), QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("a")}}}}};
    const QJsonObject normal = BackupService::normalizeSnapshot(flat);
    EXPECT_EQ(normal.value(QStringLiteral("business_name")).toString(), QStringLiteral("Business"));
    EXPECT_EQ(normal.value(QStringLiteral("database_schema")).toInt(), 1);
    EXPECT_EQ(normal.value(QStringLiteral("created_at")).toString(), QStringLiteral("1970-01-01T00:00:00.000Z"));
    EXPECT_EQ(normal.value(QStringLiteral("total_rows")).toInt(), 2);

    // A stated total is kept as it is, here 5 although the tables hold a single row. Counting is
    // only the fallback.
    QJsonObject stated = minimal(QJsonObject{{QStringLiteral("products"), oneProduct}});
    stated.insert(QStringLiteral("total_rows"), 5);
    EXPECT_EQ(BackupService::normalizeSnapshot(stated).value(QStringLiteral("total_rows")).toInt(), 5);
}

TEST(SnapshotNormalisation, BadContentIsRefusedWithItsMessage)
{
    // Together with the 256 empty tables added below this makes 257, one more than the manifest
    // may list.
    QJsonObject manyTables{{QStringLiteral("products"), oneProduct}};
    QJsonObject wideRow;
    for (int i = 0; i < 256; ++i)
        wideRow.insert(QStringLiteral("f%1").arg(i), i);
    // A row with exactly 256 fields is still accepted; tooWide adds f256 as the 257th and is
    // refused.
    EXPECT_EQ(BackupService::normalizeSnapshot(minimal(QJsonObject{{QStringLiteral("products"), QJsonArray{wideRow}}}))
                  .value(QStringLiteral("total_rows"))
                  .toInt(),
              1);
    QJsonObject tooWide = wideRow;
    tooWide.insert(QStringLiteral("f256"), 256);
    for (int i = 0; i < 256; ++i)
        manyTables.insert(QStringLiteral("t%1").arg(i), QJsonArray());
    struct Case
    {
        const char *name;
        QJsonObject snapshot;
        const char *message;
    };
    // A core table that is not an array gets the same message as no core table at all. The names
    // ending in a line break are there because in Perl-style patterns $ also matches just before a
    // final line break, so a check built on it alone would let them through.
    const Case cases[] = {
        {"no core table", minimal(QJsonObject{{QStringLiteral("orders"), QJsonArray()}}), "Unsupported backup content."},
        {"table not an array", minimal(QJsonObject{{QStringLiteral("products"), QJsonObject()}}), "Unsupported backup content."},
        {"257 tables", minimal(manyTables), "Invalid backup table manifest."},
        {"capital letter", minimal(QJsonObject{{QStringLiteral("products"), oneProduct}, {QStringLiteral("Orders"), QJsonArray()}}),
         "Invalid backup table manifest."},
        {"row not an object", minimal(QJsonObject{{QStringLiteral("products"), QJsonArray{1}}}),
         "Invalid records in backup table products."},
        {"table name ending in a line break",
         minimal(QJsonObject{{QStringLiteral("products"), oneProduct}, {QStringLiteral("orders\n"), QJsonArray()}}),
         "Invalid backup table manifest."},
        {"field name ending in a line break",
         minimal(QJsonObject{{QStringLiteral("products"), QJsonArray{QJsonObject{{QStringLiteral("name\n"), 1}}}}}),
         "Invalid field name in backup table products."},
        {"257 fields", minimal(QJsonObject{{QStringLiteral("products"), QJsonArray{tooWide}}}),
         "Invalid records in backup table products."},
        {"field starts with a digit",
         minimal(QJsonObject{{QStringLiteral("products"), QJsonArray{QJsonObject{{QStringLiteral("1name"), 1}}}}}),
         "Invalid field name in backup table products."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageOf([&] { BackupService::normalizeSnapshot(c.snapshot); }), c.message) << c.name;
}

// Two faulty tables, the file's first ("wallets") sorting after the other ("customers").
#define ZELTO_HEAD "\"format\":\"zelto_vizivoro_business_backup\""
// The two faults differ in kind, a field name starting with a digit and a row that is no object,
// so the message tells which table was checked first. The JSON is written as text because building
// it from a QJsonObject would sort customers before wallets.
#define ZELTO_TWO_FAULTS "\"wallets\":[{\"1x\":1}],\"customers\":[7]"

// The parsed map has lost the order of the file, which is why normalizeSnapshot also takes the
// original text here. Reading the order from the text has to agree with the parser about escapes,
// nesting and repeated keys.
TEST(SnapshotNormalisation, AFaultIsNamedForTheFirstFaultyTableOfTheFile)
{
    const QByteArray inner = "{" ZELTO_HEAD ",\"tables\":{" ZELTO_TWO_FAULTS "}}";
    struct Case
    {
        const char *name;
        QByteArray text;
        const char *message;
    };
    const Case cases[] = {
        {"plain", inner, "Invalid field name in backup table wallets."},
        {"escaped and non-Latin keys, brackets and quotes in texts",
         "{\"n\\u00f6te \\\"}\":\"\\\"tables\\\":{\\\"customers\\\":[7]} ]\\\\\"," ZELTO_HEAD
         ",\"\\u062a\\u06cc\\u0628\\u06cc\\u0646\\u06cc\":{\"tables\":{\"customers\":[]}},"
         "\"t\\u0061bles\":{\"w\\u0061llets\":[{\"1x\":1}],\"customers\":[7]}}",
         "Invalid field name in backup table wallets."},
        {"nested objects and arrays in rows",
         "{" ZELTO_HEAD ",\"tables\":{\"products\":[{\"id\":1,\"extra\":{\"tables\":{\"customers\":[[],{}]},"
         "\"s\":\"]}\\\\\"},\"list\":[{\"a\":[1,{\"b\":\"}\"}]}]}]," ZELTO_TWO_FAULTS "}}",
         "Invalid field name in backup table wallets."},
        {"a wrapper's text value", "{\"payload\":" + asJsonText(inner) + "}",
         "Invalid field name in backup table wallets."},
        {"wrapper objects", "{\"backup\":{\"data\":" + inner + "}}", "Invalid field name in backup table wallets."},
        {"a wrapper written twice is read where its kept value stands",
         "{\"snapshot\":{" ZELTO_HEAD ",\"tables\":{\"customers\":[7],\"wallets\":[{\"1x\":1}]}},\"snapshot\":" + inner + "}",
         "Invalid field name in backup table wallets."},
        {"the older database key", "{" ZELTO_HEAD ",\"database\":{" ZELTO_TWO_FAULTS "}}",
         "Invalid field name in backup table wallets."},
        // Old flat files are checked in the order of their known tables, whatever the file's order.
        {"old flat file", "{\"invoices\":[7],\"wallets\":[{\"1x\":1}]}", "Invalid field name in backup table wallets."},
        {"old flat file written in the other order", "{\"wallets\":[{\"1x\":1}],\"customers\":[7]}",
         "Invalid records in backup table customers."},
    };
    for (const Case &c : cases) {
        QJsonParseError error;
        const QJsonObject map = QJsonDocument::fromJson(c.text, &error).object();
        // A slip in the handwritten JSON stops the test here, before it could pass for a wrong
        // message of the normaliser.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << c.name << ": " << error.errorString().toStdString();
        EXPECT_EQ(messageOf([&] { BackupService::normalizeSnapshot(map, c.text); }), c.message) << c.name;
    }

    // The same through a backup file.
    const QByteArray bytes = BackupCryptoService::encryptPlaintext(inner, QStringLiteral("backup-secret"));
    // Nothing opens this database, so decoding has to work from the bytes and the password alone.
    // The file was made with encryptPlaintext because encryptJson takes an object, whose keys
    // would already be sorted.
    DatabaseService unopened;
    EXPECT_EQ(messageOf([&] { BackupService(unopened).decodeEncryptedBytes(bytes, QStringLiteral("backup-secret")); }),
              "Invalid field name in backup table wallets.");
}

#undef ZELTO_TWO_FAULTS
#undef ZELTO_HEAD

TEST(SnapshotNormalisation, TheRowLimitCountsAcrossTablesInOrder)
{
    const QJsonArray two{QJsonObject(), QJsonObject()};
    // Products has two rows, customers one, and wallets two that are not objects. Only tables
    // named in the order list are checked, so the bad wallets rows do no harm where wallets is not
    // listed.
    const QJsonObject tables{{QStringLiteral("products"), two}, {QStringLiteral("customers"), QJsonArray{QJsonObject()}},
                             {QStringLiteral("wallets"), QJsonArray{7, 7}}};
    const QStringList productsThenCustomers{QStringLiteral("products"), QStringLiteral("customers")};
    // The limit itself is allowed: 2 + 1 gives 3, and the total is returned.
    EXPECT_EQ(BackupService::_checkTableRows(tables, productsThenCustomers, 3), 3);
    struct Case
    {
        const char *name;
        QStringList order;
        qint64 limit;
        const char *message;
    };
    // In the first case 2 + 1 exceeds 2. In the second, wallets raises the total to 4, over the
    // limit of 3, so its bad rows are not reached. In the third, wallets comes first with 2, stays
    // within 3 and fails on its rows before products is counted.
    const Case cases[] = {
        {"one over the limit", productsThenCustomers, 2, "Backup contains too many records."},
        // The table that goes over is counted before its rows are looked at.
        {"counted before its rows", {QStringLiteral("products"), QStringLiteral("wallets")}, 3,
         "Backup contains too many records."},
        {"an earlier table's fault first", {QStringLiteral("wallets"), QStringLiteral("products")}, 3,
         "Invalid records in backup table wallets."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageOf([&] { BackupService::_checkTableRows(tables, c.order, c.limit); }), c.message) << c.name;
}

TEST(SnapshotNormalisation, NumbersBeyondTheWholeRangeAreNamedAsWritten)
{
    struct Case
    {
        const char *key;
        double value;
        const char *message;
    };
    // These doubles lie outside the range in which each whole number is exact, so the messages
    // must show the double and not a converted integer. For the schema the sign decides: a huge
    // positive value is newer, a huge negative one is not valid. 9007199254740994 is the next
    // double after 2 to the power of 53.
    const Case cases[] = {
        {"database_schema", 1e30, "Backup schema 1e+30 is newer than this application."},
        {"database_schema", -1e30, "Backup schema -1e+30 is not a valid schema version."},
        {"total_rows", 1e300, "The field total_rows is out of range: 1e+300."},
        {"format_version", 9007199254740994.0, "The field format_version is out of range: 9007199254740994.0."},
    };
    for (const Case &c : cases) {
        QJsonObject snapshot = minimal(QJsonObject{{QStringLiteral("products"), oneProduct}});
        snapshot.insert(QLatin1String(c.key), c.value);
        EXPECT_EQ(messageOf([&] { BackupService::normalizeSnapshot(snapshot); }), c.message) << c.key;
    }
    // 2 to the power of 53 is the last value accepted and must come back unchanged, which fixes
    // the limit from the inside.
    QJsonObject edge = minimal(QJsonObject{{QStringLiteral("products"), oneProduct}});
    edge.insert(QStringLiteral("total_rows"), 9007199254740992.0);
    EXPECT_EQ(BackupService::normalizeSnapshot(edge).value(QStringLiteral("total_rows")).toInteger(), 9007199254740992LL);
}

TEST(SnapshotSummary, AnUnreadableTimeGivesNow)
{
    // Fixes the current time so that the fallback can be compared exactly. The clock is not passed
    // to inspect; creating it is what sets the time there.
    FixedClock clock(QDateTime(QDate(2026, 2, 1), QTime(8, 30)));
    QJsonObject snapshot = minimal(QJsonObject{{QStringLiteral("products"), oneProduct}});
    snapshot.insert(QStringLiteral("created_at"), QStringLiteral("yesterday"));
    snapshot.insert(QStringLiteral("owner_name"), QStringLiteral("Sara"));
    const BackupSnapshotInfo info = BackupService::inspect(snapshot);
    EXPECT_EQ(info.createdAt, QDateTime(QDate(2026, 2, 1), QTime(8, 30)));
    EXPECT_EQ(info.ownerName, QStringLiteral("Sara"));
    // No total was stated, so this is the counted one.
    EXPECT_EQ(info.totalRows, 1);
}

// The stored time keeps its microseconds for the page; its milliseconds are never rounded up.
TEST(SnapshotSummary, TheCreationTimeKeepsItsMicroseconds)
{
    // Digits after the third are cut from the milliseconds and kept apart, filled up to three
    // places: .1239 gives 123 and "900". Rounding .999999 would move the time into the next
    // second; cutting keeps 999 and "999". With three digits or fewer nothing is left over and the
    // text is empty.
    const struct {
        const char *stored;
        int millisecond;
        const char *microseconds;
    } cases[] = {
        {"2026-01-31T09:15:02.123Z", 123, ""},
        {"2026-01-31T09:15:02.123456Z", 123, "456"},
        {"2026-01-31T09:15:02.1239Z", 123, "900"},
        {"2026-01-31T09:15:02.999999Z", 999, "999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        QJsonObject snapshot = minimal(QJsonObject{{QStringLiteral("products"), oneProduct}});
        snapshot.insert(QStringLiteral("created_at"), QString::fromLatin1(c.stored));
        const BackupSnapshotInfo info = BackupService::inspect(snapshot);
        EXPECT_EQ(info.createdAt.toUTC(), QDateTime(QDate(2026, 1, 31), QTime(9, 15, 2, c.millisecond), Qt::UTC));
        EXPECT_EQ(info.createdMicroseconds, QString::fromLatin1(c.microseconds));
        // The list of cloud backups must read the same stored text in the same way, or one backup
        // would show different times in the two places.
        const CloudBackupRecord record =
            CloudBackupRecord::fromJson(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("created_at"), QString::fromLatin1(c.stored)}});
        EXPECT_EQ(record.createdAt, info.createdAt);
        EXPECT_EQ(record.createdMicroseconds, info.createdMicroseconds);
    }
}

// The declared column type decides how a JSON value is converted, and its case does not matter.
// Numeric columns take trimmed text as a number and TRUE as 1, while a TEXT column leaves "42" a
// text.
TEST(RestoreValues, TextIsFittedToTheDeclaredType)
{
    using backup_restore::portableRestoreValue;
    EXPECT_EQ(portableRestoreValue(QStringLiteral(" 12.50 "), QStringLiteral("REAL")), QVariant(12.5));
    // Text that is no number is passed on unchanged instead of becoming 0 or null, so nothing of
    // the old value is lost.
    EXPECT_EQ(portableRestoreValue(QStringLiteral("abc"), QStringLiteral("INTEGER")), QVariant(QStringLiteral("abc")));
    EXPECT_EQ(portableRestoreValue(QStringLiteral("TRUE"), QStringLiteral("INTEGER")), QVariant(qint64(1)));
    EXPECT_EQ(portableRestoreValue(QStringLiteral("42"), QStringLiteral("int")), QVariant(qint64(42)));
    EXPECT_EQ(portableRestoreValue(QStringLiteral("42"), QStringLiteral("TEXT")), QVariant(QStringLiteral("42")));
    // A JSON boolean becomes 1 even for a TEXT column, unlike the text "42" above. Arrays become
    // compact JSON text.
    EXPECT_EQ(portableRestoreValue(true, QStringLiteral("TEXT")), QVariant(qint64(1)));
    EXPECT_TRUE(portableRestoreValue(QJsonValue(), QStringLiteral("TEXT")).isNull());
    EXPECT_EQ(portableRestoreValue(QJsonArray{1, 2}, QStringLiteral("TEXT")), QVariant(QStringLiteral("[1,2]")));
}

TEST(RestoreWallets, RowsAreRepaired)
{
    // Carries the names already given from one call to the next, so the rows have to be repaired
    // one after the other with the same set.
    QSet<QString> used;
    using backup_restore::normalizePortableWalletRow;
    const QJsonObject first = normalizePortableWalletRow({{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Cash")}}, used, 0);
    // The name clashes with "Cash" when case is ignored and gets a number added. The currency, the
    // zero rate and the negative colour are each replaced by a default instead of refusing the
    // row.
    const QJsonObject second = normalizePortableWalletRow(
        {{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("cash")}, {QStringLiteral("currency"), QStringLiteral("eur")},
         {QStringLiteral("opening_exchange_rate"), 0}, {QStringLiteral("color_value"), -5}},
        used, 1);
    // An empty row is rebuilt from its zero-based place: index 3 gives id 4 and the name
    // "Recovered wallet 4".
    const QJsonObject fourth = normalizePortableWalletRow({}, used, 3);
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("Cash"));
    EXPECT_EQ(second.value(QStringLiteral("name")).toString(), QStringLiteral("cash (2)"));
    EXPECT_EQ(second.value(QStringLiteral("currency")).toString(), QStringLiteral("IQD"));
    EXPECT_EQ(second.value(QStringLiteral("opening_exchange_rate")).toDouble(), 1);
    EXPECT_EQ(second.value(QStringLiteral("color_value")).toInteger(), 0);
    EXPECT_EQ(fourth.value(QStringLiteral("id")).toInteger(), 4);
    EXPECT_EQ(fourth.value(QStringLiteral("name")).toString(), QStringLiteral("Recovered wallet 4"));
    EXPECT_EQ(fourth.value(QStringLiteral("kind")).toString(), QStringLiteral("Cash"));
    EXPECT_EQ(fourth.value(QStringLiteral("is_active")).toInt(), 1);
}

// Tests that need a real database with bookings. They share the seeded business below and read raw
// row counts to see what an export or a restore has changed.
class BackupRoundTripTest : public RecordsTest
{
protected:
    // Leaves one product, one customer and one invoice. The sale takes 3 of the 40 pens, so 37
    // remain, the number the restore test looks for.
    void seedBusiness()
    {
        const Product pen = addProduct(QStringLiteral("Pen"), 40, 2, 10);
        const Customer dara = addCustomer(QStringLiteral("Dara"));
        db().createInvoice(sale({line(pen, 3, 10)}, 10, QStringLiteral("Cash"), dara));
        // These settings stand for different treatments: the shop name travels in the backup, the
        // owner's address only in its header, and the PIN hash and server address stay on the
        // device.
        db().saveSetting(QStringLiteral("shop_name"), QStringLiteral("Erbil Tools"));
        db().saveSetting(QStringLiteral("owner_email"), QStringLiteral("owner@example.com"));
        db().saveSetting(QStringLiteral("pin_hash"), QStringLiteral("local-pin-hash"));
        db().saveSetting(QStringLiteral("cloud_server_url"), QStringLiteral("https://local.example"));
    }
    qint64 rows(const QString &table) { return count(table); }
};

TEST_F(BackupRoundTripTest, TheExportLeavesOutDeviceSettingsAndKeepsTheOwnerInTheHeader)
{
    seedBusiness();
    const QJsonObject snapshot = objectOf(db().exportBackupSnapshot());
    EXPECT_EQ(snapshot.value(QStringLiteral("business_name")).toString(), QStringLiteral("Erbil Tools"));
    EXPECT_EQ(snapshot.value(QStringLiteral("owner_email")).toString(), QStringLiteral("owner@example.com"));
    // The current schema number; another test uses 59 as the first one that is too new, so the two
    // change together.
    EXPECT_EQ(snapshot.value(QStringLiteral("database_schema")).toInt(), 58);
    QStringList keys;
    for (const QJsonValue &row : snapshot.value(QStringLiteral("tables")).toObject().value(QStringLiteral("settings")).toArray())
        keys << row.toObject().value(QStringLiteral("key")).toString();
    EXPECT_TRUE(keys.contains(QStringLiteral("shop_name")));
    // The owner's address is in this list although the export contains it, because it may stand
    // only in the header and not among the settings rows.
    for (const char *secret : {"cloud_server_url", "pin_hash", "owner_email", "enterprise_active_company_id"})
        EXPECT_FALSE(keys.contains(QLatin1String(secret))) << secret;
    const QJsonObject tables = snapshot.value(QStringLiteral("tables")).toObject();
    // Counts the tables of the export, the empty ones included, so a table added to or dropped
    // from the backup shows up here.
    EXPECT_EQ(tables.size(), 147);
    EXPECT_EQ(tables.value(QStringLiteral("invoices")).toArray().size(), 1);
}

TEST_F(BackupRoundTripTest, TheExportIsRefusedWhileTheBooksDoNotAddUp)
{
    seedBusiness();
    // Written with plain SQL, past the service, so that the stored total is 5 higher than its
    // lines and payments account for.
    sql::exec(raw(), QStringLiteral("UPDATE invoices SET total = total + 5"));
    const std::string refused = messageOf([&] { db().exportBackupSnapshot(); });
    // rfind with position 0 can match only at the very start, so this tests for a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(refused.rfind("Backup blocked by accounting integrity: ", 0), 0u) << refused;
    EXPECT_NE(refused.find("1 invalid sales invoice total(s)"), std::string::npos) << refused;
    // The failed check must stay on record although the export itself ended in an error.
    EXPECT_EQ(db().getAccountingIntegrityRuns().first().value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
}

TEST_F(BackupRoundTripTest, TheExportRepairsTheMoneyMirrorOnceAndIsRefusedWhenThatFails)
{
    seedBusiness();
    // Removes the mirror rows of invoices and makes sure the integrity check notices. Without
    // that, a later successful export would not show that anything had been repaired.
    const auto dropInvoiceMirror = [&] {
        sql::exec(raw(), QStringLiteral("DELETE FROM operational_money_amounts WHERE entity_type = 'invoices'"));
        ASSERT_FALSE(db().validateOperationalMoneyIntegrity().isEmpty());
    };
    dropInvoiceMirror();
    EXPECT_EQ(objectOf(db().exportBackupSnapshot()).value(QStringLiteral("business_name")).toString(),
              QStringLiteral("Erbil Tools"));
    EXPECT_TRUE(db().validateOperationalMoneyIntegrity().isEmpty());
    // The repair leaves an entry in the admin log under its own actor name, so it does not happen
    // unseen.
    EXPECT_EQ(db().getAllAdminActionLog().first().actor, QStringLiteral("backup_checkpoint"));

    // A mirror the repair cannot make right.
    sql::exec(raw(), QStringLiteral("CREATE TEMP TRIGGER spoil_mirror AFTER INSERT ON main.operational_money_amounts "
                                    "WHEN NEW.entity_type = 'invoices' BEGIN UPDATE operational_money_amounts "
                                    "SET amount_minor = amount_minor + 1 WHERE entity_type = NEW.entity_type AND "
                                    "entity_id = NEW.entity_id AND field_name = NEW.field_name; END"));
    // The trigger fires on inserts, so this delete goes through, but each row the repair writes
    // back ends up one minor unit too high. The check after the repair then fails, and the export
    // is refused instead of repairing again.
    dropInvoiceMirror();
    const qint64 invoices = rows(QStringLiteral("invoices"));
    const std::string refused = messageOf([&] { db().exportBackupSnapshot(); });
    EXPECT_EQ(refused.rfind("Operational money repair did not pass verification: invoices.", 0), 0u) << refused;
    EXPECT_EQ(rows(QStringLiteral("invoices")), invoices);
}

// Checks both halves of a restore: business rows go back to the state of the backup, while
// protected settings keep the value they have on this device now, even if it changed after the
// backup was made.
TEST_F(BackupRoundTripTest, RestoreReplacesTheBusinessAndKeepsLocalSettings)
{
    seedBusiness();
    BackupService backups(db());
    const QByteArray bytes = backups.createEncryptedBytes(QStringLiteral("backup-secret"));
    // These counts are taken before the later sale, so they describe the state held in the backup.
    const qint64 invoices = rows(QStringLiteral("invoices"));
    const qint64 items = rows(QStringLiteral("invoice_items"));
    const qint64 wallets = rows(QStringLiteral("wallets"));

    // Later work that the restore takes back, and a local setting it must keep.
    const Product extra = addProduct(QStringLiteral("Extra"), 5);
    db().createInvoice(sale({line(extra, 1, 10)}, 10));
    db().saveSetting(QStringLiteral("pin_hash"), QStringLiteral("changed-locally"));

    const DecodedBusinessBackup decoded = backups.decodeEncryptedBytes(bytes, QStringLiteral("backup-secret"));
    EXPECT_EQ(decoded.info.businessName, QStringLiteral("Erbil Tools"));
    // Replacing the whole business is a manager action once a manager PIN is set.
    db().saveSetting(QStringLiteral("manager_finance_pin_hash"), QStringLiteral("set"));
    // An empty callback must count as a refusal just like one that returns false; otherwise a
    // caller that forgets to pass it would get past the manager PIN.
    for (const std::function<bool()> &refused : {std::function<bool()>(), std::function<bool()>([] { return false; })}) {
        try {
            backups.restoreDecoded(decoded, {}, refused);
            ADD_FAILURE() << "a restore without approval ran";
        } catch (const StateError &error) {
            EXPECT_STREQ(error.what(), "Manager PIN verification is required.");
        }
        // Pen and Extra are both still there, so approval is asked for before anything is
        // replaced. After the approved restore only Pen remains.
        EXPECT_EQ(rows(QStringLiteral("products")), 2);
    }
    backups.restoreDecoded(decoded, {}, [] { return true; });
    EXPECT_EQ(rows(QStringLiteral("invoices")), invoices);
    EXPECT_EQ(rows(QStringLiteral("invoice_items")), items);
    EXPECT_EQ(rows(QStringLiteral("wallets")), wallets);
    EXPECT_EQ(rows(QStringLiteral("products")), 1);
    EXPECT_EQ(db().getSetting(QStringLiteral("pin_hash")), QStringLiteral("changed-locally"));
    EXPECT_EQ(db().getSetting(QStringLiteral("cloud_server_url")), QStringLiteral("https://local.example"));
    // Must read 0 once the restore has finished.
    EXPECT_EQ(db().getSetting(QStringLiteral("enterprise_restore_mode")), QStringLiteral("0"));
    // 40 pens less the 3 sold: the stock has to come back with the sale already taken off, not as
    // first entered and not reduced twice.
    EXPECT_DOUBLE_EQ(stockOf(product(1).id.value()), 37);
    EXPECT_TRUE(db().validateAccountingIntegrity().isEmpty());
}

TEST_F(BackupRoundTripTest, ARestoredOwnBackupLeavesNothingToRepair)
{
    seedBusiness();
    // Currencies whose minor units the registry gives otherwise than the built-in fallback.
    db().addWallet(QStringLiteral("TOMAN"), QStringLiteral("Cash"), QStringLiteral("Safe \u2022 TOMAN"), 1250000, 1.0 / 65);
    // An amount with cents stands beside the whole TOMAN amount, so the restore has to handle
    // different minor units in one database.
    db().addWallet(QStringLiteral("USD"), QStringLiteral("Bank"), QStringLiteral("Bank \u2022 USD"), 12.34, 1310);
    BackupService backups(db());
    const QByteArray bytes = backups.createEncryptedBytes(QStringLiteral("backup-secret"));
    // The mirror has to be in order before the restore; otherwise the check afterwards would say
    // nothing about what the restore did.
    ASSERT_TRUE(db().validateOperationalMoneyIntegrity().isEmpty());

    backups.restoreDecoded(backups.decodeEncryptedBytes(bytes, QStringLiteral("backup-secret")), {}, [] { return true; });
    EXPECT_EQ(db().validateOperationalMoneyIntegrity(), QStringList());
    // The mirror stores its entity id as text, hence the cast in the join. A minor unit of 0 shows
    // that the restore used the registry's value for TOMAN and not the fallback.
    EXPECT_EQ(scalar(QStringLiteral("SELECT minor_unit FROM operational_money_amounts m JOIN wallets w "
                                    "ON m.entity_type = 'wallets' AND m.entity_id = CAST(w.id AS TEXT) "
                                    "WHERE w.currency = 'TOMAN' AND m.field_name = 'opening_balance'"))
                  .toInt(),
              0);
}

// Goes through refusals made at once, for the schema and the destination settings, and one that
// comes from a single bad record, then checks that invoices and shop name are as before.
TEST_F(BackupRoundTripTest, RefusedRestoresChangeNothing)
{
    seedBusiness();
    QJsonObject snapshot = BackupService::normalizeSnapshot(objectOf(db().exportBackupSnapshot()));
    const qint64 invoices = rows(QStringLiteral("invoices"));

    QJsonObject newer = snapshot;
    newer.insert(QStringLiteral("database_schema"), 59);
    // The snapshot goes straight to the database service, which must therefore check the schema
    // itself and not rely on an earlier normalisation.
    EXPECT_EQ(messageOf([&] { db().restoreBackupSnapshot(newer); }), "Backup schema 59 is newer than this application.");
    newer.insert(QStringLiteral("database_schema"), 1e30);
    EXPECT_EQ(messageOf([&] { db().restoreBackupSnapshot(newer); }), "Backup schema 1e+30 is newer than this application.");
    // The second argument holds settings to keep for the destination and accepts only protected
    // keys. The shop name belongs to the business data, so it is refused.
    EXPECT_EQ(messageOf([&] { db().restoreBackupSnapshot(snapshot, {{QStringLiteral("shop_name"), QStringLiteral("X")}}); }),
              "Restore destination setting is not protected: shop_name");

    QJsonObject tables = snapshot.value(QStringLiteral("tables")).toObject();
    QJsonArray wallets = tables.value(QStringLiteral("wallets")).toArray();
    // Needs at least two wallets in the export, since replace below works only on an index inside
    // the array. The damage done to this row can be repaired, so it must not be what stops the
    // restore.
    QJsonObject bad = wallets.at(1).toObject();
    bad.remove(QStringLiteral("id"));
    bad.insert(QStringLiteral("kind"), QJsonValue()); // fine: defaults
    bad.insert(QStringLiteral("opening_balance"), QStringLiteral("not a number"));
    wallets.replace(1, bad);
    tables.insert(QStringLiteral("wallets"), wallets);
    QJsonArray stock = tables.value(QStringLiteral("warehouse_stock")).toArray();
    // Nothing in this test creates a warehouse 999, so this row cannot be brought over and is the
    // one the message has to name.
    stock.append(QJsonObject{{QStringLiteral("warehouse_id"), 999}, {QStringLiteral("product_id"), 1}, {QStringLiteral("qty"), 1}});
    tables.insert(QStringLiteral("warehouse_stock"), stock);
    snapshot.insert(QStringLiteral("tables"), tables);
    const std::string failure = messageOf([&] { db().restoreBackupSnapshot(snapshot); });
    EXPECT_EQ(failure.rfind("Restore could not migrate warehouse_stock record", 0), 0u) << failure;
    // A restore that was only partly undone would show here as a changed count or shop name.
    EXPECT_EQ(rows(QStringLiteral("invoices")), invoices);
    EXPECT_EQ(db().getSetting(QStringLiteral("shop_name")), QStringLiteral("Erbil Tools"));
}

TEST_F(BackupRoundTripTest, ARefusedWalletWithoutAnIdIsNamedByItsPlaceInTheFile)
{
    seedBusiness();
    QJsonObject snapshot = BackupService::normalizeSnapshot(objectOf(db().exportBackupSnapshot()));
    QJsonObject tables = snapshot.value(QStringLiteral("tables")).toObject();
    QJsonArray wallets = tables.value(QStringLiteral("wallets")).toArray();
    // Inserting at index 1 needs at least one wallet already in the array.
    ASSERT_GE(wallets.size(), 1);
    // Index 1 is the second place in the file. The row has no id to be named by, so the message
    // has to count from one and say #2.
    wallets.insert(1, QJsonObject{{QStringLiteral("name"), QStringLiteral("Refused box")}});
    tables.insert(QStringLiteral("wallets"), wallets);
    snapshot.insert(QStringLiteral("tables"), tables);
    // Makes the database refuse exactly this wallet with a known text, so the test can also check
    // that the cause reaches the end of the message.
    sql::exec(db().database(), QStringLiteral("CREATE TEMP TRIGGER refuse_box BEFORE INSERT ON main.wallets "
                                              "WHEN NEW.name = 'Refused box' BEGIN SELECT RAISE(ABORT, 'box refused'); END"));
    EXPECT_EQ(messageOf([&] { db().restoreBackupSnapshot(snapshot); }),
              "Restore could not migrate wallets record #2: box refused");
    EXPECT_EQ(db().getSetting(QStringLiteral("shop_name")), QStringLiteral("Erbil Tools"));
}

TEST(BackupFiles, TheAtomicWriteMakesFoldersAndReplacesWholeFiles)
{
    QTemporaryDir dir;
    // Neither folder exists yet in the new temporary directory, so the first write has to create
    // both.
    const QString path = dir.filePath(QStringLiteral("new/folder/backup.zeltobackup"));
    writeBackupFileAtomically(path, "first");
    writeBackupFileAtomically(path, "second content");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second content"));
    // No file with this added ending may stay beside the finished backup.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".zelto-writing")));
    // The time is written with dashes because colons are not allowed in Windows file names, and
    // the 123 milliseconds are dropped.
    EXPECT_EQ(BackupService::defaultFileName(QDateTime(QDate(2026, 1, 31), QTime(9, 15, 2, 123))),
              QStringLiteral("ZELTO-Zuzozuva-Backup-2026-01-31T09-15-02.zeltobackup"));
}

namespace {

// Answers in place of the system's file dialogs with whatever the test has set. An empty optional
// stands for a user who cancels, which is also the starting state.
class FakeDialogs : public FileDialogs
{
public:
    std::optional<PickedFile> picked;
    std::optional<QString> savePath;
    std::optional<PickedFile> openFile(const QStringList &) override { return picked; }
    std::optional<QString> saveFile(const QString &, const QString &, const QStringList &, const QByteArray &) override
    {
        // The content passed in is ignored, so a file found at this path afterwards was written by
        // exportEncryptedFile and not by the dialog.
        return savePath;
    }
};

} // namespace

class BackupDialogsTest : public RecordsTest
{
protected:
    void SetUp() override { FileDialogs::setInstance(&dialogs); }
    // The registered pointer refers to a member of this fixture and has to be cleared before the
    // fixture is destroyed.
    void TearDown() override { FileDialogs::setInstance(nullptr); }
    FakeDialogs dialogs;
};

TEST_F(BackupDialogsTest, PickingReadsTheContentOrThePath)
{
    BackupService backups(db());
    EXPECT_FALSE(backups.pickEncryptedFile());
    // Content that came with the choice is used as it is; the path does not exist and must not be
    // read.
    dialogs.picked = FileDialogs::PickedFile{QStringLiteral("/nowhere"), QByteArray("delivered")};
    EXPECT_EQ(backups.pickEncryptedFile(), QByteArray("delivered"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.zeltobackup"));
    writeBackupFileAtomically(path, "from disk");
    // Without content the file is read from its path.
    dialogs.picked = FileDialogs::PickedFile{path, std::nullopt};
    EXPECT_EQ(backups.pickEncryptedFile(), QByteArray("from disk"));
    // Here the content is present but empty and the path leads to no file. That must end in the
    // advice to download the file first, not in an empty backup being returned.
    dialogs.picked = FileDialogs::PickedFile{dir.filePath(QStringLiteral("missing")), QByteArray()};
    EXPECT_EQ(messageOf([&] { backups.pickEncryptedFile(); }),
              "The selected backup provider did not return readable file data. Download the .zeltobackup file to "
              "the device first, then select it again.");
}

TEST_F(BackupDialogsTest, SavingWritesWhereTheUserChoseAndCancellingWritesNothing)
{
    BackupService backups(db());
    // No save path is set yet, which counts as cancelling: the result is false and not an error.
    EXPECT_FALSE(backups.exportEncryptedFile(QStringLiteral("backup-secret")));
    QTemporaryDir dir;
    // The folder out does not exist, so saving also has to create it.
    dialogs.savePath = dir.filePath(QStringLiteral("out/my.zeltobackup"));
    EXPECT_TRUE(backups.exportEncryptedFile(QStringLiteral("backup-secret")));
    QFile file(*dialogs.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const DecodedBusinessBackup decoded = backups.decodeEncryptedBytes(file.readAll(), QStringLiteral("backup-secret"));
    EXPECT_GT(decoded.info.totalRows, 0);
    // An empty object is valid JSON but names no format, so it is refused for that before the
    // password matters.
    EXPECT_EQ(messageOf([&] { backups.decodeEncryptedBytes(QByteArray("{}"), QStringLiteral("wrong password")); }),
              "Unsupported ZELTO Zuzozuva backup format.");
}
