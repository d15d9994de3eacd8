/*
 * Works out what customers and suppliers owe, sends reminders for late invoices and builds account
 * statements. The two aging queries share the SQL fragments at the top, so both count lateness
 * from the same reference date and use the same buckets. Reminder generation starts from the
 * receivable aging rows and stores one message per invoice, channel and day; a later call moves a
 * stored reminder from scheduled to sent. The statement methods take another path: they turn
 * database rows into debit and credit entries, and a shared builder sorts these and keeps a
 * running balance per currency. Amounts in different currencies are never added together there.
 */
#include "services/erp/erp_service.h"
#include "services/erp/erp_support.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "models/party_balances.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QHash>

#include <algorithm>

// Invoices keep their amounts as the records store writes them; purchases keep theirs in the
// purchase currency, so a supplier payment (stored in base money) counts against them divided by
// its rate, as the purchase list reads it.

namespace {

// Goes into an inner SELECT whose source table has the alias d. An empty or null due date falls
// back to the document date, so a document without terms starts to age on the day it was issued.
// Both sides are cut to whole dates, so the difference is a whole number of days: due on the 1st
// and read on the 11th gives 10, while a future due date gives a negative number.
const char *const agingColumns = R"SQL(
       date(COALESCE(NULLIF(d.due_date, ''), d.date)) AS reference_date,
       CAST(julianday(date('now')) - julianday(date(COALESCE(NULLIF(d.due_date, ''), d.date))) AS INTEGER)
           AS days_past_due
)SQL";

// Reads days_past_due by name, so it belongs in a SELECT placed around the one that holds
// agingColumns. The limits must stay equal to those in _agingBucket.
const char *const bucketCase = R"SQL(
       CASE WHEN days_past_due <= 0 THEN 'current' WHEN days_past_due <= 30 THEN '1_30'
            WHEN days_past_due <= 60 THEN '31_60' WHEN days_past_due <= 90 THEN '61_90' ELSE '90_plus' END
)SQL";

// The match in generateReceivableReminders is exact and case-sensitive, so "SMS" is refused while
// "sms" passes.
const QStringList reminderChannels{QStringLiteral("in_app"), QStringLiteral("phone"), QStringLiteral("sms"),
                                   QStringLiteral("email"), QStringLiteral("whatsapp")};

// Null, empty and blank codes all become IQD, so the result is never empty. Statements compare and
// group by this form, which puts "usd " and "USD" in one account.
QString upperCurrency(const QVariant &value)
{
    const QString code = value.toString().trimmed().toUpper();
    return code.isEmpty() ? QStringLiteral("IQD") : code;
}

// One statement entry before balances are known. The statement methods fill it by position, so a
// change in field order must be carried into each of those initialiser lists.
struct StatementDocument
{
    // Compared as text when sorting, so chronological order depends on the dates being stored year
    // first.
    QString date;
    // The id within the document's own table, so an invoice and a payment may carry the same
    // value.
    qint64 sourceId = 0;
    QString entryType;
    QString reference;
    // A debit raises the party's balance and a credit lowers it, for customers and suppliers
    // alike.
    double debit = 0;
    double credit = 0;
    QString currency;
    // Kept as a variant so that a null rate reaches the statement row as null and not as zero.
    QVariant rate;
};

// Puts the opening rows first, then the documents in date order, each with the balance of its own
// currency after that entry. The list is taken by value because it is sorted here. An unset filter
// lets every currency through.
ErpService::Rows buildStatement(SQLite::Database &db, const QString &partyType, qint64 partyId,
                                const std::optional<QString> &filter, QList<StatementDocument> documents)
{
    // A table name cannot be bound as a parameter, so it is picked from two fixed names. Any party
    // type other than "customer" reads suppliers.
    const QString table = partyType == QLatin1String("customer") ? QStringLiteral("customers") : QStringLiteral("suppliers");
    const QVariantMap party = sql::selectOne(db, QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {partyId});
    ErpService::Rows rows;
    QList<std::pair<QString, std::pair<double, double>>> accounts; // currency, (balance, rate)
    for (const QVariantMap &account :
         sql::select(db,
                     QStringLiteral("SELECT currency, opening_balance, opening_exchange_rate FROM "
                                    "party_currency_vizivoro WHERE party_type = ? AND party_id = ? ORDER BY currency"),
                     {partyType, partyId})) {
        const QString code = upperCurrency(account.value(QStringLiteral("currency")));
        if (filter && code != *filter)
            continue;
        // A null rate counts as 1, while a stored zero is passed on as it is.
        accounts.append({code, {erp::num(account, "opening_balance"),
                                account.value(QStringLiteral("opening_exchange_rate")).isNull()
                                    ? 1.0
                                    : erp::num(account, "opening_exchange_rate")}});
    }
    // The opening figures on the party's own record serve when no per-currency row was taken,
    // which also happens when the filter excluded them all. If that currency does not match the
    // filter either, the statement has no opening row.
    if (accounts.isEmpty()) {
        const QString code = upperCurrency(party.value(QStringLiteral("opening_currency")));
        if (!filter || *filter == code)
            accounts.append({code, {erp::num(party, "opening_balance"),
                                    party.value(QStringLiteral("opening_exchange_rate")).isNull()
                                        ? 1.0
                                        : erp::num(party, "opening_exchange_rate")}});
    }
    // Looking up a currency that has no opening entry creates it at zero, so documents in that
    // currency start their balance from nothing.
    QHash<QString, double> balances;
    for (const auto &[code, figures] : accounts) {
        balances[code] = figures.first;
        ErpService::Row row;
        row.insert(QStringLiteral("date"), QString());
        row.insert(QStringLiteral("entry_type"), QStringLiteral("opening_balance"));
        row.insert(QStringLiteral("reference"), QStringLiteral("OPENING-") + code);
        // The opening figure goes in the debit column whatever its sign: an advance of 50 stored
        // as -50 shows as debit -50 and balance -50.
        row.insert(QStringLiteral("debit"), figures.first);
        row.insert(QStringLiteral("credit"), 0.0);
        row.insert(QStringLiteral("currency"), code);
        row.insert(QStringLiteral("exchange_rate"), figures.second);
        row.insert(QStringLiteral("balance"), figures.first);
        rows.append(row);
    }
    // Ids settle the order within one date. When date and id are both equal, the stable sort keeps
    // the order in which the caller appended the documents, so invoice 7 stays ahead of payment 7
    // of the same day.
    std::stable_sort(documents.begin(), documents.end(), [](const StatementDocument &a, const StatementDocument &b) {
        return a.date != b.date ? a.date < b.date : a.sourceId < b.sourceId;
    });
    for (const StatementDocument &document : documents) {
        if (filter && document.currency != *filter)
            continue;
        // The compound assignment stores the new balance and returns it. From an opening of 100,
        // an invoice of 50 gives 150 and a payment of 30 then gives 120.
        const double balance = (balances[document.currency] += document.debit - document.credit);
        ErpService::Row row;
        row.insert(QStringLiteral("date"), document.date);
        row.insert(QStringLiteral("entry_date"), document.date);
        row.insert(QStringLiteral("entry_type"), document.entryType);
        row.insert(QStringLiteral("reference"), document.reference);
        row.insert(QStringLiteral("debit"), document.debit);
        row.insert(QStringLiteral("credit"), document.credit);
        row.insert(QStringLiteral("source_id"), document.sourceId);
        row.insert(QStringLiteral("currency"), document.currency);
        row.insert(QStringLiteral("exchange_rate"), document.rate);
        row.insert(QStringLiteral("balance"), balance);
        rows.append(row);
    }
    return rows;
}

} // namespace

// Upper limits are inclusive: 0 or less is current, 30 is still 1_30 and 31 moves to 31_60. This
// is the C++ counterpart of bucketCase, and the two must change together.
QString ErpService::_agingBucket(qint64 daysPastDue)
{
    if (daysPastDue <= 0)
        return QStringLiteral("current");
    if (daysPastDue <= 30)
        return QStringLiteral("1_30");
    if (daysPastDue <= 60)
        return QStringLiteral("31_60");
    if (daysPastDue <= 90)
        return QStringLiteral("61_90");
    return QStringLiteral("90_plus");
}

// The due is the total less what was paid and less the credit notes flagged to reduce the customer
// balance: 100 with 60 paid and a flagged note of 15 leaves 25. The two-argument MAX is a per-row
// floor that stops overpayment from going negative. Voided invoices and those without a customer
// are left out, and the 0.01 threshold drops rounding remainders. The longest-waiting reference
// date comes first.
ErpService::Rows ErpService::receivableAging()
{
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT invoice_id, invoice_no, customer_id, customer_name, date, due_date, currency, exchange_rate, due,
       days_past_due, )SQL") + QLatin1String(bucketCase) + QStringLiteral(R"SQL( AS aging_bucket
FROM (
  SELECT d.id AS invoice_id, d.invoice_no, d.customer_id, d.customer_name, d.date, d.due_date, d.currency,
         d.exchange_rate,
         MAX(COALESCE(d.total, 0) - COALESCE(d.paid, 0)
             - COALESCE((SELECT SUM(c.amount) FROM credit_notes c
                         WHERE c.invoice_id = d.id AND c.reduce_customer_balance = 1), 0), 0) AS due,
)SQL") + QLatin1String(agingColumns) + QStringLiteral(R"SQL(
  FROM invoices d WHERE d.is_voided = 0 AND d.customer_id IS NOT NULL
)
WHERE due > 0.01
ORDER BY reference_date, invoice_id
)SQL"));
}

// Subtracts the paid column, the linked supplier payments and the payable credit of returns that
// are not voided. The payment sum is divided by the purchase's own rate, with 1 in place of a null
// or non-positive rate. A purchase of 100 at rate 1500 with 20 paid, payments of 45000 and a
// return of 10 leaves 100 - 20 - 30 - 10 = 40.
ErpService::Rows ErpService::payableAging()
{
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT purchase_id, reference_no, supplier_id, supplier_name, date, due_date, currency, exchange_rate, due,
       days_past_due, )SQL") + QLatin1String(bucketCase) + QStringLiteral(R"SQL( AS aging_bucket
FROM (
  SELECT d.id AS purchase_id, d.reference_no, d.supplier_id, d.supplier_name, d.date, d.due_date, d.currency,
         d.exchange_rate,
         MAX(COALESCE(d.total, 0) - COALESCE(d.paid, 0)
             - COALESCE((SELECT SUM(sp.amount) FROM supplier_payments sp WHERE sp.purchase_id = d.id), 0)
               / (CASE WHEN d.exchange_rate > 0 THEN d.exchange_rate ELSE 1 END)
             - COALESCE((SELECT SUM(sr.payable_credit_amount) FROM supplier_returns sr
                         WHERE sr.purchase_id = d.id AND sr.is_voided = 0), 0), 0) AS due,
)SQL") + QLatin1String(agingColumns) + QStringLiteral(R"SQL(
  FROM purchases d WHERE d.supplier_id IS NOT NULL
)
WHERE due > 0.01
ORDER BY reference_date, purchase_id
)SQL"));
}

// The due is calculated again at reading time, so it can differ from the figure frozen in the
// message. It stays in the stored invoice amounts, without the division by rate that
// generateReceivableReminders applies. The left joins keep a reminder whose invoice or customer
// row is gone, and a missing invoice gives a due of 0.
ErpService::Rows ErpService::receivableReminders()
{
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT r.*, i.invoice_no AS invoice_no, i.currency AS currency, c.name AS customer_name, c.phone AS phone,
       MAX(COALESCE(i.total, 0) - COALESCE(i.paid, 0)
           - COALESCE((SELECT SUM(cn.amount) FROM credit_notes cn
                       WHERE cn.invoice_id = i.id AND cn.reduce_customer_balance = 1), 0), 0) AS due
FROM receivable_reminders r
LEFT JOIN invoices i ON i.id = r.invoice_id
LEFT JOIN customers c ON c.id = r.customer_id
GROUP BY r.id
ORDER BY r.scheduled_at DESC, r.id DESC
)SQL"));
}

// Builds the Kurdish, Arabic, Persian and English texts first and lets pick choose by language
// code. The texts are positional arguments, so their order must not change.
QString ErpService::_reminderMessage(const QString &languageCode, const QString &name, double amount,
                                     const QString &currency, const QString &invoiceNo)
{
    // Two fixed decimals without group separators: 1234.5 in USD reads "1234.50 USD".
    const QString figure = QString::number(amount, 'f', 2) + QLatin1Char(' ') + currency;
    return ZeltoI18n::pick(
        QStringLiteral("بەڕێز ") + name + QStringLiteral("، بڕی ") + figure + QStringLiteral(" لە وەسڵی ") + invoiceNo
            + QStringLiteral(" ماوەتەوە. تکایە بۆ ڕێکخستنی پارەدان پەیوەندیمان پێوە بکە."),
        QStringLiteral("عزيزي ") + name + QStringLiteral("، المبلغ المتبقي ") + figure + QStringLiteral(" للفاتورة ")
            + invoiceNo + QStringLiteral(". يرجى التواصل معنا لترتيب الدفع."),
        name + QStringLiteral(" گرامی، مبلغ ") + figure + QStringLiteral(" از فاکتور ") + invoiceNo
            + QStringLiteral(" باقی مانده است. لطفاً برای هماهنگی پرداخت تماس بگیرید."),
        QStringLiteral("Dear ") + name + QStringLiteral(", ") + figure + QStringLiteral(" remains due on invoice ")
            + invoiceNo + QStringLiteral(". Please contact us to arrange payment."),
        {}, languageCode);
}

// Returns the number of reminders stored, not the number of overdue invoices. A second run on the
// same day for the same channel therefore adds nothing for invoices already covered.
int ErpService::generateReceivableReminders(const QString &createdBy, const QString &channel,
                                            const QString &languageCode)
{
    if (!reminderChannels.contains(channel))
        throw ArgumentError(QStringLiteral("Unsupported reminder channel"));
    Rows overdue;
    for (const QVariantMap &row : receivableAging()) {
        // Invoices due today or later have a value of 0 or less and get no reminder.
        if (erp::num(row, "days_past_due") > 0)
            overdue.append(row);
    }
    SQLite::Database &db = _db();
    return sql::transaction<int>(db, [&] {
        // Midnight gives every run of the day the same scheduled_at, which is part of the conflict
        // key below. With the current time in its place, each run would insert new reminders.
        const QString scheduledAt = core::isoLocal(QDateTime(core::Clock::now().date(), QTime(0, 0)));
        int created = 0;
        for (const QVariantMap &row : overdue) {
            // Requested before the insert, so a row that turns out to be a duplicate has asked for
            // a number too.
            const QString number = _nextNumber(db, QStringLiteral("REM"), QStringLiteral("receivable_reminder"));
            const QString currency = erp::text(row, "currency").isEmpty() ? QStringLiteral("IQD") : erp::text(row, "currency");
            // The due is kept in base money; the customer reads it in the invoice's own currency.
            const double due = erp::num(row, "due") / party_balance::effectiveRate(erp::num(row, "exchange_rate"));
            const QString message = _reminderMessage(languageCode, erp::text(row, "customer_name"), due, currency,
                                                     erp::text(row, "invoice_no"));
            // The same fallback as in agingColumns, so the stored date is the one from which
            // lateness was counted.
            const QString dueDate
                = erp::text(row, "due_date").isEmpty() ? erp::text(row, "date") : erp::text(row, "due_date");
            // A reminder for this invoice and channel today already exists: skipped.
            const int inserted = sql::exec(
                db,
                QStringLiteral("INSERT INTO receivable_reminders(reminder_no, invoice_id, customer_id, channel, status, "
                               "due_date, scheduled_at, message, created_by) VALUES (?, ?, ?, ?, 'scheduled', ?, ?, ?, ?) "
                               "ON CONFLICT(invoice_id, channel, scheduled_at) DO NOTHING"),
                {number, row.value(QStringLiteral("invoice_id")), row.value(QStringLiteral("customer_id")), channel,
                 dueDate, scheduledAt, message, createdBy.trimmed()});
            // Adds 1 for a stored row and 0 for one skipped by the conflict clause.
            created += inserted;
        }
        return created;
    });
}

// The status test sits in the UPDATE itself, so checking and changing are one step. An unknown id
// and a reminder already sent both change no row and raise the same error.
void ErpService::markReminderSent(qint64 reminderId)
{
    const int changed = sql::exec(_db(),
                                  QStringLiteral("UPDATE receivable_reminders SET status = 'sent', sent_at = ? WHERE id "
                                                 "= ? AND status = 'scheduled'"),
                                  {core::nowIsoLocal(), reminderId});
    if (changed != 1)
        throw StateError(QStringLiteral("Reminder is not scheduled"));
}

ErpService::Rows ErpService::customerStatement(qint64 customerId, const std::optional<QString> &currency)
{
    SQLite::Database &db = _db();
    if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM customers WHERE id = ?"), {customerId}).isValid())
        throw StateError(QStringLiteral("Customer was not found"));
    std::optional<QString> filter;
    // Brought to the form that upperCurrency gives the documents, as the builder compares codes
    // exactly.
    if (currency)
        filter = currency->trimmed().toUpper();
    QList<StatementDocument> documents;
    // Enters at its full total with no credit, and the invoice's paid column is not read. Receipts
    // lower the balance through the payments rows that follow.
    for (const QVariantMap &row :
         sql::select(db,
                     QStringLiteral("SELECT id, invoice_no, date, total, currency, exchange_rate FROM invoices "
                                    "WHERE customer_id = ? AND is_voided = 0"),
                     {customerId}))
        documents.append({erp::text(row, "date"), erp::id(row, "id"), QStringLiteral("invoice"),
                          erp::text(row, "invoice_no"), erp::num(row, "total"), 0.0,
                          upperCurrency(row.value(QStringLiteral("currency"))), row.value(QStringLiteral("exchange_rate"))});
    for (const QVariantMap &row :
         sql::select(db,
                     QStringLiteral("SELECT id, reference, date, amount, currency, exchange_rate FROM payments "
                                    "WHERE customer_id = ?"),
                     {customerId})) {
        // A payment without a reference is labelled by its id, for example PAY-17.
        const QString reference = erp::text(row, "reference").trimmed();
        documents.append({erp::text(row, "date"), erp::id(row, "id"), QStringLiteral("payment"),
                          reference.isEmpty() ? QStringLiteral("PAY-%1").arg(erp::id(row, "id")) : reference, 0.0,
                          erp::num(row, "amount"), upperCurrency(row.value(QStringLiteral("currency"))),
                          row.value(QStringLiteral("exchange_rate"))});
    }
    // The currency and rate come from the linked invoice. Without one, the currency falls back to
    // IQD and the rate stays null. A note that does not reduce the customer balance is still
    // listed, with a credit of 0, so it shows without moving the balance.
    for (const QVariantMap &row :
         sql::select(db,
                     QStringLiteral("SELECT c.id, c.credit_no, c.date, c.amount, c.reduce_customer_balance, "
                                    "i.currency, i.exchange_rate FROM credit_notes c LEFT JOIN invoices i "
                                    "ON i.id = c.invoice_id WHERE c.customer_id = ?"),
                     {customerId}))
        documents.append({erp::text(row, "date"), erp::id(row, "id"), QStringLiteral("credit_note"),
                          erp::text(row, "credit_no"), 0.0,
                          erp::id(row, "reduce_customer_balance") == 1 ? erp::num(row, "amount") : 0.0,
                          upperCurrency(row.value(QStringLiteral("currency"))), row.value(QStringLiteral("exchange_rate"))});
    return buildStatement(db, QStringLiteral("customer"), customerId, filter, documents);
}

// Unlike customerStatement, this needs a currency and shows that one account. A blank code matches
// nothing, because upperCurrency never returns one.
ErpService::Rows ErpService::supplierStatement(qint64 supplierId, const QString &currency)
{
    SQLite::Database &db = _db();
    if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM suppliers WHERE id = ?"), {supplierId}).isValid())
        throw StateError(QStringLiteral("Supplier was not found"));
    QList<StatementDocument> documents;
    // The paid column is the credit of the same entry, so a purchase of 100 with 20 paid raises
    // the balance by 80.
    for (const QVariantMap &row :
         sql::select(db,
                     QStringLiteral("SELECT id, reference_no, date, total, paid, currency, exchange_rate FROM purchases "
                                    "WHERE supplier_id = ?"),
                     {supplierId}))
        documents.append({erp::text(row, "date"), erp::id(row, "id"), QStringLiteral("purchase"),
                          erp::text(row, "reference_no"), erp::num(row, "total"), erp::num(row, "paid"),
                          upperCurrency(row.value(QStringLiteral("currency"))), row.value(QStringLiteral("exchange_rate"))});
    for (const QVariantMap &row :
         sql::select(db,
                     QStringLiteral("SELECT id, reference, date, amount, currency, exchange_rate FROM supplier_payments "
                                    "WHERE supplier_id = ?"),
                     {supplierId})) {
        const QString reference = erp::text(row, "reference").trimmed();
        // Uses the rate on the payment row itself, where payableAging uses the purchase's rate. A
        // payment of 45000 at 1500 is a credit of 30; a missing or non-positive rate leaves the
        // amount undivided.
        const double rate = erp::num(row, "exchange_rate") > 0 ? erp::num(row, "exchange_rate") : 1.0;
        documents.append({erp::text(row, "date"), erp::id(row, "id"), QStringLiteral("supplier_payment"),
                          reference.isEmpty() ? QStringLiteral("SP-%1").arg(erp::id(row, "id")) : reference, 0.0,
                          erp::num(row, "amount") / rate, upperCurrency(row.value(QStringLiteral("currency"))),
                          row.value(QStringLiteral("exchange_rate"))});
    }
    // The payable credit is taken as stored, with no division by the rate.
    for (const QVariantMap &row :
         sql::select(db,
                     QStringLiteral("SELECT id, return_no, date, payable_credit_amount, currency, exchange_rate FROM "
                                    "supplier_returns WHERE supplier_id = ? AND is_voided = 0"),
                     {supplierId}))
        documents.append({erp::text(row, "date"), erp::id(row, "id"), QStringLiteral("supplier_return"),
                          erp::text(row, "return_no"), 0.0, erp::num(row, "payable_credit_amount"),
                          upperCurrency(row.value(QStringLiteral("currency"))), row.value(QStringLiteral("exchange_rate"))});
    return buildStatement(db, QStringLiteral("supplier"), supplierId, currency.trimmed().toUpper(), documents);
}
