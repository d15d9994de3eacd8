/*
 * Exercises correcting and deleting stored purchases and checks what happens to their lines,
 * stock, cost, wallet movements and supplier payments. The tests create purchases through
 * createPurchase, change them with updatePurchase or deletePurchase, and read the tables back with
 * the helpers of the base fixture. Two local helpers fill the input structures for the IQD cash
 * wallet, so a test in another currency has to override currency, rate and wallet. Refusals are
 * matched by their exact text, and a snapshot taken beforehand shows that refused corrections
 * changed nothing.
 */
#include "corrections_fixture.h"

class PurchaseCorrections : public CorrectionsTest
{
protected:
    // Wallet and payment method both follow from the paid amount: above zero gives the IQD cash
    // wallet and "Cash", zero gives no wallet and "Credit". Currency and exchange rate keep their
    // defaults, so a caller with a foreign purchase must set them afterwards.
    DatabaseService::PurchaseCorrection correctionOf(qint64 id, const QList<PurchaseItem> &items, double paid,
                                                     std::optional<Supplier> supplier)
    {
        DatabaseService::PurchaseCorrection correction;
        correction.purchaseId = id;
        correction.items = items;
        correction.paid = paid;
        correction.supplier = supplier;
        correction.walletId = paid > 0 ? std::optional<qint64>(cashIqd()) : std::nullopt;
        correction.paymentMethod = paid > 0 ? QStringLiteral("Cash") : QStringLiteral("Credit");
        return correction;
    }
    // Passing nullopt as the purchase makes this a payment on the whole supplier account, which
    // the service then spreads over the open purchases; an id ties it to that one purchase.
    DatabaseService::SupplierPaymentInput pay(const Supplier &supplier, double amount, std::optional<qint64> purchaseId)
    {
        DatabaseService::SupplierPaymentInput input;
        input.supplier = supplier;
        input.amount = amount;
        input.purchaseId = purchaseId;
        input.walletId = cashIqd();
        return input;
    }
};

TEST_F(PurchaseCorrections, CorrectionRewritesLinesStockAndFirstPaymentButKeepsDates)
{
    fund(cashIqd(), 1000);
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    const qint64 id = db().createPurchase(purchase({bought(tea, 10, 10)}, 100, supplier));
    // The date is moved into the past by hand, so that a correction that stamped the current time
    // would show up as a difference.
    sql::exec(raw(), QStringLiteral("UPDATE purchases SET date = '2026-02-01T08:00:00.000' WHERE id = ?"), {id});
    const QVariantMap before = row(QStringLiteral("SELECT * FROM purchases WHERE id = ?"), {id});

    db().updatePurchase(correctionOf(id, {bought(tea, 12, 10)}, 50, supplier));
    const QVariantMap after = row(QStringLiteral("SELECT * FROM purchases WHERE id = ?"), {id});
    EXPECT_EQ(after.value(QStringLiteral("date")), before.value(QStringLiteral("date")));
    EXPECT_EQ(after.value(QStringLiteral("due_date")), before.value(QStringLiteral("due_date")));
    EXPECT_EQ(after.value(QStringLiteral("reference_no")), before.value(QStringLiteral("reference_no")));
    EXPECT_DOUBLE_EQ(after.value(QStringLiteral("total")).toDouble(), 120);
    EXPECT_DOUBLE_EQ(stockOf(*tea.id), 12);
    EXPECT_NEAR(costOf(*tea.id), 10, 1e-9);
    // The old payment of 100 comes back and the new one of 50 goes out: 1000 - 100 + 100 - 50 =
    // 950. The single remaining purchase movement below shows that the old one was replaced rather
    // than balanced by a second entry.
    EXPECT_DOUBLE_EQ(balance(cashIqd()), 950);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("type = 'purchase'")), 1);
    const QList<PurchaseItem> items = db().getPurchaseItems(id);
    ASSERT_EQ(items.size(), 1);
    EXPECT_DOUBLE_EQ(items[0].qty, 12);
    EXPECT_DOUBLE_EQ(db().getPurchaseInitialPaid(id), 50);
    EXPECT_EQ(db().getPurchaseWalletId(id), cashIqd());

    // Correcting the paid part down to zero must drop the movement and the wallet link as well,
    // which brings the wallet back to its full 1000.
    db().updatePurchase(correctionOf(id, {bought(tea, 12, 10)}, 0, supplier));
    EXPECT_FALSE(db().getPurchaseWalletId(id).has_value());
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("type = 'purchase'")), 0);
    EXPECT_DOUBLE_EQ(balance(cashIqd()), 1000);
}

TEST_F(PurchaseCorrections, CorrectionRefusals)
{
    fund(cashIqd(), 1000);
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    const qint64 id = db().createPurchase(purchase({bought(tea, 10, 10)}, 0, supplier));
    // Pays 40 of the total of 100 after the purchase was made. This later payment is what limits
    // the corrected total further down.
    db().recordSupplierPayment(pay(supplier, 40, id));
    // Selling 4 of the 10 leaves 6 in stock, the number on which both stock refusals below depend.
    db().createInvoice(sale({line(tea, 4, 20)}, 80));
    const qint64 returned = db().createPurchase(purchase({bought(addProduct(QStringLiteral("Cup"), 0, 0), 2, 5)}, 0, supplier));
    DatabaseService::SupplierReturnInput back;
    back.purchase = purchaseRecord(returned);
    back.items = {bought(product(scalar(QStringLiteral("SELECT id FROM products WHERE name = 'Cup'")).toLongLong()), 1, 5)};
    back.currency = QStringLiteral("IQD");
    back.reason = QStringLiteral("broken");
    db().createSupplierReturn(back);
    const auto before = snapshot();

    // Two cases differ only in how they meet the stock of 6. Cutting the line from 10 to 3 takes 7
    // away and would end at -1, so the product is reported as sold. Keeping the line at 10 has no
    // net effect, yet it is refused too, because the old 10 must be taken out in full before the
    // new 10 come in.
    const struct {
        const char *name;
        DatabaseService::PurchaseCorrection correction;
        QString message;
    } cases[] = {
        {"no lines", correctionOf(id, {}, 0, supplier),
         QStringLiteral("argument: Purchase items, payment and exchange rate are invalid")},
        {"no price", correctionOf(id, {bought(tea, 1, 0)}, 0, supplier),
         QStringLiteral("argument: Every purchase line must include the current supplier price")},
        {"unknown", correctionOf(999, {bought(tea, 1, 1)}, 0, supplier), QStringLiteral("state: Purchase receipt not found.")},
        {"sold goods", correctionOf(id, {bought(tea, 3, 10)}, 0, supplier),
         QStringLiteral("state: This correction cannot be saved because product «Tea» has already been sold and "
                        "reducing the purchase would make stock negative.")},
        {"reversal needs the stock", correctionOf(id, {bought(tea, 10, 10)}, 0, supplier),
         QStringLiteral("state: Current stock is insufficient to reverse Tea")},
        {"with returns", correctionOf(returned, {bought(tea, 2, 5)}, 0, supplier),
         QStringLiteral("state: This purchase has supplier returns; void them before correcting the purchase.")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(failure([&] { db().updatePurchase(c.correction); }), c.message) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    // With the sold goods back in stock: payments stop a lower total and the loss of the supplier.
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 10 WHERE id = ?"), {*tea.id});
    // 10 pieces at 3 make a total of 30, which is below the 40 already paid.
    EXPECT_EQ(failure([&] { db().updatePurchase(correctionOf(id, {bought(tea, 10, 3)}, 0, supplier)); }),
              QStringLiteral("state: The corrected purchase total cannot be lower than payments already posted."));
    EXPECT_EQ(failure([&] { db().updatePurchase(correctionOf(id, {bought(tea, 10, 10)}, 0, std::nullopt)); }),
              QStringLiteral("state: This purchase has later supplier payments; the supplier cannot be removed."));
    // The limit itself is allowed: 10 at 4 make exactly the 40 already paid, so nothing stays
    // outstanding.
    db().updatePurchase(correctionOf(id, {bought(tea, 10, 4)}, 0, supplier));
    EXPECT_NEAR(DatabaseService::_purchaseOutstanding(raw(), id), 0, 1e-9);
}

TEST_F(PurchaseCorrections, DeletionUndoesStockPaymentsAndKeepsSharedPaymentsOfOthers)
{
    fund(cashIqd(), 1000);
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    const Product cup = addProduct(QStringLiteral("Cup"), 0, 0);
    const qint64 first = db().createPurchase(purchase({bought(tea, 10, 10)}, 30, supplier));
    const qint64 second = db().createPurchase(purchase({bought(cup, 5, 10)}, 0, supplier));
    // One whole-account payment of 100 shared by the two purchases (70 and 30).
    DatabaseService::SupplierPaymentInput shared = pay(supplier, 100, std::nullopt);
    shared.externalReference = QStringLiteral("TX");
    // The returned number is also the reference of the wallet movement, which is how the shared
    // movement is found again below.
    const QString number = db().recordSupplierPayment(shared);
    // The one payment is stored as a row per purchase, so a deletion can remove its own share and
    // leave the other.
    ASSERT_EQ(count(QStringLiteral("supplier_payments")), 2);
    const double afterPayments = balance(cashIqd());

    db().deletePurchase(first);
    EXPECT_EQ(count(QStringLiteral("purchases"), QStringLiteral("id = ?"), {first}), 0);
    EXPECT_DOUBLE_EQ(stockOf(*tea.id), 0);
    EXPECT_EQ(count(QStringLiteral("supplier_payments")), 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT amount FROM wallet_transactions WHERE reference = ?"), {number}).toDouble(), -30);
    // Both the 30 paid at purchase and the 70 share of the later payment return to the wallet. The
    // shared movement shrinks from -100 to -30 instead of disappearing, since the second purchase
    // still relies on it.
    EXPECT_DOUBLE_EQ(balance(cashIqd()), afterPayments + 30 + 70);

    db().deletePurchase(second);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("type = 'supplier_payment'")), 0);
    EXPECT_DOUBLE_EQ(balance(cashIqd()), 1000);
    // Deleting an id that does not exist is accepted silently; an exception here would fail the
    // test.
    db().deletePurchase(999);

    // The purchase row is already gone at this point, so the log entry has to live on the values
    // passed in.
    db().recordAdminAction(first, QStringLiteral("PUR-T-1"),
                           core::JsonValue::object({{QStringLiteral("supplier_name"), QStringLiteral("Dara")}}),
                           QStringLiteral("duplicate"), 30);
    EXPECT_EQ(lastLog().value(QStringLiteral("entity_type")).toString(), QStringLiteral("purchase"));
}

TEST_F(PurchaseCorrections, DeletionRefusals)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    fund(cashIqd(), 100);
    const qint64 sold = db().createPurchase(purchase({bought(tea, 2, 10)}, 0, supplier));
    db().createInvoice(sale({line(tea, 1, 20)}, 20));
    // Two were bought and one was sold, so taking the 2 back out of a stock of 1 would give -1.
    EXPECT_EQ(failure([&] { db().deletePurchase(sold); }),
              QStringLiteral("state: Purchase cannot be deleted because product «Tea» has already been sold and reversing "
                             "the purchase would make stock negative."));
    // The same purchase would also fail on stock, so getting the PIN message shows that the
    // approval callback is asked before the stock is examined.
    EXPECT_EQ(failure([&] { db().deletePurchase(sold, [] { return false; }); }),
              QStringLiteral("state: Manager PIN verification is required."));
}

// A line stored with a unit factor of 0 goes back out as its quantity in base units.
TEST_F(PurchaseCorrections, DeletionTakesALineWithoutAFactorBackAsBaseUnits)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    const qint64 id = db().createPurchase(purchase({bought(tea, 4, 10)}, 0, supplier));
    // Multiplying the quantity by this factor would give 0 and leave the 4 pieces in stock after
    // the deletion.
    sql::exec(raw(), QStringLiteral("UPDATE purchase_items SET unit_factor = 0 WHERE purchase_id = ?"), {id});
    ASSERT_DOUBLE_EQ(stockOf(*tea.id), 4);
    db().deletePurchase(id);
    EXPECT_EQ(count(QStringLiteral("purchases"), QStringLiteral("id = ?"), {id}), 0);
    EXPECT_DOUBLE_EQ(stockOf(*tea.id), 0);
}

TEST_F(PurchaseCorrections, ForeignPurchaseCorrectionPaysInBaseMoney)
{
    fund(cashUsd(), 100, QStringLiteral("USD"), 1300);
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    const Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    PurchaseInput input = purchase({bought(tea, 10, 5)}, 0, supplier);
    input.currency = QStringLiteral("USD");
    input.exchangeRate = 1300;
    const qint64 id = db().createPurchase(input);
    DatabaseService::PurchaseCorrection correction = correctionOf(id, {bought(tea, 10, 5)}, 20, supplier);
    correction.currency = QStringLiteral("USD");
    correction.exchangeRate = 1300;
    // The helper chose the IQD cash wallet because something is paid; a USD payment has to leave
    // the USD wallet.
    correction.walletId = cashUsd();
    db().updatePurchase(correction);
    EXPECT_DOUBLE_EQ(balance(cashUsd()), 80);
    EXPECT_NEAR(costOf(*tea.id), 5 * 1300, 1e-6);
    // Outstanding is counted in the purchase's currency: 10 at 5 make 50 USD, less the 20 paid.
    // Only the stock cost is converted, to 6500 per piece.
    EXPECT_DOUBLE_EQ(DatabaseService::_purchaseOutstanding(raw(), id), 30);
}
