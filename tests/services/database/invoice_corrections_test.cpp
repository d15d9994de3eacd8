/*
 * Checks that corrections to finished sales keep stock, lots, serials, wallets and the audit log
 * in step. The tests sell through createInvoice, then void, restore, delete or edit the invoice
 * and read the tables and balances again. The order of states matters: a live invoice can be
 * voided, and only a voided one can be restored or permanently deleted. Refusals are checked by
 * their message and mostly by a snapshot taken once the setup is complete. Smaller tests cover
 * removing inventory at a historical cost and reading credit note lines back.
 */
#include "corrections_fixture.h"

// ---- Void, restore and permanent deletion ----

class InvoiceCorrections : public CorrectionsTest
{
protected:
    // An invoice of 10 paid 40 in cash and 30 collected into FIB, with 6 units from two lots.
    struct Sold {
        Product milk;
        qint64 invoiceId = 0;
        qint64 fib = 0;
    };
    // Sells 6 at 10 for 60: 40 is paid in cash with the sale and 15 is collected later into the
    // second wallet, which leaves 5 due. The lots add up to the 10 in stock. The one with the
    // earlier date is used first, so A gives 4 and B gives 2.
    Sold sellWithTwoWallets()
    {
        Sold sold;
        sold.milk = addProduct(QStringLiteral("Milk"), 10, 6);
        addLot(QStringLiteral("A"), sold.milk, 4, QStringLiteral("2026-04-01"));
        addLot(QStringLiteral("B"), sold.milk, 6, QStringLiteral("2026-05-01"));
        const Customer buyer = addCustomer(QStringLiteral("Aso"));
        sold.invoiceId = db().createInvoice(sale({line(sold.milk, 6, 10)}, 40, QStringLiteral("Cash"), buyer));
        sold.fib = walletNamed(QStringLiteral("FIB"));
        db().recordPayment(15, core::Clock::now(), invoice(sold.invoiceId), QStringLiteral("FIB"), sold.fib);
        return sold;
    }
    // Adds the original receipts and the admin entries for one wallet. A result of 0 means that
    // they cancel out or that the wallet has no flow for this invoice, so the tests also look at
    // balances or the logged cash effect.
    double netFlow(qint64 invoiceId, qint64 walletId)
    {
        const InvoiceRecord record = invoice(invoiceId);
        double sum = 0;
        for (const auto &flow : DatabaseService::_invoiceWalletFlowByWallet(raw(), invoiceId, record.invoiceNo))
            if (flow.walletId == walletId)
                sum += flow.original + flow.admin;
        return sum;
    }
};

TEST_F(InvoiceCorrections, VoidUndoesStockLotsSerialsAndCashPerWallet)
{
    const Sold sold = sellWithTwoWallets();
    // The later lot checks prove a reversal only if the sale really moved the lots, so the test
    // stops here otherwise.
    ASSERT_DOUBLE_EQ(lotQuantity(QStringLiteral("A")), 0);
    ASSERT_DOUBLE_EQ(lotQuantity(QStringLiteral("B")), 4);
    // Read after both payments. The void must take back just the 40 that came into this wallet;
    // the 15 is reversed in the wallet that received it.
    const double cashBefore = balance(cashIqd());

    // Reason and note are trimmed and joined with bullets in void_reason. The blank actor becomes
    // Manager there and in the log.
    db().adminVoidInvoice(sold.invoiceId, QStringLiteral("  wrong customer "), QStringLiteral("typo"), QStringLiteral(" "));

    EXPECT_DOUBLE_EQ(stockOf(*sold.milk.id), 10);
    EXPECT_DOUBLE_EQ(lotQuantity(QStringLiteral("A")), 4);
    EXPECT_DOUBLE_EQ(lotQuantity(QStringLiteral("B")), 6);
    EXPECT_EQ(count(QStringLiteral("inventory_lot_movements"), QStringLiteral("source_type = 'invoice'")), 0);
    EXPECT_DOUBLE_EQ(balance(cashIqd()), cashBefore - 40);
    EXPECT_DOUBLE_EQ(netFlow(sold.invoiceId, cashIqd()), 0);
    EXPECT_DOUBLE_EQ(netFlow(sold.invoiceId, sold.fib), 0);
    const QVariantMap header = row(QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {sold.invoiceId});
    EXPECT_EQ(header.value(QStringLiteral("is_voided")).toInt(), 1);
    EXPECT_EQ(header.value(QStringLiteral("void_reason")).toString(),
              QStringLiteral("wrong customer \u2022 typo \u2022 ADMIN: Manager"));

    const QVariantMap log = lastLog();
    EXPECT_EQ(log.value(QStringLiteral("action")).toString(), QStringLiteral("void"));
    EXPECT_EQ(log.value(QStringLiteral("actor")).toString(), QStringLiteral("Manager"));
    // Both wallets together: -(40 + 15) = -55. The 5 that was never paid plays no part, and the 6
    // units sold count as a positive stock effect.
    EXPECT_DOUBLE_EQ(log.value(QStringLiteral("cash_effect")).toDouble(), -55);
    EXPECT_DOUBLE_EQ(log.value(QStringLiteral("stock_effect")).toDouble(), 6);
    const core::JsonValue metadata = lastLogMetadata();
    // Wallets in the order they first received money for the invoice.
    const auto deltas = metadata.value(QStringLiteral("wallet_deltas")).members();
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0].first, QString::number(cashIqd()));
    EXPECT_EQ(deltas[1].first, QString::number(sold.fib));
    // The logged snapshot already shows the invoice as voided, so it has to be taken after the
    // header is updated.
    EXPECT_EQ(metadata.value(QStringLiteral("snapshot")).value(QStringLiteral("invoice")).value(QStringLiteral("is_voided")).toInteger(), 1);
}

TEST_F(InvoiceCorrections, VoidRestoreVoidNetsToZeroAndRestoreBringsTheSaleBack)
{
    const Sold sold = sellWithTwoWallets();
    const double cash = balance(cashIqd());
    const double fib = balance(sold.fib);

    db().adminVoidInvoice(sold.invoiceId, QStringLiteral("first"), {}, QStringLiteral("Sara"));
    db().adminRestoreVoidedInvoice(sold.invoiceId, QStringLiteral("Sara"));
    EXPECT_DOUBLE_EQ(balance(cashIqd()), cash);
    EXPECT_DOUBLE_EQ(balance(sold.fib), fib);
    EXPECT_DOUBLE_EQ(stockOf(*sold.milk.id), 4);
    // Just the sum of the lots is fixed, 10 - 6 = 4; how the restore divides the 6 between them is
    // left open.
    EXPECT_DOUBLE_EQ(lotQuantity(QStringLiteral("A")) + lotQuantity(QStringLiteral("B")), 4);
    EXPECT_EQ(invoice(sold.invoiceId).isVoided, false);
    // Restoring takes no reason from the caller, so the log carries this fixed text.
    EXPECT_EQ(lastLog().value(QStringLiteral("reason")).toString(), QStringLiteral("گەڕاندنەوەی وەسڵ بۆ دۆخی چالاک"));
    EXPECT_DOUBLE_EQ(lastLog().value(QStringLiteral("stock_effect")).toDouble(), -6);

    // The second void must reverse what is in force now, after one void and one restore. The net
    // flows go 40 and 15, then 0, then 40 and 15 again, and the effect is -55 once more, neither
    // doubled nor 0.
    db().adminVoidInvoice(sold.invoiceId, QStringLiteral("second"), {}, QStringLiteral("Sara"));
    EXPECT_DOUBLE_EQ(netFlow(sold.invoiceId, cashIqd()), 0);
    EXPECT_DOUBLE_EQ(netFlow(sold.invoiceId, sold.fib), 0);
    EXPECT_DOUBLE_EQ(lastLog().value(QStringLiteral("cash_effect")).toDouble(), -55);
    db().adminRestoreVoidedInvoice(sold.invoiceId, QStringLiteral("Sara"));
    EXPECT_DOUBLE_EQ(netFlow(sold.invoiceId, cashIqd()), 40);
    EXPECT_DOUBLE_EQ(netFlow(sold.invoiceId, sold.fib), 15);
}

TEST_F(InvoiceCorrections, RestoreReclaimsSerialsWithTheWarrantyFromTheInvoiceDate)
{
    // The product has a warranty of one month. From 31 January 2026 that would be 31 February,
    // which runs past the 28 days of the month to 3 March.
    core::Clock::setNow(QDateTime(QDate(2026, 1, 31), QTime(9, 0)));
    const Product phone = addProduct(QStringLiteral("Phone"), 2, 100, 200, true, 1);
    const qint64 id = db().createInvoice(sale({line(phone, 1, 200, {QStringLiteral("SN-1")})}, 200));
    db().adminVoidInvoice(id, QStringLiteral("void"), {});
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM product_serials")).toString(), QStringLiteral("available"));
    // Restoring in June must not start the warranty afresh; counted from here it would end on 1
    // July.
    core::Clock::setNow(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    db().adminRestoreVoidedInvoice(id);
    const QVariantMap serial = row(QStringLiteral("SELECT * FROM product_serials"));
    EXPECT_EQ(serial.value(QStringLiteral("status")).toString(), QStringLiteral("sold"));
    EXPECT_EQ(serial.value(QStringLiteral("warranty_ends_at")).toString(), QStringLiteral("2026-03-03T00:00:00.000"));
}

TEST_F(InvoiceCorrections, RefusalsChangeNothing)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 1, 100, 200, true, 12);
    const qint64 id = db().createInvoice(sale({line(phone, 1, 200, {QStringLiteral("SN-1")})}, 200));
    const qint64 live = db().createInvoice(sale({line(addProduct(QStringLiteral("Cup"), 5), 1, 10)}, 10));
    db().adminVoidInvoice(id, QStringLiteral("void"), {});
    // Another sale takes the serial and the stock while the invoice is voided.
    const qint64 other = db().createInvoice(sale({line(phone, 1, 200, {QStringLiteral("sn-1")})}, 200));
    ASSERT_GT(other, 0);
    const auto before = snapshot();

    // The cases hold their calls as functions, so the loop can run each one and compare the data
    // right after it. In the restore without stock both the stock and the serial are gone, and the
    // message shows that stock is checked first. In the last case the callback returns false,
    // which must stop the void before anything is written.
    const struct {
        const char *name;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"void without reason", [&] { db().adminVoidInvoice(live, QStringLiteral("  "), {}); },
         QStringLiteral("argument: هۆکاری ڕەشکردنەوە پێویستە.")},
        {"void twice", [&] { db().adminVoidInvoice(id, QStringLiteral("x"), {}); },
         QStringLiteral("state: Invoice is already voided")},
        {"void unknown", [&] { db().adminVoidInvoice(999, QStringLiteral("x"), {}); },
         QStringLiteral("state: Invoice not found")},
        {"restore live", [&] { db().adminRestoreVoidedInvoice(live); }, QStringLiteral("state: Invoice is not voided")},
        {"restore without stock", [&] { db().adminRestoreVoidedInvoice(id); },
         QStringLiteral("state: کۆگای «Phone» بڕی پێویستی تێدا نییە بۆ گەڕاندنەوەی وەسڵ.")},
        {"delete without reason", [&] { db().adminDeleteVoidedInvoice(id, QString()); },
         QStringLiteral("argument: هۆکاری سڕینەوە پێویستە.")},
        {"delete live", [&] { db().adminDeleteVoidedInvoice(live, QStringLiteral("x")); },
         QStringLiteral("state: سەرەتا وەسڵەکە ڕەش بکەوە، پاشان سڕینەوەی هەمیشەیی بکە.")},
        {"manager PIN refused", [&] { db().adminVoidInvoice(live, QStringLiteral("x"), {}, {}, [] { return false; }); },
         QStringLiteral("state: Manager PIN verification is required.")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(failure(c.call), c.message) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    // With stock back, the serial sold elsewhere still stops the restore.
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 1 WHERE id = ?"), {*phone.id});
    // Only the serial number within the message is fixed here, not the wording around it.
    EXPECT_TRUE(failure([&] { db().adminRestoreVoidedInvoice(id); }).contains(QStringLiteral("SN-1")));
}

TEST_F(InvoiceCorrections, PermanentDeletionRemovesTheInvoiceAndKeepsItsSnapshotAndCash)
{
    const Sold sold = sellWithTwoWallets();
    // Links a contract to the invoice. The deletion must keep this row and set its status to
    // Archived, unlike the items, payments and credit notes, which go with the invoice.
    sql::exec(raw(), QStringLiteral("INSERT INTO contracts(contract_no, customer_name, invoice_id, status, terms, valid_until, "
                                    "total, warranty, date) VALUES ('C-1', 'Aso', ?, 'Active', '', '2027-01-01', 0, '', '2026-03-05')"),
              {sold.invoiceId});
    db().createCreditNote(invoice(sold.invoiceId), {CreditNoteItem::fromSaleItem(line(sold.milk, 1, 10))}, {}, {}, false);
    db().adminVoidInvoice(sold.invoiceId, QStringLiteral("void"), {});
    // Counted after the void, so its reversing entries are included. The deletion must keep them
    // together with the original receipts, or the wallets would lose the history behind their
    // balances.
    const qint64 movements = count(QStringLiteral("wallet_transactions"));
    db().adminDeleteVoidedInvoice(sold.invoiceId, QStringLiteral(" duplicate "), QStringLiteral("Sara"));

    EXPECT_EQ(count(QStringLiteral("invoices")), 0);
    EXPECT_EQ(count(QStringLiteral("invoice_items")), 0);
    EXPECT_EQ(count(QStringLiteral("payments")), 0);
    EXPECT_EQ(count(QStringLiteral("credit_notes")), 0);
    EXPECT_EQ(count(QStringLiteral("credit_note_items")), 0);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions")), movements);
    EXPECT_EQ(row(QStringLiteral("SELECT invoice_id, status FROM contracts")).value(QStringLiteral("status")).toString(),
              QStringLiteral("Archived"));
    const QVariantMap log = lastLog();
    EXPECT_EQ(log.value(QStringLiteral("action")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(log.value(QStringLiteral("reason")).toString(), QStringLiteral("duplicate"));
    const core::JsonValue snap = lastLogMetadata().value(QStringLiteral("snapshot_before_delete"));
    // The two payments are the 40 from the sale and the 15 collected later. Their rows are gone by
    // now, so the snapshot in the log is where they can still be read.
    EXPECT_EQ(snap.value(QStringLiteral("payments")).items().size(), 2u);
    EXPECT_EQ(snap.value(QStringLiteral("credit_note_items")).items().size(), 1u);
}

TEST_F(InvoiceCorrections, VoidAfterAFullStockReturnPutsNothingBackButReversesCash)
{
    const Product milk = addProduct(QStringLiteral("Milk"), 5, 6);
    addLot(QStringLiteral("A"), milk, 5);
    const qint64 id = db().createInvoice(sale({line(milk, 2, 10)}, 20));
    // The credit note brings both units back, from 3 to 5. A void that returned the sold 2 once
    // more would end at 7.
    db().createCreditNote(invoice(id), {CreditNoteItem::fromSaleItem(line(milk, 2, 10))}, {}, {}, false);
    const double lotAfterReturn = lotQuantity(QStringLiteral("A"));
    db().adminVoidInvoice(id, QStringLiteral("void"), {});
    EXPECT_DOUBLE_EQ(stockOf(*milk.id), 5);
    EXPECT_DOUBLE_EQ(lotQuantity(QStringLiteral("A")), lotAfterReturn);
    // The full 20 is reversed although the goods came back earlier: stock and cash are settled
    // separately.
    EXPECT_DOUBLE_EQ(lastLog().value(QStringLiteral("cash_effect")).toDouble(), -20);
}

// ---- Removal at historical cost ----

TEST_F(CorrectionsTest, RemovalAtHistoricalCostKeepsTheRemainingValue)
{
    // First case: removing the whole stock uses the average cost of 100 instead of the 150 asked
    // for, since the 2 units are worth 200 in total. Second: 100 - 4 × 12 = 52 spread over 6 units
    // gives about 8.67. Third: a request 0.00005 above the stock is accepted and leaves 0, not a
    // negative rest.
    const struct {
        double stock, cost, quantity, unitCost;
        double stockAfter, costAfter, used;
    } cases[] = {
        {2, 100, 2, 150, 0, 0, 100},
        {10, 10, 4, 12, 6, (100.0 - 48) / 6, 12},
        {1.00005, 10, 1.0001, 10, 0, 0, 10},
    };
    for (const auto &c : cases) {
        const Product product = addProduct(QStringLiteral("P%1").arg(c.quantity), c.stock, c.cost);
        const double used = DatabaseService::_removeInventoryAtHistoricalCost(raw(), *product.id, c.quantity, c.unitCost);
        EXPECT_DOUBLE_EQ(used, c.used);
        EXPECT_NEAR(stockOf(*product.id), c.stockAfter, 1e-9);
        EXPECT_NEAR(costOf(*product.id), c.costAfter, 1e-9);
    }
    // An excess of 0.01 is refused, while the third case above passes with 0.00005, so the
    // tolerance lies between the two. A quantity of 0 is an argument error, an unknown product a
    // state error.
    const Product thin = addProduct(QStringLiteral("Thin"), 1, 10);
    EXPECT_EQ(failure([&] { DatabaseService::_removeInventoryAtHistoricalCost(raw(), *thin.id, 1.01, 10); }),
              QStringLiteral("state: Current stock is insufficient to reverse Thin"));
    EXPECT_EQ(failure([&] { DatabaseService::_removeInventoryAtHistoricalCost(raw(), *thin.id, 0, 10); }),
              QStringLiteral("argument: Inventory reversal quantity and cost must be valid"));
    EXPECT_EQ(failure([&] { DatabaseService::_removeInventoryAtHistoricalCost(raw(), 999, 1, 1); }),
              QStringLiteral("state: Product was not found"));
}

// ---- Line editing ----

class InvoiceLineEditing : public CorrectionsTest { };

TEST_F(InvoiceLineEditing, RewritesLinesTotalsStockAndLots)
{
    const Product milk = addProduct(QStringLiteral("Milk"), 10, 6);
    addLot(QStringLiteral("A"), milk, 10);
    const Customer buyer = addCustomer(QStringLiteral("Aso"), 0, 0, 10);
    const qint64 id = db().createInvoice(sale({line(milk, 4, 10)}, 40, QStringLiteral("Cash"), buyer));
    const QDateTime date(QDate(2026, 3, 1), QTime(12, 0));
    // The last two arguments are the discount as an amount and the tax rate in percent. The
    // discount comes off first: 60 - 5 = 55, 10 percent of that is 5.5, and the total is 60.5.
    db().updateInvoiceItems(std::nullopt, {}, invoice(id), date, {line(milk, 6, 10)}, 5, 10);

    // The 4 units of the old line go back before the new 6 are taken: 6 + 4 - 6 = 4, in the stock
    // and in the lot alike.
    EXPECT_DOUBLE_EQ(stockOf(*milk.id), 4);
    EXPECT_DOUBLE_EQ(lotQuantity(QStringLiteral("A")), 4);
    const InvoiceRecord edited = invoice(id);
    EXPECT_DOUBLE_EQ(edited.subtotal, 60);
    EXPECT_DOUBLE_EQ(edited.discount, 5);
    EXPECT_DOUBLE_EQ(edited.tax, 5.5);
    EXPECT_DOUBLE_EQ(edited.total, 60.5);
    // An edit leaves the paid amount alone, so 20.5 is now due. That makes it a credit sale, which
    // needs a saved customer.
    EXPECT_DOUBLE_EQ(edited.paid, 40);
    EXPECT_EQ(*edited.customerId, *buyer.id);
    EXPECT_EQ(edited.customerName, QStringLiteral("Aso"));
    // The customer's 10 days run from the new invoice date, 1 March.
    EXPECT_EQ(edited.dueDate->date(), QDate(2026, 3, 11));
    EXPECT_EQ(count(QStringLiteral("invoice_items"), QStringLiteral("invoice_id = ?"), {id}), 1);

    // Clamps: a discount above the subtotal and a tax rate of 150 give a total of 0, below paid.
    EXPECT_EQ(failure([&] { db().updateInvoiceItems(std::nullopt, {}, invoice(id), date, {line(milk, 1, 10)}, 50, 150); }),
              QStringLiteral("state: New total cannot be less than the amount already paid"));
}

TEST_F(InvoiceLineEditing, Refusals)
{
    const Product milk = addProduct(QStringLiteral("Milk"), 10, 6);
    const Product phone = addProduct(QStringLiteral("Phone"), 5, 100, 200, true);
    // The %2 in the name matters for messages built with QString::arg: if the name were filled in
    // first and the count in a second call, the count would also replace the mark inside the name.
    const Product cover = addProduct(QStringLiteral("Cover %2"), 5, 1, 20, true);
    const qint64 cash = db().createInvoice(sale({line(milk, 2, 10)}, 20));
    const qint64 returned = db().createInvoice(sale({line(milk, 1, 10)}, 10));
    db().createCreditNote(invoice(returned), {CreditNoteItem::fromSaleItem(line(milk, 1, 10))}, {}, {}, false);
    const qint64 voided = db().createInvoice(sale({line(milk, 1, 10)}, 10));
    db().adminVoidInvoice(voided, QStringLiteral("x"), {});
    const QDateTime now = core::Clock::now();
    InvoiceRecord noId;
    const auto before = snapshot();

    // Some cases break more than one rule, so they also fix the order of the checks: 20 units of
    // milk would leave 200 - 20 = 180 due without a customer, yet the stock message wins. The
    // serials "A" and "a " count as one, because case and outer spaces are ignored. In the package
    // case the final 2 is the unit factor, which must be 1 for warranty items.
    const struct {
        const char *name;
        qint64 invoiceId;
        QList<SaleItem> items;
        QString message;
    } cases[] = {
        {"no lines", cash, {}, QStringLiteral("argument: At least one product is required")},
        {"unknown", 999, {line(milk, 1, 10)}, QStringLiteral("state: Invoice not found")},
        {"voided", voided, {line(milk, 1, 10)}, QStringLiteral("state: A voided invoice cannot be edited")},
        {"credit note", returned, {line(milk, 1, 10)},
         QStringLiteral("state: Invoices with credit notes / returns are locked until the return is reversed.")},
        {"zero quantity", cash, {line(milk, 0, 10)}, QStringLiteral("argument: Invalid invoice item")},
        {"warranty in package", cash, {line(phone, 1, 200, {}, 2)},
         QStringLiteral("state: Serialized/warranty items must be sold in the base unit.")},
        {"warranty fraction", cash, {line(phone, 1.5, 200)}, QStringLiteral("state: Warranty items must be sold in whole units.")},
        {"serial count", cash, {line(phone, 2, 200, {QStringLiteral("A"), QStringLiteral("a ")})},
         QStringLiteral("state: Product Phone requires exactly 2 unique serial number(s).")},
        {"serial count, a name with a percent sign", cash, {line(cover, 2, 20, {QStringLiteral("C-1")})},
         QStringLiteral("state: Product Cover %2 requires exactly 2 unique serial number(s).")},
        {"stock", cash, {line(milk, 20, 10)}, QStringLiteral("state: Insufficient stock for Milk")},
        {"credit without customer", cash, {line(milk, 3, 10)}, QStringLiteral("state: Credit sales require a saved customer.")},
    };
    for (const auto &c : cases) {
        InvoiceRecord target = invoice(c.invoiceId);
        // Sets the id by hand so that the unknown invoice reaches the service as 999. A record
        // without an id has its own message, checked after the loop.
        target.id = c.invoiceId;
        EXPECT_EQ(failure([&] { db().updateInvoiceItems(std::nullopt, {}, target, now, c.items, 0, 0); }), c.message) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    EXPECT_EQ(failure([&] { db().updateInvoiceItems(std::nullopt, {}, noId, now, {line(milk, 1, 10)}, 0, 0); }),
              QStringLiteral("state: Invoice has no id"));
}

TEST_F(InvoiceLineEditing, SerialsAreReleasedAndClaimedAgainFromTheNewDate)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 5, 100, 200, true, 1);
    const Product cable = addProduct(QStringLiteral("Cable"), 5, 2, 5);
    // Two phones come to 400 with 200 paid. The edit below totals 205, which still covers the
    // payment.
    const qint64 id = db().createInvoice(sale({line(phone, 2, 200, {QStringLiteral("SN-1"), QStringLiteral("SN-2")})}, 200,
                                              QStringLiteral("Cash"), addCustomer(QStringLiteral("Aso"))));
    const QDateTime date(QDate(2026, 1, 31), QTime(15, 0));
    // The two spellings of SN-2 are one serial, which fits the quantity of 1. This invoice already
    // holds that serial when the edit starts, and its own old claim must not block the new one.
    db().updateInvoiceItems(std::nullopt, {}, invoice(id), date,
                            {line(phone, 1, 200, {QStringLiteral("  sn-2 "), QStringLiteral("SN-2")}),
                             line(cable, 1, 5, {QStringLiteral("C  1")})},
                            0, 0);

    const auto serial = [&](const QString &number) {
        return row(QStringLiteral("SELECT * FROM product_serials WHERE serial_number = ?"), {number});
    };
    // SN-1 is on no line any more, so it can be sold again and loses its link to the invoice.
    EXPECT_EQ(serial(QStringLiteral("SN-1")).value(QStringLiteral("status")).toString(), QStringLiteral("available"));
    EXPECT_TRUE(serial(QStringLiteral("SN-1")).value(QStringLiteral("invoice_id")).isNull());
    const QVariantMap kept = serial(QStringLiteral("SN-2"));
    EXPECT_EQ(kept.value(QStringLiteral("status")).toString(), QStringLiteral("sold"));
    EXPECT_EQ(kept.value(QStringLiteral("invoice_id")).toLongLong(), id);
    // One month after 31 January carries into March.
    EXPECT_EQ(kept.value(QStringLiteral("warranty_ends_at")).toString(), QStringLiteral("2026-03-03T00:00:00.000"));
    // The sale time follows the edited date with its hour, while the warranty end is set to
    // midnight.
    EXPECT_EQ(kept.value(QStringLiteral("sold_at")).toString(), QStringLiteral("2026-01-31T15:00:00.000"));
    // A product without the warranty flag keeps its serials on the line without claiming them.
    EXPECT_TRUE(serial(QStringLiteral("C 1")).isEmpty());
    const QList<QVariantMap> lines
        = sql::select(raw(), QStringLiteral("SELECT serial_numbers FROM invoice_items WHERE invoice_id = ? ORDER BY id"), {id});
    ASSERT_EQ(lines.size(), 2);
    // The line keeps the first spelling given, trimmed but still in lower case, while
    // product_serials keeps SN-2 as first stored. For the cable the double space inside the number
    // shrinks to one.
    EXPECT_EQ(lines[0].value(QStringLiteral("serial_numbers")).toString(), QStringLiteral("[\"sn-2\"]"));
    EXPECT_EQ(lines[1].value(QStringLiteral("serial_numbers")).toString(), QStringLiteral("[\"C 1\"]"));
    EXPECT_DOUBLE_EQ(stockOf(*phone.id), 4);
}

TEST_F(InvoiceLineEditing, TheSameLinesTakeTheAverageCostAfterTheGoodsCameBack)
{
    const Product milk = addProduct(QStringLiteral("Milk"), 10, 6);
    const qint64 id = db().createInvoice(sale({line(milk, 4, 10)}, 40));
    // Goods received after the sale move the average: 6 left at 6 and 6 more at 12.
    DatabaseService::_receiveInventoryAtWeightedAverage(raw(), *milk.id, 6, 12);
    EXPECT_DOUBLE_EQ(costOf(*milk.id), 9);
    // Quantity and price stay the same, so only the cost can change. The goods are put back first
    // and then sold at the resulting average, (108 + 24) / 16 = 8.25, so the new line no longer
    // carries the 6 of the first sale.
    db().updateInvoiceItems(std::nullopt, {}, invoice(id), invoice(id).date, {line(milk, 4, 10)}, 0, 0);

    EXPECT_DOUBLE_EQ(stockOf(*milk.id), 12);
    // The 4 put back at their sale cost of 6: (12 × 9 + 4 × 6) / 16.
    const double average = (12.0 * 9 + 4 * 6) / 16;
    EXPECT_DOUBLE_EQ(costOf(*milk.id), average);
    const QVariantMap written = row(QStringLiteral("SELECT * FROM invoice_items WHERE invoice_id = ?"), {id});
    EXPECT_DOUBLE_EQ(written.value(QStringLiteral("cost_snapshot")).toDouble(), average);
    EXPECT_EQ(written.value(QStringLiteral("cost_snapshot_locked")).toInt(), 1);
}

TEST_F(InvoiceLineEditing, CustomerTermsNameAndCreditLimit)
{
    const Product milk = addProduct(QStringLiteral("Milk"), 50, 6);
    // The last number is the days of credit and the first is the credit limit. A limit of 0 does
    // not block the 10 left due by the first edit, so 0 must not be treated as "no credit
    // allowed".
    const Customer aso = addCustomer(QStringLiteral("Aso"), 0, 0, 10);
    const Customer dara = addCustomer(QStringLiteral("Dara"), 100, 0, 45);
    const qint64 id = db().createInvoice(sale({line(milk, 2, 10)}, 20, QStringLiteral("Cash"), aso));
    const QDateTime date(QDate(2026, 4, 1), QTime(10, 0));

    // No customer id keeps the stored customer and its terms; a blank name keeps the stored name.
    db().updateInvoiceItems(std::nullopt, QStringLiteral("  "), invoice(id), date, {line(milk, 3, 10)}, 0, 0);
    EXPECT_EQ(*invoice(id).customerId, *aso.id);
    EXPECT_EQ(invoice(id).customerName, QStringLiteral("Aso"));
    EXPECT_EQ(invoice(id).dueDate->date(), QDate(2026, 4, 11));

    // Another customer: the given name, trimmed, and that customer's terms.
    db().updateInvoiceItems(*dara.id, QStringLiteral(" Dara "), invoice(id), date, {line(milk, 11, 10)}, 0, 0);
    EXPECT_EQ(*invoice(id).customerId, *dara.id);
    EXPECT_EQ(invoice(id).customerName, QStringLiteral("Dara"));
    EXPECT_EQ(invoice(id).dueDate->date(), QDate(2026, 5, 16));

    // 90 still due is within the limit of 100 (this invoice not counted twice); 100.02 is not.
    const auto before = snapshot();
    EXPECT_EQ(failure([&] {
                  // 12 × 10.002 = 120.024, less the 20 paid, leaves 100.024 due. The invoice now
                  // belongs to the second customer, so that customer's limit applies without an id
                  // being passed.
                  db().updateInvoiceItems(std::nullopt, {}, invoice(id), date, {line(milk, 12, 10.002)}, 0, 0);
              }),
              QStringLiteral("state: Customer credit limit would be exceeded"));
    EXPECT_EQ(snapshot(), before);

    // A cash sale without a customer and with nothing due is named "Cash Customer" and due at once.
    const qint64 cash = db().createInvoice(sale({line(milk, 1, 10)}, 10));
    // Cleared directly in the table, because a stored name would be kept and the fallback would
    // not be reached.
    sql::exec(raw(), QStringLiteral("UPDATE invoices SET customer_name = '' WHERE id = ?"), {cash});
    db().updateInvoiceItems(std::nullopt, {}, invoice(cash), date, {line(milk, 1, 10)}, 0, 0);
    EXPECT_EQ(invoice(cash).customerName, QStringLiteral("Cash Customer"));
    EXPECT_EQ(invoice(cash).dueDate, invoice(cash).date);
}

TEST_F(InvoiceLineEditing, TwoLinesOfOneProductPassEachOnItsOwnButNotBelowTheStock)
{
    const Product milk = addProduct(QStringLiteral("Milk"), 4, 6);
    // Has a saved customer because the second edit raises the total to 40 with only 10 paid.
    const qint64 id = db().createInvoice(sale({line(milk, 1, 10)}, 10, QStringLiteral("Cash"), addCustomer(QStringLiteral("Aso"))));
    const auto before = snapshot();
    // Each line fits the 4 there are once the old unit came back; together they need 8.
    const QString refused = failure([&] {
        db().updateInvoiceItems(std::nullopt, {}, invoice(id), invoice(id).date, {line(milk, 4, 10), line(milk, 4, 10)}, 0, 0);
    });
    // The check of single lines lets both through, so the refusal comes from a later guard on the
    // stock itself. Either code is accepted, and the lines already handled must be rolled back
    // with the rest.
    EXPECT_TRUE(refused.contains(QStringLiteral("INVALID_INVENTORY_VALUE"))
                || refused.contains(QStringLiteral("DEFAULT_WAREHOUSE_STOCK_INSUFFICIENT")))
        << refused.toStdString();
    EXPECT_EQ(snapshot(), before);
    // 1 + 3 uses up the 4 available: two lines of one product are fine as long as their sum fits.
    db().updateInvoiceItems(std::nullopt, {}, invoice(id), invoice(id).date, {line(milk, 1, 10), line(milk, 3, 10)}, 0, 0);
    EXPECT_NEAR(stockOf(*milk.id), 0, 1e-9);
}

TEST_F(CorrectionsTest, CreditNoteLinesReadBackWithTheirDefaults)
{
    const Product milk = addProduct(QStringLiteral("Milk"), 10, 6);
    const qint64 id = db().createInvoice(sale({line(milk, 2, 10)}, 20));
    const qint64 note = db().createCreditNote(invoice(id), {CreditNoteItem::fromSaleItem(line(milk, 1, 10))}, {}, {}, false);
    // Leaves out the unit label and the unit factor and has no product. Such a line must still
    // read back with the default label and a factor of 1, so that quantities keep their meaning.
    sql::exec(raw(), QStringLiteral("INSERT INTO credit_note_items(credit_note_id, product_id, product_name, qty, unit_price, "
                                    "total) VALUES (?, NULL, 'Gift', 1, 0, 0)"),
              {note});
    const QList<CreditNoteItem> items = db().getCreditNoteItems(note);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(*items[0].productId, *milk.id);
    // A NULL product has to come back as an empty optional, not as id 0, which would look like a
    // real reference.
    EXPECT_FALSE(items[1].productId.has_value());
    EXPECT_EQ(items[1].unitLabel, QStringLiteral("دانە"));
    EXPECT_DOUBLE_EQ(items[1].unitFactor, 1);
    EXPECT_TRUE(db().getCreditNoteItems(999).isEmpty());
}
