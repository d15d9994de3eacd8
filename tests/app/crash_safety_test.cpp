#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/temp_data_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <signal.h>
#include <sys/prctl.h>

namespace {

constexpr int rowsPerBatch = 2000;
constexpr qint64 writerGivesUpMs = 30000;
const char *const writerFolderVariable = "ZELTO_CRASH_WRITER_FOLDER";

// The child: writes batches of rows into the real database file, one transaction each, and says
// "ready" once the first batch is committed. It runs until it is killed, or gives up on its own
// when its parent went away without killing it.
[[noreturn]] void runWriter(const QString &folder)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QElapsedTimer running;
    running.start();
    DatabaseService service(folder);
    SQLite::Database &db = service.database();
    sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS crash_rows (batch INTEGER, n INTEGER, payload TEXT)"));
    const QString payload(400, QLatin1Char('x'));
    for (int batch = 1;; ++batch) {
        sql::transaction(db, [&] {
            for (int n = 0; n < rowsPerBatch; ++n)
                sql::exec(db, QStringLiteral("INSERT INTO crash_rows VALUES (?, ?, ?)"), {batch, n, payload});
        });
        if (batch == 1) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
        if (running.elapsed() > writerGivesUpMs)
            std::_Exit(0);
    }
}

// When this program was started as the writer, it becomes the writer before any test runs.
class WriterMode : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QByteArray folder = qgetenv(writerFolderVariable);
        if (!folder.isEmpty())
            runWriter(QString::fromLocal8Bit(folder));
    }
};

[[maybe_unused]] ::testing::Environment *const writerMode = ::testing::AddGlobalTestEnvironment(new WriterMode);

} // namespace

TEST(CrashSafety, AWriterKilledMidTransactionLeavesWholeBatchesAndASoundFile)
{
    TempDataFolder folder;
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(writerFolderVariable), folder.path());
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=CrashSafety.*")});
    ASSERT_TRUE(writer.waitForStarted(10000));
    // The test runner prints its own lines first.
    for (bool ready = false; !ready;) {
        while (!writer.canReadLine())
            ASSERT_TRUE(writer.waitForReadyRead(30000)) << "the writer never committed its first batch";
        ready = writer.readLine().trimmed() == "ready";
    }
    writer.kill(); // SIGKILL, while the next batch is being written
    ASSERT_TRUE(writer.waitForFinished(10000));
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

    SQLite::Database &db = folder.database().database();
    EXPECT_EQ(sql::scalar(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const auto batches = sql::select(db, QStringLiteral("SELECT batch, COUNT(*) AS rows FROM crash_rows GROUP BY batch"));
    ASSERT_FALSE(batches.isEmpty());
    for (const QVariantMap &batch : batches)
        EXPECT_EQ(batch.value(QStringLiteral("rows")).toInt(), rowsPerBatch) << "batch " << batch.value(QStringLiteral("batch")).toInt();
}
