/*
 * Runs writes that a rule refuses or a trigger breaks, and checks that the document sequences and
 * the stored rows come out as they were. The writes stand in a table of cases and run one after
 * another on one seeded database, so each relies on its predecessors having left nothing behind.
 * Successful writes then show that the numbering continues without a gap.
 */
#include "records_fixture.h"
#include "services/database/numbered_documents.h"

// A document number is taken inside the write that stores the document: a write that is refused
// or fails leaves every sequence as it was, and the next saved document gets the number.
class RefusedNumbers : public RecordsTest
{
public:
    // Sorted by type for a stable comparison. A row added for a new type shows up as a difference,
    // as does a moved next_value.
    QList<QVariantMap> sequences()
    {
        return sql::select(raw(), QStringLiteral("SELECT document_type, prefix, next_value FROM document_sequences "
                                                 "ORDER BY document_type"));
    }
};

TEST_F(RefusedNumbers, ARefusedWriteLeavesEverySequenceAsItWas)
{
    const Product tea = addProduct(QStringLiteral("Tea"), 5, 100, 300);
    const Supplier supplier = addSupplier(QStringLiteral("Wholesaler"));
    const Customer customer = addCustomer(QStringLiteral("Karwan"));
    // A bought lot to return and a sale on credit to collect and credit.
    const qint64 purchaseId = db().createPurchase(purchase({bought(tea, 3, 100)}, 0, supplier));
    const PurchaseRecord bill = PurchaseRecord::fromMap(row(QStringLiteral("SELECT * FROM purchases WHERE id = ?"), {purchaseId}));
    // Tea is read again because its stock has moved: 5 at first, 8 after buying 3, then 7 after
    // this sale. The oversell case below reports that 7.
    const qint64 invoiceId = db().createInvoice(sale({line(product(*tea.id), 1, 300)}, 0, QStringLiteral("Credit"), customer));
    const InvoiceRecord credited = invoice(invoiceId);
    // A sequence of every kind exists already, so "unchanged" is not "still missing".
    for (const auto &[type, prefix] : {std::pair{"purchase", "PUR"}, std::pair{"invoice", "INV"}, std::pair{"customer_receipt", "CR"},
                                       std::pair{"supplier_return", "SR"}, std::pair{"credit_note", "CN"}})
        db().nextDocumentNumber(QString::fromLatin1(type), QString::fromLatin1(prefix));

    QString drawn;
    struct Case
    {
        const char *what;
        // Breaks the write after its number is taken; none for a refusal of the write's own.
        const char *failingTable;
        std::function<void()> write;
        QString error;
    };
    // The lambdas capture by reference and run in the loop below, so the seeded records and drawn
    // must still be alive then.
    const Case cases[] = {
        {"a purchase the empty cashbox cannot pay", nullptr,
         [&] {
             PurchaseInput input = purchase({bought(tea, 2, 100)}, 200, supplier);
             // Clearing the number that purchase() filled in is what makes numbered_documents draw
             // one.
             input.referenceNumber.clear();
             input.walletId = cashIqd();
             numbered_documents::createPurchase(db(), input, &drawn);
         },
         QStringLiteral("state: Insufficient wallet balance")},
        {"a purchase whose lines fail", "purchase_items",
         [&] {
             // Nothing is paid, so the wallet cannot be the cause; the trigger stops the write at
             // its lines.
             PurchaseInput input = purchase({bought(tea, 2, 100)}, 0, supplier);
             input.referenceNumber.clear();
             numbered_documents::createPurchase(db(), input, &drawn);
         },
         QStringLiteral("state: FORCED_FAILURE")},
        {"a sale of more than the stock", nullptr,
         [&] {
             InvoiceInput input = sale({line(product(*tea.id), 50, 300)}, 0, QStringLiteral("Credit"), customer);
             input.invoiceNumber.clear();
             numbered_documents::createInvoice(db(), input, &drawn);
         },
         QStringLiteral("state: Insufficient stock for Tea. Available: 7.0")},
        {"a receipt that fails", "payments",
         [&] { db().recordPayment(100, core::Clock::now(), credited, QStringLiteral("Cash"), cashIqd()); },
         QStringLiteral("state: FORCED_FAILURE")},
        {"an expense the empty cashbox cannot pay", nullptr,
         [&] {
             // No expense sequence was seeded above, so a leftover row of a new type would also
             // break the comparison here.
             ExpenseInput input;
             input.title = QStringLiteral("Rent");
             input.amount = 5000;
             input.walletId = cashIqd();
             db().addExpense(input);
         },
         QStringLiteral("state: Insufficient wallet balance")},
        {"a supplier return that fails", "supplier_returns",
         [&] {
             DatabaseService::SupplierReturnInput input;
             input.purchase = bill;
             input.items = {bought(product(*tea.id), 1, 100)};
             input.currency = QStringLiteral("IQD");
             db().createSupplierReturn(input);
         },
         QStringLiteral("state: FORCED_FAILURE")},
        {"a credit note that fails", "credit_notes",
         [&] {
             CreditNoteItem item;
             item.productId = tea.id;
             item.productName = tea.name;
             item.qty = 1;
             item.unitPrice = 300;
             db().createCreditNote(credited, {item}, {}, QStringLiteral("Damaged"), true);
         },
         QStringLiteral("state: FORCED_FAILURE")},
    };
    for (const Case &c : cases) {
        if (c.failingTable)
            failInsertsInto(QString::fromLatin1(c.failingTable));
        // Taken after the trigger is in place and right before the write, so a difference can come
        // only from the write itself.
        const QList<QVariantMap> before = sequences();
        const auto stored = snapshot();
        EXPECT_EQ(failure(c.write), c.error) << c.what;
        EXPECT_EQ(sequences(), before) << c.what;
        EXPECT_EQ(snapshot(), stored) << c.what;
        // The trigger has to go before the next case, which could otherwise fail for the wrong
        // reason.
        if (c.failingTable)
            sql::exec(raw(), QStringLiteral("DROP TRIGGER forced_failure_%1").arg(QString::fromLatin1(c.failingTable)));
    }

    // The next saved documents get the numbers the refused ones did not use.
    fund(cashIqd(), 1000);
    // The 200 pays for 2 pieces at 100. The 1000 funded above lets the wallet cover it, which it
    // could not do in the first case.
    PurchaseInput paid = purchase({bought(tea, 2, 100)}, 200, supplier);
    paid.referenceNumber.clear();
    paid.walletId = cashIqd();
    numbered_documents::createPurchase(db(), paid, &drawn);
    // Seeding drew number 1. Two purchases failed since then, and had either kept its number, this
    // one would be 3 or higher.
    EXPECT_EQ(drawn, QStringLiteral("PUR-2026-000002"));
    InvoiceInput sold = sale({line(product(*tea.id), 1, 300)}, 300);
    sold.invoiceNumber.clear();
    sold.walletId = cashIqd();
    const qint64 soldId = numbered_documents::createInvoice(db(), sold, &drawn);
    EXPECT_EQ(drawn, QStringLiteral("INV-2026-000002"));
    EXPECT_EQ(invoice(soldId).invoiceNo, drawn);
}

TEST_F(RefusedNumbers, ABlankNumberIsStillRefusedWhenNoneIsToBeDrawn)
{
    // Calls the service directly instead of numbered_documents, so no number is drawn and a blank
    // one is an argument error. Spaces alone count as blank.
    const Product tea = addProduct(QStringLiteral("Tea"), 5, 100, 300);
    PurchaseInput input = purchase({bought(tea, 1, 100)}, 0);
    input.referenceNumber = QStringLiteral("  ");
    EXPECT_EQ(failure([&] { db().createPurchase(input); }),
              QStringLiteral("argument: Purchase number, payment and exchange rate are invalid"));
    InvoiceInput sold = sale({line(tea, 1, 300)}, 0);
    sold.invoiceNumber.clear();
    EXPECT_EQ(failure([&] { db().createInvoice(sold); }),
              QStringLiteral("argument: Invoice number, payment and exchange rate are invalid"));
}
