/*
 * Drives random sales, payments, returns, purchases, wallet movements and corrections through the
 * store, and after each step checks three ways that nothing kept up to date has drifted from its
 * source. One AppState lives through the whole run of a seed and is reloaded after each step. Then
 * the ledger is held against a full rebuild, the state against a newly built one, and the totals
 * against plain SQL over the base tables. The order matters: the posting queue is read before the
 * reload, and the comparisons come after it, because the ledger is expected to be up to date only
 * then. All random choices come from one seeded generator, so a failure is replayed from its seed.
 */
#include "state/app_state.h"
#include "services/database/records_fixture.h"

#include <QRandomGenerator>

// Random sequences of records-store and correction operations. After every step the ledger that
// was brought up to date document by document equals a full rebuild of the same data, and the
// application state reloaded after the step equals a state that reads everything afresh.

namespace {

// Adds the comparisons to the records fixture. Each helper reads the shared database through raw()
// or db(), and takes a text naming the seed, step and operation where it reports failures of its
// own.
class WritePathProperty : public RecordsTest
{
protected:
    // Every column of the system journals and their lines but the surrogate ids, in reader order.
    QStringList ledgerRows()
    {
        // The ids are left out because a rebuild may number the journals afresh. They still break
        // ties in the ORDER BY, so journals with the same date and posting key must have been
        // written in the same relative order in both ledgers.
        QStringList out;
        const QList<QVariantMap> rows = sql::select(raw(), QStringLiteral(
            "SELECT j.entry_no, j.entry_date, j.source_type, j.source_id, j.source_no, j.memo, j.currency, "
            "j.exchange_rate, j.generated_by, j.created_by, j.reversed_journal_id, j.is_reversed, j.created_at, "
            "j.posting_key, j.company_id, j.branch_id, l.account_code, l.debit, l.credit, l.debit_minor, "
            "l.credit_minor, l.minor_unit FROM accounting_journal j JOIN accounting_journal_lines l "
            "ON l.journal_id = j.id ORDER BY j.entry_date, j.posting_key, j.id, l.id"));
        for (const QVariantMap &row : rows) {
            QStringList values;
            // QVariantMap iterates in key order, so the text does not depend on the order of the
            // SELECT list. A row starts with account_code=..., then branch_id=..., and a differing
            // column shows by name in the failure output.
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                values << it.key() + QLatin1Char('=') + it.value().toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // The full rebuild of the same data, read inside a transaction that is then rolled back so the
    // incremental ledger goes on from its own state.
    QStringList fullRebuildRows()
    {
        QStringList rows;
        // A savepoint works both inside an open transaction and outside one, where it starts its
        // own. The rebuild writes to the real tables, so without it the next step would start from
        // the rebuilt ledger, and an error of the incremental path would be wiped out instead of
        // piling up.
        sql::exec(raw(), QStringLiteral("SAVEPOINT full_rebuild"));
        try {
            DatabaseService::_rebuildAccountingLedger(raw());
            rows = ledgerRows();
        } catch (...) {
            // The same two statements as on the normal path, so a rebuild that throws also leaves
            // the incremental ledger as it was. The exception then goes on and fails the test.
            sql::exec(raw(), QStringLiteral("ROLLBACK TO full_rebuild"));
            sql::exec(raw(), QStringLiteral("RELEASE full_rebuild"));
            throw;
        }
        // ROLLBACK TO undoes the changes but leaves the savepoint open. RELEASE is what removes
        // it, and it also ends the transaction if the savepoint had started one.
        sql::exec(raw(), QStringLiteral("ROLLBACK TO full_rebuild"));
        sql::exec(raw(), QStringLiteral("RELEASE full_rebuild"));
        return rows;
    }

    // Minor units in one major unit. It is a double so that it is bound as a real number and SQL
    // division keeps the fraction: with a factor of 100, 250 minor units give 2.5, where an
    // integer division would give 2.
    double factor() { return double(DatabaseService::_accountingMoneyProfile(raw()).factor); }

    // The whole-history figures as the queries over every invoice, wallet movement and journal line
    // give them, to hold the kept totals and index-only reads against.
    QMap<QString, double> totalsByFullQueries()
    {
        const auto value = [&](const char *query) { return scalar(QString::fromLatin1(query)).toDouble(); };
        QMap<QString, double> totals;
        const double gross = value("SELECT COALESCE(SUM(total), 0) FROM invoices WHERE is_voided = 0");
        // The join is there only for the is_voided test: a credit note drops out of the figure
        // together with its voided invoice, as the invoice's own total does above.
        const double credited = value("SELECT COALESCE(SUM(c.amount), 0) FROM credit_notes c JOIN invoices i "
                                      "ON i.id = c.invoice_id WHERE i.is_voided = 0");
        totals.insert(QStringLiteral("grossRevenue"), gross);
        totals.insert(QStringLiteral("credited"), credited);
        // Revenue stops at zero. Gross 120 with 40 credited gives 80, while 50 credited against a
        // gross of 30 gives 0 and not -20.
        totals.insert(QStringLiteral("revenue"), std::max(gross - credited, 0.0));
        totals.insert(QStringLiteral("paid"), value("SELECT COALESCE(SUM(paid), 0) FROM invoices WHERE is_voided = 0"));
        totals.insert(QStringLiteral("invoices"), value("SELECT COUNT(*) FROM invoices WHERE is_voided = 0"));
        // The floor of zero is applied to each invoice before summing, so an overpaid invoice
        // cannot hide what another still owes. With total 40, paid 20 and a balance-reducing note
        // of 40 the invoice counts 0, not -20. Notes that do not reduce the customer's balance are
        // left out.
        totals.insert(QStringLiteral("due"), value(
            "SELECT COALESCE(SUM(MAX(0, i.total - i.paid - COALESCE((SELECT SUM(c.amount) FROM credit_notes c "
            "WHERE c.invoice_id = i.id AND c.reduce_customer_balance = 1), 0))), 0) FROM invoices i "
            "WHERE i.is_voided = 0"));
        // The opening balance is converted by its own rate, and a missing, zero or negative rate
        // counts as 1. An opening of 10 at rate 1310 with movements of -100 gives 13000. The inner
        // COALESCE keeps a wallet without movements in the sum.
        totals.insert(QStringLiteral("walletBalance"), value(
            "SELECT COALESCE(SUM(w.opening_balance * (CASE WHEN w.opening_exchange_rate > 0 THEN "
            "w.opening_exchange_rate ELSE 1 END) + COALESCE((SELECT SUM(t.amount) FROM wallet_transactions t "
            "WHERE t.wallet_id = w.id), 0)), 0) FROM wallets w WHERE w.is_active = 1"));
        // Transfers and exchanges between wallets are no income, so their incoming side is
        // skipped. COALESCE turns a null type into empty text, because NULL NOT IN (...) is null
        // in SQL and would drop the row without notice.
        totals.insert(QStringLiteral("walletIncome"), value(
            "SELECT COALESCE(SUM(t.amount), 0) FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id "
            "WHERE w.is_active = 1 AND t.amount > 0 AND COALESCE(t.type, '') NOT IN ('transfer_in', 'fx_in')"));
        // The mirror of walletIncome: negative amounts are turned positive, and the outgoing side
        // of transfers and exchanges is skipped.
        totals.insert(QStringLiteral("walletOut"), value(
            "SELECT COALESCE(SUM(-t.amount), 0) FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id "
            "WHERE w.is_active = 1 AND t.amount < 0 AND COALESCE(t.type, '') NOT IN ('transfer_out', 'fx_out')"));
        // Profit and loss of every journal but the fiscal-year ones, from the lines themselves.
        QMap<QString, double> balance;
        // Balances are debit minus credit, so an account that mostly receives credits comes out
        // negative. That sign explains the negations in the formulas below.
        for (const QVariantMap &line : sql::select(raw(), QStringLiteral(
                 "SELECT l.account_code AS code, SUM(l.debit_minor - l.credit_minor) * 1.0 / ? AS balance FROM "
                 "accounting_journal_lines l JOIN accounting_journal j ON j.id = l.journal_id WHERE j.source_type "
                 "NOT IN ('fiscal_year_close', 'fiscal_year_close_reversal') GROUP BY l.account_code"), {factor()}))
            balance.insert(line.value(QStringLiteral("code")).toString(), line.value(QStringLiteral("balance")).toDouble());
        // An account without lines is missing from the map and reads as 0, so the formulas need no
        // check for it.
        const auto b = [&](const char *code) { return balance.value(QString::fromLatin1(code)); };
        // Negating each balance adds what was credited and subtracts what was debited. With 4000
        // at -100, 4100 at 20, 5000 at 30 and 6000 at 10 the result is 100 - 20 - 30 - 10 = 40.
        const double net = -b("4000") - b("4100") - b("5000") - b("4900") - b("4905") - b("6000") - b("6100")
            - b("6110") - b("6200") - b("6210") - b("6300") - b("6310");
        totals.insert(QStringLiteral("cogs"), b("5000"));
        totals.insert(QStringLiteral("grossProfit"), -b("4000") - b("4100") - b("5000"));
        totals.insert(QStringLiteral("net"), net);
        return totals;
    }

    // Every figure of the kept totals and the trial balance against the full queries.
    void expectFiguresOfFullQueries(const QString &when)
    {
        // The loop runs over the keys of the full queries, so a figure that only getTotals knows
        // is not compared here. The small tolerance allows for doubles that were added up in a
        // different order.
        const QMap<QString, double> kept = db().getTotals();
        const QMap<QString, double> full = totalsByFullQueries();
        for (auto it = full.cbegin(); it != full.cend(); ++it)
            EXPECT_NEAR(kept.value(it.key()), it.value(), 1e-6) << qPrintable(when + QLatin1Char(' ') + it.key());

        const QList<QVariantMap> trial = db().getTrialBalance();
        // The LEFT JOIN keeps active accounts without any line as rows of zeros, and the trial
        // balance must list them too. The comparison is exact, covering row order, column names
        // and values, so the factor has to be bound as a real number here as well.
        const QList<QVariantMap> scanned = sql::select(raw(), QStringLiteral(
            "SELECT a.code, a.name, a.account_type, COALESCE(SUM(l.debit_minor), 0) / ? AS debit, "
            "COALESCE(SUM(l.credit_minor), 0) / ? AS credit, COALESCE(SUM(l.debit_minor - l.credit_minor), 0) "
            "/ ? AS balance FROM accounting_vizivoro a LEFT JOIN accounting_journal_lines l ON l.account_code = "
            "a.code WHERE a.is_active = 1 GROUP BY a.code, a.name, a.account_type ORDER BY a.code"),
            {factor(), factor(), factor()});
        EXPECT_EQ(trial, scanned) << qPrintable(when);
        // The kept per-account sums are compared in whole minor units, without rounding. Rows with
        // a count of zero are skipped because an account whose last line has gone may keep its
        // row, while GROUP BY gives none for it.
        EXPECT_EQ(sql::select(raw(), QStringLiteral("SELECT account_code, debit_minor, credit_minor, line_count FROM "
                                                    "accounting_account_totals WHERE line_count <> 0 ORDER BY 1")),
                  sql::select(raw(), QStringLiteral("SELECT account_code, SUM(debit_minor) AS debit_minor, "
                                                    "SUM(credit_minor) AS credit_minor, COUNT(*) AS line_count FROM "
                                                    "accounting_journal_lines GROUP BY account_code ORDER BY 1")))
            << qPrintable(when);
    }

    template<typename Record>
    static QList<QVariantMap> maps(const QList<Record> &records)
    {
        // Turns records into maps so that lists of different record types can be compared with one
        // operator. The order of the records counts: the same rows in another order are a
        // difference.
        QList<QVariantMap> out;
        for (const Record &record : records)
            out << record.toMap();
        return out;
    }

    void expectSameState(const AppState &kept, const QString &when)
    {
        // A state built here has nothing to carry over, so its reload reads the database from
        // scratch. The kept state has come through all earlier reloads, and a change it missed in
        // any step shows up as a difference in one of the lists.
        AppState fresh(db());
        fresh.reload();
        EXPECT_EQ(maps(kept.products), maps(fresh.products)) << qPrintable(when);
        EXPECT_EQ(maps(kept.customers), maps(fresh.customers)) << qPrintable(when);
        EXPECT_EQ(maps(kept.suppliers), maps(fresh.suppliers)) << qPrintable(when);
        EXPECT_EQ(maps(kept.purchases), maps(fresh.purchases)) << qPrintable(when);
        EXPECT_EQ(maps(kept.supplierPayments), maps(fresh.supplierPayments)) << qPrintable(when);
        EXPECT_EQ(maps(kept.invoices), maps(fresh.invoices)) << qPrintable(when);
        EXPECT_EQ(maps(kept.creditNotes), maps(fresh.creditNotes)) << qPrintable(when);
        EXPECT_EQ(maps(kept.payments), maps(fresh.payments)) << qPrintable(when);
        EXPECT_EQ(maps(kept.expenses), maps(fresh.expenses)) << qPrintable(when);
        EXPECT_EQ(maps(kept.wallets), maps(fresh.wallets)) << qPrintable(when);
        EXPECT_EQ(maps(kept.walletTransactions), maps(fresh.walletTransactions)) << qPrintable(when);
        EXPECT_EQ(kept.walletBalances, fresh.walletBalances) << qPrintable(when);
        EXPECT_EQ(kept.walletHistoricalBaseBalances, fresh.walletHistoricalBaseBalances) << qPrintable(when);
        // Compared exactly, without a tolerance, unlike the totals of the queries below: both
        // states have to reach the very same doubles.
        EXPECT_EQ(kept.totals, fresh.totals) << qPrintable(when);
        EXPECT_EQ(maps(kept.estimates), maps(fresh.estimates)) << qPrintable(when);
        EXPECT_EQ(maps(kept.contracts), maps(fresh.contracts)) << qPrintable(when);
        EXPECT_EQ(maps(kept.exchangeRates), maps(fresh.exchangeRates)) << qPrintable(when);
        EXPECT_EQ(kept.managerWalletBalances, fresh.managerWalletBalances) << qPrintable(when);
        // The totals the state sums over its lists are those the store's queries give.
        const QMap<QString, double> queried = db().getTotals();
        // QMap gives its keys sorted, so this compares the two sets of figures. It is needed
        // because value() returns 0 for a missing key, and the loop below would pass for a missing
        // figure that happens to be zero.
        EXPECT_EQ(kept.totals.keys(), queried.keys()) << qPrintable(when);
        for (auto it = queried.cbegin(); it != queried.cend(); ++it)
            EXPECT_NEAR(kept.totals.value(it.key()), it.value(), 1e-6) << qPrintable(when + QLatin1Char(' ') + it.key());
    }
};

// Three fixed seeds run every time. A decimal number in ZELTO_PROPERTY_SEED is added as a fourth:
// 99 gives 11, 4242, 777001, 99. If the variable is unset, not a number or too large for 32 bits,
// ok is false and the list stays as it is.
QList<quint32> seeds()
{
    QList<quint32> list{11u, 4242u, 777001u};
    bool ok = false;
    const quint32 extra = qEnvironmentVariable("ZELTO_PROPERTY_SEED").toUInt(&ok);
    if (ok)
        list << extra;
    return list;
}

// Each seed gets its own database, a state loaded once and 45 steps. A step makes one random
// change, reloads the state and runs the comparisons. The two checks after the loop make sure that
// the run used the incremental paths and did not pass merely by rebuilding everything.
TEST_F(WritePathProperty, IncrementalLedgerAndStateEqualAFreshReadAfterEveryStep)
{
    for (const quint32 seed : seeds()) {
        SCOPED_TRACE(QStringLiteral("seed %1 (replay with ZELTO_PROPERTY_SEED=%1)").arg(seed).toStdString());
        freshDatabase();
        // Later choices depend on how many numbers were drawn before them, so adding, removing or
        // moving a call to random gives every seed a different sequence from that point on.
        QRandomGenerator random(seed);
        const QList<Product> products{addProduct(QStringLiteral("Pen"), 40, 3, 7),
                                      addProduct(QStringLiteral("Ink"), 25, 11, 20)};
        const Customer customer = addCustomer(QStringLiteral("Dara"), 0, 15);
        const Supplier supplier = addSupplier(QStringLiteral("Baran"));
        const qint64 fib = walletNamed(QStringLiteral("FIB"));
        // The cashbox needs money first, as the purchases, expenses and transfers below are paid
        // from it.
        fund(cashIqd(), 5000);
        // Brings the ledger up to date with the setup data, so that the first step starts from a
        // settled ledger.
        db().synchronizeAccountingLedger();
        AppState state(db());
        state.reload();

        // Ids the later operations pick from. An id is appended only when the create call has
        // returned, so an operation that throws leaves no id behind.
        QList<qint64> invoices;
        QList<qint64> purchases;
        QList<qint64> expenses;
        QList<qint64> returns;
        int incremental = 0;
        // The list must not be empty, which is why each case tests isEmpty() before it picks.
        const auto pick = [&random](const QList<qint64> &ids) { return ids.at(random.bounded(int(ids.size()))); };
        for (int step = 0; step < 45; ++step) {
            // Gives 0 to 19. A sale has two numbers and so comes up twice as often as any other
            // operation, which supplies the invoices the others need. Only 16 has no case of its
            // own and ends in default.
            const int operation = random.bounded(20);
            // Read again in each step, because earlier steps may have changed the cost price or
            // the stock. The two numbers drawn so far are used up even by operations that do not
            // need the product.
            const Product item = product(*products.at(random.bounded(2)).id);
            try {
                switch (operation) {
                case 0:
                case 1: { // a sale, paid in full or partly on credit
                    const double qty = 1 + random.bounded(3);
                    // On credit half is paid and the customer is named: two units at 25 make a
                    // total of 50 with 25 paid. Otherwise the sale is paid in full and has no
                    // customer.
                    const bool credit = random.bounded(2) == 1;
                    const double total = qty * item.salePrice;
                    invoices << db().createInvoice(
                        sale({line(item, qty, item.salePrice)}, credit ? total / 2 : total, QStringLiteral("Cash"),
                             credit ? std::optional<Customer>(customer) : std::nullopt));
                    break;
                }
                case 2: // a receipt on an open invoice
                    if (!invoices.isEmpty()) {
                        // The invoice is read again so that earlier receipts count. Each receipt
                        // pays half of the rest, 80 then 40 then 20, so one invoice can take many
                        // of them until no more than 0.01 is left.
                        const InvoiceRecord open = invoice(pick(invoices));
                        if (open.total - open.paid > 0.01)
                            db().recordPayment((open.total - open.paid) / 2, core::Clock::now(), open,
                                               QStringLiteral("Cash"), cashIqd());
                    }
                    break;
                case 3: // a return of one unit
                    if (!invoices.isEmpty()) {
                        const InvoiceRecord sold = invoice(pick(invoices));
                        const QList<SaleItem> lines = db().getInvoiceItems(*sold.id);
                        // Starts from the first sold line so that product and price match the
                        // sale, then cuts the quantity to one. The same invoice can be picked
                        // again in later steps.
                        CreditNoteItem back = CreditNoteItem::fromSaleItem(lines.first());
                        back.qty = 1;
                        db().createCreditNote(sold, {back}, QString(), QStringLiteral("Damaged"),
                                              random.bounded(2) == 1);
                    }
                    break;
                case 4: { // a purchase, partly paid
                    PurchaseInput input = purchase({bought(item, 1 + random.bounded(5), 2 + random.bounded(9))}, 0,
                                                   supplier);
                    // Set after the input is built, because it is derived from the random quantity
                    // and cost of its only line: 4 units at 5 give 20, of which 10 is paid.
                    input.paid = input.items.first().qty * input.items.first().unitCost / 2;
                    input.walletId = cashIqd();
                    purchases << db().createPurchase(input);
                    break;
                }
                case 5: // a supplier payment on an open purchase
                    if (!purchases.isEmpty()) {
                        DatabaseService::SupplierPaymentInput payment;
                        payment.supplier = supplier;
                        payment.amount = 1 + random.bounded(5);
                        payment.purchaseId = pick(purchases);
                        payment.walletId = cashIqd();
                        db().recordSupplierPayment(payment);
                    }
                    break;
                case 6: // a supplier return of one unit, sometimes voided again
                    if (!purchases.isEmpty()) {
                        const qint64 id = pick(purchases);
                        DatabaseService::SupplierReturnInput back;
                        back.purchase = PurchaseRecord::fromMap(
                            row(QStringLiteral("SELECT * FROM purchases WHERE id = ?"), {id}));
                        // Takes the first line of the purchase as stored and returns a single unit
                        // of it, so the return refers to a real purchase line.
                        PurchaseItem one = db().getPurchaseItems(id).first();
                        one.qty = 1;
                        back.items = {one};
                        back.currency = QStringLiteral("IQD");
                        back.reason = QStringLiteral("Broken");
                        back.walletId = cashIqd();
                        returns << db().createSupplierReturn(back);
                        // One return in three is voided at once, so a single reload has to take in
                        // both the return and its undoing. The id just appended is the one that is
                        // voided.
                        if (random.bounded(3) == 0)
                            db().voidSupplierReturn(returns.last(), QStringLiteral("Found"));
                    }
                    break;
                case 7: { // an expense, later corrected or deleted
                    ExpenseInput expense;
                    expense.title = QStringLiteral("Tea");
                    expense.amount = 1 + random.bounded(20);
                    expense.walletId = cashIqd();
                    db().addExpense(expense);
                    // The new expense is looked up as the highest id, which holds because nothing
                    // else inserts between the two calls.
                    expenses << scalar(QStringLiteral("SELECT MAX(id) FROM expenses")).toLongLong();
                    break;
                }
                case 8:
                    if (!expenses.isEmpty()) {
                        const qint64 id = pick(expenses);
                        if (random.bounded(2) == 0) {
                            ExpenseInput change;
                            change.title = QStringLiteral("Tea and sugar");
                            change.amount = 1 + random.bounded(20);
                            change.walletId = cashIqd();
                            db().adminUpdateExpense(id, change, QStringLiteral("Typo"));
                        } else {
                            db().adminDeleteExpense(id, QStringLiteral("Twice"));
                            // Runs only if the deletion went through. A refused one throws past
                            // this line, and the id can still be picked later.
                            expenses.removeOne(id);
                        }
                    }
                    break;
                case 9: // a manual movement or adjustment of the cashbox
                    // The movement always takes out 1 to 30. The adjustment ranges from -20 to 19,
                    // so it can go either way and can also be zero.
                    if (random.bounded(2) == 0)
                        db().postWalletTransaction(-double(1 + random.bounded(30)), QStringLiteral("IQD"), 1, {},
                                                   QStringLiteral("Shortage"), QStringLiteral("expense"), cashIqd());
                    else
                        db().postWalletAdjustment(QStringLiteral("Owner"), QStringLiteral("IQD"), 1,
                                                  double(random.bounded(40)) - 20, {}, QStringLiteral("Count"),
                                                  QStringLiteral("Counted"), cashIqd());
                    break;
                case 10: { // a transfer between the cashbox and the bank wallet, either way
                    const bool out = random.bounded(2) == 0;
                    db().transferWalletBalanceFlexible(QStringLiteral("Owner"), 1 + random.bounded(40), 1,
                                                       out ? cashIqd() : fib, {}, 1, out ? fib : cashIqd());
                    break;
                }
                case 11: // an exchange from the dollar cashbox into the dinar one
                    db().exchangeCashboxBalance(cashUsd(), {}, cashIqd(), 1, 1310, 1);
                    break;
                case 12: // a void, a restore, or the deletion of a voided invoice
                    if (!invoices.isEmpty()) {
                        const qint64 id = pick(invoices);
                        // The action is drawn without looking at whether the invoice is voided, so
                        // refusals are part of the test. The id leaves the list only after a
                        // deletion that succeeded.
                        const int what = random.bounded(3);
                        if (what == 0) {
                            db().adminVoidInvoice(id, QStringLiteral("Entered twice"), {});
                        } else if (what == 1) {
                            db().adminRestoreVoidedInvoice(id);
                        } else {
                            db().adminDeleteVoidedInvoice(id, QStringLiteral("Cleanup"));
                            invoices.removeOne(id);
                        }
                    }
                    break;
                case 13: // a new customer or supplier with an opening balance
                    // The supplier is inserted by plain SQL, past the store's methods, so the
                    // ledger and the state have to learn of it from the database itself. The step
                    // number keeps the names apart.
                    if (random.bounded(2) == 0)
                        addCustomer(QStringLiteral("Opening %1").arg(step), 0, 1 + random.bounded(50));
                    else
                        sql::exec(raw(), QStringLiteral("INSERT INTO suppliers(name, opening_balance) VALUES (?, ?)"),
                                  {QStringLiteral("Supplier %1").arg(step), 1 + random.bounded(50)});
                    break;
                case 14: // a stock adjustment
                    // The change is -2 to 2, so stock goes up, goes down or stays the same.
                    db().adminAdjustProductStock(*item.id, QStringLiteral("Count"),
                                                 double(random.bounded(5)) - 2);
                    break;
                case 15: { // a new cost price reaches the sales that carry the product at its cost
                    Product changed = item;
                    changed.costPrice = 1 + random.bounded(12);
                    db().updateProduct(changed);
                    break;
                }
                case 17: // a customer or a product taken off the lists
                    if (random.bounded(2) == 0) {
                        const Customer extra = addCustomer(QStringLiteral("Passing %1").arg(step), 0, 0);
                        // The record has to be in the kept lists before it is deleted. Without
                        // this extra reload the insert and the delete would reach the state
                        // together, and taking an entry out of a list would not be tested.
                        state.reload();
                        db().deleteCustomer(*extra.id);
                    } else {
                        const Product extra = addProduct(QStringLiteral("Sample %1").arg(step), 5, 1, 2);
                        state.reload();
                        db().deleteProduct(*extra.id);
                    }
                    break;
                case 18: // an old receipt moved to another day (its place in the date order changes)
                    // The COALESCE gives 0 while there are no payments, and the condition then
                    // skips the update. The new date lies 0 to 29 days back, and plain SQL writes
                    // it past the store's methods.
                    if (const qint64 id = scalar(QStringLiteral("SELECT COALESCE(MIN(id), 0) FROM payments"))
                                              .toLongLong()) {
                        sql::exec(raw(), QStringLiteral("UPDATE payments SET date = ? WHERE id = ?"),
                                  {core::Clock::now().addDays(-random.bounded(30)).toString(Qt::ISODate), id});
                    }
                    break;
                case 19: // a quotation and a daily rate
                    if (random.bounded(2) == 0) {
                        EstimateInput estimate;
                        estimate.customerName = QStringLiteral("Walk-in");
                        estimate.items = {line(item, 1, item.salePrice)};
                        estimate.estimateNumber = QStringLiteral("Q-%1").arg(step);
                        db().createEstimate(estimate);
                    } else {
                        db().saveDailyUsdRate(core::Clock::now(), QString(), 1300 + random.bounded(20), 0);
                    }
                    break;
                default: // a purchase deleted, or a period closed before today
                    // With no purchases the second draw is not made and a period is closed
                    // instead.
                    if (!purchases.isEmpty() && random.bounded(2) == 0) {
                        const qint64 id = pick(purchases);
                        db().deletePurchase(id);
                        purchases.removeOne(id);
                    } else {
                        // Each step closes a different single day, from 40 days back at step 0 to
                        // 84 at step 44. That stays clear of the receipts moved by operation 18,
                        // which go back 29 days at most, so those dates do not fall into a closed
                        // period.
                        const QDate day = core::Clock::today().addDays(-40 - step);
                        db().closeAccountingPeriod(QStringLiteral("Owner"), QDateTime(day, QTime(23, 59)),
                                                   QDateTime(day, QTime(0, 0)));
                    }
                    break;
                }
            } catch (const std::runtime_error &) {
                // A refused operation (stock, credit, funds, state) changes nothing.
            }
            const QString when = QStringLiteral("seed %1 step %2 operation %3").arg(seed).arg(step).arg(operation);
            // Has to be read before the reload below, after which the ledger must no longer be
            // dirty. Rows with another source type than '*' name single documents to post.
            const bool queued = scalar(QStringLiteral("SELECT COUNT(*) FROM accounting_posting_queue WHERE "
                                                      "source_type <> '*'")).toLongLong() > 0;
            // A '*' row asks for the whole ledger. A step counts as incremental only when
            // documents are queued and no such row stands beside them.
            const bool full = scalar(QStringLiteral("SELECT COUNT(*) FROM accounting_posting_queue WHERE "
                                                    "source_type = '*'")).toLongLong() > 0;
            if (queued && !full)
                ++incremental;
            state.reload();
            // Asserted first, since comparing a ledger that still has work waiting would say
            // nothing about the incremental posting. A failure here or in the next line ends the
            // test, because later steps would only repeat the same difference.
            ASSERT_FALSE(db().isAccountingLedgerDirty()) << qPrintable(when);
            ASSERT_EQ(ledgerRows(), fullRebuildRows()) << qPrintable(when);
            expectSameState(state, when);
            expectFiguresOfFullQueries(when);
        }
        // Guards the meaning of the test: if nearly every step asked for a full rebuild, the
        // ledgers would agree without the incremental path having been used.
        EXPECT_GE(incremental, 10);
        // Every reload after the first patched the lists from the change journal.
        EXPECT_EQ(state.wholeRecordReads(), 1);
    }
}

} // namespace
