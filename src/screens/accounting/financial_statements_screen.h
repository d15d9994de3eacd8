#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AppState;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The accounting page (home-shell page 16): it brings the ledger up to date, refuses to show
// figures while the ledger fails its integrity validation, and shows the statements, the trial
// balance and the latest journals in the display currency the user picks. While the manager or
// control centre is unlocked its control bar leads to the manual journal, the new account, the
// period and fiscal-year controls, the accounting centre and the subsidiary ledger.
//
// The load runs as a chain of steps on the event loop, so the loading card is painted and the
// window keeps answering between them; a new load replaces the running one, whose outcome is
// ignored.
class FinancialStatementsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit FinancialStatementsScreen(AppState &state, QWidget *parent = nullptr);
    ~FinancialStatementsScreen() override;

    // Everything one load read, each row a fresh map.
    struct FinancialData
    {
        QMap<QString, double> statements;
        QList<QVariantMap> trialBalance;
        QList<QVariantMap> journals;
        QList<QVariantMap> vizivoro;
        QList<QVariantMap> periodLocks;
    };
    enum class LoadStatus { notStarted, running, failed, finished };

    LoadStatus loadStatus() const { return m_status; }
    bool isLoading() const { return m_status == LoadStatus::running || m_status == LoadStatus::notStarted; }
    const std::optional<FinancialData> &data() const { return m_data; }
    // The failure's full text, kind prefix included.
    QString loadError() const { return m_error; }
    bool repairing() const { return m_repairing; }

    // Starts a new load and redraws at once; `done` gets the failure text (empty on success)
    // when this load ends.
    void refresh(std::function<void(const QString &error)> done = {});

    QString displayCurrency() const { return m_displayCurrency; }
    // The currency actually used for amounts.
    QString currencyView() const;
    // A base-currency amount in the currency view.
    QString money(double amount) const;
    QString accountingActor() const;
    void setDisplayCurrency(const QString &code);
    void setActiveOnly(bool activeOnly);
    bool activeOnly() const { return m_activeOnly; }
    QLineEdit *searchField() const { return m_searchField; }

    // Period and fiscal-year controls.
    void showPeriodControls();
    void closeNewPeriod();
    void reopenPeriod(const QVariantMap &lock);
    void closeFiscalYear();
    void reopenFiscalYear(const QVariantMap &close);
    // Manual journal, new account, reversal and repair.
    void showManualJournal();
    void showAddAccount();
    void reverseJournal(const QVariantMap &journal);
    void runIntegrityRepair();
    void openAccountingCenter();
    void openSubsidiaryLedger();

    // Seams the application and tests may replace.
    // The date range of a new period, or nothing when cancelled.
    std::function<std::optional<std::pair<QDate, QDate>>(const QDate &from, const QDate &to)> pickDateRange;
    // The manager PIN typed by the user, or nothing when cancelled.
    std::function<std::optional<QString>()> askManagerPin;
    // Shows a page of its own (by default pushed on the window's navigator, else a window).
    std::function<void(QWidget *page)> showPage;
    // The subsidiary ledger page; the button says so when none is given.
    std::function<QWidget *(AppState &)> subsidiaryLedgerPage;

Q_SIGNALS:
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void runLoadStep(int generation, int step);
    void finishLoad(int generation, const QString &error);
    void rebuild();
    bool unlockedCentre() const;
    void rebuildJournals();
    QWidget *buildPage(QWidget *parent);
    void detachSearchField();
    QString _l(const QString &ku, const QString &ar, const QString &fa, const QString &en,
               const QString &tr = {}) const;
    void message(const QString &text, bool error = false);
    // Runs a write, then refreshes, then shows the success text; a failure shows its full text.
    void runAction(const std::function<void()> &write, const QString &success);
    std::optional<QString> promptManagerPin();
    std::optional<std::pair<QDate, QDate>> promptDateRange(const QDate &from, const QDate &to);

    AppState &m_state;
    LoadStatus m_status = LoadStatus::notStarted;
    int m_generation = 0;
    std::optional<FinancialData> m_data;
    FinancialData m_pending;
    QString m_error;
    QList<std::function<void(const QString &)>> m_waiting;
    bool m_repairing = false;
    bool m_drawnUnlocked = false; // the controls bar was drawn for an unlocked centre
    bool m_checkingPin = false; // a reversal's manager PIN is hashing
    bool m_activeOnly = true;
    QString m_search;
    QString m_displayCurrency;
    QPointer<QLineEdit> m_searchField;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_column;
    QPointer<QWidget> m_journalHost;
};
