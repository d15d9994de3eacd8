#pragma once

#include "models/accounting_period_summary.h"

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

} // namespace statement_figures
