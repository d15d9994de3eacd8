/*
 * Fills the inputs of the PDF builders with fixed values that tests can look for in the printed
 * text. Each function returns a new object and SampleJobCard sets its fields from defaults, so a
 * test may change its copy without touching another's. Totals, where present, are written out and
 * not computed from the lines, so a test that changes quantities or prices must change them too.
 * Being inline, the functions can be included by several test sources of one program.
 */
#pragma once

#include "services/pdf/payment_voucher_pdf_service.h"
#include "services/pdf/pdf_service.h"

// The sample documents of the PDF tests: a three-line invoice in dollars, a purchase with a
// supplier record, a voucher with an opening-balance allocation, a voided supplier return and a
// repair ticket's job card.

inline pdfdoc::InvoiceDocument sampleInvoice(InvoiceLanguage language, int lines = 3)
{
    pdfdoc::InvoiceDocument doc;
    doc.business.shopName = QStringLiteral("ZELTO Market");
    doc.business.address = QStringLiteral("هەولێر، شەقامی ٦٠ مەتری");
    doc.business.phone = QStringLiteral("0750 123 4567");
    doc.business.publicEmail = QStringLiteral("shop@example.com");
    doc.business.socialLine = QStringLiteral("fb: zeltomarket • insta: @zelto.market • wa: +964 750 123 4567");
    doc.business.website = QStringLiteral("zelto.example");
    doc.language = language;
    doc.currency = QStringLiteral("USD");
    doc.exchangeRate = 1310;
    doc.invoiceNumber = QStringLiteral("INV-2026-000042");
    doc.invoiceDate = QDateTime(QDate(2026, 3, 5), QTime(14, 30));
    doc.paymentMethod = QStringLiteral("cash");
    doc.customerName = QStringLiteral("ئاراس محەمەد");
    doc.customerPhone = QStringLiteral("0770 555 1212");
    doc.customerAddress = QStringLiteral("سلێمانی");
    for (int i = 0; i < lines; ++i) {
        pdfdoc::SaleLine line;
        line.product.id = 100 + i;
        // Names alternate between Kurdish and Latin script, numbered from 1: the default three
        // lines are Kurdish, Latin, Kurdish.
        line.product.name = i % 2 == 0 ? QStringLiteral("مۆبایلی سامسۆنگ %1").arg(i + 1)
                                       : QStringLiteral("USB-C Cable %1").arg(i + 1);
        line.product.description = i == 0 ? QStringLiteral("ڕەنگی ڕەش، ١٢٨ گێگابایت") : QString();
        // Two serials for the two pieces the first item sells; change one with the other.
        if (i == 0)
            line.serialNumbers = {QStringLiteral("SN-A1"), QStringLiteral("SN-A2")};
        line.qty = i == 0 ? 2 : 1;
        // A multiple of the rate, so at 1310 the prices come to exactly 10, 11 and 12 dollars; the
        // default invoice is 2 x 10 + 11 + 12 = 43 dollars.
        line.unitPrice = 1310 * (10 + i);
        line.unitLabel = i == 1 ? QStringLiteral("ctn") : QString();
        doc.items.append(line);
    }
    // Ten dollars at 1310, whatever the number of lines: the default 43 dollars keep 33 open,
    // while lines = 0 leaves a payment with no items.
    doc.paid = 1310 * 10;
    return doc;
}

inline pdfdoc::PurchaseReceiptDocument samplePurchase(InvoiceLanguage language)
{
    pdfdoc::PurchaseReceiptDocument doc;
    doc.business.shopName = QStringLiteral("ZELTO Market");
    doc.business.phone = QStringLiteral("0750 123 4567");
    doc.language = language;
    doc.purchase.referenceNo = QStringLiteral("PUR-2026-000007");
    doc.purchase.supplierName = QStringLiteral("کۆمپانیای ئاسۆ");
    doc.purchase.date = QDateTime(QDate(2026, 2, 10), QTime(11, 0));
    doc.purchase.currency = QStringLiteral("USD");
    doc.purchase.exchangeRate = 1310;
    // Stored in the purchase's own currency (dollars).
    doc.purchase.subtotal = 250;
    doc.purchase.discount = 10;
    doc.purchase.tax = 0;
    // 2 x 100 + 5 x 10 = 250, less 10 discount, plus 0 tax, is 240; with 100 paid, 140 is still
    // owed.
    doc.purchase.total = 240;
    doc.purchase.paid = 100;
    doc.purchase.paymentMethod = QStringLiteral("bank_transfer");
    pdfdoc::PurchaseLine first;
    first.product.id = 5;
    first.product.name = QStringLiteral("شاشەی ٢٤ ئینچ");
    first.qty = 2;
    first.unitCost = 100;
    first.unitLabel = QStringLiteral("ctn");
    pdfdoc::PurchaseLine second;
    second.product.id = 6;
    second.product.name = QStringLiteral("HDMI cable");
    second.product.description = QStringLiteral("2 m");
    second.qty = 5;
    second.unitCost = 10;
    doc.items = {first, second};
    // Filled by position, so the order of name, phone and address matters. The name repeats
    // purchase.supplierName, which remains when a test resets this record.
    doc.supplier = pdfdoc::Party{7, QStringLiteral("کۆمپانیای ئاسۆ"), QStringLiteral("0770 111 2222"),
                                 QStringLiteral("هەولێر")};
    return doc;
}

inline VoucherInput sampleVoucher(VoucherKind kind, InvoiceLanguage language, int allocations = 2)
{
    VoucherInput in;
    in.kind = kind;
    in.language = language;
    // The number has a space at each end and the currency below is in lower case; a test that
    // compares with these fields gets them in that raw form.
    in.number = QStringLiteral(" CR-2026-000011 ");
    in.date = QDateTime(QDate(2026, 3, 1), QTime(16, 45, 10));
    in.party = QStringLiteral("ئاراس محەمەد");
    in.phone = QStringLiteral("0770 555 1212");
    in.amount = 1250000;
    in.currency = QStringLiteral("iqd");
    in.method = QStringLiteral("Cash");
    in.wallet = QStringLiteral("Main cashbox");
    in.reference = QStringLiteral("TX-99");
    in.balanceBefore = 2000000;
    // 2,000,000 before less the amount of 1,250,000; a test that changes the amount has to change
    // this too.
    in.balanceAfter = 750000;
    in.business = {QStringLiteral("ZELTO Market"), QStringLiteral("0750 123 4567"), QStringLiteral("هەولێر")};
    // The first allocation has no document number and so stands for the opening balance; later
    // numbers are padded to six digits, i = 1 giving INV-2026-000001. Each is 1,000 whatever the
    // voucher's amount, and 0 allocations leave the list empty.
    for (int i = 0; i < allocations; ++i)
        in.allocations.append({i == 0 ? QString() : QStringLiteral("INV-2026-%1").arg(i, 6, 10, QLatin1Char('0')),
                               QDateTime(QDate(2026, 2, 1), QTime(9, 0)), 1000, QStringLiteral("IQD"),
                               QStringLiteral("Cash")});
    return in;
}

// A supplier return in dollars at 1,310, voided by the manager; its amounts and lines are each test's own.
inline pdfdoc::ReturnReceiptDocument sampleVoidedReturn(InvoiceLanguage language)
{
    pdfdoc::ReturnReceiptDocument doc;
    doc.language = language;
    doc.shopName = QStringLiteral("ZELTO Market");
    // The rate stands here and again as exchange_rate in the row; a test for another rate has to
    // set both to keep them equal.
    doc.usdRate = 1310;
    doc.returnRow = {{QStringLiteral("return_no"), QStringLiteral("SR-2026-000003")},
                     {QStringLiteral("supplier_name"), QStringLiteral("Aso Co.")},
                     {QStringLiteral("purchase_no"), QStringLiteral("PUR-2026-000007")},
                     {QStringLiteral("date"), QStringLiteral("2026-01-05T10:20:30.000")},
                     {QStringLiteral("currency"), QStringLiteral("USD")},
                     {QStringLiteral("exchange_rate"), 1310},
                     {QStringLiteral("reason"), QStringLiteral("Damaged")},
                     {QStringLiteral("is_voided"), 1},
                     {QStringLiteral("void_reason"), QStringLiteral("Entered twice")},
                     {QStringLiteral("voided_at"), QStringLiteral("2026-01-06T09:00:00.000")},
                     {QStringLiteral("void_actor"), QStringLiteral("Manager")}};
    return doc;
}

// A repair ticket with a spare part and a labour line; its status, customer, checklist and trail are
// each test's own.
struct SampleJobCard
{
    // The estimate of 1500 is a figure of its own, not the sum of the part (85) and the labour
    // (25).
    QVariantMap ticket{{QStringLiteral("ticket_no"), QStringLiteral("SRV-2026-000012")},
                       {QStringLiteral("opened_at"), QStringLiteral("2025-01-02T10:30:00.000")},
                       {QStringLiteral("ticket_type"), QStringLiteral("repair")},
                       {QStringLiteral("product_name"), QStringLiteral("Galaxy S24")},
                       {QStringLiteral("total_estimate"), 1500}};
    QList<QVariantMap> parts{{{QStringLiteral("product_name"), QStringLiteral("Screen")},
                              {QStringLiteral("reserved_qty"), 1},
                              {QStringLiteral("unit_price"), 85}}};
    // The total is hours times rate, 2 x 12.5 = 25, and does not follow when a test changes
    // either.
    QList<QVariantMap> labor{{{QStringLiteral("description"), QStringLiteral("Fitting")},
                              {QStringLiteral("hours"), 2},
                              {QStringLiteral("rate"), 12.5},
                              {QStringLiteral("total"), 25},
                              {QStringLiteral("status"), QStringLiteral("planned")}}};
};
