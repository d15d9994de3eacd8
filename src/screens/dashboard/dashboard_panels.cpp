/*
 * Builds the dashboard's panels and does the arithmetic behind them. The figure functions turn
 * records and amounts into ratios, shares and sums; the panel functions wrap these in closures and
 * hand them to the live builders, so widgets are made once and read current values at each
 * drawing. The bar chart, aging bar and ring paint themselves from values set on them. Callbacks
 * and sources are held by the closures, but the application state and the invoice list are only
 * referred to and must outlive the panels that read them.
 */
#include "screens/dashboard/dashboard_panels.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/registry/app_module_registry.h"
#include "models/party_balances.h"
#include "screens/suppliers/supplier_balances.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/live_part.h"
#include "screens/dashboard/dashboard_live.h"
#include "screens/reports/report_ui.h"
#include "widgets/common.h"
#include "widgets/directional_icon.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QCursor>
#include <QToolTip>
#include <QTimer>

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
namespace live = dashboard_live;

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
        // The left button must be released inside the frame, so dragging out before letting go
        // cancels the click. The base handler still runs after the action, which therefore must
        // not delete the frame directly.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_action;
};

// Labels keep to the reading side of the page whatever script their text starts with (an amount
// or a Latin name in a right-to-left line otherwise drifts to the left); drawn again with the
// direction of each language.
template<class Label>
Label *atStart(Label *label)
{
    // The absolute flag stops Qt from mirroring the alignment on right-to-left widgets. The side
    // is already picked from the language here, and mirroring it again would put the text on the
    // wrong edge.
    live_part::add(label, [label] {
        label->setAlignment((ZeltoI18n::isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    });
    return label;
}

// The counterpart of atStart() for trailing texts such as amounts: right on left-to-right pages,
// left on right-to-left ones.
template<class Label>
Label *atEnd(Label *label)
{
    live_part::add(label, [label] {
        label->setAlignment((ZeltoI18n::isRtl() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter);
    });
    return label;
}

// Takes a double so that int counters and list sizes can both be passed, and shares the number
// formatting of the amounts shown beside it.
QString count(double value)
{
    return format::money(value);
}

// A grey label over a value in its colour, on one line.
QWidget *metric(QWidget *parent, const QString &kurdish, live::Words value, live::Hue hue)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(2);
    column->addWidget(live::kurdish(kurdish, box, ZeltoColors::muted));
    QLabel *shown = atStart(live::label(box, [value = std::move(value)] { return report_ui::isolate(value()); }, std::move(hue), 0, true));
    shown->setObjectName(QStringLiteral("metricValue"));
    column->addWidget(shown);
    return box;
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return line;
}

QProgressBar *bar(QWidget *parent, std::function<double()> ratio, live::Hue hue)
{
    auto *progress = new QProgressBar(parent);
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setFixedHeight(8);
    live_part::add(progress, [progress, ratio = std::move(ratio), hue = std::move(hue)] {
        // The range of 1000 gives steps of a tenth of a percent: 0.1234 becomes 123. The clamp
        // matters because a progress bar ignores a value outside its range and would go on showing
        // the former one.
        progress->setValue(int(std::lround(std::clamp(ratio(), 0.0, 1.0) * 1000)));
        live_part::setSheet(progress, QStringLiteral("QProgressBar { background: palette(mid); border: none; border-radius: 4px; }"
                                                     "QProgressBar::chunk { background: %1; border-radius: 4px; }")
                                          .arg(hue().name()));
    });
    return progress;
}

// A small tag in its colour: the text goes through the translation.
Text *tag(live::Words source, QWidget *parent, live::Hue hue)
{
    Text *shown = live::kurdish(std::move(source), parent, std::move(hue), 0, true);
    shown->setObjectName(QStringLiteral("panelTag"));
    return shown;
}

Text *tag(const QString &source, QWidget *parent, const QColor &color)
{
    return tag([source] { return source; }, parent, [color] { return color; });
}

// An icon on a soft square of its colour: the square's sheet stands in for the glyph's own, so
// the glyph takes the text colour of the theme.
QLabel *tintedIcon(QWidget *parent, char16_t glyph, const QColor &color, int size, int radius, int padding)
{
    QLabel *symbol = icons::label(glyph, ink(color), size, parent);
    // The alpha form of the colour name is needed here, since the default form drops transparency
    // and would turn a translucent tint solid.
    symbol->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: %3px;")
                              .arg(tinted(color, 0.16).name(QColor::HexArgb))
                              .arg(radius)
                              .arg(padding));
    return symbol;
}

// Adds the heading to the column and returns its row, so that a caller can append a percentage,
// chip or button at the trailing end. An empty icon or subtitle function leaves that widget out
// altogether. When an icon is given, a hue must be given too, because it is called without a
// check.
QHBoxLayout *heading(QWidget *parent, QVBoxLayout *column, std::function<char16_t()> icon, live::Hue hue, live::Words title,
                     live::Words subtitle)
{
    auto *row = new QHBoxLayout;
    if (icon)
        row->addWidget(live::icon(parent, 22, std::move(icon), [hue = std::move(hue)] { return ink(hue()); }));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(live::kurdish(std::move(title), parent, {}, 0, true));
    if (subtitle)
        titles->addWidget(live::kurdish(std::move(subtitle), parent, [] { return QColor(ZeltoColors::muted); }));
    row->addLayout(titles, 1);
    column->addLayout(row);
    return row;
}

QHBoxLayout *heading(QWidget *parent, QVBoxLayout *column, const QString &title, const QString &subtitle)
{
    // An empty subtitle is passed on as an empty function, not as a function giving an empty
    // string; otherwise a blank label would take up a second line. The empty hue is never called,
    // as there is no icon.
    return heading(parent, column, {}, {}, [title] { return title; },
                   subtitle.isEmpty() ? live::Words() : live::Words([subtitle] { return subtitle; }));
}

} // namespace

// ---- Figures ----

double dashboard_figures::collectionRate(double received, double revenue)
{
    // 750 received on a revenue of 1000 gives 0.75, and 1200 is capped at 1. Without revenue the
    // rate is 0, which also avoids the division.
    return revenue > 0 ? std::clamp(received / revenue, 0.0, 1.0) : 0;
}

double dashboard_figures::walletRatio(double inflow, double outflow)
{
    // The part of the inflow that was not spent: 200 in and 50 out give 0.75, while 300 out would
    // give -0.5 and is raised to 0. A day without inflow gives 0, even when nothing went out.
    return inflow > 0 ? std::clamp((inflow - outflow) / inflow, 0.0, 1.0) : 0;
}

bool dashboard_figures::walletsHealthy(double inflow, double outflow, double balance)
{
    // Both conditions must hold, and zero passes both: a day without movements is healthy as long
    // as the balance is not negative, although its walletRatio() is 0.
    return balance >= 0 && inflow - outflow >= 0;
}

QList<double> dashboard_figures::sevenDays(const QList<double> &values)
{
    // A list of any other length is replaced as a whole by seven zeros, so users of the result can
    // index 0 to 6 without checking.
    return values.size() == 7 ? values : QList<double>(7, 0.0);
}

QList<double> dashboard_figures::barHeights(const QList<double> &values)
{
    const QList<double> days = sevenDays(values);
    // sevenDays() never returns an empty list, so the largest element can be dereferenced. The
    // maximum is at least 0, which sends a week of only negative values to the flat case.
    const double max = std::max(0.0, *std::max_element(days.begin(), days.end()));
    QList<double> heights;
    // The tallest day fills the chart and each other day is scaled to it, with 0.04 as the least
    // height so that its bar stays visible. With a maximum of 200, the values 0, 50 and 200 become
    // 0.04, 0.25 and 1.
    for (double value : days)
        heights.append(max > 0 ? std::clamp(value / max, 0.04, 1.0) : 0.04);
    return heights;
}

QString dashboard_figures::weekdayInitial(const QDate &date)
{
    // QDate numbers the days from Monday as 1 to Sunday as 7; the cases are listed from Saturday,
    // the start of the week here. Friday falls to the default, and so does an invalid date, whose
    // number is 0.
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

QString dashboard_figures::badgeText(int count)
{
    // Nothing to count gives an empty text. 99 is still written out and 100 becomes 99+.
    if (count <= 0)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QString dashboard_figures::headerCaption(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  •  ") + tr_(QStringLiteral("داشبۆردی بەڕێوەبردن"));
}

bool dashboard_figures::invoicePaid(const InvoiceRecord &invoice)
{
    // A remainder of up to 0.01 counts as paid. The added 1e-9 absorbs binary rounding: 100.01 -
    // 100 comes out slightly above 0.01 and would otherwise leave the invoice due.
    return invoice.total - invoice.paid <= 0.01 + 1e-9;
}

double dashboard_figures::invoiceNativeTotal(const InvoiceRecord &invoice)
{
    // Dividing by the rate brings the total into the invoice's own currency: 150000 at a rate of
    // 1500 is 100. A rate of zero or less is treated as 1, so the total passes through unchanged.
    return invoice.total / (invoice.exchangeRate > 0 ? invoice.exchangeRate : 1.0);
}

double dashboard_figures::purchasesRemaining(const QList<PurchaseRecord> &purchases)
{
    double totals = 0;
    double paid = 0;
    for (const PurchaseRecord &purchase : purchases) {
        // Totals and payments are summed separately and subtracted once, so an overpayment on one
        // purchase lowers what remains on the others. With 100 paid 120 and 200 paid 150, the
        // result is 300 - 270 = 30.
        totals += party_balance::purchaseBase(purchase, purchase.total);
        paid += party_balance::purchaseBase(purchase, purchase.paid);
    }
    return std::max(0.0, totals - paid);
}

QVariantMap dashboard_figures::withOpeningDebts(QVariantMap aging, const QHash<qint64, double> &openingDebts)
{
    double owed = 0;
    qint64 documents = 0;
    for (const double debt : openingDebts) {
        // Only debts above 0.01 count; credits and rounding remnants change neither the sum nor
        // the number of documents.
        if (debt > 0.01) {
            owed += debt;
            ++documents;
        }
    }
    // Returning early keeps the map as it came, without inserting keys it did not have.
    if (documents == 0)
        return aging;
    const auto add = [&aging](const QString &key, double amount) {
        aging.insert(key, aging.value(key).toDouble() + amount);
    };
    // Opening debts go into the oldest bucket, and the two sums rise by the same amount so that
    // the figures still agree. With debts of 50 and 30, a 90_plus of 100, total of 500 and overdue
    // of 200 become 180, 580 and 280, and the document count grows by 2. A missing key starts from
    // 0.
    add(QStringLiteral("90_plus"), owed);
    add(QStringLiteral("total"), owed);
    add(QStringLiteral("overdue"), owed);
    aging.insert(QStringLiteral("document_count"), aging.value(QStringLiteral("document_count")).toLongLong() + documents);
    return aging;
}

QList<int> dashboard_figures::agingShares(const QVariantMap &aging)
{
    // The order is the drawing order of AgingBar, which picks colour and strength by index: not
    // yet due first, oldest last.
    static const char *const keys[] = {"current", "1_30", "31_60", "61_90", "90_plus"};
    const double total = aging.value(QStringLiteral("total")).toDouble();
    QList<int> shares;
    for (const char *key : keys) {
        // Without a positive total the five shares are equal, which draws an even bar and avoids
        // dividing by zero. The negated form catches a NaN total as well.
        if (!(total > 0)) {
            shares << 1;
            continue;
        }
        const double share = std::round(aging.value(QString::fromLatin1(key)).toDouble() / total * 100);
        // Each bucket keeps at least 1 so that it stays visible, which means the shares need not
        // add up to 100. Buckets of 150, 50, 0, 0 and 0 out of 200 give 75, 25, 1, 1 and 1,
        // together 103; the bar divides by the actual sum.
        shares << int(std::clamp(share, 1.0, 100.0));
    }
    return shares;
}

QList<WalletTransaction> dashboard_figures::movementsOfDay(const QList<WalletTransaction> &movements,
                                                           const QString &currency, const QDate &today)
{
    QList<WalletTransaction> day;
    for (const WalletTransaction &movement : movements) {
        if (movement.currency != currency)
            continue;
        // The day is judged in local time, so a moment in another time specification is converted
        // first: 22:30 UTC belongs to the next day where the clock is three hours ahead.
        const QDate date = movement.date.timeSpec() == Qt::LocalTime ? movement.date.date() : movement.date.toLocalTime().date();
        if (date == today)
            day.append(movement);
    }
    return day;
}

dashboard_figures::WalletSummary dashboard_figures::walletSummary(const QList<WalletAccount> &wallets,
                                                                  const QMap<qint64, double> &balances,
                                                                  const QMap<qint64, double> &baseBalances,
                                                                  const QList<WalletTransaction> &today,
                                                                  const QString &currency)
{
    WalletSummary summary;
    // Counts the wallets of every currency, while the sums below take only those in the chosen
    // currency that have an id. A wallet missing from a balance map adds 0.
    summary.walletCount = int(wallets.size());
    for (const WalletAccount &wallet : wallets) {
        if (wallet.currency != currency || !wallet.id)
            continue;
        summary.available += balances.value(*wallet.id);
        summary.baseTotal += baseBalances.value(*wallet.id);
    }
    // Movements between the business's own wallets are neither income nor spending.
    for (const WalletTransaction &movement : today) {
        if (movement.currency != currency)
            continue;
        // The list is taken as already limited to the day. Each amount is divided by its rate, and
        // its sign decides the side: 3000 at 1500 adds 2 to the inflow, -1500 at 1500 adds 1 to
        // the outflow, which is kept as a positive number.
        const double native = movement.amount / (movement.exchangeRate > 0 ? movement.exchangeRate : 1.0);
        if (movement.amount > 0 && movement.type != QLatin1String("transfer_in") && movement.type != QLatin1String("fx_in"))
            summary.inflow += native;
        else if (movement.amount < 0 && movement.type != QLatin1String("transfer_out")
                 && movement.type != QLatin1String("fx_out"))
            summary.outflow -= native;
    }
    summary.available = format::roundCurrencyAmount(summary.available, currency);
    summary.inflow = format::roundCurrencyAmount(summary.inflow, currency);
    summary.outflow = format::roundCurrencyAmount(summary.outflow, currency);
    // The net comes from the rounded sides, so that it matches the inflow and outflow shown next
    // to it. Rounding once more removes the binary remainder of the subtraction.
    summary.net = format::roundCurrencyAmount(summary.inflow - summary.outflow, currency);
    return summary;
}

// ---- SalesBars ----

SalesBars::SalesBars(const QList<double> &values, const QDate &today, QWidget *parent)
    : QWidget(parent), m_heights(dashboard_figures::barHeights(values)), m_today(today)
{
    // The heights number seven whatever list was passed, because barHeights() sees to it;
    // paintEvent() indexes them without checking.
    setObjectName(QStringLiteral("salesBars"));
    setMinimumHeight(130);
}

void SalesBars::setDays(const QList<double> &values, const QDate &today)
{
    const QList<double> heights = dashboard_figures::barHeights(values);
    // Heights are compared, not the raw values. If every day doubles, the proportions stay the
    // same, the picture would be identical and no repaint is asked for.
    if (heights == m_heights && today == m_today)
        return;
    m_heights = heights;
    m_today = today;
    update();
}

void SalesBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int labelHeight = fontMetrics().height() + 6;
    const double chartHeight = std::max(10, height() - labelHeight);
    const double slot = width() / 7.0;
    // A bar takes 56 percent of its slot, up to 34 pixels. At a width of 350 the slot is 50 and
    // the bar 28; at 700 the slot is 100 and the cap applies.
    const double barWidth = std::min(34.0, slot * 0.56);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < 7; ++i) {
        // Oldest first in reading order.
        const int position = rtl ? 6 - i : i;
        // The bar is centred in its slot. On a right-to-left page index 6, today, lands in slot 0
        // at the left edge.
        const double x = position * slot + (slot - barWidth) / 2;
        const double barHeight = m_heights[i] * chartHeight;
        const QRectF shape(x, chartHeight - barHeight, barWidth, barHeight);
        QLinearGradient fill(shape.bottomLeft(), shape.topLeft());
        QColor foot = ZeltoColors::blue;
        QColor top = ZeltoColors::accent;
        // Index 6 is today and keeps its full colours; the six earlier days are faded so that it
        // stands out.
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
        // The offset runs from six days back at index 0 to today at index 6, so the letters follow
        // the same order as the heights.
        painter.drawText(QRectF(position * slot, chartHeight + 2, slot, labelHeight), Qt::AlignCenter,
                         dashboard_figures::weekdayInitial(m_today.addDays(i - 6)));
    }
}


// ---- AgingBar ----

AgingBar::AgingBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("agingBar"));
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AgingBar::setShares(const QList<int> &shares, const QColor &accent)
{
    // A list of another length is ignored and the former shares stay, because paintEvent() reads a
    // table of five strengths by share index. The accent is taken over either way.
    if (shares.size() == 5)
        m_shares = shares;
    m_accent = accent;
    update();
}

void AgingBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double gap = 3;
    int sum = 0;
    for (int share : m_shares)
        sum += share;
    // The gaps come off the width before it is divided. With five shares and a width of 212 there
    // are 200 pixels left, and a share of 75 in a sum of 103 gets about 145.6 of them.
    const double room = std::max(0.0, width() - gap * (m_shares.size() - 1));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The first and last segments have their own colours at full strength. The three between share
    // the accent, which grows stronger with age.
    static const double strength[] = {1, 0.55, 0.65, 0.75, 1};
    double at = 0;
    for (int i = 0; i < m_shares.size(); ++i) {
        const double wide = sum > 0 ? room * m_shares[i] / sum : 0;
        QColor tone = i == 0 ? ZeltoColors::green : i == 4 ? ZeltoColors::error : m_accent;
        tone.setAlphaF(strength[i]);
        painter.setBrush(tone);
        // The running offset is measured from the reading side, so on a right-to-left page the
        // first segment ends at the right edge.
        const double x = rtl ? width() - at - wide : at;
        painter.drawRoundedRect(QRectF(x, 0, wide, height()), 4, 4);
        at += wide + gap;
    }
}

// ---- RingGauge ----

RingGauge::RingGauge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ringGauge"));
    setFixedSize(64, 64);
}

void RingGauge::setValue(double ratio, const QString &text, const QColor &color)
{
    ratio = std::clamp(ratio, 0.0, 1.0);
    // The ratio was clamped first, so 1.2 after 1.0 with the same text and colour counts as no
    // change and causes no repaint.
    if (ratio == m_ratio && text == m_text && color == m_color)
        return;
    m_ratio = ratio;
    m_text = text;
    m_color = color;
    // The text is painted rather than held by a label, so assistive tools can learn it only from
    // the accessible name.
    setAccessibleName(text);
    update();
}

void RingGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = 6;
    // A pen is centred on its path, so half its width would fall outside the widget. Insetting by
    // 3 plus 1 spare pixel on each side leaves a circle of 56 in the 64-pixel square.
    const QRectF ring = QRectF(rect()).adjusted(pen / 2 + 1, pen / 2 + 1, -pen / 2 - 1, -pen / 2 - 1);
    QColor track = ZeltoColors::muted;
    track.setAlphaF(0.25);
    painter.setPen(QPen(track, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    if (m_ratio > 0) {
        painter.setPen(QPen(ink(m_color), pen, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise on left-to-right pages and the other way on right-to-left ones.
        const int span = int(std::lround(m_ratio * 360 * 16));
        // Qt measures arcs in sixteenths of a degree from three o'clock, positive values running
        // counter-clockwise. The start of 1440 is therefore the top, and a ratio of 0.25 spans
        // another 1440, negated for left-to-right pages to run clockwise.
        painter.drawArc(ring, 90 * 16, layoutDirection() == Qt::RightToLeft ? span : -span);
    }
    QFont f = font();
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---- Panels ----

QWidget *dashboard_panels::todayOverview(QWidget *parent, Source<WalletDay> day, Money money, std::function<void()> open)
{
    // The closures call day() afresh each time instead of keeping its figures, so colour, icon,
    // wording and amounts follow the current wallets at each drawing. One drawing calls the source
    // many times, so it should be cheap or wrapped in perDrawing().
    const auto healthy = [day] {
        const WalletDay figures = day();
        return dashboard_figures::walletsHealthy(figures.inflow, figures.outflow, figures.balance);
    };
    const auto state = [healthy] { return healthy() ? ZeltoColors::green : ZeltoColors::orange; };
    const auto ratio = [day] {
        const WalletDay figures = day();
        return dashboard_figures::walletRatio(figures.inflow, figures.outflow);
    };
    auto *panel = new ClickFrame(std::move(open), parent);
    panel->setObjectName(QStringLiteral("todayOverview"));
    live_part::add(panel, [panel, state] {
        // The selector names the panel itself; a bare QFrame rule would also put the border on the
        // child frames, such as the dividers between the figures.
        live_part::setSheet(panel, QStringLiteral("QFrame#todayOverview { background: palette(alternate-base); border: 1px solid %1; "
                                                  "border-radius: 16px; }")
                                       .arg(tinted(state(), 0.5).name(QColor::HexArgb)));
    });
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    QHBoxLayout *top = heading(
        panel, column, [healthy] { return healthy() ? glyph::shield : glyph::warning; }, state,
        [healthy] { return healthy() ? QStringLiteral("دۆخی والێتەکان باشە") : QStringLiteral("پێویستی بە چاودێری والێت هەیە"); },
        [healthy] {
            return healthy() ? QStringLiteral("باڵانس و خالصی مامەڵەکانی ئەمڕۆ بەدۆخێکی سەلامەتدان")
                             : QStringLiteral("دەرچوو لە هاتوو زیاترە یان باڵانسی والێت نەرێنییە؛ پشکنینی بکە");
        });
    QLabel *percent = live::label(panel, [ratio] { return report_ui::isolate(report_ui::percent(ratio())); }, state, 14, true);
    percent->setObjectName(QStringLiteral("todayOverviewRatio"));
    top->addWidget(percent);
    // bar() writes the hue into its sheet unchanged, whereas label() turns it into ink on its own.
    // The conversion is therefore done here, to match the percentage above.
    column->addWidget(bar(panel, ratio, [state] { return ink(state()); }));
    auto *figures = new QHBoxLayout;
    figures->addWidget(metric(panel, QStringLiteral("هاتووی والێت"), [day, money] { return money(day().inflow); },
                              [] { return ZeltoColors::green; }),
                       1);
    figures->addWidget(rule(panel));
    figures->addWidget(metric(panel, QStringLiteral("دەرچووی والێت"), [day, money] { return money(day().outflow); },
                              [] { return ZeltoColors::orange; }),
                       1);
    figures->addWidget(rule(panel));
    figures->addWidget(metric(panel, QStringLiteral("باڵانسی والێت"), [day, money] { return money(day().balance); },
                              [day] { return day().balance >= 0 ? ZeltoColors::purple : ZeltoColors::error; }),
                       1);
    column->addLayout(figures);
    return panel;
}

// The label, badge, icon and accent are fixed when the card is made, while the value and the
// window line are read again at each drawing. Without a window function the card has no third
// line; that is decided once and cannot change later.
QFrame *dashboard_panels::kpiCard(QWidget *parent, const QString &kurdishLabel, const QString &badge, Source<QString> value,
                                  char16_t icon, const QColor &accent, Source<QString> window)
{
    QVBoxLayout *column = nullptr;
    QFrame *card = live::card(parent, &column);
    auto *top = new QHBoxLayout;
    top->addWidget(tintedIcon(card, icon, accent, 20, 8, 4));
    top->addStretch(1);
    top->addWidget(tag(badge, card, accent));
    column->addLayout(top);
    QLabel *amount = atStart(live::label(card, [value = std::move(value)] { return report_ui::isolate(value()); }, {}, 14, true));
    amount->setObjectName(QStringLiteral("kpiValue"));
    column->addWidget(amount);
    column->addWidget(live::kurdish(kurdishLabel, card, ZeltoColors::muted));
    if (window) {
        QLabel *days = live::label(card, std::move(window), [] { return ZeltoColors::muted; });
        days->setObjectName(QStringLiteral("kpiWindow"));
        column->addWidget(days);
    }
    return card;
}

QFrame *dashboard_panels::salesAnalytics(QWidget *parent, Source<SalesWeek> week, Money money)
{
    QVBoxLayout *column = nullptr;
    QFrame *panel = live::card(parent, &column);
    panel->setObjectName(QStringLiteral("salesAnalytics"));
    QHBoxLayout *top = heading(panel, column, QStringLiteral("شیکاری فرۆشتن"), {});
    // The day count stays a number of its own inside the translated line.
    QLabel *period = live::label(panel, [] { return format::isolateNumbers(tr_(QStringLiteral("داتای ڕاستەقینەی 7 ڕۆژی دواوە"))); },
                                 [] { return ZeltoColors::muted; });
    column->addWidget(period);
    auto *pill = new QFrame(panel);
    pill->setObjectName(QStringLiteral("weeklyPill"));
    pill->setStyleSheet(QStringLiteral("QFrame#weeklyPill { background: %1; border-radius: 10px; }")
                            .arg(tinted(ZeltoColors::blue, 0.16).name(QColor::HexArgb)));
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(10, 4, 8, 4);
    pillRow->addWidget(live::kurdish(QStringLiteral("هەفتانە"), pill, ZeltoColors::blue, 0, true));
    pillRow->addWidget(live::icon(pill, 16, glyph::expand, ZeltoColors::blue));
    top->addWidget(pill, 0, Qt::AlignTop);
    // The chart needs values to be constructed with, so the week is read once up front. Later
    // drawings feed setDays(), taking the days and the date from a single reading so that the
    // letters match the bars.
    const SalesWeek first = week();
    auto *bars = new SalesBars(first.days, first.today, panel);
    live_part::add(bars, [bars, week] {
        const SalesWeek figures = week();
        bars->setDays(figures.days, figures.today);
    });
    column->addWidget(bars, 1);
    auto *footer = new QHBoxLayout;
    // The caption is translated inside the closure, so it changes with the language. The amount is
    // isolated as one unit, which keeps its digits and currency in order within a right-to-left
    // line.
    footer->addWidget(live::label(panel, [week, money] {
        return tr_(QStringLiteral("کۆ:")) + QLatin1Char(' ') + report_ui::isolate(money(week().revenue));
    }, [] { return ZeltoColors::accent; }, 0, true));
    footer->addStretch(1);
    footer->addWidget(live::label(panel, [week, money] {
        return tr_(QStringLiteral("قازانج:")) + QLatin1Char(' ') + report_ui::isolate(money(week().net));
    }, [] { return ZeltoColors::green; }, 0, true));
    column->addLayout(footer);
    return panel;
}

QFrame *dashboard_panels::cashFlow(QWidget *parent, Source<CashFigures> figures, Money money, Source<int> width)
{
    // The chip, the percentage and the bar all read this one closure, so they show the same rate;
    // only their formatting differs.
    const auto rate = [figures] {
        const CashFigures f = figures();
        return dashboard_figures::collectionRate(f.received, f.revenue);
    };
    // The sign of this value drives the colour and icon of the net tile as well as the note below,
    // keeping them in agreement. 900 received against costs of 1000 gives -100 and the warning
    // look; exactly 0 counts as the good side.
    const auto net = [figures] {
        const CashFigures f = figures();
        return f.received - f.costs;
    };
    QVBoxLayout *column = nullptr;
    QFrame *panel = live::card(parent, &column);
    panel->setObjectName(QStringLiteral("cashFlow"));
    QHBoxLayout *top = heading(panel, column, [] { return glyph::wallet; }, [] { return ZeltoColors::accent; },
                               [] { return QStringLiteral("کاش فلۆ"); }, [] { return QStringLiteral("وەرگیراو • خەرجی • خالص • قەرزی ماوە"); });
    QLabel *chip = live::label(panel, [rate] { return report_ui::isolate(report_ui::percent(rate())); }, [] { return ZeltoColors::accent; }, 0, true);
    chip->setObjectName(QStringLiteral("collectionChip"));
    top->addWidget(chip, 0, Qt::AlignTop);
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(live::kurdish(QStringLiteral("Collection Rate"), panel, ZeltoColors::muted), 1);
    // The formatter is given a percentage while the rate is a fraction: 0.756 is passed as 75.6,
    // with one decimal.
    QLabel *ratePercent = live::label(panel, [rate] { return format::decimalPercentText(rate() * 100, 1); },
                                      {}, 0, true);
    ratePercent->setObjectName(QStringLiteral("collectionRate"));
    rateRow->addWidget(ratePercent);
    column->addLayout(rateRow);
    column->addWidget(bar(panel, rate, [] { return ZeltoColors::accent; }));
    // Colour and icon are functions because those of the net tile depend on its current sign; the
    // other tiles return constants.
    struct Tile
    {
        QString label, tag;
        std::function<double()> value;
        std::function<QColor()> color;
        std::function<char16_t()> icon;
    };
    const QList<Tile> tiles = {
        {QStringLiteral("وەرگیراو"), QStringLiteral("IN"), [figures] { return figures().received; }, [] { return ZeltoColors::green; },
         [] { return glyph::south; }},
        {QStringLiteral("خەرجی"), QStringLiteral("OUT"), [figures] { return figures().costs; }, [] { return ZeltoColors::orange; },
         [] { return glyph::north; }},
        {QStringLiteral("کاش فلۆی خالص"), QStringLiteral("NET"), net, [net] { return net() >= 0 ? ZeltoColors::blue : ZeltoColors::error; },
         [net] { return net() >= 0 ? glyph::trendUp : glyph::trendDown; }},
        {QStringLiteral("قەرزی ماوە"), QStringLiteral("DUE"), [figures] { return figures().outstanding; }, [] { return ZeltoColors::purple; },
         [] { return glyph::pending; }},
    };
    QList<QWidget *> shown;
    for (const Tile &entry : tiles) {
        auto *tile = new QFrame(panel);
        tile->setObjectName(QStringLiteral("cashFlowTile"));
        // The entry belongs to a list local to this call, so the closures copy the members they
        // need. A reference to the entry would dangle once the panel has been returned.
        live_part::add(tile, [tile, color = entry.color] {
            live_part::setSheet(tile, QStringLiteral("QFrame#cashFlowTile { background: %1; border-radius: 12px; }")
                                          .arg(tinted(color(), 0.09).name(QColor::HexArgb)));
        });
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 8, 10, 8);
        row->addWidget(live::icon(tile, 20, entry.icon, [color = entry.color] { return ink(color()); }));
        auto *texts = new QVBoxLayout;
        auto *labels = new QHBoxLayout;
        labels->addWidget(live::kurdish(entry.label, tile, ZeltoColors::muted), 1);
        labels->addWidget(tag([source = entry.tag] { return source; }, tile, entry.color));
        texts->addLayout(labels);
        QLabel *value = atStart(live::label(tile, [value = entry.value, money] { return report_ui::isolate(money(value())); }, {}, 0, true));
        value->setWordWrap(true);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        shown << tile;
    }
    // Two columns from a width of 430, one below it. The width is asked for at each drawing, so a
    // resize takes effect only when a drawing follows it.
    live::grid(column, shown, [width] { return width() >= 430 ? 2 : 1; });
    auto *note = new QHBoxLayout;
    const auto noteColor = [net] { return net() >= 0 ? ZeltoColors::green : ZeltoColors::error; };
    note->addWidget(live::icon(panel, 18, [net] { return net() >= 0 ? glyph::check : glyph::warningRound; },
                               [noteColor] { return ink(noteColor()); }));
    // Gives the Kurdish source of one of the two sentences; the translation happens in the label.
    Text *words = live::kurdish([net] {
        return net() >= 0 ? QStringLiteral("خالصی کاش ئەرێنییە؛ پارەی وەرگیراو لە خەرجی زیاترە.")
                          : QStringLiteral("خالصی کاش نەرێنییە؛ خەرجی لە پارەی وەرگیراو زیاترە.");
    }, panel, noteColor);
    note->addWidget(words, 1);
    column->addLayout(note);
    return panel;
}

QFrame *dashboard_panels::businessHealth(QWidget *parent, Source<HealthFigures> figures, Money money, Source<int> width,
                                         std::function<void()> openStock)
{
    QVBoxLayout *column = nullptr;
    QFrame *panel = live::card(parent, &column);
    panel->setObjectName(QStringLiteral("businessHealth"));
    QHBoxLayout *top = heading(panel, column, QStringLiteral("دۆخی کاروبار"), QStringLiteral("کۆگا، وەسڵ و قەرز"));
    auto *stock = new TextButton(QStringLiteral("کۆگا"), panel);
    stock->setObjectName(QStringLiteral("healthStockButton"));
    stock->setFlat(true);
    // The panel is the context object, so the connection ends with it. An empty callback makes the
    // click do nothing.
    QObject::connect(stock, &QPushButton::clicked, panel, [openStock = std::move(openStock)] {
        if (openStock)
            openStock();
    });
    top->addWidget(stock, 0, Qt::AlignTop);
    // Unlike the cash tiles, only the value varies here; colour and icon are plain members.
    struct Item
    {
        QString label;
        std::function<QString()> value;
        QColor color;
        char16_t icon;
    };
    const QList<Item> items = {
        {QStringLiteral("بەهای کۆگا"), [figures, money] { return money(figures().stockValue); }, ZeltoColors::blue, glyph::inventory},
        {QStringLiteral("کۆی وەسڵەکان"), [figures] { return count(figures().invoices); }, ZeltoColors::purple, glyph::receipt},
        {QStringLiteral("کاڵای کەم ماوە"), [figures] { return count(figures().lowStock); }, ZeltoColors::orange, glyph::warning},
        {QStringLiteral("قەرزی وەرگرتن"), [figures, money] { return money(figures().outstanding); }, ZeltoColors::green, glyph::pending},
    };
    QList<QWidget *> shown;
    for (const Item &item : items) {
        auto *box = new QWidget(panel);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(tintedIcon(box, item.icon, item.color, 20, 8, 4));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *value = atStart(live::label(box, [value = item.value] { return report_ui::isolate(value()); }, {}, 0, true));
        value->setObjectName(QStringLiteral("healthValue"));
        texts->addWidget(value);
        texts->addWidget(live::kurdish(item.label, box, ZeltoColors::muted));
        row->addLayout(texts, 1);
        shown << box;
    }
    // Four across above 640 and two below; exactly 640 still gives two rows of two.
    live::grid(column, shown, [width] { return width() > 640 ? 4 : 2; });
    return panel;
}

namespace {

// One row of the recent invoices; what it shows is set for each drawing.
class InvoiceRow : public ClickFrame
{
public:
    // Creates the row's widgets once, without any invoice data. The row is usable only after
    // show() has filled it, and it can then be given a different invoice at each drawing without
    // being rebuilt.
    InvoiceRow(std::function<void()> open, QWidget *parent) : ClickFrame(std::move(open), parent)
    {
        setObjectName(QStringLiteral("recentInvoiceRow"));
        setMinimumHeight(46);
        auto *inside = new QHBoxLayout(this);
        inside->setContentsMargins(4, 4, 4, 4);
        m_symbol = icons::label(glyph::receipt, ink(ZeltoColors::orange), 20, this);
        inside->addWidget(m_symbol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        m_number = atStart(new QLabel(this));
        live::paint(m_number, {}, 0, true);
        texts->addWidget(m_number);
        m_customer = atStart(new QLabel(this));
        texts->addWidget(m_customer);
        inside->addLayout(texts, 1);
        auto *amounts = new QVBoxLayout;
        amounts->setSpacing(1);
        m_total = atEnd(new QLabel(this));
        m_total->setObjectName(QStringLiteral("recentInvoiceTotal"));
        live::paint(m_total, {}, 0, true);
        amounts->addWidget(m_total);
        m_tag = atEnd(new Text(QString(), this));
        m_tag->setWordWrap(true);
        m_tag->setObjectName(QStringLiteral("recentInvoiceTag"));
        amounts->addWidget(m_tag);
        inside->addLayout(amounts);
        inside->addWidget(live::icon(this, 18, [] { return glyph::chevron; }, [] { return QColor(ZeltoColors::muted); }));
        for (QLabel *label : {m_number, m_customer, m_total})
            label->setWordWrap(true);
    }

    // Copies what it needs into the labels and keeps no reference to the invoice, so the record
    // may go away afterwards. The name hides QWidget::show() for callers that hold an InvoiceRow.
    void show(const InvoiceRecord &invoice)
    {
        m_paid = dashboard_figures::invoicePaid(invoice);
        const QColor color = m_paid ? ZeltoColors::green : ZeltoColors::orange;
        live_part::setSheet(m_symbol, QStringLiteral("background: %1; border-radius: 8px; padding: 4px;").arg(tinted(color, 0.16).name(QColor::HexArgb)));
        setText(m_number, report_ui::isolate(invoice.invoiceNo));
        setText(m_customer, ZeltoStoredWords::text(invoice.customerName));
        live::paint(m_customer, ZeltoColors::muted);
        setText(m_total, report_ui::isolate(format::money(dashboard_figures::invoiceNativeTotal(invoice)) + QLatin1Char(' ')
                                            + format::normalizeCurrency(invoice.currency)));
        const QString state = m_paid ? QStringLiteral("PAID") : QStringLiteral("DUE");
        // The source word is compared, not the displayed text, since the latter may be translated
        // and would then differ at each drawing.
        if (m_tag->source() != state)
            m_tag->setSource(state);
        live::paint(m_tag, color, 0, true);
    }

private:
    static void setText(QLabel *label, const QString &text)
    {
        // Isolation comes before the comparison because the label holds the isolated form.
        // Comparing the plain text would reset labels whose content had not changed.
        const QString shown = format::isolateNumbers(text);
        if (label->text() != shown)
            label->setText(shown);
    }

    QLabel *m_symbol;
    QLabel *m_number;
    QLabel *m_customer;
    QLabel *m_total;
    Text *m_tag;
    bool m_paid = false;
};

} // namespace

QWidget *dashboard_panels::recentInvoices(QWidget *parent, const QList<InvoiceRecord> &invoices, std::function<void()> openInvoices)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("recentInvoices"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // One shared callback serves the button and the rows. Rows are also made during later
    // drawings, long after this function has returned, so the callback cannot live on its stack.
    auto open = std::make_shared<std::function<void()>>(std::move(openInvoices));
    const auto run = [open] {
        if (*open)
            (*open)();
    };
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(live::kurdish(QStringLiteral("دوایین وەسڵەکان"), box, {}, 0, true));
    titles->addWidget(live::kurdish(QStringLiteral("کلیک بکە بۆ بینینی وردەکاری"), box, ZeltoColors::muted));
    head->addLayout(titles, 1);
    auto *all = new TextButton(QStringLiteral("هەمووی"), box);
    all->setObjectName(QStringLiteral("recentInvoicesAll"));
    all->setFlat(true);
    QObject::connect(all, &QPushButton::clicked, box, run);
    head->addWidget(all, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *empty = new EmptyState(glyph::receipt, QStringLiteral("هێشتا وەسڵێکی چالاک نییە"), {}, {}, {}, box);
    column->addWidget(empty);
    QVBoxLayout *rows = nullptr;
    QFrame *list = live::card(box, &rows);
    column->addWidget(list);
    // The list is captured by reference, so each drawing sees its current content. The caller must
    // keep that same list object alive for as long as the box can be drawn; a temporary would not
    // do.
    live_part::add(box, [&invoices, empty, list, rows, run] {
        QList<const InvoiceRecord *> recent;
        // Takes the first six invoices that are not voided, in list order and without sorting, so
        // the caller's order decides what counts as recent. If two of the first eight are voided,
        // the search reaches the eighth. The collected pointers are used only within this drawing.
        for (const InvoiceRecord &invoice : invoices) {
            if (recent.size() >= 6)
                break;
            if (!invoice.isVoided)
                recent.append(&invoice);
        }
        empty->setVisible(recent.isEmpty());
        list->setVisible(!recent.isEmpty());
        // Rows are kept in their places; only a change in their number makes or drops one.
        QList<InvoiceRow *> shown = list->findChildren<InvoiceRow *>(Qt::FindDirectChildrenOnly);
        // The children come back in the order they were created, which is also their order in the
        // layout, so index i is the same row in both. Surplus rows are deleted from the end, and
        // deleting a widget also takes it out of its layout. With 4 rows and 6 invoices, two rows
        // are added.
        while (shown.size() > recent.size())
            delete shown.takeLast();
        while (shown.size() < recent.size()) {
            auto *row = new InvoiceRow(run, list);
            rows->addWidget(row);
            shown.append(row);
        }
        for (int i = 0; i < recent.size(); ++i)
            shown[i]->show(*recent[i]);
    });
    return box;
}

// ---- Quick actions and the cards that read the state ----

namespace {

// A tappable card: icon in its accent, title (translated when drawn) over a grey line already in
// the interface language, then an optional trailing widget.
QFrame *actionCard(QWidget *parent, const char *name, char16_t icon, const QColor &accent, const QString &title,
                   live::Words line, std::function<void()> open, QWidget *trailing = nullptr,
                   std::function<char16_t()> end = [] { return glyph::chevron; }, const QColor &endColor = ZeltoColors::muted)
{
    auto *card = new ClickFrame(std::move(open), parent);
    card->setObjectName(QString::fromLatin1(name));
    // The object name goes into the selector and must therefore be set before. It limits the
    // border to the card and keeps it off child frames such as dividers.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: palette(alternate-base); border: 1px solid %2; border-radius: 16px; }")
                            .arg(card->objectName(), tinted(accent, 0.45).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->addWidget(tintedIcon(card, icon, accent, 22, 10, 6));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(live::kurdish(title, card, {}, 0, true));
    QLabel *detail = atStart(live::label(card, std::move(line), [] { return ZeltoColors::muted; }));
    detail->setObjectName(QStringLiteral("cardLine"));
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    // Adding the widget to the row also makes the card its parent, so a caller may create it under
    // another parent first.
    if (trailing)
        row->addWidget(trailing);
    // The end glyph is asked for at each drawing, which lets a directional arrow turn around when
    // the language changes direction.
    row->addWidget(live::icon(card, 18, std::move(end), [endColor] { return endColor; }));
    return card;
}

// Shows its widget's tooltip after 450 ms of hovering instead of the platform's own delay.
class HoverTooltip : public QObject
{
public:
    // The widget is the parent, so the filter is deleted with it and needs no owner of its own;
    // the plain pointer stays valid for as long as the filter exists.
    explicit HoverTooltip(QWidget *widget) : QObject(widget), m_widget(widget)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(450);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Checked again when the time is up, because the pointer may have moved away or the
            // text may be empty by then. The tooltip is read only now, so it is in the current
            // language.
            if (m_widget->underMouse() && !m_widget->toolTip().isEmpty())
                QToolTip::showText(QCursor::pos(), m_widget->toolTip(), m_widget);
        });
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Entering starts the wait; leaving or pressing before it ends cancels it and hides a tip
        // already shown. Qt's own tooltip event is consumed, since passing it on would bring up a
        // second tip after the platform's delay. The other events go through untouched.
        switch (event->type()) {
        case QEvent::Enter: m_timer.start(); break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
            m_timer.stop();
            QToolTip::hideText();
            break;
        case QEvent::ToolTip: return true; // shown by the timer
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
    QTimer m_timer;
};

bool isToday(const QDateTime &moment)
{
    // The moment is brought to local time before its date is taken, as in movementsOfDay(), and
    // today comes from the application's clock.
    return moment.toLocalTime().date() == core::Clock::now().date();
}

} // namespace

int dashboard_panels::quickActionColumns(int width)
{
    // The widths are tested from the largest down and the first match wins, so the order of the
    // tests matters: 980 gives 7 columns and 979 gives 6.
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

QWidget *dashboard_panels::quickActions(QWidget *parent, Source<QString> language, Source<int> width, std::function<void(int)> openPage)
{
    QVBoxLayout *column = nullptr;
    QFrame *panel = live::card(parent, &column);
    panel->setObjectName(QStringLiteral("quickActions"));
    // Taken by reference, and the tiles below keep pointers to its elements. The list must
    // therefore stay unchanged in memory while the panel exists.
    const QList<AppModuleDefinition> &modules = AppModuleRegistry::quickStartModules();
    auto *head = new QHBoxLayout;
    head->addWidget(tintedIcon(panel, 0xe5c3, ZeltoColors::accent, 20, 8, 4));
    auto *titles = new QVBoxLayout;
    titles->addWidget(live::label(panel, [language] {
        return ZeltoI18n::pick(QStringLiteral("هەموو کردارە خێراکان"), QStringLiteral("جميع الإجراءات السريعة"),
                               QStringLiteral("همه اقدامات سریع"), QStringLiteral("All quick actions"), QStringLiteral("Tüm hızlı işlemler"), language());
    }, {}, 0, true));
    titles->addWidget(live::label(panel, [language] {
        return ZeltoI18n::pick(QStringLiteral("هەر بەشێکی سیستەم بە یەک کرتە"), QStringLiteral("كل قسم في النظام بنقرة واحدة"),
                               QStringLiteral("هر بخش سیستم با یک لمس"), QStringLiteral("Every system module in one tap"), QStringLiteral("Tüm sistem modülleri tek dokunuşta"),
                               language());
    }, [] { return ZeltoColors::muted; }));
    head->addLayout(titles, 1);
    const QString moduleCount = report_ui::isolate(QString::number(modules.size()));
    QLabel *chip = live::label(panel, [moduleCount] { return moduleCount; }, [] { return ZeltoColors::accent; }, 0, true);
    chip->setObjectName(QStringLiteral("quickActionCount"));
    head->addWidget(chip);
    column->addLayout(head);

    auto open = std::make_shared<std::function<void(int)>>(std::move(openPage));
    QList<QWidget *> tiles;
    for (const AppModuleDefinition &module : modules) {
        const QColor tone = QColor::fromRgba(appModuleToneColor(module.tone));
        auto *tile = new QPushButton(panel);
        // The module id makes the name unique, and the tile's sheet selects on it. Two modules
        // with the same id would share a name.
        tile->setObjectName(QStringLiteral("quick_%1").arg(module.id));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(92);
        // A button's own size hint knows nothing of the labels inside it: the tile grows to the
        // height its wrapped title and code take at the width it is given.
        tile->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        // Not stored anywhere because the tile owns it as its child.
        new HoverTooltip(tile);
        tile->setStyleSheet(QStringLiteral("QPushButton#%1 { border: 1px solid %2; border-radius: 14px; "
                                           "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:1 palette(alternate-base)); }")
                                .arg(tile->objectName(), tinted(tone, 0.6).name(QColor::HexArgb), tinted(tone, 0.18).name(QColor::HexArgb)));
        auto *inside = new QVBoxLayout(tile);
        inside->setContentsMargins(6, 8, 6, 8);
        inside->setSpacing(4);
        QLabel *symbol = live::icon(tile, 22, module.icon, tone);
        symbol->setAlignment(Qt::AlignCenter);
        inside->addWidget(symbol, 0, Qt::AlignHCenter);
        auto *title = new QLabel(tile);
        title->setObjectName(QStringLiteral("quickTitle"));
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        live::paint(title, {}, 0, true);
        // The labels lie on top of the button; being transparent to the mouse, they let clicks and
        // hovering reach it.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(title);
        // The command code is shown in the languages that write one.
        auto *code = new QLabel(tile);
        code->setObjectName(QStringLiteral("quickCommand"));
        code->setAlignment(Qt::AlignCenter);
        code->setWordWrap(true);
        code->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(code);
        const AppModuleDefinition *shown = &module;
        live_part::add(tile, [tile, title, code, shown, tone, language] {
            const QString lang = language();
            // The button has no text of its own, so assistive tools depend on this name. It is
            // given without the isolation marks, which serve only the display in the title label.
            tile->setAccessibleName(shown->localizedTitle(lang));
            tile->setToolTip(shown->localizedSubtitle(lang));
            const QString name = format::isolateNumbers(shown->localizedTitle(lang));
            if (title->text() != name)
                title->setText(name);
            const QString command = shown->localizedCommandLabel(lang);
            code->setText(format::isolateNumbers(command));
            // A hidden label takes no room in the layout, so tiles without a command code show no
            // blank line.
            code->setVisible(!command.isEmpty());
            live::paint(code, tone, 0, true);
        });
        // Only the number is copied into the click handler, which passes it to the shared callback
        // as the page to open.
        const int page = module.id;
        QObject::connect(tile, &QPushButton::clicked, panel, [open, page] {
            if (*open)
                (*open)(page);
        });
        tiles << tile;
    }
    live::grid(column, tiles, [width] { return quickActionColumns(width()); }, 8);
    return panel;
}

// The cards are created under the parent but put into no layout here; the caller places each one
// from the returned struct. Their closures hold a pointer to the state, which must outlive them,
// and read it at each drawing.
dashboard_panels::StateCards dashboard_panels::stateCards(QWidget *parent, const AppState &state, Source<WalletDay> wallets,
                                                          Money money, std::function<void(int)> openPage)
{
    auto open = std::make_shared<std::function<void(int)>>(std::move(openPage));
    // Makes a click handler for a page number. The handlers share one callback, and an empty
    // callback turns the clicks into no action.
    const auto opener = [open](int page) {
        return [open, page] {
            if (*open)
                (*open)(page);
        };
    };
    const AppState *s = &state;
    StateCards cards;

    cards.supplierInvoices = actionCard(parent, "supplierInvoicesCard", glyph::receipt, ZeltoColors::blue,
                                        QStringLiteral("وەسڵەکانی فرۆشیاران"),
                                        [s, money] {
                                            return report_ui::isolate(count(s->purchases.size())) + QLatin1Char(' ') + tr_(QStringLiteral("وەسڵ"))
                                                   + QStringLiteral("  •  ") + tr_(QStringLiteral("قەرزی ماوە")) + QLatin1Char(' ')
                                                   + report_ui::isolate(money(dashboard_figures::purchasesRemaining(s->purchases)));
                                        },
                                        opener(19), tag(QStringLiteral("OPEN"), parent, ZeltoColors::blue));

    cards.supplierDebt = actionCard(parent, "supplierDebtCard", 0xef63, ZeltoColors::error, QStringLiteral("دانەوەی قەرزی فرۆشیار"),
                                    [s, money] {
                                        // Only suppliers owed more than 0.01 are counted, but each
                                        // amount goes into the sum. Debts of 100, 0.005 and 40
                                        // give two suppliers and a sum of 140.005 before
                                        // formatting.
                                        int owing = 0;
                                        double debt = 0;
                                        for (double owed : suppliers_screen::allSupplierDebts(*s)) {
                                            if (owed > 0.01)
                                                ++owing;
                                            debt += owed;
                                        }
                                        return report_ui::isolate(count(owing)) + QLatin1Char(' ') + tr_(QStringLiteral("فرۆشیاری قەرزدار"))
                                               + QStringLiteral("  •  ") + report_ui::isolate(money(debt));
                                    },
                                    opener(23), nullptr, [] { return icons::directional(icons::glyph::arrowForward); }, ZeltoColors::error);
    cards.supplierReturn = actionCard(parent, "supplierReturnCard", 0xe31b, ZeltoColors::orange,
                                      QStringLiteral("گەڕاندنەوەی کاڵا بۆ فرۆشیار"),
                                      [] { return tr_(QStringLiteral("کۆگا • قەرزی فرۆشیار • صندوق • ژمێریاری")); }, opener(24));
    cards.warranty = actionCard(parent, "warrantyCard", glyph::shield, ZeltoColors::blue, QStringLiteral("پشکنینی ضمان بە سریاڵ"),
                                [] { return tr_(QStringLiteral("گەڕانی خێرا و بینینی کڕیار، وەسڵ و بەرواری ضمان")); }, opener(14),
                                nullptr, [] { return icons::directional(icons::glyph::arrowBack); }, ZeltoColors::accent);

    auto *walletFigures = new QWidget(parent);
    auto *walletRow = new QHBoxLayout(walletFigures);
    walletRow->setContentsMargins(0, 0, 0, 0);
    walletRow->addWidget(metric(walletFigures, QStringLiteral("هاتووی ئەمڕۆ"), [wallets, money] { return money(wallets().inflow); },
                                [] { return ZeltoColors::green; }),
                         1);
    walletRow->addWidget(rule(walletFigures));
    walletRow->addWidget(metric(walletFigures, QStringLiteral("دەرچووی ئەمڕۆ"), [wallets, money] { return money(wallets().outflow); },
                                [] { return ZeltoColors::error; }),
                         1);
    walletRow->addWidget(rule(walletFigures));
    walletRow->addWidget(metric(walletFigures, QStringLiteral("باڵانسی والێتەکان"), [wallets, money] { return money(wallets().balance); },
                                [wallets] { return wallets().balance >= 0 ? ZeltoColors::green : ZeltoColors::error; }),
                         1);
    QFrame *walletCard = actionCard(parent, "walletSummaryCard", glyph::wallet, ZeltoColors::error, QStringLiteral("پوختەی والێت و صندوق"),
                                    [] { return tr_(QStringLiteral("داتای ڕاستەوخۆ لە هەموو والێتە چالاکەکان")); }, opener(13),
                                    nullptr, [] { return icons::directional(icons::glyph::arrowForward); }, ZeltoColors::error);
    // Without a trailing widget the card's row holds the icon at 0, the texts at 1 and the end
    // arrow at 2, so inserting at 2 puts the figures just before the arrow. The stretch of 2 gives
    // them twice the share of the texts. The cast relies on actionCard() using a horizontal box
    // layout.
    static_cast<QBoxLayout *>(walletCard->layout())->insertWidget(2, walletFigures, 2);
    cards.wallets = walletCard;

    struct Sold
    {
        int invoices = 0;
        double today = 0;
        double remaining = 0;
    };
    // The invoices are counted once per drawing for the card's three figures.
    const auto sold = live::perDrawing<Sold>([s] {
        Sold figures;
        for (const InvoiceRecord &invoice : s->invoices) {
            // A voided invoice is left out of all three figures, not just the count.
            if (invoice.isVoided)
                continue;
            ++figures.invoices;
            if (isToday(invoice.date))
                figures.today += invoice.total;
            // The floor applies to each invoice, so an overpaid one does not offset another: 100
            // paid 120 and 200 paid 150 leave 0 + 50 = 50. purchasesRemaining() nets its sums
            // instead and would give 30 for the same numbers.
            figures.remaining += std::max(0.0, invoice.total - invoice.paid);
        }
        return figures;
    });
    auto *soldFigures = new QWidget(parent);
    auto *soldRow = new QHBoxLayout(soldFigures);
    soldRow->setContentsMargins(0, 0, 0, 0);
    // Copies of this function share one kept result, so the three figures cost a single pass over
    // the invoices. New invoices show up only after newDrawing() has raised the drawing number.
    soldRow->addWidget(metric(soldFigures, QStringLiteral("هەموو وەسڵ"), [sold] { return QString::number(sold().invoices); },
                              [] { return ZeltoColors::blue; }),
                       1);
    soldRow->addWidget(rule(soldFigures));
    soldRow->addWidget(metric(soldFigures, QStringLiteral("فرۆشتنی ئەمڕۆ"), [sold, money] { return money(sold().today); },
                              [] { return ZeltoColors::green; }),
                       1);
    soldRow->addWidget(rule(soldFigures));
    soldRow->addWidget(metric(soldFigures, QStringLiteral("قەرزی ماوە"), [sold, money] { return money(sold().remaining); },
                              [] { return ZeltoColors::orange; }),
                       1);
    QFrame *soldCard = actionCard(parent, "soldSalesCard", 0xf1cc, ZeltoColors::blue, QStringLiteral("فرۆشراوەکان"),
                                  [] { return tr_(QStringLiteral("هەموو فرۆشتن و وەسڵە تۆمارکراوەکان")); }, opener(17),
                                  nullptr, [] { return icons::directional(icons::glyph::arrowForward); }, ZeltoColors::blue);
    // Placed before the end arrow in the same way as the wallet figures.
    static_cast<QBoxLayout *>(soldCard->layout())->insertWidget(2, soldFigures, 2);
    cards.soldSales = soldCard;

    QFrame *manager = actionCard(parent, "managerCard", 0xeb3f, ZeltoColors::accent, QStringLiteral("ناوەندی بەڕێوەبەر"),
                                 [] { return tr_(QStringLiteral("دارایی تایبەت • پڕۆژە • KPI • نرخی دراو")); }, opener(21));
    // The private vault's sum is on the card only while the manager centre is unlocked: the
    // label is made when it opens and dropped when it locks.
    auto *managerRow = static_cast<QBoxLayout *>(manager->layout());
    live_part::add(manager, [manager, managerRow, s, money] {
        // Looked up by name at each drawing, so nobody keeps a pointer that could outlive the
        // label. While locked, the amount does not exist in the widget tree at all; deleting a
        // null pointer, when there was no label, has no effect.
        auto *vault = manager->findChild<QLabel *>(QStringLiteral("managerCardAmount"), Qt::FindDirectChildrenOnly);
        if (!s->managerCenterUnlocked) {
            delete vault;
            return;
        }
        if (!vault) {
            vault = atEnd(new QLabel(manager));
            vault->setObjectName(QStringLiteral("managerCardAmount"));
            vault->setWordWrap(true);
            // The last item of the row is the end icon, so this position puts the amount just
            // before it: with three items it goes in at index 2.
            managerRow->insertWidget(managerRow->count() - 1, vault);
        }
        double sum = 0;
        for (double value : s->managerWalletBalances)
            sum += value;
        const QString text = format::isolateNumbers(report_ui::isolate(money(sum)));
        if (vault->text() != text)
            vault->setText(text);
        // Repeated even when the sum is the same, because the ink depends on the theme and must
        // follow a switch.
        live::paint(vault, ZeltoColors::accent, 0, true);
    });
    cards.manager = manager;
    return cards;
}
