#pragma once

#include "screens/invoices/invoice_centre.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class InvoiceCardDelegate;
class InvoiceListModel;
class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Text;

// Home-shell page 5, the invoice centre: title bar, currency chooser, summary, search, serial
// lookup, filter chips and the list of invoice cards. It writes nothing itself; every action
// starts at the details sheet of an invoice. Opens the requested invoice when it first gets an id
// and whenever the id changes.
class PageRefresh;

class InvoicesScreen : public QWidget
{
    Q_OBJECT

public:
    InvoicesScreen(AppState &state, std::optional<qint64> invoiceId, QWidget *parent = nullptr);
    ~InvoicesScreen() override;

    void setRequestedInvoiceId(std::optional<qint64> invoiceId);
    std::optional<qint64> requestedInvoiceId() const { return m_invoiceId; }
    // How many times an arriving id asked to open an invoice.
    int openRequests() const { return m_openRequests; }

    AppState &appState() const { return m_state; }
    invoice_centre::InvoiceFilter filter() const { return m_filter; }
    void setFilter(invoice_centre::InvoiceFilter filter);
    // The currency in which the summary shows its amounts.
    QString currencyView() const;
    void chooseDisplayCurrency(const QString &code);

    double creditedFor(const InvoiceRecord &invoice) const;
    double customerCreditFor(const InvoiceRecord &invoice) const;
    const invoice_centre::InvoiceListIndex &listIndex();

    // Sheets and actions reached from the page.
    void showInvoiceDetails(const InvoiceRecord &invoice);
    void showFilterSheet();
    void showGlobalAdminHistorySheet();
    // The top bar's report button: opens the sales report (the period sheet, the document, the
    // preview); a test may put another in its place.
    std::function<void(QWidget *context, AppState &state)> openSalesReport;

    // Draws the page again from the state (done on its own after every reload).
    void refresh();

    // For tests and the sheets.
    QLineEdit *searchField() const { return m_search; }
    QListView *listView() const { return m_list; }
    InvoiceListModel *listModel() const { return m_model; }
    QPushButton *filterChip(invoice_centre::InvoiceFilter filter) const;
    QWidget *serialPanel() const { return m_serialPanel; }
    QWidget *summaryCard() const { return m_summaryHost; }
    Text *titleSubtitle() const { return m_subtitle; }
    Text *resultCount() const { return m_resultCount; }
    QWidget *emptyState() const { return m_empty; }
    QToolButton *topButton(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void rebuildIndexIfStale();
    void scheduleRefresh();
    void refreshHeader();
    void refreshSummary();
    void refreshSerialPanel();
    void refreshChips();
    void refreshList();
    void openRequestedInvoice();
    void openRow(int listRow);

    AppState &m_state;
    std::optional<qint64> m_invoiceId;
    int m_openRequests = 0;
    invoice_centre::InvoiceFilter m_filter = invoice_centre::InvoiceFilter::all;
    QString m_displayCurrency;
    invoice_centre::InvoiceListIndex m_index;
    bool m_indexStale = true;
    bool m_refreshQueued = false;
    PageRefresh *m_redraw = nullptr;

    Text *m_subtitle = nullptr;
    QWidget *m_currencyHost = nullptr;
    QVBoxLayout *m_currencyLayout = nullptr;
    QWidget *m_summaryHost = nullptr;
    QVBoxLayout *m_summaryLayout = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_serialPanel = nullptr;
    QVBoxLayout *m_serialLayout = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QList<QPushButton *> m_chips;
    Text *m_resultCount = nullptr;
    QListView *m_list = nullptr;
    InvoiceListModel *m_model = nullptr;
    InvoiceCardDelegate *m_delegate = nullptr;
    QWidget *m_empty = nullptr;
    QList<QToolButton *> m_topButtons;
};
