/*
 * Shows the financial report page by joining a period summary read from the ledger with the
 * invoices and expenses held in the application state. Choosing a range or completing a state
 * reload starts a deferred ledger query; its result is stored and the whole page is rebuilt from
 * it. The figures are computed afresh in each rebuild and kept nowhere else. A running ticket
 * number drops queries that a newer one has overtaken. Currency is a display choice, so changing
 * it redraws the page without asking the ledger again.
 */
#include "screens/reports/reports_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "models/party_balances.h"
#include "models/statement_figures.h"
#include "screens/access/showcase_kit.h"
#include "screens/common/starting_currency.h"
#include "screens/reports/report_ui.h"
#include "services/database/database_service.h"
#include "services/database/ledger_cash.h"
#include "screens/reports/professional_report_open.h"
#include "widgets/common.h"
#include "widgets/currency_display.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/message_bar.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

namespace glyph {
constexpr char16_t today = 0xe8df;
constexpr char16_t week = 0xe916;
constexpr char16_t month = 0xebcc;
constexpr char16_t all = 0xe889;
constexpr char16_t pdf = 0xe415;
constexpr char16_t analytics = 0xef3e;
constexpr char16_t trendUp = 0xe8e5;
constexpr char16_t trendDown = 0xe8e3;
constexpr char16_t calendar = 0xe935;
constexpr char16_t receipt = 0xef6e;
constexpr char16_t verifiedUser = 0xe8e8;
constexpr char16_t warning = 0xe002;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t chevron = 0xe5cc;
} // namespace glyph

// A range with the caption and icon of its chip; the caption is UTF-8 source text, decoded where
// the chip is made.
struct RangeChip
{
    ReportsScreen::Range range;
    const char *label;
    char16_t icon;
};

const RangeChip kRanges[] = {
    {ReportsScreen::Range::today, "ئەمڕۆ", glyph::today},
    {ReportsScreen::Range::week, "7 ڕۆژ", glyph::week},
    {ReportsScreen::Range::month, "ئەم مانگە", glyph::month},
    {ReportsScreen::Range::all, "هەموو کات", glyph::all},
};

struct PdfTile
{
    ProfessionalReportKind kind;
    const char *label;
    const char *hint;
};

// The comprehensive report is absent because it has its own wide button above these tiles. The ten
// entries fill two rows when the grid has five columns.
const PdfTile kPdfTiles[] = {
    {ProfessionalReportKind::sales, "فرۆشتن", "وەسڵ و پارەی ماوە"},
    {ProfessionalReportKind::purchases, "کڕین", "پسوولە و دابینکەر"},
    {ProfessionalReportKind::inventory, "کۆگا", "کاڵا، ستۆک و بەها"},
    {ProfessionalReportKind::receivables, "قەرزی کڕیار", "کشف حسابی کڕیاران"},
    {ProfessionalReportKind::supplierDebts, "قەرزی دابینکەر", "ماوەی کڕینەکان"},
    {ProfessionalReportKind::profitLoss, "قازانج / زەرەر", "پوختەی ئەنجامی کردار"},
    {ProfessionalReportKind::expenses, "خەرجی", "هەموو خەرجییەکان"},
    {ProfessionalReportKind::payments, "پارەدان", "مێژووی وەرگرتن"},
    {ProfessionalReportKind::wallets, "صندوق / والێت", "هاتوو و دەرچوو"},
    {ProfessionalReportKind::customers, "کڕیارەکان", "لیست و باڵانس"},
};

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Takes a value that is already a percentage, such as 12.5, unlike report_ui::percent, which takes
// a ratio such as 0.125.
QString oneDecimalPercent(double value)
{
    return format::decimalPercentText(value, 1);
}

// The wider limit is tested first, so it must not be below the middle one. With limits 900 and
// 600, a width of 700 gets the middle count.
int columnsFor(int width, int wide, int middle, int wideColumns, int middleColumns, int narrowColumns)
{
    return width >= wide ? wideColumns : width >= middle ? middleColumns : narrowColumns;
}

// The report tiles and the metric tiles each choose their columns from the page's
// width: one number that changes whenever either would (the ageing tiles follow their card).
int columnsKey(int width)
{
    // Both counts are single digits, so they can share one number: 500 gives 22, 620 gives 32, 700
    // gives 34 and 950 gives 55. The limits repeat those used where the two grids are built and
    // must change together with them.
    return columnsFor(width, 900, 600, 5, 3, 2) * 10 + columnsFor(width, 900, 650, 5, 4, 2);
}

} // namespace

ReportsScreen::ReportsScreen(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("ReportsScreen"));
    // Every amount here is converted, so the page starts in a currency that has a rate.
    m_displayCurrency = starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);
    // Starting from the current state means that a reload already running when the page opens
    // still counts as completed once it ends.
    m_wasLoading = state.loading;

    m_content = scrollColumnIn(this, {16, 16, 16, 24}, 12);

    // Runs when a requested redraw is due. Taking the flag and clearing it in one step makes one
    // reload cause one query. The query rebuilds the page when it finishes, so that branch does
    // not rebuild here.
    m_redraw = new PageRefresh(this, [this] {
        if (std::exchange(m_accountingStale, false))
            loadAccounting();
        else
            rebuild();
    });
    connect(&state, &AppState::changed, this, &ReportsScreen::onStateChanged);
    // No summary exists yet, so this first pass draws the progress bar; the load that follows
    // replaces it.
    rebuild();
    loadAccounting();
}

// Gives the first moment of a range in local time, with today included in it.
QDateTime ReportsScreen::startDate(Range range, const QDateTime &now)
{
    const QDateTime midnight(now.date(), QTime(0, 0));
    switch (range) {
    case Range::today: return midnight;
    // Six days back plus today makes seven: on 20 March the week starts at midnight on 14 March.
    case Range::week: return midnight.addDays(-6);
    case Range::month: return QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    // A fixed early day lets the in-memory lists use the same comparison for this range. The
    // ledger query gets no start at all instead, so it is not bound by this date.
    case Range::all: return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    }
    return midnight;
}

// Works from its arguments alone and changes none of them. Sales, costs, profit and cash come from
// the ledger summary; counts, collections, dues and ageing come from the invoices in memory. The
// expense pointers in the result refer into the state's own list, so the result must be used
// before that list changes.
ReportsScreen::Figures ReportsScreen::figures(const AppState &state, const AccountingPeriodSummary &summary,
                                              Range range, const QDateTime &now, double cashBefore)
{
    Figures f;
    f.netSales = statement_figures::netSales(summary);
    f.costOfGoodsSold = summary.costOfGoodsSold;
    f.totalCosts = summary.totalCosts();
    f.netProfit = summary.netProfit();
    f.cashIn = summary.cashInflow;
    f.cashOut = summary.cashOutflow;
    f.cashOpening = cashBefore;
    f.cashOnHand = statement_figures::cashOnHand(summary, cashBefore);

    // Gathered once, keyed by invoice id, so the loop below looks a credit up instead of searching
    // the notes for each invoice.
    const QHash<qint64, double> credits = party_balance::reducingCredits(state.creditNotes);
    const auto creditOf = [&credits](const InvoiceRecord &invoice) {
        // An invoice without an id cannot be matched to a credit note and counts as having none.
        return invoice.id ? credits.value(*invoice.id) : 0.0;
    };
    const auto dueOf = [&](const InvoiceRecord &invoice) {
        return party_balance::invoiceRemainder(invoice, creditOf(invoice));
    };

    const QDateTime start = startDate(range, now);
    const QDateTime todayMidnight(now.date(), QTime(0, 0));
    // One pass feeds two groups of figures. Counts, collections and remaining dues take invoices
    // dated within the range, while ageing and overdue figures take every open invoice that is not
    // voided, however old.
    for (const InvoiceRecord &invoice : state.invoices) {
        if (invoice.isVoided)
            continue;
        const double due = dueOf(invoice);
        if (invoice.date >= start) {
            ++f.invoiceCount;
            // A payment counts up to what the invoice is worth after credits: total 100, credit 20
            // and paid 90 give 80. The inner maximum keeps the upper bound from going below zero,
            // since std::clamp is undefined when its bounds cross.
            f.collected += std::clamp(invoice.paid, 0.0, std::max(0.0, invoice.total - creditOf(invoice)));
            f.remainingDues += due;
            // A remainder of up to 0.01 counts as settled, so rounding dust such as 0.004 does not
            // leave an invoice open. The same limit keeps it out of the ageing below.
            if (due <= 0.01)
                ++f.paidCount;
        }
        if (due <= 0.01)
            continue;
        // An invoice without a due date is treated as due 30 days after its own date.
        const QDateTime dueDate = invoice.dueDate ? *invoice.dueDate : invoice.date.addDays(30);
        // Both ends are cut to midnight, so the hour of the due date has no influence: due on 10
        // March and seen on 20 March gives 10 days.
        const qint64 days = QDateTime(dueDate.date(), QTime(0, 0)).secsTo(todayMidnight) / 86400;
        // Bucket 0 holds what is not yet late, including invoices due today. After that, 30 days
        // falls in bucket 1, 31 in bucket 2, 90 in bucket 3 and 91 in bucket 4.
        const int bucket = days <= 0 ? 0 : days <= 30 ? 1 : days <= 60 ? 2 : days <= 90 ? 3 : 4;
        f.ageing[size_t(bucket)] += due;
        // Compared with midnight, so an invoice due at some hour today is not overdue, in line
        // with its place in bucket 0.
        if (dueDate < todayMidnight)
            ++f.overdueCount;
    }
    f.openCount = f.invoiceCount - f.paidCount;
    // The late buckets together, leaving out bucket 0. Like them, the sum does not depend on the
    // chosen range.
    f.overdueAmount = f.ageing[1] + f.ageing[2] + f.ageing[3] + f.ageing[4];
    // Collected money over ledger sales: 700 of 1000 gives 0.7. Without sales the rate is 0, which
    // avoids a division by zero and makes the page show its "needs watching" state.
    f.collectionRate = f.netSales > 0 ? std::clamp(f.collected / f.netSales, 0.0, 1.0) : 0;
    for (const ExpenseRecord &expense : state.expenses) {
        if (expense.date >= start) {
            // Stores the address of the record in the state's list, not a copy.
            f.rangeExpenses.append(&expense);
            f.rangeExpensesTotal += expense.amount;
        }
    }
    // Newest first; records with the same date keep the order they have in the state's list.
    std::stable_sort(f.rangeExpenses.begin(), f.rangeExpenses.end(),
                     [](const ExpenseRecord *a, const ExpenseRecord *b) { return a->date > b->date; });
    return f;
}

// The old summary is dropped before redrawing, so figures of the previous range cannot stand under
// the new one. Until the load ends the page is just the progress bar, without the range chips.
void ReportsScreen::setRange(Range range)
{
    m_range = range;
    m_summary.reset();
    m_loadError = false;
    rebuild();
    loadAccounting();
}

// Finds a currency the page can show now, without overwriting the stored choice. The choice wins
// if the language offers it, then the local currency if it has a rate, and USD is left when
// neither fits. A choice that does not fit now comes back by itself if the language changes again.
QString ReportsScreen::currencyView() const
{
    const QString language = m_state.language();
    if (format::commercialCurrenciesForLanguage(language).contains(m_displayCurrency))
        return m_displayCurrency;
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    if (format::baseRateForCurrency(local, m_state.tomanPerUsd, m_state.usdRate) > 0)
        return local;
    return QStringLiteral("USD");
}

void ReportsScreen::chooseCurrency(const QString &code)
{
    // Without a rate no amount could be converted, so the choice is refused with a message and the
    // current currency stays.
    if (code == QLatin1String("TOMAN") && m_state.tomanPerUsd <= 0) {
        MessageBar::show(this, QStringLiteral("سەرەتا نرخی TOMAN تۆمار بکە."), true);
        return;
    }
    m_displayCurrency = code;
    rebuild();
}

// Conversion happens here, at display time; the stored figures stay in the unit the ledger and the
// records use.
QString ReportsScreen::view(double amount) const
{
    return format::localizedSingleMoney(amount, currencyView(), m_state.usdRate, m_state.tomanPerUsd);
}

// Queues the query instead of running it at once, so the caller's redraw is finished first and a
// burst of requests costs one query. If two range clicks take tickets 4 and 5, the callback of 4
// sees the newer number and leaves before touching the database.
void ReportsScreen::loadAccounting()
{
    const int ticket = ++m_ticket;
    m_loading = true;
    // Captured as it is now, so the callback works with the range this request was made for.
    const Range range = m_range;
    QPointer<ReportsScreen> self(this);
    QTimer::singleShot(0, this, [self, ticket, range] {
        if (!self || ticket != self->m_ticket)
            return;
        try {
            const QDateTime now = core::Clock::now();
            const std::optional<QDateTime> start =
                range == Range::all ? std::nullopt : std::optional(startDate(range, now));
            // The upper end is the moment the query runs, so records dated later than now are
            // outside the requested period.
            AccountingPeriodSummary summary = self->m_state.database.getAccountingPeriodSummary(start, now);
            // With no start there is nothing before the period, so the opening cash is zero.
            const double cashBefore = start ? ledger::cashBefore(self->m_state.database, *start) : 0.0;
            // The same test as before the query, so a result is stored only while the page exists
            // and no newer request has been made.
            if (!self || ticket != self->m_ticket)
                return;
            self->m_summary = summary;
            self->m_cashBefore = cashBefore;
            self->m_loadError = false;
        } catch (const std::exception &) {
            if (!self || ticket != self->m_ticket)
                return;
            // The summary is left as it was. After a failed background reload the page keeps its
            // earlier figures under a notice; after a range change there is none, so the failure
            // card appears.
            self->m_loadError = true;
        }
        self->m_loading = false;
        self->rebuild();
        // Sent last, on success and on failure alike, so a listener finds the page already
        // rebuilt.
        Q_EMIT self->loadFinished();
    });
}

void ReportsScreen::onStateChanged()
{
    // Every completed reload asks the ledger again: a void or an edit changes figures without
    // changing any list length.
    const bool completedReload = m_wasLoading && !m_state.loading;
    // Must follow the comparison above, which needs the previous value to see loading go from true
    // to false.
    m_wasLoading = m_state.loading;
    // Changes announced during a reload are not drawn; the change that ends the reload brings the
    // page up to date.
    if (m_state.loading)
        return;
    // Raised here and lowered by the redraw callback. If another change arrives before the redraw
    // runs, the flag stays up and the query is not lost.
    if (completedReload)
        m_accountingStale = true;
    m_redraw->request();
}

void ReportsScreen::addHeading()
{
    auto *badge = new QFrame;
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(8, 4, 8, 4);
    badgeRow->addWidget(icons::label(glyph::verifiedUser, report_ui::ink(ZeltoColors::accent), 16, badge));
    badgeRow->addWidget(report_ui::label(QStringLiteral("BUSINESS"), badge, ZeltoColors::accent, 0, true));
    m_content->addWidget(new SectionTitle(QStringLiteral("ڕاپۆرتی دارایی"),
                                          QStringLiteral("سەنتەری چاودێری دارایی و بڕیاردانی بازرگانی"), badge));

    auto *chips = new QHBoxLayout;
    for (const RangeChip &entry : kRanges) {
        QPushButton *chip = report_ui::chip(u8(entry.label), entry.range == m_range, this);
        // The enum's number forms the name, so the chips can be reordered without renaming them.
        chip->setObjectName(QStringLiteral("range_%1").arg(int(entry.range)));
        icons::setButtonIcon(chip, entry.icon, ZeltoColors::accent, 16);
        const Range range = entry.range;
        connect(chip, &QPushButton::clicked, this, [this, range] { setRange(range); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    m_content->addLayout(chips);
}

void ReportsScreen::addPdfCentre()
{
    QVBoxLayout *column = nullptr;
    QFrame *centre = report_ui::card(this, &column, ZeltoColors::accent);
    centre->setObjectName(QStringLiteral("pdfCentre"));
    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(glyph::pdf, report_ui::ink(ZeltoColors::accent), 24, centre));
    auto *titles = new QVBoxLayout;
    titles->addWidget(report_ui::label(QStringLiteral("PROFESSIONAL PDF CENTER"), centre, ZeltoColors::accent, 0, true));
    titles->addWidget(report_ui::label(
        QStringLiteral("هەر بەشێک کشف حسابی تایبەتی خۆی • ڕۆژ / مانگ / ساڵ / مەودای دیاریکراو"), centre, ZeltoColors::muted));
    heading->addLayout(titles, 1);
    column->addLayout(heading);
    auto *general = new TextButton(QStringLiteral("ڕاپۆرتی گشتی"), centre);
    general->setObjectName(QStringLiteral("pdf_comprehensive"));
    icons::setButtonIcon(general, glyph::analytics, ZeltoColors::inkOnAccent, 18);
    general->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px; padding: 10px; "
                                          "font-weight: 700; }")
                               .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name()));
    connect(general, &QPushButton::clicked, this,
            [this] { openProfessionalReport(this, ProfessionalReportKind::comprehensive, m_state); });
    column->addWidget(general);
    QList<QWidget *> tiles;
    for (const PdfTile &entry : kPdfTiles) {
        auto *tile = new QPushButton(centre);
        // Named after the report's key, which keeps the name independent of the tile's place in
        // the table.
        tile->setObjectName(QStringLiteral("pdf_") + report_kind::key(entry.kind));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(64);
        // A push button draws its text in one style, so the bold caption and the muted hint are
        // labels in a layout inside it.
        auto *inside = new QHBoxLayout(tile);
        auto *texts = new QVBoxLayout;
        texts->addWidget(report_ui::label(u8(entry.label), tile, {}, 0, true));
        texts->addWidget(report_ui::label(u8(entry.hint), tile, ZeltoColors::muted));
        inside->addLayout(texts, 1);
        inside->addWidget(icons::label(glyph::chevron, ZeltoColors::muted, 18, tile));
        tile->setMinimumHeight(76);
        tile->setStyleSheet(QStringLiteral("QPushButton { background: %2; border: 1px solid %1; border-radius: 12px; }")
                                .arg(report_ui::lineColor().name(), report_ui::cardColor().name()));
        // A copy for the click handler, because the loop's reference is no longer usable when the
        // tile is clicked.
        const ProfessionalReportKind kind = entry.kind;
        connect(tile, &QPushButton::clicked, this, [this, kind] { openProfessionalReport(this, kind, m_state); });
        tiles << tile;
    }
    report_ui::grid(column, tiles, columnsFor(width(), 900, 600, 5, 3, 2));
    m_content->addWidget(centre);
}

// A page built before it had its width is laid out again once it has it.
void ReportsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Rebuilding on each resize step would be wasteful, so it happens only when a width limit is
    // crossed: going from 700 to 800 keeps key 34, while going from 640 to 660 changes 32 to 34.
    if (columnsKey(width()) != m_builtColumns)
        rebuild();
}

// Draws the whole page from the current state; no widget is updated in place. It can therefore be
// called after any change, but pointers to widgets of an earlier pass must not be kept.
void ReportsScreen::rebuild()
{
    // Recorded before building, so the next resize is compared with the width this layout was made
    // for.
    m_builtColumns = columnsKey(width());
    clearLayout(m_content);

    // Until a first summary is in, the progress or the failure stands in place of the whole page.
    if (!m_summary) {
        if (m_loadError) {
            QVBoxLayout *column = nullptr;
            QFrame *failure = report_ui::card(this, &column, ZeltoColors::error);
            failure->setObjectName(QStringLiteral("reportsLoadError"));
            column->addWidget(icons::label(glyph::warning, report_ui::ink(ZeltoColors::error), 32, failure), 0, Qt::AlignHCenter);
            column->addWidget(report_ui::label(QStringLiteral("دفەتری ژمێریاری بارنەبوو. تکایە دووبارە هەوڵ بدەرەوە."), failure));
            auto *retry = new TextButton(QStringLiteral("دووبارە هەوڵبدەرەوە"), failure);
            retry->setObjectName(QStringLiteral("reportsRetry"));
            icons::setButtonIcon(retry, glyph::refresh, report_ui::ink(ZeltoColors::accent), 18);
            connect(retry, &QPushButton::clicked, this, [this] {
                // Cleared first so that the rebuild shows the progress bar in place of this card
                // while the new query waits.
                m_loadError = false;
                rebuild();
                loadAccounting();
            });
            column->addWidget(retry, 0, Qt::AlignHCenter);
            m_content->addWidget(failure);
        } else {
            auto *progress = new QProgressBar(this);
            progress->setObjectName(QStringLiteral("reportsLoading"));
            // Equal limits turn a QProgressBar into a busy indicator without a percentage, as the
            // length of the query is unknown.
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setFixedSize(160, 6);
            m_content->addStretch(1);
            m_content->addWidget(progress, 0, Qt::AlignCenter);
        }
        m_content->addStretch(1);
        return;
    }
    addHeading();

    // Computed once, so the cards below agree with each other. The expense pointers inside are
    // used before this method returns, while the state's list is unchanged.
    const Figures f = figures(m_state, *m_summary, m_range, core::Clock::now(), m_cashBefore);
    const int w = width();

    // Reached with a summary present, which means a later reload failed and the figures shown are
    // those of the last successful one.
    if (m_loadError) {
        auto *notice = report_ui::label(QStringLiteral("ژمارەکانی ledger بارنەبوون؛ پوختەی کاتی پیشان دەدرێت."), this,
                                        ZeltoColors::orange, 0, true);
        notice->setObjectName(QStringLiteral("reportsStaleNotice"));
        m_content->addWidget(notice);
    }

    auto *currencyRow = new QHBoxLayout;
    currencyRow->addStretch(1);
    // Receives the currency actually in use, which can differ from the stored choice, so the
    // selector matches the amounts on the page.
    currencyRow->addWidget(new ProfessionalCurrencySelector(m_state.language(), currencyView(),
                                                            [this](const QString &code) { chooseCurrency(code); }, this));
    m_content->addLayout(currencyRow);

    // Command bar.
    {
        // The 0.7 limit is used again in the business health card. A range without sales has a
        // rate of 0 and so shows as needing attention.
        const bool good = f.collectionRate >= 0.7;
        const QColor tone = good ? ZeltoColors::green : ZeltoColors::orange;
        QVBoxLayout *column = nullptr;
        QFrame *bar = report_ui::card(this, &column);
        bar->setObjectName(QStringLiteral("commandBar"));
        auto *row = new QHBoxLayout;
        row->addWidget(icons::label(glyph::analytics, report_ui::ink(tone), 26, bar));
        auto *titles = new QVBoxLayout;
        const char *title = m_range == Range::today ? "ڕاپۆرتی ڕۆژانە"
                            : m_range == Range::week ? "ڕاپۆرتی 7 ڕۆژ"
                            : m_range == Range::month ? "ڕاپۆرتی مانگانە"
                                                      : "ڕاپۆرتی گشتی";
        titles->addWidget(report_ui::label(u8(title), bar, {}, 12, true));
        QLabel *count = report_ui::plain(ZeltoI18n::counted(f.invoiceCount, QStringLiteral("وەسڵ لە ماوەی هەڵبژێردراو"),
                                                            QStringLiteral("وەسڵ لە ماوەی هەڵبژێردراو [one]")),
                                         bar, ZeltoColors::muted);
        count->setObjectName(QStringLiteral("commandCount"));
        titles->addWidget(count);
        row->addLayout(titles, 1);
        auto *state = report_ui::label(good ? QStringLiteral("دۆخی باش") : QStringLiteral("چاودێری پێویستە"), bar, tone, 0, true);
        state->setObjectName(QStringLiteral("commandState"));
        row->addWidget(state);
        column->addLayout(row);
        m_content->addWidget(bar);
    }

    addPdfCentre();

    // Financial hero.
    {
        // A result of exactly zero counts as positive, here and in the later cards that test the
        // net profit.
        const bool positive = f.netProfit >= 0;
        const QColor tone = positive ? ZeltoColors::green : ZeltoColors::error;
        QVBoxLayout *column = nullptr;
        QFrame *hero = report_ui::card(this, &column, tone);
        hero->setObjectName(QStringLiteral("financialHero"));
        auto *top = new QHBoxLayout;
        top->addWidget(icons::label(positive ? glyph::trendUp : glyph::analytics, report_ui::ink(tone), 24, hero));
        top->addWidget(report_ui::label(positive ? QStringLiteral("قازانجی پاک") : QStringLiteral("دۆخی دارایی"), hero, tone, 0, true), 1);
        // The whole phrase per range: languages put "summary" on either side of the period.
        const QString summaryOf = m_range == Range::today ? QStringLiteral("پوختەی ئەمڕۆ")
                                  : m_range == Range::week ? QStringLiteral("پوختەی 7 ڕۆژی دواوە")
                                  : m_range == Range::month ? QStringLiteral("پوختەی ئەم مانگە")
                                                            : QStringLiteral("پوختەی هەموو کات");
        QLabel *summary = report_ui::plain(ZeltoI18n::translate(summaryOf), hero, ZeltoColors::accent);
        summary->setObjectName(QStringLiteral("heroRangeSummary"));
        top->addWidget(summary);
        column->addLayout(top);
        // The days every ledger figure of the page covers: the range up to today.
        const QDate today = core::Clock::now().date();
        // The all-time range passes no first day and reads as "up to" today. The today range has
        // the same day at both ends and shows one date.
        QLabel *window = report_ui::plain(
            report_ui::windowCaption(m_range == Range::all ? std::nullopt
                                                           : std::optional(startDate(m_range, core::Clock::now()).date()),
                                     today),
            hero, ZeltoColors::muted);
        window->setObjectName(QStringLiteral("heroWindow"));
        column->addWidget(window);
        QLabel *profit = report_ui::plain(view(f.netProfit), hero, tone, 20, true);
        profit->setObjectName(QStringLiteral("heroProfit"));
        column->addWidget(profit);
        auto *details = new QHBoxLayout;
        details->addWidget(report_ui::tile(hero, QStringLiteral("فرۆشتن"), view(f.netSales), ZeltoColors::blue, {}, glyph::trendUp));
        details->addWidget(report_ui::tile(hero, QStringLiteral("تێچوو + خەرجی"), view(f.totalCosts), ZeltoColors::error, {}, glyph::trendDown));
        column->addLayout(details);
        m_content->addWidget(hero);
    }

    // Cash flow board.
    {
        QVBoxLayout *column = nullptr;
        QFrame *board = report_ui::card(this, &column);
        board->setObjectName(QStringLiteral("cashflowBoard"));
        auto *top = new QHBoxLayout;
        top->addWidget(report_ui::label(QStringLiteral("کاش فلۆی کاروبار"), board, {}, 12, true), 1);
        top->addWidget(report_ui::label(QStringLiteral("CASH FLOW"), board, ZeltoColors::accent, 0, true));
        column->addLayout(top);
        auto *flows = new QHBoxLayout;
        flows->addWidget(report_ui::tile(board, QStringLiteral("پارەی هاتوو"), view(f.cashIn), ZeltoColors::green));
        flows->addWidget(report_ui::tile(board, QStringLiteral("پارەی چووە دەرەوە"), view(f.cashOut), ZeltoColors::error));
        column->addLayout(flows);
        // What was in the cash boxes before the range, then what they hold at its end.
        auto *opening = new QHBoxLayout;
        opening->addWidget(report_ui::label(QStringLiteral("باڵانسی سەرەتا"), board, ZeltoColors::muted), 1);
        QLabel *openingAmount = report_ui::plain(view(f.cashOpening), board, ZeltoColors::muted);
        openingAmount->setObjectName(QStringLiteral("cashOpening"));
        opening->addWidget(openingAmount);
        column->addLayout(opening);
        auto *line = new QHBoxLayout;
        line->addWidget(report_ui::label(QStringLiteral("کاشی بەردەست"), board, {}, 0, true), 1);
        QLabel *onHand = report_ui::plain(view(f.cashOnHand), board, f.cashOnHand >= 0 ? ZeltoColors::accent : ZeltoColors::error, 0, true);
        onHand->setObjectName(QStringLiteral("cashOnHand"));
        line->addWidget(onHand);
        column->addLayout(line);
        m_content->addWidget(board);
    }

    // Quick insights.
    {
        QVBoxLayout *column = nullptr;
        QFrame *insights = report_ui::card(this, &column);
        insights->setObjectName(QStringLiteral("quickInsights"));
        auto *row = new QHBoxLayout;
        // Captures by reference, which is fine because it is called just below, while the row and
        // the card are still in scope.
        const auto insight = [&](const QString &value, const QString &caption, const QColor &color) {
            auto *cell = new QVBoxLayout;
            QLabel *shown = report_ui::plain(value, insights, color, 15, true);
            shown->setAlignment(Qt::AlignCenter);
            cell->addWidget(shown);
            Text *under = report_ui::label(caption, insights, ZeltoColors::muted);
            under->setAlignment(Qt::AlignCenter);
            cell->addWidget(under);
            row->addLayout(cell, 1);
        };
        insight(QString::number(f.invoiceCount), QStringLiteral("کۆی وەسڵەکان"), ZeltoColors::blue);
        insight(QString::number(f.paidCount), QStringLiteral("پارێدراو"), ZeltoColors::green);
        // Invoices of the range with more than 0.01 still due, whether or not they are late.
        insight(QString::number(f.openCount), QStringLiteral("ماوە"), ZeltoColors::orange);
        insight(report_ui::percent(f.collectionRate), QStringLiteral("وەرگرتن"), ZeltoColors::accent);
        column->addLayout(row);
        m_content->addWidget(insights);
    }

    // Receivables ageing.
    {
        const QString language = m_state.language();
        QVBoxLayout *column = nullptr;
        QFrame *ageing = report_ui::card(this, &column, ZeltoColors::orange);
        ageing->setObjectName(QStringLiteral("ageingCard"));
        column->addWidget(report_ui::label(QStringLiteral("Aging ـی قەرزی کڕیاران"), ageing, {}, 12, true));
        // Count and amount take in late invoices of any age, so they can be above zero while the
        // chosen range has no invoices. The amount is isolated because it sits inside a sentence
        // that may run in the other direction.
        column->addWidget(report_ui::plain(
            QString::number(f.overdueCount)
                + ZeltoI18n::pick(QStringLiteral(" وەسڵی دواکەوتوو • "), QStringLiteral(" فواتير متأخرة • "),
                                  QStringLiteral(" فاکتور معوق • "), QStringLiteral(" overdue invoices • "), QStringLiteral(" gecikmiş fatura • "), language)
                + report_ui::isolate(view(f.overdueAmount)),
            ageing, ZeltoColors::muted));
        // The order must match the ageing buckets, from not yet due to over 90 days, since the
        // loop below pairs them by index.
        const QStringList labels = {
            ZeltoI18n::pick(QStringLiteral("هێشتا نەگەیشتووە"), QStringLiteral("غير مستحق"), QStringLiteral("سررسیدنشده"), QStringLiteral("Current"), QStringLiteral("Vadesi gelmemiş"), language),
            ZeltoI18n::pick(QStringLiteral("1–30 ڕۆژ"), QStringLiteral("1–30 يوماً"), QStringLiteral("1–30 روز"), QStringLiteral("1–30 days"), QStringLiteral("1–30 gün"), language),
            ZeltoI18n::pick(QStringLiteral("31–60 ڕۆژ"), QStringLiteral("31–60 يوماً"), QStringLiteral("31–60 روز"), QStringLiteral("31–60 days"), QStringLiteral("31–60 gün"), language),
            ZeltoI18n::pick(QStringLiteral("61–90 ڕۆژ"), QStringLiteral("61–90 يوماً"), QStringLiteral("61–90 روز"), QStringLiteral("61–90 days"), QStringLiteral("61–90 gün"), language),
            ZeltoI18n::pick(QStringLiteral("+90 ڕۆژ"), QStringLiteral("+90 يوماً"), QStringLiteral("+90 روز"), QStringLiteral("90+ days"), QStringLiteral("90+ gün"), language),
        };
        // Tiles per row by the card's inner width: five from 850, three from 520, else two.
        auto *tiles = new QWidget(ageing);
        tiles->setObjectName(QStringLiteral("ageingTiles"));
        auto *grid = new showcase::TileGridLayout({{850, 5}, {520, 3}, {0, 2}}, 8, tiles);
        for (int i = 0; i < 5; ++i) {
            QVBoxLayout *cell = nullptr;
            QFrame *bucket = report_ui::card(tiles, &cell);
            bucket->setObjectName(QStringLiteral("ageing_%1").arg(i));
            cell->addWidget(report_ui::plain(labels[i], bucket, ZeltoColors::muted));
            cell->addWidget(report_ui::plain(view(f.ageing[size_t(i)]), bucket, i == 0 ? ZeltoColors::blue : ZeltoColors::orange, 0, true));
            grid->addWidget(bucket);
        }
        column->addWidget(tiles);
        m_content->addWidget(ageing);
    }

    // Metrics grid.
    {
        const QString language = m_state.language();
        QList<QWidget *> tiles;
        tiles << report_ui::tile(this, QStringLiteral("کۆی فرۆشتن"), view(f.netSales), ZeltoColors::blue,
                                 ZeltoI18n::counted(f.invoiceCount, QStringLiteral("وەسڵی فرۆشتن"), QStringLiteral("وەسڵی فرۆشتن [one sales invoice]")), glyph::receipt);
        tiles << report_ui::tile(this, QStringLiteral("تێچووی کاڵای فرۆشراو"), view(f.costOfGoodsSold), ZeltoColors::purple,
                                 ZeltoI18n::translate(QStringLiteral("COGS لە ledger ـی حسابداری")));
        // The amount comes from the ledger summary, but the number of expense records is counted
        // from the list in memory.
        tiles << report_ui::tile(this, QStringLiteral("کۆی تێچوو و خەرجی"), view(f.totalCosts), ZeltoColors::error,
                                 ZeltoI18n::translate(QStringLiteral("COGS + ")) + QString::number(f.rangeExpenses.size())
                                     + ZeltoI18n::translate(QStringLiteral(" تۆماری خەرجی")));
        tiles << report_ui::tile(this, QStringLiteral("قازانجی پاک"), view(f.netProfit),
                                 f.netProfit >= 0 ? ZeltoColors::green : ZeltoColors::error,
                                 ZeltoI18n::translate(f.netProfit >= 0 ? QStringLiteral("دۆخی ئەرێنی") : QStringLiteral("پێویستی بە چاودێرییە")));
        // Created with an empty caption, because this wording is given per language as literals
        // instead of being translated from a Kurdish source text.
        QFrame *overdue = report_ui::tile(this, {}, view(f.overdueAmount), ZeltoColors::orange,
                                          QString::number(f.overdueCount)
                                              + ZeltoI18n::pick(QStringLiteral(" وەسڵی دواکەوتوو"), QStringLiteral(" فواتير متأخرة"),
                                                                QStringLiteral(" فاکتور معوق"), QStringLiteral(" overdue invoices"), QStringLiteral(" gecikmiş fatura"), language));
        // The caption is the tile's translated label; the value and the subtitle are plain labels.
        // The producer holds its own copy of the language, as the local variable ends with this
        // block.
        if (auto *caption = overdue->findChild<Text *>())
            caption->setProducer([language] {
                return ZeltoI18n::pick(QStringLiteral("قەرزی دواکەوتوو"), QStringLiteral("ديون متأخرة"), QStringLiteral("مطالبات معوق"),
                                       QStringLiteral("Overdue receivables"), QStringLiteral("Gecikmiş alacaklar"), language);
            });
        tiles << overdue;
        // Uses the limits and counts of the second half of the columns key; if they differed, a
        // resize could leave this grid with the wrong number of columns.
        report_ui::grid(m_content, tiles, columnsFor(w, 900, 650, 5, 4, 2));
    }

    // Collection card and business health.
    {
        QVBoxLayout *column = nullptr;
        QFrame *collection = report_ui::card(this, &column);
        collection->setObjectName(QStringLiteral("collectionCard"));
        column->addWidget(report_ui::label(QStringLiteral("دۆخی وەرگرتنی پارە"), collection, {}, 12, true));
        column->addWidget(report_ui::label(QStringLiteral("بەراوردی پارەی وەرگیراو بە کۆی فرۆشتن"), collection, ZeltoColors::muted));
        column->addWidget(report_ui::progressLine(collection, QStringLiteral("وەرگیراو"), f.collectionRate,
                                                  report_ui::percent(f.collectionRate), ZeltoColors::accent));
        auto *states = new QHBoxLayout;
        states->addWidget(report_ui::tile(collection, QStringLiteral("وەرگیراو"), view(f.collected), ZeltoColors::green));
        states->addWidget(report_ui::tile(collection, QStringLiteral("قەرزی ماوە"), view(f.remainingDues), ZeltoColors::orange));
        column->addLayout(states);
        m_content->addWidget(collection);

        // A percentage, not a ratio: profit 150 on sales 1000 gives 15. Without sales it is 0,
        // even when there is a loss.
        const double margin = f.netSales > 0 ? f.netProfit / f.netSales * 100 : 0;
        // Stricter than the state in the command bar: a good collection rate is not enough here
        // when the result is a loss.
        const bool good = f.netProfit >= 0 && f.collectionRate >= 0.7;
        QVBoxLayout *healthColumn = nullptr;
        QFrame *health = report_ui::card(this, &healthColumn);
        health->setObjectName(QStringLiteral("businessHealth"));
        healthColumn->addWidget(report_ui::label(QStringLiteral("تەندروستی کاروبار"), health, {}, 12, true));
        // A loss is reported first, whatever the collection rate. With a profit and a rate of 0.5
        // the message is about collecting debts, in orange.
        Text *message = report_ui::label(f.netProfit < 0 ? QStringLiteral("پێویستی بە چاودێرییە")
                                         : good         ? QStringLiteral("کاروبار لە دۆخی باشدایە")
                                                        : QStringLiteral("وەرگرتنی قەرز بەهێز بکە"),
                                         health, good ? ZeltoColors::green : ZeltoColors::orange, 0, true);
        message->setObjectName(QStringLiteral("healthMessage"));
        healthColumn->addWidget(message);
        // A margin of 30 percent fills the bar: 15 fills half of it, and 45 leaves it full while
        // the text still shows the real margin. A negative margin draws an empty bar.
        healthColumn->addWidget(report_ui::progressLine(health, QStringLiteral("ڕێژەی قازانج"), margin / 30, oneDecimalPercent(margin),
                                                        f.netProfit >= 0 ? ZeltoColors::green : ZeltoColors::error));
        healthColumn->addWidget(report_ui::progressLine(health, QStringLiteral("وەرگرتنی پارە"), f.collectionRate,
                                                        report_ui::percent(f.collectionRate), ZeltoColors::accent));
        m_content->addWidget(health);
    }

    // Profit analysis.
    {
        // Limited to the length of the bar: costs of 150 on sales of 100 show as 100%, and the
        // amount beside it still shows the full 150.
        const double costRatio = f.netSales > 0 ? std::clamp(f.totalCosts / f.netSales, 0.0, 1.0) : 0;
        // Keeps its sign here and loses it when drawn: a loss of 40 on sales of 100 gives -0.4,
        // shown as 40% under the loss caption. A loss greater than the sales stops at 100%.
        const double profitRatio = f.netSales > 0 ? std::clamp(f.netProfit / f.netSales, -1.0, 1.0) : 0;
        QVBoxLayout *column = nullptr;
        QFrame *analysis = report_ui::card(this, &column);
        analysis->setObjectName(QStringLiteral("profitAnalysis"));
        column->addWidget(report_ui::label(QStringLiteral("شیکاری قازانج"), analysis, {}, 12, true));
        column->addWidget(report_ui::label(QStringLiteral("ڕێژەی خەرجی و قازانج بەراورد بە فرۆشتن"), analysis, ZeltoColors::muted));
        column->addWidget(report_ui::progressLine(analysis, QStringLiteral("ڕێژەی خەرجی"), costRatio,
                                                  report_ui::percent(costRatio) + QStringLiteral("  •  ") + report_ui::isolate(view(f.totalCosts)),
                                                  ZeltoColors::error));
        column->addWidget(report_ui::progressLine(analysis, f.netProfit >= 0 ? QStringLiteral("ڕێژەی قازانج") : QStringLiteral("ڕێژەی زیان"),
                                                  std::abs(profitRatio),
                                                  report_ui::percent(std::abs(profitRatio)) + QStringLiteral("  •  ")
                                                      + report_ui::isolate(view(std::abs(f.netProfit))),
                                                  f.netProfit >= 0 ? ZeltoColors::green : ZeltoColors::orange));
        m_content->addWidget(analysis);
    }

    // Expense records of the range.
    {
        // The records' own total: cash out also holds purchases, payroll and supplier payments.
        auto *expensesTotal = report_ui::plain(view(f.rangeExpensesTotal), this, ZeltoColors::error, 0, true);
        expensesTotal->setObjectName(QStringLiteral("rangeExpensesTotal"));
        // Count and total cover all expenses of the range, including those beyond the rows listed
        // below.
        m_content->addWidget(new SectionTitle(QStringLiteral("تۆمارەکانی خەرجی"),
                                              QString::number(f.rangeExpenses.size())
                                                  + ZeltoI18n::translate(QStringLiteral(" تۆمار لە ماوەی هەڵبژێردراو")),
                                              expensesTotal));
        if (f.rangeExpenses.isEmpty()) {
            m_content->addWidget(new EmptyState(glyph::receipt, QStringLiteral("لەو ماوەیەدا هیچ خەرجییەک تۆمار نەکراوە")));
        } else {
            QVBoxLayout *column = nullptr;
            QFrame *list = report_ui::card(this, &column);
            list->setObjectName(QStringLiteral("expenseList"));
            // Lists the twelve newest at most, as the records are already sorted by date. The type
            // is spelled out because std::min needs both arguments to have the same one.
            for (qsizetype i = 0; i < std::min<qsizetype>(12, f.rangeExpenses.size()); ++i) {
                const ExpenseRecord &expense = *f.rangeExpenses[i];
                auto *row = new QHBoxLayout;
                auto *texts = new QVBoxLayout;
                // The title is the record's own text, so it is shown as it is and not looked up
                // for translation.
                QLabel *title = report_ui::plain(expense.title, list, {}, 0, true);
                title->setWordWrap(false);
                texts->addWidget(title);
                texts->addWidget(report_ui::plain(format::dateText(expense.date), list, ZeltoColors::muted));
                row->addLayout(texts, 1);
                row->addWidget(report_ui::plain(view(expense.amount), list, ZeltoColors::error, 0, true));
                row->addWidget(report_ui::label(QStringLiteral("خەرجی"), list, ZeltoColors::error));
                column->addLayout(row);
            }
            // With 15 records, twelve rows are listed and this line reports the other 3.
            if (f.rangeExpenses.size() > 12) {
                QLabel *more = report_ui::plain(QString::number(f.rangeExpenses.size() - 12)
                                                    + ZeltoI18n::translate(QStringLiteral(" تۆماری تری خەرجی هەیە")),
                                                list, ZeltoColors::muted);
                more->setObjectName(QStringLiteral("moreExpenses"));
                column->addWidget(more);
            }
            m_content->addWidget(list);
        }
    }
    // Takes up the spare height, so a short page keeps its cards at the top instead of spreading
    // them out.
    m_content->addStretch(1);
}
