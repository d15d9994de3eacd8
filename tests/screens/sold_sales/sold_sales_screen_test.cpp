/*
 * Tests the list of sold invoices from its plain logic up to its widgets. The SalesArchive tests
 * build sold_sales::Archive from records made in memory and pass a fixed moment to its queries, so
 * no database, window or system clock takes part. The SoldSalesScreenTest tests save sales into a
 * fresh test database, reload AppState and then read the widgets of the screen or of the details
 * sheet. The reload has to come after the sales are saved and before the screen is made, because
 * the fixture itself loads nothing. The sheet's PDF is checked by running pdftotext on it.
 */
#include "screens/sold_sales/sold_invoice_details.h"
#include "screens/sold_sales/sold_sales_screen.h"

#include "state/app_state.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "services/database/records_fixture.h"
#include "support/sale_records.h"
#include "support/screen_checks.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using saleRecords::creditNote;

// Passed to shown() and summary() as the current moment, so what counts as today does not depend
// on the day the tests run.
const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));

// Starts from the shared sale record and sets the fields that the archive sorts, searches and
// links by. Total comes before paid. Without a customer id the invoice has no link to a saved
// customer.
InvoiceRecord invoice(qint64 id, const QString &number, double total, double paid, const QDateTime &date,
                      std::optional<qint64> customerId = std::nullopt, const QString &name = {})
{
    InvoiceRecord record = saleRecords::invoice(id, total, paid);
    record.invoiceNo = number;
    record.date = date;
    record.customerId = customerId;
    record.customerName = name;
    return record;
}

// The saved name differs from the names on the invoices, so a search hit through this record can
// be told from a hit on the invoice's own text.
Customer customer(qint64 id, const QString &phone)
{
    Customer c;
    c.id = id;
    c.name = QStringLiteral("Saved");
    c.phone = phone;
    return c;
}

// Keeps the order of the rows, so a comparison with an expected list checks the sorting as well as
// the selection.
QStringList numbers(const QList<const InvoiceRecord *> &rows)
{
    QStringList result;
    for (const InvoiceRecord *row : rows)
        result << row->invoiceNo;
    return result;
}

} // namespace

// C owes 100 - 30 - 20 = 50, since its credit of 40 is marked as not reducing. D comes to -50 and
// E to -400, and both are shown as 0. The boundary between paid and due lies at 0.01: in doubles
// 100 - 99.99 is a hair above 0.01, so comparing the raw difference with 0.01 would wrongly put A
// among the due ones.
TEST(SalesArchive, DueSubtractsOnlyReducingCreditsAndNeverGoesBelowZero)
{
    const QList<InvoiceRecord> invoices = {
        invoice(1, QStringLiteral("A"), 100, 99.99, now),    // 0.01 due: paid
        invoice(2, QStringLiteral("B"), 100, 99.9899, now),  // 0.0101 due: due
        invoice(3, QStringLiteral("C"), 100, 0, now),        // credits 30 + 20 reduce, 40 does not
        invoice(4, QStringLiteral("D"), 100, 150, now),      // overpaid
        invoice(5, QStringLiteral("E"), 100, 0, now),        // credits exceed the balance
    };
    const sold_sales::Archive archive(invoices,
                                      {creditNote(3, 30, true), creditNote(3, 20, true), creditNote(3, 40, false),
                                       creditNote(5, 500, true)},
                                      {});
    const std::pair<qint64, double> expected[] = {{1, 0.01}, {2, 0.0101}, {3, 50}, {4, 0}, {5, 0}};
    // The index id - 1 works because the ids run from 1 to 5 in list order; an invoice added to
    // the list has to keep that.
    for (const auto &[id, due] : expected)
        EXPECT_NEAR(archive.dueFor(invoices[int(id - 1)]), due, 1e-9) << id;
    // The five invoices share one date, so this also fixes the order among equal dates: as they
    // were given.
    EXPECT_EQ(numbers(archive.shown(QStringLiteral("paid"), {}, now)),
              (QStringList{QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("E")}));
    EXPECT_EQ(numbers(archive.shown(QStringLiteral("due"), {}, now)),
              (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
}

// The voided invoice of 1000 would stand out in any sum it slipped into. Without it the total is
// 10 + 20 = 30, paid is 10 + 5 = 15 and due is 0 + 15 = 15. It is dated now as well, so today
// would read 2 instead of 1 if it were counted.
TEST(SalesArchive, VoidedInvoicesAreInNoListCountOrSumAndTheRestIsNewestFirst)
{
    InvoiceRecord voided = invoice(9, QStringLiteral("V"), 1000, 0, now);
    voided.isVoided = true;
    const sold_sales::Archive archive({invoice(1, QStringLiteral("OLD"), 10, 10, now.addDays(-3)), voided,
                                       invoice(2, QStringLiteral("NEW"), 20, 5, now)},
                                      {}, {});
    EXPECT_EQ(numbers(archive.shown(QStringLiteral("all"), {}, now)),
              (QStringList{QStringLiteral("NEW"), QStringLiteral("OLD")}));
    const sold_sales::Summary summary = archive.summary(now);
    EXPECT_EQ(summary.count, 2);
    EXPECT_DOUBLE_EQ(summary.total, 30);
    EXPECT_DOUBLE_EQ(summary.paid, 15);
    EXPECT_DOUBLE_EQ(summary.due, 15);
    EXPECT_EQ(summary.today, 1);
}

// LATE is about ten hours older than the fixed moment, so a window of the last 24 hours would let
// it in; the date decides instead. EARLY sits exactly on midnight, which belongs to the new day.
TEST(SalesArchive, TodayFollowsTheCalendarDay)
{
    const sold_sales::Archive archive({invoice(1, QStringLiteral("LATE"), 1, 0, QDateTime(QDate(2026, 3, 4), QTime(23, 59))),
                                       invoice(2, QStringLiteral("EARLY"), 1, 0, QDateTime(QDate(2026, 3, 5), QTime(0, 0)))},
                                      {}, {});
    EXPECT_EQ(numbers(archive.shown(QStringLiteral("today"), {}, now)), QStringList{QStringLiteral("EARLY")});
}

// The dates step back by seconds, so newest first gives the order 1, 2, 3, 4 that the blank search
// expects. Spaces around the search are dropped but those inside count: "  123 4 " becomes "123
// 4", which occurs in "0750 123 4567" of customer 7 and so finds X-2. A search of blanks filters
// nothing.
TEST(SalesArchive, SearchMatchesNumberNameMethodAndTheSavedCustomersPhone)
{
    InvoiceRecord card = invoice(3, QStringLiteral("X-3"), 1, 0, now.addSecs(-30));
    card.paymentMethod = QStringLiteral("Card");
    const sold_sales::Archive archive({invoice(1, QStringLiteral("INV-2025-000012"), 1, 0, now),
                                       invoice(2, QStringLiteral("X-2"), 1, 0, now.addSecs(-10), 7, QStringLiteral("Other name")),
                                       card,
                                       invoice(4, QStringLiteral("X-4"), 1, 0, now.addSecs(-40), 99)},
                                      {}, {customer(7, QStringLiteral("0750 123 4567"))});
    struct Case
    {
        QString search;
        QStringList found;
    };
    const Case cases[] = {
        {QStringLiteral("inv"), {QStringLiteral("INV-2025-000012")}},
        {QStringLiteral("  123 4 "), {QStringLiteral("X-2")}},
        {QStringLiteral("other"), {QStringLiteral("X-2")}},
        {QStringLiteral("card"), {QStringLiteral("X-3")}},
        {QStringLiteral("nothing"), {}},
        {QStringLiteral("   "), {QStringLiteral("INV-2025-000012"), QStringLiteral("X-2"), QStringLiteral("X-3"), QStringLiteral("X-4")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numbers(archive.shown(QStringLiteral("all"), c.search, now)), c.found) << c.search.toStdString();
    // Customer 99 is not among the saved ones. The lookup then gives null, and X-4 with the same
    // id still appears in the unfiltered list above.
    EXPECT_EQ(archive.customerFor(invoice(4, {}, 0, 0, now, 99)), nullptr);
}

// The amount is divided by the rate kept on the invoice: 131000 / 1310 = 100. A rate of 0 cannot
// divide, so the amount is shown unconverted, as 1,250.
TEST(SalesArchive, AmountsAreShownAtTheInvoiceRateBesideTheCurrency)
{
    InvoiceRecord usd = invoice(1, QStringLiteral("U"), 131000, 0, now);
    usd.currency = QStringLiteral("USD");
    usd.exchangeRate = 1310;
    EXPECT_EQ(sold_sales::invoiceMoney(usd, usd.total), QStringLiteral("100 USD"));
    usd.exchangeRate = 0;
    EXPECT_EQ(sold_sales::invoiceMoney(usd, 1250), QStringLiteral("1,250 USD"));
}

// Gives each test an empty database and an AppState over it, with the interface in English.
class SoldSalesScreenTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        ZeltoI18n::setLanguage(QStringLiteral("en"));
        freshDatabase();
        state = std::make_unique<AppState>(db());
    }
    // The language is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }

    std::unique_ptr<AppState> state;
};

TEST_F(SoldSalesScreenTest, FiltersAndSearchChangeTheListButNotTheHero)
{
    // The first sale is 2 x 10 = 20 and paid in full, the second 3 x 10 = 30 with 5 paid. So the
    // due filter keeps one row, while the summary goes on counting both.
    const Product pen = addProduct(QStringLiteral("Pen"), 50, 1, 10);
    db().createInvoice(sale({line(pen, 2, 10)}, 20));
    db().createInvoice(sale({line(pen, 3, 10)}, 5, QStringLiteral("Cash"), addCustomer(QStringLiteral("Dara"))));
    state->reload();
    SoldSalesScreen screen(*state);
    screen.resize(800, 900);
    screen.show();

    EXPECT_EQ(screen.model().rowCount(), 2);
    EXPECT_EQ(screen.summary().count, 2);
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("soldFilter_due")), Qt::LeftButton);
    EXPECT_EQ(screen.filterKey(), QStringLiteral("due"));
    EXPECT_EQ(screen.model().rowCount(), 1);
    EXPECT_EQ(screen.summary().count, 2);
    // A second click on the chosen filter must leave it chosen; a plain checkable button would
    // switch itself off here.
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("soldFilter_due")), Qt::LeftButton);
    EXPECT_TRUE(screen.findChild<QPushButton *>(QStringLiteral("soldFilter_due"))->isChecked());

    // Back to all first, so that the empty result below comes from the search text and not from
    // the due filter.
    screen.setFilterAll();
    QTest::keyClicks(screen.searchField(), QStringLiteral("no such sale"));
    EXPECT_EQ(screen.model().rowCount(), 0);
    // The shown count may be wrapped in invisible direction marks, which would stand before the
    // digit and defeat startsWith.
    EXPECT_TRUE(format::withoutIsolates(screen.foundText()).startsWith(QStringLiteral("0")));
    screen.searchField()->clear();
    EXPECT_EQ(screen.model().rowCount(), 2);
}

// A hero figure wider than its tile stays on one line, cut with an ellipsis; the whole figure is in
// its tooltip.
TEST_F(SoldSalesScreenTest, AHeroFigureWiderThanItsTileIsCutWithAnEllipsis)
{
    const Product pen = addProduct(QStringLiteral("Pen"), 50, 1, 10);
    // 2 x 123456789 = 246913578, paid in full, which makes the paid figure too long for a tile in
    // a window 360 wide.
    db().createInvoice(sale({line(pen, 2, 123456789)}, 246913578));
    state->reload();
    SoldSalesScreen screen(*state);
    screen.resize(360, 900);
    screen.show();
    // The text is cut to the width of its tile, so the layout has to run before the labels are
    // read.
    QApplication::processEvents();
    const QList<QLabel *> values = screen.findChildren<QLabel *>(QStringLiteral("soldMetricValue"));
    ASSERT_EQ(values.size(), 4);
    QLabel *paid = values[2];
    EXPECT_TRUE(paid->text().contains(QChar(0x2026))) << paid->text().toStdString() << " " << paid->width();
    EXPECT_FALSE(paid->text().contains(QLatin1Char('\n')));
    EXPECT_EQ(paid->toolTip(), format::localizedDualMoney(246913578, state->usdRate, ZeltoI18n::language(), state->tomanPerUsd));
    screen.resize(1400, 900);
    QApplication::processEvents();
    EXPECT_EQ(values[0]->text(), QStringLiteral("1"));
}

TEST_F(SoldSalesScreenTest, TheDetailsSheetShowsTheLinesTheSummaryAndBuildsTheInvoicePdf)
{
    Product pen = addProduct(QStringLiteral("Pen"), 50, 1, 4000);
    const qint64 id = db().createInvoice(sale({line(pen, 2.5, 4000, {QStringLiteral("S1"), QStringLiteral("S2")})}, 10000));
    state->reload();
    const InvoiceRecord stored = invoice(id);
    SoldInvoiceDetails sheet(*state, stored, std::nullopt, db().getInvoiceItems(id), 0, nullptr);

    EXPECT_EQ(sheet.barcodeText(), stored.invoiceNo.toUpper());
    const auto rows = sheet.rows();
    // The marker for a missing row keeps it apart from a row whose value is empty.
    auto value = [&](const QString &label) {
        for (const auto &[l, v] : rows)
            if (l == label)
                return v;
        return QStringLiteral("<missing>");
    };
    EXPECT_EQ(value(QStringLiteral("مۆبایل")), QStringLiteral("—"));
    EXPECT_EQ(value(QStringLiteral("کۆی گشتی")), QStringLiteral("10,000 IQD"));
    EXPECT_EQ(value(QStringLiteral("ماوە")), QStringLiteral("0 IQD"));
    EXPECT_EQ(value(QStringLiteral("Exchange rate")), QStringLiteral("<missing>"));
    auto *amount = sheet.findChild<QLabel *>(QStringLiteral("soldLineAmount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), QStringLiteral("10,000 IQD"));

    // The file is closed before pdftotext opens it, so that the buffered bytes are on disk. The
    // tool has to be on the PATH: if it does not start, waitForFinished returns false and the test
    // stops. Finding the number in its output shows that the PDF holds real text and not just a
    // picture of it.
    const QByteArray pdf = sheet.buildPdf();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(stored.invoiceNo));
}

TEST_F(SoldSalesScreenTest, Screenshots)
{
    const Product pen = addProduct(QStringLiteral("Pen"), 50, 1, 10);
    db().createInvoice(sale({line(pen, 2, 10)}, 20));
    db().createInvoice(sale({line(pen, 3, 10)}, 5, QStringLiteral("Cash"), addCustomer(QStringLiteral("Dara"))));
    state->reload();
    // These words come from the saved records and not from the interface, so they stay the same in
    // every language and the check has to accept them.
    screenChecks::Options seeded;
    seeded.allowedWords = {QStringLiteral("Pen"), QStringLiteral("Dara")};
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("sold_sales"),
                                           [&] { return std::make_unique<SoldSalesScreen>(*state); }, seeded);
}
