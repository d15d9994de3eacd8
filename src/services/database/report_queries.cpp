/*
 * Reads the database for the period reports: one method gathers the records of a window with the
 * current parties, products and wallets, the other sums wallet movements. Both take optional first
 * and last days, where an absent day leaves that end open. The report_window helpers supply the
 * date conditions and the shared SQL terms, which name fixed table aliases, so a query must use
 * the same alias as the term it embeds. Wallet movements take a second step after SQL, because
 * their stored day can differ from the local day.
 */
#include "services/database/database_service.h"
#include "services/database/records_support.h"
#include "services/database/report_window.h"
#include "services/database/sql.h"

#include <QHash>

namespace {

using report_window::DayBounds;
using report_window::dayBounds;
using report_window::purchasePaid;
using report_window::reducingCredit;

} // namespace

// Sales, purchases, expenses, receipts and movements are limited to the window, by their own
// dates. Products, parties, wallets, balances and debts are read without it, so a report of an old
// period still shows today's debts.
ReportRecords DatabaseService::getReportRecords(const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay)
{
    SQLite::Database &db = database();
    ReportRecords records;

    const DayBounds sales = dayBounds(QStringLiteral("i.date"), firstDay, lastDay);
    // reducingCredit looks up the notes of the invoice in alias i without a date condition, so a
    // February sale carries its whole credit even when the note is dated in March.
    const QList<QVariantMap> saleRows = sql::select(
        db,
        QStringLiteral("SELECT i.id, i.invoice_no, i.customer_id, i.customer_name, i.date, i.subtotal, i.discount, i.tax, "
                       "i.total, i.paid, i.payment_method, i.currency, i.exchange_rate, i.is_voided, i.due_date, ")
            + reducingCredit + QStringLiteral(" AS report_credit FROM invoices i WHERE i.is_voided = 0 AND ")
            + sales.clause + QStringLiteral(" ORDER BY i.date DESC, i.id DESC"),
        sales.params);
    records.sales.reserve(saleRows.size());
    for (const QVariantMap &row : saleRows) {
        InvoiceRecord invoice = InvoiceRecord::fromMap(row);
        const double credit = row.value(QStringLiteral("report_credit")).toDouble();
        // Zero credits are left out, so an invoice id missing from invoiceCredits means no
        // reducing credit.
        if (invoice.id && credit != 0)
            records.invoiceCredits.insert(*invoice.id, credit);
        records.sales.append(std::move(invoice));
    }

    // Notes are counted by their own date, not the invoice's: a March note on a February sale
    // counts in March. The count takes in notes that do not lower the customer's balance, unlike
    // the credits above.
    const DayBounds credits = dayBounds(QStringLiteral("c.date"), firstDay, lastDay);
    records.creditNoteCount = sql::scalar(db,
                                          QStringLiteral("SELECT COUNT(*) FROM credit_notes c JOIN invoices i ON i.id = c.invoice_id "
                                                         "WHERE i.is_voided = 0 AND ")
                                              + credits.clause,
                                          credits.params)
                                  .toInt();

    const DayBounds purchases = dayBounds(QStringLiteral("p.date"), firstDay, lastDay);
    // The computed sum is named paid, so PurchaseRecord receives the full settled amount in place
    // of the stored column, which covers just the payment made with the purchase.
    records.purchases = store::readAll<PurchaseRecord>(
        db,
        QStringLiteral("SELECT p.id, p.reference_no, p.supplier_id, p.supplier_name, p.date, p.subtotal, p.discount, p.tax, "
                       "p.total, p.payment_method, p.note, p.wallet_id, p.currency, p.exchange_rate, ")
            + purchasePaid + QStringLiteral(" AS paid FROM purchases p WHERE ") + purchases.clause
            + QStringLiteral(" ORDER BY p.date DESC, p.id DESC"),
        purchases.params);

    const DayBounds expenses = dayBounds(QStringLiteral("date"), firstDay, lastDay);
    records.expenses = store::readAll<ExpenseRecord>(
        db, QStringLiteral("SELECT * FROM expenses WHERE ") + expenses.clause + QStringLiteral(" ORDER BY date DESC, id DESC"),
        expenses.params);

    const DayBounds payments = dayBounds(QStringLiteral("p.date"), firstDay, lastDay);
    // The inner join leaves out receipts without a matching invoice as well as those of voided
    // ones. A receipt belongs to the period in which it was taken, whatever the date of its sale.
    records.payments = store::readAll<PaymentRecord>(
        db,
        QStringLiteral("SELECT p.id, p.invoice_id, p.invoice_no, p.customer_id, p.customer_name, p.amount, p.method, p.date, "
                       "p.reference, p.note, p.wallet_id, p.currency, p.exchange_rate FROM payments p "
                       "JOIN invoices i ON i.id = p.invoice_id WHERE i.is_voided = 0 AND ")
            + payments.clause + QStringLiteral(" ORDER BY p.date DESC, p.id DESC"),
        payments.params);

    // The SQL bounds are a day wider at each given end, so keepLocalDays must run on the result;
    // without it, movements of the neighbouring days would stay in the report.
    const DayBounds movements = report_window::movementDayBounds(QStringLiteral("t.date"), firstDay, lastDay);
    records.movements = store::readAll<WalletTransaction>(
        db,
        QStringLiteral("SELECT t.* FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id "
                       "WHERE w.is_active = 1 AND ")
            + movements.clause + QStringLiteral(" ORDER BY t.date DESC, t.id DESC"),
        movements.params);
    report_window::keepLocalDays(records.movements, firstDay, lastDay);

    records.products = getProducts();
    records.customers = getCustomers();
    records.suppliers = getSuppliers();
    // getSupplierPayments gives the separate payment rows; the helper adds what was paid with the
    // purchases themselves.
    records.supplierPayments = report_window::supplierPaymentsMade(db, getSupplierPayments());
    records.wallets = getWallets();
    records.walletBalances = getWalletBalances();
    records.walletHistoricalBaseBalances = getWalletHistoricalBaseBalances();

    records.customerDebts = report_window::customerDues(db);
    // Purchase remainders are in the purchase's currency; the debt is their base value.
    for (const QVariantMap &row :
         sql::select(db, QStringLiteral("SELECT p.supplier_id AS party, COUNT(*) AS documents, "
                                        "SUM(MAX(0, p.total - (")
                             + purchasePaid
                             + QStringLiteral(")) * (CASE WHEN p.exchange_rate > 0 THEN p.exchange_rate ELSE 1 END)) "
                                              "AS dues FROM purchases p WHERE p.supplier_id IS NOT NULL "
                                              "GROUP BY p.supplier_id"))) {
        // The query wraps purchasePaid in parentheses because it is a sum: without them its later
        // terms would be added to the total instead of taken off. With total 100, settled 40 and
        // rate 1310, the due is 60 * 1310 = 78600. MAX(0, ...) works per purchase, so an overpaid
        // one does not offset another, while documents also counts settled purchases.
        records.supplierDebts.insert(row.value(QStringLiteral("party")).toLongLong(),
                                     {row.value(QStringLiteral("documents")).toInt(),
                                      row.value(QStringLiteral("dues")).toDouble()});
    }
    return records;
}

// Both paths give the same figures per currency, type and wallet state. Without a window SQL does
// the grouping; with one, the loop below does it, since the local day must be checked movement by
// movement.
QList<WalletFlowRow> DatabaseService::getWalletFlows(const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay)
{
    // Over all dates the sums come from SQL; a window reads its days' movements and keeps those of
    // its local days (some movements are dated in UTC).
    const bool windowed = firstDay || lastDay;
    const DayBounds bounds = report_window::movementDayBounds(QStringLiteral("t.date"), firstDay, lastDay);
    // The divisor from base money to the wallet movement's own currency. A missing, zero or
    // negative rate becomes 1, so neither the SQL division nor the one in the loop can divide by
    // zero.
    const QString native = QStringLiteral("(CASE WHEN t.exchange_rate > 0 THEN t.exchange_rate ELSE 1 END)");
    const QString select = windowed
        ? QStringLiteral("SELECT t.currency AS currency, t.type AS type, COALESCE(w.is_active, 0) AS active, t.date AS date, "
                         "t.amount AS amount, ") + native + QStringLiteral(" AS rate ")
        : QStringLiteral("SELECT t.currency AS currency, t.type AS type, COALESCE(w.is_active, 0) AS active, "
                         "SUM(CASE WHEN t.amount > 0 THEN t.amount ELSE 0 END) AS in_base, "
                         "SUM(CASE WHEN t.amount < 0 THEN -t.amount ELSE 0 END) AS out_base, "
                         "SUM(CASE WHEN t.amount > 0 THEN t.amount / ") + native + QStringLiteral(" ELSE 0 END) AS in_native, "
                         "SUM(CASE WHEN t.amount < 0 THEN -t.amount / ") + native + QStringLiteral(" ELSE 0 END) AS out_native, "
                         "COUNT(*) AS movements ");
    // The left join keeps movements whose wallet row is gone; COALESCE then counts them as
    // belonging to an inactive wallet.
    const QList<QVariantMap> rows = sql::select(
        database(),
        select + QStringLiteral("FROM wallet_transactions t LEFT JOIN wallets w ON w.id = t.wallet_id WHERE ") + bounds.clause
            + (windowed ? QString() : QStringLiteral(" GROUP BY t.currency, t.type, COALESCE(w.is_active, 0)")),
        bounds.params);
    QList<WalletFlowRow> flows;
    QHash<QString, qsizetype> placeOf;
    for (const QVariantMap &row : rows) {
        QString currency = row.value(QStringLiteral("currency")).toString();
        if (currency.isEmpty())
            currency = QStringLiteral("IQD");
        const QString type = row.value(QStringLiteral("type")).toString();
        const bool active = row.value(QStringLiteral("active")).toInt() == 1;
        if (!windowed) {
            WalletFlowRow flow;
            flow.currency = currency;
            flow.type = type;
            flow.activeWallet = active;
            flow.inBase = row.value(QStringLiteral("in_base")).toDouble();
            flow.outBase = row.value(QStringLiteral("out_base")).toDouble();
            flow.inNative = row.value(QStringLiteral("in_native")).toDouble();
            flow.outNative = row.value(QStringLiteral("out_native")).toDouble();
            flow.movements = row.value(QStringLiteral("movements")).toInt();
            flows.append(flow);
            continue;
        }
        // Drops what the wider bounds let in. At UTC+3, a movement stored as 2026-03-04T22:30Z is
        // 01:30 on 5 March, so it stays in a window that starts on the 5th.
        if (!report_window::onLocalDays(records::date(row, "date"), firstDay, lastDay))
            continue;
        // The separator keeps the two texts apart, so "AB" with "C" and "A" with "BC" give
        // different keys. The last character is the wallet state.
        const QString key = currency + QChar(u'\x1f') + type + (active ? QLatin1Char('1') : QLatin1Char('0'));
        auto place = placeOf.constFind(key);
        if (place == placeOf.constEnd()) {
            WalletFlowRow flow;
            flow.currency = currency;
            flow.type = type;
            flow.activeWallet = active;
            flow.inBase = flow.outBase = flow.inNative = flow.outNative = 0;
            flows.append(flow);
            // The hash holds positions rather than pointers, because a later append may move the
            // rows of the list.
            place = placeOf.insert(key, flows.size() - 1);
        }
        WalletFlowRow &flow = flows[*place];
        const double amount = row.value(QStringLiteral("amount")).toDouble();
        const double rate = row.value(QStringLiteral("rate")).toDouble();
        if (amount > 0) {
            flow.inBase += amount;
            flow.inNative += amount / rate;
        } else if (amount < 0) {
            // The amount is negative here, so subtracting it adds its absolute value: -13100 at
            // rate 1310 raises outBase by 13100 and outNative by 10.
            flow.outBase -= amount;
            flow.outNative -= amount / rate;
        }
        // A movement of amount 0 is counted too, though it adds to no sum, as COUNT(*) does on the
        // other path.
        ++flow.movements;
    }
    return flows;
}
