/*
 * Checks what returns and customer payments do to a stored invoice. Tests create products, sell
 * them with createInvoice(), read the invoice back and hand that copy to createCreditNote() or
 * recordPayment(); the results are then read from the tables by SQL. Refusals are compared as text
 * from failure(), which names the kind of error before the message and gives "no failure" when
 * nothing was thrown. The last argument of createCreditNote() says whether the return lowers the
 * customer's account, and that decides how much may be returned on an invoice that is partly paid.
 */
#include "records_fixture.h"

class CreditNotes : public RecordsTest
{
protected:
    // Sets only the product and the quantity. The amounts the tests expect therefore come from the
    // invoice, not from a price the caller sends.
    static CreditNoteItem returned(const Product &product, double qty)
    {
        CreditNoteItem item;
        item.productId = product.id;
        item.qty = qty;
        return item;
    }
};

TEST_F(CreditNotes, ProRataShareThenTheRestOfTheTotal)
{
    const Product product = addProduct(QStringLiteral("Lamp"), 10, 4);
    // Two lamps at 50 make 100, less the discount of 10 is 90, plus 10% tax is 99. The sale is
    // paid in full.
    InvoiceInput input = sale({line(product, 2, 50)}, 99);
    input.discount = 10;
    input.taxRate = 10;
    const InvoiceRecord sold = invoice(db().createInvoice(input));
    ASSERT_DOUBLE_EQ(sold.total, 99);

    // One of two equal units is half the invoice, so its share is 99 / 2 = 49.5, with discount and
    // tax spread over it rather than the bare price of 50. The note is padded and the reason blank
    // to show that the first is trimmed and the second falls back to a default.
    const qint64 first = db().createCreditNote(sold, {returned(product, 1)}, QStringLiteral(" n "), QStringLiteral("  "), false);
    const QVariantMap note = row(QStringLiteral("SELECT * FROM credit_notes WHERE id = ?"), {first});
    EXPECT_DOUBLE_EQ(note.value(QStringLiteral("amount")).toDouble(), 49.5);
    EXPECT_EQ(note.value(QStringLiteral("reason")).toString(), QStringLiteral("Returned item"));
    EXPECT_EQ(note.value(QStringLiteral("note")).toString(), QStringLiteral("n"));
    EXPECT_TRUE(note.value(QStringLiteral("credit_no")).toString().startsWith(QStringLiteral("CN-")));
    EXPECT_EQ(note.value(QStringLiteral("restore_stock")).toInt(), 1);
    // Ten in stock, two sold, one back: 10 - 2 + 1 = 9.
    EXPECT_DOUBLE_EQ(stockOf(*product.id), 9);

    // The last unit takes what is left of the total, 99 - 49.5, so that all notes together give
    // exactly the invoice total and rounding can't leave a remainder.
    const qint64 second = db().createCreditNote(sold, {returned(product, 1)}, {}, QStringLiteral("Broken"), false);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT amount FROM credit_notes WHERE id = ?"), {second}).toDouble(), 49.5);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT SUM(amount) FROM credit_notes")).toDouble(), 99);
    EXPECT_DOUBLE_EQ(stockOf(*product.id), 10);
    // Returns move no money.
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("type <> 'sale'")), 0);
    EXPECT_EQ(db().getCreditNotes().size(), 2);
}

TEST_F(CreditNotes, RequestedQuantitiesAndRefusals)
{
    const Product lamp = addProduct(QStringLiteral("Lamp"), 10);
    const Product chair = addProduct(QStringLiteral("Chair"), 10);
    const InvoiceRecord sold = invoice(db().createInvoice(sale({line(lamp, 2, 10)}, 20)));
    // A copy that lost its id, as an invoice not yet saved would have.
    InvoiceRecord noId = sold;
    noId.id = std::nullopt;
    struct Case { InvoiceRecord invoice; QList<CreditNoteItem> items; QString expected; };
    // The invoice holds two lamps and no chair. Zero and negative quantities don't count as a
    // choice, and items of one product are added up before the check: 1.5 + 1 = 2.5 is too much
    // although each part would fit. The excess of 0.00005 in the last case lies within the
    // tolerance. That case must stay last, since it succeeds and uses up the invoice.
    const QList<Case> cases = {
        {noId, {returned(lamp, 1)}, QStringLiteral("state: Invoice has no id")},
        {sold, {returned(lamp, 0), returned(lamp, -1)}, QStringLiteral("argument: Choose at least one return quantity")},
        {sold, {returned(chair, 1)}, QStringLiteral("state: This item does not belong to the selected invoice")},
        {sold, {returned(lamp, 3)}, QStringLiteral("state: Return quantity exceeds the invoice balance")},
        {sold, {returned(lamp, 1.5), returned(lamp, 1)}, QStringLiteral("state: Return quantity exceeds the invoice balance")},
        {sold, {returned(lamp, 2.00005)}, QStringLiteral("no failure")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure([&] { db().createCreditNote(c.invoice, c.items, {}, {}, false); }), c.expected);

    // Everything but the id is still valid here, so the refusal comes from looking the invoice up
    // by its id.
    const InvoiceRecord missing = [&] { InvoiceRecord r = sold; r.id = 9999; return r; }();
    EXPECT_EQ(failure([&] { db().createCreditNote(missing, {returned(lamp, 1)}, {}, {}, false); }),
              QStringLiteral("state: Invoice not found"));
    // Only the table row is voided, while the copy in sold still says otherwise; the refusal shows
    // that the stored state counts. Both lamps are already returned by now, so the voided check
    // also has to come before the quantity check.
    sql::exec(raw(), QStringLiteral("UPDATE invoices SET is_voided = 1 WHERE id = ?"), {*sold.id});
    EXPECT_EQ(failure([&] { db().createCreditNote(sold, {returned(lamp, 1)}, {}, {}, false); }),
              QStringLiteral("state: ڕەشکردنەوە/Credit Note بۆ وەسڵی ڕەشکراو ڕێگەپێدراو نییە؛ سەرەتا وەسڵەکە بگەڕێنەوە."));
}

TEST_F(CreditNotes, ProductSoldOnSeveralLinesIsValuedAndCappedOverAllOfThem)
{
    const Product lamp = addProduct(QStringLiteral("Lamp"), 10);
    // One unit at 10 and two at 20 make 50 for three units, an average of 50 / 3 or about 16.67
    // each.
    const InvoiceRecord sold = invoice(db().createInvoice(sale({line(lamp, 1, 10), line(lamp, 2, 20)}, 50)));
    // Three units were sold in all: returning three is allowed, valued at the lines' average price.
    const qint64 id = db().createCreditNote(sold, {returned(lamp, 3)}, {}, {}, false);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT amount FROM credit_notes WHERE id = ?"), {id}).toDouble(), 50);
    // The item's own total must agree with the amount of the note that holds it.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT total FROM credit_note_items WHERE credit_note_id = ?"), {id}).toDouble(), 50);
    // Earlier notes count against the cap: nothing is left of the three units, and 0.01 is well
    // past the tolerance that let 0.00005 through above.
    EXPECT_EQ(failure([&] { db().createCreditNote(sold, {returned(lamp, 0.01)}, {}, {}, false); }),
              QStringLiteral("state: Return quantity exceeds the invoice balance"));
}

TEST_F(CreditNotes, GoodsGoBackAtTheSaleCostAndIntoTheLotsTheyCameFrom)
{
    const Product milk = addProduct(QStringLiteral("Milk"), 10, 6);
    const qint64 warehouse = scalar(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1")).toLongLong();
    // The lots hold 4 + 6 = 10, the same as the product's stock, so lots and stock start in
    // agreement. L1 is the older one.
    sql::exec(raw(), QStringLiteral("INSERT INTO inventory_lots(lot_no, product_id, warehouse_id, quantity_received, "
                                    "quantity_available, unit_cost, status, created_at) VALUES ('L1', ?, ?, 4, 4, 6, 'active', '2026-01-01'), "
                                    "('L2', ?, ?, 6, 6, 6, 'active', '2026-01-02')"),
              {*milk.id, warehouse, *milk.id, warehouse});
    // Selling six empties L1 of its 4 and takes 2 from L2, leaving 0 and 4.
    const InvoiceRecord sold = invoice(db().createInvoice(sale({line(milk, 6, 10)}, 60)));
    // The cost moved on after the sale; the return comes back at the sale's cost.
    sql::exec(raw(), QStringLiteral("UPDATE products SET cost_price = 9 WHERE id = ?"), {*milk.id});
    // Of the five units, 4 go back to L1, which is all it gave, and the fifth goes to L2.
    db().createCreditNote(sold, {returned(milk, 5)}, {}, {}, false);
    EXPECT_DOUBLE_EQ(stockOf(*milk.id), 9);
    // The new cost is a weighted average: 4 units left at 9 and 5 returned at 6 give 66 / 9, about
    // 7.33. Using the current cost for the return would have left it at 9.
    EXPECT_NEAR(scalar(QStringLiteral("SELECT cost_price FROM products WHERE id = ?"), {*milk.id}).toDouble(),
                (4 * 9 + 5 * 6) / 9.0, 1e-9);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT quantity_available FROM inventory_lots WHERE lot_no = 'L1'")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT quantity_available FROM inventory_lots WHERE lot_no = 'L2'")).toDouble(), 5);
    // The sale had emptied L1; with goods in it again it must be active.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM inventory_lots WHERE lot_no = 'L1'")).toString(), QStringLiteral("active"));
    // One movement is written for each lot that took goods back, and its note ties it to the
    // invoice.
    EXPECT_EQ(count(QStringLiteral("inventory_lot_movements"), QStringLiteral("movement_type = 'customer_return' AND note = ?"),
                    {QStringLiteral("invoice:%1").arg(*sold.id)}),
              2);
    // The last unit: L2 gave 2 and got 1 back, so it takes the last one.
    db().createCreditNote(sold, {returned(milk, 1)}, {}, {}, false);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT quantity_available FROM inventory_lots WHERE lot_no = 'L2'")).toDouble(), 6);
}

// A lot that gave to two lines of the invoice takes back what both gave, less every earlier return.
TEST_F(CreditNotes, ALotThatServedTwoLinesTakesBackBothOverSeveralReturns)
{
    // A single lot serves both lines, so its sale movements have to be added together to know how
    // much it may take back.
    const Product milk = addProduct(QStringLiteral("Milk"), 10, 6);
    const qint64 warehouse = scalar(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1")).toLongLong();
    sql::exec(raw(), QStringLiteral("INSERT INTO inventory_lots(lot_no, product_id, warehouse_id, quantity_received, "
                                    "quantity_available, unit_cost, status, created_at) "
                                    "VALUES ('L1', ?, ?, 10, 10, 6, 'active', '2026-01-01')"),
              {*milk.id, warehouse});
    const InvoiceRecord sold = invoice(db().createInvoice(sale({line(milk, 3, 10), line(milk, 2, 10)}, 50)));
    // One movement per invoice line, of 3 and of 2. The rest of the test means nothing without
    // this split, hence the ASSERT.
    ASSERT_EQ(count(QStringLiteral("inventory_lot_movements"), QStringLiteral("source_type = 'invoice'")), 2);
    const auto lot = [&] {
        return scalar(QStringLiteral("SELECT quantity_available FROM inventory_lots WHERE lot_no = 'L1'")).toDouble();
    };
    ASSERT_DOUBLE_EQ(lot(), 5);

    // The first return takes 3 of the 5 the lot gave, the second the other 2. Looking at one
    // movement alone, or forgetting the first return, would give a wrong limit for the second.
    db().createCreditNote(sold, {returned(milk, 3)}, {}, {}, false);
    EXPECT_DOUBLE_EQ(lot(), 8);
    db().createCreditNote(sold, {returned(milk, 2)}, {}, {}, false);
    EXPECT_DOUBLE_EQ(lot(), 10);
    // The lot and the product's stock must move together; here both are back at 10.
    EXPECT_DOUBLE_EQ(stockOf(*milk.id), lot());
}

// ---- Customer payments ----

class Payments : public RecordsTest { };

TEST_F(Payments, PaymentRaisesPaidAndBringsCashIntoTheWallet)
{
    const Product product = addProduct(QStringLiteral("P"), 10);
    const Customer customer = addCustomer(QStringLiteral("Dilan"));
    // Nothing is paid at the sale, so the full 100 is open and all money seen later comes from
    // recordPayment().
    const InvoiceRecord sold = invoice(db().createInvoice(sale({line(product, 1, 100)}, 0, QStringLiteral("Credit"), customer)));
    const QString receipt = db().recordPayment(40, QDateTime(QDate(2026, 3, 6), QTime(9, 0)), sold, QStringLiteral("Cash"),
                                               std::nullopt, QStringLiteral(" thanks "), QStringLiteral("  bank slip 7 "));
    EXPECT_TRUE(receipt.startsWith(QStringLiteral("CR-")));
    const QVariantMap payment = row(QStringLiteral("SELECT * FROM payments WHERE invoice_id = ?"), {*sold.id});
    // The generated receipt number comes first, then the caller's reference with its outer spaces
    // removed.
    EXPECT_EQ(payment.value(QStringLiteral("reference")).toString(), receipt + QStringLiteral(" \u2022 bank slip 7"));
    EXPECT_EQ(payment.value(QStringLiteral("note")).toString(), QStringLiteral("thanks"));
    EXPECT_EQ(payment.value(QStringLiteral("date")).toString(), QStringLiteral("2026-03-06T09:00:00.000"));
    EXPECT_DOUBLE_EQ(invoice(*sold.id).paid, 40);
    const QVariantMap movement = row(QStringLiteral("SELECT * FROM wallet_transactions WHERE type = 'collection'"));
    EXPECT_EQ(movement.value(QStringLiteral("title")).toString(), QStringLiteral("Customer collection"));
    // The wallet movement carries the invoice number where the payment row carries the caller's
    // reference.
    EXPECT_EQ(movement.value(QStringLiteral("reference")).toString(), receipt + QStringLiteral(" \u2022 ") + sold.invoiceNo);
    // No wallet was passed, so the cash went to the default one for the invoice's currency.
    EXPECT_EQ(movement.value(QStringLiteral("wallet_id")).toLongLong(), cashIqd());

    // A reference of spaces counts as none, so the receipt number stands alone without the
    // separator.
    const QString plain = db().recordPayment(10, QDateTime(QDate(2026, 3, 6), QTime(9, 0)), sold, QStringLiteral("Cash"),
                                             std::nullopt, {}, QStringLiteral("   "));
    EXPECT_EQ(scalar(QStringLiteral("SELECT reference FROM payments ORDER BY id DESC LIMIT 1")).toString(), plain);
    EXPECT_EQ(db().getPayments().size(), 2);
}

TEST_F(Payments, BoundIsTheOpenBalanceNetOfCreditsPlusACent)
{
    const Product product = addProduct(QStringLiteral("P"), 10);
    const Customer customer = addCustomer(QStringLiteral("Dilan"));
    // Two units at 50 on credit leave 100 open until the return below takes off 50.
    const InvoiceRecord sold = invoice(db().createInvoice(sale({line(product, 2, 50)}, 0, QStringLiteral("Credit"), customer)));
    CreditNoteItem item;
    item.productId = product.id;
    item.qty = 1;
    db().createCreditNote(sold, {item}, {}, {}, true); // open balance 50
    const QDateTime when(QDate(2026, 3, 5), QTime(11, 0));
    struct Case { double amount; QString expected; };
    // With 50 open the bound is 50.01: 50.02 is over it, 50.009 is under. The accepted payment
    // comes last because it settles the invoice and would change the bound for a case after it.
    const QList<Case> cases = {
        {0, QStringLiteral("state: Invalid payment amount")},
        {50.02, QStringLiteral("state: Invalid payment amount")},
        {50.009, QStringLiteral("no failure")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure([&] { db().recordPayment(c.amount, when, sold, QStringLiteral("Cash"), std::nullopt); }), c.expected);

    InvoiceRecord noId = sold;
    noId.id = std::nullopt;
    EXPECT_EQ(failure([&] { db().recordPayment(1, when, noId, QStringLiteral("Cash"), std::nullopt); }),
              QStringLiteral("state: Invoice has no id"));
    // A new invoice with an open balance is needed, since the first has just been settled;
    // otherwise the amount check could hide the refusals tested below.
    const InvoiceRecord other = invoice(db().createInvoice(sale({line(product, 1, 50)}, 0, QStringLiteral("Credit"), customer)));
    // Only this copy says GBP; the stored row is untouched. No wallet is passed, so the caller is
    // asked to choose one.
    InvoiceRecord foreign = other;
    foreign.currency = QStringLiteral("GBP");
    EXPECT_EQ(failure([&] { db().recordPayment(1, when, foreign, QStringLiteral("Card"), std::nullopt); }),
              QStringLiteral("state: Select a wallet for this payment"));
    // Naming a wallet doesn't lift the currency rule: a USD wallet can't take a payment for an IQD
    // invoice.
    EXPECT_EQ(failure([&] { db().recordPayment(1, when, other, QStringLiteral("Cash"), cashUsd()); }),
              QStringLiteral("state: Select an active IQD wallet. Wallet currencies cannot be mixed."));
    // The copy in other was read before this update, so the refusal has to come from the stored
    // row.
    sql::exec(raw(), QStringLiteral("UPDATE invoices SET is_voided = 1 WHERE id = ?"), {*other.id});
    EXPECT_EQ(failure([&] { db().recordPayment(1, when, other, QStringLiteral("Cash"), std::nullopt); }),
              QStringLiteral("state: Cannot record a payment against a voided invoice"));
}

TEST_F(CreditNotes, ServiceInvoiceReturnLeavesStockAlone)
{
    const Product part = addProduct(QStringLiteral("Part"), 10, 4);
    const InvoiceRecord sold = invoice(db().createInvoice(sale({line(part, 2, 10)}, 20)));
    // The source is changed after the invoice was read, so the copy passed on doesn't show it and
    // the stored row decides.
    sql::exec(raw(), QStringLiteral("UPDATE invoices SET source_type = 'service_ticket' WHERE id = ?"), {*sold.id});
    const qint64 id = db().createCreditNote(sold, {returned(part, 1)}, {}, {}, false);
    // The return is still recorded with its item, but flagged as not restoring goods, and stock
    // stays at 10 - 2 = 8.
    EXPECT_EQ(scalar(QStringLiteral("SELECT restore_stock FROM credit_notes WHERE id = ?"), {id}).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("credit_note_items"), QStringLiteral("credit_note_id = ?"), {id}), 1);
    EXPECT_DOUBLE_EQ(stockOf(*part.id), 8);
}

// A return lowers the customer's account only by what the invoice still owes; past that the
// receivable would go below nothing, so it is refused and nothing is written.
TEST_F(CreditNotes, AReturnLowersTheAccountOnlyByWhatTheInvoiceStillOwes)
{
    const Product lamp = addProduct(QStringLiteral("Lamp"), 20);
    const Customer customer = addCustomer(QStringLiteral("Dilan"));
    struct Case {
        const char *what;
        double paid;
        double returnedFirst; // lamps returned first, lowering the account (0: none)
        double returned;      // lamps returned then
        bool lowers;
        QString expected;
    };
    const QString refused = QStringLiteral("state: The return is more than the invoice still owes; keep it as the customer's credit");
    // Each sale is 4 lamps at 10, so 40 less what was paid and less earlier lowering returns is
    // still owed. With 20 paid, one lamp (10) fits and three (30) don't. In the last case the two
    // lamps returned first use up the 20 owed, so one more is refused. The same return as credit
    // passes even on a paid invoice.
    const QList<Case> cases = {
        {"paid in full, lowering", 40, 0, 1, true, refused},
        {"paid in full, as credit", 40, 0, 1, false, QStringLiteral("no failure")},
        {"half paid, within what is owed", 20, 0, 1, true, QStringLiteral("no failure")},
        {"half paid, more than is owed", 20, 0, 3, true, refused},
        {"on credit, the whole invoice", 0, 0, 4, true, QStringLiteral("no failure")},
        {"earlier return took what was owed", 20, 2, 1, true, refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one product, so stock carries over: 20 at the start, then 16, 13, 10, 6,
        // 6 and 4 after each case. A new case must leave enough for the sales that follow it.
        const InvoiceRecord sold = invoice(db().createInvoice(
            sale({line(lamp, 4, 10)}, c.paid, c.paid > 0 ? QStringLiteral("Cash") : QStringLiteral("Credit"), customer)));
        if (c.returnedFirst > 0)
            db().createCreditNote(sold, {returned(lamp, c.returnedFirst)}, {}, {}, true);
        // Counted after the preparing return, so the difference shows only the return under test.
        const qint64 before = count(QStringLiteral("credit_notes"));
        const QString result = failure([&] { db().createCreditNote(sold, {returned(lamp, c.returned)}, {}, {}, c.lowers); });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(count(QStringLiteral("credit_notes")), result == refused ? before : before + 1);
    }
    // Whatever was written leaves the customer settlements sound.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM invoices i WHERE COALESCE((SELECT SUM(amount) FROM credit_notes c WHERE "
                  "c.invoice_id = i.id AND c.reduce_customer_balance = 1), 0) > i.total - i.paid + 0.01"))
                  .toInt(),
              0);
}
