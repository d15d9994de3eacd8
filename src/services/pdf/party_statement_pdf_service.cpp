/*
 * Builds a customer's or supplier's account statement as a PDF and shows it in the preview. The
 * open methods ask for a document language, then the build methods turn the party's terms into
 * "Label: value" lines and its records into debit and credit rows. The row methods must return
 * those rows sorted by date, because the page builder adds up the running balance in list order
 * and never sorts. A debit raises the balance and a credit lowers it, separately for each
 * currency.
 */
#include "services/pdf/party_statement_pdf_service.h"

#include "core/clock.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "models/party_balances.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_service.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace pdf;
using namespace pdf::kit;

namespace {

// Maps a key to its wording in Kurdish, Arabic, Persian, English and Turkish, in that order. The
// key is looked up as text, so changing one here means changing it at its callers too. Suffixes
// such as ", customer" and ", supplier" belong to the key only and keep apart wordings that differ
// by party.
const LiteralTable &statementLabels()
{
    // Built once, on the first call, and kept until the program ends, so references into the table
    // stay valid after the function returns.
    static const LiteralTable table = {
        {QStringLiteral("Preview title, customer"), {QStringLiteral("کشف حسابی کڕیار"), QStringLiteral("كشف حساب العميل"), QStringLiteral("صورتحساب مشتری"), QStringLiteral("Customer Statement"), QStringLiteral("Müşteri Ekstresi")}},
        {QStringLiteral("Preview title, supplier"), {QStringLiteral("کشف حسابی فرۆشیار"), QStringLiteral("كشف حساب المورد"), QStringLiteral("صورتحساب تأمینکننده"), QStringLiteral("Supplier Statement"), QStringLiteral("Tedarikçi Ekstresi")}},
        {QStringLiteral("Party label, customer"), {QStringLiteral("کڕیار"), QStringLiteral("عميل"), QStringLiteral("مشتری"), QStringLiteral("Customer"), QStringLiteral("Müşteri")}},
        {QStringLiteral("Party label, supplier"), {QStringLiteral("فرۆشیار / دابینکەر"), QStringLiteral("مورد / مجهز"), QStringLiteral("تأمینکننده"), QStringLiteral("Supplier"), QStringLiteral("Tedarikçi")}},
        {QStringLiteral("Badge title"), {QStringLiteral("کشف حساب"), QStringLiteral("كشف حساب"), QStringLiteral("صورتحساب"), QStringLiteral("ACCOUNT STATEMENT"), QStringLiteral("HESAP EKSTRESİ")}},
        {QStringLiteral("Footer label"), {QStringLiteral("بەڵگەی دروستکراوی سیستەم"), QStringLiteral("مستند صادر من النظام"), QStringLiteral("سند تولیدشده توسط سیستم"), QStringLiteral("System generated document"), QStringLiteral("Sistem tarafından oluşturuldu")}},
        {QStringLiteral("Section caption"), {QStringLiteral("وردەکاری مامەڵەکان"), QStringLiteral("تفاصيل الحركات"), QStringLiteral("جزئیات تراکنشها"), QStringLiteral("Transaction details"), QStringLiteral("Hareket detayları")}},
        {QStringLiteral("Date"), {QStringLiteral("بەروار"), QStringLiteral("التاريخ"), QStringLiteral("تاریخ"), QStringLiteral("Date"), QStringLiteral("Tarih")}},
        {QStringLiteral("Type"), {QStringLiteral("جۆر"), QStringLiteral("النوع"), QStringLiteral("نوع"), QStringLiteral("Type"), QStringLiteral("Tür")}},
        {QStringLiteral("Reference"), {QStringLiteral("بەڵگە"), QStringLiteral("المرجع"), QStringLiteral("مرجع"), QStringLiteral("Reference"), QStringLiteral("Referans")}},
        {QStringLiteral("Description"), {QStringLiteral("وردەکاری"), QStringLiteral("الوصف"), QStringLiteral("شرح"), QStringLiteral("Description"), QStringLiteral("Açıklama")}},
        {QStringLiteral("Debit"), {QStringLiteral("قەرز"), QStringLiteral("مدين"), QStringLiteral("بدهکار"), QStringLiteral("Debit"), QStringLiteral("Borç")}},
        {QStringLiteral("Credit"), {QStringLiteral("پارەدان"), QStringLiteral("دائن"), QStringLiteral("بستانکار"), QStringLiteral("Credit"), QStringLiteral("Alacak")}},
        {QStringLiteral("Balance"), {QStringLiteral("باڵانس"), QStringLiteral("الرصيد"), QStringLiteral("مانده"), QStringLiteral("Balance"), QStringLiteral("Bakiye")}},
        {QStringLiteral("Closing balance"), {QStringLiteral("باڵانسی کۆتایی"), QStringLiteral("الرصيد النهائي"), QStringLiteral("مانده نهایی"), QStringLiteral("Closing balance"), QStringLiteral("Kapanış bakiyesi")}},
        {QStringLiteral("No transactions found."), {QStringLiteral("هیچ مامەڵەیەک نییە."), QStringLiteral("لا توجد حركات."), QStringLiteral("هیچ تراکنشی وجود ندارد."), QStringLiteral("No transactions found."), QStringLiteral("Hareket bulunamadı.")}},
        {QStringLiteral("Opening balance"), {QStringLiteral("باڵانسی سەرەتایی"), QStringLiteral("رصيد افتتاحي"), QStringLiteral("مانده افتتاحیه"), QStringLiteral("Opening balance"), QStringLiteral("Açılış bakiyesi")}},
        {QStringLiteral("Balance before system start, customer"), {QStringLiteral("باڵانسی پێش دەستپێکردنی سیستەم"), QStringLiteral("الرصيد قبل بدء النظام"), QStringLiteral("مانده قبل از شروع سیستم"), QStringLiteral("Balance before system start"), QStringLiteral("Sistem öncesi bakiye")}},
        {QStringLiteral("Balance before system start, supplier"), {QStringLiteral("قەرزی پێش دەستپێکردنی سیستەم"), QStringLiteral("الرصيد قبل بدء النظام"), QStringLiteral("مانده قبل از شروع سیستم"), QStringLiteral("Balance before system start"), QStringLiteral("Sistem öncesi bakiye")}},
        {QStringLiteral("Sales invoice"), {QStringLiteral("فرۆشتن"), QStringLiteral("فاتورة بيع"), QStringLiteral("فاکتور فروش"), QStringLiteral("Sales invoice"), QStringLiteral("Satış faturası")}},
        {QStringLiteral("Initial payment"), {QStringLiteral("پارەدانی سەرەتایی"), QStringLiteral("دفعة أولية"), QStringLiteral("پرداخت اولیه"), QStringLiteral("Initial payment"), QStringLiteral("İlk ödeme")}},
        {QStringLiteral("Payment received"), {QStringLiteral("پارەدان"), QStringLiteral("دفعة مستلمة"), QStringLiteral("دریافت وجه"), QStringLiteral("Payment received"), QStringLiteral("Tahsilat")}},
        {QStringLiteral("Credit note"), {QStringLiteral("Credit Note"), QStringLiteral("إشعار دائن"), QStringLiteral("یادداشت اعتباری"), QStringLiteral("Credit note"), QStringLiteral("İade / alacak dekontu")}},
        {QStringLiteral("Purchase invoice"), {QStringLiteral("کڕین"), QStringLiteral("فاتورة شراء"), QStringLiteral("فاکتور خرید"), QStringLiteral("Purchase invoice"), QStringLiteral("Alış faturası")}},
        {QStringLiteral("Supplier payment"), {QStringLiteral("پارەدان بۆ فرۆشیار"), QStringLiteral("دفعة للمورد"), QStringLiteral("پرداخت به تأمینکننده"), QStringLiteral("Supplier payment"), QStringLiteral("Tedarikçi ödemesi")}},
        {QStringLiteral("Credit limit"), {QStringLiteral("سنووری قەرز"), QStringLiteral("حد الائتمان"), QStringLiteral("سقف اعتبار"), QStringLiteral("Credit limit"), QStringLiteral("Kredi limiti")}},
        {QStringLiteral("Unlimited"), {QStringLiteral("بێ سنوور"), QStringLiteral("بلا حد"), QStringLiteral("نامحدود"), QStringLiteral("Unlimited"), QStringLiteral("Sınırsız")}},
        {QStringLiteral("Payment terms"), {QStringLiteral("ماوەی پارەدان"), QStringLiteral("مهلة الدفع"), QStringLiteral("مهلت پرداخت"), QStringLiteral("Payment terms"), QStringLiteral("Ödeme vadesi")}},
        {QStringLiteral("days"), {QStringLiteral("ڕۆژ"), QStringLiteral("يوم"), QStringLiteral("روز"), QStringLiteral("days"), QStringLiteral("gün")}},
        {QStringLiteral("Contact name"), {QStringLiteral("ناوی پەیوەندی"), QStringLiteral("اسم جهة الاتصال"), QStringLiteral("نام تماس"), QStringLiteral("Contact name"), QStringLiteral("Yetkili")}},
        {QStringLiteral("Contact person"), {QStringLiteral("کەسی پەیوەندی"), QStringLiteral("الشخص المسؤول"), QStringLiteral("شخص تماس"), QStringLiteral("Contact person"), QStringLiteral("İlgili kişi")}},
        {QStringLiteral("Tax number"), {QStringLiteral("ژمارەی باج"), QStringLiteral("الرقم الضريبي"), QStringLiteral("شماره مالیاتی"), QStringLiteral("Tax number"), QStringLiteral("Vergi no")}},
        {QStringLiteral("Currency note"),
         {QStringLiteral("تێبینی: هەر دراوێک بە جیاوازی هەژمار کراوە و لە یەک باڵانسدا تێکەڵ ناکرێن."),
          QStringLiteral("ملاحظة: يتم احتساب كل عملة بشكل مستقل ولا يتم خلط العملات في رصيد واحد."),
          QStringLiteral("یادداشت: هر ارز جداگانه محاسبه میشود و ارزها در یک مانده با هم ترکیب نمیشوند."),
          QStringLiteral("Note: each currency is calculated independently; different currencies are never mixed into one balance."),
          QStringLiteral("Not: her para birimi ayrı hesaplanır; farklı para birimleri tek bakiyede birleştirilmez.")}},
        {QStringLiteral("Sheet title"),
         {QStringLiteral("زمانی کشف حساب هەڵبژێرە"), QStringLiteral("اختر لغة كشف الحساب"),
          QStringLiteral("زبان صورتحساب را انتخاب کنید"), QStringLiteral("Choose statement language"), QString()}},
    };
    return table;
}

using party_balance::effectiveRate;

// A fixed early date for the opening balance, which has no date of its own here. It puts that row
// ahead of records dated after 1 January 2000, and it is printed in the date column as 01/01/2000.
const QDateTime openingDate()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

// Background of every second table row; the rows between are white.
const QColor tinted{0xFA, 0xFB, 0xFC};
// Shared by the party card and the box shown when there are no transactions.
const QColor cardFill{0xF5, 0xF7, 0xFA};

// Binds the fonts and language of one statement to the text helpers, so that reading direction,
// alignment and label lookup agree wherever the page is drawn. It is cheap to copy, and the header
// and footer callbacks each hold a copy.
struct Statement
{
    // A reference, not a copy: the Faces object must outlive this struct and each copy of it,
    // including those inside the header and footer callbacks.
    const Faces &f;

    bool rtl() const { return f.rtl(); }
    Qt::LayoutDirection dir() const { return rtl() ? Qt::RightToLeft : Qt::LeftToRight; }
    Qt::Alignment start() const { return rtl() ? Qt::AlignRight : Qt::AlignLeft; }
    Align startAlign() const { return rtl() ? Align::end : Align::start; }
    // Looks the key up in the statement's language and prepares the result for the PDF. The static
    // _label returns the same wording unprepared, which is what the row and info line builders
    // use.
    QString l(const QString &key) const
    {
        return PdfUnicodeService::prepare(PartyStatementPdfService::_label(f.language(), key));
    }
    // Used for translated captions, party names and addresses, which may be in the script of the
    // document language.
    ElementPtr labelText(const QString &text, Run run) const { return scriptText(f, text, run); }
    // Used for amounts, dates, phone numbers and references, which keep the Latin setting even in
    // a right-to-left statement.
    ElementPtr valueText(const QString &text, Run run) const { return latinText(f, text, run); }
    // Always names the currency, since one table can hold rows in several: an amount in USD ends
    // in " USD".
    static QString money(double amount, const QString &currency) { return format::money(amount) + QLatin1Char(' ') + currency; }
    ElementPtr cell(ElementPtr content) const { return box(std::move(content), BoxStyle{.padding = {4, 5, 4, 5}}); }

    // "Label: value" in two halves in the reading order, or the whole text as a label.
    ElementPtr labeledValue(const QString &line) const
    {
        const Run run{.size = 7.2, .color = color::slate};
        // Only the first colon splits the line, so a value may contain colons but a label may not.
        // "Payment terms: 30 days" gives "Payment terms" and "30 days"; the colon itself is not
        // printed.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return labelText(line, run);
        // The value takes the reading-start alignment explicitly, so it begins right after the gap
        // that follows its label.
        Run value = run;
        value.alignment = start();
        return row(dir(), {withFlex(labelText(line.left(colon).trimmed(), run)), gap(6),
                           withFlex(valueText(line.mid(colon + 1).trimmed(), value))});
    }
};

} // namespace

// Returns the raw wording for one language. Statement::l adds the preparation for drawing on top
// of this.
QString PartyStatementPdfService::_label(InvoiceLanguage language, const QString &key)
{
    return pick(lookup(statementLabels(), key), language);
}

// Day first, with day and month padded to two digits: 5 March 2024 becomes 05/03/2024. An invalid
// moment does not fail; Qt reports zero for its parts, which gives 00/00/0.
QString PartyStatementPdfService::_date(const QDateTime &moment)
{
    return QStringLiteral("%1/%2/%3")
        .arg(moment.date().day(), 2, 10, QLatin1Char('0'))
        .arg(moment.date().month(), 2, 10, QLatin1Char('0'))
        .arg(moment.date().year());
}

QString PartyStatementPdfService::previewTitle(bool customer, InvoiceLanguage language)
{
    return _label(language, customer ? QStringLiteral("Preview title, customer") : QStringLiteral("Preview title, supplier"));
}

// Fixes the row wording to the document language and leaves the work to the overload below, so
// both produce the same rows and differ only in where the labels come from.
QList<StatementRow> PartyStatementPdfService::customerRows(const pdfdoc::CustomerParty &customer,
                                                           InvoiceLanguage language, const StatementRecords &records)
{
    return customerRows(customer, [language](const QString &key) { return _label(language, key); }, records);
}

// Collects the opening balance, invoices, payments and credit notes of one customer. What the
// customer owes goes into the debit column, and what was paid or credited goes into the credit
// column. The caller supplies the wording through rowLabel, so the calculation does not depend on
// a document language. A customer without an id gets at most the opening row.
QList<StatementRow> PartyStatementPdfService::customerRows(const pdfdoc::CustomerParty &customer, const RowLabel &rowLabel,
                                                           const StatementRecords &records)
{
    // Lets the code below pass plain literals as keys. They are ASCII, so the Latin-1 conversion
    // leaves them unchanged.
    auto label = [&rowLabel](const char *key) { return rowLabel(QString::fromLatin1(key)); };
    QList<StatementRow> rows;
    // Serves only the reference text of the opening row: id 42 gives OPEN-42, and a customer
    // without an id gives OPEN-0. The record filters below test customer.id itself, so this zero
    // never matches a record.
    const qint64 id = customer.id.value_or(0);
    // The absolute value keeps a negative opening balance too; it is entered as a negative debit,
    // so -50 starts the running balance at -50. A zero balance, or a rounding remainder up to
    // 0.000001, adds no row.
    if (std::abs(customer.openingBalance) > 1e-6) {
        rows.append({openingDate(), label("Opening balance"), QStringLiteral("OPEN-%1").arg(id),
                     label("Balance before system start, customer"), format::normalizeCurrency(customer.openingCurrency),
                     customer.openingBalance, 0});
    }
    // Keeps this customer's valid invoices for the credit notes further down. The pointers lead
    // into records.invoices, so they hold only as long as records is alive and unchanged, which
    // covers this call.
    QList<const StatementRecords::Invoice *> invoices;
    for (const auto &invoice : records.invoices) {
        // A voided invoice adds neither a debit nor an initial payment, and it is also missing
        // from the list the credit notes search.
        if (!customer.id || invoice.customerId != customer.id || invoice.isVoided)
            continue;
        invoices.append(&invoice);
        // Dividing by the rate turns the stored amounts into the invoice's currency. With an
        // effective rate of 1450, a stored total of 145000 becomes a debit of 100.
        const double rate = effectiveRate(invoice.exchangeRate);
        const QString currency = format::normalizeCurrency(invoice.currency);
        rows.append({invoice.date, label("Sales invoice"), invoice.invoiceNo, invoice.paymentMethod, currency,
                     invoice.total / rate, 0});
        // Sums the payments linked to this invoice. They get rows of their own in the next loop,
        // so they must be taken out of invoice.paid here or they would be credited twice.
        double received = 0;
        for (const auto &payment : records.payments) {
            if (invoice.id && payment.invoiceId == invoice.id)
                received += payment.amount;
        }
        // What was paid without a payment record counts as paid at the time of sale. With 100 paid
        // and 60 in linked payments, 40 becomes the initial payment. If the linked payments exceed
        // the paid amount, the result is held at zero and no row is added.
        const double initial = std::max(0.0, invoice.paid - received);
        if (initial > 1e-6)
            rows.append({invoice.date, label("Initial payment"), invoice.invoiceNo, invoice.paymentMethod, currency, 0,
                         initial / rate});
    }
    // Payments are matched by customer, not by invoice, so one that belongs to no invoice is still
    // listed.
    for (const auto &payment : records.payments) {
        if (!customer.id || payment.customerId != customer.id)
            continue;
        // Voiding an invoice takes its collections back out of the wallets.
        const bool ofVoidedInvoice = std::any_of(records.invoices.begin(), records.invoices.end(), [&](const auto &invoice) {
            // The search covers all of records.invoices, because the filtered list above no longer
            // holds the voided ones. An invoice without an id is never taken as the payment's
            // invoice.
            return invoice.isVoided && invoice.id && payment.invoiceId == invoice.id;
        });
        if (ofVoidedInvoice)
            continue;
        // Gives "invoice number • method", followed by the note if it holds more than spaces.
        QString description = payment.invoiceNo + QStringLiteral(" • ") + payment.method;
        if (!payment.note.trimmed().isEmpty())
            description += QStringLiteral(" • ") + payment.note;
        // A blank reference falls back to the invoice number. The amount is divided by the
        // payment's own rate, which may differ from the rate of the invoice it settles.
        rows.append({payment.date, label("Payment received"),
                     payment.reference.trimmed().isEmpty() ? payment.invoiceNo : payment.reference, description,
                     format::normalizeCurrency(payment.currency), 0, payment.amount / effectiveRate(payment.exchangeRate)});
    }
    // Only credit notes marked as reducing the customer's balance count; the others would lower
    // the balance without changing what is owed.
    for (const auto &note : records.creditNotes) {
        if (!customer.id || note.customerId != customer.id || !note.reduceCustomerBalance)
            continue;
        // Searches only this customer's invoices that are not voided. A note without an invoice id
        // matches none, even if an invoice has no id either.
        const auto found = std::find_if(invoices.begin(), invoices.end(), [&](const StatementRecords::Invoice *invoice) {
            return note.invoiceId && invoice->id == note.invoiceId;
        });
        // Null when no invoice was found. The row then uses the customer's opening currency and a
        // rate of 1, so the amount goes in as stored; with an invoice, its currency and rate
        // apply, and 14500 at an effective rate of 1450 becomes 10.
        const StatementRecords::Invoice *invoice = found != invoices.end() ? *found : nullptr;
        QString description = note.invoiceNo + QStringLiteral(" • ") + note.reason;
        if (!note.note.trimmed().isEmpty())
            description += QStringLiteral(" • ") + note.note;
        rows.append({note.date, label("Credit note"), note.creditNo, description,
                     format::normalizeCurrency(invoice ? invoice->currency : customer.openingCurrency), 0,
                     note.amount / (invoice ? effectiveRate(invoice->exchangeRate) : 1)});
    }
    // The sort must be stable. An initial payment carries the same date as its invoice and was
    // added right after it; keeping that order makes the balance rise with the invoice before it
    // falls with the payment.
    std::stable_sort(rows.begin(), rows.end(), compareRowsByDate);
    return rows;
}

// The supplier side of the same arrangement: the labels come from the document language, the rows
// from the overload below.
QList<StatementRow> PartyStatementPdfService::supplierRows(const pdfdoc::SupplierParty &supplier,
                                                           InvoiceLanguage language, const StatementRecords &records)
{
    return supplierRows(supplier, [language](const QString &key) { return _label(language, key); }, records);
}

// Mirrors the customer rows from the other side: purchases are debits that raise what is owed to
// the supplier, and payments are credits that lower it. The main difference is the units, since
// purchase totals are used as stored while payments are divided by their rate.
QList<StatementRow> PartyStatementPdfService::supplierRows(const pdfdoc::SupplierParty &supplier, const RowLabel &rowLabel,
                                                           const StatementRecords &records)
{
    auto label = [&rowLabel](const char *key) { return rowLabel(QString::fromLatin1(key)); };
    QList<StatementRow> rows;
    const qint64 id = supplier.id.value_or(0);
    // As for customers, the sign does not matter for getting a row, but it is kept in the amount.
    // The description uses the supplier key, whose Kurdish wording differs from the customer's.
    if (std::abs(supplier.openingBalance) > 1e-6) {
        rows.append({openingDate(), label("Opening balance"), QStringLiteral("OPEN-%1").arg(id),
                     label("Balance before system start, supplier"), format::normalizeCurrency(supplier.openingCurrency),
                     supplier.openingBalance, 0});
    }
    for (const auto &purchase : records.purchases) {
        if (!supplier.id || purchase.supplierId != supplier.id)
            continue;
        // Purchase amounts are in the purchase's own currency; linked payments are base money.
        const QString currency = format::normalizeCurrency(purchase.currency);
        // Starts with the payment method; the note follows only if it is not blank.
        QString description = purchase.paymentMethod;
        if (!purchase.note.trimmed().isEmpty())
            description += QStringLiteral(" • ") + purchase.note;
        rows.append({purchase.date, label("Purchase invoice"), purchase.referenceNo, description, currency,
                     purchase.total, 0});
        // Collects the base money paid later against this purchase. Those payments are listed by
        // the next loop, so this sum serves only to keep them out of the initial payment.
        double linked = 0;
        for (const auto &payment : records.supplierPayments) {
            if (purchase.id && payment.purchaseId == purchase.id)
                linked += payment.amount;
        }
        // The paid amount and the linked sum are in different units, so the exchange rate goes
        // along and a plain subtraction would be wrong. The result is entered without dividing, as
        // an amount in the purchase's currency.
        const double initial = party_balance::purchaseInitialPaid(purchase.paid, linked, purchase.exchangeRate);
        if (initial > 1e-6)
            rows.append({purchase.date, label("Initial payment"), purchase.referenceNo, purchase.paymentMethod,
                         currency, 0, initial});
    }
    for (const auto &payment : records.supplierPayments) {
        if (!supplier.id || payment.supplierId != supplier.id)
            continue;
        // The separator is added only after a purchase number, so a payment not tied to a purchase
        // begins with its method and not with a stray bullet.
        QString description = payment.purchaseNo;
        if (!payment.purchaseNo.isEmpty())
            description += QStringLiteral(" • ");
        description += payment.method;
        if (!payment.note.trimmed().isEmpty())
            description += QStringLiteral(" • ") + payment.note;
        // The purchase number stands in for a blank reference. When the payment has neither, the
        // reference cell stays empty.
        rows.append({payment.date, label("Supplier payment"),
                     payment.reference.trimmed().isEmpty() ? payment.purchaseNo : payment.reference, description,
                     format::normalizeCurrency(payment.currency), 0, payment.amount / effectiveRate(payment.exchangeRate)});
    }
    // Stable for the same reason as with customers: on equal dates a purchase stays ahead of its
    // initial payment.
    std::stable_sort(rows.begin(), rows.end(), compareRowsByDate);
    return rows;
}

// Prepares the customer's terms, name and rows for the shared page builder.
QByteArray PartyStatementPdfService::buildCustomer(const pdfdoc::CustomerParty &customer, InvoiceLanguage language,
                                                   const StatementRecords &records,
                                                   const pdfdoc::BusinessIdentity &business)
{
    // Each line must keep the "Label: value" form, because labeledValue later splits it at the
    // first colon. A credit limit of zero or less is shown as unlimited, and the limit is printed
    // without a currency.
    const QStringList info{
        _label(language, QStringLiteral("Credit limit")) + QStringLiteral(": ")
            + (customer.creditLimit > 0 ? format::money(customer.creditLimit) : _label(language, QStringLiteral("Unlimited"))),
        _label(language, QStringLiteral("Payment terms")) + QStringLiteral(": ")
            + QString::number(customer.paymentTermsDays) + QLatin1Char(' ') + _label(language, QStringLiteral("days"))};
    return _build(customer.address, info, language, customer.name, _label(language, QStringLiteral("Party label, customer")),
                  customer.phone, customerRows(customer, language, records), business);
}

// Does the same for a supplier, with more contact details. The company is the heading when there
// is one, and otherwise the supplier's name.
QByteArray PartyStatementPdfService::buildSupplier(InvoiceLanguage language, const StatementRecords &records,
                                                   const pdfdoc::BusinessIdentity &business,
                                                   const pdfdoc::SupplierParty &supplier)
{
    const bool companyNamed = !supplier.company.trimmed().isEmpty();
    QStringList info;
    // Leaves out details without a value, so the card shows no label with nothing beside it.
    auto add = [&](const QString &label, const QString &value) {
        if (!value.trimmed().isEmpty())
            info << label + QStringLiteral(": ") + value;
    };
    // The name gets its own line only when the company has taken the heading and the two differ
    // once trimmed. Otherwise the same name would appear twice on the card.
    if (companyNamed && supplier.name.trimmed() != supplier.company.trimmed())
        add(_label(language, QStringLiteral("Contact name")), supplier.name);
    add(_label(language, QStringLiteral("Contact person")), supplier.contactPerson);
    // This label is the same in all document languages and does not come from the label table.
    if (!supplier.email.trimmed().isEmpty())
        info << QStringLiteral("Email: ") + supplier.email;
    add(_label(language, QStringLiteral("Tax number")), supplier.taxNumber);
    // Added without a check, so zero days is printed as "0 days" and the list is never empty.
    info << _label(language, QStringLiteral("Payment terms")) + QStringLiteral(": ")
                + QString::number(supplier.paymentTermsDays) + QLatin1Char(' ') + _label(language, QStringLiteral("days"));
    return _build(supplier.address, info, language, companyNamed ? supplier.company : supplier.name,
                  _label(language, QStringLiteral("Party label, supplier")), supplier.phone,
                  supplierRows(supplier, language, records), business);
}

// Draws the statement for either kind of party. It first computes the balances from the rows, then
// adds the party card, the closing cards, the table and the currency note in page order. The rows
// must arrive sorted by date.
QByteArray PartyStatementPdfService::_build(const QString &partyAddress, const QStringList &infoLines,
                                            InvoiceLanguage language, const QString &partyName,
                                            const QString &partyLabel, const QString &partyPhone,
                                            const QList<StatementRow> &rows, const pdfdoc::BusinessIdentity &business)
{
    // Declared before the document and alive until this method returns, because the header and
    // footer callbacks reach these fonts through a reference.
    const Faces f(PdfFontService::load(invoice_language::code(language)), language);
    const Statement s{f};
    const std::optional<QImage> logo = brandLogo();

    // Running balances per currency.
    QStringList currencies;
    // Missing keys start at zero in a QHash, so a currency needs no setup before its first row.
    // The hashes have no useful order; the currencies list keeps the order of first appearance for
    // the cards.
    QHash<QString, double> balance, debits, credits;
    // Holds one entry for each row at the same index, which the table loop relies on.
    QList<double> running;
    for (const StatementRow &r : rows) {
        // Normalised before it is used as a key, so different spellings of one currency share a
        // balance. The table loop does the same for display.
        const QString currency = format::normalizeCurrency(r.currency);
        if (!currencies.contains(currency))
            currencies << currency;
        // Rows of 100 USD debit, 5000 IQD debit and 40 USD credit give running values of 100, 5000
        // and 60: each row shows the balance of its own currency, untouched by the others.
        balance[currency] += r.debit - r.credit;
        debits[currency] += r.debit;
        credits[currency] += r.credit;
        running << balance[currency];
    }

    Document document(QMarginsF(28, 30, 28, 30));
    document.setTitle(partyLabel + QStringLiteral(" - ") + partyName);
    document.setAuthor(business.shopName);
    document.setCreator(QStringLiteral("ZELTO Zuzozuva Davazerovovu"));
    // The first ten characters of an ISO date and time are the date, as in 2024-03-05. It is read
    // once, before the callback, so all pages carry the same day even if midnight passes while
    // drawing.
    const QString today = isoDateTime(core::Clock::now()).left(10);
    const QString badgeTitle = s.l(QStringLiteral("Badge title"));
    // The callback takes copies of the logo, the business details and the texts, because the
    // document keeps it and uses it after this statement. Both page arguments are ignored, so the
    // header is the same on each page.
    document.setHeader([s, logo, business, badgeTitle, today](int, int) {
        std::vector<ElementPtr> parts;
        if (logo) {
            // The sizes depend on each other: the 42 point box less 4 points of padding on both
            // sides leaves exactly the 34 points of the image. Change them together.
            auto logoBox = box(centered(std::make_shared<Image>(*logo, 34, 34)),
                               BoxStyle{.border = color::gold, .borderWidth = 0.8, .radius = 9, .padding = Insets::all(4),
                                        .height = 42});
            logoBox->fixedWidth = 42;
            parts.push_back(logoBox);
            parts.push_back(gap(10));
        }
        // A long shop name shrinks to the width it has. The address and phone below are added only
        // when they are not blank, so no empty lines remain.
        std::vector<ElementPtr> block{s.valueText(business.shopName, Run{.size = 14.2, .bold = true,
                                                                           .alignment = s.start(), .shrinkToFit = true})};
        if (!business.address.trimmed().isEmpty())
            block.push_back(s.labelText(business.address, Run{.size = 7.4, .color = color::slate, .alignment = s.start()}));
        if (!business.phone.trimmed().isEmpty())
            block.push_back(s.valueText(business.phone, Run{.size = 7.2, .color = color::slate, .alignment = s.start()}));
        // Takes the width left beside the fixed parts. With a logo these are 42 + 10 + 12 + 108 =
        // 172 points, without one 120.
        parts.push_back(withFlex(column(Qt::LeftToRight, std::move(block), Align::stretch)));
        parts.push_back(gap(12));
        auto badge = box(column(Qt::LeftToRight,
                                {s.labelText(badgeTitle, Run{.size = 10, .color = color::white, .bold = true,
                                                             .alignment = Qt::AlignHCenter}),
                                 s.valueText(today, Run{.size = 6.8, .color = color::white, .alignment = Qt::AlignHCenter})},
                                Align::stretch),
                         BoxStyle{.fill = color::navy, .radius = 8, .padding = {10, 9, 10, 9}});
        badge->fixedWidth = 108;
        parts.push_back(badge);
        // The row runs left to right in all languages, so the logo stays on the left and the badge
        // on the right. Only the alignment of the text follows the reading direction.
        return column(Qt::LeftToRight, {row(Qt::LeftToRight, std::move(parts), 0, Align::center), vgap(8),
                                        std::make_shared<Bar>(color::gold, 2), vgap(10)});
    });
    const QString footerLabel = s.l(QStringLiteral("Footer label"));
    document.setFooter(
        [s, footerLabel](int page, int count) {
            // The page index counts from zero and the page count does not, hence the + 1 below:
            // index 0 of 3 pages prints as 1/3.
            const Run run{.size = 6.5, .color = color::slate};
            auto line = row(Qt::LeftToRight, {withFlex(s.labelText(footerLabel, run)), gap(8),
                                              s.valueText(QStringLiteral("ZELTO Zuzozuva"), run), gap(8),
                                              s.valueText(QStringLiteral("%1/%2").arg(page + 1).arg(count), run)},
                            0, Align::center);
            return column(Qt::LeftToRight, {vgap(6), std::make_shared<Bar>(color::line, 0.6), vgap(7), line});
        },
        false);

    // Party card.
    std::vector<ElementPtr> partyBlock{s.labelText(partyLabel, Run{.size = 7.5, .color = color::slate, .alignment = s.start()}),
                                       s.labelText(partyName, Run{.size = 14, .bold = true, .alignment = s.start()})};
    if (!partyPhone.trimmed().isEmpty())
        partyBlock.push_back(s.valueText(partyPhone, Run{.size = 7.6, .alignment = s.start()}));
    if (!partyAddress.trimmed().isEmpty())
        partyBlock.push_back(s.labelText(partyAddress, Run{.size = 7.6, .color = color::slate, .alignment = s.start()}));
    // Each line brings its own gap below it.
    std::vector<ElementPtr> terms;
    for (const QString &line : infoLines) {
        terms.push_back(s.labeledValue(line));
        terms.push_back(vgap(4));
    }
    auto termsBlock = column(Qt::LeftToRight, std::move(terms));
    // The fixed width keeps the terms in a column of their own, and the name and address take the
    // rest of the card.
    termsBlock->fixedWidth = 175;
    document.add(box(row(Qt::LeftToRight, {withFlex(column(Qt::LeftToRight, std::move(partyBlock))), gap(12), termsBlock},
                         0, Align::center),
                     BoxStyle{.fill = cardFill, .border = color::line, .borderWidth = 1, .radius = 10,
                              .padding = Insets::all(13)}));

    // Closing cards.
    if (!currencies.isEmpty()) {
        // One card for each currency found in the rows. Without rows there are no currencies, so
        // the whole block and its spacing are skipped.
        std::vector<ElementPtr> cards;
        for (const QString &currency : currencies) {
            const double closing = balance.value(currency);
            // Decides the card's colours: gold for an open balance, green for a settled or
            // negative one. The small margin keeps a remainder such as 0.0004 from showing as a
            // debt, while -20 is green and keeps its sign in the figure.
            const bool owed = closing > 0.001;
            const Run small{.size = 6.2, .color = color::slate};
            // In the statement's reading order, each caption and then its figure, the space between them.
            auto totals = row(s.dir(),
                              {withFlex(s.labelText(s.l(QStringLiteral("Debit")), small)),
                               s.valueText(format::money(debits.value(currency)), small), gap(7),
                               withFlex(s.labelText(s.l(QStringLiteral("Credit")), small)),
                               s.valueText(format::money(credits.value(currency)), small)},
                              0, Align::center);
            auto card = box(column(Qt::LeftToRight,
                                   {s.labelText(s.l(QStringLiteral("Closing balance")),
                                                Run{.size = 7, .color = color::slate, .alignment = s.start()}),
                                    s.valueText(Statement::money(closing, currency),
                                                Run{.size = 12, .color = owed ? color::gold : color::green, .bold = true,
                                                    .alignment = s.start()}),
                                    vgap(3), totals}),
                            BoxStyle{.fill = owed ? color::cream : QColor(0xED, 0xF8, 0xF4),
                                     .border = owed ? color::gold : color::green, .borderWidth = 0.6, .radius = 8,
                                     .padding = Insets::all(9)});
            // Equal widths line the cards up when they wrap. Three cards and two gaps need 3 × 165
            // + 2 × 7 = 509 points.
            card->fixedWidth = 165;
            cards.push_back(card);
        }
        document.add(vgap(10));
        document.add(std::make_shared<Wrap>(std::move(cards), Qt::LeftToRight, 7, 7));
    }

    document.add(vgap(14));
    document.add(s.labelText(s.l(QStringLiteral("Section caption")), Run{.size = 10.5, .bold = true, .alignment = s.start()}));
    document.add(vgap(6));
    // A party without any rows gets a message in place of the table; the party card and the
    // currency note are still drawn.
    if (rows.isEmpty()) {
        document.add(box(s.labelText(s.l(QStringLiteral("No transactions found.")),
                                     Run{.size = 8.2, .color = color::slate, .alignment = s.start()}),
                         BoxStyle{.fill = cardFill, .radius = 8, .padding = Insets::all(18)}));
    } else {
        // Seven relative widths, adding up to 8.6. The description has 2.35 of them, about 27
        // percent, as it holds the longest text. The captions and the cells of each row must keep
        // this number and order.
        auto table = std::make_shared<Table>(
            std::vector<TableColumn>{{1.0}, {1.15}, {1.25}, {2.35}, {0.9}, {0.9}, {1.05}},
            TableGrid::uniform(color::line, 0.45));
        const Run captionRun{.size = 6.7, .color = color::white, .bold = true};
        std::vector<ElementPtr> captions;
        // The order of these keys must match the order of the cells added for each row below.
        for (const char *key : {"Date", "Type", "Reference", "Description", "Debit", "Credit", "Balance"})
            captions.push_back(s.cell(s.labelText(s.l(QString::fromLatin1(key)), captionRun)));
        table->addRow(std::move(captions), color::navy);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const StatementRow &r = rows[i];
            const QString currency = format::normalizeCurrency(r.currency);
            // Shows a dash when there is no positive amount, so the unused side of a row does not
            // read as zero money. The colour passed in applies only to a positive value: red for
            // debits, green for credits.
            auto amountCell = [&](double value, QColor positive) {
                return s.cell(s.valueText(value > 1e-6 ? Statement::money(value, currency) : QStringLiteral("-"),
                                          Run{.size = 6.3, .color = value > 0 ? positive : color::slate}));
            };
            // The description goes through storedWord with the document language, since it can
            // contain stored words such as the payment method. The last cell takes the balance
            // already computed for this row and does not add anything up again.
            table->addRow({s.cell(s.valueText(_date(r.date), Run{.size = 6.6})),
                           s.cell(s.labelText(r.type, Run{.size = 6.5})),
                           s.cell(s.valueText(r.reference, Run{.size = 6.2})),
                           s.cell(s.labelText(storedWord(r.description, s.f.language()), Run{.size = 6.2, .color = color::slate})),
                           amountCell(r.debit, color::red), amountCell(r.credit, color::green),
                           s.cell(s.valueText(Statement::money(running[i], currency), Run{.size = 6.3, .bold = true}))},
                          i % 2 == 0 ? color::white : tinted);
        }
        document.add(table);
    }

    document.add(vgap(12));
    // Drawn even when there are no transactions. The currency codes are a fixed line of text and
    // do not depend on which currencies the rows use.
    document.add(box(column(Qt::LeftToRight,
                            {s.labelText(s.l(QStringLiteral("Currency note")),
                                         Run{.size = 6.7, .color = color::slate, .alignment = s.start()}),
                             vgap(4),
                             s.valueText(QStringLiteral("IQD  •  USD  •  TOMAN  •  TRY"),
                                         Run{.size = 6.7, .bold = true, .alignment = s.start()})}),
                     BoxStyle{.fill = QColor(0xFF, 0xFB, 0xF1), .border = color::gold, .borderWidth = 0.5, .radius = 8,
                              .padding = Insets::all(9)}));
    // Must run while the fonts above are still in scope, because the callbacks draw with them.
    return document.render();
}

// Asks the user which language the document should use. An empty result means there is no choice
// to work with, and the open methods then stop without building anything.
std::optional<InvoiceLanguage> PartyStatementPdfService::_chooseLanguage(QObject *context,
                                                                         const QString &interfaceLanguage)
{
    // The sheet asks in the interface language itself, a language pack's included.
    const Literals &asked = lookup(statementLabels(), QStringLiteral("Sheet title"));
    // The interface language is a text code and not an InvoiceLanguage, so the title is chosen
    // with the application's own translation function and not with the pick used for document
    // labels.
    const QString title = ZeltoI18n::pick(asked.ku, asked.ar, asked.fa, asked.en, asked.tr, interfaceLanguage.trimmed());
    return PdfService::chooseDocumentLanguage(context, title, std::nullopt);
}

// Runs the whole path for a customer: ask for the language, build the bytes, show the preview. The
// context may be null; if one is given, it must still exist after each step for the next to go
// ahead.
void PartyStatementPdfService::openCustomer(QObject *context, const pdfdoc::CustomerParty &customer,
                                            const StatementRecords &records, const pdfdoc::DocumentIssuer &issuer)
{
    // Set up before the question is asked, because the context can be destroyed while the user is
    // choosing. QPointer then turns null, whereas the raw pointer would dangle.
    QPointer<QObject> guard(context);
    const auto language = _chooseLanguage(context, issuer.interfaceLanguage);
    // Testing context as well separates two cases: a null context from the start is allowed, while
    // one that existed and is now gone ends the call.
    if (!language || (context && !guard))
        return;
    const QByteArray bytes = buildCustomer(customer, *language, records, issuer.business);
    // Tested again after the build, just before the raw pointer is handed on.
    if (context && !guard)
        return;
    // The document id joins a prefix and the customer's id, such as CUS-42, or CUS-0 when there is
    // none.
    PdfService::previewBytes(context, bytes, QStringLiteral("CUS-%1").arg(customer.id.value_or(0)),
                             previewTitle(true, *language), QStringLiteral("ZELTO_Customer_Statement"));
}

// The same path for a supplier, with the same rules for a null or destroyed context. The guard and
// both of its checks must stay around the question and the build.
void PartyStatementPdfService::openSupplier(QObject *context, const StatementRecords &records,
                                            const pdfdoc::DocumentIssuer &issuer, const pdfdoc::SupplierParty &supplier)
{
    QPointer<QObject> guard(context);
    const auto language = _chooseLanguage(context, issuer.interfaceLanguage);
    if (!language || (context && !guard))
        return;
    const QByteArray bytes = buildSupplier(*language, records, issuer.business, supplier);
    if (context && !guard)
        return;
    // The SUP prefix keeps a supplier's document id apart from that of a customer with the same
    // number.
    PdfService::previewBytes(context, bytes, QStringLiteral("SUP-%1").arg(supplier.id.value_or(0)),
                             previewTitle(false, *language), QStringLiteral("ZELTO_Supplier_Statement"));
}
