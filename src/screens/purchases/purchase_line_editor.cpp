/*
 * Lets the user pick a product, a unit, a quantity and a cost, and hands them back as one purchase
 * line; it also draws such a line as a card. The sheet's state is the selected product with its
 * unit label and factor: chooseProduct() and chooseUnit() change it and then call refresh(), which
 * redraws the list and the unit switch from it. confirm() reads the two number fields, fills the
 * result and accepts the dialog. showPurchaseLineEditor() runs the sheet modally and returns that
 * result.
 */
#include "screens/purchases/purchase_line_editor.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/customers/sheet_kit.h"
#include "screens/suppliers/purchasing_kit.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"
#include "widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace purchasing_kit;

namespace {

// Writes a quantity for the edit field: 3 becomes 3.0 and 2.75 stays 2.75. Whole numbers of 1e15
// and above skip the fixed decimal and take the shortest form.
QString plainDecimal(double value)
{
    if (std::floor(value) == value && std::abs(value) < 1e15)
        return QString::number(value, 'f', 1);
    // Every digit the quantity holds, no more: it reads back as the same number.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// A blank unit label falls back to the same word that m_unitLabel starts with, so a line has a
// unit to show and to be compared by in mergeLines().
QString baseUnit(const Product &product)
{
    return product.unitLabel.trimmed().isEmpty() ? QStringLiteral("دانە") : product.unitLabel;
}

// The unit is translated first and then set into a phrase chosen per language, because the word
// order around it differs between them.
QString costLabel(const QString &unitLabel)
{
    const QString unit = ZeltoI18n::translate(unitLabel);
    return ZeltoI18n::pick(QStringLiteral("نرخی یەک ") + unit, QStringLiteral("سعر الوحدة (") + unit + QLatin1Char(')'),
                           QStringLiteral("قیمت هر ") + unit, QStringLiteral("Unit price (") + unit + QLatin1Char(')'), QStringLiteral("Birim fiyatı (") + unit + QLatin1Char(')'));
}

// Expects the query already trimmed and in lower case, as listedProducts() passes it; only the
// product's own texts are lowered here.
bool matches(const Product &product, const QString &query)
{
    if (query.isEmpty())
        return true;
    if (product.name.toLower().contains(query) || product.sku.toLower().contains(query))
        return true;
    for (const QString &group : product.allGroups())
        if (group.toLower().contains(query))
            return true;
    return false;
}

} // namespace

// Opens in one of three states: correcting a given line, adding with a preselected product, or
// adding with nothing chosen. A given line wins over a preselected product. The fields are created
// before the closing refresh(), which writes to nearly all of them.
PurchaseLineEditor::PurchaseLineEditor(const QList<Product> &products, const QString &currency,
                                       const std::optional<PurchaseItem> &line,
                                       const std::optional<Product> &preselected, QWidget *anchor)
    : access_kit::BottomSheet(anchor, 720), m_products(products), m_currency(currency), m_line(line)
{
    setObjectName(QStringLiteral("purchaseLineEditor"));
    m_selected = line ? std::optional<Product>(line->product) : preselected;
    if (line)
        m_unitLabel = line->effectiveUnitLabel();
    else if (m_selected)
        m_unitLabel = baseUnit(*m_selected);
    // A new line starts in the base unit, whose factor is 1. A corrected line keeps the factor it
    // was stored with, even if the product's package has changed since.
    m_unitFactor = line ? line->unitFactor : 1;

    auto *column = scrollColumnIn(this, QMargins(18, 10, 18, 18), 9);
    QWidget *body = column->parentWidget();
    column->addWidget(sheet_kit::handleBar(body), 0, Qt::AlignHCenter);
    column->addWidget(text(line ? ZELTO_I18N("دەستکاری هێڵی کڕین") : ZELTO_I18N("زیادکردنی کاڵا بۆ کڕین"), body, 1.2, true));
    m_search = field(column, body, "lineSearchField", ZELTO_I18N("گەڕان بە ناو، SKU یان گرووپ"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icons::readableIcon(icons::glyph::search, kGrey, 18), QLineEdit::LeadingPosition);
    // Typing filters the list at once; the selection, the unit and the amounts are left as they
    // are.
    connect(m_search, &QLineEdit::textChanged, this, [this] { refresh(); });

    QWidget *productPanel = panel(body, "lineProductPanel");
    auto *productColumn = new QVBoxLayout(productPanel);
    auto *head = new QHBoxLayout;
    m_count = plain({}, productPanel, 0.95, true);
    head->addWidget(m_count, 1);
    m_selectedTag = badge(tr_(QStringLiteral("هەڵبژێردراو")), kGreen, productPanel);
    head->addWidget(m_selectedTag);
    productColumn->addLayout(head);
    auto *listScroll = new QScrollArea(productPanel);
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setMaximumHeight(230);
    // refresh() fills and empties this holder's layout, while the scroll area around it stays. The
    // height limit on the scroll area keeps a long product list from pushing the amounts off the
    // sheet.
    m_listHolder = new QWidget(listScroll);
    m_list = new QVBoxLayout(m_listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    listScroll->setWidget(m_listHolder);
    productColumn->addWidget(listScroll);
    column->addWidget(productPanel);

    m_units = new QWidget(body);
    auto *unitColumn = new QVBoxLayout(m_units);
    unitColumn->setContentsMargins(0, 0, 0, 0);
    auto *segments = new QHBoxLayout;
    m_baseUnit = new QPushButton(m_units);
    m_baseUnit->setObjectName(QStringLiteral("baseUnitSegment"));
    m_baseUnit->setCheckable(true);
    m_packageUnit = new QPushButton(m_units);
    m_packageUnit->setObjectName(QStringLiteral("packageUnitSegment"));
    m_packageUnit->setCheckable(true);
    segments->addWidget(m_baseUnit);
    segments->addWidget(m_packageUnit);
    unitColumn->addLayout(segments);
    m_unitInfo = plain({}, m_units, 0.85, false, kGrey);
    unitColumn->addWidget(m_unitInfo);
    connect(m_baseUnit, &QPushButton::clicked, this, [this] { chooseUnit(false); });
    connect(m_packageUnit, &QPushButton::clicked, this, [this] { chooseUnit(true); });
    column->addWidget(m_units);

    auto *amounts = new QHBoxLayout;
    m_qty = field(amounts, body, "lineQtyField", ZELTO_I18N("ژمارە"), line ? plainDecimal(line->qty) : QStringLiteral("1"));
    auto *costColumn = new QVBoxLayout;
    // The caption is a function, not a fixed text, because it names the unit in use. It reads
    // m_unitLabel when it runs, and refresh() has it run again after a unit change.
    m_costLabel = new Text(std::function<QString()>([this] { return costLabel(m_unitLabel); }), body);
    QFont bold = m_costLabel->font();
    bold.setBold(true);
    m_costLabel->setFont(bold);
    costColumn->addWidget(m_costLabel);
    auto *costRow = new QHBoxLayout;
    // A new line starts with an empty cost, which confirm() refuses, so a price has to be entered,
    // whereas the quantity starts at 1.
    m_cost = new QLineEdit(line ? format::money(line->unitCost) : QString(), body);
    m_cost->setObjectName(QStringLiteral("lineCostField"));
    costRow->addWidget(m_cost, 1);
    costRow->addWidget(plain(format::currencyCompactLabel(currency), body, 0.9, true, kGrey));
    costColumn->addLayout(costRow);
    amounts->addLayout(costColumn);
    column->addLayout(amounts);
    for (QLineEdit *edit : {m_qty, m_cost})
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    m_confirm = button(line ? ZELTO_I18N("پاشەکەوتکردن") : ZELTO_I18N("زیادکردن بۆ سەبەتە"), body, "confirmLineButton",
                       glyph::check, true);
    m_confirm->setMinimumHeight(50);
    connect(m_confirm, &QPushButton::clicked, this, &PurchaseLineEditor::confirm);
    // Spare height stays below the form instead of opening gaps inside the product list.
    column->addStretch(1);
    column->addWidget(m_confirm);
    refresh();
}

// Filters by the current search and then makes sure the selected product is in the list. The
// search can hide it, and a product just created may not be in m_products at all; either way it is
// put first.
QList<Product> PurchaseLineEditor::listedProducts() const
{
    const QString query = m_search->text().trimmed().toLower();
    QList<Product> listed;
    for (const Product &product : m_products)
        if (matches(product, query))
            listed.append(product);
    if (m_selected) {
        const bool present = std::any_of(listed.begin(), listed.end(),
                                         [this](const Product &p) { return p.id == m_selected->id; });
        if (!present)
            listed.prepend(*m_selected);
    }
    return listed;
}

// A new product starts over in its base unit, and the cost is cleared because it belonged to the
// previous product. The quantity stays.
void PurchaseLineEditor::chooseProduct(const Product &product)
{
    m_selected = product;
    m_unitLabel = baseUnit(product);
    m_unitFactor = 1;
    m_cost->clear();
    refresh();
}

void PurchaseLineEditor::chooseUnit(bool package)
{
    if (!m_selected)
        return;
    // Asking for the package of a product that has none falls through to the base unit, so the
    // label and the factor change as a pair.
    if (package && m_selected->hasPackageUnit()) {
        m_unitLabel = m_selected->packageUnitLabel;
        m_unitFactor = m_selected->packageFactor;
    } else {
        m_unitLabel = baseUnit(*m_selected);
        m_unitFactor = 1;
    }
    // A corrected line keeps its cost per base unit across a unit switch.
    if (m_line && m_line->product.id == m_selected->id) {
        // A line stored at 24 for a package of 12 costs 2 per base unit: the base unit then shows
        // 2, and going back to the package shows 24 again. The figure is worked out from the
        // original line, not from the field, so switching back and forth adds no rounding, but a
        // cost typed in between is replaced. A factor of 0 or less counts as 1 to avoid dividing
        // by it.
        const double perBase = m_line->unitCost / (m_line->unitFactor > 0 ? m_line->unitFactor : 1);
        m_cost->setText(format::money(perBase * m_unitFactor));
    }
    refresh();
}

// The only place that sets m_result. When a number is refused the sheet stays open with its fields
// as typed.
void PurchaseLineEditor::confirm()
{
    if (!m_selected)
        return;
    const double qty = number(m_qty->text());
    const double cost = number(m_cost->text());
    // Both must be above zero; the negated form turns away NaN too.
    if (!(qty > 0) || !(cost > 0)) {
        message(this, ZELTO_I18N("ژمارە و نرخی دروست بنووسە."));
        return;
    }
    PurchaseItem item;
    item.product = *m_selected;
    item.qty = qty;
    item.unitCost = cost;
    // The label and the factor go into the line together, since mergeLines() tells lines of one
    // product apart by both.
    item.unitLabel = m_unitLabel;
    item.unitFactor = m_unitFactor;
    m_result = item;
    accept();
}

// Draws the whole state again, and is called after each change to the selection, the unit or the
// search. The rows are rebuilt from scratch, so nothing may hold on to a row across this call.
void PurchaseLineEditor::refresh()
{
    clearLayout(m_list);
    const QList<Product> listed = listedProducts();
    // The count is captured by value because the caption can be produced again, for instance in
    // another language, long after the local list is gone.
    m_count->setProducer([count = listed.size()] { return tr_(QStringLiteral("کاڵا")) + QStringLiteral(" (%1)").arg(count); });
    // The optional ids are compared, so two products without an id would count as the same one.
    const bool hasCurrent = m_selected && std::any_of(listed.begin(), listed.end(),
                                                      [this](const Product &p) { return p.id == m_selected->id; });
    m_selectedTag->setVisible(hasCurrent);
    if (listed.isEmpty())
        m_list->addWidget(new EmptyState(glyph::inventory, ZELTO_I18N("هیچ کاڵایەک نەدۆزرایەوە"), {}, {}, {}, m_listHolder));
    for (const Product &product : listed) {
        const bool current = m_selected && product.id == m_selected->id;
        auto *row = new QPushButton(m_listHolder);
        row->setObjectName(QStringLiteral("lineProductRow"));
        row->setProperty("productId", product.id ? QVariant(*product.id) : QVariant());
        row->setFlat(true);
        row->setCheckable(true);
        row->setChecked(current);
        // The chosen row takes a light tint of gold, so its texts and icon keep their own inks.
        const QColor fill = current ? tinted(kGold, 0.16) : QColor(Qt::transparent);
        row->setStyleSheet(QStringLiteral("QPushButton#lineProductRow { background: %1; border: 1px solid %2; border-radius: 12px; }")
                               .arg(fill.name(QColor::HexArgb), tinted(kGold, current ? 0.6 : 0.2).name(QColor::HexArgb)));
        // Only the tinted row registers its fill as a ground; the other rows are transparent and
        // keep the one behind them.
        if (current)
            access_kit::setGround(row, fill);
        auto *rowLayout = new QHBoxLayout(row);
        QLabel *mark = icons::label(current ? glyph::check : glyph::inventory, kGold, 20, row);
        access_kit::inkIcon(mark, kGold);
        rowLayout->addWidget(mark);
        auto *texts = new QVBoxLayout;
        texts->addWidget(plain(product.name, row, 1.0, true));
        texts->addWidget(plain(format::isolateNumbers((product.sku.isEmpty() ? tr_(QStringLiteral("SKU —")) : ltr(product.sku))
                                                      + (QStringLiteral(" ") + tr_(QStringLiteral("• کۆگا:")) + QStringLiteral(" "))
                                                      + format::money(product.stock) + QLatin1Char(' ')
                                                      + ZeltoI18n::translate(baseUnit(product))),
                               row, 0.85, false, kGrey));
        rowLayout->addLayout(texts, 1);
        row->setMinimumHeight(54);
        // The product is captured as a copy: the loop variable refers into a list that ends with
        // this function, while the click comes later.
        connect(row, &QPushButton::clicked, this, [this, product] { chooseProduct(product); });
        m_list->addWidget(row);
    }
    m_list->addStretch(1);
    // The unit switch appears only for a selected product that has a package. For any other
    // product the base unit set by chooseProduct() stands.
    const bool offerUnits = hasCurrent && m_selected->hasPackageUnit();
    m_units->setVisible(offerUnits);
    if (offerUnits) {
        const QString base = baseUnit(*m_selected);
        m_baseUnit->setText(ZeltoI18n::translate(base));
        m_packageUnit->setText(ZeltoI18n::translate(m_selected->packageUnitLabel));
        // The checked state is set from the factor after each click, because a checkable button
        // also toggles itself. A factor of 12 marks the package, a factor of 1 the base unit.
        m_baseUnit->setChecked(!(m_unitFactor > 1));
        m_packageUnit->setChecked(m_unitFactor > 1);
        m_unitInfo->setProducer([product = *m_selected, base] {
            return QStringLiteral("1 ") + ZeltoI18n::translate(product.packageUnitLabel) + QStringLiteral(" = ")
                + format::money(product.packageFactor) + QLatin1Char(' ') + ZeltoI18n::translate(base)
                + (QStringLiteral(" ") + tr_(QStringLiteral("• کۆگا بە")) + QStringLiteral(" ")) + ZeltoI18n::translate(base) + QLatin1Char(' ')
                + tr_(QStringLiteral("هەژمار دەکرێت"));
        });
    }
    m_costLabel->retranslate();
    m_confirm->setEnabled(m_selected.has_value());
}

// The card shows a snapshot of the line and holds no link to the basket: a change to the line
// needs a new card. The controls do nothing but run the given actions, so the owner decides what
// moving or removing means.
PurchaseLineCard::PurchaseLineCard(const PurchaseItem &line, const QString &currency, Actions actions, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("purchaseLineCard"));
    setStyleSheet(QStringLiteral("QFrame#purchaseLineCard { border: 1px solid %1; border-radius: 14px; }")
                      .arg(tinted(kGold, 0.35).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(this);
    row->addWidget(icons::label(glyph::inventory, kGold, 22, this));
    auto *texts = new QVBoxLayout;
    auto *name = plain(line.product.name, this, 1.0, true);
    name->setElided(true);
    texts->addWidget(name);
    auto *detail = plain(format::money(line.qty) + QLatin1Char(' ') + ZeltoI18n::translate(line.effectiveUnitLabel())
                             + QStringLiteral(" × ") + nativeMoney(line.unitCost, currency),
                         this, 0.85, false, kGrey);
    detail->setObjectName(QStringLiteral("lineDetail"));
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    auto *total = plain(nativeMoney(line.qty * line.unitCost, currency), this, 1.0, true, kGold);
    total->setObjectName(QStringLiteral("lineTotal"));
    row->addWidget(total);

    auto *reorder = new QToolButton(this);
    reorder->setObjectName(QStringLiteral("lineReorderMenu"));
    icons::setButtonIcon(reorder, glyph::reorder, kGrey, 20);
    reorder->setToolTip(tr_(QStringLiteral("ڕێکخستنی شوێنی کاڵا")));
    reorder->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(reorder);
    QAction *first = menu->addAction(tr_(QStringLiteral("بیبە بۆ یەکەم")));
    first->setObjectName(QStringLiteral("moveToFirst"));
    // An empty std::function converts to false, which greys the entry out. It is also left
    // unconnected below, as calling an empty function throws.
    first->setEnabled(static_cast<bool>(actions.moveToFirst));
    QAction *last = menu->addAction(tr_(QStringLiteral("بیبە بۆ کۆتایی")));
    last->setObjectName(QStringLiteral("moveToLast"));
    last->setEnabled(static_cast<bool>(actions.moveToLast));
    if (actions.moveToFirst)
        connect(first, &QAction::triggered, this, actions.moveToFirst);
    if (actions.moveToLast)
        connect(last, &QAction::triggered, this, actions.moveToLast);
    reorder->setMenu(menu);
    row->addWidget(reorder);
    // Builds one icon button per action with the same rule as the menu entries: no action means
    // visible but disabled, so the buttons keep their places from card to card.
    const auto control = [&](char16_t icon, const QString &tip, const char *name, const std::function<void()> &action,
                             const QColor &color) {
        QPushButton *push = iconButton(icon, tip, this, name, color);
        push->setEnabled(static_cast<bool>(action));
        if (action)
            connect(push, &QPushButton::clicked, this, action);
        row->addWidget(push);
    };
    control(glyph::arrowUp, ZELTO_I18N("بۆ سەرەوە"), "lineUpButton", actions.moveUp, kGrey);
    control(glyph::arrowDown, ZELTO_I18N("بۆ خوارەوە"), "lineDownButton", actions.moveDown, kGrey);
    control(glyph::edit, ZELTO_I18N("دەستکاری"), "lineEditButton", actions.edit, kGold);
    control(glyph::remove, ZELTO_I18N("لابردن"), "lineRemoveButton", actions.remove, kRed);
}

std::optional<PurchaseItem> showPurchaseLineEditor(QWidget *context, const QList<Product> &products,
                                                   const QString &currency, const std::optional<PurchaseItem> &line,
                                                   const std::optional<Product> &preselected)
{
    PurchaseLineEditor editor(products, currency, line, preselected, context);
    // Dismissing the sheet gives no line, which callers must take as leaving the basket unchanged.
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.result();
}
