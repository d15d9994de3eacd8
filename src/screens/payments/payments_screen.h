#pragma once

#include "models/sales_records.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QVBoxLayout;

// Home-shell page 11, the collection centre: what customers still owe, the payment editor and the
// history of received payments with their receipt vouchers.
class PageRefresh;

class PaymentsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit PaymentsScreen(AppState &state, std::function<void()> onBack, QWidget *parent = nullptr);
    // Runs the onBack callback the shell gave.
    void onBackRequested() { if (m_onBack) m_onBack(); }

    // Opens the payment editor over the invoices open now, with the given invoice as target.
    void _showRecordPayment(const std::optional<InvoiceRecord> &invoice = std::nullopt);
    // Reprints the cash receipt voucher of one stored payment.
    void _openPaymentPdf(const PaymentRecord &payment);
    void setFilter(const QString &filter);
    // The history and the open invoices are drawn this many rows at a time ("Show more").
    static constexpr int kPage = 50;
    QString filter() const { return m_filter; }

    // What opens the payments report; the report button is disabled while none is set.
    void setOpenPaymentsReport(std::function<void()> open);

private:
    void rebuild();
    QWidget *header(QWidget *parent, bool anyOutstanding);
    QWidget *banner(QWidget *parent, bool anyOutstanding);
    QWidget *hero(QWidget *parent, double collected, double outstanding, int count);
    QWidget *outstandingCard(const InvoiceRecord &invoice, double due, QWidget *parent);
    QWidget *paymentTile(const PaymentRecord &payment, bool voided, QWidget *parent);

    AppState &m_state;
    std::function<void()> m_onBack;
    std::function<void()> m_openReport;
    QString m_filter;
    int m_outstandingShown = kPage;
    int m_historyShown = kPage;
    QVBoxLayout *m_holder = nullptr;
    QPointer<QWidget> m_content;
    PageRefresh *m_redraw = nullptr;
};
