#include "screens/dashboard/dashboard_panels.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/registry/app_module_registry.h"
#include "screens/suppliers/supplier_balances.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/reports/report_ui.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

namespace glyph {
constexpr char16_t shield = 0xe9e0;
constexpr char16_t warning = 0xe002;
constexpr char16_t wallet = 0xe850;
constexpr char16_t south = 0xe5db;
constexpr char16_t north = 0xe5d8;
constexpr char16_t trendUp = 0xe8e5;
constexpr char16_t trendDown = 0xe8e3;
constexpr char16_t pending = 0xef64;
constexpr char16_t check = 0xe86c;
constexpr char16_t inventory = 0xe1a1;
constexpr char16_t receipt = 0xef6e;
constexpr char16_t chevron = 0xe5cc;
constexpr char16_t expand = 0xe5cf;
constexpr char16_t warningRound = 0xe000;
} // namespace glyph

using report_ui::ink;

// A panel that runs its action when clicked anywhere.
class ClickFrame : public QFrame
{
public:
    ClickFrame(std::function<void()> action, QWidget *parent) : QFrame(parent), m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_action;
};

// Labels keep to the reading side of the page whatever script their text starts with (an amount
// or a Latin name in a right-to-left line otherwise drifts to the left).
QLabel *atStart(QLabel *label)
{
    label->setAlignment((ZeltoI18n::isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

QLabel *atEnd(QLabel *label)
{
    label->setAlignment((ZeltoI18n::isRtl() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}

QString count(double value)
{
    return format::money(value);
}

// A grey label over a value in its colour, on one line.
QWidget *metric(QWidget *parent, const QString &kurdish, const QString &value, const QColor &color)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(2);
    column->addWidget(report_ui::label(kurdish, box, ZeltoColors::muted));
    QLabel *shown = atStart(report_ui::plain(report_ui::isolate(value), box, color, 0, true));
    shown->setObjectName(QStringLiteral("metricValue"));
    column->addWidget(shown);
    return box;
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(report_ui::lineColor().name()));
    return line;
}

QProgressBar *bar(QWidget *parent, double ratio, const QColor &color)
{
    auto *progress = new QProgressBar(parent);
    progress->setRange(0, 1000);
    progress->setValue(int(std::lround(std::clamp(ratio, 0.0, 1.0) * 1000)));
    progress->setTextVisible(false);
    progress->setFixedHeight(8);
    progress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                           "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                                .arg(report_ui::lineColor().name(), color.name()));
    return progress;
}

// A small tag in its colour: the text goes through the translation.
Text *tag(const QString &source, QWidget *parent, const QColor &color)
{
    Text *shown = report_ui::label(source, parent, color, 0, true);
    shown->setObjectName(QStringLiteral("panelTag"));
    return shown;
}

QHBoxLayout *heading(QWidget *parent, QVBoxLayout *column, char16_t icon, const QColor &color, const QString &title,
                     const QString &subtitle)
{
    auto *row = new QHBoxLayout;
    if (icon)
        row->addWidget(icons::label(icon, ink(color), 22, parent));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(report_ui::label(title, parent, {}, 0, true));
    if (!subtitle.isEmpty())
        titles->addWidget(report_ui::label(subtitle, parent, ZeltoColors::muted));
    row->addLayout(titles, 1);
    column->addLayout(row);
    return row;
}

} // namespace

// ---- Figures ----

double dashboard_figures::collectionRate(double received, double revenue)
{
    return revenue > 0 ? std::clamp(received / revenue, 0.0, 1.0) : 0;
}

double dashboard_figures::walletRatio(double inflow, double outflow)
{
    return inflow > 0 ? std::clamp((inflow - outflow) / inflow, 0.0, 1.0) : 0;
}

bool dashboard_figures::walletsHealthy(double inflow, double outflow, double balance)
{
    return balance >= 0 && inflow - outflow >= 0;
}

QList<double> dashboard_figures::sevenDays(const QList<double> &values)
{
    return values.size() == 7 ? values : QList<double>(7, 0.0);
}

QList<double> dashboard_figures::barHeights(const QList<double> &values)
{
    const QList<double> days = sevenDays(values);
    const double max = std::max(0.0, *std::max_element(days.begin(), days.end()));
    QList<double> heights;
    for (double value : days)
        heights.append(max > 0 ? std::clamp(value / max, 0.04, 1.0) : 0.04);
    return heights;
}

QString dashboard_figures::weekdayInitial(const QDate &date)
{
    // Left-to-right pages write their own language's initial; the others the Kurdish one.
    const QString language = ZeltoI18n::language();
    if (language == QLatin1String("en") || language == QLatin1String("tr"))
        return QLocale(language).dayName(date.dayOfWeek(), QLocale::NarrowFormat);
    switch (date.dayOfWeek()) {
    case 6: return QStringLiteral("ش");
    case 7: return QStringLiteral("ی");
    case 1: return QStringLiteral("د");
    case 2: return QStringLiteral("س");
    case 3: return QStringLiteral("چ");
    case 4: return QStringLiteral("پ");
    default: return QStringLiteral("ه");
    }
}

bool dashboard_figures::invoicePaid(const InvoiceRecord &invoice)
{
    return invoice.total - invoice.paid <= 0.01 + 1e-9;
}

double dashboard_figures::invoiceNativeTotal(const InvoiceRecord &invoice)
{
    return invoice.total / (invoice.exchangeRate > 0 ? invoice.exchangeRate : 1.0);
}

dashboard_figures::WalletSummary dashboard_figures::walletSummary(const QList<WalletAccount> &wallets,
                                                                  const QMap<qint64, double> &balances,
                                                                  const QMap<qint64, double> &baseBalances,
                                                                  const QList<WalletFlowRow> &flows, const QString &currency)
{
    WalletSummary summary;
    summary.walletCount = int(wallets.size());
    for (const WalletAccount &wallet : wallets) {
        if (wallet.currency != currency || !wallet.id)
            continue;
        summary.available += balances.value(*wallet.id);
        summary.baseTotal += baseBalances.value(*wallet.id);
    }
    // Movements between the business's own wallets are neither income nor spending.
    for (const WalletFlowRow &row : flows) {
        if (row.currency != currency)
            continue;
        if (row.type != QLatin1String("transfer_in") && row.type != QLatin1String("fx_in"))
            summary.inflow += row.inNative;
        if (row.type != QLatin1String("transfer_out") && row.type != QLatin1String("fx_out"))
            summary.outflow += row.outNative;
    }
    summary.available = format::roundCurrencyAmount(summary.available, currency);
    summary.inflow = format::roundCurrencyAmount(summary.inflow, currency);
    summary.outflow = format::roundCurrencyAmount(summary.outflow, currency);
    summary.net = format::roundCurrencyAmount(summary.inflow - summary.outflow, currency);
    return summary;
}

// ---- SalesBars ----

SalesBars::SalesBars(const QList<double> &values, const QDate &today, QWidget *parent)
    : QWidget(parent), m_heights(dashboard_figures::barHeights(values)), m_today(today)
{
    setObjectName(QStringLiteral("salesBars"));
    setMinimumHeight(130);
}

void SalesBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int labelHeight = fontMetrics().height() + 6;
    const double chartHeight = std::max(10, height() - labelHeight);
    const double slot = width() / 7.0;
    const double barWidth = std::min(34.0, slot * 0.56);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < 7; ++i) {
        // Oldest first in reading order.
        const int position = rtl ? 6 - i : i;
        const double x = position * slot + (slot - barWidth) / 2;
        const double barHeight = m_heights[i] * chartHeight;
        const QRectF shape(x, chartHeight - barHeight, barWidth, barHeight);
        QLinearGradient fill(shape.bottomLeft(), shape.topLeft());
        QColor foot = ZeltoColors::blue;
        QColor top = ZeltoColors::accent;
        if (i != 6) {
            foot.setAlphaF(0.55);
            top.setAlphaF(0.55);
        }
        fill.setColorAt(0, foot);
        fill.setColorAt(1, top);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(shape, 6, 6);
        painter.setPen(i == 6 ? ink(ZeltoColors::accent) : ZeltoColors::muted);
        painter.drawText(QRectF(position * slot, chartHeight + 2, slot, labelHeight), Qt::AlignCenter,
                         dashboard_figures::weekdayInitial(m_today.addDays(i - 6)));
    }
}

// ---- Panels ----

QWidget *dashboard_panels::todayOverview(QWidget *parent, double inflow, double outflow, double balance, const Money &money,
                                         std::function<void()> open)
{
    const bool healthy = dashboard_figures::walletsHealthy(inflow, outflow, balance);
    const QColor state = healthy ? ZeltoColors::green : ZeltoColors::orange;
    auto *panel = new ClickFrame(std::move(open), parent);
    panel->setObjectName(QStringLiteral("todayOverview"));
    panel->setStyleSheet(QStringLiteral("QFrame#todayOverview { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(report_ui::cardColor().name(), tinted(state, 0.5).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    QHBoxLayout *top = heading(panel, column, healthy ? glyph::shield : glyph::warning, state,
                               healthy ? QStringLiteral("دۆخی والێتەکان باشە") : QStringLiteral("پێویستی بە چاودێری والێت هەیە"),
                               healthy ? QStringLiteral("باڵانس و خالصی مامەڵەکانی ئەمڕۆ بەدۆخێکی سەلامەتدان")
                                       : QStringLiteral("دەرچوو لە هاتوو زیاترە یان باڵانسی والێت نەرێنییە؛ پشکنینی بکە"));
    const double ratio = dashboard_figures::walletRatio(inflow, outflow);
    QLabel *percent = report_ui::plain(report_ui::isolate(report_ui::percent(ratio)), panel, state, 14, true);
    percent->setObjectName(QStringLiteral("todayOverviewRatio"));
    top->addWidget(percent);
    column->addWidget(bar(panel, ratio, ink(state)));
    auto *figures = new QHBoxLayout;
    figures->addWidget(metric(panel, QStringLiteral("هاتووی والێت"), money(inflow), ZeltoColors::green), 1);
    figures->addWidget(rule(panel));
    figures->addWidget(metric(panel, QStringLiteral("دەرچووی والێت"), money(outflow), ZeltoColors::orange), 1);
    figures->addWidget(rule(panel));
    figures->addWidget(metric(panel, QStringLiteral("باڵانسی والێت"), money(balance),
                              balance >= 0 ? ZeltoColors::purple : ZeltoColors::error),
                       1);
    column->addLayout(figures);
    return panel;
}

QFrame *dashboard_panels::kpiCard(QWidget *parent, const QString &kurdishLabel, const QString &badge, const QString &value,
                                  char16_t icon, const QColor &accent)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = report_ui::card(parent, &column);
    auto *top = new QHBoxLayout;
    QLabel *symbol = icons::label(icon, ink(accent), 20, card);
    symbol->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 4px;").arg(tinted(accent, 0.16).name(QColor::HexArgb)));
    top->addWidget(symbol);
    top->addStretch(1);
    top->addWidget(tag(badge, card, accent));
    column->addLayout(top);
    QLabel *amount = atStart(report_ui::plain(report_ui::isolate(value), card, {}, 14, true));
    amount->setObjectName(QStringLiteral("kpiValue"));
    column->addWidget(amount);
    column->addWidget(report_ui::label(kurdishLabel, card, ZeltoColors::muted));
    return card;
}

QFrame *dashboard_panels::salesAnalytics(QWidget *parent, double revenue, double net, const QList<double> &days,
                                         const QDate &today, const Money &money)
{
    QVBoxLayout *column = nullptr;
    QFrame *panel = report_ui::card(parent, &column);
    panel->setObjectName(QStringLiteral("salesAnalytics"));
    QHBoxLayout *top = heading(panel, column, 0, {}, QStringLiteral("شیکاری فرۆشتن"), {});
    // The day count stays a number of its own inside the translated line.
    QLabel *period = report_ui::plain(format::isolateNumbers(tr_(QStringLiteral("داتای ڕاستەقینەی 7 ڕۆژی دواوە"))), panel, ZeltoColors::muted);
    column->addWidget(period);
    auto *pill = new QFrame(panel);
    pill->setObjectName(QStringLiteral("weeklyPill"));
    pill->setStyleSheet(QStringLiteral("QFrame#weeklyPill { background: %1; border-radius: 10px; }")
                            .arg(tinted(ZeltoColors::blue, 0.16).name(QColor::HexArgb)));
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(10, 4, 8, 4);
    pillRow->addWidget(report_ui::label(QStringLiteral("هەفتانە"), pill, ZeltoColors::blue, 0, true));
    pillRow->addWidget(icons::label(glyph::expand, ink(ZeltoColors::blue), 16, pill));
    top->addWidget(pill, 0, Qt::AlignTop);
    column->addWidget(new SalesBars(days, today, panel), 1);
    auto *footer = new QHBoxLayout;
    footer->addWidget(report_ui::plain(tr_(QStringLiteral("کۆ:")) + QLatin1Char(' ') + report_ui::isolate(money(revenue)), panel,
                                       ZeltoColors::accent, 0, true));
    footer->addStretch(1);
    footer->addWidget(report_ui::plain(tr_(QStringLiteral("قازانج:")) + QLatin1Char(' ') + report_ui::isolate(money(net)), panel,
                                       ZeltoColors::green, 0, true));
    column->addLayout(footer);
    return panel;
}

QFrame *dashboard_panels::cashFlow(QWidget *parent, double revenue, double costs, double received, double outstanding,
                                   const Money &money, int width)
{
    const double rate = dashboard_figures::collectionRate(received, revenue);
    const double net = received - costs;
    QVBoxLayout *column = nullptr;
    QFrame *panel = report_ui::card(parent, &column);
    panel->setObjectName(QStringLiteral("cashFlow"));
    QHBoxLayout *top = heading(panel, column, glyph::wallet, ZeltoColors::accent, QStringLiteral("کاش فلۆ"),
                               QStringLiteral("وەرگیراو • خەرجی • خالص • قەرزی ماوە"));
    QLabel *chip = report_ui::plain(report_ui::isolate(report_ui::percent(rate)), panel, ZeltoColors::accent, 0, true);
    chip->setObjectName(QStringLiteral("collectionChip"));
    top->addWidget(chip, 0, Qt::AlignTop);
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(report_ui::label(QStringLiteral("ڕێژەی کۆکردنەوە"), panel, ZeltoColors::muted), 1);
    QLabel *ratePercent = report_ui::plain(report_ui::isolate(QString::number(rate * 100, 'f', 1) + QLatin1Char('%')), panel, {}, 0, true);
    ratePercent->setObjectName(QStringLiteral("collectionRate"));
    rateRow->addWidget(ratePercent);
    column->addLayout(rateRow);
    column->addWidget(bar(panel, rate, ZeltoColors::accent));
    struct Tile
    {
        QString label, tag;
        double value;
        QColor color;
        char16_t icon;
    };
    const QList<Tile> tiles = {
        {QStringLiteral("وەرگیراو"), QStringLiteral("IN"), received, ZeltoColors::green, glyph::south},
        {QStringLiteral("خەرجی"), QStringLiteral("OUT"), costs, ZeltoColors::orange, glyph::north},
        {QStringLiteral("کاش فلۆی خالص"), QStringLiteral("NET"), net, net >= 0 ? ZeltoColors::blue : ZeltoColors::error,
         net >= 0 ? glyph::trendUp : glyph::trendDown},
        {QStringLiteral("قەرزی ماوە"), QStringLiteral("DUE"), outstanding, ZeltoColors::purple, glyph::pending},
    };
    QList<QWidget *> shown;
    for (const Tile &entry : tiles) {
        auto *tile = new QFrame(panel);
        tile->setObjectName(QStringLiteral("cashFlowTile"));
        tile->setStyleSheet(QStringLiteral("QFrame#cashFlowTile { background: %1; border-radius: 12px; }")
                                .arg(tinted(entry.color, 0.09).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 8, 10, 8);
        row->addWidget(icons::label(entry.icon, ink(entry.color), 20, tile));
        auto *texts = new QVBoxLayout;
        auto *labels = new QHBoxLayout;
        labels->addWidget(report_ui::label(entry.label, tile, ZeltoColors::muted), 1);
        labels->addWidget(tag(entry.tag, tile, entry.color));
        texts->addLayout(labels);
        QLabel *value = atStart(report_ui::plain(report_ui::isolate(money(entry.value)), tile, {}, 0, true));
        value->setWordWrap(true);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        shown << tile;
    }
    report_ui::grid(column, shown, width >= 430 ? 2 : 1);
    auto *note = new QHBoxLayout;
    const QColor noteColor = net >= 0 ? ZeltoColors::green : ZeltoColors::error;
    note->addWidget(icons::label(net >= 0 ? glyph::check : glyph::warningRound, ink(noteColor), 18, panel));
    Text *words = report_ui::label(net >= 0 ? QStringLiteral("خالصی کاش ئەرێنییە؛ پارەی وەرگیراو لە خەرجی زیاترە.")
                                            : QStringLiteral("خالصی کاش نەرێنییە؛ خەرجی لە پارەی وەرگیراو زیاترە."),
                                   panel, noteColor);
    words->setWordWrap(true);
    note->addWidget(words, 1);
    column->addLayout(note);
    return panel;
}

QFrame *dashboard_panels::businessHealth(QWidget *parent, double stockValue, double invoices, double lowStock,
                                         double outstanding, const Money &money, int width, std::function<void()> openStock)
{
    QVBoxLayout *column = nullptr;
    QFrame *panel = report_ui::card(parent, &column);
    panel->setObjectName(QStringLiteral("businessHealth"));
    QHBoxLayout *top = heading(panel, column, 0, {}, QStringLiteral("دۆخی کاروبار"), QStringLiteral("کۆگا، وەسڵ و قەرز"));
    auto *stock = new TextButton(QStringLiteral("کۆگا"), panel);
    stock->setObjectName(QStringLiteral("healthStockButton"));
    stock->setFlat(true);
    QObject::connect(stock, &QPushButton::clicked, panel, [openStock = std::move(openStock)] {
        if (openStock)
            openStock();
    });
    top->addWidget(stock, 0, Qt::AlignTop);
    struct Item
    {
        QString label, value;
        QColor color;
        char16_t icon;
    };
    const QList<Item> items = {
        {QStringLiteral("بەهای کۆگا"), money(stockValue), ZeltoColors::blue, glyph::inventory},
        {QStringLiteral("کۆی وەسڵەکان"), count(invoices), ZeltoColors::purple, glyph::receipt},
        {QStringLiteral("کاڵای کەم ماوە"), count(lowStock), ZeltoColors::orange, glyph::warning},
        {QStringLiteral("قەرزی وەرگرتن"), money(outstanding), ZeltoColors::green, glyph::pending},
    };
    QList<QWidget *> shown;
    for (const Item &item : items) {
        auto *box = new QWidget(panel);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel *symbol = icons::label(item.icon, ink(item.color), 20, box);
        symbol->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 4px;").arg(tinted(item.color, 0.16).name(QColor::HexArgb)));
        row->addWidget(symbol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *value = atStart(report_ui::plain(report_ui::isolate(item.value), box, {}, 0, true));
        value->setObjectName(QStringLiteral("healthValue"));
        texts->addWidget(value);
        texts->addWidget(report_ui::label(item.label, box, ZeltoColors::muted));
        row->addLayout(texts, 1);
        shown << box;
    }
    report_ui::grid(column, shown, width > 640 ? 4 : 2);
    return panel;
}

QWidget *dashboard_panels::recentInvoices(QWidget *parent, const QList<InvoiceRecord> &invoices, std::function<void()> openInvoices)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("recentInvoices"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto open = std::make_shared<std::function<void()>>(std::move(openInvoices));
    const auto run = [open] {
        if (*open)
            (*open)();
    };
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(report_ui::label(QStringLiteral("دوایین وەسڵەکان"), box, {}, 0, true));
    titles->addWidget(report_ui::label(QStringLiteral("کلیک بکە بۆ بینینی وردەکاری"), box, ZeltoColors::muted));
    head->addLayout(titles, 1);
    auto *all = new TextButton(QStringLiteral("هەمووی"), box);
    all->setObjectName(QStringLiteral("recentInvoicesAll"));
    all->setFlat(true);
    QObject::connect(all, &QPushButton::clicked, box, run);
    head->addWidget(all, 0, Qt::AlignTop);
    column->addLayout(head);

    QList<const InvoiceRecord *> recent;
    for (const InvoiceRecord &invoice : invoices) {
        if (recent.size() >= 6)
            break;
        if (!invoice.isVoided)
            recent.append(&invoice);
    }
    if (recent.isEmpty()) {
        column->addWidget(new EmptyState(glyph::receipt, QStringLiteral("هێشتا وەسڵێکی چالاک نییە"), {}, {}, {}, box));
        return box;
    }
    QVBoxLayout *rows = nullptr;
    QFrame *list = report_ui::card(box, &rows);
    for (const InvoiceRecord *invoice : recent) {
        const bool paid = dashboard_figures::invoicePaid(*invoice);
        const QColor color = paid ? ZeltoColors::green : ZeltoColors::orange;
        auto *row = new ClickFrame(run, list);
        row->setObjectName(QStringLiteral("recentInvoiceRow"));
        row->setMinimumHeight(46);
        auto *inside = new QHBoxLayout(row);
        inside->setContentsMargins(4, 4, 4, 4);
        QLabel *symbol = icons::label(glyph::receipt, ink(color), 20, row);
        symbol->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 4px;").arg(tinted(color, 0.16).name(QColor::HexArgb)));
        inside->addWidget(symbol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(atStart(report_ui::plain(report_ui::isolate(invoice->invoiceNo), row, {}, 0, true)));
        QLabel *customer = atStart(report_ui::plain(ZeltoI18n::translate(invoice->customerName), row, ZeltoColors::muted));
        texts->addWidget(customer);
        inside->addLayout(texts, 1);
        auto *amounts = new QVBoxLayout;
        amounts->setSpacing(1);
        QLabel *total = atEnd(report_ui::plain(report_ui::isolate(format::money(dashboard_figures::invoiceNativeTotal(*invoice))
                                                            + QLatin1Char(' ') + format::normalizeCurrency(invoice->currency)),
                                         row, {}, 0, true));
        total->setObjectName(QStringLiteral("recentInvoiceTotal"));
        amounts->addWidget(total);
        Text *state = tag(paid ? QStringLiteral("PAID") : QStringLiteral("DUE"), row, color);
        state->setObjectName(QStringLiteral("recentInvoiceTag"));
        atEnd(state);
        amounts->addWidget(state);
        inside->addLayout(amounts);
        inside->addWidget(icons::label(glyph::chevron, ZeltoColors::muted, 18, row));
        rows->addWidget(row);
    }
    column->addWidget(list);
    return box;
}

// ---- Quick actions and the cards that read the state ----

namespace {

// A tappable card: icon in its accent, title (translated when drawn) over a grey line already in
// the interface language, then an optional trailing widget.
QFrame *actionCard(QWidget *parent, const char *name, char16_t icon, const QColor &accent, const QString &title,
                   const QString &line, std::function<void()> open, QWidget *trailing = nullptr)
{
    auto *card = new ClickFrame(std::move(open), parent);
    card->setObjectName(QString::fromLatin1(name));
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                            .arg(QString::fromLatin1(name), report_ui::cardColor().name(), tinted(accent, 0.45).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    QLabel *symbol = icons::label(icon, ink(accent), 22, card);
    symbol->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 6px;").arg(tinted(accent, 0.16).name(QColor::HexArgb)));
    row->addWidget(symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(report_ui::label(title, card, {}, 0, true));
    QLabel *detail = atStart(report_ui::plain(line, card, ZeltoColors::muted));
    detail->setObjectName(QStringLiteral("cardLine"));
    detail->setWordWrap(true);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing);
    row->addWidget(icons::label(glyph::chevron, ZeltoColors::muted, 18, card));
    return card;
}

bool isToday(const QDateTime &moment)
{
    return moment.toLocalTime().date() == core::Clock::now().date();
}

} // namespace

int dashboard_panels::quickActionColumns(int width)
{
    if (width >= 1450)
        return 9;
    if (width >= 1200)
        return 8;
    if (width >= 980)
        return 7;
    if (width >= 760)
        return 6;
    if (width >= 600)
        return 5;
    return 4;
}

QWidget *dashboard_panels::quickActions(QWidget *parent, const QString &language, int width, std::function<void(int)> openPage)
{
    QVBoxLayout *column = nullptr;
    QFrame *panel = report_ui::card(parent, &column);
    panel->setObjectName(QStringLiteral("quickActions"));
    const QList<AppModuleDefinition> &modules = AppModuleRegistry::quickStartModules();
    auto *head = new QHBoxLayout;
    QLabel *apps = icons::label(0xe5c3, ink(ZeltoColors::accent), 20, panel);
    apps->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 4px;").arg(tinted(ZeltoColors::accent, 0.16).name(QColor::HexArgb)));
    head->addWidget(apps);
    auto *titles = new QVBoxLayout;
    titles->addWidget(report_ui::plain(ZeltoI18n::pick(QStringLiteral("هەموو کردارە خێراکان"), QStringLiteral("جميع الإجراءات السريعة"),
                                                       QStringLiteral("همه اقدامات سریع"), QStringLiteral("All quick actions"), {},
                                                       language),
                                       panel, {}, 0, true));
    titles->addWidget(report_ui::plain(ZeltoI18n::pick(QStringLiteral("هەر بەشێکی سیستەم بە یەک کرتە"),
                                                       QStringLiteral("كل قسم في النظام بنقرة واحدة"),
                                                       QStringLiteral("هر بخش سیستم با یک لمس"),
                                                       QStringLiteral("Every system module in one tap"), {}, language),
                                       panel, ZeltoColors::muted));
    head->addLayout(titles, 1);
    QLabel *chip = report_ui::plain(report_ui::isolate(QString::number(modules.size())), panel, ZeltoColors::accent, 0, true);
    chip->setObjectName(QStringLiteral("quickActionCount"));
    head->addWidget(chip);
    column->addLayout(head);

    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    const int columns = quickActionColumns(width);
    auto open = std::make_shared<std::function<void(int)>>(std::move(openPage));
    for (int i = 0; i < modules.size(); ++i) {
        const AppModuleDefinition &module = modules[i];
        const QColor tone = QColor::fromRgba(appModuleToneColor(module.tone));
        auto *tile = new QPushButton(panel);
        tile->setObjectName(QStringLiteral("quick_%1").arg(module.id));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setAccessibleName(module.localizedTitle(language));
        tile->setToolTip(module.localizedSubtitle(language));
        tile->setMinimumHeight(92);
        tile->setStyleSheet(QStringLiteral("QPushButton#%1 { border: 1px solid %2; border-radius: 14px; "
                                           "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:1 %4); }")
                                .arg(tile->objectName(), tinted(tone, 0.6).name(QColor::HexArgb), tinted(tone, 0.18).name(QColor::HexArgb),
                                     report_ui::cardColor().name()));
        auto *inside = new QVBoxLayout(tile);
        inside->setContentsMargins(6, 8, 6, 8);
        inside->setSpacing(4);
        QLabel *symbol = icons::label(module.icon, ink(tone), 22, tile);
        symbol->setAlignment(Qt::AlignCenter);
        inside->addWidget(symbol, 0, Qt::AlignHCenter);
        QLabel *title = report_ui::plain(module.localizedTitle(language), tile, {}, 0, true);
        title->setObjectName(QStringLiteral("quickTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(title);
        const QString command = module.localizedCommandLabel(language);
        if (!command.isEmpty()) {
            QLabel *code = report_ui::plain(command, tile, tone, 0, true);
            code->setObjectName(QStringLiteral("quickCommand"));
            code->setAlignment(Qt::AlignCenter);
            code->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(code);
        }
        const int page = module.id;
        QObject::connect(tile, &QPushButton::clicked, panel, [open, page] {
            if (*open)
                (*open)(page);
        });
        grid->addWidget(tile, i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    return panel;
}

dashboard_panels::StateCards dashboard_panels::stateCards(QWidget *parent, const AppState &state, const WalletDay &wallets,
                                                          const Money &money, std::function<void(int)> openPage)
{
    auto open = std::make_shared<std::function<void(int)>>(std::move(openPage));
    const auto opener = [open](int page) {
        return [open, page] {
            if (*open)
                (*open)(page);
        };
    };
    StateCards cards;

    double totals = 0;
    double paid = 0;
    for (const PurchaseRecord &purchase : state.purchases) {
        totals += purchase.total;
        paid += purchase.paid;
    }
    cards.supplierInvoices = actionCard(parent, "supplierInvoicesCard", glyph::receipt, ZeltoColors::blue,
                                        QStringLiteral("وەسڵەکانی فرۆشیاران"),
                                        report_ui::isolate(count(state.purchases.size())) + QLatin1Char(' ') + tr_(QStringLiteral("وەسڵ"))
                                            + QStringLiteral("  •  ") + tr_(QStringLiteral("قەرزی ماوە")) + QLatin1Char(' ')
                                            + report_ui::isolate(money(std::max(0.0, totals - paid))),
                                        opener(19), tag(QStringLiteral("OPEN"), parent, ZeltoColors::blue));

    int owing = 0;
    double debt = 0;
    for (double owed : suppliers_screen::allSupplierDebts(state)) {
        if (owed > 0.01)
            ++owing;
        debt += owed;
    }
    cards.supplierDebt = actionCard(parent, "supplierDebtCard", 0xef63, ZeltoColors::error, QStringLiteral("دانەوەی قەرزی فرۆشیار"),
                                    report_ui::isolate(count(owing)) + QLatin1Char(' ') + tr_(QStringLiteral("فرۆشیاری قەرزدار"))
                                        + QStringLiteral("  •  ") + report_ui::isolate(money(debt)),
                                    opener(23));
    cards.supplierReturn = actionCard(parent, "supplierReturnCard", 0xe31b, ZeltoColors::orange,
                                      QStringLiteral("گەڕاندنەوەی کاڵا بۆ فرۆشیار"),
                                      tr_(QStringLiteral("کۆگا • قەرزی فرۆشیار • صندوق • ژمێریاری")), opener(24));
    cards.warranty = actionCard(parent, "warrantyCard", glyph::shield, ZeltoColors::blue, QStringLiteral("پشکنینی ضمان بە سریاڵ"),
                                tr_(QStringLiteral("گەڕانی خێرا و بینینی کڕیار، وەسڵ و بەرواری ضمان")), opener(14));

    const double inflow = wallets.inflow;
    const double outflow = wallets.outflow;
    const double balance = wallets.balance;
    auto *walletFigures = new QWidget(parent);
    auto *walletRow = new QHBoxLayout(walletFigures);
    walletRow->setContentsMargins(0, 0, 0, 0);
    walletRow->addWidget(metric(walletFigures, QStringLiteral("هاتووی ئەمڕۆ"), money(inflow), ZeltoColors::green), 1);
    walletRow->addWidget(rule(walletFigures));
    walletRow->addWidget(metric(walletFigures, QStringLiteral("دەرچووی ئەمڕۆ"), money(outflow), ZeltoColors::error), 1);
    walletRow->addWidget(rule(walletFigures));
    walletRow->addWidget(metric(walletFigures, QStringLiteral("باڵانسی والێتەکان"), money(balance),
                                balance >= 0 ? ZeltoColors::green : ZeltoColors::error),
                         1);
    QFrame *walletCard = actionCard(parent, "walletSummaryCard", glyph::wallet, ZeltoColors::error, QStringLiteral("پوختەی والێت و صندوق"),
                                 tr_(QStringLiteral("داتای ڕاستەوخۆ لە هەموو والێتە چالاکەکان")), opener(13));
    static_cast<QBoxLayout *>(walletCard->layout())->insertWidget(2, walletFigures, 2);
    cards.wallets = walletCard;

    int invoiceCount = 0;
    double today = 0;
    double remaining = 0;
    for (const InvoiceRecord &invoice : state.invoices) {
        if (invoice.isVoided)
            continue;
        ++invoiceCount;
        if (isToday(invoice.date))
            today += invoice.total;
        remaining += std::max(0.0, invoice.total - invoice.paid);
    }
    auto *soldFigures = new QWidget(parent);
    auto *soldRow = new QHBoxLayout(soldFigures);
    soldRow->setContentsMargins(0, 0, 0, 0);
    soldRow->addWidget(metric(soldFigures, QStringLiteral("هەموو وەسڵ"), QString::number(invoiceCount), ZeltoColors::blue), 1);
    soldRow->addWidget(rule(soldFigures));
    soldRow->addWidget(metric(soldFigures, QStringLiteral("فرۆشتنی ئەمڕۆ"), money(today), ZeltoColors::green), 1);
    soldRow->addWidget(rule(soldFigures));
    soldRow->addWidget(metric(soldFigures, QStringLiteral("قەرزی ماوە"), money(remaining), ZeltoColors::orange), 1);
    QFrame *sold = actionCard(parent, "soldSalesCard", 0xf1cc, ZeltoColors::blue, QStringLiteral("فرۆشراوەکان"),
                              tr_(QStringLiteral("هەموو فرۆشتن و وەسڵە تۆمارکراوەکان")), opener(17));
    static_cast<QBoxLayout *>(sold->layout())->insertWidget(2, soldFigures, 2);
    cards.soldSales = sold;

    QLabel *vault = nullptr;
    if (state.managerCenterUnlocked) {
        double sum = 0;
        for (double value : state.managerWalletBalances)
            sum += value;
        vault = atEnd(report_ui::plain(report_ui::isolate(money(sum)), parent, ZeltoColors::accent, 0, true));
        vault->setObjectName(QStringLiteral("managerCardAmount"));
    }
    cards.manager = actionCard(parent, "managerCard", 0xeb3f, ZeltoColors::accent, QStringLiteral("ناوەندی بەڕێوەبەر"),
                               tr_(QStringLiteral("دارایی تایبەت • پڕۆژە • KPI • نرخی دراو")), opener(21), vault);
    return cards;
}
