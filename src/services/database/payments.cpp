/*
 * Takes a payment against an invoice and reads the stored payments back, either as one list or in
 * date slices. recordPayment checks the amount against what the stored invoice still owes, then
 * writes the payment, the invoice's paid amount and the wallet movement with one shared date, rate
 * and receipt number. For reading, paymentSlices turns the table into a few conditions with their
 * parameters, and each goes to a getPayments overload that runs it with the same columns and order
 * as the full list.
 */
#include "services/database/database_service.h"

#include "models/party_balances.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <algorithm>

// Customer receipts against one invoice: the receipt, the raised paid amount and the cash brought
// into a wallet, in one transaction.

QString DatabaseService::recordPayment(double amount, const QDateTime &date, const InvoiceRecord &invoice,
                                       const QString &paymentMethod, std::optional<qint64> walletId,
                                       const QString &note, const QString &reference)
{
    if (!invoice.id)
        throw StateError(QStringLiteral("Invoice has no id"));
    const qint64 invoiceId = *invoice.id;
    SQLite::Database &db = database();
    return sql::transaction<QString>(db, [&] {
        // The figures are read again inside the transaction, so the limit below rests on the
        // stored row and not on the caller's copy of the invoice, which may be older.
        const QVariantMap header
            = sql::selectOne(db, QStringLiteral("SELECT total, paid, is_voided FROM invoices WHERE id = ?"), {invoiceId});
        if (header.isEmpty())
            throw StateError(QStringLiteral("Invoice not found"));
        if (store::integer(header, "is_voided", 0) == 1)
            throw StateError(QStringLiteral("Cannot record a payment against a voided invoice"));
        const double paidBefore = store::real(header, "paid", 0);
        // Only credit notes marked as reducing the customer's balance lower the debt. COALESCE
        // turns the NULL that SUM gives for no rows into 0.
        const double credits
            = sql::scalar(db,
                          QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM credit_notes "
                                         "WHERE invoice_id = ? AND reduce_customer_balance = 1"),
                          {invoiceId})
                  .toDouble();
        // With a total of 100, credits of 30 and 50 already paid, 70 remains after credits and 20
        // is open.
        const double open
            = store::notBelowZero(store::notBelowZero(store::real(header, "total", 0) - credits) - paidBefore);
        // Written as a negation so that NaN is refused too. The 0.01 leaves room for rounding:
        // with 20 open, 20.005 passes and 20.02 fails.
        if (!(amount > 0) || amount > open + 0.01)
            throw StateError(QStringLiteral("Invalid payment amount"));

        const std::optional<qint64> wallet = _resolveWalletId(db, walletId, paymentMethod, invoice.currency);
        if (!wallet)
            throw StateError(QStringLiteral("Select a wallet for this payment"));

        // Drawn after the checks above, so a payment they refuse uses up no receipt number.
        const QString receiptNo = _nextDocumentNumber(db, QStringLiteral("customer_receipt"), QStringLiteral("CR"));
        const QString trimmedReference = reference.trimmed();
        // The receipt number comes first in the stored reference; a reference of blanks only
        // leaves the number alone, without the separator.
        const QString storedReference
            = trimmedReference.isEmpty() ? receiptNo : receiptNo + QStringLiteral(" \u2022 ") + trimmedReference;
        const double rate = party_balance::effectiveRate(invoice.exchangeRate);
        const QString dateText = core::isoLocal(date);
        sql::exec(db,
                  QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_id, customer_name, amount, method, "
                                 "date, reference, note, wallet_id, currency, exchange_rate) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {invoiceId, invoice.invoiceNo.text(), store::nullableId(invoice.customerId), invoice.customerName.text(), amount,
                   paymentMethod, dateText, storedReference, note.trimmed(), *wallet, invoice.currency.text(), rate});
        // Has to follow the insert directly, because lastInsertId gives the connection's latest
        // inserted row and another insert in between would change it.
        _assertPostable(db, QStringLiteral("payment"), sql::lastInsertId(db));
        // The new sum is computed here from paidBefore, which holds only because the read and this
        // write share a transaction. The invoice's payment method becomes that of the latest
        // payment.
        sql::exec(db, QStringLiteral("UPDATE invoices SET paid = ?, payment_method = ? WHERE id = ?"),
                  {paidBefore + amount, paymentMethod, invoiceId});
        _postWalletTransaction(db, amount, invoice.currency, dateText, rate,
                               receiptNo + QStringLiteral(" \u2022 ") + invoice.invoiceNo,
                               ZeltoStoredWords::word::customerCollection, QStringLiteral("collection"), *wallet, note);
        return receiptNo;
    });
}

namespace {

const QString paymentListColumns = QStringLiteral(
    "SELECT id, invoice_id, invoice_no, customer_id, customer_name, amount, method, date, reference, note, wallet_id, "
    "currency, exchange_rate FROM payments");
// The id settles the order of payments with equal dates, so the list comes out the same on each
// read.
const QString paymentListOrder = QStringLiteral(" ORDER BY date DESC, id DESC");

} // namespace

QList<PaymentRecord> DatabaseService::getPayments()
{
    return store::readAll<PaymentRecord>(database(), paymentListColumns + paymentListOrder);
}

// Returns conditions that run from the newest dates to the oldest, possibly fewer than asked for.
// A single slice with an empty condition stands for the whole list.
QList<DatabaseService::ListSlice> DatabaseService::paymentSlices(int count, qint64 smallestSlice)
{
    SQLite::Database &db = database();
    const store::IdRange range = store::idRange(db, QStringLiteral("payments"), count, smallestSlice);
    const qint64 low = range.low;
    const qint64 high = range.high;
    count = range.slices;
    if (count <= 1)
        return {ListSlice{}};
    // The list is ordered by date, so the slices are date ranges; their bounds are taken from the
    // dates of rows spread over the ids. Only text bounds compare with the column as its order does.
    QStringList sampled;
    constexpr int samples = 64;
    // Spreads the sample ids evenly with both ends included: for ids 1 to 1000 they start 1, 16
    // and end with 1000. Ids without a row simply add no date.
    for (int i = 0; i < samples; ++i)
        sampled << QString::number(low + (high - low) * i / (samples - 1));
    QList<QVariant> dates;
    sql::forEach(db, QStringLiteral("SELECT date FROM payments WHERE id IN (") + sampled.join(QLatin1Char(','))
                         + QStringLiteral(") ORDER BY date"),
                 {}, [&](const SQLite::Statement &row) { dates.append(sql::columnValue(row, 0)); });
    // Sorted by the database, so only repeats need leaving out.
    QList<QVariant> cuts;
    for (int i = 1; i < count; ++i) {
        // Picks evenly spaced positions in the sorted dates: 64 dates and a count of 4 give
        // positions 16, 32 and 48. With no dates at all, value() returns an invalid QVariant,
        // which the next test turns into the whole list.
        const QVariant bound = dates.value(qsizetype(dates.size()) * i / count);
        if (bound.typeId() != QMetaType::QString)
            return {ListSlice{}};
        // A repeated bound would make a slice from a date up to that same date, which can match
        // nothing.
        if (cuts.isEmpty() || cuts.last() != bound)
            cuts.append(bound);
    }
    if (cuts.isEmpty())
        return {ListSlice{}};
    QList<ListSlice> slices;
    // For cuts a < b the slices are from b on, from a up to b, and before a. The lower bound is
    // included and the upper is not, so a payment dated exactly on a cut falls into one slice
    // only.
    slices.append({QStringLiteral("date >= ?"), {cuts.last()}});
    for (qsizetype i = cuts.size() - 1; i > 0; --i)
        slices.append({QStringLiteral("date >= ? AND date < ?"), {cuts.at(i - 1), cuts.at(i)}});
    slices.append({QStringLiteral("date < ?"), {cuts.first()}});
    return slices;
}

QList<PaymentRecord> DatabaseService::getPayments(const ListSlice &slice)
{
    // An empty condition would leave a bare WHERE in the statement, which SQLite rejects.
    if (slice.where.isEmpty())
        return getPayments();
    return store::readAll<PaymentRecord>(
        database(), paymentListColumns + QStringLiteral(" WHERE ") + slice.where + paymentListOrder, slice.params);
}

// Also appends each row's raw date value to `dates`, in list order. The list is not cleared first,
// so entries already in it stay in front.
QList<PaymentRecord> DatabaseService::getPayments(const ListSlice &slice, QList<QVariant> &dates)
{
    const QString where = slice.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + slice.where;
    return store::readAll<PaymentRecord>(database(), paymentListColumns + where + paymentListOrder, slice.params,
                                         [&](const records::RowValues &row) {
                                             const QVariant *date = row.find("date");
                                             // A missing column still adds an invalid value, which
                                             // keeps the positions in step with the payments.
                                             dates.append(date ? *date : QVariant());
                                         });
}
