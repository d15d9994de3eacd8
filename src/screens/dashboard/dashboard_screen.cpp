#include "screens/dashboard/dashboard_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/reader_load.h"
#include "screens/dashboard/dashboard_panels.h"
#include "screens/reports/report_ui.h"
#include "screens/suppliers/purchasing_kit.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/currency_display.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/page_refresh.h"
#include "widgets/theme_apply.h"
#include "widgets/professional_advertisement_ticker.h"
#include "widgets/text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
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
} // namespace glyph

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

double number(const QVariantMap &map, const char *key)
{
    return DashboardScreen::_dashboardAmount(map.value(QString::fromLatin1(key)));
}

QString percentText(double value)
{
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

QString countText(double value)
{
    return QString::number(qint64(value));
}

// The hero's rate strip: the language's pair of currencies and its exchange-rate line. Where the
// pair label names a single currency and the line only repeats it (English), the strip names the
// two currencies the language offers and the dollar's rate in the other one.
// In place of a rate that is not set ("1 USD = — تومان"): that none is set and where to set it,
// the settings page for the dollar and toman rates, the globalization centre for the others.
QString missingRateText(const QString &language)
{
    const bool profileRate = GlobalMoneyRuntime::usesProfileRules() || ZeltoI18n::normalizeLanguage(language) == QLatin1String("tr");
    return ZeltoI18n::translate(profileRate ? QStringLiteral("نرخ دانەنراوە — لە جیهانیکردن ← دراو دایبنێ")
                                            : QStringLiteral("نرخ دانەنراوە — لە ڕێکخستن ← دراو دایبنێ"));
}

QString heroRateText(const QString &language, double tomanPerUsd, double usdRate)
{
    QString pair = format::localizedCurrencyPairLabel(language);
    QString line = format::localizedLiveExchangeRate(language, tomanPerUsd, usdRate);
    if (line.contains(QStringLiteral("= —")))
        return pair + QStringLiteral("  •  ") + missingRateText(language);
    const QStringList offered = format::commercialCurrenciesForLanguage(language);
    if (!pair.contains(QLatin1Char('+')) && offered.size() >= 2) {
        pair = offered.join(QStringLiteral(" + "));
        if (!line.contains(QLatin1Char('='))) {
            const QString usd = QStringLiteral("USD");
            const QString other = offered.first() == usd ? offered.at(1) : offered.first();
            if (other == QLatin1String("IQD") && usdRate <= 0)
                return pair + QStringLiteral("  •  ") + missingRateText(language);
            line = other == QLatin1String("IQD")
                ? QStringLiteral("1 USD = ") + format::currencyAmount(usdRate, other) + QStringLiteral(" IQD")
                : QString();
        }
    }
    return line.isEmpty() ? pair : pair + QStringLiteral("  •  ") + report_ui::isolate(line);
}

} // namespace

double dashboard_figures::margin(double net, double revenue)
{
    return revenue > 0 ? std::clamp(net / revenue * 100, 0.0, 100.0) : 0;
}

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
    const auto pick = [&language](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
        return ZeltoI18n::pick(u8(ku), u8(ar), u8(fa), u8(en), tr ? u8(tr) : QString(), language);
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
    m_cash = new QLineEdit(QString::number(bookCash, 'f', 2), this);
    m_cash->setObjectName(QStringLiteral("countedCash"));
    form->addRow(pick("کاشی ژمێردراوی واقعی", "النقد الفعلي المعدود", "وجه نقد واقعی شمارششده", "Actual counted cash",
                      "Fiilen sayılan nakit"),
                 m_cash);
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("closeConfirmation"));
    form->addRow(expectedConfirmation, m_confirmation);
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("varianceReason"));
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 2 + 16);
    form->addRow(pick("هۆکاری جیاوازی (ئەگەر هەیە)", "سبب الفرق (إن وجد)", "دلیل اختلاف (در صورت وجود)", "Variance reason (if any)",
                      "Fark nedeni (varsa)"),
                 m_reason);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(pick("پاشگەز", "إلغاء", "لغو", "Cancel", nullptr), QDialogButtonBox::RejectRole);
    m_confirm = buttons->addButton(pick("پشکنین و داخستن", "مراجعة وإقفال", "بررسی و بستن", "Verify & close", "Doğrula ve kapat"),
                                   QDialogButtonBox::AcceptRole);
    m_confirm->setObjectName(QStringLiteral("closeConfirm"));
    m_cancel->setObjectName(QStringLiteral("closeCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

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

QString BusinessDayCloseDialog::reason() const
{
    return m_reason->toPlainText().trimmed();
}

// ---- DashboardScreen ----

DashboardScreen::DashboardScreen(AppState &state, std::function<void(int)> openPage, std::function<void()> openNotifications,
                                 QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_openPage(std::move(openPage))
    , m_openNotifications(std::move(openNotifications))
    , m_wasLoading(state.loading)
{
    setObjectName(QStringLiteral("DashboardScreen"));
    useLanguageCurrencies();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_scroll = scroll;
    outer->addWidget(scroll);
    connect(&state, &AppState::changed, this, &DashboardScreen::onStateChanged);
    m_snapshotReader = new ReaderLoad(state.database, this);
    m_redraw = new PageRefresh(this, [this] {
        if (m_snapshotStale) {
            m_snapshotStale = false;
            loadExecutiveSnapshot();
        } else {
            rebuild();
        }
    });
    loadExecutiveSnapshot();
}

void DashboardScreen::useLanguageCurrencies()
{
    m_displayCurrency = format::primaryLocalCurrencyForLanguage(m_state.language());
    if (format::baseRateForCurrency(m_displayCurrency, m_state.tomanPerUsd, m_state.usdRate) <= 0)
        m_displayCurrency = QStringLiteral("USD");
    m_walletCurrency = m_displayCurrency;
}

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

void DashboardScreen::_changeDashboardCurrency(const QString &currency)
{
    if (format::baseRateForCurrency(currency, m_state.tomanPerUsd, m_state.usdRate) <= 0) {
        MessageBar::show(this, QStringLiteral("سەرەتا نرخی TOMAN لە بەشی نرخی دراو تۆمار بکە."), true);
        return;
    }
    m_displayCurrency = currency;
    m_currencyChosen = true;
    rebuild();
}

QString DashboardScreen::dual(double amount) const
{
    return format::localizedSingleMoney(amount, currencyView(), m_state.usdRate, m_state.tomanPerUsd);
}

QString DashboardScreen::pick(const char *ku, const char *ar, const char *fa, const char *en, const char *tr) const
{
    return ZeltoI18n::pick(u8(ku), u8(ar), u8(fa), u8(en), tr ? u8(tr) : QString(), m_state.language());
}

void DashboardScreen::loadExecutiveSnapshot()
{
    const int ticket = ++m_snapshotTicket;
    m_snapshotState = SnapshotState::pending;
    rebuild();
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
        database.ensureAccountingLedgerCurrent();
        wasDirty = database.isAccountingLedgerDirty();
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        landSnapshot(ticket, [text]() -> QVariantMap { throw StateError(text); });
        return;
    }
    m_snapshotReader->start(
        [this, wasDirty](DatabaseService &reader) -> ReaderLoad::Result {
            auto read = std::make_shared<DatabaseService::ExecutiveSnapshotRead>(reader.readExecutiveAccountingSnapshot());
            return [this, read, wasDirty] {
                m_state.database.recordExecutiveSnapshotCheck(*read, wasDirty);
                m_readSnapshot = read->snapshot;
            };
        },
        [this, ticket](const ReaderLoad::Result &result) {
            landSnapshot(ticket, [this, &result] {
                result();
                return std::exchange(m_readSnapshot, {});
            });
        });
}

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
    m_snapshot = loaded ? read : QVariantMap();
    m_snapshotState = loaded ? SnapshotState::loaded : SnapshotState::failed;
    rebuild(RetireOld::now);
    Q_EMIT snapshotFinished();
}

void DashboardScreen::_refreshDashboard()
{
    m_state.reload();
    // A completed reload starts the snapshot load through onStateChanged.
}

void DashboardScreen::onStateChanged()
{
    const bool completedReload = m_wasLoading && !m_state.loading;
    m_wasLoading = m_state.loading;
    if (m_state.loading)
        return;
    if (completedReload) {
        m_snapshotStale = true;
        m_redraw->request();
        return;
    }
    // A new language or theme is drawn once the shell has put its fonts, direction and colours on
    // the program, not before: so the new page is styled once.
    if (m_drawnLanguage != ZeltoI18n::language() || m_drawnLightTheme != isLightTheme || m_drawnTheme != m_state.themeMode) {
        // Until the owner picks one, the page shows the currencies of its language.
        if (!m_currencyChosen && m_drawnLanguage != ZeltoI18n::language())
            useLanguageCurrencies();
        if (!m_redrawQueued) {
            m_redrawQueued = true;
            // The old page would only take the new fonts and texts to be thrown away: it goes now
            // (a switch is never made from a control of this page).
            retirePage(RetireOld::now);
            QMetaObject::invokeMethod(this, [this] {
                if (m_redrawQueued)
                    rebuild(RetireOld::now);
            }, Qt::QueuedConnection);
        }
        return;
    }
    m_redraw->request();
}

QList<WalletFlowRow> DashboardScreen::todayFlowRows() const
{
    const QDate today = core::Clock::now().date();
    try {
        return m_state.database.getWalletFlows(today, today);
    } catch (const std::exception &) {
        // The balances still come from the state.
        return {};
    }
}

DashboardScreen::TodayFlows DashboardScreen::todayFlows() const
{
    return flowsFrom(todayFlowRows());
}

DashboardScreen::TodayFlows DashboardScreen::flowsFrom(const QList<WalletFlowRow> &rows) const
{
    TodayFlows flows;
    const QString view = currencyView();
    for (const WalletFlowRow &row : rows) {
        if (row.currency != view)
            continue;
        if (row.type != QLatin1String("transfer_in"))
            flows.inflow += row.inBase;
        if (row.type != QLatin1String("transfer_out"))
            flows.outflow += row.outBase;
    }
    for (const WalletAccount &wallet : m_state.wallets) {
        if (wallet.currency == view && wallet.id)
            flows.balanceInView += m_state.walletHistoricalBaseBalances.value(*wallet.id);
    }
    return flows;
}

void DashboardScreen::_closeBusinessDay()
{
    if (m_closing)
        return;
    m_closing = true;
    QPointer<DashboardScreen> self(this);
    const QString language = m_state.language();
    try {
        // The book cash comes from the snapshot; a snapshot that cannot be read ends the flow here
        // with its message.
        if (m_snapshotState != SnapshotState::loaded) {
            m_snapshot = m_state.database.getExecutiveAccountingSnapshot();
            m_snapshotState = SnapshotState::loaded;
        }
        const double bookCash = number(m_snapshot, "cash");
        const QDateTime moment = core::Clock::now();
        const QString businessDate = core::isoLocal(moment).left(10);
        const QString expected = QStringLiteral("CLOSE DAY ") + businessDate;

        BusinessDayCloseDialog dialog(language, expected, bookCash, window());
        if (onCloseDialogShown)
            QTimer::singleShot(0, &dialog, [this, &dialog] { onCloseDialogShown(dialog); });
        const bool confirmed = dialog.exec() == QDialog::Accepted;
        if (!self)
            return;
        if (!confirmed) {
            m_closing = false;
            return;
        }
        QString actor = m_state.ownerName.trimmed();
        if (actor.isEmpty())
            actor = QStringLiteral("Manager");
        // The service checks the typed confirmation, so a wrong date is refused with its message.
        m_state.database.closeBusinessDay(actor, dialog.typedConfirmation(), moment, dialog.reason(),
                                          dialog.countedCash());
        _refreshDashboard();
        const QString closed = ZeltoI18n::pick(u8("ڕۆژەکە پشکنرا و بە سەرکەوتوویی داخرا."), u8("تمت مراجعة اليوم وإقفاله بنجاح."),
                                               u8("روز بررسی و با موفقیت بسته شد."),
                                               u8("Business day verified and closed successfully."),
                                               u8("İş günü doğrulandı ve başarıyla kapatıldı."), language);
        if (self)
            MessageBar::showRaw(this, closed, false);
    } catch (const std::exception &error) {
        if (self)
            MessageBar::showRaw(this, ZeltoI18n::translate(core::errorText(error)), true);
    }
    if (self)
        m_closing = false;
}

void DashboardScreen::rebuild(RetireOld retire)
{
    m_redrawQueued = false;
    m_drawnLanguage = ZeltoI18n::language();
    m_drawnLightTheme = isLightTheme;
    m_drawnTheme = m_state.themeMode;
    // The page is drawn hidden and swapped in whole, so a redraw never shows half a page. It is
    // made in its place in the scroll area: a widget moved into a styled page afterwards is
    // styled anew, with all below it.
    auto *page = new QWidget(m_scroll->viewport());
    page->hide();
    page->setObjectName(QStringLiteral("dashboardPage"));
    // Drawn anew for every language and theme: the switch itself need not reach it.
    redrawnOnEverySwitch(page);
    page->setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    m_page = page;
    m_content = new QVBoxLayout(page);
    // Today's movements are read once per drawing; the panels that show them share the rows.
    m_todayRows = todayFlowRows();
    m_todayFlows = flowsFrom(m_todayRows);
    m_content->setContentsMargins(16, 16, 16, 24);
    m_content->setSpacing(12);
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
    retirePage(retire);
    m_scroll->setWidget(page);
    m_shown = page;
}

void DashboardScreen::retirePage(RetireOld retire)
{
    QWidget *previous = m_shown;
    if (!previous)
        return;
    m_shown = nullptr;
    previous->hide();
    // With no dialog or menu open, no control of the old page is inside one of its own signals
    // and it goes at once (the scroll area lets go of it by itself). Otherwise it leaves the page
    // now (so lookups find the new page only) and is deleted later.
    if (retire == RetireOld::now && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
        delete previous;
    } else {
        if (m_scroll->widget() == previous)
            m_scroll->takeWidget();
        previous->setParent(nullptr);
        previous->deleteLater();
    }
}

void DashboardScreen::addHeader()
{
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    QLabel *shop = report_ui::plain(m_state.shopName, m_page, {}, 16, true);
    shop->setObjectName(QStringLiteral("dashboardShopName"));
    titles->addWidget(shop);
    titles->addWidget(report_ui::plain(QStringLiteral("1 USD = ") + format::money(m_state.usdRate) + QLatin1Char(' ')
                                           + format::currencyCompactLabel(QStringLiteral("IQD")),
                                       m_page, ZeltoColors::accent, 0, true));
    header->addLayout(titles, 1);
    auto *bell = new QToolButton(m_page);
    bell->setObjectName(QStringLiteral("dashboardNotifications"));
    icons::setButtonIcon(bell, glyph::notifications, report_ui::ink(ZeltoColors::accent), 24);
    const int badge = m_state.notificationBadgeCount();
    if (badge > 0)
        bell->setText(QString::number(badge));
    bell->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(bell, &QToolButton::clicked, this, [this] { openNotificationsRequested(); });
    header->addWidget(bell);
    m_content->addLayout(header);

    addTicker();
    addCommandHero();

    // Currency control.
    QVBoxLayout *column = nullptr;
    QFrame *control = report_ui::card(m_page, &column);
    control->setObjectName(QStringLiteral("currencyControl"));
    auto *row = new QHBoxLayout;
    row->addWidget(icons::label(glyph::payments, report_ui::ink(ZeltoColors::accent), 22, control));
    auto *texts = new QVBoxLayout;
    texts->addWidget(report_ui::label(QStringLiteral("دراوی پیشاندانی داشبۆرد"), control, {}, 0, true));
    texts->addWidget(report_ui::label(QStringLiteral("تەنها پیشاندان دەگۆڕێت؛ حسابات و دەفتەری گشتی ناگۆڕێن."), control, ZeltoColors::muted));
    row->addLayout(texts, 1);
    row->addWidget(new ProfessionalCurrencySelector(m_state.language(), currencyView(),
                                                    [this](const QString &code) { _changeDashboardCurrency(code); }, control));
    column->addLayout(row);
    m_content->addWidget(control);
}

void DashboardScreen::addTicker()
{
    auto *ticker = new ProfessionalAdvertisementTicker(m_state.language(), m_state.shopName, m_state.businessTagline,
                                                       m_state.businessServices, m_page);
    ticker->setObjectName(QStringLiteral("dashboardTicker"));
    m_content->addWidget(ticker);
}

void DashboardScreen::addCommandHero()
{
    const double todaySales = m_state.totals.value(QStringLiteral("todayRevenue"));
    QVBoxLayout *column = nullptr;
    QFrame *hero = report_ui::card(m_page, &column, ZeltoColors::accent);
    hero->setObjectName(QStringLiteral("commandHero"));
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(report_ui::plain(ZeltoI18n::translate(QStringLiteral("ZELTO  •  BUSINESS COMMAND CENTER")), hero, ZeltoColors::accent, 0, true));
    titles->addWidget(report_ui::label(QStringLiteral("ڕێکخەری زیرەکی کاروبارەکەت"), hero, {}, 15, true));
    titles->addWidget(report_ui::label(QStringLiteral("حسابداری • کۆگا • POS • ڕاپۆرت"), hero, ZeltoColors::muted));
    top->addLayout(titles, 1);
    top->addWidget(icons::label(glyph::verified, report_ui::ink(ZeltoColors::accent), 30, hero));
    column->addLayout(top);

    auto *rates = new QToolButton(hero);
    rates->setObjectName(QStringLiteral("heroRateStrip"));
    rates->setAutoRaise(true);
    rates->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    icons::setButtonIcon(rates, glyph::exchange, report_ui::ink(ZeltoColors::accent), 18);
    rates->setText(heroRateText(m_state.language(), m_state.tomanPerUsd, m_state.usdRate));
    connect(rates, &QPushButton::clicked, this, [this] { openPageRequested(6); });
    column->addWidget(rates);

    QLabel *sales = report_ui::plain(ZeltoI18n::translate(QStringLiteral("فرۆشتنی ئەمڕۆ:")) + QLatin1Char(' ')
                                         + report_ui::isolate(dual(todaySales)),
                                     hero, ZeltoColors::green, 0, true);
    sales->setObjectName(QStringLiteral("heroTodaySales"));
    column->addWidget(sales);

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
    const double revenue = m_state.totals.value(QStringLiteral("todayRevenue"));
    const double net = m_state.totals.value(QStringLiteral("todayNet"));
    const double outstanding = m_state.totals.value(QStringLiteral("due"));
    const double margin = dashboard_figures::margin(net, revenue);
    QVBoxLayout *column = nullptr;
    QFrame *brief = report_ui::card(m_page, &column);
    brief->setObjectName(QStringLiteral("executiveBrief"));
    auto *row = new QHBoxLayout;
    QLabel *gauge = report_ui::plain(QString::number(std::lround(margin)) + QLatin1Char('%'), brief,
                                     net >= 0 ? ZeltoColors::green : ZeltoColors::orange, 16, true);
    gauge->setObjectName(QStringLiteral("briefMargin"));
    row->addWidget(gauge);
    auto *texts = new QVBoxLayout;
    texts->addWidget(report_ui::plain(ZeltoI18n::translate(QStringLiteral("EXECUTIVE PERFORMANCE")), brief, ZeltoColors::accent, 0, true));
    Text *headline = report_ui::label(net >= 0 ? QStringLiteral("کاروبارەکەت بە ئاراستهی قازانج دەڕوات")
                                               : QStringLiteral("خەرجییەکان پێویستیان بە چاودێرییە"),
                                      brief, {}, 0, true);
    headline->setObjectName(QStringLiteral("briefHeadline"));
    texts->addWidget(headline);
    const QString profit = report_ui::isolate(dual(net));
    const QString debt = report_ui::isolate(dual(outstanding));
    QLabel *summary = report_ui::plain(pick("قازانج ", "الربح ", "سود ", "Profit ") + profit + pick("  •  قەرز ", "  •  الدين ", "  •  بدهی ", "  •  Debt ") + debt,
                                       brief, ZeltoColors::muted);
    summary->setObjectName(QStringLiteral("briefSummary"));
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    row->addWidget(icons::label(glyph::analytics, report_ui::ink(ZeltoColors::accent), 26, brief));
    column->addLayout(row);
    m_content->addWidget(brief);
}

void DashboardScreen::addLiveStatusStrip()
{
    const double invoices = m_state.totals.value(QStringLiteral("invoices"));
    const double lowStock = m_state.totals.value(QStringLiteral("lowStock"));
    const double outstanding = m_state.totals.value(QStringLiteral("due"));
    const bool attention = dashboard_figures::needsAttention(lowStock, outstanding);
    QVBoxLayout *column = nullptr;
    QFrame *strip = report_ui::card(m_page, &column, attention ? ZeltoColors::orange : ZeltoColors::green);
    strip->setObjectName(QStringLiteral("liveStatusStrip"));
    auto *row = new QHBoxLayout;
    row->addWidget(report_ui::plain(QStringLiteral("●"), strip, attention ? ZeltoColors::orange : ZeltoColors::green, 0, true));
    Text *state = report_ui::label(attention ? QStringLiteral("چاودێری پێویستە") : QStringLiteral("هەموو کردارەکان بە ئاسایی بەڕێوەدەچن"),
                                   strip, {}, 0, true);
    state->setObjectName(QStringLiteral("liveStatusText"));
    row->addWidget(state, 1);
    if (width() > 350 || width() == 0) {
        QLabel *count = report_ui::plain(report_ui::isolate(format::money(invoices)) + QLatin1Char(' ')
                                             + ZeltoI18n::translate(QStringLiteral("وەسڵ")),
                                         strip, ZeltoColors::muted);
        count->setObjectName(QStringLiteral("liveStatusInvoices"));
        row->addWidget(count);
    }
    if (outstanding > 0.01) {
        QLabel *chip = report_ui::plain(report_ui::isolate(dual(outstanding)), strip, ZeltoColors::orange, 0, true);
        chip->setObjectName(QStringLiteral("liveStatusDue"));
        row->addWidget(chip);
    }
    column->addLayout(row);
    m_content->addWidget(strip);
}

void DashboardScreen::addAttentionCentre()
{
    const double outstanding = m_state.totals.value(QStringLiteral("due"));
    const double lowStock = m_state.totals.value(QStringLiteral("lowStock"));
    const double net = m_state.totals.value(QStringLiteral("todayNet"));
    const double revenue = m_state.totals.value(QStringLiteral("todayRevenue"));
    QVBoxLayout *column = nullptr;
    QFrame *centre = report_ui::card(m_page, &column);
    centre->setObjectName(QStringLiteral("attentionCentre"));
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(glyph::lightbulb, report_ui::ink(ZeltoColors::accent), 22, centre));
    head->addWidget(report_ui::label(QStringLiteral("ناوەندی چاودێری زیرەکی"), centre, {}, 0, true), 1);
    column->addLayout(head);
    struct Row
    {
        const char *name;
        QString label;
        QString value;
        QColor color;
    };
    const QList<Row> rows = {
        {"attentionProfit", QStringLiteral("ڕێژەی قازانج"), QString::number(std::lround(dashboard_figures::margin(net, revenue))) + QLatin1Char('%'),
         ZeltoColors::green},
        {"attentionDue", QStringLiteral("پارەی پێویستی وەرگرتن"), report_ui::isolate(dual(outstanding)),
         outstanding > 0 ? ZeltoColors::orange : ZeltoColors::green},
        {"attentionStock", QStringLiteral("ئاگاداری کۆگا"),
         lowStock > 0 ? report_ui::isolate(format::money(lowStock)) + QLatin1Char(' ') + ZeltoI18n::translate(QStringLiteral("جۆر کاڵا کەمە"))
                      : ZeltoI18n::translate(QStringLiteral("هەموو کۆگا بەردەستە")),
         lowStock > 0 ? ZeltoColors::orange : ZeltoColors::green},
    };
    for (const Row &entry : rows) {
        auto *line = new QHBoxLayout;
        line->addWidget(report_ui::label(entry.label, centre, ZeltoColors::muted), 1);
        QLabel *value = report_ui::plain(entry.value, centre, entry.color, 0, true);
        value->setObjectName(QString::fromLatin1(entry.name));
        line->addWidget(value);
        column->addLayout(line);
    }
    m_content->addWidget(centre);
}

void DashboardScreen::addDeck()
{
    const QMap<QString, double> &totals = m_state.totals;
    const double todaySales = totals.value(QStringLiteral("todayRevenue"));
    const double todayNet = totals.value(QStringLiteral("todayNet"));
    const double outstanding = totals.value(QStringLiteral("due"));
    const double stockValue = totals.value(QStringLiteral("stockValue"));
    const double lowStock = totals.value(QStringLiteral("lowStock"));
    const double invoices = totals.value(QStringLiteral("invoices"));

    QVBoxLayout *column = nullptr;
    QFrame *deck = report_ui::card(m_page, &column);
    deck->setObjectName(QStringLiteral("controlDeck"));
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::dashboard, report_ui::ink(ZeltoColors::accent), 24, deck));
    auto *titles = new QVBoxLayout;
    titles->addWidget(report_ui::plain(pick("ناوەندی کۆنترۆڵ و بەڕێوەبردن", "مركز التحكم والإدارة", "مرکز کنترل و مدیریت",
                                            "Control & Management Center"),
                                       deck, {}, 12, true));
    titles->addWidget(report_ui::plain(pick("فرۆشتن، قازانج، کۆگا و هەڵسوکەوتی دارایی لە یەک شوێن.",
                                            "المبيعات والربح والمخزون والحركة المالية في مكان واحد.",
                                            "فروش، سود، موجودی و جریان مالی در یک مکان.",
                                            "Sales, profit, inventory and finance in one control deck."),
                                       deck, ZeltoColors::muted));
    header->addLayout(titles, 1);
    const bool live = todayNet >= 0;
    QLabel *pill = report_ui::plain(ZeltoI18n::translate(live ? QStringLiteral("LIVE") : QStringLiteral("WATCH")), deck,
                                    live ? ZeltoColors::green : ZeltoColors::error, 0, true);
    pill->setObjectName(QStringLiteral("deckPill"));
    header->addWidget(pill);
    column->addLayout(header);

    QList<QWidget *> tiles;
    auto *salesTile = report_ui::tile(deck, {}, dual(todaySales), ZeltoColors::blue, pick("فرۆشتنی ئەمڕۆ", "مبيعات اليوم", "فروش امروز", "Today sales"));
    salesTile->setObjectName(QStringLiteral("deckTodaySales"));
    tiles << salesTile;
    tiles << report_ui::tile(deck, {}, dual(todayNet), live ? ZeltoColors::green : ZeltoColors::error,
                             pick("قازانجی پاک", "صافي الربح", "سود خالص", "Net profit"));
    auto *dueTile = report_ui::tile(deck, {}, dual(outstanding), ZeltoColors::orange, pick("قەرزی ماوە", "الديون المستحقة", "بدهی باقیمانده", "Outstanding"));
    dueTile->setObjectName(QStringLiteral("deckOutstanding"));
    tiles << dueTile;
    const QString badge = lowStock <= 0 ? pick("باشە", "جيد", "خوب", "healthy")
                                        : countText(lowStock) + QLatin1Char(' ') + pick("کەم", "منخفض", "کم", "low");
    tiles << report_ui::tile(deck, {}, dual(stockValue), lowStock <= 0 ? ZeltoColors::purple : ZeltoColors::orange,
                             pick("بەهای کۆگا", "قيمة المخزون", "ارزش موجودی", "Inventory value") + QStringLiteral(" • ") + badge);
    for (QWidget *tile : tiles) {
        // These tiles carry their label in the subtitle line; the empty label row goes.
        if (auto *caption = tile->findChild<Text *>())
            caption->hide();
    }
    report_ui::grid(column, tiles, width() >= 720 ? 4 : 2);

    struct Action
    {
        char16_t icon;
        QString label;
        int page;
    };
    const QList<Action> actions = {
        {glyph::sale, pick("فرۆشتن", "المبيعات", "فروش", "Sales"), 1},
        {glyph::cart, pick("کڕین", "الشراء", "خرید", "Purchase"), 2},
        // Captions carry their own Turkish word: the Kurdish one also names counts ("3 fatura").
        {glyph::receipt, pick("وەسڵ", "الفواتير", "فاکتورها", "Invoices", "Faturalar") + QStringLiteral(" • ") + report_ui::isolate(countText(invoices)), 5},
        {glyph::analytics, pick("ڕاپۆرت", "التقارير", "گزارشها", "Reports"), 9},
        {glyph::wallet, pick("صندوق", "الصناديق", "کیف پول", "Wallets", "Kasalar"), 13},
        {glyph::accounting, pick("حسابداری", "المحاسبة", "حسابداری", "Accounting"), 16},
    };
    auto *chips = new QHBoxLayout;
    for (const Action &action : actions) {
        auto *button = new QPushButton(action.label, deck);
        icons::setButtonIcon(button, action.icon, ZeltoColors::inkOnAccent, 18);
        button->setObjectName(QStringLiteral("deckAction_%1").arg(action.page));
        const int page = action.page;
        connect(button, &QPushButton::clicked, this, [this, page] { openPageRequested(page); });
        chips->addWidget(button);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    m_content->addWidget(deck);
}

void DashboardScreen::addPulse()
{
    if (m_snapshotState == SnapshotState::pending) {
        QVBoxLayout *column = nullptr;
        QFrame *pending = report_ui::card(m_page, &column);
        pending->setObjectName(QStringLiteral("pulsePending"));
        pending->setFixedHeight(154);
        QLabel *dots = report_ui::plain(QStringLiteral("…"), pending, ZeltoColors::accent, 18, true);
        dots->setAlignment(Qt::AlignCenter);
        column->addWidget(dots);
        m_content->addWidget(pending);
        return;
    }
    if (m_snapshotState == SnapshotState::failed) {
        QVBoxLayout *column = nullptr;
        QFrame *failed = report_ui::card(m_page, &column, ZeltoColors::error);
        failed->setObjectName(QStringLiteral("pulseFailed"));
        auto *row = new QHBoxLayout;
        row->addWidget(icons::label(glyph::warning, report_ui::ink(ZeltoColors::error), 24, failed));
        row->addWidget(report_ui::plain(pick("پوختەی حسابداری بارنەبوو؛ داتای پێشوو پارێزراوە.",
                                             "تعذر تحميل الملخص المحاسبي؛ البيانات السابقة محفوظة.",
                                             "خلاصه حسابداری بارگیری نشد؛ دادههای قبلی محفوظ است.",
                                             "Accounting snapshot could not load; existing data remains protected."),
                                        failed, ZeltoColors::error, 0, true),
                     1);
        auto *review = new QPushButton(pick("پشکنین", "مراجعة", "بررسی", "Review"), failed);
        connect(review, &QPushButton::clicked, this, [this] { openPageRequested(16); });
        row->addWidget(review);
        column->addLayout(row);
        m_content->addWidget(failed);
        return;
    }

    const QVariantMap &s = m_snapshot;
    const bool balanced = s.value(QStringLiteral("ledger_balanced")).toBool();
    const bool ready = s.value(QStringLiteral("daily_close_ready")).toBool();
    QVBoxLayout *column = nullptr;
    QFrame *pulse = report_ui::card(m_page, &column, balanced ? ZeltoColors::green : ZeltoColors::error);
    pulse->setObjectName(QStringLiteral("accountingPulse"));

    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::accounting, report_ui::ink(ZeltoColors::accent), 24, pulse));
    auto *titles = new QVBoxLayout;
    titles->addWidget(report_ui::plain(pick("ناوەندی بڕیاردانی دارایی", "مركز القرار المالي", "مرکز تصمیمگیری مالی",
                                            "Financial Decision Center"),
                                       pulse, {}, 12, true));
    titles->addWidget(report_ui::plain(pick("ژمارە پشتڕاستکراوەکانی دەفتەری گشتی • ئەم مانگە", "أرقام موثقة من دفتر الأستاذ • هذا الشهر",
                                            "ارقام تأییدشده دفتر کل • این ماه", "Verified ledger figures • current month"),
                                       pulse, ZeltoColors::muted));
    header->addLayout(titles, 1);
    QLabel *status = report_ui::plain(balanced ? pick("هاوسەنگ", "متوازن", "تراز", "Balanced")
                                               : pick("پێویستی بە پشکنینە", "يحتاج مراجعة", "نیازمند بررسی", "Review"),
                                      pulse, balanced ? ZeltoColors::green : ZeltoColors::error, 0, true);
    status->setObjectName(QStringLiteral("ledgerStatus"));
    header->addWidget(status);
    auto *open = new QToolButton(pulse);
    icons::setButtonIcon(open, glyph::openInNew, report_ui::ink(ZeltoColors::accent), 20);
    open->setToolTip(pick("ناوەندی حسابات", "مركز الحسابات", "مرکز حسابداری", "Accounting center"));
    connect(open, &QToolButton::clicked, this, [this] { openPageRequested(16); });
    header->addWidget(open);
    auto *closeDay = new QToolButton(pulse);
    closeDay->setObjectName(QStringLiteral("closeDayButton"));
    icons::setButtonIcon(closeDay, glyph::lockClock, report_ui::ink(ready ? ZeltoColors::accent : ZeltoColors::muted), 20);
    closeDay->setEnabled(ready);
    closeDay->setToolTip(ready ? pick("داخستنی ڕۆژ", "إقفال اليوم", "بستن روز", "Close day")
                               : pick("سەرەتا شیفت و قاسەکان پشکنە", "راجع الورديات والصناديق أولاً",
                                      "ابتدا شیفتها و صندوقها را بررسی کنید", "Check shifts and cashboxes first"));
    connect(closeDay, &QToolButton::clicked, this, [this] { _closeBusinessDay(); });
    header->addWidget(closeDay);
    column->addLayout(header);

    // Month metrics.
    struct Metric
    {
        QString label;
        const char *key;
        const char *growth;
        QColor color;
        int page;
    };
    const QList<Metric> metrics = {
        {pick("فرۆشتنی مانگ", "مبيعات الشهر", "فروش ماه", "Month sales"), "month_sales", "sales_growth_percent", ZeltoColors::blue, -1},
        {pick("قازانجی پاک", "صافي الربح", "سود خالص", "Net profit"), "month_net_profit", "profit_growth_percent", ZeltoColors::green, -1},
        {pick("کاش و صندوق", "النقد والصناديق", "نقد و صندوق", "Cash & wallets"), "cash", nullptr, ZeltoColors::accent, -1},
        {pick("بەهای کۆگا", "قيمة المخزون", "ارزش موجودی", "Inventory value"), "inventory", nullptr, ZeltoColors::purple, -1},
        {pick("قەرزی کڕیار", "ذمم العملاء", "مطالبات مشتری", "Receivables"), "receivables", nullptr, ZeltoColors::orange, 4},
        {pick("قەرزی فرۆشیار", "ذمم الموردين", "بدهی تأمینکننده", "Payables"), "payables", nullptr, ZeltoColors::error, 15},
    };
    QList<QWidget *> tiles;
    for (const Metric &metric : metrics) {
        QString subtitle = metric.label;
        if (metric.growth) {
            const double growth = number(s, metric.growth);
            subtitle += QStringLiteral(" • ") + report_ui::isolate((growth >= 0 ? QStringLiteral("+") : QString()) + percentText(growth));
        }
        QFrame *tile = report_ui::tile(pulse, {}, dual(number(s, metric.key)), metric.color, subtitle);
        tile->setObjectName(QStringLiteral("pulse_") + QString::fromLatin1(metric.key));
        if (auto *caption = tile->findChild<Text *>())
            caption->hide();
        if (metric.page >= 0) {
            auto *go = new QToolButton(tile);
            icons::setButtonIcon(go, glyph::chevron, report_ui::ink(metric.color), 18);
            go->setAutoRaise(true);
            go->setObjectName(QStringLiteral("open_%1").arg(metric.page));
            const int page = metric.page;
            connect(go, &QToolButton::clicked, this, [this, page] { openPageRequested(page); });
            tile->layout()->addWidget(go);
        }
        tiles << tile;
    }
    const int w = width();
    report_ui::grid(column, tiles, w >= 1040 ? 4 : w >= 560 ? 3 : 2);

    // Health monitor.
    const double equation = number(s, "accounting_equation_difference");
    struct Signal
    {
        QString label;
        QString value;
        bool ok;
    };
    const QList<Signal> signalList = {
        {pick("هاوکێشەی حسابات", "معادلة الحسابات", "معادله حسابداری", "Accounting equation"),
         std::abs(equation) <= 0.001 ? pick("دروست", "سليمة", "سالم", "Balanced") : dual(equation), std::abs(equation) <= 0.001},
        {pick("پەراوێزی قازانجی گشتی", "هامش الربح", "حاشیه سود ناخالص", "Gross margin"), percentText(number(s, "gross_margin_percent")),
         number(s, "gross_margin_percent") >= 0},
        {pick("پەراوێزی قازانجی پاک", "الهامش الصافي", "حاشیه سود خالص", "Net margin"), percentText(number(s, "net_margin_percent")),
         number(s, "net_margin_percent") >= 0},
        {pick("سەرمایەی کار", "رأس المال العامل", "سرمایه در گردش", "Working capital"), dual(number(s, "working_capital")),
         number(s, "working_capital") >= 0},
        {pick("قەرزی دواکەوتوو", "الذمم المتأخرة", "مطالبات معوق", "Overdue AR"), percentText(number(s, "overdue_receivable_percent")),
         number(s, "overdue_receivable_percent") <= 25},
        {pick("شیفتی کراوە", "ورديات مفتوحة", "شیفت باز", "Open shifts"), countText(number(s, "open_cashier_shifts")),
         number(s, "open_cashier_shifts") == 0},
        {pick("قاسەی نەپشکنراو", "صناديق غير مراجعة", "صندوق بررسینشده", "Unchecked cashboxes"),
         countText(number(s, "unreconciled_cashboxes")), number(s, "unreconciled_cashboxes") == 0},
        {pick("تسویەی بانکی کراوە", "تسويات بنكية مفتوحة", "تطبیق بانکی باز", "Open bank recs"),
         countText(number(s, "open_bank_reconciliations")), number(s, "open_bank_reconciliations") == 0},
        {pick("فاکتۆری کڕیاری کراوە", "فواتير عملاء مفتوحة", "فاکتور باز مشتری", "Open customer invoices"),
         countText(number(s, "open_customer_invoices")), number(s, "open_customer_invoices") == 0},
        {pick("فاکتۆری فرۆشیاری کراوە", "فواتير موردين مفتوحة", "فاکتور باز تأمینکننده", "Open supplier purchases"),
         countText(number(s, "open_supplier_purchases")), number(s, "open_supplier_purchases") == 0},
        {pick("گەڕانەوەی کڕیار / مانگ", "مرتجعات العملاء / شهر", "مرجوعی مشتری / ماه", "Customer returns / month"),
         countText(number(s, "month_customer_returns")), true},
        {pick("گەڕانەوەی فرۆشیار / مانگ", "مرتجعات الموردين / شهر", "مرجوعی تأمینکننده / ماه", "Supplier returns / month"),
         countText(number(s, "month_supplier_returns")), true},
    };
    QVBoxLayout *healthColumn = nullptr;
    QFrame *health = report_ui::card(pulse, &healthColumn);
    health->setObjectName(QStringLiteral("healthMonitor"));
    auto *healthHeader = new QHBoxLayout;
    healthHeader->addWidget(report_ui::plain(pick("چاودێری تەندروستی حسابات", "مراقبة صحة الحسابات", "پایش سلامت حسابها",
                                                  "Accounting health monitor"),
                                             health, {}, 0, true),
                            1);
    healthHeader->addWidget(report_ui::plain(ZeltoI18n::translate(QStringLiteral("LIVE")), health, ZeltoColors::green, 0, true));
    healthColumn->addLayout(healthHeader);
    QList<QWidget *> signalTiles;
    for (const Signal &signal : signalList) {
        auto *cell = new QFrame(health);
        cell->setProperty("ok", signal.ok);
        auto *cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(4, 4, 4, 4);
        cellRow->addWidget(icons::label(signal.ok ? glyph::check : glyph::warning,
                                        report_ui::ink(signal.ok ? ZeltoColors::green : ZeltoColors::orange), 16, cell));
        auto *texts = new QVBoxLayout;
        QLabel *value = report_ui::plain(signal.value, cell, {}, 0, true);
        value->setWordWrap(false);
        texts->addWidget(value);
        texts->addWidget(report_ui::plain(signal.label, cell, ZeltoColors::muted));
        cellRow->addLayout(texts, 1);
        signalTiles << cell;
    }
    report_ui::grid(healthColumn, signalTiles, w >= 900 ? 4 : 3);
    column->addWidget(health);

    // Ageing panels.
    auto *ageing = new QHBoxLayout;
    const auto agePanel = [&](const QString &title, const QVariantMap &map, const QColor &color, int page, const QString &name) {
        QVBoxLayout *panelColumn = nullptr;
        QFrame *panel = report_ui::card(pulse, &panelColumn, color);
        panel->setObjectName(name);
        auto *top = new QHBoxLayout;
        top->addWidget(report_ui::plain(title, panel, {}, 0, true), 1);
        top->addWidget(report_ui::plain(report_ui::isolate(dual(number(map, "total"))), panel, color, 0, true));
        panelColumn->addLayout(top);
        const char *keys[] = {"current", "1_30", "31_60", "61_90", "90_plus"};
        const QString labels[] = {pick("هێشتا نەگەیشتووە", "غير مستحق", "سررسیدنشده", "Current"), QStringLiteral("1–30"), QStringLiteral("31–60"),
                                  QStringLiteral("61–90"), QStringLiteral("90+")};
        for (int i = 0; i < 5; ++i)
            panelColumn->addWidget(report_ui::plain(format::isolated(labels[i]) + QStringLiteral(": ")
                                                        + report_ui::isolate(dual(number(map, keys[i]))),
                                                    panel,
                                                    i == 0 ? ZeltoColors::green : i == 4 ? ZeltoColors::error : color));
        const double overdue = number(map, "overdue");
        const double documents = number(map, "document_count");
        panelColumn->addWidget(report_ui::plain(report_ui::isolate(countText(documents)) + QLatin1Char(' ')
                                                    + (qint64(documents) == 1
                                                           ? pick("سند • دواخراو", "مستند • متأخر", "سند • سررسید گذشته", "document • overdue")
                                                           : pick("سند • دواخراو", "مستند • متأخر", "سند • سررسید گذشته", "documents • overdue"))
                                                    + QStringLiteral(": ") + report_ui::isolate(dual(overdue)),
                                                panel, overdue > 0 ? ZeltoColors::orange : ZeltoColors::green, 0, true));
        auto *go = new QToolButton(panel);
        icons::setButtonIcon(go, glyph::chevron, report_ui::ink(color), 18);
        go->setAutoRaise(true);
        connect(go, &QToolButton::clicked, this, [this, page] { openPageRequested(page); });
        panelColumn->addWidget(go, 0, Qt::AlignRight);
        ageing->addWidget(panel, 1);
    };
    agePanel(pick("تەمەنی قەرزی کڕیار", "أعمار ذمم العملاء", "سن مطالبات مشتری", "Receivable aging"),
             s.value(QStringLiteral("receivable_aging")).toMap(), ZeltoColors::orange, 4, QStringLiteral("receivableAging"));
    agePanel(pick("تەمەنی قەرزی فرۆشیار", "أعمار ذمم الموردين", "سن بدهی تأمینکننده", "Payable aging"),
             s.value(QStringLiteral("payable_aging")).toMap(), ZeltoColors::error, 15, QStringLiteral("payableAging"));
    column->addLayout(ageing);

    // Inventory control row and the daily control box.
    const double low = number(s, "low_stock");
    auto *inventory = new QPushButton(pulse);
    inventory->setObjectName(QStringLiteral("inventoryControl"));
    inventory->setFlat(true);
    icons::setButtonIcon(inventory, glyph::inventory, report_ui::ink(low > 0 ? ZeltoColors::orange : ZeltoColors::green), 20);
    inventory->setText(pick("چاودێری کۆگا", "مراقبة المخزون", "کنترل موجودی", "Inventory control") + QStringLiteral("  —  ")
                       + report_ui::isolate(countText(low)) + QLatin1Char(' ') + pick("کەم", "منخفض", "کم", "low") + QStringLiteral(" • ")
                       + report_ui::isolate(countText(number(s, "out_of_stock"))) + QLatin1Char(' ') + pick("تەواوبوو", "نافد", "تمامشده", "out"));
    connect(inventory, &QPushButton::clicked, this, [this] { openPageRequested(3); });
    column->addWidget(inventory);

    QVBoxLayout *dailyColumn = nullptr;
    QFrame *daily = report_ui::card(pulse, &dailyColumn);
    daily->setObjectName(QStringLiteral("dailyControl"));
    dailyColumn->addWidget(report_ui::plain(pick("کۆنترۆڵی ڕۆژانەی قاسە و حسابات", "الرقابة اليومية على الصندوق والحسابات",
                                                 "کنترل روزانه صندوق و حسابها", "Daily cash & accounts control"),
                                            daily, {}, 0, true));
    const QString lastDate = s.value(QStringLiteral("last_daily_close_date")).toString();
    QLabel *last = report_ui::plain(lastDate.isEmpty()
                                        ? pick("هێشتا ڕۆژێک داخراو نییە", "لم يتم إقفال أي يوم بعد", "هنوز روزی بسته نشده",
                                               "No day has been closed yet")
                                        : lastDate + QStringLiteral(" • ") + s.value(QStringLiteral("last_daily_close_status")).toString(),
                                    daily, ZeltoColors::muted);
    last->setObjectName(QStringLiteral("lastClose"));
    dailyColumn->addWidget(last);
    const double difference = number(s, "last_cash_difference");
    dailyColumn->addWidget(report_ui::plain(pick("جیاوازی: ", "الفرق: ", "اختلاف: ", "Difference: ") + report_ui::isolate(dual(difference)), daily,
                                            std::abs(difference) > 0.001 ? ZeltoColors::error : ZeltoColors::green, 0, true));
    column->addWidget(daily);
    m_content->addWidget(pulse);
}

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
    m_currencyChosen = true;
    rebuild();
}

void DashboardScreen::addWalletOverview()
{
    const QString currency = walletCurrency();
    const dashboard_figures::WalletSummary summary = dashboard_figures::walletSummary(
        m_state.wallets, m_state.walletBalances, m_state.walletHistoricalBaseBalances, m_todayRows, currency);
    const QString language = m_state.language();
    const auto view = [&](double amount) {
        return report_ui::isolate(GlobalMoneyRuntime::format(amount, currency) + QLatin1Char(' ')
                                  + format::currencyCompactLabel(currency, language));
    };
    QVBoxLayout *column = nullptr;
    QFrame *overview = report_ui::card(m_page, &column);
    overview->setObjectName(QStringLiteral("walletOverview"));
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::wallet, report_ui::ink(ZeltoColors::accent), 22, overview));
    auto *titles = new QVBoxLayout;
    titles->addWidget(report_ui::label(QStringLiteral("پوختەی صندوق"), overview, {}, 0, true));
    titles->addWidget(report_ui::label(QStringLiteral("باڵانسی بەردەست، هاتوو و دەرچووی ئەمڕۆ"), overview, ZeltoColors::muted));
    header->addLayout(titles, 1);
    auto *chooser = new ProfessionalCurrencySelector(language, currency, [this](const QString &code) {
        QTimer::singleShot(0, this, [this, code] { _changeWalletCurrency(code); });
    }, overview);
    chooser->setObjectName(QStringLiteral("walletCurrencySelector"));
    header->addWidget(chooser, 0, Qt::AlignTop);
    column->addLayout(header);

    const bool healthy = summary.available >= 0;
    auto *balanceRow = new QBoxLayout(contentWidth() >= 510 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QVBoxLayout *balanceColumn = nullptr;
    QFrame *balance = report_ui::card(overview, &balanceColumn, healthy ? ZeltoColors::green : ZeltoColors::orange);
    auto *balanceHead = new QHBoxLayout;
    balanceHead->addWidget(icons::label(healthy ? glyph::verified : glyph::warning,
                                        report_ui::ink(healthy ? ZeltoColors::green : ZeltoColors::orange), 20, balance));
    balanceHead->addWidget(report_ui::label(QStringLiteral("باڵانسی بەردەست"), balance, ZeltoColors::muted), 1);
    balanceColumn->addLayout(balanceHead);
    QLabel *available = report_ui::plain(view(summary.available), balance, {}, 18, true);
    available->setObjectName(QStringLiteral("walletBalance"));
    balanceColumn->addWidget(available);
    const QColor netColor = summary.net >= 0 ? ZeltoColors::green : ZeltoColors::error;
    QVBoxLayout *netColumn = nullptr;
    QFrame *netBox = report_ui::card(overview, &netColumn, netColor);
    netColumn->addWidget(report_ui::label(QStringLiteral("خالصی ئەمڕۆ"), netBox, ZeltoColors::muted));
    QLabel *net = report_ui::plain(report_ui::isolate((summary.net >= 0 ? QStringLiteral("+ ") : QStringLiteral("- "))
                                                      + view(std::abs(summary.net))),
                                   netBox, netColor, 14, true);
    net->setObjectName(QStringLiteral("walletNet"));
    netColumn->addWidget(net);
    balanceRow->addWidget(balance, 3);
    balanceRow->addWidget(netBox, 2);
    column->addLayout(balanceRow);

    QList<QWidget *> tiles;
    const auto mini = [&](const QString &kurdish, const QString &value, const QColor &color, char16_t icon, const char *name) {
        auto *tile = new QFrame(overview);
        tile->setObjectName(QString::fromLatin1(name));
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                                .arg(QString::fromLatin1(name), tinted(color, 0.09).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 8, 10, 8);
        row->addWidget(icons::label(icon, report_ui::ink(color), 18, tile));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *shown = report_ui::plain(value, tile, color, 0, true);
        shown->setObjectName(QStringLiteral("miniValue"));
        texts->addWidget(shown);
        texts->addWidget(report_ui::label(kurdish, tile, ZeltoColors::muted));
        row->addLayout(texts, 1);
        tiles << tile;
    };
    mini(QStringLiteral("هاتووی ئەمڕۆ"), view(summary.inflow), ZeltoColors::green, 0xe5db, "walletInflow");
    mini(QStringLiteral("دەرچووی ئەمڕۆ"), view(summary.outflow), ZeltoColors::error, 0xe5d8, "walletOutflow");
    mini(QStringLiteral("خالصی ئەمڕۆ"), view(std::abs(summary.net)), summary.net >= 0 ? ZeltoColors::accent : ZeltoColors::orange,
         summary.net >= 0 ? glyph::trendUp : glyph::trendDown, "walletNetTile");
    mini(QStringLiteral("صندوقەکان"), QString::number(summary.walletCount), ZeltoColors::blue, glyph::wallet, "walletCount");
    report_ui::grid(column, tiles, contentWidth() >= 720 ? 4 : 2);
    column->addWidget(new DualCurrencyBreakdown(summary.baseTotal, language, m_state.usdRate, m_state.tomanPerUsd, std::nullopt,
                                                std::nullopt, overview));
    auto *open = new TextButton(QStringLiteral("بەشی صندوقەکان"), overview);
    open->setObjectName(QStringLiteral("walletOverviewOpen"));
    connect(open, &QPushButton::clicked, this, [this] { openPageRequested(13); });
    column->addWidget(open, 0, Qt::AlignRight);
    m_content->addWidget(overview);
}

int DashboardScreen::contentWidth() const
{
    return std::max(320, (m_scroll ? m_scroll->viewport()->width() : width()) - 32);
}

void DashboardScreen::addTodayOverview()
{
    const TodayFlows &flows = m_todayFlows;
    m_content->addWidget(dashboard_panels::todayOverview(m_page, flows.inflow, flows.outflow, flows.balanceInView,
                                                         [this](double amount) { return dual(amount); },
                                                         [this] { openPageRequested(13); }));
}

void DashboardScreen::addKpis()
{
    const QMap<QString, double> &totals = m_state.totals;
    m_content->addWidget(new SectionTitle(QStringLiteral("پوختەی دارایی"), QStringLiteral("داتای ڕاستەوخۆی کاروبارەکەت"), nullptr, std::nullopt, m_page));
    QList<QWidget *> cards;
    cards << dashboard_panels::kpiCard(m_page, QStringLiteral("فرۆشتنی ئەمڕۆ"), QStringLiteral("TODAY"),
                                       dual(totals.value(QStringLiteral("todayRevenue"))), glyph::trendUp, ZeltoColors::blue);
    cards << dashboard_panels::kpiCard(m_page, QStringLiteral("قازانجی پاک"), QStringLiteral("LIVE"),
                                       dual(totals.value(QStringLiteral("todayNet"))), glyph::analytics, ZeltoColors::green);
    QFrame *paid = dashboard_panels::kpiCard(m_page, QStringLiteral("پارەی وەرگیراو"), QStringLiteral("CASH"),
                                             dual(totals.value(QStringLiteral("paid"))), glyph::payments, ZeltoColors::purple);
    paid->setObjectName(QStringLiteral("kpiReceived"));
    cards << paid;
    cards << dashboard_panels::kpiCard(m_page, QStringLiteral("قەرزی ماوە"), QStringLiteral("DUE"),
                                       dual(totals.value(QStringLiteral("due"))), glyph::receipt, ZeltoColors::orange);
    report_ui::grid(m_content, cards, contentWidth() >= 900 ? 4 : 2);
}

void DashboardScreen::addAnalytics()
{
    const QMap<QString, double> &totals = m_state.totals;
    const auto money = [this](double amount) { return dual(amount); };
    QList<double> days;
    for (int i = 0; i < 7; ++i)
        days << totals.value(QStringLiteral("salesDay%1").arg(i));
    const int available = contentWidth();
    const bool sideBySide = available >= 760;
    const int cashWidth = sideBySide ? available * 9 / 22 : available;
    QFrame *sales = dashboard_panels::salesAnalytics(m_page, totals.value(QStringLiteral("todayRevenue")),
                                                     totals.value(QStringLiteral("todayNet")), days,
                                                     core::Clock::now().date(), money);
    QFrame *cash = dashboard_panels::cashFlow(m_page, totals.value(QStringLiteral("todayRevenue")),
                                              totals.value(QStringLiteral("todayTotalCosts")), totals.value(QStringLiteral("paid")),
                                              totals.value(QStringLiteral("due")), money, cashWidth);
    if (sideBySide) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(12);
        pair->addWidget(sales, 13, Qt::AlignTop);
        pair->addWidget(cash, 9, Qt::AlignTop);
        m_content->addLayout(pair);
    } else {
        m_content->addWidget(sales);
        m_content->addWidget(cash);
    }
    m_content->addWidget(dashboard_panels::businessHealth(m_page, totals.value(QStringLiteral("stockValue")),
                                                          totals.value(QStringLiteral("invoices")),
                                                          totals.value(QStringLiteral("lowStock")),
                                                          totals.value(QStringLiteral("due")), money, available,
                                                          [this] { openPageRequested(3); }));
}

void DashboardScreen::addQuickActions()
{
    m_content->addWidget(new SectionTitle(QStringLiteral("دەستپێکردنی خێرا"), QStringLiteral("بەشەکانی سەرەکیی سیستەم"), nullptr, std::nullopt, m_page));
    m_content->addWidget(dashboard_panels::quickActions(m_page, m_state.language(), contentWidth(),
                                                        [this](int page) { openPageRequested(page); }));
    m_cards = dashboard_panels::stateCards(m_page, m_state,
                                           {m_todayFlows.inflow, m_todayFlows.outflow, m_todayFlows.balanceInView},
                                           [this](double amount) { return dual(amount); },
                                           [this](int page) { openPageRequested(page); });
    for (QWidget *card : {m_cards.supplierInvoices, m_cards.supplierDebt, m_cards.supplierReturn, m_cards.warranty, m_cards.wallets})
        m_content->addWidget(card);
}

void DashboardScreen::addStateCards()
{
    m_content->addWidget(m_cards.manager);
    m_content->addWidget(m_cards.soldSales);
}

void DashboardScreen::addRecentInvoices()
{
    m_content->addWidget(dashboard_panels::recentInvoices(m_page, m_state.invoices, [this] { openPageRequested(5); }));
}
