/*
 * Runs a control page behind a PIN: a stack holds the gate and a scroll area, and the session flag
 * in AppState decides, inside syncView, which of them shows. The open centre is laid out anew from
 * the state's lists, the audit log and the ledger figures by rebuild, whereas typing in the search
 * field refills just the column of the chosen area. Corrections collect their input in modal
 * sheets, write through runWrite and then refresh the page. Refresh, lock and area clicks are
 * queued, because a rebuild retires the very button that was clicked. The session flag has to
 * change before syncView is called.
 */
#include "screens/manager/manager_control_center_screen.h"
#include "core/i18n/service_messages.h"

#include "core/i18n/stored_words.h"
#include "state/app_state.h"
#include "state/credential_checks.h"
#include "core/auto_lock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/json_text.h"
#include "core/theme/zelto_theme.h"
#include "models/accounting_period_summary.h"
#include "models/statement_figures.h"
#include "models/supplier_debt_views.h"
#include "screens/accounting/financial_statements_screen.h"
#include "screens/contracts/contracts_screen.h"
#include "screens/customers/customers_screen.h"
#include "screens/estimates/estimates_screen.h"
#include "screens/expenses/expenses_screen.h"
#include "screens/invoices/invoices_screen.h"
#include "screens/manager/manager_kit.h"
#include "screens/payments/payments_screen.h"
#include "screens/products/products_screen.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/reports/reports_screen.h"
#include "screens/sale/sale_screen.h"
#include "screens/sold_sales/sold_sales_screen.h"
#include "screens/suppliers/supplier_invoices_screen.h"
#include "screens/suppliers/suppliers_screen.h"
#include "screens/wallets/wallets_screen.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/idle_watch.h"
#include "widgets/page_refresh.h"
#include "screens/common/form_ui.h"
#include "widgets/page_alignment.h"
#include "widgets/text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace manager_kit;

namespace {

// Icon glyphs as code points of Unicode's private use area, so they draw as pictures just in an
// icon font and have to go through the icon helpers, not into ordinary text.
constexpr char16_t kTune = 0xe429;
constexpr char16_t kSwapVert = 0xe8d5;
constexpr char16_t kPolicy = 0xea17;
constexpr char16_t kWallet = 0xe850;
constexpr char16_t kQuote = 0xe244;
constexpr char16_t kHistory = 0xe889;
constexpr char16_t kUp = 0xe8e5;
constexpr char16_t kDown = 0xe8e3;
constexpr char16_t kCart = 0xe8cc;
constexpr char16_t kNorthEast = 0xf1e1;
constexpr char16_t kSouthWest = 0xf1e3;
constexpr char16_t kShipping = 0xe558;
constexpr char16_t kBank = 0xe84f;
constexpr char16_t kApps = 0xe5c3;
constexpr char16_t kInsights = 0xf092;
constexpr char16_t kAlert = 0xe003;
constexpr char16_t kAddBusiness = 0xe729;
constexpr char16_t kPayments = 0xef63;
constexpr char16_t kGroups = 0xf233;
constexpr char16_t kPriceCheck = 0xf04b;
constexpr char16_t kGavel = 0xe90e;
constexpr char16_t kReceipt = 0xe8b0;
constexpr char16_t kBlocked = 0xe14b;
constexpr char16_t kEdit = 0xe3c9;
constexpr char16_t kDelete = 0xe872;
constexpr char16_t kAdmin = 0xef3d;
constexpr char16_t kOpen = 0xe89e;
constexpr char16_t kLock = 0xe897;
constexpr char16_t kVerified = 0xe8e8;

// Wallet amounts are signed, and a positive one is money in. A transfer_in is left out because it
// moves money that the business already holds: 50 moved between two wallets would otherwise raise
// the inflow by 50.
bool isCashInflow(const WalletTransaction &m)
{
    return m.amount > 0 && m.type != QLatin1String("transfer_in");
}

// Counterpart of isCashInflow for negative amounts, leaving out transfer_out for the same reason.
// An amount of exactly 0 belongs to neither side.
bool isCashOutflow(const WalletTransaction &m)
{
    return m.amount < 0 && m.type != QLatin1String("transfer_out");
}

// Returns the framed panel and hands its empty content column back through body, which must point
// to a valid pointer; the caller then adds rows to that column. An empty onOpen leaves the header
// without its open button.
QFrame *controlPanel(char16_t glyph, const QColor &color, const QString &title, const QString &subtitle,
                     const QString &name, const std::function<void()> &onOpen, QVBoxLayout **body)
{
    QFrame *panel = card(color, name, 0.04);
    auto *column = new QVBoxLayout(panel);
    auto *head = new QHBoxLayout;
    head->addWidget(iconBox(glyph, color, 36));
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(title, 1.05, true));
    texts->addWidget(label(subtitle, 0.85, false, ink(kGrey)));
    head->addLayout(texts, 1);
    if (onOpen) {
        QToolButton *open = iconButton(kOpen, color, QString(), name + QStringLiteral("Open"));
        // The panel is the context object of this connection, so the callback is dropped together
        // with the panel when a rebuild retires it.
        QObject::connect(open, &QToolButton::clicked, panel, onOpen);
        head->addWidget(open);
    }
    column->addLayout(head);
    *body = new QVBoxLayout;
    (*body)->setSpacing(6);
    column->addLayout(*body);
    return panel;
}

} // namespace

ManagerControlCenterScreen::ManagerControlCenterScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("controlCenterScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The gate is added first and so is the stack's current page from the start; the centre comes
    // forward when syncView finds an open session.
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    // The texts are given as a function, not as fixed strings, so each call reads them in the
    // language the state has at that moment.
    m_gate = new PinGate(m_state, [this] { return PinGate::Texts{
                         kTune, t(ZELTO_I18N("ناوەندی کۆنترۆڵ")),
                          t(ZELTO_I18N("کۆنترۆڵی داتا، کڕین، فرۆشتن، پسوولە، کۆگا، خەرجی، جووڵەی پارە و ئۆدیت/ئاسایش. دارایی بەڕێوەبەر و پڕۆژە تایبەتەکان لە ناوەندی بەڕێوەبەردان.")),
                          t(ZELTO_I18N("کردنەوەی ناوەندی کۆنترۆڵ")),
                          t(ZELTO_I18N("کۆدی پارێزراوی بەڕێوەبەر بەکاربهێنە."))}; },
                         500, m_stack);
    connect(m_gate, &PinGate::submitted, this, [this] { _unlock(); });
    m_stack->addWidget(m_gate);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);
    // One search field serves the whole life of the page. It is made without a parent, and rebuild
    // moves it from the old content to the new, which keeps the typed query and its connections.
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("controlSearch"));
    m_search->setMinimumHeight(40);
    m_search->addAction(icons::readableIcon(icons::glyph::search, kGrey, 18), QLineEdit::LeadingPosition);
    // The clear button stands only while the query (the trimmed text) is not empty.
    QAction *clear = m_search->addAction(icons::readableIcon(icons::glyph::close, kGrey, 18), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("controlSearchClear"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // Typing calls fillArea and not rebuild: a rebuild detaches the search field, which would take
    // the focus away after each letter. The clear button judges the trimmed text, so a query of
    // blanks alone does not show it.
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.trimmed().isEmpty());
        fillArea();
    });
    m_redraw = new PageRefresh(this, [this] { syncView(); });
    // Changes signalled while the state is loading draw nothing. A change outside the page's own
    // refresh marks the ledger figures stale, and the next build of the overview area reads them
    // again.
    connect(&m_state, &AppState::changed, this, [this] {
        if (m_state.loading)
            return;
        // The refresh reads the ledger itself once its reload is done.
        if (!m_loading)
            m_ledgerRead = false;
        // Goes through m_redraw, whose callback is syncView, so a change that arrives while the
        // session is locked leads to the gate and not to a rebuild.
        m_redraw->request();
    });
    m_idle = new IdleWatch(this, [this] { lockWhenIdle(); });
    // The session flag lives in the state and not in this widget, so a page created while the
    // session is open goes straight to the centre.
    syncView();
}

// Called by m_idle and does nothing while the centre is locked. With a limit of 300 seconds, an
// idle time of 299 returns and one of 300 locks. An open modal window of any part of the program
// holds the lock back, not just the sheets of this page.
void ManagerControlCenterScreen::lockWhenIdle()
{
    if (!m_state.controlCenterUnlocked)
        return;
    // The setting is read at each call, so a changed auto-lock time counts from the next check on.
    // The default from core stands in when the setting has no stored value.
    const int limit = core::autoLockSeconds(m_state.database.getSetting(
        QStringLiteral("security_auto_lock_seconds"), QString::number(core::defaultAutoLockSeconds)));
    // A sheet still open is being filled in; the lock waits until it is closed.
    if (m_idle->idleSeconds() < limit || QApplication::activeModalWidget())
        return;
    // The program was left alone: the manager centre's session ends with this one.
    m_state.lockManagerCenterSession();
    lock();
}

QString ManagerControlCenterScreen::t(const QString &key) const
{
    return translated(m_state, key);
}

QString ManagerControlCenterScreen::dual(double amount) const
{
    return money(m_state, amount);
}

// A message for a page that is not visible is dropped, not kept for later. A caller can therefore
// report a failure without checking whether the user has moved to another page.
void ManagerControlCenterScreen::snack(const QString &text)
{
    if (isVisible())
        showMessage(this, text, true);
}

// Answers from the page that is displayed, not from the session flag; the two can differ between a
// change of the flag and the next syncView.
bool ManagerControlCenterScreen::showsCentre() const
{
    return m_stack->currentWidget() == m_scroll;
}

// The one place that switches between gate and centre. Code that changes the session flag must
// call it afterwards, or the screen keeps showing the former page.
void ManagerControlCenterScreen::syncView()
{
    if (!m_state.controlCenterUnlocked) {
        // The gate is refreshed just on the way from the centre back to it. A redraw that comes
        // while the gate already stands leaves it alone, as somebody may be typing the PIN.
        if (m_stack->currentWidget() != m_gate)
            m_gate->refresh();
        m_stack->setCurrentWidget(m_gate);
        return;
    }
    // Laid out before it is brought forward, so the user does not see content left from an earlier
    // state for a moment.
    rebuild();
    m_stack->setCurrentWidget(m_scroll);
}

void ManagerControlCenterScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts of the centre are fixed when its widgets are built, so a new language needs a
    // redraw. m_redraw is tested because Qt can deliver change events before the constructor has
    // made it.
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

namespace {

// The header chips choose their columns from the page's width; the grids of the areas follow
// their own widths.
int columnsKey(int width)
{
    // Doubles as the column count of the header chips and as the key that tells whether a resize
    // matters: 719 gives 2 and 720 gives 4. buildHeader uses the same limit for its grid, and the
    // two must change together.
    return width >= 720 ? 4 : 2;
}

} // namespace

// A centre laid out before it had its width is laid out again once it has it.
void ManagerControlCenterScreen::resizeEvent(QResizeEvent *event)
{
    // Rebuilds when the width crosses the limit, not at each step of a drag: from 700 to 710 both
    // keys are 2 and nothing happens, from 710 to 730 the key turns to 4. m_builtColumns is 0
    // until the first rebuild, and a locked page needs no new layout.
    QWidget::resizeEvent(event);
    if (m_builtColumns && columnsKey(width()) != m_builtColumns && m_stack->currentWidget() == m_scroll)
        rebuild();
}

// Takes the PIN from the gate and has it checked by checkSecurityPin, which reports back through a
// callback with either a verdict or an exception. A missing PIN field counts as an empty PIN. The
// busy mark turns away a second submit while the first is still being checked.
void ManagerControlCenterScreen::_unlock()
{
    const QString pin = m_gate->pinField() ? m_gate->pinField()->text().trimmed() : QString();
    if (m_gate->busy())
        return;
    m_gate->setBusy(true);
    credential_checks::checkSecurityPin(m_state, pin, /*manager=*/true, this, [this](bool ok, std::exception_ptr error) {
        // Cleared before the result is looked at, so the gate can be used again after an error or
        // a wrong PIN as well as after success.
        m_gate->setBusy(false);
        // An error means that the check itself failed, which is not the same as a wrong PIN. It is
        // rethrown here to get at its message, and the session stays locked.
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &failure) {
                snack(shown(cleanError(failure)));
            }
            return;
        }
        if (!ok) {
            snack(t(ZELTO_I18N("کۆدی بەڕێوەبەر هەڵەیە.")));
            return;
        }
        // Restarts the idle time before the session opens, so the time that passed in front of the
        // gate does not count towards the auto-lock.
        m_idle->touch();
        // The flag must be set before syncView, which reads it to choose the page. The PIN text is
        // cleared on success; after a wrong PIN this code leaves the field as it is.
        m_state.unlockControlCenterSession();
        m_gate->clear();
        syncView();
        // Passing false skips the reload of the application state: the page already shows that
        // state, and what is still wanted is the audit log, the result of its chain check and the
        // ledger figures.
        _refreshControlData(false);
    });
}

// The returned function reads the session flag each time it is asked, so an approval handed to a
// form turns false once the centre is locked. It holds a reference to the state and not to this
// page, so it still works after the page is gone but must not outlive the state.
std::function<bool()> ManagerControlCenterScreen::sessionApproval() const
{
    // The centre opens only with the manager PIN; its writes stand approved while it stays open.
    return [&state = m_state] { return state.controlCenterUnlocked; };
}

// Ends the session first and then lets syncView bring the gate forward; in the other order the
// centre would be rebuilt and stay on screen.
void ManagerControlCenterScreen::lock()
{
    m_state.lockControlCenterSession();
    syncView();
}

// A full rebuild is needed because the selector's mark and the presence of the search field depend
// on the area. The query is not cleared, so text typed in one area goes on filtering the next.
void ManagerControlCenterScreen::setArea(Area area)
{
    m_area = area;
    rebuild();
}

// Reads the audit log, the chain check and the ledger anew, after a reload of the state when
// reloadApp is true. m_loading turns away a second call while one is running. A failure is shown
// as a message, and the page is still rebuilt with what it has.
void ManagerControlCenterScreen::_refreshControlData(bool reloadApp)
{
    if (m_loading)
        return;
    // Set before the rebuild, since buildHeader reads it to show the refresh button as pending and
    // disabled. It also tells the handler of AppState::changed to leave the ledger mark alone,
    // because this method reads the ledger itself.
    m_loading = true;
    if (m_state.controlCenterUnlocked)
        rebuild();
    // Notices whether the page has been destroyed during the reads; its members must not be
    // touched after that.
    QPointer<ManagerControlCenterScreen> guard(this);
    try {
        if (reloadApp)
            m_state.reload();
        // Both results go into locals first and are stored together below. If either read throws,
        // the former log and the former chain problems both stay, so the two shown together come
        // from the same refresh.
        QList<AdminActionLogRecord> log = m_state.database.getAllAdminActionLog();
        QStringList problems = m_state.database.verifyAdminAuditChain();
        if (!guard)
            return;
        m_auditLog = std::move(log);
        m_chainProblems = std::move(problems);
    } catch (const std::exception &error) {
        if (!guard)
            return;
        snack(shown(cleanError(error)));
    }
    // Runs after a failed read of the log too, because the ledger figures do not depend on it.
    // Passing true makes a failure here visible to the user.
    readLedger(true);
    // Has to be cleared before the last rebuild, or the header would be built with its refresh
    // button still disabled.
    m_loading = false;
    if (m_state.controlCenterUnlocked)
        rebuild();
}

// Replaces m_ledger when the whole read succeeds; when it throws, the assignment does not happen
// and the former figures stay. The report flag separates a refresh the user waits for from a
// silent redraw.
void ManagerControlCenterScreen::readLedger(bool report)
{
    try {
        m_ledger = ledgerFigures(m_state.database);
    } catch (const std::exception &error) {
        // Shown by the refresh that read it; a redraw keeps the former figures without a word.
        if (report)
            snack(shown(cleanError(error)));
    }
    // Set after a failure as well. Otherwise each rebuild of the overview would repeat the failing
    // read; the next state change or refresh tries again.
    m_ledgerRead = true;
}

// Modules, panel buttons, quick actions and the edit forms all open their pages here, so they
// share one callback, which reloads the state and refreshes this page. The page arrives newly made
// and without a parent.
void ManagerControlCenterScreen::_openModule(const QString &title, QWidget *page)
{
    openFullPage(this, title, page, [this] { _refreshControlData(true); });
}

// ---- Figures ----

int ManagerControlCenterScreen::lowStockCount(const AppState &state)
{
    // A stock equal to the minimum already counts as low: stock 5 with minimum 5 counts, 6 does
    // not, and a product with 0 for both counts too. buildOperations marks its rows by the same
    // comparison, so the two must stay alike.
    return int(std::count_if(state.products.cbegin(), state.products.cend(),
                             [](const Product &p) { return p.stock <= p.minStock; }));
}

int ManagerControlCenterScreen::invoicesDue(const AppState &state)
{
    // Voided invoices owe nothing. The margin of 0.01 keeps rounding leftovers out: a total of 100
    // with 99.995 paid leaves 0.005 and is not due, while 99.5 paid leaves 0.5 and is. An overpaid
    // invoice gives a negative rest and is not counted.
    return int(std::count_if(state.invoices.cbegin(), state.invoices.cend(),
                             [](const InvoiceRecord &i) { return !i.isVoided && i.total - i.paid > 0.01; }));
}

int ManagerControlCenterScreen::purchasesDue(const AppState &state)
{
    // The margin is applied to the due in the purchase's own currency, without conversion, as just
    // the number of open purchases is wanted here.
    return int(std::count_if(state.purchases.cbegin(), state.purchases.cend(),
                             [](const PurchaseRecord &p) { return p.due() > 0.01; }));
}

double ManagerControlCenterScreen::supplierPayables(const AppState &state)
{
    // Purchases keep their own currency: each due counts at its purchase's rate.
    double total = 0;
    // A fully paid purchase adds nothing. The conversion is made per purchase before summing,
    // since dues in different currencies cannot be added as they stand.
    for (const PurchaseRecord &p : state.purchases)
        total += party_balance::purchaseBase(p, p.due());
    // Opening debts are worked out from the suppliers, purchases and payments together and come on
    // top of the purchase dues. They are added as they come, with no rate applied here.
    const party_balance::SupplierLedger ledger{state.suppliers, state.purchases, state.supplierPayments};
    for (const double opening : party_balance::openingDebts(ledger))
        total += opening;
    return total;
}

// Sums the full totals, whether paid or not, each converted by its own purchase. It therefore
// measures what was bought, whereas supplierPayables measures what is still owed.
double ManagerControlCenterScreen::purchaseValue(const AppState &state)
{
    double total = 0;
    for (const PurchaseRecord &p : state.purchases)
        total += party_balance::purchaseBase(p, p.total);
    return total;
}

// Combines two database reads: the period summary, asked for without a start or an end, and the
// financial statements. A tax account missing from the statements counts as 0. Exceptions pass
// through to readLedger, which decides whether to show them.
ManagerControlCenterScreen::LedgerFigures ManagerControlCenterScreen::ledgerFigures(DatabaseService &database)
{
    const AccountingPeriodSummary summary = database.getAccountingPeriodSummary(std::nullopt, std::nullopt);
    const QMap<QString, double> statements = database.getFinancialStatements();
    LedgerFigures figures;
    figures.netSales = statement_figures::netSales(summary);
    figures.expenses = statement_figures::expenses(summary);
    figures.taxPayable = statements.value(QStringLiteral("tax_payable"), 0);
    figures.taxRecoverable = statements.value(QStringLiteral("tax_asset"), 0);
    return figures;
}

// Current assets less current liabilities. With 500 in wallets, 200 due from customers, 300 of
// stock and 50 of recoverable tax the assets are 1050; with 400 owed to suppliers and 100 of tax
// payable the liabilities are 500, so the result is 550. It may be negative, and a total missing
// from the state counts as 0.
double ManagerControlCenterScreen::workingCapital(const AppState &state, const LedgerFigures &ledger)
{
    const auto total = [&state](const char *key) { return state.totals.value(QString::fromLatin1(key), 0); };
    const double currentAssets = total("walletBalance") + total("due") + total("stockValue") + ledger.taxRecoverable;
    const double currentLiabilities = supplierPayables(state) + ledger.taxPayable;
    return currentAssets - currentLiabilities;
}

// Transactions of +100 and -30 and a transfer booked as -50 and +50 give 100 in and 30 out,
// because both halves of the transfer are left out. The outflow is kept as a positive sum.
ManagerControlCenterScreen::CashFlow ManagerControlCenterScreen::cashFlow(const AppState &state)
{
    CashFlow flow;
    for (const WalletTransaction &m : state.walletTransactions) {
        if (isCashInflow(m))
            flow.in += m.amount;
        if (isCashOutflow(m))
            flow.out += std::abs(m.amount);
    }
    // Comes from the state's totals and not from the loop above, so it is a separate figure and
    // must not be added to the outflow.
    flow.expenses = state.totals.value(QStringLiteral("expenses"), 0);
    return flow;
}

// Keeps a record when one of five fields contains the query, ignoring case, and keeps the order of
// the log. A query of blanks gives the whole log. Typing " VOID " is trimmed and lowered to "void"
// and finds records with the action void.
QList<AdminActionLogRecord> ManagerControlCenterScreen::visibleAudit(const QList<AdminActionLogRecord> &log, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return log;
    QList<AdminActionLogRecord> kept;
    for (const AdminActionLogRecord &r : log)
        if (r.entityType.toLower().contains(q) || r.entityNo.toLower().contains(q) || r.action.toLower().contains(q)
            || r.reason.toLower().contains(q) || r.actor.toLower().contains(q))
            kept << r;
    return kept;
}

// A record with type product, action delete and number P-7 reads "PRODUCT • DELETE • P-7"; the
// number keeps its own spelling.
QString ManagerControlCenterScreen::auditTitle(const AdminActionLogRecord &r)
{
    return r.entityType.toUpper() + QStringLiteral(" • ") + r.action.toUpper() + QStringLiteral(" • ") + r.entityNo;
}

// Gives up to two lines, cash before stock, and leaves out an effect within 0.001 of zero. The
// name of each effect becomes the object name of its label in buildAudit.
QList<ManagerControlCenterScreen::AuditEffect> ManagerControlCenterScreen::auditEffects(const AdminActionLogRecord &r) const
{
    QList<AuditEffect> effects;
    if (std::abs(r.cashEffect) > 0.001) {
        // The sign is written by hand and the amount formatted without one: -50 becomes "-"
        // followed by the text for 50. This keeps the sign in front of the whole money text.
        const bool plus = r.cashEffect >= 0;
        effects.append({QStringLiteral("auditCash"),
                        t(ZELTO_I18N("پارە %1")).arg((plus ? QStringLiteral("+") : QStringLiteral("-")) + dual(std::abs(r.cashEffect))),
                        plus});
    }
    if (std::abs(r.stockEffect) > 0.001) {
        // Here just the plus is added by hand, and the number is formatted with its own sign.
        // Adding a minus as well would show a fall in stock with two signs.
        const bool plus = r.stockEffect >= 0;
        effects.append({QStringLiteral("auditStock"),
                        t(ZELTO_I18N("کۆگا %1")).arg((plus ? QStringLiteral("+") : QString()) + format::money(r.stockEffect)), plus});
    }
    return effects;
}

// ---- Page ----

QWidget *ManagerControlCenterScreen::buildHeader()
{
    QFrame *header = card(kGold, QStringLiteral("controlHeader"));
    auto *column = new QVBoxLayout(header);
    auto *top = new QHBoxLayout;
    top->addWidget(iconBox(kTune, kGold, 48));
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("ZELTO • ")
                                + t(ZELTO_I18N("ناوەندی کۆنترۆڵ")),
                            1.35, true));
    titles->addWidget(label(t(ZELTO_I18N("شوێنێکی تایبەت بۆ کۆنترۆڵی کارەکان، ڕاستکردنەوەی داتا و ئۆدیت/ئاسایش، پارێزراو بە PIN و مامەڵەی یەکپارچە.")),
                            0.9, false, ink(kGrey)));
    top->addLayout(titles, 1);
    auto *actions = new QVBoxLayout;
    QToolButton *refresh = iconButton(m_loading ? icons::glyph::pending : icons::glyph::refresh, kGold,
                                      t(ZELTO_I18N("نوێکردنەوە")),
                                      QStringLiteral("controlRefresh"));
    refresh->setEnabled(!m_loading);
    connect(refresh, &QToolButton::clicked, this, [this] {
        // Queued so that the click is finished before the refresh runs: the refresh rebuilds the
        // header and retires this button, which must not happen while its own signal is still
        // being delivered. The lock button below is queued in the same way.
        QMetaObject::invokeMethod(this, [this] { _refreshControlData(true); }, Qt::QueuedConnection);
    });
    QToolButton *lockButton = iconButton(kLock, kRed, t(ZELTO_I18N("داخستن [lock]")),
                                         QStringLiteral("controlLock"));
    connect(lockButton, &QToolButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, [this] { lock(); }, Qt::QueuedConnection);
    });
    actions->addWidget(refresh);
    actions->addWidget(lockButton);
    top->addLayout(actions);
    column->addLayout(top);
    auto *chips = new QGridLayout;
    chips->setSpacing(8);
    QList<QWidget *> list{
        darkChip(kWallet, t(ZELTO_I18N("پارەی کاروبار")),
                 dual(m_state.totals.value(QStringLiteral("walletBalance"), 0)), kGreen),
        darkChip(icons::glyph::warning, t(ZELTO_I18N("کۆگای کەم")),
                 QString::number(lowStockCount(m_state)), kOrange),
        darkChip(kQuote, t(ZELTO_I18N("پسوولەی قەرز")),
                 QString::number(invoicesDue(m_state)), kRed),
        darkChip(kHistory, t(ZELTO_I18N("کردارەکانی ئۆدیت")),
                 QString::number(m_auditLog.size()), kBlue)};
    // The names go by position in the list above, so a chip that is added or moved there has to be
    // matched here.
    list[0]->setObjectName(QStringLiteral("chipCash"));
    list[1]->setObjectName(QStringLiteral("chipLowStock"));
    list[2]->setObjectName(QStringLiteral("chipInvoicesDue"));
    list[3]->setObjectName(QStringLiteral("chipAudit"));
    // Uses the same limit as columnsKey. If just one of them changed, a resize could leave the
    // chips in the wrong number of columns.
    fillGrid(chips, list, width() >= 720 ? 4 : 2);
    column->addLayout(chips);
    return header;
}

QWidget *ManagerControlCenterScreen::buildSelector()
{
    // The areas are offered twice, as a segment bar and as a row of chips, and the width decides
    // which one is seen. Both are made from this list, so their texts and order agree.
    const QList<std::pair<QString, QString>> areas{
        {QStringLiteral("overview"), t(ZELTO_I18N("پوختە"))},
        {QStringLiteral("operations"), t(ZELTO_I18N("کۆنترۆڵی داتا"))},
        {QStringLiteral("cashflow"), t(ZELTO_I18N("جووڵەی پارە"))},
        {QStringLiteral("audit"), t(ZELTO_I18N("ئۆدیت و ئاسایش"))}};
    // The position of a key is converted to an Area and back, so this order must match the enum,
    // and the lists of texts and glyphs must follow it too. For example, "cashflow" has index 2
    // and becomes Area(2).
    static const QStringList keys{QStringLiteral("overview"), QStringLiteral("operations"), QStringLiteral("cashflow"), QStringLiteral("audit")};
    const QList<char16_t> glyphs{icons::glyph::dashboard, kTune, kSwapVert, kPolicy};
    const auto choose = [this](const QString &key) {
        const Area chosen = Area(keys.indexOf(key));
        // Queued because setArea rebuilds the page and retires the bar or chip that is still
        // handling the click.
        QMetaObject::invokeMethod(this, [this, chosen] { setArea(chosen); }, Qt::QueuedConnection);
    };
    auto *selector = new QWidget;
    selector->setObjectName(QStringLiteral("areaSelector"));
    auto *stack = new QVBoxLayout(selector);
    stack->setContentsMargins(0, 0, 0, 0);
    QWidget *bar = segments(areas, keys[int(m_area)], QStringLiteral("area_"), choose, glyphs);
    stack->addWidget(bar);

    // Below 650 of width, a row of chips that scrolls sideways.
    auto *chips = new QScrollArea;
    chips->setObjectName(QStringLiteral("areaChips"));
    chips->setFrameShape(QFrame::NoFrame);
    chips->setWidgetResizable(true);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chips->setMinimumWidth(0);
    auto *chipRow = new QWidget;
    auto *chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chipLayout->setSpacing(7);
    for (int i = 0; i < areas.size(); ++i) {
        const bool selected = i == int(m_area);
        auto *chip = new QPushButton(areas[i].second);
        chip->setObjectName(QStringLiteral("areaChip_") + areas[i].first);
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setIcon(icons::readableIcon(glyphs[i], selected ? kGold : kGrey, 17));
        chip->setIconSize(QSize(17, 17));
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px; padding: 6px 12px; "
                                           "background: transparent; color: palette(window-text); } QPushButton:checked { background: %2; "
                                           "border-color: %3; font-weight: 700; }")
                                .arg(tinted(kGrey, 0.5).name(QColor::HexArgb), tinted(kGold, 0.2).name(QColor::HexArgb),
                                     kGold.name()));
        const QString key = areas[i].first;
        // Choosing any chip, the chosen one too, shows its area.
        connect(chip, &QPushButton::clicked, this, [chip, key, choose] {
            // A click on the chip of the current area has already toggled it off; this puts the
            // mark back until the queued rebuild draws the chips again.
            chip->setChecked(true);
            choose(key);
        });
        chipLayout->addWidget(chip);
    }
    chipLayout->addStretch(1);
    chips->setWidget(chipRow);
    // Room for the horizontal scroll bar is reserved in advance, so the bar does not cover the
    // chips when it appears. With a row of 32 and a bar of 14 the height is 46.
    chips->setFixedHeight(chipRow->sizeHint().height() + chips->horizontalScrollBar()->sizeHint().height());
    stack->addWidget(chips);
    // The two forms are switched by visibility in one callback, so that one shows while the other
    // is hidden; neither is rebuilt when the width changes.
    followWidth(selector, nullptr, 650, [bar, chips](bool wide) {
        bar->setVisible(wide);
        chips->setVisible(!wide);
    });
    return selector;
}

// Throws the content away and builds it anew for the current area. Callers that can run while the
// page is locked check the session first, since this method does not. The number of columns is
// noted so that resizeEvent knows when the layout is out of date.
void ManagerControlCenterScreen::rebuild()
{
    m_builtColumns = columnsKey(width());
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The search field must leave the old content before that is retired, or it would be destroyed
    // along with it and m_search would dangle.
    m_search->setParent(nullptr);
    // The old column goes away with the old content. While the pointer is null, fillArea returns
    // at once, so a text change in between cannot write into a retired layout.
    m_areaColumn = nullptr;
    // takeWidget hands the ownership of the old content over to this code, so it has to be
    // disposed of here.
    retireWidget(m_scroll->takeWidget());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("controlContent"));
    // The direction is set on the content from the state's language, so the page turns between
    // right-to-left and left-to-right with each rebuild.
    content->setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 110);
    column->setSpacing(12);
    // 12 after the header, 14 after the selector.
    column->addWidget(buildHeader());
    column->addWidget(buildSelector());
    column->addSpacing(2);
    // The overview has nothing to search, so the field stays without a parent there and still
    // keeps its text for the other areas.
    if (m_area != Area::overview)
        column->addWidget(m_search);
    m_areaColumn = new QVBoxLayout;
    m_areaColumn->setSpacing(10);
    column->addLayout(m_areaColumn);
    column->addStretch(1);
    fillArea();
    m_scroll->setWidget(content);
    // Asks for the former scroll position, so a refresh does not throw the reader back to the top.
    // The scroll bar keeps the value within its range, so a page that became shorter cannot be
    // scrolled past its end.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Replaces the rows of the chosen area and leaves the header, the selector and the search field
// standing. Before the first rebuild there is no column to fill, and the call does nothing.
void ManagerControlCenterScreen::fillArea()
{
    if (!m_areaColumn)
        return;
    clearLayout(m_areaColumn);
    switch (m_area) {
    case Area::overview: buildOverview(m_areaColumn); break;
    case Area::operations: buildOperations(m_areaColumn); break;
    case Area::cashflow: buildCashflow(m_areaColumn); break;
    case Area::audit: buildAudit(m_areaColumn); break;
    }
}

namespace {

// Stands in a panel that ended up with no rows, whether there are no records at all or none that
// match the query.
QWidget *miniEmpty(const AppState &state)
{
    Text *text = label(translated(state, ZELTO_I18N("هیچ داتایەک نییە")),
                       0.85, false, ink(kGrey));
    text->setObjectName(QStringLiteral("miniEmpty"));
    text->setAlignment(Qt::AlignCenter);
    text->setContentsMargins(0, 22, 0, 22);
    return text;
}

// Lays out icon, two lines of text and figure in one horizontal row. The callers cast
// row->layout() to QHBoxLayout to append their buttons after the figure, so the outer layout has
// to keep that type.
QFrame *adminRow(const QColor &accent, const QString &name, char16_t glyph, const QString &first, const QString &second,
                 const QString &figure, const QColor &figureColor)
{
    QFrame *row = card(accent, name, 0.03);
    auto *layout = new QHBoxLayout(row);
    layout->addWidget(icons::label(glyph, accent, 22));
    auto *texts = new QVBoxLayout;
    Text *firstLine = label(first, 0.95, true, {}, false);
    // A number and a name as typed (a stored name already reads in the page's language).
    firstLine->setProducer([first] { return first; });
    firstLine->setObjectName(QStringLiteral("rowFirst"));
    // The first line carries names of any length; shortening it leaves room for the figure and for
    // the buttons added later.
    firstLine->setElided(true);
    texts->addWidget(firstLine);
    Text *secondLine = label(second, 0.8, false, ink(kGrey), false);
    secondLine->setObjectName(QStringLiteral("rowSecond"));
    texts->addWidget(secondLine);
    layout->addLayout(texts, 1);
    Text *value = label(figure, 0.95, true, figureColor, false);
    value->setObjectName(QStringLiteral("rowFigure"));
    layout->addWidget(value);
    return row;
}

} // namespace

void ManagerControlCenterScreen::buildOverview(QVBoxLayout *column)
{
    column->addWidget(sectionCaption(kInsights, t(ZELTO_I18N("پوختەی بەڕێوەبەرایەتی")),
                                     t(ZELTO_I18N("ژمارە گرنگەکانی کاروبار لە یەک شوێندا."))));
    const auto total = [this](const char *key) { return m_state.totals.value(QString::fromLatin1(key), 0); };
    const double payables = supplierPayables(m_state);
    // Read when a state change has made the figures stale, or when they were never read. Passing
    // false keeps a failed read silent, because the user did not ask for this one.
    if (!m_ledgerRead)
        readLedger(false);
    const LedgerFigures &ledger = m_ledger;
    const double working = workingCapital(m_state, ledger);
    struct Kpi {
        QString name, title, tag;
        double value;
        QColor color;
        char16_t glyph;
    };
    const QList<Kpi> kpis{
        {QStringLiteral("kpiSales"), t(ZELTO_I18N("فرۆشتنی خاوێن")), t(ZELTO_I18N("فرۆشتن [sales 2]")), ledger.netSales, kGreen, kUp},
        {QStringLiteral("kpiPurchases"), t(ZELTO_I18N("کڕینەکان")), t(ZELTO_I18N("کڕین [buy]")), purchaseValue(m_state), kBlue, kCart},
        // The ledger's expenses hold more than the expense records of the cash-flow area: named so.
        {QStringLiteral("kpiExpenses"), t(ZELTO_I18N("خەرجی کردار و خەرجی تر")), t(ZELTO_I18N("خەرجی [opex]")), ledger.expenses,
         kRed, kNorthEast},
        {QStringLiteral("kpiReceivables"), t(ZELTO_I18N("قەرزی کڕیاران [receivables]")), t(ZELTO_I18N("قەرزی کڕیار [a/r]")), total("due"), kOrange, kQuote},
        {QStringLiteral("kpiPayables"), t(ZELTO_I18N("قەرزی فرۆشیاران [payables]")), t(ZELTO_I18N("قەرزی فرۆشیار [a/p]")), payables, kRed, kShipping},
        {QStringLiteral("kpiStock"), t(ZELTO_I18N("بەهای کۆگا [inventory value]")), t(ZELTO_I18N("کۆگا [stock]")), total("stockValue"), kGold, icons::glyph::inventory},
        {QStringLiteral("kpiCash"), t(ZELTO_I18N("پارە و والێتەکان")), t(ZELTO_I18N("پارە")), total("walletBalance"), kGreen, kWallet},
        {QStringLiteral("kpiWorking"), t(ZELTO_I18N("سەرمایەی کار")), t(ZELTO_I18N("خاوێن")), working,
         working >= 0 ? kViolet : kRed, kBank},
    };
    QList<QWidget *> cards;
    for (const Kpi &k : kpis) {
        QFrame *c = kpiCard(k.title, dual(k.value), k.glyph, k.color, k.tag);
        c->setObjectName(k.name);
        cards << c;
    }
    // Columns from the width the grid has.
    auto *grid = new WidthGrid([](int w) { return w >= 1050 ? 4 : w >= 620 ? 3 : 2; }, 9);
    grid->setObjectName(QStringLiteral("kpiGrid"));
    grid->setCells(cards);
    column->addWidget(grid);

    column->addWidget(sectionCaption(kApps, t(ZELTO_I18N("تەختەی فەرمان")),
                                     t(ZELTO_I18N("چوونەژوورەوە بە یەک کرتە بۆ هەموو بەشە سەرەکییەکان."))));
    // One tile of the command deck: the label stands on the tile, the title on the opened page.
    // The page comes as a function, so it is created when the tile is tapped and not at each
    // rebuild of the overview.
    struct Module {
        QString label, title;
        QColor color;
        char16_t glyph;
        std::function<QWidget *()> make;
    };
    const QList<Module> modules{
        {t(ZELTO_I18N("فرۆشتن / POS")), t(ZELTO_I18N("فرۆشتن")), kGreen, icons::glyph::pointOfSale, [this] { return new SaleScreen(m_state); }},
        {t(ZELTO_I18N("کڕینەکان")), t(ZELTO_I18N("کڕینەکان")), kBlue, kAddBusiness, [this] { return new PurchasesScreen(m_state, {}, {}); }},
        {t(ZELTO_I18N("پسوولەکان")), t(ZELTO_I18N("پسوولەکان")), kGold, icons::glyph::receiptLong, [this] { return new InvoicesScreen(m_state, std::nullopt); }},
        {t(ZELTO_I18N("کۆگا [inventory]")), t(ZELTO_I18N("کۆگا [inventory]")), kViolet, icons::glyph::inventory, [this] { return new ProductsScreen(m_state); }},
        {t(ZELTO_I18N("خەرجییەکان")), t(ZELTO_I18N("خەرجییەکان")), kRed, kPayments, [this] { return new ExpensesScreen(m_state); }},
        {t(ZELTO_I18N("والێتەکان")), t(ZELTO_I18N("والێتەکان")), kGreen, kWallet, [this] { return new WalletsScreen(m_state, {}); }},
        {t(ZELTO_I18N("کڕیاران")), t(ZELTO_I18N("کڕیاران")), kBlue, kGroups, [this] { return new CustomersScreen(m_state); }},
        {t(ZELTO_I18N("فرۆشیاران")), t(ZELTO_I18N("فرۆشیاران")), kOrange, kShipping, [this] { return new SuppliersScreen(m_state, false); }},
        {t(ZELTO_I18N("پارەوەرگرتن")), t(ZELTO_I18N("پارەوەرگرتن")), kGreen, kPriceCheck, [this] { return new PaymentsScreen(m_state, {}); }},
        {t(ZELTO_I18N("ڕاپۆرتەکان")), t(ZELTO_I18N("ڕاپۆرتەکان")), kBlue, kInsights, [this] { return new ReportsScreen(m_state); }},
        {t(ZELTO_I18N("ژمێریاری")), t(ZELTO_I18N("ژمێریاری")), kViolet, kBank, [this] { return new FinancialStatementsScreen(m_state); }},
        {t(ZELTO_I18N("نرخنامەکان")), t(ZELTO_I18N("نرخنامەکان")), kOrange, kQuote, [this] { return new EstimatesScreen(m_state); }},
        {t(ZELTO_I18N("گرێبەستەکان")), t(ZELTO_I18N("گرێبەستەکان")), kGold, kGavel, [this] { return new ContractsScreen(m_state, {}); }},
        {t(ZELTO_I18N("ئەرشیفی فرۆشتن")), t(ZELTO_I18N("ئەرشیفی فرۆشتن")), kBlue, icons::glyph::shoppingBag, [this] { return new SoldSalesScreen(m_state); }},
        {t(ZELTO_I18N("پسوولەی فرۆشیاران")), t(ZELTO_I18N("پسوولەی فرۆشیاران")), kOrange, kReceipt, [this] { return new SupplierInvoicesScreen(m_state); }},
    };
    QList<QWidget *> tiles;
    int index = 0;
    for (const Module &m : modules) {
        auto *tile = new TapCard;
        // The number is the position in the list, as in module_0 for the first tile, so reordering
        // the modules renames the tiles. The name must be set before the style sheet below, which
        // selects this frame by it and so keeps the border off the frames inside.
        tile->setObjectName(QStringLiteral("module_%1").arg(index++));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 14px; background: %3; }")
                                .arg(tile->objectName(), tinted(m.color, 0.3).name(QColor::HexArgb), tinted(m.color, 0.05).name(QColor::HexArgb)));
        tile->setMinimumHeight(96);
        auto *c = new QVBoxLayout(tile);
        c->addWidget(iconBox(m.glyph, m.color, 40), 0, Qt::AlignHCenter);
        Text *name = label(m.label, 0.9, true);
        name->setAlignment(Qt::AlignCenter);
        c->addWidget(name);
        // Copied out of the loop's record because the tap comes long after the list of modules is
        // gone.
        const QString title = m.title;
        const auto make = m.make;
        connect(tile, &TapCard::tapped, this, [this, title, make] {
            QMetaObject::invokeMethod(this, [this, title, make] { _openModule(title, make()); }, Qt::QueuedConnection);
        });
        tiles << tile;
    }
    // The columns follow the width of the grid itself: 479 gives 2, 480 gives 3, 760 gives 4 and
    // 1100 gives 6.
    auto *modulesGrid = new WidthGrid([](int w) { return w >= 1100 ? 6 : w >= 760 ? 4 : w >= 480 ? 3 : 2; }, 8);
    modulesGrid->setObjectName(QStringLiteral("moduleGrid"));
    modulesGrid->setCells(tiles);
    column->addWidget(modulesGrid);

    QFrame *attention = card(kOrange, QStringLiteral("attentionCenter"), 0.03);
    auto *attentionColumn = new QVBoxLayout(attention);
    attentionColumn->addWidget(sectionCaption(kAlert, t(ZELTO_I18N("ناوەندی ئاگاداری")),
                                              t(ZELTO_I18N("ئەو بەشانەی پێویستیان بە سەرنجی بەڕێوەبەرە."))));
    struct Attention {
        QString name, title, hint;
        int count;
        QColor color;
        char16_t glyph;
    };
    // Counts come from the same functions as the header chips, so the two places agree. A card is
    // added for a count of 0 as well.
    const QList<Attention> cardsList{
        {QStringLiteral("attentionLowStock"), t(ZELTO_I18N("کاڵای کەم لە کۆگا")),
         t(ZELTO_I18N("پشکنینی کۆگا")), lowStockCount(m_state), kOrange, icons::glyph::warning},
        {QStringLiteral("attentionInvoices"), t(ZELTO_I18N("پسوولەی قەرزدار")),
         t(ZELTO_I18N("بەدواداچوونی کۆکردنەوە")), invoicesDue(m_state), kRed, kQuote},
        {QStringLiteral("attentionPurchases"), t(ZELTO_I18N("کڕینی قەرزدار")),
         t(ZELTO_I18N("یەکلاکردنەوەی فرۆشیار")), purchasesDue(m_state), kOrange, kShipping},
        {QStringLiteral("attentionAudit"), t(ZELTO_I18N("کردارەکانی ئۆدیت")),
         t(ZELTO_I18N("پشکنینی ئۆدیت")), int(m_auditLog.size()), kBlue, kPolicy},
    };
    QList<QWidget *> attentionCards;
    for (const Attention &a : cardsList) {
        QFrame *c = card(a.color, a.name, 0.06);
        auto *row = new QHBoxLayout(c);
        row->addWidget(iconBox(a.glyph, a.color, 36));
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(a.title, 0.9, true, {}, false));
        texts->addWidget(label(a.hint, 0.8, false, ink(kGrey), false));
        row->addLayout(texts, 1);
        Text *count = label(QString::number(a.count), 1.5, true, ink(a.color), false);
        count->setObjectName(QStringLiteral("attentionCount"));
        row->addWidget(count);
        attentionCards << c;
    }
    // Cards per row from the width inside the card.
    auto *attentionGrid = new WidthGrid([](int w) { return w >= 820 ? 4 : w >= 460 ? 2 : 1; }, 8);
    attentionGrid->setObjectName(QStringLiteral("attentionGrid"));
    attentionGrid->setCells(attentionCards);
    attentionColumn->addWidget(attentionGrid);
    column->addWidget(attention);
}

// Shows three panels, for purchases, invoices and products, each filtered by the same query. A
// panel lists at most 25 matches in the order of the state's list; with 40 matches the last 15
// stay out until the query is narrowed.
void ManagerControlCenterScreen::buildOperations(QVBoxLayout *column)
{
    const QString query = m_search->text().trimmed().toLower();
    m_search->setPlaceholderText(t(ZELTO_I18N("گەڕان بە ژمارە، کڕیار، فرۆشیار، کاڵا یان SKU...")));
    column->addWidget(sectionCaption(kTune, t(ZELTO_I18N("کۆنسۆڵی کۆنترۆڵی داتا")),
                                     t(ZELTO_I18N("ئامرازی ڕاستکردنەوەی پارێزراو بۆ کڕین، پسوولە و کۆگا."))));
    // Set anew by each controlPanel call below, so rows have to be added before the next panel is
    // made.
    QVBoxLayout *body = nullptr;
    column->addWidget(controlPanel(kCart, kBlue, t(ZELTO_I18N("کڕینەکان • دەستکاری / سڕینەوە")),
                                   t(ZELTO_I18N("دەستکاریکەری تەواوی کڕین لەگەڵ سڕینەوەی پارێزراو بۆ کۆگا و والێت.")),
                                   QStringLiteral("purchasesPanel"),
                                   [this] { _openModule(t(ZELTO_I18N("کڕینەکان")), new PurchasesScreen(m_state, {}, {})); },
                                   &body));
    int shown = 0;
    for (const PurchaseRecord &p : m_state.purchases) {
        if (shown >= 25)
            break;
        // The query is compared with the stored name, not with the translated one shown in the
        // row. Rows that do not match are skipped before the counter rises, so the limit applies
        // to matches and not to records looked at.
        if (!query.isEmpty() && !p.referenceNo.toLower().contains(query) && !p.supplierName.toLower().contains(query))
            continue;
        ++shown;
        // Both figures are converted by the purchase's own rate, so rows of purchases in different
        // currencies can be compared with each other.
        QFrame *row = adminRow(kBlue, QStringLiteral("purchaseRow"), kCart, p.referenceNo + QStringLiteral(" • ") + ZeltoStoredWords::text(p.supplierName),
                               format::dateText(p.date) + QStringLiteral(" • ")
                                   + t(ZELTO_I18N("ماوە %1")).arg(dual(party_balance::purchaseBase(p, p.due()))),
                               dual(party_balance::purchaseBase(p, p.total)), {});
        auto *layout = static_cast<QHBoxLayout *>(row->layout());
        QToolButton *edit = iconButton(kEdit, kGold, ZeltoI18n::translate(QStringLiteral("Edit")), QStringLiteral("purchaseEdit"));
        QToolButton *remove = iconButton(kDelete, kRed, ZeltoI18n::translate(QStringLiteral("Delete")), QStringLiteral("purchaseDelete"));
        // The record is captured by value: a reload may replace the state's list while the row
        // still stands, and a reference into it would then be invalid.
        connect(edit, &QToolButton::clicked, this, [this, p] {
            QMetaObject::invokeMethod(this, [this, p] {
                auto *form = new PurchasesScreen(m_state, {}, {}, p);
                // Must be set before the form is opened. The form gets the approval as a function
                // and not as a yes, so it ends when the session is locked.
                form->correctionApproval = sessionApproval();
                _openModule(t(ZELTO_I18N("دەستکاری کڕین")), form);
            }, Qt::QueuedConnection);
        });
        connect(remove, &QToolButton::clicked, this, [this, p] {
            QMetaObject::invokeMethod(this, [this, p] { _deletePurchase(p); }, Qt::QueuedConnection);
        });
        layout->addWidget(edit);
        layout->addWidget(remove);
        body->addWidget(row);
    }
    if (shown == 0)
        body->addWidget(miniEmpty(m_state));

    column->addWidget(controlPanel(icons::glyph::receiptLong, kGold, t(ZELTO_I18N("پسوولەکان • کۆنترۆڵی بەڕێوەبەر")),
                                   t(ZELTO_I18N("دەستکاری کاڵا • هەڵوەشاندنەوە • گەڕاندنەوە • سڕینەوەی هەمیشەیی • مێژووی ئۆدیت.")),
                                   QStringLiteral("invoicesPanel"),
                                   [this] { _openModule(t(ZELTO_I18N("پسوولەکان")), new InvoicesScreen(m_state, std::nullopt)); },
                                   &body));
    // The counter starts over for each panel; without this, rows shown above would use up the
    // limit here and hide the empty note.
    shown = 0;
    for (const InvoiceRecord &i : m_state.invoices) {
        if (shown >= 25)
            break;
        if (!query.isEmpty() && !i.invoiceNo.toLower().contains(query) && !i.customerName.toLower().contains(query))
            continue;
        ++shown;
        // A voided invoice shows VOID in place of an open amount, in line with invoicesDue, which
        // does not count it.
        const QString second = i.isVoided ? format::dateText(i.date) + QStringLiteral(" • VOID")
                                          : format::dateText(i.date) + QStringLiteral(" • ")
                                              + t(ZELTO_I18N("ماوە %1")).arg(dual(i.total - i.paid));
        QFrame *row = adminRow(i.isVoided ? kRed : kGold, QStringLiteral("invoiceRow"), i.isVoided ? kBlocked : icons::glyph::receiptLong,
                               i.invoiceNo + QStringLiteral(" • ") + ZeltoStoredWords::text(i.customerName), second, dual(i.total), {});
        row->setProperty("voided", i.isVoided);
        auto *layout = static_cast<QHBoxLayout *>(row->layout());
        QToolButton *admin = iconButton(kAdmin, kGold, QString(), QStringLiteral("invoiceAdmin"));
        // The id alone is captured, and the invoice page finds the record by it. An invoice
        // without an id passes on nullopt, the same argument that the panel's own open button
        // uses.
        const std::optional<qint64> id = i.id;
        connect(admin, &QToolButton::clicked, this, [this, id] {
            QMetaObject::invokeMethod(this, [this, id] {
                _openModule(t(ZELTO_I18N("کۆنترۆڵی پسوولە")), new InvoicesScreen(m_state, id));
            }, Qt::QueuedConnection);
        });
        layout->addWidget(admin);
        body->addWidget(row);
    }
    if (shown == 0)
        body->addWidget(miniEmpty(m_state));

    column->addWidget(controlPanel(icons::glyph::inventory, kOrange, t(ZELTO_I18N("کۆگا • ڕێکخستنی بڕ")),
                                   t(ZELTO_I18N("زیاد/کەمکردنی کۆگا بە هۆکاری پێویست و تۆماری وردبینی.")),
                                   QStringLiteral("inventoryPanel"),
                                   [this] { _openModule(t(ZELTO_I18N("کۆگا [inventory]")), new ProductsScreen(m_state)); },
                                   &body));
    shown = 0;
    for (const Product &p : m_state.products) {
        if (shown >= 25)
            break;
        if (!query.isEmpty() && !p.name.toLower().contains(query) && !p.sku.toLower().contains(query))
            continue;
        ++shown;
        // Same comparison as in lowStockCount, so the rows marked here are the products counted in
        // the header.
        const bool low = p.stock <= p.minStock;
        QFrame *row = adminRow(low ? kOrange : kGold, QStringLiteral("productRow"), low ? icons::glyph::warning : icons::glyph::inventory, p.name,
                               p.sku + QStringLiteral(" • ") + t(ZELTO_I18N("تێچوو %1")).arg(dual(p.costPrice)),
                               format::money(p.stock) + QLatin1Char(' ') + ZeltoStoredWords::text(p.unitLabel), ink(low ? kOrange : kGold));
        row->setProperty("low", low);
        auto *layout = static_cast<QHBoxLayout *>(row->layout());
        QToolButton *adjust = iconButton(kTune, kGold, QString(), QStringLiteral("productAdjust"));
        connect(adjust, &QToolButton::clicked, this, [this, p] {
            QMetaObject::invokeMethod(this, [this, p] { _adjustStock(p); }, Qt::QueuedConnection);
        });
        layout->addWidget(adjust);
        body->addWidget(row);
    }
    if (shown == 0)
        body->addWidget(miniEmpty(m_state));
}

void ManagerControlCenterScreen::buildCashflow(QVBoxLayout *column)
{
    m_search->setPlaceholderText(t(ZELTO_I18N("گەڕان لە خەرجییەکان...")));
    column->addWidget(sectionCaption(kSwapVert, t(ZELTO_I18N("کۆنترۆڵی جووڵەی پارە")),
                                     t(ZELTO_I18N("پارەی کاروبار، خەرجی، پارەوەرگرتن و والێتەکان؛ دارایی تایبەتی بەڕێوەبەر لە ناوەندی بەڕێوەبەر دەمێنێتەوە."))));
    const CashFlow flow = cashFlow(m_state);
    // Decides the glyph, the colour and the sign of the net card, which itself shows the
    // difference without a sign: 100 in and 130 out shows 30 in red with a minus. Equal sums show
    // 0 as positive.
    const bool positive = flow.in >= flow.out;
    QList<QWidget *> cards{
        kpiCard(t(ZELTO_I18N("پارەی هاتوو [cash in]")), dual(flow.in), kSouthWest, kGreen, t(ZELTO_I18N("هاتوو [in]"))),
        kpiCard(t(ZELTO_I18N("پارەی دەرچوو [cash out]")), dual(flow.out), kNorthEast, kRed, t(ZELTO_I18N("دەرچوو [out]"))),
        kpiCard(t(ZELTO_I18N("خەرجییەکان")), dual(flow.expenses), kReceipt, kOrange, t(ZELTO_I18N("خەرجی [exp]"))),
        kpiCard(t(ZELTO_I18N("جووڵەی خاوێنی پارە")), dual(std::abs(flow.in - flow.out)),
                positive ? kUp : kDown, positive ? kGreen : kRed, t(ZELTO_I18N("خاوێن")) + (positive ? QStringLiteral(" +") : QStringLiteral(" -")))};
    cards[0]->setObjectName(QStringLiteral("kpiCashIn"));
    cards[1]->setObjectName(QStringLiteral("kpiCashOut"));
    cards[2]->setObjectName(QStringLiteral("kpiCashExpenses"));
    cards[3]->setObjectName(QStringLiteral("kpiNetCash"));
    // Four columns while the area is at least 720 wide, else two.
    auto *grid = new WidthGrid([](int w) { return w >= 720 ? 4 : 2; }, 8);
    grid->setObjectName(QStringLiteral("cashflowGrid"));
    grid->setCells(cards);
    column->addWidget(grid);

    // Side by side, wrapping onto a new line when the width runs out.
    auto *quick = new form_ui::FlowRow;
    quick->setObjectName(QStringLiteral("quickCashActions"));
    // Used just while this area is built, so it may capture by reference. The click handler inside
    // outlives it and therefore copies the title and the page function.
    const auto quickButton = [&](const QString &name, const QString &text, const QColor &color, char16_t glyph, const QString &title,
                                 std::function<QWidget *()> make) {
        QPushButton *push = button(text, color, false, glyph, name);
        connect(push, &QPushButton::clicked, this, [this, title, make] {
            QMetaObject::invokeMethod(this, [this, title, make] { _openModule(title, make()); }, Qt::QueuedConnection);
        });
        quick->add(push);
    };
    const QString expensesTitle = t(ZELTO_I18N("خەرجییەکان"));
    quickButton(QStringLiteral("quickExpense"), t(ZELTO_I18N("خەرجی نوێ")), kRed, kPayments,
                expensesTitle, [this] { return new ExpensesScreen(m_state); });
    quickButton(QStringLiteral("quickWallets"), t(ZELTO_I18N("والێتەکان")), kGreen, kWallet,
                t(ZELTO_I18N("والێتەکان")), [this] { return new WalletsScreen(m_state, {}); });
    quickButton(QStringLiteral("quickCollections"), t(ZELTO_I18N("کۆکردنەوە")), kBlue, kPriceCheck,
                t(ZELTO_I18N("پارەوەرگرتن")), [this] { return new PaymentsScreen(m_state, {}); });
    column->addWidget(quick);

    QVBoxLayout *body = nullptr;
    column->addWidget(controlPanel(kPayments, kRed, t(ZELTO_I18N("خەرجییەکان • دەستکاری تەواوی بەڕێوەبەر")),
                                   t(ZELTO_I18N("دەستکاری ناونیشان، بڕ، والێت یان سڕینەوە؛ کاریگەرییەکانی پارە هاوتا دەمێننەوە.")),
                                   QStringLiteral("expensesPanel"), [this, expensesTitle] { _openModule(expensesTitle, new ExpensesScreen(m_state)); }, &body));
    const QString query = m_search->text().trimmed().toLower();
    int shown = 0;
    // At most 40 matching expenses are listed, in the order of the state's list; the query looks
    // at title and note.
    for (const ExpenseRecord &e : m_state.expenses) {
        if (shown >= 40)
            break;
        if (!query.isEmpty() && !e.title.toLower().contains(query) && !e.note.toLower().contains(query))
            continue;
        ++shown;
        // The title is translated for display, whereas the filter above compares the stored title,
        // so the query has to match the stored wording.
        QFrame *row = adminRow(kRed, QStringLiteral("expenseRow"), kNorthEast, ZeltoI18n::translate(e.title), format::dateTimeText(e.date), dual(e.amount), ink(kRed));
        auto *layout = static_cast<QHBoxLayout *>(row->layout());
        QToolButton *edit = iconButton(kEdit, kGold, QString(), QStringLiteral("expenseEdit"));
        QToolButton *remove = iconButton(kDelete, kRed, QString(), QStringLiteral("expenseDelete"));
        connect(edit, &QToolButton::clicked, this, [this, e] {
            QMetaObject::invokeMethod(this, [this, e] { _editExpense(e); }, Qt::QueuedConnection);
        });
        connect(remove, &QToolButton::clicked, this, [this, e] {
            QMetaObject::invokeMethod(this, [this, e] { _deleteExpense(e); }, Qt::QueuedConnection);
        });
        layout->addWidget(edit);
        layout->addWidget(remove);
        body->addWidget(row);
    }
    if (shown == 0)
        body->addWidget(miniEmpty(m_state));
}

void ManagerControlCenterScreen::buildAudit(QVBoxLayout *column)
{
    m_search->setPlaceholderText(t(ZELTO_I18N("گەڕان لە تۆماری ئۆدیت...")));
    column->addWidget(sectionCaption(kPolicy, t(ZELTO_I18N("ناوەندی ئۆدیت و ئاسایش")),
                                     t(ZELTO_I18N("مێژووی هەمیشەیی کردارە گرنگەکانی بەڕێوەبەر."))));
    QFrame *info = card(kGold, QStringLiteral("auditInfo"), 0.08);
    auto *infoRow = new QHBoxLayout(info);
    infoRow->addWidget(icons::label(kVerified, kGold, 20));
    infoRow->addWidget(label(t(ZELTO_I18N("ڕێکخستنی کۆگا، ڕاستکردنەوەی خەرجی، کردارەکانی پڕۆژە و کردارە بەڕێوەبەرییەکانی پسوولە لێرە دەپارێزرێن.")),
                             0.9),
                       1);
    column->addWidget(info);

    // The hash chain of the log, checked at every refresh.
    const bool intact = m_chainProblems.isEmpty();
    // The card turns red as soon as the last chain check reported at least one problem, and each
    // problem gets its own line below the verdict, worded for the page's language.
    QFrame *chain = card(intact ? kGreen : kRed, QStringLiteral("auditChain"), 0.08);
    chain->setProperty("intact", intact);
    auto *chainColumn = new QVBoxLayout(chain);
    Text *verdict = label(intact ? t(ZELTO_I18N("زنجیرەی hash ـی تۆماری ئۆدیت دروستە؛ هیچ تۆمارێک نەگۆڕدراوە و نەسڕدراوەتەوە."))
                                 : t(ZELTO_I18N("زنجیرەی hash ـی تۆماری ئۆدیت شکاوە: تۆمارێک گۆڕدراوە یان سڕدراوەتەوە.")),
                          0.95, true, ink(intact ? kGreen : kRed));
    verdict->setObjectName(QStringLiteral("chainVerdict"));
    chainColumn->addWidget(verdict);
    for (const QString &problem : m_chainProblems) {
        Text *line = label(ZeltoServiceMessages::forPerson(problem, m_state.language()), 0.85, false, ink(kRed));
        line->setObjectName(QStringLiteral("chainProblem"));
        chainColumn->addWidget(line);
    }
    column->addWidget(chain);

    // Filters the log held in memory, so typing needs no new read of the database. Unlike the
    // lists of the other areas, this one has no upper limit on its rows.
    const QList<AdminActionLogRecord> visible = visibleAudit(m_auditLog, m_search->text());
    if (visible.isEmpty())
        column->addWidget(miniEmpty(m_state));
    for (const AdminActionLogRecord &r : visible) {
        const QString action = r.action;
        // Delete and void are red, restore is green and any other action gold. The icon below is
        // chosen by comparing this colour with kRed, so an action that is newly painted red gets
        // the warning sign as well.
        const QColor color = action == QLatin1String("delete") || action == QLatin1String("void") ? kRed
            : action == QLatin1String("restore")                                             ? kGreen
                                                                                             : kGold;
        QFrame *tile = card(color, QStringLiteral("auditTile"), 0.04);
        tile->setProperty("accent", color.name());
        auto *row = new QHBoxLayout(tile);
        row->addWidget(iconBox(color == kRed ? icons::glyph::warning : kPolicy, color, 36));
        auto *texts = new QVBoxLayout;
        Text *title = label(auditTitle(r), 0.95, true, {}, false);
        title->setObjectName(QStringLiteral("auditTitle"));
        title->setElided(true);
        texts->addWidget(title);
        Text *why = label(r.reason.isEmpty() ? QStringLiteral("—") : r.reason, 0.85, false, ink(kGrey));
        why->setObjectName(QStringLiteral("auditReason"));
        texts->addWidget(why);
        Text *who = label((r.actor.isEmpty() ? t(ZELTO_I18N("بەڕێوەبەر")) : r.actor) + QStringLiteral(" • ") + format::dateTimeText(r.createdAt),
                          0.8, false, ink(kGrey), false);
        who->setObjectName(QStringLiteral("auditActor"));
        texts->addWidget(who);
        row->addLayout(texts, 1);
        auto *effects = new QVBoxLayout;
        for (const AuditEffect &effect : auditEffects(r)) {
            Text *shownEffect = label(effect.text, 0.85, true, ink(effect.positive ? kGreen : kRed), false);
            shownEffect->setObjectName(effect.name);
            pageAlignment::follow(shownEffect, Qt::AlignTrailing | Qt::AlignVCenter);
            effects->addWidget(shownEffect);
        }
        row->addLayout(effects);
        column->addWidget(tile);
    }
}

// ---- Corrections ----

namespace {

// Collects a direction, a quantity and a reason and changes nothing itself. Apply accepts whatever
// was typed; _adjustStock checks it after the dialog has closed, so bad input ends in a message
// and not in an open dialog.
class StockDialog : public ManagerSheet
{
public:
    StockDialog(QWidget *page, AppState &state, const Product &product) : ManagerSheet(page, QStringLiteral("stockDialog"), 430)
    {
        const auto t = [&](const QString &key) {
            return translated(state, key);
        };
        addTitle(icons::glyph::inventory, kGold, t(ZELTO_I18N("ڕێکخستنی کۆگا [stock adjustment]")),
                 product.name + QStringLiteral(" • ") + format::money(product.stock) + QLatin1Char(' ') + ZeltoStoredWords::text(product.unitLabel));
        body()->addWidget(segments({{QStringLiteral("add"), t(ZELTO_I18N("زیادکردن"))},
                                    {QStringLiteral("remove"), t(ZELTO_I18N("کەمکردن"))}},
                                   direction, QStringLiteral("stock_"), [this](const QString &v) { direction = v; }));
        quantity = addField(QStringLiteral("stockQuantity"), t(ZELTO_I18N("بڕ [quantity]")));
        reason = addNote(QStringLiteral("stockReason"), t(ZELTO_I18N("هۆکاری ڕێکخستن")));
        auto *buttons = new QHBoxLayout;
        QPushButton *cancel = button(t(ZELTO_I18N("پاشگەزبوونەوە")), kGrey, false, 0, QStringLiteral("stockCancel"));
        QPushButton *apply = button(t(ZELTO_I18N("جێبەجێکردن")), kGold, true, 0, QStringLiteral("stockApply"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(apply, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(apply);
        body()->addLayout(buttons);
        quantity->setFocus();
    }
    // Has its start value before the constructor's body runs, which needs it to mark the chosen
    // segment. The segment callback replaces it with "remove" or "add".
    QString direction = QStringLiteral("add");
    QLineEdit *quantity;
    QPlainTextEdit *reason;
};

// Edits title, amount, wallet and note of an expense and leaves the checks and the write to
// _editExpense. Fields of the expense that are not offered here are carried over there.
class ExpenseEditSheet : public ManagerSheet
{
public:
    ExpenseEditSheet(QWidget *page, AppState &state, const ExpenseRecord &expense)
        : ManagerSheet(page, QStringLiteral("expenseEditSheet"))
    {
        const auto t = [&](const QString &key) {
            return translated(state, key);
        };
        // An expense without a wallet is given the first wallet that has an id: with wallets whose
        // ids are none, 4 and 7 it becomes 4. If no wallet has an id, it stays empty.
        walletId = expense.walletId;
        if (!walletId)
            for (const WalletAccount &w : state.wallets)
                if (w.id) {
                    walletId = w.id;
                    break;
                }
        addTitle(kEdit, kGold, t(ZELTO_I18N("دەستکاری خەرجی")),
                 t(ZELTO_I18N("پارەی والێت و ledger بە یەکجار ڕاست دەکرێنەوە.")));
        title = addField(QStringLiteral("expenseTitle"), t(ZELTO_I18N("ناونیشانی خەرجی")), expense.title);
        amountInitial = format::money(expense.amount);
        amount = addField(QStringLiteral("expenseAmount"), t(ZELTO_I18N("بڕ")), amountInitial);
        body()->addWidget(label(t(ZELTO_I18N("والێت")), 0.9, true));
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("expenseWallet"));
        // Wallets without an id are skipped, so the rows of the box do not line up with the
        // state's list. Each item therefore carries its wallet id as data, and that id is what
        // gets read back.
        for (const WalletAccount &w : state.wallets)
            if (w.id)
                box->addItem(ZeltoStoredWords::text(w.name, state.language()), *w.id);
        // If the expense's wallet is no longer in the list, findData gives -1 and the box shows no
        // choice, while walletId keeps the old id until the user picks another one.
        box->setCurrentIndex(walletId ? box->findData(*walletId) : -1);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // filling the box cannot overwrite walletId.
        connect(box, &QComboBox::activated, this, [this, box](int i) {
            if (i >= 0)
                walletId = box->itemData(i).toLongLong();
        });
        body()->addWidget(box);
        note = addNote(QStringLiteral("expenseNote"), t(ZELTO_I18N("تێبینی")), expense.note);
        addConfirm(QStringLiteral("expenseSave"), t(ZELTO_I18N("پاشەکەوتکردن [save correction]")), kGold, 0xe161);
    }
    std::optional<qint64> walletId;
    // The amount as first shown. _editExpense compares the field with it to tell an untouched
    // amount from a typed one, so it must hold exactly the text the field was given.
    QString amountInitial;
    QLineEdit *title;
    QLineEdit *amount;
    QPlainTextEdit *note;
};

} // namespace

// Asks for the change, checks it, writes it and then refreshes. A product without an id has no
// stored row to adjust and is ignored.
void ManagerControlCenterScreen::_adjustStock(const Product &product)
{
    if (!product.id)
        return;
    StockDialog dialog(this, m_state, product);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double quantity = parseAmount(dialog.quantity->text(), 0);
    const QString why = dialog.reason->toPlainText().trimmed();
    // Text that gives no amount falls back to 0 and is refused here. Writing the test as not
    // greater than zero also refuses a NaN, which a test for zero or less would let through. The
    // reason needs at least 3 characters after trimming.
    if (!(quantity > 0) || why.size() < 3) {
        snack(t(ZELTO_I18N("بڕ و هۆکار بە دروستی بنووسە.")));
        return;
    }
    // The user types a positive quantity and the direction gives it its sign: 5 with "remove" is
    // written as -5.
    const double change = dialog.direction == QLatin1String("remove") ? -quantity : quantity;
    // Tested before the refresh after the write, because the page may have been destroyed by then;
    // the other corrections do the same.
    QPointer<ManagerControlCenterScreen> guard(this);
    runWrite(this, m_state, [&] { return m_state.database.adminAdjustProductStock(*product.id, why, change); },
             [&] {
                 if (guard)
                     _refreshControlData();
             },
             [](const std::exception &e) { return shown(cleanError(e)); });
}

// Asks twice, first for the reason and then for a confirmation that names the purchase, and
// leaving either one ends the method before anything is written.
void ManagerControlCenterScreen::_deletePurchase(const PurchaseRecord &purchase)
{
    if (!purchase.id)
        return;
    const std::optional<QString> why = reasonDialog(this, m_state, t(ZELTO_I18N("هۆکاری سڕینەوەی کڕین")));
    if (!why)
        return;
    const QString ref = purchase.referenceNo;
    if (!confirmDialog(this, m_state, t(ZELTO_I18N("بەڕێوەبردن • سڕینەوەی کڕین")),
                       t(ZELTO_I18N("پسوولەی %1 بسڕدرێتەوە؟ کۆگا، پارەدانی فرۆشیار و والێت خۆکارانە ڕێکدەخرێنەوە. ئەگەر کاڵای ئەم کڕینە "
                                  "فرۆشرابێت و کۆگا بەس نەبێت، سیستەم سڕینەوە ڕەت دەکاتەوە."))
                           .arg(ref),
                       t(ZELTO_I18N("پشتڕاستکردنەوە"))))
        return;
    DatabaseService::PurchaseDeletionLog log;
    log.reason = *why;
    // Keeps the supplier, the amounts and the currency in the log entry, since the purchase can no
    // longer be looked up once it is deleted.
    log.metadata = core::JsonValue::object({{QStringLiteral("supplier_name"), purchase.supplierName},
                                            {QStringLiteral("total"), purchase.total},
                                            {QStringLiteral("paid"), purchase.paid},
                                            {QStringLiteral("currency"), purchase.currency}});
    // Positive because the deletion gives the paid sum back; auditEffects then shows it with a
    // plus. For a purchase with nothing paid it is 0 and no cash line appears.
    log.cashEffect = purchase.paid;
    QPointer<ManagerControlCenterScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 m_state.database.deletePurchase(*purchase.id, sessionApproval(), log);
                 return QString();
             },
             [&] {
                 if (guard)
                     _refreshControlData();
             },
             [](const std::exception &e) { return shown(cleanError(e)); });
}

// Needs an expense with an id and at least one wallet, because the sheet lets the user choose
// where the money is booked; otherwise it returns without a message.
void ManagerControlCenterScreen::_editExpense(const ExpenseRecord &expense)
{
    if (!expense.id || m_state.wallets.isEmpty())
        return;
    ExpenseEditSheet sheet(this, m_state, expense);
    if (sheet.exec() != QDialog::Accepted)
        return;
    const QString title = sheet.title->text().trimmed();
    // The amount shown for an unchanged field stands for the stored amount, whatever its rounding.
    const double amount = sheet.amount->text().trimmed() == sheet.amountInitial ? expense.amount : parseAmount(sheet.amount->text(), 0);
    // Checked before the reason is asked for, so nobody writes a reason for an edit that is then
    // refused. An amount that cannot be read has become 0 by now and fails here.
    if (title.isEmpty() || !(amount > 0)) {
        snack(t(ZELTO_I18N("ناو و بڕی دروست بنووسە.")));
        return;
    }
    const std::optional<QString> why = reasonDialog(this, m_state, t(ZELTO_I18N("هۆکاری دەستکاری خەرجی")));
    if (!why)
        return;
    ExpenseInput input;
    input.title = title;
    input.amount = amount;
    input.note = sheet.note->toPlainText().trimmed();
    input.walletId = sheet.walletId;
    // The sheet does not offer these four fields, so they are copied from the stored expense. Left
    // out, the update would carry default values in their place.
    input.category = expense.category;
    input.paymentMethod = expense.paymentMethod;
    input.currency = expense.currency;
    input.exchangeRate = expense.exchangeRate;
    QPointer<ManagerControlCenterScreen> guard(this);
    runWrite(this, m_state, [&] { return m_state.database.adminUpdateExpense(*expense.id, input, *why); },
             [&] {
                 if (guard)
                     _refreshControlData();
             },
             [](const std::exception &e) { return shown(cleanError(e)); });
}

// Works like the deletion of a purchase, with a reason first and a confirmation after it, but
// needs no log record built here: the reason goes straight to the database call.
void ManagerControlCenterScreen::_deleteExpense(const ExpenseRecord &expense)
{
    if (!expense.id)
        return;
    const std::optional<QString> why = reasonDialog(this, m_state, t(ZELTO_I18N("هۆکاری سڕینەوەی خەرجی")));
    if (!why)
        return;
    if (!confirmDialog(this, m_state, t(ZELTO_I18N("سڕینەوەی خەرجی")),
                       t(ZELTO_I18N("خەرجی «%1» بسڕدرێتەوە؟ پارەکە خۆکارانە دەگەڕێتەوە بۆ صندوق و کردارەکە لە Audit دەمێنێتەوە."))
                           .arg(expense.title),
                       t(ZELTO_I18N("پشتڕاستکردنەوە"))))
        return;
    QPointer<ManagerControlCenterScreen> guard(this);
    runWrite(this, m_state, [&] { return m_state.database.adminDeleteExpense(*expense.id, *why); },
             [&] {
                 if (guard)
                     _refreshControlData();
             },
             [](const std::exception &e) { return shown(cleanError(e)); });
}
