/*
 * Feeds infinities, NaN and numbers that are far too large to the order, reconciliation, workshop
 * and staff forms, and checks both the refusal and that no row was added. The fixture wraps most
 * forms in helpers with acceptable defaults, so a case can spoil one number at a time. One test
 * runs a table of refusals and compares row counts before and after; the other passes ordinary
 * values and values on the edge of their range, and reads back what was stored or computed.
 */
#include "services/database/records_fixture.h"

#include "services/aftersales/after_sales_service.h"
#include "services/erp/erp_service.h"
#include "services/workforce/workforce_asset_service.h"

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

// Every form and import that writes money, rates, quantities or hours, fed numbers that no person
// means: each is refused with the field named, and nothing is written.
class NumberInputs : public RecordsTest
{
public:
    // Members are set up from top to bottom for each test: the services and records need the
    // database of the base class, and the helpers below need these records.
    ErpService erp{db()};
    AfterSalesService workshop{db()};
    WorkforceAssetService workforce{db()};
    Supplier supplier = addSupplier(QStringLiteral("Bazaar"));
    Product tea = addProduct(QStringLiteral("Tea"), 10);
    Customer aram = addCustomer(QStringLiteral("Aram"));
    qint64 wallet = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Bank IQD"), 0, 1);
    // These counters give each call a code, month or day of its own, so that it cannot be turned
    // away as a duplicate of an earlier one. They advance for refused calls too.
    int employees = 0;
    int periods = 0;
    int days = 0;

    // The defaults are all acceptable: purchaseOrder(1, 1, 10, nan) is wrong in its discount and
    // nowhere else. The exchange rate comes first here, though the service takes it near the end.
    qint64 purchaseOrder(double exchangeRate, double qty = 1, double unitCost = 10, double discount = 0,
                         double taxRate = 0)
    {
        PurchaseItem line;
        line.product = tea;
        line.qty = qty;
        line.unitCost = unitCost;
        return erp.createPurchaseOrder(QStringLiteral("Owner"), QStringLiteral("USD"), {line}, {}, supplier, discount,
                                       exchangeRate, taxRate);
    }
    qint64 salesOrder(double exchangeRate, double qty = 1, double unitPrice = 10, double discount = 0)
    {
        SaleItem line;
        line.product = tea;
        line.qty = qty;
        line.unitPrice = unitPrice;
        return erp.createSalesOrder(QStringLiteral("Owner"), QStringLiteral("USD"), aram, {line}, {}, discount,
                                    exchangeRate, 0);
    }
    qint64 reconciliation(double opening, double closing = 0)
    {
        // The first period is 1 to 2 January 2026, the next 1 to 2 February, so no two overlap.
        const QDate day = QDate(2026, 1, 1).addMonths(periods++);
        return erp.createReconciliation(wallet, QDateTime(day, QTime()), QDateTime(day.addDays(1), QTime()), opening,
                                        closing, QStringLiteral("Owner"));
    }
    qint64 ticket()
    {
        return workshop.createTicket(*aram.id, QStringLiteral("repair"), QStringLiteral("normal"),
                                     QStringLiteral("Screen broken"), {}, {}, QStringLiteral("Acme"), QStringLiteral("X1"),
                                     {}, std::nullopt, std::nullopt, QStringLiteral("Owner"));
    }
    qint64 employee(double salary, double rate = 1450, double dailyHours = 8, double overtime = 1.5)
    {
        return workforce.createEmployee(QStringLiteral("Owner"), QStringLiteral("USD"), std::nullopt,
                                        QStringLiteral("E-%1").arg(++employees), QStringLiteral("full_time"), salary,
                                        rate, overtime, dailyHours, QStringLiteral("Dara"),
                                        QDateTime(QDate(2025, 1, 1), QTime()), {}, {});
    }
    qint64 attendance(qint64 employeeId, std::optional<double> regular, std::optional<double> overtime)
    {
        return workforce.recordAttendance(employeeId, QDateTime(QDate(2026, 3, 1).addDays(days++), QTime()),
                                          QStringLiteral("present"),
                                          regular, overtime, {}, QStringLiteral("Owner"));
    }
    // One sum over the tables these forms add to; a row added to any of them by a refused call
    // changes it.
    qint64 rows()
    {
        qint64 total = 0;
        for (const char *table : {"purchase_orders", "sales_orders", "bank_reconciliations", "service_job_labor",
                                  "hr_employees", "hr_attendance"})
            total += count(QString::fromLatin1(table));
        return total;
    }
};

TEST_F(NumberInputs, EveryFormRefusesNumbersOutsideTheirFieldAndNamesTheField)
{
    const qint64 job = ticket();
    const qint64 staff = employee(500);
    // Taken after the ticket and the employee, which the cases need and which must not count as
    // rows written by a refused form.
    const qint64 before = rows();
    // Less-than and greater-than are both false for NaN, so range tests that look for a bad value
    // would let it pass, while a test for finite numbers alone would let 1e300 and 25 hours pass.
    // In the last row 20 and 5 each fit in a day; together they make 25, so the refusal names the
    // attendance hours as a whole.
    const struct {
        const char *form;
        std::function<void()> call;
        const char *field;
    } cases[] = {
        {"purchase order, infinite rate", [&] { purchaseOrder(inf); }, "Exchange rate"},
        {"purchase order, NaN rate", [&] { purchaseOrder(nan); }, "Exchange rate"},
        {"purchase order, infinite quantity", [&] { purchaseOrder(1, inf); }, "Quantity"},
        {"purchase order, huge unit cost", [&] { purchaseOrder(1, 1, 1e300); }, "Unit cost"},
        {"purchase order, NaN discount", [&] { purchaseOrder(1, 1, 10, nan); }, "Discount"},
        {"purchase order, NaN tax rate", [&] { purchaseOrder(1, 1, 10, 0, nan); }, "Tax rate"},
        {"sales order, infinite rate", [&] { salesOrder(inf); }, "Exchange rate"},
        {"sales order, NaN discount", [&] { salesOrder(1, 1, 10, nan); }, "Discount"},
        {"reconciliation, infinite opening balance", [&] { reconciliation(inf); }, "Opening balance"},
        {"reconciliation, NaN closing balance", [&] { reconciliation(0, nan); }, "Closing balance"},
        {"labour, infinite hours", [&] { workshop.addLabor(job, std::nullopt, QStringLiteral("Fix"), inf, 10); },
         "Labor hours"},
        {"labour, infinite rate", [&] { workshop.addLabor(job, std::nullopt, QStringLiteral("Fix"), 1, inf); },
         "Labor rate"},
        {"estimate, NaN discount", [&] { workshop.recalculateEstimate(job, nan, 10); }, "Discount"},
        {"estimate, NaN tax rate", [&] { workshop.recalculateEstimate(job, 0, nan); }, "Tax rate"},
        {"estimate sent, infinite tax rate", [&] { workshop.submitEstimate(job, QStringLiteral("Owner"), 0, inf); },
         "Tax rate"},
        {"employee, infinite salary", [&] { employee(inf); }, "Base salary"},
        {"employee, NaN salary", [&] { employee(nan); }, "Base salary"},
        {"employee, infinite rate", [&] { employee(500, inf); }, "Exchange rate"},
        {"employee, infinite daily hours", [&] { employee(500, 1450, inf); }, "Daily hours"},
        {"employee, 25 daily hours", [&] { employee(500, 1450, 25); }, "Daily hours"},
        {"employee, infinite overtime multiplier", [&] { employee(500, 1450, 8, inf); }, "Overtime multiplier"},
        {"attendance, 25 regular hours", [&] { attendance(staff, 25, 0); }, "Regular hours"},
        {"attendance, NaN overtime", [&] { attendance(staff, 8, nan); }, "Overtime hours"},
        {"attendance, 20 + 5 hours", [&] { attendance(staff, 20, 5); }, "Attendance hours"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        // The calls run only here; a message that names a different field fails the case even
        // though the number was refused.
        const QString error = failure(c.call);
        EXPECT_TRUE(error.startsWith(QStringLiteral("argument: ") + QLatin1String(c.field))) << error.toStdString();
    }
    EXPECT_EQ(rows(), before);
}

TEST_F(NumberInputs, NumbersInsideTheirFieldsAreWrittenAsGiven)
{
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT exchange_rate FROM purchase_orders WHERE id = ?"),
                            {purchaseOrder(1450)})
                         .toDouble(),
                     1450);
    salesOrder(1450);
    // An opening balance may be negative, so the sign alone is no reason to refuse it.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT opening_balance FROM bank_reconciliations WHERE id = ?"),
                            {reconciliation(-2500.5, 100)})
                         .toDouble(),
                     -2500.5);
    const qint64 job = ticket();
    workshop.addLabor(job, std::nullopt, QStringLiteral("Fix"), 2.5, 20000);
    // A finite discount or tax rate out of its range is limited, as the estimate has always done.
    const QVariantMap figures = workshop.recalculateEstimate(job, 1e9, 1e6);
    // The tax rate of 1e6 is brought down to 100. The labour is 2.5 * 20000 = 50000, far less than
    // the discount of 1e9, so the total ends at 0 instead of below it, and the tax adds nothing.
    EXPECT_DOUBLE_EQ(figures.value(QStringLiteral("tax_rate")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(figures.value(QStringLiteral("total")).toDouble(), 0);
    // The edges are allowed: no salary, 24 daily hours, a multiplier of 1, and 16 + 8 hours that
    // fill the day exactly. Attendance without hours is accepted as well.
    const qint64 staff = employee(0, 1450, 24, 1);
    attendance(staff, 16, 8);
    attendance(staff, std::nullopt, std::nullopt);
    EXPECT_EQ(count(QStringLiteral("hr_attendance")), 2);
}

} // namespace
