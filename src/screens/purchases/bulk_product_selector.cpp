/*
 * Runs a modal sheet in which catalogue products are ticked, given a quantity and a price, and
 * returned as purchase lines. The constructor turns the products into entries once, and from then
 * on the visible list and the kept cards refer to an entry by its index. A search or group change
 * goes through refreshList, which works out the visible indexes and lays out a first batch of
 * cards; topUpCards adds more as the view nears the end. Ticks and typed text are stored in the
 * entry's draft, from which a card can be rebuilt. _submit checks the ticked drafts and fills the
 * result.
 */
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
#include "widgets/lazy_rows.h"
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
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

using namespace purchasing_kit;

namespace {

constexpr qint64 kThumbBytes = 1126400;
// A card's badges: the fill and the border as shares of the badge's colour.
constexpr double kBadgeFill = 0.10;
constexpr double kBadgeBorder = 0.22;

// A label of nothing but spaces counts as missing and gives way to the default unit. The stock
// badge and the submitted line both take their unit from here, so they agree; the badge translates
// it, while the line stores it untranslated.
QString baseUnit(const Product &product)
{
    return product.unitLabel.trimmed().isEmpty() ? QStringLiteral("دانە") : product.unitLabel;
}

// The tile starts with an empty figure and hands its text widget back through value, for
// refreshStats to fill. The name serves as object name and as style sheet selector, which keeps
// the border on the tile and off the labels inside it, so it has to differ from tile to tile.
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

// The rule matches by object name, so it takes effect on a card named bulkProductCard and not on
// the frames inside it. The colours are written with their alpha, because the tints are
// translucent.
QString cardStyle(const QColor &fill, const QColor &border)
{
    return QStringLiteral("QFrame#bulkProductCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
        .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb));
}

// Mixes each channel in a straight line, alpha included: share 0 gives the first colour and 1 the
// second. An alpha going from 0.2 to 1.0 is 0.4 at share 0.25. The share is not clamped, so
// callers keep it between 0 and 1.
QColor between(const QColor &from, const QColor &to, double share)
{
    const auto mix = [share](float a, float b) { return a + (b - a) * float(share); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

// A product card: a tap outside its tick box and fields ticks or unticks the product.
class TapFrame : public QFrame
{
public:
    static constexpr int kChangeMs = 150;

    TapFrame(std::function<void()> onTap, QWidget *parent) : QFrame(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

    // The ground and border pass from the old look to the new one.
    void changeLook(const QColor &fromFill, const QColor &fromBorder, const QColor &toFill, const QColor &toBorder)
    {
        // makeCard has already given the card its final look, so the old one is put back before
        // the animation starts; otherwise the new colours would show first and then jump back.
        setStyleSheet(cardStyle(fromFill, fromBorder));
        // The card is the animation's parent, so a card deleted halfway takes its animation with
        // it. One that runs to its end deletes itself.
        auto *change = new QVariantAnimation(this);
        change->setObjectName(QStringLiteral("bulkCardChange"));
        change->setDuration(kChangeMs);
        change->setStartValue(0.0);
        change->setEndValue(1.0);
        // The colours are captured by copy, since the references passed in may be gone by the time
        // the later steps run.
        connect(change, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &value) {
            const double share = value.toDouble();
            setStyleSheet(cardStyle(between(fromFill, toFill, share), between(fromBorder, toBorder, share)));
        });
        change->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // A press that is dragged off the card and let go outside does nothing. The tap runs from
        // the event loop with the card as its context, so it is dropped if the card is destroyed
        // first, and the card is not replaced while its own mouse handler is still running.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            QTimer::singleShot(0, this, m_onTap); // the card is rebuilt by the tap
    }

private:
    std::function<void()> m_onTap;
};

// The price badge of a card as the price field holds it.
QString priceBadgeText(const QString &price, const QString &currency)
{
    // A blank price turns the badge into a prompt. Any other text is shown as typed, without being
    // parsed, so a half-typed "12." appears as "12.".
    if (price.trimmed().isEmpty())
        return tr_(QStringLiteral("نرخی ئەم کڕینە دابنێ"));
    return (tr_(QStringLiteral("کڕین:")) + QStringLiteral(" ")) + price + QLatin1Char(' ') + format::currencyCompactLabel(currency);
}

// A card's ground and border, ticked (gold) or not (the panel's own).
std::pair<QColor, QColor> cardLook(const QWidget *card, bool selected)
{
    if (selected)
        return {tinted(kGold, 0.10), kGold};
    // The unticked ground comes from the card's own palette at the time of the call, so the card
    // must exist before its look can be worked out.
    return {card->palette().color(QPalette::Base), tinted(kGrey, 0.35)};
}

} // namespace

// A product with id 7 gets "7"; one without an id, with SKU "A1" and name "Tea", gets "A1|Tea".
// Products without an id that share both SKU and name therefore have the same key, and the
// constructor keeps the first of them.
QString BulkPurchaseProductSelector::_key(const Product &product)
{
    return product.id ? QString::number(*product.id) : product.sku + QLatin1Char('|') + product.name;
}

// Prepares the data first, then builds the widgets from top to bottom, and fills them with one
// refreshList at the end.
BulkPurchaseProductSelector::BulkPurchaseProductSelector(const QList<Product> &products, const QString &currency,
                                                         QWidget *anchor)
    : access_kit::BottomSheet(anchor, 860), m_currency(currency)
{
    setObjectName(QStringLiteral("bulkPurchaseSelector"));
    // A tall sheet: the list of products takes what the window has room for.
    if (QWidget *window = anchor ? anchor->window() : nullptr)
        setMinimumHeight(int(0.94 * window->height()));
    // The entries, the groups and the order by name are made once: the products do not change
    // while the sheet is open.
    m_entries.reserve(products.size());
    for (const Product &product : products) {
        const QString key = _key(product);
        if (m_indexOf.contains(key))
            continue;
        Entry entry;
        // Each product starts unticked with quantity 1 and a blank price, which is left for the
        // user to type.
        entry.draft = Draft{product, QStringLiteral("1"), QString(), false};
        entry.groups = product.allGroups();
        entry.lowerName = product.name.toLower();
        entry.lowerSku = product.sku.toLower();
        entry.lowerDescription = product.description.toLower();
        for (const QString &group : std::as_const(entry.groups))
            entry.lowerGroups.append(group.toLower());
        // The size before the append is the position the entry is about to take, so the first one
        // maps to 0. A skipped duplicate leaves no gap. Entries are not removed or reordered
        // afterwards, which keeps these indexes valid in m_byName, m_shown and m_cards.
        m_indexOf.insert(key, int(m_entries.size()));
        m_entries.append(std::move(entry));
    }
    // Collects each group once, comparing the exact text, so names that differ in case stay
    // separate groups. Blank names are left out.
    QSet<QString> seen;
    for (const Entry &entry : std::as_const(m_entries))
        for (const QString &group : entry.groups)
            if (!group.trimmed().isEmpty() && !seen.contains(group)) {
                seen.insert(group);
                m_groups.append(group);
            }
    // Sorted before "all" is put in front; the other way round, that entry would be sorted in
    // among the group names.
    std::sort(m_groups.begin(), m_groups.end());
    m_groups.prepend(QStringLiteral("all"));
    // Sorts positions rather than entries, so m_indexOf stays right. The names "Tea", "Apple" and
    // "Bread" at 0, 1 and 2 give the order 1, 2, 0. The sort is stable, so products with equal
    // lower-cased names keep their catalogue order.
    m_byName.resize(m_entries.size());
    std::iota(m_byName.begin(), m_byName.end(), 0);
    std::stable_sort(m_byName.begin(), m_byName.end(),
                     [this](int a, int b) { return m_entries[a].lowerName < m_entries[b].lowerName; });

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
    m_search->addAction(icons::readableIcon(icons::glyph::search, kGrey, 18), QLineEdit::LeadingPosition);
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
    for (const QString &group : std::as_const(m_groups)) {
        auto *chip = new QPushButton(group == QLatin1String("all") ? tr_(QStringLiteral("هەموو")) : ZeltoStoredWords::text(group),
                                     chipHolder);
        chip->setObjectName(QStringLiteral("bulkGroupChip"));
        // The chip carries the stored group name apart from its translated label, and refreshChips
        // compares this value with the filter, whatever language the label is in.
        chip->setProperty("group", group);
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, group] { setGroupFilter(group); });
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
    chipScroll->setWidget(chipHolder);
    // The row is as tall as its chips, with room for the bar that scrolls it sideways. The chips
    // are asked themselves: new ones are not shown yet, so the layout would not count them.
    int chipHeight = 0;
    // The closing stretch is also an item of this layout but has no widget, hence the test for
    // null.
    for (int i = 0; i < m_chips->count(); ++i)
        if (QWidget *chip = m_chips->itemAt(i)->widget())
            chipHeight = std::max(chipHeight, chip->sizeHint().height());
    m_chipScroll->setFixedHeight(chipHeight + m_chipScroll->horizontalScrollBar()->sizeHint().height());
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

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("bulkProductList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_cardHolder = new QWidget(m_scroll);
    m_cardColumn = new QVBoxLayout(m_cardHolder);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(8);
    m_scroll->setWidget(m_cardHolder);
    column->addWidget(m_scroll, 1);
    // Scrolling near the end of the cards made brings the next batch.
    lazy_rows::followScroll(m_cardHolder, this, [this] { topUpCards(); });

    auto *footer = new QHBoxLayout;
    QPushButton *back = button(ZELTO_I18N("گەڕانەوە"), this, "bulkBackButton");
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    // The label counts the ticked entries each time it is made instead of holding a number, so
    // refreshStats has to ask for it again after a change.
    m_add = new TextButton([this] {
        qsizetype chosen = 0;
        for (const Entry &entry : std::as_const(m_entries))
            chosen += entry.draft.selected ? 1 : 0;
        return format::isolateNumbers((tr_(QStringLiteral("زیادکردنی")) + QStringLiteral(" ")) + QString::number(chosen)
                                      + (QStringLiteral(" ") + tr_(QStringLiteral("کاڵا بە یەک جار"))));
    }, this);
    m_add->setObjectName(QStringLiteral("bulkAddButton"));
    m_add->setMinimumHeight(44);
    connect(m_add, &QPushButton::clicked, this, &BulkPurchaseProductSelector::_submit);
    footer->addWidget(back, 1);
    footer->addWidget(m_add, 2);
    column->addLayout(footer);
    // Comes last because it writes to the search, chip, statistics and card widgets, which must
    // all exist by now.
    refreshList();
}

// Walks the entries in name order, so the result needs no sorting. The group must match exactly,
// while the query is trimmed, lower-cased and looked for anywhere in the name, SKU, description or
// a group: " TE " becomes "te" and finds both "Tea" and "Latte". An empty query lets every entry
// of the group through.
QVector<int> BulkPurchaseProductSelector::visibleIndexes() const
{
    const QString query = m_search->text().trimmed().toLower();
    const bool anyGroup = m_group == QLatin1String("all");
    QVector<int> visible;
    visible.reserve(m_byName.size());
    for (const int index : m_byName) {
        const Entry &entry = m_entries[index];
        if (!anyGroup && !entry.groups.contains(m_group))
            continue;
        if (!query.isEmpty()) {
            bool hit = entry.lowerName.contains(query) || entry.lowerSku.contains(query)
                || entry.lowerDescription.contains(query);
            for (qsizetype g = 0; !hit && g < entry.lowerGroups.size(); ++g)
                hit = entry.lowerGroups[g].contains(query);
            if (!hit)
                continue;
        }
        visible.append(index);
    }
    return visible;
}

// Works the filter out afresh from the search field and group instead of reading m_shown, and
// returns copies of the products.
QList<Product> BulkPurchaseProductSelector::_visibleProducts() const
{
    QList<Product> visible;
    for (const int index : visibleIndexes())
        visible.append(m_entries[index].draft.product);
    return visible;
}

// Looks at the whole catalogue, so products ticked earlier and now hidden by the search or group
// are included. The order is that of the catalogue, not the name order on screen.
QList<BulkPurchaseProductSelector::Draft> BulkPurchaseProductSelector::_selected() const
{
    QList<Draft> chosen;
    for (const Entry &entry : m_entries)
        if (entry.draft.selected)
            chosen.append(entry.draft);
    return chosen;
}

// Sums quantity times price over the ticked entries, hidden ones too: 3 at 2.5 and 2 at 4 make
// 15.5. The typed text is parsed anew on each call.
double BulkPurchaseProductSelector::selectedTotal() const
{
    double total = 0;
    for (const Entry &entry : m_entries)
        if (entry.draft.selected)
            total += number(entry.draft.qty) * number(entry.draft.price);
    return total;
}

// The name is the stored one, not the translated label, and is not checked: a group that no
// product has gives an empty list.
void BulkPurchaseProductSelector::setGroupFilter(const QString &group)
{
    m_group = group;
    refreshList();
}

// Without a value the tick is flipped, as for a tap on the card; the tick box passes its own new
// state, since it has already changed by then. An unknown key is ignored. The draft must change
// before redrawCard, which builds the new card from it.
void BulkPurchaseProductSelector::toggle(const QString &key, std::optional<bool> value)
{
    const auto found = m_indexOf.constFind(key);
    if (found == m_indexOf.constEnd())
        return;
    Draft &draft = m_entries[*found].draft;
    draft.selected = value.value_or(!draft.selected);
    redrawCard(*found);
    refreshStats();
}

// Keeps the text exactly as typed and leaves parsing to the total and to _submit. The card is not
// redrawn, because replacing it would take away the field the user is typing in.
void BulkPurchaseProductSelector::setQuantity(const QString &key, const QString &text)
{
    if (const auto found = m_indexOf.constFind(key); found != m_indexOf.constEnd())
        m_entries[*found].draft.qty = text;
    refreshStats();
}

// Stores the text unparsed, like setQuantity. The card's price badge is not touched here; the
// price field's own handler in makeCard updates it.
void BulkPurchaseProductSelector::setPrice(const QString &key, const QString &text)
{
    if (const auto found = m_indexOf.constFind(key); found != m_indexOf.constEnd())
        m_entries[*found].draft.price = text;
    refreshStats();
}

// Ticks everything that passes the filter, including products whose cards are not laid out yet:
// with 100 found and 40 cards made, all 100 are ticked. Cards of newly ticked products are dropped
// so that they are made again with their input fields, while those ticked before are reused.
void BulkPurchaseProductSelector::_selectVisible()
{
    for (const int index : std::as_const(m_shown)) {
        if (!m_entries[index].draft.selected) {
            m_entries[index].draft.selected = true;
            m_cards.drop(index);
        }
    }
    // Asks for as many cards as were there, so a list that had grown by scrolling does not shrink
    // back to the first batch.
    layOutCards(m_laidOut);
    refreshStats();
}

// Unticks across the whole catalogue, not just the products on view. The typed quantities and
// prices stay in the drafts and come back if a product is ticked again.
void BulkPurchaseProductSelector::_clearAll()
{
    for (int index = 0; index < m_entries.size(); ++index) {
        if (m_entries[index].draft.selected) {
            m_entries[index].draft.selected = false;
            m_cards.drop(index);
        }
    }
    layOutCards(m_laidOut);
    refreshStats();
}

// All or nothing: lines gather in a local list, and the first draft that fails ends the attempt
// with a message naming its product, leaving the sheet open and m_result unchanged.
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
        // Written as negated comparisons so that a NaN is refused along with zero and negative
        // numbers; a plain "<= 0" would let a NaN pass.
        if (!(qty > 0) || !(price > 0)) {
            message(this, tr_(QStringLiteral("ژمارە یان نرخی «")) + draft.product.name + tr_(QStringLiteral("» دروست نییە.")));
            return;
        }
        PurchaseItem item;
        item.product = draft.product;
        item.qty = qty;
        item.unitCost = price;
        item.unitLabel = baseUnit(draft.product);
        // The quantity is already counted in the base unit, so one unit of the line is one unit of
        // the product.
        item.unitFactor = 1;
        lines.append(item);
    }
    // Stored before accept, so the lines are in place when exec returns to the caller.
    m_result = lines;
    accept();
}

// Brings the three figures and the buttons in line with the drafts, and so has to run after each
// change to them. The producers capture their numbers by value: they go on giving the figures of
// this call until the next one replaces them.
void BulkPurchaseProductSelector::refreshStats()
{
    qsizetype chosen = 0;
    for (const Entry &entry : std::as_const(m_entries))
        chosen += entry.draft.selected ? 1 : 0;
    m_statAll->setProducer([count = m_entries.size()] { return QString::number(count); });
    m_statSelected->setProducer([chosen] { return QString::number(chosen); });
    m_statTotal->setProducer([total = selectedTotal(), currency = m_currency] {
        return ltr(format::money(total) + QLatin1Char(' ') + format::currencyCompactLabel(currency));
    });
    m_clear->setEnabled(chosen > 0);
    m_add->setEnabled(chosen > 0);
    // The constructor made this button as a TextButton, which is what makes the cast valid
    // although the member has the base type.
    static_cast<TextButton *>(m_add)->retranslate();
}

void BulkPurchaseProductSelector::refreshChips()
{
    // Sets each chip from m_group, which also undoes the toggle a checkable button makes when
    // clicked: clicking the active chip leaves it checked.
    for (int i = 0; i < m_chips->count(); ++i)
        if (auto *chip = qobject_cast<QPushButton *>(m_chips->itemAt(i)->widget()))
            chip->setChecked(chip->property("group").toString() == m_group);
}

// m_shown must be renewed before layOutCards, which reads it. A new result starts again from the
// top with one batch, however far the previous list had been scrolled.
void BulkPurchaseProductSelector::refreshList()
{
    refreshChips();
    m_shown = visibleIndexes();
    m_found->setProducer([count = m_shown.size()] { return QString::number(count) + (QStringLiteral(" ") + tr_(QStringLiteral("کاڵا دۆزرایەوە"))); });
    m_selectAll->setEnabled(!m_shown.isEmpty());
    m_scroll->verticalScrollBar()->setValue(0);
    layOutCards(kBatch);
    refreshStats();
}

void BulkPurchaseProductSelector::layOutCards(qsizetype count)
{
    // At least one batch, but no more than there is to show: a count of 0 with 100 found gives 40,
    // 120 gives 100, and any count with 12 found gives 12. Nothing found gives 0, and the empty
    // notice stands alone.
    m_laidOut = std::min<qsizetype>(std::max<qsizetype>(count, kBatch), m_shown.size());
    QList<QWidget *> cards;
    if (m_shown.isEmpty())
        cards.append(new EmptyState(glyph::inventory, ZELTO_I18N("هیچ کاڵایەک نەدۆزرایەوە"), {}, {}, {}, m_cardHolder));
    for (qsizetype i = 0; i < m_laidOut; ++i) {
        const int index = m_shown[i];
        // Cards are kept by entry index, not by place in the list, so one made under an earlier
        // filter can serve again at another position.
        QWidget *card = m_cards.find(index);
        if (!card) {
            card = makeCard(index);
            m_cards.keep(index, card);
        }
        cards.append(card);
    }
    KeptWidgets::layOut(m_cardColumn, cards);
    // Takes up the spare height so that a few cards stay at the top. topUpCards removes the last
    // item of the column as this stretch, so nothing may be added after it.
    m_cardColumn->addStretch(1);
    // The first cards may not fill a tall view: the next batch follows once they are placed.
    if (m_laidOut < m_shown.size())
        QTimer::singleShot(0, this, [this] { topUpCards(); });
}

void BulkPurchaseProductSelector::topUpCards()
{
    // Stops when everything is laid out, when the list is empty or when the sheet is hidden. The
    // test for 0 also protects the lookup of the last card below, which would otherwise read index
    // -1.
    if (m_laidOut >= m_shown.size() || m_laidOut == 0 || !isVisible())
        return;
    // The last card laid out is within a screen's height of the bottom of the view: the next batch
    // goes after it, before the closing stretch, and the cards above stay where they are.
    if (!lazy_rows::nearTheView(m_scroll, m_cards.find(m_shown[m_laidOut - 1])))
        return;
    // With 100 found, the laid-out count goes from 40 to 80 and then to 100.
    const qsizetype end = std::min<qsizetype>(m_laidOut + kBatch, m_shown.size());
    // takeAt gives the item to the caller, so the stretch has to be deleted here.
    delete m_cardColumn->takeAt(m_cardColumn->count() - 1);
    for (qsizetype i = m_laidOut; i < end; ++i) {
        const int index = m_shown[i];
        QWidget *card = m_cards.find(index);
        if (!card) {
            card = makeCard(index);
            m_cards.keep(index, card);
        }
        m_cardColumn->addWidget(card);
        card->show();
    }
    m_cardColumn->addStretch(1);
    // The list grows once these are placed; its new range asks again.
    m_laidOut = end;
}

// A product whose card was not made yet needs nothing, as makeCard will read the current draft. A
// card in the layout is replaced in its place, so the scroll position and the other cards are left
// alone.
void BulkPurchaseProductSelector::redrawCard(int index)
{
    QWidget *old = m_cards.find(index);
    if (!old)
        return;
    if (m_cardColumn->indexOf(old) < 0) {
        // Made before, not laid out now: made anew when it is shown again.
        m_cards.drop(index);
        return;
    }
    QWidget *fresh = makeCard(index);
    m_cards.keep(index, fresh);
    // replaceWidget returns the old layout item, which is the caller's to delete. The old card
    // itself is still alive and goes to retireWidget, because this can be running inside the
    // clicked signal of that card's own tick box.
    delete m_cardColumn->replaceWidget(old, fresh);
    fresh->show();
    retireWidget(old);
    // TapFrame has no Q_OBJECT macro, so qobject_cast cannot be used on it.
    if (auto *card = dynamic_cast<TapFrame *>(fresh)) {
        const bool selected = m_entries[index].draft.selected;
        // The starting look is that of the opposite tick state, since the draft already holds the
        // new one.
        const auto [fromFill, fromBorder] = cardLook(card, !selected);
        const auto [toFill, toBorder] = cardLook(card, selected);
        card->changeLook(fromFill, fromBorder, toFill, toBorder);
    }
}

// Builds a card from the entry's draft as a child of m_cardHolder, but neither keeps it nor places
// it; the caller does both. The references into m_entries hold because the list does not grow
// after construction, and the handlers capture the key by value.
QWidget *BulkPurchaseProductSelector::makeCard(int index)
{
    const Product &product = m_entries[index].draft.product;
    const QString key = _key(product);
    const Draft &draft = m_entries[index].draft;
    auto *card = new TapFrame([this, key] { toggle(key); }, m_cardHolder);
    card->setObjectName(QStringLiteral("bulkProductCard"));
    card->setProperty("productKey", key);
    const auto [fill, border] = cardLook(card, draft.selected);
    card->setStyleSheet(cardStyle(fill, border));
    auto *cardColumn = new QVBoxLayout(card);
    auto *top = new QHBoxLayout;
    auto *tick = new QCheckBox(card);
    tick->setObjectName(QStringLiteral("bulkTick"));
    tick->setChecked(draft.selected);
    // Uses clicked, which setChecked does not emit, so ticking the box while the card is built
    // does not call toggle.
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
        // Room for two lines and 2 pixels more: a line spacing of 18 gives 38. Longer descriptions
        // are cut off there, which keeps the cards from growing with their text.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        about->addWidget(description, 1);
        texts->addLayout(about);
    }
    auto *badges = new QHBoxLayout;
    // Green needs stock strictly above the minimum: with a minimum of 5, a stock of 6 is green and
    // 5 is already orange.
    badges->addWidget(badge((tr_(QStringLiteral("کۆگا:")) + QStringLiteral(" ")) + format::money(product.stock) + QLatin1Char(' ')
                                + ZeltoI18n::translate(baseUnit(product)),
                            product.stock > product.minStock ? kGreen : kOrange, kBadgeFill, kBadgeBorder, card));
    QWidget *priceBadge = badge(priceBadgeText(draft.price, m_currency), kGold, kBadgeFill, kBadgeBorder, card);
    priceBadge->setObjectName(QStringLiteral("bulkPriceBadge"));
    badges->addWidget(priceBadge);
    badges->addStretch(1);
    texts->addLayout(badges);
    top->addLayout(texts, 1);
    cardColumn->addLayout(top);
    // Unticked cards have no input fields, which is why a tick replaces the card instead of
    // recolouring it. The fields start from the draft, so text typed before an untick appears
    // again.
    if (draft.selected) {
        auto *inputs = new QHBoxLayout;
        QLineEdit *qty = field(inputs, card, "bulkQtyField", ZELTO_I18N("ژمارە"), draft.qty);
        QLineEdit *price = field(inputs, card, "bulkPriceField", ZELTO_I18N("نرخی کڕین"), draft.price,
                                 format::currencyCompactLabel(m_currency));
        qty->addAction(icons::readableIcon(glyph::numbers, kGrey, 18), QLineEdit::LeadingPosition);
        for (QLineEdit *edit : {qty, price})
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(qty, &QLineEdit::textChanged, this, [this, key](const QString &typed) { setQuantity(key, typed); });
        // The badge is changed in place so the field keeps its cursor while typing. It is a child
        // of the same card as the field, so the captured pointer lives as long as the card does.
        connect(price, &QLineEdit::textChanged, this, [this, key, priceBadge](const QString &typed) {
            setPrice(key, typed);
            if (auto *shown = qobject_cast<QLabel *>(priceBadge))
                shown->setText(format::isolateNumbers(priceBadgeText(typed, m_currency)));
        });
        cardColumn->addLayout(inputs);
    }
    return card;
}

// Blocks until the sheet is closed. An empty list always means it was dismissed, because _submit
// refuses to accept with nothing ticked.
QList<PurchaseItem> showBulkPurchaseProductSelector(QWidget *context, const QList<Product> &products,
                                                    const QString &currency)
{
    BulkPurchaseProductSelector selector(products, currency, context);
    if (selector.exec() != QDialog::Accepted)
        return {};
    // This is the selector's own list of lines, which hides the integer QDialog::result. It is
    // copied out before the sheet, a local object, is destroyed.
    return selector.result();
}
