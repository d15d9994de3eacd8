/*
 * Gathers from the SQLite database the rows one kind of report needs, limited to a range of days
 * where that kind depends on dates. The kind decides which readers run, and each fills only its
 * own part of a shared ReportRecords, so the parts a kind does not use stay empty. The
 * comprehensive kind is put together from the sales and a separately loaded rest. For a long
 * enough window the sales can be split over two database services, the second one used from a
 * worker thread; its rows are merged only after that thread has ended.
 */
#include "services/reports/report_sources.h"

#include "services/database/database_service.h"
#include "services/database/records_support.h"
#include "services/database/report_window.h"
#include "services/database/sql.h"

#include <future>

namespace {

using report_window::DayBounds;
using report_window::dayBounds;
using report_window::purchasePaid;
using report_window::reducingCredit;

// The bounds must be built on i.date, because their clause is pasted into a query that names the
// table i. The same holds for the other readers: the column given to dayBounds has to match the
// alias in their SQL.
void readSales(SQLite::Database &db, ReportRecords &records, const DayBounds &bounds)
{
    QVariantMap row;
    // One map serves all rows, and these iterators let each cell be overwritten without a lookup
    // by name. They hold only while no key is added to or removed from the map, and a copy of it
    // kept from an earlier row would share the data written here.
    std::vector<QVariantMap::iterator> slots;
    sql::forEach(db,
                 QStringLiteral("SELECT i.id, i.invoice_no, i.customer_id, i.customer_name, i.date, i.total, i.paid, "
                                "i.payment_method, i.currency, i.exchange_rate, i.is_voided, ")
                     + reducingCredit + QStringLiteral(" AS report_credit FROM invoices i WHERE i.is_voided = 0 AND ")
                     + bounds.clause + QStringLiteral(" ORDER BY i.date DESC, i.id DESC"),
                 bounds.params, [&](const SQLite::Statement &statement) {
                     const int columns = statement.getColumnCount();
                     // The column names are the same for every row of a statement, so the keys are
                     // inserted on the first row only. With no rows the callback never runs and
                     // nothing is prepared.
                     if (slots.empty()) {
                         for (int i = 0; i < columns; ++i)
                             slots.push_back(row.insert(QString::fromUtf8(statement.getColumnName(i)), QVariant()));
                     }
                     for (int i = 0; i < columns; ++i)
                         *slots[size_t(i)] = sql::columnValue(statement, i);
                     InvoiceRecord invoice = InvoiceRecord::fromMap(row);
                     const double credit = row.value(QStringLiteral("report_credit")).toDouble();
                     // Only non-zero credits are stored, so an id missing from invoiceCredits
                     // means no credit. The id is read here, before the invoice is moved into the
                     // list below.
                     if (invoice.id && credit != 0)
                         records.invoiceCredits.insert(*invoice.id, credit);
                     records.sales.append(std::move(invoice));
                 });
}

void readPurchases(SQLite::Database &db, ReportRecords &records, const DayBounds &bounds)
{
    records.purchases = store::readAll<PurchaseRecord>(
        db,
        QStringLiteral("SELECT p.id, p.reference_no, p.supplier_id, p.supplier_name, p.date, p.total, p.payment_method, "
                       "p.currency, p.exchange_rate, ")
            + purchasePaid + QStringLiteral(" AS paid FROM purchases p WHERE ") + bounds.clause
            + QStringLiteral(" ORDER BY p.date DESC, p.id DESC"),
        bounds.params);
}

// The table has no alias in this query, so the bounds are built on plain date.
void readExpenses(SQLite::Database &db, ReportRecords &records, const DayBounds &bounds)
{
    records.expenses = store::readAll<ExpenseRecord>(
        db,
        QStringLiteral("SELECT id, title, amount, date, note, currency, exchange_rate FROM expenses WHERE ") + bounds.clause
            + QStringLiteral(" ORDER BY date DESC, id DESC"),
        bounds.params);
}

// A customer's figures: the opening balance and its rate, and the texts the lists print.
void readCustomers(SQLite::Database &db, ReportRecords &records)
{
    records.customers = store::readAll<Customer>(
        db, QStringLiteral("SELECT id, name, phone, address, opening_balance, opening_currency, opening_exchange_rate "
                           "FROM customers WHERE is_active = 1 ORDER BY id DESC"));
    // Neither the customers nor their dues take day bounds, so the window of the report has no
    // effect on them.
    records.customerDebts = report_window::customerDues(db);
}

// Takes no window: debts cover all purchases that name a supplier. The db argument has to be the
// connection of the same database service, as the two are used side by side.
void readSuppliers(DatabaseService &database, SQLite::Database &db, ReportRecords &records)
{
    records.suppliers = database.getSuppliers();
    records.supplierPayments = report_window::supplierPaymentsMade(db, database.getSupplierPayments());
    records.wallets = database.getWallets();
    // Purchase remainders are in the purchase's currency; the debt is their base value.
    sql::forEach(db,
                 QStringLiteral("SELECT p.supplier_id, COUNT(*), SUM(MAX(0, p.total - (") + purchasePaid
                     + QStringLiteral(")) * (CASE WHEN p.exchange_rate > 0 THEN p.exchange_rate ELSE 1 END)) "
                                      "FROM purchases p WHERE p.supplier_id IS NOT NULL GROUP BY p.supplier_id"),
                 {}, [&](const SQLite::Statement &statement) {
                     // Each remainder is cut off at zero before summing, so an overpaid purchase
                     // does not lower the debt of another. With total 100, paid 40 and rate 1300 a
                     // purchase adds 60 * 1300 = 78000; with 120 paid it adds 0. A missing or
                     // non-positive rate counts as 1. The count includes settled purchases, and a
                     // supplier without purchases gets no entry.
                     records.supplierDebts.insert(statement.getColumn(0).getInt64(),
                                                  {statement.getColumn(1).getInt(), statement.getColumn(2).getDouble()});
                 });
}

// The sales of the window, newest first: in two halves of its days when there is a second reader,
// the earlier half read on its own thread. Rows of a later day always sort before those of an
// earlier one, so the later half followed by the earlier is the order of a single read.
void readSalesOf(SQLite::Database &db, DatabaseService *second, ReportRecords &records,
                 const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay)
{
    const QString column = QStringLiteral("i.date");
    if (!second || !firstDay || !lastDay) {
        readSales(db, records, dayBounds(column, firstDay, lastDay));
        return;
    }
    // From 1 to 31 March daysTo gives 30, half is 15, so the earlier part is 1 to 16 March and the
    // later one 17 to 31 March. Starting the later part one day on keeps any day from being read
    // twice.
    const QDate lastOfEarlier = firstDay->addDays(firstDay->daysTo(*lastDay) / 2);
    ReportRecords earlier;
    // The thread writes to its own records and reads through the second service's connection, so
    // the two readers share no changing data. Nothing else may use that service until the thread
    // ends.
    std::future<void> reading = std::async(std::launch::async, [&] {
        readSales(second->database(), earlier, dayBounds(column, firstDay, lastOfEarlier));
    });
    try {
        readSales(db, records, dayBounds(column, lastOfEarlier.addDays(1), lastDay));
    } catch (...) {
        // The thread refers to local variables of this function, so it must end before the
        // exception leaves. wait is used because get could throw the thread's own error in place
        // of this one.
        reading.wait();
        throw;
    }
    // Rethrows an error from the thread, so the halves are joined only when both were read.
    reading.get();
    // The later half is already in the list, so appending the earlier one keeps the newest-first
    // order. The credits are keyed by invoice id and need no order.
    records.sales.append(std::move(earlier.sales));
    records.invoiceCredits.insert(earlier.invoiceCredits);
}

} // namespace

bool report_sources::readsInHalves(ProfessionalReportKind kind, const std::optional<QDate> &firstDay,
                                   const std::optional<QDate> &lastDay)
{
    // A short window is read faster than a second connection pays for.
    constexpr qint64 kDays = 28;
    // daysTo counts the steps between the days, so 1 to 29 March gives 28 and is split, while 1 to
    // 28 March gives 27 and is not. A window open at either end is never split.
    return (kind == ProfessionalReportKind::comprehensive || kind == ProfessionalReportKind::sales) && firstDay
        && lastDay && firstDay->daysTo(*lastDay) >= kDays;
}

// Must move over every field that loadComprehensiveRest fills; one added there and not here would
// be lost. The sales and their credits already in records are left alone.
void report_sources::addComprehensiveRest(ReportRecords &records, ReportRecords rest)
{
    records.creditNoteCount = rest.creditNoteCount;
    records.purchases = std::move(rest.purchases);
    records.expenses = std::move(rest.expenses);
    records.products = std::move(rest.products);
}

// Reads what the comprehensive report needs besides the sales, using only the connection of the
// service it is given.
ReportRecords report_sources::loadComprehensiveRest(DatabaseService &database, const std::optional<QDate> &firstDay,
                                                    const std::optional<QDate> &lastDay)
{
    ReportRecords records;
    SQLite::Database &db = database.database();
    const DayBounds credits = dayBounds(QStringLiteral("c.date"), firstDay, lastDay);
    // Driven from the credit notes of the window, not from every live invoice.
    records.creditNoteCount =
        sql::scalar(db,
                    QStringLiteral("SELECT COUNT(*) FROM credit_notes c WHERE ") + credits.clause
                        + QStringLiteral(" AND EXISTS (SELECT 1 FROM invoices i WHERE i.id = c.invoice_id "
                                         "AND i.is_voided = 0)"),
                    credits.params)
            .toInt();
    readPurchases(db, records, dayBounds(QStringLiteral("p.date"), firstDay, lastDay));
    readExpenses(db, records, dayBounds(QStringLiteral("date"), firstDay, lastDay));
    // The stock value and the product count only.
    records.products = store::readAll<Product>(
        db, QStringLiteral("SELECT id, stock, cost_price FROM products WHERE is_active = 1 ORDER BY id DESC"));
    return records;
}

ReportRecords report_sources::load(DatabaseService &database, ProfessionalReportKind kind,
                                   const std::optional<QDate> &firstDay, const std::optional<QDate> &lastDay,
                                   DatabaseService *second)
{
    SQLite::Database &db = database.database();
    // Dropping the second reader here makes readSalesOf do a single read, so a caller may pass one
    // for any kind and window.
    if (!readsInHalves(kind, firstDay, lastDay))
        second = nullptr;
    ReportRecords records;
    // Each kind has its case and there is no default: a new kind without one would return empty
    // records, not an error.
    switch (kind) {
    case ProfessionalReportKind::comprehensive: {
        readSalesOf(db, second, records, firstDay, lastDay);
        addComprehensiveRest(records, loadComprehensiveRest(database, firstDay, lastDay));
        break;
    }
    case ProfessionalReportKind::sales:
        readSalesOf(db, second, records, firstDay, lastDay);
        break;
    case ProfessionalReportKind::purchases:
        readPurchases(db, records, dayBounds(QStringLiteral("p.date"), firstDay, lastDay));
        break;
    // No sales rows are loaded for this kind, so whatever builds its document cannot take sales
    // figures from these records.
    case ProfessionalReportKind::profitLoss:
        readPurchases(db, records, dayBounds(QStringLiteral("p.date"), firstDay, lastDay));
        readExpenses(db, records, dayBounds(QStringLiteral("date"), firstDay, lastDay));
        break;
    case ProfessionalReportKind::expenses:
        readExpenses(db, records, dayBounds(QStringLiteral("date"), firstDay, lastDay));
        break;
    // Ignores the days: the stock is what the products table holds at the time of reading.
    case ProfessionalReportKind::inventory:
        records.products = store::readAll<Product>(
            db, QStringLiteral("SELECT id, sku, name, category, stock, min_stock, cost_price, sale_price FROM products "
                               "WHERE is_active = 1 ORDER BY id DESC"));
        break;
    case ProfessionalReportKind::receivables:
    case ProfessionalReportKind::customers:
        readCustomers(db, records);
        break;
    case ProfessionalReportKind::supplierDebts:
        readSuppliers(database, db, records);
        break;
    case ProfessionalReportKind::payments: {
        const DayBounds payments = dayBounds(QStringLiteral("p.date"), firstDay, lastDay);
        // The join leaves out payments whose invoice is voided or does not exist.
        records.payments = store::readAll<PaymentRecord>(
            db,
            QStringLiteral("SELECT p.id, p.invoice_id, p.invoice_no, p.customer_id, p.customer_name, p.amount, p.method, "
                           "p.date, p.reference, p.currency, p.exchange_rate FROM payments p "
                           "JOIN invoices i ON i.id = p.invoice_id WHERE i.is_voided = 0 AND ")
                + payments.clause + QStringLiteral(" ORDER BY p.date DESC, p.id DESC"),
            payments.params);
        break;
    }
    case ProfessionalReportKind::wallets: {
        const DayBounds movements = report_window::movementDayBounds(QStringLiteral("t.date"), firstDay, lastDay);
        records.movements = store::readAll<WalletTransaction>(
            db,
            QStringLiteral("SELECT t.id, t.wallet_id, t.type, t.amount, t.date, t.title, t.reference, t.currency, "
                           "t.exchange_rate FROM wallet_transactions t JOIN wallets w ON w.id = t.wallet_id "
                           "WHERE w.is_active = 1 AND ")
                + movements.clause + QStringLiteral(" ORDER BY t.date DESC, t.id DESC"),
            movements.params);
        // The SQL clause makes the first selection and this call goes over the loaded movements
        // again, so both must be given the same days.
        report_window::keepLocalDays(records.movements, firstDay, lastDay);
        // The wallets and their balances are asked for without days, so unlike the movements they
        // are not limited to the window.
        records.wallets = database.getWallets();
        // Both balances of every active wallet, from the sums kept beside the movements.
        records.walletBalances = database.getWalletBalances();
        records.walletHistoricalBaseBalances = database.getWalletHistoricalBaseBalances();
        break;
    }
    }
    return records;
}
