/*
 * Shows the books of one currency over one window of time and lets the user switch either, reload,
 * or ask for a report. Each such change runs the same path: startLoad drops the old data, shows a
 * ring and queues load, which reads the ledger, derives the figures and calls rebuild. The page is
 * never updated in place: rebuild makes a fresh body for the scroll area from m_loading, m_data
 * and m_error. content builds the full page and needs m_data to be set. Amounts are formatted in
 * m_currency, so that field and m_data have to change together.
 */
#include "screens/accounting/professional_accounting_center_screen.h"

#include "state/app_state.h"
#include "widgets/page_stack.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "screens/access/showcase_kit.h"
#include "screens/accounting/financial_statements_elements.h"
#include "services/database/database_service.h"
#include "widgets/currency_display.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/page_alignment.h"
#include "widgets/progress_ring.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/text.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace el = financial_elements;
using accounting_center::Window;

namespace {

namespace glyph {
// Code points for icons::label and icons::setButtonIcon. They lie in the private use area of
// Unicode, so they show a picture only in the icon font. A new one must fit in a single char16_t.
constexpr char16_t bank = 0xe84f;
constexpr char16_t pdf = 0xe415;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t back = 0xe5c4;
constexpr char16_t error = 0xe000;
constexpr char16_t wallet = 0xe850;
constexpr char16_t trending = 0xe8e5;
constexpr char16_t analytics = 0xef3e;
constexpr char16_t savings = 0xe2eb;
constexpr char16_t person = 0xe7fd;
constexpr char16_t truck = 0xe558;
constexpr char16_t inventory = 0xe1a1;
constexpr char16_t receipt = 0xef6e;
constexpr char16_t southWest = 0xf1e3;
constexpr char16_t northEast = 0xf1e1;
constexpr char16_t report = 0xe873;
} // namespace glyph

// The report kinds of the PDF buttons, in their order; their captions are the words of the
// "accounting_report" group.
const char *const kReports[] = {"comprehensive", "sales", "purchases", "wallets", "receivables",
                                "supplierDebts", "inventory", "expenses", "profitLoss", "payments"};

// Makes the labels of this page. An empty role sets no property, and the default, invalid colour
// leaves the label without a style sheet of its own, so it takes the colour it inherits. A given
// colour goes through ZeltoContrast::readable first, so the shade on screen may differ from the
// one passed in.
QLabel *plain(const QString &shown, QWidget *parent, const QString &role = {}, const QColor &color = {})
{
    auto *label = new QLabel(format::isolateNumbers(shown), parent);
    if (!role.isEmpty())
        label->setProperty("role", role);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoContrast::readable(color, 7.0).name()));
    // Wrapping is on for every label made here. Callers whose text must stay on one line, such as
    // amounts and account codes, turn it off again on the returned label.
    label->setWordWrap(true);
    // An amount isolated whole gives the label no direction of its own: it follows the page.
    pageAlignment::follow(label, label->alignment());
    return label;
}

} // namespace

// Builds the fixed frame (top bar, scroll area, F5 key) once; what lies inside the scroll area is
// replaced on each rebuild. The order matters at both ends: the currency must be settled before
// the first load, and m_scroll must exist before startLoad, because rebuild writes to it at once.
ProfessionalAccountingCenterScreen::ProfessionalAccountingCenterScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("professionalAccountingCenterScreen"));
    setStyleSheet(el::styleSheet());
    m_currency = format::primaryLocalCurrencyForLanguage(m_state.language());
    // Written as a negated "greater than" so that a NaN rate is refused along with zero and
    // negative ones. USD is then taken without a further test.
    if (!(rate(m_currency) > 0))
        m_currency = QStringLiteral("USD");

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("centerTopBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("centerBackButton"));
    // The dynamic properties "kind" and "role" are there for style sheet selectors. Qt evaluates
    // such selectors when a widget is polished, so they are set while the widget is being built; a
    // later change would need the widget polished again.
    back->setProperty("kind", QStringLiteral("icon"));
    icons::setButtonIcon(back, glyph::back, el::colors::gold, 20);
    back->setToolTip(ZeltoI18n::translate(QStringLiteral("گەڕانەوە")));
    connect(back, &QPushButton::clicked, this, [this] {
        // The page stack is looked up at the click, not at construction, because the screen may be
        // put into a stack only after it is made. Outside a stack there is nothing to pop, so the
        // screen closes itself.
        if (PageStack *navigator = PageStack::of(this); navigator)
            navigator->pop();
        else
            close();
    });
    barRow->addWidget(back);
    // The title gets a function, not a finished string, and each call reads the language of that
    // moment from the state. The tooltips of the bar are plain strings, fixed when the screen is
    // built.
    const auto pickTitle = [this] {
        return _l(QStringLiteral("ناوەندی حساباتی پیشەیی"), QStringLiteral("مركز الحسابات الاحترافي"),
                  QStringLiteral("مرکز حسابداری حرفهای"), QStringLiteral("Davazerovovu Accounting Center"));
    };
    auto *title = new Text(pickTitle, bar);
    title->setProperty("role", QStringLiteral("pageTitle"));
    title->setObjectName(QStringLiteral("centerTitle"));
    barRow->addWidget(title, 1);
    const auto barButton = [this, bar](char16_t icon, const QString &tooltip, const char *name) {
        auto *b = new QPushButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("kind", QStringLiteral("icon"));
        icons::setButtonIcon(b, icon, el::colors::gold, 20);
        b->setToolTip(tooltip);
        return b;
    };
    auto *pdfButton = barButton(glyph::pdf, _l(QStringLiteral("PDF ـی گشتی"), QStringLiteral("PDF شامل"), QStringLiteral("PDF جامع"),
                                               QStringLiteral("Comprehensive PDF")),
                                "centerPdfButton");
    // Goes through pdf like the report buttons further down, so the top bar needs no handling of
    // its own for the case where no report flow is set.
    connect(pdfButton, &QPushButton::clicked, this, [this] { pdf(QStringLiteral("comprehensive")); });
    barRow->addWidget(pdfButton);
    auto *refreshButton = barButton(glyph::refresh, _l(QStringLiteral("نوێکردنەوە"), QStringLiteral("تحديث"),
                                                       QStringLiteral("بهروزرسانی"), QStringLiteral("Refresh"), QStringLiteral("Yenile")),
                                    "centerRefreshButton");
    connect(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    barRow->addWidget(refreshButton);
    outer->addWidget(bar);

    m_scroll = new QScrollArea(this);
    // Lets the body grow to the size of the viewport. The stretches around the ring and the error
    // card depend on this: without it the body would keep its own small size and they would not be
    // centred.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll, 1);
    new PullToRefresh(m_scroll, el::colors::gold, [this] { refresh(); });
    auto *refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Limits F5 to the time when the focus is on this screen or one of its children, so that other
    // pages in the same window do not set off a reload here.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { refresh(); });
    // Only the ring is built before the constructor returns; the ledger is read on a later turn of
    // the event loop. The creator therefore still has time to connect to loadFinished or to set
    // openReport.
    startLoad();
}

QString ProfessionalAccountingCenterScreen::_l(const QString &ku, const QString &ar, const QString &fa,
                                               const QString &en, const QString &tr) const
{
    // The language is read from the state on each call. Callers with no Turkish wording leave tr
    // empty and leave it to ZeltoI18n::pick to choose what is shown then.
    return ZeltoI18n::pick(ku, ar, fa, en, tr, m_state.language());
}

double ProfessionalAccountingCenterScreen::rate(const QString &currency) const
{
    // Reads the rates from the state each time and keeps no copy, so a rate that changes while the
    // screen is open counts from the next call.
    return format::baseRateForCurrency(currency, m_state.tomanPerUsd, m_state.usdRate);
}

QString ProfessionalAccountingCenterScreen::money(double amount) const
{
    // Rounds to the precision of the currency before formatting, then adds the short currency
    // label. The whole is isolated so that number and label keep their order inside right-to-left
    // text. Nothing is converted: the amount must already be in m_currency.
    return format::isolated(GlobalMoneyRuntime::format(format::roundCurrencyAmount(amount, m_currency), m_currency)
                            + QLatin1Char(' ') + format::currencyCompactLabel(m_currency));
}

// Choosing the window that is already active also reloads, since there is no test for an unchanged
// value.
void ProfessionalAccountingCenterScreen::setWindow(Window window)
{
    m_window = window;
    startLoad();
}

void ProfessionalAccountingCenterScreen::setCurrency(const QString &code)
{
    // Leaves before any state is touched: the page keeps its data, no load starts and loadFinished
    // is not emitted. As in the constructor, the negated test refuses a NaN rate too.
    if (!(rate(code) > 0))
        return;
    m_currency = code;
    startLoad();
}

void ProfessionalAccountingCenterScreen::refresh()
{
    startLoad();
}

void ProfessionalAccountingCenterScreen::startLoad()
{
    // Numbers each request so that only the newest one is carried out. If two changes come before
    // the event loop runs, they get for example 4 and 5. Both queued calls still arrive, but the
    // one holding 4 no longer matches m_generation and returns, so the database is read once.
    const int generation = ++m_generation;
    m_loading = true;
    // The old figures go before the rebuild, not after the new ones arrive. Otherwise amounts of
    // the former currency could be shown with the label of the new one, since money uses the
    // current m_currency.
    m_data.reset();
    m_error.clear();
    rebuild();
    // The zero timer gives control back to the event loop first, so the ring can be painted before
    // the read, which blocks this thread. With this as its context, the call is dropped if the
    // screen is destroyed before it runs.
    QTimer::singleShot(0, this, [this, generation] { load(generation); });
}

void ProfessionalAccountingCenterScreen::load(int generation)
{
    // An outdated call leaves m_loading as it is and emits nothing; the newer request, still
    // queued, will do both. Clearing the flag here would take the ring away too early.
    if (generation != m_generation)
        return;
    try {
        // The limits are worked out from the clock at every load, so a screen left open past the
        // end of a month moves on to the new month when it is refreshed.
        const auto [start, end] = accounting_center::range(m_window, core::Clock::now());
        // Filled as a local and moved into m_data only when every step has succeeded. If one
        // throws, m_data stays empty and rebuild shows the error card instead of a half-filled
        // page.
        CenterData data;
        data.generalLedger = m_state.database.getGeneralLedger(m_currency, start, end);
        // The ledger feeds a chain: its lines are taken out first, then the positions are made
        // from those lines. The headline figures and the account summary later rest on these
        // positions.
        data.lines = accounting_center::ledgerLines(data.generalLedger);
        data.positions = accounting_center::positions(data.lines);
        // Cashboxes and their total come from the state in memory, not from the ledger query, and
        // take no start or end. They are the balances the state holds now, whichever window is
        // chosen.
        data.wallets = accounting_center::walletsOf(m_state.wallets, m_currency);
        data.cashTotal = accounting_center::cashTotal(m_state.wallets, m_state.walletBalances, m_currency);
        m_data = std::move(data);
    } catch (const std::exception &error) {
        // Turns the exception into text for the user. If that text is empty, rebuild puts a
        // general sentence in its place, so the error card is never blank.
        m_error = ZeltoServiceMessages::shown(error);
    }
    m_loading = false;
    rebuild();
    // Emitted after success and after failure alike, once the new body is in place. A listener has
    // to look at data() or loadError() to tell the two apart.
    Q_EMIT loadFinished();
}

// Common end of every report button. openReport is tested at the click, so it may be set or
// replaced at any time after construction; while it is empty, a message is shown instead.
void ProfessionalAccountingCenterScreen::pdf(const QString &kind)
{
    if (openReport) {
        openReport(this, kind, m_state);
        return;
    }
    const QString unavailable = _l(QStringLiteral("ڕاپۆرتەکان هێشتا بەردەست نین."), QStringLiteral("التقارير غير متاحة بعد."),
                                   QStringLiteral("گزارشها هنوز در دسترس نیستند."),
                                   QStringLiteral("Reports are not available yet."));
    MessageBar::showRaw(this, unavailable, true);
}

// Picks one of three bodies. m_loading has to be tested first, because m_data is empty during a
// load as well and would otherwise bring up the error card. The retry button on that card runs the
// same path as every other reload.
void ProfessionalAccountingCenterScreen::rebuild()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("centerBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(18, 14, 18, 24);
    layout->setSpacing(14);
    if (m_loading) {
        auto *ring = new ProgressRing(el::colors::gold, 40, body);
        ring->setObjectName(QStringLiteral("busyIndicator"));
        layout->addStretch(1);
        layout->addWidget(ring, 0, Qt::AlignCenter);
        layout->addStretch(1);
    } else if (!m_data) {
        auto *box = el::card(body, QStringLiteral("centerErrorView"));
        auto *column = new QVBoxLayout(box);
        auto *icon = icons::label(glyph::error, el::colors::red, 40, box);
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *text = plain(m_error.isEmpty() ? _l(QStringLiteral("داتا بارنەبوو."), QStringLiteral("تعذر تحميل البيانات."),
                                                  QStringLiteral("داده بارگذاری نشد."), QStringLiteral("Data could not be loaded."))
                                             : m_error,
                           box);
        text->setObjectName(QStringLiteral("centerErrorText"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto *retry = new QPushButton(_l(QStringLiteral("دووبارە"), QStringLiteral("إعادة المحاولة"), QStringLiteral("تلاش مجدد"),
                                         QStringLiteral("Retry"), QStringLiteral("Tekrar dene")),
                                      box);
        icons::setButtonIcon(retry, glyph::refresh, el::colors::gold, 18);
        retry->setObjectName(QStringLiteral("centerRetryButton"));
        retry->setProperty("kind", QStringLiteral("outlined"));
        connect(retry, &QPushButton::clicked, this, [this] { refresh(); });
        column->addWidget(retry, 0, Qt::AlignCenter);
        layout->addStretch(1);
        layout->addWidget(box, 0, Qt::AlignCenter);
        layout->addStretch(1);
    } else {
        layout->addWidget(content(body));
    }
    // The body is handed over only when its layout is complete. The scroll area takes ownership
    // and deletes the previous body with everything in it, so no pointer to a widget inside the
    // body may be kept from one rebuild to the next.
    m_scroll->setWidget(body);
}

// Builds the page from top to bottom; a section appears where its code stands, because each one is
// appended to the same layout. The caller must have checked m_data, which is dereferenced here
// without a test.
QWidget *ProfessionalAccountingCenterScreen::content(QWidget *parent)
{
    const CenterData &data = *m_data;
    const accounting_center::Figures f = accounting_center::figures(data.positions);
    // The balance test looks at the ledger itself, while the figures come from the positions. The
    // badge therefore reflects the ledger result and not the sums shown in the tiles.
    const bool balanced = accounting_center::windowBalanced(data.generalLedger, m_currency);
    const QString compact = format::currencyCompactLabel(m_currency);

    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // Hero.
    auto *hero = el::card(page, QStringLiteral("centerHero"));
    auto *heroColumn = new QVBoxLayout(hero);
    heroColumn->setContentsMargins(18, 16, 18, 16);
    auto *heroTop = new QHBoxLayout;
    heroTop->addWidget(icons::label(glyph::bank, el::colors::gold, 30, hero));
    auto *heroTexts = new QVBoxLayout;
    auto *heading = plain(_l(QStringLiteral("کۆنترۆڵی تەواوی حسابات"), QStringLiteral("التحكم الكامل بالحسابات"),
                             QStringLiteral("کنترل کامل حسابها"), QStringLiteral("Complete accounting control")),
                          hero, QStringLiteral("sectionTitle"));
    heroTexts->addWidget(heading);
    heroTexts->addWidget(plain(_l(QStringLiteral("هەر دراوێک، صندوق و حسابی سەربەخۆی خۆی هەیە."),
                                  QStringLiteral("لكل عملة صناديق وحسابات مستقلة."),
                                  QStringLiteral("هر ارز صندوقها و حسابهای مستقل دارد."),
                                  QStringLiteral("Every currency has independent cashboxes and accounts.")),
                               hero, QStringLiteral("small"), el::colors::grey));
    heroTop->addLayout(heroTexts, 1);
    auto *badge = new Text(balanced ? QStringLiteral("BALANCED") : QStringLiteral("REVIEW"), hero);
    badge->setObjectName(QStringLiteral("centerBalanceBadge"));
    badge->setProperty("balanced", balanced);
    badge->setProperty("role", QStringLiteral("chip"));
    badge->setStyleSheet(
        QStringLiteral("color: %1;").arg(ZeltoContrast::readable(balanced ? el::colors::green : el::colors::red, 7.0).name()));
    heroTop->addWidget(badge);
    heroColumn->addLayout(heroTop);
    auto *heroValues = new QHBoxLayout;
    // Adds one caption with its amount to the hero row. Capturing by reference is fine here
    // because the lambda is only called inside this method; the handlers connected to buttons
    // outlive it and capture copies.
    const auto heroValue = [&](const QString &label, double value, const QColor &color, const char *name) {
        auto *box = new QVBoxLayout;
        box->addWidget(plain(label, hero, QStringLiteral("caption"), el::colors::grey));
        auto *amount = plain(money(value), hero, QStringLiteral("hero"), color);
        amount->setObjectName(QString::fromLatin1(name));
        box->addWidget(amount);
        heroValues->addLayout(box);
    };
    // Both totals are read straight from the ledger map and not added up from the rows below.
    // Their colours mark the side, green for debit and red for credit, and do not depend on the
    // amount.
    heroValue(_l(QStringLiteral("قەرزار"), QStringLiteral("مدين"), QStringLiteral("بدهکار"), QStringLiteral("Debit")),
              accounting_view::number(data.generalLedger, QStringLiteral("period_debit")), el::colors::green,
              "centerPeriodDebit");
    heroValue(_l(QStringLiteral("بستانکار"), QStringLiteral("دائن"), QStringLiteral("بستانکار"), QStringLiteral("Credit")),
              accounting_view::number(data.generalLedger, QStringLiteral("period_credit")), el::colors::red,
              "centerPeriodCredit");
    heroColumn->addLayout(heroValues);
    layout->addWidget(hero);

    // Controls.
    auto *controls = new QHBoxLayout;
    auto *selector = new ProfessionalCurrencySelector(m_state.language(), m_currency,
                                                      [this](const QString &code) { setCurrency(code); }, page);
    selector->setObjectName(QStringLiteral("centerCurrencySelector"));
    controls->addWidget(selector);
    // A button group is exclusive by default, so one chip at most stays checked. The chips need no
    // code to restyle themselves: a click reloads, and the rebuilt page marks the new choice from
    // m_window.
    auto *windows = new QButtonGroup(page);
    const std::pair<Window, QString> windowChoices[] = {
        {Window::month, _l(QStringLiteral("مانگ"), QStringLiteral("شهر"), QStringLiteral("ماه"), QStringLiteral("Month"), QStringLiteral("Ay"))},
        {Window::year, _l(QStringLiteral("ساڵ"), QStringLiteral("سنة"), QStringLiteral("سال"), QStringLiteral("Year"))},
        {Window::all, _l(QStringLiteral("هەموو"), QStringLiteral("الكل"), QStringLiteral("همه"), QStringLiteral("All"))},
    };
    for (const auto &[window, label] : windowChoices) {
        auto *b = new QPushButton(label, page);
        b->setObjectName(accounting_center::windowText(window));
        b->setCheckable(true);
        b->setChecked(window == m_window);
        b->setProperty("kind", QStringLiteral("chip"));
        if (window == m_window)
            b->setStyleSheet(QStringLiteral("border-color: #D8A33E; color: %1;").arg(ZeltoContrast::readable(el::colors::gold, 7.0).name()));
        windows->addButton(b);
        // A plain copy for the handler, as lambdas cannot capture a structured binding before
        // C++20.
        const Window chosen = window;
        connect(b, &QPushButton::clicked, this, [this, chosen] { setWindow(chosen); });
        controls->addWidget(b);
    }
    controls->addStretch(1);
    auto *completePdf = new QPushButton(_l(QStringLiteral("PDF ـی تەواو"), QStringLiteral("PDF شامل"), QStringLiteral("PDF جامع"),
                                           QStringLiteral("Complete PDF")),
                                        page);
    completePdf->setObjectName(QStringLiteral("completePdfButton"));
    completePdf->setProperty("kind", QStringLiteral("outlined"));
    connect(completePdf, &QPushButton::clicked, this, [this] { pdf(QStringLiteral("comprehensive")); });
    controls->addWidget(completePdf);
    layout->addLayout(controls);
    // The month and the year show what moved in them: an asset or a liability reads as its
    // movement there, not as its balance at the end.
    if (m_window != Window::all) {
        auto *note = plain(_l(QStringLiteral("ژمارەکانی ئەم ماوەیە تەنها جووڵەکانی ناو ماوەکەن؛ باڵانسی پێش ماوەکە تێیاندا نییە."),
                              QStringLiteral("تعرض أرقام هذه الفترة حركاتها فقط؛ الأرصدة المرحّلة من قبلها غير مشمولة."),
                              QStringLiteral("ارقام این دوره فقط گردش‌های درون آن است؛ مانده‌های پیش از دوره در آن نیست."),
                              QStringLiteral("The figures of this window are its movements only; balances brought forward from before it are not included."),
                              QStringLiteral("Bu dönemin rakamları yalnızca dönem içindeki hareketlerdir; önceki devreden bakiyeler dahil değildir.")),
                           page, QStringLiteral("caption"), el::colors::grey);
        note->setObjectName(QStringLiteral("windowMovementsNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    // Metric grid.
    struct Metric {
        QString label;
        double value;
        char16_t icon;
        QColor color;
        const char *name;
    };
    // The order here is the order of the tiles. Cash comes from the wallets and the other seven
    // values from the figures of the positions. The colour is used for the icon only; net profit
    // is the one that changes, green from zero upwards and red for a loss.
    const QList<Metric> metrics{
        {_l(QStringLiteral("صندوقی ڕاستەقینە"), QStringLiteral("النقد الفعلي"), QStringLiteral("نقد واقعی"),
            QStringLiteral("Physical cash")),
         data.cashTotal, glyph::wallet, el::colors::green, "metric_cash"},
        {_l(QStringLiteral("فرۆشتن"), QStringLiteral("المبيعات"), QStringLiteral("فروش"), QStringLiteral("Sales"), QStringLiteral("Satışlar")),
         f.sales, glyph::trending, QColor(0x4B, 0x8F, 0xFF), "metric_sales"},
        {_l(QStringLiteral("قازانجی گشتی"), QStringLiteral("إجمالي الربح"), QStringLiteral("سود ناخالص"),
            QStringLiteral("Gross profit"), QStringLiteral("Brüt kâr")),
         f.grossProfit, glyph::analytics, el::colors::gold, "metric_gross_profit"},
        {_l(QStringLiteral("قازانجی خالص"), QStringLiteral("صافي الربح"), QStringLiteral("سود خالص"), QStringLiteral("Net profit")),
         f.netProfit, glyph::savings, f.netProfit >= 0 ? el::colors::green : el::colors::red, "metric_net_profit"},
        {_l(QStringLiteral("قەرزی کڕیار"), QStringLiteral("ذمم العملاء"), QStringLiteral("مطالبات مشتری"),
            QStringLiteral("Receivables"), QStringLiteral("Alacaklar")),
         f.receivables, glyph::person, QColor(0xF3, 0x9B, 0x32), "metric_receivables"},
        {_l(QStringLiteral("قەرزی فرۆشیار"), QStringLiteral("ذمم الموردين"), QStringLiteral("بدهی تأمینکننده"),
            QStringLiteral("Payables"), QStringLiteral("Borçlar")),
         f.payables, glyph::truck, QColor(0x8D, 0x6C, 0xFF), "metric_payables"},
        {_l(QStringLiteral("بەهای کۆگا"), QStringLiteral("قيمة المخزون"), QStringLiteral("ارزش موجودی"),
            QStringLiteral("Inventory"), QStringLiteral("Stok")),
         f.inventory, glyph::inventory, QColor(0x4B, 0x8F, 0xFF), "metric_inventory"},
        {_l(QStringLiteral("خەرجی"), QStringLiteral("المصروفات"), QStringLiteral("هزینهها"), QStringLiteral("Expenses")),
         f.expenses, glyph::receipt, el::colors::red, "metric_expenses"},
    };
    // The builder belongs to the grid and may run after this method has returned, so it holds its
    // own copies of the metrics and the label. Two break points give three tiers, with two, three
    // or four columns.
    auto *grid = new el::Responsive({600, 1050}, [this, metrics, compact](QWidget *host, int tier) {
        const int columns = tier == 2 ? 4 : tier == 1 ? 3 : 2;
        const double ratio = tier >= 1 ? 1.9 : 1.55;
        auto *gridLayout = new QGridLayout(host);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        gridLayout->setSpacing(10);
        for (int i = 0; i < metrics.size(); ++i) {
            const Metric &m = metrics[i];
            auto *tile = el::ratioCard(ratio, host, QStringLiteral("centerMetric"));
            auto *column = new QVBoxLayout(tile);
            column->setContentsMargins(12, 10, 12, 10);
            auto *top = new QHBoxLayout;
            top->addWidget(icons::label(m.icon, m.color, 20, tile));
            top->addStretch(1);
            top->addWidget(plain(compact, tile, QStringLiteral("caption"), el::colors::grey));
            column->addLayout(top);
            auto *value = plain(money(m.value), tile, QStringLiteral("strong"));
            value->setObjectName(QString::fromLatin1(m.name));
            value->setWordWrap(false);
            column->addWidget(value);
            column->addWidget(plain(m.label, tile, QStringLiteral("small"), el::colors::grey));
            // Places the tiles row by row. With three columns, tile 5 goes to row 1, column 2;
            // with four columns the same tile goes to row 1, column 1. Eight tiles fill two rows
            // of four, or three rows with the last one short.
            gridLayout->addWidget(tile, i / columns, i % columns);
        }
    });
    layout->addWidget(grid);

    const auto section = [&](const QString &title) {
        auto *t = plain(title, page, QStringLiteral("sectionTitle"));
        layout->addWidget(t);
    };
    const auto empty = [&](const QString &text, const char *name) {
        auto *box = el::card(page, QString::fromLatin1(name));
        auto *column = new QVBoxLayout(box);
        column->addWidget(plain(text, box, QString(), el::colors::grey));
        layout->addWidget(box);
    };

    // Cashboxes.
    section(_l(QStringLiteral("صندوقەکانی ئەم دراوە"), QStringLiteral("صناديق هذه العملة"), QStringLiteral("صندوقهای این ارز"),
               QStringLiteral("Cashboxes for this currency")));
    if (data.wallets.isEmpty()) {
        empty(_l(QStringLiteral("صندوقێک بۆ ئەم دراوە نییە."), QStringLiteral("لا يوجد صندوق لهذه العملة."),
                 QStringLiteral("صندوقی برای این ارز وجود ندارد."), QStringLiteral("No cashbox exists for this currency.")),
              "noCashbox");
    } else {
        // Cards 235 wide in a row that wraps.
        auto *wrap = new QWidget(page);
        wrap->setObjectName(QStringLiteral("cashboxWrap"));
        auto *flow = new showcase::FlowLayout(10, 10, wrap);
        flow->setContentsMargins(0, 0, 0, 0);
        {
            QWidget *host = wrap;
            for (const WalletAccount &wallet : data.wallets) {
                // A wallet without an id, or one the state holds no balance for, counts as zero
                // and still gets its card.
                const double balance = wallet.id ? m_state.walletBalances.value(*wallet.id, 0.0) : 0.0;
                auto *walletCard = el::card(host, QStringLiteral("cashboxCard"));
                walletCard->setFixedWidth(235);
                walletCard->setProperty("walletName", wallet.name);
                auto *row = new QHBoxLayout(walletCard);
                // The stored number is read as ARGB through an unsigned 32-bit cast. For
                // 0xFF4B8FFF the parts are red 75, green 143 and blue 255, which gives a badge
                // background of rgba(75,143,255,0.16). The stored alpha is not used: the icon
                // colour drops it through rgb().
                const QColor color = QColor::fromRgba(QRgb(quint32(wallet.colorValue)));
                auto *badgeIcon = icons::label(glyph::wallet, ZeltoContrast::readable(QColor(color.rgb()), 7.0), 20, walletCard);
                badgeIcon->setFixedSize(38, 38);
                badgeIcon->setAlignment(Qt::AlignCenter);
                // Appended to the present style sheet, because setStyleSheet replaces the whole
                // text and what icons::label had set there would be lost. The radius of 19 is half
                // of the fixed 38, which makes the badge a circle.
                badgeIcon->setStyleSheet(badgeIcon->styleSheet()
                                         + QStringLiteral("background: rgba(%1,%2,%3,0.16); border-radius: 19px;")
                                               .arg(color.red()).arg(color.green()).arg(color.blue()));
                row->addWidget(badgeIcon);
                auto *texts = new QVBoxLayout;
                auto *name = plain(accounting_view::ledgerText(wallet.name), walletCard, QStringLiteral("strong"));
                name->setWordWrap(false);
                texts->addWidget(name);
                auto *amount = plain(money(balance), walletCard, QString(), balance >= 0 ? el::colors::green : el::colors::red);
                amount->setObjectName(QStringLiteral("cashboxBalance"));
                texts->addWidget(amount);
                row->addLayout(texts, 1);
                flow->addWidget(walletCard);
            }
        }
        layout->addWidget(wrap);
    }

    // Account summary.
    section(_l(QStringLiteral("پوختەی حسابەکان"), QStringLiteral("ملخص الحسابات"), QStringLiteral("خلاصه حسابها"),
               QStringLiteral("Zuzozuva summary")));
    if (data.positions.isEmpty()) {
        empty(_l(QStringLiteral("لەو ماوەیەدا جوڵەی حسابی نییە."), QStringLiteral("لا توجد حركة حسابية في هذه الفترة."),
                 QStringLiteral("در این دوره گردش حسابی وجود ندارد."), QStringLiteral("No accounting activity exists in this period.")),
              "noPositions");
    } else {
        auto *list = el::card(page, QStringLiteral("positionList"));
        auto *column = new QVBoxLayout(list);
        const QString debitWord = _l(QStringLiteral("قەرزار"), QStringLiteral("مدين"), QStringLiteral("بدهکار"), QStringLiteral("Debit"));
        const QString creditWord = _l(QStringLiteral("بستانکار"), QStringLiteral("دائن"), QStringLiteral("بستانکار"),
                                      QStringLiteral("Credit"));
        for (const accounting_center::AccountPosition &position : data.positions) {
            auto *row = new QFrame(list);
            row->setObjectName(QStringLiteral("positionRow"));
            row->setProperty("code", position.code);
            // The row carries its code and unformatted balance as properties, so both can be read
            // without parsing the label text, which is rounded and holds a currency label.
            row->setProperty("balance", position.balance());
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(4, 6, 4, 6);
            auto *codeBadge = plain(position.code, row, QStringLiteral("chip"), el::colors::gold);
            codeBadge->setWordWrap(false);
            line->addWidget(codeBadge);
            auto *texts = new QVBoxLayout;
            texts->addWidget(plain(accounting_view::ledgerText(position.name), row, QStringLiteral("strong")));
            texts->addWidget(plain(debitWord + QStringLiteral(": ") + money(position.debit) + QStringLiteral("  •  ")
                                       + creditWord + QStringLiteral(": ") + money(position.credit),
                                   row, QStringLiteral("small"), el::colors::grey));
            line->addLayout(texts, 1);
            const double balance = position.balance();
            // The colour follows the sign of the balance alone, with zero in green. The kind of
            // account plays no part in it.
            auto *amount = plain(money(balance), row, QStringLiteral("strong"), balance >= 0 ? el::colors::green : el::colors::red);
            amount->setObjectName(QStringLiteral("positionBalance"));
            amount->setWordWrap(false);
            line->addWidget(amount);
            column->addWidget(row);
        }
        layout->addWidget(list);
    }

    // Reports.
    section(_l(QStringLiteral("ڕاپۆرت و PDF"), QStringLiteral("التقارير وPDF"), QStringLiteral("گزارشها و PDF"),
               QStringLiteral("Reports and PDF"), QStringLiteral("Raporlar ve PDF")));
    // Ten outlined buttons in a row that wraps.
    auto *reports = new QWidget(page);
    reports->setObjectName(QStringLiteral("reportButtons"));
    {
        QWidget *host = reports;
        auto *flow = new showcase::FlowLayout(8, 8, reports);
        flow->setContentsMargins(0, 0, 0, 0);
        // Made once, on the first call, and then shared by later rebuilds and by other instances
        // of the screen. The language is passed with each lookup, so a change of language still
        // takes effect.
        static const ZeltoStoredWords::Group captions(QStringLiteral("accounting_report"));
        for (const char *report : kReports) {
            // One string serves as the key of the caption, as part of the object name
            // ("report_sales" for sales) and as the argument of pdf. A new entry in kReports
            // therefore needs its words in the caption group as well.
            const QString kind = QString::fromLatin1(report);
            // A push button treats an ampersand as the mark of a keyboard shortcut and hides it,
            // so those in the caption are made literal first.
            auto *b = new QPushButton(withLiteralAmpersands(captions.text(kind, m_state.language()) + QStringLiteral(" • PDF")),
                                      host);
            icons::setButtonIcon(b, glyph::report, el::colors::gold, 16);
            b->setObjectName(QStringLiteral("report_") + kind);
            b->setProperty("kind", QStringLiteral("outlined"));
            connect(b, &QPushButton::clicked, this, [this, kind] { pdf(kind); });
            flow->addWidget(b);
        }
    }
    layout->addWidget(reports);

    // Latest activity.
    section(_l(QStringLiteral("دوایین جوڵە حسابییەکان"), QStringLiteral("آخر الحركات المحاسبية"), QStringLiteral("آخرین گردشهای حساب"),
               QStringLiteral("Latest accounting activity")));
    const QList<QVariantMap> latest = accounting_center::latestActivity(data.lines);
    if (latest.isEmpty()) {
        empty(_l(QStringLiteral("هیچ جوڵەیەک نییە."), QStringLiteral("لا توجد حركات."), QStringLiteral("گردشی وجود ندارد."),
                 QStringLiteral("No activity exists.")),
              "noActivity");
    } else {
        auto *list = el::card(page, QStringLiteral("activityList"));
        auto *column = new QVBoxLayout(list);
        for (const QVariantMap &line : latest) {
            const double debit = accounting_view::number(line, QStringLiteral("debit"));
            const double credit = accounting_view::number(line, QStringLiteral("credit"));
            // The debit decides the direction. A line with debit 0 and credit 40 is outgoing and
            // shows 40 in red; one with debit 25 is incoming and shows 25 in green, whatever its
            // credit. With both at zero it counts as outgoing and shows zero.
            const bool incoming = debit > 0;
            auto *row = new QFrame(list);
            row->setObjectName(QStringLiteral("activityRow"));
            row->setProperty("incoming", incoming);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(4, 4, 4, 4);
            const QColor color = incoming ? el::colors::green : el::colors::red;
            h->addWidget(icons::label(incoming ? glyph::southWest : glyph::northEast, color, 20, row));
            auto *texts = new QVBoxLayout;
            auto *memo = plain(accounting_view::ledgerText(accounting_view::text(line, QStringLiteral("memo"))), row,
                               QStringLiteral("strong"));
            memo->setWordWrap(false);
            texts->addWidget(memo);
            texts->addWidget(plain(accounting_view::text(line, QStringLiteral("entry_no")) + QStringLiteral(" • ")
                                       + accounting_view::dayPart(accounting_view::text(line, QStringLiteral("entry_date"))),
                                   row, QStringLiteral("small"), el::colors::grey));
            h->addLayout(texts, 1);
            auto *amount = plain(money(incoming ? debit : credit), row, QStringLiteral("strong"), color);
            amount->setObjectName(QStringLiteral("activityAmount"));
            amount->setWordWrap(false);
            h->addWidget(amount);
            column->addWidget(row);
        }
        layout->addWidget(list);
    }
    // Takes up the spare height when the page is shorter than the viewport, so the sections stay
    // together at the top instead of being spread apart.
    layout->addStretch(1);
    return page;
}
