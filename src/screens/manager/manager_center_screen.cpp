/*
 * Puts the manager's private finances and projects behind a PIN gate and sums them up on one hub
 * page. A stack holds the gate and the hub, and syncView() picks between them from the unlocked
 * flag in AppState, so the shared session decides what is shown, not this widget. After a correct
 * PIN, _refresh() reads the counterparties, deals and entries into members, and rebuildHub() draws
 * the whole hub from them and from AppState. State and language changes come back through the
 * redraw object. The session ends by the lock button, by idle time or from elsewhere in the state,
 * and pages opened from the hub are closed with it.
 */
#include "screens/manager/manager_center_screen.h"
#include "widgets/progress_ring.h"
#include "widgets/pull_to_refresh.h"

#include "state/app_state.h"
#include "core/auto_lock.h"
#include "state/credential_checks.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/manager/manager_deals_screen.h"
#include "screens/manager/manager_finance_screen.h"
#include "screens/manager/manager_kit.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/idle_watch.h"
#include "widgets/page_refresh.h"
#include "widgets/page_stack.h"
#include "widgets/text.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace manager_kit;

namespace {

constexpr char16_t kCase = 0xe8f9;      // work
constexpr char16_t kLock = 0xe897;      // lock
constexpr char16_t kShield = 0xe9e0;    // shield
constexpr char16_t kTree = 0xe97a;      // account tree
constexpr char16_t kQuote = 0xe244;     // format quote
constexpr char16_t kExchange = 0xeb70;  // currency exchange
constexpr char16_t kWallet = 0xe850;
constexpr char16_t kIn = 0xe5db;        // arrow downward
constexpr char16_t kOut = 0xe5d8;       // arrow upward
constexpr char16_t kUp = 0xe8e5;        // trending up
constexpr char16_t kDown = 0xe8e3;      // trending down
constexpr char16_t kGroups = 0xf233;
constexpr char16_t kRefresh = 0xe5d5;

// Sorts a width into one of four layout steps, so that a resize rebuilds the hub only when it
// crosses an edge. Going from 690 to 710 moves from step 1 to step 2 and rebuilds; going from 710
// to 1000 stays in step 2 and costs nothing.
int widthBucket(int width)
{
    return width >= 1040 ? 3 : width >= 700 ? 2 : width >= 620 ? 1 : 0;
}

} // namespace

ManagerCenterScreen::ManagerCenterScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("managerCenterScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    // The texts are given as a function, so the gate can ask for them again in the language then
    // in use.
    m_gate = new PinGate(m_state, [this] { return PinGate::Texts{
                         kCase, t(ZELTO_I18N("ناوەندی بەڕێوەبەر [manager center]")),
                          t(ZELTO_I18N("دارایی، کەس، پڕۆژە و گرێبەستەکانی بەڕێوەبەر لە داتای کاروبار جیا کراونەتەوە؛ تەنها پردی نێوانیان قەرز یان دانەوەیەکی بەڵگەدارە لە نێوان قاسەکاندا.")),
                          t(ZELTO_I18N("کردنەوەی ناوەندی بەڕێوەبەر")),
                          {}}; },
                         520, m_stack);
    // The gate only reports that a PIN was entered; checking it and opening the session happen in
    // _unlock().
    connect(m_gate, &PinGate::submitted, this, [this] { _unlock(); });
    m_stack->addWidget(m_gate);
    m_hub = new QScrollArea(m_stack);
    m_hub->setObjectName(QStringLiteral("managerHub"));
    m_hub->setWidgetResizable(true);
    m_hub->setFrameShape(QFrame::NoFrame);
    // Pulling the hub down from its top reads it again, as the Refresh action does.
    new PullToRefresh(m_hub, kGold, [this] { _refresh(true); });
    m_stack->addWidget(m_hub);
    // Redraws asked for by state and language changes pass through this object, and its callback
    // chooses the page anew, so a session that ended elsewhere leads back to the gate.
    m_redraw = new PageRefresh(this, [this] { syncView(); });
    connect(&m_state, &AppState::changed, this, [this] {
        // The vault and the ledger opened from the hub close with the session, however it ended
        // (the Lock action, the idle lock of either centre, the program leaving the foreground).
        if (!m_state.managerCenterUnlocked && !m_opened.isEmpty())
            closeOpenedPages();
        // Changes announced while the state is still loading cause no redraw.
        if (!m_state.loading)
            m_redraw->request();
    });
    m_idle = new IdleWatch(this, [this] { lockWhenIdle(); });
    // The session lives in the shared state and may already be open when this screen is made, so
    // the first page is chosen here and not taken to be the gate.
    syncView();
}

// Ends the session once the program has been idle for the limit. The tests run in order: nothing
// to lock, not idle long enough, a modal sheet open. With a limit of 120 seconds, 119 idle seconds
// return early and 120 go on to the sheet test.
void ManagerCenterScreen::lockWhenIdle()
{
    if (!m_state.managerCenterUnlocked)
        return;
    // The setting is read on each call, so a new limit counts without reopening the screen.
    const int limit = core::autoLockSeconds(m_state.database.getSetting(
        QStringLiteral("security_auto_lock_seconds"), QString::number(core::defaultAutoLockSeconds)));
    if (m_idle->idleSeconds() < limit)
        return;
    // A sheet still open is being filled in; the lock waits until it is closed.
    if (QApplication::activeModalWidget())
        return;
    // The program was left alone: the control centre's session ends with this one.
    m_state.lockControlCenterSession();
    // Comes after the control centre's session has ended, and brings the gate to the front.
    lock();
}

QString ManagerCenterScreen::t(const QString &key) const
{
    return translated(m_state, key);
}

bool ManagerCenterScreen::showsHub() const
{
    return m_stack->currentWidget() == m_hub;
}

// Makes the visible page match the session and may be called at any moment. The gate is refreshed
// only on the way to it; when it is already in front it is left alone, so a state change does not
// disturb a PIN being typed.
void ManagerCenterScreen::syncView()
{
    if (!m_state.managerCenterUnlocked) {
        if (m_stack->currentWidget() != m_gate)
            m_gate->refresh();
        m_stack->setCurrentWidget(m_gate);
        return;
    }
    // The hub is filled before it is brought forward, so its former content does not appear first.
    rebuildHub();
    m_stack->setCurrentWidget(m_hub);
}

// A message raised while the screen is hidden is dropped, not kept for later.
void ManagerCenterScreen::errorBar(const QString &text)
{
    if (isVisible())
        showMessage(this, text, true);
}

// Sends the typed PIN to the check and finishes in the callback. The busy mark is set before the
// check starts and refuses another submission until the callback clears it. A missing field counts
// as an empty PIN, which still goes through the check.
void ManagerCenterScreen::_unlock()
{
    const QString pin = m_gate->pinField() ? m_gate->pinField()->text().trimmed() : QString();
    if (m_gate->busy())
        return;
    m_gate->setBusy(true);
    credential_checks::checkSecurityPin(m_state, pin, /*manager=*/true, this, [this](bool ok, std::exception_ptr error) {
        // Released before the outcome is looked at, so the gate can be used again after an error,
        // a wrong PIN or a success.
        m_gate->setBusy(false);
        if (error)
            return; // a failing check says nothing and stays locked
        if (!ok) {
            errorBar(t(ZELTO_I18N("کۆدی بەڕێوەبەر هەڵەیە.")));
            return;
        }
        // Restarts the idle count before the session opens; otherwise time that passed at the gate
        // could count towards the lock.
        m_idle->touch();
        m_state.unlockManagerCenterSession();
        // Empties the gate, so that the PIN does not stay in the field behind the hub.
        m_gate->clear();
        syncView();
        // The hub is already in front, drawn from the lists held so far; this reads the manager's
        // own lists and draws it again. False skips the reload of the whole application state.
        _refresh(false);
    });
}

// The view is switched here at once, without waiting for a redraw request. The opened pages are
// closed by the handler of AppState::changed in the constructor.
void ManagerCenterScreen::lock()
{
    m_state.lockManagerCenterSession();
    syncView();
}

// Reads the hub's data again. With reloadApp the whole state is reloaded first, which also renews
// the wallet balances and movements that figures() takes from it. The hub is built twice: once
// with m_loading set, to show the ring, and once with the new data.
void ManagerCenterScreen::_refresh(bool reloadApp)
{
    if (m_loading)
        return;
    m_loading = true;
    rebuildHub();
    // The screen can be gone by the time the reads end; both paths test this before they touch a
    // member.
    QPointer<ManagerCenterScreen> guard(this);
    try {
        if (reloadApp)
            m_state.reload();
        // The three lists are read into locals and moved into the members only when all reads have
        // succeeded. A failure in the third read therefore leaves the old lists in place together,
        // and the deals never stand beside entries of another reading.
        QList<ManagerCounterparty> counterparties = m_state.database.getManagerCounterparties();
        QList<ManagerDeal> deals = m_state.database.getManagerDeals();
        QList<ManagerDealEntry> entries = m_state.database.getManagerDealEntries();
        if (!guard)
            return;
        m_counterparties = std::move(counterparties);
        m_deals = std::move(deals);
        m_entries = std::move(entries);
    } catch (const std::exception &error) {
        if (!guard)
            return;
        errorBar(shown(cleanError(error)));
    }
    m_loading = false;
    // The session may have ended during the reads. The hub is then left as it is, since syncView()
    // builds it again at the next unlock.
    if (m_state.managerCenterUnlocked)
        rebuildHub();
}

// Works out the hub's totals from its arguments alone. Take movements of +500, -200, a transfer_in
// of +300, a transfer_out of -300, a loan_from_company of +100 and a repayment_to_company of -40:
// inflow is 600, outflow 240, net 360 and loan 60. Loan movements thus count in the flows too,
// while transfers do not.
ManagerCenterScreen::Figures ManagerCenterScreen::figures(const AppState &state, const QList<ManagerDeal> &deals,
                                                          const QList<ManagerDealEntry> &entries)
{
    Figures f;
    for (double balance : state.managerWalletBalances)
        f.funds += balance;
    double loan = 0;
    for (const ManagerFinanceTransaction &movement : state.managerFinanceTransactions) {
        const bool transfer = movement.type == QLatin1String("transfer_in") || movement.type == QLatin1String("transfer_out");
        if (!transfer && movement.amount > 0)
            f.inflow += movement.amount;
        // Outflow is kept as a positive sum, so the sign is turned here and net is a plain
        // subtraction. A movement of zero enters neither flow.
        if (!transfer && movement.amount < 0)
            f.outflow += -movement.amount;
        if (movement.type == QLatin1String("loan_from_company") || movement.type == QLatin1String("repayment_to_company"))
            loan += movement.amount;
    }
    f.net = f.inflow - f.outflow;
    // Repayments above the borrowed sum do not show as a negative loan: 100 borrowed and 150
    // repaid gives 0.
    f.loan = std::max(0.0, loan);
    const DealBook book(deals, entries);
    for (const ManagerDeal &deal : deals) {
        f.earned += book.earned(deal);
        f.received += book.received(deal);
        f.paid += book.paid(deal);
        // A deal with another status adds to the sums and to the total but to neither counter, so
        // active and closed together can be less than the total.
        if (deal.status == QLatin1String("active"))
            ++f.active;
        else if (deal.status == QLatin1String("closed"))
            ++f.closed;
    }
    f.total = int(deals.size());
    // Taken from the totals, not summed deal by deal. With one deal earning 100 and receiving 150
    // and another earning 100 and receiving nothing, this gives 200 - 150 = 50, while the tiles
    // show 0 and 100.
    f.outstanding = std::max(0.0, f.earned - f.received);
    // The first test avoids a division by zero when nothing has been earned. 300 received of 400
    // earned gives 0.75, and receiving more than was earned stays at 1.
    f.rate = f.earned <= 0.001 ? 0 : std::clamp(f.received / f.earned, 0.0, 1.0);
    return f;
}

void ManagerCenterScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // m_redraw is null until the constructor has made it, and change events can come before that.
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

void ManagerCenterScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Behind the gate nothing is rebuilt; the hub measures the width itself when it is next drawn.
    if (m_state.managerCenterUnlocked && widthBucket(width()) != m_builtWidthBucket)
        rebuildHub();
}

// Builds the title row, the two actions and the four chips. It is made anew with each hub, so
// m_refreshButton points at the button of the latest build and must not be kept across a rebuild.
QWidget *ManagerCenterScreen::buildHeader(const Figures &f)
{
    QFrame *header = card(kGold, QStringLiteral("hubHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 14, 16, 14);
    auto *top = new QHBoxLayout;
    top->addWidget(iconBox(kCase, kGold, 48));
    auto *titles = new QVBoxLayout;
    Text *title = label(QStringLiteral("ZELTO • ") + t(ZELTO_I18N("ناوەندی بەڕێوەبەر [manager center]")),
                        1.35, true);
    title->setObjectName(QStringLiteral("hubTitle"));
    titles->addWidget(title);
    titles->addWidget(label(t(ZELTO_I18N("قاسەی تایبەت • کەسەکان • پڕۆژەکان • گرێبەستەکان • ئۆدیت. فرۆشتن، کڕین، کڕیار و فرۆشیاری کاروبار لێرە بەکارناهێنرێن.")),
                            0.9, false, ink(kGrey)));
    top->addLayout(titles, 1);
    auto *actions = new QHBoxLayout;
    m_refreshButton = iconButton(kRefresh, kGold, t(ZELTO_I18N("نوێکردنەوە")),
                                 QStringLiteral("hubRefresh"));
    // The button shows the state of m_loading at build time, which is why _refresh() rebuilds both
    // after setting the flag and after clearing it.
    m_refreshButton->setEnabled(!m_loading);
    // While it reads, a small ring turns in place of the icon.
    if (m_loading)
        m_refreshButton->setIcon(QIcon());
    ProgressRing::setInButton(m_refreshButton, m_loading, kGold, 18);
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { _refresh(true); });
    QToolButton *lockButton = iconButton(kLock, kRed, t(ZELTO_I18N("داخستن [lock]")),
                                         QStringLiteral("hubLock"));
    connect(lockButton, &QToolButton::clicked, this, [this] { lock(); });
    actions->addWidget(m_refreshButton);
    actions->addWidget(lockButton);
    // From 700 pixels on the actions stand beside the titles; below that they get their own row,
    // pushed to its end by the stretch. The same edge appears in widthBucket(), so crossing it
    // rebuilds the header.
    if (width() >= 700) {
        top->addLayout(actions);
        column->addLayout(top);
    } else {
        column->addLayout(top);
        actions->addStretch(1);
        column->addLayout(actions);
    }
    auto *chips = new QGridLayout;
    const QList<QWidget *> chipList{
        darkChip(kShield, t(ZELTO_I18N("دارایی بەڕێوەبەر")),
                 money(m_state, f.funds), kGold, 175),
        darkChip(kTree, t(ZELTO_I18N("پڕۆژە چالاکەکان")),
                 QString::number(f.active), kViolet, 175),
        darkChip(kQuote, t(ZELTO_I18N("ماوەی پڕۆژەکان")),
                 money(m_state, f.outstanding), kOrange, 175),
        darkChip(kExchange, t(ZELTO_I18N("قەرزی کاروبار")),
                 money(m_state, f.loan), kBlue, 175)};
    // The names go by position, so a chip moved in the list above must be moved here as well.
    chipList[0]->setObjectName(QStringLiteral("chipFunds"));
    chipList[1]->setObjectName(QStringLiteral("chipActive"));
    chipList[2]->setObjectName(QStringLiteral("chipOutstanding"));
    chipList[3]->setObjectName(QStringLiteral("chipLoan"));
    fillGrid(chips, chipList, width() >= 760 ? 4 : 2);
    column->addLayout(chips);
    return header;
}

// Shows the first six deals in the order the database returned them, or a single empty state with
// a button that leads to the deals page.
QWidget *ManagerCenterScreen::buildPortfolio()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Title for the deals page. The handlers capture it by value, because they run long after this
    // function has returned.
    const QString projects = t(ZELTO_I18N("پڕۆژە تایبەتەکان"));
    if (m_deals.isEmpty()) {
        auto *empty = new EmptyState(kTree, t(ZELTO_I18N("هێشتا هیچ پڕۆژەیەکی تایبەت نییە.")),
                                     {}, t(ZELTO_I18N("کردنەوە [open]")),
                                     [this, projects] { openDeals(projects); });
        empty->setObjectName(QStringLiteral("portfolioEmpty"));
        column->addWidget(empty);
        return box;
    }
    // Made once, outside the loop, since each tile asks the same book about its own deal.
    const DealBook book(m_deals, m_entries);
    // The type is spelled out because 6 is an int and size() is a qsizetype, and std::min cannot
    // deduce one type from both.
    for (int i = 0; i < std::min<qsizetype>(6, m_deals.size()); ++i) {
        const ManagerDeal &deal = m_deals[i];
        const double earned = book.earned(deal);
        const double received = book.received(deal);
        const double outstanding = std::max(0.0, earned - received);
        const double rate = book.collectionRate(deal, 0.001);
        const bool closed = deal.status == QLatin1String("closed");
        // Closed wins over money still due, so a closed deal is green in any case. For an open
        // one, 0.01 absorbs rounding: earned 100 and received 99.995 leaves 0.005, which counts as
        // settled and gives blue.
        const QColor accent = closed ? kGreen : outstanding > 0.01 ? kOrange : kBlue;
        auto *tile = new TapCard;
        tile->setObjectName(QStringLiteral("portfolioTile"));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setStyleSheet(QStringLiteral("QFrame#portfolioTile { border: 1px solid %1; border-radius: 14px; background: %2; }")
                                .arg(tinted(accent, 0.35).name(QColor::HexArgb), tinted(accent, 0.05).name(QColor::HexArgb)));
        auto *tileColumn = new QVBoxLayout(tile);
        auto *row = new QHBoxLayout;
        row->addWidget(icons::label(kTree, accent, 24));
        auto *names = new QVBoxLayout;
        Text *title = label(deal.title, 1.0, true, {}, false);
        title->setElided(true);
        names->addWidget(title);
        // This general word remains when no counterparty has the deal's id. The id in the list is
        // optional, so it is tested before it is compared.
        QString person = t(ZELTO_I18N("لایەنی بەرامبەر"));
        for (const ManagerCounterparty &c : m_counterparties)
            if (c.id && *c.id == deal.counterpartyId) {
                person = c.name;
                break;
            }
        Text *personLine = label(person + QStringLiteral(" • ")
                                     + (closed ? t(ZELTO_I18N("داخراو"))
                                               : t(ZELTO_I18N("چالاک [active 2]"))),
                                 0.85, false, ink(kGrey), false);
        personLine->setObjectName(QStringLiteral("tilePerson"));
        names->addWidget(personLine);
        row->addLayout(names, 1);
        Text *due = label(money(m_state, outstanding), 1.0, true, ink(outstanding > 0.01 ? kOrange : kGreen), false);
        due->setObjectName(QStringLiteral("tileOutstanding"));
        row->addWidget(due);
        tileColumn->addLayout(row);
        // Green starts at a collection rate of 0.75, the same limit as for the percentage below
        // and for the collection panel of the hub.
        tileColumn->addWidget(progressBar(rate, rate >= 0.75 ? kGreen : kGold));
        auto *minis = new QHBoxLayout;
        const auto mini = [this](const QString &name, double value) {
            auto *w = new QWidget;
            auto *c = new QVBoxLayout(w);
            c->setContentsMargins(0, 0, 0, 0);
            c->addWidget(label(money(m_state, value), 0.9, true));
            c->addWidget(label(name, 0.8, false, ink(kGrey)));
            return w;
        };
        minis->addWidget(mini(t(ZELTO_I18N("بەدەستهاتوو [tile]")), earned), 1);
        minis->addWidget(mini(t(ZELTO_I18N("وەرگیراو [received]")), received), 1);
        minis->addWidget(mini(t(ZELTO_I18N("دراو [paid]")), book.paid(deal)), 1);
        Text *badge = label(percentText(rate), 0.9, true, ink(rate >= 0.75 ? kGreen : kGold), false);
        badge->setObjectName(QStringLiteral("tilePercent"));
        minis->addWidget(badge);
        tileColumn->addLayout(minis);
        // A tile opens the deals page as a whole; the deal it shows is not passed on.
        connect(tile, &TapCard::tapped, this, [this, projects] { openDeals(projects); });
        column->addWidget(tile);
    }
    return box;
}

// Replaces the hub's entire content, from the header down to the project tiles. Handlers and names
// are attached again on each pass, so nothing outside may hold on to a widget from an earlier one.
void ManagerCenterScreen::rebuildHub()
{
    // Stored so that resizeEvent() compares against the width this content was laid out for.
    m_builtWidthBucket = widthBucket(width());
    // takeWidget() gives ownership back to the caller, so the old content has to be disposed of
    // here; the scroll area no longer does it.
    retireWidget(m_hub->takeWidget());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("hubContent"));
    // Set on the content, from which the child widgets take their direction.
    content->setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 110);
    column->setSpacing(12);
    // Computed once per build, so the header, the cards and the collection panel agree with each
    // other.
    const Figures f = figures(m_state, m_deals, m_entries);
    column->addWidget(buildHeader(f));

    column->addWidget(sectionCaption(icons::glyph::dashboard,
                                     t(ZELTO_I18N("پوختەی بەڕێوەبەرایەتی [hub]")),
                                     t(ZELTO_I18N("دارایی، جووڵەی پارە، پڕۆژەکان و وەرگرتنەکان لە یەک شوێن."))));
    // Zero counts as rising. The net card shows the absolute amount and leaves the sign to its
    // tag, arrow and colour: -250 appears as 250 with NET -, a falling arrow and red.
    const bool rising = f.net >= 0;
    struct Kpi {
        QString name, label, value, tag;
        char16_t glyph;
        QColor color;
    };
    const QList<Kpi> kpis{
        {QStringLiteral("kpiFunds"), t(ZELTO_I18N("دارایی بەڕێوەبەر")),
         money(m_state, f.funds), QStringLiteral("VAULT"), kShield, kGold},
        {QStringLiteral("kpiInflow"), t(ZELTO_I18N("هاتووی تایبەت")),
         money(m_state, f.inflow), QStringLiteral("IN"), kIn, kGreen},
        {QStringLiteral("kpiOutflow"), t(ZELTO_I18N("دەرچووی تایبەت")),
         money(m_state, f.outflow), QStringLiteral("OUT"), kOut, kRed},
        {QStringLiteral("kpiNet"), t(ZELTO_I18N("جووڵەی خاوێن")),
         money(m_state, std::abs(f.net)), rising ? QStringLiteral("NET +") : QStringLiteral("NET -"), rising ? kUp : kDown,
         rising ? kGreen : kRed},
        {QStringLiteral("kpiLoan"), t(ZELTO_I18N("قەرزی کاروبار")),
         money(m_state, f.loan), QStringLiteral("LOAN"), kExchange, kBlue},
        {QStringLiteral("kpiEarned"), t(ZELTO_I18N("بەهای بەدەستهاتووی پڕۆژە")),
         money(m_state, f.earned), QStringLiteral("EARNED"), kTree, kViolet},
        {QStringLiteral("kpiReceived"), t(ZELTO_I18N("وەرگیراوی پڕۆژە")),
         money(m_state, f.received), QStringLiteral("COLLECT"), kIn, kGreen},
        {QStringLiteral("kpiOutstanding"), t(ZELTO_I18N("ماوە [outstanding]")),
         money(m_state, f.outstanding), QStringLiteral("DUE"), kQuote, kOrange},
        {QStringLiteral("kpiPaid"), t(ZELTO_I18N("دراوی پڕۆژە")),
         money(m_state, f.paid), QStringLiteral("PAID"), kOut, kRed},
    };
    QList<QWidget *> cards;
    for (const Kpi &k : kpis) {
        QFrame *c = kpiCard(k.label, k.value, k.glyph, k.color, k.tag);
        c->setObjectName(k.name);
        cards << c;
    }
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    const int w = width();
    // The nine cards fill three rows at four or three columns and five rows at two. Both edges are
    // also edges of widthBucket().
    fillGrid(grid, cards, w >= 1040 ? 4 : w >= 620 ? 3 : 2);
    column->addLayout(grid);

    QFrame *panel = card(f.rate >= 0.75 ? kGreen : kGold, QStringLiteral("collectionPanel"));
    // The two layout classes are different pointer types with no common one for the conditional.
    // Casting the first to QBoxLayout lets the second convert to the same base.
    auto *panelLayout = w >= 700 ? static_cast<QBoxLayout *>(new QHBoxLayout(panel)) : new QVBoxLayout(panel);
    auto *performance = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    head->addWidget(label(t(ZELTO_I18N("ئاستی وەرگرتنی پارەی پڕۆژەکان")), 1.0, true), 1);
    // The colour follows the exact rate, the text a rounded one: 0.7499 reads 75.0% and is still
    // gold.
    Text *rateText = label(QString::number(f.rate * 100, 'f', 1) + QLatin1Char('%'), 1.0, true, ink(f.rate >= 0.75 ? kGreen : kGold), false);
    rateText->setObjectName(QStringLiteral("collectionRate"));
    head->addWidget(rateText);
    performance->addLayout(head);
    performance->addWidget(progressBar(f.rate, f.rate >= 0.75 ? kGreen : kGold, 9));
    // The numbers fill the markers by index, so a translation may put them in another order but
    // must keep all three.
    Text *counts = label(t(ZELTO_I18N("چالاک: %1 • داخراو: %2 • کۆی گشتی: %3"))
                             .arg(f.active).arg(f.closed).arg(f.total), 0.9,
                         false, ink(kGrey));
    counts->setObjectName(QStringLiteral("collectionCounts"));
    performance->addWidget(counts);
    panelLayout->addLayout(performance);
    auto *note = new QHBoxLayout;
    note->addWidget(icons::label(kShield, kBlue, 22));
    auto *noteTexts = new QVBoxLayout;
    noteTexts->addWidget(label(t(ZELTO_I18N("داتای جیاکراوە")), 0.9, true));
    noteTexts->addWidget(label(t(ZELTO_I18N("تەنها قەرز / دانەوە")),
                               0.85, false, ink(kGrey)));
    note->addLayout(noteTexts);
    panelLayout->addLayout(note);
    column->addWidget(panel);

    column->addWidget(sectionCaption(icons::glyph::gridView,
                                     t(ZELTO_I18N("تەختەی فەرمانی بەڕێوەبەر")),
                                     t(ZELTO_I18N("گەیشتنی ڕاستەوخۆ بە هەموو بەشەکانی بەڕێوەبەر."))));
    // One entry of the command deck. barTitle is the heading of the page it opens, and finance
    // chooses between the finance page and the deals page.
    struct Command {
        QString name, title, subtitle, barTitle;
        char16_t glyph;
        QColor color;
        bool finance;
    };
    // Four cards lead to two pages: the finance and loan cards open the same finance screen, the
    // projects and people cards the same deals screen. Within each pair only the title handed over
    // differs.
    const QList<Command> commands{
        {QStringLiteral("commandFinance"), t(ZELTO_I18N("دارایی بەڕێوەبەر [manager finance]")),
         t(ZELTO_I18N("قاسەکان • جووڵەی پارە • قەرز • گواستنەوە")),
         t(ZELTO_I18N("دارایی بەڕێوەبەر [manager finance 2]")), kWallet, kGold, true},
        {QStringLiteral("commandProjects"), t(ZELTO_I18N("پڕۆژە تایبەتەکان [private projects]")),
         t(ZELTO_I18N("گرێبەست • کار • وەرگیراو • دراو • ماوە")),
         t(ZELTO_I18N("پڕۆژە تایبەتەکان")), kTree, kViolet, false},
        {QStringLiteral("commandPeople"), t(ZELTO_I18N("کەسە تایبەتەکان")),
         t(ZELTO_I18N("هەر کەسێک حسابی پڕۆژەی جیاکراوەی هەیە")),
         t(ZELTO_I18N("کەس و پڕۆژە تایبەتەکان")), kGroups, kGreen, false},
        {QStringLiteral("commandLoan"), t(ZELTO_I18N("قەرز و دانەوە")),
         t(ZELTO_I18N("تاکە پرد بۆ قاسەی کاروبار")),
         t(ZELTO_I18N("قەرز و دانەوە [loan & repayment]")), kExchange, kBlue, true},
    };
    QList<QWidget *> commandCards;
    for (const Command &c : commands) {
        auto *tile = new TapCard;
        tile->setObjectName(c.name);
        tile->setCursor(Qt::PointingHandCursor);
        // The style selector is built from the same name that was set as the object name; if the
        // two differ, the card loses its border and background.
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 14px; background: %3; }")
                                .arg(c.name, tinted(c.color, 0.35).name(QColor::HexArgb), tinted(c.color, 0.06).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(tile);
        row->addWidget(iconBox(c.glyph, c.color, 42));
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(c.title, 1.0, true, {}, false));
        texts->addWidget(label(c.subtitle, 0.85, false, ink(kGrey)));
        row->addLayout(texts, 1);
        // The arrow points along the reading direction, so it is swapped for right-to-left
        // languages.
        row->addWidget(icons::label(ZeltoI18n::isRtl(m_state.language()) ? icons::glyph::chevronStart : icons::glyph::chevron, kGrey, 20));
        // Copied out because c refers to an entry of a local list that is gone by the time the
        // card is tapped.
        const QString barTitle = c.barTitle;
        const bool finance = c.finance;
        connect(tile, &TapCard::tapped, this, [this, barTitle, finance] {
            if (finance)
                openFinance(barTitle);
            else
                openDeals(barTitle);
        });
        commandCards << tile;
    }
    auto *deck = new QGridLayout;
    deck->setSpacing(10);
    fillGrid(deck, commandCards, w >= 1040 ? 3 : w >= 600 ? 2 : 1);
    column->addLayout(deck);

    column->addWidget(sectionCaption(kTree,
                                     t(ZELTO_I18N("کۆمەڵەی پڕۆژەکان")),
                                     t(ZELTO_I18N("بینینی خێرای دۆخی پڕۆژەکان، وەرگرتن و ماوەکان."))));
    column->addWidget(buildPortfolio());
    column->addStretch(1);
    // Handed over last, when the layout is complete. From here on the scroll area owns the content
    // until the next takeWidget().
    m_hub->setWidget(content);
}

// Opens the finance page over this one and remembers it for closeOpenedPages(). The callback given
// along asks for a full reload, because work on that page can change the balances and movements
// the hub sums up.
void ManagerCenterScreen::openFinance(const QString &title)
{
    auto *page = new ManagerFinanceScreen(m_state);
    m_opened.append(page);
    openFullPage(this, title, page, [this] { _refresh(true); });
}

void ManagerCenterScreen::openDeals(const QString &title)
{
    auto *page = new ManagerDealsScreen(m_state);
    // The list holds guarded pointers, so a page that is destroyed earlier turns null there and
    // needs no removal.
    m_opened.append(page);
    openFullPage(this, title, page, [this] { _refresh(true); });
}

// Closes whatever the hub has opened when the session ends.
void ManagerCenterScreen::closeOpenedPages()
{
    // The member is emptied before anything is closed. If closing sets off another state change,
    // the handler finds an empty list and does not start over.
    const QList<QPointer<QWidget>> opened = std::exchange(m_opened, {});
    for (const QPointer<QWidget> &page : opened) {
        QWidget *holder = page;
        // The opened page may sit inside wrappers, so the loop climbs to the ancestor that can be
        // closed: one held directly by a page stack, or else a window. A page already destroyed
        // gives null at once and is skipped below.
        while (holder && !PageStack::holdsDirectly(holder) && !holder->isWindow())
            holder = holder->parentWidget();
        if (!holder)
            continue;
        // A page in a stack is taken out through that stack, and a window is closed as a window.
        if (PageStack::holdsDirectly(holder))
            PageStack::of(holder)->discard(holder);
        else
            holder->close();
    }
}
