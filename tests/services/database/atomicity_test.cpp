/*
 * Runs a table of compound writes and makes each fail at a chosen table, then compares the
 * database before and after. A case first arranges its rows and returns the write as a closure;
 * then the failure is installed, a snapshot is taken, and the write runs. That order is essential,
 * because arranging often uses the very table that is about to be broken. The helpers of the
 * fixture build the sales, estimates, purchases and expenses that several cases share.
 */
#include "records_fixture.h"

// Every compound write is one transaction: broken after its first statement, it leaves no trace.
class Atomicity : public RecordsTest
{
public:
    // The members are public because the lambdas in the test reach them through an Atomicity
    // reference. The test body is a subclass, and C++ does not let it use protected members
    // through a reference to its base.
    struct Case
    {
        // Shown in the trace when a case fails. The loop also recognises the "daily rate" case by
        // the start of this text, so renaming that case means changing the loop too.
        const char *name;
        // Seeds what the write needs and returns the write itself.
        std::function<std::function<void()>(Atomicity &)> arrange;
        // The statement that breaks the write halfway.
        std::function<void(Atomicity &)> breakIt;
    };

    // Returns a closure that does nothing until the loop calls it with the fixture. It keeps the
    // bare pointer, so pass a string literal, which lives as long as the program.
    static std::function<void(Atomicity &)> insertInto(const char *table)
    {
        return [table](Atomicity &t) { t.failInsertsInto(QString::fromLatin1(table)); };
    }
    // For writes whose breaking point changes an existing row, such as a product's stock or an
    // estimate's status.
    static std::function<void(Atomicity &)> updateOf(const char *table)
    {
        return [table](Atomicity &t) { t.failUpdatesOf(QString::fromLatin1(table)); };
    }
    // For writes whose breaking point removes a row. The same lifetime rule holds for the table
    // name.
    static std::function<void(Atomicity &)> deleteFrom(const char *table)
    {
        return [table](Atomicity &t) { t.failDeletesFrom(QString::fromLatin1(table)); };
    }

    // Sets just the product and the quantity; the other fields of the credit note line keep their
    // defaults.
    CreditNoteItem returned(const Product &product, double qty)
    {
        CreditNoteItem item;
        item.productId = product.id;
        item.qty = qty;
        return item;
    }
    // Sells two units at 10 to a new customer, which leaves room to return one unit or to record a
    // payment of 5. The full record is returned because createCreditNote and recordPayment take
    // the invoice itself, not its id.
    InvoiceRecord creditSale(const Product &product)
    {
        const Customer customer = addCustomer(QStringLiteral("Buyer"));
        return invoice(db().createInvoice(sale({line(product, 2, 10)}, 0, QStringLiteral("Credit"), customer)));
    }
    // Saves an estimate with one line of quantity 1 and reads the row back, since updating,
    // deleting and converting take the stored record.
    EstimateRecord savedEstimate(const Product &product)
    {
        EstimateInput input;
        input.estimateNumber = QStringLiteral("EST-1");
        input.customer = addCustomer(QStringLiteral("Quoted"));
        input.items = {line(product, 1, 10)};
        input.validUntil = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
        return EstimateRecord::fromMap(row(QStringLiteral("SELECT * FROM estimates WHERE id = ?"), {db().createEstimate(input)}));
    }
    // Two units at 10 make 20, and paid is also 20, so the purchase is settled in full and has to
    // move money. The cases that use it fund the cashbox with 100 first.
    PurchaseInput cashPurchase(const Product &product)
    {
        PurchaseItem item;
        item.product = product;
        item.qty = 2;
        item.unitCost = 10;
        PurchaseInput input;
        input.referenceNumber = QStringLiteral("PUR-1");
        input.items = {item};
        input.paid = 20;
        return input;
    }
    // Pays from the dinar cashbox. Cases that correct an expense call it twice, with 50 for the
    // stored amount and 70 for the new one.
    ExpenseInput expense(double amount)
    {
        ExpenseInput input;
        input.title = QStringLiteral("Fuel");
        input.amount = amount;
        input.walletId = cashIqd();
        return input;
    }
    // The highest id is the expense just added, so call it straight after addExpense. On an empty
    // table MAX is null and this gives 0.
    qint64 lastExpense() { return scalar(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong(); }
};

TEST_F(Atomicity, AFailureHalfwayLeavesNothingBehind)
{
    const QList<Case> cases = {
        {"sale broken at its lines",
         [](Atomicity &t) {
             const Product p = t.addProduct(QStringLiteral("P"), 10);
             // The product is captured by value because the write runs after this lambda has
             // returned and its locals are gone. The fixture outlives the write, so a reference to
             // it is enough.
             return std::function<void()>([&t, p] { t.db().createInvoice(t.sale({RecordsTest::line(p, 1, 10)}, 10)); });
         },
         insertInto("invoice_items")},
        {"sale broken at its wallet movement",
         [](Atomicity &t) {
             const Product p = t.addProduct(QStringLiteral("P"), 10, 5, 10, true);
             return std::function<void()>([&t, p] {
                 t.db().createInvoice(t.sale({RecordsTest::line(p, 1, 10, {QStringLiteral("S-1")})}, 10));
             });
         },
         insertInto("wallet_transactions")},
        {"cash sale that opens a cashbox, broken at its receipt",
         [](Atomicity &t) {
             const Product p = t.addProduct(QStringLiteral("P"), 10);
             return std::function<void()>([&t, p] {
                 InvoiceInput input = t.sale({RecordsTest::line(p, 1, 10)}, 10);
                 // The foreign currency is what makes this sale open a cashbox, which has to
                 // disappear again along with the invoice.
                 input.currency = QStringLiteral("EUR");
                 input.exchangeRate = 1600;
                 t.db().createInvoice(input);
             });
         },
         insertInto("payments")},
        {"credit note broken at its lines",
         [](Atomicity &t) {
             const Product p = t.addProduct(QStringLiteral("P"), 10);
             // The sale is made while arranging, so it is complete before the failure is installed
             // and belongs to the state that must survive.
             const InvoiceRecord sold = t.creditSale(p);
             return std::function<void()>([&t, p, sold] { t.db().createCreditNote(sold, {t.returned(p, 1)}, {}, {}, true); });
         },
         insertInto("credit_note_items")},
        {"credit note broken at its stock",
         [](Atomicity &t) {
             const Product p = t.addProduct(QStringLiteral("P"), 10);
             // The same write as in the case above, stopped at the stock update instead of at the
             // lines.
             const InvoiceRecord sold = t.creditSale(p);
             return std::function<void()>([&t, p, sold] { t.db().createCreditNote(sold, {t.returned(p, 1)}, {}, {}, true); });
         },
         updateOf("products")},
        {"payment broken at its wallet movement",
         [](Atomicity &t) {
             const InvoiceRecord sold = t.creditSale(t.addProduct(QStringLiteral("P"), 10));
             return std::function<void()>([&t, sold] {
                 t.db().recordPayment(5, QDateTime(QDate(2026, 3, 5), QTime(12, 0)), sold, QStringLiteral("Cash"), std::nullopt);
             });
         },
         insertInto("wallet_transactions")},
        {"estimate broken at its lines",
         [](Atomicity &t) {
             const Product p = t.addProduct(QStringLiteral("P"), 10);
             return std::function<void()>([&t, p] {
                 EstimateInput input;
                 input.estimateNumber = QStringLiteral("EST-9");
                 input.items = {RecordsTest::line(p, 1, 10)};
                 t.db().createEstimate(input);
             });
         },
         insertInto("estimate_items")},
        {"estimate update broken at its new lines",
         [](Atomicity &t) {
             const Product p = t.addProduct(QStringLiteral("P"), 10);
             // The saved line has quantity 1 and the update brings 3. After the failure the old
             // line must still be there, not an estimate without lines.
             const EstimateRecord e = t.savedEstimate(p);
             return std::function<void()>([&t, p, e] {
                 EstimateInput input;
                 input.items = {RecordsTest::line(p, 3, 10)};
                 t.db().updateEstimate(e, input);
             });
         },
         insertInto("estimate_items")},
        {"estimate deletion broken at its header",
         [](Atomicity &t) {
             // The header is where the deletion breaks, so the estimate must keep its lines as
             // well as its header.
             const EstimateRecord e = t.savedEstimate(t.addProduct(QStringLiteral("P"), 10));
             return std::function<void()>([&t, e] { t.db().deleteEstimate(e); });
         },
         deleteFrom("estimates")},
        {"estimate conversion broken at its status",
         [](Atomicity &t) {
             // The status update fails, so the invoice made from the estimate must not remain;
             // otherwise the estimate could be converted a second time.
             const EstimateRecord e = t.savedEstimate(t.addProduct(QStringLiteral("P"), 10));
             return std::function<void()>([&t, e] { t.db().convertEstimateToInvoice(e); });
         },
         updateOf("estimates")},
        {"purchase broken at its lines",
         [](Atomicity &t) {
             const Product p = t.addProduct(QStringLiteral("P"), 0, 0);
             t.fund(t.cashIqd(), 100);
             return std::function<void()>([&t, p] { t.db().createPurchase(t.cashPurchase(p)); });
         },
         insertInto("purchase_items")},
        {"purchase broken at its wallet movement",
         [](Atomicity &t) {
             const Product p = t.addProduct(QStringLiteral("P"), 0, 0);
             t.fund(t.cashIqd(), 100);
             return std::function<void()>([&t, p] { t.db().createPurchase(t.cashPurchase(p)); });
         },
         insertInto("wallet_transactions")},
        {"customer broken at its party account",
         [](Atomicity &t) {
             // Nothing needs arranging here: the addCustomer helper is itself the write under
             // test.
             return std::function<void()>([&t] { t.addCustomer(QStringLiteral("New")); });
         },
         insertInto("party_currency_vizivoro")},
        {"expense broken at its wallet movement",
         [](Atomicity &t) {
             t.fund(t.cashIqd(), 100);
             return std::function<void()>([&t] { t.db().addExpense(t.expense(50)); });
         },
         insertInto("wallet_transactions")},
        {"expense correction broken at its log entry",
         [](Atomicity &t) {
             t.fund(t.cashIqd(), 100);
             t.db().addExpense(t.expense(50));
             // The id is read before the write is built, so the closure carries a fixed number and
             // does not search again.
             const qint64 id = t.lastExpense();
             return std::function<void()>([&t, id] { t.db().adminUpdateExpense(id, t.expense(70), QStringLiteral("fix")); });
         },
         insertInto("admin_action_log")},
        {"expense deletion broken at its log entry",
         [](Atomicity &t) {
             t.fund(t.cashIqd(), 100);
             t.db().addExpense(t.expense(50));
             const qint64 id = t.lastExpense();
             return std::function<void()>([&t, id] { t.db().adminDeleteExpense(id, QStringLiteral("dup")); });
         },
         insertInto("admin_action_log")},
        {"transfer broken at its log entry",
         [](Atomicity &t) {
             t.fund(t.cashIqd(), 100);
             return std::function<void()>([&t] {
                 t.db().transferWalletBalanceFlexible(QStringLiteral("Owner"), 50, 1, t.cashIqd(), {}, 1,
                                                      t.walletNamed(QStringLiteral("FIB")));
             });
         },
         insertInto("admin_action_log")},
        {"movement correction broken at its update",
         [](Atomicity &t) {
             t.fund(t.cashIqd(), 100);
             // Funding the cashbox has just written a movement, and this picks it up as the one to
             // correct.
             const qint64 id = t.scalar(QStringLiteral("SELECT MAX(id) FROM wallet_transactions")).toLongLong();
             return std::function<void()>([&t, id] {
                 t.db().updateManualWalletTransaction(20, QStringLiteral("IQD"), 1, id, false, {}, QStringLiteral("fix"),
                                                      QStringLiteral("Fuel"), t.cashIqd());
             });
         },
         updateOf("wallet_transactions")},
        {"cashbox count broken at its record",
         [](Atomicity &t) {
             t.fund(t.cashIqd(), 100);
             return std::function<void()>([&t] {
                 // Counting 90 in a cashbox that holds 100 gives a variance of -10, as the note
                 // says. The movement for that variance must not stay without its count record.
                 t.db().reconcileCashbox(QStringLiteral("Sara"), QStringLiteral("RECONCILE %1").arg(t.cashIqd()), 90, 1,
                                         QStringLiteral("ten dinars missing"), t.cashIqd());
             });
         },
         insertInto("cashbox_reconciliations")},
        {"daily rate broken at its history row",
         [](Atomicity &) {
             return std::function<void()>([] {});
         },
         insertInto("exchange_rates")},
        {"business-day close broken at its close row",
         [](Atomicity &t) {
             // The day cannot be closed until each active cashbox is counted, so they are all
             // counted here, at zero because none was funded.
             for (const QVariantMap &w : sql::select(t.raw(), QStringLiteral("SELECT id FROM wallets WHERE LOWER(kind) = 'cash'"))) {
                 const qint64 id = w.value(QStringLiteral("id")).toLongLong();
                 t.db().reconcileCashbox(QStringLiteral("Sara"), QStringLiteral("RECONCILE %1").arg(id), 0, id == t.cashUsd() ? 1310 : 1000, {}, id);
             }
             return std::function<void()>([&t] {
                 t.db().closeBusinessDay(QStringLiteral("Owner"), QStringLiteral("CLOSE DAY 2026-03-05"),
                                         QDateTime(QDate(2026, 3, 5), QTime(18, 0)), {}, 0);
             });
         },
         insertInto("daily_financial_closes")},
    };
    // Every case starts from a fresh database, so neither its rows nor the installed failure reach
    // the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshDatabase();
        std::function<void()> write = c.arrange(*this);
        if (QString::fromLatin1(c.name).startsWith(QLatin1String("daily rate")))
            write = [this] { db().saveDailyUsdRate(QDateTime(QDate(2026, 3, 5), QTime(9, 0)), {}, 1320, 43000); };
        // Has to follow the arranging: the expense case, for instance, funds its cashbox through
        // wallet_transactions, the table that is broken here.
        c.breakIt(*this);
        // Taken after the failure is installed, so anything that step adds to the database is in
        // both snapshots.
        const auto before = snapshot();
        // The text matters as much as the failure. A write refused earlier, say for missing funds,
        // would also leave the database unchanged and pass the next check without testing the
        // rollback.
        EXPECT_EQ(failure(write), QStringLiteral("state: FORCED_FAILURE"));
        EXPECT_EQ(snapshot(), before);
    }
}
