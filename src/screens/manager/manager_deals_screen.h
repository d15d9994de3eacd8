/*
 * Declares a page that holds its own lists of counterparties, deals and entries and offers them
 * through a status filter, a sort key and a search field. Deal figures come from a DealBook made
 * out of the deals and entries together, and the underscored actions take the deal or entry they
 * concern as an argument.
 */
#pragma once

#include "screens/manager/manager_kit.h"
#include "services/database/record_inputs.h"

#include <QWidget>

#include <optional>

class AppState;
class QLineEdit;
class QScrollArea;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The manager's private deal ledger: counterparties, deals and their entries with the deal
// figures, filters and sorting, the details sheet, posting, correction, deletion and the editors.
class ManagerDealsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ManagerDealsScreen(AppState &state, QWidget *parent = nullptr);

    void _load();
    QList<ManagerDeal> _visibleDeals() const;
    std::optional<ManagerCounterparty> _person(qint64 counterpartyId) const;
    QString _statusText(const QString &status) const;
    // Builds a new book from the two lists at each call, so a book taken earlier should be asked
    // for again once the deals or entries change.
    manager_kit::DealBook book() const { return manager_kit::DealBook(m_deals, m_entries); }

    void _details(const ManagerDeal &deal);
    void _setDealStatus(const ManagerDeal &deal, const QString &status);
    void _post(const ManagerDeal &deal, const QString &type);
    void _editEntry(const ManagerDealEntry &entry);
    void _deleteEntry(const ManagerDealEntry &entry);
    void _deleteDeal(const ManagerDeal &deal);
    void _addPerson();
    void _addDeal();
    void _editDeal(const ManagerDeal &deal);

    void setStatusFilter(const QString &status);
    void setSort(const QString &sort);
    void resetFilters();
    QString statusFilter() const { return m_statusFilter; }
    QString sort() const { return m_sort; }
    QLineEdit *searchField() const { return m_search; }
    bool isLoading() const { return m_loading; }
    // The three list getters hand out references to the members, so a caller sees later changes
    // through them and must not keep one beyond the screen.
    const QList<ManagerCounterparty> &counterparties() const { return m_counterparties; }
    const QList<ManagerDeal> &deals() const { return m_deals; }
    const QList<ManagerDealEntry> &entries() const { return m_entries; }
    std::optional<ManagerDeal> deal(qint64 id) const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The catalogue text of the key in the state\'s language.
    QString t(const QString &key) const;
    QString moneyView(double amount) const;
    void rebuild();
    void fillList();
    QWidget *buildHeader();
    QWidget *buildControlBar();
    QWidget *buildCard(const ManagerDeal &deal);
    void error(const QString &text);
    // Reloads the application state and the page after a committed write.
    void afterWrite();
    std::optional<QString> reason(const QString &title);

    AppState &m_state;
    // These two pointers have no default, unlike those below, so the constructor has to set them
    // before anything reads them.
    QScrollArea *m_scroll;
    QLineEdit *m_search;
    QToolButton *m_refresh = nullptr;
    QVBoxLayout *m_list = nullptr;
    // Starts true, so isLoading() already answers true before a first load.
    bool m_loading = true;
    int m_builtColumns = 0;
    int m_builtSide = 0;
    QPushButton *m_floatingNewDeal = nullptr;
    int pageColumns() const;
    int sideInset() const;
    void placeFloatingButton();
    // Filter and sort are plain string keys, so the compiler does not catch a misspelt one.
    QString m_statusFilter = QStringLiteral("all");
    QString m_sort = QStringLiteral("due_desc");
    QList<ManagerCounterparty> m_counterparties;
    QList<ManagerDeal> m_deals;
    QList<ManagerDealEntry> m_entries;
};
