#pragma once

#include "services/database/record_inputs.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

class AppState;
class IdleWatch;
class PageRefresh;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace manager_kit {
class PinGate;
}

// Home-shell page 21: the owner's private manager area behind the manager PIN. Locked it shows
// the PIN gate; unlocked, the hub with the private figures, the command deck and the portfolio.
class ManagerCenterScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ManagerCenterScreen(AppState &state, QWidget *parent = nullptr);

    // The hub's figures from the state's manager data and the page's lists.
    struct Figures {
        double funds = 0, inflow = 0, outflow = 0, net = 0, loan = 0;
        double earned = 0, received = 0, paid = 0, outstanding = 0, rate = 0;
        int active = 0, closed = 0, total = 0;
    };
    static Figures figures(const AppState &state, const QList<ManagerDeal> &deals,
                           const QList<ManagerDealEntry> &entries);

    void _unlock();
    void _refresh(bool reloadApp = true);
    void lock();
    // Locks the open session once the program has gone unused for the owner's auto-lock time
    // (a till left alone keeps no vault open); a timer asks every few seconds.
    void lockWhenIdle();

    bool isLoading() const { return m_loading; }
    bool showsHub() const;
    manager_kit::PinGate *gate() const { return m_gate; }
    const QList<ManagerCounterparty> &counterparties() const { return m_counterparties; }
    const QList<ManagerDeal> &deals() const { return m_deals; }
    const QList<ManagerDealEntry> &entries() const { return m_entries; }
    // Opens the vault or the ledger as a full page; the hub refreshes when it closes.
    void openFinance(const QString &title);
    void openDeals(const QString &title);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The catalogue text of the key in the state\'s language.
    QString t(const QString &key) const;
    void syncView();
    void rebuildHub();
    // Closes the pages opened from the hub that are still open.
    void closeOpenedPages();
    QWidget *buildHeader(const Figures &f);
    QWidget *buildPortfolio();
    void errorBar(const QString &text);

    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    QStackedWidget *m_stack;
    manager_kit::PinGate *m_gate;
    QScrollArea *m_hub;
    QToolButton *m_refreshButton = nullptr;
    bool m_loading = false;
    int m_builtWidthBucket = -1;
    IdleWatch *m_idle = nullptr;
    QList<QPointer<QWidget>> m_opened;
    QList<ManagerCounterparty> m_counterparties;
    QList<ManagerDeal> m_deals;
    QList<ManagerDealEntry> m_entries;
};
