#include "screens/purchases/bulk_product_selector.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/customers/sheet_kit.h"
#include "screens/suppliers/purchasing_kit.h"
#include "services/images/safe_image_upload_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace purchasing_kit;

namespace {

constexpr qint64 kThumbBytes = 1126400;

QString baseUnit(const Product &product)
{
    return product.unitLabel.trimmed().isEmpty() ? QStringLiteral("دانە") : product.unitLabel;
}

QWidget *stat(QWidget *parent, char16_t icon, const QString &kurdishLabel, Text *&value, const QColor &color,
              const char *name)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QString::fromLatin1(name));
    tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(QString::fromLatin1(name), tinted(color, 0.07).name(QColor::HexArgb),
                                 tinted(color, 0.20).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(tile);
    row->addWidget(icons::label(icon, color, 20, tile));
    auto *texts = new QVBoxLayout;
    value = plain({}, tile, 1.05, true);
    value->setObjectName(QString::fromLatin1(name) + QStringLiteral("Value"));
    texts->addWidget(value);
    texts->addWidget(text(kurdishLabel, tile, 0.8, false, kGrey));
    row->addLayout(texts, 1);
    return tile;
}

// A product card: a tap outside its tick box and fields ticks or unticks the product.
class TapFrame : public QFrame
{
public:
    TapFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            QTimer::singleShot(0, this, m_onTap); // the card is rebuilt by the tap
    }

private:
    std::function<void()> m_onTap;
};

// The price badge of a card as the price field holds it.
QString priceBadgeText(const QString &price, const QString &currency)
{
    if (price.trimmed().isEmpty())
        return tr_(QStringLiteral("نرخی ئەم کڕینە دابنێ"));
    return (tr_(QStringLiteral("کڕین:")) + QStringLiteral(" ")) + price + QLatin1Char(' ') + format::currencyCompactLabel(currency);
}

} // namespace

QString BulkPurchaseProductSelector::_key(const Product &product)
{
    return product.id ? QString::number(*product.id) : product.sku + QLatin1Char('|') + product.name;
}

BulkPurchaseProductSelector::BulkPurchaseProductSelector(const QList<Product> &products, const QString &currency,
                                                         QWidget *anchor)
    : access_kit::BottomSheet(anchor, 860), m_currency(currency)
{
    setObjectName(QStringLiteral("bulkPurchaseSelector"));
    // A tall sheet: the list of products takes what the window has room for.
    if (QWidget *window = anchor ? anchor->window() : nullptr)
        setMinimumHeight(int(0.94 * window->height()));
    for (const Product &product : products) {
        const QString key = _key(product);
        if (m_drafts.contains(key))
            continue;
        m_order.append(key);
        m_drafts.insert(key, Draft{product, QStringLiteral("1"), QString(), false});
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 10, 18, 12);
    column->setSpacing(8);
    column->addWidget(sheet_kit::handleBar(this), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::inventory, kGold, 28, this));
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(ZELTO_I18N("هەڵبژاردنی کاڵاکانی هەبوو"), this, 1.2, true));
    titles->addWidget(text(ZELTO_I18N("چەند کاڵا دیاری بکە، بڕ و نرخ دابنێ و بە یەک جار زیادیان بکە."), this, 0.85,
                           false, kGrey));
    header->addLayout(titles, 1);
    QPushButton *close = iconButton(glyph::close, ZELTO_I18N("داخستن"), this, "bulkCloseButton", kGrey);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    auto *stats = new QHBoxLayout;
    stats->addWidget(stat(this, glyph::inventory, ZELTO_I18N("هەموو کاڵا"), m_statAll, kBlue, "bulkStatAll"));
    stats->addWidget(stat(this, glyph::checkCircle, ZELTO_I18N("هەڵبژێردراو"), m_statSelected, kGreen, "bulkStatSelected"));
    stats->addWidget(stat(this, glyph::payments, ZELTO_I18N("کۆی دیاریکراو"), m_statTotal, kGold, "bulkStatTotal"));
    column->addLayout(stats);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("bulkSearchField"));
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو، SKU، گرووپ یان وەسف...")));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refreshList(); });
    column->addWidget(m_search);
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setObjectName(QStringLiteral("bulkGroupChips"));
    m_chipScroll = chipScroll;
    auto *chipHolder = new QWidget(chipScroll);
    m_chips = new QHBoxLayout(chipHolder);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(7);
    chipScroll->setWidget(chipHolder);
    column->addWidget(chipScroll);

    auto *tools = new QHBoxLayout;
    m_found = plain({}, this, 0.9, true);
    tools->addWidget(m_found, 1);
    m_selectAll = button(ZELTO_I18N("دیاریکردنی هەمووی"), this, "bulkSelectAllButton");
    connect(m_selectAll, &QPushButton::clicked, this, &BulkPurchaseProductSelector::_selectVisible);
    m_clear = button(ZELTO_I18N("پاککردنەوە"), this, "bulkClearButton");
    connect(m_clear, &QPushButton::clicked, this, &BulkPurchaseProductSelector::_clearAll);
    tools->addWidget(m_selectAll);
    tools->addWidget(m_clear);
    column->addLayout(tools);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_cardHolder = new QWidget(scroll);
    m_cards = new QVBoxLayout(m_cardHolder);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(8);
    scroll->setWidget(m_cardHolder);
    column->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    QPushButton *back = button(ZELTO_I18N("گەڕانەوە"), this, "bulkBackButton");
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    m_add = new TextButton([this] {
        return format::isolateNumbers((tr_(QStringLiteral("زیادکردنی")) + QStringLiteral(" ")) + QString::number(_selected().size())
                                      + (QStringLiteral(" ") + tr_(QStringLiteral("کاڵا بە یەک جار"))));
    }, this);
    m_add->setObjectName(QStringLiteral("bulkAddButton"));
    m_add->setMinimumHeight(44);
    connect(m_add, &QPushButton::clicked, this, &BulkPurchaseProductSelector::_submit);
    footer->addWidget(back, 1);
    footer->addWidget(m_add, 2);
    column->addLayout(footer);
    refreshList();
}

QStringList BulkPurchaseProductSelector::_groups() const
{
    QStringList groups;
    for (const QString &key : m_order)
        for (const QString &group : m_drafts[key].product.allGroups())
            if (!group.trimmed().isEmpty() && !groups.contains(group))
                groups.append(group);
    std::sort(groups.begin(), groups.end());
    groups.prepend(QStringLiteral("all"));
    return groups;
}

QList<Product> BulkPurchaseProductSelector::_visibleProducts() const
{
    const QString query = m_search->text().trimmed().toLower();
    QList<Product> visible;
    for (const QString &key : m_order) {
        const Product &product = m_drafts[key].product;
        const QStringList groups = product.allGroups();
        if (m_group != QLatin1String("all") && !groups.contains(m_group))
            continue;
        if (!query.isEmpty()) {
            bool hit = product.name.toLower().contains(query) || product.sku.toLower().contains(query)
                || product.description.toLower().contains(query);
            for (const QString &group : groups)
                hit = hit || group.toLower().contains(query);
            if (!hit)
                continue;
        }
        visible.append(product);
    }
    std::stable_sort(visible.begin(), visible.end(),
                     [](const Product &a, const Product &b) { return a.name.toLower() < b.name.toLower(); });
    return visible;
}

QList<BulkPurchaseProductSelector::Draft> BulkPurchaseProductSelector::_selected() const
{
    QList<Draft> chosen;
    for (const QString &key : m_order)
        if (m_drafts[key].selected)
            chosen.append(m_drafts[key]);
    return chosen;
}

double BulkPurchaseProductSelector::selectedTotal() const
{
    double total = 0;
    for (const Draft &draft : _selected())
        total += number(draft.qty) * number(draft.price);
    return total;
}

void BulkPurchaseProductSelector::setGroupFilter(const QString &group)
{
    m_group = group;
    refreshList();
}

void BulkPurchaseProductSelector::toggle(const QString &key, std::optional<bool> value)
{
    if (!m_drafts.contains(key))
        return;
    Draft &draft = m_drafts[key];
    draft.selected = value.value_or(!draft.selected);
    refreshList();
}

void BulkPurchaseProductSelector::setQuantity(const QString &key, const QString &text)
{
    if (m_drafts.contains(key))
        m_drafts[key].qty = text;
    refreshStats();
}

void BulkPurchaseProductSelector::setPrice(const QString &key, const QString &text)
{
    if (m_drafts.contains(key))
        m_drafts[key].price = text;
    refreshStats();
}

void BulkPurchaseProductSelector::_selectVisible()
{
    for (const Product &product : _visibleProducts())
        m_drafts[_key(product)].selected = true;
    refreshList();
}

void BulkPurchaseProductSelector::_clearAll()
{
    for (const QString &key : m_order)
        m_drafts[key].selected = false;
    refreshList();
}

void BulkPurchaseProductSelector::_submit()
{
    const QList<Draft> chosen = _selected();
    if (chosen.isEmpty()) {
        message(this, ZELTO_I18N("لانیکەم یەک کاڵا هەڵبژێرە."));
        return;
    }
    QList<PurchaseItem> lines;
    for (const Draft &draft : chosen) {
        const double qty = number(draft.qty);
        const double price = number(draft.price);
        if (!(qty > 0) || !(price > 0)) {
            message(this, tr_(QStringLiteral("ژمارە یان نرخی «")) + draft.product.name + tr_(QStringLiteral("» دروست نییە.")));
            return;
        }
        PurchaseItem item;
        item.product = draft.product;
        item.qty = qty;
        item.unitCost = price;
        item.unitLabel = baseUnit(draft.product);
        item.unitFactor = 1;
        lines.append(item);
    }
    m_result = lines;
    accept();
}

void BulkPurchaseProductSelector::refreshStats()
{
    m_statAll->setProducer([count = m_order.size()] { return QString::number(count); });
    m_statSelected->setProducer([count = _selected().size()] { return QString::number(count); });
    m_statTotal->setProducer([total = selectedTotal(), currency = m_currency] {
        return ltr(format::money(total) + QLatin1Char(' ') + format::currencyCompactLabel(currency));
    });
    const bool any = !_selected().isEmpty();
    m_clear->setEnabled(any);
    m_add->setEnabled(any);
    static_cast<TextButton *>(m_add)->retranslate();
}

void BulkPurchaseProductSelector::refreshList()
{
    clearLayout(m_chips);
    for (const QString &group : _groups()) {
        auto *chip = new QPushButton(group == QLatin1String("all") ? tr_(QStringLiteral("هەموو")) : ZeltoStoredWords::text(group));
        chip->setObjectName(QStringLiteral("bulkGroupChip"));
        chip->setProperty("group", group);
        chip->setCheckable(true);
        chip->setChecked(group == m_group);
        connect(chip, &QPushButton::clicked, this, [this, group] { setGroupFilter(group); });
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
    // The row is as tall as its chips, with room for the bar that scrolls it sideways. The chips
    // are asked themselves: new ones are not shown yet, so the layout would not count them.
    int chipHeight = 0;
    for (int i = 0; i < m_chips->count(); ++i)
        if (QWidget *chip = m_chips->itemAt(i)->widget())
            chipHeight = std::max(chipHeight, chip->sizeHint().height());
    m_chipScroll->setFixedHeight(chipHeight + m_chipScroll->horizontalScrollBar()->sizeHint().height());

    clearLayout(m_cards);
    const QList<Product> visible = _visibleProducts();
    m_found->setProducer([count = visible.size()] { return QString::number(count) + (QStringLiteral(" ") + tr_(QStringLiteral("کاڵا دۆزرایەوە"))); });
    m_selectAll->setEnabled(!visible.isEmpty());
    if (visible.isEmpty())
        m_cards->addWidget(new EmptyState(glyph::inventory, ZELTO_I18N("هیچ کاڵایەک نەدۆزرایەوە"), {}, {}, {}, m_cardHolder));
    for (const Product &product : visible) {
        const QString key = _key(product);
        const Draft &draft = m_drafts[key];
        auto *card = new TapFrame([this, key] { toggle(key); }, m_cardHolder);
        card->setObjectName(QStringLiteral("bulkProductCard"));
        card->setProperty("productKey", key);
        const QColor border = draft.selected ? kGold : tinted(kGrey, 0.35);
        card->setStyleSheet(QStringLiteral("QFrame#bulkProductCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                .arg(draft.selected ? tinted(kGold, 0.10).name(QColor::HexArgb) : QStringLiteral("palette(base)"),
                                     border.name(QColor::HexArgb)));
        auto *cardColumn = new QVBoxLayout(card);
        auto *top = new QHBoxLayout;
        auto *tick = new QCheckBox(card);
        tick->setObjectName(QStringLiteral("bulkTick"));
        tick->setChecked(draft.selected);
        connect(tick, &QCheckBox::clicked, this, [this, key](bool on) { toggle(key, on); });
        top->addWidget(tick);
        auto *thumb = new SafeDataUriImage(product.imagePath, SafeDataUriImage::Fit::cover, 96, 96, kThumbBytes,
                                           icons::label(glyph::inventory, kGold, 22), card);
        thumb->setFixedSize(42, 42);
        top->addWidget(thumb);
        auto *texts = new QVBoxLayout;
        auto *name = plain(product.name, card, 1.0, true);
        name->setElided(true);
        texts->addWidget(name);
        texts->addWidget(plain((product.sku.isEmpty() ? tr_(QStringLiteral("SKU —")) : ltr(product.sku)) + QStringLiteral(" • ")
                                   + ZeltoStoredWords::text(product.category),
                               card, 0.85, false, kGrey));
        if (!product.description.trimmed().isEmpty()) {
            auto *about = new QHBoxLayout;
            about->addWidget(icons::label(glyph::notes, kGrey, 15, card), 0, Qt::AlignTop);
            Text *description = plain(product.description.trimmed(), card, 0.85, false, kGrey);
            description->setWordWrap(true);
            description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
            about->addWidget(description, 1);
            texts->addLayout(about);
        }
        auto *badges = new QHBoxLayout;
        badges->addWidget(badge((tr_(QStringLiteral("کۆگا:")) + QStringLiteral(" ")) + format::money(product.stock) + QLatin1Char(' ')
                                    + ZeltoI18n::translate(baseUnit(product)),
                                product.stock > product.minStock ? kGreen : kOrange, card));
        QWidget *priceBadge = badge(priceBadgeText(draft.price, m_currency), kGold, card);
        priceBadge->setObjectName(QStringLiteral("bulkPriceBadge"));
        badges->addWidget(priceBadge);
        badges->addStretch(1);
        texts->addLayout(badges);
        top->addLayout(texts, 1);
        cardColumn->addLayout(top);
        if (draft.selected) {
            auto *inputs = new QHBoxLayout;
            QLineEdit *qty = field(inputs, card, "bulkQtyField", ZELTO_I18N("ژمارە"), draft.qty);
            QLineEdit *price = field(inputs, card, "bulkPriceField", ZELTO_I18N("نرخی کڕین"), draft.price,
                                     format::currencyCompactLabel(m_currency));
            for (QLineEdit *edit : {qty, price})
                edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            connect(qty, &QLineEdit::textChanged, this, [this, key](const QString &typed) { setQuantity(key, typed); });
            connect(price, &QLineEdit::textChanged, this, [this, key, priceBadge](const QString &typed) {
                setPrice(key, typed);
                if (auto *shown = qobject_cast<QLabel *>(priceBadge))
                    shown->setText(format::isolateNumbers(priceBadgeText(typed, m_currency)));
            });
            cardColumn->addLayout(inputs);
        }
        m_cards->addWidget(card);
    }
    m_cards->addStretch(1);
    refreshStats();
}

QList<PurchaseItem> showBulkPurchaseProductSelector(QWidget *context, const QList<Product> &products,
                                                    const QString &currency)
{
    BulkPurchaseProductSelector selector(products, currency, context);
    if (selector.exec() != QDialog::Accepted)
        return {};
    return selector.result();
}
