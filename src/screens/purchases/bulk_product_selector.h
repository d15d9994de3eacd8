#pragma once

#include "models/purchase_records.h"
#include "screens/access/access_kit.h"
#include "widgets/kept_widgets.h"

#include <QVector>

#include <optional>

class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class Text;

// The tall sheet in which several catalogue products are ticked, each with a quantity and a
// purchase price, and handed to the purchase basket at once (in the base unit). Every product of
// the catalogue is listed, but its card is made only as it nears the view, a batch at a time, and
// a tick, a quantity or a price redraws the one card it concerns.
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
    // Cards made at a time as the list nears the view.
    static constexpr qsizetype kBatch = 40;

    const QList<PurchaseItem> &result() const { return m_result; }
    QStringList _groups() const { return m_groups; }
    QList<Product> _visibleProducts() const;
    QList<Draft> _selected() const;
    double selectedTotal() const;
    QString groupFilter() const { return m_group; }
    // The cards laid out so far, of the visible products in their order.
    qsizetype madeCards() const { return m_laidOut; }

    void setGroupFilter(const QString &group);
    void toggle(const QString &key, std::optional<bool> value = std::nullopt);
    void setQuantity(const QString &key, const QString &text);
    void setPrice(const QString &key, const QString &text);
    void _selectVisible();
    void _clearAll();
    void _submit();

private:
    // One product of the catalogue with what its search and its order read, made once.
    struct Entry
    {
        Draft draft;
        QStringList groups;
        QString lowerName;
        QString lowerSku;
        QString lowerDescription;
        QStringList lowerGroups;
    };

    QVector<int> visibleIndexes() const;
    void refreshList();
    void refreshChips();
    void refreshStats();
    // Lays out the first `count` visible cards, reusing the ones already made.
    void layOutCards(qsizetype count);
    void topUpCards();
    void redrawCard(int index);
    QWidget *makeCard(int index);

    QString m_currency;
    QVector<Entry> m_entries;      // in catalogue order
    QHash<QString, int> m_indexOf; // key to entry
    QVector<int> m_byName;         // entries in the order of their lower-cased names
    QStringList m_groups;
    QString m_group = QStringLiteral("all");
    QList<PurchaseItem> m_result;

    QVector<int> m_shown; // the visible entries, in order
    qsizetype m_laidOut = 0;
    KeptWidgets m_cards;

    QLineEdit *m_search;
    QHBoxLayout *m_chips;
    QScrollArea *m_chipScroll = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_cardColumn;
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
