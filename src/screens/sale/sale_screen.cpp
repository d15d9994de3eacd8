#include "screens/sale/sale_screen.h"

#include "app/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/sale/sale_sheets.h"
#include "services/database/database_service.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QInputDialog>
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

using namespace access_kit;

namespace {

namespace glyph {
constexpr char16_t pdf = 0xe415;
constexpr char16_t clearAll = 0xe0b8;
constexpr char16_t exchange = 0xe8d4;
constexpr char16_t language = 0xe894;
constexpr char16_t personSearch = 0xe7fd;
constexpr char16_t personAdd = 0xe7fe;
constexpr char16_t pendingTask = 0xe85f;
constexpr char16_t box = 0xe1a1;
constexpr char16_t money = 0xe227;
constexpr char16_t scanner = 0xe8b6;
constexpr char16_t cart = 0xe8cc;
constexpr char16_t priceTag = 0xe54e;
constexpr char16_t percent = 0xe8e5;
constexpr char16_t notes = 0xe227;
constexpr char16_t flash = 0xe3e7;
constexpr char16_t bank = 0xe84f;
constexpr char16_t card = 0xe870;
constexpr char16_t add = 0xe145;
constexpr char16_t remove = 0xe15b;
constexpr char16_t edit = 0xe3c9;
constexpr char16_t up = 0xe5d8;
constexpr char16_t down = 0xe5db;
constexpr char16_t more = 0xe5d4;
constexpr char16_t trash = 0xe872;
constexpr char16_t fingerprint = 0xe90d;
constexpr char16_t block = 0xe14b;
constexpr char16_t zoom = 0xe8ff;
} // namespace glyph

QString pick(const QString &ku, const QString &ar, const QString &fa, const QString &en)
{
    return ZeltoI18n::pick(ku, ar, fa, en);
}

bool dark()
{
    return !isLightTheme;
}

QWidget *section(QVBoxLayout *parentLayout, const char *name)
{
    auto *widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    parentLayout->addWidget(widget);
    return widget;
}

// Takes the section's widgets out of the tree at once (a button may be mid-click) and deletes them
// on the next turn of the event loop.
void takeItems(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            takeItems(inner);
        }
        delete item;
    }
}

QVBoxLayout *emptied(QWidget *section)
{
    auto *layout = static_cast<QVBoxLayout *>(section->layout());
    takeItems(layout);
    return layout;
}

QFrame *framed(QWidget *parent, const QColor &border = kGold, int radius = 16)
{
    return card(parent, border, dark(), radius);
}

QPushButton *iconButton(char16_t icon, const QColor &color, const QString &tooltip, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icons::icon(icon, color, 20));
    button->setToolTip(tooltip);
    button->setFlat(true);
    button->setFixedSize(36, 36);
    return button;
}

QString styledButton(const QColor &color, bool filled)
{
    return filled ? QStringLiteral("QPushButton { background: %1; color: #111; border-radius: 10px; padding: 8px 12px; font-weight: bold; }"
                                   " QPushButton:disabled { background: rgba(124,135,153,90); color: #555; }")
                        .arg(color.name())
                  : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 10px;"
                                   " padding: 8px 12px; font-weight: bold; } QPushButton:disabled { color: #7C8799; border-color: #7C8799; }")
                        .arg(color.name());
}

struct PaymentOption
{
    QString value;
    QString label;
    char16_t icon;
    QColor color;
};

const QList<PaymentOption> &paymentOptions()
{
    static const QList<PaymentOption> options = {
        {QStringLiteral("Cash"), QStringLiteral("کاش"), glyph::notes, kGreen},
        {QStringLiteral("FastPay"), QStringLiteral("FastPay"), glyph::flash, kOrange},
        {QStringLiteral("FIB"), QStringLiteral("FIB"), glyph::bank, kBlue},
        {QStringLiteral("K-Card"), QStringLiteral("K\u2011Card"), glyph::card, kPurple},
    };
    return options;
}

SaleScreen::ProductEditor &defaultProductEditor()
{
    static SaleScreen::ProductEditor editor;
    return editor;
}

SaleScreen::ReportOpener &salesReportOpener()
{
    static SaleScreen::ReportOpener opener;
    return opener;
}

pdfdoc::SaleLine pdfLine(const SaleItem &item)
{
    pdfdoc::SaleLine line;
    line.product.id = item.product.id;
    line.product.name = item.product.name;
    line.product.imagePath = item.product.imagePath;
    line.product.description = item.product.description;
    line.product.unitLabel = item.product.unitLabel;
    line.qty = item.qty;
    line.unitPrice = item.unitPrice;
    line.serialNumbers = item.serialNumbers;
    line.unitLabel = item.unitLabel;
    line.unitFactor = item.unitFactor;
    return line;
}

} // namespace

void SaleScreen::setDefaultProductEditor(ProductEditor editor)
{
    defaultProductEditor() = std::move(editor);
}

void SaleScreen::setSalesReportOpener(ReportOpener opener)
{
    salesReportOpener() = std::move(opener);
}

SaleScreen::SaleScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("saleScreen"));
    renderInvoicePdf = [](const pdfdoc::InvoiceDocument &document) { return PdfService::buildInvoice(document); };
    confirmManager = [this] { return defaultManagerCheck(); };
    refreshEnvironment();
    m_form.initState();
    build();
    redraw();
    // A hidden page draws again when it is shown.
    connect(&m_state, &AppState::changed, this, [this] {
        if (isVisible())
            redraw();
        else
            m_stale = true;
    });
}

SaleScreen::~SaleScreen()
{
    *m_alive = false;
}

void SaleScreen::refreshEnvironment()
{
    m_form.env.language = m_state.language();
    m_form.env.usdRate = m_state.usdRate;
    m_form.env.tomanPerUsd = m_state.tomanPerUsd;
    m_form.env.wallets = m_state.wallets;
}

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
        keepTranslated([customerTitle] { customerTitle->retranslate(); });
        titles->addWidget(customerTitle);
        m_customerSubtitle = new Text(QString(), frame);
        m_customerSubtitle->setObjectName(QStringLiteral("customerSubtitle"));
        titles->addWidget(m_customerSubtitle);
        heading->addLayout(titles, 1);
        auto *add = new QPushButton(frame);
        add->setObjectName(QStringLiteral("addCustomerButton"));
        add->setIcon(icons::icon(glyph::personAdd, QColor(0x11, 0x11, 0x11), 20));
        add->setFixedSize(40, 40);
        add->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 10px; }").arg(kGold.name()));
        connect(add, &QPushButton::clicked, this, [this] { addCustomerFromSale(); });
        heading->addWidget(add);
        layout->addLayout(heading);
        m_customerSearch = new QLineEdit(frame);
        m_customerSearch->setObjectName(QStringLiteral("customerSearch"));
        keepTranslated([this] { m_customerSearch->setPlaceholderText(tr_(QStringLiteral("یەکەم پیت بنووسە؛ ناوی کڕیار یەکسەر دەردەکەوێت..."))); });
        m_customerSearch->addAction(icons::icon(icons::glyph::search, kGold, 18), QLineEdit::LeadingPosition);
        m_customerSearch->setClearButtonEnabled(false);
        m_customerSearch->installEventFilter(this);
        auto *clear = m_customerSearch->addAction(icons::icon(icons::glyph::close, kGrey, 18), QLineEdit::TrailingPosition);
        clear->setObjectName(QStringLiteral("clearCustomerAction"));
        keepTranslated([clear] { clear->setToolTip(tr_(QStringLiteral("پاککردنەوەی کڕیار"))); });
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
        static_cast<QVBoxLayout *>(m_customerCard->layout())->addWidget(frame);
    }

    m_strip = section(column, "invoiceStatusStrip");
    m_progress = section(column, "saleProgress");

    auto *warranty = new QPushButton(icons::icon(0xe9e0, kBlue, 20), QString(), content);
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
        connect(m_inStockChip, &QPushButton::toggled, this, [this](bool on) {
            m_form.inStockOnly = on;
            redraw();
        });
        head->addWidget(m_inStockChip);
        layout->addLayout(head);
        m_search = new QLineEdit(panel);
        m_search->setObjectName(QStringLiteral("productSearch"));
        keepTranslated([this] { m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو یان بارکۆد..."))); });
        m_search->addAction(icons::icon(icons::glyph::search, kGold, 18), QLineEdit::LeadingPosition);
        auto *scanAction = m_search->addAction(icons::icon(glyph::scanner, kGold, 18), QLineEdit::TrailingPosition);
        keepTranslated([scanAction] { scanAction->setToolTip(tr_(QStringLiteral("سکانی بارکۆد بە کامێرا"))); });
        connect(scanAction, &QAction::triggered, this, [this] { _openCameraScanner(); });
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_form.storeSearchText(text);
            redraw();
        });
        // A keyboard-wedge scanner types the code and presses Enter.
        connect(m_search, &QLineEdit::returnPressed, this, [this] {
            const QString code = m_search->text();
            const bool known = m_form.productForBarcode(m_state.products, code).has_value();
            if (known) {
                const QSignalBlocker blocker(m_search);
                m_search->clear();
                m_form.storeSearchText(QString());
                redraw();
            }
            _handleBarcode(code);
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
            edit->addAction(icons::icon(icon, kGold, 18), QLineEdit::LeadingPosition);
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
        for (const QString &method : SaleScreenState::kPaymentMethods)
            m_methodChoice->addItem(method, method);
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
    connect(m_checkout, &QPushButton::clicked, this, [this] { checkout(); });
    column->addWidget(m_checkout);
    column->addStretch(1);
}

bool SaleScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_customerSearch && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        if (!m_resultsOpen) {
            m_resultsOpen = true;
            QTimer::singleShot(0, this, [this] { drawCustomerCard(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SaleScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale) {
        m_stale = false;
        redraw();
    }
}

void SaleScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_scroll)
        redraw();
}

void SaleScreen::redraw()
{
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
        if (edit->text() != text) {
            const QSignalBlocker blocker(edit);
            edit->setText(text);
        }
    }
    {
        const QSignalBlocker blocker(m_methodChoice);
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
    m_drawing = false;
}

// ---- Sections ----

void SaleScreen::drawHeader()
{
    QVBoxLayout *layout = emptied(m_header);
    auto *frame = framed(m_header, kGold, 18);
    auto *row = new QHBoxLayout(frame);
    row->addWidget(icons::label(icons::glyph::pointOfSale, kGold, 28, frame));
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(tr_(QStringLiteral("فرۆشتن و دروستکردنی وەسڵ")), frame, 14, true));
    auto *summary = label(QString::number(m_form.cart.size()) + QLatin1Char(' ') + tr_(QStringLiteral("کاڵا")) + QStringLiteral("  •  ")
                              + m_form.moneyText(m_form.total()),
                          frame, 9, false, kGrey);
    summary->setObjectName(QStringLiteral("headerSummary"));
    titles->addWidget(summary);
    row->addLayout(titles, 1);
    auto *report = iconButton(glyph::pdf, kGold, tr_(QStringLiteral("کشف حسابی فرۆشتن / PDF")), "salesReportButton", frame);
    report->setEnabled(bool(salesReportOpener()));
    connect(report, &QPushButton::clicked, this, [this] {
        if (salesReportOpener())
            salesReportOpener()(this, m_state);
    });
    row->addWidget(report);
    m_clear = iconButton(glyph::clearAll, kRed, tr_(QStringLiteral("پاککردنەوەی وەسڵ")), "clearCartButton", frame);
    m_clear->setEnabled(!m_form.cart.isEmpty());
    connect(m_clear, &QPushButton::clicked, this, [this] { clearCart(); });
    row->addWidget(m_clear);
    layout->addWidget(frame);
}

void SaleScreen::clearCart()
{
    m_form.cart.clear();
    redraw();
}

void SaleScreen::drawCurrencySelector()
{
    QVBoxLayout *layout = emptied(m_currency);
    const QString lang = m_form.env.language;
    auto *frame = framed(m_currency);
    auto *column = new QVBoxLayout(frame);
    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(glyph::exchange, kGold, 20, frame));
    heading->addWidget(label(tr_(QStringLiteral("دراوی وەسڵ")), frame, 10, true), 1);
    heading->addWidget(label(format::localizedCurrencyPairLabel(lang), frame, 8, false, kGrey, false));
    column->addLayout(heading);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const QStringList codes = format::commercialCurrenciesForLanguage(lang);
    for (const QString &code : codes) {
        auto *button = new QPushButton(code + QStringLiteral("  ") + format::currencyNativeLabel(code, lang), frame);
        button->setObjectName(QStringLiteral("currencyButton_") + code);
        const bool chosen = code == m_form.invoiceCurrency;
        button->setProperty("chosen", chosen);
        button->setEnabled(format::baseRateForCurrency(code, m_form.env.tomanPerUsd, m_form.env.usdRate) > 0);
        button->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: rgba(216,163,62,40); border: 2px solid %1; border-radius: 10px;"
                                                      " padding: 8px; font-weight: bold; }")
                                           .arg(kGold.name())
                                     : QStringLiteral("QPushButton { border: 1px solid rgba(124,135,153,110); border-radius: 10px; padding: 8px; }"));
        connect(button, &QPushButton::clicked, this, [this, code] { _changeInvoiceCurrency(code); });
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    const bool firstHasRate = !codes.isEmpty() && format::baseRateForCurrency(codes.first(), m_form.env.tomanPerUsd, m_form.env.usdRate) > 0;
    auto *rate = label(format::localizedLiveExchangeRate(lang, m_form.env.tomanPerUsd, m_form.env.usdRate), frame, 8, false,
                       firstHasRate ? kGrey : kOrange);
    rate->setObjectName(QStringLiteral("liveRate"));
    rate->setProperty("warn", !firstHasRate);
    column->addWidget(rate);
    layout->addWidget(frame);
}

void SaleScreen::_changeInvoiceCurrency(const QString &code)
{
    refreshEnvironment();
    if (m_form._changeInvoiceCurrency(code) == SaleScreenState::CurrencyChange::noRate) {
        const QString toman = format::currencyCompactLabel(QStringLiteral("TOMAN"));
        const QString usd = format::currencyCompactLabel(QStringLiteral("USD"));
        const QString middle = toman + QStringLiteral(" / ") + usd;
        showMessage(pick(QStringLiteral("نرخی ") + middle + QStringLiteral(" لە ڕێکخستنەکان دیاری بکە پێش بەکارهێنانی تومان."),
                         QStringLiteral("حدد سعر ") + middle + QStringLiteral(" في الإعدادات قبل استخدام التومان."),
                         QStringLiteral("پیش از استفاده از تومان، نرخ ") + middle + QStringLiteral(" را در تنظیمات وارد کنید."),
                         QStringLiteral("Set the ") + middle + QStringLiteral(" rate in Settings before using TOMAN.")));
        return;
    }
    redraw();
}

void SaleScreen::drawLanguageSelector()
{
    QVBoxLayout *layout = emptied(m_language);
    auto *frame = framed(m_language, kGold, 12);
    auto *row = new QHBoxLayout(frame);
    row->addWidget(icons::label(glyph::language, kGold, 20, frame));
    auto *choice = new QComboBox(frame);
    choice->setObjectName(QStringLiteral("invoiceLanguageChoice"));
    QStringList codes = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en")};
    if (ZeltoI18n::isLanguageAvailable(QStringLiteral("tr")))
        codes.append(QStringLiteral("tr"));
    for (const QString &code : codes)
        choice->addItem(ZeltoI18n::documentLanguageTitle(code), code);
    choice->setCurrentIndex(choice->findData(invoice_language::code(m_form.invoiceLanguage)));
    connect(choice, &QComboBox::currentIndexChanged, this, [this, choice](int index) {
        m_form.invoiceLanguage = invoice_language::fromCode(choice->itemData(index).toString());
        QTimer::singleShot(0, this, [this] { redraw(); });
    });
    row->addWidget(choice, 1);
    layout->addWidget(frame);
}

void SaleScreen::selectCustomer(const std::optional<Customer> &customer)
{
    m_form.setStatePickedValue(customer);
    m_shownCustomerId = customer ? customer->id : std::nullopt;
    redraw();
}

void SaleScreen::drawCustomerCard()
{
    const std::optional<Customer> &chosen = m_form.selectedCustomer;
    const std::optional<qint64> chosenId = chosen ? chosen->id : std::nullopt;
    if (chosenId != m_shownCustomerId && !m_customerSearch->hasFocus()) {
        const QSignalBlocker blocker(m_customerSearch);
        m_customerSearch->setText(chosen ? chosen->name : QString());
        for (QAction *action : m_customerSearch->actions()) {
            if (action->objectName() == QLatin1String("clearCustomerAction"))
                action->setVisible(!m_customerSearch->text().isEmpty());
        }
        m_shownCustomerId = chosenId;
    }
    if (auto *frame = m_customerCard->findChild<QFrame *>(QStringLiteral("customerFrame"))) {
        const QColor border = chosen ? kPurple : kGold;
        frame->setStyleSheet(QStringLiteral("QFrame#customerFrame { border: 1px solid %1; border-radius: 16px; background: %2; }")
                                 .arg(border.name(), dark() ? QStringLiteral("#0B141D") : QStringLiteral("#FFFFFF")));
    }
    if (!chosen)
        m_customerSubtitle->setProducer([] { return tr_(QStringLiteral("فرۆشتنی نەقدی یان دەست بە نووسینی ناوی کڕیار بکە")); });
    else if (!chosen->phone.isEmpty())
        m_customerSubtitle->setProducer([phone = chosen->phone] { return phone; });
    else
        m_customerSubtitle->setProducer([] {
            return pick(QStringLiteral("کڕیار دیاری کراوە"), QStringLiteral("تم اختيار العميل"), QStringLiteral("مشتری انتخاب شد"),
                        QStringLiteral("Customer selected"));
        });

    QVBoxLayout *layout = emptied(m_customerResults);
    const QString text = m_customerSearch->text();
    const QList<Customer> &customers = m_state.customers;
    if (!m_resultsOpen || (text.trimmed().isEmpty() && customers.isEmpty()))
        return;
    auto *panel = framed(m_customerResults, kGrey, 12);
    panel->setObjectName(QStringLiteral("customerResultsPanel"));
    auto *column = new QVBoxLayout(panel);
    const auto row = [this, panel](const QString &name, const std::optional<Customer> &customer, bool checked,
                                   const QString &objectName) {
        auto *button = new QPushButton(panel);
        button->setObjectName(objectName);
        button->setFlat(true);
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(8, 4, 8, 4);
        if (customer) {
            const QString initial = customer->name.isEmpty() ? QStringLiteral("?") : customer->name.left(1);
            auto *avatar = label(initial, button, 9, true, kPurple, false);
            avatar->setFixedSize(28, 28);
            avatar->setAlignment(Qt::AlignCenter);
            line->addWidget(avatar);
        } else {
            line->addWidget(icons::label(glyph::money, kGreen, 18, button));
        }
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(name, button, 10, true, {}, false));
        if (customer && !customer->phone.isEmpty())
            texts->addWidget(latinLabel(customer->phone, button, 8, false, kGrey));
        line->addLayout(texts, 1);
        if (checked)
            line->addWidget(icons::label(icons::glyph::checkCircle, customer ? kPurple : kGreen, 18, button));
        for (QWidget *child : button->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setMinimumHeight(customer && !customer->phone.isEmpty() ? 52 : 40);
        connect(button, &QPushButton::clicked, this, [this, customer] {
            {
                const QSignalBlocker blocker(m_customerSearch);
                m_customerSearch->setText(customer ? customer->name : QString());
                m_customerSearch->setCursorPosition(m_customerSearch->text().size());
            }
            for (QAction *action : m_customerSearch->actions()) {
                if (action->objectName() == QLatin1String("clearCustomerAction"))
                    action->setVisible(!m_customerSearch->text().isEmpty());
            }
            m_resultsOpen = false;
            m_customerSearch->clearFocus();
            selectCustomer(customer);
        });
        return button;
    };
    column->addWidget(row(QStringLiteral("Cash Customer • کڕیاری نەقدی"), std::nullopt, !m_form.selectedCustomer, QStringLiteral("cashCustomerRow")));
    const QList<Customer> matches = sale_rules::matchCustomers(customers, text);
    auto *list = new QWidget(panel);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    for (const Customer &customer : matches) {
        const bool checked = chosen && chosen->id && chosen->id == customer.id;
        listLayout->addWidget(row(customer.name, customer, checked, QStringLiteral("customerRow_%1").arg(customer.id.value_or(0))));
    }
    if (!matches.isEmpty()) {
        auto *scroll = new QScrollArea(panel);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(list);
        scroll->setMaximumHeight(290);
        column->addWidget(scroll);
    } else {
        delete list;
        if (!text.trimmed().isEmpty())
            column->addWidget(label(tr_(QStringLiteral("هیچ کڕیارێک بەم ناوە نەدۆزرایەوە")), panel, 9, false, kGrey));
    }
    layout->addWidget(panel);
}

void SaleScreen::drawStatusStrip()
{
    QVBoxLayout *layout = emptied(m_strip);
    auto *frame = framed(m_strip, kGrey, 14);
    auto *row = new QHBoxLayout(frame);
    const auto metric = [frame, row](char16_t icon, const QString &labelText, const QString &value, const QColor &color, bool end,
                                     const char *name) {
        auto *box = new QWidget(frame);
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(icons::label(icon, color, 20, box));
        auto *texts = new QVBoxLayout;
        auto *title = label(labelText, box, 8, false, kGrey, false);
        title->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        auto *shown = label(value, box, 10, true, color, false);
        shown->setObjectName(QString::fromLatin1(name) + QStringLiteral("Value"));
        if (end) {
            title->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            shown->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        }
        texts->addWidget(title);
        texts->addWidget(shown);
        line->addLayout(texts, 1);
        row->addWidget(box, end ? 1 : 0);
    };
    const auto divider = [frame, row] {
        auto *line = new QFrame(frame);
        line->setFrameShape(QFrame::VLine);
        line->setStyleSheet(QStringLiteral("color: rgba(124,135,153,80);"));
        row->addWidget(line);
    };
    metric(icons::glyph::shoppingBag, QString::number(m_form.cart.size()) + QLatin1Char(' ') + tr_(QStringLiteral("کاڵا")),
           m_form.moneyText(m_form.subtotal()), kBlue, false, "stripItems");
    divider();
    metric(icons::glyph::wallet, tr_(QStringLiteral("پارەدان")), m_form.paymentMethod, kPurple, false, "stripMethod");
    divider();
    if (m_form.due() > 0)
        metric(glyph::pendingTask, tr_(QStringLiteral("ماوە")), m_form.moneyText(m_form.due()), kOrange, true, "stripStatus");
    else
        metric(icons::glyph::verified, tr_(QStringLiteral("دۆخ")), tr_(QStringLiteral("تەواو پارەدراوە")), kGreen, true, "stripStatus");
    layout->addWidget(frame);
}

void SaleScreen::drawProgress()
{
    QVBoxLayout *layout = emptied(m_progress);
    auto *frame = framed(m_progress, kGrey, 14);
    auto *row = new QHBoxLayout(frame);
    const bool paymentDone = m_form.total() > 0 && m_form.paid() >= m_form.total();
    const struct
    {
        const char *name;
        QString label;
        char16_t icon;
        bool done;
    } steps[] = {
        {"customer", tr_(QStringLiteral("کڕیار")), icons::glyph::person, m_form.selectedCustomer.has_value()},
        {"items", tr_(QStringLiteral("کاڵا")), glyph::box, !m_form.cart.isEmpty()},
        {"payment", tr_(QStringLiteral("پارەدان")), glyph::money, paymentDone},
    };
    bool first = true;
    for (const auto &step : steps) {
        if (!first) {
            auto *connector = new QFrame(frame);
            connector->setFixedSize(18, 2);
            connector->setStyleSheet(QStringLiteral("background: rgba(124,135,153,110);"));
            row->addWidget(connector);
        }
        first = false;
        auto *box = new QWidget(frame);
        box->setObjectName(QStringLiteral("progressStep_") + QString::fromLatin1(step.name));
        box->setProperty("done", step.done);
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        const QColor color = step.done ? kGreen : kGrey;
        line->addWidget(icons::label(step.done ? icons::glyph::checkCircle : step.icon, color, 18, box));
        line->addWidget(label(step.label, box, 9, step.done, color, false));
        row->addWidget(box);
    }
    row->addStretch(1);
    auto *status = label(paymentDone ? tr_(QStringLiteral("تەواو")) : tr_(QStringLiteral("ئامادەیە")), frame, 9, true,
                         paymentDone ? kGreen : kGold, false);
    status->setObjectName(QStringLiteral("progressStatus"));
    row->addWidget(status);
    layout->addWidget(frame);
}

void SaleScreen::drawGroups()
{
    QVBoxLayout *layout = emptied(m_groups);
    auto *caption = new QHBoxLayout;
    caption->addWidget(label(tr_(QStringLiteral("گرووپی کاڵا بۆ ئەم وەسڵە")), m_groups, 8.5, true, kGrey), 1);
    caption->addWidget(label(tr_(QStringLiteral("فلتەری خێرا")), m_groups, 8, false, kGold, false));
    auto *captionBox = new QWidget(m_groups);
    captionBox->setLayout(caption);
    caption->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(captionBox);
    auto *strip = new QScrollArea(m_groups);
    strip->setFixedHeight(40);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *chips = new QWidget;
    auto *row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    QStringList names = {SaleScreenState::kAllGroups};
    names += SaleScreenState::groupNames(m_state.products);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        const bool selected = name == m_form.selectedGroup;
        auto *chip = new QPushButton(i == 0 ? tr_(name) : name, chips);
        chip->setObjectName(QStringLiteral("groupChip_%1").arg(i));
        chip->setProperty("group", name);
        chip->setFixedHeight(34);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: #111; border-radius: 12px; padding: 4px 12px; font-weight: bold; }")
                                           .arg(kOrange.name())
                                     : QStringLiteral("QPushButton { border: 1px solid rgba(124,135,153,110); border-radius: 12px; padding: 4px 12px; }"));
        connect(chip, &QPushButton::clicked, this, [this, name] {
            m_form.selectedGroup = name;
            redraw();
        });
        row->addWidget(chip);
    }
    row->addStretch(1);
    strip->setWidget(chips);
    layout->addWidget(strip);
}

void SaleScreen::drawProductList(bool force)
{
    const QList<Product> listed = m_form.filteredProducts(m_state.products);
    QString signature = m_form.invoiceCurrency + QLatin1Char('|') + QString::number(m_form.conversionRate(), 'g', 17)
                        + QLatin1Char('|') + ZeltoI18n::language();
    for (const Product &product : listed)
        signature += QLatin1Char('|') + QString::number(product.id.value_or(-1)) + QLatin1Char(':')
                     + QString::number(product.stock, 'g', 17) + QLatin1Char(':') + QString::number(product.salePrice, 'g', 17)
                     + product.name;
    if (!force && signature == m_productSignature)
        return;
    m_productSignature = signature;
    m_listedProducts = listed;
    QVBoxLayout *layout = emptied(m_productBox);
    m_productScroll = nullptr;
    m_productRows = nullptr;
    m_builtRows = 0;
    if (listed.isEmpty()) {
        auto *empty = new QWidget(m_productBox);
        empty->setObjectName(QStringLiteral("productsEmpty"));
        empty->setFixedHeight(120);
        auto *column = new QVBoxLayout(empty);
        column->addWidget(icons::label(icons::glyph::searchOff, kGrey, 30, empty), 0, Qt::AlignHCenter);
        column->addWidget(label(tr_(QStringLiteral("هیچ کاڵایەک نەدۆزرایەوە")), empty, 10, true, kGrey), 0, Qt::AlignHCenter);
        layout->addWidget(empty);
        return;
    }
    const int n = int(std::min<qsizetype>(listed.size(), 7));
    const int height = std::clamp(n * 70 + (n - 1), 80, 496);
    m_productScroll = new QScrollArea(m_productBox);
    m_productScroll->setObjectName(QStringLiteral("productScroll"));
    m_productScroll->setFixedHeight(height);
    m_productScroll->setFrameShape(QFrame::NoFrame);
    m_productScroll->setWidgetResizable(true);
    m_productScroll->setVerticalScrollBarPolicy(listed.size() > 7 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    auto *rows = new QWidget;
    m_productRows = new QVBoxLayout(rows);
    m_productRows->setContentsMargins(0, 0, 0, 0);
    m_productRows->setSpacing(0);
    m_productRows->addStretch(1);
    m_productScroll->setWidget(rows);
    // Rows are made as they scroll into view, a page at a time.
    connect(m_productScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_productScroll && value >= m_productScroll->verticalScrollBar()->maximum() - 140)
            appendProductRows(m_builtRows + 30);
    });
    layout->addWidget(m_productScroll);
    appendProductRows(30);
}

void SaleScreen::appendProductRows(int upTo)
{
    if (!m_productRows)
        return;
    const int end = int(std::min<qsizetype>(upTo, m_listedProducts.size()));
    QWidget *parent = m_productRows->parentWidget();
    for (int i = m_builtRows; i < end; ++i) {
        const Product product = m_listedProducts.at(i);
        const bool inStock = product.stock > 0;
        const QString id = QString::number(product.id.value_or(-1));
        if (i > 0) {
            auto *divider = new QFrame(parent);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: rgba(124,135,153,60); margin-left: 70px; margin-right: 10px;"));
            m_productRows->insertWidget(m_productRows->count() - 1, divider);
        }
        auto *row = new QPushButton(parent);
        row->setObjectName(QStringLiteral("productRow_") + id);
        row->setFlat(true);
        row->setFixedHeight(70);
        row->setProperty("inStock", inStock);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(6, 6, 6, 6);
        const QColor frameColor = inStock ? kOrange : kRed;
        auto *photo = sale_sheets::productPhoto(product.imagePath, frameColor, true, 52, 18, row);
        photo->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 10px;").arg(frameColor.name()));
        line->addWidget(photo);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *first = new QHBoxLayout;
        auto *name = label(product.name, row, 10, true, {}, false);
        first->addWidget(name, 1);
        auto *badge = inStock ? label(format::money(product.stock) + QLatin1Char(' ') + tr_(product.unitLabel), row, 8, true, kGreen, false)
                              : label(tr_(QStringLiteral("ناماوە")), row, 8, true, kRed, false);
        badge->setObjectName(QStringLiteral("stockBadge"));
        first->addWidget(badge);
        texts->addLayout(first);
        QStringList second;
        const QStringList groups = product.allGroups();
        if (!groups.isEmpty())
            second << groups.join(QStringLiteral(" • ")) << QStringLiteral("•");
        second << product.sku;
        texts->addWidget(label(second.join(QLatin1Char(' ')), row, 8, false, kGrey, false));
        if (!product.description.trimmed().isEmpty())
            texts->addWidget(label(product.description.trimmed(), row, 8, false, kGrey, false));
        line->addLayout(texts, 1);
        auto *end = new QVBoxLayout;
        auto *price = label(m_form.moneyText(product.salePrice), row, 9, true, inStock ? kOrange : kGrey, false);
        price->setObjectName(QStringLiteral("productPrice"));
        price->setMaximumWidth(126);
        end->addWidget(price, 0, Qt::AlignTrailing);
        auto *actions = new QHBoxLayout;
        auto *zoom = iconButton(glyph::zoom, kGrey, QString(), "productZoom", row);
        zoom->setObjectName(QStringLiteral("productZoom_") + id);
        zoom->setFixedSize(26, 26);
        connect(zoom, &QPushButton::clicked, this, [this, product] { _previewProduct(product); });
        actions->addWidget(zoom);
        actions->addWidget(icons::label(inStock ? glyph::add : glyph::block, inStock ? kGreen : kRed, 20, row));
        end->addLayout(actions);
        line->addLayout(end);
        for (QWidget *child : row->findChildren<QWidget *>()) {
            if (child != zoom)
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        connect(row, &QPushButton::clicked, this, [this, product, inStock] {
            if (inStock)
                addProduct(product);
        });
        m_productRows->insertWidget(m_productRows->count() - 1, row);
    }
    m_builtRows = std::max(m_builtRows, end);
}

void SaleScreen::drawCart()
{
    {
        QVBoxLayout *pill = emptied(m_cartPill);
        auto *box = new QLabel(m_cartPill);
        box->setObjectName(QStringLiteral("cartPillText"));
        box->setText(QString::number(m_form.cart.size()) + QStringLiteral(" ITEM\n") + m_form.moneyText(m_form.total()));
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(QStringLiteral("color: %1; background: rgba(216,163,62,30); border-radius: 12px; padding: 4px 10px; font-weight: bold;")
                               .arg(kGold.name()));
        pill->addWidget(box);
    }
    QVBoxLayout *layout = emptied(m_cart);
    if (m_form.cart.isEmpty()) {
        auto *empty = new QWidget(m_cart);
        empty->setObjectName(QStringLiteral("cartEmpty"));
        auto *column = new QVBoxLayout(empty);
        column->addWidget(icons::label(glyph::cart, kGrey, 30, empty), 0, Qt::AlignHCenter);
        column->addWidget(label(tr_(QStringLiteral("بەرهەمێک زیاد بکە بۆ وەسڵ")), empty, 10, true, kGrey), 0, Qt::AlignHCenter);
        layout->addWidget(empty);
        return;
    }
    const int count = int(m_form.cart.size());
    for (int i = 0; i < count; ++i) {
        const SaleItem line = m_form.cart.at(i);
        auto *frame = framed(m_cart, kGold, 14);
        frame->setObjectName(QStringLiteral("cartCard_%1").arg(i));
        auto *column = new QVBoxLayout(frame);
        auto *row = new QHBoxLayout;
        auto *photo = sale_sheets::productPhoto(line.product.imagePath, kGold, true, 42, 18, frame);
        row->addWidget(photo);
        auto *middle = new QVBoxLayout;
        auto *name = new Text(line.product.name, frame);
        name->setElided(true);
        middle->addWidget(name);
        const bool overridden = SaleScreenState::isPriceOverridden(line);
        auto *priceChip = new QPushButton(icons::icon(glyph::priceTag, kGold, 16),
                                          m_form.moneyText(line.unitPrice) + QStringLiteral("  ✎"), frame);
        priceChip->setObjectName(QStringLiteral("priceChip_%1").arg(i));
        priceChip->setProperty("overridden", overridden);
        priceChip->setStyleSheet(overridden ? QStringLiteral("QPushButton { background: rgba(243,155,50,45); border-radius: 8px; padding: 3px 8px; }")
                                            : QStringLiteral("QPushButton { border: 1px solid rgba(124,135,153,90); border-radius: 8px; padding: 3px 8px; }"));
        connect(priceChip, &QPushButton::clicked, this, [this, i] { _editItemPrice(i); });
        middle->addWidget(priceChip, 0, Qt::AlignLeading);
        if (overridden) {
            auto *base = label(tr_(QStringLiteral("سەرەکی:")) + QLatin1Char(' ') + m_form.moneyText(SaleScreenState::catalogueUnitPrice(line)),
                               frame, 8, false, kGrey, false);
            base->setObjectName(QStringLiteral("basePrice_%1").arg(i));
            QFont font = base->font();
            font.setStrikeOut(true);
            base->setFont(font);
            middle->addWidget(base);
        }
        auto *qtyRow = new QHBoxLayout;
        const auto qtyButton = [frame](char16_t icon, bool highlighted, const QString &name) {
            auto *button = new QPushButton(frame);
            button->setObjectName(name);
            button->setIcon(icons::icon(icon, highlighted ? QColor(0x11, 0x11, 0x11) : kGrey, 16));
            button->setFixedSize(27, 27);
            button->setStyleSheet(highlighted ? QStringLiteral("QPushButton { background: %1; border-radius: 6px; }").arg(kGold.name())
                                              : QStringLiteral("QPushButton { border: 1px solid rgba(124,135,153,110); border-radius: 6px; }"));
            return button;
        };
        auto *decrease = qtyButton(glyph::remove, false, QStringLiteral("decrease_%1").arg(i));
        connect(decrease, &QPushButton::clicked, this, [this, i] { changeQty(i, -1); });
        qtyRow->addWidget(decrease);
        auto *qtyChip = new QPushButton(format::money(line.qty) + QLatin1Char(' ') + tr_(line.effectiveUnitLabel()) + QStringLiteral("  ✎"), frame);
        qtyChip->setObjectName(QStringLiteral("qtyChip_%1").arg(i));
        qtyChip->setToolTip(tr_(QStringLiteral("کلیک بکە بۆ نووسینی ژمارەی دڵخواز")));
        connect(qtyChip, &QPushButton::clicked, this, [this, i] { _editItemQuantity(i); });
        qtyRow->addWidget(qtyChip);
        auto *increase = qtyButton(glyph::add, true, QStringLiteral("increase_%1").arg(i));
        connect(increase, &QPushButton::clicked, this, [this, i] { changeQty(i, 1); });
        qtyRow->addWidget(increase);
        qtyRow->addStretch(1);
        middle->addLayout(qtyRow);
        row->addLayout(middle, 1);

        auto *order = new QVBoxLayout;
        auto *arrows = new QHBoxLayout;
        auto *upButton = iconButton(glyph::up, kGrey, tr_(QStringLiteral("بۆ سەرەوە")), "moveUp", frame);
        upButton->setObjectName(QStringLiteral("moveUp_%1").arg(i));
        upButton->setEnabled(i > 0);
        connect(upButton, &QPushButton::clicked, this, [this, i] {
            m_form.moveLineUp(i);
            redraw();
        });
        auto *downButton = iconButton(glyph::down, kGrey, tr_(QStringLiteral("بۆ خوارەوە")), "moveDown", frame);
        downButton->setObjectName(QStringLiteral("moveDown_%1").arg(i));
        downButton->setEnabled(i + 1 < count);
        connect(downButton, &QPushButton::clicked, this, [this, i] {
            m_form.moveLineDown(i);
            redraw();
        });
        arrows->addWidget(upButton);
        arrows->addWidget(downButton);
        order->addLayout(arrows);
        auto *menuButton = new QToolButton(frame);
        menuButton->setObjectName(QStringLiteral("orderMenu_%1").arg(i));
        menuButton->setIcon(icons::icon(glyph::more, kGrey, 18));
        menuButton->setToolTip(tr_(QStringLiteral("ڕێکخستنی شوێنی کاڵا")));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(menuButton);
        QAction *top = menu->addAction(tr_(QStringLiteral("بیبە بۆ یەکەم")));
        top->setData(QStringLiteral("top"));
        top->setEnabled(i > 0);
        connect(top, &QAction::triggered, this, [this, i] {
            m_form.moveLineToTop(i);
            redraw();
        });
        QAction *bottom = menu->addAction(tr_(QStringLiteral("بیبە بۆ کۆتایی")));
        bottom->setData(QStringLiteral("bottom"));
        bottom->setEnabled(i + 1 < count);
        connect(bottom, &QAction::triggered, this, [this, i] {
            m_form.moveLineToEnd(i);
            redraw();
        });
        menuButton->setMenu(menu);
        order->addWidget(menuButton, 0, Qt::AlignHCenter);
        row->addLayout(order);

        auto *end = new QVBoxLayout;
        auto *removeButton = iconButton(glyph::trash, kRed, tr_(QStringLiteral("سڕینەوە")), "remove", frame);
        removeButton->setObjectName(QStringLiteral("remove_%1").arg(i));
        connect(removeButton, &QPushButton::clicked, this, [this, i] {
            m_form.removeLineAt(i);
            redraw();
        });
        end->addWidget(removeButton, 0, Qt::AlignTrailing);
        auto *lineTotal = label(format::money(m_form.displayAmount(line.unitPrice * line.qty)) + QLatin1Char('\n') + m_form.invoiceCurrency,
                                frame, 10, true, kOrange, false);
        lineTotal->setObjectName(QStringLiteral("lineTotal_%1").arg(i));
        lineTotal->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        end->addWidget(lineTotal);
        row->addLayout(end);
        column->addLayout(row);

        if (line.product.warrantyEnabled) {
            const qint64 units = std::llround(line.qty);
            const bool complete = line.serialNumbers.size() == units;
            auto *strip = new QPushButton(frame);
            strip->setObjectName(QStringLiteral("serialStrip_%1").arg(i));
            const QColor tint = complete ? kGreen : kOrange;
            strip->setStyleSheet(QStringLiteral("QPushButton { background: rgba(%1,%2,%3,35); border-radius: 10px; text-align: left; }")
                                     .arg(tint.red())
                                     .arg(tint.green())
                                     .arg(tint.blue()));
            auto *stripRow = new QHBoxLayout(strip);
            stripRow->addWidget(icons::label(glyph::fingerprint, tint, 20, strip));
            auto *texts = new QVBoxLayout;
            texts->addWidget(label(tr_(QStringLiteral("سریاڵ و ضمانی ئەم کاڵایە")), strip, 9, true, {}, false));
            texts->addWidget(label(line.serialNumbers.isEmpty()
                                       ? tr_(QStringLiteral("ئارەزوومەندانە — کلیک بکە بۆ داخڵکردنی سریاڵ و چالاککردنی ضمان"))
                                       : line.serialNumbers.join(QStringLiteral("  •  ")),
                                   strip, 8, false, kGrey, false));
            stripRow->addLayout(texts, 1);
            auto *counter = latinLabel(QStringLiteral("%1/%2").arg(line.serialNumbers.size()).arg(units), strip, 9, true, tint);
            counter->setObjectName(QStringLiteral("serialCounter_%1").arg(i));
            stripRow->addWidget(counter);
            strip->setMinimumHeight(52);
            for (QWidget *child : strip->findChildren<QWidget *>())
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            connect(strip, &QPushButton::clicked, this, [this, i] { _editItemSerials(i); });
            column->addWidget(strip);
        }
        layout->addWidget(frame);
    }
}

void SaleScreen::drawPaymentTiles()
{
    QVBoxLayout *layout = emptied(m_paymentTiles);
    layout->addWidget(label(tr_(QStringLiteral("ڕێگای پارەدان")), m_paymentTiles, 9, true, kGrey));
    auto *row = new QHBoxLayout;
    for (const PaymentOption &option : paymentOptions()) {
        const bool chosen = option.value == m_form.paymentMethod;
        auto *tile = new QPushButton(icons::icon(option.icon, chosen ? option.color : kGrey, 20), tr_(option.label), m_paymentTiles);
        tile->setObjectName(QStringLiteral("paymentTile_") + option.value);
        tile->setProperty("chosen", chosen);
        tile->setMinimumHeight(44);
        tile->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: rgba(%1,%2,%3,40); border: 2px solid %4; border-radius: 12px; font-weight: bold; }")
                                         .arg(option.color.red())
                                         .arg(option.color.green())
                                         .arg(option.color.blue())
                                         .arg(option.color.name())
                                   : QStringLiteral("QPushButton { background: rgba(124,135,153,25); color: #7C8799; border: 1px solid rgba(124,135,153,70);"
                                                    " border-radius: 12px; }"));
        const QString value = option.value;
        connect(tile, &QPushButton::clicked, this, [this, value] {
            m_form.paymentMethod = value;
            redraw();
        });
        row->addWidget(tile, 1);
    }
    layout->addLayout(row);
}

void SaleScreen::drawWalletPicker()
{
    QVBoxLayout *layout = emptied(m_wallet);
    const bool received = m_form.paid() > 0;
    auto *box = new QWidget(m_wallet);
    box->setObjectName(QStringLiteral("walletBox"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QString title = received ? pick(QStringLiteral("والێتی وەرگرتنی پارە"), QStringLiteral("محفظة استلام الدفعة"),
                                          QStringLiteral("کیف پول دریافت وجه"), QStringLiteral("Receiving Wallet"))
                                   : pick(QStringLiteral("والێت (کاتێک پارە وەردەگریت چالاک دەبێت)"), QStringLiteral("المحفظة (تُفعّل عند استلام دفعة)"),
                                          QStringLiteral("کیف پول (هنگام دریافت وجه فعال می\u200Cشود)"),
                                          QStringLiteral("Wallet (enabled when a payment is collected)"));
    const QString help = received ? pick(QStringLiteral("بڕی وەرگیراو بە ڕاستەوخۆ زیاد دەکرێت بۆ ئەم والێتە."),
                                         QStringLiteral("سيُضاف المبلغ المستلم مباشرةً إلى هذه المحفظة."),
                                         QStringLiteral("مبلغ دریافت\u200Cشده مستقیماً به این کیف پول افزوده می\u200Cشود."),
                                         QStringLiteral("The collected amount will be credited directly to this wallet."))
                                  : pick(QStringLiteral("وەسڵەکە قەرزە؛ هیچ پارەیەک بۆ والێت زیاد ناکرێت."),
                                         QStringLiteral("الفاتورة آجلة؛ لن يُضاف أي مبلغ إلى المحفظة."),
                                         QStringLiteral("فاکتور نسیه است؛ هیچ مبلغی به کیف پول افزوده نمی\u200Cشود."),
                                         QStringLiteral("This invoice is on credit; no amount will be credited to a wallet."));
    auto *titleLabel = label(title, box, 9, true, kGrey);
    titleLabel->setObjectName(QStringLiteral("walletLabel"));
    column->addWidget(titleLabel);
    auto *choice = new QComboBox(box);
    choice->setObjectName(QStringLiteral("walletChoice"));
    for (const WalletAccount &wallet : m_form.invoiceWallets())
        choice->addItem(icons::icon(icons::glyph::wallet, kGold, 18), wallet.name + QStringLiteral(" • ") + wallet.currency, *wallet.id);
    const std::optional<qint64> shown = m_form.effectiveWalletId();
    choice->setCurrentIndex(shown ? choice->findData(*shown) : -1);
    choice->setEnabled(received && choice->count() > 0);
    connect(choice, &QComboBox::activated, this, [this, choice](int index) {
        m_form.storeWalletChoice(choice->itemData(index).toLongLong());
        QTimer::singleShot(0, this, [this] { redraw(); });
    });
    column->addWidget(choice);
    auto *helpLabel = label(help, box, 8, false, kGrey);
    helpLabel->setObjectName(QStringLiteral("walletHelp"));
    column->addWidget(helpLabel);
    if (!received) {
        auto *effect = new QGraphicsOpacityEffect(box);
        effect->setOpacity(0.55);
        box->setGraphicsEffect(effect);
    }
    layout->addWidget(box);
}

void SaleScreen::drawSummary()
{
    QVBoxLayout *layout = emptied(m_summary);
    auto *frame = new QFrame(m_summary);
    frame->setObjectName(QStringLiteral("summaryFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#summaryFrame { border: 1px solid rgba(216,163,62,120); border-radius: 16px;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(216,163,62,40), stop:1 rgba(216,163,62,8)); }"));
    auto *column = new QVBoxLayout(frame);
    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(icons::glyph::receiptLong, kGold, 20, frame));
    heading->addWidget(label(tr_(QStringLiteral("پوختەی کۆتایی وەسڵ")), frame, 11, true), 1);
    heading->addWidget(latinLabel(QStringLiteral("LIVE"), frame, 7, true, kGreen));
    column->addLayout(heading);
    const auto line = [this, frame, column](const QString &labelText, double baseAmount, bool emphasised, const QColor &color,
                                            const char *name) {
        auto *row = new QHBoxLayout;
        auto *title = label(labelText, frame, emphasised ? 11 : 10, emphasised, color, false);
        row->addWidget(title, 1);
        auto *amount = latinLabel(m_form.moneyText(baseAmount), frame, emphasised ? 11 : 10, true, color);
        amount->setObjectName(QString::fromLatin1(name));
        QFont font = amount->font();
        font.setWeight(emphasised ? QFont::Black : QFont::DemiBold);
        amount->setFont(font);
        row->addWidget(amount);
        column->addLayout(row);
    };
    line(tr_(QStringLiteral("کۆی کاڵاکان")), m_form.subtotal(), false, {}, "summarySubtotal");
    line(tr_(QStringLiteral("داشکاندن")), m_form.discount(), false, {}, "summaryDiscount");
    line(tr_(QStringLiteral("باج")), m_form.tax(), false, {}, "summaryTax");
    auto *divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    line(tr_(QStringLiteral("کۆی گشتی")), m_form.total(), true, {}, "summaryTotal");
    line(tr_(QStringLiteral("ماوەی پارەدان")), m_form.due(), true, kRed, "summaryDue");
    layout->addWidget(frame);
}

void SaleScreen::drawCheckoutButton()
{
    m_checkout->setEnabled(!m_form.cart.isEmpty() && !m_form.checkoutRunning);
    if (m_form.checkoutRunning) {
        m_checkout->setIcon(icons::icon(icons::glyph::sync, QColor(0x11, 0x11, 0x11), 20));
        m_checkout->setText(tr_(QStringLiteral("فاکتوورەکە دروست دەکرێت...")));
    } else {
        m_checkout->setIcon(icons::icon(icons::glyph::receiptLong, QColor(0x11, 0x11, 0x11), 20));
        m_checkout->setText(tr_(QStringLiteral("تەواوکردن و دروستکردنی PDF")));
    }
}

// ---- Cart actions ----

void SaleScreen::addProduct(const Product &product)
{
    if (!(product.stock > 0)) {
        showMessage(tr_(QStringLiteral("ئەم بەرهەمە لە کۆگا نەماوە")));
        return;
    }
    SaleScreenState::UnitChoice unit = SaleScreenState::baseUnitOf(product);
    if (SaleScreenState::asksUnit(product)) {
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
    const SaleItem line = m_form.cart.at(index);
    QPointer<SaleScreen> guard(this);
    const std::optional<double> typed = sale_sheets::editQuantity(this, line);
    if (!guard || !typed || !(*typed > 0))
        return;
    double value = *typed;
    if (line.product.warrantyEnabled)
        value = std::round(value);
    if (!m_form.fitsStock(line, value)) {
        const double factor = line.unitFactor > 0 ? line.unitFactor : 1;
        const QString name = line.product.name;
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
    const double basePrice = *entered * m_form.conversionRate();
    m_form.setLinePrice(index, basePrice);
    redraw();
    const QString name = line.product.name;
    const QString lang = m_state.language();
    const bool restored = std::abs(basePrice - SaleScreenState::catalogueUnitPrice(line)) <= 1e-6;
    showMessage(restored ? ZeltoI18n::pick(QStringLiteral("نرخی ") + name + QStringLiteral(" گەڕایەوە بۆ نرخی سەرەکی."),
                                           QStringLiteral("أُعيد سعر ") + name + QStringLiteral(" إلى السعر الأساسي."),
                                           QStringLiteral("قیمت ") + name + QStringLiteral(" به قیمت پایه بازگشت."),
                                           name + QStringLiteral(" was restored to its base price."), {}, lang)
                         : ZeltoI18n::pick(QStringLiteral("نرخی ") + name + QStringLiteral(" بۆ ئەم وەسڵە نوێ کرایەوە."),
                                           QStringLiteral("تم تحديث سعر ") + name + QStringLiteral(" لهذه الفاتورة."),
                                           QStringLiteral("قیمت ") + name + QStringLiteral(" برای این فاکتور به\u200Cروزرسانی شد."),
                                           name + QStringLiteral(" was updated for this invoice."), {}, lang));
}

void SaleScreen::_editItemSerials(int index)
{
    if (index < 0 || index >= m_form.cart.size())
        return;
    const SaleItem line = m_form.cart.at(index);
    if (!line.product.warrantyEnabled)
        return;
    const qint64 units = std::llround(line.qty);
    if (units < 1 || line.qty != double(units)) {
        showMessage(tr_(QStringLiteral("کاڵای ضماندار دەبێت بە دانەی تەواو بفرۆشرێت.")));
        return;
    }
    QPointer<SaleScreen> guard(this);
    const std::optional<QStringList> serials =
        sale_sheets::enterSerials(this, m_state, line.product, int(units), line.serialNumbers, confirmManager);
    if (!guard || !serials)
        return;
    m_form.setLineSerials(index, *serials);
    redraw();
}

bool SaleScreen::defaultManagerCheck()
{
    const auto isSet = [this](const char *key) { return !m_state.database.getSetting(QString::fromLatin1(key)).isEmpty(); };
    if (!isSet("manager_finance_pin_hash") && !isSet("manager_finance_pin") && !isSet("pin_hash"))
        return true;
    bool ok = false;
    const QString pin = QInputDialog::getText(this, tr_(QStringLiteral("چاککردنەوەی بەستنی سریاڵ")), tr_(QStringLiteral("PIN ی بەڕێوەبەر")),
                                              QLineEdit::Password, QString(), &ok);
    return ok && m_state.verifySecurityPin(pin, /*manager=*/true);
}

// ---- Customer ----

void SaleScreen::addCustomerFromSale()
{
    QPointer<SaleScreen> guard(this);
    const std::optional<Customer> entered = sale_sheets::quickCustomer(this);
    if (!guard || !entered)
        return;
    try {
        const qint64 id = m_state.database.addCustomer(*entered);
        m_state.reload();
        if (!guard)
            return;
        Customer chosen = *entered;
        chosen.id = id;
        for (const Customer &customer : m_state.customers) {
            if (customer.id == id)
                chosen = customer;
        }
        m_form.setStatePickedValue(chosen);
        redraw();
        showMessage(chosen.name + QLatin1Char(' ') + tr_(QStringLiteral("بۆ وەسڵەکە هەڵبژێردرا")));
    } catch (const std::exception &error) {
        if (guard)
            showMessage(sale_rules::cleanError(core::errorText(error)));
    }
}

// ---- Checkout ----

QString SaleScreen::_friendlyCheckoutError(const QString &errorText) const
{
    return sale_rules::friendlyCheckoutError(errorText);
}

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
    for (const SaleItem &item : sale.lines)
        document.items.append(pdfLine(item));
    document.language = sale.language;
    document.paymentMethod = sale.paymentMethod;
    document.invoiceDate = core::Clock::now();
    return document;
}

void SaleScreen::checkout()
{
    if (m_form.cart.isEmpty() || m_form.checkoutRunning)
        return;
    refreshEnvironment();
    if (m_form.paid() > 0 && !m_form.effectiveWalletId()) {
        showMessage(pick(QStringLiteral("بۆ پارەی وەرگیراو، سەرەتا صندوق / والێتی هەمان دراو دیاری بکە."),
                         QStringLiteral("للمبلغ المستلم، اختر أولاً صندوقاً أو محفظة بنفس العملة."),
                         QStringLiteral("برای مبلغ دریافتی، ابتدا صندوق یا کیف پول همان ارز را انتخاب کنید."),
                         QStringLiteral("Select an active wallet in the invoice currency before collecting payment.")));
        return;
    }
    m_form.checkoutRunning = true;
    drawCheckoutButton();
    const SaleScreenState::Snapshot sale = m_form.snapshot();
    const std::shared_ptr<bool> alive = m_alive;
    QString number;
    bool saved = false;
    try {
        number = m_state.database.nextDocumentNumber(QStringLiteral("invoice"), QStringLiteral("INV"));
        InvoiceInput input;
        input.currency = sale.currency;
        input.customer = sale.customer;
        input.invoiceNumber = number;
        input.items = sale.lines;
        input.paymentMethod = sale.paymentMethod;
        input.discount = sale.discount;
        input.exchangeRate = sale.exchangeRate;
        input.paid = sale.paid;
        input.taxRate = sale.taxRate;
        input.walletId = sale.walletId;
        m_state.database.createInvoice(input);
        saved = true;
        m_lastInvoiceNumber = number;

        QByteArray bytes;
        QString pdfError;
        try {
            bytes = renderInvoicePdf(invoiceDocument(sale, number));
        } catch (const std::exception &error) {
            pdfError = core::errorText(error);
            bytes.clear();
        }
        try {
            m_state.reload();
        } catch (const std::exception &error) {
            qWarning().noquote() << "ZELTO reload after a sale failed:" << QString::fromUtf8(error.what());
        }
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
        m_form.resetAfterSale();
    } catch (const std::exception &error) {
        if (!*alive)
            return;
        if (!saved) {
            showMessage(pick(QStringLiteral("وەسڵ دروست نەکرا: "), QStringLiteral("لم يتم إنشاء الفاتورة: "), QStringLiteral("فاکتور ایجاد نشد: "),
                             QStringLiteral("Invoice was not created: "))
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
    receipt.paymentMethod = sale.paymentMethod;
    receipt.walletText = sale.paid > 0 ? sale.walletName
                                       : pick(QStringLiteral("پارەی وەرنەگیراوە"), QStringLiteral("لم تُستلم دفعة"),
                                              QStringLiteral("وجهی دریافت نشده است"), QStringLiteral("No payment collected"));
    receipt.total = sale.total / (sale.exchangeRate > 0 ? sale.exchangeRate : 1);
    receipt.lines = sale.lines;
    sale_sheets::receipt(this, receipt);
}

// ---- Scanning and new products ----

void SaleScreen::_handleBarcode(const QString &code)
{
    if (m_form.barcodeBusy)
        return;
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return;
    m_form.barcodeBusy = true;
    const std::optional<Product> product = m_form.productForBarcode(m_state.products, trimmed);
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
    release();
    addProduct(*product);
}

void SaleScreen::showNotFoundBar(const QString &code)
{
    QWidget *window = this->window();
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
    dismiss->setIcon(icons::icon(icons::glyph::close, QColor(0xF4, 0xF7, 0xFA), 18));
    dismiss->setFlat(true);
    row->addWidget(dismiss);
    QPointer<QFrame> guard(bar);
    const auto close = [guard] {
        if (guard) {
            guard->hide();
            guard->deleteLater();
        }
    };
    connect(dismiss, &QPushButton::clicked, bar, close);
    connect(action, &QPushButton::clicked, this, [this, close] {
        close();
        addNewProductFromSale();
    });
    const int width = std::min(620, std::max(260, window->width() - 32));
    bar->setFixedWidth(width);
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
    ProductEditor editor = productEditor ? productEditor : defaultProductEditor();
    if (!editor)
        editor = [](QWidget *context, AppState &state, const QStringList &names) { return sale_sheets::quickProduct(context, state, names); };
    QPointer<SaleScreen> guard(this);
    const std::optional<Product> product = editor(this, m_state, groups);
    if (!guard || !product)
        return;
    {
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
