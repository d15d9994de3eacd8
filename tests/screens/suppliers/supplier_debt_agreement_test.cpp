/*
 * Builds one supplier account of mixed currencies and checks that the balance functions, the
 * supplier page, the party statement and the supplier-debt report read the same debt from it. The
 * fixture's constructor writes the records to the database, reloads the shared state and fetches
 * the supplier again, since the page and the balances read from that state. A test that writes
 * more has to repeat the reload and the fetch before it compares. Amounts are compared as numbers
 * where the code gives numbers, and as text from the same formatter where the report gives only
 * printed cells.
 */
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "screens/common/document_inputs.h"
#include "screens/purchases/purchasing_fixture.h"
#include "screens/suppliers/supplier_balances.h"
#include "screens/suppliers/suppliers_screen.h"
#include "services/pdf/party_statement_pdf_service.h"
#include "services/reports/professional_report_service.h"

#include <QHash>

using namespace suppliers_screen;

namespace {

// One supplier whose account touches every rule of the debt: an opening balance in dollars at its
// own rate, partly paid with no purchase; a dinar purchase paid partly at the till and partly
// later; a dollar purchase on credit with part of it returned.
class SupplierDebtAgreement : public ::testing::Test, public PurchasingFixture
{
protected:
    // Runs anew for each test, so a test may pay the account off without touching the next one.
    // The wallets are funded before the payments that draw on them.
    SupplierDebtAgreement()
    {
        box = addProduct(QStringLiteral("Box"), 0, 0);
        fund(QStringLiteral("IQD"), 2000000);
        fund(QStringLiteral("USD"), 1000, 1310);
        soran = addSupplier(QStringLiteral("Soran"), 300, QStringLiteral("USD"), 1310);
        dinarBill = storedPurchase(soran, box, 10, 50000, 100000, 2);
        const qint64 dollarBill = storedPurchase(soran, box, 4, 25, 0, 3, QStringLiteral("USD"), 1310);

        pay(QStringLiteral("USD"), 1310, 131000, std::nullopt); // 100 USD of the opening balance
        pay(QStringLiteral("IQD"), 1, 150000, dinarBill);

        DatabaseService::SupplierReturnInput back;
        for (const PurchaseRecord &record : db().getPurchases())
            if (record.id == dollarBill)
                back.purchase = record;
        // The stored line is reused with only its quantity changed, so it keeps the price and
        // product of the purchase. One of four boxes at 25 USD goes back, which leaves 75 of the
        // 100 dollars owed.
        PurchaseItem item = db().getPurchaseItems(dollarBill).first();
        item.qty = 1; // 25 USD off the credit
        back.items = {item};
        back.currency = QStringLiteral("USD");
        back.exchangeRate = 1310;
        back.reason = QStringLiteral("Cracked");
        db().createSupplierReturn(back);
        state.reload();
        // The copy taken before the reload is replaced by the one the state now holds. If the id
        // is not found, the earlier copy stays in use.
        soran = supplierById(state, soran.id).value_or(soran);
    }

    // The base argument is in dinars whatever the payment currency is, so 100 dollars at 1310 are
    // passed as 131,000. Without a purchaseId the payment is tied to no bill, and the opening
    // balance takes it first.
    void pay(const QString &currency, double rate, double base, std::optional<qint64> purchaseId)
    {
        DatabaseService::SupplierPaymentInput input;
        input.supplier = soran;
        input.currency = currency;
        input.exchangeRate = rate;
        input.amount = base;
        input.paymentCurrency = currency;
        input.paymentExchangeRate = rate;
        input.walletId = wallet(currency);
        input.purchaseId = purchaseId;
        db().recordSupplierPayment(input);
    }

    // The closing balance per currency of the supplier's statement.
    QHash<QString, double> statementClosing()
    {
        // Debits add and credits subtract under the normalised currency code, so dollars and
        // dinars are summed apart and never converted into each other.
        QHash<QString, double> closing;
        const auto rows = PartyStatementPdfService::supplierRows(document_inputs::supplierParty(soran),
                                                                 InvoiceLanguage::english,
                                                                 document_inputs::statementRecords(state));
        for (const StatementRow &row : rows)
            closing[format::normalizeCurrency(row.currency)] += row.debit - row.credit;
        return closing;
    }

    ReportDocument debtReport()
    {
        const ReportContext context = document_inputs::reportContext(state);
        return ProfessionalReportService::build(db(), ProfessionalReportKind::supplierDebts, context,
                                                ProfessionalReportService::_resolveWindow(ReportPreset::all, {}, {}, context.language));
    }

    // The supplier's total debt as the supplier-debt report prints it.
    QString reportedDebt()
    {
        // The row is found by the supplier's name in its first cell, and the debt is read from its
        // last cell. When no row matches, the marker text makes the comparison fail with a
        // readable cause.
        const ReportDocument document = debtReport();
        for (const ReportSection &section : document.sections)
            for (const QStringList &row : section.rows)
                if (!row.isEmpty() && row.first() == soran.name)
                    return row.last();
        return QStringLiteral("<no row>");
    }

    Product box;
    Supplier soran;
    // Kept so that the later payment can be tied to this bill and its reference number looked up
    // in the report's history.
    qint64 dinarBill = 0;
};

} // namespace

TEST_F(SupplierDebtAgreement, ThePageTheStatementAndTheReportOweTheSame)
{
    // 300 − 100 of the opening and 100 − 25 of the dollar bill; 500,000 − 100,000 − 150,000 dinars.
    const auto page = supplierDebtByCurrency(state, soran);
    // The count is asserted first because the indexed reads below need two entries. Dollars are
    // expected ahead of dinars.
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0].first, QStringLiteral("USD"));
    EXPECT_NEAR(page[0].second, 275, 1e-6);
    EXPECT_EQ(page[1].first, QStringLiteral("IQD"));
    EXPECT_NEAR(page[1].second, 250000, 1e-6);
    // In dinars the dollar part is 275 × 1310 = 360,250, and with the 250,000 dinars the whole
    // debt is 610,250.
    const double base = 275 * 1310 + 250000;
    EXPECT_NEAR(supplierDebt(state, soran), base, 1e-6);
    EXPECT_NEAR(allSupplierDebts(state).value(*soran.id), base, 1e-6);

    SuppliersScreen screen(state, false);
    // The dinar view tells the whole debt in dinars.
    ASSERT_EQ(screen._currencyView(), QStringLiteral("IQD"));
    EXPECT_NEAR(screen.visibleDebt(soran), base, 1e-6);
    EXPECT_TRUE(labelText(&screen, "supplierDebtLine")
                    .contains(GlobalMoneyRuntime::format(screen.visibleDebt(soran), screen._currencyView())));

    const QHash<QString, double> closing = statementClosing();
    EXPECT_EQ(closing.size(), 2);
    for (const auto &[currency, owed] : page)
        EXPECT_NEAR(closing.value(currency), owed, 1e-6) << currency.toStdString();

    const ReportContext context = document_inputs::reportContext(state);
    // The report gives text, so the expected text comes from the same formatter and context. Only
    // a different amount can then make the two differ.
    EXPECT_EQ(reportedDebt(),
              format::localizedDualMoney(base, context.usdRate, context.language, context.tomanPerUsd, QStringLiteral(" / ")));
}

TEST_F(SupplierDebtAgreement, PayingTheRestSettlesTheAccountEverywhere)
{
    // These 275 dollars are the 200 left of the opening balance and the 75 left of the dollar
    // bill, paid without naming either.
    pay(QStringLiteral("USD"), 1310, 275 * 1310, std::nullopt);
    pay(QStringLiteral("IQD"), 1, 250000, std::nullopt);
    state.reload();
    soran = supplierById(state, soran.id).value_or(soran);

    // A settled currency is dropped from the list and not kept at zero, so the list is empty. The
    // statement still may hold its rows, so there the sums are compared with zero.
    EXPECT_TRUE(supplierDebtByCurrency(state, soran).isEmpty());
    EXPECT_NEAR(supplierDebt(state, soran), 0, 1e-6);
    for (const double owed : statementClosing())
        EXPECT_NEAR(owed, 0, 1e-6);
    const ReportContext context = document_inputs::reportContext(state);
    EXPECT_EQ(reportedDebt(),
              format::localizedDualMoney(0, context.usdRate, context.language, context.tomanPerUsd, QStringLiteral(" / ")));
}

TEST_F(SupplierDebtAgreement, TheReportCountsThePaymentMadeWithAPurchaseAmongThePaymentsRecorded)
{
    const ReportDocument document = debtReport();
    // The three payments come to 131,000 + 150,000 + 100,000 = 381,000 dinars, the first being the
    // 100 dollars at 1310.
    const ReportContext context = document_inputs::reportContext(state);
    // 100 dollars of the opening, 150,000 dinars paid later and 100,000 paid with the dinar bill.
    const QString recorded = format::localizedDualMoney(131000 + 150000 + 100000, context.usdRate, context.language,
                                                        context.tomanPerUsd, QStringLiteral(" / "));
    const auto metric = std::find_if(document.metrics.cbegin(), document.metrics.cend(),
                                     [](const ReportMetric &m) { return m.label == QStringLiteral("پارەدانی تۆمارکراو"); });
    ASSERT_NE(metric, document.metrics.cend());
    EXPECT_EQ(metric->value, recorded);

    QString billNumber;
    for (const PurchaseRecord &purchase : state.purchases)
        if (purchase.id == dinarBill)
            billNumber = purchase.referenceNo;
    ASSERT_EQ(document.sections.size(), 2);
    const QList<QStringList> &history = document.sections[1].rows;
    // One row for each of the three payments. The return and the unpaid dollar bill add no row to
    // this history.
    ASSERT_EQ(history.size(), 3);
    // The bill number alone is not enough, because two payments belong to this bill. The amount of
    // 100,000 tells the one made with the purchase from the later 150,000.
    const auto atPurchase = std::find_if(history.cbegin(), history.cend(), [&](const QStringList &row) {
        return row.value(2) == billNumber && row.value(3) == format::transactionMoney(100000, QStringLiteral("IQD"), 1);
    });
    EXPECT_NE(atPurchase, history.cend());
    // Newest first: the bill of 2 March comes after the later payments.
    EXPECT_EQ(history.last().value(2), billNumber);
}
