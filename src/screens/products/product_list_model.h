#pragma once

#include "services/database/record_inputs.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>
#include <QVector>

#include <functional>

// The shown products of the catalogue: the whole product list (shared, not copied) and the indexes
// of the shown ones in display order.
class ProductListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { ProductIndexRole = Qt::UserRole + 1 };

    explicit ProductListModel(QObject *parent = nullptr);

    void setProducts(const QList<Product> &products, const QVector<int> &shown);
    const Product &productAt(int row) const { return m_products.at(m_shown.at(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Product> m_products;
    QVector<int> m_shown;
};

// Product photos decoded once per product and image text, at the reduced tile size. Web addresses
// are never fetched; they and undecodable texts give a null image (the placeholder).
class ProductPhotoCache
{
public:
    static constexpr qint64 kMaxBytes = 1126400;

    QImage photo(const Product &product, int size);
    int decodeCount() const { return m_decodes; }

private:
    struct Entry
    {
        QString source;
        int size = 0;
        QImage image;
    };
    QHash<qint64, Entry> m_entries;
    int m_decodes = 0;
};

// Decodes an image data URI through the safe image service, scaled within size × size; a null
// image when the text is not a usable PNG or JPEG within the byte limit.
QImage decodeProductPhoto(const QString &imageText, int size, qint64 maxBytes = ProductPhotoCache::kMaxBytes);

// Paints a product as a compact row or as a card, with money texts from the page's formatter.
class ProductItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 84;
    static constexpr int kCardHeight = 272;

    ProductItemDelegate(std::function<QString(double)> money, QObject *parent = nullptr);

    void setCards(bool cards) { m_cards = cards; }
    void setCardWidth(int width) { m_cardWidth = width; }
    bool cards() const { return m_cards; }
    ProductPhotoCache &photos() { return m_photos; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintRow(QPainter *painter, const QRect &rect, const Product &product, bool rtl) const;
    void paintCard(QPainter *painter, const QRect &rect, const Product &product, bool rtl) const;
    void paintPhoto(QPainter *painter, const QRect &rect, const Product &product, int decodeSize) const;

    std::function<QString(double)> m_money;
    bool m_cards = false;
    int m_cardWidth = 220;
    mutable ProductPhotoCache m_photos;
};
