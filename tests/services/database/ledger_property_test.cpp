/*
 * Runs long seeded sequences of sales, receipts, returns, purchases, expenses, transfers, voids
 * and restores against a fresh records store, and checks the ledger as it goes. One test draws
 * every choice from a generator seeded per run, so a failure can be replayed from its seed.
 * Operations the store refuses are counted and passed over. After every tenth step the fixture
 * brings the ledger up to date, compares it with the stock and with itself after a rebuild, and
 * the sequence goes on from there.
 */
#include "records_fixture.h"

#include <QRandomGenerator>

// Random sequences of records-store operations keep the books sound: the trial balance balances,
// the inventory account equals stock at cost, and two rebuilds write the same journal.

namespace {

class LedgerProperty : public RecordsTest
{
protected:
    // Flattens each line of the system's entries into one text, ordered by entry number and line
    // id, so two journals compare as plain lists. Row ids are left out of the text, so a rebuild
    // that hands out new ids still compares equal. COALESCE is needed because in SQLite one NULL
    // operand makes the whole concatenation NULL.
    QStringList systemJournal()
    {
        QStringList out;
        for (const QVariantMap &entry : sql::select(raw(),
                 QStringLiteral("SELECT j.entry_no || '|' || j.entry_date || '|' || j.source_type || '|' || "
                                "COALESCE(j.source_id, '') || '|' || l.account_code || '|' || l.debit_minor || '|' || "
                                "l.credit_minor AS t FROM accounting_journal j JOIN accounting_journal_lines l ON "
                                "l.journal_id = j.id WHERE j.generated_by = 'system' ORDER BY j.entry_no, l.id")))
            out << entry.value(QStringLiteral("t")).toString();
        return out;
    }

    void expectSoundBooks(const QString &when)
    {
        // Has to come first: the checks below read the journal tables by raw SQL, which would not
        // bring a stale ledger up to date.
        db().ensureAccountingLedgerCurrent();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(debit_minor - credit_minor), 0) FROM "
                                        "accounting_journal_lines")).toLongLong(),
                  0)
            << qPrintable(when);
        // Summed over all products first and converted once, so the comparison below is between
        // whole minor units.
        const qint64 stock = DatabaseService::_toMinorUnits(
            scalar(QStringLiteral("SELECT COALESCE(SUM(stock * cost_price), 0) FROM products")).toDouble(), 1);
        // Only system entries count here, while the balance check above takes in every journal
        // line.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(l.debit_minor - l.credit_minor), 0) FROM "
                                        "accounting_journal_lines l JOIN accounting_journal j ON j.id = l.journal_id "
                                        "WHERE l.account_code = '1200' AND j.generated_by = 'system'")).toLongLong(),
                  stock)
            << qPrintable(when);
        // The snapshot must be taken before the forced rebuild, or there would be nothing to
        // compare it with.
        const QStringList first = systemJournal();
        db().synchronizeAccountingLedger();
        EXPECT_EQ(systemJournal(), first) << qPrintable(when);
        const QMap<QString, double> statements = db().getFinancialStatements();
        EXPECT_NEAR(statements.value(QStringLiteral("assets")), statements.value(QStringLiteral("liabilities_equity")),
                    1e-6)
            << qPrintable(when);
    }
};

// The seeds of every run, and one more from ZELTO_PROPERTY_SEED to replay or explore.
QList<quint32> seeds()
{
    // Fixed seeds make every ordinary run the same. An unset or non-numeric variable leaves ok
    // false and adds nothing; a value of 12 gives a fourth run.
    QList<quint32> list{7u, 2026u, 90210u};
    bool ok = false;
    const quint32 extra = qEnvironmentVariable("ZELTO_PROPERTY_SEED").toUInt(&ok);
    if (ok)
        list << extra;
    return list;
}

TEST_F(LedgerProperty, RandomOperationsKeepTheBooksBalanced)
{
    // Both counters span all seeds, since a single sequence of 40 steps need not void or restore
    // anything.
    int voids = 0;
    int restores = 0;
    for (const quint32 seed : seeds()) {
        SCOPED_TRACE(QStringLiteral("seed %1 (replay with ZELTO_PROPERTY_SEED=%1)").arg(seed).toStdString());
        freshDatabase();
        // Every choice below draws from this one generator, so adding, dropping or reordering a
        // draw changes the rest of the sequence for every seed.
        QRandomGenerator random(seed);
        const QList<Product> products{addProduct(QStringLiteral("Pen"), 40, 3, 7), addProduct(QStringLiteral("Ink"), 25, 11, 20)};
        const Customer customer = addCustomer(QStringLiteral("Dara"), 0, 15);
        sql::exec(raw(), QStringLiteral("INSERT INTO suppliers(name, opening_balance) VALUES ('Baran', 40)"));
        const Supplier supplier = Supplier::fromMap(row(QStringLiteral("SELECT * FROM suppliers")));
        const qint64 fib = walletNamed(QStringLiteral("FIB"));
        fund(cashIqd(), 5000);
        QList<qint64> invoices;
        int refused = 0;
        // Needs a non-empty list, which each caller checks first. It also uses up a draw.
        const auto anInvoice = [&] { return invoice(invoices.at(random.bounded(int(invoices.size())))); };
        for (int step = 0; step < 40; ++step) {
            // Gives 0 to 8; the default branch takes 8.
            const int operation = random.bounded(9);
            // Drawn on every step, also for operations that don't use a product.
            const Product item = product(*products.at(random.bounded(2)).id);
            try {
                switch (operation) {
                case 0: { // a sale, paid in full or partly on credit
                    const double qty = 1 + random.bounded(3);
                    // A credit sale pays half and names the customer: 2 units at 7 make 14, of
                    // which 7 is paid. A sale paid in full carries no customer. The id joins the
                    // list only if createInvoice returns.
                    const bool credit = random.bounded(2) == 1;
                    const double total = qty * item.salePrice;
                    invoices << db().createInvoice(
                        sale({line(item, qty, item.salePrice)}, credit ? total / 2 : total, QStringLiteral("Cash"),
                             credit ? std::optional<Customer>(customer) : std::nullopt));
                    break;
                }
                case 1: // a receipt on an open invoice
                    if (!invoices.isEmpty()) {
                        const InvoiceRecord open = anInvoice();
                        // The margin keeps a rounding remainder from being taken for an open
                        // balance.
                        if (open.total - open.paid > 0.01)
                            db().recordPayment(open.total - open.paid, core::Clock::now(), open, QStringLiteral("Cash"), cashIqd());
                    }
                    break;
                case 2: // a return of one unit
                    if (!invoices.isEmpty()) {
                        const InvoiceRecord sold = anInvoice();
                        const QList<SaleItem> lines = db().getInvoiceItems(*sold.id);
                        CreditNoteItem back = CreditNoteItem::fromSaleItem(lines.first());
                        // One invoice can be drawn for a return more than once, though it may have
                        // sold a single unit.
                        back.qty = 1;
                        db().createCreditNote(sold, {back}, QString(), QStringLiteral("Damaged"), random.bounded(2) == 1);
                    }
                    break;
                case 3: { // a purchase, partly paid
                    PurchaseInput purchase;
                    // Seed and step make the reference unique within a run, such as PUR-P-7-12.
                    purchase.referenceNumber = QStringLiteral("PUR-P-%1-%2").arg(seed).arg(step);
                    purchase.supplier = supplier;
                    PurchaseItem bought;
                    bought.product = item;
                    bought.qty = 1 + random.bounded(5);
                    bought.unitCost = 2 + random.bounded(9);
                    purchase.items = {bought};
                    // Half is paid from the cashbox: 4 units at 5 cost 20, so 10 is paid and 10
                    // stays owed.
                    purchase.paid = bought.qty * bought.unitCost / 2;
                    purchase.walletId = cashIqd();
                    db().createPurchase(purchase);
                    break;
                }
                case 4: { // an expense from the cashbox
                    ExpenseInput expense;
                    expense.title = QStringLiteral("Tea");
                    expense.amount = 1 + random.bounded(20);
                    expense.walletId = cashIqd();
                    db().addExpense(expense);
                    break;
                }
                case 5: // a manual outflow of the cashbox
                    // The minus sign makes it an outflow, of 1 to 30.
                    db().postWalletTransaction(-double(1 + random.bounded(30)), QStringLiteral("IQD"), 1, {},
                                               QStringLiteral("Shortage"), QStringLiteral("expense"), cashIqd());
                    break;
                case 6: { // a transfer between the cashbox and the bank wallet, either way
                    const bool out = random.bounded(2) == 0;
                    db().transferWalletBalanceFlexible(QStringLiteral("Owner"), 1 + random.bounded(40), 1,
                                                       out ? cashIqd() : fib, {}, 1, out ? fib : cashIqd());
                    break;
                }
                case 7: // a void
                    if (!invoices.isEmpty()) {
                        db().adminVoidInvoice(*anInvoice().id, QStringLiteral("Entered twice"), {});
                        // Reached only when the call did not throw, so refused voids are not
                        // counted; the same holds for restores.
                        ++voids;
                    }
                    break;
                default: // a restore of a voided invoice
                    if (!invoices.isEmpty()) {
                        // The draw is among all invoices, not just the voided ones.
                        db().adminRestoreVoidedInvoice(*anInvoice().id);
                        ++restores;
                    }
                    break;
                }
            } catch (const std::runtime_error &) {
                // A refused operation (stock, credit, funds, state) changes nothing.
                ++refused;
            }
            // True at steps 9, 19, 29 and 39, so the last check follows the last operation.
            if (step % 10 == 9)
                expectSoundBooks(QStringLiteral("seed %1 step %2").arg(seed).arg(step));
        }
        // At least 11 of the 40 steps must get by without a refusal; a step skipped for want of an
        // invoice counts among them.
        EXPECT_LT(refused, 30);
        // Keeps the checks from passing on a ledger that is nearly empty.
        EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM accounting_journal")).toInt(), 5);
    }
    EXPECT_GT(voids, 0);
    EXPECT_GT(restores, 0);
}

} // namespace
