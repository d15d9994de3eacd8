#pragma once

#include "screens/dashboard/dashboard_panels.h"

#include <QDateTime>
#include <QDialog>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class PageRefresh;
class QVBoxLayout;

namespace dashboard_figures {
// Net ÷ revenue as a percent clamped to 0..100; 0 without revenue.
double margin(double net, double revenue);
// Low stock, or more than 0.01 still to collect.
bool needsAttention(double lowStock, double outstanding);
} // namespace dashboard_figures

// The business-day close dialog: counted cash, the typed confirmation and a variance reason.
class BusinessDayCloseDialog : public QDialog
{
    Q_OBJECT

public:
    BusinessDayCloseDialog(const QString &language, const QString &expectedConfirmation, double bookCash,
                           QWidget *parent = nullptr);

    QLineEdit *cashField() const { return m_cash; }
    QLineEdit *confirmationField() const { return m_confirmation; }
    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The counted cash as typed, or -1 when it is not a number.
    double countedCash() const;
    QString typedConfirmation() const;
    QString reason() const;

private:
    QLineEdit *m_cash;
    QLineEdit *m_confirmation;
    QPlainTextEdit *m_reason;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

// Home-shell page 0: today's figures, the executive accounting snapshot, the wallet overview,
// shortcuts into the other pages and the business-day close.
class ReaderLoad;

class DashboardScreen : public QWidget
{
    Q_OBJECT

public:
    enum class SnapshotState { pending, loaded, failed };

    explicit DashboardScreen(AppState &state, std::function<void(int)> openPage, std::function<void()> openNotifications,
                             QWidget *parent = nullptr);
    ~DashboardScreen() override;

    void openPageRequested(int page) { if (m_openPage) m_openPage(page); }
    void openNotificationsRequested() { if (m_openNotifications) m_openNotifications(); }

    // A totals value as a number: numbers as they are, texts without "," parsed, else 0.
    static double _dashboardAmount(const QVariant &value);
    QString currencyView() const;
    void _changeDashboardCurrency(const QString &currency);
    // The wallet overview keeps its own currency: a code without a usable rate is refused.
    QString walletCurrency();
    void _changeWalletCurrency(const QString &currency);
    SnapshotState snapshotState() const { return m_snapshotState; }
    const QVariantMap &snapshot() const { return m_snapshot; }
    // Starts a new snapshot load (shown as pending until it lands).
    void loadExecutiveSnapshot();
    // Reloads the state, then the snapshot.
    void _refreshDashboard();
    void _closeBusinessDay();

    // Today's wallet flows in the view currency, from the movements the state holds (the newest).
    struct TodayFlows
    {
        double inflow = 0;
        double outflow = 0;
        double balanceInView = 0;
    };
    TodayFlows todayFlows() const;

    // The close dialog of a running close flow (tests answer it).
    std::function<void(BusinessDayCloseDialog &)> onCloseDialogShown;

    // Whether this load's integrity run is still being read (its verdict is then the last run's).
    bool integrityPending() const { return m_integrityPending; }

Q_SIGNALS:
    // The snapshot's figures landed (or failed to), its integrity keys telling the last recorded run.
    void snapshotFinished();
    // The integrity run of the load landed in the snapshot and is recorded.
    void integrityFinished();

private:
    void onStateChanged();
    // The view and wallet currencies the page's language starts with.
    void useLanguageCurrencies();
    TodayFlows flowsFrom(const QList<WalletTransaction> &today) const;
    dashboard_panels::WalletDay walletDay() const;
    // Makes the page's widgets, once; showPage() draws the state, the language and the theme
    // into them.
    void buildPage();
    void showPage();
    // The figures every part of a drawing reads: today's wallet movements and the wallet overview.
    void readFigures();
    void drawn();
    QString dual(double amount) const;
    void addHeader();
    void addTicker();
    void addCommandHero();
    void addExecutiveBrief();
    void addLiveStatusStrip();
    void addAttentionCentre();
    void addDeck();
    void addPulse();
    void addWalletOverview();
    void addTodayOverview();
    void addKpis();
    void addAnalytics();
    // The width the panels have inside the page's margins.
    int contentWidth() const;
    void addQuickActions();
    void addStateCards();
    void addRecentInvoices();

    AppState &m_state;
    std::function<void(int)> m_openPage;
    std::function<void()> m_openNotifications;
    QString m_displayCurrency;
    QString m_walletCurrency;
    SnapshotState m_snapshotState = SnapshotState::pending;
    QVariantMap m_snapshot;
    int m_snapshotTicket = 0;
    bool m_wasLoading = false;
    bool m_closing = false;
    QScrollArea *m_scroll = nullptr;
    dashboard_panels::StateCards m_cards;
    TodayFlows m_todayFlows;
    dashboard_figures::WalletSummary m_walletSummary;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_page = nullptr;
    // What the page was last drawn with; a change is drawn from the event loop.
    QString m_drawnLanguage;
    QString m_drawnTheme;
    bool m_drawnLightTheme = true;
    bool m_redrawQueued = false;
    // Draws the page for the state; a reload missed while hidden loads the snapshot again when shown.
    PageRefresh *m_redraw = nullptr;
    bool m_snapshotStale = false;
    // The snapshot is read on a reader beside the window, one read at a time; a load asked for
    // meanwhile reads once that one has landed.
    void readSnapshot(int ticket);
    void landSnapshot(int ticket, const std::function<QVariantMap()> &snapshot);
    void landIntegrity(int ticket, const std::function<QStringList()> &issues);
    ReaderLoad *m_snapshotReader = nullptr;
    // The integrity run of a load is read on a reader of its own beside the figures (it reads the
    // whole history), and lands after them.
    ReaderLoad *m_integrityReader = nullptr;
    QVariantMap m_readSnapshot;
    QStringList m_readIssues;
    std::optional<QStringList> m_landedIssues;
    bool m_integrityPending = false;
};
