/*
 * Checks that several processes can write invoices to one database file without losing any. The
 * test starts its own executable again with two environment variables set; WriterMode sees them
 * before any test runs and turns that process into a writer. Each writer reports its refused
 * writes through its exit code, and the parent then counts invoices and stock in the file.
 */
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
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>

namespace {

constexpr int writerCount = 8;
constexpr int invoicesPerWriter = 60;
const char *const folderVariable = "ZELTO_CONCURRENT_WRITER_FOLDER";
const char *const indexVariable = "ZELTO_CONCURRENT_WRITER_INDEX";

// The child: one more process of the program on the same file, selling one product over and over.
// It prints one line per refused write and exits with the number of refusals.
[[noreturn]] void runWriter(const QString &folder, int index)
{
    // Has the kernel kill this writer when its parent dies, so an aborted test run leaves no
    // processes writing to the folder.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    DatabaseService service(folder);
    // Read once, so the stock in this copy goes stale while the other writers sell. The final
    // stock check holds only if each sale counts down from the stored figure.
    const Product product = Product::fromMap(
        sql::selectOne(service.database(), QStringLiteral("SELECT * FROM products WHERE sku = 'SHARED'")));
    int refused = 0;
    for (int n = 0; n < invoicesPerWriter; ++n) {
        InvoiceInput input;
        // The writer's index keeps numbers distinct between processes: sale 7 of writer 3 is
        // "W3-7".
        input.invoiceNumber = QStringLiteral("W%1-%2").arg(index).arg(n);
        SaleItem item;
        item.product = product;
        item.qty = 1;
        item.unitPrice = 10;
        input.items = {item};
        input.paid = 10;
        QElapsedTimer waited;
        waited.start();
        try {
            service.createInvoice(input);
        } catch (const std::exception &error) {
            // A refusal is counted and the loop goes on, so one run shows every refused invoice.
            ++refused;
            std::fprintf(stdout, "refused %s after %lld ms: %s\n", qPrintable(input.invoiceNumber),
                         waited.elapsed(), error.what());
            std::fflush(stdout);
        }
    }
    // At most 60 refusals are possible, which fits the 8 bits of an exit status. Leaving here also
    // keeps the child from reaching the test below and starting writers of its own.
    std::_Exit(refused);
}

class WriterMode : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QByteArray folder = qgetenv(folderVariable);
        if (!folder.isEmpty())
            runWriter(QString::fromLocal8Bit(folder), qEnvironmentVariableIntValue(indexVariable));
    }
};

// Registered during static initialisation, ahead of the test run; googletest takes ownership of
// the object.
[[maybe_unused]] ::testing::Environment *const writerMode = ::testing::AddGlobalTestEnvironment(new WriterMode);

} // namespace

TEST(ConcurrentWriters, EveryInvoiceOfEightProcessesIsStored)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    sql::exec(db,
              QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) "
                             "VALUES ('Shared', 'SHARED', 10, 4, 100000)"));
    folder.reopen();

    std::vector<std::unique_ptr<QProcess>> writers;
    for (int index = 0; index < writerCount; ++index) {
        auto writer = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(folderVariable), folder.path());
        environment.insert(QString::fromLatin1(indexVariable), QString::number(index));
        writer->setProcessEnvironment(environment);
        writer->setProcessChannelMode(QProcess::MergedChannels);
        // The filter has to match a test: googletest sets up its environments only when there is
        // something to run.
        writer->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ConcurrentWriters.*")});
        ASSERT_TRUE(writer->waitForStarted(10000));
        writers.push_back(std::move(writer));
    }
    // The waits are one after another, but all writers are already running side by side.
    for (auto &writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(300000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAll().toStdString();
    }

    SQLite::Database &check = folder.database().database();
    // 8 writers with 60 invoices each make 480 rows, and the stock falls from 100000 to 99520.
    EXPECT_EQ(sql::scalar(check, QStringLiteral("SELECT COUNT(*) FROM invoices WHERE invoice_no LIKE 'W%'")).toInt(),
              writerCount * invoicesPerWriter);
    EXPECT_DOUBLE_EQ(sql::scalar(check, QStringLiteral("SELECT stock FROM products WHERE sku = 'SHARED'")).toDouble(),
                     100000.0 - writerCount * invoicesPerWriter);
}
