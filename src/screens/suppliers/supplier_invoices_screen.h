#pragma once

#include "models/party_records.h"
#include "models/purchase_records.h"

#include "widgets/kept_widgets.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QScrollArea;
class PageRefresh;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QVBoxLayout;

// The register of saved supplier receipts: per-currency totals, filter, sort, search and a
// compact view, with the full view, PDF, share, payment, correction and administrative delete of
// each receipt. Home-shell page 19.
class SupplierInvoicesScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SupplierInvoicesScreen(AppState &state, QWidget *parent = nullptr);

    QString filter() const { return m_filter; }
    QString sort() const { return m_sort; }
    bool compact() const { return m_compact; }
    bool busy() const { return m_busy; }
    void setFilterAll() { setFilter(QStringLiteral("all")); }
    void setFilterDue() { setFilter(QStringLiteral("due")); }
    void setFilterPaid() { setFilter(QStringLiteral("paid")); }
    void setFilter(const QString &filter);
    void setSort(const QString &sort);
    void setCompact(bool compact);

    QList<PurchaseRecord> _filteredPurchases() const;
    static int _dueCount(const QList<PurchaseRecord> &purchases);
    static QString _currencySummary(const QList<PurchaseRecord> &purchases,
                                    const std::function<double(const PurchaseRecord &)> &amount);
    static QString _amount(const PurchaseRecord &purchase, double value);
    std::optional<Supplier> supplierOf(const PurchaseRecord &purchase) const;

    QList<PurchaseItem> _items(const PurchaseRecord &purchase) const;
    void _open(const PurchaseRecord &purchase);
    void _previewPdf(const PurchaseRecord &purchase);
    void _sharePdf(const PurchaseRecord &purchase);
    void _pay(const PurchaseRecord &purchase);
    void _edit(const PurchaseRecord &purchase);
    void _delete(const PurchaseRecord &purchase);
    void _newPurchase();
    void _openProducts();
    void _openSuppliers();
    // Runs the action under the busy flag; its failure is shown with its full text.
    void _run(const std::function<void()> &action);

    void refresh();
    // The result count and the cards only, for a new search text; cards of the last refresh are reused.
    void refreshResults();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The metric tiles to a row at the page's width.
    int metricColumns() const;
    QList<const PurchaseRecord *> filteredRecords() const;
    QWidget *receiptCard(const PurchaseRecord &purchase);

    void afterPage();
    // Makes the next page of cards once the last card made comes near the view.
    void topUpCards();

    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    QString m_filter = QStringLiteral("all");
    QString m_sort = QStringLiteral("newest");
    bool m_compact = false;
    bool m_busy = false;
    int m_builtColumns = 0; // metricColumns() when the page was last laid out
public:
    // Cards are made a page at a time as they come near the view; the search, filter and sort
    // start again at one page.
    static constexpr int kPage = 60;

private:
    int m_shownLimit = kPage;
    bool m_moreCards = false;
    QPointer<QWidget> m_lastCard;
    QPointer<QScrollArea> m_cardArea;

    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_header = nullptr;
    QGridLayout *m_metrics = nullptr;
    QVBoxLayout *m_controls = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QVBoxLayout *m_resultLine = nullptr;
    // Receipt cards by purchase id, built once per refresh and reused while the search changes.
    KeptWidgets m_cardCache;
    QList<QPushButton *> m_headerButtons;
};
