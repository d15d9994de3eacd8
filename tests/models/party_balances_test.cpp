/*
 * Checks how debts are worked out from suppliers, purchases, payments, invoices and credit notes.
 * Units are what to watch: supplier payments are stored in base money and divided by their rate,
 * while purchases and opening balances are stored in their own currency and multiplied by theirs.
 * The small builders fill only the fields the sums need, and a SupplierLedger joins the three
 * supplier lists for the debt queries. The later tests cover invoice dues, views in one chosen
 * currency, customer statements and the matching of payment references.
 */
#include "models/party_balances.h"
#include "models/supplier_debt_views.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The amount is base money whatever the currency: 131000 at a rate of 1310 stands for 100 dollars.
// Without a purchase id the payment is loose and can settle the opening balance.
SupplierPaymentRecord payment(qint64 supplierId, double base, const QString &currency, double rate,
                              std::optional<qint64> purchaseId = std::nullopt)
{
    SupplierPaymentRecord row;
    row.supplierId = supplierId;
    row.amount = base;
    row.currency = currency;
    row.exchangeRate = rate;
    row.purchaseId = purchaseId;
    return row;
}

// Unlike a payment, total and paid are in the purchase's own currency: 100 less 25 at 1310 leaves
// 75 dollars, or 98250 in base money.
PurchaseRecord purchase(qint64 id, qint64 supplierId, double total, double paid, const QString &currency, double rate)
{
    PurchaseRecord row;
    row.id = id;
    row.supplierId = supplierId;
    row.total = total;
    row.paid = paid;
    row.currency = currency;
    row.exchangeRate = rate;
    return row;
}

// The opening balance is in its own currency; the rate is needed only to tell it in base money.
Supplier supplier(qint64 id, double opening, const QString &currency, double rate)
{
    Supplier row;
    row.id = id;
    row.openingBalance = opening;
    row.openingCurrency = currency;
    row.openingExchangeRate = rate;
    return row;
}

} // namespace

TEST(SupplierOpening, OnlyLoosePaymentsOfTheSupplierInTheOpeningCurrencySettleIt)
{
    struct Case
    {
        const char *name;
        SupplierPaymentRecord row;
        double remaining;
    };
    // Each row is the only payment given, so the remainder shows its effect alone. The first takes
    // 131000 / 1310 = 100 from 300 and leaves 200. The overpayment is worth 500 dollars, and the
    // remainder stops at 0 instead of going negative.
    const QList<Case> cases{
        {"loose dollars at their rate", payment(7, 131000, QStringLiteral("USD"), 1310), 200},
        {"currency written in lower case", payment(7, 131000, QStringLiteral("usd"), 1310), 200},
        {"tied to a purchase", payment(7, 131000, QStringLiteral("USD"), 1310, 4), 300},
        {"another supplier", payment(8, 131000, QStringLiteral("USD"), 1310), 300},
        {"another currency", payment(7, 50000, QStringLiteral("IQD"), 1), 300},
        {"more than owed", payment(7, 1310 * 500, QStringLiteral("USD"), 1310), 0},
        {"a rate of 0 counts as 1", payment(7, 50, QStringLiteral("USD"), 0), 250},
        {"a rate that is not a number counts as 1", payment(7, 50, QStringLiteral("USD"),
                                                            std::numeric_limits<double>::quiet_NaN()),
         250},
    };
    const Supplier owed = supplier(7, 300, QStringLiteral("USD"), 1310);
    for (const Case &c : cases)
        EXPECT_NEAR(party_balance::supplierOpeningRemaining(owed, {c.row}), c.remaining, 1e-9) << c.name;

    // A supplier without an id matches no payment. The payment below carries supplier id 0, so a
    // missing id read as 0 would wrongly lower the 300.
    Supplier unsaved = owed;
    unsaved.id.reset();
    EXPECT_EQ(party_balance::supplierOpeningRemaining(unsaved, {payment(0, 131000, QStringLiteral("USD"), 1310)}), 300);
}

TEST(SupplierLedger, DebtsKeepEachCurrencyApartAndBaseMoneyUsesEachRateOnce)
{
    const QList<Supplier> suppliers{supplier(7, 300, QStringLiteral("USD"), 1300), supplier(8, 0, QStringLiteral("IQD"), 1)};
    const QList<PurchaseRecord> purchases{
        purchase(1, 7, 500000, 250000, QStringLiteral("IQD"), 1),
        purchase(2, 7, 100, 25, QStringLiteral("USD"), 1310),
        purchase(3, 7, 100, 100, QStringLiteral("EUR"), 1500), // settled: no entry
        purchase(4, 8, 40, 10, QStringLiteral("USD"), 1320),
    };
    // This loose payment is worth 100 dollars, which brings supplier 7's opening balance from 300
    // down to 200.
    const QList<SupplierPaymentRecord> payments{payment(7, 130000, QStringLiteral("USD"), 1300)};
    const party_balance::SupplierLedger ledger{suppliers, purchases, payments};

    // The opening currency comes first, although the dinar purchase stands ahead of the dollar one
    // in the list.
    const auto debts = ledger.debtByCurrency(suppliers[0]);
    ASSERT_EQ(debts.size(), 2);
    EXPECT_EQ(debts[0], std::make_pair(QStringLiteral("USD"), 275.0)); // 200 opening + 75 of the bill
    EXPECT_EQ(debts[1], std::make_pair(QStringLiteral("IQD"), 250000.0));
    // In base money that is 260000 + 98250 + 250000 = 608250, with the opening part at 1300 and
    // the bill at 1310.
    EXPECT_NEAR(ledger.debt(suppliers[0]), 200 * 1300 + 75 * 1310 + 250000, 1e-6);

    // The one-pass forms agree with the single ones for every supplier.
    const auto allByCurrency = ledger.allDebtsByCurrency();
    const auto all = ledger.allDebts();
    for (const Supplier &s : suppliers) {
        EXPECT_EQ(allByCurrency.value(*s.id), ledger.debtByCurrency(s)) << *s.id;
        EXPECT_NEAR(all.value(*s.id), ledger.debt(s), 1e-6) << *s.id;
    }
    // A fixed figure, 39600, so the two forms cannot pass merely by sharing the same mistake.
    EXPECT_NEAR(all.value(8), 30 * 1320, 1e-6);
}

// What a whole-account payment of one currency can settle, in base money: the opening remainder at
// the rate the payment gives the debt, each open bill of that currency at the rate it was recorded at.
TEST(SupplierLedger, TheWholeAccountOfACurrencyCountsEachBillAtItsOwnRate)
{
    const QList<Supplier> suppliers{supplier(7, 300, QStringLiteral("USD"), 1300), supplier(8, 0, QStringLiteral("IQD"), 1)};
    const QList<PurchaseRecord> purchases{
        purchase(1, 7, 500000, 250000, QStringLiteral("IQD"), 1),
        purchase(2, 7, 100, 25, QStringLiteral("USD"), 1310),
        purchase(3, 7, 200, 0, QStringLiteral("usd"), 1400),
        purchase(4, 7, 100, 100, QStringLiteral("USD"), 1250), // settled
        purchase(5, 8, 40, 10, QStringLiteral("USD"), 1320),   // another supplier's
    };
    const QList<SupplierPaymentRecord> payments{payment(7, 130000, QStringLiteral("USD"), 1300)};
    const party_balance::SupplierLedger ledger{suppliers, purchases, payments};
    // In the first row the payment's 1500 replaces the opening rate of 1300, while the bills keep
    // 1310 and 1400: 300000 + 98250 + 280000 = 678250. The bill written "usd" counts as dollars.
    // Supplier 8 has no opening balance, so the rate passed in changes nothing there.
    const struct {
        const char *name;
        const Supplier &owner;
        const char *currency;
        double rate;
        double base;
    } cases[] = {
        {"opening at the payment's rate, bills at theirs", suppliers[0], "USD", 1500, 200 * 1500 + 75 * 1310 + 200 * 1400},
        {"dinars alone", suppliers[0], "IQD", 1, 250000},
        {"a currency with nothing owed", suppliers[0], "EUR", 1600, 0},
        {"no opening balance", suppliers[1], "USD", 1500, 30 * 1320},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(ledger.debtBaseIn(c.owner, QString::fromLatin1(c.currency), c.rate), c.base, 1e-6) << c.name;
}

TEST(InvoiceDue, ReducingCreditLowersTheDueAndAVoidedInvoiceOwesNothing)
{
    InvoiceRecord invoice;
    invoice.id = 3;
    invoice.total = 100000;
    invoice.paid = 40000;
    CreditNoteRecord reducing;
    reducing.invoiceId = 3;
    reducing.amount = 15000;
    // The first note leaves reduceCustomerBalance at its default, which must be true for it to
    // count. This copy is left out of the sum; otherwise the credit would be 30000.
    CreditNoteRecord refundOnly = reducing;
    refundOnly.reduceCustomerBalance = false;
    const QHash<qint64, double> credits = party_balance::reducingCredits({reducing, refundOnly});
    EXPECT_EQ(credits.value(3), 15000);
    EXPECT_EQ(party_balance::invoiceDue(invoice, credits.value(3)), 45000);
    // Credit above the 60000 still unpaid gives 0, not a negative due.
    EXPECT_EQ(party_balance::invoiceDue(invoice, 90000), 0);
    invoice.isVoided = true;
    EXPECT_EQ(party_balance::invoiceDue(invoice, 0), 0);
    // The remainder ignores voiding and stays total less paid less credit. Only invoiceDue() turns
    // a voided invoice into 0, so the two are not interchangeable.
    EXPECT_EQ(party_balance::invoiceRemainder(invoice, 0), 60000);
}

TEST(SupplierDebtViews, OpeningDebtsAndTheWholeDebtToldInOneCurrency)
{
    const QList<Supplier> suppliers{supplier(7, 300, QStringLiteral("USD"), 1300), supplier(8, 0, QStringLiteral("IQD"), 1)};
    const QList<PurchaseRecord> purchases{
        purchase(1, 7, 500000, 250000, QStringLiteral("IQD"), 1),
        purchase(2, 7, 100, 25, QStringLiteral("USD"), 1310),
        purchase(4, 8, 40, 10, QStringLiteral("USD"), 1320),
    };
    const QList<SupplierPaymentRecord> payments{payment(7, 130000, QStringLiteral("USD"), 1300)};
    const party_balance::SupplierLedger ledger{suppliers, purchases, payments};

    const QHash<qint64, double> opening = party_balance::openingDebts(ledger);
    EXPECT_NEAR(opening.value(7), 200 * 1300, 1e-6);
    // QHash::value() gives 0 for an absent key as well, so this holds whether or not a supplier
    // without an opening debt has an entry.
    EXPECT_NEAR(opening.value(8), 0, 1e-9);

    struct Case
    {
        const char *name;
        QString currency;
        double rate;
        double seven, eight;
    };
    // Debts already in the chosen currency are not converted, so supplier 7 in dollars is 275 +
    // 250000 / 1310, about 465.84. For a currency nobody is owed in, the whole base debt is
    // divided by the rate: 608250 / 1500 = 405.5.
    const QList<Case> cases{
        // In dinars every debt is its base value.
        {"dinars", QStringLiteral("IQD"), 1, 250000 + 200 * 1300 + 75 * 1310, 30 * 1320},
        // In dollars the dollars owed stand as they are and the dinars are turned at the rate.
        {"dollars", QStringLiteral("USD"), 1310, 200 + 75 + 250000 / 1310.0, 30},
        {"currency written in lower case", QStringLiteral("usd"), 1310, 200 + 75 + 250000 / 1310.0, 30},
        {"a currency owed nothing", QStringLiteral("EUR"), 1500, (250000 + 200 * 1300 + 75 * 1310) / 1500.0, 30 * 1320 / 1500.0},
        {"a rate of 0 counts as 1", QStringLiteral("EUR"), 0, 250000 + 200 * 1300 + 75 * 1310, 30 * 1320},
    };
    for (const Case &c : cases) {
        const QHash<qint64, double> debts = party_balance::debtsAs(ledger, c.currency, c.rate);
        EXPECT_NEAR(debts.value(7), c.seven, 1e-6) << c.name;
        EXPECT_NEAR(debts.value(8), c.eight, 1e-6) << c.name;
    }
}

// A customer with a dollar opening balance, dollar documents kept in base money and a dinar
// invoice: each currency runs its own balance in its own unit.
TEST(CustomerStatement, EachCurrencyRunsItsBalanceInItsOwnUnit)
{
    // The rate is a QVariant so that a row can come without one, as the credit note below does.
    const auto row = [](const char *type, const char *currency, double debit, double credit, QVariant rate) {
        return QVariantMap{{QStringLiteral("entry_type"), QString::fromLatin1(type)},
                           {QStringLiteral("currency"), QString::fromLatin1(currency)},
                           {QStringLiteral("debit"), debit},
                           {QStringLiteral("credit"), credit},
                           {QStringLiteral("exchange_rate"), rate}};
    };
    // Row order matters, since each balance builds on the earlier rows of its currency. Dollars
    // run 50, then + 131000 / 1310 = 150, then - 65500 / 1310 = 100; the dinar rows between them
    // do not disturb that. The opening 50 is already in dollars and is not divided, and the credit
    // note without a rate keeps its 5000.
    const QList<QVariantMap> shown = party_balance::customerStatementInOwnCurrencies({
        row("opening_balance", "USD", 50, 0, 1310),
        row("invoice", "USD", 131000, 0, 1310),
        row("invoice", "IQD", 20000, 0, 1),
        row("payment", "USD", 0, 65500, 1310),
        row("credit_note", "IQD", 0, 5000, QVariant()),
    });
    const struct
    {
        double debit, credit, balance;
    } expected[] = {{50, 0, 50}, {100, 0, 150}, {20000, 0, 20000}, {0, 50, 100}, {0, 5000, 15000}};
    // A wrong count stops the test here, before the loop indexes five rows.
    ASSERT_EQ(shown.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(shown[i].value(QStringLiteral("debit")).toDouble(), expected[i].debit);
        EXPECT_DOUBLE_EQ(shown[i].value(QStringLiteral("credit")).toDouble(), expected[i].credit);
        EXPECT_DOUBLE_EQ(shown[i].value(QStringLiteral("balance")).toDouble(), expected[i].balance);
    }
}


TEST(PaymentReference, APaymentBelongsToTheDocumentWhoseNumberItsReferenceHolds)
{
    // The number must be the whole reference or be followed by a blank, a bullet and a blank. A
    // bare prefix is not enough, or 000001 would also claim 0000011. A number after the separator
    // does not count, and an empty number matches nothing, although any text starts with an empty
    // one.
    const struct {
        const char *reference;
        const char *number;
        bool belongs;
    } cases[] = {
        {"SP-2026-000001", "SP-2026-000001", true},
        {"SP-2026-000001 • cheque 7", "SP-2026-000001", true},
        {"SP-2026-000001 • ", "SP-2026-000001", true},
        {"SP-2026-0000011", "SP-2026-000001", false},
        {"SP-2026-000001/2", "SP-2026-000001", false},
        {"SP-2026-000001• cheque", "SP-2026-000001", false},
        {"SP-2026-000001 cheque", "SP-2026-000001", false},
        {"CR-7 • SP-2026-000001", "SP-2026-000001", false},
        {"", "SP-2026-000001", false},
        {"SP-2026-000001", "", false},
    };
    // The bullet lies outside Latin-1, so these texts have to be read as UTF-8.
    for (const auto &c : cases)
        EXPECT_EQ(party_balance::referenceOfDocument(QString::fromUtf8(c.reference), QString::fromUtf8(c.number)), c.belongs)
            << c.reference << " / " << c.number;
}
