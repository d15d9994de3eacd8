#pragma once

#include "models/purchase_records.h"
#include "screens/access/access_kit.h"

#include <optional>

class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class Text;

// The tall sheet in which several catalogue products are ticked, each with a quantity and a
// purchase price, and handed to the purchase basket at once (in the base unit).
class BulkPurchaseProductSelector : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    BulkPurchaseProductSelector(const QList<Product> &products, const QString &currency, QWidget *anchor);

    struct Draft
    {
        Product product;
        QString qty = QStringLiteral("1");
        QString price;
        bool selected = false;
    };
    static QString _key(const Product &product);

    const QList<PurchaseItem> &result() const { return m_result; }
    QStringList _groups() const;
    QList<Product> _visibleProducts() const;
    QList<Draft> _selected() const;
    double selectedTotal() const;
    QString groupFilter() const { return m_group; }

    void setGroupFilter(const QString &group);
    void toggle(const QString &key, std::optional<bool> value = std::nullopt);
    void setQuantity(const QString &key, const QString &text);
    void setPrice(const QString &key, const QString &text);
    void _selectVisible();
    void _clearAll();
    void _submit();

private:
    void refreshList();
    void refreshStats();

    QString m_currency;
    QStringList m_order;
    QHash<QString, Draft> m_drafts;
    QString m_group = QStringLiteral("all");
    QList<PurchaseItem> m_result;

    QLineEdit *m_search;
    QHBoxLayout *m_chips;
    QScrollArea *m_chipScroll = nullptr;
    QVBoxLayout *m_cards;
    QWidget *m_cardHolder;
    Text *m_statAll;
    Text *m_statSelected;
    Text *m_statTotal;
    Text *m_found;
    QPushButton *m_selectAll;
    QPushButton *m_clear;
    QPushButton *m_add;
};

// The selector as a sheet; the lines, or an empty list when it was dismissed.
QList<PurchaseItem> showBulkPurchaseProductSelector(QWidget *context, const QList<Product> &products,
                                                    const QString &currency);
