#pragma once

#include "models/party_records.h"
#include "models/sales_records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class AppState;
class CappedLabel;
class PageRefresh;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class Text;

namespace sold_sales {

// The amount at the invoice's rate (1 when not positive), "1,250 USD".
QString invoiceMoney(const InvoiceRecord &invoice, double amount);
// Same calendar day in each moment's own calendar.
bool sameDay(const QDateTime &a, const QDateTime &b);

struct Summary
{
    double total = 0;
    double paid = 0;
    double due = 0;
    int count = 0;
    int today = 0;
};

// The live invoices of the state, newest first, with their reducing credits and customers looked up
// once; filters and searches run over it.
class Archive
{
public:
    Archive(const QList<InvoiceRecord> &invoices, const QList<CreditNoteRecord> &creditNotes,
            const QList<Customer> &customers);

    // Total − paid − reducing credits, never below 0.
    double dueFor(const InvoiceRecord &invoice) const;
    double creditFor(const InvoiceRecord &invoice) const;
    const Customer *customerFor(const InvoiceRecord &invoice) const;
    Summary summary(const QDateTime &now) const;
    // filter: "all", "today", "paid" or "due"; search: compared trimmed and lower-cased.
    QList<const InvoiceRecord *> shown(const QString &filter, const QString &search, const QDateTime &now) const;
    const QList<InvoiceRecord> &invoices() const { return m_invoices; }

private:
    QList<InvoiceRecord> m_invoices;
    QHash<qint64, double> m_credits;
    QHash<qint64, qsizetype> m_customerIndex;
    QList<Customer> m_customers;
};

// The shown invoices as list rows (the card delegate paints them).
class InvoiceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { InvoiceRole = Qt::UserRole + 1, DueRole, PhoneRole };

    void reset(const Archive *archive, QList<const InvoiceRecord *> rows);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const InvoiceRecord *invoiceAt(int row) const { return m_rows.value(row); }

private:
    const Archive *m_archive = nullptr;
    QList<const InvoiceRecord *> m_rows;
};

} // namespace sold_sales

// Home-shell page 17: every live sales invoice, newest first, with headline figures, search,
// filters and the details sheet of each invoice.
class SoldSalesScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SoldSalesScreen(AppState &state, QWidget *parent = nullptr);
    ~SoldSalesScreen() override;

    QLineEdit *searchField() const { return m_search; }
    QString filterKey() const { return m_filter; }
    void setFilterAll() { setFilter(QStringLiteral("all")); }
    void setFilterPaid() { setFilter(QStringLiteral("paid")); }
    void setFilterDue() { setFilter(QStringLiteral("due")); }
    void setFilter(const QString &key);
    QListView *list() const { return m_list; }
    const sold_sales::InvoiceListModel &model() const { return *m_model; }
    QString foundText() const;
    const sold_sales::Summary &summary() const { return m_summary; }

    void _openInvoice(const InvoiceRecord &invoice);
    void refresh();

protected:
    void changeEvent(QEvent *event) override;

private:
    void _rebuildArchive();
    void _showHero();

    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    std::unique_ptr<sold_sales::Archive> m_archive;
    sold_sales::InvoiceListModel *m_model;
    sold_sales::Summary m_summary;
    QString m_filter = QStringLiteral("all");
    QLineEdit *m_search = nullptr;
    QListView *m_list = nullptr;
    QStackedWidget *m_listOrEmpty = nullptr;
    Text *m_subtitleCount = nullptr;
    Text *m_found = nullptr;
    QLabel *m_heroTotal = nullptr;
    QList<CappedLabel *> m_heroValues;
    QList<QPushButton *> m_chips;
    QAction *m_clearSearch = nullptr;
    bool m_archiveStale = true;
};
