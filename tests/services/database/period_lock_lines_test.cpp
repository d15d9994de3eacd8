/*
 * Tries to change the item rows of invoices and purchases with plain SQL statements and checks
 * which of them the database refuses once a period is closed. SetUp builds the documents first and
 * closes March last. One test then writes to the locked documents and compares the refusal text, a
 * snapshot and the posted journal, while the other writes to the invoice left open and expects the
 * changes to be stored.
 */
#include "records_fixture.h"

// Period locks reach the document lines: a line is judged by its document's date.

class PeriodLockLines : public RecordsTest
{
protected:
    // An invoice and a purchase of 5 March, locked with March, and an open invoice of 2 April.
    void SetUp() override
    {
        cup = addProduct(QStringLiteral("Cup"), 20, 5, 10);
        locked = db().createInvoice(sale({line(cup, 1, 10)}, 10));
        open = db().createInvoice(sale({line(cup, 1, 10)}, 10));
        // createInvoice is given no date, so the second invoice is moved by a statement. This has
        // to happen before the close: until then both invoices are dated in March, and the lock
        // would cover this one too.
        sql::exec(raw(), QStringLiteral("UPDATE invoices SET date = '2026-04-02T10:00:00.000' WHERE id = ?"), {open});
        lockedPurchase = db().createPurchase(purchase({bought(cup, 2, 5)}, 0, addSupplier(QStringLiteral("Dara"))));
        // The end of the period is passed before its start.
        db().closeAccountingPeriod(QStringLiteral("Owner"), QDateTime(QDate(2026, 3, 31), QTime(23, 0)),
                                   QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    }

    QList<QVariantMap> journalOf(const QString &sourceType, qint64 id)
    {
        // Without this the query could read a journal that lags behind the tables, and a line
        // changed in spite of the lock would not show in the comparison.
        db().synchronizeAccountingLedger();
        return sql::select(raw(), QStringLiteral("SELECT l.account_code, l.debit_minor, l.credit_minor "
                                                 "FROM accounting_journal j JOIN accounting_journal_lines l "
                                                 "ON l.journal_id = j.id WHERE j.source_type = ? AND j.source_id = ? "
                                                 "ORDER BY l.account_code, l.debit_minor"),
                           {sourceType, id});
    }
    // Table and column names cannot be bound as SQL parameters, so they are put into the text; the
    // header id is bound. A document with several lines yields the lowest line id.
    qint64 lineOf(const char *table, const char *headerColumn, qint64 header)
    {
        return scalar(QStringLiteral("SELECT id FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1")
                          .arg(QLatin1String(table), QLatin1String(headerColumn)),
                      {header})
            .toLongLong();
    }

    Product cup;
    qint64 locked = 0;
    qint64 open = 0;
    qint64 lockedPurchase = 0;
};

TEST_F(PeriodLockLines, InsertsUpdatesAndDeletesOfLinesUnderALockedHeaderAreRefused)
{
    const QList<QVariantMap> invoiceJournal = journalOf(QStringLiteral("invoice"), locked);
    // Two empty journals would compare equal at the end of the test and prove nothing.
    ASSERT_FALSE(invoiceJournal.isEmpty());
    const qint64 lockedLine = lineOf("invoice_items", "invoice_id", locked);
    const qint64 openLine = lineOf("invoice_items", "invoice_id", open);
    const qint64 purchaseLine = lineOf("purchase_items", "purchase_id", lockedPurchase);
    const auto before = snapshot();

    // The two moves test opposite sides of an update. Moving the open line in has the locked
    // invoice only in the new invoice_id, moving the locked line out only in the old one, so a
    // guard that looks at one side would let the other through.
    const struct {
        const char *name;
        QString statement;
        sql::Params params;
    } cases[] = {
        {"a new line on the locked invoice",
         QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, qty, unit_price, total, "
                        "cost_snapshot) VALUES (?, ?, 'Cup', 4, 10, 40, 5)"),
         {locked, *cup.id}},
        {"more of a locked line", QStringLiteral("UPDATE invoice_items SET qty = 5, total = 50 WHERE id = ?"), {lockedLine}},
        {"another cost on a locked line", QStringLiteral("UPDATE invoice_items SET cost_snapshot = 25 WHERE id = ?"),
         {lockedLine}},
        {"a line moved from an open invoice into the locked one",
         QStringLiteral("UPDATE invoice_items SET invoice_id = ? WHERE id = ?"), {locked, openLine}},
        {"a line moved out of the locked invoice", QStringLiteral("UPDATE invoice_items SET invoice_id = ? WHERE id = ?"),
         {open, lockedLine}},
        {"a locked line deleted", QStringLiteral("DELETE FROM invoice_items WHERE id = ?"), {lockedLine}},
        {"a new line on the locked purchase",
         QStringLiteral("INSERT INTO purchase_items(purchase_id, product_id, product_name, qty, unit_cost, total) "
                        "VALUES (?, ?, 'Cup', 3, 5, 15)"),
         {lockedPurchase, *cup.id}},
        {"more of a locked purchase line", QStringLiteral("UPDATE purchase_items SET qty = 9 WHERE id = ?"), {purchaseLine}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(failure([&] { sql::exec(raw(), c.statement, c.params); }), QStringLiteral("state: ACCOUNTING_PERIOD_LOCKED"))
            << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    EXPECT_EQ(journalOf(QStringLiteral("invoice"), locked), invoiceJournal) << "the closed period's journal stays";
}

TEST_F(PeriodLockLines, LinesOfOpenDocumentsStayWritable)
{
    const qint64 openLine = lineOf("invoice_items", "invoice_id", open);
    // The expected 1 is the number of changed rows, which shows that the update reached the line.
    EXPECT_EQ(sql::exec(raw(), QStringLiteral("UPDATE invoice_items SET qty = 2, total = 20 WHERE id = ?"), {openLine}), 1);
    sql::exec(raw(),
              QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, qty, unit_price, total) "
                             "VALUES (?, ?, 'Cup', 1, 10, 10)"),
              {open, *cup.id});
    // One line from SetUp plus the one just inserted.
    EXPECT_EQ(count(QStringLiteral("invoice_items"), QStringLiteral("invoice_id = ?"), {open}), 2);
}
