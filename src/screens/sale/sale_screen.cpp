/*
 * Runs the till page: it builds the lasting widgets once, copies what the sale needs from AppState
 * into m_form, and redraws the sections from that form after a change. Signals of the input
 * widgets write into m_form and call redraw(), which also writes values back into the inputs with
 * their signals blocked. checkout() freezes the form into a snapshot, saves the invoice, renders
 * the PDF, reloads the application state, shows the outcome and resets the form. Sheets for
 * customer, quantity, price, serials and scanning may end after the page is gone, so their callers
 * check a guard before touching a member.
 */
#include "screens/common/document_inputs.h"
#include "screens/sale/sale_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "models/invoice_rules.h"
#include "screens/access/access_kit.h"
#include "screens/common/after_write.h"
#include "screens/reports/professional_report_open.h"
#include "screens/sale/sale_sheets.h"
#include "screens/sale/sale_ui.h"
#include "services/database/database_service.h"
#include "services/pdf/pdf_service.h"
#include "widgets/busy_ring.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"
#include "services/database/numbered_documents.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace sale_ui;

namespace sale_ui {

// The local static is created on the first call and shared by the setter below and
// addNewProductFromSale(), so an editor set once serves each till page that has none of its own.
// Until one is set it is empty, and the built-in quick sheet is used.
SaleScreen::ProductEditor &defaultProductEditor()
{
    static SaleScreen::ProductEditor editor;
    return editor;
}

} // namespace sale_ui

namespace {

// The method the invoice is recorded with: a sale with nothing received reads as on credit.
QString recordedMethod(const SaleScreenState::Snapshot &sale)
{
    // Both the PDF and the receipt take the method from here, so the two name the same one.
    // createInvoice() is handed the method as picked.
    return invoice_rules::paymentMethodFor(sale.paymentMethod, sale.total, sale.paid);
}

} // namespace

void SaleScreen::setDefaultProductEditor(ProductEditor editor)
{
    defaultProductEditor() = std::move(editor);
}

SaleScreen::SaleScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("saleScreen"));
    renderInvoicePdf = [](const pdfdoc::InvoiceDocument &document) { return PdfService::buildInvoice(document); };
    openSalesReport = [](QWidget *context, AppState &appState) {
        openProfessionalReport(context, ProfessionalReportKind::sales, appState);
    };
    // The order matters: initState() takes language and rates from the environment, build() fills
    // the amount fields from the form, and redraw() needs the widgets that build() makes.
    refreshEnvironment();
    m_form.initState();
    build();
    redraw();
    // Made only after the first draw, which is why changeEvent() tests the pointer before it asks
    // for a redraw. Changes of the application state go through request() instead of calling
    // redraw() directly.
    m_redraw = new PageRefresh(this, [this] { redraw(); });
    connect(&m_state, &AppState::changed, this, [this] { m_redraw->request(); });
}

// checkout() holds a copy of this shared flag. The copy outlives the page, so after a call during
// which the page was destroyed the flag can still be read when the members cannot.
SaleScreen::~SaleScreen()
{
    *m_alive = false;
}

// The form works on copies, so its rates and wallets stay the same between two refreshes even if
// the application state changes in between. redraw() and checkout() both refresh before they
// calculate.
void SaleScreen::refreshEnvironment()
{
    m_form.env.language = m_state.language();
    m_form.env.usdRate = m_state.usdRate;
    m_form.env.tomanPerUsd = m_state.tomanPerUsd;
    m_form.env.wallets = m_state.wallets;
    m_form.env.baseCurrency = m_state.currency;
}

// Sets the text now and keeps the function, which redraw() runs again so that a switch of language
// reaches labels built once. Whatever the function captures must therefore live as long as the
// page.
void SaleScreen::keepTranslated(std::function<void()> apply)
{
    apply();
    m_retranslate.append(std::move(apply));
}

void SaleScreen::showMessage(const QString &text, int milliseconds)
{
    access_kit::showMessage(this, text, milliseconds);
}

// ---- Building ----

void SaleScreen::build()
{
    // Called once, from the constructor. Input fields are made here and kept, so a redraw does not
    // cost them their focus or cursor, while the sections get their changing content from the draw
    // methods.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("saleContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 110);
    column->setSpacing(12);
    m_scroll->setWidget(content);

    m_header = section(column, "posHeader");
    m_currency = section(column, "currencySelector");
    m_language = section(column, "invoiceLanguageSelector");

    // Customer card: the search field lives as long as the screen.
    m_customerCard = section(column, "customerCard");
    {
        auto *frame = framed(m_customerCard, kGold);
        frame->setObjectName(QStringLiteral("customerFrame"));
        auto *layout = new QVBoxLayout(frame);
        auto *heading = new QHBoxLayout;
        heading->addWidget(icons::label(glyph::personSearch, kGold, 22, frame));
        auto *titles = new QVBoxLayout;
        auto *customerTitle = new Text(QStringLiteral("کڕیار / Cash Customer"), frame);
        customerTitle->setObjectName(QStringLiteral("customerTitle"));
        keepTranslated([customerTitle] { customerTitle->retranslate(); });
        titles->addWidget(customerTitle);
        m_customerSubtitle = new Text(QString(), frame);
        m_customerSubtitle->setObjectName(QStringLiteral("customerSubtitle"));
        titles->addWidget(m_customerSubtitle);
        heading->addLayout(titles, 1);
        auto *add = new QPushButton(frame);
        add->setObjectName(QStringLiteral("addCustomerButton"));
        icons::setButtonIcon(add, glyph::personAdd, QColor(0x11, 0x11, 0x11), 20);
        add->setFixedSize(40, 40);
        add->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 10px; }").arg(kGold.name()));
        connect(add, &QPushButton::clicked, this, [this] { addCustomerFromSale(); });
        heading->addWidget(add);
        layout->addLayout(heading);
        m_customerSearch = new QLineEdit(frame);
        m_customerSearch->setObjectName(QStringLiteral("customerSearch"));
        keepTranslated([this] { m_customerSearch->setPlaceholderText(tr_(QStringLiteral("یەکەم پیت بنووسە؛ ناوی کڕیار یەکسەر دەردەکەوێت..."))); });
        m_customerSearch->addAction(icons::readableIcon(icons::glyph::search, kGold, 18), QLineEdit::LeadingPosition);
        m_customerSearch->setClearButtonEnabled(false);
        m_customerSearch->installEventFilter(this);
        auto *clear = m_customerSearch->addAction(icons::readableIcon(icons::glyph::close, kGrey, 18), QLineEdit::TrailingPosition);
        clear->setObjectName(QStringLiteral("clearCustomerAction"));
        keepTranslated([clear] { clear->setToolTip(tr_(QStringLiteral("پاککردنەوەی کڕیار"))); });
        // The cross does more than empty the text: it also passes an empty customer to
        // selectCustomer() and puts the focus back into the field, ready for the next name.
        connect(clear, &QAction::triggered, this, [this] {
            m_customerSearch->clear();
            m_resultsOpen = true;
            selectCustomer(std::nullopt);
            m_customerSearch->setFocus();
        });
        connect(m_customerSearch, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
            clear->setVisible(!text.isEmpty());
            m_resultsOpen = true;
            drawCustomerCard();
        });
        clear->setVisible(false);
        layout->addWidget(m_customerSearch);
        m_customerResults = new QWidget(frame);
        m_customerResults->setObjectName(QStringLiteral("customerResults"));
        auto *resultsLayout = new QVBoxLayout(m_customerResults);
        resultsLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_customerResults);
        // Relies on section() giving the card a QVBoxLayout; with another kind of layout there,
        // this cast would be wrong.
        static_cast<QVBoxLayout *>(m_customerCard->layout())->addWidget(frame);
    }

    m_strip = section(column, "invoiceStatusStrip");
    m_progress = section(column, "saleProgress");

    auto *warranty = new QPushButton(QString(), content);
    icons::setButtonIcon(warranty, 0xe9e0, kBlue, 20);
    keepTranslated([warranty] { warranty->setText(tr_(QStringLiteral("پشکنینی ضمان بە سریاڵ"))); });
    warranty->setObjectName(QStringLiteral("warrantyLookupButton"));
    warranty->setStyleSheet(styledButton(kBlue, false));
    connect(warranty, &QPushButton::clicked, this, [this] { _openWarrantyVerifier(); });
    column->addWidget(warranty);

    // Product panel.
    {
        auto *panel = framed(content, kGold);
        panel->setObjectName(QStringLiteral("productPanel"));
        auto *layout = new QVBoxLayout(panel);
        auto *head = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        auto *panelTitle = label(QString(), panel, 12, true);
        auto *panelSubtitle = label(QString(), panel, 8.5, false, kGrey);
        keepTranslated([panelTitle, panelSubtitle] {
            panelTitle->setText(tr_(QStringLiteral("بەرهەم هەڵبژێرە")));
            panelSubtitle->setText(tr_(QStringLiteral("گەڕان و زیادکردنی کاڵا بۆ وەسڵ")));
        });
        titles->addWidget(panelTitle);
        titles->addWidget(panelSubtitle);
        head->addLayout(titles, 1);
        auto *newProduct = new QPushButton(panel);
        keepTranslated([newProduct] { newProduct->setText(tr_(QStringLiteral("کاڵای نوێ"))); });
        newProduct->setObjectName(QStringLiteral("newProductButton"));
        newProduct->setStyleSheet(styledButton(kGold, false));
        connect(newProduct, &QPushButton::clicked, this, [this] { addNewProductFromSale(); });
        head->addWidget(newProduct);
        auto *scan = new QPushButton(panel);
        keepTranslated([scan] { scan->setText(tr_(QStringLiteral("سکان"))); });
        scan->setObjectName(QStringLiteral("scanButton"));
        scan->setStyleSheet(styledButton(kGold, true));
        connect(scan, &QPushButton::clicked, this, [this] { _openCameraScanner(); });
        head->addWidget(scan);
        m_inStockChip = new QPushButton(panel);
        keepTranslated([this] { m_inStockChip->setText(tr_(QStringLiteral("بەردەست"))); });
        m_inStockChip->setObjectName(QStringLiteral("inStockChip"));
        m_inStockChip->setCheckable(true);
        // redraw() sets the chip again with its signals blocked, so this handler answers the
        // cashier's click and not the redraw it starts.
        connect(m_inStockChip, &QPushButton::toggled, this, [this](bool on) {
            m_form.inStockOnly = on;
            redraw();
        });
        head->addWidget(m_inStockChip);
        layout->addLayout(head);
        m_search = new QLineEdit(panel);
        m_search->setObjectName(QStringLiteral("productSearch"));
        keepTranslated([this] { m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو یان بارکۆد..."))); });
        m_search->addAction(icons::readableIcon(icons::glyph::search, kGold, 18), QLineEdit::LeadingPosition);
        auto *scanAction = m_search->addAction(icons::readableIcon(glyph::scanner, kGold, 18), QLineEdit::TrailingPosition);
        keepTranslated([scanAction] { scanAction->setToolTip(tr_(QStringLiteral("سکانی بارکۆد بە کامێرا"))); });
        connect(scanAction, &QAction::triggered, this, [this] { _openCameraScanner(); });
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_form.storeSearchText(text);
            redraw();
        });
        layout->addWidget(m_search);
        m_groups = new QWidget(panel);
        m_groups->setObjectName(QStringLiteral("groupSelector"));
        auto *groupsLayout = new QVBoxLayout(m_groups);
        groupsLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_groups);
        m_productBox = new QWidget(panel);
        m_productBox->setObjectName(QStringLiteral("productList"));
        auto *boxLayout = new QVBoxLayout(m_productBox);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_productBox);
        column->addWidget(panel);
    }

    // Cart heading and lines.
    {
        auto *heading = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        auto *cartTitle = label(QString(), content, 12, true);
        auto *cartSubtitle = label(QString(), content, 8.5, false, kGrey);
        keepTranslated([cartTitle, cartSubtitle] {
            cartTitle->setText(tr_(QStringLiteral("ناو فاکتوورە")));
            cartSubtitle->setText(tr_(QStringLiteral("دەستکارییەکانت خۆکارانە لە کۆی گشتی حساب دەکرێن")));
        });
        titles->addWidget(cartTitle);
        titles->addWidget(cartSubtitle);
        heading->addLayout(titles, 1);
        m_cartPill = new QWidget(content);
        m_cartPill->setObjectName(QStringLiteral("cartPill"));
        auto *pillLayout = new QVBoxLayout(m_cartPill);
        pillLayout->setContentsMargins(0, 0, 0, 0);
        heading->addWidget(m_cartPill);
        column->addLayout(heading);
    }
    m_cart = section(column, "cartLines");

    // Amounts.
    {
        // One builder for the three amounts: the member pointer tells which text of the form the
        // field shows at first and writes to on each change. The box's layout holds the caption as
        // item 0 and the row with the field as item 1, and the callers below depend on that order.
        const auto amountField = [this, content](const char *name, const QString labelText, char16_t icon,
                                                 QString SaleScreenState::*field) {
            auto *box = new QWidget(content);
            auto *layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *caption = label(QString(), box, 8.5, true, kGrey);
            keepTranslated([caption, labelText] { caption->setText(tr_(labelText)); });
            layout->addWidget(caption);
            auto *row = new QHBoxLayout;
            auto *edit = new QLineEdit(m_form.*field, box);
            edit->setObjectName(QString::fromLatin1(name));
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            edit->addAction(icons::readableIcon(icon, kGold, 18), QLineEdit::LeadingPosition);
            connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) {
                m_form.*field = text;
                redraw();
            });
            row->addWidget(edit, 1);
            layout->addLayout(row);
            return std::pair{box, edit};
        };
        auto *first = new QHBoxLayout;
        auto [discountBox, discount] = amountField("discountInput", ZELTO_I18N("داشکاندن"), glyph::priceTag,
                                                  &SaleScreenState::discountInput);
        m_discount = discount;
        m_discountSuffix = new Text(QString(), discountBox);
        m_discountSuffix->setObjectName(QStringLiteral("discountSuffix"));
        // Item 1 is the row under the caption, so the currency label lands beside the field. If a
        // widget were put before that row, layout() would return null here.
        static_cast<QHBoxLayout *>(discountBox->layout()->itemAt(1)->layout())->addWidget(m_discountSuffix);
        auto [taxBox, tax] = amountField("taxRateInput", ZELTO_I18N("باج"), glyph::percent,
                                         &SaleScreenState::taxRateInput);
        m_taxRate = tax;
        static_cast<QHBoxLayout *>(taxBox->layout()->itemAt(1)->layout())->addWidget(latinLabel(QStringLiteral("%"), taxBox));
        first->addWidget(discountBox, 1);
        first->addWidget(taxBox, 1);
        column->addLayout(first);

        auto *second = new QHBoxLayout;
        auto [paidBox, paid] = amountField("paidInput", ZELTO_I18N("پارەی وەرگیراو"), icons::glyph::wallet,
                                           &SaleScreenState::paidInput);
        m_paid = paid;
        second->addWidget(paidBox, 1);
        auto *methodBox = new QWidget(content);
        auto *methodLayout = new QVBoxLayout(methodBox);
        methodLayout->setContentsMargins(0, 0, 0, 0);
        auto *methodCaption = label(QString(), methodBox, 8.5, true, kGrey);
        keepTranslated([methodCaption] { methodCaption->setText(tr_(QStringLiteral("پارەدان"))); });
        methodLayout->addWidget(methodCaption);
        m_methodChoice = new QComboBox(methodBox);
        m_methodChoice->setObjectName(QStringLiteral("paymentMethodChoice"));
        // The stored word goes into the item data and stays the same in each language, while the
        // visible text is filled in by the function below. The form thus gets "Cash", whatever
        // word the list shows for it.
        for (const QString &method : SaleScreenState::kPaymentMethods)
            m_methodChoice->addItem(QString(), method);
        keepTranslated([choice = m_methodChoice] {
            for (int i = 0; i < choice->count(); ++i)
                choice->setItemText(i, ZeltoStoredWords::text(choice->itemData(i).toString()));
        });
        // An index of -1 has no data, and the form then falls back to Cash.
        connect(m_methodChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
            const QVariant data = m_methodChoice->itemData(index);
            m_form.storePaymentMethodOrCash(data.isValid() ? std::optional(data.toString()) : std::nullopt);
            redraw();
        });
        methodLayout->addWidget(m_methodChoice);
        second->addWidget(methodBox, 1);
        column->addLayout(second);
    }
    m_paymentTiles = section(column, "paymentMethodPicker");
    m_wallet = section(column, "saleWalletPicker");
    m_summary = section(column, "summaryCard");

    m_checkout = new QPushButton(content);
    m_checkout->setObjectName(QStringLiteral("checkoutButton"));
    m_checkout->setMinimumHeight(56);
    m_checkout->setStyleSheet(styledButton(kGold, true));
    m_checkoutRing = BusyRing::onButton(m_checkout, QColor(0x11, 0x11, 0x11), 20);
    connect(m_checkout, &QPushButton::clicked, this, [this] { checkout(); });
    column->addWidget(m_checkout);
    column->addStretch(1);
}

bool SaleScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Both events are needed: a click into a field that already has the focus brings no FocusIn,
    // yet has to open a closed list again. The event is passed on in either case, so the field
    // reacts as usual.
    if (watched == m_customerSearch && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        if (!m_resultsOpen) {
            m_resultsOpen = true;
            // Drawn once control is back in the event loop, not in the middle of the field's focus
            // or mouse handling. With the page as context, the call is dropped if the page is
            // destroyed first.
            QTimer::singleShot(0, this, [this] { drawCustomerCard(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SaleScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_redraw)
        m_redraw->request();
}

// Brings the page in line with the form. The environment is refreshed first, then the currency
// policy and the group check may still change the form, and only then are the sections drawn, so
// that they agree with each other.
void SaleScreen::redraw()
{
    // Drawing can set off signals whose handlers call redraw() again. Such a nested call is
    // dropped, as the one already running draws the page.
    if (m_drawing)
        return;
    m_drawing = true;
    refreshEnvironment();
    m_form._ensureLanguageCurrencyPolicy();
    m_form.checkSelectedGroup(m_state.products);
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    for (const auto &retranslate : m_retranslate)
        retranslate();
    m_customerSubtitle->retranslate();
    // Inputs that the policy or the reset rewrote.
    for (auto [edit, text] : {std::pair{m_discount, m_form.discountInput}, std::pair{m_taxRate, m_form.taxRateInput},
                              std::pair{m_paid, m_form.paidInput}}) {
        // setText() moves the cursor to the end, so a field whose text already matches is left
        // alone; otherwise typing in the middle of a number would throw the cursor about. The
        // blocker keeps the write from coming back through textChanged.
        if (edit->text() != text) {
            const QSignalBlocker blocker(edit);
            edit->setText(text);
        }
    }
    {
        const QSignalBlocker blocker(m_methodChoice);
        // A method missing from the list gives -1 and an empty choice. With signals on, that index
        // could reach the handler set in build() and turn the form's method into Cash.
        const int index = m_methodChoice->findData(m_form.paymentMethod);
        m_methodChoice->setCurrentIndex(index);
    }
    {
        const QSignalBlocker blocker(m_inStockChip);
        m_inStockChip->setChecked(m_form.inStockOnly);
        m_inStockChip->setStyleSheet(styledButton(kGreen, m_form.inStockOnly));
    }
    m_discountSuffix->setText(format::currencyCompactLabel(m_form.invoiceCurrency));
    drawHeader();
    drawCurrencySelector();
    drawLanguageSelector();
    drawCustomerCard();
    drawStatusStrip();
    drawProgress();
    drawGroups();
    drawProductList(false);
    drawCart();
    drawPaymentTiles();
    drawWalletPicker();
    drawSummary();
    drawCheckoutButton();
    // The flag has to be cleared on the way out. A return added further up would leave it set, and
    // later redraws would then do nothing.
    m_drawing = false;
}

// ---- Sections ----

void SaleScreen::addProduct(const Product &product)
{
    if (!(product.stock > 0)) {
        showMessage(tr_(QStringLiteral("ئەم بەرهەمە لە کۆگا نەماوە")));
        return;
    }
    SaleScreenState::UnitChoice unit = SaleScreenState::baseUnitOf(product);
    if (SaleScreenState::asksUnit(product)) {
        // The unit sheet can return after the page was destroyed, so the guard is tested before a
        // member is used. Closing the sheet without a choice adds nothing.
        QPointer<SaleScreen> guard(this);
        const auto choice = sale_sheets::chooseUnit(this, product, m_form);
        if (!guard || !choice)
            return;
        unit = *choice;
    }
    m_form.addLine(product, unit);
    redraw();
}

void SaleScreen::changeQty(int index, double step)
{
    m_form.changeQty(index, step);
    redraw();
}

void SaleScreen::_editItemQuantity(int index)
{
    if (index < 0 || index >= m_form.cart.size())
        return;
    // A copy, because a reference into the cart could dangle if the cart changed while the sheet
    // is open.
    const SaleItem line = m_form.cart.at(index);
    QPointer<SaleScreen> guard(this);
    const std::optional<double> typed = sale_sheets::editQuantity(this, line);
    if (!guard || !typed || !(*typed > 0))
        return;
    double value = *typed;
    // checkQuantity() accepts 2.0000004 as whole. Rounding stores exactly 2, which
    // _editItemSerials() needs, as it compares the quantity with its whole number without a
    // tolerance.
    if (line.product.warrantyEnabled)
        value = std::round(value);
    if (!m_form.fitsStock(line, value)) {
        const double factor = line.unitFactor > 0 ? line.unitFactor : 1;
        const QString name = line.product.name;
        // The limit is told in the line's own unit: a stock of 30 with boxes of 12 gives 2.5.
        const QString amount = format::money(line.unitFactor > 0 ? line.product.stock / factor : line.product.stock);
        const QString unit = tr_(line.effectiveUnitLabel());
        showMessage(pick(QStringLiteral("ستۆکی ") + name + QStringLiteral(" بەس نییە. زۆرترین: ") + amount + QLatin1Char(' ') + unit,
                         QStringLiteral("مخزون ") + name + QStringLiteral(" غير كافٍ. الحد الأقصى: ") + amount + QLatin1Char(' ') + unit,
                         QStringLiteral("موجودی ") + name + QStringLiteral(" کافی نیست. حداکثر: ") + amount + QLatin1Char(' ') + unit,
                         QStringLiteral("Insufficient stock for ") + name + QStringLiteral(". Maximum: ") + amount + QLatin1Char(' ') + unit));
        return;
    }
    m_form.setLineQuantity(index, value);
    redraw();
}

void SaleScreen::_editItemPrice(int index)
{
    if (index < 0 || index >= m_form.cart.size())
        return;
    const SaleItem line = m_form.cart.at(index);
    QPointer<SaleScreen> guard(this);
    const std::optional<double> entered = sale_sheets::editPrice(this, line, m_form);
    if (!guard || !entered)
        return;
    if (!(*entered > 0)) {
        showMessage(tr_(QStringLiteral("نرخ دەبێت لە سفر زیاتر بێت.")));
        return;
    }
    // The sheet returns a price in the invoice currency, while the cart holds base money: 5 at a
    // rate of 1310 is stored as 6,550.
    const double basePrice = *entered * m_form.conversionRate();
    m_form.setLinePrice(index, basePrice);
    redraw();
    const QString name = line.product.name;
    const QString lang = m_state.language();
    // The copy taken before the edit still serves here, as the catalogue price depends on the
    // product and the unit factor, not on the price just set. The tolerance is that of
    // isPriceOverridden(), so the message and that test agree.
    const bool restored = std::abs(basePrice - SaleScreenState::catalogueUnitPrice(line)) <= 1e-6;
    showMessage(restored ? ZeltoI18n::pick(QStringLiteral("نرخی ") + name + QStringLiteral(" گەڕایەوە بۆ نرخی سەرەکی."),
                                           QStringLiteral("أُعيد سعر ") + name + QStringLiteral(" إلى السعر الأساسي."),
                                           QStringLiteral("قیمت ") + name + QStringLiteral(" به قیمت پایه بازگشت."),
                                           name + QStringLiteral(" was restored to its base price."), name + QStringLiteral(" temel fiyatına döndürüldü."), lang)
                         : ZeltoI18n::pick(QStringLiteral("نرخی ") + name + QStringLiteral(" بۆ ئەم وەسڵە نوێ کرایەوە."),
                                           QStringLiteral("تم تحديث سعر ") + name + QStringLiteral(" لهذه الفاتورة."),
                                           QStringLiteral("قیمت ") + name + QStringLiteral(" برای این فاکتور به\u200Cروزرسانی شد."),
                                           name + QStringLiteral(" was updated for this invoice."), name + QStringLiteral(" fiyatı bu fatura için güncellendi."), lang));
}

void SaleScreen::_editItemSerials(int index)
{
    if (index < 0 || index >= m_form.cart.size())
        return;
    const SaleItem line = m_form.cart.at(index);
    if (!line.product.warrantyEnabled)
        return;
    const qint64 units = std::llround(line.qty);
    // Serials belong to whole units. A quantity of 2.5 rounds to 3 and differs from it, and 0.4
    // rounds to 0 and is below 1, so both are refused before the sheet opens.
    if (units < 1 || line.qty != double(units)) {
        showMessage(tr_(QStringLiteral("کاڵای ضماندار دەبێت بە دانەی تەواو بفرۆشرێت.")));
        return;
    }
    QPointer<SaleScreen> guard(this);
    const std::optional<QStringList> serials =
        sale_sheets::enterSerials(this, m_state, line.product, int(units), line.serialNumbers);
    if (!guard || !serials)
        return;
    m_form.setLineSerials(index, *serials);
    redraw();
}

// ---- Customer ----

void SaleScreen::addCustomerFromSale()
{
    // Saving and choosing are separate steps. A failed save shows the error and leaves the sale's
    // customer as it was, while a saved customer is chosen even when the reload after it fails.
    QPointer<SaleScreen> guard(this);
    const std::optional<Customer> entered = sale_sheets::quickCustomer(this);
    if (!guard || !entered)
        return;
    qint64 id = 0;
    try {
        id = m_state.database.addCustomer(*entered);
    } catch (const std::exception &error) {
        if (guard)
            showMessage(sale_rules::cleanError(ZeltoServiceMessages::shown(error)));
        return;
    }
    // The customer is saved: a failed reload is told as "saved, but …" and the customer is still
    // chosen, so the cashier does not add it a second time.
    const QString reloadFailure = after_write::reload(m_state);
    if (!guard)
        return;
    // Starts from the typed data with the new id and is replaced by the stored record when the
    // reload brought it in. After a failed reload, the typed copy is what the sale uses.
    Customer chosen = *entered;
    chosen.id = id;
    for (const Customer &customer : m_state.customers) {
        if (customer.id == id)
            chosen = customer;
    }
    m_form.setStatePickedValue(chosen);
    redraw();
    if (!reloadFailure.isEmpty())
        showMessage(reloadFailure, 6000);
    else
        showMessage(chosen.name + QLatin1Char(' ') + tr_(QStringLiteral("بۆ وەسڵەکە هەڵبژێردرا")));
}

// ---- Checkout ----

QString SaleScreen::_friendlyCheckoutError(const QString &errorText) const
{
    return sale_rules::friendlyCheckoutError(errorText);
}

// Built from the snapshot and not from m_form, so the PDF carries the figures that were posted.
// Shop details come from the current settings. Discount and paid stay in base money, with the
// exchange rate passed along.
pdfdoc::InvoiceDocument SaleScreen::invoiceDocument(const SaleScreenState::Snapshot &sale, const QString &number) const
{
    pdfdoc::InvoiceDocument document;
    document.business.shopName = m_state.shopName;
    document.business.address = m_state.businessAddress;
    document.business.logoDataUri = m_state.businessLogoData;
    document.business.logoFit = m_state.pdfLogoFit;
    document.business.phone = m_state.businessPhone;
    document.business.publicEmail = m_state.businessPublicEmail;
    document.business.services = m_state.businessServices;
    document.business.logoScale = m_state.pdfLogoScale;
    document.business.socialLine = m_state.businessSocialLine;
    document.business.tagline = m_state.businessTagline;
    document.business.website = m_state.businessWebsite;
    document.business.partnerLogos = m_state.partnerLogos;
    document.discount = sale.discount;
    document.exchangeRate = sale.exchangeRate;
    document.paid = sale.paid;
    document.taxRate = sale.taxRate;
    document.currency = sale.currency;
    if (sale.customer)
        document.customer = pdfdoc::Party{sale.customer->id, sale.customer->name, sale.customer->phone, sale.customer->address};
    document.invoiceNumber = number;
    document.items = document_inputs::saleLines(sale.lines);
    document.language = sale.language;
    document.paymentMethod = recordedMethod(sale);
    document.invoiceDate = core::Clock::now();
    return document;
}

// Posts the sale in a fixed order: save, PDF, reload, message or receipt, reset. An exception
// before the save is done is told as no invoice created; a later failure is told or logged while
// the invoice stands. An empty cart or a checkout already running ends the call at once.
void SaleScreen::checkout()
{
    if (m_form.cart.isEmpty() || m_form.checkoutRunning)
        return;
    // Wallets and rates may have changed since the last draw, and both the check below and the
    // snapshot depend on them.
    refreshEnvironment();
    if (m_form.paid() > 0 && !m_form.effectiveWalletId()) {
        showMessage(pick(QStringLiteral("بۆ پارەی وەرگیراو، سەرەتا صندوق / والێتی هەمان دراو دیاری بکە."),
                         QStringLiteral("للمبلغ المستلم، اختر أولاً صندوقاً أو محفظة بنفس العملة."),
                         QStringLiteral("برای مبلغ دریافتی، ابتدا صندوق یا کیف پول همان ارز را انتخاب کنید."),
                         QStringLiteral("Select an active wallet in the invoice currency before collecting payment."), QStringLiteral("Ödeme almadan önce fatura para biriminde etkin bir cüzdan seçin.")));
        return;
    }
    // Set before the save, so that a second call arriving while this one is still at work finds
    // the flag and stops.
    m_form.checkoutRunning = true;
    drawCheckoutButton();
    // Taken after the refresh and before the save. Invoice, PDF and receipt use this one copy, so
    // they show the same figures.
    const SaleScreenState::Snapshot sale = m_form.snapshot();
    const std::shared_ptr<bool> alive = m_alive;
    QString number;
    // Tells the catch block at the end which side of the save an exception came from.
    bool saved = false;
    try {
        InvoiceInput input;
        input.currency = sale.currency;
        input.customer = sale.customer;
        input.items = sale.lines;
        input.paymentMethod = sale.paymentMethod;
        input.discount = sale.discount;
        input.exchangeRate = sale.exchangeRate;
        input.paid = sale.paid;
        input.taxRate = sale.taxRate;
        input.walletId = sale.walletId;
        // The number is drawn inside the invoice's own write: a refused sale uses none.
        numbered_documents::createInvoice(m_state.database, input, &number);
        // From here on the sale exists. A later exception must lead to the warning not to post it
        // again, not to the message that no invoice was created, so nothing that can throw should
        // come between the write and this line.
        saved = true;
        m_lastInvoiceNumber = number;

        QByteArray bytes;
        QString pdfError;
        // Has its own catch so that a failed PDF does not count as a failed sale. Empty bytes
        // carry the outcome on, whether the builder threw or returned nothing.
        try {
            bytes = renderInvoicePdf(invoiceDocument(sale, number));
        } catch (const std::exception &error) {
            pdfError = ZeltoServiceMessages::shown(error);
            bytes.clear();
        }
        // A failed reload is only logged: the invoice is stored, and the cashier still gets the
        // receipt.
        try {
            m_state.reload();
        } catch (const std::exception &error) {
            qWarning().noquote() << "ZELTO reload after a sale failed:" << QString::fromUtf8(error.what());
        }
        // The page may be gone by now. The flag is read through the local copy, because m_alive is
        // itself a member of the page. The same test follows once the receipt has been shown.
        if (!*alive)
            return;
        if (bytes.isEmpty()) {
            const QString reason = QStringLiteral(" (") + _friendlyCheckoutError(pdfError) + QLatin1Char(')');
            showMessage(pick(QStringLiteral("وەسڵ ") + number
                                 + QStringLiteral(" بە سەرکەوتوویی تۆمار کرا. PDF لەم هەوڵەدا دروست نەبوو؛ لە بەشی وەسڵەکان دووبارە PDF بکەرەوە.") + reason,
                             QStringLiteral("تم حفظ الفاتورة ") + number + QStringLiteral(" بنجاح. تعذر إنشاء PDF الآن؛ يمكنك إنشاؤه مجدداً من قسم الفواتير."),
                             QStringLiteral("فاکتور ") + number + QStringLiteral(" با موفقیت ذخیره شد. PDF اکنون ساخته نشد؛ از بخش فاکتورها دوباره آن را ایجاد کنید."),
                             QStringLiteral("Invoice ") + number + QStringLiteral(" was saved successfully. PDF generation failed this time; regenerate it from Receipts.")),
                        6000);
        } else {
            showReceipt(sale, number, bytes);
        }
        if (!*alive)
            return;
        // A refused save jumps to the catch block and does not get here, so the cart and the
        // amounts stay for the cashier to correct.
        m_form.resetAfterSale();
    } catch (const std::exception &error) {
        if (!*alive)
            return;
        if (!saved) {
            showMessage(pick(QStringLiteral("وەسڵ دروست نەکرا: "), QStringLiteral("لم يتم إنشاء الفاتورة: "), QStringLiteral("فاکتور ایجاد نشد: "),
                             QStringLiteral("Invoice was not created: "), QStringLiteral("Fatura oluşturulamadı: "))
                            + _friendlyCheckoutError(core::errorText(error)),
                        6000);
        } else {
            showMessage(pick(QStringLiteral("وەسڵ ") + number + QStringLiteral(" تۆمار کرا، بەڵام دوای تۆمارکردن ئاگادارییەک هات. دووبارە فرۆشتنەکە مەکە."),
                             QStringLiteral("تم حفظ الفاتورة ") + number + QStringLiteral("، لكن حدث تنبيه بعد الحفظ. لا تعِد تسجيل البيع."),
                             QStringLiteral("فاکتور ") + number + QStringLiteral(" ذخیره شد، اما پس از ذخیره هشداری رخ داد. فروش را دوباره ثبت نکنید."),
                             QStringLiteral("Invoice ") + number + QStringLiteral(" was saved, but a post-save warning occurred. Do not post the sale again.")),
                        6000);
        }
    }
    // Reached after success and failure alike, so the button works again; once the flag is set,
    // only a destroyed page skips this. redraw() then writes the reset texts into the input
    // fields.
    m_form.checkoutRunning = false;
    redraw();
}

void SaleScreen::showReceipt(const SaleScreenState::Snapshot &sale, const QString &number, const QByteArray &bytes)
{
    sale_sheets::Receipt receipt;
    receipt.bytes = bytes;
    receipt.invoiceNumber = number;
    receipt.currency = sale.currency;
    receipt.customerText = sale.customer ? sale.customer->name
                                         : pick(QStringLiteral("کڕیاری کاش"), QStringLiteral("عميل نقدي"), QStringLiteral("مشتری نقدی"),
                                                QStringLiteral("Cash Customer"));
    receipt.paymentMethod = ZeltoStoredWords::text(recordedMethod(sale));
    // The wallet in the snapshot may just be the first one of the currency, so it is named only
    // when money was received.
    receipt.walletText = sale.paid > 0 ? format::isolateNumbers(ZeltoStoredWords::text(sale.walletName))
                                       : pick(QStringLiteral("پارەی وەرنەگیراوە"), QStringLiteral("لم تُستلم دفعة"),
                                              QStringLiteral("وجهی دریافت نشده است"), QStringLiteral("No payment collected"), QStringLiteral("Ödeme alınmadı"));
    // The snapshot's total is base money: 131,000 at a rate of 1310 is shown as 100. A rate not
    // above zero counts as 1, which keeps the division defined.
    receipt.total = sale.total / (sale.exchangeRate > 0 ? sale.exchangeRate : 1);
    receipt.lines = sale.lines;
    sale_sheets::receipt(this, receipt);
}

// ---- Scanning and new products ----

void SaleScreen::_handleBarcode(const QString &code)
{
    // Handles one code at a time: a scan that arrives while the flag is set is dropped, so a label
    // read twice in quick succession does not add the product twice. A blank code returns before
    // the flag is set and needs no release.
    if (m_form.barcodeBusy)
        return;
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return;
    m_form.barcodeBusy = true;
    const std::optional<Product> product = m_form.productForBarcode(m_state.products, trimmed);
    // The flag is cleared after a delay and not at once, so that repeats shortly after the first
    // reading are still ignored. With the page as context, the timer is dropped if the page is
    // destroyed.
    const auto release = [this] {
        QTimer::singleShot(barcodeGuardMs, this, [this] { m_form.barcodeBusy = false; });
    };
    if (!product) {
        m_form.storeSearchText(trimmed);
        redraw();
        showNotFoundBar(trimmed);
        release();
        return;
    }
    showMessage(product->name + QLatin1Char(' ') + tr_(QStringLiteral("زیادکرا بۆ وەسڵ")) + QStringLiteral("  •  ")
                + tr_(QStringLiteral("ستۆک:")) + QLatin1Char(' ') + format::money(product->stock));
    // Started before addProduct(), which may open the unit sheet and come back after the page is
    // gone. Code placed after that call could not count on the members still being there.
    release();
    addProduct(*product);
}

void SaleScreen::showNotFoundBar(const QString &code)
{
    QWidget *window = this->window();
    // The bar belongs to the window and not to this page, so it is looked up by name among the
    // window's direct children. An older bar is deleted first, so two misses in a row leave one
    // bar with the latest code.
    auto *bar = window->findChild<QFrame *>(QStringLiteral("barcodeNotFoundBar"), Qt::FindDirectChildrenOnly);
    if (bar)
        delete bar;
    bar = new QFrame(window);
    bar->setObjectName(QStringLiteral("barcodeNotFoundBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#barcodeNotFoundBar { background: #1E2A38; border: 1px solid #F39B32; border-radius: 12px; }"
                                      " QLabel { color: #F4F7FA; }"));
    bar->setLayoutDirection(layoutDirection());
    auto *row = new QHBoxLayout(bar);
    auto *text = label(tr_(QStringLiteral("بارکۆدی")) + QLatin1Char(' ') + code + QLatin1Char(' ')
                           + tr_(QStringLiteral("نەدۆزرایەوە — دەتوانیت لە خوارەوە کاڵای نوێ زیاد بکەیت.")),
                       bar, 9.5);
    text->setObjectName(QStringLiteral("barcodeNotFoundText"));
    row->addWidget(text, 1);
    auto *action = new QPushButton(tr_(QStringLiteral("کاڵای نوێ")), bar);
    action->setObjectName(QStringLiteral("barcodeNotFoundAction"));
    action->setStyleSheet(styledButton(kGold, true));
    row->addWidget(action);
    auto *dismiss = new QPushButton(bar);
    dismiss->setObjectName(QStringLiteral("barcodeNotFoundDismiss"));
    icons::setButtonIcon(dismiss, icons::glyph::close, QColor(0xF4, 0xF7, 0xFA), 18);
    dismiss->setFlat(true);
    row->addWidget(dismiss);
    QPointer<QFrame> guard(bar);
    // Hides at once but deletes later, because the click that runs this comes from a button inside
    // the bar, which must survive until its handler returns. The guard turns a call on a bar
    // already gone into nothing.
    const auto close = [guard] {
        if (guard) {
            guard->hide();
            guard->deleteLater();
        }
    };
    connect(dismiss, &QPushButton::clicked, bar, close);
    // The page is the context here, so the button no longer opens the editor once the page is
    // destroyed, even if the bar is still in the window.
    connect(action, &QPushButton::clicked, this, [this, close] {
        close();
        addNewProductFromSale();
    });
    // Kept between 260 and 620, with 32 left free in between: a window 400 wide gives 368, one of
    // 1,000 gives 620 and one of 200 gives 260.
    const int width = std::min(620, std::max(260, window->width() - 32));
    bar->setFixedWidth(width);
    // Settles the height for the fixed width, which the position below needs: centred, with 90
    // left under the bar, but not higher than 8 from the top.
    bar->adjustSize();
    bar->move((window->width() - width) / 2, std::max(8, window->height() - bar->height() - 90));
    bar->raise();
    bar->show();
}

void SaleScreen::_openCameraScanner()
{
    QPointer<SaleScreen> guard(this);
    const std::optional<QString> code = sale_sheets::scanBarcode(this);
    if (guard && code)
        _handleBarcode(*code);
}

void SaleScreen::addNewProductFromSale()
{
    QStringList groups = SaleScreenState::groupNames(m_state.products);
    // The page's own editor comes first, then the shared default, then the quick sheet. The
    // default is looked up at each call, so setting it later also affects pages already open.
    ProductEditor editor = productEditor ? productEditor : defaultProductEditor();
    if (!editor)
        editor = [](QWidget *context, AppState &state, const QStringList &names) { return sale_sheets::quickProduct(context, state, names); };
    QPointer<SaleScreen> guard(this);
    const std::optional<Product> product = editor(this, m_state, groups);
    if (!guard || !product)
        return;
    {
        // Blocked, since clear() would otherwise run the textChanged handler and redraw with the
        // old group still selected. Search and group are reset by hand below and drawn once, so
        // neither of them hides the new product.
        const QSignalBlocker blocker(m_search);
        m_search->clear();
    }
    m_form.storeSearchText(QString());
    m_form.selectedGroup = SaleScreenState::kAllGroups;
    redraw();
    showMessage(product->name + QLatin1Char(' ') + tr_(QStringLiteral("زیادکرا بۆ وەسڵ")));
    addProduct(*product);
}

void SaleScreen::_openWarrantyVerifier()
{
    sale_sheets::warrantyLookup(this, m_state);
}

void SaleScreen::_previewProduct(const Product &product)
{
    sale_sheets::previewProduct(this, product);
}
