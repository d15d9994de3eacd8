/*
 * Checks that the void, restore, delete, line edit, purchase correction and purchase deletion
 * calls stop at the manager check once a manager PIN setting exists. The first test prepares
 * records while no PIN is set, then runs every call with no verifier and with a failing one,
 * comparing a snapshot of the data after each pair. The second shows the way through: no PIN at
 * all, or a verifier that returns true.
 */
#include "corrections_fixture.h"

// The manager actions of the records store, called directly, while a manager PIN is set.

namespace {

const QString kRefused = QStringLiteral("state: Manager PIN verification is required.");

} // namespace

class ManagerGate : public CorrectionsTest
{
protected:
    // Stores a value under the given settings key. The tests never compare a typed PIN with it:
    // the verdict comes from the callable handed to each action.
    void setManagerPin(const char *key) { db().saveSetting(QString::fromLatin1(key), QStringLiteral("0000abcd")); }
};

TEST_F(ManagerGate, EveryGatedCallIsRefusedWithoutAPassingVerifierAndChangesNothing)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 5, 100, 200, true, 12);
    const qint64 live = db().createInvoice(sale({line(phone, 1, 200)}, 200));
    const qint64 voided = db().createInvoice(sale({line(phone, 1, 200)}, 200));
    // This void passes no verifier, so it has to come before any PIN is stored. It provides the
    // voided invoice that the restore and delete cases need.
    db().adminVoidInvoice(voided, QStringLiteral("wrong customer"), {});
    const qint64 purchased = db().createPurchase(purchase({bought(phone, 1, 100)}, 0, addSupplier(QStringLiteral("Dara"))));

    for (const char *key : {"manager_finance_pin_hash", "manager_finance_pin"}) {
        // Both keys are emptied before one is set, so each round proves that its key alone is
        // enough to close the gate.
        for (const char *clear : {"manager_finance_pin_hash", "manager_finance_pin"})
            db().saveSetting(QString::fromLatin1(clear), QString());
        setManagerPin(key);
        // Taken after the PIN is saved, otherwise the settings change itself would count as a
        // difference.
        const auto before = snapshot();
        // A default-constructed check stands for a caller that supplies no verifier. It must be
        // refused just like one that returns false.
        const DatabaseService::ManagerCheck none;
        const DatabaseService::ManagerCheck wrongPin = [] { return false; };
        // The cases aim at existing records and ask for real changes, such as quantity 2 in place
        // of 1, so a call that got past the gate would alter the snapshot. Since all are refused,
        // the same records serve both rounds.
        const struct {
            const char *name;
            std::function<void(const DatabaseService::ManagerCheck &)> call;
        } cases[] = {
            {"void", [&](const auto &check) { db().adminVoidInvoice(live, QStringLiteral("x"), {}, QStringLiteral("Manager"), check); }},
            {"restore", [&](const auto &check) { db().adminRestoreVoidedInvoice(voided, QStringLiteral("Manager"), check); }},
            {"delete", [&](const auto &check) { db().adminDeleteVoidedInvoice(voided, QStringLiteral("x"), QStringLiteral("Manager"), check); }},
            {"line edit",
             [&](const auto &check) {
                 db().updateInvoiceItems(std::nullopt, {}, invoice(live), core::Clock::now(), {line(phone, 2, 200)}, 0, 0,
                                         check);
             }},
            {"purchase correction",
             [&](const auto &check) {
                 DatabaseService::PurchaseCorrection correction;
                 correction.purchaseId = purchased;
                 correction.items = {bought(phone, 2, 100)};
                 correction.currency = QStringLiteral("IQD");
                 correction.exchangeRate = 1;
                 db().updatePurchase(correction, check);
             }},
            {"purchase deletion", [&](const auto &check) { db().deletePurchase(purchased, check); }},
        };
        for (const auto &c : cases) {
            EXPECT_EQ(failure([&] { c.call(none); }), kRefused) << key << ": " << c.name << " without a verifier";
            EXPECT_EQ(failure([&] { c.call(wrongPin); }), kRefused) << key << ": " << c.name << " with a wrong PIN";
            // Compared after both refusals, so a partial write by either of them shows up here.
            EXPECT_EQ(snapshot(), before) << key << ": " << c.name;
        }
    }
}

TEST_F(ManagerGate, APassingVerifierOrNoManagerPinLetsTheActionRun)
{
    const Product cup = addProduct(QStringLiteral("Cup"), 5);
    const qint64 first = db().createInvoice(sale({line(cup, 1, 10)}, 10));
    const qint64 second = db().createInvoice(sale({line(cup, 1, 10)}, 10));

    // With nothing stored under either key the gate is open, and the void below runs without a
    // verifier.
    EXPECT_FALSE(db().managerPinIsSet());
    db().adminVoidInvoice(first, QStringLiteral("no PIN set"), {});
    EXPECT_TRUE(invoice(first).isVoided);

    setManagerPin("manager_finance_pin_hash");
    EXPECT_TRUE(db().managerPinIsSet());
    db().adminVoidInvoice(second, QStringLiteral("approved"), {}, QStringLiteral("Manager"), [] { return true; });
    EXPECT_TRUE(invoice(second).isVoided);
}
