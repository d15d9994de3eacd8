/*
 * Maps the rows of the catalogue list to products and draws them. A view row goes through m_shown
 * to an index in the full product list; the delegate takes the Product straight from the model
 * with productAt, so prices, stock and photo never pass through data(). paint then picks the row
 * or the card layout, and both get their picture from paintPhoto, which asks the cache held by the
 * delegate. The page has to set the card mode and width before the view asks for sizes, because
 * sizeHint answers from them.
 */
#include "screens/products/product_list_model.h"

#include "core/i18n/stored_words.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/format/bidi.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/products/product_catalogue_view.h"
#include "services/images/safe_image_upload_service.h"
#include "widgets/icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Marks low stock and a negative profit.
const QColor kRed{0xFF, 0x62, 0x6B};

// Worked out at each call instead of being kept in a constant, so a repaint after a theme change
// gets the other colour.
QColor lineColor()
{
    return isLightTheme ? QColor(0xE1, 0xE5, 0xEC) : QColor(0x2A, 0x36, 0x44);
}

QColor cardFill()
{
    return isLightTheme ? QColor(Qt::white) : QColor(0x10, 0x1A, 0x24);
}

// A hue shaded to read on the card (on its own tint when one is given).
QColor ink(const QColor &hue, const QColor &ground = cardFill())
{
    return ZeltoContrast::readableOn(hue, ground);
}

QColor textColor()
{
    return isLightTheme ? QColor(0x14, 0x1C, 0x26) : ZeltoColors::lightText;
}

QColor stockColor(const Product &product)
{
    return product_catalogue::isLowStock(product) ? kRed : ZeltoColors::green;
}

// Draws one line of text cut with an ellipsis, aligned to the reading start or end.
void drawLine(QPainter *painter, const QRect &rect, const QString &text, bool rtl, bool atEnd = false)
{
    // The cut is measured with the painter's current font, so callers set the font before they
    // call this.
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    // The start side is left, or right when rtl is set, and atEnd swaps it: rtl true with atEnd
    // true gives false, so the text sits at the left edge.
    const bool right = rtl != atEnd;
    // The side is already chosen from the reading direction: it must not be mirrored again.
    painter->drawText(rect, int(Qt::AlignVCenter) | int(Qt::AlignAbsolute) | int(right ? Qt::AlignRight : Qt::AlignLeft), shown);
}

// Anchor is a top corner: the left one, or the right one when fromRight is set, so the box grows
// inwards whatever the text length. A text 40 wide anchored at x = 300 from the right gives a box
// 56 wide starting at 244. The font must be set beforehand, and the painter's pen and brush are
// left changed.
void drawBadge(QPainter *painter, const QPoint &anchor, const QString &text, const QColor &color, bool fromRight)
{
    const QFontMetrics metrics = painter->fontMetrics();
    const int width = metrics.horizontalAdvance(text) + 16;
    const QRect box(fromRight ? anchor.x() - width : anchor.x(), anchor.y(), width, metrics.height() + 6);
    QColor fill = color;
    fill.setAlphaF(0.16);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(box, 9, 9);
    const QColor ground = cardFill();
    // The fill is translucent, so the contrast of the text is worked out against the colour it
    // makes over the card: 16% hue and 84% ground. A channel of 0.2 over a white card gives 0.032
    // + 0.84 = 0.872. The weights must match the alpha set on the fill.
    const auto mix = [](float a, float b) { return float(a * 0.16 + b * 0.84); };
    painter->setPen(ink(color, QColor::fromRgbF(mix(color.redF(), ground.redF()), mix(color.greenF(), ground.greenF()),
                                                mix(color.blueF(), ground.blueF()))));
    painter->drawText(box, Qt::AlignCenter, text);
}

// Works on its own copy, so the caller's base font stays as it was and factors don't pile up. The
// font must be sized in points, since one sized in pixels reports -1 as its point size.
QFont withSize(QFont font, double factor, bool bold)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

} // namespace

ProductListModel::ProductListModel(QObject *parent) : QAbstractListModel(parent) { }

// Both lists are replaced inside one reset, because the numbers in shown only make sense for the
// products they were computed from. Each must be a valid index into products: productAt looks them
// up without a range check of its own.
void ProductListModel::setProducts(const QList<Product> &products, const QVector<int> &shown)
{
    beginResetModel();
    m_products = products;
    m_shown = shown;
    endResetModel();
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const Product &product = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return product.name;
    case Qt::ToolTipRole: return product.sku;
    // The position in the full list, not the row: with m_shown holding 4 and 0, row 0 answers 4.
    case ProductIndexRole: return m_shown.at(index.row());
    default: return {};
    }
}

// Any step that fails ends in a null image, so callers need only one test. The prefix is checked
// first, which keeps web addresses and plain paths away from the decoder.
QImage decodeProductPhoto(const QString &imageText, int size, qint64 maxBytes)
{
    if (!imageText.startsWith(QLatin1String("data:image/")))
        return {};
    const auto bytes = SafeImageUploadService::decodeDataUri(imageText, maxBytes);
    if (!bytes)
        return {};
    QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        return {};
    // Smaller images are enlarged too. An 800 × 400 picture at size 180 becomes 180 × 90, so one
    // side may be shorter than the tile.
    return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Keeps one entry per product id and reuses it only while both size and image text are the same;
// otherwise the entry is replaced. Products without an id share the key -1, and the comparison of
// the text keeps one from showing another's picture. Asking for the same product in two sizes by
// turns would decode it every time.
QImage ProductPhotoCache::photo(const Product &product, int size)
{
    const qint64 key = product.id.value_or(-1);
    auto found = m_entries.find(key);
    if (found != m_entries.end() && found->size == size && found->source == product.imagePath)
        return found->image;
    QImage image;
    if (product.imagePath.startsWith(QLatin1String("data:image/"))) {
        image = decodeProductPhoto(product.imagePath, size);
        ++m_decodes;
    }
    // Null results are stored as well, so a text that can't be decoded isn't tried again at each
    // repaint.
    m_entries.insert(key, Entry{product.imagePath, size, image});
    return image;
}

ProductItemDelegate::ProductItemDelegate(std::function<QString(double)> money, QObject *parent)
    : QStyledItemDelegate(parent), m_money(std::move(money))
{
}

QSize ProductItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return m_cards ? QSize(m_cardWidth, kCardHeight) : QSize(option.rect.width(), kRowHeight);
}

void ProductItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view must use ProductListModel directly: with a proxy model in between the cast gives
    // null and nothing is drawn.
    const auto *model = qobject_cast<const ProductListModel *>(index.model());
    if (!model)
        return;
    const Product &product = model->productAt(index.row());
    const bool rtl = option.direction == Qt::RightToLeft;
    // The view paints many items with one painter, so the fonts, pens and brushes set below must
    // not leak into the next item.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(option.font);
    // The inset of 3 on each side leaves a gap of 6 between neighbours and turns a row of 84 into
    // a frame of 78.
    const QRect rect = option.rect.adjusted(3, 3, -3, -3);
    if (m_cards)
        paintCard(painter, rect, product, rtl);
    else
        paintRow(painter, rect, product, rtl);
    painter->restore();
}

// The inner save and restore confine the rounded clip and the icon font to the photo, so callers
// can go on with the font they had.
void ProductItemDelegate::paintPhoto(QPainter *painter, const QRect &rect, const Product &product, int decodeSize) const
{
    QPainterPath clip;
    clip.addRoundedRect(rect, 12, 12);
    painter->save();
    painter->setClipPath(clip);
    painter->fillRect(rect, isLightTheme ? QColor(0xF3, 0xF1, 0xEA) : QColor(0x16, 0x20, 0x2B));
    const QImage image = m_photos.photo(product, decodeSize);
    if (!image.isNull()) {
        // Cover: fill the tile and cut what stands out.
        const QSize filled = image.size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        // Centred, so both sides lose the same amount: a 180 × 90 image in a 58 × 58 tile is drawn
        // at 116 × 58 and 29 is cut off left and right.
        const QRect target(rect.center() - QPoint(filled.width() / 2, filled.height() / 2), filled);
        painter->drawImage(target, image);
    } else {
        // Both layouts pass 180, so the height decides: the 58 tile of a row gets the small icon,
        // the 140 tile of a card the large one.
        painter->setFont(icons::font(decodeSize == 180 && rect.height() < 80 ? 20 : 30));
        painter->setPen(ZeltoColors::accent);
        painter->drawText(rect, Qt::AlignCenter, QString(QChar(icons::glyph::inventory)));
    }
    painter->restore();
}

// Splits the row into photo, body and end column, mirrored for right-to-left. In a frame 600 wide
// starting at 0, left-to-right, the photo covers 10 to 67, the body 77 to 388 and the end column
// 389 to 588. The photo height of 58 is shared by three text lines of 19.
void ProductItemDelegate::paintRow(QPainter *painter, const QRect &rect, const Product &product, bool rtl) const
{
    const bool low = product_catalogue::isLowStock(product);
    painter->setPen(QPen(low ? kRed : lineColor(), 1));
    painter->setBrush(cardFill());
    painter->drawRoundedRect(rect.adjusted(0, 0, -1, -1), 14, 14);

    const int pad = 10;
    const int photoSize = rect.height() - 2 * pad;
    const QRect photo(rtl ? rect.right() - pad - photoSize : rect.left() + pad, rect.top() + pad, photoSize, photoSize);
    paintPhoto(painter, photo, product, 180);

    const int endWidth = std::min(260, rect.width() / 3);
    const QRect body = rtl ? QRect(rect.left() + pad + endWidth, rect.top() + pad, photo.left() - rect.left() - 2 * pad - endWidth, photoSize)
                           : QRect(photo.right() + pad, rect.top() + pad, rect.right() - photo.right() - 2 * pad - endWidth, photoSize);
    const QRect end = rtl ? QRect(rect.left() + pad, rect.top() + pad, endWidth, photoSize)
                          : QRect(rect.right() - pad - endWidth, rect.top() + pad, endWidth, photoSize);
    const int line = photoSize / 3;
    // Each text is scaled from this font, not from the one used before it.
    const QFont base = painter->font();

    painter->setFont(withSize(base, 1.05, true));
    painter->setPen(textColor());
    drawLine(painter, QRect(body.left(), body.top(), body.width(), line), product.name, rtl);
    painter->setFont(withSize(base, 0.85, false));
    painter->setPen(ZeltoContrast::mutedText());
    drawLine(painter, QRect(body.left(), body.top() + line, body.width(), line),
             QString(QChar(0x25A4)) + QLatin1Char(' ') + product_catalogue::groupsText(product), rtl);
    QString third = product.sku;
    const QString description = product.description.trimmed();
    if (!description.isEmpty())
        third += QStringLiteral("  •  ") + description;
    drawLine(painter, QRect(body.left(), body.top() + 2 * line, body.width(), line), third, rtl);

    painter->setFont(withSize(base, 1.0, true));
    painter->setPen(ink(ZeltoColors::accent));
    drawLine(painter, QRect(end.left(), end.top(), end.width(), line), m_money(product.salePrice), rtl, true);
    // A profit of exactly zero counts as green.
    const double profit = product_catalogue::unitProfit(product);
    painter->setFont(withSize(base, 0.8, false));
    painter->setPen(ink(profit >= 0 ? ZeltoColors::green : kRed));
    drawLine(painter, QRect(end.left(), end.top() + line, end.width(), line),
             format::isolateNumbers(product_catalogue::costProfitLine(m_money(product.costPrice), m_money(profit))),
             rtl, true);
    painter->setFont(withSize(base, 0.85, true));
    drawBadge(painter, QPoint(rtl ? end.left() : end.right(), end.top() + 2 * line), product_catalogue::stockBadgeText(product),
              stockColor(product), !rtl);
}

// Stacks fixed heights from the top: in a frame of 266 the photo ends at 149, the name starts at
// 157, the groups at 181, the third line at 203, and price and stock fill 227 to 250. Changing one
// of these heights means checking kCardHeight too.
void ProductItemDelegate::paintCard(QPainter *painter, const QRect &rect, const Product &product, bool rtl) const
{
    const bool low = product_catalogue::isLowStock(product);
    painter->setPen(QPen(low ? kRed : lineColor(), 1));
    painter->setBrush(cardFill());
    painter->drawRoundedRect(rect.adjusted(0, 0, -1, -1), 16, 16);

    const int pad = 10;
    const QRect photo(rect.left() + pad, rect.top() + pad, rect.width() - 2 * pad, 140);
    paintPhoto(painter, photo, product, 180);
    const QFont base = painter->font();
    painter->setFont(withSize(base, 0.8, true));
    drawBadge(painter, QPoint(rtl ? photo.left() + 8 : photo.right() - 8, photo.top() + 8),
              tr_(low ? QStringLiteral("کەمماوە") : QStringLiteral("بەردەست")), low ? kRed : ZeltoColors::green, !rtl);

    int y = photo.bottom() + 8;
    const int w = rect.width() - 2 * pad;
    const int x = rect.left() + pad;
    painter->setFont(withSize(base, 1.0, true));
    painter->setPen(textColor());
    drawLine(painter, QRect(x, y, w, 24), product.name, rtl);
    y += 24;
    painter->setFont(withSize(base, 0.82, false));
    painter->setPen(ZeltoContrast::mutedText());
    drawLine(painter, QRect(x, y, w, 22), product_catalogue::groupsText(product), rtl);
    y += 22;
    drawLine(painter, QRect(x, y, w, 22), QString(QChar(0x2590)) + QChar(0x258C) + QLatin1Char(' ') + product.sku, rtl);
    y += 24;
    painter->setFont(withSize(base, 0.9, true));
    painter->setPen(ink(ZeltoColors::accent));
    // Price and stock each get half of the width, the price on the reading start side, so the
    // halves change places in right-to-left.
    drawLine(painter, QRect(rtl ? x + w / 2 : x, y, w / 2, 24), m_money(product.salePrice), rtl);
    painter->setPen(ink(stockColor(product)));
    drawLine(painter, QRect(rtl ? x : x + w / 2, y, w / 2, 24),
             format::money(product.stock) + QLatin1Char(' ') + ZeltoStoredWords::text(product.unitLabel), rtl, true);
}
