#pragma once

#include "models/sales_records.h"
#include "models/cash_records.h"
#include "models/purchase_records.h"
#include "services/database/report_records.h"

#include <QHash>
#include <QMap>
#include <QVariantMap>

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class AppState;
class QFrame;

// The figures behind the dashboard panels, kept apart from the drawing so they can be checked.
namespace dashboard_figures {

// Received ÷ revenue clamped to 0..1; 0 without revenue.
double collectionRate(double received, double revenue);
// Net wallet movement ÷ inflow clamped to 0..1; 0 without inflow.
double walletRatio(double inflow, double outflow);
// The wallets are in good shape when neither the balance nor today's net is negative.
bool walletsHealthy(double inflow, double outflow, double balance);
// Seven daily values, oldest first; any other count gives seven zeros.
QList<double> sevenDays(const QList<double> &values);
// Bar heights as fractions of the full height: value ÷ max clamped to 0.04..1, 0.04 without a
// positive maximum.
QList<double> barHeights(const QList<double> &values);
// The Kurdish initial of the weekday under a bar: Saturday "ش" … Friday "ه".
QString weekdayInitial(const QDate &date);
// The bell's badge: nothing at 0, the count itself up to 99, "99+" from 100.
QString badgeText(int count);
// The header's caption: "dd/MM/yyyy  •  " and the page's words for the management dashboard.
QString headerCaption(const QDate &day);
// An invoice counts as paid when at most 0.01 of its total is open.
bool invoicePaid(const InvoiceRecord &invoice);
// The invoice total in its own currency (a rate of 0 or less counts as 1).
double invoiceNativeTotal(const InvoiceRecord &invoice);
// What is left to pay on the purchases, in base money: the sum of their totals less the sum of
// their paid amounts, each at its purchase's rate, never below 0.
double purchasesRemaining(const QList<PurchaseRecord> &purchases);
// The payable ageing with what the suppliers still owe of their opening balances (base money, by
// supplier). An opening balance stands before the first document, so each one still owed counts
// as one overdue document of the oldest bucket.
QVariantMap withOpeningDebts(QVariantMap aging, const QHash<qint64, double> &openingDebts);

// The ageing bar's five shares ("current", "1_30", "31_60", "61_90", "90_plus"): each amount ÷
// total × 100 rounded, kept within 1..100; all 1 without a positive total.
QList<int> agingShares(const QVariantMap &aging);

// The wallet overview of one currency, in that currency's own unit except the base total.
struct WalletSummary
{
    double available = 0;
    double inflow = 0;
    double outflow = 0;
    double net = 0;
    double baseTotal = 0;
    int walletCount = 0;
};
// The movements of the list dated on the local day `today` whose currency is exactly `currency`.
QList<WalletTransaction> movementsOfDay(const QList<WalletTransaction> &movements, const QString &currency,
                                        const QDate &today);
// `balances` are the wallets' own-currency balances, `baseBalances` their base values at
// historical rates; `today` are the day's movements in the currency (movementsOfDay).
WalletSummary walletSummary(const QList<WalletAccount> &wallets, const QMap<qint64, double> &balances,
                            const QMap<qint64, double> &baseBalances, const QList<WalletTransaction> &today,
                            const QString &currency);

} // namespace dashboard_figures

// The seven-day bar chart of the sales analytics: bars on a common baseline, blue at the foot to
// gold at the top, today's bar (the last) stronger, the weekday initial under each.
class SalesBars : public QWidget
{
    Q_OBJECT

public:
    SalesBars(const QList<double> &values, const QDate &today, QWidget *parent = nullptr);
    void setDays(const QList<double> &values, const QDate &today);
    const QList<double> &heights() const { return m_heights; }
    QSize sizeHint() const override { return {320, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> m_heights;
    QDate m_today;
};

// The ageing bar: five segments in reading order, wide as their shares; the first green, the last
// red, the middle three the panel's colour at growing strength.
class AgingBar : public QWidget
{
    Q_OBJECT

public:
    explicit AgingBar(QWidget *parent = nullptr);
    void setShares(const QList<int> &shares, const QColor &accent);
    const QList<int> &shares() const { return m_shares; }
    QSize sizeHint() const override { return {240, 12}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> m_shares{1, 1, 1, 1, 1};
    QColor m_accent;
};

// A ring filled to a ratio (0..1) with a text inside: the executive brief's margin gauge.
class RingGauge : public QWidget
{
    Q_OBJECT

public:
    explicit RingGauge(QWidget *parent = nullptr);
    void setValue(double ratio, const QString &text, const QColor &color);
    double ratio() const { return m_ratio; }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_ratio = 0;
    QString m_text;
    QColor m_color;
};

// The panels of the dashboard. Each is made once and reads its figures, which the dashboard has
// already computed, at every drawing of the page; `money` turns a base amount into the
// dashboard's money text.
namespace dashboard_panels {

using Money = std::function<QString(double)>;
template<class Figures>
using Source = std::function<Figures()>;

// Today's wallet figures in the dashboard's view currency, from every movement of the day.
struct WalletDay
{
    double inflow = 0;
    double outflow = 0;
    double balance = 0;
};
struct SalesWeek
{
    double revenue = 0;
    double net = 0;
    // Oldest first; the last is today.
    QList<double> days;
    QDate today;
};
struct CashFigures
{
    double revenue = 0;
    double costs = 0;
    double received = 0;
    double outstanding = 0;
};
struct HealthFigures
{
    double stockValue = 0;
    double invoices = 0;
    double lowStock = 0;
    double outstanding = 0;
};

QWidget *todayOverview(QWidget *parent, Source<WalletDay> day, Money money, std::function<void()> open);
// `window`, when given, names the days the amount covers under its label.
QFrame *kpiCard(QWidget *parent, const QString &kurdishLabel, const QString &badge, Source<QString> value, char16_t icon,
                const QColor &accent, Source<QString> window = {});
QFrame *salesAnalytics(QWidget *parent, Source<SalesWeek> week, Money money);
// `width` is the width the panel has; its tiles stand in two columns from 430.
QFrame *cashFlow(QWidget *parent, Source<CashFigures> figures, Money money, Source<int> width);
QFrame *businessHealth(QWidget *parent, Source<HealthFigures> figures, Money money, Source<int> width,
                       std::function<void()> openStock);
// The six newest invoices that are not voided, each in its own currency with PAID or DUE; the
// list is read at every drawing and a row is made or dropped only when their number changes.
QWidget *recentInvoices(QWidget *parent, const QList<InvoiceRecord> &invoices, std::function<void()> openInvoices);

// The module grid's column count for its width: 9 from 1450, 8 from 1200, 7 from 980, 6 from 760,
// 5 from 600, else 4.
int quickActionColumns(int width);
// Every visible module of the registry as a tile, in the language `language` gives; a tap opens
// its page.
QWidget *quickActions(QWidget *parent, Source<QString> language, Source<int> width, std::function<void(int)> openPage);

// The cards that read the state themselves: supplier invoices, supplier debt, supplier return,
// warranty check, the wallet summary, sold sales and the
// manager centre. Each opens its page when tapped.
struct StateCards
{
    QWidget *supplierInvoices = nullptr;
    QWidget *supplierDebt = nullptr;
    QWidget *supplierReturn = nullptr;
    QWidget *warranty = nullptr;
    QWidget *wallets = nullptr;
    QWidget *soldSales = nullptr;
    QWidget *manager = nullptr;
};
StateCards stateCards(QWidget *parent, const AppState &state, Source<WalletDay> wallets, Money money,
                      std::function<void(int)> openPage);

} // namespace dashboard_panels
