/*
 * Serves invoices to a Qt list view and paints each one as a card. The model keeps a borrowed
 * pointer to a prepared index and a list of positions in it, so filtering or reordering means
 * handing over a new list through setRows. When the view paints a row, the delegate asks the model
 * for one role after another, and data turns the list row into an index position, then into the
 * record and its figures. The delegate keeps no state of its own.
 */
#include "screens/invoices/invoice_list_model.h"

#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "models/invoice_rules.h"
#include "screens/invoices/invoice_ui.h"
#include "widgets/common.h"
#include "widgets/icon.h"

#include <QPainter>
#include <QPainterPath>

using namespace invoice_centre;

namespace {

// These code points lie in Unicode's private use area, so they show as icons only while a font
// from icons::font is set on the painter.
constexpr char16_t kReceiptGlyph = 0xef6e;
constexpr char16_t kPendingGlyph = 0xef64;
constexpr char16_t kCalendarGlyph = 0xebcc;
constexpr char16_t kPaymentsGlyph = 0xef63;
constexpr char16_t kChevronGlyph = 0xe5cc;
// 105 points at the 96 dpi of the interface.
constexpr int kPillWidth = 140;

} // namespace

InvoiceListModel::InvoiceListModel(QObject *parent) : QAbstractListModel(parent) {}

void InvoiceListModel::setRows(const InvoiceListIndex *index, QList<int> rows)
{
    // Both members change inside the reset, so no view can look up old positions in the new index.
    // The reset also makes views drop the model indexes they hold.
    beginResetModel();
    m_index = index;
    m_rows = std::move(rows);
    endResetModel();
}

int InvoiceListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children because the list is flat. Without an index the count is 0,
    // whatever rows were passed.
    return parent.isValid() || !m_index ? 0 : int(m_rows.size());
}

QVariant InvoiceListModel::data(const QModelIndex &index, int role) const
{
    if (!m_index || !index.isValid() || index.row() >= m_rows.size())
        return {};
    // The list row is not the index position: with m_rows {7, 2}, list row 1 reads position 2.
    // That position goes to the index unchecked here, so setRows must receive positions valid in
    // that index.
    const int row = m_rows[index.row()];
    const InvoiceRecord &invoice = m_index->invoice(row);
    const InvoiceFigures &figures = m_index->figures(row);
    switch (role) {
    case RowRole: return row;
    // An invoice without an id gives a null QVariant, so a caller can tell it from a real id.
    case InvoiceIdRole: return invoice.id ? QVariant(*invoice.id) : QVariant();
    case Qt::DisplayRole:
    case NumberRole: return invoice.invoiceNo;
    case CustomerRole: return customerLabel(invoice);
    case DateRole: return format::dateTimeText(invoice.date);
    case MethodRole: return ZeltoStoredWords::text(invoice_rules::paymentMethodOf(invoice));
    case HasDueRole: return figures.hasDue;
    default: break;
    }
    // Built only after the cheaper roles above have returned. Nothing is cached: each card role
    // builds the presentation again, and painting one card asks for nine of them.
    const CardPresentation card = presentCard(invoice, figures);
    switch (role) {
    case AmountRole: return invoiceMoney(invoice, card.amount);
    case StatusRole: return card.statusText;
    case StatusRedRole: return card.statusRed;
    case BadgeRole: return badgeText(card.badge);
    case BadgeColorRole: return badgeColor(card.badge);
    case FooterRole: return card.footerText;
    // Travels as an int inside the QVariant; paint casts it back to char16_t to draw it as a
    // glyph.
    case FooterIconRole: return int(card.footerIcon);
    case AccentRole: return card.accent;
    case BorderRole: return card.border;
    default: return {};
    }
}

QSize InvoiceCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Before the view has laid out a width, 400 stands in. The height is 150 + 12 = 162, and paint
    // leaves the last 12 pixels empty as the gap between cards.
    return {option.rect.width() > 0 ? option.rect.width() : 400, kCardHeight + kGap};
}

void InvoiceCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view shares this painter between rows. Font, pen, render hint and layout direction all
    // change below, and the matching restore keeps them from leaking into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect card = option.rect.adjusted(2, 0, -2, -kGap);
    const QColor accent = index.data(InvoiceListModel::AccentRole).value<QColor>();
    const QColor border = index.data(InvoiceListModel::BorderRole).value<QColor>();
    const QColor surface = ZeltoColors::surface();
    const QColor ink = isLightTheme ? QColor(0x11, 0x18, 0x27) : ZeltoColors::lightText;

    QPainterPath outline;
    // The half-pixel inset puts the one-pixel border on pixel centres, so its straight edges stay
    // sharp under antialiasing.
    outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter->fillPath(outline, surface);
    if (option.state & QStyle::State_MouseOver)
        painter->fillPath(outline, tinted(accent, 0.05));
    painter->setPen(QPen(tinted(border, 0.55), 1));
    painter->drawPath(outline);

    // Footer strip.
    const int footerHeight = 34;
    const QRect footer(card.left() + 10, card.bottom() - footerHeight - 8, card.width() - 20, footerHeight);
    QPainterPath footerPath;
    footerPath.addRoundedRect(QRectF(footer), 10, 10);
    painter->fillPath(footerPath, tinted(accent, 0.12));

    // Preview tile.
    const QRect tile(rtl ? card.right() - 14 - 50 : card.left() + 14, card.top() + 14, 50, 58);
    QPainterPath tilePath;
    tilePath.addRoundedRect(QRectF(tile), 14, 14);
    painter->fillPath(tilePath, tinted(accent, 0.16));
    painter->setFont(icons::font(26));
    painter->setPen(accent);
    painter->drawText(tile, Qt::AlignCenter,
                      QString(QChar(index.data(InvoiceListModel::HasDueRole).toBool() ? kPendingGlyph : kReceiptGlyph)));

    // Text column between the tile and the amount column.
    const int amountWidth = std::min(190, card.width() / 3);
    // At 396 pixels this leaves 396 - 76 - 146 = 174 for the text, which ends exactly where the
    // amount column begins. The bottom inset keeps the column clear of the footer strip.
    QRect text = card.adjusted(14 + 50 + 12, 12, -(amountWidth + 14), -(footerHeight + 16));
    QRect amount(card.left() + 14, card.top() + 12, amountWidth, text.height());
    if (rtl) {
        text = card.adjusted(amountWidth + 14, 12, -(14 + 50 + 12), -(footerHeight + 16));
        amount = QRect(card.left() + 14, card.top() + 12, amountWidth, text.height());
    } else {
        amount.moveRight(card.right() - 14);
    }
    // AlignAbsolute is needed because draw switches the painter's direction for each text. Without
    // it, an Arabic name in a left-to-right list would jump to the right edge.
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment end = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    // Each text runs in the direction of its first strong letter, so amounts stay left to right.
    const auto draw = [painter](const QRect &rect, int flags, const QString &text) {
        painter->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        painter->drawText(rect, flags, text);
    };

    QFont base = option.font;
    QFont bold = base;
    bold.setBold(true);
    bold.setPointSizeF(base.pointSizeF() + 1);
    QFont small = base;
    small.setPointSizeF(std::max(7.0, base.pointSizeF() - 1));

    // Number and badge.
    const QString badge = index.data(InvoiceListModel::BadgeRole).toString();
    const QColor badgeColour = index.data(InvoiceListModel::BadgeColorRole).value<QColor>();
    const QFontMetrics smallMetrics(small);
    // The badge is measured first because the number gets what remains. In a 174-pixel column, a
    // 44-pixel badge text makes a 60-pixel badge and leaves 174 - 60 - 8 = 106 for the number.
    const int badgeWidth = smallMetrics.horizontalAdvance(badge) + 16;
    QRect badgeRect(rtl ? text.left() : text.right() - badgeWidth, text.top(), badgeWidth, 20);
    QPainterPath badgePath;
    badgePath.addRoundedRect(QRectF(badgeRect), 10, 10);
    painter->fillPath(badgePath, tinted(badgeColour, 0.16));
    painter->setFont(small);
    painter->setPen(invoice_ui::readableInk(badgeColour));
    draw(badgeRect, int(Qt::AlignCenter), badge);

    QRect numberRect(text.left(), text.top(), text.width() - badgeWidth - 8, 22);
    if (rtl)
        numberRect.moveRight(text.right());
    painter->setFont(bold);
    painter->setPen(ink);
    draw(numberRect, int(start), QFontMetrics(bold).elidedText(index.data(InvoiceListModel::NumberRole).toString(),
                                                                        Qt::ElideRight, numberRect.width()));

    const QRect customerRect(text.left(), text.top() + 26, text.width(), 20);
    painter->setFont(base);
    painter->setPen(invoice_ui::readableInk(ZeltoColors::muted));
    draw(customerRect, int(start),
                      QFontMetrics(base).elidedText(index.data(InvoiceListModel::CustomerRole).toString(), Qt::ElideRight,
                                                    customerRect.width()));

    // Pills: date and method, at most 105 points wide each.
    int pillX = rtl ? text.right() : text.left();
    const int pillTop = text.top() + 52;
    for (const auto &[glyph, value] : {std::pair{kCalendarGlyph, index.data(InvoiceListModel::DateRole).toString()},
                                       std::pair{kPaymentsGlyph, index.data(InvoiceListModel::MethodRole).toString()}}) {
        // The 28 pixels are 22 on the icon side and 6 on the other, so text is cut at 112. A
        // 70-pixel text makes a 98-pixel pill, and an empty value still draws a 28-pixel pill with
        // its icon.
        const QString shown = smallMetrics.elidedText(value, Qt::ElideRight, kPillWidth - 28);
        const int width = std::min(kPillWidth, smallMetrics.horizontalAdvance(shown) + 28);
        const QRect pill(rtl ? pillX - width : pillX, pillTop, width, 22);
        QPainterPath pillPath;
        pillPath.addRoundedRect(QRectF(pill), 11, 11);
        painter->fillPath(pillPath, tinted(ZeltoColors::muted, 0.12));
        painter->setFont(icons::font(12));
        painter->setPen(ZeltoColors::accent);
        const QRect iconRect(rtl ? pill.right() - 20 : pill.left() + 6, pill.top(), 14, pill.height());
        painter->drawText(iconRect, Qt::AlignCenter, QString(QChar(glyph)));
        painter->setFont(small);
        painter->setPen(invoice_ui::readableInk(ZeltoColors::muted));
        draw(pill.adjusted(rtl ? 6 : 22, 0, rtl ? -22 : -6, 0), int(Qt::AlignCenter), shown);
        // The next pill starts from the real width of this one, moving leftwards in right-to-left
        // layout.
        pillX = rtl ? pill.left() - 6 : pill.right() + 6;
    }

    // Amount and status line.
    painter->setFont(bold);
    painter->setPen(invoice_ui::readableInk(ZeltoColors::accent));
    // Wraps within 40 pixels; the status line starts at 44, so the two blocks do not overlap.
    draw(QRect(amount.left(), amount.top(), amount.width(), 40), int(end) | Qt::TextWordWrap,
                      index.data(InvoiceListModel::AmountRole).toString());
    painter->setFont(small);
    painter->setPen(invoice_ui::readableInk(index.data(InvoiceListModel::StatusRedRole).toBool() ? kRed : kGreen));
    draw(QRect(amount.left(), amount.top() + 44, amount.width(), 36), int(end) | Qt::TextWordWrap,
                      index.data(InvoiceListModel::StatusRole).toString());

    // Footer content.
    painter->setFont(icons::font(16));
    painter->setPen(accent);
    const QRect footerIcon(rtl ? footer.right() - 28 : footer.left() + 8, footer.top(), 20, footer.height());
    painter->drawText(footerIcon, Qt::AlignCenter,
                      QString(QChar(char16_t(index.data(InvoiceListModel::FooterIconRole).toInt()))));
    const QRect chevron(rtl ? footer.left() + 6 : footer.right() - 24, footer.top(), 18, footer.height());
    // A glyph is not mirrored by the layout direction, so right-to-left picks a different one.
    painter->drawText(chevron, Qt::AlignCenter, QString(QChar(rtl ? char16_t(0xe5cb) : kChevronGlyph)));
    // Keeps 34 pixels free on the icon side and 28 on the chevron side, swapped for right-to-left,
    // so elided text reaches neither.
    const QRect footerText = footer.adjusted(rtl ? 28 : 34, 0, rtl ? -34 : -28, 0);
    painter->setFont(small);
    painter->setPen(ink);
    draw(footerText, int(start),
                      smallMetrics.elidedText(index.data(InvoiceListModel::FooterRole).toString(), Qt::ElideRight,
                                              footerText.width()));
    painter->restore();
}
