#pragma once

#include "models/accounting_period_summary.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <array>
#include <optional>

class AppState;
class PageRefresh;
class QResizeEvent;
class QVBoxLayout;
struct ExpenseRecord;

// Home-shell page 9: the period's ledger figures, collections, receivables ageing, expenses and
// the professional PDF centre.
class ReportsScreen : public QWidget
{
    Q_OBJECT

public:
    enum class Range { today, week, month, all };

    // The figures of the page: ledger ones from the summary, document ones from the records held.
    struct Figures
    {
        double netSales = 0;
        double costOfGoodsSold = 0;
        double totalCosts = 0;
        double netProfit = 0;
        double cashIn = 0;
        double cashOut = 0;
        // Cash before the range and at its end (what the cash boxes hold).
        double cashOpening = 0;
        double cashOnHand = 0;
        int invoiceCount = 0;
        double collected = 0;
        double remainingDues = 0;
        int paidCount = 0;
        int openCount = 0;
        double collectionRate = 0;
        std::array<double, 5> ageing{};
        double overdueAmount = 0;
        int overdueCount = 0;
        QList<const ExpenseRecord *> rangeExpenses;
        double rangeExpensesTotal = 0;
    };

    explicit ReportsScreen(AppState &state, QWidget *parent = nullptr);

    static QDateTime startDate(Range range, const QDateTime &now);
    // `cashBefore`: the cash account before the range (ledger::cashBefore).
    static Figures figures(const AppState &state, const AccountingPeriodSummary &summary, Range range,
                           const QDateTime &now, double cashBefore = 0);

    Range range() const { return m_range; }
    void setRange(Range range);
    QString currencyView() const;
    void chooseCurrency(const QString &code);
    bool hasSummary() const { return m_summary.has_value(); }
    bool hasLoadError() const { return m_loadError; }
    // Loads counted since the page was made (tests).
    int loadCount() const { return m_ticket; }
    // A summary load has been started and has not landed yet.
    bool isLoading() const { return m_loading; }
    void loadAccounting();

Q_SIGNALS:
    void loadFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onStateChanged();
    void rebuild();
    QString view(double amount) const;
    void addHeading();
    void addPdfCentre();

    AppState &m_state;
    Range m_range = Range::month;
    QString m_displayCurrency;
    std::optional<AccountingPeriodSummary> m_summary;
    double m_cashBefore = 0;
    bool m_loadError = false;
    int m_ticket = 0;
    bool m_loading = false;
    bool m_wasLoading = false;
    bool m_accountingStale = false;
    PageRefresh *m_redraw = nullptr;
    QVBoxLayout *m_content = nullptr;
    int m_builtColumns = -1; // columnsKey() of the width the page was last laid out for
};
