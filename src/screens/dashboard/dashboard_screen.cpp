/*
 * Builds the dashboard page once and afterwards keeps its widgets in step with the application
 * state. A change of state comes in through onStateChanged, which asks m_redraw for either a plain
 * drawing (showPage) or, after a finished reload, a new executive snapshot. showPage works out the
 * figures first and then runs the functions that the add… methods registered with live_part::add,
 * so a widget gets new content without being made again. The snapshot comes in two halves, figures
 * and integrity verdict, which may land in either order and are matched by m_snapshotTicket.
 * Currencies must be set before the page is built, and the page must exist before the first
 * snapshot load.
 */
#include "screens/dashboard/dashboard_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "core/i18n/stored_words.h"
#include "models/supplier_debt_views.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "screens/common/reader_load.h"
#include "screens/common/starting_currency.h"
#include "screens/dashboard/dashboard_live.h"
#include "screens/dashboard/dashboard_panels.h"
#include "screens/reports/report_ui.h"
#include "screens/suppliers/purchasing_kit.h"
#include "services/database/database_service.h"
#include "services/database/executive_figures.h"
#include "widgets/common.h"
#include "widgets/currency_display.h"
#include "widgets/draws_in_place.h"
#include "widgets/directional_icon.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "services/database/ledger_rebuild_aside.h"
#include "widgets/page_refresh.h"
#include "platform/motion_preference.h"
#include "widgets/professional_advertisement_ticker.h"
#include "widgets/text.h"
#include "widgets/zelto_brand.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

namespace glyph {
// These code points are handed to the icon helpers as char16_t, so a glyph has to fit in one
// 16-bit unit.
constexpr char16_t notifications = 0xe7f4;
constexpr char16_t dashboard = 0xe871;
constexpr char16_t trendUp = 0xe8e5;
constexpr char16_t trendDown = 0xe8e3;
constexpr char16_t payments = 0xef63;
constexpr char16_t lockClock = 0xef57;
constexpr char16_t openInNew = 0xe89e;
constexpr char16_t verified = 0xef76;
constexpr char16_t error = 0xe000;
constexpr char16_t check = 0xe5ca;
constexpr char16_t warning = 0xe002;
constexpr char16_t inventory = 0xe1a1;
constexpr char16_t wallet = 0xe850;
constexpr char16_t receipt = 0xef6e;
constexpr char16_t chevron = 0xe5cc;
constexpr char16_t sale = 0xf17e;
constexpr char16_t cart = 0xe8cc;
constexpr char16_t analytics = 0xef3e;
constexpr char16_t accounting = 0xe84f;
constexpr char16_t exchange = 0xe8d4;
constexpr char16_t lightbulb = 0xe0f0;
constexpr char16_t bolt = 0xea0b;
} // namespace glyph

// The literals in this file are UTF-8 bytes behind a plain char pointer. Reading them as Latin-1
// would garble the Kurdish, Arabic, Persian and Turkish words, so they all pass through here.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// A missing key yields an invalid QVariant, which _dashboardAmount turns into 0. Callers therefore
// cannot tell an absent figure from a real zero.
double number(const QVariantMap &map, const char *key)
{
    return DashboardScreen::_dashboardAmount(map.value(QString::fromLatin1(key)));
}

// A percentage with one decimal, kept whole and in its order in a right-to-left line.
QString percentText(double value)
{
    return format::decimalPercentText(value, 1);
}

// The cast cuts the fraction toward zero and the result has no grouping marks: 1250.9 becomes
// "1250".
QString countText(double value)
{
    return QString::number(qint64(value));
}

// The hero's rate strip: the language's pair of currencies and its live exchange-rate line.
QString heroRateText(const QString &language, double tomanPerUsd, double usdRate)
{
    // The rate line is isolated because its digits and currency names would otherwise be reordered
    // by the right-to-left words beside them.
    return format::localizedCurrencyPairLabel(language) + QStringLiteral("  •  ")
           + report_ui::isolate(format::localizedLiveExchangeRate(language, tomanPerUsd, usdRate));
}

} // namespace

// Net as a percentage of revenue: 30 net on 120 revenue gives 25. A loss is held at 0 and a net
// above the revenue at 100, so a caller that must show a loss has to look at the sign of net
// itself. The test on revenue also keeps the division from running on 0.
double dashboard_figures::margin(double net, double revenue)
{
    return revenue > 0 ? std::clamp(net / revenue * 100, 0.0, 100.0) : 0;
}

// Low stock counts from the first item, while debt has to exceed 0.01, so that a rounding rest of
// a hundredth does not raise the warning. The debt chip in addLiveStatusStrip uses the same limit.
bool dashboard_figures::needsAttention(double lowStock, double outstanding)
{
    return lowStock > 0 || outstanding > 0.01;
}

// ---- BusinessDayCloseDialog ----

BusinessDayCloseDialog::BusinessDayCloseDialog(const QString &language, const QString &expectedConfirmation,
                                               double bookCash, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BusinessDayCloseDialog"));
    setModal(true);
    // The close flow's texts are chosen per language as they stand for it.
    const auto pick = [&language](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
        // pick holds the language by reference, which is valid only while the constructor runs.
        // The slots connected below capture what they need by value and must not capture pick.
        return ZeltoI18n::pick(u8(ku), u8(ar), u8(fa), u8(en), u8(tr), language);
    };
    setWindowTitle(pick("داخستنی کاروباری ڕۆژانە", "الإقفال المالي اليومي", "بستن مالی روزانه", "Daily financial close",
                        "Günlük mali kapanış"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 700;"));
    layout->addWidget(title);
    auto *explanation = new QLabel(pick("فرۆشتن، کڕین، خەرجی، قەرز، صندوق و حسابات پێکەوە پشکنین و قوفڵ دەکرێن.",
                                        "تتم مراجعة وقفل المبيعات والمشتريات والمصروفات والذمم والصندوق والحسابات معاً.",
                                        "فروش، خرید، هزینه، بدهی، صندوق و حسابها باهم بررسی و قفل میشوند.",
                                        "Sales, purchases, expenses, debt, cash and accounts are verified and locked together.",
                                        "Satış, satın alma, gider, borç, kasa ve hesaplar birlikte doğrulanıp kilitlenir."),
                                   this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto *form = new QFormLayout;
    // The field starts with the book cash to two decimals, 1234.5 as "1234.50". QString::number
    // writes a point and no grouping marks, which is the form countedCash can read back.
    // Confirming without editing therefore reports the book cash, rounded to two decimals, as
    // counted.
    m_cash = new QLineEdit(QString::number(bookCash, 'f', 2), this);
    m_cash->setObjectName(QStringLiteral("countedCash"));
    form->addRow(pick("کاشی ژمێردراوی واقعی", "النقد الفعلي المعدود", "وجه نقد واقعی شمارششده", "Actual counted cash",
                      "Fiilen sayılan nakit"),
                 m_cash);
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("closeConfirmation"));
    // The expected phrase itself is the label of the row, so the user sees exactly what has to be
    // typed.
    form->addRow(expectedConfirmation, m_confirmation);
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("varianceReason"));
    // Two text lines plus 16 pixels for the frame and margins. The height follows the font in use
    // when the dialog is made.
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 2 + 16);
    form->addRow(pick("هۆکاری جیاوازی (ئەگەر هەیە)", "سبب الفرق (إن وجد)", "دلیل اختلاف (در صورت وجود)", "Variance reason (if any)",
                      "Fark nedeni (varsa)"),
                 m_reason);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    // The roles let the button box place the buttons as the platform expects. They do not end the
    // dialog here, because the box's accepted and rejected signals are not connected; the two
    // clicked connections below do that.
    m_cancel = buttons->addButton(pick("پاشگەز", "إلغاء", "لغو", "Cancel", "Vazgeç"), QDialogButtonBox::RejectRole);
    m_confirm = buttons->addButton(pick("پشکنین و داخستن", "مراجعة وإقفال", "بررسی و بستن", "Verify & close", "Doğrula ve kapat"),
                                   QDialogButtonBox::AcceptRole);
    m_confirm->setObjectName(QStringLiteral("closeConfirm"));
    m_cancel->setObjectName(QStringLiteral("closeCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only the expected confirmation confirms; any other text closes the dialog unconfirmed.
    connect(m_confirm, &QPushButton::clicked, this, [this, expectedConfirmation] {
        // The typed text is trimmed and put in upper case before the comparison, so lower case and
        // stray spaces at the ends are accepted. The expected phrase is compared as it stands and
        // must therefore already be in upper case, as _closeBusinessDay builds it.
        if (m_confirmation->text().trimmed().toUpper() == expectedConfirmation)
            accept();
        else
            reject();
    });
    layout->addWidget(buttons);
}

// Reads the field as a plain number with a decimal point. Text that is no such number, including
// an empty field or one with grouping commas like "1,234", gives -1, and _closeBusinessDay passes
// that value on unchanged.
double BusinessDayCloseDialog::countedCash() const
{
    bool ok = false;
    const double value = m_cash->text().trimmed().toDouble(&ok);
    return ok ? value : -1;
}

QString BusinessDayCloseDialog::typedConfirmation() const
{
    return m_confirmation->text();
}

// Blank lines and spaces count as no reason: the result is then an empty string.
QString BusinessDayCloseDialog::reason() const
{
    return m_reason->toPlainText().trimmed();
}

// ---- DashboardScreen ----

namespace {

namespace live = dashboard_live;

// A value tile: the value on one line over its caption, both in the tile's colour, on a card.
QFrame *valueTile(QWidget *parent, live::Words value, live::Hue hue, live::Words caption)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = live::card(parent, &column);
    QLabel *shown = live::label(frame, std::move(value), hue, 13, true);
    shown->setObjectName(QStringLiteral("tileValue"));
    shown->setWordWrap(false);
    column->addWidget(shown);
    // hue is copied into the value label above and moved only here, at its last use. Moving it
    // earlier would leave the second label with an empty function.
    column->addWidget(live::label(frame, std::move(caption), std::move(hue)));
    return frame;
}

// Runs an action when the widget is clicked anywhere (a press and a release inside it).
class TapAction : public QObject
{
public:
    // The widget becomes the parent of the filter, so the filter is deleted with it. Callers can
    // create one with new and keep no pointer.
    TapAction(QWidget *widget, std::function<void()> action) : QObject(widget), m_action(std::move(action))
    {
        widget->setCursor(Qt::PointingHandCursor);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *release = static_cast<QMouseEvent *>(event);
            // The filter is installed on nothing but the widget given to the constructor, which is
            // why watched can be cast without a check. The position test matters because a button
            // released after dragging out still reports to the widget that took the press.
            auto *widget = static_cast<QWidget *>(watched);
            if (release->button() == Qt::LeftButton && widget->rect().contains(release->position().toPoint()) && m_action)
                m_action();
        }
        // The event is passed on rather than swallowed, so the widget handles the release as it
        // would without the filter.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// A tool button's icon in a colour of the theme (and of the state), drawn again at each drawing.
void liveButtonIcon(QAbstractButton *button, char16_t glyph, live::Hue hue, int size)
{
    live_part::add(button, [button, glyph, hue = std::move(hue), size] { icons::setButtonIcon(button, glyph, hue(), size); });
}

} // namespace

DashboardScreen::DashboardScreen(AppState &state, std::function<void(int)> openPage, std::function<void()> openNotifications,
                                 QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_openPage(std::move(openPage))
    , m_openNotifications(std::move(openNotifications))
    , m_wasLoading(state.loading)
{
    setObjectName(QStringLiteral("DashboardScreen"));
    draws_in_place::mark(this);
    // This has to come before buildPage: the figures and both currency selectors read
    // m_displayCurrency and m_walletCurrency while the page is being made.
    useLanguageCurrencies();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_scroll = scroll;
    outer->addWidget(scroll);
    connect(&state, &AppState::changed, this, &DashboardScreen::onStateChanged);
    // The figures and the integrity check have a reader each, so neither waits for the other and
    // the figures can be shown while the check is still running.
    m_snapshotReader = new ReaderLoad(state.database, this);
    m_integrityReader = new ReaderLoad(state.database, this);
    // The callback chooses between two ways of drawing. With m_snapshotStale set it starts a
    // snapshot load, which draws the page itself through showPage; otherwise it draws directly.
    // The flag is cleared before the load so that a later plain request does not start another
    // one.
    m_redraw = new PageRefresh(this, [this] {
        if (m_snapshotStale) {
            m_snapshotStale = false;
            loadExecutiveSnapshot();
        } else {
            showPage();
        }
    });
    buildPage();
    // The load calls showPage at once, which needs m_page, so it must follow buildPage.
    loadExecutiveSnapshot();
}

// Both currencies start as the language's local one, or as USD while that currency has no positive
// rate to convert by. In this file it runs once, at construction; a later change of language is
// dealt with by currencyView and walletCurrency.
void DashboardScreen::useLanguageCurrencies()
{
    m_displayCurrency = format::primaryLocalCurrencyForLanguage(m_state.language());
    if (format::baseRateForCurrency(m_displayCurrency, m_state.tomanPerUsd, m_state.usdRate) <= 0)
        m_displayCurrency = QStringLiteral("USD");
    m_walletCurrency = m_displayCurrency;
}

// Turns a snapshot value into a number and gives 0 for anything unusable: invalid, null or text
// that does not parse. In text a comma counts as a grouping mark and is dropped, so "1,250.50"
// gives 1250.5 and "12,5" gives 125. Values that are not text go through QVariant's own
// conversion.
double DashboardScreen::_dashboardAmount(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double parsed = value.toString().remove(QLatin1Char(',')).trimmed().toDouble(&ok);
        return ok ? parsed : 0;
    }
    bool ok = false;
    const double parsed = value.toDouble(&ok);
    return ok ? parsed : 0;
}

// Returns the currency to draw in without changing m_displayCurrency. A choice the current
// language does not offer is replaced for the drawing and comes back when the language offers it
// again. walletCurrency differs here: it overwrites the stored choice.
QString DashboardScreen::currencyView() const
{
    const QString language = m_state.language();
    if (format::commercialCurrenciesForLanguage(language).contains(m_displayCurrency))
        return m_displayCurrency;
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    if (format::baseRateForCurrency(local, m_state.tomanPerUsd, m_state.usdRate) > 0)
        return local;
    return QStringLiteral("USD");
}

// A currency without a positive rate is refused before anything is stored, since base amounts
// could not be converted into it. The page then keeps the currency it had.
void DashboardScreen::_changeDashboardCurrency(const QString &currency)
{
    if (format::baseRateForCurrency(currency, m_state.tomanPerUsd, m_state.usdRate) <= 0) {
        MessageBar::showRaw(this, starting_currency::missingRateMessage(currency), true);
        return;
    }
    m_displayCurrency = currency;
    showPage();
}

// Takes an amount in base money and converts it at the current rates. Mind the argument order: the
// dollar rate comes before the toman rate here, while baseRateForCurrency takes them the other way
// round. Both are doubles, so a swap would compile without a word.
QString DashboardScreen::dual(double amount) const
{
    return format::localizedSingleMoney(amount, currencyView(), m_state.usdRate, m_state.tomanPerUsd);
}

// Starts a new load and makes earlier ones void: each call raises the ticket, and results that
// carry an older one are dropped when they land. The pending panel is shown first, and the zero
// timer gives the event loop a turn before readSnapshot does its ledger work in this thread. If
// several loads are asked for in a row, the ticket test lets just the last go on.
void DashboardScreen::loadExecutiveSnapshot()
{
    const int ticket = ++m_snapshotTicket;
    m_snapshotState = SnapshotState::pending;
    showPage();
    QPointer<DashboardScreen> self(this);
    QTimer::singleShot(0, this, [self, ticket] {
        if (self && ticket == self->m_snapshotTicket)
            self->readSnapshot(ticket);
    });
}

DashboardScreen::~DashboardScreen() = default;

// The ledger is brought current here; its figures and checks (whole-history queries, seconds on a
// long history) are read on a reader beside the window, and the check's run is recorded here.
void DashboardScreen::readSnapshot(int ticket)
{
    DatabaseService &database = m_state.database;
    bool wasDirty = false;
    try {
        // A ledger being rebuilt beside the window is read as it stands; the reload at the end of
        // the rebuild reads the snapshot again.
        if (!ledger_rebuild_aside::pending(database))
            database.ensureAccountingLedgerCurrent();
        // Taken before the readers start and captured by value below, so the recorded check
        // carries the flag as it stood when the reading began. It can still be true while a
        // rebuild is pending, as the ledger is not brought current in that case.
        wasDirty = database.isAccountingLedgerDirty();
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        // The failure is handed over as a function that throws, so landSnapshot has a single path
        // for good and bad results, with the same ticket test, drawing and signal. The text
        // travels in the exception; landSnapshot does not show it.
        landSnapshot(ticket, [text]() -> QVariantMap { throw StateError(text); });
        // Neither reader is started on this path, so integrityFinished is not emitted for this
        // ticket, only snapshotFinished.
        return;
    }
    m_integrityPending = true;
    // The verdict of an earlier run must not be put into the figures of this one. It is cleared
    // before the readers start, because from then on a new verdict may arrive.
    m_landedIssues.reset();
    // The work is split in two. The first function uses nothing but the reader service it is given
    // and returns a closure; that closure writes to the screen's members and is called in the
    // second function, when the result lands. Touching m_state or a widget in the first function
    // would break this separation.
    m_snapshotReader->start(
        [this](DatabaseService &reader) -> ReaderLoad::Result {
            // The shared pointer keeps the figures alive inside the returned closure, and copying
            // the closure does not copy the map.
            auto read = std::make_shared<QVariantMap>(executive_figures::snapshotFigures(reader));
            return [this, read] { m_readSnapshot = *read; };
        },
        [this, ticket](const ReaderLoad::Result &result) {
            // Calling result fills m_readSnapshot, and std::exchange takes the map out and leaves
            // the member empty for the next run. Holding result by reference is valid because
            // landSnapshot calls this function before it returns.
            landSnapshot(ticket, [this, &result] {
                result();
                return std::exchange(m_readSnapshot, {});
            });
        });
    m_integrityReader->start(
        [this, wasDirty](DatabaseService &reader) -> ReaderLoad::Result {
            DatabaseService::ExecutiveSnapshotRead read;
            read.integrity = reader._findAccountingIssues();
            auto found = std::make_shared<DatabaseService::ExecutiveSnapshotRead>(std::move(read));
            return [this, found, wasDirty] {
                // Recording goes through the window's own database service, not the reader, which
                // is why it sits in the returned closure and not beside the query above.
                m_state.database.recordExecutiveSnapshotCheck(*found, wasDirty);
                m_readIssues = found->integrity.issues;
            };
        },
        [this, ticket](const ReaderLoad::Result &result) {
            landIntegrity(ticket, [this, &result] {
                result();
                return std::exchange(m_readIssues, {});
            });
        });
}

// Takes the verdict of the integrity run, which may land before or after the figures. After them
// it is put into m_snapshot and drawn at once; before them it waits in m_landedIssues until
// landSnapshot picks it up. If the figures failed, it is kept but nothing is drawn.
void DashboardScreen::landIntegrity(int ticket, const std::function<QStringList()> &issues)
{
    std::optional<QStringList> found;
    try {
        // Called before the ticket is tested, and on purpose in that order: the call also records
        // the check's run in the database. An overtaken run is thus still recorded, and just its
        // verdict for the page is dropped.
        found = issues();
    } catch (const std::exception &) {
        // A run that could not be read leaves the last run's verdict.
    }
    if (ticket != m_snapshotTicket)
        return;
    m_integrityPending = false;
    m_landedIssues = found;
    if (m_snapshotState == SnapshotState::loaded && found) {
        executive_figures::setIntegrity(m_snapshot, *found);
        showPage();
    }
    // Emitted after the drawing, so a listener finds the page already updated. It is sent for the
    // current ticket even when the run could not be read.
    Q_EMIT integrityFinished();
}

// Takes the figures, or the failure, of a load. The function is called before the ticket test so
// that an overtaken result is also taken out of m_readSnapshot. An exception derived from
// std::exception becomes the failed state.
void DashboardScreen::landSnapshot(int ticket, const std::function<QVariantMap()> &snapshot)
{
    QVariantMap read;
    bool loaded = true;
    try {
        read = snapshot();
    } catch (const std::exception &) {
        loaded = false;
    }
    if (ticket != m_snapshotTicket)
        return;
    // A failed load empties the snapshot instead of keeping the previous figures, so nothing old
    // can be read from it; its numbers then read as 0 and its flags as false.
    m_snapshot = loaded ? read : QVariantMap();
    m_snapshotState = loaded ? SnapshotState::loaded : SnapshotState::failed;
    // A run that landed before the figures is put in at once.
    if (loaded && m_landedIssues)
        executive_figures::setIntegrity(m_snapshot, *m_landedIssues);
    showPage();
    Q_EMIT snapshotFinished();
}

void DashboardScreen::_refreshDashboard()
{
    m_state.reload();
    // A completed reload starts the snapshot load through onStateChanged.
}

void DashboardScreen::onStateChanged()
{
    // The end of a reload is the step from loading to not loading. For signals arriving with
    // loading = true, true, false, the first two return early and the third counts as the
    // completed reload.
    const bool completedReload = m_wasLoading && !m_state.loading;
    // This must be updated before the early return below. Otherwise the start of a reload would
    // not be remembered and its end would pass as an ordinary change, leaving the old snapshot on
    // the page.
    m_wasLoading = m_state.loading;
    if (m_state.loading)
        return;
    if (completedReload) {
        // The wish for a new snapshot is kept as a flag, not passed with the request. It stays set
        // until the m_redraw callback runs, so a plain request arriving in between cannot lose it.
        m_snapshotStale = true;
        m_redraw->request();
        return;
    }
    // A new language or theme is drawn once the shell has put its fonts, direction and colours on
    // the program, not before; the labels that translate themselves have followed already.
    if (m_drawnLanguage != ZeltoI18n::language() || m_drawnLightTheme != isLightTheme || m_drawnTheme != m_state.themeMode) {
        // The chosen currencies stay; one the new language does not offer is shown in its
        // place at the drawing (currencyView, walletCurrency).
        if (!m_redrawQueued) {
            // Several changes may come before the queued call runs; the flag lets them share one.
            // showPage clears it too, so if the page has been drawn in the meantime, the queued
            // call finds it false and does nothing.
            m_redrawQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                if (m_redrawQueued) {
                    m_redrawQueued = false;
                    m_redraw->request();
                }
            }, Qt::QueuedConnection);
        }
        return;
    }
    m_redraw->request();
}

// Works the flows out afresh from the state, independently of the m_todayFlows kept for the
// drawing.
DashboardScreen::TodayFlows DashboardScreen::todayFlows() const
{
    return flowsFrom(dashboard_figures::movementsOfDay(m_state.walletTransactions, currencyView(), core::Clock::now().date()));
}

// Expects movements already limited to one day and to the currency of currencyView, as
// movementsOfDay returns them; it checks neither. The balance is taken from the wallets of that
// currency and not from the movements.
DashboardScreen::TodayFlows DashboardScreen::flowsFrom(const QList<WalletTransaction> &today) const
{
    TodayFlows flows;
    const QString view = currencyView();
    // Stored base amounts; exchanges count, transfers between the wallets do not.
    for (const WalletTransaction &movement : today) {
        // The sign decides the side, and outflow is gathered as a positive sum. Movements of +100
        // (sale), -30 (expense) and -50 (transfer_out) give an inflow of 100 and an outflow of 30,
        // because the transfer merely moves money between wallets.
        if (movement.amount > 0 && movement.type != QLatin1String("transfer_in"))
            flows.inflow += movement.amount;
        else if (movement.amount < 0 && movement.type != QLatin1String("transfer_out"))
            flows.outflow -= movement.amount;
    }
    for (const WalletAccount &wallet : m_state.wallets) {
        // A wallet without an id has no stored balance to look up and is passed over; an id
        // without an entry adds 0. The balances are base values at historical rates, so a change
        // of today's rate does not alter this sum.
        if (wallet.currency == view && wallet.id)
            flows.balanceInView += m_state.walletHistoricalBaseBalances.value(*wallet.id);
    }
    return flows;
}

// Runs the whole closing: figures, dialog, writing, reload and message. dialog.exec spins an event
// loop of its own, in which further clicks can arrive, so m_closing keeps a second closing from
// starting. Each way out that leaves the screen alive has to reset it.
void DashboardScreen::_closeBusinessDay()
{
    if (m_closing)
        return;
    m_closing = true;
    QPointer<DashboardScreen> self(this);
    // Copied before the dialog opens, so the dialog and the closing message use the same language
    // even if it is changed meanwhile.
    const QString language = m_state.language();
    try {
        // The book cash comes from the snapshot; a snapshot that cannot be read ends the flow here
        // with its message.
        if (m_snapshotState != SnapshotState::loaded) {
            m_snapshot = m_state.database.getExecutiveAccountingSnapshot();
            m_snapshotState = SnapshotState::loaded;
        }
        const double bookCash = number(m_snapshot, "cash");
        // The moment is taken once and used for both the confirmation phrase and closeBusinessDay.
        // A dialog left open past midnight thus still closes the day that it names.
        const QDateTime moment = core::Clock::now();
        // The first ten characters of the ISO text are its date, yyyy-MM-dd.
        const QString businessDate = core::isoLocal(moment).left(10);
        const QString expected = QStringLiteral("CLOSE DAY ") + businessDate;

        BusinessDayCloseDialog dialog(language, expected, bookCash, window());
        // An optional hook that gets the open dialog. The zero timer fires inside the event loop
        // of exec, when the dialog is already running; a direct call here would come too early.
        // With the dialog as context the timer ends with it.
        if (onCloseDialogShown)
            QTimer::singleShot(0, &dialog, [this, &dialog] { onCloseDialogShown(dialog); });
        const bool confirmed = dialog.exec() == QDialog::Accepted;
        // The screen may have been destroyed while the dialog was open. Nothing of it may be
        // touched before this test.
        if (!self)
            return;
        if (!confirmed) {
            // This return skips the reset at the end of the method, so the guard is released here.
            // Without it the button would do nothing after one cancelled dialog.
            m_closing = false;
            return;
        }
        // The name the closing is recorded under. An owner name that is empty or blank is replaced
        // by the program's stored word for the manager, so the record is not left without an
        // actor.
        QString actor = m_state.ownerName.trimmed();
        if (actor.isEmpty())
            actor = ZeltoStoredWords::word::manager;
        // The expected phrase is passed instead of the typed one, because the dialog is accepted
        // only when the two match. If this throws, the reload and the success message are skipped
        // and the catch below shows the error.
        m_state.database.closeBusinessDay(actor, expected, moment, dialog.reason(), dialog.countedCash());
        _refreshDashboard();
        const QString closed = ZeltoI18n::pick(u8("ڕۆژەکە پشکنرا و بە سەرکەوتوویی داخرا."), u8("تمت مراجعة اليوم وإقفاله بنجاح."),
                                               u8("روز بررسی و با موفقیت بسته شد."),
                                               u8("Business day verified and closed successfully."),
                                               u8("İş günü doğrulandı ve başarıyla kapatıldı."), language);
        if (self)
            MessageBar::showRaw(this, closed, false);
    } catch (const std::exception &error) {
        if (self)
            MessageBar::showRaw(this, ZeltoServiceMessages::forPerson(error), true);
    }
    // self is tested once more because the reload above may have run code that removes the screen.
    if (self)
        m_closing = false;
}

// The page is made once; every later drawing shows the state, the language and the theme in the
// same widgets.
void DashboardScreen::buildPage()
{
    auto *page = new QWidget(m_scroll->viewport());
    page->setObjectName(QStringLiteral("dashboardPage"));
    m_page = page;
    m_content = new QVBoxLayout(page);
    m_content->setContentsMargins(16, 16, 16, 24);
    m_content->setSpacing(12);
    live::newDrawing();
    // The figures have to be ready before the panels are made: addWalletOverview hands the base
    // total and m_walletCurrency to widgets as it creates them. walletCurrency, called in there,
    // also makes sure that currency is one the language offers.
    readFigures();
    // The order of these calls is the order of the panels from top to bottom. One dependency is
    // hidden in it: addQuickActions creates the cards that addStateCards places, so it must stay
    // ahead of it.
    addHeader();
    addDeck();
    addPulse();
    addWalletOverview();
    addExecutiveBrief();
    addLiveStatusStrip();
    addTodayOverview();
    addQuickActions();
    addKpis();
    addAnalytics();
    addAttentionCentre();
    addStateCards();
    addRecentInvoices();
    m_content->addStretch(1);
    // The page is handed over once its layout is filled; from here on the scroll area owns it.
    m_scroll->setWidget(page);
    drawn();
}

void DashboardScreen::readFigures()
{
    // Today's movements are those of the state's list (its newest movements), found once per drawing.
    const QDate today = core::Clock::now().date();
    // The two summaries need separate lists, since the dashboard's currency and the wallet
    // overview's currency are chosen independently. Both use the same date, so a drawing at
    // midnight does not mix two days.
    m_todayFlows = flowsFrom(dashboard_figures::movementsOfDay(m_state.walletTransactions, currencyView(), today));
    const QString walletView = walletCurrency();
    // This result replaces the contents of m_walletSummary in place. The wallet panel holds a
    // pointer to the member and so reads the new figures at the next drawing.
    m_walletSummary = dashboard_figures::walletSummary(m_state.wallets, m_state.walletBalances, m_state.walletHistoricalBaseBalances,
                                                       dashboard_figures::movementsOfDay(m_state.walletTransactions, walletView, today),
                                                       walletView);
}

// Notes the language and theme the page was last drawn with. onStateChanged compares against these
// to see whether a change has to wait for the shell, so a field added to that comparison has to be
// set here as well.
void DashboardScreen::drawn()
{
    m_drawnLanguage = ZeltoI18n::language();
    m_drawnLightTheme = isLightTheme;
    m_drawnTheme = m_state.themeMode;
    m_page->setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
}

void DashboardScreen::showPage()
{
    // This drawing covers whatever a queued one would have shown, so the queued call is cancelled
    // by clearing its flag.
    m_redrawQueued = false;
    live::newDrawing();
    readFigures();
    drawn();
    // Comes last, because the registered functions read the figures and the wallet currency
    // settled by readFigures above.
    live_part::showAll(m_page);
}

void DashboardScreen::addHeader()
{
    auto *header = new QHBoxLayout;
    auto *logo = new ZeltoBrandLogo(38, false, m_state.businessLogoData, m_state.shopName, m_page);
    logo->setObjectName(QStringLiteral("dashboardLogo"));
    live_part::add(logo, [this, logo] { logo->setBusiness(m_state.businessLogoData, m_state.shopName); });
    header->addWidget(logo, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // One line, cut with an ellipsis at the width the header gives it (again as the page is
    // resized), the whole name on hover.
    auto *shop = new Text(std::function<QString()>([this] { return m_state.shopName; }), m_page);
    shop->setObjectName(QStringLiteral("dashboardShopName"));
    shop->setElided(true);
    live_part::add(shop, [shop] {
        shop->retranslate();
        live::paint(shop, QColor(), 16, true);
    });
    titles->addWidget(shop);
    QLabel *caption = live::label(m_page, [] { return dashboard_figures::headerCaption(core::Clock::now().date()); },
                                  [] { return ZeltoColors::muted; });
    caption->setObjectName(QStringLiteral("dashboardDateCaption"));
    titles->addWidget(caption);
    header->addLayout(titles, 1);

    auto *bell = new QToolButton(m_page);
    bell->setObjectName(QStringLiteral("dashboardNotifications"));
    bell->setFixedSize(42, 42);
    bell->setIconSize(QSize(22, 22));
    bell->setStyleSheet(QStringLiteral("QToolButton#dashboardNotifications { border-radius: 21px; border: 1px solid %1; }")
                            .arg(tinted(ZeltoColors::accent, 0.5).name(QColor::HexArgb)));
    // The red pill over the button's top end corner; the count reads left to right.
    auto *badge = new QLabel(bell);
    badge->setObjectName(QStringLiteral("dashboardNotificationBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setLayoutDirection(Qt::LeftToRight);
    // The badge lies on top of the bell. Without this attribute a click on the red pill would land
    // on the label and not open the notifications.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The red is deepened just enough for the white count to read.
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 0 4px; font-size: 10px; font-weight: 700;")
                             .arg(ZeltoContrast::fillUnder(ZeltoColors::error).name()));
    live_part::add(bell, [this, bell, badge] {
        icons::setButtonIcon(bell, glyph::notifications, report_ui::ink(ZeltoColors::accent), 22);
        const QString text = dashboard_figures::badgeText(m_state.notificationBadgeCount());
        // The isolates keep the text in one piece, so that "99+" does not turn into "+99" on a
        // right-to-left page. An empty text stays empty, without isolates around it, and hides the
        // badge below.
        badge->setText(text.isEmpty() ? text
                                      : QChar(format::kLeftToRightIsolate) + text + QChar(format::kPopDirectionalIsolate));
        badge->setVisible(!text.isEmpty());
        bell->setAccessibleDescription(text);
        // The badge takes its new size before it is moved, because the position on a left-to-right
        // page depends on its width.
        badge->adjustSize();
        // Move positions are not mirrored, so the end side is worked out by hand: x = 0 on a
        // right-to-left page, otherwise the button's width less the badge's. A badge 20 wide on
        // the 42 wide bell goes to x = 22; one wider than the bell would give a negative x and is
        // held at 0.
        const int end = ZeltoI18n::isRtl() ? 0 : bell->width() - badge->width();
        badge->move(std::clamp(end, 0, bell->width()), 0);
        badge->raise();
    });
    connect(bell, &QToolButton::clicked, this, [this] { openNotificationsRequested(); });
    header->addWidget(bell, 0, Qt::AlignVCenter);

    auto *secured = new QFrame(m_page);
    secured->setObjectName(QStringLiteral("dashboardPrivatePill"));
    secured->setStyleSheet(QStringLiteral("QFrame#dashboardPrivatePill { background: %1; border-radius: 12px; }")
                               .arg(tinted(ZeltoColors::green, 0.16).name(QColor::HexArgb)));
    auto *pillRow = new QHBoxLayout(secured);
    pillRow->setContentsMargins(8, 4, 10, 4);
    pillRow->setSpacing(4);
    pillRow->addWidget(live::icon(secured, 16, glyph::verified, ZeltoColors::green));
    pillRow->addWidget(live::kurdish(QStringLiteral("PRIVATE"), secured, ZeltoColors::green, 0, true));
    header->addWidget(secured, 0, Qt::AlignVCenter);
    m_content->addLayout(header);

    addTicker();
    addCommandHero();

    // Currency control.
    QVBoxLayout *column = nullptr;
    QFrame *control = live::card(m_page, &column);
    control->setObjectName(QStringLiteral("currencyControl"));
    auto *row = new QHBoxLayout;
    row->addWidget(live::icon(control, 22, glyph::payments, ZeltoColors::accent));
    auto *texts = new QVBoxLayout;
    texts->addWidget(live::kurdish(QStringLiteral("دراوی پیشاندانی داشبۆرد"), control, {}, 0, true));
    texts->addWidget(live::kurdish(QStringLiteral("تەنها پیشاندان دەگۆڕێت؛ حسابات و دەفتەری گشتی ناگۆڕێن."), control, ZeltoColors::muted));
    row->addLayout(texts, 1);
    auto *selector = new ProfessionalCurrencySelector(m_state.language(), currencyView(),
                                                      [this](const QString &code) { _changeDashboardCurrency(code); }, control);
    // The selector is given currencyView and not m_displayCurrency, so it names the currency the
    // amounts are really drawn in when the stored choice is not offered by the language.
    live_part::add(selector, [this, selector] { selector->setChoice(m_state.language(), currencyView()); });
    row->addWidget(selector);
    column->addLayout(row);
    m_content->addWidget(control);
}

void DashboardScreen::addTicker()
{
    auto *ticker = new ProfessionalAdvertisementTicker(m_state.language(), m_state.shopName, m_state.businessTagline,
                                                       m_state.businessServices, m_page);
    ticker->setObjectName(QStringLiteral("dashboardTicker"));
    // The desktop's wish for still pictures holds it still, now and whenever the desktop changes it.
    MotionPreference &motion = MotionPreference::instance();
    ticker->setReduceMotion(motion.reduceMotion());
    // The ticker is the receiver, so the connection ends with it although the motion preference
    // object lives on.
    connect(&motion, &MotionPreference::changed, ticker, &ProfessionalAdvertisementTicker::setReduceMotion);
    live_part::add(ticker, [this, ticker] {
        ticker->setFields(m_state.language(), m_state.shopName, m_state.businessTagline, m_state.businessServices);
    });
    m_content->addWidget(ticker);
}

void DashboardScreen::addCommandHero()
{
    QVBoxLayout *column = nullptr;
    QFrame *hero = live::card(m_page, &column, [] { return ZeltoColors::accent; });
    hero->setObjectName(QStringLiteral("commandHero"));
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(live::label(hero, [] { return ZeltoI18n::translate(QStringLiteral("ZELTO  •  BUSINESS COMMAND CENTER")); },
                                  [] { return ZeltoColors::accent; }, 0, true));
    titles->addWidget(live::kurdish(QStringLiteral("ڕێکخەری زیرەکی کاروبارەکەت"), hero, {}, 15, true));
    titles->addWidget(live::kurdish(QStringLiteral("حسابداری • کۆگا • POS • ڕاپۆرت"), hero, ZeltoColors::muted));
    top->addLayout(titles, 1);
    top->addWidget(live::icon(hero, 30, glyph::verified, ZeltoColors::accent));
    column->addLayout(top);

    auto *rates = new QToolButton(hero);
    rates->setObjectName(QStringLiteral("heroRateStrip"));
    rates->setAutoRaise(true);
    rates->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    live_part::add(rates, [this, rates] {
        icons::setButtonIcon(rates, glyph::exchange, report_ui::ink(ZeltoColors::accent), 18);
        rates->setText(heroRateText(m_state.language(), m_state.tomanPerUsd, m_state.usdRate));
    });
    // clicked is declared in QAbstractButton, so the QPushButton spelling also fits this tool
    // button.
    connect(rates, &QPushButton::clicked, this, [this] { openPageRequested(6); });
    auto *rateRow = new QHBoxLayout;
    rateRow->addWidget(rates, 1);
    rateRow->addWidget(live::icon(hero, 18, [] { return glyph::chevron; },
                                  [] { return QColor(ZeltoColors::muted); }));
    column->addLayout(rateRow);

    // Today's sales on a green-tinted line with a lightning mark.
    auto *salesLine = new QFrame(hero);
    salesLine->setObjectName(QStringLiteral("heroTodaySalesLine"));
    salesLine->setStyleSheet(QStringLiteral("QFrame#heroTodaySalesLine { background: %1; border-radius: 10px; }")
                                 .arg(tinted(ZeltoColors::green, 0.14).name(QColor::HexArgb)));
    auto *salesRow = new QHBoxLayout(salesLine);
    salesRow->setContentsMargins(10, 6, 10, 6);
    salesRow->addWidget(live::icon(salesLine, 18, glyph::bolt, ZeltoColors::green));
    // The amount is isolated from the right-to-left caption, and both are fetched at each drawing,
    // so the line follows the language, the rates and the chosen currency.
    QLabel *sales = live::label(salesLine, [this] {
        return ZeltoI18n::translate(QStringLiteral("فرۆشتنی ئەمڕۆ:")) + QLatin1Char(' ')
               + report_ui::isolate(dual(m_state.totals.value(QStringLiteral("todayRevenue"))));
    }, [] { return ZeltoColors::green; }, 0, true);
    sales->setObjectName(QStringLiteral("heroTodaySales"));
    salesRow->addWidget(sales, 1);
    column->addWidget(salesLine);

    auto *buttons = new QHBoxLayout;
    QPushButton *sale = purchasing_kit::button(QStringLiteral("فرۆشتنی نوێ"), hero, "heroNewSale", glyph::sale, true);
    connect(sale, &QPushButton::clicked, this, [this] { openPageRequested(1); });
    QPushButton *purchase = purchasing_kit::button(QStringLiteral("کڕینی نوێ"), hero, "heroNewPurchase", glyph::cart);
    connect(purchase, &QPushButton::clicked, this, [this] { openPageRequested(2); });
    buttons->addWidget(sale, 1);
    buttons->addWidget(purchase, 1);
    column->addLayout(buttons);
    m_content->addWidget(hero);
}

void DashboardScreen::addExecutiveBrief()
{
    // The key is looked up when the closure is called, not here, so the parts below show the
    // totals as of the drawing. A key the totals do not hold gives 0.
    const auto totals = [this](const char *key) { return m_state.totals.value(QString::fromLatin1(key)); };
    // A net of exactly 0 counts as profitable, so a day without any sales shows the positive
    // wording and colour.
    const auto profitable = [totals] { return totals("todayNet") >= 0; };
    QVBoxLayout *column = nullptr;
    QFrame *brief = live::card(m_page, &column);
    brief->setObjectName(QStringLiteral("executiveBrief"));
    auto *row = new QHBoxLayout;
    // The ring is filled to the margin, with the margin as a whole percent inside.
    auto *gauge = new RingGauge(brief);
    gauge->setObjectName(QStringLiteral("briefMargin"));
    live_part::add(gauge, [gauge, totals, profitable] {
        // The ring takes the exact share while the text is rounded: a margin of 24.6 fills 0.246
        // of the ring and reads "25%". On a loss the margin is 0 and the ring is empty; the orange
        // colour, taken from the sign of the net, tells it apart from a day that broke even.
        const double margin = dashboard_figures::margin(totals("todayNet"), totals("todayRevenue"));
        gauge->setValue(margin / 100, QString::number(std::lround(margin)) + QLatin1Char('%'),
                        profitable() ? ZeltoColors::green : ZeltoColors::orange);
    });
    row->addWidget(gauge);
    auto *texts = new QVBoxLayout;
    texts->addWidget(live::label(brief, [] { return ZeltoI18n::translate(QStringLiteral("EXECUTIVE PERFORMANCE")); },
                                 [] { return ZeltoColors::accent; }, 0, true));
    Text *headline = live::kurdish([profitable] {
        return profitable() ? QStringLiteral("کاروبارەکەت بە ئاراستهی قازانج دەڕوات") : QStringLiteral("خەرجییەکان پێویستیان بە چاودێرییە");
    }, brief, {}, 0, true);
    headline->setObjectName(QStringLiteral("briefHeadline"));
    texts->addWidget(headline);
    // The summary line is worded per language as a whole.
    QLabel *summary = live::label(brief, [this, totals] {
        // The two amounts are isolated one by one, because they stand between words that may run
        // from right to left, and the separator would otherwise join the digits on either side.
        const QString profit = report_ui::isolate(dual(totals("todayNet")));
        const QString debt = report_ui::isolate(dual(totals("due")));
        return ZeltoI18n::pick(QStringLiteral("قازانج "), QStringLiteral("الربح "), QStringLiteral("سود "), QStringLiteral("Profit "), QStringLiteral("Kâr "),
                               m_state.language())
               + profit
               + ZeltoI18n::pick(QStringLiteral("  •  قەرز "), QStringLiteral("  •  الدين "), QStringLiteral("  •  بدهی "),
                                 QStringLiteral("  •  Debt "), QStringLiteral("  •  Borç "), m_state.language())
               + debt;
    }, [] { return ZeltoColors::muted; });
    summary->setObjectName(QStringLiteral("briefSummary"));
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    row->addWidget(live::icon(brief, 26, glyph::analytics, ZeltoColors::accent));
    column->addLayout(row);
    m_content->addWidget(brief);
}

void DashboardScreen::addLiveStatusStrip()
{
    const auto totals = [this](const char *key) { return m_state.totals.value(QString::fromLatin1(key)); };
    const auto attention = [totals] { return dashboard_figures::needsAttention(totals("lowStock"), totals("due")); };
    // The frame, the dot and the wording all derive from the one attention test, so they cannot
    // contradict each other.
    const auto tone = [attention] { return attention() ? ZeltoColors::orange : ZeltoColors::green; };
    QVBoxLayout *column = nullptr;
    QFrame *strip = live::card(m_page, &column, tone);
    strip->setObjectName(QStringLiteral("liveStatusStrip"));
    auto *row = new QHBoxLayout;
    row->addWidget(live::label(strip, [] { return QStringLiteral("●"); }, tone, 0, true));
    Text *state = live::kurdish([attention] {
        return attention() ? QStringLiteral("چاودێری پێویستە") : QStringLiteral("هەموو کردارەکان بە ئاسایی بەڕێوەدەچن");
    }, strip, {}, 0, true);
    state->setObjectName(QStringLiteral("liveStatusText"));
    row->addWidget(state, 1);
    QLabel *count = live::label(strip, [totals] {
        return report_ui::isolate(format::money(totals("invoices"))) + QLatin1Char(' ') + ZeltoI18n::translate(QStringLiteral("وەسڵ"));
    }, [] { return ZeltoColors::muted; });
    count->setObjectName(QStringLiteral("liveStatusInvoices"));
    // The count has room only in a strip wider than 350 (the strip spans the page's content).
    live_part::add(count, [this, count] { count->setVisible(contentWidth() > 350); });
    row->addWidget(count);
    QLabel *chip = live::label(strip, [this, totals] { return report_ui::isolate(dual(totals("due"))); },
                               [] { return ZeltoColors::orange; }, 0, true);
    chip->setObjectName(QStringLiteral("liveStatusDue"));
    // The limit is the one in needsAttention, so the debt chip does not appear on a green strip.
    live_part::add(chip, [chip, totals] { chip->setVisible(totals("due") > 0.01); });
    row->addWidget(chip);
    column->addLayout(row);
    m_content->addWidget(strip);
}

void DashboardScreen::addAttentionCentre()
{
    const auto totals = [this](const char *key) { return m_state.totals.value(QString::fromLatin1(key)); };
    QVBoxLayout *column = nullptr;
    QFrame *centre = live::card(m_page, &column);
    centre->setObjectName(QStringLiteral("attentionCentre"));
    auto *head = new QHBoxLayout;
    head->addWidget(live::icon(centre, 22, glyph::lightbulb, ZeltoColors::accent));
    head->addWidget(live::kurdish(QStringLiteral("ناوەندی چاودێری زیرەکی"), centre, {}, 0, true), 1);
    column->addLayout(head);
    // A row carries functions for its value and colour and not finished results, since both must
    // follow the totals at each drawing.
    struct Row
    {
        const char *name;
        QString label;
        live::Words value;
        live::Hue color;
        char16_t icon;
    };
    const QList<Row> rows = {
        {"attentionProfit", QStringLiteral("ڕێژەی قازانج"),
         [totals] { return QString::number(std::lround(dashboard_figures::margin(totals("todayNet"), totals("todayRevenue")))) + QLatin1Char('%'); },
         [] { return ZeltoColors::green; }, glyph::trendUp},
        {"attentionDue", QStringLiteral("پارەی پێویستی وەرگرتن"), [this, totals] { return report_ui::isolate(dual(totals("due"))); },
         [totals] { return totals("due") > 0 ? ZeltoColors::orange : ZeltoColors::green; }, glyph::payments},
        {"attentionStock", QStringLiteral("ئاگاداری کۆگا"),
         [totals] {
             const double lowStock = totals("lowStock");
             return lowStock > 0 ? report_ui::isolate(format::money(lowStock)) + QLatin1Char(' ') + ZeltoI18n::translate(QStringLiteral("جۆر کاڵا کەمە"))
                                 : ZeltoI18n::translate(QStringLiteral("هەموو کۆگا بەردەستە"));
         },
         [totals] { return totals("lowStock") > 0 ? ZeltoColors::orange : ZeltoColors::green; }, glyph::inventory},
    };
    for (const Row &entry : rows) {
        // Each row on a ground tinted with its colour.
        auto *ground = new QFrame(centre);
        ground->setObjectName(QStringLiteral("attentionRow"));
        // The colour function is copied into the closure. rows is a local list, and a reference to
        // entry would dangle once this method returns, while the closure goes on being called at
        // later drawings.
        live_part::add(ground, [ground, color = entry.color] {
            live_part::setSheet(ground, QStringLiteral("QFrame#attentionRow { background: %1; border-radius: 10px; }")
                                            .arg(tinted(color(), 0.1).name(QColor::HexArgb)));
        });
        auto *line = new QHBoxLayout(ground);
        line->setContentsMargins(10, 6, 10, 6);
        line->addWidget(live::icon(ground, 18, [icon = entry.icon] { return icon; }, entry.color));
        line->addWidget(live::kurdish(entry.label, ground, ZeltoColors::muted), 1);
        QLabel *value = live::label(ground, entry.value, entry.color, 0, true);
        value->setObjectName(QString::fromLatin1(entry.name));
        line->addWidget(value);
        column->addWidget(ground);
    }
    m_content->addWidget(centre);
}

void DashboardScreen::addDeck()
{
    const auto totals = [this](const char *key) { return m_state.totals.value(QString::fromLatin1(key)); };
    const auto language = [this] { return m_state.language(); };
    // The pill, the net tile and its colour share this test; 0 counts as positive.
    const auto positive = [totals] { return totals("todayNet") >= 0; };
    QVBoxLayout *column = nullptr;
    QFrame *deck = live::card(m_page, &column);
    deck->setObjectName(QStringLiteral("controlDeck"));
    auto *header = new QHBoxLayout;
    header->addWidget(live::icon(deck, 24, glyph::dashboard, ZeltoColors::accent));
    auto *titles = new QVBoxLayout;
    titles->addWidget(live::kurdish(QStringLiteral("ناوەندی کۆنترۆڵ و بەڕێوەبردن"), deck, {}, 12, true));
    titles->addWidget(live::kurdish(QStringLiteral("فرۆشتن، قازانج، کۆگا و هەڵسوکەوتی دارایی لە یەک شوێن."), deck, ZeltoColors::muted));
    header->addLayout(titles, 1);
    QLabel *pill = live::label(deck, [positive] { return ZeltoI18n::translate(positive() ? QStringLiteral("LIVE") : QStringLiteral("WATCH")); },
                               [positive] { return positive() ? ZeltoColors::green : ZeltoColors::error; }, 0, true);
    pill->setObjectName(QStringLiteral("deckPill"));
    header->addWidget(pill);
    column->addLayout(header);

    // The shared catalogue words these captions differently elsewhere ("Outstanding debt",
    // "Stock value"): the deck's own words are chosen per language here.
    const auto outstanding = [language] {
        return ZeltoI18n::pick(QStringLiteral("قەرزی ماوە"), QStringLiteral("الديون المستحقة"), QStringLiteral("بدهی باقیمانده"),
                               QStringLiteral("Outstanding"), QStringLiteral("Kalan borç"), language());
    };
    const auto stock = [language] {
        return ZeltoI18n::pick(QStringLiteral("بەهای کۆگا"), QStringLiteral("قيمة المخزون"), QStringLiteral("ارزش موجودی"),
                               QStringLiteral("Inventory value"), QStringLiteral("Stok değeri"), language());
    };
    QList<QWidget *> tiles;
    auto *salesTile = valueTile(deck, [this, totals] { return dual(totals("todayRevenue")); }, [] { return ZeltoColors::blue; },
                                [] { return tr_(QStringLiteral("فرۆشتنی ئەمڕۆ")); });
    salesTile->setObjectName(QStringLiteral("deckTodaySales"));
    tiles << salesTile;
    // Today's net profit, named with its day: the month's stands in the accounting pulse below.
    auto *netTile = valueTile(deck, [this, totals] { return dual(totals("todayNet")); },
                              [positive] { return positive() ? ZeltoColors::green : ZeltoColors::error; }, [] {
                                  const QDate today = core::Clock::now().date();
                                  return tr_(QStringLiteral("قازانجی پاک")) + QStringLiteral(" • ") + report_ui::windowCaption(today, today);
                              });
    netTile->setObjectName(QStringLiteral("deckTodayNet"));
    tiles << netTile;
    auto *dueTile = valueTile(deck, [this, totals] { return dual(totals("due")); }, [] { return ZeltoColors::orange; }, outstanding);
    dueTile->setObjectName(QStringLiteral("deckOutstanding"));
    tiles << dueTile;
    tiles << valueTile(deck, [this, totals] { return dual(totals("stockValue")); },
                       [totals] { return totals("lowStock") <= 0 ? ZeltoColors::purple : ZeltoColors::orange; },
                       [totals, stock, language] {
                           // Low stock is read once and chooses the wording: at 0 the badge is the
                           // word for a good state, at 3 it is "3" followed by the word for low.
                           // The tile's colour above switches at the same point.
                           const double lowStock = totals("lowStock");
                           const QString badge = lowStock <= 0 ? ZeltoI18n::pick(QStringLiteral("باشە"), QStringLiteral("جيد"), QStringLiteral("خوب"),
                                                                                 QStringLiteral("healthy"), QStringLiteral("iyi"), language())
                                                               : countText(lowStock) + QLatin1Char(' ') + tr_(QStringLiteral("کەم"));
                           return stock() + QStringLiteral(" • ") + badge;
                       });
    // Two or four columns for four tiles, so no row is left half filled. The measure is the width
    // of the whole screen here, not contentWidth.
    live::grid(column, tiles, [this] { return width() >= 720 ? 4 : 2; });

    struct Action
    {
        char16_t icon;
        live::Words label;
        // The number goes to openPageRequested as it is. The same numbers are used by other
        // buttons in this file, such as 1 and 2 in the hero, 13 for the wallets and 16 for
        // accounting, so renumbering the pages touches them all.
        int page;
    };
    // Returns a function that picks the word when it is called, so the caption follows a change of
    // language. The helper of the same name in addPulse returns the finished text instead; the two
    // cannot be exchanged. Copying the char pointers is enough, as they point to string literals.
    const auto literal = [language](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
        return [=] { return ZeltoI18n::pick(u8(ku), u8(ar), u8(fa), u8(en), u8(tr), language()); };
    };
    const QList<Action> actions = {
        {glyph::sale, [] { return tr_(QStringLiteral("فرۆشتن")); }, 1},
        {glyph::cart, literal("کڕین", "الشراء", "خرید", "Purchase", "Satın alma"), 2},
        // Captions carry their own Turkish word: the Kurdish one also names counts ("3 fatura").
        {glyph::receipt,
         [literal, totals] {
             // The second pair of brackets matters: literal gives back a function, and calling it
             // yields the word for this drawing.
             return literal("وەسڵ", "الفواتير", "فاکتورها", "Invoices", "Faturalar")() + QStringLiteral(" • ")
                    + report_ui::isolate(countText(totals("invoices")));
         },
         5},
        {glyph::analytics, literal("ڕاپۆرت", "التقارير", "گزارشها", "Reports", "Raporlar"), 9},
        {glyph::wallet, literal("صندوق", "الصناديق", "کیف پول", "Wallets", "Kasalar"), 13},
        {glyph::accounting, literal("حسابداری", "المحاسبة", "حسابداری", "Accounting", "Muhasebe"), 16},
    };
    // The chips wrap onto a second row where the width runs out (a narrow window, longer words).
    auto *chips = new form_ui::FlowRow(deck);
    chips->setObjectName(QStringLiteral("deckActions"));
    for (const Action &action : actions) {
        auto *button = new QPushButton(chips);
        icons::setButtonIcon(button, action.icon, ZeltoColors::inkOnAccent, 18);
        button->setObjectName(QStringLiteral("deckAction_%1").arg(action.page));
        live_part::add(button, [button, label = action.label] {
            const QString text = label();
            if (button->text() != text)
                button->setText(text);
        });
        // Copied out of the loop variable, because the click handler outlives the local list of
        // actions.
        const int page = action.page;
        connect(button, &QPushButton::clicked, this, [this, page] { openPageRequested(page); });
        chips->add(button);
    }
    column->addWidget(chips);
    m_content->addWidget(deck);
}

// Makes three cards for the same place on the page: loading, failed and the accounting figures
// themselves. All three exist from the start and one of them is shown according to
// m_snapshotState, so the closures of the figures card must cope with an empty snapshot.
void DashboardScreen::addPulse()
{
    const auto language = [this] { return m_state.language(); };
    // Returns the text for the present language at once, so it has to be called inside a function
    // that runs at each drawing. Called while the page is being made, it would fix the language of
    // that moment.
    const auto literal = [language](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
        return ZeltoI18n::pick(u8(ku), u8(ar), u8(fa), u8(en), u8(tr), language());
    };
    // While the snapshot loads.
    QVBoxLayout *pendingColumn = nullptr;
    QFrame *pending = live::card(m_page, &pendingColumn);
    pending->setObjectName(QStringLiteral("pulsePending"));
    pending->setFixedHeight(154);
    auto *progress = new QProgressBar(pending);
    progress->setObjectName(QStringLiteral("pulseProgress"));
    // A range from 0 to 0 turns the progress bar into a busy indicator, as the load reports no
    // steps.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(140, 6);
    pendingColumn->addStretch(1);
    pendingColumn->addWidget(progress, 0, Qt::AlignCenter);
    pendingColumn->addStretch(1);
    m_content->addWidget(pending);

    // When it could not be read.
    QVBoxLayout *failedColumn = nullptr;
    QFrame *failed = live::card(m_page, &failedColumn, [] { return ZeltoColors::error; });
    failed->setObjectName(QStringLiteral("pulseFailed"));
    auto *failedRow = new QHBoxLayout;
    failedRow->addWidget(live::icon(failed, 24, glyph::warning, ZeltoColors::error));
    failedRow->addWidget(live::kurdish(QStringLiteral("پوختەی حسابداری بارنەبوو؛ داتای پێشوو پارێزراوە."), failed, ZeltoColors::error, 0, true), 1);
    auto *review = new QPushButton(failed);
    live_part::add(review, [review, literal] { review->setText(literal("پشکنین", "مراجعة", "بررسی", "Review", "İncele")); });
    connect(review, &QPushButton::clicked, this, [this] { openPageRequested(16); });
    failedRow->addWidget(review);
    failedColumn->addLayout(failedRow);
    m_content->addWidget(failed);

    // A pointer to the member and not a copy of the map: landSnapshot replaces the contents, and
    // the closures below then read the new figures through the same address. A copy would stay at
    // the empty map of the first drawing.
    const QVariantMap *s = &m_snapshot;
    const auto value = [s](const char *key) { return number(*s, key); };
    // A missing entry reads as false, so without a snapshot the books count as not balanced and
    // the day as not ready to close.
    const auto balanced = [s] { return s->value(QStringLiteral("ledger_balanced")).toBool(); };
    const auto ready = [s] { return s->value(QStringLiteral("daily_close_ready")).toBool(); };
    QVBoxLayout *column = nullptr;
    QFrame *pulse = live::card(m_page, &column, [balanced] { return balanced() ? ZeltoColors::green : ZeltoColors::error; });
    pulse->setObjectName(QStringLiteral("accountingPulse"));
    // The three cards are switched by a single function, so that exactly one is visible for each
    // of the pending, failed and loaded states.
    live_part::add(pending, [this, pending, failed, pulse] {
        pending->setVisible(m_snapshotState == SnapshotState::pending);
        failed->setVisible(m_snapshotState == SnapshotState::failed);
        pulse->setVisible(m_snapshotState == SnapshotState::loaded);
    });

    auto *header = new QHBoxLayout;
    header->addWidget(live::icon(pulse, 24, glyph::accounting, ZeltoColors::accent));
    auto *titles = new QVBoxLayout;
    titles->addWidget(live::kurdish(QStringLiteral("ناوەندی بڕیاردانی دارایی"), pulse, {}, 12, true));
    titles->addWidget(live::kurdish(QStringLiteral("ژمارە پشتڕاستکراوەکانی دەفتەری گشتی • ئەم مانگە"), pulse, ZeltoColors::muted));
    // The days the month's figures cover: from the first of the month to today.
    QLabel *window = live::label(pulse, [] {
        const QDate today = core::Clock::now().date();
        // The month is always shown from its first day up to today, not to its last day.
        return report_ui::windowCaption(QDate(today.year(), today.month(), 1), today);
    }, [] { return ZeltoColors::muted; });
    window->setObjectName(QStringLiteral("pulseWindow"));
    titles->addWidget(window);
    header->addLayout(titles, 1);
    QLabel *status = live::label(pulse, [balanced, literal] {
        return balanced() ? literal("هاوسەنگ", "متوازن", "تراز", "Balanced", "Dengede") : tr_(QStringLiteral("پێویستی بە پشکنینە"));
    }, [balanced] { return balanced() ? ZeltoColors::green : ZeltoColors::error; }, 0, true);
    status->setObjectName(QStringLiteral("ledgerStatus"));
    header->addWidget(status);
    auto *open = new QToolButton(pulse);
    liveButtonIcon(open, glyph::openInNew, [] { return report_ui::ink(ZeltoColors::accent); }, 20);
    live_part::add(open, [open] { open->setToolTip(tr_(QStringLiteral("ناوەندی حسابات"))); });
    connect(open, &QToolButton::clicked, this, [this] { openPageRequested(16); });
    header->addWidget(open);
    auto *closeDay = new QToolButton(pulse);
    closeDay->setObjectName(QStringLiteral("closeDayButton"));
    // The snapshot's daily_close_ready decides the icon, the enabled state and the tooltip
    // together. While it is false the button takes no clicks, and the tooltip says that shifts and
    // cash drawers are to be checked first.
    live_part::add(closeDay, [closeDay, ready] {
        icons::setButtonIcon(closeDay, glyph::lockClock, report_ui::ink(ready() ? ZeltoColors::accent : ZeltoColors::muted), 20);
        closeDay->setEnabled(ready());
        closeDay->setToolTip(ready() ? tr_(QStringLiteral("داخستنی ڕۆژ")) : tr_(QStringLiteral("سەرەتا شیفت و قاسەکان پشکنە")));
    });
    connect(closeDay, &QToolButton::clicked, this, [this] { _closeBusinessDay(); });
    header->addWidget(closeDay);
    column->addLayout(header);

    // Month metrics.
    struct Metric
    {
        live::Words label;
        const char *key;
        // Null when the metric has no comparison with the month before; the growth label is then
        // not made.
        const char *growth;
        QColor color;
        // The page that the tile's arrow opens, or -1 for a tile without an arrow.
        int page;
        // Drawn in red below 0 (a loss), in its colour otherwise.
        bool redBelowZero = false;
    };
    const QList<Metric> metrics = {
        {[] { return tr_(QStringLiteral("فرۆشتنی مانگ")); }, "month_sales", "sales_growth_percent", ZeltoColors::blue, -1},
        {[] { return tr_(QStringLiteral("قازانجی پاک")); }, "month_net_profit", "profit_growth_percent", ZeltoColors::green, -1, true},
        {[] { return tr_(QStringLiteral("کاش و صندوق")); }, "cash", nullptr, ZeltoColors::accent, -1},
        // The shared catalogue words these three otherwise ("Stock value", "Customer debt"): the
        // ledger's own words per language.
        {[literal] { return literal("بەهای کۆگا", "قيمة المخزون", "ارزش موجودی", "Inventory value", "Stok değeri"); }, "inventory", nullptr,
         ZeltoColors::purple, -1},
        {[literal] { return literal("قەرزی کڕیار", "ذمم العملاء", "مطالبات مشتری", "Receivables", "Alacaklar"); }, "receivables", nullptr,
         ZeltoColors::orange, 4},
        {[literal] { return literal("قەرزی فرۆشیار", "ذمم الموردين", "بدهی تأمینکننده", "Payables", "Borçlar"); }, "payables", nullptr,
         ZeltoColors::error, 15},
    };
    QList<QWidget *> tiles;
    for (const Metric &metric : metrics) {
        const QColor color = metric.color;
        // color, the key and the flag are copied, since the metrics list is local to this method.
        // The sign is tested at each drawing, so a profit that turns into a loss changes its
        // colour without the tile being made again.
        const auto hue = [color, value, key = metric.key, red = metric.redBelowZero] {
            return red && value(key) < 0 ? ZeltoColors::error : color;
        };
        QFrame *tile = valueTile(pulse, [this, value, key = metric.key] { return dual(value(key)); }, hue, metric.label);
        tile->setObjectName(QStringLiteral("pulse_") + QString::fromLatin1(metric.key));
        // The growth on last month, its sign kept before its digits, green from 0 up, red below.
        if (const char *growth = metric.growth) {
            QLabel *moved = live::label(tile, [value, growth] { return format::decimalPercentText(value(growth), 1, true); },
                                        [value, growth] { return value(growth) >= 0 ? ZeltoColors::green : ZeltoColors::error; },
                                        0, true);
            moved->setObjectName(QStringLiteral("tileGrowth"));
            tile->layout()->addWidget(moved);
        }
        if (metric.page >= 0) {
            auto *go = new QToolButton(tile);
            liveButtonIcon(go, glyph::chevron, [color] { return report_ui::ink(color); }, 18);
            go->setAutoRaise(true);
            go->setObjectName(QStringLiteral("open_%1").arg(metric.page));
            const int page = metric.page;
            connect(go, &QToolButton::clicked, this, [this, page] { openPageRequested(page); });
            tile->layout()->addWidget(go);
        }
        tiles << tile;
    }
    // The six tiles fill rows of 4 and 2 from a width of 1040, 3 and 3 from 560, and three rows of
    // 2 below that.
    live::grid(column, tiles, [this] {
        const int w = width();
        return w >= 1040 ? 4 : w >= 560 ? 3 : 2;
    });

    // Health monitor.
    struct Signal
    {
        live::Words label;
        live::Words value;
        // Decides the mark and its colour and nothing else; the value is shown either way.
        std::function<bool()> ok;
    };
    // money, percent and count each turn a snapshot key into a function that formats its present
    // value. The keys are string literals, so keeping the bare pointer is enough.
    const auto money = [this, value](const char *key) { return [this, value, key] { return dual(value(key)); }; };
    const auto percent = [value](const char *key) { return [value, key] { return percentText(value(key)); }; };
    const auto count = [value](const char *key) { return [value, key] { return countText(value(key)); }; };
    // The comparison with 0 is exact because these entries are counts. A count that is missing
    // reads as 0 and passes.
    const auto none = [value](const char *key) { return [value, key] { return value(key) == 0; }; };
    // Each entry has its own rule for passing. The overdue share passes up to and including 25
    // percent, so 25.0 gets the check mark and 25.1 the warning. The two monthly return counts
    // have a rule that is always true, as they inform without judging.
    const QList<Signal> signalList = {
        {[] { return tr_(QStringLiteral("هاوکێشەی حسابات")); },
         [this, value, literal] {
             const double equation = value("accounting_equation_difference");
             // A difference of up to 0.001 either way is rounding and reads as balanced; beyond
             // that the difference itself is shown as money. The rule below repeats the same limit
             // and has to be changed with it, or text and mark would disagree.
             return std::abs(equation) <= 0.001 ? literal("دروست", "سليمة", "سالم", "Balanced", "Dengede") : dual(equation);
         },
         [value] { return std::abs(value("accounting_equation_difference")) <= 0.001; }},
        {[] { return tr_(QStringLiteral("پەراوێزی قازانجی گشتی")); }, percent("gross_margin_percent"), [value] { return value("gross_margin_percent") >= 0; }},
        {[] { return tr_(QStringLiteral("پەراوێزی قازانجی پاک")); }, percent("net_margin_percent"), [value] { return value("net_margin_percent") >= 0; }},
        {[] { return tr_(QStringLiteral("سەرمایەی کار")); }, money("working_capital"), [value] { return value("working_capital") >= 0; }},
        {[] { return tr_(QStringLiteral("قەرزی دواکەوتوو")); }, percent("overdue_receivable_percent"), [value] { return value("overdue_receivable_percent") <= 25; }},
        {[] { return tr_(QStringLiteral("شیفتی کراوە")); }, count("open_cashier_shifts"), none("open_cashier_shifts")},
        {[] { return tr_(QStringLiteral("قاسەی نەپشکنراو")); }, count("unreconciled_cashboxes"), none("unreconciled_cashboxes")},
        {[literal] { return literal("تسویەی بانکی کراوە", "تسويات بنكية مفتوحة", "تطبیق بانکی باز", "Open bank recs", "Açık banka mutabakatları"); },
         count("open_bank_reconciliations"), none("open_bank_reconciliations")},
        {[] { return tr_(QStringLiteral("فاکتۆری کڕیاری کراوە")); }, count("open_customer_invoices"), none("open_customer_invoices")},
        {[] { return tr_(QStringLiteral("فاکتۆری فرۆشیاری کراوە")); }, count("open_supplier_purchases"), none("open_supplier_purchases")},
        {[] { return tr_(QStringLiteral("گەڕانەوەی کڕیار / مانگ")); }, count("month_customer_returns"), [] { return true; }},
        {[] { return tr_(QStringLiteral("گەڕانەوەی فرۆشیار / مانگ")); }, count("month_supplier_returns"), [] { return true; }},
    };
    QVBoxLayout *healthColumn = nullptr;
    QFrame *health = live::card(pulse, &healthColumn);
    health->setObjectName(QStringLiteral("healthMonitor"));
    auto *healthHeader = new QHBoxLayout;
    healthHeader->addWidget(live::kurdish(QStringLiteral("چاودێری تەندروستی حسابات"), health, {}, 0, true), 1);
    healthHeader->addWidget(live::label(health, [] { return ZeltoI18n::translate(QStringLiteral("LIVE")); },
                                        [] { return ZeltoColors::green; }, 0, true));
    healthColumn->addLayout(healthHeader);
    QList<QWidget *> signalTiles;
    for (const Signal &signal : signalList) {
        auto *cell = new QFrame(health);
        // The verdict is also kept as a property of the cell, where it can be read without looking
        // at the icon. The function is copied because signalList is gone after this method.
        live_part::add(cell, [cell, ok = signal.ok] { cell->setProperty("ok", ok()); });
        auto *cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(4, 4, 4, 4);
        cellRow->addWidget(live::icon(cell, 16, [ok = signal.ok] { return ok() ? glyph::check : glyph::warning; },
                                      [ok = signal.ok] { return report_ui::ink(ok() ? ZeltoColors::green : ZeltoColors::orange); }));
        auto *texts = new QVBoxLayout;
        QLabel *shown = live::label(cell, signal.value, {}, 0, true);
        shown->setWordWrap(false);
        texts->addWidget(shown);
        texts->addWidget(live::label(cell, signal.label, [] { return ZeltoColors::muted; }));
        cellRow->addLayout(texts, 1);
        signalTiles << cell;
    }
    // Twelve signals fill three rows of 4 or four rows of 3. Another signal would leave a gap in
    // the last row.
    live::grid(healthColumn, signalTiles, [this] { return width() >= 900 ? 4 : 3; });
    column->addWidget(health);

    // Ageing panels.
    auto *ageing = new QHBoxLayout;
    // Builds one ageing panel; it is called twice below. The outer capture by reference is valid
    // because both calls happen in this method, but each closure stored in a widget copies what it
    // uses.
    const auto agePanel = [&](const QString &title, std::function<QVariantMap()> aging, const QColor &color, int page,
                              const QString &name) {
        // Calls aging anew for each figure, and a panel reads several per drawing: the total, five
        // ranges, the document count and the overdue sum. A costly source should therefore be
        // wrapped so that it is worked out once per drawing.
        const auto bucket = [aging](const char *part) { return number(aging(), part); };
        QVBoxLayout *panelColumn = nullptr;
        QFrame *panel = live::card(pulse, &panelColumn, [color] { return color; });
        panel->setObjectName(name);
        // Makes the whole panel clickable; the panel owns the object. A click on the arrow button
        // further down is accepted by that button and does not reach the panel, so the page is
        // opened once.
        new TapAction(panel, [this, page] { openPageRequested(page); });
        auto *top = new QHBoxLayout;
        top->addWidget(live::kurdish(title, panel, {}, 0, true), 1);
        top->addWidget(live::label(panel, [this, bucket] { return report_ui::isolate(dual(bucket("total"))); }, [color] { return color; }, 0, true));
        panelColumn->addLayout(top);
        auto *bar = new AgingBar(panel);
        live_part::add(bar, [bar, aging, color] { bar->setShares(dashboard_figures::agingShares(aging()), color); });
        panelColumn->addWidget(bar);
        // The two arrays are read with the same index and must keep the same order, which is also
        // the order of the bar's segments. Being static, they can be used by the row functions
        // after this method has returned.
        static const char *const keys[] = {"current", "1_30", "31_60", "61_90", "90_plus"};
        static const char *const ranges[] = {nullptr, "1–30", "31–60", "61–90", "90+"};
        for (int i = 0; i < 5; ++i) {
            // The rows repeat the colours at the ends of the bar, green for what is not yet due
            // and red for the oldest, with the panel's colour between. The first entry of ranges
            // is null because that row takes a translated label instead.
            const QColor tone = i == 0 ? ZeltoColors::green : i == 4 ? ZeltoColors::error : color;
            panelColumn->addWidget(live::label(panel, [this, bucket, i] {
                const QString label = i == 0 ? tr_(QStringLiteral("هێشتا نەگەیشتووە")) : u8(ranges[i]);
                // A range row holds no right-to-left letter of its own: it reads from the right on a
                // right-to-left page like the rows around it.
                const QString lead = ZeltoI18n::isRtl() ? QString(QChar(0x200F)) : QString();
                return lead + format::isolated(label) + QStringLiteral(": ") + report_ui::isolate(dual(bucket(keys[i])));
            }, [tone] { return tone; }));
        }
        panelColumn->addWidget(live::label(panel, [this, bucket, literal] {
            // Singular or plural is chosen from the cut-off whole number, the same one countText
            // prints. English is the one language here with two different wordings.
            const double documents = bucket("document_count");
            return report_ui::isolate(countText(documents)) + QLatin1Char(' ')
                   + (qint64(documents) == 1 ? literal("سند • دواخراو", "مستند • متأخر", "سند • سررسید گذشته", "document • overdue", "belge • vadesi geçmiş")
                                             : literal("سند • دواخراو", "مستند • متأخر", "سند • سررسید گذشته", "documents • overdue", "belge • vadesi geçmiş"))
                   + QStringLiteral(": ") + report_ui::isolate(dual(bucket("overdue")));
        }, [bucket] { return bucket("overdue") > 0 ? ZeltoColors::orange : ZeltoColors::green; }, 0, true));
        auto *go = new QToolButton(panel);
        liveButtonIcon(go, glyph::chevron, [color] { return report_ui::ink(color); }, 18);
        go->setAutoRaise(true);
        connect(go, &QToolButton::clicked, this, [this, page] { openPageRequested(page); });
        panelColumn->addWidget(go, 0, Qt::AlignRight);
        ageing->addWidget(panel, 1);
    };
    agePanel(QStringLiteral("تەمەنی قەرزی کڕیار"), [s] { return s->value(QStringLiteral("receivable_aging")).toMap(); },
             ZeltoColors::orange, 4, QStringLiteral("receivableAging"));
    // What the suppliers are owed of their opening balances is part of what the business owes them.
    agePanel(QStringLiteral("تەمەنی قەرزی فرۆشیار"), live::perDrawing<QVariantMap>([this, s] {
                 // The opening debts come from the state's suppliers, purchases and payments and
                 // not from the snapshot, so they are added at drawing time. Working them out
                 // walks those lists, which is why this source stands inside perDrawing while the
                 // receivables read the snapshot directly.
                 const party_balance::SupplierLedger ledger{m_state.suppliers, m_state.purchases, m_state.supplierPayments};
                 return dashboard_figures::withOpeningDebts(s->value(QStringLiteral("payable_aging")).toMap(),
                                                            party_balance::openingDebts(ledger));
             }),
             ZeltoColors::error, 15, QStringLiteral("payableAging"));
    // Side by side from 720 wide, else the receivables above the payables.
    live_part::add(pulse, [this, ageing] {
        ageing->setDirection(contentWidth() >= 720 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });
    column->addLayout(ageing);

    // Inventory control row and the daily control box.
    const auto low = [value] { return value("low_stock"); };
    auto *inventory = new QPushButton(pulse);
    inventory->setObjectName(QStringLiteral("inventoryControl"));
    inventory->setFlat(true);
    live_part::add(inventory, [inventory, low, value, literal] {
        icons::setButtonIcon(inventory, glyph::inventory, report_ui::ink(low() > 0 ? ZeltoColors::orange : ZeltoColors::green), 20);
        inventory->setText(tr_(QStringLiteral("چاودێری کۆگا")) + QStringLiteral("  —  ") + report_ui::isolate(countText(low())) + QLatin1Char(' ')
                           + tr_(QStringLiteral("کەم")) + QStringLiteral(" • ") + report_ui::isolate(countText(value("out_of_stock")))
                           + QLatin1Char(' ') + literal("تەواوبوو", "نافد", "تمامشده", "out", "tükendi"));
    });
    connect(inventory, &QPushButton::clicked, this, [this] { openPageRequested(3); });
    column->addWidget(inventory);

    QVBoxLayout *dailyColumn = nullptr;
    QFrame *daily = live::card(pulse, &dailyColumn);
    daily->setObjectName(QStringLiteral("dailyControl"));
    dailyColumn->addWidget(live::kurdish(QStringLiteral("کۆنترۆڵی ڕۆژانەی قاسە و حسابات"), daily, {}, 0, true));
    QLabel *last = live::label(daily, [s] {
        // An empty date means that no day has been closed yet, and the stored status is then not
        // looked at.
        const QString lastDate = s->value(QStringLiteral("last_daily_close_date")).toString();
        // The status is stored as a word of the program ("closed"): it reads in the page's language.
        return lastDate.isEmpty() ? tr_(QStringLiteral("هێشتا ڕۆژێک داخراو نییە"))
                                  : lastDate + QStringLiteral(" • ")
                                        + ZeltoStoredWords::text(s->value(QStringLiteral("last_daily_close_status")).toString());
    }, [] { return ZeltoColors::muted; });
    last->setObjectName(QStringLiteral("lastClose"));
    dailyColumn->addWidget(last);
    // A last cash difference of up to 0.001 either way stays green; a surplus turns the line red
    // just as a shortage does.
    dailyColumn->addWidget(live::label(daily, [this, value, literal] {
        return literal("جیاوازی: ", "الفرق: ", "اختلاف: ", "Difference: ", "Fark: ") + report_ui::isolate(dual(value("last_cash_difference")));
    }, [value] { return std::abs(value("last_cash_difference")) > 0.001 ? ZeltoColors::error : ZeltoColors::green; }, 0, true));
    column->addWidget(daily);
    m_content->addWidget(pulse);
}

// Returns the wallet currency and repairs it first if the language no longer offers it: the first
// offered currency, or USD when there is none or it has no positive rate. The result is stored,
// because the closures in addWalletOverview read m_walletCurrency directly. A previous choice
// therefore does not return with the old language.
QString DashboardScreen::walletCurrency()
{
    const QStringList offered = format::commercialCurrenciesForLanguage(m_state.language());
    if (!offered.contains(m_walletCurrency)) {
        m_walletCurrency = offered.isEmpty() ? QStringLiteral("USD") : offered.first();
        if (format::baseRateForCurrency(m_walletCurrency, m_state.tomanPerUsd, m_state.usdRate) <= 0)
            m_walletCurrency = QStringLiteral("USD");
    }
    return m_walletCurrency;
}

// Works like _changeDashboardCurrency for the wallet overview alone: without a positive rate
// nothing is stored and a message asks for the rate to be set first. showPage then recomputes the
// summary in the new currency.
void DashboardScreen::_changeWalletCurrency(const QString &currency)
{
    if (format::baseRateForCurrency(currency, m_state.tomanPerUsd, m_state.usdRate) <= 0) {
        const QString language = m_state.language();
        MessageBar::showRaw(this,
                            tr_(QStringLiteral("سەرەتا نرخی")) + QLatin1Char(' ')
                                + format::currencyCompactLabel(QStringLiteral("TOMAN"), language) + QStringLiteral(" / ")
                                + format::currencyCompactLabel(QStringLiteral("USD"), language) + QLatin1Char(' ')
                                + tr_(QStringLiteral("لە Settings دیاری بکە.")),
                            true);
        return;
    }
    m_walletCurrency = currency;
    showPage();
}

void DashboardScreen::addWalletOverview()
{
    // Points at the member that readFigures overwrites, so the closures see the figures of the
    // current drawing.
    const dashboard_figures::WalletSummary *summary = &m_walletSummary;
    // These amounts are already in the wallet currency and are only formatted here. Sending them
    // through dual would treat them as base money and convert them.
    const auto view = [this](double amount) {
        return report_ui::isolate(GlobalMoneyRuntime::format(amount, m_walletCurrency) + QLatin1Char(' ')
                                  + format::currencyCompactLabel(m_walletCurrency, m_state.language()));
    };
    QVBoxLayout *column = nullptr;
    QFrame *overview = live::card(m_page, &column);
    overview->setObjectName(QStringLiteral("walletOverview"));
    auto *header = new QHBoxLayout;
    header->addWidget(live::icon(overview, 22, glyph::wallet, ZeltoColors::accent));
    auto *titles = new QVBoxLayout;
    titles->addWidget(live::kurdish(QStringLiteral("پوختەی صندوق"), overview, {}, 0, true));
    titles->addWidget(live::kurdish(QStringLiteral("باڵانسی بەردەست، هاتوو و دەرچووی ئەمڕۆ"), overview, ZeltoColors::muted));
    header->addLayout(titles, 1);
    auto *chooser = new ProfessionalCurrencySelector(m_state.language(), m_walletCurrency, [this](const QString &code) {
        // The change is put off by a zero timer, so the selector's own handler has returned before
        // showPage sets the selector's choice again.
        QTimer::singleShot(0, this, [this, code] { _changeWalletCurrency(code); });
    }, overview);
    chooser->setObjectName(QStringLiteral("walletCurrencySelector"));
    live_part::add(chooser, [this, chooser] { chooser->setChoice(m_state.language(), m_walletCurrency); });
    header->addWidget(chooser, 0, Qt::AlignTop);
    column->addLayout(header);

    // This looks at the available balance alone; today's net has its own box and colour beside it.
    const auto healthy = [summary] { return summary->available >= 0; };
    const auto healthTone = [healthy] { return healthy() ? ZeltoColors::green : ZeltoColors::orange; };
    auto *balanceRow = new QBoxLayout(QBoxLayout::LeftToRight);
    QVBoxLayout *balanceColumn = nullptr;
    QFrame *balance = live::card(overview, &balanceColumn, healthTone);
    auto *balanceHead = new QHBoxLayout;
    balanceHead->addWidget(live::icon(balance, 20, [healthy] { return healthy() ? glyph::verified : glyph::warning; },
                                      [healthTone] { return report_ui::ink(healthTone()); }));
    // The card sums the cashboxes of its one currency: the caption names it, as the boxes of the
    // other currencies are not in it (the accounting pulse holds all the cash).
    QLabel *balanceCaption = live::label(balance, [this] {
        return tr_(QStringLiteral("باڵانسی بەردەست")) + QStringLiteral(" • ")
               + format::isolated(format::currencyCompactLabel(m_walletCurrency, m_state.language()));
    }, [] { return ZeltoColors::muted; });
    balanceCaption->setObjectName(QStringLiteral("walletBalanceCaption"));
    balanceHead->addWidget(balanceCaption, 1);
    balanceColumn->addLayout(balanceHead);
    QLabel *available = live::label(balance, [summary, view] { return view(summary->available); }, {}, 18, true);
    available->setObjectName(QStringLiteral("walletBalance"));
    balanceColumn->addWidget(available);
    const auto netTone = [summary] { return summary->net >= 0 ? ZeltoColors::green : ZeltoColors::error; };
    QVBoxLayout *netColumn = nullptr;
    QFrame *netBox = live::card(overview, &netColumn, netTone);
    netColumn->addWidget(live::kurdish(QStringLiteral("خالصی ئەمڕۆ"), netBox, ZeltoColors::muted));
    QLabel *net = live::label(netBox, [summary, view] {
        // The sign is set apart from the number, so the amount is passed without it. A net of 0
        // gets a plus and the green tone.
        return format::signedAmount(summary->net >= 0 ? QStringLiteral("+ ") : QStringLiteral("- "), view(std::abs(summary->net)));
    }, netTone, 14, true);
    net->setObjectName(QStringLiteral("walletNet"));
    netColumn->addWidget(net);
    balanceRow->addWidget(balance, 3);
    balanceRow->addWidget(netBox, 2);
    live_part::add(overview, [this, balanceRow] {
        // Balance and net stand side by side from a content width of 510 and one above the other
        // below it.
        balanceRow->setDirection(contentWidth() >= 510 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });
    column->addLayout(balanceRow);

    QList<QWidget *> tiles;
    // Makes one small tile and appends it to tiles. The capture by reference is valid because the
    // calls follow directly in this method; the functions kept in the tile copy the colour.
    const auto mini = [&](const QString &kurdish, live::Words value, live::Hue color, std::function<char16_t()> icon, const char *name) {
        auto *tile = new QFrame(overview);
        tile->setObjectName(QString::fromLatin1(name));
        live_part::add(tile, [tile, color] {
            // The rule addresses the tile by its object name, so the name has to be set before
            // this function is registered. Selecting by name also keeps the background from
            // spreading to the labels inside.
            live_part::setSheet(tile, QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                                          .arg(tile->objectName(), tinted(color(), 0.09).name(QColor::HexArgb)));
        });
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 8, 10, 8);
        row->addWidget(live::icon(tile, 18, std::move(icon), [color] { return report_ui::ink(color()); }));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *shown = live::label(tile, std::move(value), color, 0, true);
        shown->setObjectName(QStringLiteral("miniValue"));
        texts->addWidget(shown);
        texts->addWidget(live::kurdish(kurdish, tile, ZeltoColors::muted));
        row->addLayout(texts, 1);
        tiles << tile;
    };
    mini(QStringLiteral("هاتووی ئەمڕۆ"), [summary, view] { return view(summary->inflow); }, [] { return ZeltoColors::green; },
         [] { return char16_t(0xe5db); }, "walletInflow");
    mini(QStringLiteral("دەرچووی ئەمڕۆ"), [summary, view] { return view(summary->outflow); }, [] { return ZeltoColors::error; },
         [] { return char16_t(0xe5d8); }, "walletOutflow");
    // Shows the net without its sign; the colour and the rising or falling arrow carry the
    // direction.
    mini(QStringLiteral("خالصی ئەمڕۆ"), [summary, view] { return view(std::abs(summary->net)); },
         [summary] { return summary->net >= 0 ? ZeltoColors::accent : ZeltoColors::orange; },
         [summary] { return summary->net >= 0 ? glyph::trendUp : glyph::trendDown; }, "walletNetTile");
    mini(QStringLiteral("صندوقەکان"), [summary] { return QString::number(summary->walletCount); }, [] { return ZeltoColors::blue; },
         [] { return glyph::wallet; }, "walletCount");
    live::grid(column, tiles, [this] { return contentWidth() >= 720 ? 4 : 2; });
    // baseTotal is the one amount of the summary in base money, so it goes to this widget with the
    // two rates and not through view.
    auto *breakdown = new DualCurrencyBreakdown(summary->baseTotal, m_state.language(), m_state.usdRate, m_state.tomanPerUsd, std::nullopt,
                                                std::nullopt, overview);
    live_part::add(breakdown, [this, breakdown, summary] {
        breakdown->setAmount(summary->baseTotal, m_state.language(), m_state.usdRate, m_state.tomanPerUsd);
    });
    column->addWidget(breakdown);
    auto *open = new TextButton(QStringLiteral("بەشی صندوقەکان"), overview);
    open->setObjectName(QStringLiteral("walletOverviewOpen"));
    live_part::add(open, [open] {
        icons::setButtonIcon(open, icons::directional(icons::glyph::arrowBack), report_ui::ink(ZeltoColors::accent), 18);
    });
    connect(open, &QPushButton::clicked, this, [this] { openPageRequested(13); });
    column->addWidget(open, 0, Qt::AlignRight);
    m_content->addWidget(overview);
}

// The width left for the panels: the viewport less 32, which is the 16 pixel margin on either side
// set in buildPage, and never less than 320. A viewport of 752 gives 720, just enough for the
// layouts that switch there; one of 300 gives 320 and not 268. A change of the page margins has to
// be repeated here.
int DashboardScreen::contentWidth() const
{
    return std::max(320, (m_scroll ? m_scroll->viewport()->width() : width()) - 32);
}

// Hands over the flows kept by readFigures, so the overview and the wallet card show the same
// numbers in one drawing. The fields are filled by position and all are doubles, so their order
// must match WalletDay.
dashboard_panels::WalletDay DashboardScreen::walletDay() const
{
    return {m_todayFlows.inflow, m_todayFlows.outflow, m_todayFlows.balanceInView};
}

void DashboardScreen::addTodayOverview()
{
    m_content->addWidget(dashboard_panels::todayOverview(m_page, [this] { return walletDay(); },
                                                         [this](double amount) { return dual(amount); },
                                                         [this] { openPageRequested(13); }));
}

void DashboardScreen::addKpis()
{
    // Returns a function for a key, so that each card looks its total up and converts it at the
    // time of drawing.
    const auto total = [this](const char *key) {
        return [this, key] { return dual(m_state.totals.value(QString::fromLatin1(key))); };
    };
    m_content->addWidget(new SectionTitle(QStringLiteral("پوختەی دارایی"), QStringLiteral("داتای ڕاستەوخۆی کاروبارەکەت"), nullptr, std::nullopt, m_page));
    QList<QWidget *> cards;
    cards << dashboard_panels::kpiCard(m_page, QStringLiteral("فرۆشتنی ئەمڕۆ"), QStringLiteral("TODAY"), total("todayRevenue"),
                                       glyph::trendUp, ZeltoColors::blue);
    QFrame *net = dashboard_panels::kpiCard(m_page, QStringLiteral("قازانجی پاک"), QStringLiteral("LIVE"), total("todayNet"),
                                            glyph::analytics, ZeltoColors::green, [] {
                                                const QDate today = core::Clock::now().date();
                                                return report_ui::windowCaption(today, today);
                                            });
    net->setObjectName(QStringLiteral("kpiTodayNet"));
    cards << net;
    QFrame *paid = dashboard_panels::kpiCard(m_page, QStringLiteral("پارەی وەرگیراو"), QStringLiteral("CASH"), total("paid"),
                                             glyph::payments, ZeltoColors::purple);
    paid->setObjectName(QStringLiteral("kpiReceived"));
    cards << paid;
    cards << dashboard_panels::kpiCard(m_page, QStringLiteral("قەرزی ماوە"), QStringLiteral("DUE"), total("due"), glyph::receipt,
                                       ZeltoColors::orange);
    // Four cards in one row from a content width of 900, otherwise two rows of two.
    live::grid(m_content, cards, [this] { return contentWidth() >= 900 ? 4 : 2; });
}

void DashboardScreen::addAnalytics()
{
    const auto totals = [this](const char *key) { return m_state.totals.value(QString::fromLatin1(key)); };
    const auto money = [this](double amount) { return dual(amount); };
    // One test for both the direction of the pair and the width told to the cash panel. If they
    // used different limits, the cash panel would lay out its tiles for a width it does not have.
    const auto sideBySide = [this] { return contentWidth() >= 760; };
    QFrame *sales = dashboard_panels::salesAnalytics(m_page, [this, totals] {
        dashboard_panels::SalesWeek week{totals("todayRevenue"), totals("todayNet"), {}, core::Clock::now().date()};
        // The panel wants the oldest day first and today last, so salesDay0 has to be the oldest
        // and salesDay6 today. Seven values are appended in any case, with 0 for a missing key.
        for (int i = 0; i < 7; ++i)
            week.days << m_state.totals.value(QStringLiteral("salesDay%1").arg(i));
        return week;
    }, money);
    // Beside the sales panel the cash panel gets 9 of 22 parts, matching the stretch factors 13
    // and 9 below. A content width of 1100 gives it 450, enough for two columns of tiles (from
    // 430); 760 gives 310 and so a single column.
    QFrame *cash = dashboard_panels::cashFlow(m_page, [totals] {
        return dashboard_panels::CashFigures{totals("todayRevenue"), totals("todayTotalCosts"), totals("paid"), totals("due")};
    }, money, [this, sideBySide] { return sideBySide() ? contentWidth() * 9 / 22 : contentWidth(); });
    // Side by side from 760 of width, else one above the other.
    auto *pair = new QBoxLayout(QBoxLayout::LeftToRight);
    pair->setSpacing(12);
    pair->addWidget(sales, 13, Qt::AlignTop);
    pair->addWidget(cash, 9, Qt::AlignTop);
    live_part::add(sales, [pair, sales, cash, sideBySide] {
        const bool across = sideBySide();
        pair->setDirection(across ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Stacked, the factors go to 0 so that the panels do not share the height in the ratio 13
        // to 9, and the top alignment is lifted. Side by side, the alignment keeps the shorter
        // panel from being stretched to the height of the taller.
        pair->setStretchFactor(sales, across ? 13 : 0);
        pair->setStretchFactor(cash, across ? 9 : 0);
        pair->setAlignment(sales, across ? Qt::AlignTop : Qt::Alignment());
        pair->setAlignment(cash, across ? Qt::AlignTop : Qt::Alignment());
    });
    m_content->addLayout(pair);
    // The four totals are assigned by position. All fields are doubles, so a changed order in
    // HealthFigures would show wrong figures without a compile error.
    m_content->addWidget(dashboard_panels::businessHealth(m_page, [totals] {
        return dashboard_panels::HealthFigures{totals("stockValue"), totals("invoices"), totals("lowStock"), totals("due")};
    }, money, [this] { return contentWidth(); }, [this] { openPageRequested(3); }));
}

void DashboardScreen::addQuickActions()
{
    m_content->addWidget(new SectionTitle(QStringLiteral("دەستپێکردنی خێرا"), QStringLiteral("بەشەکانی سەرەکیی سیستەم"), nullptr, std::nullopt, m_page));
    m_content->addWidget(dashboard_panels::quickActions(m_page, [this] { return m_state.language(); }, [this] { return contentWidth(); },
                                                        [this](int page) { openPageRequested(page); }));
    // All seven cards are created here, but just five are placed at this point; the manager and
    // sold sales cards follow further down the page in addStateCards. m_page is their parent from
    // the start.
    m_cards = dashboard_panels::stateCards(m_page, m_state, [this] { return walletDay(); },
                                           [this](double amount) { return dual(amount); },
                                           [this](int page) { openPageRequested(page); });
    for (QWidget *card : {m_cards.supplierInvoices, m_cards.supplierDebt, m_cards.supplierReturn, m_cards.warranty, m_cards.wallets})
        m_content->addWidget(card);
}

void DashboardScreen::addStateCards()
{
    // m_cards must have been filled by addQuickActions by now; before that the pointers are null.
    m_content->addWidget(m_cards.manager);
    m_content->addWidget(m_cards.soldSales);
}

void DashboardScreen::addRecentInvoices()
{
    // The state's own list is passed and not a filtered copy, because the panel reads it again at
    // each drawing. A temporary list would be gone by then.
    m_content->addWidget(dashboard_panels::recentInvoices(m_page, m_state.invoices, [this] { openPageRequested(5); }));
}
