/*
 * Runs WorkforceAssetService against a database in a temporary folder and checks payroll, leave,
 * advances, fixed assets and the ledger entries that follow from them. The fixture's helpers
 * create wallets, employees, periods and assets with short defaults, and the tests then read the
 * stored rows with plain SQL. Payroll goes through calculate, approve, post and pay, while
 * depreciation is calculated and then posted or voided; many tests take a step too early or twice
 * and expect a StateError. Journals and the trial balance show whether the money steps reached the
 * books.
 */
#include "core/clock.h"
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/workforce/workforce_asset_service.h"

#include <gtest/gtest.h>

#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

namespace {

// Nine in the morning, not midnight, so dates reach the service with a time of day as real entries
// do.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(9, 0)); }

class WorkforceTest : public ::testing::Test
{
protected:
    // The fixed time gives document numbers their year, 2025. Members are built in the order they
    // are declared, so the clock stands before the folder, and the folder must stay before the
    // service, which takes its database.
    FixedClock clock{QDateTime(QDate(2025, 3, 10), QTime(12, 0))};
    TempDataFolder folder;
    WorkforceAssetService service{folder.database()};

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return folder.database().database(); }
    QVariant scalar(const QString &query, const sql::Params &params = {}) { return sql::scalar(raw(), query, params); }

    // An IQD wallet at rate 1. The opening amount is the starting point for the balance checks.
    qint64 wallet(double opening, const QString &name = QStringLiteral("Payroll cash"))
    {
        return db().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), name, opening, 1);
    }
    // Asks the service for the balance instead of adding up rows here, so the tests see the same
    // figure that its own wallet checks use.
    double walletBalance(qint64 id) { return sql::transaction<double>(raw(), [&] { return service._walletBalance(raw(), id); }); }

    // Hired at the start of 2024 by default, before the payroll periods used here. The 1.5 and 8
    // are the overtime factor and the hours of a working day, as the whole-flow test at the end
    // calculates with them. The rate of 1450 has no effect on an IQD salary, which is stored with
    // rate 1.
    qint64 employee(const QString &no, double salary, const QDateTime &hired = at(2024, 1, 1))
    {
        return service.createEmployee(QStringLiteral("Owner"), QStringLiteral("IQD"), std::nullopt, no,
                                      QStringLiteral("full_time"), salary, 1450, 1.5, 8, QStringLiteral("Staff ") + no,
                                      hired, QStringLiteral("Clerk"), {});
    }
    qint64 period(const QDate &start, const QDate &end)
    {
        // A date with a null QTime becomes midnight of that day. The empty optional is the pay
        // date.
        return service.createPayrollPeriod(QStringLiteral("Run"), QDateTime(start, QTime()), QDateTime(end, QTime()),
                                           std::nullopt, QStringLiteral("Owner"));
    }
    QVariantMap slipOf(qint64 periodId, qint64 employeeId)
    {
        // The period and the employee together identify one slip. Read it again after a
        // calculation or payment, since the returned map is a snapshot.
        return sql::selectOne(raw(), QStringLiteral("SELECT * FROM payroll_slips WHERE payroll_period_id = ? AND employee_id = ?"),
                              {periodId, employeeId});
    }
    qint64 category(const QString &method, int life, double rate = 20)
    {
        // The code is made from the method and the life, so one test can create a 12-month and a
        // 10-month category side by side. The rate matters to the declining method; straight-line
        // assets ignore it.
        return service.createAssetCategory(QStringLiteral("c-") + method + QString::number(life), method,
                                           QStringLiteral("Equipment"), life, rate);
    }
    qint64 asset(qint64 categoryId, double cost, double residual, const QDateTime &bought)
    {
        // An "opening" asset is entered without a payment, so no wallet is given. The whole-flow
        // test uses "wallet" instead and passes one.
        return service.createAsset(bought, QStringLiteral("Owner"), categoryId, QStringLiteral("IQD"), std::nullopt, cost,
                                   1, residual, QStringLiteral("opening"), {}, QStringLiteral("Oven"), {}, {}, std::nullopt);
    }
    // An account that the trial balance does not list reads as 0, so a check for zero also holds
    // for an account without entries.
    double balanceOf(const QString &code)
    {
        for (const QVariantMap &account : db().getTrialBalance())
            if (account.value(QStringLiteral("code")).toString() == code)
                return account.value(QStringLiteral("balance")).toDouble();
        return 0;
    }
    double trialBalanceDifference()
    {
        // Balances are signed, debits positive and credits negative, so the books are balanced
        // when the sum is zero. Callers allow a small margin for floating-point error.
        double sum = 0;
        for (const QVariantMap &account : db().getTrialBalance())
            sum += account.value(QStringLiteral("balance")).toDouble();
        return sum;
    }
    // Debits positive, credits negative, per account, of the journal of one source.
    QMap<QString, double> journal(const QString &sourceType, qint64 sourceId)
    {
        // Brings the ledger up to date first, so that an entry not yet posted is not missed by the
        // query.
        db().ensureAccountingLedgerCurrent();
        QMap<QString, double> lines;
        // Several lines on one account are added together. A new key starts at 0, so the first
        // addition needs no special case.
        for (const QVariantMap &line : sql::select(
                 raw(),
                 QStringLiteral("SELECT l.account_code, l.debit - l.credit AS net FROM accounting_journal_lines l "
                                "JOIN accounting_journal j ON j.id = l.journal_id WHERE j.source_type = ? AND j.source_id = ?"),
                 {sourceType, sourceId}))
            lines[line.value(QStringLiteral("account_code")).toString()] += line.value(QStringLiteral("net")).toDouble();
        return lines;
    }
};

// ---------------------------------------------------------------- numbering

// A stored number reads as itself and nothing as 0; a text is refused even when it reads as a number.
TEST(WorkforceStoredNumbers, OnlyNumbersReadAsNumbers)
{
    EXPECT_DOUBLE_EQ(WorkforceAssetService::_number(QVariant()), 0);
    EXPECT_DOUBLE_EQ(WorkforceAssetService::_number(QVariant(12.5)), 12.5);
    EXPECT_DOUBLE_EQ(WorkforceAssetService::_number(QVariant(qint64(7))), 7);
    // Text is refused whether or not it could be converted, and a byte array counts as text here.
    // QVariant's own conversion would read "12" as 12 without complaint.
    for (const QVariant &text : {QVariant(QStringLiteral("12")), QVariant(QStringLiteral("abc")), QVariant(QByteArray("3"))})
        EXPECT_THROW(WorkforceAssetService::_number(text), ArgumentError) << text.toString().toStdString();
}

TEST_F(WorkforceTest, NumbersFollowTheYearlyCounterOfEachTypeWord)
{
    struct Case
    {
        const char *typeWord;
        const char *prefix;
        QVariant stored; // next_value already stored, invalid for none
        const char *expected;
    };
    // Without a stored counter the numbering starts at 1. A value longer than the six padded
    // digits is kept whole, as 1234567 shows, and one above 999,999,999 is held at that limit.
    const Case cases[] = {
        {"asset_disposal", "DSP", QVariant(), "DSP-2025-000001"},
        {"payroll_period", "PAY", 1234567, "PAY-2025-1234567"},
        {"payroll_slip", "PSL", 5'000'000'000.0, "PSL-2025-999999999"},
    };
    for (const Case &c : cases) {
        // The counter's key joins the type word and the year of the fixed clock, as in
        // phase4_payroll_slip_2025. The stored prefix is 'X', yet the expected numbers start with
        // the prefix passed in the call.
        const QString key = QStringLiteral("phase4_%1_2025").arg(QLatin1String(c.typeWord));
        if (c.stored.isValid())
            sql::exec(raw(), QStringLiteral("INSERT INTO document_sequences(document_type, prefix, next_value, padding, updated_at) "
                                            "VALUES (?, 'X', ?, 6, '')"),
                      {key, c.stored});
        const QString number = sql::transaction<QString>(
            raw(), [&] { return service._nextNumber(raw(), QLatin1String(c.prefix), QLatin1String(c.typeWord)); });
        EXPECT_EQ(number, QLatin1String(c.expected)) << c.typeWord;
    }
    // Handing out number 1 leaves 2 as the next value.
    EXPECT_EQ(scalar(QStringLiteral("SELECT next_value FROM document_sequences WHERE document_type = 'phase4_asset_disposal_2025'")).toLongLong(), 2);

    // Another type word under the same prefix, and a new year, count on their own.
    sql::transaction(raw(), [&] { service._nextNumber(raw(), QStringLiteral("DSP"), QStringLiteral("other")); });
    // Moving the clock into 2026 selects a new key, so disposals start again at 000001.
    core::Clock::setNow(QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
    const QString next = sql::transaction<QString>(
        raw(), [&] { return service._nextNumber(raw(), QStringLiteral("DSP"), QStringLiteral("asset_disposal")); });
    EXPECT_EQ(next, QStringLiteral("DSP-2026-000001"));
}

// ---------------------------------------------------------------- working days and leave

TEST_F(WorkforceTest, AnEmployeeRateThatIsNotAboveZeroIsStoredAsOne)
{
    // Two rules meet here: a foreign rate of zero or less becomes 1, and an IQD salary is stored
    // with 1 whatever rate is passed, even 1450.
    const struct {
        const char *currency;
        double rate;
        double stored;
    } cases[] = {{"USD", 0, 1}, {"USD", -5, 1}, {"USD", 1450, 1450}, {"IQD", 1450, 1}, {"IQD", 0, 1}};
    int n = 0;
    for (const auto &c : cases) {
        // A new employee number per case, R-1 to R-5, keeps the cases apart.
        const QString no = QStringLiteral("R-%1").arg(++n);
        const qint64 id = service.createEmployee(QStringLiteral("Owner"), QString::fromLatin1(c.currency), std::nullopt, no,
                                                 QStringLiteral("full_time"), 500, c.rate, 1.5, 8, QStringLiteral("Staff ") + no,
                                                 at(2024, 1, 1), QStringLiteral("Clerk"), {});
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT exchange_rate FROM hr_employees WHERE id = ?"), {id}).toDouble(), c.stored)
            << c.currency << " at " << c.rate;
    }
}

TEST_F(WorkforceTest, WorkingDaysSkipFridayAndSaturday)
{
    struct Case
    {
        QDate start, end;
        int days;
    };
    // Both end days count. December 2024 has 31 days with four Fridays and four Saturdays, which
    // leaves 23.
    const Case cases[] = {
        {QDate(2025, 3, 7), QDate(2025, 3, 8), 0},   // Friday to Saturday
        {QDate(2025, 3, 6), QDate(2025, 3, 9), 2},   // Thursday to Sunday
        {QDate(2024, 12, 1), QDate(2024, 12, 31), 23}, // 31 days from a Sunday
        {QDate(2025, 3, 9), QDate(2025, 3, 8), 0},   // end before start
    };
    for (const Case &c : cases)
        EXPECT_EQ(WorkforceAssetService::_workdays(c.start, c.end), c.days) << c.start.toString(Qt::ISODate).toStdString();

    const qint64 staff = employee(QStringLiteral("e-1"), 100);
    // Leave that falls on a weekend has no working day, yet it is stored as 1 day, so a request
    // has a minimum length. Thursday to Sunday is stored with its 2 working days.
    const qint64 weekend = service.requestLeave(staff, QStringLiteral("annual"), at(2025, 3, 7), at(2025, 3, 8), {});
    const qint64 longWeekend = service.requestLeave(staff, QStringLiteral("annual"), at(2025, 3, 6), at(2025, 3, 9), {});
    EXPECT_EQ(scalar(QStringLiteral("SELECT days FROM hr_leave_requests WHERE id = ?"), {weekend}).toDouble(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT days FROM hr_leave_requests WHERE id = ?"), {longWeekend}).toDouble(), 2);
    // The number was given as "e-1" and is stored in capitals.
    EXPECT_EQ(scalar(QStringLiteral("SELECT employee_no FROM hr_employees WHERE id = ?"), {staff}).toString(), QStringLiteral("E-1"));
}

TEST_F(WorkforceTest, OverlappingApprovalsAreRefusedAndDecisionsAreFinal)
{
    const qint64 staff = employee(QStringLiteral("E-2"), 100);
    const qint64 first = service.requestLeave(staff, QStringLiteral("sick"), at(2025, 3, 2), at(2025, 3, 4), {});
    // Shares 4 March with the first request. Asking for it is allowed; the overlap matters when
    // the second one is approved.
    const qint64 second = service.requestLeave(staff, QStringLiteral("sick"), at(2025, 3, 4), at(2025, 3, 5), {});
    service.decideLeave(first, true, {}, QStringLiteral("Owner"));
    EXPECT_THROW(service.decideLeave(second, true, {}, QStringLiteral("Owner")), StateError);
    // The refused approval changed nothing, so the request is still open and can be rejected next.
    // A rejection is not stopped by the overlap.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM hr_leave_requests WHERE id = ?"), {second}).toString(), QStringLiteral("pending"));
    service.decideLeave(second, false, {}, QStringLiteral("Owner"));
    // An overlap raises StateError too, so the message is compared to show that the closed request
    // was the reason.
    try {
        service.decideLeave(second, true, {}, QStringLiteral("Owner"));
        FAIL();
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Only a pending leave request can be decided");
    }
    // This request is already decided, which would raise StateError. The ArgumentError shows that
    // the blank name is checked first.
    EXPECT_THROW(service.decideLeave(first, true, {}, QStringLiteral("  ")), ArgumentError);
}

// ---------------------------------------------------------------- payroll calculation

TEST_F(WorkforceTest, CalculationAppliesAbsencesComponentsAndAdvanceInstallments)
{
    // Three employees share one period, and each covers a different rule: an absence with an
    // allowance, two advances against a small salary, and a plain salary.
    const qint64 cash = wallet(1'000'000);
    // 2 to 27 March 2025: four Sunday-to-Thursday weeks, 20 working days.
    const qint64 salaried = employee(QStringLiteral("E-10"), 1'000'000);
    const qint64 borrower = employee(QStringLiteral("E-11"), 50'000);
    const qint64 absentee = employee(QStringLiteral("E-12"), 70'000);
    const qint64 allowance = service.createPayrollComponent(QStringLiteral("hous"), QStringLiteral("Housing"),
                                                            QStringLiteral("allowance"), QStringLiteral("percent_base"), 10);
    // An assigned amount of 0 falls back to the component's own value, here 10 percent.
    service.assignPayrollComponent(salaried, allowance, 0, at(2025, 1, 1));
    service.recordAttendance(salaried, at(2025, 3, 3), QStringLiteral("absent"), std::nullopt, std::nullopt, {}, QStringLiteral("Owner"));
    // The two instalments come to 70,000 against a salary of 50,000, so the second cannot be taken
    // in full.
    service.disburseAdvance(QStringLiteral("Owner"), at(2025, 2, 1), borrower, {}, cash, 100'000, 30'000);
    service.disburseAdvance(QStringLiteral("Owner"), at(2025, 2, 2), borrower, {}, cash, 100'000, 40'000);

    const qint64 march = period(QDate(2025, 3, 2), QDate(2025, 3, 27));
    service.calculatePayroll(march, QStringLiteral("Owner"));

    const QVariantMap first = slipOf(march, salaried);
    // One absence leaves 19 of 20 days: 1,000,000 * 19 / 20 = 950,000. The allowance is 10 percent
    // of this reduced base, 95,000, and not of the full salary.
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("payable_base")).toDouble(), 950'000);
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("allowance_total")).toDouble(), 95'000);
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("net_pay")).toDouble(), 1'045'000);

    const QVariantMap second = slipOf(march, borrower);
    // Ordered by id to show the order of deduction: the earlier advance takes its full 30,000, the
    // later one gets the remaining 20,000 of its 40,000, and net pay stops at 0.
    const QList<QVariantMap> repaid = sql::select(
        raw(), QStringLiteral("SELECT amount FROM payroll_slip_lines WHERE payroll_slip_id = ? AND line_type = 'advance' ORDER BY id"),
        {second.value(QStringLiteral("id"))});
    ASSERT_EQ(repaid.size(), 2);
    EXPECT_DOUBLE_EQ(repaid.at(0).value(QStringLiteral("amount")).toDouble(), 30'000);
    EXPECT_DOUBLE_EQ(repaid.at(1).value(QStringLiteral("amount")).toDouble(), 20'000);
    EXPECT_DOUBLE_EQ(second.value(QStringLiteral("net_pay")).toDouble(), 0);

    // A slip without attendance, components or advances has its base line only.
    const QVariantMap third = slipOf(march, absentee);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM payroll_slip_lines WHERE payroll_slip_id = ?"),
                     {third.value(QStringLiteral("id"))}).toInt(), 1);
    EXPECT_DOUBLE_EQ(third.value(QStringLiteral("net_pay")).toDouble(), 70'000);
    EXPECT_EQ(first.value(QStringLiteral("exchange_rate")).toDouble(), 1) << "base-currency salaries carry rate 1";
}

TEST_F(WorkforceTest, MoreAbsencesThanWorkingDaysPayNothing)
{
    const qint64 staff = employee(QStringLiteral("E-20"), 70'000);
    // Sunday 2 to Saturday 8 March: 5 working days, absent on all 7 calendar days.
    for (int day = 2; day <= 8; ++day)
        service.recordAttendance(staff, at(2025, 3, day), QStringLiteral("absent"), 0, 0, {}, QStringLiteral("Owner"));
    const qint64 week = period(QDate(2025, 3, 2), QDate(2025, 3, 8));
    service.calculatePayroll(week, QStringLiteral("Owner"));
    const QVariantMap slip = slipOf(week, staff);
    // The deduction for absence cannot push pay below zero: 5 working days less 7 absences would
    // otherwise give a negative base.
    EXPECT_DOUBLE_EQ(slip.value(QStringLiteral("payable_base")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(slip.value(QStringLiteral("net_pay")).toDouble(), 0);
    // The day count itself is not held at zero: 5 - 7 is stored as -2.
    EXPECT_DOUBLE_EQ(slip.value(QStringLiteral("work_days")).toDouble(), -2);
}

TEST_F(WorkforceTest, TwoAssignmentsOfOneComponentFromDifferentDaysBothPay)
{
    const qint64 staff = employee(QStringLiteral("E-30"), 100'000);
    // The component's own value is 0, so the amounts paid come from the two assignments.
    const qint64 bonus = service.createPayrollComponent(QStringLiteral("BON"), QStringLiteral("Bonus"),
                                                        QStringLiteral("allowance"), QStringLiteral("fixed"), 0);
    service.assignPayrollComponent(staff, bonus, 10'000, at(2025, 1, 1));
    service.assignPayrollComponent(staff, bonus, 15'000, at(2025, 3, 15));
    // Both assignments stay active with an open end.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM employee_payroll_components WHERE employee_id = ? "
                                    "AND is_active = 1 AND effective_to IS NULL"),
                     {staff}).toInt(), 2);

    // April lies after both start dates, so 10,000 and 15,000 both apply and the total is 25,000.
    const qint64 april = period(QDate(2025, 4, 1), QDate(2025, 4, 30));
    service.calculatePayroll(april, QStringLiteral("Owner"));
    const QVariantMap slip = slipOf(april, staff);
    EXPECT_DOUBLE_EQ(slip.value(QStringLiteral("allowance_total")).toDouble(), 25'000);
    // Two separate lines are expected for the one component, not a single merged line. Sorting by
    // amount makes their order certain.
    const QList<QVariantMap> lines = sql::select(
        raw(), QStringLiteral("SELECT amount FROM payroll_slip_lines WHERE payroll_slip_id = ? AND line_type = 'allowance' "
                              "AND component_id = ? ORDER BY amount"),
        {slip.value(QStringLiteral("id")), bonus});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines.at(0).value(QStringLiteral("amount")).toDouble(), 10'000);
    EXPECT_DOUBLE_EQ(lines.at(1).value(QStringLiteral("amount")).toDouble(), 15'000);

    // A period the later assignment does not reach yet pays the earlier one only.
    const qint64 february = period(QDate(2025, 2, 1), QDate(2025, 2, 28));
    service.calculatePayroll(february, QStringLiteral("Owner"));
    // The second assignment starts on 15 March, after the end of February, so 10,000 remains. The
    // period was created after the one for April, so periods need not be made in date order.
    EXPECT_DOUBLE_EQ(slipOf(february, staff).value(QStringLiteral("allowance_total")).toDouble(), 10'000);

    // The same component from the same day again fails on the table's constraint.
    EXPECT_ANY_THROW(service.assignPayrollComponent(staff, bonus, 1'000, at(2025, 3, 15)));
}

TEST_F(WorkforceTest, PeriodsRefuseOverlapsAndRecalculationAfterApproval)
{
    employee(QStringLiteral("E-40"), 1000);
    const qint64 march = period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    // The two periods share just 31 March. Both ends belong to a period, so one common day is
    // already an overlap.
    EXPECT_THROW(period(QDate(2025, 3, 31), QDate(2025, 4, 30)), StateError);
    // No pay date was given; the NULL in the table reads as an empty string.
    EXPECT_EQ(scalar(QStringLiteral("SELECT pay_date FROM payroll_periods WHERE id = ?"), {march}).toString(), QString());
    // Approval needs a calculated period, and this one is still a draft. Once approved, its
    // figures are fixed, and the calculation below is refused.
    EXPECT_THROW(service.approvePayroll(march, QStringLiteral("Owner")), StateError);
    service.calculatePayroll(march, QStringLiteral("Owner"));
    service.approvePayroll(march, QStringLiteral("Owner"));
    try {
        service.calculatePayroll(march, QStringLiteral("Owner"));
        FAIL();
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Only draft or calculated payroll can be recalculated");
    }
}

// ---------------------------------------------------------------- payments and manager approval

TEST_F(WorkforceTest, APeriodRefusedByTheAdvanceCheckCanBeReopenedAndCalculatedAgain)
{
    const qint64 cash = wallet(1'000'000);
    const qint64 staff = employee(QStringLiteral("E-70"), 100'000);
    service.disburseAdvance(QStringLiteral("Owner"), at(2025, 2, 1), staff, {}, cash, 30'000, 30'000);
    // Both periods deduct the same advance; the first posting settles it.
    const qint64 march = period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    const qint64 april = period(QDate(2025, 4, 1), QDate(2025, 4, 30));
    // Both periods are calculated before either is posted. Calculation does not reserve the
    // advance, so both slips plan to deduct the same 30,000.
    for (const qint64 id : {march, april}) {
        service.calculatePayroll(id, QStringLiteral("Owner"));
        service.approvePayroll(id, QStringLiteral("Owner"));
    }
    service.postPayroll(march, QStringLiteral("Owner"));
    // Posting March used up the advance, so the deduction planned for April no longer has a
    // balance to cover it. The period stays approved, which also blocks a recalculation until it
    // is reopened.
    EXPECT_THROW(service.postPayroll(april, QStringLiteral("Owner")), StateError);
    EXPECT_THROW(service.calculatePayroll(april, QStringLiteral("Owner")), StateError) << "still approved";

    service.reopenPayroll(april, QStringLiteral("Owner"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM payroll_periods WHERE id = ?"), {april}).toString(),
              QStringLiteral("calculated"));
    // Reopening changes the status and leaves the old deduction in the slip. Calculating again
    // finds the advance settled and sets the deduction to 0, after which approval and posting
    // succeed.
    service.calculatePayroll(april, QStringLiteral("Owner"));
    EXPECT_DOUBLE_EQ(slipOf(april, staff).value(QStringLiteral("advance_deduction")).toDouble(), 0);
    service.approvePayroll(april, QStringLiteral("Owner"));
    service.postPayroll(april, QStringLiteral("Owner"));
    EXPECT_EQ(slipOf(april, staff).value(QStringLiteral("status")).toString(), QStringLiteral("posted"));

    // Only an approved period goes back; the slip guard is in place again afterwards.
    EXPECT_THROW(service.reopenPayroll(april, QStringLiteral("Owner")), StateError);
    // Written straight to the table, past the service, so it is the database itself that must
    // refuse to move a posted slip back.
    EXPECT_THROW(sql::exec(raw(), QStringLiteral("UPDATE payroll_slips SET status = 'calculated' WHERE payroll_period_id = ?"),
                           {april}),
                 std::exception);
}

TEST_F(WorkforceTest, AnAcquisitionCarriesTheAssetCurrencyAndTheLaterAssetJournalsIqdAtOne)
{
    const qint64 cash = wallet(100'000);
    const qint64 yearly = category(QStringLiteral("straight_line"), 12);
    // The amounts are the cost of 12,000, the rate of 1450 and a residual value of 0.
    const qint64 truck = service.createAsset(at(2025, 1, 15), QStringLiteral("Owner"), yearly, QStringLiteral("USD"),
                                             std::nullopt, 12'000, 1450, 0, QStringLiteral("opening"), {},
                                             QStringLiteral("Truck"), {}, {}, std::nullopt);
    // One month of a 12-month life. It is posted before the sale, because a run that is calculated
    // but not posted blocks a disposal.
    const qint64 run = service.calculateDepreciation(QStringLiteral("Owner"), {}, at(2025, 1, 31));
    service.postDepreciation(run, QStringLiteral("Owner"));
    const qint64 order = service.scheduleMaintenance(truck, QStringLiteral("corrective"), std::nullopt, {},
                                                     at(2025, 2, 1), {});
    service.completeMaintenance(QStringLiteral("Owner"), at(2025, 2, 2), order, {}, cash, 500);
    const qint64 disposal = service.disposeAsset(QStringLiteral("Owner"), truck, {}, at(2025, 2, 3),
                                                 QStringLiteral("sale"), 11'000, {}, cash);
    // The journal table is read directly below, without the fixture's journal helper, so the
    // ledger is brought up to date here.
    db().ensureAccountingLedgerCurrent();

    const struct {
        const char *source;
        qint64 id;
        const char *currency;
        double rate;
    } cases[] = {
        {"fixed_asset_acquisition", truck, "USD", 1450},
        {"asset_depreciation", scalar(QStringLiteral("SELECT id FROM asset_depreciation_lines")).toLongLong(), "IQD", 1},
        {"fixed_asset_disposal", disposal, "IQD", 1},
        {"asset_maintenance", order, "IQD", 1},
    };
    for (const auto &c : cases) {
        const QVariantMap entry = sql::selectOne(
            raw(), QStringLiteral("SELECT currency, exchange_rate FROM accounting_journal WHERE source_type = ? AND source_id = ?"),
            {QString::fromLatin1(c.source), c.id});
        EXPECT_EQ(entry.value(QStringLiteral("currency")).toString(), QLatin1String(c.currency)) << c.source;
        EXPECT_DOUBLE_EQ(entry.value(QStringLiteral("exchange_rate")).toDouble(), c.rate) << c.source;
    }
    EXPECT_NEAR(trialBalanceDifference(), 0, 1e-6);
}

TEST_F(WorkforceTest, ALedgerRefreshThatFailsAfterTheWriteKeepsTheWriteAndWarns)
{
    const qint64 cash = wallet(100'000);
    const qint64 staff = employee(QStringLiteral("E-80"), 100'000);
    // The trigger makes any insert into the journal fail, while the tables for advances and
    // wallets still accept writes.
    sql::exec(raw(), QStringLiteral("CREATE TRIGGER ledger_down BEFORE INSERT ON accounting_journal "
                                    "BEGIN SELECT RAISE(ABORT, 'LEDGER_DOWN'); END"));
    // The payment is already stored when the ledger update fails, so the error is not thrown. It
    // is kept in ledgerWarning, with the database's own message in it.
    EXPECT_NO_THROW(service.disburseAdvance(QStringLiteral("Owner"), at(2025, 3, 1), staff, {}, cash, 10'000, 5'000));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances")).toInt(), 1) << "a retry would pay twice";
    // The money has left the wallet: 100,000 - 10,000 = 90,000.
    EXPECT_NEAR(walletBalance(cash), 90'000, 1e-9);
    EXPECT_TRUE(service.ledgerWarning().contains(QStringLiteral("LEDGER_DOWN"))) << service.ledgerWarning().toStdString();

    sql::exec(raw(), QStringLiteral("DROP TRIGGER ledger_down"));
    service.disburseAdvance(QStringLiteral("Owner"), at(2025, 3, 2), staff, {}, cash, 1'000, 500);
    // A successful refresh clears the earlier warning. It also posts the entry that was held up,
    // so account 1400 shows 10,000 + 1,000.
    EXPECT_TRUE(service.ledgerWarning().isEmpty());
    EXPECT_NEAR(balanceOf(QStringLiteral("1400")), 11'000, 1e-6) << "the next refresh posts both";
}

TEST_F(WorkforceTest, PaymentLimitAllowsOnlyTheTolerance)
{
    const qint64 cash = wallet(1'000'000);
    const qint64 staff = employee(QStringLiteral("E-50"), 100'000);
    const qint64 march = period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    service.calculatePayroll(march, QStringLiteral("Owner"));
    service.approvePayroll(march, QStringLiteral("Owner"));
    service.postPayroll(march, QStringLiteral("Owner"));
    const qint64 slip = slipOf(march, staff).value(QStringLiteral("id")).toLongLong();

    try {
        // Over the amount due by 0.001, which is more than rounding may explain. The last payment
        // below is over by 0.00005 and is accepted, so the tolerance lies between the two.
        service.payPayrollSlip(slip, cash, 100'000.001, at(2025, 3, 31), {}, {}, QStringLiteral("Owner"));
        FAIL();
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Payment is greater than payroll due");
    }
    service.payPayrollSlip(slip, cash, 40'000, at(2025, 3, 31), {}, {}, QStringLiteral("Owner"));
    EXPECT_EQ(slipOf(march, staff).value(QStringLiteral("status")).toString(), QStringLiteral("partially_paid"));
    service.payPayrollSlip(slip, cash, 60'000.00005, at(2025, 3, 31), {}, {}, QStringLiteral("Owner"));
    EXPECT_EQ(slipOf(march, staff).value(QStringLiteral("status")).toString(), QStringLiteral("paid"));
    // The period turns to paid with its last open slip, and this one has a single slip.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM payroll_periods WHERE id = ?"), {march}).toString(), QStringLiteral("paid"));
    EXPECT_NEAR(walletBalance(cash), 900'000, 0.001);
}

TEST_F(WorkforceTest, MoneyStepsAskForTheManagerPinWhenOneIsSet)
{
    const qint64 cash = wallet(1'000'000);
    const qint64 staff = employee(QStringLiteral("E-60"), 100'000);
    const qint64 march = period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    service.calculatePayroll(march, QStringLiteral("Owner"));
    // The presence of a stored hash switches the approval on. Its content plays no part here,
    // because the callbacks below answer in place of a PIN check. Payroll was calculated before
    // this line, so that step is not covered.
    sql::exec(raw(), QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES ('manager_finance_pin_hash', 'x')"));

    const auto refuse = [] { return false; };
    const auto allow = [] { return true; };
    // No callback counts as a refusal, just as one that returns false does.
    EXPECT_THROW(service.approvePayroll(march, QStringLiteral("Owner")), StateError);
    EXPECT_THROW(service.disburseAdvance(QStringLiteral("Owner"), at(2025, 3, 1), staff, {}, cash, 10, 5, refuse), StateError);
    // The refusal came before anything was written, so no advance is left behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances")).toInt(), 0);
    service.approvePayroll(march, QStringLiteral("Owner"), allow);
    EXPECT_THROW(service.postPayroll(march, QStringLiteral("Owner"), refuse), StateError);
    service.postPayroll(march, QStringLiteral("Owner"), allow);
    const qint64 slip = slipOf(march, staff).value(QStringLiteral("id")).toLongLong();
    EXPECT_THROW(service.payPayrollSlip(slip, cash, 10, at(2025, 3, 31), {}, {}, QStringLiteral("Owner")), StateError);
    service.payPayrollSlip(slip, cash, 10, at(2025, 3, 31), {}, {}, QStringLiteral("Owner"), allow);
}

TEST_F(WorkforceTest, WalletChecksRefuseShortAndForeignWallets)
{
    const qint64 cash = wallet(1000);
    const qint64 dollars = db().addWallet(QStringLiteral("USD"), QStringLiteral("Cash"), QStringLiteral("Dollars"), 5000, 1450);
    const qint64 staff = employee(QStringLiteral("E-70"), 100);
    // A wallet of 1,000 may pay 1000.0001, so the balance check allows for a tiny excess.
    service.disburseAdvance(QStringLiteral("Owner"), at(2025, 3, 1), staff, QStringLiteral(" loan "), cash, 1000.0001, 500);
    EXPECT_EQ(scalar(QStringLiteral("SELECT currency FROM employee_advances")).toString(), QStringLiteral("IQD"));
    try {
        // The wallet is now at about -0.0001, so even 0.001 is more than the tolerance covers. The
        // message separates this refusal from the other StateErrors.
        service.disburseAdvance(QStringLiteral("Owner"), at(2025, 3, 1), staff, {}, cash, 0.001, 0.001);
        FAIL();
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Wallet balance is insufficient for the employee advance");
    }
    // The employee is paid in IQD, so a dollar wallet is refused although it holds 5,000.
    EXPECT_THROW(service.disburseAdvance(QStringLiteral("Owner"), at(2025, 3, 1), staff, {}, dollars, 10, 5), StateError);
    // The instalment of 11 is larger than the advance of 10. The wallet is empty as well, so the
    // ArgumentError shows that the amounts are checked before the balance.
    EXPECT_THROW(service.disburseAdvance(QStringLiteral("Owner"), at(2025, 3, 1), staff, {}, cash, 10, 11), ArgumentError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances")).toInt(), 1);
}

// ---------------------------------------------------------------- depreciation and disposal

TEST_F(WorkforceTest, DepreciationTargetsFollowTheMethod)
{
    struct Case
    {
        const char *method;
        double cost, residual, rate;
        int life;
        QDate through;
        double target;
    };
    // Straight line gives 12,000 / 12 = 1,000 a month. The starting month counts in full, so 15 to
    // 31 January is one month and 30 June is six; before the start it is 0, and after the life
    // ends it stays at 12,000. Declining balance keeps 80 percent a year: 2,000 after one year,
    // and 10,000 * (1 - 0.8^5) = 6,723.2 when the 60 months are over. At 100 percent the whole
    // cost would go in the first month, so the residual value limits it to 9,000.
    const Case cases[] = {
        {"straight_line", 12'000, 0, 20, 12, QDate(2025, 1, 31), 1'000},
        {"straight_line", 12'000, 0, 20, 12, QDate(2025, 6, 30), 6'000},
        {"straight_line", 12'000, 0, 20, 12, QDate(2027, 1, 1), 12'000},
        {"straight_line", 12'000, 0, 20, 12, QDate(2025, 1, 14), 0},
        {"declining_balance", 10'000, 1'000, 20, 60, QDate(2025, 12, 31), 2'000},
        {"declining_balance", 10'000, 1'000, 20, 60, QDate(2035, 1, 1), 6'723.2},
        {"declining_balance", 10'000, 1'000, 100, 60, QDate(2025, 1, 31), 9'000},
    };
    for (const Case &c : cases) {
        // The calculation works on a plain map with these fields, so no asset has to be stored.
        const QVariantMap asset{{QStringLiteral("acquisition_cost"), c.cost},
                                {QStringLiteral("residual_value"), c.residual},
                                {QStringLiteral("useful_life_months"), c.life},
                                {QStringLiteral("depreciation_method"), QLatin1String(c.method)},
                                {QStringLiteral("declining_rate"), c.rate},
                                {QStringLiteral("depreciation_start_date"), QStringLiteral("2025-01-15T00:00:00.000")}};
        EXPECT_NEAR(WorkforceAssetService::_targetDepreciation(asset, c.through), c.target, 1e-6)
            << c.method << " " << c.through.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(WorkforceTest, RunsCatchUpAndVoidingARunUnblocksDisposal)
{
    const qint64 straight = category(QStringLiteral("straight_line"), 12);
    const qint64 oven = asset(straight, 12'000, 0, at(2025, 1, 15));
    const qint64 january = service.calculateDepreciation(QStringLiteral("Owner"), {}, at(2025, 1, 31));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT total_depreciation FROM asset_depreciation_runs WHERE id = ?"), {january}).toDouble(), 1'000);
    // The run for this date exists already, though it is not posted yet, so a second one is
    // refused.
    EXPECT_THROW(service.calculateDepreciation(QStringLiteral("Owner"), {}, at(2025, 1, 31)), StateError);
    service.postDepreciation(january, QStringLiteral("Owner"));
    EXPECT_THROW(service.postDepreciation(january, QStringLiteral("Owner")), StateError);

    // A run books the difference between the target and what is already posted: 6,000 up to June
    // less 1,000 from January gives 5,000. Months without a run of their own are caught up this
    // way.
    const qint64 june = service.calculateDepreciation(QStringLiteral("Owner"), {}, at(2025, 6, 30));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT total_depreciation FROM asset_depreciation_runs WHERE id = ?"), {june}).toDouble(), 5'000);
    try {
        // The June run was calculated with this asset in it and is still open, so a disposal now
        // would leave its figures out of date.
        service.disposeAsset(QStringLiteral("Owner"), oven, {}, at(2025, 7, 1), QStringLiteral("scrap"), 0, {}, std::nullopt);
        FAIL();
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "Post or void the calculated depreciation run before disposal");
    }
    // Voiding drops the planned 5,000 without booking it, and the asset can then be scrapped with
    // no proceeds and no wallet.
    service.voidDepreciation(june, QStringLiteral("Owner"));
    service.disposeAsset(QStringLiteral("Owner"), oven, {}, at(2025, 7, 1), QStringLiteral("scrap"), 0, {}, std::nullopt);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM fixed_assets WHERE id = ?"), {oven}).toString(), QStringLiteral("disposed"));
    EXPECT_THROW(service.calculateDepreciation(QStringLiteral("Owner"), {}, at(2025, 12, 31)), StateError)
        << "nothing is left to depreciate";
}

TEST_F(WorkforceTest, DisposalJournalsRemoveTheAssetFromTheBooks)
{
    const qint64 cash = wallet(0);
    // Fully depreciated 12,000 sold for 500.
    const qint64 yearly = category(QStringLiteral("straight_line"), 12);
    const qint64 oven = asset(yearly, 12'000, 0, at(2024, 1, 15));
    // 10,000 over 10 months, 7 months depreciated, then scrapped.
    const qint64 tenMonths = category(QStringLiteral("straight_line"), 10);
    const qint64 van = asset(tenMonths, 10'000, 0, at(2025, 1, 15));
    // One run serves both assets: the oven's life ended long before, so it reaches its full
    // 12,000, and the van gets 7 * 1,000 = 7,000.
    const qint64 run = service.calculateDepreciation(QStringLiteral("Owner"), {}, at(2025, 7, 31));
    service.postDepreciation(run, QStringLiteral("Owner"));
    // Posting the run moved the oven to this status. The sale below must still accept it, and the
    // expected journal depends on its book value being 0.
    ASSERT_EQ(scalar(QStringLiteral("SELECT status FROM fixed_assets WHERE id = ?"), {oven}).toString(), QStringLiteral("fully_depreciated"));

    const qint64 sale = service.disposeAsset(QStringLiteral("Owner"), oven, QStringLiteral("Buyer"), at(2025, 8, 1),
                                             QStringLiteral("sale"), 500, {}, cash);
    const qint64 scrap = service.disposeAsset(QStringLiteral("Owner"), van, {}, at(2025, 8, 1), QStringLiteral("scrap"), 0, {}, std::nullopt);

    // Debits are positive and credits negative, and each map adds up to zero. The sale takes
    // 12,000 off both cost (1300) and accumulated depreciation (1310), so the 500 received is all
    // gain on 4905. The scrapped van has 10,000 - 7,000 = 3,000 of book value left, which becomes
    // the loss on 6110.
    const QMap<QString, double> sold{{QStringLiteral("1000"), 500}, {QStringLiteral("1310"), 12'000},
                                     {QStringLiteral("1300"), -12'000}, {QStringLiteral("4905"), -500}};
    const QMap<QString, double> scrapped{{QStringLiteral("1310"), 7'000}, {QStringLiteral("6110"), 3'000},
                                         {QStringLiteral("1300"), -10'000}};
    // Whole maps are compared, so an entry on an unexpected account fails the test as well as a
    // wrong amount.
    EXPECT_EQ(journal(QStringLiteral("fixed_asset_disposal"), sale), sold);
    EXPECT_EQ(journal(QStringLiteral("fixed_asset_disposal"), scrap), scrapped);
    // Proceeds of 0 less the book value of 3,000.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT gain_loss FROM fixed_asset_disposals WHERE id = ?"), {scrap}).toDouble(), -3'000);
    EXPECT_NEAR(walletBalance(cash), 500, 1e-9);
    EXPECT_NEAR(balanceOf(QStringLiteral("1300")), 0, 1e-6);
    // An asset leaves the books once: a second disposal is refused.
    EXPECT_THROW(service.disposeAsset(QStringLiteral("Owner"), van, {}, at(2025, 8, 2), QStringLiteral("scrap"), 0, {}, std::nullopt),
                 StateError);
}

// ---------------------------------------------------------------- the whole flow

TEST_F(WorkforceTest, PayrollAndAssetFlowKeepsTheBooksBalanced)
{
    const qint64 cash = wallet(2'000'000);
    const qint64 ana = employee(QStringLiteral("E-1"), 600'000);
    const qint64 bor = employee(QStringLiteral("E-2"), 400'000);
    // The instalment equals the advance, so one payroll repays it in full.
    service.disburseAdvance(QStringLiteral("Owner"), at(2025, 2, 20), bor, {}, cash, 50'000, 50'000);
    // Eight normal hours and four of overtime. The overtime is the one thing that lifts this
    // employee's pay above the salary.
    service.recordAttendance(ana, at(2025, 3, 4), QStringLiteral("present"), 8, 4, {}, QStringLiteral("Owner"));
    const qint64 march = period(QDate(2025, 3, 1), QDate(2025, 3, 31));
    service.calculatePayroll(march, QStringLiteral("Owner"));
    service.approvePayroll(march, QStringLiteral("Owner"));
    service.postPayroll(march, QStringLiteral("Owner"));
    // Posting settles the advance, before any slip is paid out.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM employee_advances")).toString(), QStringLiteral("settled"));

    double paid = 0;
    for (const qint64 staff : {ana, bor}) {
        // Read after posting, so the amount paid is the net pay with overtime and the advance
        // already counted.
        const QVariantMap slip = slipOf(march, staff);
        const double net = slip.value(QStringLiteral("net_pay")).toDouble();
        service.payPayrollSlip(slip.value(QStringLiteral("id")).toLongLong(), cash, net, at(2025, 3, 31), {}, {},
                               QStringLiteral("Owner"));
        paid += net;
    }
    // March 2025 has 22 working days, so an hour is worth 600,000 / 22 / 8, about 3,409.09. Four
    // overtime hours at 1.5 times that add about 20,454.55. The second employee gets 400,000 less
    // the 50,000 advance.
    EXPECT_NEAR(paid, 600'000 + 4 * (600'000.0 / 22 / 8) * 1.5 + 350'000, 1e-6);

    const qint64 equipment = category(QStringLiteral("straight_line"), 12);
    const qint64 oven = service.createAsset(at(2025, 1, 15), QStringLiteral("Owner"), equipment, QStringLiteral("IQD"),
                                            ana, 12'000, 1450, 0, QStringLiteral("wallet"), {}, QStringLiteral("Oven"),
                                            {}, {}, cash);
    // The asset was created with a rate of 1450, but an IQD asset is stored with 1.
    EXPECT_EQ(scalar(QStringLiteral("SELECT exchange_rate FROM fixed_assets WHERE id = ?"), {oven}).toDouble(), 1);
    // Three months at 1,000 leave a book value of 9,000, so the sale at 10,000 below brings a gain
    // of 1,000.
    const qint64 run = service.calculateDepreciation(QStringLiteral("Owner"), {}, at(2025, 3, 31));
    service.postDepreciation(run, QStringLiteral("Owner"));
    service.disposeAsset(QStringLiteral("Owner"), oven, {}, at(2025, 4, 1), QStringLiteral("sale"), 10'000, {}, cash);

    // The wallet follows the cash alone: advance, wages and purchase out, sale price in.
    // Depreciation and the gain do not move it.
    EXPECT_NEAR(walletBalance(cash), 2'000'000 - 50'000 - paid - 12'000 + 10'000, 1e-6);
    EXPECT_TRUE(service.ledgerWarning().isEmpty());
    EXPECT_NEAR(trialBalanceDifference(), 0, 1e-6);
    EXPECT_NEAR(balanceOf(QStringLiteral("2150")), 0, 1e-6) << "nothing is left payable";
    EXPECT_NEAR(balanceOf(QStringLiteral("1400")), 0, 1e-6) << "the advance is repaid";

    // By now both slips are paid and the one asset is sold, so the two employees are all that
    // remains to count.
    const QVariantMap dashboard = service.dashboard();
    EXPECT_EQ(dashboard.value(QStringLiteral("active_employees")).toDouble(), 2);
    EXPECT_EQ(dashboard.value(QStringLiteral("payroll_payable")).toDouble(), 0);
    EXPECT_EQ(dashboard.value(QStringLiteral("active_assets")).toDouble(), 0);
    EXPECT_FALSE(service.events().isEmpty());
}

} // namespace
