#include "screens/manager/manager_control_center_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/json_text.h"
#include "core/theme/zelto_theme.h"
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
#include "widgets/page_refresh.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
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

bool isCashInflow(const WalletTransaction &m)
{
    return m.amount > 0 && m.type != QLatin1String("transfer_in");
}

bool isCashOutflow(const WalletTransaction &m)
{
    return m.amount < 0 && m.type != QLatin1String("transfer_out");
}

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
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    m_gate = new PinGate(m_state, [this] { return PinGate::Texts{
                         kTune, t(QStringLiteral("ناوەندی کۆنترۆڵ"), QStringLiteral("مركز التحكم"), QStringLiteral("Control Center"), QStringLiteral("مرکز کنترل")),
                          t(QStringLiteral("کۆنترۆڵی داتا، کڕین، فرۆشتن، پسوولە، کۆگا، خەرجی، جووڵەی پارە و ئۆدیت/ئاسایش. دارایی بەڕێوەبەر و پڕۆژە تایبەتەکان لە ناوەندی بەڕێوەبەردان."),
                            QStringLiteral("تحكم في البيانات والمشتريات والمبيعات والفواتير والمخزون والمصروفات والتدفق النقدي والتدقيق/الأمان. مالية المدير ومشاريعه الخاصة في مركز المدير."),
                            QStringLiteral("Davazerovovu control for data, purchases, sales, invoices, stock, expenses, cash flow and audit/security. Manager finance and private projects live in Manager Center."),
                            QStringLiteral("کنترل داده، خرید، فروش، فاکتور، انبار، هزینه، جریان نقد و ممیزی/امنیت. مالی مدیر و پروژه‌های خصوصی در مرکز مدیر هستند.")),
                          t(QStringLiteral("کردنەوەی ناوەندی کۆنترۆڵ"), QStringLiteral("فتح مركز التحكم"), QStringLiteral("Unlock Control Center"), QStringLiteral("باز کردن مرکز کنترل")),
                          t(QStringLiteral("کۆدی پارێزراوی بەڕێوەبەر بەکاربهێنە."), QStringLiteral("استخدم رمز المدير الآمن المُعدّ."),
                            QStringLiteral("Use the configured secure manager PIN."), QStringLiteral("از رمز امن تنظیم‌شده مدیر استفاده کنید."))}; },
                         m_stack);
    connect(m_gate, &PinGate::submitted, this, [this] { _unlock(); });
    m_stack->addWidget(m_gate);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("controlSearch"));
    m_search->setMinimumHeight(40);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icons::readableIcon(icons::glyph::search, kGrey, 18), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this] { fillArea(); });
    m_redraw = new PageRefresh(this, [this] { syncView(); });
    connect(&m_state, &AppState::changed, this, [this] {
        if (!m_state.loading)
            m_redraw->request();
    });
    syncView();
}

QString ManagerControlCenterScreen::t(const QString &ku, const QString &ar, const QString &en, const QString &fa) const
{
    return pick(m_state, ku, ar, en, fa);
}

QString ManagerControlCenterScreen::dual(double amount) const
{
    return money(m_state, amount);
}

void ManagerControlCenterScreen::snack(const QString &text)
{
    if (isVisible())
        showMessage(this, text, true);
}

bool ManagerControlCenterScreen::showsCentre() const
{
    return m_stack->currentWidget() == m_scroll;
}

void ManagerControlCenterScreen::syncView()
{
    if (!m_state.controlCenterUnlocked) {
        if (m_stack->currentWidget() != m_gate)
            m_gate->refresh();
        m_stack->setCurrentWidget(m_gate);
        return;
    }
    rebuild();
    m_stack->setCurrentWidget(m_scroll);
}

void ManagerControlCenterScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

void ManagerControlCenterScreen::_unlock()
{
    const QString pin = m_gate->pinField() ? m_gate->pinField()->text().trimmed() : QString();
    bool ok = false;
    try {
        ok = m_state.verifySecurityPin(pin, /*manager=*/true);
    } catch (const std::exception &error) {
        snack(shown(cleanError(error)));
        return;
    }
    if (!ok) {
        snack(t(QStringLiteral("کۆدی بەڕێوەبەر هەڵەیە."), QStringLiteral("رمز المدير غير صحيح."), QStringLiteral("Manager PIN is incorrect."),
                QStringLiteral("رمز مدیر نادرست است.")));
        return;
    }
    m_state.unlockControlCenterSession();
    m_gate->clear();
    syncView();
    _refreshControlData(false);
}

void ManagerControlCenterScreen::lock()
{
    m_state.lockControlCenterSession();
    syncView();
}

void ManagerControlCenterScreen::setArea(Area area)
{
    m_area = area;
    rebuild();
}

void ManagerControlCenterScreen::_refreshControlData(bool reloadApp)
{
    if (m_loading)
        return;
    m_loading = true;
    if (m_state.controlCenterUnlocked)
        rebuild();
    QPointer<ManagerControlCenterScreen> guard(this);
    try {
        if (reloadApp)
            m_state.reload();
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
    m_loading = false;
    if (m_state.controlCenterUnlocked)
        rebuild();
}

void ManagerControlCenterScreen::_openModule(const QString &title, QWidget *page)
{
    openFullPage(this, title, page, [this] { _refreshControlData(true); });
}

// ---- Figures ----

int ManagerControlCenterScreen::lowStockCount(const AppState &state)
{
    return int(std::count_if(state.products.cbegin(), state.products.cend(),
                             [](const Product &p) { return p.stock <= p.minStock; }));
}

int ManagerControlCenterScreen::invoicesDue(const AppState &state)
{
    return int(std::count_if(state.invoices.cbegin(), state.invoices.cend(),
                             [](const InvoiceRecord &i) { return !i.isVoided && i.total - i.paid > 0.01; }));
}

int ManagerControlCenterScreen::purchasesDue(const AppState &state)
{
    return int(std::count_if(state.purchases.cbegin(), state.purchases.cend(),
                             [](const PurchaseRecord &p) { return p.due() > 0.01; }));
}

double ManagerControlCenterScreen::supplierPayables(const AppState &state)
{
    double total = 0;
    for (const PurchaseRecord &p : state.purchases)
        total += p.due();
    for (const Supplier &s : state.suppliers) {
        if (!s.id || !(s.openingBalance > 0))
            continue;
        const QString currency = format::normalizeCurrency(s.openingCurrency);
        double paid = 0;
        for (const SupplierPaymentRecord &payment : state.supplierPayments)
            if (payment.supplierId == *s.id && !payment.purchaseId && format::normalizeCurrency(payment.currency) == currency)
                paid += payment.amount / (payment.exchangeRate > 0 ? payment.exchangeRate : 1);
        const double remaining = std::max(0.0, s.openingBalance - paid);
        total += remaining * (s.openingExchangeRate > 0 ? s.openingExchangeRate : 1);
    }
    return total;
}

ManagerControlCenterScreen::CashFlow ManagerControlCenterScreen::cashFlow(const AppState &state)
{
    CashFlow flow;
    for (const WalletTransaction &m : state.walletTransactions) {
        if (isCashInflow(m))
            flow.in += m.amount;
        if (isCashOutflow(m))
            flow.out += std::abs(m.amount);
    }
    flow.expenses = state.totals.value(QStringLiteral("expenses"), 0);
    return flow;
}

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

QString ManagerControlCenterScreen::auditTitle(const AdminActionLogRecord &r)
{
    return r.entityType.toUpper() + QStringLiteral(" • ") + r.action.toUpper() + QStringLiteral(" • ") + r.entityNo;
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
                                + t(QStringLiteral("ناوەندی کۆنترۆڵ"), QStringLiteral("مركز التحكم"), QStringLiteral("Control Center"), QStringLiteral("مرکز کنترل")),
                            1.35, true));
    titles->addWidget(label(t(QStringLiteral("شوێنێکی تایبەت بۆ کۆنترۆڵی کارەکان، ڕاستکردنەوەی داتا و ئۆدیت/ئاسایش، پارێزراو بە PIN و مامەڵەی یەکپارچە."),
                              QStringLiteral("مساحة مخصصة للتحكم التشغيلي وتصحيح البيانات والتدقيق/الأمان، محمية برمز PIN ومعاملات ذرية."),
                              QStringLiteral("A dedicated workspace for operational control, data correction and audit/security, protected by PIN and atomic transactions."),
                              QStringLiteral("فضایی ویژه برای کنترل عملیات، اصلاح داده و ممیزی/امنیت، محافظت‌شده با PIN و تراکنش‌های اتمی.")),
                            0.9, false, ink(kGrey)));
    top->addLayout(titles, 1);
    auto *actions = new QVBoxLayout;
    QToolButton *refresh = iconButton(m_loading ? icons::glyph::pending : icons::glyph::refresh, kGold,
                                      t(QStringLiteral("نوێکردنەوە"), QStringLiteral("تحديث"), QStringLiteral("Refresh"), QStringLiteral("به‌روزرسانی")),
                                      QStringLiteral("controlRefresh"));
    refresh->setEnabled(!m_loading);
    connect(refresh, &QToolButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, [this] { _refreshControlData(true); }, Qt::QueuedConnection);
    });
    QToolButton *lockButton = iconButton(kLock, kRed, t(QStringLiteral("داخستن"), QStringLiteral("قفل"), QStringLiteral("Lock"), QStringLiteral("قفل")),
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
        darkChip(kWallet, t(QStringLiteral("پارەی کاروبار"), QStringLiteral("نقد العمل"), QStringLiteral("Business cash"), QStringLiteral("نقد کسب‌وکار")),
                 dual(m_state.totals.value(QStringLiteral("walletBalance"), 0)), kGreen),
        darkChip(icons::glyph::warning, t(QStringLiteral("کۆگای کەم"), QStringLiteral("مخزون منخفض"), QStringLiteral("Low stock"), QStringLiteral("موجودی کم")),
                 QString::number(lowStockCount(m_state)), kOrange),
        darkChip(kQuote, t(QStringLiteral("پسوولەی قەرز"), QStringLiteral("فواتير مستحقة"), QStringLiteral("Invoices due"), QStringLiteral("فاکتورهای بدهکار")),
                 QString::number(invoicesDue(m_state)), kRed),
        darkChip(kHistory, t(QStringLiteral("کردارەکانی ئۆدیت"), QStringLiteral("إجراءات التدقيق"), QStringLiteral("Audit actions"), QStringLiteral("اقدامات ممیزی")),
                 QString::number(m_auditLog.size()), kBlue)};
    list[0]->setObjectName(QStringLiteral("chipCash"));
    list[1]->setObjectName(QStringLiteral("chipLowStock"));
    list[2]->setObjectName(QStringLiteral("chipInvoicesDue"));
    list[3]->setObjectName(QStringLiteral("chipAudit"));
    fillGrid(chips, list, width() >= 720 ? 4 : 2);
    column->addLayout(chips);
    return header;
}

QWidget *ManagerControlCenterScreen::buildSelector()
{
    const QList<std::pair<QString, QString>> areas{
        {QStringLiteral("overview"), t(QStringLiteral("پوختە"), QStringLiteral("نظرة عامة"), QStringLiteral("Overview"), QStringLiteral("نمای کلی"))},
        {QStringLiteral("operations"), t(QStringLiteral("کۆنترۆڵی داتا"), QStringLiteral("التحكم بالبيانات"), QStringLiteral("Data control"), QStringLiteral("کنترل داده"))},
        {QStringLiteral("cashflow"), t(QStringLiteral("جووڵەی پارە"), QStringLiteral("التدفق النقدي"), QStringLiteral("Cash flow"), QStringLiteral("جریان نقد"))},
        {QStringLiteral("audit"), t(QStringLiteral("ئۆدیت و ئاسایش"), QStringLiteral("التدقيق والأمان"), QStringLiteral("Audit & Security"), QStringLiteral("ممیزی و امنیت"))}};
    static const QStringList keys{QStringLiteral("overview"), QStringLiteral("operations"), QStringLiteral("cashflow"), QStringLiteral("audit")};
    return segments(areas, keys[int(m_area)], QStringLiteral("area_"), [this](const QString &key) {
        const Area chosen = Area(keys.indexOf(key));
        QMetaObject::invokeMethod(this, [this, chosen] { setArea(chosen); }, Qt::QueuedConnection);
    });
}

void ManagerControlCenterScreen::rebuild()
{
    const int scrolled = m_scroll->verticalScrollBar()->value();
    m_search->setParent(nullptr);
    m_areaColumn = nullptr;
    retireWidget(m_scroll->takeWidget());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("controlContent"));
    content->setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 110);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    column->addWidget(buildSelector());
    if (m_area != Area::overview)
        column->addWidget(m_search);
    m_areaColumn = new QVBoxLayout;
    m_areaColumn->setSpacing(10);
    column->addLayout(m_areaColumn);
    column->addStretch(1);
    fillArea();
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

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

QWidget *miniEmpty(const AppState &state)
{
    Text *text = label(pick(state, QStringLiteral("هیچ داتایەک نییە"), QStringLiteral("لا توجد بيانات"), QStringLiteral("No data"), QStringLiteral("داده‌ای نیست")),
                       0.85, false, ink(kGrey));
    text->setObjectName(QStringLiteral("miniEmpty"));
    text->setAlignment(Qt::AlignCenter);
    text->setContentsMargins(0, 22, 0, 22);
    return text;
}

QFrame *adminRow(const QColor &accent, const QString &name, char16_t glyph, const QString &first, const QString &second,
                 const QString &figure, const QColor &figureColor)
{
    QFrame *row = card(accent, name, 0.03);
    auto *layout = new QHBoxLayout(row);
    layout->addWidget(icons::label(glyph, accent, 22));
    auto *texts = new QVBoxLayout;
    Text *firstLine = label(first, 0.95, true, {}, false);
    firstLine->setObjectName(QStringLiteral("rowFirst"));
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
    column->addWidget(sectionCaption(kInsights, t(QStringLiteral("پوختەی بەڕێوەبەرایەتی"), QStringLiteral("لمحة تنفيذية"), QStringLiteral("Executive Snapshot"), QStringLiteral("نمای مدیریتی")),
                                     t(QStringLiteral("ژمارە گرنگەکانی کاروبار لە یەک شوێندا."), QStringLiteral("أرقام العمل الحرجة في مكان واحد."),
                                       QStringLiteral("Critical business numbers in one place."), QStringLiteral("اعداد مهم کسب‌وکار در یک جا."))));
    const auto total = [this](const char *key) { return m_state.totals.value(QString::fromLatin1(key), 0); };
    const double payables = supplierPayables(m_state);
    const double working = total("walletBalance") + total("due") + total("stockValue") - payables;
    struct Kpi {
        QString name, title, tag;
        double value;
        QColor color;
        char16_t glyph;
    };
    const QList<Kpi> kpis{
        {QStringLiteral("kpiSales"), t(QStringLiteral("فرۆشتنی خاوێن"), QStringLiteral("صافي المبيعات"), QStringLiteral("Net sales"), QStringLiteral("فروش خالص")), t(QStringLiteral("فرۆشتن"), QStringLiteral("مبيعات"), QStringLiteral("SALES"), QStringLiteral("فروش")), total("revenue"), kGreen, kUp},
        {QStringLiteral("kpiPurchases"), t(QStringLiteral("کڕینەکان"), QStringLiteral("المشتريات"), QStringLiteral("Purchases"), QStringLiteral("خریدها")), t(QStringLiteral("کڕین"), QStringLiteral("شراء"), QStringLiteral("BUY"), QStringLiteral("خرید")), total("purchaseValue"), kBlue, kCart},
        {QStringLiteral("kpiExpenses"), t(QStringLiteral("خەرجییەکان"), QStringLiteral("المصروفات"), QStringLiteral("Expenses"), QStringLiteral("هزینه‌ها")), t(QStringLiteral("خەرجی"), QStringLiteral("مصروف"), QStringLiteral("OPEX"), QStringLiteral("هزینه")), total("expenses"), kRed, kNorthEast},
        {QStringLiteral("kpiReceivables"), t(QStringLiteral("قەرزی کڕیاران"), QStringLiteral("الذمم المدينة"), QStringLiteral("Receivables"), QStringLiteral("مطالبات")), t(QStringLiteral("قەرزی کڕیار"), QStringLiteral("ذمم مدينة"), QStringLiteral("A/R"), QStringLiteral("مطالبات")), total("due"), kOrange, kQuote},
        {QStringLiteral("kpiPayables"), t(QStringLiteral("قەرزی فرۆشیاران"), QStringLiteral("الذمم الدائنة"), QStringLiteral("Payables"), QStringLiteral("بدهی‌ها")), t(QStringLiteral("قەرزی فرۆشیار"), QStringLiteral("ذمم دائنة"), QStringLiteral("A/P"), QStringLiteral("بدهی")), payables, kRed, kShipping},
        {QStringLiteral("kpiStock"), t(QStringLiteral("بەهای کۆگا"), QStringLiteral("قيمة المخزون"), QStringLiteral("Inventory value"), QStringLiteral("ارزش موجودی")), t(QStringLiteral("کۆگا"), QStringLiteral("مخزون"), QStringLiteral("STOCK"), QStringLiteral("موجودی")), total("stockValue"), kGold, icons::glyph::inventory},
        {QStringLiteral("kpiCash"), t(QStringLiteral("پارە و والێتەکان"), QStringLiteral("النقد والمحافظ"), QStringLiteral("Cash & wallets"), QStringLiteral("نقد و کیف پول‌ها")), t(QStringLiteral("پارە"), QStringLiteral("نقد"), QStringLiteral("CASH"), QStringLiteral("نقد")), total("walletBalance"), kGreen, kWallet},
        {QStringLiteral("kpiWorking"), t(QStringLiteral("سەرمایەی کار"), QStringLiteral("رأس المال العامل"), QStringLiteral("Working capital"), QStringLiteral("سرمایه در گردش")), t(QStringLiteral("خاوێن"), QStringLiteral("صافي"), QStringLiteral("NET"), QStringLiteral("خالص")), working,
         working >= 0 ? kViolet : kRed, kBank},
    };
    QList<QWidget *> cards;
    for (const Kpi &k : kpis) {
        QFrame *c = kpiCard(k.title, dual(k.value), k.glyph, k.color, k.tag);
        c->setObjectName(k.name);
        cards << c;
    }
    auto *grid = new QGridLayout;
    grid->setSpacing(9);
    fillGrid(grid, cards, width() >= 1050 ? 4 : width() >= 620 ? 3 : 2);
    column->addLayout(grid);

    column->addWidget(sectionCaption(kApps, t(QStringLiteral("تەختەی فەرمان"), QStringLiteral("لوحة الأوامر"), QStringLiteral("Command Deck"), QStringLiteral("میز فرمان")),
                                     t(QStringLiteral("چوونەژوورەوە بە یەک کرتە بۆ هەموو بەشە سەرەکییەکان."), QStringLiteral("وصول بنقرة واحدة إلى كل وحدة تشغيل أساسية."),
                                       QStringLiteral("One-click access to every core operating module."), QStringLiteral("دسترسی با یک کلیک به همه بخش‌های اصلی."))));
    struct Module {
        QString label, title;
        QColor color;
        char16_t glyph;
        std::function<QWidget *()> make;
    };
    const QList<Module> modules{
        {t(QStringLiteral("فرۆشتن / POS"), QStringLiteral("المبيعات / POS"), QStringLiteral("Sales / POS"), QStringLiteral("فروش / POS")), t(QStringLiteral("فرۆشتن"), QStringLiteral("المبيعات"), QStringLiteral("Sales"), QStringLiteral("فروش")), kGreen, icons::glyph::pointOfSale, [this] { return new SaleScreen(m_state); }},
        {t(QStringLiteral("کڕینەکان"), QStringLiteral("المشتريات"), QStringLiteral("Purchases"), QStringLiteral("خریدها")), t(QStringLiteral("کڕینەکان"), QStringLiteral("المشتريات"), QStringLiteral("Purchases"), QStringLiteral("خریدها")), kBlue, kAddBusiness, [this] { return new PurchasesScreen(m_state, {}, {}); }},
        {t(QStringLiteral("پسوولەکان"), QStringLiteral("الفواتير"), QStringLiteral("Invoices"), QStringLiteral("فاکتورها")), t(QStringLiteral("پسوولەکان"), QStringLiteral("الفواتير"), QStringLiteral("Invoices"), QStringLiteral("فاکتورها")), kGold, icons::glyph::receiptLong, [this] { return new InvoicesScreen(m_state, std::nullopt); }},
        {t(QStringLiteral("کۆگا"), QStringLiteral("المخزون"), QStringLiteral("Inventory"), QStringLiteral("انبار")), t(QStringLiteral("کۆگا"), QStringLiteral("المخزون"), QStringLiteral("Inventory"), QStringLiteral("انبار")), kViolet, icons::glyph::inventory, [this] { return new ProductsScreen(m_state); }},
        {t(QStringLiteral("خەرجییەکان"), QStringLiteral("المصروفات"), QStringLiteral("Expenses"), QStringLiteral("هزینه‌ها")), t(QStringLiteral("خەرجییەکان"), QStringLiteral("المصروفات"), QStringLiteral("Expenses"), QStringLiteral("هزینه‌ها")), kRed, kPayments, [this] { return new ExpensesScreen(m_state); }},
        {t(QStringLiteral("والێتەکان"), QStringLiteral("المحافظ"), QStringLiteral("Wallets"), QStringLiteral("کیف پول‌ها")), t(QStringLiteral("والێتەکان"), QStringLiteral("المحافظ"), QStringLiteral("Wallets"), QStringLiteral("کیف پول‌ها")), kGreen, kWallet, [this] { return new WalletsScreen(m_state, {}); }},
        {t(QStringLiteral("کڕیاران"), QStringLiteral("العملاء"), QStringLiteral("Customers"), QStringLiteral("مشتریان")), t(QStringLiteral("کڕیاران"), QStringLiteral("العملاء"), QStringLiteral("Customers"), QStringLiteral("مشتریان")), kBlue, kGroups, [this] { return new CustomersScreen(m_state); }},
        {t(QStringLiteral("فرۆشیاران"), QStringLiteral("الموردون"), QStringLiteral("Suppliers"), QStringLiteral("تأمین‌کنندگان")), t(QStringLiteral("فرۆشیاران"), QStringLiteral("الموردون"), QStringLiteral("Suppliers"), QStringLiteral("تأمین‌کنندگان")), kOrange, kShipping, [this] { return new SuppliersScreen(m_state, false); }},
        {t(QStringLiteral("پارەوەرگرتن"), QStringLiteral("التحصيلات"), QStringLiteral("Payments"), QStringLiteral("دریافت‌ها")), t(QStringLiteral("پارەوەرگرتن"), QStringLiteral("التحصيلات"), QStringLiteral("Payments"), QStringLiteral("دریافت‌ها")), kGreen, kPriceCheck, [this] { return new PaymentsScreen(m_state, {}); }},
        {t(QStringLiteral("ڕاپۆرتەکان"), QStringLiteral("التقارير"), QStringLiteral("Reports"), QStringLiteral("گزارش‌ها")), t(QStringLiteral("ڕاپۆرتەکان"), QStringLiteral("التقارير"), QStringLiteral("Reports"), QStringLiteral("گزارش‌ها")), kBlue, kInsights, [this] { return new ReportsScreen(m_state); }},
        {t(QStringLiteral("ژمێریاری"), QStringLiteral("المحاسبة"), QStringLiteral("Accounting"), QStringLiteral("حسابداری")), t(QStringLiteral("ژمێریاری"), QStringLiteral("المحاسبة"), QStringLiteral("Accounting"), QStringLiteral("حسابداری")), kViolet, kBank, [this] { return new FinancialStatementsScreen(m_state); }},
        {t(QStringLiteral("نرخنامەکان"), QStringLiteral("عروض الأسعار"), QStringLiteral("Estimates"), QStringLiteral("پیش‌فاکتورها")), t(QStringLiteral("نرخنامەکان"), QStringLiteral("عروض الأسعار"), QStringLiteral("Estimates"), QStringLiteral("پیش‌فاکتورها")), kOrange, kQuote, [this] { return new EstimatesScreen(m_state); }},
        {t(QStringLiteral("گرێبەستەکان"), QStringLiteral("العقود"), QStringLiteral("Contracts"), QStringLiteral("قراردادها")), t(QStringLiteral("گرێبەستەکان"), QStringLiteral("العقود"), QStringLiteral("Contracts"), QStringLiteral("قراردادها")), kGold, kGavel, [this] { return new ContractsScreen(m_state, {}); }},
        {t(QStringLiteral("ئەرشیفی فرۆشتن"), QStringLiteral("أرشيف المبيعات"), QStringLiteral("Sales archive"), QStringLiteral("بایگانی فروش")), t(QStringLiteral("ئەرشیفی فرۆشتن"), QStringLiteral("أرشيف المبيعات"), QStringLiteral("Sales archive"), QStringLiteral("بایگانی فروش")), kBlue, icons::glyph::shoppingBag, [this] { return new SoldSalesScreen(m_state); }},
        {t(QStringLiteral("پسوولەی فرۆشیاران"), QStringLiteral("فواتير الموردين"), QStringLiteral("Supplier invoices"), QStringLiteral("فاکتورهای تأمین‌کننده")), t(QStringLiteral("پسوولەی فرۆشیاران"), QStringLiteral("فواتير الموردين"), QStringLiteral("Supplier invoices"), QStringLiteral("فاکتورهای تأمین‌کننده")), kOrange, kReceipt, [this] { return new SupplierInvoicesScreen(m_state); }},
    };
    QList<QWidget *> tiles;
    int index = 0;
    for (const Module &m : modules) {
        auto *tile = new TapCard;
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
        const QString title = m.title;
        const auto make = m.make;
        connect(tile, &TapCard::tapped, this, [this, title, make] {
            QMetaObject::invokeMethod(this, [this, title, make] { _openModule(title, make()); }, Qt::QueuedConnection);
        });
        tiles << tile;
    }
    auto *modulesGrid = new QGridLayout;
    modulesGrid->setSpacing(8);
    const int w = width();
    fillGrid(modulesGrid, tiles, w >= 1100 ? 6 : w >= 760 ? 4 : w >= 480 ? 3 : 2);
    column->addLayout(modulesGrid);

    QFrame *attention = card(kOrange, QStringLiteral("attentionCenter"), 0.03);
    auto *attentionColumn = new QVBoxLayout(attention);
    attentionColumn->addWidget(sectionCaption(kAlert, t(QStringLiteral("ناوەندی ئاگاداری"), QStringLiteral("مركز التنبيه"), QStringLiteral("Attention Center"), QStringLiteral("مرکز توجه")),
                                              t(QStringLiteral("ئەو بەشانەی پێویستیان بە سەرنجی بەڕێوەبەرە."), QStringLiteral("مجالات تحتاج إلى انتباه المدير."),
                                                QStringLiteral("Areas that need manager attention."), QStringLiteral("بخش‌هایی که به توجه مدیر نیاز دارند."))));
    struct Attention {
        QString name, title, hint;
        int count;
        QColor color;
        char16_t glyph;
    };
    const QList<Attention> cardsList{
        {QStringLiteral("attentionLowStock"), t(QStringLiteral("کاڵای کەم لە کۆگا"), QStringLiteral("أصناف منخفضة المخزون"), QStringLiteral("Low stock items"), QStringLiteral("کالاهای کم‌موجودی")),
         t(QStringLiteral("پشکنینی کۆگا"), QStringLiteral("راجع المخزون"), QStringLiteral("Review inventory"), QStringLiteral("بازبینی انبار")), lowStockCount(m_state), kOrange, icons::glyph::warning},
        {QStringLiteral("attentionInvoices"), t(QStringLiteral("پسوولەی قەرزدار"), QStringLiteral("فواتير برصيد"), QStringLiteral("Invoices with balance"), QStringLiteral("فاکتورهای دارای مانده")),
         t(QStringLiteral("بەدواداچوونی کۆکردنەوە"), QStringLiteral("تابع التحصيل"), QStringLiteral("Follow collections"), QStringLiteral("پیگیری وصول")), invoicesDue(m_state), kRed, kQuote},
        {QStringLiteral("attentionPurchases"), t(QStringLiteral("کڕینی قەرزدار"), QStringLiteral("مشتريات مستحقة"), QStringLiteral("Purchases with due"), QStringLiteral("خریدهای دارای بدهی")),
         t(QStringLiteral("یەکلاکردنەوەی فرۆشیار"), QStringLiteral("تسوية الموردين"), QStringLiteral("Supplier settlement"), QStringLiteral("تسویه تأمین‌کننده")), purchasesDue(m_state), kOrange, kShipping},
        {QStringLiteral("attentionAudit"), t(QStringLiteral("کردارەکانی ئۆدیت"), QStringLiteral("إجراءات التدقيق"), QStringLiteral("Audit actions"), QStringLiteral("اقدامات ممیزی")),
         t(QStringLiteral("پشکنینی ئۆدیت"), QStringLiteral("راجع التدقيق"), QStringLiteral("Review audit"), QStringLiteral("بازبینی ممیزی")), int(m_auditLog.size()), kBlue, kPolicy},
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
    auto *attentionGrid = new QGridLayout;
    attentionGrid->setSpacing(8);
    fillGrid(attentionGrid, attentionCards, w >= 850 ? 4 : w >= 490 ? 2 : 1);
    attentionColumn->addLayout(attentionGrid);
    column->addWidget(attention);
}

void ManagerControlCenterScreen::buildOperations(QVBoxLayout *column)
{
    const QString query = m_search->text().trimmed().toLower();
    m_search->setPlaceholderText(t(QStringLiteral("گەڕان بە ژمارە، کڕیار، فرۆشیار، کاڵا یان SKU..."), QStringLiteral("ابحث برقم أو عميل أو مورد أو منتج أو SKU..."),
                                   QStringLiteral("Search number, customer, supplier, product or SKU..."), QStringLiteral("جستجوی شماره، مشتری، تأمین‌کننده، کالا یا SKU...")));
    column->addWidget(sectionCaption(kTune, t(QStringLiteral("کۆنسۆڵی کۆنترۆڵی داتا"), QStringLiteral("وحدة التحكم بالبيانات"), QStringLiteral("Data Control Console"), QStringLiteral("کنسول کنترل داده")),
                                     t(QStringLiteral("ئامرازی ڕاستکردنەوەی پارێزراو بۆ کڕین، پسوولە و کۆگا."), QStringLiteral("أدوات تصحيح آمنة للمشتريات والفواتير والمخزون."),
                                       QStringLiteral("Transaction-safe correction tools for purchases, invoices and inventory."), QStringLiteral("ابزارهای اصلاح امن برای خرید، فاکتور و انبار."))));
    QVBoxLayout *body = nullptr;
    column->addWidget(controlPanel(kCart, kBlue, t(QStringLiteral("کڕینەکان • دەستکاری / سڕینەوە"), QStringLiteral("المشتريات • تعديل / حذف"), QStringLiteral("Purchases • Edit / Delete"), QStringLiteral("خریدها • ویرایش / حذف")),
                                   t(QStringLiteral("دەستکاریکەری تەواوی کڕین لەگەڵ سڕینەوەی پارێزراو بۆ کۆگا و والێت."), QStringLiteral("محرر مشتريات كامل مع حذف آمن للمخزون والمحافظ."),
                                     QStringLiteral("Full purchase editor with stock/wallet-safe deletion."), QStringLiteral("ویرایشگر کامل خرید با حذف امن برای انبار و کیف پول.")),
                                   QStringLiteral("purchasesPanel"),
                                   [this] { _openModule(t(QStringLiteral("کڕینەکان"), QStringLiteral("المشتريات"), QStringLiteral("Purchases"), QStringLiteral("خریدها")), new PurchasesScreen(m_state, {}, {})); },
                                   &body));
    int shown = 0;
    for (const PurchaseRecord &p : m_state.purchases) {
        if (shown >= 25)
            break;
        if (!query.isEmpty() && !p.referenceNo.toLower().contains(query) && !p.supplierName.toLower().contains(query))
            continue;
        ++shown;
        QFrame *row = adminRow(kBlue, QStringLiteral("purchaseRow"), kCart, p.referenceNo + QStringLiteral(" • ") + p.supplierName,
                               format::dateText(p.date) + QStringLiteral(" • ") + t(QStringLiteral("ماوە "), QStringLiteral("المستحق "), QStringLiteral("Due "), QStringLiteral("مانده ")) + dual(p.due()),
                               dual(p.total), {});
        auto *layout = static_cast<QHBoxLayout *>(row->layout());
        QToolButton *edit = iconButton(kEdit, kGold, ZeltoI18n::translate(QStringLiteral("Edit")), QStringLiteral("purchaseEdit"));
        QToolButton *remove = iconButton(kDelete, kRed, ZeltoI18n::translate(QStringLiteral("Delete")), QStringLiteral("purchaseDelete"));
        connect(edit, &QToolButton::clicked, this, [this, p] {
            QMetaObject::invokeMethod(this, [this, p] {
                _openModule(t(QStringLiteral("دەستکاری کڕین"), QStringLiteral("تعديل الشراء"), QStringLiteral("Edit purchase"), QStringLiteral("ویرایش خرید")),
                            new PurchasesScreen(m_state, {}, {}, p));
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

    column->addWidget(controlPanel(icons::glyph::receiptLong, kGold, t(QStringLiteral("پسوولەکان • کۆنترۆڵی بەڕێوەبەر"), QStringLiteral("الفواتير • تحكم إداري"), QStringLiteral("Invoices • ADMIN Control"), QStringLiteral("فاکتورها • کنترل مدیریتی")),
                                   t(QStringLiteral("دەستکاری کاڵا • هەڵوەشاندنەوە • گەڕاندنەوە • سڕینەوەی هەمیشەیی • مێژووی ئۆدیت."), QStringLiteral("تعديل الأصناف • إلغاء • استعادة • حذف نهائي • سجل التدقيق."),
                                     QStringLiteral("Edit items • Void • Restore • Permanent Delete • Audit history."), QStringLiteral("ویرایش اقلام • ابطال • بازگردانی • حذف دائمی • تاریخچه ممیزی.")),
                                   QStringLiteral("invoicesPanel"),
                                   [this] { _openModule(t(QStringLiteral("پسوولەکان"), QStringLiteral("الفواتير"), QStringLiteral("Invoices"), QStringLiteral("فاکتورها")), new InvoicesScreen(m_state, std::nullopt)); },
                                   &body));
    shown = 0;
    for (const InvoiceRecord &i : m_state.invoices) {
        if (shown >= 25)
            break;
        if (!query.isEmpty() && !i.invoiceNo.toLower().contains(query) && !i.customerName.toLower().contains(query))
            continue;
        ++shown;
        const QString second = i.isVoided ? format::dateText(i.date) + QStringLiteral(" • VOID")
                                          : format::dateText(i.date) + QStringLiteral(" • ")
                                              + t(QStringLiteral("ماوە "), QStringLiteral("المستحق "), QStringLiteral("Due "), QStringLiteral("مانده ")) + dual(i.total - i.paid);
        QFrame *row = adminRow(i.isVoided ? kRed : kGold, QStringLiteral("invoiceRow"), i.isVoided ? kBlocked : icons::glyph::receiptLong,
                               i.invoiceNo + QStringLiteral(" • ") + i.customerName, second, dual(i.total), {});
        row->setProperty("voided", i.isVoided);
        auto *layout = static_cast<QHBoxLayout *>(row->layout());
        QToolButton *admin = iconButton(kAdmin, kGold, QString(), QStringLiteral("invoiceAdmin"));
        const std::optional<qint64> id = i.id;
        connect(admin, &QToolButton::clicked, this, [this, id] {
            QMetaObject::invokeMethod(this, [this, id] {
                _openModule(t(QStringLiteral("کۆنترۆڵی پسوولە"), QStringLiteral("التحكم بالفاتورة"), QStringLiteral("Invoice control"), QStringLiteral("کنترل فاکتور")), new InvoicesScreen(m_state, id));
            }, Qt::QueuedConnection);
        });
        layout->addWidget(admin);
        body->addWidget(row);
    }
    if (shown == 0)
        body->addWidget(miniEmpty(m_state));

    column->addWidget(controlPanel(icons::glyph::inventory, kOrange, t(QStringLiteral("کۆگا • ڕێکخستنی بڕ"), QStringLiteral("المخزون • تسوية الكمية"), QStringLiteral("Inventory • Stock Adjustment"), QStringLiteral("انبار • تعدیل موجودی")),
                                   t(QStringLiteral("زیاد/کەمکردنی کۆگا بە هۆکاری پێویست و تۆماری وردبینی."), QStringLiteral("زيادة/إنقاص المخزون بسبب إلزامي وسجل تدقيق."),
                                     QStringLiteral("Increase/decrease stock with required reason and audit trail."), QStringLiteral("افزایش/کاهش موجودی با دلیل الزامی و ردپای ممیزی.")),
                                   QStringLiteral("inventoryPanel"),
                                   [this] { _openModule(t(QStringLiteral("کۆگا"), QStringLiteral("المخزون"), QStringLiteral("Inventory"), QStringLiteral("انبار")), new ProductsScreen(m_state)); },
                                   &body));
    shown = 0;
    for (const Product &p : m_state.products) {
        if (shown >= 25)
            break;
        if (!query.isEmpty() && !p.name.toLower().contains(query) && !p.sku.toLower().contains(query))
            continue;
        ++shown;
        const bool low = p.stock <= p.minStock;
        QFrame *row = adminRow(low ? kOrange : kGold, QStringLiteral("productRow"), low ? icons::glyph::warning : icons::glyph::inventory, p.name,
                               p.sku + QStringLiteral(" • ") + t(QStringLiteral("تێچوو "), QStringLiteral("التكلفة "), QStringLiteral("Cost "), QStringLiteral("بهای تمام‌شده ")) + dual(p.costPrice),
                               format::money(p.stock) + QLatin1Char(' ') + p.unitLabel, ink(low ? kOrange : kGold));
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
    m_search->setPlaceholderText(t(QStringLiteral("گەڕان لە خەرجییەکان..."), QStringLiteral("ابحث في المصروفات..."), QStringLiteral("Search expenses..."), QStringLiteral("جستجو در هزینه‌ها...")));
    column->addWidget(sectionCaption(kSwapVert, t(QStringLiteral("کۆنترۆڵی جووڵەی پارە"), QStringLiteral("التحكم بالتدفق النقدي"), QStringLiteral("Cash Flow Control"), QStringLiteral("کنترل جریان نقد")),
                                     t(QStringLiteral("پارەی کاروبار، خەرجی، پارەوەرگرتن و والێتەکان؛ دارایی تایبەتی بەڕێوەبەر لە ناوەندی بەڕێوەبەر دەمێنێتەوە."),
                                       QStringLiteral("نقد العمل والمصروفات والتحصيلات والمحافظ؛ تبقى مالية المدير الخاصة في مركز المدير."),
                                       QStringLiteral("Business cash, expenses, payments and wallets; private manager finance stays in Manager Center."),
                                       QStringLiteral("نقد کسب‌وکار، هزینه‌ها، دریافت‌ها و کیف پول‌ها؛ مالی خصوصی مدیر در مرکز مدیر می‌ماند."))));
    const CashFlow flow = cashFlow(m_state);
    const bool positive = flow.in >= flow.out;
    QList<QWidget *> cards{
        kpiCard(t(QStringLiteral("پارەی هاتوو"), QStringLiteral("النقد الوارد"), QStringLiteral("Cash in"), QStringLiteral("نقد ورودی")), dual(flow.in), kSouthWest, kGreen, t(QStringLiteral("هاتوو"), QStringLiteral("وارد"), QStringLiteral("IN"), QStringLiteral("ورودی"))),
        kpiCard(t(QStringLiteral("پارەی دەرچوو"), QStringLiteral("النقد الصادر"), QStringLiteral("Cash out"), QStringLiteral("نقد خروجی")), dual(flow.out), kNorthEast, kRed, t(QStringLiteral("دەرچوو"), QStringLiteral("صادر"), QStringLiteral("OUT"), QStringLiteral("خروجی"))),
        kpiCard(t(QStringLiteral("خەرجییەکان"), QStringLiteral("المصروفات"), QStringLiteral("Expenses"), QStringLiteral("هزینه‌ها")), dual(flow.expenses), kReceipt, kOrange, t(QStringLiteral("خەرجی"), QStringLiteral("مصروف"), QStringLiteral("EXP"), QStringLiteral("هزینه"))),
        kpiCard(t(QStringLiteral("جووڵەی خاوێنی پارە"), QStringLiteral("صافي التدفق النقدي"), QStringLiteral("Net cash flow"), QStringLiteral("خالص جریان نقد")), dual(std::abs(flow.in - flow.out)),
                positive ? kUp : kDown, positive ? kGreen : kRed, t(QStringLiteral("خاوێن"), QStringLiteral("صافي"), QStringLiteral("NET"), QStringLiteral("خالص")) + (positive ? QStringLiteral(" +") : QStringLiteral(" -")))};
    cards[0]->setObjectName(QStringLiteral("kpiCashIn"));
    cards[1]->setObjectName(QStringLiteral("kpiCashOut"));
    cards[2]->setObjectName(QStringLiteral("kpiCashExpenses"));
    cards[3]->setObjectName(QStringLiteral("kpiNetCash"));
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    fillGrid(grid, cards, width() >= 720 ? 4 : 2);
    column->addLayout(grid);

    auto *quick = new QHBoxLayout;
    const auto quickButton = [&](const QString &name, const QString &text, const QColor &color, char16_t glyph, const QString &title,
                                 std::function<QWidget *()> make) {
        QPushButton *push = button(text, color, false, glyph, name);
        connect(push, &QPushButton::clicked, this, [this, title, make] {
            QMetaObject::invokeMethod(this, [this, title, make] { _openModule(title, make()); }, Qt::QueuedConnection);
        });
        quick->addWidget(push);
    };
    const QString expensesTitle = t(QStringLiteral("خەرجییەکان"), QStringLiteral("المصروفات"), QStringLiteral("Expenses"), QStringLiteral("هزینه‌ها"));
    quickButton(QStringLiteral("quickExpense"), t(QStringLiteral("خەرجی نوێ"), QStringLiteral("مصروف جديد"), QStringLiteral("New expense"), QStringLiteral("هزینه جدید")), kRed, kPayments,
                expensesTitle, [this] { return new ExpensesScreen(m_state); });
    quickButton(QStringLiteral("quickWallets"), t(QStringLiteral("والێتەکان"), QStringLiteral("المحافظ"), QStringLiteral("Wallets"), QStringLiteral("کیف پول‌ها")), kGreen, kWallet,
                t(QStringLiteral("والێتەکان"), QStringLiteral("المحافظ"), QStringLiteral("Wallets"), QStringLiteral("کیف پول‌ها")), [this] { return new WalletsScreen(m_state, {}); });
    quickButton(QStringLiteral("quickCollections"), t(QStringLiteral("کۆکردنەوە"), QStringLiteral("التحصيلات"), QStringLiteral("Collections"), QStringLiteral("وصول‌ها")), kBlue, kPriceCheck,
                t(QStringLiteral("پارەوەرگرتن"), QStringLiteral("التحصيلات"), QStringLiteral("Payments"), QStringLiteral("دریافت‌ها")), [this] { return new PaymentsScreen(m_state, {}); });
    quick->addStretch(1);
    column->addLayout(quick);

    QVBoxLayout *body = nullptr;
    column->addWidget(controlPanel(kPayments, kRed, t(QStringLiteral("خەرجییەکان • دەستکاری تەواوی بەڕێوەبەر"), QStringLiteral("المصروفات • تعديل إداري كامل"), QStringLiteral("Expenses • Full Admin Edit"), QStringLiteral("هزینه‌ها • ویرایش کامل مدیریتی")),
                                   t(QStringLiteral("دەستکاری ناونیشان، بڕ، والێت یان سڕینەوە؛ کاریگەرییەکانی پارە هاوتا دەمێننەوە."), QStringLiteral("عدّل العنوان أو المبلغ أو المحفظة أو احذف؛ تبقى الآثار النقدية متزامنة."),
                                     QStringLiteral("Edit title, amount, wallet or delete; cash effects stay synchronized."), QStringLiteral("ویرایش عنوان، مبلغ، کیف پول یا حذف؛ آثار نقدی هماهنگ می‌مانند.")),
                                   QStringLiteral("expensesPanel"), [this, expensesTitle] { _openModule(expensesTitle, new ExpensesScreen(m_state)); }, &body));
    const QString query = m_search->text().trimmed().toLower();
    int shown = 0;
    for (const ExpenseRecord &e : m_state.expenses) {
        if (shown >= 40)
            break;
        if (!query.isEmpty() && !e.title.toLower().contains(query) && !e.note.toLower().contains(query))
            continue;
        ++shown;
        QFrame *row = adminRow(kRed, QStringLiteral("expenseRow"), kNorthEast, e.title, format::dateTimeText(e.date), dual(e.amount), ink(kRed));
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
    m_search->setPlaceholderText(t(QStringLiteral("گەڕان لە تۆماری ئۆدیت..."), QStringLiteral("ابحث في سجل التدقيق..."), QStringLiteral("Search audit log..."), QStringLiteral("جستجو در گزارش ممیزی...")));
    column->addWidget(sectionCaption(kPolicy, t(QStringLiteral("ناوەندی ئۆدیت و ئاسایش"), QStringLiteral("مركز التدقيق والأمان"), QStringLiteral("Audit & Security Center"), QStringLiteral("مرکز ممیزی و امنیت")),
                                     t(QStringLiteral("مێژووی هەمیشەیی کردارە گرنگەکانی بەڕێوەبەر."), QStringLiteral("سجل دائم لإجراءات المدير عالية الأثر."),
                                       QStringLiteral("Durable history of high-impact manager actions."), QStringLiteral("تاریخچه ماندگار اقدامات پراثر مدیر."))));
    QFrame *info = card(kGold, QStringLiteral("auditInfo"), 0.08);
    auto *infoRow = new QHBoxLayout(info);
    infoRow->addWidget(icons::label(kVerified, kGold, 20));
    infoRow->addWidget(label(t(QStringLiteral("ڕێکخستنی کۆگا، ڕاستکردنەوەی خەرجی، کردارەکانی پڕۆژە و کردارە بەڕێوەبەرییەکانی پسوولە لێرە دەپارێزرێن."),
                               QStringLiteral("تُحفظ هنا تسويات المخزون وتصحيحات المصروفات وإجراءات المشاريع والإجراءات الإدارية للفواتير."),
                               QStringLiteral("Stock adjustments, expense corrections, project actions and invoice ADMIN actions are preserved here."),
                               QStringLiteral("تعدیل‌های انبار، اصلاح هزینه‌ها، اقدامات پروژه و اقدامات مدیریتی فاکتور اینجا نگه داشته می‌شوند.")),
                             0.9),
                       1);
    column->addWidget(info);

    // The hash chain of the log, checked at every refresh.
    const bool intact = m_chainProblems.isEmpty();
    QFrame *chain = card(intact ? kGreen : kRed, QStringLiteral("auditChain"), 0.08);
    chain->setProperty("intact", intact);
    auto *chainColumn = new QVBoxLayout(chain);
    Text *verdict = label(intact ? t(QStringLiteral("زنجیرەی hash ـی تۆماری ئۆدیت دروستە؛ هیچ تۆمارێک نەگۆڕدراوە و نەسڕدراوەتەوە."),
                                     QStringLiteral("سلسلة تجزئة سجل التدقيق سليمة؛ لم يُعدَّل أي قيد ولم يُحذف."),
                                     QStringLiteral("The audit log's hash chain is intact; no entry was altered or removed."),
                                     QStringLiteral("زنجیره هش گزارش ممیزی سالم است؛ هیچ سندی تغییر نکرده و حذف نشده است."))
                                 : t(QStringLiteral("زنجیرەی hash ـی تۆماری ئۆدیت شکاوە: تۆمارێک گۆڕدراوە یان سڕدراوەتەوە."),
                                     QStringLiteral("سلسلة تجزئة سجل التدقيق مكسورة: قيد عُدِّل أو حُذف."),
                                     QStringLiteral("The audit log's hash chain is broken: an entry was altered or removed."),
                                     QStringLiteral("زنجیره هش گزارش ممیزی شکسته است: سندی تغییر کرده یا حذف شده است.")),
                          0.95, true, ink(intact ? kGreen : kRed));
    verdict->setObjectName(QStringLiteral("chainVerdict"));
    chainColumn->addWidget(verdict);
    for (const QString &problem : m_chainProblems) {
        Text *line = label(problem, 0.85, false, ink(kRed));
        line->setObjectName(QStringLiteral("chainProblem"));
        chainColumn->addWidget(line);
    }
    column->addWidget(chain);

    const QList<AdminActionLogRecord> visible = visibleAudit(m_auditLog, m_search->text());
    if (visible.isEmpty())
        column->addWidget(miniEmpty(m_state));
    for (const AdminActionLogRecord &r : visible) {
        const QString action = r.action;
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
        Text *who = label((r.actor.isEmpty() ? t(QStringLiteral("بەڕێوەبەر"), QStringLiteral("المدير"), QStringLiteral("Manager"), QStringLiteral("مدیر")) : r.actor) + QStringLiteral(" • ") + format::dateTimeText(r.createdAt),
                          0.8, false, ink(kGrey), false);
        who->setObjectName(QStringLiteral("auditActor"));
        texts->addWidget(who);
        row->addLayout(texts, 1);
        auto *effects = new QVBoxLayout;
        if (std::abs(r.cashEffect) > 0.001) {
            const bool plus = r.cashEffect >= 0;
            Text *cash = label(t(QStringLiteral("پارە "), QStringLiteral("النقد "), QStringLiteral("Cash "), QStringLiteral("نقد ")) + (plus ? QStringLiteral("+") : QStringLiteral("-")) + dual(std::abs(r.cashEffect)), 0.85, true,
                               ink(plus ? kGreen : kRed), false);
            cash->setObjectName(QStringLiteral("auditCash"));
            effects->addWidget(cash);
        }
        if (std::abs(r.stockEffect) > 0.001) {
            const bool plus = r.stockEffect >= 0;
            Text *stock = label(t(QStringLiteral("کۆگا "), QStringLiteral("المخزون "), QStringLiteral("Stock "), QStringLiteral("موجودی ")) + (plus ? QStringLiteral("+") : QString()) + format::money(r.stockEffect), 0.85, true,
                                ink(plus ? kGreen : kRed), false);
            stock->setObjectName(QStringLiteral("auditStock"));
            effects->addWidget(stock);
        }
        row->addLayout(effects);
        column->addWidget(tile);
    }
}

// ---- Corrections ----

namespace {

class StockDialog : public ManagerSheet
{
public:
    StockDialog(QWidget *page, AppState &state, const Product &product) : ManagerSheet(page, QStringLiteral("stockDialog"), 430)
    {
        const auto t = [&](const QString &ku, const QString &ar, const QString &en, const QString &fa) {
            return pick(state, ku, ar, en, fa);
        };
        addTitle(icons::glyph::inventory, kGold, t(QStringLiteral("ڕێکخستنی کۆگا"), QStringLiteral("تسوية المخزون"), QStringLiteral("Stock adjustment"), QStringLiteral("تعدیل موجودی")),
                 product.name + QStringLiteral(" • ") + format::money(product.stock) + QLatin1Char(' ') + product.unitLabel);
        body()->addWidget(segments({{QStringLiteral("add"), t(QStringLiteral("زیادکردن"), QStringLiteral("إضافة"), QStringLiteral("Add"), QStringLiteral("افزودن"))},
                                    {QStringLiteral("remove"), t(QStringLiteral("کەمکردن"), QStringLiteral("إنقاص"), QStringLiteral("Remove"), QStringLiteral("کاستن"))}},
                                   direction, QStringLiteral("stock_"), [this](const QString &v) { direction = v; }));
        quantity = addField(QStringLiteral("stockQuantity"), t(QStringLiteral("بڕ"), QStringLiteral("الكمية"), QStringLiteral("Quantity"), QStringLiteral("مقدار")));
        reason = addNote(QStringLiteral("stockReason"), t(QStringLiteral("هۆکاری ڕێکخستن"), QStringLiteral("سبب التسوية"), QStringLiteral("Adjustment reason"), QStringLiteral("دلیل تعدیل")));
        auto *buttons = new QHBoxLayout;
        QPushButton *cancel = button(t(QStringLiteral("پاشگەزبوونەوە"), QStringLiteral("إلغاء"), QStringLiteral("Cancel"), QStringLiteral("انصراف")), kGrey, false, 0, QStringLiteral("stockCancel"));
        QPushButton *apply = button(t(QStringLiteral("جێبەجێکردن"), QStringLiteral("تطبيق"), QStringLiteral("Apply"), QStringLiteral("اعمال")), kGold, true, 0, QStringLiteral("stockApply"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(apply, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(apply);
        body()->addLayout(buttons);
        quantity->setFocus();
    }
    QString direction = QStringLiteral("add");
    QLineEdit *quantity;
    QPlainTextEdit *reason;
};

class ExpenseEditSheet : public ManagerSheet
{
public:
    ExpenseEditSheet(QWidget *page, AppState &state, const ExpenseRecord &expense)
        : ManagerSheet(page, QStringLiteral("expenseEditSheet"))
    {
        const auto t = [&](const QString &ku, const QString &ar, const QString &en, const QString &fa) {
            return pick(state, ku, ar, en, fa);
        };
        walletId = expense.walletId;
        if (!walletId)
            for (const WalletAccount &w : state.wallets)
                if (w.id) {
                    walletId = w.id;
                    break;
                }
        addTitle(kEdit, kGold, t(QStringLiteral("دەستکاری خەرجی"), QStringLiteral("تعديل المصروف"), QStringLiteral("Edit expense"), QStringLiteral("ویرایش هزینه")),
                 t(QStringLiteral("پارەی والێت و ledger بە یەکجار ڕاست دەکرێنەوە."), QStringLiteral("يُصحَّح نقد المحفظة والدفتر معاً بشكل ذري."),
                   QStringLiteral("Wallet cash and ledger are corrected atomically."), QStringLiteral("نقد کیف پول و دفتر به صورت اتمی اصلاح می‌شوند.")));
        title = addField(QStringLiteral("expenseTitle"), t(QStringLiteral("ناونیشانی خەرجی"), QStringLiteral("عنوان المصروف"), QStringLiteral("Expense title"), QStringLiteral("عنوان هزینه")), expense.title);
        amountInitial = format::money(expense.amount);
        amount = addField(QStringLiteral("expenseAmount"), t(QStringLiteral("بڕ"), QStringLiteral("المبلغ"), QStringLiteral("Amount"), QStringLiteral("مبلغ")), amountInitial);
        body()->addWidget(label(t(QStringLiteral("والێت"), QStringLiteral("المحفظة"), QStringLiteral("Wallet"), QStringLiteral("کیف پول")), 0.9, true));
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("expenseWallet"));
        for (const WalletAccount &w : state.wallets)
            if (w.id)
                box->addItem(w.name, *w.id);
        box->setCurrentIndex(walletId ? box->findData(*walletId) : -1);
        connect(box, &QComboBox::activated, this, [this, box](int i) {
            if (i >= 0)
                walletId = box->itemData(i).toLongLong();
        });
        body()->addWidget(box);
        note = addNote(QStringLiteral("expenseNote"), t(QStringLiteral("تێبینی"), QStringLiteral("ملاحظة"), QStringLiteral("Note"), QStringLiteral("یادداشت")), expense.note);
        addConfirm(QStringLiteral("expenseSave"), t(QStringLiteral("پاشەکەوتکردن"), QStringLiteral("حفظ التصحيح"), QStringLiteral("Save correction"), QStringLiteral("ذخیره اصلاح")), kGold, 0xe161);
    }
    std::optional<qint64> walletId;
    QString amountInitial;
    QLineEdit *title;
    QLineEdit *amount;
    QPlainTextEdit *note;
};

} // namespace

void ManagerControlCenterScreen::_adjustStock(const Product &product)
{
    if (!product.id)
        return;
    StockDialog dialog(this, m_state, product);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double quantity = parseAmount(dialog.quantity->text(), 0);
    const QString why = dialog.reason->toPlainText().trimmed();
    if (!(quantity > 0) || why.size() < 3) {
        snack(t(QStringLiteral("بڕ و هۆکار بە دروستی بنووسە."), QStringLiteral("أدخل كمية وسبباً صحيحين."), QStringLiteral("Enter a valid quantity and reason."),
                QStringLiteral("مقدار و دلیل را درست وارد کنید.")));
        return;
    }
    const double change = dialog.direction == QLatin1String("remove") ? -quantity : quantity;
    QPointer<ManagerControlCenterScreen> guard(this);
    runWrite(this, m_state, [&] { return m_state.database.adminAdjustProductStock(*product.id, why, change); },
             [&] {
                 if (guard)
                     _refreshControlData();
             },
             [](const std::exception &e) { return shown(cleanError(e)); });
}

void ManagerControlCenterScreen::_deletePurchase(const PurchaseRecord &purchase)
{
    if (!purchase.id)
        return;
    const std::optional<QString> why = reasonDialog(this, m_state, t(QStringLiteral("هۆکاری سڕینەوەی کڕین"), QStringLiteral("سبب حذف الشراء"),
                                                                     QStringLiteral("Reason for deleting purchase"), QStringLiteral("دلیل حذف خرید")));
    if (!why)
        return;
    const QString ref = purchase.referenceNo;
    if (!confirmDialog(this, m_state, t(QStringLiteral("بەڕێوەبردن • سڕینەوەی کڕین"), QStringLiteral("إدارة • حذف الشراء"), QStringLiteral("ADMIN • Delete purchase"), QStringLiteral("مدیریت • حذف خرید")),
                       t(QStringLiteral("پسوولەی ") + ref
                             + QStringLiteral(" بسڕدرێتەوە؟ کۆگا، پارەدانی فرۆشیار و والێت خۆکارانە ڕێکدەخرێنەوە. ئەگەر کاڵای ئەم کڕینە فرۆشرابێت و کۆگا بەس نەبێت، سیستەم سڕینەوە ڕەت دەکاتەوە."),
                         QStringLiteral("حذف ") + ref + QStringLiteral("؟ ستتم مزامنة المخزون ودفعات المورد ونقد المحفظة تلقائياً. تُمنع العملية إذا كان عكس المخزون غير آمن."),
                         QStringLiteral("Delete ") + ref
                             + QStringLiteral("? Stock, supplier payments and wallet cash will be synchronized automatically. The operation is blocked if reversing stock would be unsafe."),
                         QStringLiteral("حذف ") + ref + QStringLiteral("؟ موجودی، پرداخت‌های تأمین‌کننده و نقد کیف پول خودکار هماهنگ می‌شوند. اگر برگرداندن موجودی ناامن باشد عملیات مسدود می‌شود.")),
                       t(QStringLiteral("پشتڕاستکردنەوە"), QStringLiteral("تأكيد"), QStringLiteral("Confirm"), QStringLiteral("تأیید"))))
        return;
    DatabaseService::PurchaseDeletionLog log;
    log.reason = *why;
    log.metadata = core::JsonValue::object({{QStringLiteral("supplier_name"), purchase.supplierName},
                                            {QStringLiteral("total"), purchase.total},
                                            {QStringLiteral("paid"), purchase.paid},
                                            {QStringLiteral("currency"), purchase.currency}});
    log.cashEffect = purchase.paid;
    if (!m_state.ownerName.trimmed().isEmpty())
        log.actor = m_state.ownerName.trimmed();
    QPointer<ManagerControlCenterScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 m_state.database.deletePurchase(*purchase.id, {}, log);
                 return QString();
             },
             [&] {
                 if (guard)
                     _refreshControlData();
             },
             [](const std::exception &e) { return shown(cleanError(e)); });
}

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
    if (title.isEmpty() || !(amount > 0)) {
        snack(t(QStringLiteral("ناو و بڕی دروست بنووسە."), QStringLiteral("أدخل عنواناً ومبلغاً صحيحين."), QStringLiteral("Enter a valid title and amount."),
                QStringLiteral("عنوان و مبلغ معتبر وارد کنید.")));
        return;
    }
    const std::optional<QString> why = reasonDialog(this, m_state, t(QStringLiteral("هۆکاری دەستکاری خەرجی"), QStringLiteral("سبب تصحيح المصروف"),
                                                                     QStringLiteral("Reason for expense correction"), QStringLiteral("دلیل اصلاح هزینه")));
    if (!why)
        return;
    ExpenseInput input;
    input.title = title;
    input.amount = amount;
    input.note = sheet.note->toPlainText().trimmed();
    input.walletId = sheet.walletId;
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

void ManagerControlCenterScreen::_deleteExpense(const ExpenseRecord &expense)
{
    if (!expense.id)
        return;
    const std::optional<QString> why = reasonDialog(this, m_state, t(QStringLiteral("هۆکاری سڕینەوەی خەرجی"), QStringLiteral("سبب حذف المصروف"),
                                                                     QStringLiteral("Reason for deleting expense"), QStringLiteral("دلیل حذف هزینه")));
    if (!why)
        return;
    if (!confirmDialog(this, m_state, t(QStringLiteral("سڕینەوەی خەرجی"), QStringLiteral("حذف المصروف"), QStringLiteral("Delete expense"), QStringLiteral("حذف هزینه")),
                       t(QStringLiteral("خەرجی «") + expense.title + QStringLiteral("» بسڕدرێتەوە؟ پارەکە خۆکارانە دەگەڕێتەوە بۆ صندوق و کردارەکە لە Audit دەمێنێتەوە."),
                         QStringLiteral("حذف «") + expense.title + QStringLiteral("»؟ سيُعكس أثره على المحفظة ويبقى الإجراء في التدقيق."),
                         QStringLiteral("Delete “") + expense.title + QStringLiteral("”? Its wallet effect will be reversed and the action will remain in Audit."),
                         QStringLiteral("«") + expense.title + QStringLiteral("» حذف شود؟ اثر آن بر کیف پول برگردانده می‌شود و اقدام در ممیزی می‌ماند.")),
                       t(QStringLiteral("پشتڕاستکردنەوە"), QStringLiteral("تأكيد"), QStringLiteral("Confirm"), QStringLiteral("تأیید"))))
        return;
    QPointer<ManagerControlCenterScreen> guard(this);
    runWrite(this, m_state, [&] { return m_state.database.adminDeleteExpense(*expense.id, *why); },
             [&] {
                 if (guard)
                     _refreshControlData();
             },
             [](const std::exception &e) { return shown(cleanError(e)); });
}
