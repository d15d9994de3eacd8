/*
 * Lets the user pick a supplier, one of that supplier's receipts and the goods to send back, then
 * stores the return in the database. Picking a supplier collects what can still go back from each
 * stored receipt, and picking a good or a receipt loads m_lines, which the tick, quantity and
 * price edits then change. Drawing narrows in three stages: rebuild() redraws the sections and
 * ends in refreshFigures(), which updates amounts and ends in refreshSettlement(), which splits
 * the total into debt credit and cash refund. _save() checks the same state again before it
 * writes.
 */
#include "screens/suppliers/supplier_return_composer.h"

#include "screens/common/after_write.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/common/starting_currency.h"
#include "screens/customers/sheet_kit.h"
#include "screens/suppliers/purchasing_kit.h"
#include "screens/suppliers/supplier_balances.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/currency_display.h"
#include "widgets/icon.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/sheet_geometry.h"
#include "widgets/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace purchasing_kit;
using namespace suppliers_screen;

namespace {

constexpr qint64 kImageBytes = 1126400;

// Returns one widget for both cases: the bare inventory icon when the product has no "data:image/"
// path, otherwise an image that is handed the icon as its fallback. The icon therefore gets its
// parent and size here only when it is returned itself.
QWidget *thumb(const Product &product, int size, QWidget *parent)
{
    auto *fallback = icons::label(glyph::inventory, kGold, size / 2);
    access_kit::inkIcon(fallback, kGold);
    if (!product.imagePath.startsWith(QLatin1String("data:image/"))) {
        fallback->setParent(parent);
        fallback->setFixedSize(size, size);
        fallback->setAlignment(Qt::AlignCenter);
        return fallback;
    }
    // The size passed to the image is larger than the widget: a 44 pixel thumb asks for 44 * 3 -
    // 12 = 120, and a 54 pixel one for 150. The fixed size below sets what the layout sees.
    auto *image = new SafeDataUriImage(product.imagePath, SafeDataUriImage::Fit::cover, size * 3 - 12, size * 3 - 12,
                                       kImageBytes, fallback, parent);
    image->setFixedSize(size, size);
    return image;
}

// Adds a titled panel to the page and hands back two things: the layout to fill through content,
// and the frame itself, which the constructor keeps for the settlement panel so that it can be
// hidden as a whole.
QWidget *section(QVBoxLayout *page, const QString &title, const QString &subtitle, char16_t icon, QVBoxLayout *&content)
{
    QWidget *frame = panel(nullptr, "returnSection");
    auto *column = new QVBoxLayout(frame);
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(icon, kGold, 22, frame));
    auto *texts = new QVBoxLayout;
    texts->addWidget(text(title, frame, 1.0, true));
    texts->addWidget(text(subtitle, frame, 0.82, false, kGrey));
    head->addLayout(texts, 1);
    column->addLayout(head);
    content = new QVBoxLayout;
    content->setSpacing(7);
    column->addLayout(content);
    page->addWidget(frame);
    return frame;
}

} // namespace

// The quantity that counts, as opposed to the text typed: with 5 returnable, a typed 7 counts as 5
// and a negative number as 0. The field keeps what was typed. The inner max keeps the upper bound
// from falling below the lower one, which std::clamp does not allow.
double SupplierReturnComposer::Line::qty() const
{
    return std::clamp(number(qtyText), 0.0, std::max(0.0, returnable));
}

// The unit price as typed, never below zero. It is in the receipt's currency, since _purchase()
// fills the text from unitCost; callers multiply by the rate to get base money.
double SupplierReturnComposer::Line::priceBase() const
{
    return std::max(0.0, number(priceText));
}

// What is left to return of a receipt line, in the line's own unit. Returned amounts are looked up
// by product in the smaller unit, so the line is converted first: 5 units of factor 12 with 18
// already returned leave (60 - 18) / 12 = 3.5.
double SupplierReturnComposer::returnableQuantity(const PurchaseItem &item, const QMap<qint64, double> &returned)
{
    // A missing or negative factor counts as 1, which also keeps the division below from dividing
    // by zero.
    const double factor = item.unitFactor > 0 ? item.unitFactor : 1;
    // A line whose product has no id cannot be looked up, so nothing is deducted from it.
    const double done = item.product.id ? returned.value(*item.product.id, 0) : 0;
    return std::clamp((item.qty * factor - done) / factor, 0.0, std::max(0.0, item.qty));
}

// Builds the parts that stay for the composer's whole life: the supplier choice, search field,
// reason, note and record button. The step strip, the middle sections and the settlement rows get
// layouts of their own, which are cleared and refilled later. The closing rebuild() uses these
// members, so it has to come last.
SupplierReturnComposer::SupplierReturnComposer(AppState &state, QWidget *anchor)
    : access_kit::BottomSheet(anchor, 980), m_state(state)
{
    setObjectName(QStringLiteral("supplierReturnComposer"));
    // A starting value only; _purchase() replaces it with the currency of the chosen receipt.
    m_returnCurrency = starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(14, 10, 14, 4);
    QPushButton *back = iconButton(glyph::back, ZELTO_I18N("گەڕانەوە"), this, "composerBackButton");
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(back);
    bar->addWidget(text(ZELTO_I18N("گەڕاندنەوەی نوێ بۆ فرۆشیار"), this, 1.2, true), 1);
    outer->addLayout(bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 6, 16, 18);
    column->setSpacing(10);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    m_steps = new QVBoxLayout;
    column->addLayout(m_steps);
    QVBoxLayout *first = nullptr;
    section(column, ZELTO_I18N("1. فرۆشیار هەڵبژێرە"), ZELTO_I18N("سەرەتا دابینکەر دیاری بکە"), glyph::truck, first);
    m_supplierChoice = choice(first, body, "returnSupplierChoice", ZELTO_I18N("فرۆشیار / دابینکەر"));
    for (const Supplier &supplier : state.suppliers) {
        QString label = supplier.name;
        if (!supplier.company.trimmed().isEmpty())
            label += QStringLiteral(" • ") + supplier.company;
        m_supplierChoice->addItem(label, supplier.id ? QVariant(*supplier.id) : QVariant());
    }
    m_supplierChoice->setCurrentIndex(-1);
    // The activated signal comes from a user's choice and not from setCurrentIndex(), so rebuild()
    // can set the index again without starting _supplier() and reloading everything.
    connect(m_supplierChoice, &QComboBox::activated, this, [this](int index) {
        _supplier(supplierById(m_state, m_supplierChoice->itemData(index).toLongLong()));
    });
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("returnSearchField"));
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناوی کاڵا، SKU یان ژمارەی وەسڵ...")));
    m_search->setClearButtonEnabled(true);
    // The search field stands outside m_sections, so it keeps its focus and cursor while each
    // keystroke rebuilds the lists beneath it.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    first->addWidget(m_search);

    m_sections = new QVBoxLayout;
    m_sections->setSpacing(10);
    column->addLayout(m_sections);

    QVBoxLayout *settle = nullptr;
    m_settlementBox = section(column, ZELTO_I18N("6. ڕێکخستنی خۆکاری حسابات"),
                              ZELTO_I18N("تا قەرزی ماوە credit؛ زیادەکە refund بۆ صندوق"), glyph::payments, settle);
    // The settlement rows have their own layout, so refreshSettlement() can clear them at each
    // keystroke in the reason field without destroying that field.
    m_settlement = new QVBoxLayout;
    settle->addLayout(m_settlement);
    m_reason = sheet_kit::multiLineField(settle, body, "returnReasonField", ZELTO_I18N("هۆکاری گەڕاندنەوە *"),
                                         ZELTO_I18N("کاڵای خراپ، هەڵە یان ناپێویست"), 1);
    // The reason is required, so each change has to re-evaluate whether the record button is
    // enabled.
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] { refreshSettlement(); });
    m_note = sheet_kit::multiLineField(settle, body, "returnNoteField", ZELTO_I18N("تێبینی ناوخۆیی"), {}, 3);
    m_record = button(ZELTO_I18N("پشتڕاستکردنەوە و تۆمارکردن"), body, "recordReturnButton", glyph::check, true);
    m_record->setMinimumHeight(50);
    connect(m_record, &QPushButton::clicked, this, &SupplierReturnComposer::_save);
    column->addWidget(m_record);
    column->addStretch(1);
    rebuild();
}

// Covers the owner window's overlay area. This runs after the base handler so that this geometry
// is the one that stays, and is skipped while the owner's window is not visible.
void SupplierReturnComposer::showEvent(QShowEvent *event)
{
    access_kit::BottomSheet::showEvent(event);
    if (const QWidget *owner = parentWidget(); owner && owner->window()->isVisible())
        setGeometry(sheet_geometry::overlayArea(owner->window()));
}

// Base money per unit of the return currency. The rate stored on the receipt wins, so a receipt
// bought at 1,400 is returned at 1,400 even if today's rate is 1,500; the current rate serves only
// when there is no receipt or its rate is not positive.
double SupplierReturnComposer::returnRate() const
{
    if (m_purchase && m_purchase->exchangeRate > 0)
        return m_purchase->exchangeRate;
    return format::baseRateForCurrency(m_returnCurrency, m_state.tomanPerUsd, m_state.usdRate);
}

// The selected supplier's receipts that match the search by reference or note. Product names are
// not searched here, so a query can find goods in section 2 while this list is empty.
QList<PurchaseRecord> SupplierReturnComposer::purchases() const
{
    QList<PurchaseRecord> own;
    if (!m_selectedSupplier)
        return own;
    const QString query = m_search->text().trimmed().toLower();
    for (const PurchaseRecord &purchase : purchasesOf(m_state, *m_selectedSupplier))
        if (query.isEmpty() || purchase.referenceNo.toLower().contains(query) || purchase.note.toLower().contains(query))
            own.append(purchase);
    return own;
}

// Filters the lines already loaded by _supplier(), by product name, SKU or receipt reference, so
// typing in the search field does not query the database again for them.
QList<SupplierReturnComposer::SourceLine> SupplierReturnComposer::_visibleSupplierSourceLines() const
{
    const QString query = m_search->text().trimmed().toLower();
    if (query.isEmpty())
        return m_sourceLines;
    QList<SourceLine> visible;
    for (const SourceLine &line : m_sourceLines)
        if (line.item.product.name.toLower().contains(query) || line.item.product.sku.toLower().contains(query)
            || line.purchase.referenceNo.toLower().contains(query))
            visible.append(line);
    return visible;
}

// Switches supplier: drops the receipt and lines of the previous one, then gathers the returnable
// goods from the new one's receipts. An empty supplier just clears the composer.
void SupplierReturnComposer::_supplier(const std::optional<Supplier> &supplier)
{
    m_selectedSupplier = supplier;
    m_purchase.reset();
    m_lines.clear();
    m_sourceLines.clear();
    {
        // Clearing the field would otherwise emit textChanged and rebuild the page while the
        // source lines are still empty; the one rebuild at the end is enough.
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    if (supplier) {
        // A failure partway shows a message but keeps the lines gathered so far, and the page is
        // still rebuilt with them.
        try {
            for (const PurchaseRecord &purchase : purchasesOf(m_state, *supplier)) {
                if (!purchase.id)
                    continue;
                const QMap<qint64, double> returned = m_state.database.getReturnedPurchaseQuantities(*purchase.id);
                for (const PurchaseItem &item : m_state.database.getPurchaseItems(*purchase.id)) {
                    const double left = returnableQuantity(item, returned);
                    // Remainders up to 0.001 are treated as rounding residue and not offered. The
                    // product id is required because clicking a source card uses it to find the
                    // line to tick.
                    if (item.product.id && left > 0.001)
                        m_sourceLines.append({purchase, item, left});
                }
            }
        } catch (const std::exception &error) {
            rawMessage(this, ZeltoServiceMessages::shown(error));
        }
    }
    rebuild();
}

// Makes one receipt the source of the return and loads its returnable lines with their recorded
// prices. With focusProductId, given when the user clicked a good instead of a receipt, the lines
// of that product start out ticked.
void SupplierReturnComposer::_purchase(const PurchaseRecord &purchase, std::optional<qint64> focusProductId)
{
    if (!purchase.id)
        return;
    QList<PurchaseItem> items;
    QMap<qint64, double> returned;
    // Both reads finish before any member changes, so a failure leaves the previous receipt, lines
    // and wallet as they were.
    try {
        items = m_state.database.getPurchaseItems(*purchase.id);
        returned = m_state.database.getReturnedPurchaseQuantities(*purchase.id);
    } catch (const std::exception &error) {
        rawMessage(this, ZeltoServiceMessages::shown(error));
        return;
    }
    m_purchase = purchase;
    // The return is bound to the receipt's currency; the wallet preselection and the refund wallet
    // list both compare against this normalized code.
    m_returnCurrency = format::normalizeCurrency(purchase.currency);
    const double rate = purchase.exchangeRate > 0 ? purchase.exchangeRate : 1.0;
    m_lines.clear();
    for (const PurchaseItem &item : items) {
        const double left = returnableQuantity(item, returned);
        if (left <= 0.001)
            continue;
        Line line;
        line.item = item;
        line.returnable = left;
        line.currency = m_returnCurrency;
        line.rate = rate;
        line.priceText = format::money(item.unitCost);
        if (focusProductId && item.product.id == focusProductId) {
            line.ticked = true;
            // One unit is only a suggestion: if 0.5 is left, qty() lowers it to 0.5.
            line.qtyText = QStringLiteral("1");
        }
        m_lines.append(line);
    }
    // Preselects the first stored wallet in the return currency. If there is none the choice stays
    // empty, and a return that needs a refund cannot be recorded.
    m_walletId.reset();
    for (const WalletAccount &wallet : m_state.wallets)
        if (wallet.id && format::normalizeCurrency(wallet.currency) == m_returnCurrency) {
            m_walletId = wallet.id;
            break;
        }
    rebuild();
}

// Ticking sets the quantity to 1 and unticking to 0, so an earlier typed quantity is not kept. It
// needs a full rebuild because the quantity and price fields exist only on ticked lines.
void SupplierReturnComposer::tick(int index, bool ticked)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines[index].ticked = ticked;
    m_lines[index].qtyText = ticked ? QStringLiteral("1") : QStringLiteral("0");
    rebuild();
}

// Called for each keystroke. It refreshes only the figures, because rebuild() would replace the
// very field being typed in.
void SupplierReturnComposer::setQuantity(int index, const QString &text)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines[index].qtyText = text;
    refreshFigures();
}

// Like setQuantity(), it stores the raw text and leaves the limits to priceBase(), so half-typed
// numbers are not rewritten under the cursor.
void SupplierReturnComposer::setPrice(int index, const QString &text)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines[index].priceText = text;
    refreshFigures();
}

// An empty wallet is allowed; refreshSettlement() then disables the record button as long as there
// is money to refund.
void SupplierReturnComposer::chooseWallet(std::optional<qint64> walletId)
{
    m_walletId = walletId;
    refreshSettlement();
}

// Changing the text emits textChanged, which updates the record button through
// refreshSettlement().
void SupplierReturnComposer::setReason(const QString &reason)
{
    m_reason->setPlainText(reason);
}

// The items that go to the database: copies of the receipt items with the limited quantity and
// edited price. A ticked line with a zero quantity or price is left out; it adds nothing to
// total() either, so the items and the total agree.
QList<PurchaseItem> SupplierReturnComposer::countingItems() const
{
    QList<PurchaseItem> items;
    for (const Line &line : m_lines)
        if (line.ticked && line.qty() > 0 && line.priceBase() > 0)
            items.append(line.item.copyWith(line.priceBase(), line.qty()));
    return items;
}

// The value of the ticked lines in the receipt's currency. It must not be multiplied by the rate
// before credit() compares it with the receipt's due, which is in that same currency.
double SupplierReturnComposer::total() const
{
    double sum = 0;
    for (const Line &line : m_lines)
        if (line.ticked)
            sum += line.qty() * line.priceBase();
    return sum;
}

// The part of the return that lowers the debt on this receipt, at most what is still due. A return
// of 50 against a due of 30 gives a credit of 30; on a fully paid receipt the credit is 0.
double SupplierReturnComposer::credit() const
{
    return m_purchase ? std::clamp(total(), 0.0, std::max(0.0, m_purchase->due())) : 0.0;
}

// What the credit cannot absorb and the supplier pays back in cash: 50 returned with a credit of
// 30 refunds 20. Together credit() and refund() make up total().
double SupplierReturnComposer::refund() const
{
    return std::max(0.0, total() - credit());
}

// Redraws the step strip and sections 2 to 5 from the members, so it is called after a change of
// supplier, receipt, tick or search text. Edits to a quantity or price go to refreshFigures()
// instead.
void SupplierReturnComposer::rebuild()
{
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    clearLayout(m_steps);
    auto *strip = new QHBoxLayout;
    const bool anyTicked = std::any_of(m_lines.begin(), m_lines.end(), [](const Line &l) { return l.ticked; });
    // The receipt and currency steps complete together, since choosing a receipt fixes the
    // currency. The last step is never marked done, because a successful save closes the composer.
    const QList<std::pair<QString, bool>> steps = {{ZELTO_I18N("فرۆشیار"), m_selectedSupplier.has_value()},
                                                   {ZELTO_I18N("وەسڵ"), m_purchase.has_value()},
                                                   {ZELTO_I18N("دراو"), m_purchase.has_value()},
                                                   {ZELTO_I18N("کاڵا"), anyTicked},
                                                   {ZELTO_I18N("تۆمار"), false}};
    for (int i = 0; i < steps.size(); ++i) {
        const bool done = steps[i].second;
        auto *circle = plain(done ? QStringLiteral("✓") : QString::number(i + 1), nullptr, 0.9, true,
                             done ? ZeltoColors::inkOnAccent : kGrey);
        circle->setAlignment(Qt::AlignCenter);
        circle->setFixedSize(26, 26);
        circle->setStyleSheet(circle->styleSheet() + QStringLiteral("background: %1; border-radius: 13px;")
                                                         .arg((done ? kGreen : tinted(kGrey, 0.2)).name(QColor::HexArgb)));
        strip->addWidget(circle);
        strip->addWidget(text(steps[i].first, nullptr, 0.8, done));
        if (i + 1 < steps.size()) {
            auto *joint = new QFrame;
            joint->setFixedHeight(2);
            joint->setStyleSheet(QStringLiteral("background: %1;").arg((done ? kGreen : tinted(kGrey, 0.3)).name(QColor::HexArgb)));
            strip->addWidget(joint, 1);
        }
    }
    m_steps->addLayout(strip);

    m_search->setVisible(m_selectedSupplier.has_value());
    // The index stays -1, showing no choice, when no supplier is selected or the supplier has no
    // id.
    const int supplierIndex = m_selectedSupplier && m_selectedSupplier->id
        ? m_supplierChoice->findData(QVariant(*m_selectedSupplier->id))
        : -1;
    m_supplierChoice->setCurrentIndex(supplierIndex);

    // The card layout and the value labels live inside m_sections. Both references are dropped
    // before it is cleared, so refreshFigures() cannot reach widgets of the previous build.
    m_currencyCard = nullptr;
    m_lineValues.clear();
    clearLayout(m_sections);
    if (m_selectedSupplier) {
        QVBoxLayout *sources = nullptr;
        section(m_sections, ZELTO_I18N("2. هەموو کاڵاکانی ئەم فرۆشیارە"),
                ZELTO_I18N("کاڵاکان لە هەموو وەسڵە کڕینەکان کۆکراونەتەوە؛ سەرچاوەی وەسڵ و نرخی مێژوویی بۆ audit دەپارێزرێت."),
                glyph::inventory, sources);
        const QList<SourceLine> visible = _visibleSupplierSourceLines();
        if (visible.isEmpty())
            sources->addWidget(new EmptyState(glyph::inventory, ZELTO_I18N("هیچ کاڵایەکی ماوە بۆ گەڕاندنەوە لەم فرۆشیارە نییە")));
        for (const SourceLine &line : visible) {
            // Each good of the chosen receipt is highlighted, not just the one clicked, because
            // the selection is the receipt.
            const bool selected = m_purchase && m_purchase->id == line.purchase.id;
            auto *card = new QPushButton;
            card->setObjectName(QStringLiteral("returnSourceCard"));
            card->setProperty("reference", line.purchase.referenceNo);
            card->setStyleSheet(QStringLiteral("QPushButton#returnSourceCard { text-align: left; border: 1px solid %1; "
                                               "border-radius: 12px; background: %2; }")
                                    .arg(tinted(kGold, selected ? 0.8 : 0.3).name(QColor::HexArgb),
                                         selected ? tinted(kGold, 0.10).name(QColor::HexArgb) : QStringLiteral("palette(base)")));
            access_kit::setGround(card, selected ? tinted(kGold, 0.10) : card->palette().color(QPalette::Base));
            auto *row = new QHBoxLayout(card);
            row->addWidget(thumb(line.item.product, 44, card));
            auto *texts = new QVBoxLayout;
            texts->addWidget(plain(line.item.product.name, card, 1.0, true));
            texts->addWidget(plain(ltr(line.item.product.sku) + QStringLiteral(" • ") + ltr(line.purchase.referenceNo), card, 0.82, false, kGrey));
            texts->addWidget(plain((tr_(QStringLiteral("ماوە بۆ گەڕاندنەوە:")) + QStringLiteral(" ")) + format::money(line.returnable) + QLatin1Char(' ')
                                       + ZeltoI18n::translate(line.item.effectiveUnitLabel()),
                                   card, 0.82, false, kGrey));
            row->addLayout(texts, 1);
            row->addWidget(plain(nativeMoney(line.item.unitCost, line.purchase.currency), card, 0.95, true, kGold));
            QLabel *mark = icons::label(selected ? glyph::checkCircle : glyph::back, selected ? kGreen : kGrey, 18, card);
            access_kit::inkIcon(mark, selected ? kGreen : kGrey);
            row->addWidget(mark);
            // A push button sizes itself from its own text and icon, not from a layout placed in
            // it, so the row's height has to be passed on or the contents would be squeezed.
            card->setMinimumHeight(row->sizeHint().height());
            // A click loads the whole receipt this good came from and ticks the good in it. The
            // line is captured by value because the list it is drawn from is a local copy.
            connect(card, &QPushButton::clicked, this,
                    [this, line] { _purchase(line.purchase, line.item.product.id); });
            sources->addWidget(card);
        }

        QVBoxLayout *receipts = nullptr;
        section(m_sections, ZELTO_I18N("3. وەسڵی سەرچاوە"),
                ZELTO_I18N("دەتوانیت لە هەر وەسڵێکی ئەم فرۆشیارەوە گەڕاندنەوە بکەیت؛ هەڵبژاردنی کاڵا لە سەرەوە وەسڵەکە خۆکارانە دیاری دەکات."),
                glyph::receipt, receipts);
        const QList<PurchaseRecord> own = purchases();
        if (own.isEmpty())
            receipts->addWidget(new EmptyState(glyph::receipt, ZELTO_I18N("هیچ وەسڵێک بۆ ئەم فرۆشیارە نییە")));
        for (const PurchaseRecord &purchase : own) {
            const bool selected = m_purchase && m_purchase->id == purchase.id;
            auto *card = new QPushButton;
            card->setObjectName(QStringLiteral("returnPurchaseCard"));
            card->setProperty("reference", purchase.referenceNo);
            card->setStyleSheet(QStringLiteral("QPushButton#returnPurchaseCard { text-align: left; border: 1px solid %1; "
                                               "border-radius: 12px; background: %2; }")
                                    .arg(tinted(kGold, selected ? 0.8 : 0.3).name(QColor::HexArgb),
                                         selected ? tinted(kGold, 0.10).name(QColor::HexArgb) : QStringLiteral("palette(base)")));
            access_kit::setGround(card, selected ? tinted(kGold, 0.10) : card->palette().color(QPalette::Base));
            auto *row = new QHBoxLayout(card);
            QLabel *mark = icons::label(selected ? glyph::checkCircle : glyph::receipt, kGold, 22, card);
            access_kit::inkIcon(mark, kGold);
            row->addWidget(mark);
            auto *texts = new QVBoxLayout;
            texts->addWidget(plain(purchase.referenceNo, card, 1.0, true));
            texts->addWidget(plain(format::dateText(purchase.date) + QStringLiteral(" • ")
                                       + format::localizedDualMoney(purchaseBase(purchase, purchase.total), m_state.usdRate,
                                                                    m_state.language(), m_state.tomanPerUsd),
                                   card, 0.82, false, kGrey));
            row->addLayout(texts, 1);
            // A due of up to 0.01 in the receipt's currency is coloured as settled.
            const bool owing = purchase.due() > 0.01;
            auto *due = new QVBoxLayout;
            due->addWidget(text(ZELTO_I18N("ماوە"), card, 0.8, false, kGrey));
            due->addWidget(plain(format::localizedDualMoney(purchaseBase(purchase, purchase.due()), m_state.usdRate,
                                                            m_state.language(), m_state.tomanPerUsd, QStringLiteral("\n")),
                                 card, 0.9, true, owing ? kOrange : kGreen));
            row->addLayout(due);
            card->setMinimumHeight(row->sizeHint().height());
            // No product is passed here, so the receipt opens with no line ticked.
            connect(card, &QPushButton::clicked, this, [this, purchase] { _purchase(purchase); });
            receipts->addWidget(card);
        }
    }
    if (m_purchase) {
        QVBoxLayout *currency = nullptr;
        section(m_sections, ZELTO_I18N("4. دراوی گەڕاندنەوە دیاری بکە"),
                ZELTO_I18N("ئەم دراوە لە وەسڵ، صندوق، audit و PDF بە نرخی مێژوویی دەپارێزرێت"), glyph::exchange, currency);
        currency->addWidget(text(ZELTO_I18N("دراوی مێژوویی پسوولە"), nullptr, 0.85, true));
        auto *label = plain(format::currencyNativeLabel(m_returnCurrency, m_state.language()), nullptr, 1.05, true);
        label->setObjectName(QStringLiteral("returnCurrencyLabel"));
        currency->addWidget(label);
        currency->addWidget(text(ZELTO_I18N("گەڕاندنەوە بە هەمان دراو و نرخی تۆمارکراوی کڕین ئەنجام دەدرێت."), nullptr, 0.82,
                                 false, kGrey));
        currency->addWidget(plain(format::localizedLiveExchangeRate(m_state.language(), m_state.tomanPerUsd, m_state.usdRate)
                                      + QStringLiteral(" • ") + format::currencyNativeLabel(m_returnCurrency, m_state.language()),
                                  nullptr, 0.82, false, kGrey));
        // Left empty here; refreshFigures() fills it with the total and can then redraw the card
        // without touching the fields below it.
        m_currencyCard = new QVBoxLayout;
        currency->addLayout(m_currencyCard);

        QVBoxLayout *goods = nullptr;
        section(m_sections, ZELTO_I18N("5. کاڵاکان، وێنە و نرخ"), ZELTO_I18N("بڕ و نرخ بە دراوی هەڵبژێردراو دەستکاری بکە"),
                glyph::inventory, goods);
        if (m_lines.isEmpty())
            goods->addWidget(new EmptyState(glyph::inventory, ZELTO_I18N("هیچ بڕێکی گەڕاندنەوە نەماوە")));
        for (int i = 0; i < m_lines.size(); ++i) {
            const Line &line = m_lines[i];
            QWidget *card = panel(nullptr, "returnLine", line.ticked ? kGold : QColor());
            card->setProperty("productId", line.item.product.id ? QVariant(*line.item.product.id) : QVariant());
            auto *cardColumn = new QVBoxLayout(card);
            auto *row = new QHBoxLayout;
            auto *box = new QCheckBox(card);
            box->setObjectName(QStringLiteral("returnLineTick"));
            box->setChecked(line.ticked);
            // The handlers carry the line's index, not a reference to it. That works because both
            // methods that refill m_lines end in a rebuild(), which makes new cards with new
            // indexes.
            connect(box, &QCheckBox::clicked, this, [this, i](bool on) { tick(i, on); });
            row->addWidget(box);
            row->addWidget(thumb(line.item.product, 54, card));
            auto *texts = new QVBoxLayout;
            texts->addWidget(plain(line.item.product.name, card, 1.0, true));
            texts->addWidget(plain(ltr(line.item.product.sku) + QStringLiteral(" • ") + tr_(QStringLiteral("بەرزترین بڕ")) + QLatin1Char(' ')
                                       + format::money(line.returnable) + QLatin1Char(' ')
                                       + ZeltoI18n::translate(line.item.effectiveUnitLabel()),
                                   card, 0.82, false, kGrey));
            if (!line.item.product.description.isEmpty())
                texts->addWidget(plain(line.item.product.description, card, 0.8, false, kGrey));
            row->addLayout(texts, 1);
            Text *value = plain({}, card, 0.95, true, kGold);
            value->setObjectName(QStringLiteral("returnLineValue"));
            value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            // One label is added per line in the order of m_lines, ticked or not, so that
            // refreshFigures() can pair the two lists by index.
            m_lineValues.append(value);
            row->addWidget(value);
            cardColumn->addLayout(row);
            if (line.ticked) {
                auto *inputs = new QHBoxLayout;
                auto *qtyColumn = new QVBoxLayout;
                QLineEdit *qty = field(qtyColumn, card, "returnQtyField", ZELTO_I18N("بڕی گەڕاندنەوە"), line.qtyText);
                qtyColumn->addWidget(plain(tr_(QStringLiteral("بەرزترین بڕ")) + QLatin1Char(' ') + format::money(line.returnable), card,
                                           0.8, false, kGrey));
                inputs->addLayout(qtyColumn, 1);
                auto *priceColumn = new QVBoxLayout;
                QLineEdit *price = field(priceColumn, card, "returnPriceField", ZELTO_I18N("نرخی گەڕاندنەوە"), line.priceText,
                                         format::currencyCompactLabel(m_returnCurrency));
                // Shows the recorded cost beside the editable price. The cost is turned into base
                // money first, as the formatter gets an amount in base money along with the
                // currency to show.
                priceColumn->addWidget(plain(tr_(QStringLiteral("نرخی کڕین:")) + QLatin1Char(' ')
                                                 + format::localizedSingleMoney(line.item.unitCost * line.rate, line.currency,
                                                                                m_state.usdRate, m_state.tomanPerUsd,
                                                                                m_state.language()),
                                             card, 0.8, false, kGrey));
                inputs->addLayout(priceColumn, 1);
                for (QLineEdit *edit : {qty, price})
                    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                connect(qty, &QLineEdit::textChanged, this, [this, i](const QString &typed) { setQuantity(i, typed); });
                connect(price, &QLineEdit::textChanged, this, [this, i](const QString &typed) { setPrice(i, typed); });
                cardColumn->addLayout(inputs);
            }
            goods->addWidget(card);
        }
    }
    refreshFigures();
}

// Updates the amounts in place after a quantity or price edit. A line of 2 units at 10 with a rate
// of 1,500 is formatted from 2 * 10 * 1,500 = 30,000 in base money.
void SupplierReturnComposer::refreshFigures()
{
    for (int i = 0; i < m_lines.size() && i < m_lineValues.size(); ++i) {
        const Line &line = m_lines[i];
        const QString shown = format::localizedDualMoney(line.qty() * line.priceBase() * line.rate, m_state.usdRate,
                                                         m_state.language(), m_state.tomanPerUsd, QStringLiteral("\n"));
        // The finished text is captured by value, so the label does not depend on the line staying
        // in m_lines.
        m_lineValues[i]->setProducer([shown] { return shown; });
    }
    // There is no card layout until a receipt is chosen. The card is built anew each time and left
    // out when the total is practically zero.
    if (m_currencyCard) {
        clearLayout(m_currencyCard);
        const double sum = total();
        if (sum > 0.001) {
            auto *card = new CurrencyAmountCard(sum * returnRate(), m_returnCurrency, m_state.usdRate, m_state.tomanPerUsd,
                                                ZELTO_I18N("کۆی گەڕاندنەوە بە دراوی هەڵبژێردراو"), glyph::payments, kOrange);
            card->setObjectName(QStringLiteral("returnCurrencyCard"));
            m_currencyCard->addWidget(card);
        }
    }
    refreshSettlement();
}

// Recomputes the credit and refund rows, offers a wallet when money comes back, and decides
// whether the return can be recorded. The panel, with the reason and note fields in it, stays
// hidden until a line is ticked.
void SupplierReturnComposer::refreshSettlement()
{
    clearLayout(m_settlement);
    const bool anyTicked = std::any_of(m_lines.begin(), m_lines.end(), [](const Line &l) { return l.ticked; });
    m_settlementBox->setVisible(anyTicked);
    // The fallback of 1 is for display only, so the rows can still be drawn; _save() refuses to
    // record without a positive rate.
    const double rate = returnRate() > 0 ? returnRate() : 1;
    const auto row = [&](const QString &label, double amount, const QColor &color, const char *name) {
        auto *line = new QHBoxLayout;
        line->addWidget(plain(QStringLiteral("●"), nullptr, 0.8, false, color));
        line->addWidget(text(label, nullptr, 0.92), 1);
        auto *value = plain(format::localizedSingleMoney(amount * rate, m_returnCurrency, m_state.usdRate, m_state.tomanPerUsd,
                                                         m_state.language()),
                            nullptr, 0.95, true, color);
        value->setObjectName(QString::fromLatin1(name));
        line->addWidget(value);
        m_settlement->addLayout(line);
    };
    // Read once, so the wallet choice and the button's readiness below rest on the same amount.
    const double refunded = refund();
    row(ZELTO_I18N("کۆی گەڕاندنەوە"), total(), kOrange, "returnTotal");
    row(ZELTO_I18N("کەمکردنەوەی قەرز"), credit(), kGreen, "returnCredit");
    row(ZELTO_I18N("Refund بۆ صندوق"), refunded, kGold, "returnRefund");
    if (refunded > 0.001) {
        auto *column = new QVBoxLayout;
        QComboBox *wallets = choice(column, nullptr, "refundWalletChoice", ZELTO_I18N("صندوقی وەرگرتنی Refund"));
        for (const WalletAccount &wallet : m_state.wallets) {
            // The refund is paid in the return currency, so wallets in other currencies are not
            // offered.
            if (!wallet.id || format::normalizeCurrency(wallet.currency) != m_returnCurrency)
                continue;
            wallets->addItem(ZeltoStoredWords::text(wallet.name) + QStringLiteral(" • ")
                                 + GlobalMoneyRuntime::format(m_state.walletBalances.value(*wallet.id, 0), wallet.currency)
                                 + QLatin1Char(' ') + wallet.currency,
                             QVariant(*wallet.id));
        }
        // The combo box is new on each refresh, so the chosen wallet has to be put back from
        // m_walletId.
        wallets->setCurrentIndex(m_walletId ? wallets->findData(QVariant(*m_walletId)) : -1);
        connect(wallets, &QComboBox::activated, this, [this, wallets](int index) {
            const QVariant id = wallets->itemData(index);
            chooseWallet(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
        });
        column->addWidget(plain(tr_(QStringLiteral("تەنها صندوقی")) + QLatin1Char(' ') + m_returnCurrency, nullptr, 0.82, false, kGrey));
        m_settlement->addLayout(column);
    }
    // A wallet is needed only when more than 0.001 is refunded; a return fully absorbed by the
    // debt can be recorded without one.
    const bool walletReady = !(refunded > 0.001) || m_walletId.has_value();
    m_record->setEnabled(!m_saving && !m_reason->toPlainText().trimmed().isEmpty() && walletReady);
    sheet_kit::setButtonBusy(m_record, m_saving, glyph::check);
}

// Records the return, reloads the state and closes the composer. The conditions of the record
// button are tested again here, together with the receipt and the counting items, which the button
// does not look at.
void SupplierReturnComposer::_save()
{
    const QList<PurchaseItem> items = countingItems();
    const QString reason = m_reason->toPlainText().trimmed();
    if (m_saving || !m_purchase || items.isEmpty() || reason.isEmpty() || (refund() > 0.001 && !m_walletId))
        return;
    // Written as a negated comparison so that a rate that is not a number is refused too, along
    // with zero and negative ones.
    if (!(returnRate() > 0)) {
        message(this, ZELTO_I18N("نرخی دراوی هەڵبژێردراو دروست نییە؛ لە Settings نرخەکە دیاری بکە."));
        return;
    }
    // Set before the refresh, which disables the button and shows it busy; the test at the top
    // then turns away a second call during the write.
    m_saving = true;
    refreshSettlement();
    DatabaseService::SupplierReturnInput input;
    input.purchase = *m_purchase;
    input.items = items;
    input.currency = m_returnCurrency;
    input.exchangeRate = returnRate();
    input.reason = reason;
    input.note = m_note->toPlainText();
    // Passed on as it stands, even when there is no refund, since _purchase() may have preselected
    // a wallet.
    input.walletId = m_walletId;
    // Becomes null if the composer is destroyed while the write or the reload runs; it is tested
    // before m_saving and the widgets are touched again.
    QPointer<SupplierReturnComposer> guard(this);
    try {
        m_state.database.createSupplierReturn(input);
    } catch (const std::exception &error) {
        if (!guard)
            return;
        // Frees the button again and keeps the lines, reason and wallet, so the user can try again
        // without entering them anew.
        m_saving = false;
        refreshSettlement();
        rawMessage(this, ZeltoI18n::pick(QStringLiteral("تۆمارکردن سەرکەوتوو نەبوو: "), QStringLiteral("تعذر التسجيل: "),
                                         QStringLiteral("ثبت انجام نشد: "), QStringLiteral("Could not record the supplier return: "), QStringLiteral("Tedarikçi iadesi kaydedilemedi: "))
                             + ZeltoServiceMessages::shown(error));
        return;
    }
    // The return is stored: a failing reload closes the composer all the same and is told as such.
    const QString reloadFailure = after_write::reload(m_state);
    if (!guard)
        return;
    m_saving = false;
    // The message is attached to the parent where there is one, because the composer itself closes
    // right after.
    QWidget *anchor = parentWidget() ? parentWidget() : this;
    rawMessage(anchor, reloadFailure.isEmpty() ? tr_(QStringLiteral("گەڕاندنەوە تۆمار کرا؛ کۆگا، قەرز، صندوق و ژمێریاری نوێکرانەوە."))
                                               : reloadFailure);
    accept();
}
