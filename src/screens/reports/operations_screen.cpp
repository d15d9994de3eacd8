/*
 * Builds a scrolling finance page from the application state: cash position, a one-sentence
 * assessment, four metric tiles, share bars and the first few expenses. The figures come in two
 * steps: readFlows sums money in and out from the database, and rebuild takes the rest from memory
 * and recreates the widgets. A state change goes through onStateChanged to the PageRefresh
 * callback, which reads the flows again only if a reload has ended since. Crossing the width limit
 * runs rebuild alone, so it costs no query.
 */
#include "screens/reports/operations_screen.h"

#include "state/app_state.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/reports/report_ui.h"
#include "services/database/database_service.h"
#include "screens/reports/professional_report_open.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

namespace glyph {
// Private-use code points, which show a picture only in the icon font; in an ordinary text font
// they have no defined shape.
constexpr char16_t pdf = 0xe415;
constexpr char16_t verified = 0xef76;
constexpr char16_t warning = 0xe002;
constexpr char16_t trendUp = 0xe8e5;
constexpr char16_t trendDown = 0xe8e3;
constexpr char16_t insights = 0xe6e1;
constexpr char16_t alert = 0xe000;
constexpr char16_t received = 0xe227;
constexpr char16_t expense = 0xe8a1;
constexpr char16_t debt = 0xef64;
constexpr char16_t stock = 0xe1a1;
constexpr char16_t minus = 0xe15b;
constexpr char16_t receipt = 0xef6e;
} // namespace glyph

// Tells the legs of a transfer or currency exchange from real income and spending. Counting them
// would raise both received and spent although no money entered or left the business. The match is
// exact and case-sensitive, so a row of any other type is counted as a flow.
bool movesBetweenWallets(const QString &type)
{
    return type == QLatin1String("transfer_in") || type == QLatin1String("fx_in") || type == QLatin1String("transfer_out")
        || type == QLatin1String("fx_out");
}

// Gives a bar its fraction, held between 0 and 1. A total of zero or less gives 0, which also
// avoids the division. For example, 30 of 120 gives 0.25, and 150 of 100 is cut to 1.
double share(double value, double total)
{
    return total > 0 ? std::clamp(value / total, 0.0, 1.0) : 0;
}

} // namespace

// m_wasLoading starts from the current loading flag, so a page opened in the middle of a load
// still recognises the end of that load as a completed reload.
OperationsScreen::OperationsScreen(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_wasLoading(state.loading)
{
    setObjectName(QStringLiteral("OperationsScreen"));
    m_content = scrollColumnIn(this, {16, 16, 16, 24}, 12);
    // The flag is read and cleared in one step, so one reload leads to one query, and later
    // redraws reuse the stored sums. It is cleared even when the query fails, because readFlows
    // swallows the exception; another completed reload has to set it again.
    m_redraw = new PageRefresh(this, [this] {
        if (std::exchange(m_flowsStale, false))
            readFlows();
        rebuild();
    });
    // Connected after m_redraw exists, because onStateChanged uses that pointer without a check.
    connect(&state, &AppState::changed, this, &OperationsScreen::onStateChanged);
    refresh();
}

// Reads the flows whatever the stale flag says. The order matters: rebuild only displays received
// and spent and never fetches them.
void OperationsScreen::refresh()
{
    readFlows();
    rebuild();
}

void OperationsScreen::onStateChanged()
{
    // Has to be worked out before the next line overwrites m_wasLoading. Loading going from true
    // to false counts as a completed reload; false to false is an ordinary change and keeps the
    // sums already read.
    const bool completedReload = m_wasLoading && !m_state.loading;
    m_wasLoading = m_state.loading;
    // During a load the page keeps its previous content instead of drawing half-loaded state.
    if (m_state.loading)
        return;
    // Only ever set here, never reset to false, so a second change arriving before the redraw
    // cannot cancel the pending read.
    if (completedReload)
        m_flowsStale = true;
    m_redraw->request();
}

void OperationsScreen::readFlows()
{
    // Cleared before the query, so a failed read shows zeros rather than the sums of an earlier
    // load.
    m_figures.received = 0;
    m_figures.spent = 0;
    try {
        for (const WalletFlowRow &flow : m_state.database.getWalletFlows(std::nullopt, std::nullopt)) {
            // Rows of inactive wallets are left out as well, so received and spent cover active
            // wallets only.
            if (!flow.activeWallet || movesBetweenWallets(flow.type))
                continue;
            m_figures.received += flow.inBase;
            m_figures.spent += flow.outBase;
        }
    } catch (const std::exception &) {
        // The page has no error view: the flows stay 0 until the next reload reads them.
    }
}

// Rates and language are read from the state at each call and the result is plain text, so amounts
// already on the page change only when it is rebuilt.
QString OperationsScreen::moneyView(double amount) const
{
    return format::localizedDualMoney(amount, m_state.usdRate, m_state.language(), m_state.tomanPerUsd);
}

// The metric tiles stand four to a row from 650 wide: a page built before it had its width is laid
// out again once it has it.
void OperationsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compares with the layout last built, not the previous width: going from 640 to 700 rebuilds,
    // 700 to 900 does not. rebuild updates m_builtWide, so one crossing causes one rebuild.
    if ((width() >= 650) != m_builtWide)
        rebuild();
}

void OperationsScreen::rebuild()
{
    m_figures.customerDebt = m_state.totals.value(QStringLiteral("due"));
    m_figures.stockValue = m_state.totals.value(QStringLiteral("stockValue"));
    // Reset first because the loop adds to the member; without it every rebuild would count the
    // balances again.
    m_figures.cashPosition = 0;
    for (double balance : m_state.walletHistoricalBaseBalances)
        m_figures.cashPosition += balance;
    const Figures &f = m_figures;
    const QString language = m_state.language();

    clearLayout(m_content);

    // Heading with the report button and the status pill.
    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    auto *pdf = new QToolButton(trailing);
    pdf->setObjectName(QStringLiteral("profitLossReportButton"));
    icons::setButtonIcon(pdf, glyph::pdf, report_ui::ink(ZeltoColors::accent), 22);
    pdf->setToolTip(ZeltoI18n::translate(QStringLiteral("ڕاپۆرتی قازانج و زەرەر / PDF")));
    // The button is made anew on each rebuild, and its connection ends with the old one. The state
    // is read through this at the moment of the click, not copied when the page is built.
    connect(pdf, &QToolButton::clicked, this,
            [this] { openProfessionalReport(this, ProfessionalReportKind::profitLoss, m_state); });
    trailingRow->addWidget(pdf);
    const QColor statusTone = f.statusGood() ? ZeltoColors::green : ZeltoColors::orange;
    trailingRow->addWidget(icons::label(f.statusGood() ? glyph::verified : glyph::warning, report_ui::ink(statusTone), 18, trailing));
    Text *pill = report_ui::label(f.statusGood() ? QStringLiteral("دۆخی باش") : QStringLiteral("ئاگاداری"), trailing, statusTone, 0, true);
    pill->setObjectName(QStringLiteral("statusPill"));
    trailingRow->addWidget(pill);
    m_content->addWidget(new SectionTitle(QStringLiteral("دارایی و کردارەکان"),
                                          QStringLiteral("چاودێری پارەی هاتوو، خەرجی و دۆخی بازرگانی"), trailing));

    // Cash position.
    {
        QVBoxLayout *column = nullptr;
        QFrame *cash = report_ui::card(this, &column, ZeltoColors::accent);
        cash->setObjectName(QStringLiteral("cashOverview"));
        column->addWidget(report_ui::label(QStringLiteral("CASH POSITION"), cash, ZeltoColors::accent, 0, true));
        column->addWidget(report_ui::label(QStringLiteral("دۆخی پارەی بەردەست"), cash, ZeltoColors::muted));
        // Comes from the wallet balances, not from received minus spent, so the two need not
        // agree: the flows leave out transfers and inactive wallets.
        QLabel *position = report_ui::plain(moneyView(f.cashPosition), cash, {}, 20, true);
        position->setObjectName(QStringLiteral("cashPosition"));
        column->addWidget(position);
        auto *trend = new QHBoxLayout;
        const QColor tone = f.statusGood() ? ZeltoColors::green : ZeltoColors::error;
        trend->addWidget(icons::label(f.statusGood() ? glyph::trendUp : glyph::trendDown, report_ui::ink(tone), 18, cash));
        Text *trendText = report_ui::label(f.statusGood() ? QStringLiteral("دۆخی کاش پۆزیتیڤە") : QStringLiteral("خەرجیەکان لە وەرگرتن زیاترە"),
                                           cash, tone, 0, true);
        trendText->setObjectName(QStringLiteral("cashTrend"));
        trend->addWidget(trendText, 1);
        column->addLayout(trend);
        auto *minis = new QHBoxLayout;
        minis->addWidget(report_ui::tile(cash, QStringLiteral("وەرگیراو"), moneyView(f.received), ZeltoColors::green));
        minis->addWidget(report_ui::tile(cash, QStringLiteral("دەرچوو"), moneyView(f.spent), ZeltoColors::error));
        column->addLayout(minis);
        m_content->addWidget(cash);
    }

    // One-sentence assessment.
    {
        // Break-even counts as healthy, since zero passes the test. The same flag picks the amount
        // in the sentence: net cash when healthy, customer debt otherwise.
        const bool healthy = f.netCash() >= 0;
        const QColor tone = healthy ? ZeltoColors::green : ZeltoColors::orange;
        QVBoxLayout *column = nullptr;
        QFrame *insight = report_ui::card(this, &column, tone);
        insight->setObjectName(QStringLiteral("operationsInsight"));
        auto *row = new QHBoxLayout;
        row->addWidget(icons::label(healthy ? glyph::insights : glyph::alert, report_ui::ink(tone), 22, insight));
        // Isolated so that the digits and signs keep their order inside both right-to-left and
        // left-to-right sentences.
        const QString amount = report_ui::isolate(moneyView(healthy ? f.netCash() : f.customerDebt));
        // The amount stands inside the text, so each language gets a whole sentence with its own
        // word order. The arguments go by position: Kurdish, Arabic, Persian, English, Turkish,
        // then the language code.
        const QString sentence = healthy
            ? ZeltoI18n::pick(QStringLiteral("دۆخی دارایی بە باشی بەڕێوەدەچێت؛ خالصی پارە ") + amount + QStringLiteral(" ـە."),
                              QStringLiteral("الوضع المالي جيد؛ صافي النقد ") + amount + QStringLiteral("."),
                              QStringLiteral("وضعیت مالی مناسب است؛ خالص نقدی ") + amount + QStringLiteral("."),
                              QStringLiteral("Financial position is healthy; net cash is ") + amount + QStringLiteral("."), QStringLiteral("Mali durum sağlıklı; net nakit ") + amount + QStringLiteral("."),
                              language)
            : ZeltoI18n::pick(QStringLiteral("پێویستە چاودێری خەرجیەکان بکەیت؛ قەرزی ماوە ") + amount + QStringLiteral(" ـە."),
                              QStringLiteral("تحتاج المصروفات إلى المراجعة؛ الدين المستحق ") + amount + QStringLiteral("."),
                              QStringLiteral("هزینهها نیاز به بررسی دارند؛ بدهی باقیمانده ") + amount + QStringLiteral("."),
                              QStringLiteral("Expenses need attention; outstanding debt is ") + amount + QStringLiteral("."), QStringLiteral("Giderlerin izlenmesi gerekiyor; kalan borç ") + amount + QStringLiteral("."),
                              language);
        QLabel *text = report_ui::plain(sentence, insight, tone, 0, true);
        text->setObjectName(QStringLiteral("insightText"));
        row->addWidget(text, 1);
        column->addLayout(row);
        m_content->addWidget(insight);
    }

    // Four metrics.
    {
        QList<QWidget *> tiles;
        tiles << report_ui::tile(this, QStringLiteral("پارەی وەرگیراو"), moneyView(f.received), ZeltoColors::green,
                                 ZeltoI18n::translate(QStringLiteral("کۆی پارەی وەرگیراو")), glyph::received);
        // Money paid out of the wallets (purchases, supplier payments, payroll, advances and
        // expenses alike); the expenses of the statements are another figure.
        tiles << report_ui::tile(this, QStringLiteral("پارەی چووە دەرەوە"), moneyView(f.spent), ZeltoColors::error,
                                 ZeltoI18n::translate(QStringLiteral("کۆی پارەی دەرچوو")), glyph::expense);
        tiles << report_ui::tile(this, QStringLiteral("قەرزی کڕیار"), moneyView(f.customerDebt), ZeltoColors::orange,
                                 ZeltoI18n::translate(QStringLiteral("پارەی ماوە لە کڕیاران")), glyph::debt);
        tiles << report_ui::tile(this, QStringLiteral("نرخی کڕین"), moneyView(f.stockValue), ZeltoColors::blue,
                                 ZeltoI18n::translate(QStringLiteral("بەهای کۆگای کڕدراو")), glyph::stock);
        // Stored next to the grid it describes, because resizeEvent trusts it. The four tiles make
        // one row when wide and two rows of two otherwise.
        m_builtWide = width() >= 650;
        report_ui::grid(m_content, tiles, m_builtWide ? 4 : 2);
    }

    // Share bars.
    m_content->addWidget(
        new SectionTitle(QStringLiteral("پوختەی کردارەکان"), QStringLiteral("شیکاری خێرای دۆخی دارایی"), nullptr, glyph::insights));
    {
        QVBoxLayout *column = nullptr;
        QFrame *bars = report_ui::card(this, &column);
        bars->setObjectName(QStringLiteral("shareBars"));
        // Each bar has its own denominator, so the three do not add up to 100%. With 300 received,
        // 100 spent and 60 owed, they are 300/400 = 75%, 100/300 = about 33% and 60/360 = about
        // 17%.
        const double receivedShare = share(f.received, f.received + f.spent);
        // With nothing received, spending is measured against itself: any spending fills the bar,
        // and none leaves it at 0. Spending above receipts is cut to a full bar.
        const double spentShare = share(f.spent, f.received > 0 ? f.received : f.spent);
        const double debtShare = share(f.customerDebt, f.received + f.customerDebt);
        column->addWidget(report_ui::progressLine(bars, QStringLiteral("پارەی وەرگیراو"), receivedShare, report_ui::percent(receivedShare),
                                                  ZeltoColors::green, true));
        // Appends at the current end of the column, so where it is called decides where the line
        // stands. The colour is fixed as text at that moment.
        const auto divider = [bars, column] {
            auto *line = new QFrame(bars);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(report_ui::lineColor().name()));
            column->addWidget(line);
        };
        divider();
        column->addWidget(report_ui::progressLine(bars, QStringLiteral("دەرچوو بەرامبەر وەرگرتن"), spentShare,
                                                  report_ui::percent(spentShare), ZeltoColors::error, true));
        divider();
        column->addWidget(report_ui::progressLine(bars, QStringLiteral("قەرزی ماوە"), debtShare, report_ui::percent(debtShare),
                                                  ZeltoColors::orange, true));
        m_content->addWidget(bars);
    }

    // Latest expenses.
    m_content->addWidget(new SectionTitle(QStringLiteral("دوایین خەرجیەکان"),
                                          QString::number(m_state.expenses.size())
                                              + ZeltoI18n::translate(QStringLiteral(" خەرجی تۆمارکراوە")),
                                          nullptr, glyph::receipt));
    if (m_state.expenses.isEmpty()) {
        m_content->addWidget(new EmptyState(glyph::receipt, QStringLiteral("هێشتا هیچ خەرجییەک تۆمار نەکراوە")));
    } else {
        QVBoxLayout *column = nullptr;
        QFrame *list = report_ui::card(this, &column);
        list->setObjectName(QStringLiteral("latestExpenses"));
        // Takes the first eight in the order the state holds them; nothing is sorted here, so the
        // heading is right only if that list runs newest first. The heading counts all expenses,
        // so it can say 20 above eight rows. The explicit type is needed because std::min cannot
        // deduce one from an int and a qsizetype.
        const qsizetype shown = std::min<qsizetype>(8, m_state.expenses.size());
        for (qsizetype i = 0; i < shown; ++i) {
            const ExpenseRecord &expense = m_state.expenses[i];
            auto *row = new QHBoxLayout;
            row->addWidget(icons::label(glyph::minus, report_ui::ink(ZeltoColors::error), 18, list));
            auto *texts = new QVBoxLayout;
            QLabel *title = report_ui::plain(expense.title, list, {}, 0, true);
            title->setWordWrap(false);
            texts->addWidget(title);
            texts->addWidget(report_ui::plain(format::dateTimeText(expense.date), list, ZeltoColors::muted));
            row->addLayout(texts, 1);
            auto *amounts = new QVBoxLayout;
            // Uses the currency and exchange rate stored with the expense, while the muted line
            // below converts the same amount at the current rates. The two can therefore drift
            // apart after a rate change.
            QLabel *native = report_ui::plain(format::signedAmount(QStringLiteral("- "), format::transactionMoney(expense.amount, expense.currency,
                                                                                                                  expense.exchangeRate)),
                                              list, ZeltoColors::error, 0, true);
            native->setObjectName(QStringLiteral("expenseAmount"));
            amounts->addWidget(native);
            amounts->addWidget(report_ui::plain(moneyView(expense.amount), list, ZeltoColors::muted));
            row->addLayout(amounts);
            column->addLayout(row);
            // Lines stand only between rows: three expenses get two, and a single one gets none.
            if (i + 1 < shown) {
                auto *divider = new QFrame(list);
                divider->setFixedHeight(1);
                divider->setStyleSheet(QStringLiteral("background: %1;").arg(report_ui::lineColor().name()));
                column->addWidget(divider);
            }
        }
        m_content->addWidget(list);
    }
    // Has to come last: it takes the spare height, so a short page stays packed at the top instead
    // of spreading its cards.
    m_content->addStretch(1);
}
