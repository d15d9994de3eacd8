#pragma once

#include "models/sales_records.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class LazyRows;
class QPushButton;
class QVBoxLayout;

// Home-shell page 11, the collection centre: what customers still owe, the payment editor and the
// history of received payments with their receipt vouchers.
class PageRefresh;

class PaymentsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit PaymentsScreen(AppState &state, std::function<void()> onBack, QWidget *parent = nullptr);
    // Runs the back action the opener gave, else closes the page when it stands above another.
    void onBackRequested();

    // Opens the payment editor over the invoices open now, with the given invoice as target.
    void _showRecordPayment(const std::optional<InvoiceRecord> &invoice = std::nullopt);
    // Reprints the cash receipt voucher of one stored payment.
    void _openPaymentPdf(const PaymentRecord &payment);
    void setFilter(const QString &filter);
    QString filter() const { return m_filter; }

protected:
    void showEvent(QShowEvent *event) override;
    // Leaving the page lets its history filter go: it opens again on "all".
    void hideEvent(QHideEvent *event) override;

private:
    bool canGoBack() const;
    void rebuild();
    QWidget *header(QWidget *parent, bool anyOutstanding);
    QWidget *banner(QWidget *parent, bool anyOutstanding);
    QWidget *hero(QWidget *parent, double collected, double outstanding, int count);
    QWidget *outstandingCard(const InvoiceRecord &invoice, double due, QWidget *parent);
    QWidget *paymentTile(const PaymentRecord &payment, bool voided, QWidget *parent);

    AppState &m_state;
    std::function<void()> m_onBack;
    QString m_filter;
    // The open invoices and the history, every row listed, each card made as it nears the screen.
    QPointer<LazyRows> m_outstandingRows;
    QPointer<LazyRows> m_historyRows;
    bool m_historyFilterChanged = false;
    bool m_filterLeft = false;
    QVBoxLayout *m_holder = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QPushButton> m_back;
    PageRefresh *m_redraw = nullptr;
};
