/*
 * Tests reading beside other work on the same database file: lists cut into slices, separate
 * reader connections, a stop flag that interrupts reads, and an integrity check that runs while
 * the program already reads. For the check, a file is first created and closed, then opened again
 * with the check set aside, so that reads answer at once while writes wait for a verdict. Held or
 * endless checks take the place of the real one where a test must control when the verdict
 * arrives. Settings that influence the check are therefore made before the first call that opens
 * the connection.
 */
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/page_check.h"
#include "services/database/sql.h"
#include "services/database/stop_flag.h"
#include "support/held_check.h"
#include "support/temp_data_folder.h"

#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <sqlite3.h>

// Reading long lists on reader connections of their own, and the quick check of an existing file
// running beside the first reads.

namespace {

// Invoices and payments written straight into the tables; the payments share a few dates, so that
// slice bounds fall on runs of equal dates.
void seedDocuments(DatabaseService &service, int invoices)
{
    // The service owns this connection; the rows are added beside its own methods, so no stock or
    // wallet logic runs.
    SQLite::Database &db = service.database();
    // One transaction around the loop, because SQLite would otherwise commit every insert
    // separately and make the larger seeds slow.
    sql::transaction(db, [&] {
        for (int i = 1; i <= invoices; ++i) {
            // Month and day repeat with periods 7 and 3, which gives 21 distinct dates. For i = 8
            // the month is 1 + 1 = 2 and the day 12, so 2026-02-12.
            const QString date = QStringLiteral("2026-0%1-1%2T10:00:00.000").arg(1 + i % 7).arg(i % 3);
            sql::exec(db,
                      QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, "
                                     "paid, payment_method) VALUES (?, 'A', ?, 10, 0, 0, 10, 0, 'Cash')"),
                      {QStringLiteral("INV-%1").arg(i), date});
            // Using i as the invoice id relies on the invoices table being empty before, so that
            // its ids start at 1.
            sql::exec(db,
                      QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_name, amount, method, date) "
                                     "VALUES (?, ?, 'A', 1, 'Cash', ?)"),
                      {i, QStringLiteral("INV-%1").arg(i), date});
        }
    });
}

// A record without an id becomes -1, which keeps its place in the list and makes a comparison fail
// visibly.
template <class Record>
QList<qint64> idsOf(const QList<Record> &records)
{
    QList<qint64> ids;
    for (const Record &record : records)
        ids << record.id.value_or(-1);
    return ids;
}

// Reads the slices one after another and joins them in the order given. The slice and read
// functions arrive as member pointers, so the same code serves invoices and payments. The 1 is the
// smallest number of rows per slice, low enough that the small test tables are really cut.
template <class Record, class Slices, class Read>
QList<qint64> joinedSlices(DatabaseService &service, int count, Slices slices, Read read)
{
    QList<Record> joined;
    for (const DatabaseService::ListSlice &slice : (service.*slices)(count, 1))
        joined.append((service.*read)(slice));
    return idsOf(joined);
}

// A file that cannot be opened gives an empty array.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ListSlices, JoinedSlicesGiveTheWholeListInItsOrder)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    seedDocuments(service, 120);
    using InvoiceRead = QList<InvoiceRecord> (DatabaseService::*)(const DatabaseService::ListSlice &);
    using PaymentRead = QList<PaymentRecord> (DatabaseService::*)(const DatabaseService::ListSlice &);
    // The unsliced lists are the reference. Comparing ids in order catches a row lost or doubled
    // at a slice bound as well as a changed order among equal dates.
    const QList<qint64> invoices = idsOf(service.getInvoices());
    const QList<qint64> payments = idsOf(service.getPayments());
    ASSERT_EQ(invoices.size(), 120);
    for (const int count : {1, 2, 3, 5, 8}) {
        EXPECT_EQ((joinedSlices<InvoiceRecord>(service, count, &DatabaseService::invoiceSlices,
                                               static_cast<InvoiceRead>(&DatabaseService::getInvoices))),
                  invoices)
            << count << " invoice slices";
        EXPECT_EQ((joinedSlices<PaymentRecord>(service, count, &DatabaseService::paymentSlices,
                                               static_cast<PaymentRead>(&DatabaseService::getPayments))),
                  payments)
            << count << " payment slices";
    }
}

TEST(ListSlices, TooFewRowsOrAnEmptyTableGiveOneWholeSlice)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    EXPECT_EQ(service.invoiceSlices(3).size(), 1);
    EXPECT_EQ(service.paymentSlices(3).size(), 1);
    // With 30 rows, a minimum of 20 per slice leaves room for one slice only, while a minimum of
    // 10 allows the three asked for.
    seedDocuments(service, 30);
    EXPECT_EQ(service.invoiceSlices(3, 20).size(), 1);
    EXPECT_EQ(service.invoiceSlices(3, 10).size(), 3);
    // The single slice has no condition, so it reads the whole table.
    EXPECT_TRUE(service.invoiceSlices(3, 20).first().where.isEmpty());
}

TEST(ReaderService, ReadsTheSameFileAndRefusesToWrite)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    seedDocuments(service, 10);
    std::unique_ptr<DatabaseService> reader = service.openReader();
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->isReader());
    EXPECT_EQ(idsOf(reader->getInvoices()), idsOf(service.getInvoices()));
    EXPECT_THROW(reader->saveSetting(QStringLiteral("shop_name"), QStringLiteral("B")), std::exception);
    // Read through the writing service, to show that the refused write did not reach the file.
    EXPECT_EQ(service.getSetting(QStringLiteral("shop_name")), QStringLiteral("ZELTO Zuzozuva"));
}

TEST(ReaderService, AStopFlagInterruptsTheServiceAndTheReadersOpenedFromIt)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    seedDocuments(service, 300);
    std::atomic<bool> stop{false};
    // The service keeps the address of the flag, and the reader opened next takes the flag over
    // from it.
    stop_flag::set(service, &stop);
    const std::unique_ptr<DatabaseService> reader = service.openReader();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->getInvoices().size(), 300);

    stop = true;
    EXPECT_THROW(reader->getInvoices(), std::exception);
    EXPECT_THROW(service.getPayments(), std::exception);
    // A reader opened from another service goes on.
    TempDataFolder other;
    seedDocuments(other.database(), 300);
    EXPECT_EQ(other.database().openReader()->getInvoices().size(), 300);

    // Lowering the flag is enough to go on; the interrupted reader need not be opened again.
    stop = false;
    EXPECT_EQ(reader->getInvoices().size(), 300);
    // Detaches the flag while it still exists: stop is declared after the folder and so is
    // destroyed before the service. Raising it afterwards then has no effect on the read below.
    stop_flag::set(service, nullptr);
    stop = true;
    EXPECT_EQ(service.getPayments().size(), 300);
}

TEST(LongLists, RepeatedTextsReadAsStoredAndAreKeptOnce)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    SQLite::Database &db = service.database();
    // More rows than it takes to judge a column, with texts that repeat (method, customer), texts
    // that never do (number, date) and empty and missing ones.
    sql::transaction(db, [&] {
        for (int i = 1; i <= 5000; ++i)
            sql::exec(db,
                      QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, "
                                     "total, paid, payment_method, void_reason) VALUES (?, ?, ?, 10, 0, 0, 10, 0, ?, ?)"),
                      {QStringLiteral("INV-%1").arg(i), QStringLiteral("کڕیار %1").arg(i % 37),
                       QStringLiteral("2026-01-01T10:%1:%2.000").arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(i % 60, 2, 10, QLatin1Char('0')),
                       i % 3 ? QStringLiteral("Cash") : QStringLiteral("Credit"),
                       i % 7 ? QVariant(QString()) : QVariant(QStringLiteral("void %1").arg(i))});
    });
    const QList<InvoiceRecord> invoices = service.getInvoices();
    ASSERT_EQ(invoices.size(), 5000);
    // Maps each text to the address of its characters in the first record that held it. Strings
    // that share one buffer have the same address, while equal but separately stored strings do
    // not.
    QHash<QString, const QChar *> firstOf;
    for (const InvoiceRecord &invoice : invoices) {
        const qint64 i = invoice.id.value_or(0);
        ASSERT_EQ(invoice.invoiceNo, QStringLiteral("INV-%1").arg(i));
        ASSERT_EQ(invoice.customerName, QStringLiteral("کڕیار %1").arg(i % 37));
        ASSERT_EQ(invoice.paymentMethod, i % 3 ? QStringLiteral("Cash") : QStringLiteral("Credit"));
        ASSERT_EQ(invoice.voidReason, i % 7 ? QString() : QStringLiteral("void %1").arg(i));
        ASSERT_EQ(invoice.date.time().second(), int(i % 60));
        // One text for every row that holds it.
        for (const QString &text : {invoice.customerName, invoice.paymentMethod}) {
            // operator[] inserts a null pointer for a text not met before, and the reference lets
            // the next lines fill it in. constData does not detach, so looking at the address
            // leaves the sharing as it was.
            const QChar *&first = firstOf[text];
            if (!first)
                first = text.constData();
            EXPECT_EQ(text.constData(), first) << text.toStdString();
        }
    }
}

TEST(ReaderService, NoReaderWhileThisConnectionHoldsATransaction)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    std::unique_ptr<DatabaseService> inside;
    sql::transaction(service.database(), [&] {
        // A real change makes the open transaction hold something that another connection cannot
        // see yet.
        sql::exec(service.database(), QStringLiteral("UPDATE settings SET value = 'B' WHERE key = 'shop_name'"));
        inside = service.openReader();
    });
    EXPECT_FALSE(inside) << "a reader would not see the open transaction's rows";
    EXPECT_TRUE(service.openReader());
}

namespace {

// A file of the program with one page of its settings table overwritten.
struct DamagedFile
{
    // Declared before path, whose initializer needs it; members are initialized in the order of
    // declaration.
    TempDataFolder folder;
    QString path = folder.filePath(QStringLiteral("zelto_vizivoro.db"));
    QByteArray bytes;

    DamagedFile()
    {
        SQLite::Database &db = folder.database().database();
        // The root page is looked up instead of assumed, because its number depends on how the
        // schema was created.
        const qint64 page =
            sql::scalar(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'settings'")).toLongLong();
        const qint64 pageSize = sql::scalar(db, QStringLiteral("PRAGMA page_size")).toLongLong();
        // Closed before the bytes are changed, so that no open connection keeps the old page in
        // its cache or writes over the damage.
        folder.database().close();
        QFile file(path);
        // SQLite numbers pages from 1, hence page - 1: page 3 with a page size of 4096 starts at
        // byte 8192.
        if (file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize))
            file.write(QByteArray(int(pageSize), '\x5a'));
        file.close();
        // Taken after the damage, as the state to which a test can compare the file later.
        bytes = bytesOf(path);
        folder.reopen();
    }
};

// Keeps the verdict of a damaged file, which arrives as a FormatError and returns its message,
// apart from other exceptions, so that a test cannot pass on an unrelated failure.
QString formatFailure(const std::function<void()> &step)
{
    try {
        step();
    } catch (const FormatError &error) {
        return QString::fromUtf8(error.what());
    } catch (const std::exception &) {
        return QStringLiteral("other failure");
    }
    return QStringLiteral("no failure");
}

} // namespace

TEST(IntegrityCheckAside, ADamagedFileRefusesEveryWriteAndIsReportedAsDamaged)
{
    DamagedFile file;
    DatabaseService &service = file.folder.database();
    // Has to come before the next line, since database() opens the file and starts the check.
    service.setIntegrityCheckAside(true);
    // The open itself reads only the schema, which is sound.
    ASSERT_NO_THROW(service.database());
    // Tried once directly on the connection and once through the service, because the block must
    // hold for both ways of writing.
    EXPECT_THROW(sql::exec(service.database(), QStringLiteral("INSERT INTO customers(name) VALUES ('B')")),
                 std::exception);
    EXPECT_THROW(service.saveSetting(QStringLiteral("shop_name"), QStringLiteral("B")), std::exception);
    const QString failure = formatFailure([&] { service.awaitIntegrityCheck(); });
    EXPECT_TRUE(failure.contains(QStringLiteral("is damaged"))) << failure.toStdString();
    service.close();
    EXPECT_EQ(bytesOf(file.path), file.bytes) << "nothing was written into the damaged file";
    // A rollback journal beside the file would mean that a write had begun.
    EXPECT_FALSE(QFileInfo::exists(file.path + QStringLiteral("-journal")));
}

TEST(IntegrityCheckAside, ASoundFileReadsAtOnceAndWritesOnceTheCheckHasPassed)
{
    TempDataFolder folder;
    // The first call creates the file; reopening then gives the check an existing file to work on.
    folder.database().database();
    folder.reopen();
    DatabaseService &service = folder.database();
    service.setIntegrityCheckAside(true);
    EXPECT_EQ(service.getSetting(QStringLiteral("shop_name")), QStringLiteral("ZELTO Zuzozuva"));
    // A write waits for the check instead of failing.
    service.saveSetting(QStringLiteral("shop_name"), QStringLiteral("B"));
    EXPECT_NO_THROW(service.awaitIntegrityCheck());
    EXPECT_EQ(service.getSetting(QStringLiteral("shop_name")), QStringLiteral("B"));
    // Objects of the connection's own temporary schema never wait.
    EXPECT_NO_THROW(sql::exec(service.database(), QStringLiteral("CREATE TEMP TABLE scratch(x)")));
}

// Looking up a column reads the schema: it answers while the check is still held, without waiting
// for the verdict, as the first lookup on the connection (the table form of the pragma, which
// declares a virtual table, would wait as a write to the schema does).
TEST(IntegrityCheckAside, AColumnLookupAnswersWithoutWaitingForTheCheck)
{
    TempDataFolder folder;
    folder.database().database();
    folder.reopen();
    HeldCheck held;
    DatabaseService &service = folder.database();
    service.setIntegrityCheckAside(true);
    service.setIntegrityCheck(held.check());
    bool waited = false;
    // If a lookup did wait, this callback would note it and release the check, so the test would
    // fail instead of hanging.
    service.setIntegrityWaitView([&](bool waiting) {
        if (waiting) {
            waited = true;
            held.letGo();
        }
    });
    SQLite::Database &db = service.database();
    ASSERT_TRUE(service.integrityCheckPending());
    EXPECT_TRUE(sql::columnExists(db, QStringLiteral("settings"), QStringLiteral("value")));
    EXPECT_FALSE(sql::columnExists(db, QStringLiteral("settings"), QStringLiteral("nowhere")));
    // A missing table counts as a missing column and is not an error.
    EXPECT_FALSE(sql::columnExists(db, QStringLiteral("nowhere"), QStringLiteral("value")));
    EXPECT_FALSE(waited) << "the lookup waited for the check";
    // Still pending, which proves that the three answers came before any verdict.
    EXPECT_TRUE(service.integrityCheckPending());
}

TEST(IntegrityCheckAside, ClosingWhileTheCheckRunsStopsIt)
{
    TempDataFolder folder;
    folder.database().database();
    folder.reopen();
    DatabaseService &service = folder.database();
    service.setIntegrityCheckAside(true);
    service.database();
    service.close();
    EXPECT_FALSE(service.isOpen());
    // Waiting after the close must return quietly: the check was stopped, not failed.
    EXPECT_NO_THROW(service.awaitIntegrityCheck()) << "nothing left to wait for once closed";
}

TEST(IntegrityCheckAside, ATransactionThatWritesNothingCommitsAfterTheCheckInsteadOfTimingOut)
{
    TempDataFolder folder;
    {
        SQLite::Database &db = folder.database().database();
        // Enough pages that the check is still reading when the transaction below commits.
        sql::transaction(db, [&] {
            sql::exec(db, QStringLiteral("CREATE TABLE padding(x BLOB NOT NULL)"));
            // 120000 rows of 300 random bytes make about 36 MB to read.
            sql::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120000) "
                                         "INSERT INTO padding(x) SELECT randomblob(300) FROM n"));
        });
    }
    folder.reopen();
    DatabaseService &service = folder.database();
    service.setIntegrityCheckAside(true);
    SQLite::Database &db = service.database();
    // No waiting for locks: committing while the check reads would fail at once.
    db.setBusyTimeout(0);
    // The transaction only reads, yet its commit can still meet the lock of the check. With a
    // timeout of 0 that would fail immediately, so success shows that the commit was held back
    // until the check had finished.
    EXPECT_NO_THROW(sql::transaction(db, [&] { sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM settings")); }));
    EXPECT_NO_THROW(service.awaitIntegrityCheck());
}

TEST(IntegrityCheckAside, AWriteThatWaitsForTheVerdictShowsTheWaitUntilItIsGiven)
{
    const struct {
        const char *name;
        QStringList verdict;
        bool lands;
    } cases[] = {
        {"sound", {QStringLiteral("ok")}, true},
        {"damaged", damagedVerdict(), false},
    };
    for (const auto &c : cases) {
        TempDataFolder folder;
        folder.database().database();
        folder.reopen();
        const QString path = folder.filePath(QStringLiteral("zelto_vizivoro.db"));
        const QByteArray before = bytesOf(path);
        HeldCheck held;
        held.verdict = c.verdict;
        DatabaseService &service = folder.database();
        service.setIntegrityCheckAside(true);
        service.setIntegrityCheck(held.check());
        QList<bool> seen;
        // Called with true while a write waits and with false once the wait is over. Releasing on
        // the third call leaves at least one more call to come, which is why four or more are
        // expected below.
        service.setIntegrityWaitView([&](bool waiting) {
            seen << waiting;
            // The verdict comes while the write waits, after the wait has been shown a few times.
            if (seen.size() == 3)
                held.letGo();
        });
        // This read opens the connection and starts the held check, and it must answer without a
        // verdict.
        EXPECT_EQ(service.getSetting(QStringLiteral("shop_name")), QStringLiteral("ZELTO Zuzozuva")) << c.name;
        EXPECT_TRUE(service.integrityCheckPending()) << c.name;
        bool written = true;
        try {
            service.saveSetting(QStringLiteral("shop_name"), QStringLiteral("B"));
        } catch (const std::exception &) {
            written = false;
        }
        EXPECT_EQ(written, c.lands) << c.name;
        // The verdict has been given in both cases, whether it let the write through or refused
        // it.
        EXPECT_FALSE(service.integrityCheckPending()) << c.name;
        ASSERT_GE(seen.size(), 4) << c.name;
        EXPECT_EQ(seen.count(true), seen.size() - 1) << c.name << ": the wait is shown until the verdict";
        EXPECT_FALSE(seen.last()) << c.name << ": and then taken away";
        // Reading stays possible after a verdict of damage; only the write is refused, so the old
        // name is still there.
        EXPECT_EQ(service.getSetting(QStringLiteral("shop_name")),
                  c.lands ? QStringLiteral("B") : QStringLiteral("ZELTO Zuzozuva"))
            << c.name;
        service.close();
        if (!c.lands) {
            EXPECT_EQ(bytesOf(path), before) << "nothing was written into the file found damaged";
        }
    }
}

TEST(IntegrityCheckAside, AWriteAfterTheVerdictShowsNoWait)
{
    TempDataFolder folder;
    folder.database().database();
    folder.reopen();
    DatabaseService &service = folder.database();
    service.setIntegrityCheckAside(true);
    int shown = 0;
    service.setIntegrityWaitView([&](bool) { ++shown; });
    service.database();
    // Lets the check finish before the write, which then has nothing to wait for. The count of 0
    // also covers the opening and this wait itself.
    EXPECT_NO_THROW(service.awaitIntegrityCheck());
    EXPECT_FALSE(service.integrityCheckPending());
    service.saveSetting(QStringLiteral("shop_name"), QStringLiteral("B"));
    EXPECT_EQ(shown, 0);
}

namespace {

// Reads the file until it is interrupted: a check of the rows that holds its read lock. A guard
// ends it after some seconds, so that a test that never interrupts it fails instead of hanging.
struct EndlessRead
{
    // Fulfilled just before the read starts. A promise can be fulfilled only once, so run may be
    // called once per object.
    std::promise<void> begun;
    // Atomic because the checking thread sets it through the progress handler.
    std::atomic<bool> guardEnded{false};
    std::chrono::steady_clock::time_point guardAt;

    // Returns true only when the read was interrupted from outside. The guard also ends the
    // statement with SQLITE_INTERRUPT, so the result code alone could not tell the two apart.
    bool run(sqlite3 *connection)
    {
        guardAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // SQLite calls the handler about every 1000 virtual machine steps; a result other than 0
        // interrupts the statement.
        sqlite3_progress_handler(
            connection, 1000,
            [](void *self) {
                auto *read = static_cast<EndlessRead *>(self);
                if (std::chrono::steady_clock::now() < read->guardAt)
                    return 0;
                read->guardEnded = true;
                return 1;
            },
            this);
        sqlite3_stmt *endless = nullptr;
        // The recursive part has no end, and COUNT gives its row only after the last input, so a
        // single step would run for ever. Joining settings makes the statement read the file and
        // hold its read lock.
        sqlite3_prepare_v2(connection,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                           "SELECT COUNT(*) FROM settings, n",
                           -1, &endless, nullptr);
        begun.set_value();
        const int result = sqlite3_step(endless);
        sqlite3_finalize(endless);
        // Removed because the handler points to this object, while the connection goes on to be
        // used for the following checks.
        sqlite3_progress_handler(connection, 0, nullptr, nullptr);
        return result == SQLITE_INTERRUPT && !guardEnded;
    }
};

} // namespace

TEST(IntegrityCheckAside, AWriteOnceThePagesHavePassedCommitsWhileTheRowsAreCheckedAndTheirReadIsTakenAgain)
{
    TempDataFolder folder;
    folder.database().database();
    folder.reopen();
    DatabaseService &service = folder.database();
    service.setIntegrityCheckAside(true);
    // Counted on the checking thread and read on the test's own, hence atomic.
    std::atomic<int> reads{0};
    std::atomic<bool> steppedAside{false};
    EndlessRead endless;
    std::future<void> begun = endless.begun.get_future();
    // The first call gets the endless read and reports itself as interrupted; the later ones run
    // the real table check, including the repeat for the same table.
    service.setTableCheck([&](sqlite3 *connection, const QString &table, bool *interrupted, bool *gone) {
        if (reads++ == 0) {
            *interrupted = endless.run(connection);
            steppedAside = *interrupted;
            *gone = false;
            return QStringList{QStringLiteral("interrupted")};
        }
        return integrity::tableCheck(connection, table, interrupted, gone);
    });
    EXPECT_EQ(service.getSetting(QStringLiteral("shop_name")), QStringLiteral("ZELTO Zuzozuva"));
    begun.wait();
    // The promise is fulfilled shortly before the read begins, so a short pause gives it time to
    // take its lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(service.integrityCheckPending()) << "the first table's read lasts until a write comes";
    service.saveSetting(QStringLiteral("shop_name"), QStringLiteral("B"));
    EXPECT_NO_THROW(service.awaitIntegrityCheck());
    EXPECT_TRUE(steppedAside) << "the write waited for the read to end by itself";
    // At least three calls: the interrupted one, its repeat and one for another table.
    EXPECT_GT(reads.load(), 2) << "the table read again after the write, and the others after it";
    EXPECT_EQ(service.getSetting(QStringLiteral("shop_name")), QStringLiteral("B"));
}

TEST(IntegrityCheckAside, RowsFoundDamagedAfterTheWritesWentThroughRefuseTheNextOnesAndGiveTheVerdict)
{
    TempDataFolder folder;
    folder.database().database();
    folder.reopen();
    DatabaseService &service = folder.database();
    service.setIntegrityCheckAside(true);
    HeldRows held;
    held.damaged = true;
    service.setTableCheck(held.check());
    // Goes through although the rows are still held back: a write needs only the pages to have
    // passed.
    service.saveSetting(QStringLiteral("shop_name"), QStringLiteral("B"));
    EXPECT_TRUE(service.integrityCheckPending());
    held.letGo();
    const QString failure = formatFailure([&] { service.awaitIntegrityCheck(); });
    EXPECT_TRUE(failure.contains(QStringLiteral("is damaged"))) << failure.toStdString();
    // The verdict blocks writes from here on but does not undo the earlier one, so the name stays
    // at "B".
    EXPECT_THROW(service.saveSetting(QStringLiteral("shop_name"), QStringLiteral("C")), std::exception);
    EXPECT_EQ(service.getSetting(QStringLiteral("shop_name")), QStringLiteral("B"));
}
