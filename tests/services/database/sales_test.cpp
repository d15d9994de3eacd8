/*
 * Stores sales through the service and reads the tables back, to pin what createInvoice writes and
 * what it refuses: amounts, receipts, wallet movements, stock, lots, serials and credit. Many
 * tests walk a table of cases on one database, where an accepted sale changes the stock, credit or
 * serials that later cases meet, so the order of cases can matter. Refusals are compared by their
 * full message, prefix included. The serial text helpers and the wallet lookup are also called
 * directly.
 */
#include "records_fixture.h"

#include "core/clock.h"

class Sales : public RecordsTest { };

// Worked through: 2 times 10 gives 20, less 2 leaves 18, and 10 % tax adds 1.8, so the total is
// 19.8. With 15 paid, 4.8 stays owed, and that is why a saved customer is set.
TEST_F(Sales, CashSaleWritesHeaderReceiptLinesStockAndWalletMovement)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 10, 4);
    InvoiceInput input = sale({line(phone, 2, 10)}, 15);
    input.customer = addCustomer(QStringLiteral("Aso"));
    input.discount = 2;
    input.taxRate = 10;
    const qint64 id = db().createInvoice(input);

    const QVariantMap header = row(QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {id});
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("subtotal")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("discount")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("tax")).toDouble(), 1.8);
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("total")).toDouble(), 19.8);
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("paid")).toDouble(), 15);
    EXPECT_EQ(header.value(QStringLiteral("customer_name")).toString(), QStringLiteral("Aso"));
    EXPECT_EQ(header.value(QStringLiteral("date")).toString(), QStringLiteral("2026-03-05T10:00:00.000"));
    // Thirty days of terms, the default of addCustomer, counted from 5 March.
    EXPECT_EQ(header.value(QStringLiteral("due_date")).toString(), QStringLiteral("2026-04-04T10:00:00.000"));

    const QVariantMap receipt = row(QStringLiteral("SELECT * FROM payments WHERE invoice_id = ?"), {id});
    EXPECT_TRUE(receipt.value(QStringLiteral("reference")).toString().startsWith(QStringLiteral("CR-")));
    EXPECT_EQ(receipt.value(QStringLiteral("note")).toString(), QStringLiteral("Initial invoice receipt"));
    EXPECT_DOUBLE_EQ(receipt.value(QStringLiteral("amount")).toDouble(), 15);
    // No wallet was given, so the one found for Cash in the invoice currency is used, here and in
    // the movement below.
    EXPECT_EQ(receipt.value(QStringLiteral("wallet_id")).toLongLong(), cashIqd());

    const QVariantMap item = row(QStringLiteral("SELECT * FROM invoice_items WHERE invoice_id = ?"), {id});
    EXPECT_DOUBLE_EQ(item.value(QStringLiteral("cost_snapshot")).toDouble(), 4);
    EXPECT_EQ(item.value(QStringLiteral("serial_numbers")).toString(), QStringLiteral("[]"));
    EXPECT_EQ(item.value(QStringLiteral("unit_label")).toString(), QStringLiteral("دانە"));
    EXPECT_DOUBLE_EQ(stockOf(*phone.id), 8);

    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE type = 'sale'"));
    // The movement carries the 15 received, not the total of 19.8.
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("amount")).toDouble(), 15);
    EXPECT_EQ(movement.value(QStringLiteral("title")).toString(), QStringLiteral("Sales receipt"));
    EXPECT_EQ(movement.value(QStringLiteral("reference")).toString(), input.invoiceNumber);
    EXPECT_EQ(movement.value(QStringLiteral("wallet_id")).toLongLong(), cashIqd());
}

TEST_F(Sales, AmountsAreClamped)
{
    struct Case { double discount; double taxRate; double paid; double total; double tax; double storedPaid; };
    // One piece at 100 is sold each time. A discount of 500 becomes 100 and leaves 0 to tax. A
    // rate of 250 becomes 100, so the tax of 100 makes a total of 200, which the payment of 200
    // meets exactly. Paid 999 against a total of 100 is stored as 100.
    const QList<Case> cases = {
        {500, 10, 0, 0, 0, 0},       // discount cut to the subtotal
        {0, -5, 100, 100, 0, 100},   // negative tax rate counts as 0
        {0, 250, 200, 200, 100, 200}, // 250 % counts as 100 %
        {0, 0, 999, 100, 0, 100},    // paid cut to the total
    };
    for (const Case &c : cases) {
        // The sums 510, 95, 450 and 999 differ, which gives each case its own product name and
        // SKU.
        const Product product = addProduct(QStringLiteral("P%1").arg(c.discount + c.taxRate + c.paid), 10);
        InvoiceInput input = sale({line(product, 1, 100)}, c.paid);
        input.discount = c.discount;
        input.taxRate = c.taxRate;
        const InvoiceRecord stored = invoice(db().createInvoice(input));
        EXPECT_DOUBLE_EQ(stored.total, c.total);
        EXPECT_DOUBLE_EQ(stored.tax, c.tax);
        EXPECT_DOUBLE_EQ(stored.paid, c.storedPaid);
    }
}

TEST_F(Sales, ArgumentChecksRunBeforeAnyWrite)
{
    const Product product = addProduct(QStringLiteral("P"), 10);
    Product unsaved = product;
    unsaved.id = std::nullopt;
    const QString lineMessage = QStringLiteral("argument: Every invoice line must be a valid saved product");
    const QString headerMessage = QStringLiteral("argument: Invoice number, payment and exchange rate are invalid");
    // The change spoils one field of an otherwise valid, fully paid sale, so the message can be
    // traced to that field.
    struct Case { std::function<void(InvoiceInput &)> change; QString expected; };
    // A negative payment is refused, while one above the total is merely cut down, as
    // AmountsAreClamped shows. Number, rate and payment share one message, so the text alone does
    // not tell which of them was wrong.
    const QList<Case> cases = {
        {[](InvoiceInput &i) { i.items.clear(); }, QStringLiteral("argument: At least one product is required")},
        {[](InvoiceInput &i) { i.invoiceNumber = QStringLiteral("  "); }, headerMessage},
        {[](InvoiceInput &i) { i.exchangeRate = 0; }, headerMessage},
        {[](InvoiceInput &i) { i.paid = -1; }, headerMessage},
        {[&](InvoiceInput &i) { i.items[0].product = unsaved; }, lineMessage},
        {[](InvoiceInput &i) { i.items[0].qty = 0; }, lineMessage},
        {[](InvoiceInput &i) { i.items[0].unitFactor = 0; }, lineMessage},
        {[](InvoiceInput &i) { i.items[0].unitPrice = -1; }, lineMessage},
    };
    // One snapshot spans all the cases, so a row left in these tables by any of them shows at the
    // end.
    const auto before = snapshot();
    for (const Case &c : cases) {
        InvoiceInput input = sale({line(product, 1, 10)}, 10);
        c.change(input);
        EXPECT_EQ(failure([&] { db().createInvoice(input); }), c.expected);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Sales, CreditSaleNeedsASavedCustomer)
{
    const Product product = addProduct(QStringLiteral("P"), 10);
    EXPECT_EQ(failure([&] { db().createInvoice(sale({line(product, 1, 10)}, 0, QStringLiteral("Credit"))); }),
              QStringLiteral("state: Credit sales require a saved customer."));
    // A customer object without an id does not count as saved. The method here is Cash, yet 5 of
    // 10 stay unpaid, so the remainder alone makes this a credit sale.
    Customer unsaved = addCustomer(QStringLiteral("Walk-in"));
    unsaved.id = std::nullopt;
    EXPECT_EQ(failure([&] { db().createInvoice(sale({line(product, 1, 10)}, 5, QStringLiteral("Cash"), unsaved)); }),
              QStringLiteral("state: Credit sales require a saved customer."));
    // A credit of a thousandth or less is not a credit sale.
    EXPECT_EQ(failure([&] { db().createInvoice(sale({line(product, 1, 10)}, 9.9995, QStringLiteral("Cash"))); }),
              QStringLiteral("no failure"));

    const Customer saved = addCustomer(QStringLiteral("Karwan"), 0, 0, 45);
    const InvoiceRecord credit = invoice(db().createInvoice(sale({line(product, 1, 10)}, 0, QStringLiteral("Credit"), saved)));
    EXPECT_EQ(credit.customerName, QStringLiteral("Karwan"));
    ASSERT_TRUE(credit.dueDate.has_value());
    // The terms are 45 days: 26 to the end of March and 19 more.
    EXPECT_EQ(credit.dueDate->date(), QDate(2026, 4, 19));
    EXPECT_EQ(count(QStringLiteral("payments")), 1); // only the cash sale above
}

TEST_F(Sales, CreditLimitHoldsWithinACentOfTolerance)
{
    const Product product = addProduct(QStringLiteral("P"), 1000);
    const Customer customer = addCustomer(QStringLiteral("Limited"), 1000, 200);
    // The opening balance of 200 plus this 700 uses 900 of the limit of 1000, which leaves 100 for
    // the cases below.
    db().createInvoice(sale({line(product, 1, 700)}, 0, QStringLiteral("Credit"), customer));
    // 100.02 would go two hundredths over the limit and is refused; 100.005 goes over by five
    // thousandths and passes. The refused case comes first because the accepted one uses up the
    // limit.
    struct Case { double credit; QString expected; };
    for (const Case &c : {Case{100.02, QStringLiteral("state: Customer credit limit would be exceeded")},
                          Case{100.005, QStringLiteral("no failure")}}) {
        EXPECT_EQ(failure([&] { db().createInvoice(sale({line(product, 1, c.credit)}, 0, QStringLiteral("Credit"), customer)); }),
                  c.expected)
            << c.credit;
    }
}

TEST_F(Sales, ReceiptWalletComesFromTheMethodInTheInvoiceCurrency)
{
    const Product product = addProduct(QStringLiteral("P"), 100);
    struct Case { QString method; QString wallet; };
    // The sales name no wallet, so the method decides. FIB, FastPay and Qi Card each lead to a
    // wallet of the same name.
    const QList<Case> cases = {
        {QStringLiteral("Cash"), QStringLiteral("Cash \u2022 IQD")},
        {QStringLiteral("FIB"), QStringLiteral("FIB")},
        {QStringLiteral("FastPay"), QStringLiteral("FastPay")},
        {QStringLiteral("Qi Card"), QStringLiteral("Qi Card")},
        {QStringLiteral("Bank"), QStringLiteral("Cash \u2022 IQD")}, // no bank wallet: the first one
    };
    for (const Case &c : cases) {
        const qint64 id = db().createInvoice(sale({line(product, 1, 10)}, 10, c.method));
        EXPECT_EQ(scalar(QStringLiteral("SELECT w.name FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id "
                                        "WHERE t.reference = ?"),
                         {invoice(id).invoiceNo})
                      .toString(),
                  c.wallet)
            << c.method.toStdString();
    }

    // Amounts stay in dinars even for a dollar invoice: 1310 at a rate of 1310 is 1 dollar. The
    // movement stores 1310, while the balance of the dollar wallet comes to 1.
    InvoiceInput usd = sale({line(product, 1, 1310)}, 1310);
    usd.currency = QStringLiteral("USD");
    usd.exchangeRate = 1310;
    // A wallet chosen by hand must hold the invoice currency; the sale is refused, not moved to a
    // fitting wallet.
    usd.walletId = cashIqd();
    EXPECT_EQ(failure([&] { db().createInvoice(usd); }),
              QStringLiteral("state: Select an active USD wallet. Wallet currencies cannot be mixed."));
    // With no wallet chosen, the lookup finds the dollar cashbox from the method and the currency.
    usd.walletId = std::nullopt;
    const qint64 id = db().createInvoice(usd);
    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE reference = ?"), {invoice(id).invoiceNo});
    EXPECT_EQ(movement.value(QStringLiteral("wallet_id")).toLongLong(), cashUsd());
    EXPECT_DOUBLE_EQ(movement.value(QStringLiteral("amount")).toDouble(), 1310);
    EXPECT_DOUBLE_EQ(db().getWalletBalances().value(cashUsd()), 1);
}

TEST_F(Sales, CashSaleInACurrencyWithoutWalletOpensACashbox)
{
    const Product product = addProduct(QStringLiteral("P"), 10);
    InvoiceInput input = sale({line(product, 1, 1600)}, 1600);
    // No wallet for euros exists yet, so the sale itself opens one. The code is given in lower
    // case, yet the wallet name ends in EUR.
    input.currency = QStringLiteral("eur");
    input.exchangeRate = 1600;
    db().createInvoice(input);
    const QVariantMap wallet = row(QStringLiteral("SELECT * FROM wallets WHERE name = ?"), {QStringLiteral("Cash \u2022 EUR")});
    ASSERT_FALSE(wallet.isEmpty());
    EXPECT_EQ(wallet.value(QStringLiteral("kind")).toString(), QStringLiteral("Cash"));
    EXPECT_EQ(wallet.value(QStringLiteral("color_value")).toLongLong(), 0xFFD4AF37LL);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("wallet_id = ?"), {wallet.value(QStringLiteral("id"))}), 1);

    // A method that names no cash finds no wallet in a currency without one.
    InvoiceInput card = sale({line(product, 1, 10)}, 10, QStringLiteral("Card"));
    card.currency = QStringLiteral("GBP");
    card.exchangeRate = 1800;
    EXPECT_EQ(failure([&] { db().createInvoice(card); }),
              QStringLiteral("state: Select an active GBP wallet for the sale receipt."));
}

TEST_F(Sales, TinyPaymentsAndReceipts)
{
    const Product product = addProduct(QStringLiteral("P"), 10);
    // Paid 0.0005 in a currency without wallet, with a method naming no cash: no receipt, no movement.
    InvoiceInput none = sale({line(product, 1, 0.0005)}, 0.0005, QStringLiteral("Card"));
    // A larger Card payment in GBP is refused for want of a wallet, as the previous test shows;
    // this one is so small that the sale goes through without one.
    none.currency = QStringLiteral("GBP");
    none.exchangeRate = 1800;
    db().createInvoice(none);
    EXPECT_EQ(count(QStringLiteral("payments")), 0);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions")), 0);
    // With a wallet found: the movement but no receipt row.
    db().createInvoice(sale({line(product, 1, 0.0005)}, 0.0005, QStringLiteral("Cash")));
    // Receipt and movement follow separate rules: 0.0005 is too small for a payments row, but the
    // wallet found for Cash still gets its movement.
    EXPECT_EQ(count(QStringLiteral("payments")), 0);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("type = 'sale'")), 1);
}

TEST_F(Sales, AnInvoiceWithNothingReceivedIsRecordedOnCredit)
{
    const Product product = addProduct(QStringLiteral("P"), 50);
    const Customer aso = addCustomer(QStringLiteral("Aso"));
    // Credit replaces the method when nothing is paid and something is owed. A payment of 4 out of
    // 10 keeps FastPay, Debt stays Debt, and a line priced 0 leaves nothing owed, so Cash stays.
    const struct {
        const char *name;
        const char *method;
        double paid;
        double price;
        const char *stored;
    } cases[] = {
        {"cash sale", "Cash", 10, 10, "Cash"},
        {"partly paid", "FastPay", 4, 10, "FastPay"},
        {"nothing received, method left at cash", "Cash", 0, 10, "Credit"},
        {"nothing received, another method", "FIB", 0, 10, "Credit"},
        {"the till's debt", "Debt", 0, 10, "Debt"},
        {"nothing owed either", "Cash", 0, 0, "Cash"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceInput input = sale({line(product, 1, c.price)}, c.paid, QString::fromLatin1(c.method), aso);
        if (c.paid > 0)
            input.walletId = cashIqd();
        const qint64 id = db().createInvoice(input);
        EXPECT_EQ(invoice(id).paymentMethod, QLatin1String(c.stored));
    }

    // A later collection names the method of the money received.
    const qint64 id = db().createInvoice(sale({line(product, 1, 10)}, 0, QStringLiteral("Cash"), aso));
    // Part of the sum is enough: after 6 of 10 the invoice still owes 4, yet its method is no
    // longer Credit.
    db().recordPayment(6, core::Clock::now(), invoice(id), QStringLiteral("Cash"), cashIqd());
    EXPECT_EQ(invoice(id).paymentMethod, QStringLiteral("Cash"));
}

TEST_F(Sales, StockCheckHasATenThousandthOfTolerance)
{
    struct Case { double stock; QString expected; };
    // Five boxes are asked for. 4.99995 is short by 0.00005, within the tolerance of 0.0001;
    // 4.9998 is short by 0.0002 and is refused. The message prints a whole figure with one
    // decimal, as in 2.0.
    const QList<Case> cases = {
        {4.99995, QStringLiteral("no failure")},
        {4.9998, QStringLiteral("state: Insufficient stock for Box. Available: 4.9998")},
        {2, QStringLiteral("state: Insufficient stock for Box. Available: 2.0")},
    };
    for (const Case &c : cases) {
        // The message names the product, so each case needs one called Box. The previous one is
        // renamed first and its id is appended to its SKU, which frees both Box and SKU-Box. On
        // the first pass no row matches.
        sql::exec(raw(), QStringLiteral("UPDATE products SET sku = sku || '-' || id, name = 'Old box' WHERE name = 'Box'"));
        const Product box = addProduct(QStringLiteral("Box"), c.stock);
        EXPECT_EQ(failure([&] { db().createInvoice(sale({line(box, 5, 1)}, 5)); }), c.expected) << c.stock;
    }
    // The package unit counts in base units.
    const Product packed = addProduct(QStringLiteral("Packed"), 24);
    // Two packages of 12 take all 24 pieces, while the price of 50 is per package, so 100 pays in
    // full.
    db().createInvoice(sale({line(packed, 2, 50, {}, 12)}, 100));
    EXPECT_DOUBLE_EQ(stockOf(*packed.id), 0);
}

TEST_F(Sales, WarrantyRulesAndSerialClaims)
{
    const Product watch = addProduct(QStringLiteral("Watch"), 10, 5, 10, true, 12);
    // A name holding a placeholder of the message stands as it is.
    const Product cover = addProduct(QStringLiteral("Cover %2 %1"), 10, 5, 10, true, 12);
    struct Case { Product product; double qty; double factor; QStringList serials; QString expected; };
    // The serials of the fourth case become "ab 12" and "AB 12" once cleaned and count as one
    // because case is ignored, so two watches are left with a single serial.
    const QList<Case> cases = {
        {watch, 1, 12, {}, QStringLiteral("state: Serialized/warranty items must be sold in the base unit.")},
        {watch, 2.5, 1, {}, QStringLiteral("state: Warranty items must be sold in whole units.")},
        {watch, 2, 1, {QStringLiteral("SN-1")}, QStringLiteral("state: Product Watch requires exactly 2 unique serial number(s).")},
        {watch, 2, 1, {QStringLiteral(" ab  12 "), QStringLiteral("AB 12")},
         QStringLiteral("state: Product Watch requires exactly 2 unique serial number(s).")},
        {cover, 3, 1, {QStringLiteral("SN-1")},
         QStringLiteral("state: Product Cover %2 %1 requires exactly 3 unique serial number(s).")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure([&] {
                      // The payment covers at least quantity times price, for example 120 for the
                      // line with factor 12, so nothing stays on credit and the missing customer
                      // cannot be what refuses the sale.
                      db().createInvoice(sale({line(c.product, c.qty, 10, c.serials, c.factor)}, c.qty * 10 * c.factor));
                  }),
                  c.expected)
            << c.product.name.toStdString();

    // A warranty line without serials is accepted.
    db().createInvoice(sale({line(watch, 1, 10)}, 10));
    EXPECT_EQ(count(QStringLiteral("product_serials")), 0);

    // A stored serial in upper case is claimed by its lower-case form; its warranty ends a year later.
    sql::exec(raw(), QStringLiteral("INSERT INTO product_serials(product_id, serial_number) VALUES (?, 'SN-UP')"), {*watch.id});
    // Two ways to claim a serial: the first matches the stored row regardless of case, the second
    // has no row yet and gets one. Both are cleaned first, so the double space becomes a single
    // one.
    const qint64 id = db().createInvoice(sale({line(watch, 2, 10, {QStringLiteral(" sn-up "), QStringLiteral("sn  new")})}, 20));
    const QVariantMap claimed = row(QStringLiteral("SELECT * FROM product_serials WHERE serial_number = 'SN-UP'"));
    EXPECT_EQ(claimed.value(QStringLiteral("status")).toString(), QStringLiteral("sold"));
    EXPECT_EQ(claimed.value(QStringLiteral("invoice_id")).toLongLong(), id);
    // Twelve months from the day of sale, set to midnight rather than to the sale's 10:00.
    EXPECT_EQ(claimed.value(QStringLiteral("warranty_ends_at")).toString(), QStringLiteral("2027-03-05T00:00:00.000"));
    EXPECT_EQ(row(QStringLiteral("SELECT * FROM product_serials WHERE serial_number = 'sn new'")).value(QStringLiteral("status")).toString(),
              QStringLiteral("sold"));
    // The invoice line keeps the cleaned text in the case it was typed, while product_serials
    // still holds SN-UP.
    EXPECT_EQ(scalar(QStringLiteral("SELECT serial_numbers FROM invoice_items WHERE invoice_id = ?"), {id}).toString(),
              QStringLiteral("[\"sn-up\",\"sn new\"]"));

    EXPECT_EQ(failure([&] { db().createInvoice(sale({line(watch, 1, 10, {QStringLiteral("SN-UP")})}, 10)); }),
              QStringLiteral("state: سریاڵی «SN-UP» پێشتر فرۆشراوە و ناتوانرێت دووبارە بفرۆشرێت."));
    const Product other = addProduct(QStringLiteral("Other"), 10, 5, 10, true);
    // This serial is sold as well, but it belongs to Watch: getting the message about another
    // product shows that ownership is judged before the sold state.
    EXPECT_EQ(failure([&] { db().createInvoice(sale({line(other, 1, 10, {QStringLiteral("sn new")})}, 10)); }),
              QStringLiteral("state: سریاڵی «sn new» پێشتر بە کاڵایەکی ترەوە تۆمار کراوە. بۆ پاراستنی دروستی کۆگا و "
                             "ضمان ناتوانرێت بۆ ئەم کاڵایە بەکاربهێنرێت."));
}

TEST_F(Sales, LotsAreConsumedEarliestExpiryFirst)
{
    // Two more than the lots below hold together. After 7 are sold, 5 remain in stock against 3 in
    // the lots, so the last sale of 5 goes beyond the lots but not beyond the stock.
    const Product milk = addProduct(QStringLiteral("Milk"), 12);
    const qint64 warehouse = scalar(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1")).toLongLong();
    const auto addLot = [&](const QString &number, const QVariant &expiry) {
        sql::exec(raw(), QStringLiteral("INSERT INTO inventory_lots(lot_no, product_id, warehouse_id, quantity_received, "
                                        "quantity_available, unit_cost, expires_at, status, created_at) "
                                        "VALUES (?, ?, ?, 5, 5, 1, ?, 'active', '2026-01-01T00:00:00.000')"),
                  {number, *milk.id, warehouse, expiry});
        return sql::lastInsertId(raw());
    };
    // Added before the June lot, and SQLite sorts a null date first, so neither insertion order
    // nor a plain sort by expiry would give the expected result.
    const qint64 noExpiry = addLot(QStringLiteral("L-open"), QVariant());
    const qint64 june = addLot(QStringLiteral("L-june"), QStringLiteral("2026-06-30"));
    // Takes all 5 of the June lot and then 2 of the open one, which keeps 3.
    const qint64 id = db().createInvoice(sale({line(milk, 7, 1)}, 7));

    const QVariantMap first = row(QStringLiteral("SELECT * FROM inventory_lots WHERE id = ?"), {june});
    EXPECT_NEAR(first.value(QStringLiteral("quantity_available")).toDouble(), 0, 1e-9);
    EXPECT_EQ(first.value(QStringLiteral("status")).toString(), QStringLiteral("depleted"));
    const QVariantMap second = row(QStringLiteral("SELECT * FROM inventory_lots WHERE id = ?"), {noExpiry});
    EXPECT_DOUBLE_EQ(second.value(QStringLiteral("quantity_available")).toDouble(), 3);
    EXPECT_EQ(second.value(QStringLiteral("status")).toString(), QStringLiteral("active"));
    const QList<QVariantMap> movements = sql::select(raw(), QStringLiteral(
        "SELECT * FROM inventory_lot_movements WHERE source_type = 'invoice' AND source_id = ? ORDER BY id"), {id});
    // Asserted before the indexing below, which would run past the end of a shorter list. Sales
    // are booked as negative quantities, in the order the lots were used.
    ASSERT_EQ(movements.size(), 2);
    EXPECT_DOUBLE_EQ(movements[0].value(QStringLiteral("quantity")).toDouble(), -5);
    EXPECT_DOUBLE_EQ(movements[1].value(QStringLiteral("quantity")).toDouble(), -2);
    EXPECT_EQ(movements[0].value(QStringLiteral("note")).toString(), invoice(id).invoiceNo);

    // Beyond what the lots hold the product stock still decides.
    EXPECT_EQ(failure([&] { db().createInvoice(sale({line(milk, 5, 1)}, 5)); }), QStringLiteral("no failure"));
}

TEST_F(Sales, StoredLinesReadBackWithTheLiveProduct)
{
    // Six months rather than the fixture's 12, so the default cannot pass for the stored value.
    const Product product = addProduct(QStringLiteral("Cable"), 10, 2, 3, true, 6);
    const qint64 id = db().createInvoice(sale({line(product, 2, 3, {QStringLiteral("C1"), QStringLiteral("C2")})}, 6));
    const QList<SaleItem> items = db().getInvoiceItems(id);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].product.name, QStringLiteral("Cable"));
    EXPECT_EQ(items[0].product.sku, QStringLiteral("SKU-Cable"));
    EXPECT_TRUE(items[0].product.warrantyEnabled);
    EXPECT_EQ(items[0].product.warrantyMonths, 6);
    EXPECT_EQ(items[0].serialNumbers, (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    EXPECT_DOUBLE_EQ(items[0].unitFactor, 1);
    EXPECT_EQ(db().getInvoices().first().id, id);
}

TEST(SerialText, CleaningAndUniqueness)
{
    EXPECT_EQ(DatabaseService::_cleanSerial(QStringLiteral("  ab \t 12  ")), QStringLiteral("ab 12"));
    // Cleaning comes before the comparison, blanks are dropped and the first spelling wins: X1 is
    // kept over x1, and "Y 2" over "y 2".
    EXPECT_EQ(DatabaseService::_uniqueSerials({QStringLiteral(" X1 "), QStringLiteral("x1"), QString(),
                                               QStringLiteral("Y  2"), QStringLiteral("y 2")}),
              (QStringList{QStringLiteral("X1"), QStringLiteral("Y 2")}));
    // The stored text is a JSON array. Its entries are trimmed, empty ones are left out and the
    // number 5 becomes text. JSON of another shape, text that is not JSON and a null value give an
    // empty list rather than an error.
    EXPECT_EQ(DatabaseService::_readSerialNumbers(QStringLiteral("[\" a \", \"\", 5]")),
              (QStringList{QStringLiteral("a"), QStringLiteral("5")}));
    EXPECT_TRUE(DatabaseService::_readSerialNumbers(QStringLiteral("{\"a\":1}")).isEmpty());
    EXPECT_TRUE(DatabaseService::_readSerialNumbers(QStringLiteral("not json")).isEmpty());
    EXPECT_TRUE(DatabaseService::_readSerialNumbers(QVariant()).isEmpty());
}

TEST_F(Sales, MethodFindsWalletsByKindAndKurdishName)
{
    // Neither text contains Bank in Latin letters, so a plain search for that word would miss this
    // wallet.
    const qint64 bank = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Account"), QStringLiteral("بانکی کوردستان"), 0, 1);
    struct Case { QString method; qint64 wallet; };
    // Other matches no kind of wallet and falls back to the cashbox, even though a bank wallet now
    // exists.
    const QList<Case> cases = {
        {QStringLiteral("Bank transfer"), bank},
        // FIB comes before any later mobile wallet: its name names a mobile service.
        {QStringLiteral("Mobile"), walletNamed(QStringLiteral("FIB"))},
        {QStringLiteral("Other"), cashIqd()},
    };
    for (const Case &c : cases) {
        std::optional<qint64> found;
        // Called with no wallet chosen and with the currency in lower case, which must still match
        // the IQD wallets.
        sql::transaction(raw(), [&] { found = db()._resolveWalletId(raw(), std::nullopt, c.method, QStringLiteral("iqd")); });
        EXPECT_EQ(found, c.wallet) << c.method.toStdString();
    }
}
