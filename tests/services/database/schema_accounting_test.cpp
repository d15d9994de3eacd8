/*
 * Checks the accounting side of the SQLite schema from the outside: which rows, tables, indexes
 * and triggers exist, and which writes the database refuses by itself. Each test creates its own
 * TempDataFolder and works on the connection taken from it, so no test sees another's rows.
 * Refused writes are observed through refusal(), whose result is compared with an empty string for
 * an accepted statement and with a guard's code, or merely with "not empty", for a rejected one.
 * The lockedTables array feeds both the trigger count and the period lock test. Two tests call a
 * table-creation method on a database that already holds data, to see what it does to existing
 * rows.
 */
#include "schema_fixture.h"

using namespace schema_test;

namespace {

// Gives a test the parent row that journal lines and year closes refer to. The id is read straight
// after the insert because the next insert on the same connection replaces it.
qint64 insertJournal(SQLite::Database &db, const QString &entryNo)
{
    sql::exec(db,
        QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, created_at) "
                       "VALUES (?, '2026-01-05', '2026-01-05T10:00:00Z')"),
        { entryNo });
    return sql::lastInsertId(db);
}

// One dated row of each table that a locked period protects.
struct LockedTable
{
    // Spliced into SQL text and into the trigger name period_lock_<table>_<operation>, so it has
    // to match the schema's spelling exactly.
    const char *table;
    const char *insert; // one parameter: the date
};

// The statements run several times per table, so document numbers are built with randomblob to
// keep repeated runs from producing the same number. The order matters too: the period lock test
// picks the expenses entry by its index, 2.
const LockedTable lockedTables[] = {
    { "invoices",
        "INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, "
        "paid, "
        "payment_method) VALUES ('INV-' || hex(randomblob(6)), 'c', ?, 1, 0, 0, 1, 1, 'Cash')" },
    { "purchases",
        "INSERT INTO purchases(reference_no, supplier_name, date, total) "
        "VALUES ('PUR-' || hex(randomblob(6)), 's', ?, 1)" },
    { "expenses", "INSERT INTO expenses(title, amount, date) VALUES ('e', 1, ?)" },
    { "payments",
        "INSERT INTO payments(invoice_id, invoice_no, customer_name, amount, method, date) "
        "VALUES (1, 'INV-1', 'c', 1, 'Cash', ?)" },
    { "supplier_payments",
        "INSERT INTO supplier_payments(supplier_id, supplier_name, amount, date) VALUES (1, 's', "
        "1, ?)" },
    { "supplier_returns",
        "INSERT INTO supplier_returns(return_no, purchase_id, purchase_no, supplier_name, date, "
        "amount, "
        "reason) VALUES ('SR-' || hex(randomblob(6)), 1, 'PUR-1', 's', ?, 1, 'r')" },
    { "credit_notes",
        "INSERT INTO credit_notes(credit_no, invoice_id, invoice_no, customer_name, amount, "
        "reason, date) "
        "VALUES ('CN-' || hex(randomblob(6)), 1, 'INV-1', 'c', 1, 'r', ?)" },
    { "wallet_transactions",
        "INSERT INTO wallet_transactions(wallet_id, type, amount, date) VALUES (1, 'income', 1, "
        "?)" },
    { "inventory_adjustments",
        "INSERT INTO inventory_adjustments(reference_no, product_id, product_name, value_delta, "
        "date) "
        "VALUES ('IAJ-' || hex(randomblob(6)), 1, 'p', 1, ?)" },
};

} // namespace

TEST(AccountingTables, ChartHoldsTheTwentySevenSystemAccounts)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    SQLite::Database &db = service.database();
    const auto rows
        = sql::select(db, QStringLiteral("SELECT * FROM accounting_vizivoro ORDER BY code"));
    // Stops the test on a wrong count, because first() and last() below must not be called on an
    // empty list.
    ASSERT_EQ(rows.size(), 27);
    EXPECT_EQ(rows.first().value(QStringLiteral("code")).toString(), QStringLiteral("1000"));
    EXPECT_EQ(rows.last().value(QStringLiteral("code")).toString(), QStringLiteral("6310"));
    for (const auto &row : rows) {
        EXPECT_EQ(row.value(QStringLiteral("is_system")).toInt(), 1);
        EXPECT_EQ(row.value(QStringLiteral("is_active")).toInt(), 1);
    }
    // A contra asset reduces the assets it stands against, so its normal side is credit, where an
    // ordinary asset has debit.
    const QVariantMap contra = sql::selectOne(
        db, QStringLiteral("SELECT * FROM accounting_vizivoro WHERE code = '1310'"));
    EXPECT_EQ(
        contra.value(QStringLiteral("account_type")).toString(), QStringLiteral("contra_asset"));
    EXPECT_EQ(contra.value(QStringLiteral("normal_side")).toString(), QStringLiteral("credit"));

    // Both new values differ from anything the seeding would write, so finding them again after
    // the second call proves that existing accounts are left alone, not reset to their defaults.
    sql::exec(db,
        QStringLiteral("UPDATE accounting_vizivoro SET name = 'Till', account_type = 'x' WHERE "
                       "code = '1000'"));
    service._createAccountingTables(db);
    const QVariantMap kept = sql::selectOne(
        db, QStringLiteral("SELECT * FROM accounting_vizivoro WHERE code = '1000'"));
    EXPECT_EQ(kept.value(QStringLiteral("name")).toString(), QStringLiteral("Till"));
    EXPECT_EQ(kept.value(QStringLiteral("account_type")).toString(), QStringLiteral("x"));
}

TEST(AccountingTables, EveryTableAndIndexExists)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    for (const char *table :
        { "accounting_journal", "accounting_journal_lines", "accounting_integrity_runs",
            "accounting_period_locks", "fiscal_year_closes", "daily_financial_closes",
            "cashbox_reconciliations", "inventory_adjustments", "document_sequences" })
        EXPECT_TRUE(sql::tableExists(db, QString::fromLatin1(table))) << table;
    for (const char *index : { "idx_accounting_integrity_runs_checked",
             "idx_accounting_integrity_runs_status", "idx_accounting_period_lock_dates",
             "idx_fiscal_year_close_status", "idx_fiscal_year_one_active_close",
             "idx_daily_financial_close_active", "idx_daily_financial_close_history",
             "idx_cashbox_reconciliation_wallet_date", "idx_inventory_adjustment_product_date" })
        EXPECT_TRUE(sql::indexExists(db, QString::fromLatin1(index))) << index;
    const QStringList lines = columnsOf(db, QStringLiteral("accounting_journal_lines"));
    for (const char *column : { "journal_id", "account_code", "debit", "credit", "debit_minor",
             "credit_minor", "minor_unit" })
        EXPECT_TRUE(lines.contains(QString::fromLatin1(column))) << column;
    const QStringList closes = columnsOf(db, QStringLiteral("daily_financial_closes"));
    // Looks at column order, not just presence: a difference of 10 means nine columns lie between
    // the two. Adding, removing or moving a column in that stretch breaks this check even if every
    // name is still there.
    EXPECT_EQ(closes.indexOf(QStringLiteral("net_profit_minor"))
            - closes.indexOf(QStringLiteral("sales_minor")),
        10);
    for (const char *column : { "document_type", "prefix", "next_value", "padding", "updated_at",
             "company_id", "branch_id", "fiscal_year" })
        EXPECT_TRUE(columnsOf(db, QStringLiteral("document_sequences"))
                        .contains(QString::fromLatin1(column)))
            << column;
    int lockTriggers = 0;
    // Each trigger found adds one to the count. Nine tables with three operations each give the 27
    // expected below, so a table added to lockedTables raises that number by three.
    for (const LockedTable &table : lockedTables)
        for (const char *operation : { "insert", "update", "delete" })
            lockTriggers += sql::triggerExists(db,
                QStringLiteral("period_lock_%1_%2")
                    .arg(QString::fromLatin1(table.table), QString::fromLatin1(operation)));
    EXPECT_EQ(lockTriggers, 27);
}

TEST(AccountingGuards, JournalLinesCarryExactlyOnePositiveSide)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    // The lines need an existing journal entry as their parent, and its id is used again at the
    // end to test the cascade.
    const qint64 journal = insertJournal(db, QStringLiteral("JRN-1"));
    // One side must be above zero and the other exactly zero. The pair -5/10 shows why counting
    // positive sides is not enough: it has just one, yet the negative debit makes it invalid. 0/0
    // has no side and 5/5 has two.
    const struct
    {
        double debit;
        double credit;
        bool accepted;
    } cases[] = {
        { 10, 0, true },
        { 0, 10, true },
        { 0.01, 0, true },
        { 0, 0, false },
        { 5, 5, false },
        { -1, 0, false },
        { 0, -1, false },
        { -5, 10, false },
    };
    for (const auto &c : cases) {
        const QString insertRefusal = refusal(db,
            QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, "
                           "credit) VALUES (?, '1000', ?, ?)"),
            { journal, c.debit, c.credit });
        // An accepted case expects no refusal text at all, so an accepted row that fails for some
        // other reason, such as a foreign key, is caught here as well.
        EXPECT_EQ(insertRefusal, c.accepted ? QString() : QStringLiteral("INVALID_ACCOUNTING_LINE"))
            << c.debit << "/" << c.credit;
    }
    // The same rule on update.
    sql::exec(db,
        QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit) "
                       "VALUES (?, '1000', 3)"),
        { journal });
    // Has to be taken now, before other inserts, since every update case below targets this one
    // line.
    const qint64 line = sql::lastInsertId(db);
    // The same row takes the cases in turn. Each update sets both columns, so the values judged
    // never depend on what the case before left in the row.
    for (const auto &c : cases) {
        EXPECT_EQ(refusal(db,
                      QStringLiteral(
                          "UPDATE accounting_journal_lines SET debit = ?, credit = ? WHERE id = ?"),
                      { c.debit, c.credit, line }),
            c.accepted ? QString() : QStringLiteral("INVALID_ACCOUNTING_LINE"))
            << c.debit << "/" << c.credit;
    }
    // An unknown account is refused by the foreign key; deleting the entry removes its lines.
    EXPECT_FALSE(refusal(db,
        QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit) "
                       "VALUES (?, '9999', 1)"),
        { journal })
                     .isEmpty());
    // Four lines hang on this entry by now: three from the accepted insert cases and one made for
    // the updates. A count of zero afterwards therefore shows a real cascade and not an empty
    // table.
    sql::exec(db, QStringLiteral("DELETE FROM accounting_journal WHERE id = ?"), { journal });
    EXPECT_EQ(
        sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM accounting_journal_lines")).toInt(),
        0);
}

TEST(AccountingGuards, InventoryValueAllowsStockDownToMinusOneTenThousandth)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    SQLite::Database &db = service.database();
    // The warehouse mirror has a guard of its own on stock decreases; this looks at the value guard
    // alone.
    DatabaseService::_dropErpStockCompatibilityTriggers(db);
    // The limit is inclusive: a stock of -0.0001 passes and -0.0002 does not, which leaves room
    // for tiny rounding remainders but not for real negative stock. Cost has no such margin, as
    // -0.01 is refused even with 5 in stock, while a cost of zero is fine.
    const struct
    {
        double stock;
        double cost;
        bool accepted;
    } cases[] = {
        { 0, 0, true },
        { -0.0001, 1, true },
        { -0.0002, 1, false },
        { 5, -0.01, false },
        { -1, 1, false },
        { 100, 0, true },
    };
    int n = 0;
    for (const auto &c : cases) {
        // Numbers the products SKU-1 to SKU-6, so that no case can be refused for repeating a SKU.
        const QString sku = QStringLiteral("SKU-%1").arg(++n);
        // The parameters follow the column list, cost before stock, which is the reverse of the
        // order in the struct.
        EXPECT_EQ(
            refusal(db,
                QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) "
                               "VALUES ('p', ?, 1, ?, ?)"),
                { sku, c.cost, c.stock }),
            c.accepted ? QString() : QStringLiteral("INVALID_INVENTORY_VALUE"))
            << "insert " << c.stock << "/" << c.cost;
    }
    // Starts from a valid product, so that the update cases meet the guard on an existing row
    // instead of on a new one.
    const qint64 product = insertProduct(db, QStringLiteral("UPD"), 10);
    for (const auto &c : cases) {
        // Here stock is bound first, unlike in the insert above. Swapping the two would turn
        // -0.0001/1 into a stock of 1 with a cost of -0.0001.
        EXPECT_EQ(refusal(db,
                      QStringLiteral("UPDATE products SET stock = ?, cost_price = ? WHERE id = ?"),
                      { c.stock, c.cost, product }),
            c.accepted ? QString() : QStringLiteral("INVALID_INVENTORY_VALUE"))
            << "update " << c.stock << "/" << c.cost;
    }
    // Other columns are not judged.
    sql::exec(db, QStringLiteral("UPDATE products SET stock = 5, cost_price = 1 WHERE id = ?"),
        { product });
    EXPECT_EQ(refusal(db, QStringLiteral("UPDATE products SET name = 'renamed' WHERE id = ?"),
                  { product }),
        QString());
}

TEST(AccountingGuards, LockedPeriodRefusesEveryWriteThatTouchesIt)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO accounting_period_locks(period_name, start_date, end_date, locked_at) "
            "VALUES ('January', '2025-01-01', '2025-01-31', '2025-02-01T00:00:00Z')"));
    const QString locked = QStringLiteral("ACCOUNTING_PERIOD_LOCKED");
    // The dates carry a time while the lock's bounds are plain days.
    const QString inside = QStringLiteral("2025-01-15T10:00:00.000");
    // The last second of the locked range. As text it sorts after '2025-01-31', so a plain string
    // comparison with the end date would wrongly treat it as open; the day part has to decide.
    const QString otherInside = QStringLiteral("2025-01-31T23:59:59.000");
    const QString outside = QStringLiteral("2025-02-02T09:00:00.000");
    // One second before the lock starts, the closest open moment on that side.
    const QString otherOutside = QStringLiteral("2024-12-31T23:59:59.000");

    for (const LockedTable &t : lockedTables) {
        const QString table = QString::fromLatin1(t.table);
        const QString insert = QString::fromLatin1(t.insert);
        SCOPED_TRACE(t.table);
        EXPECT_EQ(refusal(db, insert, { inside }), locked);
        // A bare date on the first day: the start bound belongs to the locked range, and the check
        // does not depend on a time being present.
        EXPECT_EQ(refusal(db, insert, { QStringLiteral("2025-01-01") }), locked);
        // The row created here is used further down, so the test cannot go on without it.
        ASSERT_EQ(refusal(db, insert, { outside }), QString());
        const qint64 openRow = sql::lastInsertId(db);

        // Open row: changes that stay open pass, a move into the lock is refused.
        EXPECT_EQ(refusal(db, QStringLiteral("UPDATE %1 SET date = ? WHERE id = ?").arg(table),
                      { otherOutside, openRow }),
            QString());
        // The row's present date is open, so this refusal can come from the new date alone.
        EXPECT_EQ(refusal(db, QStringLiteral("UPDATE %1 SET date = ? WHERE id = ?").arg(table),
                      { inside, openRow }),
            locked);

        // A row that is already inside (written before the lock) can neither change, leave nor go.
        sql::exec(db, QStringLiteral("UPDATE accounting_period_locks SET is_locked = 0"));
        // The very insert refused above passes while is_locked is 0, which makes the flag, and not
        // the mere existence of the lock row, what blocks a write.
        ASSERT_EQ(refusal(db, insert, { inside }), QString());
        const qint64 lockedRow = sql::lastInsertId(db);
        // Needs no WHERE clause, as this test creates a single lock.
        sql::exec(db, QStringLiteral("UPDATE accounting_period_locks SET is_locked = 1"));
        // The opposite of the move above: the new date is open and the old one is locked. Together
        // the two cases require the update guard to look at both the old and the new date.
        EXPECT_EQ(refusal(db, QStringLiteral("UPDATE %1 SET date = ? WHERE id = ?").arg(table),
                      { outside, lockedRow }),
            locked);
        // Moving from 15 to 31 January stays within the lock and is refused too, so a locked row
        // cannot be shifted even inside its own period.
        EXPECT_EQ(refusal(db, QStringLiteral("UPDATE %1 SET date = ? WHERE id = ?").arg(table),
                      { otherInside, lockedRow }),
            locked);
        EXPECT_EQ(
            refusal(db, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), { lockedRow }),
            locked);
        // The refused move left this row on its open date, so deleting it is allowed although the
        // table also holds a locked row. The delete guard judges the row, not the table.
        EXPECT_EQ(
            refusal(db, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), { openRow }),
            QString());
    }

    // A reopened lock no longer blocks.
    sql::exec(db, QStringLiteral("UPDATE accounting_period_locks SET is_locked = 0"));
    // Index 2 is the expenses entry, whose insert needs nothing but a date.
    EXPECT_EQ(refusal(db, QString::fromLatin1(lockedTables[2].insert), { inside }), QString());
}

TEST(AccountingTables, DataFixesFillDueDatesAndLockCostSnapshots)
{
    TempDataFolder folder;
    DatabaseService &service = folder.database();
    SQLite::Database &db = service.database();
    // The 7.5 is the product cost that the first invoice line is expected to pick up below.
    const qint64 product = insertProduct(db, QStringLiteral("P1"), 5, 7.5);
    // The due date is two blanks, neither NULL nor an empty string, so the fix has to treat blank
    // text as missing as well.
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, "
            "paid, payment_method, due_date) VALUES ('INV-A', 'c', '2026-01-10T08:00:00', 1, 0, 0, "
            "1, 0, "
            "'Credit', '  ')"));
    // Three situations in one insert: no cost yet with a known product, a cost of 3 already
    // recorded, and no cost with a product id, 999, that does not exist. None of the lines is
    // locked yet.
    sql::exec(db,
        QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, qty, "
                       "unit_price, total, "
                       "cost_snapshot, cost_snapshot_locked) VALUES (1, ?, 'p', 1, 1, 1, 0, 0), "
                       "(1, ?, 'p', 1, 1, 1, 3, 0), (1, 999, 'gone', 1, 1, 1, 0, 0)"),
        { product, product });
    service._createAccountingIntegrityTables(db);
    // Thirty days after the invoice date: 10 January plus 21 days is the 31st, and nine more give
    // 9 February. The time of day is kept, and the T between date and time becomes a blank.
    EXPECT_EQ(sql::scalar(db, QStringLiteral("SELECT due_date FROM invoices")).toString(),
        QStringLiteral("2026-02-09 08:00:00"));
    const auto lines = sql::select(db,
        QStringLiteral(
            "SELECT cost_snapshot, cost_snapshot_locked FROM invoice_items ORDER BY id"));
    // The missing cost comes from the product, the recorded 3 is not overwritten with 7.5, and the
    // line without a product stays at zero.
    EXPECT_EQ(lines[0].value(QStringLiteral("cost_snapshot")).toDouble(), 7.5);
    EXPECT_EQ(lines[1].value(QStringLiteral("cost_snapshot")).toDouble(), 3.0);
    EXPECT_EQ(lines[2].value(QStringLiteral("cost_snapshot")).toDouble(), 0.0);
    // Locking does not depend on a cost having been found: the line that stayed at zero is locked
    // like the others.
    for (const auto &line : lines)
        EXPECT_EQ(line.value(QStringLiteral("cost_snapshot_locked")).toInt(), 1);
}

TEST(AccountingTables, ClosesAllowOneClosedRowPerScopeAndPeriod)
{
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    // A year close refers to a journal entry, an integrity run and a period lock. The lock itself
    // refers to the run, so the run has to be inserted before it.
    const qint64 journal = insertJournal(db, QStringLiteral("FYC-1"));
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO accounting_integrity_runs(checked_at, status, base_currency, minor_unit) "
            "VALUES ('t', 'passed', 'IQD', 0)"));
    const qint64 run = sql::lastInsertId(db);
    sql::exec(db,
        QStringLiteral(
            "INSERT INTO accounting_period_locks(period_name, start_date, end_date, locked_at, "
            "integrity_run_id) VALUES ('2025', '2025-01-01', '2025-12-31', 't', ?)"),
        { run });
    const qint64 lock = sql::lastInsertId(db);
    // Year, the three parent ids and the status are parameters; the dates stay fixed, so the
    // checks below differ only in year and status.
    const QString close = QStringLiteral("INSERT INTO fiscal_year_closes(fiscal_year, start_date, "
                                         "end_date, closing_journal_id, period_lock_id, "
                                         "integrity_run_id, closed_by, closed_at, status) VALUES "
                                         "(?, '2025-01-01', '2025-12-31', ?, ?, ?, 'o', 't', ?)");
    EXPECT_EQ(
        refusal(db, close, { 2025, journal, lock, run, QStringLiteral("closed") }), QString());
    // Exactly the same values a second time: 2025 already has a closed row, so another is refused.
    EXPECT_FALSE(
        refusal(db, close, { 2025, journal, lock, run, QStringLiteral("closed") }).isEmpty());
    // The reopened row stays in the table, yet the next insert for 2025 passes. The limit
    // therefore counts closed rows, not rows per year.
    sql::exec(db, QStringLiteral("UPDATE fiscal_year_closes SET status = 'reopened'"));
    EXPECT_EQ(
        refusal(db, close, { 2025, journal, lock, run, QStringLiteral("closed") }), QString());
    // No close exists for 1899, so this is not the duplicate rule again; the year itself is out of
    // range.
    EXPECT_FALSE(
        refusal(db, close, { 1899, journal, lock, run, QStringLiteral("closed") }).isEmpty());
    // 2024 has no close either. What sets this row apart is the status 'open', which is not an
    // accepted value.
    EXPECT_FALSE(
        refusal(db, close, { 2024, journal, lock, run, QStringLiteral("open") }).isEmpty());
    // The end lies before the start. Leaving out integrity_run_id is not the cause, since the
    // period lock test inserts a lock without one.
    EXPECT_FALSE(refusal(db,
        QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, "
                       "locked_at) VALUES ('bad', '2025-02-01', '2025-01-01', 't')"))
                     .isEmpty());
}
