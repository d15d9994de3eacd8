#pragma once

#include "models/party_records.h"

#include <QPointer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class LazyRows;
class PageRefresh;
class QLineEdit;
class QVBoxLayout;

// Home-shell page 4: the active customers with their add and edit paths.
class CustomersScreen : public QWidget
{
    Q_OBJECT

public:
    explicit CustomersScreen(AppState &state, QWidget *parent = nullptr);

    // The customer editor sheet: the finished customer, or none when it was cancelled.
    std::optional<Customer> _openCustomerEditor(QWidget *context, const std::optional<Customer> &customer = std::nullopt);
    // Adds a customer through the editor, stores it and reloads.
    void _add();
    // Edits a stored customer through the editor, updates it and reloads.
    void _edit(const Customer &customer);
    // Archives a stored customer after a confirmation, and reloads.
    void _delete(const Customer &customer);
    // Pushes the account statement of the customer.
    void openStatement(const Customer &customer);
    // Opens the collection sheet on the customer's oldest open invoice; nothing when the customer
    // owes nothing on an invoice.
    void collect(const Customer &customer);
    // Whether the customer has an open invoice to collect against.
    bool canCollect(const Customer &customer) const;
    // The credit line of a card in the interface language.
    static QString creditLine(const Customer &customer);

    // The customers shown under the current search text.
    QList<Customer> visibleCustomers() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void readOpenDebts();
    // Open invoice debt per customer id and currency (own unit), read when the records change.
    QHash<qint64, QMap<QString, double>> m_openDebts;
    // The customers with an invoice the collection sheet would offer.
    QSet<qint64> m_collectable;
    void rebuild();
    // Runs the write, then the reload, and tells the outcome.
    void store(const std::function<void()> &write, const QString &done, const QString &failedLeadIn);
    QWidget *customerCard(const Customer &customer, QWidget *parent);

    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    QString m_query;
    QPointer<LazyRows> m_rows;
    bool m_queryChanged = false;
    bool m_busy = false;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QPointer<QWidget> m_list;
    class Text *m_subtitle = nullptr;
};
