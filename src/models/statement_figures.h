#pragma once

#include "models/accounting_period_summary.h"

#include <cmath>

// The figures that every page and report names sales, expenses and cash on hand, as the
// financial statements define them, so that one name never stands for two amounts.
namespace statement_figures {

// Sales net of tax (the tax is owed, never earned) and of returns.
inline double netSales(const AccountingPeriodSummary &summary)
{
    return summary.revenue - summary.salesReturns;
}

// Operating and other expenses: recorded expenses, payroll, depreciation, maintenance, wallet
// shortfalls. Money paid out for stock or to suppliers is no expense.
inline double expenses(const AccountingPeriodSummary &summary)
{
    return summary.operatingExpenses + summary.otherExpenses;
}

// The cash account at the period's end, which is what the cash boxes hold: the cash before the
// period (openings included) plus the period's cash in less its cash out.
inline double cashOnHand(const AccountingPeriodSummary &summary, double cashBefore)
{
    return cashBefore + summary.cashInflow - summary.cashOutflow;
}

// How far a month's figure moved from the month before, as a percent of the size of the month
// before: a loss of 50 after a profit of 50 is -200, a profit of 50 after a loss of 50 is +200.
// From a month at nothing, a rise reads +100 and a fall (a loss, more returns than sales) -100;
// nothing after nothing is 0.
inline double growthPercent(double current, double previous)
{
    if (std::abs(previous) > 0.0001)
        return (current - previous) / std::abs(previous) * 100.0;
    if (std::abs(current) <= 0.0001)
        return 0;
    return current > 0 ? 100.0 : -100.0;
}

} // namespace statement_figures
