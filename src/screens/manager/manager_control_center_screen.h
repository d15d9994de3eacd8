#pragma once

#include "models/audit_records.h"
#include "services/database/record_inputs.h"

#include <QWidget>
#include <functional>

class AppState;
class DatabaseService;
class IdleWatch;
class PageRefresh;
class QLineEdit;
class QResizeEvent;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace manager_kit {
class PinGate;
}

// Home-shell page 18: the manager's control centre behind the manager PIN, with the overview,
// the data control console, the cash-flow control and the audit and security view.
class ManagerControlCenterScreen : public QWidget
{
    Q_OBJECT

public:
    enum class Area { overview, operations, cashflow, audit };

    explicit ManagerControlCenterScreen(AppState &state, QWidget *parent = nullptr);

    void _unlock();
    void _refreshControlData(bool reloadApp = true);
    void lock();
    // The manager's approval the open centre holds: true while its session stays unlocked.
    std::function<bool()> sessionApproval() const;
    // Locks the open session once the program has gone unused for the owner's auto-lock time.
    void lockWhenIdle();
    void setArea(Area area);
    Area area() const { return m_area; }
    bool showsCentre() const;
    bool isLoading() const { return m_loading; }
    manager_kit::PinGate *gate() const { return m_gate; }
    QLineEdit *searchField() const { return m_search; }
    const QList<AdminActionLogRecord> &auditLog() const { return m_auditLog; }
    const QStringList &chainProblems() const { return m_chainProblems; }

    // Figures over the state's lists.
    static int lowStockCount(const AppState &state);
    static int invoicesDue(const AppState &state);
    static int purchasesDue(const AppState &state);
    // What is owed to suppliers in base money: every purchase's due at its rate and what is still
    // owed of the opening balances.
    static double supplierPayables(const AppState &state);
    // The purchases' totals in base money.
    static double purchaseValue(const AppState &state);
    // The figures the overview takes from the ledger: net sales and expenses as the profit-and-loss
    // statement counts them over the whole history, the tax balances from the balance sheet.
    struct LedgerFigures {
        double netSales = 0, expenses = 0, taxPayable = 0, taxRecoverable = 0;
    };
    static LedgerFigures ledgerFigures(DatabaseService &database);
    // Current assets (cash, receivables, stock, recoverable purchase tax) less current liabilities
    // (supplier payables, tax payable).
    static double workingCapital(const AppState &state, const LedgerFigures &ledger);
    struct CashFlow {
        double in = 0, out = 0, expenses = 0;
    };
    static CashFlow cashFlow(const AppState &state);
    // The audit entries whose type, number, action, reason or actor holds the query.
    static QList<AdminActionLogRecord> visibleAudit(const QList<AdminActionLogRecord> &log, const QString &query);
    // "INVOICE • VOID • 17" and the effects column of an audit entry.
    static QString auditTitle(const AdminActionLogRecord &record);
    // The cash effect ("Cash +…"/"Cash -…" in base money) and the stock effect of an entry, each
    // only when above 0.001 either way; cash first.
    struct AuditEffect
    {
        QString name;
        QString text;
        bool positive = true;
    };
    QList<AuditEffect> auditEffects(const AdminActionLogRecord &record) const;

    void _adjustStock(const Product &product);
    void _deletePurchase(const PurchaseRecord &purchase);
    void _editExpense(const ExpenseRecord &expense);
    void _deleteExpense(const ExpenseRecord &expense);
    // Opens a page of another area as a full page; the centre refreshes when it closes.
    void _openModule(const QString &title, QWidget *page);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The catalogue text of the key in the state\'s language.
    QString t(const QString &key) const;
    QString dual(double amount) const;
    void syncView();
    void rebuild();
    void fillArea();
    QWidget *buildHeader();
    QWidget *buildSelector();
    void buildOverview(QVBoxLayout *column);
    void buildOperations(QVBoxLayout *column);
    void buildCashflow(QVBoxLayout *column);
    void buildAudit(QVBoxLayout *column);
    void snack(const QString &text);

    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    IdleWatch *m_idle = nullptr;
    QStackedWidget *m_stack;
    manager_kit::PinGate *m_gate;
    QScrollArea *m_scroll;
    QLineEdit *m_search;
    QVBoxLayout *m_areaColumn = nullptr;
    bool m_loading = false;
    Area m_area = Area::overview;
    int m_builtColumns = 0; // columnsKey() of the width the centre was last laid out for
    QList<AdminActionLogRecord> m_auditLog;
    QStringList m_chainProblems;
    // The ledger's figures of the overview, read when the data change rather than at every
    // rebuild; a failed read keeps the former figures and is reported where it was read.
    LedgerFigures m_ledger;
    bool m_ledgerRead = false;
    void readLedger(bool report);
};
