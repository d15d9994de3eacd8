#pragma once

#include <QDateTime>
#include <QString>

class AppState;
class DatabaseService;

// A month of one of two shops, entered through the services their pages call, with the values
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
//   and the electricity bill.
//
// The caller holds a FixedClock; the month moves it through February and March 2026 and leaves
// it at `lastDay()`.
namespace shop_month {

enum class Shop { phoneShop, wholesaler };

// The month's figures worked out by hand from what was entered, in dinars.
struct Figures
{
    double sales = 0;       // net of tax and returns
    double expenses = 0;    // as the profit-and-loss statement counts them
    double profit = 0;
    double cash = 0;        // what the cash boxes hold, openings included
    double receivables = 0; // what customers still owe
    double payables = 0;    // what the business still owes its suppliers
};

Figures enter(Shop shop, DatabaseService &database, AppState &state);

// The moment the month ends at (the clock stands there afterwards).
QDateTime lastDay();

// The names the owners typed that the tests look for.
QString customerOf(Shop shop);
QString supplierOf(Shop shop);

} // namespace shop_month
