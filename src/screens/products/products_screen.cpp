/*
 * Builds the catalogue page once and then redraws its changing parts from the app state. The
 * filter, sort, view and currency controls change a stored value and call _refreshCatalogue, which
 * works out the figures and the shown indexes and hands them to the tiles, chips, group strip,
 * model and list. Changes of the app state and of the language ask m_redraw, which runs the same
 * function. The static parts must exist before the first refresh, and the model must have its new
 * rows before the list is laid out, because the list's height follows from the row count.
 */
#include "screens/products/products_screen.h"
#include "core/i18n/stored_words.h"
#include "screens/common/starting_currency.h"
#include "screens/reports/professional_report_open.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/format/bidi.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/products/product_editor_sheet.h"
#include "screens/products/product_list_model.h"
#include "widgets/common.h"
#include "widgets/currency_display.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QDebug>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

using namespace product_catalogue;

namespace {

// Used for the low-stock chip when selected, and for the low-stock tile while its filter is on.
const QColor kRed{0xFF, 0x62, 0x6B};


QString chipStyle(bool selected, bool warning)
{
    const QColor accent = warning ? kRed : ZeltoColors::accent;
    if (selected)
        return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px; padding: 6px 14px; font-weight: 600; }")
            .arg(tinted(accent, 0.16).name(QColor::HexArgb),
                 ZeltoContrast::readableOn(accent, ZeltoContrast::overSurface(accent, 0.16)).name(), accent.name());
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 14px; padding: 6px 14px; }")
        .arg(ZeltoContrast::mutedText().name(), tinted(ZeltoColors::muted, 0.4).name(QColor::HexArgb));
}

struct SortEntry
{
    SortKey key;
    const char16_t *label;
};

// The order here is the order in the sort box, and changeEvent relabels the items by position from
// this table. A new key needs only a new entry, provided sortKeyText and sortKeyFromText know it.
const SortEntry kSortEntries[] = {
    {SortKey::name, u"ناو A → Z"},
    {SortKey::stock, u"کەمترین کۆگا"},
    {SortKey::price, u"بەرزترین نرخی فرۆشتن"},
    {SortKey::profit, u"بەرزترین قازانج"},
};

} // namespace

ProductsScreen::ProductsScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("productsScreen"));
    // Set before the first refresh, since every amount on the page is formatted through it.
    m_displayCurrency = starting_currency::forLanguage(m_state.language(), m_state.tomanPerUsd, m_state.usdRate);
    buildStaticParts();
    _refreshCatalogue();
    // Created after the first direct refresh, so language changes that arrive during construction
    // find it null; changeEvent tests for that.
    m_redraw = new PageRefresh(this, [this] { _refreshCatalogue(); });
    connect(&m_state, &AppState::changed, this, [this] {
        // Signals sent while the state is loading are skipped and the page keeps its last drawing.
        // It needs another signal, with loading false, to show the loaded data.
        if (!m_state.loading)
            m_redraw->request();
    });
}

ProductsScreen::~ProductsScreen() = default;

// Derived anew at each call from the chosen code, the language and the current rates, so a changed
// rate shows at the next drawing while the user's choice in m_displayCurrency stays untouched.
QString ProductsScreen::_currencyView() const
{
    return currencyView(m_displayCurrency, m_state.language(), m_state.tomanPerUsd, m_state.usdRate);
}

QString ProductsScreen::money(double baseAmount) const
{
    return format::localizedSingleMoney(baseAmount, _currencyView(), m_state.usdRate, m_state.tomanPerUsd);
}

// Runs once, from the constructor. The currency row, the overview grid and the group strip are
// only empty containers after this; the refresh functions fill them. Handlers connected here end
// in _refreshCatalogue, which touches nearly all of these widgets, so nothing may trigger one of
// them before this function is done.
void ProductsScreen::buildStaticParts()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("catalogueScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it. The
    // same goes for stripContent below.
    auto *content = new QWidget;
    scroll->setWidget(content);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 110);
    m_column->setSpacing(12);

    // 1. Heading with the PDF and new-product buttons.
    auto *actions = new QWidget(content);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    auto *pdf = new QPushButton(actions);
    pdf->setObjectName(QStringLiteral("inventoryPdfButton"));
    icons::setButtonIcon(pdf, icons::glyph::receiptLong, ZeltoColors::accent, 22);
    pdf->setToolTip(tr_(QStringLiteral("کشف حسابی کۆگا / PDF")));
    connect(pdf, &QPushButton::clicked, this, [this] {
        // Emitted first, so directly connected listeners have run by the time the report opens.
        Q_EMIT inventoryReportRequested();
        openProfessionalReport(this, ProfessionalReportKind::inventory, m_state);
    });
    actionRow->addWidget(pdf);
    auto *add = new TextButton(QStringLiteral("کاڵای نوێ"), actions);
    add->setObjectName(QStringLiteral("newProductButton"));
    icons::setButtonIcon(add, icons::glyph::add, ZeltoColors::inkOnAccent, 20);
    add->setProperty("role", QStringLiteral("primary"));
    connect(add, &QPushButton::clicked, this, [this] { _openEditor(std::nullopt); });
    actionRow->addWidget(add);
    m_column->addWidget(new SectionTitle(QStringLiteral("کاتالۆگی کاڵاکان"),
                                         QStringLiteral("کۆگا، وێنە، Barcode، گرووپ، نرخ، یەکە و Package Conversion"), actions,
                                         icons::glyph::inventory, content));

    // 2. Display currency.
    m_currencyRow = new QHBoxLayout;
    m_column->addLayout(m_currencyRow);

    // 3. Summary line.
    m_summary = new QLabel(content);
    m_summary->setObjectName(QStringLiteral("catalogueSummary"));
    m_summary->setWordWrap(true);
    m_column->addWidget(m_summary);

    // 4. Inventory overview.
    m_overviewGrid = new QGridLayout;
    m_overviewGrid->setSpacing(10);
    struct TileEntry
    {
        const char *name;
        const char16_t *label;
        char16_t icon;
        QColor color;
    };
    // Position matters: refreshOverview writes its values in this same order, and position 1 is
    // taken as the low-stock tile both here and there. Only that tile gets a click handler.
    const TileEntry tiles[] = {
        {"overviewTotal", u"هەموو کاڵاکان", icons::glyph::inventory, ZeltoColors::blue},
        {"overviewLowStock", u"کەمماوە", icons::glyph::warning, ZeltoColors::orange},
        {"overviewStockValue", u"بەهای کۆگا / Cost", icons::glyph::wallet, ZeltoColors::accent},
        {"overviewRetailValue", u"Retail Value", icons::glyph::shoppingBag, ZeltoColors::purple},
        {"overviewProfit", u"قازانجی پۆتەنشیال", icons::glyph::dollar, ZeltoColors::green},
    };
    for (const TileEntry &entry : tiles) {
        auto *tile = new QPushButton(content);
        tile->setObjectName(QString::fromLatin1(entry.name));
        tile->setFlat(true);
        tile->setMinimumHeight(86);
        // Kept on the tile so that refreshOverview can build the style again from the base colour
        // at each refresh.
        tile->setProperty("accent", entry.color);
        auto *box = new QVBoxLayout(tile);
        box->setContentsMargins(12, 10, 12, 10);
        box->addWidget(icons::label(entry.icon, entry.color, 20, tile));
        auto *value = new QLabel(tile);
        value->setObjectName(QStringLiteral("value"));
        QFont f = value->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.15);
        value->setFont(f);
        box->addWidget(value);
        auto *caption = new Text(QString::fromUtf16(entry.label), tile);
        caption->setProperty("role", QStringLiteral("muted"));
        box->addWidget(caption);
        m_overviewTiles << tile;
        m_overviewValues << value;
    }
    m_lowStockTile = qobject_cast<QPushButton *>(m_overviewTiles.at(1));
    // The tile toggles the filter while the two chips set it to a fixed value. They share
    // lowStockOnly, and the refresh restyles them all, so they can't disagree.
    connect(m_lowStockTile, &QPushButton::clicked, this, [this] {
        m_filter.lowStockOnly = !m_filter.lowStockOnly;
        _refreshCatalogue();
    });
    m_column->addLayout(m_overviewGrid);

    // 5. Search.
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو، بارکۆد یان گرووپ")));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icons::readableIcon(icons::glyph::search, ZeltoColors::muted, 20), QLineEdit::LeadingPosition);
    // Filters on every change of the text. The refresh replaces only the currency chooser and the
    // group chips, so this field keeps its focus and cursor while the user types.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.search = text;
        _refreshCatalogue();
    });
    m_column->addWidget(m_search);

    // 6. Sort order and view.
    auto *sortRow = new QHBoxLayout;
    sortRow->addWidget(new Text(QStringLiteral("ڕیزکردنی کاڵاکان"), content));
    m_sort = new QComboBox(content);
    m_sort->setObjectName(QStringLiteral("productSort"));
    for (const SortEntry &entry : kSortEntries)
        m_sort->addItem(tr_(QString::fromUtf16(entry.label)), sortKeyText(entry.key));
    // Connected after the items are in: adding the first item to an empty box selects it, which
    // would run a refresh before the chips and the list exist. The handler reads the key from the
    // item data, so it depends neither on the position nor on the translated label.
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this](int) {
        m_filter.sort = sortKeyFromText(m_sort->currentData().toString());
        _refreshCatalogue();
    });
    sortRow->addWidget(m_sort, 1);
    m_listButton = new TextButton(QStringLiteral("لیستی کۆمپاکت"), content);
    m_listButton->setObjectName(QStringLiteral("compactListButton"));
    m_gridButton = new TextButton(QStringLiteral("کارت / Grid"), content);
    m_gridButton->setObjectName(QStringLiteral("gridViewButton"));
    for (auto [button, grid] : {std::pair{m_listButton, false}, std::pair{m_gridButton, true}}) {
        button->setCheckable(true);
        // The init capture gives the lambda its own copy, as C++17 doesn't allow a structured
        // binding to be captured by name. Clicking the button that is already active unchecks it
        // for a moment; refreshChips checks it again.
        connect(button, &QPushButton::clicked, this, [this, grid = grid] {
            m_gridView = grid;
            _refreshCatalogue();
        });
        sortRow->addWidget(button);
    }
    m_column->addLayout(sortRow);

    // 7. Filter chips.
    auto *chips = new QHBoxLayout;
    m_allChip = new TextButton(QStringLiteral("هەموو کاڵاکان"), content);
    m_allChip->setObjectName(QStringLiteral("allProductsChip"));
    connect(m_allChip, &QPushButton::clicked, this, [this] {
        m_filter.lowStockOnly = false;
        _refreshCatalogue();
    });
    // Has no text yet, because its label carries the low-stock count and is written by
    // refreshChips.
    m_lowChip = new QPushButton(content);
    m_lowChip->setObjectName(QStringLiteral("lowStockChip"));
    connect(m_lowChip, &QPushButton::clicked, this, [this] {
        m_filter.lowStockOnly = true;
        _refreshCatalogue();
    });
    chips->addWidget(m_allChip);
    chips->addWidget(m_lowChip);
    chips->addStretch(1);
    m_column->addLayout(chips);

    // 8. Group strip.
    m_column->addWidget(new Text(QStringLiteral("گرووپەکانی کاڵا"), content));
    auto *strip = new QScrollArea(content);
    strip->setObjectName(QStringLiteral("groupStrip"));
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(52);
    auto *stripContent = new QWidget;
    m_groupRow = new QHBoxLayout(stripContent);
    m_groupRow->setContentsMargins(0, 0, 0, 0);
    strip->setWidget(stripContent);
    m_column->addWidget(strip);

    // 9. Empty state, or the status line and the list.
    m_empty = new EmptyState(icons::glyph::inventory, QStringLiteral("هیچ کاڵایەک نەدۆزرایەوە"), {}, {}, {}, content);
    m_empty->setObjectName(QStringLiteral("catalogueEmpty"));
    m_column->addWidget(m_empty);
    m_statusRow = new QWidget(content);
    auto *statusLayout = new QHBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    m_status = new QLabel(m_statusRow);
    m_status->setObjectName(QStringLiteral("catalogueStatus"));
    statusLayout->addWidget(m_status, 1);
    statusLayout->addWidget(icons::label(0xea0b, ZeltoColors::green, 18, m_statusRow));
    auto *quick = new Text(QStringLiteral("Quick list"), m_statusRow);
    quick->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(ZeltoContrast::readable(ZeltoColors::green).name()));
    statusLayout->addWidget(quick);
    m_column->addWidget(m_statusRow);

    m_model = new ProductListModel(this);
    // Amounts are formatted while painting, with the currency of that moment. The model holds no
    // price texts, so a change of currency needs no new model data, only a repaint.
    m_delegate = new ProductItemDelegate([this](double amount) { return money(amount); }, this);
    m_list = new QListView(content);
    m_list->setObjectName(QStringLiteral("productList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Lets the view measure one item and use that size for all. It holds because the delegate's
    // heights are constants and its width doesn't depend on the product.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    // The product is copied into the optional that _openEditor receives, so the editor doesn't
    // depend on the model's list, which is replaced by the refresh after saving.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            _openEditor(m_model->productAt(index.row()));
    });
    m_column->addWidget(m_list);
    m_column->addStretch(1);
}

void ProductsScreen::chooseCurrency(const QString &code)
{
    // Written as a negation so that zero, negative and NaN rates are all refused. The page then
    // keeps the currency it had.
    if (code == QLatin1String("TOMAN") && !(m_state.tomanPerUsd > 0)) {
        MessageBar::show(this, QStringLiteral("سەرەتا نرخی TOMAN تۆمار بکە."));
        return;
    }
    m_displayCurrency = code;
    _refreshCatalogue();
}

// Replaces the chooser instead of updating it, so the new one is built with the present language
// and currency view. A choice made by the user gets here from the old chooser's own callback,
// which is why the old widget goes through retireWidget and isn't deleted on the spot.
void ProductsScreen::refreshCurrencyChooser()
{
    retireWidget(m_currencyChooser);
    auto *chooser = new ProfessionalCurrencySelector(m_state.language(), _currencyView(),
                                                     [this](const QString &code) { chooseCurrency(code); });
    chooser->setObjectName(QStringLiteral("catalogueCurrency"));
    m_currencyChooser = chooser;
    m_currencyRow->addWidget(chooser);
}

// Values and tiles are matched by position, so this list must have as many entries as the tile
// table in buildStaticParts, in the same order.
void ProductsScreen::refreshOverview(const Figures &figures)
{
    const QStringList values{QString::number(figures.total), QString::number(figures.lowStock), money(figures.stockValue),
                             money(figures.retailValue), money(figures.potentialProfit)};
    for (int i = 0; i < m_overviewValues.size(); ++i) {
        m_overviewValues.at(i)->setText(values.at(i));
        QColor accent = m_overviewTiles.at(i)->property("accent").value<QColor>();
        // The low-stock tile ignores its stored colour and shows the state of the filter: red
        // while only low stock is listed, orange otherwise.
        if (i == 1)
            accent = m_filter.lowStockOnly ? kRed : ZeltoColors::orange;
        // The selector names the tile by its object name, which keeps the border and background
        // from reaching other buttons.
        m_overviewTiles.at(i)->setStyleSheet(
            QStringLiteral("QPushButton#%1 { background: %2; border: 1px solid %3; border-radius: 16px; text-align: left; }")
                .arg(m_overviewTiles.at(i)->objectName(), tinted(accent, 0.08).name(QColor::HexArgb),
                     tinted(accent, 0.45).name(QColor::HexArgb)));
        m_overviewValues.at(i)->setStyleSheet(
            QStringLiteral("color: %1;").arg(ZeltoContrast::readableOn(accent, ZeltoContrast::overSurface(accent, 0.08)).name()));
    }
}

void ProductsScreen::refreshChips(int lowStockCount)
{
    m_allChip->setStyleSheet(chipStyle(!m_filter.lowStockOnly, false));
    // The count comes from the whole catalogue, not from the filtered rows, so it stays the same
    // while the user searches or picks a group.
    m_lowChip->setText(format::isolateNumbers(tr_(QStringLiteral("کەمماوە")) + QStringLiteral(" (") + QString::number(lowStockCount)
                                              + QLatin1Char(')')));
    m_lowChip->setStyleSheet(chipStyle(m_filter.lowStockOnly, true));
    m_listButton->setChecked(!m_gridView);
    m_gridButton->setChecked(m_gridView);
    m_listButton->setStyleSheet(chipStyle(!m_gridView, false));
    m_gridButton->setStyleSheet(chipStyle(m_gridView, false));
}

// Builds the strip anew each time, since groups can come and go with the products. The chip for
// all groups comes first and the stretch last, which pushes the chips to the start side.
void ProductsScreen::refreshGroupStrip(const QStringList &groups)
{
    // takeAt passes ownership of the layout item but not of the widget inside it, so each is
    // disposed of separately. The loop also removes the closing stretch, which would otherwise
    // pile up with each refresh.
    while (QLayoutItem *item = m_groupRow->takeAt(0)) {
        retireWidget(item->widget());
        delete item;
    }
    QStringList chips{kAllGroups};
    chips += groups;
    for (const QString &group : chips) {
        // Only the label is translated. The property, the comparisons and the filter use the
        // stored name, so a selected group stays selected when the language changes.
        auto *chip = new QPushButton(group == kAllGroups ? tr_(kAllGroups) : ZeltoStoredWords::text(group));
        chip->setObjectName(QStringLiteral("groupChip"));
        chip->setProperty("group", group);
        chip->setCheckable(true);
        chip->setChecked(group == m_filter.group);
        chip->setStyleSheet(chipStyle(group == m_filter.group, false));
        // Captured by value, since the local list is gone by the time of the click. The click
        // rebuilds the strip, the clicked chip included.
        connect(chip, &QPushButton::clicked, this, [this, group] {
            m_filter.group = group;
            _refreshCatalogue();
        });
        m_groupRow->addWidget(chip);
    }
    m_groupRow->addStretch(1);
}

void ProductsScreen::refreshList(int shown, int total)
{
    // Covers both an empty catalogue and a filter without hits; the empty state then takes the
    // place of the status line and the list.
    const bool none = shown == 0;
    m_empty->setVisible(none);
    m_statusRow->setVisible(!none);
    m_list->setVisible(!none);
    m_status->setText(statusLine(shown, total, m_filter.group, m_state.language()));
    // Must come before layoutList, so that the view measures its items in the mode it is being
    // laid out for.
    m_delegate->setCards(m_gridView);
    layoutList();
}

// Gives the list a fixed height that fits its content up to kVisibleRows lines, so short lists
// scroll with the page; longer ones get a scroll bar of their own. It reads the row count from the
// model and the mode from m_gridView, and is run again on each resize.
void ProductsScreen::layoutList()
{
    const int count = m_model->rowCount();
    if (m_gridView) {
        m_list->setViewMode(QListView::IconMode);
        m_list->setFlow(QListView::LeftToRight);
        m_list->setWrapping(true);
        m_list->setResizeMode(QListView::Adjust);
        m_list->setMovement(QListView::Static);
        // The scroll bar's width is taken off even when the bar is hidden, so the column count
        // doesn't change as it comes and goes. A list 1000 wide with a bar of 16 leaves 980, which
        // four columns split into 245 each. The floor of 200 covers a list that has no real width
        // yet.
        const int available = std::max(200, m_list->width() - m_list->verticalScrollBar()->sizeHint().width() - 4);
        const int columns = cardColumns(available);
        m_list->setGridSize(QSize(available / columns, ProductItemDelegate::kCardHeight));
        // The delegate gets the same width as the grid cell, so a card fills its cell. The column
        // count is a divisor here and below and must be at least 1.
        m_delegate->setCardWidth(available / columns);
        // Rounds up so that a partly filled last line counts: 10 products in 4 columns give 13 / 4
        // = 3 lines.
        const int lines = (count + columns - 1) / columns;
        m_list->setFixedHeight(std::min(lines, kVisibleRows) * ProductItemDelegate::kCardHeight + 4);
        m_list->setVerticalScrollBarPolicy(lines > kVisibleRows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    } else {
        m_list->setViewMode(QListView::ListMode);
        m_list->setFlow(QListView::TopToBottom);
        m_list->setWrapping(false);
        // An empty size switches the grid of the card view off; without it the rows would keep the
        // card cells instead of using the delegate's sizeHint.
        m_list->setGridSize(QSize());
        // Three products give 3 × 84 + 4 = 256.
        m_list->setFixedHeight(std::min(count, kVisibleRows) * ProductItemDelegate::kRowHeight + 4);
        m_list->setVerticalScrollBarPolicy(count > kVisibleRows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
}

void ProductsScreen::layoutOverview()
{
    // Runs at each resize and refresh, so it leaves early unless the number of columns has
    // changed.
    const int columns = overviewColumns(width());
    if (columns == m_overviewColumns)
        return;
    m_overviewColumns = columns;
    for (QWidget *tile : m_overviewTiles)
        m_overviewGrid->removeWidget(tile);
    // Filled line by line: with 3 columns, tile 4 goes to row 1, column 1. The tiles were only
    // taken out of the layout above, not deleted, so the same widgets are placed again.
    for (int i = 0; i < m_overviewTiles.size(); ++i)
        m_overviewGrid->addWidget(m_overviewTiles.at(i), i / columns, i % columns);
}

// The one path by which the page is redrawn. Figures are taken from all products and the shown
// indexes from the filter, so the summary and the tiles keep their amounts while the list narrows.
void ProductsScreen::_refreshCatalogue()
{
    const QList<Product> &products = m_state.products;
    // The index is kept across filter changes and built again only when it no longer belongs to
    // the current product list, so typing in the search field doesn't rebuild it at each key.
    if (!m_index || !m_index->isFor(products))
        m_index = std::make_unique<CatalogueIndex>(products);
    const Figures figures = product_catalogue::figures(products);
    const QVector<int> shown = m_index->shown(m_filter);
    setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    refreshCurrencyChooser();
    m_summary->setText(tr_(QStringLiteral("بەهای کۆگا")) + QStringLiteral(": ") + money(figures.stockValue) + QStringLiteral("  •  ")
                       + tr_(QStringLiteral("بەهای فرۆشتن")) + QStringLiteral(": ") + money(figures.retailValue));
    layoutOverview();
    refreshOverview(figures);
    refreshChips(figures.lowStock);
    refreshGroupStrip(m_index->groupNames());
    // List and indexes are handed over together, and before refreshList, whose layout counts the
    // model's rows.
    m_model->setProducts(products, shown);
    refreshList(int(shown.size()), figures.total);
}

// Opens the editor for a new product when given nullopt, or for the given one, and waits until it
// closes. The group names offered come from all products, not from the filtered list. Closing
// without a result changes nothing, so neither a reload nor a redraw follows.
void ProductsScreen::_openEditor(const std::optional<Product> &product)
{
    ProductEditorSheet sheet(m_state, product, groupNames(m_state.products), this);
    sheet.exec();
    if (!sheet.result())
        return;
    // The sheet has told a reload that failed after its write; the catalogue shows what it has.
    try {
        // Caught here because this runs inside a click handler, and Qt doesn't support exceptions
        // that pass out of one into its event loop.
        m_state.reload();
    } catch (const std::exception &error) {
        qWarning().noquote() << "ZELTO catalogue reload after the product editor failed:" << QString::fromUtf8(error.what());
    }
    // Runs whether or not the reload threw, so the page is redrawn at once without waiting for a
    // signal from the state.
    _refreshCatalogue();
}

// Handles the texts set through tr_ that a refresh doesn't write: the search hint and the sort
// labels. The rest of the redraw, the reading direction included, is left to the refresh asked for
// at the end.
void ProductsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو، بارکۆد یان گرووپ")));
        // Changes only the labels; the item data and the current index stay, so the sort order is
        // kept. The box must hold the entries of kSortEntries and nothing else, as the position
        // serves for both.
        for (int i = 0; i < m_sort->count(); ++i)
            m_sort->setItemText(i, tr_(QString::fromUtf16(kSortEntries[i].label)));
        if (m_redraw)
            m_redraw->request();
    }
}

// A new size affects only the number of columns and the list's height, so the figures and the
// model are left alone.
void ProductsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverview();
    layoutList();
}
