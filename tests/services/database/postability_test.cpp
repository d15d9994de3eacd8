/*
 * Runs a table of writes with amounts or lines that cannot be posted, then a chain of everyday
 * ones. For each bad write the first test takes a snapshot, works out the expected message, runs
 * the write through failure and compares both the message and a new snapshot. The second test
 * sends a sale, payment, credit note, purchase and wallet adjustment through the database calls
 * and then synchronizes the ledger, which shows that the check does not get in their way.
 */
#include "records_fixture.h"

#include <functional>

// A write whose document the ledger rebuild could not post is refused inside its own transaction
// with the rebuild's message, so one bad row can never stop every later reload of the books.

namespace {

class Postability : public RecordsTest
{
protected:
    // The id the next row of the table takes (past deleted ids where the table counts them).
    qint64 nextId(const char *table)
    {
        const QString name = QString::fromLatin1(table);
        // With two arguments SQLite's MAX compares values within a row and gives NULL if either is
        // NULL, hence the COALESCE around each. A sequence at 7 with a highest id of 5 gives 8; an
        // empty table without a sequence entry gives 1.
        return scalar(QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ?), 0), "
                                     "COALESCE((SELECT MAX(id) FROM %1), 0)) + 1").arg(name), {name})
            .toLongLong();
    }
};

TEST_F(Postability, WritesTheRebuildWouldRefuseAreRefusedAndStoreNothing)
{
    const Product pen = addProduct(QStringLiteral("Pen"), 50, 4, 9);
    const Supplier baran = addSupplier(QStringLiteral("Baran"));
    // A voided invoice from an older file whose tax exceeds its total: harmless while voided.
    sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, "
                                    "total, paid, payment_method, currency, exchange_rate, is_voided) "
                                    "VALUES ('LEG-1', 'Old', '2025-01-01T10:00:00.000', 10, 0, 50, 10, 0, 'Cash', 'IQD', 1, 1)"));
    // Tax 50 against a total of 10 is what keeps this invoice from balancing once it is restored.
    const qint64 legacy = sql::lastInsertId(raw());
    const qint64 sold = db().createInvoice(sale({line(pen, 1, 9)}, 9));
    db().ensureAccountingLedgerCurrent();

    // Far beyond any 64-bit count of minor units, yet 10 * huge is 1e301 and still finite, so the
    // cases meet the range check with a real number rather than infinity.
    constexpr double huge = 1e300;
    // A number chosen here lets the expected message name the document.
    const auto named = [&](const QString &number, const QList<SaleItem> &items, double paid) {
        InvoiceInput input = sale(items, paid);
        input.invoiceNumber = number;
        return input;
    };
    const auto productWorth = [](double stock) {
        Product product;
        product.name = QStringLiteral("Gold");
        product.stock = stock;
        product.costPrice = 5;
        return product;
    };
    struct Case
    {
        const char *what;
        std::function<void()> write;
        std::function<QString()> expected; // read before the write, for numbers it would take
    };
    const QString outOfRange = QStringLiteral("state: Accounting amount is out of range for ");
    const QList<Case> cases = {
        {"a sale too large for minor units",
         [&] { db().createInvoice(named(QStringLiteral("INV-HUGE"), {line(pen, 10, huge)}, 10 * huge)); },
         [&] { return outOfRange + QStringLiteral("invoice INV-HUGE"); }},
        {"an invoice edit that stores a negative unit factor",
         [&] {
             // The factor of -1 on an otherwise ordinary line is what makes this edit unpostable.
             db().updateInvoiceItems(std::nullopt, {}, invoice(sold), core::Clock::now(),
                                     {line(pen, 1, 9, {}, -1)}, 0, 0);
         },
         [] { return QStringLiteral("state: INVALID_ACCOUNTING_LINE"); }},
        {"restoring a voided invoice whose tax exceeds its total",
         [&] { db().adminRestoreVoidedInvoice(legacy); },
         [] { return QStringLiteral("state: Accounting journal is not balanced for invoice LEG-1"); }},
        {"a purchase too large for minor units",
         [&] {
             PurchaseInput input = purchase({bought(pen, 10, huge)}, 0, baran);
             input.referenceNumber = QStringLiteral("PUR-HUGE");
             db().createPurchase(input);
         },
         [&] { return outOfRange + QStringLiteral("purchase PUR-HUGE"); }},
        {"a wallet movement too large for minor units",
         [&] {
             db().postWalletTransaction(huge, QStringLiteral("IQD"), 1, {}, QStringLiteral("Gift"),
                                        QStringLiteral("income"), cashIqd());
         },
         [&] { return outOfRange + QStringLiteral("wallet_adjustment WT-%1").arg(nextId("wallet_transactions")); }},
        {"a wallet opening too large for minor units",
         [&] { db().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Vault"), huge, 1); },
         [&] { return outOfRange + QStringLiteral("wallet_opening WALLET-%1").arg(nextId("wallets")); }},
        {"a customer opening too large for minor units",
         [&] { addCustomer(QStringLiteral("Rich"), 0, huge); },
         [&] { return outOfRange + QStringLiteral("customer_opening CUS-%1").arg(nextId("customers")); }},
        {"a product whose opening stock is worth too much",
         [&] { db().addProduct(productWorth(huge)); },
         [&] { return outOfRange + QStringLiteral("inventory_adjustment IAJ-"); }},
    };
    for (const Case &c : cases) {
        const auto before = snapshot();
        const QString expected = c.expected();
        const QString result = failure(c.write);
        // Only the start is compared: the inventory case ends its expected text at IAJ- and leaves
        // the rest of the reference open.
        EXPECT_TRUE(result.startsWith(expected)) << c.what << ": " << qPrintable(result);
        EXPECT_EQ(snapshot(), before) << c.what;
    }
    EXPECT_EQ(invoice(legacy).isVoided, true);
    // The books still rebuild: nothing the writes tried reached the operational tables.
    db().synchronizeAccountingLedger();
    EXPECT_FALSE(db().isAccountingLedgerDirty());
}

TEST_F(Postability, OrdinaryWritesPassTheCheck)
{
    const Product pen = addProduct(QStringLiteral("Pen"), 50, 4, 9);
    const Customer dara = addCustomer(QStringLiteral("Dara"), 0, 20);
    fund(cashIqd(), 500);
    // Two pens at 9 make 18; with 10 paid now, 8 remain, which is exactly what recordPayment
    // settles next.
    const qint64 id = db().createInvoice(sale({line(pen, 2, 9)}, 10, QStringLiteral("Cash"), dara));
    db().recordPayment(8, core::Clock::now(), invoice(id), QStringLiteral("Cash"), cashIqd());
    const QList<SaleItem> lines = db().getInvoiceItems(id);
    // Built from the stored line so that the note refers to what was sold; one of the two pens
    // comes back.
    CreditNoteItem back = CreditNoteItem::fromSaleItem(lines.first());
    back.qty = 1;
    db().createCreditNote(invoice(id), {back}, {}, QStringLiteral("Damaged"), false);
    db().createPurchase(purchase({bought(pen, 3, 4)}, 12));
    db().postWalletAdjustment(QStringLiteral("Owner"), QStringLiteral("IQD"), 1, -15, {}, QStringLiteral("Count"),
                              {}, cashIqd());
    db().synchronizeAccountingLedger();
    // A lower bound, so the test does not depend on how many entries each write produces.
    EXPECT_GT(count(QStringLiteral("accounting_journal")), 5);
}

} // namespace
