/*
 * Checks the report service from seeded records to printed page. Most tests put rows into a test
 * database, through the database service or by plain SQL, let the service build a document for a
 * report kind and period, and compare its metrics and table cells with figures worked out by hand.
 * Others fill a document themselves, turn it into a PDF and read back its text, word positions or
 * images. Documents carry Kurdish source texts as labels and headings, and these are translated
 * when the page is drawn. The language is global state, so a test that changes it affects what is
 * printed afterwards.
 */
#include "services/database/records_fixture.h"

#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "services/pdf/pdf_join.h"
#include "services/pdf/pdf_probe.h"
#include "services/reports/professional_report_service.h"
#include "support/local_zone.h"
#include "support/pdf_text.h"

#include <QRegularExpression>
#include <QSet>

// Shared ground for the report tests: a context with a round dollar rate of 1000, so 80 USD reads
// as 80,000 in base money, and helpers that build, look up and format. The records are not seeded
// by the constructor; a test that wants them calls seedDocuments() first, and the others start
// from what the base fixture provides.
class ReportService : public RecordsTest
{
protected:
    // The language is set in two places because two paths read it. The service gets
    // context.language when it resolves a period and builds a document, while _buildPdf takes only
    // the document, so the words it prints follow the global ZeltoI18n language. A test that
    // switches language for a whole report has to change both.
    ReportService()
    {
        ZeltoI18n::setLanguage(QStringLiteral("en"));
        context.language = QStringLiteral("en");
        context.usdRate = 1000;
        context.shopName = QStringLiteral("Nova Market");
    }
    // Puts the global language back to Kurdish. A failed ASSERT leaves the test body early but the
    // fixture is still destroyed, so this runs even when a test stops halfway through a change of
    // language.
    ~ReportService() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }

    // Turns an expected amount in base money into the text a metric or cell holds, using the same
    // rate, language and separator as the context under test. The context is read at each call, so
    // after a test changes context.language the expected text changes with it. Expectations can
    // then be written as plain sums such as dual(150000).
    QString dual(double amount) const
    {
        return format::localizedDualMoney(amount, context.usdRate, context.language, context.tomanPerUsd, QStringLiteral(" / "));
    }
    // A sales report of this shop, made now, with no sections yet.
    ReportDocument salesDocument() const
    {
        ReportDocument doc;
        doc.title = report_kind::title(ProfessionalReportKind::sales);
        doc.storeName = context.shopName;
        // Tests that print this document look for its id in the page text, as the running header
        // repeats it, so the document needs a real one even though it is not built by the service.
        doc.reportId = ProfessionalReportService::_nextReportId();
        doc.createdAt = core::Clock::now();
        return doc;
    }
    // Takes the full path: resolves the preset against the current clock, then lets the service
    // read what the kind needs from the database. The default is the current month. The tests that
    // check balances, such as receivables or supplier debts, pass ReportPreset::all, so the debt
    // does not depend on the period.
    ReportDocument build(ProfessionalReportKind kind, ReportPreset preset = ReportPreset::month)
    {
        return ProfessionalReportService::build(db(), kind, context,
                                                ProfessionalReportService::_resolveWindow(preset, {}, {}, context.language));
    }
    static QString metric(const ReportDocument &doc, const QString &label)
    {
        for (const ReportMetric &m : doc.metrics) {
            if (m.label == label)
                return m.value;
        }
        return QStringLiteral("<none>");
    }

    // Three sales this month (one on credit to Dara, one voided), a purchase in dollars, an
    // expense, a collection and a February sale outside the month.
    void seedDocuments()
    {
        product = addProduct(QStringLiteral("Tea"), 100, 5000, 10000);
        dara = addCustomer(QStringLiteral("Dara"));
        // The opening balance is 10 USD at 1000, so 10,000 in base money. It counts in the
        // receivables and customer reports but belongs to no sale, which lets the tests tell a
        // customer's whole debt from the debt of the month's sales.
        sql::exec(raw(), QStringLiteral("UPDATE customers SET opening_balance = 10, opening_currency = 'USD', "
                                        "opening_exchange_rate = 1000 WHERE id = ?"),
                  {*dara.id});
        // Read again after the update, so the customer handed to the sales below carries the
        // opening balance now stored and not the values from before it.
        dara = Customer::fromMap(row(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {*dara.id}));
        const QDateTime now = core::Clock::now();
        // The clock goes back to 20 February for one paid sale of 10,000 and is then put back. The
        // order matters: everything after the reset is dated in the current month, and only this
        // sale and its money must fall outside it.
        core::Clock::setNow(QDateTime(QDate(2026, 2, 20), QTime(9, 0)));
        db().createInvoice(sale({line(product, 1, 10000)}, 10000));
        core::Clock::setNow(now);
        db().createInvoice(sale({line(product, 10, 10000)}, 100000));
        // Five at 10,000 make 50,000, of which 20,000 is paid at once. The collection of 10,000
        // further down leaves 20,000 due. With the paid sale of 100,000 the month has 150,000
        // sold, 130,000 received and 20,000 remaining, the figures the tests below expect.
        credit = db().createInvoice(sale({line(product, 5, 10000)}, 20000, QStringLiteral("Credit"), dara));
        // Sold for 30,000 with nothing paid, then voided. Were it counted anywhere, the invoice
        // count would read 3, net sales 180,000 and Dara's debt 30,000 more.
        voided = db().createInvoice(sale({line(product, 3, 10000)}, 0, QStringLiteral("Credit"), dara));
        db().adminVoidInvoice(voided, QStringLiteral("Wrong customer"), {});
        db().recordPayment(10000, core::Clock::now(), invoice(credit), QStringLiteral("Cash"), cashIqd());
        const Supplier supplier = addSupplier(QStringLiteral("Baran"));
        fund(cashUsd(), 500, QStringLiteral("USD"), 1000);
        // The helper is named with its class because the variable being declared is also called
        // bought and hides it from its own initialiser on. Twenty at 4 make 80 USD with 50 paid,
        // so at the rate of 1000 the reports show 80,000 bought, 50,000 paid and 30,000 owed to
        // the supplier.
        PurchaseInput bought = purchase({ReportService::bought(product, 20, 4)}, 50, supplier);
        bought.currency = QStringLiteral("USD");
        bought.exchangeRate = 1000;
        db().createPurchase(bought);
        fund(cashIqd(), 100000);
        ExpenseInput rent;
        rent.title = QStringLiteral("Rent");
        rent.amount = 25000;
        rent.note = QStringLiteral("March");
        rent.walletId = cashIqd();
        db().addExpense(rent);
    }

    ReportContext context;
    // These hold nothing useful until a test fills them, either through seedDocuments() or by
    // assigning product and dara itself. The two ids are 0 until then.
    Product product;
    Customer dara;
    qint64 credit = 0;
    qint64 voided = 0;
};

TEST(ReportWindow, PresetsResolveToWholeLocalDays)
{
    // The clock stands in the middle of an afternoon, so a period that started or ended at the
    // present time instead of at a day's edge would miss the expected bounds.
    FixedClock clock(QDateTime(QDate(2026, 2, 11), QTime(15, 30)));
    struct Case
    {
        ReportPreset preset;
        std::optional<QDate> from, to;
        std::optional<QDateTime> start, end;
        QString label;
    };
    // A day runs from 00:00 to 23:59:59.999, and the end is the last millisecond inside the
    // period, not the first one after it.
    const auto at = [](int y, int m, int d, bool end) {
        return QDateTime(QDate(y, m, d), end ? QTime(23, 59, 59, 999) : QTime(0, 0));
    };
    // The week is the last seven days with today included, 5 to 11 February, and not a calendar
    // week. Month and year run to their own last day, past today. A custom period given backwards
    // (20 January to 3 January) is put in order, one given date stands for that single day, and
    // none at all means today. All records have no bounds, so start and end stay empty and only
    // the label names today.
    const Case cases[] = {
        {ReportPreset::today, {}, {}, at(2026, 2, 11, false), at(2026, 2, 11, true), QStringLiteral("Today • 11/02/2026")},
        {ReportPreset::week, {}, {}, at(2026, 2, 5, false), at(2026, 2, 11, true),
         QStringLiteral("Last 7 days • 05/02/2026 - 11/02/2026")},
        {ReportPreset::month, {}, {}, at(2026, 2, 1, false), at(2026, 2, 28, true),
         QStringLiteral("This month • 01/02/2026 - 28/02/2026")},
        {ReportPreset::year, {}, {}, at(2026, 1, 1, false), at(2026, 12, 31, true), QStringLiteral("This year • 2026")},
        {ReportPreset::custom, QDate(2026, 1, 20), QDate(2026, 1, 3), at(2026, 1, 3, false), at(2026, 1, 20, true),
         QStringLiteral("Custom period • 03/01/2026 - 20/01/2026")},
        {ReportPreset::custom, QDate(2026, 1, 9), {}, at(2026, 1, 9, false), at(2026, 1, 9, true),
         QStringLiteral("Custom period • 09/01/2026 - 09/01/2026")},
        {ReportPreset::custom, {}, {}, at(2026, 2, 11, false), at(2026, 2, 11, true),
         QStringLiteral("Custom period • 11/02/2026 - 11/02/2026")},
        {ReportPreset::all, {}, {}, std::nullopt, std::nullopt, QStringLiteral("All records through 11/02/2026")},
    };
    for (const Case &c : cases) {
        const ReportWindow window = ProfessionalReportService::_resolveWindow(c.preset, c.from, c.to, QStringLiteral("en"));
        EXPECT_EQ(window.start, c.start) << c.label.toStdString();
        EXPECT_EQ(window.end, c.end) << c.label.toStdString();
        EXPECT_EQ(window.label, c.label);
    }
    // The label follows the language passed in, not the global one; the bounds do not depend on
    // it.
    EXPECT_EQ(ProfessionalReportService::_resolveWindow(ReportPreset::today, {}, {}, QStringLiteral("ku")).label,
              QStringLiteral("ئەمڕۆ • 11/02/2026"));
    // Turkish has its own prefixes instead of the English ones.
    const struct
    {
        ReportPreset preset;
        const char *label;
    } turkish[] = {
        {ReportPreset::today, "Bugün • 11/02/2026"},
        {ReportPreset::week, "Son 7 gün • 05/02/2026 - 11/02/2026"},
        {ReportPreset::month, "Bu ay • 01/02/2026 - 28/02/2026"},
        {ReportPreset::year, "Bu yıl • 2026"},
        {ReportPreset::custom, "Özel dönem • 11/02/2026 - 11/02/2026"},
        {ReportPreset::all, "Bugüne kadar tüm kayıtlar • 11/02/2026"},
    };
    for (const auto &c : turkish)
        EXPECT_EQ(ProfessionalReportService::_resolveWindow(c.preset, {}, {}, QStringLiteral("tr")).label,
                  QString::fromUtf8(c.label));
    // Both bounds are inclusive.
    const ReportWindow today = ProfessionalReportService::_resolveWindow(ReportPreset::today, {}, {}, QStringLiteral("en"));
    // The window accepts its own last millisecond and refuses the next one, midnight of 12
    // February, so records of two neighbouring days can never both fall in one day's report or be
    // lost between them.
    EXPECT_TRUE(ProfessionalReportService::_inWindow(QDateTime(QDate(2026, 2, 11), QTime(23, 59, 59, 999)), today));
    EXPECT_FALSE(ProfessionalReportService::_inWindow(QDateTime(QDate(2026, 2, 12), QTime(0, 0)), today));
}

TEST(ReportKinds, DefaultPresetsAndKeys)
{
    // Runs over the whole list of kinds, so a new kind is checked as soon as it is listed. Stock,
    // customer and debt lists open on all records and the others on the current month; a kind
    // missing from this condition is expected to use the month. The key must lead back to the kind
    // it came from.
    for (ProfessionalReportKind kind : report_kind::all()) {
        const bool allTime = kind == ProfessionalReportKind::inventory || kind == ProfessionalReportKind::customers
            || kind == ProfessionalReportKind::receivables || kind == ProfessionalReportKind::supplierDebts;
        EXPECT_EQ(ProfessionalReportService::defaultPreset(kind), allTime ? ReportPreset::all : ReportPreset::month);
        EXPECT_EQ(report_kind::fromKey(report_kind::key(kind)), kind);
    }
    // A fixed number on purpose of the check: adding or removing a kind fails here until the
    // expected count, and the default period above it, have been looked at again.
    EXPECT_EQ(report_kind::all().size(), 11);
}

TEST(ReportIds, AreUniqueEvenWithinOneMillisecond)
{
    // With the clock held at one instant, a time alone cannot tell two ids apart. Fifty calls must
    // still give fifty different texts, which the set shows by keeping its full size; a duplicate
    // would make it smaller.
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    QSet<QString> ids;
    for (int i = 0; i < 50; ++i)
        ids.insert(ProfessionalReportService::_nextReportId());
    EXPECT_EQ(ids.size(), 50);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RPT-\\d+$")).match(*ids.begin()).hasMatch());
}

TEST_F(ReportService, SalesAndComprehensiveFiguresOfTheMonth)
{
    seedDocuments();
    const ReportDocument sales = build(ProfessionalReportKind::sales);
    // The voided sale and the February sale stay out; the credit sale keeps 20,000 paid + 10,000 collected.
    EXPECT_EQ(metric(sales, QStringLiteral("ژمارەی وەسڵ [count]")), QStringLiteral("2"));
    // Net sales are 100,000 + 50,000. The received figure below is 100,000 paid at once plus the
    // 30,000 of the credit sale, and the rest of 20,000 is what is still due on that sale.
    EXPECT_EQ(metric(sales, QStringLiteral("فرۆشتنی پاک")), dual(150000));
    EXPECT_EQ(metric(sales, QStringLiteral("وەرگیراو")), dual(130000));
    EXPECT_EQ(metric(sales, QStringLiteral("ماوە")), dual(20000));
    ASSERT_EQ(sales.sections.size(), 1);
    EXPECT_EQ(sales.sections[0].rows.size(), 2);
    // A column takes its width from the entry at the same position in widths, so a heading added
    // without a width, or the other way round, shows here.
    EXPECT_EQ(sales.sections[0].headers.size(), sales.sections[0].widths.size());

    const ReportDocument all = build(ProfessionalReportKind::comprehensive);
    EXPECT_EQ(all.metrics.size(), 7);
    EXPECT_EQ(metric(all, QStringLiteral("فرۆشتنی پاک")), dual(150000));
    // The dollar purchase (20 × 4 USD) counts at its rate, not as 80 dinars.
    EXPECT_EQ(metric(all, QStringLiteral("کڕین")), dual(80000));
    EXPECT_EQ(metric(all, QStringLiteral("خەرجی کردار")), dual(25000));
    // Only the 20,000 still due on the month's credit sale. Dara's opening balance of 10,000 is
    // not in it, while the receivables report, which adds the opening balance, gives 30,000 for
    // the same records.
    EXPECT_EQ(metric(all, QStringLiteral("قەرزی کڕیار")), dual(20000));
    ASSERT_EQ(all.sections.size(), 4);
    // Sections and rows are addressed by position here and in the tests below: the summary comes
    // first with ten rows, purchases are the third section and recorded expenses the fourth.
    // Moving a section or a summary row means changing these indexes as well.
    EXPECT_EQ(all.sections[0].rows.size(), 10);
    EXPECT_EQ(all.sections[0].rows[0][2], QStringLiteral("2 وەسڵ"));
    EXPECT_EQ(all.sections[2].rows.size(), 1);
    EXPECT_EQ(all.sections[2].rows[0][3], dual(80000));
    EXPECT_EQ(all.sections[3].rows.size(), 1);
}

// The sales report names the same sales as the statements: net of tax. A sale that is still
// owed shows debt as its method, whatever method was stored with it.
TEST_F(ReportService, SalesReportTotalIsNetOfTaxAndCreditSalesReadAsDebt)
{
    product = addProduct(QStringLiteral("Tea"), 100, 5000, 10000);
    dara = addCustomer(QStringLiteral("Dara"));
    // The tax rate is a percentage: 0.2 percent of 100,000 is 200, so the sale comes to 100,200
    // and is paid in full. Net of tax it counts as 100,000.
    InvoiceInput taxed = sale({line(product, 10, 10000)}, 100200);
    taxed.taxRate = 0.2;
    db().createInvoice(taxed);
    // Three sales to Dara follow: 50,000 with nothing paid, 20,000 with 5,000 paid, and 10,000
    // with nothing paid but stored as debt. Net sales come to 100,000 + 50,000 + 20,000 + 10,000 =
    // 180,000. Received is 100,200 + 5,000 = 105,200, and remaining is 50,000 + 15,000 + 10,000 =
    // 75,000.
    db().createInvoice(sale({line(product, 5, 10000)}, 0, QStringLiteral("Cash"), dara));
    db().createInvoice(sale({line(product, 2, 10000)}, 5000, QStringLiteral("Cash"), dara));
    db().createInvoice(sale({line(product, 1, 10000)}, 0, QStringLiteral("Debt"), dara));

    const ReportDocument sales = build(ProfessionalReportKind::sales);
    const ReportDocument all = build(ProfessionalReportKind::comprehensive);
    // The accounting summary is asked for directly, from the start of the month to now, so the
    // report's net sales are held against the statements' own revenue and not only against a
    // number written in the test.
    const AccountingPeriodSummary month = db().getAccountingPeriodSummary(
        ProfessionalReportService::_resolveWindow(ReportPreset::month, {}, {}, context.language).start, core::Clock::now());
    EXPECT_DOUBLE_EQ(month.revenue, 180000);
    // The total bears the statements' name, not that of the table's tax-inclusive "total" column.
    EXPECT_EQ(metric(sales, QStringLiteral("فرۆشتنی پاک")), dual(180000));
    // Both reports must give the same figure under the same label. The next check expects no
    // metric at all under the other label, so the net amount cannot be taken for the tax-inclusive
    // total of the table.
    EXPECT_EQ(metric(sales, QStringLiteral("فرۆشتنی پاک")), metric(all, QStringLiteral("فرۆشتنی پاک")));
    EXPECT_EQ(metric(sales, QStringLiteral("کۆی فرۆشتن")), QStringLiteral("<none>"));
    // Received and remaining stay invoice money, tax included.
    EXPECT_EQ(metric(sales, QStringLiteral("وەرگیراو")), dual(105200));
    EXPECT_EQ(metric(sales, QStringLiteral("ماوە")), dual(75000));

    // Finds each sale's method (column 6) by its printed total (column 3). This works because the
    // four totals differ; a sale added with an equal total would replace the earlier entry.
    QMap<QString, QString> methods;
    for (const QStringList &row : sales.sections[0].rows)
        methods.insert(row[3], row[6]);
    EXPECT_EQ(methods.value(dual(100200)), QStringLiteral("Cash"));
    // Stored as cash but nothing was paid, so it reads as credit. The next one had 5,000 of 20,000
    // paid, so it keeps its stored method and adds the debt. The last was stored as debt and stays
    // so.
    EXPECT_EQ(methods.value(dual(50000)), QStringLiteral("Credit"));
    EXPECT_EQ(methods.value(dual(20000)), QStringLiteral("Cash • Debt"));
    EXPECT_EQ(methods.value(dual(10000)), QStringLiteral("Debt"));
}

// The comprehensive report's expenses are the statements' expenses; the expense table under it
// is named for what it lists, the recorded expenses.
TEST_F(ReportService, ComprehensiveExpensesAreTheStatementsExpenses)
{
    seedDocuments();
    // A cash shortage booked on the cash box is an expense of the statements, not an expense record.
    db().postWalletAdjustment(QStringLiteral("Owner"), QStringLiteral("IQD"), 1, -1500, QString(),
                              QStringLiteral("Count"), QStringLiteral("Shortage"), cashIqd());
    // The rent of 25,000 and the shortage of 1,500 make 26,500. The table of recorded expenses
    // further down still has one row, the rent, because the shortage was booked as a wallet
    // adjustment.
    const ReportDocument all = build(ProfessionalReportKind::comprehensive);
    EXPECT_EQ(metric(all, QStringLiteral("خەرجی کردار")), dual(26500));
    // The seventh row of the summary is the expenses row: its name, its amount and a note on what
    // it covers. The note has to say that more than recorded expenses are in the sum, as the total
    // differs from that of the expense table.
    const QStringList expenses = all.sections[0].rows[6];
    EXPECT_EQ(expenses[0], QStringLiteral("خەرجی"));
    EXPECT_EQ(expenses[1], dual(26500));
    EXPECT_EQ(expenses[2], QStringLiteral("خەرجی کردار و خەرجی تر"));
    EXPECT_EQ(all.sections[3].title, QStringLiteral("خەرجییە تۆمارکراوەکان"));
    EXPECT_EQ(all.sections[3].rows.size(), 1);
    const ReportDocument profitLoss = build(ProfessionalReportKind::profitLoss);
    EXPECT_EQ(metric(profitLoss, QStringLiteral("خەرجی کردار")), dual(26500));
}

TEST_F(ReportService, PaymentsReceivablesAndCustomers)
{
    seedDocuments();
    const ReportDocument payments = build(ProfessionalReportKind::payments);
    // The expected payments are read from the table, so the test need not know how many payment
    // rows a sale writes by itself. Dates are stored as ISO text, which sorts in time order, so a
    // plain text comparison leaves out the February payment; the join leaves out payments of
    // voided sales.
    const QList<QVariantMap> rows = sql::select(raw(), QStringLiteral("SELECT p.amount FROM payments p JOIN invoices i "
                                                                      "ON i.id = p.invoice_id WHERE i.is_voided = 0 AND p.date >= '2026-03-01'"));
    double received = 0;
    for (const QVariantMap &r : rows)
        received += r.value(QStringLiteral("amount")).toDouble();
    EXPECT_EQ(metric(payments, QStringLiteral("ژمارەی پارەدان")), QString::number(rows.size()));
    EXPECT_EQ(metric(payments, QStringLiteral("کۆی وەرگیراو")), dual(received));

    // Dara: 10 USD opening at 1000 plus the 20,000 still due; the voided sale adds nothing.
    const ReportDocument receivables = build(ProfessionalReportKind::receivables, ReportPreset::all);
    EXPECT_EQ(metric(receivables, QStringLiteral("کۆی قەرز")), dual(30000));
    EXPECT_EQ(metric(receivables, QStringLiteral("کڕیاری قەرزدار")), QStringLiteral("1"));
    // The cells checked are the name, the opening balance in base money (column 2), the number of
    // open sales (column 3) and the whole debt (column 5). For Dara that is 10,000 from the
    // opening, one sale and 10,000 + 20,000 = 30,000. The customer list shows the same debt in its
    // column 4.
    const QStringList first = receivables.sections[0].rows[0];
    EXPECT_EQ(first[0], QStringLiteral("Dara"));
    EXPECT_EQ(first[2], dual(10000));
    EXPECT_EQ(first[3], QStringLiteral("1"));
    EXPECT_EQ(first[5], dual(30000));

    const ReportDocument customers = build(ProfessionalReportKind::customers, ReportPreset::all);
    EXPECT_EQ(metric(customers, QStringLiteral("کۆی قەرز")), dual(30000));
    EXPECT_EQ(customers.sections[0].rows[0][4], dual(30000));
}

TEST_F(ReportService, StoredMethodsAndWalletWordsReadInTheReportsLanguage)
{
    seedDocuments();
    // Only the context changes; the global language stays English. The stored words must therefore
    // be put into the report's own language while the document is built, before anything is
    // printed.
    context.language = QStringLiteral("ku");
    const QString cash = ZeltoStoredWords::text(QStringLiteral("Cash"), QStringLiteral("ku"));
    // If the word read the same in both languages, the comparison below would pass without any
    // translation, so the test stops here in that case.
    ASSERT_NE(cash, QStringLiteral("Cash"));
    const ReportDocument payments = build(ProfessionalReportKind::payments);
    ASSERT_FALSE(payments.sections[0].rows.isEmpty());
    EXPECT_EQ(payments.sections[0].rows[0][4], cash);

    const ReportDocument wallets = build(ProfessionalReportKind::wallets);
    const QList<WalletAccount> held = db().getWallets();
    // The rows follow the order of getWallets(), so they are compared by index. Equal sizes are
    // required first, as the loop reads both lists at the same position.
    ASSERT_EQ(wallets.sections[0].rows.size(), held.size());
    for (int i = 0; i < held.size(); ++i) {
        EXPECT_EQ(wallets.sections[0].rows[i][0], ZeltoStoredWords::text(held[i].name, QStringLiteral("ku")));
        EXPECT_EQ(wallets.sections[0].rows[i][1], ZeltoStoredWords::text(held[i].kind, QStringLiteral("ku")));
    }
    // The second table lists the movements. None of the words that the program itself stores may
    // be left in the third column as stored; each has to appear in its translated form.
    for (const QStringList &row : wallets.sections[1].rows)
        EXPECT_FALSE(ZeltoStoredWords::written().contains(row[2])) << row[2].toStdString();
}

TEST_F(ReportService, PurchasesSuppliersStockExpensesAndWallets)
{
    seedDocuments();
    const ReportDocument purchases = build(ProfessionalReportKind::purchases);
    EXPECT_EQ(metric(purchases, QStringLiteral("کۆی کڕین")), dual(80000));
    EXPECT_EQ(metric(purchases, QStringLiteral("پارەدراو")), dual(50000));
    EXPECT_EQ(metric(purchases, QStringLiteral("قەرزی دابینکەر")), dual(30000));

    const ReportDocument suppliers = build(ProfessionalReportKind::supplierDebts, ReportPreset::all);
    EXPECT_EQ(metric(suppliers, QStringLiteral("کۆی قەرز")), dual(30000));
    EXPECT_EQ(metric(suppliers, QStringLiteral("دابینکەری قەرزدار")), QStringLiteral("1"));

    const ReportDocument stock = build(ProfessionalReportKind::inventory, ReportPreset::all);
    EXPECT_EQ(metric(stock, QStringLiteral("ژمارەی کاڵا")), QStringLiteral("1"));
    // The quantity is read back from the database after the sales, the void and the purchase, so
    // the report is compared with the stock as kept there and not with a sum repeated in the test.
    const double onHand = stockOf(*product.id);
    EXPECT_EQ(stock.sections[0].rows[0][3], format::money(onHand));
    EXPECT_FALSE(stock.note.isEmpty());

    const ReportDocument expenses = build(ProfessionalReportKind::expenses);
    EXPECT_EQ(metric(expenses, QStringLiteral("کۆی خەرجی")), dual(25000));
    // With a single expense in the month, the average is the same as the total.
    EXPECT_EQ(metric(expenses, QStringLiteral("ناوەندی خەرجی")), dual(25000));

    const ReportDocument wallets = build(ProfessionalReportKind::wallets);
    // The expected balance adds up the base money balances over all wallets, so what the dollar
    // wallet holds counts at its value in base money and not as a bare number of dollars.
    double balance = 0;
    for (double value : db().getWalletHistoricalBaseBalances())
        balance += value;
    EXPECT_EQ(metric(wallets, QStringLiteral("باڵانسی ئێستا")), dual(balance));
    const qint64 movements = count(QStringLiteral("wallet_transactions"));
    EXPECT_EQ(metric(wallets, QStringLiteral("مامەڵە")), QString::number(movements - 1)); // one is in February
}

TEST_F(ReportService, WalletReportCoversEveryMovementOfTheWindow)
{
    // More movements than the application state holds (500): the report still has them all.
    sql::transaction(raw(), [&] {
        // 520 movements of 100 each make 52,000, written in one transaction so they go in as a
        // unit. The checks below are exact counts, which is why this test does not call
        // seedDocuments(): its movements would be added to these.
        for (int i = 0; i < 520; ++i)
            sql::exec(raw(), QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, title, currency, "
                                            "exchange_rate) VALUES (?, 'income', 100, ?, 'Sale', 'IQD', 1)"),
                      {cashIqd(), core::isoLocal(core::Clock::now())});
    });
    const ReportDocument wallets = build(ProfessionalReportKind::wallets);
    EXPECT_EQ(metric(wallets, QStringLiteral("مامەڵە")), QStringLiteral("520"));
    EXPECT_EQ(metric(wallets, QStringLiteral("هاتوو")), dual(52000));
    EXPECT_EQ(wallets.sections[1].rows.size(), 520);
}

TEST_F(ReportService, EmptyWindowKeepsEveryTableAndZeroFigures)
{
    const ReportDocument payments = build(ProfessionalReportKind::payments, ReportPreset::today);
    // With no payments there is nothing to divide by, and the average must read 0 instead of a
    // failed division. The table also stays in the document without rows, so the reader sees which
    // list is empty.
    EXPECT_EQ(metric(payments, QStringLiteral("ناوەندی پارەدان")), QStringLiteral("0"));
    ASSERT_EQ(payments.sections.size(), 1);
    EXPECT_TRUE(payments.sections[0].rows.isEmpty());
    const QStringList pages = pdf_text::pages(ProfessionalReportService::_buildPdf(payments), QStringLiteral("empty_payments_en"));
    ASSERT_EQ(pages.size(), 1);
    // An empty table prints a sentence in place of its rows, and its record count is still shown
    // as 0. The text is collapsed first, so line breaks and runs of spaces in the extracted text
    // do not matter.
    EXPECT_TRUE(pdf_text::collapsed(pages[0]).contains(QStringLiteral("No records in this period."))) << pages[0].toStdString();
    EXPECT_TRUE(pdf_text::collapsed(pages[0]).contains(QStringLiteral("0 records")));
}

TEST_F(ReportService, ProfitAndLossPdfInKurdishAndEnglish)
{
    seedDocuments();
    const ReportDocument english = build(ProfessionalReportKind::profitLoss);
    const QString text = pdf_text::collapsed(pdf_text::pages(ProfessionalReportService::_buildPdf(english), QStringLiteral("profit_loss_en")).join(' '));
    // The page mark shows both that the report fits on one page and that the total is known when
    // the page is drawn. Spaces around the slash are optional, as text extraction may keep or drop
    // them.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b1 ?/ ?1\\b"))));
    for (const QString &expected : {QStringLiteral("Profit and loss report"), QStringLiteral("Net sales"),
                                    QStringLiteral("Gross profit"), QStringLiteral("Nova Market"),
                                    QStringLiteral("Prepared by"), english.reportId, QStringLiteral("Operating expenses")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();

    // Both languages change before the second report: the global one for the words printed by
    // _buildPdf, the context for what the service puts into the document. An English heading left
    // on the page would show that a text was not translated.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    context.language = QStringLiteral("ku");
    const ReportDocument kurdish = build(ProfessionalReportKind::profitLoss);
    const QString ku = pdf_text::pages(ProfessionalReportService::_buildPdf(kurdish), QStringLiteral("profit_loss_ku")).join(' ');
    EXPECT_TRUE(ku.contains(kurdish.reportId));
    EXPECT_TRUE(ku.contains(QRegularExpression(QStringLiteral("\\b1 ?/ ?1\\b"))));
    EXPECT_FALSE(ku.contains(QStringLiteral("Net sales")));
}

TEST_F(ReportService, LongReportFlowsOverPagesWithHeaderAndFooterOnEach)
{
    sql::transaction(raw(), [&] {
        // Numbers padded to three digits give the first and last product the fixed names "Item
        // 000" and "Item 299". Finding both at the end shows that the table ran through to its
        // last row and did not stop at a page break.
        for (int i = 0; i < 300; ++i)
            sql::exec(raw(), QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES (?, ?, 10, 5, 3)"),
                      {QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("SKU%1").arg(i)});
    });
    const ReportDocument stock = build(ProfessionalReportKind::inventory, ReportPreset::all);
    ASSERT_EQ(stock.sections[0].rows.size(), 300);
    const QStringList pages = pdf_text::pages(ProfessionalReportService::_buildPdf(stock), QStringLiteral("inventory_300_en"));
    ASSERT_GE(pages.size(), 4);
    // The page total is taken from the PDF itself and then expected on each page as "p / n". The
    // number of rows on a page may change with the layout without breaking the test, as long as at
    // least four pages are needed.
    const int n = int(pages.size());
    for (int p = 0; p < n; ++p) {
        const QString page = pdf_text::collapsed(pages[p]);
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\b%1 ?/ ?%2\\b").arg(p + 1).arg(n)))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("Davazerovovu Business Report"))) << p;
        // The running header (title and report id) from the second page on; the band on the first.
        EXPECT_TRUE(page.contains(stock.reportId)) << p;
        // The large band at the top belongs to the first page alone. Later pages carry the shorter
        // running header, which is why the report id is expected on each page but the band's text
        // only once.
        if (p > 0) {
            EXPECT_FALSE(page.contains(QStringLiteral("PROFESSIONAL ACCOUNTING"))) << p;
        }
    }
    EXPECT_TRUE(pdf_text::collapsed(pages[0]).contains(QStringLiteral("PROFESSIONAL ACCOUNTING")));
    const QString all = pages.join(' ');
    EXPECT_TRUE(all.contains(QStringLiteral("Item 000")));
    EXPECT_TRUE(all.contains(QStringLiteral("Item 299")));
}

// Documents on both edges of March, voided sales with payments and credit notes, reducing and
// non-reducing credits, dollar purchases with linked and loose supplier payments and returns, a
// wallet that is no longer active: every kind read for its own needs gives the same document as
// one made from every record of the window (the month's and the year's sales read in two halves).
// Transfers, exchanges, adjustments and counted differences are dated in UTC; a movement belongs
// to the local day it was made on, whatever the day of its UTC text.
TEST_F(ReportService, WalletMovementsBelongToTheirLocalDay)
{
    const LocalZone baghdad("Asia/Baghdad"); // UTC+3 all year
    // Writes the date text exactly as given, so moments in UTC, with an offset and in plain local
    // time can stand side by side in one table. The title repeats type and date, which lets the
    // order check below name each movement.
    const auto move = [&](const QString &type, double amount, const QString &date) {
        sql::exec(raw(), QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, date, title, currency, "
                                        "exchange_rate) VALUES (?, ?, ?, ?, ?, 'IQD', 1)"),
                  {cashIqd(), type, amount, date, type + QLatin1Char(' ') + date});
    };
    const qint64 before = count(QStringLiteral("wallet_transactions"));
    move(QStringLiteral("income"), 1000, QStringLiteral("2026-03-04T22:30:00.000Z"));   // 5 March 01:30
    move(QStringLiteral("income"), 2000, QStringLiteral("2026-03-05T22:30:00.000Z"));   // 6 March 01:30
    move(QStringLiteral("expense"), -500, QStringLiteral("2026-03-05T09:00:00"));       // local
    move(QStringLiteral("income"), 4000, QStringLiteral("2026-03-04T23:59:59.999"));    // local, 4 March
    move(QStringLiteral("wallet_adjustment_out"), -300, QStringLiteral("2026-03-05T20:00:00.000Z")); // 5 March 23:00
    move(QStringLiteral("income"), 8000, QStringLiteral("2026-03-06T00:30:00+03:00"));   // 6 March 00:30
    // Six rows more than before shows that all inserts went in, so a wrong count below comes from
    // the choice of day and not from a missing row.
    ASSERT_EQ(count(QStringLiteral("wallet_transactions")), before + 6);

    // For 5 March the money in is 1,000 and the money out 500 + 300 = 800. For 6 March it is 2,000
    // + 8,000 = 10,000 in. The order is by moment and not by date text: on 6 March the row dated
    // 2026-03-05T22:30Z is 01:30 local time and comes before the one of 00:30, although its text
    // is the smaller one.
    const struct
    {
        QDate day;
        int movements;
        double incoming;
        double outgoing;
        QStringList newestFirst;
    } cases[] = {
        {QDate(2026, 3, 5), 3, 1000, 800,
         {QStringLiteral("wallet_adjustment_out 2026-03-05T20:00:00.000Z"), QStringLiteral("expense 2026-03-05T09:00:00"),
          QStringLiteral("income 2026-03-04T22:30:00.000Z")}},
        {QDate(2026, 3, 6), 2, 10000, 0,
         {QStringLiteral("income 2026-03-05T22:30:00.000Z"), QStringLiteral("income 2026-03-06T00:30:00+03:00")}},
        {QDate(2026, 3, 4), 1, 4000, 0, {QStringLiteral("income 2026-03-04T23:59:59.999")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        // The same day given as start and end makes a period of exactly one local day.
        const ReportWindow window = ProfessionalReportService::_resolveWindow(ReportPreset::custom, c.day, c.day, context.language);
        const ReportDocument wallets = ProfessionalReportService::build(db(), ProfessionalReportKind::wallets, context, window);
        EXPECT_EQ(metric(wallets, QStringLiteral("مامەڵە")), QString::number(c.movements));
        EXPECT_EQ(metric(wallets, QStringLiteral("هاتوو")), dual(c.incoming));
        EXPECT_EQ(metric(wallets, QStringLiteral("دەرچوو")), dual(c.outgoing));
        QStringList titles;
        // The date cell must show the local day as well, so a movement stored as 22:30 UTC on 4
        // March is printed under 5 March. The title is in the fourth column.
        for (const QStringList &cells : wallets.sections[1].rows) {
            titles << cells[3];
            EXPECT_EQ(cells[0], format::dateText(c.day)) << cells[3].toStdString();
        }
        EXPECT_EQ(titles, c.newestFirst);

        // The full read of the window and the day's flows hold the same movements.
        EXPECT_EQ(db().getReportRecords(c.day, c.day).movements.size(), c.movements);
        // The flows are summed over all rows returned for the day, however they are split up, and
        // must come to the same count and amounts as the report.
        double in = 0, out = 0;
        int counted = 0;
        for (const WalletFlowRow &flow : db().getWalletFlows(c.day, c.day)) {
            in += flow.inBase;
            out += flow.outBase;
            counted += flow.movements;
        }
        EXPECT_EQ(counted, c.movements);
        EXPECT_DOUBLE_EQ(in, c.incoming);
        EXPECT_DOUBLE_EQ(out, c.outgoing);
    }
}

// Two ways to the same document are compared. One reads all records of the window and makes the
// report from them and the accounting summary; the other is the service's normal build, which
// reads for one kind. The rows added to the seeded ones sit on period edges or are voided, partly
// credited or loosely linked, where a narrower read could easily choose differently.
TEST_F(ReportService, KindReadsMatchTheFullRecordsOfTheWindow)
{
    seedDocuments();
    const auto at = [](int m, int d, QTime time) { return core::isoLocal(QDateTime(QDate(2026, m, d), time)); };
    // Inserted by SQL so a sale can have any date and paid amount without the payments, stock
    // changes or clock that go with a real sale. The moment is part of the invoice number, so two
    // sales at the same moment would get the same number.
    const auto invoiceOn = [&](const QString &moment, double total, double paid, bool isVoided) {
        sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, total, "
                                        "discount, tax, paid, payment_method, is_voided) VALUES (?, ?, 'Dara', ?, ?, ?, 0, 0, ?, 'Credit', ?)"),
                  {QStringLiteral("INV-E-") + moment, *dara.id, moment, total, total, paid, isVoided ? 1 : 0});
        return sql::lastInsertId(raw());
    };
    // The first two sales lie on the first and the last millisecond of March, the next two one
    // step outside, on 1 April 00:00 and on 28 February 23:59:59.999. A bound that is off by one
    // in either direction changes the March count.
    const qint64 first = invoiceOn(at(3, 1, QTime(0, 0)), 40000, 0, false);
    const qint64 last = invoiceOn(at(3, 31, QTime(23, 59, 59, 999)), 30000, 5000, false);
    invoiceOn(at(4, 1, QTime(0, 0)), 70000, 0, false);
    invoiceOn(at(2, 28, QTime(23, 59, 59, 999)), 60000, 0, false);
    const qint64 cancelled = invoiceOn(at(3, 10, QTime(12, 0)), 90000, 0, true);
    // The note's number is made of invoice and amount, so two notes on one invoice need different
    // amounts to have different numbers.
    const auto creditNote = [&](qint64 invoiceId, double amount, bool reduces, const QString &moment) {
        sql::exec(raw(), QStringLiteral("INSERT INTO credit_notes(credit_no, invoice_id, invoice_no, customer_id, customer_name, "
                                        "amount, reason, reduce_customer_balance, date) VALUES (?, ?, 'x', ?, 'Dara', ?, 'r', ?, ?)"),
                  {QStringLiteral("CN-%1-%2").arg(invoiceId).arg(amount), invoiceId, *dara.id, amount, reduces ? 1 : 0, moment});
    };
    // This sale of 40,000 gets credits of 15,000 and 50,000, together 65,000. What is due stops at
    // 0 and does not turn into 25,000 owed to the customer.
    creditNote(first, 15000, true, at(3, 2, QTime(9, 0)));
    creditNote(first, 50000, true, at(3, 3, QTime(9, 0))); // more than is open: the due stays 0
    creditNote(last, 7000, false, at(3, 31, QTime(23, 0)));
    // The voided sale gets both a credit note and, below, a payment of 3,000. They lie in March
    // themselves, so only the state of their sale can decide how they are treated, and both ways
    // of reading have to agree on it.
    creditNote(cancelled, 9000, true, at(3, 11, QTime(9, 0)));
    sql::exec(raw(), QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_id, customer_name, amount, method, "
                                    "date, currency, exchange_rate) VALUES (?, 'x', ?, 'Dara', 3000, 'Cash', ?, 'IQD', 1)"),
              {cancelled, *dara.id, at(3, 12, QTime(9, 0))});

    const Supplier baran = Supplier::fromMap(row(QStringLiteral("SELECT * FROM suppliers WHERE name = 'Baran'")));
    // An opening debt of 200 USD at 1300 is 260,000 in base money. The rate differs from the
    // purchase's 1000, so each amount has to be converted at the rate stored with it.
    sql::exec(raw(), QStringLiteral("UPDATE suppliers SET opening_balance = 200, opening_currency = 'USD', "
                                    "opening_exchange_rate = 1300 WHERE id = ?"),
              {*baran.id});
    const Supplier shwan = addSupplier(QStringLiteral("Shwan"));
    const qint64 bought = scalar(QStringLiteral("SELECT id FROM purchases LIMIT 1")).toLongLong();
    // A payment without a purchase or a wallet gets NULL for that column; without a purchase, its
    // purchase number is left empty as well.
    const auto supplierPayment = [&](qint64 supplier, std::optional<qint64> purchaseId, double amount, const QString &currency,
                                     double rate, std::optional<qint64> wallet) {
        sql::exec(raw(), QStringLiteral("INSERT INTO supplier_payments(supplier_id, supplier_name, purchase_id, purchase_no, amount, "
                                        "wallet_id, date, currency, exchange_rate) VALUES (?, 's', ?, ?, ?, ?, ?, ?, ?)"),
                  {supplier, purchaseId ? QVariant(*purchaseId) : QVariant(), purchaseId ? QStringLiteral("PUR") : QString(),
                   amount, wallet ? QVariant(*wallet) : QVariant(), at(3, 4, QTime(9, 0)), currency, rate});
    };
    // One payment belongs to the purchase and the other three to none. Among the loose ones are a
    // currency written in small letters at another rate, a payment without a wallet and one to a
    // second supplier.
    supplierPayment(*baran.id, bought, 6000, QStringLiteral("IQD"), 1, cashIqd());
    supplierPayment(*baran.id, {}, 65000, QStringLiteral("usd"), 1300, 99999);
    supplierPayment(*baran.id, {}, 20000, QStringLiteral("IQD"), 1, {});
    supplierPayment(*shwan.id, {}, 1000, QStringLiteral("IQD"), 1, cashUsd());
    // The same return of 4 USD is written twice, once valid and once voided. The flag also numbers
    // them, giving SR-0 and SR-1.
    for (const bool isVoided : {false, true})
        sql::exec(raw(), QStringLiteral("INSERT INTO supplier_returns(return_no, purchase_id, purchase_no, supplier_id, supplier_name, "
                                        "date, amount, payable_credit_amount, reason, currency, exchange_rate, is_voided) "
                                        "VALUES (?, ?, 'PUR', ?, 'Baran', ?, 4, 4, 'r', 'USD', 1000, ?)"),
                  {QStringLiteral("SR-%1").arg(isVoided), bought, *baran.id, at(3, 6, QTime(9, 0)), isVoided ? 1 : 0});
    // One expense lies on the last millisecond of March and one on the first of April, so the edge
    // of the month is tested for expenses as it is for sales.
    sql::exec(raw(), QStringLiteral("INSERT INTO expenses(title, amount, date, note, currency, exchange_rate) "
                                    "VALUES ('Edge', 5000, ?, '', 'IQD', 1), ('Late', 6000, ?, '', 'IQD', 1)"),
              {at(3, 31, QTime(23, 59, 59, 999)), at(4, 1, QTime(0, 0))});
    const qint64 closed = walletNamed(QStringLiteral("FIB"));
    // The wallet gets its money while it is active and is switched off afterwards, so it has a
    // movement in the period but is inactive when the reports are made. If there is no wallet of
    // that name the id is 0 and this step is left out.
    if (closed) {
        fund(closed, 7000);
        sql::exec(raw(), QStringLiteral("UPDATE wallets SET is_active = 0 WHERE id = ?"), {closed});
    }

    // Flattens a document to lines, with headings and the order of rows included, so a difference
    // in wording or sorting is found as well as one in a figure. The report id is left out because
    // each document gets its own.
    const auto contents = [](const ReportDocument &doc) {
        QStringList out{doc.title, doc.subtitle, doc.periodLabel, doc.note};
        for (const ReportMetric &m : doc.metrics)
            out << m.label + QStringLiteral(" = ") + m.value;
        for (const ReportSection &section : doc.sections) {
            out << QStringLiteral("# ") + section.title + QStringLiteral(" | ") + section.headers.join(QStringLiteral(" | "));
            for (const QStringList &cells : section.rows)
                out << cells.join(QStringLiteral(" | "));
        }
        return out;
    };
    const ReportWindow windows[] = {
        ProfessionalReportService::_resolveWindow(ReportPreset::month, {}, {}, context.language),
        // Long enough for the sales to be read in two halves.
        ProfessionalReportService::_resolveWindow(ReportPreset::year, {}, {}, context.language),
        ProfessionalReportService::_resolveWindow(ReportPreset::custom, QDate(2026, 3, 31), QDate(2026, 3, 31), context.language),
        ProfessionalReportService::_resolveWindow(ReportPreset::all, {}, {}, context.language),
    };
    for (const ReportWindow &window : windows) {
        // The full read takes days and the summary takes moments, so the days are cut from the
        // window's bounds. For all records both bounds are empty and stay empty, which means no
        // limit.
        const std::optional<QDate> firstDay = window.start ? std::optional(window.start->date()) : std::nullopt;
        const std::optional<QDate> lastDay = window.end ? std::optional(window.end->date()) : std::nullopt;
        const ReportRecords everything = db().getReportRecords(firstDay, lastDay);
        const AccountingPeriodSummary summary = db().getAccountingPeriodSummary(window.start, window.end);
        for (ProfessionalReportKind kind : report_kind::all()) {
            // Four windows for each listed kind, with one full read per window shared by all
            // kinds. The message names kind and window, as a difference in one row would be hard
            // to place otherwise.
            const QStringList expected =
                contents(ProfessionalReportService::_buildReport(summary, kind, everything, context, window));
            const QStringList actual = contents(ProfessionalReportService::build(db(), kind, context, window));
            EXPECT_EQ(actual, expected) << report_kind::key(kind).toStdString() << " " << window.label.toStdString();
        }
    }
    // The edges count: both March edge sales are in the month, the April and February ones are not.
    const ReportDocument sales = build(ProfessionalReportKind::sales);
    // The four are the two live seeded sales and the two on the edges of March. The voided sales
    // are not counted, nor are those dated in February and April.
    EXPECT_EQ(metric(sales, QStringLiteral("ژمارەی وەسڵ [count]")), QStringLiteral("4"));
}

// Rows that repeat the same texts (one customer, one amount, one date) are each printed, in order,
// over as many pages as they need.
// Seven key figures stand in rows of three, three and one: every card is a third of the width,
// the last one too.
TEST_F(ReportService, ALoneLastKeyFigureKeepsItsThirdOfTheRow)
{
    ReportDocument doc = salesDocument();
    doc.metrics.clear();
    // Each label is a single word that occurs once, so its place on the page can be looked up by
    // its text.
    for (int i = 1; i <= 7; ++i)
        doc.metrics.append({QStringLiteral("Figure%1").arg(i), QStringLiteral("%1,000").arg(i)});
    const PdfProbe probe(ProfessionalReportService::_buildPdf(doc), QStringLiteral("seven_metrics"));
    // Maps a printed word to its box. A word printed twice keeps the last box found, which is
    // harmless for the Figure labels because each is unique.
    QHash<QString, QRectF> boxes;
    for (const PdfProbe::Word &word : probe.words())
        boxes.insert(word.text, word.box);
    ASSERT_TRUE(boxes.contains(QStringLiteral("Figure1")) && boxes.contains(QStringLiteral("Figure4"))
                && boxes.contains(QStringLiteral("Figure7")));
    // Each label stands at the start of its card: the seventh under the fourth.
    EXPECT_NEAR(boxes[QStringLiteral("Figure7")].left(), boxes[QStringLiteral("Figure4")].left(), 1.0);
    // Across the middle of a row, the last drawn point (a card's border) ends the row's last card:
    // under three cards the row's end, under the lone seventh a third of the way.
    const QImage page = probe.pageImage(1, 144);
    // The page is drawn at 144 dots per inch and a point is 1/72 inch, so there are two pixels to
    // a point: y is doubled to find the pixel row and x halved to get back to points. Anything
    // darker than nearly white counts as ink, to catch a pale border. A row without ink gives -1.
    const auto lastInk = [&page](double y) {
        double last = -1;
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, int(y * 2))) < 250)
                last = x / 2.0;
        }
        return last;
    };
    // The scan runs through the middle of the label's line, which crosses the side borders of the
    // cards in that row.
    const double underThree = lastInk(boxes[QStringLiteral("Figure4")].center().y());
    const double underOne = lastInk(boxes[QStringLiteral("Figure7")].center().y());
    // Figure5 starts the second third of the width. If the lone card were stretched over the row,
    // its right border would lie beyond that point; the row with three cards must reach past the
    // start of Figure6, in the last third.
    EXPECT_LT(underOne, boxes[QStringLiteral("Figure5")].left()) << underOne << " " << underThree;
    EXPECT_GT(underThree, boxes[QStringLiteral("Figure6")].left());
}

TEST_F(ReportService, RepeatedCellTextsArePrintedOnEveryRow)
{
    ReportDocument doc = salesDocument();
    ReportSection section{QStringLiteral("لیستی فرۆشتن"),
                          {QStringLiteral("بەروار"), QStringLiteral("وەسڵ"), QStringLiteral("کڕیار"), QStringLiteral("کۆ")},
                          {1.0, 1.25, 1.9, 1.05},
                          {}};
    const int rows = 150;
    // Date, customer and amount are the same in all 150 rows, and only the invoice number differs.
    // It is padded to three digits so no number is the beginning of another, as INV-R-1 would be
    // of INV-R-10; the count of exactly one below relies on this.
    for (int i = 0; i < rows; ++i)
        section.rows.append({QStringLiteral("07/03/2026"), QStringLiteral("INV-R-%1").arg(i, 3, 10, QLatin1Char('0')),
                             QStringLiteral("Dara Ahmed"), dual(1000)});
    doc.sections = {section};
    const QByteArray pdf = ProfessionalReportService::_buildPdf(doc);
    const QStringList pages = pdf_text::pages(pdf, QStringLiteral("repeated_rows_en"));
    ASSERT_GE(pages.size(), 3);
    // The pages counted in the PDF's own objects must match the pages whose text was read, so no
    // page is missing from the text checked below.
    ASSERT_EQ(pdf::PdfObjects(pdf).pages().size(), size_t(pages.size()));
    const QString text = pdf_text::collapsed(pages.join(' '));
    EXPECT_EQ(text.count(QStringLiteral("Dara Ahmed")), rows);
    EXPECT_EQ(text.count(QStringLiteral("07/03/2026")), rows);
    // Each search starts where the last number was found. A number that is missing or stands
    // earlier gives -1, which is below the start and stops the test, so passing the loop proves
    // the order as well as the presence.
    qsizetype at = 0;
    for (int i = 0; i < rows; ++i) {
        const QString number = QStringLiteral("INV-R-%1").arg(i, 3, 10, QLatin1Char('0'));
        const qsizetype next = text.indexOf(number, at);
        ASSERT_GE(next, at) << number.toStdString();
        EXPECT_EQ(text.count(number), 1) << number.toStdString();
        at = next;
    }
}

// Cell texts and page numbers are translated once per report and not kept in the translation's
// result cache, which would otherwise fill with numbers, amounts and references seen once.
TEST_F(ReportService, TheTranslationCacheKeepsNoCellTextOrPageNumber)
{
    ReportDocument doc = salesDocument();
    ReportSection section{QStringLiteral("لیستی فرۆشتن"),
                          {QStringLiteral("بەروار"), QStringLiteral("وەسڵ"), QStringLiteral("کۆ")},
                          {1.0, 1.25, 1.05},
                          {}};
    const int rows = 400;
    // The row number goes into each of the three cells, so all 1,200 texts differ and each would
    // take its own place in a cache. The dates need not be real ones, as the cells are only text
    // here.
    for (int i = 0; i < rows; ++i)
        section.rows.append({QStringLiteral("%1/03/2026").arg(i), QStringLiteral("INV-T-%1").arg(i), dual(1000 + i)});
    doc.sections = {section};
    // The other language is chosen from the current one, so the first call is a real change
    // whatever language the fixture has set, and the second brings it back before the PDF is made.
    const QString language = ZeltoI18n::language();
    // Another language and back: the cache starts empty.
    ZeltoI18n::setLanguage(language == QStringLiteral("en") ? QStringLiteral("ku") : QStringLiteral("en"));
    ZeltoI18n::setLanguage(language);
    ASSERT_EQ(ZeltoI18n::cacheSize(), 0);
    const QByteArray pdf = ProfessionalReportService::_buildPdf(doc);
    // The headings, labels and words of the page stay; the 1,200 cell texts do not.
    EXPECT_LT(ZeltoI18n::cacheSize(), 100);
    const QString text = pdf_text::collapsed(pdf_text::pages(pdf, QStringLiteral("unstored_cells")).join(' '));
    // The first, the middle and the last row (0, 200 and 399) must be on the page. Without this, a
    // small cache could also mean that the cells had not been drawn at all.
    for (int i : {0, rows / 2, rows - 1}) {
        EXPECT_TRUE(text.contains(QStringLiteral("INV-T-%1").arg(i))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("%1/03/2026").arg(i))) << i;
    }
}

// A report long enough to be drawn on several threads reads as one document: every row once and
// in order, the running header from the second page and "n / N" counted over all pages.
TEST_F(ReportService, ReportDrawnOnThreadsIsOneDocument)
{
    ReportDocument doc = salesDocument();
    ReportSection section{QStringLiteral("لیستی فرۆشتن"),
                          {QStringLiteral("بەروار"), QStringLiteral("وەسڵ"), QStringLiteral("کڕیار"), QStringLiteral("کۆ")},
                          {1.0, 1.25, 1.9, 1.05},
                          {}};
    const int rows = 7000;
    // Every third row has another customer, so the text is not the same all the way through. The
    // number is padded to five digits to keep all numbers the same length.
    for (int i = 0; i < rows; ++i)
        section.rows.append({QStringLiteral("07/03/2026"), QStringLiteral("INV-T-%1").arg(i, 5, 10, QLatin1Char('0')),
                             i % 3 ? QStringLiteral("Dara Ahmed") : QStringLiteral("Shilan Omar"), dual(1000 + i)});
    // The same section stands twice, 14,000 rows in all, so each invoice number is printed exactly
    // two times, once in each table.
    doc.sections = {section, section};
    const QByteArray pdf = ProfessionalReportService::_buildPdf(doc);
    const QStringList pages = pdf_text::pages(pdf, QStringLiteral("threaded_rows_en"));
    const int n = int(pages.size());
    // The report must be long enough to be shared out between threads; with fewer pages the checks
    // on numbering and order would say little about how the parts are joined.
    ASSERT_GE(n, 100);
    ASSERT_EQ(int(pdf::PdfObjects(pdf).pages().size()), n);
    for (int p = 0; p < n; ++p) {
        const QString page = pdf_text::collapsed(pages[p]);
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\b%1 ?/ ?%2\\b").arg(p + 1).arg(n)))) << p;
        if (p > 0) {
            EXPECT_TRUE(page.contains(doc.reportId)) << p;
        }
    }
    const QString text = pdf_text::collapsed(pages.join(' '));
    // The two names share the rows between them, so their counts together must be 2 × 7,000. A row
    // lost or printed twice where two parts meet changes the sum.
    EXPECT_EQ(text.count(QStringLiteral("Dara Ahmed")) + text.count(QStringLiteral("Shilan Omar")), 2 * rows);
    // The position is not reset between the two copies. After the last number of the first table,
    // the search for INV-T-00000 has to find it further on, so the second table must follow the
    // first as a whole.
    qsizetype at = 0;
    for (int copy = 0; copy < 2; ++copy) {
        for (int i = 0; i < rows; ++i) {
            const QString number = QStringLiteral("INV-T-%1").arg(i, 5, 10, QLatin1Char('0'));
            const qsizetype next = text.indexOf(number, at);
            ASSERT_GE(next, at) << number.toStdString();
            at = next;
        }
    }
}

namespace {

// A small sales list with a fixed id, date and amounts, so documents made for different languages
// differ only in how they are printed. The headings are the Kurdish source texts. With rows = 0
// the table has only its headings.
ReportDocument sampleSalesList(const QString &storeName, qsizetype rows)
{
    ReportDocument doc;
    doc.title = report_kind::title(ProfessionalReportKind::sales);
    doc.storeName = storeName;
    doc.reportId = QStringLiteral("RPT-20260307-0001");
    doc.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 30));
    ReportSection section{QStringLiteral("لیستی فرۆشتن"),
                          {QStringLiteral("بەروار"), QStringLiteral("وەسڵ"), QStringLiteral("کڕیار"), QStringLiteral("کۆ")},
                          {1.0, 1.25, 1.9, 1.05},
                          {}};
    for (qsizetype i = 0; i < rows; ++i)
        section.rows.append({QStringLiteral("07/03/2026"), QStringLiteral("INV-%1").arg(i + 1), QStringLiteral("Dara"),
                             QStringLiteral("1,000")});
    doc.sections = {section};
    return doc;
}

} // namespace

// Right-to-left reports mirror their tables (the first column at the right), with rows and
// without, and word their headings in the report's language.
TEST_F(ReportService, RightToLeftReportsMirrorTheirTablesAndWordTheirHeadings)
{
    for (const char *language : {"ar", "ku", "en"}) {
        // The document itself is the same in each language and names none, so the direction of the
        // table and the words of its headings come from the global setting alone.
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        const bool rtl = QLatin1String(language) != QLatin1String("en");
        for (const qsizetype rows : {3, 0}) {
            const ReportDocument doc = sampleSalesList(context.shopName, rows);
            const QString name = QStringLiteral("columns_report_%1_%2").arg(QLatin1String(language)).arg(rows);
            // Shaped Arabic-script letters read back as their plain forms, without the embedding marks.
            static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]"));
            // Normalising turns the joined letter shapes that a PDF holds back into plain letters,
            // and the direction marks are taken out, so the text can be compared with ordinary
            // strings. value(0) gives an empty text when there is no page, and the check of the
            // columns below then reports it.
            const QString page = pdf_text::pages(ProfessionalReportService::_buildPdf(doc), name)
                                     .value(0)
                                     .normalized(QString::NormalizationForm_KC)
                                     .remove(marks);
            // The first row's cells; without rows the captions (pdftotext does not read every
            // shaped Kurdish letter back, so the Kurdish captions are not compared).
            QStringList texts = rows > 0 ? doc.sections[0].rows[0] : QStringList();
            if (rows == 0 && QLatin1String(language) == QLatin1String("ku"))
                continue;
            for (const QString &header : doc.sections[0].headers) {
                // Only the first word of a heading is looked for, since a heading of several words
                // may be broken over lines in its column.
                if (rows == 0)
                    texts << ZeltoI18n::translate(header).normalized(QString::NormalizationForm_KC).split(QLatin1Char(' ')).first();
            }
            std::vector<qsizetype> columns;
            // Looks for the first line that holds all four texts. The positions are cleared for
            // each line and a line is given up at its first missing text, so positions from
            // different lines are never mixed.
            for (const QString &line : page.split(QLatin1Char('\n'))) {
                columns.clear();
                for (const QString &caption : texts) {
                    // The text must stand alone between spaces or line ends, so it is not found
                    // inside a longer word. The position is taken from the inner group, as the
                    // match itself may begin with a space.
                    const auto match = QRegularExpression(QStringLiteral("(?:^|\\s)(") + QRegularExpression::escape(caption)
                                                          + QStringLiteral(")(?:\\s|$)"))
                                           .match(line);
                    if (!match.hasMatch())
                        break;
                    columns.push_back(match.capturedStart(1));
                }
                if (columns.size() == 4)
                    break;
            }
            ASSERT_EQ(columns.size(), 4u) << name.toStdString() << "\n" << page.toStdString();
            // The positions are in column order. From right to left they must fall, the first
            // column being furthest to the right, which is the same as rising when read backwards;
            // from left to right they must rise.
            if (rtl)
                EXPECT_TRUE(std::is_sorted(columns.rbegin(), columns.rend())) << name.toStdString();
            else
                EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end())) << name.toStdString();
            // The band's and the footer's fixed English texts read the same in every language.
            for (const QString &heading : {QStringLiteral("REPORT ID"), QStringLiteral("PROFESSIONAL ACCOUNTING & BUSINESS STATEMENT"),
                                           QStringLiteral("Davazerovovu Business Report")})
                EXPECT_TRUE(pdf_text::collapsed(page).contains(heading)) << name.toStdString() << " " << heading.toStdString();
        }
    }
}

TEST_F(ReportService, PrintsTheStoreLogoWhenItIsUsable)
{
    // Three cases: the shop's logo, no logo, and image data in a format that the report does not
    // print. The last two must give the same result, so a logo that cannot be used does not stop
    // the report from being made.
    for (const auto &[logo, usable] : {std::pair{shopLogoDataUri(), true}, std::pair{QString(), false},
                                       std::pair{QStringLiteral("data:image/gif;base64,R0lGODlhAQABAAAAACw="), false}}) {
        ReportDocument doc = sampleSalesList(context.shopName, 1);
        doc.storeLogo = logo;
        const PdfProbe probe(ProfessionalReportService::_buildPdf(doc), QStringLiteral("report_logo"));
        const QStringList images = probe.imageSizes();
        // The images are told apart by their size in pixels. The shop's logo is 97x61; without a
        // usable one a 160x160 image stands in the report. One excludes the other, so each case
        // expects exactly one of the two.
        EXPECT_EQ(images.contains(QStringLiteral("97x61")), usable) << images.join(',').toStdString();
        EXPECT_EQ(images.contains(QStringLiteral("160x160")), !usable) << images.join(',').toStdString();
    }
}

// The sales report's count of invoices is a count in every language, not an invoice's number.
TEST(ReportWords, TheInvoiceCountReadsAsACount)
{
    // The ending [count] belongs to the key and sets it apart from the same Kurdish words used for
    // an invoice's number. It must not show in any language; even in Kurdish the key is translated
    // to the text without it.
    const struct { const char *language; QString shown; } cases[] = {
        {"ku", QStringLiteral("ژمارەی وەسڵ")},
        {"ar", QStringLiteral("عدد الفواتير")},
        {"fa", QStringLiteral("تعداد فاکتورها")},
        {"en", QStringLiteral("Number of invoices")},
        {"tr", QStringLiteral("Fatura sayısı")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZeltoI18n::translateFor(QString::fromLatin1(c.language), QStringLiteral("ژمارەی وەسڵ [count]")), c.shown)
            << c.language;
    // The number an invoice carries keeps its own words.
    EXPECT_EQ(ZeltoI18n::translateFor(QStringLiteral("en"), QStringLiteral("ژمارەی وەسڵ")), QStringLiteral("Invoice number"));
}

// A column of invoice numbers is headed "Invoice", a column of counts "Invoices", in every language.
TEST_F(ReportService, InvoiceColumnsAreHeadedAsWhatTheyHold)
{
    seedDocuments();
    // The document keeps its headings as source texts, so one document can be asked for its
    // heading in several languages without being built again.
    const auto heading = [](const ReportDocument &doc, int column, const char *language) {
        return ZeltoI18n::translateFor(QString::fromLatin1(language), doc.sections.first().headers.at(column));
    };
    const ReportDocument sales = build(ProfessionalReportKind::sales);
    // Built for the default month instead of for all records; only the heading is looked at, and
    // that does not depend on the period.
    const ReportDocument customers = build(ProfessionalReportKind::customers);
    EXPECT_EQ(heading(sales, 1, "en"), QStringLiteral("Invoice"));
    EXPECT_EQ(heading(sales, 1, "ar"), QStringLiteral("الفاتورة"));
    EXPECT_EQ(heading(sales, 1, "ku"), QStringLiteral("وەسڵ"));
    EXPECT_EQ(heading(customers, 3, "en"), QStringLiteral("Invoices"));
    EXPECT_EQ(heading(customers, 3, "tr"), QStringLiteral("Faturalar"));
}

// The business's name is the owner's own text: the report prints it as typed in every language,
// even where a word of it is also a word of the catalogue ("مۆبایل" is "Mobile" there).
TEST_F(ReportService, TheBusinessNamePrintsAsTyped)
{
    for (const char *language : {"tr", "en"}) {
        SCOPED_TRACE(language);
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        // The name is put straight into the document and the rows hold no other text of the
        // owner's that contains the word. The English word on the page could then only come from
        // translating the name.
        ReportDocument doc = sampleSalesList(QStringLiteral("ئاراس مۆبایل"), 30);
        const QString text = pdf_text::collapsed(
            pdf_text::pages(ProfessionalReportService::_buildPdf(doc), QStringLiteral("business_name_%1").arg(language)).join(' '));
        EXPECT_FALSE(text.contains(QStringLiteral("Mobile"), Qt::CaseInsensitive)) << text.left(400).toStdString();
    }
    ZeltoI18n::setLanguage(QStringLiteral("en"));
}

// Names the owner typed print as typed in the report tables of every language, even where a word
// of them is also a word of the catalogue; the program's own words beside them still read in the
// document's language.
TEST_F(ReportService, TypedNamesInTheTablesPrintAsTyped)
{
    const QString name = QStringLiteral("ئاراس مۆبایل");
    // One name serves as customer, supplier and product, so it appears in the three reports below,
    // each of which reads it from a different table.
    addCustomer(name);
    addSupplier(name);
    addProduct(name, 3, 1000, 2000);
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    // Both the page and the words looked for go through this, so they are compared in the same
    // form: plain letters, no direction marks, single spaces.
    const auto plain = [](const QString &text) {
        return pdf_text::collapsed(text.normalized(QString::NormalizationForm_KC).remove(marks));
    };
    const QStringList typedWords = name.split(QLatin1Char(' '));
    for (const char *code : {"ar", "fa", "en", "tr"}) {
        const QString language = QString::fromLatin1(code);
        ZeltoI18n::setLanguage(language);
        context.language = language;
        // The words the catalogue would put in place of the name's own.
        QStringList foreign;
        // Translates the name as if it were a text of the program and keeps the words that differ
        // from the typed ones. Finding one of these on a page means that the name went through
        // translation.
        for (const QString &word : ZeltoI18n::translateFor(language, name).split(QLatin1Char(' '))) {
            if (!typedWords.contains(word))
                foreign << plain(word);
        }
        // If the translation left the name unchanged there would be nothing to look for and the
        // checks below would pass without testing anything, so each language must give at least
        // one foreign word.
        ASSERT_FALSE(foreign.isEmpty()) << code;
        const struct { ProfessionalReportKind kind; const char *what; } reports[] = {
            {ProfessionalReportKind::customers, "customers"},
            {ProfessionalReportKind::supplierDebts, "supplier_debts"},
            {ProfessionalReportKind::inventory, "inventory"},
        };
        for (const auto &r : reports) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(language, QLatin1String(r.what)).toStdString());
            const ReportDocument doc = build(r.kind, ReportPreset::all);
            const QString text = plain(pdf_text::pages(ProfessionalReportService::_buildPdf(doc),
                                                       QStringLiteral("typed_names_%1_%2").arg(language, QLatin1String(r.what)))
                                           .join(' '));
            for (const QString &word : foreign)
                EXPECT_FALSE(text.contains(word)) << word.toStdString() << "\n" << text.left(600).toStdString();
            // A column heading beside the name still reads in the document's language.
            const QString heading = plain(ZeltoI18n::translate(doc.sections.first().headers.first()));
            // The heading has to be translated even though the name is not; a report printed
            // without any translation would pass the check above but fail here. The first word is
            // enough, as a longer heading may be split in the extracted text.
            EXPECT_TRUE(text.contains(heading.split(QLatin1Char(' ')).first())) << heading.toStdString();
        }
    }
    ZeltoI18n::setLanguage(QStringLiteral("en"));
}
