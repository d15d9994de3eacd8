/*
 * Runs the purchase page: it collects supplier, currency, lines and payment, writes the purchase
 * to the database and shows its receipt. One form serves new purchases and corrections; m_purchase
 * tells them apart. buildForm() creates the widgets once, refresh() redraws the page from the
 * members and the app state, and refreshTotals() redraws the part that depends on amounts. Amounts
 * stay in the chosen currency and are converted whenever it changes. _save() checks, writes,
 * reloads the state and then either closes the page or clears it for the next purchase.
 */
#include "screens/purchases/purchases_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/customers/sheet_kit.h"
#include "screens/invoices/invoice_ui.h"
#include "screens/products/product_editor_sheet.h"
#include "screens/common/after_write.h"
#include "screens/common/starting_currency.h"
#include "screens/purchases/bulk_product_selector.h"
#include "screens/purchases/purchase_line_editor.h"
#include "screens/suppliers/purchasing_kit.h"
#include "screens/suppliers/supplier_balances.h"
#include "screens/suppliers/supplier_editor_sheet.h"
#include "screens/suppliers/supplier_payment_sheet.h"
#include "screens/wallets/wallet_sheets.h"
#include "screens/wallets/wallet_shortfall.h"
#include "services/database/database_service.h"
#include "services/images/safe_image_upload_service.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/text.h"
#include "services/database/numbered_documents.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace purchasing_kit;
using suppliers_screen::supplierDebt;

namespace {

constexpr qint64 kReceiptBytes = 1638400;
// These names are stored with the purchase and translated for display. "Credit" is missing on
// purpose: _save() writes it by itself when nothing is paid, so it cannot be picked.
const QStringList kMethods = {QStringLiteral("Cash"), QStringLiteral("FastPay"), QStringLiteral("FIB"),
                              QStringLiteral("K-Card"), QStringLiteral("Bank"), QStringLiteral("Transfer")};

// Declared ahead because panelHeading() passes it on as a function before its definition further
// down.
QString pickedCurrencySubtitle();

// With picked set, the subtitle comes from pickedCurrencySubtitle() each time it is produced;
// otherwise it is an ordinary text. The subtitle argument then serves only as the first content.
QWidget *panelHeading(QWidget *parent, char16_t icon, const QString &title, const QString &subtitle, bool picked = false)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tile = icons::label(icon, kGold, 18, row);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tintTile(tile, kGold, 10);
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(text(title, row, 1.0, true));
    Text *below = picked ? plain(subtitle, row, 0.85, false, kGrey) : text(subtitle, row, 0.85, false, kGrey);
    // The currency line is chosen per language, so a language change chooses it again.
    if (picked)
        below->setProducer(pickedCurrencySubtitle);
    texts->addWidget(below);
    layout->addLayout(texts, 1);
    return row;
}

// Adds a titled panel's card to the page and returns the column inside it, so callers add their
// content to the result and not to the page.
QVBoxLayout *framed(QVBoxLayout *page, QWidget *parent, const char *name)
{
    QWidget *card = panel(parent, name);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(9);
    page->addWidget(card);
    return column;
}

QString pickedCurrencySubtitle()
{
    return ZeltoI18n::pick(QStringLiteral("IQD + USD • نرخ و باڵانسی هەر دراو بە جیا پیشان دەدرێت."),
                           QStringLiteral("IQD + USD • يعرض سعر ورصيد كل عملة بصورة مستقلة."),
                           QStringLiteral("تومان + دلار • نمایش ارز جداست و دفتر کل داخلی بدون تغییر محافظت میشود."),
                           QStringLiteral("USD purchase values are displayed independently without changing the internal ledger."),
                           QStringLiteral("Alış değerleri USD olarak ayrıca gösterilir; iç defter değişmez."));
}

} // namespace

// Opens an empty form for a new purchase by passing no record to the full constructor.
PurchasesScreen::PurchasesScreen(AppState &state, std::function<void()> openProducts,
                                 std::function<void()> openSuppliers, QWidget *parent)
    : PurchasesScreen(state, std::move(openProducts), std::move(openSuppliers), std::nullopt, parent)
{
}

// The order in here matters: the starting currency has to be known before buildForm(), which
// labels the amount fields with it, and a given purchase can fill the fields only once they exist.
// The record gives the amounts at hand, while lines, paid amount and wallet follow from the
// database in _loadPurchaseForEdit().
PurchasesScreen::PurchasesScreen(AppState &state, std::function<void()> openProducts,
                                 std::function<void()> openSuppliers, std::optional<PurchaseRecord> purchase,
                                 QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_openProducts(std::move(openProducts))
    , m_openSuppliers(std::move(openSuppliers))
    , m_purchase(std::move(purchase))
{
    setObjectName(QStringLiteral("purchasesScreen"));
    // Called after a saved correction. It is an ordinary function member, and _save() tests it
    // before the call, so it may also be empty.
    closePage = [this] { closeHostPage(this); };
    m_currency = starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);
    m_currencyStartsFor = state.language();
    buildForm();
    if (m_purchase) {
        // While this is set the page shows the spinner, refuses to save and leaves the currency
        // alone. _loadPurchaseForEdit() clears it.
        m_loadingPurchase = true;
        m_currency = format::normalizeCurrency(m_purchase->currency);
        // A stored currency counts as picked, so a change of language does not swap it for the new
        // language's starting currency.
        m_currencyPicked = true;
        // A purchase saved without payment carries "Credit", which the chooser does not offer; it
        // starts from Cash in case an amount is paid now.
        m_method = m_purchase->paymentMethod == QLatin1String("Credit") ? QStringLiteral("Cash") : m_purchase->paymentMethod;
        m_discount->setText(format::money(m_purchase->discount));
        // The record holds the tax as an amount, but the field takes a percentage, so the rate is
        // worked back: tax 18 on 200 less 20 shows 10.
        m_tax->setText(format::money(purchase_form::storedTaxRate(*m_purchase)));
        m_note->setPlainText(m_purchase->note);
        m_receiptImageData = m_purchase->receiptImageData;
        // The database is read once control is back in the event loop, so the constructor finishes
        // first. With this object as context the call is dropped if the page is destroyed before
        // that.
        QTimer::singleShot(0, this, &PurchasesScreen::_loadPurchaseForEdit);
    }
    refresh();
    m_redraw = new PageRefresh(this, [this] { refresh(); });
    // Changes of the state are ignored while it is loading and while a save runs. _save() reloads
    // the state itself in the middle of its work and redraws when it is done, so a redraw in
    // between would show a half-finished step.
    connect(&m_state, &AppState::changed, this, [this] {
        if (!m_state.loading && !m_saving)
            m_redraw->request();
    });
}

// ---- Derived values ----

purchase_form::Totals PurchasesScreen::totals() const
{
    // Parses the fields at each call and stores nothing, so the figures cannot lag behind the
    // text. The result holds clamped values; _save() has to read the paid field again to see what
    // was really typed.
    return purchase_form::totals(m_lines, number(m_discount->text()), number(m_tax->text()), number(m_paid->text()));
}

double PurchasesScreen::purchaseRate() const
{
    // Base money per unit of the purchase currency at today's rates from the state, also for a
    // correction. Callers must expect a value that is not positive when the rate is not set.
    return format::baseRateForCurrency(m_currency, m_state.tomanPerUsd, m_state.usdRate);
}

// Wallets the purchase can be paid from: stored ones, in exactly the purchase currency. The
// chooser relies on this, as it reads each id without testing it.
QList<WalletAccount> PurchasesScreen::currencyWallets() const
{
    QList<WalletAccount> wallets;
    for (const WalletAccount &wallet : m_state.wallets)
        if (wallet.id && wallet.currency == m_currency)
            wallets.append(wallet);
    return wallets;
}

// Without a paying wallet there is nothing to exchange into. Otherwise the rules decide, limited
// to the currencies offered in the page's language.
std::optional<qint64> PurchasesScreen::exchangeSource() const
{
    const std::optional<qint64> wallet = effectiveWalletId();
    if (!wallet)
        return std::nullopt;
    return purchase_form::exchangeSource(m_state.wallets, m_state.walletBalances, *wallet,
                                         format::commercialCurrenciesForLanguage(m_state.language()));
}

// Opens the cash exchange with both boxes and the amount filled in, so the user only has to
// confirm. The purchase itself is not saved here; after the exchange the totals are drawn again
// and the notice looks at the new balance.
void PurchasesScreen::exchangeIntoWallet()
{
    const std::optional<qint64> target = effectiveWalletId();
    const std::optional<qint64> source = exchangeSource();
    if (!target || !source)
        return;
    QString sourceCurrency;
    // The lookup returns an id only, while the sheet and the rate need the currency that belongs
    // to it.
    for (const WalletAccount &w : m_state.wallets)
        if (w.id == source)
            sourceCurrency = w.currency;
    const QList<WalletAccount> eligible = wallet_sheets::CashExchangeSheet::eligible(m_state.wallets, m_state.language());
    QPointer<PurchasesScreen> guard(this);
    wallet_sheets::CashExchangeSheet sheet(m_state, eligible, sourceCurrency, this);
    sheet.chooseSource(*source);
    sheet.chooseTarget(*target);
    // What the purchase still lacks, in the source's money at the day's rates.
    const double shortfall = totals().paid - m_state.walletBalances.value(*target, 0);
    const double amount = purchase_form::exchangeAmount(
        shortfall, format::baseRateForCurrency(sourceCurrency, m_state.tomanPerUsd, m_state.usdRate),
        format::baseRateForCurrency(m_currency, m_state.tomanPerUsd, m_state.usdRate), sourceCurrency,
        m_state.walletBalances.value(*source, 0));
    // The field is found by its object name. If it is not there, or the amount comes out as 0, the
    // sheet opens with its amount as it is.
    if (auto *field = sheet.findChild<QLineEdit *>(QStringLiteral("exchangeAmountField")); field && amount > 0)
        field->setText(format::money(amount));
    if (sheet.exec() == QDialog::Accepted && guard)
        refreshTotals();
}

// The wallet picked by the user counts only while it belongs to the current currency; otherwise
// the first matching one takes its place, or none. m_walletId itself is not changed. Display,
// exchange and saving all ask here, so the wallet shown is the one that pays.
std::optional<qint64> PurchasesScreen::effectiveWalletId() const
{
    const QList<WalletAccount> wallets = currencyWallets();
    for (const WalletAccount &wallet : wallets)
        if (m_walletId && wallet.id == m_walletId)
            return m_walletId;
    return wallets.isEmpty() ? std::nullopt : wallets.first().id;
}

// Looks the chosen supplier up again by id, because m_supplier is a copy that ages as the state
// reloads. If the state no longer lists it, the copy is used; one without an id cannot be looked
// up and is returned as it stands.
std::optional<Supplier> PurchasesScreen::activeSupplier() const
{
    if (!m_supplier || !m_supplier->id)
        return m_supplier;
    return suppliers_screen::supplierById(m_state, m_supplier->id).value_or(*m_supplier);
}

// ---- Building ----

void PurchasesScreen::buildForm()
{
    // Runs once, from the constructor. Fixed widgets are kept as members and updated later; parts
    // whose content varies get just an empty layout here, which the rebuild functions and
    // refreshTotals() fill. It reads m_purchase and m_currency, so both must be set before.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    auto *loading = new QWidget(m_stack);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setObjectName(QStringLiteral("purchaseLoading"));
    // In Qt a range of 0 to 0 makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(220);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    // refresh() selects the pages by number: this one has to be added first to be 0, and the form
    // after it to be 1.
    m_stack->addWidget(loading);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    scroll->setWidget(page);
    m_stack->addWidget(scroll);

    // 1. Title with its actions.
    auto *actions = new QWidget(page);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(reportButton(actions, m_state, QStringLiteral("purchases"), ZELTO_I18N("کشف حسابی کڕین / PDF"),
                                      "purchaseReportButton"));
    // The button exists only if the owner passed a way to open the suppliers page.
    if (m_openSuppliers) {
        QPushButton *suppliers = iconButton(glyph::truck, ZELTO_I18N("بەشی فرۆشیاران"), actions, "openSuppliersButton");
        connect(suppliers, &QPushButton::clicked, this, [this] { openSuppliersRequested(); });
        actionRow->addWidget(suppliers);
    }
    QPushButton *newProduct = iconButton(glyph::add, ZELTO_I18N("کاڵای نوێ"), actions, "newProductButton");
    connect(newProduct, &QPushButton::clicked, this, &PurchasesScreen::_addNewProductFromPurchase);
    actionRow->addWidget(newProduct);
    column->addWidget(new SectionTitle(m_purchase ? ZELTO_I18N("دەستکاریی پسوولەی کڕین") : ZELTO_I18N("کڕین و وەرگرتنی کاڵا"),
                                       ZELTO_I18N("فرۆشیار، کۆگا، پارەدان و قەرزی ماوە بە یەک transaction"), actions,
                                       glyph::business, page));

    // 2. The edit banner.
    if (m_purchase) {
        QWidget *banner = panel(page, "purchaseEditBanner", kGold);
        auto *bannerRow = new QHBoxLayout(banner);
        bannerRow->addWidget(icons::label(glyph::edit, kGold, 24, banner));
        auto *texts = new QVBoxLayout;
        texts->addWidget(plain(m_purchase->referenceNo, banner, 1.1, true));
        texts->addWidget(text(ZELTO_I18N("هەموو بەشەکانی وەسڵ کراوەن: فرۆشیار، دراو، کاڵا، نرخ، باج، پارەدان، تێبینی و وێنە."),
                              banner, 0.85, false, kGrey));
        bannerRow->addLayout(texts, 1);
        bannerRow->addWidget(badge(tr_(QStringLiteral("EDIT MODE")), kGreen, banner));
        column->addWidget(banner);
    }

    // 3. Metrics.
    auto *metrics = new QWidget(page);
    m_metrics = new QGridLayout(metrics);
    m_metrics->setContentsMargins(0, 0, 0, 0);
    m_metrics->setSpacing(8);
    column->addWidget(metrics);

    // 4. Supplier panel.
    QVBoxLayout *supplierPanel = framed(column, page, "purchaseSupplierPanel");
    supplierPanel->addWidget(panelHeading(page, glyph::truck, ZELTO_I18N("فرۆشیار / دابینکەر"),
                                          ZELTO_I18N("هەر فرۆشیارێکی نوێ لێرە زیاد بکەیت ڕاستەوخۆ لە بەشی فرۆشیاران تۆمار دەبێت.")));
    auto *supplierRow = new QHBoxLayout;
    m_supplierChoice = choice(supplierRow, page, "purchaseSupplierChoice", ZELTO_I18N("فرۆشیار هەڵبژێرە"));
    // activated is sent for a choice by the user, not when refresh() fills the list and sets the
    // index. With currentIndexChanged each refresh would choose a supplier again. The first entry
    // carries no data, so its invalid id means a purchase without a supplier.
    connect(m_supplierChoice, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_supplierChoice->itemData(index);
        chooseSupplier(id.isValid() ? suppliers_screen::supplierById(m_state, id.toLongLong()) : std::nullopt);
    });
    QPushButton *addSupplier = iconButton(glyph::add, ZELTO_I18N("فرۆشیاری نوێ"), page, "purchaseAddSupplierButton");
    addSupplier->setFixedSize(46, 46);
    connect(addSupplier, &QPushButton::clicked, this, &PurchasesScreen::_addSupplier);
    supplierRow->addWidget(addSupplier, 0, Qt::AlignBottom);
    supplierPanel->addLayout(supplierRow);
    m_supplierStrip = new QVBoxLayout;
    supplierPanel->addLayout(m_supplierStrip);

    // 5. Currency panel.
    QVBoxLayout *currencyPanel = framed(column, page, "purchaseCurrencyPanel");
    currencyPanel->addWidget(panelHeading(page, glyph::exchange, ZELTO_I18N("دراوی ئەم کڕینە"), pickedCurrencySubtitle(), true));
    m_currencyOptions = new QHBoxLayout;
    currencyPanel->addLayout(m_currencyOptions);
    // Called here for the first buttons; refresh() calls it again, which does nothing until the
    // language changes.
    rebuildCurrencyOptions();
    m_currencyNote = plain({}, page, 0.85, false, kBlue);
    m_currencyNote->setObjectName(QStringLiteral("purchaseCurrencyNote"));
    currencyPanel->addWidget(m_currencyNote);
    m_currencyLine = plain({}, page, 0.85, false, kGrey);
    m_currencyLine->setObjectName(QStringLiteral("purchaseCurrencyLine"));
    currencyPanel->addWidget(m_currencyLine);

    // 6. Lines.
    QVBoxLayout *linesPanel = framed(column, page, "purchaseLinesPanel");
    linesPanel->addWidget(panelHeading(page, glyph::cart, ZELTO_I18N("کاڵاکانی کڕین"),
                                       ZELTO_I18N("کاڵا، ژمارە و نرخی کڕینی هەر دانە")));
    auto *lineButtons = new QHBoxLayout;
    QPushButton *several = button(ZELTO_I18N("هەڵبژاردنی چەند کاڵا"), page, "addLinesButton", glyph::add, true);
    connect(several, &QPushButton::clicked, this, &PurchasesScreen::_addLine);
    QPushButton *fresh = button(ZELTO_I18N("کاڵای نوێ"), page, "newProductLineButton", glyph::inventory);
    connect(fresh, &QPushButton::clicked, this, &PurchasesScreen::_addNewProductFromPurchase);
    lineButtons->addWidget(several);
    lineButtons->addWidget(fresh);
    linesPanel->addLayout(lineButtons);
    m_linesLayout = new QVBoxLayout;
    m_linesLayout->setSpacing(8);
    linesPanel->addLayout(m_linesLayout);

    // 7. Payment panel.
    QVBoxLayout *payPanel = framed(column, page, "purchasePaymentPanel");
    payPanel->addWidget(panelHeading(page, glyph::payments, ZELTO_I18N("حیساب و پارەدان"),
                                     ZELTO_I18N("پارەی ئەمڕۆ لە والێت کەم دەبێتەوە؛ پارەی ماوە وەک قەرزی فرۆشیار دەمێنێتەوە.")));
    auto *discountRow = new QHBoxLayout;
    // The discount and the paid amount carry the purchase currency's label, set at every refresh.
    m_discount = field(discountRow, page, "purchaseDiscountField", ZELTO_I18N("داشکاندن"), QStringLiteral("0"), m_currency);
    m_tax = field(discountRow, page, "purchaseTaxField", ZELTO_I18N("باج"), QStringLiteral("0"), QStringLiteral("%"));
    payPanel->addLayout(discountRow);
    m_paid = field(payPanel, page, "purchasePaidField", ZELTO_I18N("پارەی دەستبەجێ دراو"), QStringLiteral("0"), m_currency);
    // Each keystroke updates the totals. The signals are connected after the fields got their
    // starting text, since refreshTotals() uses widgets that are created further down. Setting a
    // text in code fires them too, which is why several places block signals first.
    for (QLineEdit *edit : {m_discount, m_tax, m_paid}) {
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(edit, &QLineEdit::textChanged, this, &PurchasesScreen::refreshTotals);
    }
    m_dueLine = plain({}, page, 0.85, true);
    m_dueLine->setObjectName(QStringLiteral("purchaseDueLine"));
    payPanel->addWidget(m_dueLine);
    m_paymentRow = new QWidget(page);
    auto *paymentColumns = new QHBoxLayout(m_paymentRow);
    paymentColumns->setContentsMargins(0, 0, 0, 0);
    m_methodChoice = choice(paymentColumns, m_paymentRow, "purchaseMethodChoice", ZELTO_I18N("شێوازی پارەدان"));
    // Each method shows its own name in the page's language and keeps the stored one as data.
    for (const QString &method : kMethods)
        m_methodChoice->addItem(ZeltoStoredWords::text(method), method);
    // Only the stored name is kept. The amounts do not depend on the method, so nothing is
    // redrawn.
    connect(m_methodChoice, &QComboBox::activated, this, [this](int index) {
        m_method = index >= 0 ? m_methodChoice->itemData(index).toString() : QStringLiteral("Cash");
    });
    auto *walletColumn = new QVBoxLayout;
    m_walletChoice = choice(walletColumn, m_paymentRow, "purchaseWalletChoice", ZELTO_I18N("صندوق / والێت"));
    connect(m_walletChoice, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_walletChoice->itemData(index);
        chooseWallet(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    m_walletBalance = plain({}, m_paymentRow, 0.85, false, kGrey);
    walletColumn->addWidget(m_walletBalance);
    paymentColumns->addLayout(walletColumn);
    payPanel->addWidget(m_paymentRow);
    // A wallet that cannot pay says so here, with the two ways out.
    m_shortfall = new WalletShortfallNotice(tr_(QStringLiteral("پارەی دراو کەم بکەرەوە؛ ماوەکەی دەبێتە قەرزی فرۆشیار")), page);
    // Writing the field is enough: its textChanged signal brings the totals, the debt and this
    // notice up to date.
    connect(m_shortfall, &WalletShortfallNotice::lowerPaidRequested, this, [this](double paid) {
        m_paid->setText(format::money(paid));
    });
    connect(m_shortfall, &WalletShortfallNotice::fundRequested, this, [this] {
        // The wallet is asked for at the moment of the click, as the choice or the currency may
        // have changed since the notice was shown.
        const std::optional<qint64> wallet = effectiveWalletId();
        QPointer<PurchasesScreen> guard(this);
        if (wallet && wallet_sheets::fundWallet(m_state, *wallet, this) && guard)
            refreshTotals();
    });
    connect(m_shortfall, &WalletShortfallNotice::exchangeRequested, this, [this] { exchangeIntoWallet(); });
    payPanel->addWidget(m_shortfall);
    m_note = sheet_kit::multiLineField(payPanel, page, "purchaseNoteField", ZELTO_I18N("تێبینی پسوولە"), {}, 2);

    QWidget *photoBox = panel(page, "purchasePhotoBox");
    m_photoLayout = new QVBoxLayout(photoBox);
    payPanel->addWidget(photoBox);
    m_summaryLayout = new QVBoxLayout;
    payPanel->addLayout(m_summaryLayout);
    // Shown by refreshTotals() when a debt would remain without a supplier, the same case that
    // _save() refuses.
    m_warning = panel(page, "purchaseSupplierWarning", kRed);
    auto *warningRow = new QHBoxLayout(m_warning);
    warningRow->addWidget(icons::label(icons::glyph::warning, kRed, 20, m_warning));
    warningRow->addWidget(text(ZELTO_I18N("پارەی ماوە هەیە؛ بۆ تۆمارکردنی قەرز دەبێت فرۆشیار دیاری بکرێت."), m_warning,
                               0.9, true, kRed),
                          1);
    payPanel->addWidget(m_warning);
    // The label follows the state of the form (refreshTotals), so it is a plain button.
    m_saveButton = new QPushButton(page);
    m_saveButton->setObjectName(QStringLiteral("savePurchaseButton"));
    icons::setButtonIcon(m_saveButton, glyph::save, ZeltoColors::inkOnAccent, 18);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px; font-weight: 700; }")
                                    .arg(kGold.name(), ZeltoColors::inkOnAccent.name()));
    m_saveButton->setMinimumHeight(54);
    connect(m_saveButton, &QPushButton::clicked, this, &PurchasesScreen::_save);
    payPanel->addWidget(m_saveButton);

    // 8. Low stock.
    QVBoxLayout *lowPanel = framed(column, page, "purchaseLowStockPanel");
    auto *lowHead = new QHBoxLayout;
    lowHead->addWidget(panelHeading(page, icons::glyph::warning, ZELTO_I18N("کۆگای کەمماوە"),
                                    ZELTO_I18N("پێشنیاری خێرا بۆ کڕینی داهاتوو")),
                       1);
    if (m_openProducts) {
        QPushButton *all = button(ZELTO_I18N("هەموو کاڵاکان"), page, "openProductsButton");
        connect(all, &QPushButton::clicked, this, [this] { openProductsRequested(); });
        lowHead->addWidget(all);
    }
    lowPanel->addLayout(lowHead);
    m_lowStockLayout = new QVBoxLayout;
    lowPanel->addLayout(m_lowStockLayout);
    column->addStretch(1);
}

// The language can change before the constructor has created m_redraw, hence the test. The redraw
// is requested rather than run inside the event.
void PurchasesScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

// Brings the whole page in line with the members and the app state. The currency policy comes
// first because it may convert lines and amounts that everything below displays; the totals come
// last. Texts in the fields are left alone, apart from that conversion.
void PurchasesScreen::refresh()
{
    // Stops a refresh from starting inside another. The flag is cleared on the last line, so an
    // early return added in between would block later refreshes.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // A purchase being opened keeps its own currency until its lines and paid amount are in: the
    // policy then moves them together with the discount, instead of labelling them anew.
    if (!m_loadingPurchase)
        _ensureLanguageCurrencyPolicy();
    m_stack->setCurrentIndex(m_loadingPurchase ? 0 : 1);
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);

    // Supplier chooser.
    const std::optional<Supplier> active = activeSupplier();
    // The list is built anew each time, so the selection has to be found again by id, not by
    // position.
    m_supplierChoice->clear();
    m_supplierChoice->addItem(tr_(QStringLiteral("کڕینی کاش / بێ فرۆشیار")));
    for (const Supplier &supplier : m_state.suppliers)
        m_supplierChoice->addItem(supplier.name, supplier.id ? QVariant(*supplier.id) : QVariant());
    if (active && active->id) {
        const int index = m_supplierChoice->findData(QVariant(*active->id));
        if (index >= 0) {
            m_supplierChoice->setCurrentIndex(index);
        } else {
            // The chosen supplier may be missing from the state's list, for instance when a reload
            // failed right after it was added. It gets an entry of its own, so the chooser does
            // not show a purchase without a supplier.
            m_supplierChoice->addItem(active->name, QVariant(*active->id));
            m_supplierChoice->setCurrentIndex(m_supplierChoice->count() - 1);
        }
    } else if (active) {
        // A supplier without an id cannot be found by data, so it is appended by name and
        // selected.
        m_supplierChoice->addItem(active->name);
        m_supplierChoice->setCurrentIndex(m_supplierChoice->count() - 1);
    } else {
        m_supplierChoice->setCurrentIndex(0);
    }
    rebuildCurrencyOptions();
    for (QPushButton *option : m_currencyButtons)
        option->setChecked(option->property("currency").toString() == m_currency);
    const QString language = m_state.language();
    // The rate note is shown for dollars and tomans only. In Persian it gives the toman rate for
    // either currency; in the other languages tomans show the toman rate and dollars the dinar
    // rate.
    if (m_currency == QLatin1String("USD") || m_currency == QLatin1String("TOMAN")) {
        QString note;
        if (language == QLatin1String("fa")) {
            note = QStringLiteral("نرخ تاریخی: 1 دلار = ") + format::money(m_state.tomanPerUsd) + QStringLiteral(" تومان");
        } else {
            const bool toman = m_currency == QLatin1String("TOMAN");
            const QString tail = toman ? format::money(m_state.tomanPerUsd) + QStringLiteral(" TOMAN")
                                       : format::money(m_state.usdRate) + QStringLiteral(" IQD");
            note = ZeltoI18n::pick(QStringLiteral("نرخی مێژوویی: 1 USD = "), QStringLiteral("السعر التاريخي: 1 USD = "),
                                   QStringLiteral("نرخ تاریخی: 1 USD = "), QStringLiteral("Historical rate: 1 USD = "), QStringLiteral("Tarihsel kur: 1 USD = "))
                + tail;
        }
        // The finished text is captured, so a language change alone repeats it; the refresh that
        // follows composes it again.
        m_currencyNote->setProducer([note] { return note; });
        m_currencyNote->show();
    } else {
        m_currencyNote->hide();
    }
    // The currency labels beside the two amount fields are found by object name; one that is not
    // found is passed over.
    for (const char *name : {"purchaseDiscountFieldSuffix", "purchasePaidFieldSuffix"})
        if (auto *suffix = findChild<Text *>(QString::fromLatin1(name)))
            suffix->setProducer([currency = m_currency, language] { return format::currencyCompactLabel(currency, language); });
    rebuildSupplierPanel();
    rebuildLines();
    rebuildPhoto();
    rebuildMetrics();
    rebuildLowStock();
    refreshTotals();
    m_refreshing = false;
}

// Recomputes everything that follows from the amounts: currency line, debt line, wallet chooser,
// shortage notice, summary, warning and save button. It runs on each keystroke in the amount
// fields and at the end of refresh(), so it must not write to those fields.
void PurchasesScreen::refreshTotals()
{
    const purchase_form::Totals t = totals();
    const double rate = purchaseRate();
    const QString language = m_state.language();
    // The total is brought to base money first, as the rate is base money per unit: 20 at rate
    // 1500 is passed on as 30000.
    const QString dual = format::localizedDualMoney(t.total * rate, m_state.usdRate, language, m_state.tomanPerUsd);
    m_currencyLine->setProducer([this, dual, language] {
        const QString inDinars = QStringLiteral("1 USD = ") + format::money(m_state.usdRate) + QStringLiteral(" IQD  •  ") + dual;
        return ZeltoI18n::pick(inDinars, inDinars,
                               QStringLiteral("1 دلار = ") + format::money(m_state.tomanPerUsd) + QStringLiteral(" تومان  •  ") + dual,
                               QStringLiteral("Purchase total • ") + dual, {}, language);
    });
    m_dueLine->setProducer([t, currency = m_currency] {
        // Amounts up to 0.01 count as settled, which absorbs rounding remains. The warning, the
        // button label and the checks in _save() use the same limit and have to change together
        // with it.
        if (t.due > 0.01)
            return nativeMoney(t.due, currency) + QLatin1Char(' ') + tr_(QStringLiteral("وەک قەرز دەمێنێتەوە."));
        return tr_(QStringLiteral("پسوولەکە تەواو پارەدراوە."));
    });
    access_kit::setInk(m_dueLine, t.due > 0.01 ? kOrange : kGreen, access_kit::inkMinimum(m_dueLine->font().pointSizeF()));

    // Method and wallet matter only when something is paid now; a purchase fully on credit hides
    // them.
    m_paymentRow->setVisible(t.paid > 0.01);
    // findData() gives -1 for a method that is not in the list; the chooser then shows its first
    // entry instead of staying blank.
    m_methodChoice->setCurrentIndex(std::max(0, m_methodChoice->findData(m_method)));
    // Refilled on each pass because the currency decides which wallets belong here. The index of
    // -1 leaves the chooser empty when there is none.
    m_walletChoice->clear();
    for (const WalletAccount &wallet : currencyWallets())
        m_walletChoice->addItem(format::isolateNumbers(ZeltoStoredWords::text(wallet.name)), QVariant(*wallet.id));
    const std::optional<qint64> wallet = effectiveWalletId();
    m_walletChoice->setCurrentIndex(wallet ? m_walletChoice->findData(QVariant(*wallet)) : -1);
    const double balance = wallet ? m_state.walletBalances.value(*wallet, 0) : 0;
    m_walletBalance->setProducer([balance, currency = m_currency] {
        return (tr_(QStringLiteral("باڵانس:")) + QStringLiteral(" ")) + ltr(GlobalMoneyRuntime::format(balance, currency) + QLatin1Char(' ') + currency);
    });
    QString exchangeFrom;
    // The other cashbox is named only when this wallet cannot cover the payment, so the exchange
    // is not offered without need.
    if (const std::optional<qint64> source = exchangeSource(); source && WalletShortfallNotice::cannotPay(t.paid, balance)) {
        for (const WalletAccount &w : m_state.wallets)
            if (w.id == source)
                exchangeFrom = ZeltoStoredWords::walletText(w.name, w.currency);
    }
    // An amount of 0 is passed when nothing is being paid or no wallet exists, so a shortage is
    // reported only for a real payment from a real wallet.
    m_shortfall->present(t.paid > 0.01 && wallet ? t.paid : 0, balance, m_currency, exchangeFrom);

    // The summary is thrown away and built again as one panel, which spares keeping a member for
    // each of its rows.
    clearLayout(m_summaryLayout);
    QWidget *summary = panel(nullptr, "purchaseSummary", kGold);
    auto *rows = new QVBoxLayout(summary);
    // Adds one row of label and amount. An invalid colour leaves the label grey and passes no
    // colour of its own for the amount.
    const auto line = [&](const QString &label, double amount, bool strong, const QColor &color, const char *name) {
        auto *row = new QHBoxLayout;
        row->addWidget(text(label, summary, strong ? 1.0 : 0.9, strong, color.isValid() ? color : kGrey), 1);
        auto *value = plain(nativeMoney(amount, m_currency), summary, strong ? 1.15 : 0.95, true, color);
        value->setObjectName(QString::fromLatin1(name));
        row->addWidget(value);
        rows->addLayout(row);
    };
    const auto divider = [&] {
        auto *rule = new QFrame(summary);
        rule->setFrameShape(QFrame::HLine);
        rows->addWidget(rule);
    };
    line(ZELTO_I18N("کۆی کاڵا"), t.subtotal, false, {}, "summarySubtotal");
    // The discount is shown as a deduction. Negating 0 would give a negative zero, which can print
    // with a minus sign, so zero is passed as it is.
    line(ZELTO_I18N("داشکاندن"), t.discount > 0 ? -t.discount : 0.0, false, {}, "summaryDiscount");
    line(ZELTO_I18N("باج"), t.tax, false, {}, "summaryTax");
    divider();
    line(ZELTO_I18N("کۆی پسوولە"), t.total, true, {}, "summaryTotal");
    line(ZELTO_I18N("پارەی دراو"), t.paid, false, kGreen, "summaryPaid");
    line(ZELTO_I18N("قەرزی ماوە"), t.due, true, t.due > 0.01 ? kOrange : kGreen, "summaryDue");
    divider();
    auto *both = new QHBoxLayout;
    both->addWidget(icons::label(glyph::exchange, kGrey, 16, summary));
    auto *bothText = plain((tr_(QStringLiteral("هەردوو دراو:")) + QStringLiteral(" ")) + dual, summary, 0.85, false, kGrey);
    bothText->setObjectName(QStringLiteral("summaryBoth"));
    both->addWidget(bothText, 1);
    rows->addLayout(both);
    m_summaryLayout->addWidget(summary);

    // An entry without an id counts as a supplier here; _save() is stricter and asks for a stored
    // one.
    m_warning->setVisible(t.due > 0.01 && !activeSupplier());
    QString label;
    if (m_purchase)
        label = m_saving ? ZELTO_I18N("دەستکارییەکان پاشەکەوت دەکرێن...") : ZELTO_I18N("پاشەکەوتکردنی هەموو دەستکارییەکان");
    else if (m_saving)
        label = ZELTO_I18N("کڕین تۆمار دەکرێت...");
    else
        label = t.due > 0.01 ? ZELTO_I18N("تۆمارکردنی کڕین و زیادکردنی قەرز") : ZELTO_I18N("تۆمارکردنی کڕین و پارەدان");
    // The label says what saving will do: a correction, a purchase with debt, or one fully paid.
    // While a save runs it reports the progress instead.
    m_saveButton->setText(tr_(label));
    sheet_kit::setButtonBusy(m_saveButton, m_saving, glyph::save);
}

// Shows what the chosen supplier is owed from earlier, apart from this purchase's own debt.
// Without a supplier the strip stays empty.
void PurchasesScreen::rebuildSupplierPanel()
{
    clearLayout(m_supplierStrip);
    const std::optional<Supplier> active = activeSupplier();
    if (!active)
        return;
    const double debt = supplierDebt(m_state, *active);
    const bool owing = debt > 0.01;
    QWidget *strip = panel(nullptr, "purchaseSupplierStrip", owing ? kOrange : kGreen);
    auto *row = new QHBoxLayout(strip);
    row->addWidget(icons::label(owing ? glyph::pending : glyph::verified, owing ? kOrange : kGreen, 20, strip));
    // The earlier debt is handed over unconverted, unlike the total in refreshTotals(), which is
    // multiplied by the purchase rate first.
    const QString shown = owing ? (tr_(QStringLiteral("قەرزی پێشووی")) + QStringLiteral(" ")) + active->name + QStringLiteral(": ")
            + format::localizedDualMoney(debt, m_state.usdRate, m_state.language(), m_state.tomanPerUsd)
                                : active->name + QLatin1Char(' ') + tr_(QStringLiteral("هیچ قەرزی پێشووی نییە."));
    auto *label = plain(shown, strip, 0.9, true, owing ? kOrange : kGreen);
    label->setObjectName(QStringLiteral("purchaseSupplierDebt"));
    row->addWidget(label, 1);
    if (owing) {
        QPushButton *pay = button(ZELTO_I18N("پارەدان"), strip, "payOldDebtButton");
        connect(pay, &QPushButton::clicked, this, &PurchasesScreen::_payExistingSupplierDebt);
        row->addWidget(pay);
    }
    m_supplierStrip->addWidget(strip);
}

// Makes one card per line. The actions hold the line's position, not the line, so the cards are
// valid only for the present order: whatever changes the basket has to end in a refresh().
void PurchasesScreen::rebuildLines()
{
    clearLayout(m_linesLayout);
    if (m_lines.isEmpty()) {
        m_linesLayout->addWidget(new EmptyState(glyph::cart, ZELTO_I18N("هیچ کاڵایەک زیاد نەکراوە"),
                                                ZELTO_I18N("سەبەتەی کڕین بەتاڵە.")));
        return;
    }
    const int count = int(m_lines.size());
    for (int i = 0; i < count; ++i) {
        PurchaseLineCard::Actions actions;
        actions.edit = [this, i] { _editLine(i); };
        actions.remove = [this, i] {
            // The position is tested when the button is clicked, as the basket may have become
            // shorter since the card was made.
            if (i < m_lines.size()) {
                m_lines.removeAt(i);
                refresh();
            }
        };
        // The first card gets no way up and the last no way down. Leaving an action empty is what
        // makes the card disable its control; a single line has neither.
        if (i > 0) {
            actions.moveUp = [this, i] { moveLine(i, i - 1); };
            actions.moveToFirst = [this, i] { moveLine(i, 0); };
        }
        if (i < count - 1) {
            actions.moveDown = [this, i] { moveLine(i, i + 1); };
            actions.moveToLast = [this, i, count] { moveLine(i, count - 1); };
        }
        m_linesLayout->addWidget(new PurchaseLineCard(m_lines[i], m_currency, actions));
    }
}

// Takes the line out and puts it in at the new position, so the lines between shift by one: moving
// 0 to 2 in A, B, C gives B, C, A. Positions outside the basket are ignored.
void PurchasesScreen::moveLine(int from, int to)
{
    if (from < 0 || from >= m_lines.size() || to < 0 || to >= m_lines.size())
        return;
    m_lines.move(from, to);
    refresh();
}

// Draws the receipt picture with its buttons, and is also called on its own while a picture is
// being picked, to show the buttons disabled.
void PurchasesScreen::rebuildPhoto()
{
    clearLayout(m_photoLayout);
    m_photoLayout->addWidget(text(ZELTO_I18N("وێنەی وەسڵی فرۆشیار"), nullptr, 1.0, true));
    m_photoLayout->addWidget(text(ZELTO_I18N("بەڵگەی سەرەکی لەگەڵ هەمان کڕین دەپارێزرێت."), nullptr, 0.85, false, kGrey));
    if (!m_receiptImageData.isEmpty()) {
        auto *image = new SafeDataUriImage(m_receiptImageData, SafeDataUriImage::Fit::cover, 900, std::nullopt,
                                           kReceiptBytes, icons::label(icons::glyph::brokenImage, kGrey, 40));
        image->setObjectName(QStringLiteral("purchaseReceiptImage"));
        image->setFixedHeight(180);
        m_photoLayout->addWidget(image);
    }
    auto *row = new QHBoxLayout;
    QPushButton *camera = button(ZELTO_I18N("وێنەگرتن بە کامێرا"), nullptr, "receiptCameraButton", glyph::camera);
    QPushButton *gallery = button(ZELTO_I18N("هەڵبژاردن لە وێنەکان"), nullptr, "receiptGalleryButton", glyph::photo);
    connect(camera, &QPushButton::clicked, this, [this] { _pickReceiptImage(true); });
    connect(gallery, &QPushButton::clicked, this, [this] { _pickReceiptImage(false); });
    row->addWidget(camera);
    row->addWidget(gallery);
    // m_pickingReceipt locks the buttons against a second pick while the first is still open.
    for (QPushButton *push : {camera, gallery})
        push->setEnabled(!m_pickingReceipt);
    if (!m_receiptImageData.isEmpty()) {
        QPushButton *removePhoto = button(ZELTO_I18N("لابردنی وێنە"), nullptr, "receiptRemoveButton", glyph::remove, false, kRed);
        removePhoto->setEnabled(!m_pickingReceipt);
        connect(removePhoto, &QPushButton::clicked, this, [this] {
            m_receiptImageData.clear();
            refresh();
        });
        row->addWidget(removePhoto);
    }
    m_photoLayout->addLayout(row);
}

void PurchasesScreen::rebuildMetrics()
{
    // Each tile is retired through the helper, while the delete frees only the layout item that
    // held it.
    while (QLayoutItem *item = m_metrics->takeAt(0)) {
        retireWidget(item->widget());
        delete item;
    }
    double debt = 0;
    for (const Supplier &supplier : m_state.suppliers)
        debt += supplierDebt(m_state, supplier);
    // Stock equal to the minimum already counts as low. rebuildLowStock() applies the same limit,
    // so the number here and the cards there agree.
    int low = 0;
    for (const Product &product : m_state.products)
        if (product.stock <= product.minStock)
            ++low;
    const QList<QWidget *> tiles = {
        new MetricCard(ZELTO_I18N("کڕینەکان"), QString::number(m_state.purchases.size()), glyph::receipt, kBlue,
                       QStringLiteral("PURCHASES")),
        new MetricCard(ZELTO_I18N("فرۆشیاران"), QString::number(m_state.suppliers.size()), glyph::truck, kGold,
                       QStringLiteral("SUPPLIERS")),
        new MetricCard(ZELTO_I18N("قەرزی فرۆشیاران"),
                       format::localizedDualMoney(debt, m_state.usdRate, m_state.language(), m_state.tomanPerUsd),
                       glyph::pending, kOrange, QStringLiteral("DUE")),
        new MetricCard(ZELTO_I18N("کاڵای کەمماوە"), QString::number(low), glyph::inventory, kRed, QStringLiteral("STOCK")),
    };
    // Remembered so that resizeEvent() can tell whether a new width really changes the
    // arrangement.
    m_metricColumns = metricColumns();
    access_kit::fillGrid(m_metrics, tiles, m_metricColumns);
}

// The 32 matches the form's side margins of 16 each. A width of 800 leaves 768 and gives four
// columns, 780 leaves 748 and gives two. Before the page has a width, 900 is assumed, which means
// four.
int PurchasesScreen::metricColumns() const
{
    return (width() > 0 ? width() - 32 : 900) >= 760 ? 4 : 2;
}

// The form lays its tiles out again as its width crosses the line between four and two to a row.
void PurchasesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Nothing is done until the tiles have been laid out once, and after that only when the number
    // of columns changes, so dragging the window edge does not rebuild them at every step.
    if (m_metricColumns && metricColumns() != m_metricColumns)
        rebuildMetrics();
}

// Shows the first five low products in the order of the state's list; the loop stops there, so
// more of them appear in the count only.
void PurchasesScreen::rebuildLowStock()
{
    clearLayout(m_lowStockLayout);
    int shown = 0;
    for (const Product &product : m_state.products) {
        if (product.stock > product.minStock)
            continue;
        QWidget *card = panel(nullptr, "lowStockCard");
        auto *row = new QHBoxLayout(card);
        auto *texts = new QVBoxLayout;
        texts->addWidget(plain(product.name, card, 0.95, true));
        texts->addWidget(plain(tr_(QStringLiteral("SKU:")) + QLatin1Char(' ') + ltr(product.sku), card, 0.8, false, kGrey));
        row->addLayout(texts, 1);
        row->addWidget(plain(format::money(product.stock) + QLatin1Char(' ') + tr_(QStringLiteral("دانە")), card, 0.95, true, kRed));
        m_lowStockLayout->addWidget(card);
        if (++shown == 5)
            break;
    }
}

// ---- Basket and choices ----

void PurchasesScreen::setLines(const QList<PurchaseItem> &lines)
{
    // Replaces the basket as a whole, without the merging that _addLine() does. The unit costs
    // must already be in the page's currency.
    m_lines = lines;
    refresh();
}

void PurchasesScreen::chooseSupplier(const std::optional<Supplier> &supplier)
{
    m_supplier = supplier;
    refresh();
}

void PurchasesScreen::chooseWallet(std::optional<qint64> walletId)
{
    // The wallet does not affect lines or supplier, so redrawing the totals is enough.
    m_walletId = walletId;
    refreshTotals();
}

// Switches the currency at the user's request and converts lines, discount and paid amount so that
// their worth stays the same. The tax is a percentage and needs no conversion.
void PurchasesScreen::changeCurrency(const QString &code)
{
    // Normalised first, so another spelling of the current code is seen as no change.
    const QString target = format::normalizeCurrency(code);
    if (target == m_currency)
        return;
    const double r1 = format::baseRateForCurrency(target, m_state.tomanPerUsd, m_state.usdRate);
    // Without a rate the amounts cannot be moved: refuse instead of dividing by nothing.
    if (!(r1 > 0)) {
        message(this, ZELTO_I18N("نرخی ئەم دراوە تۆمار نەکراوە؛ سەرەتا نرخەکە لە ڕێکخستنەکان دابنێ."));
        return;
    }
    // If the old currency has no rate, 1 is used and its amounts are read as base money.
    const double r0 = purchaseRate() > 0 ? purchaseRate() : 1;
    // Everything in the old currency has to be read before m_currency changes, because
    // purchaseRate() looks at it. The clamped values are used here, so a payment typed above the
    // total is carried over as the total.
    const purchase_form::Totals t = totals();
    const double baseDiscount = t.discount * r0;
    const double basePaid = t.paid * r0;
    m_currency = target;
    // From now on a language change leaves this currency alone as long as the new language offers
    // it.
    m_currencyPicked = true;
    // The chosen wallet holds the old currency. Without a choice, effectiveWalletId() takes the
    // first wallet of the new one.
    m_walletId.reset();
    // A unit cost of 10 at rate 1500 becomes 15000 at rate 1; quantities stay.
    m_lines = purchase_form::rescaled(m_lines, r0, r1);
    m_discount->setText(format::money(format::fromBaseIqd(baseDiscount, target, r1)));
    // Writing the discount above has already run refreshTotals() with the old paid text. That pass
    // does not disturb this value, as it was worked out beforehand, and the refresh() below draws
    // the final state.
    m_paid->setText(format::money(format::fromBaseIqd(basePaid, target, r1)));
    refresh();
}

// Converts like changeCurrency(), but on the page's own account: without a message, without
// marking the currency as picked and without a redraw. It returns false and changes nothing if the
// target has no rate. The numbers are taken as typed, not clamped.
bool PurchasesScreen::moveCurrency(const QString &target)
{
    const double newRate = format::baseRateForCurrency(target, m_state.tomanPerUsd, m_state.usdRate);
    if (!(newRate > 0))
        return false;
    const double oldRate = purchaseRate() > 0 ? purchaseRate() : 1;
    const double discount = number(m_discount->text());
    const double paid = number(m_paid->text());
    m_currency = target;
    m_lines = purchase_form::rescaled(m_lines, oldRate, newRate);
    // This runs inside refresh(), before the page is redrawn. Unblocked, the first setText() would
    // run refreshTotals() with one amount converted and the other not.
    const QSignalBlocker blockDiscount(m_discount);
    const QSignalBlocker blockPaid(m_paid);
    m_discount->setText(format::money(discount * oldRate / newRate));
    m_paid->setText(format::money(paid * oldRate / newRate));
    return true;
}

// Applies two rules in order. When the language has changed, a currency that was not picked gives
// way to the new language's starting one. After that, a currency the language does not offer is
// replaced, picked or not.
void PurchasesScreen::_ensureLanguageCurrencyPolicy()
{
    const QString language = m_state.language();
    const QString starting = starting_currency::forLanguage(language, m_state.tomanPerUsd, m_state.usdRate);
    if (m_currencyStartsFor != language) {
        // A currency the owner did not pick is the new language's, as if the page had opened in it.
        m_currencyStartsFor = language;
        // Recorded just above even if the move fails for lack of a rate, so this rule is tried
        // once per language change.
        if (!m_currencyPicked && starting != m_currency && moveCurrency(starting))
            m_walletId.reset();
    }
    if (format::commercialCurrenciesForLanguage(language).contains(format::normalizeCurrency(m_currency)))
        return;
    // The result is not needed: without a rate the currency stays, and the next refresh() tries
    // again. m_walletId may still name a wallet of the old currency, which effectiveWalletId()
    // passes over.
    moveCurrency(starting);
}

// Makes the buttons anew only when the language differs from the one they were made for. That also
// keeps a clicked button alive: its click reaches this function through changeCurrency() and
// refresh(), and deleting it there would destroy it during its own signal.
void PurchasesScreen::rebuildCurrencyOptions()
{
    const QString language = m_state.language();
    if (!m_currencyOptions || m_currencyOptionsLanguage == language)
        return;
    m_currencyOptionsLanguage = language;
    qDeleteAll(m_currencyButtons);
    m_currencyButtons.clear();
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    // The local currency and the dollar are offered; if the local one is the dollar there is a
    // single button.
    QStringList offered{local};
    if (local != QLatin1String("USD"))
        offered.append(QStringLiteral("USD"));
    for (const QString &code : offered) {
        const bool dollar = code == QLatin1String("USD");
        auto *option = new QPushButton(ltr(code) + QStringLiteral(" • ")
                                           + (dollar ? QStringLiteral("$") : format::currencyNativeLabel(code, language)),
                                       m_currencyOptions->parentWidget());
        option->setObjectName(QStringLiteral("purchaseCurrency_") + code);
        icons::setButtonIcon(option, dollar ? glyph::dollar : glyph::wallet, kGold, 18);
        option->setCheckable(true);
        option->setMinimumHeight(42);
        // refresh() reads this property to mark the button of the current currency.
        option->setProperty("currency", code);
        connect(option, &QPushButton::clicked, this, [this, code] { changeCurrency(code); });
        m_currencyButtons.append(option);
        m_currencyOptions->addWidget(option);
    }
}

void PurchasesScreen::_addLine()
{
    // The selector may run for a long time and the page can be gone when it returns. QPointer
    // turns null then, so it is tested before any member is used.
    QPointer<PurchasesScreen> guard(this);
    const QList<PurchaseItem> added = showBulkPurchaseProductSelector(this, m_state.products, m_currency);
    if (!guard || added.isEmpty())
        return;
    // Products already in the basket grow in quantity instead of appearing twice. The message
    // below counts the lines that were picked, which can be more than the rows gained.
    purchase_form::mergeLines(m_lines, added);
    refresh();
    message(this, QString::number(added.size()) + QLatin1Char(' ')
                      + tr_(QStringLiteral("کاڵا بە یەک جار زیادکران بۆ سەبەتەی کڕین.")));
}

// Opens the editor on a copy of the line, so cancelling leaves the basket as it was.
void PurchasesScreen::_editLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    QPointer<PurchasesScreen> guard(this);
    const std::optional<PurchaseItem> line = showPurchaseLineEditor(this, m_state.products, m_currency, m_lines[index]);
    // The position is tested again because the basket can change while the editor is open.
    if (!guard || !line || index >= m_lines.size())
        return;
    // The line is replaced in its place and not merged, even if it now equals another one in
    // product and unit.
    m_lines[index] = *line;
    refresh();
}

// ---- Side actions ----

void PurchasesScreen::_loadPurchaseForEdit()
{
    if (!m_purchase || !m_purchase->id)
        return;
    // All three reads go into locals and reach the form together, so an error halfway does not
    // leave lines without their payment. After an error the page stays in its loading state, in
    // which _save() does nothing.
    QList<PurchaseItem> items;
    double initialPaid = 0;
    std::optional<qint64> walletId;
    try {
        items = m_state.database.getPurchaseItems(*m_purchase->id);
        initialPaid = m_state.database.getPurchaseInitialPaid(*m_purchase->id);
        walletId = m_state.database.getPurchaseWalletId(*m_purchase->id);
    } catch (const std::exception &error) {
        rawMessage(this, ZeltoServiceMessages::shown(error));
        return;
    }
    m_lines = items;
    m_supplier = suppliers_screen::supplierById(m_state, m_purchase->supplierId);
    {
        const QSignalBlocker block(m_paid);
        // The field takes the amount from getPurchaseInitialPaid(), not the record's own paid
        // value. The signal is blocked because refresh() below draws the totals anyway.
        m_paid->setText(format::money(initialPaid));
    }
    m_walletId = walletId;
    // Cleared before refresh(), which would otherwise keep the spinner up and skip the currency
    // policy.
    m_loadingPurchase = false;
    refresh();
}

void PurchasesScreen::_pickReceiptImage(bool fromCamera)
{
    if (m_pickingReceipt || m_saving)
        return;
    // Takes the focus out of the field being edited before the picker comes up.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Set and drawn before the picker opens, so its buttons are already disabled while it is up.
    m_pickingReceipt = true;
    rebuildPhoto();
    QPointer<PurchasesScreen> guard(this);
    const SafeImageResult picked = SafeImageUploadService::pickPurchaseReceipt(fromCamera);
    if (!guard)
        return;
    m_pickingReceipt = false;
    // A cancelled pick changes nothing. Otherwise there is either a picture, which replaces the
    // current one, or a message with the reason; in that case the earlier picture stays.
    if (!picked.cancelled) {
        if (picked.dataUri) {
            m_receiptImageData = *picked.dataUri;
            message(this, ZELTO_I18N("وێنەی وەسڵ بە سەرکەوتوویی پەیوەست کرا."));
        } else if (picked.message) {
            rawMessage(this, *picked.message);
        }
    }
    refresh();
}

void PurchasesScreen::_addSupplier()
{
    QPointer<PurchasesScreen> guard(this);
    const std::optional<Supplier> entered = showSupplierEditor(this, m_state);
    if (!guard || !entered)
        return;
    Supplier stored = *entered;
    qint64 id = 0;
    try {
        // Only a failure of this write is reported as a failed add. The form is still unchanged at
        // this point, so the user can simply start again.
        id = m_state.database.addSupplier(stored);
    } catch (const std::exception &error) {
        if (guard)
            rawMessage(this, (tr_(QStringLiteral("زیادکردنی فرۆشیار سەرکەوتوو نەبوو:")) + QStringLiteral(" ")) + ZeltoServiceMessages::shown(error));
        return;
    }
    // The supplier is stored and chosen; a failing reload is told as such, never as a failed add.
    stored.id = id;
    m_supplier = stored;
    const QString warning = after_write::reload(m_state);
    if (!guard)
        return;
    // After the reload the state's own record is preferred; if the reload failed, the entered data
    // with its new id stands in.
    m_supplier = suppliers_screen::supplierById(m_state, id).value_or(stored);
    refresh();
    if (!warning.isEmpty()) {
        rawMessage(this, warning);
        return;
    }
    const QString added = QStringLiteral("«") + stored.name + tr_(QStringLiteral("» تۆمار کرا و ڕاستەوخۆ لە بەشی فرۆشیاران زیاد بوو."));
    if (m_openSuppliers)
        message(this, added, ZELTO_I18N("فرۆشیاران"), m_openSuppliers);
    else
        message(this, added);
}

void PurchasesScreen::_addNewProductFromPurchase()
{
    // Collects the group names in use, each once and without blanks, and sorts them for the
    // product editor to offer.
    QStringList groups;
    for (const Product &product : m_state.products)
        for (const QString &group : product.allGroups())
            if (!group.trimmed().isEmpty() && !groups.contains(group))
                groups.append(group);
    std::sort(groups.begin(), groups.end());
    QPointer<PurchasesScreen> guard(this);
    // The product is carried out of the block below, whose end destroys the editor before the line
    // editor opens.
    std::optional<Product> saved;
    {
        ProductEditorSheet sheet(m_state, std::nullopt, groups, this);
        if (sheet.exec() == QDialog::Accepted)
            saved = sheet.savedProduct();
    }
    if (!guard || !saved)
        return;
    // The saved product is passed as preselected, so the line editor lists it even if the state's
    // products do not contain it yet.
    const std::optional<PurchaseItem> line = showPurchaseLineEditor(this, m_state.products, m_currency, std::nullopt, saved);
    if (!guard || !line)
        return;
    // Appended without merging, as the product is new. If the line editor was dismissed this point
    // is not reached, but the product itself remains saved.
    m_lines.append(*line);
    refresh();
    message(this, QStringLiteral("«") + saved->name + tr_(QStringLiteral("» زیادکرا و بۆ کڕین هەڵبژێردرا.")));
}

// Settles older debt from within the form, independent of the purchase being entered. Without a
// supplier it leads to the suppliers page, or says what to do if there is no way there.
void PurchasesScreen::_payExistingSupplierDebt()
{
    const std::optional<Supplier> supplier = activeSupplier();
    if (!supplier) {
        if (m_openSuppliers)
            m_openSuppliers();
        else
            message(this, ZELTO_I18N("سەرەتا فرۆشیارێک هەڵبژێرە."));
        return;
    }
    if (!(supplierDebt(m_state, *supplier) > 0.01)) {
        message(this, ZELTO_I18N("ئەم فرۆشیارە هیچ قەرزێکی ماوەی نییە."));
        return;
    }
    QPointer<PurchasesScreen> guard(this);
    if (!showSupplierPaymentSheet(this, m_state, *supplier) || !guard)
        return;
    // The payment changes what the supplier is owed, so the copy is renewed before the strip is
    // drawn again.
    m_supplier = suppliers_screen::supplierById(m_state, supplier->id).value_or(*supplier);
    refresh();
}

// ---- Saving ----

void PurchasesScreen::reset()
{
    // Empties the form after a new purchase. It draws nothing itself: the field signals are
    // blocked and the caller has to call refresh() once all members are set.
    m_lines.clear();
    m_supplier.reset();
    for (QLineEdit *edit : {m_discount, m_tax, m_paid}) {
        const QSignalBlocker block(edit);
        edit->setText(QStringLiteral("0"));
    }
    m_note->clear();
    m_receiptImageData.clear();
    m_method = QStringLiteral("Cash");
    m_currency = starting_currency::forLanguage(m_state.language(), m_state.tomanPerUsd, m_state.usdRate);
    m_currencyStartsFor = m_state.language();
    // The next purchase starts in the language's currency and follows the language again.
    m_currencyPicked = false;
    m_walletId.reset();
}

// Checks first, then asks for approval if it is a correction, writes, reloads and reports. Each
// refusal before the write leaves the form as it was. After the write no path leads back to it,
// because a second attempt would record the purchase twice.
void PurchasesScreen::_save()
{
    if (m_lines.isEmpty()) {
        message(this, ZELTO_I18N("لانیکەم یەک کاڵا زیاد بکە."));
        return;
    }
    if (m_saving || m_loadingPurchase)
        return;
    const purchase_form::Totals t = totals();
    // totals() has already clamped the payment, so the raw text is read again: with a total of
    // 100, a typed 120 would otherwise pass silently as 100. The 0.001 allows for rounding in the
    // displayed total.
    const double typedPaid = number(m_paid->text());
    if (typedPaid < 0 || typedPaid > t.total + 0.001) {
        message(this, ZELTO_I18N("پارەی دراو دەبێت لە نێوان 0 و کۆی پسوولە بێت."));
        return;
    }
    const std::optional<Supplier> supplier = activeSupplier();
    // A debt has to belong to a stored supplier, so one without an id is not enough.
    if (t.due > 0.01 && (!supplier || !supplier->id)) {
        message(this, ZELTO_I18N("بۆ ئەوەی پارەی ماوە ببێتە قەرزی فرۆشیار، سەرەتا فرۆشیار / دابینکەر دیاری بکە."));
        return;
    }
    const std::optional<qint64> wallet = effectiveWalletId();
    if (t.paid > 0.01 && !wallet) {
        message(this, ZELTO_I18N("بۆ پارەدان، صندوق / والێتی هەمان دراو دیاری بکە."));
        return;
    }
    const double rate = purchaseRate();
    // The rate is stored with the purchase and converts its amounts, so a missing one stops the
    // save.
    if (!(rate > 0)) {
        message(this, ZELTO_I18N("نرخی ئەم دراوە تۆمار نەکراوە؛ سەرەتا نرخەکە لە ڕێکخستنەکان دابنێ."));
        return;
    }
    // A correction gives back what the purchase paid before, so only a new one is checked here.
    if (!m_purchase && t.paid > 0.01 && wallet
        && WalletShortfallNotice::cannotPay(t.paid, m_state.walletBalances.value(*wallet, 0))) {
        // Draws the shortage notice with the current balance, since the message below points the
        // user to it.
        refreshTotals();
        message(this, ZELTO_I18N("صندوقەکە پارەی بەس نییە؛ لە خوارەوەی پارەی دراو ڕێگایەک هەڵبژێرە."));
        return;
    }
    QPointer<PurchasesScreen> guard(this);
    // A correction rewrites a recorded money document: it carries the manager's approval.
    std::function<bool()> approval = correctionApproval;
    if (m_purchase && !approval) {
        const std::optional<std::function<bool()>> asked = invoice_ui::askManagerApproval(this, m_state);
        // An empty answer means the question was dismissed. m_saving is tested again because
        // another save can have started while the question was open.
        if (!guard || !asked || m_saving)
            return;
        approval = *asked;
    }
    // From here on a second click is refused and state changes no longer redraw the page. Every
    // path below that keeps the page has to clear it again.
    m_saving = true;
    refreshTotals();

    const bool paying = t.paid > 0.01;
    // Copies of the form are taken for the write and the report. reset() puts m_currency back
    // before the closing message is composed, so that message needs the local one.
    const QList<PurchaseItem> items = m_lines;
    // Without a payment the method is "Credit" and no wallet is passed, whatever the hidden
    // choosers still hold.
    const QString method = paying ? m_method : QStringLiteral("Credit");
    const QString note = m_note->toPlainText().trimmed();
    const QString currency = m_currency;
    const std::optional<qint64> walletId = paying ? wallet : std::nullopt;
    // This local hides the number() function that parses fields, so the typed amounts have to be
    // read above this line.
    QString number;
    qint64 savedId = 0;
    try {
        if (m_purchase) {
            // A correction keeps its reference number; a new purchase receives one from the write
            // itself.
            number = m_purchase->referenceNo;
            DatabaseService::PurchaseCorrection correction;
            // A record without an id is passed as 0.
            correction.purchaseId = m_purchase->id.value_or(0);
            correction.supplier = supplier;
            correction.items = items;
            correction.discount = t.discount;
            correction.taxRate = t.taxRate;
            correction.paid = t.paid;
            correction.paymentMethod = method;
            correction.note = note;
            correction.currency = currency;
            correction.exchangeRate = rate;
            correction.walletId = walletId;
            correction.receiptImageData = m_receiptImageData;
            m_state.database.updatePurchase(correction, approval);
            savedId = correction.purchaseId;
        } else {
            PurchaseInput input;
            input.currency = currency;
            input.items = items;
            input.note = note;
            input.paymentMethod = method;
            input.discount = t.discount;
            input.exchangeRate = rate;
            input.paid = t.paid;
            input.taxRate = t.taxRate;
            input.supplier = supplier;
            input.walletId = walletId;
            input.receiptImageData = m_receiptImageData;
            // The number is drawn inside the purchase's own write: a refused save uses none.
            savedId = numbered_documents::createPurchase(m_state.database, input, &number);
        }
    } catch (const std::exception &error) {
        if (!guard)
            return;
        // The form keeps its content after a failed write, so the user can put the cause right and
        // save again.
        m_saving = false;
        refreshTotals();
        rawMessage(this, (tr_(QStringLiteral("پاشەکەوتکردنی کڕین سەرکەوتوو نەبوو:")) + QStringLiteral(" "))
                             + ZeltoServiceMessages::forPerson(purchase_form::friendlyError(core::errorText(error))),
                   6000);
        return;
    }

    // The purchase is written. Whatever follows only adds warnings; it never writes again.
    const QString written = (tr_(QStringLiteral("کڕین")) + QStringLiteral(" ")) + number
        + (QStringLiteral(" ") + tr_(QStringLiteral("تۆمار کرا، بەڵام دوای تۆمارکردن ئاگادارییەک هات. دووبارە کڕینەکە مەکە.")));
    bool reloaded = true;
    try {
        // Caught apart from the write: the purchase is recorded even if the reload fails, and the
        // message then has to say so instead of reporting a failed save.
        m_state.reload();
    } catch (const std::exception &) {
        reloaded = false;
    }
    if (!guard)
        return;
    if (m_purchase) {
        m_saving = false;
        message(this, reloaded ? ZELTO_I18N("دەستکاریی پسوولەکە پاشەکەوت کرا و حساب، کۆگا و صندوق نوێکرانەوە.") : written);
        // The page is closed last, after its message, and nothing touches the screen afterwards,
        // as closing may take it down.
        if (closePage)
            closePage();
        return;
    }

    QString warning;
    QByteArray pdf;
    try {
        std::optional<PurchaseRecord> found;
        // Finds the stored record by id or by reference number, so the receipt prints what was
        // recorded. The state is searched first; the database is asked when it is not there, as
        // after a failed reload.
        const auto lookup = [&](const QList<PurchaseRecord> &list) {
            for (const PurchaseRecord &record : list)
                if (record.id == savedId || record.referenceNo == number)
                    return std::optional<PurchaseRecord>(record);
            return std::optional<PurchaseRecord>();
        };
        found = lookup(m_state.purchases);
        if (!found)
            found = lookup(m_state.database.getPurchases());
        if (found)
            pdf = purchase_form::receiptPdf(m_state, *found, items, supplier);
    } catch (const std::exception &error) {
        warning = ZeltoServiceMessages::shown(error);
    }
    // The form is emptied before the preview opens, so the purchase just written cannot be saved
    // again from behind it.
    reset();
    m_saving = false;
    refresh();
    if (!pdf.isEmpty()) {
        try {
            PdfService::previewBytes(this, pdf, number, ZeltoI18n::translate(QStringLiteral("Supplier Purchase • ") + number),
                                     QStringLiteral("ZELTO_Supplier_Purchase"));
        } catch (const std::exception &error) {
            // An earlier warning is kept, since it names the first thing that went wrong.
            if (warning.isEmpty())
                warning = ZeltoServiceMessages::shown(error);
        }
    }
    if (!guard)
        return;
    // The messages go by weight: a failed reload first, then a receipt problem, then the plain
    // result. Only one of them is shown.
    if (!reloaded) {
        message(this, written, 6000);
        return;
    }
    if (!warning.isEmpty()) {
        message(this, (tr_(QStringLiteral("کڕین")) + QStringLiteral(" ")) + number
                          + (QStringLiteral(" ") + tr_(QStringLiteral("بە سەرکەوتوویی تۆمار کرا؛ تەنها PDF/Preview ئاگاداریی هەبوو و دەتوانیت لە وەسڵەکانی فرۆشیار دووبارە دروستی بکەیت."))),
                6000);
    } else if (t.due <= 0.01) {
        message(this, (tr_(QStringLiteral("کڕین")) + QStringLiteral(" ")) + number + tr_(QStringLiteral("، پارەدان، کۆگا و پسوولەی PDF بە سەرکەوتوویی دروست کران.")),
                6000);
    } else {
        // Names the amount and the supplier of the new debt, using the values captured before
        // reset() cleared the form.
        const QString owed = (tr_(QStringLiteral("کڕین")) + QStringLiteral(" ")) + number + (QStringLiteral(" ") + tr_(QStringLiteral("تۆمار کرا •")) + QStringLiteral(" ")) + format::currencyAmount(t.due, currency)
            + QLatin1Char(' ') + format::currencyCompactLabel(currency, m_state.language())
            + (QStringLiteral(" ") + tr_(QStringLiteral("وەک قەرزی")) + QStringLiteral(" ")) + (supplier ? supplier->name : tr_(QStringLiteral("فرۆشیار")))
            + (QStringLiteral(" ") + tr_(QStringLiteral("زیاد کرا.")));
        // The debt just added is one tap from the suppliers page, while the message stays.
        if (m_openSuppliers)
            message(this, owed, ZELTO_I18N("قەرزی فرۆشیار"), m_openSuppliers);
        else
            message(this, owed, 6000);
    }
}
