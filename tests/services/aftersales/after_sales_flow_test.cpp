/*
 * Takes one repair through its whole life and checks that stock, wallet, payments and ledger agree
 * at the end. The steps run in the order the service demands: diagnosis before the estimate,
 * approval before parts are consumed, the checklist before the ticket is ready. The invoice is
 * part paid at once and settled later through the ordinary payment call, and the job card is then
 * built from the same ticket.
 */
#include "after_sales_fixture.h"

#include "core/clock.h"
#include "models/sales_records.h"
#include "services/pdf/service_job_card_pdf_service.h"
#include "support/pdf_text.h"


namespace {

// ticketDetails() nests its lists inside variants, while the PDF builder takes typed lists of
// maps. A variant that holds no list gives an empty result.
QList<QVariantMap> maps(const QVariant &list)
{
    QList<QVariantMap> rows;
    for (const QVariant &item : list.toList())
        rows.append(item.toMap());
    return rows;
}

} // namespace

TEST(AfterSalesFlow, FromIntakeToPaidInvoiceTheBooksBalance)
{
    Workshop w;
    const qint64 product = w.addProduct("Screen", 5, 40, 90);
    const qint64 wallet = w.database.addWallet("IQD", "Cash", "Till", 0, 1);
    const qint64 tech = w.service.createTechnician("T1", "Dara", "", "", 15);
    const qint64 id = w.ticket("high", {}, tech);

    w.service.diagnose(id, "Owner", "Broken screen", "Replace screen");
    // The price of -1 asks for the product's own sale price, here 90, which the invoice total
    // below relies on.
    const qint64 part = w.service.reservePart(id, product, w.warehouse, 2, -1);
    const qint64 labor = w.service.addLabor(id, tech, "Fit screen", 2, 15);
    w.service.submitEstimate(id, "Owner", 10, 5);
    w.service.decideEstimate(id, "Owner", true, "Aram", "");
    // An empty result means that the ledger refresh after the write gave no warning.
    EXPECT_EQ(w.service.consumePart(part, 2), QString());
    w.service.completeLabor(labor);
    w.service.transitionTicket(id, "quality_check", "Owner", "");
    for (const QVariantMap &item : w.service.checklist(id))
        w.service.setChecklistCompleted(item.value("id").toLongLong(), true, "Dara");
    w.service.transitionTicket(id, "ready", "Owner", "");
    w.service.signOff(id, "Aram", "Collected");
    QString warning;
    const qint64 invoice = w.service.createServiceInvoice(id, "IQD", 1, 100, wallet, &warning);
    EXPECT_EQ(warning, QString());

    // 2 x 90 + 30 = 210, less 10, plus 5 % = 210
    const QVariantMap header = w.row("invoices", invoice);
    EXPECT_DOUBLE_EQ(header.value("total").toDouble(), 210);
    EXPECT_DOUBLE_EQ(header.value("paid").toDouble(), 100);
    EXPECT_EQ(sql::scalar(w.db, "SELECT COUNT(*) FROM wallet_transactions WHERE wallet_id = ? AND reference = ?",
                          {wallet, header.value("invoice_no")})
                  .toInt(),
              1);
    EXPECT_DOUBLE_EQ(w.stock(product), 3);

    // The rest is paid later at the counter, against the service invoice like any sale.
    const InvoiceRecord record = InvoiceRecord::fromMap(header);
    w.database.recordPayment(110, core::Clock::now(), record, "Cash", wallet);
    // The 100 paid with the invoice sits in its paid column and the wallet, so only the later 110
    // appears in payments.
    EXPECT_NEAR(sql::scalar(w.db, "SELECT COALESCE(SUM(amount), 0) FROM payments WHERE invoice_id = ?", {invoice})
                    .toDouble(),
                110, 0.001);

    double debit = 0;
    double credit = 0;
    double inventory = 0;
    for (const QVariantMap &account : w.database.getTrialBalance()) {
        debit += account.value("debit").toDouble();
        credit += account.value("credit").toDouble();
        if (account.value("code").toString() == "1200")
            inventory = account.value("balance").toDouble();
    }
    EXPECT_NEAR(debit - credit, 0, 0.001);
    // Two of the five screens were used, and the remaining three are valued at cost, 40, not at
    // the sale price.
    EXPECT_NEAR(inventory, 3 * 40, 0.001);

    const QVariantMap details = w.service.ticketDetails(id);
    const QByteArray pdf = ServiceJobCardPdfService::build(
        "Main street", "0750", maps(details.value("checklist")), maps(details.value("events")),
        maps(details.value("labor")), "en", maps(details.value("parts")), "Repair Shop", maps(details.value("signoff")),
        details.value("ticket").toMap());
    // Joining the pages lets the searches work wherever the page breaks fall.
    const QString text = pdf_text::pages(pdf, QStringLiteral("after_sales_job")).join(QLatin1Char(' '));
    EXPECT_TRUE(text.contains("Screen")) << text.toStdString();
    EXPECT_TRUE(text.contains("Fit screen"));
    EXPECT_TRUE(text.contains("210"));
    EXPECT_TRUE(text.contains("30")) << "labour total";
}
