/*
 * Runs SQL against a database in a temporary folder to check the rules the schema itself keeps for
 * payroll, leave, employee advances and fixed assets. The fixture seeds a wallet, an employee and
 * a payroll period, and its helpers build slips, leave requests and payments on top of those rows.
 * Setup statements go through sql::exec, while a statement whose acceptance is in question goes
 * through outcome(), whose result is compared with "ok", "constraint" or a code such as
 * PAYROLL_SLIP_IMMUTABLE. Several tests carry rows from one step to the next, so the order of
 * their statements matters.
 */
#include "schema_test_helpers.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

using namespace schema_test;

namespace {

// GoogleTest builds a new fixture object for each test, so the folder, the ids and the two
// counters start afresh and no test depends on rows left by another.
class Workforce : public ::testing::Test
{
protected:
    // The ids stored here are foreign values for the helpers: slip() needs period, leave() needs
    // employee and pay() needs wallet, so all three must be set before a test body runs.
    void SetUp() override
    {
        // Wallets come from the business tables; a table of the same columns stands in where that
        // creator has not run.
        sql::exec(db(), QStringLiteral("CREATE TABLE IF NOT EXISTS wallets (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "name TEXT NOT NULL UNIQUE, kind TEXT NOT NULL DEFAULT 'Cash', "
                                       "currency TEXT NOT NULL DEFAULT 'IQD', opening_balance REAL NOT NULL DEFAULT 0, "
                                       "color_value INTEGER NOT NULL DEFAULT 4292136751, is_active INTEGER NOT NULL DEFAULT 1, "
                                       "opening_exchange_rate REAL NOT NULL DEFAULT 1)"));
        // The name is unique, so OR IGNORE turns a second insert of this wallet into a no-op
        // instead of an error.
        sql::exec(db(), QStringLiteral("INSERT OR IGNORE INTO wallets(name) VALUES ('Payroll test wallet')"));
        // The id is looked up by name because an ignored insert creates no row, and the last
        // insert id would then belong to some other row.
        wallet = sql::scalar(db(), QStringLiteral("SELECT id FROM wallets WHERE name = 'Payroll test wallet'")).toLongLong();
        employee = insertEmployee(QStringLiteral("E-1"));
        sql::exec(db(), QStringLiteral("INSERT INTO payroll_periods(period_no, title, start_date, end_date, created_at) "
                                       "VALUES ('PP-1', 'December', '2026-12-01', '2026-12-31', 'now')"));
        // Read straight after the insert, since the next insert on this connection would replace
        // the value.
        period = sql::lastInsertId(db());
    }

    // Callers pass a different number each time (E-1, E-2, E-T and the E-S series from slip()),
    // while the name and dates stay fixed because no test looks at them.
    qint64 insertEmployee(const QString &number)
    {
        sql::exec(db(), QStringLiteral("INSERT INTO hr_employees(employee_no, full_name, hire_date, created_at, updated_at) "
                                       "VALUES (?, 'Shno', '2024-01-01', 'now', 'now')"),
                  {number});
        return sql::lastInsertId(db());
    }

    // Builds a slip in three steps: the slip row, one base line, then the move to the wanted
    // status. The line has to come before the move, because an approved slip refuses new lines.
    // The line amount stays 1000 whatever netPay is.
    qint64 slip(const QString &status, double netPay = 1000)
    {
        // A separate employee for each slip keeps two slips of the same period from sharing one.
        // The counter is raised here and reused below, so the first call yields employee E-S1 and
        // slip PS-1.
        const qint64 other = insertEmployee(QStringLiteral("E-S%1").arg(++slips));
        sql::exec(db(), QStringLiteral("INSERT INTO payroll_slips(slip_no, payroll_period_id, employee_id, employee_no, "
                                       "employee_name, net_pay, created_at, updated_at) VALUES (?, ?, ?, 'E', 'Shno', ?, 'now', 'now')"),
                  {QStringLiteral("PS-%1").arg(slips), period, other, netPay});
        const qint64 id = sql::lastInsertId(db());
        sql::exec(db(), QStringLiteral("INSERT INTO payroll_slip_lines(payroll_slip_id, line_type, description, amount, effect) "
                                       "VALUES (?, 'base', 'Base', 1000, 'earning')"),
                  {id});
        // The insert names no status and relies on the column default being calculated. Other
        // statuses are set in one jump from there, so a paid slip made here never passed through
        // approved or posted.
        if (status != QLatin1String("calculated"))
            sql::exec(db(), QStringLiteral("UPDATE payroll_slips SET status = ? WHERE id = ?"), {status, id});
        return id;
    }

    // Adds a request for the fixture's employee. The days column is always 1, even for a longer
    // range, so only the dates and the status carry meaning in these tests.
    qint64 leave(const QString &number, const QString &start, const QString &end, const QString &status)
    {
        sql::exec(db(), QStringLiteral("INSERT INTO hr_leave_requests(leave_no, employee_id, start_date, end_date, days, status, "
                                       "requested_at) VALUES (?, ?, ?, ?, 1, ?, 'now')"),
                  {number, employee, start, end, status});
        return sql::lastInsertId(db());
    }

    // Tries to pay a slip from the fixture's wallet and returns the outcome text instead of
    // failing, so a test can expect a refusal. The counter rises even when the payment is refused,
    // so a payment number is not used twice.
    QString pay(qint64 slipId, double amount)
    {
        return QString::fromStdString(outcome(
            db(), QStringLiteral("INSERT INTO payroll_payments(payment_no, payroll_slip_id, wallet_id, payment_date, amount, "
                                 "created_at) VALUES (?, ?, ?, '2026-12-31', ?, 'now')"),
            {QStringLiteral("PAY-%1").arg(++payments), slipId, wallet, amount}));
    }

    SQLite::Database &db() { return folder.database().database(); }
    // Owns the database that db() hands out by reference, so that reference must not outlive the
    // fixture.
    TempDataFolder folder;
    qint64 wallet = 0;
    qint64 employee = 0;
    qint64 period = 0;
    int slips = 0;
    int payments = 0;
};

} // namespace

TEST_F(Workforce, CreatorRunsTwiceWithoutChangeAndDropRemovesItsFifteenTriggers)
{
    // The snapshot includes the SQL text of every schema object, so a table or trigger recreated
    // with a different definition shows up as well as an added or missing one. Sorting by type and
    // name makes two snapshots comparable row by row.
    const auto schema = [&] {
        return sql::select(db(), QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    };
    const QList<QVariantMap> before = schema();
    // The tables already exist, as SetUp has just filled some of them, so this is a repeat run and
    // must leave the snapshot equal.
    sql::transaction(db(), [&] { folder.database()._createWorkforceAssetsPhaseFourTables(db()); });
    EXPECT_EQ(schema(), before);

    const auto triggers = DatabaseService::_workforceTriggers();
    // An ASSERT, not an EXPECT: with a different number of triggers the test stops here, before
    // the drop and the loop below.
    ASSERT_EQ(triggers.size(), 15);
    sql::transaction(db(), [&] { folder.database()._dropWorkforceAssetsPhaseFourTriggers(db()); });
    for (const auto &trigger : triggers)
        EXPECT_FALSE(sql::triggerExists(db(), trigger.first)) << trigger.first.toStdString();
    // This trigger is not among those being dropped, although its name ties it to payroll slips.
    // Its survival shows that the drop leaves other triggers alone.
    EXPECT_TRUE(sql::triggerExists(db(), QStringLiteral("sync_capture_payroll_slips_insert")));
}

// Slips move forward, for example approved to posted to paid, and a step back is refused. Writing
// the current status again is accepted, and a voided slip cannot be reopened.
TEST_F(Workforce, SlipStatusTransitions)
{
    const struct {
        const char *from;
        const char *to;
        std::string outcome;
    } cases[] = {
        {"calculated", "approved", "ok"},
        {"approved", "approved", "ok"},
        {"approved", "posted", "ok"},
        {"approved", "calculated", "PAYROLL_SLIP_STATUS_INVALID"},
        {"approved", "paid", "PAYROLL_SLIP_STATUS_INVALID"},
        {"posted", "partially_paid", "ok"},
        {"posted", "paid", "ok"},
        {"posted", "approved", "PAYROLL_SLIP_STATUS_INVALID"},
        {"partially_paid", "paid", "ok"},
        {"partially_paid", "posted", "PAYROLL_SLIP_STATUS_INVALID"},
        {"paid", "paid", "ok"},
        {"paid", "voided", "PAYROLL_SLIP_STATUS_INVALID"},
        {"voided", "calculated", "PAYROLL_SLIP_STATUS_INVALID"},
        {"calculated", "voided", "ok"},
    };
    for (const auto &c : cases) {
        // A new slip per case keeps an accepted change in one case from altering the starting
        // status of the next.
        const qint64 id = slip(QString::fromLatin1(c.from));
        EXPECT_EQ(outcome(db(), QStringLiteral("UPDATE payroll_slips SET status = ? WHERE id = ?"), {QString::fromLatin1(c.to), id}),
                  c.outcome)
            << c.from << " -> " << c.to;
    }
}

// Approval freezes a slip's pay amounts and its lines, while paid_amount and the status must stay
// writable so that payment can still go ahead. An open slip serves as the control: the same kinds
// of change succeed on it.
TEST_F(Workforce, LockedSlipKeepsItsAmountsAndLines)
{
    const qint64 approved = slip(QStringLiteral("approved"));
    const qint64 open = slip(QStringLiteral("calculated"));
    // Shared by an approved and an open case, so the differing results can only come from the
    // state of the slip.
    const QString line = QStringLiteral("INSERT INTO payroll_slip_lines(payroll_slip_id, line_type, description, amount, effect) "
                                        "VALUES (?, 'allowance', 'Food', 50, 'earning')");
    // The first case writes net_pay back to itself and is still refused, so the guard does not
    // depend on the value changing. The line update and delete need the base line that slip()
    // added, since SQLite row triggers do not fire when no row matches. The move to posted stands
    // last because it changes the slip that the earlier cases expect to be approved.
    const struct {
        const char *label;
        QString sql;
        qint64 slip;
        std::string outcome;
    } cases[] = {
        {"net pay rewritten unchanged", QStringLiteral("UPDATE payroll_slips SET net_pay = net_pay WHERE id = ?"), approved,
         "PAYROLL_SLIP_IMMUTABLE"},
        {"gross pay", QStringLiteral("UPDATE payroll_slips SET gross_pay = 5 WHERE id = ?"), approved, "PAYROLL_SLIP_IMMUTABLE"},
        {"paid amount", QStringLiteral("UPDATE payroll_slips SET paid_amount = 10 WHERE id = ?"), approved, "ok"},
        {"line added", line, approved, "PAYROLL_SLIP_IMMUTABLE"},
        {"line changed", QStringLiteral("UPDATE payroll_slip_lines SET amount = 1 WHERE payroll_slip_id = ?"), approved,
         "PAYROLL_SLIP_IMMUTABLE"},
        {"line removed", QStringLiteral("DELETE FROM payroll_slip_lines WHERE payroll_slip_id = ?"), approved,
         "PAYROLL_SLIP_IMMUTABLE"},
        {"open slip amount", QStringLiteral("UPDATE payroll_slips SET net_pay = 900 WHERE id = ?"), open, "ok"},
        {"open slip line", line, open, "ok"},
        {"open slip line removed", QStringLiteral("DELETE FROM payroll_slip_lines WHERE payroll_slip_id = ?"), open, "ok"},
        {"status to posted", QStringLiteral("UPDATE payroll_slips SET status = 'posted' WHERE id = ?"), approved, "ok"},
    };
    // Each statement has exactly one placeholder, the slip id, which is why a single bound value
    // fits all of them.
    for (const auto &c : cases)
        EXPECT_EQ(outcome(db(), c.sql, {c.slip}), c.outcome) << c.label;
}

TEST_F(Workforce, PaymentsNeverExceedNetPay)
{
    const qint64 id = slip(QStringLiteral("posted"), 1000);
    EXPECT_EQ(pay(id, 600), QStringLiteral("ok"));
    EXPECT_EQ(pay(id, 400.00005), QStringLiteral("ok"));
    EXPECT_EQ(pay(id, 0.01), QStringLiteral("PAYROLL_PAYMENT_EXCEEDS_DUE"));
    // Two rows remain, so the refused payment left nothing behind.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM payroll_payments WHERE payroll_slip_id = ?"), {id}), 2);
}

// Checks which statuses are final for periods, depreciation runs and disposals, then the limits on
// asset depreciation, repeated disposal and assignment.
TEST_F(Workforce, PeriodRunAndDisposalFinalStates)
{
    // A null insert selects the payroll period statement in the loop. Otherwise the text must hold
    // a single placeholder, for the number. An approved period may return to draft, but a posted
    // one can only go on, here to paid.
    const struct {
        const char *table;
        const char *insert;
        const char *from;
        const char *to;
        std::string outcome;
    } cases[] = {
        {"payroll_periods", nullptr, "posted", "paid", "ok"},
        {"payroll_periods", nullptr, "posted", "approved", "PAYROLL_PERIOD_IMMUTABLE"},
        {"payroll_periods", nullptr, "paid", "posted", "PAYROLL_PERIOD_IMMUTABLE"},
        {"payroll_periods", nullptr, "voided", "draft", "PAYROLL_PERIOD_IMMUTABLE"},
        {"payroll_periods", nullptr, "approved", "draft", "ok"},
        {"asset_depreciation_runs", "INSERT INTO asset_depreciation_runs(run_no, through_date, created_at) VALUES (?, '2026-12-31', 'now')",
         "posted", "draft", "DEPRECIATION_RUN_IMMUTABLE"},
        {"asset_depreciation_runs", "INSERT INTO asset_depreciation_runs(run_no, through_date, created_at) VALUES (?, '2026-12-31', 'now')",
         "calculated", "posted", "ok"},
        {"asset_depreciation_runs", "INSERT INTO asset_depreciation_runs(run_no, through_date, created_at) VALUES (?, '2026-12-31', 'now')",
         "voided", "voided", "ok"},
    };
    int n = 0;
    for (const auto &c : cases) {
        qint64 id = 0;
        const QString number = QStringLiteral("N-%1").arg(++n);
        if (c.insert) {
            sql::exec(db(), QString::fromLatin1(c.insert), {number});
        } else {
            sql::exec(db(), QStringLiteral("INSERT INTO payroll_periods(period_no, title, start_date, end_date, created_at) "
                                           "VALUES (?, 'P', '2026-11-01', '2026-11-30', 'now')"),
                      {number});
        }
        // Taken after either branch, so it holds the id of the row just added, whichever table
        // that was.
        id = sql::lastInsertId(db());
        // Puts the row into its starting status before the move under test. A table name cannot be
        // a bound parameter in SQL, so it is placed in the text from the fixed list above, while
        // the values are bound.
        sql::exec(db(), QStringLiteral("UPDATE %1 SET status = ? WHERE id = ?").arg(QLatin1String(c.table)),
                  {QString::fromLatin1(c.from), id});
        EXPECT_EQ(outcome(db(), QStringLiteral("UPDATE %1 SET status = ? WHERE id = ?").arg(QLatin1String(c.table)),
                          {QString::fromLatin1(c.to), id}),
                  c.outcome)
            << c.table << " " << c.from << " -> " << c.to;
    }

    sql::exec(db(), QStringLiteral("INSERT INTO fixed_asset_categories(category_code, name, created_at) VALUES ('IT', 'IT', 'now')"));
    const qint64 category = sql::lastInsertId(db());
    const QString asset = QStringLiteral("INSERT INTO fixed_assets(asset_no, category_id, name, acquisition_date, "
                                         "depreciation_start_date, acquisition_cost, residual_value, accumulated_depreciation, "
                                         "useful_life_months, depreciation_method, created_at, updated_at) "
                                         "VALUES (?, ?, 'Laptop', '2026-01-01', '2026-01-01', 1000, 100, ?, 36, 'straight_line', 'now', 'now')");
    // Cost 1000 less residual value 100 leaves 900 to depreciate. Accumulated depreciation of
    // 900.0001 still passes as rounding, but 900.001 does not.
    EXPECT_EQ(outcome(db(), asset, {QStringLiteral("FA-1"), category, 900.0001}), "ok");
    EXPECT_EQ(outcome(db(), asset, {QStringLiteral("FA-2"), category, 900.001}), "constraint");
    const qint64 assetId = sql::scalar(db(), QStringLiteral("SELECT id FROM fixed_assets WHERE asset_no = 'FA-1'")).toLongLong();
    const QString disposal = QStringLiteral("INSERT INTO fixed_asset_disposals(disposal_no, asset_id, disposal_date, created_at) "
                                            "VALUES (?, ?, '2026-12-31', 'now')");
    // No status is given, yet the change to draft below is refused, so a disposal counts as final
    // from its insertion. A second disposal of the same asset is refused too.
    EXPECT_EQ(outcome(db(), disposal, {QStringLiteral("D-1"), assetId}), "ok");
    EXPECT_EQ(outcome(db(), disposal, {QStringLiteral("D-2"), assetId}), "constraint");
    EXPECT_EQ(outcome(db(), QStringLiteral("UPDATE fixed_asset_disposals SET status = 'draft' WHERE disposal_no = 'D-1'")),
              "ASSET_DISPOSAL_IMMUTABLE");
    // The lock does not cover the whole row: a note can still be changed.
    EXPECT_EQ(outcome(db(), QStringLiteral("UPDATE fixed_asset_disposals SET note = 'sold' WHERE disposal_no = 'D-1'")), "ok");

    const QString assign = QStringLiteral("INSERT INTO fixed_asset_assignments(asset_id, employee_id, assigned_at) VALUES (?, ?, '2026-02-01')");
    EXPECT_EQ(outcome(db(), assign, {assetId, employee}), "ok");
    // Refused while the first assignment is still open. Once that one is returned, the same asset
    // can go to the same employee again.
    EXPECT_EQ(outcome(db(), assign, {assetId, employee}), "constraint");
    // No WHERE clause is needed, since the refused insert left the first assignment as the only
    // one this test has made.
    sql::exec(db(), QStringLiteral("UPDATE fixed_asset_assignments SET status = 'returned', returned_at = '2026-03-01'"));
    EXPECT_EQ(outcome(db(), assign, {assetId, employee}), "ok");
}

// Both ends of a leave range count as days off, and only approved leave of the same employee
// blocks an approval. The dates are built around L-1, approved for 5 to 9 March.
TEST_F(Workforce, LeaveDecisionsAndOverlaps)
{
    leave(QStringLiteral("L-1"), QStringLiteral("2026-03-05"), QStringLiteral("2026-03-09"), QStringLiteral("approved"));
    // Shares just 5 March with L-1. It can be stored while pending, and the conflict appears only
    // when it is approved.
    const qint64 pending = leave(QStringLiteral("L-2"), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-05"), QStringLiteral("pending"));
    // Starts on 10 March, the day after L-1 ends, so adjacent ranges do not count as overlapping.
    const qint64 later = leave(QStringLiteral("L-3"), QStringLiteral("2026-03-10"), QStringLiteral("2026-03-12"), QStringLiteral("pending"));
    const QString approve = QStringLiteral("UPDATE hr_leave_requests SET status = 'approved' WHERE id = ?");
    EXPECT_EQ(outcome(db(), approve, {pending}), "OVERLAPPING_APPROVED_LEAVE");
    EXPECT_EQ(outcome(db(), approve, {later}), "ok");
    // Also shows that an approved request does not collide with its own dates.
    EXPECT_EQ(outcome(db(), approve, {later}), "ok"); // the same status again
    EXPECT_EQ(outcome(db(), QStringLiteral("UPDATE hr_leave_requests SET status = 'cancelled' WHERE id = ?"), {later}),
              "LEAVE_DECISION_IMMUTABLE");

    const QString insert = QStringLiteral("INSERT INTO hr_leave_requests(leave_no, employee_id, start_date, end_date, days, "
                                          "status, requested_at) VALUES (?, ?, ?, ?, 1, ?, 'now')");
    // Checks the insert path: a request stored as approved from the start meets the same overlap
    // rule as one approved by an update. L-5 has the same dates but is pending, so it is accepted.
    EXPECT_EQ(outcome(db(), insert, {QStringLiteral("L-4"), employee, QStringLiteral("2026-03-08"), QStringLiteral("2026-03-08"),
                                     QStringLiteral("approved")}),
              "OVERLAPPING_APPROVED_LEAVE");
    EXPECT_EQ(outcome(db(), insert, {QStringLiteral("L-5"), employee, QStringLiteral("2026-03-08"), QStringLiteral("2026-03-08"),
                                     QStringLiteral("pending")}),
              "ok");
    // The same day, 8 March, is free for another employee, as the overlap is judged per employee.
    const qint64 colleague = insertEmployee(QStringLiteral("E-2"));
    EXPECT_EQ(outcome(db(), insert, {QStringLiteral("L-6"), colleague, QStringLiteral("2026-03-08"), QStringLiteral("2026-03-08"),
                                     QStringLiteral("approved")}),
              "ok");

    // The rejection leaves a warning in the feed.
    sql::exec(db(), QStringLiteral("UPDATE hr_leave_requests SET status = 'rejected' WHERE id = ?"), {pending});
    // L-2 could still be rejected because its earlier approval was refused and left it pending.
    // The highest id picks the newest entry, so older leave notifications do not matter.
    const QVariantMap row = sql::selectOne(db(), QStringLiteral("SELECT * FROM app_notifications WHERE module = 'hr' ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(row.value(QStringLiteral("action")).toString(), QStringLiteral("rejected"));
    EXPECT_EQ(row.value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("Leave L-2 • rejected"));
}

// One payroll slip can repay a given advance only once, while cash repayments, which have no slip,
// may repeat.
TEST_F(Workforce, RepaymentsAndEmployeeDeletion)
{
    sql::exec(db(), QStringLiteral("INSERT INTO employee_advances(advance_no, employee_id, request_date, amount, balance, created_at) "
                                   "VALUES ('ADV-1', ?, '2026-12-01', 500, 500, 'now')"),
              {employee});
    const qint64 advance = sql::lastInsertId(db());
    const qint64 slipId = slip(QStringLiteral("calculated"));
    const QString repay = QStringLiteral("INSERT INTO employee_advance_repayments(advance_id, payroll_slip_id, repayment_date, amount, "
                                         "repayment_type, created_at) VALUES (?, ?, '2026-12-31', 50, ?, 'now')");
    EXPECT_EQ(outcome(db(), repay, {advance, slipId, QStringLiteral("payroll")}), "ok");
    EXPECT_EQ(outcome(db(), repay, {advance, slipId, QStringLiteral("payroll")}), "constraint");
    // The empty QVariant leaves the slip id unset, so two otherwise equal cash rows can stand side
    // by side.
    EXPECT_EQ(outcome(db(), repay, {advance, QVariant(), QStringLiteral("cash")}), "ok");
    EXPECT_EQ(outcome(db(), repay, {advance, QVariant(), QStringLiteral("cash")}), "ok");

    // An employee with an advance cannot be deleted; one with attendance and leave only can.
    EXPECT_EQ(outcome(db(), QStringLiteral("DELETE FROM hr_employees WHERE id = ?"), {employee}), "constraint");
    // A new employee is needed, because the fixture's one is held by the advance. Only attendance
    // is added here.
    const qint64 temp = insertEmployee(QStringLiteral("E-T"));
    sql::exec(db(), QStringLiteral("INSERT INTO hr_attendance(employee_id, attendance_date, created_at, updated_at) "
                                   "VALUES (?, '2026-12-01', 'now', 'now')"),
              {temp});
    EXPECT_EQ(outcome(db(), QStringLiteral("DELETE FROM hr_employees WHERE id = ?"), {temp}), "ok");
    // The attendance row disappears with its employee, so the deletion leaves no orphan behind.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM hr_attendance WHERE employee_id = ?"), {temp}), 0);
}

// A change of a period's status writes one feed entry, with the severity depending on the new
// status. The title joins the period number and the status, as in "Payroll PP-1 • paid".
TEST_F(Workforce, StatusNotifications)
{
    // The statuses are applied in turn to the same period, so they must run forward: a paid period
    // refuses to go back to posted.
    const struct {
        const char *status;
        const char *severity;
    } cases[] = {{"calculated", "info"}, {"approved", "success"}, {"posted", "success"}, {"paid", "success"}};
    for (const auto &c : cases) {
        sql::exec(db(), QStringLiteral("UPDATE payroll_periods SET status = ? WHERE id = ?"), {QString::fromLatin1(c.status), period});
        const QVariantMap row = sql::selectOne(db(), QStringLiteral("SELECT * FROM app_notifications WHERE module = 'payroll' ORDER BY id DESC LIMIT 1"));
        EXPECT_EQ(row.value(QStringLiteral("action")).toString(), QString::fromLatin1(c.status));
        EXPECT_EQ(row.value(QStringLiteral("severity")).toString(), QString::fromLatin1(c.severity)) << c.status;
        EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("Payroll PP-1 • ") + QString::fromLatin1(c.status));
        EXPECT_EQ(row.value(QStringLiteral("reference")).toString(), QStringLiteral("PP-1"));
    }
    // The period is already paid after the loop. Writing paid again must leave the count
    // unchanged, so an update without a real change of status adds no notification.
    const qint64 before = count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE module = 'payroll'"));
    sql::exec(db(), QStringLiteral("UPDATE payroll_periods SET status = 'paid' WHERE id = ?"), {period});
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM app_notifications WHERE module = 'payroll'")), before);
}
