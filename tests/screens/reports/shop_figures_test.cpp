#include "report_screen_fixture.h"

#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "models/party_balances.h"
#include "models/statement_figures.h"
#include "screens/accounting/accounting_view_model.h"
#include "screens/reports/operations_screen.h"
#include "screens/reports/reports_screen.h"
#include "services/database/ledger_cash.h"
#include "services/database/owner_money.h"
#include "services/reports/professional_report_service.h"

#include "screens/accounting/financial_statements_screen.h"
#include "screens/accounting/professional_accounting_center_screen.h"
#include "screens/customers/customers_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/reports/report_ui.h"
#include "screens/manager/manager_control_center_screen.h"
#include "screens/manager/manager_kit.h"
#include "support/pdf_text.h"
#include "support/screen_checks.h"
#include "support/shop_month.h"

#include <algorithm>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

// One small shop written through the services the screens call, read back by every page and
// report that names its sales, expenses, profit and cash: each must give the same figure.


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
        return pdf_text::of(ProfessionalReportService::_buildPdf(doc), QStringLiteral("shop_figures_") + report_kind::key(kind));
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

namespace {

using shop_month::Shop;

// The amounts a text shows, read as numbers ("1,196,500 IQD • 913.36 USD" gives both), signs and
// direction marks aside.
QList<double> amountsIn(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("\\d[\\d,]*(\\.\\d+)?"));
    QList<double> amounts;
    for (auto it = number.globalMatch(text); it.hasNext();)
        amounts << it.next().captured().remove(QLatin1Char(',')).toDouble();
    return amounts;
}

// The text shows the base amount in a currency worth `rate` of base money, to its last digit.
MATCHER_P2(ShowsIn, amount, rate, "shows " + std::to_string(amount / rate))
{
    const double tolerance = rate > 1 ? 0.006 : 0.5;
    for (double shown : amountsIn(arg)) {
        if (std::abs(shown - std::abs(amount) / rate) < tolerance)
            return true;
    }
    *result_listener << "reads \"" << arg.toStdString() << "\"";
    return false;
}

MATCHER_P(Shows, amount, "shows " + std::to_string(amount))
{
    return ::testing::ExplainMatchResult(ShowsIn(amount, 1.0), arg, result_listener);
}

} // namespace

// Each shop's month entered through the services, then read on every page and report that names
// its sales, expenses, profit, cash, receivables, payables or stock: each gives the figure worked
// out by hand for the window it names, in every language the shop's pages are read in.
class ShopMonths : public ::testing::Test, public AccessScreenFixture
{
protected:
    void enter(Shop shop)
    {
        expected = shop_month::enter(shop, folder.database(), state);
        state.setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    }

    // The books themselves: the statements (every journal, those dated later this month too) and
    // the summary of this month up to today.
    void expectTheBooksGiveTheFigures()
    {
        DatabaseService &db = folder.database();
        const QMap<QString, double> statements = db.getFinancialStatements();
        const auto statement = [&](const char *key) { return statements.value(QString::fromLatin1(key)); };
        EXPECT_NEAR(statement("sales") - statement("returns"), expected.sales, 0.01);
        EXPECT_NEAR(statement("operating_expenses") + statement("other_expenses"), booksExpenses(), 0.01);
        EXPECT_NEAR(statement("net_profit"), booksProfit(), 0.01);
        EXPECT_NEAR(statement("cash"), expected.cash, 0.01);
        EXPECT_NEAR(statement("receivables"), expected.receivables, 0.01);
        EXPECT_NEAR(statement("payables"), expected.payables, 0.01);
        EXPECT_NEAR(statement("inventory"), expected.stock, 0.01);
        EXPECT_NEAR(statement("tax_payable"), expected.tax, 0.01);
        EXPECT_TRUE(db.validateAccountingIntegrity().isEmpty());

        const QDateTime now = core::Clock::now();
        const QDateTime monthStart = ReportsScreen::startDate(ReportsScreen::Range::month, now);
        const AccountingPeriodSummary month = db.getAccountingPeriodSummary(monthStart, now);
        EXPECT_NEAR(statement_figures::netSales(month), expected.sales, 0.01);
        EXPECT_NEAR(statement_figures::expenses(month), expected.expenses, 0.01);
        EXPECT_NEAR(month.netProfit(), expected.profit, 0.01);
        EXPECT_NEAR(statement_figures::cashOnHand(month, ledger::cashBefore(db, monthStart)), expected.cash, 0.01);

        const auto [start, end] = accounting_center::range(accounting_center::Window::month, now);
        const accounting_center::Figures centre = accounting_center::figures(accounting_center::positions(
            accounting_center::ledgerLines(db.getGeneralLedger(QStringLiteral("IQD"), start, end))));
        EXPECT_NEAR(centre.sales - centre.returns, expected.sales, 0.01);
        EXPECT_NEAR(centre.expenses, expected.expenses, 0.01);
        EXPECT_NEAR(centre.netProfit, expected.profit, 0.01);

        // The records the pages sum: what the invoices still owe and the tax they carry.
        const QHash<qint64, double> credits = party_balance::reducingCredits(state.creditNotes);
        double owed = 0;
        double tax = 0;
        for (const InvoiceRecord &invoice : state.invoices) {
            owed += party_balance::invoiceDue(invoice, invoice.id ? credits.value(*invoice.id) : 0.0);
            tax += invoice.isVoided ? 0 : invoice.tax;
        }
        EXPECT_NEAR(owed, expected.receivables, 0.01);
        EXPECT_NEAR(tax, expected.tax, 0.01);
        EXPECT_NEAR(state.totals.value(QStringLiteral("due")), expected.receivables, 0.01);
        EXPECT_NEAR(state.totals.value(QStringLiteral("stockValue")), expected.stock, 0.01);
    }

    // Every page and report in the language and theme.
    void expectEveryPageGivesTheFigures(const QString &language, const QString &theme)
    {
        SCOPED_TRACE((language + QLatin1Char(' ') + theme).toStdString());
        screenChecks::useLanguageAndTheme(state, language, theme);
        state.reload();
        const QDate today = core::Clock::now().date();
        const QDate monthStart(today.year(), today.month(), 1);

        {
            DashboardScreen dashboard(state, {}, {});
            QSignalSpy landed(&dashboard, &DashboardScreen::snapshotFinished);
            show(dashboard);
            if (dashboard.snapshotState() == DashboardScreen::SnapshotState::pending) {
                ASSERT_TRUE(landed.wait(10000));
            }
            QApplication::processEvents();
            const QVariantMap snapshot = dashboard.snapshot();
            EXPECT_NEAR(snapshot.value(QStringLiteral("month_sales")).toDouble(), expected.sales, 0.01);
            EXPECT_NEAR(snapshot.value(QStringLiteral("month_net_profit")).toDouble(), expected.profit, 0.01);
            EXPECT_NEAR(snapshot.value(QStringLiteral("cash")).toDouble(), expected.cash, 0.01);
            EXPECT_NEAR(snapshot.value(QStringLiteral("receivables")).toDouble(), expected.receivables, 0.01);
            EXPECT_NEAR(snapshot.value(QStringLiteral("payables")).toDouble(), expected.payables, 0.01);
            EXPECT_NEAR(snapshot.value(QStringLiteral("inventory")).toDouble(), expected.stock, 0.01);
            // The view currency is the language's own, or dollars while it has no rate.
            const double rate = rateOf(dashboard.currencyView());
            const auto tile = [&](const char *key) {
                QWidget *found = dashboard.findChild<QWidget *>(QStringLiteral("pulse_") + QLatin1String(key));
                QLabel *value = found ? found->findChild<QLabel *>(QStringLiteral("tileValue")) : nullptr;
                return value ? value->text() : QStringLiteral("<no tile>");
            };
            EXPECT_THAT(tile("month_sales"), ShowsIn(expected.sales, rate));
            EXPECT_THAT(tile("month_net_profit"), ShowsIn(expected.profit, rate));
            EXPECT_THAT(tile("cash"), ShowsIn(expected.cash, rate));
            EXPECT_THAT(tile("receivables"), ShowsIn(expected.receivables, rate));
            EXPECT_THAT(tile("payables"), ShowsIn(expected.payables, rate));
            EXPECT_THAT(tile("inventory"), ShowsIn(expected.stock, rate));
            // The month's figures name their days: the first of the month up to today.
            const QString window = labelText(&dashboard, "pulseWindow");
            EXPECT_TRUE(window.contains(format::dateText(monthStart)) && window.contains(format::dateText(today)))
                << window.toStdString();
        }

        {
            ReportsScreen reports(state);
            show(reports);
            if (reports.isLoading()) {
                QSignalSpy loaded(&reports, &ReportsScreen::loadFinished);
                ASSERT_TRUE(loaded.wait(10000));
            }
            ASSERT_EQ(reports.range(), ReportsScreen::Range::month);
            const double rate = rateOf(reports.currencyView());
            const QString page = texts(&reports).join(QLatin1Char('|'));
            EXPECT_THAT(page, ShowsIn(expected.sales, rate));
            EXPECT_THAT(labelText(&reports, "heroProfit"), ShowsIn(expected.profit, rate));
            EXPECT_THAT(labelText(&reports, "cashOnHand"), ShowsIn(expected.cash, rate));
            EXPECT_THAT(page, ShowsIn(expected.receivables, rate));
            const QString window = labelText(&reports, "heroWindow");
            EXPECT_TRUE(window.contains(format::dateText(monthStart)) && window.contains(format::dateText(today)))
                << window.toStdString();
        }

        {
            ManagerControlCenterScreen centre(state);
            show(centre);
            centre.gate()->findChild<QLineEdit *>(QStringLiteral("managerPinField"))->setText(QStringLiteral("4321"));
            QTest::mouseClick(centre.gate()->findChild<QPushButton *>(QStringLiteral("unlockButton")), Qt::LeftButton);
            for (int i = 0; i < 600 && !centre.showsCentre(); ++i)
                QTest::qWait(10);
            ASSERT_TRUE(centre.showsCentre());
            centre.setArea(ManagerControlCenterScreen::Area::overview);
            QApplication::processEvents();
            const auto kpi = [&](const char *name) {
                QWidget *card = centre.findChild<QWidget *>(QString::fromLatin1(name));
                return card ? card->property("value").toString() : QStringLiteral("<no card>");
            };
            // The centre reads the whole books.
            EXPECT_THAT(kpi("kpiSales"), Shows(expected.sales));
            EXPECT_THAT(kpi("kpiExpenses"), Shows(booksExpenses()));
            EXPECT_THAT(kpi("kpiCash"), Shows(expected.cash));
            EXPECT_THAT(kpi("kpiReceivables"), Shows(expected.receivables));
            EXPECT_THAT(kpi("kpiPayables"), Shows(expected.payables));
            centre.lock();
        }

        {
            OperationsScreen finance(state);
            show(finance);
            EXPECT_NEAR(finance.figures().cashPosition, expected.cash, 0.01);
            EXPECT_NEAR(finance.figures().customerDebt, expected.receivables, 0.01);
            EXPECT_NEAR(finance.figures().stockValue, expected.stock, 0.01);
            EXPECT_THAT(labelText(&finance, "cashPosition"), Shows(expected.cash));
        }

        const auto pdf = [&](ProfessionalReportKind kind) {
            ReportContext context;
            context.language = language;
            context.usdRate = state.usdRate;
            context.tomanPerUsd = state.tomanPerUsd;
            const ReportDocument doc = ProfessionalReportService::build(
                folder.database(), kind, context,
                ProfessionalReportService::_resolveWindow(ProfessionalReportService::defaultPreset(kind), {}, {},
                                                          language));
            return pdf_text::of(ProfessionalReportService::_buildPdf(doc),
                                QStringLiteral("shop_months_%1_%2").arg(report_kind::key(kind), language));
        };
        // The documents of "this month" cover the whole calendar month, as their period line says.
        const QString comprehensive = pdf(ProfessionalReportKind::comprehensive);
        const QString profitLoss = pdf(ProfessionalReportKind::profitLoss);
        const QString wholeMonth = format::dateText(monthStart) + QStringLiteral(" - ")
                                   + format::dateText(monthStart.addMonths(1).addDays(-1));
        for (const QString &text : {comprehensive, profitLoss}) {
            EXPECT_TRUE(text.contains(wholeMonth) || text.contains(format::dateText(monthStart.addMonths(1).addDays(-1)) + QStringLiteral(" - ") + format::dateText(monthStart)))
                << text.toStdString();
            EXPECT_THAT(text, Shows(expected.sales));
            EXPECT_THAT(text, Shows(booksExpenses()));
            EXPECT_THAT(text, Shows(booksProfit()));
        }
        EXPECT_THAT(pdf(ProfessionalReportKind::sales), Shows(expected.sales));
        EXPECT_THAT(pdf(ProfessionalReportKind::wallets), Shows(expected.cash));
        EXPECT_THAT(pdf(ProfessionalReportKind::receivables), Shows(expected.receivables));
        EXPECT_THAT(pdf(ProfessionalReportKind::supplierDebts), Shows(expected.payables));
        EXPECT_THAT(pdf(ProfessionalReportKind::inventory), Shows(expected.stock));
    }

    // The figures of the books as they stand, with what is dated later this month.
    double booksExpenses() const { return expected.expenses + expected.laterExpenses; }
    double booksProfit() const { return expected.profit - expected.laterExpenses; }

    double rateOf(const QString &currency) const
    {
        return format::baseRateForCurrency(currency, state.tomanPerUsd, state.usdRate);
    }
    template <typename Screen> void show(Screen &screen)
    {
        screen.resize(1200, 1400);
        screen.show();
        QApplication::processEvents();
    }
    static QStringList texts(QWidget *root)
    {
        QApplication::processEvents();
        QStringList all;
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root))
                all << label->text();
        return all;
    }

    FixedClock clock{shop_month::lastDay()};
    shop_month::Figures expected;
};

TEST_F(ShopMonths, ThePhoneShopReadsTheSameFiguresOnEveryPageAndReport)
{
    enter(Shop::phoneShop);
    expectTheBooksGiveTheFigures();
    for (const char *theme : {"light", "dark"})
        expectEveryPageGivesTheFigures(QStringLiteral("ku"), QString::fromLatin1(theme));
}

TEST_F(ShopMonths, TheWholesalerReadsTheSameFiguresInArabicPersianAndTurkish)
{
    enter(Shop::wholesaler);
    expectTheBooksGiveTheFigures();
    expectEveryPageGivesTheFigures(QStringLiteral("ar"), QStringLiteral("light"));
    expectEveryPageGivesTheFigures(QStringLiteral("fa"), QStringLiteral("dark"));
    expectEveryPageGivesTheFigures(QStringLiteral("tr"), QStringLiteral("light"));
}

TEST_F(ShopMonths, ThePharmacyReadsTheSameFiguresOnEveryPageAndReportInPersian)
{
    enter(Shop::pharmacy);
    expectTheBooksGiveTheFigures();
    DatabaseService &db = folder.database();
    SQLite::Database &file = db.database();
    const auto number = [&](const char *query) { return sql::scalar(file, QString::fromUtf8(query)).toDouble(); };

    // The boxes of amoxicillin came out of the lot that expires first; the clinic's ten strips of
    // paracetamol went back into the lot they came from.
    EXPECT_DOUBLE_EQ(number("SELECT quantity_available FROM inventory_lots WHERE lot_no = 'AMX-2606'"), 100 - 50);
    EXPECT_DOUBLE_EQ(number("SELECT quantity_available FROM inventory_lots WHERE lot_no = 'AMX-2611'"), 100);
    EXPECT_DOUBLE_EQ(number("SELECT quantity_available FROM inventory_lots WHERE lot_no = 'PCM-2701'"), 200 - 70 + 10);
    // The approved maintenance occurrence issued no invoice: the three of the month were entered by hand.
    EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM recurring_document_occurrences WHERE status = 'approved'"), 1);
    EXPECT_EQ(state.invoices.size(), 3);
    // The assistant's pay took back half the advance; the refrigerator lost 2,400,000 / 60 on the
    // month's last day, after today; the day is closed with no cash difference.
    const QMap<QString, double> statements = db.getFinancialStatements();
    EXPECT_NEAR(statements.value(QStringLiteral("employee_advances")), 100000 - 50000, 0.01);
    EXPECT_NEAR(statements.value(QStringLiteral("fixed_assets_net")), 2400000 - 40000, 0.01);
    EXPECT_EQ(sql::scalar(file, QStringLiteral("SELECT MAX(entry_date) FROM accounting_journal WHERE source_type = 'asset_depreciation'"))
                  .toString()
                  .left(10),
              QStringLiteral("2026-03-31"));
    EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM daily_financial_closes WHERE business_date = '2026-03-20' AND cash_difference_minor = 0"), 1);

    expectEveryPageGivesTheFigures(QStringLiteral("fa"), QStringLiteral("light"));
    expectEveryPageGivesTheFigures(QStringLiteral("fa"), QStringLiteral("dark"));

    // The month is a loss after a February at nothing: its growth reads as a fall, in red, and
    // keeps its sign before its digits beside Persian words; the loss itself is drawn in red.
    DashboardScreen dashboard(state, {}, {});
    QSignalSpy landed(&dashboard, &DashboardScreen::snapshotFinished);
    show(dashboard);
    if (dashboard.snapshotState() == DashboardScreen::SnapshotState::pending) {
        ASSERT_TRUE(landed.wait(10000));
    }
    QApplication::processEvents();
    QWidget *profit = dashboard.findChild<QWidget *>(QStringLiteral("pulse_month_net_profit"));
    ASSERT_TRUE(profit);
    auto *growth = profit->findChild<QLabel *>(QStringLiteral("tileGrowth"));
    ASSERT_TRUE(growth);
    EXPECT_EQ(growth->text(), QChar(0x2066) + QStringLiteral("-100.0%") + QChar(0x2069));
    const QString red = report_ui::ink(ZeltoColors::error).name();
    EXPECT_TRUE(growth->styleSheet().contains(red)) << growth->styleSheet().toStdString();
    EXPECT_TRUE(profit->findChild<QLabel *>(QStringLiteral("tileValue"))->styleSheet().contains(red));
    // The cashbox card sums the dollar box alone, and says so; the pulse holds all the cash.
    const QString available = labelText(&dashboard, "walletBalance");
    EXPECT_THAT(available, ShowsIn(11.0, 1.0));
    EXPECT_TRUE(labelText(&dashboard, "walletBalanceCaption").contains(format::currencyCompactLabel(QStringLiteral("USD"), QStringLiteral("fa"))));

    // The clinic's card owes what is left after its return, as its collection counts it.
    CustomersScreen customers(state);
    show(customers);
    QStringList debts;
    for (QLabel *line : customers.findChildren<QLabel *>(QStringLiteral("customerDebtLine")))
        debts << line->text();
    ASSERT_EQ(debts.size(), 1);
    EXPECT_THAT(debts.first(), Shows(expected.receivables));
}

// The accounting page's figures for the pharmacy: its profit-and-loss box, its profit and
// balance-sheet cards read the books as they stand (the refrigerator's March, dated the 31st,
// included), and the accounts centre's month covers the first of the month up to today.
TEST_F(ShopMonths, ThePharmacysAccountingPageGivesTheFiguresOfTheWindowItNames)
{
    enter(Shop::pharmacy);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("fa"), QStringLiteral("light"));
    state.reload();
    FinancialStatementsScreen page(state);
    show(page);
    for (int i = 0; i < 1000 && page.isLoading(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(page.loadStatus(), FinancialStatementsScreen::LoadStatus::finished) << page.loadError().toStdString();
    const double rate = rateOf(page.currencyView());
    const auto shown = [&](const char *name) { return labelText(&page, name); };
    EXPECT_THAT(shown("heroNetProfit"), ShowsIn(booksProfit(), rate));
    // The card lists sales before returns, then the returns: what they leave is the net sales.
    const QList<double> gross = amountsIn(shown("statement_sales"));
    const QList<double> returns = amountsIn(shown("statement_returns"));
    ASSERT_FALSE(gross.isEmpty());
    ASSERT_FALSE(returns.isEmpty());
    EXPECT_NEAR((gross.first() - returns.first()) * rate, expected.sales, rate > 1 ? 0.006 * rate : 0.5);
    EXPECT_THAT(shown("statement_net_profit"), ShowsIn(booksProfit(), rate));
    EXPECT_THAT(shown("statement_receivables"), ShowsIn(expected.receivables, rate));
    EXPECT_THAT(shown("statement_payables"), ShowsIn(expected.payables, rate));
    EXPECT_THAT(shown("statement_inventory"), ShowsIn(expected.stock, rate));

    ProfessionalAccountingCenterScreen centre(state);
    show(centre);
    QSignalSpy loaded(&centre, &ProfessionalAccountingCenterScreen::loadFinished);
    centre.setCurrency(QStringLiteral("IQD"));
    ASSERT_TRUE(centre.currency() == QLatin1String("IQD"));
    if (centre.isLoading()) {
        ASSERT_TRUE(loaded.wait(10000));
    }
    ASSERT_EQ(centre.window(), accounting_center::Window::month);
    const QString figures = texts(&centre).join(QLatin1Char('|'));
    // Its sales tile is the sales account, before returns, as the statement card's sales line.
    const double grossBase = gross.first() * rate;
    const QList<double> shownAmounts = amountsIn(figures);
    EXPECT_TRUE(std::any_of(shownAmounts.cbegin(), shownAmounts.cend(),
                            [&](double shownAmount) { return std::abs(shownAmount - grossBase) < 0.006 * rate + 0.5; }))
        << figures.toStdString();
    EXPECT_THAT(figures, Shows(expected.profit));
}
