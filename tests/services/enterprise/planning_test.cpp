/*
 * Tests the figures the service derives from stored documents: the cash forecast, the risk scan,
 * the answers to typed questions, the dashboard and project profit. Most tests insert invoices,
 * purchases or expenses directly, call one service method and compare the result with sums worked
 * out by hand. Forecast and risk scan also write tables of their own, so they are run twice to
 * show that rows do not pile up. A failing forecast must leave the rows of the previous run
 * untouched.
 */
#include "enterprise_fixture.h"

namespace {

class Planning : public EnterpriseTest
{
public:
    QVariantMap forecastRow(const QString &day, const QString &currency)
    {
        return row(QStringLiteral("SELECT * FROM cashflow_forecasts WHERE forecast_date = ? AND currency = ?"),
                   {day, currency});
    }
    // Forecast rows are keyed by the UTC calendar day as ISO text. Offset 0 is today, and a
    // negative offset gives a day before the forecast starts.
    QString day(int offset) { return core::Clock::nowUtc().date().addDays(offset).toString(Qt::ISODate); }
    void expense(const QString &title, double amount, const QString &category = QStringLiteral("Rent"))
    {
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO expenses(title, amount, category, date) VALUES (?, ?, ?, ?)"),
                  {title, amount, category, core::nowIsoLocal()});
    }
};

TEST_F(Planning, ForecastPutsOpenAmountsOnTheirDueDayInMinorUnits)
{
    // Open amounts are total minus paid: 2500 - 1000 = 1500 IQD on day 5. IQD has no smaller unit
    // here, so 1500 stays 1500, while 12.345 USD is rounded to 1235 cents on day 2. The invoice
    // without a due date counts on its own date, day 3.
    insertInvoice(QStringLiteral("I-1"), 2500, 1000, core::isoLocal(core::Clock::now().addDays(5)));
    insertInvoice(QStringLiteral("I-USD"), 12.345, 0, core::isoLocal(core::Clock::now().addDays(2)), QStringLiteral("USD"));
    insertInvoice(QStringLiteral("I-late"), 700, 0, core::isoLocal(core::Clock::now().addDays(-1)));
    insertInvoice(QStringLiteral("I-nodue"), 300, 0, QVariant(), QStringLiteral("IQD"),
                  core::isoLocal(core::Clock::now().addDays(3)));
    sql::exec(raw(), QStringLiteral("INSERT INTO purchases(reference_no, supplier_name, date, due_date, total, paid, "
                                    "currency) VALUES ('P-1', 's', ?, ?, 10, 0, 'USD')"),
              {core::nowIsoLocal(), core::isoLocal(core::Clock::now().addDays(2))});

    const QList<QVariantMap> rows = enterprise.forecastCashflow();
    // Today and the next 30 days make 31 rows for each currency. Days without movement get a row
    // of zeros too.
    EXPECT_EQ(rows.size(), 31 * 2);
    const struct {
        int offset;
        const char *currency;
        qint64 inflow;
        qint64 outflow;
        qint64 net;
    } cases[] = {
        {5, "IQD", 1500, 0, 1500},   {0, "IQD", 0, 0, 0},       {3, "IQD", 300, 0, 300},
        {2, "USD", 1235, 1000, 235}, {30, "USD", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + c.currency);
        // For day 2 in USD the purchase of 10.00 takes out 1000 cents, which leaves 1235 - 1000 =
        // 235.
        const QVariantMap r = forecastRow(day(c.offset), QString::fromLatin1(c.currency));
        EXPECT_EQ(r.value(QStringLiteral("inflow_minor")).toLongLong(), c.inflow);
        EXPECT_EQ(r.value(QStringLiteral("outflow_minor")).toLongLong(), c.outflow);
        EXPECT_EQ(r.value(QStringLiteral("net_minor")).toLongLong(), c.net);
    }
    // 1500 + 300 = 1800. The overdue 700 is in no row, neither on its past day nor carried over to
    // today.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(inflow_minor) FROM cashflow_forecasts WHERE currency = 'IQD'")).toLongLong(),
              1800);
    EXPECT_TRUE(forecastRow(day(-1), QStringLiteral("IQD")).isEmpty());

    // The second run replaces the rows of the first, so the count stays at 62 and does not double.
    enterprise.forecastCashflow();
    EXPECT_EQ(count(QStringLiteral("cashflow_forecasts")), 62);
}

TEST_F(Planning, ForecastCoversTheBaseCurrencyToo)
{
    // No document is in EUR, yet it gets its own 31 rows as the base currency, next to IQD and USD
    // from the invoices.
    sql::exec(raw(), QStringLiteral("UPDATE enterprise_companies SET base_currency = 'EUR' WHERE id = 1"));
    insertInvoice(QStringLiteral("I-1"), 10, 0, QVariant());
    insertInvoice(QStringLiteral("I-2"), 10, 0, QVariant(), QStringLiteral("USD"));
    EXPECT_EQ(enterprise.forecastCashflow().size(), 31 * 3);
}

TEST_F(Planning, FailedForecastKeepsThePreviousRows)
{
    insertInvoice(QStringLiteral("I-1"), 2500, 1000, core::isoLocal(core::Clock::now().addDays(5)));
    enterprise.forecastCashflow();
    const QList<QVariantMap> before = sql::select(raw(), QStringLiteral("SELECT * FROM cashflow_forecasts ORDER BY id"));
    // This invoice would change the forecast. Without it, equal rows afterwards could also come
    // from a run that succeeded.
    insertInvoice(QStringLiteral("I-2"), 900, 0, QVariant());
    failInsertsInto(QStringLiteral("cashflow_forecasts"));
    EXPECT_EQ(failure([&] { enterprise.forecastCashflow(); }), QStringLiteral("state: FORCED_FAILURE"));
    // Whole rows are compared, ids included. Removing the old rows and writing the new ones must
    // therefore be undone together when an insert fails.
    EXPECT_EQ(sql::select(raw(), QStringLiteral("SELECT * FROM cashflow_forecasts ORDER BY id")), before);
}

TEST_F(Planning, RiskScanRecordsEachFindingOnce)
{
    const qint64 sale = insertInvoice(QStringLiteral("I-1"), 10, 10, QVariant());
    // The recorded cost is 1000. A price of 999.99995 is close enough to count as equal, while
    // 999.9 and 500 are below cost.
    for (const double price : {999.99995, 999.9, 500.0})
        sql::exec(raw(), QStringLiteral("INSERT INTO invoice_items(invoice_id, product_name, qty, unit_price, total, "
                                        "cost_snapshot, cost_snapshot_locked) VALUES (?, 'p', 1, ?, ?, 1000, 1)"),
                  {sale, price, price});
    // In Small the average is 500 / 3, about 167, and 400 is 2.4 times that. In Rent it is 1200 /
    // 5 = 240, and 1000 is more than four times that. Only the second is expected as unusual.
    expense(QStringLiteral("normal"), 400, QStringLiteral("Small"));
    expense(QStringLiteral("a"), 50, QStringLiteral("Small"));
    expense(QStringLiteral("b"), 50, QStringLiteral("Small"));
    expense(QStringLiteral("big"), 1000);
    for (int i = 0; i < 4; ++i)
        expense(QStringLiteral("rent"), 50);

    // Two lines below cost (one insight for the invoice) and the one unusual expense.
    EXPECT_EQ(enterprise.detectRisks(), 3);
    const QList<QVariantMap> insights = enterprise.openInsights();
    ASSERT_EQ(insights.size(), 2);
    QStringList found;
    for (const QVariantMap &insight : insights)
        found << insight.value(QStringLiteral("insight_type")).toString() + QLatin1Char(':')
                + insight.value(QStringLiteral("title")).toString();
    // Sorted so that the check does not depend on the order in which insights are listed.
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("below_cost_sale:Sale below recorded cost"),
                                  QStringLiteral("expense_anomaly:Unusual expense")}));
    // The return value counts what the scan finds, not what it adds: it is 3 again while the table
    // keeps its two insights.
    EXPECT_EQ(enterprise.detectRisks(), 3);
    EXPECT_EQ(count(QStringLiteral("ai_business_insights")), 2);
}

TEST_F(Planning, QuestionsAreAnsweredFromTheActiveScopeOnly)
{
    // Sales add up to 1500 + 250.5 = 1750.5. Only the first invoice is open, with 1500 - 500 =
    // 1000. The second is overpaid by 49.5, and that surplus must not lower the debt to 950.5.
    insertInvoice(QStringLiteral("I-1"), 1500, 500, QVariant());
    insertInvoice(QStringLiteral("I-2"), 250.5, 300, QVariant());
    // Letter case and outer blanks do not matter. When a question mentions both sales and debt,
    // the sales answer wins.
    const struct {
        const char *question;
        const char *answer;
    } cases[] = {
        {"How much are this month sales?", "{intent: monthly_sales, count: 2, amount: 1750.5}"},
        {"sales and debt", "{intent: monthly_sales, count: 2, amount: 1750.5}"},
        {"  What DEBT is open? ", "{intent: receivables, amount: 1000.0}"},
        {"فرۆشتنی ئەم مانگە چەندە؟", "{intent: monthly_sales, count: 2, amount: 1750.5}"},
        {"weather", "{intent: unsupported, message: Ask about monthly sales or receivables.}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question);
        // Decoded as UTF-8 because one of the questions is not in Latin script.
        EXPECT_EQ(enterpriseAnswerText(enterprise.askReadOnly(QString::fromUtf8(c.question))), QString::fromUtf8(c.answer));
    }
    secondCompany();
    // Both invoices belong to 1/1, so the same question finds nothing from branch 3 of company 2.
    enterprise.activate(3, 2);
    EXPECT_EQ(enterpriseAnswerText(enterprise.askReadOnly(QStringLiteral("sales"))),
              QStringLiteral("{intent: monthly_sales, count: 0, amount: 0}"));
}

TEST_F(Planning, DashboardCountsInItsOrder)
{
    enterprise.createProject(QStringLiteral("Fit-out"), QStringLiteral("PRJ-1"));
    // The project code is already taken. The refused attempt must not show up in active_projects
    // below.
    EXPECT_NE(failure([&] { enterprise.createProject(QStringLiteral("Again"), QStringLiteral("PRJ-1")); }),
              QStringLiteral("no failure"));
    QStringList keys;
    // The dashboard is a sequence of pairs, and the keys are collected as they come. Comparing the
    // whole list fixes the order as well as the values.
    for (const auto &[key, value] : enterprise.dashboard())
        keys << key + QLatin1Char('=') + value.toString();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("company_id=1"), QStringLiteral("branch_id=1"),
                                 QStringLiteral("companies=1"), QStringLiteral("branches=1"), QStringLiteral("users=0"),
                                 QStringLiteral("open_shifts=0"), QStringLiteral("active_projects=1"),
                                 QStringLiteral("open_insights=0"), QStringLiteral("pending_drafts=0"),
                                 QStringLiteral("pending_deliveries=0"), QStringLiteral("due_recurring=0"),
                                 QStringLiteral("pending_recurring_approval=0")}));
    const QVariantMap project = enterprise.projectProfitability().first();
    EXPECT_EQ(project.value(QStringLiteral("profit_minor")).toLongLong(), 0);
    EXPECT_EQ(project.value(QStringLiteral("currency")).toString(), QStringLiteral("IQD"));
}

} // namespace
