/*
 * Supplies period reports with date conditions, shared SQL terms and the sums of what parties owe
 * or were paid. A condition and its parameters travel together in DayBounds, to be placed in a
 * query and bound in the same order. Ordinary dates need just dayBounds, while wallet movements go
 * through movementDayBounds, then the query, then onLocalDays or keepLocalDays.
 */
#include "services/database/report_window.h"

#include "models/cash_records.h"
#include "services/database/records_support.h"

#include <algorithm>

#include <QStringList>

namespace report_window {

DayBounds dayBounds(const QString &column, const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay)
{
    DayBounds bounds;
    QStringList parts;
    if (firstDay) {
        parts << column + QStringLiteral(" >= ?");
        bounds.params.push_back(firstDay->toString(Qt::ISODate));
    }
    if (lastDay) {
        parts << column + QStringLiteral(" < ?");
        // The upper end is the start of the next day, excluded: a last day of 2026-03-07 gives <
        // "2026-03-08", which takes in "2026-03-07T23:59:59". Comparing with <= "2026-03-07" would
        // lose it, as the longer text sorts after its prefix.
        bounds.params.push_back(lastDay->addDays(1).toString(Qt::ISODate));
    }
    // With both ends open the clause is still a condition, so callers can put it after WHERE or
    // AND unchecked.
    bounds.clause = parts.isEmpty() ? QStringLiteral("1 = 1") : parts.join(QStringLiteral(" AND "));
    return bounds;
}

DayBounds movementDayBounds(const QString &column, const std::optional<QDate> &firstDay,
                            const std::optional<QDate> &lastDay)
{
    return dayBounds(column, firstDay ? std::optional<QDate>(firstDay->addDays(-1)) : std::nullopt,
                     lastDay ? std::optional<QDate>(lastDay->addDays(1)) : std::nullopt);
}

bool onLocalDays(const QDateTime &moment, const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay)
{
    const QDate day = moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toLocalTime().date();
    return (!firstDay || day >= *firstDay) && (!lastDay || day <= *lastDay);
}

void keepLocalDays(QList<WalletTransaction> &movements, const std::optional<QDate> &firstDay,
                   const std::optional<QDate> &lastDay)
{
    movements.removeIf([&](const WalletTransaction &movement) { return !onLocalDays(movement.date, firstDay, lastDay); });
    // The SQL order compares texts, which misplaces a mix of local and UTC dates. At UTC+3, local
    // 2026-03-05T01:00 is 22:00Z on the 4th, so it is older than 2026-03-04T23:00Z although its
    // text sorts later. Comparing moments puts this right.
    std::stable_sort(movements.begin(), movements.end(), [](const WalletTransaction &a, const WalletTransaction &b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.id.value_or(0) > b.id.value_or(0);
    });
}

// A note whose reduce_customer_balance is null counts as reducing. The outer COALESCE turns the
// null sum of an invoice without such notes into 0.
const QString reducingCredit = QStringLiteral(
    "COALESCE((SELECT SUM(c.amount) FROM credit_notes c WHERE c.invoice_id = i.id "
    "AND COALESCE(c.reduce_customer_balance, 1) = 1), 0)");

// The division applies to the supplier payments alone: 13100 in base money at rate 1310 adds 10.
// The return credits are added undivided, and voided returns are skipped.
const QString purchasePaid = QStringLiteral(
    "p.paid + COALESCE((SELECT SUM(sp.amount) FROM supplier_payments sp WHERE sp.purchase_id = p.id), 0)"
    " / (CASE WHEN p.exchange_rate > 0 THEN p.exchange_rate ELSE 1 END)"
    " + COALESCE((SELECT SUM(sr.payable_credit_amount) FROM supplier_returns sr"
    " WHERE sr.purchase_id = p.id AND sr.is_voided = 0), 0)");

QHash<qint64, ReportRecords::PartyDebt> customerDues(SQLite::Database &db)
{
    QHash<qint64, ReportRecords::PartyDebt> dues;
    sql::forEach(db,
                 QStringLiteral("SELECT i.customer_id, COUNT(*), SUM(MAX(0, i.total - i.paid)) FROM invoices i "
                                "WHERE i.is_voided = 0 AND i.customer_id IS NOT NULL GROUP BY i.customer_id"),
                 {}, [&](const SQLite::Statement &row) {
                     dues.insert(row.getColumn(0).getInt64(), {row.getColumn(1).getInt(), row.getColumn(2).getDouble()});
                 });
    // What the credit notes take off each credited sale's remainder.
    sql::forEach(db,
                 QStringLiteral("SELECT i.customer_id, SUM(MAX(0, i.total - i.paid - c.credit) - MAX(0, i.total - i.paid)) "
                                "FROM (SELECT invoice_id, SUM(amount) AS credit FROM credit_notes "
                                "WHERE COALESCE(reduce_customer_balance, 1) = 1 GROUP BY invoice_id) c "
                                "JOIN invoices i ON i.id = c.invoice_id "
                                "WHERE i.is_voided = 0 AND i.customer_id IS NOT NULL GROUP BY i.customer_id"),
                 {}, [&](const SQLite::Statement &row) {
                     const auto found = dues.find(row.getColumn(0).getInt64());
                     if (found != dues.end())
                         found->documentDues += row.getColumn(1).getDouble();
                 });
    return dues;
}

QList<SupplierPaymentRecord> supplierPaymentsMade(SQLite::Database &db, QList<SupplierPaymentRecord> payments)
{
    // Uses the stored p.paid, not purchasePaid, which would count linked supplier payments a
    // second time beside their own rows. The column aliases match the names SupplierPaymentRecord
    // reads.
    payments += store::readAll<SupplierPaymentRecord>(
        db, QStringLiteral("SELECT p.supplier_id, p.supplier_name, p.id AS purchase_id, p.reference_no AS purchase_no, "
                           "p.paid * (CASE WHEN p.exchange_rate > 0 THEN p.exchange_rate ELSE 1 END) AS amount, "
                           "p.payment_method AS method, p.date, p.wallet_id, p.currency, p.exchange_rate "
                           "FROM purchases p WHERE p.supplier_id IS NOT NULL AND p.paid > 0"));
    // Being stable, the sort keeps the given payment rows ahead of the purchase rows when their
    // dates are equal.
    std::stable_sort(payments.begin(), payments.end(),
                     [](const SupplierPaymentRecord &a, const SupplierPaymentRecord &b) { return a.date > b.date; });
    return payments;
}

} // namespace report_window
