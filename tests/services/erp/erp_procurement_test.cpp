/*
 * Follows a purchase order through approval, goods receipt, supplier bill, three-way match and
 * posting, with the refusals at each stage. Status decides what may happen next: a draft is
 * submitted, then approved, then received against, and a bill is matched before it is posted.
 * Receipts record quantities but move no stock; lots, stock and the supplier debt appear when a
 * matched bill is posted as a purchase. Landed costs have to be added before that point, since
 * they change the unit costs being posted. Refusals are compared as text, with "argument" for bad
 * input and "state" for a document in the wrong condition.
 */
#include "erp_fixture.h"

namespace {

class ErpProcurement : public ErpTest
{
public:
    Supplier supplier = addSupplier(QStringLiteral("Acme Trading"));
    // Both products start with no stock, so any quantity found later comes from a posted bill.
    Product cable = addProduct(QStringLiteral("Cable"), 0, 10, 20);
    Product plug = addProduct(QStringLiteral("Plug"), 0, 15, 30);

    QString orderStatus(qint64 id)
    {
        return scalar(QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), {id}).toString();
    }
};

TEST_F(ErpProcurement, OrderAmountsClampDiscountAndTaxRate)
{
    // The subtotal is 10 x 10 = 100 in all four cases. Tax is taken on what remains after the
    // discount, and out-of-range values are pulled back to their limits instead of being refused.
    const struct {
        double discount;
        double taxRate;
        double tax;
        double total;
    } cases[] = {
        {10, 10, 9, 99},       // 100 - 10 = 90, tax 9
        {150, 10, 0, 0},       // discount above the subtotal
        {0, 150, 100, 200},    // rate applied as 100
        {0, -5, 0, 100},       // negative rate as 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.discount);
        const qint64 id = erp.createPurchaseOrder(QStringLiteral("Owner"), QStringLiteral("IQD"), {bought(cable, 10, 10)},
                                                  QStringLiteral(" note "), supplier, c.discount, 1, c.taxRate);
        const QVariantMap order = row(QStringLiteral("SELECT * FROM purchase_orders WHERE id = ?"), {id});
        EXPECT_DOUBLE_EQ(order.value(QStringLiteral("subtotal")).toDouble(), 100);
        EXPECT_DOUBLE_EQ(order.value(QStringLiteral("tax")).toDouble(), c.tax);
        EXPECT_DOUBLE_EQ(order.value(QStringLiteral("total")).toDouble(), c.total);
        EXPECT_EQ(order.value(QStringLiteral("note")).toString(), QStringLiteral("note"));
        EXPECT_EQ(order.value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
    }
}

TEST_F(ErpProcurement, OrderArgumentsAreCheckedBeforeAnythingIsWritten)
{
    // A Supplier that was never stored, used to trigger the first refusal.
    Supplier unsaved;
    const struct {
        const char *name;
        std::function<void()> call;
        const char *error;
    } cases[] = {
        {"unsaved supplier",
         [&] { erp.createPurchaseOrder({}, QStringLiteral("IQD"), {bought(cable, 1, 1)}, {}, unsaved, 0, 1, 0); },
         "argument: A saved supplier is required"},
        {"no lines", [&] { erp.createPurchaseOrder({}, QStringLiteral("IQD"), {}, {}, supplier, 0, 1, 0); },
         "argument: At least one item is required"},
        {"zero rate",
         [&] { erp.createPurchaseOrder({}, QStringLiteral("IQD"), {bought(cable, 1, 1)}, {}, supplier, 0, 0, 0); },
         "argument: Exchange rate must be positive"},
        {"zero quantity",
         [&] { erp.createPurchaseOrder({}, QStringLiteral("IQD"), {bought(cable, 0, 1)}, {}, supplier, 0, 1, 0); },
         "argument: Every purchase order line must be valid"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.call), QString::fromLatin1(c.error));
    }
    // Counted before the valid order below is created, so a single row here would come from a
    // refused call.
    EXPECT_EQ(count(QStringLiteral("purchase_orders")), 0);
    // A free line (unit cost 0) is a valid line.
    EXPECT_GT(erp.createPurchaseOrder({}, QStringLiteral("IQD"), {bought(cable, 1, 0)}, {}, supplier, 0, 1, 0), 0);
}

TEST_F(ErpProcurement, ApprovalFollowsTheStatusTableAndRecordsTheActor)
{
    const qint64 id = erp.createPurchaseOrder(QStringLiteral("Owner"), QStringLiteral("IQD"), {bought(cable, 1, 1)}, {},
                                              supplier, 0, 1, 0);
    // A draft cannot be decided. The refusal leaves the order a draft, so the submit that follows
    // still works.
    EXPECT_EQ(failure([&] { erp.approvePurchaseOrder(id, QStringLiteral("Owner"), true); }),
              QStringLiteral("state: Only a submitted purchase order can be decided"));
    erp.submitPurchaseOrder(id);
    EXPECT_EQ(failure([&] { erp.submitPurchaseOrder(id); }),
              QStringLiteral("state: Only a draft purchase order can be submitted"));
    // The reason is trimmed before the check, so two blanks count as none. The order remains
    // submitted and can still be approved.
    EXPECT_EQ(failure([&] { erp.approvePurchaseOrder(id, QStringLiteral("Shilan"), false, QStringLiteral("  ")); }),
              QStringLiteral("argument: A rejection reason is required"));
    erp.approvePurchaseOrder(id, QStringLiteral(" Shilan "), true);
    EXPECT_EQ(orderStatus(id), QStringLiteral("approved"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT approved_by FROM purchase_orders WHERE id = ?"), {id}).toString(),
              QStringLiteral("Shilan"));
    EXPECT_EQ(failure([&] { erp.approvePurchaseOrder(id, QStringLiteral("Shilan"), false, QStringLiteral("late")); }),
              QStringLiteral("state: Only a submitted purchase order can be decided"));

    QStringList trail;
    for (const QVariantMap &event : erp.approvalEvents(QStringLiteral("purchase_order"), id))
        trail << event.value(QStringLiteral("action")).toString() + QLatin1Char(':')
                + event.value(QStringLiteral("actor")).toString();
    // The refused attempts above leave no events, so the trail holds just the three steps that
    // succeeded. The submit call names no actor and is recorded under Manager; the approver's name
    // is stored trimmed.
    EXPECT_EQ(trail, (QStringList{QStringLiteral("created:Owner"), QStringLiteral("submitted:Manager"),
                                  QStringLiteral("approved:Shilan")}));
}

TEST_F(ErpProcurement, ReceiptsBoundTheOpenQuantityAndMoveNoStock)
{
    const qint64 order = approvedOrder(supplier, {bought(cable, 10, 10)});
    const qint64 line = orderLineIds(order).first();

    // 10.001 is over the open 10 by more than the tolerance, whereas an excess of 0.00005 passes
    // further down.
    EXPECT_EQ(failure([&] { erp.receiveGoods({}, {accepted(line, 10.001)}, order, mainWarehouse()); }),
              QStringLiteral("state: Received quantity exceeds the open purchase order quantity"));
    const qint64 inactive = addWarehouse(QStringLiteral("OLD"));
    sql::exec(raw(), QStringLiteral("UPDATE warehouses SET is_active = 0 WHERE id = ?"), {inactive});
    EXPECT_EQ(failure([&] { erp.receiveGoods({}, {accepted(line, 1)}, order, inactive); }),
              QStringLiteral("state: Warehouse was not found or is inactive"));
    // Neither refusal may use up a receipt number, so no counter row exists yet.
    EXPECT_EQ(count(QStringLiteral("document_sequences"), QStringLiteral("document_type LIKE 'erp_goods_receipt%'")), 0);

    // 6 accepted and 4 rejected leave 4 open.
    erp.receiveGoods(QStringLiteral("Owner"), {accepted(line, 6, 4)}, order, mainWarehouse());
    EXPECT_EQ(orderStatus(order), QStringLiteral("partially_received"));
    // Accepted goods alone raise received_qty, so the 4 rejected pieces can be delivered again.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT received_qty FROM purchase_order_items WHERE id = ?"), {line}).toDouble(), 6);
    // Accepted and rejected are added up within one receipt: 4 + 0.01 is more than the open 4,
    // even though the accepted part alone would fit.
    EXPECT_EQ(failure([&] { erp.receiveGoods({}, {accepted(line, 4, 0.01)}, order, mainWarehouse()); }),
              QStringLiteral("state: Received quantity exceeds the open purchase order quantity"));
    // Two lines on one order line are bounded together; the exact open quantity plus a hair passes.
    EXPECT_EQ(failure([&] { erp.receiveGoods({}, {accepted(line, 2), accepted(line, 2.5)}, order, mainWarehouse()); }),
              QStringLiteral("state: Received quantity exceeds the open purchase order quantity"));
    // 6 + 4.00005 covers the ordered 10, which moves the order to received. From then on a receipt
    // is refused because of the status, before any quantity matters.
    erp.receiveGoods(QStringLiteral("Owner"), {accepted(line, 4.00005)}, order, mainWarehouse());
    EXPECT_EQ(orderStatus(order), QStringLiteral("received"));
    EXPECT_EQ(failure([&] { erp.receiveGoods({}, {accepted(line, 1)}, order, mainWarehouse()); }),
              QStringLiteral("state: Goods can only be received against an approved purchase order"));

    // Stock and lots are still empty after two receipts, because they are written when the bill is
    // posted.
    EXPECT_DOUBLE_EQ(stockOf(*cable.id), 0);
    EXPECT_EQ(count(QStringLiteral("inventory_lots")), 0);
}

TEST_F(ErpProcurement, AnAllRejectedReceiptIsStoredWithoutReceivingAnything)
{
    const qint64 order = approvedOrder(supplier, {bought(cable, 10, 10)});
    const qint64 line = orderLineIds(order).first();
    erp.receiveGoods({}, {accepted(line, 0, 3)}, order, mainWarehouse());
    // The status moves on although nothing was accepted, so partially_received does not imply that
    // received_qty is above 0.
    EXPECT_EQ(orderStatus(order), QStringLiteral("partially_received"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT received_qty FROM purchase_order_items WHERE id = ?"), {line}).toDouble(), 0);
    // A rejected quantity alone is enough for a valid line; 0 accepted and 0 rejected is not.
    EXPECT_EQ(failure([&] { erp.receiveGoods({}, {accepted(line, 0, 0)}, order, mainWarehouse()); }),
              QStringLiteral("argument: Receipt quantities must be positive"));
}

TEST_F(ErpProcurement, ThreeWayMatchChecksAcceptedQuantityAndPrice)
{
    // The price variance is measured against the ordered cost: 10.21 against 10 is 0.21 / 10 =
    // 2.10%, over the limit of 2%, while 10.20 sits on the limit and passes. An ordered cost of 0
    // leaves nothing to divide by, so any charge on a free line is reported as 100%.
    const struct {
        const char *name;
        double received;
        double billedQty;
        double billedCost;
        double orderedCost;
        QStringList exceptions;
    } cases[] = {
        {"exact", 5, 5, 10, 10, {}},
        {"2 percent passes", 5, 5, 10.20, 10, {}},
        {"2.1 percent fails", 5, 5, 10.21, 10, {QStringLiteral("Cable: price variance 2.10%")}},
        {"5 percent", 5, 5, 10.50, 10, {QStringLiteral("Cable: price variance 5.00%")}},
        {"more than accepted", 4, 5, 10, 10, {QStringLiteral("Cable: billed quantity exceeds accepted GRN quantity")}},
        {"free line billed free", 5, 5, 0, 0, {}},
        {"free line billed", 5, 5, 0.01, 0, {QStringLiteral("Cable: price variance 100.00%")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh order per case keeps the quantities billed in one case from counting in the
        // next.
        const qint64 order = approvedOrder(supplier, {bought(cable, 10, c.orderedCost)});
        const qint64 line = orderLineIds(order).first();
        // One more piece is delivered but rejected each time. In the case with 4 accepted, 5
        // pieces arrived, yet a bill for 5 must fail because rejected goods cannot be billed.
        erp.receiveGoods({}, {accepted(line, c.received, 1)}, order, mainWarehouse());
        const qint64 bill = erp.createSupplierBill({billed(line, c.billedQty, c.billedCost)}, order, {}, 0, 0);
        const QVariantMap result = erp.matchSupplierBill(bill);
        EXPECT_EQ(result.value(QStringLiteral("exceptions")).toStringList(), c.exceptions);
        // The returned result and the stored row must tell the same story: no exceptions means
        // matched, otherwise the bill is set to exception and its note holds the messages, one per
        // line.
        EXPECT_EQ(result.value(QStringLiteral("matched")).toBool(), c.exceptions.isEmpty());
        const QVariantMap stored = row(QStringLiteral("SELECT status, match_status, match_note FROM supplier_bills WHERE id = ?"),
                                       {bill});
        EXPECT_EQ(stored.value(QStringLiteral("status")).toString(),
                  c.exceptions.isEmpty() ? QStringLiteral("matched") : QStringLiteral("exception"));
        EXPECT_EQ(stored.value(QStringLiteral("match_note")).toString(), c.exceptions.join(QLatin1Char('\n')));
    }
}

TEST_F(ErpProcurement, BillLinesAreCheckedAndTheSupplierNumberBecomesTheBillNumber)
{
    const qint64 order = approvedOrder(supplier, {bought(cable, 10, 10)});
    const qint64 line = orderLineIds(order).first();
    EXPECT_EQ(failure([&] { erp.createSupplierBill({}, order, {}, 0, 0); }),
              QStringLiteral("argument: At least one supplier bill line is required"));
    // The two lines would fit the ordered 10 together; they are refused because they name the same
    // order line.
    EXPECT_EQ(failure([&] { erp.createSupplierBill({billed(line, 1, 1), billed(line, 1, 1)}, order, {}, 0, 0); }),
              QStringLiteral("argument: A purchase order line cannot be billed twice in one bill"));
    EXPECT_EQ(failure([&] { erp.createSupplierBill({billed(999, 1, 1)}, order, {}, 0, 0); }),
              QStringLiteral("state: Purchase order line was not found"));
    EXPECT_EQ(count(QStringLiteral("supplier_bills")), 0);
    const auto billNo = [&](qint64 id) {
        return scalar(QStringLiteral("SELECT bill_no FROM supplier_bills WHERE id = ?"), {id}).toString();
    };

    // A blank number draws SB-…; a given one is trimmed and used, and the counter still advances.
    EXPECT_EQ(billNo(erp.createSupplierBill({billed(line, 1, 10)}, order, QStringLiteral("   "), 0, 0)),
              QStringLiteral("SB-2025-000001"));
    // INV-77 replaces the drawn SB-2025-000002, which is why the next unnamed bill is 000003 and
    // the series shows a gap.
    const qint64 named = erp.createSupplierBill({billed(line, 1, 10)}, order, QStringLiteral("  INV-77  "), 0, 0);
    EXPECT_EQ(billNo(named), QStringLiteral("INV-77"));
    EXPECT_EQ(billNo(erp.createSupplierBill({billed(line, 1, 10)}, order, {}, 0, 0)), QStringLiteral("SB-2025-000003"));

    // A number another bill carries, even one of another supplier or a voided one, is refused and
    // nothing is written.
    erp.voidSupplierBill(named, QStringLiteral("Owner"), QStringLiteral("wrong price"));
    const Supplier other = addSupplier(QStringLiteral("Other"));
    const qint64 otherOrder = approvedOrder(other, {bought(cable, 1, 10)});
    const int bills = count(QStringLiteral("supplier_bills"));
    // The same number is tried on an order of the same supplier and on one of another, with a
    // leading blank to show that trimming comes before the comparison.
    for (qint64 target : {order, otherOrder}) {
        EXPECT_EQ(failure([&] {
                      erp.createSupplierBill({billed(orderLineIds(target).first(), 1, 10)}, target,
                                             QStringLiteral(" INV-77"), 0, 0);
                  }),
                  QStringLiteral("state: This bill number is already recorded"));
    }
    EXPECT_EQ(count(QStringLiteral("supplier_bills")), bills);
    // The two refused bills did not move the counter, so this one follows 000003 directly.
    EXPECT_EQ(billNo(erp.createSupplierBill({billed(line, 1, 10)}, order, {}, 0, 0)), QStringLiteral("SB-2025-000004"));
}

TEST(ErpLandedCost, AllocationGivesTheRemainderToTheLastLine)
{
    // The weights add up to 200, so the first line gets 20 x 50 / 200 = 5 and the last takes what
    // is left, 15.
    const QList<double> byValue = ErpService::_allocate(20, {50, 150});
    EXPECT_DOUBLE_EQ(byValue.at(0), 5);
    EXPECT_DOUBLE_EQ(byValue.at(1), 15);
    // A third of 10 has no exact binary form. Giving the last line the remainder makes the
    // portions add up to 10 again, where three separate divisions could drift.
    const QList<double> equal = ErpService::_allocate(10, {1, 1, 1});
    EXPECT_DOUBLE_EQ(equal.at(0) + equal.at(1) + equal.at(2), 10);
    EXPECT_NEAR(equal.at(0), 10.0 / 3, 1e-12);
    // Weights that add up to 0 cannot be used as a divisor, so the amount is split evenly: 9 / 3 =
    // 3.
    const QList<double> zeroWeights = ErpService::_allocate(9, {0, 0, 0});
    EXPECT_DOUBLE_EQ(zeroWeights.at(0), 3);
    EXPECT_DOUBLE_EQ(zeroWeights.at(2), 3);
}

TEST_F(ErpProcurement, LandedCostEntersTheUnitCostsAndTheSupplierDebt)
{
    // Freight of 20 by value over 10 x 5 and 10 x 15: portions 5 and 15, unit costs 5.5 and 16.5;
    // the bill's tax rate applies to the freight too.
    const struct {
        // Goods of 50 + 150 and freight of 20 make 220. At 10 percent the tax is 22 and the total
        // 242; without the freight in the base it would be 20.
        double taxRate;
        double tax;
        double total;
    } cases[] = {{0, 0, 220}, {10, 22, 242}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.taxRate);
        const qint64 order = approvedOrder(supplier, {bought(cable, 10, 5), bought(plug, 10, 15)}, c.taxRate);
        const QList<qint64> lines = orderLineIds(order);
        erp.receiveGoods({}, {accepted(lines.at(0), 10), accepted(lines.at(1), 10)}, order, mainWarehouse());
        const qint64 bill = erp.createSupplierBill({billed(lines.at(0), 10, 5), billed(lines.at(1), 10, 15)}, order, {}, 0,
                                                   c.taxRate);
        // Has to happen before posting. Until then the cost is a draft without influence on the
        // purchase; posting spreads it over the lines and sets it to posted.
        const qint64 cost = erp.addLandedCost(QStringLiteral("value"), QStringLiteral(" Freight "), QStringLiteral("IQD"),
                                              bill, 20);
        const QVariantMap landed = row(QStringLiteral("SELECT * FROM landed_costs WHERE id = ?"), {cost});
        EXPECT_EQ(landed.value(QStringLiteral("cost_type")).toString(), QStringLiteral("Freight"));
        EXPECT_EQ(landed.value(QStringLiteral("status")).toString(), QStringLiteral("draft"));
        EXPECT_DOUBLE_EQ(landed.value(QStringLiteral("exchange_rate")).toDouble(), 1);
        ASSERT_TRUE(erp.matchSupplierBill(bill).value(QStringLiteral("matched")).toBool());
        // Taken inside the loop and before posting, so the later comparison covers this posting
        // alone.
        const QMap<qint64, double> walletsBefore = db().getWalletBalances();

        const qint64 purchase = erp.postMatchedSupplierBill(bill);
        const QList<QVariantMap> trail = erp.approvalEvents(QStringLiteral("supplier_bill"), bill);
        ASSERT_FALSE(trail.isEmpty());
        // No actor is passed to the posting, so the last event carries the default name Manager.
        EXPECT_EQ(trail.last().value(QStringLiteral("actor")).toString(), QStringLiteral("Manager"));
        const QList<QVariantMap> items = sql::select(raw(), QStringLiteral("SELECT unit_cost FROM purchase_items "
                                                                           "WHERE purchase_id = ? ORDER BY id"), {purchase});
        ASSERT_EQ(items.size(), 2);
        // (50 + 5) / 10 = 5.5 and (150 + 15) / 10 = 16.5. The cable's cost price, 10 at the start,
        // follows the landed unit cost and not the billed price of 5.
        EXPECT_DOUBLE_EQ(items.at(0).value(QStringLiteral("unit_cost")).toDouble(), 5.5);
        EXPECT_DOUBLE_EQ(items.at(1).value(QStringLiteral("unit_cost")).toDouble(), 16.5);
        EXPECT_DOUBLE_EQ(row(QStringLiteral("SELECT cost_price FROM products WHERE id = ?"), {*cable.id})
                             .value(QStringLiteral("cost_price")).toDouble(), 5.5);

        // A credit purchase: the whole total, freight included, is owed to the supplier; no wallet moves.
        const QVariantMap stored = row(QStringLiteral("SELECT total, tax, paid, payment_method FROM purchases WHERE id = ?"),
                                       {purchase});
        EXPECT_NEAR(stored.value(QStringLiteral("tax")).toDouble(), c.tax, 1e-9);
        EXPECT_NEAR(stored.value(QStringLiteral("total")).toDouble(), c.total, 1e-9);
        EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("paid")).toDouble(), 0);
        EXPECT_EQ(stored.value(QStringLiteral("payment_method")).toString(), QStringLiteral("Credit"));
        EXPECT_EQ(db().getWalletBalances(), walletsBefore);

        const QList<QVariantMap> portions = sql::select(
            raw(), QStringLiteral("SELECT base_amount, allocated_amount FROM landed_cost_allocations WHERE landed_cost_id = ? "
                                  "ORDER BY id"),
            {cost});
        // One allocation row per bill line, with the line value as base amount: 10 x 5 = 50 and 10
        // x 15 = 150.
        ASSERT_EQ(portions.size(), 2);
        EXPECT_DOUBLE_EQ(portions.at(0).value(QStringLiteral("base_amount")).toDouble(), 50);
        EXPECT_DOUBLE_EQ(portions.at(0).value(QStringLiteral("allocated_amount")).toDouble(), 5);
        EXPECT_DOUBLE_EQ(portions.at(1).value(QStringLiteral("base_amount")).toDouble(), 150);
        EXPECT_DOUBLE_EQ(portions.at(1).value(QStringLiteral("allocated_amount")).toDouble(), 15);
        EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM landed_costs WHERE id = ?"), {cost}).toString(),
                  QStringLiteral("posted"));
        EXPECT_TRUE(db().validateAccountingIntegrity().isEmpty());
    }
}

TEST_F(ErpProcurement, LandedCostArgumentsAndTheLockAfterPosting)
{
    const qint64 order = approvedOrder(supplier, {bought(cable, 2, 5)});
    const qint64 line = orderLineIds(order).first();
    erp.receiveGoods({}, {accepted(line, 2)}, order, mainWarehouse());
    const qint64 bill = erp.createSupplierBill({billed(line, 2, 5)}, order, {}, 0, 0);
    // Zero, negative, an unknown basis and a missing bill are refused one at a time. The bill
    // itself is valid and unposted, so no refusal here comes from its status.
    const struct {
        const char *basis;
        double amount;
        qint64 bill;
        const char *error;
    } cases[] = {
        {"value", 0, bill, "argument: Landed cost and exchange rate must be positive"},
        {"value", -3, bill, "argument: Landed cost and exchange rate must be positive"},
        {"weight", 5, bill, "argument: Unsupported landed-cost allocation basis"},
        {"equal", 5, 9999, "state: Supplier bill was not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.basis);
        EXPECT_EQ(failure([&] { erp.addLandedCost(QLatin1String(c.basis), {}, QStringLiteral("IQD"), c.bill, c.amount); }),
                  QString::fromLatin1(c.error));
    }
    EXPECT_EQ(count(QStringLiteral("landed_costs")), 0);
    erp.matchSupplierBill(bill);
    erp.postMatchedSupplierBill(bill);
    // The unit costs are already in the purchase and the lots, so a later cost is refused and the
    // purchase keeps its figures.
    EXPECT_EQ(failure([&] { erp.addLandedCost(QStringLiteral("value"), {}, QStringLiteral("IQD"), bill, 5); }),
              QStringLiteral("state: Landed cost is locked after posting"));
    EXPECT_EQ(failure([&] { erp.voidSupplierBill(bill, {}, QStringLiteral("late")); }),
              QStringLiteral("state: Only an unposted supplier bill can be voided"));
    // The bill is posted, yet the answer is about the missing reason: the arguments are checked
    // before the status.
    EXPECT_EQ(failure([&] { erp.voidSupplierBill(bill, {}, QStringLiteral(" ")); }),
              QStringLiteral("argument: A void reason is required"));
}

TEST_F(ErpProcurement, PostingLotsEachReceiptLineOnceAcrossWarehouses)
{
    const qint64 second = addWarehouse(QStringLiteral("W2"));
    const qint64 order = approvedOrder(supplier, {bought(cable, 10, 4)});
    const qint64 line = orderLineIds(order).first();
    // Of the 10 ordered, 3 go to the main warehouse without a lot number and 7 to the second as
    // LOT-B. The clock moves on in between, so the receipts carry different times.
    const qint64 firstReceipt = erp.receiveGoods({}, {accepted(line, 3)}, order, mainWarehouse());
    erpClock.advance(std::chrono::minutes(5));
    const qint64 secondReceipt = erp.receiveGoods({}, {accepted(line, 7, 0, QStringLiteral("LOT-B"))}, order, second);

    // The 8 billed units use up the receipt lines in order: all 3 of the first, then 5 of the 7 on
    // the second. The lots are made for those quantities, not for what was delivered.
    const qint64 bill = erp.createSupplierBill({billed(line, 8, 4)}, order, {}, 0, 0);
    erp.matchSupplierBill(bill);
    const qint64 purchase = erp.postMatchedSupplierBill(bill);
    // Posting again returns the same purchase and creates no second one, so a repeated call does
    // not double the stock or the debt.
    EXPECT_EQ(erp.postMatchedSupplierBill(bill), purchase);
    EXPECT_EQ(count(QStringLiteral("purchases")), 1);

    const qint64 firstLine = scalar(QStringLiteral("SELECT id FROM goods_receipt_items WHERE goods_receipt_id = ?"),
                                    {firstReceipt}).toLongLong();
    // A receipt line without a lot number gets one built from the receipt id and the line id.
    const QString generated = QStringLiteral("GRN-%1-%2").arg(firstReceipt).arg(firstLine);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT quantity_available FROM inventory_lots WHERE lot_no = ?"), {generated}).toDouble(), 3);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT quantity_available FROM inventory_lots WHERE lot_no = 'LOT-B'")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(warehouseQty(mainWarehouse(), *cable.id), 3);
    EXPECT_DOUBLE_EQ(warehouseQty(second, *cable.id), 5);
    EXPECT_DOUBLE_EQ(stockOf(*cable.id), 8);
    // All 10 units have arrived but 8 are billed, so the order is received and not yet closed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), {order}).toString(),
              QStringLiteral("received"));

    // A transfer of the lot copies it; the next bill still finds the 2 left on the second receipt line.
    erp.transferStock({}, second, *cable.id, mainWarehouse(), 5);
    const qint64 bill2 = erp.createSupplierBill({billed(line, 2, 4)}, order, {}, 0, 0);
    erp.matchSupplierBill(bill2);
    erp.postMatchedSupplierBill(bill2);
    Q_UNUSED(secondReceipt);
    // LOT-B now exists in both warehouses, so the query has to name one. The transfer took it to 0
    // and the second bill brings it to 2.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT quantity_available FROM inventory_lots WHERE lot_no = 'LOT-B' "
                                           "AND warehouse_id = ?"), {second}).toDouble(), 2);
    // Received and billed quantities have both reached 10, which closes the order.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), {order}).toString(),
              QStringLiteral("closed"));
    EXPECT_TRUE(db().validateAccountingIntegrity().isEmpty());
}

TEST_F(ErpProcurement, AFailedPurchaseIsCompensatedAndTheBillCanBePostedAgain)
{
    const qint64 order = approvedOrder(supplier, {bought(cable, 4, 5)});
    const qint64 line = orderLineIds(order).first();
    erp.receiveGoods({}, {accepted(line, 4)}, order, mainWarehouse());
    const qint64 bill = erp.createSupplierBill({billed(line, 4, 5)}, order, {}, 0, 0);
    erp.matchSupplierBill(bill);

    // Makes the purchase insert fail. The bill must return to matched and billed_qty to 0, or the
    // next attempt would find the order line already billed.
    failInsertsInto(QStringLiteral("purchases"));
    EXPECT_EQ(failure([&] { erp.postMatchedSupplierBill(bill); }), QStringLiteral("state: FORCED_FAILURE"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM supplier_bills WHERE id = ?"), {bill}).toString(),
              QStringLiteral("matched"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT billed_qty FROM purchase_order_items WHERE id = ?"), {line}).toDouble(), 0);

    // The first trigger has to go before the next attempt, or that attempt would stop at the
    // purchase again and never reach the lots.
    sql::exec(raw(), QStringLiteral("DROP TRIGGER forced_failure_purchases"));
    failInsertsInto(QStringLiteral("inventory_lot_movements"));
    EXPECT_EQ(failure([&] { erp.postMatchedSupplierBill(bill); }), QStringLiteral("state: FORCED_FAILURE"));
    // A failure at the lot movements leaves the bill at posting instead of taking it back to
    // matched. In that state it cannot be matched again, but it can still be posted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM supplier_bills WHERE id = ?"), {bill}).toString(),
              QStringLiteral("posting"));
    EXPECT_EQ(failure([&] { erp.matchSupplierBill(bill); }),
              QStringLiteral("state: This supplier bill can no longer be matched"));

    sql::exec(raw(), QStringLiteral("DROP TRIGGER forced_failure_inventory_lot_movements"));
    // With the trigger gone, the same call finishes the work. One purchase, linked to the bill,
    // and a stock of 4 show that the two failed attempts left no duplicate behind.
    const qint64 purchase = erp.postMatchedSupplierBill(bill);
    EXPECT_EQ(count(QStringLiteral("purchases")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT posted_purchase_id FROM supplier_bills WHERE id = ?"), {bill}).toLongLong(), purchase);
    EXPECT_DOUBLE_EQ(stockOf(*cable.id), 4);
}

} // namespace
