/*
 * Tests corrections in the manager's area and the deletion of purchases, looking at both the
 * outcome and the admin log. Each refused or failed call is followed by checks that nothing moved,
 * and then the same kind of call is made under conditions that let it through. The helpers all
 * work on one manager wallet, so its balance can be followed by hand from step to step.
 */
#include "corrections_fixture.h"

// What the manager area's corrections guard: wallets never pushed below zero by taking back a
// receipt, and purchase deletions logged in their own transaction.
class ManagerCorrections : public CorrectionsTest
{
protected:
    // The lowest id, so every helper and check means the same wallet.
    qint64 wallet() { return scalar(QStringLiteral("SELECT MIN(id) FROM manager_wallets")).toLongLong(); }
    double vault() { return DatabaseService::_managerWalletBalance(raw(), wallet()); }
    // Adds a new person each time, with a deal of 1000 in IQD at rate 1.
    qint64 newDeal()
    {
        const qint64 person = db().addManagerCounterparty(QStringLiteral("Karwan"), {}, {});
        return db().addManagerDeal(person, QStringLiteral("Roof"), {}, 1000, 0, QStringLiteral("IQD"), 1);
    }
    // Books a receipt on the deal into the shared wallet and returns the entry's id, which the
    // corrections need.
    qint64 received(qint64 deal, double amount)
    {
        return db().addManagerDealEntry(deal, QStringLiteral("received"), amount, wallet(), {}, {}, QStringLiteral("IQD"), 1);
    }
    void spend(double amount)
    {
        db().addManagerFinanceTransaction(wallet(), QStringLiteral("expense"), QStringLiteral("Personal"), amount, {}, {},
                                          QStringLiteral("IQD"), 1);
    }
    // Compared in full, the "state: " prefix included, so a reworded refusal fails the test.
    static inline const QString floorRefusal = QStringLiteral("state: ئەم کارە باڵانسی صندوقی بەڕێوەبەر دەباتە ژێر سفر.");
};

TEST_F(ManagerCorrections, TakingBackSpentReceiptsIsRefused)
{
    const qint64 deal = newDeal();
    const qint64 entry = received(deal, 500);
    spend(400); // the wallet holds 100 of the 500 received

    const qint64 logs = count(QStringLiteral("admin_action_log"));
    // Each call would take the wallet, now at 100, below zero. Deleting the entry or the deal
    // takes back 500 and leaves -400. Correcting to 300 takes back 200 and leaves -100. Work
    // carries no wallet, so the whole 500 goes and leaves -400.
    const struct {
        const char *what;
        std::function<void()> call;
    } refused[] = {
        {"delete the entry", [&] { db().deleteManagerDealEntry(entry, QStringLiteral("undo")); }},
        {"delete the deal", [&] { db().deleteManagerDeal(deal, QStringLiteral("undo")); }},
        {"correct it to 300", [&] {
             db().updateManagerDealEntry(entry, QStringLiteral("received"), 300, wallet(), {}, {}, QStringLiteral("IQD"), 1,
                                         QStringLiteral("less"));
         }},
        {"turn it into work", [&] {
             db().updateManagerDealEntry(entry, QStringLiteral("work"), 500, std::nullopt, {}, {}, QStringLiteral("IQD"), 1,
                                         QStringLiteral("work"));
         }},
    };
    // The calls can run one after another on the same entry only because each refusal leaves the
    // balance at 100.
    for (const auto &c : refused) {
        EXPECT_EQ(failure(c.call), floorRefusal) << c.what;
        EXPECT_DOUBLE_EQ(vault(), 100) << c.what;
    }
    // Refusals write no log entry, and the deal's entry is still there.
    EXPECT_EQ(count(QStringLiteral("admin_action_log")), logs);
    EXPECT_EQ(count(QStringLiteral("manager_deal_entries")), 1);

    // Within the tolerance it goes through: correcting to 399.9995 leaves -0.0005.
    db().updateManagerDealEntry(entry, QStringLiteral("received"), 399.9995, wallet(), {}, {}, QStringLiteral("IQD"), 1,
                                QStringLiteral("fix"));
    EXPECT_NEAR(vault(), -0.0005, 1e-9);
    // A wallet that still covers the change lets the deal go.
    db().addManagerFinanceTransaction(wallet(), QStringLiteral("income"), QStringLiteral("Personal"), 400, {}, {},
                                      QStringLiteral("IQD"), 1);
    // The wallet stands at -0.0005 + 400 = 399.9995, just what the corrected receipt brought in,
    // so deleting the deal takes it to zero. The deal's entries go with it.
    db().deleteManagerDeal(deal, QStringLiteral("cancelled"));
    EXPECT_NEAR(vault(), 0, 1e-9);
    EXPECT_EQ(count(QStringLiteral("manager_deal_entries")), 0);
}

TEST_F(ManagerCorrections, PurchaseDeletionIsLoggedInItsTransactionOnlyWhenDeleted)
{
    fund(cashIqd(), 1000);
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    // Ten units at 10 make 100, with 30 paid from the cashbox; the log's metadata below carries
    // the same figures.
    const qint64 id = db().createPurchase(purchase({bought(tea, 10, 10)}, 30, supplier));
    // Read now, because the record is gone once the purchase is deleted.
    const QString reference = purchaseRecord(id).referenceNo;
    // The caller fills in reason, actor, cash effect and metadata. The entity number is not set
    // here, yet the entry must carry the purchase's reference.
    DatabaseService::PurchaseDeletionLog log;
    log.reason = QStringLiteral("duplicate");
    log.metadata = core::JsonValue::object({{QStringLiteral("supplier_name"), QStringLiteral("Dara")},
                                            {QStringLiteral("total"), 100.0},
                                            {QStringLiteral("paid"), 30.0},
                                            {QStringLiteral("currency"), QStringLiteral("IQD")}});
    log.cashEffect = 30;
    log.actor = QStringLiteral("Aram Ali");

    // A deletion that fails inside the transaction leaves no log entry either.
    const qint64 before = count(QStringLiteral("admin_action_log"));
    // Puts a trigger on the table that makes the delete fail, so the call breaks off within its
    // transaction.
    failDeletesFrom(QStringLiteral("purchases"));
    // "no failure" is the text for a call that did not throw, so any other text will do here.
    EXPECT_NE(failure([&] { db().deletePurchase(id, {}, log); }), QStringLiteral("no failure"));
    EXPECT_EQ(count(QStringLiteral("admin_action_log")), before);
    // The trigger stays in the database until dropped, and would make the real deletion below fail
    // as well.
    sql::exec(raw(), QStringLiteral("DROP TRIGGER forced_delete_failure_purchases"));

    db().deletePurchase(id, {}, log);
    EXPECT_EQ(count(QStringLiteral("purchases")), 0);
    // Read back from the table, to show that the caller's values reached the stored entry.
    const QVariantMap entry = lastLog();
    EXPECT_EQ(entry.value(QStringLiteral("action")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(entry.value(QStringLiteral("entity_type")).toString(), QStringLiteral("purchase"));
    EXPECT_EQ(entry.value(QStringLiteral("entity_no")).toString(), reference);
    EXPECT_EQ(entry.value(QStringLiteral("actor")).toString(), QStringLiteral("Aram Ali"));
    EXPECT_DOUBLE_EQ(entry.value(QStringLiteral("cash_effect")).toDouble(), 30);
    EXPECT_EQ(lastLogMetadata().value(QStringLiteral("supplier_name")).toString(), QStringLiteral("Dara"));

    // Nothing left to delete: nothing logged.
    const qint64 after = count(QStringLiteral("admin_action_log"));
    // The same id a second time must neither throw nor add a log entry.
    db().deletePurchase(id, {}, log);
    EXPECT_EQ(count(QStringLiteral("admin_action_log")), after);
}
