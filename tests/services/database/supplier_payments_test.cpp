/*
 * Records payments to suppliers and checks how they are spread over debts, which ones are refused
 * and how foreign currency is converted. The fixture's helpers build a payment, a saved supplier
 * and a purchase on credit, and each test then passes its input to recordSupplierPayment and reads
 * the stored rows or the remaining debt. A payment without a purchase id is spread over the whole
 * account; one with an id touches that purchase alone. Wallets must be funded first, since a
 * payment above the balance is refused.
 */
#include "corrections_fixture.h"

class SupplierPayments : public CorrectionsTest
{
protected:
    // Payments leave from the IQD cash wallet. Currency and exchange rate keep their defaults, so
    // a test for foreign debt sets them on the result.
    DatabaseService::SupplierPaymentInput pay(const Supplier &supplier, double amount,
                                              std::optional<qint64> purchaseId = std::nullopt)
    {
        DatabaseService::SupplierPaymentInput input;
        input.supplier = supplier;
        input.amount = amount;
        input.purchaseId = purchaseId;
        input.walletId = cashIqd();
        return input;
    }
    // The new id is stored in the returned copy; a supplier without it is refused by
    // recordSupplierPayment.
    Supplier supplierWithOpening(double opening)
    {
        Supplier supplier;
        supplier.name = QStringLiteral("Dara");
        supplier.openingBalance = opening;
        supplier.id = db().addSupplier(supplier);
        return supplier;
    }
    // Nothing is paid at creation, so the whole total is owed. The date is rewritten afterwards so
    // that a test can set a purchase's age independently of the order of creation.
    qint64 creditPurchase(const Supplier &supplier, double total, const QString &date)
    {
        const qint64 id = db().createPurchase(purchase({bought(addProduct(date, 0, 0), 1, total)}, 0, supplier));
        sql::exec(raw(), QStringLiteral("UPDATE purchases SET date = ? WHERE id = ?"), {date, id});
        return id;
    }
};

TEST_F(SupplierPayments, WholeAccountClosesOpeningThenOldestPurchases)
{
    fund(cashIqd(), 1000);
    const Supplier supplier = supplierWithOpening(50);
    // The newer purchase is created first, so paying in id order would give a different split from
    // paying by date.
    const qint64 newer = creditPurchase(supplier, 100, QStringLiteral("2026-02-10T00:00:00.000"));
    const qint64 older = creditPurchase(supplier, 80, QStringLiteral("2026-02-01T00:00:00.000"));
    DatabaseService::SupplierPaymentInput input = pay(supplier, 170);
    input.externalReference = QStringLiteral(" TX-9 ");
    const QString number = db().recordSupplierPayment(input);
    EXPECT_TRUE(number.startsWith(QStringLiteral("SP-")));
    const QList<QVariantMap> rows = sql::select(raw(), QStringLiteral("SELECT * FROM supplier_payments ORDER BY id"));
    // 170 is split into 50 for the opening balance, 80 for the older purchase and the remaining 40
    // for the newer one. The opening part has no purchase id.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].value(QStringLiteral("purchase_id")).isNull());
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("amount")).toDouble(), 50);
    EXPECT_EQ(rows[1].value(QStringLiteral("purchase_id")).toLongLong(), older);
    EXPECT_DOUBLE_EQ(rows[2].value(QStringLiteral("amount")).toDouble(), 40);
    EXPECT_EQ(rows[2].value(QStringLiteral("reference")).toString(), number + QStringLiteral(" \u2022 TX-9"));
    // Three payment rows share one number, but the wallet is charged by a single transaction.
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("type = 'supplier_payment' AND reference = ?"), {number}), 1);
    EXPECT_DOUBLE_EQ(DatabaseService::_purchaseOutstanding(raw(), newer), 60);
    // 100 - 40 = 60 is the supplier's whole remaining debt. An excess of 0.002 is refused and one
    // of 0.0005 is accepted as rounding, so the tolerance lies between them.
    EXPECT_EQ(failure([&] { db().recordSupplierPayment(pay(supplier, 60.002)); }),
              QStringLiteral("state: Payment is greater than the supplier debt"));
    db().recordSupplierPayment(pay(supplier, 60.0005));
}

TEST_F(SupplierPayments, OnePurchaseAndItsRefusals)
{
    fund(cashIqd(), 1000);
    const Supplier supplier = supplierWithOpening(0);
    Supplier other = supplierWithOpening(0);
    const qint64 id = creditPurchase(supplier, 100, QStringLiteral("2026-02-01T00:00:00.000"));
    Supplier unsaved;
    DatabaseService::SupplierPaymentInput usdDebt = pay(supplier, 10, id);
    usdDebt.currency = QStringLiteral("USD");
    // Taken after all setup, so that each refused payment can be shown to have left the data as it
    // was.
    const auto before = snapshot();
    const struct {
        const char *name;
        DatabaseService::SupplierPaymentInput input;
        QString message;
    } cases[] = {
        {"unsaved", pay(unsaved, 10), QStringLiteral("state: Supplier must be saved first")},
        {"zero", pay(supplier, 0), QStringLiteral("argument: Payment amount must be positive")},
        {"too much", pay(supplier, 100.002, id), QStringLiteral("state: Payment is greater than the selected purchase debt")},
        {"other supplier", pay(other, 10, id), QStringLiteral("state: The selected purchase does not belong to this supplier")},
        {"currency", usdDebt, QStringLiteral("state: Supplier payment currency must match the selected purchase currency.")},
        {"wallet", pay(supplier, 5000, id), QStringLiteral("state: Insufficient wallet balance")},
    };
    // Each input should break the rule its message names. The last one, 5000, exceeds both the
    // wallet's 1000 and the debt of 100, and the expected message shows that the wallet is checked
    // first.
    for (const auto &c : cases) {
        EXPECT_EQ(failure([&] { db().recordSupplierPayment(c.input); }), c.message) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    // An excess of 0.0005 still closes the debt of 100. The next payment then gets the message for
    // a settled purchase, not the one for paying too much.
    db().recordSupplierPayment(pay(supplier, 100.0005, id));
    EXPECT_EQ(failure([&] { db().recordSupplierPayment(pay(supplier, 1, id)); }),
              QStringLiteral("state: This purchase has no remaining debt"));
}

TEST_F(SupplierPayments, ForeignPurchaseDebtIsComparedInBaseMoney)
{
    fund(cashIqd(), 200000);
    const Supplier supplier = supplierWithOpening(0);
    // 10 units at 10 USD make a debt of 100 USD, or 130,000 in base money at 1,300.
    PurchaseInput input = purchase({bought(addProduct(QStringLiteral("Tea"), 0, 0), 10, 10)}, 0, supplier);
    input.currency = QStringLiteral("USD");
    input.exchangeRate = 1300;
    const qint64 id = db().createPurchase(input);
    // The amount is in base money although the payment's currency is USD: 65,000 / 1,300 = 50 USD,
    // which leaves 50 USD of the 100. Read as dollars, it would far exceed the debt.
    DatabaseService::SupplierPaymentInput payment = pay(supplier, 65000, id);
    payment.currency = QStringLiteral("USD");
    payment.exchangeRate = 1300;
    db().recordSupplierPayment(payment);
    EXPECT_DOUBLE_EQ(DatabaseService::_purchaseOutstanding(raw(), id), 50);
}

TEST_F(SupplierPayments, SupplierMaintenanceKeepsOtherCurrencyAccounts)
{
    Supplier supplier;
    supplier.name = QStringLiteral("Dara");
    supplier.openingBalance = 10;
    supplier.openingCurrency = QStringLiteral("USD");
    supplier.id = db().addSupplier(supplier);
    // Changing the opening currency adds an IQD account beside the USD one, hence two rows for one
    // supplier.
    supplier.openingCurrency = QStringLiteral("IQD");
    supplier.name = QStringLiteral("Dara B");
    db().updateSupplier(supplier);
    EXPECT_EQ(count(QStringLiteral("party_currency_vizivoro"), QStringLiteral("party_type = 'supplier'")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM suppliers WHERE id = ?"), {*supplier.id}).toString(), QStringLiteral("Dara B"));
    // A supplier without an id must be accepted without an exception; a throw here would fail the
    // test.
    db().updateSupplier(Supplier());
}
