#include "report_screen_fixture.h"

#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "models/statement_figures.h"
#include "screens/accounting/accounting_view_model.h"
#include "screens/reports/operations_screen.h"
#include "screens/reports/reports_screen.h"
#include "services/database/ledger_cash.h"
#include "services/database/owner_money.h"
#include "services/reports/professional_report_service.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

// One small shop written through the services the screens call, read back by every page and
// report that names its sales, expenses, profit and cash: each must give the same figure.

namespace {

// The text of the PDF as pdftotext reads it, blanks collapsed.
QString pdfText(const QByteArray &bytes, const QString &name)
{
    const QString dir = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/report_pdfs");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("\\s+")),
                                                                      QStringLiteral(" "));
}

} // namespace

class ShopFigures : public ReportScreenFixture
{
protected:
    // Opening cash, a dinar-to-dollar exchange between the cash boxes, a cash sale with tax, a
    // sale on credit, a dollar purchase partly paid from the dollar box and an expense.
    void enterTheShop()
    {
        DatabaseService &db = folder.database();
        const qint64 dollars = sql::scalar(db.database(), QStringLiteral("SELECT id FROM wallets WHERE name = ?"),
                                           {QStringLiteral("Cash \u2022 USD")})
                                   .toLongLong();
        ASSERT_GT(dollars, 0);
        owner_money::setWalletOpeningBalance(db, cashbox, 500000, 1, QStringLiteral("Owner"));
        db.exchangeCashboxBalance(cashbox, QString(), dollars, 393000, 1, 1310);

        SaleItem item;
        item.product = product;
        item.qty = 10;
        item.unitPrice = 10000;
        InvoiceInput taxed;
        taxed.invoiceNumber = QStringLiteral("INV-1");
        taxed.items = {item};
        taxed.taxRate = 0.2;
        taxed.paid = 100200;
        db.createInvoice(taxed);
        item.qty = 5;
        InvoiceInput owed;
        owed.invoiceNumber = QStringLiteral("INV-2");
        owed.items = {item};
        owed.customer = customer(QStringLiteral("Dara"));
        db.createInvoice(owed);

        sql::exec(db.database(), QStringLiteral("INSERT INTO suppliers(name) VALUES ('Baran')"));
        const Supplier baran = Supplier::fromMap(sql::selectOne(db.database(),
                                                                QStringLiteral("SELECT * FROM suppliers WHERE name = 'Baran'")));
        PurchaseItem bought;
        bought.product = product;
        bought.qty = 20;
        bought.unitCost = 4;
        PurchaseInput purchase;
        purchase.referenceNumber = QStringLiteral("PUR-1");
        purchase.items = {bought};
        purchase.currency = QStringLiteral("USD");
        purchase.exchangeRate = 1310;
        purchase.paid = 50;
        purchase.supplier = baran;
        purchase.walletId = dollars;
        db.createPurchase(purchase);

        ExpenseInput rent;
        rent.title = QStringLiteral("Rent");
        rent.amount = 25000;
        rent.walletId = cashbox;
        db.addExpense(rent);
        state.reload();
    }

    // As the PDF prints it, without the marks that keep an amount whole in a line.
    QString dual(double amount) const
    {
        return bare(format::localizedDualMoney(amount, context.usdRate, context.language, context.tomanPerUsd,
                                               QStringLiteral(" / ")));
    }
    QString pdfOf(ProfessionalReportKind kind)
    {
        const ReportDocument doc = ProfessionalReportService::build(
            folder.database(), kind, context,
            ProfessionalReportService::_resolveWindow(ReportPreset::month, {}, {}, context.language));
        return pdfText(ProfessionalReportService::_buildPdf(doc), QStringLiteral("shop_figures_") + report_kind::key(kind));
    }

    ReportContext context;
};

TEST_F(ShopFigures, EveryPageAndReportGivesTheSameSalesExpensesProfitAndCash)
{
    enterTheShop();
    DatabaseService &db = folder.database();
    const QDateTime now = core::Clock::now();
    const QDateTime monthStart = ReportsScreen::startDate(ReportsScreen::Range::month, now);
    const AccountingPeriodSummary month = db.getAccountingPeriodSummary(monthStart, now);

    // The figures themselves: sales net of tax, the one recorded expense, the exchange neither.
    const double sales = statement_figures::netSales(month);
    const double expenses = statement_figures::expenses(month);
    const double profit = month.netProfit();
    double cash = 0;
    for (double balance : state.walletHistoricalBaseBalances)
        cash += balance;
    EXPECT_DOUBLE_EQ(sales, 150000);
    EXPECT_DOUBLE_EQ(expenses, 25000);
    EXPECT_DOUBLE_EQ(month.otherIncome, 0);
    EXPECT_DOUBLE_EQ(cash, 500000 - 393000 + 100200 - 25000 + 393000 - 50 * 1310);
    EXPECT_DOUBLE_EQ(statement_figures::cashOnHand(month, ledger::cashBefore(db, monthStart)), cash);

    // The statements of the accounting page.
    const QMap<QString, double> statements = db.getFinancialStatements();
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("sales")) - statements.value(QStringLiteral("returns")), sales);
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("operating_expenses"))
                         + statements.value(QStringLiteral("other_expenses")),
                     expenses);
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("net_profit")), profit);
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("cash")), cash);

    // The accounting centre's figures of the month.
    const auto [start, end] = accounting_center::range(accounting_center::Window::month, now);
    const accounting_center::Figures centre = accounting_center::figures(accounting_center::positions(
        accounting_center::ledgerLines(db.getGeneralLedger(QStringLiteral("IQD"), start, end))));
    EXPECT_DOUBLE_EQ(centre.sales - centre.returns, sales);
    EXPECT_DOUBLE_EQ(centre.expenses, expenses);
    EXPECT_DOUBLE_EQ(centre.netProfit, profit);

    // The reports page.
    ReportsScreen reports(state);
    show(reports);
    if (reports.isLoading()) {
        QSignalSpy loaded(&reports, &ReportsScreen::loadFinished);
        ASSERT_TRUE(loaded.wait(5000));
    }
    const auto shown = [&](double amount) {
        return format::localizedSingleMoney(amount, reports.currencyView(), state.usdRate, state.tomanPerUsd);
    };
    const QStringList page = texts(&reports);
    EXPECT_TRUE(page.contains(bare(shown(sales)))) << page.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(page.contains(bare(shown(month.costOfGoodsSold + expenses))));
    EXPECT_EQ(labelText(&reports, "heroProfit"), shown(profit));
    EXPECT_EQ(labelText(&reports, "cashOnHand"), shown(cash));

    // The finance page: its cash is the same, and its money out is named as such.
    OperationsScreen finance(state);
    show(finance);
    EXPECT_DOUBLE_EQ(finance.figures().cashPosition, cash);

    // The report PDFs, read back as text.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    context.language = QStringLiteral("en");
    context.usdRate = 1000;
    const QString comprehensive = pdfOf(ProfessionalReportKind::comprehensive);
    const QString profitLoss = pdfOf(ProfessionalReportKind::profitLoss);
    const QString salesReport = pdfOf(ProfessionalReportKind::sales);
    const QString wallets = pdfOf(ProfessionalReportKind::wallets);
    for (const QString &text : {comprehensive, profitLoss, salesReport})
        EXPECT_TRUE(text.contains(dual(sales))) << text.toStdString();
    for (const QString &text : {comprehensive, profitLoss}) {
        EXPECT_TRUE(text.contains(dual(expenses))) << text.toStdString();
        EXPECT_TRUE(text.contains(dual(std::abs(profit)))) << text.toStdString();
    }
    EXPECT_FALSE(salesReport.contains(dual(150200))) << "tax counted as sales";
    EXPECT_TRUE(wallets.contains(dual(cash))) << wallets.toStdString();
    // The credit sale reads as credit in the sales list, as on the invoices list.
    EXPECT_TRUE(salesReport.contains(QStringLiteral("Credit"))) << salesReport.toStdString();
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}
