/*
 * Tests how the ERP service turns unpaid invoices into aging rows, reminders and account
 * statements, and what its dashboard and diagnostic snapshot return. Invoices and payments are
 * written straight into the tables with SQL, so a test can pick due date, currency, rate and paid
 * amount freely and then read the result through the service. The customer and the invoice counter
 * live in the fixture object, which GoogleTest builds anew for each test, so numbers restart at
 * INV-R-1 and expected texts can name them.
 */
#include "erp_fixture.h"

#include <QHash>

namespace {

class ErpReceivables : public ErpTest
{
public:
    Customer customer = addCustomer(QStringLiteral("Rawa"));

    // An invoice whose due date lies the given days before the database's (UTC) today.
    qint64 invoiceDue(int daysAgo, double total, double paid = 0, bool withDueDate = true,
                      const QString &currency = QStringLiteral("IQD"), double rate = 1)
    {
        // A negative daysAgo gives a due date still to come. The same string also fills the
        // invoice date, so with withDueDate false the due_date is NULL but the invoice still has a
        // date to be aged from.
        const QString due = QDateTime::currentDateTimeUtc().date().addDays(-daysAgo).toString(Qt::ISODate)
            + QStringLiteral("T00:00:00.000");
        // The paid amount is set on the invoice row and no payment row is written, so a test that
        // needs a payment inserts one itself.
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, due_date, subtotal, "
                                 "discount, tax, total, paid, payment_method, currency, exchange_rate) "
                                 "VALUES (?, ?, 'Rawa', ?, ?, ?, 0, 0, ?, ?, 'Credit', ?, ?)"),
                  {QStringLiteral("INV-R-%1").arg(++m_number), *customer.id, due, withDueDate ? QVariant(due) : QVariant(),
                   total, total, paid, currency, rate});
        return sql::lastInsertId(raw());
    }

private:
    // Incremented before use, so invoices are numbered from 1 in the order a test inserts them.
    int m_number = 0;
};

// Tries the days on both sides of each boundary: 0 is still current, 30 ends 1_30 and 31 opens
// 31_60. Day 90 belongs to 61_90, so 90_plus starts at 91.
TEST(ErpAgingBuckets, DaysPastDueFallIntoFixedBuckets)
{
    const struct {
        qint64 days;
        const char *bucket;
    } cases[] = {{-3, "current"}, {0, "current"}, {1, "1_30"}, {30, "1_30"}, {31, "31_60"},
                 {60, "31_60"}, {61, "61_90"}, {90, "61_90"}, {91, "90_plus"}};
    for (const auto &c : cases)
        EXPECT_EQ(ErpService::_agingBucket(c.days), QString::fromLatin1(c.bucket)) << c.days;
}

TEST_F(ErpReceivables, AgingListsOpenInvoicesByTheirDueDate)
{
    invoiceDue(31, 500);
    invoiceDue(0, 200);
    invoiceDue(91, 300, 299.995); // settled within a cent
    invoiceDue(1, 100, 0, false);
    const ErpService::Rows rows = erp.receivableAging();
    // Three of the four invoices are listed: 300 - 299.995 leaves 0.005, which no longer counts as
    // open. The rows come longest overdue first (31, 1, 0 days), not in insert order.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).value(QStringLiteral("aging_bucket")).toString(), QStringLiteral("31_60"));
    EXPECT_EQ(rows.at(0).value(QStringLiteral("days_past_due")).toLongLong(), 31);
    // This is the invoice without a due date. It is aged from its invoice date, one day ago, and
    // so ranks above the one due today.
    EXPECT_EQ(rows.at(1).value(QStringLiteral("aging_bucket")).toString(), QStringLiteral("1_30"));
    EXPECT_EQ(rows.at(2).value(QStringLiteral("aging_bucket")).toString(), QStringLiteral("current"));
}

TEST_F(ErpReceivables, RemindersAreDailyPerChannelAndMarkedSentOnce)
{
    invoiceDue(5, 250);
    invoiceDue(0, 100);
    EXPECT_EQ(failure([&] { erp.generateReceivableReminders({}, QStringLiteral("fax"), QStringLiteral("en")); }),
              QStringLiteral("argument: Unsupported reminder channel"));
    // Returns the number of reminders added: the invoice five days late gets one, the invoice due
    // today gets none.
    EXPECT_EQ(erp.generateReceivableReminders(QStringLiteral("Owner"), QStringLiteral("sms"), QStringLiteral("en")), 1);
    // Same invoice, channel and day as the call before, so nothing is added. The email run still
    // adds one, because the channel is part of what makes a reminder a duplicate.
    EXPECT_EQ(erp.generateReceivableReminders(QStringLiteral("Owner"), QStringLiteral("sms"), QStringLiteral("en")), 0);
    EXPECT_EQ(erp.generateReceivableReminders(QStringLiteral("Owner"), QStringLiteral("email"), QStringLiteral("ku")), 1);
    // Three runs passed the channel check but two reminders were stored. If the sequence starts at
    // 1, a next_value of 4 means the repeated run used up a number too, so reminder numbers can
    // have gaps.
    EXPECT_EQ(count(QStringLiteral("document_sequences"), QStringLiteral("document_type LIKE 'erp_receivable_reminder%' "
                                                                          "AND next_value = 4")), 1);
    const ErpService::Rows reminders = erp.receivableReminders();
    ASSERT_EQ(reminders.size(), 2);
    // The later reminder comes first: index 0 is the Kurdish email, index 1 the English sms.
    EXPECT_EQ(reminders.at(1).value(QStringLiteral("message")).toString(),
              QStringLiteral("Dear Rawa, 250.00 IQD remains due on invoice INV-R-1. Please contact us to arrange payment."));
    EXPECT_TRUE(reminders.at(0).value(QStringLiteral("message")).toString().startsWith(QStringLiteral("بەڕێز Rawa")));
    const qint64 id = reminders.at(0).value(QStringLiteral("id")).toLongLong();
    erp.markReminderSent(id);
    EXPECT_EQ(failure([&] { erp.markReminderSent(id); }), QStringLiteral("state: Reminder is not scheduled"));
}

// Invoices keep their dues in base money: a reminder tells the customer what is left in the
// currency the sale was made in, at the invoice's rate.
TEST_F(ErpReceivables, AReminderTellsTheDueInTheInvoicesOwnCurrency)
{
    // The figure is (total - paid) / rate with two decimals: 262000 / 1310 = 200.00, and (262000 -
    // 65500) / 1310 = 150.00.
    const struct {
        const char *currency;
        double rate;
        double total;
        double paid;
        const char *figure;
    } cases[] = {{"USD", 1310, 262000, 0, "200.00 USD"},
                 {"USD", 1310, 262000, 65500, "150.00 USD"},
                 {"IQD", 1, 75000, 0, "75000.00 IQD"},
                 {"USD", 0, 40, 0, "40.00 USD"}}; // a rate that is no rate counts as 1
    for (const auto &c : cases)
        invoiceDue(3, c.total, c.paid, true, QString::fromLatin1(c.currency), c.rate);
    ASSERT_EQ(erp.generateReceivableReminders(QStringLiteral("Owner"), QStringLiteral("sms"), QStringLiteral("en")), 4);
    // Keyed by invoice number, so the check does not depend on the order in which reminders come
    // back.
    QHash<QString, QString> messages;
    for (const QVariantMap &row : erp.receivableReminders())
        messages.insert(row.value(QStringLiteral("invoice_no")).toString(), row.value(QStringLiteral("message")).toString());
    // Case i was inserted as INV-R-(i + 1). The 4 here and in the assertion above is the number of
    // cases, so a new case changes both.
    for (int i = 0; i < 4; ++i) {
        const QString invoice = QStringLiteral("INV-R-%1").arg(i + 1);
        EXPECT_EQ(messages.value(invoice), QStringLiteral("Dear Rawa, ") + QString::fromLatin1(cases[i].figure)
                                               + QStringLiteral(" remains due on invoice ") + invoice
                                               + QStringLiteral(". Please contact us to arrange payment."));
    }
}

TEST_F(ErpReceivables, StatementsKeepOneRunningBalancePerCurrency)
{
    invoiceDue(2, 300);
    invoiceDue(1, 40, 0, true, QStringLiteral("usd"));
    // Invoice 2 is the second one inserted above. The 2099 date places the payment after both
    // invoices, and its 'USD' has to meet the invoice's 'usd' in one balance. The blank reference
    // makes the statement supply its own, starting with PAY-.
    sql::exec(raw(), QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_id, customer_name, amount, "
                                    "method, date, reference, currency, exchange_rate) VALUES (2, 'INV-R-2', ?, 'Rawa', "
                                    "15, 'Cash', '2099-01-01', ' ', 'USD', 1)"),
              {*customer.id});
    const ErpService::Rows all = erp.customerStatement(*customer.id);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.at(0).value(QStringLiteral("reference")).toString(), QStringLiteral("OPENING-IQD"));
    EXPECT_DOUBLE_EQ(all.at(1).value(QStringLiteral("balance")).toDouble(), 300);
    // Dollars do not continue from the dinar balance: 40, not 340. The payment then brings them to
    // 40 - 15 = 25.
    EXPECT_DOUBLE_EQ(all.at(2).value(QStringLiteral("balance")).toDouble(), 40);
    EXPECT_DOUBLE_EQ(all.at(3).value(QStringLiteral("balance")).toDouble(), 25);
    EXPECT_TRUE(all.at(3).value(QStringLiteral("reference")).toString().startsWith(QStringLiteral("PAY-")));

    // The currency filter ignores case and surrounding spaces. The two rows are the invoice and
    // the payment; USD has no opening row here, unlike IQD.
    const ErpService::Rows usd = erp.customerStatement(*customer.id, QStringLiteral(" usd "));
    ASSERT_EQ(usd.size(), 2);
    EXPECT_DOUBLE_EQ(usd.at(0).value(QStringLiteral("balance")).toDouble(), 40);
    EXPECT_EQ(failure([&] { erp.customerStatement(999); }), QStringLiteral("state: Customer was not found"));
    EXPECT_EQ(failure([&] { erp.supplierStatement(999, QStringLiteral("IQD")); }), QStringLiteral("state: Supplier was not found"));
}

TEST_F(ErpReceivables, DashboardOnAnEmptyDatabaseIsSevenZerosAndTheDiagnosticRecordsARun)
{
    const auto counters = erp.dashboard();
    ASSERT_EQ(counters.size(), 7);
    QStringList keys;
    for (const auto &[key, value] : counters) {
        keys << key;
        EXPECT_EQ(value, 0) << key.toStdString();
    }
    // Comparing whole lists fixes the order of the counters as well as their names.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("purchase_orders_pending"), QStringLiteral("bills_exceptions"),
                                 QStringLiteral("reorder_items"), QStringLiteral("expiring_lots"),
                                 QStringLiteral("unreconciled_banks"), QStringLiteral("scheduled_reminders"),
                                 QStringLiteral("sales_orders_open")}));
    // Taken as a baseline, because the snapshot call itself writes a run.
    const qint64 runs = count(QStringLiteral("accounting_integrity_runs"));
    const QString json = erp.diagnosticSnapshot();
    // Pins the schema number as the first key and the two-space indent, so this text has to change
    // together with the schema number.
    EXPECT_TRUE(json.startsWith(QStringLiteral("{\n  \"schema\": 58,")));
    EXPECT_TRUE(json.contains(QStringLiteral("\"sqlite_integrity\"")));
    EXPECT_EQ(count(QStringLiteral("accounting_integrity_runs")), runs + 1);
}

} // namespace
