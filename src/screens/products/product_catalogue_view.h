#pragma once

#include "services/database/record_inputs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// What the product catalogue shows, computed from the in-memory product list: the filter, the
// sort order, the inventory figures and the display currency. No widgets here.
namespace product_catalogue {

// The group chip that means "no group filter".
inline const QString kAllGroups = QStringLiteral("هەموو");

enum class SortKey { name, stock, price, profit };
// "stock", "price" and "profit"; anything else sorts by name.
SortKey sortKeyFromText(const QString &key);
QString sortKeyText(SortKey key);

struct Filter
{
    QString search;
    QString group = kAllGroups;
    bool lowStockOnly = false;
    SortKey sort = SortKey::name;
};

// Stock at or below the minimum (zero and negative stock included).
bool isLowStock(const Product &product);
// Indexes into the list of the products that pass the filter, in the filter's sort order.
QVector<int> shownProducts(const QList<Product> &products, const Filter &filter);

// Every group of every product, without blanks and repeats, in code-unit order.
QStringList groupNames(const QList<Product> &products);

// The lower-cased search texts, groups and names of a product list, made once per list so that a
// keystroke filters tens of thousands of products within a frame.
class CatalogueIndex
{
public:
    explicit CatalogueIndex(const QList<Product> &products);

    const QList<Product> &products() const { return m_products; }
    // Whether the index was made from this very list (the same shared data).
    bool isFor(const QList<Product> &products) const;
    QVector<int> shown(const Filter &filter) const;
    const QStringList &groupNames() const { return m_groupNames; }

private:
    QList<Product> m_products;
    QVector<QString> m_haystacks;
    QVector<QStringList> m_groups;
    QVector<QString> m_names;
    QStringList m_groupNames;
};

struct Figures
{
    int total = 0;
    int lowStock = 0;
    double stockValue = 0;
    double retailValue = 0;
    double potentialProfit = 0;
};
// Over every product, whatever the filter.
Figures figures(const QList<Product> &products);

// The currency amounts are shown in: the chosen one while the language offers it, else the local
// currency when it has a rate, else USD.
QString currencyView(const QString &displayCurrency, const QString &language, double tomanPerUsd, double usdRate);

// "12 لە 40 کاڵا" and, with a group selected, " • " and the group.
QString statusLine(int shown, int total, const QString &group, const QString &language = {});
// The stock, a blank and the unit, and the package conversion when there is one; the units in the
// language (the interface language when empty).
QString stockBadgeText(const Product &product, const QString &language = {});
// The product's groups joined by " • ", each in the language (the built-in "General" included).
QString groupsText(const Product &product, const QString &language = {});
// Unit profit text parts.
double unitProfit(const Product &product);
// The row's second figure: "Cost " + cost + " • Profit " + profit, the same words on every page.
QString costProfitLine(const QString &cost, const QString &profit);

// Card columns and overview tiles per line for an available width.
int cardColumns(int width);
int overviewColumns(int width);
// Rows (or card lines) the list box shows before it scrolls.
inline constexpr int kVisibleRows = 10;

// Stored photo texts that are web addresses or data URIs.
bool isWebImage(const QString &text);

} // namespace product_catalogue
