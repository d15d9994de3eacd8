/*
 * Exercises manager deals and their cash entries through the database service, then reads the
 * outcome back from the tables, the manager wallet balance and the admin action log. A received
 * entry raises the wallet and a paid entry lowers it, so the order of calls within a test fixes
 * the running balance that its later checks expect. Edits and deletions are judged by the balance
 * left once the entry's old effect is taken out. Refused calls are compared by their full error
 * text, including its "argument:" or "state:" prefix.
 */
#include "corrections_fixture.h"

class ManagerDeals : public CorrectionsTest
{
protected:
    // Takes the lowest wallet id, so that every entry in a test lands in the same wallet and
    // vault() measures exactly that one.
    qint64 wallet() { return scalar(QStringLiteral("SELECT MIN(id) FROM manager_wallets")).toLongLong(); }
    double vault() { return DatabaseService::_managerWalletBalance(raw(), wallet()); }
    qint64 newDeal()
    {
        const qint64 person = db().addManagerCounterparty(QStringLiteral(" Karwan "), {}, {});
        // The closing 0 is an exchange rate that cannot be used as given. The first test reads it
        // back as 1, so a zero rate is replaced rather than stored or refused.
        return db().addManagerDeal(person, QStringLiteral("Roof"), {}, 1000, 100, QStringLiteral("IQD"), 0);
    }
    // Leaving the title out passes an empty string, which is how the fallback to the deal's own
    // title gets exercised.
    qint64 entry(qint64 deal, const QString &type, double amount, const QString &title = {})
    {
        return db().addManagerDealEntry(deal, type, amount, wallet(), title, {}, QStringLiteral("IQD"), 1);
    }
};

TEST_F(ManagerDeals, DealsStartActiveAndLogOnlyRealChanges)
{
    const qint64 deal = newDeal();
    const QVariantMap stored = row(QStringLiteral("SELECT * FROM manager_deals WHERE id = ?"), {deal});
    EXPECT_EQ(stored.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
    EXPECT_TRUE(stored.value(QStringLiteral("due_date")).isNull());
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("exchange_rate")).toDouble(), 1);
    EXPECT_EQ(lastLog().value(QStringLiteral("entity_no")).toString(), QStringLiteral("MGR-DEAL-%1").arg(deal));
    // The log is counted before a status update that names the status already held. An unchanged
    // count shows that such an update leaves no record.
    const qint64 logs = count(QStringLiteral("admin_action_log"));
    db().updateManagerDealStatus(deal, QStringLiteral("active"));
    EXPECT_EQ(count(QStringLiteral("admin_action_log")), logs);
    db().updateManagerDealStatus(deal, QStringLiteral("on_hold"));
    EXPECT_EQ(lastLog().value(QStringLiteral("action")).toString(), QStringLiteral("status_change"));
    db().updateManagerDeal(deal, 1, QStringLiteral("Roof 2"), {}, 1200, 100, QStringLiteral("active"), core::Clock::now(),
                           std::nullopt, QStringLiteral("IQD"), 1, QStringLiteral(" price "));
    // The metadata must hold the title from before the update, so the old row has to be read
    // before it is overwritten.
    EXPECT_EQ(lastLogMetadata().value(QStringLiteral("old_title")).toString(), QStringLiteral("Roof"));

    // Each call breaks one rule. The last passes a supported status with an id that has no deal,
    // so it gets past the status check and fails on the lookup with a "state:" error.
    const struct {
        std::function<void()> call;
        QString message;
    } cases[] = {
        {[&] { db().addManagerCounterparty(QStringLiteral(" "), {}, {}); }, QStringLiteral("argument: Counterparty name is required")},
        {[&] { db().addManagerDeal(1, QStringLiteral(" "), {}, 0, 0, {}, 1); }, QStringLiteral("argument: Deal title is required")},
        {[&] { db().addManagerDeal(1, QStringLiteral("x"), {}, -1, 0, {}, 1); },
         QStringLiteral("argument: Deal values cannot be negative")},
        {[&] { db().updateManagerDealStatus(deal, QStringLiteral("done")); }, QStringLiteral("argument: Unsupported deal status")},
        {[&] { db().updateManagerDealStatus(999, QStringLiteral("closed")); }, QStringLiteral("state: Manager deal was not found.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure(c.call), c.message);
}

TEST_F(ManagerDeals, EntriesAreMirroredByEntryEvenInTheSameMillisecond)
{
    const qint64 deal = newDeal();
    const qint64 received = entry(deal, QStringLiteral("received"), 250);
    const qint64 second = entry(deal, QStringLiteral("received"), 10);
    EXPECT_DOUBLE_EQ(vault(), 260);
    // Two receipts can be written within one millisecond, so a reference built from the time alone
    // could repeat. Each entry needs its own, because its mirrored wallet movement is handled
    // entry by entry.
    EXPECT_NE(scalar(QStringLiteral("SELECT reference FROM manager_deal_entries WHERE id = ?"), {received}),
              scalar(QStringLiteral("SELECT reference FROM manager_deal_entries WHERE id = ?"), {second}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT title FROM manager_finance_transactions WHERE type = 'deal_receive' ORDER BY id LIMIT 1"))
                  .toString(),
              QStringLiteral("Roof"));
    entry(deal, QStringLiteral("work"), 5);
    // A work entry moves no cash, so the count stays at the two receipts.
    EXPECT_EQ(count(QStringLiteral("manager_finance_transactions")), 2);
    // The wallet holds 260, and a payment that overshoots it by 0.002 is already refused.
    EXPECT_EQ(failure([&] { entry(deal, QStringLiteral("paid"), 260.002); }),
              QStringLiteral("state: باڵانسی صندوقی بەڕێوەبەر بۆ ئەم پارەدانە بەس نییە."));

    // Editing the first entry into a payment of 100 sees the wallet without its own +250.
    db().updateManagerDealEntry(received, QStringLiteral("paid"), 10, wallet(), {}, {}, QStringLiteral("IQD"), 1,
                                QStringLiteral("fix"));
    // Without the entry's own receipt the wallet is 260 - 250 = 10, and the new payment of 10
    // brings it to exactly 0.
    EXPECT_DOUBLE_EQ(vault(), 0);
    // Unlike a new entry, an edit with an empty title does not fall back to the deal's title. Null
    // and empty QStrings compare equal, so either form passes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT title FROM manager_finance_transactions WHERE type = 'deal_pay'")).toString(), QString());
    // Taking back the receipt of 10 would leave the wallet at -10: refused, nothing changes.
    EXPECT_EQ(failure([&] { db().deleteManagerDealEntry(second, QStringLiteral("gone")); }),
              QStringLiteral("state: ئەم کارە باڵانسی صندوقی بەڕێوەبەر دەباتە ژێر سفر."));
    EXPECT_DOUBLE_EQ(vault(), 0);
    db().deleteManagerDealEntry(received, QStringLiteral("payment undone"));
    // Removing the payment first gives its 10 back, and only then can the receipt of 10 be removed
    // without going below zero.
    EXPECT_DOUBLE_EQ(vault(), 10);
    db().deleteManagerDealEntry(second, QStringLiteral("gone"));
    EXPECT_DOUBLE_EQ(vault(), 0);
    EXPECT_DOUBLE_EQ(lastLog().value(QStringLiteral("cash_effect")).toDouble(), -10);
    EXPECT_EQ(lastLogMetadata().value(QStringLiteral("id")).toInteger(), second);
    // An unknown entry id is ignored: an exception here would fail the test.
    db().deleteManagerDealEntry(999, QStringLiteral("none"));

    const struct {
        QString type;
        double amount;
        std::optional<qint64> wallet;
        QString message;
    } cases[] = {
        {QStringLiteral("gift"), 1, 1, QStringLiteral("argument: Unsupported deal entry type")},
        {QStringLiteral("paid"), 0, 1, QStringLiteral("argument: Amount must be positive")},
        {QStringLiteral("received"), 1, std::nullopt, QStringLiteral("argument: A manager wallet is required for cash movements")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failure([&] { db().addManagerDealEntry(deal, c.type, c.amount, c.wallet, {}, {}, {}, 1); }), c.message);
}

TEST_F(ManagerDeals, ClosedDealsAndDealDeletion)
{
    const qint64 deal = newDeal();
    const qint64 received = entry(deal, QStringLiteral("received"), 250);
    entry(deal, QStringLiteral("paid"), 100);
    db().updateManagerDealStatus(deal, QStringLiteral("closed"));
    EXPECT_EQ(failure([&] { entry(deal, QStringLiteral("work"), 1); }),
              QStringLiteral("state: Closed deals cannot receive new entries."));
    // Closing a deal blocks new entries but not corrections of existing ones. The wallet goes from
    // 250 - 100 = 150 to 300 - 100 = 200.
    db().updateManagerDealEntry(received, QStringLiteral("received"), 300, wallet(), QStringLiteral("t"), {},
                                QStringLiteral("IQD"), 1, QStringLiteral("more"));
    EXPECT_DOUBLE_EQ(vault(), 200);

    db().deleteManagerDeal(deal, QStringLiteral("cancelled"));
    EXPECT_DOUBLE_EQ(vault(), 0);
    EXPECT_EQ(count(QStringLiteral("manager_deal_entries")), 0);
    // The logged effect is the net of both entries, -(300 - 100) = -200, not a figure for each
    // entry.
    EXPECT_DOUBLE_EQ(lastLog().value(QStringLiteral("cash_effect")).toDouble(), -200);
    EXPECT_EQ(lastLogMetadata().value(QStringLiteral("entry_count")).toInteger(), 2);
    const qint64 logs = count(QStringLiteral("admin_action_log"));
    // Deleting the deal a second time neither throws nor logs.
    db().deleteManagerDeal(deal, QStringLiteral("again"));
    EXPECT_EQ(count(QStringLiteral("admin_action_log")), logs);
}
