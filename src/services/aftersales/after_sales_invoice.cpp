/*
 * Turns the parts used and the labour of a service ticket into a sales invoice. Arguments are
 * checked first; then a single transaction checks the ticket, works out the totals, checks credit
 * and wallet, and writes the invoice, its lines, the payment and the link back to the ticket. A
 * throw inside it therefore leaves none of these behind. The accounting ledger is synchronised
 * after the commit, and the resulting text goes to the caller as a warning.
 */
#include "services/aftersales/after_sales_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "models/invoice_rules.h"
#include "services/database/corrections_support.h"
#include "services/database/database_service.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <algorithm>

// The service invoice: an ordinary sales invoice of the ticket's billable parts and labour.

namespace {

// Sums of doubles are rarely exact (0.1 + 0.2 is not quite 0.3), so amounts up to this size count
// as nothing.
constexpr double moneyTolerance = 0.001;
constexpr double partTolerance = 0.0001;

// A NULL column and a column absent from the row both give a null string, so a misspelt column
// name goes unnoticed.
QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

void AfterSalesService::_assertCreditAvailable(SQLite::Database &db, qint64 customerId, const QString &currency,
                                               double credit)
{
    // A fully paid invoice returns before the customer is looked up, so a ticket without a
    // customer can still be invoiced when nothing stays open.
    if (credit <= moneyTolerance)
        return;
    if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM customers WHERE id = ? AND is_active = 1"), {customerId})
             .isValid())
        throw StateError(QStringLiteral("Customer was not found"));
    // The till's own check: the customer's account in the invoice currency, its opening balance
    // and the open rest of its non-voided invoices.
    m_database._assertCustomerCreditAvailable(db, currency, customerId, credit);
}

qint64 AfterSalesService::createServiceInvoice(qint64 ticketId, const QString &currency, double exchangeRate,
                                               double paid, std::optional<qint64> walletId, QString *ledgerWarning)
{
    // The negated comparisons also reject NaN, which paid < 0 would let through.
    if (!(paid >= 0) || !(exchangeRate > 0))
        throw ArgumentError(QStringLiteral("Service invoice payment is invalid"));
    const QString code = store::normalizedCurrency(currency);
    const double rate = DatabaseService::_validatedHistoricalRate(code, exchangeRate);

    SQLite::Database &db = m_database.database();
    const qint64 invoiceId = sql::transaction<qint64>(db, [&] {
        const Row ticket = _ticket(db, ticketId);
        // An earlier invoice blocks a new one only while its row exists and is not voided. After
        // voiding, the ticket can be invoiced again and the link is overwritten below.
        if (const std::optional<qint64> linked = _id(ticket.value(QStringLiteral("invoice_id")))) {
            const QVariant voided
                = sql::scalar(db, QStringLiteral("SELECT COALESCE(is_voided, 0) FROM invoices WHERE id = ?"), {*linked});
            if (voided.isValid() && voided.toLongLong() == 0)
                throw StateError(QStringLiteral("Service ticket is already invoiced"));
        }
        static const QStringList billable = {QStringLiteral("quality_check"), QStringLiteral("ready"),
                                             QStringLiteral("delivered"), QStringLiteral("closed")};
        if (!billable.contains(text(ticket, "status")))
            throw StateError(QStringLiteral("Service ticket is not ready for invoicing"));

        // Only what stayed in the job is billed: 3 consumed and 1 returned gives 2. Reserved but
        // unused parts do not appear.
        const Rows parts = sql::select(
            db, QStringLiteral("SELECT *, consumed_qty - returned_qty AS net FROM service_job_parts WHERE ticket_id = ? "
                               "AND consumed_qty - returned_qty > ? ORDER BY id"),
            {ticketId, partTolerance});
        // Labour need not be completed to be billed; only cancelled lines are left out.
        const Rows labor = sql::select(
            db, QStringLiteral("SELECT * FROM service_job_labor WHERE ticket_id = ? AND status <> 'cancelled' ORDER BY id"),
            {ticketId});
        double subtotal = 0;
        for (const Row &part : parts)
            subtotal += _number(part.value(QStringLiteral("net"))) * _number(part.value(QStringLiteral("unit_price")));
        for (const Row &line : labor)
            subtotal += _number(line.value(QStringLiteral("total")));
        if (subtotal <= moneyTolerance)
            throw StateError(QStringLiteral("Service invoice has no billable lines"));
        // std::clamp needs its lower bound not above the upper one, which the subtotal check just
        // before guarantees.
        const double discount = std::clamp(_number(ticket.value(QStringLiteral("discount"))), 0.0, subtotal);
        const double taxRate = std::clamp(_number(ticket.value(QStringLiteral("tax_rate"))), 0.0, 100.0);
        // With a subtotal of 200, a discount of 20 and a rate of 10, tax is 18 and the total 198.
        const double tax = taxRate * (subtotal - discount) / 100;
        const double total = subtotal - discount + tax;
        // Overpayment is cut to the total: 250 paid on 198 settles 198, while 100 leaves 98 as
        // credit.
        const double settled = std::clamp(paid, 0.0, total);

        const qint64 customerId = _id(ticket.value(QStringLiteral("customer_id"))).value_or(0);
        // Must run before the invoice is inserted, because the check adds up the customer's open
        // invoices and would count this one too.
        _assertCreditAvailable(db, customerId, code, total - settled);
        // The same condition guards the wallet posting below, where walletId is dereferenced.
        if (settled > moneyTolerance) {
            if (!walletId)
                throw StateError(QStringLiteral("Select a wallet for this payment"));
            if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM wallets WHERE id = ? AND is_active = 1"), {*walletId})
                     .isValid())
                throw StateError(QStringLiteral("Active payment wallet was not found"));
            m_database._requireWalletCurrency(db, *walletId, code);
        }
        const qint64 terms = _id(sql::scalar(db, QStringLiteral("SELECT payment_terms_days FROM customers WHERE id = ?"),
                                             {customerId}))
                                 .value_or(0);
        const QString number = _nextNumber(db, QStringLiteral("SRV"), QStringLiteral("invoice"));
        // One clock reading serves the invoice date, due date, payment and ticket update, so they
        // agree.
        const QDateTime now = core::Clock::now();
        const QString nowText = core::isoLocal(now);
        sql::exec(db,
                  QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, due_date, subtotal, "
                                 "discount, tax, total, paid, payment_method, currency, exchange_rate, source_type, "
                                 "source_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'service_ticket', ?)"),
                  {number, customerId, text(ticket, "customer_name"), nowText,
                   core::isoLocal(now.addDays(std::max<qint64>(0, terms))), subtotal, discount, tax, total, settled,
                   invoice_rules::paymentMethodFor(ZeltoStoredWords::word::cash, total, settled), code, rate,
                   ticketId});
        // Read before the lines are inserted, since each further insert changes the last id.
        const qint64 id = sql::lastInsertId(db);
        // Parts left the stock when they were consumed, so this method moves no stock and writes a
        // locked cost snapshot of 0.
        const QString lineSql = QStringLiteral(
            "INSERT INTO invoice_items(invoice_id, product_id, product_name, product_sku, product_image_path, qty, "
            "unit_price, total, cost_snapshot, cost_snapshot_locked, serial_numbers, unit_label, unit_factor) "
            "VALUES (?, ?, ?, ?, '', ?, ?, ?, 0, 1, '[]', ?, 1)");
        for (const Row &part : parts) {
            const double qty = _number(part.value(QStringLiteral("net")));
            const double price = _number(part.value(QStringLiteral("unit_price")));
            sql::exec(db, lineSql,
                      {id, part.value(QStringLiteral("product_id")), text(part, "product_name"), text(part, "sku"), qty,
                       price, qty * price, QStringLiteral("دانە")});
        }
        // Labour has no product and is billed as one unit: 2.5 hours at 40 becomes 1 × 100.
        for (const Row &line : labor) {
            const double amount = _number(line.value(QStringLiteral("total")));
            sql::exec(db, lineSql,
                      {id, QVariant(), QStringLiteral("Service • ") + text(line, "description"),
                       QStringLiteral("SERVICE"), 1, amount, amount, QStringLiteral("service")});
        }
        if (settled > moneyTolerance)
            m_database._postWalletTransaction(db, settled, code, nowText, rate, number, ZeltoStoredWords::word::serviceInvoice,
                                              QStringLiteral("sale"), *walletId, text(ticket, "ticket_no"));
        sql::exec(db, QStringLiteral("UPDATE service_tickets SET invoice_id = ?, updated_at = ? WHERE id = ?"),
                  {id, nowText, ticketId});
        const QString status = text(ticket, "status");
        // The status is passed twice because invoicing does not move the ticket.
        _event(db, QStringLiteral("invoiced"), QStringLiteral("Service cashier"), status, number, ticketId, status);
        // Runs once the lines and the payment are in place, but still inside the transaction, so a
        // refusal undoes them.
        DatabaseService::_assertPostable(db, QStringLiteral("invoice"), id);
        return id;
    });
    const QString warning = corrections::afterCommit([&] { m_database.synchronizeAccountingLedger(); });
    if (ledgerWarning)
        *ledgerWarning = warning;
    return invoiceId;
}
