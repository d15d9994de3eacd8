/*
 * Follows sales orders from draft through confirmation to fulfilment or cancellation, and checks
 * what is left behind when a step fails. Confirming reserves stock against other confirmed orders;
 * fulfilling writes a delivery note and an invoice, takes the stock and then closes the order. The
 * tests force a failure before the invoice exists and another after it, since the order goes back
 * to confirmed in the first case and stays processing in the second. In both, calling fulfilment
 * again finishes the work without a second invoice.
 */
#include "erp_fixture.h"

namespace {

class ErpSalesOrders : public ErpTest
{
public:
    // A credit limit high enough that the orders placed for this customer never reach it. Stock
    // starts at 10 phones, sold at 100 each, and the quantities in the tests are chosen around
    // that 10.
    Customer customer = addCustomer(QStringLiteral("Rawa"), 1000000);
    Product phone = addProduct(QStringLiteral("Phone"), 10, 50, 100);

    qint64 order(double qty, double factor = 1, const Customer &buyer = {})
    {
        // A default-constructed buyer has no id, so the fixture's customer is used. The order
        // comes back as a draft and reserves nothing until it is confirmed.
        return erp.createSalesOrder(QStringLiteral("Owner"), QStringLiteral("iqd"), buyer.id ? buyer : customer,
                                    {line(phone, qty, 100, {}, factor)}, {}, 0, 1, 0);
    }
    QString status(qint64 id)
    {
        return scalar(QStringLiteral("SELECT status FROM sales_orders WHERE id = ?"), {id}).toString();
    }
};

TEST_F(ErpSalesOrders, AvailableToPromiseCountsOtherConfirmedOrders)
{
    erp.confirmSalesOrder(order(6), QStringLiteral("Owner"));
    order(100); // a draft does not count
    // With 6 of 10 promised, 4 are left. 5 is too many, 2 with factor 3 is 2 * 3 = 6 base units
    // and also too many, and 4 fits exactly. The accepted case stands last because it uses up what
    // remains.
    const struct {
        double qty;
        double factor;
        const char *error;
    } cases[] = {
        {5, 1, "state: Insufficient available-to-promise stock for Phone"},
        {2, 3, "state: Insufficient available-to-promise stock for Phone"}, // 6 base units
        {4, 1, "no failure"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.qty);
        const qint64 id = order(c.qty, c.factor);
        EXPECT_EQ(failure([&] { erp.confirmSalesOrder(id, QStringLiteral("Owner")); }), QString::fromLatin1(c.error));
    }
    // All 10 units are promised by now, yet the error is about the actor, so the actor is checked
    // before the stock.
    EXPECT_EQ(failure([&] { erp.confirmSalesOrder(order(1), QStringLiteral(" ")); }),
              QStringLiteral("argument: Actor is required"));
}

TEST_F(ErpSalesOrders, FulfilmentInvoicesOnceAndAuditsEachStep)
{
    const qint64 id = order(3);
    erp.confirmSalesOrder(id, QStringLiteral("Owner"));
    // Either kind of evidence is enough: the next call passes just the fourth argument, later
    // tests just the third. With both empty the call is refused and the order can still be
    // fulfilled afterwards.
    EXPECT_EQ(failure([&] { erp.fulfillSalesOrder(QStringLiteral("Owner"), id, {}, {}); }),
              QStringLiteral("argument: Actor, payment and delivery evidence are required"));
    const qint64 invoice = erp.fulfillSalesOrder(QStringLiteral("Owner"), id, {}, QStringLiteral("Karwan"));
    EXPECT_EQ(status(id), QStringLiteral("fulfilled"));
    EXPECT_DOUBLE_EQ(stockOf(*phone.id), 7);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT invoice_no FROM invoices WHERE id = ?"), {invoice})
                    .toString().startsWith(QStringLiteral("SOI-2025-")));
    // Three calls have succeeded on this order: create, confirm and fulfil. The refused fulfilment
    // left no entry.
    EXPECT_EQ(count(QStringLiteral("admin_action_log"), QStringLiteral("entity_type = 'sales_order'")), 3);
    EXPECT_EQ(failure([&] { erp.cancelSalesOrder(id, QStringLiteral("Owner"), QStringLiteral("changed mind")); }),
              QStringLiteral("state: This sales order cannot be cancelled"));
}

TEST_F(ErpSalesOrders, ARefusedInvoiceReturnsTheOrderAndTheRetryReusesItsNumbers)
{
    const Customer tight = addCustomer(QStringLiteral("Tight"), 100);
    // 2 * 100 = 200 exceeds the limit of 100. Confirmation does not object; the limit is enforced
    // when fulfilment creates the invoice.
    const qint64 id = order(2, 1, tight);
    erp.confirmSalesOrder(id, QStringLiteral("Owner"));
    EXPECT_EQ(failure([&] { erp.fulfillSalesOrder(QStringLiteral("Owner"), id, QStringLiteral("SIG-1"), {}); }),
              QStringLiteral("state: Customer credit limit would be exceeded"));
    EXPECT_EQ(status(id), QStringLiteral("confirmed"));
    // The delivery note outlives the failure and keeps the reason and the invoice number already
    // drawn. It is read before the retry so that the number can be compared afterwards.
    const QVariantMap note = row(QStringLiteral("SELECT * FROM delivery_notes WHERE sales_order_id = ?"), {id});
    EXPECT_EQ(note.value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(note.value(QStringLiteral("failure_reason")).toString(),
              QStringLiteral("Bad state: Customer credit limit would be exceeded"));
    EXPECT_DOUBLE_EQ(stockOf(*phone.id), 10);

    // The limit is stored in two tables and both are changed. With 0 the same order of 200 goes
    // through, so 0 means no limit, not a limit of nothing.
    sql::exec(raw(), QStringLiteral("UPDATE party_currency_vizivoro SET credit_limit = 0 WHERE party_id = ?"), {*tight.id});
    sql::exec(raw(), QStringLiteral("UPDATE customers SET credit_limit = 0 WHERE id = ?"), {*tight.id});
    const qint64 invoice = erp.fulfillSalesOrder(QStringLiteral("Owner"), id, QStringLiteral("SIG-1"), {});
    EXPECT_EQ(scalar(QStringLiteral("SELECT invoice_no FROM invoices WHERE id = ?"), {invoice}).toString(),
              note.value(QStringLiteral("invoice_no")).toString());
    EXPECT_EQ(count(QStringLiteral("delivery_notes"), QStringLiteral("sales_order_id = ?"), {id}), 1);
}

TEST_F(ErpSalesOrders, AFailedCloseKeepsTheOrderProcessingAndOnlyTheCloseIsRetried)
{
    const qint64 id = order(2);
    erp.confirmSalesOrder(id, QStringLiteral("Owner"));
    // Makes updates of the order's items fail, which hits fulfilment after the invoice has been
    // written. From then on the order can be neither returned to confirmed nor cancelled, as the
    // goods are already billed.
    failUpdatesOf(QStringLiteral("sales_order_items"));
    EXPECT_EQ(failure([&] { erp.fulfillSalesOrder(QStringLiteral("Owner"), id, QStringLiteral("SIG"), {}); }),
              QStringLiteral("state: FORCED_FAILURE"));
    EXPECT_EQ(status(id), QStringLiteral("processing"));
    EXPECT_EQ(count(QStringLiteral("invoices")), 1);
    EXPECT_EQ(failure([&] { erp.cancelSalesOrder(id, QStringLiteral("Owner"), QStringLiteral("cancel it now")); }),
              QStringLiteral("state: This sales order cannot be cancelled"));
    // Still promised: another order for the remaining stock plus one is refused.
    const qint64 other = order(7);
    EXPECT_EQ(failure([&] { erp.confirmSalesOrder(other, QStringLiteral("Owner")); }),
              QStringLiteral("state: Insufficient available-to-promise stock for Phone"));

    // The trigger has to go before the retry, or the close would fail again. Stock ends at 8, not
    // 6, so the goods are not taken twice.
    sql::exec(raw(), QStringLiteral("DROP TRIGGER forced_update_failure_sales_order_items"));
    erp.fulfillSalesOrder(QStringLiteral("Owner"), id, QStringLiteral("SIG"), {});
    EXPECT_EQ(status(id), QStringLiteral("fulfilled"));
    EXPECT_EQ(count(QStringLiteral("invoices")), 1);
    EXPECT_DOUBLE_EQ(stockOf(*phone.id), 8);
}

TEST_F(ErpSalesOrders, CancellationNeedsADetailedReasonAndOrdersStayInTheirScope)
{
    const qint64 id = order(1);
    // Seven characters are too few; the same call with eight is accepted below.
    EXPECT_EQ(failure([&] { erp.cancelSalesOrder(id, QStringLiteral("Owner"), QStringLiteral("1234567")); }),
              QStringLiteral("argument: Actor and a detailed cancellation reason are required"));
    sql::exec(raw(), QStringLiteral("INSERT INTO enterprise_branches(company_id, code, name, created_at) VALUES (1, 'BR2', 'B', 't')"));
    // Moves the session to the new branch. The order belongs to the first one, so it vanishes from
    // the list and a cancellation with a valid reason is refused until the setting is put back to
    // 1.
    db().saveSetting(QStringLiteral("enterprise_active_branch_id"), QString::number(sql::lastInsertId(raw())));
    EXPECT_TRUE(erp.salesOrders().isEmpty());
    EXPECT_EQ(failure([&] { erp.cancelSalesOrder(id, QStringLiteral("Owner"), QStringLiteral("12345678")); }),
              QStringLiteral("state: This sales order cannot be cancelled"));
    db().saveSetting(QStringLiteral("enterprise_active_branch_id"), QStringLiteral("1"));
    erp.cancelSalesOrder(id, QStringLiteral("Owner"), QStringLiteral("12345678"));
    EXPECT_EQ(status(id), QStringLiteral("cancelled"));
}

} // namespace
