/*
 * Follows an estimate from its creation through editing and deletion to its conversion into an
 * invoice, with one contract test at the end. Tests build an input with estimate(), save it
 * through db() and read the row back with stored(), whose record is what the update, delete and
 * convert calls take. An accepted estimate is final, whether the stored row or the caller's copy
 * says so.
 */
#include "records_fixture.h"

class Estimates : public RecordsTest
{
protected:
    EstimateInput estimate(const QList<SaleItem> &items, std::optional<Customer> customer = std::nullopt)
    {
        EstimateInput input;
        // Each call uses up a number, so inputs within one test never share one, even when an
        // input is meant only for an update.
        input.estimateNumber = QStringLiteral("EST-%1").arg(++m_number);
        input.items = items;
        input.customer = customer;
        input.customerName = customer ? customer->name : QString();
        input.validUntil = QDateTime(QDate(2026, 3, 12), QTime(0, 0));
        return input;
    }
    EstimateRecord stored(qint64 id)
    {
        return EstimateRecord::fromMap(row(QStringLiteral("SELECT * FROM estimates WHERE id = ?"), {id}));
    }

private:
    int m_number = 0;
};

TEST_F(Estimates, AmountsAreClampedLikeASale)
{
    const Product product = addProduct(QStringLiteral("P"), 10);
    EstimateInput input = estimate({line(product, 2, 50), line(product, 1, 100)});
    // The lines make 2 x 50 + 100 = 200. A discount of 500 is cut to 200, which leaves nothing to
    // tax, so 15% gives 0 and the total can't go negative.
    input.discount = 500;
    input.taxRate = 15;
    const QVariantMap saved = row(QStringLiteral("SELECT * FROM estimates WHERE id = ?"), {db().createEstimate(input)});
    EXPECT_DOUBLE_EQ(saved.value(QStringLiteral("subtotal")).toDouble(), 200);
    EXPECT_DOUBLE_EQ(saved.value(QStringLiteral("discount")).toDouble(), 200);
    EXPECT_DOUBLE_EQ(saved.value(QStringLiteral("tax")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(saved.value(QStringLiteral("total")).toDouble(), 0);
    EXPECT_EQ(saved.value(QStringLiteral("status")).toString(), QStringLiteral("Sent"));
    // No customer was given, so the empty name is replaced by a default.
    EXPECT_EQ(saved.value(QStringLiteral("customer_name")).toString(), QStringLiteral("Cash Customer"));
    EXPECT_EQ(count(QStringLiteral("estimate_items")), 2);
}

TEST_F(Estimates, StoredLinesReadBackPerBaseUnit)
{
    const Product product = addProduct(QStringLiteral("Crate"), 100);
    // One crate of 6 at 60 for the crate.
    const qint64 id = db().createEstimate(estimate({line(product, 1, 60, {}, 6)}));
    const QList<SaleItem> items = db().getEstimateItems(id);
    ASSERT_EQ(items.size(), 1);
    // Reading back gives the price per base unit, 60 / 6 = 10, with the factor beside it. Code
    // that shows the crate's price has to multiply the two again.
    EXPECT_DOUBLE_EQ(items[0].product.salePrice, 10);
    EXPECT_DOUBLE_EQ(items[0].unitFactor, 6);
    EXPECT_EQ(items[0].product.sku, QStringLiteral("SKU-Crate"));
    EXPECT_TRUE(items[0].serialNumbers.isEmpty());
}

TEST_F(Estimates, ConversionSellsTheStoredEstimateOnCredit)
{
    const Product product = addProduct(QStringLiteral("Crate"), 12, 3);
    const Customer customer = addCustomer(QStringLiteral("Hawre"), 0, 0, 10);
    // Two crates of 6 at 60 make 120 in money and 12 in stock, exactly what is there.
    const qint64 id = db().createEstimate(estimate({line(product, 2, 60, {}, 6)}, customer));
    const QString number = db().convertEstimateToInvoice(stored(id));
    EXPECT_TRUE(number.startsWith(QStringLiteral("INV-")));
    const QVariantMap sold = row(QStringLiteral("SELECT * FROM invoices WHERE invoice_no = ?"), {number});
    EXPECT_DOUBLE_EQ(sold.value(QStringLiteral("total")).toDouble(), 120);
    EXPECT_DOUBLE_EQ(sold.value(QStringLiteral("paid")).toDouble(), 0);
    EXPECT_EQ(sold.value(QStringLiteral("payment_method")).toString(), QStringLiteral("Credit"));
    // The due date is not the estimate's own validity date, which is 12 March.
    EXPECT_EQ(sold.value(QStringLiteral("due_date")).toString(), QStringLiteral("2026-03-15T10:00:00.000"));
    EXPECT_DOUBLE_EQ(stockOf(*product.id), 0);
    // The cost is kept per base unit: 3, not 18 for the crate.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT cost_snapshot FROM invoice_items")).toDouble(), 3);
    EXPECT_EQ(stored(id).status, QStringLiteral("Accepted"));
    // On credit nothing is paid, so neither a payment nor a wallet movement may appear.
    EXPECT_EQ(count(QStringLiteral("payments")), 0);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions")), 0);
}

TEST_F(Estimates, AStaleCopyCannotConvertEditOrDeleteAnAcceptedEstimate)
{
    const Product product = addProduct(QStringLiteral("Crate"), 100);
    const Customer customer = addCustomer(QStringLiteral("Hawre"));
    const qint64 id = db().createEstimate(estimate({line(product, 1, 10)}, customer));
    const EstimateRecord staleCopy = stored(id); // read while still "Sent"
    db().convertEstimateToInvoice(staleCopy);
    // Taken after the one valid conversion, so the comparison below covers only the three refused
    // calls.
    const auto before = snapshot();
    // The copy still says Sent, so each of the three calls has to look at the stored status.
    // Otherwise the same goods could be invoiced twice.
    EXPECT_EQ(failure([&] { db().convertEstimateToInvoice(staleCopy); }),
              QStringLiteral("state: This estimate has already been converted to an invoice."));
    EXPECT_EQ(failure([&] { db().updateEstimate(staleCopy, estimate({line(product, 5, 10)}, customer)); }),
              QStringLiteral("state: Accepted estimates cannot be changed"));
    EXPECT_EQ(failure([&] { db().deleteEstimate(staleCopy); }),
              QStringLiteral("state: Accepted estimates are linked to an invoice and cannot be deleted."));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(QStringLiteral("invoices")), 1);
}

TEST_F(Estimates, StatusRefusalsIgnoreLetterCase)
{
    const Product product = addProduct(QStringLiteral("Crate"), 100);
    EstimateRecord record = stored(db().createEstimate(estimate({line(product, 1, 10)})));
    // Here it is the other way round: the table still says Sent and only the copy says accepted,
    // in other letters. The copy's status is enough for a refusal.
    record.status = QStringLiteral("ACCEPTED");
    EXPECT_EQ(failure([&] { db().updateEstimate(record, estimate({line(product, 1, 10)})); }),
              QStringLiteral("state: Accepted estimates cannot be changed"));
    EXPECT_EQ(failure([&] { db().deleteEstimate(record); }),
              QStringLiteral("state: Accepted estimates are linked to an invoice and cannot be deleted."));
    EXPECT_EQ(failure([&] { db().convertEstimateToInvoice(record); }),
              QStringLiteral("state: This estimate has already been converted to an invoice."));
    // The status is still ACCEPTED in this copy, yet the missing id is reported, so that check
    // comes first.
    EstimateRecord noId = record;
    noId.id = std::nullopt;
    EXPECT_EQ(failure([&] { db().deleteEstimate(noId); }), QStringLiteral("state: Estimate has no id"));
    // A fresh record with the status Sent gets past the accepted check and reaches the one for
    // empty items.
    EXPECT_EQ(failure([&] { db().updateEstimate(stored(*record.id), estimate({})); }),
              QStringLiteral("argument: At least one item is required"));
}

TEST_F(Estimates, UpdateReplacesLinesAndDeleteRemovesBoth)
{
    const Product product = addProduct(QStringLiteral("Crate"), 100);
    const qint64 id = db().createEstimate(estimate({line(product, 1, 10), line(product, 2, 10)}));
    const QString number = stored(id).estimateNo;
    // The input carries a number of its own, EST-2, but the estimate keeps the one it was created
    // with.
    db().updateEstimate(stored(id), estimate({line(product, 3, 20)}));
    // The two old lines are gone and the new one stands alone: 3 x 20 = 60.
    EXPECT_EQ(count(QStringLiteral("estimate_items"), QStringLiteral("estimate_id = ?"), {id}), 1);
    EXPECT_DOUBLE_EQ(stored(id).total, 60);
    EXPECT_EQ(stored(id).estimateNo, number);
    db().deleteEstimate(stored(id));
    EXPECT_EQ(count(QStringLiteral("estimates")), 0);
    EXPECT_EQ(count(QStringLiteral("estimate_items")), 0);
}

TEST_F(Estimates, ConversionChecks)
{
    const Product product = addProduct(QStringLiteral("Crate"), 11.99995);
    // Total 0.001 without a customer is no credit sale; 0.002 is.
    EXPECT_EQ(failure([&] { db().convertEstimateToInvoice(stored(db().createEstimate(estimate({line(product, 1, 0.002)})))); }),
              QStringLiteral("state: Credit sales require a saved customer."));
    EXPECT_EQ(failure([&] { db().convertEstimateToInvoice(stored(db().createEstimate(estimate({line(product, 1, 0.001)})))); }),
              QStringLiteral("no failure"));

    const Customer customer = addCustomer(QStringLiteral("Hawre"));
    // Sets the stock again because the sale above took one. Two crates need 12, and being short by
    // 0.00005 is within tolerance.
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 11.99995 WHERE id = ?"), {*product.id});
    EXPECT_EQ(failure([&] { db().convertEstimateToInvoice(stored(db().createEstimate(estimate({line(product, 2, 6, {}, 6)}, customer)))); }),
              QStringLiteral("no failure"));
    // Short by 0.01 is beyond the tolerance, and the message names both what is available and what
    // is needed.
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 11.99 WHERE id = ?"), {*product.id});
    EXPECT_EQ(failure([&] { db().convertEstimateToInvoice(stored(db().createEstimate(estimate({line(product, 2, 6, {}, 6)}, customer)))); }),
              QStringLiteral("state: ستۆکی «Crate» بەس نییە. بەردەست: 11.99 • پێویست: 12.0"));
    // An estimate without lines can be created, so the conversion has to refuse it.
    EXPECT_EQ(failure([&] { db().convertEstimateToInvoice(stored(db().createEstimate(estimate({}, customer)))); }),
              QStringLiteral("state: Estimate has no items"));
}

TEST_F(Estimates, ContractWithoutInvoice)
{
    // Passes no invoice, so the link is stored as NULL and the number reads as empty. The customer
    // name is padded to show that it is trimmed.
    const qint64 id = db().createContract(QStringLiteral("CT-1"), QStringLiteral(" Nawroz "), std::nullopt,
                                          QStringLiteral(" terms "), QDateTime(QDate(2027, 1, 1), QTime(0, 0)), 500,
                                          QStringLiteral(" 1 year "));
    const QVariantMap contract = row(QStringLiteral("SELECT * FROM contracts WHERE id = ?"), {id});
    EXPECT_TRUE(contract.value(QStringLiteral("invoice_id")).isNull());
    EXPECT_EQ(contract.value(QStringLiteral("invoice_no")).toString(), QString());
    EXPECT_EQ(contract.value(QStringLiteral("customer_name")).toString(), QStringLiteral("Nawroz"));
    EXPECT_EQ(contract.value(QStringLiteral("status")).toString(), QStringLiteral("Active"));
    EXPECT_EQ(db().getContracts().size(), 1);
}
