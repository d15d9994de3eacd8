/*
 * Shows the supplier purchase receipts held in AppState with totals, search, filters and sorting,
 * and lets the user open, print, share, pay, edit or delete a receipt. refresh() rebuilds the page
 * around the lasting search field and drops the cached cards, then calls refreshResults(), which
 * filters, sorts and lays out cards up to m_shownLimit; topUpCards() raises that limit as the user
 * scrolls. Typing in the search field goes straight to refreshResults() and so reuses cards.
 * Reloading, PDF work and deletion run through _run(), which holds m_busy for their duration and
 * redraws afterwards. Pages pushed from here hand control back through afterPage().
 */
#include "screens/suppliers/supplier_invoices_screen.h"
#include "screens/common/after_write.h"
#include "core/format/bidi_text.h"
#include "core/format/bidi.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/customers/sheet_kit.h"
#include "screens/products/products_screen.h"
#include "screens/purchases/purchase_form_rules.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/access/showcase_kit.h"
#include "screens/shell/shell_sheets.h"
#include "screens/suppliers/purchasing_kit.h"
#include "screens/suppliers/supplier_balances.h"
#include "screens/suppliers/supplier_payment_sheet.h"
#include "screens/suppliers/suppliers_screen.h"
#include "services/database/database_service.h"
#include "services/database/purchasing_admin.h"
#include "services/pdf/pdf_service.h"
#include "widgets/beside_or_under.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/lazy_rows.h"
#include "widgets/page_refresh.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/scroll_column.h"
#include "widgets/sheet_geometry.h"
#include "widgets/text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

using namespace purchasing_kit;
using namespace suppliers_screen;

namespace {

// Passed by _open() to the picture of the paper receipt. The value is 1600 × 1024.
constexpr qint64 kReceiptBytes = 1638400;

// The key under which _currencySummary() adds amounts up. Spellings that normalizeCurrency() maps
// to one code share one sum, and _amount() normalizes in the same way, so cards and summaries name
// a currency alike.
QString summaryCurrency(const QString &raw)
{
    return format::normalizeCurrency(raw);
}

// One receipt in full: a sheet rising to 84 % of the window, dragged by its top between 56 % and
// 96 %, its content scrolling. The amount tiles stand in a row while the sheet is 650 wide.
class ReceiptDetailsSheet : public BottomSheet
{
public:
    static constexpr int kTilesInARow = 650;

    // The scrolling column sits in a holder of its own, whose stretch of 1 gives it the spare
    // height of the sheet. The caller fills column() first and then runs the sheet.
    explicit ReceiptDetailsSheet(QWidget *window) : BottomSheet(window, 0.84)
    {
        setObjectName(QStringLiteral("receiptDetailsSheet"));
        setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        setDragRange(0.56, 0.96);
        auto *holder = new QWidget(panel());
        m_column = scrollColumnIn(holder, {0, 0, 0, 0}, 10);
        QWidget *body = m_column->parentWidget();
        body->setObjectName(QStringLiteral("receiptDetailsBody"));
        // The rule is tied to the object name set just above. Without that selector the
        // transparent background would also cascade to the panels and buttons placed inside the
        // body.
        body->setStyleSheet(QStringLiteral("#receiptDetailsBody { background: transparent; }"));
        // The content scrolls on the panel's own colour.
        if (auto *scroll = holder->findChild<QScrollArea *>()) {
            scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
            scroll->viewport()->setAutoFillBackground(false);
        }
        content()->addWidget(holder, 1);
    }

    QVBoxLayout *column() const { return m_column; }
    void setTiles(QBoxLayout *tiles)
    {
        // The direction is set at once as well as on resizing, so the tiles already stand
        // correctly when the sheet first appears. The layout is still the caller's to place:
        // _open() adds it to the column after filling it.
        m_tiles = tiles;
        followWidth();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        BottomSheet::resizeEvent(event);
        followWidth();
    }

private:
    void followWidth()
    {
        // A resize can arrive before setTiles() was called, and the layout can be gone while the
        // sheet is being torn down. In both cases there is nothing to turn.
        if (!m_tiles)
            return;
        // Before it is first placed the sheet takes the width of the area it will cover.
        const int sheetWidth = isVisible() ? width() : sheet_geometry::overlayArea(parentWidget()).width();
        // The limit itself counts as wide: at 650 the tiles stand side by side, at 649 they are
        // stacked.
        m_tiles->setDirection(sheetWidth >= kTilesInARow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }

    QVBoxLayout *m_column;
    // A QPointer, because the layout belongs to the column it was added to and is destroyed with
    // it; the pointer then reads as null for followWidth().
    QPointer<QBoxLayout> m_tiles;
};

} // namespace

// Builds the fixed frame once: header, metrics, search field, controls and cards, from top to
// bottom. The containers must exist before refresh() fills them, and the first drawing is made
// directly, before the page starts listening to AppState.
SupplierInvoicesScreen::SupplierInvoicesScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("supplierInvoicesScreen"));
    QVBoxLayout *column = scrollColumnIn(this, {16, 16, 16, 104}, 12);
    QWidget *page = column->parentWidget();

    m_header = new QVBoxLayout;
    column->addLayout(m_header);
    auto *metrics = new QWidget(page);
    m_metrics = new QGridLayout(metrics);
    m_metrics->setContentsMargins(0, 0, 0, 0);
    m_metrics->setSpacing(9);
    column->addWidget(metrics);

    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("receiptSearchField"));
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە وەسڵ، فرۆشیار، کۆمپانیا، تەلەفون یان ناونیشان...")));
    m_search->setClearButtonEnabled(true);
    // A new query starts again from the first batch of cards. Only the results are redrawn, so the
    // field being typed in and the controls around it stay in place.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_shownLimit = kPage;
        refreshResults();
    });
    column->addWidget(m_search);
    m_controls = new QVBoxLayout;
    column->addLayout(m_controls);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(9);
    column->addLayout(m_cards);
    column->addStretch(1);
    refresh();
    // refresh() leaves the search field alone, so its placeholder has to be translated again here
    // when the page is redrawn after a change of state.
    m_redraw = new PageRefresh(this, [this] {
        m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە وەسڵ، فرۆشیار، کۆمپانیا، تەلەفون یان ناونیشان...")));
        refresh();
    });
    connect(&m_state, &AppState::changed, this, [this] {
        // Changes reported while the state is loading or an action is running are passed over.
        // After an action the closing refresh() in _run() draws the outcome instead.
        if (!m_state.loading && !m_busy)
            m_redraw->request();
    });
}

// ---- Reading ----

std::optional<Supplier> SupplierInvoicesScreen::supplierOf(const PurchaseRecord &purchase) const
{
    // An empty result is an expected case. Callers then show the supplier name written on the
    // receipt and offer no payment.
    return supplierById(m_state, purchase.supplierId);
}

QString SupplierInvoicesScreen::_amount(const PurchaseRecord &purchase, double value)
{
    // The value is shown under the receipt's own currency code, with the code after the number.
    // ltr() holds the two in that order inside right-to-left text.
    const QString code = format::normalizeCurrency(purchase.currency);
    return ltr(GlobalMoneyRuntime::format(value, code) + QLatin1Char(' ') + code);
}

QList<PurchaseRecord> SupplierInvoicesScreen::_filteredPurchases() const
{
    // Copies the records that filteredRecords() points at, in the same order, so the result does
    // not depend on m_state.purchases staying unchanged.
    QList<PurchaseRecord> passing;
    for (const PurchaseRecord *purchase : filteredRecords())
        passing.append(*purchase);
    return passing;
}

QList<const PurchaseRecord *> SupplierInvoicesScreen::filteredRecords() const
{
    // The pointers returned refer to elements of m_state.purchases. They may be used only until
    // that list is changed or reloaded, which is why cards and menu actions capture whole records
    // instead.
    const QString query = m_search->text().trimmed();
    QHash<qint64, const Supplier *> suppliers;
    // The suppliers are indexed by id only when there is something to search for. Each receipt
    // then needs one hash lookup instead of a walk through the supplier list.
    if (!query.isEmpty())
        for (const Supplier &supplier : m_state.suppliers)
            if (supplier.id)
                suppliers.insert(*supplier.id, &supplier);
    const auto hit = [&query](const QString &text) { return text.contains(query, Qt::CaseInsensitive); };
    QList<const PurchaseRecord *> passing;
    for (const PurchaseRecord &purchase : m_state.purchases) {
        // "due" and "paid" split the receipts with one test, so a receipt falls under exactly one
        // of them. Another filter value, such as "all", lets both kinds through.
        const bool owing = purchaseHasDue(purchase);
        if ((m_filter == QLatin1String("due") && !owing) || (m_filter == QLatin1String("paid") && owing))
            continue;
        if (!query.isEmpty()) {
            // The receipt's own fields are tried first. The name compared is the one stored on the
            // receipt, so a receipt is found by the name it shows on its card even if the supplier
            // record carries a different one.
            bool found = hit(purchase.referenceNo) || hit(purchase.supplierName) || hit(purchase.note);
            if (!found && purchase.supplierId) {
                // The hash gives a null pointer for an id that is not in the list. Such a receipt
                // can then be found only by its own fields.
                if (const Supplier *supplier = suppliers.value(*purchase.supplierId))
                    found = hit(supplier->phone) || hit(supplier->company) || hit(supplier->address);
            }
            if (!found)
                continue;
        }
        passing.append(&purchase);
    }
    // A stable sort keeps receipts that compare equal, for example two of the same date, in the
    // order of m_state.purchases. The list therefore does not shuffle between two redraws of the
    // same data. A sort key other than the three tested below gives the newest first.
    const auto by = [&](auto key) { std::stable_sort(passing.begin(), passing.end(), key); };
    if (m_sort == QLatin1String("oldest"))
        by([](const PurchaseRecord *a, const PurchaseRecord *b) { return a->date < b->date; });
    // Receipts keep their own currency: they are ranked by what they are worth in base money.
    else if (m_sort == QLatin1String("highest"))
        by([](const PurchaseRecord *a, const PurchaseRecord *b) { return purchaseBase(*a, a->total) > purchaseBase(*b, b->total); });
    else if (m_sort == QLatin1String("due"))
        by([](const PurchaseRecord *a, const PurchaseRecord *b) { return purchaseBase(*a, a->due()) > purchaseBase(*b, b->due()); });
    else
        by([](const PurchaseRecord *a, const PurchaseRecord *b) { return a->date > b->date; });
    return passing;
}

int SupplierInvoicesScreen::_dueCount(const QList<PurchaseRecord> &purchases)
{
    // Uses the same test as the "due" filter, so with an empty search field this count equals the
    // number of receipts which that filter lists.
    return int(std::count_if(purchases.begin(), purchases.end(), purchaseHasDue));
}

QString SupplierInvoicesScreen::_currencySummary(const QList<PurchaseRecord> &purchases,
                                                 const std::function<double(const PurchaseRecord &)> &amount)
{
    if (purchases.isEmpty())
        return QStringLiteral("—");
    // Amounts are kept in each receipt's own currency: they are summed per currency as they are.
    std::map<QString, double> sums;
    // A missing key starts at 0.0, and the map keeps the codes sorted, so the order of the parts
    // does not depend on the order of the receipts. Receipts of 100 and 50 under one code and 2000
    // under another give two parts, 150 and 2000, joined by a dot.
    for (const PurchaseRecord &purchase : purchases)
        sums[summaryCurrency(purchase.currency)] += amount(purchase);
    QStringList parts;
    for (const auto &[code, sum] : sums)
        parts << ltr(GlobalMoneyRuntime::format(sum, code) + QLatin1Char(' ') + code);
    return parts.join(QStringLiteral(" • "));
}

QList<PurchaseItem> SupplierInvoicesScreen::_items(const PurchaseRecord &purchase) const
{
    // A receipt without an id has no stored lines to look up, so the database is not asked. For
    // the others a failing read may throw: _open() catches that itself, and the PDF actions leave
    // it to _run().
    if (!purchase.id)
        return {};
    return m_state.database.getPurchaseItems(*purchase.id);
}

// ---- Drawing ----

void SupplierInvoicesScreen::setFilter(const QString &filter)
{
    // The whole page is redrawn, not just the results, because the checked state of the filter
    // chips is set while refresh() builds them. The limit returns to one batch, since the list now
    // begins with other receipts.
    m_filter = filter;
    m_shownLimit = kPage;
    refresh();
}

void SupplierInvoicesScreen::setSort(const QString &sort)
{
    // As with the filter, the tick in the sort menu is set when refresh() builds the menu, so
    // changing m_sort alone would leave the old entry ticked.
    m_sort = sort;
    m_shownLimit = kPage;
    refresh();
}

void SupplierInvoicesScreen::setCompact(bool compact)
{
    // Margins, icon sizes and the progress bar are fixed when a card is built. The cached cards
    // must therefore be dropped, which refresh() does and refreshResults() does not.
    m_compact = compact;
    refresh();
}

int SupplierInvoicesScreen::metricColumns() const
{
    // The 32 is the left and right page margin of 16 each, set in the constructor. A page 1012
    // wide has 980 left and gets four columns, one 1011 wide gets two, and below 592 the tiles
    // stand in a single column. Without a width the page is treated as 1000 wide.
    const int available = width() > 0 ? width() - 32 : 1000;
    return available >= 980 ? 4 : available >= 560 ? 2 : 1;
}

// A page built before it had its width lays its metric tiles out again once it has it.
void SupplierInvoicesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The full rebuild happens only when the column count changes, not on each step of a resize.
    // refresh() stores the new count, so the same width does not trigger it again. A count of zero
    // means that no tiles have been laid out yet.
    if (m_builtColumns && metricColumns() != m_builtColumns)
        refresh();
}

void SupplierInvoicesScreen::refresh()
{
    // Everything that depends on data, language, busy state or view settings is made anew here.
    // The figures are taken over all receipts, so search and filter change the list below but not
    // the totals in the header and metric tiles.
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    const QList<PurchaseRecord> &all = m_state.purchases;
    const int dueCount = _dueCount(all);
    const QString totals = _currencySummary(all, [](const PurchaseRecord &p) { return p.total; });
    const QString paid = _currencySummary(all, [](const PurchaseRecord &p) { return p.paid; });
    const QString dues = _currencySummary(all, [](const PurchaseRecord &p) { return p.due(); });

    // Header.
    clearLayout(m_header);
    m_headerButtons.clear();
    QWidget *header = panel(nullptr, "supplierControlHeader", kGold);
    auto *headerColumn = new QVBoxLayout(header);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(icons::label(glyph::admin, kGold, 30, header));
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(QStringLiteral("Supplier Control Center"), header, 1.25, true));
    titles->addWidget(text(ZELTO_I18N("کۆنترۆڵی مدیریەتی بۆ وەسڵ، قەرز، پارەدان، PDF، کۆگا و حسابات"), header, 0.85, false, kGrey));
    titleRow->addLayout(titles, 1);
    headerColumn->addLayout(titleRow);
    auto *badges = new QHBoxLayout;
    auto *countBadge = badge(ltr(QString::number(all.size())) + QLatin1Char(' ') + tr_(QStringLiteral("وەسڵ")), kBlue, header);
    countBadge->setObjectName(QStringLiteral("receiptCountBadge"));
    // The colour follows the number of receipts that are owing, not the summary beside it, which
    // is text and may hold several currencies. With a count of 0 both due badges turn green.
    auto *dueBadge = badge(ltr(QString::number(dueCount)) + QLatin1Char(' ') + tr_(QStringLiteral("قەرزدار")),
                           dueCount == 0 ? kGreen : kOrange, header);
    dueBadge->setObjectName(QStringLiteral("dueCountBadge"));
    auto *dueSumBadge = badge(dues, dueCount == 0 ? kGreen : kRed, header);
    dueSumBadge->setObjectName(QStringLiteral("dueSummaryBadge"));
    badges->addWidget(countBadge);
    badges->addWidget(dueBadge);
    badges->addWidget(dueSumBadge);
    badges->addStretch(1);
    headerColumn->addLayout(badges);
    auto *buttonsBox = new QWidget(header);
    auto *buttons = new QHBoxLayout(buttonsBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    QPushButton *fresh = button(ZELTO_I18N("کڕینی نوێ"), header, "newPurchaseButton", glyph::add, true);
    connect(fresh, &QPushButton::clicked, this, &SupplierInvoicesScreen::_newPurchase);
    QPushButton *suppliers = button(ZELTO_I18N("فرۆشیاران"), header, "openSuppliersButton", glyph::truck);
    connect(suppliers, &QPushButton::clicked, this, &SupplierInvoicesScreen::_openSuppliers);
    QPushButton *reload = iconButton(glyph::refresh, ZELTO_I18N("نوێکردنەوە"), header, "reloadReceiptsButton");
    // The outer _run() shows the page as busy and turns a failing reload into a message on the
    // page.
    connect(reload, &QPushButton::clicked, this, [this] { _run([this] { m_state.reload(); }); });
    for (QPushButton *push : {fresh, suppliers, reload}) {
        // The buttons get their state only when they are built. That is why _run() redraws both
        // after setting m_busy and after clearing it.
        push->setEnabled(!m_busy);
        buttons->addWidget(push);
        m_headerButtons.append(push);
    }
    buttons->addStretch(1);
    if (m_busy) {
        auto *spinner = new QProgressBar(header);
        spinner->setObjectName(QStringLiteral("registerBusy"));
        // An empty range makes the bar show movement without a percentage, as the length of an
        // action is not known.
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(80);
        buttons->addWidget(spinner);
    }
    // A wide header holds its buttons beside the titles, a narrow one under them.
    besideOrUnder(header, titleRow, headerColumn, buttonsBox, 820, Qt::AlignTop);
    m_header->addWidget(header);

    // Metrics.
    while (QLayoutItem *item = m_metrics->takeAt(0)) {
        retireWidget(item->widget());
        delete item;
    }
    auto *purchased = new MetricCard(ZELTO_I18N("کۆی کڕین"), totals, glyph::cart, kGold, QStringLiteral("PURCHASED"));
    purchased->setObjectName(QStringLiteral("metricPurchased"));
    auto *paidCard = new MetricCard(ZELTO_I18N("پارەدراو"), paid, glyph::checkCircle, kGreen, QStringLiteral("PAID"));
    paidCard->setObjectName(QStringLiteral("metricPaid"));
    auto *dueCard = new MetricCard(ZELTO_I18N("قەرزی ماوە"), dues, glyph::pending, kRed,
                                   ltr(QString::number(dueCount)) + QLatin1Char(' ') + tr_(QStringLiteral("PAYABLE")));
    dueCard->setObjectName(QStringLiteral("metricDue"));
    // The count is stored before it is used so that the grid and the later comparison in
    // resizeEvent() work from the same figure.
    m_builtColumns = metricColumns();
    access_kit::fillGrid(m_metrics,
                         {new MetricCard(ZELTO_I18N("ژمارەی وەسڵ [count]"), QString::number(all.size()), glyph::receipt, kBlue,
                                         QStringLiteral("RECEIPTS")),
                          purchased, paidCard, dueCard},
                         m_builtColumns);

    // Control bar.
    clearLayout(m_controls);
    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, QString>> chips = {{QStringLiteral("all"), ZELTO_I18N("هەموو")},
                                                      {QStringLiteral("due"), ZELTO_I18N("قەرزدار")},
                                                      {QStringLiteral("paid"), ZELTO_I18N("پارەدراو")}};
    for (const auto &[key, label] : chips) {
        auto *chip = new TextButton(label, bar);
        chip->setObjectName(QStringLiteral("filterChip_") + key);
        chip->setCheckable(true);
        chip->setChecked(m_filter == key);
        // The chips are independent checkable buttons without a group. A click toggles just the
        // one pressed, and the rebuild in setFilter() then leaves exactly the chip matching
        // m_filter checked, even when the active chip was pressed again.
        connect(chip, &QPushButton::clicked, this, [this, key] { setFilter(key); });
        barRow->addWidget(chip);
    }
    barRow->addStretch(1);
    auto *sortButton = new QToolButton(bar);
    sortButton->setObjectName(QStringLiteral("sortMenuButton"));
    icons::setButtonIcon(sortButton, 0xe164, kGold, 20);
    sortButton->setToolTip(tr_(QStringLiteral("ڕیزکردن")));
    sortButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(sortButton);
    const QList<std::pair<QString, QString>> sorts = {{QStringLiteral("newest"), ZELTO_I18N("نوێترین سەرەتا")},
                                                      {QStringLiteral("oldest"), ZELTO_I18N("کۆنترین سەرەتا")},
                                                      {QStringLiteral("highest"), ZELTO_I18N("گەورەترین کۆی وەسڵ")},
                                                      {QStringLiteral("due"), ZELTO_I18N("زۆرترین قەرز")}};
    for (const auto &[key, label] : sorts) {
        QAction *action = menu->addAction(tr_(label));
        action->setCheckable(true);
        action->setChecked(m_sort == key);
        connect(action, &QAction::triggered, this, [this, key] { setSort(key); });
    }
    sortButton->setMenu(menu);
    barRow->addWidget(sortButton);
    // Icon and tooltip stand for the view a click leads to, not for the one being shown.
    QPushButton *view = iconButton(m_compact ? 0xe8f2 : 0xe8ee,
                                   m_compact ? ZELTO_I18N("پیشاندانی فراوان") : ZELTO_I18N("پیشاندانی کۆمپاکت"), bar,
                                   "compactToggle");
    connect(view, &QPushButton::clicked, this, [this] { setCompact(!m_compact); });
    barRow->addWidget(view);
    m_controls->addWidget(bar);
    // The result line has a layout of its own inside the controls, so refreshResults() can replace
    // the count without touching the chips. clearLayout() above has removed the previous one, so
    // the member must be set again before refreshResults() is called.
    m_resultLine = new QVBoxLayout;
    m_controls->addLayout(m_resultLine);
    m_controls->addWidget(new SectionTitle(ZELTO_I18N("وەسڵەکانی فرۆشیاران"),
                                           QStringLiteral("View • Edit • Delete • PDF • Share • Payment • Stock • Wallet • Accounting"),
                                           nullptr, glyph::receipt));
    // Cards hold a copy of their receipt and fixed texts and colours. Without this step
    // refreshResults() would find them by id and show old amounts after a reload or a payment.
    m_cardCache.clear(m_cards);
    refreshResults();
}

void SupplierInvoicesScreen::refreshResults()
{
    // The layout for the count is made by refresh(); until then there is nowhere to put results.
    if (!m_resultLine)
        return;
    // Painting is held back while the cards are taken out and put in again, so the list does not
    // flicker. It has to be switched on again at the end, or the page would stay frozen; a new
    // early return in between must do so too.
    setUpdatesEnabled(false);
    const QList<const PurchaseRecord *> filtered = filteredRecords();
    clearLayout(m_resultLine);
    auto *results = plain(QString::number(filtered.size()) + QLatin1Char(' ') + tr_(QStringLiteral("ئەنجام")), nullptr, 0.85,
                          false, kGrey);
    results->setObjectName(QStringLiteral("resultCount"));
    m_resultLine->addWidget(results);

    // The cards leave the layout but stay in the cache, so those still wanted can be added again
    // in the new order without being built a second time.
    m_cardCache.detachFrom(m_cards);
    if (filtered.isEmpty())
        m_cards->addWidget(new EmptyState(glyph::receipt, ZELTO_I18N("هیچ وەسڵی فرۆشیارێک بەو فلتەرە نەدۆزرایەوە.")));
    // With 70 matches and a limit of 30, 30 cards are laid out and m_moreCards is set. With 30
    // matches the list is complete and no further batch is asked for.
    for (qsizetype i = 0; i < std::min<qsizetype>(filtered.size(), m_shownLimit); ++i) {
        const PurchaseRecord &purchase = *filtered[i];
        // Only receipts with an id can be recognised again. One without an id gets a new card on
        // each pass.
        QWidget *card = purchase.id ? m_cardCache.find(*purchase.id) : nullptr;
        if (!card) {
            card = receiptCard(purchase);
            if (purchase.id)
                m_cardCache.keep(*purchase.id, card);
        }
        m_cards->addWidget(card);
        // A widget placed under a parent that is already visible is not shown just by being added,
        // so it is asked for explicitly.
        card->show();
        m_lastCard = card;
    }
    // Every receipt is reached by scrolling; only the cards near the view are made.
    m_moreCards = filtered.size() > m_shownLimit;
    if (m_moreCards) {
        // The scroll area is followed once. Hooking it again on each pass would make a single
        // scroll movement call topUpCards() several times.
        if (!m_cardArea)
            m_cardArea = lazy_rows::followScroll(m_cards->parentWidget(), this, [this] { topUpCards(); });
        // The check waits for the event loop, when the new cards have been given their places. If
        // the batch does not reach beyond the view, topUpCards() adds another and comes back here,
        // until the last card is far enough away or no receipts are left.
        QTimer::singleShot(0, this, [this] { topUpCards(); });
    }
    setUpdatesEnabled(true);
}

void SupplierInvoicesScreen::topUpCards()
{
    // A hidden page does not grow its list. The other tests cover a list that is complete and
    // calls that arrive before a scroll area or a card exists.
    if (!m_cardArea || !m_moreCards || !m_lastCard || !isVisible())
        return;
    if (!lazy_rows::nearTheView(m_cardArea, m_lastCard))
        return;
    // Only the limit grows. refreshResults() runs the filter again and takes the cards already
    // made from the cache, so mostly the new batch has to be built.
    m_shownLimit += kPage;
    refreshResults();
}

QWidget *SupplierInvoicesScreen::receiptCard(const PurchaseRecord &purchase)
{
    // Colour, icon, badge and menu follow from this one test. It is made when the card is built,
    // so a payment shows on the card only after refresh() has replaced it.
    const bool owing = purchaseHasDue(purchase);
    const QColor accent = owing ? kOrange : kGreen;
    const std::optional<Supplier> supplier = supplierOf(purchase);
    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("receiptCard"));
    card->setProperty("reference", purchase.referenceNo);
    card->setEnabled(true);
    card->setFlat(true);
    card->setStyleSheet(QStringLiteral("QPushButton#receiptCard { text-align: left; border: 1px solid %1; border-radius: 16px; "
                                       "background: palette(base); }")
                            .arg(tinted(accent, 0.45).name(QColor::HexArgb)));
    access_kit::setGround(card, card->palette().color(QPalette::Base));
    // The record is captured by value, because the list in m_state may be replaced by a reload
    // while the card still exists. The busy test is made at the click, as cards are not disabled
    // during an action.
    connect(card, &QPushButton::clicked, this, [this, purchase] {
        if (!m_busy)
            _open(purchase);
    });
    auto *row = new QHBoxLayout(card);
    const int margin = m_compact ? 10 : 13;
    row->setContentsMargins(margin, margin, margin, margin);
    auto *tile = icons::label(owing ? glyph::pending : glyph::checkCircle, accent, m_compact ? 20 : 24, card);
    tile->setFixedSize(m_compact ? 38 : 46, m_compact ? 38 : 46);
    tile->setAlignment(Qt::AlignCenter);
    tintTile(tile, accent, 12);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *first = new QHBoxLayout;
    auto *reference = plain(purchase.referenceNo, card, 1.0, true);
    reference->setElided(true);
    first->addWidget(reference, 1);
    first->addWidget(badge(tr_(owing ? QStringLiteral("DUE") : QStringLiteral("PAID")), accent, card));
    texts->addLayout(first);
    // The line starts from the name on the receipt, so it has content even without a supplier
    // record. Blank company and phone fields are left out and do not leave empty separators.
    QStringList meta = {purchase.supplierName};
    if (supplier) {
        if (!supplier->company.trimmed().isEmpty())
            meta << supplier->company.trimmed();
        // A phone number reads as dialled, its groups never turned around by the words beside it.
        if (!supplier->phone.trimmed().isEmpty())
            meta << format::isolated(supplier->phone.trimmed());
    }
    meta << format::dateText(purchase.date);
    auto *metaLine = plain(format::pageLine(meta.join(QStringLiteral(" • "))), card, 0.85, false, kGrey);
    // Limits a wrapping line to two rows in the compact view and four in the full one, with 4
    // pixels to spare. At a line spacing of 16 that is 36 or 68 pixels.
    metaLine->setMaximumHeight(metaLine->fontMetrics().lineSpacing() * (m_compact ? 2 : 4) + 4);
    texts->addWidget(metaLine);
    auto *money = new QHBoxLayout;
    const auto inlineMoney = [&](const QString &label, const QString &amount, const QColor &color, const char *name) {
        auto *value = plain(tr_(label) + QLatin1Char(' ') + amount, card, 0.9, true, color);
        value->setObjectName(QString::fromLatin1(name));
        money->addWidget(value);
    };
    inlineMoney(QStringLiteral("TOTAL"), _amount(purchase, purchase.total), {}, "cardTotal");
    inlineMoney(QStringLiteral("PAID"), _amount(purchase, purchase.paid), kGreen, "cardPaid");
    if (owing)
        inlineMoney(QStringLiteral("DUE"), _amount(purchase, purchase.due()), kOrange, "cardDue");
    money->addStretch(1);
    texts->addLayout(money);
    if (!m_compact) {
        // The share runs from 0 to 1. With 250 paid of 1000 it is 0.25: the bar stands at 250 of
        // its 1000 steps and the text says 25. Overpayment is clamped to a full bar, and a total
        // of 0.01 or less counts as fully paid, which also avoids dividing by zero.
        const double share = purchase.total > 0.01 ? std::clamp(purchase.paid / purchase.total, 0.0, 1.0) : 1.0;
        auto *progress = new QProgressBar(card);
        progress->setObjectName(QStringLiteral("paidShare"));
        progress->setRange(0, 1000);
        progress->setValue(int(std::lround(share * 1000)));
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        progress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }").arg((owing ? kGold : kGreen).name()));
        texts->addWidget(progress);
        texts->addWidget(owing ? plain(tr_(QStringLiteral("پارەدان")) + QLatin1Char(' ')
                                           + QString::number(std::lround(share * 100)) + tr_(QStringLiteral("% تەواوە")),
                                       card, 0.8, false, kGrey)
                               : text(ZELTO_I18N("وەسڵەکە بە تەواوی پارەدراوە"), card, 0.8, false, kGreen));
    }
    row->addLayout(texts, 1);

    auto *more = new QToolButton(card);
    more->setObjectName(QStringLiteral("receiptMenuButton"));
    icons::setButtonIcon(more, glyph::more, kGrey, 20);
    more->setToolTip(tr_(QStringLiteral("کردارە مدیریەتییەکان")));
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("receiptMenu"));
    // The lambda itself is used only while the card is being built, so capturing by reference is
    // fine. The action is copied into the connection, and the ones given below carry their own
    // copy of the receipt, since they run long after this method has returned.
    const auto entry = [&](const QString &label, const char *value, std::function<void()> action) {
        QAction *item = menu->addAction(tr_(label));
        item->setObjectName(QString::fromLatin1(value));
        connect(item, &QAction::triggered, this, action);
    };
    entry(ZELTO_I18N("بینینی تەواو"), "view", [this, purchase] { _open(purchase); });
    entry(QStringLiteral("PDF Preview"), "pdf", [this, purchase] { _previewPdf(purchase); });
    entry(QStringLiteral("Share"), "share", [this, purchase] { _sharePdf(purchase); });
    // Payment needs both an amount owing and a supplier record to book it on. _pay() tests both
    // again, because the card may be older than the state.
    if (owing && supplier)
        entry(ZELTO_I18N("تۆمارکردنی پارەدان"), "pay", [this, purchase] { _pay(purchase); });
    menu->addSeparator();
    entry(ZELTO_I18N("دەستکاری وەسڵ"), "edit", [this, purchase] { _edit(purchase); });
    entry(ZELTO_I18N("سڕینەوەی مدیریەتی"), "delete", [this, purchase] { _delete(purchase); });
    more->setMenu(menu);
    row->addWidget(more, 0, Qt::AlignTop);
    // A push button works out its size from its text and icon, not from a layout placed in it.
    // Without this minimum the card would shrink to the height of an empty button.
    card->setMinimumHeight(row->sizeHint().height());
    return card;
}

// ---- Actions ----

void SupplierInvoicesScreen::_run(const std::function<void()> &action)
{
    // One action at a time: a second request made while one is running is dropped, not queued. The
    // action runs before this method returns, so callers may capture their locals by reference.
    if (m_busy)
        return;
    // The flag is set before the redraw, so that the header comes up with its buttons disabled and
    // the busy bar in place.
    m_busy = true;
    refresh();
    // An action may open a window with an event loop of its own, during which this screen can be
    // destroyed. From here on members are touched only after the guard has been tested, on the
    // failing path as well.
    QPointer<SupplierInvoicesScreen> guard(this);
    try {
        action();
    } catch (const std::exception &error) {
        if (!guard)
            return;
        // The error ends here and does not reach the caller. A caller that must know whether its
        // action succeeded needs a flag of its own, as _delete() has.
        rawMessage(this, ZeltoServiceMessages::shown(error), 6000);
    }
    if (!guard)
        return;
    // The flag is cleared on success and failure alike, and before the redraw. In the other order
    // the header would be rebuilt with its buttons still disabled.
    m_busy = false;
    refresh();
}

void SupplierInvoicesScreen::_open(const PurchaseRecord &purchase)
{
    QList<PurchaseItem> items;
    try {
        // The lines are read before the sheet is made, so the sheet opens only with its contents
        // at hand.
        items = _items(purchase);
    } catch (const std::exception &) {
        return;
    }
    const std::optional<Supplier> supplier = supplierOf(purchase);
    const bool owing = purchaseHasDue(purchase);
    // The sheet lives on the stack for the length of exec() at the end. Widgets placed in its body
    // go with it when this method returns.
    ReceiptDetailsSheet sheet(window());
    QVBoxLayout *column = sheet.column();
    QWidget *body = column->parentWidget();

    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::receipt, kGold, 28, body));
    auto *titles = new QVBoxLayout;
    titles->addWidget(plain(purchase.referenceNo, body, 1.25, true));
    titles->addWidget(plain(purchase.supplierName + QStringLiteral(" • ") + format::dateText(purchase.date), body, 0.9, false, kGrey));
    header->addLayout(titles, 1);
    QPushButton *close = iconButton(glyph::close, ZELTO_I18N("داخستن"), body, "detailsCloseButton", kGrey);
    connect(close, &QPushButton::clicked, &sheet, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    QWidget *supplierPanel = panel(body, "receiptSupplierPanel");
    auto *supplierRow = new QHBoxLayout(supplierPanel);
    supplierRow->addWidget(icons::label(glyph::truck, kGold, 24, supplierPanel));
    auto *who = new QVBoxLayout;
    // The supplier record's current name has priority here, while the title line above keeps the
    // name stored on the receipt. Without a record the stored name serves in both places.
    who->addWidget(plain(supplier ? supplier->name : purchase.supplierName, supplierPanel, 1.0, true));
    if (supplier) {
        if (!supplier->company.trimmed().isEmpty())
            who->addWidget(plain(supplier->company.trimmed(), supplierPanel, 0.85, false, kGrey));
        if (!supplier->phone.trimmed().isEmpty())
            who->addWidget(plain(QStringLiteral("Tel: ") + supplier->phone.trimmed(), supplierPanel, 0.85, false, kGrey));
        if (!supplier->address.trimmed().isEmpty())
            who->addWidget(plain(QStringLiteral("Address: ") + supplier->address.trimmed(), supplierPanel, 0.85, false, kGrey));
    }
    supplierRow->addLayout(who, 1);
    supplierRow->addWidget(badge(tr_(owing ? QStringLiteral("DUE") : QStringLiteral("PAID")), owing ? kOrange : kGreen, supplierPanel));
    column->addWidget(supplierPanel);

    auto *tiles = new QBoxLayout(QBoxLayout::TopToBottom);
    tiles->setSpacing(8);
    // The sheet is not visible yet, so this first call judges by the area it will cover. Later
    // changes of width reach the tiles through the sheet's resizeEvent().
    sheet.setTiles(tiles);
    const auto metric = [&](const QString &label, const QString &amount, const QColor &color, const char *name) {
        QWidget *tile = panel(body, "receiptMetric", color);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->addWidget(text(label, tile, 0.85, false, kGrey));
        auto *value = plain(amount, tile, 1.1, true, color);
        value->setObjectName(QString::fromLatin1(name));
        tileColumn->addWidget(value);
        tiles->addWidget(tile, 1);
    };
    metric(ZELTO_I18N("کۆی گشتی"), _amount(purchase, purchase.total), kGold, "detailsTotal");
    metric(ZELTO_I18N("پارەدراو"), _amount(purchase, purchase.paid), kGreen, "detailsPaid");
    metric(ZELTO_I18N("قەرزی ماوە"), _amount(purchase, purchase.due()), owing ? kRed : kGreen, "detailsDue");
    column->addLayout(tiles);
    column->addWidget(new SectionTitle(ZELTO_I18N("کاڵاکانی ئەم وەسڵە"), ZELTO_I18N("بڕ، یەکە، نرخی کڕین و کۆی هەر دێڕ")));
    if (items.isEmpty())
        column->addWidget(new EmptyState(glyph::inventory, ZELTO_I18N("هیچ دێڕێکی کاڵا نەدۆزرایەوە.")));
    for (int i = 0; i < items.size(); ++i) {
        const PurchaseItem &item = items[i];
        QWidget *line = panel(body, "receiptLineTile");
        auto *lineRow = new QHBoxLayout(line);
        lineRow->addWidget(plain(QString::number(i + 1), line, 1.0, true, kGold));
        auto *lineTexts = new QVBoxLayout;
        lineTexts->addWidget(plain(item.product.name, line, 1.0, true));
        lineTexts->addWidget(plain(format::money(item.qty) + QLatin1Char(' ') + ZeltoI18n::translate(item.effectiveUnitLabel())
                                       + QStringLiteral(" • ") + _amount(purchase, item.unitCost),
                                   line, 0.85, false, kGrey));
        lineRow->addLayout(lineTexts, 1);
        // The line sum is worked out here from quantity and unit cost and shown in the receipt's
        // currency: 3 at 12.5 gives 37.5.
        lineRow->addWidget(plain(_amount(purchase, item.qty * item.unitCost), line, 1.0, true, kGold));
        column->addWidget(line);
    }
    if (!purchase.note.trimmed().isEmpty()) {
        QWidget *note = panel(body, "receiptNotePanel", kGold);
        auto *noteRow = new QHBoxLayout(note);
        noteRow->addWidget(icons::label(glyph::notes, kGold, 20, note));
        noteRow->addWidget(plain(purchase.note.trimmed(), note), 1);
        column->addWidget(note);
    }
    if (!purchase.receiptImageData.trimmed().isEmpty()) {
        column->addWidget(new SectionTitle(ZELTO_I18N("بەڵگەی سەرەکیی فرۆشیار"),
                                           ZELTO_I18N("وێنەی وەسڵی کاغەزی پەیوەست بە هەمان تۆماری کڕین")));
        auto *image = new SafeDataUriImage(purchase.receiptImageData, SafeDataUriImage::Fit::contain, 1400, std::nullopt,
                                           kReceiptBytes, icons::label(icons::glyph::brokenImage, kGrey, 40), body);
        image->setObjectName(QStringLiteral("receiptImage"));
        image->setMinimumHeight(200);
        image->setMaximumHeight(520);
        column->addWidget(image);
    }
    auto *actionsBox = new QWidget(body);
    actionsBox->setObjectName(QStringLiteral("detailsActions"));
    auto *actions = new showcase::FlowLayout(8, 8, actionsBox);
    actions->setContentsMargins(0, 0, 0, 0);
    QPointer<SupplierInvoicesScreen> guard(this);
    // Builds a button that first closes the sheet and then starts its action. The functions passed
    // in capture the receipt by value, because they run after exec() has ended and the locals of
    // _open() may be gone.
    const auto action = [&](const QString &label, const char *name, std::function<void()> run, const QColor &color, bool filled) {
        QPushButton *push = button(label, body, name, 0, filled, color);
        connect(push, &QPushButton::clicked, &sheet, [&sheet, guard, run] {
            sheet.reject();
            // The action waits for the next turn of the event loop, so that exec() can return and
            // the sheet is out of the way before another window or page opens. The timer is bound
            // to the screen and does not fire once that has been destroyed.
            QTimer::singleShot(0, guard, [guard, run] {
                if (guard)
                    run();
            });
        });
        actions->addWidget(push);
    };
    action(QStringLiteral("PDF"), "detailsPdfButton", [this, purchase] { _previewPdf(purchase); }, kGold, true);
    action(QStringLiteral("Share"), "detailsShareButton", [this, purchase] { _sharePdf(purchase); }, kGold, false);
    action(ZELTO_I18N("دەستکاری"), "detailsEditButton", [this, purchase] { _edit(purchase); }, kGold, false);
    if (owing && supplier)
        action(ZELTO_I18N("پارەدان"), "detailsPayButton", [this, purchase] { _pay(purchase); }, kGreen, false);
    action(ZELTO_I18N("سڕینەوە"), "detailsDeleteButton", [this, purchase] { _delete(purchase); }, kRed, false);
    column->addWidget(actionsBox);
    sheet_kit::alignToReadingSide(body);
    sheet.exec();
}

void SupplierInvoicesScreen::_previewPdf(const PurchaseRecord &purchase)
{
    _run([this, purchase] {
        // Reading the lines and making the PDF both happen inside the action, so a failure of
        // either is shown as a message. The supplier is looked up at this moment and may be
        // missing.
        const QByteArray pdf = purchase_form::receiptPdf(m_state, purchase, _items(purchase), supplierOf(purchase));
        PdfService::previewBytes(this, pdf, purchase.referenceNo,
                                 ZeltoI18n::translate(QStringLiteral("Supplier Purchase • ") + purchase.referenceNo),
                                 QStringLiteral("ZELTOVizivoro_Supplier_Purchase"));
    });
}

void SupplierInvoicesScreen::_sharePdf(const PurchaseRecord &purchase)
{
    _run([this, purchase] {
        // Builds the document in the same way as the preview, from the lines stored at the time of
        // the call, so the shared PDF does not rely on a preview having been opened first.
        const QByteArray pdf = purchase_form::receiptPdf(m_state, purchase, _items(purchase), supplierOf(purchase));
        PdfService::shareBytes(pdf, purchase.referenceNo, QStringLiteral("ZELTOVizivoro_Supplier_Purchase"));
    });
}

void SupplierInvoicesScreen::_pay(const PurchaseRecord &purchase)
{
    const std::optional<Supplier> supplier = supplierOf(purchase);
    // Reached from a card menu and from the details sheet. The supplier is looked up anew, so a
    // record that has gone since the card was drawn ends the call here, before it is dereferenced
    // below.
    if (!supplier || !purchaseHasDue(purchase))
        return;
    QPointer<SupplierInvoicesScreen> guard(this);
    // The order of the test matters: the sheet runs first, and only then is it known whether this
    // screen still exists. The page is redrawn only when the sheet reports a result.
    if (showSupplierPaymentSheet(this, m_state, *supplier, purchase) && guard)
        refresh();
}

void SupplierInvoicesScreen::afterPage()
{
    // The callback given to pushPage() by the four methods that open a page from here. Other pages
    // may have changed purchases, products or suppliers, so the state is read again first. If that
    // throws, the page is still redrawn from what m_state holds.
    try {
        m_state.reload();
    } catch (const std::exception &) {
    }
    refresh();
}

void SupplierInvoicesScreen::_edit(const PurchaseRecord &purchase)
{
    // The receipt passed last makes this an edit; _newPurchase() leaves it out. The callbacks
    // capture this screen, which therefore has to outlive the page it pushes.
    pushPage(this, ZELTO_I18N("دەستکاری وەسڵی فرۆشیار"),
             new PurchasesScreen(m_state, [this] { _openProducts(); }, [this] { _openSuppliers(); }, purchase),
             [this] { afterPage(); });
}

void SupplierInvoicesScreen::_newPurchase()
{
    pushPage(this, ZELTO_I18N("کڕینی نوێ لە فرۆشیار"),
             new PurchasesScreen(m_state, [this] { _openProducts(); }, [this] { _openSuppliers(); }), [this] { afterPage(); });
}

void SupplierInvoicesScreen::_openProducts()
{
    pushPage(this, ZELTO_I18N("بەڕێوەبردنی کاڵا و کۆگا"), new ProductsScreen(m_state), [this] { afterPage(); });
}

void SupplierInvoicesScreen::_openSuppliers()
{
    pushPage(this, ZELTO_I18N("بەڕێوەبردنی فرۆشیاران"), new SuppliersScreen(m_state, false), [this] { afterPage(); });
}

void SupplierInvoicesScreen::_delete(const PurchaseRecord &purchase)
{
    // Tested before any question is put. _run() would drop the deletion while another action is
    // running, and the user would have confirmed and given approval for nothing.
    if (m_busy)
        return;
    common::ConfirmOptions options;
    options.confirmText = ZELTO_I18N("سڕینەوە");
    options.danger = true;
    options.icon = glyph::deleteForever;
    QPointer<SupplierInvoicesScreen> guard(this);
    const bool confirmed = common::confirmDialog(
        this, ZELTO_I18N("سڕینەوەی وەسڵی فرۆشیار"),
        tr_(QStringLiteral("دڵنیایت لە سڕینەوەی")) + QLatin1Char(' ') + purchase.referenceNo + QStringLiteral("؟\n\n")
            + tr_(QStringLiteral("کۆگا، پارەدانی سەرەتایی، supplier payment و wallet transaction ـە پەیوەستەکان بە transaction ـێکی پارێزراو دەگەڕێندرێنەوە.")),
        options);
    // The dialog runs while the rest of the program goes on, so the screen is tested before the
    // answer. The id is tested here as well, because the deletion below dereferences it.
    if (!guard || !confirmed || !purchase.id)
        return;
    // An administrative delete asks for the manager PIN (when set) and a reason, and is logged
    // under the signed-in owner.
    const std::optional<AdminApproval> approval = askAdminApproval(this, m_state, ZELTO_I18N("سڕینەوەی وەسڵی فرۆشیار"));
    if (!guard || !approval)
        return;
    // These two carry the outcome out of _run(), which deals with exceptions itself and returns
    // nothing. Capturing them by reference works because the action is finished when _run()
    // returns.
    bool deleted = false;
    QString reloadFailure;
    _run([&] {
        purchasing_admin::deletePurchase(m_state.database, *purchase.id, approval->check, approval->reason, actor(m_state));
        // Reached only when deletePurchase() did not throw. If it did, _run() has shown the error
        // and the flag stays false, so the success message is not shown on top of it.
        deleted = true;
        // The deletion is stored: a failing reload is told as such, never as a failed deletion.
        reloadFailure = after_write::reload(m_state);
    });
    if (!guard || !deleted)
        return;
    // The message comes after _run() has redrawn the list. An empty text from the reload means
    // that it went through; otherwise that text takes the place of the success message.
    rawMessage(this, reloadFailure.isEmpty() ? tr_(QStringLiteral("وەسڵی فرۆشیار سڕایەوە و کۆگا/صندوق/حسابات نوێکرانەوە."))
                                             : reloadFailure,
               4000);
}
