/*
 * Loads the accounting figures in steps on the event loop and draws them as one scrolling page. A
 * refresh raises the generation and runs runLoadStep up to finishLoad, which stores either the
 * figures or the error; rebuild then picks the loading card, the error card or the page from
 * m_status. A change of currency, row filter, language or unlocked centre redraws from the stored
 * data without another read, and typing in the search field redraws the journal part alone. The
 * search field outlives these redraws, so it has to be detached before the old content is deleted.
 */
#include "screens/accounting/financial_statements_screen.h"
#include "core/i18n/service_messages.h"
#include "screens/accounting/subsidiary_ledger_screen.h"
#include "screens/common/starting_currency.h"
#include "screens/reports/professional_report_open.h"

#include "state/app_state.h"
#include "widgets/page_stack.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/accounting/accounting_view_model.h"
#include "screens/accounting/financial_statements_elements.h"
#include "screens/accounting/professional_accounting_center_screen.h"
#include "services/database/database_service.h"
#include "widgets/currency_display.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace el = financial_elements;

namespace {

namespace glyph {
// Code points of the Unicode private use area: they have a shape only in the icon font that draws
// them.
constexpr char16_t wallet = 0xe850;
constexpr char16_t receipt = 0xef6e;
constexpr char16_t trending = 0xe8e5;
constexpr char16_t inventoryBox = 0xe1a1;
constexpr char16_t personSearch = 0xf106;
constexpr char16_t truck = 0xe558;
constexpr char16_t warehouse = 0xebb8;
constexpr char16_t analytics = 0xef3e;
constexpr char16_t balance = 0xeaf6;
constexpr char16_t book = 0xea19;
constexpr char16_t search = 0xe8b6;
} // namespace glyph

QString failureText(const std::exception &error)
{
    return ZeltoServiceMessages::shown(error);
}

// The bar goes after four seconds, whatever the length of its text; a later message in the bar
// (even the same one again) keeps its own time.
void showForFourSeconds(MessageBar *bar)
{
    if (!bar)
        return;
    // The property counts the calls made for this bar. An unset property reads as 0, so the first
    // call gets turn 1; if a second call makes it 2 before the first timer fires, that timer finds
    // 2 instead of 1 and leaves the bar to the later one.
    const int shown = bar->property("fourSecondTurn").toInt() + 1;
    bar->setProperty("fourSecondTurn", shown);
    const QString text = bar->text();
    // The text is compared as well as the turn, because a message shown in the same bar by other
    // code changes the text without raising the count.
    QTimer::singleShot(4000, Qt::PreciseTimer, bar, [bar = QPointer<MessageBar>(bar), shown, text] {
        if (bar && bar->property("fourSecondTurn").toInt() == shown && bar->text() == text)
            bar->hide();
    });
}

} // namespace

FinancialStatementsScreen::FinancialStatementsScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("financialStatementsScreen"));
    // The starting choice depends on the rates known at construction; currencyView() works out the
    // currency for amounts again at each call, so later rates still count.
    m_displayCurrency = starting_currency::forLanguage(m_state.language(), m_state.tomanPerUsd, m_state.usdRate);

    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("journalSearchField"));
    m_searchField->setProperty("keepAlive", true);
    m_searchField->setClearButtonEnabled(false);
    m_searchField->addAction(icons::icon(glyph::search, el::colors::grey, 18), QLineEdit::LeadingPosition)
        ->setObjectName(QStringLiteral("journalSearchIcon"));
    // The field belongs to the screen and stays hidden until rebuildJournals() hands it to a
    // journal workspace.
    m_searchField->hide();
    // The list follows every key; only the journal workspace is drawn again, the field keeps focus.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // textEdited fires for the user's typing but not for setText(), so rebuildJournals() can
        // write the text back into the field without starting itself again.
        m_search = typed;
        rebuildJournals();
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("financialScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    // The page can always be pulled down to load again.
    new PullToRefresh(m_scroll, el::colors::gold, [this] { refresh(); });

    auto *refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is on this screen or on a widget inside it, so it does not reload
    // the page from elsewhere in the window.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { refresh(); });

    // These defaults are plain members, so a caller can replace them after construction; they are
    // looked up at the moment of use.
    showPage = [this](QWidget *page) {
        if (PageStack *navigator = PageStack::of(this)) {
            navigator->push(page);
            return;
        }
        // Without a navigator the page becomes a window with no parent to delete it, so closing it
        // has to.
        page->setAttribute(Qt::WA_DeleteOnClose);
        // Each side is raised to its minimum on its own: a screen of 600 by 800 gives a window of
        // 900 by 800.
        page->resize(size().expandedTo(QSize(900, 700)));
        page->show();
    };
    subsidiaryLedgerPage = [](AppState &state) -> QWidget * { return new SubsidiaryLedgerScreen(state); };
    askManagerPin = [this] { return promptManagerPin(); };
    pickDateRange = [this](const QDate &from, const QDate &to) { return promptDateRange(from, to); };
    // The period-lock controls follow the manager and control centres' sessions: opened or locked
    // elsewhere, the loaded page is drawn again with or without them.
    connect(&m_state, &AppState::changed, this, [this] {
        // While a load runs or after a failure no control bar is on show, and the next drawn page
        // reads the lock state itself. Comparing with the drawn state keeps unrelated changes of
        // AppState from redrawing the page.
        if (m_status == LoadStatus::finished && unlockedCentre() != m_drawnUnlocked)
            rebuild();
    });
    // The status is still notStarted here, so this draws the loading card; the database is first
    // read when the screen is shown.
    rebuild();
}

FinancialStatementsScreen::~FinancialStatementsScreen() = default;

bool FinancialStatementsScreen::unlockedCentre() const
{
    return m_state.managerCenterUnlocked || m_state.controlCenterUnlocked;
}

void FinancialStatementsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Just the first showing starts a load. Coming back to the page keeps the loaded figures, or
    // the error card with its retry.
    if (m_status == LoadStatus::notStarted)
        refresh();
}

void FinancialStatementsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Money texts and picked labels follow the language: the loaded record is drawn again.
    if (event->type() == QEvent::LanguageChange && m_status == LoadStatus::finished)
        QTimer::singleShot(0, this, [this] {
            // A refresh may have started between the language event and this turn of the event
            // loop; its own finishLoad() will then draw the page in the new language.
            if (m_status == LoadStatus::finished)
                rebuild();
        });
}

void FinancialStatementsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // m_column is a QPointer that becomes null when its content is deleted, so a resize without a
    // column is harmless. The limit must match the one in rebuild().
    if (m_column)
        m_column->setMaximumWidth(event->size().width() >= 1360 ? 1280 : QWIDGETSIZE_MAX);
}

QString FinancialStatementsScreen::_l(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                                      const QString &tr) const
{
    return ZeltoI18n::pick(ku, ar, fa, en, tr, m_state.language());
}

QString FinancialStatementsScreen::currencyView() const
{
    return accounting_view::currencyView(m_displayCurrency, m_state.language(), m_state.tomanPerUsd, m_state.usdRate);
}

QString FinancialStatementsScreen::money(double amount) const
{
    // The amount is converted for display alone; the stored figures stay in the base currency,
    // which is why a new currency needs a redraw but no new load.
    return format::localizedSingleMoney(amount, currencyView(), m_state.usdRate, m_state.tomanPerUsd);
}

QString FinancialStatementsScreen::accountingActor() const
{
    return accounting_view::accountingActor(m_state.ownerName);
}

void FinancialStatementsScreen::message(const QString &text, bool error)
{
    // A message for a hidden screen is dropped, not kept for the next showing.
    if (!isVisible())
        return;
    // Over an open dialog of the page (its values stay for correction), else over the page.
    QWidget *anchor = this;
    // Only a dialog whose direct parent is this screen counts; with another modal window open the
    // bar goes over the page.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->parentWidget() == this)
        anchor = modal;
    MessageBar *bar = MessageBar::showRaw(anchor, ZeltoI18n::translate(text), error);
    if (bar && !error) {
        // The success style is set on the bar itself and overrides the sheet it would inherit. The
        // property records which kind of message the bar holds.
        bar->setProperty("success", true);
        bar->setStyleSheet(QStringLiteral("#MessageBar { background: #35C978; border-radius: 16px; }"
                                          "#MessageBar QLabel { color: #071019; font-weight: 700; background: transparent; }"));
    } else if (bar) {
        bar->setProperty("success", false);
    }
}

// ---- Load ----

void FinancialStatementsScreen::refresh(std::function<void(const QString &)> done)
{
    // Callbacks wait in one list for the screen, not per load. If a second refresh replaces the
    // first, both callbacks are called when the second ends, with its result.
    if (done)
        m_waiting << std::move(done);
    // Steps of an earlier load still queued on the event loop carry the old number and stop when
    // they compare it. With load 4 running, a refresh makes this 5, and the next step of 4 returns
    // without effect.
    const int generation = ++m_generation;
    m_status = LoadStatus::running;
    m_data.reset();
    m_error.clear();
    // Rows are gathered in m_pending and moved to m_data at the end, so a load that fails halfway
    // leaves no partial figures on the page.
    m_pending = FinancialData();
    rebuild();
    QTimer::singleShot(0, this, [this, generation] { runLoadStep(generation, 0); });
}

// One step per turn of the event loop: 0 brings the ledger up to date, 1 validates it, 2 reads the
// figures and ends the load. The order matters, since figures are read only after the validation
// has passed without throwing.
void FinancialStatementsScreen::runLoadStep(int generation, int step)
{
    if (generation != m_generation)
        return; // replaced by a newer load
    DatabaseService &db = m_state.database;
    try {
        switch (step) {
        case 0:
            db.ensureAccountingLedgerCurrent();
            break;
        case 1:
            // The second argument is a repair attempt: it synchronises the ledger and returns a
            // fresh validation result. An exception from here goes to the catch below and ends the
            // load before step 2.
            accounting_view::requireIntegrity(db.validateAccountingIntegrity(), [&db] {
                db.synchronizeAccountingLedger();
                return db.validateAccountingIntegrity();
            });
            break;
        case 2:
            m_pending.statements = db.getFinancialStatements();
            m_pending.trialBalance = db.getTrialBalance();
            m_pending.journals = db.getJournalEntries(80);
            m_pending.vizivoro = db.getAccountingVizivoro();
            m_pending.periodLocks = db.getAccountingPeriodLocks();
            finishLoad(generation, QString());
            return;
        }
    } catch (const std::exception &error) {
        finishLoad(generation, failureText(error));
        return;
    }
    // Steps 0 and 1 come here after success; step 2 and failures have already returned, so no step
    // beyond 2 is queued.
    QTimer::singleShot(0, this, [this, generation, step] { runLoadStep(generation, step + 1); });
}

// Ends the load of this generation: an empty error means success. State is settled and drawn
// before the callbacks run, so they see the final status and data.
void FinancialStatementsScreen::finishLoad(int generation, const QString &error)
{
    if (generation != m_generation)
        return;
    if (error.isEmpty()) {
        m_status = LoadStatus::finished;
        m_data = std::move(m_pending);
    } else {
        m_status = LoadStatus::failed;
        m_error = error;
    }
    m_pending = FinancialData();
    rebuild();
    // The list is emptied before the calls, so a callback that starts another refresh adds to a
    // new list and does not disturb the one being walked.
    const auto waiting = std::exchange(m_waiting, {});
    QPointer<FinancialStatementsScreen> self(this);
    for (const auto &done : waiting) {
        // A callback may delete the screen; the guard is checked before each call and before the
        // signal.
        if (!self)
            return;
        done(error);
    }
    if (self)
        Q_EMIT loadFinished();
}

// ---- Drawing ----

void FinancialStatementsScreen::detachSearchField()
{
    // Making the screen the parent again takes the field out of the content about to be deleted;
    // otherwise the field, with its focus and connections, would be destroyed with it.
    if (m_searchField) {
        m_searchField->hide();
        m_searchField->setParent(this);
    }
}

// Draws everything inside the scroll area anew from the current state. It reads no data, so any
// setter can call it after changing a member.
void FinancialStatementsScreen::rebuild()
{
    // The theme may have changed since the last drawing.
    if (const QString sheet = el::styleSheet(); sheet != styleSheet())
        setStyleSheet(sheet);
    detachSearchField();
    // Read before the content is replaced. A redraw of the loaded page therefore keeps its place,
    // while a reload passes through the loading card and takes the position that card had.
    const int scrollPosition = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("financialContent"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(18, 18, 18, 24);
    auto *column = new QWidget(content);
    column->setObjectName(QStringLiteral("financialColumn"));
    m_column = column;
    // resizeEvent() does not run for a redraw, so the limit is set here too. At a width of 1400
    // the margins of 18 leave at most 1364, of which the column takes 1280; at 1359 there is no
    // limit.
    column->setMaximumWidth(width() >= 1360 ? 1280 : QWIDGETSIZE_MAX);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The column takes the width up to its maximum; the two stretches centre it beyond that.
    row->addStretch(0);
    row->addWidget(column, 1);
    row->addStretch(0);

    if (m_status == LoadStatus::running || m_status == LoadStatus::notStarted) {
        layout->addWidget(el::financialLoadingState());
        layout->addStretch(1);
    } else if (m_status == LoadStatus::failed || !m_data) {
        // The fixed text covers a failure without a message and a finished state without data.
        const QString shown = m_status == LoadStatus::failed && !m_error.isEmpty()
            ? m_error
            : QStringLiteral("Accounting data unavailable");
        layout->addWidget(el::errorState(shown, [this] { refresh(); }, [this] { runIntegrityRepair(); }, m_repairing));
        layout->addStretch(1);
    } else {
        layout->addWidget(buildPage(column));
    }
    // The scroll area deletes its previous widget here, and with it the old page, so the search
    // field must be out of it by now.
    m_scroll->setWidget(content);
    // The new content gets its height when its layout has run; setting the value at once could
    // clamp it to the old or an empty range.
    if (m_status == LoadStatus::finished)
        QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), scrollPosition] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrollPosition);
        });
}

// Needs m_data to hold a value; rebuild() checks this before calling. Also sets m_drawnUnlocked
// and m_journalHost, which later partial or conditional redraws depend on.
QWidget *FinancialStatementsScreen::buildPage(QWidget *parent)
{
    const FinancialData &data = *m_data;
    // Totals come from the whole trial balance, not from the filtered rows, so the active-only
    // filter changes neither the sums nor the balanced state.
    const accounting_view::TrialTotals totals = accounting_view::trialTotals(data.trialBalance);
    const el::MoneyText moneyText = [this](double amount) { return money(amount); };
    const auto v = [&data](const char *key) {
        return accounting_view::statementValue(data.statements, QString::fromLatin1(key));
    };

    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("financialPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    layout->addWidget(el::commandHeader(totals.balanced, [this] { refresh(); }));

    auto *selectorRow = new QHBoxLayout;
    selectorRow->addStretch(1);
    // The selector is given the currency in use for the amounts, which need not be the code held
    // in m_displayCurrency.
    auto *selector = new ProfessionalCurrencySelector(m_state.language(), currencyView(),
                                                      [this](const QString &code) { setDisplayCurrency(code); }, page);
    selector->setObjectName(QStringLiteral("displayCurrencySelector"));
    selectorRow->addWidget(selector);
    layout->addLayout(selectorRow);

    layout->addWidget(el::currencyStrip(m_state.language(), m_state.usdRate, m_state.tomanPerUsd));

    // Remembers what this drawing was made for; the AppState::changed handler compares it to
    // decide whether the control bar must come or go.
    m_drawnUnlocked = unlockedCentre();
    if (m_drawnUnlocked) {
        layout->addWidget(el::accountingControlBar(
            accounting_view::lockedPeriodCount(data.periodLocks), [this] { showManualJournal(); },
            [this] { showAddAccount(); }, [this] { showPeriodControls(); }, [this] { openAccountingCenter(); },
            [this] { openSubsidiaryLedger(); }));
    }

    layout->addWidget(el::heroFinancialOverview(money(v("net_profit")), money(v("gross_profit")), money(v("sales")),
                                                money(v("assets")), totals.balanced));

    struct Kpi {
        const char *label;
        const char *caption;
        const char *key;
        char16_t icon;
    };
    // Each key names a value in the loaded statements; the order here is the order in which the
    // figures are handed to the grid.
    static const Kpi kpis[] = {
        {"Assets", "Total resources", "assets", glyph::wallet},
        {"Liabilities", "Outstanding obligations", "liabilities", glyph::receipt},
        {"Sales", "Recorded revenue", "sales", glyph::trending},
        {"COGS", "Cost of goods sold", "cogs", glyph::inventoryBox},
        {"Receivables", "Customer balances", "receivables", glyph::personSearch},
        {"Payables", "Supplier balances", "payables", glyph::truck},
        {"Inventory", "Stock asset value", "inventory", glyph::warehouse},
        {"Gross Profit", "Sales less COGS", "gross_profit", glyph::analytics},
    };
    QList<el::KpiData> figures;
    for (const Kpi &kpi : kpis)
        figures << el::KpiData{QString::fromLatin1(kpi.label), QString::fromLatin1(kpi.caption), money(v(kpi.key)),
                               kpi.icon};
    layout->addWidget(el::kpiGrid(figures));
    layout->addWidget(el::statementPanels(data.statements, moneyText));

    // With 12 shown rows out of 40 the subtitle reads "12 of 40 chart-of-account rows". The words
    // are translated apart from the numbers, because the whole sentence differs from load to load.
    const QList<QVariantMap> shownRows = accounting_view::shownTrialRows(data.trialBalance, m_activeOnly);
    layout->addWidget(el::professionalSectionHeader(
        QStringLiteral("Trial Balance"),
        QString::number(shownRows.size()) + u' ' + ZeltoI18n::translate(QStringLiteral("of")) + u' '
            + QString::number(data.trialBalance.size()) + u' '
            + ZeltoI18n::translate(QStringLiteral("chart-of-account rows")),
        glyph::balance, el::filterChipButton(m_activeOnly, [this] { setActiveOnly(!m_activeOnly); })));
    layout->addWidget(el::trialBalanceCard(shownRows, moneyText, totals.debit, totals.credit, totals.balanced));

    layout->addWidget(el::professionalSectionHeader(
        QStringLiteral("Journal Entries"),
        ZeltoI18n::translate(QStringLiteral("Latest")) + u' ' + QString::number(data.journals.size()) + u' '
            + ZeltoI18n::translate(QStringLiteral("double-entry transactions")),
        glyph::book));
    auto *journalHost = new QWidget(page);
    journalHost->setObjectName(QStringLiteral("journalHost"));
    auto *journalLayout = new QVBoxLayout(journalHost);
    journalLayout->setContentsMargins(0, 0, 0, 0);
    // Has to be set before rebuildJournals(), which returns at once without a host and would leave
    // the section empty.
    m_journalHost = journalHost;
    layout->addWidget(journalHost);
    rebuildJournals();
    layout->addStretch(1);
    return page;
}

// Replaces the workspace inside the journal host and leaves the rest of the page, including its
// scroll area, in place. Does nothing while no page with data is drawn.
void FinancialStatementsScreen::rebuildJournals()
{
    if (!m_journalHost || !m_data)
        return;
    // Asked before detaching, because hiding the field takes its focus away.
    const bool focused = m_searchField && m_searchField->hasFocus();
    detachSearchField();
    QLayout *layout = m_journalHost->layout();
    // takeAt() hands over the layout item but not its widget, so both are deleted here. The field
    // was detached above and survives.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_searchField->setText(m_search);
    m_searchField->setPlaceholderText(ZeltoI18n::translate(QStringLiteral("Search memo, source, number or date…")));
    // The workspace gets the filtered entries together with the full loaded count, so it can tell
    // an empty search result from an empty journal.
    layout->addWidget(el::journalWorkspace(
        m_searchField, accounting_view::shownJournals(m_data->journals, m_search), int(m_data->journals.size()),
        [this](double amount) { return money(amount); },
        [this] {
            m_search.clear();
            m_searchField->clear();
            rebuildJournals();
        },
        [this](const QVariantMap &journal) { reverseJournal(journal); }));
    if (focused) {
        m_searchField->setFocus();
        m_searchField->setCursorPosition(int(m_search.size()));
    }
}

void FinancialStatementsScreen::setDisplayCurrency(const QString &code)
{
    // A refused code leaves m_displayCurrency and the drawn amounts as they were.
    if (!accounting_view::displayCurrencyAllowed(code, m_state.tomanPerUsd)) {
        if (isVisible())
            showForFourSeconds(MessageBar::showRaw(this, ZeltoI18n::translate(QStringLiteral("Configure the TOMAN rate first."))));
        return;
    }
    m_displayCurrency = code;
    // Before data is there the choice is just stored; the page drawn at the end of the load uses
    // it.
    if (m_data)
        rebuild();
}

void FinancialStatementsScreen::setActiveOnly(bool activeOnly)
{
    m_activeOnly = activeOnly;
    if (m_data)
        rebuild();
}

void FinancialStatementsScreen::openAccountingCenter()
{
    if (showPage)
    {
        // Created without a parent: whoever provides showPage takes over the page. Testing
        // showPage first avoids creating one that nobody would own.
        auto *center = new ProfessionalAccountingCenterScreen(m_state);
        center->openReport = [](QWidget *context, const QString &kind, AppState &state) {
            // A kind that fromKey() does not know opens nothing and shows no message.
            if (const auto known = report_kind::fromKey(kind))
                openProfessionalReport(context, *known, state);
        };
        showPage(center);
    }
}

void FinancialStatementsScreen::openSubsidiaryLedger()
{
    // With a page factory but no showPage nothing happens; the message below is for a missing
    // factory.
    if (subsidiaryLedgerPage) {
        if (showPage)
            showPage(subsidiaryLedgerPage(m_state));
        return;
    }
    message(_l(QStringLiteral("دەفتەری وردی لایەنەکان هێشتا بەردەست نییە."),
               QStringLiteral("دفتر الأستاذ المساعد غير متاح بعد."), QStringLiteral("دفتر تفصیلی اشخاص هنوز در دسترس نیست."),
               QStringLiteral("The subsidiary ledger is not available yet.")),
            true);
}
