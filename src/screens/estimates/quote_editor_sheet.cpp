#include "screens/estimates/quote_editor_sheet.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/common/starting_currency.h"
#include "screens/customers/quick_customer_sheet.h"
#include "screens/customers/sheet_kit.h"
#include "screens/estimates/quote_line_editor.h"
#include "services/database/database_service.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace sheet_kit;
using namespace quote_rules;

namespace {

QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

QFrame *panel(QWidget *parent, const char *name, const QString &title, const QString &subtitle, QVBoxLayout **body,
              QWidget *trailing = nullptr)
{
    QFrame *frame = card(parent, name, kGold);
    auto *column = new QVBoxLayout(frame);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(title, frame, 11, true));
    titles->addWidget(text(subtitle, frame, 8, false, kGrey));
    head->addLayout(titles, 1);
    if (trailing)
        head->addWidget(trailing, 0, Qt::AlignTop);
    column->addLayout(head);
    *body = column;
    return frame;
}

// The unit sheet of a product with a package unit.
std::optional<std::pair<double, QString>> unitSheet(QWidget *anchor, const Product &product, const QString &currency,
                                                    double rate)
{
    access_kit::BottomSheet sheet(anchor, 560);
    sheet.setObjectName(QStringLiteral("quoteUnitSheet"));
    auto *column = new QVBoxLayout(&sheet);
    column->addWidget(handleBar(&sheet), 0, Qt::AlignHCenter);
    column->addWidget(access_kit::label(product.name, &sheet, 12, true));
    column->addWidget(text(ZELTO_I18N("یەکەی پێشنیاری نرخ هەڵبژێرە"), &sheet, 9, false, kGrey));
    std::optional<std::pair<double, QString>> chosen;
    const auto tile = [&](const char *name, const QString &label, const QString &description, double price, double factor) {
        auto *button = new QPushButton(label + QStringLiteral("  •  ") + description + QStringLiteral("  •  ")
                                           + format::moneyInCurrency(currency, price, rate),
                                       &sheet);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(48);
        QObject::connect(button, &QPushButton::clicked, &sheet, [&sheet, &chosen, factor, label] {
            chosen = std::make_pair(factor, label);
            sheet.accept();
        });
        column->addWidget(button);
    };
    tile("baseUnitTile", product.unitLabel, QStringLiteral("1 ") + product.unitLabel, product.salePrice, 1);
    tile("packageUnitTile", product.packageUnitLabel,
         QStringLiteral("1 ") + product.packageUnitLabel + QStringLiteral(" = ") + format::money(product.packageFactor)
             + QLatin1Char(' ') + product.unitLabel,
         product.salePrice * product.packageFactor, product.packageFactor);
    sheet.exec();
    return chosen;
}

std::optional<QDate> calendarDialog(QWidget *anchor, const QDate &initial, const QDate &first, const QDate &last)
{
    QDialog dialog(anchor ? anchor->window() : nullptr);
    dialog.setObjectName(QStringLiteral("quoteExpiryPicker"));
    auto *column = new QVBoxLayout(&dialog);
    auto *calendar = new QCalendarWidget(&dialog);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

} // namespace

QuoteEditorSheet::QuoteEditorSheet(AppState &state, const std::optional<EstimateRecord> &estimate,
                                   const QList<SaleItem> &lines, QWidget *anchor)
    : BottomSheet(anchor, 1400), m_state(state), m_estimate(estimate), m_editing(estimate.has_value())
{
    setObjectName(QStringLiteral("quoteEditorSheet"));
    setLayoutDirection(ZeltoI18n::isRtl(state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    chooseUnit = [this](const Product &product) { return unitSheet(this, product, m_currency, estimateRate()); };
    pickDate = [this](const QDate &initial, const QDate &first, const QDate &last) {
        return calendarDialog(this, initial, first, last);
    };

    const QDateTime now = core::Clock::now();
    m_validUntil = now.addSecs(604800);
    if (!estimate) {
        // A quotation cannot be priced in a currency without a rate: it would be stored at rate 0.
        m_currency = starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);
        m_rate = format::baseRateForCurrency(m_currency, state.tomanPerUsd, state.usdRate);
    } else {
        m_currency = format::normalizeCurrency(estimate->currency);
        if (m_currency == GlobalMoneyRuntime::baseCurrency())
            m_rate = 1;
        else if (estimate->exchangeRate > 0)
            m_rate = estimate->exchangeRate;
        else
            m_rate = format::baseRateForCurrency(m_currency, state.tomanPerUsd, state.usdRate);
        m_lines = lines;
        m_validUntil = estimate->validUntil;
        for (const Customer &customer : state.customers)
            if (estimate->customerId && customer.id == estimate->customerId) {
                m_customer = customer;
                break;
            }
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 8, 12, 12);
    outer->addWidget(handleBar(this), 0, Qt::AlignHCenter);

    // Header.
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(0xe873, kGold, 28, this));
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(m_editing ? ZELTO_I18N("دەستکاری پێشنیاری نرخ") : ZELTO_I18N("پێشنیاری نرخی نوێ"), this, 14, true));
    if (m_editing)
        titles->addWidget(access_kit::latinLabel(estimate->estimateNo.isEmpty() ? QStringLiteral("Estimate") : estimate->estimateNo,
                                                 this, 9, false, kGrey));
    else
        titles->addWidget(text(ZELTO_I18N("Quotation Builder • وەک POS بەڵام بەبێ کەمکردنەوەی کۆگا"), this, 8.5, false, kGrey));
    header->addLayout(titles, 1);
    m_headerCount = access_kit::label(QString(), this, 10, true, kGold, false);
    m_headerCount->setObjectName(QStringLiteral("quoteHeaderCount"));
    header->addWidget(m_headerCount);
    auto *close = icons::tintedButton(icons::glyph::close, kGrey, tr_(QStringLiteral("داخستن")), this,
                                      QStringLiteral("quoteCloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    outer->addLayout(header);

    // Line panel.
    auto *cartHolder = new QWidget(this);
    QVBoxLayout *cartBody = nullptr;
    QFrame *cartPanel = panel(cartHolder, "quoteCartPanel", ZELTO_I18N("کاڵاکانی پێشنیار"), QString(), &cartBody);
    m_cartSubtitle = access_kit::label(QString(), cartPanel, 8, false, kGrey);
    cartBody->addWidget(m_cartSubtitle);
    auto *cartList = new QWidget(cartPanel);
    m_cart = new QVBoxLayout(cartList);
    m_cart->setContentsMargins(0, 0, 0, 0);
    cartBody->addWidget(cartList);

    m_save = iconButton(m_editing ? ZELTO_I18N("گۆڕانکارییەکان پاشەکەوت بکە") : ZELTO_I18N("پێشنیاری نرخ پاشەکەوت بکە"), glyph::save,
                        this, true);
    m_save->setObjectName(QStringLiteral("saveQuoteButton"));
    m_save->setMinimumHeight(54);
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &QuoteEditorSheet::_save);

    auto *left = new QWidget(this);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->addWidget(customerPanel());
    leftColumn->addWidget(cataloguePanel());
    auto *right = new QWidget(this);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->addWidget(cartPanel);
    rightColumn->addWidget(commercialPanel());
    rightColumn->addWidget(m_save);
    const bool wide = anchor && anchor->window()->width() >= 960;
    if (wide) {
        leftColumn->addStretch(1);
        rightColumn->addStretch(1);
        auto *row = new QHBoxLayout;
        row->addWidget(scrolling(left, this), 6);
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::VLine);
        row->addWidget(divider);
        row->addWidget(scrolling(right, this), 5);
        outer->addLayout(row, 1);
    } else {
        auto *one = new QWidget(this);
        auto *oneColumn = new QVBoxLayout(one);
        oneColumn->addWidget(left);
        oneColumn->addWidget(right);
        oneColumn->addStretch(1);
        outer->addWidget(scrolling(one, this), 1);
    }
    if (anchor)
        resize(std::min(1400, anchor->window()->width()), int(anchor->window()->height() * 0.96));
    rebuildCart();
    refreshCurrency();
    alignToReadingSide(this);
}

QWidget *QuoteEditorSheet::customerPanel()
{
    auto *quick = icons::tintedButton(glyph::personAdd, kGold, tr_(QStringLiteral("کڕیاری نوێ")), this,
                                      QStringLiteral("quickCustomerButton"));
    connect(quick, &QPushButton::clicked, this, &QuoteEditorSheet::_quickCustomer);
    QVBoxLayout *body = nullptr;
    QFrame *frame = panel(this, "quoteCustomerPanel", ZELTO_I18N("زانیاری کڕیار"),
                          ZELTO_I18N("کڕیار هەڵبژێرە یان زانیارییەکان بەدەستی بنووسە"), &body, quick);
    m_customerSearch = lineField(body, frame, "quoteCustomerSearch", ZELTO_I18N("گەڕان بە ناوی کڕیار یان ژمارەی مۆبایل"),
                                 m_customer ? customerDisplay(*m_customer) : QString(),
                                 tr_(QStringLiteral("ناو یان ژمارەی مۆبایل بنووسە...")));
    m_customerSearch->setClearButtonEnabled(true);
    m_customerResults = new QListWidget(frame);
    m_customerResults->setObjectName(QStringLiteral("quoteCustomerResults"));
    m_customerResults->setMaximumHeight(320);
    m_customerResults->hide();
    body->addWidget(m_customerResults);
    connect(m_customerSearch, &QLineEdit::textEdited, this, [this](const QString &typed) {
        if (typed.isEmpty())
            _selectCustomer(std::nullopt);
        rebuildCustomerResults();
    });
    connect(m_customerResults, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        for (const Customer &customer : m_state.customers)
            if (customer.id == id) {
                _selectCustomer(customer);
                break;
            }
    });
    auto *pair = new QHBoxLayout;
    auto *nameColumn = new QVBoxLayout;
    m_name = lineField(nameColumn, frame, "quoteCustomerName", ZELTO_I18N("ناوی کڕیار"), m_estimate ? m_estimate->customerName : QString());
    auto *phoneColumn = new QVBoxLayout;
    m_phone = lineField(phoneColumn, frame, "quoteCustomerPhone", ZELTO_I18N("مۆبایل"), m_estimate ? m_estimate->customerPhone : QString());
    pair->addLayout(nameColumn, 1);
    pair->addLayout(phoneColumn, 1);
    body->addLayout(pair);
    m_address = lineField(body, frame, "quoteCustomerAddress", ZELTO_I18N("ناونیشان"), m_estimate ? m_estimate->customerAddress : QString());
    return frame;
}

void QuoteEditorSheet::rebuildCustomerResults()
{
    m_customerResults->clear();
    const QString query = m_customerSearch->text();
    if (query.isEmpty() || (m_customer && query == customerDisplay(*m_customer))) {
        m_customerResults->hide();
        return;
    }
    int shown = 0;
    for (const Customer &customer : m_state.customers) {
        if (!customerMatches(customer, query))
            continue;
        QStringList parts{customer.name};
        for (const QString &extra : {customer.phone.trimmed(), customer.address.trimmed()})
            if (!extra.isEmpty())
                parts << extra;
        auto *item = new QListWidgetItem(parts.join(QStringLiteral(" • ")), m_customerResults);
        item->setData(Qt::UserRole, customer.id.value_or(0));
        if (++shown >= 30)
            break;
    }
    m_customerResults->setVisible(shown > 0);
}

void QuoteEditorSheet::_selectCustomer(const std::optional<Customer> &customer)
{
    m_customer = customer;
    if (customer) {
        m_name->setText(customer->name);
        m_phone->setText(customer->phone);
        m_address->setText(customer->address);
        m_customerSearch->setText(customerDisplay(*customer));
    }
    m_customerResults->hide();
}

void QuoteEditorSheet::_quickCustomer()
{
    QPointer<QuoteEditorSheet> guard(this);
    const std::optional<Customer> created = QuickCustomerSheet::open(m_state, this);
    if (!created || !guard)
        return;
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        access_kit::showMessage(this, ZeltoServiceMessages::shown(error));
    }
    if (!guard)
        return;
    std::optional<Customer> chosen = created;
    for (const Customer &customer : m_state.customers)
        if (customer.id == created->id || (customer.name == created->name && customer.phone == created->phone)) {
            chosen = customer;
            break;
        }
    _selectCustomer(chosen);
}

QWidget *QuoteEditorSheet::cataloguePanel()
{
    auto *add = icons::tintedButton(icons::glyph::add, kGold, tr_(QStringLiteral("کاڵای نوێ")), this,
                                    QStringLiteral("newProductButton"));
    connect(add, &QPushButton::clicked, this, &QuoteEditorSheet::_newProduct);
    QTimer::singleShot(0, add, [this, add] { add->setEnabled(bool(createProduct)); });
    QVBoxLayout *body = nullptr;
    QFrame *frame = panel(this, "quoteCataloguePanel", ZELTO_I18N("کاتالۆگی کاڵا"),
                          ZELTO_I18N("گەڕان، Barcode، گرووپ، نرخ و زیادکردنی خێرا بۆ Estimate"), &body, add);
    auto *barcodeRow = new QHBoxLayout;
    auto *barcodeColumn = new QVBoxLayout;
    m_barcode = lineField(barcodeColumn, frame, "quoteBarcodeField", ZELTO_I18N("Barcode / SKU"));
    connect(m_barcode, &QLineEdit::returnPressed, this, &QuoteEditorSheet::_barcodeLookup);
    barcodeRow->addLayout(barcodeColumn, 1);
    auto *lookup = icons::tintedButton(icons::glyph::add, kGold, tr_(QStringLiteral("زیادکردن")), frame,
                                       QStringLiteral("quoteBarcodeAdd"), 44);
    connect(lookup, &QPushButton::clicked, this, &QuoteEditorSheet::_barcodeLookup);
    barcodeRow->addWidget(lookup, 0, Qt::AlignBottom);
    body->addLayout(barcodeRow);
    m_search = lineField(body, frame, "quoteProductSearch", ZELTO_I18N("گەڕان لە کاڵاکان"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildCatalogue(); });
    auto *chips = new QWidget(frame);
    m_groups = new QHBoxLayout(chips);
    m_groups->setContentsMargins(0, 0, 0, 0);
    auto *chipScroll = scrolling(chips, frame);
    chipScroll->setFixedHeight(44);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->addWidget(chipScroll);
    auto *list = new QWidget(frame);
    m_catalogue = new QVBoxLayout(list);
    m_catalogue->setContentsMargins(0, 0, 0, 0);
    auto *listScroll = scrolling(list, frame);
    listScroll->setMinimumHeight(220);
    listScroll->setMaximumHeight(700);
    body->addWidget(listScroll);
    rebuildGroups();
    rebuildCatalogue();
    return frame;
}

void QuoteEditorSheet::rebuildGroups()
{
    access_kit::clearLayout(m_groups);
    QStringList names{kAllGroups};
    names << groupNames(m_state.products);
    for (const QString &name : names) {
        auto *chip = new QPushButton(name == kAllGroups ? tr_(name) : ZeltoStoredWords::text(name));
        chip->setObjectName(QStringLiteral("groupChip"));
        chip->setProperty("group", name);
        chip->setCheckable(true);
        chip->setChecked(name == m_groupFilter);
        connect(chip, &QPushButton::clicked, this, [this, name] {
            m_groupFilter = name;
            QTimer::singleShot(0, this, [this] {
                rebuildGroups();
                rebuildCatalogue();
            });
        });
        m_groups->addWidget(chip);
    }
    m_groups->addStretch(1);
}

QList<Product> QuoteEditorSheet::_catalogue() const
{
    return catalogue(m_state.products, m_groupFilter, m_search ? m_search->text() : QString());
}

void QuoteEditorSheet::rebuildCatalogue()
{
    access_kit::clearLayout(m_catalogue);
    const QList<Product> shown = _catalogue();
    if (shown.isEmpty())
        m_catalogue->addWidget(text(ZELTO_I18N("هیچ کاڵایەک نەدۆزرایەوە"), nullptr, 9, false, kGrey));
    for (const Product &product : shown) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("quoteProductRow"));
        row->setMinimumHeight(62);
        auto *line = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        texts->addWidget(access_kit::label(product.name, row, 10, true, {}, false));
        QStringList meta;
        for (const QString &group : product.allGroups())
            meta << ZeltoStoredWords::text(group);
        meta << product.sku;
        texts->addWidget(access_kit::label(meta.join(QStringLiteral(" • ")), row, 8, false, kGrey, false));
        auto *tags = new QHBoxLayout;
        tags->addWidget(access_kit::pill(format::money(product.stock) + QLatin1Char(' ') + ZeltoStoredWords::text(product.unitLabel),
                                         product.stock > product.minStock ? kGreen : kRed, row, false));
        if (product.hasPackageUnit())
            tags->addWidget(access_kit::pill(QStringLiteral("1 ") + ZeltoStoredWords::text(product.packageUnitLabel) + QStringLiteral(" = ")
                                                 + format::money(product.packageFactor) + QLatin1Char(' ')
                                                 + ZeltoStoredWords::text(product.unitLabel),
                                             kBlue, row, false));
        tags->addStretch(1);
        texts->addLayout(tags);
        line->addLayout(texts, 1);
        line->addWidget(access_kit::label(format::moneyInCurrency(m_currency, product.salePrice, estimateRate()), row, 9, true,
                                          kGold, false));
        auto *add = new QPushButton(row);
        add->setObjectName(QStringLiteral("addProductButton"));
        icons::setButtonIcon(add, icons::glyph::add, kGold, 20);
        connect(add, &QPushButton::clicked, this, [this, product] { _addProduct(product); });
        line->addWidget(add);
        m_catalogue->addWidget(row);
    }
    m_catalogue->addStretch(1);
}

void QuoteEditorSheet::_addProduct(const Product &product)
{
    double factor = 1;
    QString label = product.unitLabel;
    if (offersUnitChoice(product)) {
        QPointer<QuoteEditorSheet> guard(this);
        const auto unit = chooseUnit(product);
        if (!guard || !unit)
            return;
        factor = unit->first;
        label = unit->second;
    }
    quote_rules::addProduct(m_lines, product, factor, label);
    scheduleCartRebuild();
}

void QuoteEditorSheet::_barcodeLookup()
{
    const QString typed = m_barcode->text().trimmed();
    if (typed.isEmpty())
        return;
    if (const auto product = productByBarcode(m_state.products, typed)) {
        _addProduct(*product);
        m_barcode->clear();
        return;
    }
    // Stays until the user moves on; its action makes the product.
    QPointer<QuoteEditorSheet> guard(this);
    access_kit::showMessage(this, tr_(QStringLiteral("بارکۆدی")) + QLatin1Char(' ') + typed + QLatin1Char(' ')
                                      + tr_(QStringLiteral("نەدۆزرایەوە")),
                            600000, tr_(QStringLiteral("کاڵای نوێ")), [guard] {
                                if (guard)
                                    guard->_newProduct();
                            });
}

void QuoteEditorSheet::_newProduct()
{
    if (!createProduct)
        return;
    QPointer<QuoteEditorSheet> guard(this);
    const std::optional<Product> created = createProduct();
    if (!created || !guard)
        return;
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        access_kit::showMessage(this, ZeltoServiceMessages::shown(error));
    }
    if (!guard)
        return;
    Product chosen = *created;
    for (const Product &product : m_state.products)
        if (product.id == created->id || product.sku == created->sku) {
            chosen = product;
            break;
        }
    rebuildGroups();
    rebuildCatalogue();
    _addProduct(chosen);
}

void QuoteEditorSheet::scheduleCartRebuild()
{
    // A line editor may be the sender: rebuild after this turn.
    if (m_cartRebuildPending)
        return;
    m_cartRebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_cartRebuildPending = false;
        rebuildCart();
    });
    refreshTotals();
}

void QuoteEditorSheet::rebuildCart()
{
    access_kit::clearLayout(m_cart);
    m_cartSubtitle->setText(format::isolateNumbers(QString::number(m_lines.size()) + QLatin1Char(' ') + tr_(QStringLiteral("ڕیز"))
                                                   + QStringLiteral(" • ") + tr_(QStringLiteral("ژمارە و نرخی هەر ڕیز بە جیاوازی دەستکاری دەکرێت"))));
    if (m_lines.isEmpty())
        m_cart->addWidget(text(ZELTO_I18N("هێشتا هیچ کاڵایەک زیاد نەکراوە"), nullptr, 9, false, kGrey));
    const qsizetype last = m_lines.size() - 1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QuoteLineEditor::Actions actions;
        actions.remove = [this, i] {
            if (i < m_lines.size())
                m_lines.removeAt(i);
            scheduleCartRebuild();
        };
        const auto mover = [this, i](qsizetype to) {
            return [this, i, to] {
                moveLine(m_lines, i, to);
                scheduleCartRebuild();
            };
        };
        if (i > 0) {
            actions.moveUp = mover(i - 1);
            actions.moveToTop = mover(0);
        }
        if (i < last) {
            actions.moveDown = mover(i + 1);
            actions.moveToBottom = mover(last);
        }
        actions.change = [this, i](double qty, double price, const QStringList &serials) {
            if (i < m_lines.size())
                m_lines[i] = m_lines[i].copyWith(qty, price, serials);
            refreshTotals();
        };
        auto *editor = new QuoteLineEditor(m_lines[i], m_currency, estimateRate(), actions);
        editor->setProperty("lineKey", QStringLiteral("estimate-%1-%2-%3")
                                           .arg(m_lines[i].product.id.value_or(0))
                                           .arg(m_lines[i].unitFactor)
                                           .arg(i));
        m_cart->addWidget(editor);
    }
    alignToReadingSide(m_cartSubtitle->parentWidget());
    refreshTotals();
}

QWidget *QuoteEditorSheet::commercialPanel()
{
    QVBoxLayout *body = nullptr;
    QFrame *frame = panel(this, "quoteCommercialPanel", ZELTO_I18N("مەرج و کۆی گشتی"),
                          ZELTO_I18N("دراو، داشکاندن، باج، کاتی بەسەرچوون و تێبینی PDF"), &body);
    auto *segments = new QHBoxLayout;
    for (const QString &code : {QStringLiteral("IQD"), QStringLiteral("USD")}) {
        auto *segment = new QPushButton(format::currencyCompactLabel(code), frame);
        segment->setObjectName(QStringLiteral("quoteCurrency_") + code);
        segment->setCheckable(true);
        segment->setProperty("code", code);
        connect(segment, &QPushButton::clicked, this, [this, code] { _changeCurrency(code); });
        m_currencySegments << segment;
        segments->addWidget(segment);
    }
    body->addLayout(segments);
    m_rateLine = access_kit::label(QString(), frame, 8, false, kGrey);
    body->addWidget(m_rateLine);
    auto *pair = new QHBoxLayout;
    auto *discountColumn = new QVBoxLayout;
    const QString startDiscount = m_estimate ? format::money(format::fromBaseIqd(m_estimate->discount, m_currency, estimateRate()))
                                             : QStringLiteral("0");
    m_discount = lineField(discountColumn, frame, "quoteDiscountField", ZELTO_I18N("داشکاندن"), startDiscount);
    auto *taxColumn = new QVBoxLayout;
    m_tax = lineField(taxColumn, frame, "quoteTaxField", ZELTO_I18N("باج / Tax"),
                      m_estimate ? storedTaxText(*m_estimate) : QStringLiteral("0"));
    connect(m_discount, &QLineEdit::textChanged, this, &QuoteEditorSheet::refreshTotals);
    connect(m_tax, &QLineEdit::textChanged, this, &QuoteEditorSheet::refreshTotals);
    pair->addLayout(discountColumn, 1);
    pair->addLayout(taxColumn, 1);
    body->addLayout(pair);
    body->addWidget(text(ZELTO_I18N("دوا بەرواری پێشنیار"), frame, 8.5, true, kGrey));
    m_expiry = new QPushButton(frame);
    m_expiry->setObjectName(QStringLiteral("quoteExpiryTile"));
    connect(m_expiry, &QPushButton::clicked, this, &QuoteEditorSheet::_chooseExpiry);
    body->addWidget(m_expiry);
    m_note = multiLineField(body, frame, "quoteNoteField", ZELTO_I18N("تێبینی، مەرجەکان، ماوەی گەیاندن یان زانیاری زیادە"),
                            m_estimate ? m_estimate->note : QString(), 3);
    auto *totalsBox = card(frame, "quoteTotalsBox", kGold, false, 12);
    auto *grid = new QVBoxLayout(totalsBox);
    const auto row = [&](const QString &label, QLabel **value, bool large, const QColor &color) {
        auto *line = new QHBoxLayout;
        line->addWidget(text(label, totalsBox, large ? 11 : 9, large), 1);
        *value = access_kit::label(QString(), totalsBox, large ? 12 : 9, large, color, false);
        line->addWidget(*value);
        grid->addLayout(line);
    };
    row(ZELTO_I18N("کۆی سەرەتایی"), &m_subtotalText, false, {});
    row(ZELTO_I18N("داشکاندن"), &m_discountText, false, kRed);
    row(ZELTO_I18N("باج"), &m_taxText, false, {});
    row(ZELTO_I18N("کۆی کۆتایی"), &m_totalText, true, kGold);
    m_totalText->setObjectName(QStringLiteral("quoteTotal"));
    body->addWidget(totalsBox);
    return frame;
}

quote_rules::Totals QuoteEditorSheet::totals() const
{
    return quote_rules::totals(m_lines, m_discount->text(), m_tax->text(), m_currency, estimateRate());
}

void QuoteEditorSheet::refreshTotals()
{
    if (!m_totalText)
        return;
    const Totals t = totals();
    const double rate = estimateRate();
    m_subtotalText->setText(format::moneyInCurrency(m_currency, t.subtotal, rate));
    m_discountText->setText(format::signedAmount(QStringLiteral("- "), format::moneyInCurrency(m_currency, t.discount, rate)));
    m_taxText->setText(format::moneyInCurrency(m_currency, t.tax, rate));
    m_totalText->setText(format::moneyInCurrency(m_currency, t.total, rate));
    m_headerCount->setText(format::isolateNumbers(QString::number(m_lines.size()) + QLatin1Char(' ') + tr_(QStringLiteral("کاڵا"))
                                                  + QStringLiteral("\n") + format::moneyInCurrency(m_currency, t.total, rate)));
}

void QuoteEditorSheet::refreshCurrency()
{
    for (QPushButton *segment : m_currencySegments)
        segment->setChecked(segment->property("code").toString() == m_currency);
    if (m_currency == QLatin1String("USD"))
        m_rateLine->setText(format::isolateNumbers(QStringLiteral("1 USD = ") + format::money(m_state.usdRate) + QStringLiteral(" IQD • ")
                                                   + tr_(QStringLiteral("نرخی مێژوویی لە Estimate هەڵدەگیرێت"))));
    else
        m_rateLine->setText(format::isolateNumbers(tr_(QStringLiteral("Ledger ـی بنەڕەت IQD ـە؛ PDF بە دراوی هەڵبژێردراو پیشان دەدرێت"))));
    m_expiry->setText(format::dateText(m_validUntil));
    refreshTotals();
}

void QuoteEditorSheet::_changeCurrency(const QString &code)
{
    const double keptDiscount = totals().discount;
    const QString normalized = format::normalizeCurrency(code);
    const double rate = format::baseRateForCurrency(normalized, m_state.tomanPerUsd, m_state.usdRate);
    if (rate <= 0)
        return;
    m_currency = normalized;
    m_rate = rate;
    m_discount->setText(format::money(format::fromBaseIqd(keptDiscount, m_currency, estimateRate())));
    refreshCurrency();
    rebuildCatalogue();
    scheduleCartRebuild();
}

void QuoteEditorSheet::_chooseExpiry()
{
    const QDateTime now = core::Clock::now();
    const QDate initial = m_validUntil < now ? now.date() : m_validUntil.date();
    QPointer<QuoteEditorSheet> guard(this);
    const std::optional<QDate> picked = pickDate(initial, now.addSecs(-86400).date(), now.addSecs(63072000).date());
    if (!guard || !picked)
        return;
    m_validUntil = QDateTime(*picked, QTime(0, 0));
    refreshCurrency();
}

void QuoteEditorSheet::_save()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || m_lines.isEmpty()) {
        access_kit::showMessage(this, tr_(QStringLiteral("ناوی کڕیار و لانیکەم یەک کاڵا پێویستن.")), 4000);
        return;
    }
    if (m_saving)
        return;
    m_saving = true;
    setButtonBusy(m_save, true, glyph::save);
    m_save->setText(tr_(QStringLiteral("پاشەکەوت دەکرێت...")));
    const Totals t = totals();
    EstimateInput input;
    input.customerAddress = m_address->text().trimmed();
    input.currency = m_currency;
    input.customer = m_customer;
    input.customerName = name;
    input.discount = t.discount;
    input.exchangeRate = estimateRate();
    input.taxRate = t.taxRate;
    input.items = m_lines;
    input.note = m_note->toPlainText().trimmed();
    input.customerPhone = m_phone->text().trimmed();
    input.validUntil = m_validUntil;
    QPointer<QuoteEditorSheet> guard(this);
    try {
        if (m_editing) {
            m_state.database.updateEstimate(*m_estimate, input);
        } else {
            input.estimateNumber = newQuotationNumber(core::Clock::now());
            m_state.database.createEstimate(input);
        }
    } catch (const std::exception &error) {
        if (!guard)
            return;
        m_saving = false;
        setButtonBusy(m_save, false, glyph::save);
        static_cast<TextButton *>(m_save)->retranslate();
        access_kit::showMessage(this, ZeltoI18n::pick(QStringLiteral("پاشەکەوتکردن سەرکەوتوو نەبوو: "), QStringLiteral("تعذر الحفظ: "),
                                                      QStringLiteral("ذخیره انجام نشد: "), QStringLiteral("Could not save the estimate: "), QStringLiteral("Teklif kaydedilemedi: "))
                                          + ZeltoServiceMessages::shown(error));
        return;
    }
    if (guard)
        accept();
}
