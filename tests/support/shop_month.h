#pragma once

#include <QDateTime>
#include <QString>

class AppState;
class DatabaseService;

// A month of one of three shops, entered through the services their pages call, with the values
// their owners type:
// - the Kurdish phone shop with a repair counter: opening cash in dinars and dollars, a dollar
//   purchase of phones with their IMEIs and of a spare screen, a dinar purchase of cases, February
//   locked, then in March a cash sale by IMEI, a sale to a credit customer and her payment, the
//   rent, and a repair ticket taken to its service invoice;
// - the Arabic wholesale food trader: opening cash, February locked, then a purchase order, its
//   goods receipt with lots, the supplier bill matched three ways with its freight as landed cost,
//   a supplier payment, a transfer to a second warehouse and a count there that finds a bag
//   missing, the standard tax rate, a sales order delivered and invoiced with tax, its tax document
//   and UBL e-invoice, the customer's payment, an employee's advance and the month's payroll paid,
//   and the electricity bill;
// - the Persian-speaking pharmacy in Erbil: opening cash in dinars and dollars, February locked,
//   then in March a medicine refrigerator bought from the dinar box, a recurring monthly
//   maintenance invoice approved, an ordered delivery of medicines received in lots with their
//   expiry dates and billed, a supplier with an opening balance and a bill of sun cream, sales by
//   the strip and by the box (the earliest-expiring lot first), a taxed sale, a clinic's credit
//   purchase, its return into the lot and its payment, a part-time assistant's advance and
//   payroll, the dollars changed into dinars, the month's depreciation run (dated the month's
//   last day, after today) and the day closed.
//
// The caller holds a FixedClock; the month moves it through February and March 2026 and leaves
// it at `lastDay(shop)`.
namespace shop_month {

enum class Shop { phoneShop, wholesaler, pharmacy };

// The month's figures worked out by hand from what was entered, in dinars, over "this month up
// to today" (what the dashboard and the reports page read).
struct Figures
{
    double sales = 0;       // net of tax and returns
    double expenses = 0;    // as the profit-and-loss statement counts them
    double profit = 0;
    double cash = 0;        // what the cash boxes hold, openings included
    double receivables = 0; // what customers still owe
    double payables = 0;    // what the business still owes its suppliers
    double stock = 0;       // the goods in stock at their cost
    double tax = 0;         // the tax owed on the sales
    // Expenses posted this month on a day after today (a depreciation run through the month's
    // end): in the books' totals, not in "this month up to today".
    double laterExpenses = 0;
};

Figures enter(Shop shop, DatabaseService &database, AppState &state);

// The moment the phone shop's and the wholesaler's month ends at.
QDateTime lastDay();
// The moment the shop's month ends at (the clock stands there afterwards).
QDateTime lastDay(Shop shop);

// The names the owners typed that the tests look for.
QString customerOf(Shop shop);
QString supplierOf(Shop shop);

} // namespace shop_month
