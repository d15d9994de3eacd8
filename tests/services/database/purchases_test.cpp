/*
 * Covers recording purchases: totals, stock cost, wallet movement, credit terms and refusals, and
 * how the purchase list works out what has been paid. Most inputs go through createPurchase, and
 * the stored header, product and movement rows are then read back. The last tests insert rows
 * directly where a precise stored state matters, such as a voided return or a payment held in base
 * money. Amounts appear in two units, the purchase's currency and base money at the exchange rate,
 * so expected values state the conversion where it applies.
 */
#include "records_fixture.h"

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class Purchases : public RecordsTest
{
};

// The numbers run 2 x 100 = 200, less 20 discount = 180, plus 10 % tax = 198. The cost per piece
// comes from the 180 before tax, so 90 USD, stored in base money as 90 x 1300 = 117000.
TEST_F(Purchases, DiscountEntersTheStockCostAndTaxDoesNot)
{
    fund(cashUsd(), 1000, QStringLiteral("USD"), 1300);
    const Product product = addProduct(QStringLiteral("Oil"), 0, 0);
    PurchaseInput input = purchase({bought(product, 2, 100)}, 198);
    input.discount = 20;
    input.taxRate = 10;
    input.currency = QStringLiteral("USD");
    input.exchangeRate = 1300;
    const qint64 id = db().createPurchase(input);
    const QVariantMap header = row(QStringLiteral("SELECT * FROM purchases WHERE id = ?"), {id});
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("subtotal")).toDouble(), 200);
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("tax")).toDouble(), 18);
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("total")).toDouble(), 198);
    // No supplier was given, so the header carries this name instead of an empty one.
    EXPECT_EQ(header.value(QStringLiteral("supplier_name")).toString(), QStringLiteral("Cash supplier"));
    EXPECT_EQ(header.value(QStringLiteral("wallet_id")).toLongLong(), cashUsd());
    EXPECT_DOUBLE_EQ(stockOf(*product.id), 2);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT cost_price FROM products WHERE id = ?"), {*product.id}).toDouble(), 90 * 1300);
    // The paid part is in the purchase's currency: 198 USD leave the USD wallet.
    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE type = 'purchase'"));
    // The movement is stored in base money, -257400, while the wallet balance checked below stays
    // in USD.
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("amount")).toDouble(), -198 * 1300);
    EXPECT_EQ(movement.value(QStringLiteral("title")).toString(), QStringLiteral("Purchase receipt"));
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashUsd()), 1000 - 198);
}

TEST_F(Purchases, PackageLineReceivesBaseUnits)
{
    fund(cashIqd(), 1000);
    const Product product = addProduct(QStringLiteral("Soap"), 0, 0);
    // One package of 12 pieces for 120: stock rises by 1 x 12, and the cost is split to 120 / 12 =
    // 10 for each piece.
    db().createPurchase(purchase({bought(product, 1, 120, 12)}, 120));
    EXPECT_DOUBLE_EQ(stockOf(*product.id), 12);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT cost_price FROM products WHERE id = ?"), {*product.id}).toDouble(), 10);
}

TEST_F(Purchases, CreditNeedsASupplierAndGetsItsTerms)
{
    fund(cashIqd(), 1000);
    const Product product = addProduct(QStringLiteral("Soap"), 0, 0);
    // Paying 50 of 100 leaves a debt, and a debt needs a saved supplier to be owed to.
    EXPECT_EQ(failure([&] { db().createPurchase(purchase({bought(product, 1, 100)}, 50)); }),
              QStringLiteral("state: Credit purchases require a saved supplier."));
    // A gap of 0.0005 is treated as rounding and not as credit, so the purchase passes without a
    // supplier and is due on its own date.
    const qint64 small = db().createPurchase(purchase({bought(product, 1, 100)}, 99.9995));
    const QVariantMap smallRow = row(QStringLiteral("SELECT date, due_date FROM purchases WHERE id = ?"), {small});
    EXPECT_EQ(smallRow.value(QStringLiteral("due_date")), smallRow.value(QStringLiteral("date")));

    // The 45 are the supplier's payment days. Counted from 1 February 2026 they cross the 28 days
    // of that month and end on 18 March at the same time of day.
    const Supplier supplier = addSupplier(QStringLiteral("Baran"), 45);
    PurchaseInput credit = purchase({bought(product, 1, 100)}, 0, supplier);
    credit.date = QDateTime(QDate(2026, 2, 1), QTime(8, 0));
    const QVariantMap creditRow = row(QStringLiteral("SELECT * FROM purchases WHERE id = ?"), {db().createPurchase(credit)});
    EXPECT_EQ(creditRow.value(QStringLiteral("date")).toString(), QStringLiteral("2026-02-01T08:00:00.000"));
    EXPECT_EQ(creditRow.value(QStringLiteral("due_date")).toString(), QStringLiteral("2026-03-18T08:00:00.000"));
    // Nothing was paid, so no wallet may be linked to the purchase.
    EXPECT_TRUE(creditRow.value(QStringLiteral("wallet_id")).isNull());
}

TEST_F(Purchases, RefusalsBeforeAndInsideTheTransaction)
{
    const Product product = addProduct(QStringLiteral("Soap"), 0, 0);
    const QString header = QStringLiteral("argument: Purchase number, payment and exchange rate are invalid");
    const QString lines = QStringLiteral("argument: Every purchase line must be a valid saved product");
    // Each case spoils one otherwise valid purchase through its change function, and expected is
    // the full error text, including its kind before the colon.
    struct Case { std::function<void(PurchaseInput &)> change; QString expected; };
    // The GBP case gets past the header check with a valid rate and fails only at the search for a
    // wallet. The last case changes nothing: no wallet was funded in this test, so a correct
    // purchase still stops at the balance.
    const QList<Case> cases = {
        {[](PurchaseInput &p) { p.items.clear(); }, QStringLiteral("argument: At least one product is required")},
        {[](PurchaseInput &p) { p.referenceNumber = QStringLiteral(" "); }, header},
        {[](PurchaseInput &p) { p.exchangeRate = 0; }, header},
        {[](PurchaseInput &p) { p.paid = -1; }, header},
        {[](PurchaseInput &p) { p.items[0].unitCost = 0; }, lines},
        {[](PurchaseInput &p) { p.items[0].unitFactor = 0; }, lines},
        {[](PurchaseInput &p) { p.items[0].qty = 0; }, lines},
        {[](PurchaseInput &p) { p.items[0].product.id = std::nullopt; }, lines},
        {[](PurchaseInput &p) { p.paymentMethod = QStringLiteral("Card"); p.currency = QStringLiteral("GBP"); p.exchangeRate = 1800; },
         QStringLiteral("state: Select an active GBP wallet for the purchase payment.")},
        {[](PurchaseInput &) {}, QStringLiteral("state: Insufficient wallet balance")},
    };
    const auto before = snapshot();
    for (const Case &c : cases) {
        PurchaseInput input = purchase({bought(product, 1, 100)}, 100);
        c.change(input);
        EXPECT_EQ(failure([&] { db().createPurchase(input); }), c.expected);
    }
    // One comparison after the loop is enough, since any row left behind by an earlier case would
    // still be there.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Purchases, WeightedAverageCost)
{
    struct Case { double stock; double cost; double quantity; double unitCost; double newStock; double newCost; };
    // An empty stock simply takes the new cost. Otherwise both parts are weighted by quantity: (10
    // x 5 + 10 x 7) / 20 = 6.
    const QList<Case> cases = {
        {0, 0, 4, 8, 4, 8},
        {10, 5, 10, 7, 20, 6},
    };
    for (const Case &c : cases) {
        // The stock figure goes into the name to keep the products apart.
        const Product product = addProduct(QStringLiteral("W%1").arg(c.stock), c.stock, c.cost);
        DatabaseService::_receiveInventoryAtWeightedAverage(raw(), *product.id, c.quantity, c.unitCost);
        EXPECT_DOUBLE_EQ(stockOf(*product.id), c.newStock);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT cost_price FROM products WHERE id = ?"), {*product.id}).toDouble(), c.newCost);
    }
    // A quantity of 0 is refused as a bad argument, whereas an unknown product below is reported
    // as a state error.
    EXPECT_EQ(failure([&] { DatabaseService::_receiveInventoryAtWeightedAverage(raw(), 1, 0, 1); }),
              QStringLiteral("argument: Inventory quantity and cost must be valid"));
    EXPECT_EQ(failure([&] { DatabaseService::_receiveInventoryAtWeightedAverage(raw(), 999, 1, 1); }),
              QStringLiteral("state: Product was not found"));
}

TEST_F(Purchases, ListShowsPaidWithPaymentsAndReturnCredits)
{
    const Product product = addProduct(QStringLiteral("Soap"), 0, 0);
    fund(cashIqd(), 1000);
    const Supplier supplier = addSupplier(QStringLiteral("Baran"));
    const qint64 id = db().createPurchase(purchase({bought(product, 5, 100)}, 100, supplier));
    // Written straight into the table, so that only the reading side is tested and no wallet or
    // account logic takes part.
    sql::exec(raw(), QStringLiteral("INSERT INTO supplier_payments(supplier_id, supplier_name, purchase_id, amount, date) "
                                    "VALUES (?, 'Baran', ?, 150, '2026-03-05')"), {*supplier.id, id});
    sql::exec(raw(), QStringLiteral("INSERT INTO supplier_returns(return_no, purchase_id, purchase_no, supplier_name, date, "
                                    "amount, payable_credit_amount, reason) VALUES ('SR-1', ?, 'x', 'Baran', '2026-03-05', 50, 50, 'r'), "
                                    "('SR-2', ?, 'x', 'Baran', '2026-03-05', 70, 70, 'r')"), {id, id});
    // A voided return must stop counting as credit, which takes its 70 out of the sum.
    sql::exec(raw(), QStringLiteral("UPDATE supplier_returns SET is_voided = 1 WHERE return_no = 'SR-2'"));
    const QList<PurchaseRecord> purchases = db().getPurchases();
    ASSERT_EQ(purchases.size(), 1);
    // Paid at purchase 100, later payment 150 and the valid return credit 50 add up to 300; with
    // the voided return it would be 370.
    EXPECT_DOUBLE_EQ(purchases[0].paid, 300);
    EXPECT_EQ(db().getSupplierPayments().size(), 1);
}

TEST_F(Purchases, CustomersKeepOneOpeningAccountPerCurrency)
{
    // The currency is given in lower case on purpose; the account must be stored under "USD".
    const Customer customer = addCustomer(QStringLiteral("Shno"), 500, 20, 15, QStringLiteral("usd"));
    const QVariantMap account = row(QStringLiteral("SELECT * FROM party_currency_vizivoro WHERE party_id = ?"), {*customer.id});
    EXPECT_EQ(account.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(account.value(QStringLiteral("credit_limit")).toDouble(), 500);
    // The same party and currency again must update the existing row. The limit becomes 900 and
    // the count stays at 1.
    DatabaseService::_upsertPartyCurrencyAccount(raw(), 900, QStringLiteral("USD"), 0, 1, *customer.id,
                                                 QStringLiteral("customer"), 7);
    EXPECT_EQ(count(QStringLiteral("party_currency_vizivoro"), QStringLiteral("party_id = ?"), {*customer.id}), 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT credit_limit FROM party_currency_vizivoro WHERE party_id = ?"),
                            {*customer.id}).toDouble(), 900);
    EXPECT_EQ(db().getCustomers().first().name, QStringLiteral("Shno"));
}

TEST_F(Purchases, SupplierPaymentsInBaseMoneyCountInThePurchaseCurrency)
{
    sql::exec(raw(), QStringLiteral("INSERT INTO suppliers(id, name) VALUES (70, 'Dollar supplier')"));
    sql::exec(raw(), QStringLiteral(
        "INSERT INTO purchases(id, reference_no, supplier_id, supplier_name, date, total, paid, currency, exchange_rate) "
        "VALUES (70, 'PUR-USD-1', 70, 'Dollar supplier', '2026-05-01T10:00:00.000', 100, 20, 'USD', 1310)"));
    // The amount is in base money although the currency column says USD: 13100 / 1310 = 10 USD.
    // Added to the 20 paid at purchase this gives 30, while an unconverted sum would give 13120.
    sql::exec(raw(), QStringLiteral(
        "INSERT INTO supplier_payments(supplier_id, supplier_name, purchase_id, amount, date, currency, exchange_rate) "
        "VALUES (70, 'Dollar supplier', 70, 13100, '2026-05-02T10:00:00.000', 'USD', 1310)"));
    for (const PurchaseRecord &purchase : db().getPurchases()) {
        if (purchase.id == 70) {
            EXPECT_DOUBLE_EQ(purchase.paid, 30.0);
        }
    }
}
