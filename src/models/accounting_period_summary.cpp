/*
 * Turns account balances into the figures of one period and carries those figures to and from a
 * variant map. Ledger balances are summed per group of account codes, with the credit-side groups
 * negated, while the two cash figures are taken from the caller as they are. The map keys that
 * toMap writes are the ones fromMap reads, so a key has to change in both places.
 */
#include "models/accounting_period_summary.h"

#include "models/record_reader.h"

#include <initializer_list>

namespace {

// An account with no entry in the map adds 0, so a period that never touched a code needs no row
// for it.
double sumOf(const QMap<QString, double> &balances, std::initializer_list<const char *> codes)
{
    double sum = 0;
    for (const char *code : codes)
        sum += balances.value(QString::fromLatin1(code), 0.0);
    return sum;
}

} // namespace

AccountingPeriodSummary AccountingPeriodSummary::fromLedgerBalances(
    const QMap<QString, double> &balances, double cashInflow, double cashOutflow)
{
    AccountingPeriodSummary s;
    // Revenue and income accounts carry credit balances, so their figures are the negated balance.
    s.revenue = -sumOf(balances, { "4000" });
    // Returns keep the sign of their debit balance: 50 on account 4100 gives 50, which the profit
    // formulas then subtract.
    s.salesReturns = sumOf(balances, { "4100" });
    // Balances of -30 and -20 give an other income of 50.
    s.otherIncome = -sumOf(balances, { "4900", "4905" });
    s.costOfGoodsSold = sumOf(balances, { "5000" });
    s.operatingExpenses = sumOf(balances, { "6000", "6200", "6210", "6300", "6310" });
    s.otherExpenses = sumOf(balances, { "6100", "6110" });
    s.cashInflow = cashInflow;
    s.cashOutflow = cashOutflow;
    return s;
}

AccountingPeriodSummary AccountingPeriodSummary::fromMap(const QVariantMap &map)
{
    using records::real;
    AccountingPeriodSummary s;
    s.revenue = real(map, "revenue", 0);
    s.salesReturns = real(map, "sales_returns", 0);
    s.otherIncome = real(map, "other_income", 0);
    s.costOfGoodsSold = real(map, "cost_of_goods_sold", 0);
    s.operatingExpenses = real(map, "operating_expenses", 0);
    s.otherExpenses = real(map, "other_expenses", 0);
    s.cashInflow = real(map, "cash_inflow", 0);
    s.cashOutflow = real(map, "cash_outflow", 0);
    return s;
}

QVariantMap AccountingPeriodSummary::toMap() const
{
    return {
        { QStringLiteral("revenue"), revenue },
        { QStringLiteral("sales_returns"), salesReturns },
        { QStringLiteral("other_income"), otherIncome },
        { QStringLiteral("cost_of_goods_sold"), costOfGoodsSold },
        { QStringLiteral("operating_expenses"), operatingExpenses },
        { QStringLiteral("other_expenses"), otherExpenses },
        { QStringLiteral("cash_inflow"), cashInflow },
        { QStringLiteral("cash_outflow"), cashOutflow },
    };
}
