/*
 * Takes in customer money and maintains customer records. A collection walks the open invoices,
 * and each one it touches gets a payment row, a new paid total and a wallet entry, tied together
 * by the receipt number that is returned. Whether the amount fits is known only after that walk,
 * so the method relies on its transaction to undo the rows when it throws. An update likewise
 * writes the customer and its currency account in one transaction.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "services/database/corrections_support.h"
#include "services/database/entered_records.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

// A customer's collection spread over the open invoices of one currency, oldest first, under one
// receipt number; and the customers screen's update and archive.

using corrections::dueTolerance;

QString DatabaseService::recordCustomerPayment(double amount, const QString &currency, const Customer &customer,
                                               const QDateTime &date, const QString &paymentMethod,
                                               const QString &note, const QString &reference,
                                               std::optional<qint64> walletId)
{
    if (!customer.id)
        throw StateError(QStringLiteral("Customer has no id"));
    SQLite::Database &db = database();
    return sql::transaction<QString>(db, [&] {
        // The paid < total filter is only a first cut, because credit notes are not yet taken off
        // there. Only notes marked as reducing the balance are summed, and the id settles invoices
        // with the same date.
        const QList<QVariantMap> invoices = sql::select(db, QStringLiteral(R"SQL(
SELECT i.id, i.invoice_no, i.currency, i.exchange_rate, i.total, i.paid,
       COALESCE((SELECT SUM(c.amount) FROM credit_notes c
                 WHERE c.invoice_id = i.id AND c.reduce_customer_balance = 1), 0) AS credited
FROM invoices i
WHERE i.customer_id = ? AND i.currency = ? AND i.is_voided = 0 AND i.paid < i.total
ORDER BY i.date ASC, i.id ASC
)SQL"),
                                                        {*customer.id, currency});
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // amounts.
        if (!(amount > 0) || invoices.isEmpty())
            throw StateError(QStringLiteral("No outstanding invoices for this customer"));
        const std::optional<qint64> wallet = _resolveWalletId(db, walletId, paymentMethod, currency);
        if (!wallet)
            throw StateError(QStringLiteral("Select a wallet for this payment"));

        const QString receiptNo = _nextDocumentNumber(db, QStringLiteral("customer_receipt"), QStringLiteral("CR"));
        // The receipt number always leads, so the payments of one collection share it even when
        // the user typed a reference.
        const QString paymentReference = reference.trimmed().isEmpty()
            ? receiptNo
            : receiptNo + QStringLiteral(" \u2022 ") + reference.trimmed();
        const QString dateText = core::isoLocal(date);
        double remaining = amount;
        for (const QVariantMap &invoice : invoices) {
            if (remaining <= dueTolerance)
                break;
            const double total = store::real(invoice, "total", 0);
            const double paid = store::real(invoice, "paid", 0);
            // Credits come off first, then payments, and neither step may go below zero. Total
            // 100, credited 30 and paid 50 leave 20 due; with 80 paid nothing is due, and the
            // invoice is skipped although the query returned it.
            const double due = store::notBelowZero(store::notBelowZero(total - store::real(invoice, "credited", 0)) - paid);
            if (due <= dueTolerance)
                continue;
            // A collection of 150 against dues of 100 and 80 gives shares of 100 and 50, leaving
            // the second invoice open with 30.
            const double share = std::min(remaining, due);
            const qint64 invoiceId = store::integer(invoice, "id");
            const QString invoiceNo = store::text(invoice, "invoice_no");
            QString invoiceCurrency = store::text(invoice, "currency");
            if (invoiceCurrency.isEmpty())
                invoiceCurrency = currency;
            // The invoice's own rate goes to both the payment and the wallet entry, so the two
            // agree.
            const double rate = store::real(invoice, "exchange_rate", 1);
            sql::exec(db,
                      QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_id, customer_name, amount, "
                                     "method, date, reference, note, wallet_id, currency, exchange_rate) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {invoiceId, invoiceNo, *customer.id, customer.name, share, paymentMethod, dateText,
                       paymentReference, note.trimmed(), *wallet, invoiceCurrency, rate});
            // The payment's id has to be taken here, before a later insert changes the last id.
            _assertPostable(db, QStringLiteral("payment"), sql::lastInsertId(db));
            sql::exec(db, QStringLiteral("UPDATE invoices SET paid = ?, payment_method = ? WHERE id = ?"),
                      {paid + share, paymentMethod, invoiceId});
            _postWalletTransaction(db, share, invoiceCurrency, dateText, rate,
                                   receiptNo + QStringLiteral(" \u2022 ") + invoiceNo,
                                   ZeltoStoredWords::word::customerCollection, QStringLiteral("collection"), *wallet, note);
            remaining -= share;
        }
        // Collecting 200 against 180 due leaves 20, so the whole collection is refused rather than
        // booked in part. A remainder within the tolerance is accepted.
        if (remaining > dueTolerance)
            throw StateError(QStringLiteral("Amount is greater than customer balance"));
        return receiptNo;
    });
}

void DatabaseService::updateCustomer(const Customer &customer)
{
    if (!customer.id)
        throw ArgumentError(QStringLiteral("Customer ID is required for update."));
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        Customer kept = store::enteredParty(customer);
        // The opening rate is settled before anything is written, because the customer row and the
        // currency account below both take it from this copy.
        kept.openingExchangeRate = _keptOpeningRate(db, QStringLiteral("customers"), *customer.id,
                                                    customer.openingBalance, customer.openingCurrency,
                                                    customer.openingExchangeRate);
        const int changed
            = corrections::updateRecord(db, QStringLiteral("customers"), Customer::columnOrder(), kept.toMap(),
                                        *customer.id);
        // No row changed means the id does not exist; throwing here keeps an account from being
        // written for it.
        if (changed == 0)
            throw StateError(QStringLiteral("Customer was not found."));
        _upsertPartyCurrencyAccount(db, kept.creditLimit, kept.openingCurrency, kept.openingBalance,
                                    kept.openingExchangeRate, *customer.id, QStringLiteral("customer"),
                                    int(kept.paymentTermsDays));
        // Comes last so that it judges the opening balance as both writes left it.
        _assertPostable(db, QStringLiteral("customer_opening"), *customer.id);
    });
}

// The row stays, so invoices and payments that refer to the customer still find it. An unknown id
// changes nothing and raises no error.
void DatabaseService::deleteCustomer(qint64 customerId)
{
    sql::exec(database(), QStringLiteral("UPDATE customers SET is_active = 0 WHERE id = ?"), {customerId});
}
