#include "screens/shell/home_shell.h"

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "core/registry/app_module_registry.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/shell/shell_sheets.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/outlined_icon.h"
#include "widgets/page_refresh.h"
#include "widgets/directional_icon.h"
#include "widgets/draws_in_place.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"
#include "widgets/zelto_brand.h"

#include "screens/accounting/financial_statements_screen.h"
#include "screens/aftersales/after_sales_control_center_screen.h"
#include "screens/backup/backup_center_screen.h"
#include "screens/backup/production_readiness_screen.h"
#include "screens/backup/system_catalog_screen.h"
#include "screens/branding/invoice_branding_screen.h"
#include "screens/contracts/contracts_screen.h"
#include "screens/customers/customers_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/enterprise/enterprise_intelligence_center_screen.h"
#include "screens/erp/erp_control_center_screen.h"
#include "screens/estimates/estimates_screen.h"
#include "screens/exchange/currency_exchange_screen.h"
#include "screens/expenses/expenses_screen.h"
#include "screens/globalization/globalization_control_center_screen.h"
#include "screens/globalization/location_center_screen.h"
#include "screens/invoices/invoices_screen.h"
#include "screens/language/language_center_screen.h"
#include "screens/manager/manager_center_screen.h"
#include "screens/manager/manager_control_center_screen.h"
#include "screens/notifications/notification_center_screen.h"
#include "screens/payments/payments_screen.h"
#include "screens/products/products_screen.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/reports/operations_screen.h"
#include "screens/reports/reports_screen.h"
#include "screens/sale/sale_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/sold_sales/sold_sales_screen.h"
#include "screens/suppliers/supplier_invoices_screen.h"
#include "screens/suppliers/supplier_returns_screen.h"
#include "screens/suppliers/suppliers_screen.h"
#include "screens/tax/tax_compliance_control_center_screen.h"
#include "screens/wallets/wallets_screen.h"
#include "screens/warranty/warranty_verification_screen.h"
#include "screens/workforce/workforce_assets_control_center_screen.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Writes a colour as style sheet text, with the alpha as a fraction of two decimals: red 200,
// green 150, blue 50 at alpha 0.14 gives "rgba(200,150,50,0.14)".
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

// The bottom bar's destinations: label, icon and page (-1 opens the module sheet).
struct BottomDestination
{
    // UTF-8 text, so it has to be read with QString::fromUtf8().
    const char *label;
    char16_t icon;
    int page;
};

// The order here is the order on the bar. buildBottomBar() counts six entries and
// selectedBottomDestination() returns positions in this array, so adding, removing or moving an
// entry means changing both.
const BottomDestination bottomDestinations[] = {
    {"سەرەکی", icons::glyph::dashboard, 0},   {"فرۆشتن", icons::glyph::pointOfSale, 1},
    {"کڕین", icons::glyph::shoppingBag, 2},    {"کاڵا", icons::glyph::inventory, 3},
    {"وەسڵەکان", icons::glyph::receiptLong, 5}, {"زیاتر", icons::glyph::gridView, -1},
};

// The texts stand in the order Kurdish, Arabic, Persian, English. The function itself, not its
// result, is handed to the Text in the side panel, so the language is chosen anew whenever that
// text is made again.
QString privateSpaceText()
{
    return ZeltoI18n::pick(QStringLiteral("شوێنی تایبەتی کاروبار"), QStringLiteral("مساحة العمل الخاصة"),
                           QStringLiteral("فضای خصوصی کسبوکار"), QStringLiteral("PRIVATE BUSINESS SPACE"));
}

// Stands in the side panel's footer only while the owner's name is empty.
QString offlineReadyText()
{
    return ZeltoI18n::pick(QStringLiteral("ئۆفلاین ئامادە • داتا پارێزراوە"), QStringLiteral("جاهز دون اتصال • البيانات محمية"),
                           QStringLiteral("آماده آفلاین • دادهها محافظتشده"), QStringLiteral("OFFLINE READY • DATA SECURED"));
}

// A gold circular progress indicator.
class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(48, 48);
        // A step of 8 degrees every 16 ms makes 45 steps for a full turn, so one turn takes about
        // 0.72 seconds.
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the spinner can be seen, so a hidden reload layer causes no
    // repaints.
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(ZeltoColors::accent, 4, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // drawArc() counts in sixteenths of a degree and counter-clockwise. The negated start
        // angle therefore turns the arc clockwise, and 270 * 16 leaves a quarter of the ring open
        // so that the movement shows. The 4 pixel inset keeps the 4 pixel pen inside the widget.
        painter.drawArc(rect().adjusted(4, 4, -4, -4), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// Covers the shell while a reload runs and takes all input.
class ReloadLayer : public QWidget
{
public:
    explicit ReloadLayer(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("reloadLayer"));
        // A plain QWidget subclass paints a style sheet background only with this attribute; the
        // colour itself comes from the #reloadLayer rule in applyShellStyle().
        setAttribute(Qt::WA_StyledBackground);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new Spinner(this), 0, Qt::AlignCenter);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // Accepting the event ends it here. An ignored mouse or key event would travel on to the
    // parent, which is the shell.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }
};

// The scrim behind the open drawer; a tap closes the drawer.
class Scrim : public QWidget
{
public:
    Scrim(QWidget *parent, std::function<void()> onTap) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.40);"));
    }

protected:
    // Called without a check, so the scrim must be given a callable onTap.
    void mouseReleaseEvent(QMouseEvent *) override { m_onTap(); }

private:
    std::function<void()> m_onTap;
};

// Makes the flat 42 pixel icon buttons of the top bar and of the notification dialog. The name
// becomes the object name and is read as Latin-1, so keep it to plain ASCII; the parent owns the
// button.
QToolButton *barButton(char16_t glyph, const QColor &color, QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    icons::setButtonIcon(button, glyph, color, 22);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(42, 42);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// ---- NavTile ----

NavTile::NavTile(AppState &state, int page, QWidget *parent) : QFrame(parent), m_page(page)
{
    // This name and the "selected" property are what the #navTile rules in applyShellStyle() match
    // on; renaming either one leaves the tile without its look.
    setObjectName(QStringLiteral("navTile"));
    setCursor(Qt::PointingHandCursor);
    // The module is used without a null check, and the text functions below keep the pointer and a
    // reference to the state. The page must therefore be a registered id, and both the registry
    // entry and the AppState must outlive the tile.
    const AppModuleDefinition *module = AppModuleRegistry::byId(page);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    auto *icon = icons::label(module->icon, ZeltoColors::muted, 20, this);
    icon->setFixedSize(34, 34);
    m_icon = icon;
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new Text(std::function<QString()>([&state, module] { return module->localizedTitle(state.appLanguage); }),
                       this);
    m_title->setObjectName(QStringLiteral("navTitle"));
    m_title->setElided(true);
    texts->addWidget(m_title);
    auto *subtitle = new Text(
        std::function<QString()>([&state, module] { return module->localizedSubtitle(state.appLanguage); }), this);
    subtitle->setObjectName(QStringLiteral("navSubtitle"));
    subtitle->setElided(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto *chevron = icons::label(icons::glyph::chevron, ZeltoColors::accent, 18, this);
    chevron->setObjectName(QStringLiteral("navChevron"));
    m_chevron = chevron;
    chevron->setVisible(false);
    row->addWidget(chevron);
    // Comes last because setSelected() uses the icon, the title and the chevron made above.
    setSelected(false);
}

// Shows the tile as chosen or not, through the icon colour, the chevron, the sheet's rules and the
// title's weight. showIndex() calls it on the tile being left and on the tile being entered, so
// that one tile at a time is lit.
void NavTile::setSelected(bool selected)
{
    m_selected = selected;
    setProperty("selected", selected);
    icons::setLabelGlyph(static_cast<QLabel *>(m_icon), AppModuleRegistry::byId(m_page)->icon,
                         selected ? ZeltoColors::accent : ZeltoColors::muted, 20);
    m_chevron->setVisible(selected);
    // Qt does not look at property selectors again when a dynamic property changes. Taking the
    // style off and putting it on again makes the [selected="true"] rules take effect.
    style()->unpolish(this);
    style()->polish(this);
    QFont f = m_title->font();
    f.setWeight(selected ? QFont::Black : QFont::DemiBold);
    m_title->setFont(f);
}

// A release counts as a click only with the left button and inside the tile, so pressing and then
// sliding off cancels it.
void NavTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(m_page);
}

// ---- HomeShell ----

HomeShell::HomeShell(AppState &state, QWidget *parent) : QWidget(parent), appState(state)
{
    // The pages read the record lists, which the start may still be reading beside the window.
    appState.awaitRecords();
    setObjectName(QStringLiteral("HomeShell"));
    applyInterfaceLanguage(appState.appLanguage, appState.themeMode);
    // Remember what has been applied. onStateChanged() compares against these two values, and
    // without them the first change of state would be handled as a language or theme switch.
    m_appliedLanguage = appState.appLanguage;
    m_appliedTheme = appState.themeMode;

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_topBar = buildTopBar();
    m_root->addWidget(m_topBar);

    m_body = new QHBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // The holder keeps the panel's 270 pixel column in the layout, while the panel itself moves
    // between here and the drawer in setWide().
    m_sideHolder = new QWidget(this);
    m_sideHolder->setFixedWidth(270);
    auto *holderLayout = new QVBoxLayout(m_sideHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_sidePanel = buildSidePanel();
    holderLayout->addWidget(m_sidePanel);
    m_body->addWidget(m_sideHolder);
    m_divider = new QFrame(this);
    m_divider->setObjectName(QStringLiteral("shellDivider"));
    m_divider->setFixedWidth(1);
    m_body->addWidget(m_divider);
    m_stack = new QStackedWidget(this);
    m_body->addWidget(m_stack, 1);
    m_root->addLayout(m_body, 1);
    m_bottomBar = buildBottomBar();
    m_root->addWidget(m_bottomBar);

    // The scrim, the drawer and the reload layer are children of the shell but in none of its
    // layouts, because they lie over the other parts. Their geometry comes from placeOverlays(),
    // and their stacking from the raise() calls where they are shown.
    m_scrim = new Scrim(this, [this] { closeDrawer(); });
    m_scrim->hide();
    m_drawer = new QFrame(this);
    m_drawer->setObjectName(QStringLiteral("shellDrawer"));
    auto *drawerLayout = new QVBoxLayout(m_drawer);
    drawerLayout->setContentsMargins(0, 0, 0, 0);
    m_drawer->hide();

    m_reloadLayer = new ReloadLayer(this);
    m_reloadLayer->hide();

    // The stack has to be filled before showIndex(), and all the frame's parts, the reload layer
    // included, must exist before applyShellStyle() goes through them.
    buildPages();
    applyShellStyle();

    // Two shortcuts, because QKeySequence::Back is the platform's key combination for going back,
    // while Qt::Key_Back is a key of its own, such as the back key on Android.
    auto *back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, this, [this] {
        if (_index != 0)
            _goBackSection();
    });
    auto *backKey = new QShortcut(QKeySequence(Qt::Key_Back), this);
    connect(backKey, &QShortcut::activated, this, [this] {
        if (_index != 0)
            _goBackSection();
    });
    auto *reloadKey = new QShortcut(QKeySequence::Refresh, this);
    // The key presses the button instead of calling reload() itself, so both ways share the
    // button's handling of a failed reload.
    connect(reloadKey, &QShortcut::activated, m_refresh, &QToolButton::click);

    connect(&appState, &AppState::changed, this, &HomeShell::onStateChanged);
    // Start in the wide form; the first resizeEvent() corrects it from the real width. showIndex()
    // then builds the first page, and refreshChrome() fills the tooltips and the texts that depend
    // on the state.
    setWide(true);
    showIndex(0);
    refreshChrome();
}

HomeShell::~HomeShell() = default;

namespace {

const char *const unbuiltPageName = "pageNotYetBuilt";

// Pages whose work in progress lives in the page itself (the till's cart, the purchase basket,
// the forms of settings, payments, contracts, returns and expenses, the manager centres' open
// sessions, the invoice asked for from the warranty page).
bool holdsWorkInProgress(int index)
{
    switch (index) {
    case 1: case 2: case 5: case 6: case 7: case 10: case 11: case 12: case 18: case 20: case 21: case 24:
    case 33:
        return true;
    default:
        return false;
    }
}

// Pages that draw a switch anew from what they hold when next shown (their search, filters,
// chosen rows and tab stay): the product, customer, wallet, supplier and sold-sales lists, the
// operations and reports pages, statements, the receipt register, notifications, backup and
// readiness. The warranty page and the system catalogue keep texts of the language they were
// built in, so they are built again.
bool redrawsASwitch(int index)
{
    switch (index) {
    case 3: case 4: case 8: case 9: case 13: case 15: case 16: case 17: case 19: case 23: case 31: case 32:
    case 36:
        return true;
    default:
        return false;
    }
}

// A hidden page follows a language or theme switch in place when it draws the switch in the
// widgets it has (the page says so), redraws it from what it holds, or holds work in progress;
// any other hidden page is dropped and built again when next shown, unless the owner has typed
// into one of its fields.
bool keptAcrossSwitch(int index, const QWidget *page)
{
    // Of the pages that makePage() knows, 0, 14, 22, 25 to 30, 37 and 39 are in neither list, so
    // only their own mark keeps them here. A new page id also starts out that way: add it to one
    // of the lists if its contents must survive a switch.
    return draws_in_place::marked(page) || redrawsASwitch(index) || holdsWorkInProgress(index);
}

// Asks Qt's own modified flags. QLineEdit sets the flag when the user edits and clears it in
// setText(), so a field filled by the program does not count as typed. QPlainTextEdit does not
// derive from QTextEdit, hence the third search; all three searches go through the page's whole
// widget tree.
bool holdsTypedText(const QWidget *page)
{
    const auto lines = page->findChildren<QLineEdit *>();
    const auto texts = page->findChildren<QTextEdit *>();
    const auto plains = page->findChildren<QPlainTextEdit *>();
    return std::any_of(lines.begin(), lines.end(), [](const QLineEdit *edit) { return edit->isModified(); })
           || std::any_of(texts.begin(), texts.end(),
                          [](const QTextEdit *edit) { return edit->document()->isModified(); })
           || std::any_of(plains.begin(), plains.end(),
                          [](const QPlainTextEdit *edit) { return edit->document()->isModified(); });
}

} // namespace

QWidget *HomeShell::page(int index)
{
    // Builds the page when needed but does not show it, and does not bring a hidden page up to
    // date after a language switch; showIndex() does that.
    return ensurePage(index);
}

// Returns the page in a slot, building it on first use, or null for an id outside 0 to pageCount -
// 1. The position in the stack is the page id, and every other method that reads the stack relies
// on this.
QWidget *HomeShell::ensurePage(int index)
{
    if (index < 0 || index >= pageCount)
        return nullptr;
    if (!m_built[index])
        replacePage(index, makePage(index));
    return m_stack->widget(index);
}

void HomeShell::replacePage(int index, QWidget *page, bool deleteNow)
{
    // Take the old page first, since after the insertion this position holds the new one. For page
    // 5 the new page goes in at 5 and the old one moves to 6; removing the old one then puts all
    // later pages back on their own ids. removeWidget() does not delete, so the old page is freed
    // below.
    QWidget *old = m_stack->widget(index);
    m_stack->insertWidget(index, page);
    m_stack->removeWidget(old);
    // A built page may still be inside one of its own signals; a stand-in never is.
    if (m_built[index] && !deleteNow)
        old->deleteLater();
    else
        delete old;
    // Set only after the test above, which still needed the old page's flag. A page made now is
    // already in the current language, so anything the old one had pending falls away.
    m_built[index] = page->objectName() != QLatin1String(unbuiltPageName);
    m_languagePending[index] = false;
    // Only real pages are watched; the filter is what holds back a LanguageChange event while the
    // page is hidden.
    if (m_built[index])
        page->installEventFilter(this);
}

// Gives a page the language change it missed while hidden, at most once for each time it was
// marked. It uses catchUpDeferred() when languageChangesDeferred() says so for the page, and
// otherwise a single LanguageChange event.
void HomeShell::catchUpLanguage(int index)
{
    if (!m_languagePending[index])
        return;
    m_languagePending[index] = false;
    QWidget *page = m_stack->widget(index);
    // showIndex() calls this before the page becomes the current one, so eventFilter() would still
    // see a hidden page and put the event off again. The flag lets it through, and is enough
    // because sendEvent() delivers before it returns.
    m_passLanguageChange = true;
    if (languageChangesDeferred(page)) {
        catchUpDeferred(page);
    } else {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
    }
    m_passLanguageChange = false;
}

// Makes the screen for a page id and connects its ways out to the shell's navigation. The result
// has no parent yet; the stack becomes its owner in replacePage(). The callbacks hold the shell's
// pointer, which is valid as long as the page lives below the shell.
QWidget *HomeShell::makePage(int index)
{
    AppState &s = appState;
    // Makes a callback without arguments for a fixed page, for the screens that only need to say
    // "go there".
    const auto open = [this](int page) { return [this, page] { openPage(page); }; };
    switch (index) {
    case 0:
        return new DashboardScreen(s, [this](int page) { openPage(page); }, [this] { _openNotificationCenter(); });
    case 1: return new SaleScreen(s);
    case 2: return new PurchasesScreen(s, open(3), open(15));
    case 3: return new ProductsScreen(s);
    case 4: return new CustomersScreen(s);
    // The requested invoice goes in at construction, which serves a page not built yet;
    // _openInvoiceFromWarranty() hands it to a page that already exists.
    case 5: return new InvoicesScreen(s, _pendingInvoiceId);
    case 6: return new CurrencyExchangeScreen(s);
    case 7: return new EstimatesScreen(s);
    case 8: return new OperationsScreen(s);
    case 9: return new ReportsScreen(s);
    case 10: return new SettingsScreen(s);
    case 11: return new PaymentsScreen(s, [this] { _goBackSection(); });
    case 12: return new ContractsScreen(s, open(0));
    case 13: return new WalletsScreen(s, open(0));
    case 14: return new WarrantyVerificationScreen(s, [this](qint64 id) { _openInvoiceFromWarranty(id); });
    case 15: return new SuppliersScreen(s, false);
    case 16: return new FinancialStatementsScreen(s);
    case 17: return new SoldSalesScreen(s);
    case 18: return new ManagerControlCenterScreen(s);
    case 19: return new SupplierInvoicesScreen(s);
    case 20: return new InvoiceBrandingScreen(s);
    case 21: return new ManagerCenterScreen(s);
    case 22: return new SystemCatalogScreen(s);
    case 23: return new SuppliersScreen(s, true);
    case 24: return new SupplierReturnsScreen(s);
    case 25: return new ErpControlCenterScreen(s);
    case 26: return new AfterSalesControlCenterScreen(s);
    case 27: return new WorkforceAssetsControlCenterScreen(s);
    case 28: return new TaxComplianceControlCenterScreen(s);
    // The tab is given only here, so openPage() has to build page 29 again to land on a different
    // one.
    case 29: return new GlobalizationControlCenterScreen(s, _globalizationTab);
    case 30: return new LanguageCenterScreen(s, open(10), [this] { openPage(29, 3); });
    case 31: return new NotificationCenterScreen(s);
    case 32: return new BackupCenterScreen(s, false);
    case 33: {
        auto *expenses = new ExpensesScreen(s);
        connect(expenses, &ExpensesScreen::closeRequested, this, [this] { _goBackSection(); });
        return expenses;
    }
    case 36: return new ProductionReadinessScreen(s, [this](int page) { openPage(page); });
    case 37: return new EnterpriseIntelligenceCenterScreen(s);
    case 39: return new LocationCenterScreen(s);
    default: {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("emptyPage"));
        return empty;
    }
    }
}

void HomeShell::buildPages()
{
    // A page is built the first time it is shown: opening the program builds the dashboard only,
    // and a language or theme switch has no unseen pages to redraw.
    for (int i = 0; i < pageCount; ++i)
        m_stack->addWidget(unbuiltPage());
    m_built.fill(false);
}

QWidget *HomeShell::unbuiltPage()
{
    auto *stand = new QWidget(m_stack);
    stand->setObjectName(QLatin1String(unbuiltPageName));
    return stand;
}

void HomeShell::dropHiddenViews()
{
    // Deleted at once, before the new style sheet restyles every live widget. A switch comes from
    // the page on screen or a sheet above it, never from a hidden page, and the focus never sits
    // in one; a page that still holds the focus is kept all the same.
    const QWidget *focused = QApplication::focusWidget();
    for (int i = 0; i < pageCount; ++i) {
        QWidget *page = m_stack->widget(i);
        if (i == _index || !m_built[i] || keptAcrossSwitch(i, page) || holdsTypedText(page)
            || (focused && page->isAncestorOf(focused)))
            continue;
        replacePage(i, unbuiltPage(), true);
    }
}

QWidget *HomeShell::buildTopBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("shellTopBar"));
    bar->setFixedHeight(72);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    m_menu = barButton(icons::glyph::menu, ZeltoColors::accent, bar, "menuButton");
    connect(m_menu, &QToolButton::clicked, this, [this] { openDrawer(); });
    row->addWidget(m_menu);
    m_topLogo = new ZeltoBrandLogo(38, false, appState.businessLogoData, appState.shopName, bar);
    row->addWidget(m_topLogo);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The text is a function of _index, so retranslate() is enough to move the title to another
    // page. That is why _index must be set before showIndex() runs. An id without a module gives
    // an empty title.
    m_title = new Text(std::function<QString()>([this] {
                           const AppModuleDefinition *module = AppModuleRegistry::byId(_index);
                           return module ? module->localizedTitle(appState.appLanguage) : QString();
                       }),
                       bar);
    m_title->setObjectName(QStringLiteral("shellTitle"));
    setTitleRole(m_title);
    m_title->setElided(true);
    m_subtitle = new Text(std::function<QString()>([this] {
                              const AppModuleDefinition *module = AppModuleRegistry::byId(_index);
                              return module ? module->localizedSubtitle(appState.appLanguage) : QString();
                          }),
                          bar);
    m_subtitle->setObjectName(QStringLiteral("shellSubtitle"));
    m_subtitle->setUpperCase(true);
    m_subtitle->setElided(true);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);

    m_back = barButton(icons::directional(icons::glyph::arrowBack), ZeltoColors::accent, bar, "backButton");
    m_back->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 12px; }")
                              .arg(rgba(tinted(ZeltoColors::accent, 0.14))));
    connect(m_back, &QToolButton::clicked, this, [this] { _goBackSection(); });
    row->addWidget(m_back);
    m_search = barButton(icons::glyph::search, ZeltoColors::muted, bar, "searchButton");
    connect(m_search, &QToolButton::clicked, this, [this] { _showMoreMenu(); });
    row->addWidget(m_search);
    m_refresh = barButton(icons::glyph::sync, ZeltoColors::muted, bar, "refreshButton");
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        // An exception must not leave a slot and pass through Qt's event loop, so a failed reload
        // is caught here and only logged.
        try {
            appState.reload();
        } catch (const std::exception &error) {
            qWarning("Reload failed: %s", error.what());
        }
    });
    row->addWidget(m_refresh);

    auto *chip = new QFrame(bar);
    chip->setObjectName(QStringLiteral("accountChip"));
    chip->setCursor(Qt::PointingHandCursor);
    // A QFrame has no clicked signal; eventFilter() catches the mouse release on the chip and
    // opens the account sheet.
    chip->installEventFilter(this);
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(6, 4, 10, 4);
    chipRow->setSpacing(8);
    auto *avatar = icons::label(icons::glyph::person, ZeltoColors::inkOnAccent, 20, chip);
    avatar->setFixedSize(32, 32);
    // Added to the sheet the icon label already has, because setStyleSheet() replaces the whole
    // text and would drop what icons::label() put there.
    avatar->setStyleSheet(avatar->styleSheet()
                          + QStringLiteral("background: %1; border-radius: 16px;").arg(ZeltoColors::accent.name()));
    chipRow->addWidget(avatar);
    m_accountNames = new QWidget(chip);
    m_accountNames->setMaximumWidth(120);
    auto *names = new QVBoxLayout(m_accountNames);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    // Without an owner's name the chip shows the title of module 10 in capitals, so it is never
    // left blank for want of a name.
    auto *owner = new Text(std::function<QString()>([this] {
                               return appState.ownerName.isEmpty()
                                   ? ZeltoI18n::upper(AppModuleRegistry::byId(10)->localizedTitle(appState.appLanguage))
                                   : appState.ownerName;
                           }),
                           m_accountNames);
    owner->setObjectName(QStringLiteral("chipOwner"));
    owner->setElided(true);
    auto *ownerSub = new Text(std::function<QString()>([this] {
                                  return ZeltoI18n::upper(AppModuleRegistry::byId(10)->localizedSubtitle(appState.appLanguage));
                              }),
                              m_accountNames);
    ownerSub->setObjectName(QStringLiteral("chipCaption"));
    ownerSub->setElided(true);
    setThemedSheet(ownerSub, QStringLiteral("font-size: 9px;"),
                   QStringLiteral("color: %1;").arg(ZeltoContrast::captionText(true).name()),
                   QStringLiteral("color: %1;").arg(ZeltoContrast::captionText(false).name()));
    names->addWidget(owner);
    names->addWidget(ownerSub);
    // These texts can change without a language switch, for instance when the owner's name is
    // edited, so refreshChrome() makes them again on every change of state.
    m_chromeTexts << owner << ownerSub;
    chipRow->addWidget(m_accountNames);
    m_accountChip = chip;
    row->addWidget(chip);
    return bar;
}

QWidget *HomeShell::buildSidePanel()
{
    // Made without a parent on purpose: the layout it is added to adopts it, first the side
    // holder's and later whichever one setWide() moves it to.
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("shellSidePanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 16, 14, 12);
    column->setSpacing(12);
    m_sideLogo = new ZeltoBrandLogo(58, true, appState.businessLogoData, appState.shopName, panel);
    column->addWidget(m_sideLogo);

    auto *card = new QFrame(panel);
    card->setObjectName(QStringLiteral("businessCard"));
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(10, 8, 10, 8);
    cardRow->addWidget(icons::label(icons::glyph::briefcase, ZeltoColors::accent, 20, card));
    auto *cardTexts = new QVBoxLayout;
    cardTexts->setSpacing(0);
    auto *shop = new Text(std::function<QString()>([this] { return appState.shopName; }), card);
    shop->setObjectName(QStringLiteral("sideShopName"));
    shop->setElided(true);
    QFont bold = shop->font();
    bold.setBold(true);
    shop->setFont(bold);
    auto *space = new Text(std::function<QString()>(privateSpaceText), card);
    space->setObjectName(QStringLiteral("sideSpace"));
    space->setUpperCase(true);
    space->setElided(true);
    setThemedSheet(space, QStringLiteral("font-size: 9px;"),
                   QStringLiteral("color: %1;").arg(ZeltoContrast::captionText(true).name()),
                   QStringLiteral("color: %1;").arg(ZeltoContrast::captionText(false).name()));
    cardTexts->addWidget(shop);
    cardTexts->addWidget(space);
    cardRow->addLayout(cardTexts, 1);
    column->addWidget(card);
    m_chromeTexts << shop;

    auto *scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("sideList"));
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(2);
    for (const AppModuleGroup group : AppModuleRegistry::groups()) {
        // The group is captured by value because the function runs again long after this loop has
        // ended. English headings are put in capitals here; the other languages are shown as the
        // registry gives them.
        auto *heading = new Text(std::function<QString()>([this, group] {
                                     if (ZeltoI18n::normalizeLanguage(appState.appLanguage) == QLatin1String("en"))
                                         return AppModuleRegistry::groupTitle(group).en.toUpper();
                                     return AppModuleRegistry::groupTitle(group).resolve(appState.appLanguage);
                                 }),
                                 list);
        heading->setObjectName(QStringLiteral("groupHeading"));
        heading->setContentsMargins(6, 10, 6, 4);
        listColumn->addWidget(heading);
        for (const auto &module : AppModuleRegistry::inGroup(group)) {
            // Only the id is handed over, and the tile looks its module up again by itself, so
            // nothing here depends on how long the list from inGroup() lives.
            auto *tile = new NavTile(appState, module.id, list);
            connect(tile, &NavTile::clicked, this, &HomeShell::_navigateFromSidePanel);
            m_tiles.append(tile);
            listColumn->addWidget(tile);
        }
    }
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto *divider = new QFrame(panel);
    divider->setObjectName(QStringLiteral("sideDivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto *footer = new QHBoxLayout;
    footer->addWidget(icons::label(icons::glyph::verifiedBadge, ZeltoColors::green, 18, panel));
    auto *footerText = new Text(std::function<QString()>([this] {
                                    if (!appState.ownerName.isEmpty())
                                        return appState.ownerName;
                                    return offlineReadyText();
                                }),
                                panel);
    footerText->setObjectName(QStringLiteral("sideFooter"));
    footerText->setElided(true);
    footer->addWidget(footerText, 1);
    column->addLayout(footer);
    m_chromeTexts << footerText;
    return panel;
}

// Makes the bar's cells from bottomDestinations. The buttons get no icon here, because showIndex()
// sets filled or outlined icons each time. m_bottomButtons and m_bottomLabels must keep the
// array's order, as showIndex() uses one index for all three.
QWidget *HomeShell::buildBottomBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("shellBottomBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(2);
    for (int i = 0; i < 6; ++i) {
        const BottomDestination &destination = bottomDestinations[i];
        auto *cell = new QWidget(bar);
        auto *cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(2);
        auto *button = new QToolButton(cell);
        button->setObjectName(QStringLiteral("bottom%1").arg(i + 1));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(64, 32);
        // Copied so that the click handler captures the number itself and not the loop's
        // reference.
        const int page = destination.page;
        connect(button, &QToolButton::clicked, this, [this, page] {
            if (page < 0)
                _showMoreMenu();
            else
                openPage(page);
        });
        auto *label = new Text(QString::fromUtf8(destination.label), cell);
        label->setAlignment(Qt::AlignCenter);
        // Gold text: the palette's link colour, a deeper gold in the light theme.
        label->setStyleSheet(QStringLiteral("color: palette(link); font-size: 11px; font-weight: 900;"));
        cellColumn->addWidget(button, 0, Qt::AlignHCenter);
        cellColumn->addWidget(label);
        m_bottomButtons.append(button);
        m_bottomLabels.append(label);
        row->addWidget(cell, 1);
    }
    return bar;
}

// Returns a position in bottomDestinations, not a page id: page 5 is the fifth entry, so it gives
// 4. A page without a button of its own, such as 10, gives 5 and lights the last entry, the one
// that opens the module sheet.
int HomeShell::selectedBottomDestination() const
{
    switch (_index) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    default: return 5;
    }
}

// Null when no tile has the page, including the -1 that an empty stack reports as its current
// index, so callers have to test the result.
NavTile *HomeShell::navTile(int page) const
{
    for (NavTile *tile : m_tiles) {
        if (tile->page() == page)
            return tile;
    }
    return nullptr;
}

void HomeShell::applyShellStyle()
{
    // The theme's colours are the palette's roles, so the sheet is the same in both themes and a
    // theme switch restyles the frame with the rest of what can be seen.
    static const QString sheet =
        QStringLiteral("#shellTopBar { background: palette(window); border-bottom: 1px solid palette(mid); }"
                       "#shellSidePanel, #shellDrawer, #sideList { background: palette(alternate-base); }"
                       "#shellBottomBar { background: palette(alternate-base); border-top: 1px solid palette(mid); }"
                       "#shellDivider, #sideDivider { background: palette(mid); }"
                       "#shellTitle { font-size: 18px; font-weight: 900; color: palette(window-text); }"
                       "#shellSubtitle, #navSubtitle, #groupHeading { font-size: 10px; color: palette(link-visited); }"
                       "#groupHeading { font-weight: 800; }"
                       "#businessCard, #accountChip { background: palette(base); border: 1px solid palette(mid); border-radius: 16px; }"
                       "#navTile { background: transparent; border: 1px solid transparent; border-radius: 14px; }"
                       "#navTile[selected=\"true\"] { background: %1; border: 1px solid %2; }"
                       "#navTile #navTitle { color: palette(dark); }"
                       "#navTile[selected=\"true\"] #navTitle { color: palette(window-text); }"
                       "#reloadLayer { background: palette(window); }")
            .arg(rgba(tinted(ZeltoColors::accent, 0.12)), rgba(tinted(ZeltoColors::accent, 0.55)));
    // The sheet is put on the frame's parts, not on the shell: a sheet on the shell would restyle
    // every page below it, hidden ones too, whenever it is set.
    for (QWidget *part : {m_topBar, m_sidePanel, m_drawer, m_bottomBar, m_divider, m_reloadLayer}) {
        // Setting a sheet restyles the part and everything below it even when the text is the
        // same, so an unchanged one is left alone.
        if (part->styleSheet() != sheet)
            part->setStyleSheet(sheet);
    }
    // Both callers run applyInterfaceLanguage() before this, so the palette is read after the
    // theme has been applied. The shell has no sheet of its own and paints this colour itself in
    // paintEvent().
    const QColor background = QApplication::palette().color(QPalette::Window);
    if (background != m_background) {
        m_background = background;
        update();
    }
}

void HomeShell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

// Switches between the wide form, with the panel in its column, and the narrow one, with the panel
// in the drawer and the menu button, logo, search button and bottom bar shown. There is a single
// side panel that changes parents, so the tiles, their selection and the scroll position carry
// over.
void HomeShell::setWide(bool wide)
{
    // An unchanged width class is not enough to skip the work: the panel must also sit somewhere
    // and the bottom bar's hidden state must agree. The method runs on every resize, so the early
    // return matters.
    if (wide == m_wide && m_sidePanel->parentWidget() && m_bottomBar->isHidden() == wide)
        return;
    m_wide = wide;
    if (wide) {
        // The drawer is about to lose its panel, and an open scrim would otherwise stay over the
        // wide form with nothing on top of it.
        closeDrawer();
        // Adding a widget to another layout takes it out of the old one and gives it the new
        // parent. Changing parents hides a widget, hence the show() that follows.
        m_sideHolder->layout()->addWidget(m_sidePanel);
        m_sidePanel->show();
    } else {
        m_drawer->layout()->addWidget(m_sidePanel);
        m_sidePanel->show();
    }
    m_sideHolder->setVisible(wide);
    m_divider->setVisible(wide);
    m_bottomBar->setVisible(!wide);
    m_menu->setVisible(!wide);
    m_topLogo->setVisible(!wide);
    m_search->setVisible(!wide);
    m_accountNames->setVisible(wide);
}

void HomeShell::placeOverlays()
{
    m_reloadLayer->setGeometry(rect());
    m_scrim->setGeometry(rect());
    // The drawer is 304 pixels wide but leaves at least 56 pixels of scrim to tap: a 400 pixel
    // window gives 304, a 340 pixel one gives 284. From right to left it sits at the right edge,
    // at x = 96 for the 400 pixel window. Below 56 pixels the result is negative, so the width is
    // held at 0.
    const int drawerWidth = std::min(304, width() - 56);
    const int x = layoutDirection() == Qt::RightToLeft ? width() - drawerWidth : 0;
    m_drawer->setGeometry(x, 0, std::max(drawerWidth, 0), height());
}

void HomeShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width equal to wideBreakpoint already counts as wide. The overlays are placed afterwards
    // in both forms, because the reload layer must always cover the whole shell.
    setWide(width() >= wideBreakpoint);
    placeOverlays();
}

bool HomeShell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_accountChip && event->type() == QEvent::MouseButtonRelease) {
        _showAccountCenter();
        return true;
    }
    // The drawer sits on the side where reading starts, so a change of direction moves it to the
    // other edge. The event itself still goes on to its widget.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeOverlays();
    // A hidden page redraws itself for a new language only when it is shown again: a switch
    // then costs the page on screen, not every page visited before.
    if (event->type() == QEvent::LanguageChange && !m_passLanguageChange) {
        // The cast is sound because the filter is installed only on widgets: the account chip and
        // the built pages. The chip is not in the stack, so it gives -1 and gets its event as
        // usual.
        const int index = m_stack->indexOf(static_cast<QWidget *>(watched));
        if (index >= 0 && index != m_stack->currentIndex()) {
            m_languagePending[index] = true;
            // Returning true keeps the event from the page; the pending mark set above makes
            // catchUpLanguage() deliver it later.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool HomeShell::drawerOpen() const
{
    return !m_wide && m_drawer->isVisible();
}

void HomeShell::openDrawer()
{
    if (m_wide)
        return;
    // The order of the raise() calls builds the stack from below: scrim, drawer, and on top the
    // reload layer if one is showing, so that a running reload still blocks the drawer.
    placeOverlays();
    m_scrim->show();
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
    if (m_reloadLayer->isVisible())
        m_reloadLayer->raise();
}

void HomeShell::closeDrawer()
{
    m_drawer->hide();
    m_scrim->hide();
}

// Puts a page on screen and brings the tiles, titles, back button and bottom bar into line. The
// caller must set _index to the same value first, since the titles and selectedBottomDestination()
// read it and not the argument. Calling it for the page already shown is allowed; onStateChanged()
// does so to refresh everything after a switch.
void HomeShell::showIndex(int index)
{
    // Read before ensurePage(), because replacing a slot inserts into and removes from the stack.
    const int previous = m_stack->currentIndex();
    ensurePage(index);
    catchUpLanguage(index);
    // What the page missed while hidden is drawn before it is shown, as a page built now would be.
    PageRefresh::flushPage(m_stack->widget(index));
    m_stack->setCurrentIndex(index);
    // When the same page is shown again there is no tile to turn off.
    if (NavTile *old = navTile(previous); old && previous != index)
        old->setSelected(false);
    if (NavTile *current = navTile(index))
        current->setSelected(true);
    m_title->retranslate();
    m_subtitle->retranslate();
    m_back->setVisible(index != 0);
    const int selected = selectedBottomDestination();
    for (int i = 0; i < m_bottomButtons.size(); ++i) {
        const bool on = i == selected;
        // Filled when chosen, outlined when not.
        if (on)
            icons::setButtonIcon(m_bottomButtons[i], bottomDestinations[i].icon, ZeltoColors::accent, 24);
        else
            icons::setOutlinedButtonIcon(m_bottomButtons[i], bottomDestinations[i].icon, ZeltoColors::muted, 24);
        m_bottomButtons[i]->setStyleSheet(on ? QStringLiteral("QToolButton { background: %1; border-radius: 16px; }")
                                                   .arg(rgba(tinted(ZeltoColors::accent, 0.16)))
                                             : QString());
        m_bottomLabels[i]->setVisible(on);
    }
    Q_EMIT pageChanged(index);
}

// The common way to a page: ignores unknown ids and the page already on screen, records where the
// user came from, then shows the page. Going from 0 to 3 to 5 leaves 0 and 3 in _history, so going
// back visits 3 and then 0.
void HomeShell::openPage(int page, std::optional<int> globalizationTab)
{
    if (page < 0 || page > AppModuleRegistry::maxPageIndex() || page == _index || !AppModuleRegistry::byId(page))
        return;
    // The same page is not recorded twice in a row, so one step back is not spent on a repeat.
    if (_history.isEmpty() || _history.last() != _index)
        _history.append(_index);
    // Beyond historyLimit the oldest steps are forgotten first.
    while (_history.size() > historyLimit)
        _history.removeFirst();
    if (page == 29) {
        // Without a tab the first one is meant, and others are held within 0 to 4, so 7 becomes 4.
        // The page is replaced only when the tab differs or nothing is built yet; opening it again
        // on the same tab keeps the page and what it shows.
        const int tab = std::clamp(globalizationTab.value_or(0), 0, 4);
        if (tab != _globalizationTab || !m_built[29]) {
            _globalizationTab = tab;
            replacePage(29, makePage(29));
        }
    }
    _index = page;
    showIndex(page);
}

// Takes entries off the history until one differs from the current page, and falls back to page 0
// when none is left. The page being left is not recorded, so there is no way forward again, and
// each call from a page other than 0 does change the page.
void HomeShell::_goBackSection()
{
    if (_index == 0)
        return;
    int target = 0;
    while (!_history.isEmpty()) {
        const int entry = _history.takeLast();
        if (entry != _index) {
            target = entry;
            break;
        }
    }
    _index = target;
    showIndex(target);
}

void HomeShell::_openInvoiceFromWarranty(qint64 invoiceId)
{
    // This path does not go through openPage(), which would do nothing when page 5 is already
    // current, so it records the step itself under the same rule against repeats.
    if (_index != 5 && (_history.isEmpty() || _history.last() != _index))
        _history.append(_index);
    _pendingInvoiceId = invoiceId;
    if (auto *invoices = qobject_cast<InvoicesScreen *>(m_stack->widget(5)))
        invoices->setRequestedInvoiceId(_pendingInvoiceId);
    _index = 5;
    showIndex(5);
}

// Opens the page of a tapped tile, at once in the wide form and after the drawer has closed in the
// narrow one. _sideNavigating stays set through the delay, so a second tap in that time is
// ignored.
void HomeShell::_navigateFromSidePanel(int page)
{
    if (_sideNavigating)
        return;
    _sideNavigating = true;
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // Cleared also when the page fails to open: the failure goes on, the panel stays usable.
    const auto openAndClear = [](HomeShell *shell, int page) {
        try {
            shell->openPage(page);
        } catch (...) {
            shell->_sideNavigating = false;
            throw;
        }
        shell->_sideNavigating = false;
    };
    if (!drawerOpen()) {
        openAndClear(this, page);
        return;
    }
    closeDrawer();
    // Opening a page may build it on this thread and hold up painting, so the drawer is hidden
    // first and the event loop gets time to draw that. The timer has the shell as its context and
    // is dropped with it; the guard checks the same thing again.
    QPointer<HomeShell> guard(this);
    QTimer::singleShot(drawerCloseDelayMs, this, [guard, page, openAndClear] {
        if (guard)
            openAndClear(guard.data(), page);
    });
}

// Opens the module sheet from the search button or the last bottom entry, one at a time. open()
// returns at once, so the flag stays set until the finished signal clears it.
void HomeShell::_showMoreMenu()
{
    if (_moreMenuOpen)
        return;
    _moreMenuOpen = true;
    auto *sheet = new ModuleSheet(appState, _index, window());
    m_moduleSheet = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<HomeShell> guard(this);
    connect(sheet, &QDialog::finished, this, [guard, sheet](int result) {
        if (!guard)
            return;
        guard->_moreMenuOpen = false;
        // Reading from the sheet here is fine although it deletes itself on close, because that
        // deletion waits for the event loop. A dismissed sheet, or one without a chosen page,
        // leaves the current page alone.
        const int page = sheet->chosenPage();
        if (result == QDialog::Accepted && page >= 0)
            guard->openPage(page);
    });
    sheet->open();
}

void HomeShell::_showAccountCenter()
{
    if (m_accountSheet)
        return;
    // Both callbacks read m_accountSheet when they run, not when they are made, so they find the
    // sheet although it is stored only below. They lead to page 10 and page 30.
    auto *sheet = new AccountSheet(
        appState, window(), [this] { _closeSheetThen(m_accountSheet, [this] { openPage(10); }); },
        [this] { _closeSheetThen(m_accountSheet, [this] { openPage(30); }); });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_accountSheet = sheet;
    sheet->open();
}

// Closes a sheet and runs the action after sheetCloseDelayMs, so that the sheet is gone before a
// page is opened. A null sheet is skipped and the action still runs; an empty action does nothing.
void HomeShell::_closeSheetThen(QDialog *sheet, std::function<void()> action)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (sheet)
        sheet->accept();
    QPointer<HomeShell> guard(this);
    // The context is the shell and not the sheet, because the sheet deletes itself on closing and
    // would take the timer's call with it.
    QTimer::singleShot(sheetCloseDelayMs, this, [guard, action = std::move(action)] {
        if (guard && action)
            action();
    });
}

// Shows the notifications in a frameless dialog over the window instead of going to page 31, so
// neither _index nor _history changes and closing it returns to the page below. The dialog makes a
// screen of its own, separate from the one in the stack.
void HomeShell::_openNotificationCenter()
{
    if (m_notificationPage)
        return;
    auto *pageDialog = new QDialog(window(), Qt::FramelessWindowHint | Qt::Dialog);
    pageDialog->setObjectName(QStringLiteral("notificationPage"));
    pageDialog->setAttribute(Qt::WA_DeleteOnClose);
    pageDialog->setModal(true);
    auto *column = new QVBoxLayout(pageDialog);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    auto *close = barButton(icons::directional(icons::glyph::arrowBack), ZeltoColors::accent, pageDialog, "notificationBack");
    close->setToolTip(ZeltoI18n::translate(QStringLiteral("گەڕانەوە بۆ بەشی پێشوو")));
    connect(close, &QToolButton::clicked, pageDialog, &QDialog::accept);
    bar->addWidget(close);
    bar->addStretch(1);
    column->addLayout(bar);
    column->addWidget(new NotificationCenterScreen(appState, pageDialog), 1);
    // A dialog is a window of its own and needs screen coordinates: for a window whose contents
    // start at (100, 50) and measure 800 by 600, the dialog covers exactly that area.
    pageDialog->setGeometry(QRect(window()->mapToGlobal(QPoint(0, 0)), window()->size()));
    m_notificationPage = pageDialog;
    QPointer<HomeShell> guard(this);
    connect(pageDialog, &QDialog::finished, this, [guard] {
        if (!guard)
            return;
        // The count is read again however the dialog was closed. A failure is only logged, since
        // an exception must not leave a slot.
        try {
            guard->appState.refreshNotificationCount();
        } catch (const std::exception &error) {
            qWarning("Notification count refresh failed: %s", error.what());
        }
    });
    pageDialog->open();
}

void HomeShell::onStateChanged()
{
    // The new values are stored first, so a further change signalled during the switch does not
    // start it over. The steps depend on their order: drop pages, mark those that stay, apply
    // language and theme, restyle the frame from the new palette, then show the current page
    // again.
    if (appState.appLanguage != m_appliedLanguage || appState.themeMode != m_appliedTheme) {
        m_appliedLanguage = appState.appLanguage;
        m_appliedTheme = appState.themeMode;
        dropHiddenViews();
        // The hidden pages that stay hear of the new fonts and language when next shown.
        for (int i = 0; i < pageCount; ++i) {
            if (m_built[i] && i != _index) {
                deferLanguageChanges(m_stack->widget(i));
                m_languagePending[i] = true;
            }
        }
        applyInterfaceLanguage(appState.appLanguage, appState.themeMode);
        applyShellStyle();
        // The arrow depends on the reading direction, which the new language may have turned
        // round, so it is chosen again after the language is applied.
        icons::setButtonIcon(m_back, icons::directional(icons::glyph::arrowBack), ZeltoColors::accent, 22);
        showIndex(_index);
    }
    refreshChrome();
}

// Brings the frame's changeable parts up to date on every change of state, not only on a switch,
// and shows or hides the reload layer according to appState.loading.
void HomeShell::refreshChrome()
{
    m_topLogo->setBusiness(appState.businessLogoData, appState.shopName);
    m_sideLogo->setBusiness(appState.businessLogoData, appState.shopName);
    for (Text *text : m_chromeTexts)
        text->retranslate();
    m_back->setToolTip(ZeltoI18n::translate(QStringLiteral("گەڕانەوە بۆ بەشی پێشوو")));
    m_search->setToolTip(ZeltoI18n::translate(QStringLiteral("گەڕان لە بەشەکان")));
    m_refresh->setToolTip(ZeltoI18n::translate(QStringLiteral("Refresh")));
    m_accountChip->setToolTip(ZeltoI18n::translate(QStringLiteral("ئەکاونت و ڕێکخستن")));
    fitAccountNames();
    if (appState.loading) {
        placeOverlays();
        m_reloadLayer->show();
        m_reloadLayer->raise();
        // With the focus on the layer, key presses end there instead of reaching the field that
        // had the focus before.
        m_reloadLayer->setFocus();
        // repaint() draws at once. update() would wait for the event loop, which cannot run while
        // the caller that signalled the change is still busy on this thread.
        m_reloadLayer->repaint();
    } else {
        m_reloadLayer->hide();
    }
}

void HomeShell::fitAccountNames()
{
    // An elided text asks only for the room of what it shows, so the names would keep the width
    // of a narrower moment; the width is taken from the whole texts instead, every time.
    int wanted = 0;
    for (Text *text : m_accountNames->findChildren<Text *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The size of the caption comes from a style sheet, which takes effect only on polishing;
        // measured earlier, the text would be taken in the wrong font.
        text->ensurePolished();
        const QMargins margins = text->contentsMargins();
        // The tooltip supplies the whole text, the label's margin counts on both sides, and one
        // pixel is spare. Without margins, a text 80 pixels wide asks for 81; one of 150 asks for
        // 151 and is cut to 120 below, where the text is elided.
        wanted = std::max(wanted, text->fontMetrics().horizontalAdvance(text->toolTip()) + margins.left() + margins.right()
                                      + 2 * text->margin() + 1);
    }
    m_accountNames->setFixedWidth(std::min(120, wanted));
}
