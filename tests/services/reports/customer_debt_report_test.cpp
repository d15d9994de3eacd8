#include "services/database/records_fixture.h"

#include "core/format/format.h"
#include "services/reports/professional_report_service.h"
#include "services/reports/report_sources.h"

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The printed contents of a report: metrics, then every row of every section.
QStringList contents(const ReportDocument &doc)
{
    QStringList out;
    for (const ReportMetric &m : doc.metrics)
        out << m.label + QStringLiteral(" = ") + m.value;
    for (const ReportSection &section : doc.sections)
        for (const QStringList &cells : section.rows)
            out << cells.join(QStringLiteral(" | "));
    return out;
}

} // namespace

// Customers in several currencies with credit sales, collections, returns that do and do not lower
// the balance, an overpaid and a voided sale, an inactive customer and a walk-in sale.
class CustomerDebtReport : public RecordsTest
{
protected:
    CustomerDebtReport()
    {
        context.usdRate = 1300;
        seed();
    }

    qint64 customer(const QString &name, double opening, const QString &currency, double rate, bool active = true,
                    const QString &phone = {}, const QString &address = {})
    {
        sql::exec(raw(), QStringLiteral("INSERT INTO customers(name, phone, address, opening_balance, opening_currency, "
                                        "opening_exchange_rate, is_active) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {name, phone, address, opening, currency, rate, active ? 1 : 0});
        return sql::lastInsertId(raw());
    }
    qint64 sale(std::optional<qint64> customerId, double total, double paid, const QString &currency = QStringLiteral("IQD"),
                double rate = 1, bool isVoided = false)
    {
        sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, total, "
                                        "discount, tax, paid, payment_method, currency, exchange_rate, is_voided) "
                                        "VALUES (?, ?, 'c', '2026-03-01T10:00:00', ?, ?, 0, 0, ?, 'Credit', ?, ?, ?)"),
                  {QStringLiteral("INV-D-%1").arg(++m_sales), customerId ? QVariant(*customerId) : QVariant(), total, total,
                   paid, currency, rate, isVoided ? 1 : 0});
        return sql::lastInsertId(raw());
    }
    void creditNote(qint64 invoiceId, double amount, int reduces)
    {
        sql::exec(raw(), QStringLiteral("INSERT INTO credit_notes(credit_no, invoice_id, invoice_no, customer_name, amount, "
                                        "reason, reduce_customer_balance, date) VALUES (?, ?, 'x', 'c', ?, 'r', ?, "
                                        "'2026-03-02T10:00:00')"),
                  {QStringLiteral("CN-D-%1").arg(++m_notes), invoiceId, amount, reduces});
    }

    void seed()
    {
        const qint64 dara = customer(QStringLiteral("Dara"), 10, QStringLiteral("USD"), 1310, true,
                                     QStringLiteral("07501234567"), QStringLiteral("Erbil"));
        const qint64 aras = customer(QStringLiteral("ئاراس"), 25000, QStringLiteral("IQD"), 1);
        const qint64 sara = customer(QStringLiteral("سارا"), -5000, QStringLiteral("IQD"), 1);
        customer(QStringLiteral("Karwan"), 0, QStringLiteral("IQD"), 1); // no sales at all
        const qint64 hevi = customer(QStringLiteral("Hêvî"), 0, QStringLiteral("IQD"), 1, false);
        const qint64 toman = customer(QStringLiteral("Rebin"), 2000000, QStringLiteral("TOMAN"), 0); // no rate: 1

        // Dara: two open sales, one half collected, one returned in part (lowering the balance).
        const qint64 daraFirst = sale(dara, 40000, 0);
        sale(dara, 30000, 10000, QStringLiteral("USD"), 1300);
        creditNote(daraFirst, 15000, 1);
        // A return that does not lower the balance beside one that does.
        const qint64 arasSale = sale(aras, 50000, 20000);
        creditNote(arasSale, 9000, 0);
        creditNote(arasSale, 6000, 1);
        // Credit beyond what is open: the sale owes nothing, it does not owe less than nothing.
        const qint64 saraSale = sale(sara, 12000, 2000);
        creditNote(saraSale, 50000, 1);
        sale(sara, 8000, 9000); // overpaid
        // A voided sale with its return counts for nothing.
        const qint64 cancelled = sale(dara, 90000, 0, QStringLiteral("IQD"), 1, true);
        creditNote(cancelled, 1000, 1);
        sale(hevi, 70000, 0);
        sale(toman, 3000, 0);
        sale(std::nullopt, 5000, 0); // walk-in
        // A collection through the service on the first of Dara's sales.
        db().recordPayment(5000, core::Clock::now(), invoice(daraFirst), QStringLiteral("Cash"), cashIqd());
    }

    QStringList report(ProfessionalReportKind kind)
    {
        return contents(ProfessionalReportService::build(
            db(), kind, context, ProfessionalReportService::_resolveWindow(ReportPreset::all, {}, {}, context.language)));
    }

    ReportContext context;

private:
    int m_sales = 0;
    int m_notes = 0;
};

// The figures the reports gave when each customer's sales were summed on their own, kept as
// they stood: opening balance in base money, open sales and their dues, the total, biggest first.
struct ExpectedDebt
{
    const char *name;
    const char *phone;
    const char *address;
    double opening;
    int sales;
    double dues;
    double total;
};
const ExpectedDebt expectedDebts[] = {
    {"Rebin", "", "", 2000000, 1, 3000, 2003000},
    {"Dara", "07501234567", "Erbil", 13100, 2, 40000, 53100},
    {"ئاراس", "", "", 25000, 1, 24000, 49000},
    {"Karwan", "", "", 0, 0, 0, 0},
    {"سارا", "", "", -5000, 2, 0, -5000},
};

TEST_F(CustomerDebtReport, ReceivablesAndCustomerListsKeepTheirFigures)
{
    const auto dual = [this](double amount) {
        return format::localizedDualMoney(amount, context.usdRate, context.language, context.tomanPerUsd,
                                          QStringLiteral(" / "));
    };
    const QString total = dual(2100100);
    QStringList receivables{u8("کۆی قەرز = ") + total, u8("کڕیاری قەرزدار = 3"), u8("هەموو کڕیار = 5")};
    QStringList customers{u8("هەموو کڕیار = 5"), u8("کڕیاری قەرزدار = 3"), u8("کۆی قەرز = ") + total};
    for (const ExpectedDebt &d : expectedDebts) {
        const QString name = u8(d.name);
        const QString phone = QString::fromLatin1(d.phone);
        const QString sales = QString::number(d.sales);
        receivables << QStringList{name, phone, dual(d.opening), sales, dual(d.dues), dual(d.total)}.join(QStringLiteral(" | "));
        customers << QStringList{name, phone, QString::fromLatin1(d.address), sales, dual(d.total)}.join(QStringLiteral(" | "));
    }
    EXPECT_EQ(report(ProfessionalReportKind::receivables), receivables);
    EXPECT_EQ(report(ProfessionalReportKind::customers), customers);
}

// Every customer with a live sale has its count and dues, the inactive one too (the lists leave it
// out); voided sales and walk-in sales count for no one.
TEST_F(CustomerDebtReport, DuesPerCustomerIdIncludeInactiveCustomers)
{
    const ReportRecords records = report_sources::load(db(), ProfessionalReportKind::receivables, {}, {});
    QMap<qint64, std::pair<int, double>> dues;
    for (auto it = records.customerDebts.cbegin(); it != records.customerDebts.cend(); ++it)
        dues.insert(it.key(), {it.value().documentCount, it.value().documentDues});
    const QMap<qint64, std::pair<int, double>> expected{
        {1, {2, 40000}}, {2, {1, 24000}}, {3, {2, 0}}, {5, {1, 70000}}, {6, {1, 3000}}};
    EXPECT_EQ(dues, expected);
    // The full records of the window read the same dues.
    const ReportRecords full = db().getReportRecords({}, {});
    for (auto it = full.customerDebts.cbegin(); it != full.customerDebts.cend(); ++it)
        EXPECT_EQ(std::make_pair(it.value().documentCount, it.value().documentDues), expected.value(it.key()))
            << it.key();
    EXPECT_EQ(full.customerDebts.size(), expected.size());
}
