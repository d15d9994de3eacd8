/*
 * Holds the figures of one period as plain doubles and derives the profit totals on each call, so
 * a total cannot go stale when a field changes. The cash figures enter none of the totals.
 */
#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

// Profit-and-loss figures of one period, built from ledger balances (debit minus credit, major
// units) of the chart's accounts.
struct AccountingPeriodSummary
{
    double revenue = 0;
    double salesReturns = 0;
    double otherIncome = 0;
    double costOfGoodsSold = 0;
    double operatingExpenses = 0;
    double otherExpenses = 0;
    double cashInflow = 0;
    double cashOutflow = 0;

    static AccountingPeriodSummary fromLedgerBalances(
        const QMap<QString, double> &balances, double cashInflow, double cashOutflow);
    static AccountingPeriodSummary fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    double grossProfit() const { return revenue - salesReturns - costOfGoodsSold; }
    double totalCosts() const { return costOfGoodsSold + operatingExpenses + otherExpenses; }
    // Revenue 1000, returns 50, goods sold 600, other income 20, operating expenses 100 and other
    // expenses 10 give 260.
    double netProfit() const
    {
        return revenue - salesReturns - costOfGoodsSold + otherIncome
            - (operatingExpenses + otherExpenses);
    }
    // Compares doubles exactly, so a rounding difference makes two summaries unequal.
    bool operator==(const AccountingPeriodSummary &) const = default;
};
