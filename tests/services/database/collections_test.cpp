/*
 * Checks how one customer payment is spread over that customer's open invoices, and how a customer
 * is updated and archived. The payment tests start from the same three dues, call
 * recordCustomerPayment() and read the paid amounts back to see where the money went. They cover
 * the plain split, the amounts and arguments that are refused, and a due already closed by a
 * credit note. The split follows the age of the invoices, so the fixture fixes their dates itself.
 */
#include "corrections_fixture.h"

class Collections : public CorrectionsTest
{
protected:
    // Three credit invoices of the customer with dues 100, 50 and 30, oldest first.
    QList<qint64> threeDues(const Customer &buyer)
    {
        const Product milk = addProduct(QStringLiteral("Milk"), 100, 1);
        QList<qint64> ids;
        const double dues[] = {100, 50, 30};
        int day = 1;
        for (const double due : dues) {
            const qint64 id = db().createInvoice(sale({line(milk, 1, due)}, 0, QStringLiteral("Cash"), buyer));
            // Overwriting the date makes age independent of how fast the loop runs: day gives
            // 2026-02-01, then 02 and 03. The ids are returned in that order, so ids[0] is the
            // oldest. The pattern has room for one digit, enough for nine dues.
            sql::exec(raw(), QStringLiteral("UPDATE invoices SET date = ? WHERE id = ?"),
                      {QStringLiteral("2026-02-0%1T10:00:00.000").arg(day++), id});
            ids.append(id);
        }
        return ids;
    }
    double paidOf(qint64 id) { return invoice(id).paid; }
};

TEST_F(Collections, SpreadsOldestFirstUnderOneReceipt)
{
    const Customer buyer = addCustomer(QStringLiteral("Aso"));
    const QList<qint64> ids = threeDues(buyer);
    const QString receipt = db().recordCustomerPayment(120, QStringLiteral("IQD"), buyer, core::Clock::now(),
                                                       QStringLiteral("Cash"), QStringLiteral("note"),
                                                       QStringLiteral("bank 7"), std::nullopt);
    EXPECT_TRUE(receipt.startsWith(QStringLiteral("CR-")));
    // The 120 closes the oldest due with 100, leaves 20 for the second and nothing for the third.
    EXPECT_DOUBLE_EQ(paidOf(ids[0]), 100);
    EXPECT_DOUBLE_EQ(paidOf(ids[1]), 20);
    EXPECT_DOUBLE_EQ(paidOf(ids[2]), 0);
    // Both invoices that got money have their own payment and wallet row under the shared receipt
    // number, hence two of each. The untouched third adds none.
    EXPECT_EQ(count(QStringLiteral("payments"), QStringLiteral("reference = ?"), {receipt + QStringLiteral(" \u2022 bank 7")}), 2);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("type = 'collection' AND reference LIKE ?"),
                    {receipt + QStringLiteral(" \u2022 %")}),
              2);
}

TEST_F(Collections, ToleranceAndRefusals)
{
    const Customer buyer = addCustomer(QStringLiteral("Aso"));
    const QList<qint64> ids = threeDues(buyer);
    Customer noId;
    const auto collect = [&](double amount, const Customer &who, std::optional<qint64> wallet = std::nullopt,
                             const QString &currency = QStringLiteral("IQD")) {
        // The arguments are captured by copy because the call runs later, in the loop, when the
        // temporaries behind the reference parameters are gone.
        return [=, this] {
            db().recordCustomerPayment(amount, currency, who, core::Clock::now(), QStringLiteral("Cash"), {}, {}, wallet);
        };
    };
    // Taken after the dues exist, so any difference later comes from a refused call that still
    // wrote something.
    const auto before = snapshot();
    // The dues add up to 180, so 180.02 is too much. A zero amount and a currency without dues end
    // in the same message.
    const struct {
        const char *name;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"over the balance", collect(180.02, buyer), QStringLiteral("state: Amount is greater than customer balance")},
        {"no id", collect(10, noId), QStringLiteral("state: Customer has no id")},
        {"nothing", collect(0, buyer), QStringLiteral("state: No outstanding invoices for this customer")},
        {"other currency", collect(10, buyer, std::nullopt, QStringLiteral("USD")),
         QStringLiteral("state: No outstanding invoices for this customer")},
        {"wallet of another currency", collect(10, buyer, cashUsd()),
         QStringLiteral("state: Select an active IQD wallet. Wallet currencies cannot be mixed.")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(failure(c.call), c.message) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    // An excess of 0.005 is tolerated, and the last invoice is still paid 30, not more. This has
    // to follow the loop, since it changes the data the snapshot is compared with.
    collect(180.005, buyer)();
    EXPECT_DOUBLE_EQ(paidOf(ids[2]), 30);
}

TEST_F(Collections, CreditNotesThatReduceTheBalanceCloseAnInvoice)
{
    const Customer buyer = addCustomer(QStringLiteral("Aso"));
    const QList<qint64> ids = threeDues(buyer);
    // The note covers the full 100 of the oldest invoice and reduces the balance. That invoice is
    // then skipped with its paid amount still 0, and the 60 goes as 50 and 10 to the next two.
    sql::exec(raw(), QStringLiteral("INSERT INTO credit_notes(credit_no, invoice_id, invoice_no, customer_name, amount, reason, "
                                    "note, restore_stock, reduce_customer_balance, date) "
                                    "VALUES ('CN-1', ?, '', 'Aso', 100, '', '', 0, 1, '2026-03-01')"),
              {ids[0]});
    db().recordCustomerPayment(60, QStringLiteral("IQD"), buyer, core::Clock::now(), QStringLiteral("Cash"), {}, {}, std::nullopt);
    EXPECT_DOUBLE_EQ(paidOf(ids[0]), 0);
    EXPECT_DOUBLE_EQ(paidOf(ids[1]), 50);
    EXPECT_DOUBLE_EQ(paidOf(ids[2]), 10);
}

TEST_F(Collections, CustomerUpdateAndArchive)
{
    Customer buyer = addCustomer(QStringLiteral("Aso"), 0, 5, 30, QStringLiteral("USD"));
    buyer.name = QStringLiteral("Aso K");
    buyer.openingCurrency = QStringLiteral("IQD");
    db().updateCustomer(buyer);
    EXPECT_EQ(count(QStringLiteral("party_currency_vizivoro"), QStringLiteral("party_type = 'customer' AND party_id = ?"),
                    {*buyer.id}),
              2);
    db().deleteCustomer(*buyer.id);
    // An update of an unknown id throws, as the ghost shows below, so this call also proves that
    // the archived row still exists. It must not make the customer active again.
    db().updateCustomer(buyer);
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_active FROM customers WHERE id = ?"), {*buyer.id}).toInt(), 0);
    Customer ghost = buyer;
    ghost.id = 999;
    EXPECT_EQ(failure([&] { db().updateCustomer(ghost); }), QStringLiteral("state: Customer was not found."));
    EXPECT_EQ(failure([&] { db().updateCustomer(Customer()); }),
              QStringLiteral("argument: Customer ID is required for update."));
}
