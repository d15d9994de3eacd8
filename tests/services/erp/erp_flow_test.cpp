/*
 * Runs one purchase from order to payment and checks that the ledger, the stock value, the
 * supplier statement and the aging report agree on the same amounts. The steps depend on each
 * other: the receipt needs an approved order, the match needs accepted goods, and the payment
 * needs the purchase that posting returns. The figures are 6 x 100 = 600 owed, then 250 paid,
 * which leaves 350.
 */
#include "erp_fixture.h"

namespace {

class ErpFlow : public ErpTest
{
public:
    // Scans the trial balance for the code. An unknown code also gives 0, so an expected 0 would
    // not prove that the account exists.
    double accountBalance(const QString &code)
    {
        for (const QVariantMap &account : db().getTrialBalance()) {
            if (account.value(QStringLiteral("code")).toString() == code)
                return account.value(QStringLiteral("balance")).toDouble();
        }
        return 0;
    }
};

TEST_F(ErpFlow, PurchaseToPayKeepsTheBooksAndTheSupplierStatementInStep)
{
    const Supplier supplier = addSupplier(QStringLiteral("Acme Trading"));
    const Product cable = addProduct(QStringLiteral("Cable"), 0, 0, 20);
    const qint64 wallet = cashIqd();
    fund(wallet, 5000);

    const qint64 order = erp.createPurchaseOrder(QStringLiteral("Owner"), QStringLiteral("IQD"), {bought(cable, 10, 100)},
                                                 {}, supplier, 0, 1, 0);
    erp.submitPurchaseOrder(order);
    erp.approvePurchaseOrder(order, QStringLiteral("Owner"), true);
    const qint64 line = orderLineIds(order).first();
    // Of 10 ordered, 6 are accepted and 1 is rejected. The accepted 6 can be billed, and the order
    // stays partially received even after the bill is posted.
    erp.receiveGoods(QStringLiteral("Owner"), {accepted(line, 6, 1)}, order, mainWarehouse());
    const qint64 bill = erp.createSupplierBill({billed(line, 6, 100)}, order, QStringLiteral("A-1"), 0, 0);
    ASSERT_TRUE(erp.matchSupplierBill(bill).value(QStringLiteral("matched")).toBool());
    const qint64 purchase = erp.postMatchedSupplierBill(bill);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), {order}).toString(),
              QStringLiteral("partially_received"));

    DatabaseService::SupplierPaymentInput payment;
    // The supplier is read again from its row, because the object created at the start predates
    // the posted bill.
    payment.supplier = Supplier::fromMap(row(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {*supplier.id}));
    payment.amount = 250;
    payment.purchaseId = purchase;
    payment.walletId = wallet;
    db().recordSupplierPayment(payment);

    double debit = 0;
    double credit = 0;
    for (const QVariantMap &account : db().getTrialBalance()) {
        debit += account.value(QStringLiteral("debit")).toDouble();
        credit += account.value(QStringLiteral("credit")).toDouble();
    }
    EXPECT_NEAR(debit - credit, 0, 1e-6);
    // Account 1200 must equal the units on hand at their cost of 100, here 6 x 100 = 600. Account
    // 2000 holds the supplier debt as a negative balance: 600 billed less 250 paid gives -350.
    EXPECT_NEAR(accountBalance(QStringLiteral("1200")), stockOf(*cable.id) * 100, 1e-6);
    EXPECT_NEAR(accountBalance(QStringLiteral("2000")), -350, 1e-6);
    EXPECT_TRUE(db().validateAccountingIntegrity().isEmpty());

    // The currency is passed in lower case although the order was written with IQD, so the lookup
    // must not depend on case. The running balance reaches 600 at the purchase and 350 after the
    // payment.
    const ErpService::Rows statement = erp.supplierStatement(*supplier.id, QStringLiteral("iqd"));
    ASSERT_EQ(statement.size(), 3);
    EXPECT_EQ(statement.at(0).value(QStringLiteral("entry_type")).toString(), QStringLiteral("opening_balance"));
    EXPECT_EQ(statement.at(1).value(QStringLiteral("entry_type")).toString(), QStringLiteral("purchase"));
    EXPECT_EQ(statement.at(1).value(QStringLiteral("reference")).toString(),
              QStringLiteral("ERP-") + scalar(QStringLiteral("SELECT bill_no FROM supplier_bills WHERE id = ?"), {bill}).toString());
    EXPECT_DOUBLE_EQ(statement.at(1).value(QStringLiteral("balance")).toDouble(), 600);
    EXPECT_EQ(statement.at(2).value(QStringLiteral("entry_type")).toString(), QStringLiteral("supplier_payment"));
    EXPECT_DOUBLE_EQ(statement.at(2).value(QStringLiteral("balance")).toDouble(), 350);

    ASSERT_EQ(erp.payableAging().size(), 1);
    EXPECT_DOUBLE_EQ(erp.payableAging().first().value(QStringLiteral("due")).toDouble(), 350);
}

} // namespace
