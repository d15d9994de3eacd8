#include "schema_test_helpers.h"
#include "services/database/ledger_rebuild_aside.h"
#include "support/temp_data_folder.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

// A file with sales whose ledger was never built (written as an import or an old program would).
void writeUnpostedSales(DatabaseService &service, int count)
{
    SQLite::Database &db = service.database();
    sql::transaction(db, [&] {
        for (int i = 0; i < count; ++i)
            insertInvoice(db, QStringLiteral("INV-%1").arg(i), QStringLiteral("IQD"), 1000 + i);
    });
}

QString trialBalanceText(DatabaseService &service)
{
    QStringList lines;
    for (const QVariantMap &row : service.getTrialBalance()) {
        QStringList values;
        for (auto it = row.begin(); it != row.end(); ++it)
            values << it.key() + QLatin1Char('=') + it.value().toString();
        lines << values.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Waits (without the clock deciding the outcome) until the started rebuild is through.
std::optional<QString> resultOf(DatabaseService &service)
{
    for (;;) {
        if (std::optional<QString> result = ledger_rebuild_aside::takeResult(service))
            return result;
        if (!ledger_rebuild_aside::pending(service))
            return std::nullopt;
        QThread::msleep(5);
    }
}

class LedgerRebuildAside : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeUnpostedSales(file.database(), 40);
        file.database().close();
        QFile::copy(file.database().databasePath(), reference.database().databasePath());
        reference.reopen();
    }
    TempDataFolder file;
    TempDataFolder reference;
};

} // namespace

TEST_F(LedgerRebuildAside, HeldOnlyForALedgerThatWasNeverBuilt)
{
    DatabaseService &service = file.database();
    EXPECT_TRUE(ledger_rebuild_aside::hold(service));
    EXPECT_TRUE(ledger_rebuild_aside::pending(service));
    EXPECT_FALSE(ledger_rebuild_aside::hold(service)) << "held twice";

    // A built ledger that a later write made dirty goes by its queue, in the open sequence as before.
    reference.database().ensureAccountingLedgerCurrent();
    insertInvoice(reference.database().database(), QStringLiteral("INV-LATE"));
    EXPECT_TRUE(reference.database().isAccountingLedgerDirty());
    EXPECT_FALSE(ledger_rebuild_aside::hold(reference.database()));
}

TEST_F(LedgerRebuildAside, TheRebuildAsideGivesTheLedgerAnInlineBuildGivesAndKeepsAWriteMadeMeanwhile)
{
    DatabaseService &service = file.database();
    ASSERT_TRUE(ledger_rebuild_aside::hold(service));
    ASSERT_TRUE(ledger_rebuild_aside::start(service));
    // A write of the file's own connection while the rebuild runs: it waits for the rebuild's lock
    // (or goes first) and is neither refused nor lost.
    ASSERT_NO_THROW(insertInvoice(service.database(), QStringLiteral("INV-MEANWHILE"), QStringLiteral("IQD"), 777));
    const std::optional<QString> result = resultOf(service);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QString());
    EXPECT_FALSE(ledger_rebuild_aside::pending(service));

    insertInvoice(reference.database().database(), QStringLiteral("INV-MEANWHILE"), QStringLiteral("IQD"), 777);
    EXPECT_EQ(trialBalanceText(service), trialBalanceText(reference.database()));
    EXPECT_FALSE(service.isAccountingLedgerDirty());
}

TEST_F(LedgerRebuildAside, ALedgerReadTakesTheLedgerAsItStandsWhileHeldAndWaitsForItOnceStarted)
{
    DatabaseService &service = file.database();
    ASSERT_TRUE(ledger_rebuild_aside::hold(service));
    const QString unbuilt = trialBalanceText(service);
    EXPECT_NE(unbuilt, trialBalanceText(reference.database()));
    EXPECT_TRUE(ledger_rebuild_aside::pending(service));
    EXPECT_TRUE(service.isAccountingLedgerDirty());

    ASSERT_TRUE(ledger_rebuild_aside::start(service));
    EXPECT_EQ(trialBalanceText(service), trialBalanceText(reference.database()));
    EXPECT_FALSE(ledger_rebuild_aside::pending(service));
    EXPECT_FALSE(service.isAccountingLedgerDirty());
    EXPECT_EQ(ledger_rebuild_aside::takeResult(service), std::optional<QString>(QString()));
}

TEST_F(LedgerRebuildAside, ClosingTheServiceStopsTheRebuildAndLeavesAConsistentLedger)
{
    DatabaseService &service = file.database();
    ASSERT_TRUE(ledger_rebuild_aside::hold(service));
    ASSERT_TRUE(ledger_rebuild_aside::start(service));
    service.close();
    EXPECT_FALSE(ledger_rebuild_aside::pending(service));
    // Stopped half-way it rolled back (still dirty) or it was through; either way the books agree.
    EXPECT_EQ(trialBalanceText(service), trialBalanceText(reference.database()));
}
