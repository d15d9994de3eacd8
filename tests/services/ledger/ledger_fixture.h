/*
 * Gives a ledger test its database, helpers to fill it and readers for what was posted. The
 * writing helpers put rows straight into the document tables and hand back row ids for linking
 * receipts, items and returns. Posting comes later: lines() brings the ledger current before it
 * reads, while journalCount(), systemJournal() and balance() read the ledger as it stands and need
 * a posting call before them. All of them work on the one connection reached through the folder,
 * and errorOf() turns an expected exception into text to compare.
 */
#pragma once

#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <QStringList>

#include <gtest/gtest.h>

// A fresh database per test with helpers that write operational rows directly with SQL, and
// readers that show a journal's lines as "code D amount" / "code C amount" in minor units.
class LedgerTest : public ::testing::Test
{
protected:
    // The time is pinned to 15 June 2026, 10:00, so a period that ends at the current time covers
    // the default dates of the rows below, 1 to 4 June.
    LedgerTest()
        : clock(QDateTime(QDate(2026, 6, 15), QTime(10, 0)))
    {
    }

    // Asked of the folder on each call and not kept, because a test may call folder.reopen() in
    // between; do not hold the returned reference across a reopen.
    DatabaseService &service() { return folder.database(); }
    SQLite::Database &db() { return service().database(); }

    // The id is the connection's last inserted rowid, so the text must be an INSERT that adds a
    // row; after another statement the id would belong to an earlier insert.
    qint64 insert(const QString &text, const sql::Params &params = {})
    {
        sql::exec(db(), text, params);
        return sql::lastInsertId(db());
    }

    // The inventory reconciliation compares the ledger with stock times cost, so cost 100 and
    // stock 100 call for 10,000 on account 1200. A stock of 0 keeps the product out of that
    // journal.
    qint64 product(double cost, double stock, const QString &sku = {})
    {
        return insert(QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES (?, ?, 0, ?, ?)"),
                      {QStringLiteral("Item"), sku.isEmpty() ? QStringLiteral("SKU-%1").arg(++m_sku) : sku, cost, stock});
    }

    // The total is not worked out from subtotal and tax, so a caller can store figures that do not
    // add up. A paid amount writes no receipt row; adding one with payment() changes the accounts
    // the invoice posts to.
    qint64 invoice(const QString &no, double subtotal, double tax, double total, double paid,
                   const QString &date = QStringLiteral("2026-06-01T09:00:00.000"))
    {
        return insert(QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, "
                                     "paid, payment_method, currency, exchange_rate) VALUES (?, 'Ali', ?, ?, 0, ?, ?, ?, "
                                     "'Cash', 'IQD', 1)"),
                      {no, date, subtotal, tax, total, paid});
    }

    // With locked set, the cost stored here counts; otherwise the product's current cost does, per
    // base unit, which is where the factor comes in.
    void invoiceItem(qint64 invoiceId, qint64 productId, double qty, double cost, bool locked, double factor = 1)
    {
        insert(QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, qty, unit_price, total, "
                              "unit_factor, cost_snapshot, cost_snapshot_locked) VALUES (?, ?, 'Item', ?, 0, 0, ?, ?, ?)"),
               {invoiceId, productId, qty, factor, cost, locked ? 1 : 0});
    }

    qint64 payment(qint64 invoiceId, double amount, const QString &reference = {},
                   const QString &date = QStringLiteral("2026-06-01T09:00:00.000"))
    {
        // The values follow the SQL, date before reference, and not the order of the helper's
        // parameters. The stored invoice number is a fixed text, so the receipt finds its invoice
        // by id alone.
        return insert(QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_name, amount, method, date, "
                                     "reference, currency, exchange_rate) VALUES (?, 'INV', 'Ali', ?, 'Cash', ?, ?, 'IQD', 1)"),
                      {invoiceId, amount, date, reference});
    }

    // The flag picks the credited account: with reduce the receivable 1100 goes down, without it
    // the amount is owed on 2050.
    qint64 creditNote(const QString &no, qint64 invoiceId, double amount, bool reduce)
    {
        return insert(QStringLiteral("INSERT INTO credit_notes(credit_no, invoice_id, invoice_no, customer_name, amount, "
                                     "reason, date, reduce_customer_balance) VALUES (?, ?, 'INV', 'Ali', ?, 'r', "
                                     "'2026-06-02T09:00:00.000', ?)"),
                      {no, invoiceId, amount, reduce ? 1 : 0});
    }

    // Amounts are in the purchase's currency and the rate turns them into base money: 90 at 1300
    // posts as 117,000.
    qint64 purchase(const QString &no, double subtotal, double discount, double tax, double total, double paid,
                    double rate = 1, const QString &currency = QStringLiteral("IQD"))
    {
        return insert(QStringLiteral("INSERT INTO purchases(reference_no, supplier_name, date, subtotal, discount, tax, "
                                     "total, paid, currency, exchange_rate) VALUES (?, 'Sup', '2026-06-01T08:00:00.000', "
                                     "?, ?, ?, ?, ?, ?, ?)"),
                      {no, subtotal, discount, tax, total, paid, currency, rate});
    }

    qint64 wallet(const QString &currency = QStringLiteral("IQD"), double opening = 0, double rate = 1)
    {
        return insert(QStringLiteral("INSERT INTO wallets(name, kind, currency, opening_balance, opening_exchange_rate) "
                                     "VALUES (?, 'cash', ?, ?, ?)"),
                      {QStringLiteral("Box %1").arg(++m_sku), currency, opening, rate});
    }

    // The sign of the amount gives the direction, negative for money out. Without a reference the
    // journal is numbered WT- and the row id.
    qint64 movement(qint64 walletId, const QString &type, double amount, const QString &reference = {},
                    const QString &title = QStringLiteral("Move"))
    {
        return insert(QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, title, reference, date, "
                                     "currency, exchange_rate) VALUES (?, ?, ?, ?, ?, '2026-06-03T09:00:00.000', 'IQD', 1)"),
                      {walletId, type, amount, title, reference});
    }

    qint64 expense(double amount, const QString &date = QStringLiteral("2026-06-04T09:00:00.000"))
    {
        return insert(QStringLiteral("INSERT INTO expenses(title, amount, date, currency, exchange_rate) "
                                     "VALUES ('Rent', ?, ?, 'IQD', 1)"),
                      {amount, date});
    }

    void setBaseCurrency(const QString &code, int minorUnits)
    {
        // For a code already registered only the minor units change; its name stays.
        sql::exec(db(), QStringLiteral("INSERT INTO global_currency_registry(code, name_en, minor_units, updated_at) "
                                       "VALUES (?, ?, ?, '') ON CONFLICT(code) DO UPDATE SET minor_units = "
                                       "excluded.minor_units"),
                  {code, code, minorUnits});
        // The base-currency lock refuses the change once postings exist; the ledger must still follow it.
        sql::exec(db(), QStringLiteral("DROP TRIGGER IF EXISTS global_base_currency_lock"));
        sql::exec(db(), QStringLiteral("UPDATE global_business_profiles SET base_currency = ? WHERE id = 1"), {code});
    }

    // The lines of every journal of the source type and number, in line order.
    QStringList lines(const QString &sourceType, const QString &sourceNo)
    {
        // Posts what is pending first, so a document that cannot post makes this call throw
        // instead of returning lines.
        service().ensureAccountingLedgerCurrent();
        QStringList out;
        for (const QVariantMap &row : sql::select(db(),
                 QStringLiteral("SELECT l.account_code, l.debit_minor, l.credit_minor FROM accounting_journal_lines l "
                                "JOIN accounting_journal j ON j.id = l.journal_id WHERE j.source_type = ? "
                                "AND j.source_no = ? ORDER BY j.id, l.id"),
                 {sourceType, sourceNo})) {
            // A stored line has one side, so a debit above 0 decides the letter and otherwise the
            // credit is shown.
            const qint64 debit = row.value(QStringLiteral("debit_minor")).toLongLong();
            out << QStringLiteral("%1 %2 %3")
                       .arg(row.value(QStringLiteral("account_code")).toString(),
                            debit > 0 ? QStringLiteral("D") : QStringLiteral("C"))
                       .arg(debit > 0 ? debit : row.value(QStringLiteral("credit_minor")).toLongLong());
        }
        return out;
    }

    qint64 journalCount(const QString &generatedBy = QStringLiteral("system"))
    {
        return sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM accounting_journal WHERE generated_by = ?"),
                           {generatedBy})
            .toLongLong();
    }

    // Every system journal with its lines, for comparing two rebuilds.
    QStringList systemJournal()
    {
        // One text per line, not per journal. A QVariantMap iterates by key, so the fields stand
        // in the alphabetical order of the column names, the same in each run. The journal's id is
        // left out because a rebuild gives new ids to unchanged journals.
        QStringList out;
        for (const QVariantMap &row : sql::select(db(),
                 QStringLiteral("SELECT j.entry_no, j.entry_date, j.source_type, j.source_id, j.source_no, j.memo, "
                                "l.account_code, l.debit_minor, l.credit_minor FROM accounting_journal j "
                                "JOIN accounting_journal_lines l ON l.journal_id = j.id WHERE j.generated_by = 'system' "
                                "ORDER BY j.entry_no, l.id")))
        {
            QStringList fields;
            for (const QVariant &value : row)
                fields << value.toString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }

    // Debit minus credit in minor units, over system and manual journals alike: an account with a
    // credit balance comes out negative, one without lines gives 0.
    double balance(const QString &code)
    {
        return sql::scalar(db(), QStringLiteral("SELECT COALESCE(SUM(debit_minor - credit_minor), 0) FROM "
                                                "accounting_journal_lines WHERE account_code = ?"),
                           {code})
            .toDouble();
    }

    // Declared before the folder, hence constructed first and destroyed last: the fixed time is in
    // place for as long as the database exists.
    FixedClock clock;
    TempDataFolder folder;

private:
    // Counts products and wallets together; it has to make names and SKUs differ, not to number
    // them without gaps.
    int m_sku = 0;
};

// The caller names Error, and Body is deduced. An exception of an unrelated type is not caught
// here and fails the test, so the type is checked as well as the text.
template<typename Error, typename Body>
QString errorOf(Body &&body)
{
    try {
        body();
    } catch (const Error &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no error>");
}
