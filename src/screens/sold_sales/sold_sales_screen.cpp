/*
 * Shows the archive of invoices that are not voided, with totals, a filter, a search and a details
 * sheet for a clicked card. Lists from the application state are copied into an Archive, which
 * sorts them and works out credits and remainders; the model then holds pointers into that
 * Archive, and the delegate paints from them. Those pointers live only as long as the Archive, so
 * a rebuild must be followed by a model reset. refresh() does both in that order, and typing,
 * filter clicks and state changes all lead to it.
 */
#include "screens/sold_sales/sold_sales_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/money.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "models/party_balances.h"
#include "screens/sold_sales/sold_invoice_details.h"
#include "services/database/database_service.h"
#include "widgets/capped_label.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace glyph {
constexpr char16_t apps = 0xe5c3;
constexpr char16_t today = 0xe8df;
constexpr char16_t pendingActions = 0xf1bb;
constexpr char16_t receipt = 0xe8b0;
constexpr char16_t calendar = 0xe935;
constexpr char16_t payments = 0xef63;
constexpr char16_t shoppingBag = 0xf1cc;
constexpr char16_t shoppingBagOutline = 0xf1cc;
} // namespace glyph

const QColor paidColor{0x35, 0xC9, 0x78};
const QColor dueColor{0xF3, 0x9B, 0x32};

// A hue as text ink that stays readable on the page and on the tinted tiles laid over it.
QColor readableInk(const QColor &hue)
{
    return ZeltoContrast::readable(hue, 7.0);
}

// The key links three places: this table, the filterKey property of the chip's button and the
// tests in Archive::shown.
struct FilterChip
{
    const char *key;
    const char *label;
    char16_t icon;
    QColor accent;
};

// A key takes effect only if Archive::shown tests for it. "all" matches none of the tests there
// and so lets every invoice through.
const FilterChip filterChips[] = {
    {"all", "هەموو", glyph::apps, ZeltoColors::accent},
    {"today", "ئەمڕۆ", glyph::today, ZeltoColors::accent},
    {"paid", "پارەدراو", icons::glyph::verified, paidColor},
    {"due", "قەرز/ماوە", glyph::pendingActions, dueColor},
};

// An amount with its currency code keeps its order inside right-to-left text.
QString leftToRight(const QString &text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so the two must stay paired.
    // Without them the currency code of "1,250 USD" could land on the wrong side of the number in
    // right-to-left text.
    return QChar(0x2066) + text + QChar(0x2069);
}

// Uses the same test as the badge and the paid and due filters, so colour, badge and filter agree
// for one remainder.
QColor statusColor(double due)
{
    return core::isOwing(due) ? dueColor : paidColor;
}

// Both the painted card and its accessible text take the name from here, so they always match. An
// empty name and the stored "Cash Customer" give the same label.
QString customerShownName(const InvoiceRecord &invoice)
{
    // A sale without a customer is stored under the system's own name, shown in the active language.
    const bool walkIn = invoice.customerName.isEmpty() || invoice.customerName == QLatin1String("Cash Customer");
    return ZeltoStoredWords::text(walkIn ? ZeltoStoredWords::word::cashCustomer : invoice.customerName.text());
}

// Paints one invoice card: status-tinted border and icon tile, number with its PAID/DUE badge,
// customer, phone, date and method, and at the end the total and what remains.
class InvoiceCardDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The 16 pixels between the two heights are the phone line that paint() adds. At 96 the text
    // area is 96 - 8 - 20 = 68 high and the lines take 24 + 18 + 18 = 60; at 112 it is 84 for 76.
    // Change the line heights in both methods together.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool hasPhone = !index.data(sold_sales::InvoiceListModel::PhoneRole).toString().isEmpty();
        return {option.rect.width(), hasPhone ? 112 : 96};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The pointer travels as void *, so this cast must name the same type the model stored. An
        // index without an invoice gives null, and nothing is painted.
        const auto *invoice = static_cast<const InvoiceRecord *>(index.data(sold_sales::InvoiceListModel::InvoiceRole).value<void *>());
        if (!invoice)
            return;
        const double due = index.data(sold_sales::InvoiceListModel::DueRole).toDouble();
        const QString phone = index.data(sold_sales::InvoiceListModel::PhoneRole).toString();
        const QColor status = statusColor(due);
        const bool rtl = option.direction == Qt::RightToLeft;

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Insetting each card by 4 above and below leaves 8 pixels between neighbours and keeps
        // the outline inside the item's own area.
        const QRectF card = QRectF(option.rect).adjusted(2, 4, -2, -4);
        QPainterPath path;
        path.addRoundedRect(card, 18, 18);
        painter->fillPath(path, ZeltoColors::surface());
        painter->setPen(QPen(tinted(status, 0.45), 1.2));
        painter->drawPath(path);

        const qreal tile = 46;
        // The tile sits on the reading side, 12 pixels in from the right edge in right-to-left and
        // from the left edge otherwise.
        const QRectF iconTile(rtl ? card.right() - 12 - tile : card.left() + 12, card.top() + 12, tile, tile);
        QPainterPath tilePath;
        tilePath.addRoundedRect(iconTile, 14, 14);
        painter->fillPath(tilePath, tinted(status, 0.16));
        painter->setFont(icons::font(26));
        painter->setPen(status);
        painter->drawText(iconTile, Qt::AlignCenter, QString(QChar(glyph::receipt)));

        // The end column takes 38 percent of the card up to 170 pixels: a card 300 wide gives it
        // 114, while one 500 wide would give 190 and is held at 170.
        const qreal endWidth = std::min<qreal>(170, card.width() * 0.38);
        // The text gets what lies between the icon tile and the end column. On a card 400 wide,
        // read left to right, the tile ends at 58, so text starts at 70; the end column is 152
        // wide and starts at 234, which leaves 164. The other branch mirrors this.
        const QRectF textArea = rtl ? QRectF(card.left() + 14 + endWidth, card.top() + 10,
                                             iconTile.left() - 12 - (card.left() + 14 + endWidth), card.height() - 20)
                                    : QRectF(iconTile.right() + 12, card.top() + 10,
                                             card.right() - 14 - endWidth - (iconTile.right() + 12), card.height() - 20);
        const QRectF endArea = rtl ? QRectF(card.left() + 14, card.top() + 10, endWidth, card.height() - 20)
                                   : QRectF(card.right() - 14 - endWidth, card.top() + 10, endWidth, card.height() - 20);
        // Positions are worked out for the direction already, so alignments are absolute.
        const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::AlignAbsolute;
        const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::AlignAbsolute;
        const QColor ink = option.palette.color(QPalette::Text);

        QFont bold = option.font;
        bold.setBold(true);
        bold.setPixelSize(15);
        QFont small = option.font;
        small.setPixelSize(12);
        const QFontMetrics boldMetrics(bold);

        qreal y = textArea.top();
        const QString badge = ZeltoI18n::translate(core::isOwing(due) ? QStringLiteral("DUE") : QStringLiteral("PAID"));
        QFont badgeFont = small;
        badgeFont.setBold(true);
        badgeFont.setPixelSize(10);
        // The badge is measured before the number is cut, because the number must leave room for
        // it.
        const qreal badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(badge) + 14;
        // Leaves the badge and an 8 pixel gap free: in a text area of 164 with a badge of 40, the
        // number may take 116.
        const QString number = boldMetrics.elidedText(invoice->invoiceNo, Qt::ElideRight, int(textArea.width() - badgeWidth - 8));
        const qreal numberWidth = boldMetrics.horizontalAdvance(number);
        painter->setFont(bold);
        painter->setPen(ink);
        painter->drawText(QRectF(textArea.left(), y, textArea.width(), 22), start, number);
        // Placed after the width the number really takes once cut, so the badge follows a short
        // number closely instead of standing at the end of the line.
        const QRectF badgeRect(rtl ? textArea.right() - numberWidth - 8 - badgeWidth : textArea.left() + numberWidth + 8,
                               y + 3, badgeWidth, 17);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badgeRect, 8, 8);
        painter->fillPath(badgePath, tinted(status, 0.18));
        painter->setFont(badgeFont);
        painter->setPen(readableInk(status));
        painter->drawText(badgeRect, Qt::AlignCenter, badge);
        y += 24;

        painter->setFont(small);
        painter->setPen(ink);
        painter->drawText(QRectF(textArea.left(), y, textArea.width(), 18), start,
                          QFontMetrics(small).elidedText(customerShownName(*invoice), Qt::ElideRight, int(textArea.width())));
        y += 18;
        painter->setPen(readableInk(ZeltoColors::muted));
        if (!phone.isEmpty()) {
            // Isolated, the groups of the number keep their order on a right-to-left card.
            painter->drawText(QRectF(textArea.left(), y, textArea.width(), 16), start, format::isolated(phone));
            // Moves down only when a phone was drawn, which matches the taller item that sizeHint
            // gives such a card.
            y += 16;
        }
        // The meta row: a calendar and the date, then a payments mark and the method, laid from
        // the reading side.
        const QRectF metaRow(textArea.left(), y, textArea.width(), 18);
        const qreal iconGap = 18;
        qreal used = 0;
        // Hands out the next piece of the meta row from the reading side and counts it as used.
        // The width is cut to what is left: with 150 of 164 used, a request for 18 gets 14. The
        // lower bound of 0 matters because the gaps added by the callers can push used past the
        // row's width.
        const auto nextRoom = [&](qreal width) {
            width = std::max<qreal>(0, std::min(width, metaRow.width() - used));
            const QRectF room = rtl ? QRectF(metaRow.right() - used - width, y, width, 18) : QRectF(metaRow.left() + used, y, width, 18);
            used += width;
            return room;
        };
        const QFontMetrics smallMetrics(small);
        // A mark takes 18 pixels and a gap of 4, so the words after it start 22 pixels further on.
        const auto drawMark = [&](char16_t mark) {
            painter->setFont(icons::font(13));
            painter->drawText(nextRoom(iconGap), Qt::AlignCenter, QString(QChar(mark)));
            used += 4;
        };
        // Cuts the words to the room left before asking for their piece of the row. The extra
        // pixel in the request keeps rounding from clipping the last letter; after is the gap to
        // whatever follows.
        const auto drawWords = [&](const QString &words, qreal after) {
            painter->setFont(small);
            const qreal room = metaRow.width() - used;
            const QString shown = smallMetrics.elidedText(words, Qt::ElideRight, int(std::max<qreal>(0, room)));
            painter->drawText(nextRoom(smallMetrics.horizontalAdvance(shown) + 1), start, shown);
            used += after;
        };
        drawMark(glyph::calendar);
        drawWords(format::dateText(invoice->date), 12);
        // The method needs more than 30 pixels to be drawn at all: its mark and gap use 22, and
        // below that limit hardly any room would remain for words. On a narrow card it is left
        // out.
        if (metaRow.width() - used > iconGap + 12) {
            drawMark(glyph::payments);
            drawWords(ZeltoI18n::translate(invoice->paymentMethod), 0);
        }

        qreal endY = endArea.top() + 4;
        painter->setFont(bold);
        painter->setPen(readableInk(ZeltoColors::accent));
        // The chevron takes the last 18 pixels of the end column.
        const QRectF amounts = endArea.adjusted(rtl ? 20 : 0, 0, rtl ? 0 : -20, 0);
        painter->drawText(QRectF(amounts.left(), endY, amounts.width(), 22), end,
                          boldMetrics.elidedText(leftToRight(sold_sales::invoiceMoney(*invoice, invoice->total)),
                                                 Qt::ElideLeft, int(endArea.width() - 18)));
        endY += 24;
        // A settled invoice shows its total alone; the second line appears only while something is
        // owed.
        if (core::isOwing(due)) {
            painter->setFont(small);
            painter->setPen(readableInk(dueColor));
            painter->drawText(QRectF(amounts.left(), endY, amounts.width(), 18), end,
                              ZeltoI18n::translate(QStringLiteral("ماوە:")) + QLatin1Char(' ')
                                  + leftToRight(sold_sales::invoiceMoney(*invoice, due)));
        }
        painter->setFont(icons::font(18));
        painter->setPen(ZeltoColors::muted);
        // Centred on the whole card rather than on the text lines, at the outer edge of the end
        // column.
        const QRectF chevron = rtl ? QRectF(endArea.left(), card.center().y() - 9, 18, 18)
                                   : QRectF(endArea.right() - 18, card.center().y() - 9, 18, 18);
        painter->drawText(chevron, Qt::AlignCenter, QString(QChar(rtl ? icons::glyph::chevronStart : icons::glyph::chevron)));
        painter->restore();
    }
};

QLabel *heroValue(const QColor &color, int pixelSize)
{
    auto *label = new QLabel;
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 900; color: %2;").arg(pixelSize).arg(readableInk(color).name()));
    // Keeps the label from reading its text as rich text, whatever characters the formatted figure
    // contains.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

namespace sold_sales {

// Turns a stored amount into the invoice's own currency by dividing by its rate: 150000 at a rate
// of 1500 in USD gives 100 followed by the code. A rate of zero or less counts as 1, which leaves
// the amount as it is and avoids a division by zero.
QString invoiceMoney(const InvoiceRecord &invoice, double amount)
{
    const double rate = invoice.exchangeRate > 0 ? invoice.exchangeRate : 1;
    return format::money(amount / rate) + QLatin1Char(' ') + invoice.currency;
}

// Compares the calendar dates as each value holds them, without converting between time zones.
bool sameDay(const QDateTime &a, const QDateTime &b)
{
    return a.date() == b.date();
}

// Copies what it keeps, so later changes to the source lists do not reach it. Voided invoices are
// dropped here, which keeps them out of the totals, the filters and the list alike.
Archive::Archive(const QList<InvoiceRecord> &invoices, const QList<CreditNoteRecord> &creditNotes,
                 const QList<Customer> &customers)
    : m_customers(customers)
{
    m_invoices.reserve(invoices.size());
    for (const InvoiceRecord &invoice : invoices)
        if (!invoice.isVoided)
            m_invoices.append(invoice);
    // Newest first; the stable sort leaves invoices with equal dates in the order they came in.
    std::stable_sort(m_invoices.begin(), m_invoices.end(),
                     [](const InvoiceRecord &a, const InvoiceRecord &b) { return a.date > b.date; });
    // Only notes that reduce the customer's balance count. Several notes for one invoice add up,
    // so 20 and 30 give a credit of 50.
    for (const CreditNoteRecord &note : creditNotes)
        if (note.reduceCustomerBalance)
            m_credits[note.invoiceId] += note.amount;
    // Walks backwards because insert replaces an earlier entry: with a repeated id, the customer
    // that stands first in the list wins. The index stores positions, so m_customers must not be
    // reordered after this.
    for (qsizetype i = m_customers.size() - 1; i >= 0; --i)
        if (m_customers[i].id)
            m_customerIndex.insert(*m_customers[i].id, i);
}

// An invoice without an id cannot be matched to a note and has no credit.
double Archive::creditFor(const InvoiceRecord &invoice) const
{
    return invoice.id ? m_credits.value(*invoice.id, 0.0) : 0.0;
}

// The one source of the remainder for the cards, the filters, the totals and the details sheet.
double Archive::dueFor(const InvoiceRecord &invoice) const
{
    return party_balance::invoiceRemainder(invoice, creditFor(invoice));
}

// Returns a pointer into the archive's own list, valid only while the archive exists. It is null
// when the invoice names no customer or names an id that is not in the list.
const Customer *Archive::customerFor(const InvoiceRecord &invoice) const
{
    if (!invoice.customerId)
        return nullptr;
    const auto found = m_customerIndex.constFind(*invoice.customerId);
    return found == m_customerIndex.constEnd() ? nullptr : &m_customers[*found];
}

// Covers the whole archive, whatever filter or search is set. The amounts are added as stored, not
// converted by invoiceMoney, so invoices in different currencies can share one sum.
Summary Archive::summary(const QDateTime &now) const
{
    Summary s;
    for (const InvoiceRecord &invoice : m_invoices) {
        s.total += invoice.total;
        s.paid += invoice.paid;
        s.due += dueFor(invoice);
        ++s.count;
        if (sameDay(invoice.date, now))
            ++s.today;
    }
    return s;
}

// An invoice must pass both the filter and the search. The rows keep the archive's newest-first
// order and point into it, and a key that is not tested here filters nothing.
QList<const InvoiceRecord *> Archive::shown(const QString &filter, const QString &search, const QDateTime &now) const
{
    // Lower case on both sides makes the search ignore case, and a search of spaces alone counts
    // as none.
    const QString wanted = search.trimmed().toLower();
    QList<const InvoiceRecord *> rows;
    for (const InvoiceRecord &invoice : m_invoices) {
        if (filter == QLatin1String("today") && !sameDay(invoice.date, now))
            continue;
        // Paid and due are exact opposites of one test, so an invoice always falls under one of
        // them and never under both.
        if (filter == QLatin1String("paid") && core::isOwing(dueFor(invoice)))
            continue;
        if (filter == QLatin1String("due") && !core::isOwing(dueFor(invoice)))
            continue;
        if (!wanted.isEmpty()) {
            const bool byText = invoice.invoiceNo.toLower().contains(wanted)
                                || invoice.customerName.toLower().contains(wanted)
                                || invoice.paymentMethod.toLower().contains(wanted);
            // The customer is looked up only when the invoice's own texts do not match, since it
            // is needed for the phone number alone.
            const Customer *customer = byText ? nullptr : customerFor(invoice);
            if (!byText && !(customer && customer->phone.toLower().contains(wanted)))
                continue;
        }
        rows.append(&invoice);
    }
    return rows;
}

// The rows must point into the archive passed with them. The begin and end calls make the view
// drop what it knew about the old rows before it reads the new ones.
void InvoiceListModel::reset(const Archive *archive, QList<const InvoiceRecord *> rows)
{
    beginResetModel();
    m_archive = archive;
    m_rows = std::move(rows);
    endResetModel();
}

int InvoiceListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so no item has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InvoiceListModel::data(const QModelIndex &index, int role) const
{
    // value() gives a null pointer for a row outside the list, so the check below covers invalid
    // indexes as well as stale ones.
    const InvoiceRecord *invoice = m_rows.value(index.row());
    if (!invoice || !m_archive)
        return {};
    switch (role) {
    case InvoiceRole:
        // The const is cast away only because QVariant carries a plain void *; the delegate casts
        // back to a const record.
        return QVariant::fromValue(static_cast<void *>(const_cast<InvoiceRecord *>(invoice)));
    case DueRole:
        return m_archive->dueFor(*invoice);
    case PhoneRole: {
        const Customer *customer = m_archive->customerFor(*invoice);
        // Trimmed, so a phone of spaces alone counts as missing and the card takes the lower
        // height.
        return customer ? customer->phone.trimmed() : QString();
    }
    case Qt::DisplayRole:
        return invoice->invoiceNo;
    case Qt::AccessibleTextRole:
        return invoice->invoiceNo + QLatin1Char(' ') + customerShownName(*invoice);
    default:
        return {};
    }
}

} // namespace sold_sales

// Creates every widget first and fills them with the closing refresh(), which touches the chips,
// the model, the stacked pages and the hero labels and so needs them all to exist.
SoldSalesScreen::SoldSalesScreen(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(new sold_sales::InvoiceListModel)
{
    m_model->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(12);

    auto *reload = new QToolButton;
    reload->setObjectName(QStringLiteral("soldSalesReload"));
    icons::setButtonIcon(reload, icons::glyph::refresh, ZeltoColors::accent, 22);
    reload->setAutoRaise(true);
    // Only asks the state to reload; the page itself redraws when the state reports a change.
    connect(reload, &QToolButton::clicked, this, [this] { m_state.reload(); });
    auto *title = new SectionTitle(QStringLiteral("فرۆشراوەکان"), QStringLiteral("Sold items & complete sales archive •"), reload,
                                   glyph::shoppingBag);
    // The text is produced from m_summary each time it is asked for, so it has to be retranslated
    // after the summary changes, not just after a language change.
    title->subtitleText()->setProducer([this] {
        return ZeltoI18n::translate(QStringLiteral("Sold items & complete sales archive •")) + QLatin1Char(' ')
               + ZeltoI18n::counted(m_summary.count, QStringLiteral("وەسڵ"), QStringLiteral("وەسڵ [one invoice]"));
    });
    m_subtitleCount = title->subtitleText();
    outer->addWidget(title);

    // Hero.
    auto *hero = new QFrame;
    hero->setObjectName(QStringLiteral("soldHero"));
    hero->setStyleSheet(QStringLiteral("#soldHero { background: %1; border: 1px solid %2; border-radius: 22px; }")
                            .arg(tinted(ZeltoColors::accent, 0.10).name(QColor::HexArgb),
                                 tinted(ZeltoColors::accent, 0.35).name(QColor::HexArgb)));
    auto *heroLayout = new QVBoxLayout(hero);
    heroLayout->setContentsMargins(18, 16, 18, 16);
    auto *heroHead = new QHBoxLayout;
    heroHead->addWidget(icons::label(glyph::shoppingBag, ZeltoColors::accent, 28));
    auto *heroTitles = new QVBoxLayout;
    auto *heading = new Text(QStringLiteral("PROFESSIONAL SALES ARCHIVE"));
    heading->setStyleSheet(QStringLiteral("font-weight: 900;"));
    heading->setLatinLetterSpacing(1);
    heroTitles->addWidget(heading);
    heroTitles->addWidget(new Text(QStringLiteral("هەموو فرۆشتنە تۆمارکراوەکان لە یەک ناوەند")));
    heroHead->addLayout(heroTitles, 1);
    auto *live = new Text(QStringLiteral("LIVE"));
    live->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 2px 10px; font-weight: 800;")
                            .arg(paidColor.name(), ZeltoColors::inkOnAccent.name()));
    heroHead->addWidget(live, 0, Qt::AlignTop);
    heroLayout->addLayout(heroHead);
    m_heroTotal = heroValue(ZeltoColors::accent, 26);
    m_heroTotal->setObjectName(QStringLiteral("soldHeroTotal"));
    heroLayout->addWidget(m_heroTotal);
    heroLayout->addWidget(new Text(QStringLiteral("کۆی بەهای فرۆشتن")));
    auto *metrics = new QHBoxLayout;
    // The order is fixed by _showHero, which fills the values by position: count, today, paid,
    // due.
    const std::pair<const char *, QColor> metricDefs[] = {{"وەسڵ", ZeltoColors::blue},
                                                          {"ئەمڕۆ", ZeltoColors::accent},
                                                          {"وەرگیراو", paidColor},
                                                          {"ماوە", dueColor}};
    for (const auto &[label, color] : metricDefs) {
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("soldMetric"));
        tile->setStyleSheet(QStringLiteral("#soldMetric { background: %1; border-radius: 14px; }")
                                .arg(tinted(color, 0.10).name(QColor::HexArgb)));
        auto *tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(10, 8, 10, 8);
        // One line, cut with an ellipsis when the tile is narrower than the figure.
        auto *value = new CappedLabel(1);
        value->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 900; color: %1;").arg(readableInk(color).name()));
        value->setTextFormat(Qt::PlainText);
        value->setObjectName(QStringLiteral("soldMetricValue"));
        value->setMinimumWidth(10);
        // Ignoring the preferred width stops a long figure from widening its tile, so the equal
        // stretches keep the four tiles alike.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_heroValues.append(value);
        tileLayout->addWidget(value);
        auto *caption = new Text(QString::fromUtf8(label));
        caption->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(readableInk(ZeltoColors::muted).name()));
        tileLayout->addWidget(caption);
        metrics->addWidget(tile, 1);
    }
    heroLayout->addLayout(metrics);
    outer->addWidget(hero);

    // Search.
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("soldSalesSearch"));
    m_search->setPlaceholderText(
        ZeltoI18n::translate(QStringLiteral("گەڕان بە ژمارەی وەسڵ، کڕیار، مۆبایل یان شێوازی پارەدان...")));
    m_search->addAction(icons::readableIcon(icons::glyph::search, ZeltoColors::muted, 20), QLineEdit::LeadingPosition);
    m_clearSearch = m_search->addAction(icons::readableIcon(icons::glyph::close, ZeltoColors::muted, 20), QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(QStringLiteral("soldSalesClearSearch"));
    // Clearing emits textChanged, and that connection does the refresh.
    connect(m_clearSearch, &QAction::triggered, this, [this] { m_search->clear(); });
    // Runs on each change of the text, but the archive is rebuilt only if it is stale, so typing
    // costs a new summary and a new pass over the rows.
    connect(m_search, &QLineEdit::textChanged, this, &SoldSalesScreen::refresh);
    m_search->setMinimumHeight(44);
    outer->addWidget(m_search);

    // Filter chips.
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    // Lets the chips fill the width when there is room and scroll sideways when there is not.
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(46);
    auto *chipRow = new QWidget;
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const FilterChip &chip : filterChips) {
        auto *button = new TextButton(QString::fromUtf8(chip.label));
        button->setObjectName(QStringLiteral("soldFilter_") + QLatin1String(chip.key));
        // refresh() reads this back to tell which chip is selected and which table entry styles
        // it.
        button->setProperty("filterKey", QLatin1String(chip.key));
        button->setCheckable(true);
        const QString key = QLatin1String(chip.key);
        connect(button, &QPushButton::clicked, this, [this, key] { setFilter(key); });
        m_chips.append(button);
        chips->addWidget(button);
    }
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    outer->addWidget(chipScroll);

    auto *foundRow = new QHBoxLayout;
    // Reads the row count when the text is produced, so it must be renewed after each model reset.
    m_found = new Text([this] {
        return QString::number(m_model->rowCount()) + ZeltoI18n::translate(QStringLiteral(" فرۆشتن دۆزرایەوە"));
    });
    m_found->setObjectName(QStringLiteral("soldSalesFound"));
    m_found->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(readableInk(ZeltoColors::muted).name()));
    foundRow->addWidget(m_found);
    foundRow->addStretch(1);
    foundRow->addWidget(icons::label(icons::glyph::sync, paidColor, 16));
    auto *liveNote = new Text(QStringLiteral("LIVE FROM INVOICES"));
    liveNote->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 800; color: %1;").arg(readableInk(paidColor).name()));
    foundRow->addWidget(liveNote);
    outer->addLayout(foundRow);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("soldSalesList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new InvoiceCardDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards with a phone are taller than those without; with uniform sizes the view would apply
    // one height to all of them.
    m_list->setUniformItemSizes(false);
    // Nothing stays highlighted, yet clicked is still emitted and opens the invoice.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (const InvoiceRecord *invoice = m_model->invoiceAt(index.row()))
            _openInvoice(*invoice);
    });
    m_listOrEmpty = new QStackedWidget;
    // The list is page 0 and the empty notice page 1; refresh() picks between them by these
    // numbers.
    m_listOrEmpty->addWidget(m_list);
    m_listOrEmpty->addWidget(new EmptyState(glyph::shoppingBagOutline, QStringLiteral("هیچ فرۆشتنێک نەدۆزرایەوە")));
    outer->addWidget(m_listOrEmpty, 1);

    m_redraw = new PageRefresh(this, [this] { refresh(); });
    connect(&m_state, &AppState::changed, this, [this] {
        // Marked at once, not when the requested redraw runs, so that a refresh started by typing
        // in the meantime already rebuilds the archive.
        m_archiveStale = true;
        m_redraw->request();
    });
    refresh();
}

SoldSalesScreen::~SoldSalesScreen() = default;

// Refreshes even when the key is unchanged. A click on the selected chip unchecks it, as the
// buttons are checkable, and the refresh checks it again.
void SoldSalesScreen::setFilter(const QString &key)
{
    m_filter = key;
    refresh();
}

QString SoldSalesScreen::foundText() const
{
    return m_found->text();
}

// Replaces the archive and destroys the old one, which leaves the model pointing at freed records
// until it is reset. Call it only where a reset follows before the view can read the model, as
// refresh() does.
void SoldSalesScreen::_rebuildArchive()
{
    m_archive = std::make_unique<sold_sales::Archive>(m_state.invoices, m_state.creditNotes, m_state.customers);
    m_archiveStale = false;
}

void SoldSalesScreen::refresh()
{
    if (m_archiveStale || !m_archive)
        _rebuildArchive();
    // One moment serves both the summary and the filter, so the count for today and the rows shown
    // for today cannot fall on different sides of midnight.
    const QDateTime now = core::Clock::now();
    m_summary = m_archive->summary(now);
    m_model->reset(m_archive.get(), m_archive->shown(m_filter, m_search->text(), now));
    for (QPushButton *chip : m_chips) {
        const bool selected = chip->property("filterKey").toString() == m_filter;
        // setChecked does not emit clicked, so this cannot lead back into setFilter.
        chip->setChecked(selected);
        for (const FilterChip &def : filterChips)
            if (chip->property("filterKey").toString() == QLatin1String(def.key)) {
                icons::setButtonIcon(chip, def.icon, selected ? def.accent : ZeltoColors::muted, 18);
                chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: palette(text); border: 1px solid %2; "
                                                   "border-radius: 18px; padding: 6px 14px; }")
                                        .arg(tinted(selected ? def.accent : ZeltoColors::muted, selected ? 0.18 : 0.08)
                                                 .name(QColor::HexArgb),
                                             tinted(selected ? def.accent : ZeltoColors::muted, 0.45).name(QColor::HexArgb)));
            }
    }
    // Trims as the search does, so the clear mark appears only when the text really narrows the
    // list.
    m_clearSearch->setVisible(!m_search->text().trimmed().isEmpty());
    m_listOrEmpty->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
    _showHero();
    // These two texts are read from the model and from m_summary, so they are renewed after both
    // have been set.
    m_found->retranslate();
    m_subtitleCount->retranslate();
}

// Writes the figures of m_summary into the hero labels, converting money with the state's current
// rates and the active language. It computes no totals, so the summary must be up to date first.
void SoldSalesScreen::_showHero()
{
    const auto dual = [this](double amount) {
        return format::localizedDualMoney(amount, m_state.usdRate, ZeltoI18n::language(), m_state.tomanPerUsd);
    };
    m_heroTotal->setText(dual(m_summary.total));
    m_heroValues[0]->setFullText(QString::number(m_summary.count));
    m_heroValues[1]->setFullText(QString::number(m_summary.today));
    m_heroValues[2]->setFullText(dual(m_summary.paid));
    m_heroValues[3]->setFullText(dual(m_summary.due));
    // A tile may cut its figure with an ellipsis; the tooltip keeps the full one within reach.
    for (CappedLabel *value : m_heroValues)
        value->setToolTip(value->fullText());
}

void SoldSalesScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The placeholder and the hero figures are stored as finished strings, so they have to be
        // made again in the new language.
        m_search->setPlaceholderText(
            ZeltoI18n::translate(QStringLiteral("گەڕان بە ژمارەی وەسڵ، کڕیار، مۆبایل یان شێوازی پارەدان...")));
        // Before the first refresh there is no archive and no summary to show.
        if (m_archive)
            _showHero();
    }
}

void SoldSalesScreen::_openInvoice(const InvoiceRecord &invoice)
{
    // The items are looked up by the invoice's id, so an invoice without one cannot be opened.
    if (!invoice.id)
        return;
    QList<SaleItem> lines;
    try {
        lines = m_state.database.getInvoiceItems(*invoice.id);
    } catch (const std::exception &) {
        return; // the sheet does not open
    }
    // Left empty when no customer is found; the sheet then shows dashes for phone and address.
    std::optional<Customer> customer;
    if (const Customer *found = m_archive ? m_archive->customerFor(invoice) : nullptr)
        customer = *found;
    // Without an archive no credit is known, so the remainder is total minus paid and never below
    // zero: 100 with 120 paid gives 0.
    const double due = m_archive ? m_archive->dueFor(invoice) : std::max(0.0, invoice.total - invoice.paid);
    // The sheet takes copies. exec() runs its own event loop, in which a state change can replace
    // the archive that invoice refers into, so invoice must not be used after it.
    SoldInvoiceDetails sheet(m_state, invoice, customer, lines, due, window());
    sheet.exec();
}
