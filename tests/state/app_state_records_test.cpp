#include "state/app_state.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

TEST(AppStateRecords, ReloadFillsTheListsBalancesAndStockCounts)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    SQLite::Database &raw = db.database();
    // In stock, low (at its minimum), and out of stock.
    sql::exec(raw, QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, min_stock) VALUES "
                                  "('Plenty', 'A', 10, 5, 50, 3), ('Low', 'B', 10, 5, 3, 3), ('None', 'C', 10, 5, 0, 3)"));
    SaleItem item;
    item.product = Product::fromMap(sql::selectOne(raw, QStringLiteral("SELECT * FROM products WHERE sku = 'A'")));
    item.qty = 2;
    item.unitPrice = 10;
    InvoiceInput input;
    input.invoiceNumber = QStringLiteral("INV-1");
    input.items = {item};
    input.paid = 20;
    db.createInvoice(input);

    AppState state(db);
    int notifications = 0;
    QObject::connect(&state, &AppState::changed, [&] { ++notifications; });
    state.reload();
    EXPECT_FALSE(state.loading);
    EXPECT_GE(notifications, 2);
    EXPECT_EQ(state.products.size(), 3);
    EXPECT_EQ(state.invoices.size(), 1);
    EXPECT_EQ(state.payments.size(), 1);
    EXPECT_EQ(state.wallets.size(), 7);
    EXPECT_EQ(state.walletTransactions.size(), 1);
    EXPECT_EQ(state.managerWallets.size(), 4);
    const qint64 cash = sql::scalar(raw, QStringLiteral("SELECT id FROM wallets WHERE name = ?"), {QStringLiteral("Cash \u2022 IQD")})
                            .toLongLong();
    EXPECT_DOUBLE_EQ(state.walletBalances.value(cash), 20);
    EXPECT_DOUBLE_EQ(state.walletHistoricalBaseBalances.value(cash), 20);
    EXPECT_DOUBLE_EQ(state.totals.value(QStringLiteral("grossRevenue")), 20);
    EXPECT_DOUBLE_EQ(state.totals.value(QStringLiteral("walletBalance")), 20);
    EXPECT_EQ(state.lowStockCount(), 1);
    EXPECT_EQ(state.outOfStockCount(), 1);
    EXPECT_EQ(state.notificationBadgeCount(), state.unreadNotificationCount > 0 ? state.unreadNotificationCount : 2);
}

namespace {

template <class Record>
QList<qint64> idsOf(const QList<Record> &records)
{
    QList<qint64> ids;
    for (const Record &record : records)
        ids << record.id.value_or(-1);
    return ids;
}

} // namespace

QStringList statementsOf(SQLite::Database &raw, const std::function<void()> &work);

// A history long enough to be read in slices on reader connections: the lists are those of one read
// on the main connection, and the receipts' date keys, read beside them in the same slices, put a
// later change where a fresh read has it.
TEST(AppStateRecords, ALongHistoryReadInSlicesEqualsOneWholeReadAndPatchesInItsOrder)
{
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    SQLite::Database &raw = db.database();
    constexpr int documents = 32000;
    sql::transaction(raw, [&] {
        // Dates repeat (a few hundred days), so slice bounds and the order's ties fall on runs.
        sql::exec(raw, QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, paid, payment_method) "
            "SELECT 'INV-' || i, 'A', date('2024-01-01', '+' || (i * 7 % 400) || ' days') || 'T10:00:00.000', "
            "10, 0, 0, 10, 0, 'Cash' FROM n").arg(documents));
        sql::exec(raw, QStringLiteral(
            "INSERT INTO payments(invoice_id, invoice_no, customer_name, amount, method, date, reference) "
            "SELECT id, invoice_no, 'A', 1, 'Cash', date, 'CR-' || id FROM invoices"));
        // Receipts that keep a number other than their invoice's (the invoice renumbered since).
        sql::exec(raw, QStringLiteral("UPDATE payments SET invoice_no = 'OLD-' || invoice_id WHERE id % 997 = 0"));
        // Lists and totals read beside the slices on the readers too.
        sql::exec(raw, QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES "
                                      "('P1', 'S1', 10, 4, 5), ('P2', 'S2', 20, 9, 0)"));
        sql::exec(raw, QStringLiteral("INSERT INTO customers(name) VALUES ('C1'), ('C2'), ('C3')"));
        sql::exec(raw, QStringLiteral("INSERT INTO expenses(title, amount, date) VALUES ('Rent', 300, "
                                      "'2024-02-01T09:00:00.000')"));
    });
    ASSERT_GE(db.invoiceSlices(3, 15000).size(), 2) << "the history is long enough to be read in slices";
    ASSERT_GE(db.paymentSlices(3, 15000).size(), 2);

    AppState state(db);
    // The rows of every slice are counted before the slices are read, on this connection (the
    // window's, when the lists are read after the start): one pass over each list's column, not
    // a search of its index for every slice.
    const QStringList statements = statementsOf(raw, [&] { state.reload(); });
    static const QRegularExpression sliceCount(QStringLiteral("COUNT\\(\\*\\) FROM (invoices|payments) WHERE"));
    for (const QString &statement : statements)
        EXPECT_FALSE(sliceCount.match(statement).hasMatch()) << qPrintable(statement);
    EXPECT_EQ(statements.count(QStringLiteral("SELECT id FROM invoices")), 1);
    EXPECT_EQ(statements.count(QStringLiteral("SELECT date FROM payments")), 1);
    EXPECT_EQ(idsOf(state.invoices), idsOf(db.getInvoices()));
    EXPECT_EQ(idsOf(state.payments), idsOf(db.getPayments()));
    // Whole rows alike: each receipt holds its own invoice number, shared with its invoice's or not.
    EXPECT_TRUE(state.invoices == db.getInvoices());
    EXPECT_TRUE(state.payments == db.getPayments());
    const auto numberOf = [&](qint64 id) {
        const auto found = std::find_if(state.payments.cbegin(), state.payments.cend(),
                                        [id](const PaymentRecord &payment) { return payment.id == id; });
        return found == state.payments.cend() ? QString() : found->invoiceNo.text();
    };
    EXPECT_EQ(numberOf(1), QStringLiteral("INV-1"));
    EXPECT_EQ(numberOf(997), QStringLiteral("OLD-997"));
    // A receipt of an invoice with the same number holds the invoice's own characters.
    const auto invoiceOne = std::find_if(state.invoices.cbegin(), state.invoices.cend(),
                                         [](const InvoiceRecord &invoice) { return invoice.id == 1; });
    const auto paymentOne = std::find_if(state.payments.cbegin(), state.payments.cend(),
                                         [](const PaymentRecord &payment) { return payment.id == 1; });
    ASSERT_NE(invoiceOne, state.invoices.cend());
    ASSERT_NE(paymentOne, state.payments.cend());
    EXPECT_EQ(paymentOne->invoiceNo.view().utf16(), invoiceOne->invoiceNo.view().utf16());
    // The texts each row holds alone are where texts are kept for the run, not in slots of their own.
    const auto kept = [](const records::KeptText &text) { return text.isKept(); };
    EXPECT_TRUE(std::all_of(state.invoices.cbegin(), state.invoices.cend(),
                            [&](const InvoiceRecord &invoice) { return kept(invoice.invoiceNo); }));
    EXPECT_TRUE(std::all_of(state.payments.cbegin(), state.payments.cend(), [&](const PaymentRecord &payment) {
        return kept(payment.reference) && kept(payment.invoiceNo);
    }));
    EXPECT_EQ(idsOf(state.products), idsOf(db.getProducts()));
    EXPECT_EQ(idsOf(state.customers), idsOf(db.getCustomers()));
    EXPECT_EQ(idsOf(state.expenses), idsOf(db.getExpenses()));
    EXPECT_EQ(state.totals, db.getTotals());
    EXPECT_DOUBLE_EQ(state.totals.value(QStringLiteral("grossRevenue")), 10.0 * documents);
    EXPECT_EQ(state.wholeRecordReads(), 1);

    // A receipt of a day in the middle, and one moved to another day.
    sql::exec(raw, QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_name, amount, method, date) "
                                  "VALUES (5, 'INV-5', 'A', 2, 'Cash', '2024-06-01T10:00:00.000')"));
    sql::exec(raw, QStringLiteral("UPDATE payments SET date = '2024-03-03T10:00:00.000' WHERE id = 17"));
    state.reload();
    EXPECT_EQ(state.wholeRecordReads(), 1) << "the change was patched in";
    EXPECT_EQ(idsOf(state.payments), idsOf(db.getPayments()));

    // Dates of other forms (a day alone, a space for the T, a zone) take their texts' places among
    // the others, and a patch beside them still finds its place.
    sql::exec(raw, QStringLiteral("UPDATE payments SET date = '2024-03-03' WHERE id = 20"));
    sql::exec(raw, QStringLiteral("UPDATE payments SET date = '2024-03-03 10:00:00' WHERE id = 21"));
    sql::exec(raw, QStringLiteral("UPDATE payments SET date = '2024-03-03T10:00:00.000Z' WHERE id = 22"));
    state.reload();
    sql::exec(raw, QStringLiteral("UPDATE payments SET date = '2024-03-03T09:00:00.000' WHERE id = 23"));
    state.reload();
    EXPECT_EQ(state.wholeRecordReads(), 1);
    EXPECT_EQ(idsOf(state.payments), idsOf(db.getPayments()));
}

// The statements the work runs on the connection, as SQLite expands them.
QStringList statementsOf(SQLite::Database &raw, const std::function<void()> &work)
{
    QStringList statements;
    sqlite3_trace_v2(
        raw.getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            if (char *text = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement))) {
                static_cast<QStringList *>(context)->append(QString::fromUtf8(text));
                sqlite3_free(text);
            }
            return 0;
        },
        &statements);
    work();
    sqlite3_trace_v2(raw.getHandle(), 0, nullptr, nullptr);
    return statements;
}

namespace {

void sellOne(DatabaseService &db, const QString &number)
{
    SaleItem item;
    item.product = db.getProducts().value(0);
    item.qty = 1;
    item.unitPrice = 10;
    InvoiceInput input;
    input.invoiceNumber = number;
    input.items = {item};
    input.paid = 10;
    db.createInvoice(input);
}

} // namespace

// A reload after a sale reads what the sale changed: no table that grows with the history is
// passed over (counted, summed or scanned), and the lists, totals and balances equal a fresh read.
TEST(AppStateRecords, AReloadAfterASaleReadsWhatTheSaleChangedAlone)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    SQLite::Database &raw = db.database();
    sql::exec(raw, QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES ('P', 'P', 10, 4, 500)"));
    for (int i = 0; i < 5; ++i)
        sellOne(db, QStringLiteral("INV-%1").arg(i));
    AppState state(db);
    state.reload();
    sellOne(db, QStringLiteral("INV-NEW"));
    const QStringList statements = statementsOf(raw, [&] { state.reload(); });
    EXPECT_EQ(state.wholeRecordReads(), 1);
    static const QRegularExpression scan(QStringLiteral(
        "^SCAN (invoices|i|payments|p|invoice_items|ii|wallet_transactions|t|accounting_journal|j|accounting_journal_lines|l)( |$)"));
    for (const QString &statement : statements) {
        if (!statement.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            continue;
        // An ordered walk that stops at its limit reads the newest rows alone.
        if (statement.contains(QLatin1String(" LIMIT "), Qt::CaseInsensitive))
            continue;
        for (const QVariantMap &step : sql::select(raw, QStringLiteral("EXPLAIN QUERY PLAN ") + statement)) {
            const QString detail = step.value(QStringLiteral("detail")).toString();
            EXPECT_FALSE(scan.match(detail).hasMatch()) << qPrintable(detail) << "\n  in " << qPrintable(statement.simplified());
        }
    }
    AppState fresh(db);
    fresh.reload();
    EXPECT_EQ(state.invoices, fresh.invoices);
    EXPECT_EQ(state.payments, fresh.payments);
    EXPECT_EQ(state.products, fresh.products);
    EXPECT_EQ(state.totals, fresh.totals);
    EXPECT_EQ(state.walletBalances, fresh.walletBalances);
    const QMap<QString, double> queried = db.getTotals();
    for (auto it = queried.cbegin(); it != queried.cend(); ++it)
        EXPECT_NEAR(state.totals.value(it.key()), it.value(), 1e-6) << qPrintable(it.key());
}

// A table emptied by one DELETE without WHERE is patched: its delete triggers keep SQLite from
// emptying it in one step that the change journal would not hear of. Without such a trigger the
// list is counted against its table and read whole.
TEST(AppStateRecords, ATableEmptiedInOneStatementLeavesNoRowInItsList)
{
    for (const bool withoutTriggers : {false, true}) {
        SCOPED_TRACE(withoutTriggers ? "delete triggers dropped" : "as made");
        TempDataFolder folder;
        DatabaseService &db = folder.database();
        SQLite::Database &raw = db.database();
        sql::exec(raw, QStringLiteral("INSERT INTO estimates(estimate_no, customer_name, date, valid_until, total) VALUES "
                                      "('Q-1', 'A', '2026-03-01T10:00:00.000', '2026-04-01', 5), "
                                      "('Q-2', 'B', '2026-03-02T10:00:00.000', '2026-04-02', 7)"));
        if (withoutTriggers) {
            for (const QVariantMap &row : sql::select(raw, QStringLiteral(
                     "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'estimates' AND "
                     "replace(upper(sql), char(10), ' ') LIKE '% DELETE ON %'")))
                sql::exec(raw, QStringLiteral("DROP TRIGGER \"%1\"").arg(row.value(QStringLiteral("name")).toString()));
        }
        AppState state(db);
        state.reload();
        ASSERT_EQ(state.estimates.size(), 2);
        sql::exec(raw, QStringLiteral("DELETE FROM estimates"));
        state.reload();
        EXPECT_TRUE(state.estimates.isEmpty());
        EXPECT_DOUBLE_EQ(state.totals.value(QStringLiteral("estimates")), 0);
    }
}
