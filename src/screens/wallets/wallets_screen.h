#pragma once

#include "services/database/record_inputs.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class PageRefresh;
class QScrollArea;
class QVBoxLayout;

// The wallets and cashboxes page (home-shell page 13): one currency at a time, its wallets and
// total, the currency position centre, today's dashboard, the movement history and every wallet
// operation.
class WalletsScreen : public QWidget
{
    Q_OBJECT

public:
    // Without a back callback the back button is disabled.
    explicit WalletsScreen(AppState &state, std::function<void()> goHome, QWidget *parent = nullptr);

    // Runs the goHome callback the shell gave.
    void goHomeRequested()
    {
        if (m_goHome)
            m_goHome();
    }

    std::optional<qint64> selectedWalletId() const { return m_selectedWalletId; }
    QString displayCurrency() const { return m_displayCurrency; }
    QString _currencyView() const;
    // Makes the currency the view currency and clears the selection.
    void chooseCurrency(const QString &code);
    // Selects the wallet, or clears the selection when it is the selected one.
    void tapWallet(qint64 walletId);
    void clearSelection();

    void _transaction(bool transfer);
    void _addWallet();
    // The opening balance of the selected wallet, else of the first cashbox of the view currency.
    void _openingBalance();
    void _editManualTransaction(const WalletTransaction &movement);
    void _deleteManualTransaction(const WalletTransaction &movement);
    void _adjustTransaction(const WalletTransaction &movement);
    void _reconcileCashbox();
    void _exchangeCash();
    void _openExpenseFromWallet();
    void refresh();

Q_SIGNALS:
    // The wallet statement PDF was asked for.
    void walletReportRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString lang() const;
    QWidget *buildHeader();
    QWidget *buildBalanceCard(const QList<WalletAccount> &viewWallets, double total);
    QWidget *buildPositionCentre();
    QWidget *buildDashboard(double total);
    QWidget *buildWalletTile(const WalletAccount &wallet);
    QWidget *buildSelectedBanner(const WalletAccount &wallet);
    QWidget *buildMovementTile(const WalletTransaction &movement);
    void message(const QString &text);

    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    std::function<void()> m_goHome;
    std::optional<qint64> m_selectedWalletId;
    // The history is drawn this many movements at a time ("Show more"); a new view starts again.
    static constexpr int kHistoryPage = 60;
    int m_historyShown = kHistoryPage;
    QString m_displayCurrency;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_content;
};
